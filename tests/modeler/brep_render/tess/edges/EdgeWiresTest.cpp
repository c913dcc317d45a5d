// Edge wires of mock bodies: each edge sampled once into shared pool points,
// the sample counts the faces call for, every use's (u,v) on its own surface,
// the seam split of a circle on a cylinder, and the point limit.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGePlane.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep_render/tess/edges/wrEdgeWiresImpl.h"
#include "modeler/brep_render/tess/edges/wrFaceTableImpl.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/wrRenderSettings.h"

namespace edge_wires_test
{
using namespace brep_mock;
constexpr double kPi = 3.14159265358979323846;

struct WiredBody
{
    bool wire(const wrRenderSettings& s)
    {
        settings = s;
        brep.setImplementation(&body);
        table.buildFaceTable(brep, &settings);
        return wires.buildWires(brep, table, settings, nullptr);
    }
    const wrEdgeWire& wireOf(int e)
    {
        WzBrEdge edge;
        edge.setImplementation(body.edgeList[std::size_t(e)]);
        const wrEdgeWire* w = wires.findWire(edge);
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // Every mapped point of every use lies on its face's surface at its pool point.
    void expectUsesOnSurfaces()
    {
        for (const auto& [key, w] : wires.wires)
        {
            for (const wrWireFaceUse& use : w.faceUses)
            {
                ASSERT_EQ(use.uvPoints.size(), w.pointCount());
                for (std::size_t k = 0; k < w.pointCount(); ++k)
                {
                    WzGePoint3d x;
                    evalSurfacePoint(x, use.faceInfo->surface->geSurface(), use.uvPoints[k]);
                    EXPECT_LT(x.distanceTo(pool[w.pointIndices[k]]), 1e-6) << "point " << k;
                }
            }
        }
    }
    MockBody body;
    WzBrBrep brep;
    wrRenderSettings settings;
    wrFaceTable table;
    WzArray<WzGePoint3d> pool;
    wrEdgeWires wires{pool};
};

TEST(EdgeWiresTest, StraightEdgesOfABoxShareTwoPoolPoints)
{
    WiredBody b;
    buildBox(b.body, 2, 3, 5);
    for (MockFace* f : b.body.faceList)
    {
        // The plane through the face's first three vertices.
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
    ASSERT_TRUE(b.wire(wrRenderSettings()));
    ASSERT_EQ(b.wires.wires.size(), 12u);
    for (int e = 0; e < 12; ++e)
    {
        SCOPED_TRACE(e);
        const wrEdgeWire& w = b.wireOf(e);
        ASSERT_EQ(w.pointCount(), 2u);
        EXPECT_EQ(w.faceUses.size(), 2u);
        EXPECT_NE(w.pointIndices[0], w.pointIndices[1]);
    }
    // Each edge sampled once: two points per edge in the pool.
    EXPECT_EQ(b.pool.length(), 24u);
    b.expectUsesOnSurfaces();
}

// A disc: one planar face bounded by one full circle in a tilted plane.
void buildDisc(MockBody& body, double radius)
{
    const WzGeVector3d normal = WzGeVector3d(0.2, -0.7, 0.6).normal();
    const WzGeVector3d ref = normal.perpVector().normal();
    const WzGePoint3d centre(1, 2, -3);
    auto circle = std::make_shared<WzGeEllipArc3d>(centre, ref, normal.crossProduct(ref), radius, radius);
    const int v = body.addVertex(circle->evalPoint(0.0));
    const int e = body.addEdge(v, v, kEllipArc3d, circle);
    const int f = body.addFace();
    body.faceList[std::size_t(f)]->makeSurface = [=] {
        return new WzGePlane(centre, ref, normal.crossProduct(ref));
    };
    body.addLoop(f, {{e, true}});
    body.linkPartners();
}

TEST(EdgeWiresTest, CirclesBetweenPlanesTakeTheSettingsCountOfAtLeastSix)
{
    struct Case
    {
        std::int32_t count;
        std::size_t points;
    };
    for (const Case c : {Case{3, 6}, Case{10, 10}, Case{6, 6}})
    {
        SCOPED_TRACE(c.count);
        WiredBody b;
        buildDisc(b.body, 2.5);
        wrRenderSettings s;
        s.edgeSampleCount = c.count;
        ASSERT_TRUE(b.wire(s));
        const wrEdgeWire& w = b.wireOf(0);
        ASSERT_EQ(w.pointCount(), c.points);
        EXPECT_NEAR(w.params.front(), 0.0, 1e-12);
        EXPECT_DOUBLE_EQ(w.params.back(), 2 * kPi);
        for (std::size_t k = 1; k < w.pointCount(); ++k)
            EXPECT_NEAR(w.params[k] - w.params[k - 1], 2 * kPi / double(c.points - 1), 1e-12);
        b.expectUsesOnSurfaces();
    }
    // Adaptive sampling follows the curve's own deviation.
    WiredBody b;
    buildDisc(b.body, 2.5);
    ASSERT_TRUE(b.wire(wrRenderSettings()));
    EXPECT_GE(b.wireOf(0).pointCount(), 3u);
    b.expectUsesOnSurfaces();
}

// The cylinder band with its face on a cylinder whose seam is at u = +-pi,
// so that the circles, starting at angle 0, cross it halfway.
void buildBand(MockBody& body, double radius, double height)
{
    buildCylinderBand(body, radius, height);
    body.faceList[0]->makeSurface = [=] {
        return new WzGeCylinder(radius, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                WzGeInterval(0, height), -kPi, kPi);
    };
}

TEST(EdgeWiresTest, CirclesOnACylinderAreSplitAtTheSeamOnOneSharedPoint)
{
    WiredBody b;
    buildBand(b.body, 1.5, 4.0);
    ASSERT_TRUE(b.wire(wrRenderSettings()));
    b.expectUsesOnSurfaces();
    const WzGeCylinder cylinder(1.5, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                WzGeInterval(0, 4.0), -kPi, kPi);
    WzGeInterval iu, iv;
    cylinder.getEnvelope(iu, iv);
    const int angular = iu.length() > 6 ? 0 : 1;
    const double period = 2 * kPi;
    for (int e : {0, 2})
    {
        SCOPED_TRACE(e);
        const wrEdgeWire& w = b.wireOf(e);
        // Refined beyond the six starting points, one use (the band's loop).
        EXPECT_GT(w.pointCount(), 6u);
        ASSERT_EQ(w.faceUses.size(), 1u);
        const auto& uv = w.faceUses[0].uvPoints;
        int seamSplits = 0;
        for (std::size_t k = 1; k < w.pointCount(); ++k)
        {
            const double d = std::fabs((angular == 0 ? uv[k].x - uv[k - 1].x : uv[k].y - uv[k - 1].y));
            if (w.pointIndices[k] == w.pointIndices[k - 1] && std::fabs(d - period) < 1e-9) ++seamSplits;
            else EXPECT_LT(d, kPi / 2) << "a jump across the seam at " << k;
        }
        EXPECT_EQ(seamSplits, 1);
    }
    // The seam line keeps its two ends: two uses of the one face, told apart
    // by their coedges.
    const wrEdgeWire& seam = b.wireOf(1);
    EXPECT_EQ(seam.pointCount(), 2u);
    ASSERT_EQ(seam.faceUses.size(), 2u);
    EXPECT_NE(seam.faceUses[0].coedge, seam.faceUses[1].coedge);
}

// The band's seam line is 2.5 axial step limits long: halving at parameter
// midpoints gives four equal pieces, and both uses of the line get the new
// points at the same positions.
TEST(EdgeWiresTest, APieceOfTwoAndAHalfStepsIsHalvedIntoFour)
{
    WiredBody b;
    const double h = 2.5;
    buildBand(b.body, 1.5, h);
    wrRenderSettings s;
    s.maxEdgeLength = 1.0;
    ASSERT_TRUE(b.wire(s));
    b.expectUsesOnSurfaces();
    const wrEdgeWire& seam = b.wireOf(1);
    ASSERT_EQ(seam.pointCount(), 5u);
    ASSERT_EQ(seam.faceUses.size(), 2u);
    for (std::size_t k = 0; k < 5; ++k)
    {
        const WzGePoint3d& p = b.pool[seam.pointIndices[k]];
        EXPECT_NEAR(p.z, h * double(k) / 4.0, 1e-9) << k;
        EXPECT_NEAR(p.x, 1.5, 1e-9);
        EXPECT_NEAR(p.y, 0.0, 1e-9);
    }
    // The two uses differ only where the seam puts them: each runs along its
    // own side with the same axial parameters.
    const auto& a = seam.faceUses[0].uvPoints;
    const auto& c = seam.faceUses[1].uvPoints;
    for (std::size_t k = 1; k < 5; ++k)
    {
        EXPECT_NEAR(std::fabs(a[k].x - a[k - 1].x) + std::fabs(a[k].y - a[k - 1].y),
                    std::fabs(c[k].x - c[k - 1].x) + std::fabs(c[k].y - c[k - 1].y), 1e-9);
    }
}

TEST(EdgeWiresTest, AWireBeyondThePointLimitFailsTheBody)
{
    WiredBody b;
    buildBand(b.body, 1.5, 4.0);
    wrRenderSettings s;
    // Steps of a millionth of a degree need far more than the limit.
    s.maxNormalAngle = 1e-6;
    EXPECT_FALSE(b.wire(s));
}
TEST(EdgeWiresTest, AMeridianKeepsItsPolePointsWithTheLongitudeOfTheirNeighbours)
{
    // The test sphere: latitude u over [-pi/2, pi/2] (both poles), longitude v.
    const double r = 2.0, longitude = 1.0;
    const std::unique_ptr<WzGeSurface> sphere(adapter_test::sphere(r));
    WzGePoint3d south, north, equator;
    evalSurfacePoint(south, *sphere, WzGePoint2d(-kPi / 2, longitude));
    evalSurfacePoint(north, *sphere, WzGePoint2d(kPi / 2, longitude));
    evalSurfacePoint(equator, *sphere, WzGePoint2d(0, longitude));
    const WzGePoint3d c = adapter_test::kCentre;
    auto meridian = std::make_shared<WzGeEllipArc3d>(c, (equator - c).normal(), (north - c).normal(), r, r,
                                                     -kPi / 2, kPi / 2);
    WiredBody b;
    const int v0 = b.body.addVertex(south);
    const int v1 = b.body.addVertex(north);
    const int e = b.body.addEdge(v0, v1, kEllipArc3d, meridian);
    const int f = b.body.addFace();
    b.body.faceList[std::size_t(f)]->makeSurface = [] { return adapter_test::sphere(2.0); };
    b.body.addLoop(f, {{e, true}, {e, false}});
    b.body.linkPartners();
    ASSERT_TRUE(b.wire(wrRenderSettings()));
    b.expectUsesOnSurfaces();
    const wrEdgeWire& w = b.wireOf(e);
    ASSERT_GE(w.pointCount(), 3u);
    for (const wrWireFaceUse& use : w.faceUses)
    {
        const auto& uv = use.uvPoints;
        const std::size_t n = uv.size();
        const bool up = uv[0].x < uv[n - 1].x;
        EXPECT_EQ(uv[0].x, up ? -kPi / 2 : kPi / 2);
        EXPECT_EQ(uv[n - 1].x, up ? kPi / 2 : -kPi / 2);
        EXPECT_EQ(uv[0].y, uv[1].y);
        EXPECT_EQ(uv[n - 1].y, uv[n - 2].y);
        EXPECT_NEAR(uv[1].y, longitude, 1e-6);
    }
}
} // namespace edge_wires_test
