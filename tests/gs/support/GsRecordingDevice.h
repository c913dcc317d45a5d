#pragma once
// A device module whose devices and views write down what the graphics
// system asks of them, for the graphics-system suites: pass calls in order
// (with the device's multi-view flag as the pass saw it), overlay
// notifications, and switches that make a pass throw or ask the next pass to
// stop. A context whose answers the tests set goes with it.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "gi/WzGiContext.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/module/WzGsBaseModule.h"
#include "graphics/gs/vectorizer/WzPsPlotStyleValues.h"
#include "graphics/gs/view/WzGsViewBase.h"

namespace gstest
{
// What the recording devices and views were asked, in order. Entries read
// "geometry <view>", "screen <view>", "update <view>" (a view's single-step
// update), "select <view> <x,y>... <mode> selecting|idle", "overlay+ <n>",
// "overlay- <n>"; <view> is the view's name.
struct GsCallLog
{
    std::vector<std::string> calls;
    // The device's multi-view pass flag (0x400) during each geometry pass.
    std::vector<bool> multiViewDuringPass;
    void clear()
    {
        calls.clear();
        multiViewDuringPass.clear();
    }
};

// A drawing context whose abort, application-data, mode and circle zoom
// answers the tests choose. Its font draws each character as one stroke
// through its cell, rising with the character code, and shape n as a
// triangle of n tenths of the cell's height.
class GsTestContext : public WzGiContext
{
public:
    void drawText(WzGiConveyorGeometry* pDestination, const WzGePoint3d& position, const WzGeVector3d& u,
                  const WzGeVector3d& v, const char16_t* pMsg, std::int32_t length, bool raw,
                  const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion) const override;
    void drawShape(WzGiConveyorGeometry* pDestination, const WzGePoint3d& position, const WzGeVector3d& u,
                   const WzGeVector3d& v, std::int32_t shapeNumber, const WzGiTextStyle* pStyle,
                   const WzGeVector3d* pExtrusion) const override;
    void textExtentsBox(const WzGiTextStyle& style, const char16_t* pMsg, std::int32_t length, std::uint32_t flags,
                        WzGePoint3d& low, WzGePoint3d& high, WzGePoint3d* pLastPosition) const override;
    bool contextRegenAbort() const override { return abort; }
    bool hasSynergyData(WzDbObjectId id) const override { return appData ? appData(id) : false; }
    bool firstFlag() const override { return modeSwitch; }
    std::int32_t circleZoomPercent(WzDbObjectId) const override { return circleZoom; }
    bool isPlotGeneration() const override { return plotting; }
    bool quickTextMode() const override { return quickText; }

    // Set from the workers of a parallel display too.
    std::atomic<bool> abort{false};
    std::function<bool(WzDbObjectId)> appData;
    bool modeSwitch = false;
    std::int32_t circleZoom = 100;
    bool plotting = false;
    bool quickText = false;

    // Persistent drawables the context opens by id, the plot style mode and
    // the plot styles it answers (by colour index and by name id).
    WzGiDrawablePtr openDrawable(WzDbObjectId id) override;
    std::uint32_t plotStyleMode() const override { return psMode; }
    void plotStyleByColor(std::int32_t index, void* pValues) const override;
    void plotStyleByName(WzDbObjectId id, void* pValues) const override;
    double commonLinetypeScale() const override { return linetypeScale; }
    // The section geometry manager the context hands to devices (none unless set).
    WzRxObjectPtr sectionGeometryManager() const override { return sectionManager; }
    WzRxObjectPtr sectionManager;
    std::vector<std::pair<WzDbObjectId, WzGiDrawablePtr>> drawables;
    std::uint32_t psMode = 0;
    std::function<void(std::int32_t, WzPsPlotStyleValues&)> styleByColor;
    std::function<void(WzDbObjectId, WzPsPlotStyleValues&)> styleByName;
    mutable int styleLookups = 0;
    double linetypeScale = 1.0;
};

class GsRecordingView : public WzGsViewImpl
{
public:
    explicit GsRecordingView(GsCallLog* pLog) : m_pLog(pLog) {}

    void geometryPass() override;
    void screenPass() override;
    void updateView() override;
    void selectByPoints(const WzGePoint2d* pPoints, std::int32_t count, WzRxObject* pReactor,
                        std::int32_t mode) override;

    std::string name = "?";
    // The pass of this kind throws WzError(code) when code is not 0.
    WzResult throwInGeometry = 0;
    WzResult throwInScreen = 0;
    // After its geometry (screen) pass the view asks the context to stop.
    GsTestContext* abortAfterGeometry = nullptr;
    GsTestContext* abortAfterScreen = nullptr;
    // Run during this view's geometry pass or single-step update (to edit the
    // device's view list in the middle of an update).
    std::function<void()> duringGeometry;

private:
    void record(const char* what);
    GsCallLog* m_pLog;
};

class GsRecordingDevice : public WzGsBaseVectorizeDevice
{
public:
    explicit GsRecordingDevice(GsCallLog* pLog) : m_pLog(pLog) {}
    bool supportsPartialUpdate() const override { return partialUpdates; }
    bool supportsParallelDisplay() const override { return parallelDisplay; }
    void onOverlayAdded(std::uint32_t overlay) override;
    void onOverlayRemoved(std::uint32_t overlay) override;

    bool partialUpdates = true;
    bool parallelDisplay = false;
    // The device's property dictionary (none unless a test sets one).
    WzRxObjectPtr properties() override { return props; }
    WzRxObjectPtr props;
    // The models its layouts draw through, while set (a test's own model
    // kind); else the graphics system's.
    static std::function<WzSmartPtr<WzGsModel>()> s_makeModel;
    WzSmartPtr<WzGsModel> createModel() override;

private:
    GsCallLog* m_pLog;
};

class GsRecordingModule : public WzGsBaseModule
{
public:
    // The log the module's devices and views write to (one per test fixture).
    static GsCallLog* s_pLog;
    // Views are vectorizing views (GsVectorView) while this is set.
    static bool s_vectorViews;

protected:
    WzSmartPtr<WzGsBaseVectorizeDevice> createDeviceObject() override;
    WzSmartPtr<WzGsViewImpl> createViewObject(const ViewClientInfo* pInfo, bool flag) override;
};

// Loads (and starts) the recording module under its name; the module then
// holds the graphics system module.
GsRecordingModule* loadRecordingModule();
// Unloads it (and with it the graphics system module when nothing else holds it).
void unloadRecordingModule();
}  // namespace gstest
