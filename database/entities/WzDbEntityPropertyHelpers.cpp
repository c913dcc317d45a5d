// Entity property helpers beyond the plain accessors: copying properties from
// another entity, the owning block, material by name and material mapping,
// plot style names, colour index audit and the annotative xdata marker.

#include <charconv>
#include <cmath>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzEntityContainer.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbRegenerationThreads.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTableLookup.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzMaterialMapping.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/host/WzMutex.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

namespace
{
const char16_t kMapperApp[] = u"ACAD_MATERIAL_MAPPER";
// Holds the two tilings when they differ, as the first application has room for one value only.
const char16_t kMapper2App[] = u"ACAD_MATERIAL_MAPPER_2";

// Owner walks from data stop after this many steps even without a loop.
constexpr int kOwnerWalkBudget = 4096;

WzDbEntityImpl* propEntityImpl(const WzDbEntity* pEntity) noexcept
{
    return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity));
}

WzResBufPtr appendBuffer(WzResBufPtr& tail, WzResBufPtr p)
{
    // The tail must not be null. It moves on to the new buffer, so the caller has to keep the head
    // separately to pass the whole chain on.
    tail->setNextBuffer(p.get());
    tail = p;
    return p;
}

// The mapping of "ACAD_MATERIAL_MAPPER": three 1070 groups, more 1070 groups
// skipped up to the first 1011, then four 1011 points. False for any other form.
bool parseMapper(const WzResBuf* pHead, WzMaterialMapping& mapping)
{
    // The first buffer is the application name, so reading starts at the one after it. A missing
    // chain leaves p null and fails in the loop below.
    const WzResBuf* p = pHead ? pHead->next() : nullptr;
    std::int32_t ints[3];
    for (std::int32_t& v : ints)
    {
        if (!p || p->typeCode() != 1070) return false;
        v = p->int16Value();
        p = p->next();
    }
    while (p && p->typeCode() == 1070) p = p->next();
    WzGePoint3d pts[4];
    for (WzGePoint3d& pt : pts)
    {
        if (!p || p->typeCode() != 1011) return false;
        p->point3dValue(pt.x, pt.y, pt.z);
        // A coordinate that is infinite or not a number rejects the whole mapping, before it can
        // enter the matrix.
        if (!std::isfinite(pt.x) || !std::isfinite(pt.y) || !std::isfinite(pt.z)) return false;
        p = p->next();
    }
    // The mapping is filled after the last group has passed, so a false result leaves the caller's
    // object as it was.
    mapping.m_projection = ints[0];
    mapping.m_uTiling = mapping.m_vTiling = ints[1];
    mapping.m_autoTransform = ints[2];
    // The last three points are the ends of the axes, measured from the first. With the origin at
    // (5,0,0) and the second point at (6,0,0), the x axis is (1,0,0).
    mapping.m_transform.setCoordSystem(pts[0], pts[1] - pts[0], pts[2] - pts[0], pts[3] - pts[0]);
    return true;
}

// Reduces an application's xdata to its name, which removes it.
void dropAppXData(WzDbEntity* pEntity, const char16_t* pApp)
{
    // With no such xdata there is nothing to remove, and the entity's xdata is not written.
    if (!pEntity->xData(WzString(pApp))) return;
    const WzResBufPtr p = WzResBuf::newStringBuffer(1001, WzString(pApp));
    pEntity->setXData(p.get());
}
} // namespace

// --- copying --------------------------------------------------------------------------

void WzDbEntity::copyPropertiesFrom(const WzDbEntity* pSource, bool doSubents)
{
    requireWriteOpen();
    WzDbEntityImpl* pImpl = propEntityImpl(this);
    WzDbEntityImpl* pSrc = static_cast<WzDbEntityImpl*>(pSource->requireReadOpen());
    // A source without a database does not take away the one this entity has.
    if (pSrc->m_pDatabase) pImpl->m_pDatabase = pSrc->m_pDatabase;
    // Takes over the whole byte, the hidden bit included, so a copy from a hidden entity is hidden
    // too.
    pImpl->m_setFlags = pSrc->m_setFlags;
    // The stored id is copied as it is: a null layer stays null and falls back to layer zero when
    // asked for.
    pImpl->m_layerId = pSrc->m_layerId;
    pImpl->m_entityColor = pSrc->m_entityColor;
    pImpl->m_colorBookColorId = pSrc->m_colorBookColorId;
    pImpl->m_transparency = pSrc->m_transparency;
    pImpl->m_linetypeScale = pSrc->m_linetypeScale;
    pImpl->m_lineWeightIndex = pSrc->m_lineWeightIndex;
    pImpl->setLinetypeId(pSrc->linetypeId());
    pImpl->m_plotStyleNameId = pSrc->m_plotStyleNameId;
    // A negative type in the source becomes 0, so the flag set on the next line goes with a usable
    // type.
    pImpl->m_plotStyleNameType = pSrc->m_plotStyleNameType < 0 ? 0 : pSrc->m_plotStyleNameType;
    pImpl->m_setFlags |= WzDbEntityImpl::kPlotStyleSet;
    // The low five bits come from the source and the upper three stay. With 0xE3 here and 0x04 in
    // the source, the result is 0xE4.
    pImpl->m_entityFlags = std::uint8_t((pImpl->m_entityFlags & ~0x1Fu) | (pSrc->m_entityFlags & 0x1Fu));
    pImpl->m_materialId = pSrc->m_materialId;
    pImpl->setThickness(pSrc->thickness());
    if (doSubents)
        if (WzEntityContainer* pList = pImpl->entityContainer()) pList->copyPropertiesFrom(pSource);
}

// --- owning block ---------------------------------------------------------------------

WzDbObjectId WzDbEntity::ownerBlockId() const
{
    // Climbs from owner to owner until it meets a block table record. For an entity owned by
    // another entity in a block, the first step finds the owning entity and the second the block,
    // whose id is returned.
    WzRxClass* pBlockClass = wzDbClassDesc(WzDbClass::AcDbBlockTableRecord);
    WzDbObjectId id = ownerId();
    std::unordered_set<WzDbStub*> seen;
    for (int step = 0; !id.isNull() && step < kOwnerWalkBudget; ++step)
    {
        // An owner met twice means that the chain loops; the answer is then a null id.
        if (!seen.insert(id.stub()).second) return WzDbObjectId();
        const WzDbObjectPtr pOwner = id.open(WzDb::kForRead, true);
        // An owner that cannot be opened ends the walk and its id is the answer, so a caller
        // cannot take a non-null result as proof of an open block.
        if (!pOwner) return id;
        if (pBlockClass && pOwner->dynamicClass() && pOwner->dynamicClass()->isDerivedFrom(pBlockClass)) return id;
        id = pOwner->ownerId();
    }
    // Reached when the chain runs out without a block or the step budget is spent.
    return WzDbObjectId();
}

bool WzDbEntity::isLinetypeByBlock() const
{
    const WzDbEntityImpl* pImpl = static_cast<WzDbEntityImpl*>(requireReadOpen());
    // Compares the stored id, so a null linetype is not by block. The database is needed because
    // the ByBlock id differs from drawing to drawing.
    return !pImpl->m_linetypeId.isNull() && pImpl->m_pDatabase &&
           pImpl->m_linetypeId == pImpl->m_pDatabase->impl()->m_linetypeByBlockId;
}

// --- material -------------------------------------------------------------------------

WzResult WzDbEntity::setMaterial(const WzString& name, bool doSubents)
{
    WzDbDatabase* pDb = static_cast<WzDbEntityImpl*>(requireReadOpen())->m_pDatabase;
    if (!pDb) throw WzError(eNoDatabase);
    const WzDbObjectId dictId = pDb->materialDictionaryId(true);
    WzDbObjectId id;
    // If the dictionary cannot be opened, id stays null and the call ends in the same error as an
    // unknown name.
    if (const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(dictId.open().get())) pDict->getAt(name, id);
    if (id.isNull()) throw WzError(eInvalidSymbolTableName);
    return setMaterial(id, doSubents);
}

namespace
{
// The mapping of the xdata; false when the entity has none.
bool readMaterialMapping(const WzDbEntity& entity, WzMaterialMapping& mapping)
{
    if (!parseMapper(entity.xData(WzString(kMapperApp)).get(), mapping)) return false;
    const WzResBufPtr p2 = entity.xData(WzString(kMapper2App));
    const WzResBuf* pU = p2 ? p2->next() : nullptr;
    const WzResBuf* pV = pU ? pU->next() : nullptr;
    // Both groups must be present and of the right type, otherwise the single tiling of the first
    // application stays for both directions. With 4 in the first and 2 and 3 here, the result is 2
    // by 3.
    if (pU && pV && pU->typeCode() == 1070 && pV->typeCode() == 1070)
    {
        mapping.m_uTiling = pU->int16Value();
        mapping.m_vTiling = pV->int16Value();
    }
    return true;
}

// What workers of a multithreaded regeneration read of an entity whose own
// cache is not filled: they share the entity open for read, so it is not
// changed (its flag byte and rarely set data are read by all of them);
// the mapping is kept here, for the drawing that holds it, until the
// entity's database leaves the mode.
struct WorkerMapping
{
    // Used to find the entries to drop when this database leaves the mode.
    const WzDbDatabase* pDb;
    // Null is a valid entry: the xdata has been read and holds no mapping, so it need not be read
    // again.
    std::shared_ptr<const WzMaterialMapping> pMapping;
};
WzMutexAux& workerMappingsLock()
{
    // A local static is built on first use, and C++ guarantees that threads arriving together
    // build it once.
    static WzMutexAux lock;
    return lock;
}
std::unordered_map<const WzDbEntityImpl*, WorkerMapping>& workerMappings()
{
    // The key is the address of the entity's record, so an entry must not outlive that record.
    // Access requires the lock above.
    static std::unordered_map<const WzDbEntityImpl*, WorkerMapping> byEntity;
    return byEntity;
}

const WzMaterialMapping* workerMaterialMapping(const WzDbEntity& entity, const WzDbEntityImpl& impl)
{
    // Held through search, reading and insertion, so two workers that ask for the same entity get
    // the same mapping and the xdata is read once.
    const WzMutexGuard hold(workerMappingsLock());
    auto& byEntity = workerMappings();
    if (const auto it = byEntity.find(&impl); it != byEntity.end()) return it->second.pMapping.get();
    WzMaterialMapping mapping;
    std::shared_ptr<const WzMaterialMapping> pMapping;
    if (readMaterialMapping(entity, mapping)) pMapping = std::make_shared<const WzMaterialMapping>(mapping);
    // The raw pointer stays usable after the lock is released, since the map's shared pointer owns
    // the mapping and a rehash does not move it. It ends with wzDbDropWorkerMappings.
    return byEntity.emplace(&impl, WorkerMapping{impl.m_pDatabase, std::move(pMapping)}).first->second.pMapping.get();
}
}  // namespace

void wzDbDropWorkerMappings(const WzDbDatabase* pDb)
{
    const WzMutexGuard hold(workerMappingsLock());
    // Removes the entries of one database and leaves others that may still be drawing. Pointers
    // handed to workers of this one die here unless shared elsewhere, so those workers must have
    // finished.
    std::erase_if(workerMappings(), [pDb](const auto& entry) { return entry.second.pDb == pDb; });
}

const WzMaterialMapping* WzDbEntity::materialMapping() const
{
    WzDbEntityImpl* pImpl = static_cast<WzDbEntityImpl*>(requireReadOpen());
    // The flag alone decides, as the pointer can be null for an entity known to have no mapping.
    if (pImpl->m_entityFlags & WzDbEntityImpl::kMaterialMappingCached) return pImpl->rare().m_pMaterialMapping.get();
    // This test has to come before the code below, which writes to the record and would do so
    // while other threads read it.
    if (wzDbDrawnByWorkers(*pImpl)) return workerMaterialMapping(*this, *pImpl);
    // Without the reset, an entity whose xdata has no mapping would go on answering with an older
    // one.
    if (pImpl->m_pRare) pImpl->m_pRare->m_pMaterialMapping.reset();
    WzMaterialMapping mapping;
    // The rarely used data is created only when there is a mapping to hold, which keeps entities
    // without one small.
    if (readMaterialMapping(*this, mapping)) pImpl->editRare().m_pMaterialMapping = std::make_shared<WzMaterialMapping>(mapping);
    // Set even when nothing was found, so the xdata is not parsed on each call.
    pImpl->m_entityFlags |= WzDbEntityImpl::kMaterialMappingCached;
    return pImpl->rare().m_pMaterialMapping.get();
}

WzResult WzDbEntity::setMaterialMapping(const WzMaterialMapping* pMapping, bool doSubents)
{
    requireWriteOpen();
    WzDbEntityImpl* pImpl = propEntityImpl(this);
    if (!pMapping)
    {
        // A null mapping removes both the cached object and its xdata; the cached flag set at the
        // end then means "none".
        if (pImpl->m_pRare) pImpl->m_pRare->m_pMaterialMapping.reset();
        dropAppXData(this, kMapperApp);
        dropAppXData(this, kMapper2App);
    }
    else
    {
        const WzMaterialMapping mapping = *pMapping;
        WzDbDatabase* pDb = pImpl->m_pDatabase;
        // The application name is registered in the drawing before xdata under that name is
        // attached.
        if (pDb) registerRegApp(pDb, WzString(kMapperApp));
        WzGePoint3d origin;
        WzGeVector3d x, y, z;
        mapping.m_transform.getCoordSystem(origin, x, y, z);
        WzResBufPtr head = WzResBuf::newStringBuffer(1001, WzString(kMapperApp)), tail = head;
        appendBuffer(tail, WzResBuf::newInt16Buffer(1070, std::int16_t(mapping.m_projection)));
        // The one tiling field of this form takes the u value. v is written below when it differs.
        appendBuffer(tail, WzResBuf::newInt16Buffer(1070, std::int16_t(mapping.m_uTiling)));
        appendBuffer(tail, WzResBuf::newInt16Buffer(1070, std::int16_t(mapping.m_autoTransform)));
        // The order of points is the one parseMapper expects, with each axis written as origin
        // plus axis vector.
        for (const WzGePoint3d& pt : {origin, origin + x, origin + y, origin + z})
            appendBuffer(tail, WzResBuf::newPointBuffer(1011, pt.x, pt.y, pt.z));
        setXData(head.get());
        // Tilings of 2 and 3 need the second application; 2 and 2 do not. In the equal case an
        // older second entry must be removed, or readMaterialMapping would let it replace the new
        // tiling.
        if (mapping.m_uTiling != mapping.m_vTiling)
        {
            if (pDb) registerRegApp(pDb, WzString(kMapper2App));
            WzResBufPtr head2 = WzResBuf::newStringBuffer(1001, WzString(kMapper2App)), tail2 = head2;
            appendBuffer(tail2, WzResBuf::newInt16Buffer(1070, std::int16_t(mapping.m_uTiling)));
            appendBuffer(tail2, WzResBuf::newInt16Buffer(1070, std::int16_t(mapping.m_vTiling)));
            setXData(head2.get());
        }
        else
            dropAppXData(this, kMapper2App);
        pImpl->editRare().m_pMaterialMapping = std::make_shared<WzMaterialMapping>(mapping);
    }
    // Holds for both branches: the next materialMapping() answers from the cache without reading
    // back the xdata just written.
    pImpl->m_entityFlags |= WzDbEntityImpl::kMaterialMappingCached;
    if (doSubents)
        if (WzEntityContainer* pList = pImpl->entityContainer()) pList->setMaterialMapper(pMapping);
    return eOk;
}

// --- colour index audit -----------------------------------------------------------------

bool auditColorIndex(WzCmEntityColor& color, WzAuditInfo* pAudit, WzDbHostAppServices* pServices,
                     const WzDbObject* pObject, std::uint32_t messageId, int messageArg)
{
    // Only colours stored by index are tested; true colours and the ByLayer and ByBlock methods
    // pass.
    if (color.colorMethod() != WzCmEntityColor::kByACI) return true;
    // The index sits in the low 16 bits, so 300 is possible and is caught below, while 256 still
    // passes.
    const int index = int(color.color() & 0xFFFFu);
    if (index <= 256) return true;
    if (pAudit)
    {
        // The error is counted even when there are no host services to word the message with.
        pAudit->errorsFound(1);
        if (pServices)
        {
            WzString name = describeObject(pObject);
            if (messageId) name += WzString(u": ") + formatMessageArgs(messageId, messageArg);
            pAudit->reportError(name, formatMessageArgs(eColorIndex, index),
                                WzString(messageText(eNotColorIndexOrByBlockByLayer)),
                                WzString(messageText(eSetToByLayer)));
        }
        if (pAudit->fixErrors())
        {
            // The method goes in the top byte, and the index bits become zero.
            color = WzCmEntityColor(std::uint32_t(WzCmEntityColor::kByLayer) << 24);
            pAudit->errorsFixed(1);
        }
    }
    // False tells that the colour was wrong when it came in, also after it has been repaired.
    return false;
}

// --- plot style names -------------------------------------------------------------------

WzString plotStyleNameFor(WzDbDatabase* pDb, const WzDbObjectId& plotStyleId, std::uint16_t colorIndexWord)
{
    if (!pDb) return WzString();
    if (pDb->impl()->m_PSTYLEMODE == 1)
    {
        // Maps the word to 0 to 256: with the top bit set, or above 256, it counts as 256. So
        // 0x8005 gives "ByLayer", 0 gives "ByBlock" and 7 gives "Color_7".
        const int index = (colorIndexWord & 0x8000u) ? 256 : std::min<int>(colorIndexWord, 256);
        if (index == 0) return WzString(u"ByBlock");
        if (index == 256) return WzString(u"ByLayer");
        char digits[8];
        // to_chars writes no terminator, so one byte is held back for it. The index has at most
        // three digits here.
        const auto end = std::to_chars(digits, digits + sizeof digits - 1, index).ptr;
        *end = '\0';
        WzString name(u"Color_");
        name += digits;
        return name;
    }
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDb->plotStyleNameDictionaryId(false).open().get());
    // Without a dictionary there is no name to look up, and a fixed one is given.
    if (!pDict) return WzString(u"Normal");
    if (!plotStyleId.isNull()) return pDict->nameAt(plotStyleId);
    const WzDbDictionaryWithDefaultPtr pWithDefault = tryCast<WzDbDictionaryWithDefault>(pDict.get());
    // A null id stands for the dictionary's default entry. A plain dictionary has none, which
    // gives an empty string.
    return pWithDefault ? pDict->nameAt(pWithDefault->defaultId()) : WzString();
}

WzDbObjectId defaultPlotStyleNameId(WzDbDatabase* pDb)
{
    if (!pDb) return WzDbObjectId();
    const WzDbDictionaryWithDefaultPtr pDict =
        tryCast<WzDbDictionaryWithDefault>(pDb->plotStyleNameDictionaryId(false).open().get());
    return pDict ? pDict->defaultId() : WzDbObjectId();
}

WzResult getOrAddPlotStyleName(WzDbDatabase* pDb, const WzString& name, WzDbObjectId& id)
{
    if (!pDb) return eNoDatabase;
    if (pDb->impl()->m_PSTYLEMODE == 1) return ePlotStyleInColorDependentMode;
    const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDb->plotStyleNameDictionaryId(true).open().get());
    if (!pDict) return eInvalidDrawing;
    WzResult status = eOk;
    id = pDict->getAt(name, &status);
    // Returns for a name that was found, with eOk and its id, and for real errors. Only a missing
    // key goes on to the part that adds.
    if (status != eKeyNotFound) return status;
    // The dictionary is asked for write access only now, so looking up an existing name does not
    // need it.
    const WzResult upgraded = pDict->upgradeOpen();
    if (upgraded != eOk) return upgraded;
    // The entry is a placeholder object: its id and the name it is filed under are what callers
    // use.
    const WzSmartPtr<WzDbPlaceHolder> pEntry = WzDbPlaceHolder::createObject();
    id = pDict->setAt(name, pEntry.get());
    return eOk;
}

WzResult WzDbEntity::setPlotStyleNameByName(const WzString& name, bool doSubents)
{
    requireWriteOpen();
    WzDbDatabase* pDb = propEntityImpl(this)->m_pDatabase;
    if (!pDb) throw WzError(eNoDatabase);
    if (pDb->impl()->m_PSTYLEMODE == 1) return ePlotStyleInColorDependentMode;
    WzDbObjectId id;
    if (const WzDbDictionaryPtr pDict = tryCast<WzDbDictionary>(pDb->plotStyleNameDictionaryId(true).open().get()))
        id = pDict->getAt(name);
    // An existing entry wins over the two fixed names below, so a dictionary entry called
    // "ByLayer" is used by id.
    if (!id.isNull()) return setPlotStyleName(3, id, doSubents);
    // Compared without regard to case, and before anything is added, so "bylayer" gives type 0 and
    // makes no new dictionary entry.
    if (name.compareNoCase(WzString(u"ByLayer")) == 0) return setPlotStyleName(0, WzDbObjectId(), doSubents);
    if (name.compareNoCase(WzString(u"ByBlock")) == 0) return setPlotStyleName(1, WzDbObjectId(), doSubents);
    // An unknown name is not an error here: it becomes a new entry in the drawing's dictionary.
    const WzResult added = getOrAddPlotStyleName(pDb, name, id);
    if (added != eOk) return added;
    return setPlotStyleName(3, id, doSubents);
}

// --- annotative marker ------------------------------------------------------------------

void setAnnotativeXData(WzDbObject* pObject, const WzString& appName)
{
    // An object outside a database has nowhere to register the name, and its xdata is set all the
    // same.
    if (WzDbDatabase* pDb = WzDbObjectImpl::getImpl(pObject)->m_pDatabase) registerRegApp(pDb, appName);
    WzResBufPtr head = WzResBuf::newStringBuffer(1001, appName), tail = head;
    appendBuffer(tail, WzResBuf::newStringBuffer(1000, WzString(u"AnnotativeData")));
    // Opens a group that the 1002 string at the end closes. The braces have to stay paired when
    // values are added between them.
    appendBuffer(tail, WzResBuf::newStringBuffer(1002, WzString(u"{")));
    appendBuffer(tail, WzResBuf::newInt16Buffer(1070, 1));
    appendBuffer(tail, WzResBuf::newInt16Buffer(1070, 1));
    appendBuffer(tail, WzResBuf::newStringBuffer(1002, WzString(u"}")));
    pObject->setXData(head.get());
}
