/*
 * Cuts closed polygons by a plane or a line, keeping what lies on the non-negative side, and clips
 * a 2D segment to the inside of a polygon. The polygon entry points all end in one template,
 * splitOne, which walks the cycle once from an edge that enters the kept side, so that a piece is
 * opened before it is closed; splitMany repeats this over a list. Overloaded helpers hide the
 * dimension of the points. The segment clipper works differently: it gathers contacts with the
 * boundary, sorts them along the segment and tests the midpoint between neighbours.
 */
#include "geometry/tess/WzGePolygonSplit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/tess/WzGePolygonPredicates.h"

namespace
{
// Length at or below which an edge counts as having no extent, or a cut point as equal to an edge
// end. It does not follow the caller's tolerance.
constexpr double kSplitDefaultTol = 1e-10;

// n is not normalised, so the result is the distance times |n|, and the tolerance is compared with
// that product: with |n| = 2 a limit of 1e-6 stands for a distance of 5e-7.
double splitSide(const WzGePoint3d& p, const WzGePoint3d& o, const WzGeVector3d& n) noexcept
{
    return (p.x - o.x) * n.x + (p.y - o.y) * n.y + (p.z - o.z) * n.z;
}
double splitSide(const WzGePoint2d& p, const WzGePoint2d& o, const WzGeVector2d& n) noexcept
{
    return (p.x - o.x) * n.x + (p.y - o.y) * n.y;
}
double splitDist(const WzGePoint3d& a, const WzGePoint3d& b) noexcept
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}
double splitDist(const WzGePoint2d& a, const WzGePoint2d& b) noexcept { return std::hypot(a.x - b.x, a.y - b.y); }
WzGePoint3d splitLerp(const WzGePoint3d& a, const WzGePoint3d& b, double t) noexcept
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}
WzGePoint2d splitLerp(const WzGePoint2d& a, const WzGePoint2d& b, double t) noexcept
{
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}
// Dot product of a - b and c - d. A negative value means the two differences point opposite ways,
// which is how splitOne recognises nested pieces.
double splitDot(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c, const WzGePoint3d& d) noexcept
{
    return (a.x - b.x) * (c.x - d.x) + (a.y - b.y) * (c.y - d.y) + (a.z - b.z) * (c.z - d.z);
}
double splitDot(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c, const WzGePoint2d& d) noexcept
{
    return (a.x - b.x) * (c.x - d.x) + (a.y - b.y) * (c.y - d.y);
}

// One polygon against one plane or line. An edge meets the cut when one end is
// clearly negative (below -tv) and the other is not; an edge merely touching
// it at an end is no crossing, so a vertex on the cut does not close a piece.
template <class P, class N>
int splitOne(const WzArray<P>& poly, WzArray<WzArray<P>>& out, const P& o, const N& n, const WzGeTolerance& tol)
{
    const std::uint32_t m = poly.length();
    if (!m) return 0;
    const double tv = tol.vectorValue;
    auto degenerate = [&](std::uint32_t j) { return splitDist(poly[j], poly[(j + 1) % m]) <= kSplitDefaultTol; };
    auto negative = [&](const P& p) { return splitSide(p, o, n) < -tv; };
    // The walk has to begin on an edge going from negative to kept; begun elsewhere it could meet
    // the tail of a piece whose start lies later in the array. The value m stands for "none
    // found".
    std::uint32_t first = m;
    for (std::uint32_t j = 0; j < m && first == m; ++j)
        if (!degenerate(j) && negative(poly[j]) && !negative(poly[(j + 1) % m])) first = j;
    if (first == m)
    {
        if (splitSide(poly[0], o, n) >= -tv)
        {
            out.append(poly);
            return 0;
        }
        return 1;
    }
    int result = 0;
    bool open = false;
    // out may already hold pieces of earlier polygons. The nesting search starts at base so that
    // it never joins a new piece to one of those.
    const std::uint32_t base = out.length();
    for (std::uint32_t k = 0; k < m; ++k)
    {
        const std::uint32_t j = (first + k) % m;
        // The start point of the skipped edge is dropped. Its end, at most 1e-10 away, comes in
        // with the next edge, so a doubled point appears once.
        if (degenerate(j)) continue;
        const P& a = poly[j];
        const P& b = poly[(j + 1) % m];
        const bool na = negative(a), nb = negative(b);
        if (na == nb)
        {
            // Only start points are appended here, as the end of this edge is the start of the
            // next.
            if (open) out[out.length() - 1].append(a);
            continue;
        }
        const double sa = splitSide(a, o, n), sb = splitSide(b, o, n);
        // Exactly one of sa and sb is below -tv, so the divisor cannot be zero. With sa = -1 and
        // sb = 3 the parameter is -1 / -4 = 0.25, a quarter of the way from a to b.
        const P x = splitLerp(a, b, sa / (sa - sb));
        if (!na)
        {
            // Leaving the kept side.
            if (out.length() == base) continue;
            WzArray<P>& piece = out[out.length() - 1];
            piece.append(a);
            if (splitDist(x, a) > kSplitDefaultTol) piece.append(x);
            piece.setPhysicalLength(piece.length());
            open = false;
            result = 1;
            const std::uint32_t last = out.length() - 1;
            for (std::uint32_t u = base; u + 1 < out.length(); ++u)
            {
                const WzArray<P>& pu = out[u];
                const WzArray<P>& pl = out[last];
                if (pu.isEmpty() || pl.isEmpty()) continue;
                // Compares the spans of two pieces along the cut. Spans 0 to 10 and 7 to 3 give (0
                // - 7) * (10 - 3) = -49: one lies within the other and they are joined. Spans 0 to
                // 3 and 7 to 10 give (0 - 7) * (3 - 10) = 49 and stay separate.
                if (splitDot(pu.first(), pl.first(), pu.last(), pl.last()) < -tv)
                {
                    // Nested along the cut: one piece.
                    const WzArray<P> tail = pl;
                    // The points come from a separate copy, since the piece they belong to sits in
                    // the same list as the one that grows. The joined ring runs through piece u,
                    // along the cut to the start of the tail, through the tail and back.
                    out[u].append(tail);
                    out.removeAt(last);
                    break;
                }
            }
        }
        else
        {
            WzArray<P> piece(m);
            // When x falls on b it is left out, because b itself is appended as the start of the
            // next edge.
            if (splitDist(x, b) > kSplitDefaultTol) piece.append(x);
            out.append(piece);
            open = true;
        }
    }
    return result;
}

template <class P, class N>
int splitMany(const WzArray<WzArray<P>>& polys, WzArray<WzArray<P>>& out, const P& o, const N& n,
              const WzGeTolerance& tol)
{
    int r = 0;
    for (const auto& p : polys) r |= splitOne(p, out, o, n, tol);
    if (out.isEmpty())
        out = WzArray<WzArray<P>>();
    else
        out.setPhysicalLength(out.length());
    return r;
}
} // namespace

int splitPolygonByPlane(const WzGePolygon3d& polygon, WzArray<WzGePolygon3d>& out, const WzGePoint3d& origin,
                        const WzGeVector3d& normal, const WzGeTolerance& tol)
{
    const int r = splitOne(polygon, out, origin, normal, tol);
    if (out.isEmpty()) out = WzArray<WzGePolygon3d>();
    return r;
}

int splitPolygonByLine(const WzGePolygon2d& polygon, WzArray<WzGePolygon2d>& out, const WzGePoint2d& origin,
                       const WzGeVector2d& normal, const WzGeTolerance& tol)
{
    const int r = splitOne(polygon, out, origin, normal, tol);
    if (out.isEmpty()) out = WzArray<WzGePolygon2d>();
    return r;
}

int splitPolygonsByPlane(const WzArray<WzGePolygon3d>& polygons, WzArray<WzGePolygon3d>& out,
                         const WzGePoint3d& origin, const WzGeVector3d& normal, const WzGeTolerance& tol)
{
    return splitMany(polygons, out, origin, normal, tol);
}

int splitPolygonsByLine(const WzArray<WzGePolygon2d>& polygons, WzArray<WzGePolygon2d>& out,
                        const WzGePoint2d& origin, const WzGeVector2d& normal, const WzGeTolerance& tol)
{
    return splitMany(polygons, out, origin, normal, tol);
}

int clipSegmentByPolygon(const WzGeLineSeg2d& segment, const WzGePolygon2d& polygon, WzArray<WzGeLineSeg2d>& out,
                         const WzGeTolerance& tol)
{
    const WzGePoint2d e = segment.startPoint(), f = segment.endPoint();
    const std::uint32_t k = polygon.length();
    const double tp = tol.pointValue;
    const WzGeTolerance defTol(kSplitDefaultTol, kSplitDefaultTol);
    int result = 0;
    std::vector<WzGePoint2d> pts;
    pts.reserve(std::size_t(k) + 3);
    // An empty polygon skips the loop, so the modulus below is never taken with k = 0.
    for (std::uint32_t j = 0; j < k; ++j)
    {
        const WzGePoint2d a = polygon[j], b = polygon[(j + 1) % k];
        WzGePoint3d x;
        // A crossing is sought with the fixed 1e-10; only without one do the end-to-edge tests
        // look for a touch within the caller's tolerance. A corner may be recorded by both of its
        // edges, and the grouping into places absorbs such repeats.
        if (segmentsIntersect(a, b, e, f, defTol, &x))
        {
            pts.emplace_back(x.x, x.y);
            result = 1;
            continue;
        }
        if (isPointNearSegment(e, f, a, tol)) pts.push_back(a), result = 1;
        if (isPointNearSegment(e, f, b, tol)) pts.push_back(b), result = 1;
        if (isPointNearSegment(a, b, e, tol)) pts.push_back(e), result = 1;
        if (isPointNearSegment(a, b, f, tol)) pts.push_back(f), result = 1;
    }
    // The ends always take part, so pts holds at least two points and places at least one entry;
    // the subtraction that gives the number of stretches cannot wrap.
    pts.push_back(e);
    pts.push_back(f);
    std::sort(pts.begin(), pts.end(), [&e](const WzGePoint2d& p, const WzGePoint2d& q) {
        return splitDist(p, e) < splitDist(q, e);
    });
    const std::size_t n = pts.size();
    // Places: runs of points closer than tp to their successor (a touch when
    // a run holds more than one point), as [first, last] indices.
    std::vector<std::pair<std::size_t, std::size_t>> places;
    for (std::size_t i = 0; i < n;)
    {
        // Closeness is measured to the successor, not to the start of the run: with tp = 0.1 and
        // points at 0, 0.05, 0.12 and 5 the places are [0, 2] and [3, 3].
        std::size_t last = i;
        while (last + 1 < n && splitDist(pts[last], pts[last + 1]) < tp) ++last;
        places.emplace_back(i, last);
        i = last + 1;
    }
    const std::uint32_t polyCount = k;
    const WzGePoint2d* poly = polygon.asArrayPtr();
    // Every stretch between two neighbouring places lies wholly on one side
    // of the boundary (or along it), so its midpoint tells which; the pieces
    // are the runs of stretches that are inside or on the boundary. A touch at
    // a vertex with outside on both sides keeps nothing, one with inside on
    // both sides does not break the piece.
    const std::size_t stretches = places.size() - 1;
    std::size_t s = 0;
    out.reserve(out.length() + std::uint32_t(places.size()));
    while (s < stretches)
    {
        auto covered = [&](std::size_t i) {
            const WzGePoint2d& a = pts[places[i].second];
            const WzGePoint2d& b = pts[places[i + 1].first];
            return pointInPolygon(WzGePoint2d((a.x + b.x) / 2, (a.y + b.y) / 2), poly, polyCount, tol) != 0;
        };
        if (!covered(s))
        {
            // Two points mean that no contact was recorded, so this uncovered stretch is the whole
            // segment lying outside.
            if (n == 2) result = 1;
            ++s;
            continue;
        }
        std::size_t t = s + 1;
        while (t < stretches && covered(t)) ++t;
        // A piece that reaches an end of the segment gets e or f itself, not a contact near it.
        // Inner ends take the point of the place that faces the piece.
        const WzGePoint2d& from = s == 0 ? e : pts[places[s].second];
        const WzGePoint2d& to = t == stretches ? f : pts[places[t].first];
        out.append(WzGeLineSeg2d(from, to));
        s = t;
    }
    return result;
}
