#include "database/objects/WzDbUnderlayItem.h"

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzDbUnderlayItem, WzRxObject)

void WzDbUnderlayItem::getExtents(WzGePoint2d& minimum, WzGePoint2d& maximum) const
{
    minimum = WzGePoint2d(0.0, 0.0);
    maximum = WzGePoint2d(0.0, 0.0);
}

void WzDbUnderlayItem::worldDraw(WzGiWorldDraw*, const WzDbUnderlayDrawSettings&) const {}

void WzDbUnderlayItem::viewportDraw(WzGiViewportDraw*, const WzDbUnderlayDrawSettings&) const {}

WzResult WzDbUnderlayItem::getOsnapPoints(const WzGeMatrix3d&, int, std::int64_t, const WzGePoint3d&,
                                          const WzGePoint3d&, const WzGeMatrix3d&, const WzGeMatrix3d&,
                                          WzArray<WzGePoint3d>&, WzArray<std::int32_t>&) const
{
    return eOk;
}

std::int32_t WzDbUnderlayItem::layerCount() const
{
    return 0;
}

WzResult WzDbUnderlayItem::getLayer(std::int32_t, UnderlayLayerEntry&) const
{
    return eInvalidIndex;
}

UnderlayLayerEntry* newUnderlayLayerEntry()
{
    return new UnderlayLayerEntry();
}

WzString underlayLayerName(const UnderlayLayerEntry* pEntry)
{
    if (!pEntry)
        throw WzError(eInvalidInput);
    return pEntry->name;
}

void setUnderlayLayerState(UnderlayLayerEntry* pEntry, std::int32_t state)
{
    if (!pEntry)
        throw WzError(eInvalidInput);
    pEntry->state = state;
}

UnderlayLayerEntry* cloneUnderlayLayerEntry(const UnderlayLayerEntry* pEntry)
{
    if (!pEntry)
        throw WzError(eInvalidInput);
    return new UnderlayLayerEntry(*pEntry);
}

void deleteUnderlayLayerEntry(UnderlayLayerEntry*& rpEntry) noexcept
{
    delete rpEntry;
    rpEntry = nullptr;
}
