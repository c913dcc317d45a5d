// A model's index of the views that may share recordings, used by several
// threads at once as the workers of a multithreaded regeneration use it: some
// look up the views whose recordings they may play while others note
// recordings without a mapping (and views the index does not know yet, which
// make it rebuild). Every look-up answers views of the model, and the index
// ends as the notes left it.

#include <atomic>
#include <set>
#include <thread>
#include <vector>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "gs/support/GsCountedThreads.h"
#include "gs/vectorizer/BlockOfLinesFixture.h"
#include "runtime/host/WzMutex.h"

namespace gstest
{
class ShareIndexThreadSafetyTest : public VectorizerTest
{
};

TEST_F(ShareIndexThreadSafetyTest, LookUpsMeetNotedRecordingsAndRebuilds)
{
    constexpr int kViews = 4;
    constexpr int kThreads = 4;
    constexpr int kRounds = 40;
    const WzSmartPtr<WzGsModel> m = device->createModel();
    const WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
    ASSERT_TRUE(model);
    const WzSmartPtr<BlockLineEntity> line(WzRxObjectImpl<BlockLineEntity>::createObject());
    std::vector<WzSmartPtr<GsVectorView>> views;
    std::vector<std::uint32_t> indexes;
    for (int v = 0; v < kViews; ++v)
    {
        views.push_back(addVectorView());
        views.back()->displayLists = true;
        views.back()->addDrawable(line.get(), model.get());
    }
    device->update();
    for (const auto& v : views) indexes.push_back(v->viewportIndexFor(model.get()));
    const std::set<std::uint32_t> known(indexes.begin(), indexes.end());
    const std::uint32_t beyond = *known.rbegin() + 1;

    std::atomic<int> strays{0};
    {
        const gstest::GsCountedThreads counted;
        std::atomic<int> ready{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t, first = beyond + std::uint32_t(t * kRounds)] {
                ready.fetch_add(1);
                while (ready.load() < kThreads) std::this_thread::yield();
                for (int r = 0; r < kRounds; ++r)
                {
                    const std::uint32_t i = indexes[std::size_t(r + t) % indexes.size()];
                    if (t % 2)
                    {
                        // A view the index does not know: the next look-up rebuilds it.
                        model->noteUnmappedRecording(first + std::uint32_t(r));
                        model->noteUnmappedRecording(i);
                        continue;
                    }
                    model->isShareCandidate(i);
                    model->visitShareCandidates(i, r % 2 != 0, 512, [&](std::uint32_t j) {
                        if (!known.count(j)) strays.fetch_add(1);
                        return false;
                    });
                }
            });
        for (std::thread& th : threads) th.join();
    }
    EXPECT_EQ(strays.load(), 0) << "a look-up answered a view the model does not have";

    // Every view was noted without a mapping: each may play any other's
    // recording, the model's last view first.
    for (const std::uint32_t i : indexes)
    {
        std::vector<std::uint32_t> order;
        EXPECT_FALSE(model->visitShareCandidates(i, false, 512, [&](std::uint32_t j) {
            order.push_back(j);
            return false;
        }));
        EXPECT_EQ(order, std::vector<std::uint32_t>(indexes.rbegin(), indexes.rend())) << "view " << i;
    }
    for (const auto& v : views)
    {
        v->eraseAllDrawables();
        device->eraseView(v.get());
    }
}
}  // namespace gstest
