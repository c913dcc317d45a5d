/*
 * Checks how circular and elliptical arcs in 3D meet planes, lines and one another, how an ellipse
 * projects onto a plane, and how an arc is fitted tangent to two curves. The operations are called
 * on the implementation objects, which three small helpers reach through the public handles.
 * Results come back through reference arguments: a count or a success flag, then points or curve
 * parameters, so the tests read a point after looking at the count or flag. Expected values come
 * from shapes simple enough to solve by hand, mostly a circle of radius 1 at the origin.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCircArc3dImpl.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/surfaces/WzGePlane.h"

namespace ge_arc_intersect3d_tests
{
// The bound is inclusive. A distance that is not a number compares false, so such a point fails
// the check instead of slipping through.
bool near(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9)
{
    return a.distanceTo(b) <= tol;
}

// The cast is unchecked, so the handle must hold a circular arc implementation. The reference
// points into what the handle holds and must not outlive it.
const WzGeCircArc3dImpl& arcOf(const WzGeCircArc3d& a)
{
    return *static_cast<const WzGeCircArc3dImpl*>(a.impl());
}

// Same unchecked cast as for circles: the handle has to hold an elliptical arc implementation.
const WzGeEllipArc3dImpl& ellipseOf(const WzGeEllipArc3d& e)
{
    return *static_cast<const WzGeEllipArc3dImpl*>(e.impl());
}

// Accepts lines, segments and rays through their common base. Callers below pass temporaries,
// which is valid because a temporary handle lives until the end of the full expression, and so
// through the intersection call.
const WzGeLinearEnt3dImpl& linearOf(const WzGeLinearEnt3d& l)
{
    return *static_cast<const WzGeLinearEnt3dImpl*>(l.impl());
}

// Circle and ellipse against planes: crossing, tangent (the point twice),
// through the centre (two points on the common line), parallel and missing.
TEST(GeArcIntersect3d, PlaneTable)
{
    const WzGeCircArc3d circle(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), 2.0);
    // Shares centre, plane and the radius 2 along x with the circle, so one table of planes serves
    // both. Both reach x = 1 + 2 = 3, which makes x = 3 tangent to the two curves and x = 3.5 a
    // miss.
    const WzGeEllipArc3d ellipse(WzGePoint3d(1, 2, 3), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 2.0, 1.0);
    struct Case
    {
        WzGePlane plane;
        int circleCount;
        int ellipseCount;
    } cases[] = {
        {WzGePlane(WzGePoint3d(2, 0, 0), WzGeVector3d(1, 0, 0)), 2, 2},
        {WzGePlane(WzGePoint3d(3, 0, 0), WzGeVector3d(1, 0, 0)), 2, 2}, // tangent: the point twice
        {WzGePlane(WzGePoint3d(3.5, 0, 0), WzGeVector3d(1, 0, 0)), 0, 0},
        {WzGePlane(WzGePoint3d(1, 2, 3), WzGeVector3d(1, 1, 0.5)), 2, 2}, // through the centre
        {WzGePlane(WzGePoint3d(0, 0, 3), WzGeVector3d(0, 0, 1)), 0, 0},   // its own plane
    };
    for (const Case& c : cases)
    {
        // No call can report -1 as a real count, so the value shows that the count is written even
        // when nothing is hit.
        int count = -1;
        WzGePoint3d p1, p2;
        // The returned flag must agree with the count: true for two points, false for a miss or
        // for the curve's own plane.
        EXPECT_EQ(arcOf(circle).intersectWith(c.plane, count, p1, p2, WzGeSettings::defaultTolerance),
                  c.circleCount > 0);
        EXPECT_EQ(count, c.circleCount);
        // Both points can be checked whenever the count is positive, because the counts in this
        // table are 0 or 2; a tangent plane fills both with the same point.
        for (const WzGePoint3d& p : {p1, p2})
            if (count > 0)
            {
                EXPECT_NEAR(c.plane.signedDistanceTo(p), 0.0, 1e-9);
                EXPECT_NEAR(p.distanceTo(WzGePoint3d(1, 2, 3)), 2.0, 1e-9);
            }
        count = -1;
        EXPECT_EQ(ellipseOf(ellipse).intersectWith(c.plane, count, p1, p2, WzGeSettings::defaultTolerance),
                  c.ellipseCount > 0);
        EXPECT_EQ(count, c.ellipseCount);
        for (const WzGePoint3d& p : {p1, p2})
            if (count > 0)
            {
                EXPECT_NEAR(c.plane.signedDistanceTo(p), 0.0, 1e-9);
                // Distance from the centre varies along an ellipse with radii 2 and 1, so
                // membership is asked of the curve itself.
                EXPECT_TRUE(ellipse.isOn(p));
            }
    }
    // The unit circle against x = 0.5 and x = 1.
    const WzGeEllipArc3d unit;
    int count = 0;
    WzGePoint3d p1, p2;
    ellipseOf(unit).intersectWith(WzGePlane(WzGePoint3d(0.5, 0, 0), WzGeVector3d(1, 0, 0)), count, p1, p2,
                                  WzGeSettings::defaultTolerance);
    ASSERT_EQ(count, 2);
    EXPECT_NEAR(p1.x, 0.5, 1e-12);
    // At x = 0.5 the circle gives y = ±sqrt(1 - 0.25). The order of the two points is left open:
    // the size of y is checked first, then that the signs are opposite.
    EXPECT_NEAR(std::fabs(p1.y), std::sqrt(0.75), 1e-12);
    EXPECT_NEAR(p1.y, -p2.y, 1e-12);
    ellipseOf(unit).intersectWith(WzGePlane(WzGePoint3d(1, 0, 0), WzGeVector3d(1, 0, 0)), count, p1, p2,
                                  WzGeSettings::defaultTolerance);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(near(p1, WzGePoint3d(1, 0, 0)) && near(p2, WzGePoint3d(1, 0, 0)));
}

TEST(GeArcIntersect3d, EllipseAndLinearEntities)
{
    const WzGeEllipArc3d unit;
    struct Case
    {
        // Held through the base class so that lines, segments and rays fit in one table.
        std::unique_ptr<WzGeLinearEnt3d> line;
        int count;
    };
    // The first three rows share the line y = 0.5, which meets the circle at x = ±0.866. The
    // segment from x = 0 to 2 keeps one of these, while the ray towards -x keeps both. The
    // vertical line through (0.6, 0.8) pierces the circle, as 0.36 + 0.64 = 1; the one through the
    // centre passes inside it and gives nothing.
    Case cases[] = {
        {std::make_unique<WzGeLine3d>(WzGePoint3d(0, 0.5, 0), WzGeVector3d(1, 0, 0)), 2},
        {std::make_unique<WzGeLineSeg3d>(WzGePoint3d(0, 0.5, 0), WzGePoint3d(2, 0.5, 0)), 1},
        {std::make_unique<WzGeRay3d>(WzGePoint3d(0, 0.5, 0), WzGeVector3d(-1, 0, 0)), 2},
        {std::make_unique<WzGeLine3d>(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1)), 0},
        {std::make_unique<WzGeLine3d>(WzGePoint3d(0.6, 0.8, -2), WzGeVector3d(0, 0, 1)), 1},
        {std::make_unique<WzGeLine3d>(WzGePoint3d(-2, -0.5, 0), WzGeVector3d(1, 0.4, 0)), 2},
        {std::make_unique<WzGeLine3d>(WzGePoint3d(-2, 5, 0), WzGeVector3d(1, 0.4, 0)), 0},
        // Out of the plane, crossing it at a point of the circle: that point only.
        {std::make_unique<WzGeLine3d>(WzGePoint3d(0.6, 0.8, 0), WzGeVector3d(0.3, 1, 2)), 1},
        // Out of the plane, its shadow crossing the circle: nothing.
        {std::make_unique<WzGeLine3d>(WzGePoint3d(0, 0.2, 1), WzGeVector3d(1, 0.1, 0)), 0},
    };
    for (const Case& c : cases)
    {
        int count = -1;
        WzGePoint3d p1, p2;
        ellipseOf(unit).intersectWith(linearOf(*c.line), count, p1, p2, WzGeSettings::defaultTolerance);
        EXPECT_EQ(count, c.count) << c.line->pointOnLine().x << " " << c.line->pointOnLine().z;
        for (int i = 0; i < count; ++i)
        {
            const WzGePoint3d& p = i == 0 ? p1 : p2;
            // The circle is centred on the origin, so the length of the position vector is the
            // distance from the centre.
            EXPECT_NEAR(WzGeVector3d(p.x, p.y, p.z).length(), 1.0, 1e-9);
            EXPECT_NEAR(p.z, 0.0, 1e-9);
            // Rays count as unbounded lines here.
            EXPECT_TRUE(WzGeLine3d(c.line->pointOnLine(), c.line->direction()).isOn(p));
        }
    }
    int count = 0;
    WzGePoint3d p1, p2;
    ellipseOf(unit).intersectWith(linearOf(WzGeLineSeg3d(WzGePoint3d(0, 0.5, 0), WzGePoint3d(2, 0.5, 0))), count, p1,
                                  p2, WzGeSettings::defaultTolerance);
    // Of the two crossings at x = ±0.866 the one within the segment must arrive in the first
    // point, since a count of 1 tells callers to read that one.
    EXPECT_TRUE(near(p1, WzGePoint3d(std::sqrt(0.75), 0.5, 0)));
}

TEST(GeArcIntersect3d, CircleLinearAndArcs)
{
    const WzGeCircArc3d unit(WzGePoint3d(), WzGeVector3d::kZAxis, 1.0);
    int count = 0;
    WzGePoint3d p1, p2;
    arcOf(unit).intersectWith(linearOf(WzGeLine3d(WzGePoint3d(), WzGeVector3d(1, 0, 0))), count, p1, p2,
                              WzGeSettings::defaultTolerance);
    ASSERT_EQ(count, 2);
    // The order is fixed here: the crossing further along the line's direction comes first.
    EXPECT_TRUE(near(p1, WzGePoint3d(1, 0, 0)));
    EXPECT_TRUE(near(p2, WzGePoint3d(-1, 0, 0)));
    arcOf(unit).intersectWith(linearOf(WzGeLine3d(WzGePoint3d(0, 1, 0), WzGeVector3d(1, 0, 0))), count, p1, p2,
                              WzGeSettings::defaultTolerance);
    // A tangent line counts as one point, unlike a tangent plane, which reports its point twice.
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(near(p1, WzGePoint3d(0, 1, 0)));
    // Circles in crossing planes: only the points on both.
    const WzGeCircArc3d upright(WzGePoint3d(0.2, 0, 0.3), WzGeVector3d(0, 1, 0), std::sqrt(0.73));
    arcOf(unit).intersectWith(arcOf(upright), count, p1, p2, WzGeSettings::defaultTolerance);
    ASSERT_EQ(count, 1);
    EXPECT_TRUE(near(p1, WzGePoint3d(1, 0, 0)));
}

TEST(GeArcIntersect3d, ClosestPointToPlane)
{
    // A quarter arc against x = -0.5: the end nearer the plane.
    const WzGeCircArc3d quarter(WzGePoint3d(), WzGeVector3d::kZAxis, WzGeVector3d::kXAxis, 1.0, 0.0, kPi / 2);
    WzGePoint3d foot;
    const WzGePoint3d p =
        arcOf(quarter).closestPointTo(WzGePlane(WzGePoint3d(-0.5, 0, 0), WzGeVector3d(1, 0, 0)), foot,
                                      WzGeSettings::defaultTolerance);
    // The quarter runs from (1, 0, 0) to (0, 1, 0), at distances 1.5 and 0.5 from the plane. The
    // second argument receives the foot of the perpendicular from the chosen point.
    EXPECT_TRUE(near(p, WzGePoint3d(0, 1, 0)));
    EXPECT_TRUE(near(foot, WzGePoint3d(-0.5, 1, 0)));
    // A full circle above a parallel plane: the centre (ellipse), the start
    // point (circle).
    const WzGeEllipArc3d full;
    const WzGePlane below(WzGePoint3d(0, 0, -2), WzGeVector3d(0, 0, 1));
    EXPECT_TRUE(near(ellipseOf(full).closestPointToPlane(below, foot, WzGeSettings::defaultTolerance),
                     WzGePoint3d()));
    EXPECT_TRUE(near(foot, WzGePoint3d(0, 0, -2)));
    // A tilted plane missing the ellipse: the full ellipse's nearest point.
    const WzGePlane tilted(WzGePoint3d(3, 0, 0), WzGeVector3d(1, 0, 1));
    const WzGePoint3d q = ellipseOf(full).closestPointToPlane(tilted, foot, WzGeSettings::defaultTolerance);
    // The plane is x + z = 3, so on the circle, where z = 0, the distance is (3 - x) / sqrt(2) and
    // is smallest at x = 1.
    EXPECT_TRUE(near(q, WzGePoint3d(1, 0, 0)));
    // A plane through the centre: a point where it cuts the arc.
    const WzGePlane cut(WzGePoint3d(), WzGeVector3d(1, 1, 1));
    const WzGePoint3d r = ellipseOf(full).closestPointToPlane(cut, foot, WzGeSettings::defaultTolerance);
    // The plane meets the circle at two opposite points with x + y = 0, both at distance 0. Either
    // answer is accepted, so the checks ask for a point on both shapes.
    EXPECT_NEAR(cut.signedDistanceTo(r), 0.0, 1e-9);
    EXPECT_NEAR(WzGeVector3d(r.x, r.y, r.z).length(), 1.0, 1e-9);
}

TEST(GeArcIntersect3d, Projection)
{
    // The unit circle in the XZ plane seen along Z: a segment.
    const WzGeEllipArc3d upright(WzGePoint3d(), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 0, 1), 1.0, 1.0);
    // The projection is returned as a raw pointer that the test takes over and deletes.
    std::unique_ptr<WzGeEntity3d> seen(ellipseOf(upright).project(WzGePlane::kXYPlane, WzGeVector3d(0, 0, 1),
                                                                  WzGeSettings::defaultTolerance));
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->type(), kLineSeg3d);
    // The cast relies on the type check just above. This reference ends with the entity, so it
    // must not be used after the pointer is reset below.
    const auto& seg = static_cast<const WzGeLineSeg3d&>(*seen);
    EXPECT_TRUE(near(seg.startPoint(), WzGePoint3d(1, 0, 0)));
    EXPECT_TRUE(near(seg.endPoint(), WzGePoint3d(-1, 0, 0)));
    // Along (0, 1, 1): the unit circle in the XY plane.
    seen.reset(ellipseOf(upright).project(WzGePlane::kXYPlane, WzGeVector3d(0, 1, 1), WzGeSettings::defaultTolerance));
    ASSERT_TRUE(seen);
    ASSERT_EQ(seen->type(), kEllipArc3d);
    const auto& e = static_cast<const WzGeEllipArc3d&>(*seen);
    EXPECT_NEAR(e.majorRadius(), 1.0, 1e-12);
    EXPECT_NEAR(e.minorRadius(), 1.0, 1e-12);
    // The point (cos t, 0, sin t) slides along (0, 1, 1) to (cos t, -sin t, 0). With equal radii
    // the major axis is not settled by length; the expected one is the image of the z axis.
    EXPECT_TRUE(e.majorAxis().isEqualTo(WzGeVector3d(0, -1, 0)));
    // A direction parallel to the plane: 148.
    ScopedReturningHandler handler;
    // The handler lets the call return after reporting, so both the null result and the single
    // recorded code can be checked.
    EXPECT_EQ(ellipseOf(upright).project(WzGePlane::kXYPlane, WzGeVector3d(1, 0, 0), WzGeSettings::defaultTolerance),
              nullptr);
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidAxis});
}

TEST(GeArcIntersect3d, ProjectedIntersections)
{
    // A circle in a tilted plane and a line above it: pairs that coincide seen
    // along the direction.
    const WzGeCircArc3d circle(WzGePoint3d(0, 0, 0), WzGeVector3d(0.2, 0.1, 1), 1.0);
    // At z = 4 the line is well clear of the circle, which stays close to z = 0, so the pairs
    // found can come from the view along z and not from real contact.
    const WzGeLine3d line(WzGePoint3d(-3, 0.3, 4), WzGeVector3d(1, 0, 0));
    const WzGeVector3d along(0, 0, 1);
    int count = 0;
    WzGePoint3d a1, a2, l1, l2;
    ASSERT_TRUE(arcOf(circle).projIntersectWith(linearOf(line), along, count, a1, a2, l1, l2,
                                                WzGeSettings::defaultTolerance));
    ASSERT_EQ(count, 2);
    for (const auto& [a, l] : {std::pair{a1, l1}, std::pair{a2, l2}})
    {
        EXPECT_TRUE(circle.isOn(a, WzGeTolerance(1e-9, 1e-9)));
        EXPECT_TRUE(line.isOn(l));
        // The cross product vanishes when the two points differ by a multiple of the direction,
        // which is what coinciding in the view means.
        EXPECT_NEAR((a - l).crossProduct(along).length(), 0.0, 1e-9);
    }
    const WzGeEllipArc3d ellipse(circle);
    ASSERT_TRUE(ellipseOf(ellipse).projIntersectWith(linearOf(line), along, count, a1, a2, l1, l2,
                                                     WzGeSettings::defaultTolerance));
    ASSERT_EQ(count, 2);
    EXPECT_NEAR((a1 - l1).crossProduct(along).length(), 0.0, 1e-9);
}

// Tangent arcs: two circles, a circle and a line in both orders, two lines in
// both orders.
TEST(GeArcIntersect3d, TangentArcs)
{
    const WzGeCircArc3d c1(WzGePoint3d(0, 0, 0), WzGeVector3d::kZAxis, 5.0);
    const WzGeCircArc3d c2(WzGePoint3d(6, 0, 0), WzGeVector3d::kZAxis, 5.0);
    WzGeCircArc3dImpl made;
    // The parameters go in as hints for where the contacts should lie and come back as the
    // contacts found. The circles cross at (3, 4) and (3, -4); these hints ask for the upper side.
    double h1 = c1.paramOf(WzGePoint3d(3, 4, 0));
    double h2 = c2.paramOf(WzGePoint3d(3, 4, 0));
    bool ok = false;
    made.set(c1, c2, 1.0, h1, h2, ok);
    ASSERT_TRUE(ok);
    // The centre is sqrt(9 + 7) = 4 from both circle centres, which is 5 - 1, so the small circle
    // touches both from inside. Stretching that offset by 5/4 gives the contact points.
    EXPECT_TRUE(near(made.center(), WzGePoint3d(3, std::sqrt(7.0), 0)));
    EXPECT_TRUE(near(made.startPoint(), WzGePoint3d(3.75, 1.25 * std::sqrt(7.0), 0)));
    EXPECT_TRUE(near(made.endPoint(), WzGePoint3d(2.25, 1.25 * std::sqrt(7.0), 0)));
    EXPECT_NEAR(made.endAng() - made.startAng(), 1.696, 1e-3);
    const WzGeCircArc3d far(WzGePoint3d(10, 0, 0), WzGeVector3d::kZAxis, 5.0);
    // Copy of the last good arc, to show that a refused call leaves the object as it was.
    const WzGeCircArc3dImpl before = made;
    made.set(c1, WzGeCircArc3d(WzGePoint3d(12, 0, 0), WzGeVector3d::kZAxis, 5.0), 1.0, h1, h2, ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(made.isEqualTo(before, WzGeSettings::defaultTolerance));
    made.set(c1, WzGeEllipArc3d(), 1.0, h1, h2, ok);
    EXPECT_FALSE(ok);

    // Two lines: X then Y, and Y then X.
    const WzGeLine3d xAxis(WzGePoint3d(), WzGeVector3d(1, 0, 0));
    const WzGeLine3d yAxis(WzGePoint3d(), WzGeVector3d(0, 1, 0));
    h1 = 2.0;
    h2 = 2.0;
    made.set(xAxis, yAxis, 1.0, h1, h2, ok);
    ASSERT_TRUE(ok);
    EXPECT_TRUE(near(made.center(), WzGePoint3d(1, 1, 0)));
    EXPECT_TRUE(made.refVec().isEqualTo(WzGeVector3d(0, -1, 0)));
    EXPECT_TRUE(near(made.startPoint(), WzGePoint3d(1, 0, 0)));
    EXPECT_TRUE(near(made.endPoint(), WzGePoint3d(0, 1, 0)));
    // From straight below the centre round to its left is 270 degrees here: the arc takes the long
    // way, not the quarter turn facing the corner.
    EXPECT_NEAR(made.endAng() - made.startAng(), 1.5 * kPi, 1e-12);
    EXPECT_NEAR(h1, 1.0, 1e-12);
    EXPECT_NEAR(h2, 1.0, 1e-12);
    // The previous call overwrote both hints with 1.0, so they are set again.
    h1 = 2.0;
    h2 = 2.0;
    made.set(yAxis, xAxis, 1.0, h1, h2, ok);
    ASSERT_TRUE(ok);
    // Swapping the lines moves the start to the contact with the y axis, and the reference vector,
    // which points from the centre to the start, follows.
    EXPECT_TRUE(made.refVec().isEqualTo(WzGeVector3d(-1, 0, 0)));
    EXPECT_TRUE(near(made.startPoint(), WzGePoint3d(0, 1, 0)));
    EXPECT_NEAR(made.endAng() - made.startAng(), 1.5 * kPi, 1e-12);

    // A circle and a line, both orders; smaller and larger offset circles.
    const WzGeCircArc3d circle(WzGePoint3d(0, 1, 0), WzGeVector3d::kZAxis, 2.0);
    const WzGeLine3d ground(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0));
    // The sign of the radius does not reach the result, whose radius is the absolute value.
    for (double radius : {0.5, 3.0, -0.5})
        for (bool arcFirst : {true, false})
        {
            SCOPED_TRACE(radius);
            SCOPED_TRACE(arcFirst);
            // Both hints are renewed on each pass because the call writes the contacts into them.
            double ha = circle.paramOf(WzGePoint3d(2, 1, 0));
            double hl = 2.0;
            if (arcFirst)
                made.set(circle, ground, radius, ha, hl, ok);
            else
                made.set(ground, circle, radius, hl, ha, ok);
            ASSERT_TRUE(ok);
            const double r = std::fabs(radius);
            EXPECT_NEAR(made.radius(), r, 1e-12);
            // Tangent to the line and to the circle.
            EXPECT_NEAR(std::fabs(made.center().y), r, 1e-9);
            const double centres = made.center().distanceTo(WzGePoint3d(0, 1, 0));
            // The distance between centres is the sum of the radii for outside contact and their
            // difference for inside contact. With radius 3 the centre lies at y = ±3, at least 2
            // from (0, 1), so the difference of 1 is impossible and the distance must be 5.
            EXPECT_TRUE(std::fabs(centres - (2.0 + r)) < 1e-9 || std::fabs(centres - std::fabs(2.0 - r)) < 1e-9);
            // Starts at its contact with the circle, ends at the line.
            EXPECT_NEAR(made.startPoint().distanceTo(WzGePoint3d(0, 1, 0)), 2.0, 1e-9);
            EXPECT_NEAR(made.endPoint().y, 0.0, 1e-9);
            // The returned hint must describe the start point, accepted either as a matching point
            // or as a matching parameter.
            EXPECT_TRUE(near(circle.evalPoint(ha), made.startPoint(), 1e-9) ||
                        std::fabs(circle.paramOf(made.startPoint()) - ha) < 1e-9);
            EXPECT_TRUE(near(ground.evalPoint(hl), made.endPoint()));
        }
}
} // namespace ge_arc_intersect3d_tests
