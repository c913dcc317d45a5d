#pragma once
// The description of an image without its pixels: size, depth, palette,
// pixel format, resolution and source parameters. It tells a conversion the
// layout its result is to have, and copies another image's description.

#include <cstdint>
#include <vector>

#include "gi/raster/WzGiRasterImageParam.h"

class WzGiRasterImageDesc : public WzGiRasterImageParam
{
public:
    static WzSmartPtr<WzGiRasterImageDesc> create(std::uint32_t width, std::uint32_t height,
                                                  std::int32_t units = 0, double xPerUnit = 0.0,
                                                  double yPerUnit = 0.0);
    // Everything of the image but its pixels; its palette is copied.
    static WzSmartPtr<WzGiRasterImageDesc> create(const WzGiRasterImage& image);

    void setPixelWidth(std::uint32_t width) noexcept { m_width = width; }
    void setPixelHeight(std::uint32_t height) noexcept { m_height = height; }
    void setColorDepth(std::uint32_t depth) noexcept { m_colorDepth = depth; }
    void setScanLinesAlignment(std::uint32_t alignment) noexcept { m_alignment = alignment; }
    void setResolution(std::int32_t units, double xPerUnit, double yPerUnit) noexcept
    {
        m_units = units, m_xPerUnit = xPerUnit, m_yPerUnit = yPerUnit;
    }
    PixelFormat& pixelFormatRef() noexcept { return m_format; }
    // A size whose two low bits are 01 copies size - 1 bytes, owned by the
    // descriptor; any other size refers to the caller's bytes, which must
    // then outlive the descriptor.
    void setPalette(std::uint32_t size, const std::uint8_t* pData);

    std::uint32_t pixelWidth() const override { return m_width; }
    std::uint32_t pixelHeight() const override { return m_height; }
    std::int32_t defaultResolution(double& xPerUnit, double& yPerUnit) const override
    {
        xPerUnit = m_xPerUnit, yPerUnit = m_yPerUnit;
        return m_units;
    }
    std::uint32_t colorDepth() const override { return m_colorDepth; }
    // Palette bytes x 8 / bits per pixel of the pixel format.
    std::uint32_t numColors() const override;
    // Red in the low byte; WzError_InvalidIndex past the palette.
    std::uint32_t color(std::uint32_t index) const override;
    std::uint32_t paletteDataSize() const override;
    void paletteData(std::uint8_t* pBytes) const override;
    // A description holds no pixels: WzError 4.
    void scanLines(std::uint8_t*, std::uint32_t, std::uint32_t) const override;
    const std::uint8_t* scanLinesPointer() const override { return nullptr; }
    PixelFormat pixelFormat() const override { return m_format; }
    std::uint32_t scanLinesAlignment() const override { return m_alignment; }
    std::int32_t imageSource() const override { return m_source; }
    WzString sourceFileName() const override { return m_fileName; }
    std::int32_t transparencyMode() const override { return m_transparencyMode; }

    std::uint32_t supportedParams() const override { return kImageSource | kTransparencyMode | kSourceFileName; }
    void setImageSource(std::int32_t source) override { m_source = source; }
    void setSourceFileName(const WzString& fileName) override { m_fileName = fileName; }
    void setTransparencyMode(std::int32_t mode) override { m_transparencyMode = mode; }

    // An owned palette is copied, a referred one shared.
    WzRxObjectPtr cloneObject() const override;

private:
    const std::uint8_t* paletteBytes() const noexcept { return m_ownsPalette ? m_palette.data() : m_pPalette; }

    std::uint32_t m_width = 0, m_height = 0;
    std::uint32_t m_colorDepth = 0;
    std::uint32_t m_paletteSize = 0;  // as given to setPalette
    std::uint32_t m_alignment = 1;
    PixelFormat m_format;
    std::int32_t m_units = 0;
    double m_xPerUnit = 0.0, m_yPerUnit = 0.0;
    bool m_ownsPalette = false;
    std::vector<std::uint8_t> m_palette;
    const std::uint8_t* m_pPalette = nullptr;
    std::int32_t m_source = -1;
    std::int32_t m_transparencyMode = -1;
    WzString m_fileName;
};
