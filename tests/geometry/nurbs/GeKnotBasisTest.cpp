// Knot vectors and B-spline basis functions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/GeTestSupport.h"
#include "geometry/nurbs/WzGeBasisFunctions.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "runtime/errors/WzError.h"

namespace GeKnotBasisTests
{
// The default tolerance of 1e-9 is the yardstick for the small offsets in the tests below, such as
// 0.6e-9 or 0.5e-9, so changing it changes what those tests prove.
WzGeKnotVector kv(std::initializer_list<double> values, double tol = 1e-9)
{
    return WzGeKnotVector(static_cast<int>(values.size()), values.begin(), tol);
}

// Copies the knots out one by one so that a whole vector can be compared exactly, order and
// repeats included, in a single EXPECT_EQ.
std::vector<double> values(const WzGeKnotVector& k)
{
    std::vector<double> v;
    for (int i = 0; i < k.length(); ++i)
        v.push_back(k[i]);
    return v;
}

TEST(GeKnotVector, DistinctKnotsGroupFromTheGroupsFirstKnot)
{
    WzArray<double> d;
    WzArray<int> m;
    kv({0, 0, 0, 1, 2, 2, 2}).getDistinctKnots(d, &m);
    ASSERT_EQ(d.length(), 3u);
    EXPECT_EQ(m[0], 3);
    EXPECT_EQ(m[1], 1);
    EXPECT_EQ(m[2], 3);

    // 0.6e-9 lies within the tolerance of 0 and joins its group. 1.2e-9 is just as close to its
    // neighbour but 1.2e-9 away from the group's first knot, so it opens a new group. Comparing
    // neighbours instead would chain all three into one.
    kv({0, 0.6e-9, 1.2e-9}).getDistinctKnots(d, &m);
    ASSERT_EQ(d.length(), 2u);
    EXPECT_EQ(d[1], 1.2e-9);
    EXPECT_EQ(m[0], 2);

    // An empty knot vector returns without clearing the output array, and a null multiplicity
    // pointer is accepted.
    WzArray<double> untouched;
    untouched.append(42.0);
    WzGeKnotVector().getDistinctKnots(untouched, nullptr);
    EXPECT_EQ(untouched.length(), 1u);
}

TEST(GeKnotVector, IsOnIsStrict)
{
    const WzGeKnotVector k = kv({0, 1, 2});
    EXPECT_TRUE(k.isOn(1 + 0.5e-9));
    EXPECT_FALSE(k.isOn(1 + 1e-9));
    EXPECT_FALSE(k.isOn(-5));
    // A parameter slightly beyond the last knot still counts as on it, while -5 above is simply
    // not on a knot and raises nothing.
    EXPECT_TRUE(k.isOn(2 + 0.5e-9));
    EXPECT_FALSE(WzGeKnotVector().isOn(0.0));
}

TEST(GeKnotVector, InsertionsKeepOrderAndCopiesShare)
{
    WzGeKnotVector a = kv({0, 0, 1, 1});
    // The copy is taken before the insertion, so it must keep its four knots when the other vector
    // gains a fifth.
    const WzGeKnotVector shared = a;
    a.insert(0.5);
    EXPECT_EQ(values(a), (std::vector<double>{0, 0, 0.5, 1, 1}));
    EXPECT_EQ(values(shared), (std::vector<double>{0, 0, 1, 1}));
    WzGeKnotVector b = kv({0, 0, 1, 1});
    // A value below the first knot goes to the front; insertion is not limited to the current
    // range.
    b.insert(-1);
    EXPECT_EQ(values(b), (std::vector<double>{-1, 0, 0, 1, 1}));
    WzGeKnotVector c = kv({0, 0, 1, 1});
    c.insertAt(2, 0.5, 2);
    EXPECT_EQ(values(c), (std::vector<double>{0, 0, 0.5, 0.5, 1, 1}));
    try
    {
        // With six knots, index 7 lies beyond even the append position 6, so it must raise an
        // error.
        c.insertAt(7, 0.5);
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), 28);
    }
    // Both indices are out of range, and removal ignores them instead of raising an error; reading
    // with such an index does throw, as the next checks show.
    c.removeAt(-1).removeAt(c.length());
    EXPECT_EQ(c.length(), 6);
    EXPECT_THROW(c[6], WzError_InvalidIndex);
    EXPECT_THROW(WzGeKnotVector().endParam(), WzError_InvalidIndex);
}

TEST(GeKnotVector, ReverseAndSetRange)
{
    WzGeKnotVector r = kv({0, 0, 1, 3});
    r.reverse();
    EXPECT_EQ(values(r), (std::vector<double>{-3, -1, 0, 0}));
    // Reversal negates each knot, so the first 0 ends up last as -0.0. The comparison above cannot
    // see this because -0.0 equals 0.0.
    EXPECT_TRUE(std::signbit(r[3]));

    WzGeKnotVector s = kv({2, 2, 3, 4});
    // The map is linear from [2, 4] to [0, 1], so knot 3 becomes (3 - 2) / 2 = 0.5.
    s.setRange(0, 1);
    EXPECT_EQ(values(s), (std::vector<double>{0, 0, 0.5, 1}));
    // A target range of zero length leaves the knots as they were.
    s.setRange(1, 1);
    EXPECT_EQ(values(s), (std::vector<double>{0, 0, 0.5, 1}));
}

TEST(GeKnotVector, SetRangeRefusesEqualEndKnots)
{
    // All knots equal: there is no linear map onto the range (it would divide by 0).
    WzGeKnotVector k = kv({1, 1, 1});
    EXPECT_THROW(k.setRange(0, 1), WzError);
    // With this handler in place the error no longer throws and the call returns, which lets the
    // test check that the knots were not changed. It must come after the EXPECT_THROW, which needs
    // the exception.
    ScopedReturningHandler handler;
    k.setRange(0, 1);
    EXPECT_EQ(values(k), (std::vector<double>{1, 1, 1}));
    ASSERT_EQ(ScopedReturningHandler::codes().size(), 1u);
    EXPECT_EQ(ScopedReturningHandler::codes()[0], 5);
}

TEST(GeBasis, FindKnotSpanCases)
{
    const WzGeKnotVector k = kv({0, 0, 0, 1, 2, 3, 3, 3});
    struct Case { double u; int span; };
    // Eight knots at degree 2 give five functions and spans 2 to 4. An interior knot belongs to
    // the span on its right (1.0 gives 3), but the end 3 belongs to the last non-empty span, 4.
    // Tiny overshoots at either end are pulled in, while 3.1 is refused with -1.
    const Case cases[] = {{0, 2}, {1.5, 3}, {3, 4}, {3 + 5e-11, 4}, {3.1, -1}, {-1e-11, 2}, {1.0, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(findKnotSpan(c.u, k, 2), c.span) << c.u;
    EXPECT_EQ(findKnotSpan(std::nan(""), k, 2), -1);
    EXPECT_EQ(findKnotSpan(1.0, k, 4), -1);      // too few knots for the degree
    EXPECT_EQ(findKnotSpan(1.0, k, 1000), -1);   // degree above the limit
    // Knots out of order must not trap the search nor lead it outside the knots.
    const int s = findKnotSpan(1.5, kv({0, 0, 0, 2, 1, 0.5, 3, 3, 3}), 2);
    EXPECT_GE(s, -1);
    // Nine knots at degree 2 give functions 0 to 5, so 5 is the highest span that can be used as
    // an index.
    EXPECT_LE(s, 5);
}

TEST(GeBasis, TableOfFunctionsAndDerivatives)
{
    const WzGeKnotVector k = kv({0, 0, 0, 1, 2, 3, 3, 3});
    WzGeBasisTable t;
    // The return value is the span, 3. Row t[d] holds the d-th derivatives, and column j belongs
    // to function span - degree + j, here 1 + j.
    ASSERT_EQ(evalBasisFunctionsAndDerivatives(k, 2, 1.5, 2, t), 3);
    EXPECT_DOUBLE_EQ(t[0][0], 0.125);
    EXPECT_DOUBLE_EQ(t[0][1], 0.75);
    EXPECT_DOUBLE_EQ(t[0][2], 0.125);
    // Derivatives agree with the single-function recursion.
    for (int j = 0; j <= 2; ++j)
    {
        EXPECT_NEAR(t[1][j], evalBasisDerivative(k, 1 + j, 2, 1.5), 1e-12);
        EXPECT_NEAR(t[2][j], evalBasisSecondDerivative(k, 1 + j, 2, 1.5), 1e-12);
    }
    // Steps of 0.25 are exact in binary, so the loop really reaches the end knot 3.
    for (double u = 0; u <= 3; u += 0.25)
    {
        ASSERT_GE(evalBasisFunctionsAndDerivatives(k, 2, u, 0, t), 0);
        EXPECT_NEAR(t[0][0] + t[0][1] + t[0][2], 1.0, 1e-14) << u;
    }
    ASSERT_EQ(evalBasisFunctionsAndDerivatives(k, 2, 3, 0, t), 4);
    EXPECT_EQ(t[0][2], 1.0);
    // A refused parameter is reported by a negative result, and the table is not filled.
    WzGeBasisTable untouched;
    EXPECT_LT(evalBasisFunctionsAndDerivatives(k, 2, 3.5, 0, untouched), 0);
    EXPECT_TRUE(untouched.isEmpty());
    EXPECT_LT(evalBasisFunctionsAndDerivatives(k, 2, std::nan(""), 0, untouched), 0);
}

TEST(GeBasis, SingleFunctions)
{
    const WzGeKnotVector k = kv({0, 0, 0, 1, 2, 3, 3, 3});
    EXPECT_EQ(evalBasisFunction(k, 4, 2, 3.0), 1.0);
    EXPECT_EQ(evalBasisFunction(k, 2, 2, 3.0), 0.0);
    EXPECT_DOUBLE_EQ(evalBasisFunction(k, 2, 2, 1.5), 0.75);
    // A span narrower than the tolerance contributes 0 instead of a huge quotient.
    const WzGeKnotVector tiny = kv({0, 0, 1, 1 + 1e-12, 2, 2}, 1e-9);
    // The parameter falls inside the span from 1 to 1 + 1e-12, far narrower than the tolerance of
    // 1e-9.
    const double v = evalBasisFunction(tiny, 1, 1, 1.0 + 5e-13);
    EXPECT_TRUE(std::isfinite(v));
    EXPECT_LE(std::fabs(v), 1.0);
    // Only functions 0 to 4 exist here. Unlike the table routine, which returns a negative value,
    // this one throws for a bad index or a NaN.
    EXPECT_THROW(evalBasisFunction(k, 5, 2, 1.0), WzError_InvalidIndex);
    EXPECT_THROW(evalBasisFunction(k, 0, 2, std::nan("")), WzError);
}

TEST(GeBasis, HighDegreeIsNotExponential)
{
    // Degree 40 by the recursion's own formulas would take 2^40 calls.
    std::vector<double> u(41, 0.0);
    // 41 zeros followed by 41 ones leave a single span, on which the 41 functions are the
    // Bernstein polynomials of degree 40.
    u.insert(u.end(), 41, 1.0);
    const WzGeKnotVector k(static_cast<int>(u.size()), u.data(), 1e-9);
    double sum = 0.0;
    for (int i = 0; i <= 40; ++i)
        sum += evalBasisFunction(k, i, 40, 0.3);
    EXPECT_NEAR(sum, 1.0, 1e-12);
    // Bernstein polynomial B(40, 20) at 0.5.
    const double expected = std::exp(std::lgamma(41) - 2 * std::lgamma(21)) * std::pow(0.5, 40);
    // The expected value is 40! / (20!)^2 / 2^40, about 0.125, with the factorials taken from
    // lgamma(n + 1) = ln n!.
    EXPECT_NEAR(evalBasisFunction(k, 20, 40, 0.5), expected, 1e-13);
}

} // namespace GeKnotBasisTests
