/*
 * Reads, writes and samples pixels by column and row in a block of scan lines whose size and depth
 * setLayout gives. Reads and writes go through m_pData, which points either into the held image's
 * scan lines or into m_pBytes, the private bytes that fetchPixels sizes. The layout must be set
 * before fetchPixels, which works out the byte count from it, and m_pData must be renewed whenever
 * m_pBytes changes.
 */
#include "gi/raster/WzGiRasterImagePixelsAccessor.h"

#include <algorithm>
#include <cmath>

void WzGiRasterImagePixelsAccessor::setLayout(std::int32_t width, std::int32_t height, std::int32_t bitsPerPixel,
                                              std::int32_t scanLineSize) noexcept
{
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bitsPerPixel;
    m_scanLineSize = scanLineSize;
}

WzRxObjectPtr WzGiRasterImagePixelsAccessor::cloneObject() const
{
    auto pClone = WzRxObjectImpl<WzGiRasterImagePixelsAccessor>::createObject();
    // The clone holds the same image, not a copy of it. This comes before copyAccessorState, which
    // asks the clone's held image for its scan lines when there are no private bytes.
    pClone->setOriginal(wrappedImage());
    copyAccessorState(*pClone);
    return WzRxObjectPtr(pClone.get());
}

void WzGiRasterImagePixelsAccessor::fetchPixels() const
{
    // A negative size counts as 0, and the product is taken in 64 bits so that it does not wrap.
    const std::uint64_t size = std::uint64_t(m_scanLineSize > 0 ? m_scanLineSize : 0) *
                               std::uint64_t(m_height > 0 ? m_height : 0);
    // Bytes that another accessor also holds are copied first, so that the resize does not move
    // them under its m_pData.
    if (!m_pBytes || m_pBytes.use_count() > 1)
        m_pBytes = std::make_shared<std::vector<std::uint8_t>>(m_pBytes ? *m_pBytes : std::vector<std::uint8_t>());
    m_pBytes->resize(static_cast<std::size_t>(size));
    // The resize may have moved the bytes, so the pointer is taken anew; null for an empty layout
    // makes pixelAt answer 0.
    m_pData = size ? m_pBytes->data() : nullptr;
}

void WzGiRasterImagePixelsAccessor::copyAccessorState(WzGiRasterImagePixelsAccessor& target) const
{
    target.setLayout(m_width, m_height, m_bitsPerPixel, m_scanLineSize);
    target.m_pBytes = m_pBytes;
    if (target.hasOwnBytes())
    {
        // Unshared: the target may write its copy.
        target.m_pBytes = std::make_shared<std::vector<std::uint8_t>>(*m_pBytes);
        target.m_pData = target.m_pBytes->data();
    }
    else
    {
        const WzGiRasterImage* pHeld = target.wrappedImage();
        target.m_pData = pHeld ? const_cast<std::uint8_t*>(pHeld->scanLinesPointer()) : nullptr;
    }
}

std::uint32_t WzGiRasterImagePixelsAccessor::pixelAt(std::int64_t column, std::int64_t row) const noexcept
{
    if (!m_pData || column < 0 || column >= m_width || row < 0 || row >= m_height) return 0;
    const std::uint8_t* p = m_pData + row * std::int64_t(m_scanLineSize);
    switch (m_bitsPerPixel)
    {
    // The leftmost pixel is the highest bit: column 10 is in byte 1, shifted right by 7 - 2 = 5.
    case 1: return (p[column / 8] >> (7 - column % 8)) & 1u;
    // Even columns take the high half: columns 2 and 3 share byte 1.
    case 4: return column % 2 ? p[column / 2] & 0x0Fu : p[column / 2] >> 4;
    case 8: return p[column];
    case 16: p += 2 * column; return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8;
    case 24:
        p += 3 * column;
        // The top byte, which 24 bits do not store, reads as 255.
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | 0xFF000000u;
    case 32:
        p += 4 * column;
        return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
               std::uint32_t(p[3]) << 24;
    default: return 0;
    }
}

void WzGiRasterImagePixelsAccessor::writePixel(std::int64_t column, std::int64_t row,
                                               std::uint32_t value) const noexcept
{
    if (!m_pData || column < 0 || column >= m_width || row < 0 || row >= m_height) return;
    std::uint8_t* p = m_pData + row * std::int64_t(m_scanLineSize);
    switch (m_bitsPerPixel)
    {
    case 1:
    {
        const int shift = 7 - int(column % 8);
        // The bit is cleared before the new one goes in, so the other seven pixels stay.
        p[column / 8] = std::uint8_t((p[column / 8] & ~(1u << shift)) | ((value & 1u) << shift));
        break;
    }
    case 4:
        if (column % 2)
            p[column / 2] = std::uint8_t((p[column / 2] & 0xF0u) | (value & 0x0Fu));
        else
            p[column / 2] = std::uint8_t((p[column / 2] & 0x0Fu) | (value & 0x0Fu) << 4);
        break;
    case 8: p[column] = std::uint8_t(value); break;
    case 16:
        p += 2 * column;
        p[0] = std::uint8_t(value);
        p[1] = std::uint8_t(value >> 8);
        break;
    case 24:
        p += 3 * column;
        p[0] = std::uint8_t(value);
        p[1] = std::uint8_t(value >> 8);
        p[2] = std::uint8_t(value >> 16);
        break;
    case 32:
        p += 4 * column;
        for (int i = 0; i < 4; ++i) p[i] = std::uint8_t(value >> (8 * i));
        break;
    default: break;
    }
}

std::uint32_t WzGiRasterImagePixelsAccessor::samplePixel(double x, double y) const noexcept
{
    // Non-finite positions (degenerate mappings) read 0; so do positions
    // beyond what a 64-bit index holds.
    if (!(std::fabs(x) < 1e18) || !(std::fabs(y) < 1e18)) return 0;
    const std::int64_t ix = static_cast<std::int64_t>(x);
    const std::int64_t iy = static_cast<std::int64_t>(y);
    // Shallow pixels are not split into 8-bit channels, so they are picked and not blended.
    if (m_bitsPerPixel < 24) return pixelAt(ix, iy);
    if (ix < 0 || ix >= m_width || iy < 0 || iy >= m_height) return 0;
    // A neighbour past the last column or row reads 0 from pixelAt and needs no test here.
    const std::uint32_t e = pixelAt(ix, iy), f = pixelAt(ix + 1, iy);
    const std::uint32_t g = pixelAt(ix, iy + 1), h = pixelAt(ix + 1, iy + 1);
    // Positions truncate toward zero, so the half pixel before the first row
    // or column reads that row or column: its fraction counts as 0.
    const double fx = std::clamp(x - double(ix), 0.0, 1.0), fy = std::clamp(y - double(iy), 0.0, 1.0);
    // Shares of 256: fx = 0.5 and fy = 0.25 give 96, 96, 32 and 32. Each is rounded down, so
    // together they never pass 256 and a channel never passes 255.
    const std::uint32_t we = std::uint32_t((1.0 - fx) * (1.0 - fy) * 256.0);
    const std::uint32_t wf = std::uint32_t(fx * (1.0 - fy) * 256.0);
    const std::uint32_t wg = std::uint32_t((1.0 - fx) * fy * 256.0);
    const std::uint32_t wh = std::uint32_t(fx * fy * 256.0);
    std::uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8)
    {
        const std::uint32_t sum = we * ((e >> shift) & 0xFFu) + wf * ((f >> shift) & 0xFFu) +
                                  wg * ((g >> shift) & 0xFFu) + wh * ((h >> shift) & 0xFFu);
        result |= ((sum / 256u) & 0xFFu) << shift;
    }
    return result;
}
