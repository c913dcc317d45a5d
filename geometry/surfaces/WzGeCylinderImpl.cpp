/*
 * Evaluates, inverts, projects onto and intersects a circular cylinder given by an origin, a unit
 * axis, a perpendicular unit reference axis, a height range and an angular range. The radius does
 * double duty: its magnitude is the size and its sign records whether the normals face outward, so
 * geometry takes the absolute value. u is the axial distance in radii and v the angle from the
 * reference axis; paramOf, evalPoint and the envelope methods share that scaling. Invalid values
 * are refused before anything is stored, and set writes the radius before the height, whose check
 * divides by it.
 */
#include "geometry/surfaces/WzGeCylinderImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeAngles.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/surfaces/WzGeSurfaceChecks.h"

namespace
{
void reportBadCylinderInput()
{
    WzGeSettings::errorHandler(eInvalidInput);
}

// The given axis made perpendicular to the unit reference axis, or the
// reference axis's perpendicular vector when the two are parallel.
WzGeVector3d cylinderAxisAcross(const WzGeVector3d& axis, const WzGeVector3d& ref)
{
    // The reference axis wins and the axis gives way: axis (1, 1, 0) with reference (1, 0, 0)
    // becomes (0, 1, 0). Parallel vectors have a zero cross product, hence the separate case.
    WzGeVector3d a = axis.isParallelTo(ref) ? ref.perpVector() : ref.crossProduct(axis).crossProduct(ref);
    a.normalize();
    return a;
}
} // namespace

WzGeCylinderImpl::WzGeCylinderImpl(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis,
                                   const WzGeVector3d& refAxis, const WzGeInterval& height, double startAngle,
                                   double endAngle)
{
    // setRadius keeps the sign already stored, so a positive zero must be there first for the new
    // cylinder to get outward normals.
    m_radius = 0.0;
    set(radius, origin, axis, refAxis, height, startAngle, endAngle);
}

bool WzGeCylinderImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kCylinder || WzGeSurfaceImpl::isKindOf(kind);
}

WzGeEntityKind WzGeCylinderImpl::type() const
{
    return kCylinder;
}

WzGeEntity3dImpl* WzGeCylinderImpl::copy() const
{
    return new WzGeCylinderImpl(*this);
}

// The signed radii are compared, so cylinders that differ in the side of their normals are unequal
// once the radii exceed the tolerance. The type test guards the unchecked cast below it.
bool WzGeCylinderImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeCylinderImpl&>(other);
    WzGeInterval u1, v1, u2, v2;
    WzGeCylinderImpl::getEnvelope(u1, v1);
    o.WzGeCylinderImpl::getEnvelope(u2, v2);
    auto near = [&](double a, double b) { return a - b >= -tol.pointValue && a - b <= tol.pointValue; };
    if (!near(m_radius, o.m_radius) || !near(u1.lowerBound(), u2.lowerBound()) ||
        !near(u1.upperBound(), u2.upperBound()) || !near(v1.lowerBound(), v2.lowerBound()) ||
        !near(v1.upperBound(), v2.upperBound()))
        return false;
    // The caller's tolerance governs the radius and the ranges only; axes and origin are held to
    // the default one.
    const WzGeTolerance& def = WzGeSettings::defaultTolerance;
    return m_axis.isEqualTo(o.m_axis, def) && m_ref.isEqualTo(o.m_ref, def) && m_origin.isEqualTo(o.m_origin, def);
}

WzGePoint2d WzGeCylinderImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance&) const
{
    if (!wzGeIsFinite(point))
    {
        reportBadCylinderInput();
        return WzGePoint2d();
    }
    const double r = std::fabs(m_radius);
    const WzGeVector3d w = point - m_origin;
    const double h = w.dotProduct(m_axis);
    const WzGeVector3d radial = w - m_axis * h;
    // The unsigned angle from the reference axis by atan2, which keeps its
    // precision near 0 and pi where the arc cosine of the dot product loses
    // half the digits.
    // The side of the reference axis is judged on the direction, not on the
    // radial vector itself: on a thin cylinder that vector is short and a
    // fixed threshold put the whole lower half on the upper side.
    const double d = radial.length();
    double angle = 0.0;
    // A cross product's length is never negative, so this gives 0 to pi. A point on the axis has
    // no direction and keeps the angle 0.
    if (d > 0.0)
        angle = std::atan2(m_ref.crossProduct(radial).length(), radial.dotProduct(m_ref));
    // The triple product is negative for directions on the far side of the reference axis, where
    // the angle changes sign. With axis (0, 1, 0) and reference (1, 0, 0), the radial (0, 0, 1)
    // first gives pi / 2, then 3 pi / 2, and ends as -pi / 2.
    if (m_ref.crossProduct(radial).dotProduct(m_axis) < -1e-10 * d)
    {
        angle = kWzGeTwoPi - angle;
        if (angle > kWzGePi)
            angle -= kWzGeTwoPi;
    }
    return WzGePoint2d(h / r, placeAngleInWindow(angle, m_start, m_end));
}

void WzGeCylinderImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    const double r = std::fabs(m_radius);
    // Only a bounded height has ends that can be divided by the radius; otherwise u is unbounded
    // too.
    if (m_height.isBounded())
        u.set(m_height.lowerBound() / r, m_height.upperBound() / r);
    else
        u = WzGeInterval(1e-12);
    v.set(m_start, m_end);
}

bool WzGeCylinderImpl::isClosedInU(const WzGeTolerance&) const
{
    return false;
}

bool WzGeCylinderImpl::isClosedInV(const WzGeTolerance&) const
{
    return isClosed();
}

WzGePoint3d WzGeCylinderImpl::evalPoint(const WzGePoint2d& param) const
{
    if (!wzGeIsFinite(param))
    {
        reportBadCylinderInput();
        return m_origin;
    }
    const double r = std::fabs(m_radius);
    const WzGeVector3d y = m_axis.crossProduct(m_ref);
    // Both parts are scaled by the radius, so u counts in radii: with radius 2, axis (0, 1, 0) and
    // reference (1, 0, 0), the parameters (1.5, 0) give origin + (2, 3, 0).
    return m_origin + (m_axis * param.x + m_ref * std::cos(param.y) + y * std::sin(param.y)) * r;
}

WzGePoint3d WzGeCylinderImpl::evalPoint(const WzGePoint2d& param, int, WzArray<WzGeVector3d>&,
                                        WzGeVector3d& normal) const
{
    const WzGePoint3d p = WzGeCylinderImpl::evalPoint(param);
    const WzGeVector3d y = m_axis.crossProduct(m_ref);
    const WzGeVector3d radial = m_ref * std::cos(param.y) + y * std::sin(param.y);
    // The normal is the radial direction, turned inward when isOuterNormal says so; its length is
    // taken out below.
    normal = radial * (isOuterNormal() ? std::fabs(m_radius) : -std::fabs(m_radius));
    WzGeStatus status = kGeOk;
    normal.normalize(WzGeSettings::zeroTolerance, status);
    return p;
}

// Moves the point straight towards or away from the axis at its own height: (5, 1, 0) lands on (2,
// 1, 0) for radius 2 about the y axis through the origin. The height range is enforced but the
// angular range is not, and projected is untouched when the result is false.
bool WzGeCylinderImpl::project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance&) const
{
    if (!wzGeIsFinite(point))
        return false;
    const WzGeVector3d w = point - m_origin;
    const double h = w.dotProduct(m_axis);
    if (!m_height.contains(h))
        return false;
    WzGeVector3d radial = w - m_axis * h;
    // A point on the axis is equally far from the whole circle, so there is no foot to choose.
    if (radial.isZeroLength(WzGeSettings::defaultTolerance))
        return false;
    radial.normalize();
    projected = m_origin + m_axis * h + radial * std::fabs(m_radius);
    return true;
}

int WzGeCylinderImpl::setReparameterization(bool swapUV, double uScale, double vScale, double uOffset,
                                            double vOffset, WzGeSurfaceImpl*& pResult)
{
    return wzGeSetReparameterization<WzGeCylinderImpl, WzGeReparamCylinderImpl>(*this, swapUV, uScale, vScale,
                                                                                uOffset, vOffset, pResult);
}

// The reverse of getEnvelope: u is multiplied by the radius to get a height, while v is taken as
// it is.
bool WzGeCylinderImpl::setEnvelope(const WzGeInterval& u, const WzGeInterval& v)
{
    const double r = std::fabs(m_radius);
    setHeight(WzGeInterval(r * u.lowerBound(), r * u.upperBound(), 1e-12));
    setAngles(v.lowerBound(), v.upperBound());
    return true;
}

double WzGeCylinderImpl::radius() const
{
    return std::fabs(m_radius);
}

WzGePoint3d WzGeCylinderImpl::origin() const
{
    return m_origin;
}

void WzGeCylinderImpl::getAngles(double& start, double& end) const
{
    start = m_start;
    end = m_end;
}

void WzGeCylinderImpl::getHeight(WzGeInterval& height) const
{
    height = m_height;
}

double WzGeCylinderImpl::heightAt(double u) const
{
    return std::fabs(m_radius) * u;
}

WzGeVector3d WzGeCylinderImpl::axisOfSymmetry() const
{
    return m_axis;
}

WzGeVector3d WzGeCylinderImpl::refAxis() const
{
    return m_ref;
}

bool WzGeCylinderImpl::isOuterNormal() const
{
    // The stored sign gives the side, and the reversal flag of the surface inverts it.
    return isNormalReversed() ? m_radius < 0.0 : m_radius >= 0.0;
}

bool WzGeCylinderImpl::isClosed() const
{
    // The slack lets a full turn that lost a few digits to rounding still count as closed.
    return (m_end - m_start) - kWzGeTwoPi >= -1e-10;
}

WzGeCylinderImpl& WzGeCylinderImpl::setRadius(double radius)
{
    // u is measured in radii: a zero (or subnormal, whose inverse overflows)
    // radius has no parameters.
    if (!std::isnormal(radius))
    {
        reportBadCylinderInput();
        return *this;
    }
    // Only the magnitude comes from the argument. A stored -2 becomes -3 for an argument of 3 or
    // -3, so resizing does not flip the normals. m_height is a length and stays, while the u range
    // shrinks as the radius grows: height [0, 4] is [0, 2] at radius 2 and [0, 1] at radius 4.
    m_radius = std::signbit(m_radius) ? -std::fabs(radius) : std::fabs(radius);
    return *this;
}

WzGeCylinderImpl& WzGeCylinderImpl::setAngles(double a, double b)
{
    if (!std::isfinite(a) || !std::isfinite(b))
    {
        reportBadCylinderInput();
        return *this;
    }
    // The smaller angle becomes the start, so (pi, 0) is stored as 0 to pi and not as the
    // complementary arc. Spans above a full turn are kept.
    m_start = std::min(a, b);
    m_end = std::max(a, b);
    return *this;
}

WzGeCylinderImpl& WzGeCylinderImpl::setHeight(const WzGeInterval& height)
{
    if (!wzGeIsFinite(height))
    {
        reportBadCylinderInput();
        return *this;
    }
    m_height = height;
    WzGeInterval u, v;
    WzGeCylinderImpl::getEnvelope(u, v);
    // Dividing by a positive radius keeps the order of the ends, so a reversed u range means a
    // reversed height, which is turned round here.
    if (u.isBounded() && u.lowerBound() > u.upperBound())
        m_height.set(m_height.upperBound(), m_height.lowerBound());
    return *this;
}

WzGeCylinderImpl& WzGeCylinderImpl::set(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis,
                                        const WzGeVector3d& refAxis, const WzGeInterval& height, double startAngle,
                                        double endAngle)
{
    if (!std::isnormal(radius) || !wzGeIsFinite(origin) || !wzGeIsFinite(axis) ||
        !wzGeIsFinite(refAxis) || !wzGeIsFinite(height) || !std::isfinite(startAngle) || !std::isfinite(endAngle) ||
        axis.isZeroLength() || refAxis.isZeroLength())
    {
        reportBadCylinderInput();
        return *this;
    }
    m_origin = origin;
    // The radius precedes the height because setHeight looks at the envelope, which divides by the
    // radius. An inward cylinder also stays inward, as setRadius preserves the sign.
    setRadius(radius);
    setHeight(height);
    setAngles(startAngle, endAngle);
    m_ref = refAxis;
    // The reference axis has to be stored and of unit length before the axis is made perpendicular
    // to it.
    m_ref.normalize();
    m_axis = cylinderAxisAcross(axis, m_ref);
    return *this;
}

WzGeCylinderImpl& WzGeCylinderImpl::set(double radius, const WzGePoint3d& origin, const WzGeVector3d& axis)
{
    // perpVector is taken from the axis in the call below, ahead of the full validation, so the
    // axis is checked first.
    if (!wzGeIsFinite(axis) || axis.isZeroLength())
    {
        reportBadCylinderInput();
        return *this;
    }
    return set(radius, origin, axis, axis.perpVector(), WzGeInterval(1e-12), -kWzGePi, kWzGePi);
}

// Writes the line in the cylinder's own frame, solves for where it meets the infinite cylinder,
// then keeps the points that lie within the height, the angles and the extent of the line entity.
// Up to two points are filled in order, and the result tells whether there is at least one.
bool WzGeCylinderImpl::intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                                     const WzGeTolerance& tol) const
{
    count = 0;
    p1 = WzGePoint3d::kOrigin;
    p2 = WzGePoint3d::kOrigin;
    const WzGeVector3d D = line.rawDirection();
    const WzGePoint3d Q = line.pointOnLine();
    const double lenD = D.length();
    if (!wzGeIsFinite(Q) || !std::isfinite(lenD) || D.isZeroLength(WzGeSettings::defaultTolerance))
        return false;
    const double r = std::fabs(m_radius);
    WzGeVector3d y = m_axis.crossProduct(m_ref);
    y.normalize();
    const double f = 1.0 / lenD;
    // A unit direction in the frame of reference axis, y and axis. The roots are therefore lengths
    // along the line, whatever the length of D.
    const double dx = D.dotProduct(m_ref) * f, dy = D.dotProduct(y) * f, dz = D.dotProduct(m_axis) * f;
    const WzGeVector3d q = Q - m_origin;
    const double x0 = q.dotProduct(m_ref), y0 = q.dotProduct(y), z0 = q.dotProduct(m_axis);
    WzGeInterval angles(m_start, m_end, 1e-12);
    // The full default turn is replaced by an unbounded range, so that rounding at the seam
    // between -pi and pi cannot reject a point.
    if (m_start == -kWzGePi && m_end == kWzGePi)
        angles = WzGeInterval(1e-12);

    auto accept = [&](const WzGePoint3d& p) {
        // The first accepted point goes to p1 even if it came from the second root. No path calls
        // this more than twice, so p2 is not overwritten.
        if (count == 0)
            p1 = p;
        else
            p2 = p;
        ++count;
    };
    if (std::fabs(dz) >= 1.0 - tol.vectorValue)
    {
        // Parallel to the axis: only a line lying on the surface meets it, at the
        // ends of a bounded height.
        if (x0 * x0 + y0 * y0 != r * r || !m_height.isBounded())
            return false;
        // Here D is not normalized, so the height left to cover is divided by D's own climb: from
        // z0 = 1 down to 0 with a climb of 2 the factor is -0.5.
        const double along = D.dotProduct(m_axis);
        const WzGePoint3d lowP = Q + D * ((m_height.lowerBound() - z0) / along);
        // A line parallel to the axis keeps one angle along its length, so testing the lower end
        // settles the upper one as well.
        if (!angles.contains(WzGeCylinderImpl::paramOf(lowP, tol).y))
            return false;
        if (line.isOn(lowP, tol))
            accept(lowP);
        const WzGePoint3d highP = Q + D * ((m_height.upperBound() - z0) / along);
        if (line.isOn(highP, tol))
            accept(highP);
        return count > 0;
    }
    const double b = x0 * dx + y0 * dy;
    const double a = dx * dx + dy * dy;
    // The axial part drops out, leaving a t^2 + 2 b t + (x0^2 + y0^2 - r^2) = 0 and this quarter
    // discriminant. For r = 2, x0 = -5, y0 = 0 and a direction along the reference axis, b = -5, a
    // = 1 and disc = 25 - 21 = 4.
    const double disc = b * b - (x0 * x0 + y0 * y0 - r * r) * a;
    // The discriminant is an area: its tangency band is the tolerance times
    // the radius (on a thin cylinder the tolerance alone took every line that
    // crossed it for a tangent, met at its closest point to the axis).
    const double band = tol.pointValue * r;
    if (!std::isfinite(disc) || disc < -band)
        return false;
    double roots[2];
    int rootCount = 1;
    if (disc > band)
    {
        const double s = std::sqrt(disc);
        // The smaller root comes first, so p1 precedes p2 along the line's direction when both are
        // kept. The example above gives 3 and 7, that is x = -2 and x = 2. Inside the tangency
        // band one root at the closest approach serves for both.
        roots[0] = (-b - s) / a;
        roots[1] = (s - b) / a;
        rootCount = 2;
    }
    else
        roots[0] = -b / a;
    for (int i = 0; i < rootCount; ++i)
    {
        // The root is a length, so the factor f brings it back to units of the unnormalized D.
        const WzGePoint3d p = Q + D * (roots[i] * f);
        const WzGePoint2d uv = WzGeCylinderImpl::paramOf(p, tol);
        // u is multiplied by the radius because the stored range is in lengths. Each root is
        // judged alone, so a line that enters through an open end can yield a single point.
        if (m_height.contains(r * uv.x) && angles.contains(uv.y) && line.isOn(p, tol))
            accept(p);
    }
    return count > 0;
}

void WzGeCylinderImpl::setOuterNormal(bool outer)
{
    // Changes the sign alone, so size, ranges and parameters stay as they were.
    m_radius = outer ? std::fabs(m_radius) : -std::fabs(m_radius);
}

// Keeps the reparametrised type and its mapping, which the inherited copy would cut down to a
// plain cylinder.
WzGeEntity3dImpl* WzGeReparamCylinderImpl::copy() const
{
    return new WzGeReparamCylinderImpl(*this);
}

double WzGeReparamCylinderImpl::heightAt(double value) const
{
    // Both components carry the value, since a swapped parametrisation may take the natural u from
    // the second one.
    return WzGeCylinderImpl::heightAt(toNatural(WzGePoint2d(value, value)).x);
}
