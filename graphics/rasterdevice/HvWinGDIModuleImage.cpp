#include "graphics/rasterdevice/HvWinGDIModuleImage.h"

#include <algorithm>

#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"
#include "graphics/rasterdevice/CIMGRenderSurface.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIBitmapVectorizeDeviceImage.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/host/WzGsDevice.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/values/WzVariant.h"
#include "runtime/text/WzString.h"

WzSmartPtr<WzGsBaseVectorizeDevice> HvWinGDIModuleImage::createDeviceObject()
{
    return WzRxObjectImpl<HvGsGDIVectorizeDevicePDF, WzGsBaseVectorizeDevice>::createObject();
}

WzSmartPtr<WzGsViewImpl> HvWinGDIModuleImage::createViewObject(const ViewClientInfo*, bool)
{
    return WzRxObjectImpl<HvGDIVectorizeViewPDF, WzGsViewImpl>::createObject();
}

WzSmartPtr<WzGsBaseVectorizeDevice> HvWinGDIModuleImage::createBitmapDeviceObject()
{
    return WzRxObjectImpl<HvGsGDIBitmapVectorizeDeviceImage, WzGsBaseVectorizeDevice>::createObject();
}

WzSmartPtr<WzGsViewImpl> HvWinGDIModuleImage::createBitmapViewObject(const ViewClientInfo* pInfo, bool flag)
{
    return createViewObject(pInfo, flag);
}

void HvWinGDIModuleImage::setDrawStraightThrough(WzGsDevice* pDevice, bool on) const
{
    if (auto* pRaster = dynamic_cast<HvGsGDIVectorizeDevicePDF*>(pDevice)) pRaster->setDrawStraightThrough(on);
}

void HvWinGDIModuleImage::setRegenThreads(WzGsDevice* pDevice, std::uint32_t n) const
{
    if (n <= 1) return;
    auto* pBase = dynamic_cast<HvGsGDIVectorizeDevicePDF*>(pDevice);
    auto* pProps = pBase ? dynamic_cast<WzRxDictionary*>(pDevice->properties().get()) : nullptr;
    if (!pProps) return;
    const WzRxVariantPtr pOn = WzRxVariant::createObject();
    pOn->setBool(true);
    pProps->putAt(WzString(u"EnableMultithread"), pOn.get());
    const WzRxVariantPtr pCount = WzRxVariant::createObject();
    pCount->setInt16(std::int16_t(std::min<std::uint32_t>(n, 64)));
    pProps->putAt(WzString(u"MaxRegenThreads"), pCount.get());
    pBase->setRegenFlags(pBase->regenFlags() | kGsRegenMultithreaded);
    pBase->setOptions(pBase->options() | kGsOptionRequestMtServices);
}

void HvWinGDIModuleImage::setRenderSurface(WzGsView* pView, HvRasterSurface* pSurface) const
{
    // The module's views draw only into the module's own surfaces.
    auto* pOwn = dynamic_cast<CIMGRenderSurface*>(pSurface);
    if (pSurface && !pOwn) return;
    if (auto* pRaster = dynamic_cast<HvGDIVectorizeViewPDF*>(pView)) pRaster->setRenderContext(pOwn);
}

void HvWinGDIModuleImage::setRecordsDisplayLists(WzGsView* pView, bool on) const
{
    if (auto* pRaster = dynamic_cast<HvGDIVectorizeViewPDF*>(pView)) pRaster->setRecordsDisplayLists(on);
}

bool HvWinGDIModuleImage::measureViewExtents(WzGsView* pView, WzGeExtents3d& eye, bool& anyMeasured) const
{
    anyMeasured = false;
    auto* pMeasured = dynamic_cast<HvGDIVectorizeViewPDF*>(pView);
    if (!pMeasured) return false;
    anyMeasured = pMeasured->measureExtents(eye);
    return true;
}

const WzGsUpdateFailure* HvWinGDIModuleImage::lastUpdateFailure(const WzGsDevice* pDevice) const
{
    const auto* pBase = dynamic_cast<const HvGsGDIVectorizeDevicePDF*>(pDevice);
    return pBase ? &pBase->lastUpdateFailure() : nullptr;
}

bool HvWinGDIModuleImage::rootDrawables(const WzGsView* pView, std::vector<WzDbObjectId>& ids) const
{
    ids.clear();
    const auto* pOwn = dynamic_cast<const HvGDIVectorizeViewPDF*>(pView);
    if (!pOwn) return false;
    for (const DrawableHolder& holder : pOwn->drawables()) ids.push_back(holder.drawableId);
    return true;
}

const HvRasterDeviceControl* HvRasterDeviceControl::of(const WzRxObject* pModule)
{
    return dynamic_cast<const HvWinGDIModuleImage*>(pModule);
}

WzRxModule* hvRasterDeviceModuleEntry(const WzString& moduleName)
{
    return wzCreateStaticModule<HvWinGDIModuleImage>(moduleName);
}

HvWinGDIModuleImage* hvLoadWinGDIModule()
{
    WzRxModule* p = getOrCreateModule(WzString(HvWinGDIModuleImage::kModuleName),
                                      &wzCreateStaticModule<HvWinGDIModuleImage>);
    return dynamic_cast<HvWinGDIModuleImage*>(p);
}

void hvUnloadWinGDIModule()
{
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker())
        pLinker->unloadModule(WzString(HvWinGDIModuleImage::kModuleName));
}
