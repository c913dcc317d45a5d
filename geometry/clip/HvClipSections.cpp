/*
 * Turns the edges that clipping made along a shape into closed loops and open polylines.
 * collectSectionEdges may run many times and adds to one graph of welded points and edges;
 * buildChains then walks that graph into chains and nests the closed ones, and emitPolygons and
 * emitPolylines write out what it left. Points and edges name each other by their place in
 * m_points and m_edges, so neither vector may be reordered or thinned out. The tree and the chains
 * hold bare pointers to points that m_points owns. Nesting is kept twice, as pParent and as
 * children, and emission reads both.
 */
#include "geometry/clip/HvClipSections.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeSettings.h"
#include "geometry/clip/HvClipIntervals.h"

namespace HvClip
{
namespace
{
// (u, w) of a point in the projection of `axis`: 1 (z, y), 2 (z, x), 3 (y, x).
void projectUW(int axis, const WzGePoint3d& p, double& u, double& w) noexcept
{
    // The coordinate that `axis` numbers is dropped: with axis 1 the point (5, 2, 7) becomes u =
    // 7, w = 2.
    if (axis == 1)
    {
        u = p.z;
        w = p.y;
    }
    else if (axis == 2)
    {
        u = p.z;
        w = p.x;
    }
    else
    {
        u = p.y;
        w = p.x;
    }
}
}  // namespace

// ---------------------------------------------------------------- chains

bool ClipSectionChainPolyline::intersects2d(const WzGeExtents2d& box) const
{
    // ext2d is filled for closed chains only, so an open chain answers false here and
    // compareChains never asks for its winding number.
    if (!prepared || !closed || !ext2d.isValidExtents() || !box.isValidExtents()) return false;
    // Boxes that merely touch count as overlapping: x ranges 0 to 2 and 2 to 5 pass, and the
    // winding test decides.
    return ext2d.minPoint().x <= box.maxPoint().x && ext2d.maxPoint().x >= box.minPoint().x &&
           ext2d.minPoint().y <= box.maxPoint().y && ext2d.maxPoint().y >= box.minPoint().y;
}

// Widens the 3D box with every point. The box starts inverted (1e20 down to -1e20), so the first
// point sets both corners; buildChains later takes ext2d from it.
void ClipSectionChainPolyline::addPoint(WzGiExtents3dSpacePoint* p)
{
    WzGiExtents3dSpaceChainPolyline::addPoint(p);
    const WzGePoint3d& q = p->position;
    extMin = WzGePoint3d(std::min(extMin.x, q.x), std::min(extMin.y, q.y), std::min(extMin.z, q.z));
    extMax = WzGePoint3d(std::max(extMax.x, q.x), std::max(extMax.y, q.y), std::max(extMax.z, q.z));
}

// Sums signed crossings of the line u = pu, counting the segments that pass the point on its
// larger-w side; a result other than zero means the point is enclosed. There is no wrap from last
// to first point, so the chain must repeat its start at the end, as closed chains do.
int ClipSectionChainPolyline::winding(const WzGePoint3d& p) const noexcept
{
    double pu, pw;
    projectUW(axis, p, pu, pw);
    int wn = 0;
    for (std::size_t k = 0; k + 1 < points.size(); ++k)
    {
        double au, aw, bu, bw;
        projectUW(axis, points[k]->position, au, aw);
        projectUW(axis, points[k + 1]->position, bu, bw);
        // The sign tells on which side of the segment the point lies. For a segment from (0, 2) to
        // (4, 2) and the point (1, 1), s = 0 * 1 - (-1) * 4 = 4, which counts as +1. With s = 0
        // the point is on the segment's line and nothing is counted.
        const double s = (bw - aw) * (pu - au) - (pw - aw) * (bu - au);
        // The u ranges are half-open, so a vertex exactly at pu counts once where the chain passes
        // through and cancels out or is skipped where it turns back. A segment with au == bu fits
        // neither range.
        if (au <= pu && pu < bu && s > 0) ++wn;
        else if (bu <= pu && pu < au && s < 0) --wn;
    }
    return wn;
}

// ---------------------------------------------------------------- record

ClipShapeSections::ClipShapeSections() = default;
ClipShapeSections::~ClipShapeSections() = default;

// Chains hold bare pointers to the points, so they go in either case, and the points never go
// without them. The tree has to be emptied along with the points it refers to.
void ClipShapeSections::reset(bool bAll)
{
    m_chains.clear();
    if (!bAll) return;
    m_points.clear();
    m_edges.clear();
    if (m_pTree) m_pTree->clear();
}

// Tells whether the edge v-w is one that clipping has just made, and if so marks it as this
// shape's. The two ends of an edge share an id, and a shared id of -1 means nobody has claimed it.
// With ids (4, -1) and (-1, 7) and index 3 the ends become (4, -3) and (-3, 7). Vertices without
// data are refused.
bool ClipShapeSections::claimEdge(ClipVertex& v, ClipVertex& w) const noexcept
{
    if (!v.pData || !w.pData) return false;
    ClipVertexData& a = *v.pData;
    ClipVertexData& b = *w.pData;
    int* pSlot = nullptr;
    if (a.id1 == b.id1 || a.id1 == b.id2) pSlot = &a.id1;
    else if (a.id2 == b.id1 || a.id2 == b.id2) pSlot = &a.id2;
    if (!pSlot || *pSlot != -1) return false;
    // addShape hands out indices from 2 up, so a mark is -2 or lower and differs both from the
    // free value -1 and from the ids of emitChain, which start at 0.
    const int mark = -int(m_nIndex);
    *pSlot = mark;
    // b shares the value -1 with a, so when its id1 is something else, id2 is the slot that
    // matched.
    if (b.id1 == -1) b.id1 = mark;
    else b.id2 = mark;
    return true;
}

// Returns the stored point that lies within tolerance of p, or stores p as a new one. bExisting
// tells addEdge which of the two happened.
WzGiExtents3dSpacePoint* ClipShapeSections::weld(const WzGePoint3d& p, bool& bExisting)
{
    // The request can replace the default of 1e-6, scale it or add to it: a value of 2 gives 2 in
    // mode 1, 2e-6 in mode 2 and 2.000001 in mode 3. Any other mode leaves the default.
    double pv = 1e-6;
    if (m_weld.mode == 1) pv = m_weld.value;
    else if (m_weld.mode == 2) pv = m_weld.value * 1e-6;
    else if (m_weld.mode == 3) pv = m_weld.value + 1e-6;
    const WzGeTolerance tol(1e-10, pv);
    auto point = std::make_unique<WzGiExtents3dSpacePoint>(p);
    // Must equal the place the point takes in m_points, because edges find their ends by this
    // number.
    point->index = std::int64_t(m_points.size());
    // A non-null answer is the point already there; the candidate is then dropped and m_points
    // stays as it was. Otherwise the tree refers to the candidate, whose address does not change
    // when its owner moves into the vector.
    if (WzGiExtentsSpaceObject* found = m_pTree->insert(point.get(), 0, true, tol))
    {
        bExisting = true;
        return static_cast<WzGiExtents3dSpacePoint*>(found);
    }
    bExisting = false;
    m_points.push_back(std::move(point));
    return m_points.back().get();
}

void ClipShapeSections::addEdge(const WzGePoint3d& a, const WzGePoint3d& b)
{
    bool bExA = false;
    bool bExB = false;
    WzGiExtents3dSpacePoint* pa = weld(a, bExA);
    WzGiExtents3dSpacePoint* pb = weld(b, bExB);
    // An edge between the two can exist only if both points did. It is looked for in both
    // directions, so a border that two polygons share, running opposite ways, is stored once.
    if (bExA && bExB)
        for (std::int64_t e : pa->edges)
        {
            const WzGiExtents3dSpaceEdge& edge = *m_edges[std::size_t(e)];
            if ((edge.first == pa->index && edge.second == pb->index) ||
                (edge.second == pa->index && edge.first == pb->index))
                return;
        }
    auto edge = std::make_unique<WzGiExtents3dSpaceEdge>();
    edge->index = std::int64_t(m_edges.size());
    edge->first = pa->index;
    edge->second = pb->index;
    // The size of this set is the number of edges meeting at the point; buildChains takes a size
    // of 1 as the end of an open run.
    pa->edges.insert(edge->index);
    pb->edges.insert(edge->index);
    m_edges.push_back(std::move(edge));
}

// First makes the tree's box cover the new vertices, then claims and stores their edges. A claimed
// edge no longer carries -1, so another call or another shape does not take it again.
void ClipShapeSections::collectSectionEdges(ClipChainList& chains)
{
    WzGePoint3d lo(1e20, 1e20, 1e20);
    WzGePoint3d hi(-1e20, -1e20, -1e20);
    bool bAny = false;
    for (ClipChain* c = chains.pFirst; c; c = c->m_pNext)
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            const WzGePoint3d& p = v->point;
            lo = WzGePoint3d(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = WzGePoint3d(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            bAny = true;
        }
    // Without vertices the box would still be inverted and must not reach the tree.
    if (!bAny) return;
    if (!m_pTree)
    {
        m_pTree = std::make_unique<WzGiExtents3dSpaceTree>();
        m_pTree->m_bSplitting = true;
        m_pTree->m_capacity = 16;
    }
    const WzGeTolerance& gtol = WzGeSettings::defaultTolerance;
    bool bKeep = false;
    WzGePoint3d wlo = lo;
    WzGePoint3d whi = hi;
    if (m_pTree->root())
    {
        const WzGeExtents3d& r = m_pTree->root()->box;
        wlo = WzGePoint3d(std::min(lo.x, r.minPoint().x), std::min(lo.y, r.minPoint().y), std::min(lo.z, r.minPoint().z));
        whi = WzGePoint3d(std::max(hi.x, r.maxPoint().x), std::max(hi.y, r.maxPoint().y), std::max(hi.z, r.maxPoint().z));
        // The tree is kept when the joint box is still its own: a root of 0 to 10 takes vertices
        // from 2 to 8 as it is, while a vertex at 12 forces a rebuild over 0 to 12.
        bKeep = wlo.isEqualTo(r.minPoint(), gtol) && whi.isEqualTo(r.maxPoint(), gtol);
    }
    if (!bKeep)
    {
        m_pTree->initialize(WzGeExtents3d(wlo, whi), 1, 0);
        // The points known so far go back in so that weld still finds them. The results are
        // ignored: edges already refer to these points by index, so none may be merged away now.
        for (auto& p : m_points) m_pTree->insert(p.get(), 0, false, WzGeTolerance());
    }
    for (ClipChain* c = chains.pFirst; c; c = c->m_pNext)
        for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
        {
            // The last vertex pairs with the first, since each chain is a closed loop. A chain of
            // one vertex pairs with itself and is skipped.
            ClipVertex* w = v->m_pNext ? v->m_pNext : c->pFirst;
            if (w == v) continue;
            if (claimEdge(*v, *w)) addEdge(v->point, w->point);
        }
}

// Starts at points with a single edge so that open runs are traced from end to end and not entered
// in the middle. Whatever is unvisited after that is picked up next, such as plain closed loops,
// and edges left at branchings come last.
void ClipShapeSections::buildChains(const ClipPlaneRecord& plane)
{
    m_chains.clear();
    std::vector<WzGiExtents3dSpacePoint*> starts;
    for (auto& p : m_points)
    {
        if (p->edges.size() == 1) starts.push_back(p.get());
        // A point without edges counts as done, or the search for any unvisited point would start
        // there.
        if (p->edges.empty()) p->visited = true;
    }
    std::size_t iStart = 0;
    std::size_t iAny = 0;
    std::size_t iEdge = 0;
    // The three cursors only move forward, which is enough because visited and used are never
    // taken back during the walk.
    for (;;)
    {
        WzGiExtents3dSpacePoint* s = nullptr;
        while (iStart < starts.size() && starts[iStart]->visited) ++iStart;
        if (iStart < starts.size()) s = starts[iStart];
        else
        {
            while (iAny < m_points.size() && m_points[iAny]->visited) ++iAny;
            if (iAny < m_points.size()) s = m_points[iAny].get();
        }
        if (!s)
        {
            // Where three or more edges meet, a trace can stop with an edge
            // left between points already visited: trace it too.
            while (iEdge < m_edges.size() && (m_edges[iEdge]->used || !m_edges[iEdge]->valid)) ++iEdge;
            if (iEdge < m_edges.size()) s = m_points[std::size_t(m_edges[iEdge]->first)].get();
        }
        if (!s) break;
        ClipSectionChainPolyline* chain = nullptr;
        WzGiExtents3dSpacePoint* cur = s;
        // Every step uses up one edge: the walk ends.
        for (;;)
        {
            WzGiExtents3dSpaceEdge* e = nullptr;
            for (std::int64_t k : cur->edges)
            {
                WzGiExtents3dSpaceEdge* x = m_edges[std::size_t(k)].get();
                if (!x->used && x->valid)
                {
                    e = x;
                    break;
                }
            }
            if (!e)
            {
                cur->visited = true;
                break;
            }
            WzGiExtents3dSpacePoint* other = m_points[std::size_t(e->first == cur->index ? e->second : e->first)].get();
            if (!chain)
            {
                // Made only once an edge is found, so a start without a free edge leaves no empty
                // chain behind.
                m_chains.push_back(std::make_unique<ClipSectionChainPolyline>());
                chain = m_chains.back().get();
                chain->index = std::int64_t(m_chains.size() - 1);
                chain->addPoint(cur);
            }
            chain->addPoint(other);
            cur->visited = other->visited = true;
            e->used = 1;
            // A walk round a loop comes back to its start and stores it twice: a triangle gives
            // points 0, 1, 2, 0. The test for closed chains below relies on that.
            cur = other;
        }
    }
    for (auto& c : m_chains)
    {
        c->prepared = true;
        // Comparing addresses is enough, since welding leaves one record for each place. Chains
        // that fail stay open and go out through emitPolylines.
        if (c->points.size() < 3 || c->points.front() != c->points.back()) continue;
        c->closed = true;
        c->plane = plane;
        const double nx = std::abs(plane.normal.x), ny = std::abs(plane.normal.y), nz = std::abs(plane.normal.z);
        // Drops the coordinate in which the normal is largest, so the projected loop does not
        // collapse to a line. The normal (0.2, -0.9, 0.4) gives axis 2, and a tie goes to the
        // higher axis number.
        if (nx > ny) c->axis = nx > nz ? 1 : 3;
        else c->axis = ny > nz ? 2 : 3;
        const WzGePoint3d& a = c->extMin;
        const WzGePoint3d& b = c->extMax;
        // The order of the two coordinates differs from projectUW, which does no harm: these boxes
        // are compared only with each other, and all chains here share one plane and so one axis.
        if (c->axis == 1) c->ext2d.set(WzGePoint2d(a.y, a.z), WzGePoint2d(b.y, b.z));
        else if (c->axis == 2) c->ext2d.set(WzGePoint2d(a.x, a.z), WzGePoint2d(b.x, b.z));
        else c->ext2d.set(WzGePoint2d(a.x, a.y), WzGePoint2d(b.x, b.y));
    }
    if (m_chains.size() >= 2) nestChains();
}

// Each pair gets one real answer. Both chains remember the meeting, so asking again, in either
// order, gives 0 even when one lies in the other; callers must act on the first answer.
int ClipShapeSections::compareChains(ClipSectionChainPolyline* o, ClipSectionChainPolyline* t)
{
    // 1: o lies in t; -1: t lies in o; 0 neither.
    if (o->compared.count(t)) return 0;
    o->compared.insert(t);
    t->compared.insert(o);
    if (!o->intersects2d(t->ext2d) || !t->intersects2d(o->ext2d)) return 0;
    // o lies in t only if t winds round every one of its points; a single point outside settles
    // it.
    bool bAll = true;
    for (const auto* p : o->points)
        if (t->winding(p->position) == 0)
        {
            bAll = false;
            break;
        }
    if (bAll) return 1;
    for (const auto* p : t->points)
        if (o->winding(p->position) == 0) return 0;
    return -1;
}

// Puts `inner` below `container` while keeping the tree of loops in order. If C already hangs
// under A and is now found in B, which lies in A, then B is hung under A and C moves from A to B.
void ClipShapeSections::nestUnder(ClipSectionChainPolyline* inner, ClipSectionChainPolyline* container)
{
    // Changes both sides of the link together: emitChain counts depth through pParent but collects
    // holes through children.
    auto moveChild = [](ClipSectionChainPolyline* c, ClipSectionChainPolyline* from, ClipSectionChainPolyline* to) {
        if (from)
        {
            auto it = std::find(from->children.begin(), from->children.end(), c);
            if (it != from->children.end()) from->children.erase(it);
        }
        to->children.push_back(c);
        c->pParent = to;
    };
    // Walking up; each step moves to an ancestor, so the walk ends.
    for (std::size_t guard = 0; guard <= m_chains.size(); ++guard)
    {
        ClipSectionChainPolyline* r = inner->pParent;
        if (r == container || inner == container) return;
        if (!r)
        {
            moveChild(inner, nullptr, container);
            return;
        }
        const int k = compareChains(container, r);
        if (k == 1)
        {
            nestUnder(container, r);
            moveChild(inner, r, container);
            return;
        }
        if (k == -1)
        {
            // The present parent lies inside the container, so it is the parent's place that has
            // to be settled, one level up.
            inner = r;
            continue;
        }
        // A 0 may only mean that the pair was compared before. If the container already sits
        // somewhere below r, `inner` still belongs under the container.
        for (ClipSectionChainPolyline* a = container->pParent; a; a = a->pParent)
            if (a == r)
            {
                moveChild(inner, r, container);
                break;
            }
        return;
    }
}

// Rebuilds all parent links from scratch. The 2D tree limits the comparisons to chains that share
// a leaf.
void ClipShapeSections::nestChains()
{
    WzGeExtents2d all;
    bool bAny = false;
    for (auto& c : m_chains)
    {
        c->pParent = nullptr;
        c->children.clear();
        c->compared.clear();
        if (!c->ext2d.isValidExtents()) continue;
        if (!bAny) all = c->ext2d;
        else
        {
            all.addPoint(c->ext2d.minPoint());
            all.addPoint(c->ext2d.maxPoint());
        }
        bAny = true;
    }
    if (!bAny) return;
    WzGiExtents2dSpaceTree tree;
    tree.m_bSplitting = true;
    tree.m_capacity = 8;
    tree.initialize(all, 1, m_chains.size() > 8 ? 1 : 0);
    for (auto& c : m_chains) tree.insert(c.get(), 0, false, WzGeTolerance());
    for (const auto* leaf : tree.leaves())
    {
        const std::vector<WzGiExtentsSpaceObject*>* list = tree.objects(*leaf, 0);
        if (!list) continue;
        for (WzGiExtentsSpaceObject* a : *list)
            for (WzGiExtentsSpaceObject* b : *list)
            {
                if (a == b) continue;
                auto* o = static_cast<ClipSectionChainPolyline*>(a);
                auto* t = static_cast<ClipSectionChainPolyline*>(b);
                // A pair comes up in both orders and again in every leaf it shares; the memory in
                // compareChains turns the repeats into 0, so each pair is nested once.
                const int k = compareChains(o, t);
                if (k == 1) nestUnder(o, t);
                else if (k == -1) nestUnder(t, o);
            }
    }
}

// Emits c and its direct children as one outer loop with holes and returns the next free edge id.
// An open chain or one already emitted hands `base` back unchanged.
std::int32_t ClipShapeSections::emitChain(ClipSectionChainPolyline& c, std::int32_t base, ClipChainList& out,
                                          ClipContext& ctx)
{
    if (!c.closed || c.emitted) return base;
    c.emitted = true;
    c.baseId = base;
    int depth = 0;
    for (ClipSectionChainPolyline* a = c.pParent; a && depth <= int(m_chains.size()); a = a->pParent) ++depth;
    // Odd depth is a hole, even depth an outer boundary. Of three loops inside each other, the
    // middle one is the hole of the outermost and the innermost starts a polygon of its own.
    if (depth % 2 == 1)
    {
        c.emitted = false;  // its parent's polygon takes it
        return base;
    }
    std::vector<const ClipSectionChainPolyline*> loops{&c};
    std::vector<bool> holes{false};
    for (ClipSectionChainPolyline* k : c.children)
        if (!k->emitted && k->closed)
        {
            k->emitted = true;
            loops.push_back(k);
            holes.push_back(true);
        }
    for (std::size_t l = 0; l < loops.size(); ++l)
    {
        const ClipSectionChainPolyline& src = *loops[l];
        const std::size_t n = src.points.size() - 1;  // without the closing point
        ClipChain* loop = ctx.newChain();
        out.append(loop);
        if (holes[l]) loop->flags |= ClipChain::kHole;
        loop->normal = c.plane.normal;
        loop->flags |= ClipChain::kNormalValid;
        for (std::size_t k = 0; k < n; ++k)
        {
            ClipVertex* v = ctx.newVertex(src.points[k]->position);
            v->pData = ctx.newVertexData();
            v->pData->id0 = int(k);
            // id1 names the edge coming in and id2 the one going out, so neighbours share an id. A
            // loop of four from base 10 gets (9, 10), (10, 11), (11, 12), (12, 13), and the next
            // loop starts at 14.
            v->pData->id1 = base + int(k) - 1;
            v->pData->id2 = base + int(k);
            loop->appendVertex(v);
        }
        // Closes the ring: the first vertex of that example becomes (13, 10). With base 0 its id1
        // would otherwise stay -1, the value claimEdge reads as an unclaimed edge.
        if (loop->pFirst && loop->pLast) loop->pFirst->pData->id1 = loop->pLast->pData->id2;
        base += std::int32_t(n);
    }
    return base;
}

// The emitted flags are cleared before and after, so the same chains can be emitted again, as
// finishSections does for the last shape. Ids run on across chains, so no two loops share one.
void ClipShapeSections::emitPolygons(ClipChainList& out, ClipContext& ctx)
{
    for (auto& c : m_chains) c->emitted = false;
    std::int32_t id = 0;
    for (auto& c : m_chains) id = emitChain(*c, id, out, ctx);
    for (auto& c : m_chains) c->emitted = false;
}

// Appends the open chains only, each with all its points including both ends; the closed ones
// belong to emitPolygons.
void ClipShapeSections::emitPolylines(ClipPolylineList& out, ClipContext& ctx)
{
    for (auto& c : m_chains)
    {
        if (c->closed) continue;
        ClipPolylineChain* pl = ctx.newPolylineChain();
        pl->m_pPrev = out.pLast;
        pl->m_pNext = nullptr;
        if (out.pLast) out.pLast->m_pNext = pl;
        else out.pFirst = pl;
        out.pLast = pl;
        for (const auto* p : c->points)
        {
            ClipVertex* v = ctx.newVertex(p->position);
            v->m_pPrev = pl->pLast;
            v->m_pNext = nullptr;
            if (pl->pLast) pl->pLast->m_pNext = v;
            else pl->pFirst = v;
            pl->pLast = v;
        }
    }
}
}  // namespace HvClip
