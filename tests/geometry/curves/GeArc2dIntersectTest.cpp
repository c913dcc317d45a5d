// The 2D circular arc against arcs and lines: crossings, tangent lines and the
// arcs of a given radius tangent to two curves, checked against closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"

namespace arc_2d_intersect_test
{
using P = WzGePoint2d;
using V = WzGeVector2d;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

V dir(double angle)
{
    return V(std::cos(angle), std::sin(angle));
}

double dist(const P& a, const P& b)
{
    return (a - b).length();
}

double cross(const V& a, const V& b)
{
    return a.x * b.y - a.y * b.x;
}

void expectNear(const P& a, const P& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
}

// The crossings of two circles by the textbook construction: the foot on the
// line of centres and the half chord.
std::vector<P> circleCrossings(const P& c1, double r1, const P& c2, double r2)
{
    const V d = c2 - c1;
    const double dist = d.length();
    const V u = d / dist;
    const double a = (dist * dist + r1 * r1 - r2 * r2) / (2 * dist);
    const double h = std::sqrt(std::max(0.0, r1 * r1 - a * a));
    const P foot = c1 + u * a;
    if (h == 0.0)
        return {foot};
    return {foot + V(u.y, -u.x) * h, foot - V(u.y, -u.x) * h};
}

TEST(GeArc2dIntersect, ArcWithArc)
{
    const V u = dir(1.9);
    const P c(3.7, -1.2);
    struct Case
    {
        const char* name;
        WzGeCircArc2d a;
        WzGeCircArc2d b;
        std::vector<P> expected; // in the order reported
    };
    const double s = std::sqrt(0.75);
    const Case cases[] = {
        {"unit circles", WzGeCircArc2d(P(0, 0), 1, 0, 2 * kPi), WzGeCircArc2d(P(1, 0), 1, 0, 2 * kPi),
         {P(0.5, -s), P(0.5, s)}},
        {"touching", WzGeCircArc2d(P(0, 0), 1, 0, 2 * kPi), WzGeCircArc2d(P(2, 0), 1, 0, 2 * kPi), {P(1, 0)}},
        {"equal concentric", WzGeCircArc2d(c, 2, 0, 2 * kPi), WzGeCircArc2d(c, 2, 1, 3), {}},
        {"concentric", WzGeCircArc2d(c, 2, 0, 2 * kPi), WzGeCircArc2d(c, 1, 0, 2 * kPi), {}},
        {"apart", WzGeCircArc2d(c, 1, 0, 2 * kPi), WzGeCircArc2d(c + u * 3.01, 2, 0, 2 * kPi), {}},
        {"inside", WzGeCircArc2d(c, 3, 0, 2 * kPi), WzGeCircArc2d(c + u * 0.9, 2, 0, 2 * kPi), {}},
        {"general", WzGeCircArc2d(c, 2.5, 0, 2 * kPi), WzGeCircArc2d(c + u * 3.1, 1.4, 0, 2 * kPi),
         circleCrossings(c, 2.5, c + u * 3.1, 1.4)},
        {"touching outside, tilted", WzGeCircArc2d(c, 2.5, 0, 2 * kPi),
         WzGeCircArc2d(c + u * 3.9, 1.4, 0, 2 * kPi), {c + u * 2.5}},
        {"touching inside", WzGeCircArc2d(c, 3, 0, 2 * kPi), WzGeCircArc2d(c + u * 2, 1, 0, 2 * kPi), {c + u * 3}},
        {"touching inside, smaller first", WzGeCircArc2d(c, 1, 0, 2 * kPi), WzGeCircArc2d(c + u * 2, 3, 0, 2 * kPi),
         {c - u * 1}},
        {"tiny", WzGeCircArc2d(P(1e-6, 2e-6), 1e-6, 0, 2 * kPi), WzGeCircArc2d(P(2e-6, 2e-6), 1e-6, 0, 2 * kPi),
         {P(1.5e-6, 2e-6 - 0.866025403784e-6), P(1.5e-6, 2e-6 + 0.866025403784e-6)}},
        // Partial arcs keep what lies on both.
        {"upper half", WzGeCircArc2d(P(0, 0), 1, 0, kPi), WzGeCircArc2d(P(1, 0), 1, 0, 2 * kPi), {P(0.5, s)}},
        {"clockwise quarter", WzGeCircArc2d(P(0, 0), 1, 0, kPi / 2, V(1, 0), true),
         WzGeCircArc2d(P(1, 0), 1, 0, 2 * kPi), {P(0.5, -s)}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        int n = -1;
        P p1(9, 9), p2(9, 9);
        EXPECT_EQ(k.a.intersectWith(k.b, n, p1, p2), !k.expected.empty());
        ASSERT_EQ(n, static_cast<int>(k.expected.size()));
        const double tol = k.a.radius() < 1e-3 ? 1e-15 : 1e-9;
        if (n >= 1)
            expectNear(p1, k.expected[0], tol);
        else
            expectNear(p1, P(0, 0), 0.0);
        if (n == 2)
            expectNear(p2, k.expected[1], tol);
        else
            expectNear(p2, P(0, 0), 0.0);
        // Of two, the first lies to the right of the line of centres.
        if (n == 2)
        {
            EXPECT_LT(cross(k.b.center() - k.a.center(), p1 - k.a.center()), 0.0);
        }
    }
}

TEST(GeArc2dIntersect, ArcWithLines)
{
    const P c(2, -3);
    const double r = 1.7;
    const V along = dir(0.7);
    const V across(-along.y, along.x);
    const P foot = c + across * 0.9;
    const double half = std::sqrt(r * r - 0.81);
    const WzGeCircArc2d circle(c, r, 0, 2 * kPi);
    const WzGeCircArc2d unit(P(0, 0), 1, 0, 2 * kPi);
    const WzGeLineSeg2d axis(P(-2, 0), P(2, 0));
    const WzGeLineSeg2d inside(P(-0.5, 0.1), P(0.4, -0.3));
    const WzGeLineSeg2d chord(c + along * r, c - along * r); // both ends on the circle
    const WzGeLine2d general(foot, along * 3.0);
    const WzGeLine2d tangentLine(c + across * r, along);
    const WzGeRay2d fromInside(foot, along);                       // meets once, ahead
    const WzGeLineSeg2d oneEndInside(foot, foot + along * 5.0);    // likewise
    const WzGeLineSeg2d shortOutside(foot + along * 2, foot + along * 3);
    const WzGeCircArc2d upperHalf(P(0, 0), 1, 0, kPi);
    const WzGeCircArc2d clockwise(c, r, 0, kPi / 2, V(1, 0), true); // the quarter below c, to the right
    const WzGeLine2d vertical(c + V(r * std::cos(-0.5), 0), V(0, 1));
    const WzGeCircArc2d tiny(P(5, 5), 1e-7, 0, 2 * kPi);
    const WzGeLine2d throughTiny(P(5, 5), V(1, 1));
    struct Case
    {
        const char* name;
        const WzGeCircArc2d* arc;
        const WzGeLinearEnt2d* line;
        std::vector<P> expected;
        bool ordered;
    };
    const double t = 1e-7 / std::sqrt(2.0);
    const Case cases[] = {
        {"unit circle, axis segment", &unit, &axis, {P(-1, 0), P(1, 0)}, true},
        {"segment inside", &unit, &inside, {}, true},
        {"chord", &circle, &chord, {c + along * r, c - along * r}, false},
        {"general line", &circle, &general, {foot - along * half, foot + along * half}, false},
        {"tangent line", &circle, &tangentLine, {c + across * r}, true},
        {"ray from inside", &circle, &fromInside, {foot + along * half}, true},
        {"one end inside", &circle, &oneEndInside, {foot + along * half}, true},
        {"segment short of the circle", &circle, &shortOutside, {}, true},
        {"half arc, end excluded", &upperHalf, &axis, {P(1, 0)}, true},
        {"clockwise arc", &clockwise, &vertical, {c + V(r * std::cos(-0.5), r * std::sin(-0.5))}, true},
        {"tiny circle", &tiny, &throughTiny, {P(5 - t, 5 - t), P(5 + t, 5 + t)}, false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        int n = -1;
        P p1(9, 9), p2(9, 9);
        EXPECT_EQ(k.arc->intersectWith(*k.line, n, p1, p2), !k.expected.empty());
        ASSERT_EQ(n, static_cast<int>(k.expected.size()));
        const double tol = k.arc->radius() < 1e-3 ? 1e-15 : 1e-9;
        if (n == 0)
        {
            expectNear(p1, P(0, 0), 0.0);
            expectNear(p2, P(0, 0), 0.0);
        }
        else if (n == 1)
        {
            expectNear(p1, k.expected[0], tol);
        }
        else if (k.ordered || p1.isEqualTo(k.expected[0], WzGeTolerance(tol, tol)))
        {
            expectNear(p1, k.expected[0], tol);
            expectNear(p2, k.expected[1], tol);
        }
        else
        {
            expectNear(p1, k.expected[1], tol);
            expectNear(p2, k.expected[0], tol);
        }
    }
}

TEST(GeArc2dIntersect, HostileInputGivesNothingOrFiniteResults)
{
    const WzGeCircArc2d circle(P(1, 1), 2, 0, 2 * kPi);
    const WzGeLineSeg2d nanSeg(P(kNaN, 0), P(1, 1));
    const WzGeLine2d nanLine(P(0, 0), V(kNaN, 1));
    const WzGeLine2d far(P(1e300, -1e300), V(1, 1));
    const WzGeLine2d huge(P(0, 0), V(1e200, 3e200));
    const WzGeCircArc2d nanArc(P(kNaN, 0), 1, 0, 2 * kPi);
    const WzGeCircArc2d hugeArc(P(1e300, 0), 1e300, 0, 2 * kPi);
    const WzGeLinearEnt2d* lines[] = {&nanSeg, &nanLine, &far, &huge};
    for (const WzGeLinearEnt2d* line : lines)
    {
        int n = -1;
        P p1, p2;
        circle.intersectWith(*line, n, p1, p2);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, 2);
        if (n > 0)
        {
            EXPECT_TRUE(std::isfinite(p1.x) && std::isfinite(p1.y));
        }
    }
    for (const WzGeCircArc2d* arc : {&nanArc, &hugeArc})
    {
        int n = -1;
        P p1, p2;
        circle.intersectWith(*arc, n, p1, p2);
        EXPECT_GE(n, 0);
        if (n > 0)
        {
            EXPECT_TRUE(std::isfinite(p1.x) && std::isfinite(p1.y));
        }
    }
    int n = -1;
    P p1, p2;
    EXPECT_FALSE(circle.intersectWith(nanArc, n, p1, p2));
    EXPECT_EQ(n, 0);
}

TEST(GeArc2dIntersect, TangentLines)
{
    const P c(-2, 5);
    const WzGeCircArc2d arc(c, 3, 0.2, 2.0, V(1, 0), true);
    struct Case
    {
        P point;
        bool made;
        WzGeArcStatus status;
    };
    const Case cases[] = {
        {c + dir(2.4) * 3, true, kStatusOnCurve},
        {c + dir(-1.0) * (3 + 5e-11), true, kStatusOnCurve},
        {c + dir(0.3) * 2.9, false, kStatusInside},
        {c + dir(0.3) * 3.1, false, kStatusOutside},
    };
    for (const Case& k : cases)
    {
        WzGeLine2d line(P(7, 7), V(0, 1));
        WzGeArcStatus status = kStatusOk;
        EXPECT_EQ(arc.tangent(k.point, line, WzGeSettings::defaultTolerance, status), k.made);
        EXPECT_EQ(status, k.status);
        if (!k.made)
        {
            expectNear(line.pointOnLine(), P(7, 7), 0.0);
            continue;
        }
        expectNear(line.pointOnLine(), k.point, 0.0);
        const V radial = k.point - c;
        EXPECT_NEAR(line.direction().dotProduct(radial.normal()), 0.0, 1e-12);
        // Turned by +90 degrees from the radius.
        EXPECT_GT(cross(radial, line.direction()), 0.0);
    }
}

// Checks an arc made tangent to two curves: its start touches curve1 at the
// returned param1 and its end touches curve2 at param2.
void expectTangentArc(const WzGeCircArc2d& made, double radius, const WzGeCurve2d& curve1, double param1,
                      const WzGeCurve2d& curve2, double param2)
{
    EXPECT_NEAR(made.radius(), std::fabs(radius), 1e-12);
    EXPECT_FALSE(made.isClockWise());
    expectNear(made.startPoint(), curve1.evalPoint(param1), 1e-9);
    expectNear(made.endPoint(), curve2.evalPoint(param2), 1e-9);
}

TEST(GeArc2dIntersect, TangentArcBetweenLines)
{
    // The two axes, in both orders.
    const WzGeLine2d yAxis(P(0, 0), V(0, 1));
    const WzGeLine2d xAxis(P(0, 0), V(1, 0));
    struct Case
    {
        const WzGeLine2d* first;
        const WzGeLine2d* second;
        P t1;
        P t2;
        double sweep;
    };
    const Case cases[] = {{&yAxis, &xAxis, P(0, 1), P(1, 0), kPi / 2}, {&xAxis, &yAxis, P(1, 0), P(0, 1), 1.5 * kPi}};
    for (const Case& k : cases)
    {
        WzGeCircArc2d made;
        double p1 = 2.0;
        double p2 = 3.0;
        bool ok = false;
        made.set(*k.first, *k.second, 1.0, p1, p2, ok);
        ASSERT_TRUE(ok);
        expectNear(made.center(), P(1, 1));
        expectNear(made.startPoint(), k.t1);
        expectNear(made.endPoint(), k.t2);
        EXPECT_NEAR(made.endAng() - made.startAng(), k.sweep, 1e-12);
        expectTangentArc(made, 1.0, *k.first, p1, *k.second, p2);
    }

    // Two general lines; the hints pick the quadrant.
    const P q(1.5, -0.5);
    const V a = dir(0.4), b = dir(2.1);
    const WzGeLine2d l1(q, a * 2.0), l2(q, b * 0.5);
    for (double sign : {1.0, -1.0})
    {
        WzGeCircArc2d made;
        double p1 = 3.0 * sign;
        double p2 = 5.0;
        bool ok = false;
        made.set(l1, l2, -0.7, p1, p2, ok);
        ASSERT_TRUE(ok);
        expectTangentArc(made, 0.7, l1, p1, l2, p2);
        // The centre lies on the hints' side of each line.
        const double side1 = cross(a, made.center() - q);
        const double hintSide1 = cross(a, l2.evalPoint(5.0) - q);
        EXPECT_GT(side1 * hintSide1, 0.0);
    }

    // Parallel lines: nothing, and nothing changed.
    const WzGeLine2d parallel(P(0, 3), V(-2, 0));
    WzGeCircArc2d untouched(P(4, 4), 2, 0, 1);
    double p1 = 0.25, p2 = 0.75;
    bool ok = true;
    untouched.set(xAxis, parallel, 1.5, p1, p2, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(p1, 0.25);
    EXPECT_EQ(p2, 0.75);
    expectNear(untouched.center(), P(4, 4), 0.0);
    EXPECT_EQ(untouched.radius(), 2.0);
}

TEST(GeArc2dIntersect, TangentArcToArcAndLine)
{
    const WzGeCircArc2d circle(P(0, 0), 2, 0, 2 * kPi);
    struct Case
    {
        const char* name;
        double lineY;
        double radius;
        double centreToOrigin; // distance of the new centre from the circle's
        bool startsInward;     // the start (contact) lies towards the origin from the centre
    };
    const Case cases[] = {
        {"inside the circle", -1.0, 0.5, 1.5, false},
        {"negative radius, outside", -1.0, -0.5, 2.5, true},
        {"line farther than the radius from the centre", -2.3, 3.0, 5.0, true},
    };
    for (const Case& k : cases)
        for (bool lineFirst : {false, true})
        {
            SCOPED_TRACE(k.name);
            SCOPED_TRACE(lineFirst);
            // A line in a general direction through (0, lineY) seen in a frame
            // rotated by 0.3: rotate the whole configuration.
            const double turn = 0.3;
            const P centre(0, 0);
            WzGeCircArc2d arc(circle);
            arc.rotateBy(turn, centre);
            WzGeLine2d line(P(0, k.lineY), V(1, 0));
            line.rotateBy(turn, centre);
            double arcHint = arc.paramOf(P(0, 2).rotateBy(turn, centre));
            double lineHint = line.paramOf(P(1, k.lineY).rotateBy(turn, centre));
            WzGeCircArc2d made;
            bool ok = false;
            if (lineFirst)
                made.set(line, arc, k.radius, lineHint, arcHint, ok);
            else
                made.set(arc, line, k.radius, arcHint, lineHint, ok);
            ASSERT_TRUE(ok);
            const double r = std::fabs(k.radius);
            EXPECT_NEAR(dist(made.center(), centre), k.centreToOrigin, 1e-9);
            EXPECT_NEAR(line.distanceTo(made.center()), r, 1e-9);
            // The new arc starts at its contact with the circle and ends on the line.
            EXPECT_NEAR(dist(made.startPoint(), centre), 2.0, 1e-9);
            EXPECT_NEAR(line.distanceTo(made.endPoint()), 0.0, 1e-9);
            expectNear(arc.evalPoint(arcHint), made.startPoint());
            expectNear(line.evalPoint(lineHint), made.endPoint());
            const bool inward = (made.startPoint() - made.center()).dotProduct(centre - made.center()) > 0;
            EXPECT_EQ(inward, k.startsInward);
            // The hint picked the candidate nearer (1, lineY) along the line.
            EXPECT_GT((made.center() - centre).dotProduct(dir(turn)), 0.0);
        }
}

TEST(GeArc2dIntersect, TangentArcBetweenArcs)
{
    const WzGeCircArc2d a(P(0, 0), 5, 0, 2 * kPi);
    const WzGeCircArc2d b(P(6, 1), 4, 0, 2 * kPi);
    const double x = 1.0;
    for (double hintAngle : {1.2, -1.2})
    {
        WzGeCircArc2d made;
        double p1 = a.paramOf(P(0, 0) + dir(hintAngle) * 5);
        double p2 = b.paramOf(P(6, 1) + dir(kPi - hintAngle) * 4);
        bool ok = false;
        made.set(a, b, x, p1, p2, ok);
        ASSERT_TRUE(ok);
        // Inside both circles, touching each.
        EXPECT_NEAR(dist(made.center(), a.center()), 4.0, 1e-9);
        EXPECT_NEAR(dist(made.center(), b.center()), 3.0, 1e-9);
        EXPECT_NEAR(made.radius(), 1.0, 1e-12);
        EXPECT_NEAR(dist(made.startPoint(), a.center()), 5.0, 1e-9);
        EXPECT_NEAR(dist(made.endPoint(), b.center()), 4.0, 1e-9);
        expectTangentArc(made, x, a, p1, b, p2);
        // The hints chose the crossing on their side of the line of centres.
        EXPECT_GT(cross(b.center() - a.center(), made.center() - a.center()) * hintAngle, 0.0);
    }
    // Too large a radius: offset circles do not meet.
    WzGeCircArc2d made;
    double p1 = 0.0, p2 = 0.0;
    bool ok = true;
    made.set(a, b, 4.5, p1, p2, ok);
    EXPECT_FALSE(ok);
    // Hostile radii and hints.
    for (double bad : {kNaN, std::numeric_limits<double>::infinity()})
    {
        made.set(a, b, bad, p1, p2, ok);
        EXPECT_FALSE(ok);
        double h = bad;
        made.set(a, b, 1.0, h, p2, ok);
        EXPECT_FALSE(ok);
    }
    made.set(a, b, 1e200, p1, p2, ok);
    EXPECT_FALSE(ok);
}
// A tangent arc whose radius passes half the circle's: the contact parameters
// returned still name the points where the new arc touches (the point
// opposite a contact lies beyond the circle's centre there).
TEST(GeArc2dIntersect, TangentArcWiderThanHalfTheCircleTouchesAtTheParameters)
{
    // Arc and line: a unit circle cut by a line 0.7 from its centre, radius 0.6.
    const P c(0.4, -1.3);
    const WzGeCircArc2d arc(c, 1.0, 0, 2 * kPi, dir(2.0), false);
    const V along = dir(0.9);
    const V across(-along.y, along.x);
    const WzGeLine2d line(c + across * 0.7, along);
    for (bool lineFirst : {false, true})
    {
        SCOPED_TRACE(lineFirst);
        double arcParam = arc.paramOf(c - across);
        double lineParam = line.paramOf(c + across * 0.7 + along * 0.3);
        WzGeCircArc2d made;
        bool ok = false;
        if (lineFirst)
            made.set(line, arc, 0.6, lineParam, arcParam, ok);
        else
            made.set(arc, line, 0.6, arcParam, lineParam, ok);
        ASSERT_TRUE(ok);
        // Inside the circle, touching it and the line.
        EXPECT_NEAR(dist(made.center(), c), 0.4, 1e-12);
        EXPECT_NEAR(line.distanceTo(made.center()), 0.6, 1e-12);
        expectNear(made.startPoint(), c + (made.center() - c).normal());
        expectNear(arc.evalPoint(arcParam), made.startPoint());
        expectNear(line.evalPoint(lineParam), made.endPoint());
    }

    // Two arcs (the second clockwise), radius 0.7 against radii 1 and 1.2.
    const P c1(0.3, -0.2), c2(0.5, 0.1);
    const WzGeCircArc2d a(c1, 1.0, 0, 2 * kPi, dir(0.7), false);
    const WzGeCircArc2d b(c2, 1.2, 0, 2 * kPi, dir(-2.0), true);
    double p1 = a.paramOf(c1 + dir(1.0));
    double p2 = b.paramOf(c2 + dir(1.0) * 1.2);
    WzGeCircArc2d made;
    bool ok = false;
    made.set(a, b, 0.7, p1, p2, ok);
    ASSERT_TRUE(ok);
    EXPECT_NEAR(dist(made.center(), c1), 0.3, 1e-12);
    EXPECT_NEAR(dist(made.center(), c2), 0.5, 1e-12);
    expectNear(made.startPoint(), made.center() + (made.center() - c1).normal() * 0.7);
    expectNear(made.endPoint(), made.center() + (made.center() - c2).normal() * 0.7);
    expectTangentArc(made, 0.7, a, p1, b, p2);
}
// Circles of radius 1e6 away from the origin: the crossings and tangents that
// small circles give. Even the nearest representable point misses such a
// circle by more than 1e-10.
TEST(GeArc2dIntersect, HugeCirclesCrossAndTouch)
{
    const double r = 1e6;
    const P c(1234.5, -987.25);
    const V u = dir(0.77);
    const WzGeCircArc2d a(c, r, 0, 2 * kPi, dir(2.5), false);
    struct Case
    {
        const char* name;
        P centre;
        double radius;
        std::vector<P> expected; // empty: two points, only checked to lie on both
    };
    const Case cases[] = {
        {"crossing", c + u * (2 * r - 1000), r, circleCrossings(c, r, c + u * (2 * r - 1000), r)},
        {"barely crossing", c + u * (2 * r - 1e-3), r, {}},
        {"touching outside", c + u * (2 * r), r, {c + u * r}},
        {"crossing inside", c + u * 5000, r * 0.999, circleCrossings(c, r, c + u * 5000, r * 0.999)},
        {"touching inside", c + u * (r * 0.001), r * 0.999, {c + u * r}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        const WzGeCircArc2d b(k.centre, k.radius, 0, 2 * kPi, dir(-1.0), true);
        int n = -1;
        P p1, p2;
        EXPECT_TRUE(a.intersectWith(b, n, p1, p2));
        ASSERT_EQ(n, k.expected.empty() ? 2 : static_cast<int>(k.expected.size()));
        for (const P& p : {p1, p2})
        {
            EXPECT_NEAR(dist(p, c), r, 1e-8);
            EXPECT_NEAR(dist(p, k.centre), k.radius, 1e-8);
            if (n == 1)
                break;
        }
        if (n == 2)
        {
            EXPECT_GT(dist(p1, p2), 1.0);
        }
        if (!k.expected.empty())
            expectNear(p1, k.expected[0], 1e-6);
        if (k.expected.size() == 2)
            expectNear(p2, k.expected[1], 1e-6);
    }
    for (double angle : {0.1, 1.3, 2.9, 4.4, 6.0})
    {
        WzGeLine2d line;
        WzGeArcStatus status = kStatusOk;
        const P on = a.evalPoint(angle);
        EXPECT_TRUE(a.tangent(on, line, WzGeSettings::defaultTolerance, status)) << angle;
        EXPECT_EQ(status, kStatusOnCurve);
        EXPECT_FALSE(a.tangent(on + (on - c) * 1e-9, line, WzGeSettings::defaultTolerance, status)) << angle;
        EXPECT_EQ(status, kStatusOutside);
    }
}
// A line that misses the circle: the tangent arc outside both bridges the gap
// when its diameter spans it (no arc inside the circle can touch the line).
TEST(GeArc2dIntersect, TangentArcBridgesTheGapToALineThatMissesTheCircle)
{
    const P c(-1.5, 0.75);
    const double r = 2.0;
    const WzGeCircArc2d circle(c, r, 0, 2 * kPi, dir(-0.6), true);
    const V along = dir(2.4);
    const V across(-along.y, along.x);
    const WzGeLine2d line(c + across * 2.5, along * 3.0); // 0.5 beyond the circle
    for (double x : {0.3, 5.0, 12.0})
        for (bool lineFirst : {false, true})
        {
            SCOPED_TRACE(x);
            SCOPED_TRACE(lineFirst);
            double arcParam = circle.paramOf(c + across * r);
            double lineParam = line.paramOf(c + across * 2.5 + along * 0.1);
            WzGeCircArc2d made;
            bool ok = false;
            if (lineFirst)
                made.set(line, circle, x, lineParam, arcParam, ok);
            else
                made.set(circle, line, x, arcParam, lineParam, ok);
            ASSERT_TRUE(ok);
            EXPECT_NEAR(dist(made.center(), c), r + x, 1e-9);
            EXPECT_NEAR(line.distanceTo(made.center()), x, 1e-9);
            // On the circle's side of the line.
            EXPECT_LT((made.center() - c).dotProduct(across), 2.5);
            expectNear(made.startPoint(), c + (made.center() - c).normal() * r);
            expectNear(circle.evalPoint(arcParam), made.startPoint());
            expectNear(line.evalPoint(lineParam), made.endPoint());
        }
    // Too small to span the gap: nothing, and nothing changed.
    WzGeCircArc2d made(P(4, 4), 1, 0, 1);
    double arcParam = 0.5, lineParam = 0.25;
    bool ok = true;
    made.set(circle, line, 0.2, arcParam, lineParam, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(arcParam, 0.5);
    EXPECT_EQ(lineParam, 0.25);
    expectNear(made.center(), P(4, 4), 0.0);
}
// A segment a few times the circle's size, far from the origin, ending on the
// circle: the crossing at its end is found whatever the direction. The
// segment's parameter of that point carries the coordinates' rounding over
// the segment's short length.
TEST(GeArc2dIntersect, ShortSegmentEndingOnASmallCircleFarAway)
{
    const P c(3.3, -7.1);
    const double r = 1e-6;
    const WzGeCircArc2d circle(c, r, 0, 2 * kPi, dir(0.4), false);
    int found = 0;
    for (int i = 0; i < 400; ++i)
    {
        const double at = 0.0157 * i;
        const P end = c + dir(at) * r;
        // Outwards and a little turned, so the segment meets the circle at its end only.
        const P start = end + dir(at + 0.3) * 3e-6;
        const WzGeLineSeg2d seg(start, end);
        int n = -1;
        P p1, p2;
        if (circle.intersectWith(seg, n, p1, p2) && n == 1 && dist(p1, end) < 1e-9)
            ++found;
    }
    EXPECT_EQ(found, 400);
}

} // namespace arc_2d_intersect_test

