// Parallel display of a device's views on the workers of a thread-pool
// service: the batch plans, the lookup of the service, and a device whose
// views are shown on the test pool's threads (also under ThreadSanitizer).

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/gs/mt/WzGsMtServices.h"
#include "graphics/gs/mt/WzGsParallelDisplay.h"
#include "gs/support/GsFixture.h"
#include "gs/support/GsTestThreadPool.h"
#include "support/WzTestSupport.h"

namespace gstest
{
namespace
{
const WzGsDCRect kPdOutput{{0, 0}, {800, 600}};

WzGsDisplayRect pdRect(int x0, int y0, int x1, int y1)
{
    return WzGsDisplayRect{x0, y0, x1, y1, false};
}
}  // namespace

TEST(ParallelDisplayThreadSafetyTest, PlainBatchesCutTheViewsByTheThreadCount)
{
    struct Case
    {
        std::uint32_t views, threads;
        std::vector<std::uint32_t> batches;
    };
    const Case cases[] = {
        {7, 3, {3, 3, 1}}, {6, 3, {3, 3}}, {2, 4, {2}}, {1, 2, {1}}, {0, 3, {}}, {5, 0, {1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(planViewBatches(c.views, c.threads), c.batches) << c.views << "/" << c.threads;
}

TEST(ParallelDisplayThreadSafetyTest, OverlapPlanKeepsOverlappingViewsApart)
{
    // Overlap needs more than 2 pixels both ways; an empty view overlaps nothing.
    EXPECT_FALSE(displayRectsOverlap(pdRect(0, 0, 10, 10), pdRect(8, 0, 20, 10)));
    EXPECT_TRUE(displayRectsOverlap(pdRect(0, 0, 10, 10), pdRect(7, 7, 20, 20)));
    EXPECT_FALSE(displayRectsOverlap(pdRect(0, 0, 10, 10), WzGsDisplayRect{0, 0, 10, 10, true}));

    std::vector<std::uint32_t> order, batches;
    // No two of the later views overlap: the first alone, then batches of 3.
    planOverlapBatches({pdRect(0, 0, 800, 600), pdRect(0, 0, 10, 10), pdRect(20, 0, 30, 10), pdRect(40, 0, 50, 10),
                        pdRect(60, 0, 70, 10)},
                       3, order, batches);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 1, 2, 3, 4}));
    EXPECT_EQ(batches, (std::vector<std::uint32_t>{1, 3, 1}));
    // 1 and 2 overlap, 3 overlaps 2 only, 4 overlaps nothing: the group of
    // 1 passes over 3 (it overlaps 2, unplaced between them) and takes 4;
    // 2 and 3 overlap and go alone.
    planOverlapBatches({pdRect(0, 0, 800, 600), pdRect(0, 0, 10, 10), pdRect(5, 5, 15, 15), pdRect(12, 12, 22, 22),
                        pdRect(100, 0, 110, 10)},
                       3, order, batches);
    EXPECT_EQ(order, (std::vector<std::uint32_t>{0, 1, 4, 2, 3}));
    EXPECT_EQ(batches, (std::vector<std::uint32_t>{1, 2, 1, 1}));
}

class ParallelDisplayPoolThreadSafetyTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        device->setUserGiContext(&context);
    }
    void TearDown() override
    {
        removeTestThreadPool();
        GsTest::TearDown();
    }
    std::vector<WzSmartPtr<GsRecordingView>> addViews(int n)
    {
        std::vector<WzSmartPtr<GsRecordingView>> views;
        for (int i = 0; i < n; ++i)
        {
            views.push_back(addView(std::string(1, static_cast<char>('A' + i))));
            const double x = 0.1 * i;
            views.back()->setViewport(WzGePoint2d(x, 0.0), WzGePoint2d(x + 0.08, 1.0));
        }
        device->onSize(kPdOutput);
        return views;
    }
    // The screen passes of the last update, sorted (workers run in any order).
    std::vector<std::string> screens() const
    {
        std::vector<std::string> out;
        for (const std::string& c : log.calls)
            if (c.rfind("screen ", 0) == 0) out.push_back(c);
        std::sort(out.begin(), out.end());
        return out;
    }
    void engage()
    {
        device->parallelDisplay = true;
        device->setOptions(device->options() | kGsOptionMtDisplay);
    }
};

TEST_F(ParallelDisplayPoolThreadSafetyTest, WithoutAPoolViewsAreShownInOrderOnTheCallingThread)
{
    EXPECT_EQ(gsThreadPool(), nullptr);
    EXPECT_FALSE(createMtServices(*device));
    const auto views = addViews(3);
    engage();
    device->update();
    EXPECT_EQ(device->mtServices(), nullptr);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"geometry A", "geometry B", "geometry C", "screen A", "screen B",
                                                   "screen C"}));
    // Asked directly, the job shows every view here and answers true.
    log.clear();
    for (const auto& v : views) v->invalidate();
    std::vector<WzGsViewImpl*> list;
    for (const auto& v : views) list.push_back(v.get());
    EXPECT_TRUE(displayViewsInParallel(*device, list));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"screen A", "screen B", "screen C"}));
    EXPECT_EQ(device->parallelDisplayThreads(), 0u);
}

TEST_F(ParallelDisplayPoolThreadSafetyTest, ThePoolShowsEveryViewOnceAndFailuresAreRecorded)
{
    GsTestThreadPool* pPool = installTestThreadPool(4);
    ASSERT_NE(pPool, nullptr);
    EXPECT_EQ(gsThreadPool(), pPool);
    const auto views = addViews(6);
    engage();
    views[2]->throwInScreen = eInvalidInput;  // shown on a worker (batches 4, 2)
    GsTestThreadPool::s_threadsMade = 0;
    device->update();
    auto* pServices = mtServicesOf(*device);
    ASSERT_NE(pServices, nullptr);
    EXPECT_EQ(pServices->poolThreadCount, 4);
    EXPECT_NE(gsMtEvent(kGsMtEventMain), nullptr);
    EXPECT_EQ(device->parallelDisplayThreads(), 4u);
    // Batches of 4 and 2: three workers, then one.
    EXPECT_EQ(GsTestThreadPool::s_threadsMade, 4u);
    EXPECT_EQ(screens(), (std::vector<std::string>{"screen A", "screen B", "screen C", "screen D", "screen E",
                                                  "screen F"}));
    EXPECT_EQ(device->lastUpdateFailure().code, eInvalidInput);
    ASSERT_EQ(device->lastUpdateFailure().failedViews.size(), 1u);
    EXPECT_EQ(device->lastUpdateFailure().failedViews[0].get(), views[2].get());
    EXPECT_EQ(device->flags() & kGsDeviceParallelScreenPass, 0u);
    // The thread counter is back at one thread.
    EXPECT_EQ(globalThreadCounter().count(), 1);
    for (const auto& v : views) EXPECT_TRUE(v->isValid());
}

TEST_F(ParallelDisplayPoolThreadSafetyTest, ABreakStopsTheRestOfASequentialBatch)
{
    installTestThreadPool(2);
    const auto views = addViews(3);
    engage();
    // Batches 2 and 1: A asks to stop, so C (a batch of its own) is not shown.
    views[0]->abortAfterScreen = &context;
    device->update();
    const std::vector<std::string> s = screens();
    EXPECT_EQ(std::count(s.begin(), s.end(), "screen C"), 0);
    EXPECT_EQ(std::count(s.begin(), s.end(), "screen A"), 1);
    context.abort = false;
}
}  // namespace gstest
