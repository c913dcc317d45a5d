/*
 * Connects the modeler to the rest of the program when its module loads and disconnects it on
 * unload. Loading registers the classes, attaches the protocol extension, publishes the creator
 * class in the service dictionary and then installs the thread and application hooks; unloading
 * starts with the hooks and ends with the classes. The render settings live apart from this cycle
 * in one record that outlasts it.
 */
#include "modeler/service/ModelerModule.h"

#include <new>

#include "database/modelerapi/WzModelerServices.h"
#include "database/registry/WzDbThreadsCounterReactor.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "modeler/service/WzModelerGeometryCreatorPEImpl.h"
#include "geometry/base/WzGeInterval.h"
#include "modeler/brep_render/wrRenderSettings.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"

namespace
{
void modelerThreadsAddedHook(std::uint32_t nThreads, const std::uint32_t* pThreadIds)
{
    modelerThreadsStarted(nThreads, pThreadIds);
}

void modelerThreadStartedHook() { modelerToolsQueryA(); }

void modelerThreadStoppedHook() { modelerToolsQueryB(); }

// Works only on a creator of this module's own class; any other object, or null, gets eNoInterface
// and rBuilder stays untouched.
WzResult modelerBrepBuilderHook(WzRxObject* pCreator, WzRxObjectPtr& rBuilder, int kind)
{
    auto* pImpl = dynamic_cast<WzModelerGeometryCreatorABImpl*>(pCreator);
    if (!pImpl) return eNoInterface;
    return pImpl->newBrepBuilder(rBuilder, kind);
}
// Attached to the creator class while the module runs; counting does nothing.
WzStaticRxObject<WzModelerGeometryCreatorPEImpl> g_creatorExtension;
} // namespace

// Made on the first call and then the same object for good, so setRenderSettings assigns into it
// and holders of the reference see the new values.
wrRenderSettings& modelerRenderSettings()
{
    static wrRenderSettings settings;
    return settings;
}

void ModelerModule::setRenderSettings(const wrRenderSettings* pSettings)
{
    if (pSettings) modelerRenderSettings() = *pSettings;
}

void ModelerModule::getRenderSettings(wrRenderSettings& settings) { settings = modelerRenderSettings(); }

// The nothrow form answers null when memory runs out instead of throwing.
WzGeInterval* ModelerModule::newInterval() { return new (std::nothrow) WzGeInterval(1e-12); }

void ModelerModule::initApp()
{
    // Registration comes before everything else: if it throws, neither the service nor the hooks
    // are in place yet.
    WzModelerGeometryImpl::rxInit();
    WzModelerGeometryCreatorABImpl::rxInit();
    WzModelerGeometryCreatorPE::rxInit();
    WzModelerGeometryCreatorPEImpl::rxInit();
    WzModelerGeometryCreator::desc()->addProtocolExtension(WzModelerGeometryCreatorPE::desc(), &g_creatorExtension);
    // Creators take their module reference from this pointer when constructed, so it is set before
    // the service is published.
    WzModelerGeometryCreatorABImpl::setOwningModule(this);
    if (const WzRxDictionaryPtr pServices = rxServiceDictionary())
        pServices->putAt(WzString(wz::modelerapi::kCreatorServiceName), WzModelerGeometryCreatorABImpl::desc());
    WzDbModelerThreadHooks hooks;
    hooks.threadsAdded = &modelerThreadsAddedHook;
    hooks.threadsRemoved = &modelerThreadsEnded;
    hooks.threadStarted = &modelerThreadStartedHook;
    hooks.threadStopped = &modelerThreadStoppedHook;
    wzDbSetModelerThreadHooks(hooks);
    // Changes one entry of a copy, so hooks set by others are kept.
    WzHostAppHooks appHooks = hostAppHooks();
    appHooks.createBrepBuilder = &modelerBrepBuilderHook;
    setHostAppHooks(appHooks);
}

void ModelerModule::uninitApp()
{
    wzDbSetModelerThreadHooks(WzDbModelerThreadHooks());
    WzHostAppHooks appHooks = hostAppHooks();
    // Cleared only while it is still this module's hook; one installed since by someone else
    // stays.
    if (appHooks.createBrepBuilder == &modelerBrepBuilderHook) appHooks.createBrepBuilder = nullptr;
    setHostAppHooks(appHooks);
    // The service goes first, so the dictionary never holds a descriptor
    // that is no longer registered.
    if (const WzRxDictionaryPtr pServices = rxServiceDictionary())
        pServices->remove(WzString(wz::modelerapi::kCreatorServiceName));
    // Affects new creators only: existing ones hold their own module pointer and release it when
    // destroyed.
    WzModelerGeometryCreatorABImpl::setOwningModule(nullptr);
    WzModelerGeometryCreator::desc()->removeProtocolExtension(WzModelerGeometryCreatorPE::desc());
    // The classes go in the reverse of the order they were registered in.
    WzModelerGeometryCreatorPEImpl::rxUninit();
    WzModelerGeometryCreatorPE::rxUninit();
    WzModelerGeometryCreatorABImpl::rxUninit();
    WzModelerGeometryImpl::rxUninit();
}

WzRxModule* wzModelerModuleEntry(const WzString& moduleName) { return wzCreateStaticModule<ModelerModule>(moduleName); }
