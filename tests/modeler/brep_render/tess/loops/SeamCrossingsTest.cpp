// Seam cuts of a face's loops: a circle around a cylinder gets an exit node
// on one seam side and an entry node on the other, joined by a twin edge;
// a point already on the seam is used itself; reversing flips directions.

#include <gtest/gtest.h>

#include <cmath>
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
#include "modeler/brep_render/tess/loops/wrSeamContextImpl.h"

namespace seam_crossings_test
{
using adapter_test::kPi;

struct CylinderFace
{
    CylinderFace()
    {
        const int f = body.addFace();
        body.faceList[std::size_t(f)]->makeSurface = [] { return adapter_test::cylinder(2); };
        face.setImplementation(body.faceList[std::size_t(f)]);
        adapter.reset(createWrSurface(face));
        tess = std::make_unique<wrFaceTess>(adapter.get(), &points, &edges, &nodes);
        wrLoopRepair::makeSurfaceDomain(*adapter, domain);
        angular = domain.closedU ? 0 : 1;
    }
    // A loop given as (angle, height) pairs.
    void loop(std::initializer_list<std::pair<double, double>> pts)
    {
        stLoop& l = tess->appendLoop();
        for (const auto& [angle, h] : pts)
        {
            stNode* n = nodes.allocate();
            (angular == 0 ? n->u : n->v) = angle;
            (angular == 0 ? n->v : n->u) = h;
            l.nodes.append(n);
        }
    }
    double angleOf(const stNode* n) const { return angular == 0 ? n->u : n->v; }
    brep_mock::MockBody body;
    WzBrFace face;
    std::unique_ptr<wrSurface> adapter;
    WzArray<WzGePoint3d> points;
    stNodePool nodes;
    stEdgePool edges;
    std::unique_ptr<wrFaceTess> tess;
    SurfaceDomain domain;
    int angular = 0;
};

TEST(SeamCrossingsTest, ACircleAroundACylinderIsCutOnBothSeamSides)
{
    CylinderFace fx;
    ASSERT_TRUE(fx.domain.closedU || fx.domain.closedV);
    const double lo = fx.angular == 0 ? fx.domain.uMin : fx.domain.vMin;
    const double hi = fx.angular == 0 ? fx.domain.uMax : fx.domain.vMax;
    // Increasing angle, across the seam between 0.9 hi and 0.9 lo.
    fx.loop({{0.1, 1.0}, {0.9 * hi, 1.0}, {0.9 * lo, 1.0}, {-0.1, 1.0}});
    wrSeamContext seams(&fx.edges, fx.nodes, *fx.adapter, fx.points);
    ASSERT_TRUE(seams.registerSeamCrossings(*fx.tess, 0));
    const stLoop& l = fx.tess->loops[0];
    EXPECT_EQ(l.flag, 1);
    ASSERT_EQ(l.nodes.length(), 6u);
    EXPECT_EQ(fx.angleOf(l.nodes[2]), hi);
    EXPECT_EQ(fx.angleOf(l.nodes[3]), lo);
    // The twin edge joins the cut's two nodes in their links, not their fans.
    ASSERT_EQ(l.nodes[2]->linkCount(), 1u);
    EXPECT_EQ(l.nodes[2]->linkAt(0), l.nodes[3]->linkAt(0));
    EXPECT_EQ(l.nodes[2]->fanCount(), 0u);
    wrSideCrossings& exitSide = seams.side(fx.angular == 0 ? wrSeamContext::kRight : wrSeamContext::kTop);
    wrSideCrossings& entrySide = seams.side(fx.angular == 0 ? wrSeamContext::kLeft : wrSeamContext::kBottom);
    ASSERT_EQ(exitSide.crossings.length(), 1u);
    ASSERT_EQ(entrySide.crossings.length(), 1u);
    EXPECT_EQ(exitSide.crossings[0].pointRef, ~2);
    EXPECT_EQ(entrySide.crossings[0].pointRef, 3);
    EXPECT_EQ(seams.crossingIds[0][2], exitSide.crossings[0].id);
    EXPECT_EQ(seams.crossingIds[0][3], entrySide.crossings[0].id);
    const std::int32_t before = exitSide.crossings[0].direction;
    seams.reverseCrossings();
    EXPECT_EQ(exitSide.crossings[0].direction, -before);
}

TEST(SeamCrossingsTest, APointOnTheSeamIsItsOwnExitNode)
{
    CylinderFace fx;
    const double lo = fx.angular == 0 ? fx.domain.uMin : fx.domain.vMin;
    const double hi = fx.angular == 0 ? fx.domain.uMax : fx.domain.vMax;
    fx.loop({{0.1, 2.0}, {hi, 2.0}, {0.9 * lo, 2.0}, {-0.1, 2.0}});
    wrSeamContext seams(nullptr, fx.nodes, *fx.adapter, fx.points);
    ASSERT_TRUE(seams.registerSeamCrossings(*fx.tess, 0));
    const stLoop& l = fx.tess->loops[0];
    ASSERT_EQ(l.nodes.length(), 5u);
    EXPECT_EQ(fx.angleOf(l.nodes[2]), lo);
    EXPECT_EQ(l.nodes[1]->linkCount(), 0u); // no edge pool: no twin edge
}
TEST(SeamCrossingsTest, ABandOfTwoCirclesIsAssembledIntoOneLoop)
{
    for (bool triangulate : {false, true})
    {
        SCOPED_TRACE(triangulate);
        CylinderFace fx;
        const double lo = fx.angular == 0 ? fx.domain.uMin : fx.domain.vMin;
        const double hi = fx.angular == 0 ? fx.domain.uMax : fx.domain.vMax;
        const double h0 = -1.0, h1 = 3.0;
        // Angle as u: the bottom circle runs to smaller angles, the top one to
        // larger; with the angle as v the other way round.
        const double s = fx.angular == 0 ? -1.0 : 1.0;
        fx.loop({{s * 0.5, h0}, {s * 2.0, h0}, {s * 0.9 * hi, h0}, {-s * 0.9 * hi, h0}, {-s * 2.0, h0}, {-s * 0.5, h0}});
        fx.loop({{-s * 0.5, h1}, {-s * 2.0, h1}, {-s * 0.9 * hi, h1}, {s * 0.9 * hi, h1}, {s * 2.0, h1}, {s * 0.5, h1}});
        for (std::uint32_t i = 0; i < 2; ++i)
        {
            stLoop& l = fx.tess->loops[i];
            l.nodes.append(l.nodes[0]);
        }
        wrSeamContext seams(&fx.edges, fx.nodes, *fx.adapter, fx.points);
        ASSERT_TRUE(seams.registerSeamCrossings(*fx.tess, 0));
        ASSERT_TRUE(seams.registerSeamCrossings(*fx.tess, 1));
        seams.sortSides();
        ASSERT_TRUE(seams.addDomainCorners(*fx.tess));
        seams.sortSides();
        if (triangulate) fx.tess->connectLoopEdges();
        ASSERT_TRUE(seams.assembleSeamLoops(*fx.tess, triangulate));
        ASSERT_EQ(fx.tess->loops.length(), 1u);
        const stLoop& band = fx.tess->loops[0];
        EXPECT_NEAR(std::fabs(loopSignedArea2(band)) / 2, (h1 - h0) * (hi - lo), 1e-9);
        EXPECT_GE(band.nodes.length(), 14u);
    }

    // A walk that never meets its start is bounded: a crossing whose partner
    // is missing fails the face.
    CylinderFace fx;
    const double hi = fx.angular == 0 ? fx.domain.uMax : fx.domain.vMax;
    fx.loop({{0.5, 0}, {0.9 * hi, 0}, {-0.9 * hi, 0}, {-0.5, 0}});
    wrSeamContext seams(nullptr, fx.nodes, *fx.adapter, fx.points);
    ASSERT_TRUE(seams.registerSeamCrossings(*fx.tess, 0));
    seams.sortSides();
    EXPECT_FALSE(seams.assembleSeamLoops(*fx.tess, false));
}
// A torus face without loops covers its whole domain: adding the corners
// makes one loop of kind 10 round them, closed by node identity, whose four
// corners are one surface point and share one vertex index, and the face's
// parameter box becomes the domain's.
TEST(SeamCrossingsTest, ATorusWithoutLoopsGetsOneCornerLoop)
{
    brep_mock::MockBody body;
    const int f = body.addFace();
    body.faceList[std::size_t(f)]->makeSurface = [] { return adapter_test::torus(5, 1.5); };
    WzBrFace face;
    face.setImplementation(body.faceList[std::size_t(f)]);
    const std::unique_ptr<wrSurface> adapter(createWrSurface(face));
    ASSERT_TRUE(adapter);
    WzArray<WzGePoint3d> points;
    stNodePool nodes;
    wrFaceTess tess(adapter.get(), &points, nullptr, &nodes);
    SurfaceDomain d;
    wrLoopRepair::makeSurfaceDomain(*adapter, d);
    ASSERT_TRUE(d.closedU && d.closedV);
    // A box taken while the face had a loop without points (sampling then
    // drops it) is not the box of the corner loop.
    tess.appendLoop();
    const wrLoopBox empty = tess.parameterBox();
    EXPECT_EQ(empty.umax - empty.umin, 0.0);
    tess.loops.removeAt(0);
    wrSeamContext seams(nullptr, nodes, *adapter, points);
    seams.sortSides();
    ASSERT_TRUE(seams.addDomainCorners(tess));
    ASSERT_EQ(tess.loops.length(), 1u);
    const wrLoopBox box = tess.parameterBox();
    EXPECT_EQ(box.umin, d.uMin);
    EXPECT_EQ(box.umax, d.uMax);
    EXPECT_EQ(box.vmin, d.vMin);
    EXPECT_EQ(box.vmax, d.vMax);
    const stLoop& corners = tess.loops[0];
    EXPECT_EQ(corners.kind, 10);
    ASSERT_EQ(corners.nodes.length(), 5u);
    EXPECT_EQ(corners.nodes[0], corners.nodes[4]);
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_NE(corners.nodes[i], corners.nodes[(i + 1) % 4]);
        EXPECT_EQ(corners.nodes[i]->vertexIndex, corners.nodes[0]->vertexIndex);
        const double u = corners.nodes[i]->u, v = corners.nodes[i]->v;
        EXPECT_TRUE(u == d.uMin || u == d.uMax) << u;
        EXPECT_TRUE(v == d.vMin || v == d.vMax) << v;
    }
    EXPECT_NEAR(std::fabs(loopSignedArea2(corners)) / 2, (d.uMax - d.uMin) * (d.vMax - d.vMin), 1e-9);
    EXPECT_EQ(points.length(), 1u);
    // Assembly keeps it: nothing was cut.
    seams.sortSides();
    ASSERT_TRUE(seams.assembleSeamLoops(tess, false));
    ASSERT_EQ(tess.loops.length(), 1u);
    EXPECT_EQ(tess.loops[0].kind, 10);
}
} // namespace seam_crossings_test
