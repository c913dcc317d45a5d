/*
 * Splits a parameter rectangle into a binary tree of cells, cuts the leaves with the trimming
 * boundary and writes triangles for the parts inside the face. The tree has to be complete before
 * segments are added, since they sink to the leaves and a later split would not move them. Output
 * traces and tessellates a leaf that holds segments, and tests the centre of one that holds none
 * against the boundary loops. The face lies right of a segment, so border walks and cell corners
 * run clockwise with v pointing up.
 */
#include "modeler/brep_render/tess/mesh/wrTrimGridImpl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "geometry/tess/WzGeTess2.h"
#include "modeler/brep_render/wrRenderSettings.h"

namespace
{
// Cells on the subdivision stack past which deeper entries are dropped.
constexpr std::size_t kTrimGridStackLimit = 50;

bool trimSameUv(const WzGePoint2d& a, const WzGePoint2d& b) noexcept
{
    return a.isEqualTo(b, WzGeSettings::defaultTolerance);
}

// How far c lies from the middle of a and b.
double trimBulge(const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c) noexcept
{
    const WzGePoint3d m((a.x + b.x) * 0.5, (a.y + b.y) * 0.5, (a.z + b.z) * 0.5);
    return c.distanceTo(m);
}

double trimClampTo(double x, double lo, double hi) noexcept
{
    return x < lo ? lo : (x > hi ? hi : x);
}
} // namespace

std::atomic<std::uint64_t> wrTrimGrid::leafBudgetStops{0};

// Shoelace sum, positive for a counter-clockwise loop: the unit square (0,0), (1,0), (1,1), (0,1)
// sums to 2 and gives 1. The modulo closes the loop, so a repeated last point adds nothing; an
// empty loop gives 0.
double loopSignedArea(const WzArray<WzGePoint2d>& loop)
{
    const std::uint32_t n = loop.length();
    double sum = 0.0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const WzGePoint2d& a = loop[i];
        const WzGePoint2d& b = loop[(i + 1) % n];
        sum += a.x * b.y - a.y * b.x;
    }
    return 0.5 * sum;
}

// Returns 0 to halve the u range, 1 to halve the v range and -1 to keep the cell whole. The choice
// rests on nine surface points: the corners, the side middles and the centre.
int splitDirection(const WzGeSurface& surface, const WzGeInterval& u, const WzGeInterval& v,
                   const wrRenderSettings& settings)
{
    const double ua = u.lowerBound(), ub = u.upperBound(), va = v.lowerBound(), vb = v.upperBound();
    const double um = (ua + ub) * 0.5, vm = (va + vb) * 0.5;
    const WzGePoint3d p00 = surface.evalPoint(WzGePoint2d(ua, va));
    const WzGePoint3d p01 = surface.evalPoint(WzGePoint2d(ua, vb));
    const WzGePoint3d p10 = surface.evalPoint(WzGePoint2d(ub, va));
    const WzGePoint3d p11 = surface.evalPoint(WzGePoint2d(ub, vb));
    const WzGePoint3d bottom = surface.evalPoint(WzGePoint2d(um, va));
    const WzGePoint3d left = surface.evalPoint(WzGePoint2d(ua, vm));
    const WzGePoint3d right = surface.evalPoint(WzGePoint2d(ub, vm));
    const WzGePoint3d top = surface.evalPoint(WzGePoint2d(um, vb));
    const WzGePoint3d centre = surface.evalPoint(WzGePoint2d(um, vm));
    // f tells how far the surface bends along u, judged from the left and right side middles, and
    // g the same along v.
    const double f = trimBulge(left, right, centre), g = trimBulge(bottom, top, centre);
    // A cell the surface gives no finite points for cannot be judged: it
    // stays a leaf (split, its children would be split again down to the
    // leaf budget).
    if (!std::isfinite(f) || !std::isfinite(g)) return -1;
    const double d = settings.surfaceDeviation;
    if (f <= d && g <= d)
    {
        const double l = settings.maxEdgeLength;
        // A length of 0 sets no limit.
        if (!(l > 0.0)) return -1;
        const double l2 = l * l;
        // The cell is flat enough, but a side may still be too long: the top and bottom sides run
        // along u and ask for a u split, the right and left ones for a v split.
        if ((p11 - p01).lengthSqrd() > l2) return 0;
        if ((p10 - p00).lengthSqrd() > l2) return 0;
        if ((p11 - p10).lengthSqrd() > l2) return 1;
        if ((p01 - p00).lengthSqrd() > l2) return 1;
        return -1;
    }
    // At least one bulge is over the limit here, and the larger one is halved: 0.3 along u and 0.1
    // along v at a deviation of 0.2 give 0. Equal bulges split v.
    return f > g ? 0 : 1;
}

// The ray starts at c and runs towards larger u. onSegment is only raised, never cleared, so a
// caller has to start it at false.
bool rayCrossesSegment(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c, bool& onSegment,
                       const WzGeTolerance& tol)
{
    const double e = tol.pointValue;
    const WzGePoint2d& hiEnd = a.y >= b.y ? a : b;
    const WzGePoint2d& loEnd = a.y >= b.y ? b : a;
    const double uu = hiEnd.x - c.x, uv = hiEnd.y - c.y;
    const double lu = loEnd.x - c.x, lv = loEnd.y - c.y;
    if (std::fabs(lv) <= e)
    {
        const bool zeroLength = std::hypot(lu, lv) <= e;
        // A corner at the height of the ray counts for a segment that rises from it and not for
        // one that hangs below it. Passing through a corner ahead of c thus counts once, touching
        // a tip twice or not at all, which keeps the parity right.
        return std::fabs(uv) > e && (zeroLength || lu > 0.0);
    }
    if (lv > e || uv < e) return false;
    const double len = std::hypot(lu - uu, lv - uv);
    const double cross = uu * lv - uv * lu;
    if (len > 0.0 && std::fabs(cross) / len <= e && uu * lu + uv * lv <= 0.0) onSegment = true;
    // tau is the fraction of the way from the upper to the lower end at which the ray's height is
    // reached: heights 1 and -3 give 0.25, and with u offsets 2 and 6 the crossing lies at 3,
    // ahead of c.
    const double tau = -uv / (lv - uv);
    return tau > 0.0 && tau < 1.0 && uu + tau * (lu - uu) > 0.0;
}

// In the face list a positive count opens a polygon and negative counts right after it are its
// holes: 4 0 1 2 3 -3 4 5 6 is a quad with a triangular hole. Each triangle is written as 3 and
// three point numbers. The result is false only for an empty list.
bool triangulateWithHoles(const WzArray<WzGePoint2d>& points, const WzArray<std::int32_t>& faces,
                          WzArray<std::int32_t>& triangles, WzArray<WzGePoint2d>& extraPoints)
{
    triangles.setLogicalLength(0);
    if (faces.isEmpty()) return false;
    const std::int32_t count = std::int32_t(points.length());
    std::vector<double> xy(std::size_t(count) * 2);
    for (std::int32_t i = 0; i < count; ++i)
    {
        xy[2 * std::size_t(i)] = points[std::uint32_t(i)].x;
        xy[2 * std::size_t(i) + 1] = points[std::uint32_t(i)].y;
    }
    WzGeTess2::OptimizedHolder holder(3 * count + 8, int(faces.length()) + 8);
    // Tessellator indices past the caller's points, and their numbers here.
    std::vector<std::pair<std::int32_t, std::int32_t>> added;
    const auto numberOf = [&](const WzGeTess2::Contour* piece, std::int32_t k) {
        if (k < count) return k;
        for (const auto& a : added)
            if (a.first == k) return a.second;
        WzGePoint2d p;
        piece->pointAt(k, p.x, p.y);
        // Points from the tessellator are numbered behind the caller's: with 7 points and
        // extraPoints empty the first one becomes 7, the next 8.
        const std::int32_t n = count + std::int32_t(extraPoints.length());
        extraPoints.append(p);
        added.emplace_back(k, n);
        return n;
    };
    std::uint32_t at = 0;
    const std::uint32_t total = faces.length();
    while (at < total)
    {
        const std::int32_t outer = faces[at];
        // The sum is formed in 64 bits so that a huge count cannot wrap past the check. Zero, a
        // hole without a polygon before it or an overlong count ends the reading; triangles
        // written so far stay.
        if (outer <= 0 || std::uint64_t(at) + 1 + std::uint64_t(outer) > total) break;
        WzGeTess2::Contour* head = WzGeTess2::Contour::create(xy.data(), count, true, holder);
        for (std::int32_t k = 0; k < outer; ++k) head->addVertex(faces[at + 1 + std::uint32_t(k)], 0);
        at += 1 + std::uint32_t(outer);
        WzGeTess2::Contour* prev = head;
        while (at < total && faces[at] < 0)
        {
            // Negated in 64 bits, because the smallest 32-bit value has no positive counterpart.
            // An overlong hole ends the hole loop, yet the polygon is still cut with the holes
            // read before it.
            const std::int64_t h = -std::int64_t(faces[at]);
            if (std::uint64_t(at) + 1 + std::uint64_t(h) > total) break;
            WzGeTess2::Contour* hole = WzGeTess2::Contour::create(xy.data(), count, true, holder);
            for (std::int64_t k = 0; k < h; ++k) hole->addVertex(faces[at + 1 + std::uint32_t(k)], 0);
            at += 1 + std::uint32_t(h);
            prev->addHole(hole);
            prev = hole;
        }
        for (const WzGeTess2::Contour* piece = head->tessellate(0, -1); piece; piece = piece->next)
        {
            const WzGeTess2::Vertex* v0 = piece->head;
            if (!v0 || v0->next == v0 || v0->next->next == v0) continue;
            for (const WzGeTess2::Vertex* v = v0->next; v->next != v0; v = v->next)
            {
                triangles.append(3);
                triangles.append(numberOf(piece, v0->index));
                triangles.append(numberOf(piece, v->index));
                triangles.append(numberOf(piece, v->next->index));
            }
        }
    }
    return true;
}

void wrTrimGridCell::addSegment(const wrGridPoint& a, const wrGridPoint& b, bool reversed)
{
    const WzGePoint2d& p = a.uv;
    const WzGePoint2d& q = b.uv;
    if ((p - q).length() <= WzGeSettings::defaultTolerance.pointValue) return;
    const auto at = [](double x, double y) { return std::fabs(x - y) <= 1e-10; };
    const bool sameU = at(p.x, q.x), sameV = at(p.y, q.y);
    // These four tests drop a segment that runs along the border against the clockwise walk, since
    // the face on its right is outside this cell. With a split at u = 0.5, a segment going up that
    // line reaches both children: the low one drops it at its umax, the high one keeps it at its
    // umin.
    if (sameU && at(p.x, umin) && q.y < p.y) return;
    if (sameU && at(p.x, umax) && q.y > p.y) return;
    if (sameV && at(p.y, vmin) && q.x > p.x) return;
    if (sameV && at(p.y, vmax) && q.x < p.x) return;
    const std::int32_t i = findOrAddVertex(a);
    const std::int32_t j = findOrAddVertex(b);
    wrTrimSegment s;
    s.from = i;
    s.to = j;
    s.reversed = reversed;
    const std::int32_t k = std::int32_t(segments.append(s));
    outSegment[std::uint32_t(i)] = k;
}

std::int32_t wrTrimGridCell::findOrAddVertex(const wrGridPoint& p)
{
    // A point without finite coordinates equals none; the others are looked
    // for among the vertices within twice the tolerance in u (the first one
    // stored that is the same point, as a scan in order would find).
    const bool finite = std::isfinite(p.uv.x) && std::isfinite(p.uv.y);
    if (finite)
    {
        const double e = 2.0 * WzGeSettings::defaultTolerance.pointValue;
        std::int32_t found = -1;
        for (auto it = vertexByU.lower_bound(p.uv.x - e); it != vertexByU.end() && !(it->first > p.uv.x + e); ++it)
            if ((found < 0 || it->second < found) && trimSameUv(vertices[std::uint32_t(it->second)].uv, p.uv))
                found = it->second;
        if (found >= 0) return found;
    }
    // Grows together with vertices so that one index serves both arrays; -1 means that no segment
    // leaves the vertex yet.
    outSegment.append(-1);
    const std::int32_t k = std::int32_t(vertices.append(p));
    // A NaN key would break the ordering the map relies on, so non-finite points stay out of it.
    if (finite) vertexByU.emplace(p.uv.x, k);
    return k;
}

namespace
{
// 0 left, 1 bottom, 2 right, 3 top, -1 none: the side of the clockwise walk
// a border point is on.
int trimSideOfCell(const wrTrimGridCell& c, const WzGePoint2d& p) noexcept
{
    // A corner belongs to the first side that matches: (umin, vmax) is left rather than top, and
    // (umax, vmin) bottom rather than right.
    if (std::fabs(p.x - c.umin) <= 1e-10) return 0;
    if (std::fabs(p.y - c.vmin) <= 1e-10) return 1;
    if (std::fabs(p.x - c.umax) <= 1e-10) return 2;
    if (std::fabs(p.y - c.vmax) <= 1e-10) return 3;
    return -1;
}

// How far p lies ahead of t on the clockwise walk, which goes up the left side, right along the
// top, down the right side and left along the bottom. On the left side t = 0.2 and p.y = 0.7 give
// 0.5; a negative value means p is already behind.
double trimDistanceAhead(int side, double t, const WzGePoint2d& p) noexcept
{
    switch (side)
    {
    case 0: return p.y - t;
    case 1: return t - p.x;
    case 2: return t - p.y;
    default: return p.x - t;
    }
}

wrGridPoint trimCornerPoint(double u, double v)
{
    wrGridPoint g;
    g.uv = WzGePoint2d(u, v);
    return g;
}
} // namespace

// Chains the segments into closed loops and fills the gaps between border points by walking the
// border clockwise. False means there was nothing to trace or a chain could not be closed; loops
// finished before that stay in the output.
bool wrTrimGridCell::traceLoops(WzArray<WzArray<wrGridPoint>>& loops) const
{
    const std::uint32_t n = segments.length();
    if (n == 0) return false;
    std::vector<bool> used(n, false);
    // Tells whether the cell's own outline is needed: -1 is undecided, then the first segment's
    // flag decides, and it stays 0 once a chain has used the border.
    int r = -1;
    for (;;)
    {
        std::uint32_t f = 0;
        while (f < n && used[f]) ++f;
        if (r < 0) r = segments[0].reversed ? 1 : 0;
        if (f == n)
        {
            if (r == 1)
            {
                // No chain used the border and the first segment is reversed, so the loops are
                // holes in a full cell. The rectangle goes first because leafFaceList takes the
                // first loop as the polygon when fewer than two loops are clockwise.
                WzArray<wrGridPoint> rect;
                rect.append(trimCornerPoint(umin, vmin));
                rect.append(trimCornerPoint(umin, vmax));
                rect.append(trimCornerPoint(umax, vmax));
                rect.append(trimCornerPoint(umax, vmin));
                loops.insertAt(0, rect);
            }
            return true;
        }
        WzArray<wrGridPoint> loop;
        loop.append(vertices[std::uint32_t(segments[f].from)]);
        const WzGePoint2d first = loop[0].uv;
        bool closed = false;
        while (!closed)
        {
            // The chain along the segments.
            if (used[f]) return false;
            // Meeting a marked segment again before the start is reached ends the trace, which
            // also keeps this loop finite.
            used[f] = true;
            const std::int32_t to = segments[f].to;
            const wrGridPoint& p = vertices[std::uint32_t(to)];
            if (trimSameUv(p.uv, first))
            {
                closed = true;
                break;
            }
            loop.append(p);
            const std::int32_t next = outSegment[std::uint32_t(to)];
            if (next >= 0)
            {
                f = std::uint32_t(next);
                continue;
            }
            // The chain ends on the border: walk it clockwise to the next
            // segment that starts there.
            r = 0;
            // A chain that ends off the border gets -1: no start is searched for, and the walk
            // goes on from the corner (umax, vmax).
            int side = trimSideOfCell(*this, p.uv);
            double t = (side == 0 || side == 2) ? p.uv.y : p.uv.x;
            int corners = 0;
            for (;;)
            {
                std::int32_t best = -1;
                double bestDistance = HUGE_VAL;
                if (side >= 0)
                    for (std::uint32_t g = 0; g < n; ++g)
                    {
                        const WzGePoint2d& s = vertices[std::uint32_t(segments[g].from)].uv;
                        // A used segment stays a candidate only if it starts where the loop began,
                        // since reaching it closes the loop.
                        if (used[g] && !trimSameUv(s, first)) continue;
                        if (trimSideOfCell(*this, s) != side) continue;
                        const double d = trimDistanceAhead(side, t, s);
                        if (d >= 0.0 && d < bestDistance)
                        {
                            bestDistance = d;
                            best = std::int32_t(g);
                        }
                    }
                if (best >= 0)
                {
                    // The start found either closes the loop or carries the chain on from there.
                    // One that coincides with the last point replaces it, so no point is doubled.
                    const wrGridPoint& q = vertices[std::uint32_t(segments[std::uint32_t(best)].from)];
                    if (trimSameUv(q.uv, first))
                        closed = true;
                    else if (!trimSameUv(q.uv, loop.last().uv))
                        loop.append(q);
                    else
                        loop[loop.length() - 1] = q;
                    f = std::uint32_t(best);
                    break;
                }
                // The walk takes the sides in the order 0, 3, 2, 1, and t restarts at the corner
                // where the new side begins: from the left side it turns at (umin, vmax) onto the
                // top with t = umin.
                const int turned = side < 0 ? 2 : (side + 3) % 4;
                WzGePoint2d corner;
                switch (turned)
                {
                case 0: corner = WzGePoint2d(umin, vmin), t = vmin; break;
                case 1: corner = WzGePoint2d(umax, vmin), t = umax; break;
                case 2: corner = WzGePoint2d(umax, vmax), t = vmax; break;
                default: corner = WzGePoint2d(umin, vmax), t = umin; break;
                }
                if (!trimSameUv(corner, loop.last().uv))
                {
                    if (trimSameUv(corner, first))
                    {
                        closed = true;
                        break;
                    }
                    loop.append(trimCornerPoint(corner.x, corner.y));
                }
                // Five turns mean the whole border has been passed without meeting a start, so the
                // walk would go round forever.
                if (++corners == 5) return false;
                side = turned;
            }
        }
        if (loop.length() > 2) loops.append(loop);
    }
}

int wrTrimGrid::build(const WzGeInterval& u, const WzGeInterval& v, const wrRenderSettings& settings)
{
    cells.setLogicalLength(0);
    points.setLogicalLength(0);
    const double ua = u.lowerBound(), ub = u.upperBound(), va = v.lowerBound(), vb = v.upperBound();
    // Clockwise from (umin, vmin); splitCell and the two triangles output writes for an uncut leaf
    // count on this order.
    points.append(WzGePoint2d(ua, va));
    points.append(WzGePoint2d(ua, vb));
    points.append(WzGePoint2d(ub, vb));
    points.append(WzGePoint2d(ub, va));
    wrTrimGridCell root;
    root.umin = ua;
    root.vmin = va;
    root.umax = ub;
    root.vmax = vb;
    for (int k = 0; k < 4; ++k) root.corners[k] = k;
    cells.append(root);

    std::vector<std::int32_t> stack{0};
    std::int32_t leaves = 1;
    while (!stack.empty())
    {
        // The popped cell is not split and stays a leaf, so the grid still covers the rectangle,
        // only more coarsely there.
        if (stack.size() > kTrimGridStackLimit)
        {
            stack.pop_back();
            continue;
        }
        if (leaves >= leafBudget)
        {
            ++budgetStops;
            leafBudgetStops.fetch_add(1, std::memory_order_relaxed);
            break;
        }
        const std::int32_t c = stack.back();
        const wrTrimGridCell& cell = cells[std::uint32_t(c)];
        const WzGeInterval cu(cell.umin, cell.umax, 1e-12), cv(cell.vmin, cell.vmax, 1e-12);
        const int dir = splitDirection(*surface, cu, cv, settings);
        if (dir < 0)
        {
            stack.pop_back();
            continue;
        }
        // cell refers into the array splitCell appends to, so the split value is worked out before
        // the call and cell is not read after it.
        const double x = dir == 0 ? (cell.umin + cell.umax) * 0.5 : (cell.vmin + cell.vmax) * 0.5;
        const std::int32_t r = splitCell(c, dir, x);
        stack.pop_back();
        if (r >= 0)
        {
            ++leaves;
            stack.push_back(r);
            stack.push_back(r + 1);
        }
    }
    return 0;
}

// Returns the index of the low child, with the high child right after it, or -1 when the cell
// stays whole because x is not finite or lies on a side.
std::int32_t wrTrimGrid::splitCell(std::int32_t c, int dir, double x)
{
    // Copied, because the appends below can move the array; the parent is fetched afresh after
    // them for the same reason.
    wrTrimGridCell cell = cells[std::uint32_t(c)];
    if (dir == 0 && (std::fabs(x - cell.umin) <= 1e-10 || std::fabs(x - cell.umax) <= 1e-10)) return -1;
    if (dir == 1 && (std::fabs(x - cell.vmin) <= 1e-10 || std::fabs(x - cell.vmax) <= 1e-10)) return -1;
    if (!std::isfinite(x)) return -1;
    const std::int32_t r = std::int32_t(cells.length());
    const std::int32_t b = std::int32_t(points.length());
    if (dir == 0)
    {
        points.append(WzGePoint2d(x, cell.vmax));
        points.append(WzGePoint2d(x, cell.vmin));
    }
    else
    {
        points.append(WzGePoint2d(cell.umax, x));
        points.append(WzGePoint2d(cell.umin, x));
    }
    wrTrimGridCell low, high;
    low.parent = high.parent = c;
    low.umin = high.umin = cell.umin;
    low.vmin = high.vmin = cell.vmin;
    low.umax = high.umax = cell.umax;
    low.vmax = high.vmax = cell.vmax;
    const std::int32_t* k = cell.corners;
    if (dir == 0)
    {
        low.umax = high.umin = x;
        // Both children keep the clockwise corner order: splitting the root in u adds point 4 at
        // (x, vmax) and 5 at (x, vmin), which gives 0 1 4 5 and 5 4 2 3.
        const std::int32_t lc[4] = {k[0], k[1], b, b + 1}, hc[4] = {b + 1, b, k[2], k[3]};
        std::copy(lc, lc + 4, low.corners);
        std::copy(hc, hc + 4, high.corners);
    }
    else
    {
        low.vmax = high.vmin = x;
        const std::int32_t lc[4] = {k[0], b + 1, b, k[3]}, hc[4] = {b + 1, k[1], k[2], b};
        std::copy(lc, lc + 4, low.corners);
        std::copy(hc, hc + 4, high.corners);
    }
    cells.append(low);
    cells.append(high);
    wrTrimGridCell& parent = cells[std::uint32_t(c)];
    parent.firstChild = r;
    parent.secondChild = r + 1;
    parent.splitDir = dir;
    parent.splitValue = x;
    return r;
}

// Carries a directed segment from cell c down to the leaves and cuts it at each split line it
// crosses. Ends outside the cell are first moved onto its border.
void wrTrimGrid::addBoundarySegment(const wrGridPoint& a0, const wrGridPoint& b0, bool reversed, std::int32_t c)
{
    if (cells.isEmpty() || c < 0 || std::uint32_t(c) >= cells.length()) return;
    const wrTrimGridCell& cell = cells[std::uint32_t(c)];
    wrGridPoint a = a0, b = b0;
    a.uv.x = trimClampTo(a.uv.x, cell.umin, cell.umax);
    a.uv.y = trimClampTo(a.uv.y, cell.vmin, cell.vmax);
    b.uv.x = trimClampTo(b.uv.x, cell.umin, cell.umax);
    b.uv.y = trimClampTo(b.uv.y, cell.vmin, cell.vmax);
    if (cell.isLeaf())
    {
        cells[std::uint32_t(c)].addSegment(a, b, reversed);
        return;
    }
    const int d = cell.splitDir;
    const double s = cell.splitValue;
    const std::int32_t lo = cell.firstChild, hi = cell.secondChild;
    const double pa = d == 0 ? a.uv.x : a.uv.y, pb = d == 0 ? b.uv.x : b.uv.y;
    const bool aOn = std::fabs(pa - s) <= 1e-10, bOn = std::fabs(pb - s) <= 1e-10;
    if (aOn && bOn)
    {
        // A segment along the split line goes to both children; addSegment keeps it in the one
        // that lies on its right.
        addBoundarySegment(a, b, reversed, lo);
        addBoundarySegment(a, b, reversed, hi);
    }
    else if (aOn)
        addBoundarySegment(a, b, reversed, pb >= s ? hi : lo);
    else if (bOn || (pa >= s) == (pb >= s))
        addBoundarySegment(a, b, reversed, pa >= s ? hi : lo);
    else
    {
        const double p = d == 0 ? a.uv.y : a.uv.x, q = d == 0 ? b.uv.y : b.uv.x;
        // Linear interpolation along the segment: (0.2, 1) to (0.8, 3) cut at u = 0.5 gives 1 +
        // 0.3 * 2 / 0.6 = 2. The divisor is not zero, as the ends lie on different sides of the
        // line.
        const double o = p + (s - pa) * (q - p) / (pb - pa);
        wrGridPoint x;
        x.uv = d == 0 ? WzGePoint2d(s, o) : WzGePoint2d(o, s);
        // The same point ends one part and starts the other, so the direction is kept and the
        // chains of neighbouring cells meet.
        addBoundarySegment(a, x, reversed, pa >= s ? hi : lo);
        addBoundarySegment(x, b, reversed, pb >= s ? hi : lo);
    }
}

namespace
{
bool trimInsideLoop(const WzArray<wrGridPoint>& loop, const WzGePoint2d& c)
{
    const WzGeTolerance tol(1e-10, 1e-10);
    const std::uint32_t m = loop.length();
    int crossings = 0;
    bool on = false;
    for (std::uint32_t k = 0; k < m; ++k)
        if (rayCrossesSegment(loop[k].uv, loop[(k + 1) % m].uv, c, on, tol)) ++crossings;
    return on || (crossings % 2) == 1;
}

double trimTracedArea(const WzArray<wrGridPoint>& loop)
{
    WzArray<WzGePoint2d> uv;
    for (const wrGridPoint& p : loop) uv.append(p.uv);
    return loopSignedArea(uv);
}
} // namespace

// The face list of a cut leaf's traced loops over their points in order.
// The face lies right of every traced loop: clockwise loops are pieces of
// it, counter-clockwise ones holes. A leaf cut into two pieces (a hole's
// segments between two border runs) gets one polygon per piece with the
// holes inside it, instead of the second piece passed as a hole of the
// first (which loses the piece); without two clockwise loops the first loop
// is the polygon and the others its holes.
void leafFaceList(const WzArray<WzArray<wrGridPoint>>& traced, WzArray<std::int32_t>& faceList)
{
    faceList.setLogicalLength(0);
    const std::uint32_t n = traced.length();
    std::vector<std::int32_t> first(n);
    std::vector<bool> piece(n);
    std::int32_t at = 0;
    std::uint32_t pieces = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        // Number of the loop's first point when all loops are laid end to end; output has to store
        // the leaf's points in this same order.
        first[i] = at;
        at += std::int32_t(traced[i].length());
        piece[i] = trimTracedArea(traced[i]) < 0.0;
        if (piece[i]) ++pieces;
    }
    const auto emit = [&](std::uint32_t i, bool hole) {
        const std::int32_t t = std::int32_t(traced[i].length());
        faceList.append(hole ? -t : t);
        for (std::int32_t k = 0; k < t; ++k) faceList.append(first[i] + k);
    };
    if (pieces < 2)
    {
        for (std::uint32_t i = 0; i < n; ++i) emit(i, i > 0);
        return;
    }
    std::vector<bool> placed(n, false);
    for (std::uint32_t o = 0; o < n; ++o)
    {
        if (!piece[o]) continue;
        emit(o, false);
        // A hole is placed by its first point alone and goes to the first piece that holds it; one
        // inside no piece is not written.
        for (std::uint32_t h = 0; h < n; ++h)
            if (!piece[h] && !placed[h] && trimInsideLoop(traced[o], traced[h][0].uv))
            {
                emit(h, true);
                placed[h] = true;
            }
    }
}

void wrTrimGrid::output(WzArray<std::int32_t>& faces, WzArray<wrGridPoint>& gridPoints,
                        const WzArray<WzArray<WzGePoint2d>>& loops)
{
    std::int32_t n = std::int32_t(gridPoints.length());
    const WzGeTolerance tol(1e-10, 1e-10);
    WzArray<WzArray<wrGridPoint>> traced;
    WzArray<WzGePoint2d> leafPoints, extra;
    WzArray<std::int32_t> localFaces, triangles;
    // Each loop's sense and box, once: the centres of uncut leaves are
    // tested against every loop, and a centre off a loop's v range or past
    // its largest u (the ray runs towards larger u) crosses none of it.
    struct LoopInfo
    {
        bool positive;
        double umax, vmin, vmax;
    };
    std::vector<LoopInfo> info(loops.length());
    for (std::uint32_t i = 0; i < loops.length(); ++i)
    {
        LoopInfo& f = info[i];
        f.positive = loopSignedArea(loops[i]) >= 0.0;
        f.umax = -HUGE_VAL;
        f.vmin = HUGE_VAL;
        f.vmax = -HUGE_VAL;
        for (const WzGePoint2d& p : loops[i])
        {
            // A non-finite point leaves the box open: every centre is tested.
            f.umax = std::isfinite(p.x) ? std::max(f.umax, p.x) : HUGE_VAL;
            f.vmin = std::isfinite(p.y) ? std::min(f.vmin, p.y) : -HUGE_VAL;
            f.vmax = std::isfinite(p.y) ? std::max(f.vmax, p.y) : HUGE_VAL;
            if (!std::isfinite(p.x) || !std::isfinite(p.y))
            {
                f.umax = f.vmax = HUGE_VAL;
                f.vmin = -HUGE_VAL;
                break;
            }
        }
    }
    for (const wrTrimGridCell& cell : cells)
    {
        if (!cell.isLeaf()) continue;
        if (!cell.segments.isEmpty())
        {
            traced.setLogicalLength(0);
            cell.traceLoops(traced);
            // Each leaf is triangulated over its own points; the indices are
            // then moved past the points written before it.
            leafPoints.setLogicalLength(0);
            for (const WzArray<wrGridPoint>& loop : traced)
                for (const wrGridPoint& p : loop)
                {
                    leafPoints.append(p.uv);
                    gridPoints.append(p);
                }
            leafFaceList(traced, localFaces);
            // Has to be empty, since triangulateWithHoles numbers new points behind whatever the
            // array already holds.
            extra.setLogicalLength(0);
            triangulateWithHoles(leafPoints, localFaces, triangles, extra);
            for (const WzGePoint2d& p : extra)
            {
                wrGridPoint g;
                g.uv = p;
                gridPoints.append(g);
            }
            for (std::uint32_t k = 0; k + 3 < triangles.length(); k += 4)
            {
                faces.append(3);
                faces.append(n + triangles[k + 1]);
                faces.append(n + triangles[k + 2]);
                faces.append(n + triangles[k + 3]);
            }
            // Brings n back to the length of gridPoints, where the next leaf's points begin.
            n += std::int32_t(leafPoints.length() + extra.length());
            continue;
        }
        const WzGePoint2d c(cell.umin + (cell.umax - cell.umin) * 0.5, cell.vmin + (cell.vmax - cell.vmin) * 0.5);
        int w = 0;
        for (std::uint32_t i = 0; i < loops.length(); ++i)
        {
            const WzArray<WzGePoint2d>& loop = loops[i];
            const std::uint32_t m = loop.length();
            if (m == 0) continue;
            const LoopInfo& f = info[i];
            // The margin is wider than the tolerance of the crossing test, so a centre lying on
            // the loop within that tolerance is not skipped.
            if (c.y < f.vmin - 1e-9 || c.y > f.vmax + 1e-9 || c.x > f.umax + 1e-9) continue;
            const bool positive = f.positive;
            bool on = false;
            int crossings = 0;
            for (std::uint32_t k = 0; k < m && !on; ++k)
                if (rayCrossesSegment(loop[k], loop[(k + 1) % m], c, on, tol) && !on) ++crossings;
            if (on)
            {
                // A centre on a positive loop counts as inside it, while one on a negative loop
                // has nothing taken away.
                if (positive) ++w;
                continue;
            }
            // A centre inside an outer loop and one of its holes comes to 1 - 1 = 0 and the leaf
            // is left out; without loops w stays 0 as well.
            if (crossings % 2) w += positive ? 1 : -1;
        }
        if (w > 0)
        {
            for (int k = 0; k < 4; ++k)
            {
                wrGridPoint g;
                g.uv = points[std::uint32_t(cell.corners[k])];
                gridPoints.append(g);
            }
            // With n = 10 this writes 3 10 11 12 and 3 10 12 13, the cell cut along the diagonal
            // from its first to its third corner. The four points are the leaf's own, not shared
            // with its neighbours.
            const std::int32_t t[8] = {3, n, n + 1, n + 2, 3, n, n + 2, n + 3};
            for (std::int32_t x : t) faces.append(x);
            n += 4;
        }
    }
}
