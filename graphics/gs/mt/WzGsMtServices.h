#pragma once
// The graphics system's hold on a thread-pool service: looked up by the
// module name "ThreadPool" when the graphics system starts, one services
// object per device that asks for multithreading, and the two process-wide
// events that hand work between workers and the calling thread. Without the
// module none of it exists and everything runs on the calling thread.

#include <cstdint>

#include "runtime/host/WzRxThreadPoolService.h"
#include "runtime/objects/WzRxObject.h"

class WzGsBaseVectorizeDevice;

class WzGsMtServices : public WzRxObject
{
public:
    // The pool's thread count when the services were made.
    std::int32_t poolThreadCount = 0;
    WzRxThreadPoolServicePtr threadPool;
};

using WzGsMtServicesPtr = WzSmartPtr<WzGsMtServices>;

// Loads "ThreadPool" without reporting its absence and keeps its service;
// a module of another kind: WzError_NotThatKindOfClass.
void lookUpThreadPool();
// Drops the two events, then the service.
void releaseThreadPool();
// The service found, or null.
WzRxThreadPoolService* gsThreadPool() noexcept;

// The process-wide events: A wakes the calling thread, B tells a worker its
// call on the main thread is done. Null until the first services object.
enum WzGsMtEventKind
{
    kGsMtEventMain = 0,
    kGsMtEventWorker = 1,
};
WzRxThreadPoolService::Event* gsMtEvent(WzGsMtEventKind which) noexcept;

// The services of a device's thread-pool view (declared with the device):
// WzRxObjectPtr createMtServices(WzGsBaseVectorizeDevice& device);
// The services the device holds, or null.
WzGsMtServices* mtServicesOf(const WzGsBaseVectorizeDevice& device) noexcept;
