// The undo entries the database writes for itself, and the replay of the
// entries of variables that the database holds outside its header.

#include "database/sysvars/WzDbUndoEntries.h"

#include "database/filing/WzDbFiler.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzRxEvent.h"
#include "database/summaryinfo/WzDbDatabaseSummaryInfo.h"
#include "database/summaryinfo/WzDbSummaryInfoImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/undo/WzDbUndoFiler.h"

// Records changes to state the database holds outside its header as undo entries, and plays such
// entries back. A recorder first calls wzBeginDatabaseUndoEntry, which checks the database's open
// state, writes the entry's head with its opcode and returns the filer for the operands, or null
// when nothing is being recorded. The change itself goes ahead either way. On undo,
// replayDatabaseUndoEntry picks the replay function by opcode; that function must read the
// operands in the order they were written. Several replays go back through the recorders, so
// undoing writes the entry that redo needs.
WzDbUndoFiler* wzBeginDatabaseUndoEntry(WzDbDatabase* pDb, std::int16_t opcode)
{
    WzDbObject::requireWriteOpen(pDb, false, true);
    WzDbUndoFiler* pFiler = pDb->impl()->recordingUndoFiler();
    if (!pFiler) return nullptr;
    wzWriteUndoHead(pFiler, WzDbDatabase::desc(), opcode);
    return pFiler;
}

namespace
{
// Symbol table records that come from an external reference.
constexpr std::uint8_t kXrefDependentFlag = 0x10;
} // namespace

// Null here means "do not record", not a failure: it is returned while the suppression count is
// non-zero or the partial-undo flag is clear.
WzDbUndoFiler* WzDbDatabaseImpl::recordingUndoFiler()
{
    if (m_nUndoSuppression.load() != 0 || !(m_stateFlags & kPartialUndoRecord)) return nullptr;
    return undoFiler(false);
}

void WzDbDatabase::setLoadedFileVersion(std::int32_t version, std::int32_t maintenance)
{
    WzDbDatabaseImpl* pImpl = impl();
    // The old pair has to be written before the assignments below overwrite it. The replay calls
    // this same setter, so undoing records the replaced pair for redo.
    if (WzDbUndoFiler* pFiler = wzBeginDatabaseUndoEntry(this, kWzUndoLoadedFileVersion))
    {
        pFiler->writeInt16(static_cast<std::int16_t>(pImpl->m_loadedFileVersion));
        pFiler->writeInt16(static_cast<std::int16_t>(pImpl->m_loadedMaintenance));
    }
    pImpl->m_loadedMaintenance = maintenance;
    pImpl->m_loadedFileVersion = version;
}

void WzDbDatabase::recordLayoutSwitchUndo(const WzDbObjectId& previousLayout, const WzDbObjectId& other)
{
    if (WzDbUndoFiler* pFiler = wzBeginDatabaseUndoEntry(this, kWzUndoLayoutSwitch))
    {
        pFiler->writeHardPointerId(previousLayout);
        pFiler->writeHardPointerId(other);
    }
}

void WzDbDatabase::recordCurrentLayoutUndo(bool before, const WzDbObjectId& currentLayout,
                                           const WzDbObjectId& newLayout)
{
    // Both variants carry the same operands, with the current layout first; the replay of a
    // current-layout entry acts on that first id alone.
    const std::int16_t opcode = before ? kWzUndoCurrentLayoutBefore : kWzUndoCurrentLayoutAfter;
    if (WzDbUndoFiler* pFiler = wzBeginDatabaseUndoEntry(this, opcode))
    {
        pFiler->writeHardPointerId(currentLayout);
        pFiler->writeHardPointerId(newLayout);
    }
}

void WzDbDatabase::recordSummaryInfoUndo(const WzDbDatabaseSummaryInfo* pInfo)
{
    // Checked before the entry is begun, so a null argument throws without leaving a head that has
    // no operands.
    if (!pInfo) throw WzError(eNullObjectPointer);
    WzDbUndoFiler* pFiler = wzBeginDatabaseUndoEntry(this, kWzUndoSummaryInfo);
    if (!pFiler) return;
    pFiler->writeString(pInfo->title());
    pFiler->writeString(pInfo->subject());
    pFiler->writeString(pInfo->author());
    pFiler->writeString(pInfo->keywords());
    pFiler->writeString(pInfo->comments());
    pFiler->writeString(pInfo->lastSavedBy());
    pFiler->writeString(pInfo->revisionNumber());
    pFiler->writeString(pInfo->hyperlinkBase());
    // The count goes ahead of the key and value pairs so that a reader knows where they end;
    // without custom properties the entry ends with this 0 after the eight fixed strings.
    const std::int32_t count = pInfo->customCount();
    pFiler->writeInt32(count);
    for (std::int32_t i = 0; i < count; ++i)
    {
        WzString key, value;
        pInfo->customAt(i, key, value);
        pFiler->writeString(key);
        pFiler->writeString(value);
    }
}

void WzDbDatabase::recordSysVarNotificationUndo(const WzString& name, bool before)
{
    const std::int16_t opcode = before ? kWzUndoSysVarWillChange : kWzUndoSysVarChanged;
    if (WzDbUndoFiler* pFiler = wzBeginDatabaseUndoEntry(this, opcode)) pFiler->writeString(name);
}

void WzDbDatabase::recordXrefOperationUndo()
{
    // This entry is a head without operands, so the returned filer is not needed and the replay
    // reads nothing.
    wzBeginDatabaseUndoEntry(this, kWzUndoXrefOperation);
}

WzDbObjectId WzDbDatabase::longTransactionId() const noexcept
{
    return m_pDbImpl->m_longTransactionId;
}

void WzDbDatabase::setLongTransactionId(const WzDbObjectId& id)
{
    if (WzDbUndoFiler* pFiler = wzBeginDatabaseUndoEntry(this, kWzUndoLongTransaction))
        pFiler->writeSoftPointerId(impl()->m_longTransactionId);
    impl()->m_longTransactionId = id;
}

void WzDbDatabase::closeReplayedUndoGroup()
{
    std::uint32_t& state = impl()->m_stateFlags;
    // The flag works once: a call that finds it set only clears it and writes nothing, and the
    // next call records the entry and clears the group bits.
    if (state & WzDbDatabaseImpl::kReplayedGroupClosed)
    {
        state &= ~std::uint32_t(WzDbDatabaseImpl::kReplayedGroupClosed);
        return;
    }
    wzBeginDatabaseUndoEntry(this, kWzUndoReplayedGroupClosed);
    // Cleared even when no entry could be recorded, because the group state must not depend on
    // whether undo is recording.
    state &= ~std::uint32_t(WzDbDatabaseImpl::kUndoGroupOpen | WzDbDatabaseImpl::kUndoGroupState);
}

// Writes a flag and a name for each record that is not erased, in table order, with neither a
// count nor an end mark. A record that fails to open throws, leaving the earlier ones already
// written.
void writeSymbolTableRecordNames(WzDbDwgFiler* pFiler, const WzDbObjectId& tableId)
{
    const WzDbObjectPtr pObject = tableId.openOrThrow(WzDb::kForRead);
    auto* pTable = dynamic_cast<WzDbSymbolTable*>(pObject.get());
    if (!pTable) throw WzError_NotThatKindOfClass(pObject->dynamicClass(), WzDbSymbolTable::desc());
    const auto* pTableImpl = static_cast<const WzDbSymbolTableImpl*>(WzDbObjectImpl::getImpl(pTable));
    // A copy: opening the records must not disturb the walk.
    const WzDbObjectIdArray ids = pTableImpl->m_recordIds;
    for (std::uint32_t i = 0; i < ids.length(); ++i)
    {
        const WzDbObjectId& id = ids[i];
        if (id.isErased()) continue;
        const WzDbObjectPtr pRecord = id.openOrThrow(WzDb::kForRead);
        const auto* pRecordImpl = static_cast<const WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(pRecord.get()));
        // Only the external-reference bit is kept: flags of 0x50 write true, 0x40 writes false.
        pFiler->writeBool((pRecordImpl->flags() & kXrefDependentFlag) != 0);
        pFiler->writeString(pRecordImpl->nameCopy());
    }
}

// Returns false for an opcode without a table entry, with the filer untouched, so the caller can
// tell it was not handled. Errors thrown by a replay pass through.
bool replayDatabaseUndoEntry(WzDbDatabase* pDb, std::int16_t opcode, WzDbDwgFiler* pFiler)
{
    switch (opcode)
    {
// Each table line becomes one case, so a new opcode needs its line there, and two lines with the
// same value do not compile.
#define WZ_DB_UNDO_OPCODE(Name, Value, Replay) \
    case Value: Replay(pDb, pFiler, opcode); return true;
#include "database/undo/WzDbDatabaseUndoOpcodes.def"
    default: return false;
    }
}

void wzReplayLoadedFileVersionUndo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler, std::int16_t)
{
    // Read into locals first: C++ does not fix the order in which call arguments are evaluated,
    // and version must be read before maintenance.
    const std::int16_t version = pFiler->readInt16();
    const std::int16_t maintenance = pFiler->readInt16();
    pDb->setLoadedFileVersion(version, maintenance);
}

void wzReplaySysVarNotificationUndo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler, std::int16_t opcode)
{
    // Replayed backwards, the change is announced again before and after.
    const WzString name = pFiler->readString();
    if (const WzSmartPtr<WzRxEventImpl> pEvents = rxEventServiceImpl())
    {
        // Undo meets the "changed" entry first, so that one announces the coming change and the
        // "will change" entry announces its completion.
        if (opcode == kWzUndoSysVarChanged) pEvents->fireSystemVariableWillChange(pDb, name);
        else pEvents->fireSystemVariableChanged(pDb, name);
    }
    // The notification pair stays in the same order for redo.
    const std::int16_t redo = opcode == kWzUndoSysVarChanged ? kWzUndoSysVarWillChange : kWzUndoSysVarChanged;
    if (WzDbUndoFiler* pRedo = wzBeginDatabaseUndoEntry(pDb, redo)) pRedo->writeString(name);
}

void wzReplaySummaryInfoUndo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler, std::int16_t)
{
    undoSummaryInfo(pDb, pFiler);
}

void wzReplayLongTransactionUndo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler, std::int16_t)
{
    // Setting it back records the id replaced, for redo.
    pDb->setLongTransactionId(pFiler->readSoftPointerId());
}

void wzReplayGroupClosedUndo(WzDbDatabase* pDb, WzDbDwgFiler*, std::int16_t)
{
    pDb->writeUndoGroupMarker(true);
}

void wzReplayBindTypeUndo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler, std::int16_t)
{
    WzDbDatabaseImpl* pImpl = pDb->impl();
    const std::int16_t old = pFiler->readInt16();
    // The value replaced is recorded in turn, so that redo brings it back.
    if (WzDbUndoFiler* pRedo = wzBeginDatabaseUndoEntry(pDb, kWzUndoBindType)) pRedo->writeInt16(pImpl->m_BINDTYPE);
    pImpl->m_BINDTYPE = old;
}

void wzReplayUsersUndo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler, std::int16_t opcode)
{
    // The opcodes of these strings must be consecutive: kWzUndoUsers1 + 2 selects m_USERS[2]. The
    // index is not checked, so the opcode table may route only opcodes within the array here.
    WzString& member = pDb->impl()->m_USERS[opcode - kWzUndoUsers1];
    const WzString old = pFiler->readString();
    // The reference still holds the present value at this point; it must be recorded before the
    // assignment replaces it.
    if (WzDbUndoFiler* pRedo = wzBeginDatabaseUndoEntry(pDb, opcode)) pRedo->writeString(member);
    member = old;
}

void wzReplayLayoutSwitchUndo(WzDbDatabase*, WzDbDwgFiler* pFiler, std::int16_t)
{
    // The switch itself goes back with the current-layout records around it
    // (and the block table's own record); these ids are only read.
    pFiler->readHardPointerId();
    pFiler->readHardPointerId();
}

void wzReplayCurrentLayoutUndo(WzDbDatabase* pDb, WzDbDwgFiler* pFiler, std::int16_t)
{
    const WzDbObjectId current = pFiler->readHardPointerId();
    // Read only to consume the second operand.
    pFiler->readHardPointerId();
    // The layout current before the change becomes current again; the switch
    // records itself, so redo switches forward. A layout that no longer
    // opens leaves the current one.
    if (current.isNull() || current == pDb->currentLayoutId()) return;
    WzDbObjectPtr pLayout;
    // A trial open that returns an error code instead of throwing, so a layout that is gone does
    // not stop the rest of the undo.
    if (current.openObject(pLayout, WzDb::kForRead) != eOk) return;
    // The trial open is given up before the switch, so that this function does not hold the layout
    // while it is made current.
    pLayout.release();
    pDb->setCurrentLayout(current);
}

void wzReplayXrefOperationUndo(WzDbDatabase* pDb, WzDbDwgFiler*, std::int16_t)
{
    // The records of the operation are replayed by their own classes; its
    // start is recorded again for redo.
    pDb->recordXrefOperationUndo();
}
