#pragma once
// Public 2D curve: forwards to its implementation (WzGeCurve2dImpl).

#include "geometry/base/WzGeEntity2d.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/objects/WzArray.h"

class WzGeCurve2dImpl;
class WzGePointOnCurve2d;
class WzGeLine2d;
class WzGeBoundBlock2d;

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

    double distanceTo(const WzGePoint2d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGePoint2d closestPointTo(const WzGePoint2d& point,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    void getClosestPointTo(const WzGePoint2d& point, WzGePointOnCurve2d& onThis,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Binds both results to their curves, then asks the implementation.
    void getClosestPointTo(const WzGeCurve2d& curve, WzGePointOnCurve2d& onThis, WzGePointOnCurve2d& onOther,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

    bool isOn(double param, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isOn(const WzGePoint2d& point, double& param,
              const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    using WzGeEntity2d::isOn;
    double paramOf(const WzGePoint2d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isClosed(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isLinear(WzGeLine2d& line, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isPeriodic(double& period) const;
    double length(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    double lengthBetween(double from, double to, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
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

    // An oriented block around the curve (over the range, or the whole curve).
    WzGeBoundBlock2d boundBlock() const;
    WzGeBoundBlock2d boundBlock(const WzGeInterval& range) const;
    // The axis-aligned block around the curve.
    WzGeBoundBlock2d orthoBoundBlock() const;
    WzGeBoundBlock2d orthoBoundBlock(const WzGeInterval& range) const;

    // Pieces are new curves owned by the caller.
    void getSplitCurves(double param, WzGeCurve2d*& piece1, WzGeCurve2d*& piece2) const;
    // The simple curves the curve is made of, appended as new curves owned by
    // the caller; false when it is not made of others.
    bool explode(WzArray<WzGeCurve2d*>& pieces) const;
    // The offset trimmed where it meets itself; pieces appended as new curves
    // owned by the caller.
    void getTrimmedOffset(double distance, WzArray<WzGeCurve2d*>& offsetCurves,
                          const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Refine approximate closest points by a local search (the results are
    // bound to their curves first).
    void getLocalClosestPoints(const WzGePoint2d& point, WzGePointOnCurve2d& approx,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    void getLocalClosestPoints(const WzGeCurve2d& curve, WzGePointOnCurve2d& approxOnThis,
                               WzGePointOnCurve2d& approxOnOther,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

protected:
    WzGeCurve2d() noexcept = default;
    const WzGeCurve2dImpl* curveImpl() const noexcept;
    WzGeCurve2dImpl* curveImpl() noexcept;
};

// Calls the geometry error handler with 5 and answers true when the handle has
// no implementation.
bool wzGeRefuseNull(const WzGeEntity2d& entity);
