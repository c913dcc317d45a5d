/*
 * Evaluates a curve by asking the base curve for its point and derivatives at the same parameter
 * and moving the point sideways along m_normal x unit tangent. Evaluation fetches the base through
 * base(), so a missing curve is reported in one place. The interval is a copy held here, while
 * points are read from the base curve at each call; start and end points combine the two. Sampling
 * takes the base curve's parameters and replaces its points with offset ones.
 */
#include "geometry/curves/WzGeOffsetCurve3dImpl.h"

#include <cmath>

#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeCurveView3dImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
bool offsetFinite(const WzGeVector3d& v) noexcept
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

WzGeOffsetCurve3dImpl::WzGeOffsetCurve3dImpl(const WzGeCurve3d* curve, const WzGeVector3d& normal, double distance)
    : m_pCurve(curve)
{
    // A side or a distance that is not a number would make every point one:
    // refused, leaving the base curve's points.
    if (offsetFinite(normal))
        m_normal = normal.normal();
    else
        WzGeSettings::errorHandler(eInvalidInput);
    // Going through the setter applies its finite test: a refused distance leaves m_distance at
    // 0.0, so the curve lies on its base.
    setOffsetDistance(distance);
    // The interval is copied once, here. If the base curve's own interval changes later,
    // m_interval does not follow.
    if (!curve)
        WzGeSettings::errorHandler(eInvalidInput);
    else if (!wzGeRefuseNull(*curve))
        curve->getInterval(m_interval);
}

bool WzGeOffsetCurve3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kOffsetCurve3d || WzGeCurve3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGeOffsetCurve3dImpl::type() const
{
    return kOffsetCurve3d;
}

WzGeEntity3dImpl* WzGeOffsetCurve3dImpl::copy() const
{
    // The defaulted copy takes over the base curve's pointer, so original and copy depend on the
    // same curve staying alive.
    return new WzGeOffsetCurve3dImpl(*this);
}

bool WzGeOffsetCurve3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    // The exact type has to match before the cast below.
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGeOffsetCurve3dImpl&>(other);
    if (!wzGeSameWrappedCurve(m_pCurve, o.m_pCurve, tol))
        return false;
    // The distance and the interval bounds are held to a fixed 1e-10, whatever tol says; tol
    // governs the wrapped curve and the normal. Distances 2.0 and 2.001 are different even under a
    // tolerance of 0.01.
    return m_normal.isEqualTo(o.m_normal, tol) && std::fabs(m_distance - o.m_distance) <= 1e-10 &&
           m_interval.isBoundedBelow() == o.m_interval.isBoundedBelow() &&
           m_interval.isBoundedAbove() == o.m_interval.isBoundedAbove() &&
           std::fabs(m_interval.lowerBound() - o.m_interval.lowerBound()) <= 1e-10 &&
           std::fabs(m_interval.upperBound() - o.m_interval.upperBound()) <= 1e-10;
}

void WzGeOffsetCurve3dImpl::getInterval(WzGeInterval& interval) const
{
    interval = m_interval;
}

const WzGeCurve3d* WzGeOffsetCurve3dImpl::base() const
{
    // A curve object can exist without an implementation, so both levels are tested before the
    // curve is used.
    if (m_pCurve && m_pCurve->impl())
        return m_pCurve;
    WzGeSettings::errorHandler(eInvalidInput);
    return nullptr;
}

bool WzGeOffsetCurve3dImpl::isPeriodic(double& period) const
{
    const WzGeCurve3d* curve = base();
    // Without a base curve the answer is false and period keeps the caller's value.
    return curve && curve->isPeriodic(period);
}

bool WzGeOffsetCurve3dImpl::hasStartPoint(WzGePoint3d& point) const
{
    // On an unbounded side the caller's point is left untouched.
    if (!m_interval.isBoundedBelow())
        return false;
    point = evalPoint(m_interval.lowerBound());
    return true;
}

bool WzGeOffsetCurve3dImpl::hasEndPoint(WzGePoint3d& point) const
{
    if (!m_interval.isBoundedAbove())
        return false;
    point = evalPoint(m_interval.upperBound());
    return true;
}

WzGePoint3d WzGeOffsetCurve3dImpl::evalPoint(double param) const
{
    const WzGeCurve3d* curve = base();
    if (!curve)
        return WzGePoint3d::kOrigin;
    WzArray<WzGeVector3d> d;
    const WzGePoint3d p = curve->evalPoint(param, 1, d);
    // The side is found from the first derivative, so a base curve that delivers none cannot be
    // offset.
    if (d.length() < 1)
        throw WzError_InvalidIndex();
    const WzGeVector3d t = d[0];
    if (t.isZeroLength())
        return p;
    // Dividing by the length keeps the shift independent of how fast the base curve is
    // parameterised. With t = (2, 0, 0), m_normal = (0, 0, 1) and m_distance = 3 the cross product
    // is (0, 1, 0) and the point moves by (0, 3, 0).
    return p + m_normal.crossProduct(t / t.length()) * m_distance;
}

WzGePoint3d WzGeOffsetCurve3dImpl::evalPoint(double param, int count, WzArray<WzGeVector3d>& derivatives) const
{
    // Too high a count still gets the point, but the derivatives array is not touched.
    if (count > kWzGeMaxDerivatives)
    {
        WzGeSettings::errorHandler(eInvalidInput);
        return evalPoint(param);
    }
    const WzGeCurve3d* curve = base();
    if (!curve)
        return WzGePoint3d::kOrigin;
    // The offset already contains the base's first derivative, so its own k-th derivative needs
    // the base's k+1-th. Counts 0, 1 and 2 ask for 1, 2 and 3; higher counts also ask for 3,
    // because entries past the second stay zero.
    const int asked = count < 1 ? 1 : (count == 1 ? 2 : 3);
    WzArray<WzGeVector3d> d;
    const WzGePoint3d p = curve->evalPoint(param, asked, d);
    if (d.length() < static_cast<unsigned>(asked))
        throw WzError_InvalidIndex();
    const WzGeVector3d t = d[0];
    if (count > 0)
    {
        // The array is sized and zeroed before the tangent test, so both exits below leave exactly
        // count entries. With count 3, entry 2 keeps this zero.
        derivatives.setLogicalLength(static_cast<unsigned>(count));
        for (int k = 0; k < count; ++k)
            derivatives.setAt(static_cast<unsigned>(k), WzGeVector3d());
    }
    // Without a tangent there is no side to offset to: the base curve answers.
    if (t.isZeroLength())
    {
        // The base was asked for at least one derivative more than is copied here, so d[k] exists.
        for (int k = 0; k < count && k < 2; ++k)
            derivatives.setAt(static_cast<unsigned>(k), d[static_cast<unsigned>(k)]);
        return p;
    }
    // O = P + dist N x T / |T|. With s = |T| and the base derivatives divided
    // by it (no square of a long tangent to overflow), u = T / s, a = A / s,
    // b = B / s and W1, W2, W3 = N x u, N x a, N x b:
    //   O'  = T + dist (W2 - h W1),                     h = u.a
    //   O'' = A + dist (W3 - 2 h W2 - (g - 3 h^2) W1),  g = a.a + u.b
    const double s = t.length();
    const WzGeVector3d w1 = m_normal.crossProduct(t / s);
    const WzGePoint3d point = p + w1 * m_distance;
    if (count >= 1)
    {
        const WzGeVector3d u = t / s;
        const WzGeVector3d a = d[1] / s;
        const WzGeVector3d w2 = m_normal.crossProduct(a);
        const double h = u.dotProduct(a);
        // Example: base circle of radius 5 at (5, 0, 0), T = (0, 5, 0), A = (-5, 0, 0), normal (0,
        // 0, 1), distance 1. Then w1 = (-1, 0, 0), w2 = (0, -1, 0) and h = 0, giving the point (4,
        // 0, 0) and O' = (0, 4, 0), as on a circle of radius 4.
        derivatives.setAt(0, t + (w2 - w1 * h) * m_distance);
        if (count >= 2)
        {
            const WzGeVector3d b = d[2] / s;
            const WzGeVector3d w3 = m_normal.crossProduct(b);
            const double g = a.dotProduct(a) + u.dotProduct(b);
            // In the same example B = (0, -5, 0) gives w3 = (1, 0, 0) and g = 1 - 1 = 0, so O'' =
            // (-4, 0, 0).
            derivatives.setAt(1, d[1] + (w3 - w2 * (2.0 * h) - w1 * (g - 3.0 * h * h)) * m_distance);
        }
    }
    return point;
}

void WzGeOffsetCurve3dImpl::appendSamplePoints(double from, double to, double approximation,
                                               WzArray<WzGePoint3d>& points, WzArray<double>* params) const
{
    const WzGeCurve3d* curve = base();
    if (!curve)
        return;
    WzArray<double> own;
    // The parameters are needed to move the samples even when the caller did not ask for them;
    // they then go to a local array.
    WzArray<double>& t = params ? *params : own;
    // Both arrays are appended to and may already hold different numbers of entries, so their old
    // lengths are kept apart. With 3 old points and no old parameters, point 3 + k belongs to
    // t[k].
    const unsigned firstPoint = points.length();
    const unsigned firstParam = t.length();
    curve->appendSamplePoints(from, to, approximation, points, &t);
    const unsigned n = points.length() - firstPoint;
    // A new point without its parameter could not be moved, so a shortfall throws before a point
    // is replaced.
    if (t.length() - firstParam < n)
        throw WzError_InvalidIndex();
    for (unsigned k = 0; k < n; ++k)
        points.setAt(firstPoint + k, evalPoint(t[firstParam + k]));
}

bool WzGeOffsetCurve3dImpl::paramDirection() const
{
    reportNotImplemented("WzGeOffsetCurve3dImpl::paramDirection", type());
    return false;
}

WzGeMatrix3d WzGeOffsetCurve3dImpl::transformation() const
{
    reportNotImplemented("WzGeOffsetCurve3dImpl::transformation", type());
    return WzGeMatrix3d::kIdentity;
}

WzGeOffsetCurve3dImpl& WzGeOffsetCurve3dImpl::setCurve(const WzGeCurve3d* curve)
{
    // A null curve is accepted without a report here; the error comes from base() at the next
    // evaluation.
    m_pCurve = curve;
    return *this;
}

WzGeOffsetCurve3dImpl& WzGeOffsetCurve3dImpl::setNormal(const WzGeVector3d& normal)
{
    // A length other than 1 changes the shift: normal (0, 0, 2) with distance 3 moves a point on a
    // curve in the xy plane by 6.
    if (offsetFinite(normal))
        m_normal = normal;
    else
        WzGeSettings::errorHandler(eInvalidInput);
    return *this;
}

WzGeOffsetCurve3dImpl& WzGeOffsetCurve3dImpl::setOffsetDistance(double distance)
{
    if (std::isfinite(distance))
        m_distance = distance;
    else
        WzGeSettings::errorHandler(eInvalidInput);
    return *this;
}
