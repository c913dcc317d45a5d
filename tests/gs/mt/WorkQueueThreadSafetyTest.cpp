// The work items and queues of a multithreaded regeneration: runs of nodes
// that pass over serial nodes, splitting from the end, the serial nodes'
// item, states given out last first, a growing run drained by consumers on
// other threads, and the way a list is dealt over the workers.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/mt/WzGsMtQueue.h"
#include "support/WzTestSupport.h"

namespace
{
// A list of entity nodes linked by their single link; the indexes in
// `serial` are serial nodes.
class WqList
{
public:
    explicit WqList(int n, std::vector<int> serial = {})
    {
        for (int i = 0; i < n; ++i) nodes.push_back(WzRxObjectImpl<WzGsEntityNode>::createObject(nullptr, nullptr, false));
        for (int i = 0; i + 1 < n; ++i) nodes[i]->setNextEntity(0, nodes[i + 1].get());
        for (int i : serial) nodes[i]->setFlagBits(WzGsEntityNode::kNotEntity, true);
    }
    WzGsEntityNode* at(int i) const { return nodes[std::size_t(i)].get(); }
    int indexOf(const WzGsEntityNode* p) const
    {
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i].get() == p) return int(i);
        return -1;
    }
    // Every unit of the item as node indexes, and whether the last call
    // said exhausted.
    std::vector<int> drain(WzGsMtQueueItem& item, bool* pExhausted = nullptr) const
    {
        std::vector<int> out;
        bool exhausted = false;
        for (int guard = 0; guard < 1000 && !exhausted; ++guard)
        {
            WzGsEntityNode* p = nullptr;
            WzGsUpdateStatePtr s;
            exhausted = item.next(p, s);
            if (p) out.push_back(indexOf(p));
        }
        if (pExhausted) *pExhausted = exhausted;
        return out;
    }
    std::vector<WzSmartPtr<WzGsEntityNode>> nodes;
};

std::vector<int> wqRange(int from, int to)
{
    std::vector<int> v;
    for (int i = from; i < to; ++i) v.push_back(i);
    return v;
}

std::vector<WzGsMtQueuePtr> wqQueues(int n)
{
    std::vector<WzGsMtQueuePtr> q;
    for (int i = 0; i < n; ++i) q.push_back(WzGsMtQueue::create());
    return q;
}

// The node counts of each queue's items, queue by queue.
std::vector<std::vector<std::uint32_t>> wqCounts(const std::vector<WzGsMtQueuePtr>& queues)
{
    std::vector<std::vector<std::uint32_t>> out;
    for (const auto& q : queues)
    {
        std::vector<std::uint32_t> c;
        std::vector<WzGsMtQueueItemPtr> items;
        q->collectShareable(items);
        for (const auto& i : items) c.push_back(i->count());
        out.push_back(c);
    }
    return out;
}
}  // namespace

TEST(WorkQueueThreadSafetyTest, RunsPassOverSerialNodesAndSplitFromTheEnd)
{
    const WqList list(12, {0, 4, 11});
    // The run of 10 from node 1: serial 4 is passed over and counted.
    auto item = WzGsMtQueueNodes::create(nullptr, list.at(1), 10, false);
    bool exhausted = false;
    EXPECT_EQ(list.drain(*item, &exhausted), (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 9, 10}));
    EXPECT_TRUE(exhausted);
    EXPECT_TRUE(item->isDone());
    // A negative count runs to the end of the list.
    EXPECT_EQ(WzGsMtQueueNodes::create(nullptr, list.at(5), -1, false)->count(), 7u);
    // Only serial nodes: exhausted without a node.
    const WqList serial(3, {0, 1, 2});
    auto onlySerial = WzGsMtQueueNodes::create(nullptr, serial.at(0), 3, false);
    EXPECT_TRUE(serial.drain(*onlySerial, &exhausted).empty());
    EXPECT_TRUE(exhausted);

    // Split 10 by 3: the item keeps its first 7, the last 3 go, max becomes 0.
    const WqList plain(10);
    auto ten = WzGsMtQueueNodes::create(nullptr, plain.at(0), 10, false);
    std::uint32_t m = 3;
    WzGsMtQueueItemPtr out;
    ASSERT_TRUE(ten->split(m, out, nullptr));
    EXPECT_EQ(m, 0u);
    EXPECT_EQ(plain.drain(*out), (std::vector<int>{7, 8, 9}));
    EXPECT_EQ(plain.drain(*ten), wqRange(0, 7));
    // Asked for more than it has, an item gives itself; pinned, nothing.
    auto two = WzGsMtQueueNodes::create(nullptr, plain.at(0), 2, false);
    m = 5;
    ASSERT_TRUE(two->split(m, out, nullptr));
    EXPECT_EQ(out.get(), two.get());
    EXPECT_EQ(m, 3u);
    auto pinned = WzGsMtQueueNodes::create(nullptr, plain.at(0), 5, true);
    EXPECT_FALSE(pinned->split(m, out, nullptr));

    // A node linked per viewport cannot be walked.
    const WqList vp(3);
    vp.at(1)->setViewportCount(2);
    auto across = WzGsMtQueueNodes::create(nullptr, vp.at(0), 3, false);
    EXPECT_EQ(wztest::thrownCode([&] { vp.drain(*across); }), eInvalidIndex);
}

TEST(WorkQueueThreadSafetyTest, SerialNodesGoInListOrderAndStatesLastFirst)
{
    const WqList list(8, {1, 2, 6});
    auto st = WzGsStNodes::create(nullptr, list.at(0));
    ASSERT_TRUE(st);
    EXPECT_TRUE(st->isSerial());
    bool exhausted = false;
    EXPECT_EQ(list.drain(*st, &exhausted), (std::vector<int>{1, 2, 6}));
    EXPECT_TRUE(exhausted);
    // No serial node, no item.
    const WqList none(4);
    EXPECT_FALSE(WzGsStNodes::create(nullptr, none.at(0)));

    // States: the last first; split moves the last ones out.
    std::vector<WzGsUpdateStatePtr> states(5);
    auto item = WzGsMtQueueStates::create(states, false);
    std::uint32_t m = 2;
    WzGsMtQueueItemPtr out;
    ASSERT_TRUE(item->split(m, out, nullptr));
    EXPECT_EQ(out->count(), 2u);
    EXPECT_EQ(item->count(), 3u);
    auto target = WzGsMtQueueStates::create({}, false);
    m = 1;
    ASSERT_TRUE(item->split(m, out, target.get()));
    EXPECT_FALSE(out);
    EXPECT_EQ(target->count(), 1u);
    WzGsEntityNode* p = nullptr;
    WzGsUpdateStatePtr s;
    EXPECT_FALSE(item->next(p, s));
    EXPECT_TRUE(item->next(p, s));
    EXPECT_TRUE(item->isDone());
}

TEST(WorkQueueThreadSafetyTest, QueuesDropDoneItemsAndKeepSerialItemsFirst)
{
    const WqList list(6, {5});
    auto a = WzGsMtQueue::create(), b = WzGsMtQueue::create();
    auto shared = WzGsMtQueueNodes::create(nullptr, list.at(0), 3, false);
    a->insertItem(shared.get(), false);
    b->insertItem(shared.get(), false);
    // a drains it; b finds it done and drops it without giving anything.
    WzGsUpdateStatePtr s;
    WzGsEntityNode* p = nullptr;
    bool stateOnly = true;
    std::vector<int> got;
    while (a->takeNext(s, p, stateOnly))
        if (p) got.push_back(list.indexOf(p));
    EXPECT_EQ(got, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(a->isEmpty());
    EXPECT_FALSE(b->takeNext(s, p, stateOnly));
    EXPECT_TRUE(b->isEmpty());

    // Serial items stay in front in arrival order.
    auto st1 = WzGsStNodes::create(nullptr, list.at(0));
    auto st2 = WzGsStNodes::create(nullptr, list.at(0));
    auto run = WzGsMtQueueNodes::create(nullptr, list.at(0), 2, false);
    a->insertItem(run.get(), false);
    a->insertAfterSerial(st1.get());
    a->insertAfterSerial(st2.get());
    WzGsMtQueueItemPtr first;
    ASSERT_TRUE(a->peekFirst(first));
    EXPECT_EQ(first.get(), st1.get());
    a->removeItem(st1.get());
    ASSERT_TRUE(a->peekFirst(first));
    EXPECT_EQ(first.get(), st2.get());
    EXPECT_TRUE(st1->isDone());  // removal clears the item
    // An open growing item with nothing in it holds the queue up.
    auto open = WzGsMtQueueNodesDyn::create(nullptr, nullptr, 0, true);
    auto c = WzGsMtQueue::create();
    c->insertItem(open.get(), false);
    std::thread closer([&] { open->append(nullptr, 0, 0, true); });
    EXPECT_FALSE(c->takeNext(s, p, stateOnly));  // closed empty: exhausted, gone
    closer.join();
    EXPECT_TRUE(c->isEmpty());
}

TEST(WorkQueueThreadSafetyTest, ListsAreDealtInEqualRunsAndWorkerZeroKeepsTheSerialNodes)
{
    const WqList list(10);
    auto queues = wqQueues(4);
    EXPECT_EQ(mtDistributeList(queues, nullptr, list.at(0), 10, 0, false), 4u);
    EXPECT_EQ(wqCounts(queues), (std::vector<std::vector<std::uint32_t>>{{3}, {3}, {2}, {2}}));
    // Serial nodes queued and at least (10 / 4) / 2 = 1 of them: worker 0 is left out.
    queues = wqQueues(4);
    EXPECT_EQ(mtDistributeList(queues, nullptr, list.at(0), 10, 1, true), 3u);
    EXPECT_EQ(wqCounts(queues), (std::vector<std::vector<std::uint32_t>>{{}, {4}, {3}, {3}}));
    // Fewer nodes than workers: runs of 0 end the cutting.
    queues = wqQueues(4);
    EXPECT_EQ(mtDistributeList(queues, nullptr, list.at(0), 2, 0, false), 2u);

    // The final hand-over of a growing job: 100 nodes over 4 workers keep 6
    // and give 24, 24, 23, 23 to workers 1, 2, 3 and 0.
    const WqList longList(100);
    auto job = WzGsMtQueueNodesDyn::create(nullptr, longList.at(0), 100, true);
    queues = wqQueues(4);
    mtHandOverJob(queues, *job, 100, 0, false);
    EXPECT_EQ(wqCounts(queues), (std::vector<std::vector<std::uint32_t>>{{23}, {24}, {24}, {23}}));
    EXPECT_EQ(job->count(), 6u);
    EXPECT_FALSE(job->isOpen());
    // The job keeps the front, the parts follow in order: every node once.
    std::vector<int> all = longList.drain(*job);
    for (int w : {1, 2, 3, 0})
    {
        WzGsUpdateStatePtr s;
        WzGsEntityNode* p = nullptr;
        bool stateOnly = false;
        while (queues[std::size_t(w)]->takeNext(s, p, stateOnly))
            if (p) all.push_back(longList.indexOf(p));
    }
    EXPECT_EQ(all, wqRange(0, 100));
    // 46 nodes or fewer (6 + 10 x 4): the job goes whole to worker 0.
    auto shortJob = WzGsMtQueueNodesDyn::create(nullptr, longList.at(0), 46, true);
    queues = wqQueues(4);
    mtHandOverJob(queues, *shortJob, 46, 0, false);
    EXPECT_EQ(queues[0]->size(), 1u);
    EXPECT_TRUE(queues[1]->isEmpty());
    EXPECT_EQ(shortJob->count(), 46u);
}

// Consumers on other threads drain a run while its producer appends to it;
// each node goes to exactly one of them and they leave at the close.
TEST(WorkQueueThreadSafetyTest, AGrowingRunGivesEveryNodeOnceWhileItIsBuilt)
{
    constexpr int kNodes = 400;
    const WqList list(kNodes, {7, 100, 101, 399});
    auto job = WzGsMtQueueNodesDyn::create(nullptr, list.at(0), 0, true);
    std::vector<std::atomic<int>> seen(kNodes);
    auto consume = [&] {
        for (bool exhausted = false; !exhausted;)
        {
            WzGsEntityNode* p = nullptr;
            WzGsUpdateStatePtr s;
            exhausted = job->next(p, s);
            if (p) seen[std::size_t(list.indexOf(p))].fetch_add(1);
        }
    };
    std::thread c1(consume), c2(consume);
    // Runs of 4, then 3, ..., appended as the list grows; the first restarts
    // the empty run.
    int listed = 0;
    while (listed < kNodes)
    {
        const int add = std::min(4 + listed % 3, kNodes - listed);
        job->append(list.at(listed), std::uint32_t(add), std::uint32_t(add), false);
        listed += add;
        std::this_thread::yield();
    }
    job->append(nullptr, 0, 0, true);
    c1.join();
    c2.join();
    for (int i = 0; i < kNodes; ++i)
    {
        const bool isSerial = i == 7 || i == 100 || i == 101 || i == 399;
        EXPECT_EQ(seen[std::size_t(i)].load(), isSerial ? 0 : 1) << i;
    }
    EXPECT_TRUE(job->isDone());
}

// A run closed at its creation, by its last append or by a clear takes
// nothing appended later: neither a restart of an empty run nor growth of
// a non-empty one (a grown count would give nodes past the hand-over twice).
TEST(WorkQueueThreadSafetyTest, AClosedRunTakesNoMoreNodes)
{
    const WqList list(12);
    struct Case
    {
        const char* how;
        std::function<WzGsRefPtr<WzGsMtQueueNodesDyn>()> make;
        std::vector<int> left;
    };
    const Case cases[] = {
        {"created closed", [&] { return WzGsMtQueueNodesDyn::create(nullptr, list.at(0), 3, false); }, {0, 1, 2}},
        {"closed by its last append",
         [&] {
             auto job = WzGsMtQueueNodesDyn::create(nullptr, list.at(0), 0, true);
             job->append(list.at(2), 2, 2, true);
             return job;
         },
         {2, 3}},
        {"cleared",
         [&] {
             auto job = WzGsMtQueueNodesDyn::create(nullptr, list.at(0), 4, true);
             job->clear();
             return job;
         },
         {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        auto job = c.make();
        const WzGsEntityNode* pFirst = job->firstNode();
        const std::uint32_t count = job->count();
        // Growth of the non-empty run, then a restart of it emptied.
        job->append(list.at(6), 3, 5, false);
        EXPECT_EQ(job->count(), count);
        EXPECT_EQ(job->firstNode(), pFirst);
        EXPECT_FALSE(job->isOpen());
        bool exhausted = false;
        EXPECT_EQ(list.drain(*job, &exhausted), c.left);
        EXPECT_TRUE(exhausted);
        job->append(list.at(8), 2, 2, true);
        EXPECT_EQ(job->count(), 0u);
        EXPECT_TRUE(job->isDone());
    }
}
