/*
 * Serves rows straight from the caller's block, taken as tightly packed at 4 bytes per pixel, and
 * describes the layout of those bytes.
 */
#include "gi/raster/WzGiRasterImageBGRA32.h"

#include <cstring>

#include "runtime/errors/WzError.h"

WzGiRasterImagePtr WzGiRasterImageBGRA32::create(const WzGiImageBGRA32* pBlock, std::int32_t transparencyMode)
{
    return WzGiRasterImagePtr(new WzRxObjectImpl<WzGiRasterImageBGRA32>(pBlock, transparencyMode), kWzAttach);
}

void WzGiRasterImageBGRA32::scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const
{
    const std::uint64_t rows = pixelHeight();
    // The sum is taken in 64 bits: in 32, first = 0xFFFFFFFF with count = 2 would wrap to 1 and
    // pass. The range is checked even when there is nothing to copy.
    if (std::uint64_t(first) + count > rows) throw WzError(eInvalidInput);
    if (count == 0 || !pDestination) return;
    const std::uint8_t* pRows = scanLinesPointer();
    if (!pRows) throw WzError(eInvalidInput);
    const std::uint64_t line = 4ull * pixelWidth();
    std::memcpy(pDestination, pRows + line * first, std::size_t(line * count));
}

const std::uint8_t* WzGiRasterImageBGRA32::scanLinesPointer() const
{
    return reinterpret_cast<const std::uint8_t*>(m_block.image());
}

WzGiRasterImage::PixelFormat WzGiRasterImageBGRA32::bgraFormat() noexcept
{
    PixelFormat f;
    f.blueOffset = 0, f.numBlueBits = 8;
    f.greenOffset = 8, f.numGreenBits = 8;
    f.redOffset = 16, f.numRedBits = 8;
    f.alphaOffset = 24, f.numAlphaBits = 8;
    f.bitsPerPixel = 32;
    return f;
}

WzRxObjectPtr WzGiRasterImageBGRA32::cloneObject() const
{
    // The constructor copies the description out of m_block, so the clone does not depend on this
    // object.
    return WzRxObjectPtr(create(&m_block, m_transparencyMode).get());
}
