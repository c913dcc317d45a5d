#pragma once
// One texture of a material as a block of pixels: loaded from an image file
// (through the confined file search only), a raster image, a procedural
// texture or a dither pattern, optionally through a texture manager that
// shares what it loaded before.

#include <cstdint>

#include "gi/WzGiMaterialTraits.h"
#include "gi/texture/WzGiMaterialTextureData.h"
#include "runtime/objects/WzRxClass.h"

class WzGiContext;
class WzGiMaterialTextureManager;

class WzGiMaterialTextureEntry : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiMaterialTextureEntry)

    virtual WzGiMaterialTextureDataPtr textureData() const = 0;
    virtual bool isValid() const = 0;
    // Pixel size of procedural and pattern textures (256 x 256 by default).
    virtual std::int32_t width() const = 0;
    virtual void setWidth(std::int32_t width) = 0;
    virtual std::int32_t height() const = 0;
    virtual void setHeight(std::int32_t height) = 0;
    virtual void setSize(std::int32_t width, std::int32_t height) = 0;
    virtual double patternScale() const = 0;
    virtual void setPatternScale(double scale) = 0;
    // An 8 x 8 black and white pattern of the level (0 to about 1).
    virtual bool makeDitherPatternTexture(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                          WzGiContext* pContext, double level) = 0;
    virtual bool loadFromFile(TextureDeviceInfo info, const WzRxClass* pDataClass, WzGiContext* pContext,
                              const WzString& fileName, WzGiMaterialTextureManager* pManager) = 0;
    virtual bool loadFromTexture(TextureDeviceInfo info, const WzRxClass* pDataClass, WzGiContext* pContext,
                                 const WzGiMaterialTexture* pTexture, WzGiMaterialTextureManager* pManager) = 0;
    virtual bool loadFromMaterialMap(TextureDeviceInfo info, const WzRxClass* pDataClass, WzGiContext* pContext,
                                     const WzGiMaterialMapRecord& map, WzGiMaterialTextureManager* pManager) = 0;
    virtual void setTextureData(WzGiMaterialTextureData* pData) = 0;
};
using WzGiMaterialTextureEntryPtr = WzSmartPtr<WzGiMaterialTextureEntry>;

// Most pixels a texture may have, as an image file may: larger sizes load
// nothing.
inline constexpr std::uint64_t kWzGiMaxTexturePixels = std::uint64_t(1) << 28;
