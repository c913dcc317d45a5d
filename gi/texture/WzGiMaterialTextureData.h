#pragma once
// The pixels a renderer takes for one texture, made from an image file, a
// raster image or a procedural texture by a texture entry.

#include <cstdint>

#include "gi/texture/WzGiTextureRecords.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"

class WzGiMaterialTextureData : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiMaterialTextureData)

    virtual void setTextureData(TextureDeviceInfo info, const BgraImageView& view) = 0;
    // Empties the array, then appends every pixel.
    virtual void textureData(WzArray<std::uint32_t>& pixels, std::uint32_t& width, std::uint32_t& height) const = 0;
    virtual bool isValid() const = 0;
};
using WzGiMaterialTextureDataPtr = WzSmartPtr<WzGiMaterialTextureData>;
