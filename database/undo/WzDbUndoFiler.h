#pragma once
// The database's undo filer: an in-memory filer that keeps undo records one
// after the other. Each record begins with the position of the previous one,
// the object's id and whether the object's whole state follows; a partial
// record continues with the class whose undo replay reads it, a 16-bit opcode,
// the byte length of what follows and the old values. Undo marks are records
// of the database (opcode 0 and the level: 0 an undo step, n > 0 a transaction
// at depth n). Replaying goes backwards to a mark; the records replayed are
// dropped.
//
// Nothing read back is ever followed blindly: a class is its slot in the
// runtime's class dictionary (checked when read), an id is the index of its
// database among those the filer knows plus its handle (looked up in that
// database's handle map), and a replay stays inside its record: reading past
// it, or stopping short of its end, fails with 46 "Unexpected end of file".

#include <cstdint>
#include <exception>
#include <vector>

#include "runtime/objects/WzRxClass.h"

#include "database/filing/WzDbFiler.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzDbObject;
class WzDbUndoFiler;

// Begins the partial record of a class (its class and opcode) on the recorder
// the write-open step handed out: the undo filer gives it its length.
void wzWriteUndoHead(WzDbDwgFiler* pRecorder, const WzRxClass* pClass, std::int16_t opcode);

class WzDbUndoFiler : public WzDbDwgFiler
{
    WZ_RX_DECLARE_MEMBERS(WzDbUndoFiler)

    using WzDbDwgFiler::addReference;

    // A new filer bound to the database.
    static WzSmartPtr<WzDbUndoFiler> createObject(WzDbDatabase* pDb);

    Kind kind() const override { return UndoFiler; }
    WzDbDatabase* database() const override { return m_pDb; }

    // Writes the head of an object's record; with wholeState the object's
    // whole DWG data follows.
    void writeObjectRecord(const WzDbObject* pObject, bool wholeState);
    // The write-open step handed the caller the recorder for the object
    // without writing a record head: a partial record that follows gets one.
    void expectPartialRecordOf(const WzDbObject* pObject);
    // After writeObjectRecord (partial): the class whose replay reads the
    // record and its opcode; the data follows. A second partial record of the
    // same object starts a record of its own.
    void beginPartialRecord(const WzRxClass* pClass, std::int16_t opcode);
    // A class inside a record's data, and reading it back (refused when the
    // slot holds no class).
    void writeClass(const WzRxClass* pClass);
    WzRxClass* readClass();

    // Writes a group start: level 0 an undo step (all earlier records and
    // the redo filer are dropped first), n > 0 a transaction at depth n.
    void writeUndoMark(std::int32_t depth);
    // Drops every record (the outermost transaction ended with no undo step
    // to replay them).
    void discardAll();
    // Level of the group start last written or replayed; -1 while a replay
    // has not yet met one.
    std::int32_t currentLevel() const noexcept { return m_currentLevel; }
    void setLevel(std::int32_t level);
    // A group is open from its start until a level-0 replay closes it.
    bool groupOpen() const noexcept { return m_groupOpen; }
    // Whether an undo step (a level-0 group start) is held.
    bool hasUndoStep() const noexcept { return m_nUndoSteps > 0; }
    // Whether undo to level 0 has a step to replay, here or in the controller.
    bool canUndo() const noexcept { return m_nUndoSteps > 0 || !m_previousBlocks.empty(); }
    // The controller: brings back the records of the latest earlier undo
    // step when the stream is empty; false when there is none.
    bool loadPreviousBlock();
    bool hasUndoMark() const noexcept { return m_nMarks > 0; }
    // Number of undo marks held (a plain mark record, marker state 3, counts one).
    std::int32_t undoMarkCount() const noexcept
    {
        std::int32_t n = m_nMarks;
        for (const Block& block : m_previousBlocks) n += block.marks;
        return n;
    }
    // Replays the records in reverse order back to (and including) the latest
    // mark of the depth; a record whose object no longer opens is skipped.
    // A whole-state record of an object that does not file its whole state is
    // not replayed: the walk goes on to the mark and then throws
    // WzError_StateNotRestored naming the first such object.
    void undoTo(std::int32_t depth);

    // The filer that records redo data, made on request.
    WzDbUndoFiler* redoFiler(bool create);
    void setRedoFiler(WzDbUndoFiler* pRedo) { m_pRedo = pRedo; }
    WzSmartPtr<WzDbUndoFiler> takeRedoFiler() { WzSmartPtr<WzDbUndoFiler> p = m_pRedo; m_pRedo = nullptr; return p; }

    // 1 group begin, 2 group end, 3 plain mark.
    void setMarkerState(std::int32_t state);
    std::int32_t markerState() const noexcept { return m_markerState; }

    // Bytes held (for tests and the progress of a replay).
    std::size_t size() const noexcept { return m_data.size(); }
    // Start of the newest record; -1 when there is none.
    std::int64_t lastRecordPosition() const noexcept
    {
        return m_lastRecord == kNoRecord ? -1 : static_cast<std::int64_t>(m_lastRecord);
    }

    // --- filer --------------------------------------------------------------------
    void seek(std::int64_t offset, int whence) override;
    std::int64_t tell() const override { return static_cast<std::int64_t>(m_pos); }
#define WZ_FILER_VALUE(Name, Type, Param) Type read##Name() override;
#include "database/filing/WzDbFilerValues.def"
    void readBytes(void* pBuffer, std::uint32_t count) override;

#define WZ_FILER_WRITES
#define WZ_FILER_VALUE(Name, Type, Param) void write##Name(Param value) override;
#include "database/filing/WzDbFilerValues.def"
    void writeBytes(const void* pBuffer, std::uint32_t count) override;

protected:
    explicit WzDbUndoFiler(WzDbDatabase* pDb) : m_pDb(pDb) {}

private:
    void put(const void* p, std::size_t n);
    void get(void* p, std::size_t n);
    WzDbObjectId readId();
    void writeId(const WzDbObjectId& id);
    // Replays the record [pos, end); true when it was the stopping mark.
    bool replayRecord(std::size_t pos, std::size_t end, std::int32_t depth);
    // Replays newest first down to the mark of the depth. With keepGoing a
    // failing record is dropped and the walk goes on; else the first failure
    // stops the walk and is answered.
    std::exception_ptr replayChain(std::int32_t depth, bool keepGoing);
    // Gives the length to the partial record being written.
    void sealRecord();
    void sealLength();
    std::size_t readLimit() const noexcept { return m_replayEnd == kNoRecord ? m_data.size() : m_replayEnd; }
    std::int32_t databaseIndex(WzDbDatabase* pDb);

    WzDbDatabase* m_pDb;
    std::vector<std::uint8_t> m_data;
    std::size_t m_pos = 0;
    // Start of the latest record; npos when there is none.
    std::size_t m_lastRecord = kNoRecord;
    std::int32_t m_nMarks = 0;
    std::int32_t m_nUndoSteps = 0;
    std::int32_t m_markerState = 0;
    std::int32_t m_currentLevel = 0;
    bool m_groupOpen = false;
    // The partial record being written: where its length goes (kNoRecord:
    // none), whether the last head still waits for its class, and whose it is.
    std::size_t m_lengthPos = kNoRecord;
    bool m_headOpen = false;
    WzDbObjectId m_headId;
    // End of the record being replayed (kNoRecord outside a replay).
    std::size_t m_replayEnd = kNoRecord;
    // The opcode a replay has read ahead, handed to the class's replay.
    std::int16_t m_pendingOpcode = 0;
    bool m_hasPendingOpcode = false;
    // Databases whose ids the records name besides the filer's own (index 0);
    // held so that their handle maps outlive the records.
    std::vector<WzSmartPtr<WzDbDatabase>> m_otherDatabases;
    // The controller's blocks: the records of earlier undo steps, oldest first.
    struct Block
    {
        std::vector<std::uint8_t> data;
        std::size_t lastRecord;
        std::int32_t marks;
        std::int32_t undoSteps;
    };
    std::vector<Block> m_previousBlocks;
    // Classes outside the class dictionary (proxies' classes), by slot.
    std::vector<WzRxClass*> m_localClasses;
    WzSmartPtr<WzDbUndoFiler> m_pRedo;
    // Keeps the first object whose record could not be replayed.
    void noteUnrestored(const WzDbObjectId& id, const WzDbObject* pObject);
    // The first object of the current replay whose state could not be restored.
    WzDbObjectId m_unrestoredId;
    WzString m_unrestoredClass;
    bool m_bUnrestored = false;

    static constexpr std::size_t kNoRecord = ~std::size_t(0);
};
