#pragma once
// Where a drawing keeps its geographic data: the object stored under
// "ACAD_GEOGRAPHICDATA" in the extension dictionary of the model-space block.

#include "runtime/WzDbObjectId.h"
#include "runtime/WzRxObject.h"

class WzDbDatabase;

// The geographic data object's id: 0 and the id when the entry exists; 122
// without database; 26 (null id) when the model-space block has no id, does
// not open or has no extension dictionary, or the entry is missing.
WzResult geoDataObjectId(WzDbDatabase* pDb, WzDbObjectId& id);
