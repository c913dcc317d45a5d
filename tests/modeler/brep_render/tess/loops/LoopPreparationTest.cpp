// Loop preparation: the repair steps with their tolerances from the loops'
// box, boundary edges and their kinds, the merge of coincident nodes and
// the outer-side marks of boundary edges.

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"

namespace loop_preparation_test
{
// Builds a wrFaceTess over a mock face's surface adapter, sharing one node pool, edge pool and
// point array with the test. Each test adds loops by hand, calls single preparation steps
// directly, then reads the results from tess->loops and the fans of the nodes.
struct PrepFixture
{
    explicit PrepFixture(std::function<WzGeSurface*()> make)
    {
        const int f = body.addFace();
        // The surface maker and the face binding come first because the adapter is created from
        // the face.
        body.faceList[std::size_t(f)]->makeSurface = std::move(make);
        face.setImplementation(body.faceList[std::size_t(f)]);
        adapter.reset(createWrSurface(face));
        tess = std::make_unique<wrFaceTess>(adapter.get(), &points, &edges, &nodes);
    }
    // Leaves the loop open; tests that need a closed one append nodes[0] themselves. The tests
    // finish with the returned reference before appending another loop and index tess->loops
    // afterwards.
    stLoop& loop(std::initializer_list<WzGePoint2d> pts)
    {
        stLoop& l = tess->appendLoop();
        for (const WzGePoint2d& p : pts)
        {
            stNode* n = nodes.allocate();
            n->u = p.x;
            n->v = p.y;
            l.nodes.append(n);
        }
        return l;
    }
    brep_mock::MockBody body;
    WzBrFace face;
    std::unique_ptr<wrSurface> adapter;
    WzArray<WzGePoint3d> points;
    stNodePool nodes;
    stEdgePool edges;
    // Declared last so that it is destroyed first, before the adapter, points and pools whose
    // addresses it was given.
    std::unique_ptr<wrFaceTess> tess;
};

TEST(LoopPreparationTest, SamplingUsesTheBoxTolerancesAndDropsShortLoops)
{
    PrepFixture fx([] { return adapter_test::plane(); });
    // The box 2 x 0.5: coincidence step 5e-6.
    fx.loop({{0, 0}, {2, 0}, {2, 4e-6}, {2, 0.5}, {0, 0.5}});
    fx.loop({{0.5, 0.1}, {1, 0.1}});
    // The 6e-6 gap exceeds the 5e-6 step, so all four nodes stay; the 4e-6 gap in the first loop
    // is below it and costs that loop one of its five.
    fx.loop({{0.2, 0.2}, {0.4, 0.2}, {0.4, 0.2 + 6e-6}, {0.4, 0.4}});
    fx.tess->sampleLoops(false, nullptr, false);
    ASSERT_EQ(fx.tess->loops.length(), 2u);
    EXPECT_EQ(fx.tess->loops[0].nodes.length(), 4u);
    // Index 1 is the third loop added, since the two-point loop is gone.
    EXPECT_EQ(fx.tess->loops[1].nodes.length(), 4u);
    EXPECT_EQ(fx.tess->loops[0].kind, 1);
}

TEST(LoopPreparationTest, BoundaryEdgesTakeTheLoopKind)
{
    PrepFixture fx([] { return adapter_test::plane(); });
    stLoop& a = fx.loop({{0, 0}, {1, 0}, {1, 1}});
    // Repeating the same node pointer makes the closing side an ordinary consecutive pair.
    a.nodes.append(a.nodes[0]);
    a.kind = 1;
    stNode* n0 = a.nodes[0];
    stNode* n1 = a.nodes[1];
    // This edge exists beforehand with another kind: it must be reused and its kind overwritten,
    // not doubled.
    stEdge* old = fx.edges.newEdge(n0, n1, 7);
    stLoop& b = fx.loop({{3, 0}, {4, 0}, {4, 1}});
    b.nodes.append(b.nodes[0]);
    b.kind = 10;
    fx.tess->connectLoopEdges();
    EXPECT_EQ(old->kind, 1);
    EXPECT_EQ(n0->findFanEdge(n1), old);
    const stLoop& sb = fx.tess->loops[1];
    for (std::uint32_t i = 0; i + 1 < sb.nodes.length(); ++i)
    {
        const stEdge* e = sb.nodes[i]->findFanEdge(sb.nodes[i + 1]);
        ASSERT_NE(e, nullptr);
        // Loop kind 10 gives edge kind 0, while kind 1 above gave 1.
        EXPECT_EQ(e->kind, 0);
    }
    // One edge to the second node and the closing one to the first.
    EXPECT_EQ(fx.tess->loops[0].nodes[2]->fanCount(), 2u);
}

TEST(LoopPreparationTest, CoincidentNodesMergeAndTheWrapDropsTheLeadingEntry)
{
    PrepFixture fx([] { return adapter_test::plane(); });
    stLoop& l = fx.loop({{0, 0}, {1, 0}, {1, 0}, {1, 1}});
    stNode* a = l.nodes[0];
    stNode* b = l.nodes[1];
    stNode* b2 = l.nodes[2];
    stNode* c = l.nodes[3];
    l.nodes.append(a);
    fx.tess->connectLoopEdges(); // b-b' coincide: no edge; b'-c made
    stNode* x = fx.nodes.allocate();
    x->u = 5;
    x->v = 5;
    // An edge outside the loop, to show that the merge moves the whole fan of b2 to b.
    stEdge* outside = fx.edges.newEdge(b2, x, 1);
    fx.tess->mergeCoincidentNodes();
    const stLoop& m = fx.tess->loops[0];
    // The entries a, b, b2, c, a lose b2 and the leading a; the side a-b is now the step from the
    // last entry to the first.
    ASSERT_EQ(m.nodes.length(), 3u);
    EXPECT_EQ(m.nodes[0], b);
    EXPECT_EQ(m.nodes[1], c);
    EXPECT_EQ(m.nodes[2], a);
    EXPECT_TRUE(b2->removed);
    EXPECT_EQ(b2->fanCount(), 0u);
    EXPECT_TRUE(outside->isIncident(b));
    EXPECT_NE(b->findFanEdge(c), nullptr);
    EXPECT_NE(b->findFanEdge(x), nullptr);

    // Boundary sides: a loop whose nodes all have two fan edges starts at the
    // first entry; every edge gets its flag on one and the same side.
    PrepFixture tri([] { return adapter_test::plane(); });
    stLoop& t = tri.loop({{0, 0}, {2, 0}, {1, 1.5}});
    t.nodes.append(t.nodes[0]);
    tri.tess->connectLoopEdges();
    tri.tess->mergeCoincidentNodes();
    markBoundarySides(tri.tess->loops);
    const stLoop& tl = tri.tess->loops[0];
    int forward = 0, backward = 0;
    // The merge removed the repeated closing entry, so three entries remain and the modulo pairs
    // the last with the first.
    for (std::uint32_t i = 0; i < tl.nodes.length(); ++i)
    {
        stNode* f = tl.nodes[i];
        stNode* g = tl.nodes[(i + 1) % tl.nodes.length()];
        const stEdge* e = f->findFanEdge(g);
        ASSERT_NE(e, nullptr);
        forward += e->directionFlag(f);
        backward += e->directionFlag(g);
    }
    // Either side is accepted, but a mix such as 2 and 1 fails.
    EXPECT_TRUE((forward == 3 && backward == 0) || (forward == 0 && backward == 3)) << forward << " " << backward;
}
} // namespace loop_preparation_test
