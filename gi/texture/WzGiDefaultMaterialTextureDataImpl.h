#pragma once
// Texture data kept as a copy of the pixels; the device record is ignored.

#include <cstdint>

#include "gi/texture/WzGiMaterialTextureData.h"

class WzGiDefaultMaterialTextureDataImpl : public WzGiMaterialTextureData
{
    WZ_RX_DECLARE_MEMBERS(WzGiDefaultMaterialTextureDataImpl)

    void setTextureData(TextureDeviceInfo info, const BgraImageView& view) override;
    // Height = pixel count / width (0 for width 0).
    void textureData(WzArray<std::uint32_t>& pixels, std::uint32_t& width, std::uint32_t& height) const override;
    bool isValid() const override { return !m_pixels.isEmpty(); }

private:
    WzArray<std::uint32_t> m_pixels;
    std::uint32_t m_width = 0;
};

WzRxObjectPtr wzGiCreateDefaultMaterialTextureData();
