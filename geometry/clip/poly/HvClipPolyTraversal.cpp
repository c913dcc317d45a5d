// Polygon clipping by crossings and traversal, for simple boundaries: the
// crossings of the polygon's edges with the contours become vertices on both
// sides, cross-linked, and the result loops are traced by walking the polygon
// and switching to the boundary at every crossing. Boundary corners taken
// into a result are lifted onto the polygon's plane.

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/base/WzGeSettings.h"
#include "geometry/clip/poly/HvClipPoly.h"

namespace HvClip
{
namespace
{
// Link flags of the traversal.
enum : int
{
    kInsidePolygon = 0x2,   // boundary chain wholly inside the polygon
    kCrossingVertex = 0x4,  // crossing vertex
    kCorner = 0x8,          // corner vertex of the boundary
    kResult = 0x10,         // belongs to the result
    kVisited = 0x20,        // visited by the tracing
    kBoundarySide = 0x40,   // crossing vertex on the boundary side
    kRunsInside = 0x80,     // after this vertex its chain runs inside the other
    kShortcut = 0x100,      // partner re-linked past a merged coincident pair
    kFlip = 0x200,          // the tracing reverses its direction here
};

double cross2d(double ax, double ay, double bx, double by) noexcept
{
    return ax * by - ay * bx;
}

int linkFlags(const ClipVertex* v) noexcept
{
    return v->pLink ? v->pLink->flags : 0;
}

ClipVertex* nextCyclic(const ClipChain& c, const ClipVertex* v) noexcept
{
    return v->m_pNext ? v->m_pNext : c.pFirst;
}

ClipVertex* prevCyclic(const ClipChain& c, const ClipVertex* v) noexcept
{
    return v->m_pPrev ? v->m_pPrev : c.pLast;
}

// The next vertex whose frame point differs from v's in x or y (v itself
// when none does): the direction of the section that lifts v.
const ClipVertex* nextDistinct(const ClipChain& c, const ClipVertex* v) noexcept
{
    for (const ClipVertex* w = nextCyclic(c, v); w != v; w = nextCyclic(c, w))
        if (w->point.x != v->point.x || w->point.y != v->point.y) return w;
    return v;
}

// A vertex at p sharing the vertex data of `source`, without a link.
ClipVertex* vertexWithData(ClipContext& ctx, const WzGePoint3d& p, const ClipVertex& source)
{
    ClipVertex* v = ctx.newVertex(p);
    clipAssign(v->pData, source.pData);
    return v;
}

}  // namespace

double chainArea2d(const ClipChain& c) noexcept
{
    double a = 0.0;
    for (const ClipVertex* v = c.pFirst; v; v = v->m_pNext)
    {
        const ClipVertex* w = v->m_pNext ? v->m_pNext : c.pFirst;
        a += v->point.x * w->point.y - w->point.x * v->point.y;
    }
    return a / 2;
}

bool ClipPoly::insideOfContourVisible(const ClipPoly& c) const noexcept
{
    // The region just inside a contour of a simple boundary is held by the
    // contour and by every contour around it; its visibility is the parity
    // of those, turned by the first contour's inverted flag (as checkPoint).
    // Contours do not change after set-up: the answer is kept (adding a
    // contour forgets it).
    if (c.m_visibleInside >= 0) return c.m_visibleInside == 1;
    int depth = 0;
    const WzGePoint3d& p = c.m_pFirstEdge->framePoint;
    for (const ClipPoly* o = this; o; o = o->m_pNextContour)
        if (o != &c && o->pointInContour(p.x, p.y) == 1) ++depth;
    const bool bVisible = ((depth + 1) % 2 == 1) != m_bInverted;
    c.m_visibleInside = bVisible ? 1 : 0;
    return bVisible;
}

void ClipPoly::nearestContourEdge(const WzGePoint3d& f, ClipPoly*& pContour, ClipEdgeRecord*& pEdge,
                                  double& mu) const
{
    const double tau = m_tol3d.productClamped;
    // The parameter tolerance grows with the square of the coordinates (to
    // 1e-3 at 1e7 from the origin): a crossing is taken to a vertex only
    // where it also lies at the vertex within the length tolerance. A
    // crossing moved along the contour past a corner on the other side of
    // the polygon puts that corner into the result.
    const double near = std::max(m_tolPlane.t, m_tol3d.t);
    double best = 1e300;
    pContour = nullptr;
    pEdge = nullptr;
    mu = 0.0;
    for (const ClipPoly* c = this; c; c = c->m_pNextContour)
        for (ClipEdgeRecord* r = c->m_pFirstEdge; r; r = r->m_pNext)
        {
            const WzGePoint3d& a = r->framePoint;
            const WzGePoint3d& b = (r->m_pNext ? r->m_pNext : c->m_pFirstEdge)->framePoint;
            const double ex = b.x - a.x;
            const double ey = b.y - a.y;
            const double l2 = ex * ex + ey * ey;
            if (!(l2 > 0)) continue;
            const double len = std::sqrt(l2);
            double m = ((f.x - a.x) * ex + (f.y - a.y) * ey) / l2;
            if (std::abs(m) <= tau && std::abs(m) * len <= near) m = 0;
            if (std::abs(m - 1) <= tau && std::abs(m - 1) * len <= near) m = 1;
            if (m < 0 || m > 1) continue;
            const double d = std::abs((f.x - a.x) * ey - (f.y - a.y) * ex) / len;
            if (d < best)
            {
                best = d;
                pContour = const_cast<ClipPoly*>(c);
                pEdge = r;
                mu = m;
            }
        }
    if (pEdge) return;
    for (const ClipPoly* c = this; c; c = c->m_pNextContour)
        for (ClipEdgeRecord* r = c->m_pFirstEdge; r; r = r->m_pNext)
        {
            const double d = std::hypot(f.x - r->framePoint.x, f.y - r->framePoint.y);
            if (d < best)
            {
                best = d;
                pContour = const_cast<ClipPoly*>(c);
                pEdge = r;
                mu = 0.0;
            }
        }
}

bool ClipPoly::liftToSubject(ClipVertex& v, const ClipVertex& w, ClipChainList& subject)
{
    ClipContext& ctx = *m_pSpace;
    const double dx = w.point.x - v.point.x;
    const double dy = w.point.y - v.point.y;
    const double dl = std::sqrt(dx * dx + dy * dy);
    // The polygon's section by the vertical plane through v along v -> w:
    // the nearest section points on both sides of v give its height and
    // attributes.
    auto assignFrom = [&](ClipVertex* x) {
        v.point.z = x->point.z;
        clipAssign(v.pData, x->pData);
        clipRelease(x);
    };
    if (dl > 1e-300)
    {
        const double ux = dx / dl;
        const double uy = dy / dl;
        double sNeg = -1e300, sPos = 1e300;
        const ClipVertex *a0 = nullptr, *b0 = nullptr, *a1 = nullptr, *b1 = nullptr;
        double u0 = 0, u1 = 0;
        for (ClipChain* c = subject.pFirst; c; c = c->m_pNext)
            for (const ClipVertex* a = c->pFirst; a; a = a->m_pNext)
            {
                const ClipVertex* b = nextCyclic(*c, a);
                const double da = ux * (a->point.y - v.point.y) - uy * (a->point.x - v.point.x);
                const double db = ux * (b->point.y - v.point.y) - uy * (b->point.x - v.point.x);
                if ((da < 0) == (db < 0) && da != 0 && db != 0) continue;
                if (da == db) continue;
                const double u = da / (da - db);
                if (u < 0 || u > 1) continue;
                const double px = a->point.x + (b->point.x - a->point.x) * u;
                const double py = a->point.y + (b->point.y - a->point.y) * u;
                const double s = (px - v.point.x) * ux + (py - v.point.y) * uy;
                if (s <= 0 && s > sNeg)
                {
                    sNeg = s;
                    a0 = a;
                    b0 = b;
                    u0 = u;
                }
                if (s > 0 && s < sPos)
                {
                    sPos = s;
                    a1 = a;
                    b1 = b;
                    u1 = u;
                }
            }
        if (a0 && a1)
        {
            ClipVertex* x0 = ctx.interpolateVertex(*a0, *b0, u0, true, true, true);
            ClipVertex* x1 = ctx.interpolateVertex(*a1, *b1, u1, true, true, true);
            const double f = sNeg / (sNeg - sPos);
            ClipVertex* x = ctx.interpolateVertex(*x0, *x1, f, true, true, true);
            clipRelease(x0);
            clipRelease(x1);
            assignFrom(x);
            return true;
        }
    }
    // The nearest point on any subject edge.
    const double t = m_tol3d.t;
    const double tau = m_tol3d.productClamped;
    double best = 1e300;
    const ClipVertex *ba = nullptr, *bb = nullptr;
    double bu = 0;
    for (ClipChain* c = subject.pFirst; c; c = c->m_pNext)
        for (const ClipVertex* a = c->pFirst; a; a = a->m_pNext)
        {
            const ClipVertex* b = nextCyclic(*c, a);
            // In the plane: v's own height is what is looked for.
            const WzGeVector3d e = b->point - a->point;
            const double l2 = e.x * e.x + e.y * e.y;
            // Squares on both sides: t is a length.
            if (l2 <= t * t) continue;
            double u = ((v.point.x - a->point.x) * e.x + (v.point.y - a->point.y) * e.y) / l2;
            u = std::clamp(u, 0.0, 1.0);
            if (u <= tau) u = 0;
            if (u >= 1 - tau) u = 1;
            const WzGePoint3d q = a->point + e * u;
            const double d = (q.x - v.point.x) * (q.x - v.point.x) + (q.y - v.point.y) * (q.y - v.point.y);
            if (d < best)
            {
                best = d;
                ba = a;
                bb = b;
                bu = u;
            }
        }
    if (!ba) return false;
    assignFrom(ctx.interpolateVertex(*ba, *bb, bu, true, true, true));
    return best <= 4 * t * t;
}

ClipVertex* ClipPoly::mergeCoincidentCrossings(ClipChain& chain, ClipVertex* d0, double tol)
{
    // A run of crossings at one boundary point pairs up: each pair's polygon
    // sides are linked to each other past the boundary.
    std::vector<ClipVertex*>& run = m_run;
    auto collect = [&](double x) {
        run.clear();
        for (ClipVertex* v = d0; v && (linkFlags(v) & kBoundarySide); v = v->m_pNext)
        {
            if (std::abs(v->pLink->param - d0->pLink->param) > x) break;
            run.push_back(v);
        }
    };
    double x = tol;
    collect(x);
    for (int k = 0; k < 3 && run.size() % 2 == 1; ++k)
    {
        x *= 2;
        collect(x);
    }
    // The walk goes on after the run; an odd one out stays unmerged.
    ClipVertex* pAfter = run.back()->m_pNext;
    if (run.size() % 2 == 1) run.pop_back();
    if (run.size() < 2) return pAfter;
    // Order along the line the points lie on (the polygon side keeps the
    // heights that tell coincident frame points apart).
    const WzGePoint3d o = run.front()->pLink->pPartner->point;
    WzGeVector3d dir(0, 0, 0);
    for (ClipVertex* v : run)
    {
        const WzGeVector3d d = v->pLink->pPartner->point - o;
        if (d.length() > 0)
        {
            dir = d / d.length();
            break;
        }
    }
    std::stable_sort(run.begin(), run.end(), [&](ClipVertex* a, ClipVertex* b) {
        return (a->pLink->pPartner->point - o).dotProduct(dir) < (b->pLink->pPartner->point - o).dotProduct(dir);
    });
    for (std::size_t k = 0; k + 1 < run.size(); k += 2)
    {
        ClipVertex* p = run[k]->pLink->pPartner;
        ClipVertex* q = run[k + 1]->pLink->pPartner;
        p->pLink->pPartner = q;
        q->pLink->pPartner = p;
        p->pLink->flags |= kShortcut;
        q->pLink->flags |= kShortcut;
        chain.removeVertex(run[k]);
        chain.removeVertex(run[k + 1]);
    }
    return pAfter;
}

void ClipPoly::restoreContourChain()
{
    ClipChain& c = contourChain();
    for (ClipVertex* v = c.pFirst; v;)
    {
        ClipVertex* n = v->m_pNext;
        if (linkFlags(v) & kBoundarySide) c.removeVertex(v);
        else if (v->pLink)
            v->pLink->flags &= ~(kInsidePolygon | kResult | kVisited | kRunsInside | kFlip);
        v = n;
    }
    if (c.flags & ClipChain::kReversed) c.reverse();
}

bool ClipPoly::groupIsSimple(const ClipChainList& group)
{
    // The group's edges in the frame, zero-length ones left out; a pair of
    // edges that are not neighbours on one loop may not meet. The pair tests
    // have a budget: past it the group counts as not simple.
    std::vector<ClipPolyEdge2d>& edges = m_groupEdges;
    edges.clear();
    const double tau = m_tolPlane.t;
    int loop = 0;
    for (const ClipChain* c = group.pFirst; c; c = c->m_pNext, ++loop)
    {
        const std::size_t first = edges.size();
        for (const ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            const WzGePoint3d a = toShapeFrame(v->point);
            const WzGePoint3d b = toShapeFrame(nextCyclic(*c, v)->point);
            if (std::hypot(b.x - a.x, b.y - a.y) <= tau) continue;
            edges.push_back({a.x, a.y, b.x, b.y, loop, 0, 0});
        }
        if (edges.size() - first < 3) return false;
        for (std::size_t k = first; k < edges.size(); ++k)
        {
            edges[k].first = first;
            edges[k].last = edges.size() - 1;
            // Neighbours that run back over each other (a spike, or a loop
            // without area) overlap, which the pair tests below pass over.
            const ClipPolyEdge2d& e = edges[k];
            const ClipPolyEdge2d& f = edges[k + 1 < edges.size() ? k + 1 : first];
            const double ex = e.bx - e.ax, ey = e.by - e.ay, gx = f.bx - f.ax, gy = f.by - f.ay;
            if (ex * gx + ey * gy < 0 &&
                std::abs(cross2d(ex, ey, gx, gy)) <= tau * std::max(std::hypot(ex, ey), std::hypot(gx, gy)))
                return false;
        }
    }
    std::uint64_t budget = kSimplicityPairBudget;
    for (std::size_t i = 0; i < edges.size(); ++i)
    {
        const ClipPolyEdge2d& e = edges[i];
        const double ex0 = std::min(e.ax, e.bx) - tau, ex1 = std::max(e.ax, e.bx) + tau;
        const double ey0 = std::min(e.ay, e.by) - tau, ey1 = std::max(e.ay, e.by) + tau;
        for (std::size_t j = i + 1; j < edges.size(); ++j)
        {
            const ClipPolyEdge2d& f = edges[j];
            // Neighbours on a loop share a vertex: the next edge, and the
            // loop's last edge with its first.
            if (f.loop == e.loop && (j == i + 1 || (i == e.first && j == e.last))) continue;
            if (std::max(f.ax, f.bx) < ex0 || std::min(f.ax, f.bx) > ex1 || std::max(f.ay, f.by) < ey0 ||
                std::min(f.ay, f.by) > ey1)
                continue;
            if (budget-- == 0) return false;
            // Meeting within the tolerance: an end of one near the other, or
            // a proper crossing.
            auto near = [tau](double px, double py, const ClipPolyEdge2d& g) {
                const double gx = g.bx - g.ax, gy = g.by - g.ay;
                const double l2 = gx * gx + gy * gy;
                const double u = std::clamp(((px - g.ax) * gx + (py - g.ay) * gy) / l2, 0.0, 1.0);
                return std::hypot(px - (g.ax + u * gx), py - (g.ay + u * gy)) <= tau;
            };
            if (near(e.ax, e.ay, f) || near(e.bx, e.by, f) || near(f.ax, f.ay, e) || near(f.bx, f.by, e)) return false;
            const double d1 = cross2d(e.bx - e.ax, e.by - e.ay, f.ax - e.ax, f.ay - e.ay);
            const double d2 = cross2d(e.bx - e.ax, e.by - e.ay, f.bx - e.ax, f.by - e.ay);
            const double d3 = cross2d(f.bx - f.ax, f.by - f.ay, e.ax - f.ax, e.ay - f.ay);
            const double d4 = cross2d(f.bx - f.ax, f.by - f.ay, e.bx - f.ax, e.by - f.ay);
            if ((d1 < 0) != (d2 < 0) && (d3 < 0) != (d4 < 0)) return false;
        }
    }
    // The walk also needs every hole inside the outer loop and outside the
    // other holes; the loops are apart, so one vertex of a hole tells. The
    // edges of a loop are contiguous: [first, last].
    auto holds = [&](std::size_t first, double px, double py) {
        bool bIn = false;
        for (std::size_t k = first; k <= edges[first].last; ++k)
        {
            const ClipPolyEdge2d& e = edges[k];
            if ((e.ay > py) != (e.by > py) && px < e.ax + (py - e.ay) * (e.bx - e.ax) / (e.by - e.ay)) bIn = !bIn;
        }
        return bIn;
    };
    for (std::size_t h = edges.empty() ? 0 : edges[0].last + 1; h < edges.size(); h = edges[h].last + 1)
        for (std::size_t l = 0; l < edges.size(); l = edges[l].last + 1)
        {
            if (l == h) continue;
            const std::size_t n = edges[l].last + 1 - l;
            if (budget < n) return false;
            budget -= n;
            if (holds(l, edges[h].ax, edges[h].ay) != (l == 0)) return false;
        }
    return true;
}

void ClipPoly::clipGroups(ClipChainList& in, ClipChainList& out, ClipStats& stats)
{
    const WzGeVector3d& fz = m_frame.z;
    const WidenedTolerances widened{*this};
    while (in.pFirst)
    {
        ClipChainList group;
        takeGroup(in, group);
        widenTolerances(group.pFirst, nullptr);
        const WzGeVector3d fn = groupNormal(group.pFirst, nullptr, fz);
        ClipChainList results;
        if (std::abs(fn.dotProduct(fz)) < WzGeSettings::defaultTolerance.vectorValue)
            // Edge-on: no area in the boundary's plane to traverse.
            clipEdgeOn(group, fn, results, stats);
        else if ((group.pFirst->flags & ClipChain::kHole) || !analyseSimplicity() || !groupIsSimple(group))
            // The walk needs an outer loop (earlier shapes can take it away
            // and leave its holes), and loops that neither cross nor touch,
            // the polygon's and the boundary's (a hole touching its outer
            // loop gave the walk crossings of two contours at one point);
            // the sweep-line clipper takes any other group (even-odd).
            clipBySweep(group, results, stats);
        else
            clipByTraversal(group.pFirst, group.pLast, results, stats);
        group.releaseAll();
        out.splice(results);
    }
}

void ClipPoly::clipByTraversal(ClipChain* first, ClipChain* last, ClipChainList& out, ClipStats& stats)
{
    ClipContext& ctx = *m_pSpace;
    ClipChain* pAfter = last->m_pNext;
    const WzGeVector3d& fz = m_frame.z;
    const WzGeVector3d firstNormal = first->chainNormal();
    const bool bFirstFacing = firstNormal.dotProduct(fz) > 0;
    const double tol = m_tol3d.t;
    // Frame points of world points carry the rounding of the world's
    // magnitude, which the frame's own (often much smaller) can undercut.
    const double tauPlane = std::max(m_tolPlane.t, m_tol3d.t);

    // The subject copy: the polygon's own vertices in the frame.
    ClipChainList subject;
    for (ClipChain* c = first; c != pAfter; c = c->m_pNext)
    {
        ClipChain* s = ctx.newChain();
        s->flags = c->flags & ClipChain::kHole;
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext) s->appendVertex(vertexWithData(ctx, toShapeFrame(v->point), *v));
        subject.append(s);
    }

    // Contour chains: corners indexed by edge position, oriented with the
    // visible region on their left.
    std::size_t nCorners = 0;
    for (ClipPoly* c = this; c; c = c->m_pNextContour) nCorners += std::size_t(c->m_nEdges);
    m_corners.assign(nCorners, nullptr);
    std::vector<std::size_t>& offsets = m_offsets;
    offsets.clear();
    {
        std::size_t o = 0;
        for (ClipPoly* c = this; c; c = c->m_pNextContour)
        {
            offsets.push_back(o);
            ClipChain& ch = c->contourChain();
            // The sweep-line method shares the corners' links with the
            // paths it prepares and marks them there: the traversal's marks
            // live on links of the contour chain's own.
            for (ClipVertex* v = ch.pFirst; v; v = v->m_pNext)
            {
                ClipVertexLink* l = v->pLink;
                if (l && l->m_nRefs == 1)
                {
                    l->flags = kCorner;
                    continue;
                }
                ClipVertexLink* n = ctx.newVertexLink();
                n->flags = kCorner;
                n->pChain = &ch;
                n->pVertex = v;
                n->pEdge = l ? l->pEdge : nullptr;
                v->pLink = n;
                clipRelease(l);
            }
            for (ClipVertex* v = ch.pFirst; v; v = v->m_pNext)
                if (linkFlags(v) & kCorner) m_corners[o + std::size_t(static_cast<ClipEdgeRecord*>(v->pLink->pEdge)->position)] = v;
            o += std::size_t(c->m_nEdges);
        }
    }
    auto cornerOf = [&](const ClipPoly* c, const ClipEdgeRecord* r) {
        std::size_t k = 0;
        for (const ClipPoly* o = this; o != c; o = o->m_pNextContour) ++k;
        return m_corners[offsets[k] + std::size_t(r->position)];
    };

    // 1. Crossings, chain by chain.
    using Crossing = ClipPolyCrossing;
    std::vector<Crossing>& crossings = m_crossings;
    std::vector<ClipChain*>& reversed = m_reversed;
    crossings.clear();
    reversed.clear();
    for (ClipChain* c = first; c != pAfter; c = c->m_pNext)
    {
        c->flags &= ~ClipChain::kAllInside;
        if (!c->pFirst) continue;
        // Outer loops counter-clockwise about the frame normal, holes clockwise.
        double area = 0.0;
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            const WzGePoint3d p = toShapeFrame(v->point);
            const WzGePoint3d q = toShapeFrame(nextCyclic(*c, v)->point);
            area += p.x * q.y - q.x * p.y;
        }
        if ((area < 0) != ((c->flags & ClipChain::kHole) != 0))
        {
            c->reverse();
            reversed.push_back(c);
        }
        // The pieces between meetings, each classified at its middle; a
        // crossing wherever the side changes.
        using Piece = ClipPolyPiece;
        std::vector<Piece>& pieces = m_pieces;
        std::vector<ClipPolyMeeting>& ts = m_edgeCuts;
        pieces.clear();
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            ClipVertex* w = nextCyclic(*c, v);
            const WzGePoint3d p = toShapeFrame(v->point);
            const WzGePoint3d q = toShapeFrame(w->point);
            meetingsOf(p, q, m_meetings);
            ts.clear();
            ts.push_back({0.0, nullptr, nullptr, 0.0});
            for (const ClipPolyMeeting& m : m_meetings)
                if (m.t > 0 && m.t < 1) ts.push_back(m);
            ts.push_back({1.0, nullptr, nullptr, 0.0});
            std::sort(ts.begin(), ts.end(), [](const ClipPolyMeeting& a, const ClipPolyMeeting& b) { return a.t < b.t; });
            const double len = std::hypot(q.x - p.x, q.y - p.y);
            for (std::size_t k = 0; k + 1 < ts.size(); ++k)
            {
                const double a = ts[k].t;
                const double b = ts[k + 1].t;
                if (!(b - a > 1e-12) || (b - a) * len <= tol) continue;
                const double m = (a + b) / 2;
                double mx = p.x + (q.x - p.x) * m;
                double my = p.y + (q.y - p.y) * m;
                // A piece lying along a contour is kept by the side of the
                // polygon's inside next to it (on its left): a point on the
                // contour itself counts as held by it, which made a hole
                // lying on a boundary hole invisible.
                bool bOn = false;
                bool bHeld = false;
                for (const ClipPoly* k = this; k; k = k->m_pNextContour)
                {
                    const int where = k->pointInContour(mx, my);
                    bOn = bOn || where == -1;
                    if (where != 0) bHeld = !bHeld;
                }
                bool bSide = bHeld != m_bInverted;
                if (bOn && len > 0)
                {
                    const double d = 4 * tauPlane / len;
                    mx -= (q.y - p.y) * d;
                    my += (q.x - p.x) * d;
                    bSide = insideAll(mx, my);
                }
                pieces.push_back({v, a, bSide});
            }
        }
        bool bAllInside = true;
        for (const Piece& pc : pieces) bAllInside = bAllInside && pc.side;
        if (pieces.empty()) bAllInside = checkPoint(c->pFirst->point);
        if (bAllInside) c->flags |= ClipChain::kAllInside;
        const std::size_t n0 = crossings.size();
        for (std::size_t k = 0; k < pieces.size(); ++k)
        {
            const Piece& prev = pieces[(k + pieces.size() - 1) % pieces.size()];
            const Piece& cur = pieces[k];
            if (prev.side == cur.side) continue;
            Crossing x{c, cur.pStart, nextCyclic(*c, cur.pStart), cur.t, nullptr, nullptr, 0.0, cur.side};
            const WzGePoint3d p = toShapeFrame(x.pStart->point);
            const WzGePoint3d q = toShapeFrame(x.pEnd->point);
            const WzGePoint3d at(p.x + (q.x - p.x) * x.t, p.y + (q.y - p.y) * x.t, 0);
            nearestContourEdge(at, x.pContour, x.pEdge, x.mu);
            if (!x.pEdge) continue;
            // A crossing at a contour vertex sits at the start of the next edge.
            if (x.mu >= 1 - 1e-10)
            {
                x.pEdge = x.pEdge->m_pNext ? x.pEdge->m_pNext : x.pContour->m_pFirstEdge;
                x.mu = 0.0;
            }
            crossings.push_back(x);
        }
        // Crossings come in pairs along a closed chain.
        if ((crossings.size() - n0) % 2 == 1) crossings.resize(n0);
    }

    // 2. Crossing vertices on both sides, cross-linked.
    ClipVertex* pPrevStart = nullptr;
    ClipVertex* pInsertAfter = nullptr;
    for (const Crossing& x : crossings)
    {
        if (x.pStart != pPrevStart) pInsertAfter = x.pStart;
        pPrevStart = x.pStart;
        ClipChain* pPolyChain = x.pChain;
        ClipVertex* d = ctx.interpolateVertex(*x.pStart, *x.pEnd, x.t, true, true, true);
        ClipVertex* b = vertexWithData(ctx, toShapeFrame(d->point), *d);
        d->pLink = ctx.newVertexLink();
        d->pLink->flags = kCrossingVertex | (x.entering ? kRunsInside : 0);
        d->pLink->pPartner = b;
        d->pLink->pChain = pPolyChain;
        d->pLink->pVertex = d;
        b->pLink = ctx.newVertexLink();
        b->pLink->flags = kCrossingVertex | kBoundarySide | (x.entering ? 0 : kRunsInside);
        b->pLink->pPartner = d;
        ClipChain& contour = x.pContour->contourChain();
        b->pLink->pChain = &contour;
        b->pLink->pVertex = b;
        b->pLink->param = x.mu;
        b->pLink->pEdge = x.pEdge;
        pPolyChain->insertVertexAfter(pInsertAfter, d);
        pInsertAfter = d;
        ClipVertex* at = cornerOf(x.pContour, x.pEdge);
        while (at->m_pNext && (linkFlags(at->m_pNext) & kBoundarySide) && at->m_pNext->pLink->param < x.mu)
            at = at->m_pNext;
        contour.insertVertexAfter(at, b);
    }

    // 3. Boundary clean-up: coincident crossings merged, orientation.
    for (ClipPoly* c = this; c; c = c->m_pNextContour)
    {
        ClipChain& ch = c->contourChain();
        for (ClipVertex* v = ch.pFirst; v;)
        {
            if (linkFlags(v) & kBoundarySide) v = mergeCoincidentCrossings(ch, v, 1e-10);
            else v = v->m_pNext;
        }
        const bool bCcw = chainArea2d(ch) > 0;
        if (bCcw != insideOfContourVisible(*c)) ch.reverse();
    }

    // 4. Polygon visibility.
    for (ClipChain* c = first; c != pAfter; c = c->m_pNext)
    {
        ClipVertex* pFirstCross = nullptr;
        for (ClipVertex* v = c->pFirst; v && !pFirstCross; v = v->m_pNext)
            if (linkFlags(v) & kCrossingVertex) pFirstCross = v;
        if (!pFirstCross) continue;
        bool s = !(pFirstCross->pLink->flags & kRunsInside);
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            if (!(linkFlags(v) & kCrossingVertex))
            {
                // A link of its own for the traversal marks.
                ClipVertexLink* l = ctx.newVertexLink();
                l->pVertex = v;
                l->pChain = c;
                ClipVertexLink* pOld = v->pLink;
                v->pLink = l;
                clipRelease(pOld);
                if (s) l->flags |= kResult;
                continue;
            }
            v->pLink->flags |= kResult;
            s = (v->pLink->flags & kRunsInside) != 0;
        }
    }

    // The side of a frame point against the polygon: 1 inside, 0 outside,
    // -1 on one of its loops.
    auto sideOfSubject = [&](const WzGePoint3d& p) {
        bool bIn = false;
        for (ClipChain* c = subject.pFirst; c; c = c->m_pNext)
        {
            const int k = c->classifyPoint(p, tauPlane);
            if (k == -1) return -1;
            if (k == 1) bIn = !bIn;
        }
        return bIn ? 1 : 0;
    };

    // 5. Boundary visibility.
    for (ClipPoly* c = this; c; c = c->m_pNextContour)
    {
        ClipChain& ch = c->contourChain();
        ClipVertex* pFirstCross = nullptr;
        for (ClipVertex* v = ch.pFirst; v && !pFirstCross; v = v->m_pNext)
            if (linkFlags(v) & kBoundarySide) pFirstCross = v;
        if (!pFirstCross)
        {
            // Without crossings the whole contour lies on one side of the
            // polygon's loops: the first of its vertices and edge middles
            // off the polygon's boundary tells which (its inner point may
            // lie in a hole of the polygon that the contour surrounds). A
            // contour along the polygon's boundary all round is decided by
            // the polygon's own pieces.
            int side = -1;
            for (ClipVertex* v = ch.pFirst; v && side == -1; v = v->m_pNext)
            {
                side = sideOfSubject(v->point);
                if (side != -1) break;
                const ClipVertex* w = nextCyclic(ch, v);
                side = sideOfSubject(WzGePoint3d((v->point.x + w->point.x) / 2, (v->point.y + w->point.y) / 2, 0));
            }
            if (side == 1)
                for (ClipVertex* v = ch.pFirst; v; v = v->m_pNext)
                {
                    v->pLink->flags |= kInsidePolygon | kResult;
                    liftToSubject(*v, *nextDistinct(ch, v), subject);
                }
            continue;
        }
        bool f = !(pFirstCross->pLink->flags & kRunsInside);
        bool bForced = false;
        {
            const ClipVertex* pPrevCross = nullptr;
            for (ClipVertex* v = ch.pFirst; v; v = v->m_pNext)
            {
                if (!(linkFlags(v) & kBoundarySide)) continue;
                if (pPrevCross && ((pPrevCross->pLink->flags ^ v->pLink->flags) & kRunsInside) == 0) bForced = true;
                pPrevCross = v;
            }
        }
        if (bForced) f = regionCovers(subject.pFirst, subject.pLast, ch.pFirst->point, tauPlane);
        for (int pass = 0; pass < 2; ++pass)
        {
            bool bRestart = false;
            for (ClipVertex* v = ch.pFirst; v; v = v->m_pNext)
            {
                ClipVertexLink* l = v->pLink;
                if (l->flags & kBoundarySide)
                {
                    l->flags |= kResult;
                    if (bForced)
                    {
                        if (((l->flags & kRunsInside) != 0) != !f)
                        {
                            l->flags |= kFlip;
                            l->flags = f ? (l->flags & ~kRunsInside) : (l->flags | kRunsInside);
                        }
                        f = !f;
                    }
                    else
                        f = (l->flags & kRunsInside) != 0;
                    continue;
                }
                if (!f)
                {
                    l->flags &= ~kResult;
                    continue;
                }
                l->flags |= kResult;
                if (!liftToSubject(*v, *nextDistinct(ch, v), subject) && !bForced &&
                    !regionCovers(subject.pFirst, subject.pLast, v->point, tauPlane))
                {
                    bRestart = true;
                    break;
                }
            }
            if (!bRestart) break;
            // The crossings do not alternate as they should: the point tests
            // decide, from the first vertex on.
            bForced = true;
            f = regionCovers(subject.pFirst, subject.pLast, ch.pFirst->point, tauPlane);
            for (ClipVertex* v = ch.pFirst; v; v = v->m_pNext) v->pLink->flags &= ~(kResult | kFlip);
        }
    }

    // 6. Tracing. Every walk is bounded by the vertices it can visit.
    std::size_t nVertices = 0;
    for (ClipChain* c = first; c != pAfter; c = c->m_pNext) nVertices += std::size_t(c->vertexCount());
    for (ClipPoly* c = this; c; c = c->m_pNextContour) nVertices += std::size_t(c->contourChain().vertexCount());
    ClipChainList results;
    bool bAnyHole = false;
    bool bFailed = false;
    // A boundary corner where the polygon crosses gives the crossing's point
    // twice: a point equal to the last one in the plane is not repeated.
    auto samePlace = [&](const WzGePoint3d& a, const WzGePoint3d& b) {
        const WzGePoint3d fa = toShapeFrame(a);
        const WzGePoint3d fb = toShapeFrame(b);
        return std::abs(fa.x - fb.x) <= tauPlane && std::abs(fa.y - fb.y) <= tauPlane;
    };
    // A result loop wound with the visible side on its left in the frame
    // takes the first chain's attributes and its winding (holes the other).
    auto emit = [&](ClipChain* r, bool bHole) {
        r->copyCachedFrom(*first);
        r->flags &= ~(ClipChain::kAllInside | ClipChain::kReversed | ClipChain::kHole | ClipChain::kNormalValid |
                      ClipChain::kExtentsValid | ClipChain::kInnerPointValid | ClipChain::kConvexKnown);
        if (bHole) r->flags |= ClipChain::kHole;
        if (!bFirstFacing) r->reverse();
        r->flags &= ~ClipChain::kReversed;
        bAnyHole = bAnyHole || bHole;
        results.append(r);
        ++stats.clipped;
    };
    auto appendResult = [&](ClipChain* r, const WzGePoint3d& p, const ClipVertex& source) {
        if (r->pLast && samePlace(r->pLast->point, p)) return;
        r->appendVertex(vertexWithData(ctx, p, source));
    };
    for (ClipChain* c = first; c != pAfter; c = c->m_pNext)
    {
        bool bHasCross = false;
        for (ClipVertex* v = c->pFirst; v && !bHasCross; v = v->m_pNext) bHasCross = (linkFlags(v) & kCrossingVertex) != 0;
        if (!bHasCross)
        {
            if (c->flags & ClipChain::kAllInside)
            {
                // Moved whole (its vertices are copied; the caller releases
                // the input), in its own orientation.
                ClipChain* r = ctx.newChain();
                r->copyCachedFrom(*c);
                for (ClipVertex* v = c->pFirst; v; v = v->m_pNext) r->appendVertex(vertexWithData(ctx, v->point, *v));
                if (std::find(reversed.begin(), reversed.end(), c) != reversed.end()) r->reverse();
                r->flags &= ~ClipChain::kAllInside;
                r->flags = (r->flags & ~ClipChain::kReversed) | (c->flags & ClipChain::kReversed);
                if (r->flags & ClipChain::kHole) bAnyHole = true;
                results.append(r);
                ++stats.inside;
            }
            else
                ++stats.outside;
            continue;
        }
        for (;;)
        {
            ClipVertex* start = nullptr;
            for (ClipVertex* v = c->pFirst; v && !start; v = v->m_pNext)
                if ((linkFlags(v) & kResult) && !(linkFlags(v) & kVisited)) start = v;
            if (!start) break;
            ClipChain* r = ctx.newChain();
            r->index = first->index;
            ClipChain* pOn = c;
            ClipVertex* v = start;
            bool bForward = true;
            std::size_t steps = 0;
            for (;;)
            {
                if (++steps > 2 * nVertices + 4)
                {
                    bFailed = true;
                    break;
                }
                ClipVertexLink* l = v->pLink;
                const bool bBoundary = (l->flags & (kBoundarySide | kCorner)) != 0;
                appendResult(r, bBoundary ? fromShapeFrame(v->point) : v->point, *v);
                l->flags |= kVisited;
                if ((l->flags & kCrossingVertex) && (((l->flags & kRunsInside) != 0) != bForward))
                {
                    if (l->flags & kFlip) bForward = !bForward;
                    ClipVertex* p = l->pPartner;
                    if (p->pLink->flags & kVisited)
                    {
                        if (!(p->pLink->flags & kShortcut) && r->pFirst) r->removeVertex(r->pLast);
                        break;
                    }
                    p->pLink->flags |= kVisited;
                    pOn = p->pLink->pChain;
                    if (p->pLink->flags & kShortcut)
                    {
                        const bool bB = (p->pLink->flags & (kBoundarySide | kCorner)) != 0;
                        appendResult(r, bB ? fromShapeFrame(p->point) : p->point, *p);
                    }
                    if (p->pLink->flags & kFlip) bForward = !bForward;
                    v = p;
                }
                ClipVertex* n = bForward ? nextCyclic(*pOn, v) : prevCyclic(*pOn, v);
                if (linkFlags(n) & kVisited) break;
                v = n;
            }
            if (bFailed)
            {
                clipRelease(r);
                break;
            }
            while (r->pFirst && r->pLast != r->pFirst && samePlace(r->pLast->point, r->pFirst->point))
                r->removeVertex(r->pLast);
            if (r->vertexCount() < 3)
            {
                clipRelease(r);
                continue;
            }
            // Outer results wind like the polygon's first loop, holes the
            // other way; the frame area tells which a traced loop is.
            double area = 0.0;
            for (ClipVertex* a = r->pFirst; a; a = a->m_pNext)
            {
                const WzGePoint3d p = toShapeFrame(a->point);
                const WzGePoint3d q = toShapeFrame(nextCyclic(*r, a)->point);
                area += p.x * q.y - q.x * p.y;
            }
            // Traced loops wind counter-clockwise about the frame normal
            // when outer, clockwise when holes.
            emit(r, area < 0);
        }
        if (bFailed) break;
    }

    // 7. Boundary contours inside the polygon.
    if (!bFailed)
        for (ClipPoly* c = this; c; c = c->m_pNextContour)
        {
            ClipChain& ch = c->contourChain();
            if (!ch.pFirst || !(linkFlags(ch.pFirst) & kInsidePolygon)) continue;
            ClipChain* r = ctx.newChain();
            for (ClipVertex* v = ch.pFirst; v; v = v->m_pNext) r->appendVertex(vertexWithData(ctx, fromShapeFrame(v->point), *v));
            // The contour chain winds with the visible side on its left.
            emit(r, !insideOfContourVisible(*c));
        }
    for (ClipPoly* c = this; c; c = c->m_pNextContour) c->restoreContourChain();
    // The polygon's own links of this call go; the caller releases its chains.
    for (ClipChain* c = first; c != pAfter; c = c->m_pNext)
    {
        if (std::find(reversed.begin(), reversed.end(), c) != reversed.end()) c->reverse();
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
            if (v->pLink && (v->pLink->flags & (kCrossingVertex | kResult | kVisited) || v->pLink->pChain == c))
            {
                ClipVertexLink* l = v->pLink;
                v->pLink = nullptr;
                clipRelease(l);
            }
    }
    if (bFailed)
    {
        // A walk that does not close is an engine fault: the group is
        // counted as a failed run and removed, never passed silently.
        results.releaseAll();
        m_pSpace->countFailedSweep();
        ++stats.outside;
    }
    else if (bAnyHole)
        results.renestHoles(tol);
    subject.releaseAll();
    out.splice(results);
}
}  // namespace HvClip
