#pragma once
// The thread-pool service a loadable module named "ThreadPool" may provide:
// worker threads and events for the graphics system's parallel display and
// multithreaded regeneration. The system has no such module; without one
// everything runs on the calling thread.

#include <cstdint>

#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxModule.h"

class WzRxThreadPoolService : public WzRxModule
{
public:
    // A manual-reset event.
    class Event : public WzRxObject
    {
    public:
        virtual void set() = 0;
        virtual void reset() = 0;
        virtual void wait() = 0;
    };
    // A worker: run starts the function and returns at once; wait returns
    // when it has returned.
    class Thread : public WzRxObject
    {
    public:
        virtual std::uint32_t id() const = 0;
        virtual void run(WzMainThreadFunc pfn, void* pData) = 0;
        virtual void wait() = 0;
    };

    // The pool's threads (at least 1).
    virtual std::uint32_t threadCount() const = 0;
    // Upper bounds of the threads one regeneration may use; bit 0x4 of the
    // device's regeneration flags chooses the second.
    virtual std::uint32_t threadLimit() const { return threadCount(); }
    virtual std::uint32_t alternateThreadLimit() const { return threadCount(); }
    virtual WzSmartPtr<Event> newEvent() = 0;
    virtual WzSmartPtr<Thread> newThread() = 0;
};

using WzRxThreadPoolServicePtr = WzSmartPtr<WzRxThreadPoolService>;
