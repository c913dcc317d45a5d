// Planes in every form and their intersections, the surface base defaults,
// 3D bounding blocks, and point entities.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/curves/WzGePointEnt2d.h"
#include "geometry/curves/WzGePointEnt3d.h"
#include "geometry/surfaces/WzGeSurfaceImpl.h"
#include "runtime/errors/WzError.h"

namespace plane_block_point_test
{
using P = WzGePoint3d;
using V = WzGeVector3d;

// Uses a tolerance given by the caller instead of the library default, so the tests stay strict at
// 1e-12 whatever the default is. One eps serves for both vector and point tolerance.
bool near(const P& a, const P& b, double eps = 1e-12)
{
    return a.isEqualTo(b, WzGeTolerance(eps, eps));
}

bool near(const V& a, const V& b, double eps = 1e-12)
{
    return a.isEqualTo(b, WzGeTolerance(eps, eps));
}

// ---------------------------------------------------------------------------
// Planes

TEST(GePlane, EveryFormOfConstruction)
{
    // One row pairs a plane with the origin and unit normal it must report, whatever the lengths
    // of the vectors it was built from.
    struct Case
    {
        WzGePlane plane;
        P origin;
        V normal;
    };
    // With three points, the second is the origin: (1,0,0) - (0,0,0) crossed with (0,1,0) -
    // (0,0,0) gives (0,0,1). With two axes the normal is their cross product, so (0,3,0) x (0,0,4)
    // = (12,0,0) becomes (1,0,0). With coefficients the origin is the plane's point nearest the
    // world origin: 2y - 4 = 0 gives (0,2,0).
    const Case cases[] = {
        {WzGePlane(), P(0, 0, 0), V(0, 0, 1)},
        {WzGePlane(P(1, 2, 3), V(0, 0, -5)), P(1, 2, 3), V(0, 0, -1)},
        {WzGePlane(P(1, 0, 0), P(0, 0, 0), P(0, 1, 0)), P(0, 0, 0), V(0, 0, 1)},
        {WzGePlane(P(0, 0, 2), V(0, 3, 0), V(0, 0, 4)), P(0, 0, 2), V(1, 0, 0)},
        // Axes that are not perpendicular still give a unit normal.
        {WzGePlane(P(0, 0, 0), V(1, 0, 0), V(1, 1, 0)), P(0, 0, 0), V(0, 0, 1)},
        // a x + b y + c z + d = 0.
        {WzGePlane(0, 0, 1, 5), P(0, 0, -5), V(0, 0, 1)},
        {WzGePlane(0, 2, 0, -4), P(0, 2, 0), V(0, 1, 0)},
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(near(c.plane.pointOnPlane(), c.origin)) << c.origin.x << c.origin.y << c.origin.z;
        EXPECT_TRUE(near(c.plane.normal(), c.normal));
        EXPECT_FALSE(c.plane.isNormalReversed());
        // Tested against zero, so the check holds at any scale of the four coefficients.
        double a, b, cc, d;
        c.plane.getCoefficients(a, b, cc, d);
        // The equation holds for the plane's points.
        for (const P& p : {c.plane.evalPoint(WzGePoint2d(0, 0)), c.plane.evalPoint(WzGePoint2d(3, -2))})
            EXPECT_NEAR(a * p.x + b * p.y + cc * p.z + d, 0.0, 1e-12);
        WzGePoint3d origin;
        WzGeVector3d u, v;
        c.plane.getCoordSystem(origin, u, v);
        // The axes come back as unit vectors even when the plane was built from axes of length 3
        // and 4.
        EXPECT_NEAR(u.length(), 1.0, 1e-15);
        EXPECT_NEAR(v.length(), 1.0, 1e-15);
    }
    EXPECT_TRUE(WzGePlane().isEqualTo(WzGePlane::kXYPlane));
    // Equal in value but with separate implementation objects, so changing a default plane does
    // not reach the shared constant.
    EXPECT_NE(WzGePlane().impl(), WzGePlane::kXYPlane.impl());
    EXPECT_TRUE(near(WzGePlane::kYZPlane.normal(), V(1, 0, 0)));
    EXPECT_TRUE(near(WzGePlane::kZXPlane.normal(), V(0, 1, 0)));

    WzGePlane plane(0, 0, 1, 5);
    double a, b, c, d;
    plane.getCoefficients(a, b, c, d);
    EXPECT_EQ(d, 5.0); // the coefficients given are the ones read back

    // While this handler is in scope, an error is recorded and control comes back to the caller,
    // which lets the code be read after the failed set. A zero normal gives no direction and is
    // reported as eInvalidInput.
    ScopedReturningHandler handler;
    plane.set(P(0, 0, 0), V(0, 0, 0));
    EXPECT_FALSE(ScopedReturningHandler::codes().empty());
    EXPECT_EQ(ScopedReturningHandler::codes().front(), eInvalidInput);
}

TEST(GePlane, ParametersPointTestsAndReversal)
{
    // The axes keep their lengths as parameter units. Two steps of (3,0,0) from the origin are 6
    // units of distance but u = 2.
    WzGePlane plane(P(1, 1, 1), V(3, 0, 0), V(0, 0.5, 0));
    const WzGePoint2d uv = plane.paramOf(P(1, 1, 1) + V(3, 0, 0) * 2);
    EXPECT_NEAR(uv.x, 2.0, 1e-15);
    EXPECT_NEAR(uv.y, 0.0, 1e-15);

    // The second value is the point tolerance, the one isOn uses. 0.25 and 1.25 are exact in
    // binary, so the test at the limit is free of rounding and shows that the limit itself counts
    // as on the plane.
    const WzGeTolerance tol(1e-10, 0.25);
    EXPECT_TRUE(plane.isOn(P(5, 5, 1.25), tol)); // exactly the point tolerance away
    EXPECT_FALSE(plane.isOn(P(5, 5, 1.3), tol));
    // The sign follows the normal: the plane is z = 1 facing +z, and z = -1 lies 2 behind it.
    EXPECT_DOUBLE_EQ(plane.signedDistanceTo(P(0, 0, -1)), -2.0);

    plane.reverseNormal();
    EXPECT_TRUE(plane.isNormalReversed());
    EXPECT_TRUE(near(plane.normal(), V(0, 0, -1)));
    // The rotation takes -z to +y. The normal must follow from its reversed state, and the
    // reversal flag must survive the transform.
    plane.transformBy(WzGeMatrix3d::rotation(kPi / 2, V(1, 0, 0)));
    EXPECT_TRUE(plane.isNormalReversed());
    EXPECT_TRUE(near(plane.normal(), V(0, 1, 0)));
    plane.reverseNormal();
    EXPECT_FALSE(plane.isNormalReversed());

    WzGePoint3d projected;
    ASSERT_TRUE(WzGePlane::kXYPlane.project(P(3, 4, 9), projected));
    EXPECT_TRUE(near(projected, P(3, 4, 0)));
}

TEST(GePlane, PlanePlaneIntersection)
{
    WzGeLine3d line;
    // The planes z = 1 and x = 2 meet where both hold, with y free, so two points with different y
    // pin the line down.
    ASSERT_TRUE(WzGePlane(P(0, 0, 1), V(0, 0, 1)).intersectWith(WzGePlane(P(2, 0, 0), V(1, 0, 0)), line));
    EXPECT_TRUE(line.isOn(P(2, 7, 1)));
    EXPECT_TRUE(line.isOn(P(2, -3, 1)));
    EXPECT_TRUE(line.direction().isParallelTo(V(0, 1, 0)));

    // The first plane is x + y = 0, and its normal is not of unit length. (1,-1,0) satisfies it
    // and z = 0.
    ASSERT_TRUE(WzGePlane(P(0, 0, 0), V(1, 1, 0)).intersectWith(WzGePlane::kXYPlane, line));
    EXPECT_TRUE(line.isOn(P(1, -1, 0)));

    // Parallel planes: no line; the closest point is the other origin's projection.
    const WzGePlane low(P(0, 0, 0), V(0, 0, 1));
    const WzGePlane high(P(5, 5, 3), V(0, 0, 2));
    EXPECT_FALSE(low.intersectWith(high, line));
    WzGePoint3d onOther;
    // The result lies on the plane that is called, and the argument receives the matching point on
    // the other plane.
    const WzGePoint3d onThis = low.closestPointTo(high, onOther);
    EXPECT_TRUE(near(onOther, P(5, 5, 3)));
    EXPECT_TRUE(near(onThis, P(5, 5, 0)));
    EXPECT_TRUE(low.isParallelTo(high));
    EXPECT_FALSE(low.isCoplanarTo(high));
    // Opposite normals do not matter for coplanarity; it is enough that the planes cover the same
    // points.
    EXPECT_TRUE(low.isCoplanarTo(WzGePlane(P(9, 9, 0), V(0, 0, -1))));
    EXPECT_TRUE(low.isPerpendicularTo(WzGePlane::kYZPlane));
}

TEST(GePlane, LinePlaneIntersection)
{
    const WzGePlane plane(P(0, 0, 2), V(0, 0, 1));
    WzGePoint3d crossing;
    // From (1,1,0) along (1,0,1), z reaches 2 after two steps, which gives (3,1,2).
    EXPECT_TRUE(plane.intersectWith(WzGeLine3d(P(1, 1, 0), V(1, 0, 1)), crossing));
    EXPECT_TRUE(near(crossing, P(3, 1, 2)));
    // A segment that ends before the plane: false, the point still written.
    crossing = P();
    // The point written is on the segment's extension: the segment stops at z = 1 and the plane is
    // at z = 2. A caller must look at the result before using the point.
    EXPECT_FALSE(plane.intersectWith(WzGeLineSeg3d(P(0, 0, 0), P(0, 0, 1)), crossing));
    EXPECT_TRUE(near(crossing, P(0, 0, 2)));
    // The ray's line does cross the plane, but behind the ray's start, so this is no intersection.
    EXPECT_FALSE(plane.intersectWith(WzGeRay3d(P(0, 0, 0), V(0, 0, -1)), crossing));
    // Parallel.
    EXPECT_FALSE(plane.intersectWith(WzGeLine3d(P(0, 0, 0), V(1, 1, 0)), crossing));
    // The linear entity asks the plane.
    EXPECT_TRUE(WzGeLineSeg3d(P(0, 0, 0), P(0, 0, 4)).intersectWith(plane, crossing));

    // Closest point of a segment that does not reach the plane: its nearer end.
    WzGePoint3d onLine;
    // The ends are 5 and 1 away from z = 2, so (1,0,1) wins, and the returned point is its foot on
    // the plane.
    const WzGePoint3d onPlane = plane.closestPointTo(WzGeLineSeg3d(P(0, 0, -3), P(1, 0, 1)), onLine);
    EXPECT_TRUE(near(onLine, P(1, 0, 1)));
    EXPECT_TRUE(near(onPlane, P(1, 0, 2)));

    // A point and a direction stand for a line; the direction's length has no effect on the
    // crossing. A direction within the plane gives false.
    EXPECT_TRUE(plane.intersectWith(P(1, 1, 1), V(0, 0, 5), crossing));
    EXPECT_TRUE(near(crossing, P(1, 1, 2)));
    EXPECT_FALSE(plane.intersectWith(P(1, 1, 1), V(5, 0, 0), crossing));
}

// A surface class that provides nothing of its own.
class BareSurface : public WzGeSurfaceImpl
{
};

TEST(GeSurfaceBase, DefaultsOfASurfaceThatProvidesNothing)
{
    BareSurface surface;
    WzGePoint3d projected;
    try
    {
        // The surface has no project of its own, and the base version needs paramOf, which is
        // missing too. The error therefore names paramOf and not the method called here.
        surface.project(P(1, 2, 3), projected, WzGeSettings::defaultTolerance);
        FAIL() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotImplementedYet);
        const std::u16string text(e.description().chars());
        EXPECT_NE(text.find(u"WzGeSurfaceImpl::paramOf"), std::u16string::npos);
        EXPECT_NE(text.find(u"kSurface"), std::u16string::npos);
    }
    // The outputs start with values other than the expected ones, so the checks prove that they
    // are written even though the result is false. What is written is the identity: no swap,
    // scales 1, offsets 0.
    bool swap = true;
    double a = 0, b = 0, c = 9, d = 9;
    EXPECT_FALSE(surface.getReparameterization(swap, a, b, c, d));
    EXPECT_FALSE(swap);
    EXPECT_EQ(a, 1.0);
    EXPECT_EQ(b, 1.0);
    EXPECT_EQ(c, 0.0);
    EXPECT_EQ(d, 0.0);
    surface.reverseNormal();
    // Copied while the flag is set, so the copy must carry the reversal. The second reversal then
    // clears it on the original.
    BareSurface copy(surface);
    EXPECT_TRUE(copy.isNormalReversed());
    surface.reverseNormal();
    EXPECT_FALSE(surface.isNormalReversed());
    EXPECT_TRUE(surface.isKindOf(kSurface));
    EXPECT_FALSE(surface.isKindOf(kCurve3d));
}

// ---------------------------------------------------------------------------
// Bounding blocks

TEST(GeBoundBlock3d, ExtendContainAndSwell)
{
    // A new block holds no point. If it started as a point at the origin, the first extend would
    // leave the minimum at (0,0,0) instead of (1,2,3).
    WzGeBoundBlock3d block;
    block.extend(P(1, 2, 3));
    EXPECT_TRUE(near(block.minPoint(), P(1, 2, 3)));
    EXPECT_TRUE(near(block.maxPoint(), P(1, 2, 3)));
    block.extend(P(0, 0, 0));
    EXPECT_TRUE(near(block.minPoint(), P(0, 0, 0)));
    EXPECT_TRUE(near(block.maxPoint(), P(1, 2, 3)));
    EXPECT_TRUE(block.isBox());

    WzGeBoundBlock3d unit(P(0, 0, 0), P(1, 1, 1));
    // Each face moves out by the distance, so a side of 1 becomes 3.
    unit.swell(1);
    EXPECT_TRUE(near(unit.minPoint(), P(-1, -1, -1)));
    EXPECT_TRUE(near(unit.maxPoint(), P(2, 2, 2)));

    // A block given by a corner and three sides is a parallelepiped even if its sides follow the
    // axes. isBox tells which form is held, not what the shape looks like.
    const WzGeBoundBlock3d cube(P(0, 0, 0), V(2, 0, 0), V(0, 2, 0), V(0, 0, 2));
    EXPECT_FALSE(cube.isBox());
    EXPECT_TRUE(near(cube.center(), P(1, 1, 1)));
    EXPECT_TRUE(near(cube.minPoint(), P(0, 0, 0)));
    EXPECT_TRUE(near(cube.maxPoint(), P(2, 2, 2)));
    // Containment allows the default point tolerance: half of it beyond the corner is inside,
    // twice is outside.
    const double p = WzGeSettings::defaultTolerance.pointValue;
    EXPECT_TRUE(cube.contains(P(2, 2, 2 + 0.5 * p)));
    EXPECT_FALSE(cube.contains(P(2, 2, 2 + 2 * p)));

    // A parallelepiped grows towards the point; the far face stays.
    WzGeBoundBlock3d grow(P(0, 0, 0), V(2, 0, 0), V(0, 2, 0), V(0, 0, 2));
    // Only x lies outside, so the first side grows from 2 to 4 and the other two stay at 2.
    grow.extend(P(4, 1, 1));
    EXPECT_TRUE(near(grow.minPoint(), P(0, 0, 0)));
    EXPECT_TRUE(near(grow.maxPoint(), P(4, 2, 2)));
}

TEST(GeBoundBlock3d, SidesMustBeIndependent)
{
    // None of these sides is zero, yet they span no volume: first two parallel sides, then a third
    // side that is the sum of the others.
    EXPECT_THROW(WzGeBoundBlock3d(P(0, 0, 0), V(1, 0, 0), V(2, 0, 0), V(0, 0, 1)), WzError);
    EXPECT_THROW(WzGeBoundBlock3d(P(0, 0, 0), V(1, 0, 0), V(0, 1, 0), V(1, 1, 0)), WzError);
    // A flat block: the missing direction is made up, with zero extent.
    const WzGeBoundBlock3d flat(P(0, 0, 0), V(0, 0, 0), V(0, 2, 0), V(0, 0, 2));
    WzGePoint3d base;
    WzGeVector3d s1, s2, s3;
    // The made-up direction serves inside the block; the side read back is still zero.
    flat.get(base, s1, s2, s3);
    EXPECT_TRUE(near(s1, V(0, 0, 0)));
    EXPECT_TRUE(near(flat.minPoint(), P(0, 0, 0)));
    EXPECT_TRUE(near(flat.maxPoint(), P(0, 2, 2)));
    // All sides zero: a box that is a point.
    EXPECT_TRUE(WzGeBoundBlock3d(P(1, 1, 1), V(0, 0, 0), V(0, 0, 0), V(0, 0, 0)).isBox());
}

TEST(GeBoundBlock3d, TransformsAndForms)
{
    const WzGeBoundBlock3d cube(P(0, 0, 0), V(2, 0, 0), V(0, 2, 0), V(0, 0, 2));

    WzGeBoundBlock3d quarter = cube;
    // After a quarter turn the sides follow the axes again, and transformBy turns the
    // parallelepiped into a box.
    quarter.transformBy(WzGeMatrix3d::rotation(kPi / 2, V(0, 0, 1)));
    EXPECT_TRUE(quarter.isBox());
    EXPECT_TRUE(near(quarter.minPoint(), P(-2, 0, 0), 1e-12));
    EXPECT_TRUE(near(quarter.maxPoint(), P(0, 2, 2), 1e-12));

    WzGeBoundBlock3d eighth = cube;
    // The corner (2,2) goes to (0, 2r), and (2,0) and (0,2) go to (r,r) and (-r,r). The minimum
    // and maximum enclose these corners and need not be corners themselves.
    eighth.transformBy(WzGeMatrix3d::rotation(kPi / 4, V(0, 0, 1)));
    EXPECT_FALSE(eighth.isBox());
    const double r = std::sqrt(2.0);
    EXPECT_TRUE(near(eighth.minPoint(), P(-r, 0, 0), 1e-12));
    EXPECT_TRUE(near(eighth.maxPoint(), P(r, 2 * r, 2), 1e-12));

    WzGeBoundBlock3d rotated = cube;
    // The same quarter turn as above, but rotateBy keeps the parallelepiped form.
    rotated.rotateBy(kPi / 2, V(0, 0, 1), P(0, 0, 0));
    EXPECT_FALSE(rotated.isBox());

    WzGeBoundBlock3d scaled = cube;
    scaled.scaleBy(2, P(0, 0, 0));
    EXPECT_TRUE(near(scaled.center(), P(2, 2, 2)));
    EXPECT_TRUE(near(scaled.maxPoint(), P(4, 4, 4)));
    scaled = cube;
    // Scaling about the block's own centre leaves the centre in place, unlike scaling about the
    // origin.
    scaled.scaleBy(2, P(1, 1, 1));
    EXPECT_TRUE(near(scaled.center(), P(1, 1, 1)));

    WzGeBoundBlock3d moved(P(0, 0, 0), P(1, 1, 1));
    moved.translateBy(V(1, 2, 3));
    EXPECT_TRUE(near(moved.minPoint(), P(1, 2, 3)));
    // Switching the form either way keeps the extents.
    moved.setToBox(false);
    EXPECT_FALSE(moved.isBox());
    EXPECT_TRUE(near(moved.center(), P(1.5, 2.5, 3.5)));
    moved.setToBox(true);
    EXPECT_TRUE(near(moved.maxPoint(), P(2, 3, 4)));
}

TEST(GeBoundBlock3d, Disjointness)
{
    const WzGeBoundBlock3d a(P(0, 0, 0), P(1, 1, 1));
    EXPECT_FALSE(a.isDisjoint(WzGeBoundBlock3d(P(1, 0, 0), P(2, 1, 1)))); // touching faces
    EXPECT_TRUE(a.isDisjoint(WzGeBoundBlock3d(P(1 + 2e-10, 0, 0), P(2, 1, 1))));

    // A diamond beside the box: separated only along a diagonal axis.
    // A unit square turned by 45 degrees, centred at (1.6, 1.6): its corner box
    // overlaps the box, but its edge x + y = 2.49 passes beyond the corner (1, 1).
    WzGeBoundBlock3d diamond(P(-0.5, -0.5, 0), V(1, 0, 0), V(0, 1, 0), V(0, 0, 1));
    // Turned while still centred on the origin, then moved. In the other order the rotation would
    // swing the centre away from (1.6, 1.6).
    diamond.transformBy(WzGeMatrix3d::rotation(kPi / 4, V(0, 0, 1)));
    diamond.translateBy(V(1.6, 1.6, 0));
    EXPECT_FALSE(diamond.isBox());
    // The diamond reaches down to x = 1.6 - 0.707 = 0.893, so the x and y axes alone cannot
    // separate the two.
    EXPECT_LT(diamond.minPoint().x, 1.0);
    EXPECT_TRUE(a.isDisjoint(diamond));
    // The separating axis belongs to the diamond, so both orders are tried: the axes of either
    // operand have to count.
    EXPECT_TRUE(diamond.isDisjoint(a));
    diamond.translateBy(V(-0.3, -0.3, 0)); // edge x + y = 1.89
    // The corner (1, 1) has x + y = 2, now past the edge, so the two overlap.
    EXPECT_FALSE(a.isDisjoint(diamond));
    EXPECT_FALSE(diamond.isDisjoint(a));
}

// ---------------------------------------------------------------------------
// Points on curves and positions

TEST(GePointOnCurve, EvaluatesThroughItsCurve)
{
    WzGePointOnCurve3d point;
    EXPECT_EQ(point.curve(), nullptr);
    EXPECT_EQ(point.parameter(), 0.0);
    try
    {
        // There is no curve to evaluate, which is an error of its own and not a default point.
        point.point();
        FAIL() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotInitializedYet);
    }

    const WzGeLineSeg3d seg(P(0, 0, 0), P(4, 0, 0));
    // This call stores both the curve and the parameter. The next one replaces only the parameter,
    // and the call without arguments uses what is stored.
    EXPECT_TRUE(near(point.point(seg, 0.25), P(1, 0, 0)));
    EXPECT_TRUE(near(point.point(0.5), P(2, 0, 0)));
    EXPECT_EQ(point.parameter(), 0.5);
    EXPECT_TRUE(near(point.point(), P(2, 0, 0)));

    // deriv stores the parameter before failing.
    EXPECT_THROW(point.deriv(1, 0.75), WzError);
    EXPECT_EQ(point.parameter(), 0.75);

    WzGePointOnCurve2d point2d;
    EXPECT_THROW(point2d.point(), WzError);
}

TEST(GePointOnCurve, EqualityByCurveAndParameter)
{
    const WzGeTolerance tol(1e-10, 1e-6);
    // Two separate objects with the same geometry: equality compares the curves by value, not by
    // address.
    const WzGeLineSeg3d a(P(0, 0, 0), P(1, 1, 1));
    const WzGeLineSeg3d b(P(0, 0, 0), P(1, 1, 1));
    const WzGePointOnCurve3d onA(a, 1.0);
    // The point tolerance of 1e-6 decides here, since the vector tolerance of 1e-10 would reject a
    // difference of 0.5e-6.
    EXPECT_TRUE(onA.isEqualTo(WzGePointOnCurve3d(b, 1.0 + 0.5e-6), tol));
    EXPECT_FALSE(onA.isEqualTo(WzGePointOnCurve3d(b, 1.0 + 2e-6), tol));
    EXPECT_FALSE(onA.isEqualTo(WzGePointOnCurve3d(WzGeLine3d::kXAxis, 1.0), tol));
    // Both are at (1,1,1), but a position and a point on a curve are different kinds of entity and
    // never compare equal here.
    EXPECT_FALSE(WzGePosition3d(P(1, 1, 1)).isEqualTo(onA, tol));
    EXPECT_TRUE(WzGePosition3d(P(1, 1, 1)).isEqualTo(WzGePosition3d(1, 1, 1 + 0.5e-6), tol));

    WzGePosition3d position(P(1, 2, 3));
    EXPECT_TRUE(near(position.point3d(), P(1, 2, 3)));
    // Refused even for the identity, which would change nothing.
    EXPECT_THROW(position.transformBy(WzGeMatrix3d::kIdentity), WzError);
}
} // namespace plane_block_point_test
