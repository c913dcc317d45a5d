// The device's saved state: palette, background colour and output rectangle
// written to a graphics filer and read back into another device; other
// sections are passed over, damaged ones refused without a change.

#include <cstdint>
#include <vector>

#include "gs/support/GsFixture.h"
#include "gs/support/GsMemoryFiler.h"
#include "support/WzTestSupport.h"

using namespace gstest;

// Saves one device's settings through an in-memory filer and loads them into a second device,
// comparing palette, background and rectangle. SetUp gives the source distinctive settings and
// leaves the target at its defaults but already drawn, so anything a load changes is visible. Each
// test saves, may alter the recorded sections, then rewinds the filer before loading from it.
class DeviceStateTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        // Multiplying by an odd constant and then XORing keeps all 256 entries distinct (0 gives
        // 0x00A05000, 1 gives 0x00A15203), so a shifted or swapped colour fails the comparison.
        for (std::uint32_t i = 0; i < 256; ++i) palette.push_back(0x00010203u * i ^ 0x00A05000u);
        device->setLogicalPalette(palette.data(), 256);
        device->setBackgroundColor(0x00FFEEDDu);
        // y grows downwards: the corners stay as given.
        device->onSize(WzGsDCRect{{-7, 600}, {800, 3}});
        other = WzGsDevicePtr(s_pModule->createDevice());
        target = dynamic_cast<WzGsBaseVectorizeDevice*>(other.get());
        ASSERT_NE(target, nullptr);
        view = targetView();
        target->addView(view.get());
        // Drawing once makes the target valid, so the round trip can tell that loading invalidated
        // it.
        target->update();
        ASSERT_TRUE(target->isValid());
        filer.enabled = WzGsFiler::kDeviceSettingsSection;
        filer.alsoEnabled = {WzGsFiler::kDeviceTrailerSection};
    }
    void TearDown() override
    {
        // The view and second device are released before the base fixture is torn down.
        view = nullptr;
        other = nullptr;
        GsTest::TearDown();
    }
    WzSmartPtr<GsRecordingView> targetView()
    {
        const WzSmartPtr<WzGsView> p = other->createView(nullptr, false);
        return WzSmartPtr<GsRecordingView>(dynamic_cast<GsRecordingView*>(p.get()));
    }
    // Compares against the defaults of a device that was never configured, so it only holds while
    // no load has succeeded on the target.
    void expectTargetUntouched()
    {
        std::uint32_t n = 0;
        target->logicalPalette(n);
        EXPECT_EQ(n, 0u);
        EXPECT_EQ(target->backgroundColor(), 0u);
        EXPECT_EQ(target->outputRect(), WzGsDCRect());
    }

    std::vector<std::uint32_t> palette;
    MemoryGsFiler filer;
    WzGsDevicePtr other;
    WzGsBaseVectorizeDevice* target = nullptr;
    WzSmartPtr<GsRecordingView> view;
};

TEST_F(DeviceStateTest, SettingsRoundTripIntoAnotherDevice)
{
    // A null filer only asks whether a state is saved: no device here does.
    EXPECT_FALSE(device->saveDeviceState(nullptr));
    EXPECT_FALSE(target->loadDeviceState(nullptr));

    ASSERT_TRUE(device->saveDeviceState(&filer));
    ASSERT_EQ(filer.sections.size(), 2u);
    EXPECT_EQ(filer.sections[0].kind, WzGsFiler::kDeviceSettingsSection);
    // Count, 256 colours, background, four corners.
    EXPECT_EQ(filer.sections[0].values.size(), 1u + 256u + 1u + 4u);
    EXPECT_EQ(filer.sections[1].kind, WzGsFiler::kDeviceTrailerSection);
    EXPECT_TRUE(filer.sections[1].values.empty());

    filer.rewind();
    ASSERT_TRUE(target->loadDeviceState(&filer));
    std::uint32_t n = 0;
    const std::uint32_t* p = target->logicalPalette(n);
    ASSERT_EQ(n, 256u);
    EXPECT_EQ(std::vector<std::uint32_t>(p, p + n), palette);
    EXPECT_EQ(target->backgroundColor(), 0x00FFEEDDu);
    EXPECT_EQ(target->outputRect(), (WzGsDCRect{{-7, 600}, {800, 3}}));
    // The views follow the rectangle as after a resize, and are drawn again.
    EXPECT_TRUE(view->deviceFlipY());
    // Y runs from 600 down to 3 and is flipped; x runs from -7 up to 800 and is not.
    EXPECT_FALSE(view->deviceFlipX());
    EXPECT_FALSE(target->isValid());
}

TEST_F(DeviceStateTest, SectionsNotEnabledAreNotWrittenAndUnknownOnesArePassedOver)
{
    filer.enabled = WzGsFiler::kDeviceTrailerSection;
    filer.alsoEnabled.clear();
    ASSERT_TRUE(device->saveDeviceState(&filer));
    ASSERT_EQ(filer.sections.size(), 1u);
    EXPECT_EQ(filer.sections[0].kind, WzGsFiler::kDeviceTrailerSection);

    // Sections of kinds the device does not read around the settings.
    MemoryGsFiler mixed;
    mixed.enabled = WzGsFiler::kDeviceSettingsSection;
    // Saving appends, so the order becomes 42, settings, 99. The trailer is not enabled here, and
    // the load still succeeds without one.
    mixed.sections.push_back({42, {std::int32_t(0), 1.5}});
    ASSERT_TRUE(device->saveDeviceState(&mixed));
    mixed.sections.push_back({99, {true}});
    mixed.rewind();
    ASSERT_TRUE(target->loadDeviceState(&mixed));
    EXPECT_EQ(target->backgroundColor(), 0x00FFEEDDu);
}

TEST_F(DeviceStateTest, DamagedSettingsAreRefusedWithoutAChange)
{
    ASSERT_TRUE(device->saveDeviceState(&filer));
    const MemoryGsFiler good = filer;
    struct Case
    {
        const char* what;
        void (*damage)(MemoryGsFiler&);
    };
    // The intact section has 262 values: the count at 0, colours at 1 to 256, background at 257,
    // corners at 258 to 261. With a count of 255, the last colour would be read as the background
    // and one value would be left over; with 300, the colours alone would run past the end.
    const Case cases[] = {
        {"negative count", [](MemoryGsFiler& f) { f.sections[0].values[0] = std::int32_t(-1); }},
        {"count past any palette", [](MemoryGsFiler& f) { f.sections[0].values[0] = std::int32_t(0x7FFFFFFF); }},
        {"count past the values", [](MemoryGsFiler& f) { f.sections[0].values[0] = std::int32_t(300); }},
        {"count short of the values", [](MemoryGsFiler& f) { f.sections[0].values[0] = std::int32_t(255); }},
        {"a value of another type", [](MemoryGsFiler& f) { f.sections[0].values[3] = 2.0; }},
        {"a corner missing", [](MemoryGsFiler& f) { f.sections[0].values.pop_back(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case damages a fresh copy, so faults don't add up.
        MemoryGsFiler bad = good;
        c.damage(bad);
        bad.rewind();
        EXPECT_EQ(wztest::thrownCode([&] { target->loadDeviceState(&bad); }), eInvalidInput);
        // The target is shared by all the cases, so a partial load in one would also show in those
        // after it.
        expectTargetUntouched();
    }
}
