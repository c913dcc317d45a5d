#include "database/scene/ave/WzAveModuleImpl.h"

#include "database/scene/ave/WzAveLight.h"
#include "database/scene/ave/WzAveScene.h"
#include "runtime/objects/WzRxDynamicLinker.h"

void WzAveModuleImpl::initApp()
{
    WzAveLight::rxInit();
    WzAveScene::rxInit();
}

void WzAveModuleImpl::uninitApp()
{
    WzAveScene::rxUninit();
    WzAveLight::rxUninit();
}

void WzAveModuleImpl::legacyLights(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& lights)
{
    collectAveLights(pDb, lights);
}

void WzAveModuleImpl::collectAveScenes(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& scenes)
{
    ::collectAveScenes(pDb, scenes);
}

WzRxArrayIteratorPtr WzAveModuleImpl::newAveLightIterator(WzDbDatabase* pDb)
{
    std::vector<WzRxObjectPtr> lights;
    collectAveLights(pDb, lights);
    return newArrayIterator(lights);
}

WzRxModule* wzAveModuleEntry(const WzString& moduleName) { return wzCreateStaticModule<WzAveModuleImpl>(moduleName); }
