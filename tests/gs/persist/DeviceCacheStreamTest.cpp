// A device's saved state through the cache filer's bytes: it loads into a
// fresh device and saves again to the same bytes; every word of the stream
// mutated either loads or ends the load with an error, and the device
// still draws after it.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "graphics/gs/persist/WzGsFilerV100Impl.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "gs/support/GsFixture.h"
#include "support/WzTestSupport.h"

using namespace gstest;

namespace
{
std::vector<std::uint8_t> dcsBytes(WzStreamBuf& s)
{
    std::vector<std::uint8_t> b(std::size_t(s.size()));
    s.rewind();
    if (!b.empty()) s.readBytes(b.data(), std::uint32_t(b.size()));
    return b;
}

std::vector<std::uint8_t> dcsSave(WzGsBaseVectorizeDevice& device)
{
    const WzMemoryStreamPtr s = newMemoryStream();
    WzGsFilerV100Impl f;
    EXPECT_TRUE(f.setStream(s.get(), true));
    EXPECT_TRUE(device.saveDeviceState(&f));
    f.writeEofSection();
    return dcsBytes(*s);
}

// Loads the bytes; the error code of a refused load, else 0.
int dcsLoad(WzGsBaseVectorizeDevice& device, const std::vector<std::uint8_t>& bytes)
{
    const WzMemoryStreamPtr s = newMemoryStream();
    s->writeBytes(bytes.data(), std::uint32_t(bytes.size()));
    s->rewind();
    WzGsFilerV100Impl f;
    if (!f.setStream(s.get(), false)) return -1;
    return wztest::thrownCode([&] { EXPECT_TRUE(device.loadDeviceState(&f)); });
}
}  // namespace

class DeviceCacheStreamTest : public GsTest
{
protected:
    WzSmartPtr<WzGsBaseVectorizeDevice> freshDevice()
    {
        const WzGsDevicePtr p = s_pModule->createDevice();
        WzSmartPtr<WzGsBaseVectorizeDevice> d(dynamic_cast<WzGsBaseVectorizeDevice*>(p.get()));
        const WzSmartPtr<WzGsView> v = d->createView(nullptr, false);
        d->addView(v.get());
        return d;
    }
};

TEST_F(DeviceCacheStreamTest, StateRoundTripsAndEveryMutatedWordIsLoadedOrRefused)
{
    const std::uint32_t colours[3] = {0x000000FFu, 0x00FF0000u, 0x0000FF00u};
    device->setLogicalPalette(colours, 3);
    // A view as the fresh devices have one.
    const WzSmartPtr<WzGsView> view = device->createView(nullptr, false);
    device->addView(view.get());
    device->onSize(WzGsDCRect{{0, 480}, {640, 0}});
    const std::vector<std::uint8_t> bytes = dcsSave(*device);
    // Header, settings (tag 3), the view (tag 5: index, nine camera
    // coordinates, two field sizes, projection, lens, four viewport
    // corners; border colour, width and visibility; front and back clip
    // distances and switches; clip region polygon and point counts;
    // lineweight count; background and visual style; frozen layer count),
    // trailer (tag 15), end of stream.
    constexpr std::size_t kView = 12 + 4 + 8 * 9 + 8 * 2 + 1 + 8 + 8 * 4 + (4 + 4 + 1) + (8 + 8 + 1 + 1) + 4 + 4 + 4 +
                                  8 + 8 + 4;
    ASSERT_EQ(bytes.size(), 20u + (12 + 4 * 9) + kView + 12 + 4);

    const auto target = freshDevice();
    ASSERT_EQ(dcsLoad(*target, bytes), 0);
    EXPECT_EQ(target->outputRect(), (WzGsDCRect{{0, 480}, {640, 0}}));
    std::uint32_t n = 0;
    const std::uint32_t* p = target->logicalPalette(n);
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(p[2], colours[2]);
    // The second save has the same sections.
    EXPECT_EQ(dcsSave(*target), bytes);

    // Words whose damage must be refused: the settings' size and palette
    // count, their end marker and the view's size (the view's one-byte
    // projection puts the words after it off the four-byte steps below).
    const std::size_t mustFail[] = {24, 28, 64, 72};
    for (std::size_t at = 20; at + 4 <= bytes.size(); at += 4)
        for (const std::uint32_t value : {0xFFFFFFFFu, 0u, 3u, 0x7FFFFFFFu})
        {
            std::vector<std::uint8_t> bad = bytes;
            std::uint32_t old;
            std::memcpy(&old, &bad[at], 4);
            if (old == value) continue;
            std::memcpy(&bad[at], &value, 4);
            SCOPED_TRACE(testing::Message() << "word at " << at << " = " << value);
            const auto d = freshDevice();
            const int code = dcsLoad(*d, bad);
            EXPECT_TRUE(code == 0 || code == eInvalidInput) << code;
            for (std::size_t f : mustFail)
            {
                if (f == at)
                {
                    EXPECT_EQ(code, eInvalidInput);
                }
            }
            // Whatever the load did, the device draws.
            d->update();
            EXPECT_TRUE(d->isValid());
        }
}

// The view record beyond the camera: border, clipping, the clip region and
// the lineweight table come back in a fresh device; each count of the
// record made negative, huge or past the section ends the load with 5.
TEST_F(DeviceCacheStreamTest, AViewsBorderClippingAndTablesComeBackAndTheirCountsAreChecked)
{
    const WzSmartPtr<WzGsView> view = device->createView(nullptr, false);
    device->addView(view.get());
    device->onSize(WzGsDCRect{{0, 480}, {640, 0}});
    auto* pView = dynamic_cast<WzGsViewImpl*>(view.get());
    ASSERT_NE(pView, nullptr);
    pView->setViewportBorderProperties(0x00123456u, 3);
    pView->setViewportBorderVisibility(true);
    pView->setFrontClip(4.5);
    pView->setBackClip(-2.25);
    pView->setEnableBackClip(true);
    const std::int32_t counts[2] = {3, 4};
    const WzGePoint2d points[7] = {{0, 0}, {10, 0}, {0, 10}, {20, 20}, {30, 20}, {30, 30}, {20, 30}};
    pView->setViewportClipRegion(2, counts, points, 7);
    const std::uint8_t widths[3] = {1, 2, 9};
    pView->setLineweightEnum(3, widths);
    const std::vector<std::uint8_t> bytes = dcsSave(*device);

    const auto target = freshDevice();
    ASSERT_EQ(dcsLoad(*target, bytes), 0);
    const auto* pBack = dynamic_cast<const WzGsViewImpl*>(target->viewAt(0));
    ASSERT_NE(pBack, nullptr);
    std::uint32_t colour = 0;
    std::int32_t weight = 0;
    pBack->viewportBorderProperties(colour, weight);
    EXPECT_EQ(colour, 0x00123456u);
    EXPECT_EQ(weight, 3);
    EXPECT_TRUE(pBack->isViewportBorderVisible());
    EXPECT_EQ(pBack->frontClip(), 4.5);
    EXPECT_EQ(pBack->backClip(), -2.25);
    EXPECT_FALSE(pBack->isFrontClipped());
    EXPECT_TRUE(pBack->isBackClipped());
    std::vector<std::int32_t> c;
    std::vector<WzGePoint2d> pts;
    pBack->viewportClipRegion(c, pts);
    EXPECT_EQ(c, (std::vector<std::int32_t>{3, 4}));
    ASSERT_EQ(pts.size(), 7u);
    EXPECT_EQ(pts[5].x, 30.0);
    EXPECT_EQ(pts[5].y, 30.0);
    EXPECT_EQ(pBack->lineweightEnum(), (std::vector<std::uint8_t>{1, 2, 9}));
    EXPECT_EQ(dcsSave(*target), bytes);

    // The counts: after the settings section (its size field at 24 counts
    // itself; an end marker follows), the view section's tag and size,
    // index, camera (9 + 2 doubles), projection, lens, viewport (4
    // doubles), border (9 bytes) and clipping (18 bytes).
    std::uint32_t settings = 0;
    std::memcpy(&settings, &bytes[24], 4);
    const std::size_t polygons = 24 + settings + 4 + 8 + 4 + 8 * 11 + 1 + 8 + 8 * 4 + 9 + 18;
    const std::size_t pointCount = polygons + 4 + 4 * 2;
    const std::size_t lineweights = pointCount + 4 + 16 * 7;
    const std::size_t frozen = lineweights + 4 + 4 * 3 + 16;
    struct Damage
    {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    const Damage damage[] = {
        {"polygons negative", polygons, 0xFFFFFFFFu},     {"polygons past the section", polygons, 0x00100000u},
        {"a polygon negative", polygons + 4, 0x80000000u}, {"points not the counts' sum", pointCount, 6},
        {"points past the section", pointCount, 0x000FFFFFu}, {"lineweights past the cap", lineweights, 257},
        {"a lineweight above 255", lineweights + 8, 256},  {"frozen layers negative", frozen, 0xFFFFFFFFu},
        {"frozen layers past the section", frozen, 0x01000000u},
    };
    std::uint32_t word = 0;
    std::memcpy(&word, &bytes[polygons], 4);
    ASSERT_EQ(word, 2u);
    std::memcpy(&word, &bytes[pointCount], 4);
    ASSERT_EQ(word, 7u);
    std::memcpy(&word, &bytes[lineweights], 4);
    ASSERT_EQ(word, 3u);
    std::memcpy(&word, &bytes[frozen], 4);
    ASSERT_EQ(word, 0u);
    for (const Damage& d : damage)
    {
        SCOPED_TRACE(d.what);
        std::vector<std::uint8_t> bad = bytes;
        std::memcpy(&bad[d.at], &d.value, 4);
        const auto fresh = freshDevice();
        EXPECT_EQ(dcsLoad(*fresh, bad), eInvalidInput);
    }
}

// Clip distances the view took (an infinite or NaN one, as a damaged
// viewport hands over) load back as they were: the saved state is not
// one its own load refuses.
TEST_F(DeviceCacheStreamTest, ClipDistancesTheViewTookLoadBack)
{
    const WzSmartPtr<WzGsView> view = device->createView(nullptr, false);
    device->addView(view.get());
    device->onSize(WzGsDCRect{{0, 480}, {640, 0}});
    auto* pView = dynamic_cast<WzGsViewImpl*>(view.get());
    ASSERT_NE(pView, nullptr);
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    pView->setFrontClip(inf);
    pView->setBackClip(nan);
    pView->setEnableFrontClip(true);
    pView->setEnableBackClip(true);
    const std::vector<std::uint8_t> bytes = dcsSave(*device);
    const auto target = freshDevice();
    ASSERT_EQ(dcsLoad(*target, bytes), 0);
    const auto* pBack = dynamic_cast<const WzGsViewImpl*>(target->viewAt(0));
    ASSERT_NE(pBack, nullptr);
    EXPECT_EQ(pBack->frontClip(), inf);
    EXPECT_TRUE(std::isnan(pBack->backClip()));
    EXPECT_EQ(dcsSave(*target), bytes);
    target->update();
    EXPECT_TRUE(target->isValid());
}

// A clip-region point that is not finite (the view takes it; the load
// refuses it) keeps that view's record out of the stream: the state loads,
// the other view comes back, and the loading device keeps its own view.
TEST_F(DeviceCacheStreamTest, AViewWhoseClipRegionALoadRefusesStaysOut)
{
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    const std::int32_t counts[1] = {3};
    for (const WzGePoint2d bad : {WzGePoint2d(inf, 0), WzGePoint2d(0, nan), WzGePoint2d(-inf, -inf)})
    {
        SCOPED_TRACE(testing::Message() << bad.x << ", " << bad.y);
        const WzGsDevicePtr p = s_pModule->createDevice();
        WzSmartPtr<WzGsBaseVectorizeDevice> source(dynamic_cast<WzGsBaseVectorizeDevice*>(p.get()));
        ASSERT_TRUE(source);
        std::vector<WzSmartPtr<WzGsView>> views;
        for (int i = 0; i < 2; ++i)
        {
            views.push_back(source->createView(nullptr, false));
            source->addView(views.back().get());
        }
        source->onSize(WzGsDCRect{{0, 480}, {640, 0}});
        auto* pClipped = dynamic_cast<WzGsViewImpl*>(views[0].get());
        auto* pOther = dynamic_cast<WzGsViewImpl*>(views[1].get());
        ASSERT_TRUE(pClipped && pOther);
        const WzGePoint2d points[3] = {{0, 0}, bad, {0, 10}};
        pClipped->setViewportClipRegion(1, counts, points, 3);
        pClipped->setViewportBorderProperties(0x00ABCDEFu, 2);
        pOther->setViewportBorderProperties(0x00123456u, 3);
        const std::vector<std::uint8_t> bytes = dcsSave(*source);

        const auto target = freshDevice();
        const WzSmartPtr<WzGsView> second = target->createView(nullptr, false);
        target->addView(second.get());
        ASSERT_EQ(dcsLoad(*target, bytes), 0);
        std::uint32_t colour = 0;
        std::int32_t weight = 0;
        dynamic_cast<const WzGsViewImpl*>(target->viewAt(1))->viewportBorderProperties(colour, weight);
        EXPECT_EQ(colour, 0x00123456u);
        const auto* pKept = dynamic_cast<const WzGsViewImpl*>(target->viewAt(0));
        pKept->viewportBorderProperties(colour, weight);
        EXPECT_NE(colour, 0x00ABCDEFu);
        std::vector<std::int32_t> c;
        std::vector<WzGePoint2d> pts;
        pKept->viewportClipRegion(c, pts);
        EXPECT_TRUE(c.empty());
        EXPECT_TRUE(pts.empty());
        target->update();
        EXPECT_TRUE(target->isValid());
    }
}
