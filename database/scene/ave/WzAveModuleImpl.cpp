/*
 * Connects the legacy render classes to the program: starting the module registers the classes
 * and, where a command stack exists, two conversion commands, and ending it takes both away again.
 * The remaining methods hold no state of their own. They pass a database to the collecting
 * functions and give back the filled array or an iterator made from it.
 */
#include "database/scene/ave/WzAveModuleImpl.h"

#include "database/scene/ave/WzAveConvertLights.h"
#include "database/scene/ave/WzAveConvertMaterials.h"
#include "database/scene/ave/WzAveGlobalMaterial.h"
#include "database/scene/ave/WzAveGraniteMaterial.h"
#include "database/scene/ave/WzAveLight.h"
#include "database/scene/ave/WzAveMarbleMaterial.h"
#include "database/scene/ave/WzAveMaterial.h"
#include "database/scene/ave/WzAveWoodMaterial.h"
#include "database/scene/ave/WzAveScene.h"
#include "runtime/host/WzEdCommandStack.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace
{
// uninitApp finds the commands by this group and these names, so both methods must use the same
// constants.
const char16_t* const kAveCommandGroup = u"Convert";
const char16_t* const kAveConvertLights = u"CONVERTOLDLIGHTS";
const char16_t* const kAveConvertMaterials = u"CONVERTOLDMATERIALS";
} // namespace

void WzAveModuleImpl::initApp()
{
    WzAveLight::rxInit();
    // Comes before the granite, marble, wood and global materials, which name it as their parent
    // class.
    WzAveMaterial::rxInit();
    WzAveGraniteMaterial::rxInit();
    WzAveMarbleMaterial::rxInit();
    WzAveWoodMaterial::rxInit();
    WzAveGlobalMaterial::rxInit();
    WzAveScene::rxInit();
    // Without a command stack the classes are all the module offers.
    if (const WzEdCommandStackPtr pStack = registeredCommands())
    {
        pStack->addCommand(WzString(kAveCommandGroup), WzString(kAveConvertLights), WzString(kAveConvertLights), 0,
                           &wzConvertOldLights);
        pStack->addCommand(WzString(kAveCommandGroup), WzString(kAveConvertMaterials),
                           WzString(kAveConvertMaterials), 0, &wzConvertOldMaterials);
    }
}

void WzAveModuleImpl::uninitApp()
{
    // A command may be absent, for instance when there was no stack at the start, so it is looked
    // up before it is removed.
    if (const WzEdCommandStackPtr pStack = registeredCommands())
        for (const char16_t* command : {kAveConvertLights, kAveConvertMaterials})
            if (pStack->lookupCommand(WzString(command), WzEdCommandStack::kGlobalNames, WzString(kAveCommandGroup)))
                pStack->removeCommand(WzString(kAveCommandGroup), WzString(command));
    // The reverse of the order in initApp, so the derived materials go before WzAveMaterial.
    WzAveScene::rxUninit();
    WzAveGlobalMaterial::rxUninit();
    WzAveWoodMaterial::rxUninit();
    WzAveMarbleMaterial::rxUninit();
    WzAveGraniteMaterial::rxUninit();
    WzAveMaterial::rxUninit();
    WzAveLight::rxUninit();
}

void WzAveModuleImpl::legacyLights(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& lights)
{
    collectAveLights(pDb, lights);
}

// The leading :: is needed: without it the call would find this method again and recurse without
// end.
void WzAveModuleImpl::collectAveMaterials(WzDbDatabase* pDb, std::vector<WzRxObjectPtr>& materials)
{
    ::collectAveMaterials(pDb, materials);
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

// The materials are gathered during this call, so one added to the database later is not part of
// the walk.
WzRxArrayIteratorPtr WzAveModuleImpl::newAveMaterialIterator(WzDbDatabase* pDb)
{
    std::vector<WzRxObjectPtr> materials;
    ::collectAveMaterials(pDb, materials);
    return newArrayIterator(materials);
}

WzRxModule* wzAveModuleEntry(const WzString& moduleName) { return wzCreateStaticModule<WzAveModuleImpl>(moduleName); }
