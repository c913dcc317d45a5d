#pragma once
// The opcodes of the undo entries the database writes for itself (after the
// class descriptor of WzDbDatabase), and the replay of those that the
// variables-by-name code owns.

#include <cstdint>

class WzDbDatabase;
class WzDbDwgFiler;
class WzDbUndoFiler;
class WzDbObjectId;

enum WzDbUndoOpcode : std::int16_t
{
    kWzUndoLoadedFileVersion = 1,    // old file version, old maintenance (16 bits each)
    kWzUndoLayoutSwitch = 2,         // two object ids
    kWzUndoCurrentLayoutBefore = 3,  // current layout id, new layout id
    kWzUndoCurrentLayoutAfter = 4,   // the same two ids
    kWzUndoLongTransaction = 11,     // the previous long transaction (soft pointer id)
    kWzUndoXrefOperation = 13,       // nothing
    kWzUndoSummaryInfo = 14,         // eight strings, a 32-bit count, key/value pairs
    kWzUndoUsers1 = 327,             // USERS1 .. USERS5 (327 .. 331): the old text
    kWzUndoBindType = 332,           // the old 16-bit value
    kWzUndoSysVarChanged = 411,      // variable name: replayed as will-change
    kWzUndoSysVarWillChange = 412,   // variable name: replayed as changed
    kWzUndoReplayedGroupClosed = -5, // nothing: replayed as a new group
};

// The database's write-open step, then, when the entry is to be written (undo
// not suppressed, the step handed the database to its undo filer), the filer
// with the class descriptor and the opcode written; else null.
WzDbUndoFiler* wzBeginDatabaseUndoEntry(WzDbDatabase* pDb, std::int16_t opcode);

// Replays one entry of these opcodes; false for any other opcode.
bool replayDatabaseUndoEntry(WzDbDatabase* pDb, std::int16_t opcode, WzDbDwgFiler* pFiler);

// Adds to an entry being written: for every record of the table in order
// (erased ones skipped) whether it depends on an external reference, then its
// name. No count: the reader walks the same table. Open errors and
// WzError_NotThatKindOfClass propagate.
void writeSymbolTableRecordNames(WzDbDwgFiler* pFiler, const WzDbObjectId& tableId);
