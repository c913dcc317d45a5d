#pragma once
// Implementation of the external bounded surface: wraps an object of the
// external surface interfaces (kind 0, given as a pointer to WzIGeExtSurface;
// it is asked whether it is bounded, kExternalBoundedSurface, or unbounded,
// kExternalSurface) or a public library surface (kind 2, referenced only) and
// forwards the queries it can. Kind 3 wraps nothing. Only a kind-0 object can
// be owned.

#include <cstdint>

#include "geometry/base/WzGeImplPool.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"

class WzGeCurveBoundary;
class WzGeExternalSurface;
class WzGeSurface;
class WzIGeExtSurface;
class WzIGeExternalBoundedSurface;
class WzIGeExternalSurface;

class WzGeExternalBoundedSurfaceImpl : public WzGeSurfaceImpl
{
    WZ_GE_POOLED_IMPL(WzGeExternalBoundedSurfaceImpl)

public:
    WzGeExternalBoundedSurfaceImpl(void* pSurface, std::int32_t externalKind, bool ownsSurface);
    // An owned object is cloned for the copy.
    WzGeExternalBoundedSurfaceImpl(const WzGeExternalBoundedSurfaceImpl& other);
    WzGeExternalBoundedSurfaceImpl& operator=(const WzGeExternalBoundedSurfaceImpl&) = delete;
    ~WzGeExternalBoundedSurfaceImpl() override;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    WzGeEntity3dImpl* copy() const override;
    bool isOn(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isOn(const WzGePoint3d& point, WzGePoint2d& param, const WzGeTolerance& tol) const override;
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
    bool project(const WzGePoint3d& point, WzGePoint3d& projected, const WzGeTolerance& tol) const override;

    std::int32_t externalSurfaceKind() const;
    bool isDefined() const;
    void getExternalSurface(void*& pSurface) const;
    void getBaseSurface(WzGeExternalSurface& surface) const;
    // An unbounded object without a base surface of its own hands out a new
    // external surface owning a copy of it (the caller owns the new entity).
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
    // The new object is cloned (when owned) before the old one is released. A
    // null object of kind 0 or 2, or a library surface without an
    // implementation, reports 5 and changes nothing; owning a kind other than
    // 0 is not provided. A library surface whose wrappers lead back to this
    // one reports 5 too.
    WzGeExternalBoundedSurfaceImpl& set(void* pSurface, std::int32_t externalKind, bool ownsSurface);
    bool isOwnerOfSurface() const;
    WzGeExternalBoundedSurfaceImpl& setToOwnSurface();
    // The wrapped library surface (kind 2), else null.
    const WzGeSurface* librarySurface() const noexcept;

private:
    // The wrapped object when kind 0 and it reports the bounded (or unbounded)
    // kind; null otherwise.
    const WzIGeExternalBoundedSurface* bounded() const;
    WzIGeExternalBoundedSurface* bounded();
    const WzIGeExternalSurface* unbounded() const;
    // Either of the two.
    const WzIGeExtSurface* forwarded() const;
    WzIGeExtSurface* forwarded();
    void release() noexcept;

    void* m_pSurface = nullptr;
    std::int32_t m_kind = 3;
    bool m_owns = false;
};
