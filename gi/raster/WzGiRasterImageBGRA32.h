#pragma once
// A raster image over a caller's block of blue-green-red-alpha pixels, which
// it neither copies nor frees: the caller keeps the pixels alive while the
// image (or a clone of it) is in use. The description of the block (size and
// pixel pointer) is kept by value, so it may be a temporary.

#include <cstdint>

#include "gi/WzGiImageBGRA32.h"
#include "gi/raster/WzGiRasterImageParam.h"

class WzGiRasterImageBGRA32 : public WzGiRasterImageParam
{
public:
    WzGiRasterImageBGRA32() = default;
    WzGiRasterImageBGRA32(const WzGiImageBGRA32* pBlock, std::int32_t transparencyMode) noexcept
        : m_block(pBlock ? *pBlock : WzGiImageBGRA32()), m_transparencyMode(transparencyMode)
    {
    }
    // A new counted image over the block.
    static WzGiRasterImagePtr create(const WzGiImageBGRA32* pBlock, std::int32_t transparencyMode = 2);

    std::uint32_t pixelWidth() const override { return m_block.width(); }
    std::uint32_t pixelHeight() const override { return m_block.height(); }
    std::uint32_t colorDepth() const override { return 32; }
    std::uint32_t numColors() const override { return 0; }
    std::uint32_t color(std::uint32_t) const override { return 0xFF000000u; }
    std::uint32_t paletteDataSize() const override { return 0; }
    void paletteData(std::uint8_t*) const override {}
    // Rows first .. first + count - 1; WzError 5 past the rows.
    void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const override;
    const std::uint8_t* scanLinesPointer() const override;
    PixelFormat pixelFormat() const override { return bgraFormat(); }
    std::uint32_t scanLinesAlignment() const override { return 4; }
    std::uint32_t scanLineSize() const override { return 4u * m_block.width(); }
    // Images a drawable hands over as pixels.
    std::int32_t imageSource() const override { return 11; }
    std::int32_t transparencyMode() const override { return m_transparencyMode; }
    // Only the transparency mode is stored.
    std::uint32_t supportedParams() const override { return kTransparencyMode; }
    void setImageSource(std::int32_t) override {}
    void setSourceFileName(const WzString&) override {}
    void setTransparencyMode(std::int32_t mode) override { m_transparencyMode = mode; }
    // Blue at bit 0, green 8, red 16, alpha 24, 8 bits each.
    static PixelFormat bgraFormat() noexcept;
    // The clone is a new image over the same block.
    WzRxObjectPtr cloneObject() const override;

    const WzGiImageBGRA32* block() const noexcept { return &m_block; }

private:
    WzGiImageBGRA32 m_block;
    std::int32_t m_transparencyMode = 2;
};
