/*
 * Checks spheres and tori together with two pieces of parameter arithmetic: placing an angle in a
 * window and mapping parameters linearly, with an optional swap. The main method is the round
 * trip, where evalPoint turns a parameter pair into a point and paramOf must give the pair back.
 * Line intersections are compared with points worked out by hand or put back through the same
 * round trip. Refused input is observed either as a thrown code or, while a ScopedReturningHandler
 * lives, as a recorded one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/surfaces/WzGeReparamSurfaceImpl.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeSphereImpl.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "support/WzTestSupport.h"

namespace ge_sphere_torus_tests
{
// The bound is inclusive, and a NaN distance compares false, so a NaN coordinate fails the check.
bool near(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-12)
{
    return a.distanceTo(b) <= tol;
}

TEST(GeAnalyticSurface, AngleWindowRule)
{
    // Angles outside the window 2 to 5 may move by a full turn. -3.0 becomes about 3.28, inside.
    // -0.5 misses by 2.5 as it stands but by only 0.78 after a turn, so the turned value is
    // expected; 1.0 misses by 1 against 2.28 and stays. Both bounds are kept as they are.
    struct Case
    {
        double in;
        double out;
    } cases[] = {{3.0, 3.0}, {-3.0, -3.0 + 2 * kPi}, {-0.5, -0.5 + 2 * kPi}, {1.0, 1.0}, {5.0, 5.0}, {2.0, 2.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(placeAngleInWindow(c.in, 2.0, 5.0), c.out, 1e-12) << c.in;
}

TEST(GeAnalyticSurface, ReparameterisationRecord)
{
    WzGeReparamSurfaceImpl r;
    const WzGePoint2d p(0.25, -1.5);
    EXPECT_TRUE(r.toNatural(p).isEqualTo(p));
    // The arguments are the swap, two scales, then two offsets. For (1, 1) the first gives 2 * 1 +
    // 1 = 3 and the second 3 * 1 + 0 = 3.
    ASSERT_TRUE(r.setReparameterization(true, 2.0, 3.0, 1.0, 0.0));
    EXPECT_TRUE(r.toNatural(WzGePoint2d(1, 1)).isEqualTo(WzGePoint2d(3, 3)));
    EXPECT_TRUE(r.fromNatural(WzGePoint2d(3, 3)).isEqualTo(WzGePoint2d(1, 1)));

    // Only the bounds that are set are mapped.
    WzGeReparamSurfaceImpl s;
    s.setReparameterization(false, 2.0, 1.0, 1.0, 0.0);
    WzGeInterval sRange;
    sRange.setLower(0.0);
    WzGeInterval u, v;
    s.toNaturalEnvelope(sRange, WzGeInterval(), u, v);
    EXPECT_TRUE(u.isBoundedBelow());
    EXPECT_FALSE(u.isBoundedAbove());
    // The lower bound 0 maps to 2 * 0 + 1 = 1.
    EXPECT_DOUBLE_EQ(u.lowerBound(), 1.0);
    EXPECT_FALSE(v.isBoundedBelow() || v.isBoundedAbove());

    // A negative scale keeps lower as lower.
    s.setReparameterization(false, -2.0, 1.0, 0.0, 0.0);
    WzGeInterval back, unused;
    // Each bound is divided by -2 on its own, 0 staying 0 and 4 becoming -2, so the resulting
    // interval runs downwards and its lower bound exceeds its upper one.
    s.fromNaturalEnvelope(WzGeInterval(0.0, 4.0), WzGeInterval(), back, unused);
    EXPECT_DOUBLE_EQ(back.lowerBound(), 0.0);
    EXPECT_DOUBLE_EQ(back.upperBound(), -2.0);

    // Zero and non-finite scales are refused and keep the record.
    for (double bad : {0.0, std::nan(""), HUGE_VAL * 2.0})
    {
        // Created anew in each pass, so the list of codes is expected to hold this pass's refusal
        // alone.
        ScopedReturningHandler handler;
        EXPECT_FALSE(s.setReparameterization(true, bad, 1.0, 0.0, 0.0));
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
    }
    // Preset to the opposite of the expected value, so the getter has to write it. The refused
    // calls asked for a swap; the last accepted one did not.
    bool swap = true;
    double a = 0, b = 0, c = 0, d = 0;
    s.getReparameterization(swap, a, b, c, d);
    EXPECT_FALSE(swap);
    EXPECT_EQ(a, -2.0);
}

TEST(GeSphere, EvaluationAndParameters)
{
    WzGeSphere sphere;
    EXPECT_EQ(sphere.type(), kSphere);
    EXPECT_TRUE(near(sphere.evalPoint(WzGePoint2d(0, 0)), WzGePoint3d(1, 0, 0)));
    EXPECT_TRUE(near(sphere.evalPoint(WzGePoint2d(0, kPi / 2)), WzGePoint3d(0, 0, -1)));
    // Latitude u = pi / 2 is the pole on the Y axis, where every longitude v gives the same point.
    for (double v : {-2.0, 0.0, 1.3})
        EXPECT_TRUE(near(sphere.evalPoint(WzGePoint2d(kPi / 2, v)), WzGePoint3d(0, 1, 0)));
    // A pole has longitude 0 placed by the window rule.
    EXPECT_NEAR(sphere.paramOf(WzGePoint3d(0, 1, 0)).y, 0.0, 1e-12);
    sphere.setReverseV(true);
    EXPECT_TRUE(near(sphere.evalPoint(WzGePoint2d(0, kPi / 2)), WzGePoint3d(0, 0, 1)));
    EXPECT_NEAR(sphere.paramOf(WzGePoint3d(0, 0, 1)).y, kPi / 2, 1e-12);

    // A tilted sphere: paramOf of evalPoint round trips.
    const WzGeSphere tilted(2.5, WzGePoint3d(1, -2, 0.5), WzGeVector3d(0.2, 1, 0.3), WzGeVector3d(1, -0.2, 0),
                            -1.2, 1.4, -3.0, 2.5);
    // The samples lie close to the ends of the ranges given above, u from -1.2 to 1.4 and v from
    // -3.0 to 2.5, so a longitude returned a full turn away would fail.
    for (const WzGePoint2d& uv : {WzGePoint2d(0.3, -2.9), WzGePoint2d(-1.1, 0.4), WzGePoint2d(1.3, 2.4)})
    {
        const WzGePoint3d p = tilted.evalPoint(uv);
        EXPECT_NEAR(p.distanceTo(WzGePoint3d(1, -2, 0.5)), 2.5, 1e-12);
        EXPECT_TRUE(tilted.paramOf(p).isEqualTo(uv, WzGeTolerance(1e-9, 1e-9)));
    }
    // The normal points outwards, inwards once reversed.
    WzArray<WzGeVector3d> d;
    WzGeVector3d n;
    const WzGePoint3d p = tilted.evalPoint(WzGePoint2d(0.3, 0.2), 1, d, n);
    // Both vectors have unit length, so a dot product of 1 means the normal runs along the radius
    // away from the centre, and -1 means towards it.
    EXPECT_NEAR(n.dotProduct((p - WzGePoint3d(1, -2, 0.5)).normal()), 1.0, 1e-12);
    WzGeSphere inward(tilted);
    inward.reverseNormal();
    inward.evalPoint(WzGePoint2d(0.3, 0.2), 1, d, n);
    EXPECT_NEAR(n.dotProduct((p - WzGePoint3d(1, -2, 0.5)).normal()), -1.0, 1e-12);
    EXPECT_EQ(d.length(), 0u);
}

TEST(GeSphere, LineIntersections)
{
    const WzGeSphere sphere(2.0, WzGePoint3d(1, 1, 1));
    // Normalised so that centre plus or minus 2 * dir lies exactly one radius out. The order
    // matters too: the point further along the direction is expected first.
    const WzGeVector3d dir = WzGeVector3d(1, 2, -0.5).normal();
    int count = 0;
    WzGePoint3d p1, p2;
    ASSERT_TRUE(sphere.intersectWith(WzGeLine3d(WzGePoint3d(1, 1, 1), dir), count, p1, p2));
    EXPECT_EQ(count, 2);
    EXPECT_TRUE(near(p1, WzGePoint3d(1, 1, 1) + dir * 2.0));
    EXPECT_TRUE(near(p2, WzGePoint3d(1, 1, 1) - dir * 2.0));
    // Tangent: one point.
    const WzGeVector3d side = dir.perpVector().normal();
    // At tangency the two roots merge, and rounding errors grow through the square root, hence the
    // looser 1e-9 below.
    ASSERT_TRUE(sphere.intersectWith(WzGeLine3d(WzGePoint3d(1, 1, 1) + side * 2.0, dir), count, p1, p2));
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(near(p1, WzGePoint3d(1, 1, 1) + side * 2.0, 1e-9));
    EXPECT_FALSE(sphere.intersectWith(WzGeLine3d(WzGePoint3d(1, 1, 1) + side * 2.1, dir), count, p1, p2));
    EXPECT_EQ(count, 0);
    // A zero direction gives nothing (not the line's point twice).
    EXPECT_FALSE(sphere.intersectWith(WzGeLine3d(WzGePoint3d(1, 1, 3), WzGeVector3d()), count, p1, p2));
    EXPECT_EQ(count, 0);
}

TEST(GeSphere, ReparametrisedForm)
{
    WzGeSphere sphere(1.5, WzGePoint3d(0.5, 0, -1));
    // Copied before the change, so it keeps the natural parameters as the reference for the mapped
    // ones.
    const WzGeSphere plain(sphere);
    ASSERT_EQ(sphere.setReparameterization(true, 2.0, 3.0, 1.0, 0.0), 0);
    bool swap = false;
    double a = 0, b = 0, c = 0, d = 0;
    EXPECT_TRUE(sphere.getReparameterization(swap, a, b, c, d));
    EXPECT_TRUE(swap);
    EXPECT_EQ(sphere.type(), kSphere);
    for (const WzGePoint2d& st : {WzGePoint2d(0.2, 0.3), WzGePoint2d(-0.7, -0.4)})
    {
        const WzGePoint3d p = sphere.evalPoint(st);
        // Natural (u, v) = (3 t + 0, 2 s + 1).
        EXPECT_TRUE(near(p, plain.evalPoint(WzGePoint2d(3 * st.y, 2 * st.x + 1))));
        EXPECT_TRUE(sphere.paramOf(p).isEqualTo(st, WzGeTolerance(1e-9, 1e-9)));
    }
    WzGeInterval s, t;
    sphere.getEnvelope(s, t);
    // The swap makes s drive the natural v and t the natural u. The lower v of -pi gives s = (-pi
    // - 1) / 2, about -2.07, and the upper u of pi / 2 gives t = (pi / 2) / 3, about 0.52.
    EXPECT_NEAR(s.lowerBound(), (-kPi - 1.0) / 2.0, 1e-12);
    EXPECT_NEAR(t.upperBound(), (kPi / 2) / 3.0, 1e-12);
    // The identity makes it plain again; on a plain sphere it changes nothing.
    ASSERT_EQ(sphere.setReparameterization(false, 1, 1, 0, 0), 0);
    EXPECT_FALSE(sphere.getReparameterization(swap, a, b, c, d));
    EXPECT_TRUE(sphere.isEqualTo(plain));
    EXPECT_EQ(sphere.setReparameterization(false, 1, 1, 0, 0), 0);
    EXPECT_EQ(wztest::thrownCode([&] { sphere.setReparameterization(false, 0, 1, 0, 0); }), eInvalidInput);
    EXPECT_EQ(wztest::thrownCode([&] { sphere.translateBy(WzGeVector3d(1, 0, 0)); }), eNotImplementedYet);
}

TEST(GeTorus, EvaluationKindsAndRanges)
{
    WzGeTorus torus;
    EXPECT_TRUE(near(torus.evalPoint(WzGePoint2d(0, 0)), WzGePoint3d(1.5, 0, 0)));
    EXPECT_TRUE(torus.isDoughnut());
    // The default minor radius is 0.5, so a major radius of 0.3 falls below it and the tube
    // overlaps itself at the axis; the sign then separates apple from lemon.
    torus.setMajorRadius(0.3);
    EXPECT_TRUE(torus.isApple());
    EXPECT_TRUE(torus.isMajorNotAboveMinor());
    torus.setMajorRadius(-0.3);
    EXPECT_TRUE(torus.isLemon());
    WzGeTorus ranged(2.0, 0.5, WzGePoint3d(), WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, -kPi, kPi, 0.0, 1.0);
    ranged.setReverseV(true);
    double lo = 0, hi = 0;
    ranged.getAnglesInV(lo, hi);
    // Reversing v negates the range 0 to 1 and exchanges its ends, so the lower angle is still the
    // smaller one.
    EXPECT_DOUBLE_EQ(lo, -1.0);
    EXPECT_DOUBLE_EQ(hi, 0.0);

    // A tilted torus: paramOf of evalPoint round trips.
    const WzGeTorus tilted(3.0, 0.75, WzGePoint3d(1, 2, -1), WzGeVector3d(0.3, -0.4, 1.0));
    for (const WzGePoint2d& uv : {WzGePoint2d(0.4, -2.0), WzGePoint2d(-2.5, 1.0), WzGePoint2d(3.0, 2.9)})
        EXPECT_TRUE(tilted.paramOf(tilted.evalPoint(uv)).isEqualTo(uv, WzGeTolerance(1e-9, 1e-9)));
}

TEST(GeTorus, LineIntersections)
{
    const WzGeTorus torus;
    int count = 0;
    WzGePoint3d p[4];
    ASSERT_TRUE(torus.intersectWith(WzGeLine3d(WzGePoint3d(), WzGeVector3d(1, 0, 0)), count, p[0], p[1], p[2], p[3]));
    ASSERT_EQ(count, 4);
    // Major radius 1 and minor radius 0.5 put the crossings at plus and minus (1 ± 0.5). The
    // search below accepts them in whatever order they come.
    const double xs[] = {-1.5, -0.5, 0.5, 1.5};
    for (double x : xs)
    {
        bool found = false;
        for (const WzGePoint3d& q : p)
            found = found || near(q, WzGePoint3d(x, 0, 0), 1e-9);
        EXPECT_TRUE(found) << x;
    }
    // Every point of a slanted line lies on the tube.
    const WzGeTorus tilted(3.0, 1.0, WzGePoint3d(1, 2, -1), WzGeVector3d(0.3, -0.4, 1.0));
    ASSERT_TRUE(tilted.intersectWith(WzGeLine3d(WzGePoint3d(-4, 2, -1), WzGeVector3d(1, 0.05, 0.02)), count, p[0],
                                     p[1], p[2], p[3]));
    // Only the first count entries belong to this line; the others may still hold points from the
    // previous call. A point returns to itself through paramOf and evalPoint only if it lies on
    // the tube.
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(near(tilted.evalPoint(tilted.paramOf(p[i])), p[i], 1e-7)) << i;

    // Degenerate tori and lines: no points, never a hang.
    ScopedReturningHandler handler;
    const double nan = std::nan("");
    const WzGeTorus flat(0.0, 0.0, WzGePoint3d(), WzGeVector3d::kZAxis);
    // These are an ordinary line, a NaN origin, magnitudes whose squares overflow to infinity or
    // underflow to zero, and a zero direction. The return value is ignored because the ordinary
    // line does meet the first torus; what counts is that reported points are finite.
    for (const WzGeLine3d& line : {WzGeLine3d(WzGePoint3d(), WzGeVector3d(1, 0, 0)),
                                   WzGeLine3d(WzGePoint3d(nan, 0, 0), WzGeVector3d(1, 0, 0)),
                                   WzGeLine3d(WzGePoint3d(1e300, 0, 0), WzGeVector3d(1, 1e-300, 0)),
                                   WzGeLine3d(WzGePoint3d(), WzGeVector3d())})
    {
        torus.intersectWith(line, count, p[0], p[1], p[2], p[3]);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(std::isfinite(p[i].x) && std::isfinite(p[i].y) && std::isfinite(p[i].z));
        flat.intersectWith(line, count, p[0], p[1], p[2], p[3]);
        for (int i = 0; i < count; ++i)
            EXPECT_TRUE(std::isfinite(p[i].x));
    }
    // The handler is still in force, so the NaN radius is recorded as a code and the constructor
    // returns.
    const WzGeTorus refused(nan, 1.0, WzGePoint3d(), WzGeVector3d::kZAxis);
    EXPECT_EQ(ScopedReturningHandler::codes().front(), eInvalidInput);
}
} // namespace ge_sphere_torus_tests
