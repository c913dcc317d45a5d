// The device's overlays and invalid rectangles: merging by the 9-pixel rule,
// clipping to the output, overlays wholly out of date, and the overlay of a
// model's render type.

#include <vector>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "gs/support/GsFixture.h"
#include "support/WzTestSupport.h"

using namespace gstest;

namespace
{
WzGsDCRect dcRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1)
{
    return WzGsDCRect{{x0, y0}, {x1, y1}};
}
}  // namespace

class DeviceOverlaysTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        device->onSize(dcRect(0, 0, 1000, 800));
        device->update();
        ASSERT_TRUE(device->isValid());
    }
    std::vector<WzGsDCRect> rects() const { return device->invalidRects(0); }
};

TEST(GsInvalidRectMergeTest, NineAgainstTenPixelsAndBridging)
{
    struct Case
    {
        const char* what;
        std::vector<WzGsDCRect> added;
        std::vector<WzGsDCRect> expected;
    };
    const Case cases[] = {
        {"x ranges 9 apart merge", {dcRect(0, 0, 10, 10), dcRect(19, 100, 30, 110)}, {dcRect(0, 0, 30, 110)}},
        {"x and y ranges 10 apart stay", {dcRect(0, 0, 10, 10), dcRect(20, 20, 30, 30)},
         {dcRect(0, 0, 10, 10), dcRect(20, 20, 30, 30)}},
        {"y ranges 9 apart merge", {dcRect(0, 0, 10, 10), dcRect(500, 19, 510, 25)}, {dcRect(0, 0, 510, 25)}},
        {"x ranges 10 apart to the left stay", {dcRect(100, 100, 110, 110), dcRect(80, 300, 90, 310)},
         {dcRect(100, 100, 110, 110), dcRect(80, 300, 90, 310)}},
        {"a bridge leaves one box of all three",
         {dcRect(0, 0, 10, 10), dcRect(100, 100, 110, 110), dcRect(5, 5, 105, 105)}, {dcRect(0, 0, 110, 110)}},
        {"a bridge pulls in a third box it reaches only after growing",
         {dcRect(0, 0, 10, 10), dcRect(40, 40, 50, 50), dcRect(200, 200, 210, 210), dcRect(8, 8, 42, 42),
          dcRect(45, 45, 195, 195)},
         {dcRect(0, 0, 210, 210)}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<WzGsDCRect> list;
        for (const WzGsDCRect& r : c.added) WzGsBaseVectorizeDevice::addInvalidRect(list, r);
        EXPECT_EQ(list, c.expected);
    }
}

TEST(GsInvalidRectMergeTest, DistancesAreTakenIn64Bits)
{
    // In 32 bits the differences wrap and the two would be taken as near.
    std::vector<WzGsDCRect> list;
    WzGsBaseVectorizeDevice::addInvalidRect(list, dcRect(-2147483647 - 1, 0, -2147483000, 10));
    WzGsBaseVectorizeDevice::addInvalidRect(list, dcRect(2147483000, 100, 2147483647, 110));
    EXPECT_EQ(list.size(), 2u);
}

TEST_F(DeviceOverlaysTest, RectanglesAreClippedToTheOutputAndMerged)
{
    device->invalidateRect(dcRect(2000, 2000, 2100, 2100));
    EXPECT_TRUE(rects().empty());
    // Corners in any order; the part on the output stays.
    device->invalidateRect(dcRect(1100, 50, 990, 20));
    EXPECT_EQ(rects(), std::vector<WzGsDCRect>{dcRect(990, 20, 1000, 50)});
    // A zero-width rectangle still counts.
    device->invalidateRect(dcRect(100, 700, 100, 750));
    EXPECT_EQ(rects().size(), 2u);
    EXPECT_EQ(device->overlayState(0), 1);
    WzGsDCRect u;
    EXPECT_TRUE(device->unionInvalidRects(u, kGsAllOverlays));
    EXPECT_EQ(u, dcRect(100, 20, 1000, 750));
    // The empty rectangle a view sends for an area outside it is no
    // invalidation at all (ordered, it would cover everything).
    device->invalidateRect(dcRect(2147483647, 2147483647, -2147483647 - 1, -2147483647 - 1));
    EXPECT_EQ(rects().size(), 2u);
    device->update();
    EXPECT_TRUE(rects().empty());
    EXPECT_FALSE(device->unionInvalidRects(u, kGsAllOverlays));
}

TEST_F(DeviceOverlaysTest, CoveringTheOutputInvalidatesTheWholeDevice)
{
    const auto v = addView("A");
    device->onSize(dcRect(0, 800, 1000, 0));
    device->update();
    ASSERT_TRUE(v->isValid());
    device->invalidateRect(dcRect(-5, -5, 1005, 805));
    // Only overlay 0 is in use: it wholly out of date means the whole device.
    EXPECT_NE(device->flags() & kGsDeviceInvalid, 0u);
    EXPECT_TRUE(rects().empty());
    EXPECT_EQ(device->overlayState(0), 2);
    EXPECT_FALSE(v->isValid());
    EXPECT_NE(v->flags() & kGsViewInvalid, 0u);
    // While the whole device is invalid, rectangles are not kept.
    device->invalidateRect(dcRect(1, 1, 2, 2));
    EXPECT_TRUE(rects().empty());
}

TEST_F(DeviceOverlaysTest, DevicesWithoutPartialUpdatesMarkWholeOverlays)
{
    device->partialUpdates = false;
    device->invalidateRect(dcRect(10, 10, 20, 20));
    EXPECT_TRUE(rects().empty());
    EXPECT_NE(device->flags() & kGsDeviceInvalid, 0u);
}

TEST_F(DeviceOverlaysTest, RenderTypesMapToOverlaysOnlyWithFlag40)
{
    const std::int32_t overlays[13] = {3, 12, 4, 0, 9, 1, 6, 7, 8, 10, 5, 11, 2};
    for (std::int32_t type = -5; type <= 11; ++type)
    {
        const bool inTable = type >= -3 && type <= 9;
        EXPECT_EQ(device->renderTypeToOverlay(type), 0u) << type;
        device->setFlags(device->flags() | kGsDeviceOverlaysPerRenderType);
        EXPECT_EQ(device->renderTypeToOverlay(type), inTable ? overlays[type + 3] : 0u) << type;
        device->setFlags(device->flags() & ~kGsDeviceOverlaysPerRenderType);
    }
    EXPECT_EQ(device->renderTypeToOverlay(-2147483647 - 1), 0u);
    EXPECT_EQ(device->renderTypeToOverlay(2147483647), 0u);
}

TEST_F(DeviceOverlaysTest, OverlaysComeAndGoWithTheModelsViewsShow)
{
    device->setFlags(device->flags() | kGsDeviceOverlaysPerRenderType);
    const auto v = addView("A");
    device->update();
    const WzSmartPtr<WzGsModel> m = device->createModel();
    auto* model = dynamic_cast<WzGsBaseModel*>(m.get());
    ASSERT_NE(model, nullptr);
    model->setRenderType(2);  // overlay 1
    log.clear();
    device->attachViewModel(v.get(), model);
    device->attachViewModel(v.get(), model);
    EXPECT_EQ(log.calls, std::vector<std::string>{"overlay+ 1"});
    EXPECT_EQ(device->overlays().allocatedMask(), 0x3u);
    EXPECT_EQ(v->overlayMask(), 0x3u);
    // A new overlay starts wholly out of date.
    EXPECT_EQ(device->overlayState(1), 2);
    device->update();
    EXPECT_EQ(device->overlayState(1), 0);
    // A rectangle of overlay 1 only: overlay 0 keeps nothing.
    device->invalidateOverlaysRect(0x2, dcRect(10, 10, 20, 20));
    EXPECT_EQ(device->overlayState(1), 1);
    EXPECT_EQ(device->overlayState(0), 0);
    EXPECT_EQ(device->overlayState(5), 0);
    // Invalidating an overlay that is not in use does nothing.
    device->invalidateOverlays(0x4);
    EXPECT_EQ(device->overlays().invalidMask(), 0u);
    // Overlay 1 wholly out of date while overlay 0 is not: the device is not
    // wholly invalid.
    device->invalidateOverlays(0x2);
    EXPECT_EQ(device->overlayState(1), 2);
    EXPECT_EQ(device->flags() & kGsDeviceInvalid, 0u);
    log.clear();
    device->detachViewModel(v.get(), model);
    EXPECT_TRUE(log.calls.empty());
    device->detachViewModel(v.get(), model);
    EXPECT_EQ(log.calls.back(), "overlay- 1");
    EXPECT_EQ(device->overlays().allocatedMask(), 0x1u);
    EXPECT_EQ(device->overlays().invalidMask(), 0x0u);
    // Releasing an overlay not in use changes nothing.
    device->detachViewModel(v.get(), model);
    EXPECT_EQ(device->overlays().allocatedMask(), 0x1u);
}

TEST(GsOverlayContainerTest, UseCountsAndMasks)
{
    WzGsOverlayDataContainer<GsDeviceOverlayData> c;
    EXPECT_EQ(c.allocatedMask(), 1u);
    EXPECT_EQ(c.numEntries(), 1u);
    EXPECT_TRUE(c.useOverlay(12));
    EXPECT_EQ(c.numEntries(), 13u);
    EXPECT_FALSE(c.useOverlay(12));
    EXPECT_EQ(c.allocatedMask(), 0x1001u);
    c.setInvalidMask(0xFFFF);
    EXPECT_EQ(c.invalidMask(), 0x1001u);
    EXPECT_FALSE(c.releaseOverlay(12));
    EXPECT_TRUE(c.releaseOverlay(12));
    EXPECT_EQ(c.allocatedMask(), 1u);
    EXPECT_EQ(c.invalidMask(), 1u);
    EXPECT_EQ(c.record(12), nullptr);
    EXPECT_FALSE(c.releaseOverlay(12));
    EXPECT_FALSE(c.releaseOverlay(40));
}
