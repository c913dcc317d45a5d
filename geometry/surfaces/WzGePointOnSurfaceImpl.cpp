/*
 * Holds a surface pointer and a (u, v) parameter, and evaluates the point through the surface on
 * each request. In each query family the forms with arguments store them in the members and then
 * call the const form, which reads only those members. Just the point reaches the surface's
 * evaluator; the normal, derivative and tangent families end in a "not implemented" report and a
 * default vector. The setters change one member and leave the other as it was.
 */
#include "geometry/surfaces/WzGePointOnSurfaceImpl.h"

#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/surfaces/WzGeSurface.h"

bool WzGePointOnSurfaceImpl::isKindOf(WzGeEntityKind kind) const
{
    return kind == kPointOnSurface || WzGePointEnt3dImpl::isKindOf(kind);
}

WzGeEntityKind WzGePointOnSurfaceImpl::type() const
{
    return kPointOnSurface;
}

bool WzGePointOnSurfaceImpl::isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const
{
    // The exact type is checked first because the cast below is unchecked.
    if (other.type() != kPointOnSurface)
        return false;
    const auto& o = static_cast<const WzGePointOnSurfaceImpl&>(other);
    // The caller's tolerance applies to the parameters only. Points at different parameters are
    // unequal even where the surface maps both parameters to the same place.
    if (!m_param.isEqualTo(o.m_param, tol))
        return false;
    // Nothing to compare without both surfaces.
    if (!m_pSurface || !o.m_pSurface || !m_pSurface->impl() || !o.m_pSurface->impl())
        return false;
    // Surfaces are compared by content, so two separate but equal surface objects match. Their
    // types are compared first, and a mismatch skips the implementation's comparison.
    return m_pSurface->type() == o.m_pSurface->type() &&
           m_pSurface->impl()->isEqualTo(*o.m_pSurface->impl(), WzGeSettings::defaultTolerance);
}

// The override inherited from the point base class; it shares the evaluation and the
// missing-surface handling of point().
WzGePoint3d WzGePointOnSurfaceImpl::point3d() const
{
    return point();
}

WzGePoint3d WzGePointOnSurfaceImpl::point() const
{
    // A surface object without an implementation counts as no surface, since there is nothing to
    // evaluate.
    if (!m_pSurface || !m_pSurface->impl())
    {
        WzGeSettings::errorHandler(eNotInitializedYet);
        // Reached when the error handler returns; callers cannot tell this origin from a real
        // point at (0, 0, 0) by the value alone.
        return WzGePoint3d::kOrigin;
    }
    return m_pSurface->evalPoint(m_param);
}

WzGePoint3d WzGePointOnSurfaceImpl::point(const WzGePoint2d& param)
{
    // Stored before the call, because point() takes its parameter from the member.
    m_param = param;
    return point();
}

WzGePoint3d WzGePointOnSurfaceImpl::point(const WzGeSurface& surface, const WzGePoint2d& param)
{
    // Only the address is kept. The surface must stay alive while this point refers to it, and
    // later changes to the surface show in later evaluations.
    m_pSurface = &surface;
    m_param = param;
    return point();
}

WzGeVector3d WzGePointOnSurfaceImpl::normal() const
{
    // type() is passed along so that the report can identify the entity kind.
    reportNotImplemented("WzGePointOnSurfaceImpl::normal", type());
    return WzGeVector3d();
}

WzGeVector3d WzGePointOnSurfaceImpl::normal(const WzGePoint2d& param)
{
    m_param = param;
    return normal();
}

WzGeVector3d WzGePointOnSurfaceImpl::normal(const WzGeSurface& surface, const WzGePoint2d& param)
{
    m_pSurface = &surface;
    m_param = param;
    return normal();
}

// The order is ignored: each value leads to the same report and zero-argument result.
WzGeVector3d WzGePointOnSurfaceImpl::uDeriv(int) const
{
    reportNotImplemented("WzGePointOnSurfaceImpl::uDeriv", type());
    return WzGeVector3d();
}

WzGeVector3d WzGePointOnSurfaceImpl::uDeriv(int order, const WzGePoint2d& param)
{
    m_param = param;
    return uDeriv(order);
}

WzGeVector3d WzGePointOnSurfaceImpl::uDeriv(int order, const WzGeSurface& surface, const WzGePoint2d& param)
{
    // The new surface and parameter remain stored after the report, so a following point()
    // evaluates with them.
    m_pSurface = &surface;
    m_param = param;
    return uDeriv(order);
}

WzGeVector3d WzGePointOnSurfaceImpl::vDeriv(int) const
{
    reportNotImplemented("WzGePointOnSurfaceImpl::vDeriv", type());
    return WzGeVector3d();
}

WzGeVector3d WzGePointOnSurfaceImpl::vDeriv(int order, const WzGePoint2d& param)
{
    m_param = param;
    return vDeriv(order);
}

WzGeVector3d WzGePointOnSurfaceImpl::vDeriv(int order, const WzGeSurface& surface, const WzGePoint2d& param)
{
    m_pSurface = &surface;
    m_param = param;
    return vDeriv(order);
}

WzGeVector3d WzGePointOnSurfaceImpl::mixedPartial() const
{
    reportNotImplemented("WzGePointOnSurfaceImpl::mixedPartial", type());
    return WzGeVector3d();
}

WzGeVector3d WzGePointOnSurfaceImpl::mixedPartial(const WzGePoint2d& param)
{
    m_param = param;
    return mixedPartial();
}

WzGeVector3d WzGePointOnSurfaceImpl::mixedPartial(const WzGeSurface& surface, const WzGePoint2d& param)
{
    m_pSurface = &surface;
    m_param = param;
    return mixedPartial();
}

WzGeVector3d WzGePointOnSurfaceImpl::tangentVector(const WzGeVector2d&) const
{
    reportNotImplemented("WzGePointOnSurfaceImpl::tangentVector", type());
    return WzGeVector3d();
}

WzGeVector3d WzGePointOnSurfaceImpl::tangentVector(const WzGeVector2d& vector, const WzGePoint2d& param)
{
    m_param = param;
    return tangentVector(vector);
}

WzGeVector3d WzGePointOnSurfaceImpl::tangentVector(const WzGeVector2d& vector, const WzGeSurface& surface,
                                                   const WzGePoint2d& param)
{
    m_pSurface = &surface;
    m_param = param;
    return tangentVector(vector);
}

// Returns a 2D vector, the parameter-space counterpart of tangentVector's 3D result; the input is
// not read.
WzGeVector2d WzGePointOnSurfaceImpl::inverseTangentVector(const WzGeVector3d&) const
{
    reportNotImplemented("WzGePointOnSurfaceImpl::inverseTangentVector", type());
    return WzGeVector2d();
}

WzGeVector2d WzGePointOnSurfaceImpl::inverseTangentVector(const WzGeVector3d& vector, const WzGePoint2d& param)
{
    m_param = param;
    return inverseTangentVector(vector);
}

WzGeVector2d WzGePointOnSurfaceImpl::inverseTangentVector(const WzGeVector3d& vector, const WzGeSurface& surface,
                                                          const WzGePoint2d& param)
{
    m_pSurface = &surface;
    m_param = param;
    return inverseTangentVector(vector);
}

WzGePointOnSurfaceImpl& WzGePointOnSurfaceImpl::setSurface(const WzGeSurface& surface)
{
    // The parameter is kept and is not checked against the new surface's range.
    m_pSurface = &surface;
    return *this;
}

WzGePointOnSurfaceImpl& WzGePointOnSurfaceImpl::setParameter(const WzGePoint2d& param)
{
    m_param = param;
    return *this;
}
