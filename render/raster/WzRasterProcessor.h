#pragma once
// The module "RasterProcessor": while it runs, every raster image has the
// conversion extension, which copies an image into the pixel layout a device
// needs, applying brightness, contrast, fade, mirroring, resizing and palette
// handling on the way.

#include <array>
#include <cstdint>
#include <vector>

#include "gi/raster/WzGiRasterImageParam.h"
#include "gi/raster/WzRasterConvertPE.h"
#include "runtime/objects/WzRxModule.h"
#include "runtime/text/WzString.h"

// A converted image: rows bottom row first at the stored alignment, the
// palette as stored entries (3 or 4 bytes each).
class WzRasterImageImpl : public WzGiRasterImageParam
{
public:
    std::uint32_t pixelWidth() const override { return m_width; }
    std::uint32_t pixelHeight() const override { return m_height; }
    std::uint32_t colorDepth() const override { return m_bitsPerPixel; }
    std::uint32_t numColors() const override { return m_paletteEntries; }
    // The entry's bytes as a little-endian value (a 3-byte entry reads 0 in
    // its top byte); WzError 4 past the palette.
    std::uint32_t color(std::uint32_t index) const override;
    std::uint32_t paletteDataSize() const override { return std::uint32_t(m_palette.size()); }
    void paletteData(std::uint8_t* pBytes) const override;
    void scanLines(std::uint8_t* pDestination, std::uint32_t first, std::uint32_t count) const override;
    const std::uint8_t* scanLinesPointer() const override { return m_pixels.data(); }
    PixelFormat pixelFormat() const override { return m_layout; }
    std::uint32_t scanLinesAlignment() const override { return m_alignment; }
    std::int32_t imageSource() const override { return m_imageSource; }
    WzString sourceFileName() const override { return m_sourceFileName; }
    std::int32_t transparencyMode() const override { return m_alphaMode; }

    std::uint32_t supportedParams() const override { return kImageSource | kTransparencyMode | kSourceFileName; }
    void setImageSource(std::int32_t source) override { m_imageSource = source; }
    void setSourceFileName(const WzString& fileName) override { m_sourceFileName = fileName; }
    void setTransparencyMode(std::int32_t mode) override { m_alphaMode = mode; }

    WzRxObjectPtr cloneObject() const override;

    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::vector<std::uint8_t> m_palette;
    std::uint32_t m_paletteEntries = 0;
    std::uint32_t m_bitsPerPixel = 0;
    std::uint32_t m_alignment = 0;
    std::vector<std::uint8_t> m_pixels;
    PixelFormat m_layout;
    std::int32_t m_imageSource = -1;
    WzString m_sourceFileName;
    std::int32_t m_alphaMode = -1;
};

// 1: 24-bit red, green, blue; 2: 24-bit blue, green, red; 3 and 4 the same
// with alpha at 24 in 32 bits. WzError 3 for any other layout.
int rasterLayoutClass(const WzGiRasterImage::PixelFormat& layout);

// The 256 values each channel takes under brightness and contrast (50 each
// leaves a value as it is); variant 1 is the alternative adjustment mode.
std::array<std::uint8_t, 256> buildAdjustmentTable(double brightness, double contrast, int variant);

class WzRasterConvertPEImpl : public WzRasterConvertPE
{
public:
    static WzRxClass* desc();
    WzRxClass* dynamicClass() const override;

    // The source itself when nothing changes; null for a null source or a
    // target past the image caps. WzError 3 for a rotation, a source kind or
    // a target layout this conversion does not take.
    WzGiRasterImagePtr convertImage(const WzGiRasterImage* pImage,
                                    const WzRasterConvertSettings& settings) const override;

    // Selects the brightness and contrast rules (0 or 1); process-wide.
    static int adjustmentMode() noexcept;
    static void setAdjustmentMode(int mode) noexcept;

    static void registerClass();
    static void unregisterClass();
};

class WzRasterProcessingServicesImpl : public WzRxModule
{
public:
    static constexpr const char16_t* kModuleName = u"RasterProcessor";

    // Registers the extension class and attaches the one extension object to
    // the raster image class; un-initialisation undoes both.
    void initApp() override;
    void uninitApp() override;

private:
    WzSmartPtr<WzRasterConvertPEImpl> m_pConvert;
};
