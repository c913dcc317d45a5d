/*
 * Tests whether two segments share a line, weights a point between the two nearest corners of a
 * triangle, and derives a length tolerance from the extent of a point set. The three functions are
 * independent and keep no state. The line test picks two normals perpendicular to the reference
 * direction and checks both tested ends against both planes. The weights come from squared
 * distances, which are recomputed in scaled units when one of them is not finite.
 */
#include "gi/clip/WzGiClippedFaceHelpers.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "geometry/base/WzGeTolerance.h"
#include "geometry/base/WzGeVector3d.h"

namespace
{
// A fixed threshold on single coordinates and plane values, not a tolerance.
constexpr double kClippedFaceZero = 1e-10;

bool nearZero(double v) noexcept
{
    return v >= -kClippedFaceZero && v <= kClippedFaceZero;
}

bool onPlane(const WzGeVector3d& normal, const WzGePoint3d& q, const WzGePoint3d& origin) noexcept
{
    const double value = (normal.x * q.x + normal.y * q.y + normal.z * q.z) -
                         (normal.x * origin.x + normal.y * origin.y + normal.z * origin.z);
    return nearZero(value);
}

// Squared distances of far apart points overflow (even their differences
// can): measured in units of a power of two near the largest coordinate,
// which keeps their order and ratios exactly.
void hugeSquaredDistances(const WzGePoint3d& point, const WzGePoint3d triangle[3], double s[3]) noexcept
{
    double largest = std::max({std::fabs(point.x), std::fabs(point.y), std::fabs(point.z)});
    for (int k = 0; k < 3; ++k)
        largest = std::max({largest, std::fabs(triangle[k].x), std::fabs(triangle[k].y), std::fabs(triangle[k].z)});
    // Leaves s as the caller filled it, so an infinite or NaN coordinate still reaches the
    // weights.
    if (!std::isfinite(largest) || largest == 0) return;
    // Brings the largest coordinate into [0.25, 0.5), so differences stay below 1 and the sum of
    // their squares cannot overflow.
    const int shift = -std::ilogb(largest) - 2;
    auto scaled = [shift](const WzGePoint3d& p) {
        return WzGePoint3d(std::ldexp(p.x, shift), std::ldexp(p.y, shift), std::ldexp(p.z, shift));
    };
    const WzGePoint3d q = scaled(point);
    for (int k = 0; k < 3; ++k)
        s[k] = (scaled(triangle[k]) - q).lengthSqrd();
}
}  // namespace

namespace WzGiClippedFace
{
bool isSegmentOnLine(const WzGePoint3d& p1, const WzGePoint3d& p2, const WzGePoint3d& p3, const WzGePoint3d& p4)
{
    if ((p1.isEqualTo(p3) && p2.isEqualTo(p4)) || (p1.isEqualTo(p4) && p2.isEqualTo(p3))) return true;
    const WzGeVector3d d = p2 - p1;
    const bool xZero = nearZero(d.x), yZero = nearZero(d.y), zZero = nearZero(d.z);
    WzGeVector3d m, n;
    if (xZero && yZero)
    {
        m = WzGeVector3d(1, 0, 0);
        n = WzGeVector3d(0, 1, 0);
    }
    else if (yZero && zZero)
    {
        m = WzGeVector3d(0, 1, 0);
        n = WzGeVector3d(0, 0, 1);
    }
    else if (!yZero)
    {
        // Both are perpendicular to d and, as d.y is not near zero, not parallel: d = (1, 2, 3)
        // gives m = (2, -1, 0) and n = (0, 3, -2).
        m = WzGeVector3d(d.y, -d.x, 0);
        n = WzGeVector3d(0, d.z, -d.y);
    }
    else
    {
        // d along x and z: m = (0, -dx, 0), and d x m is perpendicular to
        // both, so the two planes still fix the line.
        m = WzGeVector3d(d.y, -d.x, 0);
        n = d.crossProduct(m);
    }
    return onPlane(m, p3, p1) && onPlane(n, p3, p1) && onPlane(m, p4, p1) && onPlane(n, p4, p1);
}

void nearestPairWeights(const WzGePoint3d& point, const WzGePoint3d triangle[3], WzGePoint3d& weights)
{
    // Handling coincident corners first also keeps the division below away from 0 / 0 there.
    for (int k = 0; k < 3; ++k)
        if (point.isEqualTo(triangle[k]))
        {
            weights = WzGePoint3d(k == 0 ? 1.0 : 0.0, k == 1 ? 1.0 : 0.0, k == 2 ? 1.0 : 0.0);
            return;
        }
    double s[3] = {(triangle[0] - point).lengthSqrd(), (triangle[1] - point).lengthSqrd(),
                   (triangle[2] - point).lengthSqrd()};
    if (!(std::isfinite(s[0]) && std::isfinite(s[1]) && std::isfinite(s[2])))
        hugeSquaredDistances(point, triangle, s);
    // Three compares order the indices so that s[a] <= s[b] <= s[c]: squared distances 9, 4, 1 end
    // with a = 2, b = 1, c = 0 and weights 0, 0.2, 0.8.
    int a = 0, b = 1, c = 2;
    if (s[0] > s[1])
    {
        a = 1;
        b = 0;
    }
    if (s[b] > s[2])
    {
        c = b;
        b = 2;
    }
    if (s[a] > s[b]) std::swap(a, b);
    double w[3];
    w[a] = s[b] / (s[b] + s[a]);
    w[b] = 1.0 - w[a];
    w[c] = 0.0;
    weights = WzGePoint3d(w[0], w[1], w[2]);
}

double lengthTolerance(std::uint32_t count, const WzGePoint3d* pPoints, double fixed)
{
    // The bounds start reversed, so an axis without a finite coordinate keeps hi below lo and adds
    // nothing to the size.
    double lo[3] = {1e300, 1e300, 1e300}, hi[3] = {-1e300, -1e300, -1e300}, far = 0.0;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        const double c[3] = {pPoints[i].x, pPoints[i].y, pPoints[i].z};
        for (int k = 0; k < 3; ++k)
        {
            if (!std::isfinite(c[k])) continue;
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
            far = std::max(far, std::fabs(c[k]));
        }
    }
    double size = 0.0;
    for (int k = 0; k < 3; ++k)
        if (hi[k] >= lo[k]) size = std::max(size, hi[k] - lo[k]);
    // With fixed 1e-6, size 0.01 and far 1000 the result is 1e-8; with far 1e7 the rounding term
    // 1e-7 wins. No points give 0.
    return std::max(fixed * std::min(1.0, size), far * 1e-14);
}
}  // namespace WzGiClippedFace
