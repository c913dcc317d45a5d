#pragma once
// An extension an application attaches to its viewport object classes so a
// view can ask for a value it keeps for the viewport it shows. Views consult
// it only while the class is registered.

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGsViewportObjectPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGsViewportObjectPE)

    // The value kept for the viewport object (null when there is none).
    virtual WzRxObjectPtr viewportObjectValue(const WzRxObject* pViewport) const = 0;
};
