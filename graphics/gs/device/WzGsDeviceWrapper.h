#pragma once
// A device that forwards every device operation to a wrapped device when it
// has one, and otherwise keeps the least state itself: the drawing context,
// the background colour, the view list, the output rectangle and the logical
// palette are always its own.

#include <cstdint>
#include <vector>

#include "gi/WzGiContext.h"
#include "gi/gsinterface/WzGsModel.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/objects/WzArray.h"
#include "runtime/host/WzGsDevice.h"

class WzGsViewWrapperMinimalImpl;

class WzGsDeviceWrapperMinimalImpl : public WzGsDevice
{
public:
    WzGsDeviceWrapperMinimalImpl() = default;
    WzGsDeviceWrapperMinimalImpl(const WzGsDeviceWrapperMinimalImpl&) = delete;
    WzGsDeviceWrapperMinimalImpl& operator=(const WzGsDeviceWrapperMinimalImpl&) = delete;
    // View wrappers that name this device as theirs are told it is gone.
    ~WzGsDeviceWrapperMinimalImpl() override;

    WzGsDevice* wrappedDevice() const noexcept { return m_pWrapped.get(); }
    void setWrappedDevice(WzGsDevice* pDevice) { m_pWrapped = pDevice; }

    // --- kept by the wrapper ----------------------------------------------------------------
    WzGiContext* userGiContext() const override { return m_pContext.get(); }
    // Also given to every view of the list.
    void setUserGiContext(WzGiContext* pContext) override;
    void onSizeReal(const WzGsDCRectDouble& rect) override { m_rect = rect; }
    void onSize(const WzGsDCRect& rect) override;
    void getSizeReal(WzGsDCRectDouble& rect) const override { rect = m_rect; }
    // Each value rounded half away from zero and limited to 32 bits.
    void getSize(WzGsDCRect& rect) const override;
    void addView(WzGsView* pView) override;
    // WzError 28 past the end of the list.
    void insertView(std::uint32_t index, WzGsView* pView) override;
    bool eraseViewAt(std::uint32_t index) override;
    bool eraseView(WzGsView* pView) override;
    void eraseAllViews() override { m_views.clear(); }
    std::uint32_t numViews() const override { return static_cast<std::uint32_t>(m_views.size()); }
    WzGsView* viewAt(std::uint32_t index) const override;
    bool setBackgroundColor(std::uint32_t color) override;
    std::uint32_t backgroundColor() const override { return m_background; }
    void setLogicalPalette(const std::uint32_t* pColors, std::uint32_t count) override;
    const std::uint32_t* logicalPalette(std::uint32_t& count) const override;

    // --- forwarded: null, 0 or false without a wrapped device ------------------------------
    WzRxObjectPtr properties() override { return m_pWrapped ? m_pWrapped->properties() : WzRxObjectPtr(); }
    void invalidateRect(const WzGsDCRect& rect) override;
    void invalidate() override;
    bool isValid() const override { return m_pWrapped ? m_pWrapped->isValid() : false; }
    void update(WzGsDCRect* pUpdatedRect = nullptr) override;
    void onRealizeForegroundPalette() override;
    void onRealizeBackgroundPalette() override;
    void onDisplayChange(std::int32_t bitsPerPixel, std::int32_t xPixels, std::int32_t yPixels) override;
    // A view wrapper with the client information, the drawing context and
    // this device; not added to the list.
    WzSmartPtr<WzGsView> createView(const ViewClientInfo* pInfo = nullptr, bool flag = false) override;
    WzSmartPtr<WzGsModel> createModel() override;
    bool isModelCompatible(WzGsModel* pModel) const override;
    void getSnapshot(WzRxObjectPtr& image, const WzGsDCRect& rect) override;

    // The view wrappers whose device this is (kept by the views themselves).
    void rememberMadeView(WzGsViewWrapperMinimalImpl* pView);
    void forgetMadeView(WzGsViewWrapperMinimalImpl* pView) noexcept;

private:
    WzGsDevicePtr m_pWrapped;
    WzSmartPtr<WzGiContext> m_pContext;
    std::uint32_t m_background = 0;
    std::vector<WzSmartPtr<WzGsView>> m_views;
    WzGsDCRectDouble m_rect;
    std::vector<std::uint32_t> m_palette;
    std::vector<WzGsViewWrapperMinimalImpl*> m_madeViews;
};
