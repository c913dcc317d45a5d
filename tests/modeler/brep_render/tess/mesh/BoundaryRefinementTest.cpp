// Boundary refinement: segments longer than a grid step are cut into equal
// pieces in the chains and the graph, pole sides keep the pole's vertex,
// seam twins are cut alike and linked, and hostile steps stay bounded.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/curves/WzGeLineSeg2d.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/mesh/GridTestSupport.h"
#include "modeler/brep_render/tess/mesh/wrBoundaryRefinementImpl.h"
#include "modeler/brep_render/tess/mesh/wrDomainGridImpl.h"

namespace boundary_refinement_test
{
using grid_test::GraphFixture;

// Every consecutive pair of the chain is joined by an edge of the graph.
void expectChainInGraph(const stLoop& l)
{
    for (std::uint32_t i = 0; i + 1 < l.nodes.length(); ++i)
    {
        if (l.nodes[i] == l.nodes[i + 1]) continue;
        EXPECT_TRUE(l.nodes[i]->hasFanEdgeTo(l.nodes[i + 1])) << i;
    }
}

TEST(BoundaryRefinementTest, LongSegmentsAreCutIntoEqualPiecesNoWiderThanAStep)
{
    struct Case
    {
        double du, step;
        std::uint32_t newNodes; // per long side
    };
    const Case cases[] = {{0.6, 0.25, 2}, {0.5, 0.25, 1}, {0.24, 0.25, 0}, {1.0 + 1e-9, 1.0, 1}};
    for (const Case& c : cases)
    {
        GraphFixture fx;
        fx.adapter.grid = wrParamGrid{0.0, 0.0, c.step, 10.0};
        // Two long sides of du along u, two short ones of 0.1 along v.
        // Binary-exact corners, so that the pieces of 0.5 are 0.25 exactly.
        stLoop& l = fx.loop({{0.25, 0.25}, {0.25, 0.375}, {0.25 + c.du, 0.375}, {0.25 + c.du, 0.25}});
        WzGeLineSeg2d scratch;
        ASSERT_TRUE(refineBoundary(fx.tess, fx.adapter, true, nullptr, scratch)) << c.du;
        ASSERT_EQ(l.nodes.length(), 4u + 2 * c.newNodes) << c.du;
        expectChainInGraph(l);
        const double piece = c.du / double(c.newNodes + 1);
        for (std::uint32_t i = 1; i <= c.newNodes; ++i)
        {
            EXPECT_NEAR(l.nodes[1 + i]->u - l.nodes[i]->u, piece, 1e-12) << c.du;
            EXPECT_EQ(l.nodes[1 + i]->v, 0.375);
            EXPECT_EQ(l.nodes[1 + i]->vertexIndex, kNoVertex);
        }
    }
}

TEST(BoundaryRefinementTest, SegmentsWithoutAnEdgeFailOnlyWhenTheyMustBeCut)
{
    for (const bool coincide : {true, false})
    {
        GraphFixture fx;
        fx.adapter.grid = wrParamGrid{0.0, 0.0, 0.25, 0.25};
        stNode* a = fx.node(0, 0);
        stNode* b = coincide ? fx.node(0, 0) : fx.node(1, 0);
        stNode* c = fx.node(0.1, 0.1);
        fx.edges.newEdge(b, c, 1);
        fx.edges.newEdge(c, a, 1);
        stLoop& l = fx.tess.appendLoop();
        for (stNode* n : {a, b, c}) l.nodes.append(n);
        WzGeLineSeg2d scratch;
        EXPECT_EQ(refineBoundary(fx.tess, fx.adapter, true, nullptr, scratch), coincide);
        if (coincide)
        {
            EXPECT_EQ(l.nodes.length(), 3u);
        }
    }
}

TEST(BoundaryRefinementTest, SegmentsAcrossASeamAndTheirTwinsGetLinkedNodesOnSharedPoints)
{
    // a-b at u = 0 and its twin b'-a' at u = 6 on the other side of a seam.
    GraphFixture fx;
    fx.adapter.grid = wrParamGrid{0.0, 0.0, 10.0, 0.25};
    fx.loop({{0, 0}, {0, 1}, {0.2, 1}, {0.2, 0}});
    fx.loop({{6, 1}, {6, 0}, {5.8, 0}, {5.8, 1}});
    stLoop& near = fx.tess.loops[0];
    stLoop& far = fx.tess.loops[1];
    stNode* a = near.nodes[0];
    stNode* b = near.nodes[1];
    stNode* a2 = far.nodes[1];
    stNode* b2 = far.nodes[0];
    for (auto [p, q] : {std::pair{a, a2}, std::pair{b, b2}})
    {
        stEdge* l = fx.edges.createEdgeBetween(p, q, 0);
        p->addLink(l);
        q->addLink(l);
    }
    WzGeLineSeg2d scratch;
    ASSERT_TRUE(refineBoundary(fx.tess, fx.adapter, true, nullptr, scratch));
    // dv = 1 over 0.25: 5 points, 3 new nodes on each side of each loop;
    // only the twins' nodes are evaluated.
    ASSERT_EQ(near.nodes.length(), 10u);
    ASSERT_EQ(far.nodes.length(), 10u);
    EXPECT_EQ(fx.points.length(), 3u);
    for (std::uint32_t k = 1; k <= 3; ++k)
    {
        stNode* n = near.nodes[k];
        stNode* t = far.nodes[4 - k];
        EXPECT_NEAR(n->v, 0.25 * k, 1e-12);
        EXPECT_NEAR(t->v, 0.25 * k, 1e-12);
        EXPECT_EQ(t->u, 6.0);
        EXPECT_TRUE(n->hasLinkTo(t));
        EXPECT_EQ(n->vertexIndex, t->vertexIndex);
        EXPECT_GE(n->vertexIndex, 0);
    }
    expectChainInGraph(near);
    expectChainInGraph(far);
}

TEST(BoundaryRefinementTest, APoleSideIsCutWithThePolesVertex)
{
    brep_mock::MockBody body;
    const int f = body.addFace();
    body.faceList[std::size_t(f)]->makeSurface = [] { return adapter_test::sphere(2.0); };
    WzBrFace face;
    face.setImplementation(body.faceList[std::size_t(f)]);
    std::unique_ptr<wrSurface> sphere(createWrSurface(face));
    ASSERT_TRUE(sphere);
    const wrRenderSettings settings = adapter_test::settingsOf(0.0, 15.0);
    sphere->renderSettings = &settings;
    GraphFixture fx;
    fx.tess.surface = sphere.get();
    const double lo = -adapter_test::kPi / 2;
    ASSERT_TRUE(sphere->isDegenerateSide(wrSurface::kUMinDegenerate));
    // Along the south pole (u = -pi/2) from longitude -3 to 3, then up and back.
    stLoop& l = fx.loop({{lo, -3.0}, {lo, 3.0}, {lo + 0.2, 3.0}, {lo + 0.2, -3.0}});
    l.nodes[0]->vertexIndex = 7;
    WzGeLineSeg2d scratch;
    ASSERT_TRUE(refineBoundary(fx.tess, *sphere, true, nullptr, scratch));
    std::uint32_t onPole = 0;
    for (std::uint32_t i = 1; i < l.nodes.length() && l.nodes[i]->u == lo && l.nodes[i]->v < 3.0; ++i)
    {
        EXPECT_EQ(l.nodes[i]->vertexIndex, 7);
        ++onPole;
    }
    EXPECT_GT(onPole, 2u);
    EXPECT_EQ(fx.points.length(), 0u); // no twin, nothing evaluated
}

TEST(BoundaryRefinementTest, HostileStepsSplitNothingOrAtMostTenThousandPieces)
{
    struct Case
    {
        double step;
        std::uint32_t length;
    };
    // A step at or below 1e-10 splits nothing; 1e-9 would make 1e9 pieces.
    const Case cases[] = {{1e-12, 4}, {1e-10, 4}, {1e-9, 4 + 2 * 9999}};
    for (const Case& c : cases)
    {
        GraphFixture fx;
        fx.adapter.grid = wrParamGrid{0.0, 0.0, c.step, 10.0};
        stLoop& l = fx.loop({{0, 0}, {0, 0.5}, {1, 0.5}, {1, 0}});
        WzGeLineSeg2d scratch;
        const std::uint64_t hits = refinementBudgetHits();
        ASSERT_TRUE(refineBoundary(fx.tess, fx.adapter, true, nullptr, scratch));
        EXPECT_EQ(l.nodes.length(), c.length) << c.step;
        EXPECT_EQ(refinementBudgetHits() - hits, c.step < 1e-9 ? 0u : 2u) << c.step;
    }
}
TEST(BoundaryRefinementTest, PiecesOverTheBudgetAreNotCutAgainWhereTheWalkMeetsThem)
{
    // The seam pair of the test above with a step of 1e-9 along v: a-b is
    // cut into the budget's 10,000 pieces of 1e-4 and its twin alike; the
    // far chain then walks the twin's pieces through the graph, and a later
    // pass meets every piece again. Cut again, each piece would make 10,000
    // more (1e8 nodes): the pools allow a few times what one cut needs.
    GraphFixture fx(std::uint64_t(1) << 17);
    fx.adapter.grid = wrParamGrid{0.0, 0.0, 10.0, 1e-9};
    fx.loop({{0, 0}, {0, 1}, {0.2, 1}, {0.2, 0}});
    fx.loop({{6, 1}, {6, 0}, {5.8, 0}, {5.8, 1}});
    stLoop& near = fx.tess.loops[0];
    stLoop& far = fx.tess.loops[1];
    for (auto [p, q] : {std::pair{near.nodes[0], far.nodes[1]}, std::pair{near.nodes[1], far.nodes[0]}})
    {
        stEdge* l = fx.edges.createEdgeBetween(p, q, 0);
        p->addLink(l);
        q->addLink(l);
    }
    WzGeLineSeg2d scratch;
    const std::uint64_t hits = refinementBudgetHits();
    ASSERT_TRUE(refineBoundary(fx.tess, fx.adapter, true, nullptr, scratch));
    // Both long sides of each loop have 9,999 new nodes: cut (three of
    // them) or walked as the twin's pieces (the fourth).
    EXPECT_EQ(near.nodes.length(), 4u + 2u * 9999u);
    EXPECT_EQ(far.nodes.length(), 4u + 2u * 9999u);
    EXPECT_EQ(refinementBudgetHits() - hits, 3u);
    EXPECT_EQ(fx.points.length(), 9999u);
    for (std::uint32_t k = 1; k <= 9999; k += 1111)
    {
        EXPECT_NEAR(near.nodes[k]->v, 1e-4 * k, 1e-12);
        EXPECT_TRUE(near.nodes[k]->hasLinkTo(far.nodes[10000 - k])) << k;
    }
    expectChainInGraph(near);
    expectChainInGraph(far);
}

TEST(BoundaryRefinementTest, AGridOverTheCrossingBudgetCutsToTheStepsItsLinesGet)
{
    // Squares whose grid would cross 1001 x 1001 or 1e12 x 1e12 lines: the
    // lines are laid at most 256 each way, and the boundary is cut to those
    // steps, not into a thousand or ten thousand pieces per side.
    struct Case
    {
        double side, step;
    };
    const Case cases[] = {{1.0, 1e-3}, {1e12, 1.0}};
    for (const Case& c : cases)
    {
        GraphFixture fx;
        fx.adapter.grid = wrParamGrid{0.0, 0.0, c.step, c.step};
        stLoop& l = fx.loop({{0, 0}, {0, c.side}, {c.side, c.side}, {c.side, 0}});
        WzGeLineSeg2d scratch;
        ASSERT_TRUE(refineBoundary(fx.tess, fx.adapter, true, nullptr, scratch));
        EXPECT_LE(l.nodes.length(), 4u * 257u) << c.side;
        EXPECT_GT(l.nodes.length(), 4u * 200u) << c.side;
        expectChainInGraph(l);
        GridLineGroups u(fx.edges, fx.nodes), v(fx.edges, fx.nodes);
        GridEndList ends(fx.edges, fx.nodes);
        fx.adapter.tessellate(fx.tess, u, v, ends);
        EXPECT_LE(double(u.lineCount()) * double(v.lineCount()), kMaxGridCrossings) << c.side;
    }
}
} // namespace boundary_refinement_test
