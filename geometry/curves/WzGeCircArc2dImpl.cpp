/*
 * Holds a circular arc as a centre, a reference direction, a radius, a start angle and a signed
 * sweep, and derives every other answer from those five fields on each call. Evaluation turns a
 * parameter into a counter-clockwise angle through angleAt, while paramOf goes back from a point
 * to a parameter. The chord, three-point and centre constructions all end in the same fields, so
 * the queries need not know how an arc was made. Nothing derived is cached, so a setter may change
 * one field alone.
 */
#include "geometry/curves/WzGeCircArc2dImpl.h"
#include "geometry/curves/WzGeTrigDerivatives.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeBoundBlock2d.h"
#include "geometry/base/WzGeExtents2d.h"
#include "geometry/curves/WzGeLinearEnt2dImpl.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeNotImplemented.h"

namespace
{
// Positive when b lies counter-clockwise of a; the sign decides the direction of turn throughout.
double arcCross(const WzGeVector2d& a, const WzGeVector2d& b) noexcept
{
    return a.x * b.y - a.y * b.x;
}

// The angle reduced into [0, 2 pi) by subtracting whole turns.
double floorReduce(double value)
{
    // floor, unlike fmod, also lifts negative angles: -pi/2 gives floor(-0.25) = -1, hence 3 pi/2.
    return value - std::floor(value / kWzGeTwoPi) * kWzGeTwoPi;
}

bool arc2dFinitePoints(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c) noexcept
{
    for (const WzGePoint2d* p : {&a, &b, &c})
        if (!std::isfinite(p->x) || !std::isfinite(p->y))
            return false;
    return true;
}
} // namespace

// The default members are in place before set runs, so a refused chord leaves the unit circle.
WzGeCircArc2dImpl::WzGeCircArc2dImpl(const WzGePoint2d& start, const WzGePoint2d& end, double value,
                                     bool isHeight)
{
    set(start, end, value, isHeight);
}

bool WzGeCircArc2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kCircArc2d || WzGeCurve2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeCircArc2dImpl::type() const
{
    return kCircArc2d;
}

WzGeEntity2dImpl* WzGeCircArc2dImpl::copy() const
{
    // The caller owns the new object.
    return new WzGeCircArc2dImpl(*this);
}

bool WzGeCircArc2dImpl::isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const
{
    // The kinds must match before the cast below is valid.
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeCircArc2dImpl&>(other);
    // Compares the stored form, not the curve drawn: a quarter arc starting at pi/2 from the X
    // axis differs from the same arc starting at 0 from the Y axis.
    return std::fabs(m_startAng - o.m_startAng) <= tol.pointValue &&
           std::fabs(m_sweepAng - o.m_sweepAng) <= tol.pointValue && m_center.isEqualTo(o.m_center, tol) &&
           m_refVec.isEqualTo(o.m_refVec, tol) && std::fabs(m_radius - o.m_radius) <= tol.vectorValue;
}

WzGeEntity2dImpl& WzGeCircArc2dImpl::transformBy(const WzGeMatrix2d& m)
{
    if (!m.isFinite())
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    WzGePoint2d origin;
    WzGeVector2d xAxis, yAxis;
    m.getCoordSystem(origin, xAxis, yAxis);
    const double lx = xAxis.length();
    const double ly = yAxis.length();
    const double larger = std::max(lx, ly);
    // The images of the axes must be equally long and perpendicular, or a circle would not stay a
    // circle. The comparisons are negated so that NaN is refused too, and the last one catches an
    // all-zero image, which passes the first two as 0 <= 0.
    if (!(std::fabs(lx - ly) <= kWzGeConformalTolerance * larger) ||
        !(std::fabs(xAxis.dotProduct(yAxis)) <= kWzGeConformalTolerance * lx * ly) || !(larger > 0.0))
    {
        // The image is an ellipse (or degenerate), which a circle cannot hold.
        reportNotImplemented("WzGeCircArc2dImpl::transformBy", type());
        return *this;
    }
    m_center.transformBy(m);
    m_refVec = m.multiplyVector(m_refVec);
    // The scale belongs in the radius alone, so the mapped reference direction is brought back to
    // unit length.
    m_refVec.normalize();
    m_radius *= m.scale();
    // A mirroring matrix turns counter-clockwise angles into clockwise ones. Mirrored in the X
    // axis, an arc with start 0 and sweep pi/2 gets sweep -pi/2 and ends at the bottom instead of
    // the top.
    if (arcCross(xAxis, yAxis) < 0.0)
    {
        m_startAng = -m_startAng;
        m_sweepAng = -m_sweepAng;
    }
    return *this;
}

bool WzGeCircArc2dImpl::isOn(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    const WzGeVector2d v = point - m_center;
    if (std::fabs(v.length() - m_radius) > tol.pointValue)
        return false;
    // With a vanishing radius the angle means nothing and the division below would blow up, so the
    // distance test alone decides.
    if (std::fabs(m_radius) <= tol.vectorValue)
        return true;
    const double g = signedAngleFromRef(v);
    // The distance tolerance as an angle: 0.01 on a radius of 10 is 0.001 radians.
    const double f = tol.pointValue / m_radius;
    // How far the point's angle lies past the start in the arc's direction.
    const double past = reduceAngle2Pi(m_sweepAng < 0.0 ? m_startAng - g : g - m_startAng);
    // The second test accepts a point slightly before the start, whose reduced angle lands just
    // under 2 pi rather than just under 0.
    return past <= std::fabs(m_sweepAng) + f || past >= kWzGeTwoPi - f;
}

void WzGeCircArc2dImpl::getInterval(WzGeInterval& interval, WzGePoint2d& start, WzGePoint2d& end) const
{
    getInterval(interval);
    start = startPoint();
    end = endPoint();
}

void WzGeCircArc2dImpl::getInterval(WzGeInterval& interval) const
{
    interval.set(0.0, std::fabs(m_sweepAng));
}

WzGeCurve2dImpl& WzGeCircArc2dImpl::reverseParam()
{
    // The old end becomes the start, which must be computed before the sweep changes sign. Start 0
    // with sweep pi/2 becomes start pi/2 with sweep -pi/2.
    m_startAng = floorReduce(m_startAng + m_sweepAng);
    m_sweepAng = -m_sweepAng;
    return *this;
}

bool WzGeCircArc2dImpl::setInterval(const WzGeInterval& interval)
{
    if (!interval.isBounded())
        return false;
    const double lower = interval.lowerBound();
    const double upper = interval.upperBound();
    // Written as a negation so that NaN bounds fail too. Equal bounds pass and leave an arc of
    // zero sweep, which then counts as counter-clockwise.
    if (!(upper >= lower) || !std::isfinite(upper - lower))
        return false;
    // angleAt reads the old start and sweep sign, so this comes before the sweep is replaced. A
    // clockwise arc from pi with interval [pi/4, pi/2] gets start 3 pi/4 and sweep -pi/4.
    m_startAng = angleAt(lower);
    m_sweepAng = m_sweepAng < 0.0 ? lower - upper : upper - lower;
    return true;
}

WzGeCurve2dImpl& WzGeCircArc2dImpl::setInterval()
{
    // The start moves to the reference direction, so a parameter taken before the call may name
    // another point afterwards.
    m_startAng = 0.0;
    m_sweepAng = m_sweepAng < 0.0 ? -kWzGeTwoPi : kWzGeTwoPi;
    return *this;
}

double WzGeCircArc2dImpl::signedAngleFromRef(const WzGeVector2d& v) const
{
    const double c = m_refVec.angleTo(v);
    // The cross product supplies the sign the plain angle lacks. A vector exactly opposite the
    // reference has a zero cross product and takes the negative sign.
    return arcCross(m_refVec, v) <= 0.0 ? -c : c;
}

double WzGeCircArc2dImpl::paramOf(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    const double c = signedAngleFromRef(point - m_center);
    // Measured in the arc's own direction, then brought into one turn: -pi/2 becomes 3 pi/2.
    double d = m_sweepAng < 0.0 ? m_startAng - c : c - m_startAng;
    if (d < 0.0)
        d += (std::floor(std::fabs(d) / kWzGeTwoPi) + 1.0) * kWzGeTwoPi;
    else if (d >= kWzGeTwoPi)
        d = std::fmod(d, kWzGeTwoPi);
    // A point within tolerance of an end gets that end's parameter: rounding puts
    // the start point itself a hair before the start, which would read as 2 pi.
    const double sweep = std::fabs(m_sweepAng);
    const double r = std::fabs(m_radius);
    if (r > 0.0)
    {
        // The start is approached from both sides, since a point just before it has d close to 2
        // pi.
        const double toStart = std::min(d, kWzGeTwoPi - d) * r;
        const double toEnd = std::fabs(d - sweep) * r;
        // A tie goes to the start, so on a full circle, where both ends coincide, the shared point
        // reads 0.
        if (std::min(toStart, toEnd) <= tol.pointValue)
            return toStart <= toEnd ? 0.0 : sweep;
    }
    // Not clamped to the sweep: on a quarter arc the point opposite the start gives pi. A caller
    // must compare with |sweep| to learn whether the point lies on the arc.
    return d;
}

bool WzGeCircArc2dImpl::isClosed(const WzGeTolerance& tol) const
{
    // The angular gap to a full turn is weighed as a length along the circle, so the same gap may
    // close a small circle and leave a large one open.
    return tol.pointValue >= std::fabs(std::fabs(m_sweepAng) - kWzGeTwoPi) * m_radius;
}

bool WzGeCircArc2dImpl::isPeriodic(double& period) const
{
    // The period is written even when the result is false.
    period = kWzGeTwoPi;
    return isClosed(WzGeSettings::defaultTolerance);
}

double WzGeCircArc2dImpl::length(const WzGeTolerance&) const
{
    return std::fabs(m_sweepAng) * m_radius;
}

double WzGeCircArc2dImpl::lengthBetween(double from, double to, const WzGeTolerance&) const
{
    // Signed, and negative when `to` lies before `from`; the parameters are not limited to the
    // arc.
    return (to - from) * m_radius;
}

double WzGeCircArc2dImpl::paramAtLength(double datum, double length, bool positiveDirection, double) const
{
    // The inverse of lengthBetween. It needs a non-zero radius, and the result may lie beyond
    // either end.
    return positiveDirection ? datum + length / m_radius : datum - length / m_radius;
}

bool WzGeCircArc2dImpl::area(double from, double to, double& value, const WzGeTolerance&) const
{
    double a = std::fabs(to - from);
    if (a > kWzGeTwoPi)
        a = std::fmod(a, kWzGeTwoPi);
    if (std::fabs(a) <= 1e-10)
        a = m_sweepAng;
    // The sector less the triangle under the chord. Half a circle of radius 2 gives (pi - 0) * 4 /
    // 2 = 2 pi, and a full turn gives the whole disc.
    value = (a - std::sin(a)) * m_radius * m_radius / 2.0;
    return true;
}

bool WzGeCircArc2dImpl::hasStartPoint(WzGePoint2d& point) const
{
    point = startPoint();
    return true;
}

bool WzGeCircArc2dImpl::hasEndPoint(WzGePoint2d& point) const
{
    point = endPoint();
    return true;
}

WzGePoint2d WzGeCircArc2dImpl::evalPoint(double param, int count, WzArray<WzGeVector2d>& derivatives) const
{
    const WzGeVector2d x = m_refVec;
    const WzGeVector2d y = x.perpVector();
    const double a = angleAt(param);
    // The rate at which the angle changes with the parameter; it reverses the odd derivatives of a
    // clockwise arc.
    const double s = m_sweepAng < 0.0 ? -1.0 : 1.0;
    const double ca = m_radius * std::cos(a);
    const double sa = m_radius * std::sin(a);
    // Too high a count is reported and a negative one passes silently; either way no derivatives
    // are filled and the point is still returned.
    if (count > kWzGeMaxDerivatives)
        WzGeSettings::errorHandler(eInvalidInput);
    else if (count >= 0)
    {
        fillTrigDerivatives(derivatives, count, x, y, ca, sa, s);
    }
    return m_center + x * ca + y * sa;
}

WzGePoint2d WzGeCircArc2dImpl::evalPoint(double param) const
{
    WzGeVector2d v = m_refVec * m_radius;
    // A parameter outside the interval is not refused; it simply continues round the circle.
    v.rotateBy(angleAt(param));
    return m_center + v;
}

void WzGeCircArc2dImpl::appendSamplePoints(double from, double to, double approximation,
                                           WzArray<WzGePoint2d>& points, WzArray<double>* params) const
{
    // A range that is not a pair of numbers samples nothing.
    if (!std::isfinite(from) || !std::isfinite(to) || std::isnan(approximation))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return;
    }
    double e, span;
    if (from == 0.0 && to == 0.0)
    {
        e = m_startAng;
        span = m_sweepAng;
    }
    else if (m_sweepAng < 0.0)
    {
        // The span takes the sign of travel, so the step below walks clockwise without a further
        // case. From 0 to pi/2 on an arc starting at pi gives e = pi and span = -pi/2.
        e = m_startAng - from;
        span = from - to;
    }
    else
    {
        e = m_startAng + from;
        span = to - from;
    }
    std::int32_t n = 1;
    // A tiny radius skips the division and is drawn as one chord. At least one chord is kept so
    // that the step stays defined.
    if (std::fabs(m_radius) > 1e-10)
        n = std::max<std::int32_t>(1, arcChordCount(span, arcSampleStep(approximation / m_radius)));
    const double step = span / n;
    const auto count = static_cast<WzArray<WzGePoint2d>::size_type>(n) + 1;
    points.reserve(points.length() + count);
    if (params)
        params->reserve(params->length() + count);
    WzGeVector2d v = m_refVec * m_radius;
    v.rotateBy(e);
    points.append(m_center + v);
    if (params)
        params->append(e);
    // Sine and cosine are taken once and each point is turned from the one before. Rounding
    // therefore builds up along the run, and the last point may differ slightly from endPoint().
    const double cs = std::cos(step);
    const double sn = std::sin(step);
    for (std::int32_t k = 0; k < n; ++k)
    {
        v = WzGeVector2d(v.x * cs - v.y * sn, v.x * sn + v.y * cs);
        e += step;
        points.append(m_center + v);
        if (params)
            params->append(e);
    }
}

bool WzGeCircArc2dImpl::isInside(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    // The comparison is strict against the widened radius, so a point on the circle counts as
    // inside for a positive tolerance.
    return (point - m_center).length() < m_radius + tol.pointValue;
}

double WzGeCircArc2dImpl::startAng() const
{
    // A clockwise arc stored with start 3 pi/2 reads pi/2 here. A counter-clockwise start is
    // returned as stored, without reduction.
    return m_sweepAng < 0.0 ? floorReduce(-m_startAng) : m_startAng;
}

double WzGeCircArc2dImpl::endAng() const
{
    // Never less than the start in either direction, and it may pass 2 pi.
    return startAng() + std::fabs(m_sweepAng);
}

WzGeBoundBlock2d WzGeCircArc2dImpl::boundBlock() const
{
    const WzGePoint2d s = startPoint();
    const WzGePoint2d e = endPoint();
    const WzGeVector2d c = e - s;
    const double sweep = std::fabs(m_sweepAng);
    WzGeBoundBlock2d block;
    if (c.length() <= 1e-10)
    {
        // A full circle (or a point) has no chord to orient by: its square along
        // the reference direction.
        const WzGeVector2d x = m_refVec * m_radius;
        const WzGeVector2d y = x.perpVector();
        return block.set(m_center - x - y, x * 2.0, y * 2.0);
    }
    // Across the chord towards the arc (the chord turned by -90 degrees for a
    // counter-clockwise arc, +90 for a clockwise one), of unit length. Taken
    // from the chord rather than from the centre, so that an arc a hair away
    // from a half circle (its chord's midpoint at the centre) still has one.
    const double chord = c.length();
    const WzGeVector2d across = (m_sweepAng < 0.0 ? c.perpVector() : -c.perpVector()) / chord;
    if (std::fabs(sweep - std::numbers::pi) <= 1e-10)
        return block.set(s, c, across * m_radius);
    // The distance from the centre to the chord. With radius 5 and chord 6 it is 4, so the minor
    // arc rises 5 - 4 = 1 over its chord and the major arc reaches 4 + 5 = 9.
    const double midDistance = ((s + c * 0.5) - m_center).length();
    if (sweep < std::numbers::pi)
        return block.set(s, c, across * (m_radius - midDistance));
    const WzGeVector2d along = c / chord;
    // How far a major arc bulges past each end of its chord: with radius 5 and chord 6 it is 2,
    // which makes the base 6 + 4 = 10, the diameter.
    const double g = m_radius - chord * 0.5;
    return block.set(s - along * g, c + along * (2.0 * g), across * (midDistance + m_radius));
}

WzGePoint2d WzGeCircArc2dImpl::startPoint() const
{
    WzGeVector2d v = m_refVec * m_radius;
    v.rotateBy(m_startAng);
    return m_center + v;
}

WzGePoint2d WzGeCircArc2dImpl::endPoint() const
{
    WzGeVector2d v = m_refVec * m_radius;
    // The sweep carries its sign, so one sum serves both directions.
    v.rotateBy(m_startAng + m_sweepAng);
    return m_center + v;
}

double WzGeCircArc2dImpl::absoluteStartAngle() const
{
    // The reference direction's own angle is added before the clockwise flip. A clockwise arc
    // starting at the Y axis gives -pi/2, reduced to 3 pi/2.
    double a = m_refVec.angle() + m_startAng;
    if (m_sweepAng < 0.0)
        a = -a;
    return floorReduce(a);
}

double WzGeCircArc2dImpl::absoluteEndAngle() const
{
    // Left unreduced so that the end stays at or after the start; getGeomExtents relies on that
    // order.
    return absoluteStartAngle() + std::fabs(m_sweepAng);
}

WzGeCircArc2dImpl& WzGeCircArc2dImpl::setCenter(const WzGePoint2d& center) noexcept
{
    m_center = center;
    return *this;
}

WzGeCircArc2dImpl& WzGeCircArc2dImpl::setRadius(double radius) noexcept
{
    m_radius = radius;
    return *this;
}

WzGeCircArc2dImpl& WzGeCircArc2dImpl::setAngles(double startAngle, double endAngle)
{
    // The difference is tested because two finite angles can overflow when subtracted; it also
    // catches an end angle that is not finite.
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle - startAngle))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    m_startAng = startAngle;
    // The sign of the difference sets the direction, with no wrapping: pi and 0 give a clockwise
    // half circle, where the centre form of set would give a counter-clockwise one.
    m_sweepAng = endAngle - startAngle;
    return *this;
}

// A closed circle only turns round, because a full turn added to or taken from its sweep would
// leave nothing. Otherwise sweep pi/2 becomes -3 pi/2, which reaches the same end point.
WzGeCircArc2dImpl& WzGeCircArc2dImpl::takeComplement()
{
    // The rest of the circle from the same start, turning the other way.
    if (isClosed(WzGeSettings::defaultTolerance))
        m_sweepAng = -m_sweepAng;
    else if (m_sweepAng < 0.0)
        m_sweepAng += kWzGeTwoPi;
    else
        m_sweepAng -= kWzGeTwoPi;
    return *this;
}

WzGeCircArc2dImpl& WzGeCircArc2dImpl::setRefVec(const WzGeVector2d& refVec)
{
    // The stored angles count from this direction, so changing it rotates the whole arc about its
    // centre.
    m_refVec = refVec.normal();
    return *this;
}

WzGeCircArc2dImpl& WzGeCircArc2dImpl::set(const WzGePoint2d& start, const WzGePoint2d& end, double value,
                                          bool isHeight)
{
    // Distinct points also keep the half chord non-zero for the division by its length below.
    if (start.isEqualTo(end))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    const WzGeVector2d h = (start - end) / 2.0;
    // A height divided by half the chord is the bulge: height 0.5 over a chord of 2 gives 0.5.
    const double bulge = isHeight ? value / h.length() : value;
    if (!(std::fabs(bulge) > 1e-10) || !std::isfinite(bulge))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    // The centre's offset from the chord's midpoint, in half chords. A half chord of 1 with bulge
    // 0.5 gives f = 0.75 and radius 1.25; bulge 1 gives f = 0, a half circle. Beyond 1 the sign
    // changes and the centre crosses the chord, as a major arc needs.
    const double f = (1.0 / bulge - bulge) / 2.0;
    const WzGeVector2d r = h + h.perpVector() * f;
    m_radius = r.length();
    m_refVec = r;
    m_refVec.normalizeGetLength(1e-300);
    m_center = start - r;
    // The reference direction points from the centre to the start point, so the start angle is 0.
    m_startAng = 0.0;
    m_sweepAng = 4.0 * std::atan(bulge);
    return *this;
}

WzGeCircArc2dImpl& WzGeCircArc2dImpl::set(const WzGePoint2d& p1, const WzGePoint2d& p2, const WzGePoint2d& p3,
                                          WzGeArcStatus& status)
{
    if (!arc2dFinitePoints(p1, p2, p3))
    {
        status = kStatusCollinear;
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    // The perpendicular bisectors of the two chords meet at the centre of the circle through all
    // three points.
    const WzGeLine2dImpl bisector1(p1 + (p2 - p1) * 0.5, (p2 - p1).perpVector());
    const WzGeLine2dImpl bisector2(p2 + (p3 - p2) * 0.5, (p3 - p2).perpVector());
    WzGePoint2d c;
    // No centre is an ordinary outcome here: only the status tells, the error handler is not
    // called and the arc is unchanged.
    if (!bisector1.intersectWith(bisector2, c, WzGeSettings::defaultTolerance))
    {
        status = kStatusCollinear;
        return *this;
    }
    const WzGeVector2d r = p1 - c;
    const WzGeVector2d e = p3 - c;
    // The shorter way from p1 to p3, between -pi and pi; it does not yet know on which side p2
    // lies.
    double sweep = std::atan2(arcCross(r, e), r.dotProduct(e));
    // The turn at p2 gives the true direction. For (1, 0), (0, 1), (0, -1) the short way is -pi/2,
    // but the points turn left, so the sweep becomes 3 pi/2.
    if (arcCross(p2 - p1, p3 - p2) > 0.0)
    {
        if (sweep < 0.0)
            sweep += kWzGeTwoPi;
    }
    else if (sweep > 0.0)
    {
        sweep -= kWzGeTwoPi;
    }
    m_center = c;
    m_startAng = 0.0;
    m_sweepAng = sweep;
    m_radius = r.length();
    m_refVec = r;
    m_refVec.normalizeGetLength(1e-300);
    status = kStatusOk;
    return *this;
}

WzGeCircArc2dImpl& WzGeCircArc2dImpl::set(const WzGePoint2d& p1, const WzGePoint2d& p2, const WzGePoint2d& p3)
{
    WzGeArcStatus status = kStatusOk;
    // Points that are not numbers are reported once by the status form; the arc
    // stays as it was.
    set(p1, p2, p3, status);
    // Both failures carry the same status, so the points are tested again to keep non-finite ones
    // out of the fallback below.
    if (!arc2dFinitePoints(p1, p2, p3))
        return *this;
    if (status == kStatusOk)
        return *this;
    WzGeVector2d d = p1 - p3;
    if (d.isZeroLength())
    {
        d = p1 - p2;
        if (d.isZeroLength())
        {
            *this = WzGeCircArc2dImpl();
            return *this;
        }
    }
    d = d / 2.0;
    // Half the chord serves as radius and reference, so the arc starts at p1 and ends opposite.
    // Points (2, 0), (1, 0), (0, 0) give centre (1, 0) and radius 1.
    return set(p1 - d, d.length(), 0.0, kWzGePi, d, false);
}

WzGeCircArc2dImpl& WzGeCircArc2dImpl::set(const WzGePoint2d& center, double radius, double startAngle,
                                          double endAngle, const WzGeVector2d& refVec, bool isClockWise)
{
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !std::isfinite(endAngle - startAngle))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    m_center = center;
    m_refVec = refVec.normal();
    m_radius = radius;
    if (!isClockWise)
    {
        m_startAng = startAngle;
        m_sweepAng = endAngle - startAngle;
        // An end before the start means passing through angle 0: from 3 pi/2 to pi/2 the
        // difference -pi becomes pi. A positive sweep of more than one turn is kept as given.
        if (m_sweepAng < 0.0)
            m_sweepAng = std::fmod(m_sweepAng, kWzGeTwoPi) + kWzGeTwoPi;
    }
    else
    {
        // Clockwise input angles are negated into the stored counter-clockwise form: 0 to pi/2
        // becomes start 0 with sweep -pi/2.
        m_startAng = -startAngle;
        m_sweepAng = startAngle - endAngle;
        if (m_sweepAng > 0.0)
            m_sweepAng = std::fmod(m_sweepAng, kWzGeTwoPi) - kWzGeTwoPi;
    }
    return *this;
}

WzGeCircArc2dImpl& WzGeCircArc2dImpl::set(const WzGePoint2d& center, double radius) noexcept
{
    // The angles and reference direction stay, so an arc remains an arc; a default-constructed
    // object becomes a full circle.
    setCenter(center);
    return setRadius(radius);
}

void WzGeCircArc2dImpl::getGeomExtents(WzGeExtents2d& extents) const
{
    const double a = absoluteStartAngle();
    const double d = absoluteEndAngle();
    // Room for four quadrant points and the two ends.
    double angles[6];
    int count = 0;
    for (int q = 0; q < 4; ++q)
    {
        const double t = q * (kWzGePi / 2.0);
        // The arc may run past 2 pi, so quadrants are also tried one turn back: from 7 pi/4 to 9
        // pi/4, angle 0 lies between -pi/4 and pi/4. Strict tests suffice because the ends are
        // added separately.
        if ((a < t && t < d) || (a < 0.0 && a + kWzGeTwoPi < t && t < d + kWzGeTwoPi) ||
            (d > kWzGeTwoPi && a - kWzGeTwoPi < t && t < d - kWzGeTwoPi))
            angles[count++] = t;
    }
    angles[count++] = a;
    angles[count++] = d;
    const bool clockWise = isClockWise();
    for (int i = 0; i < count; ++i)
    {
        const double t = angles[i];
        const double s = m_radius * std::sin(t);
        // Clockwise angles grow downwards from the X axis, so the sine is subtracted: pi/2 on a
        // clockwise arc is the lowest point.
        extents.addPoint(WzGePoint2d(m_center.x + m_radius * std::cos(t),
                                     clockWise ? m_center.y - s : m_center.y + s));
    }
}
