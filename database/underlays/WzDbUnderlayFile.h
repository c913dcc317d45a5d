#pragma once
// An opened underlay file, which hands out its items (sheets, pages, models)
// by name.

#include "database/objects/WzDbUnderlayItem.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/text/WzString.h"

class WzDbUnderlayFile : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbUnderlayFile)

    // Null when the file has no item of that name.
    virtual WzSmartPtr<WzDbUnderlayItem> getItem(const WzString& name) const = 0;
};
