// Repair of one face loop on closed and degenerate surfaces.

#include "modeler/brep_render/tess/loops/wrSurfaceDomainImpl.h"

#include <cmath>
#include <limits>
#include <vector>

#include "geometry/base/WzGeInterval.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"

namespace wrLoopRepair
{
namespace
{
double& coordRef(stNode& n, int c) noexcept
{
    return c == 0 ? n.u : n.v;
}
bool near(double a, double b, double t) noexcept
{
    return std::fabs(a - b) <= t;
}
std::uint32_t prevIndex(std::uint32_t i, std::uint32_t n) noexcept
{
    return i == 0 ? n - 1 : i - 1;
}
std::uint32_t nextIndex(std::uint32_t i, std::uint32_t n) noexcept
{
    return i + 1 == n ? 0 : i + 1;
}
// Rejects the -1 that makeSurfaceDomain stores for an unbounded direction, as well as lengths too
// small to divide by in wrapClosed and fixPoleCorners.
bool usablePeriod(double p) noexcept
{
    return std::isfinite(p) && p > 1e-10;
}
bool jumpsU(const SurfaceDomain& d, const stNode& p, const stNode& q) noexcept
{
    return d.closedU && std::fabs(p.u - q.u) > d.uJump;
}
bool jumpsV(const SurfaceDomain& d, const stNode& p, const stNode& q) noexcept
{
    return d.closedV && std::fabs(p.v - q.v) > d.vJump;
}
// Whole-period steps into [lo, hi]: one floor step, never a loop of additions.
double wrapClosed(double x, double lo, double hi, double period) noexcept
{
    // An infinite value would turn into NaN in the steps below.
    if (!std::isfinite(x)) return x;
    // Values on either bound stay where they are, so both sides of a seam remain distinct. With a
    // range of 0 to 6, -1 gets one period and becomes 5, and 13 loses two and becomes 1.
    if (x < lo) x += period * std::ceil((lo - x) / period);
    if (x > hi) x -= period * std::ceil((x - hi) / period);
    return x;
}
stNode* copyNode(stNodePool& pool, const stNode& from)
{
    stNode* n = pool.allocate();
    n->u = from.u;
    n->v = from.v;
    n->vertexIndex = from.vertexIndex;
    return n;
}
void insertNode(stLoop& loop, std::uint32_t at, stNode* node)
{
    loop.nodes.insertAt(at, node);
}
} // namespace

// Collects what the repair steps ask of the surface, so that they work on plain numbers. Infinite
// bounds make the clamping comparisons of wrapIntoDomain fail, which leaves points on an unbounded
// side alone.
WzGeEntityKind makeSurfaceDomain(wrSurface& adapter, SurfaceDomain& d)
{
    const WzGeSurface& s = adapter.geSurface();
    WzGeInterval iu(1e-12), iv(1e-12);
    s.getEnvelope(iu, iv);
    // An unbounded side (a plane's) takes every value.
    const double inf = std::numeric_limits<double>::infinity();
    d.uMin = iu.isBoundedBelow() ? iu.lowerBound() : -inf;
    d.uMax = iu.isBoundedAbove() ? iu.upperBound() : inf;
    d.vMin = iv.isBoundedBelow() ? iv.lowerBound() : -inf;
    d.vMax = iv.isBoundedAbove() ? iv.upperBound() : inf;
    // A half-bounded direction has no period either; -1 marks that.
    d.uPeriod = iu.isBounded() ? d.uMax - d.uMin : -1.0;
    d.vPeriod = iv.isBounded() ? d.vMax - d.vMin : -1.0;
    // A closed direction needs a period to wrap by.
    d.closedU = s.isClosedInU() && usablePeriod(d.uPeriod);
    d.closedV = s.isClosedInV() && usablePeriod(d.vPeriod);
    d.uJump = adapter.seamJumpU();
    d.vJump = adapter.seamJumpV();
    d.poleUMin = adapter.isDegenerateSide(wrSurface::kUMinDegenerate);
    d.poleUMax = adapter.isDegenerateSide(wrSurface::kUMaxDegenerate);
    d.poleVMin = adapter.isDegenerateSide(wrSurface::kVMinDegenerate);
    d.poleVMax = adapter.isDegenerateSide(wrSurface::kVMaxDegenerate);
    d.anyPole = d.poleUMin || d.poleUMax || d.poleVMin || d.poleVMax;
    const WzGeEntityKind kind = s.type();
    d.planeOrNurbs = kind == kPlane || kind == kNurbSurface;
    return kind;
}

bool onUSeam(const SurfaceDomain& d, const WzGePoint2d& p, double t) noexcept
{
    return d.closedU && (near(p.x, d.uMin, t) || near(p.x, d.uMax, t));
}
bool onVSeam(const SurfaceDomain& d, const WzGePoint2d& p, double t) noexcept
{
    return d.closedV && (near(p.y, d.vMin, t) || near(p.y, d.vMax, t));
}
// A surface closed in u is tested against its u seam alone; the v seam counts only when u is open.
// Callers that need both use onUSeam and onVSeam.
bool onSeam(const SurfaceDomain& d, const WzGePoint2d& p, double t) noexcept
{
    if (d.closedU) return onUSeam(d, p, t);
    return onVSeam(d, p, t);
}

// Returns 1 on the seam, 2 on a pole side, 3 on both and 4 on neither. unwrapLoop gives 3 a
// special role. The pole test uses its own tight 1e-10, so it relies on wrapIntoDomain having
// snapped the points to the exact bounds.
int classifyDomainPoint(const SurfaceDomain& d, const WzGePoint2d& p, double t) noexcept
{
    const double k = 1e-10;
    const bool pole = (d.poleUMin && near(d.uMin, p.x, k)) || (d.poleUMax && near(d.uMax, p.x, k)) ||
                      (d.poleVMin && near(d.vMin, p.y, k)) || (d.poleVMax && near(d.vMax, p.y, k));
    const bool seam = onSeam(d, p, t);
    return seam ? (pole ? 3 : 1) : (pole ? 2 : 4);
}

// Closed directions are wrapped by whole periods, then snapped to a bound within t. Open
// directions are clamped, with a snap of only t / 2. The snaps write the exact bound, which the
// 1e-10 tests of spreadPoleRun and classifyDomainPoint depend on.
void wrapIntoDomain(stLoop& loop, const SurfaceDomain& d, double t)
{
    for (stNode* n : loop.nodes)
    {
        if (d.closedU)
        {
            n->u = wrapClosed(n->u, d.uMin, d.uMax, d.uPeriod);
            if (near(n->u, d.uMin, t)) n->u = d.uMin;
            if (near(n->u, d.uMax, t)) n->u = d.uMax;
        }
        else if (n->u < d.uMin + t / 2) n->u = d.uMin;
        else if (n->u > d.uMax - t / 2) n->u = d.uMax;
        if (d.closedV)
        {
            n->v = wrapClosed(n->v, d.vMin, d.vMax, d.vPeriod);
            if (near(n->v, d.vMin, t)) n->v = d.vMin;
            if (near(n->v, d.vMax, t)) n->v = d.vMax;
        }
        else if (n->v < d.vMin + t / 2) n->v = d.vMin;
        else if (n->v > d.vMax - t / 2) n->v = d.vMax;
        // Pole sides get the full t even in an open direction, where the clamp above reaches only
        // half as far.
        if (d.poleUMin && near(n->u, d.uMin, t)) n->u = d.uMin;
        if (d.poleUMax && near(n->u, d.uMax, t)) n->u = d.uMax;
        if (d.poleVMin && near(n->v, d.vMin, t)) n->v = d.vMin;
        if (d.poleVMax && near(n->v, d.vMax, t)) n->v = d.vMax;
    }
}

// Replaces each run of points on the pole side s by two points, one below the point before the run
// and one below the point after it. Coordinate c is the one fixed on the side. On the side v = 0,
// the points (1,2), (5,0), (3,2) become (1,2), (1,0), (3,0), (3,2), so the loop enters and leaves
// the pole straight. Expects a ring without a repeated closing node.
void spreadPoleRun(stLoop& loop, double s, int c, stNodePool& pool)
{
    const std::uint32_t n = loop.nodes.length();
    if (n < 3) return;
    const int other = 1 - c;
    const auto onSide = [&](const stNode* p) { return near(c == 0 ? p->u : p->v, s, 1e-10); };
    // e is the first point off the side. Starting the walk there means no run is cut in two by the
    // start, and out holds a point before the first run is met.
    std::uint32_t e = 0;
    while (e < n && onSide(loop.nodes[e])) ++e;
    // With every point on the side there is no neighbour to take a coordinate from.
    if (e == n) return;
    // Rebuilt from the end mark on; split is where the walk passes index 0.
    std::vector<stNode*> out;
    std::size_t split = 0;
    bool splitSet = e == 0;
    std::uint32_t visited = 0;
    std::uint32_t idx = e;
    bool stopped = false;
    while (visited < n)
    {
        if (idx == 0 && !splitSet)
        {
            split = out.size();
            splitSet = true;
        }
        stNode* p = loop.nodes[idx];
        if (stopped || !onSide(p))
        {
            out.push_back(p);
            idx = nextIndex(idx, n);
            ++visited;
            continue;
        }
        std::vector<std::uint32_t> run;
        std::uint32_t j = idx;
        while (onSide(loop.nodes[j]) && j != e)
        {
            run.push_back(j);
            j = nextIndex(j, n);
        }
        if (j == 0)
        {
            // The run ends at the array's end: the step stops here.
            stopped = true;
            continue;
        }
        stNode* first = loop.nodes[run.front()];
        // A run of one point needs a second node to span the pole side; the copy keeps the vertex
        // index, as both stand for the same 3D point.
        stNode* last = run.size() == 1 ? copyNode(pool, *first) : loop.nodes[run.back()];
        if (run.size() > 1 && last == first) last = copyNode(pool, *first);
        const stNode* before = out.back();
        const stNode* after = loop.nodes[j];
        // The position along a pole side does not change the 3D point, so it can be taken from the
        // neighbours. Points between the first and last of the run are left out of the ring.
        coordRef(*first, other) = other == 0 ? before->u : before->v;
        coordRef(*last, other) = other == 0 ? after->u : after->v;
        coordRef(*first, c) = s;
        coordRef(*last, c) = s;
        out.push_back(first);
        // A run passing the array's end keeps its last point in the head part.
        bool wraps = false;
        // Starts at 1 because a run that begins at index 0 has already set split above.
        for (std::size_t k = 1; k < run.size(); ++k)
            if (run[k] == 0) wraps = true;
        if (wraps && !splitSet)
        {
            split = out.size();
            splitSet = true;
        }
        out.push_back(last);
        visited += std::uint32_t(run.size());
        idx = j;
    }
    if (!splitSet) split = 0;
    // Turns the ring back so that it starts where index 0 was, not at e.
    loop.nodes.setLogicalLength(0);
    for (std::size_t k = split; k < out.size(); ++k) loop.nodes.append(out[k]);
    for (std::size_t k = 0; k < split; ++k) loop.nodes.append(out[k]);
}

// At a corner where a pole side meets the seam, both ends of the side are the same 3D point. This
// picks the end that suits the sense r of the loop and the neighbour lying on the side. Surfaces
// closed in both directions then get their corner points placed next to their predecessors.
void fixPoleCorners(stLoop& loop, const SurfaceDomain& d, bool r, double t)
{
    const std::uint32_t n = loop.nodes.length();
    if (n == 0) return;
    // x allows the move when the previous neighbour runs along the side, y when the next one does.
    // In the first row with r false, u from 0 to 6 and the previous point at u = 3 on vMax, a
    // corner at u = 0 moves to u = 6, so the side runs on from 3 instead of turning back.
    struct Case
    {
        bool applies;
        double ku, kv;   // corner
        int along;       // coordinate along the side: 0 u, 1 v
        double target;   // the other corner's value along the side
        bool x, y;
    };
    const Case cases[] = {
        {d.poleVMax && d.closedU, d.uMin, d.vMax, 0, d.uMax, !r, r},
        {d.poleVMax && d.closedU, d.uMax, d.vMax, 0, d.uMin, r, !r},
        {d.poleVMin && d.closedU, d.uMin, d.vMin, 0, d.uMax, r, !r},
        {d.poleVMin && d.closedU, d.uMax, d.vMin, 0, d.uMin, !r, r},
        {d.poleUMin && d.closedV, d.uMin, d.vMax, 1, d.vMin, r, !r},
        {d.poleUMin && d.closedV, d.uMin, d.vMin, 1, d.vMax, !r, r},
        {d.poleUMax && d.closedV, d.uMax, d.vMax, 1, d.vMin, r, !r},
        {d.poleUMax && d.closedV, d.uMax, d.vMin, 1, d.vMax, r, !r},
    };
    for (const Case& k : cases)
    {
        if (!k.applies) continue;
        const double across = k.along == 0 ? k.kv : k.ku;
        const auto runsAlong = [&](const stNode* a) {
            const double ac = k.along == 0 ? a->v : a->u;
            const double al = k.along == 0 ? a->u : a->v;
            // A neighbour already at the target corner does not count: moving the point there
            // would make the two coincide.
            return near(ac, across, t) && !near(al, k.target, t);
        };
        for (std::uint32_t i = 0; i < n; ++i)
        {
            stNode* p = loop.nodes[i];
            if (std::hypot(p->u - k.ku, p->v - k.kv) > t) continue;
            const stNode* a = loop.nodes[prevIndex(i, n)];
            const stNode* b = loop.nodes[nextIndex(i, n)];
            if (runsAlong(a))
            {
                if (k.x) coordRef(*p, k.along) = k.target;
            }
            else if (runsAlong(b) && k.y)
                coordRef(*p, k.along) = k.target;
        }
    }
    // The rest places corners by whole periods in u and v, so it needs both.
    if (!(d.closedU && d.closedV)) return;
    const double corners[4][2] = {{d.uMin, d.vMin}, {d.uMin, d.vMax}, {d.uMax, d.vMax}, {d.uMax, d.vMin}};
    const auto atCorner = [&](const stNode* p) {
        for (const auto& k : corners)
            if (std::hypot(p->u - k[0], p->v - k[1]) <= t) return true;
        return false;
    };
    // The first point's reference is the last point not at a corner; with
    // every point at a corner there is none and the loop stays as it is.
    std::int32_t ref0 = -1;
    for (std::uint32_t k = n; k-- > 0;)
        if (!atCorner(loop.nodes[k]))
        {
            ref0 = std::int32_t(k);
            break;
        }
    if (ref0 < 0) return;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        stNode* p = loop.nodes[i];
        if (!atCorner(p)) continue;
        // Later points refer to their direct predecessor, which has been placed by then if it was
        // a corner itself.
        const stNode* ref = i == 0 ? loop.nodes[std::uint32_t(ref0)] : loop.nodes[i - 1];
        // Rounds to the seam line nearest the reference. With uMin 0 and period 6, a reference at
        // u = 5 gives floor(1.33) = 1 and u = 6; one at u = 2 gives floor(0.83) = 0 and u = 0.
        p->u = d.uMin + d.uPeriod * std::floor((ref->u - d.uMin) / d.uPeriod + 0.5);
        p->v = d.vMin + d.vPeriod * std::floor((ref->v - d.vMin) / d.vPeriod + 0.5);
    }
}

// Shifts points by whole periods until neighbours no longer jump across a seam, then sets
// loop.kind from the continuous outline. With period 6 and a jump threshold of 3, a step from u =
// 5.5 to 0.2 becomes 5.5 to 6.2. Points may end outside the domain. A loop with fewer than two
// nodes returns before its kind is set.
void unwrapLoop(stLoop& loop, const SurfaceDomain& d, double t, double areaTolerance)
{
    const std::uint32_t n = loop.nodes.length();
    if (n < 2) return;
    loop.flag = 0;
    if (!d.closedU && !d.closedV)
    {
        loop.kind = classifyLoop(loop, areaTolerance);
        return;
    }
    int dir = 1;
    std::uint32_t f = 0;
    // g is the anchor, the first node found whose step to the next does not jump. It is not
    // shifted itself; the others are brought in line with it. sinceG tells standing at the anchor
    // at the start of a lap from having come back to it.
    std::int64_t g = -1;
    std::int64_t sinceG = 0;
    for (int steps = 0; steps < kMaxUnwrapSteps; ++steps)
    {
        if (g >= 0 && f == std::uint32_t(g) && sinceG > 0)
        {
            if (dir < 0) break;
            const stNode& p = *loop.nodes[f];
            const stNode& q = *loop.nodes[prevIndex(f, n)];
            const bool ju = jumpsU(d, p, q), jv = jumpsV(d, p, q);
            // After the forward lap a jump may remain where the ring closes. A backward lap
            // follows only for a u jump with a pole in v, a v jump with a pole in u, or a surface
            // closed both ways; otherwise the loop really runs around the surface.
            const bool goOn = (ju && (d.poleVMin || d.poleVMax)) || (jv && (d.poleUMin || d.poleUMax)) ||
                              (d.closedU && d.closedV && (ju || jv));
            if (!goOn) break;
            dir = -1;
            sinceG = 0;
        }
        const std::uint32_t nx = dir > 0 ? nextIndex(f, n) : prevIndex(f, n);
        stNode& p = *loop.nodes[f];
        stNode& q = *loop.nodes[nx];
        const bool ju = jumpsU(d, p, q), jv = jumpsV(d, p, q);
        if (!ju && !jv)
        {
            if (g < 0)
            {
                g = f;
                sinceG = 0;
            }
            f = nx;
            ++sinceG;
            continue;
        }
        // A step into the anchor is passed over unchanged, as is a jump met before there is an
        // anchor.
        if (g >= 0 && std::uint32_t(g) != nx)
        {
            const int cf = classifyDomainPoint(d, p.point(), t);
            const int cn = classifyDomainPoint(d, q.point(), t);
            // Two points that both lie where the seam meets a pole are not shifted against each
            // other.
            if (!(cf == 3 && cn == 3))
            {
                if (ju) q.u += p.u > q.u ? d.uPeriod : -d.uPeriod;
                if (jv) q.v += p.v > q.v ? d.vPeriod : -d.vPeriod;
            }
            // f has not moved, so the same pair is tested again after its shift; kMaxUnwrapSteps
            // ends the walk if the jump does not clear. When q lies on both seam and pole, the
            // forward lap stops and the remaining points are reached backwards from the anchor.
            if (cn != 3) continue;
            if (dir < 0) break;
            dir = -1;
            f = std::uint32_t(g);
            sinceG = 0;
            continue;
        }
        f = nx;
        if (g >= 0) ++sinceG;
    }
    // A jump that survived means the loop goes around the closed direction, and its kind comes
    // from the sign of that jump instead of an area. With period 6 and threshold 3, u values 0.5,
    // 2.5, 4.5 keep the jump from 4.5 back to 0.5, which gives 6.
    if (!d.planeOrNurbs)
    {
        for (std::uint32_t i = 0; i < n; ++i)
        {
            const stNode& prev = *loop.nodes[prevIndex(i, n)];
            const stNode& p = *loop.nodes[i];
            if (jumpsU(d, prev, p))
            {
                loop.kind = p.u > prev.u ? 5 : 6;
                return;
            }
            if (jumpsV(d, prev, p))
            {
                loop.kind = p.v < prev.v ? 5 : 6;
                return;
            }
        }
    }
    loop.kind = classifyLoop(loop, areaTolerance);
}

// A point on the seam may be written with either bound; this picks the one that fits its
// neighbours and the sense of the loop. Needs loop.kind from unwrapLoop and points wrapped back
// into the domain.
void alignSeamRuns(stLoop& loop, const SurfaceDomain& d, double t)
{
    const std::uint32_t n = loop.nodes.length();
    if (n == 0) return;
    // Kept to a fiftieth of the jump threshold, so that on a short period a point cannot be near
    // both bounds at once.
    const double du = d.closedU ? std::min(t, d.uJump / 50) : 0.0;
    const double dv = d.closedV ? std::min(t, d.vJump / 50) : 0.0;
    const auto firstOffSeam = [&]() {
        for (std::uint32_t i = 0; i < n; ++i)
            if (!onSeam(d, loop.nodes[i]->point(), t)) return i;
        return std::uint32_t(0);
    };
    // Without an area there is no sense to go by, so each jump is closed by flipping one end to
    // the opposite bound, the later point first.
    if (loop.kind & stLoop::kNoArea)
    {
        const std::uint32_t s0 = firstOffSeam();
        for (std::uint32_t k = 0; k < n; ++k)
        {
            stNode& p = *loop.nodes[(s0 + k) % n];
            stNode& q = *loop.nodes[(s0 + k + 1) % n];
            // One flip normally ends the jump; a small threshold gets two.
            for (int flips = 0; flips < 2 && jumpsU(d, p, q); ++flips)
            {
                if (near(q.u, d.uMax, du)) q.u = d.uMin;
                else if (near(q.u, d.uMin, du)) q.u = d.uMax;
                else if (near(p.u, d.uMax, du)) p.u = d.uMin;
                else if (near(p.u, d.uMin, du)) p.u = d.uMax;
                else break;
            }
            for (int flips = 0; flips < 2 && jumpsV(d, p, q); ++flips)
            {
                if (near(q.v, d.vMax, dv)) q.v = d.vMin;
                else if (near(q.v, d.vMin, dv)) q.v = d.vMax;
                else if (near(p.v, d.vMax, dv)) p.v = d.vMin;
                else if (near(p.v, d.vMin, dv)) p.v = d.vMax;
                else break;
            }
        }
    }
    const bool cw = (loop.kind & stLoop::kClockwise) != 0;
    const bool ccw = (loop.kind & stLoop::kCounterClockwise) != 0;
    // Starting off the seam gives the first seam point a neighbour that already tells its side. If
    // all points lie on the seam, the walk starts at index 0.
    const std::uint32_t start = firstOffSeam();
    stNode* q = loop.nodes[start];
    for (std::uint32_t k = 1; k <= n; ++k)
    {
        stNode* p = loop.nodes[(start + k) % n];
        // q stays behind here, so the next point is compared with the last one that was far enough
        // away.
        if (std::hypot(p->u - q->u, p->v - q->v) <= t) continue;
        const bool pu = onUSeam(d, p->point(), t), qu = onUSeam(d, q->point(), t);
        const bool pv = onVSeam(d, p->point(), t), qv = onVSeam(d, q->point(), t);
        // The point comes from inside the domain, so it belongs on the bound nearer to q: in a
        // range of 0 to 6 with threshold 3, q at u = 5 moves p from 0 to 6.
        if (pu && !qu && std::fabs(q->u - p->u) >= d.uJump) p->u = near(p->u, d.uMin, t) ? d.uMax : d.uMin;
        if (pv && !qv && std::fabs(q->v - p->v) >= d.vJump) p->v = near(p->v, d.vMin, t) ? d.vMax : d.vMin;
        if (pu && qu && !qv && !pv)
        {
            const double gap = std::fabs(q->v - p->v);
            if (d.vJump > gap && gap > t)
            {
                // The whole step lies on the seam, so only the sense can choose the side. A
                // counter-clockwise loop going down in v follows its left border, uMin; going up,
                // it follows uMax. For a clockwise loop it is the other way round.
                const double u = ((cw && q->v < p->v) || (ccw && q->v > p->v)) ? d.uMin : d.uMax;
                p->u = q->u = u;
            }
            else p->u = q->u;
        }
        if (pv && qv && !qu && !pu)
        {
            const double gap = std::fabs(q->u - p->u);
            if (d.uJump > gap && gap > t)
            {
                // The same choice along v: a counter-clockwise loop going towards smaller u is on
                // its upper border, vMax.
                const double v = ((cw && q->u < p->u) || (ccw && q->u > p->u)) ? d.vMax : d.vMin;
                p->v = q->v = v;
            }
            else p->v = q->v;
        }
        q = p;
    }
    const auto onBoth = [&](const stNode* m) { return onUSeam(d, m->point(), t) && onVSeam(d, m->point(), t); };
    for (std::uint32_t i = 0; i < n; ++i)
    {
        stNode* m = loop.nodes[i];
        if (!onBoth(m)) continue;
        // The last entry looks back along the loop instead of on into its start.
        const bool backwards = i + 1 == n;
        const stNode* nb = nullptr;
        std::uint32_t j = i;
        for (std::uint32_t k = 1; k < n && !nb; ++k)
        {
            j = backwards ? prevIndex(j, n) : nextIndex(j, n);
            if (!onBoth(loop.nodes[j])) nb = loop.nodes[j];
        }
        if (!nb) continue;
        // A point on both seams follows the nearest point that is not, in each direction on its
        // own.
        if (std::fabs(m->u - nb->u) > d.uJump) m->u += m->u > nb->u ? -d.uPeriod : d.uPeriod;
        if (std::fabs(m->v - nb->v) > d.vJump) m->v += m->v > nb->v ? -d.vPeriod : d.vPeriod;
    }
}

// Where a step goes from one side of a seam to the other and also along it, an extra node splits
// it into a straight crossing and a run along the seam. On a v seam from 0 to 6, (1,0) to (3,6)
// becomes (1,0), (1,6), (3,6).
void addSeamDetours(stLoop& loop, const SurfaceDomain& d, double t, stNodePool& pool, bool reversed)
{
    if (loop.nodes.length() < 2 || (loop.kind & stLoop::kNoArea)) return;
    // Works only on loops whose clockwise bit differs from reversed.
    if (((loop.kind & stLoop::kClockwise) != 0) == reversed) return;
    for (std::uint32_t i = 0; i < loop.nodes.length(); ++i)
    {
        const std::uint32_t n = loop.nodes.length();
        stNode* p = loop.nodes[i];
        const stNode* q = loop.nodes[nextIndex(i, n)];
        if (d.closedV && onVSeam(d, p->point(), t) && onVSeam(d, q->point(), t) && std::fabs(p->v - q->v) > t &&
            std::fabs(p->u - q->u) > t)
        {
            stNode* added = pool.allocate();
            added->u = p->u;
            added->v = p->v;
            // The new node takes the old position in front of p, and p itself moves across the
            // seam, so q keeps its place as the next node.
            insertNode(loop, i, added);
            p->v = q->v;
            continue; // p, now one further on, is examined again with q
        }
        if (d.closedU && onUSeam(d, p->point(), t) && onUSeam(d, q->point(), t) && std::fabs(p->u - q->u) > t &&
            std::fabs(p->v - q->v) > t)
        {
            stNode* added = pool.allocate();
            added->u = p->u;
            added->v = p->v;
            insertNode(loop, i, added);
            p->u = q->u;
        }
    }
}

// Merges neighbours closer than m in the parameter plane, or not distinct by nodesDistinct. The
// earlier node survives and takes over the links of the other. A loop that collapses to one node
// is emptied, and sampleLoops then removes it.
void dropCoincidentPoints(stLoop& loop, double m)
{
    const auto close = [m](const stNode* a, const stNode* b) {
        return std::hypot(a->u - b->u, a->v - b->v) <= m || !nodesDistinct(*a, *b);
    };
    const auto merge = [](stNode* into, stNode* from) {
        // A node may stand twice in the ring; detaching it here would strip the survivor.
        if (into == from) return;
        into->mergeLinksFrom(from);
        from->detach();
    };
    // The closing step is checked first, trimming from the end, so that the first node stays in
    // place.
    while (loop.nodes.length() > 1)
    {
        stNode* first = loop.nodes[0];
        stNode* last = loop.nodes[loop.nodes.length() - 1];
        if (!close(last, first)) break;
        merge(first, last);
        loop.nodes.removeAt(loop.nodes.length() - 1);
    }
    for (std::uint32_t i = 1; i < loop.nodes.length();)
    {
        // i does not advance after a merge, so a row of close points is measured against its
        // survivor, not link by link.
        if (close(loop.nodes[i - 1], loop.nodes[i]))
        {
            merge(loop.nodes[i - 1], loop.nodes[i]);
            loop.nodes.removeAt(i);
        }
        else ++i;
    }
    if (loop.nodes.length() == 1)
    {
        loop.nodes[0]->detach();
        loop.nodes.setLogicalLength(0);
    }
}

// Splits a step that jumps in u and v at once, which would cut diagonally across the domain, by
// leading it through a corner. It applies only if at least one end lies exactly on a corner.
void splitTorusCorners(stLoop& loop, const SurfaceDomain& d, stNodePool& pool)
{
    if (!d.closedU || !d.closedV) return;
    const auto nearestCorner = [&](const stNode* p) {
        return WzGePoint2d(std::fabs(p->u - d.uMin) <= std::fabs(p->u - d.uMax) ? d.uMin : d.uMax,
                           std::fabs(p->v - d.vMin) <= std::fabs(p->v - d.vMax) ? d.vMin : d.vMax);
    };
    const auto at = [&](WzGePoint2d where, std::int32_t vertex) {
        stNode* x = pool.allocate();
        x->u = where.x;
        x->v = where.y;
        x->vertexIndex = vertex;
        return x;
    };
    for (std::uint32_t i = 0; i < loop.nodes.length(); ++i)
    {
        const std::uint32_t n = loop.nodes.length();
        const stNode* a = loop.nodes[prevIndex(i, n)];
        const stNode* p = loop.nodes[i];
        if (!(std::fabs(a->u - p->u) > d.uJump && std::fabs(a->v - p->v) > d.vJump)) continue;
        const WzGePoint2d ca = nearestCorner(a), cp = nearestCorner(p);
        // Takes u from the corner of p and v from the corner of a, so each part of the way changes
        // one coordinate. For a = (0,0) and p = (6,6) on a range of 0 to 6 the corner is (6,0).
        const WzGePoint2d c(cp.x, ca.y);
        const bool aAt = a->point().isEqualTo(ca), pAt = p->point().isEqualTo(cp);
        std::vector<stNode*> added;
        // The corner goes in as two separate nodes at one position. When one end is not at a
        // corner itself, the corner nearest to it is added on its side as well. Each new node
        // takes the vertex index of the end that is at a corner.
        if (aAt && pAt) added = {at(c, a->vertexIndex), at(c, a->vertexIndex)};
        else if (aAt) added = {at(c, a->vertexIndex), at(c, a->vertexIndex), at(cp, a->vertexIndex)};
        else if (pAt) added = {at(ca, p->vertexIndex), at(c, p->vertexIndex), at(c, p->vertexIndex)};
        else continue;
        // Inserted from the back at a fixed index, so they end up in the listed order in front of
        // p.
        for (std::size_t k = added.size(); k-- > 0;) insertNode(loop, i, added[k]);
        // The inserted nodes join continuously: go on after them.
        i += std::uint32_t(added.size());
    }
}
} // namespace wrLoopRepair
