#pragma once
// Implementation of a point given by a surface it refers to (not owned; it must
// outlive the point) and a parameter (u, v) on it. Nothing is cached: the point
// is evaluated on demand. Every query has a form that first stores a surface
// and a parameter, one that first stores a parameter, and one on the stored
// state; only the point itself is provided.

#include "geometry/base/WzGeImplPool.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGePointEntImpl.h"

class WzGeSurface;

class WzGePointOnSurfaceImpl : public WzGePointEnt3dImpl
{
    WZ_GE_POOLED_IMPL(WzGePointOnSurfaceImpl)

public:
    WzGePointOnSurfaceImpl() = default;

    bool isKindOf(WzGeEntityKind kind) const override;
    WzGeEntityKind type() const override;
    // Equal parameters within the tolerance and equal surfaces within the
    // default tolerance; false when either point has no surface.
    bool isEqualTo(const WzGeEntity3dImpl& other, const WzGeTolerance& tol) const override;
    WzGePoint3d point3d() const override;

    const WzGeSurface* surface() const noexcept { return m_pSurface; }
    WzGePoint2d parameter() const noexcept { return m_param; }
    // The surface's point at the parameter; without a surface the error handler
    // gets 255 and the origin comes back.
    WzGePoint3d point() const;
    WzGePoint3d point(const WzGePoint2d& param);
    WzGePoint3d point(const WzGeSurface& surface, const WzGePoint2d& param);
    WzGeVector3d normal() const;
    WzGeVector3d normal(const WzGePoint2d& param);
    WzGeVector3d normal(const WzGeSurface& surface, const WzGePoint2d& param);
    WzGeVector3d uDeriv(int order) const;
    WzGeVector3d uDeriv(int order, const WzGePoint2d& param);
    WzGeVector3d uDeriv(int order, const WzGeSurface& surface, const WzGePoint2d& param);
    WzGeVector3d vDeriv(int order) const;
    WzGeVector3d vDeriv(int order, const WzGePoint2d& param);
    WzGeVector3d vDeriv(int order, const WzGeSurface& surface, const WzGePoint2d& param);
    WzGeVector3d mixedPartial() const;
    WzGeVector3d mixedPartial(const WzGePoint2d& param);
    WzGeVector3d mixedPartial(const WzGeSurface& surface, const WzGePoint2d& param);
    WzGeVector3d tangentVector(const WzGeVector2d& vector) const;
    WzGeVector3d tangentVector(const WzGeVector2d& vector, const WzGePoint2d& param);
    WzGeVector3d tangentVector(const WzGeVector2d& vector, const WzGeSurface& surface, const WzGePoint2d& param);
    WzGeVector2d inverseTangentVector(const WzGeVector3d& vector) const;
    WzGeVector2d inverseTangentVector(const WzGeVector3d& vector, const WzGePoint2d& param);
    WzGeVector2d inverseTangentVector(const WzGeVector3d& vector, const WzGeSurface& surface,
                                      const WzGePoint2d& param);
    WzGePointOnSurfaceImpl& setSurface(const WzGeSurface& surface);
    WzGePointOnSurfaceImpl& setParameter(const WzGePoint2d& param);

private:
    // Not copyable: copy is not provided for points on surfaces.
    WzGePointOnSurfaceImpl(const WzGePointOnSurfaceImpl&) = default;

    const WzGeSurface* m_pSurface = nullptr;
    WzGePoint2d m_param;
};
