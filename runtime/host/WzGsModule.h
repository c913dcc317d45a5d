#pragma once
// Interface of a graphics module: the module devices come from, with the
// reactors that hear about its views and its unloading.

#include "runtime/host/WzGsDevice.h"
#include "runtime/objects/WzRxModule.h"

class WzGsModule;
class WzGsView;

// Told about the views a module creates and destroys and about the module
// going away. Reactors are counted; the module keeps each once.
class WzGsModuleReactor : public WzRxObject
{
public:
    virtual void onViewCreated(WzGsView*) {}
    virtual void onViewDestroying(WzGsView*) {}
    virtual void onModuleUnloading(WzGsModule*) {}
};

class WzGsModule : public WzRxModule
{
    WZ_RX_DECLARE_MEMBERS(WzGsModule)

    virtual WzGsDevicePtr createDevice() = 0;
    // A new device drawing into a bitmap, or null when the module makes none.
    virtual WzGsDevicePtr createBitmapDevice() = 0;
    // Appends the reactor unless it is already there.
    virtual void addReactor(WzGsModuleReactor*) {}
    // Removes the reactor's first entry; nothing when it is absent.
    virtual void removeReactor(WzGsModuleReactor*) {}
};
