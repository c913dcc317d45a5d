// Isolines of mock bodies into a call-logging geometry: none on a plane in
// mode 1, both directions in mode 0x10, none for a count of 0, markers from
// 5, and every isoline point on its face's surface and inside its loops.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrBrepFaceTraverser.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/BrepRenderFixture.h"
#include "modeler/brep_render/FaceDomainSupport.h"
#include "modeler/brep_render/ShadedTestSupport.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/wrDrawBrepImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/objects/WzRxObject.h"

namespace isoline_draw_test
{
using namespace brep_mock;
using brep_render_test::LogDraw;
constexpr double kPi = 3.14159265358979323846;

// Independent even-odd test in the plane z = 0.
bool insidePolygon(const std::vector<WzGePoint3d>& poly, double x, double y)
{
    // Counts the polygon sides that a ray from (x, y) towards larger x crosses; an odd count means
    // inside. In a unit square the point (0.5, 0.5) crosses the side x = 1 and not x = 0, so the
    // result flips once.
    bool in = false;
    // j trails i by one and starts at the last vertex, which closes the polygon. An empty polygon
    // never enters the loop and counts as outside.
    for (std::size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
        if ((poly[i].y > y) != (poly[j].y > y) &&
            x < (poly[j].x - poly[i].x) * (y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
            in = !in;
    return in;
}

// The curve primitives the adapters draw isolines with: polylines, and
// exact arcs and circles through three points.
bool isIsolineCall(const std::string& what)
{
    // An arc given by its centre is logged as "arcByCenter" and is not among these, so tests that
    // expect such arcs look for that name themselves.
    return what == "polyline" || what == "arc" || what == "circle3";
}
std::size_t polylines(const LogDraw& draw)
{
    // Counts the three kinds of isoline call alike, arcs and circles included.
    std::size_t n = 0;
    for (const auto& c : draw.geometry_.calls) n += isIsolineCall(c.what);
    return n;
}

wrIsolineRequest request(int countU, int count, bool perDirection)
{
    wrIsolineRequest r;
    // countU belongs to the u direction and count to the other one, as the per-direction tests use
    // them.
    r.countU = countU;
    r.count = count;
    r.perDirection = perDirection;
    return r;
}

TEST(IsolineDrawTest, APlaneRegionGetsStrokesOnlyPerDirection)
{
    MockBody body;
    buildRegion(body);
    // The mock region has topology and vertices; the surface is supplied here as the plane z = 0,
    // which lets the check below work with x and y alone.
    body.faceList[0]->makeSurface = [] {
        return new WzGePlane(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0));
    };
    WzBrBrep brep;
    brep.setImplementation(&body);
    {
        // Without the per-direction mode a plane gets no strokes, even though the request asks for
        // four.
        LogDraw draw;
        wrDrawBrep(request(4, 4, false)).drawBody(brep, &draw);
        EXPECT_EQ(polylines(draw), 0u);
    }
    LogDraw draw;
    wrDrawBrep(request(3, 5, true)).drawBody(brep, &draw);
    // A floor, not an exact count: the request is for 3 lines in one direction and 5 in the other.
    EXPECT_GE(polylines(draw), 6u);
    // The vertices are used in the order the body lists them, which has to run round the outline
    // for the even-odd test to make sense.
    std::vector<WzGePoint3d> quad;
    for (const MockVertex* v : body.vertexList) quad.push_back(v->position);
    for (const auto& c : draw.geometry_.calls)
    {
        if (!isIsolineCall(c.what)) continue;
        // The first face's isolines carry marker 5; the next face's carry 9, four further on.
        EXPECT_EQ(c.marker, 5);
        for (const WzGePoint3d& p : c.points)
        {
            EXPECT_NEAR(p.z, 0.0, 1e-9);
            // Inside, or on the boundary within a hair.
            const bool in = insidePolygon(quad, p.x, p.y) || insidePolygon(quad, p.x + 1e-7, p.y + 1e-7) ||
                            insidePolygon(quad, p.x - 1e-7, p.y - 1e-7);
            EXPECT_TRUE(in) << p.x << " " << p.y;
        }
    }
    LogDraw none;
    wrDrawBrep(request(0, 0, false)).drawBody(brep, &none);
    EXPECT_EQ(polylines(none), 0u);
}

TEST(IsolineDrawTest, ACylinderBandDrawsItsIsolinesOnTheSurface)
{
    const double r = 1.5, h = 4.0;
    MockBody body;
    buildCylinderBand(body, r, h);
    // The radius and height are captured by value and the mock calls the maker when it needs a
    // surface, so each call returns a new cylinder.
    body.faceList[0]->makeSurface = [=] {
        return new WzGeCylinder(r, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                WzGeInterval(0, h), 0, 2 * kPi);
    };
    WzBrBrep brep;
    brep.setImplementation(&body);
    LogDraw draw;
    wrDrawBrep(request(4, 4, false)).drawBody(brep, &draw);
    EXPECT_GT(polylines(draw), 0u);
    for (const auto& c : draw.geometry_.calls)
    {
        if (!isIsolineCall(c.what)) continue;
        EXPECT_EQ(c.marker, 5);
        for (const WzGePoint3d& p : c.points)
        {
            // On the cylinder means at distance r from the z axis, and in the band means between
            // the two end circles, with 1e-6 of slack at both ends.
            EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-6);
            EXPECT_GE(p.z, -1e-6);
            EXPECT_LE(p.z, h + 1e-6);
        }
    }
    LogDraw none;
    wrDrawBrep(request(0, 0, false)).drawBody(brep, &none);
    EXPECT_EQ(polylines(none), 0u);
}
// The coordinates of every isoline primitive, in order, each one ended by -1e300.
std::vector<double> isolinePoints(const LogDraw& draw)
{
    // The closing value keeps the primitives apart in the flat list: without it two lines of two
    // points would compare equal to one line of four. No coordinate of these bodies comes near it.
    std::vector<double> out;
    for (const auto& c : draw.geometry_.calls)
    {
        if (!isIsolineCall(c.what)) continue;
        for (const WzGePoint3d& p : c.points) out.insert(out.end(), {p.x, p.y, p.z});
        out.push_back(-1e300);
    }
    return out;
}

TEST(IsolineDrawTest, TheRendererHandsItsModesTheirCounts)
{
    const double r = 1.5, h = 4.0;
    MockBody body;
    buildCylinderBand(body, r, h);
    body.faceList[0]->makeSurface = [=] {
        return new WzGeCylinder(r, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                WzGeInterval(0, h), 0, 2 * kPi);
    };
    WzBrBrep brep;
    brep.setImplementation(&body);
    // The reference result: the same body drawn straight from a request, without the renderer. The
    // context's isoline count is set to 3 here as well, so both runs draw into contexts that are
    // set up alike.
    const auto direct = [&](const wrIsolineRequest& req) {
        LogDraw draw;
        draw.isolines = 3;
        wrDrawBrep(req).drawBody(brep, &draw);
        return isolinePoints(draw);
    };
    // Each call uses a renderer and a log of its own, so no state carries over between the
    // compared runs. The lists are compared for exact equality, which works because both ways lead
    // through the same computation once the counts agree.
    const auto rendered = [&](std::uint32_t flags, const std::int32_t* pCounts) {
        LogDraw draw;
        draw.isolines = 3;
        WzBrepRendererImpl renderer;
        renderer.setBrep(&brep);
        EXPECT_TRUE(renderer.draw(&draw, flags, pCounts));
        return isolinePoints(draw);
    };
    // Differs from the context's count of 3 in both values, so a result shows which source the
    // counts came from.
    const std::int32_t counts[2] = {2, 7};
    // Mode 1 takes the context's count and ignores a pair; 0x10 takes the
    // pair, first value for u, or the context's count in both directions.
    EXPECT_EQ(rendered(1, counts), direct(request(3, 3, false)));
    // The pair is read in order: 2 becomes countU and 7 becomes count.
    EXPECT_EQ(rendered(0x10, counts), direct(request(2, 7, true)));
    EXPECT_EQ(rendered(0x10, nullptr), direct(request(3, 3, true)));
    // Shows that the comparisons above can fail: different counts do give different points.
    EXPECT_NE(direct(request(2, 7, true)), direct(request(3, 3, true)));
    // Two empty lists would also be equal, so at least one must be seen to hold something.
    EXPECT_FALSE(rendered(1, nullptr).empty());
    // No draw context: nothing to draw is no failure.
    WzBrepRendererImpl renderer;
    renderer.setBrep(&brep);
    EXPECT_TRUE(renderer.draw(nullptr, 1, nullptr));
}

TEST(IsolineDrawTest, ClosedFacesWithoutLoopsCoverTheirWholeDomain)
{
    struct Case
    {
        const char* name;
        std::function<WzGeSurface*()> make;
        // The circle has radius major, lies in the plane z = 3 and is centred on (1, 2). For the
        // sphere it shrinks to the centre itself and minor is the radius.
        double major, minor; // distance of every point from the centre's axis circle
    };
    const Case kCases[] = {
        {"sphere",
         [] {
             return new WzGeSphere(3, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kPi / 2,
                                   kPi / 2, -kPi, kPi);
         },
         0.0, 3.0},
        {"torus",
         [] {
             return new WzGeTorus(5, 1, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kPi, kPi,
                                  -kPi, kPi);
         },
         5.0, 1.0},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        MockBody body;
        // A face with no loops has nothing to trim it, so the isolines must come from the
        // surface's own domain.
        body.addFace();
        body.faceList[0]->makeSurface = c.make;
        WzBrBrep brep;
        brep.setImplementation(&body);
        LogDraw draw;
        wrDrawBrep(request(4, 4, false)).drawBody(brep, &draw);
        EXPECT_GT(polylines(draw), 0u);
        for (const auto& call : draw.geometry_.calls)
        {
            if (!isIsolineCall(call.what)) continue;
            for (const WzGePoint3d& p : call.points)
            {
                // Distance in the xy plane from the circle, which with the height gives the
                // distance from the tube's centre line. The torus point (7, 2, 3) gives 6 - 5 = 1
                // and then hypot(1, 0) = 1; the sphere point (4, 2, 3) gives 3 - 0 = 3.
                const double ring = std::hypot(p.x - 1, p.y - 2) - c.major;
                EXPECT_NEAR(std::hypot(ring, p.z - 3), c.minor, 1e-6);
            }
        }
    }
}
// Mode 1 counts: a full cylinder band draws n generator lines and no
// circles; a whole sphere n meridians and n/2 - n/10 + 1 latitude circles.
TEST(IsolineDrawTest, Mode1LineCountsOfCylindersAndSpheres)
{
    // The band is a full turn of the cylinder between two circles, so a line count applies to the
    // whole period.
    const double r = 1.5, h = 4.0;
    MockBody band;
    buildCylinderBand(band, r, h);
    band.faceList[0]->makeSurface = [=] {
        return new WzGeCylinder(r, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                WzGeInterval(0, h), 0, 2 * kPi);
    };
    // A sphere face without loops, so both poles and the full turn belong to it.
    MockBody ball;
    ball.addFace();
    ball.faceList[0]->makeSurface = [] {
        return new WzGeSphere(3, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kPi / 2, kPi / 2,
                              -kPi, kPi);
    };
    // Counts calls of a single kind, because here the kind matters: lines, meridian arcs and full
    // circles are told apart by name.
    const auto count = [](const LogDraw& draw, const char* what) {
        std::size_t n = 0;
        for (const auto& c : draw.geometry_.calls) n += c.what == what;
        return n;
    };
    for (const int n : {1, 3, 4, 10, 16})
    {
        SCOPED_TRACE(n);
        WzBrBrep cylinder;
        cylinder.setImplementation(&band);
        LogDraw lines;
        wrDrawBrep(request(n, n, false)).drawBody(cylinder, &lines);
        // All isoline calls on the cylinder are lines: the second count also takes in arcs and
        // circles and must give the same n.
        EXPECT_EQ(count(lines, "polyline"), std::size_t(n));
        EXPECT_EQ(polylines(lines), std::size_t(n));
        for (const auto& c : lines.geometry_.calls)
        {
            if (c.what != "polyline") continue;
            // A generator from one end circle to the other.
            ASSERT_EQ(c.points.size(), 2u);
            // Length h with equal x and y at both ends means the line is parallel to the axis and
            // spans the whole band.
            EXPECT_NEAR(c.points[0].distanceTo(c.points[1]), h, 1e-9);
            EXPECT_NEAR(c.points[0].x, c.points[1].x, 1e-9);
            EXPECT_NEAR(c.points[0].y, c.points[1].y, 1e-9);
        }
        WzBrBrep sphere;
        sphere.setImplementation(&ball);
        LogDraw arcs;
        wrDrawBrep(request(n, n, false)).drawBody(sphere, &arcs);
        // A meridian may be logged as either kind of arc, so the two are added up.
        EXPECT_EQ(count(arcs, "arcByCenter") + count(arcs, "arc"), std::size_t(n));
        // Integer division throughout: n = 1, 3, 4, 10, 16 give 1, 2, 3, 5 and 8 circles. Only the
        // last two reach the n / 10 term, for instance 16 / 2 - 16 / 10 + 1 = 8 - 1 + 1.
        EXPECT_EQ(count(arcs, "circle3"), std::size_t(n / 2 - n / 10 + 1));
    }
}
// A cone closed at its apex: the base circle and a loop of the apex vertex
// alone (an edge without curve). Mode 1 draws n generators, each from the
// base circle to the apex.
TEST(IsolineDrawTest, AnApexConeDrawsGeneratorsToItsApex)
{
    // A half angle of 30 degrees: the radius 2 shrinks to nothing over a height of 2 * sqrt(3),
    // about 3.464, since tan 30 degrees is 1 / sqrt(3).
    const double r = 2.0, depth = r * std::sqrt(3.0);
    const WzGeCone cone(std::cos(kPi / 6), std::sin(kPi / 6), WzGePoint3d(0, 0, 0), r, WzGeVector3d(0, 0, 1),
                        WzGeVector3d(1, 0, 0), WzGeInterval(-depth, 0), -kPi, kPi);
    const WzGePoint3d apex = cone.apex();
    // Confirms that the apex sits where the interval's lower end puts it, before it is used as a
    // vertex; the sign of z is left open.
    ASSERT_NEAR(std::fabs(apex.z), depth, 1e-9);
    MockBody body;
    const int rim = body.addVertex(WzGePoint3d(r, 0, 0));
    const int tip = body.addVertex(apex);
    const int circle = body.addEdge(rim, rim, kEllipArc3d,
                                    std::make_shared<WzGeEllipArc3d>(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0),
                                                                     WzGeVector3d(0, 1, 0), r, r));
    // An edge from the apex to itself with no curve given: it gives the second loop a vertex but
    // no length.
    const int point = body.addEdge(tip, tip, kExternalCurve3d);
    const int face = body.addFace();
    body.addLoop(face, {{circle, true}});
    body.addLoop(face, {{point, true}});
    body.faceList[0]->makeSurface = [=] { return new WzGeCone(cone); };
    WzBrBrep brep;
    brep.setImplementation(&body);
    for (const int n : {3, 4, 8})
    {
        SCOPED_TRACE(n);
        LogDraw draw;
        wrDrawBrep(request(n, n, false)).drawBody(brep, &draw);
        std::size_t generators = 0;
        for (const auto& c : draw.geometry_.calls)
        {
            if (!isIsolineCall(c.what)) continue;
            ASSERT_EQ(c.what, "polyline");
            ASSERT_EQ(c.points.size(), 2u);
            ++generators;
            // Both operands are elements of c.points, so base is a reference into that vector and
            // no copy. The next line depends on this when it compares addresses to pick the other
            // end.
            const WzGePoint3d& base = std::fabs(c.points[0].z) < std::fabs(c.points[1].z) ? c.points[0] : c.points[1];
            const WzGePoint3d& top = &base == &c.points[0] ? c.points[1] : c.points[0];
            EXPECT_NEAR(base.z, 0.0, 1e-6);
            EXPECT_NEAR(std::hypot(base.x, base.y), r, 1e-6);
            // The end has to reach the apex itself; a generator that stopped short by more than
            // 1e-6 would fail.
            EXPECT_LT(top.distanceTo(apex), 1e-6);
        }
        EXPECT_EQ(generators, std::size_t(n));
    }
}
// Closed and open faces of mock bodies in both modes: every isoline point
// lies on the surface of the face its marker names and inside that face's
// domain as the seam-aware test of the B-rep's own loops sees it (wrapped
// by the periods, poles and apex joined along their sides). Points known
// to lie inside and outside each face check the test itself.
TEST(IsolineDrawTest, EveryIsolinePointLiesInsideItsFacesDomainOnClosedSurfacesToo)
{
    const double r = 1.5, h = 4.0;
    const double top = h / r; // the cylinder's u is its height over its radius
    struct Probe
    {
        WzGePoint2d uv;
        // 1 stands for inside and -1 for outside, as classify returns them.
        int expected;
    };
    struct Case
    {
        const char* name;
        std::function<void(MockBody&)> build;
        // May be empty, as for the cube, whose isoline points are still checked.
        std::vector<Probe> probes; // on the first face
    };
    const Case kCases[] = {
        {"cube",
         [](MockBody& b) {
             buildBox(b, 2, 3, 1.5);
             shaded_test::givePlanes(b);
         },
         {}},
        {"cylinder band",
         [=](MockBody& b) {
             buildCylinderBand(b, r, h);
             // The surface runs one unit past the band at both ends, so the loops and not the
             // surface must limit the domain. The probe at top + 0.2 lies at height 4.3, still on
             // the surface but outside the face. The probe angle -2.0 lies below the surface's
             // range of 0 to 2 pi and has to be wrapped by a period to be found inside.
             b.faceList[0]->makeSurface = [=] {
                 return new WzGeCylinder(r, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                         WzGeInterval(-1, h + 1), 0, 2 * kPi);
             };
         },
         {{{top / 2, 0.3}, 1}, {{0.05, 6.0}, 1}, {{top - 0.05, -2.0}, 1}, {{-0.2, 1.0}, -1}, {{top + 0.2, 5.5}, -1}}},
        {"sphere cap to its pole",
         [](MockBody& b) {
             // North of latitude 30 degrees: the circle there, counter-clockwise
             // seen from outside, and the pole as a loop of one vertex.
             const double rad = 3, z = rad / 2, rc = rad * std::sqrt(3.0) / 2;
             // The circle lies at height 1.5 over the centre with radius 3 * sqrt(3) / 2, about
             // 2.598, and 1.5 squared plus 2.598 squared is 9. Its latitude is about 0.524
             // radians, so the probes at 1.0 and 1.5 are inside and those at 0.3 and -1.0 outside.
             const int rim = b.addVertex(WzGePoint3d(1 + rc, 2, 3 + z));
             const int pole = b.addVertex(WzGePoint3d(1, 2, 3 + rad));
             const int circle =
                 b.addEdge(rim, rim, kEllipArc3d,
                           std::make_shared<WzGeEllipArc3d>(WzGePoint3d(1, 2, 3 + z), WzGeVector3d(1, 0, 0),
                                                            WzGeVector3d(0, 1, 0), rc, rc));
             // The pole's edge starts and ends at the same vertex and has no curve. Its loop
             // closes the cap at the top, where the parameters have a whole side but space has one
             // point.
             const int point = b.addEdge(pole, pole, kExternalCurve3d);
             const int face = b.addFace();
             b.addLoop(face, {{circle, true}});
             b.addLoop(face, {{point, true}});
             b.faceList[0]->makeSurface = [] {
                 return new WzGeSphere(3, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                       -kPi / 2, kPi / 2, -kPi, kPi);
             };
         },
         {{{1.0, 0.2}, 1}, {{1.5, -3.0}, 1}, {{0.3, 2.0}, -1}, {{-1.0, -1.0}, -1}}},
        {"cone to its apex",
         [](MockBody& b) {
             const double radius = 2.0, depth = radius * std::sqrt(3.0);
             // The surface ends exactly at the base, so both limits of the face, base and apex,
             // are also limits of the surface.
             const WzGeCone cone(std::cos(kPi / 6), std::sin(kPi / 6), WzGePoint3d(0, 0, 0), radius,
                                 WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), WzGeInterval(-depth, 0), -kPi, kPi);
             const int rim = b.addVertex(WzGePoint3d(radius, 0, 0));
             const int tip = b.addVertex(cone.apex());
             const int circle =
                 b.addEdge(rim, rim, kEllipArc3d,
                           std::make_shared<WzGeEllipArc3d>(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0),
                                                            WzGeVector3d(0, 1, 0), radius, radius));
             const int point = b.addEdge(tip, tip, kExternalCurve3d);
             const int face = b.addFace();
             // Clockwise seen from above: the cone lies below its base.
             b.addLoop(face, {{circle, false}});
             b.addLoop(face, {{point, true}});
             b.faceList[0]->makeSurface = [=] { return new WzGeCone(cone); };
         },
         {{{-1.0, 0.5}, 1}, {{-3.0, -3.0}, 1}, {{-0.01, 2.0}, 1}}},
        {"cone to its apex, surface past its base",
         [](MockBody& b) {
             const double radius = 2.0, depth = radius * std::sqrt(3.0);
             // The same cone with its interval carried on to 1, past the base circle. Now the loop
             // alone separates face from surface, which is what the probe at u = 0.5 tests by
             // expecting outside.
             const WzGeCone cone(std::cos(kPi / 6), std::sin(kPi / 6), WzGePoint3d(0, 0, 0), radius,
                                 WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), WzGeInterval(-depth, 1), -kPi, kPi);
             const int rim = b.addVertex(WzGePoint3d(radius, 0, 0));
             const int tip = b.addVertex(cone.apex());
             const int circle =
                 b.addEdge(rim, rim, kEllipArc3d,
                           std::make_shared<WzGeEllipArc3d>(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0),
                                                            WzGeVector3d(0, 1, 0), radius, radius));
             const int point = b.addEdge(tip, tip, kExternalCurve3d);
             const int face = b.addFace();
             b.addLoop(face, {{circle, false}});
             b.addLoop(face, {{point, true}});
             b.faceList[0]->makeSurface = [=] { return new WzGeCone(cone); };
         },
         {{{-1.0, 0.5}, 1}, {{-3.0, -3.0}, 1}, {{0.5, 2.0}, -1}}},
        {"torus without loops",
         [](MockBody& b) {
             // With no loop there is no outside, so both probes expect inside.
             b.addFace();
             b.faceList[0]->makeSurface = [] {
                 return new WzGeTorus(5, 1, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kPi,
                                      kPi, -kPi, kPi);
             };
         },
         {{{0.1, 0.2}, 1}, {{3.0, -3.0}, 1}}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        MockBody body;
        c.build(body);
        WzBrBrep brep;
        brep.setImplementation(&body);
        // Adapters and domains are filled side by side in the traverser's order, so one index
        // serves both. That index is later recovered from the marker, which is why the order has
        // to be that of the drawing.
        std::vector<std::unique_ptr<wrSurface>> adapters;
        std::vector<face_domain::FaceDomain> domains;
        WzBrBrepFaceTraverser faces;
        ASSERT_EQ(faces.setBrep(brep), kWzBrOk);
        for (; !faces.done(); faces.next())
        {
            WzBrFace face;
            faces.getFace(face);
            adapters.emplace_back(createWrSurface(face));
            // Stops the test before the null adapter would be dereferenced on the next line.
            ASSERT_TRUE(adapters.back());
            domains.push_back(face_domain::faceDomain(face, *adapters.back()));
        }
        // Checks the domain test against known points first; a domain that called everything
        // inside would make the isoline checks below meaningless.
        for (const Probe& p : c.probes)
            EXPECT_EQ(domains[0].classify(p.uv), p.expected) << "(" << p.uv.x << ", " << p.uv.y << ")";
        for (const wrIsolineRequest& req : {request(4, 4, false), request(5, 7, true)})
        {
            SCOPED_TRACE(req.perDirection ? "per direction" : "mode 1");
            LogDraw draw;
            wrDrawBrep(req).drawBody(brep, &draw);
            std::size_t points = 0;
            for (const auto& call : draw.geometry_.calls)
            {
                // An arc by its center logs the center and its start point:
                // the start is checked.
                const bool byCenter = call.what == "arcByCenter" && call.points.size() == 2;
                if (!isIsolineCall(call.what) && !byCenter) continue;
                ASSERT_GE(call.marker, 5);
                // Markers go in steps of four from 5, and the integer division undoes that: 5
                // gives 4 / 4 - 1 = 0, 9 gives 8 / 4 - 1 = 1. The assertion before it keeps the
                // unsigned result from wrapping for markers below 5.
                const std::size_t f = std::size_t((call.marker - 1) / 4 - 1);
                ASSERT_LT(f, domains.size());
                for (const WzGePoint3d& p : call.points)
                {
                    // The centre is a construction point and not on the surface. It is recognised
                    // by its address, so the loop variable must stay a reference.
                    if (byCenter && &p == &call.points[0]) continue;
                    ++points;
                    const WzGePoint2d uv = adapters[f]->paramOfPoint(p, 0.0);
                    // Going from the point to its parameters and back must return the same point,
                    // which holds only if it was on the surface to begin with.
                    EXPECT_LT(adapters[f]->geSurface().evalPoint(uv).distanceTo(p), 1e-6);
                    // Isolines end on the face's edges, where rounding can put the parameters just
                    // outside. Such a point is still accepted if it lies within 1e-6 of an edge in
                    // space.
                    EXPECT_TRUE(domains[f].classify(uv) >= 0 || domains[f].distanceToEdges(p) < 1e-6)
                        << "face " << f << " (" << uv.x << ", " << uv.y << ") at " << domains[f].distanceToEdges(p)
                        << " from its edges";
                }
            }
            // Planes draw strokes only per direction.
            if (req.perDirection || std::string(c.name) != "cube")
            {
                // Without this an empty log would pass, as the checks above would have had no
                // point to look at.
                EXPECT_GT(points, 0u);
            }
        }
    }
}
// A cylinder patch from angle a0 over s, height h, counter-clockwise seen
// from outside, on a cylinder whose angles start at surfaceStart.
void buildCylinderPatch(MockBody& b, double r, double h, double a0, double s, double surfaceStart)
{
    // The point on the cylinder about the z axis at angle a and height z.
    const auto at = [&](double a, double z) { return WzGePoint3d(r * std::cos(a), r * std::sin(a), z); };
    // The corners go round the patch: v0 and v1 along the bottom, then v2 above v1 and v3 above
    // v0.
    const int v0 = b.addVertex(at(a0, 0)), v1 = b.addVertex(at(a0 + s, 0));
    const int v2 = b.addVertex(at(a0 + s, h)), v3 = b.addVertex(at(a0, h));
    // Both arcs run from a0 to a0 + s, in the direction of growing angle, so the top edge has to
    // be made from v3 to v2 to agree with its curve.
    const auto arc = [&](double z) {
        return std::make_shared<WzGeEllipArc3d>(WzGePoint3d(0, 0, z), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), r,
                                                r, a0, a0 + s);
    };
    const int bottom = b.addEdge(v0, v1, kEllipArc3d, arc(0));
    const int right = b.addEdge(v1, v2);
    const int topArc = b.addEdge(v3, v2, kEllipArc3d, arc(h));
    const int left = b.addEdge(v0, v3);
    const int face = b.addFace();
    // The top arc and the left side are used backwards, which gives the closed round v0, v1, v2,
    // v3, v0.
    b.addLoop(face, {{bottom, true}, {right, true}, {topArc, false}, {left, false}});
    b.linkPartners();
    b.faceList[0]->makeSurface = [=] {
        // The surface always covers a full turn; surfaceStart just moves the seam. Its height runs
        // one unit past the patch at both ends, so the loop does the trimming.
        return new WzGeCylinder(r, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                WzGeInterval(-1, h + 1), surfaceStart, surfaceStart + 2 * kPi);
    };
}

// Per direction a face's lines split its own arc of the turn wherever its
// surface's seam falls: a patch across the seam, cut there into pieces at
// both ends of the turn, gets the generators of the same patch on a
// cylinder whose seam lies outside it, one on the seam itself included.
TEST(IsolineDrawTest, PerDirectionAFaceAcrossItsSurfacesSeamSplitsItsOwnArc)
{
    const double r = 1.5, h = 4.0;
    // Draws the patch and returns the angles of its generators in ascending order. Sorting matters
    // because a patch cut at the seam may be drawn piece by piece, in another order than an uncut
    // one.
    const auto generators = [&](double a0, double s, double surfaceStart, int count) {
        MockBody body;
        buildCylinderPatch(body, r, h, a0, s, surfaceStart);
        WzBrBrep brep;
        brep.setImplementation(&body);
        LogDraw draw;
        // The first count, 3, is for the lines across the height, which the filter below drops;
        // count sets the number of generators under test.
        wrDrawBrep(request(3, count, true)).drawBody(brep, &draw);
        std::vector<double> angles;
        // A generator is a line of two points with the same x and y, so it can be described by its
        // angle alone.
        for (const auto& c : draw.geometry_.calls)
            if (c.what == "polyline" && c.points.size() == 2 &&
                std::fabs(c.points[0].x - c.points[1].x) + std::fabs(c.points[0].y - c.points[1].y) < 1e-9)
                angles.push_back(std::atan2(c.points[0].y, c.points[0].x));
        std::sort(angles.begin(), angles.end());
        return angles;
    };
    struct Case
    {
        // The lines expected follow from s * count / (2 pi): 0.64, 1.27, 1.91 and 6.37 for the
        // four cases, rounded up to 1, 2, 2 and 7. Each patch begins below angle 0 and ends above
        // it.
        double a0, s;
        int count;
        std::size_t lines;
    };
    // s n / 2 pi lines rounded up: 1 rad at 4 is 1 (on the seam), at 8 is 2;
    // 3 rad at 4 is 2; 5 rad at 8 is 7.
    const Case kCases[] = {{-0.5, 1.0, 4, 1}, {-0.5, 1.0, 8, 2}, {-2.0, 3.0, 4, 2}, {-0.3, 5.0, 8, 7}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.a0 << " over " << c.s << " at " << c.count);
        // With the surface starting at 0 the seam falls inside the patch, since a0 is negative and
        // a0 + s positive in each case.
        const std::vector<double> across = generators(c.a0, c.s, 0.0, c.count);
        // Here the surface starts one radian before the patch and ends 2 pi later. The longest
        // patch, 5 radians, then finishes 0.28 before the end of the turn, so no seam cuts it.
        const std::vector<double> inside = generators(c.a0, c.s, c.a0 - 1.0, c.count);
        // Both sizes are asserted before the loop, which indexes the two lists together.
        ASSERT_EQ(inside.size(), c.lines);
        ASSERT_EQ(across.size(), c.lines);
        for (std::size_t i = 0; i < c.lines; ++i) EXPECT_NEAR(across[i], inside[i], 1e-7);
    }
}
// Host services that keep the warning texts, so a test can count what was reported.
class WarningLog : public WzDbHostAppServices
{
public:
    WzDbHostAppProgressMeter* newProgressMeter() override { return nullptr; }
    using WzDbHostAppServices::warning;
    // Overriding this one overload would hide the base class's others, which the using declaration
    // above brings back.
    void warning(const void*, const WzString& text) override { texts.push_back(text); }
    std::vector<WzString> texts;
};

// A face whose surface cannot be read is skipped, counted and reported; the
// faces after it still draw with their own markers.
TEST(IsolineDrawTest, AFaceFailingWithAnEngineErrorIsSkippedAndReported)
{
    MockBody body;
    body.addFace();
    // The return type has to be written out: a lambda that only throws would otherwise return void
    // and could not serve as a surface maker.
    body.faceList[0]->makeSurface = []() -> WzGeSurface* { throw WzError(WzString(u"bad surface")); };
    body.addFace();
    body.faceList[1]->makeSurface = [] {
        return new WzGeSphere(3, WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kPi / 2, kPi / 2,
                              -kPi, kPi);
    };
    WzBrBrep brep;
    brep.setImplementation(&body);
    WzStaticRxObject<WarningLog> services;
    LogDraw draw;
    // The counter is static and keeps its value from earlier drawings in the same process, so the
    // test compares the difference and not the value.
    const std::uint64_t before = wrDrawBrep::skippedFaces;
    wrDrawBrep(request(4, 4, false)).drawBody(brep, &draw, &services);
    EXPECT_EQ(wrDrawBrep::skippedFaces - before, 1u);
    // One failing face gives one text; the good face adds none.
    ASSERT_EQ(services.texts.size(), 1u);
    std::size_t drawn = 0;
    for (const auto& c : draw.geometry_.calls)
        if (c.what != "push" && c.what != "pop")
        {
            // Marker 9 is that of the second face: (9 - 1) / 4 - 1 = 1. The skipped face keeps its
            // place in the numbering; if it did not, the sphere would be drawn with 5 and be taken
            // for the first face.
            EXPECT_EQ(c.marker, 9);
            ++drawn;
        }
    // Makes sure the marker check above was run on something.
    EXPECT_GT(drawn, 0u);
}
} // namespace isoline_draw_test
