#pragma once
// Interface of a graphics module: the module a device comes from. Only the
// bitmap device is asked for below the graphics system.

#include "runtime/WzRxModule.h"

class WzGsModule : public WzRxModule
{
    WZ_RX_DECLARE_MEMBERS(WzGsModule)

    // A new device drawing into a bitmap, or null when the module makes none.
    virtual WzRxObjectPtr createBitmapDevice() = 0;
};
