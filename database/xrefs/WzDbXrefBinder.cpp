#include "database/xrefs/WzDbXrefBinder.h"

#include <memory>
#include <unordered_set>

#include "database/cloning/WzDbCloneSupport.h"
#include "database/headerfiling/WzDbLayerStateManager.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbDictionaryWithDefault.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/sysvars/WzDbXrefUndoRecords.h"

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

// With VISRETAIN on, the records an earlier load made dependent on this
// block that this load did not bring again go; a linetype such a layer alone
// used goes with it.
void purgeStaleDependents(const WzDbIdMappingImpl& mapping, WzDbDatabase* pHost, const WzDbObjectId& xrefBlockId)
{
    std::unordered_set<const WzDbStub*> bound;
    for (auto pIt = mapping.newIterator(); !pIt->done(); pIt->next())
    {
        WzDbIdPair pair;
        if (pIt->entry(pair) && !pair.m_value.isNull()) bound.insert(pair.m_value.stub());
    }
    std::unordered_set<const WzDbStub*> linetypesInUse;
    for (const WzDbObjectId& tableId : {pHost->layerTableId(), pHost->linetypeTableId(), pHost->textStyleTableId()})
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
            const bool keep = bound.count(ids[i].stub()) != 0 ||
                              (tableId == pHost->linetypeTableId() && linetypesInUse.count(ids[i].stub()) != 0);
            if (keep)
            {
                if (const auto* pLayer = dynamic_cast<const WzDbLayerTableRecord*>(pRecord))
                    linetypesInUse.insert(pLayer->linetypeObjectId().stub());
                continue;
            }
            pObject->upgradeOpen();
            pObject->erase();
        }
    }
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
        if (pair.m_key.openObject(pObject, WzDb::kForRead) != eOk ||
            !dynamic_cast<const WzDbSymbolTableRecord*>(pObject.get()) ||
            dynamic_cast<const WzDbBlockTableRecord*>(pObject.get()))
            continue;
        pObject.release();
        mapping.redirectKey(pair.m_key, pair.m_value);
    }
}
} // namespace

WzResult wzBindXrefRecords(const WzDbObjectId& xrefBlockId)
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
    pHost->startTransaction();
    try
    {
        wzMapStandardObjects(*pMapping, true);
        cloneDependentRecords(*pMapping, pXref->linetypeTableId(), pHost->linetypeTableId());
        cloneDependentRecords(*pMapping, pXref->layerTableId(), pHost->layerTableId());
        cloneDependentRecords(*pMapping, pXref->textStyleTableId(), pHost->textStyleTableId());
        mergePlotStyleNames(*pMapping, pXref, pHost);
        mergeMaterials(*pMapping, pXref, pHost);
        WzDbObjectIdArray states;
        cloneLayerStates(*pMapping, pXref, pHost, xrefName, states);
        cloneScaleList(*pMapping, pXref, pHost);
        wzTranslateIdMapping(*pMapping);
        convertLayerStates(*pMapping, pXref, states);
        if (pHost->getVISRETAIN()) purgeStaleDependents(*pMapping, pHost, xrefBlockId);
        pHost->endTransaction();
    }
    catch (const WzError& e)
    {
        pHost->abortTransaction();
        if (pPrevious) redirectBoundIds(*pPrevious, pXref);
        return e.code() == eOk ? eInvalidInput : e.code();
    }
    wzSetXrefIdMapping(pXref, pMapping);
    redirectBoundIds(*pMapping, pXref);
    return eOk;
}

bool wzUnbindXref(WzDbDatabase* pXref)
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

WzResult wzBindXrefDatabase(WzDbDatabase* pXref)
{
    if (!pXref || pXref->xrefBlockId().isNull()) return eInvalidInput;
    return wzBindXrefRecords(pXref->xrefBlockId());
}
