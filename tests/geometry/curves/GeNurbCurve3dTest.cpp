// NURBS curve: definitions, evaluation against closed forms, fit-point
// interpolation, editing, and hostile definitions.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "geometry/GeTestSupport.h"
#include "geometry/nurbs/WzGeBasisFunctions.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeEllipArc3dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/curves/WzGePointEnt3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/nurbs/WzGeNurbCurve3dRecord.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace GeNurbCurve3dTests
{
using Curve = WzGe_NurbCurve3dImpl;
constexpr double kHalfTurn = std::numbers::pi;

WzGeKnotVector knots(std::initializer_list<double> v)
{
    // The braces list is contiguous, so its size and the address of its first element are enough
    // to build the vector. The third argument, 1e-9, lies far below any knot spacing used with
    // this helper.
    return WzGeKnotVector(static_cast<int>(v.size()), v.begin(), 1e-9);
}

WzArray<WzGePoint3d> points(std::initializer_list<WzGePoint3d> v)
{
    WzArray<WzGePoint3d> a;
    for (const WzGePoint3d& p : v)
        a.append(p);
    return a;
}

// Compares component by component with EXPECT, so a mismatch does not stop the test. gtest reports
// the lines in this helper and not the caller's, which is why the longer table-like loops below
// add a SCOPED_TRACE.
void expectNear(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The third point alone has a z other than 0, so this curve does not lie in one plane. Several
// tests rely on that, as they do on the y values 0, 2, 2, 0, which put the top at y = 1.5.
const WzArray<WzGePoint3d> kBezierPts =
    points({{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {4, 0, 0}});

// Closed-form cubic Bezier point and derivative.
WzGePoint3d bezier(const WzArray<WzGePoint3d>& P, double t)
{
    const double s = 1 - t;
    // The four Bernstein weights sum to 1 for every t. At t = 0.5 they are 1/8, 3/8, 3/8, 1/8,
    // which puts the point of kBezierPts at (2, 1.5, 0.375).
    const double b[4] = {s * s * s, 3 * s * s * t, 3 * s * t * t, t * t * t};
    // The sum relies on a default-constructed point being the origin. Each control point is turned
    // into a vector from the origin first, so that it can be scaled and added.
    WzGePoint3d r;
    for (int i = 0; i < 4; ++i)
        r += (P[i] - WzGePoint3d::kOrigin) * b[i];
    return r;
}

WzGeVector3d bezierDerivative(const WzArray<WzGePoint3d>& P, double t)
{
    const double s = 1 - t;
    // Three control-polygon legs weighted by the quadratic Bernstein terms times the degree. At t
    // = 0 only the first term is left: 3 * (P1 - P0) = (3, 6, 0) for kBezierPts.
    return (P[1] - P[0]) * (3 * s * s) + (P[2] - P[1]) * (6 * s * t) + (P[3] - P[2]) * (3 * t * t);
}

std::unique_ptr<Curve> cubicBezier()
{
    // Arguments are dimension, degree, knots, control points and the periodic flag; there are no
    // weights, so the curve is not rational. Four points of degree 3 need 4 + 3 + 1 = 8 knots.
    return std::make_unique<Curve>(3, 3, knots({0, 0, 0, 0, 1, 1, 1, 1}), kBezierPts, false);
}

// An open cubic on [0, 4] with interior knots.
std::unique_ptr<Curve> openCubic()
{
    // Seven points and degree 3 give 7 + 3 + 1 = 11 knots. The knots 1, 2 and 3 are simple, so
    // splitting or inserting there has to raise their multiplicity.
    return std::make_unique<Curve>(
        3, 3, knots({0, 0, 0, 0, 1, 2, 3, 4, 4, 4, 4}),
        points({{0, 0, 0}, {1, 1, 0}, {2, -1, 1}, {3, 2, 0}, {4, 0, 2}, {5, 1, 0}, {6, 0, 0}}), false);
}

WzArray<WzGePoint3d> samplePoints(const Curve& c, int n)
{
    WzArray<WzGePoint3d> out;
    // Takes n + 1 points including both ends, so n = 20 gives 21. n must be above zero, since it
    // divides. Two curves can be compared index by index this way only if their ranges match or
    // correspond linearly.
    const double s = c.startParam(), e = c.endParam();
    for (int i = 0; i <= n; ++i)
        out.append(c.evalPoint(s + (e - s) * i / n));
    return out;
}

TEST(GeNurbCurve3d, CubicBezierMatchesClosedForm)
{
    auto c = cubicBezier();
    EXPECT_EQ(c->numKnots(), 8);
    EXPECT_EQ(c->degree(), 3);
    EXPECT_EQ(c->order(), 4);
    EXPECT_FALSE(c->isRational());
    EXPECT_EQ(c->type(), kNurbCurve3d);
    EXPECT_TRUE(c->isKindOf(kSplineEnt3d));
    EXPECT_TRUE(c->isKindOf(kCurve3d));
    EXPECT_FALSE(c->isKindOf(kSplineEnt2d));
    for (double t : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0})
    {
        WzArray<WzGeVector3d> d;
        const WzGePoint3d p = c->evalPoint(t, 1, d);
        expectNear(p, bezier(kBezierPts, t));
        // One derivative was asked for and one vector comes back: the point is the return value
        // and is not stored in the array, so d[0] is the first derivative.
        ASSERT_EQ(d.length(), 1u);
        const WzGeVector3d expected = bezierDerivative(kBezierPts, t);
        EXPECT_NEAR(d[0].x, expected.x, 1e-12);
        EXPECT_NEAR(d[0].y, expected.y, 1e-12);
        EXPECT_NEAR(d[0].z, expected.z, 1e-12);
        // The derivative from the basis-function table agrees with SISL's.
        const WzGeVector3d fromBasis = c->evalFirstDerivative(t);
        EXPECT_NEAR(fromBasis.x, expected.x, 1e-12);
    }
    expectNear(c->startPoint(), kBezierPts[0]);
    expectNear(c->endPoint(), kBezierPts[3]);
}

// A knot list as long as the point list is too short for a full definition, which needs degree + 1
// more. The constructor takes it as a shorthand: the ends are repeated to degree + 1 and the
// values at index 1 and 2 are left out.
TEST(GeNurbCurve3d, KnotCountEqualToPointCountIsExpandedToClampedKnots)
{
    Curve a(3, 3, knots({0, 0.5, 0.7, 1}), kBezierPts, false);
    EXPECT_EQ(a.knots().length(), 8);
    EXPECT_EQ(a.knotAt(3), 0.0);
    EXPECT_EQ(a.knotAt(4), 1.0);

    Curve b(3, 3, knots({0, 1, 2, 3, 4}),
            points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}), false);
    // Five points of degree 3 need 9 knots: four zeros, four fours and a single interior knot.
    // That one is 3, the given value at index 3; the given 1 and 2 do not appear.
    const std::vector<double> expected{0, 0, 0, 0, 3, 4, 4, 4, 4};
    ASSERT_EQ(b.numKnots(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(b.knotAt(i), expected[i]);
}

TEST(GeNurbCurve3d, UnclampedKnotsAreClampedKeepingTheShape)
{
    const WzArray<WzGePoint3d> P = points({{0, 0, 0}, {1, 3, 0}, {4, 3, 1}, {5, 0, 0}});
    const WzGeKnotVector uniform = knots({0, 1, 2, 3, 4, 5, 6, 7});
    Curve c(3, 3, uniform, P, false);
    // A cubic is fully defined only from the knot at index 3 to the one at index 4 of these eight,
    // so the range is [3, 4] and not [0, 7].
    EXPECT_EQ(c.startParam(), 3.0);
    EXPECT_EQ(c.endParam(), 4.0);
    EXPECT_EQ(c.knotAt(0), 3.0);
    EXPECT_EQ(c.knotAt(c.numKnots() - 1), 4.0);
    // The reference sums the original points with the basis functions of the unclamped vector. At
    // u = 3 that is (P0 + 4 P1 + P2) / 6 = (1.33, 2.5, 0.17), which is not P0, so clamping has to
    // compute new control points and cannot merely replace knots.
    for (double u : {3.0, 3.25, 3.5, 4.0})
    {
        WzGePoint3d expected;
        for (int i = 0; i < 4; ++i)
            expected += (P[i] - WzGePoint3d::kOrigin) * evalBasisFunction(uniform, i, 3, u);
        expectNear(c.evalPoint(u), expected, 1e-12);
    }
}

TEST(GeNurbCurve3d, LineFromAnotherCurvesEnds)
{
    auto source = openCubic();
    // Narrowing the range first shows that the line is built from the ends of the active range and
    // not from the ends of the knot vector: its knots are 1, 1, 3, 3 although the source runs over
    // [0, 4].
    source->setInterval(WzGeInterval(1.0, 3.0));
    Curve line(3, *source);
    EXPECT_EQ(line.degree(), 1);
    ASSERT_EQ(line.numKnots(), 4);
    const std::vector<double> k{1, 1, 3, 3};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(line.knotAt(i), k[i]);
    expectNear(line.controlPointAt(0), source->evalPoint(1.0));
    expectNear(line.controlPointAt(1), source->evalPoint(3.0));
    const WzGePoint3d mid = source->evalPoint(1.0) + (source->evalPoint(3.0) - source->evalPoint(1.0)) * 0.5;
    // The line is linear in its parameter, so 2.0, halfway through [1, 3], lands on the midpoint
    // of the chord.
    expectNear(line.evalPoint(2.0), mid);
}

TEST(GeNurbCurve3d, DegreeOnlyStateAndIndexErrors)
{
    Curve c;
    // Knots without any points are accepted as a state of their own: degree and knots can be read
    // back, but there is no curve to evaluate and the control point count is 0.
    c.set(2, knots({0, 0, 1, 1}), WzArray<WzGePoint3d>(), WzArray<double>(), false);
    EXPECT_EQ(c.degree(), 2);
    EXPECT_EQ(c.numKnots(), 4);
    EXPECT_EQ(c.knotAt(2), 1.0);
    EXPECT_EQ(c.numControlPoints(), 0);

    auto b = cubicBezier();
    EXPECT_THROW(b->controlPointAt(-1), WzError_InvalidIndex);
    EXPECT_THROW(b->controlPointAt(4), WzError_InvalidIndex);
    // A non-rational curve stores no weights, so even index 0 is out of range for reading. Writing
    // is checked against the control points, of which there are four, so 9 fails, while index 1 is
    // accepted in WeightsPullTheCurve.
    EXPECT_THROW(b->weightAt(0), WzError_InvalidIndex);
    EXPECT_THROW(b->setWeightAt(9, 1.0), WzError_InvalidIndex);

    // With dimension 2 the z of the input is dropped: the point at index 2 is given with z = 1 and
    // reads back with z = 0.
    Curve planar(2, 3, knots({0, 0, 0, 0, 1, 1, 1, 1}), kBezierPts, false);
    EXPECT_EQ(planar.controlPointAt(2).z, 0.0);
    EXPECT_EQ(planar.evalPoint(0.5).z, 0.0);
}

TEST(GeNurbCurve3d, QuarterCircleIsExactAndMeasured)
{
    Curve arc;
    arc.fromArcHelper(WzGePoint3d(1, 2, 3), WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 2.0, 2.0, 0.0,
                      kHalfTurn / 2, 1);
    // One rational quadratic piece covers the quarter turn, with three control points. Pieces
    // share their end points, so m pieces have 2m + 1.
    ASSERT_EQ(arc.numControlPoints(), 3);
    ASSERT_TRUE(arc.isRational());
    EXPECT_EQ(arc.weightAt(0), 1.0);
    // The middle weight is the cosine of half the angle of the piece, here cos(45 degrees), about
    // 0.707. The middle point is where the end tangents meet: centre (1, 2, 3) plus 2 along both
    // axes gives (3, 4, 3).
    EXPECT_NEAR(arc.weightAt(1), std::cos(kHalfTurn / 4), 1e-15);
    EXPECT_EQ(arc.weightAt(2), 1.0);
    expectNear(arc.controlPointAt(1), WzGePoint3d(3, 4, 3));
    const std::vector<double> k{0, 0, 0, kHalfTurn / 2, kHalfTurn / 2, kHalfTurn / 2};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(arc.knotAt(i), k[i], 1e-15);
    // The parameter runs from 0 to a quarter turn, but between the ends it is not exactly the
    // angle. The distance from the centre is therefore checked, and not the position at a given
    // angle.
    for (double t = 0; t <= kHalfTurn / 2; t += kHalfTurn / 20)
    {
        const WzGePoint3d p = arc.evalPoint(t);
        EXPECT_NEAR(std::hypot(p.x - 1, p.y - 2), 2.0, 1e-12) << t;
        EXPECT_NEAR(p.z, 3.0, 1e-15);
    }
    // The length to the tolerance asked.
    for (double tol : {1e-3, 1e-6, 1e-10})
        EXPECT_NEAR(arc.lengthBetween(0, kHalfTurn / 2, WzGeTolerance(tol, tol)), kHalfTurn, tol) << tol;

    // A full circle in four rational pieces is closed and stays on the circle.
    Curve circle;
    // One segment is the minimum asked for, yet a full turn is cut into four quarter pieces, hence
    // 2 * 4 + 1 = 9 control points.
    circle.fromArcHelper(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 1.0, 1.0,
                         0.0, 2 * kHalfTurn, 1);
    EXPECT_EQ(circle.numControlPoints(), 9);
    EXPECT_TRUE(circle.isClosed(WzGeTolerance(1e-10, 1e-10)));
    for (double t = 0; t < 2 * kHalfTurn; t += 0.1)
    {
        const WzGePoint3d p = circle.evalPoint(t);
        EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-12) << t;
    }
}

// Sweeps of more than a full turn stay on the ellipse (pieces of at most a quarter
// turn); sweeps too long for the segment cap are refused.
TEST(GeNurbCurve3d, EllipticalArcOfSeveralTurnsStaysOnTheEllipse)
{
    const WzGeVector3d major = WzGeVector3d(1, 1, 0).normal();
    // Crossing twice with major removes whatever part of the seed vector lies along major. The two
    // axes must be perpendicular unit vectors, because the check below projects onto each one
    // separately and puts the results into the ellipse equation.
    const WzGeVector3d minor = WzGeVector3d(-1, 1, 2).normal().crossProduct(major).crossProduct(major).normal();
    for (double sweep : {2 * kHalfTurn + 0.5, 4 * kHalfTurn, 7.3 * kHalfTurn})
    {
        SCOPED_TRACE(sweep);
        Curve c;
        c.fromArcHelper(WzGePoint3d(1, 2, 3), major, minor, 3.0, 1.0, 0.25, 0.25 + sweep, 0);
        // This has to be an ASSERT: without control points the weight loop would pass without
        // testing anything and there would be no curve to evaluate.
        ASSERT_GT(c.numControlPoints(), 0);
        // A middle weight is the cosine of half its piece's sweep. Quarter pieces keep it at about
        // 0.707 or more; a piece of half a turn would bring it to 0 and a longer one below 0,
        // where the curve runs off the arc.
        for (int i = 0; i < c.numWeights(); ++i)
            EXPECT_GT(c.weightAt(i), 0.1);
        for (int i = 0; i <= 200; ++i)
        {
            const double t = c.startParam() + (c.endParam() - c.startParam()) * i / 200;
            const WzGeVector3d d = c.evalPoint(t) - WzGePoint3d(1, 2, 3);
            const double x = d.dotProduct(major) / 3.0, y = d.dotProduct(minor) / 1.0;
            EXPECT_NEAR(x * x + y * y, 1.0, 1e-9) << t;
        }
    }
    ScopedReturningHandler handler;
    Curve tooLong;
    // A sweep of 1e6 radians would need about 636620 quarter-turn pieces. Exactly one error is
    // recorded, and the curve stays as empty as it was before the call.
    tooLong.fromArcHelper(WzGePoint3d(), major, minor, 3.0, 1.0, 0.0, 1e6, 0);
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
    EXPECT_EQ(tooLong.numControlPoints(), 0);
}

TEST(GeNurbCurve3d, EllipticalArcConverts)
{
    const WzGeEllipArc3dImpl arc(WzGePoint3d(1, -1, 2), WzGeVector3d(0, 1, 0), WzGeVector3d(0, 0, 1), 3.0, 1.5,
                                 0.3, 0.3 + 4.0);
    for (int minSegments : {1, 6})
    {
        Curve c(3, arc, minSegments);
        ASSERT_TRUE(c.isRational());
        // The sweep of 4 radians divided by a quarter turn is 2.55, so at least 3 pieces are
        // needed. A minimum of 1 is raised to 3 (7 control points), while a minimum of 6 is used
        // as given (13).
        EXPECT_EQ(c.numControlPoints(), 2 * std::max(minSegments, 3) + 1);
        EXPECT_NEAR(c.startParam(), 0.3, 1e-15);
        EXPECT_NEAR(c.endParam(), 4.3, 1e-14);
        expectNear(c.startPoint(), arc.evalPoint(0.3));
        expectNear(c.endPoint(), arc.evalPoint(4.3));
        // Rational quadratics are exact on the ellipse (the parameter is not the angle
        // between the piece ends, so compare by the ellipse equation).
        for (double t = 0.3; t <= 4.3; t += 0.1)
        {
            const WzGePoint3d p = c.evalPoint(t);
            // The arc lies in the plane x = 1 with its major axis along y and its minor axis along
            // z, so y and z relative to the centre are divided by the radii 3.0 and 1.5.
            const double u = (p.y + 1) / 3.0, v = (p.z - 2) / 1.5;
            EXPECT_NEAR(u * u + v * v, 1.0, 1e-12) << t;
            EXPECT_NEAR(p.x, 1.0, 1e-12);
        }
    }
}

TEST(GeNurbCurve3d, WeightsPullTheCurve)
{
    auto c = cubicBezier();
    // Setting one weight on a non-rational curve makes the whole curve rational: all four weights
    // come into being, and those not named start as 1, which by itself leaves the shape unchanged.
    c->setWeightAt(1, 2.0);
    ASSERT_TRUE(c->isRational());
    ASSERT_EQ(c->numWeights(), 4);
    EXPECT_EQ(c->weightAt(0), 1.0);
    EXPECT_EQ(c->weightAt(1), 2.0);
    EXPECT_EQ(c->weightAt(3), 1.0);
    // Control points are handed out in plain coordinates, not multiplied by their weight: still
    // (1, 2, 0) and not (2, 4, 0).
    expectNear(c->controlPointAt(1), kBezierPts[1]);
    // Rational Bezier closed form.
    for (double t : {0.2, 0.5, 0.8})
    {
        const double s = 1 - t;
        const double b[4] = {s * s * s, 3 * s * s * t * 2.0, 3 * s * t * t, t * t * t};
        // The weighted terms no longer sum to 1, so each has to be divided by their total. At t =
        // 0.5 the total is 0.125 + 0.75 + 0.375 + 0.125 = 1.375.
        const double w = b[0] + b[1] + b[2] + b[3];
        WzGePoint3d e;
        for (int i = 0; i < 4; ++i)
            e += (kBezierPts[i] - WzGePoint3d::kOrigin) * (b[i] / w);
        expectNear(c->evalPoint(t), e);
    }
    // t = 0.3 is close to 1/3, where the second Bernstein term peaks, so the pull towards that
    // control point is easy to see there.
    const double before = cubicBezier()->evalPoint(0.3).distanceTo(kBezierPts[1]);
    EXPECT_LT(c->evalPoint(0.3).distanceTo(kBezierPts[1]), before);
}

TEST(GeNurbCurve3d, PeriodicDefinitionIsClosedAndWraps)
{
    // Six points with six + 1 knots: a closed uniform cubic over the polygon.
    const WzArray<WzGePoint3d> P =
        points({{1, 0, 0}, {0.5, 0.8, 0}, {-0.5, 0.8, 0}, {-1, 0, 0}, {-0.5, -0.8, 0}, {0.5, -0.8, 0}});
    // In the periodic form the given knots mark the spans only, one more knot than points, and the
    // period is the last minus the first: 6 - 0 = 6.
    Curve c(3, 3, knots({0, 1, 2, 3, 4, 5, 6}), P, true);
    double period = 0;
    ASSERT_TRUE(c.isPeriodic(period));
    EXPECT_DOUBLE_EQ(period, 6.0);
    EXPECT_EQ(c.startParam(), 0.0);
    EXPECT_TRUE(c.isClosed(WzGeTolerance(1e-10, 1e-10)));
    // Tangent-continuous across the seam.
    WzArray<WzGeVector3d> d0, d1;
    // Two derivatives are asked for, so index 0 holds the first and index 1 the second. Both have
    // to agree at the two ends of the period for the seam to be as smooth as the other knots.
    c.evalPoint(0.0, 2, d0);
    c.evalPoint(6.0, 2, d1);
    EXPECT_NEAR(d0[0].x, d1[0].x, 1e-12);
    EXPECT_NEAR(d0[0].y, d1[0].y, 1e-12);
    EXPECT_NEAR(d0[1].y, d1[1].y, 1e-12);
    // Parameters outside the range wrap by whole periods.
    expectNear(c.evalPoint(7.5), c.evalPoint(1.5));
    // Going below the start wraps upwards: -1 + 6 = 5. An open curve clamps instead, as the next
    // test shows.
    expectNear(c.evalPoint(-1.0), c.evalPoint(5.0));
    // A uniform periodic cubic's point at a knot: (P[i-1] + 4 P[i] + P[i+1]) / 6.
    const WzGePoint3d expected((P[5].x + 4 * P[0].x + P[1].x) / 6, (P[5].y + 4 * P[0].y + P[1].y) / 6, 0);
    // The expected point is (5/6, 0, 0). Which knot belongs to P[0] depends on how the points are
    // wrapped internally, so all six whole parameters are searched and no fixed one is demanded.
    bool found = false;
    for (int i = 0; i < 6; ++i)
        found = found || c.evalPoint(i).isEqualTo(expected, WzGeTolerance(1e-12, 1e-12));
    EXPECT_TRUE(found);
}

TEST(GeNurbCurve3d, OpenCurveClampsOutsideParameters)
{
    auto c = openCubic();
    expectNear(c->evalPoint(5.0), c->endPoint());
    expectNear(c->evalPoint(-3.0), c->startPoint());
    // A parameter just 1e-10 inside the start, checked with a tolerance of the same size, is not
    // reported as on the curve; one well inside the range is.
    EXPECT_FALSE(c->isOn(c->startParam() + 1e-10, WzGeTolerance(1e-10, 1e-10)));
    EXPECT_TRUE(c->isOn(2.0, WzGeTolerance()));

    WzGeInterval range(1.0, 2.0);
    EXPECT_TRUE(c->setInterval(range));
    EXPECT_EQ(c->startParam(), 1.0);
    EXPECT_EQ(c->endParam(), 2.0);
    // setInterval narrows the reported range but does not cut the curve: 3.0 lies outside [1, 2]
    // and still evaluates to the original point instead of clamping to 2.0. An interval that
    // leaves the knots, such as [-1, 2], is refused with false.
    expectNear(c->evalPoint(3.0), openCubic()->evalPoint(3.0));
    EXPECT_FALSE(c->setInterval(WzGeInterval(-1.0, 2.0)));
}

TEST(GeNurbCurve3d, InterpolatesFitPointsWithNaturalEnds)
{
    Curve line(3, points({{0, 0, 0}, {3, 0, 0}}), WzGeVector3d(), WzGeVector3d(), false, false,
               ChordLength, WzGeTolerance(1e-10, 1e-10));
    // A cubic through n fit points has n + 2 control points, the two extra ones being fixed by the
    // end conditions. Two points 3 apart give the range [0, 3], and with natural ends a straight
    // line with its control points at the thirds.
    ASSERT_EQ(line.numControlPoints(), 4);
    const std::vector<double> k{0, 0, 0, 0, 3, 3, 3, 3};
    for (int i = 0; i < 8; ++i)
        EXPECT_NEAR(line.knotAt(i), k[i], 1e-15);
    for (int i = 0; i < 4; ++i)
        expectNear(line.controlPointAt(i), WzGePoint3d(i, 0, 0), 1e-12);

    const WzArray<WzGePoint3d> Q = points({{0, 0, 0}, {1, 0, 0}, {1, 2, 0}});
    Curve three(3, Q, WzGeVector3d(), WzGeVector3d(), false, false, ChordLength,
                WzGeTolerance(1e-10, 1e-10));
    ASSERT_EQ(three.numControlPoints(), 5);
    // Chord-length parameters add up the distances between fit points: 1 and then 2, so the three
    // points sit at 0, 1 and 3. The middle value becomes the single interior knot.
    const std::vector<double> k3{0, 0, 0, 0, 1, 3, 3, 3, 3};
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(three.knotAt(i), k3[i], 1e-15);
    expectNear(three.evalPoint(1.0), Q[1]);
    // Natural end: second derivative zero at both ends.
    WzArray<WzGeVector3d> d;
    // Index 1 of the array is the second derivative. Natural ends apply because both tangents were
    // passed with their flags off.
    three.evalPoint(0.0, 2, d);
    EXPECT_NEAR(d[1].length(), 0.0, 1e-12);
    three.evalPoint(3.0, 2, d);
    EXPECT_NEAR(d[1].length(), 0.0, 1e-12);
}

TEST(GeNurbCurve3d, InterpolationPassesThroughEveryFitPointForEachRule)
{
    const WzArray<WzGePoint3d> Q =
        points({{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 1, 2}, {6, 0, 0}, {7, 3, 1}});
    for (std::int32_t rule : {ChordLength, SqrtChordLength, UniformKnots})
    {
        Curve c(3, Q, WzGeVector3d(), WzGeVector3d(), false, false, rule, WzGeTolerance(1e-10, 1e-10));
        ASSERT_EQ(c.numControlPoints(), 8) << rule;
        // The first fit parameter is the last of the four start knots, at index 3, so fit point i
        // sits at the knot with index i + 3. This holds for each rule, as the rules change only
        // the spacing.
        for (int i = 0; i < 6; ++i)
            expectNear(c.evalPoint(c.knotAt(i + 3)), Q[i], 1e-10);
        EXPECT_TRUE(c.hasFitData());
    }
    Curve uniform(3, points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}}), WzGeVector3d(), WzGeVector3d(),
                  false, false, UniformKnots, WzGeTolerance(1e-10, 1e-10));
    const std::vector<double> k{0, 0, 0, 0, 1, 2, 3, 3, 3, 3};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(uniform.knotAt(i), k[i]);
}

TEST(GeNurbCurve3d, InterpolationHonoursEndTangents)
{
    const WzArray<WzGePoint3d> Q = points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
    Curve c(3, Q, WzGeVector3d(2, 0, 0), WzGeVector3d(0, -3, 0), true, true, UniformKnots,
            WzGeTolerance(1e-10, 1e-10));
    // A given tangent is used as the full derivative, length included. On a clamped cubic the
    // start derivative is 3 * (P1 - P0) / (first span), and the first span is 1 here, so P1 = (2,
    // 0, 0) / 3.
    expectNear(c.controlPointAt(1), WzGePoint3d(2.0 / 3.0, 0, 0));
    WzArray<WzGeVector3d> d;
    c.evalPoint(c.startParam(), 1, d);
    expectNear(WzGePoint3d::kOrigin + d[0], WzGePoint3d(2, 0, 0), 1e-12);
    c.evalPoint(c.endParam(), 1, d);
    expectNear(WzGePoint3d::kOrigin + d[0], WzGePoint3d(0, -3, 0), 1e-12);
    for (int i = 0; i < 4; ++i)
        expectNear(c.evalPoint(i), Q[i], 1e-12);

    // A defined zero tangent is honoured too: the constructor's flags win.
    WzGeVector3d s, e;
    bool sd = false, ed = false;
    Curve z(3, Q, WzGeVector3d(), WzGeVector3d(), true, false, UniformKnots, WzGeTolerance());
    EXPECT_TRUE(z.getFitTangents(s, e, sd, ed));
    EXPECT_TRUE(sd);
    EXPECT_FALSE(ed);
    // A start derivative of zero puts the second control point on top of the first. Had the zero
    // vector been read as "no tangent", the natural end condition would have placed it elsewhere.
    expectNear(z.controlPointAt(1), Q[0]);
}

TEST(GeNurbCurve3d, FitPointEditingAndStates)
{
    Curve c(3, points({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}), WzGeVector3d(), WzGeVector3d(), false, false,
            ChordLength, WzGeTolerance());
    // A fit point equal to its predecessor is dropped, since its chord length would be 0 and two
    // fit points would share one parameter. Three given points leave two.
    EXPECT_EQ(c.numFitPoints(), 2);
    // Adding a copy of the last point succeeds but changes nothing, for the same reason. A true
    // result therefore does not mean that the count went up.
    EXPECT_TRUE(c.addFitPointAt(2, WzGePoint3d(1, 0, 0)));
    EXPECT_EQ(c.numFitPoints(), 2);
    EXPECT_TRUE(c.addFitPointAt(2, WzGePoint3d(2, 1, 0)));
    EXPECT_EQ(c.numFitPoints(), 3);
    expectNear(c.endPoint(), WzGePoint3d(2, 1, 0));
    // Valid indices run from 0 to 2 here. Replacing needs an existing point, while addFitPointAt
    // also accepts the index equal to the count, which appends.
    EXPECT_FALSE(c.setFitPointAt(3, WzGePoint3d()));
    EXPECT_TRUE(c.setFitPointAt(2, WzGePoint3d(5, 0, 0)));
    expectNear(c.endPoint(), WzGePoint3d(5, 0, 0));
    EXPECT_TRUE(c.deleteFitPointAt(1));
    EXPECT_EQ(c.numFitPoints(), 2);

    // Without a rule for the parameters no curve can be built, so the control point count falls to
    // 0, but the fit points are kept.
    EXPECT_TRUE(c.setFitKnotParameterization(NoKnotParameterization));
    EXPECT_EQ(c.numFitPoints(), 2);
    EXPECT_EQ(c.numControlPoints(), 0);

    // Switching to custom knots keeps the parameters in use.
    Curve d(3, points({{0, 0, 0}, {1, 0, 0}, {1, 3, 0}}), WzGeVector3d(), WzGeVector3d(), false, false,
            ChordLength, WzGeTolerance());
    const double before = d.knotAt(4);
    EXPECT_TRUE(d.setFitKnotParameterization(CustomKnots));
    EXPECT_EQ(d.knotAt(4), before);

    // Dropping the fit data keeps the curve that was computed from it: three fit points had given
    // 5 control points, and these stay.
    EXPECT_TRUE(d.dropFitData());
    EXPECT_FALSE(d.hasFitData());
    EXPECT_EQ(d.numControlPoints(), 5);
}

TEST(GeNurbCurve3d, RepeatedFitPointsDropTheirOwnCustomKnots)
{
    // Two repeated points; each drop must remove the knot of that very point, the
    // second one at a position moved down by the first removal.
    const WzArray<WzGePoint3d> Q =
        points({{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, {2, 0, 0}, {3, 1, 0}});
    // Custom knots have to number fit points + 6, here 12. The fit points sit at 0, 1, 2, 3, 4, 5,
    // which are the values at index 3 to 8.
    const WzGeKnotVector custom = knots({0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 5, 5});
    Curve c;
    c.setFitData(custom, Q, WzGeVector3d(), WzGeVector3d(), WzGeTolerance(), false);
    ASSERT_EQ(c.numFitPoints(), 4);
    ASSERT_EQ(c.numKnots(), 10);
    // The repeats are the points at parameters 2 and 4. Removing the first one moves the second
    // from index 4 to index 3, so a knot index that ignored this shift would remove the wrong
    // value and leave something other than 0, 1, 3, 5.
    const std::vector<double> expected{0, 0, 0, 0, 1, 3, 5, 5, 5, 5};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(c.knotAt(i), expected[i]) << i;
    expectNear(c.evalPoint(1.0), WzGePoint3d(1, 1, 0), 1e-12);
    expectNear(c.evalPoint(3.0), WzGePoint3d(2, 0, 0), 1e-12);

    ScopedReturningHandler handler;
    Curve wrong;
    // Two knots cannot serve six fit points. The error is recorded by the handler, and no fit data
    // is taken over.
    wrong.setFitData(knots({0, 1}), Q, WzGeVector3d(), WzGeVector3d(), WzGeTolerance(), false);
    EXPECT_FALSE(wrong.hasFitData());
    ASSERT_EQ(ScopedReturningHandler::codes().size(), 1u);
    EXPECT_EQ(ScopedReturningHandler::codes()[0], 5);
}

TEST(GeNurbCurve3d, FitToleranceSmoothsInteriorPointsOnly)
{
    const WzArray<WzGePoint3d> Q = points({{0, 0, 0}, {1, 0.1, 0}, {2, -2, 0}, {3, 0, 0}});
    // The tolerance is 0.5 here and not the tiny value of the other tests, which allows the curve
    // to miss interior fit points by about that much.
    Curve c(3, Q, WzGeVector3d(), WzGeVector3d(), false, false, ChordLength, WzGeTolerance(0.5, 0.5));
    expectNear(c.startPoint(), Q[0]);
    expectNear(c.endPoint(), Q[3]);
    // The fit data itself is unchanged; the definition passes near, not through.
    WzGePoint3d stored;
    ASSERT_TRUE(c.getFitPointAt(2, stored));
    expectNear(stored, Q[2]);
    double closest = 1e9;
    for (double t = c.startParam(); t <= c.endParam(); t += 0.001)
        closest = std::min(closest, c.evalPoint(t).distanceTo(Q[2]));
    // The lower bound proves that smoothing took place, the upper one that the miss stays close to
    // the 0.5 allowed. Both leave some slack, as the distance is only sampled in steps of 0.001.
    EXPECT_GT(closest, 0.3);
    EXPECT_LT(closest, 0.6);
}

TEST(GeNurbCurve3d, KnotInsertionAndDegreeElevationKeepTheCurve)
{
    auto c = cubicBezier();
    const WzArray<WzGePoint3d> before = samplePoints(*c, 20);
    // A knot insertion adds one knot and one control point together, which keeps knots = points +
    // degree + 1: 9 = 5 + 3 + 1.
    c->insertKnot(0.5);
    EXPECT_EQ(c->numKnots(), 9);
    EXPECT_EQ(c->numControlPoints(), 5);
    WzArray<WzGePoint3d> after = samplePoints(*c, 20);
    for (std::uint32_t i = 0; i < before.length(); ++i)
        expectNear(after[i], before[i]);
    // The value is so close to the existing knot at 0 that no separate knot is made of it, and the
    // count stays at 9.
    c->addKnot(1e-12);
    EXPECT_EQ(c->numKnots(), 9);

    auto e = cubicBezier();
    e->elevateDegree(1);
    EXPECT_EQ(e->degree(), 4);
    EXPECT_EQ(e->numControlPoints(), 5);
    after = samplePoints(*e, 20);
    for (std::uint32_t i = 0; i < before.length(); ++i)
        expectNear(after[i], before[i]);

    Curve arc;
    arc.fromArcHelper(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 1, 1, 0, 2.0, 1);
    // Two steps take the quadratic arc pieces to degree 4. The weights have to be raised along
    // with the points, or the curve would leave the circle.
    arc.elevateDegree(2);
    EXPECT_EQ(arc.degree(), 4);
    for (double t = 0; t <= 2.0; t += 0.25)
        EXPECT_NEAR(arc.evalPoint(t).distanceTo(WzGePoint3d::kOrigin), 1.0, 1e-12);
}

TEST(GeNurbCurve3d, SplitJoinAndTrim)
{
    auto c = openCubic();
    Curve* a = nullptr;
    Curve* b = nullptr;
    c->getSplitCurves(1.5, a, b);
    // The two halves come back as raw pointers that the caller owns, so they are wrapped at once,
    // before an ASSERT can leave the test. The first is the part before the parameter, the second
    // the part after it, and both keep the original parameters.
    std::unique_ptr<Curve> first(a), second(b);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->endParam(), 1.5);
    EXPECT_EQ(second->startParam(), 1.5);
    for (double t : {0.0, 0.7, 1.5})
        expectNear(first->evalPoint(t), c->evalPoint(t));
    for (double t : {1.5, 2.2, 4.0})
        expectNear(second->evalPoint(t), c->evalPoint(t));

    // Lengths 1.5 and 2.5 add up to the original 4. The joined curve is read relative to its own
    // start, and every half step has to match the curve that was split.
    first->joinAtEnd(*second);
    double s = first->startParam(), e = first->endParam();
    EXPECT_NEAR(e - s, 4.0, 1e-12);
    for (int i = 0; i <= 8; ++i)
        expectNear(first->evalPoint(s + i * 0.5), c->evalPoint(i * 0.5), 1e-10);

    // At an existing knot, and at a knot of full multiplicity.
    for (double at : {1.0, 2.0})
    {
        c->getSplitCurves(at, a, b);
        std::unique_ptr<Curve> left(a), right(b);
        ASSERT_TRUE(left && right);
        expectNear(left->endPoint(), c->evalPoint(at));
        expectNear(right->evalPoint(3.0), c->evalPoint(3.0));
        left->insertKnot(0.5);
        // The start of the right half already has its knot repeated as often as the order allows.
        // Asking for one more there must leave the curve intact.
        right->insertKnot(at);
        expectNear(right->evalPoint(3.0), c->evalPoint(3.0));
    }
    // Splitting at the start leaves nothing before it: the first pointer is null and the second
    // receives a complete curve.
    c->getSplitCurves(0.0, a, b);
    std::unique_ptr<Curve> none(a), whole(b);
    EXPECT_FALSE(none);
    ASSERT_TRUE(whole);

    {
        ScopedReturningHandler handler;
        // The pointer b still holds the address that whole owns. On failure the call has to set
        // both pointers to null; a caller that wrapped them again would otherwise delete the curve
        // twice.
        c->getSplitCurves(5.0, a, b);
        EXPECT_EQ(a, nullptr);
        EXPECT_EQ(b, nullptr);
        ASSERT_EQ(ScopedReturningHandler::codes().size(), 1u);
        EXPECT_EQ(ScopedReturningHandler::codes()[0], 5);
    }
    // A gap between the curves is refused.
    auto g1 = cubicBezier();
    auto g2 = cubicBezier();
    // One curve ends at (4, 0, 0) and the other starts at the origin. The refused join must leave
    // the first curve with its own 4 points.
    EXPECT_THROW(g1->joinAtEnd(*g2), WzError);
    EXPECT_EQ(g1->numControlPoints(), 4);

    auto t = openCubic();
    t->trimByParams(1.0, 3.0);
    EXPECT_EQ(t->startParam(), 1.0);
    EXPECT_EQ(t->endParam(), 3.0);
    expectNear(t->evalPoint(2.3), c->evalPoint(2.3));
    // An empty range is accepted and leaves a curve without a definition, whereas a range that
    // starts before the knots throws.
    t->trimByParams(2.0, 2.0);
    EXPECT_EQ(t->numControlPoints(), 0);
    EXPECT_THROW(openCubic()->trimByParams(-1.0, 2.0), WzError);
}

TEST(GeNurbCurve3d, ReverseAndCloseKeepTheGeometry)
{
    auto c = openCubic();
    auto r = openCubic();
    r->reverseParam();
    expectNear(r->startPoint(), c->endPoint());
    // Reversing maps the distance from the start to the same distance from the end, so start + 1.2
    // on one curve is end - 1.2 on the other.
    expectNear(r->evalPoint(r->startParam() + 1.2), c->evalPoint(c->endParam() - 1.2), 1e-12);

    auto closed = openCubic();
    // The ends are 6 apart, so closing has to add a stretch that leads back to the start. The
    // original part keeps its parameters, which is why 0.5, 1.5 and 3.5 can be compared directly.
    // Closing again must not add a second stretch.
    closed->makeClosed();
    double period;
    EXPECT_TRUE(closed->isPeriodic(period));
    EXPECT_TRUE(closed->isClosed(WzGeTolerance(1e-10, 1e-10)));
    for (double t : {0.5, 1.5, 3.5})
        expectNear(closed->evalPoint(t), c->evalPoint(t), 1e-12);
    const std::int32_t before = closed->numControlPoints();
    closed->makeClosed();
    EXPECT_EQ(closed->numControlPoints(), before);

    Curve fit(3, points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}}), WzGeVector3d(), WzGeVector3d(), false, false,
              ChordLength, WzGeTolerance());
    fit.makeClosed();
    EXPECT_FALSE(fit.hasFitData());
    EXPECT_TRUE(fit.isPeriodic(period));
    EXPECT_TRUE(fit.isClosed(WzGeTolerance(1e-10, 1e-10)));
    // The closed curve leaves and returns along (1,1,0) - (2,0,0).
    WzArray<WzGeVector3d> d;
    fit.evalPoint(fit.startParam(), 1, d);
    WzGeVector3d dir = d[0];
    // The direction (1, 1, 0) - (2, 0, 0) = (-1, 1, 0) has the length sqrt(2), which gives
    // components of -0.707 and 0.707. The speed is not checked, so the derivative is normalized
    // first.
    dir.normalize();
    expectNear(WzGePoint3d::kOrigin + dir, WzGePoint3d(-std::sqrt(0.5), std::sqrt(0.5), 0), 1e-12);
}

TEST(GeNurbCurve3d, PeriodicInterpolationThroughFitPoints)
{
    const WzArray<WzGePoint3d> Q = points({{1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}});
    Curve c(3, Q, WzGeVector3d(), WzGeVector3d(), false, false, ChordLength, WzGeTolerance());
    c.convertToPeriodic();
    double period;
    ASSERT_TRUE(c.isPeriodic(period));
    EXPECT_TRUE(c.isClosed(WzGeTolerance(1e-10, 1e-10)));
    WzArray<WzGeVector3d> d0, d1;
    c.evalPoint(c.startParam(), 2, d0);
    c.evalPoint(c.endParam(), 2, d1);
    EXPECT_NEAR((d0[0] - d1[0]).length(), 0.0, 1e-9);
    EXPECT_NEAR((d0[1] - d1[1]).length(), 0.0, 1e-8);
    for (std::uint32_t i = 0; i < Q.length(); ++i)
    {
        double best = 1e9;
        // The test does not assume which parameter each fit point gets, so it scans the whole
        // range. With chord-length parameters the speed is near 1, so a step of 1e-3 brings some
        // sample within about half that of the point.
        for (double t = c.startParam(); t <= c.endParam(); t += 1e-3)
            best = std::min(best, c.evalPoint(t).distanceTo(Q[i]));
        EXPECT_LT(best, 1e-3);
    }
}

TEST(GeNurbCurve3d, TransformKeepsFitDataOnlyForSimilarities)
{
    const WzArray<WzGePoint3d> Q = points({{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 1, 0}});
    Curve c(3, Q, WzGeVector3d(1, 0, 0), WzGeVector3d(), true, false, ChordLength, WzGeTolerance());
    WzGeMatrix3d scale;
    scale.setToScaling(2.0, WzGePoint3d::kOrigin);
    c.transformBy(scale);
    ASSERT_TRUE(c.hasFitData());
    WzGePoint3d p;
    c.getFitPointAt(2, p);
    expectNear(p, WzGePoint3d(4, 0, 2));
    WzGeVector3d s, e;
    c.getFitTangents(s, e);
    // The tangent keeps its length of 1 under a scaling by 2. Chord-length parameters double along
    // with the points, so the derivative per unit of parameter does not change.
    EXPECT_NEAR(s.length(), 1.0, 1e-15);
    Curve ref(3, Q, WzGeVector3d(1, 0, 0), WzGeVector3d(), true, false, ChordLength, WzGeTolerance());
    expectNear(c.evalPoint(c.startParam()), WzGePoint3d::kOrigin);
    expectNear(c.endPoint(), WzGePoint3d(6, 2, 0));

    WzGeMatrix3d squash;
    // Halving y alone changes chords by different factors depending on their direction.
    // Interpolating the moved fit points would then give another curve than the moved one, so the
    // fit data is dropped and the control points are transformed.
    squash.entry[1][1] = 0.5;
    auto b = cubicBezier();
    Curve f(3, Q, WzGeVector3d(), WzGeVector3d(), false, false, ChordLength, WzGeTolerance());
    f.transformBy(squash);
    EXPECT_FALSE(f.hasFitData());
    b->transformBy(squash);
    expectNear(b->controlPointAt(1), WzGePoint3d(1, 1, 0));
}

TEST(GeNurbCurve3d, DeriveFitDataReproducesTheCurve)
{
    Curve c(3, points({{0, 0, 0}, {1, 2, 0}, {3, 3, 1}, {4, 1, 2}, {6, 0, 0}}), WzGeVector3d(),
            WzGeVector3d(), false, false, ChordLength, WzGeTolerance());
    c.dropFitData();
    const WzArray<WzGePoint3d> before = samplePoints(c, 30);
    // The fit points are read from the curve itself, one at each distinct knot, here 5. With the
    // existing knots and the end tangents they determine the cubic, so the rebuilt curve must
    // match within rounding.
    ASSERT_TRUE(c.deriveFitData(CustomKnots));
    ASSERT_EQ(c.numFitPoints(), 5);
    Curve rebuilt;
    WzArray<WzGePoint3d> fp;
    WzGeTolerance tol;
    bool tangents;
    WzGeVector3d s, e;
    std::int32_t param;
    ASSERT_TRUE(c.getFitData(fp, tol, tangents, s, e, param));
    rebuilt.setFitData(c.knots(), fp, s, e, tol, false);
    const WzArray<WzGePoint3d> after = samplePoints(rebuilt, 30);
    for (std::uint32_t i = 0; i < before.length(); ++i)
        expectNear(after[i], before[i], 1e-9);
}

TEST(GeNurbCurve3d, DeriveFitDataOfHigherDegreeAndOfPiecewiseCurves)
{
    // Degree 4: fit data from a cubic approximation; the definition itself stays.
    auto quartic = cubicBezier();
    quartic->elevateDegree(1);
    ASSERT_TRUE(quartic->deriveFitData(ChordLength));
    EXPECT_EQ(quartic->degree(), 4);
    EXPECT_GE(quartic->numFitPoints(), 2);
    WzGePoint3d first;
    ASSERT_TRUE(quartic->getFitPointAt(0, first));
    expectNear(first, kBezierPts[0], 1e-9);

    // A cubic with a full-multiplicity interior knot derives its fit data in pieces;
    // interpolating those pieces gives the curve back.
    Curve kinked(3, 3, knots({0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}),
                 points({{0, 0, 0}, {1, 2, 0}, {2, 2, 0}, {3, 0, 0}, {4, 1, 0}, {5, 3, 0}, {6, 0, 0}}),
                 false);
    const WzArray<WzGePoint3d> before = samplePoints(kinked, 20);
    ASSERT_TRUE(kinked.deriveFitData(CustomKnots));
    // The distinct knots 0, 1 and 2 give three fit points, although the curve has seven control
    // points.
    EXPECT_EQ(kinked.numFitPoints(), 3);
    Curve copy(kinked);
    // Changing the tolerance forces the copy to be rebuilt from its fit data. Without this step
    // the samples would come from the copied definition and the comparison would prove nothing.
    copy.setFitTolerance(WzGeTolerance(1e-10, 1e-10)); // drops the cached definition
    const WzArray<WzGePoint3d> after = samplePoints(copy, 20);
    ASSERT_EQ(after.length(), before.length());
    for (std::uint32_t i = 0; i < before.length(); ++i)
        expectNear(after[i], before[i], 1e-9);
}

TEST(GeNurbCurve3d, SamplingAndMeasures)
{
    Curve line(3, 1, knots({0, 0, 10, 10}), points({{0, 0, 0}, {10, 0, 0}}), false);
    WzArray<WzGePoint3d> pts;
    WzArray<double> params;
    line.appendSamplePoints(0, 10, 0.0, pts, &params);
    EXPECT_EQ(pts.length(), 2u);
    // The line covers 10 units over a parameter range of 10, so its speed is 1 and the stretch
    // from 2 to 7 measures 5.
    EXPECT_NEAR(line.lengthBetween(2, 7, WzGeTolerance()), 5.0, 1e-9);

    auto c = openCubic();
    // appendSamplePoints adds behind what is already in the arrays. The samples of the line have
    // to go first, or the check for rising parameters would run across both curves.
    pts.setLogicalLength(0);
    params.setLogicalLength(0);
    c->appendSamplePoints(0, 4, 0.01, pts, &params);
    ASSERT_GT(pts.length(), 10u);
    for (std::uint32_t i = 1; i < params.length(); ++i)
        EXPECT_LT(params[i - 1], params[i]);
    expectNear(pts[pts.length() - 1], c->endPoint());

    // The same curve far from the origin samples the same shape.
    auto far = openCubic();
    WzGeMatrix3d shift;
    shift.setToTranslation(WzGeVector3d(1e6, -1e6, 1e6));
    far->transformBy(shift);
    WzArray<WzGePoint3d> farPts;
    far->appendSamplePoints(0, 4, 0.01, farPts, nullptr);
    // The number of samples has to depend on the shape and not on the size of the coordinates. The
    // points are compared to 1e-8 because doubles near 1e6 are about 1.2e-10 apart, far coarser
    // than the default 1e-12.
    ASSERT_EQ(farPts.length(), pts.length());
    for (std::uint32_t i = 0; i < pts.length(); ++i)
        expectNear(farPts[i] - WzGeVector3d(1e6, -1e6, 1e6), pts[i], 1e-8);

    // A point is found on the curve.
    const double t = c->paramOf(c->evalPoint(2.7), WzGeTolerance());
    EXPECT_NEAR(t, 2.7, 1e-8);

    Curve dot(3, 3, knots({0, 0, 0, 0, 1, 1, 1, 1}),
              points({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}), false);
    WzArray<WzGePoint3d> two;
    dot.appendSamplePoints(0, 1, 0, two, nullptr);
    // A curve shrunk to a single point still yields its two end samples, even with a tolerance of
    // 0.
    EXPECT_EQ(two.length(), 2u);
    // Starts as a kind that differs from the expected one, so the check below proves that the call
    // wrote its answer.
    WzGeEntityKind kind = kEntity3d;
    EXPECT_TRUE(dot.isDegenerate(kind, WzGeTolerance()));
    EXPECT_EQ(kind, kPosition3d);
    EXPECT_FALSE(c->isDegenerate(kind, WzGeTolerance()));
}

TEST(GeNurbCurve3d, ShapeQueries)
{
    // Collinear control points: linear, not planar (no plane is fixed by a line).
    Curve straight(3, 3, knots({0, 0, 0, 0, 1, 1, 1, 1}),
                   points({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}}), false);
    WzGeLine3d line;
    ASSERT_TRUE(straight.isLinear(line, WzGeTolerance()));
    // (5, 5, 5) lies beyond the curve's end at (3, 3, 3); it is accepted because the result is an
    // unbounded line.
    EXPECT_TRUE(line.isOn(WzGePoint3d(5, 5, 5)));
    WzGePlane plane;
    EXPECT_FALSE(straight.isPlanar(plane, WzGeTolerance()));

    auto bez = cubicBezier();
    EXPECT_FALSE(bez->isLinear(line, WzGeTolerance()));
    EXPECT_FALSE(bez->isPlanar(plane, WzGeTolerance()));
    auto flat = openCubic();
    WzGeMatrix3d squash;
    // Zeroing the z scale presses the curve into the plane z = 0. The normal may point either way,
    // so only the size of its z component is checked.
    squash.entry[2][2] = 0.0;
    flat->transformBy(squash);
    ASSERT_TRUE(flat->isPlanar(plane, WzGeTolerance()));
    EXPECT_NEAR(std::fabs(plane.normal().z), 1.0, 1e-12);
    Curve planar(2, 3, knots({0, 0, 0, 0, 1, 1, 1, 1}), kBezierPts, false);
    EXPECT_TRUE(planar.isPlanar(plane, WzGeTolerance()));

    // The box of the samples holds the curve's extreme points.
    const WzGeBoundBlock3d box = bez->orthoBoundBlock();
    WzGePoint3d lo, hi;
    box.getMinMaxPoints(lo, hi);
    EXPECT_NEAR(lo.x, 0.0, 1e-12);
    EXPECT_NEAR(hi.x, 4.0, 1e-12);
    EXPECT_NEAR(hi.y, 1.5, 1e-6); // the Bezier's top at t = 0.5
    EXPECT_THROW(Curve().orthoBoundBlock(), WzError_InvalidIndex);

    Curve dot(3, 3, knots({0, 0, 0, 0, 1, 1, 1, 1}),
              points({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}}), false);
    WzGeEntity3d* entity = nullptr;
    ASSERT_TRUE(dot.isDegenerate(entity, WzGeTolerance()));
    // This overload hands a new entity to the caller, who has to delete it.
    std::unique_ptr<WzGeEntity3d> owned(entity);
    ASSERT_TRUE(owned);
    EXPECT_EQ(owned->type(), kPosition3d);
    expectNear(static_cast<WzGePosition3d&>(*owned).point3d(), WzGePoint3d(1, 2, 3));
}

TEST(GeNurbCurve3d, EqualityComparesFitDataOrDefinition)
{
    const WzArray<WzGePoint3d> Q = points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}});
    Curve a(3, Q, WzGeVector3d(), WzGeVector3d(), false, false, ChordLength, WzGeTolerance());
    Curve b(3, Q, WzGeVector3d(), WzGeVector3d(), false, false, UniformKnots, WzGeTolerance());
    Curve a2(a);
    EXPECT_TRUE(a.isEqualTo(a2, WzGeTolerance()));
    // The two curves share their fit points, tangents and tolerance and differ in the parameter
    // rule alone, which is enough to make them unequal.
    EXPECT_FALSE(a.isEqualTo(b, WzGeTolerance()));

    auto r1 = cubicBezier();
    auto r2 = cubicBezier();
    r1->setWeightAt(1, 2.0);
    // Doubles near 2 are about 4.4e-16 apart, so the added 2e-15 survives rounding. It already
    // makes the curves unequal, so the tolerance passed in does not excuse a difference in
    // weights.
    r2->setWeightAt(1, 2.0 + 1e-15 * 2);
    EXPECT_FALSE(r1->isEqualTo(*r2, WzGeTolerance()));
    r2->setWeightAt(1, 2.0);
    EXPECT_TRUE(r1->isEqualTo(*r2, WzGeTolerance()));
}

TEST(GeNurbCurve3d, ControlPointEditing)
{
    auto c = openCubic();
    // A new control point needs a parameter strictly inside the range; both ends are refused.
    // Inside, one point and one knot are added together: 7 to 8 and 11 to 12.
    EXPECT_FALSE(c->addControlPointAt(0.0, WzGePoint3d(), 1.0));
    EXPECT_FALSE(c->addControlPointAt(4.0, WzGePoint3d(), 1.0));
    ASSERT_TRUE(c->addControlPointAt(2.5, WzGePoint3d(9, 9, 9), 1.0));
    EXPECT_EQ(c->numControlPoints(), 8);
    EXPECT_EQ(c->numKnots(), 12);

    Curve six(3, 3, knots({0, 0, 0, 0, 1, 2, 3, 3, 3, 3}),
              points({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}, {5, 1, 0}}), false);
    // Deleting a point also takes one knot. To keep the start clamped it is the first interior one
    // that goes, leaving 0, 0, 0, 0, 2, 3, 3, 3, 3.
    ASSERT_TRUE(six.deleteControlPointAt(0));
    EXPECT_EQ(six.numControlPoints(), 5);
    ASSERT_EQ(six.numKnots(), 9);
    EXPECT_EQ(six.knotAt(4), 2.0); // the knot at position 4 (value 1) went
    EXPECT_FALSE(six.deleteControlPointAt(5));

    auto k = openCubic();
    k->setControlPointAt(3, WzGePoint3d(3, 5, 0));
    expectNear(k->controlPointAt(3), WzGePoint3d(3, 5, 0));
}

TEST(GeNurbCurve3d, NotImplementedOperationsNameThemselves)
{
    auto c = cubicBezier();
    // EXPECT_THROW could not look into the exception, so it is caught by hand; FAIL covers the
    // case that nothing is thrown.
    try
    {
        c->continuityAtKnot(0, WzGeTolerance());
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), 3);
        const WzString text = e.description();
        EXPECT_NE(text.find(u"WzGeSplineEnt3dImpl::continuityAtKnot"), -1);
        EXPECT_NE(text.find(u"kNurbCurve3d"), -1);
    }
    EXPECT_THROW(c->makeOpen(), WzError_GeNotImplemted);
}

// Definitions that SISL must never see: each is refused with code 144 and the
// previous definition stays.
TEST(GeNurbCurve3d, HostileDefinitionsAreRefused)
{
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        const char* name;
        int degree;
        std::vector<double> knots;
        std::vector<WzGePoint3d> points;
        std::vector<double> weights;
    };
    const std::vector<WzGePoint3d> four{{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    const std::vector<double> bez{0, 0, 0, 0, 1, 1, 1, 1};
    // Most rows are sound apart from the one thing they name: "degree 0" has the 4 + 0 + 1 = 5
    // knots it would need, and "too few points" the 3 + 3 + 1 = 7. An empty weight list means
    // non-rational. In the last row both ends are finite, but their difference of 2e308 overflows
    // to infinity.
    const Case cases[] = {
        {"degree 0", 0, {0, 1, 2, 3, 4}, four, {}},
        {"negative degree", -2, {0, 0, 1, 1}, {{0, 0, 0}, {1, 0, 0}}, {}},
        {"huge degree", 1000, bez, four, {}},
        {"too few points", 3, {0, 0, 0, 0, 1, 1, 1}, {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {}},
        {"knot count", 3, {0, 0, 0, 1, 1, 1}, four, {}},
        {"decreasing knots", 3, {0, 0, 0, 0, 1, 0.5, 1, 1}, four, {}},
        {"nan knot", 3, {0, 0, 0, 0, nan, 1, 1, 1}, four, {}},
        {"infinite knot", 3, {0, 0, 0, 0, 1, 1, 1, inf}, four, {}},
        {"empty range", 3, {1, 1, 1, 1, 1, 1, 1, 1}, four, {}},
        {"nan point", 3, bez, {{0, 0, 0}, {nan, 1, 0}, {2, 0, 0}, {3, 1, 0}}, {}},
        {"zero weight", 3, bez, four, {1, 0, 1, 1}},
        {"negative weight", 3, bez, four, {1, -2, 1, 1}},
        {"nan weight", 3, bez, four, {1, nan, 1, 1}},
        {"weight count", 3, bez, four, {1, 1}},
        {"periodic with too few points", 3, {0, 1, 2}, {{0, 0, 0}, {1, 1, 0}}, {}},
        // Knot layouts SISL would silently cut down (dropping a control point) and
        // then be read past: empty end spans, a knot more often than the order.
        {"empty last span", 1, {0, 1, 2, 2, 3}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {}},
        {"empty first span", 1, {0, 1, 1, 2, 3}, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, {}},
        {"empty last span of a cubic", 3, {0, 0, 0, 0, 1, 1, 1, 1, 2}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, {}},
        {"end knot above the order", 3, {0, 0, 0, 0, 0, 1, 1, 1, 1}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, {}},
        {"inner knot above the order", 1, {0, 0, 1, 1, 1, 2, 2}, {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}, {4, 0, 0}}, {}},
        {"range too wide to measure", 1, {-1e308, -1e308, 1e308, 1e308}, {{0, 0, 0}, {1, 1, 0}}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto curve = cubicBezier();
        WzArray<WzGePoint3d> pts;
        for (const WzGePoint3d& p : c.points)
            pts.append(p);
        WzArray<double> w;
        for (double v : c.weights)
            w.append(v);
        const WzGeKnotVector kv(static_cast<int>(c.knots.size()), c.knots.data(), 1e-9);
        // The periodic flag is taken from the start of the case name, so a new periodic case has
        // to begin with that word and no other case may.
        const bool periodic = std::string(c.name).rfind("periodic", 0) == 0;
        try
        {
            curve->set(c.degree, kv, pts, w, periodic);
            ADD_FAILURE() << "accepted";
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), 144);
        }
        // With a returning handler the curve is still usable.
        ScopedReturningHandler handler;
        // A second, fresh curve repeats the call with errors recorded instead of thrown. set then
        // returns normally, and the last two calls show that the curve can still be used.
        auto again = cubicBezier();
        again->set(c.degree, kv, pts, w, periodic);
        EXPECT_FALSE(ScopedReturningHandler::codes().empty());
        again->evalPoint(0.5);
        again->numControlPoints();
    }
}

// Lengths of curves with very short knot spans (which SISL's own length routine
// cannot take) against fine chord sums, to the tolerance asked.
TEST(GeNurbCurve3d, LengthWithVeryShortSpans)
{
    // The spans are 1e-7, empty, nearly 1 and 1: eleven knots for seven cubic control points. The
    // double knot lowers the smoothness right beside the tiny span.
    const std::vector<double> k{0, 0, 0, 0, 1e-7, 1e-7, 1, 2, 2, 2, 2};
    unsigned seed = 777;
    // A small generator with a fixed seed makes the same number sequence on every run. Unsigned
    // arithmetic wraps without undefined behaviour, and 16 middle bits are scaled to the range 0
    // to 1.
    auto next = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return ((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int trial = 0; trial < 12; ++trial)
    {
        SCOPED_TRACE(trial);
        WzArray<WzGePoint3d> pts;
        for (int i = 0; i < 7; ++i)
            pts.append(WzGePoint3d(4 * next() - 2, 4 * next() - 2, 0.0));
        // The knot tolerance is set to 1e-12, far below the shortest span of 1e-7, so that the
        // close knots stay apart.
        Curve c(3, 3, WzGeKnotVector(static_cast<int>(k.size()), k.data(), 1e-12), pts, false);
        ASSERT_EQ(c.numControlPoints(), 7);
        // Chord sums over each span from the evaluator at two step sizes; their
        // error falls with the square of the step, so Richardson's combination of
        // the two is good to far below the tolerance checked.
        auto chordSum = [&](int steps) {
            double sum = 0.0;
            // Starts at the last start knot, index 3, and ends with the span from index 6 to 7, so
            // only the curve's real range is walked. The empty span between the equal knots is
            // skipped.
            for (std::size_t s = 3; s + 4 < k.size(); ++s)
            {
                const double a = k[s], b = k[s + 1];
                if (!(b > a))
                    continue;
                WzGePoint3d prev = c.evalPoint(a);
                for (int i = 1; i <= steps; ++i)
                {
                    const WzGePoint3d q = c.evalPoint(a + (b - a) * i / steps);
                    sum += prev.distanceTo(q);
                    prev = q;
                }
            }
            return sum;
        };
        const double coarse = chordSum(1500), fine = chordSum(3000);
        // Halving the step cuts the error to a quarter, so this combination cancels it. With a
        // true length of 10, sums of 9.96 and 9.99 give (39.96 - 9.96) / 3 = 10.
        const double chords = (4.0 * fine - coarse) / 3.0;
        const double len = c.lengthBetween(0, 2, WzGeTolerance(1e-10, 1e-10));
        EXPECT_NEAR(len, chords, 1e-8 * chords);
        // A chord is no longer than the piece of curve it spans, so the measured length has to
        // exceed even the finer sum.
        EXPECT_GT(len, fine);
    }
}

TEST(GeNurbCurve3d, HostileParametersAndEdits)
{
    auto c = cubicBezier();
    EXPECT_THROW(c->evalPoint(std::nan("")), WzError);
    WzArray<WzGeVector3d> d;
    EXPECT_THROW(c->evalPoint(0.5, -1, d), WzError);
    EXPECT_THROW(c->evalPoint(0.5, 1000, d), WzError);
    // A knot that breaks the order is refused; the definition stays usable.
    EXPECT_THROW(c->setKnotAt(4, -1.0), WzError);
    EXPECT_EQ(c->knotAt(4), 1.0);
    // So is one that would repeat a knot more often than the order (five zeros on a
    // cubic) or empty an end span of the range.
    EXPECT_EQ(wztest::thrownCode([&] { c->setKnotAt(4, 0.0); }), eInvalidInput);
    EXPECT_EQ(c->knotAt(4), 1.0);
    {
        Curve d(3, 3, knots({0, 0, 0, 0, 0.5, 1, 1, 1, 1}),
                points({{0, 0, 0}, {1, 2, 0}, {2, -1, 0}, {3, 2, 0}, {4, 0, 0}}), false);
        // Both refused values would create a fivefold knot on a cubic: 1.0 joins the four ones at
        // the end, 0.0 the four zeros at the start. 0.25 stays between its neighbours and is
        // accepted, with 0 as the code for no error.
        EXPECT_EQ(wztest::thrownCode([&] { d.setKnotAt(4, 1.0); }), eInvalidInput);
        EXPECT_EQ(wztest::thrownCode([&] { d.setKnotAt(4, 0.0); }), eInvalidInput);
        EXPECT_EQ(d.knotAt(4), 0.5);
        EXPECT_EQ(wztest::thrownCode([&] { d.setKnotAt(4, 0.25); }), WzResult(0));
        EXPECT_EQ(d.knotAt(4), 0.25);
        EXPECT_NEAR(d.evalPoint(1.0).x, 4.0, 1e-12);
    }
    EXPECT_THROW(c->setWeightAt(1, 0.0), WzError);
    EXPECT_THROW(c->insertKnot(std::nan("")), WzError);
    EXPECT_THROW(c->elevateDegree(1000), WzError);
    EXPECT_THROW(c->trimByParams(std::nan(""), 1.0), WzError);
    // After all the refused edits the curve still has to be the Bezier it started as, which the
    // closed form confirms.
    expectNear(c->evalPoint(0.5), bezier(kBezierPts, 0.5));

    Curve fit;
    WzArray<WzGePoint3d> bad = points({{0, 0, 0}, {std::nan(""), 0, 0}});
    EXPECT_THROW(fit.setFitData(bad, WzGeVector3d(), WzGeVector3d(), WzGeTolerance()), WzError);
    EXPECT_FALSE(fit.hasFitData());
    ScopedReturningHandler handler;
    // Custom knots that were never given: the fit falls back to chord-length
    // parameters and still runs through every fit point, without an error.
    const WzArray<WzGePoint3d> zigzag = points({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    Curve same(3, zigzag, WzGeVector3d(), WzGeVector3d(), false, false, CustomKnots, WzGeTolerance());
    EXPECT_EQ(same.numControlPoints(), 6);
    EXPECT_TRUE(ScopedReturningHandler::codes().empty());
    // The curve passes each of these places more than once, so paramOf may return any of the
    // passes. The distance at the returned parameter is checked, and not the parameter itself.
    for (std::uint32_t i = 0; i < zigzag.length(); ++i)
        EXPECT_NEAR(same.evalPoint(same.paramOf(zigzag[i], WzGeTolerance())).distanceTo(zigzag[i]), 0.0, 1e-9);
    EXPECT_NEAR(same.lengthBetween(same.startParam(), same.endParam(), WzGeTolerance()), 3.0, 1.0);
    Curve custom;
    // The count is right, 4 + 6 = 10, but the fit parameters at index 3 to 6 are 0, 1, 1, 1: three
    // different points would share one parameter. No curve results, and the error is recorded.
    custom.setFitData(knots({0, 0, 0, 0, 1, 1, 1, 1, 1, 1}),
                      points({{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 0, 0}}), WzGeVector3d(),
                      WzGeVector3d(), WzGeTolerance(), false);
    EXPECT_EQ(custom.numControlPoints(), 0);
    EXPECT_FALSE(ScopedReturningHandler::codes().empty());
}

// Every SISL-backed operation on a spread of definitions (degrees 1 to 5, repeated
// interior knots, rational, planar): results stay on the curve and nothing reads
// outside its arrays.
TEST(GeNurbCurve3d, OperationsAcrossDefinitions)
{
    unsigned seed = 12345;
    auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return ((seed >> 8) & 0xFFFF) / 65535.0;
    };
    for (int trial = 0; trial < 40; ++trial)
    {
        SCOPED_TRACE(trial);
        // Degree, point count and dimension cycle with different periods, so 40 trials combine
        // each degree from 1 to 5 with zero to three interior knots twice over.
        const int p = 1 + trial % 5;
        const int n = p + 1 + trial % 4;
        const int dim = trial % 3 == 0 ? 2 : 3;
        std::vector<double> k(p + 1, 0.0);
        double t = 0.0;
        // The first interior knot is moved off 0 and the end knot off the last interior one in
        // every trial, so neither end span is empty and no end knot exceeds its p + 1 copies. A
        // repeat simply pushes the same t again.
        for (int i = 0; i < n - p - 1; ++i)
        {
            // Some interior knots repeat up to the degree.
            if (!(i > 0 && trial % 2 == 0 && next() < 0.3))
                t += 0.5 + next();
            k.push_back(t);
        }
        t += 0.5 + next();
        k.insert(k.end(), p + 1, t);
        WzArray<WzGePoint3d> pts;
        WzArray<double> w;
        for (int i = 0; i < n; ++i)
        {
            // The x of each control point lies between i and i + 1, so the curve moves forward and
            // does not return to an earlier place. That gives paramOf a single answer below and
            // keeps the curve from being closed.
            pts.append(WzGePoint3d(i + next(), 3 * next(), dim == 3 ? next() : 0.0));
            if (trial % 4 == 1)
                w.append(0.5 + next());
        }
        const WzGeKnotVector kv(static_cast<int>(k.size()), k.data(), 1e-9);
        Curve c(dim, p, kv, pts, w, false);
        ASSERT_EQ(c.numControlPoints(), n);
        const double s0 = c.startParam(), s1 = c.endParam();
        // 0.37 of the range lies inside it and survives the trimming of a tenth at both ends, so
        // the same point can be checked after every operation.
        const double mid = s0 + (s1 - s0) * 0.37;
        const WzGePoint3d pm = c.evalPoint(mid);

        EXPECT_NEAR(c.paramOf(pm, WzGeTolerance()), mid, 1e-6);
        EXPECT_GT(c.lengthBetween(s0, s1, WzGeTolerance()), 0.0);
        Curve copy(c);
        copy.insertKnot(mid);
        expectNear(copy.evalPoint(mid), pm, 1e-10);
        // Picks the first interior knot if there is one and the start knot otherwise. For p = 1
        // with two points there are 4 knots, 2 < 2 fails, and k[1] = 0 is taken. Inserting an
        // existing value raises its multiplicity and must not move the curve.
        copy.insertKnot(k[p + 1 < static_cast<int>(k.size()) - p - 1 ? p + 1 : p]);
        expectNear(copy.evalPoint(mid), pm, 1e-10);
        copy.elevateDegree(1);
        expectNear(copy.evalPoint(mid), pm, 1e-10);

        Curve* a = nullptr;
        Curve* b = nullptr;
        c.getSplitCurves(mid, a, b);
        std::unique_ptr<Curve> left(a), right(b);
        ASSERT_TRUE(left && right);
        expectNear(left->endPoint(), pm, 1e-10);
        left->joinAtEnd(*right);
        expectNear(left->evalPoint(mid), pm, 1e-9);

        Curve rev(c);
        rev.reverseParam();
        // The distance from mid to the end becomes the distance from the start once the curve is
        // reversed.
        expectNear(rev.evalPoint(rev.startParam() + (s1 - mid)), pm, 1e-10);
        Curve trimmed(c);
        trimmed.trimByParams(s0 + (s1 - s0) * 0.1, s1 - (s1 - s0) * 0.1);
        expectNear(trimmed.evalPoint(mid), pm, 1e-10);
        WzGeEntityKind kind;
        EXPECT_FALSE(c.isDegenerate(kind, WzGeTolerance()));
        EXPECT_FALSE(c.isClosed(WzGeTolerance()));
        // Degrees 4 and 5 only, where the fit data has to come from a cubic approximation. It runs
        // on a temporary copy, so c itself is left as it is.
        if (p > 3)
        {
            EXPECT_TRUE(Curve(c).deriveFitData(ChordLength));
        }
    }
}

} // namespace GeNurbCurve3dTests
