// Raster images through the prism with placements chosen to break the cut:
// mirrored and edge-on frames, clockwise, repeated, collinear and
// self-crossing boundaries, boundaries reaching far past the image, one-pixel
// images and huge pixel counts, prisms with one Z plane or none. The area that
// arrives is checked against the image region (given as disjoint convex
// parts in pixels) placed by its own formula and cut by the prism's
// half-spaces.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/clip/PrismTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/conveyor/WzGiExtAccum.h"
#include "graphics/simplifier/SimplifierFixture.h"
#include "gi/WzGiImageBGRA32.h"
#include "gi/clip/WzGiOrthoPrismIntersectorImpl.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"

namespace
{
using HstPts2 = std::vector<WzGePoint2d>;
using HstPts3 = std::vector<WzGePoint3d>;

// Maps pixel coordinates into the drawing. Pixel centres lie at whole numbers and rows count down
// while v counts up, so the half steps put pixel (-0.5, h - 0.5) exactly at the origin. With h =
// 10, pixel (1, 1) lands at origin + 1.5 u + 8.5 v. The tests use this formula both to place the
// expected region and to carry arriving pieces back, so a slip here would shift both sides
// together.
WzGePoint3d hstPlace(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v, double h,
                     const WzGePoint2d& p)
{
    return origin + u * (p.x + 0.5) + v * (h - 0.5 - p.y);
}

// Copies the points in their given order, so the winding a case chooses, clockwise or not, reaches
// the node unchanged.
WzArray<WzGePoint2d> hstArray(const HstPts2& pts)
{
    WzArray<WzGePoint2d> a;
    for (const WzGePoint2d& p : pts) a.append(p);
    return a;
}

// An image of a given size made from a block with a null pixel pointer: these tests look at
// placement and boundary, not at colours. The struct owns the image, so it must stay alive through
// the rasterProc call that borrows the raw pointer.
struct HstImage
{
    HstImage(std::uint32_t w, std::uint32_t h)
    {
        const WzGiImageBGRA32 block(w, h, nullptr);
        pImage = WzGiRasterImageBGRA32::create(&block);
    }
    WzGiRasterImagePtr pImage;
};

// Takes its argument by value, so the caller's list keeps its own order; a counterclockwise loop
// comes back clockwise with the same area.
HstPts2 hstReversed(HstPts2 p)
{
    std::reverse(p.begin(), p.end());
    return p;
}
}  // namespace

// GoogleTest builds a new fixture for each test, but the cases inside one test share the node and
// the sink. Every loop over cases on m_node therefore sets the prism, resets the clip status and
// clears the sink before it draws.
class PrismImagesHostileTest : public GiModuleTest
{
protected:
    void SetUp() override { m_node.output().setDestination(m_sink); }
    WzStaticRxObject<WzGiOrthoPrismIntersectorImpl> m_node;
    PrismSink m_sink;
};

// Compares two areas in drawing units: that of the pieces the sink received, and that of the
// case's region placed and cut without the node. Checking area and containment rather than exact
// points leaves the node free to choose the start point, the winding and the number of pieces.
TEST_F(PrismImagesHostileTest, AreaThatArrivesMatchesTheRegionInsideThePrism)
{
    const HstPts2 square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const HstPts2 left = {{-20, -20}, {5, -20}, {5, 30}, {-20, 30}};  // x <= 5
    // Reaches so far beyond the images used with it that its sides cut nothing, which leaves the
    // single Z plane as the only thing that can.
    const HstPts2 wide = {{-1e4, -1e4}, {1e4, -1e4}, {1e4, 1e4}, {-1e4, 1e4}};
    const double lo = 0.25, hi = 0.75;
    struct Case
    {
        std::string name;
        HstPts2 prism;
        // A null pointer means the prism has no plane on that side. The pointers refer to lo and
        // hi above, which must outlive the cases.
        const double* pLower;
        const double* pUpper;
        WzGePoint3d origin;
        WzGeVector3d u, v;
        std::uint32_t w, h;
        // Empty stands for no boundary, two points for opposite corners of a rectangle, and more
        // for a polygon closed from last point to first.
        HstPts2 boundary;
        // The parts must not overlap, because their areas are simply added. They describe the
        // boundary itself and are not limited to the image: the 4 by 4 image with corners at -1000
        // and 1000 is expected to fill the whole 25 by 50 prism, 1250 units.
        std::vector<HstPts2> region;  // disjoint convex parts, pixels
    };
    // The outline of an 8 by 8 image, half a pixel beyond its outermost pixel centres. In the
    // first case it covers x from 2 to 10 and y from 1 to 9, so it touches the square's side at x
    // = 10 and still counts as uncut.
    const HstPts2 whole8 = {{-0.5, -0.5}, {7.5, -0.5}, {7.5, 7.5}, {-0.5, 7.5}};
    // The expected areas can be followed by hand. Pixels 1 to 9 by 1 to 8 lie at x from 1.5 to
    // 9.5, so the prism ending at x = 5 keeps 3.5 * 7 = 24.5 of 56. The bow tie keeps its left
    // triangle of 25 and, up to x = 7.5, a corner 2 wide and 4 high of the right one: 29 of 50.
    // The plane at 0.25 takes the corner where the steps along u and v add up to less than 5,
    // which is 12.5 of 100 pixels.
    const std::vector<Case> cases = {
        // Frame mirrored: rows run up, u x v points down.
        {"mirrored frame", square, nullptr, nullptr, {2, 9, 0}, {1, 0, 0}, {0, -1, 0}, 8, 8, {}, {whole8}},
        {"mirrored, clockwise prism", hstReversed(square), nullptr, nullptr, {2, 9, 0}, {-1, 0, 0}, {0, 1, 0}, 8,
         8, {}, {whole8}},
        {"clockwise polygon boundary", left, nullptr, nullptr, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 10,
         hstReversed({{1, 1}, {9, 1}, {9, 8}, {1, 8}}), {{{1, 1}, {9, 1}, {9, 8}, {1, 8}}}},
        {"two corners given top right first", left, nullptr, nullptr, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 10,
         {{9, 8}, {1, 1}}, {{{1, 1}, {9, 1}, {9, 8}, {1, 8}}}},
        {"repeated and collinear points", left, nullptr, nullptr, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 10, 10,
         {{1, 1}, {1, 1}, {4, 1}, {6, 1}, {9, 1}, {9, 1}, {9, 4}, {9, 8}, {5, 8}, {1, 8}, {1, 8}, {1, 4}, {1, 1}},
         {{{1, 1}, {9, 1}, {9, 8}, {1, 8}}}},
        // A bow tie crossing at (5, 5): two triangles, even-odd.
        {"self-crossing boundary", {{-20, -20}, {7.5, -20}, {7.5, 30}, {-20, 30}}, nullptr, nullptr, {0, 0, 0},
         {1, 0, 0}, {0, 1, 0}, 10, 10, {{0, 0}, {10, 10}, {10, 0}, {0, 10}},
         {{{0, 0}, {5, 5}, {0, 10}}, {{10, 10}, {5, 5}, {10, 0}}}},
        {"boundary far past the image", left, nullptr, nullptr, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4, 4,
         {{-1000, -1000}, {1000, 1000}}, {{{-1000, -1000}, {1000, -1000}, {1000, 1000}, {-1000, 1000}}}},
        {"one pixel across an edge", left, nullptr, nullptr, {4.5, 0, 0}, {1, 0, 0}, {0, 1, 0}, 1, 1, {},
         {{{-0.5, -0.5}, {0.5, -0.5}, {0.5, 0.5}, {-0.5, 0.5}}}},
        {"one row across an edge", left, nullptr, nullptr, {-3, 2, 0}, {0.5, 0, 0}, {0, 0.5, 0}, 40, 1, {},
         {{{-0.5, -0.5}, {39.5, -0.5}, {39.5, 0.5}, {-0.5, 0.5}}}},
        {"one column, tilted", left, &lo, &hi, {4, 0, 0}, {0, 0, 0.1}, {0.2, 0.1, 0}, 1, 30, {},
         {{{-0.5, -0.5}, {0.5, -0.5}, {0.5, 29.5}, {-0.5, 29.5}}}},
        {"huge pixel count, tiny pixels", left, nullptr, nullptr, {0, 0, 0}, {1e-8, 0, 0}, {0, 1e-8, 0},
         0xFFFFFFFFu, 0xFFFFFFFFu, {}, {{{-0.5, -0.5}, {4294967294.5, -0.5}, {4294967294.5, 4294967294.5},
                                          {-0.5, 4294967294.5}}}},
        {"only a lower plane, tilted across it", wide, &lo, nullptr, {0, 0, 0}, {1, 0, 0.05}, {0, 1, 0.05}, 10, 10,
         {}, {{{-0.5, -0.5}, {9.5, -0.5}, {9.5, 9.5}, {-0.5, 9.5}}}},
        {"only an upper plane, mirrored", wide, nullptr, &hi, {0, 0, 0}, {1, 0, 0.05}, {0, -1, 0.05}, 10, 10, {},
         {{{-0.5, -0.5}, {9.5, -0.5}, {9.5, 9.5}, {-0.5, 9.5}}}},
        // Edge-on: the image stands upright, its plane holds the Z axis.
        {"edge-on between both planes, mirrored", left, &lo, &hi, {0, 1, 0}, {0.5, 0.5, 0}, {0, 0, -0.1}, 20, 20,
         {}, {{{-0.5, -0.5}, {19.5, -0.5}, {19.5, 19.5}, {-0.5, 19.5}}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The flags say whether a plane exists; the 0.0 given for a missing one is only a filler.
        m_node.set(hstArray(c.prism), c.pLower != nullptr, c.pLower ? *c.pLower : 0.0, c.pUpper != nullptr,
                   c.pUpper ? *c.pUpper : 0.0);
        m_node.resetClipStatus();
        m_sink.clear();
        HstImage image(c.w, c.h);
        // Without a boundary the call gets a null pointer and a count of zero, not the data
        // pointer of an empty vector.
        m_node.rasterProc(c.origin, c.u, c.v, image.pImage.get(), c.boundary.empty() ? nullptr : c.boundary.data(),
                          std::uint32_t(c.boundary.size()), false, 50, 50, 0);
        // Here expected is what should survive the cut and whole is the region before it; whole
        // also sets the scale for the tolerances below.
        double expected = 0, whole = 0;
        for (const HstPts2& part : c.region)
        {
            HstPts3 placed;
            for (const WzGePoint2d& p : part) placed.push_back(hstPlace(c.origin, c.u, c.v, c.h, p));
            expected += prismTestAreaInConvexPrism(placed, c.prism, c.pLower, c.pUpper);
            whole += prismTestArea(placed);
        }
        double area = 0;
        // A length, so it grows with the square root of the area: 8e-7 for a region of 64 square
        // units.
        const double tol = 1e-7 * std::sqrt(whole);
        for (const ConveyorCall& call : m_sink.calls)
        {
            ASSERT_EQ(call.op, "raster");
            // Entry 0 of the recorded points is the image origin and the boundary follows from
            // entry 1, so four entries mean a boundary of at least three points. The loops below
            // start at 1 for the same reason.
            ASSERT_GE(call.points.size(), 4u);
            HstPts3 piece;
            for (std::size_t i = 1; i < call.points.size(); ++i)
            {
                // Arriving boundary points are still pixel coordinates in the image's own frame,
                // so they must be placed before they can be compared with the prism.
                const WzGePoint3d q = hstPlace(c.origin, c.u, c.v, c.h, {call.points[i].x, call.points[i].y});
                ASSERT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z));
                EXPECT_TRUE(prismTestInside(c.prism, q.x, q.y, tol)) << q.x << ", " << q.y;
                // For a missing plane the limit becomes a number far beyond the coordinates used
                // here, so the check passes.
                EXPECT_GE(q.z, c.pLower ? *c.pLower - tol : -1e300);
                EXPECT_LE(q.z, c.pUpper ? *c.pUpper + tol : 1e300);
                piece.push_back(q);
            }
            // A piece sent as it came may cross itself: its area is that of
            // the region.
            area += m_sink.calls.size() == 1 && !m_node.clipStatus() ? whole : prismTestArea(piece);
        }
        // When one piece arrives with a clear clip status, area is simply whole. The comparison
        // then fails if the prism should have removed something, so passing an image through by
        // mistake does not go unnoticed.
        EXPECT_NEAR(area, expected, 1e-7 * whole) << "pieces " << m_sink.calls.size();
        // Bit 8 must be set exactly when area was lost. The small margin keeps rounding in the
        // summed areas from counting as a cut when the region lies wholly inside.
        EXPECT_EQ((m_node.clipStatus() & 8) != 0, expected < whole * (1 - 1e-9));
    }
}

// A five-pointed star drawn as one self-crossing loop: even-odd leaves the
// middle pentagon out, so what arrives must hold the five tips only.
TEST_F(PrismImagesHostileTest, StarBoundaryKeepsItsMiddleOut)
{
    // The star is built in pixel coordinates round (20, 20), so with radius 10 it stays well
    // within the 40 by 40 image used below.
    const double pi = 3.141592653589793, R = 10;
    HstPts2 outer, star;
    for (int k = 0; k < 5; ++k)
        outer.emplace_back(20 + R * std::cos(pi / 2 + k * 2 * pi / 5), 20 + R * std::sin(pi / 2 + k * 2 * pi / 5));
    // Stepping by two visits the tips in the order 0, 2, 4, 1, 3, which makes each side a chord
    // that crosses others. The loop winds twice round the middle, an even count, hence the hole.
    for (int k = 0; k < 5; ++k) star.push_back(outer[(2 * k) % 5]);
    // Inner corner between tips k and k + 1: where the chords k-(k+2) and
    // (k+1)-(k+4) meet.
    auto meet = [](WzGePoint2d a, WzGePoint2d b, WzGePoint2d c, WzGePoint2d d) {
        // The cross product of the two directions; it is zero for parallel lines, which the chord
        // pairs passed here are not.
        const double den = (b.x - a.x) * (d.y - c.y) - (b.y - a.y) * (d.x - c.x);
        const double t = ((c.x - a.x) * (d.y - c.y) - (c.y - a.y) * (d.x - c.x)) / den;
        return WzGePoint2d(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y));
    };
    HstPts2 inner;
    for (int k = 0; k < 5; ++k)
        inner.push_back(meet(outer[k], outer[(k + 2) % 5], outer[(k + 1) % 5], outer[(k + 4) % 5]));
    std::vector<HstPts2> tips;
    // Tip k lies between the inner corners k - 1 and k; adding 4 modulo 5 steps back one without
    // going negative at k = 0.
    for (int k = 0; k < 5; ++k) tips.push_back({outer[k], inner[(k + 4) % 5], inner[k]});
    // Sanity of the independent figure: the tips, the middle and the notches
    // between the tips make the outer pentagon.
    {
        HstPts3 o, m;
        for (const WzGePoint2d& p : outer) o.emplace_back(p.x, p.y, 0);
        for (const WzGePoint2d& p : inner) m.emplace_back(p.x, p.y, 0);
        double t = 0;
        for (const HstPts2& tip : tips)
        {
            HstPts3 q;
            for (const WzGePoint2d& p : tip) q.emplace_back(p.x, p.y, 0);
            t += prismTestArea(q);
        }
        for (int k = 0; k < 5; ++k)
        {
            const WzGePoint2d a = outer[k], b = inner[k], d = outer[(k + 1) % 5];
            // Half the cross product is the area of the notch between two neighbouring tips,
            // bounded by the outer pentagon's side and the inner corner.
            t += std::fabs((b.x - a.x) * (d.y - a.y) - (b.y - a.y) * (d.x - a.x)) / 2;
        }
        // Stops the test if the hand-made figure is inconsistent, before its tips are used to
        // judge the node.
        ASSERT_NEAR(t + prismTestArea(m), prismTestArea(o), 1e-9);
    }
    // The cutting edges pass the star's centre at distances of 1.5, 0.5 and about 0.3, while the
    // middle pentagon reaches at least 3 from it. Each cut therefore runs through the hole. The
    // vectors u and v have unit length and are perpendicular, so areas in pixels and in the
    // drawing agree.
    const struct
    {
        const char* name;
        HstPts2 prism;
        WzGeVector3d u, v;
    } cases[] = {
        {"cut through the middle", {{-100, -100}, {21, -100}, {21, 100}, {-100, 100}}, {1, 0, 0}, {0, 1, 0}},
        {"cut, mirrored frame", {{-100, -100}, {100, -100}, {100, -21}, {-100, -21}}, {1, 0, 0}, {0, -1, 0}},
        {"cut by a slanted edge", {{-100, -100}, {130, -100}, {-100, 130}}, {0.8, 0.6, 0}, {-0.6, 0.8, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_node.set(hstArray(c.prism), false, 0.0, false, 0.0);
        m_node.resetClipStatus();
        m_sink.clear();
        const WzGePoint3d origin(-1, -2, 0);
        HstImage image(40, 40);
        m_node.rasterProc(origin, c.u, c.v, image.pImage.get(), star.data(), 5, false, 50, 50, 0);
        double expected = 0;
        // Only the tips are summed, so a piece that also covered the middle would make the
        // arriving area too large.
        for (const HstPts2& tip : tips)
        {
            HstPts3 placed;
            for (const WzGePoint2d& p : tip) placed.push_back(hstPlace(origin, c.u, c.v, 40, p));
            expected += prismTestAreaInConvexPrism(placed, c.prism, nullptr, nullptr);
        }
        // Despite its name this holds the convex outer pentagon, not the star's loop; it serves to
        // show that the prism's edge really removes part of the figure.
        HstPts3 placedStar;
        for (const WzGePoint2d& p : outer) placedStar.push_back(hstPlace(origin, c.u, c.v, 40, p));
        // Cut: some of the star stays, some goes.
        ASSERT_GT(expected, 1.0);
        ASSERT_LT(prismTestAreaInConvexPrism(placedStar, c.prism, nullptr, nullptr), prismTestArea(placedStar) - 1.0);
        double area = 0;
        for (const ConveyorCall& call : m_sink.calls)
        {
            HstPts3 piece;
            for (std::size_t i = 1; i < call.points.size(); ++i)
            {
                const WzGePoint2d p(call.points[i].x, call.points[i].y);
                piece.push_back(hstPlace(origin, c.u, c.v, 40, p));
                // No point falls strictly inside the middle pentagon.
                EXPECT_FALSE(prismTestInside(inner, p.x, p.y, -1) && !prismTestInside(inner, p.x, p.y, 1e-6))
                    << p.x << ", " << p.y;
            }
            area += prismTestArea(piece);
        }
        EXPECT_NEAR(area, expected, 1e-8 * expected);
        EXPECT_NE(m_node.clipStatus() & 8, 0u);
    }
}

// Boundaries without area and images that cannot be placed are dropped and
// reported cut; an image lying in a Z plane or touching the prism from inside
// passes whole.
TEST_F(PrismImagesHostileTest, FlatBoundariesDropAndTouchingImagesPassWhole)
{
    const HstPts2 square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const double lo = 0, hi = 1;
    const double nan = std::nan("");
    struct Case
    {
        const char* name;
        WzGePoint3d origin;
        WzGeVector3d u, v;
        HstPts2 boundary;
        // False means that nothing arrives and bit 8 is set; true means one call with the full
        // outline and bit 8 clear.
        bool passes;
    };
    // The flat boundaries lie at z = 0.5 and inside the square, so neither the sides nor the
    // planes explain their loss, only the missing area. In the last two, corners -0.5 and 9.5 land
    // on 0 and 10 and z equals a plane, so the image touches every side of the square and one
    // plane without crossing them.
    const Case cases[] = {
        {"collinear boundary", {0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, {{1, 1}, {2, 2}, {3, 3}, {4, 4}}, false},
        {"one point three times", {0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, {{1, 1}, {1, 1}, {1, 1}}, false},
        {"two equal corners", {0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, {{1, 1}, {1, 1}}, false},
        {"two corners in a line", {0, 0, 0.5}, {1, 0, 0}, {0, 1, 0}, {{1, 1}, {1, 5}}, false},
        {"not a number in u", {0, 0, 0.5}, {nan, 0, 0}, {0, 1, 0}, {}, false},
        {"in the upper plane, filling the prism", {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, {{-0.5, -0.5}, {9.5, 9.5}},
         true},
        {"in the lower plane, mirrored", {0, 10, 0}, {1, 0, 0}, {0, -1, 0}, {{-0.5, -0.5}, {9.5, 9.5}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_node.set(hstArray(square), true, lo, true, hi);
        m_node.resetClipStatus();
        m_sink.clear();
        HstImage image(10, 10);
        m_node.rasterProc(c.origin, c.u, c.v, image.pImage.get(), c.boundary.empty() ? nullptr : c.boundary.data(),
                          std::uint32_t(c.boundary.size()), false, 50, 50, 0);
        if (!c.passes)
        {
            EXPECT_EQ(m_sink.calls.size(), 0u);
            EXPECT_NE(m_node.clipStatus() & 8, 0u);
            continue;
        }
        // Must stop the test on failure, since the lines below read the first call.
        ASSERT_EQ(m_sink.calls.size(), 1u);
        EXPECT_EQ(m_node.clipStatus() & 8, 0u);
        // Collects the box of the arriving boundary in pixel coordinates, which does not depend on
        // the order or start of its points.
        double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
        for (std::size_t i = 1; i < m_sink.calls[0].points.size(); ++i)
        {
            minX = std::min(minX, m_sink.calls[0].points[i].x), maxX = std::max(maxX, m_sink.calls[0].points[i].x);
            minY = std::min(minY, m_sink.calls[0].points[i].y), maxY = std::max(maxY, m_sink.calls[0].points[i].y);
        }
        EXPECT_NEAR(minX, -0.5, 1e-9);
        EXPECT_NEAR(maxX, 9.5, 1e-9);
        EXPECT_NEAR(minY, -0.5, 1e-9);
        EXPECT_NEAR(maxY, 9.5, 1e-9);
    }
}

// The extents accumulator measures an image by its boundary: the whole image
// spans origin + [0, w] u + [0, h] v whichever way u and v point.
TEST_F(PrismImagesHostileTest, ExtentsOfMirroredUprightAndClippedImages)
{
    // Declared before the accumulator's pointer, so it is destroyed after it.
    simplifier_test::FakeConveyorContext context;
    WzGiExtAccumPtr accum = createInstance<WzGiExtAccum>();
    ASSERT_TRUE(accum);
    accum->setDrawContext(&context);
    const struct
    {
        const char* name;
        WzGePoint3d origin;
        WzGeVector3d u, v;
        std::uint32_t w, h;
        HstPts2 boundary;
        // The expected box follows from the placement formula. For the upright image, corners (7,
        // 5) and (1, 2) give x from 1.5 * 2 = 3 to 7.5 * 2 = 15 and z from 4.5 * 3 = 13.5 to 7.5 *
        // 3 = 22.5, whichever corner comes first.
        WzGePoint3d lo, hi;
    } cases[] = {
        {"mirrored, whole", {2, 9, 0}, {1, 0, 0}, {0, -1, 0}, 8, 8, {}, {2, 1, 0}, {10, 9, 0}},
        {"u pointing left, whole", {2, 9, 5}, {-0.5, 0, 0}, {0, 0.25, 0}, 4, 8, {}, {0, 9, 5}, {2, 11, 5}},
        {"upright, corners given reversed", {0, 0, 0}, {2, 0, 0}, {0, 0, 3}, 10, 10, {{7, 5}, {1, 2}},
         {3, 0, 13.5}, {15, 0, 22.5}},
        {"one pixel", {1, 1, 1}, {0, 0, 2}, {0, 3, 0}, 1, 1, {}, {1, 1, 1}, {1, 4, 3}},
        {"polygon boundary, mirrored", {0, 0, 0}, {1, 0, 0}, {0, -1, 0}, 10, 10, {{0, 0}, {4, 1}, {2, 6}},
         {0.5, -9.5 + 0, 0}, {4.5, -9.5 + 6, 0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts from fresh extents, as a box left by the previous case would widen this one.
        accum->resetExtents(WzGeExtents3d());
        HstImage image(c.w, c.h);
        accum->geometry().rasterProc(c.origin, c.u, c.v, image.pImage.get(),
                                     c.boundary.empty() ? nullptr : c.boundary.data(),
                                     std::uint32_t(c.boundary.size()), false, 50, 50, 0);
        WzGeExtents3d e;
        ASSERT_TRUE(accum->getExtents(e));
        EXPECT_NEAR(e.minPoint().distanceTo(c.lo), 0.0, 1e-12) << e.minPoint().x << " " << e.minPoint().y << " "
                                                               << e.minPoint().z;
        EXPECT_NEAR(e.maxPoint().distanceTo(c.hi), 0.0, 1e-12) << e.maxPoint().x << " " << e.maxPoint().y << " "
                                                               << e.maxPoint().z;
    }
    // The context is a local object, so the accumulator lets go of it before the test ends.
    accum->setDrawContext(nullptr);
}

// Upright images standing on the prism's side walls: on the wall counts as
// inside, so they pass whole, or cut where they run past a corner; just
// outside they go.
TEST_F(PrismImagesHostileTest, ImagesStandingOnTheWalls)
{
    const HstPts2 square = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const struct
    {
        double x, y0;
        bool mirrored;
        // Counted in pixels along the wall: from y = -5 the ten columns reach y = 5, so five of
        // them, 50 pixels, lie inside. At 1e-12 inside the wall the image stays whole, while 1e-3
        // outside it is gone.
        double keptPixels;  // of the 10 by 10 pixels
    } cases[] = {
        {0, 0, false, 100}, {0, 10, true, 100}, {10, 0, false, 100}, {10, 10, true, 100}, {1e-12, 0, false, 100},
        {0, -5, false, 50}, {10, 15, true, 50},  {10, -2.5, false, 75}, {-1e-3, 0, false, 0}, {10.001, 0, true, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " from y " << c.y0 << (c.mirrored ? " mirrored" : ""));
        m_node.set(hstArray(square), true, 0, true, 1);
        m_node.resetClipStatus();
        m_sink.clear();
        HstImage image(10, 10);
        // Ten rows of 0.1 span z from 0 to 1, exactly between the planes, so only the walls can
        // take anything away.
        m_node.rasterProc({c.x, c.y0, 0}, {0, c.mirrored ? -1.0 : 1.0, 0}, {0, 0, 0.1}, image.pImage.get(), nullptr,
                          0, false, 50, 50, 0);
        // The shoelace sum is taken in pixel coordinates, where one pixel has area 1. In the
        // drawing these images are upright and their x, y projection would have no area.
        double kept = 0;
        for (const ConveyorCall& call : m_sink.calls)
        {
            double twice = 0;
            for (std::size_t i = 1; i < call.points.size(); ++i)
            {
                const WzGePoint3d& a = call.points[i];
                // The last point wraps to entry 1, since entry 0 is the origin and not part of the
                // loop.
                const WzGePoint3d& b = call.points[i + 1 < call.points.size() ? i + 1 : 1];
                twice += a.x * b.y - b.x * a.y;
            }
            kept += std::fabs(twice) / 2;
        }
        EXPECT_NEAR(kept, c.keptPixels, 1e-9);
        EXPECT_EQ((m_node.clipStatus() & 8) != 0, c.keptPixels < 100);
    }
}
