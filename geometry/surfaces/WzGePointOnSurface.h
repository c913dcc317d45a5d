#pragma once
// Public point bound to a surface (not owned; it must outlive the point) at a
// parameter (u, v): forwards to WzGePointOnSurfaceImpl. Only the point itself
// is evaluated; the normal, the derivatives and the tangent conversions are
// not provided, and neither is copying.

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGePointEnt3d.h"

class WzGeSurface;
class WzGePointOnSurfaceImpl;

class WzGePointOnSurface : public WzGePointEnt3d
{
public:
    // No surface, parameter (0, 0).
    WzGePointOnSurface();
    WzGePointOnSurface(const WzGePointOnSurface&) = default;
    WzGePointOnSurface& operator=(const WzGePointOnSurface&) = default;

    const WzGeSurface* surface() const;
    WzGePoint2d parameter() const;
    // Without a surface the geometry error handler gets 255 ("Not initialized
    // yet"). The forms with arguments store them first, also when the query
    // then fails.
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
    WzGePointOnSurface& setSurface(const WzGeSurface& surface);
    WzGePointOnSurface& setParameter(const WzGePoint2d& param);

private:
    const WzGePointOnSurfaceImpl* posImpl() const noexcept;
    WzGePointOnSurfaceImpl* posImpl() noexcept;
};
