#pragma once
// Public 3D curve: forwards to its implementation (WzGeCurve3dImpl).

#include "geometry/base/WzGeEntity3d.h"
#include "geometry/base/WzGeEntityKind.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

class WzGeCurve3dImpl;
class WzGeExtents3d;
class WzGePointOnCurve3d;
class WzGePlane;
class WzGeLine3d;
class WzGeBoundBlock3d;

class WzGeCurve3d : public WzGeEntity3d
{
public:
    WzGeCurve3d(const WzGeCurve3d&) = default;
    WzGeCurve3d& operator=(const WzGeCurve3d&) = default;

    void getInterval(WzGeInterval& interval) const;
    void getInterval(WzGeInterval& interval, WzGePoint3d& start, WzGePoint3d& end) const;
    WzGeCurve3d& reverseParam();
    bool setInterval(const WzGeInterval& interval);
    WzGeCurve3d& setInterval();

    double distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    double distanceTo(const WzGeCurve3d& curve, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGePoint3d closestPointTo(const WzGePoint3d& point,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGePoint3d closestPointTo(const WzGeCurve3d& curve, WzGePoint3d& pointOnOther,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Binds the result to this curve, then asks the implementation.
    void getClosestPointTo(const WzGePoint3d& point, WzGePointOnCurve3d& onThis,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Binds both results to their curves (for two lines: the feet of the common
    // perpendicular).
    void getClosestPointTo(const WzGeCurve3d& curve, WzGePointOnCurve3d& onThis, WzGePointOnCurve3d& onOther,
                           const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool getNormalPoint(const WzGePoint3d& point, WzGePointOnCurve3d& onThis,
                        const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

    WzGePoint3d projClosestPointTo(const WzGePoint3d& point, const WzGeVector3d& direction,
                                   const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    void getProjClosestPointTo(const WzGePoint3d& point, const WzGeVector3d& direction, WzGePointOnCurve3d& onThis,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // New entities owned by the caller.
    WzGeEntity3d* project(const WzGePlane& plane, const WzGeVector3d& direction,
                          const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    WzGeEntity3d* orthoProject(const WzGePlane& plane, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isDegenerate(WzGeEntityKind& kind, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isDegenerate(WzGeEntity3d*& entity, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool area(double start, double end, double& value,
              const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

    WzGeBoundBlock3d boundBlock() const;
    WzGeBoundBlock3d orthoBoundBlock() const;

    bool isOn(double param, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isOn(const WzGePoint3d& point, double& param,
              const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    using WzGeEntity3d::isOn;
    double paramOf(const WzGePoint3d& point, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

    bool isClosed(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isPlanar(WzGePlane& plane, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isLinear(WzGeLine3d& line, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isCoplanarWith(const WzGeCurve3d& curve, WzGePlane& plane,
                        const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    bool isPeriodic(double& period) const;

    double length(const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    double lengthBetween(double from, double to, const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    double paramAtLength(double datum, double length, bool positiveDirection = true, double tol = 1e-10) const;

    bool hasStartPoint(WzGePoint3d& point) const;
    bool hasEndPoint(WzGePoint3d& point) const;
    WzGePoint3d evalPoint(double param) const;
    WzGePoint3d evalPointAt(double param) const { return evalPoint(param); }
    WzGePoint3d evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const;

    // Adaptive samples over the curve's own interval (or the given one); the
    // arrays are emptied first.
    void getSamplePoints(const WzGeInterval* range, double approximation, WzArray<WzGePoint3d>& points,
                         WzArray<double>* params = nullptr) const;
    void getSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                         WzArray<double>* params = nullptr) const;
    // `count` points evenly spaced in parameter.
    void getSamplePoints(int count, WzArray<WzGePoint3d>& points) const;
    void getSamplePoints(int count, WzArray<WzGePoint3d>& points, WzArray<double>& params) const;
    bool appendSamplePoints(const WzGeInterval* range, double approximation, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params = nullptr) const;
    void appendSamplePoints(double from, double to, double approximation, WzArray<WzGePoint3d>& points,
                            WzArray<double>* params = nullptr) const;
    void appendSamplePoints(int count, WzArray<WzGePoint3d>& points, WzArray<double>* params = nullptr) const;
    // The box of the points getSamplePoints(from, to, approximation) gives,
    // measured without making them all; false, the box untouched, when there
    // are none or one is not finite.
    bool getSampleExtents(double from, double to, double approximation, WzGeExtents3d& extents) const;

    bool intersectWith(const WzGeCurve3d& curve, WzArray<WzGePoint3d>& points, WzArray<double>& paramsOnThis,
                       WzArray<double>& paramsOnOther, WzArray<WzGeInterval>& overlapsOnThis,
                       WzArray<WzGeInterval>& overlapsOnOther,
                       const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

    // Pieces are new curves owned by the caller.
    void getSplitCurves(double param, WzGeCurve3d*& piece1, WzGeCurve3d*& piece2) const;
    // The simple curves the curve is made of, appended as new curves owned by
    // the caller; false when it is not made of others.
    bool explode(WzArray<WzGeCurve3d*>& pieces) const;
    // The offset in the plane of the normal, trimmed where it meets itself;
    // pieces appended as new curves owned by the caller.
    void getTrimmedOffset(double distance, const WzGeVector3d& planeNormal, WzArray<WzGeCurve3d*>& offsetCurves,
                          const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    // Refine approximate closest points by a local search (the results are
    // bound to their curves first).
    void getLocalClosestPoints(const WzGePoint3d& point, WzGePointOnCurve3d& approx,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;
    void getLocalClosestPoints(const WzGeCurve3d& curve, WzGePointOnCurve3d& approxOnThis,
                               WzGePointOnCurve3d& approxOnOther,
                               const WzGeTolerance& tol = WzGeSettings::defaultTolerance) const;

    // A new curve handle on the heap owning `pImpl`, owned by the caller; null
    // for null.
    static WzGeCurve3d* fromImpl(WzGeCurve3dImpl* pImpl);

protected:
    WzGeCurve3d() noexcept = default;
    explicit WzGeCurve3d(WzGeCurve3dImpl* pImpl) noexcept;
    const WzGeCurve3dImpl* curveImpl() const noexcept;
    WzGeCurve3dImpl* curveImpl() noexcept;
};

// Calls the geometry error handler with 5 and answers true when the handle has
// no implementation (a handle whose construction failed).
bool wzGeRefuseNull(const WzGeEntity3d& entity);
