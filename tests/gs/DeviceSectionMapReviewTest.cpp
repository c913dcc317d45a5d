// The section geometry map of a multi-view pass when the pass goes wrong: a
// view that throws in its geometry, a view taken off the device mid-pass.

#include <vector>

#include "database/meshes/WzGiSectionGeometryManager.h"
#include "gs/support/GsFixture.h"
#include "support/WzTestSupport.h"

using namespace gstest;

class DeviceSectionMapReviewTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        context.sectionManager = WzRxObjectPtr(WzGiSectionGeometryManager::instance());
        device->setUserGiContext(&context);
        for (int i = 0; i < 3; ++i)
        {
            views.push_back(addView(std::string(1, static_cast<char>('A' + i))));
            views.back()->setViewport(WzGePoint2d(0.3 * i, 0.0), WzGePoint2d(0.3 * i + 0.2, 1.0));
            views.back()->duringGeometry = [this] { maps.push_back(device->sectionMap()); };
        }
        device->onSize(WzGsDCRect{{0, 0}, {640, 480}});
    }
    void TearDown() override
    {
        for (const auto& v : views) v->duringGeometry = nullptr;
        views.clear();
        maps.clear();
        GsTest::TearDown();
    }
    std::vector<WzSmartPtr<GsRecordingView>> views;
    std::vector<WzRxObjectPtr> maps;
};

TEST_F(DeviceSectionMapReviewTest, AViewThrowingInItsGeometryLeavesNoMapOrPassFlagBehind)
{
    views[0]->throwInGeometry = eInvalidInput;
    try
    {
        device->update();
    }
    catch (const WzError&)
    {
    }
    views[0]->throwInGeometry = 0;
    ASSERT_FALSE(maps.empty());
    ASSERT_TRUE(maps[0]);
    // Every view that ran shared the first one's map.
    for (const auto& m : maps) EXPECT_EQ(m.get(), maps[0].get());
    EXPECT_FALSE(device->flags() & kGsDeviceMultiViewPass);
    EXPECT_FALSE(device->sectionMap());
    // The next pass makes a map of its own.
    const WzRxObjectPtr first = maps[0];
    maps.clear();
    for (const auto& v : views) v->invalidate();
    device->update();
    ASSERT_FALSE(maps.empty());
    ASSERT_TRUE(maps[0]);
    EXPECT_NE(maps[0].get(), first.get());
    EXPECT_FALSE(device->sectionMap());
}

TEST_F(DeviceSectionMapReviewTest, AViewTakenOffMidPassIsPassedOverAndTheMapStillGoes)
{
    views[0]->duringGeometry = [this]
    {
        maps.push_back(device->sectionMap());
        device->eraseView(views[1].get());
    };
    device->update();
    // A and C ran and shared one map; B, erased before its turn, did not run.
    ASSERT_EQ(maps.size(), 2u);
    ASSERT_TRUE(maps[0]);
    EXPECT_EQ(maps[1].get(), maps[0].get());
    EXPECT_FALSE(device->sectionMap());
    EXPECT_FALSE(device->flags() & kGsDeviceMultiViewPass);
}
