/*
 * Hands the entity nodes and update states of one regeneration to a fixed set of workers and
 * decides when the run is over. New work is dealt to idle workers where there are some, else kept
 * in the caller's queue. A worker looks for a unit in its prefetched slot, its own queue, the
 * shared stack and at last in the other workers' queues. When all that fails it goes idle, and the
 * last running worker to do so ends the run, provided no idle worker still has work coming. The
 * idle flags and counts change only under the scheduler lock, so handing out work and detecting
 * the end cannot overlap.
 */
#include "graphics/gs/mt/WzGsMtScheduler.h"

#include <algorithm>

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateState.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"
#include "runtime/errors/WzError.h"

WzGsMtScheduler::WzGsMtScheduler(WzRxThreadPoolService& pool, std::uint32_t workers)
{
    for (std::uint32_t i = 0; i < workers; ++i)
    {
        auto k = std::make_unique<Worker>();
        k->queue = WzGsMtQueue::create();
        k->event = pool.newEvent();
        if (!k->event) throw WzError(eOutOfMemory);
        // Whatever state the pool's event comes in, it starts reset, so that the first wait lasts
        // until a wake.
        k->event->reset();
        m_workers.push_back(std::move(k));
    }
    m_running = std::int32_t(workers);
    // Index 0 is the bottom queue. It stays for the scheduler's whole life and receives the stolen
    // items.
    m_shared.push_back(WzGsMtQueue::create());
}

// The range check for the methods that take a worker number. Loops over all workers index
// m_workers directly.
WzGsMtScheduler::Worker& WzGsMtScheduler::worker(std::uint32_t w) const
{
    if (w >= m_workers.size()) throw WzError_InvalidIndex();
    return *m_workers[w];
}

WzGsMtQueue& WzGsMtScheduler::queueOf(std::uint32_t w) const
{
    return *worker(w).queue;
}

std::vector<WzGsMtQueuePtr> WzGsMtScheduler::workerQueues() const
{
    std::vector<WzGsMtQueuePtr> out;
    for (const auto& k : m_workers) out.push_back(k->queue);
    return out;
}

void WzGsMtScheduler::pushSharedQueue(WzGsMtQueue* pQueue)
{
    if (!pQueue) return;
    const std::lock_guard<std::mutex> g(m_stackLock);
    m_shared.push_back(WzGsMtQueuePtr(pQueue));
}

void WzGsMtScheduler::removeSharedQueue(WzGsMtQueue* pQueue)
{
    const std::lock_guard<std::mutex> g(m_stackLock);
    // The loop runs from the top down and stops at index 1, so the bottom queue is never removed,
    // even when it is the one passed in.
    for (std::size_t i = m_shared.size(); i-- > 1;)
        if (m_shared[i].get() == pQueue)
        {
            m_shared.erase(m_shared.begin() + std::ptrdiff_t(i));
            return;
        }
}

// Must run before the workers enter work, which reads startedIdle without the lock. With 4 workers
// and first = 1, workers 1 to 3 are marked and m_idle becomes 3. startedIdle keeps the run from
// ending before each of them has arrived in waitForWork once.
void WzGsMtScheduler::startIdleFrom(std::uint32_t first)
{
    const std::lock_guard<std::mutex> g(m_schedulerLock);
    m_idle = 0;
    for (std::uint32_t j = 0; j < m_workers.size(); ++j)
    {
        Worker& k = *m_workers[j];
        k.startedIdle = k.idle = j >= first;
        if (k.idle) ++m_idle;
    }
}

// Callers hold the scheduler lock and have already put the work, or the finished flag, in place,
// so the woken worker finds it.
void WzGsMtScheduler::wake(Worker& k)
{
    k.event->set();
}

void WzGsMtScheduler::prefetch(std::uint32_t w)
{
    // Without a lock of its own: another worker fills this slot only under
    // the scheduler lock while the owner is idle (queueNodes and the dealing
    // of states hand work to idle workers and the caller only), and the
    // owner leaves idle under that lock before it touches the slot again.
    Worker& k = worker(w);
    if (k.hasPrefetched.load(std::memory_order_acquire)) return;
    Unit u;
    if (!k.queue->takeNext(u.state, u.pNode, u.stateOnly)) return;
    k.prefetched = std::move(u);
    k.hasPrefetched.store(true, std::memory_order_release);
}

bool WzGsMtScheduler::hasPrefetched(std::uint32_t w) const
{
    return worker(w).hasPrefetched.load(std::memory_order_acquire);
}

// Despite its name it falls back to the worker's own queue when the slot is empty. The slot is
// emptied before the flag is cleared, so it keeps no reference to the state that was handed out.
bool WzGsMtScheduler::takePrefetched(Worker& k, Unit& out)
{
    if (k.hasPrefetched.load(std::memory_order_acquire))
    {
        out = std::move(k.prefetched);
        k.prefetched = Unit();
        k.hasPrefetched.store(false, std::memory_order_release);
        return true;
    }
    out = Unit();
    return k.queue->takeNext(out.state, out.pNode, out.stateOnly);
}

void WzGsMtScheduler::queueNodes(std::uint32_t w, WzGsUpdateState* pState, WzGsEntityNode* pFirst, std::int64_t count)
{
    Worker& self = worker(w);
    if (count < 0) count = pFirst ? std::int64_t(mtListLength(pFirst)) : 0;
    if (!pFirst || count == 0) return;
    if (count >= 2)
    {
        const std::lock_guard<std::mutex> g(m_schedulerLock);
        std::vector<std::uint32_t> recipients;
        // The caller is a recipient whether idle or not. Recipients stand in worker order, so the
        // caller is not necessarily first.
        for (std::uint32_t j = 0; j < m_workers.size(); ++j)
            if (j == w || (m_workers[j]->idle && m_workers[j]->running)) recipients.push_back(j);
        if (recipients.size() > 1)
        {
            const auto k = std::int64_t(recipients.size());
            // The first `extra` recipients get one node more: 10 nodes for 3 recipients give share
            // 3 and extra 1, so runs of 4, 3 and 3. With 2 nodes for 4 recipients the runs are 1
            // and 1, and the third length of 0 ends the loop.
            const std::int64_t share = count / k, extra = count % k;
            WzGsEntityNode* p = pFirst;
            for (std::int64_t r = 0; r < k && p; ++r)
            {
                const std::int64_t len = share + (r < extra ? 1 : 0);
                if (len == 0) break;
                const auto item = WzGsMtQueueNodes::create(pState, p, len, false);
                queueOf(recipients[std::size_t(r)]).insertItem(item.get(), true);
                prefetch(recipients[std::size_t(r)]);
                if (recipients[std::size_t(r)] != w) wake(*m_workers[recipients[std::size_t(r)]]);
                // Moves to the start of the next run. Serial nodes count here as they do in the
                // run's length, so the runs neither overlap nor leave a gap.
                for (std::int64_t s = 0; s < len && p; ++s) p = mtNextNode(p);
            }
            return;
        }
    }
    // Reached for a single node or when no other worker is idle: the whole run stays with the
    // caller.
    const auto item = WzGsMtQueueNodes::create(pState, pFirst, count, false);
    self.queue->insertItem(item.get(), true);
}

void WzGsMtScheduler::queueItem(std::uint32_t w, WzGsMtQueueItem* pItem)
{
    if (!pItem) return;
    queueOf(w).insertItem(pItem, true);
    // An item that reports 0 units stays with w alone. The serial nodes' item always reports 0, so
    // it is never offered to others.
    if (pItem->count() > 0) offerToIdle(pItem);
}

void WzGsMtScheduler::offerToIdle(WzGsMtQueueItem* pItem)
{
    if (!pItem) return;
    const std::lock_guard<std::mutex> g(m_schedulerLock);
    // Each worker woken is matched to one unit: an item of 2 units wakes at most 2 workers, even
    // if 5 are idle. They all share the same item and take from it under its lock.
    std::uint32_t left = pItem->count();
    for (std::uint32_t j = 0; j < m_workers.size() && left > 0; ++j)
    {
        Worker& k = *m_workers[j];
        if (!k.idle || !k.running) continue;
        k.queue->insertItem(pItem, false);
        // Seen by idle detection until the worker wakes. Not prefetched
        // here: a growing run may make the taker wait for its producer.
        k.handed = true;
        wake(k);
        --left;
    }
}

void WzGsMtScheduler::wakeIdleWithWork()
{
    const std::lock_guard<std::mutex> g(m_schedulerLock);
    for (const auto& k : m_workers)
    {
        // The worker stays marked idle until it wakes up itself, so handed is what tells
        // allQuietLocked that it is about to work.
        if (!k->idle || !k->running || k->queue->isEmpty()) continue;
        k->handed = true;
        wake(*k);
    }
}

void WzGsMtScheduler::queueStates(std::uint32_t w, std::vector<WzGsUpdateStatePtr> states)
{
    Worker& self = worker(w);
    if (states.empty()) return;
    // The identity of a state's shared definition; 0 without one. States of
    // one definition become adjacent (the order between keys means nothing).
    const auto key = [](const WzGsUpdateStatePtr& p) {
        const WzGsSharedRefChain* pChain = p ? p->sharedChain() : nullptr;
        return reinterpret_cast<std::uintptr_t>(pChain ? pChain->ownerSlot() : nullptr);
    };
    // Sorting makes one pass enough to form the groups. Keys 0x20, 0, 0x10, 0 become 0, 0, 0x10,
    // 0x20: one ungrouped item of two states and two groups of one. Key 0 forms a single run, so
    // ungrouped is set at most once.
    if (states.size() > 1)
        std::sort(states.begin(), states.end(),
                  [&key](const WzGsUpdateStatePtr& a, const WzGsUpdateStatePtr& b) { return key(a) < key(b); });
    std::vector<WzGsMtQueueItemPtr> groups;
    WzGsMtQueueItemPtr ungrouped;
    for (std::size_t i = 0; i < states.size();)
    {
        const std::uintptr_t k = key(states[i]);
        std::size_t j = i + 1;
        while (j < states.size() && key(states[j]) == k) ++j;
        std::vector<WzGsUpdateStatePtr> run(states.begin() + std::ptrdiff_t(i), states.begin() + std::ptrdiff_t(j));
        const WzGsSharedRefChain* pChain = states[i] ? states[i]->sharedChain() : nullptr;
        const WzGsRefPtr<WzGsMtQueueStates> made = WzGsMtQueueStates::create(std::move(run), k != 0);
        const WzGsMtQueueItemPtr item(made.get());
        if (k != 0)
        {
            groups.push_back(item);
            // Workers waiting on a build of the definition, or of one that
            // encloses it, share what is queued for it.
            std::uint32_t budget = 4096;
            for (; pChain && budget > 0; pChain = pChain->parent(), --budget)
                if (WzGsSharedRefDefinition* pDefinition = pChain->definition())
                    pDefinition->queueForWaiters(item.get());
        }
        else
            ungrouped = item;
        i = j;
    }
    {
        // Taken only after the definitions' waiters have been served, so queueForWaiters runs
        // without the scheduler lock.
        const std::lock_guard<std::mutex> g(m_schedulerLock);
        if (distributeStatesLocked(w, groups, ungrouped.get())) return;
    }
    if (ungrouped) groups.push_back(ungrouped);
    for (const WzGsMtQueueItemPtr& item : groups) self.queue->insertItem(item.get(), false);
}

bool WzGsMtScheduler::distributeStatesLocked(std::uint32_t w, const std::vector<WzGsMtQueueItemPtr>& groups,
                                             WzGsMtQueueItem* pUngrouped)
{
    std::vector<std::uint32_t> idle;
    for (std::uint32_t j = 0; j < m_workers.size(); ++j)
        if (j != w && m_workers[j]->idle && m_workers[j]->running) idle.push_back(j);
    if (idle.empty()) return false;
    // Read before anything is dealt, since the deal itself may fill this queue.
    const bool selfTakesPart = queueOf(w).isEmpty();
    const auto k = std::uint32_t(idle.size()) + (selfTakesPart ? 1u : 0u);
    const std::uint32_t ungrouped = pUngrouped ? pUngrouped->count() : 0;
    const std::uint32_t share = ungrouped / k;
    // The remainder goes to idle workers only, one state each. With 7 ungrouped states, 2 idle
    // workers and the caller, k is 3, share 2 and rest 1: the first idle worker is due 3, the
    // other two 2 each.
    std::uint32_t rest = ungrouped % k;
    std::uint32_t remaining = ungrouped;
    // States not yet matched to a recipient. The deal stops at 0, so a single group of 2 states
    // goes to 2 workers even if 5 are idle.
    for (const WzGsMtQueueItemPtr& item : groups) remaining += item ? item->count() : 0;
    std::size_t nextGroup = 0;
    std::size_t groupsDealt = 0;
    std::uint32_t served = 0;
    bool ungroupedGiven = false;
    for (std::uint32_t j = 0; j < m_workers.size() && served < k && remaining > 0; ++j)
    {
        const bool isSelf = j == w;
        if (isSelf ? !selfTakesPart : std::find(idle.begin(), idle.end(), j) == idle.end()) continue;
        std::uint32_t portion = share;
        if (!isSelf && rest > 0)
        {
            ++portion;
            --rest;
        }
        WzGsMtQueue& queue = queueOf(j);
        if (!groups.empty())
        {
            // The groups in turn; one group item may go to several workers.
            const WzGsMtQueueItemPtr& item = groups[nextGroup];
            nextGroup = (nextGroup + 1) % groups.size();
            groupsDealt = std::min(groupsDealt + 1, groups.size());
            queue.insertItem(item.get(), true);
            if (remaining > 0) --remaining;
        }
        if (portion > 0 && pUngrouped && !ungroupedGiven)
        {
            // The last recipient takes what is left of the ungrouped item.
            WzGsMtQueueItemPtr part;
            std::uint32_t maxCount = portion;
            // The whole item is handed over for the last recipient, when the split fails, or when
            // split returns the item itself. After that ungroupedGiven keeps it from being dealt
            // again.
            if (served + 1 == k || !pUngrouped->split(maxCount, part, nullptr) || part.get() == pUngrouped)
            {
                part = WzGsMtQueueItemPtr(pUngrouped);
                ungroupedGiven = true;
            }
            queue.insertItem(part.get(), true);
            remaining -= std::min(remaining, portion);
        }
        prefetch(j);
        if (!isSelf) wake(*m_workers[j]);
        ++served;
    }
    // More groups than recipients: the caller keeps those no one took, as
    // it keeps what is left of the ungrouped item.
    for (std::size_t g = groupsDealt; g < groups.size(); ++g)
        if (groups[g]) queueOf(w).insertItem(groups[g].get(), false);
    // Every recipient served and states still in the ungrouped item: the
    // caller keeps them.
    if (pUngrouped && !ungroupedGiven && pUngrouped->count() > 0) queueOf(w).insertItem(pUngrouped, false);
    return true;
}

bool WzGsMtScheduler::shareQueue(std::uint32_t w, WzGsMtQueue& queue)
{
    return queueOf(w).copyPendingFrom(queue, true);
}

bool WzGsMtScheduler::queueSingleThreadNodes(WzGsUpdateState* pState, WzGsEntityNode* pFirst)
{
    const auto st = WzGsStNodes::create(pState, pFirst);
    if (!st) return false;
    // Besides queueing the item, queueOf checks that worker 0 exists before it is indexed below.
    queueOf(0).insertAfterSerial(st.get());
    const std::lock_guard<std::mutex> g(m_schedulerLock);
    if (m_workers[0]->idle)
    {
        m_workers[0]->handed = true;
        wake(*m_workers[0]);
    }
    return true;
}

bool WzGsMtScheduler::takeFromSharedStack(std::uint32_t w, Unit& out)
{
    Worker& self = worker(w);
    std::vector<WzGsMtQueuePtr> local;
    bool bottom = false;
    {
        // The stack lock covers only the search. If the topmost queue with new items lies above
        // the bottom, that queue and those below it are copied as references, which keeps them
        // alive if they are removed from the stack meanwhile.
        const std::lock_guard<std::mutex> g(m_stackLock);
        for (std::size_t i = m_shared.size(); i-- > 0;)
        {
            if (!m_shared[i]->hasNewItems()) continue;
            if (i == 0) bottom = true;
            else local.assign(m_shared.begin(), m_shared.begin() + std::ptrdiff_t(i) + 1);
            break;
        }
    }
    if (bottom) return self.queue->copyPendingFrom(*m_shared.front(), true) && takePrefetched(self, out);
    // Asks hasNewItems again, as another worker may have emptied the queue since the search. A
    // copy that yields no unit leads on to the next queue down.
    for (std::size_t i = local.size(); i-- > 0;)
        if (local[i]->hasNewItems() && self.queue->copyPendingFrom(*local[i], true) && takePrefetched(self, out))
            return true;
    return false;
}

bool WzGsMtScheduler::stealWorkLocked(std::uint32_t w)
{
    Worker& self = worker(w);
    // While w waited for the lock, another worker's steal may have served it and cleared its flag.
    // The items are then already in w's queue, and nextUnit looks there again whatever is returned
    // here.
    if (self.searching.load(std::memory_order_acquire) == 0) return false;
    if (self.hasPrefetched.load(std::memory_order_acquire)) return true;
    std::vector<WzGsMtQueueItemPtr> collected;
    for (std::uint32_t j = 0; j < m_workers.size(); ++j)
        if (j != w && m_workers[j]->running) m_workers[j]->queue->collectShareable(collected);
    if (collected.empty())
    {
        // Nothing can be shared, so the other searchers are answered too: once they get the lock
        // they find their flag at 0 and skip the same scan.
        for (const auto& k : m_workers)
            if (!k->hasPrefetched.load(std::memory_order_acquire)) k->searching.store(0, std::memory_order_release);
        return false;
    }
    // Pinned before they enter further queues, because from here on each item sits in several at
    // once.
    for (const auto& item : collected) item->setPinned(true);
    {
        const std::lock_guard<std::mutex> g(m_stackLock);
        for (const auto& item : collected) m_shared.front()->insertItem(item.get(), false);
    }
    std::size_t r = 0;
    for (std::uint32_t j = 0; j < m_workers.size(); ++j)
    {
        Worker& k = *m_workers[j];
        if (k.searching.load(std::memory_order_acquire) == 0) continue;
        k.searching.store(0, std::memory_order_release);
        // Each searcher gets all the items, but starting one further on, so that they do not all
        // crowd on the same one. With items A, B, C the first gets A, B, C, the second B, C, A and
        // the third C, A, B.
        for (std::size_t t = 0; t < collected.size(); ++t)
            k.queue->insertItem(collected[(r + t) % collected.size()].get(), false);
        r = (r + 1) % collected.size();
    }
    return true;
}

bool WzGsMtScheduler::nextUnit(std::uint32_t w, Unit& out)
{
    Worker& self = worker(w);
    if (takePrefetched(self, out) || takeFromSharedStack(w, out)) return true;
    // Raised before waiting for the lock, so that a worker already stealing can serve this one in
    // the same pass.
    self.searching.store(1, std::memory_order_release);
    try
    {
        const std::lock_guard<std::mutex> g(m_schedulerLock);
        stealWorkLocked(w);
    }
    catch (...)
    {
        // A flag left up would make later steals go on filling the queue of a worker that has
        // given up.
        self.searching.store(0, std::memory_order_release);
        throw;
    }
    self.searching.store(0, std::memory_order_release);
    return takePrefetched(self, out) || takeFromSharedStack(w, out);
}

// Idle workers that have not arrived yet, were handed work or hold a prefetched unit will still
// work, and that work may create more. While there is one, the run must not end.
bool WzGsMtScheduler::allQuietLocked() const
{
    for (const auto& k : m_workers)
        if (k->idle && (k->startedIdle || k->handed || k->hasPrefetched.load(std::memory_order_acquire))) return false;
    return true;
}

bool WzGsMtScheduler::waitForWork(std::uint32_t w)
{
    Worker& self = worker(w);
    std::unique_lock<std::mutex> g(m_schedulerLock);
    const bool wasStart = self.startedIdle;
    self.startedIdle = false;
    const bool has = self.hasPrefetched.load(std::memory_order_acquire);
    // A unit prefetched before the run was finished is still worked off.
    if (finished() && !self.idle) return has;
    // Counts this worker as idle without marking it yet. With 4 running and 3 already idle, 3 + 1
    // equals 4 and the run ends here, if all is quiet and this worker holds no unit.
    const std::uint32_t idleWithMe = self.idle ? m_idle : m_idle + 1;
    if (std::int32_t(idleWithMe) == m_running && allQuietLocked() && !has)
    {
        m_finished.store(true, std::memory_order_release);
        for (std::uint32_t j = 0; j < m_workers.size(); ++j)
            if (j != w && m_workers[j]->idle) wake(*m_workers[j]);
        if (self.idle)
        {
            self.idle = false;
            --m_idle;
        }
        return false;
    }
    if (has && !wasStart)
    {
        if (self.idle)
        {
            self.idle = false;
            --m_idle;
        }
        return true;
    }
    if (!has && finished()) return false;
    if (!self.idle)
    {
        self.idle = true;
        ++m_idle;
    }
    // Released before sleeping, since those who hand out work or end the run need the lock to wake
    // this worker.
    g.unlock();
    if (!self.hasPrefetched.load(std::memory_order_acquire))
    {
        self.event->wait();
        self.event->reset();
    }
    g.lock();
    self.handed = false;
    if (self.idle)
    {
        self.idle = false;
        --m_idle;
    }
    // True does not promise a unit. A worker woken for an item that others have drained meanwhile
    // just searches again and comes back here.
    return self.hasPrefetched.load(std::memory_order_acquire) || !finished();
}

bool WzGsMtScheduler::workerLeft(std::uint32_t w)
{
    Worker& self = worker(w);
    const std::lock_guard<std::mutex> g(m_schedulerLock);
    // Idle detection compares m_idle with m_running, so both must stop counting a worker that
    // leaves, or the rest could never reach equality.
    --m_running;
    if (self.idle)
    {
        self.idle = false;
        --m_idle;
    }
    self.running = false;
    return m_running == 0;
}

void WzGsMtScheduler::abandon()
{
    // Busy workers are not woken: they read the flag when they next come to waitForWork.
    const std::lock_guard<std::mutex> g(m_schedulerLock);
    m_finished.store(true, std::memory_order_release);
    for (const auto& k : m_workers)
        if (k->idle) wake(*k);
}

void WzGsMtScheduler::work(std::uint32_t w, UnitFn fn, void* pData, IdleFn idle)
{
    Worker& self = worker(w);
    if (self.startedIdle && !waitForWork(w)) return;
    do
    {
        do
        {
            Unit unit;
            while (nextUnit(w, unit))
            {
                fn(pData, w, unit);
                // Drops the reference to the state before the next search, which may take long.
                unit = Unit();
            }
            // Letting go may end a build and hand its waiting states to
            // this worker's queue.
            if (idle) idle(pData, w);
            // Work that idle has put in the queue is picked up here, and the inner loop then goes
            // on without passing through waitForWork.
            prefetch(w);
        } while (hasPrefetched(w));
    } while (waitForWork(w));
}
