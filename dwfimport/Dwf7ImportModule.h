#pragma once
// The module "VU_Viv7Izovuz" linked into the program: listed in the static
// module map through its entry function.

#include "dwfimport/WzDwfImportModule.h"

namespace HV_DWF_IMPORT {

class Dwf7ImportModule : public WzDwfImportModule
{
public:
    void initApp() override;
    void uninitApp() override;
    WzRxObjectPtr createImporter() override;

    // The module while it is initialised, else null.
    static Dwf7ImportModule* currentInstance() noexcept;
};

} // namespace HV_DWF_IMPORT

// The module map's entry: a new module of the name.
WzRxModule* wzDwfImportModuleEntry(const WzString& moduleName);
