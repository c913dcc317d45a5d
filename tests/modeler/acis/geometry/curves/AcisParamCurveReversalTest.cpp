// The parameter-curve reversal: the reversed curve at -t is the original at
// t, for rational curves, uneven knots and a trimmed interval.

#include <gtest/gtest.h>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve2d.h"
#include "modeler/acis/geometry/curves/AcisParamCurveReversal.h"

namespace acis_param_curve_reversal_test
{
// One curve to reverse, given by its NURBS data. The knot list must hold as many values as points
// plus degree plus one: the cubic has 5 points and 9 knots.
struct ReversalCase
{
    const char* name;
    int degree;
    std::vector<double> knots;
    std::vector<WzGePoint2d> points;
    std::vector<double> weights; // empty: polynomial
    double trimLo, trimHi;       // trimLo > trimHi: the knot range
};

// Called twice for each case, because the reversal changes its argument and the untouched curve is
// needed for comparison.
WzGeNurbCurve2d makeCurve(const ReversalCase& c)
{
    WzArray<double> knots, weights;
    WzArray<WzGePoint2d> points;
    for (double k : c.knots) knots.append(k);
    for (const WzGePoint2d& p : c.points) points.append(p);
    for (double w : c.weights) weights.append(w);
    WzGeNurbCurve2d curve(c.degree, WzGeKnotVector(knots), points, weights);
    // Trimming narrows the interval only; the knots stay whole, so the reversal has to treat the
    // two separately.
    if (c.trimLo <= c.trimHi) curve.setInterval(WzGeInterval(c.trimLo, c.trimHi));
    return curve;
}

TEST(AcisParamCurveReversalTest, ReversedCurveAtMinusTMatchesTheOriginalAtT)
{
    const ReversalCase kCases[] = {
        {"cubic, uneven knots", 3, {0.3, 0.3, 0.3, 0.3, 1.1, 2.9, 2.9, 2.9, 2.9},
         {{0.1, 0.2}, {1.7, -0.4}, {2.3, 3.1}, {-0.6, 2.2}, {0.9, 0.05}}, {}, 1, 0},
        {"rational quarter circle", 2, {-1, -1, -1, 0.5, 0.5, 0.5}, {{1, 0}, {1, 1}, {0, 1}},
         {1, 0.7071067811865476, 1}, 1, 0},
        {"trimmed line", 1, {2, 2, 7, 7}, {{-3, 4}, {5, -1.5}}, {}, 2.5, 6.25},
    };
    for (const ReversalCase& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const WzGeNurbCurve2d original = makeCurve(c);
        WzGeNurbCurve2d reversed = makeCurve(c);
        ACIS::reverseParamCurve(reversed);

        WzGeInterval before, after;
        original.getInterval(before);
        reversed.getInterval(after);
        // The bounds change places as they change sign: the trimmed line's 2.5 to 6.25 becomes
        // -6.25 to -2.5.
        EXPECT_DOUBLE_EQ(after.lowerBound(), -before.upperBound());
        EXPECT_DOUBLE_EQ(after.upperBound(), -before.lowerBound());

        const WzGeKnotVector& k0 = original.knots();
        const WzGeKnotVector& k1 = reversed.knots();
        ASSERT_EQ(k0.length(), k1.length());
        // Negating alone would leave the knots descending, so their order is turned too: 2, 2, 7,
        // 7 becomes -7, -7, -2, -2.
        for (int i = 0; i < k0.length(); ++i) EXPECT_DOUBLE_EQ(k1[i], -k0[k0.length() - 1 - i]);

        for (int i = 0; i <= 8; ++i)
        {
            // Nine samples with both ends included, taken over the trimmed interval and not the
            // knot range.
            const double t = before.lowerBound() + before.length() * i / 8.0;
            const WzGePoint2d a = original.evalPoint(t), b = reversed.evalPoint(-t);
            EXPECT_NEAR(a.x, b.x, 1e-9) << "t " << t;
            EXPECT_NEAR(a.y, b.y, 1e-9) << "t " << t;
        }
        // Twice is the original again.
        ACIS::reverseParamCurve(reversed);
        // After two reversals the sign is back, so the curve is evaluated at mid and not at -mid.
        const double mid = 0.5 * (before.lowerBound() + before.upperBound());
        EXPECT_NEAR(reversed.evalPoint(mid).x, original.evalPoint(mid).x, 1e-9);
    }
}

// A default curve has no knots to turn; the reversal must return and leave the count at zero.
TEST(AcisParamCurveReversalTest, EmptyCurveStaysEmpty)
{
    WzGeNurbCurve2d curve;
    ACIS::reverseParamCurve(curve);
    EXPECT_EQ(curve.numKnots(), 0);
}
} // namespace acis_param_curve_reversal_test
