// Circles, arcs, elliptical arcs and NURBS curves sampled within the
// deviation, filled or outlined by the fill rule, handed on as polylines or
// polygons (which carry the extrusion).

#include <cmath>

#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "gi/WzGiTraitsGuards.h"
#include "gi/simplifier/WzGiGeometrySimplifier.h"
#include "gi/simplifier/WzGiSimplifierScratch.h"

namespace
{
bool finitePoint(const WzGePoint3d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool finiteVector(const WzGeVector3d& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Samples of a curve whose size overflows: the primitive has no drawing.
bool finiteSamples(const WzArray<WzGePoint3d>& points) noexcept
{
    for (const WzGePoint3d& p : points)
        if (!finitePoint(p)) return false;
    return true;
}

// NURBS samples are never asked finer than this share of the control box.
constexpr double kNurbsRelativeFloor = 1e-5;
// In the two-dimensional mode NURBS curves are sampled finer than arcs.
constexpr double kNurbs2dFactor = 0.007;
}  // namespace

// While the drawing context's fill mode is off, a closed curve still fills by
// its own fill type: the override flag rides on the traits for one primitive.
static void addFillModeOverride(WzGiTraitsRestorer& restorer, std::uint32_t simplifierFlags)
{
    if (simplifierFlags & WzGiGeometrySimplifier::kFillModeOff)
        restorer.addDrawFlags(WzGiGeometrySimplifier::kDrawFillModeOverride);
}

// The closed circle of the cached arc, sampled over a whole turn and filled
// or outlined by the fill rule.
void WzGiGeometrySimplifier::fullCircleOut(const WzGePoint3d& devPoint, const WzGeVector3d& normal,
                                           const WzGeVector3d* pExtrusion)
{
    const double d = deviation(kWzGiMaxDevForCircle, devPoint);
    WzGiScratchLease<WzGePoint3d> points(m_curvePoints);
    circArc3d().getSamplePoints(0.0, kWzGeTwoPi, d, *points);
    if (points->isEmpty() || !finiteSamples(*points)) return;
    points->setAt(points->length() - 1, points->first());
    closedCurveOut(*points, normal, pExtrusion);
}

// A closed curve's samples, filled or outlined by the fill rule.
void WzGiGeometrySimplifier::closedCurveOut(const WzArray<WzGePoint3d>& points, const WzGeVector3d& normal,
                                            const WzGeVector3d* pExtrusion)
{
    WzGiTraitsRestorer restorer(m_pContext, m_pTraits, false);
    addFillModeOverride(restorer, m_flags);
    if (isFilled() && points.length() > 2)
        polygonProc(points.length(), points.asArrayPtr(), &normal, pExtrusion);
    else
        polylineProc(points.length(), points.asArrayPtr(), &normal, pExtrusion, -1);
    restorer.restore();
}

// Sets the cached arc through three points; points it cannot pass through
// are drawn as they are, with the extrusion in the place of the normal.
bool WzGiGeometrySimplifier::arcThroughPoints(const WzGePoint3d& first, const WzGePoint3d& second,
                                              const WzGePoint3d& third, const WzGeVector3d* pExtrusion)
{
    if (!finitePoint(first) || !finitePoint(second) || !finitePoint(third)) return false;
    WzGeArcStatus status = kStatusOk;
    circArc3d().set(first, second, third, status);
    if (status == kStatusOk) return true;
    const WzGePoint3d pts[3] = {first, second, third};
    polylineProc(3, pts, pExtrusion, nullptr, -1);
    return false;
}

void WzGiGeometrySimplifier::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                        const WzGeVector3d* pExtrusion)
{
    if (!std::isfinite(radius) || !finitePoint(center) || !finiteVector(normal)) return;
    circArc3d().set(center, normal, radius);
    fullCircleOut(center, normal, pExtrusion);
}

void WzGiGeometrySimplifier::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second,
                                           const WzGePoint3d& third, const WzGeVector3d* pExtrusion)
{
    if (!arcThroughPoints(first, second, third, pExtrusion)) return;
    const WzGeVector3d normal = circArc3d().normal();
    fullCircleOut(second, normal, pExtrusion);
}

bool WzGiGeometrySimplifier::arcOfCall(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                       const WzGeVector3d& startVector, double sweepAngle, WzGeCircArc3d& arc)
{
    if (!std::isfinite(radius) || !std::isfinite(sweepAngle) || !finitePoint(center) || !finiteVector(normal) ||
        !finiteVector(startVector))
        return false;
    // A turn or more either way draws the whole circle once (a negative
    // whole turn would otherwise reduce to an empty sweep).
    if (std::fabs(sweepAngle) >= kWzGeTwoPi) sweepAngle = kWzGeTwoPi;
    // The start vector counts by its direction in the arc's plane: a part
    // along the normal would put the samples on an ellipse.
    WzGeVector3d reference = startVector;
    const double normalLength = normal.length();
    if (normalLength > 0.0)
    {
        const WzGeVector3d unit = normal / normalLength;
        reference -= unit * reference.dotProduct(unit);
    }
    arc.set(center, normal, reference, radius, 0.0, sweepAngle);
    return true;
}

void WzGiGeometrySimplifier::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                         const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType,
                                         const WzGeVector3d* pExtrusion)
{
    WzGeCircArc3d& arc = circArc3d();
    if (!arcOfCall(center, radius, normal, startVector, sweepAngle, arc)) return;
    const double d = deviation(kWzGiMaxDevForCircle, center);
    if (!(std::fabs(radius) > d))
    {
        const WzGePoint3d chord[2] = {arc.startPoint(), arc.endPoint()};
        if (finitePoint(chord[0]) && finitePoint(chord[1])) polylineProc(2, chord, pExtrusion, nullptr, -1);
        return;
    }
    WzGiScratchLease<WzGePoint3d> points(m_curvePoints);
    WzGeInterval interval(1e-12);
    arc.getInterval(interval);
    arc.getSamplePoints(&interval, d, *points);
    if (!finiteSamples(*points)) return;
    drawArcByType(arcType, center, *points, &normal, pExtrusion);
}

void WzGiGeometrySimplifier::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point,
                                            const WzGePoint3d& end, std::int32_t arcType,
                                            const WzGeVector3d* pExtrusion)
{
    if (!arcThroughPoints(start, point, end, pExtrusion)) return;
    WzGeCircArc3d& arc = circArc3d();
    const WzGePoint3d center = arc.center();
    const WzGeVector3d normal = arc.normal();
    const double d = deviation(kWzGiMaxDevForCircle, center);
    WzGiScratchLease<WzGePoint3d> points(m_curvePoints);
    WzGeInterval interval(1e-12);
    arc.getInterval(interval);
    arc.getSamplePoints(&interval, d, *points);
    if (points->isEmpty() || !finiteSamples(*points) || !finitePoint(center)) return;
    points->setAt(0, start);
    points->setAt(points->length() - 1, end);
    drawArcByType(arcType, center, *points, &normal, pExtrusion);
}

void WzGiGeometrySimplifier::drawArcByType(std::int32_t arcType, const WzGePoint3d& center,
                                           WzArray<WzGePoint3d>& points, const WzGeVector3d* pNormal,
                                           const WzGeVector3d* pExtrusion)
{
    if (arcType < 0 || arcType > 2 || points.isEmpty()) return;
    WzGiTraitsRestorer restorer(m_pContext, m_pTraits, false);
    addFillModeOverride(restorer, m_flags);
    if (arcType == 0)
        polylineProc(points.length(), points.asArrayPtr(), pNormal, pExtrusion, -1);
    else
    {
        if (arcType == 1) points.append(center);
        if (isFilled())
            polygonProc(points.length(), points.asArrayPtr(), pNormal, pExtrusion);
        else
        {
            if (points.length() > 2 && !points.last().isEqualTo(points.first())) points.append(points.first());
            polylineProc(points.length(), points.asArrayPtr(), pNormal, pExtrusion, -1);
        }
    }
    restorer.restore();
}

void WzGiGeometrySimplifier::ellipArcProc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides,
                                          std::uint32_t arcType, const WzGeVector3d* pExtrusion)
{
    const double major = arc.majorRadius(), minor = arc.minorRadius();
    const WzGePoint3d center = arc.center();
    if (!std::isfinite(major) || !std::isfinite(minor) || !finitePoint(center)) return;
    WzGeInterval interval(1e-12);
    arc.getInterval(interval);
    double from = interval.lowerBound(), to = interval.upperBound();
    if (!std::isfinite(from) || !std::isfinite(to)) return;
    // More than one turn draws the same ellipse.
    if (to - from > kWzGeTwoPi) to = from + kWzGeTwoPi;
    const double d = deviation(kWzGiMaxDevForCurve, center);
    WzGiScratchLease<WzGePoint3d> points(m_curvePoints);
    arc.getSamplePoints(from, to, d, *points);
    if (points->isEmpty() || !finiteSamples(*points)) return;
    if (pEndPointOverrides)
    {
        points->setAt(0, pEndPointOverrides[0]);
        points->setAt(points->length() - 1, pEndPointOverrides[1]);
    }
    const bool proper = major > 0.0 && minor > 0.0;
    const WzGeVector3d normal = proper ? arc.normal() : WzGeVector3d::kZAxis;
    const std::int32_t type = arcType > 2u ? 3 : std::int32_t(arcType);
    if (type == 0 && points->first().isEqualTo(points->last()))
    {
        if (!proper)
        {
            drawArcByType(0, center, *points, nullptr, pExtrusion);
            return;
        }
        closedCurveOut(*points, normal, pExtrusion);
        return;
    }
    drawArcByType(type, center, *points, proper ? &normal : nullptr, pExtrusion);
}

double WzGiGeometrySimplifier::nurbsDeviation(const WzGeNurbCurve3d& curve) const
{
    const int count = curve.numControlPoints();
    const WzGePoint3d first = curve.controlPointAt(0);
    double d = deviation(kWzGiMaxDevForCurve, first);
    WzGePoint3d lo = first, hi = first;
    for (int i = 1; i < count; ++i)
    {
        const WzGePoint3d p = curve.controlPointAt(i);
        lo.x = std::fmin(lo.x, p.x), lo.y = std::fmin(lo.y, p.y), lo.z = std::fmin(lo.z, p.z);
        hi.x = std::fmax(hi.x, p.x), hi.y = std::fmax(hi.y, p.y), hi.z = std::fmax(hi.z, p.z);
    }
    double e = hi.x - lo.x;
    if (!(e > (hi.y - lo.y) + 1e-10)) e = hi.y - lo.y;
    if ((hi.z - lo.z) > e + 1e-10) e = hi.z - lo.z;
    if (d != 0.0 && m_renderMode == 0) d *= kNurbs2dFactor;
    // The floor holds also for a deviation of 0, which would otherwise ask
    // the sampler for its finest steps over the whole curve.
    const double floor = e * kNurbsRelativeFloor;
    if (std::isfinite(floor) && floor > d + 1e-10) d = floor;
    return d;
}

void WzGiGeometrySimplifier::nurbsProc(const WzGeNurbCurve3d& curve)
{
    if (curve.numControlPoints() <= 0) return;
    const double d = nurbsDeviation(curve);
    WzGiScratchLease<WzGePoint3d> points(m_curvePoints);
    curve.getSamplePoints(curve.startParam(), curve.endParam(), d, *points);
    if (!points->isEmpty() && finiteSamples(*points)) polylineProc(points->length(), points->asArrayPtr(), nullptr, nullptr, -1);
}
