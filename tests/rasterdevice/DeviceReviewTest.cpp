// The raster device and its view under calls in unusual orders: vectorizers
// given back out of order are never handed to two holders, palettes of odd
// sizes, and repeated updates and invalidations.

#include "RasterViewFixture.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIBitmapVectorizeDeviceImage.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "runtime/errors/WzError.h"
#include "runtime/errors/WzResultCodes.h"
#include "runtime/objects/WzRxInit.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>

using namespace rastertest;

namespace
{
class ReviewLineDrawable : public WzGiDrawable
{
public:
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* pNode) override { m_pNode = pNode; }
    WzGsCache* gsNode() const override { return m_pNode; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        const WzGePoint3d line[2] = {{-10, 3, 0}, {10, 3, 0}};
        pWd->subEntityTraits().setColor(1);
        pWd->geometry().polyline(2, line, nullptr, -1);
        return true;
    }

private:
    WzGsCache* m_pNode = nullptr;
};

class DeviceReviewTest : public RasterViewTest
{
protected:
    WzGiContext* contextForDevice() override
    {
        context = WzSmartPtr<WzGiContext>(WzRxObjectImpl<WzGiContext>::createObject());
        return context.get();
    }
    void SetUp() override
    {
        RasterViewTest::SetUp();
        line = WzSmartPtr<ReviewLineDrawable>(WzRxObjectImpl<ReviewLineDrawable>::createObject());
    }
    int redPixels() const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += bitmap.pixel(x, y) == kRed;
        return n;
    }

    WzSmartPtr<WzGiContext> context;
    WzSmartPtr<ReviewLineDrawable> line;
};

// Holders give their vectorizers back in any order (threads finish when
// they finish): a vectorizer still held is never handed out again, and a
// given-back one is reused before a new clone is made.
TEST_F(DeviceReviewTest, VectorizersGivenBackOutOfOrderAreNeverHandedToTwoHolders)
{
    WzGsBaseVectorizer* const a = view->acquireVectorizer();
    WzGsBaseVectorizer* const b = view->acquireVectorizer();
    WzGsBaseVectorizer* const c = view->acquireVectorizer();
    EXPECT_EQ(view->extraViewCount(), 2u);
    // The first holder finishes first; the next one must not get b or c.
    view->releaseVectorizer(a);
    WzGsBaseVectorizer* const d = view->acquireVectorizer();
    EXPECT_NE(d, b);
    EXPECT_NE(d, c);
    EXPECT_EQ(d, a);
    // The middle one finishes: its clone is reused, no third clone.
    view->releaseVectorizer(b);
    WzGsBaseVectorizer* const e = view->acquireVectorizer();
    EXPECT_EQ(e, b);
    EXPECT_EQ(view->extraViewCount(), 2u);
    EXPECT_EQ(view->vectorizersInUse(), 3u);
    // Any order of giving back, and holders all distinct at every step.
    const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}, {2, 0, 3, 1}};
    view->releaseVectorizer(c);
    view->releaseVectorizer(d);
    view->releaseVectorizer(e);
    ASSERT_EQ(view->vectorizersInUse(), 0u);
    for (const auto& order : orders)
    {
        std::vector<WzGsBaseVectorizer*> held;
        for (int i = 0; i < 4; ++i)
            held.push_back(view->acquireVectorizer());
        EXPECT_EQ(std::set<WzGsBaseVectorizer*>(held.begin(), held.end()).size(), 4u);
        // Give back two in the order's first places, take two again: still distinct.
        view->releaseVectorizer(held[order[0]]);
        view->releaseVectorizer(held[order[1]]);
        const WzGsBaseVectorizer* const gone[2] = {held[order[0]], held[order[1]]};
        held[order[0]] = view->acquireVectorizer();
        held[order[1]] = view->acquireVectorizer();
        EXPECT_EQ(std::set<WzGsBaseVectorizer*>(held.begin(), held.end()).size(), 4u);
        EXPECT_TRUE(std::find(std::begin(gone), std::end(gone), held[order[0]]) != std::end(gone));
        for (WzGsBaseVectorizer* p : held)
            view->releaseVectorizer(p);
        EXPECT_EQ(view->vectorizersInUse(), 0u);
    }
    EXPECT_EQ(view->extraViewCount(), 3u);
    // Updates still borrow the view's own vectorizer and give it back.
    view->addDrawable(line.get(), nullptr);
    device->update();
    EXPECT_GT(redPixels(), 0);
    EXPECT_EQ(view->vectorizersInUse(), 0u);
}

// A palette named as missing with a count is refused, whatever the
// device held before; the palette it held stays.
TEST_F(DeviceReviewTest, AMissingPaletteWithACountIsRefusedAndTheOldOneStays)
{
    for (const std::uint32_t count : {1u, 255u, 256u, 257u})
    {
        SCOPED_TRACE(count);
        int code = 0;
        try
        {
            device->setLogicalPalette(nullptr, count);
        }
        catch (const WzError& e)
        {
            code = static_cast<int>(e.code());
        }
        EXPECT_EQ(code, static_cast<int>(eInvalidInput));
        std::uint32_t kept = 0;
        const std::uint32_t* pKept = device->logicalPalette(kept);
        ASSERT_EQ(kept, 256u);
        EXPECT_EQ(pKept[1], palette[1] & 0x00FFFFFFu);
    }
    // An empty palette and one entry are taken, and a paint still runs.
    device->setLogicalPalette(nullptr, 0);
    device->setLogicalPalette(palette, 1);
    view->addDrawable(line.get(), nullptr);
    device->update();
    EXPECT_EQ(device->lastUpdateFailure().code, 0);
}

// Updates, invalidations and size changes repeated in any mix paint the
// same line each time and leave no clip behind.
TEST_F(DeviceReviewTest, RepeatedUpdatesAndInvalidationsPaintTheSame)
{
    view->addDrawable(line.get(), nullptr);
    device->update();
    const int first = redPixels();
    ASSERT_GT(first, 0);
    const std::vector<std::function<void()>> steps = {
        [&] { device->invalidate(); },
        [&] { view->invalidate(); },
        [&] { view->invalidate(WzGsDCRect{{-100, -100}, {-50, -50}}); },
        [&] { view->invalidate(WzGsDCRect{{kWidth * 4, 0}, {kWidth * 5, kHeight}}); },
        [&] { device->onSize(WzGsDCRect{{0, 0}, {kWidth, kHeight}}); },
        [&] { view->invalidateCachedGeometry(); },
    };
    for (std::size_t i = 0; i < steps.size() * 3; ++i)
    {
        SCOPED_TRACE(i);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        steps[i % steps.size()]();
        device->invalidate();
        device->update();
        device->update();
        EXPECT_EQ(redPixels(), first);
        EXPECT_EQ(surface.savedClipCount(), 0u);
        EXPECT_EQ(device->lastUpdateFailure().code, 0);
    }
}
// Non-finite, huge and degenerate primitives drawn through the view, with
// odd colours and lineweights, next to a plain red line in the lower half:
// the red line is drawn, the upper half where only the hostile ones lie
// holds no red (but the point a circle of radius 0 shrinks to), a refused
// primitive is counted as "Invalid input", the clips balance.
TEST_F(DeviceReviewTest, HostilePrimitivesThroughTheViewLeaveThePlainLineDrawn)
{
    const double nan = std::nan(""), inf = HUGE_VAL;
    using Fn = std::function<void(WzGiWorldDraw*)>;
    struct Case
    {
        const char* name;
        Fn body;
        int upper;  // red pixels it leaves in the upper half
    };
    const std::vector<Case> cases = {
        {"NaN polyline", [&](WzGiWorldDraw* w) {
             const WzGePoint3d p[3] = {{nan, 10, 0}, {5, 10, 0}, {6, nan, 0}};
             w->geometry().polyline(3, p, nullptr, -1);
         },
         0},
        {"infinite polygon", [&](WzGiWorldDraw* w) {
             const WzGePoint3d p[3] = {{-inf, 10, 0}, {5, inf, 0}, {6, 12, 0}};
             w->subEntityTraits().setFillType(1);
             w->geometry().polygon(3, p);
         },
         0},
        {"1e300 polyline far above", [&](WzGiWorldDraw* w) {
             const WzGePoint3d p[2] = {{-1e300, 1e300, 0}, {1e300, 1e300, 0}};
             w->geometry().polyline(2, p, nullptr, -1);
         },
         0},
        {"degenerate polygons", [&](WzGiWorldDraw* w) {
             w->subEntityTraits().setFillType(1);
             const WzGePoint3d one[1] = {{1e9, 1e9, 0}};
             w->geometry().polygon(1, one);
             const WzGePoint3d two[2] = {{1e9, 1e9, 0}, {2e9, 1e9, 0}};
             w->geometry().polygon(2, two);
             w->geometry().polygon(0, nullptr);
             w->geometry().polyline(0, nullptr, nullptr, -1);
         },
         0},
        {"circles of odd radii", [&](WzGiWorldDraw* w) {
             w->geometry().circle(WzGePoint3d(0, 12, 0), nan, WzGeVector3d::kZAxis);
             w->geometry().circle(WzGePoint3d(0, 12, 0), inf, WzGeVector3d::kZAxis);
             w->geometry().circle(WzGePoint3d(0, 1e300, 0), 1e300, WzGeVector3d::kZAxis);
             w->geometry().circle(WzGePoint3d(0, 12, 0), 5.0, WzGeVector3d(0, 0, 0));
             w->geometry().circle(WzGePoint3d(0, 12, 0), 5.0, WzGeVector3d(nan, 0, 1));
         },
         0},
        // A circle shrunk to its centre leaves the conveyor as a polyline of
        // one point, which draws as a point.
        {"circle of radius 0",
         [&](WzGiWorldDraw* w) { w->geometry().circle(WzGePoint3d(0, 12, 0), 0.0, WzGeVector3d::kZAxis); }, 1},
        {"huge lineweight and odd colours", [&](WzGiWorldDraw* w) {
             w->subEntityTraits().setLineWeight(211);
             w->subEntityTraits().setLineWeight(0x7FFFFFFF);
             w->subEntityTraits().setColor(256);
             const WzGePoint3d p[2] = {{-10, 1e10, 0}, {10, 1e10, 0}};
             w->geometry().polyline(2, p, nullptr, -1);
             w->subEntityTraits().setColor(0xFFFF);
             w->geometry().polyline(2, p, nullptr, -1);
         },
         0},
        {"model transform not finite", [&](WzGiWorldDraw* w) {
             WzGeMatrix3d m;
             m.entry[0][0] = nan;
             w->geometry().pushModelTransform(m);
             const WzGePoint3d p[2] = {{-10, 10, 0}, {10, 10, 0}};
             w->geometry().polyline(2, p, nullptr, -1);
             w->geometry().popModelTransform();
         },
         0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        const Fn body = c.body;
        auto pDrawable = fnDrawable(
            [&](WzGiWorldDraw* w) {
                // The plain line first (a hostile primitive may end the draw).
                w->subEntityTraits().setColor(1);
                const WzGePoint3d good[2] = {{-20, -10, 0}, {20, -10, 0}};
                w->geometry().polyline(2, good, nullptr, -1);
                body(w);
            });
        view->eraseAllDrawables();
        view->addDrawable(pDrawable.get(), nullptr);
        device->invalidate();
        device->update();
        // A primitive the traits or the geometry refuse ends its drawable
        // with "Invalid input", counted; nothing else.
        for (const auto& f : device->lastUpdateFailure().firstDrawableErrors)
            EXPECT_EQ(static_cast<int>(f.code), static_cast<int>(eInvalidInput));
        EXPECT_EQ(surface.savedClipCount(), 0u);
        int lower = 0, upper = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (bitmap.pixel(x, y) == kRed)
                    ++(y < kHeight / 2 ? upper : lower);
        EXPECT_GE(lower, 40);
        EXPECT_EQ(upper, c.upper);
        view->eraseAllDrawables();
    }
}
// The bitmap device sized at the ends of the coordinate range, too large,
// or emptied: sizes past the cap are refused before anything is allocated,
// and snapshots of rectangles at the range's ends stay in bounds.
TEST_F(DeviceReviewTest, TheBitmapDeviceAtTheEndsOfTheCoordinateRange)
{
    const WzGsDevicePtr p = s_pModule->createBitmapDevice();
    auto* pBitmapDevice = dynamic_cast<HvGsGDIBitmapVectorizeDeviceImage*>(p.get());
    ASSERT_NE(pBitmapDevice, nullptr);
    pBitmapDevice->setLogicalPalette(palette, 256);
    struct SizeCase
    {
        WzGsDCRect rect;
        bool made;
    };
    constexpr std::int32_t lo = INT32_MIN, hi = INT32_MAX;
    const SizeCase cases[] = {
        {{{lo, lo}, {lo + 8, lo + 4}}, true}, {{{hi - 8, hi - 4}, {hi, hi}}, true},
        {{{lo, 0}, {hi, 4}}, false},         {{{0, 0}, {1 << 15, 1 << 14}}, false},
        {{{0, 0}, {0, 4}}, false},            {{{5, 5}, {-3, -1}}, true},
    };
    for (const SizeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.m_min.x << "," << c.rect.m_min.y << " " << c.rect.m_max.x << ","
                                        << c.rect.m_max.y);
        pBitmapDevice->onSize(c.rect);
        int code = 0;
        try
        {
            pBitmapDevice->update();
        }
        catch (const WzError& e)
        {
            code = static_cast<int>(e.code());
        }
        EXPECT_EQ(code, c.made ? 0 : static_cast<int>(eInvalidInput));
        if (!c.made)
            continue;
        const HvGsDIBRasterImage& image = pBitmapDevice->image();
        const std::uint32_t w = image.pixelWidth(), h = image.pixelHeight();
        EXPECT_EQ(w, std::uint32_t(std::llabs(std::int64_t(c.rect.m_max.x) - c.rect.m_min.x)));
        EXPECT_EQ(h, std::uint32_t(std::llabs(std::int64_t(c.rect.m_max.y) - c.rect.m_min.y)));
        // Snapshots of the whole output, of a rectangle past it, and of one
        // reaching both ends of the range.
        const WzGsDCRect asks[] = {c.rect, {{lo, lo}, {hi, hi}}, {{lo, lo}, {lo + 3, lo + 3}}};
        for (const WzGsDCRect& ask : asks)
        {
            WzRxObjectPtr snap;
            code = 0;
            try
            {
                pBitmapDevice->getSnapshot(snap, ask);
            }
            catch (const WzError& e)
            {
                code = static_cast<int>(e.code());
            }
            // A rectangle too large for a snapshot is refused; others are made.
            if (code == 0)
            {
                auto* pSnap = dynamic_cast<WzGiRasterImage*>(snap.get());
                ASSERT_NE(pSnap, nullptr);
                EXPECT_LE(std::uint64_t(pSnap->pixelWidth()) * pSnap->pixelHeight(), std::uint64_t(1) << 28);
            }
            else
                EXPECT_EQ(code, static_cast<int>(eInvalidInput));
        }
    }
}
// A view placed partly or wholly off the image, or on an inverted
// rectangle: red lands only inside the view's rectangle (one pixel to
// spare), none when it lies off the image, and the clips balance.
TEST_F(DeviceReviewTest, AViewOffTheImageDrawsOnlyInsideItsRectangle)
{
    auto pDrawable = fnDrawable(
        [](WzGiWorldDraw* w) {
            // A dense fan of red lines over and past the whole field.
            w->subEntityTraits().setColor(1);
            for (int k = 0; k < 64; ++k)
            {
                const double a = k * M_PI / 64;
                const WzGePoint3d p[2] = {{-1e4 * std::cos(a), -1e4 * std::sin(a), 0},
                                          {1e4 * std::cos(a), 1e4 * std::sin(a), 0}};
                w->geometry().polyline(2, p, nullptr, -1);
            }
        });
    view->addDrawable(pDrawable.get(), nullptr);
    struct RectCase
    {
        WzGsDCRect rect;  // device coordinates, y up
        bool anyRed;
    };
    const RectCase cases[] = {
        {{{10, 10}, {30, 20}}, true},          {{{-20, -20}, {10, 8}}, true},
        {{{50, 40}, {200, 300}}, true},        {{{30, 20}, {10, 10}}, true},
        {{{kWidth + 5, 0}, {kWidth + 50, kHeight}}, false},
        {{{-100, -100}, {-50, -50}}, false},   {{{0, kHeight + 3}, {kWidth, kHeight + 90}}, false},
        {{{-2000000000, -2000000000}, {2000000000, 2000000000}}, true},
    };
    for (const RectCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rect.m_min.x << "," << c.rect.m_min.y << " " << c.rect.m_max.x << ","
                                        << c.rect.m_max.y);
        view->setViewport(c.rect);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        device->invalidate();
        device->update();
        EXPECT_EQ(surface.savedClipCount(), 0u);
        const std::int64_t x0 = std::min(c.rect.m_min.x, c.rect.m_max.x), x1 = std::max(c.rect.m_min.x, c.rect.m_max.x);
        const std::int64_t y0 = std::min(c.rect.m_min.y, c.rect.m_max.y), y1 = std::max(c.rect.m_min.y, c.rect.m_max.y);
        int inside = 0, outside = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                if (bitmap.pixel(x, y) != kRed)
                    continue;
                // Device y of image row y.
                const int dy = kHeight - y;
                const bool in = x >= x0 - 1 && x <= x1 + 1 && dy >= y0 - 1 && dy <= y1 + 1;
                ++(in ? inside : outside);
            }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(inside > 0, c.anyRed) << inside;
    }
}
// A drawable that asks the device for an update, a screen update or a
// geometry update while the device's update draws it: each is refused
// ("Invalid context of execution") instead of painting anew under the
// running paint, and the image is the one a plain update paints. A pass of
// its view asked from inside finds no vectorizer free (the view lends one
// at a time) and draws nothing.
TEST_F(DeviceReviewTest, UpdatesAskedFromInsideAnUpdateAreRefused)
{
    view->addDrawable(line.get(), nullptr);
    device->update();
    const int plain = redPixels();
    ASSERT_GT(plain, 0);
    view->eraseAllDrawables();
    const std::vector<std::pair<const char*, std::function<void()>>> inner = {
        {"device update", [&] { device->update(); }},
        {"screen update", [&] { device->updateScreen(); }},
        {"geometry update", [&] { device->updateGeometry(); }},
        {"screen pass", [&] { view->screenPass(); }},
    };
    const bool refusedByDevice[] = {true, true, true, false};
    std::size_t at = 0;
    for (const auto& step : inner)
    {
        SCOPED_TRACE(step.first);
        const std::function<void()>& fn = step.second;
        WzResult refused = 0;
        int calls = 0;
        const auto asker = fnDrawable([&](WzGiWorldDraw*) {
            if (calls++ != 0) return;
            try
            {
                fn();
            }
            catch (const WzError& error)
            {
                refused = error.code();
            }
        });
        view->addDrawable(asker.get(), nullptr);
        view->addDrawable(line.get(), nullptr);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        device->invalidate();
        device->update();
        if (refusedByDevice[at++])
        {
            EXPECT_EQ(refused, eInvalidContextOfExecution);
        }
        else
            EXPECT_EQ(refused, 0);
        EXPECT_EQ(device->lastUpdateFailure().code, 0);
        EXPECT_EQ(redPixels(), plain);
        EXPECT_EQ(surface.savedClipCount(), 0u);
        view->eraseAllDrawables();
    }
}
// After a pass of its view asked from inside the update's screen pass, the
// drawable that asked for it draws on in its own colour, and so do the
// drawables after it; the inner pass draws nothing (no vectorizer free).
TEST_F(DeviceReviewTest, ANestedViewPassLeavesTheRunningPassItsColours)
{
    int calls = 0;
    const auto asker = fnDrawable([&](WzGiWorldDraw* pWd) {
        // The second call: in the update's screen pass (the first measures).
        if (calls++ == 1) view->screenPass();
        pWd->subEntityTraits().setColor(3);
        const WzGePoint3d p[2] = {{-10, -5, 0}, {10, -5, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
    });
    const auto after = fnDrawable([](WzGiWorldDraw* pWd) {
        pWd->subEntityTraits().setColor(5);
        const WzGePoint3d p[2] = {{-10, 8, 0}, {10, 8, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
    });
    view->addDrawable(line.get(), nullptr);
    view->addDrawable(asker.get(), nullptr);
    view->addDrawable(after.get(), nullptr);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        calls = 0;
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        device->invalidate();
        device->update();
        EXPECT_EQ(device->lastUpdateFailure().code, 0);
        EXPECT_EQ(world(0, 3), kRed);
        EXPECT_EQ(world(0, -5), kGreen);
        EXPECT_EQ(world(0, 8), 0xFF0000FFu);
        EXPECT_EQ(calls, 2);
    }
}
}  // namespace
