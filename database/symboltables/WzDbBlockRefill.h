#pragma once
// Refilling a generated block in place: the entities already in the block
// hand their ids and handles to the new ones in block order, so that what
// refers to them by handle keeps its target.

#include <vector>

#include "runtime/objects/WzRxObject.h"

class WzDbBlockTableRecord;
class WzDbEntity;

// Each existing entity hands its identity to the next new one; the surplus
// of new entities is appended, what is left of the old ones is erased.
void wzRefillBlockInOrder(WzDbBlockTableRecord* pBlock, std::vector<WzSmartPtr<WzDbEntity>>& entities);
