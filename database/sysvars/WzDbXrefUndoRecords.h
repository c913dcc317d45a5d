#pragma once
// The undo records of binding external drawings, written to the host's undo
// filer after the class descriptor of WzDbDatabase and the opcode:
//
//   5   a block record's external-reference state: its id (soft pointer), its
//       flag byte, its block state, its external drawing (its index in the
//       host's list of retained drawings, -1 for none) and, with a drawing,
//       that drawing's xref block and its id-mapping record
//   12  an id-mapping record (on the mapping's origin drawing)
//   15  an external drawing (retained index), then the dependent flag and name of
//       each of its block records (layout blocks left out), dimension
//       styles and linetypes
//
// An id-mapping record: clone context and duplicate-record mode (32 bits
// each), the mapped block's name (empty for none), then per pair the key's
// and the value's own handles and a flag word (0x8000000 cloned, 0x4000000
// owner translated, 0x1000 primary, 0x100 the key is redirected), ended by
// the null handle.
//
// Records are written only under the recording rule: the drawing's
// write-open step hands it to its undo filer, and undo is not suppressed.

#include <cstdint>
#include <memory>

#include "database/undo/WzDbDatabaseUndoOpcode.h"

class WzDbBlockTableRecord;
class WzDbDatabase;
class WzDbDwgFiler;
class WzDbIdMappingImpl;


// Flag word bits of a pair in the record.
enum : std::uint32_t
{
    kWzUndoPairCloned = 0x8000000,
    kWzUndoPairOwnerTranslated = 0x4000000,
    kWzUndoPairPrimary = 0x1000,
    kWzUndoPairRedirected = 0x100,
};

void wzWriteIdMappingUndoRecord(const WzDbIdMappingImpl& mapping, WzDbDwgFiler* pFiler);
// A new mapping into pDb (origin pOrigin, else pDb): keys are looked up in
// the origin's handles, values in pDb's (null for a handle not there); pairs
// come back cloned and primary as written, owner translation cleared. A
// block name that pDb's block table does not hold throws the table's error.
std::unique_ptr<WzDbIdMappingImpl> wzReadIdMappingUndoRecord(WzDbDwgFiler* pFiler, WzDbDatabase* pDb,
                                                             WzDbDatabase* pOrigin);

// Opcode 12 on the mapping's origin drawing.
void wzRecordIdMappingUndo(const WzDbIdMappingImpl& mapping);
// Opcode 15 on the host for an external drawing.
void wzRecordXrefNamesUndo(WzDbDatabase* pHost, WzDbDatabase* pXref);
// Opcode 5 on the record's drawing, before its external-reference state
// changes; the external drawing it holds is retained by the host (once) so
// that the record can be replayed.
void wzRecordXrefStateUndo(WzDbBlockTableRecord* pBlock);

// The mapping an external drawing was bound with (the drawing's xref block
// becomes the block it names); null clears both. The keys of a mapping
// replaced stand for themselves again. No undo is recorded.
void wzSetXrefIdMapping(WzDbDatabase* pXref, std::shared_ptr<WzDbIdMappingImpl> pMapping);
std::shared_ptr<WzDbIdMappingImpl> wzXrefIdMapping(const WzDbDatabase* pXref);
// How many external drawings the host retains for its undo records.
std::uint32_t wzRetainedXrefDatabaseCount(const WzDbDatabase* pHost);
// The retained drawing an undo record names by index: null for -1; an index
// past the list is a record that does not read (46).
WzDbDatabase* wzRetainedXrefDatabase(const WzDbDatabase* pHost, std::int32_t index);
