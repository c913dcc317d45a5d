#pragma once
// The raster device module "WinGDIIMG": makes the raster device, its bitmap
// form and their views, and answers its clients' settings of them.

#include "graphics/gs/module/WzGsBaseModule.h"
#include "graphics/rasterdevice/HvRasterDeviceControl.h"

class HvWinGDIModuleImage : public WzGsBaseModule, public HvRasterDeviceControl
{
public:
    static constexpr const char16_t* kModuleName = HvRasterDeviceControl::kModuleName;

    void setDrawStraightThrough(WzGsDevice* pDevice, bool on) const override;
    void setRegenThreads(WzGsDevice* pDevice, std::uint32_t n) const override;
    void setRenderSurface(WzGsView* pView, HvRasterSurface* pSurface) const override;
    void setRecordsDisplayLists(WzGsView* pView, bool on) const override;
    bool measureViewExtents(WzGsView* pView, WzGeExtents3d& eye, bool& anyMeasured) const override;
    const WzGsUpdateFailure* lastUpdateFailure(const WzGsDevice* pDevice) const override;
    bool rootDrawables(const WzGsView* pView, std::vector<WzDbObjectId>& ids) const override;

protected:
    WzSmartPtr<WzGsBaseVectorizeDevice> createDeviceObject() override;
    WzSmartPtr<WzGsViewImpl> createViewObject(const ViewClientInfo* pInfo, bool flag) override;
    WzSmartPtr<WzGsBaseVectorizeDevice> createBitmapDeviceObject() override;
    WzSmartPtr<WzGsViewImpl> createBitmapViewObject(const ViewClientInfo* pInfo, bool flag) override;
};

// Loads the module under its name (made on first use); null when the
// runtime is not running.
HvWinGDIModuleImage* hvLoadWinGDIModule();
