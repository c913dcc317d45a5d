#pragma once
// The extension through which a drawing context loads the image files its
// drawables name (registered by the graphics interface module; a context
// class attaches its own loader).

#include <cstdint>

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzString;

class WzGiRasterImageLoaderPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiRasterImageLoaderPE)

    // The image (a raster image object) of the file, looked up for the
    // database (null: the name as given); null when nothing loads.
    virtual WzRxObjectPtr loadImageFile(const WzString& fileName, WzRxObject* pDatabase,
                                        std::int32_t hint) const = 0;
};
