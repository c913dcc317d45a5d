#pragma once
// The base of every output device of the graphics system: the ordered views of
// one picture, the output rectangle, background and palette, the drawing
// context handed to every view, what is out of date per overlay, and the
// update of a frame (a geometry pass regenerating the invalid views, then a
// screen pass drawing them).

#include <atomic>
#include <cstdint>
#include <vector>

#include "gi/WzGiTransientManager.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/WzGsHelpers.h"
#include "gi/gsinterface/WzGsView.h"
#include "graphics/gs/cache/WzGsUpdateManager.h"
#include "graphics/gs/device/WzGsOverlayDataContainer.h"
#include "graphics/gs/device/WzGsUpdateFailure.h"
#include "runtime/host/WzGsDevice.h"
#include "runtime/host/WzMutex.h"
#include "runtime/text/WzString.h"

class WzGiContext;
class WzGsFiler;
class WzGsBaseModel;
class WzGsBaseModule;
class WzGsViewImpl;
class WzGsBaseVectorizeDevice;

// Invalid rectangles of one overlay of the device, each with its first corner
// not above its second.
struct GsDeviceOverlayData
{
    std::vector<WzGsDCRect> invalidRects;
};

// A small counted object pointing back at its device while the device lives;
// recorded display lists keep it to learn whether their device still exists.
class WzGsDeviceSelfReference : public WzRxObject
{
public:
    WzGsBaseVectorizeDevice* device() const noexcept { return m_pDevice; }
    void setDevice(WzGsBaseVectorizeDevice* pDevice) noexcept { m_pDevice = pDevice; }

private:
    WzGsBaseVectorizeDevice* m_pDevice = nullptr;
};

class WzGsBaseVectorizeDevice : public WzGsDevice
{
    WZ_RX_DECLARE_MEMBERS(WzGsBaseVectorizeDevice)

    WzGsBaseVectorizeDevice();
    ~WzGsBaseVectorizeDevice() override;
    WzGsBaseVectorizeDevice(const WzGsBaseVectorizeDevice&) = delete;
    WzGsBaseVectorizeDevice& operator=(const WzGsBaseVectorizeDevice&) = delete;

    // --- the device interface ---
    WzGiContext* userGiContext() const override { return m_userContext.get(); }
    void setUserGiContext(WzGiContext* pContext) override;
    void invalidateRect(const WzGsDCRect& rect) override;
    void invalidate() override;
    bool isValid() const override;
    void update(WzGsDCRect* pUpdatedRect = nullptr) override;
    void onSize(const WzGsDCRect& rect) override;
    void getSize(WzGsDCRect& rect) const override { rect = m_outputRect; }
    WzSmartPtr<WzGsView> createView(const ViewClientInfo* pInfo = nullptr, bool flag = false) override;
    void addView(WzGsView* pView) override;
    WzSmartPtr<WzGsModel> createModel() override;
    bool isModelCompatible(WzGsModel* pModel) const override;
    void insertView(std::uint32_t index, WzGsView* pView) override;
    bool eraseViewAt(std::uint32_t index) override;
    bool eraseView(WzGsView* pView) override;
    void eraseAllViews() override;
    std::uint32_t numViews() const override { return static_cast<std::uint32_t>(m_views.size()); }
    WzGsView* viewAt(std::uint32_t index) const override;
    bool setBackgroundColor(std::uint32_t color) override;
    std::uint32_t backgroundColor() const override { return m_backgroundColor; }
    void setLogicalPalette(const std::uint32_t* pColors, std::uint32_t count) override;
    const std::uint32_t* logicalPalette(std::uint32_t& count) const override;

    // --- the device's own operations ---
    // The update manager when set; else, when asked to create, a new one
    // that the device does not keep; else none.
    virtual WzGsUpdateManagerPtr updateManager(bool create) const;
    // WzError 4 when a manager is given for the first time and a view refuses
    // update management. A manager kept gets the device's callback.
    virtual void setUpdateManager(WzGsUpdateManager* pManager);
    // The device's saved state: its palette, background colour and output
    // rectangle (views and models are not saved). A null filer only asks
    // whether the device saves a state. A load reads what it knows, skips
    // other sections, checks every value before keeping any and invalidates
    // the device; WzError 5 for a damaged section.
    virtual bool saveDeviceState(WzGsFiler* pFiler);
    virtual bool loadDeviceState(WzGsFiler* pFiler);
    // Whether the device saves a state; what derived devices add to the
    // settings and after everything else.
    virtual bool canSaveState() const { return false; }
    virtual bool saveExtraState(WzGsFiler& /*filer*/) { return true; }
    virtual bool loadExtraState(WzGsFiler& /*filer*/) { return true; }
    virtual bool saveTrailerState(WzGsFiler& /*filer*/) { return true; }
    virtual bool loadTrailerState(WzGsFiler& /*filer*/) { return true; }
    virtual void onOverlayAdded(std::uint32_t /*overlay*/) {}
    virtual void onOverlayRemoved(std::uint32_t /*overlay*/) {}
    virtual bool supportsPartialUpdate() const { return (m_options & kGsOptionPartialUpdate) != 0; }
    virtual void invalidateOverlaysRect(std::uint32_t mask, const WzGsDCRect& rect);
    virtual void invalidateOverlays(std::uint32_t mask);
    virtual void updateGeometry();
    virtual void updateScreen();
    // Whether the view is still in the list (one pass may erase another's view).
    bool isListed(const WzGsViewImpl* pView) const noexcept;
    virtual std::int32_t renderTypeIndex(std::int32_t renderType) const { return renderType + 3; }
    virtual std::uint32_t renderTypeToOverlay(std::int32_t renderType) const;
    virtual bool supportsParallelDisplay() const { return false; }

    // --- helpers ---
    // With a view, the rectangle in the view's overlays; without, in all.
    void invalidateViewRect(WzGsViewImpl* pView, const WzGsDCRect& rect);
    std::int32_t outputWidth() const noexcept;
    std::int32_t outputHeight() const noexcept;
    // The overlay of a model's render type (the device default without a model).
    std::uint32_t overlayOf(const WzGsBaseModel* pModel) const;
    // The context's background colour when a context is set, else palette entry 0
    // ("Invalid index" for an empty palette).
    std::uint32_t backgroundForPalette() const;
    WzGsViewImpl* firstViewWithClientFlag2() const;
    // The section map shared by the views of a multi-view geometry pass.
    WzRxObjectPtr sectionMap();
    // The drawing context's section geometry manager (null without one).
    WzRxObjectPtr sectionGeometryManager();
    void releaseSectionMap();

    // Overlays and invalid rectangles.
    void clearInvalidRects(std::uint32_t mask);
    bool hasInvalidRects(std::uint32_t mask) const;
    bool unionInvalidRects(WzGsDCRect& out, std::uint32_t mask) const;
    // 2 wholly out of date, 1 in use with rectangles, 0 otherwise.
    int overlayState(std::uint32_t overlay) const;
    bool isViewAreaInvalid(const WzGsViewImpl* pView, bool answerWhenNoRects, std::uint32_t mask) const;
    void attachViewModel(WzGsViewImpl* pView, const WzGsBaseModel* pModel);
    void detachViewModel(WzGsViewImpl* pView, const WzGsBaseModel* pModel);
    // A copy of one overlay's invalid rectangles (empty when it has none).
    std::vector<WzGsDCRect> invalidRects(std::uint32_t overlay) const;
    const WzGsOverlayDataContainer<GsDeviceOverlayData>& overlays() const noexcept { return m_overlays; }
    // Merges r into a list of rectangles (the 9-pixel rule).
    static void addInvalidRect(std::vector<WzGsDCRect>& list, const WzGsDCRect& r);

    // Members read by the views, the vectorizers and the node cache.
    std::uint32_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint32_t flags) noexcept { m_flags = flags; }
    std::uint32_t regenFlags() const noexcept { return m_regenFlags; }
    void setRegenFlags(std::uint32_t flags) noexcept { m_regenFlags = flags; }
    std::uint32_t options() const noexcept { return m_options; }
    void setOptions(std::uint32_t options) noexcept { m_options = options; }
    std::int32_t defaultRenderType() const noexcept { return m_defaultRenderType; }
    const WzGsDCRect& outputRect() const noexcept { return m_outputRect; }
    WzGsBaseModule* module() const noexcept { return m_pModule.get(); }
    void setModule(WzGsBaseModule* pModule);
    WzSlotManager& viewIds() noexcept { return m_viewIds; }
    // Every view attached to the device, in the list or not; the device
    // detaches them when it goes, so that no view keeps a dangling device.
    void registerView(WzGsViewImpl* pView);
    void unregisterView(WzGsViewImpl* pView) noexcept;
    WzGsViewImpl* viewImplAt(std::uint32_t index) const;
    // The transient graphics manager (the device's own unless replaced).
    WzGiTransientManager* transientManager() const noexcept { return m_transientManager.get(); }
    void setTransientManager(WzGiTransientManager* pManager);
    WzGsDeviceSelfReference* selfReference() const noexcept { return m_selfReference.get(); }
    std::atomic<std::int32_t>& vectorizerIdCounter() noexcept { return m_vectorizerIdCounter; }
    double regenTimeTotal() const noexcept { return m_regenTimeTotal; }
    double regenTimeGeometry() const noexcept { return m_regenTimeGeometry; }
    double regenTimeScreen() const noexcept { return m_regenTimeScreen; }
    // The user-break object and the break flag the vectorizers consult.
    WzRxObject* userBreak() const noexcept { return m_userBreak.get(); }
    void setUserBreak(WzRxObject* pBreak) { m_userBreak = pBreak; }
    bool breakFlag() const noexcept { return m_breakFlag; }
    void setBreakFlag(bool on) noexcept { m_breakFlag = on; }
    WzRxObject* mtServices() const noexcept { return m_mtServices.get(); }
    // Threads of the last multithreaded regeneration.
    std::uint32_t mtThreadCount() const noexcept { return m_mtThreadCount; }
    void setMtThreadCount(std::uint32_t n) noexcept { m_mtThreadCount = n; }
    // The regeneration time the node cache accumulates (milliseconds).
    double accumulatedRegenTime() const noexcept { return m_accumulatedRegenTime; }
    void addRegenTime(double ms) noexcept { m_accumulatedRegenTime += ms; }
    // What the last update could not do.
    const WzGsUpdateFailure& lastUpdateFailure() const noexcept { return m_lastFailure; }
    // While an update or one of its passes runs; a drawable asking for
    // another from inside it gets WzError eInvalidContextOfExecution.
    bool isUpdating() const noexcept { return m_busy != 0; }
    bool passesRunning() const noexcept { return (m_busy & 2) != 0; }
    // A view's vectorizer reports a drawable that failed to draw.
    void recordDrawableError(WzResult code, WzDbObjectId drawableId);
    // The display of one view in the screen pass: its screen pass when
    // prepared and it is shown on the device (a failure is recorded), then
    // its invalid flags follow the context's abort answer. Safe from the
    // workers of a parallel display, one view each.
    void displayViewStep(WzGsViewImpl& view, bool prepared);
    bool userBreakRequested() const { return regenAbort(); }
    // The threads the last parallel display used (0: none ran).
    std::uint32_t parallelDisplayThreads() const noexcept { return m_parallelDisplayThreads; }
    void setParallelDisplayThreads(std::uint32_t n) noexcept { m_parallelDisplayThreads = n; }

protected:
    // The context's abort answer.
    bool regenAbort() const;
    // Writes down a failure of a view's pass (or of the whole update).
    void recordFailure(WzGsViewImpl* pView);
    // Ends an update as it ends after a success: no invalid rectangle, nothing
    // wholly out of date.
    void clearAllInvalid();

private:
    void insertChecked(std::uint32_t index, WzGsView* pView, bool append);
    // Hands the entity nodes of the views to be drawn to the update manager.
    void updateManagerPass();
    // Caches the root node of every persistent entry of the view that has none.
    void fetchRootNodes(WzGsViewImpl& view);
    void markAllOverlaysInvalid();

    WzSmartPtr<WzGsBaseModule> m_pModule;
    WzSlotManager m_viewIds;
    std::vector<WzSmartPtr<WzGsViewImpl>> m_views;
    // The views the geometry pass of the running update walked: the screen
    // pass draws no view added after it (its geometry was never made).
    std::vector<WzSmartPtr<WzGsViewImpl>> m_passViews;
    bool m_passViewsHeld = false;
    std::vector<std::uint32_t> m_logicalPalette;
    std::uint32_t m_backgroundColor = 0;
    WzGsDCRect m_outputRect;
    WzSmartPtr<WzGiContext> m_userContext;
    WzRxObjectPtr m_sectionGeometryMap;
    WzRxObjectPtr m_sectionGeometryManager;
    WzSmartPtr<WzGiTransientManager> m_transientManager;
    std::int32_t m_defaultRenderType = 0;
    WzGsUpdateManagerPtr m_updateManager;
    std::uint32_t m_flags = 0;
    std::uint32_t m_regenFlags = 0;
    WzGsOverlayDataContainer<GsDeviceOverlayData> m_overlays;
    WzSmartPtr<WzGsDeviceSelfReference> m_selfReference;
    std::uint32_t m_options = 0;
    double m_regenTimeTotal = 0.0;
    double m_regenTimeGeometry = 0.0;
    double m_regenTimeScreen = 0.0;
    WzRxObjectPtr m_mtServices;
    std::atomic<std::int32_t> m_vectorizerIdCounter{0};
    mutable WzMutexAux m_invalidationLock;
    WzMutexAux m_sectionMapLock;
    WzRxObjectPtr m_userBreak;
    bool m_breakFlag = false;
    std::uint32_t m_mtThreadCount = 0;
    double m_accumulatedRegenTime = 0.0;
    WzGsUpdateFailure m_lastFailure;
    // 1 while update runs, 2 while the views' passes run.
    std::uint32_t m_busy = 0;
    std::vector<WzGsViewImpl*> m_attachedViews;
    std::uint32_t m_parallelDisplayThreads = 0;
    // Failures recorded by the workers of a parallel display, and the
    // drawables that failed regeneration workers.
    WzMutex m_failureLock;
};

using WzGsBaseVectorizeDevicePtr = WzSmartPtr<WzGsBaseVectorizeDevice>;

// The multithreaded regeneration services for a device: none without a
// thread-pool service, which this system does not have
// (graphics/gs/mt/WzGsMtServices.h).
WzRxObjectPtr createMtServices(WzGsBaseVectorizeDevice& device);
