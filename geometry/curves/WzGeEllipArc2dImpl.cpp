/*
 * Computes with an ellipse stored as centre, two unit axes, two radii, a start angle and a sweep.
 * A curve parameter runs from 0 at the arc's start; adding the start angle gives the ellipse angle
 * that pointAtAngle evaluates. The turning sense lies in the axes: a minor axis clockwise from the
 * major one makes angles grow clockwise, while setAngles keeps the sweep at zero or above. Points
 * become parameters through angleInFrame and polarAngleToEllipseParam.
 */
#include "geometry/curves/WzGeEllipArc2dImpl.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeCircArc2dImpl.h"
#include "geometry/base/WzGeExtents2d.h"
#include "geometry/curves/WzGeLinearEnt2dImpl.h"
#include "geometry/base/WzGeMatrix2d.h"

namespace
{
double ellipseCross(const WzGeVector2d& a, const WzGeVector2d& b) noexcept
{
    return a.x * b.y - a.y * b.x;
}

// Real roots of a2 x^2 + a1 x + a0: the count of real roots written (2, 1 for
// a double root, 0 for a complex pair); -1 for the one root of a linear
// equation, -2 for no solution, -3 for every x.
int quadraticRealRoots(double a2, double a1, double a0, double& r1, double& r2)
{
    if (a2 == 0.0)
    {
        if (a1 != 0.0)
        {
            r1 = -a0 / a1;
            return -1;
        }
        return a0 != 0.0 ? -2 : -3;
    }
    const double q = a1 * a1 - 4.0 * a2 * a0;
    if (q == 0.0)
    {
        r1 = -a1 / (2.0 * a2);
        return 1;
    }
    if (q < 0.0)
    {
        r1 = -a1 / (2.0 * a2);          // real part
        r2 = std::sqrt(-q) / (2.0 * a2); // imaginary part
        return 0;
    }
    // The square root takes the sign of a1, so the sum loses no digits to cancellation; the other
    // root follows from the product a0 / a2. For x^2 - 3x + 2, q is 1 and s is -4, giving r1 = 2
    // and r2 = 1.
    const double s = a1 >= 0.0 ? a1 + std::sqrt(q) : a1 - std::sqrt(q);
    r1 = (-s / 2.0) / a2;
    r2 = a0 / (-s / 2.0);
    return 2;
}
} // namespace

bool WzGeEllipArc2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kEllipArc2d || WzGeCurve2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeEllipArc2dImpl::type() const
{
    return kEllipArc2d;
}

WzGeEntity2dImpl* WzGeEllipArc2dImpl::copy() const
{
    return new WzGeEllipArc2dImpl(*this);
}

bool WzGeEllipArc2dImpl::isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != kEllipArc2d)
        return false;
    const auto& o = static_cast<const WzGeEllipArc2dImpl&>(other);
    const auto sameVector = [&tol](const WzGeVector2d& a, const WzGeVector2d& b) {
        return std::fabs(a.x - b.x) <= tol.vectorValue && std::fabs(a.y - b.y) <= tol.vectorValue;
    };
    // Compares the stored description, not the traced shape: start angles 0 and 2 pi count as
    // different.
    return m_center.isEqualTo(o.m_center, tol) && sameVector(m_majorAxis, o.m_majorAxis) &&
           std::fabs(m_majorRadius - o.m_majorRadius) <= tol.vectorValue &&
           sameVector(m_minorAxis, o.m_minorAxis) &&
           std::fabs(m_minorRadius - o.m_minorRadius) <= tol.vectorValue &&
           std::fabs(m_startAng - o.m_startAng) <= tol.pointValue &&
           std::fabs(m_sweepAng - o.m_sweepAng) <= tol.pointValue;
}

WzGeEntity2dImpl& WzGeEllipArc2dImpl::transformBy(const WzGeMatrix2d& m)
{
    if (!m.isFinite())
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    // The images are taken while the old members still hold; evaluating the arc ends after
    // setCenter would mix old and new geometry.
    const WzGePoint2d center = m.multiplyPoint(m_center);
    const WzGePoint2d start = m.multiplyPoint(startPoint());
    const WzGePoint2d end = m.multiplyPoint(endPoint());
    const WzGePoint2d majorEnd = m.multiplyPoint(m_center + m_majorAxis * m_majorRadius);
    const WzGePoint2d minorEnd = m.multiplyPoint(m_center + m_minorAxis * m_minorRadius);
    setCenter(center);
    // The images of the semi-axes are conjugate semi-diameters of the image;
    // a non-uniform scale of a rotated ellipse leaves them skewed. The
    // principal ones lie at the parameter t0 of the longest diameter, and
    // keep the turning sense. (For perpendicular images this is the plain
    // choice of the longer one as the major axis.)
    const WzGeVector2d a = majorEnd - center;
    const WzGeVector2d b = minorEnd - center;
    const double ab = a.dotProduct(b);
    if (std::fabs(ab) <= 1e-12 * a.length() * b.length())
    {
        m_majorAxis = a;
        m_minorAxis = b;
    }
    else
    {
        // The squared length of a cos t + b sin t peaks where tan 2t = 2ab / (|a|^2 - |b|^2). For
        // a = (2, 0) and b = (1, 1), ab is 2 and the difference 2, so t0 = 0.5 atan2(4, 2), about
        // 0.554.
        const double t0 = 0.5 * std::atan2(2.0 * ab, a.lengthSqrd() - b.lengthSqrd());
        const double c0 = std::cos(t0);
        const double s0 = std::sin(t0);
        m_majorAxis = a * c0 + b * s0;
        m_minorAxis = b * c0 - a * s0;
    }
    if (m_minorAxis.lengthSqrd() > m_majorAxis.lengthSqrd())
    {
        // Swapping the axes alone would reverse the turning sense; negating the old major axis
        // keeps the sign of their cross product.
        const WzGeVector2d major = m_minorAxis;
        m_minorAxis = -m_majorAxis;
        m_majorAxis = major;
    }
    m_minorRadius = m_minorAxis.normalizeGetLength(1e-300);
    m_majorRadius = m_majorAxis.normalizeGetLength(1e-300);
    if (std::fabs(m_sweepAng - kWzGeTwoPi) <= 1e-10)
        return *this;
    const double ratio = m_minorRadius / m_majorRadius;
    // The ends are measured again in the new frame. Raising both angles by one turn keeps their
    // difference; if w lies below u, setAngles wraps it: 2 and -2 give a sweep of about 2.283.
    double u = polarAngleToEllipseParam(angleInFrame(start - center), ratio);
    double w = polarAngleToEllipseParam(angleInFrame(end - center), ratio);
    if (u < 0.0)
    {
        u += kWzGeTwoPi;
        w += kWzGeTwoPi;
    }
    return setAngles(u, w);
}

void WzGeEllipArc2dImpl::getInterval(WzGeInterval& interval) const
{
    interval.set(0.0, std::fabs(m_sweepAng));
}

WzGeCurve2dImpl& WzGeEllipArc2dImpl::reverseParam()
{
    // Flipping the minor axis turns an ellipse angle t into -t, so the old end becomes the new
    // start. Start 0.5 with sweep 1 ends at 1.5, and the new start is 2 pi - 1.5, about 4.783.
    m_minorAxis = -m_minorAxis;
    m_startAng = kWzGeTwoPi - (m_startAng + m_sweepAng);
    return *this;
}

bool WzGeEllipArc2dImpl::isOn(double param, const WzGeTolerance&) const
{
    return param >= 0.0 && param <= m_sweepAng;
}

double WzGeEllipArc2dImpl::angleInFrame(const WzGeVector2d& v) const
{
    WzGeVector2d u = v;
    u.normalizeGetLength(1e-300);
    // angleTo supplies the size of the angle and the cross product its side of the major axis.
    const double c = m_majorAxis.angleTo(u);
    double a = ellipseCross(m_majorAxis, u) > 0.0 ? c : -c;
    // A clockwise ellipse turns the other way: its angles grow clockwise.
    if (isClockWise())
        a = -a;
    return a;
}

double WzGeEllipArc2dImpl::paramOf(const WzGePoint2d& point, const WzGeTolerance&) const
{
    // The polar angle becomes an ellipse angle and is then counted from the arc's start: with
    // start 1, ellipse angle 2.5 has parameter 1.5.
    double e = polarAngleToEllipseParam(angleInFrame(point - m_center), m_minorRadius / m_majorRadius) -
               m_startAng;
    if (e < 0.0)
        e += kWzGeTwoPi;
    else if (e >= kWzGeTwoPi)
        e -= kWzGeTwoPi;
    return e;
}

bool WzGeEllipArc2dImpl::isClosed(const WzGeTolerance& tol) const
{
    // Scales the missing angle by the larger radius, so the gap is judged as a length: 1e-6
    // radians at radius 1000 counts as 0.001.
    return std::fabs(std::fabs(m_sweepAng) - kWzGeTwoPi) * std::max(m_majorRadius, m_minorRadius) <= tol.pointValue;
}

bool WzGeEllipArc2dImpl::isPeriodic(double& period) const
{
    period = kWzGeTwoPi;
    return isClosed(WzGeSettings::defaultTolerance);
}

bool WzGeEllipArc2dImpl::area(double start, double end, double& value, const WzGeTolerance&) const
{
    const double d = end - start;
    // The negated comparison makes a NaN range fail as well; value is then left unwritten.
    if (!(std::fabs(d) <= kWzGeTwoPi))
        return false;
    // The area between the arc and its chord: a half turn gives pi / 2 times the product of the
    // radii, a full turn pi times it. A range running backwards gives a negative area.
    value = (d - std::sin(d)) / 2.0 * m_majorRadius * m_minorRadius;
    return true;
}

bool WzGeEllipArc2dImpl::hasStartPoint(WzGePoint2d& point) const
{
    point = startPoint();
    return true;
}

bool WzGeEllipArc2dImpl::hasEndPoint(WzGePoint2d& point) const
{
    point = endPoint();
    return true;
}

WzGePoint2d WzGeEllipArc2dImpl::pointAtAngle(double angle) const noexcept
{
    return m_center + m_majorAxis * (std::cos(angle) * m_majorRadius) +
           m_minorAxis * (std::sin(angle) * m_minorRadius);
}

WzGePoint2d WzGeEllipArc2dImpl::evalPoint(double param) const
{
    return pointAtAngle(m_startAng + param);
}

void WzGeEllipArc2dImpl::appendSamplePoints(double from, double to, double approximation,
                                            WzArray<WzGePoint2d>& points, WzArray<double>* params) const
{
    // A range that is not a pair of numbers samples nothing.
    if (!std::isfinite(from) || !std::isfinite(to) || std::isnan(approximation))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return;
    }
    const double deviation = approximation > 0.0 ? approximation : m_minorRadius / 500.0;
    // Equal bounds stand for the whole arc, not for a single point.
    if (from == to)
    {
        from = 0.0;
        to = m_sweepAng;
    }
    const double span = to - from;
    // A zero major radius would be a zero divisor, so it yields no chords and a single point.
    // Otherwise n chords need n + 1 points, hence the inclusive loop.
    const std::int32_t n =
        m_majorRadius == 0.0 ? 0 : arcChordCount(span, arcSampleStep(deviation / m_majorRadius) / 5.0);
    const double step = n > 0 ? span / n : span;
    const auto count = static_cast<WzArray<WzGePoint2d>::size_type>(n) + 1;
    points.reserve(points.length() + count);
    if (params)
        params->reserve(params->length() + count);
    const WzGeVector2d a = m_majorAxis * m_majorRadius;
    const WzGeVector2d b = m_minorAxis * m_minorRadius;
    // Sine and cosine of the step are taken once, and the loop advances by the angle-sum formulas
    // without further trigonometric calls.
    const double cs = std::cos(step);
    const double sn = std::sin(step);
    double x = std::cos(m_startAng + from);
    double y = std::sin(m_startAng + from);
    double t = from;
    for (std::int32_t k = 0; k <= n; ++k)
    {
        points.append(m_center + a * x + b * y);
        if (params)
            params->append(t);
        const double nx = x * cs - y * sn;
        y = x * sn + y * cs;
        x = nx;
        t += step;
    }
}

bool WzGeEllipArc2dImpl::intersectWith(const WzGeLinearEnt2dImpl& line, int& count, WzGePoint2d& p1,
                                       WzGePoint2d& p2, const WzGeTolerance& tol) const
{
    // These refusals leave count as the caller passed it, and keep a and b, which are divisors
    // below, away from zero.
    if (std::fabs(m_sweepAng) <= 1e-10 || m_majorAxis.isZeroLength(tol) || m_minorAxis.isZeroLength(tol) ||
        std::fabs(m_majorRadius) <= tol.vectorValue || std::fabs(m_minorRadius) <= tol.vectorValue)
        return false;
    count = 0;
    const double e = tol.pointValue;
    const double a = m_majorRadius;
    const double b = m_minorRadius;
    const WzGePoint2d w0 = line.pointOnLine();
    const WzGePoint2d w1 = w0 + line.rawDirection();
    // Into the ellipse's own frame and back.
    const auto toFrame = [this](const WzGePoint2d& p) {
        // Plain dot products give the coordinates because the axes are unit length and
        // perpendicular; skewed axes would break the round trip with toWorld.
        const WzGeVector2d d = p - m_center;
        return WzGePoint2d(d.dotProduct(m_majorAxis), d.dotProduct(m_minorAxis));
    };
    const auto toWorld = [this](double x, double y) { return m_center + m_majorAxis * x + m_minorAxis * y; };
    const WzGePoint2d f0 = toFrame(w0);
    const WzGePoint2d f1 = toFrame(w1);

    // Offers one or two candidates: each counts when the line holds it, and a
    // lone second one moves into the first place.
    const auto offer = [&](const WzGePoint2d& c1, bool hasSecond, const WzGePoint2d& c2) {
        if (line.isOn(c1, tol))
        {
            p1 = c1;
            ++count;
        }
        if (hasSecond && line.isOn(c2, tol))
        {
            if (count == 0)
                p1 = c2;
            else
                p2 = c2;
            ++count;
        }
    };

    if (w0.isEqualTo(w1, tol))
    {
        if (isOn(w0, tol) && line.isOn(w0, tol))
        {
            count = 1;
            p1 = w0;
        }
        return count > 0;
    }
    const double dx = std::fabs(f0.x - f1.x);
    const double dy = std::fabs(f0.y - f1.y);
    if (dx > e && dy > e)
    {
        const double m = (f0.y - f1.y) / (f0.x - f1.x);
        const double k = f0.y - m * f0.x;
        double r1 = 0.0, r2 = 0.0;
        // Putting y = m x + k into the ellipse equation and multiplying by b^2 gives this
        // quadratic. With radii 2 and 1 and the line y = x it reads 1.25 x^2 - 1 = 0, so x is
        // about -0.894 and 0.894.
        const int roots = quadraticRealRoots(b * b / (a * a) + m * m, 2.0 * m * k, k * k - b * b, r1, r2);
        if (roots == 1 || roots == 2 || roots == -1)
            offer(toWorld(r1, m * r1 + k), roots == 2, toWorld(r2, m * r2 + k));
    }
    else if (dx > e)
    {
        const double y0 = f0.y;
        if (-(b + e) <= y0 && y0 <= b + e)
        {
            // The band above lets y0 exceed b by the tolerance, so the root's argument is clamped
            // at zero. With radii 5 and 3 and y0 = 1.8, x is 4; an x within the tolerance merges
            // both hits into one.
            const double x = std::fabs(std::sqrt(std::max(0.0, 1.0 - y0 * y0 / (b * b))) * a);
            offer(toWorld(x, y0), std::fabs(x) > e, toWorld(-x, y0));
        }
    }
    else
    {
        const double x0 = f0.x;
        if (-(a + e) <= x0 && x0 <= a + e)
        {
            const double y = std::sqrt(std::max(0.0, a * a - x0 * x0)) * b / a;
            offer(toWorld(x0, y), std::fabs(y) > e, toWorld(x0, -y));
        }
    }
    if (count > 0)
    {
        // The candidates so far lie on the full ellipse; now the arc's range decides. A lone
        // survivor ends up in p1.
        const bool secondOn = count == 2 && isOn(p2, tol);
        if (!isOn(p1, tol))
        {
            if (secondOn)
            {
                p1 = p2;
                count = 1;
            }
            else
            {
                count = 0;
            }
        }
        else if (count == 2 && !secondOn)
        {
            count = 1;
        }
    }
    return count > 0;
}

bool WzGeEllipArc2dImpl::isCircular(const WzGeTolerance& tol) const
{
    return std::fabs(m_majorAxis.dotProduct(m_minorAxis)) <= tol.vectorValue &&
           std::fabs(m_majorRadius - m_minorRadius) <= tol.pointValue;
}

bool WzGeEllipArc2dImpl::isInside(const WzGePoint2d& point, const WzGeTolerance& tol) const
{
    const WzGeVector2d d = point - m_center;
    const double r = d.length();
    // Both quick answers assume that the minor radius is not the larger one. In between, the
    // point's distance is compared with the boundary's in the same direction: with radii 5 and 3,
    // a point 4 from the centre is inside along the major axis and outside along the minor.
    if (r < m_minorRadius + tol.pointValue)
        return true;
    if (r >= m_majorRadius + tol.pointValue)
        return false;
    // The unsigned angle is enough, since the ellipse is symmetric about its major axis.
    const double t = polarAngleToEllipseParam(m_majorAxis.angleTo(d), m_minorRadius / m_majorRadius);
    const WzGeVector2d q =
        m_majorAxis * (std::cos(t) * m_majorRadius) + m_minorAxis * (std::sin(t) * m_minorRadius);
    return q.length() + tol.pointValue > r;
}

double WzGeEllipArc2dImpl::startAng() const
{
    if (m_sweepAng <= 0.0)
    {
        const double x = -m_startAng;
        return x - std::floor(x / kWzGeTwoPi) * kWzGeTwoPi;
    }
    return m_startAng;
}

double WzGeEllipArc2dImpl::endAng() const
{
    return startAng() + std::fabs(m_sweepAng);
}

WzGePoint2d WzGeEllipArc2dImpl::startPoint() const
{
    return evalPoint(0.0);
}

WzGePoint2d WzGeEllipArc2dImpl::endPoint() const
{
    return evalPoint(std::fabs(m_sweepAng));
}

bool WzGeEllipArc2dImpl::isClockWise() const noexcept
{
    return ellipseCross(m_majorAxis, m_minorAxis) < 0.0;
}

WzGeEllipArc2dImpl& WzGeEllipArc2dImpl::setCenter(const WzGePoint2d& center) noexcept
{
    m_center = center;
    return *this;
}

WzGeEllipArc2dImpl& WzGeEllipArc2dImpl::setMajorRadius(double radius) noexcept
{
    m_majorRadius = radius;
    return *this;
}

WzGeEllipArc2dImpl& WzGeEllipArc2dImpl::setMinorRadius(double radius) noexcept
{
    m_minorRadius = radius;
    return *this;
}

WzGeEllipArc2dImpl& WzGeEllipArc2dImpl::setAxes(const WzGeVector2d& majorAxis, const WzGeVector2d& minorAxis)
{
    // The angles are kept and now count from the new major axis. Callers must pass a perpendicular
    // pair, which is not checked here.
    m_majorAxis = majorAxis.normal();
    m_minorAxis = minorAxis.normal();
    return *this;
}

WzGeEllipArc2dImpl& WzGeEllipArc2dImpl::setAngles(double startAngle, double endAngle)
{
    double sweep = endAngle - startAngle;
    if (!std::isfinite(startAngle) || !std::isfinite(endAngle) || !std::isfinite(sweep))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    // An end below the start is brought into one turn: 3 to 1 gives -2, then 4.283. An end above
    // the start is kept as it is, even beyond a full turn.
    if (sweep < 0.0)
    {
        sweep = std::fmod(sweep, kWzGeTwoPi);
        if (sweep < 0.0)
            sweep += kWzGeTwoPi;
        // A tiny negative sweep plus a full turn can round to the full turn itself; it is taken as
        // empty, not as a whole ellipse.
        if (!(sweep >= 0.0) || sweep >= kWzGeTwoPi)
            sweep = 0.0;
    }
    m_startAng = startAngle;
    // fmod can return negative zero, which this turns into plain zero.
    m_sweepAng = sweep == 0.0 ? 0.0 : sweep;
    return *this;
}

WzGeEllipArc2dImpl& WzGeEllipArc2dImpl::set(const WzGeCircArc2dImpl& arc)
{
    m_center = arc.center();
    m_majorAxis = WzGeVector2d(1.0, 0.0);
    m_minorAxis = WzGeVector2d(0.0, 1.0);
    m_majorRadius = m_minorRadius = arc.radius();
    // The axes are fixed to x and y, so the direction of the arc's reference vector is added to
    // both angles. A clockwise arc flips the minor axis and negates the shift: a reference of (0,
    // 1) gives d = -pi/2, which the new frame maps back to (0, 1).
    double d = std::atan2(arc.refVec().y, arc.refVec().x);
    if (d < 0.0)
        d += kWzGeTwoPi;
    if (arc.isClockWise())
    {
        m_minorAxis = WzGeVector2d(0.0, -1.0);
        d = -d;
    }
    return setAngles(arc.startAng() + d, arc.endAng() + d);
}

WzGeEllipArc2dImpl& WzGeEllipArc2dImpl::set(const WzGePoint2d& center, const WzGeVector2d& majorAxis,
                                             const WzGeVector2d& minorAxis, double majorRadius,
                                             double minorRadius, double startAngle, double endAngle)
{
    m_center = center;
    m_majorAxis = majorAxis;
    m_majorAxis.normalize(WzGeSettings::zeroTolerance);
    m_minorAxis = minorAxis;
    m_minorAxis.normalize(WzGeSettings::zeroTolerance);
    m_majorRadius = majorRadius;
    m_minorRadius = minorRadius;
    return setAngles(startAngle, endAngle);
}

WzGeEllipArc2dImpl& WzGeEllipArc2dImpl::set(const WzGePoint2d& center, const WzGeVector2d& majorAxis,
                                             const WzGeVector2d& minorAxis, double majorRadius,
                                             double minorRadius)
{
    m_center = center;
    m_majorAxis = majorAxis;
    m_majorAxis.normalize();
    m_minorAxis = minorAxis;
    m_minorAxis.normalize();
    m_majorRadius = majorRadius;
    m_minorRadius = minorRadius;
    return setAngles(0.0, kWzGeTwoPi);
}

void WzGeEllipArc2dImpl::getTangentParams(const WzGeVector2d& direction, WzArray<double>& params) const
{
    const WzGeVector2d a = m_majorAxis * m_majorRadius;
    const WzGeVector2d b = m_minorAxis * m_minorRadius;
    // The tangent is parallel to direction where x cos g + z sin g = 0; in the tangent of the half
    // angle this is a quadratic with roots (z + r) / x and (z - r) / x. For radii 2 and 1 along
    // the axes and direction (1, 0), x is -1 and z is 0, which gives 3 pi / 2 and, after raising,
    // pi / 2: bottom and top.
    const double x = direction.y * b.x - direction.x * b.y;
    const double z = direction.x * a.y - direction.y * a.x;
    const double r = std::sqrt(x * x + z * z);
    double angles[2] = {0.0, kWzGePi};
    // With x near zero the condition becomes sin g = 0, so the preset angles 0 and pi stand.
    if (std::fabs(x) > 1e-10)
    {
        angles[0] = 2.0 * std::atan2(r + z, x);
        angles[1] = 2.0 * std::atan2(z - r, x);
    }
    for (double g : angles)
    {
        g = raiseAngleToAtLeast(g - m_startAng, 0.0);
        if (g <= m_sweepAng)
            params.append(g);
    }
}

void WzGeEllipArc2dImpl::getGeomExtents(WzGeExtents2d& extents) const
{
    // A side of the box touches the arc at a tangent parallel to that side or at an arc end, so
    // these points, six at most, bound it.
    WzArray<double> params(8);
    getTangentParams(WzGeVector2d(1.0, 0.0), params);
    getTangentParams(WzGeVector2d(0.0, 1.0), params);
    params.append(0.0);
    params.append(m_sweepAng);
    for (const double p : params)
        extents.addPoint(evalPoint(p));
}
