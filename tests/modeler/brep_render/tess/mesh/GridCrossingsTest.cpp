// Grid line crossings: one node where a u line meets a v line, segments
// split at it, ends of segments used as they are, and the pools sized for
// the grid before it is made.

#include <gtest/gtest.h>

#include "modeler/brep_render/tess/mesh/GridTestSupport.h"

namespace grid_crossings_test
{
using grid_test::GraphFixture;

struct Lines : GraphFixture
{
    Lines() : u(edges, nodes), v(edges, nodes), ends(edges, nodes) {}
    // A line of one segment from a to b.
    stEdge* line(GridLineGroups& g, WzGePoint2d a, WzGePoint2d b)
    {
        stEdge* e = edges.newEdge(node(a.x, a.y), node(b.x, b.y), 0);
        WzArray<stEdge*> l;
        l.append(e);
        g.lines.append(l);
        return e;
    }
    void cross() { crossGridLines(crossings, u, v, ends, edges, nodes, tess); }
    GridLineGroups u, v;
    GridEndList ends;
};

TEST(GridCrossingsTest, LinesCrossingInsideBothSegmentsShareOneNewNode)
{
    Lines fx;
    stEdge* su = fx.line(fx.u, {0.37, -1.0}, {0.37, 2.0});
    fx.line(fx.v, {-0.5, 0.81}, {1.5, 0.81});
    fx.cross();
    ASSERT_EQ(fx.crossings.length(), 1u);
    ASSERT_EQ(fx.crossings[0].length(), 1u);
    stNode* x = fx.crossings[0][0];
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->u, 0.37);
    EXPECT_EQ(x->v, 0.81);
    EXPECT_EQ(x->vertexIndex, kNoVertex);
    EXPECT_EQ(x->fanCount(), 4u);
    EXPECT_NE(x->findFanEdge(su->start == x ? su->end : su->start), nullptr);
    // The lines hold the parts past the crossing.
    EXPECT_TRUE(fx.u.lines[0][0]->isIncident(x));
    EXPECT_EQ(std::max(fx.u.lines[0][0]->start->v, fx.u.lines[0][0]->end->v), 2.0);
    EXPECT_EQ(std::max(fx.v.lines[0][0]->start->u, fx.v.lines[0][0]->end->u), 1.5);
}

TEST(GridCrossingsTest, ALineThroughASegmentEndUsesThatEndNode)
{
    // The u line runs in two segments meeting at v = 1; v lines at 0 (the
    // lower end of the first segment) and at 1 (its upper end, the lower end
    // of the second).
    Lines fx;
    stNode* a = fx.node(0.5, 0.0);
    stNode* b = fx.node(0.5, 1.0);
    stNode* c = fx.node(0.5, 2.0);
    WzArray<stEdge*> l;
    l.append(fx.edges.newEdge(a, b, 0));
    l.append(fx.edges.newEdge(b, c, 0));
    fx.u.lines.append(l);
    fx.line(fx.v, {0.0, 1e-11}, {1.0, 1e-11});
    fx.line(fx.v, {0.0, 1.0}, {1.0, 1.0});
    fx.cross();
    ASSERT_EQ(fx.crossings[0].length(), 2u);
    EXPECT_EQ(fx.crossings[0][0], a);
    EXPECT_EQ(fx.crossings[0][1], b);
    EXPECT_EQ(a->fanCount(), 3u); // its segment and the v line's two parts
    EXPECT_EQ(c->fanCount(), 1u);
}

TEST(GridCrossingsTest, WithoutLinesOfOneDirectionTheTableIsEmptyButThePoolsAreSized)
{
    Lines fx;
    for (int k = 0; k < 3; ++k) fx.line(fx.u, {0.1 * k, 0.0}, {0.1 * k, 1.0});
    fx.cross();
    EXPECT_EQ(fx.crossings.length(), 3u);
    EXPECT_EQ(fx.crossings[0].length(), 0u);
    // nU = 3, nV = 0: no node, (3 - 1)(0 + 1) edges at least.
    EXPECT_GE(fx.edges.nextSize(), 2);
    Lines grid;
    for (int k = 0; k < 40; ++k) grid.line(grid.u, {0.1 * k, 0.0}, {0.1 * k, 1.0});
    for (int k = 0; k < 30; ++k) grid.line(grid.v, {-1.0, 0.03 * k + 0.01}, {5.0, 0.03 * k + 0.01});
    grid.cross();
    EXPECT_GE(grid.nodes.nextSize(), 40 * 30);
    EXPECT_GE(grid.edges.nextSize(), 39 * 31 + 41 * 29);
    for (std::uint32_t i = 0; i < 40; ++i)
        for (std::uint32_t j = 0; j < 30; ++j)
        {
            const stNode* x = grid.crossings[i][j];
            ASSERT_NE(x, nullptr);
            EXPECT_NEAR(x->u, 0.1 * i, 1e-15);
            EXPECT_NEAR(x->v, 0.03 * j + 0.01, 1e-15);
            EXPECT_EQ(x->fanCount(), 4u);
        }
}
} // namespace grid_crossings_test
