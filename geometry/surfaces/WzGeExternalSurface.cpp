/*
 * Gives callers a handle whose kind, ownership flag and wrapped pointer are all kept in the
 * attached implementation, so the queries here are single calls through extImpl(). The constructor
 * attaches that implementation before it does anything else, and set() and setToOwnSurface()
 * return the handle itself so that calls can be chained.
 */
#include "geometry/surfaces/WzGeExternalSurface.h"

#include "geometry/surfaces/WzGeExternalSurfaceImpl.h"

WzGeExternalSurface::WzGeExternalSurface(void* pSurface, std::int32_t externalKind, bool ownsSurface)
{
    // An implementation of kind 3 is attached first and then filled by set(). If set() refuses the
    // input, such as a null pointer with kind 0, and the error handler returns, the handle still
    // has an implementation, one that wraps nothing.
    attachImpl(new WzGeExternalSurfaceImpl(nullptr, 3, false));
    extImpl()->set(pSurface, externalKind, ownsSurface);
}

const WzGeExternalSurfaceImpl* WzGeExternalSurface::extImpl() const noexcept
{
    // The cast is unchecked and relies on the constructor having attached this implementation
    // type.
    return static_cast<const WzGeExternalSurfaceImpl*>(impl());
}

WzGeExternalSurfaceImpl* WzGeExternalSurface::extImpl() noexcept
{
    return static_cast<WzGeExternalSurfaceImpl*>(impl());
}

void WzGeExternalSurface::getExternalSurface(void*& pSurface) const { extImpl()->getExternalSurface(pSurface); }
std::int32_t WzGeExternalSurface::externalSurfaceKind() const { return extImpl()->externalSurfaceKind(); }
bool WzGeExternalSurface::isPlane() const { return extImpl()->isPlane(); }
bool WzGeExternalSurface::isSphere() const { return extImpl()->isSphere(); }
bool WzGeExternalSurface::isCylinder() const { return extImpl()->isCylinder(); }
bool WzGeExternalSurface::isCone() const { return extImpl()->isCone(); }
bool WzGeExternalSurface::isEllipCylinder() const { return extImpl()->isEllipCylinder(); }
bool WzGeExternalSurface::isEllipCone() const { return extImpl()->isEllipCone(); }
bool WzGeExternalSurface::isTorus() const { return extImpl()->isTorus(); }
bool WzGeExternalSurface::isNurbs() const { return extImpl()->isNurbs(); }
bool WzGeExternalSurface::isDefined() const { return extImpl()->isDefined(); }
bool WzGeExternalSurface::getBaseSurface(WzGeSurface*& surface) const { return extImpl()->getBaseSurface(surface); }
bool WzGeExternalSurface::isOwnerOfSurface() const { return extImpl()->isOwnerOfSurface(); }

WzGeExternalSurface& WzGeExternalSurface::set(void* pSurface, std::int32_t externalKind, bool ownsSurface)
{
    extImpl()->set(pSurface, externalKind, ownsSurface);
    return *this;
}

WzGeExternalSurface& WzGeExternalSurface::setToOwnSurface()
{
    extImpl()->setToOwnSurface();
    return *this;
}
