// The extruded surface: its creation data filed after the surface's part,
// built from a profile and a vector, transformed with its body.

#include "database/surfaces/WzDbExtrudedSurface.h"

#include "database/filing/WzDbFiledClass.h"
#include "database/modelerentities/WzDbSurfaceProfile.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbSavedByVersion.h"
#include "database/surfaces/WzDbExtrudedSurfaceImpl.h"
#include "database/surfaces/WzDbSurfaceFiling.h"
#include "runtime/errors/WzError.h"
#include "runtime/versions/WzDwgVersion.h"

WZ_DB_DEFINE_CREATOR(AcDbExtrudedSurface, (&wzCreateObjectWithImpl<WzDbExtrudedSurface, WzDbExtrudedSurfaceImpl>))
WZ_DB_DEFINE_MEMBERS(WzDbExtrudedSurface, WzDbSurface, AcDbExtrudedSurface)

WzDbExtrudedSurface::WzDbExtrudedSurface(WzDbExtrudedSurfaceImpl* pImpl) noexcept : WzDbSurface(pImpl) {}

WzSmartPtr<WzDbExtrudedSurface> WzDbExtrudedSurface::createObject()
{
    return wzCreateObjectWithImpl<WzDbExtrudedSurface, WzDbExtrudedSurfaceImpl>();
}

namespace
{
using ExtrudedFiling = wzsurfaces::KindFiling<WzDbExtrudedSurfaceImpl>;

// Connects m_sweepData to the shared sweep data helpers for DWG and DXF. The impl goes along with
// each call, beside the data itself.
struct ExtrudedSweepDataStep
{
    static void readDwg(WzDbDwgFiler* pFiler, ExtrudedFiling& r)
    {
        wzsurfaces::readSweepDataDwg(pFiler, r.impl.m_sweepData, &r.impl);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ExtrudedFiling& r)
    {
        wzsurfaces::writeSweepDataDwg(pFiler, r.impl.m_sweepData, &r.impl);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ExtrudedFiling& r)
    {
        return wzsurfaces::readSweepDataDxfGroup(pFiler, code, r.impl.m_sweepData, &r.impl);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ExtrudedFiling& r)
    {
        wzsurfaces::writeSweepDataDxf(pFiler, r.impl.m_sweepData, &r.impl);
    }
};
// The behaviour comes from EntityStep; this type only fixes the member that holds the profile and
// the number 90.
struct ExtrudedProfileStep
    : wzsurfaces::EntityStep<WzDbExtrudedSurfaceImpl, &WzDbExtrudedSurfaceImpl::m_pSweepEntity, 90>
{
};

// Both macros must be defined before the include below, and the name given here is the one
// ExtrudedFiledClass uses as Rows.
#define WZ_ROWS ExtrudedFieldRows
#define WZ_ROWS_TABLE "database/surfaces/WzDbExtrudedSurface.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct ExtrudedFiledClass
{
    using Impl = WzDbExtrudedSurfaceImpl;
    using Rows = ExtrudedFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbExtrudedSurface";
    static ExtrudedFiling filed(const Impl* p) { return ExtrudedFiling::filed(p); }
    // Groups of no row are passed over and counted (the record was read
    // short).
    static void otherGroup(WzDbExtrudedSurface*, Impl&, WzDbDxfFiler* pFiler, int) { pFiler->passOverGroup(); }
};

// The cast is unchecked, so the object must be an extruded surface. A const object still gives a
// record that can be changed.
WzDbExtrudedSurfaceImpl& extrudedRecord(const WzDbObject* pObject)
{
    return *static_cast<WzDbExtrudedSurfaceImpl*>(WzDbObjectImpl::getImpl(pObject));
}
} // namespace

WZ_FILED_DWG(WzDbExtrudedSurface, WzDbSurface, ExtrudedFiledClass)

WzResult WzDbExtrudedSurface::readDxfFields(WzDbDxfFiler* pFiler)
{
    // The surface's part comes first in the record; if it fails, the creation data is not touched.
    const WzResult result = WzDbSurface::readDxfFields(pFiler);
    if (result != eOk) return result;
    try
    {
        // A result code returned here passes through unchanged; only a thrown WzError is mapped
        // below.
        return wzfields::readDxfOwnPart<ExtrudedFiledClass>(this, pFiler);
    }
    catch (const WzError& e)
    {
        // A profile no class can be made for leaves the record to a proxy.
        return e.code() == eNoInterface ? eMakeMeProxy : eBadDxfSequence;
    }
}

void WzDbExtrudedSurface::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    // Same order as in readDxfFields: the surface's part, then the own part.
    WzDbSurface::writeDxfFields(pFiler);
    wzfields::writeDxfOwnPart<ExtrudedFiledClass>(this, pFiler);
}

WzResult WzDbExtrudedSurface::buildFromSweep(const WzDbEntity* pProfile, const WzGeVector3d& sweepVector,
                                             const WzDbSweepData& sweepData, WzStreamBuf* pSat)
{
    requireWriteOpen();
    if (!pSat) return eNotImplementedYet;
    // The body is set before the creation data, so a stream that fails leaves the old profile,
    // vector and sweep data in place.
    const WzResult result = wzsurfaces::setBodyFromSat(this, pSat);
    if (result != eOk) return result;
    WzDbExtrudedSurfaceImpl& r = extrudedRecord(this);
    r.m_pSweepEntity = wzprofiles::copyProfileEntity(pProfile);
    r.m_sweepVector = sweepVector;
    r.m_sweepData = sweepData;
    // The new profile has not been moved yet, so moves gathered for an earlier one must not carry
    // over.
    r.m_extrudedEntityTransform = WzGeMatrix3d();
    return eOk;
}

WzResult WzDbExtrudedSurface::subTransformBy(const WzGeMatrix3d& xform)
{
    const WzResult result = WzDbSurface::subTransformBy(xform);
    // The creation data moves only with the body, so that both keep
    // describing the same surface.
    if (result != eOk) return result;
    WzDbExtrudedSurfaceImpl& r = extrudedRecord(this);
    // The profile, the vector and the matrix must take the same xform in one go, or the creation
    // data would no longer match the body.
    wzsurfaces::transformCreationEntity(r.m_pSweepEntity.get(), xform);
    // The vector is a direction with a length, so translation must not affect it: a move by (10,
    // 0, 0) leaves (0, 0, 5) as it is, while a uniform scale of 2 makes it (0, 0, 10).
    r.m_sweepVector = wzsurfaces::linearPart(xform, r.m_sweepVector);
    // The newest matrix is multiplied on the right: after a build, transforms A and then B leave A
    // * B.
    r.m_extrudedEntityTransform = r.m_extrudedEntityTransform * xform;
    return eOk;
}

void WzDbExtrudedSurfaceImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    // The base step runs before the marker is added, and restoreAfterLoad keeps the same order.
    // Only the base step uses the format.
    WzDbSurfaceImpl::decomposeForSave(pEntity, format, version);
    wzsurfaces::markSavedByObjectVersion(pEntity, version);
}

void WzDbExtrudedSurfaceImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbSurfaceImpl::restoreAfterLoad(pObject, format, version);
    wzsurfaces::unmarkSavedByObjectVersion(pObject, version);
}
