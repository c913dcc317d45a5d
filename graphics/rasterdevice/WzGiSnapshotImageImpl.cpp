/*
 * Builds a picture of a requested output rectangle from whatever pixels a device callback
 * delivers. The snapshot routine settles the format first, because the depth it then passes to
 * setSize is the image's own. It clips the request to the output, asks the callback for the
 * remaining part only, and has copyRowsInto place those rows in the zeroed buffer. Pixels that
 * nobody delivers therefore stay zero.
 */
#include "graphics/rasterdevice/WzGiSnapshotImageImpl.h"

#include <algorithm>
#include <cstring>

#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"

std::uint32_t WzGiSnapshotImageImpl::color(std::uint32_t index) const
{
    if (index >= m_palette.size())
        throw WzError(eInvalidIndex);
    return m_palette[index];
}

void WzGiSnapshotImageImpl::paletteData(std::uint8_t* pBytes) const
{
    // An empty vector may hand out a null pointer, which memcpy must not be given even for zero
    // bytes. The caller's buffer must hold paletteDataSize() bytes.
    if (!m_palette.empty())
        std::memcpy(pBytes, m_palette.data(), m_palette.size() * 4);
}

void WzGiSnapshotImageImpl::scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const
{
    // The sum is taken in 64 bits: first 0xFFFFFFFF with count 2 would wrap to 1 in 32 bits and
    // pass the check.
    if (std::uint64_t(first) + count > m_height)
        throw WzError(eInvalidInput);
    const std::size_t line = scanLineSize();
    if (count)
        std::memcpy(pDestination, m_pixels.data() + line * first, line * count);
}

void WzGiSnapshotImageImpl::setDefaultFormat()
{
    m_depth = 24;
    m_format = PixelFormat{16, 8, 8, 8, 0, 8, 0, 0, 24};
    m_alignment = 4;
    m_palette.clear();
}

void WzGiSnapshotImageImpl::setArgbFormat()
{
    m_depth = 32;
    m_format = PixelFormat{16, 8, 8, 8, 0, 8, 24, 8, 32};
    m_alignment = 4;
    m_palette.clear();
}

void WzGiSnapshotImageImpl::copyFormatFrom(const WzGiRasterImage& image)
{
    m_depth = image.colorDepth();
    m_format = image.pixelFormat();
    m_alignment = image.scanLinesAlignment();
    m_palette.clear();
    // Deeper images keep the palette empty, so numColors() and paletteDataSize() are 0 for them.
    if (m_depth <= 8)
    {
        const std::uint32_t n = std::min<std::uint32_t>(image.numColors(), 256);
        for (std::uint32_t i = 0; i < n; ++i)
            m_palette.push_back(image.color(i));
    }
}

void WzGiSnapshotImageImpl::setSize(std::uint32_t width, std::uint32_t height, std::uint32_t depth)
{
    // The product is widened because 65536 by 65536 would wrap to 0 in 32 bits. The check comes
    // before any member is changed, so a refused size leaves the image as it was.
    if (std::uint64_t(width) * height > std::uint64_t(kMaxPixels) || depth > 64)
        throw WzError(eInvalidInput);
    m_width = width;
    m_height = height;
    m_depth = depth;
    m_pixels.clear();
    // The new depth is already stored here, so scanLineSize() is asked for the new layout. With a
    // zero side the buffer stays empty, which copyRowsInto tests for.
    if (width && height)
        m_pixels.assign(std::size_t(scanLineSize()) * height, 0);
}

void WzGiSnapshotImageImpl::copyRowsInto(std::int32_t offsetX, std::int32_t offsetY, const WzGiRasterImage& image)
{
    const std::uint32_t sourceWidth = image.pixelWidth(), sourceHeight = image.pixelHeight();
    if (!sourceWidth || !sourceHeight || m_pixels.empty())
        return;
    const std::size_t sourceLine = image.scanLineSize(), line = scanLineSize();
    std::vector<std::uint8_t> row(sourceLine);
    // Only the part that falls inside this image is written.
    const std::int64_t firstX = std::max<std::int64_t>(0, -std::int64_t(offsetX));
    // The source columns to copy are firstX up to, not including, endX. With offset -3, a source
    // 20 wide and this image 10 wide, they run from 3 to 13 and land in columns 0 to 9.
    const std::int64_t endX =
        std::min<std::int64_t>(sourceWidth, std::int64_t(m_width) - offsetX);
    for (std::uint32_t i = 0; i < sourceHeight; ++i)
    {
        const std::int64_t y = std::int64_t(offsetY) + i;
        // Rows that miss this image are skipped before they are read from the source.
        if (y < 0 || y >= m_height || firstX >= endX)
            continue;
        image.scanLines(row.data(), i, 1);
        std::uint8_t* pOut = m_pixels.data() + line * std::size_t(y);
        switch (m_depth)
        {
        case 1:
            for (std::int64_t x = firstX; x < endX; ++x)
            {
                // The leftmost pixel is the highest bit: x = 10 is read from byte 1 with a shift
                // of 5. Source and target bits are addressed separately, since the offset need not
                // be a multiple of 8.
                const bool bit = (row[std::size_t(x / 8)] >> (7 - x % 8)) & 1;
                const std::int64_t dx = x + offsetX;
                const std::uint8_t mask = static_cast<std::uint8_t>(0x80 >> (dx % 8));
                pOut[dx / 8] = bit ? (pOut[dx / 8] | mask) : (pOut[dx / 8] & ~mask);
            }
            break;
        case 4:
            for (std::int64_t x = firstX; x < endX; ++x)
            {
                // Even pixels sit in the high half of a byte, odd ones in the low half. The write
                // below keeps the neighbour's half of the target byte.
                const std::uint8_t nibble = (x % 2 ? row[std::size_t(x / 2)] : row[std::size_t(x / 2)] >> 4) & 0x0F;
                const std::int64_t dx = x + offsetX;
                std::uint8_t& out = pOut[dx / 2];
                out = dx % 2 ? static_cast<std::uint8_t>((out & 0xF0) | nibble)
                             : static_cast<std::uint8_t>((out & 0x0F) | nibble << 4);
            }
            break;
        case 8:
        case 16:
        case 24:
        case 32:
        {
            // With whole bytes per pixel the clipped columns are one contiguous run, so a single
            // copy per row is enough.
            const std::size_t bytes = m_depth / 8;
            std::memcpy(pOut + std::size_t(firstX + offsetX) * bytes, row.data() + std::size_t(firstX) * bytes,
                        std::size_t(endX - firstX) * bytes);
            break;
        }
        // Other depths, such as 2, copy nothing and leave the rows zero.
        default: break;
        }
    }
}

namespace {

WzGsDCRect wzGiNormalized(const WzGsDCRect& r)
{
    return WzGsDCRect{{std::min(r.m_min.x, r.m_max.x), std::min(r.m_min.y, r.m_max.y)},
                      {std::max(r.m_min.x, r.m_max.x), std::max(r.m_min.y, r.m_max.y)}};
}

} // namespace

WzSmartPtr<WzGiSnapshotImageImpl> wzGiSnapshot(WzGiSnapshotImageCallback& callback, const WzGsDCRect& rect,
                                               const WzGsDCRect& outputRect, const WzGsDCRect* pViewRect)
{
    auto pImage = WzSmartPtr<WzGiSnapshotImageImpl>(WzRxObjectImpl<WzGiSnapshotImageImpl>::createObject());
    if (const WzGiRasterImagePtr pTarget = callback.makeSnapshotImage())
        pImage->copyFormatFrom(*pTarget);
    else
        pImage->setDefaultFormat();
    const WzGsDCRect asked = wzGiNormalized(rect);
    // Two 32-bit corners can lie further apart than 32 signed bits hold, so the sides are measured
    // in 64 bits.
    const std::int64_t width = std::int64_t(asked.m_max.x) - asked.m_min.x;
    const std::int64_t height = std::int64_t(asked.m_max.y) - asked.m_min.y;
    if (width <= 0 || height <= 0 || width > UINT32_MAX || height > UINT32_MAX)
        throw WzError(eInvalidInput);
    pImage->setSize(static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height), pImage->colorDepth());
    const WzGsDCRect output = wzGiNormalized(outputRect);
    WzGsDCRect r{{std::max(asked.m_min.x, output.m_min.x), std::max(asked.m_min.y, output.m_min.y)},
                 {std::min(asked.m_max.x, output.m_max.x), std::min(asked.m_max.y, output.m_max.y)}};
    if (pViewRect)
    {
        const WzGsDCRect view = wzGiNormalized(*pViewRect);
        r = WzGsDCRect{{std::max(r.m_min.x, view.m_min.x), std::max(r.m_min.y, view.m_min.y)},
                       {std::min(r.m_max.x, view.m_max.x), std::min(r.m_max.y, view.m_max.y)}};
    }
    // Without overlap the zeroed image is the answer and the callback is not asked for pixels.
    if (r.m_min.x >= r.m_max.x || r.m_min.y >= r.m_max.y)
        return pImage;
    // The clipped corner is never below the requested one, so the offsets are not negative. A
    // request from 0 to 100 on an output from 20 to 80 puts the pixels at offset 20.
    const std::int32_t offsetX = static_cast<std::int32_t>(std::int64_t(r.m_min.x) - asked.m_min.x);
    const std::int32_t offsetY = static_cast<std::int32_t>(std::int64_t(r.m_min.y) - asked.m_min.y);
    const bool partial = !(r == output);
    const WzGiRasterImagePtr pPixels = callback.grabScreenRect(r, partial);
    if (pPixels && pPixels->pixelWidth() && pPixels->pixelHeight())
        pImage->copyRowsInto(offsetX, offsetY, *pPixels);
    return pImage;
}
