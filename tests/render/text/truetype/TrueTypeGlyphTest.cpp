/*
 * Exercises the path of a glyph outline from builder to polygons: contours are recorded, curves
 * are cut into chords, and closed loops are sorted into outer faces and holes. The nesting tests
 * bypass the builder and fill the polygons directly through glyphOf, then read the signed face
 * list back with facesOf. The flattening tests measure chords against curves evaluated here from
 * their formulas. The outline test runs builder, coarsePolygons, nestContours, tessellateCurves
 * and pathPolygons in that order on one WzTrueTypeGlyph, whose members carry the result from step
 * to step. The last test drives the builder and the tessellation past their limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "render/text/truetype/WzTrueTypeGlyph.h"

namespace
{
using Loop = std::vector<std::pair<double, double>>;

// A closed square loop; clockwise when `cw`.
Loop square(double x0, double y0, double size, bool cw)
{
    // The four corners run counter-clockwise with y upwards, and the loop is left open here;
    // glyphOf adds the closing point. Reversing also moves the start to (x0, y0 + size).
    Loop l = {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
    if (cw) std::reverse(l.begin(), l.end());
    return l;
}

// Fills the polygons alone and leaves the outline empty, which is enough for nestContours. The
// first point of a loop is repeated at its end and counted, so a square takes 5 entries and the
// loop after it starts at index 5. A loop must not be empty, since front() is read.
WzTrueTypeGlyph glyphOf(const std::vector<Loop>& loops)
{
    WzTrueTypeGlyph g;
    for (const Loop& l : loops)
    {
        for (const auto& [x, y] : l) g.polygons.points.emplace_back(x, y, 0.0);
        g.polygons.points.emplace_back(l.front().first, l.front().second, 0.0);
        g.polygons.counts.push_back(std::int32_t(l.size() + 1));
    }
    return g;
}

// The faces of a face list: (signed count, first index) per entry.
std::vector<std::pair<std::int32_t, std::int32_t>> facesOf(const std::vector<std::int32_t>& list)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> faces;
    for (std::size_t i = 0; i < list.size();)
    {
        const std::int32_t n = list[i];
        faces.emplace_back(n, list[i + 1]);
        // An entry is its count followed by that many point indices, and a negative count marks a
        // hole, so the step uses the absolute value. With {5, 0..4, -5, 5..9} the entries start at
        // 0 and 6, giving (5, 0) and (-5, 5).
        i += std::size_t(std::abs(n)) + 1;
    }
    return faces;
}

double distanceToSegment(double px, double py, const WzGePoint3d& a, const WzGePoint3d& b)
{
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len2 = dx * dx + dy * dy;
    // A segment of no length takes t = 0 and so measures to its single point, which the all-equal
    // quadratic below relies on. The clamp keeps the foot on the segment: for (0,0)-(10,0) and the
    // point (13,4), t = 1.3 becomes 1 and the distance is 5.
    double t = len2 > 0.0 ? ((px - a.x) * dx + (py - a.y) * dy) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (a.x + t * dx), py - (a.y + t * dy));
}

// The largest distance from the curve, sampled finely, to the polyline.
template <class Curve>
double worstChordError(Curve&& curve, const std::vector<WzGePoint3d>& poly)
{
    double worst = 0.0;
    for (int i = 0; i <= 2000; ++i)
    {
        const auto [x, y] = curve(i / 2000.0);
        // With fewer than two points in the polyline no segment replaces this value, so the result
        // is huge and the comparison fails instead of passing unmeasured.
        double best = 1e300;
        for (std::size_t k = 0; k + 1 < poly.size(); ++k) best = std::min(best, distanceToSegment(x, y, poly[k], poly[k + 1]));
        worst = std::max(worst, best);
    }
    return worst;
}
}  // namespace

TEST(TrueTypeGlyphNesting, HolesIslandsAndWindings)
{
    struct Case
    {
        const char* what;
        std::vector<Loop> loops;
        // Expected faces in order: signed count and first point index.
        std::vector<std::pair<std::int32_t, std::int32_t>> faces;
    };
    // The first two cases swap both windings and expect the same signs, so a hole is known by its
    // place and not by one fixed direction. The third expects {5, 5} before {-5, 0}: the outer
    // face comes ahead of its hole whatever the order of input.
    const std::vector<Case> cases = {
        {"ring: the inner loop is a hole", {square(0, 0, 10, true), square(3, 3, 4, false)}, {{5, 0}, {-5, 5}}},
        {"ring wound the other way round", {square(0, 0, 10, false), square(3, 3, 4, true)}, {{5, 0}, {-5, 5}}},
        {"hole listed before its outer loop", {square(3, 3, 4, false), square(0, 0, 10, true)}, {{5, 5}, {-5, 0}}},
        {"island inside a hole is an outer face",
         {square(0, 0, 30, true), square(5, 5, 20, false), square(10, 10, 10, true)},
         {{5, 0}, {-5, 5}, {5, 10}}},
        {"two separate loops", {square(0, 0, 10, true), square(20, 0, 5, true)}, {{5, 0}, {5, 5}}},
        {"zero-area loop is left out",
         {square(0, 0, 10, true), Loop{{20, 0}, {25, 0}, {30, 0}}},
         {{5, 0}}},
    };
    for (const Case& c : cases)
    {
        WzTrueTypeGlyph g = glyphOf(c.loops);
        nestContours(g);
        EXPECT_EQ(facesOf(g.faceList), c.faces) << c.what;
        std::uint32_t total = 0;
        // Summed from the counts as nestContours leaves them, not from the loops passed in.
        for (std::int32_t n : g.polygons.counts) total += std::uint32_t(n);
        EXPECT_EQ(g.vertexCount, total) << c.what;
    }
}

TEST(TrueTypeGlyphNesting, OverEightContoursOnlyHolesLookForParents)
{
    // One big loop, seven holes in it and, inside one more hole, a loop
    // wound like the big one: with more than 8 loops it stays an outer face
    // of its own; the holes belong to the big loop.
    std::vector<Loop> loops = {square(0, 0, 100, true)};
    // The holes start at x = 5, 17, ... 77 and are 8 wide, so neighbours stay 4 apart. With the
    // big loop and the last small square, which lies higher up at y = 50, there are nine loops,
    // one more than eight.
    for (int i = 0; i < 7; ++i) loops.push_back(square(5 + 12 * i, 5, 8, false));
    loops.push_back(square(40, 50, 3, true));
    WzTrueTypeGlyph g = glyphOf(loops);
    nestContours(g);
    const auto faces = facesOf(g.faceList);
    ASSERT_EQ(faces.size(), 9u);
    EXPECT_EQ(faces[0], std::make_pair(5, 0));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(faces[std::size_t(1 + i)], std::make_pair(-5, 5 * (1 + i))) << i;
    EXPECT_EQ(faces[8], std::make_pair(5, 40));
}

TEST(TrueTypeGlyphNesting, PointsOnEdgesCountAsInside)
{
    const std::vector<WzGePoint3d> sq = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 0}};
    struct Case
    {
        double x, y;
        bool inside;
    } cases[] = {{5, 5, true}, {0, 5, true}, {10, 5, true}, {5, 0, true}, {11, 5, false}, {-1, 5, false}, {5, 12, false}};
    for (const Case& c : cases)
        EXPECT_EQ(pointInContour(WzGePoint3d(c.x, c.y, 0), sq.data(), 5), c.inside) << c.x << "," << c.y;
    // The point equals the one vertex passed, yet a contour of a single point encloses nothing.
    EXPECT_FALSE(pointInContour(WzGePoint3d(0, 0, 0), sq.data(), 1));
}

TEST(TrueTypeGlyphFlattening, ChordsStayWithinTheDeviation)
{
    // In order: a large arch, a curve bulging just 0.0005 and so flatter than the finest
    // deviation, a lopsided curve, and one whose points coincide. The last must still yield two
    // points.
    struct Quad
    {
        WzGePoint3d p0, p1, p2;
    } quads[] = {{{0, 0, 0}, {500, 1000, 0}, {1000, 0, 0}},
                 {{0, 0, 0}, {1, 1e-3, 0}, {2, 0, 0}},
                 {{0, 0, 0}, {-300, 50, 0}, {10, 800, 0}},
                 {{5, 5, 0}, {5, 5, 0}, {5, 5, 0}}};
    for (double d : {2.0, 1.0, 0.04, 0.02})
        for (const Quad& q : quads)
        {
            std::vector<WzGePoint3d> pts;
            flattenQuadratic(q.p0, q.p1, q.p2, d, pts);
            ASSERT_GE(pts.size(), 2u);
            EXPECT_EQ(pts.front().x, q.p0.x);
            EXPECT_EQ(pts.back().y, q.p2.y);
            auto curve = [&](double t) {
                const double u = 1 - t;
                return std::make_pair(u * u * q.p0.x + 2 * u * t * q.p1.x + t * t * q.p2.x,
                                      u * u * q.p0.y + 2 * u * t * q.p1.y + t * t * q.p2.y);
            };
            // The small factor leaves room for rounding in the sampled distances.
            EXPECT_LE(worstChordError(curve, pts), d * 1.0001) << d;
        }
    // The control points pull to opposite sides, so the curve bends both ways and crosses y = 0 at
    // t = 0.5.
    const WzGePoint3d c[4] = {{0, 0, 0}, {0, 900, 0}, {1000, -900, 0}, {1000, 0, 0}};
    for (double d : {2.0, 0.5, 0.02})
    {
        std::vector<WzGePoint3d> pts;
        flattenCubic(c[0], c[1], c[2], c[3], d, pts);
        auto curve = [&](double t) {
            const double u = 1 - t, a = u * u * u, b = 3 * u * u * t, e = 3 * u * t * t, f = t * t * t;
            return std::make_pair(a * c[0].x + b * c[1].x + e * c[2].x + f * c[3].x,
                                  a * c[0].y + b * c[1].y + e * c[2].y + f * c[3].y);
        };
        EXPECT_LE(worstChordError(curve, pts), d * 1.0001) << d;
    }
}

TEST(TrueTypeGlyphOutline, CurvesCoarseAndExactForms)
{
    WzTrueTypeGlyph g;
    WzGlyphOutlineBuilder b(g.outline);
    // A lens: a line and a quadratic back, then a cubic contour.
    b.moveTo(WzGePoint3d(0, 0, 0));
    b.lineTo(WzGePoint3d(100, 0, 0));
    b.quadTo(WzGePoint3d(50, 100, 0), WzGePoint3d(0, 0, 0));
    b.moveTo(WzGePoint3d(200, 0, 0));
    b.cubicTo(WzGePoint3d(200, 90, 0), WzGePoint3d(300, 90, 0), WzGePoint3d(300, 0, 0));
    b.lineTo(WzGePoint3d(200, 0, 0));
    // Too short to enclose anything: dropped.
    b.moveTo(WzGePoint3d(500, 0, 0));
    b.lineTo(WzGePoint3d(501, 0, 0));
    b.close();
    ASSERT_TRUE(b.ok());
    EXPECT_EQ(g.outline.counts.size(), 2u);
    EXPECT_EQ(g.outline.curveStarts.size(), 1u);
    EXPECT_EQ(g.outline.cubicStarts.size(), 1u);

    coarsePolygons(g);
    ASSERT_EQ(g.polygons.counts.size(), 2u);
    // Quadratic: midpoints of its legs and its end; the cubic: 1/3, 2/3, end.
    const std::vector<WzGePoint3d>& p = g.polygons.points;
    // The quadratic runs from (100, 0) over (50, 100) to (0, 0), after the two points of the line,
    // so its leg midpoints (75, 50) and (25, 50) land at indices 2 and 3.
    EXPECT_EQ(p[2].x, 75.0);
    EXPECT_EQ(p[2].y, 50.0);
    EXPECT_EQ(p[3].x, 25.0);
    EXPECT_EQ(p[3].y, 50.0);
    // The first contour's count is the index at which the second begins.
    const std::size_t c0 = std::size_t(g.polygons.counts[0]);
    EXPECT_NEAR(p[c0 + 1].y, 60.0, 1e-9);  // 3 * (1/3)(2/3)^2 * 90 + 3 (1/3)^2 (2/3) * 90
    nestContours(g);
    EXPECT_EQ(facesOf(g.faceList).size(), 2u);

    // Works again from the curves kept in the outline, so the coarse polygons made above do not
    // limit its accuracy.
    ASSERT_TRUE(tessellateCurves(g, 0.02));
    EXPECT_GT(g.polygons.points.size(), 40u);
    EXPECT_EQ(g.deviation, 0.02);
    // No point repeats the one before it.
    for (std::size_t i = 1; i < g.polygons.points.size(); ++i)
        EXPECT_FALSE(g.polygons.points[i].x == g.polygons.points[i - 1].x &&
                     g.polygons.points[i].y == g.polygons.points[i - 1].y)
            << i;

    pathPolygons(g);
    ASSERT_EQ(g.pointTypes.size(), g.polygons.points.size());
    EXPECT_EQ(g.pointTypes.front(), 6);
    EXPECT_EQ(std::count(g.pointTypes.begin(), g.pointTypes.end(), 4), 6);
    EXPECT_EQ(std::count(g.pointTypes.begin(), g.pointTypes.end(), 3), 2);
}

TEST(TrueTypeGlyphOutline, CapsStopHostileOutlines)
{
    {
        WzTrueTypeGlyph g;
        WzGlyphOutlineBuilder b(g.outline);
        // Runs one contour past the cap. Three points are needed in each, because a two-point
        // contour is dropped, as the test above shows, and would not count.
        for (std::size_t i = 0; i <= kMaxGlyphContours && b.ok(); ++i)
        {
            b.moveTo(WzGePoint3d(0, 0, 0));
            b.lineTo(WzGePoint3d(1, 0, 0));
            b.lineTo(WzGePoint3d(1, 1, 0));
        }
        b.close();
        EXPECT_FALSE(b.ok());
    }
    {
        WzTrueTypeGlyph g;
        WzGlyphOutlineBuilder b(g.outline);
        b.moveTo(WzGePoint3d(0, 0, 0));
        for (std::size_t i = 0; i <= kMaxGlyphOutlinePoints && b.ok(); ++i) b.lineTo(WzGePoint3d(double(i + 1), double(i % 2), 0));
        EXPECT_FALSE(b.ok());
        EXPECT_LE(g.outline.points.size(), kMaxGlyphOutlinePoints);
    }
    {
        // Huge curves at a tiny deviation pass the flattening cap.
        WzTrueTypeGlyph g;
        WzGlyphOutlineBuilder b(g.outline);
        b.moveTo(WzGePoint3d(0, 0, 0));
        // With n equal steps the parametric chord error is |p0 - 2 p1 + p2| / (4 n^2). Here that
        // is about 2.8e9 / (4 n^2), so 0.02 needs some 188,000 chords for one curve, and there are
        // a hundred. The builder accepts them because the control points are few; the refusal must
        // come from the tessellation.
        for (int i = 0; i < 100; ++i) b.quadTo(WzGePoint3d(1e9, 1e9 * (i % 2 ? 1 : -1), 0), WzGePoint3d(0, 0, 0));
        b.lineTo(WzGePoint3d(1, 1, 0));
        b.close();
        ASSERT_TRUE(b.ok());
        EXPECT_FALSE(tessellateCurves(g, 0.02));
        EXPECT_TRUE(g.polygons.points.empty());
    }
}
