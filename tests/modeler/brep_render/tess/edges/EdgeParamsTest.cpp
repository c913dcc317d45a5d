// Edge ranges on their curves, periods, shifts by whole periods (also for
// hostile periods and parameters), the parameter-curve check that passes
// after reversing the curve, and the parameter point tests.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <memory>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeTorus.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrLoop.h"
#include "modeler/brep/WzBrLoopEdgeTraverser.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"

namespace edge_params_test
{
using namespace brep_mock;
using namespace wrEdgeParams;
// Builds curves, surfaces and one-edge mock bodies whose right parameters can be worked out by
// hand, and holds the results of the wrEdgeParams functions against them. A body is filled from
// vertices to edge, face, loop and partner links, because later calls name earlier entries by
// index; the brep handles are then set to entries of its lists. Some output variables start with
// an odd value, 7 or 99, so that a write by a call that finds nothing shows up. The tests share no
// state.
constexpr double kPi = 3.14159265358979323846;

TEST(EdgeParamsTest, CircularEdgeRangesFollowTheStepsInOrder)
{
    struct Case
    {
        const char* name;
        double arcStart, arcEnd; // the curve's own range
        double v1, v2;           // vertex angles
        // Expected range, with t0 below t1 in each row.
        double t0, t1;
    };
    // An arc from 5.5 to 0.5 passes the seam, so its start drops by one period to 5.5 - 2 pi,
    // about -0.783, and the range rises to 0.5. The third row has a negative start too, but it
    // already rises inside the curve's own range [-2, 2] and must not be moved.
    const Case kCases[] = {
        {"full circle, one vertex at 0", 0, 2 * kPi, 0, 0, 0, 2 * kPi},
        {"across the seam", 0, 2 * kPi, 5.5, 0.5, 5.5 - 2 * kPi, 0.5},
        {"-1 to 1 stays", -2, 2, -1, 1, -1, 1},
        {"plain", 0, 2 * kPi, 1, 2, 1, 2},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const WzGeVector3d normal = WzGeVector3d(0.2, 0.9, -0.4).normal();
        auto arc = std::make_shared<WzGeEllipArc3d>(WzGePoint3d(3, -1, 2), normal.perpVector(),
                                                    normal.crossProduct(normal.perpVector()), 1.75, 1.75,
                                                    c.arcStart, c.arcEnd);
        MockBody body;
        // The vertices hold positions, not angles: 5.5 and 5.5 - 2 pi give the same point, so the
        // range has to be settled from the points and the curve.
        body.addVertex(arc->evalPoint(c.v1));
        body.addVertex(arc->evalPoint(c.v2));
        // Equal vertex angles with a non-empty range mean a closed edge, which starts and ends at
        // vertex 0; the second vertex then stays unused.
        body.addEdge(0, c.v1 == c.v2 && c.t1 != c.t0 ? 0 : 1, kEllipArc3d, arc);
        WzBrEdge edge;
        edge.setImplementation(body.edgeList[0]);
        double t0 = 0, t1 = 0;
        ASSERT_TRUE(edgeParamRange(edge, *arc, t0, t1));
        EXPECT_NEAR(t0, c.t0, 1e-9);
        EXPECT_NEAR(t1, c.t1, 1e-9);
    }
}

TEST(EdgeParamsTest, PeriodsAndShiftsByWholePeriods)
{
    double period = 0;
    // The arc covers 1 radian, yet its period is the full turn: the period does not depend on the
    // arc's own range.
    const WzGeCircArc3d openArc(WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), 1, 0.5, 1.5);
    EXPECT_TRUE(curvePeriod(openArc, &period));
    EXPECT_DOUBLE_EQ(period, 2 * kPi);
    const WzGeLineSeg3d line(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 3));
    // A curve without a period must leave the output as it was, hence the 7.
    period = 7;
    EXPECT_FALSE(curvePeriod(line, &period));
    EXPECT_EQ(period, 7);

    // The pair moves into [lo + m, hi - m] of the line's interval [0, 1].
    struct Case
    {
        const char* name;
        double period, t0, t1, margin;
        // Expected pair; -1e300 in e0 marks a row where just a finite t0 is asked for.
        double e0, e1;
    };
    const double inf = HUGE_VAL, nan = std::nan("");
    // In the first row three periods are added: -2.75 + 3 = 0.25 and -2.5 + 3 = 0.5. Near 1e16
    // neighbouring doubles lie 2 apart, so adding 1.0 to -1e16 gives -1e16 again, and a loop
    // stepping by single periods would not end.
    const Case kCases[] = {
        {"below by three periods", 1.0, -2.75, -2.5, 0, 0.25, 0.5},
        {"above by many", 1.0, 1e6 + 0.25, 1e6 + 0.5, 0, 0.25, 0.5},
        {"within 1e-7 of the bound stays", 1.0, -5e-8, 0.5, 0, -5e-8, 0.5},
        {"tiny period: nothing", 1e-11, -3, -2, 0, -3, -2},
        {"negative period: nothing", -1.0, -3, -2, 0, -3, -2},
        {"infinite period: nothing", inf, -3, -2, 0, -3, -2},
        {"huge parameter ends at once", 1e-9, -1e300, -1e300, 0, -1e300, -1e300},
        {"more periods than a double counts ends at once", 1.0, -1e16, -1e16, 0, -1e300, -1e300},
        {"as many above ends at once", 1.0, 1e16, 1e16, 0, -1e300, -1e300},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        double t0 = c.t0, t1 = c.t1;
        const auto start = std::chrono::steady_clock::now();
        shiftIntoInterval(line, c.period, t0, t1, c.margin);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        if (c.e0 == -1e300)
        {
            EXPECT_TRUE(std::isfinite(t0));
            continue;
        }
        EXPECT_NEAR(t0, c.e0, 1e-9);
        EXPECT_NEAR(t1, c.e1, 1e-9);
    }
    // Comparisons with NaN are false, so a NaN start must come back as NaN rather than keep a loop
    // running.
    double t0 = nan, t1 = 0.5;
    shiftIntoInterval(line, 1.0, t0, t1, 0);
    EXPECT_TRUE(std::isnan(t0));
    // The shift is positive for a pair above the interval, so it is the amount to subtract: 3.25 -
    // 3 = 0.25 lies in [0, 1].
    EXPECT_NEAR(paramShift(line, 1.0, 3.25, 3.5), 3.0, 1e-12);
}

// A NURBS circle over the given knot range.
WzGeNurbCurve3d nurbsCircle(double k0, double k1)
{
    const WzGeCircArc3d circle(WzGePoint3d(0.5, 0.5, 0), WzGeVector3d(0, 0, 1), 2.0);
    WzGeNurbCurve3d curve(WzGeEllipArc3d(circle.center(), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 2, 2), 4);
    int degree = 0;
    bool rational = false, periodic = false;
    WzGeKnotVector knots;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    curve.getDefinitionData(degree, rational, periodic, knots, points, weights);
    const double a = knots[0], b = knots[knots.length() - 1];
    WzArray<double> moved;
    // Maps the knots linearly from [a, b] to [k0, k1]. Equal knots stay equal, so with the same
    // points and weights the circle keeps its shape and just its parameters change. Needs b above
    // a.
    for (int i = 0; i < knots.length(); ++i) moved.append(k0 + (knots[i] - a) / (b - a) * (k1 - k0));
    return WzGeNurbCurve3d(degree, WzGeKnotVector(moved), points, weights, periodic);
}

TEST(EdgeParamsTest, NurbsParametersWrapByTheKnotRange)
{
    const WzGeNurbCurve3d closed = nurbsCircle(1, 5);
    double period = 0;
    ASSERT_TRUE(curvePeriod(closed, &period));
    // The period is the length of the knot range, 5 - 1 = 4, and not 2 pi.
    EXPECT_DOUBLE_EQ(period, 4);
    // Two periods up: -6.5 + 8 = 1.5. The next value goes three down: 13.25 - 12 = 1.25.
    EXPECT_NEAR(wrapNurbsParam(closed, -6.5), 1.5, 1e-12);
    EXPECT_NEAR(wrapNurbsParam(closed, 13.25), 1.25, 1e-12);
    EXPECT_EQ(wrapNurbsParam(closed, 3), 3);
    // No number of periods brings infinity into the range, so it is returned unchanged.
    EXPECT_EQ(wrapNurbsParam(closed, HUGE_VAL), HUGE_VAL);
}

TEST(EdgeParamsTest, ParameterCurveRunningBackwardsPassesOnTheSecondTry)
{
    // A straight edge on the plane z = 1 through an oblique frame.
    const WzGePoint3d origin(0.5, -1, 1);
    // Two perpendicular unit vectors, so a step of 1 in a parameter is a length of 1 on the plane.
    // Parameter point (1, 1) lies at (0.7, 0.4, 1) and (3, 2) at (1.7, 2.4, 1).
    const WzGeVector3d u(0.8, 0.6, 0), v(-0.6, 0.8, 0);
    const WzGePlane plane(origin, u, v);
    const WzGePoint2d a(1, 1), b(3, 2);
    MockBody body;
    body.addVertex(origin + u * a.x + v * a.y);
    body.addVertex(origin + u * b.x + v * b.y);
    body.addEdge(0, 1);
    const int face = body.addFace();
    body.addLoop(face, {{0, true}});
    body.linkPartners();
    WzBrEdge edge;
    edge.setImplementation(body.edgeList[0]);
    // The caller owns the curve that getCurve returns.
    const std::unique_ptr<WzGeCurve3d> pCurve(edge.getCurve());

    const auto lineCurve = [](const WzGePoint2d& from, const WzGePoint2d& to, double k0, double k1) {
        WzArray<double> knots;
        // Degree 1 with two points takes four knots; doubling the end knots makes the curve start
        // exactly at the first point and end at the second.
        for (double k : {k0, k0, k1, k1}) knots.append(k);
        WzArray<WzGePoint2d> points;
        points.append(from);
        points.append(to);
        return WzGeNurbCurve2d(1, WzGeKnotVector(knots), points);
    };
    // Along the edge over [0, 1]: first try.
    WzGeNurbCurve2d forward = lineCurve(a, b, 0, 1);
    EXPECT_TRUE(checkParamCurve(edge, pCurve.get(), forward, plane));
    WzGeInterval iv;
    forward.getInterval(iv);
    EXPECT_DOUBLE_EQ(iv.lowerBound(), 0);
    // From b to a over [-1, 0]: passes once reversed, and stays reversed.
    WzGeNurbCurve2d backward = lineCurve(b, a, -1, 0);
    EXPECT_TRUE(checkParamCurve(edge, pCurve.get(), backward, plane));
    backward.getInterval(iv);
    // Reversing mirrors the parameter, turning [-1, 0] into [0, 1]. The lower bound proves the
    // change: the curve gave a at parameter 0 beforehand too, but as its end.
    EXPECT_DOUBLE_EQ(iv.lowerBound(), 0);
    EXPECT_TRUE(backward.evalPoint(0).isEqualTo(a));
    // Off the edge: fails both tries.
    WzGeNurbCurve2d elsewhere = lineCurve(WzGePoint2d(7, 7), WzGePoint2d(9, 8), 0, 1);
    EXPECT_FALSE(checkParamCurve(edge, pCurve.get(), elsewhere, plane));
    // The same parameter curve passed above; without an edge curve the check fails.
    EXPECT_FALSE(checkParamCurve(edge, nullptr, forward, plane));

    // Through the coedge: no parameter curve leaves the status; a wrong one 3013.
    WzBrLoop loop;
    loop.setImplementation(body.loopList[0]);
    WzBrLoopEdgeTraverser coedges;
    ASSERT_EQ(coedges.setLoop(loop), kWzBrOk);
    std::int32_t status = 99;
    WzGeNurbCurve2d scratch;
    EXPECT_FALSE(checkCoedgeParamCurve(coedges, edge, nullptr, plane, scratch, &status));
    EXPECT_EQ(status, 99);
    // Set on the mock coedge after setLoop: the traverser is not set again, so the next check has
    // to pick the curve up from the body.
    body.coedgeList[0]->paramCurve = elsewhere;
    EXPECT_FALSE(checkCoedgeParamCurve(coedges, edge, nullptr, plane, scratch, &status));
    EXPECT_EQ(status, kWzBrNotSet);
    body.coedgeList[0]->paramCurve = lineCurve(a, b, 0, 1);
    // Succeeds with a null third argument, unlike checkParamCurve with a null curve, and replaces
    // the earlier error status.
    EXPECT_TRUE(checkCoedgeParamCurve(coedges, edge, nullptr, plane, scratch, &status));
    EXPECT_EQ(status, kWzBrOk);
}

TEST(EdgeParamsTest, ParameterPointTests)
{
    const WzGeCylinder cylinder(2.0, WzGePoint3d(), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                WzGeInterval(0, 3), 0, 2 * kPi);
    WzGeInterval u, v;
    cylinder.getEnvelope(u, v);
    // Closed in one direction only: never a corner.
    EXPECT_FALSE(isDomainCorner(cylinder, WzGePoint2d(u.lowerBound(), v.lowerBound()), 1e-6));
    const WzGeTorus torus(3.0, 1.0, WzGePoint3d(1, 2, 3), WzGeVector3d(0.6, 0, 0.8));
    WzGeInterval su, sv;
    torus.getEnvelope(su, sv);
    // The corner checks below rest on the torus being closed in both directions.
    ASSERT_TRUE(torus.isClosedInU() && torus.isClosedInV());
    EXPECT_TRUE(isDomainCorner(torus, WzGePoint2d(su.upperBound(), sv.lowerBound()), 1e-6));
    // Halfway along u the point lies on the border in v alone, which does not make a corner.
    EXPECT_FALSE(isDomainCorner(torus, WzGePoint2d(0.5 * (su.lowerBound() + su.upperBound()), sv.lowerBound()), 1e-6));

    const WzGePlane plane(WzGePoint3d(), WzGeVector3d(0, 0, 1));
    // The plane is built without bounds, so even far parameters count as inside.
    EXPECT_TRUE(isParamInEnvelope(plane, WzGePoint2d(1e9, -1e9)));

    struct Tri
    {
        WzGePoint2d a, b, c;
        bool nonDegenerate;
    };
    const WzGeTolerance tol(1e-4, 1e-4);
    // The area limit 1e-8 is the square of the tolerance 1e-4. Legs of 1e-3 give an area of 5e-7
    // and pass; the three points on one line give zero.
    const Tri kTris[] = {
        {{0, 0}, {1, 0}, {0, 1}, true},
        {{0, 0}, {1, 1}, {2, 2}, false},
        {{0, 0}, {1e-4, 0}, {0, 1e-4}, false}, // area 5e-9 below 1e-8
        {{0, 0}, {1e-3, 0}, {0, 1e-3}, true},
    };
    for (const Tri& t : kTris) EXPECT_EQ(isTriangleNonDegenerate(t.a, t.b, t.c, tol), t.nonDegenerate);
}
} // namespace edge_params_test
