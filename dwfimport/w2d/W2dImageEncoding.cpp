/*
 * Turns the image data of a W2D opcode into the bytes of an image file. The format code picks a
 * row of a fixed table, and that row decides the path: compressed data are copied unchanged, while
 * raw pixels get a BMP header, the colour map and padded rows. The checks run before the output is
 * touched, so a refused image leaves it as it was.
 */
#include "dwfimport/w2d/W2dImageEncoding.h"

#include "gi/raster/WzRxRasterServices.h"

namespace HV_DWF_IMPORT {
namespace {

// Low byte first, as BMP fields are stored: 300 in 4 bytes becomes 44, 1, 0, 0.
void w2dPutLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

} // namespace

W2dImageFormat w2dImageFormat(std::int64_t code) noexcept
{
    switch (code)
    {
    case 2: return {true, 1, u".bmp", false};
    case 3: return {true, 1, u".g3x", false};
    case 4:
    case 5: return {false, 1, u".bmp", false};
    case 6: return {false, 3, u".bmp", false};
    case 7: return {false, 4, u".bmp", true};
    case 8: return {true, 1, u".jpg", false};
    case 9: return {true, 1, u".tif", true};
    case 12: return {true, 1, u".png", true};
    case 13: return {true, 1, u".tif", true};
    default: break;
    }
    return {false, 1, u"", false};
}

bool w2dEncodeImage(std::int64_t format, const std::vector<std::uint8_t>& data, std::int64_t columns,
                    std::int64_t rows, const std::vector<std::uint8_t>& colorMap, std::vector<std::uint8_t>& out,
                    const char** pWhy)
{
    auto refuse = [pWhy](const char* why) {
        if (pWhy) *pWhy = why;
        return false;
    };
    if (columns <= 0 || rows <= 0) return refuse("its size is empty");
    // The sides are tested first, so the product is only formed from capped values.
    if (columns > std::int64_t(kRasterMaxSide) || rows > std::int64_t(kRasterMaxSide) ||
        columns * rows > std::int64_t(kRasterMaxPixels))
        return refuse("its size exceeds the raster image limits");
    const W2dImageFormat f = w2dImageFormat(format);
    if (f.keepsData)
    {
        // Neither the size in pixels nor the colour map is compared with compressed data.
        if (data.empty()) return refuse("it holds no data");
        if (data.size() > kRasterMaxFileBytes) return refuse("its data exceed the raster image limits");
        out = data;
        return true;
    }
    if (colorMap.size() % 4 != 0 || colorMap.size() > 256 * 4) return refuse("its colour map is damaged");
    // Sizes within the caps above: every product stays far inside 64 bits.
    const std::uint64_t rowBytes = std::uint64_t(columns) * f.bytesPerPixel;
    // Surplus data pass and are ignored; a shortfall would let the row loop read past the end.
    if (rowBytes * std::uint64_t(rows) > data.size()) return refuse("its pixels exceed its data");
    // Rows fill up to a multiple of 4 bytes: 5 columns of 3 bytes make 15, so 1 is added. The
    // outer remainder turns 4 into 0 for rows that already fit.
    const std::uint64_t padding = (4 - rowBytes % 4) % 4;
    const std::uint64_t paletteBytes = colorMap.size();
    // 54 is the 14-byte file header plus the 40-byte info header. For 5 x 2 pixels of 3 bytes
    // without a map the size is (15 + 1) * 2 + 0 + 54 = 86.
    const std::uint64_t fileSize = (rowBytes + padding) * std::uint64_t(rows) + paletteBytes + 54;
    if (fileSize > kRasterMaxFileBytes) return refuse("its size exceeds the raster image limits");
    out.clear();
    out.reserve(static_cast<std::size_t>(fileSize));
    out.push_back('B');
    out.push_back('M');
    w2dPutLe(out, fileSize, 4);
    w2dPutLe(out, 0, 4);
    w2dPutLe(out, paletteBytes + 54, 4);
    w2dPutLe(out, 40, 4);
    w2dPutLe(out, std::uint64_t(columns), 4);
    w2dPutLe(out, std::uint64_t(rows), 4);
    w2dPutLe(out, 1, 2);
    w2dPutLe(out, f.bytesPerPixel * 8, 2);
    for (int i = 0; i < 6; ++i) w2dPutLe(out, 0, 4);
    out.insert(out.end(), colorMap.begin(), colorMap.end());
    // Bottom-up rows; three- and four-byte pixels go from red-first to blue-first.
    for (std::int64_t r = rows - 1; r >= 0; --r)
    {
        const std::uint8_t* pRow = data.data() + std::uint64_t(r) * rowBytes;
        if (f.bytesPerPixel == 1)
        {
            out.insert(out.end(), pRow, pRow + rowBytes);
        }
        else
        {
            for (std::uint64_t i = 0; i < rowBytes; i += f.bytesPerPixel)
            {
                out.push_back(pRow[i + 2]);
                out.push_back(pRow[i + 1]);
                out.push_back(pRow[i]);
                // The fourth byte keeps its place; only red and blue swap.
                if (f.bytesPerPixel == 4) out.push_back(pRow[i + 3]);
            }
        }
        out.insert(out.end(), static_cast<std::size_t>(padding), std::uint8_t(0));
    }
    return true;
}

} // namespace HV_DWF_IMPORT
