/*
 * Maintains an ordered sequence of pointer-sized values in a doubly linked chain of fixed-capacity
 * pages. Appending and inserting use free slots where they can and otherwise link in a page made
 * by one helper; removal closes the gap and unlinks a page it empties. Page and item totals are
 * kept beside the chain, so a change of links must go with its count. Items are plain values here:
 * nothing is retained or released on their behalf.
 */
#include "database/objectmodel/WzLinkedArray.h"

#include <new>

#include "runtime/errors/WzError.h"

WzLinkedArray::WzLinkedArray(std::uint32_t pageSize) : m_nPageSize(pageSize ? pageSize : 1) {}

WzLinkedArray::~WzLinkedArray()
{
    clear();
}

WzLinkedArray::Page* WzLinkedArray::newPage()
{
    Page* pPage = new (std::nothrow) Page;
    if (!pPage) throw WzError(eOutOfMemory);
    // The slots start uninitialized; only those below the page's count hold items.
    pPage->m_slots.reset(new (std::nothrow) std::uintptr_t[m_nPageSize]);
    if (!pPage->m_slots)
    {
        delete pPage;
        throw WzError(eOutOfMemory);
    }
    return pPage;
}

WzLinkedArray::Page* WzLinkedArray::appendPage()
{
    Page* pPage = newPage();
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
    // Only the last page is considered: filling a gap in an earlier page would break the order.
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

void WzLinkedArray::insertAt(Page* pPage, std::uint32_t index, std::uintptr_t item)
{
    if (!pPage)
    {
        append(item);
        return;
    }
    if (index > pPage->m_nCount) throw WzError(eInvalidIndex);
    if (pPage->m_nCount < m_nPageSize)
    {
        // Moves from the back so that no slot is overwritten before it has been copied.
        for (std::uint32_t i = pPage->m_nCount; i > index; --i) pPage->m_slots[i] = pPage->m_slots[i - 1];
        pPage->m_slots[index] = item;
        ++pPage->m_nCount;
        ++m_nCount;
        return;
    }
    if (index == pPage->m_nCount)
    {
        // After the last slot of a full page: the front of the next page when
        // it has room, else a page of its own after this one.
        if (pPage->m_pNext && pPage->m_pNext->m_nCount < m_nPageSize)
        {
            insertAt(pPage->m_pNext, 0, item);
            return;
        }
        if (pPage == m_pLast)
        {
            append(item);
            return;
        }
        // Made before any link changes, so a failed allocation leaves the chain as it was.
        Page* pNew = newPage();
        pNew->m_pPrev = pPage;
        pNew->m_pNext = pPage->m_pNext;
        pPage->m_pNext->m_pPrev = pNew;
        pPage->m_pNext = pNew;
        ++m_nPages;
        pNew->m_slots[pNew->m_nCount++] = item;
        ++m_nCount;
        return;
    }
    // A full page: the slots before the place go to the page before, which
    // then takes the item after them.
    Page* pTarget = pPage->m_pPrev;
    // With 4 slots a page and index 2, a previous page holding 1 item fits (1 + 2 + 1 = 4); one
    // holding 2 would need 5, so a new page goes between.
    if (!pTarget || pTarget->m_nCount + index + 1 > m_nPageSize)
    {
        pTarget = newPage();
        pTarget->m_pNext = pPage;
        pTarget->m_pPrev = pPage->m_pPrev;
        if (pPage->m_pPrev)
            pPage->m_pPrev->m_pNext = pTarget;
        else
            m_pFirst = pTarget;
        pPage->m_pPrev = pTarget;
        ++m_nPages;
    }
    for (std::uint32_t i = 0; i < index; ++i) pTarget->m_slots[pTarget->m_nCount++] = pPage->m_slots[i];
    pTarget->m_slots[pTarget->m_nCount++] = item;
    // Copying forward is right because items move to lower slots; index is below the count here,
    // so at least one stays.
    for (std::uint32_t i = index; i < pPage->m_nCount; ++i) pPage->m_slots[i - index] = pPage->m_slots[i];
    pPage->m_nCount -= index;
    ++m_nCount;
    if (pPage->m_nCount == 0) unlinkPage(pPage);
}

void WzLinkedArray::removeAt(Page* pPage, std::uint32_t index)
{
    if (!pPage || index >= pPage->m_nCount) throw WzError(eInvalidIndex);
    for (std::uint32_t i = index + 1; i < pPage->m_nCount; ++i) pPage->m_slots[i - 1] = pPage->m_slots[i];
    --pPage->m_nCount;
    --m_nCount;
    // This frees the page, so a caller's pointer to it is dead once its last item goes.
    if (pPage->m_nCount == 0) unlinkPage(pPage);
}

void WzLinkedArray::unlinkPage(Page* pPage) noexcept
{
    if (pPage->m_pPrev)
        pPage->m_pPrev->m_pNext = pPage->m_pNext;
    else
        m_pFirst = pPage->m_pNext;
    if (pPage->m_pNext)
        pPage->m_pNext->m_pPrev = pPage->m_pPrev;
    else
        m_pLast = pPage->m_pPrev;
    --m_nPages;
    delete pPage;
}
