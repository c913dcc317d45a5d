// Model spaces made by hand drawn through the module's device and one view
// zoomed to their extents: the pixels are compared with closed forms (a
// circle's pixels lie within a pixel of its radius, a filled disc covers
// about pi r^2, a slanted line's pixels lie on the line), and a view of a
// degenerate or far-flung model space still paints and balances its clips.

#include <cmath>
#include <functional>

#include "DrawingFixture.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDwgModule.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzGiContext.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/rasterdevice/HvGDIVectorizeViewPDF.h"
#include "graphics/rasterdevice/HvGsGDIVectorizeDevicePDF.h"
#include "graphics/rasterdevice/HvWinGDIModuleImage.h"
#include "render/dbcontext/WzDbRootModule.h"
#include "runtime/host/WzDbHostAppServices.h"

using namespace rastertest;

namespace
{
class ViewPixelsReviewTest : public DrawingViewTest
{
protected:
    void SetUp() override
    {
        DrawingViewTest::SetUp();
        WzRxObjectPtr p = wzCreateDatabase(&m_services, true, 0);
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(p.get()));
        ASSERT_TRUE(m_pDb);
        m_pDb->createDefaultObjects(0);
    }
    void TearDown() override
    {
        m_pDb = WzDbDatabasePtr();
        DrawingViewTest::TearDown();
    }

    void append(WzDbEntity* pEntity)
    {
        WzDbObjectPtr pSpaceObject = m_pDb->modelSpaceBlockId().open(WzDb::kForWrite);
        auto* pSpace = dynamic_cast<WzDbBlockTableRecord*>(pSpaceObject.get());
        ASSERT_NE(pSpace, nullptr);
        pSpace->appendEntity(pEntity);
    }

    // Model space through a device of the module and one view zoomed to its
    // extents into the bitmap.
    void render(HvRasterBitmap& bitmap, int width = kW, int height = kH, bool zoom = true)
    {
        RenderOptions options;
        options.zoom = zoom;
        options.beforeUpdate = m_beforeUpdate;
        options.betweenUpdates = m_betweenUpdates;
        renderModelSpace(m_pDb.get(), bitmap, width, height, options);
    }

    WzDbDatabasePtr m_pDb;
    std::function<void(WzGsDevice*, WzGsView*)> m_beforeUpdate;
    std::function<void(WzGsDevice*, WzGsView*)> m_betweenUpdates;
};

// Radial distances of the lit pixels' centres from a centre, nearest and
// farthest, pixels lit farther than 6 from the radius, and the rays from the
// centre that pass no lit pixel (or its neighbour) near the radius.
struct RingSpread
{
    double innermost = 1e300, outermost = -1e300;
    long strays = 0;
    int raysWithoutPixel = 0;
};

RingSpread ringSpread(const HvRasterBitmap& bitmap, double cx, double cy, double radius)
{
    RingSpread out;
    const auto lit = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < bitmap.width() && y < bitmap.height() && bitmap.pixel(x, y) != kBlack;
    };
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            if (lit(x, y))
            {
                const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (std::fabs(d - radius) > 6)
                {
                    ++out.strays;
                    continue;
                }
                out.innermost = std::min(out.innermost, d);
                out.outermost = std::max(out.outermost, d);
            }
    for (int k = 0; k < 720; ++k)
    {
        const double a = k * M_PI / 360.0;
        bool found = false;
        for (double r = radius - 2; r <= radius + 2 && !found; r += 0.25)
        {
            const int x = int(std::floor(cx + r * std::cos(a)));
            const int y = int(std::floor(cy - r * std::sin(a)));
            found = lit(x, y) || lit(x + 1, y) || lit(x - 1, y) || lit(x, y + 1) || lit(x, y - 1);
        }
        if (!found)
            ++out.raysWithoutPixel;
    }
    return out;
}

TEST_F(ViewPixelsReviewTest, ACircleOfHundredsOfPixelsStaysWithinAPixelOfItsRadius)
{
    // Radius 100 at the centre of a 200 x 200 box: 600 / 204 pixels a unit.
    WzDbCirclePtr pCircle = WzDbCircle::createObject();
    pCircle->setCenter(WzGePoint3d(0, 0, 0));
    pCircle->setRadius(100);
    pCircle->setColorIndex(7);
    append(pCircle.get());
    HvRasterBitmap bitmap;
    render(bitmap);
    const FitTransform fit(-100, -100, 100, 100, kW, kH);
    const double r = 100 * fit.scale;
    // Device (x, y) is the pixel whose corner it is: the centre lies at the
    // middle of the pixel under the device centre.
    const RingSpread s = ringSpread(bitmap, fit.px(0) + 0.5, fit.py(0) + 0.5, r);
    EXPECT_EQ(s.raysWithoutPixel, 0);
    EXPECT_EQ(s.strays, 0);
    // Chords at most half a pixel inside the curve, and the half diagonal of
    // a pixel either way.
    EXPECT_GE(s.innermost, r - 1.4) << "radius " << r;
    EXPECT_LE(s.outermost, r + 0.9) << "radius " << r;
    bitmap.release();
}

// Drawn once from far away and then zoomed in, the circle is sampled anew
// for the nearer view: its chords stay within half a pixel of it.
TEST_F(ViewPixelsReviewTest, ACircleZoomedInAfterAnUpdateIsSampledForTheNewZoom)
{
    WzDbCirclePtr pCircle = WzDbCircle::createObject();
    pCircle->setCenter(WzGePoint3d(0, 0, 0));
    pCircle->setRadius(100);
    pCircle->setColorIndex(7);
    append(pCircle.get());
    // First 4 pixels a hundred units (a circle of 4 pixels), then 250.
    m_beforeUpdate = [](WzGsDevice*, WzGsView* pView) {
        auto* pImpl = dynamic_cast<WzGsViewImpl*>(pView);
        ASSERT_NE(pImpl, nullptr);
        pImpl->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 20000, 15000);
    };
    m_betweenUpdates = [](WzGsDevice* pDevice, WzGsView* pView) {
        auto* pImpl = dynamic_cast<WzGsViewImpl*>(pView);
        ASSERT_NE(pImpl, nullptr);
        pImpl->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 320, 240);
        pDevice->invalidate();
    };
    HvRasterBitmap bitmap;
    render(bitmap, kW, kH, false);
    const double r = 250;
    const RingSpread s = ringSpread(bitmap, kW / 2.0 + 0.5, kH / 2.0 + 0.5, r);
    EXPECT_EQ(s.raysWithoutPixel, 0);
    EXPECT_EQ(s.strays, 0);
    EXPECT_GE(s.innermost, r - 1.4);
    EXPECT_LE(s.outermost, r + 0.9);
    bitmap.release();
}

TEST_F(ViewPixelsReviewTest, AFilledDiscCoversPiRSquared)
{
    // Two half-circle segments 50 wide about (0, 0): a disc of radius 50.
    WzDbPolylinePtr pDisc = WzDbPolyline::createObject();
    pDisc->addVertexAt(0, WzGePoint2d(-25, 0), 1.0);
    pDisc->addVertexAt(1, WzGePoint2d(25, 0), 1.0);
    pDisc->setClosed(true);
    pDisc->setConstantWidth(50);
    pDisc->setColorIndex(7);
    append(pDisc.get());
    HvRasterBitmap bitmap;
    render(bitmap);
    const FitTransform fit(-50, -50, 50, 50, kW, kH);
    const double r = 50 * fit.scale;
    long lit = 0;
    long outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (bitmap.pixel(x, y) != kBlack)
            {
                ++lit;
                if (std::hypot(x + 0.5 - fit.px(0), y + 0.5 - fit.py(0)) > r + 1.5)
                    ++outside;
            }
    const double area = M_PI * r * r;
    EXPECT_NEAR(double(lit), area, 0.02 * area) << "radius " << r;
    EXPECT_EQ(outside, 0);
    bitmap.release();
}

struct ReviewLineCase
{
    double x0, y0, x1, y1;
};

class ViewLineReviewTest : public ViewPixelsReviewTest, public ::testing::WithParamInterface<ReviewLineCase>
{
};

TEST_P(ViewLineReviewTest, ASlantedLinesPixelsLieOnTheLine)
{
    const ReviewLineCase c = GetParam();
    WzDbLinePtr pLine = WzDbLine::createObject();
    pLine->setStartPoint(WzGePoint3d(c.x0, c.y0, 0));
    pLine->setEndPoint(WzGePoint3d(c.x1, c.y1, 0));
    pLine->setColorIndex(7);
    append(pLine.get());
    HvRasterBitmap bitmap;
    render(bitmap);
    const double bx0 = std::min(c.x0, c.x1), bx1 = std::max(c.x0, c.x1);
    const double by0 = std::min(c.y0, c.y1), by1 = std::max(c.y0, c.y1);
    const FitTransform fit(bx0, by0, bx1, by1, kW, kH);
    const double ax = fit.px(c.x0), ay = fit.py(c.y0), ex = fit.px(c.x1), ey = fit.py(c.y1);
    const double len = std::hypot(ex - ax, ey - ay);
    long lit = 0;
    double worst = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (bitmap.pixel(x, y) != kBlack)
            {
                ++lit;
                const double d = std::fabs((ex - ax) * (y + 0.5 - ay) - (ey - ay) * (x + 0.5 - ax)) / len;
                worst = std::max(worst, d);
            }
    EXPECT_LE(worst, 1.5);
    // About one pixel a step along the major axis.
    const double major = std::max(std::fabs(ex - ax), std::fabs(ey - ay));
    EXPECT_GE(double(lit), major - 2);
    EXPECT_LE(double(lit), 2 * major + 4);
    bitmap.release();
}

INSTANTIATE_TEST_SUITE_P(Slopes, ViewLineReviewTest,
                         ::testing::Values(ReviewLineCase{0, 0, 300, 71}, ReviewLineCase{0, 0, 13, 200},
                                           ReviewLineCase{-5, 7, 400, -393}, ReviewLineCase{0, 0, 1000, 3}));

// A line far past the view on both sides still crosses the whole image on
// the row of y = 0, however far it runs.
TEST_F(ViewPixelsReviewTest, ALineFarPastTheViewCrossesTheImage)
{
    for (const double reach : {1e3, 1e9, 1e15})
    {
        SCOPED_TRACE(reach);
        TearDown();
        SetUp();
        WzDbLinePtr pLine = WzDbLine::createObject();
        pLine->setStartPoint(WzGePoint3d(-reach, 0, 0));
        pLine->setEndPoint(WzGePoint3d(reach, 0, 0));
        pLine->setColorIndex(7);
        append(pLine.get());
        m_beforeUpdate = [](WzGsDevice*, WzGsView* pView) {
            auto* pImpl = dynamic_cast<WzGsViewImpl*>(pView);
            ASSERT_NE(pImpl, nullptr);
            pImpl->setView(WzGePoint3d(0, 0.5, 10), WzGePoint3d(0, 0.5, 0), WzGeVector3d(0, 1, 0), 8.0, 6.0);
        };
        HvRasterBitmap bitmap;
        render(bitmap, kW, kH, false);
        // y = 0 is 0.5 below the centre: 100 pixels a unit.
        int lit = 0;
        for (int x = 0; x < kW; ++x)
            for (int y = 345; y <= 355; ++y)
                if (bitmap.pixel(x, y) != kBlack)
                {
                    ++lit;
                    break;
                }
        EXPECT_EQ(lit, kW);
        bitmap.release();
    }
}

// Bitmaps of one pixel and of one row or column, and a model space that
// shrinks to a point: the paint is clean and its clips balance.
TEST_F(ViewPixelsReviewTest, DegenerateImagesAndModelSpacesPaintCleanly)
{
    struct SizeCase
    {
        int w, h;
        double radius;  // of the circle; 0 leaves only a line of no length
    };
    const SizeCase cases[] = {{1, 1, 10}, {1, 600, 10}, {800, 1, 10}, {3, 2, 1e-9}, {64, 48, 0}, {64, 48, 1e-300}};
    for (const SizeCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " r " << c.radius);
        TearDown();
        SetUp();
        WzDbLinePtr pPoint = WzDbLine::createObject();
        pPoint->setStartPoint(WzGePoint3d(5, 5, 0));
        pPoint->setEndPoint(WzGePoint3d(5, 5, 0));
        pPoint->setColorIndex(7);
        append(pPoint.get());
        if (c.radius > 0)
        {
            WzDbCirclePtr pCircle = WzDbCircle::createObject();
            pCircle->setCenter(WzGePoint3d(5, 5, 0));
            pCircle->setRadius(c.radius);
            pCircle->setColorIndex(7);
            append(pCircle.get());
        }
        HvRasterBitmap bitmap;
        render(bitmap, c.w, c.h);
        bitmap.release();
    }
}

// Perspective cameras anywhere about a circle, even inside it, on its
// plane or on its rim: the update reports nothing, the clips balance, and
// a camera right above the centre shows a ring centred on the image.
TEST_F(ViewPixelsReviewTest, PerspectiveCamerasAnywhereAboutACirclePaintCleanly)
{
    WzDbCirclePtr pCircle = WzDbCircle::createObject();
    pCircle->setCenter(WzGePoint3d(0, 0, 0));
    pCircle->setRadius(100);
    pCircle->setColorIndex(7);
    append(pCircle.get());
    WzDbLinePtr pLine = WzDbLine::createObject();
    pLine->setStartPoint(WzGePoint3d(-300, 0, -50));
    pLine->setEndPoint(WzGePoint3d(300, 0, 50));
    pLine->setColorIndex(7);
    append(pLine.get());
    struct CameraCase
    {
        WzGePoint3d position, target;
        double field;
    };
    const CameraCase cases[] = {
        {{0, 0, 400}, {0, 0, 0}, 200},     {{0, 0, 1e-6}, {0, 0, 0}, 1e-6}, {{100, 0, 0}, {0, 0, 0}, 50},
        {{0, -500, 0.001}, {0, 0, 0}, 200}, {{0, 0, 1e12}, {0, 0, 0}, 1e-3}, {{50, 0, 10}, {-50, 0, -10}, 1e6},
        {{0, 0, -400}, {0, 0, 0}, 200},
    };
    for (const CameraCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.position.x << "," << c.position.y << "," << c.position.z);
        m_beforeUpdate = [&c](WzGsDevice*, WzGsView* pView) {
            auto* pImpl = dynamic_cast<WzGsViewImpl*>(pView);
            ASSERT_NE(pImpl, nullptr);
            pImpl->setView(c.position, c.target, WzGeVector3d(0, 1, 0), c.field, c.field * 0.75, 1);
        };
        HvRasterBitmap bitmap;
        render(bitmap, 160, 120, false);
        bitmap.release();
    }
    // Straight above the centre the circle is a ring about the image's centre.
    m_beforeUpdate = [](WzGsDevice*, WzGsView* pView) {
        auto* pImpl = dynamic_cast<WzGsViewImpl*>(pView);
        ASSERT_NE(pImpl, nullptr);
        pImpl->setView(WzGePoint3d(0, 0, 400), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 400, 300, 1);
    };
    HvRasterBitmap bitmap;
    render(bitmap, kW, kH, false);
    double sx = 0, sy = 0;
    long lit = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (bitmap.pixel(x, y) != kBlack && std::fabs(y + 0.5 - kH / 2.0) > 4)
                sx += x + 0.5, sy += y + 0.5, ++lit;
    ASSERT_GT(lit, 100);
    EXPECT_NEAR(sx / lit, kW / 2.0, 2.0);
    EXPECT_NEAR(sy / lit, kH / 2.0, 2.0);
    bitmap.release();
}
}  // namespace
