#pragma once
// The conversion extension the raster processor attaches to the raster image
// class: a copy of an image in another pixel layout, with brightness,
// contrast and fade applied.

#include "gi/WzGiRasterImage.h"

class WzRasterConvertPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRasterConvertPE)

    // The converted copy, or null when the image cannot be converted.
    virtual WzGiRasterImagePtr convertImage(const WzGiRasterImage* pImage,
                                            const WzRasterConvertSettings& settings) const = 0;
};
