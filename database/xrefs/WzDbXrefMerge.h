#pragma once
// The steps of a bind that bring an external drawing's own blocks and
// records into the host rather than copies of them.
//
// The drawing's references to further drawings become references of the
// host: each maps onto a host block of its name (made when there is none,
// shared by every bound drawing naming it), so that every nested drawing is
// read and bound as the host's own. One that leads back to the host, an
// overlay, and one that would close a loop of references stand for the
// host's empty placeholder block instead (with one warning per loop).
//
// The drawing's other blocks, and the dimension styles and linetypes nothing
// copied, move into the host's tables under the block's prefix ("A|DOOR")
// and keep their ids; ending the binding gives them back.

class WzDbDatabase;
class WzDbIdMappingImpl;
class WzDbObjectId;

// The host's placeholder block: an anonymous block without entities, made on
// first need.
WzDbObjectId wzXrefPlaceholderBlockId(WzDbDatabase* pHost);

// Maps every external-reference block of the mapping's source onto a block
// of the destination, which becomes a nested reference of the bound block.
// A block the bound block nested before and no longer does is erased once
// no bound drawing names it and nothing inserts it.
void wzMapNestedXrefs(WzDbIdMappingImpl& mapping, const WzDbObjectId& xrefBlockId);

// Moves every block of the source that is no layout, no external reference
// and not yet the destination's into the destination's block table.
void wzMoveRemainingBlocks(WzDbIdMappingImpl& mapping);
// The same for the records of one of the source's tables (its dimension
// styles or linetypes) that nothing mapped; the standard linetypes stay.
void wzMoveRemainingRecords(WzDbIdMappingImpl& mapping, const WzDbObjectId& fromTable, const WzDbObjectId& toTable);

// Every block, dimension style and linetype of the external drawing that a
// bind moved into another table, and that table no longer holds, goes back
// into the drawing's own, no longer dependent and under its own name again.
void wzGiveBackMovedRecords(WzDbDatabase* pXref);
