// Dense matrix inversion, tridiagonal solve and the polynomial root solvers.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/base/WzGeMatrix.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzError.h"

namespace GeSolversTests
{
std::vector<double> sorted(const double* r, int n)
{
    std::vector<double> v(r, r + n);
    std::sort(v.begin(), v.end());
    return v;
}

TEST(GeDenseMatrix, InvertsOneByOneAndReportsSingular)
{
    WzGeMatrix m(1);
    m.entry(0, 0) = 4.0;
    EXPECT_TRUE(m.invert());
    EXPECT_DOUBLE_EQ(m.entry(0, 0), 0.25);

    WzGeMatrix s(1);
    s.entry(0, 0) = 1e-100;
    EXPECT_FALSE(s.invert());
    EXPECT_EQ(s.entry(0, 0), 1e300);

    WzGeMatrix empty(0);
    EXPECT_TRUE(empty.invert());
}

TEST(GeDenseMatrix, InverseTimesMatrixIsIdentity)
{
    // A permutation inverts to its transpose; a general matrix to its inverse.
    const double perm[3][3] = {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}};
    const double general[3][3] = {{2, -1, 0}, {-1, 2, -1}, {0, -1, 2}};
    for (const auto* a : {perm, general})
    {
        WzGeMatrix m(3);
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 3; ++c)
                m.entry(c, r) = a[r][c];
        ASSERT_TRUE(m.invert());
        for (unsigned r = 0; r < 3; ++r)
            for (unsigned c = 0; c < 3; ++c)
            {
                double sum = 0.0;
                for (unsigned k = 0; k < 3; ++k)
                    sum += a[r][k] * m.entry(c, k);
                EXPECT_NEAR(sum, r == c ? 1.0 : 0.0, 1e-14) << r << "," << c;
            }
    }
}

TEST(GeDenseMatrix, SingularMatrixAndBadIndicesAndMultiply)
{
    WzGeMatrix m(2);
    m.entry(0, 0) = 1;
    m.entry(1, 0) = 2;
    m.entry(0, 1) = 2;
    m.entry(1, 1) = 4;
    EXPECT_FALSE(m.invert());
    EXPECT_THROW(m.entry(2, 1), WzError_InvalidIndex);
    EXPECT_THROW(WzGeMatrix(-1), WzError);

    WzGeMatrix id(2);
    id.setToIdentity();
    WzArray<WzGePoint3d> pts, out;
    pts.append(WzGePoint3d(1, 2, 3));
    pts.append(WzGePoint3d(4, 5, 6));
    out.setLogicalLength(1);
    EXPECT_FALSE(id.multiply(pts, out));
    out.setLogicalLength(2);
    ASSERT_TRUE(id.multiply(pts, out));
    EXPECT_EQ(out[1].y, 5.0);

    WzGeMatrix zero(0);
    WzArray<WzGePoint3d> none, none2;
    EXPECT_TRUE(zero.multiply(none, none2));
}

TEST(GeTridiagonal, SolvesAndRefusesZeroPivot)
{
    // 2x0 + x1 = d0; x0 + 2x1 + x2 = d1; x1 + 2x2 = d2 with solution (1, 2, 3) per axis.
    WzGeTridiagonalMatrix t;
    t.setDimension(3);
    const double coef[] = {2, 1, 1, 2, 1, 1, 2};
    std::copy(std::begin(coef), std::end(coef), t.data);
    WzArray<WzGePoint3d> d, x;
    d.append(WzGePoint3d(4, 0, 8));
    d.append(WzGePoint3d(8, 0, 16));
    d.append(WzGePoint3d(8, 0, 16));
    x.setLogicalLength(3);
    ASSERT_TRUE(t.solve(d, x));
    EXPECT_NEAR(x[0].x, 1, 1e-14);
    EXPECT_NEAR(x[1].x, 2, 1e-14);
    EXPECT_NEAR(x[2].z, 6, 1e-14);

    t.data[0] = 0.0;
    WzArray<WzGePoint3d> untouched;
    untouched.setLogicalLength(3);
    untouched[0] = WzGePoint3d(7, 7, 7);
    EXPECT_FALSE(t.solve(d, untouched));
    EXPECT_EQ(untouched[0].x, 7.0);

    // Arrays that do not match the dimension are refused, not read past.
    t.data[0] = 2.0;
    d.setLogicalLength(2);
    EXPECT_FALSE(t.solve(d, x));
}

TEST(GePolynomial, QuadraticAndCubicCases)
{
    double r[4];
    EXPECT_EQ(solveQuadratic(0, 1, r), 0);
    ASSERT_EQ(solveQuadratic(-2, 1, r), 1);
    EXPECT_EQ(r[0], 1.0);
    ASSERT_EQ(solveQuadratic(-3, 2, r), 2);
    EXPECT_EQ(r[0], 2.0);
    EXPECT_EQ(r[1], 1.0);
    // Roots at any scale, double roots at any scale, and no cancellation in the
    // smaller root.
    const struct
    {
        double a, b;
        int count;
        double r0, r1;
    } quadratics[] = {
        {-4e-6, 3e-12, 2, 3e-6, 1e-6},    // (x - 1e-6)(x - 3e-6)
        {1e8, 1.0, 2, -1e-8, -1e8},       // x^2 + 1e8 x + 1
        {-1e8, 1.0, 2, 1e8, 1e-8},
        {-2e-7, 1e-14, 1, 1e-7, 0},       // (x - 1e-7)^2
        {2e5, 1e10, 1, -1e5, 0},          // (x + 1e5)^2
        {-2001.0, 1001000.0, 2, 1001, 1000},
        {0.0, 1e-12, 0, 0, 0},
    };
    for (const auto& q : quadratics)
    {
        double roots[2] = {0, 0};
        ASSERT_EQ(solveQuadratic(q.a, q.b, roots), q.count) << q.a << " " << q.b;
        if (q.count >= 1)
        {
            EXPECT_NEAR(roots[0], q.r0, 1e-12 * std::fabs(q.r0)) << q.a << " " << q.b;
        }
        if (q.count == 2)
        {
            EXPECT_NEAR(roots[1], q.r1, 1e-12 * std::fabs(q.r1)) << q.a << " " << q.b;
        }
    }

    ASSERT_EQ(solveCubic(0, 0, 0, r), 2);
    EXPECT_EQ(r[0], 0.0);
    EXPECT_EQ(r[1], 0.0);
    ASSERT_EQ(solveCubic(0, -1, 0, r), 3);
    EXPECT_NEAR(r[0], -1, 1e-12);
    EXPECT_NEAR(r[1], 1, 1e-12);
    EXPECT_NEAR(r[2], 0, 1e-12);
    // (x - 1)^2 (x + 2): a double root is reported once more.
    ASSERT_EQ(solveCubic(0, -3, 2, r), 2);
    EXPECT_NEAR(r[0], -2, 1e-7);
    EXPECT_NEAR(r[1], 1, 1e-7);
}

TEST(GePolynomial, SmallScaleCubicGetsNoSpuriousRoot)
{
    // x^3 - 1e-6 has the single real root 0.01; an absolute closeness test would
    // report a second one.
    double r[4];
    ASSERT_EQ(solveCubic(0, 0, -1e-6, r), 1);
    EXPECT_NEAR(r[0], 0.01, 1e-15);
    // x^3 + x - 1e-3 * ... : one real root near 1e-3.
    ASSERT_EQ(solveCubic(0, 1e-4, -1e-9, r), 1);
    EXPECT_NEAR(r[0] * r[0] * r[0] + 1e-4 * r[0] - 1e-9, 0.0, 1e-20);
}

TEST(GePolynomial, QuarticsAndDispatcher)
{
    double r[4];
    ASSERT_EQ(solveDepressedQuartic(-5, 0, 4, r), 4);
    EXPECT_EQ(sorted(r, 4), (std::vector<double>{-2, -1, 1, 2}));
    EXPECT_EQ(r[0], 2.0);
    EXPECT_EQ(r[1], -2.0);

    // (x-1)(x-2)(x-3)(x-4) = x^4 - 10x^3 + 35x^2 - 50x + 24
    const int n = solveQuartic(-10, 35, -50, 24, r);
    ASSERT_EQ(n, 4);
    const std::vector<double> q = sorted(r, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(q[i], i + 1, 1e-9);

    WzArray<double> c, roots;
    c.append(-6);
    c.append(2);
    solvePolynomial(c, roots);
    ASSERT_EQ(roots.length(), 1u);
    EXPECT_EQ(roots[0], 3.0);

    // A zero leading coefficient is a polynomial of lower degree, not a division by 0.
    c.append(0.0);
    c.append(0.0);
    solvePolynomial(c, roots);
    ASSERT_EQ(roots.length(), 1u);
    EXPECT_EQ(roots[0], 3.0);

    WzArray<double> one, six;
    one.append(1.0);
    for (int i = 0; i < 6; ++i)
        six.append(1.0);
    solvePolynomial(one, roots);
    EXPECT_TRUE(roots.isEmpty());
    solvePolynomial(six, roots);
    EXPECT_TRUE(roots.isEmpty());
    WzArray<double> nan;
    nan.append(1.0);
    nan.append(std::nan(""));
    solvePolynomial(nan, roots);
    EXPECT_TRUE(roots.isEmpty());
}

} // namespace GeSolversTests
