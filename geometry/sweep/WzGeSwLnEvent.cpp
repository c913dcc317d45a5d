/*
 * Holds an event's entries inline or in a vector sorted by segment, with m_isSingle telling which
 * form counts. Adding a segment the inline entry doesn't name moves that entry into the vector. No
 * method goes back to the inline form.
 */
#include "geometry/sweep/WzGeSwLnEvent.h"

#include <algorithm>
#include <stdexcept>

int WzGeSwLnEvent::numEntries() const noexcept
{
    if (!m_isSingle)
        return static_cast<int>(m_set.size());
    return m_single.kind == kCrossing ? 2 : 1;
}

WzGeSwLnEvent::Entry WzGeSwLnEvent::entryAt(int i) const
{
    if (i < 0 || i >= numEntries())
        throw std::out_of_range("WzGeSwLnEvent::entryAt");
    if (!m_isSingle)
        return m_set[static_cast<std::size_t>(i)];
    return i == 0 ? m_single : Entry{kCrossing, m_partner};
}

void WzGeSwLnEvent::insertIntoSet(Kind kind, std::int32_t segment)
{
    const auto it = std::lower_bound(m_set.begin(), m_set.end(), segment,
                                     [](const Entry& e, std::int32_t s) { return e.segment < s; });
    if (it != m_set.end() && it->segment == segment)
        return;
    // Inserting at the lower bound keeps the ascending order that the binary searches here and in
    // removeStart rely on.
    m_set.insert(it, Entry{kind, segment});
}

void WzGeSwLnEvent::toSet()
{
    if (!m_isSingle)
        return;
    m_isSingle = false;
    m_set.clear();
    insertIntoSet(m_single.kind, m_single.segment);
    if (m_single.kind == kCrossing && m_partner >= 0)
        insertIntoSet(kCrossing, m_partner);
}

void WzGeSwLnEvent::add(Kind kind, std::int32_t segment, std::int32_t partner)
{
    const bool crossing = kind == kCrossing;
    // An inline crossing of 3 and 5 ignores a start of 5, but adding a crossing of 3 and 7 yields
    // the set 3, 5, 7.
    if (m_isSingle && names(segment) && (!crossing || names(partner)))
        return;
    toSet();
    insertIntoSet(kind, segment);
    if (crossing)
        insertIntoSet(kCrossing, partner);
}

bool WzGeSwLnEvent::removeStart(std::int32_t segment)
{
    if (m_isSingle)
    {
        if (m_single.kind != kSegmentStart || m_single.segment != segment)
            return false;
        // Only an empty set gives numEntries() of 0, which the sweep checks to erase the event.
        m_isSingle = false;
        m_set.clear();
        return true;
    }
    const auto it = std::lower_bound(m_set.begin(), m_set.end(), segment,
                                     [](const Entry& e, std::int32_t s) { return e.segment < s; });
    if (it == m_set.end() || it->segment != segment || it->kind != kSegmentStart)
        return false;
    m_set.erase(it);
    return true;
}
