#include "geometry/surfaces/WzGePlaneOfCurves.h"

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/nurbs/WzGeSplineEnt3dImpl.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePlaneOfPoints.h"

namespace
{
bool planeOfCurvesOnPlane(const WzGePlane& plane, const WzGePoint3d& p, const WzGeTolerance& tol)
{
    const double d = plane.signedDistanceTo(p);
    return d <= tol.pointValue && -d <= tol.pointValue;
}

const WzGeCurve3dImpl* planeOfCurvesImpl(const WzGeCurve3d* curve)
{
    return curve ? static_cast<const WzGeCurve3dImpl*>(curve->impl()) : nullptr;
}

// `n` points evenly spaced in parameter over the curve's bounded interval,
// both ends included.
void planeOfCurvesSamples(const WzGeCurve3dImpl& curve, int n, WzArray<WzGePoint3d>& points)
{
    WzGeInterval interval(1e-12);
    curve.getInterval(interval);
    if (!interval.isBounded())
        return;
    const double lower = interval.lowerBound(), upper = interval.upperBound();
    for (int i = 0; i < n; ++i)
        points.append(curve.evalPoint(i == n - 1 ? upper : lower + (upper - lower) * i / (n - 1)));
}
} // namespace

WzGeStatus geCurvesOnPlane(const WzGeCurve3d* const* curves, std::int32_t count, const WzGePlane& plane,
                           const WzGeTolerance& tol)
{
    if (!curves)
        return kGeOk;
    const WzGeVector3d normal = plane.normal();
    for (std::int32_t i = 0; i < count; ++i)
    {
        const WzGeCurve3dImpl* curve = planeOfCurvesImpl(curves[i]);
        if (!curve)
            continue;
        bool ok = true;
        switch (curve->type())
        {
        case kCircArc3d:
        {
            const auto& arc = static_cast<const WzGeCircArc3dImpl&>(*curve);
            ok = planeOfCurvesOnPlane(plane, arc.center(), WzGeSettings::defaultTolerance) &&
                 arc.normal().isParallelTo(normal, tol);
            break;
        }
        case kEllipArc3d:
        {
            const auto& arc = static_cast<const WzGeEllipArc3dImpl&>(*curve);
            ok = planeOfCurvesOnPlane(plane, arc.center(), tol) && arc.normal().isParallelTo(normal, tol);
            break;
        }
        case kLineSeg3d:
        {
            WzGePoint3d start, end;
            ok = (!curve->hasStartPoint(start) || planeOfCurvesOnPlane(plane, start, tol)) &&
                 (!curve->hasEndPoint(end) || planeOfCurvesOnPlane(plane, end, tol));
            break;
        }
        case kNurbCurve3d:
        {
            const auto& spline = static_cast<const WzGeSplineEnt3dImpl&>(*curve);
            const int n = spline.numControlPoints();
            for (int k = 0; k < n && ok; ++k)
                ok = planeOfCurvesOnPlane(plane, spline.controlPointAt(k), tol);
            break;
        }
        default:
            break;
        }
        if (!ok)
            return kGeNonCoplanar;
    }
    return kGeOk;
}

WzGeStatus gePlaneOfCurveLoop(const WzGeCurve3d* const* curves, std::int32_t count, WzGePlane& plane,
                              const WzGeTolerance& tol)
{
    WzArray<WzGePoint3d> points(count > 0 ? count : 0, 8);
    for (std::int32_t i = 0; curves && i < count; ++i)
    {
        const WzGeCurve3dImpl* curve = planeOfCurvesImpl(curves[i]);
        if (!curve)
            continue;
        const WzGeEntityKind kind = curve->type();
        if (kind == kCircArc3d || kind == kEllipArc3d)
            planeOfCurvesSamples(*curve, 4, points);
        else if (kind == kNurbCurve3d)
            planeOfCurvesSamples(*curve, 10, points);
        else
        {
            WzGePoint3d start;
            if (curve->hasStartPoint(start))
                points.append(start);
        }
    }
    const WzGeStatus status = geFitPlaneToPoints(points, plane, tol);
    if (status != kGeOk)
        return status;
    // Orientation: the points in the plane's own coordinates run
    // counter-clockwise, so the normal follows the curves by the right hand.
    WzGePoint3d origin;
    WzGeVector3d u, v;
    plane.getCoordSystem(origin, u, v);
    WzArray<WzGePoint3d> local(points.length(), 8);
    for (const WzGePoint3d& p : points)
        local.append(WzGePoint3d((p - origin).dotProduct(u), (p - origin).dotProduct(v), 0.0));
    if (geShoelaceSum(local) < 0.0)
        plane.set(origin, u, -v);
    return kGeOk;
}

WzGeStatus gePlaneOfCurves(const WzGeCurve3d* const* curves, std::int32_t count, WzGePlane& plane,
                           const WzGeTolerance& tol)
{
    if (!curves)
        return kGeDegenerate;
    const WzGeStatus status = gePlaneOfCurveLoop(curves, count, plane, tol);
    if (status != kGeOk)
        return status;
    return geCurvesOnPlane(curves, count, plane, tol);
}
