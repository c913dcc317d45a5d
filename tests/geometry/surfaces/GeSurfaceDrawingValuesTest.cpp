/*
 * Evaluates cylinders, an elliptical cylinder and a torus built from drawing data, then feeds bad
 * values to cylinders and cones. The drawing tests take each point from evalPoint, check it
 * against the shape's own equation, and pass it to paramOf to recover the parameters; the equation
 * catches errors that a round trip alone would cancel out. The last test runs setters that must be
 * refused and compares the surfaces with copies made beforehand. It then goes on to query those
 * same surfaces, so its later checks rely on the refusals having left them unchanged.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGeEllipCone.h"
#include "geometry/surfaces/WzGeEllipCylinder.h"
#include "geometry/surfaces/WzGeTorus.h"

namespace ge_surface_drawing_values_tests
{
// Surfaces of the modeler data in ../shared/testdata/drawings/2004/Surface.dxf,
// copied by hand. Its cone surfaces all have sine 0: the swept surface's are
// circular cylinders, the extruded surface's an elliptical one.
//   cone-surface 2100.514961990956635 1788.613415522735522 175.2425754417727148
//     0 0 -1  35.64299492654436108 519.4755382225539506 0  1  I I  0 1
//     520.6968963792138538 forward
//   cone-surface 1230.691451061304178 1990.725568363146522 175.2425754417727148
//     0 0 -1  0 -135.2626352883835352 0  1  I I  0 -1  135.2626352883835352
//   cone-surface 1791.250225321059816 1740.365869994848481 0  0 0 1
//     123.2563505940379542 3.487078423977664432 0  0.6207582628642982492  I I
//     0 1  123.3056676625019179 forward
//   torus-surface 1230.691451061304178 1788.613415522730747 0  0 1 0
//     869.8235109296510927 348.8052808865483598  0 0 1 forward_v
const WzGePoint3d kCylCentre(2100.514961990956635, 1788.613415522735522, 175.2425754417727148);
const WzGeVector3d kCylMajor(35.64299492654436108, 519.4755382225539506, 0.0);
const double kCylRadius = 520.6968963792138538;
const WzGePoint3d kInwardCentre(1230.691451061304178, 1990.725568363146522, 175.2425754417727148);
const double kInwardRadius = 135.2626352883835352;
const WzGePoint3d kEllCentre(1791.250225321059816, 1740.365869994848481, 0.0);
const WzGeVector3d kEllMajor(123.2563505940379542, 3.487078423977664432, 0.0);
const double kEllRatio = 0.6207582628642982492;
const WzGePoint3d kTorusCentre(1230.691451061304178, 1788.613415522730747, 0.0);
const double kTorusMajor = 869.8235109296510927, kTorusMinor = 348.8052808865483598;

// Pairs of (u, v) shared by the drawing tests. The angles stay inside -pi to pi, so the cylinders
// must return them without a shift by a turn; 3.1 lies close to the seam.
const WzGePoint2d kParams[] = {{0.0, 0.0}, {0.37, 1.9}, {-0.21, -2.4}, {0.05, 3.1}, {0.8, -0.6}};

TEST(GeSurfaceDrawingValues, SweptSurfaceCylinder)
{
    // The modeler's scale is the radius; its major axis the reference axis.
    EXPECT_NEAR(kCylMajor.length(), kCylRadius, 1e-9);
    const WzGeVector3d axis(0, 0, -1);
    // The reference axis is passed at its full length of about 520.7, not as a unit vector; the
    // next check shows that only its direction counts, since the point at (0, 0) lies one radius
    // from the centre.
    const WzGeCylinder cyl(kCylRadius, kCylCentre, axis, kCylMajor, WzGeInterval(), -kPi, kPi);
    EXPECT_TRUE(cyl.evalPoint(WzGePoint2d(0, 0)).isEqualTo(kCylCentre + kCylMajor, WzGeTolerance(1e-9, 1e-9)));
    for (const WzGePoint2d& uv : kParams)
    {
        const WzGePoint3d p = cyl.evalPoint(uv);
        const WzGeVector3d w = p - kCylCentre;
        EXPECT_NEAR(std::hypot(w.x, w.y), kCylRadius, 1e-9);
        // The axis points down, so height along it is -w.z, and u is measured in radii: u = 0.37
        // gives about 192.66.
        EXPECT_NEAR(-w.z, kCylRadius * uv.x, 1e-9);
        const WzGePoint2d back = cyl.paramOf(p);
        EXPECT_NEAR(back.x, uv.x, 1e-12);
        EXPECT_NEAR(back.y, uv.y, 1e-12);
    }
    // The one with cosine -1: its normals point to the axis.
    WzGeCylinder inward(kInwardRadius, kInwardCentre, axis, WzGeVector3d(0, -kInwardRadius, 0), WzGeInterval(), -kPi,
                        kPi);
    // The point at (0, 0) lies on the -y side of the centre, so a normal turned towards the axis
    // must be +y.
    inward.setOuterNormal(false);
    WzArray<WzGeVector3d> derivs;
    WzGeVector3d n;
    const WzGePoint3d p = inward.evalPoint(WzGePoint2d(0.0, 0.0), 0, derivs, n);
    EXPECT_TRUE(p.isEqualTo(kInwardCentre + WzGeVector3d(0, -kInwardRadius, 0), WzGeTolerance(1e-9, 1e-9)));
    EXPECT_TRUE(n.isEqualTo(WzGeVector3d(0, 1, 0), WzGeTolerance(1e-12, 1e-12)));
}

TEST(GeSurfaceDrawingValues, ExtrudedSurfaceEllipticalCylinder)
{
    const double a = kEllMajor.length();
    EXPECT_NEAR(a, 123.3056676625019179, 1e-9);
    const double b = a * kEllRatio;
    // The minor radius comes first, then the major one: about 76.54 and 123.31 here. The reference
    // direction is that of the major axis.
    const WzGeEllipCylinder ell(b, a, kEllCentre, WzGeVector3d(0, 0, 1), kEllMajor, WzGeInterval(), -kPi, kPi);
    const WzGeVector3d x = kEllMajor / a;
    // Axis cross x completes a right-handed frame, so y is the minor direction. Dividing the two
    // projections by their own radii turns the ellipse into a unit circle, and swapped radii would
    // fail the sum of squares.
    const WzGeVector3d y = WzGeVector3d(0, 0, 1).crossProduct(x);
    for (const WzGePoint2d& uv : kParams)
    {
        const WzGePoint3d p = ell.evalPoint(uv);
        const WzGeVector3d w = p - kEllCentre;
        const double px = w.dotProduct(x) / a, py = w.dotProduct(y) / b;
        EXPECT_NEAR(px * px + py * py, 1.0, 1e-12);
        // Height is u times the major radius, not the minor one.
        EXPECT_NEAR(w.z, a * uv.x, 1e-9);
        const WzGePoint2d back = ell.paramOf(p);
        EXPECT_NEAR(back.x, uv.x, 1e-12);
        EXPECT_NEAR(back.y, uv.y, 1e-12);
    }
}

TEST(GeSurfaceDrawingValues, RevolvedSurfaceTorus)
{
    const WzGeVector3d axis(0, 1, 0);
    const WzGeTorus torus(kTorusMajor, kTorusMinor, kTorusCentre, axis, WzGeVector3d(0, 0, 1), -kPi, kPi, -kPi, kPi);
    for (const WzGePoint2d& uv : kParams)
    {
        const WzGePoint3d p = torus.evalPoint(uv);
        // Independent: the distance from the major circle is the minor radius.
        const WzGeVector3d w = p - kTorusCentre;
        // h is the height along the axis and rho the distance from it. In that half plane the tube
        // is a circle centred at (major radius, 0), which gives the check below without using the
        // torus's own formulas.
        const double h = w.dotProduct(axis);
        const double rho = (w - axis * h).length();
        EXPECT_NEAR(std::hypot(rho - kTorusMajor, h), kTorusMinor, 1e-9);
        const WzGePoint2d back = torus.paramOf(p);
        EXPECT_TRUE(torus.evalPoint(back).isEqualTo(p, WzGeTolerance(1e-8, 1e-8))) << uv.x << " " << uv.y;
        // Taking the remainder folds the difference to the nearest multiple of 2 pi, so an angle
        // returned a whole turn away still counts as equal.
        EXPECT_NEAR(std::remainder(back.x - uv.x, 2 * kPi), 0.0, 1e-12);
        EXPECT_NEAR(std::remainder(back.y - uv.y, 2 * kPi), 0.0, 1e-12);
    }
}

// Hostile values: every one is refused with code 5 (and changes nothing) or
// gets a finite answer; none hangs.
TEST(GeAnalyticSurfaceHostile, RefusedOrFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WzGePoint3d o(1, 2, 3);
    // The axis is deliberately not of unit length (about 0.94), but ref is perpendicular to it:
    // 0.24 - 0.24 + 0 = 0.
    const WzGeVector3d axis(0.3, -0.4, 0.8), ref(0.8, 0.6, 0.0);
    WzGeCylinder cyl(2.0, o, axis, ref, WzGeInterval(-1, 1), -kPi, kPi);
    // The cosine comes before the sine, here 0.6 and 0.8, whose squares add up to 1. The same
    // order holds for the elliptical cone.
    WzGeCone cone(0.6, 0.8, o, 2.0, axis, ref, WzGeInterval(0, 1), -kPi, kPi);
    WzGeEllipCone econe(0.6, 0.8, o, 1.0, 2.0, axis, ref, WzGeInterval(0, 1), -kPi, kPi);
    WzGeEllipCylinder ecyl(1.0, 2.0, o, axis, ref, WzGeInterval(-1, 1), -kPi, kPi);
    const WzGeCylinder cylBefore(cyl);
    const WzGeCone coneBefore(cone);
    const WzGeEllipCone econeBefore(econe);
    const WzGeEllipCylinder ecylBefore(ecyl);
    // The calls capture the surfaces by reference and run one after another on the same objects,
    // so a value wrongly accepted would carry over into the later cases. For the overflowing apex,
    // 1e300 / 1e-10 is 1e310, above the largest double of about 1.8e308.
    struct Setter
    {
        const char* what;
        std::function<void()> call;
    } setters[] = {
        {"cylinder radius 0", [&] { cyl.setRadius(0.0); }},
        {"cylinder radius NaN", [&] { cyl.setRadius(nan); }},
        {"cylinder set radius 0", [&] { cyl.set(0.0, o, axis); }},
        {"cylinder zero axis", [&] { cyl.set(1.0, o, WzGeVector3d()); }},
        {"cylinder NaN angle", [&] { cyl.setAngles(nan, 1.0); }},
        {"cylinder NaN height", [&] { cyl.setHeight(WzGeInterval(nan, 1.0)); }},
        {"cone sine 0", [&] { cone.set(1.0, 0.0, o, 2.0, axis); }},
        {"cone cosine 0", [&] { cone.set(0.0, 1.0, o, 2.0, axis); }},
        {"cone radius 0", [&] { cone.setBaseRadius(0.0); }},
        {"cone infinite centre", [&] { cone.set(0.6, 0.8, WzGePoint3d(HUGE_VAL, 0, 0), 2.0, axis); }},
        {"elliptical cone sine 0", [&] { econe.set(1.0, 0.0, o, 1.0, 2.0, axis); }},
        {"elliptical cone minor 0", [&] { econe.set(0.6, 0.8, o, 0.0, 2.0, axis); }},
        {"elliptical cone NaN angle", [&] { econe.setAngles(0.0, nan); }},
        {"elliptical cylinder major 0", [&] { ecyl.setMajorRadius(0.0); }},
        {"elliptical cylinder minor NaN", [&] { ecyl.setMinorRadius(nan); }},
        // Subnormal factors and overflowing quotients: the apex or the
        // parameters would be infinite.
        {"cylinder radius subnormal", [&] { cyl.setRadius(1e-320); }},
        {"cone sine subnormal", [&] { cone.set(1.0, 1e-310, o, 2.0, axis); }},
        {"cone cosine subnormal", [&] { cone.set(1e-310, 1.0, o, 2.0, axis); }},
        {"cone apex overflows", [&] { cone.set(1.0, 1e-10, o, 1e300, axis); }},
        {"elliptical cone sine subnormal", [&] { econe.set(1.0, 1e-310, o, 1.0, 2.0, axis); }},
        {"elliptical cone apex overflows", [&] { econe.set(1.0, 1e-10, o, 1.0, 1e300, axis); }},
        {"elliptical cylinder major subnormal", [&] { ecyl.setMajorRadius(-1e-320); }},
        {"elliptical cylinder zero major axis", [&] { ecyl.set(1.0, 2.0, o, axis, WzGeVector3d(), WzGeInterval(), 0, 1); }},
    };
    for (const Setter& s : setters)
    {
        // A new handler for each call keeps the codes apart: every setter must report exactly one
        // error, and the label names the one that did not.
        ScopedReturningHandler handler;
        s.call();
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput}) << s.what;
    }
    // Zero tolerance demands exact equality, so a setter that stored part of its input before
    // refusing would show up here.
    EXPECT_TRUE(cyl.isEqualTo(cylBefore, WzGeTolerance(0, 0)));
    EXPECT_TRUE(cone.isEqualTo(coneBefore, WzGeTolerance(0, 0)));
    EXPECT_TRUE(econe.isEqualTo(econeBefore, WzGeTolerance(0, 0)));
    EXPECT_TRUE(ecyl.isEqualTo(ecylBefore, WzGeTolerance(0, 0)));

    const WzGeSurface* surfaces[] = {&cyl, &cone, &econe, &ecyl};
    for (const WzGeSurface* s : surfaces)
    {
        {
            ScopedReturningHandler handler;
            const WzGePoint3d p = s->evalPoint(WzGePoint2d(nan, 0.5));
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            const WzGePoint2d uv = s->paramOf(WzGePoint3d(nan, 0, 0));
            EXPECT_TRUE(std::isfinite(uv.x) && std::isfinite(uv.y));
            // The two codes belong to evalPoint and paramOf. They are compared before project
            // runs, so project is judged by its return value alone.
            EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{eInvalidInput, eInvalidInput})) << s->type();
            WzGePoint3d foot;
            EXPECT_FALSE(s->project(WzGePoint3d(0, nan, 0), foot));
        }
        // Huge parameters: far away but finite, and the angle comes back.
        const WzGePoint3d far = s->evalPoint(WzGePoint2d(1e300, 1e300));
        EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y) && std::isfinite(far.z)) << s->type();
        // Keeping u at 0 leaves the point near the surface's base, where a tolerance of 1e-9 is
        // meaningful. The angle may come back reduced by any number of turns, so points are
        // compared instead of parameters.
        const WzGePoint3d wide = s->evalPoint(WzGePoint2d(0.0, 1e300));
        const WzGePoint2d back = s->paramOf(wide);
        EXPECT_TRUE(std::isfinite(back.x) && std::isfinite(back.y)) << s->type();
        EXPECT_TRUE(s->evalPoint(back).isEqualTo(wide, WzGeTolerance(1e-9, 1e-9))) << s->type();
    }
    // A line with a zero or non-finite direction meets nothing.
    int count = 5;
    WzGePoint3d p1, p2;
    EXPECT_FALSE(cyl.intersectWith(WzGeLine3d(o, WzGeVector3d(nan, 0, 1)), count, p1, p2));
    // The count started at 5, so a 0 here proves that the refused call writes its output as well
    // as returning false.
    EXPECT_EQ(count, 0);
    EXPECT_FALSE(ecyl.intersectWith(WzGeLine3d(WzGePoint3d(nan, 0, 0), axis), count, p1, p2));
    EXPECT_EQ(count, 0);
}
} // namespace ge_surface_drawing_values_tests
