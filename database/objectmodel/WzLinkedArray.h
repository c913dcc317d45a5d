#pragma once
// Items kept in pages of a fixed size chained both ways, in order across the
// pages. Entity containers keep their owned entities this way: ids while the
// owner is in a database, counted object pointers before. The iterators of
// containers walk the pages directly, so the pages are open to them.

#include <cstdint>
#include <memory>

class WzLinkedArray
{
public:
    struct Page
    {
        Page* m_pNext = nullptr;
        Page* m_pPrev = nullptr;
        std::uint32_t m_nCount = 0;
        // Eight-byte slots: an id's stub or an object pointer.
        std::unique_ptr<std::uintptr_t[]> m_slots;
    };

    // pageSize 0 counts as 1.
    explicit WzLinkedArray(std::uint32_t pageSize);
    ~WzLinkedArray();
    WzLinkedArray(const WzLinkedArray&) = delete;
    WzLinkedArray& operator=(const WzLinkedArray&) = delete;

    Page* firstPage() const noexcept { return m_pFirst; }
    Page* lastPage() const noexcept { return m_pLast; }
    std::int32_t length() const noexcept { return m_nCount; }
    std::int32_t pageCount() const noexcept { return m_nPages; }
    std::uint32_t pageSize() const noexcept { return m_nPageSize; }

    // Appends at the end, opening a page when the last one is full; 9 when no
    // page can be made, the list unchanged.
    void append(std::uintptr_t item);
    // Opens an empty page at the end (a page that the next appends fill).
    Page* appendPage();
    // Inserts before slot index of a page (index up to the page's count; a
    // null page appends). A full page gives the slots before the place to the
    // previous page when it can take them and the item, otherwise to a new
    // page put before it; the item follows them there. 28 for an index past
    // the page's count.
    void insertAt(Page* pPage, std::uint32_t index, std::uintptr_t item);
    // Removes slot index of a page; a page left empty is freed. 28 for an
    // index past the page's count.
    void removeAt(Page* pPage, std::uint32_t index);
    // Frees every page; the items themselves are the owner's to release first.
    void clear() noexcept;

private:
    Page* newPage();
    void unlinkPage(Page* pPage) noexcept;
    Page* m_pFirst = nullptr;
    Page* m_pLast = nullptr;
    std::int32_t m_nPages = 0;
    std::uint32_t m_nPageSize;
    std::int32_t m_nCount = 0;
};
