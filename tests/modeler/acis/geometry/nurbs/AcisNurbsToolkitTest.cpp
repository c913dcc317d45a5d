// The geometry's own NURBS toolkit: homogeneous points and frames, the
// B-spline basis (spans, multiplicities, values summing to 1, derivatives
// against finite differences, zero knot differences), the NURBS curve
// (rational derivatives, knot insertion, reversal, Bezier pieces, zero
// weights), the exact ellipse and the extrusion, sum and revolution
// surfaces against closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGeNurbSurface.h"
#include "modeler/acis/geometry/nurbs/ABc_BSplineBasis.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSCurve.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSEllipse.h"
#include "modeler/acis/geometry/nurbs/ABc_NURBSSurface.h"
#include "modeler/acis/geometry/nurbs/AUXpPoint.h"
#include "modeler/acis/geometry/nurbs/AcisFrameHelpers.h"

namespace acis_nurbs_toolkit_test
{
using namespace ACIS;
constexpr double kPi = 3.14159265358979323846;

// The bound is inclusive, so a tolerance of 0 demands exactly equal points, as the first test uses
// it. A NaN coordinate makes the comparison false, so a point that failed to evaluate never passes
// as near.
bool near(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9)
{
    return a.distanceTo(b) <= tol;
}

TEST(AcisNurbsToolkitTest, HomogeneousPointsAndFrames)
{
    // Building from a cartesian point and a weight stores the coordinates already multiplied: (1,
    // 2, 3) with weight 2 becomes x = 2, z = 6, w = 2, and cartesian() divides by w again. The
    // four-number constructor used by the curve classes below takes the multiplied values as they
    // are.
    const AUXpPoint p(WzGePoint3d(1, 2, 3), 2.0);
    EXPECT_EQ(p.x, 2.0);
    EXPECT_EQ(p.z, 6.0);
    EXPECT_EQ(p.w, 2.0);
    EXPECT_TRUE(near(p.cartesian(), WzGePoint3d(1, 2, 3), 0));
    // Row by row, with the translation in the fourth column. In homogeneous form the shift has to
    // be scaled by the weight: x becomes 2 + 5 * 2 = 12, and 12 / 2 gives the expected 6. Adding a
    // plain 5 would give 3.5.
    const double kShift[16] = {1, 0, 0, 5, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_TRUE(near(p.transformedBy(kShift).cartesian(), WzGePoint3d(6, 2, 3), 1e-15));

    // Each expected vector has a zero in place of a component of v of least magnitude, and the
    // other two swapped with one sign changed: (0.3, -5, 2) gives (0, 2, 5). The length is not
    // brought to 1.
    const std::pair<WzGeVector3d, WzGeVector3d> kPerpendiculars[] = {
        {{0, 0, 1}, {1, 0, 0}}, {{1, 0, 0}, {0, 0, -1}}, {{1, 2, 0}, {-2, 1, 0}}, {{0.3, -5, 2}, {0, 2, 5}}};
    for (const auto& [v, expected] : kPerpendiculars)
    {
        const WzGeVector3d w = perpendicularTo(v);
        EXPECT_TRUE(w.isEqualTo(expected)) << v.x << " " << v.y << " " << v.z;
        // Compared without tolerance, since the two products left in the sum cancel exactly, for
        // instance -5 * 2 + 2 * 5.
        EXPECT_EQ(w.dotProduct(v), 0.0);
    }
    // x is only a hint and y only an output. The hint loses its part along z, so (1, 0, 1) becomes
    // (1, 0, 0); z is scaled from length 2 to 1, and y follows as z cross x.
    WzGeVector3d x(1, 0, 1), y, z(0, 0, 2);
    completeFrame(x, y, z);
    EXPECT_TRUE(x.isEqualTo(WzGeVector3d(1, 0, 0)));
    EXPECT_TRUE(y.isEqualTo(WzGeVector3d(0, 1, 0)));
    EXPECT_TRUE(z.isEqualTo(WzGeVector3d(0, 0, 1)));
    // With a zero z there is no plane to project the hint onto. The frame then falls back to the
    // coordinate axes and drops the hint, which would otherwise have given x = (0.6, 0.8, 0).
    WzGeVector3d x2(3, 4, 5), y2, z2(0, 0, 0);
    completeFrame(x2, y2, z2);
    EXPECT_TRUE(x2.isEqualTo(WzGeVector3d(1, 0, 0)) && z2.isEqualTo(WzGeVector3d(0, 0, 1)));
    // A hint along z gives a perpendicular x; the frame is right-handed.
    WzGeVector3d x3(0.2, 0.4, 0.4), y3, z3(1, 2, 2);
    // The hint is 0.2 times z, so nothing of it is left after the projection and x has to come
    // from elsewhere. Which perpendicular is chosen stays open; only the right angle and the
    // handedness are checked, against the z3 that the call has scaled to length 1.
    completeFrame(x3, y3, z3);
    EXPECT_NEAR(x3.dotProduct(z3), 0, 1e-12);
    EXPECT_TRUE(x3.crossProduct(y3).isEqualTo(z3));
    WzGeVector3d foot, rest;
    // The vector is split into its part along the axis and the remainder, which add up to it
    // again: (0, 0, 3) + (1, 2, 0) = (1, 2, 3).
    EXPECT_EQ(splitAlongAxis(WzGeVector3d(0, 0, 1), WzGeVector3d(1, 2, 3), foot, rest), 0.0);
    EXPECT_TRUE(foot.isEqualTo(WzGeVector3d(0, 0, 3)) && rest.isEqualTo(WzGeVector3d(1, 2, 0)));
}

TEST(AcisNurbsToolkitTest, BasisSpansMultiplicitiesAndEdits)
{
    const double knots[] = {0, 0, 0, 1, 2, 2, 4, 4, 4};
    // The arguments are the last function index and the order, not counts: index 5 and order 3
    // need 5 + 3 + 1 = 9 knots. A shorter array could not fill the basis.
    const ABc_BSplineBasis b(5, 3, knots);
    EXPECT_EQ(b.knotCount(), 9);
    EXPECT_EQ(b.startParam(), 0.0);
    EXPECT_EQ(b.endParam(), 4.0);
    // A span i holds knot[i] <= t < knot[i + 1]. The end parameter is the exception: 4.0 belongs
    // to the last span that has a length, number 5, so that a curve can be evaluated at its end.
    EXPECT_EQ(b.findSpan(4.0), 5);
    EXPECT_EQ(b.findSpan(0.0), 2);
    EXPECT_EQ(b.findSpan(1.5), 3);
    // The knot 2 is double, which makes span 4 empty. The search has to pass it and give 5, or the
    // basis would be evaluated on a span of length zero.
    EXPECT_EQ(b.findSpan(2.0), 5);
    EXPECT_EQ(b.findSpan(-1e-3), -1);
    // NaN needs its own case: it compares false with both ends, so a test of the form t < start or
    // t > end would let it through.
    EXPECT_EQ(b.findSpan(std::nan("")), -1);
    // An index outside 0 to 8 reads no memory and yields the marker value -9999.0, which callers
    // must not take for a real knot.
    EXPECT_EQ(b.knotAt(-1), -9999.0);
    EXPECT_EQ(b.knotAt(9), -9999.0);
    // Equal knots are counted from the given index onwards only. Index 0 sees all three zeros,
    // while index 8 sees just itself although the value 4 occurs three times; an index past the
    // end counts 0.
    EXPECT_EQ(b.multiplicity(0), 3);
    EXPECT_EQ(b.multiplicity(4), 2);
    EXPECT_EQ(b.multiplicity(8), 1);
    EXPECT_EQ(b.multiplicity(9), 0);

    const double k2[] = {0, 0, 1, 3, 3};
    ABc_BSplineBasis r(2, 2, k2);
    // Each knot k becomes start + end - k and the order is turned round, so the knots stay
    // ascending: the 1 in [0, 3] becomes 0 + 3 - 1 = 2.
    r.reverse();
    const double reversed[] = {0, 0, 2, 3, 3};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(r.knotAt(i), reversed[i]);
    const double k3[] = {0, 0, 1, 1};
    ABc_BSplineBasis s(1, 2, k3);
    // The knots are mapped linearly onto the new range, so [0, 1] goes to [2, 4] and the double
    // end knots stay double.
    s.reparametrise(2, 4);
    const double mapped[] = {2, 2, 4, 4};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.knotAt(i), mapped[i]);
    // Span 0 does not contain 3.0, yet the knot has to land in order, between 2 and 4 at index 6.
    // The last index grows from 5 to 6 with the order unchanged, and b itself is const and stays
    // as it was.
    const ABc_BSplineBasis inserted = b.withKnotInserted(3.0, 0);
    EXPECT_EQ(inserted.lastIndex(), 6);
    EXPECT_EQ(inserted.knotAt(6), 3.0);
    EXPECT_EQ(inserted.knotAt(7), 4.0);
    // A span past the last one is found again.
    for (int span : {7, 1 << 20})
    {
        // Span 7 lies behind the last real span 5, and 1 << 20 far outside the nine knots, where
        // using it as an index would read foreign memory. Both must give the knots found with span
        // 0.
        const ABc_BSplineBasis again = b.withKnotInserted(3.0, span);
        ASSERT_EQ(again.knotCount(), inserted.knotCount());
        for (int i = 0; i < again.knotCount(); ++i) EXPECT_EQ(again.knotAt(i), inserted.knotAt(i)) << span;
    }
    // Orders past the bound make no basis.
    EXPECT_EQ(ABc_BSplineBasis(30, 27, nullptr).knotCount(), 0);
}

TEST(AcisNurbsToolkitTest, BasisValuesSumToOneAndDerivativesMatchDifferences)
{
    // Cubic with a double interior knot and a zero-length span.
    const double knots[] = {-1, -1, -1, -1, 0.3, 0.3, 1.7, 2.5, 4, 4, 4, 4};
    // Last index 7 and order 4 take the 7 + 4 + 1 = 12 knots above. Four equal knots at each end
    // clamp the basis.
    const ABc_BSplineBasis b(7, 4, knots);
    // The seed is fixed, so a failing parameter turns up again in the next run of the same build.
    std::mt19937 random(9);
    std::uniform_real_distribution<double> x(-1, 4);
    for (int i = 0; i < 50; ++i)
    {
        // The first two samples are set by hand, the end of the range and the double knot, because
        // random values would practically never hit them exactly.
        const double t = i == 0 ? 4.0 : i == 1 ? 0.3 : x(random);
        double values[4];
        const int span = b.basisValues(t, values);
        // The first span with a length is order - 1 = 3, so a smaller result would mean a failure
        // (-1) or a span without four functions. The return value also tells which functions the
        // four values belong to.
        ASSERT_GE(span, 3) << t;
        double sum = 0;
        for (double v : values)
        {
            EXPECT_GE(v, -1e-15);
            sum += v;
        }
        EXPECT_NEAR(sum, 1.0, 1e-14) << t;
        // The table holds one row of four values for each derivative order, starting with the
        // values themselves. Up to the second derivative it needs 3 * 4 = 12 of the 16 places;
        // table[4 + j] is the first derivative of function j.
        double table[16];
        ASSERT_EQ(b.basisDerivatives(t, 2, table), span);
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(table[j], values[j], 1e-14);
        // The functions sum to the constant 1, so their first derivatives have to cancel.
        double derivativeSum = 0;
        for (int j = 0; j < 4; ++j) derivativeSum += table[4 + j];
        EXPECT_NEAR(derivativeSum, 0.0, 1e-12) << t;
        // First derivatives against central differences inside the span.
        const double h = 1e-6;
        double lo[4], hi[4];
        // In another span the four values would belong to other functions, and their difference
        // would mean nothing. This skips the double knot 0.3, whose left neighbour lies in an
        // earlier span, and the end 4.0, where t + h is outside and gives -1.
        if (b.basisValues(t - h, lo) == span && b.basisValues(t + h, hi) == span)
        {
            for (int j = 0; j < 4; ++j) EXPECT_NEAR(table[4 + j], (hi[j] - lo[j]) / (2 * h), 1e-5) << t;
        }
    }
    double out[4];
    EXPECT_EQ(b.basisValues(4.5, out), -1);
    // A missing output array is refused with the same -1 as a parameter outside the range.
    EXPECT_EQ(b.basisValues(1.0, nullptr), -1);
    // All knots equal: no span divides by zero.
    const double flat[] = {1, 1, 1, 1, 1, 1};
    // Each knot difference is zero here, so the recurrence for the values would divide zero by
    // zero if it did not treat such terms apart. The test leaves open whether the basis refuses
    // the parameter; if it returns a span, the values must be finite.
    const ABc_BSplineBasis f(2, 3, flat);
    double v[3] = {7, 7, 7};
    const int span = f.basisValues(1.0, v);
    if (span >= 0)
    {
        for (double value : v) EXPECT_TRUE(std::isfinite(value));
    }
}

// Degree 1 through (0, 0, 0), (1, 0, 0), (1, 1, 0): a right-angled corner at 1.
class CornerLine : public ABc_NURBSCurve
{
public:
    CornerLine()
    {
        const double knots[] = {0, 0, 1, 2, 2};
        // Three points of order 2 need the five knots above. Only points 1 and 2 are set: point 0
        // stays as allocate leaves it, and the class relies on that being the origin.
        allocate(3, ABc_BSplineBasis(2, 2, knots));
        m_points[1] = AUXpPoint(1, 0, 0, 1);
        m_points[2] = AUXpPoint(1, 1, 0, 1);
    }
};

// A rational quadratic with arbitrary points and weights.
ABc_NURBSCurve sampleCurve()
{
    WzGeNurbCurve3d ge;
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    const double coords[][3] = {{0, 0, 0}, {1, 2, -1}, {3, 2.5, 0.5}, {4, -1, 2}, {6, 0, 1}};
    const double w[] = {1, 0.7, 1.3, 0.9, 1};
    for (int i = 0; i < 5; ++i)
    {
        // The points go in as plain cartesian ones with their weights beside them; multiplying
        // them out is left to the curve built from the result.
        points.append(WzGePoint3d(coords[i][0], coords[i][1], coords[i][2]));
        weights.append(w[i]);
    }
    // Five points of degree 2 need 5 + 2 + 1 = 8 knots. The single inner knots 0.4 and 1.1 cut the
    // range [0, 2] into three spans, which the tests on insertion and Bezier pieces count on.
    const double k[] = {0, 0, 0, 0.4, 1.1, 2, 2, 2};
    ge.set(2, WzGeKnotVector(8, k), points, weights);
    return ABc_NURBSCurve(ge);
}

TEST(AcisNurbsToolkitTest, CurveEvaluatesInsertsKnotsReversesAndConverts)
{
    const ABc_NURBSCurve line(WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0), nullptr);
    WzGePoint3d p;
    ASSERT_TRUE(line.evalPoint(0.5, p));
    EXPECT_TRUE(near(p, WzGePoint3d(1, 0, 0)));
    // A straight line has order 2 over [0, 1] with knots 0, 0, 1, 1, so the parameter is the
    // fraction of the way and 0.5 gives the midpoint.
    EXPECT_EQ(line.order(), 2);
    EXPECT_EQ(line.knots()[2], 1.0);
    EXPECT_TRUE(line.unitTangent(0.3).isEqualTo(WzGeVector3d(1, 0, 0)));
    // An open curve refuses parameters outside its range; it neither extends nor clamps.
    EXPECT_FALSE(line.evalPoint(1.5, p));

    const ABc_NURBSCurve c = sampleCurve();
    WzGeNurbCurve3d ge;
    ASSERT_TRUE(c.toGeNurbCurve(ge));
    WzGeVector3d ders[5];
    // The number of derivatives has a lower and an upper bound: 0 and 5 are refused while 3 is
    // accepted. Entry k of the output is the k-th derivative, so the array needs one place more
    // than the number asked for.
    EXPECT_FALSE(c.derivatives(0.5, 0, ders));
    EXPECT_FALSE(c.derivatives(0.5, 5, ders));
    for (double t : {0.0, 0.25, 0.4, 0.9, 1.5, 2.0})
    {
        ASSERT_TRUE(c.evalPoint(t, p));
        // The converted curve is evaluated by the geometry library, which checks the conversion
        // and the toolkit's own evaluation against each other.
        EXPECT_TRUE(near(p, ge.evalPoint(t))) << t;
        // Derivatives against differences of points.
        ASSERT_TRUE(c.derivatives(t, 3, ders));
        const double h = 1e-6;
        WzGePoint3d a, b;
        // Differences are left out at the ends, where one neighbour would be outside the range,
        // and close to the inner knots. A single knot in a quadratic keeps only the first
        // derivative continuous, and a central difference across the jump of the second one is
        // less accurate.
        if (t > h && t < 2 - h && c.evalPoint(t - h, a) && c.evalPoint(t + h, b) && std::fabs(t - 0.4) > 1e-3 &&
            std::fabs(t - 1.1) > 1e-3)
        {
            EXPECT_LT((ders[1] - (b - a) / (2 * h)).length(), 1e-5) << t;
        }
        // Knot insertion keeps the shape.
        const ABc_NURBSCurve more(c, t, 0), past(c, t, 1 << 20);
        EXPECT_EQ(more.count(), c.count() + 1);
        EXPECT_EQ(past.count(), c.count() + 1);
        // The samples fall into all three spans of the original curve, so a point moved wrongly
        // near the insertion shows in at least one of them.
        for (double s : {0.1, 0.7, 1.3, 1.9})
        {
            WzGePoint3d q1, q2, q3;
            ASSERT_TRUE(c.evalPoint(s, q1) && more.evalPoint(s, q2) && past.evalPoint(s, q3));
            EXPECT_TRUE(near(q1, q2)) << t << " " << s;
            EXPECT_TRUE(near(q1, q3)) << t << " " << s;
        }
    }
    // Reversal maps t to start + end - t; twice gives the curve back.
    ABc_NURBSCurve r = c;
    // The reversal works in place on a copy. The curve c must not change with it, since the points
    // are compared with c afterwards.
    r.reverse();
    for (double t : {0.2, 1.0, 1.8})
    {
        WzGePoint3d q1, q2;
        ASSERT_TRUE(c.evalPoint(t, q1) && r.evalPoint(2 - t, q2));
        EXPECT_TRUE(near(q1, q2));
    }
    r.reverse();
    for (int i = 0; i < c.count(); ++i)
    {
        WzGePoint3d q1, q2;
        c.controlPoint(i, q1);
        r.controlPoint(i, q2);
        EXPECT_TRUE(near(q1, q2, 1e-14));
    }
    const ABc_NURBSCurve pieces = c.bezierDecomposed();
    // The inner knots 0.4 and 1.1 are each raised to multiplicity 2, which adds two points to the
    // five. Three quadratic pieces sharing their end points give the same count: 3 * 2 + 1 = 7.
    EXPECT_EQ(pieces.count(), 7);
    for (double s : {0.3, 0.8, 1.6})
    {
        WzGePoint3d q1, q2;
        ASSERT_TRUE(c.evalPoint(s, q1) && pieces.evalPoint(s, q2));
        EXPECT_TRUE(near(q1, q2));
    }
    // The corner of a degree 1 polygon: the angle between its legs.
    const CornerLine corner;
    EXPECT_NEAR(corner.tangentAngleAtKnot(1), kPi / 2, 1e-12);
    // A quadratic has no third derivative.
    ASSERT_TRUE(line.derivatives(0.5, 3, ders));
    // The array still holds the third derivative of the rational curve from the loop above. A zero
    // here shows that entries beyond the degree are written and not merely left alone.
    EXPECT_TRUE(ders[3].isZeroLength());
}

// Degree 1 from weight 1 to weight -1: the weight vanishes at 0.5.
class ZeroWeightLine : public ABc_NURBSCurve
{
public:
    ZeroWeightLine()
    {
        const double knots[] = {0, 0, 1, 1};
        allocate(2, ABc_BSplineBasis(1, 2, knots));
        m_points[0] = AUXpPoint(0, 0, 0, 1);
        // Homogeneous values: -1 / -1 makes this the point (1, 0, 0). The weight runs as 1 - 2t,
        // so at 0.5 it is 0 while x is -0.5, and dividing has no result.
        m_points[1] = AUXpPoint(-1, 0, 0, -1);
    }
};

TEST(AcisNurbsToolkitTest, ClosedCurvesWrapOnceAndZeroWeightsFail)
{
    // A full circle: evaluated one period below its start.
    const ABc_NURBSEllipse circle(WzGePoint3d(1, 1, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 2, 2, -kPi, kPi);
    ASSERT_TRUE(circle.isClosed());
    WzGePoint3d a, b;
    // The parameter is moved by one period: -pi - 0.25 + 2 pi = pi - 0.25, which is evaluated
    // directly below. Only a closed curve may do this, as the open line shows.
    ASSERT_TRUE(circle.evalPoint(-kPi - 0.25, a));
    ASSERT_TRUE(circle.evalPoint(kPi - 0.25, b));
    EXPECT_TRUE(near(a, b));
    const ABc_NURBSCurve open(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), nullptr);
    EXPECT_FALSE(open.evalPoint(-0.25, a));

    // Weights summing to zero where evaluated.
    const ZeroWeightLine zero;
    WzGeVector3d ders[2];
    EXPECT_FALSE(zero.evalPoint(0.5, a));
    EXPECT_FALSE(zero.derivatives(0.5, 1, ders));
}

// One arc with the spans asked for and the spans expected. The angles are in radians and may come
// in any order or number of turns; the constructor has to bring them to a sweep of at most one
// turn.
struct ArcCase
{
    double start, end;
    // A lower bound only. It raises the count above what the sweep needs, but 7 is cut to 4 and -2
    // still gives 1.
    int minSpans;
    int spans;
};

TEST(AcisNurbsToolkitTest, EllipseSpansControlPointsAndPointsOnTheArc)
{
    // Off the axes: centre (1, -2, 3), unit axes in the plane of normal (1, 2, 2) / 3.
    const WzGeVector3d a = WzGeVector3d(2, -2, 1) / 3.0, n = WzGeVector3d(1, 2, 2) / 3.0, m = n.crossProduct(a);
    const WzGePoint3d c(1, -2, 3);
    // A span covers at most a quarter turn, so pi / 2 takes one and 1e-12 more takes two. An end
    // below the start gets whole turns added: 3 to 1 sweeps 1 - 3 + 2 pi = 4.28, three spans. The
    // end -1e6 comes to about 6.64, a sweep of 1.64 from 5, just over a quarter turn and so two
    // spans. Equal angles still get the three spans asked for.
    const ArcCase kArcs[] = {
        {0, kPi / 2, 1, 1},       {0, kPi / 2 + 1e-12, 1, 2}, {-kPi / 2, kPi / 2, 1, 2}, {-kPi, kPi, 1, 4},
        {3, 1, 1, 3},             {0.5, 0.5, 3, 3},           {0, 0.3, 7, 4},            {0, 0.3, -2, 1},
        {0, 40 * kPi + 1, 1, 4},  {5, -1e6, 1, 2}, // turns of the end reduced in one step
        {0, 4 * kPi, 1, 4},       {-1, 5 * kPi, 2, 4}, // more than a turn: the ellipse once
    };
    for (const ArcCase& k : kArcs)
    {
        SCOPED_TRACE(std::to_string(k.start) + " " + std::to_string(k.end) + " " + std::to_string(k.minSpans));
        const ABc_NURBSEllipse e(c, a, m, 4, 1.5, k.start, k.end, ABc_NURBSEllipse::kKnotsOnAngles, 0, 1, k.minSpans);
        ASSERT_FALSE(e.isEmpty());
        EXPECT_EQ(e.spanCount(), k.spans);
        // Neighbouring quadratic pieces share an end point, so each span adds two: four spans make
        // nine points.
        EXPECT_EQ(e.count(), 2 * k.spans + 1);
        EXPECT_EQ(e.order(), 3);
        for (int s = 0; s <= 12; ++s)
        {
            WzGePoint3d p;
            // Thirteen samples include both ends of the range and, with up to four spans, the
            // joints between pieces as well.
            const double t = e.startParam() + (e.endParam() - e.startParam()) * s / 12;
            ASSERT_TRUE(e.evalPoint(t, p));
            const WzGeVector3d d = p - c;
            // The axes a and m have length 1 and are perpendicular, so these products are
            // coordinates in the ellipse's own frame. Divided by the radii 4 and 1.5, they must
            // satisfy the equation of the unit circle, and the product with n shows that the point
            // stays in the plane.
            const double x = d.dotProduct(a) / 4, y = d.dotProduct(m) / 1.5;
            EXPECT_NEAR(x * x + y * y, 1.0, 1e-12);
            EXPECT_NEAR(d.dotProduct(n), 0.0, 1e-12);
        }
        // The ellipse equation alone would also hold on a shorter arc, for example if 40 pi + 1
        // were reduced to a sweep of 1. For a full turn the middle of the range is the start angle
        // plus pi, where both cosine and sine change sign.
        if (k.end - k.start >= 2 * kPi)
        {
            // The whole ellipse: its point opposite the start is reached.
            WzGePoint3d half;
            ASSERT_TRUE(e.evalPoint((e.startParam() + e.endParam()) / 2, half));
            EXPECT_TRUE(near(half, c - a * (4 * std::cos(k.start)) - m * (1.5 * std::sin(k.start)), 1e-9));
        }
        WzGePoint3d first;
        e.controlPoint(0, first);
        // The first control point lies on the curve and belongs to the start angle as given, so
        // reducing turns must move the end and not the start.
        EXPECT_TRUE(near(first, c + a * (4 * std::cos(k.start)) + m * (1.5 * std::sin(k.start))));
    }
    // The quarter of a unit circle.
    const ABc_NURBSEllipse quarter(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0, kPi / 2);
    WzGePoint3d p;
    quarter.controlPoint(1, p);
    // The middle control point is where the tangents at (1, 0) and (0, 1) meet. Its weight is the
    // cosine of half the span's angle, here pi / 4; with that weight the quadratic is an exact
    // circle and not an approximation.
    EXPECT_TRUE(near(p, WzGePoint3d(1, 1, 0)));
    EXPECT_NEAR(quarter.controlPoints()[1].w, std::cos(kPi / 4), 1e-15);
    // The knots are the angles at the span ends: 0 three times, then pi / 2. The parameter
    // therefore equals the angle at the joints, and by symmetry in the middle of a span.
    EXPECT_NEAR(quarter.knots()[3], kPi / 2, 1e-15);
    ASSERT_TRUE(quarter.evalPoint(kPi / 4, p));
    EXPECT_NEAR(p.distanceTo(WzGePoint3d(0, 0, 0)), 1.0, 1e-15);
    WzGeNurbCurve3d ge;
    ASSERT_TRUE(quarter.toGeNurbCurve(ge));
    EXPECT_EQ(ge.degree(), 2);
    // The weights must survive the conversion: a plain quadratic through the same control points
    // would be a parabola.
    EXPECT_TRUE(ge.isRational());
    EXPECT_TRUE(near(ge.endPoint(), WzGePoint3d(0, 1, 0)));
}

TEST(AcisNurbsToolkitTest, EllipsesOfOverflowingValuesHaveNoNurbsForm)
{
    const WzGeVector3d a(1, 0, 0), m(0, 1, 0);
    struct Hostile
    {
        double radius, start, end;
    };
    // The angles fail in different ways: 1e308 is finite but far too large to keep a position
    // within a turn, the difference of -1e308 and 1e308 overflows to infinity, and infinity and
    // NaN are no angles at all. The last case has usable angles and a radius near the limit of a
    // double.
    const Hostile kCases[] = {{1, 0, 1e308}, {1, -1e308, 1e308}, {1, 0, HUGE_VAL}, {1, std::nan(""), 1},
                              {HUGE_VAL, 0, 1}, {1e308, 0, 3}};
    for (const Hostile& h : kCases)
    {
        const ABc_NURBSEllipse e(WzGePoint3d(0, 0, 0), a, m, h.radius, h.radius, h.start, h.end);
        // An empty curve has no points and passes here by itself; any curve that is made must not
        // carry an infinity or NaN into later geometry.
        for (const AUXpPoint& p : e.controlPoints())
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z) && std::isfinite(p.w));
        // The radius 1e308 is still finite, so that case may end either way: with finite points or
        // with no curve.
        if (h.radius != 1e308)
        {
            EXPECT_TRUE(e.isEmpty()) << h.radius << " " << h.start << " " << h.end;
        }
    }
}

TEST(AcisNurbsToolkitTest, RangesTakeTheBoundsTheyHave)
{
    // The two variables are input and output: they come in holding the defaults, and each bound
    // the interval has overwrites its own. The result is true only when both bounds came from the
    // interval.
    double low = -1, high = 3;
    EXPECT_TRUE(ABc_NURBSSurface::rangeWithDefaults(WzGeInterval(-3.0, 1.0), low, high));
    EXPECT_EQ(low, -3.0);
    EXPECT_EQ(high, 1.0);
    WzGeInterval below;
    // Bounded below only: the low value becomes 0.5, the high one keeps its default 3, and the
    // result is false although one bound was taken.
    below.set(true, 0.5);
    double lo2 = -1, hi2 = 3;
    EXPECT_FALSE(ABc_NURBSSurface::rangeWithDefaults(below, lo2, hi2));
    EXPECT_EQ(lo2, 0.5);
    EXPECT_EQ(hi2, 3.0);
    double lo3 = 0, hi3 = 1;
    EXPECT_FALSE(ABc_NURBSSurface::rangeWithDefaults(WzGeInterval(), lo3, hi3));
    EXPECT_EQ(hi3, 1.0);
}

TEST(AcisNurbsToolkitTest, SurfacesByExtrusionSumAndRevolution)
{
    const ABc_NURBSEllipse arc(WzGePoint3d(1, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 1, 1, 0, kPi);
    // The offsets at the two ends of the extrusion. They are neither opposite nor parallel, so
    // swapping them or using just their difference would show.
    const WzGeVector3d o1(0, 0, -1), o2(0.5, 0.5, 2);
    WzGeNurbSurface ge;
    // The extrusion parameter is u and the arc keeps its own parameter as v. At u = 0.3 the arc is
    // moved by 0.7 * o1 + 0.3 * o2 = (0.15, 0.15, -0.1).
    const ABc_NURBSSurface extruded = ABc_NURBSSurface::extrusion(o1, o2, 0, 1, arc);
    ASSERT_TRUE(extruded.toGeNurbSurface(ge));
    for (double u : {0.0, 0.3, 1.0})
        for (double v : {0.0, 1.0, 2.5})
        {
            WzGePoint3d q;
            ASSERT_TRUE(arc.evalPoint(v, q));
            EXPECT_TRUE(near(ge.evalPoint(WzGePoint2d(u, v)), q + o1 * (1 - u) + o2 * u)) << u << " " << v;
        }
    // The same surface with the directions exchanged: the arc runs along u and the offsets blend
    // along v, so v = 0.25 takes three quarters of o1 and one quarter of o2.
    const ABc_NURBSSurface alongV = ABc_NURBSSurface::extrusionAlongV(arc, o1, o2, 0, 1);
    ASSERT_TRUE(alongV.toGeNurbSurface(ge));
    WzGePoint3d q;
    ASSERT_TRUE(arc.evalPoint(2.0, q));
    EXPECT_TRUE(near(ge.evalPoint(WzGePoint2d(2.0, 0.25)), q + o1 * 0.75 + o2 * 0.25));

    const ABc_NURBSCurve line(WzGePoint3d(0, 0, 5), WzGePoint3d(0, 3, 6), nullptr);
    // The third argument is the point the two curves have in common and is subtracted once. As it
    // is the start of the line, the row v = 0 is the arc itself.
    const ABc_NURBSSurface sum = ABc_NURBSSurface::sum(arc, line, WzGePoint3d(0, 0, 5));
    ASSERT_TRUE(sum.toGeNurbSurface(ge));
    for (double u : {0.5, 2.0})
        for (double v : {0.0, 0.6})
        {
            WzGePoint3d pu, pv;
            ASSERT_TRUE(arc.evalPoint(u, pu) && line.evalPoint(v, pv));
            EXPECT_TRUE(near(ge.evalPoint(WzGePoint2d(u, v)), pu + (pv - WzGePoint3d(0, 0, 5))));
        }

    // A profile turned about an axis off the coordinate axes keeps each
    // point's distance from the axis and its height along it.
    const WzGePoint3d axisPoint(1, 2, 3);
    // Length 1 is needed below, where the product with the axis is taken as the height along it.
    const WzGeVector3d axis = WzGeVector3d(1, 2, 2) / 3.0;
    const ABc_NURBSCurve profile(WzGePoint3d(4, 0, 1), WzGePoint3d(2, -3, 5), nullptr);
    // The row count follows the spans of the circle, two for each quarter turn and one more: 3, 5
    // and 9 for a quarter, a half and a full turn.
    const std::pair<double, int> kTurns[] = {{kPi / 2, 3}, {kPi, 5}, {2 * kPi, 9}};
    for (const auto& [turn, rows] : kTurns)
    {
        // The profile runs along u over [0, 1] and the angle along v. Starting at 0.3 and not at 0
        // shows that the start angle reaches the knots as well.
        const ABc_NURBSSurface turned = ABc_NURBSSurface::revolution(axisPoint, axis, profile, 0, 1, 0.3, 0.3 + turn);
        EXPECT_EQ(turned.countV(), rows);
        ASSERT_TRUE(turned.toGeNurbSurface(ge));
        for (double u : {0.0, 0.4, 1.0})
        {
            WzGePoint3d p0;
            ASSERT_TRUE(profile.evalPoint(u, p0));
            const WzGeVector3d d0 = p0 - axisPoint;
            // The height is the part of the point along the axis and the radius the length of what
            // remains. A rotation changes neither, so the values from the profile must hold at
            // each angle.
            const double h0 = d0.dotProduct(axis), r0 = (d0 - axis * h0).length();
            for (double v : {0.3, 0.3 + turn / 3, 0.3 + turn})
            {
                const WzGeVector3d d = ge.evalPoint(WzGePoint2d(u, v)) - axisPoint;
                EXPECT_NEAR(d.dotProduct(axis), h0, 1e-12);
                EXPECT_NEAR((d - axis * d.dotProduct(axis)).length(), r0, 1e-12);
            }
        }
    }
    // A profile whose middle lies on the axis: the same points, knots from a
    // circle of radius 5.
    const ABc_NURBSCurve across(WzGePoint3d(1, 2, 3) + WzGeVector3d(2, -2, 1), WzGePoint3d(1, 2, 3) - WzGeVector3d(2, -2, 1),
                                nullptr);
    // The profile's two ends lie at distance 3 on opposite sides of the axis and perpendicular to
    // it, so half a turn carries the first end exactly to where the second one starts. The middle
    // has radius 0, which gives no circle to take knots from.
    const ABc_NURBSSurface onAxis = ABc_NURBSSurface::revolution(axisPoint, axis, across, 0, 1, 0, kPi);
    EXPECT_EQ(onAxis.countV(), 5);
    EXPECT_NEAR(onAxis.basisV().endParam(), kPi, 1e-15);
    EXPECT_TRUE(near(onAxis.controlPoint(0, 4).cartesian(), WzGePoint3d(1, 2, 3) - WzGeVector3d(2, -2, 1)));
}
} // namespace acis_nurbs_toolkit_test
