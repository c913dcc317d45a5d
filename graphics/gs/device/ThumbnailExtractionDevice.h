#pragma once
// The device a host gets for a preview: it holds a snapshot of what a view
// already shows, and its update publishes that snapshot converted to the
// wanted colour depth as the property "RasterImage". The depth is the
// property "BitPerPixel" when set (1, 2, 4, 8, 16, 24 or 32), else the
// snapshot's own.

#include <cstdint>

#include "gi/WzGiRasterImage.h"
#include "graphics/gs/device/WzGsDeviceWrapper.h"
#include "runtime/objects/WzRxDictionary.h"

class ThumbnailExtractionDevice : public WzGsDeviceWrapperMinimalImpl
{
public:
    ThumbnailExtractionDevice();

    // Holds one reference to the image; null releases it.
    void setSnapshot(const WzGiRasterImage* pImage) { m_pSnapshot = pImage; }
    const WzGiRasterImage* snapshot() const noexcept { return m_pSnapshot.get(); }

    // Its own property dictionary (case-sensitive keys).
    WzRxObjectPtr properties() override { return WzRxObjectPtr(m_pProperties.get()); }
    // Publishes the converted snapshot; nothing without a snapshot or when
    // the output rectangle gives no positive size or more than 2^28 pixels.
    // A "BitPerPixel" that is no boxed integer throws
    // WzError_NotThatKindOfClass, one that is no bitmap depth WzError 5.
    void update(WzGsDCRect* pUpdatedRect = nullptr) override;

private:
    WzRxDictionaryPtr m_pProperties;
    WzGiRasterImagePtr m_pSnapshot;
};

// Converts the image to the description's size, depth and palette (blue,
// green, red and a zero byte per entry) without a raster processor: depths
// of 8 bits or less take the nearest palette entry, 16 bits are 5-5-5,
// 24 and 32 bits blue-green-red (and alpha). Pixels the image lacks take
// the background colour (0x00RRGGBB).
WzGiRasterImagePtr convertSnapshotPixels(const WzGiRasterImage& image, const WzGiRasterImage& description,
                                         std::uint32_t background);
