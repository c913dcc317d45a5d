// Saved device states the tests of the round trip did not choose: output
// rectangles at the limits of the integers, empty and inverted, sections
// carrying more than the device wrote, and streams that end at once.

#include <climits>
#include <cmath>
#include <cstdint>

#include "gs/support/GsFixture.h"
#include "gs/support/GsMemoryFiler.h"
#include "support/WzTestSupport.h"

using namespace gstest;

class DeviceStateHostileTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        other = WzGsDevicePtr(s_pModule->createDevice());
        target = dynamic_cast<WzGsBaseVectorizeDevice*>(other.get());
        ASSERT_NE(target, nullptr);
        const WzSmartPtr<WzGsView> p = other->createView(nullptr, false);
        view = WzSmartPtr<GsRecordingView>(dynamic_cast<GsRecordingView*>(p.get()));
        ASSERT_NE(view, nullptr);
        target->addView(view.get());
        filer.enabled = WzGsFiler::kDeviceSettingsSection;
        filer.alsoEnabled = {WzGsFiler::kDeviceTrailerSection};
    }
    void TearDown() override
    {
        view = nullptr;
        other = nullptr;
        GsTest::TearDown();
    }
    MemoryGsFiler filer;
    WzGsDevicePtr other;
    WzGsBaseVectorizeDevice* target = nullptr;
    WzSmartPtr<GsRecordingView> view;
};

TEST_F(DeviceStateHostileTest, RectanglesAtTheIntegerLimitsLoadAndDrawWithFiniteTransforms)
{
    const std::uint32_t colours[2] = {0x000000FFu, 0x00FF0000u};
    device->setLogicalPalette(colours, 2);
    struct Case
    {
        const char* what;
        WzGsDCRect rect;
        bool flipX;
        bool flipY;
    };
    const Case cases[] = {
        {"whole integer range", {{INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}}, false, false},
        {"whole range inverted", {{INT_MAX, INT_MAX}, {INT_MIN, INT_MIN}}, true, true},
        {"one pixel", {{5, 5}, {6, 6}}, false, false},
        {"empty", {{5, 5}, {5, 5}}, false, false},
        {"far from the origin", {{INT_MAX - 2, INT_MIN}, {INT_MAX, INT_MIN + 3}}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        device->onSize(c.rect);
        filer = MemoryGsFiler();
        filer.enabled = WzGsFiler::kDeviceSettingsSection;
        ASSERT_TRUE(device->saveDeviceState(&filer));
        filer.rewind();
        ASSERT_TRUE(target->loadDeviceState(&filer));
        EXPECT_EQ(target->outputRect(), c.rect);
        EXPECT_EQ(view->deviceFlipX(), c.flipX);
        EXPECT_EQ(view->deviceFlipY(), c.flipY);
        target->update();
        const WzGeMatrix3d m = view->worldToDeviceMatrix();
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 4; ++k) EXPECT_TRUE(std::isfinite(m(r, k))) << r << "," << k;
    }
}

TEST_F(DeviceStateHostileTest, EmptyStreamsAndOverlongSectionsChangeNothingOrAreRefused)
{
    // A stream that ends at once loads nothing and leaves the device valid.
    target->update();
    ASSERT_TRUE(target->isValid());
    MemoryGsFiler empty;
    ASSERT_TRUE(target->loadDeviceState(&empty));
    EXPECT_TRUE(target->isValid());
    EXPECT_EQ(target->outputRect(), WzGsDCRect());

    // A trailer with values the device never writes is refused.
    ASSERT_TRUE(device->saveDeviceState(&filer));
    ASSERT_EQ(filer.sections.size(), 2u);
    filer.sections[1].values.push_back(std::int32_t(1));
    filer.rewind();
    EXPECT_EQ(wztest::thrownCode([&] { target->loadDeviceState(&filer); }), eInvalidInput);

    // A settings section with a value past the rectangle is refused before
    // anything of it is applied.
    MemoryGsFiler longer;
    longer.enabled = WzGsFiler::kDeviceSettingsSection;
    device->onSize(WzGsDCRect{{1, 2}, {30, 40}});
    ASSERT_TRUE(device->saveDeviceState(&longer));
    longer.sections[0].values.push_back(std::int32_t(0));
    longer.rewind();
    const WzGsDCRect before = target->outputRect();
    EXPECT_EQ(wztest::thrownCode([&] { target->loadDeviceState(&longer); }), eInvalidInput);
    EXPECT_EQ(target->outputRect(), before);

    // Sections read in a row: a later one wins.
    MemoryGsFiler twice;
    twice.enabled = WzGsFiler::kDeviceSettingsSection;
    device->setBackgroundColor(0x11u);
    ASSERT_TRUE(device->saveDeviceState(&twice));
    device->setBackgroundColor(0x22u);
    ASSERT_TRUE(device->saveDeviceState(&twice));
    twice.rewind();
    ASSERT_TRUE(target->loadDeviceState(&twice));
    EXPECT_EQ(target->backgroundColor(), 0x22u);
}
