/*
 * Ranks recorded view data and decides once per pass which of it stays loaded. During a pass,
 * elements gather in a priority queue or a pending list, and registration sets a bit in the state
 * byte that each element points to. process() then swaps the roles of two lists: the one the last
 * pass filled becomes the previous list, and survivors go into the other. An index from state byte
 * to list position serves removals between passes, so it is emptied before elements move and
 * rebuilt afterwards. The queued size must follow each change of the queue, because the budget
 * pass subtracts it without a check.
 */
#include "graphics/gs/cache/WzGsUpdateManager.h"

#include <algorithm>
#include <limits>

#include "geometry/base/WzGeExtents3d.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

// The priority is the squared mean of the visible width and height, divided by the squared
// distance to the output centre plus one. An overlap of 100 by 60 right at the centre gives 80 *
// 80 / 1 = 6400; moved 10 units aside it gives 6400 / 101, about 63.
float WzGsUpdateManagerBase::priorityOf(const WzGsViewImpl& view, const WzGeExtents3d& extents)
{
    const WzGePoint3d& lo = extents.minPoint();
    const WzGePoint3d& hi = extents.maxPoint();
    // Zero differs from the -1 below: addElement refuses negative priorities only, so data without
    // extents is still queued, at the lowest rank.
    if (hi.x < lo.x || hi.y < lo.y || hi.z < lo.z) return 0.0f;
    WzGeExtents3d onDevice;
    onDevice.addTransformedCorners(extents, view.worldToDeviceMatrix());
    WzGePoint2d ll, ur;
    view.screenRect(ll, ur);
    // Taking the min and max of both corners lets the clip work whichever corner screenRect puts
    // first.
    const double x0 = std::max(onDevice.minPoint().x, std::min(ll.x, ur.x));
    const double x1 = std::min(onDevice.maxPoint().x, std::max(ll.x, ur.x));
    const double y0 = std::max(onDevice.minPoint().y, std::min(ll.y, ur.y));
    const double y1 = std::min(onDevice.maxPoint().y, std::max(ll.y, ur.y));
    // NaN corners fail these tests too and count as outside.
    if (!(x0 <= x1) || !(y0 <= y1)) return -1.0f;
    float sizeTerm = float(((x1 - x0) + (y1 - y0)) / 2.0);
    sizeTerm *= sizeTerm;
    double cx = 0.0, cy = 0.0;
    if (const WzGsBaseVectorizeDevice* pDevice = view.device())
    {
        const WzGsDCRect& r = pDevice->outputRect();
        cx = r.m_min.x + (double(r.m_max.x) - r.m_min.x) / 2.0;
        cy = r.m_min.y + (double(r.m_max.y) - r.m_min.y) / 2.0;
    }
    const double dx = (x0 + x1) / 2.0 - cx, dy = (y0 + y1) / 2.0 - cy;
    // The added 1.0 keeps the divisor above zero for data exactly at the centre.
    return float(double(sizeTerm) / (dx * dx + dy * dy + 1.0));
}

void WzGsUpdateManagerBase::setSettings(const UpdateManagerSettings& settings)
{
    if (std::uint32_t(settings.mode) != std::uint32_t(m_settings.mode))
    {
        reset();
        m_settings.mode = settings.mode;
    }
    m_settings.memoryLimit = settings.memoryLimit;
    m_settings.minimumBudget = settings.minimumBudget;
}

const void* WzGsUpdateManagerBase::addElement(std::uint32_t viewIndex, WzGsNode* pOwner, std::uint8_t* pState,
                                              std::uint64_t size, WzGsViewImpl* pView, const WzGeExtents3d& extents,
                                              bool noPriority)
{
    if (!pState) return nullptr;
    // Without a view or a wanted priority the extents are not tested, so such data cannot be
    // refused as outside.
    const float priority = (noPriority || !pView) ? 0.0f : priorityOf(*pView, extents);
    if (priority < 0.0f) return nullptr;
    *pState |= kRegistered;
    // A multimap inserts after the equal keys, so arrival order holds.
    const auto it = m_queue.insert({priority, Element{priority, viewIndex, pOwner, pState, size}});
    m_queuedSize += size;
    // The address leads into a multimap node: it survives other insertions and removals, but ends
    // when this element leaves the queue.
    return &it->second;
}

void WzGsUpdateManagerBase::addElementUnprioritized(std::uint32_t viewIndex, WzGsNode* pOwner, std::uint8_t* pState)
{
    if (!pState) return;
    *pState |= kRegistered;
    m_pending.push_back({0.0f, viewIndex, pOwner, pState, 0});
}

void WzGsUpdateManagerBase::notify(Notification kind, const Element& e) const
{
    m_callback(kind, e.viewIndex, e.pOwner ? e.pOwner->persistentId() : WzDbObjectId(), e.pOwner, e.pState);
}

bool WzGsUpdateManagerBase::begin()
{
    return !m_lists[0].empty() || !m_lists[1].empty() || !m_pending.empty() || !m_queue.empty();
}

void WzGsUpdateManagerBase::process()
{
    if (!m_callback) throw WzError(eNullHandle);
    // The lists change under the pass: a removal meanwhile searches them.
    m_currentIndex.clear();
    // Only the low half of the mode picks the pass. Any other value moves nothing, and the queue
    // and the pending list go on waiting.
    switch (std::uint32_t(m_settings.mode))
    {
    case kKeepAll: keepAllPass(); break;
    case kBudget: budgetPass(); break;
    default: break;
    }
    indexCurrent();
}

void WzGsUpdateManagerBase::indexCurrent()
{
    m_currentIndex.clear();
    List& cur = current();
    // List iterators stay valid while other elements are erased, so they can be stored until the
    // next pass.
    for (auto it = cur.begin(); it != cur.end(); ++it) m_currentIndex[it->pState] = it;
}

// Registered elements stay: kept when they were loaded before, else loaded.
void WzGsUpdateManagerBase::keepRegistered(List& from)
{
    List& cur = current();
    while (!from.empty())
    {
        // The loaded bit is read before the byte is overwritten. The overwrite also drops the
        // registered bit, so the next pass can tell whether the element was registered again.
        auto it = from.begin();
        const Notification kind = (*it->pState & kLoadedState) ? kKept : kLoaded;
        *it->pState = kLoadedState;
        cur.splice(cur.end(), from, it);
        notify(kind, cur.back());
    }
}

void WzGsUpdateManagerBase::keepAllPass()
{
    m_flag = !m_flag;
    current().clear();
    List& prev = previous();
    for (auto it = prev.begin(); it != prev.end();)
    {
        if (!(*it->pState & kRegistered))
        {
            *it->pState = 0;
            // The element is copied because erasing frees the node that notify would otherwise
            // read.
            const Element e = *it;
            it = prev.erase(it);
            notify(kEvicted, e);
        }
        else
        {
            ++it;
        }
    }
    // What is left was registered again and has a newer entry waiting, so the old entries go
    // without a callback.
    prev.clear();
    // Elements queued with a priority are registered as well: in this mode
    // they stay like the others instead of waiting in the queue for ever.
    List queued;
    for (auto& q : m_queue) queued.push_back(q.second);
    m_queue.clear();
    m_queuedSize = 0;
    keepRegistered(m_pending);
    keepRegistered(queued);
}

// With a limit of 2000000, no divisor and 800000 bytes kept, the budget is 1200000. With 1900000
// kept only 100000 would be left, which the default minimum raises to 500000. A limit of 0 gives
// the largest value.
std::uint64_t WzGsUpdateManagerBase::budget() const noexcept
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t limit = m_settings.memoryLimit;
    std::uint64_t b = kMax;
    if (limit != 0)
    {
        // Counting nothing kept as 1 stops the product with a divisor from becoming zero.
        const std::uint64_t kept = m_keptSize ? m_keptSize : 1;
        if (m_settings.divisor != 0)
            b = limit > kMax / kept ? kMax : limit * kept / m_settings.divisor;
        else
            b = limit > kept ? limit - kept : 0;
    }
    return std::max(b, m_settings.minimumBudget);
}

void WzGsUpdateManagerBase::budgetPass()
{
    // The budget depends on what the last pass kept, so it must be computed before m_keptSize is
    // zeroed.
    const std::uint64_t b = budget();
    m_keptSize = 0;
    m_flag = !m_flag;
    current().clear();
    // Single elements larger than the whole budget go first, from the top.
    while (!m_queue.empty() && m_queue.begin()->second.size > b)
    {
        *m_queue.begin()->second.pState &= std::uint8_t(~kRegistered);
        m_queuedSize -= m_queue.begin()->second.size;
        m_queue.erase(m_queue.begin());
    }
    // Elements go from the low end, the latest arrival first among equals. With a budget of 100
    // and sizes 60, 50 and 30 in priority order, 30 and then 50 go, which leaves 40 for older
    // data. A dropped element that is still in the previous list competes there as unregistered.
    while (m_queuedSize > b && !m_queue.empty())
    {
        const auto last = std::prev(m_queue.end());
        *last->second.pState &= std::uint8_t(~kRegistered);
        m_queuedSize -= last->second.size;
        m_queue.erase(last);
    }
    std::uint64_t remaining = b - m_queuedSize;
    List& prev = previous();
    List& cur = current();
    for (auto it = prev.begin(); it != prev.end();)
    {
        if (*it->pState & kRegistered)
        {
            ++it;  // waits in the queue or the pending list
        }
        else if (it->size >= remaining)
        {
            *it->pState = 0;
            // An element must be smaller than what remains: with 40 bytes remaining, one of 40
            // goes and one of 39 stays.
            const Element e = *it;
            it = prev.erase(it);
            notify(kEvicted, e);
        }
        else
        {
            m_keptSize += it->size;
            remaining -= it->size;
            // The successor is taken first, since after the splice the iterator walks the current
            // list.
            auto next = std::next(it);
            cur.splice(cur.end(), prev, it);
            notify(kKept, cur.back());
            it = next;
        }
    }
    prev.clear();
    List queued;
    for (auto& q : m_queue)
    {
        queued.push_back(q.second);
        m_keptSize += q.second.size;
    }
    m_queue.clear();
    m_queuedSize = 0;
    keepRegistered(queued);
    // Data registered without priority costs nothing against the budget.
    keepRegistered(m_pending);
}

void WzGsUpdateManagerBase::reset()
{
    m_currentIndex.clear();
    m_lists[0].clear();
    m_lists[1].clear();
    m_queuedSize = 0;
    m_keptSize = 0;
    // The queue and the pending list survive a reset, so the size is summed again from what still
    // waits.
    for (const auto& q : m_queue) m_queuedSize += q.second.size;
}

void WzGsUpdateManagerBase::removeElement(std::uint8_t* pState)
{
    if (!pState) return;
    *pState = 0;
    const auto same = [pState](const Element& e) { return e.pState == pState; };
    const auto at = m_currentIndex.find(pState);
    if (at != m_currentIndex.end())
    {
        // The stored iterator belongs to the current list, because the lists swap roles only
        // inside a pass, while the index is empty.
        current().erase(at->second);
        m_currentIndex.erase(at);
    }
    else
    {
        // Not kept by the last pass, or a pass is running: the lists are
        // searched (the other one is empty between passes).
        for (List& l : m_lists) l.remove_if(same);
    }
    m_pending.remove_if(same);
    for (auto it = m_queue.begin(); it != m_queue.end();)
    {
        if (it->second.pState == pState)
        {
            m_queuedSize -= it->second.size;
            it = m_queue.erase(it);
        }
        else
        {
            ++it;
        }
    }
}

WzRxObjectPtr wzGsCreateUpdateManager()
{
    return rxCreateCounted<WzGsUpdateManagerBase>();
}
