#pragma once
// The opcodes of the undo entries the database writes for itself (after the
// class descriptor of WzDbDatabase), and the replay of those that the
// variables-by-name code owns.

#include <cstdint>

#include "database/undo/WzDbDatabaseUndoOpcode.h"

class WzDbDatabase;
class WzDbDwgFiler;
class WzDbUndoFiler;
class WzDbObjectId;

// The database's write-open step, then, when the entry is to be written (undo
// not suppressed, the step handed the database to its undo filer), the filer
// with the class descriptor and the opcode written; else null.
WzDbUndoFiler* wzBeginDatabaseUndoEntry(WzDbDatabase* pDb, std::int16_t opcode);

// Replays one entry of these opcodes; false for any other opcode.
bool replayDatabaseUndoEntry(WzDbDatabase* pDb, std::int16_t opcode, WzDbDwgFiler* pFiler);

// The replays of the table's rows (database, filer after the opcode, opcode).
#define WZ_DB_UNDO_OPCODE(Name, Value, Replay) void Replay(WzDbDatabase* pDb, WzDbDwgFiler* pFiler, std::int16_t opcode);
#include "database/undo/WzDbDatabaseUndoOpcodes.def"

// Adds to an entry being written: for every record of the table in order
// (erased ones skipped) whether it depends on an external reference, then its
// name. No count: the reader walks the same table. Open errors and
// WzError_NotThatKindOfClass propagate.
void writeSymbolTableRecordNames(WzDbDwgFiler* pFiler, const WzDbObjectId& tableId);
