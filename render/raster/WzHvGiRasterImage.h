#pragma once
// An image file read into memory: rows bottom row first, each padded to 4
// bytes, pixels in blue, green, red (, alpha) order, palette entries of 4
// bytes (blue, green, red, reserved).

#include <cstdint>
#include <vector>

#include "gi/WzGiRasterImage.h"
#include "runtime/text/WzString.h"

namespace wz::platform
{
struct WzDecodedImage;
}

class WzHvGiRasterImage : public WzGiRasterImage
{
public:
    // Takes the decoded picture's buffers.
    explicit WzHvGiRasterImage(wz::platform::WzDecodedImage&& image);

    std::uint32_t pixelWidth() const override { return m_width; }
    std::uint32_t pixelHeight() const override { return m_height; }
    std::uint32_t colorDepth() const override { return m_bitsPerPixel; }
    std::uint32_t numColors() const override { return std::uint32_t(m_palette.size() / 4); }
    // b, g, r, a of the entry as a << 24 | b << 16 | g << 8 | r;
    // WzError_InvalidIndex past the palette.
    std::uint32_t color(std::uint32_t index) const override;
    std::uint32_t paletteDataSize() const override { return std::uint32_t(m_palette.size()); }
    void paletteData(std::uint8_t* pBytes) const override;
    void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const override;
    const std::uint8_t* scanLinesPointer() const override { return m_pixels.data(); }
    PixelFormat pixelFormat() const override;
    std::uint32_t scanLinesAlignment() const override { return 4; }

    // Pixels per metre when resolutionUnit() is 3.
    std::int32_t resolution(double& x, double& y) const noexcept
    {
        x = m_xResolution;
        y = m_yResolution;
        return m_resolutionUnit;
    }
    std::int32_t alphaMode() const noexcept { return m_alphaMode; }
    std::int32_t defaultResolution(double& x, double& y) const override { return resolution(x, y); }
    std::int32_t imageSource() const override { return m_imageSource; }
    WzString sourceFileName() const override { return m_sourceFileName; }
    void setImageSource(std::int32_t source) noexcept { m_imageSource = source; }
    void setSourceFileName(const WzString& name) { m_sourceFileName = name; }

private:
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint16_t m_bitsPerPixel = 0;
    double m_xResolution = 0.0;
    double m_yResolution = 0.0;
    std::int32_t m_resolutionUnit = 0;
    std::vector<std::uint8_t> m_pixels;
    std::vector<std::uint8_t> m_palette;
    std::int32_t m_imageSource = -1;
    WzString m_sourceFileName;
    std::int32_t m_alphaMode = -1;
};
