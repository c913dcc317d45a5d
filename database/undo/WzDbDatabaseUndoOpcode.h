#pragma once
// The opcodes of the database's own undo records, made from their table.

#include <cstdint>

enum WzDbUndoOpcode : std::int16_t
{
#define WZ_DB_UNDO_OPCODE(Name, Value, Replay) kWzUndo##Name = Value,
#include "database/undo/WzDbDatabaseUndoOpcodes.def"
};
