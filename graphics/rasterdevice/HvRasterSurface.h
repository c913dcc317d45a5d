#pragma once
// The image a client has the raster device draw into, as the client sees it:
// the conversion settings the drawing reads, the GDI+ graphics of the bitmap
// it draws into and the count of what went wrong. The device's views draw
// through the surface the device module made (hvNewRasterSurface); the
// client never needs the drawing operations themselves.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "graphics/rasterdevice/CIMGRenderSettings.h"
#include "platform/gdiplus/WzGdiPlus.h"

// What went wrong while drawing, for the converter's report: nothing is lost
// silently.
struct CIMGDrawReport
{
    GpStatus lastStatus = WzGdipOk;      // of the last failed GDI+ call
    std::uint32_t failedCalls = 0;        // GDI+ calls whose status was not 0
    GpStatus firstFailedStatus = WzGdipOk;
    std::uint32_t droppedPrimitives = 0;  // coordinates that are not numbers
    std::uint32_t swallowedErrors = 0;    // errors the geometry output caught
    std::int32_t firstSwallowedError = 0;
};

class HvRasterSurface
{
public:
    virtual ~HvRasterSurface() = default;
    HvRasterSurface(const HvRasterSurface&) = delete;
    HvRasterSurface& operator=(const HvRasterSurface&) = delete;

    virtual CIMGRenderSettings& settings() noexcept = 0;
    virtual const CIMGRenderSettings& settings() const noexcept = 0;

    // The graphics of the bitmap drawn into, of that many pixels; null
    // detaches. pPixels, when given, is that bitmap's memory (rows of
    // imageWidth 32-bit pixels from the top).
    virtual void attachGraphics(GpGraphics* pGraphics, int imageWidth, int imageHeight,
                                std::uint32_t* pPixels = nullptr, GpBitmap* pBitmap = nullptr) = 0;
    virtual GpGraphics* graphics() const noexcept = 0;

    // Readies the drawing state for a new image: one-pixel lines, no fill,
    // no failures counted.
    virtual void beginImage() noexcept = 0;
    // The failure counts of what was drawn since beginImage.
    virtual const CIMGDrawReport& report() const noexcept = 0;

protected:
    HvRasterSurface() = default;
};

// A surface of the raster device, drawing nothing until graphics are attached.
std::unique_ptr<HvRasterSurface> hvNewRasterSurface();

// The colour-mode pass on opaque 0xAARRGGBB pixels, in place: each becomes
// its grey (0.30 R + 0.59 G + 0.11 B).
void hvGrayPixels(std::uint32_t* pPixels, std::size_t count);

// `count` pixels set to one 0xAARRGGBB value.
void hvFillPixels(std::uint32_t* pPixels, std::size_t count, std::uint32_t argb);
