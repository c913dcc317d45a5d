// A model's view ids asked by several threads at once, as the workers of a
// multithreaded regeneration ask them for the views they were lent: every
// view gets one id, views of one viewport share it, the ids stay dense and
// the table answers what the threads were told.

#include <atomic>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "gs/support/GsCountedThreads.h"
#include "gs/support/GsFixture.h"
#include "runtime/host/WzMutex.h"

using namespace gstest;

namespace
{
class LocalViewIdThreadSafetyTest : public GsTest
{
};

}  // namespace

TEST_F(LocalViewIdThreadSafetyTest, ThreadsNumberTheirViewsAtOnce)
{
    // Viewports with twins (a lent view shows the viewport of the view it
    // was lent by); every thread asks for all of them in an order of its own
    // so that first assignments meet.
    constexpr int kViewports = 12;
    constexpr int kTwins = 3;
    constexpr int kThreads = 8;
    constexpr int kRounds = 60;
    std::vector<WzSmartPtr<GsRecordingView>> views;
    std::vector<int> viewportOf;
    for (int v = 0; v < kViewports; ++v)
    {
        const WzSmartPtr<GsRecordingView> first = newView("V" + std::to_string(v));
        ViewClientInfo info;
        info.flags = kGsClientGivenIndex;
        info.viewportIndex = static_cast<std::int32_t>(first->localIndex());
        views.push_back(first);
        viewportOf.push_back(v);
        for (int t = 0; t < kTwins; ++t)
        {
            views.push_back(newView("V" + std::to_string(v) + "T" + std::to_string(t), &info));
            viewportOf.push_back(v);
        }
    }
    const auto n = views.size();
    const gstest::GsCountedThreads counted;
    for (int round = 0; round < kRounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const WzGsModelPtr m = device->createModel();
        auto* model = dynamic_cast<WzGsBaseModel*>(m.get());
        ASSERT_NE(model, nullptr);
        std::vector<std::vector<std::uint32_t>> told(kThreads, std::vector<std::uint32_t>(n));
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) std::this_thread::yield();
                for (std::size_t i = 0; i < n; ++i)
                {
                    // Odd threads walk backwards, each from its own start.
                    const std::size_t step = (t % 2) ? n - 1 - i : i;
                    const std::size_t k = (step + std::size_t(t) * 5) % n;
                    told[std::size_t(t)][k] = model->localViewId(views[k].get());
                }
            });
        for (std::thread& th : threads) th.join();

        std::map<int, std::uint32_t> idOfViewport;
        std::set<std::uint32_t> ids;
        for (std::size_t k = 0; k < n; ++k)
        {
            const std::uint32_t id = model->localIds()->viewId(views[k].get());
            ASSERT_NE(id, WzGsBaseModelLocalIds::kNoId) << "view " << k;
            for (int t = 0; t < kThreads; ++t) EXPECT_EQ(told[std::size_t(t)][k], id) << "view " << k;
            const auto [it, added] = idOfViewport.emplace(viewportOf[k], id);
            EXPECT_EQ(it->second, id) << "view " << k << " left its viewport's id";
            ids.insert(id);
        }
        // One id per viewport, none lost: 0 .. viewports - 1.
        EXPECT_EQ(ids.size(), std::size_t(kViewports));
        EXPECT_EQ(model->maxLocalViewId(), std::uint32_t(kViewports - 1));
        if (!ids.empty())
        {
            EXPECT_EQ(*ids.rbegin(), std::uint32_t(kViewports - 1));
        }
        if (testing::Test::HasFailure()) break;
    }
}
