#pragma once
// How the workers of one multithreaded regeneration find work: each has a
// queue and keeps one unit prefetched so that idle detection and stealing
// see at once who still has work; published queues form the shared stack;
// idle workers sleep on their events until work is handed to them or the
// run is finished. Locks, outermost first: scheduler, stack, queue, item.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "graphics/gs/mt/WzGsMtQueue.h"
#include "runtime/host/WzRxThreadPoolService.h"

class WzGsMtScheduler
{
public:
    struct Unit
    {
        WzGsUpdateStatePtr state;
        WzGsEntityNode* pNode = nullptr;
        bool stateOnly = false;
    };

    // The workers' records, each with a queue and an event of the pool; the
    // bottom queue of the shared stack is made with them.
    WzGsMtScheduler(WzRxThreadPoolService& pool, std::uint32_t workers);
    WzGsMtScheduler(const WzGsMtScheduler&) = delete;
    WzGsMtScheduler& operator=(const WzGsMtScheduler&) = delete;

    std::uint32_t workerCount() const noexcept { return std::uint32_t(m_workers.size()); }
    // WzError_InvalidIndex outside the workers.
    WzGsMtQueue& queueOf(std::uint32_t worker) const;
    WzGsMtQueue& bottomQueue() const noexcept { return *m_shared.front(); }
    std::vector<WzGsMtQueuePtr> workerQueues() const;

    void pushSharedQueue(WzGsMtQueue* pQueue);
    // The topmost occurrence goes; nothing when absent.
    void removeSharedQueue(WzGsMtQueue* pQueue);

    // Workers from `first` on were handed nothing: they start idle.
    void startIdleFrom(std::uint32_t first);
    // A run of nodes of the state: spread over the idle workers and w (runs
    // of 0 or 1 node are not spread), else the front of w's queue. A
    // negative count: to the end of the list.
    void queueNodes(std::uint32_t w, WzGsUpdateState* pState, WzGsEntityNode* pFirst, std::int64_t count);
    // The front of w's queue, then offered to idle workers.
    void queueItem(std::uint32_t w, WzGsMtQueueItem* pItem);
    // Up to the item's count of idle workers get it at the end of their
    // queue and are woken.
    void offerToIdle(WzGsMtQueueItem* pItem);
    // Idle workers whose queue holds items are woken.
    void wakeIdleWithWork();
    // States waiting for their deferred content, handed out by w: states of
    // one shared definition go together as one pinned item, the others as
    // one item split among the idle workers and w (w takes part only when
    // its queue is empty). Without an idle worker everything goes to the end
    // of w's queue, the items of definitions first.
    void queueStates(std::uint32_t w, std::vector<WzGsUpdateStatePtr> states);
    // The pending items of the queue are copied to the front of w's queue;
    // false when it had none.
    bool shareQueue(std::uint32_t w, WzGsMtQueue& queue);
    // The list's serial nodes for worker 0; false when it holds none.
    bool queueSingleThreadNodes(WzGsUpdateState* pState, WzGsEntityNode* pFirst);
    // Worker w's next unit: its prefetched one or its queue's, else the
    // shared stack's, else what it can steal.
    bool nextUnit(std::uint32_t w, Unit& out);
    // Fills w's prefetched unit from its queue when it has none.
    void prefetch(std::uint32_t w);
    bool hasPrefetched(std::uint32_t w) const;
    // True: go on working; false: the run is finished for w.
    bool waitForWork(std::uint32_t w);
    using UnitFn = void (*)(void* pData, std::uint32_t worker, Unit& unit);
    using IdleFn = void (*)(void* pData, std::uint32_t worker);
    // Worker w's part of the run: a worker that started idle first waits
    // for work; then it works while it finds units and waits for more
    // while others work, until the run is finished. Whenever it has found
    // no unit it calls idle (when given) before it waits: what it still
    // holds of its last unit may be what others wait for.
    void work(std::uint32_t w, UnitFn fn, void* pData, IdleFn idle = nullptr);
    // w leaves the run; true when it was the last.
    bool workerLeft(std::uint32_t w);
    // A worker failed: the run ends, idle workers are woken to leave and the
    // others leave once their unit is done.
    void abandon();
    bool finished() const noexcept { return m_finished.load(std::memory_order_acquire); }

private:
    struct Worker
    {
        WzGsMtQueuePtr queue;
        Unit prefetched;
        std::atomic<bool> hasPrefetched{false};
        bool idle = false;
        bool running = true;
        bool startedIdle = false;
        // Given work while idle and not yet woken.
        bool handed = false;
        std::atomic<int> searching{0};
        WzSmartPtr<WzRxThreadPoolService::Event> event;
    };
    Worker& worker(std::uint32_t w) const;
    bool takePrefetched(Worker& k, Unit& out);
    bool takeFromSharedStack(std::uint32_t w, Unit& out);
    // With the scheduler lock held and w's searching flag set.
    bool stealWorkLocked(std::uint32_t w);
    bool allQuietLocked() const;
    // With the scheduler lock held; false when no worker is idle.
    bool distributeStatesLocked(std::uint32_t w, const std::vector<WzGsMtQueueItemPtr>& groups,
                                WzGsMtQueueItem* pUngrouped);
    void wake(Worker& k);

    std::vector<std::unique_ptr<Worker>> m_workers;
    mutable std::mutex m_schedulerLock;
    std::uint32_t m_idle = 0;
    std::int32_t m_running = 0;
    std::atomic<bool> m_finished{false};
    mutable std::mutex m_stackLock;
    std::vector<WzGsMtQueuePtr> m_shared;
};
