#pragma once
// Underlay items and the layer entries that underlay references keep (one
// entry per layer of the underlay, held by pointer).

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzGeMatrix3d;
class WzGePoint2d;
class WzGiViewportDraw;
class WzGiWorldDraw;
struct WzDbUnderlayDrawSettings;

struct UnderlayLayerEntry
{
    WzString name;
    // 1: shown.
    std::int32_t state = 1;
};

// One sheet, page or model of an underlay file, as its module reads it (no
// creation function: only a module makes items). The base draws nothing and
// has no layers.
class WzDbUnderlayItem : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbUnderlayItem)

    // The item's extents in its own coordinates, the two corners in either
    // order.
    virtual void getExtents(WzGePoint2d& minimum, WzGePoint2d& maximum) const;
    virtual void worldDraw(WzGiWorldDraw* pWd, const WzDbUnderlayDrawSettings& settings) const;
    virtual void viewportDraw(WzGiViewportDraw* pVd, const WzDbUnderlayDrawSettings& settings) const;
    // Appends the snap points of the content.
    virtual WzResult getOsnapPoints(const WzGeMatrix3d& underlayToWorld, int snapMode, std::int64_t marker,
                                    const WzGePoint3d& pick, const WzGePoint3d& last, const WzGeMatrix3d& insertion,
                                    const WzGeMatrix3d& worldToEye, WzArray<WzGePoint3d>& snapPoints,
                                    WzArray<std::int32_t>& geomIds) const;
    virtual std::int32_t layerCount() const;
    virtual WzResult getLayer(std::int32_t index, UnderlayLayerEntry& layer) const;
};

// A new entry: empty name, state 1.
UnderlayLayerEntry* newUnderlayLayerEntry();
WzString underlayLayerName(const UnderlayLayerEntry* pEntry);
void setUnderlayLayerState(UnderlayLayerEntry* pEntry, std::int32_t state);
// A new entry with the same name and state.
UnderlayLayerEntry* cloneUnderlayLayerEntry(const UnderlayLayerEntry* pEntry);
// Frees the held entry, when there is one, and clears the holder.
void deleteUnderlayLayerEntry(UnderlayLayerEntry*& rpEntry) noexcept;
