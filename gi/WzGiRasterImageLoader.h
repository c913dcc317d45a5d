#pragma once
// Loads the image a drawable names, for a drawing context: through the
// loader extension of the loader itself or, else, of the context's class,
// which finds the file by the drawing's folder rules. Without an extension
// nothing loads: a name is never handed to the raster services unsearched.

#include <cstdint>

#include "gi/WzGiRasterImage.h"
#include "runtime/objects/WzRxClass.h"

class WzGiContext;
class WzString;

class WzGiRasterImageLoader : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiRasterImageLoader)

    // The image of the named file (null when nothing loads); the hint is
    // handed to the file search unchanged.
    virtual WzGiRasterImagePtr load(const WzString& fileName, WzGiContext* pContext, std::int32_t hint);
};

// Creation function of the registered loader class.
WzRxObjectPtr wzGiCreateRasterImageLoader();
