#pragma once
// The module "ModelerGeometry": loading it publishes the modeler's creator
// service and takes over the database's modeler thread notifications;
// unloading it takes both back.

#include "runtime/objects/WzRxModule.h"

class ModelerModule : public WzRxModule
{
public:
    static constexpr const char16_t* kModuleName = u"ModelerGeometry";

    // WzError 313 when the creator class is registered already.
    void initApp() override;
    // WzError 255 "Not initialized yet" when it is not registered.
    void uninitApp() override;
};

// The module table's entry function.
WzRxModule* wzModelerModuleEntry(const WzString& moduleName);
