/*
 * Holds the knots of a B-spline and evaluates its basis functions and their derivatives. With last
 * index n and order k there are n + k + 1 knots, and the parameter range runs from knot k - 1 to
 * knot n + 1. Each evaluation first asks findSpan for the interval, then computes only the k
 * functions that can be non-zero there. An object without knots is the invalid state, which the
 * methods test for.
 */
#include "modeler/acis/geometry/nurbs/ABc_BSplineBasis.h"

#include <algorithm>
#include <cmath>

namespace ACIS
{
namespace
{
// a / b, or 0 for a zero difference of knots.
double safeQuotient(double a, double b) noexcept
{
    return b == 0.0 ? 0.0 : a / b;
}
} // namespace

ABc_BSplineBasis::ABc_BSplineBasis(int lastIndex, int order, const double* pValues)
{
    // Bad arguments leave the basis empty. The limit on order also keeps the evaluators within
    // their arrays of kMaxOrder entries. pValues must hold n + k + 1 numbers, 7 for n = 3 and k =
    // 3.
    if (lastIndex <= 0 || order <= 0 || order > kMaxOrder) return;
    m_lastIndex = lastIndex;
    m_order = order;
    const std::size_t count = std::size_t(lastIndex) + std::size_t(order) + 1;
    if (pValues) m_knots.assign(pValues, pValues + count);
    else m_knots.assign(count, 0.0);
}

void ABc_BSplineBasis::clear() noexcept
{
    m_knots.clear();
    m_lastIndex = 0;
    m_order = 0;
}

double ABc_BSplineBasis::startParam() const noexcept
{
    return m_knots.empty() ? 0.0 : m_knots[std::size_t(m_order - 1)];
}

double ABc_BSplineBasis::endParam() const noexcept
{
    return m_knots.empty() ? 0.0 : m_knots[std::size_t(m_lastIndex + 1)];
}

double ABc_BSplineBasis::knotAt(int i) const noexcept
{
    if (i < 0 || i >= knotCount()) return -9999.0;
    return m_knots[std::size_t(i)];
}

int ABc_BSplineBasis::findSpan(double x) const noexcept
{
    const int n = m_lastIndex, k = m_order;
    if (m_knots.empty() || n < k - 1 || !std::isfinite(x)) return -1;
    const double t = (endParam() - startParam()) * 1e-6;
    // The end of the range belongs to the last span; the half-open test below would refuse it.
    if (std::fabs(x - endParam()) <= t) return n;
    for (int i = k - 1; i <= n; ++i)
    {
        const double ki = m_knots[std::size_t(i)];
        // An x just below the next knot counts as lying on it, and empty spans are passed over.
        // With knots 0,0,0,1,2,2,2 and k = 3, x = 0.5 gives 2 and x = 1 gives 3.
        if ((x >= ki || std::fabs(x - ki) <= t) && x < m_knots[std::size_t(i + 1)] - t) return i;
    }
    return -1;
}

int ABc_BSplineBasis::multiplicity(int i) const noexcept
{
    const int last = m_lastIndex + m_order;
    if (m_knots.empty() || i < 0 || i > last) return 0;
    if (i == last) return 1;
    const double t = (endParam() - startParam()) * 1e-8;
    int m = 1;
    // Counts forward from i only: in 0,0,0,1,2,2,2 index 0 gives 3 and index 1 gives 2, so pass
    // the first knot of a group for the full count.
    for (int j = i + 1; j <= last && std::fabs(m_knots[std::size_t(j)] - m_knots[std::size_t(i)]) <= t; ++j) ++m;
    return m;
}

int ABc_BSplineBasis::basisValues(double x, double* pOut) const noexcept
{
    if (!pOut) return -1;
    const int s = findSpan(x);
    if (s < 0) return -1;
    const int k = m_order;
    double left[kMaxOrder], right[kMaxOrder];
    pOut[0] = 1.0;
    // Each pass raises the degree by one in place. pOut needs k entries, and pOut[j] belongs to
    // function s - k + 1 + j. With knots 0,0,0,1,2,2,2, k = 3 and x = 0.5 it holds 1, then 0.5,
    // 0.5, then 0.25, 0.625, 0.125, which sum to 1.
    for (int j = 1; j < k; ++j)
    {
        left[j] = x - m_knots[std::size_t(s + 1 - j)];
        right[j] = m_knots[std::size_t(s + j)] - x;
        double saved = 0.0;
        for (int r = 0; r < j; ++r)
        {
            const double temp = safeQuotient(pOut[r], right[r + 1] + left[j - r]);
            pOut[r] = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        pOut[j] = saved;
    }
    return s;
}

int ABc_BSplineBasis::basisDerivatives(double x, int upTo, double* pOut) const
{
    if (!pOut) return -1;
    const int s = findSpan(x);
    if (s < 0) return -1;
    const int k = m_order, p = k - 1;
    // pOut takes k * k values, derivative d in row d; rows past upTo are left at zero. Derivatives
    // above the degree p vanish, hence the clamp.
    upTo = std::clamp(upTo, 0, p);
    // The triangle of basis values (upper) and knot differences (lower).
    std::vector<double> ndu(std::size_t(k * k), 0.0), a(std::size_t(2 * k), 0.0);
    double left[kMaxOrder], right[kMaxOrder];
    const auto at = [k](std::vector<double>& m, int r, int c) -> double& { return m[std::size_t(r * k + c)]; };
    at(ndu, 0, 0) = 1.0;
    for (int j = 1; j <= p; ++j)
    {
        left[j] = x - m_knots[std::size_t(s + 1 - j)];
        right[j] = m_knots[std::size_t(s + j)] - x;
        double saved = 0.0;
        for (int r = 0; r < j; ++r)
        {
            at(ndu, j, r) = right[r + 1] + left[j - r];
            const double temp = safeQuotient(at(ndu, r, j - 1), at(ndu, j, r));
            at(ndu, r, j) = saved + right[r + 1] * temp;
            saved = left[j - r] * temp;
        }
        at(ndu, j, j) = saved;
    }
    std::fill(pOut, pOut + k * k, 0.0);
    for (int j = 0; j <= p; ++j) pOut[j] = at(ndu, j, p);
    for (int r = 0; r <= p; ++r)
    {
        int s1 = 0, s2 = 1;
        double* rows[2] = {&a[0], &a[std::size_t(k)]};
        std::fill(a.begin(), a.end(), 0.0);
        rows[0][0] = 1.0;
        for (int d = 1; d <= upTo; ++d)
        {
            double value = 0.0;
            const int rk = r - d, pk = p - d;
            if (r >= d)
            {
                rows[s2][0] = safeQuotient(rows[s1][0], at(ndu, pk + 1, rk));
                value = rows[s2][0] * at(ndu, rk, pk);
            }
            // j1 and j2 keep rk + j within 0 to pk, the filled part of the triangle.
            const int j1 = rk >= -1 ? 1 : -rk;
            const int j2 = (r - 1 <= pk) ? d - 1 : p - r;
            for (int j = j1; j <= j2; ++j)
            {
                rows[s2][j] = safeQuotient(rows[s1][j] - rows[s1][j - 1], at(ndu, pk + 1, rk + j));
                value += rows[s2][j] * at(ndu, rk + j, pk);
            }
            if (r <= pk)
            {
                rows[s2][d] = safeQuotient(-rows[s1][d - 1], at(ndu, pk + 1, r));
                value += rows[s2][d] * at(ndu, r, pk);
            }
            pOut[d * k + r] = value;
            std::swap(s1, s2);
        }
    }
    // The factor for row d is p!/(p - d)!: for p = 3 it runs 3, 6, 6.
    double factor = p;
    for (int d = 1; d <= upTo; ++d)
    {
        for (int j = 0; j <= p; ++j) pOut[d * k + j] *= factor;
        factor *= p - d;
    }
    return s;
}

ABc_BSplineBasis ABc_BSplineBasis::withKnotInserted(double x, int span) const
{
    if (m_knots.empty()) return {};
    // A span past the last one is found again as well: it would copy
    // beyond the knots.
    if (span <= m_order || span > m_lastIndex) span = findSpan(x);
    if (span < 0) return {};
    ABc_BSplineBasis out(m_lastIndex + 1, m_order, nullptr);
    if (out.m_knots.empty()) return out;
    // Knots up to span stay, x follows, the rest move up by one: 0.5 put into 0,0,0,1,2,2,2 with k
    // = 3 finds span 2 and gives 0,0,0,0.5,1,2,2,2.
    for (int i = 0; i <= span; ++i) out.m_knots[std::size_t(i)] = m_knots[std::size_t(i)];
    out.m_knots[std::size_t(span + 1)] = x;
    for (int i = span + 1; i < knotCount(); ++i) out.m_knots[std::size_t(i + 1)] = m_knots[std::size_t(i)];
    return out;
}

void ABc_BSplineBasis::reparametrise(double a, double b) noexcept
{
    if (m_knots.empty()) return;
    const double first = m_knots.front(), last = m_knots.back();
    // Maps the outermost knots, not the parameter range, to a and b; if all knots are equal, they
    // all become a.
    const double scale = safeQuotient(b - a, last - first);
    for (double& t : m_knots) t = a + (t - first) * scale;
}

void ABc_BSplineBasis::reverse() noexcept
{
    if (m_knots.empty()) return;
    const double sum = m_knots.front() + m_knots.back();
    // Reversing and mirroring together keep the knots ascending: 0,1,3 becomes 0,2,3.
    std::reverse(m_knots.begin(), m_knots.end());
    for (double& t : m_knots) t = sum - t;
}
} // namespace ACIS
