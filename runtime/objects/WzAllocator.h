#pragma once
// Sub-allocators for the many small objects of the graphics cache.
//
// Two kinds of heap carve blocks out of pages of about 100 KiB taken from the
// process heap: the chunk heap hands out blocks of any size one after another
// and frees a chunk when its last block comes back; the size-class heap keeps
// one pool of equal blocks per requested size with an intrusive free list.
// TMtAllocator gives either kind one private heap per worker thread while
// worker threads are registered; otherwise every call uses the shared heap and
// takes no lock while only one thread works in the engine.

#include <cstddef>
#include <cstdint>

class IAllocator
{
public:
    // A block of at least nBytes bytes, aligned to 8, or null when no memory.
    virtual void* allocate(std::size_t nBytes) = 0;
    // Gives a block back; null does nothing.
    virtual void release(void* pBlock) = 0;
    virtual ~IAllocator();
};

class IAllocatorImp : public IAllocator
{
public:
    virtual void threadsStarted(std::uint32_t nCount, const std::uint32_t* pThreadIds);
    virtual void threadsEnded(std::uint32_t nCount, const std::uint32_t* pThreadIds);
    ~IAllocatorImp() override;

    IAllocatorImp(const IAllocatorImp&) = delete;
    IAllocatorImp& operator=(const IAllocatorImp&) = delete;

protected:
    // Links the allocator at the front of the process-wide list.
    IAllocatorImp();

private:
    friend void allocatorsThreadsStarted(std::uint32_t, const std::uint32_t*);
    friend void allocatorsThreadsEnded(std::uint32_t, const std::uint32_t*);
    IAllocatorImp* m_pNextAllocator = nullptr;
};

class ChunkAllocator;
class EnhAllocator;
struct WzMtAllocatorState;

// Per-thread heaps over one heap kind (ChunkAllocator or EnhAllocator).
template <class H>
class TMtAllocator : public IAllocatorImp
{
public:
    TMtAllocator();
    ~TMtAllocator() override;
    void* allocate(std::size_t nBytes) override;
    void threadsStarted(std::uint32_t nCount, const std::uint32_t* pThreadIds) override;
    void threadsEnded(std::uint32_t nCount, const std::uint32_t* pThreadIds) override;

    // Number of heaps kept (the shared one included) and whether a thread
    // currently owns a heap of its own.
    std::size_t numHeaps() const;
    bool perThreadHeaps() const;

protected:
    WzMtAllocatorState* m_pState;
};

class MtAllocator : public TMtAllocator<ChunkAllocator>
{
public:
    void release(void* pBlock) override;
};

class MtEnhAllocator : public TMtAllocator<EnhAllocator>
{
public:
    void release(void* pBlock) override;
};

// A fixed array of allocators. Bit i (modulo 32) of the mask chooses
// MtEnhAllocator (set) or MtAllocator (clear) for element i. Destroying the
// set destroys its allocators from the last to the first.
class WzAllocatorSet
{
public:
    WzAllocatorSet(std::uint32_t nCount, std::uint32_t nMask);
    ~WzAllocatorSet();
    WzAllocatorSet(const WzAllocatorSet&) = delete;
    WzAllocatorSet& operator=(const WzAllocatorSet&) = delete;

    std::uint32_t count() const noexcept { return m_nCount; }
    IAllocator* at(std::uint32_t i) const noexcept { return i < m_nCount ? m_ppAllocators[i] : nullptr; }

private:
    std::uint32_t m_nCount;
    IAllocatorImp** m_ppAllocators;
};

// Tells every allocator of the process that worker threads started or ended.
void allocatorsThreadsStarted(std::uint32_t nCount, const std::uint32_t* pThreadIds);
void allocatorsThreadsEnded(std::uint32_t nCount, const std::uint32_t* pThreadIds);

// The process-wide sets: the graphics cache set (two size-class allocators:
// cache nodes, then recorded geometry and graphics array buffers), the
// reference set (one size-class allocator) and the record set (chunk
// allocator, then size-class allocator), which exists while the graphics
// interface module runs.
WzAllocatorSet& graphicsCacheAllocators();
WzAllocatorSet& referenceAllocators();
WzAllocatorSet* recordAllocators();
void createRecordAllocators();
void destroyRecordAllocators();
