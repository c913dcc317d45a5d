#pragma once
// A surface made by extruding a profile along a vector: the body is the
// surface's, and the profile, the vector, the profile's transform and the
// sweep data are kept beside it so that a drawing keeps how it was made.

#include "database/surfaces/WzDbSurface.h"

class WzDbExtrudedSurfaceImpl;
class WzDbSweepData;
class WzGeVector3d;
class WzStreamBuf;

class WzDbExtrudedSurface : public WzDbSurface
{
    WZ_RX_DECLARE_MEMBERS(WzDbExtrudedSurface)
    WZ_DB_FILES_OWN_STATE(WzDbSurface)

    static WzSmartPtr<WzDbExtrudedSurface> createObject();

    // The body from the SAT stream (the modeler builds none here: 3 without
    // a stream); then the surface keeps its own copy of the profile, the
    // vector and the sweep data, its profile transform the identity. A
    // failure keeps nothing.
    WzResult buildFromSweep(const WzDbEntity* pProfile, const WzGeVector3d& sweepVector,
                            const WzDbSweepData& sweepData, WzStreamBuf* pSat);
    // Not settled what it stands for; false.
    bool reservedQuery() const { return false; }

    // The creation data after the surface's part (WzDbExtrudedSurface.fields.def).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // With the body: the profile, the vector (3 x 3 part) and the profile
    // transform (transform x matrix).
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;

protected:
    explicit WzDbExtrudedSurface(WzDbExtrudedSurfaceImpl* pImpl) noexcept;
};
using WzDbExtrudedSurfacePtr = WzSmartPtr<WzDbExtrudedSurface>;
