/*
 * Stores an elliptical cylinder as an origin, two perpendicular unit axes, two radii, a height
 * range and an angular range, and converts between space and the parameters (u, v). paramOf and
 * evalPoint are inverse mappings that project and intersectWith build on. The magnitude of m_major
 * scales u while its sign carries the side of the normal, so code that needs a length takes the
 * absolute value. Calls written with the class name bypass overrides in a derived class, which
 * keeps the internal arithmetic in natural parameters even for a reparametrised surface.
 */
#include "geometry/surfaces/WzGeEllipCylinderImpl.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/surfaces/WzGeCylinderImpl.h"
#include "geometry/surfaces/WzGeSurfaceChecks.h"

namespace
{
// When the handler returns, control goes back to the caller, which then keeps its old state or
// gives a fallback value.
void reportBadEllipCylinderInput()
{
    WzGeSettings::errorHandler(eInvalidInput);
}
} // namespace

WzGeEllipCylinderImpl::WzGeEllipCylinderImpl(double minorRadius, double majorRadius, const WzGePoint3d& origin,
                                             const WzGeVector3d& axis, const WzGeVector3d& majorAxis,
                                             const WzGeInterval& height, double startAngle, double endAngle)
{
    // A positive zero has a clear sign bit, so setMajorRadius, which keeps the stored sign, starts
    // a new surface with outward normals.
    m_minor = 0.0;
    m_major = 0.0;
    set(minorRadius, majorRadius, origin, axis, majorAxis, height, startAngle, endAngle);
}

bool WzGeEllipCylinderImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kEllipCylinder || WzGeSurfaceImpl::isKindOf(kind);
}

WzGeEntityKind WzGeEllipCylinderImpl::type() const
{
    return kEllipCylinder;
}

WzGeEntity3dImpl* WzGeEllipCylinderImpl::copy() const
{
    return new WzGeEllipCylinderImpl(*this);
}

// The type test comes first because the static_cast below depends on it. Radii and envelopes are
// compared within the caller's tolerance, directions and origin within the default one.
bool WzGeEllipCylinderImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeEllipCylinderImpl&>(other);
    WzGeInterval u1, v1, u2, v2;
    WzGeEllipCylinderImpl::getEnvelope(u1, v1);
    o.WzGeEllipCylinderImpl::getEnvelope(u2, v2);
    // A NaN difference fails both comparisons, so it counts as unequal.
    auto near = [&](double a, double b) { return a - b >= -tol.pointValue && a - b <= tol.pointValue; };
    // m_major is compared with its sign, so two surfaces that differ only in the side of their
    // normals are unequal unless the radius is within half the tolerance.
    if (!near(m_minor, o.m_minor) || !near(m_major, o.m_major) || !near(u1.lowerBound(), u2.lowerBound()) ||
        !near(u1.upperBound(), u2.upperBound()) || !near(v1.lowerBound(), v2.lowerBound()) ||
        !near(v1.upperBound(), v2.upperBound()))
        return false;
    const WzGeTolerance& def = WzGeSettings::defaultTolerance;
    return m_axis.isEqualTo(o.m_axis, def) && m_majorAxis.isEqualTo(o.m_majorAxis, def) &&
           m_origin.isEqualTo(o.m_origin, def);
}

// Splits the offset from the origin into a height and a foot in the section plane, then divides
// each foot component by its radius before taking the angle. With radii 4 (major) and 2 (minor), a
// point at height 8 whose foot is 2 along the minor axis gives u = 8 / 4 = 2 and v = atan2(1, 0) =
// pi / 2.
WzGePoint2d WzGeEllipCylinderImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance&) const
{
    if (!wzGeIsFinite(point))
    {
        reportBadEllipCylinderInput();
        return WzGePoint2d();
    }
    const double a = std::fabs(m_major);
    const WzGeVector3d d = point - m_origin;
    const double h = d.dotProduct(m_axis);
    // The foot along the axis on the plane of the section at height 0.
    const WzGeVector3d foot = d - m_axis * h;
    // A point on the axis has no direction about it and keeps v = 0.
    double v = 0.0;
    if (!foot.isZeroLength())
    {
        v = std::atan2(foot.dotProduct(minorAxis()) / m_minor, foot.dotProduct(m_majorAxis) / a);
        // atan2 can return -pi for a negative zero in its first argument; folding it to pi gives
        // the seam a single value.
        if (v <= -kWzGePi)
            v = kWzGePi;
    }
    return WzGePoint2d(h / a, v);
}

// Heights are stored as lengths, so u is derived on each call: height 0 to 8 is u 0 to 2 at major
// radius 4, and u 0 to 4 after the radius becomes 2. A height open at either end gives a wholly
// unbounded u.
void WzGeEllipCylinderImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    const double a = std::fabs(m_major);
    if (m_height.isBounded())
        u = WzGeInterval(m_height.lowerBound() / a, m_height.upperBound() / a, 1e-12);
    else
        u = WzGeInterval(1e-12);
    v.set(m_start, m_end);
}

bool WzGeEllipCylinderImpl::isClosedInU(const WzGeTolerance&) const
{
    return false;
}

bool WzGeEllipCylinderImpl::isClosedInV(const WzGeTolerance&) const
{
    return isClosed();
}

WzGePoint3d WzGeEllipCylinderImpl::evalPoint(const WzGePoint2d& param) const
{
    if (!wzGeIsFinite(param))
    {
        reportBadEllipCylinderInput();
        return m_origin;
    }
    const double a = std::fabs(m_major);
    return m_origin + m_axis * (a * param.x) + m_majorAxis * (a * std::cos(param.y)) +
           minorAxis() * (m_minor * std::sin(param.y));
}

// Derivatives are not supplied whatever order is asked for; only the point and a unit normal come
// back.
WzGePoint3d WzGeEllipCylinderImpl::evalPoint(const WzGePoint2d& param, int, WzArray<WzGeVector3d>& derivatives,
                                             WzGeVector3d& normal) const
{
    const WzGePoint3d p = WzGeEllipCylinderImpl::evalPoint(param);
    WzGeStatus status = kGeOk;
    WzGeVector3d tangent =
        m_majorAxis * (-std::fabs(m_major) * std::sin(param.y)) + minorAxis() * (m_minor * std::cos(param.y));
    tangent.normalize(WzGeSettings::zeroTolerance, status);
    // The tangent follows increasing v. With the axis along Z and the major axis along X, the
    // tangent at v = 0 is Y, and (-Z) x Y = X points away from the axis.
    normal = isOuterNormal() ? (-m_axis).crossProduct(tangent) : m_axis.crossProduct(tangent);
    normal.normalize(WzGeSettings::zeroTolerance, status);
    derivatives.clear();
    return p;
}

bool WzGeEllipCylinderImpl::project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance&) const
{
    // Tested here so that a non-finite point returns false without the error report that paramOf
    // would make.
    if (!wzGeIsFinite(point))
        return false;
    const WzGePoint2d uv = WzGeEllipCylinderImpl::paramOf(point, WzGeSettings::defaultTolerance);
    WzGeInterval u, v;
    WzGeEllipCylinderImpl::getEnvelope(u, v);
    // Only the height is tested; a point beyond the angular range is still projected. With major
    // radius 5 and height 0 to 10, u runs from 0 to 2, and a point at height 12 has u = 2.4 and is
    // refused.
    if (!u.contains(uv.x))
        return false;
    projected = WzGeEllipCylinderImpl::evalPoint(uv);
    return true;
}

int WzGeEllipCylinderImpl::setReparameterization(bool swapUV, double uScale, double vScale, double uOffset,
                                                 double vOffset, WzGeSurfaceImpl*& pResult)
{
    return wzGeSetReparameterization<WzGeEllipCylinderImpl, WzGeReparamEllipCylinderImpl>(
        *this, swapUV, uScale, vScale, uOffset, vOffset, pResult);
}

bool WzGeEllipCylinderImpl::setEnvelope(const WzGeInterval& u, const WzGeInterval& v)
{
    const double a = std::fabs(m_major);
    // Undoes the division in getEnvelope: at major radius 4, u from 0 to 2 becomes height 0 to 8.
    setHeight(WzGeInterval(a * u.lowerBound(), a * u.upperBound(), 1e-12));
    setAngles(v.lowerBound(), v.upperBound());
    return true;
}

double WzGeEllipCylinderImpl::radiusRatio() const
{
    return m_minor / std::fabs(m_major);
}

double WzGeEllipCylinderImpl::minorRadius() const
{
    return m_minor;
}

double WzGeEllipCylinderImpl::majorRadius() const
{
    return std::fabs(m_major);
}

WzGePoint3d WzGeEllipCylinderImpl::origin() const
{
    return m_origin;
}

void WzGeEllipCylinderImpl::getAngles(double& start, double& end) const
{
    start = m_start;
    end = m_end;
}

void WzGeEllipCylinderImpl::getHeight(WzGeInterval& height) const
{
    height = m_height;
}

double WzGeEllipCylinderImpl::heightAt(double u) const
{
    return std::fabs(m_major) * u;
}

WzGeVector3d WzGeEllipCylinderImpl::axisOfSymmetry() const
{
    return m_axis;
}

WzGeVector3d WzGeEllipCylinderImpl::majorAxis() const
{
    return m_majorAxis;
}

WzGeVector3d WzGeEllipCylinderImpl::minorAxis() const
{
    return m_axis.crossProduct(m_majorAxis);
}

// The reversed flag and the sign of m_major cancel each other: a negative radius on a reversed
// surface again means outward normals.
bool WzGeEllipCylinderImpl::isOuterNormal() const
{
    return isNormalReversed() ? m_major < 0.0 : m_major >= 0.0;
}

// The test is one-sided, so a span longer than a full turn is closed as well.
bool WzGeEllipCylinderImpl::isClosed() const
{
    return (m_end - m_start) - kWzGeTwoPi >= -1e-10;
}

WzGeEllipCylinderImpl& WzGeEllipCylinderImpl::setMinorRadius(double radius)
{
    if (!std::isfinite(radius) || radius == 0.0)
    {
        reportBadEllipCylinderInput();
        return *this;
    }
    m_minor = std::fabs(radius);
    return *this;
}

WzGeEllipCylinderImpl& WzGeEllipCylinderImpl::setMajorRadius(double radius)
{
    // u is measured in major radii (a subnormal one overflows its inverse).
    if (!std::isnormal(radius))
    {
        reportBadEllipCylinderInput();
        return *this;
    }
    // The sign of the argument is dropped and the stored one kept: with -4 stored, a radius of 3
    // or -3 becomes -3 and the normals stay inward.
    m_major = std::signbit(m_major) ? -std::fabs(radius) : std::fabs(radius);
    return *this;
}

WzGeEllipCylinderImpl& WzGeEllipCylinderImpl::setAngles(double a, double b)
{
    if (!wzGeSetSweep(a, b, m_start, m_end))
        reportBadEllipCylinderInput();
    return *this;
}

WzGeEllipCylinderImpl& WzGeEllipCylinderImpl::setHeight(const WzGeInterval& height)
{
    if (!wzGeIsFinite(height))
    {
        reportBadEllipCylinderInput();
        return *this;
    }
    m_height = height;
    WzGeInterval u, v;
    WzGeEllipCylinderImpl::getEnvelope(u, v);
    // Dividing by a positive radius keeps the order of the bounds, so u shows whether the heights
    // were reversed: 5 to 1 is stored as 1 to 5.
    if (u.isBounded() && u.lowerBound() > u.upperBound())
        m_height.set(m_height.upperBound(), m_height.lowerBound());
    return *this;
}

// Everything is checked before the first assignment, because the setters below report and skip one
// value at a time and would otherwise leave a mixture of old and new.
WzGeEllipCylinderImpl& WzGeEllipCylinderImpl::set(double minorRadius, double majorRadius, const WzGePoint3d& origin,
                                                  const WzGeVector3d& axis, const WzGeVector3d& majorAxis,
                                                  const WzGeInterval& height, double startAngle, double endAngle)
{
    if (!std::isfinite(minorRadius) || !std::isnormal(majorRadius) || minorRadius == 0.0 ||
        !wzGeIsFinite(origin) || !wzGeIsFinite(axis) || !wzGeIsFinite(majorAxis) || !wzGeIsFinite(height) ||
        !std::isfinite(startAngle) || !std::isfinite(endAngle) || axis.isZeroLength() || majorAxis.isZeroLength())
    {
        reportBadEllipCylinderInput();
        return *this;
    }
    m_origin = origin;
    setMinorRadius(minorRadius);
    // Must come before setHeight, which divides by this radius. In the constructor it is still 0,
    // and heights 5 and 1 would both become infinite, hiding that they are reversed.
    setMajorRadius(majorRadius);
    setHeight(height);
    setAngles(startAngle, endAngle);
    m_majorAxis = majorAxis;
    m_majorAxis.normalize();
    // The major axis keeps its direction and the axis gives way: the double cross product leaves
    // the part of it perpendicular to the major axis, so (1, 0, 1) with major axis (1, 0, 0)
    // becomes (0, 0, 1). For parallel inputs that product would be zero, so some perpendicular is
    // taken.
    m_axis = axis.isParallelTo(m_majorAxis) ? m_majorAxis.perpVector()
                                            : m_majorAxis.crossProduct(axis).crossProduct(m_majorAxis);
    m_axis.normalize();
    return *this;
}

WzGeEllipCylinderImpl& WzGeEllipCylinderImpl::set(double minorRadius, double majorRadius, const WzGePoint3d& origin,
                                                  const WzGeVector3d& axis)
{
    // The axis is checked here because perpVector is taken from it before the full set can examine
    // it.
    if (!wzGeIsFinite(axis) || axis.isZeroLength())
    {
        reportBadEllipCylinderInput();
        return *this;
    }
    return set(minorRadius, majorRadius, origin, axis, axis.perpVector(), WzGeInterval(1e-12), -kWzGePi, kWzGePi);
}

bool WzGeEllipCylinderImpl::intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1,
                                          WzGePoint3d& p2, const WzGeTolerance& tol) const
{
    count = 0;
    p1 = WzGePoint3d::kOrigin;
    p2 = WzGePoint3d::kOrigin;
    // The axis is scaled by the major radius as the section is: unscaled, a
    // wide section squeezed the line's direction towards the axis, and a line
    // well across the surface passed for one parallel to it.
    const double a = std::fabs(m_major);
    // Maps the unit cylinder about Z onto this surface. The signed m_major mirrors X for inward
    // normals, which leaves the unit circle as a set unchanged.
    WzGeMatrix3d toSurface;
    toSurface.setCoordSystem(m_origin, m_majorAxis * m_major, minorAxis() * m_minor, m_axis * a);
    const WzGeMatrix3d toUnit = toSurface.inverse();
    // Heights are divided by the same factor that scales Z, so they bound the unit cylinder
    // exactly where they bound this one.
    WzGeInterval height(m_height.tolerance() / a);
    if (m_height.isBoundedBelow())
        height.setLower(m_height.lowerBound() / a);
    if (m_height.isBoundedAbove())
        height.setUpper(m_height.upperBound() / a);
    // transformBy changes the entity it is called on, so a copy is mapped and the caller's line
    // stays as it was.
    std::unique_ptr<WzGeEntity3dImpl> local(line.copy());
    if (!local)
        return false;
    local->transformBy(toUnit);
    const WzGeCylinderImpl unit(1.0, WzGePoint3d::kOrigin, WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, height,
                                -kWzGePi, kWzGePi);
    int found = 0;
    WzGePoint3d q1, q2;
    unit.intersectWith(static_cast<const WzGeLinearEnt3dImpl&>(*local), found, q1, q2, tol);
    local.reset();
    WzGeInterval angles(m_start, m_end, 1e-12);
    // A full default turn accepts any angle, so the interval is left unbounded and rounding at the
    // seam cannot drop a hit.
    if (m_start == -kWzGePi && m_end == kWzGePi)
        angles = WzGeInterval(1e-12);
    for (int i = 0; i < found && i < 2; ++i)
    {
        const WzGePoint3d p = toSurface.multiplyPoint(i == 0 ? q1 : q2);
        // The angle is taken from the mapped-back point because an inward surface mirrors the unit
        // frame: pi / 4 there is 3 pi / 4 here.
        if (!angles.contains(WzGeEllipCylinderImpl::paramOf(p, WzGeSettings::defaultTolerance).y))
            continue;
        // If only the second hit passes the angle test it lands in p1, so the first `count` points
        // are the valid ones.
        if (count == 0)
            p1 = p;
        else
            p2 = p;
        ++count;
    }
    return count > 0;
}

// Changes only the sign of the radius, not the reversed flag: on a reversed surface, passing true
// makes isOuterNormal answer false.
void WzGeEllipCylinderImpl::setOuterNormal(bool outer)
{
    m_major = outer ? std::fabs(m_major) : -std::fabs(m_major);
}

WzGeEntity3dImpl* WzGeReparamEllipCylinderImpl::copy() const
{
    return new WzGeReparamEllipCylinderImpl(*this);
}

// A reparametrisation may swap u and v, so the value fills both slots and the natural u is found
// whichever one it comes from.
double WzGeReparamEllipCylinderImpl::heightAt(double value) const
{
    return WzGeEllipCylinderImpl::heightAt(toNatural(WzGePoint2d(value, value)).x);
}
