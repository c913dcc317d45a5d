#include "gs/support/GsRecordingDevice.h"

#include <mutex>

#include "gi/gsinterface/WzGsModel.h"
#include "gs/support/GsVectorView.h"

#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace gstest
{
GsCallLog* GsRecordingModule::s_pLog = nullptr;
bool GsRecordingModule::s_vectorViews = false;
std::function<WzSmartPtr<WzGsModel>()> GsRecordingDevice::s_makeModel;

WzSmartPtr<WzGsModel> GsRecordingDevice::createModel()
{
    return s_makeModel ? s_makeModel() : WzGsBaseVectorizeDevice::createModel();
}

WzGiDrawablePtr GsTestContext::openDrawable(WzDbObjectId id)
{
    // The first entry with the same stub wins; an id not listed gives a null pointer.
    for (const auto& entry : drawables)
        if (entry.first.stub() == id.stub()) return entry.second;
    return WzGiDrawablePtr();
}

void GsTestContext::plotStyleByColor(std::int32_t index, void* pValues) const
{
    // Counts each question, even when no style function is set and the values stay untouched.
    ++styleLookups;
    if (styleByColor && pValues) styleByColor(index, *static_cast<WzPsPlotStyleValues*>(pValues));
}

void GsTestContext::plotStyleByName(WzDbObjectId id, void* pValues) const
{
    ++styleLookups;
    if (styleByName && pValues) styleByName(id, *static_cast<WzPsPlotStyleValues*>(pValues));
}

namespace
{
std::int32_t gsTextLength(const char16_t* pMsg, std::int32_t length)
{
    if (!pMsg) return 0;
    // A length of zero or more is taken as given, without looking for a terminator; a negative one
    // means the text ends at its null character.
    if (length >= 0) return length;
    std::int32_t n = 0;
    while (pMsg[n] != 0) ++n;
    return n;
}
}  // namespace

void GsTestContext::drawText(WzGiConveyorGeometry* pDestination, const WzGePoint3d& position, const WzGeVector3d& u,
                             const WzGeVector3d& v, const char16_t* pMsg, std::int32_t length, bool,
                             const WzGiTextStyle*, const WzGeVector3d* pExtrusion) const
{
    if (!pDestination) return;
    const std::int32_t n = gsTextLength(pMsg, length);
    for (std::int32_t k = 0; k < n; ++k)
    {
        // The rise runs from 1/8 to 1 of the cell: 'A' is 65, 65 % 8 is 1, so it rises 2/8 = 0.25.
        // Codes eight apart, such as 'A' and 'I', draw alike.
        const double rise = double(pMsg[k] % 8 + 1) / 8.0;
        // Each stroke ends where the next begins: character 1 runs from position + u to position +
        // 2u, with its peak at 1.5u.
        const WzGePoint3d stroke[3] = {position + u * double(k), position + u * (k + 0.5) + v * rise,
                                       position + u * double(k + 1)};
        pDestination->polylineProc(3, stroke, nullptr, pExtrusion, -1);
    }
}

void GsTestContext::drawShape(WzGiConveyorGeometry* pDestination, const WzGePoint3d& position, const WzGeVector3d& u,
                              const WzGeVector3d& v, std::int32_t shapeNumber, const WzGiTextStyle*,
                              const WzGeVector3d* pExtrusion) const
{
    if (!pDestination) return;
    // The first point is repeated to close the outline. Shape 5 has its third corner at half of v.
    const WzGePoint3d triangle[4] = {position, position + u, position + v * (shapeNumber / 10.0), position};
    pDestination->polylineProc(4, triangle, nullptr, pExtrusion, -1);
}

void GsTestContext::textExtentsBox(const WzGiTextStyle&, const char16_t* pMsg, std::int32_t length, std::uint32_t,
                                   WzGePoint3d& low, WzGePoint3d& high, WzGePoint3d* pLastPosition) const
{
    // The style is ignored and each character is one unit wide, so "abc" gives a box from (0, 0,
    // 0) to (3, 1, 0), as drawText fills it with unit u and v.
    const double n = gsTextLength(pMsg, length);
    low = WzGePoint3d(0, 0, 0);
    high = WzGePoint3d(n, 1, 0);
    if (pLastPosition) *pLastPosition = WzGePoint3d(n, 0, 0);
}

void GsRecordingView::record(const char* what)
{
    // Views of a parallel display record from several threads.
    static std::mutex s_lock;
    // The lock is static, one for all views and not one per view, because they append to the same
    // log.
    const std::lock_guard<std::mutex> guard(s_lock);
    if (m_pLog) m_pLog->calls.push_back(std::string(what) + " " + name);
}

// The entry is written before anything can throw, so a failing pass still shows in the log. A pass
// that throws does not raise the abort.
void GsRecordingView::geometryPass()
{
    record("geometry");
    // Read during the pass, as the device may change the flag afterwards. A view with no device
    // adds no entry here.
    if (m_pLog && device()) m_pLog->multiViewDuringPass.push_back((device()->flags() & kGsDeviceMultiViewPass) != 0);
    if (duringGeometry) duringGeometry();
    if (throwInGeometry) throw WzError(throwInGeometry);
    if (abortAfterGeometry) abortAfterGeometry->abort = true;
}

void GsRecordingView::screenPass()
{
    record("screen");
    if (throwInScreen) throw WzError(throwInScreen);
    if (abortAfterScreen) abortAfterScreen->abort = true;
}

// Uses the same hook and switches as geometryPass, but also clears the view's invalid flags
// itself. A throw comes before that, so the view then stays invalid.
void GsRecordingView::updateView()
{
    record("update");
    if (m_pLog && device()) m_pLog->multiViewDuringPass.push_back((device()->flags() & kGsDeviceMultiViewPass) != 0);
    if (duringGeometry) duringGeometry();
    if (throwInGeometry) throw WzError(throwInGeometry);
    // A single-step update leaves the view valid unless asked to stop.
    setFlags(flags() & ~(kGsViewInvalid | kGsViewRegenNeeded));
    if (abortAfterGeometry) abortAfterGeometry->abort = true;
}

// Coordinates are cut toward zero to whole numbers: for view "v", points (10.9, 20) and (30, -0.5)
// with mode 1 log "select v 10,20 30,0 1 idle".
void GsRecordingView::selectByPoints(const WzGePoint2d* pPoints, std::int32_t count, WzRxObject*, std::int32_t mode)
{
    if (!m_pLog) return;
    std::string text = "select " + name;
    for (std::int32_t i = 0; i < count; ++i)
        text += " " + std::to_string(static_cast<long long>(pPoints[i].x)) + "," +
                std::to_string(static_cast<long long>(pPoints[i].y));
    text += " " + std::to_string(mode) + ((flags() & kGsViewSelecting) ? " selecting" : " idle");
    m_pLog->calls.push_back(text);
}

void GsRecordingDevice::onOverlayAdded(std::uint32_t overlay)
{
    if (m_pLog) m_pLog->calls.push_back("overlay+ " + std::to_string(overlay));
}

void GsRecordingDevice::onOverlayRemoved(std::uint32_t overlay)
{
    if (m_pLog) m_pLog->calls.push_back("overlay- " + std::to_string(overlay));
}

WzSmartPtr<WzGsBaseVectorizeDevice> GsRecordingModule::createDeviceObject()
{
    return WzRxObjectImpl<GsRecordingDevice, WzGsBaseVectorizeDevice>::createObject(s_pLog);
}

WzSmartPtr<WzGsViewImpl> GsRecordingModule::createViewObject(const ViewClientInfo*, bool)
{
    // Read at each creation, so changing the switch leaves existing views as they are.
    if (s_vectorViews) return WzRxObjectImpl<GsVectorView, WzGsViewImpl>::createObject(s_pLog);
    return WzRxObjectImpl<GsRecordingView, WzGsViewImpl>::createObject(s_pLog);
}

namespace
{
const char16_t kRecordingModuleName[] = u"GsRecording.hvv";
}

GsRecordingModule* loadRecordingModule()
{
    WzRxModule* p = getOrCreateModule(WzString(kRecordingModuleName), &wzCreateStaticModule<GsRecordingModule>);
    // Gives null if the module held under this name is of another class.
    return dynamic_cast<GsRecordingModule*>(p);
}

void unloadRecordingModule()
{
    // Does nothing when there is no linker.
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->unloadModule(WzString(kRecordingModuleName));
}
}  // namespace gstest
