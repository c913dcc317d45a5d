// The pool itself needs the runtime only, so that the runtime's own suites
// can drive it; installing it for the graphics system is beside it.
#include "gs/support/GsTestThreadPool.h"

#include <condition_variable>
#include <mutex>
#include <thread>


namespace gstest
{
namespace
{
// The flag stays set after a wait(), so a wait() that comes after set() returns at once until
// reset() clears it.
class TpEvent : public WzRxThreadPoolService::Event
{
public:
    void set() override
    {
        const std::lock_guard<std::mutex> g(m_lock);
        m_set = true;
        m_cv.notify_all();
    }
    void reset() override
    {
        const std::lock_guard<std::mutex> g(m_lock);
        m_set = false;
    }
    void wait() override
    {
        std::unique_lock<std::mutex> g(m_lock);
        m_cv.wait(g, [this] { return m_set; });
    }

private:
    std::mutex m_lock;
    std::condition_variable m_cv;
    bool m_set = false;
};

// One condition variable serves the worker, id() and wait() alike, hence notify_all at each
// change: waking a single waiter could pick one whose condition still fails.
class TpThread : public WzRxThreadPoolService::Thread
{
public:
    TpThread()
        : m_worker([this] { loop(); })
    {
    }
    ~TpThread() override
    {
        {
            const std::lock_guard<std::mutex> g(m_lock);
            m_quit = true;
            m_cv.notify_all();
        }
        // The lock is released by now, since the worker needs it to leave loop(); a function
        // already running finishes before join() returns.
        m_worker.join();
    }
    std::uint32_t id() const override
    {
        std::unique_lock<std::mutex> g(m_lock);
        m_cv.wait(g, [this] { return m_idKnown; });
        return m_id;
    }
    void run(WzMainThreadFunc pfn, void* pData) override
    {
        const std::lock_guard<std::mutex> g(m_lock);
        m_pfn = pfn;
        m_pData = pData;
        // Set here and not by the worker, so that a wait() right after run() blocks even if the
        // worker has not woken yet.
        m_busy = true;
        m_cv.notify_all();
    }
    void wait() override
    {
        std::unique_lock<std::mutex> g(m_lock);
        m_cv.wait(g, [this] { return !m_busy; });
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> g(m_lock);
        m_id = currentThreadId();
        m_idKnown = true;
        m_cv.notify_all();
        for (;;)
        {
            m_cv.wait(g, [this] { return m_busy || m_quit; });
            if (m_quit) return;
            WzMainThreadFunc pfn = m_pfn;
            void* pData = m_pData;
            // The function runs unlocked, so it can call id() itself without a deadlock.
            g.unlock();
            pfn(pData);
            g.lock();
            m_busy = false;
            m_cv.notify_all();
        }
    }

    mutable std::mutex m_lock;
    mutable std::condition_variable m_cv;
    std::uint32_t m_id = 0;
    bool m_idKnown = false;
    bool m_busy = false;
    bool m_quit = false;
    WzMainThreadFunc m_pfn = nullptr;
    void* m_pData = nullptr;
    // Declared last: members are initialised in this order, and the worker uses the lock and the
    // flags as soon as it starts.
    std::thread m_worker;
};
}  // namespace

WzSmartPtr<WzRxThreadPoolService::Event> GsTestThreadPool::newEvent()
{
    return WzSmartPtr<Event>(WzRxObjectImpl<TpEvent>::createObject().get());
}

WzSmartPtr<WzRxThreadPoolService::Thread> GsTestThreadPool::newThread()
{
    // Runs on across installs, as installTestThreadPool() sets only s_threads.
    ++s_threadsMade;
    return WzSmartPtr<Thread>(WzRxObjectImpl<TpThread>::createObject().get());
}
}  // namespace gstest
