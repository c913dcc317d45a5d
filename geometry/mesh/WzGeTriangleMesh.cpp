/*
 * Measures a plain list of triangles and tests it for closure, taking each three consecutive
 * points as one triangle with no shared vertex indices. Both mesh functions put the list through
 * the same check of size and finite coordinates, and write their output argument only when they
 * return kGeOk. The volume sum does not test closure. The closure test sorts points into slabs,
 * welds near ones to a representative index, then counts how often each pair of representatives
 * occurs as a side.
 */
#include "geometry/mesh/WzGeTriangleMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
bool meshPointsFinite(const WzGePoint3d* p, std::size_t n) noexcept
{
    for (std::size_t i = 0; i < n; ++i)
        if (!std::isfinite(p[i].x) || !std::isfinite(p[i].y) || !std::isfinite(p[i].z)) return false;
    return true;
}

// An empty list needs its own test, since 0 % 3 is also 0. Callers index the points only after
// this returns true.
bool meshSizeUsable(const WzArray<WzGePoint3d>& triangles) noexcept
{
    const std::size_t n = static_cast<std::size_t>(triangles.length());
    return n != 0 && n % 3 == 0 && meshPointsFinite(triangles.asArrayPtr(), n);
}

double meshCoordinate(const WzGePoint3d& p, int axis) noexcept { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }
} // namespace

double geTetrahedronVolume(const WzGePoint3d& p0, const WzGePoint3d& p1, const WzGePoint3d& p2,
                           const WzGePoint3d& origin) noexcept
{
    const WzGeVector3d a = p0 - origin;
    const WzGeVector3d b = p1 - origin;
    const WzGeVector3d c = p2 - origin;
    // b x c, then dotted with a: the unit points on x, y and z against a zero origin give 1 / 6,
    // and swapping p1 and p2 gives -1 / 6.
    const double cx = b.y * c.z - b.z * c.y;
    const double cy = b.z * c.x - b.x * c.z;
    const double cz = b.x * c.y - b.y * c.x;
    return (a.x * cx + a.y * cy + a.z * cz) / 6.0;
}

WzGeStatus geTriangleMeshVolume(const WzArray<WzGePoint3d>& triangles, double& volume, const WzGePoint3d& origin)
{
    if (!meshSizeUsable(triangles)) return kGeDegenerate;
    const WzGePoint3d* p = triangles.asArrayPtr();
    const std::size_t n = static_cast<std::size_t>(triangles.length());
    double sum = 0.0;
    // For a closed, consistently wound shell the parts outside cancel, so origin does not affect
    // the sum beyond rounding; for an open one the result depends on it.
    for (std::size_t i = 0; i < n; i += 3) sum += geTetrahedronVolume(p[i], p[i + 1], p[i + 2], origin);
    volume = sum;
    return kGeOk;
}

WzGeStatus geIsClosedTriangleMesh(const WzArray<WzGePoint3d>& triangles, bool& closed, const WzGeTolerance& tol)
{
    if (!meshSizeUsable(triangles)) return kGeDegenerate;
    const WzGePoint3d* p = triangles.asArrayPtr();
    const std::size_t n = static_cast<std::size_t>(triangles.length());
    const double tp = tol.pointValue;
    if (!std::isfinite(tp) || tp < 0.0) return kGeDegenerate;

    WzGePoint3d lo = p[0], hi = p[0];
    for (std::size_t i = 1; i < n; ++i)
    {
        lo.x = std::min(lo.x, p[i].x), lo.y = std::min(lo.y, p[i].y), lo.z = std::min(lo.z, p[i].z);
        hi.x = std::max(hi.x, p[i].x), hi.y = std::max(hi.y, p[i].y), hi.z = std::max(hi.z, p[i].z);
    }
    // The slab axis: the longest extent, compared in single precision.
    const float ex = static_cast<float>(hi.x - lo.x), ey = static_cast<float>(hi.y - lo.y),
                ez = static_cast<float>(hi.z - lo.z);
    const int axis = (ex >= ey && ex >= ez) ? 0 : (ey >= ez ? 1 : 2);
    const double r = meshCoordinate(hi, axis) - meshCoordinate(lo, axis);
    const double m = meshCoordinate(lo, axis);

    // One slab per 100 points, or slabs twice the tolerance wide when the
    // tolerance reaches the slab width.
    std::int64_t t = static_cast<std::int64_t>(n / 100);
    if (t == 0) t = 1;
    float width = static_cast<float>(r / static_cast<double>(t));
    if (tp >= width)
    {
        // With 1000 points, r = 10 and tp = 2, the first width is 1, so it becomes 4 and 2.5 slabs
        // truncate to t = 2. A box of zero extent ends here or at the next test.
        width = static_cast<float>(2.0 * tp);
        if (!(width > 0.0f)) return kGeDegenerate;
        const double slabs = r / static_cast<double>(width);
        if (!(slabs >= 1.0)) return kGeDegenerate;
        // At most half the count above: tp >= r / t.
        t = static_cast<std::int64_t>(slabs);
    }
    if (t < 1) return kGeDegenerate;

    // The middle slabs are split in halves.
    std::vector<float> bounds;
    const float half = 0.5f * static_cast<float>(t);
    // For t = 3, half is 1.5 and band 0.6, so slabs 1 and 2 are split and five bounds result. The
    // midpoint goes in before the slab's end, which keeps bounds ascending for the binary search.
    const double band = 0.2 * static_cast<double>(t);
    for (std::int64_t j = 0; j < t; ++j)
    {
        const double dj = static_cast<double>(j);
        if (dj > half - band && dj < half + band)
            bounds.push_back(static_cast<float>(m + tp + dj * width + width / 2.0));
        bounds.push_back(static_cast<float>(m + tp + (dj + 1.0) * width));
    }
    std::vector<std::vector<std::uint32_t>> buckets(bounds.size());
    for (std::size_t i = 0; i < n; ++i)
    {
        const double c = meshCoordinate(p[i], axis);
        auto it = std::lower_bound(bounds.begin(), bounds.end(), c,
                                   [](float b, double v) { return static_cast<double>(b) < v; });
        // A point equal to a bound belongs to the slab below it; one past the last bound, through
        // rounding or the truncated count, joins the last slab.
        const std::size_t slot = it == bounds.end() ? bounds.size() - 1 : static_cast<std::size_t>(it - bounds.begin());
        buckets[slot].push_back(static_cast<std::uint32_t>(i));
    }

    // Weld: each point against the earlier points of its bucket and all of
    // the previous bucket, newest first; the first match represents it.
    std::vector<std::uint32_t> processed;
    processed.reserve(n);
    std::vector<std::uint32_t> rep(n);
    const double tp2 = tp * tp;
    std::size_t previousStart = 0, currentStart = 0;
    for (const auto& bucket : buckets)
    {
        for (const std::uint32_t k : bucket)
        {
            rep[k] = k;
            for (std::size_t q = processed.size(); q-- > previousStart;)
            {
                const WzGeVector3d d = p[processed[q]] - p[k];
                if (d.x * d.x + d.y * d.y + d.z * d.z <= tp2)
                {
                    // Copying the match's representative, not its index, keeps chains flat: if B
                    // welds to A and C to B, all three share A, even when C is farther than tp
                    // from A.
                    rep[k] = rep[processed[q]];
                    break;
                }
            }
            processed.push_back(k);
        }
        previousStart = currentStart;
        currentStart = processed.size();
    }

    // Every undirected side, keyed by its representatives in ascending order.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sides;
    sides.reserve(n);
    for (std::size_t i = 0; i < n; i += 3)
    {
        const std::uint32_t a = rep[i], b = rep[i + 1], c = rep[i + 2];
        // Neighbouring triangles may run along a shared side in opposite directions; ordering the
        // pair makes both uses equal, so winding plays no part.
        sides.emplace_back(std::min(c, a), std::max(c, a));
        sides.emplace_back(std::min(a, b), std::max(a, b));
        sides.emplace_back(std::min(b, c), std::max(b, c));
    }
    std::sort(sides.begin(), sides.end());
    bool even = true;
    for (std::size_t i = 0; i < sides.size() && even;)
    {
        std::size_t j = i;
        while (j < sides.size() && sides[j] == sides[i]) ++j;
        // Sorting has made equal sides adjacent, so j - i is the use count: 2 or 4 passes, 1 or 3
        // leaves the mesh open.
        if ((j - i) % 2 != 0) even = false;
        i = j;
    }
    closed = even;
    return kGeOk;
}
