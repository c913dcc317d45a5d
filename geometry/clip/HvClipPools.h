#pragma once
// Pooled, reference-counted records of the clipping engine and the two
// allocator kinds that hand them out. Every record carries the same tail: its
// owner allocator, a reference count and the allocator's own links (free list
// or used list). Records that sit in a caller's list have list links of their
// own besides. A released record goes to the end of its allocator's free list,
// so reuse is first-in first-out; pages are freed only when the allocator is
// cleared.

#include <cstddef>
#include <cstdint>
#include <new>

#include "runtime/errors/WzError.h"

namespace HvClip
{
template <class T>
class ChainAllocator;

template <class T>
struct PoolTail
{
    ChainAllocator<T>* m_pOwner = nullptr;
    int m_nRefs = 0;
    T* m_pAllocNext = nullptr;
    T* m_pAllocPrev = nullptr;
};

template <class T>
inline void clipAddRef(T* p) noexcept
{
    if (p) ++p->m_nRefs;
}

template <class T>
inline void clipRelease(T* p)
{
    if (!p) return;
    if (--p->m_nRefs == 0 && p->m_pOwner) p->m_pOwner->release(p);
}

// Replaces a counted reference held in a field.
template <class T>
inline void clipAssign(T*& field, T* p)
{
    if (field == p) return;
    clipAddRef(p);
    T* pOld = field;
    field = p;
    clipRelease(pOld);
}

// Head shared by both allocator kinds: the free list and the used list.
template <class T>
class ChainAllocator
{
public:
    ChainAllocator() = default;
    ChainAllocator(const ChainAllocator&) = delete;
    ChainAllocator& operator=(const ChainAllocator&) = delete;
    virtual ~ChainAllocator() = default;

    // The first free record (a fresh one when none is free), moved to the used
    // list, owned by this allocator and holding the caller's first reference.
    T* allocate()
    {
        if (!m_pFreeFirst) append(m_pFreeFirst, m_pFreeLast, makeFresh());
        T* p = m_pFreeFirst;
        unlink(m_pFreeFirst, m_pFreeLast, p);
        append(m_pUsedFirst, m_pUsedLast, p);
        p->m_pOwner = this;
        p->m_nRefs = 1;
        return p;
    }
    // Called when the count of p reaches zero.
    void release(T* p)
    {
        p->onRelease();
        unlink(m_pUsedFirst, m_pUsedLast, p);
        append(m_pFreeFirst, m_pFreeLast, p);
    }
    virtual void clear() = 0;

    T* firstFree() const noexcept { return m_pFreeFirst; }
    T* firstUsed() const noexcept { return m_pUsedFirst; }
    std::size_t usedCount() const noexcept { return count(m_pUsedFirst); }
    std::size_t freeCount() const noexcept { return count(m_pFreeFirst); }
    // Whether a handed-out record still holds a reference.
    bool hasLiveRecords() const noexcept
    {
        for (T* p = m_pUsedFirst; p; p = p->m_pAllocNext)
            if (p->m_nRefs > 0) return true;
        return false;
    }

protected:
    virtual T* makeFresh() = 0;

    // Lets every handed-out record drop what it refers to; the lists stay.
    void releaseContentsOfUsed()
    {
        for (T* p = m_pUsedFirst; p; p = p->m_pAllocNext) p->onRelease();
    }
    void forgetLists() noexcept { m_pFreeFirst = m_pFreeLast = m_pUsedFirst = m_pUsedLast = nullptr; }

    static void append(T*& first, T*& last, T* p) noexcept
    {
        p->m_pAllocNext = nullptr;
        p->m_pAllocPrev = last;
        if (last) last->m_pAllocNext = p;
        else first = p;
        last = p;
    }
    static void unlink(T*& first, T*& last, T* p) noexcept
    {
        if (p->m_pAllocPrev) p->m_pAllocPrev->m_pAllocNext = p->m_pAllocNext;
        else first = p->m_pAllocNext;
        if (p->m_pAllocNext) p->m_pAllocNext->m_pAllocPrev = p->m_pAllocPrev;
        else last = p->m_pAllocPrev;
        p->m_pAllocNext = p->m_pAllocPrev = nullptr;
    }
    static std::size_t count(const T* p) noexcept
    {
        std::size_t n = 0;
        for (; p; p = p->m_pAllocNext) ++n;
        return n;
    }

    T* m_pFreeFirst = nullptr;
    T* m_pFreeLast = nullptr;
    T* m_pUsedFirst = nullptr;
    T* m_pUsedLast = nullptr;
};

// Fresh records come from pages of a fixed number of records; a page is
// never given back before the whole allocator is cleared.
template <class T>
class ChainPageAllocator : public ChainAllocator<T>
{
public:
    // More pages than this is taken as runaway growth ("Out of memory").
    static constexpr std::size_t kMaxPages = std::size_t(1) << 24;

    explicit ChainPageAllocator(std::size_t perPage) : m_nPerPage(perPage ? perPage : 1) {}
    ~ChainPageAllocator() override { freePages(); }

    void clear() override
    {
        this->releaseContentsOfUsed();
        this->forgetLists();
        freePages();
    }

    std::size_t pageCount() const noexcept { return m_nLength; }
    std::size_t perPage() const noexcept { return m_nPerPage; }
    std::size_t cursorSlot() const noexcept { return m_nSlot; }
    std::size_t cursorPage() const noexcept { return m_nPage; }
    const T* page(std::size_t i) const noexcept { return i < m_nLength ? m_ppPages[i] : nullptr; }

protected:
    T* makeFresh() override
    {
        if (m_nPage >= m_nLength)
        {
            growTo(m_nPage + 1);
            T* pPage = new (std::nothrow) T[m_nPerPage]();
            if (!pPage) throw WzError(eOutOfMemory);
            m_ppPages[m_nLength++] = pPage;
        }
        T* p = &m_ppPages[m_nPage][m_nSlot];
        if (++m_nSlot == m_nPerPage)
        {
            m_nSlot = 0;
            ++m_nPage;
        }
        return p;
    }

private:
    // Capacity grows to three times the length, or to the request when larger.
    void growTo(std::size_t n)
    {
        if (n <= m_nCapacity) return;
        if (n > kMaxPages) throw WzError(eOutOfMemory);
        std::size_t cap = m_nLength + m_nLength * 200 / 100;
        if (cap < n) cap = n;
        if (cap > kMaxPages) cap = kMaxPages;
        if (cap * sizeof(T*) > 0xFFFFFFFFu) throw WzError(eOutOfMemory);
        T** pp = new (std::nothrow) T*[cap];
        if (!pp) throw WzError(eOutOfMemory);
        for (std::size_t i = 0; i < m_nLength; ++i) pp[i] = m_ppPages[i];
        delete[] m_ppPages;
        m_ppPages = pp;
        m_nCapacity = cap;
    }
    void freePages() noexcept
    {
        for (std::size_t i = 0; i < m_nLength; ++i) delete[] m_ppPages[i];
        delete[] m_ppPages;
        m_ppPages = nullptr;
        m_nLength = m_nCapacity = 0;
        m_nSlot = m_nPage = 0;
    }

    T** m_ppPages = nullptr;
    std::size_t m_nCapacity = 0;
    std::size_t m_nLength = 0;
    std::size_t m_nSlot = 0;
    std::size_t m_nPage = 0;
    std::size_t m_nPerPage;
};

// Fresh records are made one by one; clearing deletes every record.
template <class T>
class ChainNewDelAllocator : public ChainAllocator<T>
{
public:
    ~ChainNewDelAllocator() override { clear(); }

    void clear() override
    {
        this->releaseContentsOfUsed();
        deleteAll(this->m_pUsedFirst);
        deleteAll(this->m_pFreeFirst);
        this->forgetLists();
    }

protected:
    T* makeFresh() override { return new T(); }

private:
    static void deleteAll(T* p) noexcept
    {
        while (p)
        {
            T* pNext = p->m_pAllocNext;
            delete p;
            p = pNext;
        }
    }
};
}  // namespace HvClip
