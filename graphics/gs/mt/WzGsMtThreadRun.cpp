/*
 * Spreads one body over pool threads while the calling thread stays in waitForWorkers. A worker
 * that needs a main-thread call posts it in a global slot, sets the main event and sleeps on the
 * worker event until the call has been made. The last worker to exit sets the same main event, so
 * a wake means either a call or the end. The order is startThreads, dispatch, finish; the events
 * and the slot are shared by the whole process.
 */
#include "graphics/gs/mt/WzGsMtThreadRun.h"

#include <new>

#include "graphics/gs/mt/WzGsMtServices.h"
#include "runtime/errors/WzError.h"

namespace
{
// The call a worker waits to have made on the calling thread, and what it
// threw there.
struct MtrPendingCall
{
    WzMainThreadFunc pfn = nullptr;
    void* pData = nullptr;
    std::exception_ptr failure;
};

// Serialises the workers' main-thread calls; never held with another lock.
std::mutex g_mtrCallLock;
// Guards the pending call between the worker that posts it and the
// calling thread that serves it.
std::mutex g_mtrPendingLock;
MtrPendingCall* g_pMtrPending = nullptr;
// The calling thread of a run serves calls itself: one it makes runs here.
thread_local bool t_mtrServing = false;

// Only reads the slot; the call stays posted until waitForWorkers has made it.
MtrPendingCall* mtrTakePending()
{
    const std::lock_guard<std::mutex> g(g_mtrPendingLock);
    return g_pMtrPending;
}
}  // namespace

void gsMtMainThreadCallHook(WzMainThreadFunc pfn, void* pData, bool)
{
    WzRxThreadPoolService::Event* pWake = gsMtEvent(kGsMtEventMain);
    WzRxThreadPoolService::Event* pDone = gsMtEvent(kGsMtEventWorker);
    if (!pfn) return;
    // The serving thread is the one that answers, so waiting here would block it for good; its own
    // calls run at once.
    if (!pWake || !pDone || t_mtrServing)
    {
        pfn(pData);
        return;
    }
    MtrPendingCall call{pfn, pData, nullptr};
    {
        // Held until the answer is in, so the slot and the worker event belong to one worker at a
        // time.
        const std::lock_guard<std::mutex> serial(g_mtrCallLock);
        MtrPendingCall* pRemembered = nullptr;
        {
            const std::lock_guard<std::mutex> g(g_mtrPendingLock);
            pRemembered = g_pMtrPending;
            g_pMtrPending = &call;
        }
        pWake->set();
        pDone->wait();
        pDone->reset();
        const std::lock_guard<std::mutex> g(g_mtrPendingLock);
        g_pMtrPending = pRemembered;
    }
    // A failure on the calling thread surfaces in the worker that asked, after both locks are
    // free.
    if (call.failure) std::rethrow_exception(call.failure);
}

WzGsMtThreadRun::~WzGsMtThreadRun()
{
    finish();
}

void WzGsMtThreadRun::startThreads(std::uint32_t workers)
{
    if (m_counted) throw WzError(eInvalidContextOfExecution);
    m_threads.resize(workers);
    m_ids.assign(workers, 0);
    for (std::uint32_t i = 0; i < workers; ++i)
    {
        WzSmartPtr<WzRxThreadPoolService::Thread> t = m_pool.newThread();
        if (!t) throw WzError(eOutOfMemory);
        m_threads[i] = t;
        m_ids[i] = t->id();
    }
    WzThreadsCounter& counter = globalThreadCounter();
    // A run started at a count above 1 leaves the current hook in place and has none to restore.
    if (counter.count() <= 1)
    {
        m_savedHook = counter.mainThreadHook();
        counter.setMainThreadHook(&gsMtMainThreadCallHook);
        m_hookInstalled = true;
    }
    counter.increase();
    // Set before threadsStarted, so that finish still takes the count back if registering throws.
    m_counted = true;
    threadsStarted(std::uint32_t(m_ids.size()), m_ids.data(), 2);
}

void WzGsMtThreadRun::finish() noexcept
{
    WzThreadsCounter& counter = globalThreadCounter();
    if (m_hookInstalled)
    {
        counter.setMainThreadHook(m_savedHook);
        m_hookInstalled = false;
    }
    if (!m_counted) return;
    m_counted = false;
    counter.decrease();
    try
    {
        threadsStopped(std::uint32_t(m_ids.size()), m_ids.data());
    }
    catch (...)
    {
        // No thread table: nothing listed that could stay listed.
    }
}

std::uint32_t WzGsMtThreadRun::failedWorkers() const noexcept
{
    const std::lock_guard<std::mutex> g(m_lock);
    std::uint32_t n = 0;
    for (const auto& f : m_failures) n += f ? 1 : 0;
    return n;
}

void WzGsMtThreadRun::workerEntry(void* pData)
{
    const Pair& pair = *static_cast<const Pair*>(pData);
    WzGsMtThreadRun& run = *pair.pRun;
    bool noticed = false;
    try
    {
        threadBeginNotice();
        noticed = true;
        run.m_body(run.m_pData, pair.index);
    }
    catch (...)
    {
        const std::lock_guard<std::mutex> g(run.m_lock);
        run.m_failures[pair.index] = std::current_exception();
    }
    if (noticed)
    {
        try
        {
            threadEndNotice();
        }
        catch (...)
        {
            // A listener's failure must not keep the run from ending.
        }
    }
    run.workerExit(pair.index);
}

void WzGsMtThreadRun::workerExit(std::uint32_t) noexcept
{
    const std::lock_guard<std::mutex> g(m_lock);
    if (--m_running == 0)
        if (WzRxThreadPoolService::Event* pWake = gsMtEvent(kGsMtEventMain)) pWake->set();
}

void WzGsMtThreadRun::dispatch(WorkerBody body, void* pData)
{
    if (m_threads.empty() || !body) throw WzError_InvalidIndex();
    m_body = body;
    m_pData = pData;
    const auto n = std::uint32_t(m_threads.size());
    m_pairs.resize(n);
    m_failures.assign(n, nullptr);
    for (std::uint32_t i = 0; i < n; ++i) m_pairs[i] = {this, i};
    WzRxThreadPoolService::Event* pWake = gsMtEvent(kGsMtEventMain);
    if (pWake) pWake->reset();
    // The full count is set before any thread starts; counting up thread by thread would let a
    // quick worker reach zero too early.
    m_running = std::int32_t(n);
    std::uint32_t started = 0;
    try
    {
        for (; started < n; ++started) m_threads[started]->run(&WzGsMtThreadRun::workerEntry, &m_pairs[started]);
    }
    catch (...)
    {
        {
            const std::lock_guard<std::mutex> g(m_lock);
            // Takes off the workers that never ran: with 4 threads and a failure on the third,
            // started is 2 and 2 are subtracted. The count may reach zero here, so this path sets
            // the event too.
            m_running -= std::int32_t(n - started);
            if (m_running == 0 && pWake) pWake->set();
        }
        // Threads that never ran must not be waited for; m_ids keeps its length so finish
        // withdraws each id.
        m_threads.resize(started);
        waitForWorkers();
        throw;
    }
    waitForWorkers();
    rethrowKept();
}

void WzGsMtThreadRun::waitForWorkers()
{
    WzRxThreadPoolService::Event* pWake = gsMtEvent(kGsMtEventMain);
    WzRxThreadPoolService::Event* pDone = gsMtEvent(kGsMtEventWorker);
    t_mtrServing = true;
    if (pWake && pDone)
    {
        for (;;)
        {
            pWake->wait();
            // Reset before the slot is read, so a signal that comes later is kept for the next
            // wait.
            pWake->reset();
            MtrPendingCall* pCall = mtrTakePending();
            if (!pCall)
            {
                const std::lock_guard<std::mutex> g(m_lock);
                if (m_running <= 0) break;
                continue;
            }
            pDone->reset();
            try
            {
                pCall->pfn(pCall->pData);
            }
            catch (...)
            {
                pCall->failure = std::current_exception();
            }
            {
                const std::lock_guard<std::mutex> g(g_mtrPendingLock);
                // The call lives on the worker's stack, so the slot is emptied before the worker
                // is let go.
                if (g_pMtrPending == pCall) g_pMtrPending = nullptr;
            }
            pDone->set();
        }
    }
    // The last signal is sent from inside workerExit, so the joins make sure no worker still
    // touches this object.
    for (auto& t : m_threads) t->wait();
    if (pWake) pWake->reset();
    t_mtrServing = false;
}

void WzGsMtThreadRun::rethrowKept()
{
    std::vector<std::exception_ptr> kept;
    {
        const std::lock_guard<std::mutex> g(m_lock);
        kept = m_failures;
    }
    for (const auto& f : kept)
    {
        if (!f) continue;
        try
        {
            // Rethrown just to learn its type; the first bad_alloc in worker order leaves, other
            // failures are dropped.
            std::rethrow_exception(f);
        }
        catch (const std::bad_alloc&)
        {
            throw;
        }
        catch (...)
        {
            // Reported where it arose; the run itself ended.
        }
    }
}
