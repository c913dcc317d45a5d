/*
 * Declares the handle through which 2D curves are queried, with the curve parameter as the common
 * currency. paramOf and isOn lead from a point to a parameter, evalPoint leads back, and
 * lengthBetween and paramAtLength relate parameters to length along the curve.
 */
#pragma once
// Public 2D curve: forwards to its implementation (WzGeCurve2dImpl).

#include "WzGeEntity2d.h"
#include "WzGeInterval.h"
#include "WzGePoint2d.h"
#include "runtime/WzArray.h"

// Declarations suffice because these types appear here only by pointer or reference; a caller of
// isLinear or getClosestPointTo needs the full headers.
class WzGeCurve2dImpl;
class WzGePointOnCurve2d;
class WzGeLine2d;

class WzGeCurve2d : public WzGeEntity2d
{
public:
    WzGeCurve2d(const WzGeCurve2d&) = default;
    WzGeCurve2d& operator=(const WzGeCurve2d&) = default;

    void getInterval(WzGeInterval& interval) const;
    void getInterval(WzGeInterval& interval, WzGePoint2d& start, WzGePoint2d& end) const;
    WzGeCurve2d& reverseParam();
    bool setInterval(const WzGeInterval& interval);
    WzGeCurve2d& setInterval();

    // The default argument is evaluated at each call, so omitting tol picks up the value the
    // settings hold at that moment.
    double distanceTo(const WzGePoint2d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGePoint2d closestPointTo(const WzGePoint2d& point,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    void getClosestPointTo(const WzGePoint2d& point, WzGePointOnCurve2d& onThis,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

    bool isOn(double param, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Declaring isOn in this class hides the base overloads of that name, hence the using
    // declaration that follows.
    bool isOn(const WzGePoint2d& point, double& param,
              const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    using WzGeEntity2d::isOn;
    double paramOf(const WzGePoint2d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isClosed(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isLinear(WzGeLine2d& line, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isPeriodic(double& period) const;
    double length(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    double lengthBetween(double from, double to, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Here tol is a plain number with a fixed default, so it does not follow
    // WzGeSettings::defaultTolerance.
    double paramAtLength(double datum, double length, bool positiveDirection = true, double tol = 1e-10) const;
    bool hasStartPoint(WzGePoint2d& point) const;
    bool hasEndPoint(WzGePoint2d& point) const;
    WzGePoint2d evalPoint(double param) const;
    WzGePoint2d evalPointAt(double param) const { return evalPoint(param); }
    WzGePoint2d evalPoint(double param, int count, WzArray<WzGeVector2d>& derivatives) const;

    // The arrays are emptied first.
    void getSamplePoints(double from, double to, double approximation, WzArray<WzGePoint2d>& points,
                         WzArray<double>* params = nullptr) const;
    void getSamplePoints(int count, WzArray<WzGePoint2d>& points) const;
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint2d>& points,
                            WzArray<double>* params = nullptr) const;

protected:
    // Protected, so plain curves cannot be default-constructed from outside; it attaches no
    // implementation itself, which is left to the derived constructors.
    WzGeCurve2d() noexcept = default;
    // The const overload yields a const implementation, so const queries cannot alter the curve
    // through it.
    const WzGeCurve2dImpl* curveImpl() const noexcept;
    WzGeCurve2dImpl* curveImpl() noexcept;
};

// Calls the geometry error handler with 5 and answers true when the handle has
// no implementation.
bool wzGeRefuseNull(const WzGeEntity2d& entity);
