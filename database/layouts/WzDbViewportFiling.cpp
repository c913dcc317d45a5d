// Viewport entities through the DWG, DXF and R12 DXF filers.

#include <algorithm>
#include <cstdint>
#include <type_traits>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
WzDbViewportImpl* vpFiled(const WzDbViewport* p)
{
    return static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p));
}

// Frozen layers grow by at most this many entries per step while ids are
// read, so a count from a damaged file never sizes the list.
constexpr std::int32_t kFrozenLayerStep = 65535;

bool ownedByPaperSpace(const WzDbViewport* p, WzDbDatabase* pDb)
{
    return pDb && !p->ownerId().isNull() && p->ownerId() == pDb->paperSpaceBlockId();
}

WzDbDatabase* vpFilingDatabase(const WzDbFiler* pFiler, const WzDbObject* pObject)
{
    WzDbDatabase* pDb = pFiler->database();
    return pDb ? pDb : pObject->database();
}

// The off state after a DXF read: a 68 of 0 in the paper-space block.
void applyDxfOffState(WzDbViewport* pViewport, WzDbDxfFiler* pFiler, bool statusRead)
{
    WzDbViewportImpl* p = vpFiled(pViewport);
    if (pFiler->kind() == WzDbFiler::FileFiler && statusRead && p->m_statusAsRead == 0 &&
        ownedByPaperSpace(pViewport, vpFilingDatabase(pFiler, pViewport)))
        p->setStatus(WzDbViewportImpl::kOff, true);
}
} // namespace

namespace
{
// What the viewport's rows file: the record's members, the view-record
// reference as filed (a write files it only for a viewport of the paper-space
// block), the status and number a DXF write gives, and what a DXF read
// gathers until its end.
struct ViewportFiling
{
    ViewportFiling(WzDbViewportImpl& record, WzDbViewport* pEntity, bool bFile)
        : self(record), pViewport(pEntity), file(bFile), centerPoint2d(record.m_centerPoint.x, record.m_centerPoint.y)
    {
    }
    WzDbViewportImpl& self;
    WzDbViewport* pViewport;
    bool file;
    // The R12 writer, and its centre as a 2D point for the oldest releases.
    bool r12 = false;
    WzGePoint2d centerPoint2d;
    WzDbObjectId vxId;
    std::int16_t status = 0;
    std::int16_t number = 0;
    bool statusRead = false;
    WzDbObjectIdArray frozen;
    // Nothing refuses the viewport's numbers: they are taken as they come.
    static constexpr bool kChecksItsNumbers = true;
    // An R12 record's 38 goes to the entity's handler.
    static constexpr bool kTakesR12Elevation = false;
    const WzDbObjectImpl* filedObject() const noexcept { return &self; }
};

ViewportFiling viewportForWrite(const WzDbViewport* pViewport, const WzDbFiler* pFiler)
{
    ViewportFiling r{*vpFiled(pViewport), const_cast<WzDbViewport*>(pViewport),
                     pFiler->kind() == WzDbFiler::FileFiler};
    r.vxId = ownedByPaperSpace(pViewport, vpFilingDatabase(pFiler, pViewport)) ? r.self.m_vxRecordId : WzDbObjectId();
    return r;
}

struct ViewportStatusReadStep
{
    static void after(WzDbFiler*, ViewportFiling& r) { r.statusRead = true; }
};
struct ViewportViewRecordStep
{
    static void after(WzDbFiler*, ViewportFiling& r) { r.self.m_vxRecordId = r.vxId; }
};
// A viewport never clips by itself; other viewports are refused after
// loading, once the ids can be opened.
struct ViewportClipStep
{
    static void after(WzDbFiler*, ViewportFiling& r)
    {
        if (r.self.m_clipEntityId == r.pViewport->objectId()) r.self.m_clipEntityId = WzDbObjectId();
    }
};
// The frozen layers: a DWG count and ids (a file drops null ids), DXF ids
// gathered until the end of the read; erased layers are not written to files.
struct ViewportFrozenLayersStep
{
    static void readDwg(WzDbDwgFiler* pFiler, ViewportFiling& r)
    {
        WzDbObjectIdArray& layers = r.self.m_frozenLayers;
        const bool old = before(pFiler->fileVersion(), WzDwgVersion::R2004);
        layers.setLogicalLength(0);
        const std::int32_t count = pFiler->readInt32();
        if (count < 0) throw WzError(eObjectImproperlyRead);
        for (std::int32_t i = 0; i < count; ++i)
        {
            if (r.file && layers.length() == layers.physicalLength())
                layers.reserve(layers.length() + std::uint32_t(std::min(count - i, kFrozenLayerStep)));
            const WzDbObjectId id = old ? pFiler->readHardPointerId() : pFiler->readSoftPointerId();
            if (r.file && id.isNull()) continue;
            layers.append(id);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ViewportFiling& r)
    {
        WzDbObjectIdArray layers;
        for (const WzDbObjectId& id : r.self.m_frozenLayers)
            if (!r.file || !id.isErased()) layers.append(id);
        pFiler->writeInt32(std::int32_t(layers.length()));
        const bool old = before(pFiler->fileVersion(), WzDwgVersion::R2004);
        for (const WzDbObjectId& id : layers)
        {
            if (old)
                pFiler->writeHardPointerId(id);
            else
                pFiler->writeSoftPointerId(id);
        }
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ViewportFiling& r)
    {
        if (code != 331 && code != 341) return false;
        r.frozen.append(pFiler->readObjectId());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ViewportFiling& r)
    {
        const int code = before(pFiler->fileVersion(), WzDwgVersion::R2004) ? 341 : 331;
        for (const WzDbObjectId& id : r.self.m_frozenLayers)
            if (!id.isErased()) pFiler->writeObjectId(code, id);
    }
};
// The render mode: values above 6 (and, in DXF, below 0) read as 0.
struct ViewportRenderModeStep
{
    static void after(WzDbFiler*, ViewportFiling& r)
    {
        if (r.self.m_renderMode > 6) r.self.m_renderMode = 0;
    }
};
// The ambient light colour's full colour record (DXF 63, 421, 431).
struct ViewportAmbientColourStep
{
    static void readDwg(WzDbDwgFiler* pFiler, ViewportFiling& r) { r.self.m_ambientLightColor.readDwg(pFiler); }
    static void writeDwg(WzDbDwgFiler* pFiler, const ViewportFiling& r)
    {
        r.self.m_ambientLightColor.writeDwg(pFiler);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, ViewportFiling& r)
    {
        if (code != 63 && code != 421 && code != 431) return false;
        pFiler->pushBackGroup();
        r.self.m_ambientLightColor.readDxf(pFiler, 1);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const ViewportFiling& r)
    {
        if (since(pFiler->fileVersion(), WzDwgVersion::R2007)) r.self.m_ambientLightColor.writeDxf(pFiler, 1);
    }
};
// The sun travels with the viewport in files that cannot hold it.
struct ViewportSunReferenceStep
{
    static void writeDwg(WzDbDwgFiler* pFiler, const ViewportFiling& r)
    {
        if (!r.self.m_sunId.isNull()) pFiler->addReference(r.self.m_sunId, WzDb::kHardOwnershipRef);
    }
};

// A page record brings the same viewport back in this process: it carries
// the link to the graphics view that presents it, as a raw value.
struct ViewportPageLinkStep
{
    static void readDwg(WzDbDwgFiler* pFiler, ViewportFiling& r)
    {
        if (pFiler->kind() == WzDbFiler::PageFiler)
            r.self.m_pGsView = reinterpret_cast<WzGsView*>(static_cast<std::uintptr_t>(pFiler->readAddress()));
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const ViewportFiling& r)
    {
        if (pFiler->kind() == WzDbFiler::PageFiler)
            pFiler->writeAddress(static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(r.self.m_pGsView)));
    }
};

// The status and number of an R12 record, as read.
struct ViewportR12StatusStep
{
    static bool readR12(WzDbDxfFiler* pFiler, int code, ViewportFiling& r)
    {
        if (code == 68)
        {
            r.self.m_statusAsRead = pFiler->readInt16();
            r.statusRead = true;
            return true;
        }
        if (code != 69) return false;
        r.self.m_numberAsRead = pFiler->readInt16();
        return true;
    }
};

// The rows of WzDbViewport.fields.def as visits.
#define WZ_ROWS ViewportFieldRows
#define WZ_ROWS_TABLE "database/layouts/WzDbViewport.fields.def"
#include "database/filing/WzDbFieldRows.inc"
// The rows an R12 record holds (R12D) and the steps, as visits: the R12
// reader is offered nothing else.
template <class V> struct ViewportR12Visit
{
    V& visit;
    template <class Dwg, class Dxf, class When, class T, class Cond>
    void field(When when, int groupCode, int rank, T& member, Cond cond)
    {
        if constexpr (std::is_same_v<Dxf, wzfields::R12D>)
            visit.template field<Dwg, Dxf>(when, groupCode, rank, member, cond);
    }
    template <class Step, class When, class R> void step(When when, int rank, R& record)
    {
        visit.template step<Step>(when, rank, record);
    }
};
struct ViewportR12FieldRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
        ViewportR12Visit<V> only{visit};
        ViewportFieldRows{}(only, r);
    }
};

// The DWG filing (WzDbFiledClass.h): a read opens the viewport first and
// leaves what it set when it fails; a write files the view record only in
// paper space.
struct ViewportFiledClass
{
    using Impl = WzDbViewportImpl;
    using Rows = ViewportFieldRows;
    static constexpr bool kDwgReadOpens = true;
    static constexpr bool kLeavesFailedRead = true;
    static ViewportFiling filed(WzDbViewportImpl* p, WzDbViewport* pSelf, const WzDbFiler* pFiler)
    {
        return ViewportFiling{*p, pSelf, pFiler->kind() == WzDbFiler::FileFiler};
    }
    static ViewportFiling filed(WzDbViewportImpl*, const WzDbViewport* pSelf, const WzDbFiler* pFiler)
    {
        return viewportForWrite(pSelf, pFiler);
    }
};
} // namespace

WZ_FILED_DWG(WzDbViewport, WzDbEntity, ViewportFiledClass)

WzResult WzDbViewport::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbEntity::readDxfFields(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbViewport"))) return eOk;
    WzDbViewportImpl* p = vpFiled(this);
    p->m_frozenLayers.setLogicalLength(0);
    p->m_statusAsRead = -1;
    p->m_numberAsRead = -1;
    ViewportFiling filing{*p, this, pFiler->kind() == WzDbFiler::FileFiler};
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (!wzfields::readDxfGroupRows(pFiler, code, filing, ViewportFieldRows{}))
            p->readDxfGroup(this, pFiler, code, nullptr);
    }
    p->addFrozenLayers(filing.frozen);
    applyDxfOffState(this, pFiler, filing.statusRead);
    return eOk;
}

void WzDbViewport::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    const int version = pFiler->fileVersion();
    if (before(version, WzDwgVersion::AC1007)) return;
    WzDbEntity::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbViewport"));
    ViewportFiling filing = viewportForWrite(this, pFiler);
    filing.status = std::int16_t(viewportStatusInLayout(this));
    filing.number = number();
    wzfields::writeDxfTable(pFiler, filing, ViewportFieldRows{});
}

WzResult WzDbViewport::readDxfFieldsR12(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    WzDbViewportImpl* p = vpFiled(this);
    if (pFiler->kind() == WzDbFiler::FileFiler) p->m_ucsPerViewport = false;
    ViewportFiling filing{*p, this, pFiler->kind() == WzDbFiler::FileFiler};
    const WzResult result = wzfields::readR12Rows(pFiler, filing, ViewportR12FieldRows{},
                                                  [&](int code) { p->readDxfGroup(this, pFiler, code, nullptr); });
    if (result != eOk) return result;
    applyDxfOffState(this, pFiler, filing.statusRead);
    return eOk;
}

void WzDbViewport::writeDxfFieldsR12(WzDbDxfFiler* pFiler) const
{
    WzDbEntity::writeDxfFieldsR12(pFiler);
    ViewportFiling filing = viewportForWrite(this, pFiler);
    filing.r12 = true;
    // The status is asked of the layout only where it is written.
    if (since(pFiler->fileVersion(), WzDwgVersion::AC1007)) filing.status = std::int16_t(viewportStatusInLayout(this));
    filing.number = number();
    // R12 DXF ends with the viewport number.
    wzfields::writeDxfTable(pFiler, filing, ViewportFieldRows{}, ViewportFieldRows::dxfRankOf("number"));
}
