#pragma once
// Modules: optional parts of the system with one start and one stop. The
// dynamic linker makes a module current while it starts, so that the classes it
// registers record it as their owner.

#include "runtime/objects/WzRxClass.h"

class WzRxModule : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzRxModule)

    // True when the module lives in a library that must be unloaded; false for
    // every module of the system.
    virtual bool isLibraryModule() const = 0;
    virtual void deleteModule() = 0;
    virtual void initApp() = 0;
    virtual void uninitApp() = 0;
    virtual WzString moduleName() const = 0;
};

// The module whose start is running, or null.
WzRxModule* currentModule() noexcept;
// Set by the dynamic linker around a module's start.
void setCurrentModule(WzRxModule* pModule) noexcept;
