/*
 * Ties registration of the spatial index class to a counted module: each successful entry call
 * adds a reference that one release call must give back.
 */
#include "geometry/spatialindex/WzSiModuleObject.h"

#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "runtime/objects/WzRxDynamicLinker.h"

void WzSiModuleObject::initApp() { WzSiSpatialIndex::rxInit(); }

void WzSiModuleObject::uninitApp() { WzSiSpatialIndex::rxUninit(); }

WzRxModule* wzCreateSpatialIndexModule(const WzString& moduleName)
{
    return new WzRxStaticModule<WzSiModuleObject>(moduleName);
}

WzRxModule* wzSpatialIndexModuleEntry()
{
    WzRxModule* pModule = getOrCreateModule(WzString(u"HV_SpatialIndex.dll"), &wzCreateSpatialIndexModule);
    if (pModule) pModule->addReference();
    return pModule;
}

void wzSpatialIndexModuleRelease(WzRxModule* pModule)
{
    if (!pModule) return;
    // The name is taken before the reference goes, because unloading is by name.
    const WzString name = pModule->moduleName();
    pModule->releaseReference();
    // With no dynamic linker, nothing is unloaded.
    if (pModule->referenceCount() == 0)
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->unloadModule(name);
}
