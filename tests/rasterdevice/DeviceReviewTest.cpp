// The raster device and its view under calls in unusual orders: vectorizers
// given back out of order are never handed to two holders, palettes of odd
// sizes, and repeated updates and invalidations.

#include "RasterFixture.h"
#include "graphics/gi/WzGiContext.h"
#include "graphics/gi/WzGiDrawable.h"
#include "graphics/gi/WzGiWorldDraw.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "runtime/WzError.h"
#include "runtime/WzResultCodes.h"
#include "runtime/WzRxInit.h"

#include <algorithm>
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
    void setGsNode(WzGsNode* pNode) override { m_pNode = pNode; }
    WzGsNode* gsNode() const override { return m_pNode; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        const WzGePoint3d line[2] = {{-10, 3, 0}, {10, 3, 0}};
        pWd->subEntityTraits().setColor(1);
        pWd->geometry().polyline(2, line, nullptr, -1);
        return true;
    }

private:
    WzGsNode* m_pNode = nullptr;
};

class DeviceReviewTest : public RasterTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(rxInitialize(&s_services));
        s_pModule = hvLoadWinGDIModule();
        ASSERT_NE(s_pModule, nullptr);
    }
    static void TearDownTestSuite()
    {
        s_pModule = nullptr;
        hvUnloadWinGDIModule();
        rxUninitialize();
    }
    void SetUp() override
    {
        RasterTest::SetUp();
        const WzGsDevicePtr p = s_pModule->createDevice();
        device = WzSmartPtr<HvGsGDIVectorizeDevicePDF>(dynamic_cast<HvGsGDIVectorizeDevicePDF*>(p.get()));
        ASSERT_TRUE(device);
        context = WzSmartPtr<WzGiContext>(WzRxObjectImpl<WzGiContext>::createObject());
        device->setUserGiContext(context.get());
        for (int i = 0; i < 256; ++i)
            palette[i] = CIMGRenderSettings::colorTableEntry(i);
        device->setLogicalPalette(palette, 256);
        device->setBackgroundColor(0);
        const WzSmartPtr<WzGsView> v = device->createView(nullptr, false);
        view = WzSmartPtr<HvGDIVectorizeViewPDF>(dynamic_cast<HvGDIVectorizeViewPDF*>(v.get()));
        ASSERT_TRUE(view);
        device->addView(view.get());
        device->onSize(WzGsDCRect{{0, 0}, {kWidth, kHeight}});
        view->setRenderContext(&surface);
        view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), kWidth, kHeight);
        line = WzSmartPtr<ReviewLineDrawable>(WzRxObjectImpl<ReviewLineDrawable>::createObject());
    }
    void TearDown() override
    {
        if (view)
            view->eraseAllDrawables();
        view = nullptr;
        device = nullptr;
        context = nullptr;
        line = nullptr;
        RasterTest::TearDown();
    }
    int redPixels() const
    {
        int n = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                n += bitmap.pixel(x, y) == kRed;
        return n;
    }

    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    static HvWinGDIModuleImage* s_pModule;
    std::uint32_t palette[256] = {};
    WzSmartPtr<WzGiContext> context;
    WzSmartPtr<HvGsGDIVectorizeDevicePDF> device;
    WzSmartPtr<HvGDIVectorizeViewPDF> view;
    WzSmartPtr<ReviewLineDrawable> line;
};
WzStaticRxObject<RxSystemServicesImpl> DeviceReviewTest::s_services;
HvWinGDIModuleImage* DeviceReviewTest::s_pModule = nullptr;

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
}  // namespace
