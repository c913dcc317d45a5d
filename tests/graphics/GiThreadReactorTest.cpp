// Threads announced to the runtime reach the graphics interface module's
// thread-counter reactor: regeneration workers (flag 2) get heaps of their own in the
// graphics cache's pools from then on, other kinds of thread do not, and
// once the workers are gone the pools' shared heaps serve again.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "gi/WzGiModule.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzAllocator.h"
#include "runtime/objects/WzAllocatorImpl.h"

namespace gi_thread_reactor_test
{
TEST(GiThreadReactorTest, RegenerationWorkersGetHeapsOfTheirOwnInTheCachePools)
{
    struct Case
    {
        std::uint32_t flags;
        bool ownHeaps;
    };
    const Case cases[] = {{2, true}, {6, true}, {4, false}, {8, false}};
    // The module's reactor, listening as the module makes it listen.
    static WzGiThreadCounterReactor s_reactor;
    const bool added = addThreadReactor(&s_reactor);
    struct Remove
    {
        bool on;
        ~Remove()
        {
            if (on) removeThreadReactor(&s_reactor);
        }
    } remove{added};
    WzAllocatorSet& pools = graphicsCacheAllocators();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.flags);
        std::vector<std::pair<IAllocator*, void*>> blocks;
        std::vector<EnhAllocator*> shared;
        for (std::uint32_t i = 0; i < pools.count(); ++i)
        {
            void* p = pools.at(i)->allocate(40);
            blocks.emplace_back(pools.at(i), p);
            shared.push_back(EnhAllocator::heapOf(p));
        }
        // The first announced id takes a pool's shared heap; this thread is
        // the second.
        const std::uint32_t ids[] = {0x7FFF0201u, currentThreadId()};
        threadsStarted(2, ids, c.flags);
        for (std::uint32_t i = 0; i < pools.count(); ++i)
        {
            void* p = pools.at(i)->allocate(40);
            blocks.emplace_back(pools.at(i), p);
            EXPECT_EQ(EnhAllocator::heapOf(p) != shared[i], c.ownHeaps) << "pool " << i;
        }
        threadsStopped(2, ids);
        for (std::uint32_t i = 0; i < pools.count(); ++i)
        {
            void* p = pools.at(i)->allocate(40);
            blocks.emplace_back(pools.at(i), p);
            EXPECT_EQ(EnhAllocator::heapOf(p), shared[i]) << "pool " << i;
        }
        for (const auto& [pAllocator, p] : blocks) pAllocator->release(p);
    }
}
}  // namespace gi_thread_reactor_test
