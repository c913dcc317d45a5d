#pragma once
// The database root module ("HV_DbRoot.dll"): the module the database module
// loads first and unloads last. Its start registers what every drawing
// database needs before a drawing is read (fonts and the font services, the
// default drawing context and the context bound to a database, the base
// protocol-extension interfaces, the abstract view protocol and its graphics
// view implementation, hyperlinks, units and underlay items); its end takes
// all of it out again in reverse order.

#include "runtime/objects/WzRxModule.h"

struct WzHostAppHooks;
class WzString;

class WzDbRootModuleObject : public WzRxModule
{
public:
    void initApp() override;
    void uninitApp() override;

    // The number of classes of the module's table it registered.
    static unsigned registeredCount() noexcept;
};

// The module's creation function (module name → module object).
WzRxModule* wzCreateDbRootModule(const WzString& moduleName);

// Loads the module when none is loaded, then adds one reference.
void loadRootModule();
// Releases one reference; the last one unloads the module. 255 when no
// root module is loaded.
void unloadRootModule();
// The loaded root module, or null.
WzRxModule* rootModule() noexcept;

// Lets the database module start the root module of this library.
void wzRenderSetHostAppHooks(WzHostAppHooks& hooks) noexcept;
