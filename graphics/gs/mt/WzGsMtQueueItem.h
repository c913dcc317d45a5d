#pragma once
// The work items of a multithreaded regeneration: a run of entity nodes of
// one list to be updated under one update state (fixed, or still growing
// while the list is built), the serial nodes of a list (left to worker 0,
// in list order), or update states whose deferred content is still to be
// drawn. An item may sit in several queues at once; whoever takes its next
// unit takes it under the item's lock, so each node goes to one worker.
//
// Walks follow the entity node's single next-in-list link; a node with
// links per viewport cannot be walked (WzError 28 "Invalid index").

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "graphics/gs/cache/WzGsUpdateState.h"

class WzGsEntityNode;

class WzGsMtQueueItem : public RefCountImp
{
public:
    // Nothing will come out of the item any more.
    virtual bool isDone() const = 0;
    virtual bool isNodeItem() const = 0;
    // Hands out up to maxCount units as an item (the item itself when it
    // gives out all it has) and lowers maxCount by their number.
    virtual bool split(std::uint32_t& maxCount, WzGsRefPtr<WzGsMtQueueItem>& out, WzGsMtQueueItem* pTarget) = 0;
    virtual std::uint32_t count() const = 0;
    // Drops the content and the state.
    virtual void clear() = 0;
    // The next unit; true when the item is exhausted after this call.
    virtual bool next(WzGsEntityNode*& pNode, WzGsUpdateStatePtr& state) = 0;
    // The serial nodes' item.
    virtual bool isSerial() const { return false; }

    bool isPinned() const noexcept { return m_pinned.load(std::memory_order_acquire); }
    void setPinned(bool on) noexcept { m_pinned.store(on, std::memory_order_release); }
    // The state the item's units are updated under.
    virtual WzGsUpdateState* state() const = 0;

protected:
    explicit WzGsMtQueueItem(bool pinned) : m_pinned(pinned) {}

private:
    std::atomic<bool> m_pinned;
};

using WzGsMtQueueItemPtr = WzGsRefPtr<WzGsMtQueueItem>;

// A node of the list is serial (left to worker 0) when it carries flag 0x400.
bool mtIsSerialNode(const WzGsEntityNode* pNode) noexcept;
// The node after pNode along the single list link; 28 for per-viewport links.
WzGsEntityNode* mtNextNode(const WzGsEntityNode* pNode);
// Nodes from pNode to the end of the list.
std::uint32_t mtListLength(const WzGsEntityNode* pNode);

class WzGsMtQueueNodesBase : public WzGsMtQueueItem
{
public:
    bool isNodeItem() const override { return true; }
    WzGsUpdateState* state() const override { return m_state.get(); }
    WzGsEntityNode* firstNode() const noexcept { return m_pFirst; }

protected:
    WzGsMtQueueNodesBase(WzGsUpdateState* pState, WzGsEntityNode* pFirst, bool pinned)
        : WzGsMtQueueItem(pinned), m_pFirst(pFirst), m_state(pState)
    {
    }
    WzGsEntityNode* m_pFirst;
    WzGsUpdateStatePtr m_state;
};

// The `count` nodes that follow the first one along the list, serial nodes
// included (they are passed over). A negative count: to the end of the list.
class WzGsMtQueueNodes : public WzGsMtQueueNodesBase
{
public:
    static WzGsRefPtr<WzGsMtQueueNodes> create(WzGsUpdateState* pState, WzGsEntityNode* pFirst, std::int64_t count,
                                                bool pinned);

    bool isDone() const override;
    bool split(std::uint32_t& maxCount, WzGsMtQueueItemPtr& out, WzGsMtQueueItem* pTarget) override;
    std::uint32_t count() const override;
    void clear() override;
    bool next(WzGsEntityNode*& pNode, WzGsUpdateStatePtr& state) override;
    // Under the item's lock: another queue holding the item may clear it.
    WzGsUpdateState* state() const override;

protected:
    WzGsMtQueueNodes(WzGsUpdateState* pState, WzGsEntityNode* pFirst, std::uint32_t count, bool pinned)
        : WzGsMtQueueNodesBase(pState, pFirst, pinned), m_count(count)
    {
    }
    // The shared step under the lock: the next node that is not serial, or
    // null when the run holds none; count and first node move past it.
    WzGsEntityNode* takeLocked();
    void skipSerialLocked();

    mutable std::mutex m_lock;
    std::uint32_t m_count;
};

// A run still growing while its list is built: consumers that drained it
// wait for the producer's next append or its close. Always pinned.
class WzGsMtQueueNodesDyn : public WzGsMtQueueNodes
{
public:
    static WzGsRefPtr<WzGsMtQueueNodesDyn> create(WzGsUpdateState* pState, WzGsEntityNode* pFirst,
                                                   std::uint32_t count, bool open);

    bool isDone() const override;
    bool split(std::uint32_t&, WzGsMtQueueItemPtr&, WzGsMtQueueItem*) override { return false; }
    void clear() override;
    bool next(WzGsEntityNode*& pNode, WzGsUpdateStatePtr& state) override;

    // The producer listed more nodes: an empty run restarts at runStart with
    // restartCount nodes, else it grows by growBy; close ends the growth.
    // Once closed, the run takes no more (no count, no wake-up).
    void append(WzGsEntityNode* pRunStart, std::uint32_t restartCount, std::uint32_t growBy, bool close);
    bool isOpen() const noexcept { return m_open.load(std::memory_order_acquire); }
    // The run keeps its next `keep` nodes; the rest is cut into k unpinned
    // runs, the first (rest mod k) one node longer. Nothing is cut (false)
    // unless keep + 10 k is below the count.
    bool splitForHandOver(std::uint32_t keep, std::uint32_t k, std::vector<WzGsMtQueueItemPtr>& out);

private:
    WzGsMtQueueNodesDyn(WzGsUpdateState* pState, WzGsEntityNode* pFirst, std::uint32_t count, bool open)
        : WzGsMtQueueNodes(pState, pFirst, count, true), m_open(open)
    {
    }
    std::atomic<bool> m_open;
    std::condition_variable m_changed;
};

// The serial nodes of a list from its first serial node on; no lock: only
// worker 0 takes from it.
class WzGsStNodes : public WzGsMtQueueNodesBase
{
public:
    // Null when the list from pFirst holds no serial node.
    static WzGsRefPtr<WzGsStNodes> create(WzGsUpdateState* pState, WzGsEntityNode* pFirst);

    bool isDone() const override { return m_pFirst == nullptr; }
    bool split(std::uint32_t&, WzGsMtQueueItemPtr&, WzGsMtQueueItem*) override { return false; }
    std::uint32_t count() const override { return 0; }
    void clear() override;
    bool next(WzGsEntityNode*& pNode, WzGsUpdateStatePtr& state) override;
    bool isSerial() const override { return true; }

private:
    using WzGsMtQueueNodesBase::WzGsMtQueueNodesBase;
};

// Update states whose deferred content is still to be drawn, given out last
// first.
class WzGsMtQueueStates : public WzGsMtQueueItem
{
public:
    static WzGsRefPtr<WzGsMtQueueStates> create(std::vector<WzGsUpdateStatePtr> states, bool pinned);

    bool isDone() const override;
    bool isNodeItem() const override { return false; }
    bool split(std::uint32_t& maxCount, WzGsMtQueueItemPtr& out, WzGsMtQueueItem* pTarget) override;
    std::uint32_t count() const override;
    void clear() override {}
    bool next(WzGsEntityNode*& pNode, WzGsUpdateStatePtr& state) override;
    WzGsUpdateState* state() const override { return nullptr; }

private:
    WzGsMtQueueStates(std::vector<WzGsUpdateStatePtr> states, bool pinned)
        : WzGsMtQueueItem(pinned), m_states(std::move(states))
    {
    }
    mutable std::mutex m_lock;
    std::vector<WzGsUpdateStatePtr> m_states;
};
