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

    // Updates run the geometry pass and then the screen pass, unless the
    // device draws straight through: then each view is drawn in one step,
    // each drawable vectorized once into the output and nothing recorded.
    bool supportsPartialUpdate() const override { return !m_straightThrough; }
    void setDrawStraightThrough(bool on) noexcept { m_straightThrough = on; }
    bool drawsStraightThrough() const noexcept { return m_straightThrough; }
    bool setBackgroundColor(std::uint32_t color) override;
    void setLogicalPalette(const std::uint32_t* pColors, std::uint32_t count) override;
    void onSize(const WzGsDCRect& rect) override;
    void update(WzGsDCRect* pUpdatedRect = nullptr) override;
    // Nothing for a client of a composite device unless its geometry pass
    // was asked for alone.
    void updateGeometry() override;
    // Prepares the target on first use (again after "WindowHDC1" changed);
    // without double buffering ("DrawSelection") the whole device is drawn
    // anew; invalid rectangles of overlay 0 clip the pass.
    void updateScreen() override;

    // --- the Win32 target ------------------------------------------------------------------
    // Bits per pixel of the target: there is no device context to ask, so 0.
    virtual std::uint32_t dcColorDepth() const { return 0; }
    // Colour depth and palette of the target; made at the first screen pass.
    void prepareDc();
    // Deletes the palette made for the target.
    void releaseDc();
    bool prepared() const noexcept { return m_prepared; }
    std::uint32_t colorDepth() const noexcept { return m_colorDepth; }
    bool paletteNeeded() const noexcept { return m_paletteNeeded; }
    // The GDI palette made by makeDcPalette (0 when none): 2^(depth mod 32)
    // entries from the logical palette, only while a palette is needed.
    wz::gdi::Handle createdPalette() const noexcept { return m_createdPalette; }
    virtual void makeDcPalette();

    // --- composite-client switches: bit 0 geometry pass only, bit 1 stored ----------
    std::uint32_t compositeSwitches() const noexcept { return m_compositeSwitches; }
    void setGeometryPassOnly(bool on) noexcept { m_compositeSwitches = on ? (m_compositeSwitches | 1u) : (m_compositeSwitches & ~1u); }
    void setCompositeSecondSwitch(bool on) noexcept { m_compositeSwitches = on ? (m_compositeSwitches | 2u) : (m_compositeSwitches & ~2u); }

    // The plot generator of views that generate a plot, made on first
    // request through its registered class: WzError 255 while no class
    // makes one.
    WzRxObjectPtr plotGenerator();
    // A snapshot of a rectangle of the output. There is no device context
    // to read pixels back from: the pixels come from the render context's
    // bitmap (32 bits, rows from the bottom as device y counts), and are all
    // zero (24 bits) when that bitmap cannot be read back.
    void getSnapshot(WzRxObjectPtr& image, const WzGsDCRect& rect) override;

private:
    // Notices a changed "WindowHDC1" and prepares the target when needed.
    void prepareForPaint();

    HvGiGDIGeometryPDF m_geometry;
    WzCommonDevicePropsPtr m_pProps;
    WzRxObjectPtr m_pPlotGenerator;
    wz::gdi::Handle m_createdPalette = 0;
    std::uint32_t m_colorDepth = 24;
    std::uint32_t m_compositeSwitches = 0;
    bool m_straightThrough = false;
    std::uint32_t m_windowDcChanges = 0;
    bool m_paletteNeeded = false;
    bool m_prepared = false;
};
