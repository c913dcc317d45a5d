#pragma once
// The raster device: a vectorizing device whose views end their conveyors in
// the device's own geometry output, which draws into the render surface's
// GDI+ bitmap. It has no window and no device context; each screen pass is
// one paint of the geometry output's GDI state, bracketed here: views draw
// in the geometry pass as well as in the screen pass.

#include <cstdint>

#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/rasterdevice/HvGiGDIGeometryPDF.h"
#include "graphics/rasterdevice/WzCommonDeviceProps.h"

class HvGsGDIVectorizeDevicePDF : public WzGsBaseVectorizeDevice
{
public:
    HvGsGDIVectorizeDevicePDF() : HvGsGDIVectorizeDevicePDF(WzCommonDeviceProps::kGdiDevice) {}
    explicit HvGsGDIVectorizeDevicePDF(WzCommonDeviceProps::DeviceKind kind);
    ~HvGsGDIVectorizeDevicePDF() override;

    HvGiGDIGeometryPDF& geometry() noexcept { return m_geometry; }
    // The surface every view of the device draws into (not owned).
    void setRenderContext(CIMGRenderSurface* pSurface) noexcept { m_geometry.setRenderContext(pSurface); }

    // The device's properties: "DoubleBufferEnabled" is the geometry
    // output's reduced output (on unless turned off), "DrawDragging" its
    // dragging switch; both are read at every screen pass.
    WzRxObjectPtr properties() override { return WzRxObjectPtr(m_pProps.get()); }
    WzCommonDeviceProps& deviceProps() noexcept { return *m_pProps; }
    const WzCommonDeviceProps& deviceProps() const noexcept { return *m_pProps; }
    // Views remove hidden lines only with this option, which stays off.
    bool hiddenLineOption() const noexcept { return false; }

    // Updates run the geometry pass and then the screen pass.
    bool supportsPartialUpdate() const override { return true; }
    bool setBackgroundColor(std::uint32_t color) override;
    void setLogicalPalette(const std::uint32_t* pColors, std::uint32_t count) override;
    void onSize(const WzGsDCRect& rect) override;
    void update(WzGsDCRect* pUpdatedRect = nullptr) override;
    // A snapshot of a rectangle of the output: the device has no device
    // context to read pixels back from, so the image is all zero.
    void getSnapshot(WzRxObjectPtr& image, const WzGsDCRect& rect) override;

private:
    HvGiGDIGeometryPDF m_geometry;
    WzCommonDevicePropsPtr m_pProps;
};
