#pragma once
// A cache pairing texture descriptions with the texture data made from
// them, so that entries asking for one texture share one data object; it
// may hand loading to a renderer's loader extension. It never loads files.

#include <cstdint>

#include "gi/WzGiMaterialTraits.h"
#include "gi/texture/WzGiMaterialTextureData.h"
#include "gi/texture/WzGiMaterialTextureLoaderExt.h"
#include "runtime/objects/WzRxClass.h"

class WzGiContext;
class WzGiMaterialTextureEntry;

class WzGiMaterialTextureManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiMaterialTextureManager)

    enum CachingMode : std::int32_t
    {
        kCacheImages = 0,  // image-file and raster-image textures, maps by file name
        kCacheAll = 1,     // every texture, maps by their texture object
        kCacheNone = 2
    };
    virtual void setCachingMode(std::int32_t mode) = 0;
    virtual std::int32_t cachingMode() const = 0;
    virtual void setLoaderExt(WzGiMaterialTextureLoaderExt* pExtension) = 0;
    virtual WzGiMaterialTextureLoaderExtPtr loaderExt() const = 0;

    virtual WzGiMaterialTextureDataPtr findByFileName(const WzString& fileName) const = 0;
    virtual WzGiMaterialTextureDataPtr findByTexture(const WzGiMaterialTexture* pTexture) const = 0;
    virtual WzGiMaterialTextureDataPtr findByMaterialMap(const WzGiMaterialMapRecord& map) const = 0;
    virtual WzGiMaterialTextureDataPtr loadByFileName(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                                      WzGiContext* pContext, WzGiMaterialTextureEntry* pEntry,
                                                      const WzString& fileName) = 0;
    virtual WzGiMaterialTextureDataPtr loadByTexture(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                                     WzGiContext* pContext, WzGiMaterialTextureEntry* pEntry,
                                                     const WzGiMaterialTexture* pTexture) = 0;
    virtual WzGiMaterialTextureDataPtr loadByMaterialMap(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                                         WzGiContext* pContext, WzGiMaterialTextureEntry* pEntry,
                                                         const WzGiMaterialMapRecord& map) = 0;
    virtual void storeByFileName(const WzString& fileName, WzGiMaterialTextureData* pData) = 0;
    virtual void storeByTexture(const WzGiMaterialTexture* pTexture, WzGiMaterialTextureData* pData) = 0;
    virtual void storeByMaterialMap(const WzGiMaterialMapRecord& map, WzGiMaterialTextureData* pData) = 0;
    virtual bool containsTextureData(const WzGiMaterialTextureData* pData) const = 0;
    virtual void removeTextureData(const WzGiMaterialTextureData* pData) = 0;
    virtual void clear() = 0;
    virtual std::uint32_t pairCount() const = 0;
    // WzError_InvalidIndex at or past the pair count.
    virtual WzGiMaterialTexturePtr textureAt(std::uint32_t index) const = 0;
    virtual WzGiMaterialTextureDataPtr textureDataAt(std::uint32_t index) const = 0;
};
using WzGiMaterialTextureManagerPtr = WzSmartPtr<WzGiMaterialTextureManager>;
