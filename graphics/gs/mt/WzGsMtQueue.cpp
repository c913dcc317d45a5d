/*
 * Keeps work items in a vector, takes units from the front one, and deals lists of nodes over
 * several queues. One item may stand in several queues and be drained by several workers at once.
 * takeNext and nextNodeOfState therefore hold a reference of their own, ask the item for a unit
 * without the queue's lock, and remove it once it reports itself exhausted.
 */
#include "graphics/gs/mt/WzGsMtQueue.h"

#include <algorithm>

#include "runtime/errors/WzError.h"

WzGsRefPtr<WzGsMtQueue> WzGsMtQueue::create()
{
    return WzGsRefPtr<WzGsMtQueue>::adopt(new WzGsMtQueue());
}

bool WzGsMtQueue::isEmpty() const
{
    const std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_items.empty();
}

std::size_t WzGsMtQueue::size() const
{
    const std::lock_guard<std::recursive_mutex> g(m_lock);
    return m_items.size();
}

void WzGsMtQueue::insertItem(WzGsMtQueueItem* pItem, bool atFront)
{
    if (!pItem) return;
    const std::lock_guard<std::recursive_mutex> g(m_lock);
    m_items.insert(atFront ? m_items.begin() : m_items.end(), WzGsMtQueueItemPtr(pItem));
    m_newItems = true;
}

void WzGsMtQueue::insertAfterSerial(WzGsMtQueueItem* pItem)
{
    if (!pItem) return;
    const std::lock_guard<std::recursive_mutex> g(m_lock);
    auto it = m_items.begin();
    while (it != m_items.end() && (*it)->isNodeItem() && (*it)->isSerial()) ++it;
    m_items.insert(it, WzGsMtQueueItemPtr(pItem));
    m_newItems = true;
}

bool WzGsMtQueue::copyPendingFrom(WzGsMtQueue& source, bool atFront)
{
    if (&source == this) return false;
    std::vector<WzGsMtQueueItemPtr> pending;
    {
        // Both locks are held while copying, the source's first. Only references are copied, so a
        // unit taken through either queue is gone from both.
        const std::lock_guard<std::recursive_mutex> s(source.m_lock);
        for (const auto& p : source.m_items)
            if (!p->isDone()) pending.push_back(p);
        if (pending.empty()) return false;
        const std::lock_guard<std::recursive_mutex> g(m_lock);
        m_items.insert(atFront ? m_items.begin() : m_items.end(), pending.begin(), pending.end());
        m_newItems = true;
    }
    return true;
}

void WzGsMtQueue::collectShareable(std::vector<WzGsMtQueueItemPtr>& out) const
{
    const std::lock_guard<std::recursive_mutex> g(m_lock);
    for (const auto& p : m_items)
        if (!p->isPinned() && p->count() > 0) out.push_back(p);
}

void WzGsMtQueue::removeAt(std::size_t index)
{
    const std::lock_guard<std::recursive_mutex> g(m_lock);
    if (index >= m_items.size()) throw WzError_InvalidIndex();
    // Clearing acts on the shared item, so another queue that holds the same run finds nothing
    // left in it.
    m_items[index]->clear();
    m_items.erase(m_items.begin() + std::ptrdiff_t(index));
}

void WzGsMtQueue::removeItem(WzGsMtQueueItem* pItem)
{
    if (!pItem) return;
    // The item's own lock first: it comes after the queue's in the order.
    pItem->clear();
    const std::lock_guard<std::recursive_mutex> g(m_lock);
    const auto it = std::find_if(m_items.begin(), m_items.end(), [pItem](const auto& p) { return p.get() == pItem; });
    if (it != m_items.end()) m_items.erase(it);
}

std::uint32_t WzGsMtQueue::dropStateItem(const WzGsUpdateState* pState)
{
    const std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_items.empty() || !m_items.front()->isNodeItem() || m_items.front()->state() != pState) return 0;
    // Read before removeAt, which clears the item; removeAt also takes the lock again, which the
    // recursive mutex allows.
    const std::uint32_t n = m_items.front()->count();
    removeAt(0);
    return n;
}

bool WzGsMtQueue::peekFirst(WzGsMtQueueItemPtr& out) const
{
    const std::lock_guard<std::recursive_mutex> g(m_lock);
    if (m_items.empty()) return false;
    out = m_items.front();
    return true;
}

WzGsEntityNode* WzGsMtQueue::nextNodeOfState(const WzGsUpdateState* pState)
{
    WzGsMtQueueItemPtr first;
    {
        const std::lock_guard<std::recursive_mutex> g(m_lock);
        if (m_items.empty() || !m_items.front()->isNodeItem() || m_items.front()->state() != pState) return nullptr;
        // The reference keeps the item alive once the lock is dropped. next may block on a growing
        // run, and the queue must stay usable meanwhile.
        first = m_items.front();
    }
    WzGsEntityNode* pNode = nullptr;
    WzGsUpdateStatePtr state;
    if (first->next(pNode, state)) removeItem(first.get());
    return pNode;
}

bool WzGsMtQueue::takeNext(WzGsUpdateStatePtr& state, WzGsEntityNode*& pNode, bool& stateOnly)
{
    for (;;)
    {
        WzGsMtQueueItemPtr item;
        if (!peekFirst(item)) return false;
        pNode = nullptr;
        state.reset();
        const bool exhausted = item->next(pNode, state);
        // Nothing came out, as when another worker took the last unit after the peek.
        if (!pNode && !state)
        {
            if (!item->isDone()) return false;
            removeItem(item.get());
            continue;
        }
        // A node run can end with its state but no node, as when only serial nodes were left;
        // stateOnly is false then, and true just for items that carry states.
        stateOnly = !pNode && !item->isNodeItem();
        if (exhausted) removeItem(item.get());
        return true;
    }
}

std::vector<WzGsMtRun> mtCutList(WzGsEntityNode* pFirst, std::uint32_t entityCount, std::uint32_t n)
{
    std::vector<WzGsMtRun> runs;
    if (n == 0) return runs;
    WzGsEntityNode* p = pFirst;
    for (std::uint32_t i = 0; i < n && p; ++i)
    {
        // 10 nodes for 4 workers give runs of 3, 3, 2 and 2; 2 nodes give 1 and 1, and the third
        // length of 0 stops the loop.
        const std::uint32_t len = entityCount / n + (i < entityCount % n ? 1 : 0);
        if (len == 0) break;
        runs.push_back({p, len});
        for (std::uint32_t j = 0; j < len && p; ++j) p = mtNextNode(p);
    }
    return runs;
}

std::uint32_t mtDistributeList(std::vector<WzGsMtQueuePtr>& queues, WzGsUpdateState* pState, WzGsEntityNode* pFirst,
                               std::uint32_t entityCount, std::uint32_t nonEntityCount, bool serialQueued)
{
    auto n = std::uint32_t(queues.size());
    if (n == 0) return 0;
    std::uint32_t offset = 0;
    // For 100 nodes and 4 workers an equal share is 25 and its half 12: 12 serial nodes leave
    // worker 0 out and the others get 34, 33 and 33, while with 11 it gets a run as well. Below 2n
    // nodes the half share is 0, so having queued serial nodes is enough to leave it out.
    if (serialQueued && n > 1 && nonEntityCount >= (entityCount / n) / 2)
    {
        offset = 1;
        --n;
    }
    const std::vector<WzGsMtRun> runs = mtCutList(pFirst, entityCount, n);
    for (std::size_t i = 0; i < runs.size(); ++i)
    {
        const auto item = WzGsMtQueueNodes::create(pState, runs[i].pFirst, runs[i].count, false);
        queues[i + offset]->insertItem(item.get(), false);
    }
    return std::uint32_t(runs.size());
}

void mtHandOverJob(std::vector<WzGsMtQueuePtr>& queues, WzGsMtQueueNodesDyn& job, std::uint32_t entityCount,
                   std::uint32_t nonEntityCount, bool serialQueued)
{
    const auto n = std::uint32_t(queues.size());
    if (n == 0) return;
    std::uint32_t k = n;
    if (serialQueued && n > 1 && nonEntityCount >= (entityCount / n) / 2) k = n - 1;
    std::vector<WzGsMtQueueItemPtr> parts;
    if (job.splitForHandOver(2 * n - 2, k, parts))
    {
        // Starting at queue 1 puts worker 0 last: with n = 4, four parts go to queues 1, 2, 3 and
        // 0, and three parts pass it by.
        for (std::size_t i = 0; i < parts.size(); ++i) queues[(i + 1) % n]->insertItem(parts[i].get(), false);
    }
    else
    {
        queues[0]->insertItem(&job, false);
    }
    // Adds no nodes; it closes the job and wakes the workers waiting in its next, which can then
    // leave.
    job.append(nullptr, 0, 0, true);
}
