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

// Whether a rebuild of the dimension may empty the block and build into it:
// never a layout nor the block holding the dimension (a damaged link would
// lose their entities).
bool mayBuildIntoBlock(const WzDbDimension* pDimension, const WzDbBlockTableRecord* pBlock);
