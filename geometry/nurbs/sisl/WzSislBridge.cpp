#include "geometry/nurbs/sisl/WzSislBridge.h"

#include <sisl.h>

#include "geometry/base/WzGeQuadrature.h"
#include "geometry/nurbs/WzGeBSplineAlgorithms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

// Internal SISL routines that sisl.h does not declare.
extern "C" {
// SISL reports its errors by printing them to stderr; library code must stay
// silent, and every caller here checks the status instead. Defining the routine
// here keeps SISL's own printing version out of the link.
void s6err(char*, int, int) {}
}

namespace WzSisl
{

CurvePtr& CurvePtr::operator=(CurvePtr&& o) noexcept
{
    if (this != &o)
    {
        reset(o.m_c);
        o.m_c = nullptr;
    }
    return *this;
}

void CurvePtr::reset(SISLCurve* c) noexcept
{
    if (m_c && m_c != c)
        freeCurve(m_c);
    m_c = c;
}

namespace
{
SISLCurve* mut(const SISLCurve* c) { return const_cast<SISLCurve*>(c); }

bool finite(const double* v, long n)
{
    for (long i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            return false;
    return true;
}

bool validCurve(const SISLCurve* c)
{
    return c && c->ik >= 1 && c->in >= c->ik && c->et && c->ecoef && c->idim >= 1;
}

} // namespace

namespace
{
// The knots of one direction: numCtrl + order finite non-decreasing values
// within kMaxMagnitude, none more often than the order (a basis function would
// be zero everywhere), and the first and the last span of the range not empty:
// SISL's constructors silently drop such a span with its control point, and
// every routine afterwards reads the arrays with the counts given here. Spans
// must stay measurable: a range whose width overflows has no parameter
// arithmetic.
bool validKnots(int numCtrl, int order, const double* knots)
{
    if (order < 2 || order > kMaxOrder || numCtrl < order || numCtrl > kMaxControlPoints || !knots)
        return false;
    const int numKnots = numCtrl + order;
    if (!finite(knots, numKnots))
        return false;
    int run = 1;
    for (int i = 1; i < numKnots; ++i)
    {
        if (knots[i] < knots[i - 1])
            return false;
        run = knots[i] == knots[i - 1] ? run + 1 : 1;
        if (run > order)
            return false;
    }
    if (!(knots[order - 1] < knots[order]) || !(knots[numCtrl - 1] < knots[numCtrl]))
        return false;
    if (!std::isfinite(knots[numKnots - 1] - knots[0]))
        return false;
    for (int i = 0; i < numKnots; ++i)
        if (!(std::fabs(knots[i]) <= kMaxMagnitude))
            return false;
    return true;
}

// Coefficients within kMaxMagnitude and, when rational, weights of at least
// `minWeight`.
bool validCoefficients(const double* coef, long numCtrl, int dim, bool rational, double minWeight)
{
    if (!coef)
        return false;
    const int stride = rational ? dim + 1 : dim;
    const long numCoef = numCtrl * stride;
    for (long i = 0; i < numCoef; ++i)
        if (!(std::fabs(coef[i]) <= kMaxMagnitude))
            return false;
    if (rational)
        for (long i = 0; i < numCtrl; ++i)
            if (!(coef[i * stride + dim] >= minWeight))
                return false;
    return true;
}
} // namespace

bool isValidDefinition(int numCtrl, int order, const double* knots, const double* coef,
                       bool rational, int dim)
{
    if (dim < 1 || dim > 3 || !validKnots(numCtrl, order, knots))
        return false;
    // Magnitudes SISL's arithmetic stays finite with: its basis functions divide
    // knot differences and multiply them into coefficients and weights, and a
    // rational evaluation that overflows fails inside SISL on a path that loses
    // its buffer. No drawing needs values beyond these.
    return validCoefficients(coef, numCtrl, dim, rational, 1.0 / kMaxMagnitude);
}

bool isValidCurve(const SISLCurve* c)
{
    if (!validCurve(c) || c->idim > 3)
        return false;
    const bool rational = isRational(c);
    return isValidDefinition(c->in, c->ik, c->et, rational ? c->rcoef : c->ecoef, rational, c->idim);
}

namespace
{
// A curve SISL made for us is kept only when it passes the same definition check
// as the curves we hand to SISL.
CurvePtr checkedResult(SISLCurve* result, int stat)
{
    CurvePtr owned(result);
    if (stat < 0 || !isValidCurve(owned.get()))
        owned.reset();
    return owned;
}
} // namespace

CurvePtr makeCurve(int numCtrl, int order, const double* knotValues, const double* coef,
                   bool rational, int dim)
{
    if (!isValidDefinition(numCtrl, order, knotValues, coef, rational, dim))
        return CurvePtr();
    return CurvePtr(newCurve(numCtrl, order, const_cast<double*>(knotValues),
                             const_cast<double*>(coef), rational ? 2 : 1, dim, 1));
}

CurvePtr copy(const SISLCurve* c)
{
    // Built anew from the arrays, through the same check as every curve: SISL's own
    // copy writes over the source's coefficients on some curves.
    if (!validCurve(c))
        return CurvePtr();
    const bool rational = isRational(c);
    return makeCurve(c->in, c->ik, c->et, rational ? c->rcoef : c->ecoef, rational, c->idim);
}

int order(const SISLCurve* c) { return c ? c->ik : 0; }
int numControlPoints(const SISLCurve* c) { return c ? c->in : 0; }
int dimension(const SISLCurve* c) { return c ? c->idim : 0; }
bool isRational(const SISLCurve* c) { return c && (c->ikind == 2 || c->ikind == 4) && c->rcoef; }
double* knots(SISLCurve* c) { return c ? c->et : nullptr; }
double* coefficients(SISLCurve* c) { return c ? c->ecoef : nullptr; }
double* homogeneous(SISLCurve* c) { return isRational(c) ? c->rcoef : nullptr; }

namespace
{
// The weight of a rational curve at t (de Boor on the weights alone), in `w`
// of the curve's order.
double weightAt(const SISLCurve* c, double t, double* w)
{
    const int k = c->ik, n = c->in, stride = c->idim + 1;
    int span = k - 1;
    while (span < n - 1 && !(t < c->et[span + 1]))
        ++span;
    for (int j = 0; j < k; ++j)
        w[j] = c->rcoef[static_cast<long>(span - k + 1 + j) * stride + c->idim];
    for (int r = 1; r < k; ++r)
        for (int j = k - 1; j >= r; --j)
        {
            const int i = span - k + 1 + j;
            const double den = c->et[i + k - r] - c->et[i];
            const double a = den > 0.0 ? (t - c->et[i]) / den : 0.0;
            w[j] = (1 - a) * w[j - 1] + a * w[j];
        }
    return w[k - 1];
}

double weightAt(const SISLCurve* c, double t)
{
    if (c->ik <= kMaxOrder)
    {
        double local[kMaxOrder];
        return weightAt(c, t, local);
    }
    std::vector<double> heap(static_cast<std::size_t>(c->ik));
    return weightAt(c, t, heap.data());
}

// The knot span of t in [t_(k-1), t_n]: t_left <= t < t_(left+1), the last
// span for t at the end of the range (which is never empty).
int spanOf(const SISLCurve* c, double t, int hint)
{
    const double* T = c->et;
    const int k = c->ik, n = c->in;
    if (hint >= k - 1 && hint <= n - 1 && T[hint] <= t && (t < T[hint + 1] || hint == n - 1))
        return hint;
    return static_cast<int>(std::upper_bound(T + k, T + n, t) - T) - 1;
}

// The sums of the basis values times the coefficients of the k points from
// `row` on, `Stride` values a point, added in SISL's order.
template <int Stride>
void weightedSum(const double* row, const double* basis, int k, double* sum)
{
    double acc[Stride];
    for (int d = 0; d < Stride; ++d)
        acc[d] = 0.0;
    for (int j = 0; j < k; ++j, row += Stride)
        for (int d = 0; d < Stride; ++d)
            acc[d] += row[d] * basis[j];
    for (int d = 0; d < Stride; ++d)
        sum[d] = acc[d];
}

// The point at t, bit for bit what SISL's evaluation gives (the same basis
// recursion, sums and division in the same order) without its buffers: the
// curves are sampled point by point, and SISL's general path with derivatives
// cost many times the arithmetic. False where SISL would treat the weight
// specially; the caller then asks SISL.
bool pointInRange(const SISLCurve* c, double t, int* hint, double* out)
{
    const int k = c->ik, dim = c->idim;
    if (k > kMaxOrder || dim < 1 || dim > 3)
        return false;
    const bool rational = isRational(c);
    const int stride = rational ? dim + 1 : dim;
    const double* T = c->et;
    const int left = spanOf(c, t, *hint);
    double basis[kMaxOrder];
    basis[0] = 1.0;
    for (int j = 1; j < k; ++j)
    {
        double saved = 0.0;
        for (int i = 0; i < j; ++i)
        {
            const double lo = T[left + i + 1 - j], hi = T[left + i + 1];
            const double b = basis[i];
            const double w = (hi - t) * (1.0 / (hi - lo));
            basis[i] = saved + w * b;
            saved = (1.0 - w) * b;
        }
        basis[j] = saved;
    }
    double sum[4];
    const double* row = (rational ? c->rcoef : c->ecoef) + static_cast<long>(left - k + 1) * stride;
    switch (stride)
    {
    case 1: weightedSum<1>(row, basis, k, sum); break;
    case 2: weightedSum<2>(row, basis, k, sum); break;
    case 3: weightedSum<3>(row, basis, k, sum); break;
    default: weightedSum<4>(row, basis, k, sum); break;
    }
    if (rational)
    {
        const double w = sum[dim];
        if (!(w >= 1e-8))
            return false;
        for (int d = 0; d < dim; ++d)
            out[d] = sum[d] / w;
    }
    else
        for (int d = 0; d < dim; ++d)
            out[d] = sum[d];
    *hint = left;
    return true;
}

// SISL's evaluation, only inside the curve's range: outside it SISL fails, and on
// that path it loses the buffer it takes for high orders.
bool evalInRange(const SISLCurve* c, int numDerivs, double t, int* hint, double* out)
{
    if (!(t >= c->et[c->ik - 1] && t <= c->et[c->in]))
        return false;
    int stat = 0;
    // SISL takes a weight within 1e-15 of zero for zero and divides by 1 instead: a
    // curve whose weights reach that low is evaluated with all its homogeneous
    // coefficients scaled so the weight at t is 1 (the same curve).
    if (isRational(c))
    {
        const double w = weightAt(c, t);
        if (w > 0.0 && w < 1e-8)
        {
            const long count = static_cast<long>(c->in) * (c->idim + 1);
            std::vector<double> scaled(c->rcoef, c->rcoef + count);
            for (double& v : scaled)
                v /= w;
            CurvePtr tmp(newCurve(c->in, c->ik, c->et, scaled.data(), 2, c->idim, 1));
            if (!tmp)
                return false;
            int localHint = 0;
            s1221(tmp.get(), numDerivs, t, &localHint, out, &stat);
            if (stat < 0)
                return false;
            for (int i = 0; i < (numDerivs + 1) * c->idim; ++i)
                if (!std::isfinite(out[i]))
                    return false;
            return true;
        }
    }
    if (numDerivs == 0 && pointInRange(c, t, hint, out))
        return true;
    s1221(mut(c), numDerivs, t, hint, out, &stat);
    return stat >= 0;
}
} // namespace

bool evaluate(const SISLCurve* c, int numDerivs, double t, int* spanHint, double* out)
{
    if (!validCurve(c) || numDerivs < 0 || numDerivs > kMaxDerivatives || !std::isfinite(t) ||
        !out)
        return false;
    int hint = spanHint ? *spanHint : 0;
    const bool ok = evalInRange(c, numDerivs, t, &hint, out);
    if (spanHint)
        *spanHint = hint;
    return ok;
}

bool paramRange(const SISLCurve* c, double* start, double* end)
{
    if (!validCurve(c))
        return false;
    // Read from the knot vector: SISL's own query checks every knot first, which
    // made each point evaluation cost as much as the whole curve. Every curve
    // here passed the definition check when it was made.
    const double a = c->et[c->ik - 1], b = c->et[c->in];
    if (!std::isfinite(a) || !std::isfinite(b) || !(a < b))
        return false;
    *start = a;
    *end = b;
    return true;
}

int closedTest(const SISLCurve* c, double tol)
{
    if (!validCurve(c) || !std::isfinite(tol))
        return -1;
    int stat = 0;
    s1364(mut(c), tol, &stat);
    if (stat < 0)
        return -1;
    // 2 means closed with a periodic seam, which is closed too.
    return stat >= 1 ? 1 : 0;
}

CurvePtr line(const double* p0, const double* p1, int dim, double startParam)
{
    if (dim < 1 || dim > 3 || !finite(p0, dim) || !finite(p1, dim) || !std::isfinite(startParam))
        return CurvePtr();
    double endParam = 0.0;
    SISLCurve* result = nullptr;
    int stat = 0;
    s1602(const_cast<double*>(p0), const_cast<double*>(p1), 2, dim, startParam, &endParam,
          &result, &stat);
    return checkedResult(result, stat);
}

namespace
{
// Boehm's insertion of one knot u in [T[p], T[n]] into knots T and coefficients P
// (stride values per control point).
void insertOneKnot(std::vector<double>& T, std::vector<double>& P, int k, int stride, double u)
{
    const int p = k - 1;
    const int n = static_cast<int>(P.size()) / stride;
    int r = n - 1;
    if (u < T[n])
        r = static_cast<int>(std::upper_bound(T.begin() + p, T.begin() + n, u) - T.begin()) - 1;
    std::vector<double> Q(std::size_t(n + 1) * stride);
    for (int i = 0; i <= n; ++i)
    {
        double* q = Q.data() + std::size_t(i) * stride;
        if (i <= r - p)
            std::copy_n(P.data() + std::size_t(i) * stride, stride, q);
        else if (i >= r + 1)
            std::copy_n(P.data() + std::size_t(i - 1) * stride, stride, q);
        else
        {
            const double den = T[i + p] - T[i];
            const double alpha = den > 0.0 ? (u - T[i]) / den : 0.0;
            for (int d = 0; d < stride; ++d)
                q[d] = alpha * P[std::size_t(i) * stride + d] + (1.0 - alpha) * P[std::size_t(i - 1) * stride + d];
        }
    }
    T.insert(T.begin() + r + 1, u);
    P.swap(Q);
}
} // namespace

namespace
{
struct Coefficients
{
    std::vector<double> T;
    std::vector<double> P;
    int k = 0;
    int stride = 0;
    int dim = 0;
    bool rational = false;

    explicit Coefficients(const SISLCurve* c)
        : T(c->et, c->et + c->in + c->ik), k(c->ik), dim(c->idim), rational(isRational(c))
    {
        stride = rational ? dim + 1 : dim;
        const double* coef = rational ? c->rcoef : c->ecoef;
        P.assign(coef, coef + std::size_t(c->in) * stride);
    }
    int n() const { return static_cast<int>(P.size()) / stride; }
    int multiplicity(double u) const { return static_cast<int>(std::count(T.begin(), T.end(), u)); }
};

// The part of the curve over [a, b] (inside its range) with clamped end knots.
CurvePtr subCurve(const SISLCurve* c, double a, double b)
{
    if (!validCurve(c) || !std::isfinite(a) || !std::isfinite(b))
        return CurvePtr();
    Coefficients cf(c);
    const int k = cf.k;
    const int p = k - 1;
    if (!(cf.T[p] <= a && a < b && b <= cf.T[cf.n()]))
        return CurvePtr();
    // Multiplicity p at both ends: the curve passes through a control point there.
    for (double u : {a, b})
        for (int i = cf.multiplicity(u); i < p; ++i)
            insertOneKnot(cf.T, cf.P, k, cf.stride, u);
    const int n2 = cf.n();
    int lastA = -1, firstB = -1;
    for (int i = 0; i < n2 + k; ++i)
    {
        if (cf.T[i] == a)
            lastA = i;
        if (cf.T[i] == b && firstB < 0)
            firstB = i;
    }
    const int s = lastA - p + 1;
    const int e = firstB;
    if (lastA < 0 || firstB < 0 || s < 1 || e > n2 || e - s + 1 < k || e + p - 1 >= n2 + k)
        return CurvePtr();
    std::vector<double> knotsOut;
    knotsOut.push_back(a);
    knotsOut.insert(knotsOut.end(), cf.T.begin() + s, cf.T.begin() + e + p);
    knotsOut.push_back(b);
    return makeCurve(e - s + 1, k, knotsOut.data(), cf.P.data() + std::size_t(s - 1) * cf.stride,
                     cf.rational, cf.dim);
}
} // namespace

CurvePtr clampToRange(const SISLCurve* c)
{
    if (!validCurve(c))
        return CurvePtr();
    return subCurve(c, c->et[c->ik - 1], c->et[c->in]);
}

bool split(const SISLCurve* c, double t, CurvePtr& first, CurvePtr& second)
{
    first.reset();
    second.reset();
    double start = 0.0, end = 0.0;
    if (!paramRange(c, &start, &end) || !std::isfinite(t) || t < start || t > end)
        return false;
    // SISL's own subdivision copies overlapping memory on some knot layouts; the
    // pieces are cut out of the knot-refined curve instead.
    if (t > start)
    {
        first = subCurve(c, start, t);
        if (!first)
            return false;
    }
    if (t < end)
    {
        second = subCurve(c, t, end);
        if (!second)
        {
            first.reset();
            return false;
        }
    }
    return true;
}

CurvePtr joinEndToStart(const SISLCurve* a, const SISLCurve* b)
{
    if (!validCurve(a) || !validCurve(b) || a->idim != b->idim)
        return CurvePtr();
    SISLCurve* result = nullptr;
    int stat = 0;
    s1715(mut(a), mut(b), 1, 0, &result, &stat);
    return checkedResult(result, stat);
}

CurvePtr raiseOrder(const SISLCurve* c, int newOrder)
{
    if (!isValidCurve(c) || newOrder < c->ik || newOrder > kMaxOrder)
        return CurvePtr();
    // Our own elevation (Bezier pieces raised and joined again by exact knot
    // removal): SISL's copies overlapping memory on some knot vectors.
    Coefficients cf(c);
    if (newOrder == cf.k)
        return copy(c);
    std::vector<double> knotsOut, coefOut;
    if (!WzGeBSpline::elevateDegree(cf.T, cf.P, cf.k, cf.stride, newOrder - cf.k, knotsOut, coefOut))
        return CurvePtr();
    return makeCurve(static_cast<int>(coefOut.size()) / cf.stride, newOrder, knotsOut.data(),
                     coefOut.data(), cf.rational, cf.dim);
}

CurvePtr insertKnot(const SISLCurve* c, double t)
{
    double start = 0.0, end = 0.0;
    if (!paramRange(c, &start, &end) || !std::isfinite(t) || t < start || t > end)
        return CurvePtr();
    // Boehm's insertion (SISL's copies overlapping memory at existing knots). A knot
    // already present order times cannot take another copy; the curve stays as it is.
    Coefficients cf(c);
    if (cf.multiplicity(t) < cf.k)
        insertOneKnot(cf.T, cf.P, cf.k, cf.stride, t);
    return makeCurve(cf.n(), cf.k, cf.T.data(), cf.P.data(), cf.rational, cf.dim);
}

bool reverse(SISLCurve* c)
{
    if (!validCurve(c))
        return false;
    s1706(c);
    return true;
}

bool length(const SISLCurve* c, double tol, double* len)
{
    // Our own integration of the speed, knot span by knot span. (SISL's length
    // routine reads outside its arrays for very short knot spans.)
    if (!validCurve(c) || c->idim > 3 || !std::isfinite(tol) || !len)
        return false;
    const int p = c->ik - 1;
    const double* T = c->et;
    if (!(T[c->in] > T[p]))
        return false;
    const int dim = c->idim;
    int hint = 0;
    auto speed = [c, dim, &hint](double t, double& v) {
        double out[2 * 3];
        if (!evalInRange(c, 1, t, &hint, out))
            return false;
        double sq = 0.0;
        for (int d = 0; d < dim; ++d)
            sq += out[dim + d] * out[dim + d];
        v = std::sqrt(sq);
        return true;
    };
    return wzGeIntegrate(speed, T + p, c->in - p + 1, tol, *len);
}

int degenerateTest(const SISLCurve* c, double tol)
{
    if (!validCurve(c) || !std::isfinite(tol))
        return -1;
    int degenerate = 0;
    int stat = 0;
    s1451(mut(c), tol, &degenerate, &stat);
    if (stat < 0)
        return -1;
    return degenerate ? 1 : 0;
}

CurvePtr approximateCubic(const SISLCurve* c, double tol, int maxDepth)
{
    // Hermite cubics on the knot spans, halved until each is within tol of the curve.
    // (SISL's own approximation copies overlapping memory.)
    if (!validCurve(c) || c->idim > 3 || !(tol > 0.0) || maxDepth < 0 || maxDepth > 20)
        return CurvePtr();
    const int dim = c->idim;
    const int p = c->ik - 1;
    struct Piece
    {
        double a, b;
        double B[4][3];
        double startDeriv[3], endDeriv[3];
    };
    std::vector<Piece> pieces;
    constexpr std::size_t kMaxPieces = 1 << 14;
    bool ok = true;
    auto eval = [&](const SISLCurve* curve, double t, double* point, double* deriv) {
        double out[6] = {0, 0, 0, 0, 0, 0};
        int hint = 0;
        if (!evaluate(curve, 1, t, &hint, out))
            return false;
        for (int d = 0; d < dim; ++d)
        {
            point[d] = out[d];
            deriv[d] = out[dim + d];
        }
        return true;
    };
    // Recursion depth is bounded by maxDepth.
    auto approx = [&](auto& self, const SISLCurve* span, double a, double b, int depth) -> void {
        if (!ok)
            return;
        Piece piece{a, b, {}, {}, {}};
        double pa[3] = {0, 0, 0}, pb[3] = {0, 0, 0};
        if (!eval(span, a, pa, piece.startDeriv) || !eval(span, b, pb, piece.endDeriv))
        {
            ok = false;
            return;
        }
        const double h = (b - a) / 3.0;
        for (int d = 0; d < 3; ++d)
        {
            piece.B[0][d] = pa[d];
            piece.B[1][d] = pa[d] + h * piece.startDeriv[d];
            piece.B[2][d] = pb[d] - h * piece.endDeriv[d];
            piece.B[3][d] = pb[d];
        }
        bool within = true;
        for (int i = 1; i < 8 && within; ++i)
        {
            const double u = i / 8.0, v = 1.0 - u;
            const double w[4] = {v * v * v, 3 * v * v * u, 3 * v * u * u, u * u * u};
            double point[3] = {0, 0, 0}, deriv[3];
            if (!eval(span, a + (b - a) * u, point, deriv))
            {
                ok = false;
                return;
            }
            double dist2 = 0.0;
            for (int d = 0; d < dim; ++d)
            {
                const double bd = w[0] * piece.B[0][d] + w[1] * piece.B[1][d] + w[2] * piece.B[2][d] + w[3] * piece.B[3][d];
                dist2 += (bd - point[d]) * (bd - point[d]);
            }
            within = dist2 <= tol * tol;
        }
        if (within)
        {
            if (pieces.size() >= kMaxPieces)
                ok = false;
            else
                pieces.push_back(piece);
            return;
        }
        if (depth >= maxDepth)
        {
            ok = false;
            return;
        }
        const double m = (a + b) / 2.0;
        self(self, span, a, m, depth + 1);
        self(self, span, m, b, depth + 1);
    };
    const double* T = c->et;
    for (int i = p; i < c->in && ok; ++i)
    {
        if (!(T[i + 1] > T[i]))
            continue;
        // Each span on its own, so that its end derivatives are its own one-sided ones.
        CurvePtr span = subCurve(c, T[i], T[i + 1]);
        if (!span)
            return CurvePtr();
        approx(approx, span.get(), T[i], T[i + 1], 0);
    }
    if (!ok || pieces.empty())
        return CurvePtr();

    std::vector<double> knotsOut(4, pieces.front().a);
    std::vector<double> coef;
    auto push = [&](const double* v) { coef.insert(coef.end(), v, v + dim); };
    push(pieces.front().B[0]);
    push(pieces.front().B[1]);
    for (std::size_t j = 0; j + 1 < pieces.size(); ++j)
    {
        const Piece& prev = pieces[j];
        const Piece& next = pieces[j + 1];
        double diff = 0.0, size = 1.0;
        for (int d = 0; d < dim; ++d)
        {
            diff = std::max(diff, std::fabs(prev.endDeriv[d] - next.startDeriv[d]));
            size = std::max(size, std::fabs(prev.endDeriv[d]));
        }
        const bool smooth = diff <= 1e-9 * size;
        knotsOut.insert(knotsOut.end(), smooth ? 2 : 3, prev.b);
        push(prev.B[2]);
        if (!smooth)
            push(prev.B[3]);
        push(next.B[1]);
    }
    push(pieces.back().B[2]);
    push(pieces.back().B[3]);
    knotsOut.insert(knotsOut.end(), 4, pieces.back().b);
    return makeCurve(static_cast<int>(coef.size()) / dim, 4, knotsOut.data(), coef.data(), false, dim);
}

bool area(const SISLCurve* c, const double* point, int dim, double tol, double* result)
{
    if (!validCurve(c) || dim != 2 || c->idim != 2 || !finite(point, dim) || !std::isfinite(tol))
        return false;
    // Half the integral of (C - point) x C' over every knot span. (SISL's area
    // routine subdivides through a path that copies overlapping memory.)
    const int p = c->ik - 1;
    int hint = 0;
    auto moment = [c, point, &hint](double t, double& v) {
        double out[4];
        if (!evalInRange(c, 1, t, &hint, out))
            return false;
        v = (out[0] - point[0]) * out[3] - (out[1] - point[1]) * out[2];
        return true;
    };
    double sum = 0.0;
    if (!wzGeIntegrate(moment, c->et + p, c->in - p + 1, std::max(tol, 0.0) * 2.0, sum))
        return false;
    *result = sum / 2.0;
    return true;
}

bool intersectLine2d(const SISLCurve* c, const double* point, const double* normal, double tol,
                     std::vector<double>& params)
{
    params.clear();
    if (!isValidCurve(c) || c->idim != 2 || !finite(point, 2) || !finite(normal, 2) ||
        !std::isfinite(tol))
        return false;
    const double len = std::hypot(normal[0], normal[1]);
    if (!(len > 0.0) || !std::isfinite(len))
        return false;
    // The zeros of the signed distance to the line, times the weight: one scalar
    // spline on the curve's knots. (SISL's line intersection loses memory on some
    // curves.) The tolerance is scaled by the smallest weight, so that a stretch
    // within it is within tol of the line.
    const Coefficients cf(c);
    const int n = cf.n();
    std::vector<double> g(static_cast<std::size_t>(n));
    double minWeight = cf.rational ? std::numeric_limits<double>::infinity() : 1.0;
    for (int i = 0; i < n; ++i)
    {
        const double* v = cf.P.data() + std::size_t(i) * cf.stride;
        const double w = cf.rational ? v[2] : 1.0;
        minWeight = std::min(minWeight, w);
        g[i] = ((v[0] - w * point[0]) * normal[0] + (v[1] - w * point[1]) * normal[1]) / len;
        if (!std::isfinite(g[i]))
            return false;
    }
    return WzGeBSpline::splineZeros(cf.T.data(), g.data(), n, cf.k, std::max(tol, 0.0) * minWeight, params);
}

bool intersectCurves(const SISLCurve* a, const SISLCurve* b, double tol, CurveIntersections& result)
{
    result = CurveIntersections();
    if (!isValidCurve(a) || !isValidCurve(b) || a->idim != b->idim || !std::isfinite(tol) || tol < 0.0)
        return false;
    // Our own subdivision of both curves' Bezier pieces, confirmed on the exact
    // curves: SISL's curve intersection reads outside its arrays on some pairs.
    const Coefficients ca(a), cb(b);
    auto curve = [](const SISLCurve* c, const Coefficients& cf) {
        WzGeBSpline::Curve out;
        out.knots = cf.T.data();
        out.coef = cf.P.data();
        out.numCtrl = cf.n();
        out.order = cf.k;
        out.dim = cf.dim;
        out.rational = cf.rational;
        out.eval = [c, dim = cf.dim](double t, double* point, double* deriv) {
            double values[6];
            int hint = 0;
            if (!evalInRange(c, 1, t, &hint, values) || !finite(values, 2 * dim))
                return false;
            std::copy_n(values, dim, point);
            std::copy_n(values + dim, dim, deriv);
            return true;
        };
        return out;
    };
    WzGeBSpline::Meetings found;
    if (!WzGeBSpline::curveIntersections(curve(a, ca), curve(b, cb), tol, found))
        return false;
    result.pointsOnA = std::move(found.pointsOnA);
    result.pointsOnB = std::move(found.pointsOnB);
    result.overlapsOnA = std::move(found.overlapsOnA);
    result.overlapsOnB = std::move(found.overlapsOnB);
    return true;
}

// ---------------------------------------------------------------------------
// Surfaces

SurfacePtr& SurfacePtr::operator=(SurfacePtr&& o) noexcept
{
    if (this != &o)
    {
        reset(o.m_s);
        o.m_s = nullptr;
    }
    return *this;
}

void SurfacePtr::reset(SISLSurf* s) noexcept
{
    if (m_s && m_s != s)
        freeSurf(m_s);
    m_s = s;
}

namespace
{
SISLSurf* mut(const SISLSurf* s) { return const_cast<SISLSurf*>(s); }

bool validSurface(const SISLSurf* s)
{
    return s && s->idim == 3 && s->ik1 >= 2 && s->ik2 >= 2 && s->in1 >= s->ik1 && s->in2 >= s->ik2 &&
           s->et1 && s->et2 && s->ecoef && (!isRational(s) || s->rcoef);
}

// Inside both parameter ranges (SISL fails outside them).
bool inSurfaceRange(const SISLSurf* s, double u, double v)
{
    return u >= s->et1[s->ik1 - 1] && u <= s->et1[s->in1] && v >= s->et2[s->ik2 - 1] && v <= s->et2[s->in2];
}
} // namespace

bool isValidSurfaceDefinition(int numU, int numV, int orderU, int orderV, const double* knotsU,
                              const double* knotsV, const double* coef, bool rational)
{
    if (!validKnots(numU, orderU, knotsU) || !validKnots(numV, orderV, knotsV))
        return false;
    const long numCtrl = static_cast<long>(numU) * numV;
    if (numCtrl > kMaxControlPoints)
        return false;
    return validCoefficients(coef, numCtrl, 3, rational, kMinSurfaceWeight);
}

SurfacePtr makeSurface(int numU, int numV, int orderU, int orderV, const double* knotValuesU,
                       const double* knotValuesV, const double* coef, bool rational)
{
    if (!isValidSurfaceDefinition(numU, numV, orderU, orderV, knotValuesU, knotValuesV, coef, rational))
        return SurfacePtr();
    SurfacePtr made(newSurf(numU, numV, orderU, orderV, const_cast<double*>(knotValuesU),
                            const_cast<double*>(knotValuesV), const_cast<double*>(coef), rational ? 2 : 1, 3, 1));
    // The counts read back must be the ones given: every array here is sized by them.
    if (made && (!validSurface(made.get()) || made.get()->in1 != numU || made.get()->in2 != numV))
        made.reset();
    return made;
}

SurfacePtr copy(const SISLSurf* s)
{
    // Built anew through the same check, as for curves.
    if (!validSurface(s))
        return SurfacePtr();
    const bool rational = isRational(s);
    return makeSurface(s->in1, s->in2, s->ik1, s->ik2, s->et1, s->et2, rational ? s->rcoef : s->ecoef, rational);
}

int orderU(const SISLSurf* s) { return s ? s->ik1 : 0; }
int orderV(const SISLSurf* s) { return s ? s->ik2 : 0; }
int numControlPointsU(const SISLSurf* s) { return s ? s->in1 : 0; }
int numControlPointsV(const SISLSurf* s) { return s ? s->in2 : 0; }
bool isRational(const SISLSurf* s) { return s && (s->ikind == 2 || s->ikind == 4) && s->rcoef; }
const double* knotsU(const SISLSurf* s) { return s ? s->et1 : nullptr; }
const double* knotsV(const SISLSurf* s) { return s ? s->et2 : nullptr; }
const double* coefficients(const SISLSurf* s) { return s ? s->ecoef : nullptr; }
const double* homogeneous(const SISLSurf* s) { return isRational(s) ? s->rcoef : nullptr; }

bool surfaceRange(const SISLSurf* s, double* u0, double* u1, double* v0, double* v1)
{
    if (!validSurface(s))
        return false;
    // Read from the knots: every surface here passed the definition check, and
    // SISL's own query checks every knot again on each call.
    *u0 = s->et1[s->ik1 - 1];
    *u1 = s->et1[s->in1];
    *v0 = s->et2[s->ik2 - 1];
    *v1 = s->et2[s->in2];
    return true;
}

bool evaluate(const SISLSurf* s, int numDerivs, double u, double v, double* out, double* normal)
{
    if (!validSurface(s) || numDerivs < 0 || numDerivs > kMaxDerivatives || !out || !normal ||
        !std::isfinite(u) || !std::isfinite(v) || !inSurfaceRange(s, u, v))
        return false;
    const double param[2] = {u, v};
    int left1 = 0, left2 = 0, stat = 0;
    s1421(mut(s), numDerivs, const_cast<double*>(param), &left1, &left2, out, normal, &stat);
    if (stat < 0)
        return false;
    const long count = 3L * (numDerivs + 1) * (numDerivs + 2) / 2;
    if (numDerivs == 0)
    {
        // s1421 leaves the normal alone without first derivatives: what the
        // caller's buffer held must not decide the answer.
        normal[0] = normal[1] = normal[2] = 0.0;
        return finite(out, count);
    }
    return finite(out, count) && finite(normal, 3);
}

namespace
{
// Every Cartesian coordinate of the net within `bound`.
bool surfaceNetWithin(const SISLSurf* s, double bound)
{
    const long numCoef = 3L * s->in1 * s->in2;
    for (long i = 0; i < numCoef; ++i)
        if (!(std::fabs(s->ecoef[i]) <= bound))
            return false;
    return true;
}
} // namespace

double surfaceWeightRatio(const SISLSurf* s)
{
    if (!validSurface(s) || !isRational(s))
        return 1.0;
    const long count = static_cast<long>(s->in1) * s->in2;
    double lo = s->rcoef[3], hi = s->rcoef[3];
    for (long i = 1; i < count; ++i)
    {
        lo = std::min(lo, s->rcoef[4 * i + 3]);
        hi = std::max(hi, s->rcoef[4 * i + 3]);
    }
    return hi / lo;
}

bool closestPointLocal(const SISLSurf* s, const double* point, double tol, double* param, double* dist)
{
    if (!validSurface(s) || !point || !param || !dist || !finite(point, 3) || !(tol > 0.0) ||
        !std::isfinite(tol))
        return false;
    // Distances of points this far out overflow SISL's squares and products
    // of them, and the search fails losing its work arrays.
    for (int d = 0; d < 3; ++d)
        if (!(std::fabs(point[d]) <= kMaxLocalSearchMagnitude))
            return false;
    if (!surfaceNetWithin(s, kMaxLocalSearchMagnitude))
        return false;
    double found[2] = {0.0, 0.0};
    double distance = 0.0;
    int stat = 0;
    s1958(mut(s), const_cast<double*>(point), 3, 0.0, tol, found, &distance, &stat);
    if (stat < 0 || !finite(found, 2) || !std::isfinite(distance) || !inSurfaceRange(s, found[0], found[1]))
        return false;
    param[0] = found[0];
    param[1] = found[1];
    *dist = distance;
    return true;
}

bool closestPointsGlobal(const SISLSurf* s, const double* point, double tol, SurfaceClosestPoints& result)
{
    result = SurfaceClosestPoints();
    if (!validSurface(s) || !point || !finite(point, 3) || !(tol > 0.0) || !std::isfinite(tol) ||
        !(surfaceWeightRatio(s) <= kMaxGlobalSearchWeightRatio))
        return false;
    for (int d = 0; d < 3; ++d)
        if (!(std::fabs(point[d]) <= kMaxGlobalSearchMagnitude))
            return false;
    if (!surfaceNetWithin(s, kMaxGlobalSearchMagnitude))
        return false;
    int numPoints = 0, numCurves = 0, stat = 0;
    double* params = nullptr;
    SISLIntcurve** curves = nullptr;
    s1954(mut(s), const_cast<double*>(point), 3, 0.0, tol, &numPoints, &params, &numCurves, &curves, &stat);
    bool ok = stat >= 0;
    if (ok && params)
        for (int i = 0; i < numPoints; ++i)
            if (finite(params + 2 * i, 2) && inSurfaceRange(s, params[2 * i], params[2 * i + 1]))
                result.points.insert(result.points.end(), params + 2 * i, params + 2 * i + 2);
    if (ok && curves)
        for (int i = 0; i < numCurves; ++i)
        {
            const SISLIntcurve* ic = curves[i];
            if (ic && ic->ipoint > 0 && ic->ipar1 == 2 && ic->epar1 && finite(ic->epar1, 2) &&
                inSurfaceRange(s, ic->epar1[0], ic->epar1[1]))
                result.curveStarts.insert(result.curveStarts.end(), ic->epar1, ic->epar1 + 2);
        }
    if (params)
        std::free(params);
    if (curves)
        freeIntcrvlist(curves, numCurves);
    if (!ok)
        result = SurfaceClosestPoints();
    return ok;
}

CurvePtr isoCurve(const SISLSurf* s, double param, int direction)
{
    if (!validSurface(s) || (direction != 1 && direction != 2) || !std::isfinite(param))
        return CurvePtr();
    const bool alongFirst = direction == 1;
    const double lo = alongFirst ? s->et1[s->ik1 - 1] : s->et2[s->ik2 - 1];
    const double hi = alongFirst ? s->et1[s->in1] : s->et2[s->in2];
    if (!(param >= lo && param <= hi))
        return CurvePtr();
    SISLCurve* result = nullptr;
    int stat = 0;
    s1439(mut(s), param, direction, &result, &stat);
    return checkedResult(result, stat);
}

} // namespace WzSisl
