#pragma once
// A view that forwards every view operation to a wrapped view when it has
// one, and keeps the viewport, the clip region, the drawing context, its
// device and the client information it was made with always itself.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint2d.h"
#include "gi/WzGiContext.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/host/WzGsDevice.h"

class WzGsViewWrapperMinimalImpl : public WzGsView
{
public:
    WzGsView* wrappedView() const noexcept { return m_pWrapped.get(); }
    void setWrappedView(WzGsView* pView) { m_pWrapped = pView; }

    // --- kept by the wrapper ----------------------------------------------------------------
    WzGsViewWrapperMinimalImpl() = default;
    WzGsViewWrapperMinimalImpl(const WzGsViewWrapperMinimalImpl&) = delete;
    WzGsViewWrapperMinimalImpl& operator=(const WzGsViewWrapperMinimalImpl&) = delete;
    ~WzGsViewWrapperMinimalImpl() override;

    // Set by the device that made the view; not counted (a device holds its
    // views). A device wrapper tells the view when it goes, so that a view
    // outliving it answers null instead of a freed device.
    WzGsDevice* device() const noexcept { return m_pDevice; }
    void setDevice(WzGsDevice* pDevice);
    // Called by a device wrapper that is going.
    void deviceGone() noexcept { m_pDevice = nullptr; }
    WzGiContext* userGiContext() const noexcept { return m_pContext.get(); }
    void setUserGiContext(WzGiContext* pContext) { m_pContext = pContext; }
    const ViewClientInfo& clientInfo() const noexcept { return m_info; }
    void setClientInfo(const ViewClientInfo& info) { m_info = info; }

    // The normalised viewport: (0, 0) to (1, 1) at construction.
    void setViewport(const WzGePoint2d& lowerLeft, const WzGePoint2d& upperRight);
    void viewport(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const override;
    // The device viewport.
    void setViewport(const WzGsDCRectDouble& rect) noexcept { m_dcRect = rect; }
    void setViewport(const WzGsDCRect& rect) noexcept;
    void viewport(WzGsDCRectDouble& rect) const noexcept { rect = m_dcRect; }
    // Each value rounded half away from zero and limited to 32 bits.
    void viewport(WzGsDCRect& rect) const override;

    // Polygons of counts[i] points each; WzError 5 for a negative count or
    // counts whose sum differs from the points.
    void setViewportClipRegion(std::int32_t numPolygons, const std::int32_t* pCounts, const WzGePoint2d* pPoints,
                               std::size_t numPoints);
    void viewportClipRegion(std::vector<std::int32_t>& counts, std::vector<WzGePoint2d>& points) const;
    // Points truncated toward zero, limited to 32 bits.
    void viewportClipRegion(std::vector<std::int32_t>& counts, std::vector<WzGsDCPoint>& points) const;

    // --- forwarded: null, 0 or false without a wrapped view --------------------------------
    RenderMode renderMode() const override { return m_pWrapped ? m_pWrapped->renderMode() : k2DOptimized; }
    bool worldToDeviceMatrix(WzGeMatrix3d& matrix) const override;
    void setLegacyLights(WzRxIterator* pLights) override;
    bool isVisible() const override { return m_pWrapped ? m_pWrapped->isVisible() : false; }
    void show() override;
    void hide() override;
    void setViewportBorderVisibility(bool visible) override;
    void setViewportBorderProperties(std::uint32_t color, std::int32_t weight) override;
    WzGeMatrix3d worldToDeviceMatrix() const override;
    WzGeMatrix3d viewingMatrix() const override;
    void dolly(double x, double y, double z) override;
    void zoom(double factor) override;
    double fieldWidth() const override { return m_pWrapped ? m_pWrapped->fieldWidth() : 0.0; }
    double fieldHeight() const override { return m_pWrapped ? m_pWrapped->fieldHeight() : 0.0; }
    double secondaryScale() const override { return m_pWrapped ? m_pWrapped->secondaryScale() : 0.0; }

private:
    WzGsViewPtr m_pWrapped;
    WzGsDevice* m_pDevice = nullptr;
    WzSmartPtr<WzGiContext> m_pContext;
    WzGePoint2d m_lowerLeft{0.0, 0.0};
    WzGePoint2d m_upperRight{1.0, 1.0};
    WzGsDCRectDouble m_dcRect;
    std::vector<std::int32_t> m_clipCounts;
    std::vector<WzGePoint2d> m_clipPoints;
    ViewClientInfo m_info;
};
