#pragma once
// Mutexes, the scope guard that leaves only what it entered, and the
// process-wide thread counter.
//
// WzMutex is always entered. WzMutexAux makes its critical section on first use
// and is entered only while more than one thread is registered with the thread
// counter, so single-threaded work pays no locking cost. Both sections are
// re-entrant for the thread that holds them.

#include <atomic>
#include <cstdint>
#include <mutex>

class WzMutex
{
public:
    WzMutex() = default;
    WzMutex(const WzMutex&) = delete;
    WzMutex& operator=(const WzMutex&) = delete;

    void lock() { m_section.lock(); }
    void unlock() { m_section.unlock(); }
    std::recursive_mutex& section() noexcept { return m_section; }

private:
    std::recursive_mutex m_section;
};

class WzMutexAux
{
public:
    WzMutexAux() noexcept = default;
    WzMutexAux(const WzMutexAux&) = delete;
    WzMutexAux& operator=(const WzMutexAux&) = delete;
    ~WzMutexAux();

    // Makes the critical section when there is none; returns it.
    std::recursive_mutex& create();
    bool isCreated() const noexcept { return m_pSection.load(std::memory_order_acquire) != nullptr; }

private:
    std::atomic<std::recursive_mutex*> m_pSection{nullptr};
};

// Holds a section for its scope. The WzMutexAux form enters only while more
// than one thread is registered; whatever the count does meanwhile, the guard
// leaves exactly what it entered.
class WzMutexGuard
{
public:
    explicit WzMutexGuard(WzMutex& mutex);
    explicit WzMutexGuard(WzMutexAux& mutex);
    WzMutexGuard(const WzMutexGuard&) = delete;
    WzMutexGuard& operator=(const WzMutexGuard&) = delete;
    ~WzMutexGuard() { leaveIfEntered(); }

    void leaveIfEntered() noexcept
    {
        if (m_pSection && m_bEntered)
        {
            m_bEntered = false;
            m_pSection->unlock();
        }
    }
    bool isEntered() const noexcept { return m_bEntered; }

private:
    std::recursive_mutex* m_pSection = nullptr;
    bool m_bEntered = false;
};

// Receives the thread counter's notifications, while the counter's lock is held
// (a reactor must not start or stop threads from them).
class ThreadsCounterReactor
{
public:
    virtual ~ThreadsCounterReactor();
    virtual void threadsAdded(std::uint32_t nThreads, const std::uint32_t* pThreadIds, std::uint32_t flags);
    virtual void threadsRemoved(std::uint32_t nThreads, const std::uint32_t* pThreadIds, std::uint32_t flags);
    virtual void threadStarted(std::uint32_t threadId, std::uint32_t flags);
    virtual void threadStopped(std::uint32_t threadId, std::uint32_t flags);
};

using WzMainThreadFunc = void (*)(void* pData);
// Runs an action on the main thread; none is set in the system.
using WzMainThreadHook = void (*)(WzMainThreadFunc pfn, void* pData, bool bRunHere);

// The executor side of a thread-pool service; none exists in the system.
class WzMainThreadExecutor
{
public:
    virtual ~WzMainThreadExecutor();
    virtual void executeOnMainThread(WzMainThreadFunc pfn, void* pData) = 0;
};

// The process-wide record of threads working in the engine.
class WzThreadsCounter
{
public:
    // Threads working in the engine: 1 from process start.
    std::int32_t count() const noexcept { return m_nCount.load(std::memory_order_acquire); }
    // Called by code that starts (before threadsStarted) and stops (before
    // threadsStopped) worker threads.
    void increase() noexcept { m_nCount.fetch_add(1, std::memory_order_acq_rel); }
    void decrease() noexcept { m_nCount.fetch_sub(1, std::memory_order_acq_rel); }

    void setMainThreadHook(WzMainThreadHook hook) noexcept { m_pfnMainThreadHook = hook; }
    WzMainThreadHook mainThreadHook() const noexcept { return m_pfnMainThreadHook; }
    void setExecutor(WzMainThreadExecutor* pExecutor) noexcept { m_pExecutor = pExecutor; }

    // Whether the table of working threads exists (made on the first start
    // notice, dropped at runtime shut-down).
    bool hasThreadTable() const;
    void dropThreadTable();

private:
    friend struct WzThreadsCounterAccess;
    std::atomic<std::int32_t> m_nCount{1};
    WzMainThreadHook m_pfnMainThreadHook = nullptr;
    WzMainThreadExecutor* m_pExecutor = nullptr;
};

WzThreadsCounter& globalThreadCounter() noexcept;

// False when the reactor is already listed.
bool addThreadReactor(ThreadsCounterReactor* pReactor);
// True when it was found and unlinked.
bool removeThreadReactor(ThreadsCounterReactor* pReactor);
void threadsStarted(std::uint32_t nThreads, const std::uint32_t* pThreadIds, std::uint32_t flags);
// Throws WzError 417 when threads are given and no table exists.
void threadsStopped(std::uint32_t nThreads, const std::uint32_t* pThreadIds);
void threadBeginNotice();
void threadEndNotice();
// True when the action was handed on; false when it ran here or not at all.
bool executeOnMainThread(WzMainThreadFunc pfn, void* pData, bool bRunHere);

std::uint32_t currentThreadId() noexcept;
void yieldThread() noexcept;
