/*
 * Keeps the viewport table, in which several records may share a name and the first one named
 * *Active in table order is the active viewport. Closing a modified table pushes that record's UCS
 * to the database. After a load, restoreViewRecordsAfterLoad composes the records and then their
 * table, and restoreAfterLoad hands the values parked in the table's round trip chain back to the
 * records, matched by a key made from their corners.
 */
#include "database/symboltables/WzDbViewportTableRecord.h"

#include <set>

#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzResBuf.h"

WZ_DB_DEFINE_MEMBERS(WzDbAbstractViewTable, WzDbSymbolTable, AcDbAbstractViewTable)
WZ_DB_DEFINE_MEMBERS(WzDbViewportTable, WzDbSymbolTable, AcDbViewportTable)

namespace
{
WzDbViewportTableImpl* vportTableImplOf(const WzDbObject* pTable)
{
    return static_cast<WzDbViewportTableImpl*>(WzDbObjectImpl::getImpl(pTable));
}
} // namespace

WzDbAbstractViewTable::WzDbAbstractViewTable(WzDbSymbolTableImpl* pImpl) noexcept : WzDbSymbolTable(pImpl) {}

WzDbViewportTable::WzDbViewportTable(WzDbSymbolTableImpl* pImpl) noexcept : WzDbAbstractViewTable(pImpl) {}

// Returns the first match in table order and ignores case. Tiled viewports share the name, so the
// order of the entries decides; without a match the id is null.
WzDbObjectId WzDbViewportTable::activeRecordId() const
{
    requireReadOpen();
    for (WzDbSymbolTableIteratorPtr it = newIterator(true, true); !it->done(); it->step(true, true))
    {
        const WzDbObjectPtr pObject = it->getRecordId().open(WzDb::kForRead);
        const WzSmartPtr<WzDbSymbolTableRecord> pRecord = tryCast<WzDbSymbolTableRecord>(pObject.get());
        if (pRecord && pRecord->getName().compareNoCase(WzString(u"*Active")) == 0) return pRecord->objectId();
    }
    return WzDbObjectId();
}

// Works by order alone: the record goes to the front, where activeRecordId looks first, and its
// name is not touched.
void WzDbViewportTable::makeActive(const WzDbObjectId& id)
{
    if (activeRecordId() == id) return;
    WzDbViewportTableImpl* pImpl = vportTableImplOf(this);
    // The id is checked before the order changes: it must be an entry of this table and name a
    // viewport record.
    if (pImpl->entryOf(id) < 0) throw WzError(eKeyNotFound);
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite);
    if (!hasProtocol<WzDbViewportTableRecord>(pObject.get())) throw WzError(eNotThatKindOfClass);
    requireWriteOpen();
    pImpl->moveToFront(id);
}

void WzDbViewportTable::subClose()
{
    WzDbDatabase* pDb = database();
    // Only a real edit in tiled mode pushes the UCS. While a file is read or an undo runs, the
    // database must not be overwritten from here.
    if (pDb && isWriteEnabled() && isModified() && !isUndoing() && !pDb->isReadingFile() && pDb->impl()->m_TILEMODE)
    {
        try
        {
            const WzDbObjectId activeId = activeRecordId();
            if (!activeId.isNull())
            {
                const WzDbObjectPtr pActive = activeId.openOrThrow(WzDb::kForWrite);
                WzDbViewportTableRecord::syncActiveViewportToDatabase(
                    checkedCast<WzDbViewportTableRecord>(pActive.get()).get(), false);
            }
        }
        catch (const WzError&)
        {
            // Closing never throws; the drawing keeps its UCS.
        }
    }
    // Outside the try block, so the base class closes the table even when the sync has failed.
    WzDbAbstractViewTable::subClose();
}

// Runs composeForLoad on the records and tables of three symbol tables. Each object has its own
// try block, so one damaged record does not keep the rest from being composed.
void restoreViewRecordsAfterLoad(WzDbDatabase* pDb)
{
    if (!pDb) return;
    // Only source type 1 is passed on as 1; any other type counts as 0.
    const int format = pDb->sourceFileType() == 1 ? 1 : 0;
    const int version = pDb->version();
    auto restore = [&](const WzDbObjectId& id) {
        try
        {
            const WzDbObjectPtr pObject = id.open(WzDb::kForWrite);
            if (pObject) pObject->composeForLoad(format, version);
        }
        catch (const WzError&)
        {
        }
    };
    for (const WzDbObjectId& tableId : {pDb->viewportTableId(), pDb->viewTableId(), pDb->impl()->m_vxTableId})
    {
        const WzDbObjectPtr pTableObject = tableId.open(WzDb::kForRead);
        const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(pTableObject.get());
        // A table id that opens nothing, or something other than a symbol table, is skipped.
        if (!pTable) continue;
        // The records first: the table's entries are keyed by their corners.
        for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, true); !it->done(); it->step(true, true))
            restore(it->getRecordId());
        restore(tableId);
    }
}

// --- implementation ------------------------------------------------------------------------

WzDbObjectId WzDbViewportTableImpl::addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord)
{
    if (!pRecord || !hasProtocol<WzDbViewportTableRecord>(pRecord)) throw WzError(eNotThatKindOfClass);
    pTable->requireWriteOpen();
    auto* pRecordImpl = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord));
    if (pRecordImpl->m_name.isEmpty()) throw WzError(eEmptyRecordName);
    // A new record goes before records of the same name in the index.
    std::uint32_t position = 0;
    // Only the position is used. Whether the name was found does not matter, since names may
    // repeat here.
    findName(pRecordImpl->m_name, &position, true);
    WzDbObjectId id = pRecord->objectId();
    // A record already in a database only changes its owner; a new one is added and gets its id,
    // which the index entry needs.
    if (!id.isNull())
        pRecord->setOwnerId(pTable->objectId());
    else
    {
        WzDbDatabase* pDb = pTable->database();
        if (!pDb) throw WzError(eNoDatabase);
        id = pDb->addObject(pRecord, pTable->objectId());
    }
    insertEntry(id, position);
    return id;
}

// The chain holds pairs: a 102 item with the record key and a word, then the value. A viewport
// over the whole display finds its sun under VTR_0.000_0.000_1.000_1.000_SUNID.
void WzDbViewportTableImpl::restoreAfterLoad(WzDbObject* pTable, int format, int version)
{
    WzDbSymbolTableImpl::restoreAfterLoad(pTable, format, version);
    RoundTripXrecord roundTrip(pTable);
    if (!roundTrip.isOpen()) return;
    WzResBufPtr head = roundTrip.chain();
    struct Key
    {
        const char16_t* word;
        int code;
    };
    static const Key kKeys[] = {{u"BACKGROUND", 330}, {u"VISUALSTYLE", 340}, {u"GRIDDISPLAY", 70},
                                {u"GRIDMAJOR", 70},   {u"DEFAULTLIGHTING", 280}, {u"DEFAULTLIGHTINGTYPE", 70},
                                {u"BRIGHTNESS", 141}, {u"CONTRAST", 142},   {u"SUNID", 360}};
    WzDbDatabase* pDb = pTable->database();
    for (std::uint32_t entry = 0; entry < m_recordIds.length() && head; ++entry)
    {
        const WzDbObjectId& recordId = m_recordIds[entry];
        if (recordId.isNull() || recordId.isErased()) continue;
        const WzDbObjectPtr pObject = recordId.open(WzDb::kForRead);
        if (!pObject || !hasProtocol<WzDbViewportTableRecord>(pObject.get())) continue;
        auto* pRecord = static_cast<WzDbViewportTableRecordImpl*>(WzDbObjectImpl::getImpl(pObject.get()));
        const WzString key = viewportRecordKeyName(pRecord->m_lowerLeft, pRecord->m_upperRight);
        // Each word is searched from the head, so the order of the pairs in the chain is free.
        // Taken pairs leave the chain, so of two records with equal corners the earlier entry gets
        // the first pair and the later entry the next.
        for (const Key& k : kKeys)
        {
            if (!head) break;
            const WzString wanted = key + WzString(k.word);
            WzResBuf* pBefore = nullptr;
            WzResBufPtr p = head;
            for (; p; pBefore = p.get(), p = p->next())
                if (p->typeCode() == 102 && p->stringValue() == wanted) break;
            if (!p) continue;
            WzResBufPtr value = p->next();
            // The group code must fit as well, or the value stays in the chain unread.
            const bool take = value && value->typeCode() == k.code;
            // The key item goes; its value only when it has the expected group.
            WzResBufPtr after = take ? value->next() : value;
            // The first item has no predecessor, so the head moves instead. p and value still hold
            // their items after the unlinking.
            if (pBefore)
                pBefore->setNextBuffer(after.get());
            else
                head = after;
            if (!take) continue;
            const WzString word(k.word);
            // Stored without the write-open step and without undo.
            if (word == WzString(u"BACKGROUND"))
                pRecord->m_backgroundId = value->objectId(pDb);
            else if (word == WzString(u"VISUALSTYLE"))
                pRecord->m_visualStyleId = value->objectId(pDb);
            else if (word == WzString(u"GRIDDISPLAY"))
                pRecord->m_gridFlags = value->int16Value();
            else if (word == WzString(u"GRIDMAJOR"))
                pRecord->m_gridMajor = std::uint16_t(value->int16Value());
            else if (word == WzString(u"DEFAULTLIGHTING"))
                pRecord->m_defaultLightingOn = value->int16Value() != 0;
            else if (word == WzString(u"DEFAULTLIGHTINGTYPE"))
                pRecord->m_defaultLightingType = std::uint8_t(value->int16Value());
            else if (word == WzString(u"BRIGHTNESS"))
                pRecord->m_brightness = value->doubleValue();
            else if (word == WzString(u"CONTRAST"))
                pRecord->m_contrast = value->doubleValue();
            else if (word == WzString(u"SUNID"))
            {
                pRecord->m_sunId = value->objectId(pDb);
                // The sun must name this record as its owner, since the record now holds its id.
                if (const WzDbObjectPtr pSun = pRecord->m_sunId.open(WzDb::kForWrite)) pSun->setOwnerId(recordId);
            }
        }
    }
    // The items that no record claimed are passed on.
    roundTrip.finish(head);
}
