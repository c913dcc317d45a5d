#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzAllocator.h"
#include "runtime/objects/WzAllocatorImpl.h"

namespace allocator_test
{
TEST(AllocatorTest, ChunkHeapCarvesInOrderAndFreesEmptyChunks)
{
    ChunkAllocator heap;
    auto* p1 = static_cast<std::uint8_t*>(heap.allocate(1));
    auto* p2 = static_cast<std::uint8_t*>(heap.allocate(1));
    EXPECT_EQ(p2 - p1, 16);  // 8 bytes plus the 8-byte slot
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p1) % 8, 0u);
    EXPECT_EQ(heap.numChunks(), 1u);
    void* pBig = heap.allocate(ChunkAllocator::kDefaultChunkSize + 1);  // dedicated chunk
    EXPECT_EQ(heap.numChunks(), 2u);
    heap.release(pBig);
    EXPECT_EQ(heap.numChunks(), 1u);
    heap.release(p1);
    EXPECT_EQ(heap.numChunks(), 1u);
    heap.release(p2);  // last block back: the chunk goes, even as the first one
    EXPECT_EQ(heap.numChunks(), 0u);
    EXPECT_FALSE(heap.holdsMemory());
}

TEST(AllocatorTest, SizeClassPoolsAreKeyedByTheRequestedCount)
{
    EnhAllocator heap;
    void* a = heap.allocate(17);
    void* b = heap.allocate(24);
    EXPECT_EQ(heap.numPools(), 2u);
    EXPECT_EQ(heap.blockSize(17), 32u);
    EXPECT_EQ(heap.blockSize(24), 32u);
    heap.release(a);
    heap.release(b);
    // A page whose blocks all came back stays while it is the pool's current page.
    EXPECT_EQ(heap.numFreePages(17), 1u);
    void* z = heap.allocate(0);  // room for the free-list link even for empty requests
    void* z2 = heap.allocate(0);
    EXPECT_GE(static_cast<std::uint8_t*>(z2) - static_cast<std::uint8_t*>(z), 16);
    heap.release(z);
    heap.release(z2);
}

TEST(AllocatorTest, FullPagesReturnToTheFreeListAndEmptyOnesAreFreed)
{
    EnhAllocator heap;
    const std::size_t n = 60000;  // block 60008 bytes: one block per page
    void* p1 = heap.allocate(n);
    void* p2 = heap.allocate(n);
    EXPECT_EQ(heap.numFullPages(n), 2u);
    EXPECT_EQ(heap.numFreePages(n), 0u);
    heap.release(p1);  // no current page: it becomes the current one
    EXPECT_EQ(heap.numFreePages(n), 1u);
    EXPECT_EQ(heap.numFullPages(n), 1u);
    heap.release(p2);  // all free and a current page exists: freed
    EXPECT_EQ(heap.numFreePages(n), 1u);
    EXPECT_EQ(heap.numFullPages(n), 0u);

    // Many small blocks: reuse through the free list gives the same addresses back.
    std::vector<void*> blocks;
    for (int i = 0; i < 10000; ++i) blocks.push_back(heap.allocate(40));
    const std::size_t nPeak = heap.numFreePages(40) + heap.numFullPages(40);
    void* pReused = blocks[5000];
    heap.release(pReused);
    EXPECT_EQ(heap.allocate(40), pReused);
    for (void* p : blocks) heap.release(p);
    // Pages left free are reused before new ones are made.
    EXPECT_LE(heap.numFreePages(40) + heap.numFullPages(40), nPeak);
    for (void*& p : blocks) p = heap.allocate(40);
    EXPECT_EQ(heap.numFreePages(40) + heap.numFullPages(40), nPeak);
    for (void* p : blocks) heap.release(p);
}

TEST(AllocatorTest, SetsAndThreadHeaps)
{
    WzAllocatorSet mixed(2, 2);
    EXPECT_NE(dynamic_cast<MtAllocator*>(mixed.at(0)), nullptr);
    EXPECT_NE(dynamic_cast<MtEnhAllocator*>(mixed.at(1)), nullptr);
    WzAllocatorSet sized(2, 3);
    EXPECT_NE(dynamic_cast<MtEnhAllocator*>(sized.at(0)), nullptr);
    EXPECT_NE(dynamic_cast<MtEnhAllocator*>(sized.at(1)), nullptr);
    EXPECT_EQ(sized.at(2), nullptr);

    auto* pAlloc = static_cast<MtEnhAllocator*>(sized.at(0));
    pAlloc->release(nullptr);
    void* pShared = pAlloc->allocate(64);
    const std::uint32_t ids[] = {7, 9};
    pAlloc->threadsStarted(1, ids);  // the first thread gets the shared heap
    EXPECT_TRUE(pAlloc->perThreadHeaps());
    EXPECT_EQ(pAlloc->numHeaps(), 1u);
    pAlloc->threadsStarted(1, ids + 1);
    EXPECT_EQ(pAlloc->numHeaps(), 2u);
    pAlloc->threadsEnded(2, ids);
    EXPECT_FALSE(pAlloc->perThreadHeaps());
    EXPECT_EQ(pAlloc->numHeaps(), 2u);  // kept for reuse
    void* p = pAlloc->allocate(64);
    pAlloc->release(p);
    pAlloc->release(pShared);
    // Memory still handed out when an allocator goes is freed with it.
    (void)mixed.at(0)->allocate(100);
}
// A thread's heap follows every change of the thread map, while the thread
// alternates between two allocators of one heap kind: announced, it gets a
// heap of its own (the first announced id takes the shared one); ended, the
// shared heap again; announced anew, the heap kept for reuse.
TEST(AllocatorTest, AThreadsHeapFollowsTheMapAcrossAllocators)
{
    WzAllocatorSet set(2, 3);
    auto* pA = static_cast<MtEnhAllocator*>(set.at(0));
    auto* pB = static_cast<MtEnhAllocator*>(set.at(1));
    std::vector<std::pair<MtEnhAllocator*, void*>> blocks;
    auto heapOfNext = [&](MtEnhAllocator* p) {
        void* q = p->allocate(48);
        blocks.emplace_back(p, q);
        return EnhAllocator::heapOf(q);
    };
    EnhAllocator* const pSharedA = heapOfNext(pA);
    EnhAllocator* const pSharedB = heapOfNext(pB);
    const std::uint32_t ids[] = {0x7FFF0101u, currentThreadId()};
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        pA->threadsStarted(2, ids);
        EnhAllocator* const pOwnA = heapOfNext(pA);
        EXPECT_NE(pOwnA, pSharedA);
        // B knows of no thread: its shared heap serves, A's lookup stays.
        EXPECT_EQ(heapOfNext(pB), pSharedB);
        EXPECT_EQ(heapOfNext(pA), pOwnA);
        pB->threadsStarted(2, ids);
        EnhAllocator* const pOwnB = heapOfNext(pB);
        EXPECT_NE(pOwnB, pSharedB);
        EXPECT_EQ(heapOfNext(pA), pOwnA);
        pA->threadsEnded(2, ids);
        EXPECT_EQ(heapOfNext(pA), pSharedA);
        EXPECT_EQ(heapOfNext(pB), pOwnB);
        pB->threadsEnded(2, ids);
        EXPECT_EQ(heapOfNext(pB), pSharedB);
        EXPECT_EQ(pA->numHeaps(), 2u);
    }
    for (const auto& [p, q] : blocks) p->release(q);
}
// A thread announced again, twice in one list or while it has a heap,
// keeps the one heap it has: once it ends, no heap stays owned, and the
// next run finds the same heaps.
TEST(AllocatorTest, AThreadAnnouncedAgainKeepsItsOneHeap)
{
    MtEnhAllocator a;
    const std::uint32_t ids[] = {0x7FFF0301u, currentThreadId(), currentThreadId()};
    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE(round);
        a.threadsStarted(3, ids);
        a.threadsStarted(2, ids);
        EXPECT_EQ(a.numHeaps(), 2u);
        void* p = a.allocate(48);
        EnhAllocator* const pOwn = EnhAllocator::heapOf(p);
        a.threadsStarted(1, ids + 1);
        void* q = a.allocate(48);
        EXPECT_EQ(EnhAllocator::heapOf(q), pOwn);
        a.threadsEnded(2, ids);
        EXPECT_FALSE(a.perThreadHeaps());
        a.release(p);
        a.release(q);
    }
}
// The blocks an ended thread left in its heap are freed on another thread
// while runs start: a start looks at that heap (and lets it go once it is
// empty) under the heap's own lock, as the frees take it.
template <class A>
void freeIntoEndedHeapWhileRunsStart()
{
    A a;
    const std::uint32_t ended[] = {0x7FFF0401u, currentThreadId()};
    a.threadsStarted(2, ended);
    std::vector<void*> blocks;
    for (int i = 0; i < 2000; ++i) blocks.push_back(a.allocate(40));
    a.threadsEnded(2, ended);
    std::atomic<bool> freed{false};
    std::thread freer([&] {
        for (void* p : blocks) a.release(p);
        freed = true;
    });
    const std::uint32_t next = 0x7FFF0402u;
    do
    {
        a.threadsStarted(1, &next);
        a.threadsEnded(1, &next);
    } while (!freed);
    freer.join();
}
TEST(AllocatorThreadSafetyTest, AnEndedThreadsHeapIsFreedIntoWhileRunsStart)
{
    // Heaps lock while more than one thread works.
    struct Counted
    {
        Counted() { globalThreadCounter().increase(); }
        ~Counted() { globalThreadCounter().decrease(); }
    } counted;
    freeIntoEndedHeapWhileRunsStart<MtAllocator>();
    freeIntoEndedHeapWhileRunsStart<MtEnhAllocator>();
}
}  // namespace allocator_test
