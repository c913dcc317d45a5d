#include "graphics/rasterdevice/HvWinGDIModuleImage.h"

#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "runtime/WzRxDynamicLinker.h"
#include "runtime/WzString.h"

WzSmartPtr<WzGsBaseVectorizeDevice> HvWinGDIModuleImage::createDeviceObject()
{
    return WzRxObjectImpl<HvGsGDIVectorizeDevicePDF, WzGsBaseVectorizeDevice>::createObject();
}

WzSmartPtr<WzGsViewImpl> HvWinGDIModuleImage::createViewObject(const ViewClientInfo*, bool)
{
    return WzRxObjectImpl<HvGDIVectorizeViewPDF, WzGsViewImpl>::createObject();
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
