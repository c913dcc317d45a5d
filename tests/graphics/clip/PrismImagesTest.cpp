// Raster images and bounding blocks against the prism. Images are checked
// against an independent computation: the image outline placed in the
// drawing by its own formula and cut by the prism's half-spaces, so that the
// area of the pieces that arrive must match, and every piece must lie in the
// prism and in the image's own boundary.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "geometry/curves/WzGeBoundBlock3d.h"
#include "graphics/clip/PrismTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/WzGiImageBGRA32.h"
#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/clip/WzGiOrthoPrismIntersectorImpl.h"
#include "gi/clip/WzGiSpatialFilter.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"

namespace
{
using ImgPoints2d = std::vector<WzGePoint2d>;
using ImgPoints3d = std::vector<WzGePoint3d>;

WzArray<WzGePoint2d> imgArray(const ImgPoints2d& pts)
{
    WzArray<WzGePoint2d> a;
    for (const WzGePoint2d& p : pts) a.append(p);
    return a;
}

// Where pixel coordinates (x, y) lie: pixel centres at whole numbers, rows
// counted down from the top edge of the image.
WzGePoint3d imgPlace(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v, double h,
                     const WzGePoint2d& p)
{
    return origin + u * (p.x + 0.5) + v * (h - 0.5 - p.y);
}

// The rows of a boundary as the clipper reads them.
ImgPoints2d imgOutline(const ImgPoints2d& boundary, std::uint32_t w, std::uint32_t h)
{
    if (boundary.empty())
        return {{-0.5, -0.5}, {w - 0.5, -0.5}, {w - 0.5, h - 0.5}, {-0.5, h - 0.5}};
    if (boundary.size() == 2)
        return {boundary[0], {boundary[0].x, boundary[1].y}, boundary[1], {boundary[1].x, boundary[0].y}};
    return boundary;
}

// An image of the size; its pixels are never read.
struct ImgImage
{
    ImgImage(std::uint32_t w, std::uint32_t h)
    {
        const WzGiImageBGRA32 block(w, h, nullptr);
        pImage = WzGiRasterImageBGRA32::create(&block);
    }
    const WzGiRasterImage* get() const { return pImage.get(); }
    WzGiRasterImagePtr pImage;
};

// One loop round a 2n + 1 by 3 rectangle with n unit holes in a row, hole i
// at x from 2i + 1 reached by a bridge up from the bottom edge (even-odd, the
// bridges cancel).
ImgPoints2d imgHoleRow(int n)
{
    ImgPoints2d row = {{0, 0}};
    for (int i = 0; i < n; ++i)
    {
        const double x = 2.0 * i + 1;
        for (const WzGePoint2d& q : ImgPoints2d{{x, 0}, {x, 1}, {x, 2}, {x + 1, 2}, {x + 1, 1}, {x, 1}, {x, 0}})
            row.push_back(q);
    }
    const double width = 2.0 * n + 1;
    for (const WzGePoint2d& q : ImgPoints2d{{width, 0}, {width, 3}, {0, 3}}) row.push_back(q);
    return row;
}

bool imgSame(const ImgPoints2d& a, const ImgPoints2d& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
    return true;
}
}  // namespace

class PrismImagesTest : public GiModuleTest
{
protected:
    void SetUp() override { m_node.output().setDestination(m_sink); }
    void setPrism(const ImgPoints2d& boundary, const double* pLower = nullptr, const double* pUpper = nullptr)
    {
        m_node.set(imgArray(boundary), pLower != nullptr, pLower ? *pLower : 0.0, pUpper != nullptr,
                   pUpper ? *pUpper : 0.0);
        m_node.resetClipStatus();
        m_sink.clear();
    }
    void draw(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v, const WzGiRasterImage* pImage,
              const ImgPoints2d& boundary)
    {
        m_node.rasterProc(origin, u, v, pImage, boundary.empty() ? nullptr : boundary.data(),
                          std::uint32_t(boundary.size()), true, 40.0, 60.0, 25.0);
    }
    std::vector<ImgPoints2d> boundaries() const
    {
        std::vector<ImgPoints2d> out;
        for (const ConveyorCall& c : m_sink.calls)
        {
            if (c.op != "raster") continue;
            ImgPoints2d b;
            for (std::size_t i = 1; i < c.points.size(); ++i) b.emplace_back(c.points[i].x, c.points[i].y);
            out.push_back(b);
        }
        return out;
    }

    WzStaticRxObject<WzGiOrthoPrismIntersectorImpl> m_node;
    PrismSink m_sink;
};

// Images against prisms: what arrives covers exactly the part of the image
// inside the prism, in as many pieces as the prism leaves, each within both.
TEST_F(PrismImagesTest, PiecesCoverWhatLiesInsideThePrism)
{
    const double pi = 3.141592653589793;
    ImgPoints2d pentagon;
    for (int k = 0; k < 5; ++k)
        pentagon.emplace_back(5 * std::cos(pi / 2 + k * 2 * pi / 5), 5 * std::sin(pi / 2 + k * 2 * pi / 5));
    const ImgPoints2d square = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
    const ImgPoints2d unit = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    // A U: the square with a notch from the top; its area is the square's
    // less the notch's.
    const ImgPoints2d u = {{0, 0}, {10, 0}, {10, 10}, {7, 10}, {7, 3}, {3, 3}, {3, 10}, {0, 10}};
    const ImgPoints2d notch = {{3, 3}, {7, 3}, {7, 10}, {3, 10}};
    struct Part
    {
        double sign;
        ImgPoints2d convex;
    };
    struct Case
    {
        std::string name;
        ImgPoints2d prism;
        std::vector<Part> parts;  // prism = sum of signed convex parts
        bool hasLower, hasUpper;
        double lower, upper;
        WzGePoint3d origin;
        WzGeVector3d u, v;
        std::uint32_t w, h;
        ImgPoints2d boundary;
        std::size_t pieces;
    };
    const double c30 = std::cos(pi / 6), s30 = std::sin(pi / 6);
    const double big = 1e3, far = 1e7, tiny = 1e-6;
    auto scaled = [](const ImgPoints2d& p, double s, double o) {
        ImgPoints2d r;
        for (const WzGePoint2d& q : p) r.emplace_back(q.x * s + o, q.y * s + o);
        return r;
    };
    const std::vector<Case> cases = {
        {"inside", square, {{1, square}}, false, false, 0, 0, {1, 1, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, {}, 1},
        {"outside", square, {{1, square}}, false, false, 0, 0, {20, 20, 0}, {1, 0, 0}, {0, 1, 0}, 4, 2, {}, 0},
        {"across an edge", unit, {{1, unit}}, false, false, 0, 0, {8, 2, 0}, {1, 0, 0}, {0, 1, 0}, 4, 4, {}, 1},
        {"turned 30 degrees in a pentagon", pentagon, {{1, pentagon}}, false, false, 0, 0, {-1, -2, 0},
         {0.5 * c30, 0.5 * s30, 0}, {-0.5 * s30, 0.5 * c30, 0}, 16, 12, {}, 1},
        {"skewed", pentagon, {{1, pentagon}}, false, false, 0, 0, {2, -3, 0}, {0.5, 0.1, 0}, {0.15, 0.5, 0}, 20,
         10, {}, 1},
        {"tilted across both planes", square, {{1, square}}, true, true, -0.5, 1.5, {-3, -3, -1}, {0.5, 0, 0.25},
         {0, 0.5, 0.1}, 16, 16, {}, 1},
        {"two-point boundary", unit, {{1, unit}}, false, false, 0, 0, {-1, -1, 0}, {1, 0, 0}, {0, 1, 0}, 16, 16,
         {{2, 3}, {13, 12}}, 1},
        {"polygon boundary", pentagon, {{1, pentagon}}, false, false, 0, 0, {-8, -8, 0}, {1, 0, 0}, {0, 1, 0},
         16, 16, {{2, 2}, {14, 5}, {9, 15}}, 1},
        {"split in two by a notch", u, {{1, unit}, {-1, notch}}, false, false, 0, 0, {-1, 5, 0}, {1, 0, 0},
         {0, 1, 0}, 12, 3, {}, 2},
        {"edge-on, cut by the planes", unit, {{1, unit}}, true, true, -1, 1, {-4, 2, -2}, {0.5, 0, 0},
         {0, 0, 0.5}, 24, 8, {}, 1},
        {"far and large", scaled(unit, big, far), {{1, scaled(unit, big, far)}}, false, false, 0, 0,
         {8 * big + far, 2 * big + far, 0}, {big, 0, 0}, {0, big, 0}, 4, 4, {}, 1},
        {"tiny", scaled(pentagon, tiny, 0), {{1, scaled(pentagon, tiny, 0)}}, false, false, 0, 0,
         {-1 * tiny, -2 * tiny, 0}, {0.5 * c30 * tiny, 0.5 * s30 * tiny, 0}, {-0.5 * s30 * tiny, 0.5 * c30 * tiny, 0},
         16, 12, {}, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setPrism(c.prism, c.hasLower ? &c.lower : nullptr, c.hasUpper ? &c.upper : nullptr);
        ImgImage image(c.w, c.h);
        draw(c.origin, c.u, c.v, image.get(), c.boundary);

        const ImgPoints2d outline = imgOutline(c.boundary, c.w, c.h);
        ImgPoints3d placed;
        for (const WzGePoint2d& p : outline) placed.push_back(imgPlace(c.origin, c.u, c.v, c.h, p));
        double expected = 0;
        for (const Part& part : c.parts)
            expected += part.sign * prismTestAreaInConvexPrism(placed, part.convex, c.hasLower ? &c.lower : nullptr,
                                                         c.hasUpper ? &c.upper : nullptr);
        const double whole = prismTestArea(placed);
        const double pixel = c.u.crossProduct(c.v).length();
        const double scale = std::sqrt(pixel) * (c.w + c.h);
        const double tol = 1e-9 * (std::fabs(c.origin.x) + std::fabs(c.origin.y) + std::fabs(c.origin.z) + scale);

        const std::vector<ImgPoints2d> got = boundaries();
        ASSERT_EQ(got.size(), c.pieces);
        double area = 0;
        for (const ImgPoints2d& b : got)
        {
            ASSERT_GE(b.size(), 3u);
            ImgPoints3d piece;
            for (const WzGePoint2d& p : b)
            {
                // Within the image's own boundary and within the prism.
                EXPECT_TRUE(prismTestInside(outline, p.x, p.y, 1e-6)) << p.x << ", " << p.y;
                const WzGePoint3d q = imgPlace(c.origin, c.u, c.v, c.h, p);
                EXPECT_TRUE(prismTestInside(c.prism, q.x, q.y, tol)) << q.x << ", " << q.y;
                EXPECT_GE(q.z, c.hasLower ? c.lower - tol : -1e300);
                EXPECT_LE(q.z, c.hasUpper ? c.upper + tol : 1e300);
                piece.push_back(q);
            }
            area += prismTestArea(piece);
        }
        EXPECT_NEAR(area, expected, 1e-8 * whole);
        // Every image argument but the boundary passes as it came.
        for (const ConveyorCall& call : m_sink.calls)
        {
            EXPECT_TRUE(call.points[0].isEqualTo(c.origin, WzGeTolerance(0, 0)));
            EXPECT_TRUE(call.vector1.isEqualTo(c.u, WzGeTolerance(0, 0)));
            EXPECT_TRUE(call.vector2.isEqualTo(c.v, WzGeTolerance(0, 0)));
        }
        // Bit 8 exactly when something was cut or dropped.
        const bool whollyInside = std::fabs(expected - whole) <= 1e-8 * whole;
        EXPECT_EQ(m_node.clipStatus(), whollyInside ? 0u : 8u) << expected << " of " << whole;
    }
}

// An image wholly inside arrives with its boundary exactly as it came (the
// whole image's corners when it had none, the rectangle's corners for two
// points), also where only the cut itself can tell it is inside.
TEST_F(PrismImagesTest, WhollyInsideArrivesWithItsOwnBoundary)
{
    ImgImage image(10, 10);
    setPrism({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}});
    draw({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, image.get(), {});
    ASSERT_EQ(m_sink.count("raster"), 1u);
    EXPECT_TRUE(imgSame(boundaries()[0], ImgPoints2d{{-0.5, -0.5}, {9.5, -0.5}, {9.5, 9.5}, {-0.5, 9.5}}));

    m_sink.clear();
    draw({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, image.get(), {{1.25, 2}, {7, 8.5}});
    ASSERT_EQ(m_sink.count("raster"), 1u);
    EXPECT_TRUE(imgSame(boundaries()[0], ImgPoints2d{{1.25, 2}, {1.25, 8.5}, {7, 8.5}, {7, 2}}));

    // An L-shaped boundary inside an L-shaped prism: their boxes overlap
    // the notch, so the cut decides; the boundary comes back untouched.
    // Pixel (x, y) lies at (x + 0.5, 9.5 - y): the boundary runs from 0.5
    // to 9 along both arms, 1 wide.
    setPrism({{0, 0}, {10, 0}, {10, 2}, {2, 2}, {2, 10}, {0, 10}});
    const ImgPoints2d l = {{0, 9}, {8.5, 9}, {8.5, 8}, {1, 8}, {1, 0.5}, {0, 0.5}};
    draw({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, image.get(), l);
    ASSERT_EQ(m_sink.count("raster"), 1u);
    EXPECT_TRUE(imgSame(boundaries()[0], l));
    EXPECT_EQ(m_node.clipStatus(), 0u);
}

// A boundary that winds round a hole (one loop with a bridge, even-odd)
// crossing the prism: the pieces that arrive leave the hole free, as one
// boundary cannot hold a hole.
TEST_F(PrismImagesTest, HolesOfTheBoundaryStayFree)
{
    ImgImage image(12, 12);
    // Pixel (x, y) lies at (x + 0.5, 11.5 - y); the ring spans pixels 0.5 to
    // 10.5 with a hole from 3.5 to 7.5.
    const ImgPoints2d ring = {{0.5, 0.5}, {10.5, 0.5}, {10.5, 10.5}, {0.5, 10.5}, {0.5, 0.5},
                              {3.5, 3.5}, {3.5, 7.5},  {7.5, 7.5},   {7.5, 3.5},  {3.5, 3.5}};
    for (double cutX : {9.0, 6.0})
    {
        SCOPED_TRACE(cutX);
        // The prism keeps x below cutX: through the ring beyond the hole,
        // and through the hole.
        setPrism({{-5, -5}, {cutX, -5}, {cutX, 20}, {-5, 20}});
        draw({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, image.get(), ring);
        const std::vector<ImgPoints2d> got = boundaries();
        ASSERT_FALSE(got.empty());
        double area = 0;
        for (const ImgPoints2d& b : got)
        {
            ImgPoints3d piece;
            for (const WzGePoint2d& p : b) piece.emplace_back(p.x, p.y, 0.0);
            area += prismTestArea(piece);
            // No piece covers the hole's middle.
            EXPECT_FALSE(prismTestInside(b, 4.5, 5.5, 0.0));
        }
        // World x = pixel x + 0.5: the ring from 1 to cutX less the hole
        // from 4 to min(8, cutX).
        const double expected = (cutX - 1) * 10 - (std::min(8.0, cutX) - 4) * 4;
        EXPECT_NEAR(area, expected, 1e-9);
        EXPECT_EQ(m_node.clipStatus(), 8u);
    }
    // Many holes in a row, each reached by a bridge up from the bottom edge:
    // every hole stays free and the area comes out right.
    const int holes = 300;
    const double width = 2.0 * holes + 1;
    const ImgPoints2d row = imgHoleRow(holes);
    ImgImage wide(std::uint32_t(width) + 2, 4);
    // World x = pixel x + 0.5: the prism ends halfway along the last gap.
    setPrism({{-5, -5}, {width, -5}, {width, 20}, {-5, 20}});
    draw({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, wide.get(), row);
    double area = 0;
    for (const ImgPoints2d& b : boundaries())
    {
        ImgPoints3d piece;
        for (const WzGePoint2d& p : b) piece.emplace_back(p.x, p.y, 0.0);
        area += prismTestArea(piece);
        for (int i = 0; i < holes; ++i) EXPECT_FALSE(prismTestInside(b, 2.0 * i + 1.5, 1.5, 0.0)) << i;
    }
    EXPECT_NEAR(area, (width - 0.5) * 3 - holes, 1e-9);

    // Wholly inside, the boundary goes on as it came, hole and all.
    setPrism({{-5, -5}, {20, -5}, {20, 20}, {-5, 20}});
    draw({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, image.get(), ring);
    ASSERT_EQ(boundaries().size(), 1u);
    EXPECT_TRUE(imgSame(boundaries()[0], ring));
}

// Images that cannot be placed or have no area are dropped with bit 8, and
// the node goes on with the next one.
TEST_F(PrismImagesTest, ImagesThatCannotBePlacedAreDropped)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ImgImage image(8, 8), empty(0, 0);
    struct Case
    {
        const char* name;
        WzGePoint3d origin;
        WzGeVector3d u, v;
        const WzGiRasterImage* pImage;
        ImgPoints2d boundary;
    };
    const WzGeVector3d x(1, 0, 0), y(0, 1, 0);
    const std::vector<Case> cases = {
        {"zero u", {1, 1, 0}, {0, 0, 0}, y, image.get(), {}},
        {"zero v", {1, 1, 0}, x, {0, 0, 0}, image.get(), {}},
        {"parallel", {1, 1, 0}, {1, 1, 0}, {-2, -2, 0}, image.get(), {}},
        {"nearly parallel", {1, 1, 0}, {1, 1, 0}, {1, 1 + 1e-13, 0}, image.get(), {}},
        {"u not a number", {1, 1, 0}, {nan, 0, 0}, y, image.get(), {}},
        {"origin infinite", {inf, 1, 0}, x, y, image.get(), {}},
        {"pixels too small to invert", {1, 1, 0}, {1e-160, 0, 0}, {0, 1e-160, 0}, image.get(), {}},
        {"pixels too large", {1, 1, 0}, {1e160, 0, 0}, {0, 1e160, 0}, image.get(), {}},
        {"no image", {1, 1, 0}, x, y, nullptr, {}},
        {"image without pixels", {1, 1, 0}, x, y, empty.get(), {}},
        {"boundary point not a number", {1, 1, 0}, x, y, image.get(), {{1, 1}, {nan, 3}, {4, 4}}},
        {"one boundary point", {1, 1, 0}, x, y, image.get(), {{2, 2}}},
        {"rectangle without area", {1, 1, 0}, x, y, image.get(), {{2, 2}, {2, 6}}},
        {"boundary on one line", {1, 1, 0}, x, y, image.get(), {{1, 1}, {2, 2}, {5, 5}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Across the prism's edge, so that none is passed whole by its box.
        setPrism({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
        draw(c.origin, c.u, c.v, c.pImage, c.boundary);
        EXPECT_EQ(m_sink.count("raster"), 0u);
        EXPECT_EQ(m_node.clipStatus(), 8u);
        // A good image after it is cut as ever: x from 1 to 5 of 1 to 9.
        m_sink.clear();
        draw({1, 1, 0}, x, y, image.get(), {});
        ASSERT_EQ(m_sink.count("raster"), 1u);
        ImgPoints3d piece;
        const ImgPoints2d kept = boundaries()[0];
        for (const WzGePoint2d& p : kept) piece.emplace_back(p.x, p.y, 0.0);
        EXPECT_NEAR(prismTestArea(piece), 4 * 4, 1e-9);
    }
}

// A boundary count no caller could hold is refused without reading on.
TEST_F(PrismImagesTest, ABoundaryCountPastAnyArrayIsDropped)
{
    ImgImage image(8, 8);
    setPrism({{0, 0}, {5, 0}, {5, 5}, {0, 5}});
    const WzGePoint2d three[3] = {{1, 1}, {6, 1}, {3, 6}};
    m_node.rasterProc({1, 1, 0}, {1, 0, 0}, {0, 1, 0}, image.get(), three, 0x80000000u, false, 50, 50, 0);
    EXPECT_EQ(m_sink.count("raster"), 0u);
    EXPECT_EQ(m_node.clipStatus(), 8u);
}

// The full chain: the clipper hands images to the intersector, whatever its
// boundary's shape, and the pieces arrive at the end.
TEST_F(PrismImagesTest, TheClipperCutsImagesThroughItsChain)
{
    // The entry point and the sink outlive the clipper.
    WzGiConveyorEntryPoint entry;
    PrismSink sink;
    WzRxObjectPtr p = WzGiOrthoClipper::desc()->createObject();
    WzGiOrthoClipperPtr pClipper(dynamic_cast<WzGiOrthoClipper*>(p.get()));
    p = nullptr;
    ASSERT_TRUE(pClipper);
    pClipper->input().addSource(entry);
    pClipper->output().setDestination(sink);
    ImgImage image(10, 10);
    const std::vector<ImgPoints2d> shapes = {{{0, 0}, {4, 6}}, {{0, 0}, {8, 0}, {8, 3}, {4, 3}, {4, 6}, {0, 6}}};
    for (const ImgPoints2d& boundary : shapes)
    {
        SCOPED_TRACE(boundary.size());
        sink.clear();
        pClipper->setBoundary(imgArray(boundary), false, 0, false, 0);
        // World x from 2 to 12, y from 1 to 11: inside x below 4 (or 8) and
        // y below 6 (or 3).
        entry.geometry().rasterProc({2, 1, 0}, {1, 0, 0}, {0, 1, 0}, image.get(), nullptr, 0, false, 50, 50, 0);
        ASSERT_EQ(sink.count("raster"), 1u);
        ImgPoints3d piece;
        for (std::size_t i = 1; i < sink.calls[0].points.size(); ++i)
            piece.push_back(imgPlace({2, 1, 0}, {1, 0, 0}, {0, 1, 0}, 10, {sink.calls[0].points[i].x,
                                                                             sink.calls[0].points[i].y}));
        EXPECT_NEAR(prismTestArea(piece), boundary.size() == 2 ? 2 * 5 : 2 * 5 + 4 * 2, 1e-9);
    }
    pClipper = nullptr;
}

// Bounding blocks: inside adds nothing, outside adds 0x18, crossing adds 8;
// flat blocks are judged by their face, segments and points by clipping
// them; flags already set stay.
TEST_F(PrismImagesTest, BoundingBlockFlags)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const ImgPoints2d square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    struct Case
    {
        const char* name;
        WzGePoint3d base;
        WzGeVector3d s1, s2, s3;
        std::uint32_t flags;
        std::uint32_t expected;
    };
    const WzGeVector3d zero(0, 0, 0);
    const std::vector<Case> cases = {
        {"box inside", {1, 1, -1}, {2, 0, 0}, {0, 3, 0}, {0, 0, 2}, 0, 0},
        {"box inside keeps earlier flags", {1, 1, -1}, {2, 0, 0}, {0, 3, 0}, {0, 0, 2}, 0x5, 0x5},
        {"box outside", {12, 1, 0}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1}, 0x1, 0x19},
        // One face of these lies wholly outside.
        {"box across an edge", {8, 1, 0}, {4, 0, 0}, {0, 3, 0}, {0, 0, 1}, 0, 0x18},
        {"box across the upper plane", {1, 1, 1}, {2, 0, 0}, {0, 3, 0}, {0, 0, 4}, 0, 0x18},
        {"box over the upper plane", {1, 1, 3}, {2, 0, 0}, {0, 3, 0}, {0, 0, 1}, 0, 0x18},
        {"parallelepiped inside", {2, 2, 0}, {3, 1, 0}, {1, 3, 0}, {1, 1, 1}, 0, 0},
        {"flat inside", {1, 1, 0}, {3, 0, 0}, {0, 3, 0}, zero, 0, 0},
        {"flat across", {-1, 1, 0}, {3, 0, 0}, {0, 3, 0}, zero, 0, 8},
        {"flat outside", {-5, 1, 0}, {3, 0, 0}, {0, 3, 0}, zero, 0, 0x18},
        {"segment inside", {1, 1, 0}, {3, 4, 0}, zero, zero, 0, 0},
        {"segment across", {1, 1, 0}, {13, 4, 0}, zero, zero, 0, 8},
        {"segment outside", {11, 1, 0}, {3, 4, 0}, zero, zero, 0, 0x18},
        {"segment along z through the upper plane", {1, 1, 0}, zero, zero, {0, 0, 5}, 0, 8},
        {"point inside", {5, 5, 0}, zero, zero, zero, 0, 0},
        {"point outside", {5, 15, 0}, zero, zero, zero, 0x2, 0x1A},
        {"not a number", {nan, 1, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0, 0x18},
    };
    const double lower = -2, upper = 2;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setPrism(square, &lower, &upper);
        std::uint32_t flags = c.flags;
        m_node.boundaryInfoProc(WzGeBoundBlock3d(c.base, c.s1, c.s2, c.s3), flags);
        EXPECT_EQ(flags, c.expected);
        // The block goes on with the flags.
        ASSERT_EQ(m_sink.count("boundary"), 1u);
        EXPECT_EQ(m_sink.calls[0].flags, c.expected);
    }
}

// The spatial filter measures an image by the corners of its clip boundary
// (the whole image, to the outer edges of its border pixels, without one)
// and sends it whole to the output its box picks.
TEST_F(PrismImagesTest, TheSpatialFilterRoutesImagesByTheirBoxes)
{
    // The entry point and the sinks outlive the filter.
    WzGiConveyorEntryPoint entry;
    PrismSink inside, crossing, outside;
    WzRxObjectPtr p = WzGiSpatialFilter::desc()->createObject();
    WzGiSpatialFilterPtr pFilter(dynamic_cast<WzGiSpatialFilter*>(p.get()));
    p = nullptr;
    ASSERT_TRUE(pFilter);
    pFilter->insideOutput().setDestination(inside);
    pFilter->crossingOutput().setDestination(crossing);
    pFilter->outsideOutput().setDestination(outside);
    pFilter->set(0, 0, 10, 10, true, -1, true, 1);
    pFilter->input().addSource(entry);
    ImgImage image(4, 4);
    struct Case
    {
        const char* name;
        WzGePoint3d origin;
        WzGeVector3d u;
        const WzGiRasterImage* pImage;
        ImgPoints2d boundary;
        PrismSink* pExpected;
    };
    const std::vector<Case> cases = {
        {"inside", {1, 1, 0}, {1, 0, 0}, image.get(), {}, &inside},
        {"touching the corner from inside", {6, 6, 0}, {1, 0, 0}, image.get(), {}, &inside},
        {"across an edge", {8, 2, 0}, {1, 0, 0}, image.get(), {}, &crossing},
        {"far off", {20, 20, 0}, {1, 0, 0}, image.get(), {}, &outside},
        {"two corners inside a crossing image", {8, 2, 0}, {1, 0, 0}, image.get(), {{0, 0}, {1, 1}}, &inside},
        {"polygon beyond the edge of a crossing image", {8, 2, 0}, {1, 0, 0}, image.get(),
         {{2.5, 0}, {3.5, 0}, {3, 2}}, &outside},
        {"tilted through the upper plane", {1, 1, 0}, {1, 0, 1}, image.get(), {}, &crossing},
        {"no image: nothing measured", {1, 1, 0}, {1, 0, 0}, nullptr, {}, &outside},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (PrismSink* pSink : {&inside, &crossing, &outside}) pSink->clear();
        const WzGePoint2d* pBoundary = c.boundary.empty() ? nullptr : c.boundary.data();
        entry.geometry().rasterProc(c.origin, c.u, {0, 1, 0}, c.pImage, pBoundary, std::uint32_t(c.boundary.size()),
                                    false, 50, 50, 0);
        for (PrismSink* pSink : {&inside, &crossing, &outside})
            EXPECT_EQ(pSink->count("raster"), pSink == c.pExpected ? 1u : 0u);
    }
    pFilter = nullptr;
}
