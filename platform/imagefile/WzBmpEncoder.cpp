/*
 * Builds a complete BMP file in memory from a decoded picture: file header, info header, optional
 * palette, then the rows in the order they already have. Input it refuses gives an empty vector
 * before the output is allocated.
 */
#include <cstring>

#include "platform/imagefile/WzImageDecode.h"

namespace wz::platform
{
std::vector<std::uint8_t> encodeBmp(const WzDecodedImage& image)
{
    const unsigned bpp = image.bitsPerPixel;
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32) return {};
    const std::uint64_t line = imageLineBytes(image.width, bpp);
    // The 32-bit lineBytes must be at least line, which also keeps line times height from
    // overflowing 64 bits.
    if (!image.width || !image.height || image.height > 0x7FFFFFFFu || image.width > 0x7FFFFFFFu ||
        image.lineBytes < line || image.pixels.size() < std::uint64_t(image.lineBytes) * image.height ||
        image.palette.size() % 4 != 0 || image.palette.size() > 1024)
        return {};
    // A palette on a deeper picture is ignored. With 256 entries at 8 bits, the pixels start at 54
    // + 1024 = 1078.
    const std::uint64_t palette = bpp <= 8 ? image.palette.size() : 0;
    const std::uint64_t offset = 54 + palette, size = offset + line * image.height;
    if (size > 0xFFFFFFFFu) return {};
    std::vector<std::uint8_t> out(std::size_t(size), 0);
    const auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int k = 0; k < bytes; ++k) out[at + std::size_t(k)] = std::uint8_t(v >> (8 * k));
    };
    out[0] = 'B';
    out[1] = 'M';
    put(2, std::uint32_t(size), 4);
    put(10, std::uint32_t(offset), 4);
    put(14, 40, 4);
    put(18, image.width, 4);
    put(22, image.height, 4);
    put(26, 1, 2);
    put(28, bpp, 2);
    put(34, std::uint32_t(line * image.height), 4);
    put(46, std::uint32_t(palette / 4), 4);
    if (palette) std::memcpy(out.data() + 54, image.palette.data(), std::size_t(palette));
    // Source rows may be wider than file rows; their surplus bytes are dropped.
    for (std::uint64_t y = 0; y < image.height; ++y)
        std::memcpy(out.data() + offset + y * line, image.pixels.data() + y * image.lineBytes, std::size_t(line));
    return out;
}
} // namespace wz::platform
