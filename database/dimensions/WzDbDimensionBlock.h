#pragma once
// Finding and opening a dimension's block: the block id of the dimension or
// of one annotation scale, and the block a dimension outside a database
// holds in memory until it joins one.

#include "runtime/objects/WzRxObject.h"

class WzDbBlockTableRecord;
class WzDbDimension;
class WzDbDimensionObjectContextData;
class WzDbObjectId;

// The block to draw: for a dimension in a database the record its block id
// (the scale's, with scale data) opens for read; when that opens nothing, or
// outside a database, the block held in memory (the scale's, with scale
// data). Null when there is none; an id naming another class is a missing
// block too.
WzSmartPtr<WzDbBlockTableRecord> findDimBlock(const WzDbDimension* pDimension,
                                              const WzDbDimensionObjectContextData* pContext);

// A dimension in a database whose block is missing gets it rebuilt (every
// annotation scale's at once) through its kind's recompute protocol, opened
// for write for the rebuild when it is not; what the rebuild throws is
// reported to the host. False when there is no rebuild to run (no protocol,
// or the dimension outside a database).
bool rebuildMissingDimBlock(const WzDbDimension* pDimension);

// The mark a dimension gives its current block when it closes or is loaded:
// the block counts as referenced (an unreferenced anonymous block may be
// erased after a read).
void markDimBlock(const WzDbObjectId& blockId);

// Whether a rebuild of the dimension may empty the block and build into it:
// never a layout nor the block holding the dimension (a damaged link would
// lose their entities).
bool mayBuildIntoBlock(const WzDbDimension* pDimension, const WzDbBlockTableRecord* pBlock);
