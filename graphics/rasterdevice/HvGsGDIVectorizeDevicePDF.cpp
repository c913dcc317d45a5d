#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"

#include <algorithm>

#include "graphics/rasterdevice/WzGiSnapshotImageImpl.h"

HvGsGDIVectorizeDevicePDF::HvGsGDIVectorizeDevicePDF(WzCommonDeviceProps::DeviceKind kind)
    : m_pProps(WzRxObjectImpl<WzCommonDeviceProps>::createObject(kind))
{
}

HvGsGDIVectorizeDevicePDF::~HvGsGDIVectorizeDevicePDF()
{
    m_geometry.releaseGdiObjects();
}

bool HvGsGDIVectorizeDevicePDF::setBackgroundColor(std::uint32_t color)
{
    return WzGsBaseVectorizeDevice::setBackgroundColor(color & 0x00FFFFFFu);
}

void HvGsGDIVectorizeDevicePDF::setLogicalPalette(const std::uint32_t* pColors, std::uint32_t count)
{
    WzGsBaseVectorizeDevice::setLogicalPalette(pColors, count);
    std::uint32_t kept = 0;
    const std::uint32_t* pKept = logicalPalette(kept);
    m_geometry.setPalette(pKept, static_cast<std::uint16_t>(std::min<std::uint32_t>(kept, 0xFFFF)));
}

void HvGsGDIVectorizeDevicePDF::onSize(const WzGsDCRect& rect)
{
    WzGsBaseVectorizeDevice::onSize(rect);
    WzGsDCRect r;
    getSize(r);
    m_geometry.setOutputRect(std::min(r.m_min.x, r.m_max.x), std::max(r.m_min.y, r.m_max.y),
                             std::max(r.m_min.x, r.m_max.x), std::min(r.m_min.y, r.m_max.y));
}

void HvGsGDIVectorizeDevicePDF::update(WzGsDCRect* pUpdatedRect)
{
    // One paint: the geometry's GDI state is made for it and given back after
    // it, also when a view throws.
    m_geometry.setColor(backgroundColor());
    m_geometry.attachDc(0);
    m_geometry.setReducedOutput(m_pProps->doubleBufferEnabled);
    m_geometry.setDragging(m_pProps->drawDragging);
    struct PaintEnd
    {
        HvGiGDIGeometryPDF& geometry;
        ~PaintEnd() { geometry.releaseGdiObjects(); }
    } end{m_geometry};
    WzGsBaseVectorizeDevice::update(pUpdatedRect);
}

void HvGsGDIVectorizeDevicePDF::getSnapshot(WzRxObjectPtr& image, const WzGsDCRect& rect)
{
    // Without a device context there is neither a target format nor pixels.
    class NoDcCallback : public WzGiSnapshotImageCallback
    {
    public:
        WzGiRasterImagePtr makeSnapshotImage() override { return WzGiRasterImagePtr(); }
        WzGiRasterImagePtr grabScreenRect(const WzGsDCRect&, bool) override { return WzGiRasterImagePtr(); }
    } callback;
    WzGsDCRect output;
    getSize(output);
    image = WzRxObjectPtr(wzGiSnapshot(callback, rect, output).get());
}
