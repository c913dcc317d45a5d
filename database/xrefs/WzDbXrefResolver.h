#pragma once
// Resolving external references on demand: the referenced drawing is looked
// for by the host's search (regular files inside the drawing's folder and the
// support folders only), read into a database of its own and attached to its
// block. A drawing already on the chain of drawings attached into one another,
// or a chain 16 drawings deep, is not loaded again: the block reads as not
// found, so a drawing that references itself ends.

#include "runtime/errors/WzError.h"

class WzDbBlockTableRecord;
class WzDbDatabase;
class WzString;

// Attaches the block's drawing (0); a drawing that is not found, does not
// read, or would close a loop or pass the depth leaves the block marked as
// not found (its external-reference status then reads 4) and answers
// eFileNotFound.
WzResult wzResolveXrefBlock(WzDbBlockTableRecord* pBlock);

// Drawings attached into one another at most this deep.
constexpr int kWzMaxXrefChainDepth = 16;

// The path a drawing nested in pXref is stored under in the host: found is
// the file the host's search finds for pXref (for the host when none). A
// path that is empty, has a drive or names a network share stays; one whose
// file is found becomes relative to the host's folder (".\\", "..\\"), or
// the found path when there is no relative form. Only text changes: nothing
// is opened.
void wzResolveNestedXrefPath(WzString& path, WzString& found, WzDbDatabase* pXref, WzDbDatabase* pHost);
