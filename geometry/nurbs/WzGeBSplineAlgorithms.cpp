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

namespace WzGeBSpline
{

namespace
{
// A Bezier piece of a curve over [a, b] (homogeneous coefficients when rational).
struct Piece
{
    std::vector<double> coef;
    double a = 0.0, b = 0.0;
    int depth = 0;
};

struct PieceGeometry
{
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    double first[3] = {0, 0, 0}, last[3] = {0, 0, 0};
    bool flat = false;
};

class Meeter
{
public:
    Meeter(const Curve& a, const Curve& b, double tol) : m_a(a), m_b(b), m_tol(tol), m_dim(a.dim) {}

    bool run(Meetings& out)
    {
        std::vector<Piece> pa, pb;
        if (!pieces(m_a, pa) || !pieces(m_b, pb))
            return false;
        // Pieces count as straight within a thousandth of the curves' size (or the
        // tolerance, when coarser): their chords find the candidates, which the
        // exact curves then confirm within the tolerance.
        double size = 0.0;
        for (const auto* list : {&pa, &pb})
            for (const Piece& p : *list)
            {
                const PieceGeometry g = geometry(p, list == &pa ? m_a : m_b, 0.0);
                double d2 = 0.0;
                for (int d = 0; d < m_dim; ++d)
                    d2 += (g.hi[d] - g.lo[d]) * (g.hi[d] - g.lo[d]);
                size = std::max(size, std::sqrt(d2));
            }
        if (!std::isfinite(size))
            return false;
        m_flat = std::max(m_tol, 1e-3 * size);
        std::vector<std::pair<Piece, Piece>> stack;
        for (const Piece& x : pa)
            for (const Piece& y : pb)
                stack.emplace_back(x, y);
        long work = 0;
        while (!stack.empty())
        {
            if (++work > kMaxWork)
                return false;
            auto [x, y] = std::move(stack.back());
            stack.pop_back();
            const PieceGeometry gx = geometry(x, m_a, m_flat), gy = geometry(y, m_b, m_flat);
            bool apart = false;
            for (int d = 0; d < m_dim; ++d)
                apart = apart || gx.lo[d] > gy.hi[d] + m_tol || gy.lo[d] > gx.hi[d] + m_tol;
            if (apart)
                continue;
            const bool xDone = gx.flat || x.depth >= kMaxDepth, yDone = gy.flat || y.depth >= kMaxDepth;
            if (xDone && yDone)
            {
                flatPair(x, gx, y, gy);
                continue;
            }
            // Halve the piece that is not yet straight (the larger when both are not).
            const bool splitX = !xDone && (yDone || diagonal(gx) >= diagonal(gy));
            Piece& s = splitX ? x : y;
            Piece left, right;
            halve(s, splitX ? m_a : m_b, left, right);
            if (splitX)
            {
                stack.emplace_back(left, y);
                stack.emplace_back(right, y);
            }
            else
            {
                stack.emplace_back(x, left);
                stack.emplace_back(x, right);
            }
        }
        finish(out);
        return true;
    }

private:
    static constexpr long kMaxWork = 1 << 15;
    static constexpr int kMaxDepth = 50;

    struct Stretch
    {
        double s0, s1, t0, t1;
    };

    bool pieces(const Curve& c, std::vector<Piece>& out) const
    {
        const int stride = c.rational ? c.dim + 1 : c.dim;
        for (int j = c.order - 1; j < c.numCtrl; ++j)
        {
            if (!(c.knots[j] < c.knots[j + 1]))
                continue;
            Piece p;
            p.coef.resize(std::size_t(c.order) * stride);
            bezierOfSpan(c.knots, c.coef, c.order, stride, j, p.coef.data());
            for (double v : p.coef)
                if (!std::isfinite(v))
                    return false;
            p.a = c.knots[j];
            p.b = c.knots[j + 1];
            out.push_back(std::move(p));
        }
        return !out.empty();
    }

    // Cartesian control point i of a piece.
    void point(const Piece& p, const Curve& c, int i, double* x) const
    {
        const int stride = c.rational ? c.dim + 1 : c.dim;
        const double* v = p.coef.data() + std::size_t(i) * stride;
        const double w = c.rational ? v[c.dim] : 1.0;
        for (int d = 0; d < c.dim; ++d)
            x[d] = v[d] / w;
    }

    PieceGeometry geometry(const Piece& p, const Curve& c, double flatTol) const
    {
        PieceGeometry g;
        const int n = c.order;
        point(p, c, 0, g.first);
        point(p, c, n - 1, g.last);
        for (int d = 0; d < m_dim; ++d)
            g.lo[d] = g.hi[d] = g.first[d];
        double chord[3] = {0, 0, 0}, len2 = 0.0;
        for (int d = 0; d < m_dim; ++d)
        {
            chord[d] = g.last[d] - g.first[d];
            len2 += chord[d] * chord[d];
        }
        double worst = 0.0;
        for (int i = 0; i < n; ++i)
        {
            double x[3] = {0, 0, 0};
            point(p, c, i, x);
            double rel[3] = {0, 0, 0}, along = 0.0;
            for (int d = 0; d < m_dim; ++d)
            {
                g.lo[d] = std::min(g.lo[d], x[d]);
                g.hi[d] = std::max(g.hi[d], x[d]);
                rel[d] = x[d] - g.first[d];
                along += rel[d] * chord[d];
            }
            const double f = len2 > 0.0 ? std::clamp(along / len2, 0.0, 1.0) : 0.0;
            double off2 = 0.0;
            for (int d = 0; d < m_dim; ++d)
                off2 += (rel[d] - f * chord[d]) * (rel[d] - f * chord[d]);
            worst = std::max(worst, off2);
        }
        g.flat = std::sqrt(worst) <= flatTol;
        return g;
    }

    double diagonal(const PieceGeometry& g) const
    {
        double d2 = 0.0;
        for (int d = 0; d < m_dim; ++d)
            d2 += (g.hi[d] - g.lo[d]) * (g.hi[d] - g.lo[d]);
        return d2;
    }

    static void halve(const Piece& p, const Curve& c, Piece& left, Piece& right)
    {
        const int stride = c.rational ? c.dim + 1 : c.dim;
        const int n = c.order;
        left = right = p;
        std::vector<double> w(p.coef);
        for (int r = 1; r < n; ++r)
        {
            for (int i = 0; i + r < n; ++i)
                for (int d = 0; d < stride; ++d)
                    w[std::size_t(i) * stride + d] = 0.5 * (w[std::size_t(i) * stride + d] + w[std::size_t(i + 1) * stride + d]);
            std::copy_n(w.data(), stride, left.coef.data() + std::size_t(r) * stride);
            std::copy_n(w.data() + std::size_t(n - 1 - r) * stride, stride, right.coef.data() + std::size_t(n - 1 - r) * stride);
        }
        const double m = 0.5 * (p.a + p.b);
        left.b = m;
        right.a = m;
        left.depth = right.depth = p.depth + 1;
    }

    double distance(double s, double t) const
    {
        double pa[3], da[3], pb[3], db[3];
        if (!m_a.eval(s, pa, da) || !m_b.eval(t, pb, db))
            return HUGE_VAL;
        double d2 = 0.0;
        for (int d = 0; d < m_dim; ++d)
            d2 += (pa[d] - pb[d]) * (pa[d] - pb[d]);
        return std::sqrt(d2);
    }

    // Newton (Gauss-Newton) on |A(s) - B(t)|^2, kept inside both ranges.
    void refinePair(double& s, double& t) const
    {
        const double sa = m_a.knots[m_a.order - 1], ea = m_a.knots[m_a.numCtrl];
        const double sb = m_b.knots[m_b.order - 1], eb = m_b.knots[m_b.numCtrl];
        for (int it = 0; it < 30; ++it)
        {
            double pa[3], da[3], pb[3], db[3];
            if (!m_a.eval(s, pa, da) || !m_b.eval(t, pb, db))
                return;
            double r[3], aa = 0, ab = 0, bb = 0, ra = 0, rb = 0;
            for (int d = 0; d < m_dim; ++d)
            {
                r[d] = pa[d] - pb[d];
                aa += da[d] * da[d];
                ab -= da[d] * db[d];
                bb += db[d] * db[d];
                ra += r[d] * da[d];
                rb -= r[d] * db[d];
            }
            const double det = aa * bb - ab * ab;
            double ds = 0.0, dt = 0.0;
            if (det > 1e-14 * aa * bb && det > 0.0)
            {
                ds = -(bb * ra - ab * rb) / det;
                dt = -(aa * rb - ab * ra) / det;
            }
            else
            {
                // Parallel tangents, or a piece that does not move: move each
                // parameter on its own.
                ds = aa > 0.0 ? -ra / aa : 0.0;
                dt = bb > 0.0 ? -rb / bb : 0.0;
            }
            if (!std::isfinite(ds) || !std::isfinite(dt))
                return;
            const double ns = std::clamp(s + ds, sa, ea), nt = std::clamp(t + dt, sb, eb);
            const bool still = ns == s && nt == t;
            s = ns;
            t = nt;
            if (still)
                return;
        }
    }

    // Parameter on b of the point nearest a(s), starting from t.
    bool projectOnB(double s, double& t) const
    {
        double pa[3], da[3];
        if (!m_a.eval(s, pa, da))
            return false;
        const double sb = m_b.knots[m_b.order - 1], eb = m_b.knots[m_b.numCtrl];
        for (int it = 0; it < 30; ++it)
        {
            double pb[3], db[3];
            if (!m_b.eval(t, pb, db))
                return false;
            double f = 0.0, fd = 0.0;
            for (int d = 0; d < m_dim; ++d)
            {
                f += (pb[d] - pa[d]) * db[d];
                fd += db[d] * db[d];
            }
            if (!(fd > 0.0))
                break;
            const double next = std::clamp(t - f / fd, sb, eb);
            if (next == t || !std::isfinite(next))
                break;
            t = next;
        }
        return distance(s, t) <= m_tol;
    }

    // Between `good` (on b, at t) and `bad` (off it): the last parameter on b, and its t.
    void boundary(double good, double t, double bad, double& s, double& tOut) const
    {
        for (int i = 0; i < 48 && good != bad; ++i)
        {
            const double mid = 0.5 * (good + bad);
            double tm = t;
            if (projectOnB(mid, tm))
            {
                good = mid;
                t = tm;
            }
            else
                bad = mid;
        }
        s = good;
        tOut = t;
    }

    void flatPair(const Piece& x, const PieceGeometry& gx, const Piece& y, const PieceGeometry& gy)
    {
        // Chords A0 + u (A1 - A0) and B0 + v (B1 - B0), u and v in [0, 1].
        double e[3], f[3], g0[3];
        double ee = 0, ff = 0, ef = 0, eg = 0, fg = 0;
        for (int d = 0; d < m_dim; ++d)
        {
            e[d] = gx.last[d] - gx.first[d];
            f[d] = gy.last[d] - gy.first[d];
            g0[d] = gx.first[d] - gy.first[d];
            ee += e[d] * e[d];
            ff += f[d] * f[d];
            ef += e[d] * f[d];
            eg += e[d] * g0[d];
            fg += f[d] * g0[d];
        }
        const double den = ee * ff - ef * ef;
        const bool parallel = !(den > 1e-12 * ee * ff);
        // Chords of pieces that run together differ in direction by up to about the
        // square root of the straightness allowed; the exact check below decides.
        if (!(den > 0.0625 * ee * ff) && ee > 0.0 && ff > 0.0)
        {
            // Running together? The part of x whose projection falls on y's chord is
            // checked on the exact curves at five points.
            double u0 = std::clamp(-eg / ee, 0.0, 1.0), u1 = std::clamp((ef - eg) / ee, 0.0, 1.0);
            if (u0 > u1)
                std::swap(u0, u1);
            if (u1 > u0)
            {
                double ss[5], tt[5];
                bool on[5];
                for (int i = 0; i <= 4; ++i)
                {
                    const double u = u0 + (u1 - u0) * i / 4.0;
                    ss[i] = x.a + (x.b - x.a) * u;
                    double along = 0.0;
                    for (int d = 0; d < m_dim; ++d)
                        along += (gx.first[d] + e[d] * u - gy.first[d]) * f[d];
                    tt[i] = y.a + (y.b - y.a) * std::clamp(along / ff, 0.0, 1.0);
                    on[i] = projectOnB(ss[i], tt[i]);
                }
                if (on[1] && on[2] && on[3])
                {
                    // The chords place the ends only roughly: an end off the other
                    // curve is moved to where the curves part.
                    if (!on[0])
                        boundary(ss[1], tt[1], ss[0], ss[0], tt[0]);
                    if (!on[4])
                        boundary(ss[3], tt[3], ss[4], ss[4], tt[4]);
                    m_stretches.push_back({ss[0], ss[4], tt[0], tt[4]});
                    return;
                }
            }
        }
        double u = 0.0, v = 0.0;
        if (!parallel)
        {
            u = std::clamp((ef * fg - ff * eg) / den, 0.0, 1.0);
            v = ff > 0.0 ? std::clamp((ef * u + fg) / ff, 0.0, 1.0) : 0.0;
            u = ee > 0.0 ? std::clamp((ef * v - eg) / ee, 0.0, 1.0) : 0.0;
        }
        else if (ee > 0.0 && !(ff > 0.0))
            u = std::clamp(-eg / ee, 0.0, 1.0); // y is a single point: its foot on x
        else
            v = ff > 0.0 ? std::clamp(fg / ff, 0.0, 1.0) : 0.0;
        double gap2 = 0.0;
        for (int d = 0; d < m_dim; ++d)
        {
            const double diff = g0[d] + u * e[d] - v * f[d];
            gap2 += diff * diff;
        }
        if (std::sqrt(gap2) > 2.0 * m_flat + m_tol)
            return;
        double s = x.a + (x.b - x.a) * u, t = y.a + (y.b - y.a) * v;
        refinePair(s, t);
        if (distance(s, t) <= m_tol)
            m_points.emplace_back(s, t);
    }

    // Neighbouring stretches found from different pieces can end short of the piece
    // boundary by the bisection's rounding; they are one stretch when the curve between
    // them stays on b too (checked at a few points of the gap).
    bool gapOnB(const Stretch& before, const Stretch& after) const
    {
        const double gap = after.s0 - before.s1;
        if (!(gap > 0.0) || gap > 1e-6 * std::max(1.0, after.s1 - before.s0))
            return false;
        for (int i = 0; i <= 4; ++i)
        {
            double t = before.t1 + (after.t0 - before.t1) * i / 4.0;
            if (!projectOnB(before.s1 + gap * i / 4.0, t))
                return false;
        }
        return true;
    }

    // True when c stays within the tolerance of c(from) on [from, to] (checked at a
    // few points): parameters apart on a piece that does not move (repeated control
    // points) name one meeting, not several.
    bool staysAt(const Curve& c, double from, double to) const
    {
        double p0[3], d0[3];
        if (!c.eval(from, p0, d0))
            return false;
        for (int i = 1; i <= 8; ++i)
        {
            double q[3], dq[3];
            if (!c.eval(from + (to - from) * i / 8.0, q, dq))
                return false;
            double d2 = 0.0;
            for (int d = 0; d < m_dim; ++d)
                d2 += (q[d] - p0[d]) * (q[d] - p0[d]);
            if (std::sqrt(d2) > m_tol)
                return false;
        }
        return true;
    }

    void finish(Meetings& out)
    {
        const double sa = m_a.knots[m_a.order - 1], ea = m_a.knots[m_a.numCtrl];
        const double eps = 1e-12 * std::max({1.0, std::fabs(sa), std::fabs(ea)});
        std::sort(m_stretches.begin(), m_stretches.end(), [](const Stretch& p, const Stretch& q) { return p.s0 < q.s0; });
        std::vector<Stretch> merged;
        for (const Stretch& st : m_stretches)
        {
            if (!merged.empty() && (st.s0 <= merged.back().s1 + eps || gapOnB(merged.back(), st)))
            {
                if (st.s1 > merged.back().s1)
                {
                    merged.back().s1 = st.s1;
                    merged.back().t1 = st.t1;
                }
            }
            else
                merged.push_back(st);
        }
        // A stretch no longer than the tolerance is a point where the curves touch.
        for (const Stretch& st : merged)
        {
            double p0[3], p1[3], d0[3];
            double len2 = 0.0;
            if (m_a.eval(st.s0, p0, d0) && m_a.eval(st.s1, p1, d0))
                for (int d = 0; d < m_dim; ++d)
                    len2 += (p1[d] - p0[d]) * (p1[d] - p0[d]);
            if (std::sqrt(len2) <= m_tol)
            {
                m_points.emplace_back(0.5 * (st.s0 + st.s1), 0.5 * (st.t0 + st.t1));
                continue;
            }
            out.overlapsOnA.insert(out.overlapsOnA.end(), {st.s0, st.s1});
            out.overlapsOnB.insert(out.overlapsOnB.end(), {st.t0, st.t1});
        }
        std::sort(m_points.begin(), m_points.end());
        for (const auto& [s, t] : m_points)
        {
            bool inside = false;
            for (std::size_t i = 0; i + 1 < out.overlapsOnA.size() && !inside; i += 2)
                inside = s >= out.overlapsOnA[i] - eps && s <= out.overlapsOnA[i + 1] + eps;
            // The same point found from neighbouring pieces once (a curve passing
            // twice through one place gives two points: their parameters differ).
            const double sb = m_b.knots[m_b.order - 1], eb = m_b.knots[m_b.numCtrl];
            bool repeated = false;
            for (std::size_t i = 0; i < out.pointsOnA.size() && !repeated; ++i)
                repeated = (std::fabs(s - out.pointsOnA[i]) <= 1e-6 * (ea - sa) &&
                            std::fabs(t - out.pointsOnB[i]) <= 1e-6 * (eb - sb)) ||
                           (staysAt(m_a, out.pointsOnA[i], s) && staysAt(m_b, out.pointsOnB[i], t));
            if (inside || repeated)
                continue;
            out.pointsOnA.push_back(s);
            out.pointsOnB.push_back(t);
        }
    }

    const Curve& m_a;
    const Curve& m_b;
    double m_tol;
    int m_dim;
    double m_flat = 0.0;
    std::vector<Stretch> m_stretches;
    std::vector<std::pair<double, double>> m_points;
};
} // namespace

bool curveIntersections(const Curve& a, const Curve& b, double tol, Meetings& result)
{
    result = Meetings();
    if (!a.knots || !a.coef || !b.knots || !b.coef || a.dim < 1 || a.dim > 3 || a.dim != b.dim || a.order < 1 ||
        b.order < 1 || a.numCtrl < a.order || b.numCtrl < b.order || !a.eval || !b.eval || !std::isfinite(tol))
        return false;
    Meeter meeter(a, b, std::max(tol, 0.0));
    return meeter.run(result);
}

} // namespace WzGeBSpline
