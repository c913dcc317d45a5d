#pragma once
// The one dynamic array of the system: a single pointer to elements kept in a
// reference-counted buffer that copies share until one of them writes.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

#include "runtime/objects/WzRxObject.h"

// Header in front of every array's elements.
struct alignas(16) WzArrayBuffer
{
    std::atomic<std::int32_t> m_nRefCounter;
    std::int32_t m_nGrowBy;
    std::uint32_t m_nAllocated;
    std::uint32_t m_nLength;

    // Shared by every array that has no elements of its own; never freed.
    static WzArrayBuffer g_empty_array_buffer;

    void addref() noexcept { m_nRefCounter.fetch_add(1, std::memory_order_relaxed); }
    bool isShared() const noexcept { return m_nRefCounter.load(std::memory_order_acquire) > 1; }
};
static_assert(sizeof(WzArrayBuffer) == 16);

// Array failures are raised out of line so this header stays free of the error
// classes: 28 becomes WzError_InvalidIndex, anything else a plain WzError.
[[noreturn]] void wzThrowArrayError(WzResult code);

// Elements copied and moved as raw memory, never constructed or destroyed; the
// block may be enlarged in place.
template <class T>
class WzMemoryAllocator
{
public:
    static_assert(std::is_trivially_copyable_v<T>, "raw-memory elements must be trivially copyable");
    static constexpr bool kReallocInPlace = true;

    static void copyConstruct(T* pDst, const T* pSrc, std::uint32_t n)
    {
        if (n) std::memcpy(static_cast<void*>(pDst), static_cast<const void*>(pSrc), std::size_t(n) * sizeof(T));
    }
    static void constructFill(T* pDst, std::uint32_t n, const T& value)
    {
        // Bytes in one memset; wider elements in a forward loop the compiler
        // can vectorise.
        if constexpr (sizeof(T) == 1)
        {
            unsigned char byte;
            std::memcpy(&byte, &value, 1);
            if (n) std::memset(static_cast<void*>(pDst), byte, n);
        }
        else
        {
            const T v = value;
            for (std::uint32_t i = 0; i < n; ++i) pDst[i] = v;
        }
    }
    static void defaultConstruct(T* pDst, std::uint32_t n)
    {
        if (n) std::memset(static_cast<void*>(pDst), 0, std::size_t(n) * sizeof(T));
    }
    static void destroy(T*, std::uint32_t) noexcept {}
    // Overlapping move inside one buffer.
    static void move(T* pDst, const T* pSrc, std::uint32_t n)
    {
        if (n) std::memmove(static_cast<void*>(pDst), static_cast<const void*>(pSrc), std::size_t(n) * sizeof(T));
    }
};

// Elements with constructors and destructors: copy-constructed into new blocks,
// assigned one by one when moved inside a block, destroyed last to first.
template <class T>
class WzObjectsAllocator
{
public:
    static constexpr bool kReallocInPlace = false;

    static void copyConstruct(T* pDst, const T* pSrc, std::uint32_t n)
    {
        std::uint32_t i = 0;
        try
        {
            for (; i < n; ++i) ::new (static_cast<void*>(pDst + i)) T(pSrc[i]);
        }
        catch (...)
        {
            destroy(pDst, i);
            throw;
        }
    }
    static void constructFill(T* pDst, std::uint32_t n, const T& value)
    {
        std::uint32_t i = n;
        try
        {
            while (i) { ::new (static_cast<void*>(pDst + i - 1)) T(value); --i; }
        }
        catch (...)
        {
            // Slots i..n-1 were built; take them down last to first.
            for (std::uint32_t k = n; k > i; --k) pDst[k - 1].~T();
            throw;
        }
    }
    static void defaultConstruct(T* pDst, std::uint32_t n)
    {
        std::uint32_t i = 0;
        try
        {
            for (; i < n; ++i) ::new (static_cast<void*>(pDst + i)) T();
        }
        catch (...)
        {
            destroy(pDst, i);
            throw;
        }
    }
    static void destroy(T* p, std::uint32_t n) noexcept
    {
        while (n) p[--n].~T();
    }
    static void move(T* pDst, const T* pSrc, std::uint32_t n)
    {
        if (pDst == pSrc || !n) return;
        if (pDst > pSrc && pDst < pSrc + n)
            for (std::uint32_t i = n; i > 0; --i) pDst[i - 1] = pSrc[i - 1];
        else
            for (std::uint32_t i = 0; i < n; ++i) pDst[i] = pSrc[i];
    }
};

template <class T>
using WzDefaultArrayAllocator =
    std::conditional_t<std::is_trivially_copyable_v<T>, WzMemoryAllocator<T>, WzObjectsAllocator<T>>;

template <class T, class A = WzDefaultArrayAllocator<T>>
class WzArray
{
    static_assert(alignof(T) <= alignof(WzArrayBuffer), "element alignment above the header's");

public:
    using value_type = T;
    using size_type = std::uint32_t;
    using iterator = T*;
    using const_iterator = const T*;

    WzArray() noexcept : m_pData(emptyData()) { buffer()->addref(); }
    // A private buffer with the given capacity and growth step.
    explicit WzArray(size_type physicalLength, int growLength = 8)
    {
        WzArrayBuffer* pBuf = allocate(physicalLength);
        pBuf->m_nGrowBy = growLength;
        m_pData = dataOf(pBuf);
    }
    WzArray(const WzArray& o) noexcept : m_pData(o.m_pData) { buffer()->addref(); }
    WzArray(WzArray&& o) noexcept : m_pData(o.m_pData)
    {
        o.m_pData = emptyData();
        o.buffer()->addref();
    }
    ~WzArray() { releaseBuffer(buffer()); }

    WzArray& operator=(const WzArray& o) noexcept { return assign(o); }
    WzArray& operator=(WzArray&& o) noexcept
    {
        if (this != &o) std::swap(m_pData, o.m_pData);
        return *this;
    }
    // Shares the other buffer: its count is raised before the own one drops, so
    // assigning an array to itself is harmless.
    WzArray& assign(const WzArray& o) noexcept
    {
        WzArrayBuffer* pOld = buffer();
        o.buffer()->addref();
        m_pData = o.m_pData;
        releaseBuffer(pOld);
        return *this;
    }

    // --- reading -----------------------------------------------------------
    size_type length() const noexcept { return buffer()->m_nLength; }
    size_type size() const noexcept { return length(); }
    size_type logicalLength() const noexcept { return length(); }
    size_type physicalLength() const noexcept { return buffer()->m_nAllocated; }
    int growLength() const noexcept { return buffer()->m_nGrowBy; }
    bool isEmpty() const noexcept { return length() == 0; }
    bool empty() const noexcept { return isEmpty(); }
    // Number of arrays sharing the buffer (the empty buffer's count is large).
    std::int32_t bufferReferenceCount() const noexcept
    {
        return buffer()->m_nRefCounter.load(std::memory_order_acquire);
    }

    const T& getAt(size_type i) const { checkIndex(i); return m_pData[i]; }
    const T& operator[](size_type i) const { return getAt(i); }
    const T& first() const { return getAt(0); }
    const T& last() const { checkIndex(length() - 1); return m_pData[length() - 1]; }
    // Read-only view; the pointer stays valid until this array is modified.
    const T* asArrayPtr() const noexcept { return length() ? m_pData : nullptr; }
    const T* getPtr() const noexcept { return asArrayPtr(); }
    const T* begin() const noexcept { return m_pData; }
    const T* end() const noexcept { return m_pData + length(); }

    bool contains(const T& v, size_type start = 0) const { return find(v, start) != size_type(-1); }
    // Index of the first element equal to v at or after start, or 0xFFFFFFFF.
    size_type find(const T& v, size_type start = 0) const
    {
        for (size_type i = start; i < length(); ++i)
            if (m_pData[i] == v) return i;
        return size_type(-1);
    }
    bool operator==(const WzArray& o) const
    {
        if (length() != o.length()) return false;
        for (size_type i = 0; i < length(); ++i)
            if (!(m_pData[i] == o.m_pData[i])) return false;
        return true;
    }

    // --- writing -----------------------------------------------------------
    T& writableAt(size_type i) { checkIndex(i); detach(); return m_pData[i]; }
    T& at(size_type i) { return writableAt(i); }
    T& operator[](size_type i) { return writableAt(i); }
    WzArray& setAt(size_type i, const T& v) { writableAt(i) = v; return *this; }

    T* beginWritable()
    {
        if (!length()) return nullptr;
        detach();
        return m_pData;
    }
    T* endWritable()
    {
        if (!length()) return nullptr;
        detach();
        return m_pData + length();
    }
    T* asArrayPtr() { return beginWritable(); }

    // Copy-on-write step: a shared buffer becomes private.
    void detach()
    {
        if (buffer()->isShared()) copyBuffer(physicalLength(), false, false);
    }

    // Appends and returns the new element's index.
    size_type append(const T& v)
    {
        const size_type n = length();
        insertAt(n, v);
        return n;
    }
    size_type append() { const size_type n = length(); setLogicalLength(checkedAdd(n, 1)); return n; }
    void push_back(const T& v) { append(v); }
    WzArray& append(const WzArray& o)
    {
        if (o.length()) insertRange(m_pData + length(), o.begin(), o.end());
        return *this;
    }

    WzArray& insertAt(size_type index, const T& value)
    {
        const size_type len = length();
        if (index > len) wzThrowArrayError(28);
        const size_type n = checkedAdd(len, 1);
        if (index == len) return resize(n, value);
        Holder holder(isOutside(&value));
        makeRoom(n, holder);
        // The value as it was when the call began, wherever it lies.
        T saved(value);
        A::defaultConstruct(m_pData + len, 1);
        ++buffer()->m_nLength;
        A::move(m_pData + index + 1, m_pData + index, len - index);
        m_pData[index] = saved;
        return *this;
    }

    // Inserts [first, last) before the element at pos (an address in this array).
    WzArray& insertRange(const T* pos, const T* first, const T* last)
    {
        const size_type len = length();
        const std::uintptr_t uPos = reinterpret_cast<std::uintptr_t>(pos);
        const std::uintptr_t uBeg = reinterpret_cast<std::uintptr_t>(m_pData);
        std::uintptr_t i = len ? (uPos - uBeg) / sizeof(T) : 0;
        if ((len && uPos < uBeg) || i > len || last < first) wzThrowArrayError(5);
        if (first == last) return *this;
        const std::uint64_t count64 = std::uint64_t(last - first);
        if (count64 > 0xFFFFFFFFull) wzThrowArrayError(9);
        const size_type count = size_type(count64);
        const size_type n = checkedAdd(len, count);
        const bool inside = len && first >= m_pData && first < m_pData + len;
        Holder holder(!inside);
        makeRoom(n, holder);
        A::copyConstruct(m_pData + len, first, count);
        buffer()->m_nLength = n;
        if (i != len) std::rotate(m_pData + i, m_pData + len, m_pData + n);
        return *this;
    }

    WzArray& removeAt(size_type index)
    {
        checkIndex(index);
        detach();
        const size_type len = length();
        A::move(m_pData + index, m_pData + index + 1, len - index - 1);
        A::destroy(m_pData + len - 1, 1);
        --buffer()->m_nLength;
        return *this;
    }
    WzArray& removeFirst() { return removeAt(0); }
    WzArray& removeLast() { return removeAt(length() - 1); }
    // Removes the first element equal to v; false when there is none.
    bool remove(const T& v, size_type start = 0)
    {
        const size_type i = find(v, start);
        if (i == size_type(-1)) return false;
        removeAt(i);
        return true;
    }

    // Removes elements first..last inclusive.
    WzArray& removeRange(size_type first, size_type last)
    {
        const size_type len = length();
        if (first >= len || last < first || last >= len) wzThrowArrayError(28);
        detach();
        const size_type count = last - first + 1;
        A::move(m_pData + first, m_pData + last + 1, len - last - 1);
        A::destroy(m_pData + len - count, count);
        buffer()->m_nLength = len - count;
        return *this;
    }
    // Address form of removeRange(from, to - 1); returns the element after the
    // removed ones, null for an array left empty.
    T* erase(const T* from, const T* to)
    {
        const std::uintptr_t uBeg = reinterpret_cast<std::uintptr_t>(m_pData);
        const std::uintptr_t uFrom = reinterpret_cast<std::uintptr_t>(from);
        const std::uintptr_t uTo = reinterpret_cast<std::uintptr_t>(to);
        if (from != to)
        {
            if (uFrom < uBeg || uTo < uBeg) wzThrowArrayError(28);
            const std::uintptr_t f = (uFrom - uBeg) / sizeof(T);
            const std::uintptr_t t = (uTo - uBeg) / sizeof(T);
            if (f >= length() || t == 0 || t - 1 >= length()) wzThrowArrayError(28);
            removeRange(size_type(f), size_type(t - 1));
            return length() ? m_pData + f : nullptr;
        }
        return length() ? const_cast<T*>(from) : nullptr;
    }
    WzArray& clear()
    {
        if (length()) removeRange(0, length() - 1);
        return *this;
    }

    // New elements are copies of value, which may be an element of this array.
    WzArray& resize(size_type n, const T& value)
    {
        const size_type len = length();
        if (n <= len) return setLogicalLength(n);
        {
            Holder holder(isOutside(&value));
            makeRoom(n, holder);
            A::constructFill(m_pData + len, n - len, value);
            buffer()->m_nLength = n;
        }
        return *this;
    }
    // New elements: plain ones zeroed, objects default-constructed.
    WzArray& setLogicalLength(size_type n)
    {
        const size_type len = length();
        // Nothing is written for the same length: the buffer may be shared
        // (the empty one by every empty array) and read by other threads.
        if (n == len) return *this;
        if (n > len)
        {
            if (buffer()->isShared())
                copyBuffer(n, false, false);
            else if (physicalLength() < n)
                copyBuffer(n, true, false);
            A::defaultConstruct(m_pData + len, n - len);
        }
        else
        {
            if (buffer()->isShared())
            {
                copyBuffer(n, false, false);
                return *this;
            }
            A::destroy(m_pData + n, len - n);
        }
        buffer()->m_nLength = n;
        return *this;
    }
    WzArray& resize(size_type n) { return setLogicalLength(n); }
    WzArray& reserve(size_type n)
    {
        if (n > physicalLength()) copyBuffer(n, !buffer()->isShared(), true);
        return *this;
    }
    WzArray& setPhysicalLength(size_type n) { return reserve(n); }

    void swap(WzArray& o) noexcept { std::swap(m_pData, o.m_pData); }

    // The single reallocation primitive: a buffer of the capacity the growth
    // rule gives for n, holding the first min(length, n) elements.
    void copyBuffer(size_type n, bool bInPlace, bool bExact)
    {
        WzArrayBuffer* pOld = buffer();
        // The shared empty buffer keeps its length 0 and is never reallocated;
        // reading it as 0 here lets the optimiser see that too.
        const size_type len = isEmptyBuffer(pOld) ? 0 : pOld->m_nLength;
        const size_type keep = std::min(len, n);
        const size_type cap = newCapacity(n, len, pOld->m_nGrowBy, bExact);
        if (bInPlace && A::kReallocInPlace && len > 0)
        {
            void* p = std::realloc(static_cast<void*>(pOld), byteSize(cap));
            if (!p) wzThrowArrayError(9);
            WzArrayBuffer* pBuf = static_cast<WzArrayBuffer*>(p);
            pBuf->m_nAllocated = cap;
            pBuf->m_nLength = keep;
            m_pData = dataOf(pBuf);
            return;
        }
        WzArrayBuffer* pBuf = allocate(cap);
        pBuf->m_nGrowBy = pOld->m_nGrowBy;
        try
        {
            A::copyConstruct(dataOf(pBuf), m_pData, keep);
        }
        catch (...)
        {
            std::free(pBuf);
            throw;
        }
        pBuf->m_nLength = keep;
        m_pData = dataOf(pBuf);
        releaseBuffer(pOld);
    }

private:
    // Keeps a buffer alive while an argument that points into it is in use.
    struct Holder
    {
        explicit Holder(bool outside) noexcept : m_bOutside(outside)
        {
            if (!outside)
            {
                m_pHeld = &WzArrayBuffer::g_empty_array_buffer;
                m_pHeld->addref();
            }
        }
        ~Holder() { if (m_pHeld) WzArray::releaseBuffer(m_pHeld); }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;
        bool m_bOutside;
        WzArrayBuffer* m_pHeld = nullptr;
    };

    // Room for n elements, as growth does for resize and insertion.
    void makeRoom(size_type n, Holder& holder)
    {
        if (buffer()->isShared())
            copyBuffer(n, false, false);
        else if (physicalLength() < n)
        {
            if (!holder.m_bOutside)
            {
                WzArrayBuffer* pCur = buffer();
                pCur->addref();
                releaseBuffer(holder.m_pHeld);
                holder.m_pHeld = pCur;
            }
            copyBuffer(n, holder.m_bOutside, false);
        }
    }

    bool isOutside(const T* p) const noexcept
    {
        const std::uintptr_t u = reinterpret_cast<std::uintptr_t>(p);
        return u < reinterpret_cast<std::uintptr_t>(m_pData) ||
               u > reinterpret_cast<std::uintptr_t>(m_pData + length());
    }

    void checkIndex(size_type i) const
    {
        if (i >= length()) wzThrowArrayError(28);
    }
    static size_type checkedAdd(size_type a, size_type b)
    {
        const std::uint64_t s = std::uint64_t(a) + b;
        if (s > 0xFFFFFFFFull) wzThrowArrayError(9);
        return size_type(s);
    }

    // Largest element count whose block (header and slots) fits in 32 bits.
    static constexpr std::uint64_t kMaxElements = (0xFFFFFFFFull - sizeof(WzArrayBuffer)) / sizeof(T);

    static size_type newCapacity(size_type n, size_type len, std::int32_t growBy, bool bExact)
    {
        if (std::uint64_t(n) > kMaxElements) wzThrowArrayError(9);
        std::uint64_t cap;
        if (bExact)
            cap = n;
        else if (growBy > 0)
            cap = (std::uint64_t(n) + std::uint64_t(growBy) - 1) / std::uint64_t(growBy) * std::uint64_t(growBy);
        else
        {
            cap = std::uint64_t(len) + std::uint64_t(len) * std::uint64_t(-std::int64_t(growBy)) / 100;
            if (cap < n) cap = n;
        }
        // Growth beyond the block limit falls back to what still fits.
        if (cap > kMaxElements) cap = kMaxElements;
        return size_type(cap);
    }
    static std::size_t byteSize(size_type cap) { return sizeof(WzArrayBuffer) + std::size_t(cap) * sizeof(T); }

    static WzArrayBuffer* allocate(size_type cap)
    {
        if (std::uint64_t(cap) > kMaxElements) wzThrowArrayError(9);
        void* p = std::malloc(byteSize(cap));
        if (!p) wzThrowArrayError(9);
        WzArrayBuffer* pBuf = ::new (p) WzArrayBuffer;
        pBuf->m_nRefCounter.store(1, std::memory_order_relaxed);
        pBuf->m_nGrowBy = -200;
        pBuf->m_nAllocated = cap;
        pBuf->m_nLength = 0;
        return pBuf;
    }
    static void releaseBuffer(WzArrayBuffer* pBuf) noexcept
    {
        if (pBuf->m_nRefCounter.fetch_sub(1, std::memory_order_acq_rel) == 1 && !isEmptyBuffer(pBuf))
        {
            A::destroy(dataOf(pBuf), pBuf->m_nLength);
            std::free(pBuf);
        }
    }

    static T* dataOf(WzArrayBuffer* pBuf) noexcept { return reinterpret_cast<T*>(pBuf + 1); }
    static T* emptyData() noexcept { return dataOf(&WzArrayBuffer::g_empty_array_buffer); }
    static bool isEmptyBuffer(const WzArrayBuffer* pBuf) noexcept { return pBuf == &WzArrayBuffer::g_empty_array_buffer; }
    WzArrayBuffer* buffer() const noexcept { return reinterpret_cast<WzArrayBuffer*>(m_pData) - 1; }

    T* m_pData;
};
