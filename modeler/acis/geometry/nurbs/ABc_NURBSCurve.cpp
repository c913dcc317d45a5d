/*
 * Holds a curve as weighted homogeneous control points over a B-spline basis and evaluates it by
 * asking the basis for a span and its values, then summing the control points of that span.
 * Derivatives go the same way, first in homogeneous form and then through the quotient rule.
 * Constructors that meet unusable input stop early and leave the points empty, which the queries
 * test before they read. The split into Bezier pieces is a repeated use of the knot-inserting
 * constructor.
 */
#include "modeler/acis/geometry/nurbs/ABc_NURBSCurve.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeInterval.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "runtime/errors/WzError.h"

namespace ACIS
{
ABc_NURBSCurve::ABc_NURBSCurve(const WzGeNurbCurve3d& curve)
{
    const int count = curve.numControlPoints();
    const int order = curve.numKnots() - count;
    // The zero knots only give the basis its size. With fewer than two control points or an order
    // above kMaxOrder there are none, the counts differ and the curve stays empty.
    ABc_BSplineBasis basis(count - 1, order, nullptr);
    if (basis.knotCount() != curve.numKnots()) return;
    for (int i = 0; i < basis.knotCount(); ++i) basis.knots()[i] = curve.knotAt(i);
    allocate(count, basis);
    const bool rational = curve.isRational();
    for (int i = 0; i < count; ++i) m_points[std::size_t(i)] = AUXpPoint(curve.controlPointAt(i), rational ? curve.weightAt(i) : 1.0);
}

ABc_NURBSCurve::ABc_NURBSCurve(const WzGePoint3d& p1, const WzGePoint3d& p2, const WzGeInterval* pInterval)
{
    double a = 0.0, b = 1.0;
    if (pInterval && pInterval->isBounded()) pInterval->getBounds(a, b);
    const double knots[4] = {a, a, b, b};
    allocate(2, ABc_BSplineBasis(1, 2, knots));
    m_points[0] = AUXpPoint(p1, 1.0);
    m_points[1] = AUXpPoint(p2, 1.0);
}

ABc_NURBSCurve::ABc_NURBSCurve(const ABc_NURBSCurve& c, double x, int span)
{
    if (c.isEmpty()) return;
    const int p = c.order();
    if (span <= p || span > c.m_basis.lastIndex()) span = c.m_basis.findSpan(x);
    if (span < 0) return;
    allocate(c.count() + 1, c.m_basis.withKnotInserted(x, span));
    if (m_points.empty()) return;
    const double* pKnots = c.knots();
    const int k = span;
    // Points up to k - p + 1 are not affected by the new knot, those after k move up by one, and
    // the p - 1 points between are blended.
    for (int i = 0; i <= k - p + 1 && i < c.count(); ++i) m_points[std::size_t(i)] = c.m_points[std::size_t(i)];
    // With order 3, knots 0 0 0 1 1 1, x = 0.5 and k = 2, i takes 1 and 2, both with alpha 0.5,
    // and old point 2 becomes point 3. The lower bound of 1 keeps i - 1 from going negative.
    for (int i = std::max(k - p + 2, 1); i <= k && i < c.count(); ++i)
    {
        const double a = pKnots[i + p - 1], b = pKnots[i];
        const double alpha = a == b ? 0.0 : (x - b) / (a - b);
        m_points[std::size_t(i)] = c.m_points[std::size_t(i)] * alpha + c.m_points[std::size_t(i - 1)] * (1.0 - alpha);
    }
    for (int i = k + 1; i <= c.count(); ++i) m_points[std::size_t(i)] = c.m_points[std::size_t(i - 1)];
}

// A basis that does not fit the count is still stored, but the points stay empty, so isEmpty()
// holds.
void ABc_NURBSCurve::allocate(int count, const ABc_BSplineBasis& basis)
{
    m_basis = basis;
    m_points.clear();
    if (count < 1 || basis.order() < 1 || basis.lastIndex() != count - 1) return;
    m_points.assign(std::size_t(count), AUXpPoint());
}

bool ABc_NURBSCurve::controlPoint(int i, WzGePoint3d& out) const noexcept
{
    if (i < 0 || i >= count()) return false;
    out = m_points[std::size_t(i)].cartesian();
    return true;
}

// Compares the end control points, which are the curve's own ends only when the end knots are
// repeated order times.
bool ABc_NURBSCurve::isClosed() const noexcept
{
    return !m_points.empty() && m_points.front().cartesian().isEqualTo(m_points.back().cartesian());
}

bool ABc_NURBSCurve::evalHomogeneous(double x, AUXpPoint& out) const
{
    out = AUXpPoint();
    if (isEmpty()) return false;
    const double start = startParam(), end = endParam();
    // One period is added or taken off, no more: on [0, 1], -0.25 becomes 0.75, while 2.5 becomes
    // 1.5 and still lies outside.
    if (isClosed())
    {
        if (x < start) x += end - start;
        else if (x > end) x -= end - start;
    }
    double values[ABc_BSplineBasis::kMaxOrder];
    const int s = m_basis.basisValues(x, values);
    if (s < 0) return false;
    AUXpPoint sum(0.0, 0.0, 0.0, 0.0);
    const int k = order();
    for (int j = 0; j < k; ++j)
    {
        // Span s is governed by control points s - k + 1 to s: for order 3 and span 2 these are 0,
        // 1 and 2.
        const int index = s - k + 1 + j;
        if (index < 0 || index >= count()) return false;
        sum += m_points[std::size_t(index)] * values[j];
    }
    out = sum;
    return true;
}

bool ABc_NURBSCurve::evalPoint(double x, WzGePoint3d& out) const
{
    AUXpPoint h;
    if (!evalHomogeneous(x, h) || h.w == 0.0) return false;
    out = h.cartesian();
    return true;
}

bool ABc_NURBSCurve::homogeneousDerivatives(double x, int k, WzGeVector3d* pDers, double* pWeightDers) const
{
    if (isEmpty() || k < 0) return false;
    for (int i = 0; i <= k; ++i)
    {
        pDers[i] = WzGeVector3d(0.0, 0.0, 0.0);
        pWeightDers[i] = 0.0;
    }
    const int ord = order();
    // Derivatives above the degree vanish, so their entries keep the zeros set above. Both output
    // arrays need room for the k + 1 entries of the caller's k.
    k = std::min(k, ord - 1);
    std::vector<double> table(std::size_t(ord * ord));
    const int s = m_basis.basisDerivatives(x, k, table.data());
    if (s < 0) return false;
    for (int i = 0; i <= k; ++i)
        for (int j = 0; j < ord; ++j)
        {
            const int index = s - ord + 1 + j;
            if (index < 0 || index >= count()) return false;
            const AUXpPoint& p = m_points[std::size_t(index)];
            const double d = table[std::size_t(i * ord + j)];
            pDers[i] += WzGeVector3d(p.x, p.y, p.z) * d;
            pWeightDers[i] += p.w * d;
        }
    return true;
}

// The limit of 4 matches the binomial table and the local arrays of five entries; pDers needs k +
// 1 entries, as the point itself comes first.
bool ABc_NURBSCurve::derivatives(double x, int k, WzGeVector3d* pDers) const
{
    if (k < 1 || k > 4) return false;
    static constexpr double kBinomial[5][5] = {
        {1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 2, 1, 0, 0}, {1, 3, 3, 1, 0}, {1, 4, 6, 4, 1}};
    WzGeVector3d a[5];
    double w[5];
    if (!homogeneousDerivatives(x, k, a, w) || w[0] == 0.0) return false;
    for (int i = 0; i <= k; ++i)
    {
        WzGeVector3d v = a[i];
        // Quotient rule for A / w: the second derivative is (A2 - 2 w1 C1 - w2 C0) / w0. It reads
        // the lower derivatives already in pDers, so i has to rise.
        for (int m = 1; m <= i; ++m) v -= pDers[i - m] * (kBinomial[i][m] * w[m]);
        pDers[i] = v / w[0];
    }
    return true;
}

WzGeVector3d ABc_NURBSCurve::unitTangent(double x) const
{
    WzGeVector3d ders[2];
    if (!derivatives(x, 1, ders) || ders[1].length() < 1e-6) return WzGeVector3d(0.0, 0.0, 0.0);
    return ders[1].normal();
}

void ABc_NURBSCurve::reverse() noexcept
{
    if (isEmpty()) return;
    std::reverse(m_points.begin(), m_points.end());
    m_basis.reverse();
}

ABc_NURBSCurve ABc_NURBSCurve::bezierDecomposed() const
{
    ABc_NURBSCurve out(*this);
    const int p = order() - 1;
    if (out.isEmpty() || p < 1) return out;
    // Order 3 with knots 0 0 0 0.5 1 1 1 gets 0.5 once more, then the run of two is stepped over
    // and the loop ends with five points. The bound is read anew on each pass because every
    // insertion adds a knot.
    for (int i = out.order(); i < out.knotCount() - out.order();)
    {
        const int m = out.m_basis.multiplicity(i);
        if (m % p == 0)
        {
            i += m;
            continue;
        }
        // The span passed is the last knot of the run, so i still marks the run's start after the
        // insertion.
        const ABc_NURBSCurve next(out, out.knots()[i], i + m - 1);
        if (next.isEmpty()) break;
        out = next;
    }
    return out;
}

double ABc_NURBSCurve::tangentAngleAtKnot(int i) const
{
    const int m = m_basis.multiplicity(i);
    if (m <= 0) return 0.0;
    WzGeVector3d first[2], second[2];
    // i + m is the next distinct knot only when i is the first of its run.
    if (!derivatives(m_basis.knotAt(i), 1, first) || !derivatives(m_basis.knotAt(i + m), 1, second)) return 0.0;
    return first[1].angleTo(second[1]);
}

bool ABc_NURBSCurve::toGeNurbCurve(WzGeNurbCurve3d& out) const
{
    if (isEmpty()) return false;
    const WzGeKnotVector knotVector(knotCount(), knots(), 1e-9);
    WzArray<WzGePoint3d> points;
    WzArray<double> weights;
    for (const AUXpPoint& p : m_points)
    {
        points.append(p.cartesian());
        weights.append(p.w);
    }
    try
    {
        out.set(order() - 1, knotVector, points, weights, false);
    }
    catch (const WzError&)
    {
        // Values the library refuses give no NURBS form.
        return false;
    }
    return true;
}
} // namespace ACIS
