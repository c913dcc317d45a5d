/*
 * Finds the farthest point ahead of the origin at which the geometry drawn into it crosses a line.
 * The circle and arc handlers hand over to circleCrossings, which solves for the crossings
 * directly, while polylineOut tests polylines segment by segment. Both routes report to
 * candidate(), where m_best and m_result are updated together. Nothing resets that pair, so an
 * object serves one query: construct it, set the context, draw, then read result().
 */
#include "gi/conveyor/WzGiLineIntersectCalculator.h"

#include <cmath>

#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/curves/WzGeCircArc3d.h"

namespace
{
constexpr double kLicTwoPi = 6.28318530717958647692;

bool licFinite(const WzGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
} // namespace

LineIntersectCalculator::LineIntersectCalculator(const WzGePoint3d& origin, const WzGeVector3d& direction)
    : m_origin(origin), m_direction(direction), m_result(origin)
{
}

LineIntersectCalculator::~LineIntersectCalculator() { WzGiGeometrySimplifier::setDrawContext(nullptr); }

void LineIntersectCalculator::setDrawContext(WzGiConveyorContext* pContext)
{
    WzGiConveyorNodeImpl::setDrawContext(pContext);
    WzGiGeometrySimplifier::setDrawContext(pContext);
}

void LineIntersectCalculator::candidate(const WzGePoint3d& point)
{
    if (!licFinite(point)) return;
    // With a direction of length 2, t is twice the distance: (3, 0, 0) seen from the zero origin
    // along (2, 0, 0) gives 6. The factor is the same for all candidates, so their order does not
    // change.
    const double t = (point - m_origin).dotProduct(m_direction);
    if (t > m_best)
    {
        m_best = t;
        m_result = point;
    }
}

void LineIntersectCalculator::polylineOut(std::uint32_t count, const WzGePoint3d* pPoints)
{
    if (!pPoints || count == 0) return;
    if (count == 1)
    {
        candidate(pPoints[0]);
        return;
    }
    const double len = m_direction.length();
    // Written as a negation so that a NaN length is turned away together with a zero one.
    if (!(len > 0.0)) return;
    const WzGeVector3d u = m_direction / len;
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    for (std::uint32_t i = 0; i + 1 < count; ++i)
    {
        const WzGePoint3d& a = pPoints[i];
        const WzGePoint3d& b = pPoints[i + 1];
        const WzGeVector3d s = b - a;
        const WzGeVector3d w = a - m_origin;
        // Closest approach of the segment a + s.k (k in [0, 1]) and the line
        // origin + u.t.
        const double ss = s.dotProduct(s), su = s.dotProduct(u), sw = s.dotProduct(w), uw = u.dotProduct(w);
        const double denominator = ss - su * su;
        if (!(ss > 0.0))
        {
            if ((w - u * uw).length() <= tol) candidate(a);
            continue;
        }
        // The denominator is ss times the squared sine of the angle between segment and line, so
        // comparing it with ss makes the test independent of the segment's length.
        if (denominator <= 1e-14 * ss)
        {
            // Parallel: on the line, both ends are crossings.
            if ((w - u * uw).length() <= tol)
            {
                candidate(a);
                candidate(b);
            }
            continue;
        }
        // For the X axis from the zero origin and a segment from (4, -1, 0) to (4, 3, 0), ss = 16,
        // su = 0 and sw = -4, so k = 0.25 and the crossing is (4, 0, 0).
        const double k = (su * uw - sw) / denominator;
        if (k < -1e-12 || k > 1.0 + 1e-12) continue;
        const WzGePoint3d onSegment = a + s * std::min(1.0, std::max(0.0, k));
        const WzGePoint3d onLine = m_origin + u * (onSegment - m_origin).dotProduct(u);
        // In space the two may pass without meeting; k gives only their closest approach, and this
        // distance decides whether it is a crossing.
        if (onSegment.distanceTo(onLine) <= tol) candidate(onSegment);
    }
}

void LineIntersectCalculator::circleCrossings(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                              const WzGeVector3d* pStart, double sweep)
{
    const double len = m_direction.length();
    const double nlen = normal.length();
    if (!(len > 0.0) || !(nlen > 0.0) || !std::isfinite(radius) || !licFinite(center)) return;
    const WzGeVector3d u = m_direction / len;
    const WzGeVector3d n = normal / nlen;
    const double tol = WzGeSettings::defaultTolerance.pointValue;
    WzGePoint3d points[2];
    int found = 0;
    const double un = u.dotProduct(n);
    const double height = (m_origin - center).dotProduct(n);
    if (std::fabs(un) <= 1e-12)
    {
        if (std::fabs(height) > tol) return;
        // In the circle's plane: |origin + u.t - center| = radius.
        const WzGeVector3d w = m_origin - center;
        // These are the terms of t * t + 2 * b * t + c = 0. From (-5, 0, 0) along X, a circle of
        // radius 3 about zero gives b = -5, c = 16 and disc = 9, hence t = 2 and t = 8, at x = -3
        // and x = 3.
        const double b = u.dotProduct(w), c = w.dotProduct(w) - radius * radius;
        const double disc = b * b - c;
        if (disc < -tol * tol) return;
        // A slightly negative value that got past the test above is a tangent blurred by rounding;
        // it is raised to 0 and yields one point.
        const double root = std::sqrt(std::max(0.0, disc));
        points[found++] = m_origin + u * (-b - root);
        if (root > 0.0) points[found++] = m_origin + u * (-b + root);
    }
    else
    {
        // Through the plane at one point, on the circle or not.
        const WzGePoint3d p = m_origin + u * (-height / un);
        if (std::fabs(p.distanceTo(center) - std::fabs(radius)) > tol) return;
        points[found++] = p;
    }
    for (int i = 0; i < found; ++i)
    {
        if (pStart)
        {
            // Only the part of the start vector lying in the circle's plane fixes the zero angle,
            // and its length does not matter.
            const WzGeVector3d x = *pStart - n * pStart->dotProduct(n);
            if (!(x.length() > 0.0)) continue;
            const WzGeVector3d xu = x.normal();
            const WzGeVector3d yu = n.crossProduct(xu);
            const WzGeVector3d r = points[i] - center;
            double a = std::atan2(r.dotProduct(yu), r.dotProduct(xu));
            if (sweep >= 0.0)
            {
                // std::atan2 gives angles from -pi to pi, so they are shifted to run the same way
                // as the sweep. With a sweep of 4.712, a crossing at -2.356 becomes 3.927 and lies
                // on the arc.
                if (a < 0.0) a += kLicTwoPi;
                if (a > sweep + 1e-12) continue;
            }
            else
            {
                if (a > 0.0) a -= kLicTwoPi;
                if (a < sweep - 1e-12) continue;
            }
        }
        candidate(points[i]);
    }
}

void LineIntersectCalculator::circleProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                         const WzGeVector3d*)
{
    circleCrossings(center, radius, normal, nullptr, 0.0);
}

void LineIntersectCalculator::circle3ptProc(const WzGePoint3d& first, const WzGePoint3d& second,
                                            const WzGePoint3d& third, const WzGeVector3d*)
{
    const WzGeCircArc3d arc(first, second, third);
    circleCrossings(arc.center(), arc.radius(), arc.normal(), nullptr, 0.0);
}

void LineIntersectCalculator::circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                                          const WzGeVector3d& startVector, double sweepAngle, std::int32_t,
                                          const WzGeVector3d*)
{
    if (!std::isfinite(sweepAngle)) return;
    // A sweep of a full turn or more, in either direction, becomes one positive turn, which takes
    // in every angle.
    circleCrossings(center, radius, normal, &startVector, std::fabs(sweepAngle) >= kLicTwoPi ? kLicTwoPi : sweepAngle);
}

void LineIntersectCalculator::circArc3ptProc(const WzGePoint3d& start, const WzGePoint3d& point,
                                             const WzGePoint3d& end, std::int32_t, const WzGeVector3d*)
{
    const WzGeCircArc3d arc(start, point, end);
    const WzGeVector3d refVec = arc.refVec();
    const WzGeVector3d normal = arc.normal();
    const WzGeVector3d n = normal.length() > 0.0 ? normal.normal() : WzGeVector3d::kZAxis;
    // The arc's angles count from its reference vector, so that vector is turned by the start
    // angle to point at the arc's beginning; the sweep is then the difference of the two angles.
    const WzGeVector3d startVector = WzGeVector3d(refVec).rotateBy(arc.startAng(), n);
    circleCrossings(arc.center(), arc.radius(), n, &startVector, arc.endAng() - arc.startAng());
}
