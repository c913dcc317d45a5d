/*
 * Keeps one thread-pool service and two events as process-wide state that device services and
 * thread runs draw on. The lookup has to come before services are made, since without a pool
 * createMtServices returns null and makes no events. The events sit behind a lock; the pool
 * pointer does not, so it must not change while other threads read it.
 */
#include "graphics/gs/mt/WzGsMtServices.h"

#include <mutex>

#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDynamicLinker.h"
#include "runtime/objects/WzRxInit.h"

namespace
{
WzRxThreadPoolServicePtr g_gsThreadPool;
WzSmartPtr<WzRxThreadPoolService::Event> g_gsMtEvents[2];
// Devices may make their services from any thread that updates them.
std::mutex g_gsMtEventsLock;
}  // namespace

void lookUpThreadPool()
{
    WzRxDynamicLinker* pLinker = rxDynamicLinker();
    const WzRxModulePtr pModule = pLinker ? pLinker->loadModule(WzString(u"ThreadPool"), true) : WzRxModulePtr();
    // Cleared before the checks, so a missing module or one of the wrong kind leaves no earlier
    // pool behind.
    g_gsThreadPool = nullptr;
    if (!pModule) return;
    auto* pPool = dynamic_cast<WzRxThreadPoolService*>(pModule.get());
    if (!pPool) throw WzError_NotThatKindOfClass(pModule->dynamicClass(), rxKernelClassDesc(u"WzRxThreadPoolService"));
    g_gsThreadPool = pPool;
}

void releaseThreadPool()
{
    {
        const std::lock_guard<std::mutex> guard(g_gsMtEventsLock);
        g_gsMtEvents[kGsMtEventWorker] = nullptr;
        g_gsMtEvents[kGsMtEventMain] = nullptr;
    }
    g_gsThreadPool = nullptr;
}

WzRxThreadPoolService* gsThreadPool() noexcept
{
    return g_gsThreadPool.get();
}

WzRxThreadPoolService::Event* gsMtEvent(WzGsMtEventKind which) noexcept
{
    const std::lock_guard<std::mutex> guard(g_gsMtEventsLock);
    return g_gsMtEvents[which].get();
}

WzRxObjectPtr createMtServices(WzGsBaseVectorizeDevice&)
{
    WzRxThreadPoolService* pPool = g_gsThreadPool.get();
    if (!pPool) return WzRxObjectPtr();
    const WzGsMtServicesPtr p = WzRxObjectImpl<WzGsMtServices>::createObject();
    p->threadPool = pPool;
    p->poolThreadCount = std::int32_t(pPool->threadCount());
    const std::lock_guard<std::mutex> guard(g_gsMtEventsLock);
    for (auto& e : g_gsMtEvents)
    {
        // An event made for an earlier device is shared; a slot left null by a failed newEvent is
        // tried again here.
        if (e) continue;
        e = pPool->newEvent();
        if (e) e->reset();
    }
    return WzRxObjectPtr(p.get());
}

WzGsMtServices* mtServicesOf(const WzGsBaseVectorizeDevice& device) noexcept
{
    return dynamic_cast<WzGsMtServices*>(device.mtServices());
}
