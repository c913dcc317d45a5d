#pragma once
// The bytes an embedded W2D image is kept as: the W2D data of the compressed
// formats as they are, a BMP file built from the raw pixels of the others,
// and the extension and transparency each format code gives.

#include <cstdint>
#include <string>
#include <vector>

namespace HV_DWF_IMPORT {

struct W2dImageFormat
{
    // The W2D data are kept as they are (else a BMP is built).
    bool keepsData = false;
    // Bytes a pixel of the BMP (1, 3 or 4).
    std::uint32_t bytesPerPixel = 1;
    const char16_t* extension = u"";
    bool transparent = false;
};

// The format code's row of the format table; an unknown code is an 8-bit
// image without extension.
W2dImageFormat w2dImageFormat(std::int64_t code) noexcept;

// The bytes to keep for an image: false with the reason when the pixels do
// not fit the data the opcode holds (columns x rows x bytes a pixel), the
// size exceeds the raster caps, or the colour map is not whole colours of 4
// bytes or holds more than 256 of them.
bool w2dEncodeImage(std::int64_t format, const std::vector<std::uint8_t>& data, std::int64_t columns,
                    std::int64_t rows, const std::vector<std::uint8_t>& colorMap, std::vector<std::uint8_t>& out,
                    const char** pWhy);

} // namespace HV_DWF_IMPORT
