/*
 * Maps views to shared ids under one lock, drawing new ids from the slot manager and handing each
 * back once no entry uses it.
 */
#include "graphics/gs/cache/WzGsBaseModelLocalIds.h"

#include "graphics/gs/view/WzGsViewBase.h"

void WzGsBaseModelLocalIdsImpl::releaseViewId(WzGsViewImpl* pView)
{
    WzMutexGuard guard(m_lock);
    const auto it = m_viewIdMap.find(pView);
    if (it == m_viewIdMap.end()) return;
    const std::uint32_t id = it->second;
    // Counted before the erase, so the leaving view is included: two views on id 3 give 2 and the
    // slot stays taken, one gives 1 and it is released.
    std::uint32_t sharing = 0;
    for (const auto& entry : m_viewIdMap)
        if (entry.second == id) ++sharing;
    m_viewIdMap.erase(it);
    if (sharing == 1) m_slots.release(id);
}

void WzGsBaseModelLocalIdsImpl::setViewId(WzGsViewImpl* pView, std::uint32_t id)
{
    WzMutexGuard guard(m_lock);
    m_viewIdMap[pView] = id;
}

std::uint32_t WzGsBaseModelLocalIdsImpl::viewId(const WzGsViewImpl* pView) const
{
    WzMutexGuard guard(m_lock);
    const auto it = m_viewIdMap.find(pView);
    return it == m_viewIdMap.end() ? kNoId : it->second;
}

std::uint32_t WzGsBaseModelLocalIdsImpl::assignViewId(WzGsViewImpl* pView)
{
    WzMutexGuard guard(m_lock);
    std::uint32_t id = kNoId;
    for (const auto& entry : m_viewIdMap)
    {
        // A yes from either view is enough to share the id.
        if (entry.first->isSameViewportAs(pView) || pView->isSameViewportAs(entry.first))
        {
            id = entry.second;
            break;
        }
    }
    // A new slot is taken only when no listed view matched.
    if (id == kNoId) id = m_slots.allocate();
    m_viewIdMap[pView] = id;
    pView->registerLocalIds(this);
    return id;
}

std::uint32_t WzGsBaseModelLocalIdsImpl::maxViewId() const
{
    WzMutexGuard guard(m_lock);
    return m_slots.next() == 0 ? 0 : m_slots.next() - 1;
}
