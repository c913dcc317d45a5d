#pragma once
// Public surface whose geometry lives in an object outside the geometry
// library: an object of the external surface interfaces (kind 0, given as a
// pointer to WzIGeExtSurface) or a public library surface (kind 2, referenced
// only); kind 3 wraps nothing. Forwards to WzGeExternalBoundedSurfaceImpl. A
// referenced object must outlive the surface.

#include <cstdint>

#include "geometry/surfaces/WzGeSurface.h"

class WzGeCurveBoundary;
class WzGeExternalBoundedSurfaceImpl;
class WzGeExternalSurface;

class WzGeExternalBoundedSurface : public WzGeSurface
{
public:
    // With `ownsSurface` the new entity keeps its own clone of a kind-0 object
    // (owning any other kind is not provided).
    WzGeExternalBoundedSurface(void* pSurface, int externalKind, bool ownsSurface);
    WzGeExternalBoundedSurface(const WzGeExternalBoundedSurface&) = default;
    WzGeExternalBoundedSurface& operator=(const WzGeExternalBoundedSurface&) = default;

    std::int32_t externalSurfaceKind() const;
    bool isDefined() const;
    void getExternalSurface(void*& pSurface) const;
    void getBaseSurface(WzGeExternalSurface& surface) const;
    // A new entity may come back, owned by the caller.
    void getBaseSurface(WzGeSurface*& surface) const;
    bool isPlane() const;
    bool isSphere() const;
    bool isCylinder() const;
    bool isCone() const;
    bool isEllipCylinder() const;
    bool isEllipCone() const;
    bool isTorus() const;
    bool isNurbs() const;
    bool isExternalSurface() const;
    std::int32_t numContours() const;
    void getContours(std::int32_t& count, WzGeCurveBoundary*& contours) const;
    // A null object of kind 0 or 2 reports 5 and changes nothing.
    WzGeExternalBoundedSurface& set(void* pSurface, std::int32_t externalKind, bool ownsSurface);
    bool isOwnerOfSurface() const;
    WzGeExternalBoundedSurface& setToOwnSurface();

private:
    const WzGeExternalBoundedSurfaceImpl* boundedImpl() const noexcept;
    WzGeExternalBoundedSurfaceImpl* boundedImpl() noexcept;
};
