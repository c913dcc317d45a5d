#pragma once
// Underlay items and the layer entries that underlay references keep (one
// entry per layer of the underlay, held by pointer).

#include <cstdint>

#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

// The class of underlay items (no creation function).
class WzDbUnderlayItem : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbUnderlayItem)
};

struct UnderlayLayerEntry
{
    WzString name;
    // 1: shown.
    std::int32_t state = 1;
};

// A new entry: empty name, state 1.
UnderlayLayerEntry* newUnderlayLayerEntry();
WzString underlayLayerName(const UnderlayLayerEntry* pEntry);
void setUnderlayLayerState(UnderlayLayerEntry* pEntry, std::int32_t state);
// A new entry with the same name and state.
UnderlayLayerEntry* cloneUnderlayLayerEntry(const UnderlayLayerEntry* pEntry);
// Frees the held entry, when there is one, and clears the holder.
void deleteUnderlayLayerEntry(UnderlayLayerEntry*& rpEntry) noexcept;
