// Pixels the render surface's GDI+ operations put into the image: positions,
// colours, pen widths, fills and clips, probed against what the rules give.

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "RasterFixture.h"
#include "graphics/rasterdevice/HvRasterSurface.h"
#include "platform/gdiplus/WzGdiPlusSession.h"
#include "runtime/errors/WzError.h"

using namespace rastertest;

namespace
{
class RenderSurfaceTest : public RasterTest
{
protected:
    // Pixels where an image of the fixture's size differs from the fixture's,
    // and the pixels of it that are not black.
    template <class Image>
    std::pair<int, int> differingAndPainted(const Image& other) const
    {
        int differing = 0, painted = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                differing += other.at(x, y) != image(x, y);
                painted += other.at(x, y) != kBlack;
            }
        return {differing, painted};
    }
};

TEST_F(RenderSurfaceTest, HorizontalLineLandsOnRowHeightMinusYAndLeavesItsNeighbours)
{
    polyline(pts({{5, 10}, {40, 10}}));
    const int row = kHeight - 10;
    for (int x = 5; x <= 40; ++x)
        EXPECT_EQ(image(x, row), kRed) << x;
    for (int x = 0; x < kWidth; ++x)
    {
        EXPECT_EQ(image(x, row - 1), kBlack) << x;
        EXPECT_EQ(image(x, row + 1), kBlack) << x;
    }
    EXPECT_EQ(image(4, row), kBlack);
    EXPECT_EQ(image(41, row), kBlack);
    EXPECT_EQ(countImage(kRed), 36);
}

TEST_F(RenderSurfaceTest, SlantedLineKeepsToItsIdealCourse)
{
    // An arbitrary direction with |slope| < 1: one or two pixels per column
    // (a one-pixel pen stroked across a slant), each near the exact line
    // between the rounded end points.
    const double x0 = 3, y0 = 5, x1 = 59, y1 = 37;
    polyline(pts({{x0, y0}, {x1, y1}}));
    for (int x = 4; x <= 58; ++x)
    {
        int count = 0;
        const double idealRow = kHeight - (y0 + (x - x0) * (y1 - y0) / (x1 - x0));
        for (int y = 0; y < kHeight; ++y)
            if (image(x, y) == kRed)
            {
                EXPECT_LE(std::fabs(y - idealRow), 1.0) << x << "," << y;
                ++count;
            }
        EXPECT_GE(count, 1) << x;
        EXPECT_LE(count, 2) << x;
    }
    EXPECT_EQ(countColumn(1, kRed), 0);
    EXPECT_EQ(countColumn(61, kRed), 0);
}

TEST_F(RenderSurfaceTest, DeviceRowZeroLandsOnePastTheLastRow)
{
    polyline(pts({{2, 0}, {30, 0}}));
    EXPECT_EQ(countImage(kRed), 0);
    polyline(pts({{2, 1}, {30, 1}}));
    EXPECT_EQ(countRow(kHeight - 1, kRed), 29);
    // Rounding half away from zero: image row 2.5 goes to 3, -0.4 to 0.
    surface.currentColor = colorRef(0, 0, 255);
    polyline(pts({{2, kHeight - 2.5}, {30, kHeight - 2.5}}));
    EXPECT_EQ(countRow(3, kBlue), 29);
    surface.currentColor = colorRef(0, 255, 0);
    polyline(pts({{2, kHeight + 0.4}, {30, kHeight + 0.4}}));
    EXPECT_EQ(countRow(0, kGreen), 29);
}

struct ContrastCase
{
    int background;
    int colorMode;
    std::uint32_t color;
    ARGB expected;
};

TEST_F(RenderSurfaceTest, LineAndFillColoursFollowTheContrastRule)
{
    const ContrastCase cases[] = {
        {7, 0, colorRef(255, 255, 255), kBlack},  // white on white: black
        {0, 0, colorRef(0, 0, 0), kWhite},        // black on black: white
        {3, 0, colorRef(0, 255, 0), kBlack},      // green on green: black
        {7, 0, colorRef(255, 0, 0), kRed},
        {0, 0, colorRef(0, 0, 255), kBlue},
        {0, 1, colorRef(255, 0, 0), kBlack},      // colour mode: black
        {5, 1, colorRef(0, 0, 255), kBlack},
    };
    for (const ContrastCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "background " << c.background << " mode " << c.colorMode);
        surface.setBackgroundIndex(c.background);
        surface.settings().colorMode = c.colorMode;
        const ARGB background = surface.settings().backgroundArgb;
        ASSERT_EQ(bitmap.clear(c.expected == background ? kRed : background), 0);
        surface.currentColor = c.color;
        polyline(pts({{2, 40}, {20, 40}}));
        EXPECT_EQ(device(10, 40), c.expected);
        surface.currentColor = c.color;
        const auto triangle = pts({{30, 5}, {60, 5}, {30, 30}});
        surface.gdipFillPolygon(3, triangle.data());
        EXPECT_EQ(device(35, 10), c.expected);
        // The fill's colour is written back.
        EXPECT_EQ(CIMGRenderSettings::argbOf(surface.currentColor), c.expected);
    }
}

TEST_F(RenderSurfaceTest, CoordinatesFarOutsideStillCrossTheImage)
{
    polyline(pts({{-1e7, 20}, {1e7, 20}}));
    EXPECT_EQ(countRow(kHeight - 20, kRed), kWidth);
    surface.currentColor = colorRef(0, 0, 255);
    polyline(pts({{-1e7, -1e7}, {1e7, 1e7}}));
    for (int v = 5; v < 40; v += 7)
        EXPECT_EQ(device(v, v), kBlue) << v;
    // 1e300 is cut to the band as well.
    surface.currentColor = colorRef(0, 255, 0);
    polyline(pts({{1e300, 30}, {10, 30}}));
    EXPECT_EQ(countRow(kHeight - 30, kGreen), kWidth - 10);
    EXPECT_EQ(surface.report().droppedPrimitives, 0u);
}

TEST_F(RenderSurfaceTest, PointsThatAreNotNumbersDropThePrimitiveAndAreCounted)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    polyline(pts({{2, 10}, {nan, 10}, {30, 10}}));
    const auto filled = pts({{2, 2}, {40, 2}, {inf, 30}});
    surface.gdipFillPolygon(3, filled.data());
    surface.gdipDrawClosedPolyline(3, filled.data());
    surface.gdipDrawExtrudedPolyline(2, pts({{2, 2}, {20, 2}}).data(), WzGeVector3d(nan, 0, 0));
    EXPECT_EQ(countImage(kBlack), kWidth * kHeight);
    EXPECT_EQ(surface.report().droppedPrimitives, 4u);
}

struct WidthCase
{
    const char* name;
    int useLineweights;
    std::int32_t lineWeight;
    bool closed;
    int penTableWidth;
    int expectedRows;
};

TEST_F(RenderSurfaceTest, PenWidthsFollowLineWeightsOrThePenTable)
{
    const WidthCase cases[] = {
        {"weight 30 open", 1, 30, false, 1, 30},
        {"weight 30 closed", 1, 30, true, 1, 1},   // 0.3 pixel: one pixel
        {"weight 60 open", 1, 60, false, 1, 1},    // above 50: 0.1
        {"weight 0 open", 1, 0, false, 1, 1},
        {"table 5 open", 0, 0, false, 5, 5},
        {"table 5 closed", 0, 0, true, 5, 5},
        {"table 51", 0, 0, false, 51, 1},
    };
    const std::int32_t savedWidth = CIMGRenderSettings::penWidth(1);
    for (const WidthCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        surface.settings().useLineweights = c.useLineweights;
        surface.lineWeight = c.lineWeight;
        CIMGRenderSettings::setPenWidth(1, c.penTableWidth);
        surface.currentColorIndex = 1;
        if (c.closed)
            surface.gdipDrawClosedPolyline(4, pts({{0, 24}, {63, 24}, {63, 24}, {0, 24}}).data());
        else
            polyline(pts({{0, 24}, {63, 24}}));
        EXPECT_EQ(countColumn(32, kRed), c.expectedRows);
    }
    CIMGRenderSettings::setPenWidth(1, savedWidth);
}

struct DotCase
{
    const char* name;
    std::vector<WzGePoint3d> points;
    bool closed;
    std::int32_t penWidth;
    int left, top, side;  // the square expected, in image pixels; side 0: nothing
};

TEST_F(RenderSurfaceTest, StrokesOfNoLengthLeaveTheSquareOfThePen)
{
    // Device (23.3, 17.8) is image pixel (23, 30), where a line from there
    // starts too.
    const DotCase cases[] = {
        {"point", pts({{23.3, 17.8}, {23.3, 17.8}}), false, 1, 23, 30, 1},
        {"shorter than a pixel", pts({{23.3, 17.8}, {23.45, 17.6}}), false, 1, 23, 30, 1},
        {"closed, one point", pts({{23.3, 17.8}}), true, 1, 23, 30, 1},
        // One point open: a linetype's dot.
        {"open, one point", pts({{23.3, 17.8}}), false, 1, 23, 30, 1},
        {"open, one point, three pixel pen", pts({{23.3, 17.8}}), false, 3, 22, 29, 3},
        {"open, one point outside the image", pts({{23.3, -5}}), false, 1, 0, 0, 0},
        {"three pixel pen", pts({{23.3, 17.8}, {23.3, 17.8}}), false, 3, 22, 29, 3},
        {"four pixel pen", pts({{23.3, 17.8}, {23.3, 17.8}, {23.3, 17.8}}), false, 4, 22, 29, 4},
        {"on the image corner", pts({{0, 48}, {0, 48}}), false, 3, 0, 0, 2},
        {"outside the image", pts({{-40, 17}, {-40, 17}}), false, 1, 0, 0, 0},
    };
    const std::int32_t savedWidth = CIMGRenderSettings::penWidth(1);
    surface.settings().useLineweights = 0;
    for (const DotCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        CIMGRenderSettings::setPenWidth(1, c.penWidth);
        if (c.closed)
            surface.gdipDrawClosedPolyline(static_cast<std::uint32_t>(c.points.size()), c.points.data());
        else
            polyline(c.points);
        EXPECT_EQ(countImage(kRed), c.side * c.side);
        for (int y = c.top; y < c.top + c.side; ++y)
            for (int x = c.left; x < c.left + c.side; ++x)
                EXPECT_EQ(image(x, y), kRed) << x << "," << y;
    }
    CIMGRenderSettings::setPenWidth(1, savedWidth);
    // A line with a repeated point is still the line.
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    polyline(pts({{23.3, 17.8}, {23.3, 17.8}, {40, 17.8}}));
    EXPECT_EQ(countRow(30, kRed), 18);
    EXPECT_EQ(countImage(kRed), 18);
}

TEST_F(RenderSurfaceTest, PolygonSetOutlinesStayThinAndIndexesPastTheTableDoNotReadIt)
{
    const std::int32_t savedWidth = CIMGRenderSettings::penWidth(1);
    CIMGRenderSettings::setPenWidth(1, 5);
    surface.settings().useLineweights = 0;
    surface.currentColorIndex = 1;
    polyline(pts({{0, 10}, {63, 10}}));
    EXPECT_EQ(countColumn(32, kRed), 5);
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    const auto square = pts({{10, 10}, {50, 10}, {50, 40}, {10, 40}});
    const std::int32_t counts[] = {4};
    surface.gdipPolygonSet(4, square.data(), 1, counts, false);
    EXPECT_EQ(countColumn(30, kRed), 2);  // top and bottom edge, one pixel each
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    surface.currentColorIndex = 300;
    polyline(pts({{0, 10}, {63, 10}}));
    EXPECT_EQ(countColumn(32, kRed), 1);
    CIMGRenderSettings::setPenWidth(1, savedWidth);
}

TEST_F(RenderSurfaceTest, LoopsOfFewerThanThreePointsArePassedOverWithTheirPoints)
{
    surface.fill = true;
    // Counts 2, 4: one loop of the last four points.
    const auto points = pts({{0, 0}, {63, 47}, {20, 10}, {40, 10}, {40, 30}, {20, 30}});
    const std::int32_t counts[] = {2, 4};
    surface.gdipPolygonSet(6, points.data(), 2, counts, false);
    EXPECT_EQ(device(30, 20), kRed);
    EXPECT_EQ(device(10, 20), kBlack);
    EXPECT_EQ(device(50, 40), kBlack);
    // A count past the points ends the set; negative counts add nothing.
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    const std::int32_t hostile[] = {-5, 4, 1000};
    surface.gdipPolygonSet(6, points.data() + 2, 3, hostile, false);
    EXPECT_EQ(device(30, 20), kRed);
}

TEST_F(RenderSurfaceTest, FillsWithAndWithoutOutlineAfterFill)
{
    // A thin sliver: only the outline lines give it pixels along its edge.
    const auto sliver = pts({{5, 20}, {60, 20}, {60, 20.4}});
    surface.gdipFillPolygon(3, sliver.data());
    const int withoutOutline = countRow(kHeight - 20, kRed);
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    surface.outlineAfterFill = true;
    surface.gdipFillPolygon(3, sliver.data());
    EXPECT_EQ(countRow(kHeight - 20, kRed), 56);
    EXPECT_LE(withoutOutline, 56);
    // A square's inside is filled either way.
    const auto square = pts({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    surface.outlineAfterFill = false;
    surface.gdipFillPolygon(4, square.data());
    for (int x = 11; x < 30; x += 3)
        for (int y = 11; y < 30; y += 3)
            EXPECT_EQ(device(x, y), kRed) << x << "," << y;
    EXPECT_EQ(device(35, 15), kBlack);
    // Fewer than three points fill nothing.
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    surface.gdipFillPolygon(2, square.data());
    EXPECT_EQ(countImage(kRed), 0);
}

TEST_F(RenderSurfaceTest, BackgroundFillUsesTheBackgroundColourItself)
{
    surface.setBackgroundIndex(7);
    ASSERT_EQ(bitmap.clear(kRed), 0);
    surface.currentColor = colorRef(0, 0, 255);
    const auto square = pts({{10, 10}, {30, 10}, {30, 30}, {10, 30}});
    surface.gdipFillWithBackground(4, square.data());
    EXPECT_EQ(device(20, 20), kWhite);
    EXPECT_EQ(surface.currentColor, colorRef(255, 255, 255));
    EXPECT_EQ(device(40, 20), kRed);
}

TEST_F(RenderSurfaceTest, DevicePolygonsAndExtrudedPolylines)
{
    const std::int32_t xy[] = {10, 10, 30, 10, 30, 30, 10, 30};
    surface.gdipFillDevicePolygon(4, xy);
    EXPECT_EQ(device(20, 20), kRed);
    EXPECT_EQ(device(31, 20), kBlack);
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    // Points (5,5), (25,5) extruded by (0,20): the four sides of a rectangle.
    surface.gdipDrawExtrudedPolyline(2, pts({{5, 5}, {25, 5}}).data(), WzGeVector3d(0, 20, 0));
    EXPECT_EQ(device(5, 15), kRed);   // p0 to p0 + e
    EXPECT_EQ(device(25, 15), kRed);  // p1 to p1 + e
    EXPECT_EQ(device(15, 5), kRed);   // p0 to p1
    EXPECT_EQ(device(15, 25), kRed);  // the extruded edge
    EXPECT_EQ(device(15, 15), kBlack);
}

TEST_F(RenderSurfaceTest, ClipsNestAndRestoreTheOuterOne)
{
    const auto outer = pts({{10, 10}, {50, 10}, {50, 40}, {10, 40}});
    const auto inner = pts({{20, 20}, {30, 20}, {30, 30}, {20, 30}});
    const std::int32_t four[] = {4};
    surface.gdipSaveClip();
    surface.gdipPolygonSet(4, outer.data(), 1, four, true);
    surface.gdipSaveClip();
    surface.gdipPolygonSet(4, inner.data(), 1, four, true);
    polyline(pts({{0, 25}, {63, 25}}));
    // Inside the clip's pixels, and nothing outside it.
    for (int x = 0; x < kWidth; ++x)
    {
        if (x < 20 || x > 30)
        {
            EXPECT_NE(device(x, 25), kRed) << x;
        }
        else if (x > 20 && x < 30)
        {
            EXPECT_EQ(device(x, 25), kRed) << x;
        }
    }
    surface.gdipRestoreClip();
    surface.currentColor = colorRef(0, 0, 255);
    polyline(pts({{0, 35}, {63, 35}}));
    for (int x = 0; x < kWidth; ++x)
    {
        if (x < 10 || x > 50)
        {
            EXPECT_NE(device(x, 35), kBlue) << x;
        }
        else if (x > 10 && x < 50)
        {
            EXPECT_EQ(device(x, 35), kBlue) << x;
        }
    }
    surface.gdipRestoreClip();
    EXPECT_EQ(surface.savedClipCount(), 0u);
    surface.currentColor = colorRef(0, 255, 0);
    polyline(pts({{0, 5}, {63, 5}}));
    EXPECT_EQ(countRow(kHeight - 5, kGreen), kWidth);
    // Popping an empty stack gives the whole image.
    surface.gdipPolygonSet(4, inner.data(), 1, four, true);
    surface.gdipRestoreClip();
    polyline(pts({{0, 7}, {63, 7}}));
    EXPECT_EQ(countRow(kHeight - 7, kGreen), kWidth);
}

TEST_F(RenderSurfaceTest, BackgroundIndexOutsideTheTableIsRefused)
{
    for (int bad : {-1, 256, 100000})
    {
        try
        {
            surface.setBackgroundIndex(bad);
            ADD_FAILURE() << bad;
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), 5) << bad;
        }
        EXPECT_EQ(surface.settings().backgroundIndex, 0);
    }
    surface.setBackgroundIndex(255);
    EXPECT_EQ(surface.settings().backgroundArgb, 0xFFFFFFFFu);
    surface.setBackgroundIndex(250);
    EXPECT_EQ(surface.settings().backgroundArgb, 0xFF545454u);
}

TEST_F(RenderSurfaceTest, GreyPassWeighsTheChannels)
{
    ASSERT_EQ(bitmap.clear(0xFF6496C8u), 0);  // r 100, g 150, b 200
    GpBitmap* pGray = CIMGRenderSurface::convertToGray(bitmap.bitmap());
    ASSERT_NE(pGray, nullptr);
    ARGB c = 0;
    ASSERT_EQ(GdipBitmapGetPixel(pGray, 7, 9, &c), 0);
    const std::uint32_t g = static_cast<std::uint32_t>(0.59 * 150 + 0.30 * 100 + 0.11 * 200);  // 140
    EXPECT_EQ(c, 0xFF000000u | g << 16 | g << 8 | g);
    GdipDisposeImage(pGray);
    EXPECT_EQ(CIMGRenderSurface::convertToGray(nullptr), nullptr);
}

TEST_F(RenderSurfaceTest, WithoutGraphicsNothingIsDrawnOrCounted)
{
    surface.attachGraphics(nullptr, 0, 0);
    polyline(pts({{0, 5}, {63, 5}}));
    surface.gdipSaveClip();
    surface.gdipRestoreClip();
    EXPECT_EQ(surface.report().failedCalls, 0u);
    EXPECT_EQ(countImage(kBlack), kWidth * kHeight);
}
}  // namespace

namespace
{
TEST_F(RenderSurfaceTest, FillsGiveThePixelsOfARegionFill)
{
    // Reference: the polygon made a region and filled, straight through GDI+.
    HvRasterBitmap reference;
    ASSERT_EQ(reference.create(kWidth, kHeight, kBlack), 0);
    GdipSetSmoothingMode(reference.graphics(), WzGdipSmoothingModeNone);
    GpSolidFill* pBrush = nullptr;
    ASSERT_EQ(GdipCreateSolidFill(kRed, &pBrush), 0);
    const std::vector<std::vector<std::pair<double, double>>> polygons = {
        {{3, 4}, {50, 9}, {20, 40}},                      // triangle
        {{5, 5}, {60, 40}, {60, 5}, {5, 40}},             // bow tie (crossing edges)
        {{10, 10}, {50, 10}, {50, 40}, {10, 40}, {30, 25}, {30, 5}},  // concave, edges overlapping
        {{-30, -20}, {90, 20}, {10, 70}},                 // reaching past the image
    };
    for (const auto& poly : polygons)
    {
        ASSERT_EQ(bitmap.clear(kBlack), 0);
        ASSERT_EQ(reference.clear(kBlack), 0);
        std::vector<WzGePoint3d> points;
        std::vector<GpPoint> imagePoints;
        for (const auto& p : poly)
        {
            points.emplace_back(p.first, p.second, 0.0);
            imagePoints.push_back({static_cast<int>(p.first), static_cast<int>(kHeight - p.second)});
        }
        surface.gdipFillPolygon(static_cast<std::uint32_t>(points.size()), points.data());
        GpPath* pPath = nullptr;
        ASSERT_EQ(GdipCreatePath(WzGdipFillModeAlternate, &pPath), 0);
        GdipAddPathPolygonI(pPath, imagePoints.data(), static_cast<int>(imagePoints.size()));
        GpRegion* pRegion = nullptr;
        ASSERT_EQ(GdipCreateRegionPath(pPath, &pRegion), 0);
        GdipFillRegion(reference.graphics(), pBrush, pRegion);
        GdipDeleteRegion(pRegion);
        GdipDeletePath(pPath);
        int differing = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                differing += image(x, y) != reference.pixel(x, y);
        EXPECT_EQ(differing, 0) << poly.size();
        EXPECT_GT(countImage(kRed), 0);
    }
    GdipDeleteBrush(pBrush);
}
}  // namespace

namespace
{
// An image whose memory is ours, as a conversion's is: the surface is given
// the pixels GDI+ draws into and writes dots there itself.
class OwnPixelsImage
{
public:
    OwnPixelsImage(int width, int height) : m_width(width), m_pixels(std::size_t(width) * std::size_t(height), kBlack)
    {
        if (GdipCreateBitmapFromScan0(width, height, width * 4, WzGdipPixelFormat32bppPARGB,
                                      reinterpret_cast<std::uint8_t*>(m_pixels.data()), &m_pBitmap) == WzGdipOk)
            GdipGetImageGraphicsContext(m_pBitmap, &m_pGraphics);
    }
    ~OwnPixelsImage()
    {
        if (m_pGraphics) GdipDeleteGraphics(m_pGraphics);
        if (m_pBitmap) GdipDisposeImage(m_pBitmap);
    }
    OwnPixelsImage(const OwnPixelsImage&) = delete;
    OwnPixelsImage& operator=(const OwnPixelsImage&) = delete;
    GpGraphics* graphics() const noexcept { return m_pGraphics; }
    std::uint32_t* pixels() noexcept { return m_pixels.data(); }
    std::uint32_t at(int x, int y) const { return m_pixels[std::size_t(y) * std::size_t(m_width) + std::size_t(x)]; }

private:
    int m_width;
    std::vector<std::uint32_t> m_pixels;
    GpBitmap* m_pBitmap = nullptr;
    GpGraphics* m_pGraphics = nullptr;
};

// A surface drawing into an image of its own memory, as a conversion's does.
struct OwnPixelsSurface
{
    OwnPixelsSurface(int width, int height) : own(width, height)
    {
        surface.attachGraphics(own.graphics(), width, height, own.pixels());
        surface.setBackgroundIndex(0);
    }
    ~OwnPixelsSurface() { surface.attachGraphics(nullptr, 0, 0); }
    std::uint32_t at(int x, int y) const { return own.at(x, y); }
    OwnPixelsImage own;
    CIMGRenderSurface surface;
};

// Two images of their own memory, set up alike: one drawn by a surface that
// knows the memory (and may write pixels itself or leave strokes undrawn),
// the other by one that does not, where GDI+ draws everything.
struct MemoryAndGdiplusSurfaces
{
    MemoryAndGdiplusSurfaces(int width, int height) : direct(width, height), filled(width, height)
    {
        toMemory.attachGraphics(direct.graphics(), width, height, direct.pixels());
        throughGdiplus.attachGraphics(filled.graphics(), width, height);
        for (CIMGRenderSurface* s : {&toMemory, &throughGdiplus})
        {
            s->setBackgroundIndex(0);
            s->settings().useLineweights = 0;
            s->currentColorIndex = 1;
        }
    }
    ~MemoryAndGdiplusSurfaces() { detach(); }
    bool ok() const { return direct.graphics() && filled.graphics(); }
    void detach()
    {
        toMemory.attachGraphics(nullptr, 0, 0);
        throughGdiplus.attachGraphics(nullptr, 0, 0);
    }
    OwnPixelsImage direct, filled;
    CIMGRenderSurface toMemory, throughGdiplus;
};

// The same drawing through a surface of its own memory and through the
// fixture's, without line weights, with the first pen's width put back after.
template <class Draw>
void drawOnBoth(OwnPixelsSurface& own, CIMGRenderSurface& fixture, Draw draw)
{
    const std::int32_t savedWidth = CIMGRenderSettings::penWidth(1);
    for (CIMGRenderSurface* s : {&own.surface, &fixture})
    {
        s->settings().useLineweights = 0;
        s->currentColorIndex = 1;
        draw(*s);
    }
    CIMGRenderSettings::setPenWidth(1, savedWidth);
    own.surface.attachGraphics(nullptr, 0, 0);
}

struct DirectDotCase
{
    const char* name;
    double x, y;  // device point of the dot
    std::int32_t penWidth;
    std::uint32_t color;  // COLORREF
};

TEST_F(RenderSurfaceTest, DotsWrittenIntoTheImageMemoryAreThePixelsGdiplusFills)
{
    // The same strokes through a surface that writes dots into the image's
    // memory and through the fixture's, where GDI+ fills every dot; clips
    // set, nested and restored between them.
    OwnPixelsSurface own(kWidth, kHeight);
    ASSERT_NE(own.own.graphics(), nullptr);
    const DirectDotCase cases[] = {
        {"one pixel", 23.3, 17.8, 1, colorRef(255, 0, 0)},
        {"one pixel, half way", 10.5, 40.5, 1, colorRef(0, 255, 0)},
        {"one pixel, just below half", 11.49, 40.49, 1, colorRef(0, 0, 255)},
        {"three pixel pen", 30.0, 30.0, 3, colorRef(255, 255, 0)},
        {"four pixel pen", 40.2, 10.7, 4, colorRef(0, 255, 255)},
        {"seven pixel pen on the left edge", 1.0, 24.0, 7, colorRef(255, 0, 255)},
        {"three pixel pen on the image corner", 0.0, 48.0, 3, colorRef(255, 0, 0)},
        {"four pixel pen on the far corner", 63.6, 0.4, 4, colorRef(0, 255, 0)},
        {"last pixel", 63.0, 1.0, 1, colorRef(0, 0, 255)},
        {"one past the last row", 20.0, 0.0, 1, colorRef(255, 0, 0)},
        {"outside", -40.0, 17.0, 5, colorRef(255, 0, 0)},
        {"the background colour", 50.0, 20.0, 1, colorRef(0, 0, 0)},
    };
    const auto dots = [&](CIMGRenderSurface& s, double dx) {
        for (const DirectDotCase& c : cases)
        {
            CIMGRenderSettings::setPenWidth(1, c.penWidth);
            s.currentColor = c.color;
            const auto p = pts({{c.x + dx, c.y}, {c.x + dx, c.y}});
            s.gdipDrawPolyline(2, p.data());
        }
    };
    const auto inner = pts({{20, 20}, {44, 20}, {44, 44}, {20, 44}});
    const auto band = pts({{0, 5}, {64, 5}, {64, 30}, {0, 30}});
    const std::int32_t four[] = {4};
    drawOnBoth(own, surface, [&](CIMGRenderSurface& r) {
        CIMGRenderSurface* s = &r;
        dots(*s, 0.0);
        s->gdipSaveClip();
        s->gdipPolygonSet(4, band.data(), 1, four, true);
        dots(*s, 0.6);
        s->gdipSaveClip();
        s->gdipPolygonSet(4, inner.data(), 1, four, true);
        dots(*s, 1.2);
        s->gdipRestoreClip();
        dots(*s, 1.8);
        s->gdipRestoreClip();
        dots(*s, 2.4);
        s->gdipPolygonSet(4, inner.data(), 1, four, true);
        s->gdipResetClip();
        dots(*s, 3.0);
    });
    const auto [differing, painted] = differingAndPainted(own);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(painted, 100);
    // Image row 8 holds the one-pixel dots at device y 40.49 and 40.5, outside
    // the band: column 12 had them only while a clip was set.
    EXPECT_EQ(own.at(12, 8), kBlack);
    EXPECT_EQ(own.at(11, 8), kBlue);
    EXPECT_EQ(own.at(14, 8), kBlue);
}
TEST(RenderSurfaceClipTest, DotsUnderAClipAroundTheWholeImageOrShortOfItAreThePixelsGdiplusFills)
{
    // A clip reaching past every side leaves dots to be written into the
    // image's memory; one short of a side by a pixel, or not a rectangle
    // along the axes, leaves them to GDI+. Either way the pixels are GDI+'s.
    constexpr int kW = 64, kH = 48;
    const wz::gdiplus::Session gdiplus;  // outlives the images
    ASSERT_TRUE(gdiplus.ok());
    struct ClipCase
    {
        const char* name;
        std::vector<WzGePoint3d> clip;  // device points, y up
        int paintedDots;
    };
    const ClipCase cases[] = {
        {"the view's rectangle grown by a pixel", pts({{-1, -1}, {-1, 49}, {65, 49}, {65, -1}}), 5},
        {"exactly the image", pts({{0, 0}, {64, 0}, {64, 48}, {0, 48}}), 5},
        {"far past the image", pts({{-1e6, -1e6}, {1e6, -1e6}, {1e6, 1e6}, {-1e6, 1e6}}), 5},
        {"a pixel short on the right", pts({{0, 0}, {63, 0}, {63, 48}, {0, 48}}), 3},
        {"a pixel short at the top", pts({{-1, -1}, {65, -1}, {65, 47}, {-1, 47}}), 3},
        {"a pixel short on the left", pts({{1, -1}, {65, -1}, {65, 49}, {1, 49}}), 3},
        {"slanted, around the image", pts({{-10, -1}, {70, -1}, {75, 49}, {-5, 49}}), 5},
        {"slanted, cutting a corner", pts({{-1, -1}, {65, -1}, {65, 40}, {56, 49}, {-1, 49}}), 4},
        {"a pixel short at the bottom", pts({{-1, 1}, {65, 1}, {65, 49}, {-1, 49}}), 3},
    };
    // Device points of the dots: the four corner pixels and one inside.
    const double dots[][2] = {{0.2, 0.6}, {63.2, 0.6}, {0.2, 47.6}, {63.2, 47.6}, {30.0, 20.0}};
    const std::int32_t savedWidth = CIMGRenderSettings::penWidth(1);
    CIMGRenderSettings::setPenWidth(1, 1);
    for (const ClipCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MemoryAndGdiplusSurfaces both(kW, kH);
        ASSERT_TRUE(both.ok());
        const OwnPixelsImage& direct = both.direct;
        const OwnPixelsImage& filled = both.filled;
        const std::int32_t count[] = {std::int32_t(c.clip.size())};
        for (CIMGRenderSurface* s : {&both.toMemory, &both.throughGdiplus})
        {
            s->currentColor = colorRef(255, 255, 0);
            s->gdipSaveClip();
            s->gdipPolygonSet(std::uint32_t(c.clip.size()), c.clip.data(), 1, count, true);
            for (const auto& d : dots)
            {
                const auto p = pts({{d[0], d[1]}, {d[0], d[1]}});
                s->gdipDrawPolyline(2, p.data());
            }
            s->gdipRestoreClip();
        }
        both.detach();
        int differing = 0, painted = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
            {
                differing += direct.at(x, y) != filled.at(x, y);
                painted += filled.at(x, y) != kBlack;
            }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(painted, c.paintedDots);
    }
    CIMGRenderSettings::setPenWidth(1, savedWidth);
}
}  // namespace

namespace
{
// What was drawn reads back the same from the image's memory and through its
// bitmap; pixels past the image read 0 and a surface knowing neither reads
// nothing.
TEST_F(RenderSurfaceTest, DrawnPixelsReadBackFromTheMemoryAndFromTheBitmap)
{
    OwnPixelsImage own(kWidth, kHeight);
    ASSERT_NE(own.graphics(), nullptr);
    CIMGRenderSurface fromMemory, fromBitmap;
    fromMemory.attachGraphics(own.graphics(), kWidth, kHeight, own.pixels());
    fromBitmap.attachGraphics(bitmap.graphics(), kWidth, kHeight, nullptr, bitmap.bitmap());
    EXPECT_FALSE(surface.canReadPixels());
    const auto line = pts({{3, 7}, {61, 40}});
    for (CIMGRenderSurface* s : {&fromMemory, &fromBitmap})
    {
        ASSERT_TRUE(s->canReadPixels());
        s->setBackgroundIndex(0);
        s->currentColor = colorRef(0, 255, 0);
        s->currentColorIndex = 3;
        s->gdipDrawPolyline(2, line.data());
    }
    struct Case
    {
        std::int64_t x, y;
        std::uint32_t w, h;
    };
    const Case cases[] = {
        {0, 0, kWidth, kHeight},   // the whole image
        {-5, -3, 20, 10},          // over the top-left corner
        {50, 40, 30, 30},          // over the bottom-right corner
        {kWidth, 0, 4, 4},         // wholly outside
        {INT32_MAX, INT32_MIN, 2, 2},
    };
    for (const Case& c : cases)
    {
        std::vector<std::uint32_t> a(std::size_t(c.w) * c.h, 1u), b(a.size(), 1u), none(a.size(), 1u);
        ASSERT_TRUE(fromMemory.readImagePixels(c.x, c.y, c.w, c.h, a.data()));
        ASSERT_TRUE(fromBitmap.readImagePixels(c.x, c.y, c.w, c.h, b.data()));
        EXPECT_FALSE(surface.readImagePixels(c.x, c.y, c.w, c.h, none.data()));
        int differing = 0, wrong = 0, green = 0;
        for (std::uint32_t j = 0; j < c.h; ++j)
            for (std::uint32_t i = 0; i < c.w; ++i)
            {
                const std::size_t at = std::size_t(j) * c.w + i;
                const std::int64_t x = c.x + i, y = c.y + j;
                const bool inside = x >= 0 && x < kWidth && y >= 0 && y < kHeight;
                const std::uint32_t expected = inside ? image(int(x), int(y)) : 0u;
                differing += (a[at] & 0xFFFFFFu) != (b[at] & 0xFFFFFFu);
                wrong += b[at] != expected;
                green += (b[at] & 0xFFFFFFu) == 0x00FF00u;
            }
        EXPECT_EQ(differing, 0) << c.x << " " << c.y;
        EXPECT_EQ(wrong, 0) << c.x << " " << c.y;
        if (c.w == kWidth)
        {
            EXPECT_GT(green, 50) << "the line is read back";
        }
    }
    fromMemory.attachGraphics(nullptr, 0, 0);
    fromBitmap.attachGraphics(nullptr, 0, 0);
}
}  // namespace

namespace
{
// The library fills a locked-bits record larger than the Win32 one: the
// record declared here has room for it, so nothing past it is written.
TEST_F(RenderSurfaceTest, LockingBitmapBitsWritesOnlyIntoTheRecord)
{
    struct Guarded
    {
        BitmapData data;
        std::uint8_t guard[64];
    } locked;
    std::memset(&locked, 0xAB, sizeof locked);
    const GpRect rect{2, 3, 4, 5};
    ASSERT_EQ(GdipBitmapLockBits(bitmap.bitmap(), &rect, WzGdipImageLockModeRead, WzGdipPixelFormat32bppARGB,
                                 &locked.data),
              WzGdipOk);
    EXPECT_EQ(locked.data.Width, 4u);
    EXPECT_EQ(locked.data.Height, 5u);
    EXPECT_NE(locked.data.Scan0, nullptr);
    int written = 0;
    for (std::uint8_t b : locked.guard) written += b != 0xAB;
    EXPECT_EQ(written, 0);
    EXPECT_EQ(GdipBitmapUnlockBits(bitmap.bitmap(), &locked.data), WzGdipOk);
}
}  // namespace

namespace
{
// The same drawing through a surface that writes into the image's memory and
// through the fixture's, where GDI+ does the writing; a second copy dx to the
// right under a clip to device rows 15 to 30.
template <class Draw>
void drawBothWays(CIMGRenderSurface& fixture, OwnPixelsImage& own, int width, int height, Draw&& draw)
{
    CIMGRenderSurface direct;
    direct.attachGraphics(own.graphics(), width, height, own.pixels());
    direct.setBackgroundIndex(0);
    const auto band = pts({{0, 15}, {64, 15}, {64, 30}, {0, 30}});
    const std::int32_t four[] = {4};
    for (CIMGRenderSurface* s : {&direct, &fixture})
    {
        draw(*s, 0.0);
        s->gdipSaveClip();
        s->gdipPolygonSet(4, band.data(), 1, four, true);
        draw(*s, 30.0);
        s->gdipRestoreClip();
    }
    direct.attachGraphics(nullptr, 0, 0);
}

TEST_F(RenderSurfaceTest, GlyphLoopsFillThePixelsWhoseCentresTheyHold)
{
    // A rectangle on whole pixels: its width times its height, no ring. The
    // left and top edges hold their pixels, the right and bottom ones not.
    const double rect[] = {10, 5, 20, 5, 20, 9, 10, 9};
    const std::uint32_t four[] = {4};
    surface.gdipFillGlyphLoops(1, four, rect);
    EXPECT_EQ(countImage(kRed), 40);
    EXPECT_EQ(device(10, 9), kRed);   // image row 39
    EXPECT_EQ(device(19, 6), kRed);   // image row 42
    EXPECT_EQ(device(20, 7), kBlack);
    EXPECT_EQ(device(15, 5), kBlack); // image row 43
    EXPECT_EQ(device(15, 10), kBlack);

    // A small letter "o" (an octagon about a hole) and a stroke a third of a
    // pixel thin, slanted: the hole stays blank, the stroke keeps a pixel in
    // every column it crosses; in memory and through GDI+ alike.
    OwnPixelsImage own(kWidth, kHeight);
    ASSERT_NE(own.graphics(), nullptr);
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    drawBothWays(surface, own, kWidth, kHeight, [](CIMGRenderSurface& s, double dx) {
        s.currentColor = colorRef(255, 255, 0);
        const double o[] = {dx + 3.3, 13.2, dx + 5.4, 11.1, dx + 8.6, 11.2, dx + 10.7, 13.3, dx + 10.6, 17.6,
                            dx + 8.5, 19.7, dx + 5.3, 19.8, dx + 3.2, 17.7, dx + 5.1, 14.1, dx + 5.2, 16.9,
                            dx + 8.8, 16.8, dx + 8.9, 14.2};
        const std::uint32_t loops[] = {8, 4};
        s.gdipFillGlyphLoops(2, loops, o);
        const double stroke[] = {dx + 2.2, 24.3, dx + 26.7, 27.1, dx + 26.7, 27.43, dx + 2.2, 24.63};
        const std::uint32_t one[] = {4};
        s.gdipFillGlyphLoops(1, one, stroke);
    });
    const ARGB yellow = 0xFFFFFF00u;
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            differing += own.at(x, y) != image(x, y);
    EXPECT_EQ(differing, 0);
    for (const int dx : {0, 30})
    {
        SCOPED_TRACE(dx);
        EXPECT_EQ(device(dx + 7, 16), kBlack);  // the hole
        EXPECT_EQ(device(dx + 4, 16), yellow);
        EXPECT_EQ(device(dx + 7, 19), yellow);
        for (int x = dx + 3; x <= dx + 26; ++x)
        {
            int n = 0;
            for (int y = 22; y <= 30; ++y)
                n += device(x, y) == yellow;
            EXPECT_EQ(n, 1) << x;
        }
    }
    // Under the clip only its rows took the second copy.
    EXPECT_EQ(device(4, 13), yellow);
    EXPECT_EQ(device(34, 13), kBlack);
    EXPECT_EQ(device(37, 19), yellow);

    // The colour follows the fill's contrast rule; a point that is not a
    // number drops the glyph.
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    surface.currentColor = colorRef(0, 0, 0);
    surface.gdipFillGlyphLoops(1, four, rect);
    EXPECT_EQ(countImage(kWhite), 40);
    const double broken[] = {10, 5, 20, 5, std::numeric_limits<double>::quiet_NaN(), 9, 10, 9};
    const std::uint32_t dropped = surface.report().droppedPrimitives;
    surface.gdipFillGlyphLoops(1, four, broken);
    EXPECT_EQ(surface.report().droppedPrimitives, dropped + 1);
    EXPECT_EQ(countImage(kWhite), 40);
}

wz::gdi::TriVertex triVertex(std::int32_t x, std::int32_t y, std::uint32_t r, std::uint32_t g, std::uint32_t b)
{
    return {x, y, std::uint16_t(r << 8), std::uint16_t(g << 8), std::uint16_t(b << 8), 0};
}

TEST_F(RenderSurfaceTest, GradientTrianglesShadeLinearlyBetweenTheirVertexColours)
{
    // A square from black on the left to white on the right, as two
    // triangles, and a triangle of red, green and blue corners.
    const wz::gdi::TriVertex square[] = {triVertex(4, 4, 0, 0, 0), triVertex(28, 4, 255, 255, 255),
                                         triVertex(28, 44, 255, 255, 255), triVertex(4, 44, 0, 0, 0)};
    const wz::gdi::GradientTriangle halves[] = {{0, 1, 2}, {0, 2, 3}};
    surface.gdipFillGradientTriangles(square, 4, halves, 2);
    for (int x = 4; x < 28; ++x)
    {
        const ARGB top = device(x, 43);
        EXPECT_NEAR(double(top & 0xFF), 255.0 * (x - 4) / 24.0, 1.0) << x;
        EXPECT_EQ(top >> 8 & 0xFF, top & 0xFF) << x;
        for (int y = 5; y <= 43; y += 2)
            EXPECT_EQ(device(x, y), top) << x << "," << y;
    }
    // Every pixel of the square once painted, nothing beside it.
    EXPECT_EQ(kWidth * kHeight - countImage(kBlack), 23 * 40);  // column 4 is black itself
    EXPECT_EQ(countColumn(28, kBlack), kHeight);
    EXPECT_EQ(countRow(kHeight - 4, kBlack), kWidth);  // the bottom edge holds no pixels
    EXPECT_EQ(countRow(kHeight - 44, kBlack), kWidth - 24 + 1);  // the top edge does

    const wz::gdi::TriVertex corners[] = {triVertex(34, 4, 255, 0, 0), triVertex(62, 4, 0, 255, 0),
                                          triVertex(48, 44, 0, 0, 255)};
    const wz::gdi::GradientTriangle one[] = {{0, 1, 2}};
    surface.gdipFillGradientTriangles(corners, 3, one, 1);
    const ARGB middle = device(48, 17);  // near the centroid (48, 17.3)
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(double(middle >> shift & 0xFF), 85.0, 4.0) << shift;
    EXPECT_GT(device(36, 5) >> 16 & 0xFF, 200u);
    EXPECT_GT(device(59, 5) >> 8 & 0xFF, 200u);
    EXPECT_GT(device(48, 41) & 0xFF, 200u);
}

TEST_F(RenderSurfaceTest, GradientTrianglesKeepToTheClipAndTheImageAndPassOverBadOnes)
{
    const auto shade = [](CIMGRenderSurface& s, double dx) {
        const std::int32_t x = std::int32_t(dx);
        const wz::gdi::TriVertex v[] = {triVertex(x + 2, 2, 255, 0, 0), triVertex(x + 30, 4, 0, 0, 255),
                                        triVertex(x + 12, 46, 0, 255, 0)};
        const wz::gdi::GradientTriangle t[] = {{0, 1, 2}, {0, 1, 7}};  // the second names no vertex
        s.gdipFillGradientTriangles(v, 3, t, 2);
    };
    OwnPixelsImage own(kWidth, kHeight);
    ASSERT_NE(own.graphics(), nullptr);
    drawBothWays(surface, own, kWidth, kHeight, shade);
    int differing = 0, left = 0, right = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
        {
            differing += own.at(x, y) != image(x, y);
            (x < 32 ? left : right) += image(x, y) != kBlack;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_GT(left, 400);
    // The second copy only between device rows 15 and 30.
    EXPECT_GT(right, 100);
    EXPECT_LT(right, left / 2);
    for (int x = 32; x < kWidth; ++x)
    {
        EXPECT_EQ(device(x, 13), kBlack) << x;
        EXPECT_EQ(device(x, 32), kBlack) << x;
    }
    EXPECT_NE(device(10, 13), kBlack);

    // Corners at the ends of the integer range: the pixels inside stay in
    // the image, whole rows of them.
    ASSERT_EQ(bitmap.clear(kBlack), 0);
    const wz::gdi::TriVertex far[] = {triVertex(INT32_MIN, INT32_MIN, 0, 0, 255),
                                      triVertex(INT32_MAX, INT32_MIN, 0, 0, 255),
                                      triVertex(0, INT32_MAX, 0, 0, 255)};
    const wz::gdi::GradientTriangle all[] = {{0, 1, 2}};
    surface.gdipFillGradientTriangles(far, 3, all, 1);
    EXPECT_EQ(countImage(kBlue), kWidth * kHeight);

    // In colour mode 1 every shaded pixel takes the mode's line colour.
    ASSERT_EQ(bitmap.clear(kWhite), 0);
    surface.setBackgroundIndex(7);
    surface.settings().colorMode = 1;
    shade(surface, 0.0);
    EXPECT_EQ(kWidth * kHeight - countImage(kWhite), countImage(kBlack));
    EXPECT_GT(countImage(kBlack), 400);
}

// An image's first fill reaches every pixel of any count, the counts about
// a whole number of copied blocks included, and not one pixel past it.
TEST(RasterPixelFill, EveryPixelOfTheCountAndNoneAfterIt)
{
    constexpr std::uint32_t kBefore = 0x12345678u, kArgb = 0xFF0A1B2Cu;
    for (std::size_t count : {std::size_t(0), std::size_t(1), std::size_t(7), std::size_t(255), std::size_t(256),
                              std::size_t(257), std::size_t(511), std::size_t(512), std::size_t(3 * 256 + 5),
                              std::size_t(64 * 64 + 3)})
    {
        std::vector<std::uint32_t> pixels(count + 9, kBefore);
        hvFillPixels(pixels.data(), count, kArgb);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < count; ++i)
            wrong += pixels[i] != kArgb;
        EXPECT_EQ(wrong, 0u) << count;
        for (std::size_t i = count; i < pixels.size(); ++i)
            EXPECT_EQ(pixels[i], kBefore) << count << " " << i;
    }
}
}  // namespace

namespace
{
struct AxisRunCase
{
    const char* name;
    std::vector<std::pair<double, double>> points;  // device coordinates
    std::int32_t penWidth;
};

TEST_F(RenderSurfaceTest, ThinRunsAlongTheAxesWrittenIntoTheImageMemoryAreThePixelsGdiplusDraws)
{
    // The same strokes through a surface that writes thin runs along the axes
    // into the image's memory and through the fixture's, where GDI+ draws
    // every one; runs with a slanted piece, wide pens and strokes under a
    // clip stay GDI+'s on both.
    OwnPixelsSurface own(kWidth, kHeight);
    ASSERT_NE(own.own.graphics(), nullptr);
    const AxisRunCase cases[] = {
        {"rightwards", {{3.2, 5.0}, {10.4, 5.0}}, 1},
        {"leftwards", {{40.0, 9.0}, {31.0, 9.0}}, 1},
        {"upwards", {{5.0, 10.0}, {5.0, 22.6}}, 1},
        {"downwards", {{12.0, 30.0}, {12.0, 20.0}}, 1},
        {"two pixels", {{20.0, 3.0}, {21.0, 3.0}}, 1},
        {"across the whole image and past it", {{-30.0, 40.0}, {100.0, 40.0}}, 1},
        {"from past the top to past the bottom", {{50.0, 80.0}, {50.0, -20.0}}, 1},
        {"on the last column", {{63.0, 2.0}, {63.0, 45.0}}, 1},
        {"on the first row of the image", {{30.0, 48.0}, {45.0, 48.0}}, 1},
        {"wholly outside", {{-10.0, 5.0}, {-2.0, 5.0}}, 1},
        {"a frame", {{15.0, 15.0}, {35.0, 15.0}, {35.0, 28.0}, {15.0, 28.0}, {15.0, 15.0}}, 1},
        {"a stair with a piece of no length", {{40.0, 30.0}, {44.0, 30.0}, {44.0, 30.0}, {44.0, 35.0}, {48.0, 35.0}}, 1},
        {"turning back on itself", {{8.0, 40.0}, {18.0, 40.0}, {12.0, 40.0}}, 1},
        {"with a slanted piece", {{20.0, 20.0}, {26.0, 20.0}, {29.0, 25.0}}, 1},
        {"slanted", {{2.0, 2.0}, {9.0, 13.0}}, 1},
        {"a pen of two pixels", {{30.0, 44.0}, {40.0, 44.0}}, 2},
        {"a pen of three pixels, upwards", {{56.0, 10.0}, {56.0, 20.0}}, 3},
    };
    const auto draw = [&](CIMGRenderSurface& s) {
        for (std::size_t k = 0; k < std::size(cases); ++k)
        {
            const AxisRunCase& c = cases[k];
            CIMGRenderSettings::setPenWidth(1, c.penWidth);
            s.currentColor = colorRef(40 + 13 * std::uint32_t(k), 255 - 11 * std::uint32_t(k), 7 * std::uint32_t(k));
            std::vector<WzGePoint3d> p;
            for (const auto& xy : c.points)
                p.emplace_back(xy.first, xy.second, 0.0);
            s.gdipDrawPolyline(static_cast<std::uint32_t>(p.size()), p.data());
        }
    };
    const auto band = pts({{0, 26}, {64, 26}, {64, 38}, {0, 38}});
    const std::int32_t four[] = {4};
    drawOnBoth(own, surface, [&](CIMGRenderSurface& r) {
        CIMGRenderSurface* s = &r;
        draw(*s);
        // Under a clip the runs go to GDI+ on both surfaces.
        s->gdipSaveClip();
        s->gdipPolygonSet(4, band.data(), 1, four, true);
        CIMGRenderSettings::setPenWidth(1, 1);
        s->currentColor = colorRef(255, 255, 255);
        const auto across = pts({{0.0, 32.0}, {63.0, 32.0}, {63.0, 20.0}});
        s->gdipDrawPolyline(3, across.data());
        s->gdipRestoreClip();
    });
    const auto [differing, painted] = differingAndPainted(own);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(painted, 300);
    // The clipped white run: inside the band on row 16, not on column 63 above it.
    EXPECT_EQ(own.at(10, kHeight - 32), kWhite);
    EXPECT_NE(own.at(63, kHeight - 24), kWhite);
}

TEST_F(RenderSurfaceTest, RandomThinRunsAlongTheAxesAreThePixelsGdiplusDraws)
{
    // Seeded pieces along one axis from anywhere near the image (ends past
    // every side included), and every fifth run of up to six such pieces.
    OwnPixelsSurface own(kWidth, kHeight);
    ASSERT_NE(own.own.graphics(), nullptr);
    std::mt19937 random(138);
    std::uniform_real_distribution<double> x(-8.0, 72.0), y(-8.0, 56.0);
    std::vector<std::vector<WzGePoint3d>> runs;
    for (int r = 0; r < 100; ++r)
    {
        std::vector<WzGePoint3d> p{{x(random), y(random), 0.0}};
        const int pieces = r % 5 == 4 ? 1 + int(random() % 6) : 1;
        for (int k = 0; k < pieces; ++k)
        {
            WzGePoint3d q = p.back();
            (random() % 2 ? q.x : q.y) = random() % 2 ? x(random) : y(random);
            p.push_back(q);
        }
        runs.push_back(p);
    }
    drawOnBoth(own, surface, [&](CIMGRenderSurface& s) {
        CIMGRenderSettings::setPenWidth(1, 1);
        for (std::size_t r = 0; r < runs.size(); ++r)
        {
            s.currentColor = colorRef(60 + 3 * std::uint32_t(r), 250 - 2 * std::uint32_t(r), 5 * std::uint32_t(r));
            s.gdipDrawPolyline(static_cast<std::uint32_t>(runs[r].size()), runs[r].data());
        }
    });
    const auto [differing, painted] = differingAndPainted(own);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(painted, 500);
}
}  // namespace

namespace
{
// A stroke as the tests below give it: whole image points (y down), drawn
// with the pen table's width (cap < 0) or as a wide polyline.
struct OwnColourRun
{
    const char* name;
    std::vector<std::pair<int, int>> points;
    double width;
    int cap = -1, join = 0;
};

void drawOwnColourRun(CIMGRenderSurface& s, const OwnColourRun& run, int height)
{
    std::vector<WzGePoint3d> p;
    for (const auto& xy : run.points)
        p.emplace_back(double(xy.first), double(height - xy.second), 0.0);
    s.currentColor = colorRef(255, 255, 255);
    if (run.cap < 0)
    {
        CIMGRenderSettings::setPenWidth(1, std::int32_t(run.width));
        s.gdipDrawPolyline(static_cast<std::uint32_t>(p.size()), p.data());
    }
    else
        s.gdipDrawWidePolyline(static_cast<std::uint32_t>(p.size()), p.data(), run.cap, run.join, run.width);
}

// A surface drawing through GDI+ into `drawn` while it reads `read`, in
// colour 1 without lineweights; the pen table's width is put back after.
struct OwnColourSurface
{
    OwnColourSurface(OwnPixelsImage& drawn, std::vector<std::uint32_t>& read, int width, int height)
    {
        surface.attachGraphics(drawn.graphics(), width, height, read.data());
        surface.setBackgroundIndex(0);
        surface.settings().useLineweights = 0;
        surface.currentColorIndex = 1;
    }
    ~OwnColourSurface()
    {
        CIMGRenderSettings::setPenWidth(1, savedWidth);
        surface.attachGraphics(nullptr, 0, 0);
    }
    OwnColourSurface(const OwnColourSurface&) = delete;
    OwnColourSurface& operator=(const OwnColourSurface&) = delete;
    CIMGRenderSurface surface;
    const std::int32_t savedWidth = CIMGRenderSettings::penWidth(1);
};

TEST_F(RenderSurfaceTest, RunsOverPixelsAllOfTheirColourAreNotHandedToGdiplus)
{
    // The surface reads one memory and GDI+ draws into another: the drawn
    // image shows whether the run went to GDI+. Over white it must not; one
    // black pixel on any side of the reach the pen can have sends it; one
    // further out does not. grow: that reach in whole pixels.
    struct Case
    {
        OwnColourRun run;
        int grow;
    };
    const Case cases[] = {
        {{"a thin pen turning right back", {{10, 20}, {20, 20}, {14, 20}}, 1}, 0},
        {{"a thin pen's right angle, a point repeated", {{10, 10}, {20, 10}, {20, 10}, {20, 18}}, 1}, 0},
        {{"a thin pen's sharp mitre", {{10, 30}, {20, 32}, {10, 34}}, 1}, 2},
        {{"a three pixel pen's right angle", {{30, 10}, {40, 14}, {36, 24}}, 3}, 2},
        {{"square caps four wide", {{30, 30}, {40, 36}}, 4.0, WzGdipLineCapSquare, WzGdipLineJoinRound}, 3},
        {{"round caps, a width drawn up to three", {{30, 30}, {40, 36}}, 2.5, WzGdipLineCapRound, WzGdipLineJoinBevel},
         1},
    };
    OwnPixelsImage drawn(kWidth, kHeight);
    ASSERT_NE(drawn.graphics(), nullptr);
    std::vector<std::uint32_t> read(std::size_t(kWidth) * kHeight);
    OwnColourSurface own(drawn, read, kWidth, kHeight);
    CIMGRenderSurface& s = own.surface;
    for (const Case& c : cases)
    {
        int minX = kWidth, maxX = 0, minY = kHeight, maxY = 0;
        for (const auto& [x, y] : c.run.points)
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        const int midX = (minX + maxX) / 2, midY = (minY + maxY) / 2;
        // Whether the run reached GDI+ with read all white but at the pixels.
        const auto handedOver = [&](std::initializer_list<std::pair<int, int>> black) {
            std::fill(read.begin(), read.end(), kWhite);
            for (const auto& [x, y] : black)
                read[std::size_t(y) * kWidth + std::size_t(x)] = kBlack;
            std::fill(drawn.pixels(), drawn.pixels() + read.size(), kBlack);
            drawOwnColourRun(s, c.run, kHeight);
            return std::any_of(drawn.pixels(), drawn.pixels() + read.size(), [](std::uint32_t p) { return p != kBlack; });
        };
        EXPECT_FALSE(handedOver({})) << c.run.name;
        for (int d : {c.grow, c.grow + 1})
        {
            const bool inside = d == c.grow;
            EXPECT_EQ(handedOver({{minX - d, midY}}), inside) << c.run.name << ", left " << d;
            EXPECT_EQ(handedOver({{maxX + d, midY}}), inside) << c.run.name << ", right " << d;
            EXPECT_EQ(handedOver({{midX, minY - d}}), inside) << c.run.name << ", above " << d;
            EXPECT_EQ(handedOver({{midX, maxY + d}}), inside) << c.run.name << ", below " << d;
        }
    }
}

TEST_F(RenderSurfaceTest, ARunWhoseBoxFarOutgrowsItsPixelsIsDrawnRatherThanProvedToChangeNothing)
{
    // Proving reads every pixel of the run's grown box, while drawing costs
    // the pixels its pen sets: a long slanting run (over white, its own
    // colour) goes to GDI+ instead, so that thousands of lines across a big
    // fill of their colour do not each read the whole fill. Runs whose box
    // is about their own pixels are still left undrawn.
    const OwnColourRun runs[] = {
        {"a thin diagonal across the image", {{0, 0}, {47, 47}}, 1},
        {"a thin slant the other way, in two pieces", {{0, 47}, {30, 25}, {63, 0}}, 1},
    };
    const OwnColourRun proved[] = {
        {"a short diagonal", {{0, 0}, {20, 20}}, 1},
        {"a three pixel pen along a row", {{0, 30}, {63, 30}}, 3},
        {"a thin pen down a column and back", {{40, 0}, {40, 47}, {40, 5}}, 1},
    };
    OwnPixelsImage drawn(kWidth, kHeight);
    ASSERT_NE(drawn.graphics(), nullptr);
    std::vector<std::uint32_t> read(std::size_t(kWidth) * kHeight, kWhite);
    OwnColourSurface own(drawn, read, kWidth, kHeight);
    CIMGRenderSurface& s = own.surface;
    const auto handedOver = [&](const OwnColourRun& run) {
        std::fill(drawn.pixels(), drawn.pixels() + read.size(), kBlack);
        drawOwnColourRun(s, run, kHeight);
        return std::any_of(drawn.pixels(), drawn.pixels() + read.size(), [](std::uint32_t p) { return p != kBlack; });
    };
    for (const OwnColourRun& run : runs)
        EXPECT_TRUE(handedOver(run)) << run.name;
    for (const OwnColourRun& run : proved)
        EXPECT_FALSE(handedOver(run)) << run.name;
}

TEST_F(RenderSurfaceTest, RandomRunsOverTheirOwnColourLeaveThePixelsGdiplusDraws)
{
    // Seeded short runs of whole points (repeated points, sharp turns and
    // turns right back among them) with thin and wide pens of every cap and
    // join: each drawn over white but for the pixel it reaches furthest out
    // of its points' box (a mitre's tip, a cap's corner), on a surface that
    // may leave a run undrawn and on one where GDI+ draws every run.
    MemoryAndGdiplusSurfaces both(kWidth, kHeight);
    ASSERT_TRUE(both.ok());
    OwnPixelsImage& skipping = both.direct;
    OwnPixelsImage& every = both.filled;
    CIMGRenderSurface& a = both.toMemory;
    CIMGRenderSurface& b = both.throughGdiplus;
    const std::int32_t savedWidth = CIMGRenderSettings::penWidth(1);
    const std::size_t count = std::size_t(kWidth) * kHeight;
    const double widths[] = {1.0, 2.0, 3.0, 1.5, 2.5, 4.7};
    // First a mitre whose tip GDI+ draws 12 pixels out of the box, where
    // its outline reaches 11.98: the margin the reach must be given.
    std::vector<OwnColourRun> runs{
        {"a mitre of a width drawn up", {{26, 24}, {31, 23}, {26, 22}}, 4.7, WzGdipLineCapFlat, WzGdipLineJoinMiter}};
    std::mt19937 random(137);
    for (int r = 0; r < 240; ++r)
    {
        OwnColourRun run{"random", {}, widths[r % 6], r % 6 < 3 && r % 4 != 3 ? -1 : int(random() % 3),
                         int(random() % 3)};
        const int n = 2 + int(random() % 5);
        for (int i = 0; i < n; ++i)
            run.points.push_back(i > 0 && random() % 4 == 0
                                     ? run.points.back()
                                     : std::pair<int, int>{26 + int(random() % 13), 18 + int(random() % 13)});
        runs.push_back(run);
    }
    int tested = 0, differing = 0;
    for (std::size_t r = 0; r < runs.size(); ++r)
    {
        const OwnColourRun& run = runs[r];
        int minX = kWidth, maxX = 0, minY = kHeight, maxY = 0;
        for (const auto& [x, y] : run.points)
            minX = std::min(minX, x), maxX = std::max(maxX, x), minY = std::min(minY, y), maxY = std::max(maxY, y);
        std::fill(every.pixels(), every.pixels() + count, kBlack);
        drawOwnColourRun(b, run, kHeight);
        int far = -1;
        std::size_t hole = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (every.at(x, y) != kBlack)
                {
                    const int out = std::max({minX - x, x - maxX, minY - y, y - maxY});
                    if (out > far)
                        far = out, hole = std::size_t(y) * kWidth + std::size_t(x);
                }
        if (far < 0)
            continue;
        ++tested;
        for (OwnPixelsImage* image : {&skipping, &every})
        {
            std::fill(image->pixels(), image->pixels() + count, kWhite);
            image->pixels()[hole] = kBlack;
        }
        drawOwnColourRun(a, run, kHeight);
        drawOwnColourRun(b, run, kHeight);
        differing += !std::equal(skipping.pixels(), skipping.pixels() + count, every.pixels());
        EXPECT_EQ(skipping.pixels()[hole], kWhite) << "run " << r;
    }
    CIMGRenderSettings::setPenWidth(1, savedWidth);
    EXPECT_EQ(differing, 0);
    EXPECT_GT(tested, 200);
}
}  // namespace

namespace
{
TEST_F(RenderSurfaceTest, PolylinesInABoxOfOneRowOrColumnOverTheirColourAreToldToChangeNoPixel)
{
    // Device boxes (y up) over a white image with at most one black pixel
    // (image coordinates), with the pen table's width: what the surface
    // answers about any thin polyline inside the box.
    struct Case
    {
        const char* name;
        double minX, minY, maxX, maxY;
        int penWidth;
        int blackX, blackY;  // -1: none
        bool leavesNoMark;
    };
    // Device y 30.1 to 30.3 rounds to image row 18 alone; x 10.2 to 20.7
    // to columns 10 to 21.
    const Case cases[] = {
        {"one row over white", 10.2, 30.1, 20.7, 30.3, 1, -1, -1, true},
        {"one row, its last pixel black", 10.2, 30.1, 20.7, 30.3, 1, 21, 18, false},
        {"one row, its first pixel black", 10.2, 30.1, 20.7, 30.3, 1, 10, 18, false},
        {"one row, the pixel past its end black", 10.2, 30.1, 20.7, 30.3, 1, 22, 18, true},
        {"one row, the row above black", 10.2, 30.1, 20.7, 30.3, 1, 15, 17, true},
        {"a pen of three reaches the row above", 10.2, 30.1, 20.7, 30.3, 3, 15, 17, false},
        {"a pen of three, two rows above", 10.2, 30.1, 20.7, 30.3, 3, 15, 16, true},
        {"one column over white", 15.1, 10.0, 15.3, 30.0, 1, -1, -1, true},
        {"one column, a pixel of it black", 15.1, 10.0, 15.3, 30.0, 1, 15, 25, false},
        {"two rows and many columns", 10.2, 30.4, 20.7, 30.6, 1, -1, -1, false},
        {"outside the image", -90.0, 30.1, -80.0, 30.3, 1, -1, -1, true},
        {"past the guard band", -900.0, 30.1, -800.0, 30.3, 1, -1, -1, false},
        {"not a number", std::nan(""), 30.1, 20.7, 30.3, 1, -1, -1, false},
    };
    OwnPixelsSurface own(kWidth, kHeight);
    ASSERT_NE(own.own.graphics(), nullptr);
    own.surface.settings().useLineweights = 0;
    own.surface.currentColorIndex = 1;
    own.surface.currentColor = colorRef(255, 255, 255);
    const std::int32_t savedWidth = CIMGRenderSettings::penWidth(1);
    // The surface knows its pens' mitre limit once it has made one.
    const auto first = pts({{2.0, 2.0}, {5.0, 7.0}});
    own.surface.gdipDrawPolyline(2, first.data());
    std::uint32_t* pPixels = own.own.pixels();
    const std::size_t count = std::size_t(kWidth) * kHeight;
    for (const Case& c : cases)
    {
        std::fill(pPixels, pPixels + count, kWhite);
        if (c.blackX >= 0) pPixels[std::size_t(c.blackY) * kWidth + std::size_t(c.blackX)] = kBlack;
        CIMGRenderSettings::setPenWidth(1, c.penWidth);
        EXPECT_EQ(own.surface.polylinesInBoxChangeNoPixel(c.minX, c.minY, c.maxX, c.maxY), c.leavesNoMark) << c.name;
    }
    // Blended, a stroke changes the pixels under it whatever they hold.
    std::fill(pPixels, pPixels + count, kWhite);
    CIMGRenderSettings::setPenWidth(1, 1);
    own.surface.alpha = 200;
    EXPECT_FALSE(own.surface.polylinesInBoxChangeNoPixel(10.2, 30.1, 20.7, 30.3));
    own.surface.alpha = 255;
    CIMGRenderSettings::setPenWidth(1, savedWidth);
}

TEST_F(RenderSurfaceTest, RandomPolylinesInABoxToldToChangeNoPixelLeaveEveryPixel)
{
    // Seeded boxes of one row or one column of pixels, a black pixel beside
    // or inside each, and seeded polylines inside them drawn whenever the
    // surface answers that they change nothing: GDI+ (drawing every one
    // through a surface that does not know the memory) must leave the image
    // as it was. Pens one to four pixels wide.
    OwnPixelsSurface own(kWidth, kHeight);
    ASSERT_NE(own.own.graphics(), nullptr);
    CIMGRenderSurface every;
    every.attachGraphics(own.own.graphics(), kWidth, kHeight);
    for (CIMGRenderSurface* s : {&own.surface, &every})
    {
        s->setBackgroundIndex(0);
        s->settings().useLineweights = 0;
        s->currentColorIndex = 1;
        s->currentColor = colorRef(255, 255, 255);
    }
    const std::int32_t savedWidth = CIMGRenderSettings::penWidth(1);
    const auto first = pts({{2.0, 2.0}, {5.0, 7.0}});
    own.surface.gdipDrawPolyline(2, first.data());
    std::uint32_t* pPixels = own.own.pixels();
    const std::size_t count = std::size_t(kWidth) * kHeight;
    std::vector<std::uint32_t> before(count);
    std::mt19937 random(1370);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int told = 0, checked = 0;
    for (int r = 0; r < 300; ++r)
    {
        const int width = 1 + r % 4;
        CIMGRenderSettings::setPenWidth(1, width);
        // A box under a pixel across (or along) and up to 14 pixels along.
        const bool row = r % 2 == 0;
        const double at = 16.0 + 16.0 * unit(random), from = 16.0 + 16.0 * unit(random);
        const double across = 0.95 * unit(random), along = 14.0 * unit(random);
        double minX = row ? from : at, maxX = row ? from + along : at + across;
        double minY = row ? at : from, maxY = row ? at + across : from + along;
        std::fill(pPixels, pPixels + count, kWhite);
        const int holeX = int(std::lround(minX)) - 3 + int(random() % std::uint32_t(int(maxX - minX) + 7));
        const int holeY = kHeight - int(std::lround(maxY)) - 3 + int(random() % std::uint32_t(int(maxY - minY) + 7));
        pPixels[std::size_t(std::clamp(holeY, 0, kHeight - 1)) * kWidth + std::size_t(std::clamp(holeX, 0, kWidth - 1))] =
            kBlack;
        if (!own.surface.polylinesInBoxChangeNoPixel(minX, minY, maxX, maxY)) continue;
        ++told;
        std::copy(pPixels, pPixels + count, before.begin());
        for (int k = 0; k < 4; ++k)
        {
            std::vector<WzGePoint3d> p;
            const int n = 1 + int(random() % 6);
            for (int i = 0; i < n; ++i)
                p.emplace_back(minX + (maxX - minX) * unit(random), minY + (maxY - minY) * unit(random), 0.0);
            every.gdipDrawPolyline(static_cast<std::uint32_t>(p.size()), p.data());
        }
        checked += std::equal(before.begin(), before.end(), pPixels);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), pPixels)) << "box " << r;
    }
    CIMGRenderSettings::setPenWidth(1, savedWidth);
    every.attachGraphics(nullptr, 0, 0);
    EXPECT_GT(told, 60);
    EXPECT_EQ(checked, told);
}
}  // namespace
