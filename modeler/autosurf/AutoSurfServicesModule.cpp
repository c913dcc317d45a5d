/*
 * Registers the WzAsSurfBody class when the module starts, unregisters it when the module ends,
 * and creates the module itself.
 */
#include "modeler/autosurf/AutoSurfServicesModule.h"

#include "modeler/autosurf/WzAsSurfBody.h"
#include "runtime/objects/WzRxDynamicLinker.h"

void AutoSurfServicesModule::initApp() { WzAsSurfBody::rxInit(); }

void AutoSurfServicesModule::uninitApp() { WzAsSurfBody::rxUninit(); }

WzRxModule* wzAutoSurfServicesModuleEntry(const WzString& moduleName)
{
    return wzCreateStaticModule<AutoSurfServicesModule>(moduleName);
}
