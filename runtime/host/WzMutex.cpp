// Lazy mutexes, the mutex guard and the thread counter record.

#include "runtime/host/WzMutex.h"

#include <map>
#include <memory>
#include <thread>
#include <vector>

#include "runtime/errors/WzError.h"

namespace
{
// Serialises creation of lazy sections while threads run in parallel.
std::mutex& creationLock()
{
    // A function-local static is built on first use, under the language's own thread-safe
    // initialisation, so lazy mutexes work even during static construction.
    static std::mutex s_lock;
    return s_lock;
}

// The lock guards both the list and the table. It is recursive because reactors are called with it
// held and may list or unlist reactors from inside a notification.
struct CounterState
{
    std::recursive_mutex lock;
    std::vector<ThreadsCounterReactor*> reactors;
    // Thread id to the flags given at its start. Null until the first start notice with threads;
    // after the last thread is erased it stays, empty, and still counts as existing.
    std::unique_ptr<std::map<std::uint32_t, std::uint32_t>> table;
};

CounterState& state()
{
    static CounterState s_state;
    return s_state;
}

// Notifies a snapshot, so a reactor that unlists itself does not disturb the walk.
template <class F>
void notifyReactors(F&& f)
{
    // The copy holds plain pointers: a reactor unlisted by another one during the round is still
    // called, so it must live until the round ends.
    const std::vector<ThreadsCounterReactor*> snapshot = state().reactors;
    for (ThreadsCounterReactor* pReactor : snapshot) f(pReactor);
}

// Call with the state lock held; the reference is good only until the table is dropped.
std::map<std::uint32_t, std::uint32_t>& requireTable()
{
    if (!state().table) throw WzError(eNullPtr);
    return *state().table;
}
} // namespace

// --- mutexes -------------------------------------------------------------------

WzMutexAux::~WzMutexAux()
{
    delete m_pSection.load(std::memory_order_acquire);
}

std::recursive_mutex& WzMutexAux::create()
{
    // The acquire pairs with the release stores below, so a thread that sees the pointer also sees
    // a fully built mutex.
    if (std::recursive_mutex* p = m_pSection.load(std::memory_order_acquire)) return *p;
    if (globalThreadCounter().count() < 2)
    {
        // One thread only: nobody else can be creating it.
        std::recursive_mutex* p = new std::recursive_mutex;
        m_pSection.store(p, std::memory_order_release);
        return *p;
    }
    std::lock_guard<std::mutex> guard(creationLock());
    // Looks again under the lock, since another thread may have made the section after the first
    // test. Without this, two threads could end up holding different mutexes for the same data.
    std::recursive_mutex* p = m_pSection.load(std::memory_order_acquire);
    if (!p)
    {
        p = new std::recursive_mutex;
        m_pSection.store(p, std::memory_order_release);
    }
    return *p;
}

WzMutexGuard::WzMutexGuard(WzMutex& mutex) : m_pSection(&mutex.section())
{
    m_pSection->lock();
    m_bEntered = true;
}

// With a count of 1 the pointer stays null, no section is made and isEntered() is false. The
// decision is taken once, here, so the count must be raised before a second thread can reach the
// guarded data.
WzMutexGuard::WzMutexGuard(WzMutexAux& mutex)
{
    if (globalThreadCounter().count() > 1)
    {
        m_pSection = &mutex.create();
        m_pSection->lock();
        m_bEntered = true;
    }
}

// --- reactors and executors ----------------------------------------------------

ThreadsCounterReactor::~ThreadsCounterReactor() = default;
void ThreadsCounterReactor::threadsAdded(std::uint32_t, const std::uint32_t*, std::uint32_t) {}
void ThreadsCounterReactor::threadsRemoved(std::uint32_t, const std::uint32_t*, std::uint32_t) {}
void ThreadsCounterReactor::threadStarted(std::uint32_t, std::uint32_t) {}
void ThreadsCounterReactor::threadStopped(std::uint32_t, std::uint32_t) {}

WzMainThreadExecutor::~WzMainThreadExecutor() = default;

// --- the thread counter ----------------------------------------------------------

struct WzThreadsCounterAccess
{
    // The friend that lets the free function executeOnMainThread read the private hook and
    // executor.
    static WzMainThreadHook hook(const WzThreadsCounter& c) { return c.m_pfnMainThreadHook; }
    static WzMainThreadExecutor* executor(const WzThreadsCounter& c) { return c.m_pExecutor; }
};

WzThreadsCounter& globalThreadCounter() noexcept
{
    static WzThreadsCounter s_counter;
    return s_counter;
}

bool WzThreadsCounter::hasThreadTable() const
{
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    return state().table != nullptr;
}

// Forgets ids and flags but leaves reactors and the count alone. Until threadsStarted makes a new
// table, a stop notice with threads throws.
void WzThreadsCounter::dropThreadTable()
{
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    state().table.reset();
}

bool addThreadReactor(ThreadsCounterReactor* pReactor)
{
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    auto& reactors = state().reactors;
    for (ThreadsCounterReactor* p : reactors)
        if (p == pReactor) return false;
    // Listed in order of arrival, which is also the order of notification. The list does not own
    // the reactor, and its destructor does not unlist it, so remove it before it is destroyed.
    reactors.push_back(pReactor);
    return true;
}

bool removeThreadReactor(ThreadsCounterReactor* pReactor)
{
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    auto& reactors = state().reactors;
    for (auto it = reactors.begin(); it != reactors.end(); ++it)
    {
        if (*it != pReactor) continue;
        reactors.erase(it);
        return true;
    }
    return false;
}

// Records the threads before telling the reactors, so they find the table up to date. An id given
// twice keeps the latest flags; zero threads change nothing but are still announced. The count is
// not touched here.
void threadsStarted(std::uint32_t nThreads, const std::uint32_t* pThreadIds, std::uint32_t flags)
{
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    if (nThreads)
    {
        // Tested before the table is made, so this failure leaves no empty table behind.
        if (!pThreadIds) throw WzError(eNullPtr);
        if (!state().table) state().table = std::make_unique<std::map<std::uint32_t, std::uint32_t>>();
        for (std::uint32_t i = 0; i < nThreads; ++i) (*state().table)[pThreadIds[i]] = flags;
    }
    notifyReactors([&](ThreadsCounterReactor* p) { p->threadsAdded(nThreads, pThreadIds, flags); });
}

void threadsStopped(std::uint32_t nThreads, const std::uint32_t* pThreadIds)
{
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    std::uint32_t flags = 0;
    if (nThreads)
    {
        auto& table = requireTable();
        if (!pThreadIds) throw WzError(eNullPtr);
        for (std::uint32_t i = 0; i < nThreads; ++i)
        {
            auto it = table.find(pThreadIds[i]);
            // Unknown or repeated ids are skipped. The reactors get one flags value for the whole
            // batch, that of the last id found: flags 1 for id 5 and 2 for id 6 report 2, and no
            // match reports 0.
            if (it == table.end()) continue;
            flags = it->second;
            table.erase(it);
        }
    }
    notifyReactors([&](ThreadsCounterReactor* p) { p->threadsRemoved(nThreads, pThreadIds, flags); });
}

namespace
{
template <class F>
void noticeCurrentThread(F&& notify)
{
    std::lock_guard<std::recursive_mutex> guard(state().lock);
    // Leaves before the table is demanded: with no reactors a notice needs no table, with one
    // listed a missing table throws.
    if (state().reactors.empty()) return;
    const auto& table = requireTable();
    const std::uint32_t id = currentThreadId();
    const auto it = table.find(id);
    // A thread that was not announced through threadsStarted is reported with flags 0.
    const std::uint32_t flags = it == table.end() ? 0 : it->second;
    notifyReactors([&](ThreadsCounterReactor* p) { notify(p, id, flags); });
}
} // namespace

void threadBeginNotice()
{
    noticeCurrentThread([](ThreadsCounterReactor* p, std::uint32_t id, std::uint32_t f) { p->threadStarted(id, f); });
}

void threadEndNotice()
{
    noticeCurrentThread([](ThreadsCounterReactor* p, std::uint32_t id, std::uint32_t f) { p->threadStopped(id, f); });
}

// Tries in order: a direct call when one thread is registered and bRunHere allows it, the
// executor, the hook, then a direct call as last resort. With a count of 3, neither executor nor
// hook, and bRunHere true, the action runs on the calling thread; with bRunHere false it is
// dropped.
bool executeOnMainThread(WzMainThreadFunc pfn, void* pData, bool bRunHere)
{
    WzThreadsCounter& counter = globalThreadCounter();
    if (bRunHere && counter.count() <= 1)
    {
        pfn(pData);
        return false;
    }
    if (WzMainThreadExecutor* pExecutor = WzThreadsCounterAccess::executor(counter))
    {
        pExecutor->executeOnMainThread(pfn, pData);
        return true;
    }
    if (WzMainThreadHook hook = WzThreadsCounterAccess::hook(counter))
    {
        hook(pfn, pData, bRunHere);
        return true;
    }
    if (bRunHere) pfn(pData);
    return false;
}

std::uint32_t currentThreadId() noexcept
{
    // Small ids, unique for the process's lifetime, one per std thread.
    static std::atomic<std::uint32_t> s_nextId{1};
    // Relaxed order is enough, as only the uniqueness of the number matters and the atomic
    // increment gives that. The initialiser runs once per thread.
    thread_local const std::uint32_t t_id = s_nextId.fetch_add(1, std::memory_order_relaxed);
    return t_id;
}

void yieldThread() noexcept
{
    std::this_thread::yield();
}
