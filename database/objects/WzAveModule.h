#pragma once
// The legacy render module "HV_Ave": the render data of drawings from the
// releases that kept lights as blocks. The module is optional; the layout
// code hands its lights to the model views when it is loaded.

#include <vector>

#include "runtime/objects/WzRxModule.h"

class WzDbDatabase;

class WzAveModule : public WzRxModule
{
public:
    // The module's name in the module map.
    static constexpr const char16_t* kModuleName = u"HV_Ave";

    // Appends the database's legacy lights (point, distant and spot lights)
    // to the array.
    virtual void legacyLights(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& lights) = 0;
};

// The module-table entry of "HV_Ave" (the module linked into the program).
WzRxModule* wzAveModuleEntry(const WzString& moduleName);
