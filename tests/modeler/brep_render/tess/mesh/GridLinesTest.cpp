// Grid lines as graph edges: runs of edges per line value, the boundary
// edges of their ends, the snapping of the ends onto boundary vertices, and
// the triangulation of one closed region.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "modeler/brep_render/tess/mesh/GridTestSupport.h"
#include "modeler/brep_render/tess/mesh/wrGridLinesImpl.h"
#include "modeler/brep_render/tess/mesh/wrRegionTriangulationImpl.h"

namespace grid_lines_test
{
using grid_test::GraphFixture;

stLoop regionOf(std::initializer_list<stNode*> nodes)
{
    stLoop r;
    for (stNode* n : nodes) r.nodes.append(n);
    return r;
}

TEST(GridLinesTest, ARegionOfThreeCollinearNodesMakesNothing)
{
    GraphFixture fx;
    stNode* a = fx.node(0, 0);
    stNode* b = fx.node(0.5, 0.5);
    stNode* c = fx.node(1, 1);
    fx.triangles.setLogicalLength(0);
    triangulateRegion(regionOf({a, b, c}), fx.triangles, fx.edges);
    EXPECT_EQ(fx.triangles.length(), 0u);
    EXPECT_EQ(a->fanCount() + b->fanCount() + c->fanCount(), 0u);
}

TEST(GridLinesTest, TriangleSidesReuseBoundaryEdgesAndNewSidesAreNeverWalked)
{
    GraphFixture fx;
    // A quadrilateral cell with a non-square shape; one side exists already.
    stNode* a = fx.node(0.1, 0.2);
    stNode* b = fx.node(1.3, 0.1);
    stNode* c = fx.node(1.1, 1.4);
    stNode* d = fx.node(-0.2, 0.9);
    stEdge* ab = fx.edges.newEdge(a, b, 1);
    ab->usedBackward = true;
    triangulateRegion(regionOf({a, b, c, d}), fx.triangles, fx.edges);
    ASSERT_EQ(fx.triangles.length(), 2u);
    EXPECT_NEAR(fx.triangleArea(), 1.3, 1e-12); // the cell's shoelace area
    // The existing side keeps its flags and gains one triangle.
    EXPECT_FALSE(ab->usedForward);
    EXPECT_TRUE(ab->usedBackward);
    EXPECT_NE(ab->triangle1, -1);
    EXPECT_EQ(ab->triangle2, -1);
    // The diagonal carries both triangles; new sides are walked on both sides.
    int withTwo = 0;
    for (stNode* n : {a, b, c, d})
        for (stEdge* e : n->fan)
        {
            if (e == ab) continue;
            EXPECT_TRUE(e->usedForward && e->usedBackward);
            if (e->triangle1 != -1 && e->triangle2 != -1) ++withTwo;
        }
    EXPECT_EQ(withTwo, 2); // the diagonal, seen from both of its ends
}

TEST(GridLinesTest, StrokesOfOneValueWithin1e10ShareAGroup)
{
    GraphFixture fx;
    GridLineGroups groups(fx.edges, fx.nodes);
    WzArray<WzGeHatchSegment2d> strokes;
    strokes.append({WzGePoint2d(0.5, 0.0), WzGePoint2d(0.5, 1.0)});
    strokes.append({WzGePoint2d(0.5 + 5e-11, 2.0), WzGePoint2d(0.5 + 5e-11, 3.0)});
    strokes.append({WzGePoint2d(0.75, 0.0), WzGePoint2d(0.75, 3.0)});
    gridLinesToEdges(groups, strokes, 0);
    ASSERT_EQ(groups.lineCount(), 2u);
    EXPECT_EQ(groups.lines[0].length(), 2u);
    EXPECT_EQ(groups.lines[1].length(), 1u);
    const stEdge* e = groups.lines[1][0];
    EXPECT_EQ(e->start->v, 0.0);
    EXPECT_EQ(e->end->v, 3.0);
    EXPECT_EQ(e->start->vertexIndex, kNoVertex);
    EXPECT_TRUE(e->start->hasFanEdgeTo(e->end));
}

// A grid end on the bottom edge of a clockwise square, near its left corner;
// a second loop may put a point into the triangle towards a corner.
struct SnapFixture : GraphFixture
{
    SnapFixture()
    {
        const stLoop& outer = loop({{0, 0}, {0, 4}, {4, 4}, {4, 0}});
        end = node(1.0, 0.0);
        far = node(1.0, 2.0);
        edges.newEdge(end, far, 0);
        ends = std::make_unique<GridEndList>(edges, nodes);
        ends->ends.append(end);
        // The bottom side runs from (4, 0) to (0, 0).
        ends->boundaryEdges.append(outer.nodes[3]->findFanEdge(outer.nodes[0]));
    }
    // Through the loop array: adding a loop may move the records.
    stNode* corner(int k) { return tess.loops[0].nodes[std::uint32_t(k)]; }
    stNode* end;
    stNode* far;
    std::unique_ptr<GridEndList> ends;
};

TEST(GridLinesTest, AGridEndSnapsToTheNearerCornerUnlessThatTriangleHoldsALoopPoint)
{
    struct Case
    {
        const char* what;
        std::vector<WzGePoint2d> blocker;
        int target; // loop position of the expected target, -1 none
    };
    const Case cases[] = {
        {"free", {}, 0},
        {"nearer blocked", {{0.3, 0.5}, {0.4, 0.6}, {0.3, 0.7}}, 3},
        {"both blocked", {{0.3, 0.5}, {1.5, 0.5}, {0.9, 0.3}}, -1},
    };
    for (const Case& c : cases)
    {
        SnapFixture fx;
        if (!c.blocker.empty())
        {
            stLoop& hole = fx.tess.appendLoop();
            for (const WzGePoint2d& p : c.blocker) hole.nodes.append(fx.node(p.x, p.y));
        }
        stEdge* gridEdge = fx.end->fan[0];
        snapGridEnds(*fx.ends, fx.tess.loops, fx.edges, fx.nodes);
        EXPECT_TRUE(fx.end->removed) << c.what;
        if (c.target < 0)
        {
            EXPECT_TRUE(gridEdge->removed) << c.what;
            EXPECT_TRUE(fx.far->removed) << c.what;
            continue;
        }
        stNode* t = fx.corner(c.target);
        EXPECT_FALSE(gridEdge->removed) << c.what;
        EXPECT_TRUE(gridEdge->isIncident(t)) << c.what;
        EXPECT_EQ(t->findFanEdge(fx.far), gridEdge) << c.what;
        EXPECT_EQ(fx.far->findFanEdge(t), gridEdge) << c.what;
    }
}

TEST(GridLinesTest, AnEndSnappingOntoAnEdgeOfTheSameDirectionIsHandedOnOrDropped)
{
    // The grid edge E-F runs up the left side from (0, 1): snapped to the
    // corner (0, 0) it would overlap the side (0,0)-(0,4) as far as F.
    SnapFixture fx;
    fx.end->u = 0.0;
    fx.end->v = 1.0;
    fx.far->u = 0.0;
    fx.far->v = 4.0; // F is the corner (0, 4) itself
    fx.ends->boundaryEdges[0] = fx.corner(0)->findFanEdge(fx.corner(1));
    snapGridEnds(*fx.ends, fx.tess.loops, fx.edges, fx.nodes);
    EXPECT_TRUE(fx.end->removed);
    // The side of the loop is the only edge between the two corners.
    std::uint32_t between = 0;
    for (stEdge* e : fx.corner(0)->fan)
        if (e->isIncident(fx.corner(1)) || e->isIncident(fx.far)) ++between;
    EXPECT_EQ(between, 1u);
}
} // namespace grid_lines_test
