#pragma once
// The recorded display list of one drawable: a singly linked list of
// records, each one primitive or one change of traits in copies it owns,
// played into any conveyor geometry and context as often as a view needs.
// Records and their arrays come from the record pool, metafiles from the
// metafile pool (the graphics interface module's record allocators).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzGiConveyorGeometry;
class WzGiConveyorContext;

// The two pools: allocate throws WzError 9 when no block comes, and 255
// while the graphics interface module (which owns the pools) is not loaded.
void* wzGiRecordAlloc(std::size_t nBytes);
void wzGiRecordFree(void* pBlock) noexcept;
void* wzGiMetafileAlloc(std::size_t nBytes);
void wzGiMetafileFree(void* pBlock) noexcept;

class WzGiGeometryMetafile : public WzRxObject
{
protected:
    // Declared first so the class's virtual table is made with its members,
    // in the library above the database, not with its descriptor.
    ~WzGiGeometryMetafile() override;

    WZ_RX_DECLARE_MEMBERS(WzGiGeometryMetafile)

    class Record
    {
    public:
        Record() = default;
        Record(const Record&) = delete;
        Record& operator=(const Record&) = delete;
        virtual ~Record() = default;
        virtual void play(WzGiConveyorGeometry& geometry, WzGiConveyorContext& context) const = 0;
        virtual std::uint64_t memoryUsage() const = 0;

        Record* m_pNext = nullptr;
    };

    // A new empty metafile from the metafile pool.
    static WzSmartPtr<WzGiGeometryMetafile> create();

    void addReference() override;
    void releaseReference() override;
    std::uint32_t referenceCount() const override { return m_refs.load(std::memory_order_acquire); }

    void play(WzGiConveyorGeometry& geometry, WzGiConveyorContext& context) const;
    // Deletes every record in list order.
    void clear();
    virtual std::uint64_t memoryUsage() const;
    Record* firstRecord() const noexcept { return m_pFirst; }
    // The link the next record after the last one goes into.
    Record** firstLink() noexcept { return &m_pFirst; }
    std::uint32_t recordCount() const noexcept;

    // Pool storage.
    static void* operator new(std::size_t n) { return wzGiMetafileAlloc(n); }
    static void operator delete(void* p) noexcept { wzGiMetafileFree(p); }

protected:
    WzGiGeometryMetafile() = default;

private:
    Record* m_pFirst = nullptr;
    // Atomic: the workers of a multithreaded regeneration let go of one
    // metafile at once (the node that replaces it, the vectorizer that
    // recorded it).
    std::atomic<std::uint32_t> m_refs{1};
};

using WzGiGeometryMetafilePtr = WzSmartPtr<WzGiGeometryMetafile>;

// The base of every record the metafiler makes: pool storage, optionally
// with a tail of arrays in the same block.
class CBaseRecord : public WzGiGeometryMetafile::Record
{
public:
    static void* operator new(std::size_t n) { return wzGiRecordAlloc(n); }
    static void* operator new(std::size_t n, std::size_t extra);
    static void operator delete(void* p) noexcept { wzGiRecordFree(p); }
    static void operator delete(void* p, std::size_t) noexcept { wzGiRecordFree(p); }
};

// Pool arrays that grow: the metafiler's buffers and the records' copies.
// Elements are trivially copyable.
template <class T>
class WzGiPoolArray
{
public:
    WzGiPoolArray() = default;
    WzGiPoolArray(const WzGiPoolArray&) = delete;
    WzGiPoolArray& operator=(const WzGiPoolArray&) = delete;
    ~WzGiPoolArray() { wzGiRecordFree(m_p); }

    std::uint32_t size() const noexcept { return m_n; }
    bool empty() const noexcept { return m_n == 0; }
    const T* data() const noexcept { return m_p; }
    T* data() noexcept { return m_p; }
    const T& operator[](std::uint32_t i) const noexcept { return m_p[i]; }
    void clear() noexcept { m_n = 0; }
    // Keeps the storage; WzError 9 (the array emptied) when it cannot grow.
    void append(const T* p, std::uint32_t n);
    void push(const T& v) { append(&v, 1); }

private:
    T* m_p = nullptr;
    std::uint32_t m_n = 0;
    std::uint32_t m_cap = 0;
};

void wzGiPoolArrayOverflow();

template <class T>
void WzGiPoolArray<T>::append(const T* p, std::uint32_t n)
{
    if (!n) return;
    if (std::uint64_t(m_n) + n > m_cap)
    {
        std::uint64_t cap = m_cap ? m_cap : 16;
        while (cap < std::uint64_t(m_n) + n) cap *= 2;
        if (cap * sizeof(T) > 0x7FFFFFFFull)
        {
            m_n = 0;
            wzGiPoolArrayOverflow();
        }
        T* q = nullptr;
        try
        {
            q = static_cast<T*>(wzGiRecordAlloc(std::size_t(cap) * sizeof(T)));
        }
        catch (...)
        {
            m_n = 0;
            throw;
        }
        for (std::uint32_t i = 0; i < m_n; ++i) q[i] = m_p[i];
        wzGiRecordFree(m_p);
        m_p = q;
        m_cap = std::uint32_t(cap);
    }
    for (std::uint32_t i = 0; i < n; ++i) m_p[m_n + i] = p[i];
    m_n += n;
}
