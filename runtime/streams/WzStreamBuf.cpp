/*
 * Supplies the default behaviour of streams and two streams over memory. The base class builds the
 * single-byte, position, rewind and copy operations on seek, readBytes and writeBytes, which throw
 * until a derived class overrides them. One memory stream grows by linking pages of equal size and
 * keeps a pointer to the page under its position; the other works on a caller's block of fixed
 * length. Both keep the position between 0 and the size, and their bounds checks subtract one from
 * the other on the strength of that. The two functions at the end check their arguments and create
 * the streams.
 */
#include "runtime/streams/WzStreamBuf.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

WZ_RX_DEFINE_MEMBERS(WzStreamBuf, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzMemoryStream, WzStreamBuf)
WZ_RX_DEFINE_MEMBERS(WzFlatMemStream, WzStreamBuf)

namespace
{
// Target of a seek from base by offset; throws 46 when it falls outside [0, limit].
std::uint64_t seekTarget(std::uint64_t base, std::int64_t offset, std::uint64_t limit)
{
    std::uint64_t target;
    if (offset < 0)
    {
        // Negating as unsigned also works for the lowest 64-bit value, whose magnitude has no
        // signed form. With base 10 and offset -3, back is 3 and the target 7.
        const std::uint64_t back = std::uint64_t(0) - static_cast<std::uint64_t>(offset);
        if (back > base) throw WzError(eUnexpectedEndOfFile);
        target = base - back;
    }
    else
    {
        target = base + static_cast<std::uint64_t>(offset);
        // A sum smaller than base has wrapped past 64 bits.
        if (target < base) throw WzError(eUnexpectedEndOfFile);
    }
    if (target > limit) throw WzError(eUnexpectedEndOfFile);
    return target;
}
}  // namespace

// ------------------------------------------------------------ abstract stream

WzString WzStreamBuf::sourceName() { return WzString(); }
// Relies on size(), so a stream that does not override size() or this method throws here instead
// of answering.
bool WzStreamBuf::atEnd() { return position() >= size(); }
std::uint64_t WzStreamBuf::position() { return seek(0, kSeekFromCurrent); }
std::uint64_t WzStreamBuf::size() { throw WzError(eNotApplicable); }
void WzStreamBuf::truncate() { throw WzError(eNotApplicable); }
void WzStreamBuf::rewind() { seek(0, kSeekFromStart); }
std::uint64_t WzStreamBuf::seek(std::int64_t, std::int32_t) { throw WzError(eNotApplicable); }

std::uint8_t WzStreamBuf::readByte()
{
    std::uint8_t b = 0;
    readBytes(&b, 1);
    return b;
}

void WzStreamBuf::readBytes(void*, std::uint32_t) { throw WzError(eNotApplicable); }
void WzStreamBuf::writeByte(std::uint8_t byte) { writeBytes(&byte, 1); }
void WzStreamBuf::writeBytes(const void*, std::uint32_t) { throw WzError(eNotApplicable); }
std::uint32_t WzStreamBuf::shareMode() { return 0; }
const std::uint8_t* WzStreamBuf::contiguousBytes(std::uint64_t) { return nullptr; }

// Start and end both 0 mean from the current position to the end of the stream; with a nonzero
// start, an end of 0 means the stream's size. Bytes pass through readBytes, so the source position
// moves along and stands at end after a full copy.
void WzStreamBuf::copyRangeTo(WzStreamBuf* pDest, std::uint64_t start, std::uint64_t end)
{
    if (start == 0 && end == 0)
    {
        start = position();
        end = size();
    }
    else
    {
        if (end == 0) end = size();
        seek(static_cast<std::int64_t>(start), kSeekFromStart);
    }
    // An inverted range copies nothing (its difference would wrap).
    if (end <= start) return;
    if (!pDest) throw WzError(eNullObjectPointer);
    std::uint64_t nRemaining = end - start;
    // The buffer is no larger than the range needs, at most 4096 bytes. A range of 10000 bytes
    // goes out as 4096, 4096 and 1808.
    const std::uint32_t nBuf = static_cast<std::uint32_t>(std::min<std::uint64_t>(nRemaining, 4096));
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[nBuf]);
    while (nRemaining)
    {
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(nRemaining, nBuf));
        readBytes(buffer.get(), n);
        pDest->writeBytes(buffer.get(), n);
        nRemaining -= n;
    }
}

// -------------------------------------------------------------- memory stream

namespace
{
// Header of a page; the page's bytes follow it directly in the same allocation, which is why
// data() starts one header further on. nStart is the stream offset of the first byte, a multiple
// of the page size.
struct MemPage
{
    MemPage* pNext;
    MemPage* pPrev;
    std::uint64_t nStart;

    std::uint8_t* data() noexcept { return reinterpret_cast<std::uint8_t*>(this + 1); }
};

class WzMemoryStreamImpl : public WzMemoryStream
{
public:
    explicit WzMemoryStreamImpl(std::uint32_t nPageSize) : m_nPageSize(nPageSize) {}
    ~WzMemoryStreamImpl() override { freeFrom(m_pFirst); }

    WzString sourceName() override;
    bool atEnd() override { return m_nPos >= m_nEnd; }
    std::uint64_t position() override { return m_nPos; }
    std::uint64_t size() override { return m_nEnd; }
    void truncate() override;
    void rewind() override
    {
        m_nPos = 0;
        m_pCur = m_pFirst;
    }
    std::uint64_t seek(std::int64_t offset, std::int32_t origin) override;
    std::uint8_t readByte() override;
    void readBytes(void* pDest, std::uint32_t nCount) override;
    void writeByte(std::uint8_t byte) override { writeBytes(&byte, 1); }
    void writeBytes(const void* pSource, std::uint32_t nCount) override;

    const std::uint8_t* contiguousBytes(std::uint64_t nBytes) override
    {
        // The current page is null just past the last page, so even a request for 0 bytes answers
        // null there. A run that crosses into the next page is refused too, as pages are separate
        // allocations.
        if (!m_pCur || nBytes > m_nEnd - m_nPos) return nullptr;
        const std::uint64_t nOff = m_nPos - m_pCur->nStart;
        if (nBytes > m_nPageSize - nOff) return nullptr;
        return m_pCur->data() + nOff;
    }
    std::uint32_t pageSize() const override { return m_nPageSize; }
    void setPageSize(std::uint32_t nPageSize) override;
    void reserve(std::uint64_t nBytes) override;

private:
    static void freeFrom(MemPage* p) noexcept
    {
        while (p)
        {
            MemPage* pNext = p->pNext;
            std::free(p);
            p = pNext;
        }
    }
    MemPage* appendPage();
    std::uint64_t capacity() const noexcept { return m_nPageCount * m_nPageSize; }

    std::uint64_t m_nPageCount = 0;
    MemPage* m_pFirst = nullptr;
    // The page holding the position; null exactly when the position stands just
    // past the last page.
    MemPage* m_pCur = nullptr;
    MemPage* m_pLast = nullptr;
    std::uint64_t m_nPos = 0;
    // Bytes written so far, at most capacity(). Since the position cannot pass it, writing leaves
    // no gaps, and the uninitialised rest of a page is not readable.
    std::uint64_t m_nEnd = 0;
    std::uint32_t m_nPageSize;
};

WzString WzMemoryStreamImpl::sourceName()
{
    // The name carries the object's address as 16 upper-case hex digits, so streams alive at the
    // same time have different names. An address of 7F3A gives
    // "MemoryStream0x0000000000007F3A.TMP", 34 characters, which fits text.
    char digits[17] = {};
    const auto value = reinterpret_cast<std::uintptr_t>(static_cast<WzRxObject*>(this));
    auto res = std::to_chars(digits, digits + 16, static_cast<std::uint64_t>(value), 16);
    const std::size_t nDigits = static_cast<std::size_t>(res.ptr - digits);
    char16_t text[64];
    std::size_t k = 0;
    for (const char* p = "MemoryStream0x"; *p; ++p) text[k++] = static_cast<char16_t>(*p);
    for (std::size_t i = nDigits; i < 16; ++i) text[k++] = u'0';
    for (std::size_t i = 0; i < nDigits; ++i)
    {
        char c = digits[i];
        if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
        text[k++] = static_cast<char16_t>(c);
    }
    for (const char* p = ".TMP"; *p; ++p) text[k++] = static_cast<char16_t>(*p);
    return WzString(text, static_cast<int>(k));
}

// Links a new page at the end but leaves m_pCur alone; callers set it when the position lies on
// the new page.
MemPage* WzMemoryStreamImpl::appendPage()
{
    void* pMem = std::malloc(sizeof(MemPage) + m_nPageSize);
    if (!pMem) throw WzError(eOutOfMemory);
    MemPage* p = static_cast<MemPage*>(pMem);
    p->pNext = nullptr;
    p->pPrev = m_pLast;
    p->nStart = m_pLast ? m_pLast->nStart + m_nPageSize : 0;
    if (m_pLast) m_pLast->pNext = p;
    else m_pFirst = p;
    m_pLast = p;
    ++m_nPageCount;
    return p;
}

void WzMemoryStreamImpl::setPageSize(std::uint32_t nPageSize)
{
    if (nPageSize == 0) throw WzError(eInvalidInput);
    // Pages already made carry offsets computed with the old size.
    if (m_pFirst && nPageSize != m_nPageSize) throw WzError(eNotApplicable);
    m_nPageSize = nPageSize;
}

// Adds capacity only; size and position stay. With pages of 4096 bytes, reserving 10000 makes
// three pages.
void WzMemoryStreamImpl::reserve(std::uint64_t nBytes)
{
    const bool bCurWasPastEnd = m_pCur == nullptr;
    MemPage* pOldLast = m_pLast;
    while (capacity() < nBytes) appendPage();
    // The position that stood just past the last page now lies on the first new one.
    if (bCurWasPastEnd && m_pLast != pOldLast) m_pCur = pOldLast ? pOldLast->pNext : m_pFirst;
}

std::uint64_t WzMemoryStreamImpl::seek(std::int64_t offset, std::int32_t origin)
{
    std::uint64_t base;
    switch (origin)
    {
    case kSeekFromStart: base = 0; break;
    case kSeekFromCurrent: base = m_nPos; break;
    case kSeekFromEnd: base = m_nEnd; break;
    default: throw WzError(eInvalidInput);
    }
    if (origin == kSeekFromStart && offset == 0)
    {
        rewind();
        return 0;
    }
    const std::uint64_t target = seekTarget(base, offset, m_nEnd);
    if (target == m_nPos) return m_nPos;
    const std::uint64_t nIndex = target / m_nPageSize;
    // The target is at most m_nEnd, so this happens only when it equals the capacity: with two
    // full pages of 4096 bytes, offset 8192 gives index 2.
    if (nIndex >= m_nPageCount)
    {
        m_pCur = nullptr;  // just past the last page
        m_nPos = target;
        return target;
    }
    // Walk from whichever known page lies nearest.
    const std::uint64_t nCurIndex = m_pCur ? m_pCur->nStart / m_nPageSize : m_nPageCount;
    const std::uint64_t dFirst = nIndex;
    const std::uint64_t dLast = m_nPageCount - 1 - nIndex;
    const std::uint64_t dCur = nCurIndex > nIndex ? nCurIndex - nIndex : nIndex - nCurIndex;
    MemPage* p;
    std::uint64_t i;
    // With ten pages, the current one 6 and the wanted one 8, the distances are 8 from the first,
    // 1 from the last and 2 from the current, so the walk starts at the last page.
    if (m_pCur && dCur <= dFirst && dCur <= dLast)
    {
        p = m_pCur;
        i = nCurIndex;
    }
    else if (dFirst <= dLast)
    {
        p = m_pFirst;
        i = 0;
    }
    else
    {
        p = m_pLast;
        i = m_nPageCount - 1;
    }
    while (i < nIndex)
    {
        p = p->pNext;
        ++i;
    }
    while (i > nIndex)
    {
        p = p->pPrev;
        --i;
    }
    m_pCur = p;
    m_nPos = target;
    return target;
}

std::uint8_t WzMemoryStreamImpl::readByte()
{
    if (m_nPos >= m_nEnd) throw WzError(eUnexpectedEndOfFile);
    std::uint8_t b;
    readBytes(&b, 1);
    return b;
}

void WzMemoryStreamImpl::readBytes(void* pDest, std::uint32_t nCount)
{
    // Checked before anything is copied, so a failing read leaves the position and pDest
    // untouched. It also guarantees a current page in each round of the loop.
    if (nCount > m_nEnd - m_nPos) throw WzError(eUnexpectedEndOfFile);
    auto* pOut = static_cast<std::uint8_t*>(pDest);
    while (nCount)
    {
        const std::uint64_t nOff = m_nPos - m_pCur->nStart;
        // Takes what is left of this page at most: 10 bytes read at offset 4090 of a 4096-byte
        // page split into 6 and 4.
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(nCount, m_nPageSize - nOff));
        std::memcpy(pOut, m_pCur->data() + nOff, n);
        pOut += n;
        nCount -= n;
        m_nPos += n;
        if (nOff + n == m_nPageSize) m_pCur = m_pCur->pNext;
    }
}

void WzMemoryStreamImpl::writeBytes(const void* pSource, std::uint32_t nCount)
{
    if (nCount > std::numeric_limits<std::uint64_t>::max() - m_nPos) throw WzError(eOutOfMemory);
    const auto* pIn = static_cast<const std::uint8_t*>(pSource);
    while (nCount)
    {
        // A null page means the position equals the capacity, which is just where the new page
        // starts. If the allocation throws, the chunks already copied stay written and counted.
        if (!m_pCur) m_pCur = appendPage();
        const std::uint64_t nOff = m_nPos - m_pCur->nStart;
        const std::uint32_t n = static_cast<std::uint32_t>(std::min<std::uint64_t>(nCount, m_nPageSize - nOff));
        std::memcpy(m_pCur->data() + nOff, pIn, n);
        pIn += n;
        nCount -= n;
        m_nPos += n;
        if (m_nPos > m_nEnd) m_nEnd = m_nPos;
        // A filled page hands over to the next one, or to null if it was the last. No page is made
        // until more bytes come.
        if (nOff + n == m_nPageSize) m_pCur = m_pCur->pNext;
    }
}

void WzMemoryStreamImpl::truncate()
{
    // Just past the last page the position already equals the size, so there is nothing to cut.
    if (!m_pCur) return;
    freeFrom(m_pCur->pNext);
    m_pCur->pNext = nullptr;
    m_pLast = m_pCur;
    // Counted from the kept page's offset: a start of 8192 with 4096-byte pages means three pages
    // remain.
    m_nPageCount = m_pCur->nStart / m_nPageSize + 1;
    m_nEnd = m_nPos;
}

// ---------------------------------------------------------- flat memory stream

class WzFlatMemStreamImpl : public WzFlatMemStream
{
public:
    // The block is neither copied nor freed here, so it must outlive the stream. nSize counts from
    // pData, not from nPos.
    WzFlatMemStreamImpl(std::uint8_t* pData, std::uint64_t nSize, std::uint64_t nPos)
        : m_nSize(nSize), m_nPos(nPos), m_pData(pData)
    {
    }

    bool atEnd() override { return m_nPos == m_nSize; }
    std::uint64_t position() override { return m_nPos; }
    std::uint64_t size() override { return m_nSize; }
    void rewind() override { seek(0, kSeekFromStart); }
    std::uint64_t seek(std::int64_t offset, std::int32_t origin) override
    {
        std::uint64_t base;
        switch (origin)
        {
        case kSeekFromStart: base = 0; break;
        case kSeekFromCurrent: base = m_nPos; break;
        case kSeekFromEnd: base = m_nSize; break;
        default: throw WzError(eInvalidInput);
        }
        m_nPos = seekTarget(base, offset, m_nSize);
        return m_nPos;
    }
    std::uint8_t readByte() override
    {
        if (m_nPos >= m_nSize) throw WzError(eUnexpectedEndOfFile);
        return m_pData[m_nPos++];
    }
    const std::uint8_t* contiguousBytes(std::uint64_t nBytes) override
    {
        return nBytes <= m_nSize - m_nPos ? m_pData + m_nPos : nullptr;
    }
    void readBytes(void* pDest, std::uint32_t nCount) override
    {
        if (nCount > m_nSize - m_nPos) throw WzError(eUnexpectedEndOfFile);
        // An empty stream may have a null m_pData, and memcpy must not be given null even for 0
        // bytes.
        if (nCount) std::memcpy(pDest, m_pData + m_nPos, nCount);
        m_nPos += nCount;
    }
    void writeByte(std::uint8_t byte) override
    {
        // The block cannot grow, so writing at its end fails just as reading does.
        if (m_nPos >= m_nSize) throw WzError(eUnexpectedEndOfFile);
        m_pData[m_nPos++] = byte;
    }
    void writeBytes(const void* pSource, std::uint32_t nCount) override
    {
        if (nCount > m_nSize - m_nPos) throw WzError(eUnexpectedEndOfFile);
        if (nCount) std::memcpy(m_pData + m_nPos, pSource, nCount);
        m_nPos += nCount;
    }
    void copyRangeTo(WzStreamBuf* pDest, std::uint64_t start, std::uint64_t end) override
    {
        if (start == 0 && end == 0)
        {
            start = m_nPos;
            end = m_nSize;
        }
        if (start > m_nSize || end > m_nSize) throw WzError(eUnexpectedEndOfFile);
        if (start >= end) return;
        if (!pDest) throw WzError(eNullObjectPointer);
        // One write per 4 GiB: the destination's count is 32-bit.
        while (start < end)
        {
            const std::uint32_t n = static_cast<std::uint32_t>(
                std::min<std::uint64_t>(end - start, std::numeric_limits<std::uint32_t>::max()));
            // Written straight from the block with no buffer between, and m_nPos is not moved.
            pDest->writeBytes(m_pData + start, n);
            start += n;
        }
    }

private:
    std::uint64_t m_nSize;
    std::uint64_t m_nPos;
    std::uint8_t* m_pData;
};
}  // namespace

WzMemoryStreamPtr newMemoryStream(std::uint32_t nPageSize)
{
    // A page size of 0 would make seek() divide by zero and reserve() loop without end.
    if (nPageSize == 0) throw WzError(eInvalidInput);
    return WzRxObjectImpl<WzMemoryStreamImpl, WzMemoryStream>::createObject(nPageSize);
}

WzFlatMemStreamPtr newFlatMemStream(void* pData, std::uint64_t nLength, std::uint64_t nStart)
{
    // Must come before the null test, as a wrapped sum could be 0 and pass for an empty stream.
    if (nLength > std::numeric_limits<std::uint64_t>::max() - nStart) throw WzError(eInvalidInput);
    if (!pData && nStart + nLength != 0) throw WzError(eNullObjectPointer);
    // The stream covers the bytes before nStart as well: length 100 and start 20 give size 120 and
    // position 20, and seeking back to 0 is allowed.
    return WzRxObjectImpl<WzFlatMemStreamImpl, WzFlatMemStream>::createObject(
        static_cast<std::uint8_t*>(pData), nStart + nLength, nStart);
}
