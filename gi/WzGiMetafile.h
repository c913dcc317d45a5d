#pragma once
// A device metafile object that drawables hand to the conveyor: what it
// holds is the device's own. The class is registered at start-up; recorders
// keep clones, so a class of it answers a clone of itself.

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGiMetafile : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiMetafile)
};
using WzGiMetafilePtr = WzSmartPtr<WzGiMetafile>;
