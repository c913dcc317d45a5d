#include "graphics/rasterdevice/HvWinGDIModuleImage.h"

#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIBitmapVectorizeDeviceImage.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "gi/gsinterface/WzGsView.h"
#include "runtime/host/WzGsDevice.h"
#include "runtime/objects/WzRxDynamicLinker.h"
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

void HvWinGDIModuleImage::setRenderSurface(WzGsView* pView, CIMGRenderSurface* pSurface) const
{
    if (auto* pRaster = dynamic_cast<HvGDIVectorizeViewPDF*>(pView)) pRaster->setRenderContext(pSurface);
}

void HvWinGDIModuleImage::setRecordsDisplayLists(WzGsView* pView, bool on) const
{
    if (auto* pRaster = dynamic_cast<HvGDIVectorizeViewPDF*>(pView)) pRaster->setRecordsDisplayLists(on);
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
