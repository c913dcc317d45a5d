/*
 * Holds the pairs, the caching mode and the loader extension that the find, store and load methods
 * share. The private isCacheable reads the mode on behalf of the texture-object methods, while the
 * pairs can also be walked by index whatever the mode is.
 */
#pragma once
// The texture manager over a list of pairs in insertion order; lookups
// stop at the first stored texture equal to the one asked for.

#include <cstdint>
#include <vector>

#include "gi/texture/WzGiMaterialTextureManager.h"

class WzGiMaterialTextureManagerImpl : public WzGiMaterialTextureManager
{
public:
    // Leaves stored pairs alone. After a switch to kCacheNone, finds come back empty although
    // pairCount and textureAt still show the pairs, and switching back makes them findable again.
    void setCachingMode(std::int32_t mode) override { m_cachingMode = mode; }
    std::int32_t cachingMode() const override { return m_cachingMode; }
    void setLoaderExt(WzGiMaterialTextureLoaderExt* pExtension) override
    {
        // A null extension leaves loads with nothing but the stored pairs.
        m_pLoaderExt = WzGiMaterialTextureLoaderExtPtr(pExtension);
    }
    WzGiMaterialTextureLoaderExtPtr loaderExt() const override { return m_pLoaderExt; }

    WzGiMaterialTextureDataPtr findByFileName(const WzString& fileName) const override;
    WzGiMaterialTextureDataPtr findByTexture(const WzGiMaterialTexture* pTexture) const override;
    WzGiMaterialTextureDataPtr findByMaterialMap(const WzGiMaterialMapRecord& map) const override;
    WzGiMaterialTextureDataPtr loadByFileName(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                              WzGiContext* pContext, WzGiMaterialTextureEntry* pEntry,
                                              const WzString& fileName) override;
    WzGiMaterialTextureDataPtr loadByTexture(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                             WzGiContext* pContext, WzGiMaterialTextureEntry* pEntry,
                                             const WzGiMaterialTexture* pTexture) override;
    WzGiMaterialTextureDataPtr loadByMaterialMap(TextureDeviceInfo info, const WzRxClass* pDataClass,
                                                 WzGiContext* pContext, WzGiMaterialTextureEntry* pEntry,
                                                 const WzGiMaterialMapRecord& map) override;
    void storeByFileName(const WzString& fileName, WzGiMaterialTextureData* pData) override;
    void storeByTexture(const WzGiMaterialTexture* pTexture, WzGiMaterialTextureData* pData) override;
    void storeByMaterialMap(const WzGiMaterialMapRecord& map, WzGiMaterialTextureData* pData) override;
    bool containsTextureData(const WzGiMaterialTextureData* pData) const override;
    void removeTextureData(const WzGiMaterialTextureData* pData) override;
    void clear() override { m_pairs.clear(); }
    // Valid indices run from 0 to this count minus one; removeTextureData and clear make earlier
    // ones stale.
    std::uint32_t pairCount() const override { return std::uint32_t(m_pairs.size()); }
    WzGiMaterialTexturePtr textureAt(std::uint32_t index) const override;
    WzGiMaterialTextureDataPtr textureDataAt(std::uint32_t index) const override;

private:
    struct Pair
    {
        // The key, compared with isEqualTo. If a stored texture were changed from outside, its
        // pair would answer to the new state.
        WzGiMaterialTexturePtr texture;
        WzGiMaterialTextureDataPtr data;
    };
    bool isCacheable(const WzGiMaterialTexture* pTexture) const;

    std::int32_t m_cachingMode = kCacheImages;
    WzGiMaterialTextureLoaderExtPtr m_pLoaderExt;
    // No two textures here were equal when stored, because storeByTexture replaces the data of an
    // equal one instead of adding a pair.
    std::vector<Pair> m_pairs;
};

WzRxObjectPtr wzGiCreateMaterialTextureManager();
