#include "database/objects/WzDbUnderlayItem.h"

#include "runtime/errors/WzError.h"

WZ_RX_DEFINE_MEMBERS(WzDbUnderlayItem, WzRxObject)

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
