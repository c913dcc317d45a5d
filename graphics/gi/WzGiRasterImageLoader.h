#pragma once
// Loads the image a drawable names, for a drawing context: the context's
// loader extension finds the file by the drawing's folder rules. Registered
// by the graphics interface module; it creates nothing until the loader is
// built, and callers then draw no image.

#include <cstdint>

#include "graphics/gi/WzGiRasterImage.h"
#include "runtime/WzRxClass.h"

class WzGiContext;
class WzString;

class WzGiRasterImageLoader : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiRasterImageLoader)

    // The image of the named file (null when nothing loads); the hint is
    // handed to the file search unchanged.
    virtual WzGiRasterImagePtr load(const WzString& fileName, WzGiContext* pContext, std::int32_t hint) = 0;
};
