/*
 * Evaluates a surface of revolution for the geometry library: u is the parameter on the profile
 * curve and v the angle turned about the axis. Evaluation takes the profile point at u and turns
 * it by v. paramOf goes the other way: it finds the angle between profile and point, turns the
 * point back and asks the profile for u. isOn combines the two as a round trip. Profile, axis and
 * ranges are read from the Rot_spl_sur at each call, and the closest-point and distance queries
 * are only reported as not implemented.
 */
#include "modeler/acis/geometry/splines/spl_sur_ExternalImpl.h"

#include <cmath>
#include <limits>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/surfaces/WzGePointOnSurface.h"
#include "modeler/acis/geometry/splines/Rot_spl_sur.h"

namespace ACIS
{
namespace
{
// The point is taken by value, so the caller's own point does not change.
WzGePoint3d rotTurned(const WzGeMatrix3d& m, WzGePoint3d p) noexcept
{
    return p.transformBy(m);
}

WzGeVector3d rotTurned(const WzGeMatrix3d& m, WzGeVector3d v) noexcept
{
    return v.transformBy(m);
}

constexpr double kRotTwoPi = 2.0 * M_PI;

// The foot of the point on the axis line.
WzGePoint3d footOnAxis(const WzGePoint3d& p, const WzGePoint3d& axisPoint, const WzGeVector3d& unitAxis)
{
    // The axis must have unit length, since an axis of length 2 would move the foot four times as
    // far. For the z axis through the origin, (3,4,5) has its foot at (0,0,5).
    return axisPoint + unitAxis * (p - axisPoint).dotProduct(unitAxis);
}

WzGeVector3d unitOf(const WzGeVector3d& v)
{
    const double l = v.length();
    // A zero vector is returned as it is, which avoids dividing by zero.
    return l > 0.0 ? v / l : v;
}
} // namespace

// Both adaptors then refer to the same surface, and the normal flag is copied along with it.
spl_sur_ExternalImpl& spl_sur_ExternalImpl::operator=(const spl_sur_ExternalImpl& other)
{
    if (this == &other) return *this;
    set(other.m_pSurface, other.m_owner);
    m_normalReversed = other.m_normalReversed;
    return *this;
}

spl_sur_ExternalImpl& spl_sur_ExternalImpl::operator=(const WzIGeExtSurface& other)
{
    if (const auto* pOther = dynamic_cast<const spl_sur_ExternalImpl*>(&other)) return *this = *pOther;
    reportNotImplemented("ACIS::spl_sur_ExternalImpl::operator =", kExternalSurface);
    return *this;
}

void spl_sur_ExternalImpl::set(Rot_spl_sur* pSurface, bool owner)
{
    if (owner) reportNotImplemented("ACIS::spl_sur_ExternalImpl::set", kExternalSurface);
    m_pSurface = pSurface;
    m_owner = owner;
}

void spl_sur_ExternalImpl::makeOwnCopy()
{
    if (!m_owner) set(m_pSurface, true);
}

// The caller owns the new adaptor. It shares the surface, but its normal flag can be reversed
// separately.
spl_sur_ExternalImpl* spl_sur_ExternalImpl::copy() const
{
    auto* pCopy = new spl_sur_ExternalImpl(m_pSurface);
    pCopy->m_owner = m_owner;
    pCopy->m_normalReversed = m_normalReversed;
    return pCopy;
}

void spl_sur_ExternalImpl::getEnvelope(WzGeInterval& u, WzGeInterval& v) const
{
    if (!m_pSurface)
    {
        u = v = WzGeInterval(1e-12);
        return;
    }
    u = m_pSurface->uRange();
    v = m_pSurface->vRange();
}

bool spl_sur_ExternalImpl::isClosedInU(const WzGeTolerance&) const
{
    if (!m_pSurface) return false;
    const std::int32_t form = m_pSurface->closure(true).value();
    // Either of these stored forms settles the answer; otherwise the geometry decides.
    if (form == 1 || form == 2) return true;
    const WzGeCurve3d* pCurve = m_pSurface->profileCurve();
    if (!pCurve || !pCurve->isClosed()) return false;
    WzGeInterval own;
    pCurve->getInterval(own);
    const WzGeInterval& u = m_pSurface->uRange();
    // A closed profile closes the surface only if the u range covers all of it: a full circle over
    // 0 to 2 pi with u limited to 0 to pi stays open. The small slack absorbs rounding.
    return u.isBounded() && own.isBounded() && u.length() >= own.length() - 1e-10;
}

bool spl_sur_ExternalImpl::isClosedInV(const WzGeTolerance&) const
{
    if (!m_pSurface) return false;
    const std::int32_t form = m_pSurface->closure(false).value();
    if (form == 1 || form == 2) return true;
    const WzGeInterval& v = m_pSurface->vRange();
    // The surface closes in v once the range spans a full turn, wherever it starts.
    return v.isBounded() && v.length() >= kRotTwoPi - 1e-10;
}

WzGePoint3d spl_sur_ExternalImpl::evalPoint(const WzGePoint2d& param) const
{
    const WzGeCurve3d* pCurve = m_pSurface ? m_pSurface->profileCurve() : nullptr;
    if (!pCurve) return WzGePoint3d();
    const WzGePoint3d c = pCurve->evalPoint(param.x);
    // With the z axis through the origin, the profile point (2,0,1) at a quarter turn gives
    // (0,2,1).
    return rotTurned(WzGeMatrix3d::rotation(param.y, m_pSurface->axisDirection(), m_pSurface->axisPoint()), c);
}

WzGePoint3d spl_sur_ExternalImpl::evalPoint(const WzGePoint2d& param, int derivOrder,
                                            WzArray<WzGeVector3d>& derivatives) const
{
    if (derivOrder > 1) reportNotImplemented("ACIS::spl_sur_ExternalImpl::evalPoint", kExternalSurface);
    // Emptied before the early return, so an empty array tells the overload with the normal that
    // there was no profile.
    derivatives.setLogicalLength(0);
    const WzGeCurve3d* pCurve = m_pSurface ? m_pSurface->profileCurve() : nullptr;
    if (!pCurve) return WzGePoint3d();
    WzArray<WzGeVector3d> curveDers;
    const WzGePoint3d c = pCurve->evalPoint(param.x, 1, curveDers);
    const WzGeVector3d& axis = m_pSurface->axisDirection();
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(param.y, axis, m_pSurface->axisPoint());
    const WzGePoint3d p = rotTurned(turn, c);
    WzGeVector3d pu = curveDers.length() > 0 ? curveDers[0] : WzGeVector3d(0.0, 0.0, 0.0);
    // A derivative is a direction, so it is turned without the axis point.
    pu = rotTurned(WzGeMatrix3d::rotation(param.y, axis), pu);
    // For a unit axis this is the derivative by angle, with a length equal to the radius: about z,
    // the point (2,0,1) gives (0,2,0).
    WzGeVector3d pv = axis.crossProduct(p - m_pSurface->axisPoint());
    // On the axis the turn has no speed: the derivative follows the profile.
    if (pv.isZeroLength()) pv = axis.crossProduct(pu);
    // Both first derivatives are appended whatever order was asked for, u before v; the normal
    // depends on that order.
    derivatives.append(pu);
    derivatives.append(pv);
    return p;
}

WzGePoint3d spl_sur_ExternalImpl::evalPoint(const WzGePoint2d& param, int derivOrder,
                                            WzArray<WzGeVector3d>& derivatives, WzGeVector3d& normal) const
{
    const WzGePoint3d p = evalPoint(param, derivOrder, derivatives);
    if (derivatives.length() < 2)
    {
        normal = WzGeVector3d(0.0, 0.0, 0.0);
        return p;
    }
    normal = derivatives[0].crossProduct(derivatives[1]);
    const double l = normal.length();
    // A nearly zero normal is not scaled, as dividing by its length would only magnify rounding
    // noise.
    if (l > 1e-10) normal /= l;
    // The reversal touches the normal alone; the derivatives keep their directions.
    if (m_normalReversed) normal = -normal;
    return p;
}

WzGePoint2d spl_sur_ExternalImpl::paramOf(const WzGePoint3d& point, const WzGeTolerance&) const
{
    const WzGeCurve3d* pCurve = m_pSurface ? m_pSurface->profileCurve() : nullptr;
    if (!pCurve) return WzGePoint2d(0.0, 0.0);
    const WzGeVector3d& axis = m_pSurface->axisDirection();
    const WzGePoint3d& origin = m_pSurface->axisPoint();
    const WzGeVector3d unitAxis = unitOf(axis);
    WzGePoint3d reference;
    // With the profile in a plane through the axis, one of its points is enough to give the angle.
    // The middle one is off the axis even where both ends touch it, as on a half circle.
    if (m_pSurface->profileInAxisPlane())
    {
        WzGeInterval range;
        pCurve->getInterval(range);
        reference = pCurve->evalPoint((range.lowerBound() + range.upperBound()) * 0.5);
    }
    else
    {
        const std::vector<WzGePoint3d>& samples = m_pSurface->profileSamples();
        const std::vector<double>& heights = m_pSurface->sampleHeights();
        if (samples.empty()) return WzGePoint2d(0.0, 0.0);
        // Where the profile crosses the plane through the point across the
        // axis, the crossing whose radius is nearest the point's.
        const double j = point.distanceTo(footOnAxis(point, origin, unitAxis));
        // Measured from the world origin and not from the axis point, so the sample heights have
        // to use the same zero.
        const double level = (point - WzGePoint3d::kOrigin).dotProduct(unitAxis);
        double best = std::numeric_limits<double>::infinity();
        bool found = false;
        for (std::size_t i = 0; i + 1 < samples.size(); ++i)
        {
            const double da = heights[i] - level;
            const double db = heights[i + 1] - level;
            // Only segments strictly on one side are skipped, so one that just touches the level
            // still counts.
            if ((da > 0.0 && db > 0.0) || (da < 0.0 && db < 0.0)) continue;
            // Heights 1 and 3 at level 2 give da = -1, db = 1 and t = 0.5. Equal values can only
            // both be zero here, and t = 0 then avoids 0 / 0.
            const double t = da == db ? 0.0 : da / (da - db);
            const WzGePoint3d x = samples[i] + (samples[i + 1] - samples[i]) * t;
            const double d = std::fabs(x.distanceTo(footOnAxis(x, origin, unitAxis)) - j);
            if (d < best)
            {
                best = d;
                reference = x;
                found = true;
            }
        }
        // The point lies above or below the whole profile, so the sample nearest in height stands
        // in.
        if (!found)
        {
            double nearest = std::numeric_limits<double>::infinity();
            for (std::size_t i = 0; i < samples.size(); ++i)
            {
                const double d = std::fabs(heights[i] - level);
                if (d < nearest)
                {
                    nearest = d;
                    reference = samples[i];
                }
            }
        }
    }
    const WzGeVector3d from = reference - footOnAxis(reference, origin, unitAxis);
    const WzGeVector3d to = point - footOnAxis(point, origin, unitAxis);
    double v = 0.0;
    // A point on the axis has no angle of its own, and v stays 0.
    if (!from.isZeroLength() && !to.isZeroLength())
    {
        v = from.angleTo(to);
        // angleTo covers only half a turn, and the side is read from the cross product: about z,
        // from (1,0,0) to (0,-1,0) is a quarter turn by angleTo but v = 3/2 pi. The small
        // threshold keeps rounding near zero from becoming a full turn.
        if (from.crossProduct(to).dotProduct(unitAxis) < -1e-10) v = kRotTwoPi - v;
    }
    const WzGePoint3d back = rotTurned(WzGeMatrix3d::rotation(-v, axis, origin), point);
    const double u = pCurve->paramOf(back);
    const WzGeInterval& vr = m_pSurface->vRange();
    if (vr.isBounded() && std::isfinite(vr.lowerBound()) && std::isfinite(vr.upperBound()))
    {
        // Whole turns by floor arithmetic, so that a range far from zero
        // costs no loop.
        const double lo = vr.lowerBound(), hi = vr.upperBound();
        // For the range -pi to pi, v = 3/2 pi exceeds the end by pi/2, which rounds up to one turn
        // and gives -pi/2.
        if (v > hi) v -= std::ceil((v - hi) / kRotTwoPi) * kRotTwoPi;
        if (v < lo) v += std::ceil((lo - v) / kRotTwoPi) * kRotTwoPi;
        // An angle in the gap outside the range goes to the nearer end: for 0 to pi, 1.9 pi
        // becomes -0.1 pi, while 1.2 pi stays.
        if (v > hi && std::fabs(v - hi) > std::fabs((v - kRotTwoPi) - lo)) v -= kRotTwoPi;
    }
    return WzGePoint2d(u, v);
}

bool spl_sur_ExternalImpl::isOn(const WzGePoint3d& point, WzGePoint2d& param, const WzGeTolerance& tol) const
{
    if (!m_pSurface) return false;
    param = paramOf(point, tol);
    // param is already written when this fails, so the caller sees the parameters that were out of
    // range.
    if (!m_pSurface->uRange().contains(param.x) || !m_pSurface->vRange().contains(param.y)) return false;
    // paramOf also yields parameters for points off the surface, so only evaluating them again
    // shows whether the point lies on it.
    return evalPoint(param).isEqualTo(point, tol);
}

WzGePoint3d spl_sur_ExternalImpl::closestPointTo(const WzGePoint3d&, const WzGeTolerance&) const
{
    reportNotImplemented("ACIS::spl_sur_ExternalImpl::closestPointTo", kExternalSurface);
    return WzGePoint3d();
}

double spl_sur_ExternalImpl::distanceTo(const WzGePoint3d&, const WzGeTolerance&) const
{
    reportNotImplemented("ACIS::spl_sur_ExternalImpl::distanceTo", kExternalSurface);
    return -1.0;
}

void spl_sur_ExternalImpl::getClosestPointTo(const WzGePoint3d&, WzGePointOnSurface&, const WzGeTolerance&) const
{
    reportNotImplemented("ACIS::spl_sur_ExternalImpl::getClosestPointTo", kExternalSurface);
}
} // namespace ACIS
