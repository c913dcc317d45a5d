/*
 * Encodes 32-bit pixels as BMP and TIFF, and holds the entry point that saves an image in any of
 * the supported formats. saveImageFile opens a sink, hands it to the encoder for the format,
 * commits it and returns the error the sink recorded. The BMP and TIFF encoders check sizes before
 * writing a byte, then send a header followed by one row at a time, so neither needs a second copy
 * of the whole picture.
 */
#include "platform/imagefile/WzImageFile.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>

namespace wz::platform
{
// The pixels are written as they lie in memory (B, G, R, A bytes).
static_assert(std::endian::native == std::endian::little, "the image encoders expect little-endian pixels");

namespace
{
// Bits above the low 16 are dropped, which putLe32 relies on for its halves: 0x12345678 is stored
// as 78 56 34 12.
void putLe16(unsigned char* p, std::uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
void putLe32(unsigned char* p, std::uint32_t v)
{
    putLe16(p, v & 0xFFFFu);
    putLe16(p + 2, v >> 16);
}

// Records the error itself, so a caller only has to return false.
bool validImage(const WzImagePixels& image, WzImageFileSink& sink)
{
    if (image.pData && image.width > 0 && image.height > 0) return true;
    sink.fail(WzImageFileError::kEncoder, "the image is empty");
    return false;
}

// Dots per inch as pixels per metre, rounded (96 dpi: 3780).
std::uint32_t pixelsPerMetre(int dpi) { return static_cast<std::uint32_t>(std::lround(dpi / 0.0254)); }
} // namespace

bool encodeBmp(const WzImagePixels& image, const WzImageSaveOptions& options, WzImageFileSink& sink)
{
    if (!validImage(image, sink)) return false;
    // Four bytes a pixel already makes each row a multiple of 4, as BMP requires, so no padding is
    // written.
    const std::uint64_t rowBytes = std::uint64_t(image.width) * 4;
    const std::uint64_t fileSize = 54 + rowBytes * std::uint64_t(image.height);
    if (fileSize > 0xFFFFFFFFull)
    {
        sink.fail(WzImageFileError::kEncoder, "the image is too large for a BMP file");
        return false;
    }
    // BMP gets 96 dpi when none is given, whereas the TIFF encoder leaves its resolution tags out.
    const std::uint32_t resolution = pixelsPerMetre(options.dpi > 0 ? options.dpi : 96);
    unsigned char header[54] = {'B', 'M'};
    putLe32(header + 2, static_cast<std::uint32_t>(fileSize));
    putLe32(header + 10, 54);
    putLe32(header + 14, 40);
    putLe32(header + 18, static_cast<std::uint32_t>(image.width));
    putLe32(header + 22, static_cast<std::uint32_t>(image.height));  // rows from the bottom
    putLe16(header + 26, 1);
    putLe16(header + 28, 32);
    putLe32(header + 38, resolution);
    putLe32(header + 42, resolution);
    if (!sink.write(header, sizeof header)) return false;
    // A positive height in the header means bottom row first, while pData starts with the top row.
    for (int y = image.height - 1; y >= 0; --y)
        if (!sink.write(image.pData + std::size_t(y) * std::size_t(image.width), rowBytes)) return false;
    return true;
}

bool encodeTiff(const WzImagePixels& image, const WzImageSaveOptions& options, WzImageFileSink& sink)
{
    if (!validImage(image, sink)) return false;
    const std::uint64_t rowBytes = std::uint64_t(image.width) * 3;
    const std::uint64_t dataBytes = rowBytes * std::uint64_t(image.height);
    // Baseline RGB, uncompressed, one strip; the directory and its values
    // come first so that the pixels stream out row by row.
    const bool resolution = options.dpi > 0;
    // Must equal the number of put() calls below: the three extra entries are tags 282, 283 and
    // 296. A wrong count would shift the next-directory field and the value offsets.
    const std::uint16_t entries = resolution ? 14 : 11;
    const std::uint32_t ifdOffset = 8;
    // Entry count (2 bytes), 12 bytes an entry, then the next-directory offset (4). With 14
    // entries the values start at 8 + 2 + 168 + 4 = 182 and the pixels at 204; with 11 entries, at
    // 146 and 152.
    const std::uint32_t valuesOffset = ifdOffset + 2 + 12u * entries + 4;
    const std::uint32_t bitsOffset = valuesOffset;          // 3 shorts
    const std::uint32_t xResOffset = valuesOffset + 6;      // 2 longs
    const std::uint32_t yResOffset = valuesOffset + 14;     // 2 longs
    const std::uint32_t dataOffset = valuesOffset + (resolution ? 22 : 6);
    if (dataOffset + dataBytes > 0xFFFFFFFFull)
    {
        sink.fail(WzImageFileError::kEncoder, "the image is too large for a TIFF file");
        return false;
    }
    // Zero-filled, so bytes that are not set below, such as the upper half of a short value, are
    // zero.
    std::vector<unsigned char> head(dataOffset, 0);
    unsigned char* h = head.data();
    h[0] = 'I', h[1] = 'I';
    putLe16(h + 2, 42);
    putLe32(h + 4, ifdOffset);
    putLe16(h + ifdOffset, entries);
    unsigned char* entry = h + ifdOffset + 2;
    // Appends one directory entry and moves the cursor on. Calls must stay in ascending tag order,
    // which TIFF requires.
    const auto put = [&entry](std::uint16_t tag, std::uint16_t type, std::uint32_t count, std::uint32_t value) {
        putLe16(entry, tag);
        putLe16(entry + 2, type);
        putLe32(entry + 4, count);
        // A single short sits in the first two bytes of the value field. Three shorts need 6 bytes
        // and do not fit its 4, so tag 258 passes an offset instead.
        if (type == 3 && count == 1)
            putLe16(entry + 8, value);
        else
            putLe32(entry + 8, value);
        entry += 12;
    };
    constexpr std::uint16_t kShort = 3, kLong = 4, kRational = 5;
    put(256, kLong, 1, static_cast<std::uint32_t>(image.width));
    put(257, kLong, 1, static_cast<std::uint32_t>(image.height));
    put(258, kShort, 3, bitsOffset);
    put(259, kShort, 1, 1);  // no compression
    put(262, kShort, 1, 2);  // RGB
    put(273, kLong, 1, dataOffset);
    put(274, kShort, 1, 1);  // rows from the top, left to right
    put(277, kShort, 1, 3);
    put(278, kLong, 1, static_cast<std::uint32_t>(image.height));
    put(279, kLong, 1, static_cast<std::uint32_t>(dataBytes));
    if (resolution)
    {
        put(282, kRational, 1, xResOffset);
        put(283, kRational, 1, yResOffset);
    }
    put(284, kShort, 1, 1);  // chunky
    if (resolution) put(296, kShort, 1, 2);  // inches
    // After the last put() the cursor stands just past the entries, where the next-directory
    // offset belongs.
    putLe32(entry, 0);  // no further directory
    for (int i = 0; i < 3; ++i) putLe16(h + bitsOffset + 2 * i, 8);
    if (resolution)
    {
        // A rational is a numerator followed by a denominator, so 300 dpi is stored as 300 and 1.
        putLe32(h + xResOffset, static_cast<std::uint32_t>(options.dpi));
        putLe32(h + xResOffset + 4, 1);
        putLe32(h + yResOffset, static_cast<std::uint32_t>(options.dpi));
        putLe32(h + yResOffset + 4, 1);
    }
    if (!sink.write(head.data(), head.size())) return false;
    std::vector<unsigned char> row(rowBytes);
    for (int y = 0; y < image.height; ++y)
    {
        // Pixels hold blue in the low byte; TIFF wants red first, and the top byte is left out.
        const std::uint32_t* p = image.pData + std::size_t(y) * std::size_t(image.width);
        unsigned char* out = row.data();
        for (int x = 0; x < image.width; ++x, out += 3)
        {
            out[0] = static_cast<unsigned char>(p[x] >> 16);
            out[1] = static_cast<unsigned char>(p[x] >> 8);
            out[2] = static_cast<unsigned char>(p[x]);
        }
        if (!sink.write(row.data(), row.size())) return false;
    }
    return true;
}

WzImageFileError saveImageFile(const std::string& path, WzImageFormat format, const WzImagePixels& image,
                               const WzImageSaveOptions& options, std::vector<std::string>* pWarnings)
{
    // Declared outside the try block so that the handler can still record the failure in it.
    WzImageFileSink sink;
    try
    {
        if (!sink.open(path)) return sink.error();
        switch (format)
        {
        // The encoders' return values are not used; the outcome is read from the sink at the end.
        case WzImageFormat::kBmp: encodeBmp(image, options, sink); break;
        case WzImageFormat::kJpeg: encodeJpeg(image, options, sink, pWarnings); break;
        case WzImageFormat::kGif: encodeGif(image, sink); break;
        case WzImageFormat::kPng: encodePng(image, options, sink, pWarnings); break;
        case WzImageFormat::kTiff: encodeTiff(image, options, sink); break;
        default: sink.fail(WzImageFileError::kEncoder, "unknown image format"); break;
        }
    }
    catch (const std::bad_alloc&)
    {
        // Running out of memory, for instance while allocating a row buffer, becomes an error code
        // instead of an exception for the caller.
        sink.fail(WzImageFileError::kOutOfMemory, "out of memory", ENOMEM);
    }
    // Reached after a failed encoder too; the error is read only afterwards, so that it can
    // include a failure of the commit itself.
    sink.commit();
    return sink.error();
}
} // namespace wz::platform
