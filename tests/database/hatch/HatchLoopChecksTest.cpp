// The checks over a hatch's loops cut into segments: soundness and crossing
// of loops, the crossings of the ray that classifies a loop, and which loops
// the three hatch styles count as area or hole.

#include <gtest/gtest.h>

#include <vector>

#include "database/hatch/WzDbHatchLoopChecks.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace hatch_loop_checks_test
{
using wztest::thrownCode;

struct Polygon
{
    std::vector<WzGePoint2d> points;
    std::int32_t type = 0;
};

// The loops and their closed polygons as segments, loop after loop.
struct Cut
{
    std::vector<WzDbHatchLoop> loops;
    WzArray<WzGeLineSeg2d> segments;
    WzArray<std::int32_t> loopOf;
    std::vector<std::int32_t> types;
};

Cut cut(const std::vector<Polygon>& polygons, bool closeThem = true)
{
    Cut c;
    for (std::size_t j = 0; j < polygons.size(); ++j)
    {
        WzDbHatchLoop loop;
        loop.m_loopType = polygons[j].type;
        c.loops.push_back(loop);
        c.types.push_back(polygons[j].type);
        const auto& p = polygons[j].points;
        const std::size_t n = closeThem ? p.size() : p.size() - 1;
        for (std::size_t i = 0; i < n; ++i)
        {
            c.segments.append(WzGeLineSeg2d(p[i], p[(i + 1) % p.size()]));
            c.loopOf.append(std::int32_t(j));
        }
    }
    return c;
}

// A square turned a little, so that no edge is axis-parallel.
Polygon square(double cx, double cy, double half, std::int32_t type = 0)
{
    const double c = 0.96, s = 0.28;
    Polygon p;
    for (const auto& [x, y] : {std::pair(-1.0, -1.0), {1.0, -1.0}, {1.0, 1.0}, {-1.0, 1.0}})
        p.points.push_back(WzGePoint2d(cx + half * (c * x - s * y), cy + half * (s * x + c * y)));
    p.type = type;
    return p;
}

TEST(HatchLoopChecksTest, IntersectionsOfLoops)
{
    struct Case
    {
        const char* what;
        std::vector<Polygon> polygons;
        bool valid, cross;
    };
    Polygon bowTie;
    bowTie.points = {WzGePoint2d(0, 0), WzGePoint2d(4, 3), WzGePoint2d(4, 0), WzGePoint2d(0, 3)};
    const Case cases[] = {
        {"nested squares", {square(0, 0, 10, 1), square(0.5, 0.2, 3)}, true, false},
        {"overlapping squares", {square(0, 0, 10, 1), square(9, 1, 3)}, true, true},
        {"apart", {square(0, 0, 1, 1), square(10, 10, 1)}, true, false},
        {"bow-tie", {bowTie}, false, false},
        {"open loop", {square(0, 0, 10, 1), square(0, 0, 3, WzDbHatchLoop::kNotClosed)}, false, false},
        {"text island only",
         {square(0, 0, 10, WzDbHatchLoop::kTextbox | WzDbHatchLoop::kTextIsland),
          square(0, 0, 5, WzDbHatchLoop::kExcluded)},
         false, false},
        {"no loops", {}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Cut k = cut(c.polygons);
        const WzHatchLoopIntersections r = checkLoopIntersections(k.loops, k.segments, k.loopOf);
        EXPECT_EQ(r.valid, c.valid);
        EXPECT_EQ(r.loopsCross, c.cross);
    }
    // Arrays that do not fit together.
    Cut k = cut({square(0, 0, 1, 1)});
    k.loopOf.removeLast();
    EXPECT_EQ(thrownCode([&] { checkLoopIntersections(k.loops, k.segments, k.loopOf); }), eInvalidIndex);
}

TEST(HatchLoopChecksTest, NeighboursWithinALoop)
{
    const Cut k = cut({square(0, 0, 1), square(5, 5, 1)});
    EXPECT_EQ(previousSegmentOfLoop(0, k.loopOf), 3u);
    EXPECT_EQ(previousSegmentOfLoop(5, k.loopOf), 4u);
    EXPECT_EQ(nextSegmentOfLoop(3, k.loopOf), 0u);
    EXPECT_EQ(nextSegmentOfLoop(7, k.loopOf), 4u);
    EXPECT_EQ(thrownCode([&] { nextSegmentOfLoop(8, k.loopOf); }), eInvalidIndex);
}

// Which loops count and which are holes, by style: an outer square, an
// island in it, an island in the island, and a text box in the outer ring.
TEST(HatchLoopChecksTest, StylesClassifyIslandsAndTextBoxes)
{
    const std::int32_t ext = WzDbHatchLoop::kExternal, box = WzDbHatchLoop::kTextbox;
    const Cut k = cut({square(0, 0, 20, ext), square(0, 0, 10), square(0, 0, 4), square(14, -14, 1.5, box)});
    struct Case
    {
        int style;
        std::vector<std::pair<bool, bool>> loops;   // counts, hole
    };
    const Case cases[] = {
        {0, {{true, false}, {true, true}, {true, false}, {true, true}}},
        {1, {{true, false}, {false, false}, {false, false}, {false, false}}},
        {2, {{true, false}, {false, false}, {false, false}, {false, false}}},
        {7, {{true, false}, {true, false}, {true, false}, {true, false}}},
    };
    for (const Case& c : cases)
        for (std::int32_t j = 0; j < 4; ++j)
        {
            SCOPED_TRACE(std::to_string(c.style) + " loop " + std::to_string(j));
            const WzHatchLoopClass r = classifyLoop(k.segments, k.loopOf, k.types, c.style, j);
            EXPECT_EQ(r.counts, c.loops[std::size_t(j)].first);
            EXPECT_EQ(r.hole, c.loops[std::size_t(j)].second);
        }
    // A loop inside a text box does not count.
    const Cut t = cut({square(0, 0, 20, ext), square(0, 0, 5, box), square(0.5, 0.5, 1)});
    EXPECT_FALSE(classifyLoop(t.segments, t.loopOf, t.types, 0, 2).counts);
    EXPECT_TRUE(countRayCrossings(t.segments, t.loopOf, t.types, 0, 2).insideText);
    // Ignore style: an outer text box counts as a hole.
    const Cut g = cut({square(0, 0, 20, ext), square(5, 5, 2, ext | box)});
    const WzHatchLoopClass r = classifyLoop(g.segments, g.loopOf, g.types, 2, 1);
    EXPECT_TRUE(r.counts && r.hole);
}

// A ray through vertices counts each vertex once; an open loop whose
// segments all start on the ray ends its walk.
TEST(HatchLoopChecksTest, RayThroughVerticesAndOpenLoops)
{
    // Loop 0 starts at (0, 0); the ray goes up x = 0 through the base and
    // the apex of a triangle (two crossings: the apex counts once, from its
    // two halves) and touches the side vertex of a diamond (none: the
    // diamond turns back there).
    Polygon start;
    start.points = {WzGePoint2d(0, 0), WzGePoint2d(0.5, -1), WzGePoint2d(-0.5, -1)};
    Polygon triangle;
    triangle.points = {WzGePoint2d(-2, 2), WzGePoint2d(2, 2), WzGePoint2d(0, 5)};
    Polygon diamond;
    diamond.points = {WzGePoint2d(0, 8), WzGePoint2d(2, 7), WzGePoint2d(4, 8), WzGePoint2d(2, 9)};
    const Cut k = cut({start, triangle, diamond});
    EXPECT_EQ(countRayCrossings(k.segments, k.loopOf, k.types, 0, 0).count, 2);
    // From inside the triangle: one crossing, through the apex.
    Polygon inside;
    inside.points = {WzGePoint2d(0, 3), WzGePoint2d(0.5, 2.5), WzGePoint2d(-0.5, 2.5)};
    const Cut m = cut({inside, triangle});
    EXPECT_EQ(countRayCrossings(m.segments, m.loopOf, m.types, 0, 0).count, 1);
    // Segments that all start on the ray.
    WzArray<WzGeLineSeg2d> segments;
    WzArray<std::int32_t> loopOf;
    segments.append(WzGeLineSeg2d(WzGePoint2d(0, 0), WzGePoint2d(1, -1)));
    loopOf.append(0);
    for (int i = 0; i < 3; ++i)
    {
        segments.append(WzGeLineSeg2d(WzGePoint2d(0, 2 + i), WzGePoint2d(1, 3 + i)));
        loopOf.append(1);
    }
    const WzHatchRayCrossings r = countRayCrossings(segments, loopOf, {0, 0}, 0, 0);
    EXPECT_GE(r.count, 0);
}

TEST(HatchLoopChecksTest, TolerancesAndOpenChains)
{
    WzDbHatchLoop poly;
    poly.m_loopType = WzDbHatchLoop::kPolyline;
    for (const auto& [x, y] : {std::pair(0.0, 0.0), {30.0, 0.0}, {30.0, 40.0}}) poly.m_vertices.append(WzGePoint2d(x, y));
    EXPECT_NEAR(loopsTolerance({poly}), 5e-6, 1e-18);
    WzDbHatchEdge a, b;
    a.m_start = WzGePoint2d(0, 0);
    a.m_end = WzGePoint2d(3, 0);
    b.m_start = WzGePoint2d(3, 0);
    b.m_end = WzGePoint2d(0, 1e-9);
    EXPECT_TRUE(isEdgeChainClosed({a, b}, 1e-8));
    EXPECT_FALSE(isEdgeChainClosed({a, b}, 1e-10));
    WzDbHatchLoop edges;
    edges.m_edges = {a, b};
    EXPECT_TRUE(hasOpenEdgeLoop({poly, edges}, 1e-10));
    EXPECT_FALSE(hasOpenEdgeLoop({poly, edges}, 1e-8));
}
} // namespace hatch_loop_checks_test
