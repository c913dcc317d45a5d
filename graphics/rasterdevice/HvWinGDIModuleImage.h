#pragma once
// The raster device module "WinGDIIMG": makes the raster device, its bitmap
// form and their views.

#include "graphics/gs/module/WzGsBaseModule.h"

class HvWinGDIModuleImage : public WzGsBaseModule
{
public:
    static constexpr const char16_t* kModuleName = u"WinGDIIMG";

protected:
    WzSmartPtr<WzGsBaseVectorizeDevice> createDeviceObject() override;
    WzSmartPtr<WzGsViewImpl> createViewObject(const ViewClientInfo* pInfo, bool flag) override;
    WzSmartPtr<WzGsBaseVectorizeDevice> createBitmapDeviceObject() override;
    WzSmartPtr<WzGsViewImpl> createBitmapViewObject(const ViewClientInfo* pInfo, bool flag) override;
};

// Loads the module under its name (made on first use); null when the
// runtime is not running.
HvWinGDIModuleImage* hvLoadWinGDIModule();
// Unloads it.
void hvUnloadWinGDIModule();
