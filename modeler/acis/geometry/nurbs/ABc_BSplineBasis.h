#pragma once
// The B-spline basis of the ACIS geometry's own NURBS toolkit: a knot vector
// with its order, the span search, multiplicities, basis values and their
// derivatives, knot insertion, reparametrisation and reversal.
//
// n is the index of the last control point and k the order: n + k + 1
// knots, valid from knot k - 1 to knot n + 1. The order is at most kMaxOrder;
// a zero knot difference adds nothing instead of dividing.

#include <cstdint>
#include <vector>

namespace ACIS
{
class ABc_BSplineBasis
{
public:
    static constexpr int kMaxOrder = 26;

    ABc_BSplineBasis() = default;
    // Knots exist when n > 0 and 0 < k <= kMaxOrder: the values copied, or
    // zeros without them.
    ABc_BSplineBasis(int lastIndex, int order, const double* pValues);

    void clear() noexcept;

    int lastIndex() const noexcept { return m_lastIndex; }
    int order() const noexcept { return m_order; }
    int knotCount() const noexcept { return static_cast<int>(m_knots.size()); }
    const double* knots() const noexcept { return m_knots.empty() ? nullptr : m_knots.data(); }
    double* knots() noexcept { return m_knots.empty() ? nullptr : m_knots.data(); }
    double startParam() const noexcept;
    double endParam() const noexcept;
    // -9999 outside the knots.
    double knotAt(int i) const noexcept;

    // The span of x, n for x at the end; -1 when x lies in no span.
    int findSpan(double x) const noexcept;
    int multiplicity(int i) const noexcept;
    // The k non-zero basis values at x into pOut; the span, or -1.
    int basisValues(double x, double* pOut) const noexcept;
    // Row r of the k x k table pOut (row-major) holds the r-th derivatives of
    // the k non-zero basis functions, r up to upTo (< k); the span, or -1.
    int basisDerivatives(double x, int upTo, double* pOut) const;

    // This basis with x inserted once after `span` (found again when it is
    // not above the order or past the last span).
    ABc_BSplineBasis withKnotInserted(double x, int span) const;
    void reparametrise(double a, double b) noexcept;
    void reverse() noexcept;

private:
    int m_lastIndex = 0;
    int m_order = 0;
    std::vector<double> m_knots;
};
} // namespace ACIS
