

#include "database/cloning/WzDbCloneSupport.h"
#include "database/filing/WzDbWriteOnlyFiler.h"
#include "database/headerfiling/WzDbLayerStateManager.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzRxEvent.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbLinetypeTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/symboltables/WzDbTextStyleTableRecord.h"
#include "database/sysvars/WzDbXrefUndoRecords.h"
#include "database/xrefs/WzDbXrefBinder.h"
#include "database/xrefs/WzDbXrefMerge.h"
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>
#include <unordered_set>

namespace
{
// Every record of the external table that is not itself dependent, cloned
// into the host's table.
void cloneDependentRecords(WzDbIdMappingImpl& mapping, const WzDbObjectId& fromTable, const WzDbObjectId& toTable)
{
    if (fromTable.isNull() || toTable.isNull()) return;
    WzDbObjectIdArray ids;
    {
        const WzDbObjectPtr pFrom = fromTable.openOrThrow(WzDb::kForRead);
        const auto pTable = checkedCast<WzDbSymbolTable>(pFrom.get());
        for (const WzDbSymbolTableIteratorPtr pIt = pTable->newIterator(true, true); !pIt->done(); pIt->step(true, true))
            ids.append(pIt->getRecordId());
    }
    const WzDbObjectPtr pTo = toTable.openOrThrow(WzDb::kForRead);
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        WzDbObjectPtr pObject;
        if (ids[i].openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
        const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get());
        if (!pRecord || pRecord->isXrefDependent()) continue;
        pObject->wblockClone(mapping, pTo.get(), true);
    }
}

// Every registered application of the external drawing, so that the
// external entities' extended data names one of the host's.
void cloneRegisteredApps(WzDbIdMappingImpl& mapping, WzDbDatabase* pXref, WzDbDatabase* pHost)
{
    if (pXref->regAppTableId().isNull() || pHost->regAppTableId().isNull()) return;
    WzDbObjectIdArray ids;
    {
        const WzDbObjectPtr pFrom = pXref->regAppTableId().openOrThrow(WzDb::kForRead);
        const auto pTable = checkedCast<WzDbSymbolTable>(pFrom.get());
        for (const WzDbSymbolTableIteratorPtr pIt = pTable->newIterator(true, true); !pIt->done(); pIt->step(true, true))
            ids.append(pIt->getRecordId());
    }
    const WzDbObjectPtr pTo = pHost->regAppTableId().openOrThrow(WzDb::kForWrite);
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        WzDbObjectPtr pObject;
        if (ids[i].openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
        pObject->wblockClone(mapping, pTo.get(), true);
    }
}

// The entries of one of the external drawing's dictionaries, in order.
void xrefDictionaryEntries(const WzDbObjectId& dictId, WzArray<WzString>& keys, WzDbObjectIdArray& ids)
{
    const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictId.openOrThrow(WzDb::kForRead).get());
    for (const WzDbDictionaryIteratorPtr pIt = pDict->newIterator(); !pIt->done(); pIt->next())
    {
        keys.append(pIt->name());
        ids.append(pIt->objectId());
    }
}

void mapOntoHost(WzDbIdMappingImpl& mapping, const WzDbObjectId& from, const WzDbObjectId& to)
{
    if (from.isNull() || to.isNull()) return;
    WzDbIdPair pair;
    pair.m_key = from;
    pair.m_value = to;
    pair.m_bOwnerXlated = true;
    mapping.assign(pair);
}

// An earlier load's dependent record that this load finds in use again.
void markDependencyResolved(WzDbObject* pRecord)
{
    pRecord->upgradeOpen();
    auto* pImpl = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
    pImpl->m_flags = std::uint8_t(pImpl->m_flags | WzDbSymbolTableRecordImpl::kDependencyResolved);
}

// A shape file is one font whichever drawing names it: an external style of
// a shape file the host has a style for is that style (marked resolved when
// an earlier load of this block made it), not a second copy.
void mapShapeTextStyles(WzDbIdMappingImpl& mapping, WzDbDatabase* pXref, WzDbDatabase* pHost,
                        const WzDbObjectId& xrefBlockId)
{
    const auto shapeStyles = [](const WzDbObjectId& tableId) {
        std::vector<std::pair<WzString, WzDbObjectId>> found;
        if (tableId.isNull()) return found;
        const auto pTable = checkedCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForRead).get());
        for (const WzDbSymbolTableIteratorPtr pIt = pTable->newIterator(true, true); !pIt->done(); pIt->step(true, true))
        {
            WzDbObjectPtr pObject;
            if (pIt->getRecordId().openObject(pObject, WzDb::kForRead) != eOk) continue;
            const auto* pStyle = dynamic_cast<const WzDbTextStyleTableRecord*>(pObject.get());
            if (pStyle && pStyle->isShapeFile() && !pStyle->fileName().isEmpty())
                found.emplace_back(pStyle->fileName(), pIt->getRecordId());
        }
        return found;
    };
    const auto external = shapeStyles(pXref->textStyleTableId());
    if (external.empty()) return;
    const auto hosts = shapeStyles(pHost->textStyleTableId());
    for (const auto& style : external)
    {
        const WzString& file = style.first;
        const WzDbObjectId& id = style.second;
        const auto match = std::find_if(hosts.begin(), hosts.end(), [&file](const auto& h) {
            return h.first.compareNoCase(file) == 0;
        });
        if (match == hosts.end()) continue;
        mapOntoHost(mapping, id, match->second);
        const WzDbObjectPtr pObject = match->second.openOrThrow(WzDb::kForRead);
        const auto* pStyle = dynamic_cast<const WzDbTextStyleTableRecord*>(pObject.get());
        if (!pStyle || !pStyle->isXrefDependent() || pStyle->xrefBlockId() != xrefBlockId) continue;
        markDependencyResolved(pObject.get());
    }
}

// A copy of the external object stored in the host's dictionary under the
// key, placed there already when the owner pass comes.
void cloneIntoDictionary(WzDbIdMappingImpl& mapping, const WzDbObjectId& id, WzDbDictionary* pTo, const WzString& key)
{
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForRead) != eOk || !pObject) return;
    const WzDbObjectPtr pCopy = pObject->wblockClone(mapping, pTo, true);
    if (!pCopy) return;
    pTo->setAt(key, pCopy.get());
    WzDbIdPair pair;
    pair.m_key = id;
    if (mapping.lookup(pair))
    {
        pair.m_bOwnerXlated = true;
        mapping.assign(pair);
    }
}

// The layer states of the external drawing, each under the block's name, two
// underscores and its own key; one the host has under that key already stays.
void cloneLayerStates(WzDbIdMappingImpl& mapping, WzDbDatabase* pXref, WzDbDatabase* pHost, const WzString& xrefName,
                      WzDbObjectIdArray& cloned)
{
    const WzDbObjectId fromId = WzDbLayerStateManager::layerStatesDictionaryId(pXref, false);
    if (fromId.isNull()) return;
    WzArray<WzString> keys;
    WzDbObjectIdArray ids;
    xrefDictionaryEntries(fromId, keys, ids);
    if (ids.length() == 0) return;
    const WzDbObjectId toId = WzDbLayerStateManager::layerStatesDictionaryId(pHost, true);
    // The two dictionaries pair up, so the copies' owner is the host's.
    mapOntoHost(mapping, fromId.openOrThrow(WzDb::kForRead)->ownerId(), toId.openOrThrow(WzDb::kForRead)->ownerId());
    mapOntoHost(mapping, fromId, toId);
    const WzDbDictionaryPtr pTo = checkedCast<WzDbDictionary>(toId.openOrThrow(WzDb::kForWrite).get());
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        WzString key = xrefName;
        key += WzString(u"__");
        key += keys[i];
        if (pTo->has(key)) continue;
        cloneIntoDictionary(mapping, ids[i], pTo.get(), key);
        WzDbIdPair pair;
        pair.m_key = ids[i];
        if (mapping.lookup(pair) && !pair.m_value.isNull()) cloned.append(pair.m_value);
    }
}

bool isSymbolRecord(const WzDbObjectId& id)
{
    WzDbObjectPtr pObject;
    return !id.isNull() && id.openObject(pObject, WzDb::kForRead) == eOk &&
           dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get()) != nullptr;
}

// The copied layer states name their layers by name: a layer reference of
// the external drawing becomes the name of the record it maps to.
void convertLayerStates(const WzDbIdMappingImpl& mapping, WzDbDatabase* pXref, const WzDbObjectIdArray& states)
{
    for (std::uint32_t i = 0; i < states.length(); ++i)
    {
        const WzSmartPtr<WzDbXrecord> pState = tryCast<WzDbXrecord>(states[i].openOrThrow(WzDb::kForWrite).get());
        if (!pState) continue;
        WzResBufPtr pFirst;
        WzResBuf* pLast = nullptr;
        const auto append = [&pFirst, &pLast](const WzResBufPtr& pItem) {
            if (!pLast)
                pFirst = pItem;
            else
                pLast->setNextBuffer(pItem.get());
            pLast = pItem.get();
        };
        for (WzResBufPtr pItem = pState->dataChain(); pItem; pItem = pItem->next())
        {
            if (pItem->typeCode() == 330)
            {
                // The copy's translation made the reference the host's; one
                // it left names the external record, whose copy is wanted.
                WzDbObjectId layer = pItem->objectId(pState->database());
                if (!isSymbolRecord(layer))
                {
                    WzDbIdPair pair;
                    pair.m_key = pItem->objectId(pXref);
                    layer = !pair.m_key.isNull() && mapping.lookup(pair) ? pair.m_value : WzDbObjectId();
                }
                WzDbObjectPtr pRecord;
                if (isSymbolRecord(layer) && layer.openObject(pRecord, WzDb::kForRead) == eOk)
                {
                    append(WzResBuf::newStringBuffer(8, checkedCast<WzDbSymbolTableRecord>(pRecord.get())->getName()));
                    continue;
                }
            }
            const WzResBufPtr pCopy = WzResBuf::newBuffer(pItem->typeCode());
            pCopy->copyContentsFrom(pItem.get());
            append(pCopy);
        }
        const WzResult set = pState->setDataChain(pFirst.get());
        if (set != eOk) throw WzError(set);
    }
}

// The external layer table's extension dictionary and its layer states
// dictionary belong to the external drawing: once the states are across,
// their pairs go.
void unmapLayerStates(WzDbIdMappingImpl& mapping, WzDbDatabase* pXref)
{
    if (pXref->layerTableId().isNull()) return;
    const WzDbObjectId extDict = pXref->layerTableId().openOrThrow(WzDb::kForRead)->extensionDictionary();
    if (extDict.isNull()) return;
    mapping.remove(extDict);
    const WzDbObjectId states = WzDbLayerStateManager::layerStatesDictionaryId(pXref, false);
    if (!states.isNull() && !states.isErased()) mapping.remove(states);
}

// Plot style names are shared by name: each external one maps onto the
// host's of that name, made as a placeholder when the host has none.
void mergePlotStyleNames(WzDbIdMappingImpl& mapping, WzDbDatabase* pXref, WzDbDatabase* pHost)
{
    const WzDbObjectId fromId = pXref->plotStyleNameDictionaryId(false);
    if (fromId.isNull()) return;
    WzArray<WzString> keys;
    WzDbObjectIdArray ids;
    xrefDictionaryEntries(fromId, keys, ids);
    if (ids.length() == 0) return;
    const WzDbObjectId toId = pHost->plotStyleNameDictionaryId(true);
    if (toId.isNull()) return;
    const WzDbDictionaryPtr pTo = checkedCast<WzDbDictionary>(toId.openOrThrow(WzDb::kForWrite).get());
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        WzDbObjectId target = pTo->getAt(keys[i]);
        if (target.isNull())
        {
            const WzSmartPtr<WzDbPlaceHolder> pName = WzDbPlaceHolder::createObject();
            target = pTo->setAt(keys[i], pName.get());
        }
        mapOntoHost(mapping, ids[i], target);
    }
}

// Materials are shared by name: one the host has takes the external one's
// place, another is copied into the host's dictionary under its name.
void mergeMaterials(WzDbIdMappingImpl& mapping, WzDbDatabase* pXref, WzDbDatabase* pHost)
{
    const WzDbObjectId fromId = pXref->materialDictionaryId(false);
    if (fromId.isNull()) return;
    WzArray<WzString> keys;
    WzDbObjectIdArray ids;
    xrefDictionaryEntries(fromId, keys, ids);
    const WzDbObjectId toId = pHost->materialDictionaryId(true);
    if (toId.isNull()) return;
    mapOntoHost(mapping, fromId, toId);
    const WzDbDictionaryPtr pTo = checkedCast<WzDbDictionary>(toId.openOrThrow(WzDb::kForWrite).get());
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        const WzDbObjectId existing = pTo->getAt(keys[i]);
        if (!existing.isNull())
        {
            mapOntoHost(mapping, ids[i], existing);
            continue;
        }
        cloneIntoDictionary(mapping, ids[i], pTo.get(), keys[i]);
    }
}

// The annotation scales arrive in the host's list, where a same-valued
// scale takes them in and a clashing name is told apart ("_XREF").
void cloneScaleList(WzDbIdMappingImpl& mapping, WzDbDatabase* pXref, WzDbDatabase* pHost)
{
    const WzDbObjectId fromId = pXref->scaleListDictionaryId(false);
    if (fromId.isNull()) return;
    WzArray<WzString> keys;
    WzDbObjectIdArray ids;
    xrefDictionaryEntries(fromId, keys, ids);
    const WzDbObjectId toId = pHost->scaleListDictionaryId(true);
    if (toId.isNull()) return;
    mapOntoHost(mapping, fromId, toId);
    const WzDbObjectPtr pTo = toId.openOrThrow(WzDb::kForWrite);
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        WzDbObjectPtr pScale;
        if (ids[i].openObject(pScale, WzDb::kForRead) != eOk || !pScale) continue;
        pScale->wblockClone(mapping, pTo.get(), true);
    }
}

// Written through by a dependent record that stays: every record of kind R
// it points to hard and that depends on the same block stays too, marked
// resolved.
template <class R>
class XrefKeepFiler : public WzDbWriteOnlyDwgFiler
{
public:
    XrefKeepFiler(WzDbDatabase* pHost, const WzDbObjectId& xrefBlockId, std::unordered_set<const WzDbStub*>& kept)
        : m_pHost(pHost), m_xrefBlockId(xrefBlockId), m_kept(kept)
    {
    }
    Kind kind() const override { return IdFiler; }
    WzDbDatabase* database() const override { return m_pHost; }
    bool usesReferences() const override { return true; }
    // Records write the references of every file version.
    int fileVersion(int* pMaintenance = nullptr) const override
    {
        if (pMaintenance) *pMaintenance = 1;
        return WzDb::kCurrentFileVersion;
    }
    void writeHardPointerId(const WzDbObjectId& id) override
    {
        if (id.isNull() || id.database() != m_pHost || m_kept.count(id.stub()) != 0) return;
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForRead) != eOk || !pObject) return;
        const auto* pRecord = dynamic_cast<const R*>(pObject.get());
        if (!pRecord || !pRecord->isXrefDependent() || pRecord->xrefBlockId() != m_xrefBlockId) return;
        m_kept.insert(id.stub());
        markDependencyResolved(pObject.get());
    }

private:
    WzDbDatabase* m_pHost;
    WzDbObjectId m_xrefBlockId;
    std::unordered_set<const WzDbStub*>& m_kept;
};

// The records of the table dependent on the block: one this load did not
// bind and nothing kept points to goes; one that stays writes itself through
// the filer (when given), keeping what it points to in the next table.
void purgeTableDependents(const WzDbObjectId& tableId, const WzDbObjectId& xrefBlockId,
                          std::unordered_set<const WzDbStub*>& kept, WzDbDwgFiler* pFiler)
{
    WzDbObjectIdArray ids;
    {
        const auto pTable = checkedCast<WzDbSymbolTable>(tableId.openOrThrow(WzDb::kForRead).get());
        for (const WzDbSymbolTableIteratorPtr pIt = pTable->newIterator(true, true); !pIt->done(); pIt->step(true, true))
            ids.append(pIt->getRecordId());
    }
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        WzDbObjectPtr pObject;
        if (ids[i].openObject(pObject, WzDb::kForRead) != eOk || !pObject) continue;
        const auto* pRecord = dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get());
        if (!pRecord || !pRecord->isXrefDependent() || pRecord->xrefBlockId() != xrefBlockId) continue;
        if (kept.count(ids[i].stub()) == 0)
        {
            pObject->upgradeOpen();
            pObject->erase();
            continue;
        }
        if (pFiler) pObject->writeDwgFields(pFiler);
    }
}

// With VISRETAIN on, the records an earlier load made dependent on this
// block that this load did not bring again go, unless a layer that stays
// uses the linetype, or a linetype that stays the text style.
void purgeStaleDependents(const WzDbIdMappingImpl& mapping, WzDbDatabase* pHost, const WzDbObjectId& xrefBlockId)
{
    std::unordered_set<const WzDbStub*> kept;
    for (auto pIt = mapping.newIterator(); !pIt->done(); pIt->next())
    {
        WzDbIdPair pair;
        if (pIt->entry(pair) && !pair.m_value.isNull()) kept.insert(pair.m_value.stub());
    }
    WzStaticRxObject<XrefKeepFiler<WzDbLinetypeTableRecord>> linetypesOfLayers(pHost, xrefBlockId, kept);
    purgeTableDependents(pHost->layerTableId(), xrefBlockId, kept, &linetypesOfLayers);
    WzStaticRxObject<XrefKeepFiler<WzDbTextStyleTableRecord>> stylesOfLinetypes(pHost, xrefBlockId, kept);
    purgeTableDependents(pHost->linetypeTableId(), xrefBlockId, kept, &stylesOfLinetypes);
    purgeTableDependents(pHost->textStyleTableId(), xrefBlockId, kept, nullptr);
}

// Names the external layer, linetype and text style tables answered before
// a bind or unbind: the records they stand for changed with it.
void resetNameCaches(WzDbDatabase* pXref)
{
    for (const WzDbObjectId& tableId : {pXref->layerTableId(), pXref->linetypeTableId(), pXref->textStyleTableId()})
    {
        if (tableId.isNull()) continue;
        WzDbObjectPtr pTable;
        if (tableId.openObject(pTable, WzDb::kForRead, true) != eOk || !pTable) continue;
        static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()))->m_nameCache.clear();
    }
}

// The layer "Defpoints" a failed bind made for the external drawing's: it is
// made with undo suspended, so the transaction's abort leaves it; it goes the
// same way, so that the host is as it was.
void eraseDefpointsMadeForBind(WzDbDatabase* pHost)
{
    const WzDbObjectId made = pHost->defpointsLayerId(false);
    if (made.isNull()) return;
    pHost->suspendUndoRecording(true);
    try
    {
        made.openOrThrow(WzDb::kForWrite)->erase();
    }
    catch (const WzError&)
    {
        // Kept: the bind's own failure is what the caller hears.
    }
    pHost->suspendUndoRecording(false);
}

// Every external id with a copy in the host stands for that copy from now on,
// so the external entities draw with the host's dependent records.
void redirectBoundIds(WzDbIdMappingImpl& mapping, WzDbDatabase* pXref)
{
    for (auto pIt = mapping.newIterator(); !pIt->done(); pIt->next())
    {
        WzDbIdPair pair;
        if (!pIt->entry(pair) || pair.m_value.isNull() || !pair.m_key.stub()) continue;
        if (pair.m_key.stub()->database() != pXref || pair.m_value.stub() == pair.m_key.stub()) continue;
        WzDbObjectPtr pObject;
        if (pair.m_key.openObject(pObject, WzDb::kForRead) != eOk) continue;
        // Of the blocks only the external drawing's own references are
        // paired: each stands for the host's block of its drawing.
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
        if (!dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get()) || (pBlock && !pBlock->isFromExternalReference()))
            continue;
        pObject.release();
        mapping.redirectKey(pair.m_key, pair.m_value);
    }
}
} // namespace

WzResult wzBindXrefRecords(const WzDbObjectId& xrefBlockId, const WzString* pAttachedPath)
{
    WzDbDatabase* pHost = xrefBlockId.database();
    WzDbDatabase* pXref = nullptr;
    WzString xrefName;
    {
        WzDbObjectPtr pObject;
        if (!pHost || xrefBlockId.openObject(pObject, WzDb::kForRead) != eOk) return eInvalidInput;
        const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
        pXref = pBlock ? pBlock->xrefDatabase() : nullptr;
        if (pBlock) xrefName = pBlock->getName();
    }
    if (!pXref || pXref == pHost) return eInvalidInput;

    auto pMapping = std::make_shared<WzDbIdMappingImpl>();
    pMapping->setSourceDatabase(pXref);
    pMapping->setDestinationDatabase(pHost);
    pMapping->setCloneContext(WzDbIdMapping::kDcXrefBind);
    pMapping->setXrefBlockId(xrefBlockId);
    // Retained visibility keeps the host's own state of a record bound before.
    pMapping->setDuplicateRecordMode(pHost->getVISRETAIN() ? WzDbIdMapping::kDrcIgnore : WzDbIdMapping::kDrcReplace);
    // A drawing bound before is read as itself while it binds again.
    const std::shared_ptr<WzDbIdMappingImpl> pPrevious = wzXrefIdMapping(pXref);
    if (pPrevious) pPrevious->clearKeyRedirections();
    const auto tell = [pAttachedPath](auto&& fire) {
        if (!pAttachedPath) return;
        if (const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl()) fire(*pEvents);
    };
    const bool hadDefpoints = !pHost->defpointsLayerId(false).isNull();
    pHost->startTransaction();
    try
    {
        tell([&](WzRxEventImpl& e) { e.fireXrefAttachStarted(pHost, *pAttachedPath, pXref); });
        tell([&](WzRxEventImpl& e) { e.fireDeepCloneStarted(pHost, *pMapping); });
        wzMapStandardObjects(*pMapping, true);
        cloneRegisteredApps(*pMapping, pXref, pHost);
        mapShapeTextStyles(*pMapping, pXref, pHost, xrefBlockId);
        cloneDependentRecords(*pMapping, pXref->linetypeTableId(), pHost->linetypeTableId());
        cloneDependentRecords(*pMapping, pXref->layerTableId(), pHost->layerTableId());
        cloneDependentRecords(*pMapping, pXref->textStyleTableId(), pHost->textStyleTableId());
        mergePlotStyleNames(*pMapping, pXref, pHost);
        mergeMaterials(*pMapping, pXref, pHost);
        WzDbObjectIdArray states;
        cloneLayerStates(*pMapping, pXref, pHost, xrefName, states);
        cloneScaleList(*pMapping, pXref, pHost);
        tell([&](WzRxEventImpl& e) { e.fireDeepCloneTranslationStarted(*pMapping); });
        tell([&](WzRxEventImpl& e) { e.fireXrefAttachTranslating(pHost, pXref); });
        wzTranslateIdMapping(*pMapping);
        wzMapNestedXrefs(*pMapping, xrefBlockId);
        convertLayerStates(*pMapping, pXref, states);
        wzMoveRemainingBlocks(*pMapping);
        wzMoveRemainingRecords(*pMapping, pXref->dimStyleTableId(), pHost->dimStyleTableId());
        wzMoveRemainingRecords(*pMapping, pXref->linetypeTableId(), pHost->linetypeTableId());
        // Only now: the translation gave the copies the host's fixed objects.
        wzUnmapFixedObjects(*pMapping);
        unmapLayerStates(*pMapping, pXref);
        if (pHost->getVISRETAIN()) purgeStaleDependents(*pMapping, pHost, xrefBlockId);
        pHost->endTransaction();
    }
    catch (const WzError& e)
    {
        tell([&](WzRxEventImpl& ev) { ev.fireDeepCloneAborted(*pMapping); });
        tell([&](WzRxEventImpl& ev) { ev.fireXrefAttachAborted(pXref); });
        pHost->abortTransaction();
        if (!hadDefpoints) eraseDefpointsMadeForBind(pHost);
        // The host's tables are as they were; the records moved into them
        // are the external drawing's own again.
        try
        {
            wzGiveBackMovedRecords(pXref);
        }
        catch (const WzError&)
        {
            // The bind's own failure is what the caller hears.
        }
        if (pPrevious) redirectBoundIds(*pPrevious, pXref);
        return e.code() == eOk ? eInvalidInput : e.code();
    }
    wzSetXrefIdMapping(pXref, pMapping);
    redirectBoundIds(*pMapping, pXref);
    resetNameCaches(pXref);
    tell([&](WzRxEventImpl& e) { e.fireDeepCloneEnded(*pMapping); });
    tell([&](WzRxEventImpl& e) { e.fireXrefAttachEnded(pHost); });
    return eOk;
}

WzResult wzBindXrefDatabase(WzDbDatabase* pXref)
{
    if (!pXref) return eNullObjectPointer;
    const WzDbObjectId blockId = pXref->impl()->m_xrefBlockId;
    if (blockId.isNull() || blockId.database() == pXref) return eInvalidInput;
    {
        WzDbObjectPtr pObject;
        if (blockId.openObject(pObject, WzDb::kForWrite) != eOk) return eInvalidInput;
        auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
        if (!pBlock) return eInvalidInput;
        if (!pBlock->xrefDatabase())
            pBlock->setXrefDatabase(pXref);
        else if (pBlock->xrefDatabase() != pXref)
            return eInvalidInput;
    }
    if (const std::shared_ptr<WzDbIdMappingImpl> pPrevious = wzXrefIdMapping(pXref)) wzRecordIdMappingUndo(*pPrevious);
    return wzBindXrefRecords(blockId);
}

WzResult wzUnbindXref(WzDbDatabase* pXref)
{
    if (!pXref) return eNullObjectPointer;
    const std::shared_ptr<WzDbIdMappingImpl> pMapping = wzXrefIdMapping(pXref);
    if (!pMapping) return eOk;
    wzRecordIdMappingUndo(*pMapping);
    pMapping->clearKeyRedirections();
    if (WzDbDatabase* pHost = pMapping->destinationDatabase())
    {
        for (const WzDbObjectId& tableId : {pHost->blockTableId(), pHost->linetypeTableId(), pHost->dimStyleTableId()})
        {
            if (tableId.isNull()) continue;
            const WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForWrite);
            auto* pImpl = static_cast<WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable.get()));
            pImpl->removeEntriesOfDatabase(tableId, pXref);
        }
    }
    wzGiveBackMovedRecords(pXref);
    // Still attached to its block: the chain of drawings attached into one
    // another goes on through it.
    const WzDbObjectId blockId = pXref->impl()->m_xrefBlockId;
    wzSetXrefIdMapping(pXref, nullptr);
    pXref->impl()->m_xrefBlockId = blockId;
    resetNameCaches(pXref);
    return eOk;
}

void wzRemoveXrefLayerStates(WzDbDatabase* pHost, WzDbDatabase* pXref, bool forgetPairs)
{
    if (!pHost || !pXref) throw WzError(eNullObjectPointer);
    const WzDbObjectId statesId = WzDbLayerStateManager::layerStatesDictionaryId(pXref, false);
    if (statesId.isNull()) return;
    WzArray<WzString> keys;
    WzDbObjectIdArray ids;
    xrefDictionaryEntries(statesId, keys, ids);
    const std::shared_ptr<WzDbIdMappingImpl> pMapping = wzXrefIdMapping(pXref);
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        // The host's copy is what the state's id stands for (redirected or
        // paired); the external state itself is never erased.
        WzDbIdPair pair;
        pair.m_key = ids[i];
        WzDbObjectId copy = ids[i];
        if (pMapping && pMapping->lookup(pair) && !pair.m_value.isNull()) copy = pair.m_value;
        if (forgetPairs && pMapping) pMapping->remove(ids[i]);
        copy.resolveRedirection();
        if (copy.database() != pHost || copy.isErased()) continue;
        WzDbObjectPtr pCopy;
        if (copy.openObject(pCopy, WzDb::kForWrite) == eOk && pCopy) pCopy->erase();
    }
}

bool wzReleaseXrefBinding(WzDbDatabase* pXref)
{
    const std::shared_ptr<WzDbIdMappingImpl> pMapping = pXref ? wzXrefIdMapping(pXref) : nullptr;
    if (!pMapping) return false;
    pMapping->clearKeyRedirections();
    return true;
}

bool wzRebindXref(WzDbDatabase* pXref)
{
    const std::shared_ptr<WzDbIdMappingImpl> pMapping = pXref ? wzXrefIdMapping(pXref) : nullptr;
    if (!pMapping) return false;
    pMapping->clearKeyRedirections();
    redirectBoundIds(*pMapping, pXref);
    return true;
}
