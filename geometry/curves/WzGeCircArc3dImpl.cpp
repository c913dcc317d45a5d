/*
 * Stores a circle or arc as centre, normal, reference direction, radius, start angle and sweep,
 * and answers the curve queries from these. The point at angle a is centre + radius * (cos a *
 * refVec + sin a * (normal x refVec)), so angles grow counter-clockwise about the normal.
 * Parameters equal angles while m_reversed is unset; afterwards m_startAng - m_savedStartParam is
 * what turns a parameter into an angle. Code that takes or returns parameters must apply that
 * shift, while startPoint() and endPoint() use the stored angles directly. setAngles() keeps the
 * sweep from going negative.
 */
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeTrigDerivatives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/curves/WzGeLinearEnt2dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGePlane.h"

namespace
{
// One NaN or infinite coordinate in any of the three points is enough to fail.
bool arc3dFinitePoints(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c) noexcept
{
    for (const WzGePoint3d* p : {&a, &b, &c})
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z))
            return false;
    return true;
}
} // namespace

WzGeCircArc3dImpl::WzGeCircArc3dImpl(const WzGePoint3d& center, const WzGeVector3d& normal, double radius)
{
    set(center, normal, radius);
}

WzGeCircArc3dImpl::WzGeCircArc3dImpl(const WzGePoint3d& center, const WzGeVector3d& normal,
                                     const WzGeVector3d& refVec, double radius, double startAngle,
                                     double endAngle)
{
    set(center, normal, refVec, radius, startAngle, endAngle);
}

WzGeCircArc3dImpl::WzGeCircArc3dImpl(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end)
{
    // The status form assigns no member until it has found a circle, so on failure the fallback
    // has to fill them in.
    WzGeArcStatus status = kStatusOk;
    set(start, point, end, status);
    if (status != kStatusOk)
        setHalfCircleFallback(start, point, end);
}

// Builds a half circle with start and end as its diameter. If these coincide, point takes the
// place of end, and if that coincides with start too, the default circle results.
void WzGeCircArc3dImpl::setHalfCircleFallback(const WzGePoint3d& start, const WzGePoint3d& point,
                                              const WzGePoint3d& end)
{
    WzGeVector3d d = start - end;
    if (d.isZeroLength())
    {
        d = start - point;
        if (d.isZeroLength())
        {
            *this = WzGeCircArc3dImpl();
            return;
        }
    }
    // Half the diameter serves as the radius vector. For start (2,0,0) and end (0,0,0), d becomes
    // (1,0,0), so the centre is (1,0,0) and the radius 1.
    d /= 2.0;
    m_center = start - d;
    m_radius = d.length();
    // A diameter alone fixes no plane, so one of the directions perpendicular to it is taken as
    // the normal.
    m_normal = d.perpVector();
    m_normal.normalize(WzGeSettings::zeroTolerance);
    // The reference direction points from the centre to start, which puts start at angle 0 and the
    // other end at pi.
    m_refVec = d;
    m_refVec.normalize(WzGeSettings::zeroTolerance);
    m_startAng = 0.0;
    m_sweepAng = kWzGePi;
}

bool WzGeCircArc3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kCircArc3d || WzGeCurve3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeCircArc3dImpl::type() const
{
    return kCircArc3d;
}

WzGeEntity3dImpl* WzGeCircArc3dImpl::copy() const
{
    // Allocated with new and returned as a raw pointer, so whoever receives it has to see to its
    // release.
    return new WzGeCircArc3dImpl(*this);
}

bool WzGeCircArc3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    // The downcast below is valid only once the types match.
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeCircArc3dImpl&>(other);
    // Compares the stored members, not the point sets: an arc with refVec X starting at 90 degrees
    // differs from one with refVec Y starting at 0, though both may trace the same points.
    return std::fabs(m_startAng - o.m_startAng) <= tol.pointValue &&
           std::fabs(m_sweepAng - o.m_sweepAng) <= tol.pointValue &&
           std::fabs(m_radius - o.m_radius) <= tol.vectorValue && m_center.isEqualTo(o.m_center, tol) &&
           m_refVec.isEqualTo(o.m_refVec, tol) && m_normal.isEqualTo(o.m_normal, tol);
}

// Applies the matrix only if the image is still a circle. The tests run before any member changes,
// so a rejected matrix leaves the arc as it was.
WzGeEntity3dImpl& WzGeCircArc3dImpl::transformBy(const WzGeMatrix3d& m)
{
    if (!m.isFinite())
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    // The circle's own in-plane axes and their images.
    const WzGeVector3d x = m_refVec.normal();
    // Normal x refVec, in this order, is the direction of angle 90 degrees; swapping the operands
    // would reverse the sense of the angles.
    const WzGeVector3d y = m_normal.crossProduct(m_refVec).normal();
    const WzGeVector3d xi = m.multiplyVector(x);
    const WzGeVector3d yi = m.multiplyVector(y);
    const double lx = xi.length();
    const double ly = yi.length();
    const double larger = std::max(lx, ly);
    // The image is a circle only if both axes keep equal lengths and stay perpendicular. Scaling
    // one axis by 2 and the other by 1 gives lengths 2 and 1 and fails. The comparisons are
    // negated so that a NaN fails too, and the last one rejects axes collapsed to zero.
    if (!(std::fabs(lx - ly) <= kWzGeConformalTolerance * larger) ||
        !(std::fabs(xi.dotProduct(yi)) <= kWzGeConformalTolerance * lx * ly) || !(larger > 0.0))
    {
        // The image is an ellipse (or degenerate), which a circle cannot hold.
        reportNotImplemented("WzGeCircArc3dImpl::transformBy", type());
        return *this;
    }
    const double oldStart = m_startAng;
    m_center.transformBy(m);
    m_refVec = xi;
    m_refVec.normalize();
    // The image turns from the image of X towards the image of Y, so this also
    // flips the normal under a mirroring.
    m_normal = xi.crossProduct(yi);
    m_normal.normalize();
    // The axis x had length 1, so the length of its image is the scale factor.
    m_radius *= lx;
    // A sweep that leaves less than 1e-10 over whole turns is stored as one turn from angle 0, so
    // no start angle has to be carried over.
    if (std::fmod(m_sweepAng, kWzGeTwoPi) < 1e-10)
    {
        m_startAng = 0.0;
        m_sweepAng = kWzGeTwoPi;
        return *this;
    }
    // The image of the old start direction, measured again from the new reference vector. The
    // sweep needs no change, because equal, perpendicular axes preserve the angles between
    // directions.
    const WzGeVector3d s = xi * std::cos(oldStart) + yi * std::sin(oldStart);
    m_startAng = m_refVec.angleTo(s, m_normal);
    return *this;
}

bool WzGeCircArc3dImpl::isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    double param = 0.0;
    return isOn(point, param, tol);
}

void WzGeCircArc3dImpl::getInterval(WzGeInterval& interval, WzGePoint3d& start, WzGePoint3d& end) const
{
    getInterval(interval);
    start = startPoint();
    end = endPoint();
}

void WzGeCircArc3dImpl::getInterval(WzGeInterval& interval) const
{
    const double first = firstParam();
    // The length of the interval is the sweep, whether or not the arc is reversed.
    interval.set(first, first + m_sweepAng);
}

// Reverses the direction of travel without moving the curve. Negating both vectors leaves normal x
// refVec as it was, so a point at angle a is found at pi - a in the new frame.
WzGeCurve3dImpl& WzGeCircArc3dImpl::reverseParam()
{
    m_normal = -m_normal;
    m_refVec = -m_refVec;
    m_reversed = !m_reversed;
    if (m_reversed)
    {
        // The old start has to be saved before setAngles() overwrites it, as it anchors the
        // parameters while reversed.
        m_savedStartParam = m_startAng;
        const double s = m_startAng;
        const double e = endAng();
        // The ends trade places: an arc from 0 to 90 degrees becomes 90 to 180, and its new start
        // is the old end point.
        setAngles(kWzGePi - e, kWzGePi - s);
    }
    else
    {
        // A second reversal returns to the saved start angle with the current sweep.
        setAngles(m_savedStartParam, m_savedStartParam + m_sweepAng);
        m_savedStartParam = 0.0;
    }
    return *this;
}

// An unbounded interval is refused and changes nothing.
bool WzGeCircArc3dImpl::setInterval(const WzGeInterval& interval)
{
    if (!interval.isBounded())
        return false;
    setAngles(interval.lowerBound(), interval.upperBound());
    // Applies the same pi - a mapping as reverseParam(), with the new lower bound saved as the
    // parameter anchor.
    if (m_reversed)
    {
        m_savedStartParam = m_startAng;
        const double s = m_startAng;
        const double e = endAng();
        setAngles(kWzGePi - e, kWzGePi - s);
    }
    return true;
}

WzGeCurve3dImpl& WzGeCircArc3dImpl::setInterval()
{
    m_sweepAng = kWzGeTwoPi;
    if (m_reversed)
    {
        m_savedStartParam = 0.0;
        // The range 0 to 2 pi mapped by pi - a: its end, 2 pi, lands at -pi and becomes the start.
        m_startAng = -kWzGePi;
    }
    else
    {
        m_startAng = 0.0;
    }
    return *this;
}

WzGeBoundBlock3d WzGeCircArc3dImpl::orthoBoundBlock() const
{
    WzGeExtents3d extents;
    getGeomExtents(extents);
    WzGeBoundBlock3d block;
    block.set(extents.minPoint(), extents.maxPoint());
    return block;
}

// Finds the parameter nearest in direction, then checks that the curve really passes through the
// point there. param is written only when the result is true.
bool WzGeCircArc3dImpl::isOn(const WzGePoint3d& point, double& param, const WzGeTolerance& tol) const
{
    WzGeInterval interval(1e-12);
    getInterval(interval);
    const double p = paramOf(point, WzGeSettings::defaultTolerance);
    if (!interval.contains(p))
        return false;
    // With a radius of 1e9 the floor set below is about 8.9e-7, which replaces a smaller tolerance
    // from the caller.
    WzGeTolerance pointTol = tol;
    // Relative to the radius: a huge circle cannot be evaluated more precisely.
    pointTol.pointValue = std::max(pointTol.pointValue, m_radius * 8.881784197001252e-16);
    // paramOf() ignores height above the plane and distance from the centre. On a circle of radius
    // 5, a point 7 from the centre gets a valid parameter and is rejected only here.
    if (!evalPoint(p).isEqualTo(point, pointTol))
        return false;
    param = p;
    return true;
}

// Projects the point into the arc's plane, measures its angle from m_refVec and moves that by
// whole turns towards the arc's range. The result can lie outside the range, so callers have to
// test it themselves.
double WzGeCircArc3dImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    const WzGeVector3d n = m_normal.normal();
    const WzGeVector3d v = point - m_center;
    const WzGeVector3d w = v - n * v.dotProduct(n);
    // On the axis the direction is undefined, so 0 is returned.
    if (w.isZeroLength(tol))
        return 0.0;
    double h = m_refVec.angleTo(w, n);
    const double g = m_startAng;
    const double e = endAng();
    // Lifts an angle below the start by whole turns. For an arc from 270 to 450 degrees, an angle
    // of 0 becomes 360, which is in range.
    if (h < g)
    {
        h = g - std::fmod(g - h, kWzGeTwoPi);
        if (g > h)
            h += kWzGeTwoPi;
    }
    // Lowers an angle above the end until it is not above it. For an arc from 0 to 90 degrees, 100
    // becomes -260 and 350 becomes -10; the step after this one turns -260 back into 100, just
    // past the end, and leaves -10 just before the start.
    if (h > e)
    {
        h = e + std::fmod(h - e, kWzGeTwoPi);
        if (h > e)
            h -= kWzGeTwoPi;
    }
    // Outside the arc: the copy nearer to its own end of the arc.
    if (g > h && g - h > std::fabs(e - h - kWzGeTwoPi))
        h += kWzGeTwoPi;
    // Turns the angle back into a parameter, the opposite of the offset used in
    // appendSamplePoints().
    return m_reversed ? h + m_savedStartParam - m_startAng : h;
}

bool WzGeCircArc3dImpl::isClosed(const WzGeTolerance& tol) const
{
    // The angle missing from a full turn, times the radius, is the gap as a length, so it can be
    // compared with a point tolerance. At radius 1000, a shortfall of 1e-6 radians is a gap of
    // 0.001.
    return m_radius * std::fabs(m_sweepAng - kWzGeTwoPi) <= tol.pointValue;
}

bool WzGeCircArc3dImpl::isPlanar(WzGePlane& plane, const WzGeTolerance&) const
{
    getPlane(plane);
    return true;
}

bool WzGeCircArc3dImpl::isLinear(WzGeLine3d&, const WzGeTolerance&) const
{
    return false;
}

bool WzGeCircArc3dImpl::isPeriodic(double& period) const
{
    // The period is written even when the arc is open and the result is false.
    period = kWzGeTwoPi;
    return isClosed(WzGeSettings::defaultTolerance);
}

double WzGeCircArc3dImpl::lengthBetween(double from, double to, const WzGeTolerance&) const
{
    // Reversal shifts both parameters equally, so their difference is still an angle in radians.
    // The result is negative when to is below from.
    return (to - from) * m_radius;
}

double WzGeCircArc3dImpl::paramAtLength(double datum, double length, bool positiveDirection, double) const
{
    // At radius 2, a length of 3 moves the parameter by 1.5 radians. The result is not limited to
    // the arc's interval.
    return positiveDirection ? datum + length / m_radius : datum - length / m_radius;
}

bool WzGeCircArc3dImpl::hasStartPoint(WzGePoint3d& point) const
{
    point = startPoint();
    return true;
}

bool WzGeCircArc3dImpl::hasEndPoint(WzGePoint3d& point) const
{
    point = endPoint();
    return true;
}

WzGePoint3d WzGeCircArc3dImpl::evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const
{
    const double a = angleOf(param);
    const WzGeVector3d x = m_refVec.normal();
    const WzGeVector3d y = m_normal.crossProduct(m_refVec).normal();
    const double ca = m_radius * std::cos(a);
    const double sa = m_radius * std::sin(a);
    // Too high a count is reported, but the point is still returned. A negative count skips the
    // derivatives silently.
    if (count > kWzGeMaxDerivatives)
        WzGeSettings::errorHandler(eInvalidInput);
    else if (count >= 0)
    {
        fillTrigDerivatives(derivatives, count, x, y, ca, sa);
    }
    return m_center + x * ca + y * sa;
}

WzGePoint3d WzGeCircArc3dImpl::evalPoint(double param) const
{
    const double a = angleOf(param);
    // Nothing is normalized here, unlike in the form with derivatives, so m_normal and m_refVec
    // must be perpendicular unit vectors for the point to lie on the circle.
    const WzGeVector3d y = m_normal.crossProduct(m_refVec);
    return m_center + m_refVec * (m_radius * std::cos(a)) + y * (m_radius * std::sin(a));
}

void WzGeCircArc3dImpl::appendSamplePoints(double from, double to, double approximation,
                                           WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    // As the curve base does: a range that is not a pair of numbers samples nothing.
    if (!std::isfinite(from) || !std::isfinite(to) || std::isnan(approximation))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return;
    }
    // Zero unless reversed. It converts the caller's parameters to angles for evaluation, while
    // the values stored in params stay in the caller's terms.
    const double offset = m_reversed ? m_startAng - m_savedStartParam : 0.0;
    const double a0 = from + offset;
    const double span = (to + offset) - a0;
    const std::int32_t n = arcSegmentCount(span, approximation, m_radius);
    const double step = n > 0 ? span / n : span;
    // n segments have n + 1 end points; with n = 0 only the point at from is appended.
    const auto count = static_cast<WzArray<WzGePoint3d>::size_type>(n) + 1;
    points.reserve(points.length() + count);
    if (params)
        params->reserve(params->length() + count);
    const WzGeVector3d x = m_refVec * m_radius;
    const WzGeVector3d y = m_normal.crossProduct(m_refVec) * m_radius;
    // Sine and cosine are computed once for the step. The loop then rotates (c, s) by that step
    // with the angle addition formulas instead of calling them for each point.
    const double cs = std::cos(step);
    const double sn = std::sin(step);
    double c = std::cos(a0);
    double s = std::sin(a0);
    double t = from;
    for (std::int32_t k = 0; k <= n; ++k)
    {
        points.append(m_center + x * c + y * s);
        if (params)
            params->append(t);
        // The new cosine waits in nc because the sine on the next line still needs the old one.
        const double nc = c * cs - s * sn;
        s = c * sn + s * cs;
        c = nc;
        t += step;
    }
}

// Tries the point of the full circle in the same direction from the centre, and falls back to the
// nearer end when that lies off the arc.
WzGePoint3d WzGeCircArc3dImpl::closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return startPoint();
    }
    const WzGeVector3d n = m_normal.normal();
    const WzGeVector3d v = point - m_center;
    WzGeVector3d w = v - n * v.dotProduct(n);
    const WzGePoint3d s = startPoint(), e = endPoint();
    // On the axis every point of the full circle is as near as any other; within
    // the tolerance of it, the start point is as near as the tolerance asks.
    if (!(w.length() > tol.pointValue) || w.normalizeGetLength(1e-300) == 0.0)
        return s;
    const WzGePoint3d radial = m_center + w * m_radius;
    WzGeInterval interval;
    getInterval(interval);
    const double p = paramOf(radial, tol);
    // Converts the length tolerance to an angle: 1e-6 at radius 100 allows 1e-8 radians beyond
    // either end.
    const double slack = m_radius > 0.0 ? tol.pointValue / m_radius : 0.0;
    if (p >= interval.lowerBound() - slack && p <= interval.upperBound() + slack)
        return radial;
    // For a unit arc from (1,0,0) to (0,1,0), the point (-2,1,0) is about 3.16 from the start and
    // 2 from the end, so the end is returned. A tie goes to the start.
    return point.distanceTo(s) <= point.distanceTo(e) ? s : e;
}

// The angles of the arc play no part, so a point of the circle beyond the arc's ends gets a
// tangent too. line is written only on success.
bool WzGeCircArc3dImpl::tangent(const WzGePoint3d& point, WzGeLine3d& line, const WzGeTolerance& tol,
                                WzGeArcStatus& status) const
{
    const double d = (point - m_center).length();
    if (std::fabs(d - m_radius) > tol.pointValue)
    {
        status = d < m_radius ? kStatusInside : kStatusOutside;
        return false;
    }
    WzGeVector3d direction = point - m_center;
    // A quarter turn of the radius vector about the normal points the line towards growing angles:
    // (5,0,0) about Z gives (0,5,0).
    direction.rotateBy(kWzGePi / 2.0, m_normal);
    line.set(point, direction);
    status = kStatusOnCurve;
    return true;
}

bool WzGeCircArc3dImpl::tangent(const WzGePoint3d& point, WzGeLine3d& line, const WzGeTolerance& tol) const
{
    WzGeArcStatus status = kStatusOk;
    return tangent(point, line, tol, status);
}

WzGePlane& WzGeCircArc3dImpl::getPlane(WzGePlane& plane) const
{
    plane.set(m_center, m_normal);
    return plane;
}

// Tests against the whole disc, not the sector between the angles. The tolerance is added to the
// radius, so points on the rim count as inside.
bool WzGeCircArc3dImpl::isInside(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    WzGePlane plane;
    if (!getPlane(plane).isOn(point, tol))
        return false;
    return (point - m_center).length() < m_radius + tol.pointValue;
}

WzGePoint3d WzGeCircArc3dImpl::startPoint() const
{
    WzGeVector3d v = m_refVec * m_radius;
    v.rotateBy(m_startAng, m_normal);
    return m_center + v;
}

WzGePoint3d WzGeCircArc3dImpl::endPoint() const
{
    WzGeVector3d v = m_refVec * m_radius;
    v.rotateBy(m_startAng + m_sweepAng, m_normal);
    return m_center + v;
}

WzGeCircArc3dImpl& WzGeCircArc3dImpl::setCenter(const WzGePoint3d& center) noexcept
{
    m_center = center;
    return *this;
}

// Stores both vectors as passed. Callers must supply perpendicular unit vectors, since
// evalPoint(param), startPoint() and endPoint() scale m_refVec by the radius directly.
WzGeCircArc3dImpl& WzGeCircArc3dImpl::setAxes(const WzGeVector3d& normal, const WzGeVector3d& refVec) noexcept
{
    m_normal = normal;
    m_refVec = refVec;
    return *this;
}

WzGeCircArc3dImpl& WzGeCircArc3dImpl::setRadius(double radius) noexcept
{
    m_radius = radius;
    return *this;
}

// Stores the start as given and the end as a sweep that is never negative. Non-finite input is
// reported and leaves both angles as they were.
WzGeCircArc3dImpl& WzGeCircArc3dImpl::setAngles(double startAngle, double endAngle)
{
    double sweep = endAngle - startAngle;
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !std::isfinite(sweep))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    // A sweep that is already positive is kept even above a full turn. A negative one such as -90
    // degrees becomes 270.
    if (sweep < 0.0)
    {
        // The end moved up by whole turns until it is not below the start.
        sweep = std::fmod(sweep, kWzGeTwoPi);
        if (sweep < 0.0)
            sweep += kWzGeTwoPi;
        // Adding a full turn to a tiny negative value can round to exactly 2 pi, which would make
        // an empty arc a full circle.
        if (!(sweep >= 0.0) || sweep >= kWzGeTwoPi)
            sweep = 0.0;
    }
    m_startAng = startAngle;
    // Replaces a negative zero, which fmod gives for a sweep of exactly -2 pi, with a plain 0.
    m_sweepAng = sweep == 0.0 ? 0.0 : sweep;
    return *this;
}

// Finds the centre where the perpendicular bisectors of two chords meet, working in 2D within the
// plane of the points. Members are assigned only after the last check, so a failure leaves the arc
// unchanged.
WzGeCircArc3dImpl& WzGeCircArc3dImpl::set(const WzGePoint3d& start, const WzGePoint3d& point,
                                          const WzGePoint3d& end, WzGeArcStatus& status)
{
    if (!arc3dFinitePoints(start, point, end))
    {
        status = kStatusCollinear;
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    // This order makes the turn from start through point to end counter-clockwise about the
    // normal, so the sweep is positive and passes through point.
    WzGeVector3d normal = (point - start).crossProduct(end - point);
    const double length = normal.length();
    // The length is twice the triangle's area, close to zero for collinear or coinciding points.
    // The negated test also catches NaN.
    if (!(length > WzGeSettings::defaultTolerance.vectorValue))
    {
        status = kStatusCollinear;
        return *this;
    }
    normal /= length;
    const WzGeMatrix3d toWorld = WzGeMatrix3d::planeToWorld(normal);
    const WzGeMatrix3d toPlane = toWorld.inverse();
    const WzGePoint3d q1 = toPlane.multiplyPoint(start);
    const WzGePoint3d q2 = toPlane.multiplyPoint(point);
    const WzGePoint3d q3 = toPlane.multiplyPoint(end);
    const WzGePoint2d p1(q1.x, q1.y), p2(q2.x, q2.y), p3(q3.x, q3.y);
    const WzGeLine2dImpl bisector1(p1 + (p2 - p1) * 0.5, (p2 - p1).perpVector());
    const WzGeLine2dImpl bisector2(p2 + (p3 - p2) * 0.5, (p3 - p2).perpVector());
    WzGePoint2d c;
    if (!bisector1.intersectWith(bisector2, c, WzGeSettings::defaultTolerance))
    {
        status = kStatusCollinear;
        return *this;
    }
    const WzGeVector2d r = p1 - c;
    const WzGeVector2d e = p3 - c;
    WzGeVector2d unitR = r;
    unitR.normalizeGetLength(1e-300);
    m_normal = normal;
    // The three points share one height in plane coordinates, so q1.z puts the centre back into
    // their plane.
    m_center = toWorld.multiplyPoint(WzGePoint3d(c.x, c.y, q1.z));
    m_refVec = toWorld.multiplyVector(WzGeVector3d(unitR.x, unitR.y, 0.0));
    m_radius = r.length();
    m_startAng = 0.0;
    // The signed angle from the start radius to the end radius. For start (1,0), point (0,1) and
    // end (0,-1) it is -90 degrees, and the added turn makes it 270, the way round through point.
    double sweep = std::atan2(r.x * e.y - r.y * e.x, r.dotProduct(e));
    if (sweep < 0.0)
        sweep += kWzGeTwoPi;
    m_sweepAng = sweep;
    status = kStatusOk;
    return *this;
}

WzGeCircArc3dImpl& WzGeCircArc3dImpl::set(const WzGePoint3d& start, const WzGePoint3d& point,
                                          const WzGePoint3d& end)
{
    WzGeArcStatus status = kStatusOk;
    // Points that are not numbers are reported once by the status form; the arc
    // stays as it was.
    set(start, point, end, status);
    if (!arc3dFinitePoints(start, point, end))
        return *this;
    // The status form stays silent about finite points that admit no circle, so the report is made
    // here.
    if (status != kStatusOk)
        WzGeSettings::errorHandler(eInvalidInput);
    return *this;
}

// Both vectors are scaled to unit length but not made perpendicular, which is left to the caller.
WzGeCircArc3dImpl& WzGeCircArc3dImpl::set(const WzGePoint3d& center, const WzGeVector3d& normal,
                                          const WzGeVector3d& refVec, double radius, double startAngle,
                                          double endAngle)
{
    m_center = center;
    m_normal = normal;
    m_normal.normalize(WzGeSettings::zeroTolerance);
    m_refVec = refVec;
    m_refVec.normalize(WzGeSettings::zeroTolerance);
    m_radius = radius;
    // Comes last, so if the angles are rejected the centre, axes and radius are already the new
    // ones while the old angles remain.
    return setAngles(startAngle, endAngle);
}

WzGeCircArc3dImpl& WzGeCircArc3dImpl::set(const WzGePoint3d& center, const WzGeVector3d& normal, double radius)
{
    m_center = center;
    m_normal = normal;
    m_normal.normalize();
    // With no reference vector given, a perpendicular of the normal marks angle 0.
    m_refVec = m_normal.perpVector();
    m_radius = radius;
    m_startAng = 0.0;
    m_sweepAng = kWzGeTwoPi;
    return *this;
}

void WzGeCircArc3dImpl::getGeomExtents(WzGeExtents3d& extents) const
{
    // The bounds are worked out by the ellipse code, with the circle converted to an ellipse. A
    // radius within 1e-10 of zero skips that and gives a box that is just the centre.
    if (std::fabs(m_radius) > 1e-10)
    {
        const WzGeEllipArc3dImpl ellipse(*this);
        ellipse.getGeomExtents(extents);
    }
    else
    {
        extents.set(m_center, m_center);
    }
}
