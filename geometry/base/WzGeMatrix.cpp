/*
 * Inverts dense matrices, solves tridiagonal systems with 3D points as unknowns, and finds real
 * polynomial roots in closed form. The root solvers build on each other: solvePolynomial
 * normalises to a leading coefficient of one and picks a solver by degree, the quartic is shifted
 * to lose its cubic term, and the depressed quartic is split into two quadratics with the help of
 * a cubic. They share the caller's root buffer as scratch space, so it needs room for four values
 * even when fewer roots are returned.
 */
#include "geometry/base/WzGeMatrix.h"

#include <cmath>
#include <numbers>

#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzError.h"

namespace
{
// Keeps n * n within the array's 32-bit length and the O(n^3) inversion bounded.
constexpr std::int32_t kMaxDimension = 4096;
}

WzGeMatrix::WzGeMatrix(std::int32_t n) : m_n(n)
{
    if (n < 0 || n > kMaxDimension)
        throw WzError(eInvalidInput);
    setLogicalLength(static_cast<std::uint32_t>(n) * static_cast<std::uint32_t>(n));
}

WzGeMatrix::~WzGeMatrix() = default;

double& WzGeMatrix::entry(std::uint32_t column, std::uint32_t row)
{
    // Computed in 64 bits so that a large row or a negative index converted to unsigned cannot
    // wrap back into the valid range.
    const std::uint64_t index = std::uint64_t(column) + std::uint64_t(row) * std::uint64_t(m_n);
    if (index >= length())
        throw WzError_InvalidIndex();
    return at(static_cast<std::uint32_t>(index));
}

double WzGeMatrix::entry(std::uint32_t column, std::uint32_t row) const
{
    const std::uint64_t index = std::uint64_t(column) + std::uint64_t(row) * std::uint64_t(m_n);
    if (index >= length())
        throw WzError_InvalidIndex();
    return getAt(static_cast<std::uint32_t>(index));
}

void WzGeMatrix::setToIdentity()
{
    for (std::int32_t r = 0; r < m_n; ++r)
        for (std::int32_t c = 0; c < m_n; ++c)
            entry(c, r) = (r == c) ? 1.0 : 0.0;
}

// Each step brings the largest remaining entry to its final place, then overwrites its row and
// column with those of the inverse. For rows (0, 2) and (4, 0) the first pivot is 4, the second is
// 2, and the result has rows (0, 0.25) and (0.5, 0).
bool WzGeMatrix::invert()
{
    const std::int32_t n = m_n;
    if (n == 0)
        return true;
    // For a slot not yet used as pivot these hold the original index of the column or row now
    // stored there; -1 marks a finished slot. Over the unfinished slots the two maps stay inverse
    // to each other, which guarantees that the swap targets below are unfinished too.
    WzArray<std::int32_t> colState, rowState;
    colState.setLogicalLength(n);
    rowState.setLogicalLength(n);
    for (std::int32_t i = 0; i < n; ++i)
    {
        colState[i] = i;
        rowState[i] = i;
    }
    for (std::int32_t step = 0; step < n; ++step)
    {
        double best = -1.0;
        std::int32_t K = 0, C = 0;
        for (std::int32_t c = n - 1; c >= 0; --c)
        {
            if (colState[c] == -1)
                continue;
            for (std::int32_t r = n - 1; r >= 0; --r)
            {
                if (rowState[r] == -1)
                    continue;
                const double m = std::fabs(entry(c, r));
                if (m > best)
                {
                    best = m;
                    K = r;
                    C = c;
                }
            }
        }
        // A NaN entry never wins the search; treat what is left as singular.
        if (!(best >= 1e-99))
        {
            for (std::int32_t c = 0; c < n; ++c)
                if (colState[c] != -1)
                    for (std::int32_t r = 0; r < n; ++r)
                        entry(c, r) = 1e300;
            for (std::int32_t r = 0; r < n; ++r)
                if (rowState[r] != -1)
                    for (std::int32_t c = 0; c < n; ++c)
                        entry(c, r) = 1e300;
            return false;
        }
        // The pivot row must end at the pivot column's original index, and the pivot column at the
        // pivot row's original index. Moving both now leaves the finished inverse in natural
        // order, with no reordering pass at the end.
        const std::int32_t N = colState[C];
        const std::int32_t I = rowState[K];
        if (I != C)
            for (std::int32_t r = 0; r < n; ++r)
                std::swap(entry(I, r), entry(C, r));
        if (N != K)
            for (std::int32_t c = 0; c < n; ++c)
                std::swap(entry(c, N), entry(c, K));
        colState[C] = colState[I];
        rowState[K] = rowState[N];
        rowState[N] = -1;
        colState[I] = -1;

        const double p = entry(I, N);
        // The 1 stands in for the identity column that is not stored; the final division turns it
        // into 1 / p.
        entry(I, N) = 1.0;
        for (std::int32_t m = n - 1; m >= 0; --m)
        {
            if (m == I)
                continue;
            const double f = entry(m, N) / p;
            entry(m, N) = 0.0;
            for (std::int32_t r = n - 1; r >= 0; --r)
                entry(m, r) -= f * entry(I, r);
        }
        for (std::int32_t r = 0; r < n; ++r)
            entry(I, r) /= p;
    }
    return true;
}

// The two arrays must be distinct, because result[i] is written while later rows still read every
// point.
bool WzGeMatrix::multiply(const WzArray<WzGePoint3d>& points, WzArray<WzGePoint3d>& result) const
{
    const std::uint32_t n = static_cast<std::uint32_t>(m_n);
    if (points.length() != n || result.length() != n)
        return false;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        double x = 0.0, y = 0.0, z = 0.0;
        for (std::uint32_t l = 0; l < n; ++l)
            x += entry(l, i) * points[l].x;
        for (std::uint32_t l = 0; l < n; ++l)
            y += entry(l, i) * points[l].y;
        for (std::uint32_t l = 0; l < n; ++l)
            z += entry(l, i) * points[l].z;
        result[i] = WzGePoint3d(x, y, z);
    }
    return true;
}

void WzGeTridiagonalMatrix::setDimension(std::int32_t count)
{
    // The limit keeps 3 * count - 2 well inside 32 bits: the largest count, 2097152, gives 6291454
    // coefficients.
    if (count < 0 || count > (1 << 21))
        throw WzError(eInvalidInput);
    n = count;
    coefficients.setLogicalLength(count > 0 ? static_cast<std::uint32_t>(3 * count - 2) : 0u);
    for (std::uint32_t i = 0; i < coefficients.length(); ++i)
        coefficients[i] = 0.0;
    // Taken after sizing and filling, since solve refuses a pointer that differs from the array's
    // current storage.
    data = coefficients.asArrayPtr();
}

bool WzGeTridiagonalMatrix::solve(const WzArray<WzGePoint3d>& d, WzArray<WzGePoint3d>& result) const
{
    if (n == 0)
        return true;
    if (n == 1)
        throw WzError_InvalidIndex();
    const std::uint32_t un = static_cast<std::uint32_t>(n);
    // Reads only what the dimension promises; a mismatch is refused.
    if (n < 0 || !data || coefficients.length() != 3 * un - 2 || coefficients.asArrayPtr() != data ||
        d.length() != un || result.length() != un)
        return false;
    const double* k = data;
    // Row i keeps its diagonal at 3i, so row 2 reads elements 5, 6 and 7. The first row has no a
    // and the last has no c; calling a(0) or c(n - 1) would read outside the array.
    auto a = [k](std::uint32_t i) { return k[3 * i - 1]; };
    auto b = [k](std::uint32_t i) { return k[3 * i]; };
    auto c = [k](std::uint32_t i) { return k[3 * i + 1]; };

    WzArray<double> e;
    WzArray<WzGePoint3d> dp;
    e.setLogicalLength(un - 1);
    dp.setLogicalLength(un - 1);
    double m = b(0);
    // Written as a negated comparison so that a NaN pivot is refused as well.
    if (!(std::fabs(m) > 1e-16))
        return false;
    // Each eliminated row is kept as x[i] = dp[i] + e[i] * x[i + 1], with the minus sign already
    // inside e. With b0 = 2, c0 = 1 and d0 = 3 this gives e = -0.5 and dp = 1.5; a next row of 1,
    // 2 with right side 3 gives x1 = 1 and then x0 = 1.
    e[0] = -c(0) / m;
    dp[0] = WzGePoint3d(d[0].x / m, d[0].y / m, d[0].z / m);
    for (std::uint32_t i = 1; i + 1 < un; ++i)
    {
        m = b(i) + a(i) * e[i - 1];
        if (!(std::fabs(m) > 1e-16))
            return false;
        e[i] = -c(i) / m;
        const WzGePoint3d& q = dp[i - 1];
        dp[i] = WzGePoint3d((d[i].x - a(i) * q.x) / m, (d[i].y - a(i) * q.y) / m,
                            (d[i].z - a(i) * q.z) / m);
    }
    const std::uint32_t last = un - 1;
    m = b(last) + a(last) * e[last - 1];
    if (!(std::fabs(m) > 1e-16))
        return false;
    const WzGePoint3d& q = dp[last - 1];
    WzGePoint3d x((d[last].x - a(last) * q.x) / m, (d[last].y - a(last) * q.y) / m,
                  (d[last].z - a(last) * q.z) / m);
    // Writing starts only after the last pivot has passed, which keeps the result untouched on
    // failure. All right-hand sides have been read by now, so the result may be the same array as
    // d.
    result[last] = x;
    for (std::uint32_t i = last; i-- > 0;)
    {
        const WzGePoint3d& r = dp[i];
        x = WzGePoint3d(r.x + e[i] * x.x, r.y + e[i] * x.y, r.z + e[i] * x.z);
        result[i] = x;
    }
    return true;
}

// Solves x^2 + a x + b = 0. For a = -3 and b = 2 the discriminant is 1, the first root is (1 + 3)
// / 2 = 2 and the second is 2 / 2 = 1. A double root is written once.
int solveQuadratic(double a, double b, double* roots)
{
    const double D = a * a - 4.0 * b;
    // A double root shows as a discriminant that is zero up to rounding relative to
    // the size of its terms, whatever the scale of the roots.
    const double scale = std::fmax(a * a, 4.0 * std::fabs(b));
    if (std::fabs(D) <= 1e-10 * scale)
    {
        roots[0] = -a / 2.0;
        return 1;
    }
    if (!(D > 0.0))
        return 0;
    const double s = std::sqrt(D);
    // The root where -a and the square root add is exact; the other comes from the
    // product of the roots (b) instead of a difference that cancels.
    if (a < 0.0)
    {
        roots[0] = (s - a) / 2.0;
        roots[1] = b / roots[0];
    }
    else
    {
        roots[1] = (-a - s) / 2.0;
        roots[0] = b / roots[1];
    }
    return 2;
}

// Solves x^3 + a x^2 + b x + c = 0. Q^3 above R^2 means three distinct real roots, found by
// trigonometry; otherwise one cube root gives the single real root, plus a double root if there is
// one. For -6, 11, -6 the roots come out as 1, 3, 2.
int solveCubic(double a, double b, double c, double* roots)
{
    const double Q = (a * a - 3.0 * b) / 9.0;
    const double R = (2.0 * a * a * a - 9.0 * a * b + 27.0 * c) / 54.0;
    const double Q3 = Q * Q * Q;
    const double R2 = R * R;
    if (Q3 > R2)
    {
        const double sq = std::sqrt(Q);
        const double t = R / (Q * sq);
        // Rounding can push t slightly past 1 in magnitude, where acos would return NaN.
        const double theta = t <= -1.0 ? std::numbers::pi : (t >= 1.0 ? 0.0 : std::acos(t));
        constexpr double kThird = 2.0943951023931953;
        roots[0] = -2.0 * sq * std::cos(theta / 3.0) - a / 3.0;
        roots[1] = -2.0 * sq * std::cos(theta / 3.0 + kThird) - a / 3.0;
        roots[2] = -2.0 * sq * std::cos(theta / 3.0 - kThird) - a / 3.0;
        return 3;
    }
    // A takes the sign opposite to R so that the terms under the cube root add and do not cancel.
    const double sgn = R >= 0.0 ? 1.0 : -1.0;
    const double A = -sgn * std::cbrt(std::fabs(R) + std::sqrt(R2 - Q3));
    // A is 0 only when Q and R both are (a triple root).
    const double B = A != 0.0 ? Q / A : 0.0;
    roots[0] = A + B - a / 3.0;
    // A double root shows as A == B up to rounding; the test is relative to their
    // size so that small-scale cubics do not gain a spurious second root.
    if (std::fabs(A - B) <= 1e-6 * std::fmax(std::fabs(A), std::fabs(B)))
    {
        // For x^3 - 3x + 2, A and B are both -1, giving the simple root -2 and the double root 1.
        // A triple root is reported twice.
        roots[1] = -(A + B) / 2.0 - a / 3.0;
        return 2;
    }
    return 1;
}

int solveDepressedQuartic(double p, double q, double r, double* roots)
{
    if (q != 0.0)
    {
        // Looks for the factors (x^2 + f x + g)(x^2 - f x + h), where e = f^2 is a root of this
        // cubic. The product of the cubic's roots is q^2, so a positive one exists; with fewer
        // than three results it is roots[0].
        const int n = solveCubic(2.0 * p, p * p - 4.0 * r, -q * q, roots);
        double e = roots[0];
        if (n == 3)
            e = std::fmax(roots[0], std::fmax(roots[1], roots[2]));
        if (e < 0.0)
            return 0;
        const double f = std::sqrt(e);
        if (f == 0.0)
            return 0;
        const int n1 = solveQuadratic(f, (p + e - q / f) / 2.0, roots);
        const int n2 = solveQuadratic(-f, (p + e + q / f) / 2.0, roots + n1);
        return n1 + n2;
    }
    // Without the linear term this is a quadratic in x^2. For p = -5 and r = 4 it yields 4 and 1,
    // hence 2, -2, 1, -1.
    double z[2];
    const int nz = solveQuadratic(p, r, z);
    int count = 0;
    for (int i = 0; i < nz; ++i)
    {
        if (z[i] >= 0.0)
        {
            const double s = std::sqrt(z[i]);
            roots[count++] = s;
            roots[count++] = -s;
        }
    }
    return count;
}

int solveQuartic(double a, double b, double c, double d, double* roots)
{
    if (a == 0.0)
        return solveDepressedQuartic(b, c, d, roots);
    // Zero is a root here, and the remaining factor is a cubic with the same leading coefficients.
    if (d == 0.0)
    {
        roots[0] = 0.0;
        return solveCubic(a, b, c, roots + 1) + 1;
    }
    // Substituting x = y - a / 4 removes the cubic term, so s is subtracted from each root
    // afterwards.
    const double s = a / 4.0;
    const double s2 = s * s;
    const int n = solveDepressedQuartic(b - 6.0 * s2, 8.0 * s2 * s - 2.0 * b * s + c,
                                        b * s2 - 3.0 * s2 * s2 - c * s + d, roots);
    for (int i = 0; i < n; ++i)
        roots[i] -= s;
    return n;
}

void solvePolynomial(const WzArray<double>& coefficients, WzArray<double>& roots)
{
    std::uint32_t count = coefficients.length();
    for (std::uint32_t i = 0; i < count; ++i)
        if (!std::isfinite(coefficients[i]))
            count = 0;
    // A zero leading coefficient is a polynomial of lower degree.
    while (count > 0 && coefficients[count - 1] == 0.0)
        --count;
    // Roots are collected locally and the output is resized only after the coefficients have been
    // read, so both arguments may be the same array. Constants and the zero polynomial give no
    // roots.
    double r[4] = {0.0, 0.0, 0.0, 0.0};
    int n = 0;
    const WzArray<double>& c = coefficients;
    switch (count)
    {
    case 2: r[0] = -c[0] / c[1]; n = 1; break;
    case 3: n = solveQuadratic(c[1] / c[2], c[0] / c[2], r); break;
    case 4: n = solveCubic(c[2] / c[3], c[1] / c[3], c[0] / c[3], r); break;
    case 5: n = solveQuartic(c[3] / c[4], c[2] / c[4], c[1] / c[4], c[0] / c[4], r); break;
    default: n = 0; break;
    }
    roots.setLogicalLength(static_cast<std::uint32_t>(n));
    for (int i = 0; i < n; ++i)
        roots[static_cast<std::uint32_t>(i)] = r[i];
}
