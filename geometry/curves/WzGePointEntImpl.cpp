/*
 * Holds the working side of the point entities: a curve pointer and a parameter for a point on a
 * curve, plain coordinates for a position. Overloads that take a curve or a parameter store it
 * first and then run the form without it, so the missing-curve check and the evaluation sit in one
 * method per dimension. Points are computed from the curve at each call and not cached, so a
 * change to the curve shows in the next result. Derivatives, curvature and the singularity test
 * report not-implemented and return neutral values.
 */
#include "geometry/curves/WzGePointEntImpl.h"

#include "geometry/curves/WzGeCurve2d.h"
#include "geometry/curves/WzGeCurve2dImpl.h"
#include "geometry/curves/WzGeCurve3d.h"
#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/base/WzGeNotImplemented.h"

namespace
{
// Code of "Not initialized yet": a point on a curve evaluated before a curve is set.
constexpr WzResult kNotInitialized = eNotInitializedYet;

// Compares the curves by their geometry, not by address, so two separate but equal curve objects
// match. A missing curve matches nothing, so two points that both lack one are unequal.
template <class Curve>
bool sameCurve(const Curve* pA, const Curve* pB, const WzGeTolerance& tol)
{
    // Nothing to compare without both curves.
    if (!pA || !pB || !pA->impl() || !pB->impl())
        return false;
    if (pA->type() != pB->type())
        return false;
    return pA->impl()->isEqualTo(*pB->impl(), tol);
}

// Applies the point tolerance to the parameters themselves, not to distances in space. The limit
// counts as a match: with a tolerance of 0.25, 1.0 and 1.25 match while 1.0 and 1.5 do not.
bool paramsMatch(double a, double b, const WzGeTolerance& tol)
{
    const double d = a - b;
    return !(d > tol.pointValue || d < -tol.pointValue);
}
} // namespace

// ---------------------------------------------------------------------------
// 3D

bool WzGePointEnt3dImpl::isKindOf(WzGeEntityKind kind) const
{
    // Kind tests climb the class chain: a point on a curve accepts its own kind, then this one,
    // then those of the entity base. type() names the exact class alone.
    return kind == kPointEnt3d || WzGeEntity3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGePointEnt3dImpl::type() const
{
    return kPointEnt3d;
}

WzGeEntity3dImpl* WzGePointEnt3dImpl::copy() const
{
    // This level has no point data to duplicate; the derived classes supply real copies. Callers
    // get null along with the report.
    reportNotImplemented("WzGePointEnt3dImpl::copy", type());
    return nullptr;
}

WzGePoint3d WzGePointEnt3dImpl::point3d() const
{
    reportNotImplemented("WzGePointEnt3dImpl::point3d", type());
    return WzGePoint3d::kOrigin;
}

bool WzGePointOnCurve3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kPointOnCurve3d || WzGePointEnt3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGePointOnCurve3dImpl::type() const
{
    return kPointOnCurve3d;
}

WzGeEntity3dImpl* WzGePointOnCurve3dImpl::copy() const
{
    return new WzGePointOnCurve3dImpl(*this);
}

bool WzGePointOnCurve3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGePointOnCurve3dImpl&>(other);
    // The parameter is tested first, so curves are compared only when it agrees. Points at
    // different parameters are unequal even where they coincide in space, such as the start and
    // end of a closed curve.
    return paramsMatch(m_param, o.m_param, tol) && sameCurve(m_pCurve, o.m_pCurve, tol);
}

WzGePoint3d WzGePointOnCurve3dImpl::point3d() const
{
    // Reading the coordinates evaluates the curve, and so can report a missing one.
    return point();
}

WzGePoint3d WzGePointOnCurve3dImpl::point() const
{
    // A curve without an implementation counts as not set, and the check keeps the call below from
    // going through a null pointer.
    if (!m_pCurve || !m_pCurve->impl())
    {
        WzGeSettings::errorHandler(kNotInitialized);
        return WzGePoint3d::kOrigin;
    }
    // The parameter goes to the curve as it is; it is not checked against the curve's interval
    // here.
    return static_cast<const WzGeCurve3dImpl*>(m_pCurve->impl())->evalPoint(m_param);
}

WzGePoint3d WzGePointOnCurve3dImpl::point(double param)
{
    // Stored before the call because point() reads m_param.
    m_param = param;
    return point();
}

WzGePoint3d WzGePointOnCurve3dImpl::point(const WzGeCurve3d& curve, double param)
{
    // Keeps the address of the argument, which must therefore outlive this object.
    m_pCurve = &curve;
    m_param = param;
    return point();
}

// The order is ignored, and the vector returned is a placeholder that comes with the report.
WzGeVector3d WzGePointOnCurve3dImpl::deriv(int) const
{
    reportNotImplemented("WzGePointOnCurve3dImpl::deriv", type());
    return WzGeVector3d();
}

WzGeVector3d WzGePointOnCurve3dImpl::deriv(int order, double param)
{
    // The parameter stays changed after the call, although the derivative is not provided.
    m_param = param;
    return deriv(order);
}

WzGeVector3d WzGePointOnCurve3dImpl::deriv(int order, const WzGeCurve3d& curve, double param)
{
    // The curve and the parameter both remain set for a later point().
    m_pCurve = &curve;
    m_param = param;
    return deriv(order);
}

bool WzGePointOnCurve3dImpl::isSingular(const WzGeTolerance&) const
{
    // The false accompanies the report and does not mean that the curve is regular at this
    // parameter.
    reportNotImplemented("WzGePointOnCurve3dImpl::isSingular", type());
    return false;
}

double WzGePointOnCurve3dImpl::curvature() const
{
    // The 0.0 must not be read as a straight curve: it comes with the report.
    reportNotImplemented("WzGePointOnCurve3dImpl::curvature", type());
    return 0.0;
}

double WzGePointOnCurve3dImpl::curvature(double param)
{
    m_param = param;
    return curvature();
}

WzGePointOnCurve3dImpl& WzGePointOnCurve3dImpl::setCurve(const WzGeCurve3d& curve)
{
    // The parameter is neither reset nor fitted to the new curve.
    m_pCurve = &curve;
    return *this;
}

WzGePointOnCurve3dImpl& WzGePointOnCurve3dImpl::setParameter(double param)
{
    m_param = param;
    return *this;
}

bool WzGePosition3dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kPosition3d || WzGePointEnt3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGePosition3dImpl::type() const
{
    return kPosition3d;
}

WzGeEntity3dImpl* WzGePosition3dImpl::copy() const
{
    return new WzGePosition3dImpl(*this);
}

bool WzGePosition3dImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    // The type test comes first, so the cast is reached only for another position.
    return other.type() == type() && m_point.isEqualTo(static_cast<const WzGePosition3dImpl&>(other).m_point, tol);
}

WzGePoint3d WzGePosition3dImpl::point3d() const
{
    // Stored coordinates are returned, so unlike a point on a curve this has no missing-curve
    // case.
    return m_point;
}

WzGePosition3dImpl& WzGePosition3dImpl::set(double x, double y, double z)
{
    m_point = WzGePoint3d(x, y, z);
    return *this;
}

WzGePosition3dImpl& WzGePosition3dImpl::set(const WzGePoint3d& point)
{
    m_point = point;
    return *this;
}

// ---------------------------------------------------------------------------
// 2D

bool WzGePointEnt2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kPointEnt2d || WzGeEntity2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGePointEnt2dImpl::type() const
{
    return kPointEnt2d;
}

WzGeEntity2dImpl* WzGePointEnt2dImpl::copy() const
{
    reportNotImplemented("WzGePointEnt2dImpl::copy", type());
    return nullptr;
}

bool WzGePointEnt2dImpl::isEqualTo(const WzGeEntity2dImpl&, const WzGeTolerance&) const
{
    // With no data to compare at this level, the answer is false even for an object and itself;
    // the point on a curve overrides it.
    return false;
}

WzGePoint2d WzGePointEnt2dImpl::point2d() const
{
    reportNotImplemented("WzGePointEnt2dImpl::point2d", type());
    return WzGePoint2d();
}

bool WzGePointOnCurve2dImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kPointOnCurve2d || WzGePointEnt2dImpl::isKindOf(kind);
}

WzGeEntityKind WzGePointOnCurve2dImpl::type() const
{
    return kPointOnCurve2d;
}

WzGeEntity2dImpl* WzGePointOnCurve2dImpl::copy() const
{
    return new WzGePointOnCurve2dImpl(*this);
}

bool WzGePointOnCurve2dImpl::isEqualTo(const WzGeEntity2dImpl& other, const WzGeTolerance& tol) const
{
    if (other.type() != type())
        return false;
    const auto& o = static_cast<const WzGePointOnCurve2dImpl&>(other);
    // The same two helpers serve 2D and 3D, so both follow one rule for tolerance and missing
    // curves.
    return paramsMatch(m_param, o.m_param, tol) && sameCurve(m_pCurve, o.m_pCurve, tol);
}

WzGePoint2d WzGePointOnCurve2dImpl::point() const
{
    if (!m_pCurve || !m_pCurve->impl())
    {
        WzGeSettings::errorHandler(kNotInitialized);
        // The returned point only fills the result; the error handler call is what tells the
        // caller that no curve was set.
        return WzGePoint2d();
    }
    return static_cast<const WzGeCurve2dImpl*>(m_pCurve->impl())->evalPoint(m_param);
}

WzGePoint2d WzGePointOnCurve2dImpl::point(double param)
{
    m_param = param;
    return point();
}

WzGePoint2d WzGePointOnCurve2dImpl::point(const WzGeCurve2d& curve, double param)
{
    // Both members are set before point() runs, since it reads nothing else.
    m_pCurve = &curve;
    m_param = param;
    return point();
}

WzGeVector2d WzGePointOnCurve2dImpl::deriv(int) const
{
    reportNotImplemented("WzGePointOnCurve2dImpl::deriv", type());
    return WzGeVector2d();
}

WzGeVector2d WzGePointOnCurve2dImpl::deriv(int order, double param)
{
    // As in 3D, the stored parameter outlasts the call.
    m_param = param;
    return deriv(order);
}

WzGeVector2d WzGePointOnCurve2dImpl::deriv(int order, const WzGeCurve2d& curve, double param)
{
    m_pCurve = &curve;
    m_param = param;
    return deriv(order);
}

bool WzGePointOnCurve2dImpl::isSingular(const WzGeTolerance&) const
{
    reportNotImplemented("WzGePointOnCurve2dImpl::isSingular", type());
    return false;
}

double WzGePointOnCurve2dImpl::curvature() const
{
    reportNotImplemented("WzGePointOnCurve2dImpl::curvature", type());
    return 0.0;
}

double WzGePointOnCurve2dImpl::curvature(double param)
{
    // Later calls to point() use this parameter too.
    m_param = param;
    return curvature();
}

WzGePointOnCurve2dImpl& WzGePointOnCurve2dImpl::setCurve(const WzGeCurve2d& curve)
{
    // Only the address is taken, and m_param stays as it was.
    m_pCurve = &curve;
    return *this;
}

WzGePointOnCurve2dImpl& WzGePointOnCurve2dImpl::setParameter(double param)
{
    // Accepted unchecked and without needing a curve, so it may be set first.
    m_param = param;
    return *this;
}
