/*
 * Declares an external surface that stands in for a blend support and holds no geometry of its
 * own. The state queries are answered inline from the pointer and the normal flag, while the
 * geometric ones are defined in the source file. A default-built adaptor is undefined until set or
 * an assignment gives it a support.
 */
#pragma once
// The adaptor through which the geometry library sees one support of a
// blend: it projects points onto the support and refuses the rest. The
// support is never owned.

#include "geometry/surfaces/WzIGeExternalSurface.h"

namespace ACIS
{
class BlendSupport;

class blendSupportExternalImpl : public WzIGeExternalSurface
{
public:
    blendSupportExternalImpl() = default;
    // Stores the pointer only; the support must stay alive as long as this adaptor or a copy of it
    // is used.
    explicit blendSupportExternalImpl(BlendSupport* pSupport) : m_pSupport(pSupport) {}
    // Copies are made with copy() or clone(), which return a new object on the heap.
    blendSupportExternalImpl(const blendSupportExternalImpl&) = delete;
    blendSupportExternalImpl& operator=(const blendSupportExternalImpl& other);
    blendSupportExternalImpl& operator=(const WzIGeExtSurface& other);
    void set(BlendSupport* pSupport, bool owner);
    void makeOwnCopy();
    blendSupportExternalImpl* copy() const;

    std::int32_t externalSurfaceKind() const override { return 0; }
    bool isPlane() const override;
    bool isSphere() const override;
    bool isCylinder() const override;
    bool isCone() const override;
    bool isEllipCylinder() const override;
    bool isEllipCone() const override;
    bool isTorus() const override;
    bool isOwnerOfSurface() const override;
    void getEnvelope(WzGeInterval& u, WzGeInterval& v) const override;
    bool isClosedInU(const WzGeTolerance& tol) const override;
    bool isClosedInV(const WzGeTolerance& tol) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives,
                          WzGeVector3d& normal) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param, int derivOrder, WzArray<WzGeVector3d>& derivatives) const override;
    WzGePoint3d evalPoint(const WzGePoint2d& param) const override;
    WzGePoint2d paramOf(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    bool isNormalReversed() const override { return m_normalReversed; }
    bool isOn(const WzGePoint3d& point, WzGePoint2d& param, const WzGeTolerance& tol) const override;
    WzGePoint3d closestPointTo(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    double distanceTo(const WzGePoint3d& point, const WzGeTolerance& tol) const override;
    // Flips the flag of this adaptor alone and leaves the support as it is; a second call restores
    // the first state.
    void reverseNormal() override { m_normalReversed = !m_normalReversed; }
    void getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                           const WzGeTolerance& tol) const override;
    WzGeEntityKind type() const override { return kExternalSurface; }
    // Matches the exact kind only, so a question about a broader kind is answered with false.
    bool isKindOf(WzGeEntityKind kind) const override { return kind == type(); }
    // The support's own projection of the point.
    bool project(const WzGePoint3d& point, WzGePoint3d& result, const WzGeTolerance& tol) const override;
    bool isNurbs() const override { return false; }
    bool isDefined() const override { return m_pSupport != nullptr; }
    // The pointer is cleared, so a caller that skips the return value does not read a stale
    // surface.
    bool getBaseSurface(WzGeSurface*& surface) const override
    {
        surface = nullptr;
        return false;
    }
    WzIGeExternalSurface* clone() const override { return copy(); }

private:
    BlendSupport* m_pSupport = nullptr;
    // Stays false, since set refuses a request for ownership.
    bool m_owner = false;
    bool m_normalReversed = false;
};
} // namespace ACIS
