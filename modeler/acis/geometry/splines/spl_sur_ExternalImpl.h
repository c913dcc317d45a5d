#pragma once
// The adaptor through which the geometry library evaluates a rotation
// surface exactly: points, first derivatives and normals from the profile
// turned about the axis, and the inverse (parameter of a point) from the
// profile's samples the surface keeps. The surface is never owned.

#include "geometry/surfaces/WzIGeExternalSurface.h"

namespace ACIS
{
class Rot_spl_sur;

class spl_sur_ExternalImpl : public WzIGeExternalSurface
{
public:
    spl_sur_ExternalImpl() = default;
    explicit spl_sur_ExternalImpl(Rot_spl_sur* pSurface) : m_pSurface(pSurface) {}
    spl_sur_ExternalImpl(const spl_sur_ExternalImpl&) = delete;
    spl_sur_ExternalImpl& operator=(const spl_sur_ExternalImpl& other);
    // Only another spl_sur_ExternalImpl: any other is not implemented.
    spl_sur_ExternalImpl& operator=(const WzIGeExtSurface& other);

    // An owning adaptor is not implemented; the surface is stored anyway
    // when the error handler returns.
    void set(Rot_spl_sur* pSurface, bool owner);
    void makeOwnCopy();
    spl_sur_ExternalImpl* copy() const;
    const Rot_spl_sur* surface() const noexcept { return m_pSurface; }

    std::int32_t externalSurfaceKind() const override { return 0; }
    bool isPlane() const override { return false; }
    bool isSphere() const override { return false; }
    bool isCylinder() const override { return false; }
    bool isCone() const override { return false; }
    bool isEllipCylinder() const override { return false; }
    bool isEllipCone() const override { return false; }
    bool isTorus() const override { return false; }
    bool isOwnerOfSurface() const override { return m_owner; }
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
    void reverseNormal() override { m_normalReversed = !m_normalReversed; }
    void getClosestPointTo(const WzGePoint3d& point, WzGePointOnSurface& result,
                           const WzGeTolerance& tol) const override;
    WzGeEntityKind type() const override { return kExternalSurface; }
    bool isKindOf(WzGeEntityKind kind) const override { return kind == type(); }
    bool project(const WzGePoint3d&, WzGePoint3d&, const WzGeTolerance&) const override { return false; }
    bool isNurbs() const override { return false; }
    bool isDefined() const override { return m_pSurface != nullptr; }
    bool getBaseSurface(WzGeSurface*& surface) const override
    {
        surface = nullptr;
        return false;
    }
    WzIGeExternalSurface* clone() const override { return copy(); }

private:
    Rot_spl_sur* m_pSurface = nullptr;
    bool m_owner = false;
    bool m_normalReversed = false;
};
} // namespace ACIS
