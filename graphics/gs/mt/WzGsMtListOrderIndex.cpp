/*
 * Holds insertions in a map from entity to arrival number until flushInListOrder empties it into
 * the target index. The mutex guards only the map; calls to the target are made outside it.
 */
#include "graphics/gs/mt/WzGsMtListOrderIndex.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "graphics/gs/cache/WzGsEntityNode.h"

void WzGsMtListOrderIndex::insert(WzSiEntity* pEntity)
{
    if (!pEntity) return;
    const std::lock_guard<std::mutex> guard(m_mutex);
    // Inserted twice without a removal: the first arrival stands.
    m_held.emplace(pEntity, m_arrivals++);
}

bool WzGsMtListOrderIndex::remove(WzSiEntity* pEntity)
{
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        // The insertion was still waiting here, so forgetting it is the whole removal.
        if (m_held.erase(pEntity) != 0) return true;
    }
    return m_target.remove(pEntity);
}

void WzGsMtListOrderIndex::clear()
{
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        m_held.clear();
    }
    m_target.clear();
}

std::size_t WzGsMtListOrderIndex::heldCount() const
{
    const std::lock_guard<std::mutex> guard(m_mutex);
    return m_held.size();
}

void WzGsMtListOrderIndex::flushInListOrder(WzGsEntityNode* pFirst, std::uint32_t count, std::uint32_t viewport)
{
    std::unordered_map<WzSiEntity*, std::uint64_t> held;
    {
        const std::lock_guard<std::mutex> guard(m_mutex);
        // Swapping takes the whole map at once, and the inserts below run without the lock.
        held.swap(m_held);
    }
    for (WzGsEntityNode* p = pFirst; p && count > 0 && !held.empty(); --count)
    {
        WzSiEntity* pEntity = p;
        // With C, A, X held in that arrival order and the list A, B, C, this loop inserts A and C;
        // X follows below.
        if (held.erase(pEntity) != 0) m_target.insert(pEntity);
        p = p->nextEntity(viewport);
    }
    if (held.empty()) return;
    std::vector<std::pair<std::uint64_t, WzSiEntity*>> rest;
    rest.reserve(held.size());
    for (const auto& [pEntity, arrival] : held) rest.emplace_back(arrival, pEntity);
    // The map has no order of its own; arrival numbers are unique, so the pointers in the pairs
    // never decide.
    std::sort(rest.begin(), rest.end());
    for (const auto& entry : rest) m_target.insert(entry.second);
}
