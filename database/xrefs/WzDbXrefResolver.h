#pragma once
// Resolving external references on demand: the referenced drawing is looked
// for by the host's search (regular files inside the drawing's folder and the
// support folders only), read into a database of its own and attached to its
// block. A drawing already on the chain of drawings attached into one another,
// or a chain 16 drawings deep, is not loaded again: the block reads as not
// found, so a drawing that references itself ends.

#include "runtime/errors/WzError.h"

class WzDbBlockTableRecord;

// Attaches the block's drawing (0); a drawing that is not found, does not
// read, or would close a loop or pass the depth leaves the block marked as
// not found (its external-reference status then reads 4) and answers
// eFileNotFound.
WzResult wzResolveXrefBlock(WzDbBlockTableRecord* pBlock);

// Drawings attached into one another at most this deep.
constexpr int kWzMaxXrefChainDepth = 16;
