#include "modeler/service/ModelerModule.h"

#include "database/modelerapi/WzModelerServices.h"
#include "database/registry/WzDbThreadsCounterReactor.h"
#include "modeler/body/WzModelerGeometryImpl.h"
#include "modeler/service/WzModelerGeometryCreatorABImpl.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/host/WzDbHostAppServices.h"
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

WzResult modelerBrepBuilderHook(WzRxObject* pCreator, WzRxObjectPtr& rBuilder, int kind)
{
    auto* pImpl = dynamic_cast<WzModelerGeometryCreatorABImpl*>(pCreator);
    if (!pImpl) return eNoInterface;
    return pImpl->newBrepBuilder(rBuilder, kind);
}
} // namespace

void ModelerModule::initApp()
{
    WzModelerGeometryImpl::rxInit();
    WzModelerGeometryCreatorABImpl::rxInit();
    WzModelerGeometryCreatorABImpl::setOwningModule(this);
    if (const WzRxDictionaryPtr pServices = rxServiceDictionary())
        pServices->putAt(WzString(wz::modelerapi::kCreatorServiceName), WzModelerGeometryCreatorABImpl::desc());
    WzDbModelerThreadHooks hooks;
    hooks.threadsAdded = &modelerThreadsAddedHook;
    hooks.threadsRemoved = &modelerThreadsEnded;
    hooks.threadStarted = &modelerThreadStartedHook;
    hooks.threadStopped = &modelerThreadStoppedHook;
    wzDbSetModelerThreadHooks(hooks);
    WzHostAppHooks appHooks = hostAppHooks();
    appHooks.createBrepBuilder = &modelerBrepBuilderHook;
    setHostAppHooks(appHooks);
}

void ModelerModule::uninitApp()
{
    wzDbSetModelerThreadHooks(WzDbModelerThreadHooks());
    WzHostAppHooks appHooks = hostAppHooks();
    if (appHooks.createBrepBuilder == &modelerBrepBuilderHook) appHooks.createBrepBuilder = nullptr;
    setHostAppHooks(appHooks);
    // The service goes first, so the dictionary never holds a descriptor
    // that is no longer registered.
    if (const WzRxDictionaryPtr pServices = rxServiceDictionary())
        pServices->remove(WzString(wz::modelerapi::kCreatorServiceName));
    WzModelerGeometryCreatorABImpl::setOwningModule(nullptr);
    WzModelerGeometryCreatorABImpl::rxUninit();
    WzModelerGeometryImpl::rxUninit();
}

WzRxModule* wzModelerModuleEntry(const WzString& moduleName) { return wzCreateStaticModule<ModelerModule>(moduleName); }
