#pragma once
// The module "AutoSurfServices": registers the AutoSurf surface entity.

#include "runtime/objects/WzRxModule.h"

class AutoSurfServicesModule : public WzRxModule
{
public:
    static constexpr const char16_t* kModuleName = u"AutoSurfServices";

    // WzError 313 when the entity class is registered already.
    void initApp() override;
    // WzError 255 "Not initialized yet" when it is not registered.
    void uninitApp() override;
};

// The module table's entry function.
WzRxModule* wzAutoSurfServicesModuleEntry(const WzString& moduleName);
