/*
 * Holds the state one texture entry keeps between loads: the current data and the settings for
 * generated textures. Setters only store values; the next procedural load reads them, and data
 * already held does not change. Each load that gets as far as new or shared data replaces the
 * pointer as a whole.
 */
#pragma once
// The texture entry: its data, the size and scale of generated textures,
// and its loads.

#include <cstdint>

#include "gi/texture/WzGiMaterialTextureEntry.h"

class WzGiRasterImage;

class WzGiMaterialTextureEntryImpl : public WzGiMaterialTextureEntry
{
public:
    WzGiMaterialTextureDataPtr textureData() const override { return m_pData; }
    // False both before any data is set and when the data held reports itself invalid.
    bool isValid() const override { return m_pData && m_pData->isValid(); }
    std::int32_t width() const override { return m_width; }
    // Any value is accepted here; the range is checked when a procedural texture is loaded.
    void setWidth(std::int32_t width) override { m_width = width; }
    std::int32_t height() const override { return m_height; }
    void setHeight(std::int32_t height) override { m_height = height; }
    void setSize(std::int32_t width, std::int32_t height) override
    {
        setWidth(width);
        setHeight(height);
    }
    double patternScale() const override { return m_patternScale; }
    void setPatternScale(double scale) override { m_patternScale = scale; }
    bool makeDitherPatternTexture(TextureDeviceInfo info, const WzRxClass* pDataClass, WzGiContext* pContext,
                                  double level) override;
    bool loadFromFile(TextureDeviceInfo info, const WzRxClass* pDataClass, WzGiContext* pContext,
                      const WzString& fileName, WzGiMaterialTextureManager* pManager) override;
    bool loadFromTexture(TextureDeviceInfo info, const WzRxClass* pDataClass, WzGiContext* pContext,
                         const WzGiMaterialTexture* pTexture, WzGiMaterialTextureManager* pManager) override;
    bool loadFromMaterialMap(TextureDeviceInfo info, const WzRxClass* pDataClass, WzGiContext* pContext,
                             const WzGiMaterialMapRecord& map, WzGiMaterialTextureManager* pManager) override;
    // Null leaves the entry without data, so isValid() is false afterwards.
    void setTextureData(WzGiMaterialTextureData* pData) override;

private:
    // New data of the class, held by the entry; null when it creates none.
    WzGiMaterialTextureData* createData(const WzRxClass* pDataClass);
    // The image's pixels into the data; false when they cannot be had.
    bool imageToData(TextureDeviceInfo info, const WzGiRasterImage& image);
    // Reached through loadFromTexture(), which has already found the texture to be procedural.
    // False when the size is not allowed or nothing can generate it.
    bool loadProcedural(TextureDeviceInfo info, const WzRxClass* pDataClass, const WzGiProceduralTexture& texture,
                        WzGiMaterialTextureManager* pManager, WzGiContext* pContext);

    WzGiMaterialTextureDataPtr m_pData;
    // Used for procedural textures only: files and raster images bring their own size, and the
    // dither pattern is always 8 x 8.
    std::int32_t m_width = 256;
    std::int32_t m_height = 256;
    // Handed to the generator as it is, without a range check here.
    double m_patternScale = 1.0;
};

WzRxObjectPtr wzGiCreateMaterialTextureEntry();
