/*
 * Holds the sphere's parametrisation and the calculations on it. evalPoint maps latitude and
 * longitude to a point and paramOf inverts it, so their sign conventions, including the reversed v
 * direction, must change together. The radius keeps its sign as the marker for the side of the
 * normals, and the geometry uses its magnitude. The angle ranges bound the patch for the envelope,
 * the closure test and the placing of longitudes, but neither evalPoint nor intersectWith clips to
 * them.
 */
#include "geometry/surfaces/WzGeSphereImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"

namespace
{
bool finitePoint(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

bool finiteVector(const WzGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

WzGeSphereImpl::WzGeSphereImpl(double radius, const WzGePoint3d& center)
{
    set(radius, center);
}

bool WzGeSphereImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kSphere || WzGeSurfaceImpl::isKindOf(kind);
}

WzGeEntityKind WzGeSphereImpl::type() const
{
    return kSphere;
}

WzGeEntity3dImpl* WzGeSphereImpl::copy() const
{
    return new WzGeSphereImpl(*this);
}

bool WzGeSphereImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    // The type has to match before the cast below is valid.
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeSphereImpl&>(other);
    WzGeInterval u1, v1, u2, v2;
    getEnvelope(u1, v1);
    o.getEnvelope(u2, v2);
    auto near = [&](double a, double b) { return std::fabs(a - b) <= tol.pointValue; };
    // The signed radii are compared, so spheres of radius 2 and -2 differ: they cover the same
    // points with opposite normals. Angles are held to the same point tolerance as lengths.
    if (!near(m_radius, o.m_radius) || !near(u1.lowerBound(), u2.lowerBound()) ||
        !near(u1.upperBound(), u2.upperBound()) || !near(v1.lowerBound(), v2.lowerBound()) ||
        !near(v1.upperBound(), v2.upperBound()))
        return false;
    return m_center.isEqualTo(o.m_center, tol) && m_north.isEqualTo(o.m_north, tol) && m_ref.isEqualTo(o.m_ref, tol) &&
           m_reverseV == o.m_reverseV;
}

// Uses only the direction from the centre, so a point off the sphere gets the parameters of its
// radial projection.
WzGePoint2d WzGeSphereImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance&) const
{
    const WzGeVector3d z = m_ref.crossProduct(m_north);
    WzGeMatrix3d frame;
    frame.setCoordSystem(m_center, m_ref, m_north, z);
    WzGeVector3d local = frame.inverse().multiplyPoint(point) - WzGePoint3d::kOrigin;
    local.normalize(); // the centre itself reports 5
    // After normalising, the component along north is the sine of the latitude. The clamp keeps a
    // rounding excess such as 1.0000000000000002 from turning asin into NaN.
    const double u = std::asin(std::clamp(local.y, -1.0, 1.0));
    double angle = 0.0;
    const double a = WzGeVector3d(local.x, 0.0, local.z).length();
    // On the north axis there is no longitude to measure, and the angle stays 0.
    if (std::fabs(a) > 1e-10)
    {
        // acos gives only 0 to pi, so the sign comes from local.z. evalPoint subtracts z times
        // sin(v), hence negative z means positive longitude: on the default sphere (0, 0, -1)
        // yields pi/2 and (0, 0, 1) yields -pi/2.
        angle = std::acos(std::clamp(local.x / a, -1.0, 1.0));
        if (angle >= kWzGePi - 1e-10)
            angle -= kWzGeTwoPi;
        if (!(local.z < -1e-10))
            angle = -angle;
    }
    // Mirrors the negation in evalPoint, and must precede the placement in the stored range, which
    // is expressed in the reversed direction.
    if (m_reverseV)
        angle = -angle;
    return WzGePoint2d(u, placeAngleInWindow(angle, m_startV, m_endV));
}

void WzGeSphereImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    u.set(m_startU, m_endU);
    v.set(m_startV, m_endV);
}

bool WzGeSphereImpl::isClosedInU(const WzGeTolerance&) const
{
    // Latitude runs from pole to pole and does not come back to its start.
    return false;
}

bool WzGeSphereImpl::isClosedInV(const WzGeTolerance& tol) const
{
    return isClosed(tol);
}

WzGePoint3d WzGeSphereImpl::evalPoint(const WzGePoint2d& param) const
{
    const double v = m_reverseV ? -param.y : param.y;
    const double u = param.x;
    const WzGeVector3d z = m_ref.crossProduct(m_north);
    const double r = std::fabs(m_radius);
    // On the default sphere u = 0, v = pi/2 gives (0, 0, -1), and u = pi/2 gives the north pole
    // for any v.
    return m_center + (m_ref * (std::cos(u) * std::cos(v)) + m_north * std::sin(u) - z * (std::cos(u) * std::sin(v))) * r;
}

WzGePoint3d WzGeSphereImpl::evalPoint(const WzGePoint2d& param, int, WzArray<WzGeVector3d>& derivatives,
                                      WzGeVector3d& normal) const
{
    const WzGePoint3d p = evalPoint(param);
    // Taken from the point rather than the radius, so it is the zero vector for a sphere of radius
    // 0.
    normal = isOuterNormal() ? p - m_center : m_center - p;
    WzGeStatus status = kGeOk;
    normal.normalize(WzGeSettings::zeroTolerance, status);
    derivatives.clear();
    return p;
}

int WzGeSphereImpl::setReparameterization(bool swapUV, double uScale, double vScale, double uOffset, double vOffset,
                                          WzGeSurfaceImpl*& pResult)
{
    return wzGeSetReparameterization<WzGeSphereImpl, WzGeReparamSphereImpl>(*this, swapUV, uScale, vScale, uOffset,
                                                                            vOffset, pResult);
}

bool WzGeSphereImpl::setEnvelope(const WzGeInterval& u, const WzGeInterval& v)
{
    // Bounds are stored as they come, without a check of order or extent.
    setAnglesInU(u.lowerBound(), u.upperBound());
    setAnglesInV(v.lowerBound(), v.upperBound());
    return true;
}

double WzGeSphereImpl::radius() const
{
    return std::fabs(m_radius);
}

WzGePoint3d WzGeSphereImpl::center() const
{
    return m_center;
}

void WzGeSphereImpl::getAnglesInU(double& start, double& end) const
{
    start = m_startU;
    end = m_endU;
}

void WzGeSphereImpl::getAnglesInV(double& start, double& end) const
{
    start = m_startV;
    end = m_endV;
}

WzGeVector3d WzGeSphereImpl::northAxis() const
{
    return m_north;
}

WzGeVector3d WzGeSphereImpl::refAxis() const
{
    return m_ref;
}

WzGePoint3d WzGeSphereImpl::northPole() const
{
    return m_center + m_north * std::fabs(m_radius);
}

WzGePoint3d WzGeSphereImpl::southPole() const
{
    return m_center - m_north * std::fabs(m_radius);
}

bool WzGeSphereImpl::isOuterNormal() const
{
    // A negative radius and a reversed normal cancel out: radius -2 points inward, and outward
    // once reversed. Radius 0 is reported as not outer either way.
    return (isNormalReversed() ? -m_radius : m_radius) > 0.0;
}

bool WzGeSphereImpl::isClosed(const WzGeTolerance&) const
{
    // The tolerance is not applied: the range must reach a full turn. A range whose end lies below
    // its start counts as open.
    return !(m_endV - m_startV < kWzGeTwoPi);
}

WzGeSphereImpl& WzGeSphereImpl::setRadius(double radius)
{
    m_radius = radius;
    return *this;
}

WzGeSphereImpl& WzGeSphereImpl::setAnglesInU(double start, double end)
{
    m_startU = start;
    m_endU = end;
    return *this;
}

WzGeSphereImpl& WzGeSphereImpl::setAnglesInV(double start, double end)
{
    m_startV = start;
    m_endV = end;
    return *this;
}

WzGeSphereImpl& WzGeSphereImpl::set(double radius, const WzGePoint3d& center, const WzGeVector3d& northAxis,
                                    const WzGeVector3d& refAxis, double startAngleU, double endAngleU,
                                    double startAngleV, double endAngleV)
{
    // Everything is checked before the first member is written, so a refused call leaves the
    // sphere whole when the handler returns.
    if (!std::isfinite(radius) || !finitePoint(center) || !finiteVector(northAxis) || !finiteVector(refAxis) ||
        !std::isfinite(startAngleU) || !std::isfinite(endAngleU) || !std::isfinite(startAngleV) ||
        !std::isfinite(endAngleV))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    m_radius = radius;
    m_center = center;
    m_north = northAxis;
    m_north.normalize();
    m_ref = refAxis;
    m_ref.normalize();
    // A new definition starts with the normal v direction, so a reversal has to be set after this
    // call.
    m_reverseV = false;
    setAnglesInU(startAngleU, endAngleU);
    setAnglesInV(startAngleV, endAngleV);
    return *this;
}

WzGeSphereImpl& WzGeSphereImpl::set(double radius, const WzGePoint3d& center)
{
    return set(radius, center, WzGeVector3d::kYAxis, WzGeVector3d::kXAxis, -kWzGePi / 2.0, kWzGePi / 2.0, -kWzGePi,
               kWzGePi);
}

bool WzGeSphereImpl::intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                                   const WzGeTolerance& tol) const
{
    count = 0;
    p1 = WzGePoint3d::kOrigin;
    p2 = WzGePoint3d::kOrigin;
    // A zero direction would report the line's point twice.
    if (line.rawDirection().isZeroLength(WzGeSettings::defaultTolerance))
        return false;
    const WzGeVector3d d = line.direction();
    const WzGePoint3d q = line.pointOnLine();
    const WzGeVector3d w = q - m_center;
    const double b = w.dotProduct(d);
    // Compare lengths, not squares, so small spheres are not all tangent.
    const double r = std::fabs(m_radius);
    // The distance from the centre to the line, by Pythagoras. Rounding can push the difference
    // just below zero for a line through the centre, which max() absorbs before the root.
    const double dist = std::sqrt(std::max(0.0, w.lengthSqrd() - b * b));
    // The factored form of r * r - dist * dist, which loses less precision when the two are close.
    const double disc = (r - dist) * (r + dist);
    // An overflow or NaN in the inputs ends up in disc and counts as no intersection.
    if (!std::isfinite(disc) || dist - r > tol.pointValue)
        return false;
    if (std::fabs(dist - r) <= tol.pointValue)
    {
        count = 1;
        // The foot of the perpendicular from the centre, which may lie off the sphere by up to the
        // tolerance.
        p1 = q - d * b;
        return true;
    }
    // For a non-negative tolerance the tests above leave dist below r, so disc is positive here.
    const double root = std::sqrt(disc);
    count = 2;
    // p1 lies further along the line's direction than p2. For the unit sphere at the origin, q =
    // (-3, 0.6, 0) and d = (1, 0, 0): b = -3, dist = 0.6, disc = 0.64, root = 0.8, so p1 = (0.8,
    // 0.6, 0) and p2 = (-0.8, 0.6, 0).
    p1 = q + d * (root - b);
    p2 = q + d * (-b - root);
    return true;
}

bool WzGeSphereImpl::isReverseV() const
{
    return m_reverseV;
}

WzGeSphereImpl& WzGeSphereImpl::setReverseV(bool reverse)
{
    m_reverseV = reverse;
    return *this;
}

WzGeEntity3dImpl* WzGeReparamSphereImpl::copy() const
{
    // Names the derived type, so the copy stays a reparametrised sphere instead of being cut down
    // to a plain one.
    return new WzGeReparamSphereImpl(*this);
}
