#pragma once
// Public surface whose geometry lives outside the library's own classes: an
// object of the external surface interfaces (kind 0, given as a pointer to
// WzIGeExtSurface) or a public library surface (kind 2, a WzGeSurface
// pointer); kind 3 wraps nothing. Forwards to WzGeExternalSurfaceImpl. A
// referenced (not owned) object must outlive the surface.

#include <cstdint>

#include "geometry/surfaces/WzGeSurface.h"

class WzGeExternalSurfaceImpl;

class WzGeExternalSurface : public WzGeSurface
{
public:
    // With `ownsSurface` the entity keeps its own copy of the object.
    WzGeExternalSurface(void* pSurface, std::int32_t externalKind, bool ownsSurface);
    WzGeExternalSurface(const WzGeExternalSurface&) = default;
    WzGeExternalSurface& operator=(const WzGeExternalSurface&) = default;

    void getExternalSurface(void*& pSurface) const;
    std::int32_t externalSurfaceKind() const;
    bool isPlane() const;
    bool isSphere() const;
    bool isCylinder() const;
    bool isCone() const;
    bool isEllipCylinder() const;
    bool isEllipCone() const;
    bool isTorus() const;
    bool isNurbs() const;
    bool isDefined() const;
    bool getBaseSurface(WzGeSurface*& surface) const;
    // A null object of kind 0 or 2 reports 5 and changes nothing.
    WzGeExternalSurface& set(void* pSurface, std::int32_t externalKind, bool ownsSurface);
    bool isOwnerOfSurface() const;
    WzGeExternalSurface& setToOwnSurface();

private:
    const WzGeExternalSurfaceImpl* extImpl() const noexcept;
    WzGeExternalSurfaceImpl* extImpl() noexcept;
};
