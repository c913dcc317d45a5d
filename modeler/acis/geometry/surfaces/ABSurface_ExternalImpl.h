#pragma once
// The adaptor through which the geometry library evaluates a surface
// definition: it holds an ordinary library surface (plane, cone, cylinder,
// sphere, torus, NURBS) and answers every operation by forwarding to it.
// Each evaluation is one forwarding call, without allocation.

#include <memory>

#include "geometry/base/WzGeInterval.h"

#include "geometry/surfaces/WzIGeExternalSurface.h"

class WzGeExternalBoundedSurface;

namespace ACIS
{
class ABSurface_ExternalImpl : public WzIGeExternalSurface
{
public:
    ABSurface_ExternalImpl() = default;
    ~ABSurface_ExternalImpl() override;
    ABSurface_ExternalImpl(const ABSurface_ExternalImpl&) = delete;
    ABSurface_ExternalImpl& operator=(const ABSurface_ExternalImpl& other);
    // Only another ABSurface_ExternalImpl can be taken over: any other
    // adaptor is not implemented (the geometry error handler, code 3) and
    // leaves this one unchanged.
    ABSurface_ExternalImpl& operator=(const WzIGeExtSurface& other);

    // Holds a new copy of the surface with makeCopy (and owns it), else the
    // surface itself.
    void set(WzGeSurface* pSurface, bool makeCopy);
    void makeOwnCopy();
    // A new adaptor: an owning one copies the surface, another shares it.
    ABSurface_ExternalImpl* copy() const;
    const WzGeSurface* surface() const noexcept { return m_pSurface; }
    // The parameter box a face bounds an unbounded surface to (a plane has
    // no envelope of its own); answered instead of the surface's.
    void setEnvelope(const WzGeInterval& u, const WzGeInterval& v) noexcept
    {
        m_uEnvelope = u;
        m_vEnvelope = v;
        m_hasEnvelope = true;
    }

    // The definitions' hand-out: a new adaptor owning a copy of `surface`
    // replaces the held one, and the caller receives a new bounded surface
    // with its own copy of it.
    static WzGeExternalBoundedSurface* handOut(std::unique_ptr<ABSurface_ExternalImpl>& held,
                                               const WzGeSurface& surface);

    std::int32_t externalSurfaceKind() const override { return 0; }
    bool isPlane() const override;
    bool isSphere() const override;
    bool isCylinder() const override;
    bool isCone() const override;
    bool isEllipCylinder() const override;
    bool isEllipCone() const override;
    bool isTorus() const override;
    bool isOwnerOfSurface() const override { return m_owner; }
    void getEnvelope(WzGeInterval& u, WzGeInterval& v) const override;
    bool isClosedInU(const WzGeTolerance& tol) const override;
    bool isClosedInV(const WzGeTolerance& tol) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param) const override;
    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isNormalReversed() const override;
    bool isOn(const WzGePoint3d& point, WzGePoint2d& param, const WzGeTolerance& tol) const override;
    WzGePoint3d closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    double distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    void reverseNormal() override;
    void getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                           const WzGeTolerance& tol) const override;
    WzGeEntityKind type() const override { return kExternalSurface; }
    bool isKindOf(WzGeEntityKind kind) const override { return kind == type(); }
    bool project(const WzGePoint3d&, WzGePoint3d&, const WzGeTolerance&) const override { return false; }
    bool isNurbs() const override;
    bool isDefined() const override { return m_pSurface != nullptr; }
    bool getBaseSurface(WzGeSurface*& surface) const override;
    WzIGeExternalSurface* clone() const override { return copy(); }

private:
    WzGeEntityKind surfaceKind() const;
    void release() noexcept;

    WzGeSurface* m_pSurface = nullptr;
    bool m_owner = false;
    bool m_hasEnvelope = false;
    WzGeInterval m_uEnvelope;
    WzGeInterval m_vEnvelope;
};
} // namespace ACIS
