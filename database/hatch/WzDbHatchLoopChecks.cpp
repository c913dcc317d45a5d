/*
 * Works on hatch loops flattened into one array of segments, with loopOf naming the loop of each.
 * checkLoopIntersections puts the segment boxes into a spatial index and tests the candidates
 * exactly through IntersectCheck. classifyLoop decides between filled area and hole by the parity
 * that countRayCrossings finds for a ray going up from the loop's first point. The neighbour
 * functions let that count step along a loop where the ray meets a vertex. The last functions work
 * on the loops' own edges instead of segments and test whether they close.
 */
#include "database/hatch/WzDbHatchLoopChecks.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/hatch/WzDbHatchEdgeCurves.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/spatialindex/WzSiExtent3d.h"
#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "runtime/errors/WzError.h"

namespace
{
// An absolute distance in x within which a segment's end counts as lying on the ray.
constexpr double kRayTolerance = 1e-10;

// One segment as an entry of the index.
struct SegmentDescription final : WzSiEntity
{
    std::uint32_t number = 0;
    // The box starts inverted, as an empty one; checkLoopIntersections sets the real one before
    // the segment is inserted.
    WzGeExtents3d box{WzGePoint3d(1e20, 1e20, 1e20), WzGePoint3d(-1e20, -1e20, -1e20)};
    bool extents(WzGeExtents3d& out) const override
    {
        out = box;
        return true;
    }
};

std::int32_t loopAt(const WzArray<std::int32_t>& loopOf, std::uint32_t k)
{
    if (k >= loopOf.length()) throw WzError(eInvalidIndex);
    return loopOf[k];
}

// Comparing with one neighbour is enough because the segments of a loop are consecutive. Two
// adjacent loops with the same number would be taken for one.
bool isFirstOfLoop(const WzArray<std::int32_t>& loopOf, std::uint32_t k)
{
    return k == 0 || loopAt(loopOf, k - 1) != loopAt(loopOf, k);
}

bool isLastOfLoop(const WzArray<std::int32_t>& loopOf, std::uint32_t k)
{
    return k + 1 == loopOf.length() || loopAt(loopOf, k + 1) != loopAt(loopOf, k);
}

// The candidates of one segment's box: whether one crosses it.
class IntersectCheck final : public WzSiVisitor
{
public:
    // The arrays are held by reference and must outlive the check, which serves one query segment
    // only.
    IntersectCheck(std::uint32_t query, const WzArray<WzGeLineSeg2d>& segments, const WzArray<std::int32_t>& loopOf)
        : m_query(query), m_segments(segments), m_loopOf(loopOf)
    {
    }
    // Called for candidates whose boxes were found near the query's. Once a crossing is found,
    // later candidates are ignored, so the flags describe the first hit.
    void visit(WzSiEntity* pEntity, bool) override
    {
        const std::uint32_t other = static_cast<SegmentDescription*>(pEntity)->number;
        if (m_found || other == m_query) return;
        if (other >= m_segments.length() || m_query >= m_segments.length()) throw WzError(eInvalidIndex);
        const bool sameLoop = loopAt(m_loopOf, m_query) == loopAt(m_loopOf, other);
        if (sameLoop)
        {
            const std::uint32_t a = std::min(m_query, other), b = std::max(m_query, other);
            // Neighbours in a loop share an end point, which is no crossing. In a loop of segments
            // 4 to 7, the pairs 4-5 and 4-7 (first and last) are skipped, while 4-6 is tested.
            if (b - a == 1 || (isFirstOfLoop(m_loopOf, a) && isLastOfLoop(m_loopOf, b))) return;
        }
        WzGePoint2d at;
        m_found = m_segments[m_query].intersectWith(m_segments[other], at) && m_segments[other].isOn(at);
        if (m_found && sameLoop) m_sameLoop = true;
    }
    bool found() const { return m_found; }
    bool sameLoop() const { return m_sameLoop; }

private:
    std::uint32_t m_query;
    const WzArray<WzGeLineSeg2d>& m_segments;
    const WzArray<std::int32_t>& m_loopOf;
    bool m_found = false;
    bool m_sameLoop = false;
};

bool nearX(double a, double b) { return std::fabs(a - b) <= kRayTolerance; }
bool strictlyBetween(double x, double a, double b) { return (x > a && x < b) || (x > b && x < a); }

} // namespace

WzHatchLoopIntersections checkLoopIntersections(const std::vector<WzDbHatchLoop>& loops,
                                                const WzArray<WzGeLineSeg2d>& segments,
                                                const WzArray<std::int32_t>& loopOf)
{
    // The result starts as not valid, and the early returns below hand it back like that.
    WzHatchLoopIntersections result;
    if (loops.empty()) return result;
    bool takesPart = false;
    for (const WzDbHatchLoop& loop : loops)
    {
        // One loop flagged as not closed settles the answer for the whole set.
        if ((loop.m_loopType & WzDbHatchLoop::kNotClosed) != 0) return result;
        const std::int32_t text = WzDbHatchLoop::kTextIsland | WzDbHatchLoop::kTextbox;
        // A loop takes part unless it is excluded or carries both text flags; one text flag alone
        // does not rule it out. A single loop that takes part is enough to go on.
        if ((loop.m_loopType & WzDbHatchLoop::kExcluded) == 0 && (loop.m_loopType & text) != text) takesPart = true;
    }
    if (!takesPart || segments.isEmpty()) return result;
    if (segments.length() != loopOf.length()) throw WzError(eInvalidIndex);
    const WzSiSpatialIndexPtr pIndex = createSpatialIndex(WzSiSpatialIndex::kPlanar, 20, 30, 20, 1e-10);
    // Sized once and never grown after this, because the index is given the addresses of the
    // elements.
    std::vector<SegmentDescription> descriptions(segments.length());
    for (std::uint32_t k = 0; k < segments.length(); ++k)
    {
        descriptions[k].number = k;
        const WzGePoint2d s = segments[k].startPoint(), e = segments[k].endPoint();
        // An index box needs its minimum corner first, whichever way the segment runs; z stays 0
        // as the loops are flat.
        descriptions[k].box = WzGeExtents3d(WzGePoint3d(std::min(s.x, e.x), std::min(s.y, e.y), 0.0),
                                            WzGePoint3d(std::max(s.x, e.x), std::max(s.y, e.y), 0.0));
        pIndex->insert(&descriptions[k]);
    }
    for (std::uint32_t k = 0; k < segments.length(); ++k)
    {
        IntersectCheck check(k, segments, loopOf);
        pIndex->query(WzSi::Extent3d(descriptions[k].box), check);
        // A loop that crosses itself leaves the result not valid, while a crossing of two loops is
        // valid with loopsCross set. The first segment with a hit decides which is reported.
        if (check.sameLoop())
        {
            // The descriptions are destroyed before the index, which was declared earlier, so it
            // is emptied while they still exist.
            pIndex->clear();
            return result;
        }
        if (check.found())
        {
            result.valid = true;
            result.loopsCross = true;
            pIndex->clear();
            return result;
        }
    }
    pIndex->clear();
    result.valid = true;
    return result;
}

// With loopOf 0 0 0 1 1, the segment before 1 is 0, before 0 it is 2 and before 3 it is 4. A loop
// of one segment gives that segment itself.
std::uint32_t previousSegmentOfLoop(std::uint32_t k, const WzArray<std::int32_t>& loopOf)
{
    const std::int32_t loop = loopAt(loopOf, k);
    if (k > 0 && loopOf[k - 1] == loop) return k - 1;
    std::uint32_t last = k;
    while (last + 1 < loopOf.length() && loopOf[last + 1] == loop) ++last;
    return last;
}

// The mirror of the walk above: with loopOf 0 0 0 1 1, the segment after 2 is 0 and after 4 it is
// 3.
std::uint32_t nextSegmentOfLoop(std::uint32_t k, const WzArray<std::int32_t>& loopOf)
{
    const std::int32_t loop = loopAt(loopOf, k);
    if (k + 1 < loopOf.length() && loopOf[k + 1] == loop) return k + 1;
    std::uint32_t first = k;
    while (first > 0 && loopOf[first - 1] == loop) --first;
    return first;
}

WzHatchRayCrossings countRayCrossings(const WzArray<WzGeLineSeg2d>& segments, const WzArray<std::int32_t>& loopOf,
                                      const std::vector<std::int32_t>& loopTypes, int mode, std::int32_t j)
{
    WzHatchRayCrossings out;
    if (segments.length() != loopOf.length()) throw WzError(eInvalidIndex);
    std::uint32_t first = 0;
    while (first < loopOf.length() && loopOf[first] != j) ++first;
    // A loop without segments has no point to start from and gets a count of 0.
    if (first == loopOf.length()) return out;
    const WzGePoint2d p = segments[first].startPoint();
    std::int32_t whole = 0, halves = 0;
    const auto tally = [&](std::uint32_t k, bool half) {
        const std::int32_t loop = loopOf[k];
        // A loop number outside loopTypes is treated as having no flags: it counts in mode 0 and
        // is passed over in the other modes.
        const std::int32_t f = loop >= 0 && std::size_t(loop) < loopTypes.size() ? loopTypes[std::size_t(loop)] : 0;
        const std::int32_t outer = WzDbHatchLoop::kExternal | WzDbHatchLoop::kOutermost;
        bool counts = false, toggles = false;
        if (mode == 0)
            (f & WzDbHatchLoop::kTextbox ? toggles : counts) = true;
        else if (mode == 1)
        {
            if ((f & outer) != 0) (f & WzDbHatchLoop::kTextbox ? toggles : counts) = true;
        }
        else
        {
            // Flags 1 and 17 count and 9 toggles; other mixes, such as 16 alone or 25, are passed
            // over.
            const std::int32_t bits = f & (outer | WzDbHatchLoop::kTextbox);
            if (bits == WzDbHatchLoop::kExternal || bits == outer)
                counts = true;
            else if (bits == (WzDbHatchLoop::kExternal | WzDbHatchLoop::kTextbox))
                toggles = true;
        }
        if (toggles) out.insideText = !out.insideText;
        // A vertex on the ray is met by two segments of its loop, one ending and one starting
        // there, and each adds a half.
        if (counts) ++(half ? halves : whole);
    };
    // Each walk stops after the segments there are: an open loop whose
    // segments all start on the ray would go round for ever.
    const std::uint32_t budget = segments.length();
    for (std::uint32_t k = 0; k < segments.length(); ++k)
    {
        if (loopOf[k] == j) continue;
        const WzGePoint2d s = segments[k].startPoint(), e = segments[k].endPoint();
        // The ray only goes up, so a segment with both ends at or below its origin cannot be
        // crossed.
        if (p.y >= s.y && p.y >= e.y) continue;
        // A segment lying along the ray is passed over here; the walks below step across it from
        // the segments on either side.
        if (nearX(s.x, p.x) && nearX(e.x, p.x)) continue;
        if (nearX(s.x, p.x))
        {
            if (p.y > s.y) continue;
            // Goes back over segments that start on the ray to the last point off it, which shows
            // from which side the loop arrived.
            std::uint32_t q = previousSegmentOfLoop(k, loopOf);
            for (std::uint32_t step = 0; step < budget && nearX(segments[q].startPoint().x, p.x); ++step)
                q = previousSegmentOfLoop(q, loopOf);
            // With the ray at x = 5, a loop coming from 2 and leaving to 8 passes through and gets
            // its half. One coming from 9 and leaving to 8 only touches the ray and gets nothing.
            if (strictlyBetween(p.x, segments[q].startPoint().x, e.x)) tally(k, true);
            continue;
        }
        if (nearX(e.x, p.x))
        {
            if (p.y > e.y) continue;
            // The same test for the segment that arrives at the ray, looking forward for the first
            // point off it. The two segments thus agree on whether the loop passes through.
            std::uint32_t q = nextSegmentOfLoop(k, loopOf);
            for (std::uint32_t step = 0; step < budget && nearX(segments[q].endPoint().x, p.x); ++step)
                q = nextSegmentOfLoop(q, loopOf);
            if (strictlyBetween(p.x, s.x, segments[q].endPoint().x)) tally(k, true);
            continue;
        }
        if (!(p.x >= std::min(s.x, e.x) && p.x <= std::max(s.x, e.x))) continue;
        const double u = s.x, o = s.y, v = e.x, t = e.y;
        // The ends are taken from left to right, so the value is positive when the point lies
        // below the segment. For (0,4) to (10,4) and the point (5,1) it is 5 * 0 - 10 * (1 - 4) =
        // 30, in either direction. A point on the segment gives 0 and is not counted.
        const double side = u < v ? (p.x - u) * (t - o) - (v - u) * (p.y - o) : (p.x - v) * (o - t) - (p.y - t) * (u - v);
        if (side > 0.0) tally(k, false);
    }
    // Two halves make one crossing: 2 whole and 2 halves give 3.
    out.count = whole + halves / 2;
    return out;
}

// An odd number of crossings means the loop starts inside an odd number of the loops counted,
// which makes it a hole. A loop found inside a text box neither counts nor is a hole.
WzHatchLoopClass classifyLoop(const WzArray<WzGeLineSeg2d>& segments, const WzArray<std::int32_t>& loopOf,
                              const std::vector<std::int32_t>& loopTypes, int hatchStyle, std::int32_t j)
{
    WzHatchLoopClass out;
    const std::int32_t f = j >= 0 && std::size_t(j) < loopTypes.size() ? loopTypes[std::size_t(j)] : 0;
    const bool textbox = (f & WzDbHatchLoop::kTextbox) != 0;
    const std::int32_t outer = WzDbHatchLoop::kExternal | WzDbHatchLoop::kOutermost;
    switch (hatchStyle)
    {
    case 0:
    {
        const WzHatchRayCrossings c = countRayCrossings(segments, loopOf, loopTypes, 0, j);
        if (c.insideText) return out;
        out.counts = true;
        // A text box that counts is a hole whatever the parity.
        out.hole = textbox || (c.count % 2) != 0;
        return out;
    }
    case 1:
    {
        // Under this style a loop that is neither external nor outermost is dropped before any ray
        // is cast.
        if ((f & outer) == 0) return out;
        const WzHatchRayCrossings c = countRayCrossings(segments, loopOf, loopTypes, 1, j);
        if (c.insideText) return out;
        out.counts = true;
        out.hole = (c.count % 2) != 0 || textbox;
        return out;
    }
    case 2:
    {
        // The mask 0x19 keeps the external, textbox and outermost flags, so other flags do not
        // disturb the exact comparisons below.
        const std::int32_t bits = f & 0x19;
        if (bits == WzDbHatchLoop::kExternal || bits == outer)
        {
            const WzHatchRayCrossings c = countRayCrossings(segments, loopOf, loopTypes, 2, j);
            if (c.insideText) return out;
            out.counts = true;
            out.hole = (c.count % 2) != 0;
        }
        else if (bits == (WzDbHatchLoop::kExternal | WzDbHatchLoop::kTextbox))
        {
            // An external text box is a hole without a ray being cast.
            out.counts = true;
            out.hole = true;
        }
        return out;
    }
    // Under any other style each loop counts and none is a hole.
    default: out.counts = true; return out;
    }
}

double loopsTolerance(const std::vector<WzDbHatchLoop>& loops)
{
    const double inf = std::numeric_limits<double>::infinity();
    double box[4] = {inf, inf, -inf, -inf};
    for (const WzDbHatchLoop& loop : loops) loop.extendBox(box);
    // Without any point the box is still inverted and the tolerance is 0. A box of 3000 by 4000
    // has the diagonal 5000 and gives 5e-4.
    if (!(box[2] >= box[0])) return 0.0;
    return 1e-7 * std::hypot(box[2] - box[0], box[3] - box[1]);
}

// The edges must already be in order and direction, since nothing is turned or moved here. An
// empty list counts as closed, and an edge without a curve or ends makes the chain open.
bool isEdgeChainClosed(const std::vector<WzDbHatchEdge>& edges, double tolerance)
{
    const std::size_t n = edges.size();
    std::vector<WzGePoint2d> starts(n), ends(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        try
        {
            const WzGeCurve2d curve = wzHatchEdgeCurve(edges[i]);
            if (!curve.hasStartPoint(starts[i]) || !curve.hasEndPoint(ends[i])) return false;
        }
        catch (const WzError&)
        {
            return false;
        }
    }
    const WzGeTolerance tol(tolerance, tolerance);
    for (std::size_t i = 0; i < n; ++i)
        if (!ends[i].isEqualTo(starts[(i + 1) % n], tol)) return false;
    return true;
}

// Polyline loops are passed over whatever their closed flag says, and an edge loop without edges
// does not count as open.
bool hasOpenEdgeLoop(const std::vector<WzDbHatchLoop>& loops, double tolerance)
{
    for (const WzDbHatchLoop& loop : loops)
        if (!loop.isPolyline() && !isEdgeChainClosed(loop.m_edges, tolerance)) return true;
    return false;
}
