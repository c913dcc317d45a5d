#include "database/modelerapi/WzModelerServices.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "database/modelerapi/WzModelerGeometry.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/text/WzString.h"

namespace
{
// Whether "ModelerGeometry" was loaded, and which module came back. Of the
// linker's notices only the module's unload matters: it undoes the state so
// that the next request loads the module again.
class ModelerInitInfo : public WzRxDLinkerReactor
{
public:
    void moduleWillUnload(WzRxModule* pModule) override
    {
        if (!pModule || pModule != m_pModule) return;
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        m_loaded.store(0, std::memory_order_release);
        m_pModule = nullptr;
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->removeReactor(this);
    }

    std::recursive_mutex m_mutex;
    std::atomic<std::int32_t> m_loaded{0};
    WzRxModule* m_pModule = nullptr;
};

// Never destroyed: the linker may still hold it as a reactor when a process
// ends without shutting the engine down, and static destructors run in no
// order the linker could be told about.
ModelerInitInfo& modelerInitInfo()
{
    static auto* pInfo = new WzStaticRxObject<ModelerInitInfo>();
    return *pInfo;
}

struct ThreadBatch
{
    std::vector<std::uint32_t> threadIds;
    std::vector<bool> initialised;
};

struct PendingThreadTable
{
    std::recursive_mutex mutex;
    std::vector<ThreadBatch> batches;
    std::atomic<std::int32_t> uninitialised{0};
};

PendingThreadTable& pendingThreads()
{
    static PendingThreadTable table;
    return table;
}

WzRxObjectPtr serviceNamed(const char16_t* name)
{
    const WzRxDictionaryPtr pServices = rxServiceDictionary();
    return pServices ? pServices->getAt(WzString(name)) : WzRxObjectPtr();
}

WzRxModulePtr loadModelerModule()
{
    ModelerInitInfo& info = modelerInitInfo();
    WzRxModulePtr pModule;
    if (WzRxDynamicLinker* pLinker = rxDynamicLinker())
        pModule = pLinker->loadModule(WzString(wz::modelerapi::kModelerModuleName), true);
    info.m_loaded.exchange(1, std::memory_order_acq_rel);
    if (pModule)
    {
        info.m_pModule = pModule.get();
        if (WzRxDynamicLinker* pLinker = rxDynamicLinker()) pLinker->addReactor(&info);
    }
    return pModule;
}

void loadAndFlushModeler(void* pData)
{
    *static_cast<WzRxModulePtr*>(pData) = loadModelerModule();
    flushPendingModelerThreads();
}

// No tools service is ever registered in this system, so a thread is never
// initialised here; the entry is looked up so that one would be.
void initCurrentThread()
{
    PendingThreadTable& table = pendingThreads();
    if (table.uninitialised.load(std::memory_order_acquire) == 0) return;
    std::lock_guard<std::recursive_mutex> lock(table.mutex);
    if (table.batches.empty() || !modelerToolsService()) return;
}

WzRxObjectPtr serviceLoadingModule(const char16_t* name)
{
    ModelerInitInfo& info = modelerInitInfo();
    if (info.m_loaded.load(std::memory_order_acquire) == 1)
    {
        WzRxObjectPtr pService = serviceNamed(name);
        if (pService || info.m_pModule)
        {
            initCurrentThread();
            return pService;
        }
        std::lock_guard<std::recursive_mutex> lock(info.m_mutex);
        info.m_loaded.store(0, std::memory_order_release);
        info.m_pModule = nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(info.m_mutex);
    WzRxObjectPtr pService = serviceNamed(name);
    if (!pService)
    {
        loadModelerModuleOnce();
        pService = serviceNamed(name);
        if (!pService) return WzRxObjectPtr();
    }
    if (info.m_loaded.load(std::memory_order_acquire) == 0) info.m_loaded.store(1, std::memory_order_release);
    initCurrentThread();
    return pService;
}
} // namespace

WzRxObjectPtr modelerCreatorService() { return serviceNamed(wz::modelerapi::kCreatorServiceName); }

WzRxObjectPtr modelerToolsService() { return serviceNamed(wz::modelerapi::kToolsServiceName); }

WzRxObjectPtr modelerCreator() { return serviceLoadingModule(wz::modelerapi::kCreatorServiceName); }

WzRxObjectPtr modelerTools() { return serviceLoadingModule(wz::modelerapi::kToolsServiceName); }

WzSmartPtr<WzModelerGeometryCreator> modelerGeometryCreator()
{
    const WzRxObjectPtr pService = modelerCreator();
    if (!pService) return WzSmartPtr<WzModelerGeometryCreator>();
    // The service is the creator's class, or a creator itself.
    if (const auto* pClass = dynamic_cast<const WzRxClass*>(pService.get()))
    {
        const WzRxObjectPtr pMade = rxCreateObjectOf(pClass);
        return checkedCast<WzModelerGeometryCreator>(pMade.get());
    }
    return checkedCast<WzModelerGeometryCreator>(pService.get());
}

WzRxModulePtr loadModelerModuleOnce()
{
    if (globalThreadCounter().count() < 2) return loadModelerModule();
    WzRxModulePtr pModule;
    if (!executeOnMainThread(&loadAndFlushModeler, &pModule, false))
        throw WzError(static_cast<WzResult>(eLoadFailed));
    return pModule;
}

bool modelerModuleLoaded() noexcept { return modelerInitInfo().m_loaded.load(std::memory_order_acquire) == 1; }

WzRxModule* loadedModelerModule() noexcept { return modelerInitInfo().m_pModule; }

bool modelerThreadsStarted(std::uint32_t nThreads, const std::uint32_t* pThreadIds)
{
    if (!modelerCreatorService())
    {
        PendingThreadTable& table = pendingThreads();
        std::lock_guard<std::recursive_mutex> lock(table.mutex);
        ThreadBatch batch;
        if (pThreadIds) batch.threadIds.assign(pThreadIds, pThreadIds + nThreads);
        batch.threadIds.resize(nThreads, 0);
        batch.initialised.assign(nThreads, false);
        table.batches.push_back(std::move(batch));
        table.uninitialised.fetch_add(static_cast<std::int32_t>(nThreads), std::memory_order_acq_rel);
        return true;
    }
    // The tools object would take the announcement; none exists here.
    if (!modelerToolsService()) return false;
    if (!modelerModuleLoaded()) modelerTools();
    return true;
}

void modelerThreadsEnded(std::uint32_t nThreads, const std::uint32_t* pThreadIds)
{
    PendingThreadTable& table = pendingThreads();
    std::lock_guard<std::recursive_mutex> lock(table.mutex);
    const std::uint32_t firstId = (pThreadIds && nThreads > 0) ? pThreadIds[0] : 0;
    for (auto it = table.batches.begin(); it != table.batches.end();)
    {
        const bool same = it->threadIds.size() == nThreads && (nThreads == 0 || it->threadIds[0] == firstId);
        if (!same)
        {
            ++it;
            continue;
        }
        std::int32_t open = 0;
        for (const bool done : it->initialised) open += done ? 0 : 1;
        table.uninitialised.fetch_sub(open, std::memory_order_acq_rel);
        it = table.batches.erase(it);
    }
}

// Both queries belong to a tools object; without one (always, here) they are false.
bool modelerToolsQueryA() { return false; }

bool modelerToolsQueryB() { return false; }

WzStreamBufPtr satCopyOfModel(WzStreamBuf* pModel)
{
    if (!pModel) return WzStreamBufPtr();
    const WzRxObjectPtr pService = modelerCreator();
    const auto* pClass = dynamic_cast<const WzRxClass*>(pService.get());
    if (!pClass) return WzStreamBufPtr();
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = tryCast<WzModelerGeometryCreator>(rxCreateObjectOf(pClass).get());
    if (!pCreator) return WzStreamBufPtr();
    std::vector<WzModelerGeometryPtr> bodies;
    pModel->rewind();
    const WzResult read = pCreator->readBodiesFromStream(bodies, pModel, true);
    pModel->rewind();
    if (read != eOk || bodies.empty()) return WzStreamBufPtr();
    // SAT of the model's own version.
    constexpr std::uint32_t kSatOfOwnVersion = 0x1000000;
    const WzMemoryStreamPtr pSat = newMemoryStream(2048);
    if (pCreator->writeBodiesToStream(bodies, pSat.get(), kSatOfOwnVersion, true) != eOk) return WzStreamBufPtr();
    pSat->rewind();
    return WzStreamBufPtr(pSat.get());
}

void flushPendingModelerThreads()
{
    PendingThreadTable& table = pendingThreads();
    std::lock_guard<std::recursive_mutex> lock(table.mutex);
    // Still no creator: the batches stay as they are rather than being
    // recorded a second time.
    if (!modelerCreatorService()) return;
    const std::vector<ThreadBatch> batches = table.batches;
    for (const ThreadBatch& batch : batches)
        modelerThreadsStarted(static_cast<std::uint32_t>(batch.threadIds.size()), batch.threadIds.data());
}

std::uint32_t pendingModelerThreadBatches()
{
    PendingThreadTable& table = pendingThreads();
    std::lock_guard<std::recursive_mutex> lock(table.mutex);
    return static_cast<std::uint32_t>(table.batches.size());
}

std::int32_t uninitialisedModelerThreads() noexcept
{
    return pendingThreads().uninitialised.load(std::memory_order_acquire);
}

void clearPendingModelerThreads()
{
    PendingThreadTable& table = pendingThreads();
    std::lock_guard<std::recursive_mutex> lock(table.mutex);
    table.batches.clear();
    table.uninitialised.store(0, std::memory_order_release);
}
