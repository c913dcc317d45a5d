/*
 * Decodes a BMP file held in memory into a WzDecodedImage whose rows run bottom first and are
 * padded to 4 bytes. decodeBmp reads the header, then checks depth, compression, the caller's caps
 * and the amount of data before it allocates the pixel block. RLE data goes through bmpDecodeRle,
 * other rows are copied as they are, and pictures with channel masks are expanded to 32 bits
 * through BmpMask. The result is built in a local image and moved to the output at the end, so a
 * refused file leaves the caller's image untouched.
 */
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/imagefile/WzImageDecode.h"

namespace wz::platform
{
namespace
{
// Builds the value byte by byte, so it works at any alignment and on any host byte order. The
// caller must have checked that four bytes are there.
std::uint32_t bmpU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::uint16_t bmpU16(const std::uint8_t* p) { return std::uint16_t(p[0] | p[1] << 8); }

constexpr std::uint32_t kBmpNone = 0, kBmpRle8 = 1, kBmpRle4 = 2, kBmpBitfields = 3;
// The pixels an RLE byte may stand for: two bytes run at most 255 pixels,
// and the runs must be able to cover at least half of the picture.
constexpr std::uint64_t kBmpRleMaxPixelsPerByte = 255;

// Sets the pixel of an RLE picture (4 or 8 bits); one outside the block is dropped.
void bmpRlePut(WzDecodedImage& image, std::uint64_t x, std::uint64_t y, std::uint8_t value, bool four)
{
    if (x >= image.width || y >= image.height) return;
    std::uint8_t* pRow = image.pixels.data() + y * image.lineBytes;
    if (!four)
    {
        pRow[x] = value;
        return;
    }
    std::uint8_t& b = pRow[x / 2];
    // Two pixels share a byte, the even one in the high half: x = 3 changes the low half of byte 1
    // and keeps its neighbour.
    b = (x & 1) ? std::uint8_t((b & 0xF0) | (value & 0x0F)) : std::uint8_t((b & 0x0F) | (value << 4));
}

// Reads byte pairs until the end-of-picture escape, the end of the data or the last row. A cut-off
// stream is no error: what was decoded stays, and pixels never reached keep the 0 the block was
// filled with.
void bmpDecodeRle(WzDecodedImage& image, const std::uint8_t* p, std::size_t n, bool four)
{
    std::uint64_t x = 0, y = 0;
    std::size_t i = 0;
    while (i + 1 < n && y < image.height)
    {
        const std::uint8_t count = p[i], value = p[i + 1];
        i += 2;
        if (count)
        {
            // A run repeats one value; with 4 bits it alternates the two halves, high first, so
            // count 5 with 0x12 gives 1, 2, 1, 2, 1. A run past the right edge does not wrap: x
            // moves on and bmpRlePut drops the excess until an escape starts a new row.
            for (unsigned k = 0; k < count; ++k, ++x)
                bmpRlePut(image, x, y, four ? std::uint8_t((k & 1) ? value & 0x0F : value >> 4) : value, four);
            continue;
        }
        if (value == 0)
        {
            x = 0;
            ++y;
        }
        else if (value == 1)
            return;
        else if (value == 2)
        {
            if (i + 1 >= n) return;
            // A delta skips ahead by columns and rows, and the skipped pixels stay 0.
            x += p[i];
            y += p[i + 1];
            i += 2;
        }
        else
        {
            // Here value (3 to 255) is a count of literal pixels, stored in a whole number of
            // 16-bit words. Five 4-bit pixels take 3 bytes plus one of padding, so i moves on by
            // 4.
            const std::size_t bytes = four ? (value + 1u) / 2u : value;
            for (unsigned k = 0; k < value; ++k, ++x)
            {
                const std::size_t at = i + (four ? k / 2 : k);
                if (at >= n) return;
                const std::uint8_t b = p[at];
                bmpRlePut(image, x, y, four ? std::uint8_t((k & 1) ? b & 0x0F : b >> 4) : b, four);
            }
            i += bytes + (bytes & 1);
        }
    }
}

// How to bring one channel to 8 bits: shift it down, then either multiply by scale or, for a wide
// mask, drop its low bits.
struct BmpMask
{
    std::uint32_t mask = 0;
    unsigned shift = 0;
    unsigned scale = 0;
    unsigned wideShift = 0;  // masks wider than 8 bits keep their top 8 bits
};

// For 0xF800 the shift is 11, top is 31 and scale is 255 / 31 = 8, so a full channel gives 248.
// For 0x3FF00000 the shift is 20, top is 1023 with 10 bits, and wideShift is 2, so a full channel
// gives 1023 >> 2 = 255.
BmpMask bmpMask(std::uint32_t mask)
{
    BmpMask m;
    m.mask = mask;
    // An empty mask must leave here, as the loop below would never find a set bit.
    if (!mask) return m;
    while (!((mask >> m.shift) & 1)) ++m.shift;
    const std::uint32_t top = mask >> m.shift;
    m.scale = (255u / top) & 0xFF;
    unsigned bits = 0;
    while (bits < 32 && (top >> bits)) ++bits;
    // A top above 255 has at least 9 bits, so the subtraction cannot wrap.
    if (top > 255) m.wideShift = bits - 8;
    return m;
}

std::uint8_t bmpChannel(const BmpMask& m, std::uint32_t v)
{
    if (!m.mask) return 0;
    const std::uint32_t c = (v & m.mask) >> m.shift;
    if (m.wideShift) return std::uint8_t(c >> m.wideShift);
    // Cannot overflow a byte: c is at most top, and scale is 255 / top rounded down.
    return std::uint8_t(m.scale * c);
}
} // namespace

// Bytes in a row padded to 32 bits: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3 words, so
// 12 bytes.
std::uint64_t imageLineBytes(std::uint64_t width, std::uint64_t bitsPerPixel) noexcept
{
    return (width * bitsPerPixel + 31) / 32 * 4;
}

bool decodeBmp(const std::uint8_t* pData, std::size_t size, const WzImageCaps& caps, WzDecodedImage& out)
{
    // 26 bytes are the 14-byte file header and the smallest picture header, of 12 bytes.
    if (!pData || size < 26 || pData[0] != 'B' || pData[1] != 'M') return false;
    // A maxFileBytes of 0 means no limit.
    if (caps.maxFileBytes && size > caps.maxFileBytes) return false;
    const std::uint64_t pixelOffset = bmpU32(pData + 10);
    const std::uint32_t headerSize = bmpU32(pData + 14);
    WzDecodedImage image;
    std::int64_t width = 0, height = 0;
    std::uint32_t compression = kBmpNone;
    std::uint64_t fieldsEnd = 0, paletteStart = 0;
    bool core = false;
    switch (headerSize)
    {
    case 12:
        core = true;
        width = bmpU16(pData + 18);
        height = bmpU16(pData + 20);
        image.bitsPerPixel = bmpU16(pData + 24);
        fieldsEnd = paletteStart = 26;
        break;
    case 40:
    case 52:
    case 56:
    case 108:
    case 124:
    {
        // Covers the 40 header bytes read below. The masks of longer headers are covered later, by
        // the check on pixelOffset.
        if (size < 54) return false;
        const std::int32_t w = std::int32_t(bmpU32(pData + 18)), h = std::int32_t(bmpU32(pData + 22));
        if (h == 0 || h == INT_MIN) return false;
        width = w;
        height = h;
        image.bitsPerPixel = bmpU16(pData + 28);
        compression = bmpU32(pData + 30);
        image.xResolution = std::int32_t(bmpU32(pData + 38));
        image.yResolution = std::int32_t(bmpU32(pData + 42));
        image.resolutionUnit = 3;
        fieldsEnd = 54;
        // The palette of a later header follows the whole header; its
        // channel masks are part of it.
        paletteStart = 14 + std::uint64_t(headerSize);
        break;
    }
    default:
        return false;
    }
    // A negative height marks rows stored top first. Only the sign carries this, so it is noted
    // before the height is made positive.
    const bool topDown = height < 0;
    if (topDown) height = -height;
    const unsigned bpp = image.bitsPerPixel;
    const bool depthOk = bpp == 1 || bpp == 4 || bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32;
    if (!depthOk || width < 1 || height < 1) return false;
    // Ties each compression to its depth: RLE8 to 8 bits, RLE4 to 4, masks to 16 or 32. The row
    // loop relies on this when it reads masked pixels as two or four bytes.
    if ((compression == kBmpRle8 && bpp != 8) || (compression == kBmpRle4 && bpp != 4) ||
        (compression == kBmpBitfields && bpp != 16 && bpp != 32) || compression > kBmpBitfields)
        return false;
    if (std::uint64_t(width) > caps.maxSide || std::uint64_t(height) > caps.maxSide) return false;
    if (std::uint64_t(width) * std::uint64_t(height) > caps.maxPixels) return false;
    // The pixels start after the header and inside the file.
    if (pixelOffset < std::max(fieldsEnd, paletteStart) || pixelOffset >= size)
        return false;
    // Masked pixels are widened to 32 bits, so source and output rows can differ: 3 pixels of 16
    // bits take 8 bytes in the file and 12 in the result.
    const unsigned outBpp = (compression == kBmpBitfields) ? 32 : bpp;
    const std::uint64_t srcLine = imageLineBytes(std::uint64_t(width), bpp);
    const std::uint64_t outLine = imageLineBytes(std::uint64_t(width), outBpp);
    if (outLine * std::uint64_t(height) > caps.maxBlockBytes) return false;
    const std::uint64_t available = size - pixelOffset;
    if (compression == kBmpRle8 || compression == kBmpRle4)
    {
        // Every row ends with its two-byte escape; runs that could not cover
        // half the pixels come with a size their data cannot fill (a few
        // kilobytes claiming 256 MiB), and that block is never made.
        if (available < std::uint64_t(height)) return false;
        // A picture of 1000 by 1000 needs at least 3922 bytes here, as 3922 * 255 is the first
        // product to reach a million.
        if (std::uint64_t(width) * std::uint64_t(height) > available * kBmpRleMaxPixelsPerByte) return false;
    }
    else if (available / srcLine * 2 < std::uint64_t(height))
        return false;

    // Channel masks: in a later header, else the first palette bytes.
    std::uint32_t masks[4] = {0, 0, 0, 0};
    bool hasAlphaMask = false;
    if (compression == kBmpBitfields)
    {
        if (headerSize >= 52)
        {
            // The masks stand at offsets 54, 58 and 62 in red, green, blue order, with alpha at
            // 66. pixelOffset lies past the header and inside the file, so these reads stay within
            // the data.
            for (int k = 0; k < 3; ++k) masks[k] = bmpU32(pData + 54 + 4 * k);
            if (headerSize >= 56)
            {
                masks[3] = bmpU32(pData + 66);
                hasAlphaMask = true;
            }
        }
        else
        {
            const std::uint64_t maskBytes = pixelOffset - 54;
            if (maskBytes < 12) return false;
            for (int k = 0; k < 3; ++k) masks[k] = bmpU32(pData + 54 + 4 * k);
            // After a 40-byte header only the gap before the pixels tells how many masks there
            // are. Room for exactly four, give or take stray bytes, means alpha is present; any
            // other gap is read as three masks.
            if (maskBytes >= 16 && maskBytes <= 19)
            {
                masks[3] = bmpU32(pData + 66);
                hasAlphaMask = true;
            }
        }
    }
    else if (pixelOffset > paletteStart && bpp <= 8)
    {
        // A deeper picture's colour table is only a display hint: kept, it
        // would make the pixels read as palette entries.
        const std::uint64_t bytes = pixelOffset - paletteStart;
        const std::uint8_t* p = pData + paletteStart;
        if (core)
        {
            // Core palettes hold 3-byte entries.
            const std::uint64_t n = std::min<std::uint64_t>(bytes / 3, 256);
            // Entries are widened to four bytes so that both header types give the same palette
            // layout. A gap of 48 bytes gives 16 entries.
            for (std::uint64_t k = 0; k < n; ++k)
                image.palette.insert(image.palette.end(), {p[3 * k], p[3 * k + 1], p[3 * k + 2], 0});
        }
        else
            image.palette.assign(p, p + std::min<std::uint64_t>(bytes / 4, 256) * 4);
    }

    image.width = std::uint32_t(width);
    image.height = std::uint32_t(height);
    image.lineBytes = std::uint32_t(outLine);
    image.alphaMode = bpp >= 32 ? 2 : -1;
    // The zero fill matters: pixels that RLE data skips and rows missing from a short file are not
    // written later.
    image.pixels.assign(outLine * std::uint64_t(height), 0);
    const std::uint8_t* pSrc = pData + pixelOffset;
    if (compression == kBmpRle8 || compression == kBmpRle4)
        bmpDecodeRle(image, pSrc, std::size_t(available), compression == kBmpRle4);
    else
    {
        // A short file passes if at least half of its rows are whole. With 10 rows of 8 bytes and
        // 44 bytes of data, rows is 5 and tail is 4: five full rows, half of the sixth, and the
        // last four left at 0.
        const std::uint64_t rows = std::min<std::uint64_t>(std::uint64_t(height), available / srcLine);
        const std::uint64_t tail = std::min<std::uint64_t>(available - rows * srcLine, srcLine);
        const BmpMask m[4] = {bmpMask(masks[0]), bmpMask(masks[1]), bmpMask(masks[2]), bmpMask(masks[3])};
        // Runs one step past the whole rows to pick up the partial one; the second condition stops
        // it when the picture is complete.
        for (std::uint64_t r = 0; r <= rows && r < std::uint64_t(height); ++r)
        {
            const std::uint64_t bytes = r < rows ? srcLine : tail;
            // Top-first files are turned over here: with 10 rows, source row 0 lands in output row
            // 9.
            const std::uint64_t y = topDown ? std::uint64_t(height) - 1 - r : r;
            const std::uint8_t* pIn = pSrc + r * srcLine;
            std::uint8_t* pOut = image.pixels.data() + y * outLine;
            if (compression != kBmpBitfields)
            {
                std::memcpy(pOut, pIn, std::size_t(bytes));
                continue;
            }
            const unsigned step = bpp / 8;
            // The second condition keeps a partial row from reading a pixel that is cut off.
            for (std::uint64_t x = 0; x < std::uint64_t(width) && (x + 1) * step <= bytes; ++x)
            {
                const std::uint8_t* q = pIn + x * step;
                const std::uint32_t v = step == 2 ? bmpU16(q) : bmpU32(q);
                std::uint8_t* o = pOut + x * 4;
                // Output bytes run blue, green, red, alpha while the masks run red, green, blue,
                // hence the reversed indices.
                o[0] = bmpChannel(m[2], v);
                o[1] = bmpChannel(m[1], v);
                o[2] = bmpChannel(m[0], v);
                // An absent or empty alpha mask means opaque; bmpChannel would return 0 for it and
                // make the picture transparent.
                o[3] = hasAlphaMask && masks[3] ? bmpChannel(m[3], v) : 255;
            }
        }
        if (compression == kBmpBitfields)
        {
            // The pixels are now 32 bits wide even if the file had 16, so depth and alpha mode
            // must follow.
            image.bitsPerPixel = 32;
            image.alphaMode = 2;
        }
        else if (bpp == 32)
        {
            // Without masks the fourth byte is reserved, and writers leave it
            // 0: read as alpha, such a picture would vanish. Only a file that
            // sets some of them is taken to hold alpha.
            bool anyAlpha = false;
            // Looks at every fourth byte and stops at the first that is not 0. One such byte is
            // enough to keep all the alpha values as stored.
            for (std::size_t k = 3; k < image.pixels.size() && !anyAlpha; k += 4) anyAlpha = image.pixels[k] != 0;
            if (!anyAlpha)
                for (std::size_t k = 3; k < image.pixels.size(); k += 4) image.pixels[k] = 255;
        }
    }
    out = std::move(image);
    return true;
}
} // namespace wz::platform
