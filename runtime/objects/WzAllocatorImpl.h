#pragma once
// The two heap kinds behind TMtAllocator. Internal to the runtime (and its tests).

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>

// Fields every heap begins with.
class WzAllocatorHeapBase
{
public:
    std::uint32_t ownerThreadId() const noexcept { return m_nOwnerThreadId; }
    void setOwnerThreadId(std::uint32_t id) noexcept { m_nOwnerThreadId = id; }
    std::mutex& mutex() noexcept { return m_mutex; }

private:
    std::uint32_t m_nOwnerThreadId = 0;  // 0: not owned by a thread
    std::mutex m_mutex;
};

// Hands out blocks of any size one after another from chunks of about 100 KiB.
class ChunkAllocator : public WzAllocatorHeapBase
{
public:
    static constexpr std::uint32_t kDefaultChunkSize = 102344;

    explicit ChunkAllocator(std::uint32_t nChunkSize = kDefaultChunkSize) noexcept : m_nChunkSize(nChunkSize) {}
    ~ChunkAllocator();
    ChunkAllocator(const ChunkAllocator&) = delete;
    ChunkAllocator& operator=(const ChunkAllocator&) = delete;

    void* allocate(std::size_t nBytes);
    // The heap that owns a block handed out by any chunk heap.
    static ChunkAllocator* heapOf(void* pBlock) noexcept;
    void release(void* pBlock) noexcept;

    bool holdsMemory() const noexcept { return m_pFirstChunk != nullptr; }
    std::size_t numChunks() const noexcept;

    struct Chunk;

private:
    Chunk* newChunk(std::size_t nDataLength) noexcept;
    void* carve(Chunk* pChunk, std::size_t nBytes) noexcept;

    Chunk* m_pFirstChunk = nullptr;
    std::uint32_t m_nChunkSize;
};

// Keeps one pool of equal blocks per requested byte count.
class EnhAllocator : public WzAllocatorHeapBase
{
public:
    static constexpr std::size_t kMinPageData = 102400;

    EnhAllocator() = default;
    ~EnhAllocator();
    EnhAllocator(const EnhAllocator&) = delete;
    EnhAllocator& operator=(const EnhAllocator&) = delete;

    void* allocate(std::size_t nBytes);
    static EnhAllocator* heapOf(void* pBlock) noexcept;
    void release(void* pBlock) noexcept;

    bool holdsMemory() const noexcept;
    std::size_t numPools() const noexcept { return m_pools.size(); }
    // Pages of the pool for nBytes: with free blocks and full ones.
    std::size_t numFreePages(std::size_t nBytes) const noexcept;
    std::size_t numFullPages(std::size_t nBytes) const noexcept;
    // Size of every block of the pool for nBytes (slot included), 0 without pool.
    std::uint32_t blockSize(std::size_t nBytes) const noexcept;

    struct Page;
    struct Pool
    {
        Page* pFirstFree = nullptr;  // the current page
        Page* pFirstFull = nullptr;
        EnhAllocator* pHeap = nullptr;
    };

private:
    static void freePages(Page* pPage) noexcept;

    std::map<std::size_t, Pool*> m_pools;
};
