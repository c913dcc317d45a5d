#include "graphics/rasterdevice/HvGsGDIBitmapVectorizeDeviceImage.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/rasterdevice/WzGiSnapshotImageImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"

std::uint32_t HvGsDIBRasterImage::color(std::uint32_t index) const
{
    const std::vector<std::uint8_t>& table = m_dib.colorTable();
    if (std::size_t(index) * 4 + 4 > table.size())
        throw WzError(eInvalidIndex);
    const std::uint8_t* e = table.data() + std::size_t(index) * 4;
    // Entries are blue, green, red, reserved.
    return std::uint32_t(e[3]) << 24 | std::uint32_t(e[0]) << 16 | std::uint32_t(e[1]) << 8 | e[2];
}

void HvGsDIBRasterImage::paletteData(std::uint8_t* pBytes) const
{
    const std::vector<std::uint8_t>& table = m_dib.colorTable();
    if (!table.empty())
        std::memcpy(pBytes, table.data(), table.size());
}

HvGsGDIBitmapVectorizeDeviceImage::HvGsGDIBitmapVectorizeDeviceImage()
    : HvGsGDIVectorizeDevicePDF(WzCommonDeviceProps::kBitmapDevice),
      m_pImage(WzRxObjectImpl<HvGsDIBRasterImage>::createObject())
{
    deviceProps().rasterImage = WzRxObjectPtr(m_pImage.get());
}

void HvGsGDIBitmapVectorizeDeviceImage::update(WzGsDCRect* pUpdatedRect)
{
    // Not from inside a pass: its bitmap would be made anew under it.
    if (isUpdating()) throw WzError(eInvalidContextOfExecution);
    WzGsDCRect output;
    getSize(output);
    const std::int64_t width = std::llabs(std::int64_t(output.m_max.x) - output.m_min.x);
    const std::int64_t height = std::llabs(std::int64_t(output.m_max.y) - output.m_min.y);
    if (width < 1 || height < 1 || width > INT32_MAX || height > INT32_MAX)
        throw WzError(eInvalidInput);
    WzCommonDeviceProps& props = deviceProps();
    GsDIBSection& dib = m_pImage->dib();
    dib.create(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height), props.requestedBitsPerPixel);
    props.currentBitsPerPixel = dib.bitsPerPixel();
    if (dib.bitsPerPixel() < 16)
    {
        // The colour table: an entry for every value the depth holds, from
        // the palette as far as it goes, black after it.
        std::uint32_t count = 0;
        const std::uint32_t* pPalette = logicalPalette(count);
        std::vector<std::uint32_t> table(std::size_t(1) << dib.bitsPerPixel(), 0u);
        std::copy_n(pPalette, std::min<std::size_t>(count, table.size()), table.begin());
        dib.setPalette(table.data(), static_cast<std::uint32_t>(table.size()));
    }
    else
        dib.setPalette(nullptr, 0);  // no colour table at 16 bits and more
    HvGsGDIVectorizeDevicePDF::update(pUpdatedRect);
}

void HvGsGDIBitmapVectorizeDeviceImage::getSnapshot(WzRxObjectPtr& image, const WzGsDCRect& rect)
{
    class DibCallback : public WzGiSnapshotImageCallback
    {
    public:
        explicit DibCallback(HvGsDIBRasterImage& dibImage) : m_image(dibImage) {}
        WzGiRasterImagePtr makeSnapshotImage() override { return WzGiRasterImagePtr(&m_image); }
        // The DIB's rows of the rectangle (rows count up from the bottom,
        // as device y does).
        WzGiRasterImagePtr grabScreenRect(const WzGsDCRect& r, bool) override
        {
            const GsDIBSection& dib = m_image.dib();
            if (!dib.hasBitmap())
                return WzGiRasterImagePtr();
            auto pCrop = WzSmartPtr<WzGiSnapshotImageImpl>(WzRxObjectImpl<WzGiSnapshotImageImpl>::createObject());
            pCrop->copyFormatFrom(m_image);
            pCrop->setSize(static_cast<std::uint32_t>(r.m_max.x - r.m_min.x),
                           static_cast<std::uint32_t>(r.m_max.y - r.m_min.y), dib.bitsPerPixel());
            // The DIB as a whole, placed so that the rectangle's corner is the
            // origin (an offset past the 32-bit range puts it wholly outside).
            const auto offset = [](std::int32_t v) {
                return static_cast<std::int32_t>(std::min<std::int64_t>(-std::int64_t(v), INT32_MAX));
            };
            pCrop->copyRowsInto(offset(r.m_min.x), offset(r.m_min.y), m_image);
            return WzGiRasterImagePtr(pCrop.get());
        }

    private:
        HvGsDIBRasterImage& m_image;
    } callback(*m_pImage);
    WzGsDCRect output;
    getSize(output);
    image = WzRxObjectPtr(wzGiSnapshot(callback, rect, output).get());
}
