// The device wrapper: what it keeps itself without a wrapped device, and
// what it hands to the device it wraps.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "graphics/gs/device/ThumbnailExtractionDevice.h"
#include "graphics/gs/device/WzGsDeviceWrapper.h"
#include "graphics/gs/device/WzGsViewWrapper.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/values/WzVariant.h"
#include "gs/support/GsFixture.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace device_wrapper_test
{
using namespace gstest;
using wztest::thrownCode;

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
    wrapper->update();  // nothing to forward to
    wrapper->onSizeReal(WzGsDCRectDouble{{2.5, -2.5}, {3e10, 0.49}});
    WzGsDCRectDouble real;
    wrapper->getSizeReal(real);
    EXPECT_EQ(real, (WzGsDCRectDouble{{2.5, -2.5}, {3e10, 0.49}}));
    WzGsDCRect whole;
    wrapper->getSize(whole);
    EXPECT_EQ(whole, (WzGsDCRect{{3, -3}, {2147483647, 0}}));
    wrapper->onSize(WzGsDCRect{{1, 2}, {3, 4}});
    wrapper->getSizeReal(real);
    EXPECT_EQ(real, (WzGsDCRectDouble{{1, 2}, {3, 4}}));

    EXPECT_TRUE(wrapper->setBackgroundColor(0x123456));
    EXPECT_EQ(wrapper->backgroundColor(), 0x123456u);
    const std::uint32_t colors[2] = {1, 2};
    std::uint32_t count = 9;
    wrapper->setLogicalPalette(colors, 2);
    ASSERT_NE(wrapper->logicalPalette(count), nullptr);
    EXPECT_EQ(count, 2u);
    wrapper->setLogicalPalette(colors, 0);
    EXPECT_EQ(wrapper->logicalPalette(count), nullptr);
    EXPECT_EQ(count, 0u);
}

TEST_F(DeviceWrapperTest, ViewListAndTheWrappedDevice)
{
    const auto a = newView("a");
    const auto b = newView("b");
    wrapper->addView(a.get());
    wrapper->insertView(0, b.get());
    ASSERT_EQ(wrapper->numViews(), 2u);
    EXPECT_EQ(wrapper->viewAt(0), b.get());
    EXPECT_EQ(thrownCode([&] { wrapper->viewAt(2); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { wrapper->insertView(3, a.get()); }), eInvalidIndex);
    // The context reaches every view of the list.
    wrapper->setUserGiContext(&context);
    EXPECT_EQ(a->userGiContext(), &context);
    EXPECT_TRUE(wrapper->eraseView(b.get()));
    EXPECT_EQ(wrapper->viewAt(0), a.get());
    EXPECT_TRUE(wrapper->eraseViewAt(0));
    EXPECT_EQ(thrownCode([&] { wrapper->eraseViewAt(0); }), eInvalidIndex);

    wrapper->setWrappedDevice(device.get());
    EXPECT_EQ(wrapper->isValid(), device->isValid());
    EXPECT_TRUE(wrapper->createModel());
    // Sizes stay the wrapper's own.
    wrapper->onSize(WzGsDCRect{{0, 0}, {7, 7}});
    WzGsDCRect deviceRect;
    device->getSize(deviceRect);
    EXPECT_NE(deviceRect, (WzGsDCRect{{0, 0}, {7, 7}}));
    wrapper->setWrappedDevice(nullptr);
}
TEST_F(DeviceWrapperTest, CreatedViewsAreWrappersOfTheDeviceWithItsContextAndTheClientInformation)
{
    wrapper->setUserGiContext(&context);
    ViewClientInfo info;
    info.viewportIndex = 4;
    info.flags = 0x8;
    const WzSmartPtr<WzGsView> pView = wrapper->createView(&info);
    auto* pWrapper = dynamic_cast<WzGsViewWrapperMinimalImpl*>(pView.get());
    ASSERT_NE(pWrapper, nullptr);
    EXPECT_EQ(pWrapper->device(), wrapper.get());
    EXPECT_EQ(pWrapper->userGiContext(), &context);
    EXPECT_EQ(pWrapper->clientInfo().viewportIndex, 4);
    EXPECT_EQ(pWrapper->clientInfo().flags, 0x8u);
    EXPECT_EQ(wrapper->numViews(), 0u);  // not added
    // Added, it gets the device's later contexts.
    wrapper->addView(pView.get());
    wrapper->setUserGiContext(nullptr);
    EXPECT_EQ(pWrapper->userGiContext(), nullptr);
    wrapper->eraseAllViews();
}

// A view a device made may outlive it (it is not in the device's list): it
// then has no device, and no longer points at the freed one. A device
// that dies before a view it made is detached from views it later gave away.
TEST_F(DeviceWrapperTest, AViewOutlivingTheDeviceThatMadeItHasNoDevice)
{
    const WzSmartPtr<WzGsView> pView = wrapper->createView();
    auto* pWrapper = dynamic_cast<WzGsViewWrapperMinimalImpl*>(pView.get());
    ASSERT_NE(pWrapper, nullptr);
    // A second view, made and dropped first, leaves nothing behind.
    wrapper->createView();
    EXPECT_EQ(pWrapper->device(), wrapper.get());
    wrapper = WzSmartPtr<WzGsDeviceWrapperMinimalImpl>();
    EXPECT_EQ(pWrapper->device(), nullptr);

    // Moved to another device, the first one's end does not touch it.
    auto pFirst = WzSmartPtr<WzGsDeviceWrapperMinimalImpl>(WzRxObjectImpl<WzGsDeviceWrapperMinimalImpl>::createObject());
    auto pSecond = WzSmartPtr<WzGsDeviceWrapperMinimalImpl>(WzRxObjectImpl<WzGsDeviceWrapperMinimalImpl>::createObject());
    const WzSmartPtr<WzGsView> pMoved = pFirst->createView();
    auto* pMovedWrapper = dynamic_cast<WzGsViewWrapperMinimalImpl*>(pMoved.get());
    ASSERT_NE(pMovedWrapper, nullptr);
    pMovedWrapper->setDevice(pSecond.get());
    pFirst = WzSmartPtr<WzGsDeviceWrapperMinimalImpl>();
    EXPECT_EQ(pMovedWrapper->device(), pSecond.get());
    pSecond = WzSmartPtr<WzGsDeviceWrapperMinimalImpl>();
    EXPECT_EQ(pMovedWrapper->device(), nullptr);
}

TEST_F(DeviceWrapperTest, AViewWrapperKeepsItsViewportAndClipAndForwardsTheRest)
{
    const auto pView = WzRxObjectImpl<WzGsViewWrapperMinimalImpl>::createObject();
    // Without a wrapped view: null, 0 or false.
    EXPECT_FALSE(pView->isVisible());
    WzGeMatrix3d m;
    EXPECT_FALSE(pView->worldToDeviceMatrix(m));
    EXPECT_EQ(pView->renderMode(), WzGsView::k2DOptimized);
    pView->zoom(2.0);
    pView->show();
    EXPECT_EQ(pView->fieldWidth(), 0.0);
    EXPECT_EQ(pView->fieldHeight(), 0.0);
    EXPECT_EQ(pView->secondaryScale(), 0.0);
    WzGePoint2d ll, ur;
    pView->viewport(ll, ur);
    EXPECT_EQ(ur.x, 1.0);
    EXPECT_EQ(ur.y, 1.0);
    // The device viewport rounds half away from zero, limited to 32 bits.
    pView->setViewport(WzGsDCRectDouble{{2.5, -2.5}, {3e10, -3e10}});
    WzGsDCRect r;
    pView->viewport(r);
    EXPECT_EQ(r, (WzGsDCRect{{3, -3}, {2147483647, -2147483647 - 1}}));
    // The clip region: integer points truncated toward zero.
    const std::int32_t counts[1] = {3};
    const WzGePoint2d points[3] = {{1.9, -1.9}, {5e10, 0.5}, {std::nan(""), 2}};
    pView->setViewportClipRegion(1, counts, points, 3);
    std::vector<std::int32_t> gotCounts;
    std::vector<WzGsDCPoint> gotPoints;
    pView->viewportClipRegion(gotCounts, gotPoints);
    ASSERT_EQ(gotPoints.size(), 3u);
    EXPECT_EQ(gotCounts, std::vector<std::int32_t>({3}));
    EXPECT_EQ(gotPoints[0], (WzGsDCPoint{1, -1}));
    EXPECT_EQ(gotPoints[1], (WzGsDCPoint{2147483647, 0}));
    EXPECT_EQ(gotPoints[2], (WzGsDCPoint{0, 2}));
    // Counts that do not add up to the points are refused and keep the old region.
    const std::int32_t wrong[2] = {2, 2};
    EXPECT_EQ(thrownCode([&] { pView->setViewportClipRegion(2, wrong, points, 3); }), eInvalidInput);
    const std::int32_t negative[1] = {-3};
    EXPECT_EQ(thrownCode([&] { pView->setViewportClipRegion(1, negative, points, 3); }), eInvalidInput);
    pView->viewportClipRegion(gotCounts, gotPoints);
    EXPECT_EQ(gotPoints.size(), 3u);
    // A wrapped view answers for the wrapper.
    const auto inner = newView("inner");
    pView->setWrappedView(inner.get());
    EXPECT_EQ(pView->isVisible(), inner->isVisible());
    EXPECT_EQ(pView->worldToDeviceMatrix(m), inner->worldToDeviceMatrix(m));
    inner->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 30.0, 20.0);
    inner->setSecondaryScale(2.5);
    inner->setViewport(WzGePoint2d(0.25, 0.0), WzGePoint2d(0.75, 1.0));
    const WzGsView& asView = *pView;
    EXPECT_GT(inner->fieldWidth(), 0.0);
    EXPECT_EQ(asView.fieldWidth(), inner->fieldWidth());
    EXPECT_EQ(asView.fieldHeight(), inner->fieldHeight());
    EXPECT_EQ(asView.secondaryScale(), 2.5);
    // The normalised viewport stays the wrapper's own.
    asView.viewport(ll, ur);
    EXPECT_EQ(ll.x, 0.0);
    EXPECT_EQ(ur.x, 1.0);
    pView->setWrappedView(nullptr);
}

// A snapshot of w x h blue-green-red-alpha pixels.
struct Snapshot
{
    Snapshot(std::uint32_t w, std::uint32_t h, std::uint32_t value) : pixels(std::size_t(w) * h), block(w, h, nullptr)
    {
        for (WzGiPixelBGRA32& p : pixels) p.value = value;
        block.setImage(w, h, pixels.data());
        image = WzGiRasterImageBGRA32::create(&block);
    }
    std::vector<WzGiPixelBGRA32> pixels;
    WzGiImageBGRA32 block;
    WzGiRasterImagePtr image;
};

class ThumbnailDeviceTest : public GsTest
{
protected:
    void setDepth(WzRxObject* pValue)
    {
        dynamic_cast<WzRxDictionary*>(thumbnail->properties().get())->putAt(WzString(u"BitPerPixel"), pValue);
    }
    void setDepth(std::int32_t depth)
    {
        WzRxVariantPtr v = WzRxVariant::createObject();
        v->setInt32(depth);
        setDepth(v.get());
    }
    WzGiRasterImagePtr published() const
    {
        const WzRxObjectPtr p =
            dynamic_cast<WzRxDictionary*>(thumbnail->properties().get())->getAt(WzString(u"RasterImage"));
        return WzGiRasterImagePtr(dynamic_cast<WzGiRasterImage*>(p.get()));
    }
    WzSmartPtr<ThumbnailExtractionDevice> thumbnail = WzRxObjectImpl<ThumbnailExtractionDevice>::createObject();
};

TEST_F(ThumbnailDeviceTest, UpdatePublishesTheSnapshotAtTheWantedDepth)
{
    // Pure red: blue 0, green 0, red 255.
    Snapshot red(6, 4, 0xFFFF0000u);
    thumbnail->setSnapshot(red.image.get());
    thumbnail->onSize(WzGsDCRect{{0, 4}, {6, 0}});  // screen rectangle: minimum y the bottom
    thumbnail->update();
    WzGiRasterImagePtr p = published();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->colorDepth(), 32u);  // the snapshot's own without "BitPerPixel"
    EXPECT_EQ(p->pixelWidth(), 6u);
    EXPECT_EQ(p->pixelHeight(), 4u);
    // 8 bits: the colour-index palette, red as entry 1.
    setDepth(8);
    thumbnail->update();
    p = published();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->colorDepth(), 8u);
    ASSERT_EQ(p->numColors(), 256u);
    EXPECT_EQ(p->color(1), 0x0000FFu);  // red in the low byte
    EXPECT_EQ(p->color(7), 0xFFFFFFu);
    std::vector<std::uint8_t> row(p->scanLineSize());
    p->scanLines(row.data(), 0, 1);
    EXPECT_EQ(row[0], 1u);
    EXPECT_EQ(row[5], 1u);
    // Other depths keep the pixels' colour.
    struct Case
    {
        std::int32_t depth;
        std::vector<std::uint8_t> firstPixel;
    };
    const Case cases[] = {{24, {0, 0, 255}}, {32, {0, 0, 255, 255}}, {16, {0x00, 0x7C}}};
    for (const Case& c : cases)
    {
        setDepth(c.depth);
        thumbnail->update();
        p = published();
        ASSERT_TRUE(p);
        EXPECT_EQ(p->colorDepth(), std::uint32_t(c.depth));
        row.assign(p->scanLineSize(), 0xEE);
        p->scanLines(row.data(), 3, 1);
        EXPECT_EQ(std::vector<std::uint8_t>(row.begin(), row.begin() + c.firstPixel.size()), c.firstPixel)
            << c.depth;
    }
}

TEST_F(ThumbnailDeviceTest, HostileDepthsAndSizesPublishNothing)
{
    Snapshot grey(3, 3, 0xFF808080u);
    // No snapshot: nothing.
    thumbnail->onSize(WzGsDCRect{{0, 3}, {3, 0}});
    thumbnail->update();
    EXPECT_FALSE(published());
    thumbnail->setSnapshot(grey.image.get());
    for (const std::int32_t depth : {0, 3, 64, -8})
    {
        setDepth(depth);
        EXPECT_EQ(thrownCode([&] { thumbnail->update(); }), eInvalidInput) << depth;
    }
    WzRxVariantPtr text = WzRxVariant::createObject();
    text->setString(WzString(u"8"));
    setDepth(text.get());
    EXPECT_EQ(thrownCode([&] { thumbnail->update(); }), eNotThatKindOfClass);
    setDepth(&context);  // not a boxed value at all
    EXPECT_EQ(thrownCode([&] { thumbnail->update(); }), eNotThatKindOfClass);
    EXPECT_FALSE(published());
    setDepth(24);
    // Rectangles of no positive size, of more than 2^28 pixels or not numbers.
    const WzGsDCRectDouble rects[] = {{{0, 0}, {3, 3}}, {{5, 3}, {5, 0}}, {{0, 1e6}, {1e6, 0}},
                                      {{0, std::nan("")}, {3, 0}}, {{-HUGE_VAL, 3}, {HUGE_VAL, 0}}};
    for (const WzGsDCRectDouble& r : rects)
    {
        thumbnail->onSizeReal(r);
        thumbnail->update();
        EXPECT_FALSE(published());
    }
    // A rectangle larger than the snapshot fills the rest with the background.
    thumbnail->setBackgroundColor(0x0000FFu);  // red in the low byte
    thumbnail->onSize(WzGsDCRect{{0, 4}, {5, 0}});
    thumbnail->update();
    const WzGiRasterImagePtr p = published();
    ASSERT_TRUE(p);
    std::vector<std::uint8_t> row(p->scanLineSize());
    p->scanLines(row.data(), 3, 1);
    EXPECT_EQ(row[0], 0u);  // blue, green, red
    EXPECT_EQ(row[2], 255u);
}

} // namespace device_wrapper_test
