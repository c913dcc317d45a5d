/*
 * Writes and replays the undo entries that let a host drawing take back the binding of external
 * drawings. A record function starts an entry with wzBeginDatabaseUndoEntry and writes nothing
 * when that gives null; the matching replay reads the values in the same order, since the entries
 * carry no field tags. Before a replay changes anything it records the present state through the
 * same record function, which is what makes redo work. Entries name an external drawing by its
 * index in the host's retained list, so entries of that list must keep their places.
 */
#include "database/sysvars/WzDbXrefUndoRecords.h"

#include "database/objectmodel/WzDbIdMapping.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbBlockTableRecordImpl.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbSymbolTableRecord.h"
#include "database/sysvars/WzDbUndoEntries.h"
#include "database/undo/WzDbUndoFiler.h"
#include "runtime/errors/WzError.h"

namespace
{
constexpr std::uint8_t kXrefUndoDependentFlag = 0x10;

// Gives an empty string when the block id is null, does not open or is no block table record; the
// reader then leaves the mapping's block unset.
WzString mappedBlockName(const WzDbIdMappingImpl& mapping)
{
    WzDbObjectPtr pObject;
    const WzDbObjectId block = mapping.xrefBlockId();
    if (block.isNull() || block.openObject(pObject, WzDb::kForRead, true) != eOk) return WzString();
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    return pBlock ? pBlock->getName() : WzString();
}

// The dependent flag and name of every live record of the table; for the
// block table without the layout blocks.
void writeRecordNames(WzDbDwgFiler* pFiler, const WzDbObjectId& tableId, bool skipLayouts)
{
    const WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForRead);
    auto* pTable = dynamic_cast<WzDbSymbolTable*>(pObject.get());
    if (!pTable) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbSymbolTable::desc());
    // The loop runs over its own id array, in the table's record order. That order is the only
    // link between a written name and its record.
    const WzDbObjectIdArray ids = static_cast<const WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable))->m_recordIds;
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        if (ids[i].isErased()) continue;
        const WzDbObjectPtr pRecord = ids[i].openOrThrow(WzDb::kForRead);
        if (skipLayouts)
            if (auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pRecord.get()); pBlock && pBlock->isLayout())
                continue;
        const auto* pImpl = static_cast<const WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord.get()));
        // Only bit 0x10 of the flag byte is kept: flags 0x50 write true, 0x40 write false.
        pFiler->writeBool((pImpl->flags() & kXrefUndoDependentFlag) != 0);
        pFiler->writeString(pImpl->nameCopy());
    }
}
// The drawing's place in the host's list of drawings its undo records name
// (added when new); -1 for none. The list holds them while undo may replay.
std::int32_t retainedXrefIndex(WzDbDatabase* pHost, WzDbDatabase* pXref)
{
    if (!pXref) return -1;
    WzArray<WzSmartPtr<WzDbDatabase>>& retained = pHost->impl()->m_retainedXrefDatabases;
    // Compared by pointer, so a drawing recorded twice keeps one entry: the first drawing gets 0,
    // a second gets 1, and the first asked for again still gets 0.
    for (std::uint32_t i = 0; i < retained.length(); ++i)
        if (retained[i].get() == pXref) return static_cast<std::int32_t>(i);
    retained.append(WzSmartPtr<WzDbDatabase>(pXref));
    return static_cast<std::int32_t>(retained.length() - 1);
}
} // namespace

// Turns a recorded index back into the drawing. Any negative index gives null, as does a null
// host; with two drawings retained, 0 and 1 are found and 2 throws.
WzDbDatabase* wzRetainedXrefDatabase(const WzDbDatabase* pHost, std::int32_t index)
{
    if (!pHost || index < 0) return nullptr;
    const WzArray<WzSmartPtr<WzDbDatabase>>& retained = pHost->impl()->m_retainedXrefDatabases;
    if (static_cast<std::uint32_t>(index) >= retained.length()) throw WzError(eUnexpectedEndOfFile);
    return retained[static_cast<std::uint32_t>(index)].get();
}

// Writes the mapping in the layout wzReadIdMappingUndoRecord expects; a change to the order or
// width of a value here must be made there too. It writes no opcode, so the record can stand alone
// or inside a block state entry.
void wzWriteIdMappingUndoRecord(const WzDbIdMappingImpl& mapping, WzDbDwgFiler* pFiler)
{
    if (!pFiler) throw WzError(eNullObjectPointer);
    pFiler->writeInt32(mapping.cloneContext());
    pFiler->writeInt32(mapping.duplicateRecordMode());
    pFiler->writeString(mappedBlockName(mapping));
    for (const auto pIter = mapping.newIterator(); !pIter->done(); pIter->next())
    {
        WzDbIdPair pair;
        if (!pIter->entry(pair)) continue;
        std::uint32_t flags = 0;
        if (pair.m_bCloned) flags |= kWzUndoPairCloned;
        if (pair.m_bOwnerXlated) flags |= kWzUndoPairOwnerTranslated;
        if (pair.m_bPrimary) flags |= kWzUndoPairPrimary;
        // This bit comes from the key's stub, not from the pair, so it tells the state at the time
        // of writing. A cloned, primary pair with a redirected key gives 0x8001100.
        if (const WzDbStub* pStub = pair.m_key.stub(); pStub && (pStub->flags() & WzDbStub::kRedirected))
            flags |= kWzUndoPairRedirected;
        pFiler->writeHandle(pair.m_key.ownHandle().value());
        // A null value is written as handle 0 and reads back as a null id. Only a 0 in the key's
        // place ends the record.
        pFiler->writeHandle(pair.m_value.isNull() ? 0 : pair.m_value.ownHandle().value());
        pFiler->writeInt32(std::int32_t(flags));
    }
    pFiler->writeHandle(0);
}

// Rebuilds a mapping from its record. The stream holds handles, not ids, so both drawings must be
// able to resolve them when this runs.
std::unique_ptr<WzDbIdMappingImpl> wzReadIdMappingUndoRecord(WzDbDwgFiler* pFiler, WzDbDatabase* pDb,
                                                             WzDbDatabase* pOrigin)
{
    if (!pFiler || !pDb) throw WzError(eNullObjectPointer);
    auto pMapping = std::make_unique<WzDbIdMappingImpl>();
    pMapping->setDestinationDatabase(pDb);
    pMapping->setCloneContext(pFiler->readInt32());
    pMapping->setDuplicateRecordMode(pFiler->readInt32());
    if (!pOrigin) pOrigin = pDb;
    pMapping->setSourceDatabase(pOrigin);
    const WzString blockName = pFiler->readString();
    if (!blockName.isEmpty())
    {
        const WzDbObjectPtr pTable = pDb->blockTableId().openOrThrow(WzDb::kForRead);
        if (auto* pBlocks = dynamic_cast<WzDbSymbolTable*>(pTable.get()))
            pMapping->setXrefBlockId(pBlocks->getAt(blockName));
    }
    // Each pair is three values: the record ends at the null handle or with
    // the data.
    for (std::uint64_t key = pFiler->readHandle(); key != 0; key = pFiler->readHandle())
    {
        // Value and flags are read before the key is judged, so that a pair dropped below still
        // leaves the filer at the next key.
        const std::uint64_t value = pFiler->readHandle();
        const auto flags = std::uint32_t(pFiler->readInt32());
        WzDbIdPair pair;
        pair.m_key = pOrigin->objectIdForHandle(WzDbHandle(key));
        pair.m_value = value ? pDb->objectIdForHandle(WzDbHandle(value)) : WzDbObjectId();
        pair.m_bCloned = (flags & kWzUndoPairCloned) != 0;
        pair.m_bPrimary = (flags & kWzUndoPairPrimary) != 0;
        // The origin has no object for this handle, so there is nothing to map from; the other
        // pairs are still taken.
        if (pair.m_key.isNull()) continue;
        pMapping->assign(pair);
    }
    return pMapping;
}

// The entry goes to the mapping's source drawing, not its destination; a mapping without a source
// records nothing.
void wzRecordIdMappingUndo(const WzDbIdMappingImpl& mapping)
{
    WzDbDatabase* pOrigin = mapping.sourceDatabase();
    if (!pOrigin) return;
    if (WzDbUndoFiler* pFiler = wzBeginDatabaseUndoEntry(pOrigin, kWzUndoXrefIdMapping))
        wzWriteIdMappingUndoRecord(mapping, pFiler);
}

void wzRecordXrefNamesUndo(WzDbDatabase* pHost, WzDbDatabase* pXref)
{
    if (!pHost || !pXref) throw WzError(eNullObjectPointer);
    WzDbUndoFiler* pFiler = wzBeginDatabaseUndoEntry(pHost, kWzUndoXrefNames);
    // Leaving here also keeps the host from retaining a drawing that no entry names.
    if (!pFiler) return;
    pFiler->writeInt32(retainedXrefIndex(pHost, pXref));
    // wzReplayXrefNamesUndo must walk these three tables in this order and with the same layout
    // setting.
    writeRecordNames(pFiler, pXref->blockTableId(), true);
    writeRecordNames(pFiler, pXref->dimStyleTableId(), false);
    writeRecordNames(pFiler, pXref->linetypeTableId(), false);
}

void wzRecordXrefStateUndo(WzDbBlockTableRecord* pBlock)
{
    if (!pBlock) throw WzError(eNullObjectPointer);
    WzDbDatabase* pHost = pBlock->database();
    if (!pHost) return;
    WzDbUndoFiler* pFiler = wzBeginDatabaseUndoEntry(pHost, kWzUndoXrefState);
    if (!pFiler) return;
    const auto* pImpl = static_cast<const WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock));
    WzDbDatabase* pXref = pBlock->xrefDatabase();
    pFiler->writeSoftPointerId(pBlock->objectId());
    pFiler->writeUInt8(pImpl->m_flags);
    pFiler->writeInt16(std::int16_t(pBlock->blockState()));
    // The record names the drawing for as long as undo may replay it.
    pFiler->writeInt32(retainedXrefIndex(pHost, pXref));
    // Without a drawing the entry ends at index -1, and the replay stops reading at the same
    // point.
    if (!pXref) return;
    pFiler->writeSoftPointerId(pXref->impl()->m_xrefBlockId);
    // The replay reads an id-mapping record whenever there is a drawing, so a drawing without a
    // mapping gets an empty one: the two modes, an empty name and the null handle.
    if (const std::shared_ptr<WzDbIdMappingImpl> pMapping = pXref->impl()->m_pXrefIdMapping)
        wzWriteIdMappingUndoRecord(*pMapping, pFiler);
    else
        wzWriteIdMappingUndoRecord(WzDbIdMappingImpl(), pFiler);
}

void wzSetXrefIdMapping(WzDbDatabase* pXref, std::shared_ptr<WzDbIdMappingImpl> pMapping)
{
    if (!pXref) throw WzError(eNullObjectPointer);
    WzDbDatabaseImpl* pImpl = pXref->impl();
    // Setting the mapping already held must not clear its redirections, since it stays in use.
    if (pImpl->m_pXrefIdMapping && pImpl->m_pXrefIdMapping != pMapping)
        pImpl->m_pXrefIdMapping->clearKeyRedirections();
    // The block id is taken before the move below, which leaves pMapping null.
    pImpl->m_xrefBlockId = pMapping ? pMapping->xrefBlockId() : WzDbObjectId();
    pImpl->m_pXrefIdMapping = std::move(pMapping);
}

std::shared_ptr<WzDbIdMappingImpl> wzXrefIdMapping(const WzDbDatabase* pXref)
{
    return pXref ? pXref->impl()->m_pXrefIdMapping : nullptr;
}

std::uint32_t wzRetainedXrefDatabaseCount(const WzDbDatabase* pHost)
{
    return pHost ? pHost->impl()->m_retainedXrefDatabases.length() : 0;
}

// Reads the whole entry first, then opens the block and changes it. If the block's id is null or
// does not open, nothing is changed and nothing is recorded for redo.
void wzReplayXrefStateUndo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler, std::int16_t)
{
    const WzDbObjectId blockId = pFiler->readSoftPointerId();
    const std::uint8_t flags = pFiler->readUInt8();
    const auto state = static_cast<std::uint16_t>(pFiler->readInt16());
    WzDbDatabase* pXref = wzRetainedXrefDatabase(pDb, pFiler->readInt32());
    WzDbObjectId xrefBlock;
    std::unique_ptr<WzDbIdMappingImpl> pMapping;
    if (pXref)
    {
        xrefBlock = pFiler->readSoftPointerId();
        pMapping = wzReadIdMappingUndoRecord(pFiler, pDb, pXref);
    }
    WzDbObjectPtr pObject;
    if (blockId.isNull() || blockId.openObject(pObject, WzDb::kForWrite, true) != eOk) return;
    auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbBlockTableRecord::desc());
    // The state replaced is recorded in turn, for redo.
    wzRecordXrefStateUndo(pBlock);
    pBlock->setXrefDatabase(pXref);
    auto* pImpl = static_cast<WzDbBlockTableRecordImpl*>(WzDbObjectImpl::getImpl(pBlock));
    // Flags and state are set after setXrefDatabase, so the recorded values are the ones that
    // stand.
    pImpl->setFlags(flags);
    pImpl->m_blockState = state;
    if (pXref)
    {
        // The reader found the block by name; the recorded id replaces it, and wzSetXrefIdMapping
        // then hands that id to the drawing.
        if (pMapping) pMapping->setXrefBlockId(xrefBlock);
        wzSetXrefIdMapping(pXref, std::shared_ptr<WzDbIdMappingImpl>(std::move(pMapping)));
        pXref->impl()->m_xrefBlockId = xrefBlock;
    }
}

void wzReplayXrefIdMappingUndo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler, std::int16_t)
{
    // The record is on the mapping's origin drawing; the mapping it replaced
    // is recorded for redo, then the recorded one takes its place.
    const std::shared_ptr<WzDbIdMappingImpl> pNow = wzXrefIdMapping(pDb);
    std::unique_ptr<WzDbIdMappingImpl> pBack = wzReadIdMappingUndoRecord(pFiler, pDb, pDb);
    // Recorded before the swap, because wzSetXrefIdMapping clears the old keys' redirections,
    // which the record's flag words show.
    if (pNow) wzRecordIdMappingUndo(*pNow);
    wzSetXrefIdMapping(pDb, std::shared_ptr<WzDbIdMappingImpl>(std::move(pBack)));
}

namespace
{
// Gives each live record of the table (layout blocks left out) the dependent
// flag and name the record holds, in the order they were written.
void restoreRecordNames(WzDbDwgFiler* pFiler, const WzDbObjectId& tableId, bool skipLayouts)
{
    const WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForRead);
    auto* pTable = dynamic_cast<WzDbSymbolTable*>(pObject.get());
    if (!pTable) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbSymbolTable::desc());
    const WzDbObjectIdArray ids = static_cast<const WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable))->m_recordIds;
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        // The skip tests here must match those of writeRecordNames. A record skipped on one side
        // only would shift every later flag and name by one record.
        if (ids[i].isErased()) continue;
        const WzDbObjectPtr pRecord = ids[i].openOrThrow(WzDb::kForWrite);
        if (skipLayouts)
            if (auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pRecord.get()); pBlock && pBlock->isLayout())
                continue;
        // Both values are read before the cast is tested, so a record passed over still uses up
        // its share of the entry.
        const bool dependent = pFiler->readBool();
        const WzString name = pFiler->readString();
        auto* pSymbol = dynamic_cast<WzDbSymbolTableRecord*>(pRecord.get());
        if (!pSymbol) continue;
        auto* pImpl = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pSymbol));
        WzDbObject::requireWriteOpen(pSymbol, true, true);
        const std::uint8_t flags = pImpl->flags();
        // Changes bit 0x10 and keeps the others: 0x41 becomes 0x51 when dependent, and 0x51
        // becomes 0x41 when not.
        pImpl->setFlags(std::uint8_t(dependent ? (flags | kXrefUndoDependentFlag) : (flags & ~kXrefUndoDependentFlag)));
        // An equal name is not set again, so setName runs only for a real change.
        if (pImpl->nameCopy().compare(name) != 0) pSymbol->setName(name);
    }
}
} // namespace

void wzReplayXrefNamesUndo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler, std::int16_t)
{
    WzDbDatabase* pXref = wzRetainedXrefDatabase(pDb, pFiler->readInt32());
    if (!pXref) return;
    // The names of now, for redo, before the recorded ones come back; the
    // records' own undo keeps them in the external drawing's filer.
    wzRecordXrefNamesUndo(pDb, pXref);
    // Same tables, order and layout setting as in wzRecordXrefNamesUndo.
    restoreRecordNames(pFiler, pXref->blockTableId(), true);
    restoreRecordNames(pFiler, pXref->dimStyleTableId(), false);
    restoreRecordNames(pFiler, pXref->linetypeTableId(), false);
}
