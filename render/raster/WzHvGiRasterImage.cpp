/*
 * Owns a decoded picture and hands out its rows, palette and layout. The constructor moves the
 * decoder's buffers in instead of copying them, and scanLines relies on the pixel buffer covering
 * m_height rows of scanLineSize() bytes.
 */
#include "render/raster/WzHvGiRasterImage.h"

#include <cstring>

#include "platform/imagefile/WzImageDecode.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"

WzHvGiRasterImage::WzHvGiRasterImage(wz::platform::WzDecodedImage&& image)
    : m_width(image.width), m_height(image.height), m_bitsPerPixel(image.bitsPerPixel),
      m_xResolution(image.xResolution), m_yResolution(image.yResolution), m_resolutionUnit(image.resolutionUnit),
      m_pixels(std::move(image.pixels)), m_palette(std::move(image.palette)), m_alphaMode(image.alphaMode)
{
}

std::uint32_t WzHvGiRasterImage::color(std::uint32_t index) const
{
    // The sum is taken in 64 bits because index 0x40000000 times 4 would wrap to 0 in 32 bits and
    // pass the test.
    if (std::uint64_t(index) * 4 + 4 > m_palette.size()) throw WzError_InvalidIndex();
    const std::uint8_t* p = m_palette.data() + std::size_t(index) * 4;
    return std::uint32_t(p[3]) << 24 | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
}

void WzHvGiRasterImage::paletteData(std::uint8_t* pBytes) const
{
    if (!m_palette.empty()) std::memcpy(pBytes, m_palette.data(), m_palette.size());
}

void WzHvGiRasterImage::scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const
{
    if (std::uint64_t(first) + count > m_height) throw WzError(eInvalidInput);
    const std::size_t line = scanLineSize();
    if (count) std::memcpy(pDestination, m_pixels.data() + line * first, line * count);
}

WzGiRasterImage::PixelFormat WzHvGiRasterImage::pixelFormat() const
{
    // A palette decides before the depth does: the layout then describes the 4-byte palette
    // entries, not the pixels.
    if (!m_palette.empty()) return PixelFormat{16, 8, 8, 8, 0, 8, 24, 8, 32};
    switch (m_bitsPerPixel)
    {
    case 16: return PixelFormat{10, 5, 5, 5, 0, 5, 0, 0, 16};
    case 24: return PixelFormat{16, 8, 8, 8, 0, 8, 0, 0, 24};
    case 32: return PixelFormat{16, 8, 8, 8, 0, 8, 24, 8, 32};
    default: return PixelFormat{};
    }
}
