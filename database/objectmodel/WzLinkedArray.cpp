#include "database/objectmodel/WzLinkedArray.h"

#include <new>

#include "runtime/WzError.h"

WzLinkedArray::WzLinkedArray(std::uint32_t pageSize) : m_nPageSize(pageSize ? pageSize : 1) {}

WzLinkedArray::~WzLinkedArray()
{
    clear();
}

WzLinkedArray::Page* WzLinkedArray::appendPage()
{
    Page* pPage = new (std::nothrow) Page;
    if (!pPage) throw WzError(eOutOfMemory);
    pPage->m_slots.reset(new (std::nothrow) std::uintptr_t[m_nPageSize]);
    if (!pPage->m_slots)
    {
        delete pPage;
        throw WzError(eOutOfMemory);
    }
    pPage->m_pPrev = m_pLast;
    if (m_pLast)
        m_pLast->m_pNext = pPage;
    else
        m_pFirst = pPage;
    m_pLast = pPage;
    ++m_nPages;
    return pPage;
}

void WzLinkedArray::append(std::uintptr_t item)
{
    Page* pPage = m_pLast;
    if (!pPage || pPage->m_nCount >= m_nPageSize) pPage = appendPage();
    pPage->m_slots[pPage->m_nCount++] = item;
    ++m_nCount;
}

void WzLinkedArray::clear() noexcept
{
    Page* pPage = m_pFirst;
    while (pPage)
    {
        Page* pNext = pPage->m_pNext;
        delete pPage;
        pPage = pNext;
    }
    m_pFirst = m_pLast = nullptr;
    m_nPages = 0;
    m_nCount = 0;
}
