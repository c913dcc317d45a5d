/*
 * Models a torus as a major circle that carries a tube, and converts between points and (u, v) by
 * handling one circle at a time. majorPoint gives the tube centre and outward direction on which
 * evalPoint builds, and paramOf rebuilds the same tube to invert it. The V range lives in the
 * major circle in that circle's own direction; m_reverseV negates v on the way in and out.
 * intersectWith solves a quartic for the full torus, then uses paramOf to keep the points inside
 * the trimmed ranges.
 */
#include "geometry/surfaces/WzGeTorusImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeMatrix.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"

namespace
{
// Vectors are tested with this too, by adding them to the origin first.
bool torusFinite(const WzGePoint3d& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}

// Whether x, x + 2 pi or x - 2 pi lies in [lo - tol, hi + tol].
bool inPeriodicRange(double x, double lo, double hi, double tol)
{
    // One turn either way is tried, no more: x = -3 lies in [3, 4] because -3 + 2 pi is about
    // 3.28.
    for (double shift : {0.0, kWzGeTwoPi, -kWzGeTwoPi})
        if (x + shift >= lo - tol && x + shift <= hi + tol)
            return true;
    return false;
}
} // namespace

WzGeTorusImpl::WzGeTorusImpl()
{
    // Gives V the same range from -pi to pi that the U members start with.
    m_major.setAngles(-kWzGePi, kWzGePi);
}

WzGeTorusImpl::WzGeTorusImpl(double majorRadius, double minorRadius, const WzGePoint3d& center,
                             const WzGeVector3d& axis)
{
    // Done before set so that the torus still has a full V range if set refuses its input.
    m_major.setAngles(-kWzGePi, kWzGePi);
    set(majorRadius, minorRadius, center, axis);
}

bool WzGeTorusImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kTorus || WzGeSurfaceImpl::isKindOf(kind);
}

WzGeEntityKind WzGeTorusImpl::type() const
{
    return kTorus;
}

WzGeEntity3dImpl* WzGeTorusImpl::copy() const
{
    return new WzGeTorusImpl(*this);
}

bool WzGeTorusImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    // The kinds must match before the cast below is valid.
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeTorusImpl&>(other);
    // The point tolerance serves for the U angles as well as for the minor radius, which is
    // compared with its sign.
    auto near = [&](double a, double b) { return std::fabs(a - b) <= tol.pointValue; };
    return m_major.isEqualTo(o.m_major, tol) && near(m_minor, o.m_minor) && near(m_startU, o.m_startU) &&
           near(m_endU, o.m_endU) && m_reverseV == o.m_reverseV;
}

WzGePoint3d WzGeTorusImpl::majorPoint(double a, WzGeVector3d& outward) const
{
    const WzGeVector3d& x = m_major.refVec();
    // Normal x reference gives the quarter-turn direction, so a grows counterclockwise about the
    // axis.
    const WzGeVector3d y = m_major.normal().crossProduct(x);
    // A negative major radius puts the point on the side opposite to the angle a.
    const WzGePoint3d c = m_major.center() + (x * std::cos(a) + y * std::sin(a)) * m_major.radius();
    outward = c - m_major.center();
    if (outward.length() > 1e-300)
        outward.normalizeGetLength(1e-300);
    // For a lemon the tube direction points back across the axis. With R = -0.5 and r = 1, a = 0
    // puts the tube centre at -0.5 along the reference axis, and u = 0 then reaches -0.5 + 1 =
    // 0.5.
    if (isLemon())
        outward.negate();
    return c;
}

WzGePoint2d WzGeTorusImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const
{
    // The angle on the major circle comes first, because it fixes which tube cross-section u is
    // measured in.
    const double a = m_major.paramOf(point, tol);
    WzGeVector3d unused;
    const WzGePoint3d cv = majorPoint(a, unused);
    const WzGeVector3d d = isLemon() ? m_major.center() - cv : cv - m_major.center();
    const WzGeVector3d axis = m_major.normal();
    // The normal d x axis makes the tube's quarter-turn direction the torus axis, since (d x axis)
    // x d points along it. That matches the sine term in evalPoint; swapping the factors would
    // flip the sign of u.
    const WzGeCircArc3dImpl tube(cv, d.crossProduct(axis), d, std::fabs(m_minor), m_startU, m_endU);
    const double u = tube.paramOf(point, tol);
    return WzGePoint2d(u, m_reverseV ? -a : a);
}

void WzGeTorusImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    u.set(m_startU, m_endU);
    double start = 0.0;
    double end = 0.0;
    getAnglesInV(start, end);
    v.set(start, end);
}

bool WzGeTorusImpl::isClosedInU(const WzGeTolerance& tol) const
{
    // The tolerance lets a range that falls just short of a full turn count as closed.
    return m_endU - m_startU > kWzGeTwoPi - tol.vectorValue;
}

bool WzGeTorusImpl::isClosedInV(const WzGeTolerance& tol) const
{
    double start = 0.0;
    double end = 0.0;
    getAnglesInV(start, end);
    return end - start > kWzGeTwoPi - tol.vectorValue;
}

WzGePoint3d WzGeTorusImpl::evalPoint(const WzGePoint2d& param) const
{
    // Undoes the negation that paramOf applies, since majorPoint expects the circle's own angle.
    const double v = m_reverseV ? -param.y : param.y;
    WzGeVector3d d;
    const WzGePoint3d cv = majorPoint(v, d);
    // With R = 1 and r = 0.5, u = 0 lies 1.5 from the centre, and u = pi / 2 lies 0.5 above the
    // major circle along the axis.
    return cv + (d * std::cos(param.x) + m_major.normal() * std::sin(param.x)) * std::fabs(m_minor);
}

WzGePoint3d WzGeTorusImpl::evalPoint(const WzGePoint2d& param, int, WzArray<WzGeVector3d>& derivatives,
                                     WzGeVector3d& normal) const
{
    const double v = m_reverseV ? -param.y : param.y;
    WzGeVector3d d;
    const WzGePoint3d cv = majorPoint(v, d);
    const WzGePoint3d p = evalPoint(param);
    // The normal runs along the tube's radius; the sign of minorRadius() decides whether it leaves
    // the tube or enters it.
    normal = isOuterNormal() ? p - cv : cv - p;
    WzGeStatus status = kGeOk;
    normal.normalize(WzGeSettings::zeroTolerance, status);
    derivatives.clear();
    return p;
}

double WzGeTorusImpl::majorRadius() const
{
    return m_major.radius();
}

double WzGeTorusImpl::minorRadius() const
{
    // Reversing the normal shows up as a sign change: a stored 0.5 reads as -0.5, and
    // isOuterNormal turns false.
    return isNormalReversed() ? -m_minor : m_minor;
}

void WzGeTorusImpl::getAnglesInU(double& start, double& end) const
{
    start = m_startU;
    end = m_endU;
}

void WzGeTorusImpl::getAnglesInV(double& start, double& end) const
{
    if (m_reverseV)
    {
        // Negating swaps the ends, so a stored range [0, 2] is reported as [-2, 0] and stays
        // ascending.
        start = -m_major.endAng();
        end = -m_major.startAng();
        return;
    }
    start = m_major.startAng();
    end = m_major.endAng();
}

WzGePoint3d WzGeTorusImpl::center() const
{
    return m_major.center();
}

WzGeVector3d WzGeTorusImpl::axisOfSymmetry() const
{
    return m_major.normal();
}

WzGeVector3d WzGeTorusImpl::refAxis() const
{
    return m_major.refVec();
}

bool WzGeTorusImpl::isOuterNormal() const
{
    return minorRadius() >= 0.0;
}

WzGeTorusImpl& WzGeTorusImpl::setMajorRadius(double radius)
{
    m_major.setRadius(radius);
    return *this;
}

WzGeTorusImpl& WzGeTorusImpl::setMinorRadius(double radius)
{
    m_minor = radius;
    return *this;
}

WzGeTorusImpl& WzGeTorusImpl::setAnglesInU(double start, double end)
{
    // Stored in the order given, so start may exceed end; intersectWith sorts the two itself.
    m_startU = start;
    m_endU = end;
    return *this;
}

WzGeTorusImpl& WzGeTorusImpl::setAnglesInV(double start, double end)
{
    // A range across the seam is unwrapped: start 3 and end 1 become [3, 7.28].
    m_major.setAngles(start, start > end ? end + kWzGeTwoPi : end);
    return *this;
}

WzGeTorusImpl& WzGeTorusImpl::set(double majorRadius, double minorRadius, const WzGePoint3d& center,
                                  const WzGeVector3d& axis, const WzGeVector3d& refAxis, double startAngleU,
                                  double endAngleU, double startAngleV, double endAngleV)
{
    // Everything is checked before the first write, so a refusal cannot leave the torus half
    // updated.
    if (!std::isfinite(majorRadius) || !std::isfinite(minorRadius) || !torusFinite(center) ||
        !torusFinite(WzGePoint3d::kOrigin + axis) || !torusFinite(WzGePoint3d::kOrigin + refAxis) ||
        !std::isfinite(startAngleU) || !std::isfinite(endAngleU) || !std::isfinite(startAngleV) ||
        !std::isfinite(endAngleV))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    m_major.set(center, axis, refAxis, majorRadius, startAngleV, endAngleV);
    m_minor = minorRadius;
    setAnglesInU(startAngleU, endAngleU);
    m_reverseV = false;
    return *this;
}

WzGeTorusImpl& WzGeTorusImpl::set(double majorRadius, double minorRadius, const WzGePoint3d& center,
                                  const WzGeVector3d& axis)
{
    if (!std::isfinite(majorRadius) || !std::isfinite(minorRadius) || !torusFinite(center) ||
        !torusFinite(WzGePoint3d::kOrigin + axis))
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return *this;
    }
    m_major.set(center, axis, majorRadius);
    m_minor = minorRadius;
    // This overload drops earlier trimming and returns to the whole torus.
    setAnglesInU(-kWzGePi, kWzGePi);
    setAnglesInV(-kWzGePi, kWzGePi);
    m_reverseV = false;
    return *this;
}

bool WzGeTorusImpl::intersectWith(const WzGeLinearEnt3dImpl& line, int& count, WzGePoint3d& p1, WzGePoint3d& p2,
                                  WzGePoint3d& p3, WzGePoint3d& p4, const WzGeTolerance& tol) const
{
    count = 0;
    // The outputs are reset before any early return, and slots that receive no point stay at the
    // origin.
    p1 = p2 = p3 = p4 = WzGePoint3d::kOrigin;
    if (line.rawDirection().isZeroLength(WzGeSettings::defaultTolerance))
        return false;
    const WzGeVector3d axis = m_major.normal();
    WzGeVector3d x = m_major.refVec();
    WzGeStatus status = kGeOk;
    x.normalize(WzGeSettings::defaultTolerance, status);
    // x cross axis makes the frame left-handed. The quartic does not mind, as it uses only
    // lengths, dot products and z, and the determinant is tested by absolute value.
    WzGeVector3d y = x.crossProduct(axis);
    y.normalize(WzGeSettings::defaultTolerance, status);
    if (status != kGeOk)
        return false;
    WzGeMatrix3d frame;
    frame.setCoordSystem(m_major.center(), x, y, axis);
    if (std::fabs(frame.det()) < 1e-300)
        return false;
    const WzGeMatrix3d toLocal = frame.inverse();
    const WzGeVector3d p = toLocal.multiplyPoint(line.pointOnLine()) - WzGePoint3d::kOrigin;
    const WzGeVector3d d = toLocal.multiplyVector(line.direction());
    const double R = m_major.radius();
    const double r = m_minor;
    // In the local frame a point q is on the torus when (|q|^2 - R^2 - r^2)^2 = 4 R^2 (r^2 - z^2).
    // Putting q = p + t d gives the quartic below, and the signs of R and r drop out.
    const double k = p.lengthSqrd() - (R * R + r * r);
    const double pd = p.dotProduct(d);
    const double dd = d.lengthSqrd();
    WzArray<double> coefficients;
    // Coefficients run from the constant term up to t^4. For R = 1, r = 0.5, p = 0 and d = (1, 0,
    // 0) they are 0.5625, 0, -2.5, 0, 1, with roots t = -1.5, -0.5, 0.5 and 1.5.
    coefficients.append(k * k - 4.0 * R * R * (r * r - p.z * p.z));
    coefficients.append(8.0 * R * R * d.z * p.z + 4.0 * pd * k);
    coefficients.append(2.0 * dd * k + 4.0 * pd * pd + 4.0 * R * R * d.z * d.z);
    coefficients.append(4.0 * dd * pd);
    coefficients.append(dd * dd);
    WzArray<double> roots;
    solvePolynomial(coefficients, roots);

    WzGeInterval majorRange(1e-12);
    m_major.getInterval(majorRange);
    const double uLow = std::min(m_startU, m_endU);
    const double uHigh = std::max(m_startU, m_endU);
    WzGePoint3d* slots[4] = {&p1, &p2, &p3, &p4};
    for (unsigned i = 0; i < roots.length(); ++i)
    {
        const WzGePoint3d w = frame.multiplyPoint(WzGePoint3d::kOrigin + (p + d * roots[i]));
        const WzGePoint2d uv = paramOf(w, tol);
        // Takes the reversal back out, because majorRange is in the circle's own direction.
        const double around = m_reverseV ? -uv.y : uv.y;
        // The roots belong to the untrimmed torus and the unbounded carrier of the line, so each
        // point must pass both angle ranges and lie on the line entity itself.
        if (!inPeriodicRange(uv.x, uLow, uHigh, tol.vectorValue) ||
            !inPeriodicRange(around, majorRange.lowerBound(), majorRange.upperBound(), majorRange.tolerance()) ||
            !line.isOn(w, tol))
            continue;
        // Tested before the write, because slots has just four entries; points rejected above do
        // not count.
        if (count == 4)
        {
            WzGeSettings::errorHandler(eOutOfRange);
            break;
        }
        *slots[count++] = w;
    }
    return count > 0;
}

bool WzGeTorusImpl::isLemon() const
{
    const double R = majorRadius();
    // The margin lets |R| equal to |r| count as a lemon, whereas isApple compares strictly.
    return R < 0.0 && std::fabs(minorRadius()) + 1e-10 > std::fabs(R);
}

bool WzGeTorusImpl::isApple() const
{
    const double R = majorRadius();
    return R > 0.0 && R < std::fabs(minorRadius());
}

bool WzGeTorusImpl::isVortex() const
{
    return std::fabs(std::fabs(majorRadius()) - std::fabs(minorRadius())) <= 1e-10;
}

bool WzGeTorusImpl::isDoughnut() const
{
    return std::fabs(majorRadius()) > std::fabs(minorRadius()) + 1e-10;
}

bool WzGeTorusImpl::isMajorNotAboveMinor() const
{
    const double r = minorRadius();
    // Not the complement of isDoughnut: signs count here, so R = -3 with r = 1 satisfies both, as
    // does R = 3 with r = -1.
    return r < 1e-10 || majorRadius() < std::fabs(r) + 1e-10;
}

bool WzGeTorusImpl::isReverseV() const
{
    return m_reverseV;
}

WzGeTorusImpl& WzGeTorusImpl::setReverseV(bool reverse)
{
    // The stored range is untouched; only the sign of v seen by callers changes.
    m_reverseV = reverse;
    return *this;
}
