// Face loops assembled from runs of parameter points: the joins between runs
// by their NURBS flags, pole joins, closing, kind swaps, degenerate loop
// removal, and the loops of a box read back from its edge wires.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/surfaces/WzGePlane.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeWiresImpl.h"
#include "modeler/brep_render/tess/edges/wrFaceTableImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"

namespace face_loops_test
{
using namespace brep_mock;
using adapter_test::kPi;

// A face record on the adapter of one surface, in the isoline path (no pool
// indices, scratch points).
struct LoopsFixture
{
    explicit LoopsFixture(std::function<WzGeSurface*()> make)
    {
        const int f = body.addFace();
        body.faceList[std::size_t(f)]->makeSurface = std::move(make);
        face.setImplementation(body.faceList[std::size_t(f)]);
        adapter.reset(createWrSurface(face));
        tess = std::make_unique<wrFaceTess>(adapter.get(), &points, nullptr, &nodes);
    }
    void run(std::initializer_list<WzGePoint2d> pts, bool nurbs)
    {
        WzArray<WzGePoint2d> a;
        for (const WzGePoint2d& p : pts) a.append(p);
        tess->appendRun(a, nullptr, nurbs);
    }
    MockBody body;
    WzBrFace face;
    std::unique_ptr<wrSurface> adapter;
    WzArray<WzGePoint3d> points;
    stNodePool nodes;
    std::unique_ptr<wrFaceTess> tess;
};

TEST(FaceLoopsTest, PointsOnOneDegenerateSideArePoleJoined)
{
    // The test sphere's latitude u runs over [-pi/2, pi/2]: both u sides are poles.
    LoopsFixture fx([] { return adapter_test::sphere(2); });
    struct Case
    {
        const char* name;
        WzGePoint2d a, b;
        double t;
        bool joined;
    };
    const Case kCases[] = {
        {"south pole, two longitudes", {-kPi / 2, 0.3}, {-kPi / 2, 1.2}, 1e-8, true},
        {"north pole within t of the bound", {kPi / 2 - 5e-9, -2.0}, {kPi / 2, 2.5}, 1e-8, true},
        {"tolerance beyond their distance", {-kPi / 2, 0.3}, {-kPi / 2, 1.2}, 2.0, false},
        {"the same point", {-kPi / 2, 0.3}, {-kPi / 2, 0.3}, 1e-8, false},
        {"on the seam, not a pole", {0.1, -kPi}, {0.5, -kPi}, 1e-8, false},
        {"near the pole only", {-kPi / 2 + 1e-6, 0.3}, {-kPi / 2 + 1e-6, 1.2}, 1e-8, false},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fx.tess->poleJoined(c.a, c.b, c.t), c.joined);
    }
    LoopsFixture flat([] { return adapter_test::plane(); });
    EXPECT_FALSE(flat.tess->poleJoined({0, 0}, {0, 1}, 1e-8));
}

TEST(FaceLoopsTest, RunsJoinByTheirNurbsFlags)
{
    LoopsFixture fx([] { return adapter_test::plane(); });
    wrFaceTess& t = *fx.tess;
    // Three lines: each join keeps one node; the last end stays a separate
    // node at the place of the first.
    t.startLoop();
    fx.run({{0, 0}, {2, 0}}, false);
    fx.run({{2, 0}, {2, 1}}, false);
    fx.run({{2, 1}, {0, 0}}, false);
    t.closeLoop();
    ASSERT_EQ(t.loops[0].nodes.length(), 4u);
    EXPECT_NE(t.loops[0].nodes[3], t.loops[0].nodes[0]);
    EXPECT_TRUE(t.loops[0].nodes[3]->point().isEqualTo(t.loops[0].nodes[0]->point()));
    EXPECT_DOUBLE_EQ(loopSignedArea2(t.loops[0]), 2.0);

    // A NURBS edge then a line: the common node takes the line's point.
    t.startLoop();
    fx.run({{0, 0}, {1, 0}, {2, 1e-9}}, true);
    fx.run({{2, 0}, {2, 2}}, false);
    ASSERT_EQ(t.loops[1].nodes.length(), 4u);
    EXPECT_EQ(t.loops[1].nodes[2]->v, 0.0);
    // A line then a NURBS edge: the NURBS edge's first point is dropped.
    fx.run({{2, 2 + 1e-9}, {0, 2}}, true);
    ASSERT_EQ(t.loops[1].nodes.length(), 5u);
    EXPECT_EQ(t.loops[1].nodes[3]->v, 2.0);
    t.closeLoop();
    // First run NURBS, last run NURBS, ends at (0, 2): closed by identity.
    EXPECT_EQ(t.loops[1].nodes[t.loops[1].nodes.length() - 1], t.loops[1].nodes[0]);

    // Equal flags and different ends: in the isoline path the surface points
    // differ, so no bridge; the loop jumps to the run's second point.
    t.startLoop();
    fx.run({{0, 0}, {1, 0}}, false);
    fx.run({{1, 0.5}, {1, 1}}, false);
    ASSERT_EQ(t.loops[2].nodes.length(), 3u);
    EXPECT_EQ(t.loops[2].nodes[2]->v, 1.0);
}

TEST(FaceLoopsTest, KindSwapsAndDegenerateLoops)
{
    LoopsFixture fx([] { return adapter_test::plane(); });
    wrFaceTess& t = *fx.tess;
    // Box 2 x 0.5: t^2 = 2.5e-7, capped to 1e-7.
    t.startLoop();
    fx.run({{0, 0}, {2, 0}, {2, 0.5}, {0, 0.5}, {0, 0}}, false);
    t.closeLoop();
    t.startLoop(); // doubled area 1.5e-7: kept
    fx.run({{0.5, 0.1}, {0.5 + 1.5e-7, 0.1}, {0.5 + 1.5e-7, 1.1}, {0.5, 0.1}}, false);
    t.closeLoop();
    t.startLoop(); // doubled area 0.5e-7: removed
    fx.run({{0.5, 0.1}, {0.5 + 0.5e-7, 0.1}, {0.5 + 0.5e-7, 1.1}, {0.5, 0.1}}, false);
    t.closeLoop();
    t.startLoop(); // two nodes: removed
    fx.run({{1, 0.2}, {1.5, 0.2}}, false);
    t.closeLoop();
    EXPECT_NEAR(t.degenerateAreaTolerance(), 1e-7, 1e-20);
    t.loops[0].kind = 10;
    t.loops[1].kind = 0;
    EXPECT_FALSE(t.removeDegenerateLoops());
    ASSERT_EQ(t.loops.length(), 2u);
    t.swapLoopKinds();
    EXPECT_EQ(t.loops[0].kind, 9);
    EXPECT_EQ(t.loops[1].kind, 1);
    t.closeAllLoops();
    for (const stLoop& l : t.loops) EXPECT_EQ(l.nodes[l.nodes.length() - 1], l.nodes[0]);
}

TEST(FaceLoopsTest, BoxLoopsReadBackFromTheWiresEncloseTheFaces)
{
    MockBody body;
    buildBox(body, 2, 3, 5);
    for (MockFace* f : body.faceList)
    {
        const MockLoop* l = f->loops[0];
        WzGePoint3d p[3];
        for (int i = 0; i < 3; ++i)
        {
            const MockCoedge* c = l->coedges[std::size_t(i)];
            p[i] = (c->sense ? c->pEdge->pStart : c->pEdge->pEnd)->position;
        }
        const WzGeVector3d u = (p[1] - p[0]).normal();
        const WzGeVector3d n = u.crossProduct(p[2] - p[0]).normal();
        f->makeSurface = [=] { return new WzGePlane(p[0], u, n.crossProduct(u)); };
    }
    WzBrBrep brep;
    brep.setImplementation(&body);
    wrRenderSettings settings;
    wrFaceTable table;
    table.buildFaceTable(brep, &settings);
    WzArray<WzGePoint3d> pool;
    wrEdgeWires wires(pool);
    ASSERT_TRUE(wires.buildWires(brep, table, settings, nullptr));
    stNodePool nodes;
    double areas = 0;
    for (const auto& [key, info] : table.faces)
    {
        wrFaceTess t(info.surface.get(), &pool, nullptr, &nodes);
        ASSERT_TRUE(t.buildLoopsFromWires(info.face, wires));
        ASSERT_EQ(t.loops.length(), 1u);
        const stLoop& l = t.loops[0];
        ASSERT_EQ(l.nodes.length(), 5u);
        for (const stNode* node : l.nodes) EXPECT_NE(node->vertexIndex, kNoVertex);
        areas += std::fabs(loopSignedArea2(l)) / 2;
    }
    EXPECT_NEAR(areas, 2 * (2 * 3 + 3 * 5 + 2 * 5), 1e-9);

    // A loop of one vertex without its vertex-loop wire cannot be read back.
    MockBody apex;
    apex.addVertex(WzGePoint3d(1, 2, 3));
    const int f = apex.addFace();
    apex.addLoop(f, {{-1, true}});
    WzBrFace face;
    face.setImplementation(apex.faceList[0]);
    wrFaceTess t(table.faces.begin()->second.surface.get(), &pool, nullptr, &nodes);
    EXPECT_FALSE(t.buildLoopsFromWires(face, wires));
}
} // namespace face_loops_test
