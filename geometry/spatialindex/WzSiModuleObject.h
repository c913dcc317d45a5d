#pragma once
// The spatial index module "HV_SpatialIndex.dll": loading it registers the
// class "WzSiSpatialIndex", unloading unregisters it.

#include "runtime/objects/WzRxModule.h"

class WzSiModuleObject : public WzRxModule
{
public:
    void initApp() override;
    void uninitApp() override;
};

// Entry of the module in the static module map.
WzRxModule* wzCreateSpatialIndexModule(const WzString& moduleName);
// Loads the module (made on first use) and adds a reference.
WzRxModule* wzSpatialIndexModuleEntry();
// Releases a reference; the module is unloaded when none is left.
void wzSpatialIndexModuleRelease(WzRxModule* pModule);
