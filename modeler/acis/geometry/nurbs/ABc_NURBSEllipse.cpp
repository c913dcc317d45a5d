/*
 * Turns an elliptical arc into a quadratic rational curve by splitting its angle into equal spans
 * and placing one weighted middle point between each pair of arc points. Both constructors hand
 * over to build(), which first normalises the angles, then computes points, then knots. The
 * inherited points are filled last, so an early return leaves an empty curve. The start angle,
 * span angle and span count are kept as members beside the curve and describe the normalised arc,
 * not the angles as passed in.
 */
#include "modeler/acis/geometry/nurbs/ABc_NURBSEllipse.h"

#include <algorithm>
#include <cmath>

#include "geometry/curves/WzGeEllipArc3d.h"

namespace ACIS
{
namespace
{
constexpr double kTwoPi = 6.28318530717958647692;
constexpr double kHalfPi = 1.57079632679489661923;
// Beyond this an angle's turn is lost in its rounding.
constexpr double kLargestAngle = 1e9;

bool isFinitePoint(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

ABc_NURBSEllipse::ABc_NURBSEllipse(const WzGeEllipArc3d& arc, double startAngle, double endAngle, int knotMode,
                                   double rangeLow, double rangeHigh, int minSpans)
{
    build(arc.center(), arc.majorAxis(), arc.minorAxis(), arc.majorRadius(), arc.minorRadius(), startAngle, endAngle,
          knotMode, rangeLow, rangeHigh, minSpans);
}

ABc_NURBSEllipse::ABc_NURBSEllipse(const WzGePoint3d& centre, const WzGeVector3d& majorAxis,
                                   const WzGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                   double startAngle, double endAngle, int knotMode, double rangeLow,
                                   double rangeHigh, int minSpans)
{
    build(centre, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle, knotMode, rangeLow,
          rangeHigh, minSpans);
}

void ABc_NURBSEllipse::build(const WzGePoint3d& c, const WzGeVector3d& major, const WzGeVector3d& minor, double R,
                             double r, double start, double end, int knotMode, double rangeLow, double rangeHigh,
                             int minSpans)
{
    minSpans = std::clamp(minSpans, 1, 4);
    if (!std::isfinite(start) || !std::isfinite(end) || std::fabs(start) > kLargestAngle ||
        std::fabs(end) > kLargestAngle || !std::isfinite(R) || !std::isfinite(r))
        return;
    int spans = minSpans;
    double spanAngle = 0.0;
    // Angles closer than this keep a span angle of zero: the control points then all coincide.
    // Otherwise the end is moved above the start by whole turns, so 270 to 90 degrees becomes 270
    // to 450, a half turn in two spans.
    if (std::fabs(start - end) > 1e-8)
    {
        // One floor step instead of adding turns one by one.
        if (end <= start) end += kTwoPi * (std::floor((start - end) / kTwoPi) + 1.0);
        // More than a turn repeats the ellipse, and four spans of it would
        // reach half a turn each, where the end tangents no longer meet:
        // the form covers the ellipse once.
        if (end - start > kTwoPi) end = start + kTwoPi;
        const double diff = end - start;
        spans = diff <= kHalfPi ? 1 : diff <= 2 * kHalfPi ? 2 : diff <= 3 * kHalfPi ? 3 : 4;
        spans = std::max(spans, minSpans);
        spanAngle = diff / spans;
    }
    m_startAngle = start;
    m_spanAngle = spanAngle;
    m_spanCount = spans;

    // The angle is the ellipse's parameter, not the polar angle of the point; tangentAt is the
    // derivative of pointAt by it.
    const auto pointAt = [&](double a) { return c + major * (R * std::cos(a)) + minor * (r * std::sin(a)); };
    const auto tangentAt = [&](double a) { return major * (-R * std::sin(a)) + minor * (r * std::cos(a)); };
    // Scales with the ellipse and never drops below 1e-8: radii 3 and 4 give 1e-7.
    const double tol = std::max(2.0 * std::hypot(R, r) * 1e-8, 1e-8);
    const double w = std::cos(spanAngle / 2.0);

    std::vector<AUXpPoint> points;
    WzGePoint3d p0 = pointAt(start);
    WzGeVector3d t0 = tangentAt(start);
    points.emplace_back(p0, 1.0);
    for (int i = 0; i < spans; ++i)
    {
        const double a = start + (i + 1) * spanAngle;
        const WzGePoint3d p1 = pointAt(a);
        const WzGeVector3d t1 = tangentAt(a);
        WzGePoint3d middle;
        // Where the tangent lines meet; parallel tangents (no span) take the
        // arc's middle point.
        const WzGeVector3d n = t0.crossProduct(t1);
        // Squared length of the cross product, compared with the product of the squared tangent
        // lengths, so the test depends on the angle between them and not on the radii. Zero radii
        // also end up in the first branch.
        const double nn = n.dotProduct(n);
        if (nn <= 1e-20 * std::max(t0.dotProduct(t0) * t1.dotProduct(t1), 1e-300))
        {
            middle = pointAt(start + i * spanAngle + spanAngle / 2.0);
        }
        else
        {
            const WzGeVector3d d = p1 - p0;
            // Solves p0 + t0 * s = p1 + t1 * t by crossing with the other tangent. On a unit
            // circle from 0 to 90 degrees s is 1 and the middle point is (1, 1), with weight cos
            // 45 degrees, about 0.707.
            const double s = d.crossProduct(t1).dotProduct(n) / nn;
            const double t = d.crossProduct(t0).dotProduct(n) / nn;
            const WzGePoint3d q0 = p0 + t0 * s, q1 = p1 + t1 * t;
            // Both lines should give the same point; the negated comparison also rejects NaN.
            if (!(q0.distanceTo(q1) <= tol)) return;
            middle = q0;
        }
        points.emplace_back(middle, w);
        points.emplace_back(p1, 1.0);
        p0 = p1;
        t0 = t1;
    }
    // The centre and axes were not checked at the start, and finite radii can still overflow in
    // the products.
    for (const AUXpPoint& p : points)
        if (!isFinitePoint(WzGePoint3d(p.x, p.y, p.z)) || !std::isfinite(p.w)) return;

    const int count = 2 * spans + 1;
    ABc_BSplineBasis basis(count - 1, 3, nullptr);
    double* k = basis.knots();
    k[0] = k[1] = k[2] = 0.0;
    // Each inner knot is doubled, so neighbouring spans meet at an arc point. Two spans give 5
    // points and the 8 knots 0 0 0 0.5 0.5 1 1 1.
    for (int i = 1; i < spans; ++i) k[2 * i + 1] = k[2 * i + 2] = double(i) / spans;
    k[count] = k[count + 1] = k[count + 2] = 1.0;
    // Equal angles keep [0, 1]: knots on an empty range would leave no span.
    if (knotMode == kKnotsOnAngles && spanAngle != 0.0) basis.reparametrise(start, end);
    else if (knotMode == kKnotsOnRange && rangeLow < rangeHigh) basis.reparametrise(rangeLow, rangeHigh);
    // allocate() clears the points and sets the basis, so the computed points have to move in
    // after it; both hold 2 * spans + 1.
    allocate(count, basis);
    m_points = std::move(points);
}
} // namespace ACIS
