/*
 * Implements two copy-on-write string types, 8-bit WzAnsiString and wide WzString, over
 * reference-counted buffers. Copies share a buffer and raise its count; methods that change
 * characters first detach through helpers such as copyBeforeWrite and allocBeforeWrite. Buffers
 * with a negative count, locked or constant, are copied instead of shared. A WzString block can
 * hold wide text, 8-bit text or both: syncWideForm and ansiChars build the missing form on demand
 * and publish it atomically, and writers drop the 8-bit form once the wide text changes. The
 * shared empty buffers are static and recognised by address.
 */
#include "runtime/text/WzString.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

#include "platform/WzPlatformText.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzFormatImpl.h"

// ---------------------------------------------------------------------------
// Shared empty objects. Constant-initialised, so strings made during static
// initialisation of other files find them ready.

namespace {

constinit char16_t g_emptyWide[1] = {0};

// Negative counts mean a block that must not be shared by raising its count: -2 for constant text
// that is not freed here, -1 for a buffer locked by lockBuffer. The shared empty objects also
// carry -1, which is why code tests for them by address.
constexpr std::int32_t kStaticCount = -2;
constexpr std::int32_t kLockedCount = -1;
// One below the largest int, so that length + 1 for the terminator still fits.
constexpr std::int64_t kMaxLength = std::numeric_limits<std::int32_t>::max() - 1;

// Length check of every size computed from two others.
int checkedLength(std::int64_t n)
{
    // The sum arrives in 64 bits, so two int lengths cannot wrap before they are tested.
    if (n < 0 || n > kMaxLength) throw WzError(eOutOfMemory);
    return static_cast<int>(n);
}

int wideLength(const char16_t* p) noexcept
{
    if (!p) return 0;
    std::size_t n = 0;
    while (p[n]) ++n;
    return n > static_cast<std::size_t>(kMaxLength) ? static_cast<int>(kMaxLength) : static_cast<int>(n);
}

int byteLength(const char* p) noexcept
{
    if (!p) return 0;
    const std::size_t n = std::strlen(p);
    return n > static_cast<std::size_t>(kMaxLength) ? static_cast<int>(kMaxLength) : static_cast<int>(n);
}

bool overlaps(const void* p, const void* begin, std::size_t nBytes) noexcept
{
    // Tests just where p starts. The addresses are compared as integers, since the language does
    // not specify the order of pointers into unrelated objects.
    const auto a = reinterpret_cast<std::uintptr_t>(p);
    const auto b = reinterpret_cast<std::uintptr_t>(begin);
    return a >= b && a < b + nBytes;
}

// Room for an append that does not fit: half as much again, so that a string
// built by many small appends is copied a logarithmic number of times.
int grownCapacity(int nNeeded) noexcept
{
    // 100 needed gives 150; the sum is made in 64 bits so that it can be clamped instead of
    // overflowing.
    const std::int64_t grown = static_cast<std::int64_t>(nNeeded) + nNeeded / 2;
    return grown > kMaxLength ? static_cast<int>(kMaxLength) : static_cast<int>(grown);
}

// A block's wide and 8-bit forms may be built lazily by const readers, and a
// block may be shared by strings on several threads: the lazy forms are
// published under one of these locks with a release store and read with an
// acquire load, so that two readers never race and the loser's work is freed.
std::mutex& formLock(const void* pBlock) noexcept
{
    // The block's address picks the lock, leaving out low bits that alignment tends to keep equal.
    // Two blocks may share a lock, which costs waiting but not correctness, as no second form lock
    // is taken while one is held.
    static std::mutex locks[64];
    return locks[(reinterpret_cast<std::uintptr_t>(pBlock) >> 4) % 64];
}

} // namespace

constinit WzAnsiString::EmptyBuffer WzAnsiString::s_emptyBuffer{{{-1}, 0, 0, 0}, 0};

// Holds the wide block that empty strings point at. It is recognised by address, since a locked
// block has the same count.
struct WzStringEmptyBlock
{
    static WzStringData data;
};

// The shared empty wide block: count -1 (never shared, never freed), no 8-bit form.
constinit WzStringData WzStringEmptyBlock::data{{-1}, 0, 0, g_emptyWide, WzAnsiString()};

namespace {
WzStringData* emptyBlock() noexcept
{
    return &WzStringEmptyBlock::data;
}
} // namespace

// ---------------------------------------------------------------------------
// WzAnsiString

bool WzAnsiString::isSharedEmpty() const noexcept
{
    // By address, not length: setCodePage can give an empty text a buffer of its own, which is
    // counted and freed like others.
    return m_pchData == emptyChars();
}

void WzAnsiString::release() noexcept
{
    if (isSharedEmpty()) return;
    WzAnsiStringData* d = getData();
    // Frees on the last reference and also on a locked buffer, whose count of -1 is below 1 too.
    // The acquire half makes other threads' last uses of the buffer happen before the free.
    if (d->nRefs.fetch_sub(1, std::memory_order_acq_rel) <= 1) std::free(d);
    m_pchData = emptyChars();
}

// Makes this string own a new buffer of nLength bytes (length nLength, code page 0).
void WzAnsiString::allocBuffer(int nLength)
{
    // Overwrites the pointer without releasing it, so the string must hold the shared empty buffer
    // when this is called.
    if (nLength == 0) {
        m_pchData = emptyChars();
        return;
    }
    checkedLength(nLength);
    // Header, characters and terminator are one allocation, which release frees through the
    // header.
    void* p = std::malloc(sizeof(WzAnsiStringData) + static_cast<std::size_t>(nLength) + 1);
    if (!p) throw WzError(eOutOfMemory);
    auto* d = new (p) WzAnsiStringData{{1}, nLength, nLength, 0};
    d->data()[nLength] = 0;
    m_pchData = d->data();
}

void WzAnsiString::allocBeforeWrite(int nLength)
{
    WzAnsiStringData* d = getData();
    // Replaces a buffer that is shared or too short. The old text is not carried over and the new
    // buffer has code page 0, so a caller that needs either must save it first. A locked buffer
    // with enough room is kept.
    if (isSharedEmpty() || d->nRefs.load(std::memory_order_acquire) > 1 || nLength > d->nAllocLength) {
        WzAnsiString fresh;
        // Allocated before the old buffer is released: if this throws, the string still has its
        // text.
        fresh.allocBuffer(nLength);
        release();
        m_pchData = fresh.m_pchData;
        // Ownership has passed to this string; without the reset the destructor of fresh would
        // free the buffer.
        fresh.m_pchData = emptyChars();
    }
}

void WzAnsiString::assignCopy(const char* pch, int nLength)
{
    if (nLength <= 0) {
        empty();
        return;
    }
    // The source may be part of this very string, and allocBeforeWrite could free it before the
    // copy, so such text takes a detour through a temporary.
    if (overlaps(pch, m_pchData, static_cast<std::size_t>(getData()->nAllocLength) + 1)) {
        const std::string copy(pch, static_cast<std::size_t>(nLength));
        assignCopy(copy.data(), nLength);
        return;
    }
    allocBeforeWrite(nLength);
    std::memcpy(m_pchData, pch, static_cast<std::size_t>(nLength));
    getData()->nDataLength = nLength;
    m_pchData[nLength] = 0;
}

WzAnsiString::WzAnsiString(const char* psz) : WzAnsiString(psz, byteLength(psz)) {}

WzAnsiString::WzAnsiString(const char* pch, int nLength) : m_pchData(emptyChars())
{
    if (!pch || nLength <= 0) return;
    allocBuffer(nLength);
    std::memcpy(m_pchData, pch, static_cast<std::size_t>(nLength));
}

WzAnsiString::WzAnsiString(const char* psz, WzCodePageId codePage) : WzAnsiString(psz, byteLength(psz), codePage) {}

WzAnsiString::WzAnsiString(const char* pch, int nLength, WzCodePageId codePage) : WzAnsiString(pch, nLength)
{
    // Skipped for empty text, because setCodePage would allocate a buffer just to remember the
    // page.
    if (!isSharedEmpty()) setCodePage(codePage);
}

WzAnsiString::WzAnsiString(char ch, int nRepeat) : m_pchData(emptyChars())
{
    if (nRepeat <= 0) return;
    allocBuffer(nRepeat);
    std::memset(m_pchData, ch, static_cast<std::size_t>(nRepeat));
}

WzAnsiString::WzAnsiString(const WzAnsiString& source) : m_pchData(emptyChars())
{
    WzAnsiStringData* s = source.getData();
    if (source.isSharedEmpty()) return;
    // A positive count means the buffer may be shared. Relaxed order is enough for the increment,
    // since source already holds a reference that keeps the buffer alive.
    if (s->nRefs.load(std::memory_order_acquire) > 0) {
        s->nRefs.fetch_add(1, std::memory_order_relaxed);
        m_pchData = source.m_pchData;
        return;
    }
    // A locked source is copied; its bytes keep their code page.
    assignCopy(source.m_pchData, s->nDataLength);
    if (!isSharedEmpty()) getData()->nCodePage = s->nCodePage;
}

WzAnsiString::WzAnsiString(WzAnsiString&& source) noexcept : m_pchData(emptyChars())
{
    if (source.isSharedEmpty()) return;
    if (source.getData()->nRefs.load(std::memory_order_acquire) > 0) {
        m_pchData = source.m_pchData;
        source.m_pchData = emptyChars();
        return;
    }
    try {
        *this = static_cast<const WzAnsiString&>(source);
    } catch (...) {
        // Moving is noexcept: a locked source that cannot be copied leaves this empty.
    }
}

WzAnsiString::~WzAnsiString()
{
    release();
}

WzAnsiString& WzAnsiString::operator=(const WzAnsiString& source)
{
    if (m_pchData == source.m_pchData) return *this;
    WzAnsiStringData* s = source.getData();
    // With a locked side the bytes are copied instead of the buffer shared: a locked source can
    // still be written through its raw pointer, and a locked target keeps its own buffer as long
    // as the text fits.
    const bool thisLocked = !isSharedEmpty() && getData()->nRefs.load(std::memory_order_acquire) < 0;
    if (thisLocked || (!source.isSharedEmpty() && s->nRefs.load(std::memory_order_acquire) < 0)) {
        const std::int32_t codePage = s->nCodePage;
        assignCopy(source.m_pchData, s->nDataLength);
        if (!isSharedEmpty()) getData()->nCodePage = codePage;
        return *this;
    }
    if (!source.isSharedEmpty()) s->nRefs.fetch_add(1, std::memory_order_relaxed);
    release();
    m_pchData = source.m_pchData;
    return *this;
}

WzAnsiString& WzAnsiString::operator=(WzAnsiString&& source) noexcept
{
    if (this == &source || m_pchData == source.m_pchData) return *this;
    const bool thisLocked = !isSharedEmpty() && getData()->nRefs.load(std::memory_order_acquire) < 0;
    const bool sourceLocked = !source.isSharedEmpty() && source.getData()->nRefs.load(std::memory_order_acquire) < 0;
    // A locked buffer stays with its string, so this turns into a copy; the function is noexcept,
    // hence the catch.
    if (thisLocked || sourceLocked) {
        try {
            *this = static_cast<const WzAnsiString&>(source);
        } catch (...) {
        }
        return *this;
    }
    release();
    m_pchData = source.m_pchData;
    source.m_pchData = emptyChars();
    return *this;
}

WzAnsiString& WzAnsiString::operator=(const char* psz)
{
    assignCopy(psz, byteLength(psz));
    return *this;
}

WzAnsiString& WzAnsiString::operator=(const WzString& source)
{
    const WzStringData* d = source.getData();
    // Shares the 8-bit form the source already holds, whatever its code page; otherwise converts
    // to the system code page without storing the result in source.
    if (WzString::ansiForm(d) != emptyChars()) return *this = d->ansiString;
    return *this = WzAnsiString(source, kCodePageSystem);
}

void WzAnsiString::setCodePage(WzCodePageId codePage)
{
    if (isSharedEmpty()) {
        // An empty text that remembers its code page needs a buffer of its own.
        void* p = std::malloc(sizeof(WzAnsiStringData) + 2);
        if (!p) throw WzError(eOutOfMemory);
        // Room for one character and the terminator, with length 0: the text stays empty but is no
        // longer the shared buffer.
        auto* d = new (p) WzAnsiStringData{{1}, 0, 1, 0};
        d->data()[0] = 0;
        m_pchData = d->data();
    }
    getData()->nCodePage = codePage;
}

char WzAnsiString::charAt(int nIndex) const
{
    // The length itself is a valid index and yields the terminator.
    if (nIndex < 0 || nIndex > getLength()) throw WzError_InvalidIndex();
    return m_pchData[nIndex];
}

int WzAnsiString::compare(const char* psz) const noexcept
{
    const int r = std::strcmp(m_pchData, psz ? psz : "");
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int WzAnsiString::find(char ch) const noexcept
{
    return find(ch, 0);
}

int WzAnsiString::find(char ch, int nStart) const noexcept
{
    const int len = getLength();
    if (nStart < 0) nStart = 0;
    if (nStart >= len) return -1;
    // Bounded by the length, so embedded zeros are passed over and searching for a zero does not
    // find the terminator.
    const void* p = std::memchr(m_pchData + nStart, ch, static_cast<std::size_t>(len - nStart));
    return p ? static_cast<int>(static_cast<const char*>(p) - m_pchData) : -1;
}

int WzAnsiString::find(const char* pszSub) const noexcept
{
    return find(pszSub, 0);
}

int WzAnsiString::find(const char* pszSub, int nStart) const noexcept
{
    const int len = getLength();
    if (nStart < 0) nStart = 0;
    // A start equal to the length is allowed: an empty pszSub is found there, while other text
    // gives -1.
    if (nStart > len) return -1;
    const std::string_view text(m_pchData, static_cast<std::size_t>(len));
    const std::size_t r = text.find(pszSub ? pszSub : "", static_cast<std::size_t>(nStart));
    return r == std::string_view::npos ? -1 : static_cast<int>(r);
}

int WzAnsiString::findLast(char ch) const noexcept
{
    for (int i = getLength() - 1; i >= 0; --i)
        if (m_pchData[i] == ch) return i;
    return -1;
}

WzAnsiString WzAnsiString::mid(int nFirst, int nCount) const
{
    const int len = getLength();
    const bool fromStart = nFirst <= 0;
    if (nFirst < 0) nFirst = 0;
    if (nCount < 0) nCount = 0;
    if (nFirst > len) return WzAnsiString();
    // abcdef with nFirst 4 and nCount 10 is cut to 2 characters, ef. The sum is made in 64 bits
    // because nFirst + nCount can pass the int range.
    if (static_cast<std::int64_t>(nFirst) + nCount > len) nCount = len - nFirst;
    if (fromStart && nCount == len) return *this;
    WzAnsiString result(m_pchData + nFirst, nCount);
    if (!result.isSharedEmpty()) result.getData()->nCodePage = getData()->nCodePage;
    return result;
}

WzAnsiString WzAnsiString::mid(int nFirst) const
{
    // A negative nFirst makes the count larger than the text and one past the end makes it
    // negative; the other mid clamps both.
    const std::int64_t count = static_cast<std::int64_t>(getLength()) - nFirst;
    return mid(nFirst, count > kMaxLength ? static_cast<int>(kMaxLength) : static_cast<int>(count));
}

WzAnsiString WzAnsiString::left(int nCount) const
{
    if (nCount < 0) nCount = 0;
    if (nCount >= getLength()) return *this;
    return mid(0, nCount);
}

WzAnsiString WzAnsiString::right(int nCount) const
{
    if (nCount < 0) nCount = 0;
    const int len = getLength();
    if (nCount >= len) return *this;
    return mid(len - nCount, nCount);
}

// Appends in place when this buffer is its own and has room; otherwise moves
// to a new buffer, with room to grow when the old one was this string's own.
// The code page stays: the appended bytes are taken to be in this string's
// code page.
void WzAnsiString::concatInPlace(const char* pch, int nLength, bool)
{
    if (nLength <= 0) return;
    const int len = getLength();
    const int newLen = checkedLength(static_cast<std::int64_t>(len) + nLength);
    WzAnsiStringData* d = getData();
    // A locked buffer (-1) also passes this test, so it is extended in place while it has room.
    if (!isSharedEmpty() && d->nRefs.load(std::memory_order_acquire) <= 1 && d->nAllocLength >= newLen) {
        std::memmove(m_pchData + len, pch, static_cast<std::size_t>(nLength));
        d->nDataLength = newLen;
        m_pchData[newLen] = 0;
        return;
    }
    const std::int32_t codePage = d->nCodePage;
    const bool own = !isSharedEmpty() && d->nRefs.load(std::memory_order_acquire) == 1;
    WzAnsiString fresh;
    fresh.allocBuffer(own ? grownCapacity(newLen) : newLen);
    // The old buffer lives until the assignment at the end, so pch may still point into it.
    std::memcpy(fresh.m_pchData, m_pchData, static_cast<std::size_t>(len));
    std::memcpy(fresh.m_pchData + len, pch, static_cast<std::size_t>(nLength));
    // allocBuffer set the length to the whole capacity, so the real length and its terminator are
    // put in again.
    fresh.getData()->nDataLength = newLen;
    fresh.m_pchData[newLen] = 0;
    fresh.getData()->nCodePage = codePage;
    *this = std::move(fresh);
}

void WzAnsiString::concatCopy(const char* pch1, int n1, const char* pch2, int n2)
{
    // Meant for a string that still holds the shared empty buffer, as allocBuffer drops the old
    // pointer without releasing it.
    const int newLen = checkedLength(static_cast<std::int64_t>(n1) + n2);
    allocBuffer(newLen);
    if (newLen == 0) return;
    std::memcpy(m_pchData, pch1, static_cast<std::size_t>(n1));
    std::memcpy(m_pchData + n1, pch2, static_cast<std::size_t>(n2));
}

WzAnsiString& WzAnsiString::operator+=(const char* psz)
{
    concatInPlace(psz, byteLength(psz), false);
    return *this;
}

WzAnsiString& WzAnsiString::operator+=(const WzAnsiString& string)
{
    if (string.m_pchData == m_pchData) {
        // The copy raises the count of an unlocked buffer to 2 or more, so concatInPlace moves to
        // a new one while copy keeps the source bytes alive: ab becomes abab.
        const WzAnsiString copy(string);
        concatInPlace(copy.m_pchData, copy.getLength(), false);
    } else {
        concatInPlace(string.m_pchData, string.getLength(), false);
    }
    return *this;
}

WzAnsiString& WzAnsiString::operator+=(char ch)
{
    concatInPlace(&ch, 1, true);
    return *this;
}

WzAnsiString operator+(const WzAnsiString& s1, const WzAnsiString& s2)
{
    WzAnsiString result;
    result.concatCopy(s1.m_pchData, s1.getLength(), s2.m_pchData, s2.getLength());
    // The result takes the left operand's code page, as the bytes are joined without conversion.
    if (!result.isSharedEmpty()) result.getData()->nCodePage = s1.getData()->nCodePage;
    return result;
}

WzAnsiString operator+(const WzAnsiString& s1, const char* psz)
{
    WzAnsiString result;
    result.concatCopy(s1.m_pchData, s1.getLength(), psz ? psz : "", byteLength(psz));
    if (!result.isSharedEmpty()) result.getData()->nCodePage = s1.getData()->nCodePage;
    return result;
}

void WzAnsiString::copyBeforeWrite()
{
    if (isSharedEmpty()) return;
    WzAnsiStringData* d = getData();
    if (d->nRefs.load(std::memory_order_acquire) <= 1) return;
    const std::int32_t codePage = d->nCodePage;
    WzAnsiString fresh;
    fresh.allocBuffer(d->nDataLength);
    // An empty text in a shared buffer cannot go to the shared empty one without losing its code
    // page, so setCodePage gives it a new buffer.
    if (fresh.isSharedEmpty()) {
        release();
        setCodePage(static_cast<WzCodePageId>(codePage));
        return;
    }
    std::memcpy(fresh.m_pchData, m_pchData, static_cast<std::size_t>(d->nDataLength));
    fresh.getData()->nCodePage = codePage;
    release();
    m_pchData = fresh.m_pchData;
    fresh.m_pchData = emptyChars();
}

int WzAnsiString::replace(char chOld, char chNew)
{
    if (chOld == chNew || isEmpty()) return 0;
    // Looks first, so that a text without the character keeps sharing its buffer.
    if (find(chOld) < 0) return 0;
    copyBeforeWrite();
    int count = 0;
    for (int i = 0; i < getLength(); ++i)
        if (m_pchData[i] == chOld) {
            m_pchData[i] = chNew;
            ++count;
        }
    return count;
}

int WzAnsiString::replace(const char* pszOld, const char* pszNew)
{
    const int nOld = byteLength(pszOld);
    if (nOld == 0) return 0;
    const std::string oldText(pszOld, static_cast<std::size_t>(nOld));
    const std::string newText(pszNew ? pszNew : "");
    const std::string_view text(m_pchData, static_cast<std::size_t>(getLength()));
    std::string result;
    int count = 0;
    std::size_t pos = 0;
    // The search goes on behind the match in the old text, so inserted text is not searched again:
    // replacing aa by b in aaa gives ba, count 1.
    for (std::size_t hit; (hit = text.find(oldText, pos)) != std::string_view::npos; pos = hit + oldText.size()) {
        result.append(text.substr(pos, hit - pos));
        result.append(newText);
        ++count;
    }
    if (count == 0) return 0;
    result.append(text.substr(pos));
    const int newLen = checkedLength(static_cast<std::int64_t>(result.size()));
    // assignCopy may move to a buffer with code page 0, so the page is saved and set again.
    const std::int32_t codePage = getData()->nCodePage;
    assignCopy(result.data(), newLen);
    if (!isSharedEmpty()) getData()->nCodePage = codePage;
    return count;
}

int WzAnsiString::remove(char ch)
{
    if (find(ch) < 0) return 0;
    copyBeforeWrite();
    const int len = getLength();
    int out = 0;
    // Compacts in place; out does not pass i, so no character is overwritten before it is read.
    for (int i = 0; i < len; ++i)
        if (m_pchData[i] != ch) m_pchData[out++] = m_pchData[i];
    getData()->nDataLength = out;
    m_pchData[out] = 0;
    return len - out;
}

WzAnsiString& WzAnsiString::makeLower()
{
    bool any = false;
    // Changes ASCII letters and nothing else. The first pass finds out whether there is a capital,
    // so that unchanged text is not detached.
    for (int i = 0; i < getLength() && !any; ++i) any = m_pchData[i] >= 'A' && m_pchData[i] <= 'Z';
    if (!any) return *this;
    copyBeforeWrite();
    for (int i = 0; i < getLength(); ++i)
        if (m_pchData[i] >= 'A' && m_pchData[i] <= 'Z') m_pchData[i] = static_cast<char>(m_pchData[i] - 'A' + 'a');
    return *this;
}

void WzAnsiString::empty()
{
    if (isSharedEmpty()) return;
    WzAnsiStringData* d = getData();
    if (d->nRefs.load(std::memory_order_acquire) < 0) {
        d->nDataLength = 0;
        m_pchData[0] = 0;
        return;
    }
    release();
}

void WzAnsiString::format(const char* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    // va_end has to run on both ways out, hence the catch and rethrow.
    try {
        formatV(pszFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
}

void WzAnsiString::formatV(const char* pszFormat, va_list argList)
{
    std::string text;
    va_list args;
    // formatInto wants a pointer to a va_list, and where that type is an array a parameter has
    // decayed to a pointer; the local copy gives a proper address and leaves the caller's list
    // unread.
    va_copy(args, argList);
    try {
        wz::detail::formatInto(text, pszFormat, &args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    const std::int32_t codePage = getData()->nCodePage;
    // The text was built aside, so arguments may point into this string and a throw from
    // formatInto leaves it unchanged.
    assignCopy(text.data(), checkedLength(static_cast<std::int64_t>(text.size())));
    if (!isSharedEmpty()) getData()->nCodePage = codePage;
}

char* WzAnsiString::writableBuffer(int nMinBufLength)
{
    if (nMinBufLength < 0) nMinBufLength = 0;
    WzAnsiStringData* d = getData();
    // The shared empty buffer is handed out when no room is asked for, and must then not be
    // written to.
    if (isSharedEmpty() ? nMinBufLength > 0
                        : (d->nRefs.load(std::memory_order_acquire) > 1 || d->nAllocLength < nMinBufLength)) {
        const int len = getLength();
        const std::int32_t codePage = d->nCodePage;
        WzAnsiString fresh;
        fresh.allocBuffer(nMinBufLength > len ? nMinBufLength : len);
        std::memcpy(fresh.m_pchData, m_pchData, static_cast<std::size_t>(len) + 1);
        fresh.getData()->nDataLength = len;
        fresh.getData()->nCodePage = codePage;
        *this = std::move(fresh);
    }
    return m_pchData;
}

void WzAnsiString::commitBuffer(int nNewLength)
{
    if (isSharedEmpty()) {
        if (nNewLength > 0) throw WzError_InvalidIndex();
        return;
    }
    copyBeforeWrite();
    WzAnsiStringData* d = getData();
    // A negative length means up to the first zero byte, looked for within the allocated room.
    if (nNewLength < 0) nNewLength = static_cast<int>(strnlen(m_pchData, static_cast<std::size_t>(d->nAllocLength)));
    if (nNewLength > d->nAllocLength) throw WzError_InvalidIndex();
    d->nDataLength = nNewLength;
    m_pchData[nNewLength] = 0;
}

char* WzAnsiString::getBufferSetLength(int nNewLength)
{
    if (nNewLength < 0) nNewLength = 0;
    char* p = writableBuffer(nNewLength);
    if (isSharedEmpty()) return p;
    getData()->nDataLength = nNewLength;
    getData()->nCodePage = 0;
    m_pchData[nNewLength] = 0;
    return p;
}

// ---------------------------------------------------------------------------
// WzString: blocks

namespace {

// A new block with room for nCapacity characters (at least nLength), length
// nLength, and no 8-bit form.
WzStringData* newBlock(int nLength, int nCapacity = 0)
{
    checkedLength(nLength);
    if (nCapacity < nLength) nCapacity = nLength;
    auto* pData = static_cast<char16_t*>(std::malloc((static_cast<std::size_t>(nCapacity) + 1) * sizeof(char16_t)));
    if (!pData) throw WzError(eOutOfMemory);
    // nothrow, so that the characters allocated just above can be freed when the block itself
    // cannot be made.
    auto* d = new (std::nothrow) WzStringData{{1}, nLength, nCapacity, pData, WzAnsiString()};
    if (!d) {
        std::free(pData);
        throw WzError(eOutOfMemory);
    }
    pData[nLength] = 0;
    return d;
}

// The wide buffer as published (null while only the 8-bit form exists).
char16_t* wideForm(const WzStringData* d) noexcept
{
    // Pairs with the release store in syncWideForm: a reader that sees the pointer also sees the
    // lengths stored before it. atomic_ref is given a non-const object, hence the cast.
    return std::atomic_ref<char16_t*>(const_cast<WzStringData*>(d)->pData).load(std::memory_order_acquire);
}

void freeBlock(WzStringData* d) noexcept
{
    char16_t* pData = d->pData;
    delete d;  // releases the 8-bit form
    std::free(pData);
}

bool isStaticBlock(const WzStringData* d) noexcept
{
    return d->nRefs.load(std::memory_order_acquire) == kStaticCount;
}

} // namespace

bool WzString::isSharedEmpty() const noexcept
{
    return m_pData == emptyBlock();
}

void WzString::release() noexcept
{
    // The string is put on the empty block first. The empty and constant blocks are uncounted and
    // stay; a locked block's count of -1 is below 1, so it is freed like a last reference.
    WzStringData* d = m_pData;
    m_pData = emptyBlock();
    if (d == emptyBlock() || isStaticBlock(d)) return;
    if (d->nRefs.fetch_sub(1, std::memory_order_acq_rel) <= 1) freeBlock(d);
}

void WzString::allocBuffer(int nLength)
{
    // Overwrites m_pData without releasing it; callers hold the empty block at this point.
    m_pData = nLength == 0 ? emptyBlock() : newBlock(nLength);
}

void WzString::allocBeforeWrite(int nLength)
{
    WzStringData* d = m_pData;
    // A block that is shared, constant, too short or without wide text is replaced, and its text
    // is not carried over. The new block is made first, so a failed allocation leaves the string
    // as it was.
    if (isSharedEmpty() || isStaticBlock(d) || d->nRefs.load(std::memory_order_acquire) > 1 ||
        !d->pData || nLength > d->nAllocLength) {
        WzStringData* fresh = newBlock(nLength);
        release();
        m_pData = fresh;
    } else {
        // Characters are about to change, so the cached 8-bit form would be out of date.
        d->ansiString.release();
    }
}

void WzString::assignCopy(const char16_t* pch, int nLength)
{
    if (nLength <= 0 || !pch) {
        clear();
        return;
    }
    WzStringData* d = m_pData;
    // Text from inside this string is copied out first, since the block may be freed or
    // overwritten below.
    if (d->pData && overlaps(pch, d->pData, (static_cast<std::size_t>(d->nAllocLength) + 1) * sizeof(char16_t))) {
        const std::u16string copy(pch, static_cast<std::size_t>(nLength));
        assignCopy(copy.data(), nLength);
        return;
    }
    allocBeforeWrite(nLength);
    std::memcpy(m_pData->pData, pch, static_cast<std::size_t>(nLength) * sizeof(char16_t));
    m_pData->nDataLength = nLength;
    m_pData->pData[nLength] = 0;
}

// Copies the text (or, for a block holding only 8-bit text, the 8-bit form).
void WzString::assignFromAnsi(const WzAnsiString& ansi)
{
    if (ansi.isSharedEmpty()) {
        clear();
        return;
    }
    // No wide buffer yet: pData is null and nDataLength 0 until syncWideForm fills them, so
    // readers must not take that 0 for an empty text.
    auto* d = new (std::nothrow) WzStringData{{1}, 0, 0, nullptr, WzAnsiString()};
    if (!d) throw WzError(eOutOfMemory);
    // Takes its reference before release, so ansi may be the form cached in the old block.
    d->ansiString = ansi;
    release();
    m_pData = d;
}

void WzString::syncWideForm() const
{
    WzStringData* d = m_pData;
    if (wideForm(d) || d->ansiString.isSharedEmpty()) return;
    // Converted outside the lock; the first reader to finish publishes its
    // buffer and the lengths that go with it.
    const WzAnsiString& a = d->ansiString;
    int n = 0;
    char16_t* pData = nullptr;
    try {
        pData = WzCharMapper::multiByteToWideBuffer(a.codePage(), a.chars(), a.getLength(), n);
    } catch (const std::bad_alloc&) {
        throw WzError(eOutOfMemory);
    }
    if (n > kMaxLength) {
        std::free(pData);
        throw WzError(eOutOfMemory);
    }
    std::lock_guard<std::mutex> lock(formLock(d));
    if (wideForm(d)) {
        std::free(pData);
        return;
    }
    // The lengths go in before the pointer; the release store makes them visible to whoever loads
    // the pointer through wideForm.
    d->nDataLength = n;
    d->nAllocLength = n;
    std::atomic_ref<char16_t*>(d->pData).store(pData, std::memory_order_release);
}

// Detach before an in-place change of the characters.
void WzString::copyBeforeWrite()
{
    WzStringData* d = m_pData;
    if (d == emptyBlock()) return;
    // The wide text has to exist before it can be copied or changed, and nDataLength is 0 until it
    // does.
    syncWideForm();
    const std::int32_t refs = d->nRefs.load(std::memory_order_acquire);
    // A locked block (-1) falls through and is changed in place, which keeps the pointer handed
    // out by lockBuffer valid.
    if (refs == kStaticCount || refs > 1) {
        const int len = d->nDataLength;
        WzStringData* fresh = len == 0 ? emptyBlock() : newBlock(len);
        if (len) std::memcpy(fresh->pData, d->pData, (static_cast<std::size_t>(len) + 1) * sizeof(char16_t));
        release();
        m_pData = fresh;
        return;
    }
    // The cached 8-bit text no longer matches once the wide text changes.
    d->ansiString.release();
}

// ---------------------------------------------------------------------------
// WzString: construction and assignment

WzString::WzString() noexcept : m_pData(emptyBlock()) {}

WzString::WzString(const char16_t* psz) : WzString(psz, wideLength(psz)) {}

WzString::WzString(const char16_t* pch, int nLength) : m_pData(emptyBlock())
{
    if (!pch || nLength <= 0) return;
    allocBuffer(nLength);
    std::memcpy(m_pData->pData, pch, static_cast<std::size_t>(nLength) * sizeof(char16_t));
}

WzString::WzString(char16_t ch, int nRepeat) : m_pData(emptyBlock())
{
    if (nRepeat <= 0) return;
    allocBuffer(nRepeat);
    for (int i = 0; i < nRepeat; ++i) m_pData->pData[i] = ch;
}

WzString::WzString(const char* psz, WzCodePageId codePage) : WzString(psz, byteLength(psz), codePage) {}

WzString::WzString(const char* pch, int nLength, WzCodePageId codePage) : m_pData(emptyBlock())
{
    if (!pch || nLength <= 0) return;
    // Keeps the bytes and their code page; conversion to wide text waits until syncWideForm is
    // called.
    assignFromAnsi(WzAnsiString(pch, nLength, codePage));
}

WzString::WzString(const WzAnsiString& ansi) : m_pData(emptyBlock())
{
    if (ansi.isEmpty()) return;
    assignFromAnsi(ansi);
}

WzString::WzString(const WzString& source) : m_pData(emptyBlock())
{
    WzStringData* s = source.m_pData;
    if (s == emptyBlock()) return;
    if (s->nRefs.load(std::memory_order_acquire) > 0) {
        // Shared as it is: 8-bit text is widened only when someone asks.
        s->nRefs.fetch_add(1, std::memory_order_relaxed);
        m_pData = s;
        return;
    }
    // Here the source is locked or constant. Its 8-bit text is passed on unconverted when there is
    // no wide form yet; a constant's block lives inside its object, so a shared pointer could
    // outlast it.
    if (!wideForm(s)) {
        assignFromAnsi(s->ansiString);
        return;
    }
    assignCopy(s->pData, s->nDataLength);
}

WzString::WzString(WzString&& source) noexcept : m_pData(emptyBlock())
{
    WzStringData* s = source.m_pData;
    if (s == emptyBlock()) return;
    if (s->nRefs.load(std::memory_order_acquire) > 0) {
        m_pData = s;
        source.m_pData = emptyBlock();
        return;
    }
    try {
        *this = static_cast<const WzString&>(source);
    } catch (...) {
        // Moving is noexcept: a locked or constant source that cannot be copied leaves this empty.
    }
}

WzString::~WzString()
{
    release();
}

WzString& WzString::operator=(const WzString& source)
{
    WzStringData* s = source.m_pData;
    WzStringData* d = m_pData;
    if (s == d) return *this;
    const std::int32_t sRefs = s->nRefs.load(std::memory_order_acquire);
    const std::int32_t dRefs = d->nRefs.load(std::memory_order_acquire);
    // clear instead of pointing at the empty block directly, so that a locked target keeps its
    // buffer.
    if (s == emptyBlock()) {
        clear();
        return *this;
    }
    // Locked or constant on either side means copying. With wide source text, assignCopy lets a
    // locked target keep its buffer while the text fits.
    if (sRefs < 0 || (d != emptyBlock() && dRefs == kLockedCount) || dRefs == kStaticCount) {
        if (!wideForm(s)) {
            assignFromAnsi(s->ansiString);
        } else {
            assignCopy(s->pData, s->nDataLength);
        }
        return *this;
    }
    s->nRefs.fetch_add(1, std::memory_order_relaxed);
    release();
    m_pData = s;
    return *this;
}

WzString& WzString::operator=(WzString&& source) noexcept
{
    if (this == &source || m_pData == source.m_pData) return *this;
    const std::int32_t sRefs = source.m_pData->nRefs.load(std::memory_order_acquire);
    const std::int32_t dRefs = m_pData->nRefs.load(std::memory_order_acquire);
    // An empty source goes through the copy too, which clears a locked target in place.
    if (source.isSharedEmpty() || sRefs < 0 || (!isSharedEmpty() && dRefs < 0)) {
        try {
            *this = static_cast<const WzString&>(source);
        } catch (...) {
        }
        return *this;
    }
    release();
    m_pData = source.m_pData;
    source.m_pData = emptyBlock();
    return *this;
}

WzString& WzString::operator=(const char16_t* psz)
{
    assignCopy(psz, wideLength(psz));
    return *this;
}

WzString& WzString::operator=(char16_t ch)
{
    assignCopy(&ch, 1);
    return *this;
}

WzString& WzString::operator=(const char* psz)
{
    return *this = WzString(psz, kCodePageSystem);
}

WzString& WzString::operator=(const WzAnsiString& ansi)
{
    return *this = WzString(ansi);
}

// ---------------------------------------------------------------------------
// WzString: reading

bool WzString::isEmpty() const noexcept
{
    const WzStringData* d = m_pData;
    // nDataLength says nothing until the wide form exists, so the 8-bit text is asked instead;
    // this needs no conversion.
    return wideForm(d) ? d->nDataLength == 0 : d->ansiString.isEmpty();
}

char16_t WzString::charAt(int nIndex) const
{
    // The index is checked against nDataLength, which is 0 until the wide form is built. The
    // length itself is a valid index and gives the terminator.
    syncWideForm();
    if (nIndex < 0 || nIndex > m_pData->nDataLength) throw WzError_InvalidIndex();
    return m_pData->pData[nIndex];
}

// The block's 8-bit form as published (the shared empty buffer when none).
char* WzString::ansiForm(const WzStringData* d) noexcept
{
    return std::atomic_ref<char*>(const_cast<WzStringData*>(d)->ansiString.m_pchData).load(std::memory_order_acquire);
}

const char* WzString::ansiChars() const
{
    WzStringData* d = m_pData;
    if (d == emptyBlock()) return "";
    // A cached form is returned in whatever code page it has; the system code page is used when
    // one has to be made. The pointer belongs to the block, so a later change of the text can end
    // it.
    if (char* cached = ansiForm(d); cached != WzAnsiString::emptyChars()) return cached;
    if (isEmpty()) return "";
    // Built outside the lock and published once into the block, shared or
    // not: this string and every copy keep pointing at the same block.
    WzAnsiString ansi(*this, kCodePageSystem);
    std::lock_guard<std::mutex> lock(formLock(d));
    // Another reader was first: the local ansi frees its own bytes on return.
    if (char* cached = ansiForm(d); cached != WzAnsiString::emptyChars()) return cached;
    char* published = ansi.m_pchData;
    // The block owns the bytes from here on; resetting ansi keeps its destructor from freeing
    // them.
    ansi.m_pchData = WzAnsiString::emptyChars();
    std::atomic_ref<char*>(d->ansiString.m_pchData).store(published, std::memory_order_release);
    return published;
}

WzCodePageId WzString::ansiCodePage() const noexcept
{
    const WzStringData* d = m_pData;
    // Reports without converting: undefined until an 8-bit form exists.
    if (d == emptyBlock() || ansiForm(d) == WzAnsiString::emptyChars()) return kCodePageUndefined;
    return d->ansiString.codePage();
}

int WzString::ansiLength() const
{
    // ansiChars runs first because it creates the cached form whose length is read next.
    const char* p = ansiChars();
    return *p ? m_pData->ansiString.getLength() : 0;
}

int WzString::compare(const char* psz) const
{
    // Compared as unsigned bytes, so characters from 0x80 up sort after ASCII.
    const unsigned char* a = reinterpret_cast<const unsigned char*>(ansiChars());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int WzString::compare(const char16_t* psz) const
{
    const char16_t* a = chars();
    const char16_t* b = psz ? psz : u"";
    // Orders by the value of the 16-bit units, not by collation, and ends at the first zero.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int WzString::compare(const WzString& other) const
{
    return compare(other.chars());
}

int WzString::compareNoCase(const WzString& other) const
{
    return wz::platform::compareNoCase(chars(), other.chars());
}

bool WzString::equalsText(const char16_t* psz) const
{
    return compare(psz) == 0;
}

int WzString::find(char16_t ch) const
{
    return find(ch, 0);
}

int WzString::find(char16_t ch, int nStart) const
{
    const int len = getLength();
    if (nStart < 0) nStart = 0;
    if (nStart >= len) return -1;
    // Read directly, so this relies on the getLength call above having built the wide form; the
    // same holds in the methods below that use pData after getLength.
    const char16_t* p = m_pData->pData;
    for (int i = nStart; i < len; ++i)
        if (p[i] == ch) return i;
    return -1;
}

int WzString::findLast(char16_t ch) const
{
    const char16_t* p = chars();
    for (int i = m_pData->nDataLength - 1; i >= 0; --i)
        if (p[i] == ch) return i;
    return -1;
}

int WzString::find(const char16_t* pszSub) const
{
    return find(pszSub, 0);
}

int WzString::find(const char16_t* pszSub, int nStart) const
{
    const int len = getLength();
    if (nStart < 0) nStart = 0;
    if (nStart > len) return -1;
    const std::u16string_view text(m_pData->pData, static_cast<std::size_t>(len));
    const std::size_t r = text.find(pszSub ? pszSub : u"", static_cast<std::size_t>(nStart));
    return r == std::u16string_view::npos ? -1 : static_cast<int>(r);
}

int WzString::findOneOf(const char16_t* pszCharSet) const
{
    if (!pszCharSet || !*pszCharSet) return -1;
    const int len = getLength();
    const std::u16string_view text(m_pData->pData, static_cast<std::size_t>(len));
    const std::size_t r = text.find_first_of(pszCharSet);
    return r == std::u16string_view::npos ? -1 : static_cast<int>(r);
}

WzString WzString::mid(int nFirst, int nCount) const
{
    const int len = getLength();
    const bool fromStart = nFirst <= 0;
    if (nFirst < 0) nFirst = 0;
    if (nCount < 0) nCount = 0;
    if (nFirst > len) return WzString();
    if (static_cast<std::int64_t>(nFirst) + nCount > len) nCount = len - nFirst;
    if (fromStart && nCount == len) return *this;
    return WzString(m_pData->pData + nFirst, nCount);
}

WzString WzString::mid(int nFirst) const
{
    const std::int64_t count = static_cast<std::int64_t>(getLength()) - nFirst;
    return mid(nFirst, count > kMaxLength ? static_cast<int>(kMaxLength) : static_cast<int>(count));
}

WzString WzString::left(int nCount) const
{
    if (nCount < 0) nCount = 0;
    if (nCount >= getLength()) return *this;
    return WzString(m_pData->pData, nCount);
}

WzString WzString::right(int nCount) const
{
    if (nCount < 0) nCount = 0;
    const int len = getLength();
    if (nCount >= len) return *this;
    return WzString(m_pData->pData + len - nCount, nCount);
}

WzString WzString::spanExcluding(const char16_t* pszCharSet) const
{
    const int len = getLength();
    const std::u16string_view text(m_pData->pData, static_cast<std::size_t>(len));
    // Up to the first character of the set: a=b with the set = gives a. No match, or an empty or
    // null set, returns the whole text.
    const std::size_t r = pszCharSet && *pszCharSet ? text.find_first_of(pszCharSet) : std::u16string_view::npos;
    return left(r == std::u16string_view::npos ? len : static_cast<int>(r));
}

// ---------------------------------------------------------------------------
// WzString: writing

void WzString::concatInPlace(const char16_t* pch, int nLength)
{
    if (nLength <= 0) return;
    syncWideForm();
    WzStringData* d = m_pData;
    const int len = d->nDataLength;
    const int newLen = checkedLength(static_cast<std::int64_t>(len) + nLength);
    const std::int32_t refs = d->nRefs.load(std::memory_order_acquire);
    // In place needs a block of this string's own, or a locked one, with enough room.
    if (d != emptyBlock() && refs != kStaticCount && refs <= 1 && d->nAllocLength >= newLen) {
        std::memmove(d->pData + len, pch, static_cast<std::size_t>(nLength) * sizeof(char16_t));
        d->nDataLength = newLen;
        d->pData[newLen] = 0;
        d->ansiString.release();
        return;
    }
    // A block of this string's own that is too small grows geometrically; a
    // shared or constant one is left for a block of exactly the new length.
    const bool own = d != emptyBlock() && refs == 1;
    // An own block of 10 characters that gets 2 more needs 12 and is given room for 18.
    WzStringData* fresh = newBlock(newLen, own ? grownCapacity(newLen) : newLen);
    std::memcpy(fresh->pData, d->pData, static_cast<std::size_t>(len) * sizeof(char16_t));
    std::memcpy(fresh->pData + len, pch, static_cast<std::size_t>(nLength) * sizeof(char16_t));
    // Released after both copies, because pch may point into the old block.
    release();
    m_pData = fresh;
}

void WzString::concatCopy(const char16_t* pch1, int n1, const char16_t* pch2, int n2)
{
    const int newLen = checkedLength(static_cast<std::int64_t>(n1) + n2);
    // The old text goes first, so neither piece may come from this string; the operators below
    // call it on a new one.
    release();
    allocBuffer(newLen);
    if (newLen == 0) return;
    std::memcpy(m_pData->pData, pch1, static_cast<std::size_t>(n1) * sizeof(char16_t));
    std::memcpy(m_pData->pData + n1, pch2, static_cast<std::size_t>(n2) * sizeof(char16_t));
}

WzString& WzString::operator+=(const WzString& string)
{
    if (string.m_pData == m_pData) {
        // A separate copy, so that the source is neither the block being extended nor the one
        // being released.
        const WzString copy(string.chars(), string.getLength());
        concatInPlace(copy.m_pData->pData, copy.m_pData->nDataLength);
    } else {
        concatInPlace(string.chars(), string.getLength());
    }
    return *this;
}

WzString& WzString::operator+=(const char16_t* psz)
{
    concatInPlace(psz, wideLength(psz));
    return *this;
}

WzString& WzString::operator+=(char16_t ch)
{
    // A zero would otherwise become part of the text and end it early for readers that stop at the
    // terminator.
    if (ch != 0) concatInPlace(&ch, 1);
    return *this;
}

WzString& WzString::operator+=(const char* psz)
{
    const WzString wide(psz, kCodePageSystem);
    return *this += wide;
}

WzString operator+(const WzString& s1, const WzString& s2)
{
    WzString r;
    r.concatCopy(s1.chars(), s1.getLength(), s2.chars(), s2.getLength());
    return r;
}

WzString operator+(const WzString& s, const char16_t* psz)
{
    WzString r;
    r.concatCopy(s.chars(), s.getLength(), psz ? psz : u"", wideLength(psz));
    return r;
}

WzString operator+(const char16_t* psz, const WzString& s)
{
    WzString r;
    r.concatCopy(psz ? psz : u"", wideLength(psz), s.chars(), s.getLength());
    return r;
}

WzString operator+(const WzString& s, char16_t ch)
{
    WzString r;
    r.concatCopy(s.chars(), s.getLength(), &ch, 1);
    return r;
}

WzString operator+(char16_t ch, const WzString& s)
{
    WzString r;
    r.concatCopy(&ch, 1, s.chars(), s.getLength());
    return r;
}

int WzString::insert(int nIndex, char16_t ch)
{
    return insertText(nIndex, &ch, 1);
}

int WzString::insert(int nIndex, const char16_t* psz)
{
    const int n = wideLength(psz);
    if (n == 0) return getLength();
    return insertText(nIndex, psz, n);
}

int WzString::insertText(int nIndex, const char16_t* pch, int n)
{
    copyBeforeWrite();
    WzStringData* d = m_pData;
    const int len = d->nDataLength;
    const int newLen = checkedLength(static_cast<std::int64_t>(len) + n);
    // Positions outside the text are moved to its start or end instead of being refused.
    if (nIndex < 0) nIndex = 0;
    if (nIndex > len) nIndex = len;
    std::u16string inserted;
    // Shifting the tail would overwrite a source that lies in this block, so it is copied out
    // first.
    if (d->pData && overlaps(pch, d->pData, (static_cast<std::size_t>(d->nAllocLength) + 1) * sizeof(char16_t))) {
        inserted.assign(pch, static_cast<std::size_t>(n));
        pch = inserted.data();
    }
    if (d == emptyBlock() || d->nAllocLength < newLen) {
        WzStringData* fresh = newBlock(newLen);
        std::memcpy(fresh->pData, d->pData, static_cast<std::size_t>(len) * sizeof(char16_t));
        release();
        m_pData = d = fresh;
    }
    // abd with c at index 2: the d moves from 2 to 3, then c is written at 2. The terminator is
    // not part of the move and is set below.
    std::memmove(d->pData + nIndex + n, d->pData + nIndex, static_cast<std::size_t>(len - nIndex) * sizeof(char16_t));
    std::memcpy(d->pData + nIndex, pch, static_cast<std::size_t>(n) * sizeof(char16_t));
    d->nDataLength = newLen;
    d->pData[newLen] = 0;
    return newLen;
}

int WzString::removeChars(int nIndex, int nCount)
{
    const int len = getLength();
    if (nIndex < 0) nIndex = 0;
    if (nCount <= 0 || nIndex >= len) return len;
    if (nCount > len - nIndex) nCount = len - nIndex;
    copyBeforeWrite();
    WzStringData* d = m_pData;
    // The extra 1 carries the terminator along: taking 2 characters at index 1 from abcdef moves
    // def and its terminator, 6 - 1 - 2 + 1 = 4 units, giving adef.
    std::memmove(d->pData + nIndex, d->pData + nIndex + nCount,
                 static_cast<std::size_t>(len - nIndex - nCount + 1) * sizeof(char16_t));
    d->nDataLength = len - nCount;
    return d->nDataLength;
}

int WzString::remove(char16_t ch)
{
    if (find(ch) < 0) return 0;
    copyBeforeWrite();
    WzStringData* d = m_pData;
    const int len = d->nDataLength;
    int out = 0;
    for (int i = 0; i < len; ++i)
        if (d->pData[i] != ch) d->pData[out++] = d->pData[i];
    d->nDataLength = out;
    d->pData[out] = 0;
    return len - out;
}

int WzString::replace(char16_t chOld, char16_t chNew)
{
    if (chOld == chNew || find(chOld) < 0) return 0;
    copyBeforeWrite();
    WzStringData* d = m_pData;
    int count = 0;
    for (int i = 0; i < d->nDataLength; ++i)
        if (d->pData[i] == chOld) {
            d->pData[i] = chNew;
            ++count;
        }
    return count;
}

int WzString::replace(const char16_t* pszOld, const char16_t* pszNew)
{
    const int nOld = wideLength(pszOld);
    if (nOld == 0) return 0;
    const std::u16string oldText(pszOld, static_cast<std::size_t>(nOld));
    const std::u16string newText(pszNew ? pszNew : u"");
    // A view of the old characters: result must be finished before copyBeforeWrite, which may
    // release them.
    const std::u16string_view text(chars(), static_cast<std::size_t>(getLength()));
    std::u16string result;
    int count = 0;
    std::size_t pos = 0;
    for (std::size_t hit; (hit = text.find(oldText, pos)) != std::u16string_view::npos; pos = hit + oldText.size()) {
        result.append(text.substr(pos, hit - pos));
        result.append(newText);
        ++count;
        // Checked inside the loop too, so that growing replacements stop at the limit instead of
        // filling memory.
        checkedLength(static_cast<std::int64_t>(result.size()));
    }
    if (count == 0) return 0;
    result.append(text.substr(pos));
    const int newLen = checkedLength(static_cast<std::int64_t>(result.size()));
    copyBeforeWrite();
    if (newLen == 0) {
        clear();
        return count;
    }
    allocBeforeWrite(newLen);
    std::memcpy(m_pData->pData, result.data(), static_cast<std::size_t>(newLen) * sizeof(char16_t));
    m_pData->nDataLength = newLen;
    m_pData->pData[newLen] = 0;
    return count;
}

void WzString::setAt(int nIndex, char16_t ch)
{
    // Unlike charAt, the length itself is refused, as writing there would replace the terminator.
    if (nIndex < 0 || nIndex >= getLength()) throw WzError_InvalidIndex();
    copyBeforeWrite();
    m_pData->pData[nIndex] = ch;
}

WzString& WzString::makeUpper()
{
    if (getLength() == 0) return *this;
    // Detached first because the platform call changes the characters where they are; the length
    // passed in stays the string's length.
    copyBeforeWrite();
    wz::platform::makeUpper(m_pData->pData, m_pData->nDataLength);
    return *this;
}

WzString& WzString::makeLower()
{
    if (getLength() == 0) return *this;
    copyBeforeWrite();
    wz::platform::makeLower(m_pData->pData, m_pData->nDataLength);
    return *this;
}

namespace {

template <class Pred>
int trailingRun(const char16_t* p, int len, Pred pred)
{
    // Returns how many characters to keep: for ab followed by two matches, 2.
    int i = len;
    while (i > 0 && pred(p[i - 1])) --i;
    return i;
}

template <class Pred>
int leadingRun(const char16_t* p, int len, Pred pred)
{
    int i = 0;
    while (i < len && pred(p[i])) ++i;
    return i;
}

bool inSet(const char16_t* set, char16_t ch)
{
    // The terminator ends the set, so a zero character is never in it.
    for (; *set; ++set)
        if (*set == ch) return true;
    return false;
}

} // namespace

void WzString::cutTo(int nNewLength)
{
    // Callers pass a length below the current one. The text is then not empty, so copyBeforeWrite
    // leaves a block of this string's own and the writes do not reach the shared empty block.
    copyBeforeWrite();
    m_pData->nDataLength = nNewLength;
    m_pData->pData[nNewLength] = 0;
}

void WzString::dropFront(int nCount)
{
    copyBeforeWrite();
    WzStringData* d = m_pData;
    // nDataLength - nCount + 1 units move, the terminator with them; source and target can
    // overlap, hence memmove.
    std::memmove(d->pData, d->pData + nCount, static_cast<std::size_t>(d->nDataLength - nCount + 1) * sizeof(char16_t));
    d->nDataLength -= nCount;
}

WzString& WzString::trimRight()
{
    const int len = getLength();
    const int keep = trailingRun(m_pData->pData, len, wz::platform::isWideSpace);
    if (keep < len) cutTo(keep);
    return *this;
}

WzString& WzString::trimRight(char16_t chTarget)
{
    const int len = getLength();
    const int keep = trailingRun(m_pData->pData, len, [chTarget](char16_t c) { return c == chTarget; });
    if (keep < len) cutTo(keep);
    return *this;
}

WzString& WzString::trimRight(const char16_t* pszTargets)
{
    if (!pszTargets || !*pszTargets) return *this;
    const int len = getLength();
    const int keep = trailingRun(m_pData->pData, len, [pszTargets](char16_t c) { return inSet(pszTargets, c); });
    if (keep < len) cutTo(keep);
    return *this;
}

WzString& WzString::trimLeft()
{
    const int skip = leadingRun(chars(), getLength(), wz::platform::isWideSpace);
    if (skip > 0) dropFront(skip);
    return *this;
}

WzString& WzString::trimLeft(char16_t chTarget)
{
    const int skip = leadingRun(chars(), getLength(), [chTarget](char16_t c) { return c == chTarget; });
    if (skip > 0) dropFront(skip);
    return *this;
}

WzString& WzString::trimLeft(const char16_t* pszTargets)
{
    if (!pszTargets || !*pszTargets) return *this;
    const int skip = leadingRun(chars(), getLength(), [pszTargets](char16_t c) { return inSet(pszTargets, c); });
    if (skip > 0) dropFront(skip);
    return *this;
}

void WzString::clear()
{
    WzStringData* d = m_pData;
    if (d == emptyBlock()) return;
    if (d->pData && d->nDataLength == 0 && d->ansiString.isSharedEmpty()) return;
    if (d->nRefs.load(std::memory_order_acquire) == kLockedCount) {
        // A locked block keeps its buffer; syncWideForm makes sure there is one to write the
        // terminator into.
        syncWideForm();
        d->ansiString.release();
        d->nDataLength = 0;
        d->pData[0] = 0;
        return;
    }
    release();
}

WzString& WzString::format(const char16_t* pszFormat, ...)
{
    va_list args;
    va_start(args, pszFormat);
    try {
        formatV(pszFormat, args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    return *this;
}

WzString& WzString::formatV(const char16_t* pszFormat, va_list argList)
{
    std::u16string text;
    va_list args;
    // A local copy, for the same reason as in the 8-bit formatV: formatInto takes its address, and
    // the caller's list stays unread.
    va_copy(args, argList);
    try {
        wz::detail::formatInto(text, pszFormat, &args);
    } catch (...) {
        va_end(args);
        throw;
    }
    va_end(args);
    assignCopy(text.data(), checkedLength(static_cast<std::int64_t>(text.size())));
    return *this;
}

char16_t* WzString::writableBuffer(int nMinBufLength)
{
    if (nMinBufLength < 0) nMinBufLength = 0;
    syncWideForm();
    WzStringData* d = m_pData;
    const std::int32_t refs = d->nRefs.load(std::memory_order_acquire);
    // The empty block is handed out when no room is asked for and must not be written to; a
    // constant, shared or short block is replaced by an own one with the same text.
    const bool mustMove = d == emptyBlock() ? nMinBufLength > 0
                                            : (refs == kStaticCount || refs > 1 || d->nAllocLength < nMinBufLength);
    if (mustMove) {
        const int len = d->nDataLength;
        WzStringData* fresh = newBlock(nMinBufLength > len ? nMinBufLength : len);
        std::memcpy(fresh->pData, d->pData, (static_cast<std::size_t>(len) + 1) * sizeof(char16_t));
        // newBlock took the requested room as the length, so the real one is set again.
        fresh->nDataLength = len;
        release();
        m_pData = d = fresh;
    }
    // The caller may write through the pointer, which would leave the cached 8-bit text out of
    // date.
    if (d != emptyBlock()) d->ansiString.release();
    return d->pData;
}

void WzString::commitBuffer(int nNewLength)
{
    WzStringData* d = m_pData;
    if (d == emptyBlock()) {
        // Nothing may have been written into the shared empty text.
        if (nNewLength > 0) throw WzError_InvalidIndex();
        return;
    }
    copyBeforeWrite();
    d = m_pData;
    if (d == emptyBlock()) return;
    // Negative means up to the first zero, searched within the allocated room; with no zero there
    // the whole room counts.
    if (nNewLength < 0) {
        int n = 0;
        while (n < d->nAllocLength && d->pData[n]) ++n;
        nNewLength = n;
    }
    // nAllocLength leaves out the terminator, so a length equal to it still has room for one.
    if (nNewLength > d->nAllocLength) throw WzError_InvalidIndex();
    d->nDataLength = nNewLength;
    d->pData[nNewLength] = 0;
}

char16_t* WzString::getBufferSetLength(int nNewLength)
{
    if (nNewLength < 0) nNewLength = 0;
    char16_t* p = writableBuffer(nNewLength);
    if (m_pData == emptyBlock()) return p;
    m_pData->nDataLength = nNewLength;
    p[nNewLength] = 0;
    return p;
}

char16_t* WzString::lockBuffer()
{
    // writableBuffer first gives the string a block of its own; the count of -1 then makes later
    // copies duplicate the text, so writes through the returned pointer do not reach other
    // strings.
    char16_t* p = writableBuffer(0);
    if (m_pData != emptyBlock()) m_pData->nRefs.store(kLockedCount, std::memory_order_release);
    return p;
}

void WzString::unlockBuffer()
{
    // Back to 1, a single owner, since a locked block is not shared. The address test is needed
    // because the empty block has the same count and must keep it.
    if (m_pData != emptyBlock() && m_pData->nRefs.load(std::memory_order_acquire) == kLockedCount)
        m_pData->nRefs.store(1, std::memory_order_release);
}

// ---------------------------------------------------------------------------
// WzConstString

WzConstString::WzConstString(const char16_t* pszText) noexcept
    : WzString(StaticTag{}, &m_staticData),
      m_staticData{{kStaticCount}, wideLength(pszText), wideLength(pszText),
                   const_cast<char16_t*>(pszText ? pszText : g_emptyWide), WzAnsiString()}
{
}

// ---------------------------------------------------------------------------
// Conversion of wide text to 8-bit text

WzAnsiString::WzAnsiString(const WzString& source, WzCodePageId codePage) : m_pchData(emptyChars())
{
    const WzStringData* d = source.getData();
    const WzAnsiString& cached = d->ansiString;
    const bool hasCache = WzString::ansiForm(d) != emptyChars();
    // A cached form fits when the code pages agree or either is 0, which accepts what is there.
    if (hasCache && (cached.codePage() == codePage || cached.codePage() == 0 || codePage == 0)) {
        *this = cached;
        return;
    }
    const int len = source.getLength();
    std::string bytes;
    if (len > 0) WzCharMapper::wideToMultiByte(codePage, source.chars(), len, bytes);
    assignCopy(bytes.data(), checkedLength(static_cast<std::int64_t>(bytes.size())));
    // Also run for an empty result, which then gets a buffer of its own that remembers the page.
    setCodePage(codePage);
}
