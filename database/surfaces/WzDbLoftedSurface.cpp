// The lofted surface: its creation data filed after the surface's part,
// built from cross sections, guides and a path, transformed with its body.

#include "database/surfaces/WzDbLoftedSurface.h"

#include "database/filing/WzDbFiledClass.h"
#include "database/modelerentities/WzDbSurfaceProfile.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/surfaces/WzDbLoftedSurfaceImpl.h"
#include "database/surfaces/WzDbSurfaceFiling.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_CREATOR(AcDbLoftedSurface, (&wzCreateObjectWithImpl<WzDbLoftedSurface, WzDbLoftedSurfaceImpl>))
WZ_DB_DEFINE_MEMBERS(WzDbLoftedSurface, WzDbSurface, AcDbLoftedSurface)

WzDbLoftedSurface::WzDbLoftedSurface(WzDbLoftedSurfaceImpl* pImpl) noexcept : WzDbSurface(pImpl) {}

WzSmartPtr<WzDbLoftedSurface> WzDbLoftedSurface::createObject()
{
    return wzCreateObjectWithImpl<WzDbLoftedSurface, WzDbLoftedSurfaceImpl>();
}

namespace
{
using LoftCurveList = WzArray<WzSmartPtr<WzDbEntity>>;

// The record as the table visits it, with the counts a DWG record gives
// before its curves.
struct LoftFiling : wzsurfaces::KindFiling<WzDbLoftedSurfaceImpl>
{
    // Filled by LoftCountsStep on a DWG read and used by the list and path steps after it. Writing
    // takes the counts from the lists themselves.
    std::int32_t sections = 0;
    std::int32_t guides = 0;
    bool path = false;
    static LoftFiling filed(const WzDbLoftedSurfaceImpl* p)
    {
        // The same view serves reading and writing, so constness is dropped here; the write steps
        // take the view as const. The counts start at 0 and the path flag at false.
        return LoftFiling{{const_cast<WzDbLoftedSurfaceImpl&>(*p)}};
    }
};

// Has DWG methods only. It must run before the curve steps, which have no other way to know how
// many curves follow or whether a path is there.
struct LoftCountsStep
{
    static void readDwg(WzDbDwgFiler* pFiler, LoftFiling& r)
    {
        // The order of sections, guides and path flag must stay the same as in writeDwg.
        r.sections = pFiler->readInt32();
        r.guides = pFiler->readInt32();
        r.path = pFiler->readBool();
        // Each curve takes two bits at the least (its type code): counts the
        // rest of the record cannot hold are refused before anything grows.
        if (r.sections < 0 || r.guides < 0 ||
            (std::uint64_t(r.sections) + std::uint64_t(r.guides)) * 2 > pFiler->bitsLeft())
            throw WzError(eObjectImproperlyRead);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const LoftFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.impl.m_crossSections.length()));
        pFiler->writeInt32(std::int32_t(r.impl.m_guideCurves.length()));
        pFiler->writeBool(r.impl.m_pPathEntity != nullptr);
    }
};

// The curves of one list, read into a new list that replaces the old one
// once every curve came.
WzResult readCurveList(WzDbDwgFiler* pFiler, std::int32_t count, LoftCurveList& list)
{
    // Collecting here means a curve that fails leaves the caller's list as it was.
    LoftCurveList read;
    for (std::int32_t i = 0; i < count; ++i)
    {
        WzSmartPtr<WzDbEntity> pCurve;
        const WzResult result = wzsurfaces::readCreationEntity(pFiler, pCurve);
        if (result != eOk) return result;
        read.append(pCurve);
    }
    list = read;
    return eOk;
}

// Shared by sections and guides, which differ in the member and the group code. DXF gives no count
// up front: each group with the code brings one curve, so readDxf runs once per curve. The DWG
// read depends on a count and is left to the derived steps.
template <LoftCurveList WzDbLoftedSurfaceImpl::*List, int Code> struct LoftListStep
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, LoftFiling& r)
    {
        if (code != Code) return false;
        WzSmartPtr<WzDbEntity> pCurve;
        const WzResult result = wzsurfaces::readCreationEntityDxf(pFiler, pCurve);
        // Keeps the first failure; a later curve that reads well must not hide it.
        if (r.result == eOk) r.result = result;
        (r.impl.*List).append(pCurve);
        // The group counts as taken even when its curve failed; the failure comes out through
        // endDxf.
        return true;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const LoftFiling& r)
    {
        for (const WzSmartPtr<WzDbEntity>& p : r.impl.*List) wzsurfaces::writeCreationEntity(pFiler, p.get(), r.impl);
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const LoftFiling& r)
    {
        for (const WzSmartPtr<WzDbEntity>& p : r.impl.*List)
            wzsurfaces::writeCreationEntityDxf(pFiler, Code, p.get(), r.impl);
    }
    static WzResult endDxf(WzDbDxfFiler*, LoftFiling& r) { return r.result; }
};

struct LoftSectionsStep : LoftListStep<&WzDbLoftedSurfaceImpl::m_crossSections, 90>
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, LoftFiling& r)
    {
        return readCurveList(pFiler, r.sections, r.impl.m_crossSections);
    }
};
struct LoftGuidesStep : LoftListStep<&WzDbLoftedSurfaceImpl::m_guideCurves, 91>
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, LoftFiling& r)
    {
        return readCurveList(pFiler, r.guides, r.impl.m_guideCurves);
    }
};
// The path is a single optional curve: DWG tells of its absence by the flag, DXF by having no
// group 92.
struct LoftPathStep
{
    static WzResult readDwg(WzDbDwgFiler* pFiler, LoftFiling& r)
    {
        if (!r.path)
        {
            // Clears a path left from earlier contents, so that the record matches what was read.
            r.impl.m_pPathEntity = nullptr;
            return eOk;
        }
        return wzsurfaces::readCreationEntity(pFiler, r.impl.m_pPathEntity);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const LoftFiling& r)
    {
        if (r.impl.m_pPathEntity) wzsurfaces::writeCreationEntity(pFiler, r.impl.m_pPathEntity.get(), r.impl);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, LoftFiling& r)
    {
        if (code != 92) return false;
        const WzResult result = wzsurfaces::readCreationEntityDxf(pFiler, r.impl.m_pPathEntity);
        // This step has no endDxf; its failure goes into the shared result, which the list steps
        // return from theirs.
        if (r.result == eOk) r.result = result;
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const LoftFiling& r)
    {
        if (r.impl.m_pPathEntity) wzsurfaces::writeCreationEntityDxf(pFiler, 92, r.impl.m_pPathEntity.get(), r.impl);
    }
};

// Defined ahead of the include, which takes the row type's name and table from these macros;
// LoftedFiledClass refers to that name.
#define WZ_ROWS LoftedFieldRows
#define WZ_ROWS_TABLE "database/surfaces/WzDbLoftedSurface.fields.def"
#include "database/filing/WzDbFieldRows.inc"

struct LoftedFiledClass
{
    using Impl = WzDbLoftedSurfaceImpl;
    using Rows = LoftedFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbLoftedSurface";
    static LoftFiling filed(const Impl* p) { return LoftFiling::filed(p); }
    // A DXF record lists its curves afresh.
    static void startDxf(Impl& r)
    {
        // LoftListStep::readDxf appends, so without this a second read into the same object would
        // add its curves to the old ones.
        r.m_crossSections.setLogicalLength(0);
        r.m_guideCurves.setLogicalLength(0);
    }
    // Groups of no row are passed over and counted (the record was read
    // short).
    static void otherGroup(WzDbLoftedSurface*, Impl&, WzDbDxfFiler* pFiler, int) { pFiler->passOverGroup(); }
};

// Unchecked cast: the object must be a lofted surface.
WzDbLoftedSurfaceImpl& loftedRecord(const WzDbObject* pObject)
{
    return *static_cast<WzDbLoftedSurfaceImpl*>(WzDbObjectImpl::getImpl(pObject));
}
} // namespace

WZ_FILED_DWG(WzDbLoftedSurface, WzDbSurface, LoftedFiledClass)

WzResult WzDbLoftedSurface::readDxfFields(WzDbDxfFiler* pFiler)
{
    // The surface's part precedes the loft data; its failure ends the read before the curve lists
    // are cleared.
    const WzResult result = WzDbSurface::readDxfFields(pFiler);
    if (result != eOk) return result;
    try
    {
        return wzfields::readDxfOwnPart<LoftedFiledClass>(this, pFiler);
    }
    catch (const WzError&)
    {
        // A thrown error becomes this one code, whereas a code returned by readDxfOwnPart is
        // passed on as it is.
        return eBadDxfSequence;
    }
}

void WzDbLoftedSurface::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbSurface::writeDxfFields(pFiler);
    wzfields::writeDxfOwnPart<LoftedFiledClass>(this, pFiler);
}

// Builds from a ready SAT stream; without one the call returns eNotImplementedYet and changes
// nothing. The curves and options are kept as the surface's own creation data.
WzResult WzDbLoftedSurface::buildFromSections(const LoftCurveList& crossSections, const LoftCurveList& guides,
                                              const WzDbEntity* pPath, const WzDbLoftOptions& options,
                                              WzStreamBuf* pSat)
{
    requireWriteOpen();
    if (!pSat) return eNotImplementedYet;
    // The body goes first, so that a stream that fails leaves the earlier creation data alone.
    const WzResult result = wzsurfaces::setBodyFromSat(this, pSat);
    if (result != eOk) return result;
    WzDbLoftedSurfaceImpl& r = loftedRecord(this);
    wzprofiles::copyProfileEntities(crossSections, r.m_crossSections);
    wzprofiles::copyProfileEntities(guides, r.m_guideCurves);
    // The new curves have not been moved since the build, so the gathered transform starts again
    // from the identity.
    r.m_loftTransform = WzGeMatrix3d();
    r.m_solid = false;
    r.m_pPathEntity = wzprofiles::copyProfileEntity(pPath);
    // Assignment copies the values, so later changes to the caller's options do not reach the
    // surface.
    r.m_loftOptions = options;
    return eOk;
}

WzResult WzDbLoftedSurface::subTransformBy(const WzGeMatrix3d& xform)
{
    const WzResult result = WzDbSurface::subTransformBy(xform);
    // The creation data moves only with the body.
    if (result != eOk) return result;
    WzDbLoftedSurfaceImpl& r = loftedRecord(this);
    // Gathers the moves since the build, the newest on the right: A and then B give A * B.
    r.m_loftTransform = r.m_loftTransform * xform;
    // Sections, guides and path must take the same matrix as the body; leaving one out would make
    // the loft data describe another shape.
    for (const WzSmartPtr<WzDbEntity>& p : r.m_crossSections) wzsurfaces::transformCreationEntity(p.get(), xform);
    for (const WzSmartPtr<WzDbEntity>& p : r.m_guideCurves) wzsurfaces::transformCreationEntity(p.get(), xform);
    wzsurfaces::transformCreationEntity(r.m_pPathEntity.get(), xform);
    return eOk;
}
