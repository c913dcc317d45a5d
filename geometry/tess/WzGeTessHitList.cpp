/*
 * Reorders the hits in place and doubles the storage when push finds it full.
 */
#include "geometry/tess/WzGeTessHitList.h"

#include <algorithm>
#include <new>

#include "runtime/errors/WzError.h"

void WzGeTessHitList::removeFirst() noexcept
{
    if (!m_size) return;
    std::move(m_data + 1, m_data + m_size, m_data);
    --m_size;
}

void WzGeTessHitList::sortByParameter() noexcept
{
    std::sort(m_data, m_data + m_size, [](const Hit& a, const Hit& b) { return a.parameter < b.parameter; });
}

void WzGeTessHitList::grow()
{
    const std::size_t cap = m_capacity * 2;
    Hit* p = new (std::nothrow) Hit[cap];
    if (!p) throw WzError(eOutOfMemory);
    // Copy before the reset, which frees the old heap block that m_data may still point to.
    std::copy(m_data, m_data + m_size, p);
    m_heap.reset(p);
    m_data = p;
    m_capacity = cap;
}
