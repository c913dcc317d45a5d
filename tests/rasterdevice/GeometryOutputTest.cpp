// The raster device's geometry output: its GDI drawing state, the routes of
// primitives into the image, the class-name draw filter, gradient triangles
// and the GDI objects a paint makes and gives back.

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "RasterFixture.h"
#include "gi/WzGiShellData.h"
#include "graphics/rasterdevice/HvGiGDIGeometryPDF.h"
#include "graphics/simplifier/SimplifierFixture.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxInit.h"
#include "runtime/text/WzString.h"
#include "support/WzTestSupport.h"

using namespace rastertest;
namespace gdi = wz::gdi;

namespace
{
// A drawable that answers a chosen class descriptor.
class ClassedDrawable : public WzGiDrawable
{
public:
    WzRxClass* dynamicClass() const override { return pClass ? pClass : WzGiDrawable::dynamicClass(); }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    WzRxClass* pClass = nullptr;
};

class DrawableContext : public simplifier_test::FakeConveyorContext
{
public:
    const WzGiDrawable* currentDrawable() const override { return pDrawable; }
    const WzGiDrawable* pDrawable = nullptr;
};

class GeometryOutputTest : public RasterTest
{
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(rxInitialize(&s_services)); }
    static void TearDownTestSuite() { rxUninitialize(); }

    void SetUp() override
    {
        RasterTest::SetUp();
        geo.setRenderContext(&surface);
        geo.setDrawContext(&ctx);
        geo.attachDc(0);
        surface.currentColor = colorRef(255, 0, 0);
    }
    void TearDown() override
    {
        geo.releaseGdiObjects();
        RasterTest::TearDown();
    }
    void setFillType(std::int32_t fillType) { ctx.traitsObject.fill = fillType; }

    static WzStaticRxObject<RxSystemServicesImpl> s_services;
    DrawableContext ctx;
    HvGiGDIGeometryPDF geo;
};
WzStaticRxObject<RxSystemServicesImpl> GeometryOutputTest::s_services;

struct LinetypeCase
{
    std::int32_t linetype;
    std::uint32_t styleBits;  // low style bits
    bool geometric;
    std::uint32_t dashCount;
    std::uint32_t firstDash;
};

TEST_F(GeometryOutputTest, LinetypesMakeSolidDottedOrDashedPens)
{
    const LinetypeCase cases[] = {
        {1, gdi::kPsUserStyle, true, 2, 16},  {30, gdi::kPsUserStyle, true, 10, 7}, {16, gdi::kPsUserStyle, true, 2, 0},
        {31, gdi::kPsSolid, true, 0, 0},      {32, gdi::kPsDot, false, 0, 0},        {0, gdi::kPsSolid, true, 0, 0},
        {-7, gdi::kPsSolid, true, 0, 0},
    };
    for (const LinetypeCase& c : cases)
    {
        SCOPED_TRACE(c.linetype);
        geo.setLinetype(c.linetype == 0 ? 5 : 0);  // a change each time
        geo.setLinetype(c.linetype);
        EXPECT_FALSE(geo.penSelected());
        EXPECT_EQ(geo.penStyle() & gdi::kPsStyleMask, c.styleBits);
        EXPECT_EQ((geo.penStyle() & gdi::kPsGeometric) != 0, c.geometric);
        EXPECT_EQ(geo.dashCount(), c.dashCount);
        if (c.dashCount)
        {
            EXPECT_EQ(geo.dashPattern()[0], c.firstDash);
        }
        const gdi::Handle pen = geo.createPen();
        gdi::PenInfo info;
        ASSERT_TRUE(gdi::penInfo(pen, info));
        EXPECT_EQ(info.dashes.size(), c.dashCount);
        gdi::deleteObject(pen);
    }
}

TEST_F(GeometryOutputTest, CapAndJoinStylesSetTheirBitsAndUnknownValuesAreRound)
{
    struct Case
    {
        std::int32_t value;
        std::uint32_t cap, join;
    };
    const Case cases[] = {{0, gdi::kPsEndCapFlat, gdi::kPsJoinMiter},
                          {1, gdi::kPsEndCapSquare, gdi::kPsJoinBevel},
                          {5, 0, 0},
                          {3, 0, 0}};
    for (const Case& c : cases)
    {
        geo.setCapStyle(c.value == 0 ? 1 : 0);
        geo.setJoinStyle(c.value == 0 ? 1 : 0);
        geo.setCapStyle(c.value);
        geo.setJoinStyle(c.value);
        EXPECT_EQ(geo.penStyle() & gdi::kPsEndCapMask, c.cap) << c.value;
        EXPECT_EQ(geo.penStyle() & gdi::kPsJoinMask, c.join) << c.value;
    }
    // A non-round pen is an extended one.
    geo.setCapStyle(0);
    const gdi::Handle pen = geo.createPen();
    gdi::PenInfo info;
    ASSERT_TRUE(gdi::penInfo(pen, info));
    EXPECT_TRUE(info.extended);
    gdi::deleteObject(pen);
}

TEST_F(GeometryOutputTest, FillStylesMakeBrushesAndPatternBitmaps)
{
    const std::size_t live = gdi::liveObjectCount();
    geo.setFillStyle(65);
    EXPECT_EQ(geo.brushStyle().style, gdi::kBsPattern);
    EXPECT_EQ(gdi::objectKind(geo.brushStyle().hatch), gdi::ObjectKind::kBitmap);
    EXPECT_FALSE(surface.fill);
    EXPECT_EQ(gdi::liveObjectCount(), live + 1);
    geo.setFillStyle(66);  // the pattern bitmap goes
    EXPECT_EQ(geo.brushStyle().style, gdi::kBsHatched);
    EXPECT_EQ(geo.brushStyle().hatch, gdi::kHsCross);
    EXPECT_EQ(gdi::liveObjectCount(), live);
    geo.setFillStyle(64);
    EXPECT_TRUE(surface.fill);
    EXPECT_EQ(geo.brushStyle().style, gdi::kBsSolid);
    geo.setFillStyle(73);
    EXPECT_FALSE(surface.fill);
    EXPECT_EQ(geo.brushStyle().style, gdi::kBsNull);
    geo.setFillStyle(99);  // outside the table: brush kept
    EXPECT_EQ(geo.brushStyle().style, gdi::kBsNull);
    // TrueType text fills solid, except the empty and diagonal styles.
    geo.setTrueTypeText(true);
    geo.setFillStyle(65);
    EXPECT_EQ(geo.fillStyle(), 64);
    EXPECT_EQ(geo.brushStyle().style, gdi::kBsSolid);
    EXPECT_TRUE(surface.fill);
    geo.setFillStyle(74);
    EXPECT_EQ(geo.brushStyle().style, gdi::kBsPattern);
    EXPECT_FALSE(surface.fill);
    geo.setTrueTypeText(false);
}

TEST_F(GeometryOutputTest, FadingBlendsTheGdiColourButNotTheImageColour)
{
    geo.setFading(true, 128, colorRef(255, 255, 255));
    geo.setColor(colorRef(0, 0, 0));
    EXPECT_EQ(geo.penColor(), colorRef(128, 128, 128));
    EXPECT_EQ(surface.currentColor, colorRef(0, 0, 0));
    EXPECT_FALSE(geo.brushSelected());
    // Towards black: 0 - ((0 - c) * 64 >> 8), the shift rounding down, so
    // 255 gives 64 and 200 gives 50.
    geo.setFading(true, 64, 0);
    geo.setColor(colorRef(200, 100, 255));
    EXPECT_EQ(geo.penColor(), colorRef(50, 25, 64));
    geo.setFading(false, 0, 0);
    geo.setColor(colorRef(1, 2, 3));
    EXPECT_EQ(geo.penColor(), colorRef(1, 2, 3));
}

TEST_F(GeometryOutputTest, ColourIndexesSetTheImageColourOnlyWithinThePalette)
{
    const std::uint32_t palette[8] = {};
    geo.setPalette(palette, 8);
    surface.currentColor = 0x123456;
    geo.setColorIndex(9);
    EXPECT_EQ(surface.currentColorIndex, 9);
    EXPECT_EQ(surface.currentColor, 0x123456u);
    geo.setColorIndex(3);
    EXPECT_EQ(surface.currentColor, colorRef(0, 255, 0));
    // Entity colours: by index through the table, true colours as given.
    geo.setEntityColor(WzCmEntityColor(0xC3000005u));
    EXPECT_EQ(surface.currentColor, colorRef(0, 0, 255));
    EXPECT_EQ(surface.currentColorIndex, 5);
    geo.setEntityColor(WzCmEntityColor(0xC2102030u));
    EXPECT_EQ(surface.currentColor, colorRef(0x10, 0x20, 0x30));
    EXPECT_EQ(geo.penColor(), colorRef(0x10, 0x20, 0x30));
    geo.setLineweight(7);
    EXPECT_EQ(surface.lineWeight, 7);
    EXPECT_EQ(geo.penWidth(), 7);
}

TEST_F(GeometryOutputTest, ClippedLineStaysInsideTheRectangleGrownByOne)
{
    geo.pushClipRect(20, 10, 40, 30);
    // Lines in several directions, all crossing the clip.
    geo.polylineOut(2, pts({{0, 20}, {63, 20}}).data());
    geo.polylineOut(2, pts({{30, 0}, {30, 47}}).data());
    geo.polylineOut(2, pts({{-10, -7}, {70, 50}}).data());
    geo.polylineOut(2, pts({{63, 2}, {5, 45}}).data());
    int inside = 0;
    for (int x = 0; x < kWidth; ++x)
        for (int y = 0; y < kHeight; ++y)
            if (device(x, y) == kRed)
            {
                EXPECT_TRUE(x >= 19 && x <= 41 && y >= 9 && y <= 31) << x << "," << y;
                ++inside;
            }
    EXPECT_GT(inside, 60);
    EXPECT_EQ(device(30, 20), kRed);
    geo.popClip();
    EXPECT_EQ(geo.savedDcCount(), 0u);
    EXPECT_EQ(surface.savedClipCount(), 0u);
}

TEST_F(GeometryOutputTest, NestedClipRectanglesRestoreTheOuterOne)
{
    geo.pushClipRect(10, 10, 50, 40);
    geo.pushClipRect(20, 20, 30, 30);
    EXPECT_EQ(geo.savedDcCount(), 2u);
    geo.popClip();
    geo.polylineOut(2, pts({{0, 35}, {63, 35}}).data());
    for (int x = 0; x < kWidth; ++x)
    {
        if (x < 9 || x > 51)
        {
            EXPECT_NE(device(x, 35), kRed) << x;
        }
        if (x >= 10 && x <= 50)
        {
            EXPECT_EQ(device(x, 35), kRed) << x;
        }
    }
    geo.popClip();
    geo.polylineOut(2, pts({{0, 44}, {63, 44}}).data());
    EXPECT_EQ(countRow(kHeight - 44, kRed), kWidth);
    // Several rectangles at once are one push.
    const std::int32_t rects[] = {2, 2, 8, 8, 40, 2, 50, 8};
    geo.setClipRegions(2, rects);
    surface.currentColor = colorRef(0, 0, 255);
    geo.polylineOut(2, pts({{0, 5}, {63, 5}}).data());
    EXPECT_EQ(device(5, 5), kBlue);
    EXPECT_EQ(device(45, 5), kBlue);
    EXPECT_NE(device(25, 5), kBlue);
    geo.popClip();
    EXPECT_EQ(geo.savedDcCount(), 0u);
}

TEST_F(GeometryOutputTest, FilledAndOutlinedPolygonsTakeTheirRoutes)
{
    const auto square = pts({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    setFillType(1);
    geo.polygonOut(4, square.data());
    EXPECT_TRUE(geo.fillFlag());
    EXPECT_EQ(device(20, 20), kRed);
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    // Not filled: the simplifier hands the edges back as polylines.
    setFillType(2);
    geo.polygonOut(4, square.data());
    EXPECT_FALSE(geo.fillFlag());
    EXPECT_EQ(device(20, 20), kBlack);
    EXPECT_EQ(device(20, 10), kRed);
    EXPECT_EQ(device(10, 20), kRed);
    EXPECT_EQ(device(30, 20), kRed);
    EXPECT_EQ(device(20, 30), kRed);
    // With the simplifier's text flag the fill flag decides directly.
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    geo.setFlags(geo.flags() | WzGiGeometrySimplifier::kDrawingText);
    geo.polygonOut(4, square.data());
    EXPECT_EQ(device(20, 10), kRed);
    EXPECT_EQ(device(20, 20), kBlack);
}

TEST_F(GeometryOutputTest, ShortExtrusionsDrawPlainPolylines)
{
    const auto line = pts({{10, 10}, {40, 10}});
    const WzGeVector3d shortOne(0.15, 0.2, 0);  // length 0.25
    geo.polylineProc(2, line.data(), nullptr, &shortOne);
    EXPECT_EQ(countImage(kRed), 31);
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    const WzGeVector3d up(0, 20, 0);
    geo.polylineProc(2, line.data(), nullptr, &up);
    EXPECT_EQ(device(10, 20), kRed);
    EXPECT_EQ(device(25, 30), kRed);
    // Raster images leave no mark.
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    geo.rasterProc(WzGePoint3d(), WzGeVector3d(10, 0, 0), WzGeVector3d(0, 10, 0), nullptr, nullptr, 0, false, 50,
                   50, 0);
    EXPECT_EQ(countImage(kBlack), kWidth * kHeight);
}

TEST_F(GeometryOutputTest, WidePolylinesReuseOnePenWhileItMatches)
{
    const std::size_t live = gdi::liveObjectCount();
    const auto points = pts({{1, 1}, {20, 5}});
    EXPECT_TRUE(geo.outputWidePolyline(points.data(), 2, 0, 1, 6.4));
    const gdi::Handle pen = geo.widePen();
    EXPECT_TRUE(geo.outputWidePolyline(points.data(), 2, 0, 1, 6.4));
    EXPECT_EQ(geo.widePen(), pen);
    EXPECT_EQ(gdi::liveObjectCount(), live + 1);
    gdi::PenInfo info;
    ASSERT_TRUE(gdi::penInfo(pen, info));
    EXPECT_EQ(info.width, 6u);
    EXPECT_EQ(info.style, gdi::kPsGeometric | gdi::kPsEndCapFlat | gdi::kPsJoinBevel);
    // Another colour makes a new pen in place of the old one.
    geo.setColor(colorRef(0, 0, 255));
    EXPECT_TRUE(geo.outputWidePolyline(points.data(), 1, 0, 1, 6.4));
    EXPECT_NE(geo.widePen(), pen);
    EXPECT_EQ(gdi::objectKind(pen), gdi::ObjectKind::kNone);
    EXPECT_EQ(gdi::liveObjectCount(), live + 1);
    // Without a device context the line is drawn into the image instead.
    EXPECT_EQ(device(10, 3), kRed);
}

TEST_F(GeometryOutputTest, WidePolylinesWithoutADeviceContextReachTheImageWithTheirCapsAndJoins)
{
    // A line from x 10 to 40 at y 20, 10 pixels wide, then up to (40, 40).
    const auto bend = pts({{10, 20}, {40, 20}, {40, 40}});
    const auto dot = pts({{30, 30}});
    struct Case
    {
        const char* what;
        std::int32_t cap, join;
        bool single;
        int x, y;  // device pixel
        bool red;
    };
    const Case cases[] = {
        {"body", 0, 0, false, 25, 22, true},
        {"beside the body", 0, 0, false, 25, 27, false},
        {"flat cap ends at the point", 0, 0, false, 7, 20, false},
        {"square cap reaches half the width", 1, 0, false, 7, 20, true},
        {"square cap corner", 1, 0, false, 6, 16, true},
        {"round cap", 2, 2, false, 7, 20, true},
        {"round cap leaves the corner", 2, 2, false, 6, 16, false},
        {"mitre fills the outer corner", 0, 0, false, 44, 16, true},
        {"bevel cuts the outer corner", 0, 1, false, 44, 16, false},
        {"round join cuts the outer corner", 0, 2, false, 44, 16, false},
        {"round dot", 2, 2, true, 30, 32, true},
        {"round dot is round", 2, 2, true, 34, 34, false},
        {"square dot", 1, 0, true, 34, 34, true},
        {"flat dot leaves nothing", 0, 0, true, 30, 30, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        if (c.single)
        {
            EXPECT_TRUE(geo.outputWidePolyline(dot.data(), 1, c.cap, c.join, 10.0));
        }
        else
            EXPECT_TRUE(geo.outputWidePolyline(bend.data(), 3, c.cap, c.join, 10.0));
        EXPECT_EQ(device(c.x, c.y) == kRed, c.red) << c.x << ", " << c.y;
    }
    // Hostile widths and coordinates draw within the image or not at all.
    const double inf = HUGE_VAL;
    const auto wild = pts({{-1e300, 5}, {1e300, 5}});
    const auto bad = pts({{std::nan(""), 5}, {inf, 5}});
    for (const double width : {-3.0, 0.0, 300.0})
    {
        EXPECT_TRUE(geo.outputWidePolyline(wild.data(), 2, 2, 2, width));
        EXPECT_TRUE(geo.outputWidePolyline(bad.data(), 2, 2, 2, width));
    }
    // A pen width that is no 32-bit integer is refused before anything is drawn.
    for (const double width : {std::nan(""), 1e12})
        EXPECT_EQ(wztest::thrownCode([&] { geo.outputWidePolyline(wild.data(), 2, 2, 2, width); }), eAnArithmeticOverflow);
    EXPECT_EQ(surface.report().failedCalls, 0u);
}

TEST_F(GeometryOutputTest, APaintGivesBackEveryObjectItMade)
{
    const std::size_t live = gdi::liveObjectCount();
    geo.setFillStyle(74);
    geo.outputWidePolyline(nullptr, 0, 2, 2, 3);
    geo.pushClipRect(1, 1, 5, 5);
    geo.releaseGdiObjects();
    EXPECT_EQ(gdi::liveObjectCount(), live - 5);  // the five objects of attachDc
    EXPECT_EQ(geo.savedDcCount(), 0u);
    // A second attach without a release does not leak the first paint's objects.
    geo.attachDc(0);
    geo.attachDc(0);
    EXPECT_EQ(gdi::liveObjectCount(), live);
    surface.gdipRestoreClip();
}

TEST_F(GeometryOutputTest, GradientTrianglesAreCutFarBeyondTheOutputRectangle)
{
    geo.setOutputRect(0, 100, 100, 0);
    const WzGePoint3d vertices[] = {{-5000, 10, 0}, {50, 10, 0}, {50, 60, 0}, {-9000, 10, 0}, {-8000, 10, 0},
                                    {-8500, 60, 0}};
    WzCmEntityColor colors[6];
    for (auto& c : colors)
        c = WzCmEntityColor(0xC2FF0000u);
    colors[1] = WzCmEntityColor(0xC20000FFu);
    WzGiVertexData data;
    data.setTrueColors(colors);
    geo.prepareGradientVertices(6, vertices, &data);
    // Cut into three at x = -4000; the piece left of the line lies wholly
    // outside the rectangle and goes, the two on its right stay.
    geo.collectGradientTriangle({0, 1, 2});
    ASSERT_EQ(geo.gradientTriangles().size(), 2u);
    // Two cut points on x = -4000, colours interpolated along their edges.
    ASSERT_EQ(geo.gradientVertices().size(), 8u);
    for (std::size_t i = 6; i < 8; ++i)
        EXPECT_EQ(geo.gradientVertices()[i].x, -4000);
    const gdi::TriVertex& onBase = geo.gradientVertices()[6];  // on the edge to vertex 1
    EXPECT_EQ(onBase.y, 10);
    const double s = 1000.0 / 5050.0;
    EXPECT_NEAR(onBase.red, 0xFF00 * (1 - s), 1.0);
    EXPECT_NEAR(onBase.blue, 0xFF00 * s, 1.0);
    for (const gdi::GradientTriangle& t : geo.gradientTriangles())
    {
        const std::int32_t xs[3] = {geo.gradientVertices()[t.vertex1].x, geo.gradientVertices()[t.vertex2].x,
                                    geo.gradientVertices()[t.vertex3].x};
        EXPECT_GE(std::min({xs[0], xs[1], xs[2]}), -4000);
    }
    // Wholly outside the rectangle: dropped.
    geo.collectGradientTriangle({3, 4, 5});
    EXPECT_EQ(geo.gradientTriangles().size(), 2u);
    geo.flushGradientTriangles();
    EXPECT_TRUE(geo.gradientVertices().empty());
    EXPECT_EQ(geo.gradientFillCalls(), 1u);
}

TEST_F(GeometryOutputTest, GradientShellsAreShadedIntoTheImageWithoutADeviceContext)
{
    // Red on the left, blue on the right: shaded across, with reduced output
    // (as every conversion draws) and without.
    setFillType(1);
    geo.setOutputRect(0, kHeight, kWidth, 0);
    const WzGePoint3d vertices[] = {{10, 10, 0}, {40, 10, 0}, {40, 40, 0}, {10, 40, 0}};
    const std::int32_t faces[] = {4, 0, 1, 2, 3};
    WzCmEntityColor colors[4] = {WzCmEntityColor(0xC2FF0000u), WzCmEntityColor(0xC20000FFu),
                                 WzCmEntityColor(0xC20000FFu), WzCmEntityColor(0xC2FF0000u)};
    WzGiVertexData data;
    data.setTrueColors(colors);
    std::uint32_t calls = 0;
    for (const bool reduced : {false, true})
    {
        SCOPED_TRACE(reduced ? "reduced output" : "full output");
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        geo.setReducedOutput(reduced);
        geo.shellProc(4, vertices, 5, faces, nullptr, nullptr, &data);
        EXPECT_EQ(geo.gradientFillCalls(), ++calls);
        for (int x = 10; x < 40; ++x)
        {
            const ARGB p = device(x, 25);
            const double t = (x - 10) / 30.0;
            EXPECT_NEAR(double(p >> 16 & 0xFF), 255 * (1 - t), 2.0) << x;
            EXPECT_NEAR(double(p & 0xFF), 255 * t, 2.0) << x;
            EXPECT_EQ(device(x, 12), p) << x;  // the same down each column
        }
        EXPECT_EQ(device(45, 25), kBlack);
        EXPECT_EQ(device(25, 5), kBlack);
    }
    // Without vertex colours, or while dragging, the faces are plain.
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    geo.shellProc(4, vertices, 5, faces, nullptr, nullptr, nullptr);
    EXPECT_EQ(device(25, 25), kRed);
    EXPECT_EQ(device(11, 25), kRed);
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    geo.setDragging(true);
    geo.shellProc(4, vertices, 5, faces, nullptr, nullptr, &data);
    EXPECT_EQ(geo.gradientFillCalls(), calls);
    EXPECT_EQ(device(38, 25), kRed);
}

TEST_F(GeometryOutputTest, GradientShellsWithVerticesOnTheirNeighboursEdgesLeaveNoCracks)
{
    // A hatch's gradient mesh may put a vertex on a neighbour's edge, between
    // pixels: rounded to the pixel grid before shading, it would move off the
    // edge and open a crack of unshaded pixels along it.
    setFillType(1);
    geo.setOutputRect(0, kHeight, kWidth, 0);
    geo.setReducedOutput(true);
    // One triangle below the edge from (10, 10) to (43, 36); a fan above it
    // through three points on it, none of them on the grid.
    const WzGePoint3d vertices[] = {{10, 10, 0},         {43, 36, 0},         {43, 10, 0},         {10, 36, 0},
                                    {18.25, 16.5, 0},    {26.5, 23.0, 0},     {34.75, 29.5, 0}};
    const std::int32_t faces[] = {3, 0, 1, 2, 3, 0, 4, 3, 3, 4, 5, 3, 3, 5, 6, 3, 3, 6, 1, 3};
    WzCmEntityColor colors[7];
    for (WzCmEntityColor& c : colors)
        c = WzCmEntityColor(0xC2FF0000u);
    WzGiVertexData data;
    data.setTrueColors(colors);
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    geo.shellProc(7, vertices, 20, faces, nullptr, nullptr, &data);
    ASSERT_EQ(geo.gradientFillCalls(), 1u);
    for (int x = 11; x < 43; ++x)
        for (int y = 11; y < 36; ++y)
            EXPECT_EQ(device(x, y), kRed) << x << ", " << y;
}

TEST_F(GeometryOutputTest, MetafileRectanglesThatOverflowThrow)
{
    EXPECT_THROW(geo.drawMetafileBytes(WzGePoint3d(3e9, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0),
                                       nullptr, 0),
                 WzError);
    const std::uint8_t bytes[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    geo.drawMetafileBytes(WzGePoint3d(1, 1, 0), WzGeVector3d(10, 0, 0), WzGeVector3d(0, 10, 0), bytes, 8);
    EXPECT_EQ(countImage(kBlack), kWidth * kHeight);
    EXPECT_EQ(geo.savedDcCount(), 0u);
    EXPECT_FALSE(geo.drawOwnerDrawObject(WzGePoint3d(), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), true));
}

// --- the class-name draw filter ------------------------------------------------------

struct FilterCase
{
    const char16_t* className;
    std::int32_t fillType;
    bool fillFlag;
    int colorMode;
    std::int32_t fillStyle;
    int expected;
};

TEST_F(GeometryOutputTest, DrawFilterAnswersByClassName)
{
    // Placeholder classes under the names the filter knows.
    const char16_t* names[] = {u"AcDbLayout", u"AcDbMText", u"AcDbViewport", u"AcDbProxyEntity",
                               u"AcDbHatch",  u"AcDbAttribute", u"AcDbWipeout", u"AcDbLine"};
    std::vector<WzRxClass*> classes;
    for (const char16_t* n : names)
        classes.push_back(newRxClass(WzString(n), WzRxObject::desc()));
    geo.attachDc(0);  // resolves the classes again
    const FilterCase cases[] = {
        {u"AcDbLayout", 1, true, 0, 64, 1},
        {u"AcDbMText", 1, true, 0, 64, 1},
        {u"AcDbViewport", 1, true, 0, 64, 2},
        {u"AcDbProxyEntity", 1, false, 0, 64, 2},
        {u"AcDbProxyEntity", 1, true, 0, 64, 0},
        {u"AcDbHatch", 1, true, 0, 64, 0},  // not an entity: the fill type decides
        {u"AcDbAttribute", 1, true, 1, 64, 1},
        {u"AcDbAttribute", 1, true, 0, 64, 0},
        {u"AcDbWipeout", 1, true, 0, 64, 3},
        {u"AcDbWipeout", 1, true, 0, 73, 3},
        {u"AcDbWipeout", 1, true, 0, 65, 0},
        {u"AcDbLine", 1, true, 0, 64, 0},
        {u"AcDbViewport", 2, true, 0, 64, 1},  // not filled: always the simplifier
    };
    WzStaticRxObject<ClassedDrawable> drawable;
    ctx.pDrawable = &drawable;
    for (const FilterCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << &c - cases);
        for (std::size_t i = 0; i < classes.size(); ++i)
            if (WzString(names[i]) == WzString(c.className))
                drawable.pClass = classes[i];
        setFillType(c.fillType);
        surface.settings().colorMode = c.colorMode;
        geo.setFillStyle(c.fillStyle);
        EXPECT_EQ(geo.filterByClassName(c.fillFlag), c.expected);
    }
    ctx.pDrawable = nullptr;
    setFillType(1);
    EXPECT_EQ(geo.filterByClassName(true), 0);
    for (WzRxClass* p : classes)
        deleteRxClass(p);
}

TEST_F(GeometryOutputTest, FilteredPolygonsAreBlankedSkippedOrFilled)
{
    WzRxClass* pViewport = newRxClass(WzString(u"AcDbViewport"), WzRxObject::desc());
    WzRxClass* pWipeout = newRxClass(WzString(u"AcDbWipeout"), WzRxObject::desc());
    geo.attachDc(0);
    WzStaticRxObject<ClassedDrawable> drawable;
    ctx.pDrawable = &drawable;
    setFillType(1);
    surface.setBackgroundIndex(7);
    ASSERT_EQ(bitmap.clear(kBlue), 0);
    const auto square = pts({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    drawable.pClass = pViewport;
    geo.polygonOut(4, square.data());
    EXPECT_EQ(device(20, 20), kWhite);  // blanked with the background
    drawable.pClass = pWipeout;
    // A wipeout masks with the background, whatever its shape, whatever
    // colour is current (its own, the background, would turn into its
    // contrast) and whatever the fill style (reduced output fills with a
    // pattern style).
    const auto rectangle = pts({{35, 10}, {60, 10}, {60, 30}, {35, 30}});
    surface.currentColor = colorRef(255, 255, 255);
    geo.polygonOut(4, rectangle.data());
    EXPECT_EQ(device(45, 20), kWhite);
    const auto five = pts({{35, 10}, {60, 10}, {60, 30}, {47, 40}, {35, 30}});
    ASSERT_EQ(bitmap.clear(kBlue), 0);
    surface.currentColor = colorRef(255, 0, 0);
    geo.setFillStyle(HvGiGDIGeometryPDF::kFillDiagonalPattern);
    geo.polygonOut(5, five.data());
    EXPECT_EQ(device(45, 20), kWhite);
    EXPECT_EQ(device(47, 37), kWhite);
    geo.setFillStyle(HvGiGDIGeometryPDF::kFillSolid);
    // A self-crossing wipeout arrives as a shell of triangles.
    ASSERT_EQ(bitmap.clear(kBlue), 0);
    const WzGePoint3d corners[] = {{10, 10, 0}, {40, 10, 0}, {25, 40, 0}};
    const std::int32_t triangle[] = {3, 0, 1, 2};
    surface.currentColor = colorRef(255, 255, 255);
    geo.shellProc(3, corners, 4, triangle, nullptr, nullptr, nullptr);
    EXPECT_EQ(device(25, 20), kWhite);
    EXPECT_FALSE(surface.fillWithBackground);
    // Another class fills with the current colour.
    drawable.pClass = nullptr;
    surface.currentColor = colorRef(255, 0, 0);
    geo.polygonOut(5, five.data());
    EXPECT_EQ(device(45, 20), kRed);
    ctx.pDrawable = nullptr;
    deleteRxClass(pViewport);
    deleteRxClass(pWipeout);
}
}  // namespace

namespace
{
TEST_F(GeometryOutputTest, AGradientTriangleOverTheWholeBandKeepsEveryPieceInside)
{
    // A triangle far past all four cutting lines: its pieces stay within the
    // lines, and together they still cover the whole output rectangle.
    geo.setOutputRect(0, 100, 100, 0);
    const WzGePoint3d vertices[] = {{-1e6, -1e6, 0}, {1e6, -1e6, 0}, {0, 1e6, 0}};
    WzCmEntityColor colors[3] = {WzCmEntityColor(0xC2FF0000u), WzCmEntityColor(0xC200FF00u),
                                 WzCmEntityColor(0xC20000FFu)};
    WzGiVertexData data;
    data.setTrueColors(colors);
    geo.prepareGradientVertices(3, vertices, &data);
    geo.collectGradientTriangle({0, 1, 2});
    const auto& v = geo.gradientVertices();
    for (const gdi::GradientTriangle& t : geo.gradientTriangles())
        for (std::uint32_t k : {t.vertex1, t.vertex2, t.vertex3})
        {
            EXPECT_GE(v[k].x, -4000 - 1);
            EXPECT_LE(v[k].x, 4100 + 1);
            EXPECT_GE(v[k].y, -4000 - 1);
            EXPECT_LE(v[k].y, 4100 + 1);
        }
    // Points of the rectangle, each inside some piece (barycentric test).
    auto covered = [&](double px, double py) {
        for (const gdi::GradientTriangle& t : geo.gradientTriangles())
        {
            const double ax = v[t.vertex1].x, ay = v[t.vertex1].y, bx = v[t.vertex2].x, by = v[t.vertex2].y;
            const double cx = v[t.vertex3].x, cy = v[t.vertex3].y;
            const double d = (by - cy) * (ax - cx) + (cx - bx) * (ay - cy);
            if (d == 0)
                continue;
            const double l1 = ((by - cy) * (px - cx) + (cx - bx) * (py - cy)) / d;
            const double l2 = ((cy - ay) * (px - cx) + (ax - cx) * (py - cy)) / d;
            if (l1 >= -1e-9 && l2 >= -1e-9 && l1 + l2 <= 1 + 1e-9)
                return true;
        }
        return false;
    };
    for (int x = 0; x <= 100; x += 10)
        for (int y = 0; y <= 100; y += 10)
            EXPECT_TRUE(covered(x + 0.5, y + 0.5)) << x << "," << y;
    geo.flushGradientTriangles();
}
TEST_F(GeometryOutputTest, TextFacesWithHolesFillAsOnePathWithoutGrowing)
{
    // A ring, as a glyph's outer loop and hole, against each loop filled
    // alone: no ink outside the outer loop's pixels, none inside the hole
    // (its pixels off its edge). Cut into triangles that are edged one by
    // one, the glyph would grow along every edge and close its hole.
    const std::int32_t outerXy[] = {10, 8, 37, 11, 33, 40, 12, 36};
    const std::int32_t holeXy[] = {18, 17, 27, 18, 26, 29, 19, 28};
    auto snapshot = [&] {
        std::vector<bool> ink;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ink.push_back(image(x, y) == kRed);
        return ink;
    };
    surface.gdipFillDevicePolygon(4, outerXy);
    const std::vector<bool> outer = snapshot();
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    surface.gdipFillDevicePolygon(4, holeXy);
    const std::vector<bool> hole = snapshot();
    ASSERT_EQ(bitmap.clear(kBlack), 0);

    WzGePoint3d vertices[8];
    for (int i = 0; i < 4; ++i)
    {
        vertices[i] = WzGePoint3d(outerXy[2 * i], outerXy[2 * i + 1], 0.0);
        vertices[4 + i] = WzGePoint3d(holeXy[2 * i], holeXy[2 * i + 1], 0.0);
    }
    const std::int32_t faces[] = {4, 0, 1, 2, 3, -4, 7, 6, 5, 4};
    setFillType(1);
    geo.setFlags(geo.flags() | WzGiGeometrySimplifier::kDrawingText);
    geo.shellProc(8, vertices, 10, faces, nullptr, nullptr, nullptr);
    const std::vector<bool> ring = snapshot();
    int outside = 0, inHole = 0, holeInside = 0, inked = 0;
    for (int y = 1; y + 1 < kHeight; ++y)
        for (int x = 1; x + 1 < kWidth; ++x)
        {
            const std::size_t i = std::size_t(y * kWidth + x);
            const bool inside = hole[i] && hole[i - 1] && hole[i + 1] && hole[i - kWidth] && hole[i + kWidth];
            holeInside += inside;
            outside += ring[i] && !outer[i];
            inHole += ring[i] && inside;
            inked += ring[i];
        }
    EXPECT_GT(holeInside, 50);
    EXPECT_GT(inked, 400);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(inHole, 0);
}

}  // namespace
