/*
 * Evaluates, inverts and edits a circular cone held as a base circle, a signed cosine and sine
 * pair, a height range and an angular range. evalPoint maps (u, v) to a point and paramOf goes
 * back; both first turn the pair so that the cosine is positive, because (c, s) and (-c, -s) give
 * the same shape with opposite normals. The full set is the central writer: it validates
 * everything, then stores the angle pair, radius, height and sweep in that order, as the later
 * steps read the earlier ones. Refused input is reported and the setters still return the object.
 */
#include "geometry/surfaces/WzGeConeImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeConeHeight.h"
#include "geometry/surfaces/WzGeSurfaceChecks.h"

namespace
{
void reportBadConeInput()
{
    WzGeSettings::errorHandler(eInvalidInput);
}

// The angle from the reference axis to `w` about the axis, in (-pi, pi].
double coneAngleAbout(const WzGeVector3d& ref, const WzGeVector3d& w, const WzGeVector3d& axis)
{
    // A turn of 3 pi / 2 comes back as -pi / 2, so the two sides of the reference axis get
    // opposite signs.
    double angle = ref.angleTo(w, axis);
    if (angle > kWzGePi)
        angle -= kWzGeTwoPi;
    return angle;
}

// The apex height r cos / sin and the parameter scale 1 / (r cos) are finite:
// no zero or subnormal factor, no overflow.
bool coneDivisionsFinite(double radius, double cosine, double sine)
{
    // The product is tested as well as its factors: a radius and a cosine of 1e-200 are both
    // normal, yet their product underflows to zero and 1 / (r cos) would be infinite.
    return std::isnormal(radius) && std::isnormal(cosine) && std::isnormal(sine) &&
           std::isnormal(radius * cosine) && std::isfinite(radius * cosine / sine);
}
} // namespace

WzGeConeImpl::WzGeConeImpl()
{
    set(std::cos(kWzGePi / 4.0), -std::sin(kWzGePi / 4.0), WzGePoint3d::kOrigin, 2.0, WzGeVector3d::kYAxis);
}

WzGeConeImpl::WzGeConeImpl(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter, double baseRadius,
                           const WzGeVector3d& axis, const WzGeVector3d& refAxis, const WzGeInterval& height,
                           double startAngle, double endAngle)
{
    // Until set succeeds the default cone stands.
    set(std::cos(kWzGePi / 4.0), -std::sin(kWzGePi / 4.0), WzGePoint3d::kOrigin, 2.0, WzGeVector3d::kYAxis);
    set(cosineAngle, sineAngle, baseCenter, baseRadius, axis, refAxis, height, startAngle, endAngle);
}

bool WzGeConeImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kCone || WzGeSurfaceImpl::isKindOf(kind);
}

WzGeEntityKind WzGeConeImpl::type() const
{
    return kCone;
}

WzGeEntity3dImpl* WzGeConeImpl::copy() const
{
    return new WzGeConeImpl(*this);
}

// The signed sine and cosine are compared, so two cones of the same shape whose normals face
// opposite ways are not equal. The type test must come first, since the cast after it is
// unchecked.
bool WzGeConeImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeConeImpl&>(other);
    WzGeInterval u1, v1, u2, v2;
    // The qualified calls bypass any override, so both sides are compared by their natural ranges.
    WzGeConeImpl::getEnvelope(u1, v1);
    o.WzGeConeImpl::getEnvelope(u2, v2);
    auto near = [&](double a, double b) { return a - b >= -tol.pointValue && a - b <= tol.pointValue; };
    if (!near(m_sine, o.m_sine) || !near(m_cosine, o.m_cosine) || !near(m_radius, o.m_radius) ||
        !near(u1.lowerBound(), u2.lowerBound()) || !near(u1.upperBound(), u2.upperBound()) ||
        !near(v1.lowerBound(), v2.lowerBound()) || !near(v1.upperBound(), v2.upperBound()))
        return false;
    return m_axis.isEqualTo(o.m_axis, tol) && m_ref.isEqualTo(o.m_ref, tol) && m_center.isEqualTo(o.m_center, tol);
}

// Inverts evalPoint. The axial distance gives u, then the rest of the vector, divided by the
// relative circle radius k, gives the direction for v. On a cone of base radius 2 at the origin
// with its apex at (0, 2, 0), the point (1, 1, 0) has u = 0.7071 and k = 0.5, and w comes out as
// the unit vector (1, 0, 0).
WzGePoint2d WzGeConeImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    if (!wzGeIsFinite(point))
    {
        reportBadConeInput();
        return WzGePoint2d();
    }
    const double absCos = std::fabs(m_cosine);
    const WzGeVector3d w0 = point - m_center;
    const double u = w0.dotProduct(m_axis) / m_radius / absCos;
    const double sAdj = m_cosine < 0.0 ? -m_sine : m_sine;
    // k is the radius at u in units of the base radius. It is negative past the apex, where the
    // division turns w half way round and so matches the angle evalPoint would need there.
    const double k = sAdj * u + 1.0;
    double angle = 0.0;
    // At the apex every angle gives the same point and the division would blow up, so the angle
    // stays 0; a point on the axis keeps 0 too.
    if (std::fabs(k) > 1e-10)
    {
        const WzGeVector3d w = (w0 / m_radius - m_axis * (absCos * u)) / k;
        if (!w.isZeroLength(tol))
            angle = coneAngleAbout(m_ref, w, m_axis);
    }
    return WzGePoint2d(u, placeAngleInWindow(angle, m_start, m_end));
}

void WzGeConeImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    // One unit of u climbs r |cos| along the axis. With radius 2, half angle pi/4 and height [0,
    // 2], u runs over [0, 1.4142].
    const double scale = m_radius * std::fabs(m_cosine);
    u = WzGeInterval(m_height.lowerBound() / scale, m_height.upperBound() / scale, 1e-12);
    v.set(m_start, m_end);
}

bool WzGeConeImpl::isClosedInU(const WzGeTolerance&) const
{
    return false;
}

bool WzGeConeImpl::isClosedInV(const WzGeTolerance&) const
{
    return isClosed();
}

WzGePoint3d WzGeConeImpl::evalPoint(const WzGePoint2d& param) const
{
    if (!wzGeIsFinite(param))
    {
        reportBadConeInput();
        return m_center;
    }
    const double c = m_cosine < 0.0 ? -m_cosine : m_cosine;
    const double s = m_cosine < 0.0 ? -m_sine : m_sine;
    const WzGeVector3d y = m_axis.crossProduct(m_ref);
    const WzGeVector3d radial = m_ref * std::cos(param.y) + y * std::sin(param.y);
    // The circle shrinks to nothing where 1 + s u = 0. For s = -0.7071 that is u = 1.4142, at the
    // height 2 * 0.7071 * 1.4142 = 2 above a base of radius 2.
    return m_center + (radial * (1.0 + s * param.x) + m_axis * (c * param.x)) * m_radius;
}

WzGePoint3d WzGeConeImpl::evalPoint(const WzGePoint2d& param, int, WzArray<WzGeVector3d>& derivatives,
                                    WzGeVector3d& normal) const
{
    const WzGePoint3d p = WzGeConeImpl::evalPoint(param);
    const WzGePoint3d top = apex();
    derivatives.clear();
    // The apex has no single normal and no generator direction to normalize, so the axis stands
    // in.
    if (p.isEqualTo(top))
    {
        normal = m_axis;
        return p;
    }
    WzGeStatus status = kGeOk;
    WzGeVector3d toP = p - top;
    toP.normalize(WzGeSettings::zeroTolerance, status);
    WzGeVector3d toBase = m_center - top;
    toBase.normalize(WzGeSettings::zeroTolerance, status);
    // n is perpendicular to the plane through the axis and the point; crossing it with the
    // generator gives a vector in that plane at right angles to the slant. With apex (0, 2, 0) and
    // p = (2, 0, 0) this yields (1.414, 1.414, 0), which points outward, so only an inward cone
    // needs the sign change.
    const WzGeVector3d n = toP.crossProduct(toBase);
    normal = n.crossProduct(top - p);
    if (!isOuterNormal())
        normal = -normal;
    normal.normalize(WzGeSettings::zeroTolerance, status);
    return p;
}

bool WzGeConeImpl::project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance&) const
{
    if (!wzGeIsFinite(point))
        return false;
    const WzGePoint3d top = apex();
    if (point.isEqualTo(top))
    {
        projected = point;
        return true;
    }
    // The generator of the base's nappe in the point's direction about the
    // axis. (The generator through the point's own parameter would lie on the
    // far nappe for a point beyond the apex, which is not part of the cone.)
    const WzGeVector3d w = point - m_center;
    // Only the part across the axis sets the angle. A point on the axis has none, and the
    // generator at angle 0 is taken.
    const WzGeVector3d radial = w - m_axis * w.dotProduct(m_axis);
    const double angle = radial.isZeroLength() ? 0.0 : coneAngleAbout(m_ref, radial, m_axis);
    WzGeVector3d g = WzGeConeImpl::evalPoint(WzGePoint2d(0.0, angle)) - top;
    g.normalize();
    // l is the distance from the apex down the generator. With apex (0, 2, 0) and base radius 2,
    // the point (4, 0, 0) gives l = 4.243 and the foot (3, -1, 0), while (0, 5, 0) gives a
    // negative l and is refused with projected left untouched.
    const double l = (point - top).dotProduct(g);
    if (l < 0.0)
        return false;
    projected = top + g * l;
    return true;
}

int WzGeConeImpl::setReparameterization(bool swapUV, double uScale, double vScale, double uOffset, double vOffset,
                                        WzGeSurfaceImpl*& pResult)
{
    return wzGeSetReparameterization<WzGeConeImpl, WzGeReparamConeImpl>(*this, swapUV, uScale, vScale, uOffset,
                                                                        vOffset, pResult);
}

// Undoes the scaling of getEnvelope. setHeight clips at the apex, so the u range kept can be
// shorter than the one asked for: on the default cone [0, 2] asks for heights up to 2.83 and is
// cut to 2, which reads back as 1.4142.
bool WzGeConeImpl::setEnvelope(const WzGeInterval& u, const WzGeInterval& v)
{
    const double scale = std::fabs(m_cosine) * m_radius;
    setHeight(WzGeInterval(scale * u.lowerBound(), scale * u.upperBound(), 1e-12));
    setAngles(v.lowerBound(), v.upperBound());
    return true;
}

double WzGeConeImpl::baseRadius() const
{
    return m_radius;
}

WzGePoint3d WzGeConeImpl::baseCenter() const
{
    return m_center;
}

void WzGeConeImpl::getAngles(double& start, double& end) const
{
    start = m_start;
    end = m_end;
}

double WzGeConeImpl::halfAngle() const
{
    // The clamp keeps a sine that rounding pushed just beyond 1 from making asin return NaN.
    return std::fabs(std::asin(std::clamp(m_sine, -1.0, 1.0)));
}

// Both signs are dropped, so the result does not tell on which side of the base the apex lies or
// which way the normals face. The default cone stores the sine -0.7071 and gives 0.7071, which in
// set would put the apex at height -2.
void WzGeConeImpl::getHalfAngle(double& cosineAngle, double& sineAngle) const
{
    cosineAngle = std::fabs(m_cosine);
    sineAngle = std::fabs(m_sine);
}

void WzGeConeImpl::getHeight(WzGeInterval& height) const
{
    height = m_height;
}

double WzGeConeImpl::heightAt(double u) const
{
    return std::fabs(m_cosine) * u * m_radius;
}

WzGeVector3d WzGeConeImpl::axisOfSymmetry() const
{
    return m_axis;
}

WzGeVector3d WzGeConeImpl::refAxis() const
{
    return m_ref;
}

double WzGeConeImpl::apexHeight() const
{
    // Positive when sine and cosine differ in sign, that is when the cone narrows along the axis.
    // set refuses a zero sine, which would divide by zero here.
    return -m_radius * m_cosine / m_sine;
}

WzGePoint3d WzGeConeImpl::apex() const
{
    return m_center + m_axis * apexHeight();
}

bool WzGeConeImpl::isClosed() const
{
    return !(m_end - m_start < kWzGeTwoPi);
}

bool WzGeConeImpl::isOuterNormal() const
{
    // The cosine's sign records the side of the normals, and the reversal flag of the surface
    // swaps the answer.
    return isNormalReversed() ? m_cosine < 0.0 : m_cosine >= 0.0;
}

WzGeConeImpl& WzGeConeImpl::setBaseRadius(double radius)
{
    // u is measured in base radii.
    if (!coneDivisionsFinite(radius, m_cosine, m_sine))
    {
        reportBadConeInput();
        return *this;
    }
    // The sign of the radius is discarded; the side of the normals rests on the cosine alone.
    m_radius = std::fabs(radius);
    return *this;
}

WzGeConeImpl& WzGeConeImpl::setAngles(double a, double b)
{
    if (!wzGeSetSweep(a, b, m_start, m_end))
        reportBadConeInput();
    return *this;
}

WzGeConeImpl& WzGeConeImpl::setHeight(const WzGeInterval& height)
{
    if (!wzGeIsFinite(height))
    {
        reportBadConeInput();
        return *this;
    }
    // The clipping needs the apex height, hence the radius, cosine and sine must already be
    // stored. The callback reads the span just written to m_height through the envelope.
    wzGeSetConeHeight(m_height, height, apexHeight(), [this] {
        WzGeInterval u, v;
        WzGeConeImpl::getEnvelope(u, v);
        return u.isBounded() && u.lowerBound() > u.upperBound();
    });
    return *this;
}

WzGeConeImpl& WzGeConeImpl::set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter,
                                double baseRadius, const WzGeVector3d& axis, const WzGeVector3d& refAxis,
                                const WzGeInterval& height, double startAngle, double endAngle)
{
    // The apex and the height clipping divide by the sine, the parameters by
    // the cosine and the radius.
    if (!coneDivisionsFinite(baseRadius, cosineAngle, sineAngle) || !wzGeIsFinite(baseCenter) || !wzGeIsFinite(axis) ||
        !wzGeIsFinite(refAxis) || !wzGeIsFinite(height) || !std::isfinite(startAngle) || !std::isfinite(endAngle) ||
        axis.isZeroLength() || refAxis.isZeroLength())
    {
        reportBadConeInput();
        return *this;
    }
    // The angle pair goes in before setBaseRadius, which tests the radius against the stored pair,
    // and both go in before setHeight, which clips at the apex they define.
    m_cosine = cosineAngle;
    m_sine = sineAngle;
    m_center = baseCenter;
    setBaseRadius(baseRadius);
    setHeight(height);
    setAngles(startAngle, endAngle);
    m_ref = refAxis;
    m_ref.normalize();
    // The reference axis keeps its direction and the axis is bent to be perpendicular to it:
    // reference (1, 0, 0) with axis (1, 1, 0) gives (0, 1, 0). For parallel vectors the cross
    // product would vanish, so any perpendicular is used.
    m_axis = axis.isParallelTo(m_ref) ? m_ref.perpVector() : m_ref.crossProduct(axis).crossProduct(m_ref);
    m_axis.normalize();
    return *this;
}

WzGeConeImpl& WzGeConeImpl::set(double cosineAngle, double sineAngle, const WzGePoint3d& baseCenter,
                                double baseRadius, const WzGeVector3d& axis)
{
    // Checked here as well because perpVector is taken from the axis before the full set can
    // validate it.
    if (!wzGeIsFinite(axis) || axis.isZeroLength())
    {
        reportBadConeInput();
        return *this;
    }
    return set(cosineAngle, sineAngle, baseCenter, baseRadius, axis, axis.perpVector(), WzGeInterval(1e-12),
               -kWzGePi, kWzGePi);
}

bool WzGeConeImpl::intersectWith(int& count, WzGePoint3d& p1, WzGePoint3d& p2) const
{
    count = 0;
    p1 = WzGePoint3d::kOrigin;
    p2 = WzGePoint3d::kOrigin;
    reportNotImplemented("WzGeConeImpl::intersectWith", type());
    return false;
}

// Without this override the inherited copy would build a plain cone and lose the
// reparametrisation.
WzGeEntity3dImpl* WzGeReparamConeImpl::copy() const
{
    return new WzGeReparamConeImpl(*this);
}

double WzGeReparamConeImpl::heightAt(double value) const
{
    // The value fills both slots because a swap of u and v can make the natural u come from either
    // one.
    return WzGeConeImpl::heightAt(toNatural(WzGePoint2d(value, value)).x);
}
