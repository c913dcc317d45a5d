#include "geometry/surfaces/WzGeEllipConeImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeConeHeight.h"
#include "geometry/surfaces/WzGeSurfaceChecks.h"

namespace
{
void reportBadEllipConeInput()
{
    WzGeSettings::errorHandler(eInvalidInput);
}

// The eccentric angle of the radial offset `d` on the ellipse of radii a and b
// along the unit axes x and y, in (-pi, pi].
double ellipConeParam(const WzGeVector3d& d, const WzGeVector3d& x, const WzGeVector3d& y, double a, double b)
{
    const double t = std::atan2(d.dotProduct(y) / b, d.dotProduct(x) / a);
    return t <= -kWzGePi ? kWzGePi : t;
}

// The apex height a cos / sin and the parameter scale 1 / (a cos) are finite:
// no zero or subnormal factor, no overflow.
bool ellipConeDivisionsFinite(double major, double cosine, double sine)
{
    return std::isnormal(major) && std::isnormal(cosine) && std::isnormal(sine) && std::isnormal(major * cosine) &&
           std::isfinite(major * cosine / sine);
}
} // namespace

WzGeEllipConeImpl::WzGeEllipConeImpl()
{
    set(std::cos(kWzGePi / 4.0), -std::sin(kWzGePi / 4.0), WzGePoint3d::kOrigin, 1.0, 1.0, WzGeVector3d::kYAxis);
}

WzGeEllipConeImpl::WzGeEllipConeImpl(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter,
                                     double minorRadius, double majorRadius, const WzGeVector3d& axis,
                                     const WzGeVector3d& majorAxis, const WzGeInterval& height, double startAngle,
                                     double endAngle)
    : WzGeEllipConeImpl()
{
    set(cosineAngle, sineAngle, baseCenter, minorRadius, majorRadius, axis, majorAxis, height, startAngle, endAngle);
}

bool WzGeEllipConeImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kEllipCone || WzGeSurfaceImpl::isKindOf(kind);
}

WzGeEntityKind WzGeEllipConeImpl::type() const
{
    return kEllipCone;
}

WzGeEntity3dImpl* WzGeEllipConeImpl::copy() const
{
    return new WzGeEllipConeImpl(*this);
}

bool WzGeEllipConeImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeEllipConeImpl&>(other);
    WzGeInterval u1, v1, u2, v2;
    WzGeEllipConeImpl::getEnvelope(u1, v1);
    o.WzGeEllipConeImpl::getEnvelope(u2, v2);
    auto near = [&](double a, double b) { return a - b >= -tol.pointValue && a - b <= tol.pointValue; };
    if (!near(m_sine, o.m_sine) || !near(m_cosine, o.m_cosine) || !near(m_major, o.m_major) ||
        !near(m_minor, o.m_minor) || !near(u1.lowerBound(), u2.lowerBound()) ||
        !near(u1.upperBound(), u2.upperBound()) || !near(v1.lowerBound(), v2.lowerBound()) ||
        !near(v1.upperBound(), v2.upperBound()))
        return false;
    return m_axis.isEqualTo(o.m_axis, tol) && m_majorAxis.isEqualTo(o.m_majorAxis, tol) &&
           m_center.isEqualTo(o.m_center, tol);
}

WzGePoint2d WzGeEllipConeImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance&) const
{
    if (!wzGeIsFinite(point))
    {
        reportBadEllipConeInput();
        return WzGePoint2d();
    }
    const WzGeVector3d d = point - m_center;
    const double h = d.dotProduct(m_axis);
    const double u = h / m_major / std::fabs(m_cosine);
    if (point.isEqualTo(m_center))
        return WzGePoint2d(u, 0.0);
    return WzGePoint2d(u, ellipConeParam(d, m_majorAxis, minorAxis(), m_major, m_minor));
}

void WzGeEllipConeImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    const double scale = m_major * std::fabs(m_cosine);
    u = WzGeInterval(m_height.lowerBound() / scale, m_height.upperBound() / scale, 1e-12);
    v.set(m_start, m_end);
}

bool WzGeEllipConeImpl::isClosedInU(const WzGeTolerance&) const
{
    return false;
}

bool WzGeEllipConeImpl::isClosedInV(const WzGeTolerance&) const
{
    return isClosed();
}

WzGePoint3d WzGeEllipConeImpl::evalPoint(const WzGePoint2d& param) const
{
    if (!wzGeIsFinite(param))
    {
        reportBadEllipConeInput();
        return m_center;
    }
    const double e = m_major * param.x * std::fabs(m_cosine);
    const double a = m_major * (1.0 + param.x * m_sine);
    const WzGePoint3d centre = m_center + m_axis * e;
    if (!(std::fabs(a) > 1e-10))
        return centre;
    const double b = a * m_minor / m_major;
    return centre + m_majorAxis * (a * std::cos(param.y)) + minorAxis() * (b * std::sin(param.y));
}

WzGePoint3d WzGeEllipConeImpl::evalPoint(const WzGePoint2d& param, int, WzArray<WzGeVector3d>& derivatives,
                                         WzGeVector3d& normal) const
{
    const WzGePoint3d p = WzGeEllipConeImpl::evalPoint(param);
    WzGeStatus status = kGeOk;
    WzGeVector3d tangent = m_majorAxis * (-m_major * std::sin(param.y)) + minorAxis() * (m_minor * std::cos(param.y));
    tangent.normalize(WzGeSettings::zeroTolerance, status);
    const WzGeVector3d w = (m_center - p) * (m_sine / m_major) - m_axis * std::fabs(m_cosine);
    normal = isOuterNormal() ? w.crossProduct(tangent) : (-w).crossProduct(tangent);
    normal.normalize(WzGeSettings::zeroTolerance, status);
    derivatives.clear();
    return p;
}

bool WzGeEllipConeImpl::project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance&) const
{
    if (!wzGeIsFinite(point))
        return false;
    const WzGePoint3d top = apex();
    if (point.isEqualTo(top))
    {
        projected = point;
        return true;
    }
    const WzGeVector3d d = point - top;
    const double t = d.dotProduct(m_axis);
    WzGeVector3d radial = d - m_axis * t;
    if (radial.isZeroLength())
        return false;
    radial.normalize();
    WzGeVector3d y = m_majorAxis.crossProduct(m_axis);
    y.normalize();
    // The generator of the base's nappe through the base-ellipse point whose
    // parameter is the point's direction about the axis. (Mirroring the
    // direction for points below the apex, as a cone opening along its axis
    // would want, sends the points of a cone closing along it to the wrong
    // side.)
    const double p = radial.dotProduct(m_majorAxis), q = radial.dotProduct(y);
    const WzGePoint3d onBase = m_center + m_majorAxis * (p * m_major) + y * (q * m_minor);
    WzGeVector3d g = onBase - top;
    g.normalize();
    const double l = d.dotProduct(g);
    if (l < 0.0)
        return false;
    projected = top + g * l;
    return true;
}

int WzGeEllipConeImpl::setReparameterization(bool swapUV, double uScale, double vScale, double uOffset,
                                             double vOffset, WzGeSurfaceImpl*& pResult)
{
    return wzGeSetReparameterization<WzGeEllipConeImpl, WzGeReparamEllipConeImpl>(*this, swapUV, uScale, vScale,
                                                                                  uOffset, vOffset, pResult);
}

bool WzGeEllipConeImpl::setEnvelope(const WzGeInterval& u, const WzGeInterval& v)
{
    const double scale = std::fabs(m_cosine) * m_major;
    setHeight(WzGeInterval(scale * u.lowerBound(), scale * u.upperBound(), 1e-12));
    setAngles(v.lowerBound(), v.upperBound());
    return true;
}

double WzGeEllipConeImpl::radiusRatio() const
{
    return m_minor / m_major;
}

double WzGeEllipConeImpl::minorRadius() const
{
    return m_minor;
}

double WzGeEllipConeImpl::majorRadius() const
{
    return m_major;
}

WzGePoint3d WzGeEllipConeImpl::baseCenter() const
{
    return m_center;
}

void WzGeEllipConeImpl::getAngles(double& start, double& end) const
{
    start = m_start;
    end = m_end;
}

double WzGeEllipConeImpl::halfAngle() const
{
    return std::asin(std::clamp(m_sine, -1.0, 1.0));
}

void WzGeEllipConeImpl::getHalfAngle(double& cosineAngle, double& sineAngle) const
{
    cosineAngle = m_cosine;
    sineAngle = m_sine;
}

void WzGeEllipConeImpl::getHeight(WzGeInterval& height) const
{
    height = m_height;
}

double WzGeEllipConeImpl::heightAt(double u) const
{
    return std::fabs(m_cosine) * u * m_major;
}

WzGeVector3d WzGeEllipConeImpl::axisOfSymmetry() const
{
    return m_axis;
}

WzGeVector3d WzGeEllipConeImpl::majorAxis() const
{
    return m_majorAxis;
}

WzGeVector3d WzGeEllipConeImpl::minorAxis() const
{
    return m_axis.crossProduct(m_majorAxis);
}

double WzGeEllipConeImpl::apexHeight() const
{
    return -m_major * std::fabs(m_cosine) / m_sine;
}

WzGePoint3d WzGeEllipConeImpl::apex() const
{
    return m_center + m_axis * apexHeight();
}

bool WzGeEllipConeImpl::isClosed() const
{
    return !(m_end - m_start < kWzGeTwoPi);
}

bool WzGeEllipConeImpl::isOuterNormal() const
{
    return isNormalReversed() ? m_cosine < 0.0 : m_cosine >= 0.0;
}

WzGeEllipConeImpl& WzGeEllipConeImpl::setMinorRadius(double)
{
    reportNotImplemented("WzGeEllipConeImpl::setMinorRadius", type());
    return *this;
}

WzGeEllipConeImpl& WzGeEllipConeImpl::setMajorRadius(double)
{
    reportNotImplemented("WzGeEllipConeImpl::setMajorRadius", type());
    return *this;
}

WzGeEllipConeImpl& WzGeEllipConeImpl::setAngles(double a, double b)
{
    if (!wzGeSetSweep(a, b, m_start, m_end))
        reportBadEllipConeInput();
    return *this;
}

WzGeEllipConeImpl& WzGeEllipConeImpl::setHeight(const WzGeInterval& height)
{
    if (!wzGeIsFinite(height))
    {
        reportBadEllipConeInput();
        return *this;
    }
    wzGeSetConeHeight(m_height, height, apexHeight(), [this] {
        WzGeInterval u, v;
        WzGeEllipConeImpl::getEnvelope(u, v);
        return u.isBounded() && u.lowerBound() > u.upperBound();
    });
    return *this;
}

WzGeEllipConeImpl& WzGeEllipConeImpl::set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter,
                                          double minorRadius, double majorRadius, const WzGeVector3d& axis,
                                          const WzGeVector3d& majorAxis, const WzGeInterval& height,
                                          double startAngle, double endAngle)
{
    // The apex divides by the sine, the parameters by the cosine and the
    // major radius, the section by the major radius.
    if (!ellipConeDivisionsFinite(majorRadius, cosineAngle, sineAngle) || !std::isfinite(minorRadius) ||
        minorRadius == 0.0 ||
        !wzGeIsFinite(baseCenter) || !wzGeIsFinite(axis) || !wzGeIsFinite(majorAxis) || !wzGeIsFinite(height) ||
        !std::isfinite(startAngle) || !std::isfinite(endAngle) || axis.isZeroLength() || majorAxis.isZeroLength())
    {
        reportBadEllipConeInput();
        return *this;
    }
    m_cosine = cosineAngle;
    m_sine = sineAngle;
    m_center = baseCenter;
    m_major = majorRadius;
    m_minor = minorRadius;
    setAngles(startAngle, endAngle);
    m_majorAxis = majorAxis;
    m_majorAxis.normalize();
    m_axis = axis.isParallelTo(m_majorAxis) ? m_majorAxis.perpVector()
                                            : m_majorAxis.crossProduct(axis).crossProduct(m_majorAxis);
    m_axis.normalize();
    setHeight(height);
    return *this;
}

WzGeEllipConeImpl& WzGeEllipConeImpl::set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter,
                                          double minorRadius, double majorRadius, const WzGeVector3d& axis)
{
    if (!wzGeIsFinite(axis) || axis.isZeroLength() || !std::isnormal(sineAngle))
    {
        reportBadEllipConeInput();
        return *this;
    }
    return set(cosineAngle, sineAngle, baseCenter, minorRadius, majorRadius, axis, axis.perpVector(),
               WzGeInterval(0.0, 1.0 / std::fabs(sineAngle), 1e-12), -kWzGePi, kWzGePi);
}

WzGeEntity3dImpl* WzGeReparamEllipConeImpl::copy() const
{
    return new WzGeReparamEllipConeImpl(*this);
}

double WzGeReparamEllipConeImpl::heightAt(double value) const
{
    return WzGeEllipConeImpl::heightAt(toNatural(WzGePoint2d(value, value)).x);
}
