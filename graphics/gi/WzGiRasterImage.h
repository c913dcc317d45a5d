#pragma once
// A raster image as drawing code reads it: size, colour depth, pixel format,
// palette and rows of pixels. Rows are padded to the scan-line alignment.

#include <cstdint>

#include "runtime/WzRxObject.h"

class WzGiRasterImage : public WzRxObject
{
public:
    // Offsets and sizes in bits of the channels, and the bits of a pixel.
    struct PixelFormat
    {
        std::uint8_t redOffset = 0, numRedBits = 0;
        std::uint8_t greenOffset = 0, numGreenBits = 0;
        std::uint8_t blueOffset = 0, numBlueBits = 0;
        std::uint8_t alphaOffset = 0, numAlphaBits = 0;
        std::uint8_t bitsPerPixel = 0;
        bool operator==(const PixelFormat&) const = default;
    };

    virtual std::uint32_t pixelWidth() const = 0;
    virtual std::uint32_t pixelHeight() const = 0;
    virtual std::uint32_t colorDepth() const = 0;
    virtual std::uint32_t numColors() const = 0;
    // A palette entry; WzError_InvalidIndex past the palette.
    virtual std::uint32_t color(std::uint32_t index) const = 0;
    virtual std::uint32_t paletteDataSize() const = 0;
    virtual void paletteData(std::uint8_t* pBytes) const = 0;
    // count rows from row first (WzError 5 past the rows).
    virtual void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const = 0;
    virtual const std::uint8_t* scanLinesPointer() const = 0;
    virtual PixelFormat pixelFormat() const = 0;
    virtual std::uint32_t scanLinesAlignment() const = 0;

    // (width x depth) / 8 rounded up to whole bytes, then up to a multiple of
    // the alignment.
    std::uint32_t scanLineSize() const
    {
        const std::uint64_t bytes = (std::uint64_t(pixelWidth()) * colorDepth() + 7) / 8;
        const std::uint64_t align = scanLinesAlignment() ? scanLinesAlignment() : 1;
        return static_cast<std::uint32_t>((bytes + align - 1) / align * align);
    }
};
using WzGiRasterImagePtr = WzSmartPtr<WzGiRasterImage>;
