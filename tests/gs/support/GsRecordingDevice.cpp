#include "gs/support/GsRecordingDevice.h"

#include "gs/support/GsVectorView.h"

#include "runtime/WzError.h"
#include "runtime/WzRxDynamicLinker.h"

namespace gstest
{
GsCallLog* GsRecordingModule::s_pLog = nullptr;
bool GsRecordingModule::s_vectorViews = false;

WzGiDrawablePtr GsTestContext::openDrawable(WzDbObjectId id)
{
    for (const auto& entry : drawables)
        if (entry.first.stub() == id.stub()) return entry.second;
    return WzGiDrawablePtr();
}

void GsTestContext::plotStyleByColor(std::int32_t index, void* pValues) const
{
    ++styleLookups;
    if (styleByColor && pValues) styleByColor(index, *static_cast<WzPsPlotStyleValues*>(pValues));
}

void GsTestContext::plotStyleByName(WzDbObjectId id, void* pValues) const
{
    ++styleLookups;
    if (styleByName && pValues) styleByName(id, *static_cast<WzPsPlotStyleValues*>(pValues));
}

void GsRecordingView::record(const char* what)
{
    if (m_pLog) m_pLog->calls.push_back(std::string(what) + " " + name);
}

void GsRecordingView::geometryPass()
{
    record("geometry");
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
    return dynamic_cast<GsRecordingModule*>(p);
}

void unloadRecordingModule()
{
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->unloadModule(WzString(kRecordingModuleName));
}
}  // namespace gstest
