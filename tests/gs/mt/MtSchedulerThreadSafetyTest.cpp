// Work distribution of a multithreaded regeneration on the test pool's
// threads: seeded lists with serial nodes and nested runs (a block's
// contents queued while a node is updated) are dealt, stolen and shared
// among 2, 4 and 8 workers; every node is updated exactly once, the serial
// nodes by worker 0 in list order, and the run ends.

#include <algorithm>
#include <atomic>
#include <mutex>
#include <random>
#include <vector>

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/mt/WzGsMtListFeeder.h"
#include "graphics/gs/mt/WzGsMtScheduler.h"
#include "graphics/gs/mt/WzGsMtServices.h"
#include "graphics/gs/mt/WzGsMtThreadRun.h"
#include "graphics/gs/mt/WzGsMtContext.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsFixture.h"
#include "gs/support/GsTestThreadPool.h"
#include "support/WzTestSupport.h"

namespace gstest
{
namespace
{
using NodeRef = WzSmartPtr<WzGsEntityNode>;

// One list: its nodes linked by their single link.
struct MsList
{
    std::vector<NodeRef> nodes;
    std::uint32_t serial = 0;
    WzGsEntityNode* first() const { return nodes.empty() ? nullptr : nodes.front().get(); }
};

// A seeded container: a top list and, for some of its nodes, a nested list
// queued while that node is updated.
struct MsContainer
{
    MsList top;
    std::vector<MsList> nested;
    std::vector<std::pair<const WzGsEntityNode*, std::size_t>> nestedOf;
};

MsList msMakeList(std::mt19937& rng, std::uint32_t n, int serialPercent)
{
    MsList l;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        l.nodes.push_back(WzRxObjectImpl<WzGsEntityNode>::createObject(nullptr, nullptr, false));
        if (int(rng() % 100) < serialPercent)
        {
            l.nodes.back()->setFlagBits(WzGsEntityNode::kNotEntity, true);
            ++l.serial;
        }
    }
    for (std::uint32_t i = 0; i + 1 < n; ++i) l.nodes[i]->setNextEntity(0, l.nodes[i + 1].get());
    return l;
}

MsContainer msMakeContainer(std::uint32_t seed)
{
    std::mt19937 rng(seed);
    MsContainer c;
    const int serialPercent = seed % 5 == 0 ? 100 : int(seed % 3) * 10;
    c.top = msMakeList(rng, 1 + rng() % 120, serialPercent);
    for (const NodeRef& n : c.top.nodes)
    {
        if (mtIsSerialNode(n.get()) || rng() % 8 != 0) continue;
        c.nested.push_back(msMakeList(rng, rng() % 30, 0));
        c.nestedOf.emplace_back(n.get(), c.nested.size() - 1);
    }
    return c;
}

struct MsRun
{
    bool buildList = false;
    // Updates after which the vectorizer asks to abort (0: never).
    std::uint32_t abortAfter = 0;
    std::atomic<std::uint32_t> seen{0};
    const MsContainer* pContainer = nullptr;
    WzGsMtScheduler* pScheduler = nullptr;
    std::mutex lock;
    std::vector<std::pair<const WzGsEntityNode*, std::uint32_t>> updated;  // node, worker
};

void msUpdate(void* pData, std::uint32_t w, WzGsMtScheduler::Unit& unit)
{
    auto* r = static_cast<MsRun*>(pData);
    if (!unit.pNode) return;
    if (r->abortAfter && r->seen.fetch_add(1) >= r->abortAfter)
    {
        // An aborted pass drops the rest of the state's leading item.
        r->pScheduler->queueOf(w).dropStateItem(unit.state.get());
        return;
    }
    {
        const std::lock_guard<std::mutex> g(r->lock);
        r->updated.emplace_back(unit.pNode, w);
    }
    for (const auto& [pNode, index] : r->pContainer->nestedOf)
        if (pNode == unit.pNode)
        {
            const MsList& l = r->pContainer->nested[index];
            r->pScheduler->queueNodes(w, nullptr, l.first(), -1);
        }
}

void msBody(void* pData, std::uint32_t w)
{
    auto* r = static_cast<MsRun*>(pData);
    if (w == 0 && r->buildList)
    {
        // Worker 0 lists the container's drawables, handing nodes out as
        // it goes, as a list that is not valid yet is built.
        WzGsContainerNode::VpData record;
        WzGsMtListFeeder feeder(*r->pScheduler, nullptr, record);
        for (const NodeRef& p : r->pContainer->top.nodes)
        {
            if (!record.firstEntity) record.firstEntity = p.get();
            record.lastEntity = p.get();
            ++record.entityCount;
            if (mtIsSerialNode(p.get())) ++record.nonEntityCount;
            feeder.afterListing();
        }
        feeder.finish();
    }
    r->pScheduler->work(w, &msUpdate, r);
}
}  // namespace

class MtSchedulerThreadSafetyTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        pPool = installTestThreadPool(8);
        services = createMtServices(*device);
    }
    void TearDown() override
    {
        services = nullptr;
        removeTestThreadPool();
        GsTest::TearDown();
    }
    // Deals the valid list as the context does before the workers start
    // and runs them.
    std::vector<std::pair<const WzGsEntityNode*, std::uint32_t>> runValidList(const MsContainer& c, std::uint32_t n,
                                                                               std::uint32_t abortAfter = 0)
    {
        WzGsMtScheduler scheduler(*pPool, n);
        const std::uint32_t count = std::uint32_t(c.top.nodes.size());
        const bool serialQueued = c.top.serial > 0 && scheduler.queueSingleThreadNodes(nullptr, c.top.first());
        std::vector<WzGsMtQueuePtr> queues = scheduler.workerQueues();
        std::uint32_t e = mtDistributeList(queues, nullptr, c.top.first(), count, c.top.serial, serialQueued);
        if (e < n && !queues[e]->isEmpty()) ++e;
        scheduler.startIdleFrom(std::max<std::uint32_t>(e, 1));
        MsRun run;
        run.abortAfter = abortAfter;
        run.pContainer = &c;
        run.pScheduler = &scheduler;
        WzGsMtThreadRun threads(*pPool);
        threads.startThreads(n);
        threads.dispatch(&msBody, &run);
        return run.updated;
    }
    // Worker 0 builds the list while the others wait for work.
    std::vector<std::pair<const WzGsEntityNode*, std::uint32_t>> runBuiltList(const MsContainer& c, std::uint32_t n)
    {
        WzGsMtScheduler scheduler(*pPool, n);
        scheduler.startIdleFrom(1);
        MsRun run;
        run.buildList = true;
        run.pContainer = &c;
        run.pScheduler = &scheduler;
        WzGsMtThreadRun threads(*pPool);
        threads.startThreads(n);
        threads.dispatch(&msBody, &run);
        return run.updated;
    }
    GsTestThreadPool* pPool = nullptr;
    WzRxObjectPtr services;
};

TEST_F(MtSchedulerThreadSafetyTest, ValidAndGrowingListsUpdateEveryNodeOnceAndSerialNodesInOrderOnWorkerZero)
{
    for (std::uint32_t seed = 1; seed <= 12; ++seed)
    {
        const MsContainer c = msMakeContainer(seed);
        std::vector<const WzGsEntityNode*> expected;
        for (const NodeRef& p : c.top.nodes) expected.push_back(p.get());
        for (const MsList& l : c.nested)
            for (const NodeRef& p : l.nodes) expected.push_back(p.get());
        std::sort(expected.begin(), expected.end());
        for (std::uint32_t n : {2u, 4u, 8u})
        {
            for (bool built : {false, true})
            {
                const auto updated = built ? runBuiltList(c, n) : runValidList(c, n);
                std::vector<const WzGsEntityNode*> got;
                std::vector<const WzGsEntityNode*> serialSeen;
                for (const auto& [pNode, w] : updated)
                {
                    got.push_back(pNode);
                    if (mtIsSerialNode(pNode))
                    {
                        EXPECT_EQ(w, 0u) << "seed " << seed << " workers " << n;
                        serialSeen.push_back(pNode);
                    }
                }
                std::sort(got.begin(), got.end());
                EXPECT_EQ(got, expected) << "seed " << seed << " workers " << n;
                std::vector<const WzGsEntityNode*> serialOrder;
                for (const NodeRef& p : c.top.nodes)
                    if (mtIsSerialNode(p.get())) serialOrder.push_back(p.get());
                EXPECT_EQ(serialSeen, serialOrder) << "seed " << seed << " workers " << n;
            }
        }
    }
    EXPECT_EQ(globalThreadCounter().count(), 1);
}
TEST_F(MtSchedulerThreadSafetyTest, AnAbortedRunEndsWithNoNodeUpdatedTwiceAndIsReportedIncomplete)
{
    for (std::uint32_t seed : {3u, 7u, 11u})
    {
        const MsContainer c = msMakeContainer(seed);
        for (std::uint32_t n : {2u, 4u, 8u})
        {
            const auto updated = runValidList(c, n, 5);
            std::vector<const WzGsEntityNode*> got;
            for (const auto& u : updated) got.push_back(u.first);
            std::sort(got.begin(), got.end());
            EXPECT_EQ(std::adjacent_find(got.begin(), got.end()), got.end()) << seed << "/" << n;
            // Every worker stops at its next unit once the pass is aborted.
            EXPECT_LE(got.size(), 5u + n) << seed << "/" << n;
            std::uint32_t top = 0;
            for (const NodeRef& p : c.top.nodes) top += std::count(got.begin(), got.end(), p.get()) ? 1 : 0;
            GsCacheTestVectorizer v;
            EXPECT_EQ(mtReportIncompleteUpdate(v, std::uint32_t(c.top.nodes.size()), top), top != c.top.nodes.size());
        }
    }
}

TEST_F(MtSchedulerThreadSafetyTest, AGrowingListIsOfferedAfterTheFirstBatchAndSplitAtTheEnd)
{
    struct Case
    {
        std::uint32_t nodes;
        std::uint32_t jobKeeps;  // after the final flush
        std::vector<std::uint32_t> queueSizes;
        std::uint32_t workerZeroCount;
    };
    // 4 workers: the job is made at the 4th node; 10 nodes stay whole with
    // worker 0; 100 keep 2n - 2 = 6 and the rest goes 24, 24, 23, 23 to
    // workers 1, 2, 3, 0.
    const Case cases[] = {{10, 10, {1, 1, 1, 1}, 10}, {100, 6, {1, 2, 2, 2}, 23}};
    for (const Case& c : cases)
    {
        std::mt19937 rng(c.nodes);
        const MsList list = msMakeList(rng, c.nodes, 0);
        WzGsMtScheduler scheduler(*pPool, 4);
        scheduler.startIdleFrom(1);
        WzGsContainerNode::VpData record;
        WzGsMtListFeeder feeder(scheduler, nullptr, record);
        for (std::uint32_t i = 0; i < c.nodes; ++i)
        {
            if (!record.firstEntity) record.firstEntity = list.nodes[i].get();
            record.lastEntity = list.nodes[i].get();
            ++record.entityCount;
            feeder.afterListing();
            feeder.afterListing();  // nothing new listed: not counted again
            if (i == 2) EXPECT_EQ(feeder.job(), nullptr);
            else if (i == 3)
            {
                ASSERT_NE(feeder.job(), nullptr);
                EXPECT_TRUE(feeder.job()->isOpen());
                // Offered to the three idle workers.
                for (std::uint32_t w = 1; w < 4; ++w) EXPECT_EQ(scheduler.queueOf(w).size(), 1u);
            }
        }
        feeder.finish();
        ASSERT_NE(feeder.job(), nullptr);
        EXPECT_FALSE(feeder.job()->isOpen());
        EXPECT_EQ(feeder.job()->count(), c.jobKeeps) << c.nodes;
        for (std::uint32_t w = 0; w < 4; ++w) EXPECT_EQ(scheduler.queueOf(w).size(), c.queueSizes[w]) << w;
        WzGsMtQueueItemPtr first;
        ASSERT_TRUE(scheduler.queueOf(0).peekFirst(first));
        EXPECT_EQ(first->count(), c.workerZeroCount) << c.nodes;
    }
}
}  // namespace gstest

namespace gstest
{
namespace
{
// Units worker w can take from its own queue and its prefetched one.
std::uint32_t msUnitsOf(WzGsMtScheduler& scheduler, std::uint32_t w)
{
    std::uint32_t n = scheduler.hasPrefetched(w) ? 1 : 0;
    WzGsUpdateStatePtr s;
    WzGsEntityNode* p = nullptr;
    bool stateOnly = false;
    while (scheduler.queueOf(w).takeNext(s, p, stateOnly)) ++n;
    return n;
}
}  // namespace

// States without a shared definition are dealt over the idle workers and
// the caller (which takes part only with an empty queue and takes the plain
// share); with no idle worker they all stay with the caller.
TEST_F(MtSchedulerThreadSafetyTest, WaitingStatesAreDealtOverIdleWorkersAndTheCaller)
{
    struct Case
    {
        std::uint32_t idleFrom;  // workers from this index on are idle
        bool callerBusy;         // the caller's queue already holds an item
        std::uint32_t states;
        std::vector<std::uint32_t> units;  // per worker, the caller's busy item aside
    };
    const Case cases[] = {
        {1, false, 10, {2, 3, 3, 2}},
        {1, true, 10, {0, 4, 3, 3}},
        {4, false, 10, {10, 0, 0, 0}},
        {2, false, 1, {0, 0, 1, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("idle from " + std::to_string(c.idleFrom) + ", " + std::to_string(c.states) + " states" +
                     (c.callerBusy ? ", caller busy" : ""));
        // The root and the nodes outlive the scheduler, whose queues still
        // hold the states and items when it goes.
        WzGsUpdateRoot root(nullptr, nullptr);
        std::mt19937 rng(c.states);
        const MsList list = msMakeList(rng, 3, 0);
        const auto busy = WzGsMtQueueNodes::create(nullptr, list.first(), 3, true);
        WzGsMtScheduler scheduler(*pPool, 4);
        scheduler.startIdleFrom(c.idleFrom);
        if (c.callerBusy) scheduler.queueOf(0).insertItem(busy.get(), false);
        std::vector<WzGsUpdateStatePtr> states;
        for (std::uint32_t k = 0; k < c.states; ++k)
            states.emplace_back(WzGsRootState::createRootState(root).get());
        scheduler.queueStates(0, std::move(states));
        std::uint32_t total = 0;
        for (std::uint32_t w = 0; w < 4; ++w)
        {
            std::uint32_t units = msUnitsOf(scheduler, w);
            if (w == 0 && c.callerBusy) units -= 3;
            EXPECT_EQ(units, c.units[w]) << "worker " << w;
            total += units;
        }
        EXPECT_EQ(total, c.states);
    }
}

// A published queue's pending items go to the front of the caller's queue;
// done items stay behind, and a queue with nothing pending copies nothing.
TEST_F(MtSchedulerThreadSafetyTest, SharingAQueueCopiesItsPendingItemsToTheCallersFront)
{
    WzGsMtScheduler scheduler(*pPool, 2);
    std::mt19937 rng(5);
    const MsList list = msMakeList(rng, 6, 0);
    const WzGsMtQueuePtr published = WzGsMtQueue::create();
    EXPECT_FALSE(scheduler.shareQueue(1, *published));
    const auto pending = WzGsMtQueueNodes::create(nullptr, list.first(), 4, false);
    const auto done = WzGsMtQueueNodes::create(nullptr, list.first(), 0, false);
    published->insertItem(done.get(), false);
    published->insertItem(pending.get(), false);
    const auto own = WzGsMtQueueNodes::create(nullptr, list.nodes[4].get(), 2, false);
    scheduler.queueOf(1).insertItem(own.get(), false);
    EXPECT_TRUE(scheduler.shareQueue(1, *published));
    EXPECT_EQ(published->size(), 2u);
    ASSERT_EQ(scheduler.queueOf(1).size(), 2u);
    WzGsMtQueueItemPtr first;
    ASSERT_TRUE(scheduler.queueOf(1).peekFirst(first));
    EXPECT_EQ(first.get(), pending.get());
    EXPECT_EQ(msUnitsOf(scheduler, 1), 6u);
}
}  // namespace gstest
