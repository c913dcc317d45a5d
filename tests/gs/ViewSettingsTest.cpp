// The view's clip region, culling volume, render mode, lineweights, overlay
// records and per-view options.

#include <cstdint>
#include <limits>
#include <vector>

#include "gi/WzGiRenderTraits.h"
#include "gs/support/GsFixture.h"
#include "runtime/objects/WzRxDictionary.h"
#include "support/WzTestSupport.h"

using namespace gstest;

class ViewSettingsTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        device->setUserGiContext(&context);
        view = addView("A");
        device->onSize(WzGsDCRect{{0, 0}, {400, 300}});
        device->update();
        ASSERT_TRUE(view->isValid());
    }
    // The view became invalid since the last update; brings it up to date again.
    bool invalidatedSinceUpdate()
    {
        const bool invalid = !view->isValid();
        device->update();
        return invalid;
    }
    WzSmartPtr<GsRecordingView> view;
};

TEST_F(ViewSettingsTest, ClipRegionIsStoredComparedAndTested)
{
    // An outer square with a smaller one inside: the ring between them is inside.
    const std::int32_t counts[] = {4, 4};
    const WzGePoint2d points[] = {{10, 10}, {110, 10}, {110, 110}, {10, 110},
                                  {40, 40}, {80, 40},  {80, 80},   {40, 80}};
    view->setViewportClipRegion(2, counts, points, 8);
    EXPECT_TRUE(invalidatedSinceUpdate());
    view->setViewportClipRegion(2, counts, points, 8);
    EXPECT_FALSE(invalidatedSinceUpdate());
    EXPECT_FALSE(view->pointInViewport(WzGePoint2d(60, 60)));
    EXPECT_TRUE(view->pointInViewport(WzGePoint2d(20, 60)));
    EXPECT_FALSE(view->pointInViewport(WzGePoint2d(200, 60)));
    // Along an arbitrary direction through a vertex the count stays right.
    EXPECT_TRUE(view->pointInViewport(WzGePoint2d(25, 40)));

    std::vector<std::int32_t> c;
    std::vector<WzGsDCPoint> p;
    view->viewportClipRegion(c, p);
    EXPECT_EQ(c, (std::vector<std::int32_t>{4, 4}));
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[6], (WzGsDCPoint{80, 80}));

    // The integer form of the region takes the same points.
    const WzGsDCPoint ints[] = {{0, 0}, {50, 0}, {50, 50}};
    const std::int32_t three[] = {3};
    view->setViewportClipRegion(1, three, ints, 3);
    std::vector<WzGePoint2d> dp;
    view->viewportClipRegion(c, dp);
    EXPECT_EQ(dp.size(), 3u);
    EXPECT_TRUE(view->pointInViewport(WzGePoint2d(40, 10)));
    // No region: the view's rounded screen rectangle, border included.
    view->setViewportClipRegion(0, nullptr, static_cast<const WzGePoint2d*>(nullptr), 0);
    EXPECT_TRUE(view->pointInViewport(WzGePoint2d(400, 300)));
    EXPECT_TRUE(view->pointInViewport(WzGePoint2d(0, 0)));
    EXPECT_FALSE(view->pointInViewport(WzGePoint2d(400.5, 300)));
}

TEST_F(ViewSettingsTest, HostileClipRegions)
{
    const WzGePoint2d points[] = {{0, 0}, {3e9, 0}, {3e9, -3e9}, {0, 5}};
    const std::int32_t bad[][3] = {{-1, 3, 2}, {3, 3, 0}, {2147483647, 2147483647, 6}};
    for (const auto& counts : bad)
        EXPECT_EQ(wztest::thrownCode([&] { view->setViewportClipRegion(3, counts, points, 4); }), eInvalidInput);
    EXPECT_EQ(wztest::thrownCode([&] { view->setViewportClipRegion(-1, bad[0], points, 4); }), eInvalidInput);
    EXPECT_FALSE(invalidatedSinceUpdate());

    // A point at 3e9 saturates instead of dropping the region.
    const std::int32_t counts[] = {4};
    view->setViewportClipRegion(1, counts, points, 4);
    std::vector<std::int32_t> c;
    std::vector<WzGsDCPoint> p;
    view->viewportClipRegion(c, p);
    EXPECT_EQ(c, std::vector<std::int32_t>{4});
    ASSERT_EQ(p.size(), 4u);
    EXPECT_EQ(p[1], (WzGsDCPoint{2147483647, 0}));
    EXPECT_EQ(p[2], (WzGsDCPoint{2147483647, -2147483647 - 1}));
}

TEST_F(ViewSettingsTest, CullingVolumeOnlyWhereTheDeviceKeepsThem)
{
    EXPECT_FALSE(view->hasCullingVolume());
    EXPECT_NE(view->flags() & kGsViewCullingVolumeCurrent, 0u);
    EXPECT_TRUE(view->cullingVolumeIntersects(WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1))));
    EXPECT_EQ(view->cullingVolumeClassify(WzGeExtents3d()), 2);
    // A device asking for volumes gets a parallel one for a parallel view
    // and a frustum for a perspective one.
    device->setFlags(device->flags() | kGsDeviceCullingVolumes);
    view->updateCullingVolume();
    ASSERT_TRUE(view->hasCullingVolume());
    EXPECT_EQ(view->cullingVolumeRef()->kind(), WzGsCullingVolume::kOrtho);
    view->setView(WzGePoint3d(3, -4, 12), WzGePoint3d(1, 2, 0), WzGeVector3d(0, 0, 1), 40, 30, 1);
    EXPECT_TRUE(view->isPerspective());
    ASSERT_TRUE(view->hasCullingVolume());
    EXPECT_EQ(view->cullingVolumeRef()->kind(), WzGsCullingVolume::kFrustum);
    // The target is seen; a box far to its side at its depth is not.
    EXPECT_TRUE(view->cullingVolumeIntersects(WzGeExtents3d(WzGePoint3d(0.5, 1.5, -0.5), WzGePoint3d(1.5, 2.5, 0.5))));
    EXPECT_FALSE(
        view->cullingVolumeIntersects(WzGeExtents3d(WzGePoint3d(6000, 2001, -1), WzGePoint3d(6002, 2003, 1))));
    device->setFlags(device->flags() & ~kGsDeviceCullingVolumes);
}

TEST_F(ViewSettingsTest, RenderModeAndItsDrawingCode)
{
    struct Case
    {
        std::int32_t mode, drawing;
    };
    const Case cases[] = {{2, 3}, {3, 4}, {4, 4}, {5, 4}, {6, 4}, {-1, 7}, {9, 2}, {1, 2}, {0, 2}, {-7, 2}};
    for (const Case& c : cases)
    {
        view->setMode(c.mode);
        EXPECT_EQ(view->mode(), c.mode);
        EXPECT_EQ(view->drawingMode(), c.drawing) << c.mode;
        EXPECT_EQ(static_cast<std::int32_t>(view->renderMode()), c.mode);
    }
    view->setMode(0);
    device->update();
    view->setMode(0);
    EXPECT_FALSE(invalidatedSinceUpdate());
    // The context's mode switch turns wire frame back into 2D, still invalidating.
    context.modeSwitch = true;
    view->setMode(1);
    EXPECT_EQ(view->mode(), 0);
    EXPECT_TRUE(invalidatedSinceUpdate());
    // Unless the mode-1 option asks for it.
    view->setMode1Option(true);
    EXPECT_EQ(view->mode(), 1);
    EXPECT_TRUE(view->mode1Option());
    view->setMode2Option(true);
    EXPECT_EQ(view->mode(), 2);
    EXPECT_FALSE(view->mode1Option());
    view->setMode(3);
    EXPECT_FALSE(view->mode2Option());
    context.modeSwitch = false;
}

TEST_F(ViewSettingsTest, LineweightTables)
{
    std::vector<std::uint8_t> widths(24);
    for (std::uint8_t i = 0; i < 24; ++i) widths[i] = static_cast<std::uint8_t>(100 + i);
    view->setLineweightEnum(24, widths.data());
    EXPECT_TRUE(invalidatedSinceUpdate());
    EXPECT_EQ(view->lineweightPixels(25), 107);
    EXPECT_EQ(view->lineweightPixels(26), 100);
    view->setLineweightEnum(10, widths.data());
    EXPECT_EQ(view->lineweightPixels(9), 109);
    EXPECT_EQ(wztest::thrownCode([&] { view->lineweightPixels(25); }), eInvalidIndex);
    EXPECT_EQ(wztest::thrownCode([&] { view->lineweightPixels(-1); }), eInvalidIndex);
    device->update();
    // An unchanged scale with a table still empties it and invalidates.
    view->setLineweightToDcScale(1.0);
    EXPECT_TRUE(view->lineweightEnum().empty());
    EXPECT_TRUE(invalidatedSinceUpdate());
    view->setLineweightToDcScale(1.0);
    EXPECT_FALSE(invalidatedSinceUpdate());
    view->setLineweightToDcScale(0.25);
    EXPECT_EQ(view->lineweightPixels(30), 8);  // 7.5 rounds away from zero
    view->setLineweightToDcScale(1e12);
    EXPECT_EQ(view->lineweightPixels(211), 2147483647);
    EXPECT_DOUBLE_EQ(view->scaledLineweight(0.5), 0.5 * 1e12 * 100);
}

TEST_F(ViewSettingsTest, OverlayRecordsAndTheirExtents)
{
    view->useOverlay(3);
    view->useOverlay(4);
    const WzGeExtents3d box(WzGePoint3d(1, 2, -3), WzGePoint3d(4, 5, 6));
    view->setOverlayExtents(3, box, false);
    EXPECT_TRUE(view->overlayExtents(3).isValidExtents());
    EXPECT_FALSE(view->overlayExtents(4).isValidExtents());
    // 16 is a mask: overlay 4 alone.
    view->setOverlayExtents(16, box, false);
    EXPECT_TRUE(view->overlayExtents(4).isValidExtents());
    // Overlays not present are skipped.
    view->setOverlayExtents(0x100, box, false);
    EXPECT_FALSE(view->overlayExtents(8).isValidExtents());
    view->setOverlayExtents(3, WzGeExtents3d(WzGePoint3d(-9, 0, 0), WzGePoint3d(0, 0, 0)), true);
    EXPECT_EQ(view->overlayExtents(3).minPoint().x, -9);
    EXPECT_EQ(view->overlayExtents(3).maxPoint().z, 6);
    // Top view: eye z is world z.
    double maxZ = 0, minZ = 0;
    EXPECT_TRUE(view->overlayDepthRange(maxZ, minZ, 3));
    EXPECT_DOUBLE_EQ(maxZ, 6);
    EXPECT_DOUBLE_EQ(minZ, -3);
    EXPECT_FALSE(view->overlayDepthRange(maxZ, minZ));
    // The per-overlay matrix is cached until a camera change marks it stale.
    const WzGeMatrix3d m = view->worldToDeviceMatrix(3u);
    view->setView(WzGePoint3d(0, 0, 5), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 2, 2, 0);
    EXPECT_FALSE(view->worldToDeviceMatrix(3u).isEqualTo(m));
    EXPECT_TRUE(view->worldToDeviceMatrix(3u).isEqualTo(view->worldToDeviceMatrix(0u)));
    view->releaseOverlay(3);
    EXPECT_FALSE(view->overlayExtents(3).isValidExtents());
}

TEST_F(ViewSettingsTest, OptionsScalesAndWhatInvalidates)
{
    view->setFrameRate(0);
    EXPECT_TRUE(view->isFrameRateSet());
    EXPECT_EQ(view->frameRate(), 1.0);
    view->setFrameRate(25);
    EXPECT_EQ(view->frameRate(), 25.0);
    view->clearFrameRate();
    EXPECT_FALSE(view->isFrameRateSet());

    EXPECT_EQ(view->threeStateOption(), 2);
    view->setThreeStateOption(1);
    EXPECT_EQ(view->threeStateOption(), 1);
    view->setThreeStateOption(0);
    EXPECT_EQ(view->threeStateOption(), 0);
    view->setThreeStateOption(5);
    EXPECT_EQ(view->threeStateOption(), 2);
    view->setPlainOption(true);
    EXPECT_TRUE(view->plainOption());
    view->setViewportBorderProperties(0x0000FF, 2);
    view->setViewportBorderVisibility(true);
    view->hide();
    view->show();
    EXPECT_FALSE(invalidatedSinceUpdate());

    EXPECT_TRUE(view->viewOptionOn());
    EXPECT_EQ(view->viewOption(), 1u);
    view->setViewOption(true, 1);
    EXPECT_FALSE(invalidatedSinceUpdate());
    view->setViewOption(false, 1);
    EXPECT_TRUE(invalidatedSinceUpdate());

    view->setPaperScaleRatio(1.0);
    EXPECT_FALSE(invalidatedSinceUpdate());
    view->setPaperScaleRatio(1.0 + 1e-15);
    EXPECT_TRUE(invalidatedSinceUpdate());
    view->setSecondaryScale(3.0);
    EXPECT_TRUE(invalidatedSinceUpdate());
    const WzDbObjectId bg(reinterpret_cast<WzDbStub*>(0x40));
    view->setBackground(bg);
    EXPECT_TRUE(invalidatedSinceUpdate());
    view->setBackground(bg);
    EXPECT_FALSE(invalidatedSinceUpdate());
    view->setVisualStyle(bg);
    EXPECT_TRUE(invalidatedSinceUpdate());
    view->setEnableBackClip(true);
    EXPECT_TRUE(invalidatedSinceUpdate());
    view->setEnableBackClip(true);
    view->setBackClip(0.0);
    EXPECT_FALSE(invalidatedSinceUpdate());
}

namespace
{
// A visual style object as the database keeps it: it hands its style (or
// none) to the traits in its attribute step.
class VsStyleObject : public WzGiDrawable
{
public:
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        ++calls;
        if (auto* p = dynamic_cast<WzGiVisualStyleTraits*>(pTraits)) p->setVisualStyle(pStyle);
        return 0;
    }
    const WzGiVisualStyle* pStyle = nullptr;
    int calls = 0;
};
}  // namespace

TEST_F(ViewSettingsTest, VisualStyleGivenAsData)
{
    WzStaticRxObject<WzGiVisualStyleDataContainer> style;
    style.setType(3);
    WzStaticRxObject<WzGiVariant> value;
    value.setInt(7);
    EXPECT_TRUE(style.setPropertyValue(12, &value, 2));
    view->setVisualStyle(style);
    EXPECT_TRUE(invalidatedSinceUpdate());
    view->setVisualStyle(style);
    EXPECT_FALSE(invalidatedSinceUpdate());
    // The same value with another operation is another style.
    EXPECT_TRUE(style.setPropertyValue(12, &value, 1));
    view->setVisualStyle(style);
    EXPECT_TRUE(invalidatedSinceUpdate());
    WzStaticRxObject<WzGiVisualStyleDataContainer> out;
    EXPECT_TRUE(view->visualStyleData(out));
    EXPECT_TRUE(WzGiVisualStyle::isEqualVisualStyle(out, style));
    EXPECT_EQ(out.propertyValue(12)->asInt(), 7);
    EXPECT_EQ(out.propertyValue(58)->type(), WzGiVariant::kUndefined);

    // A view given neither data nor a style object has none to hand back; one
    // naming a style object asks the object in its attribute step, and has
    // none when the object cannot be opened or hands over no style.
    const auto other = addView("B");
    EXPECT_FALSE(other->visualStyleData(out));
    const WzDbObjectId styleId(reinterpret_cast<WzDbStub*>(0x80));
    other->setVisualStyle(styleId);
    EXPECT_FALSE(other->visualStyleData(out));
    const WzSmartPtr<VsStyleObject> styleObject = WzRxObjectImpl<VsStyleObject>::createObject();
    context.drawables.emplace_back(styleId, WzGiDrawablePtr(styleObject.get()));
    EXPECT_FALSE(other->visualStyleData(out));
    EXPECT_EQ(styleObject->calls, 1);
    WzStaticRxObject<WzGiVisualStyleDataContainer> held;
    held.setType(5);
    EXPECT_TRUE(held.setPropertyValue(3, &value, 2));
    styleObject->pStyle = &held;
    EXPECT_TRUE(other->visualStyleData(out));
    EXPECT_TRUE(WzGiVisualStyle::isEqualVisualStyle(out, held));
    EXPECT_FALSE(WzGiVisualStyle::isEqualVisualStyle(out, style));
    // The module's viewport properties come with the view's first refresh.
    EXPECT_TRUE(other->updateProperties(0));
    EXPECT_EQ(other->propertiesPart(WzGsProperties::kViewport)->propertyType(), WzGsProperties::kViewport);
}
