// Work distribution of a multithreaded regeneration on the test pool's
// threads: seeded lists with serial nodes and nested runs (a block's
// contents queued while a node is updated) are dealt, stolen and shared
// among 2, 4 and 8 workers; every node is updated exactly once, the serial
// nodes by worker 0 in list order, and the run ends.

#include <algorithm>
#include <mutex>
#include <random>
#include <vector>

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/mt/WzGsMtScheduler.h"
#include "graphics/gs/mt/WzGsMtServices.h"
#include "graphics/gs/mt/WzGsMtThreadRun.h"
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
    const MsContainer* pContainer = nullptr;
    WzGsMtScheduler* pScheduler = nullptr;
    std::mutex lock;
    std::vector<std::pair<const WzGsEntityNode*, std::uint32_t>> updated;  // node, worker
};

void msUpdate(void* pData, std::uint32_t w, WzGsMtScheduler::Unit& unit)
{
    auto* r = static_cast<MsRun*>(pData);
    if (!unit.pNode) return;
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
    std::vector<std::pair<const WzGsEntityNode*, std::uint32_t>> runValidList(const MsContainer& c, std::uint32_t n)
    {
        WzGsMtScheduler scheduler(*pPool, n);
        const std::uint32_t count = std::uint32_t(c.top.nodes.size());
        const bool serialQueued = c.top.serial > 0 && scheduler.queueSingleThreadNodes(nullptr, c.top.first());
        std::vector<WzGsMtQueuePtr> queues = scheduler.workerQueues();
        std::uint32_t e = mtDistributeList(queues, nullptr, c.top.first(), count, c.top.serial, serialQueued);
        if (e < n && !queues[e]->isEmpty()) ++e;
        scheduler.startIdleFrom(std::max<std::uint32_t>(e, 1));
        MsRun run;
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

TEST_F(MtSchedulerThreadSafetyTest, EveryNodeIsUpdatedOnceAndSerialNodesInOrderOnWorkerZero)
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
            const auto updated = runValidList(c, n);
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
    EXPECT_EQ(globalThreadCounter().count(), 1);
}
}  // namespace gstest
