#pragma once
// Resolving external references: finding the referenced drawing and attaching
// it to its block. No external drawing is loaded yet: every reference asked
// about is answered as not found.

#include "runtime/WzError.h"

class WzDbBlockTableRecord;

// Marks the block's drawing as not found (its external-reference status then
// reads 4) and answers eFileNotFound.
WzResult wzResolveXrefBlock(WzDbBlockTableRecord* pBlock);
