#include "geometry/surfaces/WzGePlaneImpl.h"

#include <cmath>

#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"

namespace
{
WzGeVector3d unit(const WzGeVector3d& v)
{
    return v.normal(); // a zero vector reports 5
}
} // namespace

// ---------------------------------------------------------------------------
// Planar entity

bool WzGePlanarEntImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kPlanarEnt || WzGeSurfaceImpl::isKindOf(kind);
}

WzGeEntityKind WzGePlanarEntImpl::type() const
{
    return kPlanarEnt;
}

WzGeEntity3dImpl* WzGePlanarEntImpl::copy() const
{
    reportNotImplemented("WzGePlanarEntImpl::copy", type());
    return nullptr;
}

bool WzGePlanarEntImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGePlanarEntImpl&>(other);
    return m_origin.isEqualTo(o.m_origin, tol) && m_uAxis.isEqualTo(o.m_uAxis, tol) &&
           m_vAxis.isEqualTo(o.m_vAxis, tol) && m_normal.isEqualTo(o.m_normal, tol);
}

WzGeEntity3dImpl& WzGePlanarEntImpl::transformBy(const WzGeMatrix3d& m)
{
    const bool reversed = isNormalReversed();
    m_origin.transformBy(m);
    m_uAxis.transformBy(m);
    m_vAxis.transformBy(m);
    m_normal = unit(reversed ? m_uAxis.crossProduct(-m_vAxis) : m_uAxis.crossProduct(m_vAxis));
    return *this;
}

bool WzGePlanarEntImpl::isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    return std::fabs(signedDistanceTo(point)) <= tol.pointValue;
}

WzGePoint2d WzGePlanarEntImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance&) const
{
    const WzGeVector3d d = point - m_origin;
    const double uu = m_uAxis.lengthSqrd();
    const double vv = m_vAxis.lengthSqrd();
    // A zero axis gives parameter 0 along it rather than a division by zero.
    return WzGePoint2d(uu == 0.0 ? 0.0 : d.dotProduct(m_uAxis) / uu, vv == 0.0 ? 0.0 : d.dotProduct(m_vAxis) / vv);
}

bool WzGePlanarEntImpl::isNormalReversed() const
{
    WzGeVector3d natural = m_uAxis.crossProduct(m_vAxis);
    WzGeStatus status = kGeOk;
    natural.normalize(WzGeSettings::defaultTolerance, status);
    return !m_normal.isEqualTo(natural);
}

WzGeSurfaceImpl& WzGePlanarEntImpl::reverseNormal()
{
    m_normal.negate();
    return *this;
}

void WzGePlanarEntImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    u = m_uEnvelope;
    v = m_vEnvelope;
}

bool WzGePlanarEntImpl::isClosedInU(const WzGeTolerance&) const
{
    return false;
}

bool WzGePlanarEntImpl::isClosedInV(const WzGeTolerance&) const
{
    return false;
}

WzGePoint3d WzGePlanarEntImpl::evalPoint(const WzGePoint2d& param, int, WzArray<WzGeVector3d>& derivatives,
                                         WzGeVector3d& normal) const
{
    normal = m_normal;
    derivatives.clear();
    return evalPoint(param);
}

WzGePoint3d WzGePlanarEntImpl::evalPoint(const WzGePoint2d& param) const
{
    return m_origin + m_uAxis * param.x + m_vAxis * param.y;
}

bool WzGePlanarEntImpl::project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance&) const
{
    projected = point + m_normal * (m_origin - point).dotProduct(m_normal);
    return true;
}

bool WzGePlanarEntImpl::setEnvelope(const WzGeInterval& u, const WzGeInterval& v)
{
    m_uEnvelope = u;
    m_vEnvelope = v;
    return true;
}

bool WzGePlanarEntImpl::intersectWith(const WzGeLinearEnt3dImpl& line, WzGePoint3d& point,
                                      const WzGeTolerance& tol) const
{
    const WzGePoint3d p = line.pointOnLine();
    const WzGeVector3d d = line.direction();
    const double u = m_normal.dotProduct(d);
    if (-tol.pointValue <= u && u <= tol.pointValue)
        return false;
    point = p + d * (m_normal.dotProduct(m_origin - p) / u);
    return line.isOn(point, tol);
}

WzGePoint3d WzGePlanarEntImpl::closestPointTo(const WzGeLinearEnt3dImpl& line, WzGePoint3d& pointOnLine,
                                              const WzGeTolerance& tol) const
{
    if (intersectWith(line, pointOnLine, tol))
        return pointOnLine;
    WzGeInterval interval(1e-12);
    line.getInterval(interval);
    const WzGePoint3d atLower = line.evalPoint(interval.lowerBound());
    const WzGePoint3d atUpper = line.evalPoint(interval.upperBound());
    const bool lowerNearer = std::fabs(signedDistanceTo(atLower)) < std::fabs(signedDistanceTo(atUpper));
    pointOnLine = lowerNearer ? atLower : atUpper;
    WzGePoint3d result;
    project(pointOnLine, result, WzGeSettings::defaultTolerance);
    return result;
}

WzGePoint3d WzGePlanarEntImpl::closestPointTo(const WzGePlanarEntImpl& other, WzGePoint3d& pointOnOther,
                                              const WzGeTolerance& tol) const
{
    double a1, b1, c1, d1;
    double a2, b2, c2, d2;
    getCoefficients(a1, b1, c1, d1);
    other.getCoefficients(a2, b2, c2, d2);
    const WzGeVector3d n1(a1, b1, c1);
    const WzGeVector3d n2(a2, b2, c2);
    const double h = n2.dotProduct(n2);
    const double l = n1.dotProduct(n1);
    const double e = n1.dotProduct(n2);
    const double m = h * l - e * e;
    if (std::fabs(m) > tol.pointValue)
    {
        const double x = (l * d2 - e * d1) / m;
        const double y = (h * d1 - e * d2) / m;
        const WzGePoint3d common = WzGePoint3d::kOrigin - (n2 * x + n1 * y);
        pointOnOther = common;
        return common;
    }
    const double r = std::fabs(signedDistanceTo(other.m_origin)) - std::fabs(other.signedDistanceTo(m_origin));
    WzGePoint3d result;
    if (r < -tol.pointValue)
    {
        result = m_origin;
        other.project(m_origin, pointOnOther, WzGeSettings::defaultTolerance);
    }
    else
    {
        pointOnOther = other.m_origin;
        project(other.m_origin, result, WzGeSettings::defaultTolerance);
    }
    return result;
}

bool WzGePlanarEntImpl::isParallelTo(const WzGePlanarEntImpl& other, const WzGeTolerance& tol) const
{
    return m_normal.isParallelTo(other.m_normal, tol);
}

bool WzGePlanarEntImpl::isParallelTo(const WzGeLinearEnt3dImpl& line, const WzGeTolerance& tol) const
{
    return m_normal.isPerpendicularTo(line.rawDirection(), tol);
}

bool WzGePlanarEntImpl::isPerpendicularTo(const WzGePlanarEntImpl& other, const WzGeTolerance& tol) const
{
    return m_normal.isPerpendicularTo(other.m_normal, tol);
}

bool WzGePlanarEntImpl::isPerpendicularTo(const WzGeLinearEnt3dImpl& line, const WzGeTolerance& tol) const
{
    return m_normal.isParallelTo(line.rawDirection(), tol);
}

bool WzGePlanarEntImpl::isCoplanarTo(const WzGePlanarEntImpl& other, const WzGeTolerance& tol) const
{
    return m_normal.isParallelTo(other.m_normal, tol) &&
           std::fabs((m_origin - other.m_origin).dotProduct(m_normal)) <= tol.pointValue;
}

void WzGePlanarEntImpl::get(WzGePoint3d& uPoint, WzGePoint3d& origin, WzGePoint3d& vPoint) const
{
    uPoint = m_origin + m_uAxis;
    origin = m_origin;
    vPoint = m_origin + m_vAxis;
}

void WzGePlanarEntImpl::get(WzGePoint3d& origin, WzGeVector3d& uAxis, WzGeVector3d& vAxis) const
{
    origin = m_origin;
    uAxis = m_uAxis;
    vAxis = m_vAxis;
}

WzGePoint3d WzGePlanarEntImpl::pointOnPlane() const
{
    return m_origin;
}

WzGeVector3d WzGePlanarEntImpl::normal() const
{
    return m_normal;
}

void WzGePlanarEntImpl::getCoefficients(double& a, double& b, double& c, double& d) const
{
    a = m_normal.x;
    b = m_normal.y;
    c = m_normal.z;
    d = -m_normal.dotProduct(m_origin - WzGePoint3d::kOrigin);
}

void WzGePlanarEntImpl::getCoordSystem(WzGePoint3d& origin, WzGeVector3d& uAxis, WzGeVector3d& vAxis) const
{
    origin = m_origin;
    uAxis = unit(m_uAxis);
    vAxis = unit(m_vAxis);
}

double WzGePlanarEntImpl::signedDistanceTo(const WzGePoint3d& point) const
{
    return (point - m_origin).dotProduct(m_normal);
}

bool WzGePlanarEntImpl::intersectWith(const WzGePoint3d& point, const WzGeVector3d& direction, WzGePoint3d& result,
                                      double tol) const
{
    const double d = m_normal.dotProduct(direction);
    if (tol > std::fabs(d) || d == 0.0)
        return false;
    result = point + direction * ((m_origin - point).dotProduct(m_normal) / d);
    return true;
}

// ---------------------------------------------------------------------------
// Plane

WzGePlaneImpl::WzGePlaneImpl()
{
    set(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis);
}

bool WzGePlaneImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kPlane || WzGePlanarEntImpl::isKindOf(kind);
}

WzGeEntityKind WzGePlaneImpl::type() const
{
    return kPlane;
}

WzGeEntity3dImpl* WzGePlaneImpl::copy() const
{
    return new WzGePlaneImpl(*this);
}

bool WzGePlaneImpl::intersectWith(const WzGePlaneImpl& other, WzGeLine3d& line, const WzGeTolerance& tol) const
{
    const WzGeVector3d dir = m_normal.crossProduct(other.m_normal);
    if (dir.isZeroLength(tol))
        return false;
    const WzGeVector3d w = unit(m_normal.crossProduct(dir));
    const double l = other.m_normal.dotProduct(other.m_origin - m_origin);
    line.set(m_origin + w * (l / other.m_normal.dotProduct(w)), dir);
    return true;
}

WzGePlaneImpl& WzGePlaneImpl::set(const WzGePoint3d& origin, const WzGeVector3d& uAxis, const WzGeVector3d& vAxis)
{
    m_origin = origin;
    m_uAxis = uAxis;
    m_vAxis = vAxis;
    // Normalised again: axes that are not perpendicular still give a unit normal.
    m_normal = unit(unit(uAxis).crossProduct(unit(vAxis)));
    return *this;
}

WzGePlaneImpl& WzGePlaneImpl::set(double a, double b, double c, double d)
{
    const WzGeVector3d n(a, b, c);
    m_normal = unit(n);
    const double nn = n.lengthSqrd();
    // The point of a x + b y + c z + d = 0 nearest the world origin.
    m_origin = nn == 0.0 ? WzGePoint3d::kOrigin : WzGePoint3d::kOrigin + n * (-d / nn);
    m_uAxis = n.perpVector();
    m_vAxis = n.crossProduct(m_uAxis);
    return *this;
}

WzGePlaneImpl& WzGePlaneImpl::set(const WzGePoint3d& uPoint, const WzGePoint3d& origin, const WzGePoint3d& vPoint)
{
    return set(origin, uPoint - origin, vPoint - origin);
}

WzGePlaneImpl& WzGePlaneImpl::set(const WzGePoint3d& point, const WzGeVector3d& normal)
{
    m_origin = point;
    m_normal = unit(normal);
    m_uAxis = normal.perpVector();
    m_vAxis = normal.crossProduct(m_uAxis);
    return *this;
}
