/*
 * Holds an elliptical arc in 3D as centre, two axis directions, two radii, start angle and sweep,
 * and answers geometric queries from them. The point at angle t is center + cos t majorRadius
 * majorAxis + sin t minorRadius minorAxis; the curve parameter is that angle itself, from
 * m_startAng to m_startAng + m_sweepAng. The axes may be skew, so some methods carry a second
 * branch for that case; orthogonalizeAxes finds the principal axes. evalPoint and paramOf map in
 * opposite directions and the containment tests build on them, while getTangentParams feeds
 * getGeomExtents, which feeds orthoBoundBlock. Nothing derived is cached.
 */
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/curves/WzGeTrigDerivatives.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeQuadrature.h"
#include "geometry/surfaces/WzGePlane.h"

namespace
{
void reportInvalidInput()
{
    WzGeSettings::errorHandler(eInvalidInput);
}
} // namespace

WzGeEllipArc3dImpl::WzGeEllipArc3dImpl(const WzGeCircArc3dImpl& arc)
{
    set(arc);
}

WzGeEllipArc3dImpl::WzGeEllipArc3dImpl(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                                       const WzGeVector3d& minorAxis, double majorRadius, double minorRadius)
{
    set(center, majorAxis, minorAxis, majorRadius, minorRadius);
}

WzGeEllipArc3dImpl::WzGeEllipArc3dImpl(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                                       const WzGeVector3d& minorAxis, double majorRadius, double minorRadius,
                                       double startAngle, double endAngle)
{
    // Swapping here keeps setAngles from seeing an end below the start, which it would move up by
    // whole turns and so select the complementary arc.
    if (startAngle > endAngle)
        std::swap(startAngle, endAngle);
    // A sweep under 1e-6 collapses to exactly zero: 1.0 to 1.0000005 is stored as start 1.0 and
    // sweep 0.
    if (std::fabs(endAngle - startAngle) < 1e-6)
        endAngle = startAngle;
    set(center, majorAxis, minorAxis, majorRadius, minorRadius, startAngle, endAngle);
}

bool WzGeEllipArc3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kEllipArc3d || WzGeCurve3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeEllipArc3dImpl::type() const
{
    return kEllipArc3d;
}

WzGeEntity3dImpl* WzGeEllipArc3dImpl::copy() const
{
    return new WzGeEllipArc3dImpl(*this);
}

// Compares the stored description, not the set of points: the same arc with its start angle a
// whole turn higher counts as different.
bool WzGeEllipArc3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != kEllipArc3d)
        return false;
    const auto& o = static_cast<const WzGeEllipArc3dImpl&>(other);
    return m_center.isEqualTo(o.m_center, tol) && m_majorAxis.isEqualTo(o.m_majorAxis, tol) &&
           std::fabs(m_majorRadius - o.m_majorRadius) <= tol.vectorValue &&
           m_minorAxis.isEqualTo(o.m_minorAxis, tol) &&
           std::fabs(m_minorRadius - o.m_minorRadius) <= tol.vectorValue &&
           std::fabs(m_startAng - o.m_startAng) <= tol.pointValue &&
           std::fabs(m_sweepAng - o.m_sweepAng) <= tol.pointValue;
}

// Maps the axes scaled by their radii, so the lengths of the images are the new radii. A shearing
// transform can leave the axes skew; they are not made perpendicular here.
WzGeEntity3dImpl& WzGeEllipArc3dImpl::transformBy(const WzGeMatrix3d& m)
{
    if (!m.isFinite())
    {
        reportInvalidInput();
        return *this;
    }
    m_center.transformBy(m);
    const WzGeVector3d a = m.multiplyVector(m_majorAxis * m_majorRadius);
    const WzGeVector3d b = m.multiplyVector(m_minorAxis * m_minorRadius);
    // The longer image becomes the major axis. Replacing (a, b) by (b, -a) and lowering the angle
    // by pi/2 names the same points, since cos(t - pi/2) b - sin(t - pi/2) a = sin t b + cos t a.
    // The sweep is unchanged; a start of 0 turns into 3 pi/2.
    if (b.lengthSqrd() > a.lengthSqrd())
    {
        m_majorAxis = b;
        m_minorAxis = -a;
        m_startAng -= kWzGePi / 2.0;
        if (m_startAng < 0.0)
            m_startAng += kWzGeTwoPi;
    }
    else
    {
        m_majorAxis = a;
        m_minorAxis = b;
    }
    // One call makes the axis unit and yields the radius, which is why the lengths were left in
    // the vectors until now.
    m_majorRadius = m_majorAxis.normalizeGetLength(1e-300);
    m_minorRadius = m_minorAxis.normalizeGetLength(1e-300);
    return *this;
}

bool WzGeEllipArc3dImpl::isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    // The end points pass on distance alone, before plane and angle are looked at.
    if (point.isEqualTo(startPoint(), tol) || point.isEqualTo(endPoint(), tol))
        return true;
    WzGePlane plane;
    if (!getPlane(plane).isOn(point, tol))
        return false;
    const WzGeVector3d d = point - m_center;
    const WzGeVector3d b = m_minorAxis * m_minorRadius;
    double k = 0.0;
    if (std::fabs(m_majorAxis.dotProduct(b)) <= tol.pointValue)
    {
        k = std::atan2(m_minorAxis.dotProduct(d) / m_minorRadius, m_majorAxis.dotProduct(d) / m_majorRadius);
    }
    else
    {
        const WzGeVector3d n = normal();
        // For skew axes, u is perpendicular to the major axis and v to the minor one. Each product
        // therefore removes one term of d = cos k a + sin k b, leaving d.v = p cos k and d.u = q
        // sin k.
        const WzGeVector3d u = m_majorAxis.crossProduct(n);
        const WzGeVector3d v = m_minorAxis.crossProduct(n);
        const double p = v.dotProduct(m_majorAxis * m_majorRadius);
        const double q = u.dotProduct(b);
        if (std::fabs(p) > 1e-10 && std::fabs(q) > 1e-10)
            k = std::atan2(d.dotProduct(u) / q, d.dotProduct(v) / p);
    }
    // Points off the curve have an angle too, so the curve point at k must coincide with the given
    // one.
    if (!evalPoint(k).isEqualTo(point, tol))
        return false;
    // Shifts k by whole turns, first up to the start and then down to the end. An angle in the gap
    // of the arc lands below the start: for an arc from 0 to pi/2, k = pi goes to -pi.
    k = lowerAngleToAtMost(raiseAngleToAtLeast(k, m_startAng), endAng());
    if (k >= m_startAng)
        return true;
    return point.isEqualTo(evalPoint(m_startAng), tol) || point.isEqualTo(evalPoint(endAng()), tol);
}

bool WzGeEllipArc3dImpl::isOn(const WzGePoint3d& point, double& param, const WzGeTolerance& tol) const
{
    // param is written only when the point is on the arc.
    if (!isOn(point, tol))
        return false;
    param = paramOf(point, WzGeSettings::defaultTolerance);
    return true;
}

void WzGeEllipArc3dImpl::getInterval(WzGeInterval& interval, WzGePoint3d& start, WzGePoint3d& end) const
{
    getInterval(interval);
    if (interval.isBoundedBelow())
        start = startPoint();
    if (interval.isBoundedAbove())
        end = endPoint();
}

void WzGeEllipArc3dImpl::getInterval(WzGeInterval& interval) const
{
    interval.set(m_startAng, m_startAng + m_sweepAng);
}

WzGeCurve3dImpl& WzGeEllipArc3dImpl::reverseParam()
{
    const double s = m_startAng;
    const double e = endAng();
    // With the major axis negated, the angle pi - t names the point that t named before. The new
    // range from pi - e to pi - s thus begins at the old end and keeps the sweep; an arc from 0 to
    // pi/2 becomes pi/2 to pi.
    m_majorAxis = -m_majorAxis;
    setAngles(kWzGePi - e, kWzGePi - s);
    return *this;
}

bool WzGeEllipArc3dImpl::setInterval(const WzGeInterval& interval)
{
    // An interval open at either side is refused and the arc stays as it was.
    if (!interval.isBounded())
        return false;
    setAngles(interval.lowerBound(), interval.upperBound());
    return true;
}

WzGeBoundBlock3d WzGeEllipArc3dImpl::orthoBoundBlock() const
{
    WzGeExtents3d extents;
    getGeomExtents(extents);
    WzGeBoundBlock3d block;
    block.set(extents.minPoint(), extents.maxPoint());
    return block;
}

// Inverts evalPoint. For a point in the plane but off the curve, the angle is that of the ellipse
// point on the same ray from the centre. The result can lie outside the arc's interval, and the
// tolerance argument is not used.
double WzGeEllipArc3dImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance&) const
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
    {
        reportInvalidInput();
        return m_startAng;
    }
    const WzGeVector3d d = point - m_center;
    const WzGeVector3d n0 = m_majorAxis.crossProduct(m_minorAxis);
    // On the normal line through the centre no in-plane direction exists, so the angle is given as
    // 0.
    if (point.isEqualTo(m_center + n0 * d.dotProduct(n0)))
        return 0.0;
    const WzGeVector3d a = m_majorAxis * m_majorRadius;
    const WzGeVector3d b = m_minorAxis * m_minorRadius;
    double t = 0.0;
    if (std::fabs(m_majorAxis.dotProduct(b)) <= 1e-10)
    {
        t = std::atan2(m_minorAxis.dotProduct(d) / m_minorRadius, m_majorAxis.dotProduct(d) / m_majorRadius);
    }
    else
    {
        // Same elimination as in isOn; where p or q is too small to divide by, t stays 0.
        const WzGeVector3d n = normal();
        const WzGeVector3d u = m_majorAxis.crossProduct(n);
        const WzGeVector3d v = m_minorAxis.crossProduct(n);
        const double p = v.dotProduct(a);
        const double q = u.dotProduct(b);
        if (std::fabs(p) > 1e-10 && std::fabs(q) > 1e-10)
            t = std::atan2(d.dotProduct(u) / q, d.dotProduct(v) / p);
    }
    const double end = endAng();
    const double t2 = raiseAngleToAtLeast(t, m_startAng);
    const double t3 = lowerAngleToAtMost(t2, end);
    // The angle falls in the gap of the arc: the candidate nearer to its end of the range wins.
    // For an arc from 0 to pi/2, a point at pi has t2 = pi and t3 = -pi, which are pi/2 and pi
    // away, so pi is returned; a point at 3 pi/2 gives -pi/2.
    if (t3 < m_startAng && t2 > end)
        return (m_startAng - t3) > (t2 - end) ? t2 : t3;
    return t3;
}

bool WzGeEllipArc3dImpl::isClosed(const WzGeTolerance& tol) const
{
    // The missing angle is multiplied by the larger radius to compare it as a length: 1e-6 short
    // of a full turn at radius 100 is a gap of about 1e-4.
    return std::fabs(m_sweepAng - kWzGeTwoPi) * std::max(m_majorRadius, m_minorRadius) <= tol.pointValue;
}

bool WzGeEllipArc3dImpl::isPlanar(WzGePlane& plane, const WzGeTolerance&) const
{
    getPlane(plane);
    return true;
}

bool WzGeEllipArc3dImpl::isLinear(WzGeLine3d&, const WzGeTolerance&) const
{
    return false;
}

bool WzGeEllipArc3dImpl::isPeriodic(double& period) const
{
    // The period is written even when the arc is open and the answer is false.
    period = kWzGeTwoPi;
    return isClosed(WzGeSettings::defaultTolerance);
}

bool WzGeEllipArc3dImpl::area(double start, double end, double& value, const WzGeTolerance&) const
{
    const double d = end - start;
    // Written as a negated comparison so that a NaN range is refused as well.
    if (!(std::fabs(d) <= kWzGeTwoPi))
        return false;
    // Area between the arc and its chord, for perpendicular axes: the unit circle's segment scaled
    // by both radii. A full turn gives pi times the radii, a half turn half of that, and a range
    // running backwards a negative value.
    value = (d - std::sin(d)) / 2.0 * m_majorRadius * m_minorRadius;
    return true;
}

bool WzGeEllipArc3dImpl::hasStartPoint(WzGePoint3d& point) const
{
    point = startPoint();
    return true;
}

bool WzGeEllipArc3dImpl::hasEndPoint(WzGePoint3d& point) const
{
    point = endPoint();
    return true;
}

WzGePoint3d WzGeEllipArc3dImpl::evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const
{
    const double c = std::cos(param);
    const double s = std::sin(param);
    const WzGeVector3d a = m_majorAxis * m_majorRadius;
    const WzGeVector3d b = m_minorAxis * m_minorRadius;
    // Too high an order is reported but still yields the point; the derivatives are then left
    // alone, as they are for a negative count.
    if (count > kWzGeMaxDerivatives)
        reportInvalidInput();
    else if (count >= 0)
    {
        fillTrigDerivatives(derivatives, count, a, b, c, s);
    }
    return m_center + a * c + b * s;
}

WzGePoint3d WzGeEllipArc3dImpl::evalPoint(double param) const
{
    return m_center + m_majorAxis * (m_majorRadius * std::cos(param)) +
           m_minorAxis * (m_minorRadius * std::sin(param));
}

WzGePoint3d WzGeEllipArc3dImpl::closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
    {
        reportInvalidInput();
        return startPoint();
    }
    // The search is given the arc's own interval, so the answer is sought on the arc and not on
    // the rest of the ellipse.
    return evalPoint(refinedClosestParam(point, m_startAng, m_startAng + m_sweepAng, tol));
}

double WzGeEllipArc3dImpl::lengthBetween(double from, double to, const WzGeTolerance& tol) const
{
    if (!std::isfinite(from) || !std::isfinite(to))
    {
        reportInvalidInput();
        return 0.0;
    }
    if (from > to)
        std::swap(from, to);
    const WzGeVector3d a = m_majorAxis * m_majorRadius;
    const WzGeVector3d b = m_minorAxis * m_minorRadius;
    // Magnitude of the first derivative of evalPoint, which integrates to arc length.
    auto speed = [&a, &b](double t, double& v) {
        v = (b * std::cos(t) - a * std::sin(t)).length();
        return true;
    };
    // Whole turns count once each; the pieces break at the quarter turns, where
    // the speed changes fastest on a flat ellipse.
    const double quarter = kWzGeTwoPi / 4.0;
    // Splits the range at the multiples of pi/2 strictly inside it and integrates over the pieces;
    // the limit on the size keeps the list to at most seven entries, hi included.
    auto integrate = [&](double lo, double hi, double share, double& result) {
        std::vector<double> breaks{lo};
        for (double q = (std::floor(lo / quarter) + 1.0) * quarter; q < hi && breaks.size() < 6; q += quarter)
            breaks.push_back(q);
        breaks.push_back(hi);
        return wzGeIntegrate(speed, breaks.data(), static_cast<int>(breaks.size()), share, result);
    };
    // From 1 to 15 the span of 14 holds two whole turns, leaving the rest from about 13.57 to 15.
    const double turns = std::floor((to - from) / kWzGeTwoPi);
    double whole = 0.0, rest = 0.0;
    // The error of one turn is multiplied by turns in the result, so its share is divided by
    // turns. Whole turns and the rest then each use half of the tolerance.
    if (turns > 0.0 && !integrate(0.0, kWzGeTwoPi, tol.pointValue / (2.0 * turns), whole))
        return 0.0;
    if (!integrate(from + turns * kWzGeTwoPi, to, tol.pointValue / 2.0, rest))
        return 0.0;
    return turns * whole + rest;
}

void WzGeEllipArc3dImpl::appendSamplePoints(double from, double to, double approximation,
                                            WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    // As the curve base does: a range that is not a pair of numbers samples nothing.
    if (!std::isfinite(from) || !std::isfinite(to) || std::isnan(approximation))
    {
        reportInvalidInput();
        return;
    }
    const double span = to - from;
    // The step depends on the deviation relative to the major radius. A zero radius cannot be
    // divided by; it takes n = 0, which yields the single point at from.
    const std::int32_t n = m_majorRadius == 0.0
                               ? 0
                               : arcChordCount(span, arcSampleStep(approximation / m_majorRadius));
    const double step = n > 0 ? span / n : span;
    const auto count = static_cast<WzArray<WzGePoint3d>::size_type>(n) + 1;
    points.reserve(points.length() + count);
    if (params)
        params->reserve(params->length() + count);
    const WzGeVector3d a = m_majorAxis * m_majorRadius;
    const WzGeVector3d b = m_minorAxis * m_minorRadius;
    const double cs = std::cos(step);
    const double sn = std::sin(step);
    double x = std::cos(from);
    double y = std::sin(from);
    double t = from;
    // n chords need n + 1 points, so both ends are included.
    for (std::int32_t k = 0; k <= n; ++k)
    {
        points.append(m_center + a * x + b * y);
        if (params)
            params->append(t);
        // Turns (x, y) by one step with the angle addition formulas, which spares a sine and
        // cosine for each point. nx is held back because the new y still needs the old x.
        const double nx = x * cs - y * sn;
        y = x * sn + y * cs;
        x = nx;
        t += step;
    }
}

WzGePlane& WzGeEllipArc3dImpl::getPlane(WzGePlane& plane) const
{
    plane.set(m_center, m_majorAxis, m_minorAxis);
    return plane;
}

bool WzGeEllipArc3dImpl::isCircular(const WzGeTolerance& tol) const
{
    // Equal radii are not enough, since on skew axes they still describe an ellipse.
    return std::fabs(m_majorAxis.dotProduct(m_minorAxis)) <= tol.vectorValue &&
           std::fabs(m_majorRadius - m_minorRadius) <= tol.pointValue;
}

bool WzGeEllipArc3dImpl::isInside(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    const double r = (point - m_center).length();
    // The centre is accepted first because it has no direction from which to find a curve point.
    if (r <= tol.pointValue)
        return true;
    WzGePlane plane;
    if (!getPlane(plane).isOn(point, tol))
        return false;
    // q lies on the ray from the centre through the point, so comparing the two distances decides.
    // With radii 2 and 1, the point (1, 0.5) has angle pi/4 and q is about (1.41, 0.71): 1.12
    // against 1.58, inside. The sweep plays no part, so this tests the full ellipse.
    const WzGePoint3d q = evalPoint(paramOf(point, tol));
    return r < (q - m_center).length() + tol.pointValue;
}

bool WzGeEllipArc3dImpl::isInArcRange(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    // Only the angle of the point is tested here, not its distance from the curve or the plane.
    double t = paramOf(point, WzGeSettings::defaultTolerance);
    t = lowerAngleToAtMost(raiseAngleToAtLeast(t, m_startAng), endAng());
    if (t >= m_startAng)
        return true;
    // An angle just outside the range still counts when the point is within tol of an end.
    return point.isEqualTo(evalPoint(m_startAng), tol) || point.isEqualTo(evalPoint(endAng()), tol);
}

WzGeVector3d WzGeEllipArc3dImpl::normal() const
{
    WzGeVector3d n = m_majorAxis.crossProduct(m_minorAxis);
    // Parallel or zero axes span no plane; a perpendicular of the major axis stands in for the
    // normal.
    if (n.normalizeGetLength(1e-300) == 0.0)
        return m_majorAxis.perpVector();
    return n;
}

WzGePoint3d WzGeEllipArc3dImpl::startPoint() const
{
    return evalPoint(m_startAng);
}

WzGePoint3d WzGeEllipArc3dImpl::endPoint() const
{
    return evalPoint(m_startAng + m_sweepAng);
}

WzGeEllipArc3dImpl& WzGeEllipArc3dImpl::setCenter(const WzGePoint3d& center) noexcept
{
    m_center = center;
    return *this;
}

WzGeEllipArc3dImpl& WzGeEllipArc3dImpl::setMajorRadius(double radius) noexcept
{
    m_majorRadius = radius;
    return *this;
}

WzGeEllipArc3dImpl& WzGeEllipArc3dImpl::setMinorRadius(double radius) noexcept
{
    m_minorRadius = radius;
    return *this;
}

// Only the directions are taken; they are not made perpendicular, and radii and angles stay.
WzGeEllipArc3dImpl& WzGeEllipArc3dImpl::setAxes(const WzGeVector3d& majorAxis, const WzGeVector3d& minorAxis)
{
    m_majorAxis = majorAxis.normal();
    m_minorAxis = minorAxis.normal();
    return *this;
}

// Both checks come before the fields are written, so a refused call leaves the old angles. A sweep
// that is already positive is stored as it is, even above one turn.
WzGeEllipArc3dImpl& WzGeEllipArc3dImpl::setAngles(double startAngle, double endAngle)
{
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle))
    {
        reportInvalidInput();
        return *this;
    }
    double sweep = endAngle - startAngle;
    if (sweep < 0.0)
    {
        // The end moved up by whole turns until it is not below the start.
        sweep = std::fmod(sweep, kWzGeTwoPi);
        // From 3 pi/2 to pi/2 the difference -pi becomes a sweep of pi.
        if (sweep < 0.0)
            sweep += kWzGeTwoPi;
        // Adding 2 pi to a tiny negative remainder can round to a full turn; such an end coincides
        // with the start and gets sweep 0.
        if (!(sweep >= 0.0) || sweep >= kWzGeTwoPi)
            sweep = 0.0;
    }
    if (!std::isfinite(sweep)) // both finite but far apart
    {
        reportInvalidInput();
        return *this;
    }
    m_startAng = startAngle;
    // Turns a negative zero, which fmod returns for a difference of -2 pi, into plain zero.
    m_sweepAng = sweep == 0.0 ? 0.0 : sweep;
    return *this;
}

WzGeEllipArc3dImpl& WzGeEllipArc3dImpl::set(const WzGeCircArc3dImpl& arc)
{
    m_center = arc.center();
    m_majorAxis = arc.refVec().normal();
    // Normal cross reference vector gives the minor axis that keeps the circle's turning sense, so
    // its angles can be taken over unchanged.
    m_minorAxis = arc.normal().crossProduct(arc.refVec()).normal();
    m_majorRadius = m_minorRadius = arc.radius();
    m_startAng = arc.startAng();
    m_sweepAng = arc.endAng() - arc.startAng();
    return *this;
}

WzGeEllipArc3dImpl& WzGeEllipArc3dImpl::set(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                                             const WzGeVector3d& minorAxis, double majorRadius,
                                             double minorRadius)
{
    m_startAng = 0.0;
    m_sweepAng = kWzGeTwoPi;
    // The difference 2 pi - 0 is not negative, so setAngles keeps the full turn and does not fold
    // it to 0.
    return set(center, majorAxis, minorAxis, majorRadius, minorRadius, 0.0, kWzGeTwoPi);
}

WzGeEllipArc3dImpl& WzGeEllipArc3dImpl::set(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                                             const WzGeVector3d& minorAxis, double majorRadius,
                                             double minorRadius, double startAngle, double endAngle)
{
    m_center = center;
    m_majorRadius = majorRadius;
    m_minorRadius = minorRadius;
    m_majorAxis = majorAxis;
    m_majorAxis.normalize();
    m_minorAxis = minorAxis;
    m_minorAxis.normalize();
    // Centre, radii and axes are already stored here, so refused angles leave the earlier ones in
    // force on the new ellipse.
    return setAngles(startAngle, endAngle);
}

// Takes the sweep and not an end angle, because start plus sweep minus start need not round back
// to the same sweep.
WzGeEllipArc3dImpl& WzGeEllipArc3dImpl::restore(const WzGePoint3d& center, const WzGeVector3d& majorAxis,
                                                 const WzGeVector3d& minorAxis, double majorRadius,
                                                 double minorRadius, double startAngle, double sweepAngle) noexcept
{
    m_center = center;
    m_majorAxis = majorAxis;
    m_minorAxis = minorAxis;
    m_majorRadius = majorRadius;
    m_minorRadius = minorRadius;
    m_startAng = startAngle;
    m_sweepAng = sweepAngle;
    return *this;
}

// Finds the longest and shortest radius vectors of the ellipse and makes them the axes, then
// recomputes the angles from the old end points. The members are written only after the last
// check, so a degenerate result leaves the arc unchanged.
WzGeEllipArc3dImpl& WzGeEllipArc3dImpl::orthogonalizeAxes(const WzGeTolerance& tol, WzGeStatus& status)
{
    const double e = tol.pointValue;
    const double e2 = e * e;
    const WzGePoint3d oldStart = startPoint();
    const WzGePoint3d oldEnd = endPoint();
    const WzGeVector3d a = m_majorAxis * m_majorRadius;
    const WzGeVector3d b = m_minorAxis * m_minorRadius;
    const double ss = a.lengthSqrd();
    const double sb = b.lengthSqrd();
    const WzGeVector3d axb = a.crossProduct(b);
    // Set in advance, so that each early return below reports failure unless it sets kGeOk itself.
    status = kGeDegenerate;
    // The first test compares the sine of the angle between the axes with the tolerance, which
    // makes it independent of the radii.
    if (axb.lengthSqrd() <= e2 * ss * sb || ss <= e2 || sb <= e2)
        return *this;
    const double ab = a.dotProduct(b);
    if (std::fabs(ab) <= e)
    {
        status = kGeOk;
        return *this;
    }
    WzGeVector3d major, minor;
    if (std::fabs(ss - sb) > e)
    {
        // The length of a cos t + b sin t is extreme where tan 2t = q, and k is the cosine of 2t.
        // The half-angle roots lose the sign of t, so both signs are tried and the longest and
        // shortest candidates kept. For a = (2, 0), b = (1, 1), q is 2 and the squared lengths
        // kept are about 5.24 and 0.76, whose product 4 equals the squared cross product of a and
        // b.
        const double q = 2.0 * ab / (ss - sb);
        const double k = 1.0 / std::sqrt(q * q + 1.0);
        const double cs = std::sqrt(k / 2.0 + 0.5);
        const double sn = std::sqrt(std::max(0.0, 1.0 - cs * cs));
        const double cs2 = std::sqrt(std::max(0.0, 0.5 - k / 2.0));
        const double sn2 = std::sqrt(std::max(0.0, 1.0 - cs2 * cs2));
        const WzGeVector3d candidates[4] = {a * sn + b * cs, a * -sn + b * cs, a * sn2 + b * cs2,
                                            a * -sn2 + b * cs2};
        major = minor = candidates[0];
        double longest = major.lengthSqrd();
        double shortest = longest;
        for (int i = 1; i < 4; ++i)
        {
            const double l = candidates[i].lengthSqrd();
            if (l > longest)
            {
                longest = l;
                major = candidates[i];
            }
            if (l < shortest)
            {
                shortest = l;
                minor = candidates[i];
            }
        }
    }
    else
    {
        // With equal lengths q would divide by about zero; the extremes are then at 45 degrees,
        // along the sum and difference of the vectors.
        major = (a + b) / std::numbers::sqrt2;
        minor = (a - b) / std::numbers::sqrt2;
    }
    if (minor.lengthSqrd() > major.lengthSqrd())
        std::swap(major, minor);
    WzGeVector3d mxm = major.crossProduct(minor);
    // If the new normal points against the old one, flipping the minor axis restores the turning
    // sense.
    if (axb.lengthSqrd() > e2 && mxm.lengthSqrd() > e2 && axb.isCodirectionalTo(-mxm, WzGeTolerance(e, e)))
    {
        minor = -minor;
        mxm = major.crossProduct(minor);
    }
    // Negated comparisons also turn away NaN.
    if (!(mxm.lengthSqrd() > e2 * major.lengthSqrd() * minor.lengthSqrd()) || !(major.lengthSqrd() > e2) ||
        !(minor.lengthSqrd() > e2))
        return *this;
    WzGeVector3d n = mxm;
    WzGeStatus normalStatus = kGeOk;
    n.normalize(WzGeSettings::defaultTolerance, normalStatus);
    if (normalStatus != kGeOk)
        return *this;

    // Must be read before the radii change, since isClosed uses them. A closed arc has coinciding
    // ends, from which the sweep could not be recovered.
    const bool closed = isClosed(WzGeSettings::defaultTolerance);
    WzGeMatrix3d toFrame;
    // major and minor still have their full lengths here, so the inverse maps the ellipse onto the
    // unit circle and the angle of a mapped point from X is its curve parameter.
    toFrame.setCoordSystem(m_center, major, minor, n);
    toFrame = toFrame.inverse();
    m_majorAxis = major;
    m_minorAxis = minor;
    m_majorRadius = m_majorAxis.normalizeGetLength(1e-300);
    m_minorRadius = m_minorAxis.normalizeGetLength(1e-300);
    const WzGePoint3d s3 = toFrame.multiplyPoint(oldStart);
    const WzGePoint3d e3 = toFrame.multiplyPoint(oldEnd);
    double s = WzGeVector3d::kXAxis.angleTo(WzGeVector3d(s3.x, s3.y, s3.z), WzGeVector3d::kZAxis);
    const double en = WzGeVector3d::kXAxis.angleTo(WzGeVector3d(e3.x, e3.y, e3.z), WzGeVector3d::kZAxis);
    if (s >= kWzGeTwoPi)
        s -= kWzGeTwoPi;
    m_startAng = s;
    // An end angle below the start has passed zero: start 5 and end 1 give a sweep of about 2.28.
    m_sweepAng = closed ? kWzGeTwoPi : (en < s ? en + kWzGeTwoPi : en) - s;
    status = kGeOk;
    return *this;
}

WzGeEllipArc3dImpl& WzGeEllipArc3dImpl::orthogonalizeAxes(const WzGeTolerance& tol)
{
    WzGeStatus status = kGeOk;
    orthogonalizeAxes(tol, status);
    if (status != kGeOk)
        WzGeSettings::errorHandler(eDegenerateGeometry);
    return *this;
}

// Normalised first derivative of evalPoint, pointing towards increasing angle.
WzGeVector3d WzGeEllipArc3dImpl::tangentAt(double angle) const
{
    const WzGeVector3d t = m_minorAxis * (m_minorRadius * std::cos(angle)) -
                           m_majorAxis * (m_majorRadius * std::sin(angle));
    return t.normal();
}

// Solves for the angle at which the derivative has the given direction, and appends whichever of
// the two opposite solutions lie on the arc. It returns 0 even if neither does.
int WzGeEllipArc3dImpl::getTangentParams(const WzGeVector3d& direction, WzArray<double>& params) const
{
    const double s0 = bringAngleInto02Pi(m_startAng);
    WzGeMatrix3d frame;
    // The derivative at t is cos t times the first frame axis plus sin t times the second. In this
    // frame's coordinates, the angle of the direction from X is therefore t itself.
    frame.setCoordSystem(WzGePoint3d::kOrigin, m_minorAxis * m_minorRadius, -(m_majorAxis * m_majorRadius),
                         -normal());
    // A singular frame (a zero axis) has no tangent directions to offer.
    if (std::fabs(frame.det()) < 1e-300)
        return eDegenerateGeometry;
    frame = frame.inverse();
    WzGeVector3d r = frame.multiplyVector(direction);
    // Only the in-plane part of the direction counts; one along the normal leaves nothing and ends
    // in the error below.
    r.z = 0.0;
    // Inverting the frame divides by the radii. Scaling back by the larger one keeps a big ellipse
    // from making a valid direction look like zero.
    const double scale = std::max(m_majorRadius, m_minorRadius);
    r.x *= scale;
    r.y *= scale;
    if (r.isZeroLength())
        return eDegenerateGeometry;
    const double v = WzGeVector3d::kXAxis.angleTo(r, WzGeVector3d::kZAxis);
    double u = v;
    for (int i = 0; i < 2; ++i)
    {
        if (i == 1)
        {
            // The tangent is parallel again half a turn further on, reduced to one turn.
            u = v + kWzGePi;
            u -= std::floor(u / kWzGeTwoPi) * kWzGeTwoPi;
        }
        // w is the distance from the start going forward, so arcs that pass zero need no special
        // case. What is appended is u, which may be a whole turn below the arc's own interval: for
        // start 3 pi/2 and sweep pi, u = 0 is accepted.
        const double w = bringAngleInto02Pi(u - s0 - std::floor(u / kWzGeTwoPi) * kWzGeTwoPi);
        if (w >= 0.0 && w <= m_sweepAng)
            params.append(u);
    }
    return 0;
}

// Collects the angles at which a coordinate can be extreme and adds the curve points there.
void WzGeEllipArc3dImpl::getGeomExtents(WzGeExtents3d& extents) const
{
    const bool majorDegenerate = m_majorAxis.isZeroLength() || std::fabs(m_majorRadius) <= 1e-10;
    const bool minorDegenerate = m_minorAxis.isZeroLength() || std::fabs(m_minorRadius) <= 1e-10;
    if (majorDegenerate && minorDegenerate)
    {
        extents.addPoint(m_center);
        return;
    }
    WzArray<double> params(8);
    if (majorDegenerate)
    {
        // Without a major axis the ellipse is a segment along the minor one, with its ends at plus
        // and minus pi/2; the next branch is the counterpart.
        params.append(kWzGePi / 2.0);
        params.append(-kWzGePi / 2.0);
    }
    else if (minorDegenerate)
    {
        params.append(0.0);
        params.append(kWzGePi);
    }
    else if (m_majorAxis.isParallelTo(m_minorAxis))
    {
        // For axes pointing the same way, the offset R cos t + r sin t peaks at atan2(r, R). Radii
        // 3 and 4 give 0.927 and an offset of 5.
        const double t0 = std::atan2(m_minorRadius, m_majorRadius);
        params.append(t0);
        params.append(t0 + kWzGePi);
    }
    else
    {
        const WzGeVector3d n = normal();
        // A coordinate is extreme where the tangent is parallel to the plane on which it is
        // constant, and the cross product is that plane's direction within the ellipse's plane. If
        // the two planes are parallel the product is zero and nothing is appended, as the
        // coordinate does not vary.
        getTangentParams(WzGeVector3d::kZAxis.crossProduct(n), params); // XY plane
        getTangentParams(WzGeVector3d::kXAxis.crossProduct(n), params); // YZ plane
        getTangentParams(WzGeVector3d::kYAxis.crossProduct(n), params); // ZX plane
        // An open arc can have its extremes at its ends, where no tangent condition holds.
        if (std::fabs(m_sweepAng) < kWzGeTwoPi)
        {
            params.append(m_startAng);
            params.append(endAng());
        }
    }
    double previous = 0.0;
    for (WzArray<double>::size_type i = 0; i < params.length(); ++i)
    {
        const double t = params[i];
        // Skips a repeat of the preceding angle only. The test on i is needed because a first
        // angle of 0 would match the initial value of previous.
        if (i > 0 && t == previous)
            continue;
        previous = t;
        extents.addPoint(evalPoint(t));
    }
}
