#pragma once
// The database's undo filer: an in-memory filer that keeps undo records one
// after the other. Each record begins with the position of the previous one,
// the object's id and whether the object's whole state follows; a partial
// record continues with the class whose undo replay reads it, a 16-bit opcode
// and the old values. Undo marks are records of the database (opcode 0 and the
// transaction depth). Replaying goes backwards to a mark; the records replayed
// are dropped. Values are kept in raw form: the records never leave the process.

#include <cstdint>
#include <vector>

#include "database/filing/WzDbFiler.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzDbObject;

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
    // Writes an undo mark for a transaction depth.
    void writeUndoMark(std::int32_t depth);
    bool hasUndoMark() const noexcept { return m_nMarks > 0; }
    // Number of undo marks held (a plain mark record, marker state 3, counts one).
    std::int32_t undoMarkCount() const noexcept { return m_nMarks; }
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
    // Replays the record that starts at pos; true when it was the stopping mark.
    bool replayRecord(std::size_t pos, std::int32_t depth);

    WzDbDatabase* m_pDb;
    std::vector<std::uint8_t> m_data;
    std::size_t m_pos = 0;
    // Start of the latest record; npos when there is none.
    std::size_t m_lastRecord = kNoRecord;
    std::int32_t m_nMarks = 0;
    std::int32_t m_markerState = 0;
    WzSmartPtr<WzDbUndoFiler> m_pRedo;
    // Keeps the first object whose record could not be replayed.
    void noteUnrestored(const WzDbObjectId& id, const WzDbObject* pObject);
    // The first object of the current replay whose state could not be restored.
    WzDbObjectId m_unrestoredId;
    WzString m_unrestoredClass;
    bool m_bUnrestored = false;

    static constexpr std::size_t kNoRecord = ~std::size_t(0);
};
