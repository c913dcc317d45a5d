// The region, 3D solid and body: their creation, members and records (the
// model, the cached wires and silhouettes, the materials, the change GUID
// and a solid's history link) in DWG, DXF and the in-memory forms.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/modelerentities/WzEmptyAcisError.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseFiledData.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "runtime/values/WzResBuf.h"
#include "runtime/versions/WzDwgVersion.h"

#define WZ_DB_MODELER_CREATOR(Row, Class, Impl) \
    WZ_DB_DEFINE_CREATOR(Row, (&wzCreateObjectWithImpl<Class, Impl>))

WZ_DB_MODELER_CREATOR(AcDbRegion, WzDbRegion, WzDbRegionImpl)
WZ_DB_MODELER_CREATOR(AcDbBody, WzDbBody, WzDbBodyImpl)
WZ_DB_MODELER_CREATOR(AcDb3dSolid, WzDb3dSolid, WzDb3dSolidImpl)
#undef WZ_DB_MODELER_CREATOR

WZ_DB_DEFINE_MEMBERS(WzDbRegion, WzDbEntity, AcDbRegion)
WZ_DB_DEFINE_MEMBERS(WzDb3dSolid, WzDbEntity, AcDb3dSolid)
WZ_DB_DEFINE_MEMBERS(WzDbBody, WzDbEntity, AcDbBody)

WzDbRegion::WzDbRegion(WzDbModelerGeometryImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDb3dSolid::WzDb3dSolid(WzDbModelerGeometryImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbBody::WzDbBody(WzDbModelerGeometryImpl* pImpl) noexcept : WzDbEntity(pImpl) {}
WzDbBody::WzDbBody() : WzDbBody(new WzDbBodyImpl()) {}

namespace
{
// The model's part of the in-memory records: every kind that carries the
// entity into a copy, an undo record, a page or a clone files it; a file
// record stays as it is, and the filers that only follow references (id
// translation, id, purge) see none of it.
bool filesHeldModel(WzDbFiler::Kind kind) noexcept
{
    return kind != WzDbFiler::FileFiler && kind != WzDbFiler::IdTranslationFiler && kind != WzDbFiler::IdFiler &&
           kind != WzDbFiler::PurgeFiler;
}

// The filers that only follow references see the material ids alone.
bool followsReferencesOnly(WzDbFiler::Kind kind) noexcept
{
    return kind == WzDbFiler::IdTranslationFiler || kind == WzDbFiler::IdFiler || kind == WzDbFiler::PurgeFiler;
}

WzDbModelerGeometryImpl& modelerImplOf(const WzDbObject* pObject)
{
    return *static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pObject));
}

// A file takes an entity without a model only where the host allows it;
// every other filer carries the entity as it is.
void refuseEmptyModelInFile(const WzDbModelerGeometryImpl& r, WzDbFiler::Kind kind)
{
    if (kind != WzDbFiler::FileFiler || (r.m_pModelData && r.m_pModelData->size() > 0)) return;
    WzDbHostAppServices* pServices = r.m_pDatabase ? r.m_pDatabase->appServices() : nullptr;
    if (pServices && pServices->getAllowSavingEmptyAcisObjects()) return;
    throw WzEmptyAcisError(r.m_id);
}

// Bytes move between the model and a record in steps of this size.
constexpr std::uint32_t kHeldModelStep = 65536;

template <class Take, class Give>
void moveInSteps(std::uint64_t size, Take take, Give give)
{
    std::vector<std::uint8_t> chunk(std::size_t(std::min<std::uint64_t>(size, kHeldModelStep)));
    for (std::uint64_t done = 0; done < size;)
    {
        const std::uint32_t step = std::uint32_t(std::min<std::uint64_t>(size - done, kHeldModelStep));
        take(chunk.data(), step);
        give(chunk.data(), step);
        done += step;
    }
}

bool sameModelBytes(WzStreamBuf* pA, WzStreamBuf* pB)
{
    const std::uint64_t size = pA->size();
    if (size != pB->size()) return false;
    pA->rewind();
    pB->rewind();
    std::vector<std::uint8_t> a(std::size_t(std::min<std::uint64_t>(size, kHeldModelStep)));
    std::vector<std::uint8_t> b(a.size());
    bool same = true;
    for (std::uint64_t done = 0; same && done < size;)
    {
        const std::uint32_t step = std::uint32_t(std::min<std::uint64_t>(size - done, kHeldModelStep));
        pA->readBytes(a.data(), step);
        pB->readBytes(b.data(), step);
        same = std::equal(a.begin(), a.begin() + step, b.begin());
        done += step;
    }
    pA->rewind();
    pB->rewind();
    return same;
}

// Whether a model is held, then its size (64-bit) and its bytes.
struct HeldModelStep
{
    // The model grows while its bytes are read, so a record cut short ends
    // the read with the filer's error and nothing is reserved from its size;
    // the entity keeps the model it held until the whole model is read.
    // An undo record names the model by its place in the database's list of
    // shared models: undo gives back the very model the entity held.
    static bool sharesModel(const WzDbDwgFiler* pFiler, const WzDbModelerGeometryImpl& r)
    {
        return pFiler->kind() == WzDbFiler::UndoFiler && r.m_pDatabase;
    }
    static void readDwg(WzDbDwgFiler* pFiler, WzDbModelerGeometryImpl& r)
    {
        if (!pFiler->readBool())
        {
            r.m_pModelData = WzStreamBufPtr();
            return;
        }
        if (sharesModel(pFiler, r))
        {
            const std::int64_t index = pFiler->readInt64();
            const std::vector<WzStreamBufPtr>& shared = r.m_pDatabase->filedData()->m_undoModels;
            if (index < 0 || std::uint64_t(index) >= shared.size()) throw WzError(eObjectImproperlyRead);
            r.m_pModelData = shared[std::size_t(index)];
            return;
        }
        const std::int64_t size = pFiler->readInt64();
        if (size < 0) throw WzError(eObjectImproperlyRead);
        WzMemoryStreamPtr pModel =
            newMemoryStream(std::uint32_t(std::clamp<std::int64_t>(size, 1, std::int64_t(kHeldModelStep))));
        moveInSteps(std::uint64_t(size), [&](std::uint8_t* p, std::uint32_t n) { pFiler->readBytes(p, n); },
                    [&](const std::uint8_t* p, std::uint32_t n) { pModel->writeBytes(p, n); });
        pModel->rewind();
        r.m_pModelData = WzStreamBufPtr(pModel.get());
    }
    // The model stays where it is; only its bytes are copied into the record.
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbModelerGeometryImpl& r)
    {
        WzStreamBuf* pModel = r.m_pModelData.get();
        pFiler->writeBool(pModel != nullptr);
        if (!pModel) return;
        if (sharesModel(pFiler, r))
        {
            std::vector<WzStreamBufPtr>& shared = r.m_pDatabase->filedData()->m_undoModels;
            // A model named before is named again: the same stream, or one
            // with the same bytes (a model paged out and in again).
            auto it = std::find_if(shared.rbegin(), shared.rend(),
                                   [&](const WzStreamBufPtr& p) { return p.get() == pModel; });
            if (it == shared.rend())
                it = std::find_if(shared.rbegin(), shared.rend(),
                                  [&](const WzStreamBufPtr& p) { return sameModelBytes(p.get(), pModel); });
            if (it == shared.rend())
            {
                shared.push_back(r.m_pModelData);
                pFiler->writeInt64(std::int64_t(shared.size() - 1));
            }
            else
                pFiler->writeInt64(std::int64_t(shared.rend() - it - 1));
            return;
        }
        const std::uint64_t size = pModel->size();
        pFiler->writeInt64(std::int64_t(size));
        pModel->rewind();
        moveInSteps(size, [&](std::uint8_t* p, std::uint32_t n) { pModel->readBytes(p, n); },
                    [&](const std::uint8_t* p, std::uint32_t n) { pFiler->writeBytes(p, n); });
        pModel->rewind();
    }
};

// The file form: the ACIS data block (before 2013; later the model sits in
// the data storage), the cached wires and silhouettes with the edge model,
// the materials and the change GUID.
struct FileModelerDataStep
{
    // A record cut short in the model or in what follows it ends the read
    // as improperly read: the entity keeps what came whole, the caches cut
    // short are dropped.
    static WzResult readDwg(WzDbDwgFiler* pFiler, WzDbModelerGeometryImpl& r)
    {
        r.forgetDerivedGraphics();
        r.m_materialEntriesCollected = false;
        try
        {
            if (wzmodeler::fileRecordHoldsModel(pFiler->fileVersion()))
                r.m_pModelData = wzmodeler::readAcisData(pFiler);
            wzmodeler::readRecordFields(pFiler, r.m_record);
        }
        catch (const WzError& e)
        {
            if (e.code() != eObjectImproperlyRead) throw;
            r.m_record.dropCachedGraphics();
            return eObjectImproperlyRead;
        }
        return eOk;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbModelerGeometryImpl& r)
    {
        // Files of 2004 and older keep the materials only in the faces.
        if (!since(pFiler->fileVersion(), WzDwgVersion::R2007))
            const_cast<WzDbModelerGeometryImpl&>(r).applyMaterialEntries();
        if (wzmodeler::fileRecordHoldsModel(pFiler->fileVersion()))
        {
            refuseEmptyModelInFile(r, pFiler->kind());
            wzmodeler::writeAcisData(pFiler, r.m_pModelData.get());
        }
        // Silhouettes made since the read are numbered by their viewports'
        // places now, and those of viewports gone are left out; the entity
        // keeps its own as they are.
        if (r.m_record.m_silhouettes.m_unchanged)
        {
            wzmodeler::writeRecordFields(pFiler, r.m_record);
            return;
        }
        WzDbModelerSilhouetteCache saved = r.m_record.m_silhouettes;
        saved.prepareForSave(r.m_pDatabase);
        wzmodeler::writeRecordFields(pFiler, r.m_record, &saved);
    }
};

// The in-memory records carry everything beside the model in full.
struct HeldModelerDataStep
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbModelerGeometryImpl& r)
    {
        r.forgetDerivedGraphics();
        wzmodeler::readRecordFields(pFiler, r.m_record);
        wzmodeler::readHeldSilhouettes(pFiler, r.m_record.m_silhouettes);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbModelerGeometryImpl& r)
    {
        // A copy takes the faces' materials as entries (collected once after
        // a read: the entries are a cache of what the faces name). Undo and
        // page records give the entity back as it is.
        if (!carriesHeldState(pFiler->kind())) const_cast<WzDbModelerGeometryImpl&>(r).collectMaterialEntries();
        wzmodeler::writeRecordFields(pFiler, r.m_record);
        wzmodeler::writeHeldSilhouettes(pFiler, r.m_record.m_silhouettes);
    }
};

// What the filers that follow references see: the material ids.
struct MaterialIdsStep
{
    static void readDwg(WzDbDwgFiler* pFiler, WzDbModelerGeometryImpl& r)
    {
        for (WzDbModelerMaterial& m : r.m_record.m_materials) m.m_materialId = pFiler->readHardPointerId();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbModelerGeometryImpl& r)
    {
        for (const WzDbModelerMaterial& m : r.m_record.m_materials) pFiler->writeHardPointerId(m.m_materialId);
    }
};

// A 3D solid's link to its history object, which it owns: in a file record
// from 2007 on, in every other record.
struct SolidHistoryStep
{
    static bool filesHistory(const WzDbDwgFiler* pFiler)
    {
        return pFiler->kind() != WzDbFiler::FileFiler || since(pFiler->fileVersion(), WzDwgVersion::R2007);
    }
    static void readDwg(WzDbDwgFiler* pFiler, WzDbModelerGeometryImpl& r)
    {
        if (auto* pSolid = dynamic_cast<WzDb3dSolidImpl*>(&r); pSolid && filesHistory(pFiler))
            pSolid->m_historyId = pFiler->readHardOwnershipId();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const WzDbModelerGeometryImpl& r)
    {
        if (auto* pSolid = dynamic_cast<const WzDb3dSolidImpl*>(&r); pSolid && filesHistory(pFiler))
            pFiler->writeHardOwnershipId(pSolid->m_historyId);
    }
};

// The DXF part after the entity's: the model as SAT groups (before 2013, and
// in a bag; later the model sits in the data storage), the change GUID from
// 2013, and a solid's history link from 2007.
const WzString kModelerMarker(u"AcDbModelerGeometry");
const WzString kSolidMarker(u"AcDb3dSolid");
const WzString kEdgesMarker(u"EDGES CACHED DATA");

bool dxfHoldsModel(const WzDbDxfFiler* pFiler)
{
    return before(pFiler->fileVersion(), WzDwgVersion::R2013) || pFiler->kind() == WzDbFiler::BagFiler;
}

WzResult readModelerDxf(WzDbDxfFiler* pFiler, WzDbModelerGeometryImpl& r)
{
    if (!pFiler->atSubclassData(kModelerMarker)) return eOk;
    r.forgetDerivedGraphics();
    r.m_materialEntriesCollected = false;
    r.m_record.dropCachedGraphics();
    r.m_record.m_changeGuidFlag = false;
    r.m_record.m_changeGuid = WzDbModelerGuid();
    r.m_record.m_trailingValue = 0;
    if (dxfHoldsModel(pFiler))
        if (WzStreamBufPtr pModel = wzmodeler::readSatDxf(pFiler)) r.m_pModelData = pModel;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 290)
            r.m_record.m_changeGuidFlag = pFiler->readBool();
        else if (code == 2)
        {
            WzDbModelerGuid guid;
            if (wzmodeler::takeGuidText(pFiler->readStringValue(), guid))
                r.m_record.m_changeGuid = guid;
            else
                r.m_record.m_changeGuidFlag = false;
        }
        else if (code == 1 && pFiler->kind() != WzDbFiler::FileFiler && pFiler->readStringValue() == kEdgesMarker)
            r.m_record.m_pEdgeModel = wzmodeler::readSatDxf(pFiler);
        else
        {
            pFiler->pushBackGroup();
            break;
        }
    }
    r.m_record.m_materials.clear();
    auto* pSolid = dynamic_cast<WzDb3dSolidImpl*>(&r);
    if (!pSolid || !pFiler->atSubclassData(kSolidMarker)) return eOk;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 350)
            pSolid->m_historyId = pFiler->readObjectId();
        else
            pFiler->readResBuf();
    }
    return eOk;
}

void writeModelerDxf(WzDbDxfFiler* pFiler, const WzDbModelerGeometryImpl& r)
{
    pFiler->writeSubclassMarker(kModelerMarker);
    if (pFiler->kind() == WzDbFiler::FileFiler && !since(pFiler->fileVersion(), WzDwgVersion::R2007))
        const_cast<WzDbModelerGeometryImpl&>(r).applyMaterialEntries();
    if (dxfHoldsModel(pFiler))
    {
        refuseEmptyModelInFile(r, pFiler->kind());
        wzmodeler::writeSatDxf(pFiler, r.m_pModelData.get());
    }
    if (since(pFiler->fileVersion(), WzDwgVersion::R2013))
    {
        pFiler->writeBool(290, r.m_record.m_changeGuidFlag);
        pFiler->writeString(2, wzmodeler::guidText(r.m_record.m_changeGuid));
    }
    // The in-memory forms carry the cached edge model as SAT groups after a
    // marker group (a file keeps it only in DWG).
    if (pFiler->kind() != WzDbFiler::FileFiler && r.m_record.m_pEdgeModel && r.m_record.m_pEdgeModel->size() > 0)
        wzmodeler::writeSatDxfLines(pFiler, r.m_record.m_pEdgeModel.get(), kEdgesMarker);
    auto* pSolid = dynamic_cast<const WzDb3dSolidImpl*>(&r);
    if (!pSolid || before(pFiler->fileVersion(), WzDwgVersion::R2007)) return;
    pFiler->writeSubclassMarker(kSolidMarker);
    pFiler->writeObjectId(350, pSolid->m_historyId);
}

// The rows of WzDbModelerGeometryEntities.fields.def as visits.
#define WZ_ROWS ModelerGeometryFieldRows
#define WZ_ROWS_TABLE "database/modelerentities/WzDbModelerGeometryEntities.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

#define WZ_DB_MODELER_GEOMETRY_FILING(Class)                                                   \
    WzResult Class::readDwgFields(WzDbDwgFiler* pFiler)                                        \
    {                                                                                          \
        const WzResult result = WzDbEntity::readDwgFields(pFiler);                             \
        if (result != eOk) return result;                                                      \
        return wzfields::readDwgTable(pFiler, modelerImplOf(this), ModelerGeometryFieldRows{}); \
    }                                                                                          \
    void Class::writeDwgFields(WzDbDwgFiler* pFiler) const                                     \
    {                                                                                          \
        WzDbEntity::writeDwgFields(pFiler);                                                    \
        wzfields::writeDwgTable(pFiler, modelerImplOf(this), ModelerGeometryFieldRows{});       \
    }                                                                                          \
    WzResult Class::readDxfFields(WzDbDxfFiler* pFiler)                                        \
    {                                                                                          \
        const WzResult result = WzDbEntity::readDxfFields(pFiler);                             \
        if (result != eOk) return result;                                                      \
        return readModelerDxf(pFiler, modelerImplOf(this));                                    \
    }                                                                                          \
    void Class::writeDxfFields(WzDbDxfFiler* pFiler) const                                     \
    {                                                                                          \
        WzDbEntity::writeDxfFields(pFiler);                                                    \
        writeModelerDxf(pFiler, modelerImplOf(this));                                          \
    }

WZ_DB_MODELER_GEOMETRY_FILING(WzDbRegion)
WZ_DB_MODELER_GEOMETRY_FILING(WzDb3dSolid)
WZ_DB_MODELER_GEOMETRY_FILING(WzDbBody)
#undef WZ_DB_MODELER_GEOMETRY_FILING

WzResult wzReadModelerPartDwg(WzDbDwgFiler* pFiler, WzDbModelerGeometryImpl& r)
{
    return wzfields::readDwgTable(pFiler, r, ModelerGeometryFieldRows{});
}
void wzWriteModelerPartDwg(WzDbDwgFiler* pFiler, const WzDbModelerGeometryImpl& r)
{
    wzfields::writeDwgTable(pFiler, r, ModelerGeometryFieldRows{});
}
WzResult wzReadModelerPartDxf(WzDbDxfFiler* pFiler, WzDbModelerGeometryImpl& r) { return readModelerDxf(pFiler, r); }
void wzWriteModelerPartDxf(WzDbDxfFiler* pFiler, const WzDbModelerGeometryImpl& r) { writeModelerDxf(pFiler, r); }
