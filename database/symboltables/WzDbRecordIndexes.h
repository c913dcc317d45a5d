#pragma once
// Records by their position in the layer or linetype table, as older files and
// proxy graphics name them, and plot style names by position.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;

// The record at an index of the table; the default id for an index the table
// does not have. A table that does not open throws; one that is not a symbol
// table throws WzError_NotThatKindOfClass.
WzDbObjectId linetypeIdByIndex(std::int16_t index, WzDbDatabase* pDb, const WzDbObjectId& defaultId);
WzDbObjectId layerIdByIndex(std::int16_t index, WzDbDatabase* pDb, const WzDbObjectId& defaultId);
// The index of a record in its table, as the table answers it (-1 included).
std::int16_t linetypeIndexOf(const WzDbObjectId& id, WzDbDatabase* pDb);
std::int16_t layerIndexOf(const WzDbObjectId& id, WzDbDatabase* pDb);
// The index of a record of an open table; 38 "Invalid key" when the table
// does not hold it.
std::int16_t symbolTableIndexOf(const WzDbObjectId& tableId, const WzDbObjectId& id);
// Entry `index` of "ACAD_PLOTSTYLENAME" in dictionary order; any other index
// gives the dictionary's default entry; no dictionary gives the null id.
WzDbObjectId plotStyleNameIdByIndex(std::int32_t index, WzDbDatabase* pDb);
