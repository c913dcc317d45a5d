#pragma once
// A surface made by revolving a profile about an axis: the body is the
// surface's; the profile, the axis, the angles, the profile's transform, the
// draft distances, the revolve options and the solid flag are kept beside
// it.

#include "database/surfaces/WzDbSurface.h"

class WzDbRevolvedSurfaceImpl;
class WzDbRevolveOptions;
class WzGePoint3d;
class WzGeVector3d;
class WzStreamBuf;

class WzDbRevolvedSurface : public WzDbSurface
{
    WZ_RX_DECLARE_MEMBERS(WzDbRevolvedSurface)
    WZ_DB_FILES_OWN_STATE(WzDbSurface)

    static WzSmartPtr<WzDbRevolvedSurface> createObject();

    // Throws WzError 5 for no profile or an axis of no length (the surface
    // unchanged). The body from the SAT stream (3 without one); then the
    // surface keeps a copy of the profile, the axis, the angles and the
    // options, its profile transform the identity, both draft distances 0
    // and the solid flag false. A failure keeps nothing.
    WzResult buildFromRevolution(const WzDbEntity* pProfile, const WzGePoint3d& axisPoint,
                                 const WzGeVector3d& axisVector, double revolveAngle, double startAngle,
                                 const WzDbRevolveOptions& options, WzStreamBuf* pSat);
    // Not settled what it stands for; false.
    bool reservedQuery() const { return false; }

    // The creation data after the surface's part (WzDbRevolvedSurface.fields.def).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // With the body: the axis point and vector, the profile and its
    // transform (transform x matrix).
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;

protected:
    explicit WzDbRevolvedSurface(WzDbRevolvedSurfaceImpl* pImpl) noexcept;
};
using WzDbRevolvedSurfacePtr = WzSmartPtr<WzDbRevolvedSurface>;
