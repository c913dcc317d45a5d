/*
 * Computes straight 2D geometry from a base point and an unnormalised direction, with evalPoint
 * mapping a parameter to a point and paramOf projecting a point back to a parameter. Lines, rays
 * and segments share this arithmetic and differ mainly in the parameter range they report.
 * Intersection first solves for the crossing of the infinite carriers, then asks each operand
 * through isOnExtent whether it reaches that point. Since the direction's length sets the
 * parameter scale, code that replaces the direction also changes what existing parameters mean.
 */
#include "geometry/curves/WzGeLinearEnt2dImpl.h"

#include <cmath>

#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeNotImplemented.h"

// ---------------------------------------------------------------------------
// Linear entity base

bool WzGeLinearEnt2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kLinearEnt2d || WzGeCurve2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeLinearEnt2dImpl::type() const
{
    return kLinearEnt2d;
}

// The base has no copy of its own and returns null after reporting; the line, ray and segment
// below override it.
WzGeEntity2dImpl* WzGeLinearEnt2dImpl::copy() const
{
    reportNotImplemented("WzGeLinearEnt2dImpl::copy", type());
    return nullptr;
}

bool WzGeLinearEnt2dImpl::isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const
{
    // Matching types make the cast below valid. Equality covers the representation, not just the
    // shape: the same line stored with direction (1, 0) and (2, 0) compares unequal under a small
    // tolerance.
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeLinearEnt2dImpl&>(other);
    return m_point.isEqualTo(o.m_point, tol) && (m_direction - o.m_direction).length() <= tol.vectorValue;
}

WzGeEntity2dImpl& WzGeLinearEnt2dImpl::transformBy(const WzGeMatrix2d& m)
{
    m_point.transformBy(m);
    // The direction is not renormalised, so points keep their parameters through the transform.
    m_direction = m.multiplyVector(m_direction);
    return *this;
}

bool WzGeLinearEnt2dImpl::isOn(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    WzGeVector2d unit = m_direction;
    if (unit.normalizeGetLength(1e-300) == 0.0)
        return point.isEqualTo(m_point, tol);
    // The offset's component across the unit direction is the distance to the carrier. With
    // direction (3, 4) and offset (5, 0) it is 4.
    return std::fabs((point - m_point).dotProduct(unit.perpVector())) <= tol.pointValue;
}

void WzGeLinearEnt2dImpl::getInterval(WzGeInterval& interval, WzGePoint2d& start, WzGePoint2d& end) const
{
    getInterval(interval);
    start = m_point;
    end = m_point + m_direction;
}

// The base point stays at parameter 0, and the point that was at t is now at -t.
WzGeCurve2dImpl& WzGeLinearEnt2dImpl::reverseParam()
{
    m_direction.negate();
    return *this;
}

double WzGeLinearEnt2dImpl::paramOf(const WzGePoint2d& point, const WzGeTolerance&) const
{
    // The squared length also underflows to zero for tiny directions, such as one of length
    // 1e-200, which are then handled as zero.
    const double dd = m_direction.lengthSqrd();
    // A zero direction has every point at parameter 0 (no division by zero).
    if (dd == 0.0)
        return 0.0;
    // Projects onto the carrier: with base (0, 0) and direction (10, 0), the point (5, 3) gives 50
    // / 100 = 0.5.
    return (point - m_point).dotProduct(m_direction) / dd;
}

bool WzGeLinearEnt2dImpl::isPeriodic(double&) const
{
    return false;
}

WzGePoint2d WzGeLinearEnt2dImpl::evalPoint(double param) const
{
    return m_point + m_direction * param;
}

// Two samples describe a straight piece exactly, so the unnamed precision argument is ignored.
// Points and parameters are appended in the same order.
void WzGeLinearEnt2dImpl::appendSamplePoints(double from, double to, double, WzArray<WzGePoint2d>& points,
                                             WzArray<double>* params) const
{
    points.append(evalPoint(from));
    points.append(evalPoint(to));
    if (params)
    {
        params->append(from);
        params->append(to);
    }
}

bool WzGeLinearEnt2dImpl::intersectWith(const WzGeLinearEnt2dImpl& other, WzGePoint2d& point,
                                        const WzGeTolerance& tol) const
{
    const WzGeVector2d& d1 = m_direction;
    const WzGeVector2d& d2 = other.m_direction;
    const double f = d1.y * d2.x - d1.x * d2.y;
    const double tv = tol.vectorValue;
    // Compares the squared sine of the angle with the squared tolerance, avoiding square roots. A
    // zero direction also ends here, which keeps f from being a zero divisor.
    if (f * f <= d1.lengthSqrd() * tv * tv * d2.lengthSqrd())
        return false; // parallel
    const WzGePoint2d& p = m_point;
    const WzGePoint2d& q = other.m_point;
    // Example: p (0, 0), d1 (2, 0), q (3, -1) and d2 (0, 1) give f = -2 and t = -3 / -2 = 1.5, so
    // the crossing is (3, 0).
    const double t = ((q.y - p.y) * d2.x - (q.x - p.x) * d2.y) / f;
    point = p + d1 * t;
    // The point has already been written, so a false result from here still leaves the carriers'
    // crossing in it.
    return isOnExtent(point, tol) && other.isOnExtent(point, tol);
}

bool WzGeLinearEnt2dImpl::overlap(const WzGeLinearEnt2dImpl&, const WzGeTolerance&) const
{
    reportNotImplemented("WzGeLinearEnt2dImpl::overlap", type());
    return false;
}

bool WzGeLinearEnt2dImpl::isParallelTo(const WzGeLinearEnt2dImpl& other, const WzGeTolerance& tol) const
{
    const WzGeVector2d u1 = m_direction.normal(tol);
    const WzGeVector2d u2 = other.m_direction.normal(tol);
    // The sum is tested too, so opposite directions count as parallel.
    return (u1 - u2).length() <= tol.vectorValue || (u1 + u2).length() <= tol.vectorValue;
}

bool WzGeLinearEnt2dImpl::isPerpendicularTo(const WzGeLinearEnt2dImpl& other, const WzGeTolerance& tol) const
{
    const double lengths = m_direction.length() * other.m_direction.length();
    // Without this, a zero direction would lead to 0 / 0 below.
    if (lengths == 0.0)
        return false;
    return std::fabs(m_direction.dotProduct(other.m_direction)) / lengths <= tol.vectorValue;
}

bool WzGeLinearEnt2dImpl::isColinearTo(const WzGeLinearEnt2dImpl& other, const WzGeTolerance& tol) const
{
    // The qualified call bypasses the segment's override, so the other base point is tested
    // against the whole carrier rather than the segment's extent.
    return isParallelTo(other, tol) && WzGeLinearEnt2dImpl::isOn(other.m_point, tol);
}

void WzGeLinearEnt2dImpl::getPerpLine(const WzGePoint2d& point, WzGeLinearEnt2dImpl& line) const
{
    // A clockwise quarter turn that keeps the length: (1, 0) becomes (0, -1).
    line.setPointAndDirection(point, WzGeVector2d(m_direction.y, -m_direction.x));
}

WzGePoint2d WzGeLinearEnt2dImpl::pointOnLine() const
{
    return m_point;
}

WzGeVector2d WzGeLinearEnt2dImpl::direction() const
{
    const double length = m_direction.length();
    // A direction too short to divide by is returned as stored, so callers cannot assume unit
    // length in that case.
    return length > 1e-300 ? m_direction / length : m_direction;
}

void WzGeLinearEnt2dImpl::getLine(WzGeLinearEnt2dImpl& line) const
{
    line.setPointAndDirection(m_point, m_direction);
}

bool WzGeLinearEnt2dImpl::isOnExtent(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    const WzGeInterval interval = queryInterval();
    // Only the projected parameter counts, so a point well off the carrier passes if its
    // projection falls in range.
    if (interval.contains(paramOf(point, tol)))
        return true;
    WzGePoint2d end;
    // A point just past an end, for instance through rounding, is still accepted when it lies
    // within tolerance of that end.
    if (hasStartPoint(end) && end.isEqualTo(point, tol))
        return true;
    return hasEndPoint(end) && end.isEqualTo(point, tol);
}

// ---------------------------------------------------------------------------
// Infinite line

bool WzGeLine2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kLine2d || WzGeLinearEnt2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeLine2dImpl::type() const
{
    return kLine2d;
}

WzGeEntity2dImpl* WzGeLine2dImpl::copy() const
{
    return new WzGeLine2dImpl(*this);
}

void WzGeLine2dImpl::getInterval(WzGeInterval& interval) const
{
    interval.set();
}

double WzGeLine2dImpl::distanceTo(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    // The nearest point is the projection; for a zero direction it is the base point.
    const WzGePoint2d q = evalPoint(paramOf(point, tol));
    return std::sqrt((q.x - point.x) * (q.x - point.x) + (q.y - point.y) * (q.y - point.y));
}

// With no parameter limits, a crossing with another line depends on the parallel test alone.
bool WzGeLine2dImpl::isOnExtent(const WzGePoint2d&, const WzGeTolerance&) const
{
    return true;
}

// ---------------------------------------------------------------------------
// Ray

bool WzGeRay2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kRay2d || WzGeLinearEnt2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeRay2dImpl::type() const
{
    return kRay2d;
}

WzGeEntity2dImpl* WzGeRay2dImpl::copy() const
{
    return new WzGeRay2dImpl(*this);
}

void WzGeRay2dImpl::getInterval(WzGeInterval& interval) const
{
    interval.set();
    // Must follow set(), which would otherwise discard this bound.
    interval.setLower(0.0);
}

bool WzGeRay2dImpl::hasStartPoint(WzGePoint2d& point) const
{
    point = m_point;
    return true;
}

bool WzGeRay2dImpl::hasEndPoint(WzGePoint2d&) const
{
    return false;
}

bool WzGeRay2dImpl::intersectWith(const WzGeLinearEnt2dImpl& other, WzGePoint2d& point,
                                  const WzGeTolerance& tol) const
{
    const WzGeVector2d& d1 = m_direction;
    const WzGeVector2d& d2 = other.rawDirection();
    const double c = d1.y * d2.x - d1.x * d2.y;
    // A zero direction in either operand makes c zero and ends here, before the division.
    if (std::fabs(c) <= d1.lengthSqrd() * tol.vectorValue)
        return false; // parallel
    const WzGePoint2d& q = other.basePoint();
    const double s = ((q.y - m_point.y) * d2.x - (q.x - m_point.x) * d2.y) / c;
    // This cut has no tolerance, and it leaves the point unwritten.
    if (s < 0.0)
        return false; // behind the start
    point = m_point + d1 * s;
    return isOnExtent(point, tol) && other.isOnExtent(point, tol);
}

// ---------------------------------------------------------------------------
// Segment

bool WzGeLineSeg2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kLineSeg2d || WzGeLinearEnt2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeLineSeg2dImpl::type() const
{
    return kLineSeg2d;
}

WzGeEntity2dImpl* WzGeLineSeg2dImpl::copy() const
{
    return new WzGeLineSeg2dImpl(*this);
}

bool WzGeLineSeg2dImpl::isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const
{
    if (!WzGeLinearEnt2dImpl::isEqualTo(other, tol))
        return false;
    const auto& o = static_cast<const WzGeLineSeg2dImpl&>(other);
    // The base comparison has already established that both are segments. Range bounds must match
    // exactly, without tolerance.
    return m_startParam == o.m_startParam && m_endParam == o.m_endParam;
}

bool WzGeLineSeg2dImpl::isOn(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    if (!WzGeLinearEnt2dImpl::isOn(point, tol))
        return false;
    const WzGePoint2d end = m_point + m_direction;
    if (point.isEqualTo(m_point, tol) || point.isEqualTo(end, tol))
        return true;
    // Vectors to the two ends point opposite ways only between them. For ends at 0 and 10 on the x
    // axis, x = 4 gives 4 * -6 = -24, while x = 12 gives 24.
    return (point - m_point).dotProduct(point - end) < 0.0;
}

void WzGeLineSeg2dImpl::getInterval(WzGeInterval& interval) const
{
    interval.set(m_startParam, m_endParam);
}

WzGeCurve2dImpl& WzGeLineSeg2dImpl::reverseParam()
{
    // Must come before the negation. Shifting the base lets the range stay as it is while the ends
    // swap: base (0, 0), direction (10, 0) and range 0.25 to 0.75 become base (10, 0) and
    // direction (-10, 0), so 0.25 now gives x = 7.5, the former end.
    m_point = m_point + m_direction * (m_startParam + m_endParam);
    m_direction.negate();
    return *this;
}

// Trims or extends the segment by parameters alone; the base point and direction stay, so
// setInterval() without arguments can restore the full 0 to 1 range.
bool WzGeLineSeg2dImpl::setInterval(const WzGeInterval& interval)
{
    m_startParam = interval.lowerBound();
    m_endParam = interval.upperBound();
    return true;
}

WzGeCurve2dImpl& WzGeLineSeg2dImpl::setInterval()
{
    m_startParam = 0.0;
    m_endParam = 1.0;
    return *this;
}

bool WzGeLineSeg2dImpl::isPeriodic(double&) const
{
    return false;
}

double WzGeLineSeg2dImpl::length(const WzGeTolerance&) const
{
    // Direction (3, 4) with range 0 to 0.5 gives 5 * 0.5 = 2.5.
    return m_direction.length() * (m_endParam - m_startParam);
}

double WzGeLineSeg2dImpl::lengthBetween(double from, double to, const WzGeTolerance&) const
{
    // Signed, so it is negative when to is below from, and it is not clipped to the segment's
    // range.
    return m_direction.length() * (to - from);
}

bool WzGeLineSeg2dImpl::hasStartPoint(WzGePoint2d& point) const
{
    point = startPoint();
    return true;
}

bool WzGeLineSeg2dImpl::hasEndPoint(WzGePoint2d& point) const
{
    point = endPoint();
    return true;
}

WzGeLineSeg2dImpl& WzGeLineSeg2dImpl::set(const WzGePoint2d& start, const WzGePoint2d& end)
{
    return set(start, end - start);
}

WzGeLineSeg2dImpl& WzGeLineSeg2dImpl::set(const WzGePoint2d& point, const WzGeVector2d& vector)
{
    m_point = point;
    m_direction = vector;
    // Resetting the range keeps an earlier trim from applying to the new geometry.
    m_startParam = 0.0;
    m_endParam = 1.0;
    return *this;
}

void WzGeLineSeg2dImpl::getBisector(WzGeLinearEnt2dImpl& line) const
{
    // Uses the middle of the current range, so a trimmed segment is bisected where it is trimmed.
    line.setPointAndDirection(midPoint(), direction().perpVector());
}

WzGePoint2d WzGeLineSeg2dImpl::pointAtFraction(double fraction) const
{
    // The fraction is relative to the range and not clamped: for 0.5 to 1, a fraction of 0.5 gives
    // parameter 0.75 and 2 gives 1.5.
    return evalPoint(m_startParam + fraction * (m_endParam - m_startParam));
}

WzGePoint2d WzGeLineSeg2dImpl::startPoint() const
{
    // An untrimmed start returns the stored point exactly, without arithmetic.
    return m_startParam == 0.0 ? m_point : evalPoint(m_startParam);
}

WzGePoint2d WzGeLineSeg2dImpl::midPoint() const
{
    return evalPoint((m_startParam + m_endParam) * 0.5);
}

WzGePoint2d WzGeLineSeg2dImpl::endPoint() const
{
    // At parameter 1 the direction is added directly, with no multiplication.
    return m_endParam == 1.0 ? m_point + m_direction : evalPoint(m_endParam);
}
