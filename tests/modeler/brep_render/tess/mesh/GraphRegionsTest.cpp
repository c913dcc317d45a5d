// Closed regions of the node graph: both sides of every edge are walked,
// broken walks give their sides back, removed start nodes are skipped in
// the node sets only, and triangles are shared across seam twins.

#include <gtest/gtest.h>

#include "modeler/brep_render/tess/mesh/GridTestSupport.h"

namespace graph_regions_test
{
using grid_test::GraphFixture;

std::uint32_t walkedSides(const stNode* n)
{
    std::uint32_t k = 0;
    for (const stEdge* e : n->fan) k += (e->usedForward ? 1 : 0) + (e->usedBackward ? 1 : 0);
    return k;
}

TEST(GraphRegionsTest, ASquareCellGivesItsInsideAndItsOutsideFromAnyCorner)
{
    for (int start = 0; start < 4; ++start)
    {
        GraphFixture fx;
        stNode* c[4] = {fx.node(0, 0), fx.node(1, 0), fx.node(1, 1), fx.node(0, 1)};
        for (int k = 0; k < 4; ++k) fx.edges.newEdge(c[k], c[(k + 1) % 4], 0);
        WzArray<stLoop> regions;
        walkRegionsFrom(c[start], regions);
        for (int k = 0; k < 4; ++k) walkRegionsFrom(c[k], regions);
        ASSERT_EQ(regions.length(), 2u) << start;
        for (const stLoop& r : regions)
        {
            EXPECT_EQ(r.nodes.length(), 4u);
            EXPECT_EQ(r.nodes[3], c[start]);
        }
        // One walk runs counter-clockwise (the cell), the other clockwise.
        EXPECT_LT(loopSignedArea2(regions[0]) * loopSignedArea2(regions[1]), 0.0);
        EXPECT_TRUE(c[start]->isVisited());
    }
}

TEST(GraphRegionsTest, AnIsolatedEdgeIsOneRegionOfTwoNodes)
{
    GraphFixture fx;
    stNode* a = fx.node(0.3, 0.7);
    stNode* b = fx.node(2.1, -0.4);
    fx.edges.newEdge(a, b, 0);
    WzArray<stLoop> regions;
    walkRegionsFrom(a, regions);
    ASSERT_EQ(regions.length(), 1u);
    ASSERT_EQ(regions[0].nodes.length(), 2u);
    EXPECT_EQ(regions[0].nodes[0], b);
    EXPECT_EQ(regions[0].nodes[1], a);
    // A node without edges only gets its mark.
    stNode* lone = fx.node(5, 5);
    walkRegionsFrom(lone, regions);
    EXPECT_EQ(regions.length(), 1u);
    EXPECT_TRUE(lone->isVisited());
}

TEST(GraphRegionsTest, ABrokenWalkGivesBackAllButItsFirstSide)
{
    // A triangle whose side c-a was walked from c already: the walk from a
    // goes a-b, b-c and stops at c.
    GraphFixture fx;
    stNode* a = fx.node(0, 0);
    stNode* b = fx.node(2, 0.5);
    stNode* c = fx.node(0.5, 1.7);
    stEdge* ab = fx.edges.newEdge(a, b, 0);
    stEdge* bc = fx.edges.newEdge(b, c, 0);
    stEdge* ca = fx.edges.newEdge(c, a, 0);
    ca->usedForward = true;
    ca->usedBackward = true; // keeps the walk from a along c-a out
    WzArray<stLoop> regions;
    walkRegionsFrom(a, regions);
    EXPECT_EQ(regions.length(), 0u);
    EXPECT_TRUE(ab->usedForward);  // the first side stays walked
    EXPECT_FALSE(bc->usedForward); // given back
    EXPECT_EQ(walkedSides(c), 2u);
}

TEST(GraphRegionsTest, RemovedNodesAreSkippedInTheNodeSetsButNotInTheLoops)
{
    GraphFixture fx;
    stNode* a = fx.node(0, 0);
    stNode* b = fx.node(1, 0.2);
    fx.edges.newEdge(a, b, 0);
    a->setRemoved();
    WzArray<WzArray<stNode*>> sets;
    WzArray<stNode*> row;
    row.append(nullptr);
    row.append(a);
    sets.append(row);
    buildRegions(sets, fx.tess.loops, fx.triangles, fx.edges);
    EXPECT_FALSE(a->isVisited());
    stLoop& l = fx.tess.appendLoop();
    l.nodes.append(a);
    buildRegions(sets, fx.tess.loops, fx.triangles, fx.edges);
    EXPECT_TRUE(a->isVisited());
    EXPECT_EQ(fx.triangles.length(), 0u); // a two-node region has no area
}

// Two copies of one mesh edge across a seam: n-o on one side, m-s on the
// other, n~m and o~s twins.
struct SeamCopies : GraphFixture
{
    SeamCopies()
    {
        n = node(0, 0);
        o = node(0, 1);
        m = node(6, 0);
        s = node(6, 1);
        e1 = edges.newEdge(n, o, 1);
        e2 = edges.newEdge(m, s, 1);
        link(n, m);
        link(o, s);
        stLoop& t = triangles[triangles.append()];
        t.nodes.append(n);
        t.nodes.append(o);
        t.nodes.append(node(0.5, 0.5));
    }
    void link(stNode* a, stNode* b)
    {
        stEdge* l = edges.createEdgeBetween(a, b, 0);
        a->addLink(l);
        b->addLink(l);
    }
    stNode *n, *o, *m, *s;
    stEdge *e1, *e2;
};

TEST(GraphRegionsTest, SeamCopiesOfAnEdgeGetEachOthersTriangleInTheirFreeSlots)
{
    struct Case
    {
        const char* what;
        std::int32_t e1a, e1b, e2a, e2b;
        std::int32_t want1a, want1b, want2a, want2b;
    };
    const Case cases[] = {
        {"one each", 0, -1, 7, -1, 0, 7, 0, 7},
        {"second slot", -1, 0, -1, 7, 0, 7, 0, 7},
        {"first full", 0, 3, 7, -1, 0, 3, 7, -1},
        // The twin already has two triangles: they stay.
        {"twin full", 0, -1, 7, 8, 0, 7, 7, 8},
    };
    for (const Case& c : cases)
    {
        SeamCopies fx;
        fx.e1->setTriangles(c.e1a, c.e1b);
        fx.e2->setTriangles(c.e2a, c.e2b);
        shareTrianglesAcrossLinks(fx.triangles);
        EXPECT_EQ(fx.e1->triangle1, c.want1a) << c.what;
        EXPECT_EQ(fx.e1->triangle2, c.want1b) << c.what;
        EXPECT_EQ(fx.e2->triangle1, c.want2a) << c.what;
        EXPECT_EQ(fx.e2->triangle2, c.want2b) << c.what;
    }
}
} // namespace graph_regions_test
