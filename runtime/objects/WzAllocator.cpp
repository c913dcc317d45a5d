#include "runtime/objects/WzAllocator.h"
#include "runtime/objects/WzAllocatorImpl.h"
#include "runtime/host/WzMutex.h"
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace
{
constexpr std::size_t kSlot = 8;  // each block is preceded by the address of its chunk or page

constexpr std::size_t roundUp8(std::size_t n) noexcept { return (n + 7) & ~std::size_t(7); }

// Largest request a heap accepts; larger ones (and their rounding) would overflow.
constexpr std::size_t kMaxRequest = std::numeric_limits<std::size_t>::max() / 2;

// Enters a heap's mutex only when asked to.
class ConditionalLock
{
public:
    ConditionalLock(std::mutex& m, bool bLock) : m_pMutex(bLock ? &m : nullptr)
    {
        if (m_pMutex) m_pMutex->lock();
    }
    ~ConditionalLock()
    {
        if (m_pMutex) m_pMutex->unlock();
    }
    ConditionalLock(const ConditionalLock&) = delete;
    ConditionalLock& operator=(const ConditionalLock&) = delete;

private:
    std::mutex* m_pMutex;
};

// The process-wide list of allocators; changed while sets are made or destroyed.
std::mutex& allocatorListMutex()
{
    static std::mutex s_mutex;
    return s_mutex;
}
IAllocatorImp* g_pFirstAllocator = nullptr;

// Heaps lock only while more than one thread works in the engine.
bool wzAllocatorLockingNeeded() noexcept
{
    return globalThreadCounter().count() > 1;
}

std::uint32_t wzAllocatorCurrentThreadId() noexcept
{
    return currentThreadId();
}
}  // namespace

// ---------------------------------------------------------------- chunk heap

struct ChunkAllocator::Chunk
{
    ChunkAllocator* pHeap;
    Chunk* pNext;
    Chunk* pPrev;
    std::uint8_t* pCursor;  // header slot of the next block; null when closed
    std::int64_t nRemaining;
    std::uint32_t nCapacity;
    std::uint32_t nHandedOut;
    std::uint32_t nGivenBack;
    std::uint32_t nPad;

    std::uint8_t* data() noexcept { return reinterpret_cast<std::uint8_t*>(this + 1); }
};
static_assert(sizeof(ChunkAllocator::Chunk) % 8 == 0);

ChunkAllocator::~ChunkAllocator()
{
    ConditionalLock lock(mutex(), wzAllocatorLockingNeeded());
    Chunk* p = m_pFirstChunk;
    while (p)
    {
        Chunk* pNext = p->pNext;
        std::free(p);
        p = pNext;
    }
    m_pFirstChunk = nullptr;
}

std::size_t ChunkAllocator::numChunks() const noexcept
{
    std::size_t n = 0;
    for (Chunk* p = m_pFirstChunk; p; p = p->pNext) ++n;
    return n;
}

ChunkAllocator::Chunk* ChunkAllocator::newChunk(std::size_t nDataLength) noexcept
{
    nDataLength = roundUp8(nDataLength);
    if (nDataLength > std::numeric_limits<std::uint32_t>::max())
        return nullptr;  // the capacity field is 32-bit
    void* pMem = std::malloc(sizeof(Chunk) + nDataLength);
    if (!pMem) return nullptr;
    Chunk* pChunk = static_cast<Chunk*>(pMem);
    pChunk->pHeap = this;
    pChunk->pPrev = nullptr;
    pChunk->pNext = m_pFirstChunk;
    if (m_pFirstChunk) m_pFirstChunk->pPrev = pChunk;
    m_pFirstChunk = pChunk;
    pChunk->pCursor = pChunk->data();
    *reinterpret_cast<Chunk**>(pChunk->pCursor) = pChunk;
    pChunk->nRemaining = static_cast<std::int64_t>(nDataLength) - static_cast<std::int64_t>(kSlot);
    pChunk->nCapacity = static_cast<std::uint32_t>(nDataLength);
    pChunk->nHandedOut = 0;
    pChunk->nGivenBack = 0;
    pChunk->nPad = 0;
    return pChunk;
}

void* ChunkAllocator::carve(Chunk* pChunk, std::size_t n) noexcept
{
    ++pChunk->nHandedOut;
    std::uint8_t* pBlock = pChunk->pCursor + kSlot;
    if (pChunk->nRemaining > static_cast<std::int64_t>(n + kSlot))
    {
        pChunk->pCursor = pBlock + n;
        *reinterpret_cast<Chunk**>(pChunk->pCursor) = pChunk;
        pChunk->nRemaining -= static_cast<std::int64_t>(n + kSlot);
    }
    else
    {
        pChunk->pCursor = nullptr;
        pChunk->nRemaining = 0;
    }
    return pBlock;
}

void* ChunkAllocator::allocate(std::size_t nBytes)
{
    if (nBytes > kMaxRequest) return nullptr;
    const std::size_t n = roundUp8(nBytes);
    if (n > m_nChunkSize)
    {
        Chunk* pChunk = newChunk(n + kSlot);
        return pChunk ? carve(pChunk, n) : nullptr;
    }
    Chunk* pFirst = m_pFirstChunk;
    if (pFirst && pFirst->pCursor && pFirst->nRemaining >= static_cast<std::int64_t>(n))
        return carve(pFirst, n);
    Chunk* pChunk = newChunk(n + kSlot > m_nChunkSize ? n + kSlot : m_nChunkSize);
    return pChunk ? carve(pChunk, n) : nullptr;
}

ChunkAllocator* ChunkAllocator::heapOf(void* pBlock) noexcept
{
    Chunk* pChunk = *reinterpret_cast<Chunk**>(static_cast<std::uint8_t*>(pBlock) - kSlot);
    return pChunk->pHeap;
}

void ChunkAllocator::release(void* pBlock) noexcept
{
    Chunk* pChunk = *reinterpret_cast<Chunk**>(static_cast<std::uint8_t*>(pBlock) - kSlot);
    ++pChunk->nGivenBack;
    if (pChunk->nGivenBack != pChunk->nHandedOut)
        return;
    if (pChunk->pPrev) pChunk->pPrev->pNext = pChunk->pNext;
    else m_pFirstChunk = pChunk->pNext;
    if (pChunk->pNext) pChunk->pNext->pPrev = pChunk->pPrev;
    std::free(pChunk);
}

// ----------------------------------------------------------- size-class heap

struct EnhAllocator::Page
{
    std::uint32_t nBlockSize;
    std::uint32_t nBlockCount;
    Pool* pPool;
    std::uint32_t nFreeBlocks;
    std::uint32_t nPad;
    std::uint8_t* pFreeCursor;  // next free block; null when the page is full
    Page* pNext;
    Page* pPrev;

    std::uint8_t* data() noexcept { return reinterpret_cast<std::uint8_t*>(this + 1); }
};
static_assert(sizeof(EnhAllocator::Page) % 8 == 0);

namespace
{
using Page = EnhAllocator::Page;
using Pool = EnhAllocator::Pool;

// Block layout: [page address][link word / caller's memory ...]
inline Page*& blockPage(std::uint8_t* pBlock) noexcept { return *reinterpret_cast<Page**>(pBlock); }
inline std::uint8_t*& blockLink(std::uint8_t* pBlock) noexcept
{
    return *reinterpret_cast<std::uint8_t**>(pBlock + kSlot);
}

void unlinkPage(Page*& pHead, Page* pPage) noexcept
{
    if (pPage->pPrev) pPage->pPrev->pNext = pPage->pNext;
    else pHead = pPage->pNext;
    if (pPage->pNext) pPage->pNext->pPrev = pPage->pPrev;
    pPage->pNext = pPage->pPrev = nullptr;
}

void pushPage(Page*& pHead, Page* pPage) noexcept
{
    pPage->pPrev = nullptr;
    pPage->pNext = pHead;
    if (pHead) pHead->pPrev = pPage;
    pHead = pPage;
}

std::size_t countPages(const Page* p) noexcept
{
    std::size_t n = 0;
    for (; p; p = p->pNext) ++n;
    return n;
}
}  // namespace

void EnhAllocator::freePages(Page* pPage) noexcept
{
    while (pPage)
    {
        Page* pNext = pPage->pNext;
        std::free(pPage);
        pPage = pNext;
    }
}

EnhAllocator::~EnhAllocator()
{
    for (auto& entry : m_pools)
    {
        freePages(entry.second->pFirstFree);
        freePages(entry.second->pFirstFull);
        delete entry.second;
    }
    m_pools.clear();
}

bool EnhAllocator::holdsMemory() const noexcept
{
    for (const auto& entry : m_pools)
        if (entry.second->pFirstFree || entry.second->pFirstFull) return true;
    return false;
}

std::size_t EnhAllocator::numFreePages(std::size_t nBytes) const noexcept
{
    auto it = m_pools.find(nBytes);
    return it == m_pools.end() ? 0 : countPages(it->second->pFirstFree);
}

std::size_t EnhAllocator::numFullPages(std::size_t nBytes) const noexcept
{
    auto it = m_pools.find(nBytes);
    return it == m_pools.end() ? 0 : countPages(it->second->pFirstFull);
}

std::uint32_t EnhAllocator::blockSize(std::size_t nBytes) const noexcept
{
    auto it = m_pools.find(nBytes);
    if (it == m_pools.end()) return 0;
    const Page* p = it->second->pFirstFree ? it->second->pFirstFree : it->second->pFirstFull;
    return p ? p->nBlockSize : 0;
}

void* EnhAllocator::allocate(std::size_t nBytes)
{
    if (nBytes > std::numeric_limits<std::uint32_t>::max() - 2 * kSlot)
        return nullptr;  // block sizes are 32-bit
    auto it = m_pools.find(nBytes);
    Pool* pPool;
    if (it == m_pools.end())
    {
        pPool = new Pool;
        pPool->pHeap = this;
        try
        {
            m_pools.emplace(nBytes, pPool);
        }
        catch (...)
        {
            delete pPool;
            throw;
        }
    }
    else
        pPool = it->second;

    if (!pPool->pFirstFree)
    {
        // A free block keeps its link word in the caller's part, so every block
        // has room for at least one pointer there.
        const std::size_t b = roundUp8(nBytes < kSlot ? kSlot : nBytes) + kSlot;
        const std::size_t nData = b > kMinPageData ? b : kMinPageData;
        void* pMem = std::malloc(sizeof(Page) + nData);
        if (!pMem) return nullptr;
        Page* pPage = static_cast<Page*>(pMem);
        pPage->nBlockSize = static_cast<std::uint32_t>(b);
        pPage->nBlockCount = static_cast<std::uint32_t>(nData / b);
        pPage->pPool = pPool;
        pPage->nFreeBlocks = pPage->nBlockCount;
        pPage->nPad = 0;
        pPage->pFreeCursor = pPage->data();
        blockPage(pPage->pFreeCursor) = pPage;
        blockLink(pPage->pFreeCursor) = nullptr;
        pPage->pNext = pPage->pPrev = nullptr;
        pushPage(pPool->pFirstFree, pPage);
    }

    Page* pPage = pPool->pFirstFree;
    std::uint8_t* pBlock = pPage->pFreeCursor;
    --pPage->nFreeBlocks;
    if (pPage->nFreeBlocks == 0)
        pPage->pFreeCursor = nullptr;
    else if (blockLink(pBlock))
        pPage->pFreeCursor = blockLink(pBlock);
    else
    {
        std::uint8_t* pNextBlock = pBlock + pPage->nBlockSize;
        blockPage(pNextBlock) = pPage;
        blockLink(pNextBlock) = nullptr;
        pPage->pFreeCursor = pNextBlock;
    }
    if (pPage->nFreeBlocks == 0)
    {
        unlinkPage(pPool->pFirstFree, pPage);
        pushPage(pPool->pFirstFull, pPage);
    }
    return pBlock + kSlot;
}

EnhAllocator* EnhAllocator::heapOf(void* pBlock) noexcept
{
    return blockPage(static_cast<std::uint8_t*>(pBlock) - kSlot)->pPool->pHeap;
}

void EnhAllocator::release(void* p) noexcept
{
    std::uint8_t* pBlock = static_cast<std::uint8_t*>(p) - kSlot;
    Page* pPage = blockPage(pBlock);
    Pool* pPool = pPage->pPool;
    const bool bWasFull = pPage->nFreeBlocks == 0;
    blockLink(pBlock) = pPage->pFreeCursor;
    pPage->pFreeCursor = pBlock;
    ++pPage->nFreeBlocks;
    const bool bAllFree = pPage->nFreeBlocks == pPage->nBlockCount;
    if (!bWasFull)
    {
        if (bAllFree && pPage != pPool->pFirstFree)
        {
            unlinkPage(pPool->pFirstFree, pPage);
            std::free(pPage);
        }
        return;
    }
    unlinkPage(pPool->pFirstFull, pPage);
    if (!bAllFree || !pPool->pFirstFree)
        pushPage(pPool->pFirstFree, pPage);
    else
        std::free(pPage);
}

// -------------------------------------------------------- allocator classes

IAllocator::~IAllocator() = default;

IAllocatorImp::IAllocatorImp()
{
    std::lock_guard<std::mutex> lock(allocatorListMutex());
    m_pNextAllocator = g_pFirstAllocator;
    g_pFirstAllocator = this;
}

IAllocatorImp::~IAllocatorImp()
{
    std::lock_guard<std::mutex> lock(allocatorListMutex());
    for (IAllocatorImp** pp = &g_pFirstAllocator; *pp; pp = &(*pp)->m_pNextAllocator)
    {
        if (*pp == this)
        {
            *pp = m_pNextAllocator;
            break;
        }
    }
}

void IAllocatorImp::threadsStarted(std::uint32_t, const std::uint32_t*) {}
void IAllocatorImp::threadsEnded(std::uint32_t, const std::uint32_t*) {}

void allocatorsThreadsStarted(std::uint32_t nCount, const std::uint32_t* pThreadIds)
{
    std::lock_guard<std::mutex> lock(allocatorListMutex());
    for (IAllocatorImp* p = g_pFirstAllocator; p; p = p->m_pNextAllocator)
        p->threadsStarted(nCount, pThreadIds);
}

void allocatorsThreadsEnded(std::uint32_t nCount, const std::uint32_t* pThreadIds)
{
    std::lock_guard<std::mutex> lock(allocatorListMutex());
    for (IAllocatorImp* p = g_pFirstAllocator; p; p = p->m_pNextAllocator)
        p->threadsEnded(nCount, pThreadIds);
}

struct WzMtAllocatorState
{
    std::vector<void*> heaps;                     // heap list; the first entry is the shared heap
    std::map<std::uint32_t, void*> threadHeaps;   // thread id -> heap
    void* pSharedHeap = nullptr;
    std::mutex lock;                              // guards the heap list and the map
    std::atomic<std::int32_t> perThread{0};
    // Changes with every change of the map, drawn from one process-wide
    // count so that no two states (nor two changes of one) share a value.
    std::atomic<std::uint64_t> mapStamp{0};
};

namespace
{
std::uint64_t mtAllocatorNextStamp() noexcept
{
    static std::atomic<std::uint64_t> s_stamp{0};
    return s_stamp.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The last map lookups of the calling thread, one per allocator it used
// lately: workers allocate for every primitive they record, and the map's
// lock taken for each of them is what they would wait on. A lookup stays
// good while the map's stamp is the one it was made under.
struct MtAllocatorLookup
{
    const WzMtAllocatorState* pState = nullptr;
    std::uint64_t stamp = 0;
    void* pHeap = nullptr;
};
struct MtAllocatorLookups
{
    // The graphics cache, reference and record sets: a few allocators.
    static constexpr std::size_t kSize = 8;
    MtAllocatorLookup entries[kSize];
    std::size_t next = 0;

    MtAllocatorLookup& slotFor(const WzMtAllocatorState* pState) noexcept
    {
        for (MtAllocatorLookup& e : entries)
            if (e.pState == pState) return e;
        MtAllocatorLookup& e = entries[next];
        next = (next + 1) % kSize;
        e = MtAllocatorLookup{pState, 0, nullptr};
        return e;
    }
};
thread_local MtAllocatorLookups t_mtAllocatorLookups;
}  // namespace

template <class H>
TMtAllocator<H>::TMtAllocator() : m_pState(new WzMtAllocatorState)
{
    // A state made where a destroyed one was is not taken for it.
    m_pState->mapStamp.store(mtAllocatorNextStamp(), std::memory_order_relaxed);
    std::unique_ptr<H> pShared(new H);
    m_pState->heaps.push_back(pShared.get());
    m_pState->pSharedHeap = pShared.release();
}

template <class H>
TMtAllocator<H>::~TMtAllocator()
{
    for (void* p : m_pState->heaps)
        delete static_cast<H*>(p);
    delete m_pState;
}

template <class H>
void* TMtAllocator<H>::allocate(std::size_t nBytes)
{
    if (m_pState->perThread.load(std::memory_order_acquire))
    {
        H* pHeap = nullptr;
        MtAllocatorLookup& last = t_mtAllocatorLookups.slotFor(m_pState);
        const std::uint64_t stamp = m_pState->mapStamp.load(std::memory_order_acquire);
        if (last.stamp == stamp)
        {
            pHeap = static_cast<H*>(last.pHeap);
        }
        else
        {
            std::lock_guard<std::mutex> lock(m_pState->lock);
            auto it = m_pState->threadHeaps.find(wzAllocatorCurrentThreadId());
            if (it != m_pState->threadHeaps.end()) pHeap = static_cast<H*>(it->second);
            last = MtAllocatorLookup{m_pState, m_pState->mapStamp.load(std::memory_order_relaxed), pHeap};
        }
        if (pHeap)
        {
            std::lock_guard<std::mutex> lock(pHeap->mutex());
            return pHeap->allocate(nBytes);
        }
    }
    H* pShared = static_cast<H*>(m_pState->pSharedHeap);
    ConditionalLock lock(pShared->mutex(), wzAllocatorLockingNeeded());
    return pShared->allocate(nBytes);
}

template <class H>
void TMtAllocator<H>::threadsStarted(std::uint32_t nCount, const std::uint32_t* pThreadIds)
{
    if (nCount == 0 || !pThreadIds) return;
    std::lock_guard<std::mutex> lock(m_pState->lock);
    m_pState->mapStamp.store(mtAllocatorNextStamp(), std::memory_order_release);
    // A thread announced again (twice in one list, or while it still has a
    // heap) keeps the heap it has: a second one would stay owned for good.
    std::vector<std::uint32_t> fresh;
    fresh.reserve(nCount);
    for (std::uint32_t k = 0; k < nCount; ++k)
        if (!m_pState->threadHeaps.count(pThreadIds[k]) &&
            std::find(fresh.begin(), fresh.end(), pThreadIds[k]) == fresh.end())
            fresh.push_back(pThreadIds[k]);
    nCount = std::uint32_t(fresh.size());
    pThreadIds = fresh.data();
    auto& heaps = m_pState->heaps;
    std::uint32_t nNext = 0;
    std::size_t i = 0;
    for (; i < heaps.size() && nNext < nCount; ++i)
    {
        H* pHeap = static_cast<H*>(heaps[i]);
        if (pHeap->ownerThreadId() != 0) continue;
        pHeap->setOwnerThreadId(pThreadIds[nNext]);
        m_pState->threadHeaps[pThreadIds[nNext]] = pHeap;
        ++nNext;
        m_pState->perThread.store(1, std::memory_order_release);
    }
    if (nNext == nCount)
    {
        // Drop unowned empty heaps past the last one handed out; the shared
        // heap (the first entry) always stays.
        const std::size_t nStop = i > 1 ? i : 1;
        for (std::size_t j = heaps.size(); j-- > nStop;)
        {
            H* pHeap = static_cast<H*>(heaps[j]);
            if (pHeap->ownerThreadId() != 0) continue;
            // Blocks an ended thread left there may be freed on any thread
            // meanwhile, under the heap's own lock; once it is empty no
            // block is left to free into it.
            bool empty = false;
            {
                std::lock_guard<std::mutex> heapLock(pHeap->mutex());
                empty = !pHeap->holdsMemory();
            }
            if (empty)
            {
                heaps.erase(heaps.begin() + static_cast<std::ptrdiff_t>(j));
                delete pHeap;
            }
        }
        return;
    }
    for (; nNext < nCount; ++nNext)
    {
        std::unique_ptr<H> pHeap(new H);
        pHeap->setOwnerThreadId(pThreadIds[nNext]);
        heaps.push_back(pHeap.get());
        m_pState->threadHeaps[pThreadIds[nNext]] = pHeap.release();
        m_pState->perThread.store(1, std::memory_order_release);
    }
}

template <class H>
void TMtAllocator<H>::threadsEnded(std::uint32_t nCount, const std::uint32_t* pThreadIds)
{
    if (!pThreadIds) return;
    std::lock_guard<std::mutex> lock(m_pState->lock);
    m_pState->mapStamp.store(mtAllocatorNextStamp(), std::memory_order_release);
    for (std::uint32_t k = 0; k < nCount; ++k)
    {
        auto it = m_pState->threadHeaps.find(pThreadIds[k]);
        if (it == m_pState->threadHeaps.end()) continue;
        static_cast<H*>(it->second)->setOwnerThreadId(0);
        m_pState->threadHeaps.erase(it);
        if (m_pState->threadHeaps.empty())
            m_pState->perThread.store(0, std::memory_order_release);
    }
}

template <class H>
std::size_t TMtAllocator<H>::numHeaps() const
{
    std::lock_guard<std::mutex> lock(m_pState->lock);
    return m_pState->heaps.size();
}

template <class H>
bool TMtAllocator<H>::perThreadHeaps() const
{
    return m_pState->perThread.load(std::memory_order_acquire) != 0;
}

template class TMtAllocator<ChunkAllocator>;
template class TMtAllocator<EnhAllocator>;

void MtAllocator::release(void* pBlock)
{
    if (!pBlock) return;
    ChunkAllocator* pHeap = ChunkAllocator::heapOf(pBlock);
    ConditionalLock lock(pHeap->mutex(), wzAllocatorLockingNeeded());
    pHeap->release(pBlock);
}

void MtEnhAllocator::release(void* pBlock)
{
    if (!pBlock) return;
    EnhAllocator* pHeap = EnhAllocator::heapOf(pBlock);
    ConditionalLock lock(pHeap->mutex(), wzAllocatorLockingNeeded());
    pHeap->release(pBlock);
}

// ------------------------------------------------------------ allocator sets

WzAllocatorSet::WzAllocatorSet(std::uint32_t nCount, std::uint32_t nMask)
    : m_nCount(0), m_ppAllocators(new IAllocatorImp*[nCount ? nCount : 1])
{
    try
    {
        for (; m_nCount < nCount; ++m_nCount)
        {
            if (nMask & (1u << (m_nCount % 32)))
                m_ppAllocators[m_nCount] = new MtEnhAllocator;
            else
                m_ppAllocators[m_nCount] = new MtAllocator;
        }
    }
    catch (...)
    {
        while (m_nCount) delete m_ppAllocators[--m_nCount];
        delete[] m_ppAllocators;
        throw;
    }
}

WzAllocatorSet::~WzAllocatorSet()
{
    while (m_nCount) delete m_ppAllocators[--m_nCount];
    delete[] m_ppAllocators;
}

WzAllocatorSet& graphicsCacheAllocators()
{
    static WzAllocatorSet s_set(2, 3);
    return s_set;
}

WzAllocatorSet& referenceAllocators()
{
    static WzAllocatorSet s_set(1, 1);
    return s_set;
}

namespace
{
WzAllocatorSet* g_pRecordAllocators = nullptr;
}

WzAllocatorSet* recordAllocators() { return g_pRecordAllocators; }

void createRecordAllocators()
{
    if (!g_pRecordAllocators) g_pRecordAllocators = new WzAllocatorSet(2, 2);
}

void destroyRecordAllocators()
{
    delete g_pRecordAllocators;
    g_pRecordAllocators = nullptr;
}
