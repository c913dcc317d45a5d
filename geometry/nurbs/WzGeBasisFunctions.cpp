/*
 * Computes B-spline basis values along two routes. The table route finds the knot span holding the
 * parameter and runs a triangular recursion, giving the p + 1 functions alive there at once; with
 * span s, column j of the table belongs to N(s - p + j, p). The single-function route validates
 * its arguments, then builds one N(i, p) with two derivatives from its own p + 2 knots. The first
 * reports refusal by a negative result, the second through the error handler or an exception.
 * Nothing is kept between calls.
 */
#include "geometry/nurbs/WzGeBasisFunctions.h"

#include <cmath>
#include <new>

#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/base/WzGeSettings.h"
#include "runtime/errors/WzError.h"

void WzGeBasisTable::release() noexcept
{
    // Swapping with a temporary gives the memory back; clear() would keep the capacity.
    std::vector<double>().swap(m_values);
    m_rows = 0;
    m_columns = 0;
}

void allocDoubleTable(WzGeBasisTable& table, int rows, int columns)
{
    if (rows < 0 || columns < 0)
        throw std::bad_alloc();
    // Old contents are overwritten, so a reused table starts from zero and derivative rows above n
    // read as 0.
    table.m_values.assign(std::size_t(rows) * std::size_t(columns), 0.0);
    table.m_rows = rows;
    table.m_columns = columns;
}

int findKnotSpan(double u, const WzGeKnotVector& knots, int p)
{
    const int count = knots.length();
    // Having 2p + 2 knots keeps `last` at or above p, so U[p] and U[last + 1] are valid bounds.
    if (std::isnan(u) || p < 0 || p > kWzGeMaxBasisDegree || count < 2 * p + 2)
        return -1;
    const double* U = knots.getPtr();
    const int m = count - 1;
    const int last = m - p - 1;
    const double b = U[last + 1];
    // Rounding just outside the range is forgiven by snapping to the end. For degree 2 and knots 0
    // 0 0 1 2 2 2, last is 3 and b is U[4] = 2.
    if (std::fabs(u - b) <= 1e-10)
        u = b;
    else if (std::fabs(u - U[p]) <= 1e-10)
        u = U[p];
    // Spans are half-open, so the end parameter lies in none of them and is given to the last one.
    if (std::fabs(u - b) <= 1e-10)
        return last;
    if (u > b || u < U[p])
        return -1;
    int lo = p;
    int hi = last + 1;
    // The knots are not guaranteed sorted; bound the search instead of trusting them.
    for (int guard = 0; guard < 64; ++guard)
    {
        const int mid = (lo + hi) / 2;
        if (U[mid] > u)
            hi = mid;
        else if (u < U[mid + 1])
            return mid;
        else
            lo = mid;
        if (lo >= hi)
            break;
    }
    return -1;
}

int evalBasisFunctionsAndDerivatives(const WzGeKnotVector& knots, int p, double u, int n,
                                     WzGeBasisTable& table)
{
    const int s = findKnotSpan(u, knots, p);
    if (s < 0)
        return s;
    // Both refusals come before the allocation, so the caller's table is then left as it was.
    if (n < 0 || n > p)
        return -1;
    const double* U = knots.getPtr();
    allocDoubleTable(table, p + 1, p + 1);
    // One square holds two things: basis values of degree j in column j down to the diagonal, and
    // the knot differences that divided them below it.
    WzGeBasisTable ndu;
    allocDoubleTable(ndu, p + 1, p + 1);
    std::vector<double> left(std::size_t(p) + 1, 0.0), right(std::size_t(p) + 1, 0.0);
    ndu[0][0] = 1.0;
    for (int j = 1; j <= p; ++j)
    {
        left[j] = u - U[s + 1 - j];
        right[j] = U[s + j] - u;
        double saved = 0.0;
        for (int r = 0; r < j; ++r)
        {
            ndu[j][r] = right[r + 1] + left[j - r];
            const double temp = std::fabs(ndu[j][r]) <= 1e-10 ? 0.0 : ndu[r][j - 1] / ndu[j][r];
            ndu[r][j] = saved + right[r + 1] * temp;
            // The left share of this term is carried into the next function. Knots 0 0 1 1 with p
            // = 1 and u = 0.25 give 0.75, then 0.25.
            saved = left[j - r] * temp;
        }
        ndu[j][j] = saved;
    }
    for (int j = 0; j <= p; ++j)
        table[0][j] = ndu[j][p];

    // Knot differences vanish at repeated knots; their terms are then 0.
    auto quotient = [](double num, double den) { return den == 0.0 ? 0.0 : num / den; };
    WzGeBasisTable a;
    allocDoubleTable(a, 2, p + 1);
    for (int r = 0; r <= p; ++r)
    {
        // s1 is the coefficient row of order k - 1 and s2 the row being written; they swap after
        // each order.
        int s1 = 0, s2 = 1;
        a[0][0] = 1.0;
        for (int k = 1; k <= n; ++k)
        {
            double d = 0.0;
            const int rk = r - k;
            const int pk = p - k;
            if (r >= k)
            {
                a[s2][0] = quotient(a[s1][0], ndu[pk + 1][rk]);
                d = a[s2][0] * ndu[rk][pk];
            }
            // These limits keep rk + j within 0..pk, the part of column pk that holds basis
            // values.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? k - 1 : p - r;
            for (int j = j1; j <= j2; ++j)
            {
                a[s2][j] = quotient(a[s1][j] - a[s1][j - 1], ndu[pk + 1][rk + j]);
                d += a[s2][j] * ndu[rk + j][pk];
            }
            if (r <= pk)
            {
                a[s2][k] = quotient(-a[s1][k - 1], ndu[pk + 1][r]);
                d += a[s2][k] * ndu[r][pk];
            }
            table[k][r] = d;
            std::swap(s1, s2);
        }
    }
    // The recursion leaves out the factor p! / (p - k)!. For p = 3 the rows are scaled by 3, 6 and
    // 6.
    double f = p;
    for (int k = 1; k <= n; ++k)
    {
        for (int j = 0; j <= p; ++j)
            table[k][j] *= f;
        f *= (p - k);
    }
    return s;
}

namespace
{
// Values of N(j, q), N'(j, q) and N''(j, q) for j = i .. i + p - q, built degree by
// degree with the recursion's own formulas: O(p^2) instead of the exponential tree.
struct BasisValues
{
    double value = 0.0, first = 0.0, second = 0.0;
};

// Must pass before evaluate(), which indexes the raw knots unchecked. A bad degree or parameter is
// handled first, and the index is then not looked at.
bool checkArguments(const WzGeKnotVector& knots, int i, int p, double u)
{
    if (p < 0 || p > kWzGeMaxBasisDegree || std::isnan(u))
    {
        WzGeSettings::errorHandler(5);
        return false;
    }
    // N(i, p) reads U[i] .. U[i + p + 1].
    if (i < 0 || static_cast<long>(i) + p + 1 >= knots.length())
        throw WzError_InvalidIndex();
    return true;
}

BasisValues evaluate(const WzGeKnotVector& knots, int i, int p, double u)
{
    const double* U = knots.getPtr();
    const double tol = knots.tolerance();
    const int m = knots.length() - 1;
    std::vector<BasisValues> level(std::size_t(p) + 1);
    for (int j = 0; j <= p; ++j)
    {
        const int idx = i + j;
        double v;
        // Closes the range at the last knot. Zero-width spans there also get 1, but their terms
        // drop out below because the width is within the tolerance.
        if (u == U[idx + 1] && u == U[m])
            v = 1.0;
        else
            v = (U[idx] <= u && u < U[idx + 1]) ? 1.0 : 0.0;
        level[j].value = v;
    }
    for (int q = 1; q <= p; ++q)
    {
        // Ascending j lets the levels be overwritten in place: level[j + 1] still holds the lower
        // degree when level[j] is made.
        for (int j = 0; j + q <= p; ++j)
        {
            const int idx = i + j;
            const BasisValues& lo = level[j];
            const BasisValues& hi = level[j + 1];
            const double d1 = U[idx + q] - U[idx];
            const double d2 = U[idx + q + 1] - U[idx + 1];
            const bool use1 = std::fabs(d1) > tol;
            const bool use2 = std::fabs(d2) > tol;
            // Summed apart because `lo` refers to level[j], which is replaced only at the end of
            // the step.
            BasisValues r;
            if (use1)
            {
                r.value += lo.value * (u - U[idx]) / d1;
                r.first += (lo.value + lo.first * (u - U[idx])) / d1;
                // Product rule applied twice; the linear factor has no second derivative, which
                // leaves the doubled first-derivative term.
                r.second += (2.0 * lo.first + lo.second * (u - U[idx])) / d1;
            }
            if (use2)
            {
                r.value += hi.value * (U[idx + q + 1] - u) / d2;
                r.first += (hi.first * (U[idx + q + 1] - u) - hi.value) / d2;
                r.second += (hi.second * (U[idx + q + 1] - u) - 2.0 * hi.first) / d2;
            }
            level[j] = r;
        }
    }
    return level[0];
}
} // namespace

double evalBasisFunction(const WzGeKnotVector& knots, int i, int p, double u)
{
    if (!checkArguments(knots, i, p, u))
        return 0.0;
    return evaluate(knots, i, p, u).value;
}

double evalBasisDerivative(const WzGeKnotVector& knots, int i, int p, double u)
{
    if (!checkArguments(knots, i, p, u))
        return 0.0;
    return p == 0 ? 0.0 : evaluate(knots, i, p, u).first;
}

double evalBasisSecondDerivative(const WzGeKnotVector& knots, int i, int p, double u)
{
    if (!checkArguments(knots, i, p, u))
        return 0.0;
    return p <= 1 ? 0.0 : evaluate(knots, i, p, u).second;
}
