#pragma once
// Implementation of the external surface: wraps an object of the external
// surface interface (kind 0, passed as a WzIGeExtSurface pointer) or a public
// library surface (kind 2, a WzGeSurface pointer), referenced or owned as a
// private copy, and forwards the surface queries to it. Kind 3 wraps nothing;
// other kinds are stored but answer no query.

#include <cstdint>

#include "geometry/base/WzGeImplPool.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

class WzGeSurface;
class WzIGeExtSurface;

class WzGeExternalSurfaceImpl : public WzGeSurfaceImpl
{
    WZ_GE_POOLED_IMPL(WzGeExternalSurfaceImpl)

public:
    WzGeExternalSurfaceImpl(void* pSurface, std::int32_t externalKind, bool ownsSurface);
    // An owned object is copied for the copy.
    WzGeExternalSurfaceImpl(const WzGeExternalSurfaceImpl& other);
    WzGeExternalSurfaceImpl& operator=(const WzGeExternalSurfaceImpl&) = delete;
    ~WzGeExternalSurfaceImpl() override;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isOn(const WzGePoint3d& point, WzGePoint2d& param, const WzGeTolerance& tol) const override;
    using WzGeSurfaceImpl::isOn;
    WzGePoint3d closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    void getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                           const WzGeTolerance& tol) const override;
    double distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isNormalReversed() const override;
    WzGeSurfaceImpl& reverseNormal() override;
    void getEnvelope(WzGeInterval& u, WzGeInterval& v) const override;
    bool isClosedInU(const WzGeTolerance& tol) const override;
    bool isClosedInV(const WzGeTolerance& tol) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param) const override;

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
    // Kind 2 hands out the wrapped surface (still owned by this object).
    bool getBaseSurface(WzGeSurface*& surface) const;
    // The new object is copied (when owned) before the old one is released. A
    // null object of kind 0 or 2, or a library surface without an
    // implementation, reports 5 and changes nothing; owning another kind
    // throws 3.
    // A library surface whose wrappers lead back to this one (a query would
    // never end) reports 5 too.
    WzGeExternalSurfaceImpl& set(void* pSurface, std::int32_t externalKind, bool ownsSurface);
    bool isOwnerOfSurface() const;
    WzGeExternalSurfaceImpl& setToOwnSurface();
    // The wrapped library surface (kind 2), else null.
    const WzGeSurface* librarySurface() const noexcept;
    // Whether the library surfaces wrapped one inside the other by external
    // surfaces, from `surface` down, reach `target` (or go deeper than any
    // real use does).
    static bool wrapsReach(const WzGeSurface* surface, const WzGeEntity3dImpl* target) noexcept;
    // A copy of an external object, by the interface its kind names; null
    // when the object is not of that interface.
    static WzIGeExtSurface* cloneObject(const WzIGeExtSurface* ext);

private:
    const WzIGeExtSurface* object() const noexcept;
    WzIGeExtSurface* object() noexcept;
    void release() noexcept;

    void* m_pSurface = nullptr;
    std::int32_t m_kind = 3;
    bool m_owns = false;
};
