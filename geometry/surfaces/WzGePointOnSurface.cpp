/*
 * Forwards each query and setter to the implementation object attached in the constructor, so the
 * surface reference and the parameter live there and this class adds no state. Queries without a
 * surface or parameter argument read the stored state; the forms with arguments change it, which
 * later calls then see. A surface has to be set, by setSurface or by a form that takes one, before
 * a point can be evaluated.
 */
#include "geometry/surfaces/WzGePointOnSurface.h"

#include "geometry/surfaces/WzGePointOnSurfaceImpl.h"

WzGePointOnSurface::WzGePointOnSurface()
{
    // posImpl() casts without a check, so the object attached here must be a
    // WzGePointOnSurfaceImpl.
    attachImpl(new WzGePointOnSurfaceImpl());
}

const WzGePointOnSurfaceImpl* WzGePointOnSurface::posImpl() const noexcept
{
    return static_cast<const WzGePointOnSurfaceImpl*>(impl());
}

WzGePointOnSurfaceImpl* WzGePointOnSurface::posImpl() noexcept
{
    return static_cast<WzGePointOnSurfaceImpl*>(impl());
}

const WzGeSurface* WzGePointOnSurface::surface() const
{
    // Null until a surface has been given.
    return posImpl()->surface();
}

WzGePoint2d WzGePointOnSurface::parameter() const
{
    return posImpl()->parameter();
}

WzGePoint3d WzGePointOnSurface::point() const
{
    return posImpl()->point();
}

// Not const, because the parameter stays stored: after point((1, 2)), parameter() returns (1, 2)
// and a plain point() evaluates there again.
WzGePoint3d WzGePointOnSurface::point(const WzGePoint2d& param)
{
    return posImpl()->point(param);
}

WzGePoint3d WzGePointOnSurface::point(const WzGeSurface& surface, const WzGePoint2d& param)
{
    return posImpl()->point(surface, param);
}

// Reports "not implemented" through the implementation and returns a default vector, as do the
// derivative and tangent queries below.
WzGeVector3d WzGePointOnSurface::normal() const
{
    return posImpl()->normal();
}

WzGeVector3d WzGePointOnSurface::normal(const WzGePoint2d& param)
{
    return posImpl()->normal(param);
}

WzGeVector3d WzGePointOnSurface::normal(const WzGeSurface& surface, const WzGePoint2d& param)
{
    return posImpl()->normal(surface, param);
}

WzGeVector3d WzGePointOnSurface::uDeriv(int order) const
{
    return posImpl()->uDeriv(order);
}

WzGeVector3d WzGePointOnSurface::uDeriv(int order, const WzGePoint2d& param)
{
    return posImpl()->uDeriv(order, param);
}

// Replaces both the surface and the parameter, even though no derivative is computed; a later
// point() uses the new pair.
WzGeVector3d WzGePointOnSurface::uDeriv(int order, const WzGeSurface& surface, const WzGePoint2d& param)
{
    return posImpl()->uDeriv(order, surface, param);
}

WzGeVector3d WzGePointOnSurface::vDeriv(int order) const
{
    return posImpl()->vDeriv(order);
}

WzGeVector3d WzGePointOnSurface::vDeriv(int order, const WzGePoint2d& param)
{
    return posImpl()->vDeriv(order, param);
}

WzGeVector3d WzGePointOnSurface::vDeriv(int order, const WzGeSurface& surface, const WzGePoint2d& param)
{
    return posImpl()->vDeriv(order, surface, param);
}

WzGeVector3d WzGePointOnSurface::mixedPartial() const
{
    return posImpl()->mixedPartial();
}

WzGeVector3d WzGePointOnSurface::mixedPartial(const WzGePoint2d& param)
{
    return posImpl()->mixedPartial(param);
}

WzGeVector3d WzGePointOnSurface::mixedPartial(const WzGeSurface& surface, const WzGePoint2d& param)
{
    return posImpl()->mixedPartial(surface, param);
}

WzGeVector3d WzGePointOnSurface::tangentVector(const WzGeVector2d& vector) const
{
    return posImpl()->tangentVector(vector);
}

WzGeVector3d WzGePointOnSurface::tangentVector(const WzGeVector2d& vector, const WzGePoint2d& param)
{
    return posImpl()->tangentVector(vector, param);
}

WzGeVector3d WzGePointOnSurface::tangentVector(const WzGeVector2d& vector, const WzGeSurface& surface, const WzGePoint2d& param)
{
    return posImpl()->tangentVector(vector, surface, param);
}

WzGeVector2d WzGePointOnSurface::inverseTangentVector(const WzGeVector3d& vector) const
{
    return posImpl()->inverseTangentVector(vector);
}

WzGeVector2d WzGePointOnSurface::inverseTangentVector(const WzGeVector3d& vector, const WzGePoint2d& param)
{
    return posImpl()->inverseTangentVector(vector, param);
}

// The surface's address is kept after the call, so a temporary must not be passed here or to any
// other form taking a surface.
WzGeVector2d WzGePointOnSurface::inverseTangentVector(const WzGeVector3d& vector, const WzGeSurface& surface, const WzGePoint2d& param)
{
    return posImpl()->inverseTangentVector(vector, surface, param);
}

WzGePointOnSurface& WzGePointOnSurface::setSurface(const WzGeSurface& surface)
{
    posImpl()->setSurface(surface);
    // Returns the public object rather than the implementation's own return value, so that setters
    // can be chained on it.
    return *this;
}

WzGePointOnSurface& WzGePointOnSurface::setParameter(const WzGePoint2d& param)
{
    posImpl()->setParameter(param);
    return *this;
}
