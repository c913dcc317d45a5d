#pragma once
// The bitmap form of the raster device: it owns a DIB section of its output
// size and the depth asked for with "BitPerPixel", and shows it as a raster
// image ("RasterImage"). Its views still draw through the render surface;
// nothing draws into the DIB here, there being no device context.

#include <cstdint>

#include "gi/WzGiRasterImage.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/WzCommonDeviceProps.h"

// The device's DIB section as a raster image; it keeps the section alive for
// as long as anybody holds the image.
class HvGsDIBRasterImage : public WzGiRasterImage
{
public:
    GsDIBSection& dib() noexcept { return m_dib; }
    const GsDIBSection& dib() const noexcept { return m_dib; }

    std::uint32_t pixelWidth() const override { return static_cast<std::uint32_t>(m_dib.width()); }
    std::uint32_t pixelHeight() const override { return static_cast<std::uint32_t>(m_dib.height()); }
    std::uint32_t colorDepth() const override { return m_dib.bitsPerPixel(); }
    std::uint32_t numColors() const override { return static_cast<std::uint32_t>(m_dib.colorTable().size() / 4); }
    // Reserved byte in bits 24-31, blue 16-23, green 8-15, red 0-7.
    std::uint32_t color(std::uint32_t index) const override;
    std::uint32_t paletteDataSize() const override { return static_cast<std::uint32_t>(m_dib.colorTable().size()); }
    void paletteData(std::uint8_t* pBytes) const override;
    void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const override
    {
        m_dib.copyScanLines(pDestination, first, count);
    }
    const std::uint8_t* scanLinesPointer() const override { return m_dib.pixels(); }
    // Fixed, whatever the real depth.
    PixelFormat pixelFormat() const override { return PixelFormat{16, 8, 8, 8, 0, 8, 0, 0, 24}; }
    std::uint32_t scanLinesAlignment() const override { return 4; }

private:
    GsDIBSection m_dib;
};

class HvGsGDIBitmapVectorizeDeviceImage : public HvGsGDIVectorizeDevicePDF
{
public:
    HvGsGDIBitmapVectorizeDeviceImage();

    // Makes (or keeps) the DIB section of the output size and the asked
    // depth, with the logical palette as colour table below 16 bits; then
    // the update. WzError 5 for an empty output rectangle.
    void update(WzGsDCRect* pUpdatedRect = nullptr) override;
    // Its views update one at a time.
    bool supportsPartialUpdate() const override { return false; }
    // The depth asked with "BitPerPixel" (24 unless set).
    std::uint32_t dcColorDepth() const override
    {
        return deviceProps().requestedBitsPerPixel;
    }
    // The DIB's pixels of the rectangle (nothing draws into them here).
    void getSnapshot(WzRxObjectPtr& image, const WzGsDCRect& rect) override;
    HvGsDIBRasterImage& image() noexcept { return *m_pImage; }

private:
    WzSmartPtr<HvGsDIBRasterImage> m_pImage;
};
