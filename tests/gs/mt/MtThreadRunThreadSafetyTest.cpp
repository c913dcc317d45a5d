// The threads of a multithreaded regeneration on the test pool: every
// worker runs once while the calling thread waits; main-thread calls of
// several workers are made one after the other on the calling thread; a
// worker's failure is kept until every worker has joined and only running
// out of memory reaches the caller; the runtime's count and hook come back.

#include <algorithm>
#include <atomic>
#include <new>
#include <thread>
#include <vector>

#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/mt/WzGsMtContext.h"
#include "graphics/gs/mt/WzGsMtServices.h"
#include "graphics/gs/mt/WzGsMtThreadRun.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsFixture.h"
#include "gs/support/GsTestThreadPool.h"
#include "support/WzTestSupport.h"

namespace gstest
{
namespace
{
struct MtrWork
{
    std::vector<std::uint32_t> ranOn;   // thread id per worker
    std::vector<std::uint32_t> calledOn;  // thread of each main-thread call
    std::atomic<int> inCall{0};
    std::atomic<int> overlapped{0};
    std::atomic<int> countSeen{0};
    int throwAt = -1;
    bool throwBadAlloc = false;
    bool callMain = false;
};

void mtrMainCall(void* pData)
{
    auto* w = static_cast<MtrWork*>(pData);
    if (w->inCall.fetch_add(1) != 0) w->overlapped.fetch_add(1);
    w->calledOn.push_back(currentThreadId());  // only ever one call at a time
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    w->inCall.fetch_sub(1);
}

void mtrBody(void* pData, std::uint32_t index)
{
    auto* w = static_cast<MtrWork*>(pData);
    w->ranOn[index] = currentThreadId();
    w->countSeen.store(globalThreadCounter().count());
    if (w->callMain) executeOnMainThread(&mtrMainCall, w, true);
    if (int(index) == w->throwAt)
    {
        if (w->throwBadAlloc) throw std::bad_alloc();
        throw WzError(eInvalidInput);
    }
}

void mtrNoHook(WzMainThreadFunc, void*, bool) {}
}  // namespace

class MtThreadRunThreadSafetyTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        pPool = installTestThreadPool(8);
        // The services make the two events the run waits on.
        services = createMtServices(*device);
    }
    void TearDown() override
    {
        services = nullptr;
        removeTestThreadPool();
        GsTest::TearDown();
    }
    GsTestThreadPool* pPool = nullptr;
    WzRxObjectPtr services;
};

TEST_F(MtThreadRunThreadSafetyTest, EveryWorkerRunsOnItsThreadAndMainThreadCallsAreSerialised)
{
    ASSERT_NE(pPool, nullptr);
    ASSERT_NE(gsMtEvent(kGsMtEventMain), nullptr);
    globalThreadCounter().setMainThreadHook(&mtrNoHook);
    for (std::uint32_t n : {2u, 4u, 8u})
    {
        MtrWork work;
        work.ranOn.assign(n, 0);
        work.callMain = true;
        {
            WzGsMtThreadRun run(*pPool);
            run.startThreads(n);
            EXPECT_EQ(globalThreadCounter().count(), 2);
            EXPECT_EQ(globalThreadCounter().mainThreadHook(), &gsMtMainThreadCallHook);
            run.dispatch(&mtrBody, &work);
            EXPECT_EQ(work.ranOn, run.threadIds()) << n;
            run.finish();
        }
        EXPECT_EQ(work.countSeen.load(), 2);
        EXPECT_EQ(globalThreadCounter().count(), 1);
        EXPECT_EQ(globalThreadCounter().mainThreadHook(), &mtrNoHook);
        // Each worker's call was made on this thread, never two at once.
        ASSERT_EQ(work.calledOn.size(), n);
        for (std::uint32_t id : work.calledOn) EXPECT_EQ(id, currentThreadId());
        EXPECT_EQ(work.overlapped.load(), 0);
        EXPECT_TRUE(std::none_of(work.ranOn.begin(), work.ranOn.end(),
                                 [](std::uint32_t id) { return id == currentThreadId(); }));
    }
    globalThreadCounter().setMainThreadHook(nullptr);
}

TEST_F(MtThreadRunThreadSafetyTest, AWorkersFailureIsKeptUntilEveryWorkerJoined)
{
    struct Case
    {
        bool badAlloc;
        bool reachesCaller;
    };
    for (const Case c : {Case{false, false}, Case{true, true}})
    {
        MtrWork work;
        work.ranOn.assign(4, 0);
        work.throwAt = 1;
        work.throwBadAlloc = c.badAlloc;
        WzGsMtThreadRun run(*pPool);
        run.startThreads(4);
        bool caught = false;
        try
        {
            run.dispatch(&mtrBody, &work);
        }
        catch (const std::bad_alloc&)
        {
            caught = true;
        }
        EXPECT_EQ(caught, c.reachesCaller);
        EXPECT_EQ(run.failedWorkers(), 1u);
        // Every worker ran to its end before the caller went on.
        EXPECT_TRUE(std::none_of(work.ranOn.begin(), work.ranOn.end(), [](std::uint32_t id) { return id == 0; }));
    }
    // The destructor gave the runtime its count back.
    EXPECT_EQ(globalThreadCounter().count(), 1);
}

TEST_F(MtThreadRunThreadSafetyTest, ThreadCountsStayWithinThePoolsLimit)
{
    struct Case
    {
        std::uint32_t poolThreads, requested, expected;
    };
    const Case cases[] = {{8, 4, 4}, {3, 4, 3}, {1, 4, 1}, {8, 0, 0}, {8, 0xFFFFFFFFu, 8}};
    for (const Case& c : cases)
    {
        GsTestThreadPool::s_threads = c.poolThreads;
        for (std::uint32_t flags : {0u, std::uint32_t(kGsRegenAlternateThreadLimit)})
        {
            device->setRegenFlags(flags);
            std::uint32_t n = c.requested;
            mtClampThreadCount(*device, n);
            EXPECT_EQ(n, c.expected) << c.poolThreads << "/" << c.requested << "/" << flags;
        }
    }
    device->setRegenFlags(0);
    // Without a registered pool every regeneration runs on one thread.
    services = nullptr;
    removeTestThreadPool();
    std::uint32_t n = 4;
    mtClampThreadCount(*device, n);
    EXPECT_EQ(n, 1u);
}

TEST_F(MtThreadRunThreadSafetyTest, ThreadMapKeepsOnlyTheRunsWorkers)
{
    struct MapContext : WzGsMtContext
    {
    };
    const auto ctx = WzGsRefPtr<MapContext>::adopt(new MapContext);
    auto* pA = reinterpret_cast<WzGsUpdateContext*>(std::uintptr_t(0x10));
    ctx->resetThreadMap({7, 9});
    EXPECT_TRUE(ctx->enterThread(9, pA));
    EXPECT_FALSE(ctx->enterThread(8, pA));
    EXPECT_EQ(ctx->contextOfThread(9), pA);
    EXPECT_EQ(ctx->contextOfThread(7), nullptr);
    EXPECT_EQ(ctx->contextOfThread(8), nullptr);
    // A new run starts with none entered.
    ctx->resetThreadMap({9});
    EXPECT_EQ(ctx->contextOfThread(9), nullptr);
}

TEST_F(MtThreadRunThreadSafetyTest, UnprocessedEntitiesCountAsOneDrawableError)
{
    GsCacheTestVectorizer v;
    EXPECT_FALSE(mtReportIncompleteUpdate(v, 10, 10));
    EXPECT_TRUE(v.errors.empty());
    EXPECT_TRUE(mtReportIncompleteUpdate(v, 10, 7));
    ASSERT_EQ(v.errors.size(), 1u);
    EXPECT_EQ(v.errors[0], std::u16string(u"priority={0} Incomplete MT update: 3 entities are not processed. Top level "
                                          u"nodes: 10, processed: 7. \n"));
}
}  // namespace gstest
