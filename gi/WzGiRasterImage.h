#pragma once
// A raster image as drawing code reads it: size, colour depth, pixel format,
// palette and rows of pixels. Rows are padded to the scan-line alignment.
// The interface answers the source, resolution and transparency queries
// itself for images that store none, and crops without copying.

#include <cstdint>

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"
#include "runtime/text/WzString.h"

class WzGiRasterImage;
using WzGiRasterImagePtr = WzSmartPtr<WzGiRasterImage>;

class WzGiRasterImage : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiRasterImage)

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
    // Pixels per unit and the units code; none stored: 0 with both 0.
    virtual std::int32_t defaultResolution(double& xPerUnit, double& yPerUnit) const
    {
        xPerUnit = yPerUnit = 0.0;
        return 0;
    }
    virtual std::uint32_t colorDepth() const = 0;
    virtual std::uint32_t numColors() const = 0;
    // The palette index shown transparent, -1 for none.
    virtual std::int32_t transparentIndex() const { return -1; }
    // A palette entry; WzError_InvalidIndex past the palette.
    virtual std::uint32_t color(std::uint32_t index) const = 0;
    virtual std::uint32_t paletteDataSize() const = 0;
    virtual void paletteData(std::uint8_t* pBytes) const = 0;
    // (width x depth) / 8 rounded up to whole bytes, then up to a multiple of
    // the alignment.
    virtual std::uint32_t scanLineSize() const;
    // count rows from row first (WzError 5 past the rows).
    virtual void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const = 0;
    virtual const std::uint8_t* scanLinesPointer() const = 0;
    virtual PixelFormat pixelFormat() const = 0;
    virtual std::uint32_t scanLinesAlignment() const = 0;
    // Where the pixels came from (-1 unset), the file they came from, and the
    // transparency mode (-1 unset).
    virtual std::int32_t imageSource() const { return -1; }
    virtual WzString sourceFileName() const { return WzString(); }
    virtual std::int32_t transparencyMode() const { return -1; }
    // A view of the rectangle (clamped to the image), sharing its pixels.
    virtual WzGiRasterImagePtr crop(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                    std::uint32_t height) const;

    // The image with the source code (and file name, when given): the image
    // itself when it already answers them or can store them, otherwise a
    // wrapper that answers them for it.
    static WzGiRasterImagePtr changeImageSource(WzGiRasterImage* pImage, std::int32_t source,
                                                const WzString* pFileName = nullptr);
};

// Bytes of one row of a device-independent bitmap: width x bits rounded up
// to whole bytes, then to a multiple of 4.
std::uint32_t alignedScanLineSize(std::uint32_t width, std::uint32_t bitsPerPixel);

// What a conversion of a raster image asks of the raster processor.
struct WzRasterConvertSettings
{
    bool paletteToColors = false;
    double brightness = 50.0;
    double contrast = 50.0;
    double fade = 0.0;
    std::uint32_t backgroundColor = 0;
    bool flipX = false;
    bool flipY = false;
    bool rotate90 = false;
    // The pixel layout the result is to have (size, depth, pixel format).
    const WzGiRasterImage* pDescription = nullptr;
    bool transparency = false;
};

// The converted copy through the image's conversion extension (the raster
// processor attaches it); null when the processor converts nothing.
// WzError_NotThatKindOfClass when the image has no such extension.
WzGiRasterImagePtr convertRasterImage(const WzGiRasterImage* pImage, const WzRasterConvertSettings& settings);
