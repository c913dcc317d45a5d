#pragma once
// The graphics system module "HV_Gs.dll", linked into the program and made on
// demand by the first device module. Starting it takes the graphics interface
// module, registers the graphics system's classes and makes the map of shared
// empty recordings; stopping it undoes all three.

#include "runtime/objects/WzRxModule.h"

class WzGsModuleObject : public WzRxModule
{
public:
    void initApp() override;
    void uninitApp() override;
};

// Makes the module on first use (and starts it) and adds a reference.
WzRxModule* acquireGsModule();
// Drops a reference; unloads the module at the last one. WzError 255 when no
// module exists.
void releaseGsModule();
// The running module, or null.
WzRxModule* gsModule() noexcept;
