#include "render/views/WzPreviewBitmapDevice.h"

#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiRasterImage.h"
#include "graphics/gs/device/ThumbnailExtractionDevice.h"
#include "graphics/gs/view/WzGsViewDevice.h"
#include "runtime/errors/WzError.h"

WzGsDCRect previewSquare(const WzGsDCRect& rect) noexcept
{
    // In 64 bits: the rectangle's values may lie anywhere in 32. The sides
    // are measured whatever the corners' order, so that a rectangle with its
    // minimum y at the top or away from the origin is cut the same way.
    std::int64_t minX = rect.m_min.x, minY = rect.m_min.y, maxX = rect.m_max.x, maxY = rect.m_max.y;
    const std::int64_t width = maxX >= minX ? maxX - minX : minX - maxX;
    const std::int64_t height = minY >= maxY ? minY - maxY : maxY - minY;
    const auto cut = [](std::int64_t& a, std::int64_t& b, std::int64_t half) {
        if (b >= a)
            a += half, b -= half;
        else
            a -= half, b += half;
    };
    if (height > width)
        cut(maxY, minY, (height - width) >> 1);
    else
        cut(minX, maxX, (width - height) >> 1);
    const auto clamp = [](std::int64_t v) {
        return static_cast<std::int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
    };
    return WzGsDCRect{{clamp(minX), clamp(minY)}, {clamp(maxX), clamp(maxY)}};
}

WzGsDevicePtr wzNewPreviewBitmapDevice(WzRxObject* pObject)
{
    auto* pDb = dynamic_cast<WzDbDatabase*>(pObject);
    if (!pDb) rxThrowNotThatKindOfClass(pObject, WzDbDatabase::desc());
    WzDbObjectPtr pViewport;
    try
    {
        const WzDbObjectId id = pDb->activeViewportId();
        if (id.isNull()) return nullptr;
        pViewport = id.open(WzDb::kForRead);
    }
    catch (const WzError&)
    {
        // A viewport that cannot be opened shows nothing to picture.
        return nullptr;
    }
    if (!pViewport) return nullptr;
    const WzDbAbstractViewportData* pData = abstractViewportDataOf(pViewport.get());
    WzGsView* pView = pData ? pData->gsView(pViewport.get()) : nullptr;
    WzGsDevice* pDevice = gsDeviceOfView(pView);
    if (!pDevice) return nullptr;
    WzGsDCRect rect;
    pDevice->getSize(rect);
    WzRxObjectPtr pSnapshot;
    try
    {
        pDevice->getSnapshot(pSnapshot, previewSquare(rect));
    }
    catch (const WzError&)
    {
        // An empty rectangle gives no snapshot: the base request follows.
        return nullptr;
    }
    auto* pImage = dynamic_cast<WzGiRasterImage*>(pSnapshot.get());
    if (!pImage || pImage->pixelWidth() == 0 || pImage->pixelHeight() == 0) return nullptr;
    const WzSmartPtr<ThumbnailExtractionDevice> pPreview = WzRxObjectImpl<ThumbnailExtractionDevice>::createObject();
    pPreview->setSnapshot(pImage);
    return WzGsDevicePtr(pPreview.get());
}
