#include "geometry/nurbs/WzGeBSplineAlgorithms.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>

namespace WzGeBSpline
{

void bezierOfSpan(const double* T, const double* P, int k, int stride, int j, double* out)
{
    const int p = k - 1;
    const double a = T[j], b = T[j + 1];
    std::vector<double> d(std::size_t(k) * stride);
    for (int l = 0; l <= p; ++l)
    {
        // de Boor's recurrence with the arguments a (p - l times), then b (l times):
        // the blossom F(a, .., a, b, .., b). Every argument lies in the span, so every
        // weight is in [0, 1].
        std::copy_n(P + std::size_t(j - p) * stride, d.size(), d.begin());
        for (int r = 1; r <= p; ++r)
        {
            const double u = r <= p - l ? a : b;
            for (int i = p; i >= r; --i)
            {
                const double lo = T[j - p + i];
                const double alpha = (u - lo) / (T[j + 1 + i - r] - lo);
                double* di = d.data() + std::size_t(i) * stride;
                const double* dPrev = di - stride;
                for (int s = 0; s < stride; ++s)
                    di[s] = (1.0 - alpha) * dPrev[s] + alpha * di[s];
            }
        }
        std::copy_n(d.data() + std::size_t(p) * stride, stride, out + std::size_t(l) * stride);
    }
}

namespace
{
// Removes one copy of the knot K[r] (its last copy; s copies in all) from a curve of
// degree q whose shape allows it. The control points that change are computed
// both from the left and from the right; each takes the side whose recurrence
// magnifies rounding less (a short span next to the knot makes one side's divisors
// tiny).
void removeKnotOnce(std::vector<double>& K, std::vector<double>& Q, int stride, int q, int r)
{
    const double u = K[r];
    int s = 1;
    while (r - s >= 0 && K[r - s] == u)
        ++s;
    // Knots without the removed copy.
    auto V = [&K, r](int i) { return i < r ? K[i] : K[i + 1]; };
    const int a = r - q, b = r - s;
    auto alpha = [&](int i) { return (u - V(i)) / (V(i + q) - V(i)); };
    const int count = b - a; // control points to compute: a .. b - 1
    if (count > 0)
    {
        std::vector<double> left(std::size_t(count) * stride), right(left.size());
        std::vector<double> gainLeft(count), gainRight(count);
        const double* prev = Q.data() + std::size_t(a - 1) * stride;
        double prevGain = 0.0;
        for (int i = a; i < b; ++i)
        {
            const double al = alpha(i);
            double* out = left.data() + std::size_t(i - a) * stride;
            const double* qi = Q.data() + std::size_t(i) * stride;
            for (int d = 0; d < stride; ++d)
                out[d] = (qi[d] - (1.0 - al) * prev[d]) / al;
            prevGain = gainLeft[i - a] = (1.0 + (1.0 - al) * prevGain) / al;
            prev = out;
        }
        const double* next = Q.data() + std::size_t(b + 1) * stride;
        double nextGain = 0.0;
        for (int i = b; i > a; --i)
        {
            const double al = alpha(i);
            double* out = right.data() + std::size_t(i - 1 - a) * stride;
            const double* qi = Q.data() + std::size_t(i) * stride;
            for (int d = 0; d < stride; ++d)
                out[d] = (qi[d] - al * next[d]) / (1.0 - al);
            nextGain = gainRight[i - 1 - a] = (1.0 + al * nextGain) / (1.0 - al);
            next = out;
        }
        for (int i = 0; i < count; ++i)
        {
            const double* src = (gainLeft[i] <= gainRight[i] ? left : right).data() + std::size_t(i) * stride;
            std::copy_n(src, stride, Q.data() + std::size_t(a + i) * stride);
        }
    }
    Q.erase(Q.begin() + std::ptrdiff_t(b) * stride, Q.begin() + std::ptrdiff_t(b + 1) * stride);
    K.erase(K.begin() + r);
}

double binomial(int n, int k)
{
    double c = 1.0;
    for (int i = 1; i <= k; ++i)
        c = c * (n - k + i) / i;
    return c;
}
} // namespace

bool elevateDegree(const std::vector<double>& T, const std::vector<double>& P, int k, int stride,
                   int t, std::vector<double>& K, std::vector<double>& Q)
{
    K.clear();
    Q.clear();
    if (k < 1 || stride < 1 || t < 1 || P.size() % std::size_t(stride) != 0)
        return false;
    const int n = static_cast<int>(P.size() / std::size_t(stride));
    if (n < k || T.size() != std::size_t(n + k))
        return false;
    const int p = k - 1;
    const int q = p + t;
    // Degree elevation of one Bezier piece: E[i][j] weighs old point j in new point i.
    std::vector<double> E(std::size_t(q + 1) * k, 0.0);
    for (int i = 0; i <= q; ++i)
        for (int j = std::max(0, i - t); j <= std::min(p, i); ++j)
            E[std::size_t(i) * k + j] = binomial(p, j) * binomial(t, i - j) / binomial(q, i);
    std::vector<double> bez(std::size_t(k) * stride), elevated(std::size_t(q + 1) * stride);
    bool first = true;
    for (int j = p; j < n; ++j)
    {
        if (!(T[j] < T[j + 1]))
            continue;
        bezierOfSpan(T.data(), P.data(), k, stride, j, bez.data());
        std::fill(elevated.begin(), elevated.end(), 0.0);
        for (int i = 0; i <= q; ++i)
            for (int jj = std::max(0, i - t); jj <= std::min(p, i); ++jj)
                for (int d = 0; d < stride; ++d)
                    elevated[std::size_t(i) * stride + d] += E[std::size_t(i) * k + jj] * bez[std::size_t(jj) * stride + d];
        if (first)
        {
            K.assign(std::size_t(q + 1), T[j]);
            Q = elevated;
            first = false;
        }
        else
        {
            const double u = T[j];
            const int m = static_cast<int>(std::count(T.begin(), T.end(), u));
            if (m >= k)
                // A break of the curve: both pieces keep their own end points.
                Q.insert(Q.end(), elevated.begin(), elevated.end());
            else
            {
                // The pieces meet: one shared point (the mean of both ends), one copy
                // fewer of the knot.
                K.pop_back();
                double* last = Q.data() + Q.size() - stride;
                for (int d = 0; d < stride; ++d)
                    last[d] = 0.5 * (last[d] + elevated[d]);
                Q.insert(Q.end(), elevated.begin() + stride, elevated.end());
            }
            K.insert(K.end(), std::size_t(q + 1), T[j + 1]);
            // The Bezier junction has multiplicity q; the curve is C^(p - m) there,
            // which multiplicity m + t carries.
            for (int removal = 0; removal < p - m; ++removal)
                removeKnotOnce(K, Q, stride, q, static_cast<int>(K.size()) - (q + 1) - 1);
            continue;
        }
        K.insert(K.end(), std::size_t(q + 1), T[j + 1]);
    }
    if (first)
        return false;
    return K.size() == Q.size() / std::size_t(stride) + std::size_t(q + 1);
}

namespace
{
// De Casteljau at s in [0, 1] of scalar Bezier coefficients.
double bezierValue(const std::vector<double>& c, double s)
{
    std::vector<double> w(c);
    for (std::size_t r = 1; r < w.size(); ++r)
        for (std::size_t i = 0; i + r < w.size(); ++i)
            w[i] = (1.0 - s) * w[i] + s * w[i + 1];
    return w.empty() ? 0.0 : w[0];
}

struct Zero
{
    double a, b;  // parameter stretch (a == b for a root)
    double at;    // its parameter of the smallest |value|
    double value; // |value| there
};

class ZeroFinder
{
public:
    ZeroFinder(double tol) : m_tol(tol) {}

    // Zeros of the Bezier function c on [a, b].
    bool run(const std::vector<double>& c, double a, double b, int depth)
    {
        if (++m_nodes > kMaxNodes)
            return false;
        const auto [lo, hi] = std::minmax_element(c.begin(), c.end());
        if (*lo > m_tol || *hi < -m_tol)
            return true; // the hull keeps off zero
        if (*lo >= -m_tol && *hi <= m_tol)
        {
            add(c, a, b);
            return true;
        }
        int variations = 0;
        double lastSign = 0.0;
        for (double v : c)
            if (v != 0.0)
            {
                const double sign = v > 0.0 ? 1.0 : -1.0;
                if (lastSign != 0.0 && sign != lastSign)
                    ++variations;
                lastSign = sign;
            }
        if (variations == 1 && c.front() * c.back() < 0.0)
        {
            // Exactly one simple root inside: bisection.
            double sLo = 0.0, sHi = 1.0;
            const bool rising = c.front() < 0.0;
            for (int i = 0; i < 200; ++i)
            {
                const double mid = 0.5 * (sLo + sHi);
                if (!(mid > sLo && mid < sHi))
                    break;
                if ((bezierValue(c, mid) < 0.0) == rising)
                    sLo = mid;
                else
                    sHi = mid;
            }
            const double s = 0.5 * (sLo + sHi);
            const double root = a + (b - a) * s;
            m_zeros.push_back({root, root, root, 0.0});
            return true;
        }
        const double mid = 0.5 * (a + b);
        if (depth >= kMaxDepth || !(mid > a && mid < b))
        {
            if (variations > 0 || std::fabs(bezierValue(c, 0.5)) <= m_tol)
                add(c, a, b);
            return true;
        }
        // Halve by de Casteljau.
        const std::size_t d = c.size() - 1;
        std::vector<double> left(c.size()), right(c), w(c);
        left[0] = w[0];
        right[d] = w[d];
        for (std::size_t r = 1; r <= d; ++r)
        {
            for (std::size_t i = 0; i + r <= d; ++i)
                w[i] = 0.5 * (w[i] + w[i + 1]);
            left[r] = w[0];
            right[d - r] = w[d - r];
        }
        return run(left, a, mid, depth + 1) && run(right, mid, b, depth + 1);
    }

    std::vector<Zero>& zeros() { return m_zeros; }

private:
    static constexpr int kMaxNodes = 1 << 15;
    static constexpr int kMaxDepth = 60;

    void add(const std::vector<double>& c, double a, double b)
    {
        const double ends[3] = {std::fabs(c.front()), std::fabs(bezierValue(c, 0.5)), std::fabs(c.back())};
        const double params[3] = {a, 0.5 * (a + b), b};
        const int best = static_cast<int>(std::min_element(ends, ends + 3) - ends);
        m_zeros.push_back({a, b, params[best], ends[best]});
    }

    double m_tol;
    int m_nodes = 0;
    std::vector<Zero> m_zeros;
};
} // namespace

bool splineZeros(const double* T, const double* c, int n, int k, double tol, std::vector<double>& zeros)
{
    zeros.clear();
    if (!T || !c || k < 1 || n < k)
        return false;
    const int p = k - 1;
    ZeroFinder finder(std::isfinite(tol) ? std::max(tol, 0.0) : 0.0);
    std::vector<double> bez(static_cast<std::size_t>(k));
    for (int j = p; j < n; ++j)
    {
        if (!(T[j] < T[j + 1]))
            continue;
        bezierOfSpan(T, c, k, 1, j, bez.data());
        for (double v : bez)
            if (!std::isfinite(v))
                return false;
        if (!finder.run(bez, T[j], T[j + 1], 0))
            return false;
    }
    // Pieces that touch (a zero at a knot found from both spans, a stretch near zero
    // cut into leaves) are one zero.
    // Rounding of the roots found on either side of a knot.
    const double gap = 16.0 * std::numeric_limits<double>::epsilon() *
                       std::max({std::fabs(T[p]), std::fabs(T[n]), T[n] - T[p]});
    std::vector<Zero>& found = finder.zeros();
    std::sort(found.begin(), found.end(), [](const Zero& x, const Zero& y) { return x.a < y.a; });
    for (std::size_t i = 0; i < found.size();)
    {
        Zero z = found[i];
        std::size_t next = i + 1;
        for (; next < found.size() && found[next].a - z.b <= gap; ++next)
        {
            z.b = std::max(z.b, found[next].b);
            if (found[next].value < z.value)
            {
                z.value = found[next].value;
                z.at = found[next].at;
            }
        }
        zeros.push_back(z.at);
        i = next;
    }
    return true;
}

} // namespace WzGeBSpline
