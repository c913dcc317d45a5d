// The swept surface: its creation data filed after the surface's part, built
// from a profile and a path, transformed with its body.

#include "database/surfaces/WzDbSweptSurface.h"

#include "database/filing/WzDbFiledClass.h"
#include "database/modelerentities/WzDbSurfaceProfile.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/surfaces/WzDbSurfaceFiling.h"
#include "database/surfaces/WzDbSweptSurfaceImpl.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_CREATOR(AcDbSweptSurface, (&wzCreateObjectWithImpl<WzDbSweptSurface, WzDbSweptSurfaceImpl>))
WZ_DB_DEFINE_MEMBERS(WzDbSweptSurface, WzDbSurface, AcDbSweptSurface)

WzDbSweptSurface::WzDbSweptSurface(WzDbSweptSurfaceImpl* pImpl) noexcept : WzDbSurface(pImpl) {}

WzSmartPtr<WzDbSweptSurface> WzDbSweptSurface::createObject()
{
    return wzCreateObjectWithImpl<WzDbSweptSurface, WzDbSweptSurfaceImpl>();
}

namespace
{
using SweptFiling = wzsurfaces::KindFiling<WzDbSweptSurfaceImpl>;

// One row of the field table that hands the whole sweep data to the shared sweep data functions,
// in DWG and DXF alike. The record goes along as the owner because the functions take the sweep
// data and the object it belongs to separately.
struct SweptSweepDataStep
{
    static void readDwg(WzDbDwgFiler* pFiler, SweptFiling& r)
    {
        wzsurfaces::readSweepDataDwg(pFiler, r.impl.m_sweepData, &r.impl);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SweptFiling& r)
    {
        wzsurfaces::writeSweepDataDwg(pFiler, r.impl.m_sweepData, &r.impl);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, SweptFiling& r)
    {
        return wzsurfaces::readSweepDataDxfGroup(pFiler, code, r.impl.m_sweepData, &r.impl);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const SweptFiling& r)
    {
        wzsurfaces::writeSweepDataDxf(pFiler, r.impl.m_sweepData, &r.impl);
    }
};
struct SweptProfileStep : wzsurfaces::EntityStep<WzDbSweptSurfaceImpl, &WzDbSweptSurfaceImpl::m_pSweepEntity, 90>
{
};
struct SweptPathStep : wzsurfaces::EntityStep<WzDbSweptSurfaceImpl, &WzDbSweptSurfaceImpl::m_pPathEntity, 91>
{
};

// The table expands under this name, which SweptFiledClass then gives as its Rows, so the steps
// above have to be declared first.
#define WZ_ROWS SweptFieldRows
#define WZ_ROWS_TABLE "database/surfaces/WzDbSweptSurface.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct SweptFiledClass
{
    using Impl = WzDbSweptSurfaceImpl;
    using Rows = SweptFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbSweptSurface";
    static SweptFiling filed(const Impl* p) { return SweptFiling::filed(p); }
    // Groups of no row are passed over and counted (the record was read
    // short).
    static void otherGroup(WzDbSweptSurface*, Impl&, WzDbDxfFiler* pFiler, int) { pFiler->passOverGroup(); }
};

// Takes a const object but returns a record that can be changed, so a caller that writes must have
// the surface open for write. The cast is unchecked and relies on createObject pairing the surface
// with this record type.
WzDbSweptSurfaceImpl& sweptRecord(const WzDbObject* pObject)
{
    return *static_cast<WzDbSweptSurfaceImpl*>(WzDbObjectImpl::getImpl(pObject));
}
} // namespace

WZ_FILED_DWG(WzDbSweptSurface, WzDbSurface, SweptFiledClass)

WzResult WzDbSweptSurface::readDxfFields(WzDbDxfFiler* pFiler)
{
    // The surface's groups come first in the stream. If they fail, the creation data is not read.
    const WzResult result = WzDbSurface::readDxfFields(pFiler);
    if (result != eOk) return result;
    try
    {
        return wzfields::readDxfOwnPart<SweptFiledClass>(this, pFiler);
    }
    catch (const WzError&)
    {
        // A WzError thrown while the creation data is read becomes this one result, whatever its
        // own code was. Other exception types pass through.
        return eBadDxfSequence;
    }
}

void WzDbSweptSurface::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbSurface::writeDxfFields(pFiler);
    wzfields::writeDxfOwnPart<SweptFiledClass>(this, pFiler);
}

WzResult WzDbSweptSurface::buildFromSweep(const WzDbEntity* pProfile, const WzDbEntity* pPath,
                                          const WzDbSweepData& sweepData, WzStreamBuf* pSat)
{
    requireWriteOpen();
    if (!pSat) return eNotImplementedYet;
    // The body is the step that can be refused, so it comes before the profile, path and sweep
    // data are touched.
    const WzResult result = wzsurfaces::setBodyFromSat(this, pSat);
    if (result != eOk) return result;
    WzDbSweptSurfaceImpl& r = sweptRecord(this);
    r.m_pSweepEntity = wzprofiles::copyProfileEntity(pProfile);
    r.m_pPathEntity = wzprofiles::copyProfileEntity(pPath);
    r.m_sweepData = sweepData;
    // The copies are taken where the entities stand now, so nothing has been applied to them yet.
    // These two matrices are the record's own, apart from the pair of the same names inside
    // m_sweepData, which are copied as given.
    r.m_sweepEntityTransform = WzGeMatrix3d();
    r.m_pathEntityTransform = WzGeMatrix3d();
    return eOk;
}

WzResult WzDbSweptSurface::subTransformBy(const WzGeMatrix3d& xform)
{
    const WzResult result = WzDbSurface::subTransformBy(xform);
    // The creation data moves only with the body.
    if (result != eOk) return result;
    WzDbSweptSurfaceImpl& r = sweptRecord(this);
    wzsurfaces::transformCreationEntity(r.m_pSweepEntity.get(), xform);
    wzsurfaces::transformCreationEntity(r.m_pPathEntity.get(), xform);
    // The new matrix goes on the right: starting from the identity, transforms A and then B leave
    // A * B. Matrix products depend on order, so swapping the factors would change what is stored.
    r.m_sweepEntityTransform = r.m_sweepEntityTransform * xform;
    r.m_pathEntityTransform = r.m_pathEntityTransform * xform;
    return eOk;
}

void WzDbSweptSurfaceImpl::decomposeForSave(WzDbObject* pEntity, int format, int version)
{
    WzDbSurfaceImpl::decomposeForSave(pEntity, format, version);
    // The marker goes on after the surface's own save work, and restoreAfterLoad takes it off
    // after the surface's own load work, so the two must change together.
    wzsurfaces::markSavedByObjectVersion(pEntity, version);
}

void WzDbSweptSurfaceImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbSurfaceImpl::restoreAfterLoad(pObject, format, version);
    wzsurfaces::unmarkSavedByObjectVersion(pObject, version);
}
