#pragma once
// A queue of work items: a worker's own, the shared stack's, or a shared
// block definition's. Items are shared by reference between queues; the
// queue's lock guards only its vector (lock order: scheduler, stack, queue,
// item).

#include <cstdint>
#include <mutex>
#include <vector>

#include "graphics/gs/mt/WzGsMtQueueItem.h"

class WzGsMtQueue : public RefCountImp
{
public:
    static WzGsRefPtr<WzGsMtQueue> create();

    bool isEmpty() const;
    std::size_t size() const;
    void insertItem(WzGsMtQueueItem* pItem, bool atFront);
    // After the leading serial node items, which stay first in arrival order.
    void insertAfterSerial(WzGsMtQueueItem* pItem);
    // Copies the source's items that are not done (all of them when none
    // is); false when it has none.
    bool copyPendingFrom(WzGsMtQueue& source, bool atFront);
    // Every item that is not pinned and has units left.
    void collectShareable(std::vector<WzGsMtQueueItemPtr>& out) const;
    void removeAt(std::size_t index);
    void removeItem(WzGsMtQueueItem* pItem);
    // The first item when it is a node item of that state: its count, and it goes.
    std::uint32_t dropStateItem(const WzGsUpdateState* pState);
    bool peekFirst(WzGsMtQueueItemPtr& out) const;
    WzGsEntityNode* nextNodeOfState(const WzGsUpdateState* pState);
    // The next unit of the queue: an exhausted item goes; a drained item
    // whose producer is still working ends the search (false).
    bool takeNext(WzGsUpdateStatePtr& state, WzGsEntityNode*& pNode, bool& stateOnly);

    bool hasNewItems() const noexcept { return m_newItems; }
    void clearNewItems() noexcept { m_newItems = false; }
    void setNewItems() noexcept { m_newItems = true; }

private:
    WzGsMtQueue() = default;
    mutable std::recursive_mutex m_lock;
    std::vector<WzGsMtQueueItemPtr> m_items;
    std::atomic<bool> m_newItems{false};
};

using WzGsMtQueuePtr = WzGsRefPtr<WzGsMtQueue>;

// A run of a list handed to one worker's queue.
struct WzGsMtRun
{
    WzGsEntityNode* pFirst = nullptr;
    std::uint32_t count = 0;
};
// A valid list of entityCount nodes cut for n workers: run i holds
// entityCount / n nodes, one more for each i below entityCount mod n; a run
// of 0 ends the cutting.
std::vector<WzGsMtRun> mtCutList(WzGsEntityNode* pFirst, std::uint32_t entityCount, std::uint32_t n);
// Deals a valid list over the workers' queues: worker 0 is left out when
// its serial nodes were queued and they are at least half an equal share.
// Answers the number of items.
std::uint32_t mtDistributeList(std::vector<WzGsMtQueuePtr>& queues, WzGsUpdateState* pState, WzGsEntityNode* pFirst,
                               std::uint32_t entityCount, std::uint32_t nonEntityCount, bool serialQueued);
// The final flush of a growing list: the job keeps 2n - 2 nodes and the
// rest goes to k workers (k = n - 1 when worker 0 has serial nodes worth
// half an equal share), item i to worker (i + 1) mod n; a short job goes
// whole to worker 0. The job is closed.
void mtHandOverJob(std::vector<WzGsMtQueuePtr>& queues, WzGsMtQueueNodesDyn& job, std::uint32_t entityCount,
                   std::uint32_t nonEntityCount, bool serialQueued);
