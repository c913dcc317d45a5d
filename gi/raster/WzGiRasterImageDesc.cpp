/*
 * Describes an image without holding pixels: size, resolution, format and palette can be queried,
 * while asking for scan lines throws. A description is built from plain numbers or filled from
 * another image. The palette is either an owned copy or a borrowed pointer; when owned, its stored
 * size is one greater than the byte count, which the size query takes off again before colours are
 * counted or read.
 */
#include "gi/raster/WzGiRasterImageDesc.h"

#include <cstring>

#include "runtime/errors/WzError.h"

WzSmartPtr<WzGiRasterImageDesc> WzGiRasterImageDesc::create(std::uint32_t width, std::uint32_t height,
                                                            std::int32_t units, double xPerUnit, double yPerUnit)
{
    auto p = WzRxObjectImpl<WzGiRasterImageDesc>::createObject();
    p->m_width = width, p->m_height = height;
    p->setResolution(units, xPerUnit, yPerUnit);
    return p;
}

WzSmartPtr<WzGiRasterImageDesc> WzGiRasterImageDesc::create(const WzGiRasterImage& image)
{
    double x = 0.0, y = 0.0;
    const std::int32_t units = image.defaultResolution(x, y);
    auto p = create(image.pixelWidth(), image.pixelHeight(), units, x, y);
    p->m_colorDepth = image.colorDepth();
    p->m_alignment = image.scanLinesAlignment();
    p->m_format = image.pixelFormat();
    p->m_source = image.imageSource();
    p->m_fileName = image.sourceFileName();
    p->m_transparencyMode = image.transparencyMode();
    if (const std::uint32_t size = image.paletteDataSize())
    {
        std::vector<std::uint8_t> bytes(size);
        image.paletteData(bytes.data());
        p->m_palette = std::move(bytes);
        p->m_ownsPalette = true;
        p->m_paletteSize = size + 1;
    }
    return p;
}

void WzGiRasterImageDesc::setPalette(std::uint32_t size, const std::uint8_t* pData)
{
    m_palette.clear();
    m_ownsPalette = false;
    m_pPalette = nullptr;
    m_paletteSize = size;
    // A size that leaves 1 when divided by 4 asks for a copy: 1025 copies 1024 bytes, while 1024
    // keeps only the pointer, and the caller's bytes must then stay alive while the palette is in
    // use.
    if (size != 0 && (size & 3u) == 1u)
    {
        m_palette.assign(pData, pData + (size - 1));
        m_ownsPalette = true;
        return;
    }
    m_pPalette = pData;
}

std::uint32_t WzGiRasterImageDesc::paletteDataSize() const
{
    if (!paletteBytes()) return 0;
    return m_ownsPalette ? m_paletteSize - 1 : m_paletteSize;
}

void WzGiRasterImageDesc::paletteData(std::uint8_t* pBytes) const
{
    if (const std::uint32_t size = paletteDataSize(); size && pBytes) std::memcpy(pBytes, paletteBytes(), size);
}

std::uint32_t WzGiRasterImageDesc::numColors() const
{
    const std::uint32_t bits = m_format.bitsPerPixel;
    // A 768-byte palette of 24-bit entries and a 1024-byte one of 32-bit entries both give 256
    // colours. The product is widened so that large sizes do not overflow.
    return bits ? std::uint32_t(std::uint64_t(paletteDataSize()) * 8 / bits) : 0u;
}

std::uint32_t WzGiRasterImageDesc::color(std::uint32_t index) const
{
    // One entry is bits-per-pixel / 8 bytes: a 24-bit palette has no fourth
    // byte to read.
    if (index >= numColors()) throw WzError(eInvalidIndex);
    const std::uint32_t bytes = m_format.bitsPerPixel / 8u;
    const std::uint8_t* pEntry = paletteBytes() + std::uint64_t(index) * bytes;
    std::uint64_t word = 0;
    // The entry is read lowest byte first, whatever the machine's byte order. In a
    // blue-green-red-alpha format the bytes 0x10, 0x20, 0x30, 0 give the word 0x302010 and the
    // result 0x102030, red in the low byte.
    for (std::uint32_t i = 0; i < bytes && i < 8; ++i) word |= std::uint64_t(pEntry[i]) << (8 * i);
    const auto channel = [word](std::uint8_t offset, std::uint8_t bits) -> std::uint32_t {
        // Shifting a 64-bit word by 64 or more is undefined, hence the limit. Channels under 8
        // bits are not stretched: a full 5-bit channel gives 31.
        if (!bits || offset >= 64) return 0;
        const std::uint64_t mask = bits >= 8 ? 0xFFu : ((1u << bits) - 1u);
        return std::uint32_t((word >> offset) & mask);
    };
    return channel(m_format.redOffset, m_format.numRedBits) | channel(m_format.greenOffset, m_format.numGreenBits) << 8 |
           channel(m_format.blueOffset, m_format.numBlueBits) << 16 |
           channel(m_format.alphaOffset, m_format.numAlphaBits) << 24;
}

void WzGiRasterImageDesc::scanLines(std::uint8_t*, std::uint32_t, std::uint32_t) const
{
    throw WzError(eNotApplicable);
}

WzRxObjectPtr WzGiRasterImageDesc::cloneObject() const
{
    auto p = create(m_width, m_height, m_units, m_xPerUnit, m_yPerUnit);
    p->m_colorDepth = m_colorDepth;
    p->m_alignment = m_alignment;
    p->m_format = m_format;
    p->m_source = m_source;
    p->m_fileName = m_fileName;
    p->m_transparencyMode = m_transparencyMode;
    p->setPalette(m_paletteSize, paletteBytes());
    return WzRxObjectPtr(p.get());
}
