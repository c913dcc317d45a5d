#pragma once
// The threads of one multithreaded regeneration: one pool thread per
// worker, the calling thread waiting meanwhile and carrying out the calls
// that workers ask to have made on the main thread, one at a time. While
// the workers run the runtime's thread counter is one higher, so every lazy
// mutex of the engine is taken. A worker's exception is kept; once every
// worker has joined, running out of memory is rethrown on the calling
// thread (other failures were reported where they arose).

#include <cstdint>
#include <exception>
#include <mutex>
#include <vector>

#include "runtime/host/WzRxThreadPoolService.h"

class WzGsMtThreadRun
{
public:
    using WorkerBody = void (*)(void* pData, std::uint32_t index);

    explicit WzGsMtThreadRun(WzRxThreadPoolService& pool) : m_pool(pool) {}
    ~WzGsMtThreadRun();
    WzGsMtThreadRun(const WzGsMtThreadRun&) = delete;
    WzGsMtThreadRun& operator=(const WzGsMtThreadRun&) = delete;

    // Takes a pool thread per worker and registers them with the runtime;
    // the ids, in worker order, are valid from then on.
    void startThreads(std::uint32_t workers);
    const std::vector<std::uint32_t>& threadIds() const noexcept { return m_ids; }
    // Runs body(data, i) on thread i for every worker and waits for all of
    // them on the calling thread, serving main-thread calls meanwhile.
    void dispatch(WorkerBody body, void* pData);
    // Gives the runtime its hook and thread count back; the destructor does
    // it when the run did not.
    void finish() noexcept;

    // Workers whose body threw.
    std::uint32_t failedWorkers() const noexcept;

private:
    struct Pair
    {
        WzGsMtThreadRun* pRun;
        std::uint32_t index;
    };
    static void workerEntry(void* pData);
    void workerExit(std::uint32_t index) noexcept;
    void waitForWorkers();
    void rethrowKept();

    WzRxThreadPoolService& m_pool;
    std::vector<WzSmartPtr<WzRxThreadPoolService::Thread>> m_threads;
    std::vector<std::uint32_t> m_ids;
    std::vector<std::exception_ptr> m_failures;
    std::vector<Pair> m_pairs;
    WorkerBody m_body = nullptr;
    void* m_pData = nullptr;
    mutable std::mutex m_lock;  // running count and the kept failures
    std::int32_t m_running = 0;
    bool m_counted = false;
    bool m_hookInstalled = false;
    WzMainThreadHook m_savedHook = nullptr;
};

// Asks for pfn(pData) on the calling thread of the run; with no run's event
// it runs here. Calls from several workers are made one after the other.
void gsMtMainThreadCallHook(WzMainThreadFunc pfn, void* pData, bool bRunHere);
