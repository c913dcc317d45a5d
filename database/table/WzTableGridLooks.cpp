/*
 * Gives equal looks one shared index, trying the last look returned first and then those filed
 * under the same key, and appends a look only when both fail.
 */
#include "database/table/WzTableGridLooks.h"

std::uint32_t WzTableGridLooks::indexOf(const WzTableGridLine& look)
{
    if (m_last < m_looks.size() && wzSameTableLineProperties(m_looks[m_last], look)) return m_last;
    std::vector<std::uint32_t>& same =
        m_byKey[Key{look.lineWeight, look.color.color(), look.hidden}];
    for (const std::uint32_t i : same)
        if (wzSameTableLineProperties(m_looks[i], look)) return m_last = i;
    m_looks.push_back(look);
    same.push_back(std::uint32_t(m_looks.size() - 1));
    return m_last = std::uint32_t(m_looks.size() - 1);
}
