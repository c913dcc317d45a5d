/*
 * Forwards to a WzGeExternalBoundedSurfaceImpl, which holds the outside object and decides by its
 * kind how each question is answered. The constructor attaches an empty implementation and then
 * fills it through the same set that callers use later. The two setters return this object even
 * when the implementation refuses the input or cannot carry out the request.
 */
#include "geometry/surfaces/WzGeExternalBoundedSurface.h"

#include "geometry/surfaces/WzGeExternalBoundedSurfaceImpl.h"

WzGeExternalBoundedSurface::WzGeExternalBoundedSurface(void* pSurface, int externalKind, bool ownsSurface)
{
    // Kind 3 needs no object, so this step has nothing to refuse. If the set below rejects its
    // arguments, the surface remains one that wraps nothing.
    attachImpl(new WzGeExternalBoundedSurfaceImpl(nullptr, 3, false));
    boundedImpl()->set(pSurface, externalKind, ownsSurface);
}

// Unchecked cast, valid because the constructor attaches an implementation of exactly this class.
const WzGeExternalBoundedSurfaceImpl* WzGeExternalBoundedSurface::boundedImpl() const noexcept
{
    return static_cast<const WzGeExternalBoundedSurfaceImpl*>(impl());
}

WzGeExternalBoundedSurfaceImpl* WzGeExternalBoundedSurface::boundedImpl() noexcept
{
    return static_cast<WzGeExternalBoundedSurfaceImpl*>(impl());
}

std::int32_t WzGeExternalBoundedSurface::externalSurfaceKind() const { return boundedImpl()->externalSurfaceKind(); }
bool WzGeExternalBoundedSurface::isDefined() const { return boundedImpl()->isDefined(); }
// The pointer is written only for kind 0, so give it a value before calling.
void WzGeExternalBoundedSurface::getExternalSurface(void*& pSurface) const
{
    boundedImpl()->getExternalSurface(pSurface);
}
void WzGeExternalBoundedSurface::getBaseSurface(WzGeExternalSurface& surface) const
{
    boundedImpl()->getBaseSurface(surface);
}
// Kinds 2 and 3 leave the pointer as it was; start it at null to tell that no surface came back.
void WzGeExternalBoundedSurface::getBaseSurface(WzGeSurface*& surface) const
{
    boundedImpl()->getBaseSurface(surface);
}
bool WzGeExternalBoundedSurface::isPlane() const { return boundedImpl()->isPlane(); }
bool WzGeExternalBoundedSurface::isSphere() const { return boundedImpl()->isSphere(); }
bool WzGeExternalBoundedSurface::isCylinder() const { return boundedImpl()->isCylinder(); }
bool WzGeExternalBoundedSurface::isCone() const { return boundedImpl()->isCone(); }
bool WzGeExternalBoundedSurface::isEllipCylinder() const { return boundedImpl()->isEllipCylinder(); }
bool WzGeExternalBoundedSurface::isEllipCone() const { return boundedImpl()->isEllipCone(); }
bool WzGeExternalBoundedSurface::isTorus() const { return boundedImpl()->isTorus(); }
bool WzGeExternalBoundedSurface::isNurbs() const { return boundedImpl()->isNurbs(); }
bool WzGeExternalBoundedSurface::isExternalSurface() const { return boundedImpl()->isExternalSurface(); }
std::int32_t WzGeExternalBoundedSurface::numContours() const { return boundedImpl()->numContours(); }
void WzGeExternalBoundedSurface::getContours(std::int32_t& count, WzGeCurveBoundary*& contours) const
{
    boundedImpl()->getContours(count, contours);
}
bool WzGeExternalBoundedSurface::isOwnerOfSurface() const { return boundedImpl()->isOwnerOfSurface(); }

WzGeExternalBoundedSurface& WzGeExternalBoundedSurface::set(void* pSurface, std::int32_t externalKind,
                                                            bool ownsSurface)
{
    boundedImpl()->set(pSurface, externalKind, ownsSurface);
    return *this;
}

// For a referenced kind-0 object, a clone takes the place of the reference and the outside object
// is no longer used.
WzGeExternalBoundedSurface& WzGeExternalBoundedSurface::setToOwnSurface()
{
    boundedImpl()->setToOwnSurface();
    return *this;
}
