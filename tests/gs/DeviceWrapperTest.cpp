// The device wrapper: what it keeps itself without a wrapped device, and
// what it hands to the device it wraps.

#include <gtest/gtest.h>

#include "graphics/gs/device/WzGsDeviceWrapper.h"
#include "gs/support/GsFixture.h"
#include "runtime/WzError.h"
#include "support/WzTestSupport.h"

namespace device_wrapper_test
{
using namespace gstest;
using wztest::thrownCode;

// Each test gets a fixture of its own, so each starts with a new wrapper that has no device to
// forward to.
class DeviceWrapperTest : public GsTest
{
protected:
    WzSmartPtr<WzGsDeviceWrapperMinimalImpl> wrapper = WzRxObjectImpl<WzGsDeviceWrapperMinimalImpl>::createObject();
};

TEST_F(DeviceWrapperTest, KeepsItsOwnStateWithoutADevice)
{
    EXPECT_EQ(wrapper->numViews(), 0u);
    EXPECT_FALSE(wrapper->isValid());
    EXPECT_FALSE(wrapper->properties());
    EXPECT_FALSE(wrapper->createView());
    wrapper->update();  // nothing to forward to
    // The wrapper keeps one real rectangle and derives the integer one from it: 2.5 gives 3, -2.5
    // gives -3, 0.49 gives 0, and 3e10 saturates at 2147483647.
    wrapper->onSizeReal(WzGsDCRectDouble{{2.5, -2.5}, {3e10, 0.49}});
    WzGsDCRectDouble real;
    wrapper->getSizeReal(real);
    EXPECT_EQ(real, (WzGsDCRectDouble{{2.5, -2.5}, {3e10, 0.49}}));
    WzGsDCRect whole;
    wrapper->getSize(whole);
    EXPECT_EQ(whole, (WzGsDCRect{{3, -3}, {2147483647, 0}}));
    // The integer call overwrites the same stored rectangle, so getSizeReal answers with these
    // corners next.
    wrapper->onSize(WzGsDCRect{{1, 2}, {3, 4}});
    wrapper->getSizeReal(real);
    EXPECT_EQ(real, (WzGsDCRectDouble{{1, 2}, {3, 4}}));

    EXPECT_TRUE(wrapper->setBackgroundColor(0x123456));
    EXPECT_EQ(wrapper->backgroundColor(), 0x123456u);
    const std::uint32_t colors[2] = {1, 2};
    // Starts at a value neither palette has, so the checks prove that logicalPalette writes the
    // count.
    std::uint32_t count = 9;
    wrapper->setLogicalPalette(colors, 2);
    ASSERT_NE(wrapper->logicalPalette(count), nullptr);
    EXPECT_EQ(count, 2u);
    // A count of zero drops the palette even though the pointer is not null.
    wrapper->setLogicalPalette(colors, 0);
    EXPECT_EQ(wrapper->logicalPalette(count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(DeviceWrapperTest, ViewListAndTheWrappedDevice)
{
    const auto a = newView("a");
    const auto b = newView("b");
    wrapper->addView(a.get());
    // Inserting at 0 puts b ahead of a, so the list is b, a.
    wrapper->insertView(0, b.get());
    ASSERT_EQ(wrapper->numViews(), 2u);
    EXPECT_EQ(wrapper->viewAt(0), b.get());
    // With two views, index 2 is already past the end for reading, and 3 is past it for inserting.
    EXPECT_EQ(thrownCode([&] { wrapper->viewAt(2); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { wrapper->insertView(3, a.get()); }), eInvalidIndex);
    // The context reaches every view of the list.
    wrapper->setUserGiContext(&context);
    EXPECT_EQ(a->userGiContext(), &context);
    // Erasing b moves a down to index 0; erasing that one empties the list, so index 0 then
    // throws.
    EXPECT_TRUE(wrapper->eraseView(b.get()));
    EXPECT_EQ(wrapper->viewAt(0), a.get());
    EXPECT_TRUE(wrapper->eraseViewAt(0));
    EXPECT_EQ(thrownCode([&] { wrapper->eraseViewAt(0); }), eInvalidIndex);

    // From here validity and creation are answered by the device; without one, createView returned
    // nothing.
    wrapper->setWrappedDevice(device.get());
    EXPECT_EQ(wrapper->isValid(), device->isValid());
    EXPECT_TRUE(wrapper->createView());
    EXPECT_TRUE(wrapper->createModel());
    // Sizes stay the wrapper's own.
    wrapper->onSize(WzGsDCRect{{0, 0}, {7, 7}});
    WzGsDCRect deviceRect;
    device->getSize(deviceRect);
    EXPECT_NE(deviceRect, (WzGsDCRect{{0, 0}, {7, 7}}));
    // Detaches the device while wrapper and device both still exist.
    wrapper->setWrappedDevice(nullptr);
}
} // namespace device_wrapper_test
