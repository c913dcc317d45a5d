#pragma once
// The raster device: a vectorizing device whose views end their conveyors in
// the device's own geometry output, which draws into the render surface's
// GDI+ bitmap. It has no window and no device context; each screen pass is
// one paint of the geometry output's GDI state, bracketed here.

#include <cstdint>

#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/rasterdevice/HvGiGDIGeometryPDF.h"

class HvGsGDIVectorizeDevicePDF : public WzGsBaseVectorizeDevice
{
public:
    HvGsGDIVectorizeDevicePDF();
    ~HvGsGDIVectorizeDevicePDF() override;

    HvGiGDIGeometryPDF& geometry() noexcept { return m_geometry; }
    // The surface every view of the device draws into (not owned).
    void setRenderContext(CIMGRenderSurface* pSurface) noexcept { m_geometry.setRenderContext(pSurface); }

    // Switches of the properties: reduced output is on unless turned off.
    void setReducedOutputSwitch(bool on) noexcept { m_reducedOutput = on; }
    bool reducedOutputSwitch() const noexcept { return m_reducedOutput; }
    void setDraggingSwitch(bool on) noexcept { m_dragging = on; }
    // Views remove hidden lines only with this option, which stays off.
    bool hiddenLineOption() const noexcept { return false; }

    bool setBackgroundColor(std::uint32_t color) override;
    void setLogicalPalette(const std::uint32_t* pColors, std::uint32_t count) override;
    void onSize(const WzGsDCRect& rect) override;
    void updateScreen() override;

private:
    HvGiGDIGeometryPDF m_geometry;
    bool m_reducedOutput = true;
    bool m_dragging = false;
};
