#pragma once
// Small helpers on object ids used while drawings are read and fields are
// evaluated.

#include "runtime/values/WzDbObjectId.h"

// True when the id is not valid, its stub is marked erased, its object cannot
// be opened for read, or any owner up the chain is such. An owner chain that
// comes back to an object already seen ends the walk (answer false).
bool isIdOrOwnerErased(const WzDbObjectId& id);

// Ends an undo suppression raised on the object (nothing for null).
void endUndoSuppression(const WzDbObjectPtr& pObject);
