// The viewport-entity header table of DWG files up to release 2000: one
// record per paper-space viewport entity, saying whether the viewport is on
// and chaining the records in the layout's viewport order.

#include "database/symboltables/WzDbVXTable.h"

#include "database/filing/WzDbFiler.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbClassTree.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbRoundTripChain.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace
{
// The static_cast makes no run-time check. Pass only the record object that belongs to a
// WzDbVXTableRecordImpl, because the two ids are kept on that object while the on flag sits in the
// implementation's m_flags.
WzDbVXTableRecord* vxOf(WzDbObject* pRecord)
{
    return static_cast<WzDbVXTableRecord*>(pRecord);
}

// A record that cannot switch its viewport is reported and left alone.
void reportVxSkipped(const WzDbObject* pRecord, WzResult code)
{
    // Without a database or host services there is nobody to tell, and the report is dropped
    // silently.
    WzDbDatabase* pDb = pRecord->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(pRecord, code);
}
} // namespace

bool WzDbVXTableRecord::isViewportOn() const
{
    requireReadOpen();
    // The on state is bit 0x01 of the flag byte that the symbol table record base holds.
    return (static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(this))->m_flags & 0x01) != 0;
}

void WzDbVXTableRecord::setViewportOn(bool on)
{
    requireWriteOpen();
    std::uint8_t& flags = static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(this))->m_flags;
    // Only bit 0x01 changes and the other flags survive: switching 0x41 off leaves 0x40, switching
    // it on again gives 0x41.
    flags = std::uint8_t(on ? (flags | 0x01) : (flags & ~0x01));
}

void WzDbVXTableRecordImpl::rename(WzDbObject*, const WzString& name)
{
    // Records share the empty name: stored as given, no re-keying.
    assignName(name);
}

void WzDbVXTableRecordImpl::readDwgKindFields(WzDbObject* pRecord, WzDbDwgFiler* pFiler)
{
    // The flag, the soft id and the hard id are read in exactly the order writeDwgKindFields
    // writes them. Change both together, or every later field of the record is misread.
    m_flags = std::uint8_t(pFiler->readBool() ? (m_flags | 0x01) : (m_flags & ~0x01));
    vxOf(pRecord)->m_id338 = pFiler->readSoftPointerId();
    vxOf(pRecord)->m_id348 = pFiler->readHardPointerId();
}

void WzDbVXTableRecordImpl::writeDwgKindFields(const WzDbObject* pRecord, WzDbDwgFiler* pFiler) const
{
    const auto* pVx = static_cast<const WzDbVXTableRecord*>(pRecord);
    pFiler->writeBool((m_flags & 0x01) != 0);
    pFiler->writeSoftPointerId(pVx->m_id338);
    pFiler->writeHardPointerId(pVx->m_id348);
}

void WzDbVXTableRecordImpl::writeDxfKindFields(const WzDbObject* pRecord, WzDbDxfFiler* pFiler) const
{
    const auto* pVx = static_cast<const WzDbVXTableRecord*>(pRecord);
    // DXF items carry their own group codes: 290 the on flag, 338 the viewport, 348 the next
    // record.
    pFiler->writeBool(290, (m_flags & 0x01) != 0);
    pFiler->writeObjectId(338, pVx->m_id338);
    pFiler->writeObjectId(348, pVx->m_id348);
}

void WzDbVXTableRecordImpl::restoreAfterLoad(WzDbObject* pRecord, int format, int version)
{
    // The base restores its part first; after that a DWG load pushes the stored on flag out to the
    // viewport. rebuildVxTable copies the same flag the other way, from viewport to record.
    WzDbSymbolTableRecordImpl::restoreAfterLoad(pRecord, format, version);
    if (format != 0) return;
    // A record naming no viewport, or an object of another class, cannot
    // switch anything: it is reported and skipped, the load goes on.
    const WzDbObjectId viewportId = vxOf(pRecord)->m_id338;
    if (viewportId.isNull())
    {
        reportVxSkipped(pRecord, eNullObjectId);
        return;
    }
    // Write access is needed because setOn or setOff is called on the viewport below.
    const WzDbObjectPtr pObject = viewportId.open(WzDb::kForWrite);
    const WzSmartPtr<WzDbViewport> pViewport = tryCast<WzDbViewport>(pObject.get());
    if (!pViewport)
    {
        // An id that opens nothing is reported as eNullObjectId, an object that opens but is no
        // viewport as eNotThatKindOfClass.
        reportVxSkipped(pRecord, pObject ? eNotThatKindOfClass : eNullObjectId);
        return;
    }
    if ((m_flags & 0x01) != 0)
        pViewport->setOn();
    else
        pViewport->setOff();
}

WzDbObjectId WzDbVXTableImpl::addRecord(WzDbSymbolTable* pTable, WzDbSymbolTableRecord* pRecord)
{
    pTable->requireWriteOpen();
    // With just the header in the table, the incoming record is the second one. It gets the name
    // "1" before the base adds it, so the base already sees a named record. The first record and
    // those from the third on take the path below, which does no name handling.
    if (m_recordIds.length() == 1)
    {
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord))->assignName(WzString(u"1"));
        return WzDbSymbolTableImpl::addRecord(pTable, pRecord);
    }
    // A record without an id is not yet in a database: it is added with the table as its owner.
    // One that has an id only changes owner.
    WzDbObjectId id = pRecord->objectId();
    if (id.isNull())
    {
        WzDbDatabase* pDb = pTable->database();
        if (!pDb) throw WzError(eNoDatabase);
        id = pDb->addObject(pRecord, pTable->objectId());
    }
    else
        pRecord->setOwnerId(pTable->objectId());
    // Taken before the appends, since afterwards the table is never empty. A single record is
    // sorted by itself; any further one leaves the index marked unsorted.
    const bool wasEmpty = m_recordIds.isEmpty();
    // The index entry is the position the id is about to take, so it must be appended before the
    // id: with three records present it is 3, and the id then lands at position 3.
    m_sortedIndex.append(m_recordIds.length());
    m_recordIds.append(id);
    m_bSorted = wasEmpty;
    return id;
}

// --- rebuilding before a save ------------------------------------------------------

namespace
{
// Keeps an object's changes out of undo while it is worked on.
class VxUndoPause
{
public:
    // Holds a plain pointer, so the smart pointer that keeps the object must be declared before
    // the pause and so outlive it. The destructor turns recording on without restoring an earlier
    // state; do not nest two pauses on one object.
    explicit VxUndoPause(WzDbObject* pObject) : m_pObject(pObject) { m_pObject->suspendUndoRecording(true); }
    ~VxUndoPause() { m_pObject->suspendUndoRecording(false); }
    VxUndoPause(const VxUndoPause&) = delete;
    VxUndoPause& operator=(const VxUndoPause&) = delete;

private:
    WzDbObject* m_pObject;
};

WzDbVXTableRecordPtr openVxRecord(const WzDbObjectId& id)
{
    const WzDbObjectPtr pObject = id.openOrThrow(WzDb::kForWrite, true);
    return checkedCast<WzDbVXTableRecord>(pObject.get());
}

// The next record of an earlier run that can serve again, un-erased; one
// erased for good (a drawing without undo drops erased objects) is passed
// over. Null when none is left.
WzDbVXTableRecordPtr reuseVxRecord(const WzDbObjectIdArray& existing, std::uint32_t& next)
{
    while (next < existing.length())
    {
        // The position moves on before any check, so a record that is passed over is not tried
        // again and none is handed out twice. The caller's `next` ends at the first id not yet
        // looked at.
        const WzDbObjectId id = existing[next++];
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForWrite, true) != eOk || !pObject) continue;
        WzDbVXTableRecordPtr pRecord = checkedCast<WzDbVXTableRecord>(pObject.get());
        if (pRecord->isErased() && pRecord->erase(false) != eOk) continue;
        return pRecord;
    }
    return WzDbVXTableRecordPtr();
}

// A new record added to the table, open for write.
WzDbVXTableRecordPtr addVxRecord(WzDbSymbolTable* pTable)
{
    const WzRxObjectPtr pNew = rxCreateObjectOf(wzDbClassDesc(WzDbClass::AcDbVXTableRecord));
    WzDbVXTableRecordPtr pRecord = checkedCast<WzDbVXTableRecord>(pNew.get());
    pTable->add(pRecord.get());
    return pRecord;
}

void renameVxRecord(WzDbVXTableRecord* pRecord, const WzString& name)
{
    // An unchanged name is not set again, which spares a reused record a needless rename.
    if (pRecord->getName() != name) pRecord->setName(name);
}

void rebuildVxTable(WzDbDatabase* pDb, const WzDbLayout* pLayout)
{
    WzDbDatabaseImpl* pImpl = pDb->impl();
    WzDbObjectPtr pTableObject = pImpl->m_vxTableId.open(WzDb::kForWrite);
    WzSmartPtr<WzDbSymbolTable> pTable;
    if (pTableObject)
        pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
    else
    {
        const WzRxObjectPtr pNew = rxCreateObjectOf(wzDbClassDesc(WzDbClass::AcDbVXTable));
        pTable = checkedCast<WzDbSymbolTable>(pNew.get());
        // The new table's id is stored in the database, where the next rebuild and
        // decomposeVxTableForSave look for it.
        pImpl->m_vxTableId = pDb->addObject(pTable.get());
    }
    const VxUndoPause tablePause(pTable.get());

    const WzDbObjectIdArray viewports = pLayout->viewportIds();
    // Leaves before any record is touched. The last step below uses pPrevious unchecked and relies
    // on at least one viewport.
    if (viewports.isEmpty()) return;

    // The records there were, erased ones included, taken in table order
    // (records added below are not walked again).
    WzDbObjectIdArray existing;
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(true, false); !it->done(); it->step(true, false))
        existing.append(it->getRecordId());
    // Shared by the header and the viewport loop. With four earlier records and two viewports, the
    // header takes index 0, the viewports 1 and 2, and the record at 3 is erased as left over.
    std::uint32_t next = 0;
    // The header record leads and names no viewport.
    {
        WzDbVXTableRecordPtr pHeader = reuseVxRecord(existing, next);
        if (!pHeader) pHeader = addVxRecord(pTable.get());
        const VxUndoPause pause(pHeader.get());
        // The ids are plain fields with no setter to check access, so the write check comes first.
        pHeader->requireWriteOpen();
        pHeader->m_id338 = WzDbObjectId();
        pHeader->m_id348 = WzDbObjectId();
        pHeader->setViewportOn(false);
        renameVxRecord(pHeader.get(), WzString());
    }

    for (std::uint32_t n = 0; n < viewports.length(); ++n)
    {
        const WzDbObjectPtr pViewportObject = viewports[n].openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbViewport> pViewport = checkedCast<WzDbViewport>(pViewportObject.get());
        WzDbVXTableRecordPtr pRecord = reuseVxRecord(existing, next);
        if (!pRecord) pRecord = addVxRecord(pTable.get());
        const VxUndoPause pause(pRecord.get());
        // A reused record may carry a name from another position, so the name is set for each one.
        renameVxRecord(pRecord.get(), n == 0 ? WzString(u"1") : WzString());
        pRecord->requireWriteOpen();
        pRecord->m_id338 = viewports[n];
        pRecord->setViewportOn(pViewport->isOn());
        pViewport->requireWriteOpen();
        // The chain pass below finds each viewport's record through this link, so it must be set
        // for all viewports first.
        static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(pViewport.get()))->m_vxRecordId = pRecord->objectId();
    }
    // Records of an earlier, longer layout.
    for (; next < existing.length(); ++next)
    {
        WzDbObjectPtr pLeft;
        // Erased records are not opened here, so those already erased are simply passed over.
        if (existing[next].openObject(pLeft, WzDb::kForWrite, false) == eOk && pLeft)
            checkedCast<WzDbVXTableRecord>(pLeft.get())->erase(true);
    }

    // The chain in viewport order.
    WzDbVXTableRecordPtr pPrevious;
    // For viewports with records A, B and C, the database's header id becomes A, A names B and B
    // names C. The leading header record is not part of this chain; its next id stays null.
    for (std::uint32_t n = 0; n < viewports.length(); ++n)
    {
        const WzDbObjectPtr pViewportObject = viewports[n].openOrThrow(WzDb::kForRead);
        const WzSmartPtr<WzDbViewport> pViewport = checkedCast<WzDbViewport>(pViewportObject.get());
        WzDbVXTableRecordPtr pRecord = openVxRecord(pViewport->vxRecordId());
        if (pPrevious)
        {
            pPrevious->requireWriteOpen();
            pPrevious->m_id348 = pRecord->objectId();
        }
        else
            pImpl->m_viewportEntityHeaderId = pRecord->objectId();
        pPrevious = pRecord;
    }
    pPrevious->requireWriteOpen();
    // A reused record may still name a follower from a longer layout, so the end of the chain is
    // cleared explicitly.
    pPrevious->m_id348 = WzDbObjectId();
}
} // namespace

void updateVxTable(WzDbDatabase* pDb)
{
    if (!pDb) throw WzError(eNoDatabase);
    const WzDbObjectPtr pSpaceObject = pDb->paperSpaceBlockId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbBlockTableRecord> pSpace = checkedCast<WzDbBlockTableRecord>(pSpaceObject.get());
    const WzDbObjectPtr pLayoutObject = pSpace->getLayoutId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbLayout> pLayout = checkedCast<WzDbLayout>(pLayoutObject.get());
    // Started only after the block and layout are open, so a failure to open them leaves no
    // transaction behind. The objects rebuildVxTable opens are released when it returns or throws,
    // before the transaction ends or is aborted.
    pDb->startTransaction();
    try
    {
        rebuildVxTable(pDb, pLayout.get());
    }
    catch (...)
    {
        pDb->abortTransaction();
        throw;
    }
    pDb->endTransaction();
}

void decomposeVxTableForSave(WzDbDatabase* pDb, int format, int version)
{
    // A DXF save, or a DWG save before R2004, keeps the table.
    if (!pDb || format != 0 || before(version, WzDwgVersion::R2004)) return;
    const WzDbObjectPtr pTableObject = pDb->impl()->m_vxTableId.open(WzDb::kForWrite);
    const WzSmartPtr<WzDbSymbolTable> pTable = tryCast<WzDbSymbolTable>(pTableObject.get());
    if (!pTable) return;
    // Every record erases itself, then the table.
    for (WzDbSymbolTableIteratorPtr it = pTable->newIterator(); !it->done(); it->step())
        if (const WzDbObjectPtr pRecord = it->getRecordId().open(WzDb::kForWrite)) pRecord->erase(true);
    pTable->erase(true);
}
