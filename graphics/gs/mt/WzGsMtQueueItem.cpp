/*
 * Gives out work one unit at a time from four kinds of item: a fixed run of linked nodes, a run
 * that grows while its list is built, the serial nodes of a list, and states without nodes. next
 * hands out a unit and answers whether the item is now exhausted; the call that exhausts a node
 * item also receives the item's own reference to the state. Runs store a first node and a count
 * that includes serial nodes, which they step over. Node runs are split at the end, so that
 * consumers at the front are not disturbed.
 */
#include "graphics/gs/mt/WzGsMtQueueItem.h"

#include <algorithm>

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "runtime/errors/WzError.h"

bool mtIsSerialNode(const WzGsEntityNode* pNode) noexcept
{
    return pNode && (pNode->flags() & WzGsEntityNode::kNotEntity) != 0;
}

WzGsEntityNode* mtNextNode(const WzGsEntityNode* pNode)
{
    // Runs carry no viewport, so a node whose links differ per viewport cannot be followed here.
    if (pNode->hasPerViewportLinks()) throw WzError_InvalidIndex();
    return pNode->nextEntity(0);
}

std::uint32_t mtListLength(const WzGsEntityNode* pNode)
{
    std::uint32_t n = 0;
    for (; pNode && n < 0xFFFFFFFFu; pNode = mtNextNode(pNode)) ++n;
    return n;
}

// --- runs of nodes --------------------------------------------------------------------------------

WzGsRefPtr<WzGsMtQueueNodes> WzGsMtQueueNodes::create(WzGsUpdateState* pState, WzGsEntityNode* pFirst,
                                                      std::int64_t count, bool pinned)
{
    // A negative count is measured by walking to the list's end; a larger one is capped to fit 32
    // bits.
    const std::uint32_t n =
        count < 0 ? mtListLength(pFirst) : std::uint32_t(std::min<std::int64_t>(count, 0xFFFFFFFFll));
    return WzGsRefPtr<WzGsMtQueueNodes>::adopt(new WzGsMtQueueNodes(pState, pFirst, n, pinned));
}

bool WzGsMtQueueNodes::isDone() const
{
    const std::lock_guard<std::mutex> g(m_lock);
    return m_count == 0;
}

std::uint32_t WzGsMtQueueNodes::count() const
{
    const std::lock_guard<std::mutex> g(m_lock);
    return m_count;
}

WzGsUpdateState* WzGsMtQueueNodes::state() const
{
    const std::lock_guard<std::mutex> g(m_lock);
    return m_state.get();
}

void WzGsMtQueueNodes::clear()
{
    const std::lock_guard<std::mutex> g(m_lock);
    m_state.reset();
    m_count = 0;
    m_pFirst = nullptr;
}

void WzGsMtQueueNodes::skipSerialLocked()
{
    while (m_pFirst && m_count > 0 && mtIsSerialNode(m_pFirst))
    {
        // The count drops first, so the link of the run's last node is not read; in a growing run
        // the producer may still be setting it.
        --m_count;
        m_pFirst = m_count ? mtNextNode(m_pFirst) : nullptr;
    }
    // The list ended before the run did.
    if (!m_pFirst) m_count = 0;
}

WzGsEntityNode* WzGsMtQueueNodes::takeLocked()
{
    skipSerialLocked();
    if (m_count == 0) return nullptr;
    WzGsEntityNode* pNode = m_pFirst;
    --m_count;
    m_pFirst = m_count ? mtNextNode(pNode) : nullptr;
    // Skipping again after the take keeps the count exact: for a node followed by one serial node,
    // 2 falls to 0 and next can report the run exhausted along with its last node.
    skipSerialLocked();
    return pNode;
}

bool WzGsMtQueueNodes::next(WzGsEntityNode*& pNode, WzGsUpdateStatePtr& state)
{
    const std::lock_guard<std::mutex> g(m_lock);
    pNode = takeLocked();
    if (m_count == 0)
    {
        state = std::move(m_state);
        return true;
    }
    state = m_state;
    return false;
}

bool WzGsMtQueueNodes::split(std::uint32_t& maxCount, WzGsMtQueueItemPtr& out, WzGsMtQueueItem*)
{
    if (isPinned()) return false;
    const std::lock_guard<std::mutex> g(m_lock);
    const std::uint32_t k = std::min(m_count, maxCount);
    if (k == 0) return false;
    // With 10 nodes and a maxCount of 4, the item keeps 6, the last 4 go to a new item and
    // maxCount falls to 0.
    if (maxCount < m_count)
    {
        // Whole runs from the end: the owner keeps working from the front.
        const std::uint32_t keep = m_count - k;
        WzGsEntityNode* p = m_pFirst;
        for (std::uint32_t i = 0; i < keep && p; ++i) p = mtNextNode(p);
        out = WzGsMtQueueItemPtr::adopt(new WzGsMtQueueNodes(m_state.get(), p, k, false));
        m_count = keep;
    }
    else
    {
        // The limit covers the whole run, so the same item is shared and both holders take from it
        // under its lock.
        out = WzGsMtQueueItemPtr(this);
    }
    maxCount -= k;
    return true;
}

// --- growing runs ---------------------------------------------------------------------------------

WzGsRefPtr<WzGsMtQueueNodesDyn> WzGsMtQueueNodesDyn::create(WzGsUpdateState* pState, WzGsEntityNode* pFirst,
                                                            std::uint32_t count, bool open)
{
    return WzGsRefPtr<WzGsMtQueueNodesDyn>::adopt(new WzGsMtQueueNodesDyn(pState, pFirst, count, open));
}

bool WzGsMtQueueNodesDyn::isDone() const
{
    const std::lock_guard<std::mutex> g(m_lock);
    // A drained run that is still open is not done, since more nodes may come.
    return !m_open.load(std::memory_order_acquire) && m_count == 0;
}

void WzGsMtQueueNodesDyn::clear()
{
    {
        const std::lock_guard<std::mutex> g(m_lock);
        // Closing makes later appends return at once and lets workers waiting in next leave.
        m_open.store(false, std::memory_order_release);
        m_state.reset();
        m_count = 0;
        m_pFirst = nullptr;
    }
    m_changed.notify_all();
}

void WzGsMtQueueNodesDyn::append(WzGsEntityNode* pRunStart, std::uint32_t restartCount, std::uint32_t growBy,
                                 bool close)
{
    {
        const std::lock_guard<std::mutex> g(m_lock);
        // A closed run was handed over or cleared: nodes listed after that
        // belong to no one here, and its consumers have left.
        if (!m_open.load(std::memory_order_acquire)) return;
        if (m_count == 0)
        {
            // A drained run has lost its place in the list and needs the new start node to go on.
            m_pFirst = restartCount ? pRunStart : nullptr;
            m_count = restartCount;
        }
        else
        {
            // The links lead on from the nodes still held, so growBy has to count the serial nodes
            // ahead of pRunStart too.
            m_count += growBy;
        }
        if (close) m_open.store(false, std::memory_order_release);
    }
    m_changed.notify_all();
}

bool WzGsMtQueueNodesDyn::next(WzGsEntityNode*& pNode, WzGsUpdateStatePtr& state)
{
    std::unique_lock<std::mutex> g(m_lock);
    for (;;)
    {
        pNode = takeLocked();
        const bool open = m_open.load(std::memory_order_acquire);
        if (pNode)
        {
            // An open run keeps its state for nodes yet to come and answers false even when
            // drained, so that no consumer removes it.
            if (m_count == 0 && !open)
            {
                state = std::move(m_state);
                return true;
            }
            state = m_state;
            return false;
        }
        if (!open)
        {
            state = std::move(m_state);
            return true;
        }
        // Drained while the list is still being built: wait for the
        // producer's next append or its close.
        const std::uint32_t seen = m_count;
        // Another worker may take the new nodes first; the loop then finds none and waits again.
        m_changed.wait(g, [&] { return m_count != seen || !m_open.load(std::memory_order_acquire); });
    }
}

bool WzGsMtQueueNodesDyn::splitForHandOver(std::uint32_t keep, std::uint32_t k, std::vector<WzGsMtQueueItemPtr>& out)
{
    const std::lock_guard<std::mutex> g(m_lock);
    // Each part must get at least 10 nodes. With keep 6 and k 4, 46 nodes are refused, while 47
    // leave 41 to deal as 11, 10, 10 and 10. The sum is made in 64 bits so that it cannot wrap.
    if (k == 0 || std::uint64_t(keep) + 10ull * k >= m_count) return false;
    const std::uint32_t rest = m_count - keep;
    WzGsEntityNode* p = m_pFirst;
    for (std::uint32_t i = 0; i < keep && p; ++i) p = mtNextNode(p);
    for (std::uint32_t i = 0; i < k && p; ++i)
    {
        const std::uint32_t n = rest / k + (i < rest % k ? 1 : 0);
        out.push_back(WzGsMtQueueItemPtr(WzGsMtQueueNodes::create(m_state.get(), p, n, false).get()));
        for (std::uint32_t j = 0; j < n && p; ++j) p = mtNextNode(p);
    }
    // Set under the same hold of the lock as the cutting, so no consumer runs on into nodes given
    // away.
    m_count = keep;
    return true;
}

// --- serial nodes ---------------------------------------------------------------------------------

namespace
{
WzGsEntityNode* mtqFirstSerial(WzGsEntityNode* p)
{
    while (p && !mtIsSerialNode(p)) p = mtNextNode(p);
    return p;
}
}  // namespace

WzGsRefPtr<WzGsStNodes> WzGsStNodes::create(WzGsUpdateState* pState, WzGsEntityNode* pFirst)
{
    WzGsEntityNode* p = mtqFirstSerial(pFirst);
    // No item is made for a list without serial nodes.
    if (!p) return WzGsRefPtr<WzGsStNodes>();
    return WzGsRefPtr<WzGsStNodes>::adopt(new WzGsStNodes(pState, p, false));
}

void WzGsStNodes::clear()
{
    m_state.reset();
    m_pFirst = nullptr;
}

// Looks ahead for the following serial node, so that the last one is handed out together with
// true. For a list E S E S (S serial) the first call gives one node and false, the second the
// other and true. No lock is taken, so one thread at a time may use the item.
bool WzGsStNodes::next(WzGsEntityNode*& pNode, WzGsUpdateStatePtr& state)
{
    pNode = mtqFirstSerial(m_pFirst);
    m_pFirst = pNode ? mtqFirstSerial(mtNextNode(pNode)) : nullptr;
    if (pNode && m_pFirst)
    {
        state = m_state;
        return false;
    }
    state = std::move(m_state);
    m_pFirst = nullptr;
    return true;
}

// --- states ---------------------------------------------------------------------------------------

WzGsRefPtr<WzGsMtQueueStates> WzGsMtQueueStates::create(std::vector<WzGsUpdateStatePtr> states, bool pinned)
{
    return WzGsRefPtr<WzGsMtQueueStates>::adopt(new WzGsMtQueueStates(std::move(states), pinned));
}

bool WzGsMtQueueStates::isDone() const
{
    const std::lock_guard<std::mutex> g(m_lock);
    return m_states.empty();
}

std::uint32_t WzGsMtQueueStates::count() const
{
    const std::lock_guard<std::mutex> g(m_lock);
    return std::uint32_t(m_states.size());
}

bool WzGsMtQueueStates::next(WzGsEntityNode*& pNode, WzGsUpdateStatePtr& state)
{
    const std::lock_guard<std::mutex> g(m_lock);
    pNode = nullptr;
    if (m_states.empty())
    {
        state.reset();
        return true;
    }
    // States leave from the back, the last one first; pNode stays null because the state alone is
    // the unit.
    state = std::move(m_states.back());
    m_states.pop_back();
    return m_states.empty();
}

bool WzGsMtQueueStates::split(std::uint32_t& maxCount, WzGsMtQueueItemPtr& out, WzGsMtQueueItem* pTarget)
{
    if (isPinned()) return false;
    const std::lock_guard<std::mutex> g(m_lock);
    const auto n = std::uint32_t(m_states.size());
    const std::uint32_t k = std::min(n, maxCount);
    if (k == 0) return false;
    if (maxCount < n)
    {
        std::vector<WzGsUpdateStatePtr> moved(m_states.end() - k, m_states.end());
        m_states.resize(n - k);
        // With another states item as target, the moved states join it and out is left empty
        // although the answer is true. The comparison with this keeps the item from locking its
        // own mutex twice.
        auto* pStates = dynamic_cast<WzGsMtQueueStates*>(pTarget);
        if (pStates && pStates != this)
        {
            const std::lock_guard<std::mutex> t(pStates->m_lock);
            for (auto& s : moved) pStates->m_states.push_back(std::move(s));
            out.reset();
        }
        else
        {
            out = WzGsMtQueueItemPtr::adopt(new WzGsMtQueueStates(std::move(moved), false));
        }
    }
    else
    {
        // When the limit covers all states the item itself is shared, even if a target was given.
        out = WzGsMtQueueItemPtr(this);
    }
    maxCount -= k;
    return true;
}
