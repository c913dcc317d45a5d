/*
 * Integrates a callback over a list of breakpoints by adaptive bisection. A first pass applies an
 * eight-point rule once to each piece between neighbouring breaks; this gives the value to compare
 * against later and the weights for sharing out the tolerance. A second pass halves each piece on
 * an explicit stack, compares the sum of the halves with the stored whole, and either adds it to
 * the total or stacks the halves. On a false return the caller's result has not been written.
 */
#include "geometry/base/WzGeQuadrature.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// 8-point Gauss-Legendre nodes and weights on [-1, 1] (positive half).
constexpr double kQuadNodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                  0.9602898564975363};
constexpr double kQuadWeights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                    0.1012285362903763};

bool gauss8(const std::function<bool(double, double&)>& f, double a, double b, double& result)
{
    const double mid = (a + b) / 2.0, half = (b - a) / 2.0;
    double sum = 0.0;
    // Steps 0 to 3 use the negative nodes and 4 to 7 the positive ones, so both sides share one
    // table: g = 5 reads node and weight 1.
    for (int g = 0; g < 8; ++g)
    {
        const double x = mid + half * (g < 4 ? -kQuadNodes[g] : kQuadNodes[g - 4]);
        double v = 0.0;
        if (!f(x, v))
            return false;
        sum += kQuadWeights[g < 4 ? g : g - 4] * v;
    }
    result = sum * half;
    return std::isfinite(result);
}

struct QuadPiece
{
    // whole is the single-rule estimate over [a, b]; tol is this piece's absolute share of the
    // tolerance.
    double a, b, whole, tol;
    int depth;
};
} // namespace

bool wzGeIntegrate(const std::function<bool(double, double&)>& f, const double* breaks, int count,
                   double tol, double& result)
{
    if (!breaks || count < 2 || !std::isfinite(tol))
        return false;
    // With a tolerance of 0, a piece whose halves differ from its whole ends through the rounding,
    // depth, budget or midpoint test.
    tol = tol > 0.0 ? tol : 0.0;
    std::vector<QuadPiece> pieces;
    double estimate = 0.0;
    for (int i = 0; i + 1 < count; ++i)
    {
        const double a = breaks[i], b = breaks[i + 1];
        if (!std::isfinite(a) || !std::isfinite(b))
            return false;
        if (a == b)
            continue;
        double whole = 0.0;
        if (!gauss8(f, a, b, whole))
            return false;
        pieces.push_back({a, b, whole, 0.0, 0});
        // Magnitudes are summed so that pieces of opposite sign do not cancel in the divisor used
        // for the shares.
        estimate += std::fabs(whole);
    }
    if (pieces.empty())
    {
        result = 0.0;
        return true;
    }
    double width = 0.0;
    for (const QuadPiece& piece : pieces)
        width += piece.b - piece.a;
    if (!(width > 0.0) || !std::isfinite(width))
        return false;
    constexpr int kMaxDepth = 40;
    // A few halvings per piece on average; a curve whose integrand never settles
    // (near-singular weights, huge coordinates) stops there with its best estimate.
    long budget = std::min(4096L + 16L * static_cast<long>(pieces.size()), 1L << 16);
    std::vector<QuadPiece> stack;
    double total = 0.0;
    for (QuadPiece piece : pieces)
    {
        // Half the tolerance is shared out by each piece's first estimate, half by its
        // width: a piece whose integral nearly cancels (a signed area around the
        // reference point) still gets a share it can meet.
        const double byValue = estimate > 0.0 ? std::fabs(piece.whole) / estimate : 1.0 / double(pieces.size());
        // The shares add up to tol: two pieces of equal width with estimates 3 and 1 get (0.75 +
        // 0.5) / 2 = 0.625 and 0.375 of it.
        piece.tol = tol * 0.5 * (byValue + (piece.b - piece.a) / width);
        stack.push_back(piece);
        while (!stack.empty())
        {
            const QuadPiece p = stack.back();
            stack.pop_back();
            const double m = (p.a + p.b) / 2.0;
            double left = 0.0, right = 0.0;
            if (!gauss8(f, p.a, m, left) || !gauss8(f, m, p.b, right))
                return false;
            --budget;
            const double diff = std::fabs(left + right - p.whole);
            // A midpoint equal to an end means no double lies between them. Once the budget is
            // spent, each piece still stacked is halved once more and accepted.
            const bool settled = diff <= p.tol || diff <= 1e-14 * std::fabs(left + right) ||
                                 p.depth >= kMaxDepth || budget <= 0 || !(m != p.a) || !(m != p.b);
            if (settled)
            {
                total += left + right;
                continue;
            }
            // Each half's estimate becomes its whole, and halving tol keeps the children's shares
            // equal to the parent's.
            stack.push_back({p.a, m, left, p.tol / 2.0, p.depth + 1});
            stack.push_back({m, p.b, right, p.tol / 2.0, p.depth + 1});
        }
    }
    if (!std::isfinite(total))
        return false;
    result = total;
    return true;
}
