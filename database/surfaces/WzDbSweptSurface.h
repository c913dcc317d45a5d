#pragma once
// A surface made by sweeping a profile along a path: the body is the
// surface's; the profile, the path, their transforms and the sweep data are
// kept beside it.

#include "database/surfaces/WzDbSurface.h"

class WzDbSweptSurfaceImpl;
class WzDbSweepData;
class WzStreamBuf;

class WzDbSweptSurface : public WzDbSurface
{
    WZ_RX_DECLARE_MEMBERS(WzDbSweptSurface)
    WZ_DB_FILES_OWN_STATE(WzDbSurface)

    static WzSmartPtr<WzDbSweptSurface> createObject();

    // The body from the SAT stream (3 without one); then the surface keeps
    // copies of the profile and the path and the sweep data, both
    // transforms the identity. A failure keeps nothing.
    WzResult buildFromSweep(const WzDbEntity* pProfile, const WzDbEntity* pPath, const WzDbSweepData& sweepData,
                            WzStreamBuf* pSat);
    // Not settled what it stands for; false.
    bool reservedQuery() const { return false; }

    // The creation data after the surface's part (WzDbSweptSurface.fields.def).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // With the body: profile, path and both transforms (transform x matrix).
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;

protected:
    explicit WzDbSweptSurface(WzDbSweptSurfaceImpl* pImpl) noexcept;
};
using WzDbSweptSurfacePtr = WzSmartPtr<WzDbSweptSurface>;
