// Curved faces through the shaded driver's parameter grid: whole spheres
// and tori (no loops), a cylinder band with its seam and an apex cone. Every
// vertex lies on its surface, the whole closed surfaces mesh into closed,
// outward shells, and areas and volumes meet the closed forms within the
// chord error of the settings.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep_render/ShadedTestSupport.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/wrRenderCacheImpl.h"
#include "modeler/brep_render/wrRenderSettings.h"

namespace shaded_curved_test
{
using brep_mock::MockBody;
using shaded_test::ShadedDraw;
constexpr double kPi = 3.141592653589793;

// Draws once without a cache. The result of draw is not checked here, so a failed draw shows in
// the callers as a wrong number of shells. The shells are returned by copy because the recording
// context ends with the function.
std::vector<shaded_test::Shell> drawShaded(MockBody& body, const wrRenderSettings& settings)
{
    WzBrBrep brep;
    brep.setImplementation(&body);
    WzBrepRendererImpl renderer;
    wrRenderSettings s = settings;
    renderer.setBrep(&brep);
    renderer.setSettings(&s);
    ShadedDraw draw;
    renderer.draw(&draw, WzBrepRendererImpl::kShaded, nullptr);
    return draw.geometry_.shells;
}

// Only the angle between neighbouring normals, in degrees, is set; the other settings keep their
// defaults.
wrRenderSettings angleSettings(double degrees)
{
    wrRenderSettings s;
    s.maxNormalAngle = degrees;
    return s;
}

TEST(ShadedCurvedTest, WholeClosedSurfacesMeshIntoClosedOutwardShells)
{
    // A closed surface with its exact figures. Make returns a new surface on each call, and
    // distance is signed: negative inside, zero on the surface.
    struct Case
    {
        const char* name;
        std::function<WzGeSurface*()> make;
        WzGeEntityKind kind;
        std::function<double(const WzGePoint3d&)> distance; // from the surface
        double area, volume;
    };
    // Off the origin, so a mesh that ignored the centre would fail the distance check.
    const WzGePoint3d c(1, 2, 3);
    const Case cases[] = {
        {"sphere",
         [c] {
             // The first range runs from pole to pole and the second once around. With radius 3
             // the area and the volume are both 36 pi, about 113.1.
             return new WzGeSphere(3, c, WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kPi / 2, kPi / 2, -kPi, kPi);
         },
         kSphere, [c](const WzGePoint3d& p) { return p.distanceTo(c) - 3; }, 4 * kPi * 9, 4.0 / 3 * kPi * 27},
        {"torus",
         [c] {
             // With radii 5 and 1 the area is 20 pi squared, about 197.4, and the volume 10 pi
             // squared, about 98.7. For the point (7, 2, 3) the distance is hypot(6 - 5, 0) - 1 =
             // 0.
             return new WzGeTorus(5, 1, c, WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), -kPi, kPi, -kPi, kPi);
         },
         kTorus,
         [c](const WzGePoint3d& p) { return std::hypot(std::hypot(p.x - c.x, p.y - c.y) - 5, p.z - c.z) - 1; },
         4 * kPi * kPi * 5, 2 * kPi * kPi * 5},
    };
    for (const Case& k : cases)
    {
        MockBody body;
        // The face gets no loops, so the surface's full parameter range is what has to be meshed.
        body.addFace();
        body.faceList[0]->makeSurface = k.make;
        body.faceList[0]->kindValue = k.kind;
        const std::vector<shaded_test::Shell> shells = drawShaded(body, angleSettings(5));
        ASSERT_EQ(shells.size(), 1u) << k.name;
        for (const WzGePoint3d& p : shells[0].vertices) EXPECT_NEAR(k.distance(p), 0, 1e-9) << k.name;
        const std::vector<shaded_test::Triangle> ts = shaded_test::triangles(shells);
        // Inscribed: a little short of the closed form, within the chord error
        // of 5 degrees (1 - cos 2.5 deg of the radius, twice for two directions).
        const double area = shaded_test::area(ts), volume = shaded_test::signedVolume(ts);
        // The factor leaves room for rounding only: a mesh inscribed in the surface should not
        // exceed the exact area.
        EXPECT_LT(area, k.area * 1.000001) << k.name;
        EXPECT_GT(area, k.area * 0.99) << k.name;
        EXPECT_LT(volume, k.volume * 1.000001) << k.name;
        // The lower bound also checks orientation, since inward windings would make the volume
        // negative.
        EXPECT_GT(volume, k.volume * 0.99) << k.name;
        // Sides along the seams, where a parameter range ends and begins again, must meet, as must
        // those at the sphere's poles.
        EXPECT_EQ(shaded_test::openSides(ts, 1e-7), 0u) << k.name;
    }
}

TEST(ShadedCurvedTest, ACylinderBandAndAnApexConeStayOnTheirSurfaces)
{
    const double r = 1.5, h = 4.0;
    MockBody band;
    brep_mock::buildCylinderBand(band, r, h);
    // The builder supplies the edges and loops; the surface is added here with the same radius and
    // height, or the loops would not lie on it.
    band.faceList[0]->makeSurface = [=] {
        return new WzGeCylinder(r, WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                WzGeInterval(0, h), 0, 2 * kPi);
    };
    band.faceList[0]->kindValue = kCylinder;
    const std::vector<shaded_test::Shell> bandShells = drawShaded(band, angleSettings(10));
    ASSERT_EQ(bandShells.size(), 1u);
    for (const WzGePoint3d& p : bandShells[0].vertices)
    {
        EXPECT_NEAR(std::hypot(p.x, p.y), r, 1e-9);
        // The mesh must keep to the trimmed height, with slack for rounding only.
        EXPECT_GE(p.z, -1e-9);
        EXPECT_LE(p.z, h + 1e-9);
    }
    const double bandArea = shaded_test::area(shaded_test::triangles(bandShells));
    // The exact area is 2 pi * 1.5 * 4, about 37.70, so the mesh has to lie between roughly 37.32
    // and that.
    EXPECT_LT(bandArea, 2 * kPi * r * h * 1.000001);
    EXPECT_GT(bandArea, 2 * kPi * r * h * 0.99);
    // Outward: every triangle's winding points away from the axis.
    for (const shaded_test::Triangle& t : shaded_test::triangles(bandShells))
    {
        const WzGeVector3d n = (t.p[1] - t.p[0]).crossProduct(t.p[2] - t.p[0]);
        // With z set to 0 the triangle's centre is also the radial direction from the axis,
        // against which the normal is tested.
        const WzGePoint3d m((t.p[0].x + t.p[1].x + t.p[2].x) / 3, (t.p[0].y + t.p[1].y + t.p[2].y) / 3, 0);
        EXPECT_GT(n.dotProduct(WzGeVector3d(m.x, m.y, 0)), 0);
    }

    // A half angle of 30 degrees and a base radius of 2 put the apex 2 / tan 30 = 3.464 from the
    // base circle.
    const double depth = 2.0 * std::sqrt(3.0);
    const WzGeCone cone(std::cos(kPi / 6), std::sin(kPi / 6), WzGePoint3d(0, 0, 0), 2.0, WzGeVector3d(0, 0, 1),
                        WzGeVector3d(1, 0, 0), WzGeInterval(-depth, 0), -kPi, kPi);
    // Asked of the cone instead of computed, so the tip vertex and the checks below follow its own
    // choice of side along z.
    const WzGePoint3d apex = cone.apex();
    MockBody body;
    const int rim = body.addVertex(WzGePoint3d(2.0, 0, 0));
    const int tip = body.addVertex(apex);
    // The base circle starts and ends at the same vertex, which makes it a closed edge.
    const int circle = body.addEdge(rim, rim, kEllipArc3d,
                                    std::make_shared<WzGeEllipArc3d>(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0),
                                                                     WzGeVector3d(0, 1, 0), 2.0, 2.0));
    // The apex is an edge of no length from the tip to itself, without a curve. It forms a loop of
    // its own, so the face is bounded by the rim on one side and a point on the other.
    const int point = body.addEdge(tip, tip, kExternalCurve3d);
    const int face = body.addFace();
    body.addLoop(face, {{circle, true}});
    body.addLoop(face, {{point, true}});
    body.faceList[0]->makeSurface = [=] { return new WzGeCone(cone); };
    body.faceList[0]->kindValue = kCone;
    const std::vector<shaded_test::Shell> coneShells = drawShaded(body, angleSettings(10));
    ASSERT_EQ(coneShells.size(), 1u);
    for (const WzGePoint3d& p : coneShells[0].vertices)
    {
        // On the cone: the radius shrinks linearly to the apex.
        const double expected = 2.0 * (1 - std::fabs(p.z) / std::fabs(apex.z));
        // The expected radius is 2 at the base, 1 halfway up and 0 at the apex. The absolute
        // values make it hold for either sign of z.
        EXPECT_NEAR(std::hypot(p.x, p.y), expected, 1e-9);
    }
    // The slant is hypot(2, 3.464) = 4, so the exact lateral area is 8 pi, about 25.13.
    const double slant = std::hypot(2.0, apex.z);
    const double coneArea = shaded_test::area(shaded_test::triangles(coneShells));
    EXPECT_LT(coneArea, kPi * 2.0 * slant * 1.000001);
    // Two percent may be missing here, twice the allowance of the band, so the area must exceed
    // about 24.63.
    EXPECT_GT(coneArea, kPi * 2.0 * slant * 0.98);
}
} // namespace shaded_curved_test
