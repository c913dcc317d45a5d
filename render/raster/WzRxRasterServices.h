#pragma once
// The raster services module ("RxRasterServices") as the drawing context
// uses it: loading an image file. The image readers live with that module.

#include "runtime/objects/WzRxModule.h"

class WzString;

class WzRxRasterServices : public WzRxModule
{
    WZ_RX_DECLARE_MEMBERS(WzRxRasterServices)

    // The loaded image (a raster image object), or null.
    virtual WzRxObjectPtr loadRasterImage(const WzString& path) = 0;
};
