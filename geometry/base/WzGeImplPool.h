#pragma once
// Per-class pools of geometry implementation objects. Entities are created and
// destroyed in very large numbers, so their storage is recycled through a free
// list instead of going back to the heap.
//
// A pooled implementation class names its pool with WZ_GE_POOLED_IMPL(Class):
// `new Class(...)` then takes a node from that class's pool, deleting it returns
// the node, and a constructor that throws gives the node back by itself.

#include <cstddef>
#include <cstdint>
#include <mutex>

class WzGeImplPool
{
public:
    // The pool of implementation class T, created on first use.
    template <class T>
    static WzGeImplPool& instance();

    // Storage for one implementation of at most the pool's size, taken from the
    // free list or else from the heap (WzError 9 "Out of memory" when the heap
    // has none).
    void* allocate(std::size_t size);
    // Returns the storage of an implementation to the free list; null does nothing.
    void release(void* pImpl) noexcept;

    std::int32_t inUseCount() const;
    std::int32_t freeCount() const;
    std::size_t implSize() const noexcept { return m_implSize; }

    // Frees the free nodes of every pool; nodes in use are untouched.
    static void releaseFreeNodes() noexcept;

    WzGeImplPool(const WzGeImplPool&) = delete;
    WzGeImplPool& operator=(const WzGeImplPool&) = delete;

private:
    struct alignas(std::max_align_t) Node
    {
        Node* prev;
        Node* next;
    };

    explicit WzGeImplPool(std::size_t implSize) noexcept : m_implSize(implSize) {}
    ~WzGeImplPool() = delete; // pools live until the process ends
    static WzGeImplPool* create(std::size_t implSize);
    void freeFreeNodes() noexcept;

    Node* m_inUseHead = nullptr;
    Node* m_freeHead = nullptr;
    std::int32_t m_inUseCount = 0;
    std::int32_t m_freeCount = 0;
    mutable std::mutex m_lock;
    const std::size_t m_implSize;
    WzGeImplPool* m_pNextPool = nullptr; // registry of all pools
};

template <class T>
WzGeImplPool& WzGeImplPool::instance()
{
    static_assert(alignof(T) <= alignof(std::max_align_t));
    // Thread-safe one-time creation.
    static WzGeImplPool* const s_pPool = create(sizeof(T));
    return *s_pPool;
}

// Inside the class body of a pooled implementation class.
#define WZ_GE_POOLED_IMPL(Class)                                                                       \
public:                                                                                                \
    static void* operator new(std::size_t size) { return WzGeImplPool::instance<Class>().allocate(size); } \
    static void operator delete(void* p) noexcept { WzGeImplPool::instance<Class>().release(p); }
