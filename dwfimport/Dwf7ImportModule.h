#pragma once
// The module "VU_Viv7Izovuz" linked into the program: listed in the static
// module map through its entry function.

#include "dwfimport/DwfImportCommand.h"
#include "dwfimport/WzDwfImportModule.h"
#include "runtime/objects/WzRxObject.h"

namespace HV_DWF_IMPORT {

class Dwf7ImportModule : public WzDwfImportModule
{
public:
    // Registers the command "dwfIn" with the command stack (when there is one)
    // and becomes the current instance.
    void initApp() override;
    // Removes the command again and is no longer the current instance.
    void uninitApp() override;
    WzRxObjectPtr createImporter() override;

    // The module while it is initialised, else null.
    static Dwf7ImportModule* currentInstance() noexcept;

    DwfImportCommand& command() noexcept { return m_command; }

private:
    // Lives as long as the module; not counted.
    WzStaticRxObject<DwfImportCommand> m_command;
};

} // namespace HV_DWF_IMPORT

// The module map's entry: a new module of the name.
WzRxModule* wzDwfImportModuleEntry(const WzString& moduleName);
