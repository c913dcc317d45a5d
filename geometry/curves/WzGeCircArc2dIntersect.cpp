// The 2D circular arc against other 2D entities: another arc, a line, ray or
// segment, the tangent line at a point of the circle, and the arc of a given
// radius tangent to two curves. All in closed form.

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc2dImpl.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGeLinearEnt2dImpl.h"

namespace
{
void resetArc2dOutputs(int& numInt, WzGePoint2d& p1, WzGePoint2d& p2)
{
    numInt = 0;
    p1 = WzGePoint2d(0.0, 0.0);
    p2 = WzGePoint2d(0.0, 0.0);
}

// Fills the first free output.
void takeArc2dPoint(int& numInt, WzGePoint2d& p1, WzGePoint2d& p2, const WzGePoint2d& p)
{
    (numInt == 0 ? p1 : p2) = p;
    ++numInt;
}

const WzGeCircArc2dImpl& arc2dImplOf(const WzGeCurve2d& curve)
{
    return *static_cast<const WzGeCircArc2dImpl*>(curve.impl());
}

const WzGeLinearEnt2dImpl& linear2dImplOf(const WzGeCurve2d& curve)
{
    return *static_cast<const WzGeLinearEnt2dImpl*>(curve.impl());
}

// A copy of the linear entity (same kind and extent) moved by the vector.
std::unique_ptr<WzGeLinearEnt2dImpl> movedLinear2d(const WzGeLinearEnt2dImpl& line, const WzGeVector2d& by)
{
    std::unique_ptr<WzGeLinearEnt2dImpl> copy(static_cast<WzGeLinearEnt2dImpl*>(line.copy()));
    if (copy)
        copy->translateBy(by);
    return copy;
}

bool finite2d(const WzGePoint2d& p) noexcept
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The tolerance widened to the rounding of coordinates as large as the
// magnitude: on a circle of radius 1e6 even the nearest representable points
// miss it by more than the default 1e-10, and would not count as on it.
WzGeTolerance arc2dToleranceAtScale(const WzGeTolerance& tol, double magnitude)
{
    const double floor = 16.0 * std::numeric_limits<double>::epsilon() * magnitude;
    return std::isfinite(floor) && floor > tol.pointValue ? WzGeTolerance(tol.vectorValue, floor) : tol;
}

double arc2dMagnitude(const WzGePoint2d& centre, double radius)
{
    return std::max(std::fabs(centre.x), std::fabs(centre.y)) + std::fabs(radius);
}
} // namespace

bool WzGeCircArc2dImpl::isOnOffset(const WzGeCircArc2dImpl& arc, const WzGePoint2d& point, double distance)
{
    const WzGePoint2d moved = point - (point - arc.m_center).normal() * distance;
    return arc.isOn(moved, WzGeSettings::defaultTolerance);
}

bool WzGeCircArc2dImpl::lineCircleIntersect2d(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& centre,
                                              double radius, WzGePoint2d& q1, WzGePoint2d& q2)
{
    // The line d u + e v + k = 0 in coordinates (u, v) relative to the centre,
    // with (d, e) of unit length so that huge directions do not overflow.
    const double length = std::hypot(b.y - a.y, a.x - b.x);
    if (!(length > 0.0) || !std::isfinite(length))
        return false;
    const double d = (b.y - a.y) / length;
    const double e = (a.x - b.x) / length;
    const double k = d * (centre.x - a.x) + e * (centre.y - a.y);
    const double g = d * d + e * e;
    const bool forU = std::fabs(e) > std::fabs(d);
    const double f = 2.0 * k * (forU ? d : e);
    double disc = f * f - 4.0 * g * (k * k - radius * radius * (forU ? e * e : d * d));
    // |k| is the distance of the centre from the line: a line that touches the
    // circle within the tolerance meets it once, however rounding fell.
    if (std::fabs(std::fabs(k) - std::fabs(radius)) <= WzGeSettings::defaultTolerance.pointValue)
        disc = 0.0;
    if (!(disc >= 0.0))
        return false;
    const double root = std::sqrt(disc);
    const double s1 = (-f - root) / (2.0 * g);
    const double s2 = (root - f) / (2.0 * g);
    if (forU)
    {
        q1 = WzGePoint2d(centre.x + s1, centre.y + (-k - s1 * d) / e);
        q2 = WzGePoint2d(centre.x + s2, centre.y + (-k - s2 * d) / e);
    }
    else
    {
        q1 = WzGePoint2d(centre.x + (-k - s1 * e) / d, centre.y + s1);
        q2 = WzGePoint2d(centre.x + (-k - s2 * e) / d, centre.y + s2);
    }
    return true;
}

bool WzGeCircArc2dImpl::intersectWith(const WzGeCircArc2dImpl& arc, int& numInt, WzGePoint2d& p1, WzGePoint2d& p2,
                                      const WzGeTolerance& given) const
{
    resetArc2dOutputs(numInt, p1, p2);
    const WzGeTolerance tol = arc2dToleranceAtScale(
        given, std::max(arc2dMagnitude(m_center, m_radius), arc2dMagnitude(arc.m_center, arc.m_radius)));
    const WzGePoint2d& c1 = m_center;
    const double r1 = m_radius;
    const double r2 = arc.m_radius;
    const WzGeVector2d dv = arc.m_center - c1;
    const double d2 = dv.lengthSqrd();
    // Lengths, not their squares, against the tolerance: small circles would
    // otherwise all count as touching or concentric.
    const double dd = std::sqrt(d2);
    const double tp = tol.pointValue;
    if (dd <= tp && std::fabs(r1 - r2) <= tol.vectorValue)
        return false; // the same circle
    const double outer = std::fabs(r1 + r2);
    const double inner = std::fabs(r1 - r2);
    if (!(dd - outer <= tp) || !(dd - inner >= -tp) || !(dd > 0.0))
        return false;
    WzGePoint2d candidates[2];
    int count = 0;
    if (dd >= outer - tp)
    {
        candidates[count++] = c1 + dv * (r1 / (r1 + r2)); // touching from outside
    }
    else if (dd <= inner + tp)
    {
        // Touching from inside: on the ray from the centre through the other's
        // centre (away from it when this circle is the smaller).
        candidates[count++] = c1 + dv * ((r1 > r2 ? r1 : -r1) / dd);
    }
    else
    {
        const double t = ((r1 * r1 - r2 * r2) / d2 + 1.0) / 2.0;
        const double s = std::sqrt(std::max(0.0, r1 * r1 / d2 - t * t));
        const WzGePoint2d m = c1 + dv * t;
        const WzGeVector2d w(dv.y, -dv.x);
        candidates[count++] = m - w * s;
        candidates[count++] = m + w * s;
    }
    // The last candidate is examined first.
    for (int i = count; i-- > 0;)
        if (finite2d(candidates[i]) && isOn(candidates[i], tol) && arc.isOn(candidates[i], tol))
            takeArc2dPoint(numInt, p1, p2, candidates[i]);
    return numInt > 0;
}

bool WzGeCircArc2dImpl::intersectWith(const WzGeLinearEnt2dImpl& line, int& numInt, WzGePoint2d& p1,
                                      WzGePoint2d& p2, const WzGeTolerance& tol) const
{
    resetArc2dOutputs(numInt, p1, p2);
    const WzGeTolerance& dflt = WzGeSettings::defaultTolerance;
    WzGePoint2d a;
    WzGePoint2d b;
    WzGeInterval range(1e-12);
    line.getInterval(range);
    // A segment: both ends exist.
    if (range.isBounded() && line.hasStartPoint(a) && line.hasEndPoint(b))
    {
        if (a.isEqualTo(b, dflt))
            return false;
        // A crossing's parameter carries the rounding of its coordinates over
        // the segment's length: on a short segment far from the origin that
        // exceeds 1e-12, and a crossing at an end would be lost.
        const double magnitude =
            std::max({std::fabs(a.x), std::fabs(a.y), std::fabs(b.x), std::fabs(b.y), arc2dMagnitude(m_center, m_radius)});
        const double rounding =
            16.0 * std::numeric_limits<double>::epsilon() * magnitude / (b - a).length() * range.length();
        if (std::isfinite(rounding) && rounding > range.tolerance())
            range.setTolerance(rounding);
        // Both ends strictly inside: no crossing (an end on the circle is one).
        const double inside = std::fabs(m_radius) - dflt.pointValue;
        if ((a - m_center).length() < inside && (b - m_center).length() < inside)
            return false;
    }
    else
    {
        a = line.pointOnLine();
        b = a + line.rawDirection() * 10.0;
        if (a.isEqualTo(b, dflt))
            return false;
    }
    WzGePoint2d q[2];
    if (!lineCircleIntersect2d(a, b, m_center, m_radius, q[0], q[1]))
        return false;
    const double sweep = std::fabs(m_sweepAng);
    for (const WzGePoint2d& p : q)
        if (finite2d(p) && std::fabs(paramOf(p, tol)) < sweep && range.contains(line.paramOf(p, tol)))
            takeArc2dPoint(numInt, p1, p2, p);
    if (numInt > 0 && q[0].isEqualTo(q[1], tol))
        numInt = 1; // a tangent line
    return numInt > 0;
}

bool WzGeCircArc2dImpl::tangent(const WzGePoint2d& point, WzGeLine2d& line, const WzGeTolerance& tol,
                                WzGeArcStatus& status) const
{
    const WzGeVector2d radial = point - m_center;
    const double d = radial.length();
    if (!(std::fabs(d - m_radius) <= arc2dToleranceAtScale(tol, arc2dMagnitude(m_center, m_radius)).pointValue))
    {
        status = d < m_radius ? kStatusInside : kStatusOutside;
        return false;
    }
    line.set(point, radial.perpVector());
    status = kStatusOnCurve;
    return true;
}

bool WzGeCircArc2dImpl::tangent(const WzGePoint2d& point, WzGeLine2d& line, const WzGeTolerance& tol) const
{
    WzGeArcStatus status = kStatusOk;
    return tangent(point, line, tol, status);
}

namespace
{
// The tangent arc of radius |x| to a circular arc and a linear entity. False
// (nothing written) when there is no candidate.
bool arc2dTangentToArcAndLine(const WzGeCircArc2dImpl& arc, double arcHint, const WzGeLinearEnt2dImpl& line,
                              double lineHint, double x, WzGeCircArc2dImpl& result, double& arcParam,
                              double& lineParam)
{
    const WzGeTolerance& dflt = WzGeSettings::defaultTolerance;
    const WzGePoint2d c = arc.center();
    WzGeVector2d h = line.rawDirection().perpVector().normal();
    if (h.dotProduct(arc.evalPoint(arcHint) - line.pointOnLine()) < -1e-10)
        h = -h;
    const double u = (line.evalPoint(line.paramOf(c, dflt)) - c).length();
    const double r = arc.radius();
    const double ax = std::fabs(x);
    const std::unique_ptr<WzGeLinearEnt2dImpl> moved = movedLinear2d(line, h * ax);
    if (!moved)
        return false;
    const WzGePoint2d hint = line.evalPoint(lineHint);
    // The centre lies on a circle about c offset from the arc by x, inwards
    // when the line passes farther from c than x, outwards otherwise; the point
    // moved back by the same offset must lie on the arc. The candidate nearest
    // the line's hint is taken.
    auto centreOn = [&](bool inwards, WzGePoint2d& p) {
        WzGeCircArc2dImpl offset;
        offset.set(c, inwards ? r - x : r + x);
        int found = 0;
        WzGePoint2d q[2];
        offset.intersectWith(*moved, found, q[0], q[1], dflt);
        int best = -1;
        double bestDistance = 0.0;
        for (int i = 0; i < found && i < 2; ++i)
        {
            if (!WzGeCircArc2dImpl::isOnOffset(arc, q[i], inwards ? -x : x))
                continue;
            const double d = (q[i] - hint).length();
            if (best < 0 || d < bestDistance)
            {
                best = i;
                bestDistance = d;
            }
        }
        if (best >= 0)
            p = q[best];
        return best >= 0;
    };
    bool inwards = u > x;
    WzGePoint2d p;
    if (!centreOn(inwards, p))
    {
        // No circle of radius x fits inside the arc's circle against a line
        // that misses the circle: the arc outside, bridging the gap, is the
        // one there is.
        if (!inwards || !(x > 1e-10) || !(u > r))
            return false;
        inwards = false;
        if (!centreOn(inwards, p))
            return false;
    }
    const double back = inwards ? -x : x;
    const WzGeVector2d radial = (p - c).normal();
    // The contact with the circular arc: the centre moved back by the offset
    // (outwards for a circle inside the arc's circle).
    const WzGePoint2d t1 = p - radial * back;
    const WzGePoint2d t2 = p - h * ax;
    // The new arc starts at its contact with the circular arc.
    const WzGeVector2d ref = (x > 1e-10 && inwards) ? radial : -radial;
    result.set(p, ax, 0.0, kWzGeTwoPi, ref, false);
    result.setAngles(0.0, result.paramOf(t2, dflt));
    arcParam = arc.paramOf(t1, dflt);
    lineParam = line.paramOf(t2, dflt);
    return true;
}
} // namespace

WzGeCircArc2dImpl& WzGeCircArc2dImpl::set(const WzGeCurve2d& curve1, const WzGeCurve2d& curve2, double radius,
                                          double& param1, double& param2, bool& success)
{
    success = false;
    if (!curve1.impl() || !curve2.impl() || !std::isfinite(radius) || !std::isfinite(param1) ||
        !std::isfinite(param2))
        return *this;
    const WzGeTolerance& dflt = WzGeSettings::defaultTolerance;
    const bool arc1 = curve1.type() == kCircArc2d;
    const bool arc2 = curve2.type() == kCircArc2d;
    const bool line1 = curve1.isKindOf(kLinearEnt2d);
    const bool line2 = curve2.isKindOf(kLinearEnt2d);
    const double x = radius;
    WzGeCircArc2dImpl made;
    double out1 = 0.0;
    double out2 = 0.0;
    if (arc1 && arc2)
    {
        const WzGeCircArc2dImpl& a = arc2dImplOf(curve1);
        const WzGeCircArc2dImpl& b = arc2dImplOf(curve2);
        const double m = x > 1e-10 ? -x : x;
        WzGeCircArc2dImpl o1;
        WzGeCircArc2dImpl o2;
        o1.set(a.center(), a.radius() + m);
        o2.set(b.center(), b.radius() + m);
        int found = 0;
        WzGePoint2d q[2];
        o1.intersectWith(o2, found, q[0], q[1], dflt);
        const WzGeVector2d toHint1 = (a.evalPoint(param1) - a.center()).normal();
        const WzGeVector2d toHint2 = (b.evalPoint(param2) - b.center()).normal();
        int best = -1;
        double bestScore = 0.0;
        for (int i = 0; i < found && i < 2; ++i)
        {
            if (!isOnOffset(a, q[i], m) || !isOnOffset(b, q[i], m))
                continue;
            const double score = (q[i] - a.center()).normal().dotProduct(toHint1) +
                                 (q[i] - b.center()).normal().dotProduct(toHint2);
            if (best < 0 || score > bestScore)
            {
                best = i;
                bestScore = score;
            }
        }
        if (best < 0)
            return *this;
        const WzGePoint2d p = q[best];
        const WzGeVector2d u1 = (p - a.center()).normal();
        const WzGeVector2d u2 = (p - b.center()).normal();
        made.set(p, std::fabs(m), 0.0, kWzGeTwoPi, u1, false);
        // The end: opposite the point P + m u2, so at the second contact.
        double e = made.paramOf(p + u2 * m, dflt) + kWzGePi;
        if (e >= kWzGeTwoPi)
            e -= kWzGeTwoPi;
        made.setAngles(0.0, e);
        // The contacts lie back along each radius by the offset; P + m u is
        // the point opposite them, on the far side of the centre once the
        // radius passes half the circle's.
        out1 = a.paramOf(p - u1 * m, dflt);
        out2 = b.paramOf(p - u2 * m, dflt);
    }
    else if (arc1 && line2)
    {
        if (!arc2dTangentToArcAndLine(arc2dImplOf(curve1), param1, linear2dImplOf(curve2), param2, x, made, out1,
                                      out2))
            return *this;
    }
    else if (line1 && arc2)
    {
        if (!arc2dTangentToArcAndLine(arc2dImplOf(curve2), param2, linear2dImplOf(curve1), param1, x, made, out2,
                                      out1))
            return *this;
    }
    else if (line1 && line2)
    {
        const WzGeLinearEnt2dImpl& l1 = linear2dImplOf(curve1);
        const WzGeLinearEnt2dImpl& l2 = linear2dImplOf(curve2);
        if (l1.rawDirection().isZeroLength(dflt) || l2.rawDirection().isZeroLength(dflt) ||
            l1.isParallelTo(l2, dflt))
            return *this;
        WzGeVector2d n1 = l1.rawDirection().perpVector().normal();
        WzGeVector2d n2 = l2.rawDirection().perpVector().normal();
        const WzGePoint2d h1 = l1.evalPoint(param1);
        const WzGePoint2d h2 = l2.evalPoint(param2);
        if (n1.dotProduct(h2 - h1) < -1e-10)
            n1 = -n1;
        if (n2.dotProduct(h1 - h2) < -1e-10)
            n2 = -n2;
        const double ax = std::fabs(x);
        const std::unique_ptr<WzGeLinearEnt2dImpl> m1 = movedLinear2d(l1, n1 * ax);
        const std::unique_ptr<WzGeLinearEnt2dImpl> m2 = movedLinear2d(l2, n2 * ax);
        WzGePoint2d p;
        if (!m1 || !m2 || !m1->intersectWith(*m2, p, dflt))
            return *this;
        const WzGePoint2d t1 = p - n1 * ax;
        const WzGePoint2d t2 = p - n2 * ax;
        if (!l1.isOn(t1, dflt) || !l2.isOn(t2, dflt))
            return *this;
        made.set(p, ax, 0.0, kWzGeTwoPi, (t1 - p).normal(), false);
        made.setAngles(0.0, made.paramOf(t2, dflt));
        out1 = l1.paramOf(t1, dflt);
        out2 = l2.paramOf(t2, dflt);
    }
    else
    {
        return *this;
    }
    *this = made;
    param1 = out1;
    param2 = out2;
    success = true;
    return *this;
}
