// The NURBS trimmed grid: the cell tree by flatness and length, boundary
// segments stored on the side of the cell the face lies on and cut at split
// lines, leaves traced and triangulated or filled whole by the inside test,
// the ray test, and hostile boxes within the leaf budget.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/brep_render/tess/mesh/wrTrimGridImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"

namespace trim_grid_test
{
// Runs the trimmed grid from a parameter box to a triangle mesh and compares the mesh area, mostly
// on planes, with the area the loops enclose. Building splits the box into a tree of cells,
// boundary segments are then stored in the leaves, and the output step turns leaves into faces and
// points, so the calls have to come in that order. The loops are also passed to the output step,
// which decides by them whether a leaf without segments is filled. Faces are records of four
// integers, the count 3 and three indices into the points.
wrRenderSettings gridSettings()
{
    wrRenderSettings s;
    // Far longer than the ordinary boxes of these tests, so flatness decides their splits; only
    // the box of width 1e300 goes past it.
    s.maxEdgeLength = 10000.0;
    s.surfaceDeviation = 0.1;
    return s;
}

WzArray<WzGePoint2d> loopOf(std::initializer_list<WzGePoint2d> pts)
{
    WzArray<WzGePoint2d> l;
    for (const WzGePoint2d& p : pts) l.append(p);
    return l;
}

wrGridPoint boundaryPoint(const WzGePoint2d& p)
{
    wrGridPoint g;
    g.uv = p;
    g.onBoundary = true;
    return g;
}

// The loops inserted as the shaded driver does: every segment from point
// k + 1 back to point k, reversed for loops of negative area.
void insertLoops(wrTrimGrid& grid, const WzArray<WzArray<WzGePoint2d>>& loops)
{
    for (const WzArray<WzGePoint2d>& l : loops)
    {
        // Walking a counter-clockwise loop backwards makes it clockwise, which puts its inside on
        // the right, where the face is expected. The hole around (0.5, 0.55) has area -0.06 and is
        // passed as reversed. An area of NaN compares false and counts as not reversed.
        const bool reversed = loopSignedArea(l) < 0.0;
        const std::uint32_t n = l.length();
        for (std::uint32_t k = 0; k < n; ++k)
            grid.addBoundarySegment(boundaryPoint(l[(k + 1) % n]), boundaryPoint(l[k]), reversed, 0);
    }
}

double meshArea(const WzArray<std::int32_t>& faces, const WzArray<wrGridPoint>& pts)
{
    double sum = 0.0;
    // The step is one record of four integers, and the bound k + 3 keeps an incomplete last record
    // from being read past the end.
    for (std::uint32_t k = 0; k + 3 < faces.length(); k += 4)
    {
        EXPECT_EQ(faces[k], 3);
        const WzGePoint2d& a = pts[std::uint32_t(faces[k + 1])].uv;
        const WzGePoint2d& b = pts[std::uint32_t(faces[k + 2])].uv;
        const WzGePoint2d& c = pts[std::uint32_t(faces[k + 3])].uv;
        sum += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) * 0.5;
    }
    return sum;
}

struct PlaneGrid
{
    PlaneGrid() : plane(WzGePoint3d(1, 2, 3), WzGeVector3d(0.6, 0.8, 0), WzGeVector3d(0, 0, 1)), grid(plane) {}
    void build(double ua, double ub, double va, double vb)
    {
        grid.build(WzGeInterval(ua, ub, 1e-12), WzGeInterval(va, vb, 1e-12), settings);
    }
    void output()
    {
        // Both arrays are emptied first, since the indices in the faces count from the start of
        // the points.
        faces.setLogicalLength(0);
        points.setLogicalLength(0);
        grid.output(faces, points, loops);
    }
    // Has to stay above the grid, because members are constructed in order of declaration and the
    // grid is constructed from the plane.
    WzGePlane plane;
    wrTrimGrid grid;
    wrRenderSettings settings = gridSettings();
    WzArray<WzArray<WzGePoint2d>> loops;
    WzArray<std::int32_t> faces;
    WzArray<wrGridPoint> points;
};

TEST(TrimGridTest, AFlatSmallBoxWithItsOwnLoopIsOneCutLeafOfTwoTriangles)
{
    PlaneGrid g;
    g.build(0, 2, 0, 1);
    EXPECT_EQ(g.grid.cells.length(), 1u);
    EXPECT_EQ(g.grid.points.length(), 4u);
    g.loops.append(loopOf({{0, 0}, {2, 0}, {2, 1}, {0, 1}}));
    insertLoops(g.grid, g.loops);
    // All four sides lie on the border of the only cell, and each is kept because the face is on
    // the cell's side of it.
    EXPECT_EQ(g.grid.cells[0].segments.length(), 4u);
    g.output();
    // Two records of four integers; both triangles draw on the same four points.
    EXPECT_EQ(g.faces.length(), 8u);
    EXPECT_EQ(g.points.length(), 4u);
    EXPECT_NEAR(meshArea(g.faces, g.points), 2.0, 1e-12);
    for (const wrGridPoint& p : g.points) EXPECT_FALSE(p.hasPoint);
}

TEST(TrimGridTest, ASegmentOnASplitLineIsStoredOnlyWhereTheFaceLiesOnItsRight)
{
    PlaneGrid g;
    g.build(0, 1, 0, 1);
    // The arguments are the cell, the direction (0 for u) and the value. The result is the index
    // of the first child, so cell 1 is the low-u half and cell 2 the high-u half.
    ASSERT_EQ(g.grid.splitCell(0, 0, 0.5), 1);
    // Upwards along u = 0.5: the face (on the right) is the high-u cell.
    g.grid.addBoundarySegment(boundaryPoint({0.5, 0.1}), boundaryPoint({0.5, 0.9}), false, 0);
    EXPECT_EQ(g.grid.cells[1].segments.length(), 0u);
    EXPECT_EQ(g.grid.cells[2].segments.length(), 1u);
    // Across the split line: cut there, the cut point no boundary point.
    g.grid.addBoundarySegment(boundaryPoint({0.2, 0.3}), boundaryPoint({0.8, 0.6}), false, 0);
    // The line u = 0.5 is met halfway between 0.2 and 0.8, so v there is 0.3 + 0.5 * 0.3 = 0.45.
    // The low cell keeps the part from the start to the cut, and the high cell gets the rest as
    // its second segment.
    const wrTrimGridCell& low = g.grid.cells[1];
    ASSERT_EQ(low.vertices.length(), 2u);
    EXPECT_TRUE(low.vertices[0].onBoundary);
    EXPECT_FALSE(low.vertices[1].onBoundary);
    EXPECT_NEAR(low.vertices[1].uv.x, 0.5, 1e-15);
    EXPECT_NEAR(low.vertices[1].uv.y, 0.45, 1e-15);
    EXPECT_EQ(low.outSegment[0], 0);
    EXPECT_EQ(g.grid.cells[2].segments.length(), 2u);
    // A split on the border changes nothing.
    const std::uint32_t points = g.grid.points.length();
    // A value within 5e-11 of a border would cut off a sliver. The refusal gives -1, and the cell
    // stays a leaf with no points added.
    EXPECT_EQ(g.grid.splitCell(1, 0, 5e-11), -1);
    EXPECT_EQ(g.grid.splitCell(1, 1, 1.0 - 5e-11), -1);
    EXPECT_EQ(g.grid.points.length(), points);
    EXPECT_TRUE(g.grid.cells[1].isLeaf());
}

TEST(TrimGridTest, AHoleInsideOneLeafIsTriangulatedAgainstTheCellRectangle)
{
    PlaneGrid g;
    g.build(0, 1, 0, 1);
    // Only the clockwise hole: the leaf's segments all come reversed.
    g.loops.append(loopOf({{0.4, 0.4}, {0.4, 0.7}, {0.6, 0.7}, {0.6, 0.4}}));
    insertLoops(g.grid, g.loops);
    WzArray<WzArray<wrGridPoint>> traced;
    EXPECT_TRUE(g.grid.cells[0].traceLoops(traced));
    // The hole never touches the border of the cell, so the rectangle has to be supplied as a loop
    // of its own, and it comes first.
    ASSERT_EQ(traced.length(), 2u);
    EXPECT_EQ(traced[0].length(), 4u);
    EXPECT_EQ(traced[0][0].uv.x, 0.0);
    EXPECT_EQ(traced[0][1].uv.y, 1.0); // clockwise: up the left side first
    g.output();
    EXPECT_NEAR(meshArea(g.faces, g.points), 1.0 - 0.2 * 0.3, 1e-12);
}

TEST(TrimGridTest, UncutLeavesAreFilledByTheWindingOfTheirCentres)
{
    struct Case
    {
        const char* what;
        std::vector<std::vector<WzGePoint2d>> loops;
        std::uint32_t triangles; // of the two leaves with centres (1, 2) and (3, 2)
    };
    // A filled leaf gives two triangles, so 4 means both leaves, 2 one and 0 none. In the
    // clockwise case (3, 2) lies within the loop and is still left empty, since a loop of that
    // winding encloses no face.
    const Case cases[] = {
        {"outer with a hole at (3, 2)",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{2.5, 1.5}, {2.5, 2.5}, {3.5, 2.5}, {3.5, 1.5}}},
         2},
        {"centre on a counter-clockwise loop", {{{1, 0}, {4, 0}, {4, 4}, {1, 4}}}, 4},
        {"centre on a clockwise loop", {{{1, 0}, {1, 4}, {4, 4}, {4, 0}}}, 0},
        {"a hole left of both centres",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0.2, 1}, {0.2, 3}, {0.8, 3}, {0.8, 1}}},
         4},
        {"a hole above both centres",
         {{{0, 0}, {4, 0}, {4, 4}, {0, 4}}, {{0.5, 3}, {0.5, 3.5}, {3.5, 3.5}, {3.5, 3}}},
         4},
    };
    for (const Case& c : cases)
    {
        PlaneGrid g;
        g.build(0, 4, 0, 4);
        ASSERT_EQ(g.grid.splitCell(0, 0, 2.0), 1);
        for (const auto& l : c.loops)
        {
            WzArray<WzGePoint2d> a;
            for (const WzGePoint2d& p : l) a.append(p);
            g.loops.append(a);
        }
        // No segments were inserted, so neither leaf is cut and the loops alone decide.
        g.output();
        EXPECT_EQ(g.faces.length() / 4, c.triangles) << c.what;
    }
}

TEST(TrimGridTest, TheRayCountsSegmentsByTheirLowerEnd)
{
    struct Case
    {
        WzGePoint2d a, b, c;
        bool crosses, on;
    };
    // The ray runs from the third point towards larger u. A segment starting at the ray's height
    // counts and one ending there does not, so two segments that meet on the ray are counted once.
    // In the last case v = 0 is reached at u = 0.3 - 0.4 = -0.1, behind the start.
    const Case cases[] = {
        {{1, -1}, {1, 1}, {0, 0}, true, false},
        {{1, 0}, {1, 1}, {0, 0}, true, false},
        {{1, -1}, {1, 0}, {0, 0}, false, false},
        {{1, 0}, {2, 0}, {0, 0}, false, false},
        {{-1, -1}, {1, 1}, {0, 0}, false, true},
        {{0.3, -2}, {-0.7, 3}, {0, 0}, false, false}, // passes left of the point
    };
    const WzGeTolerance tol(1e-10, 1e-10);
    for (const Case& c : cases)
    {
        // Reset for each case, so a hit from an earlier segment can't carry over.
        bool on = false;
        EXPECT_EQ(rayCrossesSegment(c.a, c.b, c.c, on, tol), c.crosses) << c.a.x << "," << c.a.y;
        EXPECT_EQ(on, c.on) << c.a.x << "," << c.a.y;
    }
    EXPECT_DOUBLE_EQ(loopSignedArea(loopOf({{0, 0}, {2, 0}, {2, 1}})), 1.0);
    EXPECT_EQ(loopSignedArea(WzArray<WzGePoint2d>()), 0.0);
}

TEST(TrimGridTest, ACurvedSurfaceIsSplitUntilFlatAndTheMeshCoversTheLoop)
{
    // A cylinder of radius 2: the cells are split across the angle until the
    // bulge is within 0.1; a quadrilateral loop with a hole. Leaves whose hole
    // segments part them in two pieces keep both pieces.
    const WzGeCylinder cylinder(2.0, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                WzGeInterval(0, 3), -3.14159265358979, 3.14159265358979);
    wrTrimGrid grid(cylinder);
    const wrRenderSettings s = gridSettings();
    grid.build(WzGeInterval(-1.5, 1.5, 1e-12), WzGeInterval(0, 3, 1e-12), s);
    // An arc of angle a on radius 2 bulges by 2(1 - cos(a / 2)): about 0.139 for 0.75 but 0.035
    // for 0.375. The full angle of 3 is therefore far from flat enough.
    EXPECT_GT(grid.cells.length(), 8u);
    for (const wrTrimGridCell& c : grid.cells)
    {
        // The array also holds the cells that were split, and those needn't be flat.
        if (!c.isLeaf()) continue;
        const WzGeInterval cu(c.umin, c.umax, 1e-12), cv(c.vmin, c.vmax, 1e-12);
        EXPECT_EQ(splitDirection(cylinder, cu, cv, s), -1);
    }
    WzArray<WzArray<WzGePoint2d>> loops;
    loops.append(loopOf({{-1.2, 0.3}, {1.3, 0.2}, {1.1, 2.7}, {-1.0, 2.5}}));
    loops.append(loopOf({{-0.3, 1.0}, {-0.2, 1.8}, {0.4, 1.6}, {0.5, 1.1}}));
    insertLoops(grid, loops);
    WzArray<std::int32_t> faces;
    WzArray<wrGridPoint> points;
    grid.output(faces, points, loops);
    // The hole runs clockwise and its area is negative, so the sum is a difference: 5.405 - 0.455
    // = 4.95. The area is taken in parameters, so the curvature has no part in it.
    const double want = loopSignedArea(loops[0]) + loopSignedArea(loops[1]);
    EXPECT_NEAR(meshArea(faces, points), want, 1e-9);
}

TEST(TrimGridTest, SegmentEndsWithinTheToleranceShareTheirLeafVertex)
{
    PlaneGrid g;
    g.build(0, 1, 0, 1);
    wrTrimGridCell& leaf = g.grid.cells[0];
    const double nan = std::nan("");
    struct Case
    {
        WzGePoint2d p;
        std::int32_t vertex;
    };
    // The first vertex stored that is the point, whichever side in u it lies.
    const Case cases[] = {
        {{0.5, 0.5}, 0},
        {{0.5 + 1.6e-10, 0.5}, 1},
        {{0.5 + 0.8e-10, 0.5}, 0}, // within the tolerance of both
        {{0.5 - 0.5e-10, 0.5}, 0},
        {{0.5, 0.5 + 0.5e-10}, 0},
        {{0.5 + 2.2e-10, 0.5}, 1},
        {{nan, 0.5}, 2},
        {{nan, 0.5}, 3},
        {{0.5, HUGE_VAL}, 4},
        {{0.2, 0.7}, 5},
        {{0.2, 0.7}, 5},
    };
    for (const Case& c : cases)
    {
        wrGridPoint p;
        p.uv = c.p;
        EXPECT_EQ(leaf.findOrAddVertex(p), c.vertex) << c.p.x << " " << c.p.y;
    }
    EXPECT_EQ(leaf.vertices.length(), 6u);
    // One entry per vertex, so both arrays have to grow together.
    EXPECT_EQ(leaf.outSegment.length(), 6u);
}

TEST(TrimGridTest, AHostileBoxStopsAtTheLeafBudget)
{
    const WzGePlane plane(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0));
    wrTrimGrid grid(plane, 1024);
    // The counter belongs to the class and keeps its value between grids, so only the difference
    // counts.
    const std::uint64_t stops = wrTrimGrid::leafBudgetStops;
    // Halving 1e300 a thousand times over the leaves still can't bring the cells near the length
    // limit, so the budget has to end the splitting.
    grid.build(WzGeInterval(0, 1e300, 1e-12), WzGeInterval(0, 1e-300, 1e-12), gridSettings());
    EXPECT_EQ(grid.budgetStops, 1u);
    EXPECT_EQ(wrTrimGrid::leafBudgetStops - stops, 1u);
    // Each split turns one leaf into two, so a tree of n leaves has 2n - 1 cells, at most 2047
    // here.
    EXPECT_LE(grid.cells.length(), 2u * 1024u);
    WzArray<WzArray<WzGePoint2d>> loops;
    loops.append(loopOf({{0, 0}, {1e300, 0}, {1e300, 1e-300}, {0, 1e-300}}));
    insertLoops(grid, loops);
    WzArray<std::int32_t> faces;
    WzArray<wrGridPoint> points;
    grid.output(faces, points, loops);
    for (const wrGridPoint& p : points) EXPECT_TRUE(std::isfinite(p.uv.x) && std::isfinite(p.uv.y));
    // The cast to unsigned turns a negative index into a huge one, so this single comparison
    // checks both ends of the range.
    for (std::uint32_t k = 0; k < faces.length(); k += 4)
        for (int j = 1; j <= 3; ++j) EXPECT_LT(std::uint32_t(faces[k + std::uint32_t(j)]), points.length());
}
TEST(TrimGridTest, NonFiniteBoxesAndLoopPointsGiveFiniteOutput)
{
    const double nan = std::nan("");
    PlaneGrid g;
    g.build(0, nan, 0, 1);
    EXPECT_EQ(g.grid.cells.length(), 1u); // nothing to judge flatness by
    // The NaN reaches the output by two ways, through the inserted segments and through the loops
    // used for the inside test.
    g.loops.append(loopOf({{0, 0}, {nan, 0}, {1, 1}}));
    insertLoops(g.grid, g.loops);
    g.output();
    for (std::uint32_t k = 0; k < g.faces.length(); k += 4)
        for (std::uint32_t j = 1; j <= 3; ++j) EXPECT_LT(std::uint32_t(g.faces[k + j]), g.points.length());
}
} // namespace trim_grid_test
