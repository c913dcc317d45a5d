/*
 * Tests 2D outlines for points inside and for edges that meet, splits an outline at its own
 * crossings and cuts it into triangles. One toleranced edge-pair test, predEdgesMeet, serves both
 * the self-intersection scan and segmentsIntersect, which insertSelfCrossings calls for its
 * candidate pairs. polygonToStrips first refuses outlines that cross themselves too often, then
 * has Clipper resolve the rest into outer contours and holes, and tessellates each outer contour
 * with its holes; triangulateByStrips turns that result into points and faces. insertSelfCrossings
 * and the checks before the union work under fixed budgets, which bounds their cost on tangled
 * outlines.
 */
#include "geometry/tess/WzGePolygonPredicates.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <polyclipping/clipper.hpp>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/sweep/WzGeSwLnEventCatcher.h"
#include "geometry/sweep/WzGeSweepLineImpl.h"
#include "geometry/tess/WzGeClipperPaths.h"
#include "geometry/tess/WzGeTess2.h"
#include "runtime/errors/WzError.h"

namespace
{
inline double predCross(double ax, double ay, double bx, double by) noexcept { return ax * by - ay * bx; }

// The toleranced edge-pair test shared by the self-intersection scan and
// segmentsIntersect; D, N1 on request.
bool predEdgesMeet(double p0x, double p0y, double p1x, double p1y, double q0x, double q0y, double q1x, double q1y,
                   double t, double* outD = nullptr, double* outN1 = nullptr) noexcept
{
    // Both boxes grow by t, so edges up to 2t apart go on to the exact test. For collinear edges
    // this is the only test that tells separate ones from overlapping ones.
    if (std::max(p0x, p1x) + t < std::min(q0x, q1x) - t || std::max(q0x, q1x) + t < std::min(p0x, p1x) - t)
        return false;
    if (std::max(p0y, p1y) + t < std::min(q0y, q1y) - t || std::max(q0y, q1y) + t < std::min(p0y, p1y) - t)
        return false;
    const double d1x = p1x - p0x, d1y = p1y - p0y, d2x = q1x - q0x, d2y = q1y - q0y;
    const double wx = p0x - q0x, wy = p0y - q0y;
    // The lines meet at the fraction N1 / D along P and N2 / D along Q. For P (0, 0)-(4, 0) and Q
    // (1, -1)-(1, 1), D is 8, N1 is 2 and N2 is 4: a quarter along P, halfway along Q.
    const double D = predCross(d1x, d1y, d2x, d2y);
    const double N1 = predCross(d2x, d2y, wx, wy);
    const double N2 = predCross(d1x, d1y, wx, wy);
    if (outD) *outD = D;
    if (outN1) *outN1 = N1;
    // Checks that both fractions lie in 0 to 1 without dividing, so D may be zero. The slack t
    // therefore applies to the cross products, not to a length. The second form serves negative D
    // and parallel edges, which pass only when both products are near zero.
    if (D > t) return -t <= N1 && N1 <= D + t && -t <= N2 && N2 <= D + t;
    return D - t <= N1 && N1 <= t && D - t <= N2 && N2 <= t;
}

template <class Pt>
bool predSelfIntersecting(const Pt* pts, std::int64_t count, double t) noexcept
{
    if (!pts || count <= 3) return false;
    for (std::int64_t i = 0; i <= count - 3; ++i)
    {
        const Pt& a = pts[i];
        const Pt& b = pts[i + 1];
        // For the first edge the closing edge is a neighbour, sharing point 0, and is left out.
        // With 4 points the pairs tested are 0-2 and 1-3.
        const std::int64_t last = i == 0 ? count - 2 : count - 1;
        for (std::int64_t j = i + 2; j <= last; ++j)
        {
            const Pt& c = pts[j];
            const Pt& d = pts[j + 1 == count ? 0 : j + 1];
            if (predEdgesMeet(a.x, a.y, b.x, b.y, c.x, c.y, d.x, d.y, t)) return true;
        }
    }
    return false;
}

double predDist2(double ax, double ay, double bx, double by) noexcept
{
    return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
}

// Pair tests insertSelfCrossings may make before it stops inserting.
constexpr std::uint64_t kCrossingTestBudget = std::uint64_t(1) << 28;
} // namespace

int pointInPolygon(const WzGePoint2d& x, const WzGePoint2d* pts, std::int64_t count, const WzGeTolerance& tol)
{
    if (!pts || count <= 0) return 0;
    const double tv = tol.vectorValue, tp = tol.pointValue;
    const double dt = WzGeSettings::defaultTolerance.pointValue;
    std::int64_t c = 0;
    for (std::int64_t i = 0; i < count; ++i)
    {
        WzGePoint2d a = pts[i], b = pts[i + 1 == count ? 0 : i + 1];
        // Edges shorter than the default point tolerance, whatever tol says, count neither as
        // boundary nor as crossing.
        if (predDist2(a.x, a.y, b.x, b.y) <= dt * dt) continue;
        if (a.y > b.y) std::swap(a, b);
        const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
        // Fraction along the edge of the point nearest to x, clamped so that beyond an end the
        // distance is taken to that end. An edge too short to divide by is treated as the point a.
        double h = l2 <= tv * tv ? 0 : ((x.x - a.x) * dx + (x.y - a.y) * dy) / l2;
        h = std::clamp(h, 0.0, 1.0);
        if (predDist2(x.x, x.y, a.x + h * dx, a.y + h * dy) <= tp * tp) return 2;
        // Counts edges to the left of x; an odd count means inside. For the square (0, 0)-(4, 4),
        // the point (1, 2) has one edge to its left and (5, 2) has two. Comparing at a height
        // raised by tp keeps a vertex level with x from being counted for the edges below it.
        // Nearly horizontal edges are skipped, which also keeps the division by dy sound.
        if (std::fabs(a.y - b.y) > 1e-10 && a.y < x.y + tp && x.y + tp < b.y && dy * dy > tv * tv * l2)
            if (x.x > a.x + (x.y - a.y) * dx / dy) ++c;
    }
    return int(c % 2);
}

bool isPolygonSelfIntersecting(const WzGePoint2d* points, std::int64_t count, const WzGeTolerance& tol)
{
    return predSelfIntersecting(points, count, tol.pointValue);
}

bool isPolygonSelfIntersecting3d(const WzGePoint3d* points, std::int64_t count, const WzGeTolerance& tol)
{
    return predSelfIntersecting(points, count, tol.pointValue);
}

bool segmentsIntersect(const WzGePoint2d& p0, const WzGePoint2d& p1, const WzGePoint2d& q0, const WzGePoint2d& q1,
                       const WzGeTolerance& tol, WzGePoint3d* crossing)
{
    const double t = tol.pointValue;
    double D = 0, N1 = 0;
    if (!predEdgesMeet(p0.x, p0.y, p1.x, p1.y, q0.x, q0.y, q1.x, q1.y, t, &D, &N1)) return false;
    if (!crossing) return true;
    // Overlapping parallel edges have no single crossing point, so the answer turns to false here,
    // although the same edges give true when no point is asked for.
    if (std::fabs(D) <= t) return false;
    // Because of the slack in the pair test, s can fall outside 0 to 1 by up to t / |D|.
    const double s = N1 / D;
    *crossing = WzGePoint3d(p0.x + s * (p1.x - p0.x), p0.y + s * (p1.y - p0.y), 0);
    return true;
}

bool isPointNearSegment(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& p, const WzGeTolerance& tol)
{
    const double dx = b.x - a.x, dy = b.y - a.y, l2 = dx * dx + dy * dy;
    const double tv = tol.vectorValue, tp = tol.pointValue;
    double h = l2 <= tv * tv ? 0 : ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2;
    h = std::clamp(h, 0.0, 1.0);
    return predDist2(p.x, p.y, a.x + h * dx, a.y + h * dy) <= tp * tp;
}

std::int64_t insertSelfCrossings(WzArray<WzGePoint3d>& points, std::int64_t first, std::int64_t count,
                                 const WzGeTolerance& tol)
{
    if (count <= 3) return count;
    // Written as a subtraction so that first + count cannot overflow. A count of 3 or less has
    // already returned, so its range is not checked.
    if (first < 0 || first > std::int64_t(points.length()) || count > std::int64_t(points.length()) - first)
        wzThrowArrayError(eInvalidIndex);
    // All work happens on this copy; the caller's array changes only in the final assignment.
    std::vector<WzGePoint3d> w(points.begin() + first, points.begin() + first + count);
    // Original edge of the edge that starts at each point.
    std::vector<std::int64_t> origin(w.size());
    for (std::size_t i = 0; i < origin.size(); ++i) origin[i] = std::int64_t(i);
    // Pairs of original edges that already have their crossing. Pieces of a split edge keep the
    // origin of the whole edge, so a crossing found again at a slightly different place through
    // rounding is not inserted twice, and the number of insertions is finite.
    std::set<std::pair<std::int64_t, std::int64_t>> used;
    const double tp = tol.pointValue;
    // Each edge's box widened by the tolerance, the first test of the pair
    // test made once per edge instead of once per pair: the same sums, so
    // the same pairs pass it.
    struct EdgeBox
    {
        double xLo, xHi, yLo, yHi;
    };
    std::vector<EdgeBox> boxes;
    auto boxEdges = [&] {
        const std::size_t n = w.size();
        boxes.resize(n);
        for (std::size_t i = 0; i < n; ++i)
        {
            const WzGePoint3d &a = w[i], &b = w[i + 1 == n ? 0 : i + 1];
            boxes[i] = {std::min(a.x, b.x) - tp, std::max(a.x, b.x) + tp, std::min(a.y, b.y) - tp,
                        std::max(a.y, b.y) + tp};
        }
    };
    // Shared by all passes, not renewed after an insertion. When it runs out, the crossings
    // inserted so far stay and the rest are left out.
    std::uint64_t budget = kCrossingTestBudget;
    std::int64_t start = 0;
    bool inserted = true;
    while (inserted && budget)
    {
        inserted = false;
        // An insertion shifts the indices and splits two edges, so the boxes are rebuilt for each
        // pass.
        boxEdges();
        const std::int64_t n = std::int64_t(w.size());
        for (std::int64_t j = start; j <= n - 3 && !inserted && budget; ++j)
        {
            const std::int64_t last = j == 0 ? n - 2 : n - 1;
            const EdgeBox bj = boxes[std::size_t(j)];
            for (std::int64_t k = j + 2; k <= last && budget; ++k, --budget)
            {
                const EdgeBox& bk = boxes[std::size_t(k)];
                if (bj.xHi < bk.xLo || bk.xHi < bj.xLo || bj.yHi < bk.yLo || bk.yHi < bj.yLo) continue;
                const WzGePoint3d &a = w[std::size_t(j)], &b = w[std::size_t(j + 1)];
                const WzGePoint3d &c = w[std::size_t(k)], &d = w[std::size_t(k + 1 == n ? 0 : k + 1)];
                WzGePoint3d x;
                if (!segmentsIntersect({a.x, a.y}, {b.x, b.y}, {c.x, c.y}, {d.x, d.y}, tol, &x)) continue;
                const double t2 = tp * tp;
                // Leaves out crossings at an existing vertex, which would add edges of almost no
                // length. This also covers the pieces of a pair just split, as they meet at the
                // inserted point.
                if (predDist2(x.x, x.y, a.x, a.y) <= t2 || predDist2(x.x, x.y, b.x, b.y) <= t2 ||
                    predDist2(x.x, x.y, c.x, c.y) <= t2 || predDist2(x.x, x.y, d.x, d.y) <= t2)
                    continue;
                // std::minmax returns references into origin, so the key has to be used before the
                // insertions below move those elements.
                const auto key = std::minmax(origin[std::size_t(j)], origin[std::size_t(k)]);
                if (!used.insert(key).second) continue;
                const std::int64_t ok = origin[std::size_t(k)], oj = origin[std::size_t(j)];
                if (k + 1 == n)
                {
                    // Closing edge: the crossing becomes the outline's first point.
                    w.insert(w.begin() + (j + 1), x);
                    origin.insert(origin.begin() + (j + 1), oj);
                    // Done after the insertion at j + 1, because it shifts every index. With 4
                    // points, j = 1 and k = 3, the outline becomes x, p0, p1, x, p2, p3; the new
                    // first edge, x to p0, is a piece of the closing edge and takes its origin.
                    w.insert(w.begin(), x);
                    origin.insert(origin.begin(), ok);
                    start = 0;
                }
                else
                {
                    // The later position goes first so that j + 1 still names the right place.
                    // With 5 points, j = 0 and k = 2, the result is p0, x, p1, p2, x, p3, p4.
                    w.insert(w.begin() + (k + 1), x);
                    origin.insert(origin.begin() + (k + 1), ok);
                    w.insert(w.begin() + (j + 1), x);
                    origin.insert(origin.begin() + (j + 1), oj);
                    // Pairs before edge j met nothing and still meet nothing.
                    start = j;
                }
                inserted = true;
                break;
            }
        }
    }
    if (std::int64_t(w.size()) == count) return count;
    WzArray<WzGePoint3d> out;
    out.reserve(WzArray<WzGePoint3d>::size_type(points.length() - std::uint64_t(count) + w.size()));
    for (std::int64_t i = 0; i < first; ++i) out.append(points[WzArray<WzGePoint3d>::size_type(i)]);
    for (const WzGePoint3d& p : w) out.append(p);
    for (std::int64_t i = first + count; i < std::int64_t(points.length()); ++i)
        out.append(points[WzArray<WzGePoint3d>::size_type(i)]);
    points = out;
    return std::int64_t(w.size());
}

namespace
{
// Counts the sweep's stops; past the budget it ends the sweep.
class StripCrossingCounter : public WzGeSwLnEventCatcher
{
public:
    // Thrown to leave runSweepLine from inside its callback; stripCrossingsWithinBudget catches it
    // and answers false.
    struct Spent
    {
    };
    explicit StripCrossingCounter(std::uint64_t budget) : m_left(budget) {}
    void processEvent(const WzGePoint2d&, const WzGeSwLnStatus&, const WzGeSwLnEvent&) override
    {
        if (m_left == 0) throw Spent();
        --m_left;
    }

private:
    std::uint64_t m_left;
};

// Whether the outline crosses itself at most kWzGeMaxStripCrossings times: a
// sweep over its edges that may stop at every vertex (where one edge ends and
// the next starts) and at that many crossings; the sweep's own step budget
// stops it earlier on a crafted set.
// Whether the outline crosses itself properly (the two edges strictly on
// both sides of each other) more than kWzGeMaxStripCrossings times, found by
// testing the pairs of edges whose boxes overlap, swept by x. A crafted
// outline crossing itself everywhere (a star) is refused after a few thousand
// tests instead of a full sweep; past kPastBudgetTests box comparisons the
// answer is left to the sweep.
constexpr std::uint64_t kPastBudgetTests = std::uint64_t(1) << 24;
// True is a definite refusal; false only means that this check did not find too many crossings.
bool stripCrossingsPastBudget(const WzGePoint2d* points, std::int64_t count)
{
    struct Edge
    {
        double minX, maxX, minY, maxY;
        std::int64_t index;
    };
    std::vector<Edge> edges;
    edges.reserve(std::size_t(count));
    for (std::int64_t i = 0; i < count; ++i)
    {
        const WzGePoint2d& a = points[i];
        const WzGePoint2d& b = points[(i + 1) % count];
        edges.push_back({std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), i});
    }
    // In order of minX, an edge that ends before the current one starts cannot overlap any later
    // edge either, so it leaves the active list for good.
    std::sort(edges.begin(), edges.end(), [](const Edge& l, const Edge& r) { return l.minX < r.minX; });
    // Exact sign without tolerance. Neighbouring edges share a point, which gives 0 and keeps them
    // from counting as crossings.
    const auto side = [](const WzGePoint2d& o, const WzGePoint2d& a, const WzGePoint2d& b) {
        const double c = predCross(a.x - o.x, a.y - o.y, b.x - o.x, b.y - o.y);
        return c > 0.0 ? 1 : (c < 0.0 ? -1 : 0);
    };
    std::uint64_t crossings = 0, tests = 0;
    std::vector<const Edge*> active;
    for (const Edge& e : edges)
    {
        std::size_t kept = 0;
        for (const Edge* a : active)
            if (a->maxX >= e.minX) active[kept++] = a;
        active.resize(kept);
        // Counted before the pairs are tested, so the limit covers box comparisons even when none
        // of them leads to a crossing.
        tests += kept;
        if (tests > kPastBudgetTests) return false;
        const WzGePoint2d& p0 = points[e.index];
        const WzGePoint2d& p1 = points[(e.index + 1) % count];
        for (const Edge* a : active)
        {
            if (a->maxY < e.minY || a->minY > e.maxY) continue;
            const WzGePoint2d& q0 = points[a->index];
            const WzGePoint2d& q1 = points[(a->index + 1) % count];
            if (side(p0, p1, q0) * side(p0, p1, q1) < 0 && side(q0, q1, p0) * side(q0, q1, p1) < 0 &&
                ++crossings > kWzGeMaxStripCrossings)
                return true;
        }
        active.push_back(&e);
    }
    return false;
}

bool stripCrossingsWithinBudget(const WzGePoint2d* points, std::int64_t count, double extent)
{
    WzArray<WzGeSwLnSegment> edges;
    for (std::int64_t i = 0; i < count; ++i)
    {
        WzGePoint2d a = points[i], b = points[(i + 1) % count];
        if (b.x < a.x) std::swap(a, b);
        // Ends are ordered by x first, so the run is never negative. Vertical edges, and those so
        // steep that the quotient overflows, get the fixed vertical slope.
        const double slope = b.x > a.x ? (b.y - a.y) / (b.x - a.x) : kWzGeSwLnVerticalSlope;
        edges.append(WzGeSwLnSegment{a.x, a.y, b.x, b.y, std::isfinite(slope) ? slope : kWzGeSwLnVerticalSlope});
    }
    // The tolerance grows with the coordinates: an extent of 5000 gives 5e-7, anything up to 1
    // gives 1e-10.
    const double t = 1e-10 * std::max(1.0, extent);
    WzGeSwLnLimits limits;
    limits.maxSteps = std::uint64_t(1) << 24;
    // One stop for each vertex plus the crossings allowed; the stop after that throws.
    StripCrossingCounter counter(std::uint64_t(count) + kWzGeMaxStripCrossings);
    try
    {
        return runSweepLine(counter, edges, WzGeTolerance(t, t), limits);
    }
    catch (const StripCrossingCounter::Spent&)
    {
        return false;
    }
}
} // namespace

void polygonToStrips(WzGeTriangleStrips& strips, const WzGePoint2d* points, std::int64_t count)
{
    // Cleared before any check, so every early return leaves an empty result.
    strips.clear();
    if (!points || count < 3 || count > 0x7ffffff) return;
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    for (std::int64_t i = 0; i < count; ++i)
    {
        // NaN has to be caught here: std::min and std::max would keep the old bound and let it
        // pass unnoticed.
        if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return;
        x0 = std::min(x0, points[i].x);
        x1 = std::max(x1, points[i].x);
        y0 = std::min(y0, points[i].y);
        y1 = std::max(y1, points[i].y);
    }
    WzGeClipperGrid grid;
    if (!grid.fit(x0, y0, x1, y1)) return;
    // The quick pair test runs first, and the full sweep only for outlines it did not refuse.
    if (stripCrossingsPastBudget(points, count) ||
        !stripCrossingsWithinBudget(points, count, std::max({std::fabs(x0), std::fabs(x1), std::fabs(y0), std::fabs(y1)})))
        return;
    ClipperLib::Path path;
    path.reserve(std::size_t(count));
    for (std::int64_t i = 0; i < count; ++i) path.emplace_back(grid.toX(points[i].x), grid.toY(points[i].y));
    ClipperLib::PolyTree tree;
    try
    {
        // Even-odd: the outline resolved into outer contours and holes.
        ClipperLib::Clipper clipper;
        clipper.AddPath(path, ClipperLib::ptSubject, true);
        // A bow-tie comes back as two outer contours, and an area the outline winds round twice
        // counts as outside.
        if (!clipper.Execute(ClipperLib::ctUnion, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd)) return;
    }
    catch (const ClipperLib::clipperException&)
    {
        return;
    }
    // A stack instead of recursion. Children of an outer contour are its holes; children of a hole
    // are islands, which are queued as outer contours of their own.
    std::vector<const ClipperLib::PolyNode*> pending(tree.Childs.begin(), tree.Childs.end());
    std::vector<double> pts;
    while (!pending.empty())
    {
        const ClipperLib::PolyNode* outer = pending.back();
        pending.pop_back();
        pts.clear();
        std::vector<const ClipperLib::Path*> loops{&outer->Contour};
        for (const ClipperLib::PolyNode* hole : outer->Childs)
        {
            loops.push_back(&hole->Contour);
            for (const ClipperLib::PolyNode* island : hole->Childs) pending.push_back(island);
        }
        // All loops go into one run of x, y pairs before any contour takes pts.data(), since
        // growing the vector later could move its storage.
        for (const ClipperLib::Path* l : loops)
            for (const ClipperLib::IntPoint& p : *l)
            {
                pts.push_back(grid.fromX(p.X));
                pts.push_back(grid.fromY(p.Y));
            }
        const std::int32_t n = std::int32_t(pts.size() / 2);
        WzGeTess2::OptimizedHolder holder(3 * n + 8, 2 * n + 8);
        WzGeTess2::Contour* head = nullptr;
        WzGeTess2::Contour* prev = nullptr;
        // Runs on across the loops in the order pts was filled: an outer contour of 4 points takes
        // 0 to 3, and a hole of 3 points takes 4 to 6.
        std::int32_t at = 0;
        for (const ClipperLib::Path* l : loops)
        {
            WzGeTess2::Contour* c = WzGeTess2::Contour::create(pts.data(), n, true, holder);
            for (std::size_t k = 0; k < l->size(); ++k) c->addVertex(at++, 0);
            if (!head)
                head = c;
            else
                prev->addHole(c);
            prev = c;
        }
        for (const WzGeTess2::Contour* piece = head->tessellate(); piece; piece = piece->next)
        {
            const WzGeTess2::Vertex* v0 = piece->head;
            // The vertices form a ring; pieces with fewer than three hold no triangle.
            if (!v0 || v0->next == v0 || v0->next->next == v0) continue;
            // Pieces run clockwise; each fan triangle is written the other way.
            WzGePoint2d a;
            piece->pointAt(v0->index, a.x, a.y);
            // A fan around v0: the clockwise piece (0, 0), (0, 2), (2, 2), (2, 0) gives (0, 0),
            // (2, 2), (0, 2) and then (0, 0), (2, 0), (2, 2).
            for (const WzGeTess2::Vertex* v = v0->next; v->next != v0; v = v->next)
            {
                WzGePoint2d b, c;
                piece->pointAt(v->index, b.x, b.y);
                piece->pointAt(v->next->index, c.x, c.y);
                if (predCross(b.x - a.x, b.y - a.y, c.x - a.x, c.y - a.y) == 0) continue;
                strips.push_back({a, c, b});
            }
        }
    }
}

std::int64_t triangulateByStrips(const WzGePoint2d* points, std::int64_t count, WzArray<std::int32_t>& faces,
                                 WzArray<WzGePoint3d>& outPoints, const WzGeMatrix3d& matrix)
{
    WzGeTriangleStrips strips;
    polygonToStrips(strips, points, count);
    // A first pass counts, so that both arrays are sized once. A strip of s points holds s - 2
    // triangles.
    std::uint64_t vertices = 0, triangles = 0;
    for (const auto& s : strips)
    {
        vertices += s.size();
        if (s.size() >= 3) triangles += s.size() - 2;
    }
    // Indices and lengths must fit 32 bits; the sums are 64-bit so that they cannot wrap before
    // this test.
    if (vertices > 0x7fffffffu || 4 * triangles > 0x7fffffffu) throw WzError(eOutOfMemory);
    outPoints.setLogicalLength(WzArray<WzGePoint3d>::size_type(vertices));
    faces.setLogicalLength(WzArray<std::int32_t>::size_type(4 * triangles));
    WzGePoint3d* op = vertices ? outPoints.beginWritable() : nullptr;
    std::int32_t* of = triangles ? faces.beginWritable() : nullptr;
    // Index of the current point across all strips, as the output points are numbered in one run.
    std::int32_t g = 0;
    for (const auto& s : strips)
    {
        const std::int32_t n = std::int32_t(s.size());
        for (std::int32_t j = 0; j < n; ++j, ++g)
        {
            WzGePoint3d p(s[std::size_t(j)].x, s[std::size_t(j)].y, 0);
            *op++ = p.transformBy(matrix);
            // The last two points of a strip start no triangle. At odd positions the first two
            // indices swap to keep the winding: four points give 0, 1, 2 and then 2, 1, 3.
            if (j > n - 3) continue;
            *of++ = 3;
            *of++ = (j % 2) ? g + 1 : g;
            *of++ = (j % 2) ? g : g + 1;
            *of++ = g + 2;
        }
    }
    return std::int64_t(triangles);
}
