#pragma once
// A surface lofted through cross sections, optionally along guide curves or
// a path: the body is the surface's; the curves, the loft transform, the
// loft options and the solid flag are kept beside it.

#include "database/surfaces/WzDbSurface.h"
#include "runtime/objects/WzArray.h"

class WzDbLoftedSurfaceImpl;
class WzDbLoftOptions;
class WzStreamBuf;

class WzDbLoftedSurface : public WzDbSurface
{
    WZ_RX_DECLARE_MEMBERS(WzDbLoftedSurface)
    WZ_DB_FILES_OWN_STATE(WzDbSurface)

    static WzSmartPtr<WzDbLoftedSurface> createObject();

    // The body from the SAT stream (3 without one); then the surface keeps
    // copies of every cross section and guide given (null ones left out) and
    // of the path, and the options; its loft transform the identity, the
    // solid flag false. A failure keeps nothing.
    WzResult buildFromSections(const WzArray<WzSmartPtr<WzDbEntity>>& crossSections,
                               const WzArray<WzSmartPtr<WzDbEntity>>& guides, const WzDbEntity* pPath,
                               const WzDbLoftOptions& options, WzStreamBuf* pSat);
    // Not settled what it stands for; false.
    bool reservedQuery() const { return false; }

    // The creation data after the surface's part (WzDbLoftedSurface.fields.def).
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    // With the body: the loft transform (transform x matrix) and every
    // curve there is.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;

protected:
    explicit WzDbLoftedSurface(WzDbLoftedSurfaceImpl* pImpl) noexcept;
};
using WzDbLoftedSurfacePtr = WzSmartPtr<WzDbLoftedSurface>;
