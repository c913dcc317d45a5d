#include "geometry/clip/HvClipWorkers.h"

#include <algorithm>
#include <cmath>

namespace HvClip
{
namespace
{
// Cached values of the source; a cut chain's extents and inner point are no
// longer those of the source, so they are marked as unknown. So is its
// normal: a self-crossing source whose lobes cancel has none to pass on,
// while the piece cut from it may be a plain face.
void takeCachedOfCut(ClipChain& dst, const ClipChain& src) noexcept
{
    dst.copyCachedFrom(src);
    dst.flags &= ~(ClipChain::kAllInside | ClipChain::kExtentsValid | ClipChain::kInnerPointValid |
                   ClipChain::kNormalValid);
}

bool chainCrossesPlane(const ClipPlaneRecord& plane, const ClipChain& c) noexcept
{
    if (!c.pFirst) return false;
    const bool k0 = plane.value(c.pFirst->point) >= 0;
    for (const ClipVertex* v = c.pFirst->m_pNext; v; v = v->m_pNext)
        if ((plane.value(v->point) >= 0) != k0) return true;
    return false;
}

// Parameters of crossings run along the cut line: the caller's direction, or
// the line where the cutting plane meets the chain's plane (the direction
// from the plane's point to the first crossing would leave every parameter
// equal when that point projects onto the crossing).
struct CutDirection
{
    WzGeVector3d u;
    // The normal the region lies to the left of (the first chain's).
    WzGeVector3d n;
    bool bValid = false;
    bool bNormal = false;
    const ClipPlaneRecord* pPlane = nullptr;

    // Whether the region runs on along u from a crossing of the edge a -> b:
    // the region lies to the left of its boundary about the normal.
    bool opens(const WzGePoint3d& a, const WzGePoint3d& b, ClipChain& chain) noexcept
    {
        if (!bNormal)
        {
            n = chain.chainNormal();
            bNormal = true;
        }
        return bValid && n.crossProduct(b - a).dotProduct(u) > 0;
    }

    double param(const WzGePoint3d& x, ClipChain& chain) noexcept
    {
        if (!bValid)
        {
            if (!bNormal)
            {
                n = chain.chainNormal();
                bNormal = true;
            }
            WzGeVector3d d = pPlane->normal.crossProduct(n);
            double len = d.length();
            if (len <= 1e-300)
            {
                d = x - pPlane->origin;
                len = d.length();
            }
            if (len > 1e-300)
            {
                u = d / len;
                bValid = true;
            }
        }
        return bValid ? (x - pPlane->origin).dotProduct(u) : 0.0;
    }
};

ClipVertexLink* newMark(ClipContext& ctx, ClipVertex* v, ClipChain* pChain, int flags)
{
    ClipVertexLink* m = ctx.newVertexLink();
    m->flags = flags;
    m->pVertex = v;
    m->pChain = pChain;
    v->pMark = m;
    return m;
}

// Inserts crossing vertices on every edge of `chain` that changes side,
// marks kept vertices (when asked) and crossing vertices, and inserts the
// crossing marks into the ordered list.
void markAndSplit(ClipContext& ctx, const ClipPlaneRecord& plane, ClipChain& chain, ClipLinkList& crossings,
                  CutDirection& dir, bool bMarkKept)
{
    ClipVertex* a = chain.pFirst;
    const int n = chain.vertexCount();
    for (int i = 0; i < n && a; ++i)
    {
        ClipVertex* b = a->m_pNext ? a->m_pNext : chain.pFirst;
        const double va = plane.value(a->point);
        const double vb = plane.value(b->point);
        if (bMarkKept && va >= 0) newMark(ctx, a, &chain, ClipVertexLink::kKept);
        ClipVertex* pNextA = a->m_pNext;
        if ((va >= 0) != (vb >= 0))
        {
            ClipVertex* x = ctx.interpolateVertex(*a, *b, -va / (vb - va), true, true, true);
            // A crossing at an end lying on the plane is that end exactly, so
            // the two crossings made at such a vertex get one parameter.
            if (va == 0) x->point = a->point;
            else if (vb == 0) x->point = b->point;
            chain.insertVertexAfter(a, x);
            ClipVertexLink* m =
                newMark(ctx, x, &chain, ClipVertexLink::kKept | ClipVertexLink::kCrossing | ClipVertexLink::kHasParam);
            if (!bMarkKept) m->flags &= ~ClipVertexLink::kKept;
            m->param = dir.param(x->point, chain);
            if (dir.opens(a->point, b->point, chain)) m->flags |= ClipVertexLink::kOpens;
            insertCrossingMark(crossings, m);
            clipRelease(m);  // the list holds it
        }
        a = pNextA;
    }
}

void pairCrossings(ClipLinkList& crossings) noexcept
{
    for (ClipVertexLink* m = crossings.pFirst; m && m->m_pNext; m = m->m_pNext->m_pNext)
    {
        m->pPartner = m->m_pNext->pVertex;
        m->m_pNext->pPartner = m->pVertex;
    }
}

// Marks of kept vertices are not in the crossing list: they are held by the
// vertex alone and released here.
void dropMark(ClipVertex* v)
{
    ClipVertexLink* m = v->pMark;
    v->pMark = nullptr;
    if (m && !(m->flags & ClipVertexLink::kCrossing)) clipRelease(m);
}

void dropMarks(ClipChain& chain)
{
    for (ClipVertex* v = chain.pFirst; v; v = v->m_pNext) dropMark(v);
}

// One loop of the trace, from `start`: kept runs of the boundary joined along
// the cut line by the crossing pairs. `bAllHoles` tells whether every vertex
// came from a hole chain.
ClipChain* traceLoop(ClipContext& ctx, ClipVertex* start, ClipChain* pStartChain, bool& bAllHoles, int budget)
{
    ClipChain* out = ctx.newChain();
    ClipVertex* cur = start;
    ClipChain* curChain = pStartChain;
    bAllHoles = true;
    while (budget-- > 0)
    {
        ClipVertexLink* m = cur->pMark;
        if (!(curChain->flags & ClipChain::kHole)) bAllHoles = false;
        dropMark(cur);
        out->appendVertex(ctx.copyVertex(*cur));
        if (m && m->pPartner && m->pPartner->pMark)
        {
            ClipVertex* partner = m->pPartner;
            ClipChain* partnerChain = partner->pMark->pChain;
            dropMark(partner);
            out->appendVertex(ctx.copyVertex(*partner));
            cur = partner;
            curChain = partnerChain ? partnerChain : curChain;
            if (!(curChain->flags & ClipChain::kHole)) bAllHoles = false;
        }
        ClipVertex* next = cur->m_pNext ? cur->m_pNext : curChain->pFirst;
        if (next == start || !next->pMark) break;
        cur = next;
    }
    return out;
}
}  // namespace

int clipChainByPlaneConvex(ClipContext& ctx, const ClipPlaneRecord& plane, ClipChain& chain, ClipChain& out)
{
    ClipVertex* first = chain.pFirst;
    if (!first) return -1;
    const bool bFirstKept = plane.value(first->point) >= 0;
    for (ClipVertex* a = first; a; a = a->m_pNext)
    {
        ClipVertex* b = a->m_pNext ? a->m_pNext : first;
        const double va = plane.value(a->point);
        const double vb = plane.value(b->point);
        const bool ka = va >= 0;
        if (ka != (vb >= 0))
        {
            if (!out.pFirst && bFirstKept)
                for (ClipVertex* v = first; v != a; v = v->m_pNext) out.appendVertex(ctx.copyVertex(*v));
            if (ka) out.appendVertex(ctx.copyVertex(*a));
            out.appendVertex(ctx.interpolateVertex(*a, *b, -va / (vb - va), true, true, true));
        }
        else if (ka && out.pFirst) out.appendVertex(ctx.copyVertex(*a));
    }
    if (!out.pFirst) return bFirstKept ? 1 : -1;
    takeCachedOfCut(out, chain);
    return 0;
}

int clipChainByPlaneSimple(ClipContext& ctx, const ClipPlaneRecord& plane, ClipChain& chain, ClipChainList& out,
                           double)
{
    if (!chain.pFirst) return -1;
    if (!chainCrossesPlane(plane, chain)) return plane.value(chain.pFirst->point) >= 0 ? 1 : -1;
    ClipLinkList crossings;
    CutDirection dir;
    dir.pPlane = &plane;
    markAndSplit(ctx, plane, chain, crossings, dir, true);
    pairCrossings(crossings);
    const int budget = 2 * chain.vertexCount() + 4;
    for (;;)
    {
        ClipVertex* start = nullptr;
        for (ClipVertex* v = chain.pFirst; v; v = v->m_pNext)
            if (v->pMark && !(v->pMark->flags & ClipVertexLink::kCrossing))
            {
                start = v;
                break;
            }
        if (!start) break;
        bool bAllHoles = false;
        ClipChain* loop = traceLoop(ctx, start, &chain, bAllHoles, budget);
        takeCachedOfCut(*loop, chain);
        out.append(loop);
    }
    dropMarks(chain);
    crossings.releaseAll();
    return 0;
}

int clipChainGroupByPlane(ClipContext& ctx, const ClipPlaneRecord& plane, ClipChain* first, ClipChain* last,
                          ClipChainList& out, double tol)
{
    int nMovedHoles = 0;
    bool bAnyCrosses = false;
    ClipChain* pEnd = last ? last->m_pNext : nullptr;
    for (ClipChain* c = first; c && c != pEnd; c = c->m_pNext)
    {
        if (chainCrossesPlane(plane, *c))
        {
            bAnyCrosses = true;
            continue;
        }
        if (!c->pFirst || plane.value(c->pFirst->point) < 0) continue;  // wholly discarded
        ClipChain* moved = ctx.newChain();
        moved->pFirst = c->pFirst;
        moved->pLast = c->pLast;
        c->pFirst = c->pLast = nullptr;
        moved->copyCachedFrom(*c);
        c->flags &= ~(ClipChain::kNormalValid | ClipChain::kExtentsValid | ClipChain::kInnerPointValid);
        out.append(moved);
        if (moved->flags & ClipChain::kHole) ++nMovedHoles;
    }
    if (!bAnyCrosses) return out.empty() ? -1 : 1;

    ClipLinkList crossings;
    CutDirection dir;
    dir.pPlane = &plane;
    int nVertices = 0;
    for (ClipChain* c = first; c && c != pEnd; c = c->m_pNext)
        if (c->pFirst)
        {
            markAndSplit(ctx, plane, *c, crossings, dir, true);
            nVertices += c->vertexCount();
        }
    pairCrossings(crossings);
    const bool bOutStartsWithHole = out.pFirst && (out.pFirst->flags & ClipChain::kHole);
    bool bHoleTraced = false;
    for (;;)
    {
        ClipVertex* start = nullptr;
        ClipChain* startChain = nullptr;
        for (ClipChain* c = first; c && c != pEnd && !start; c = c->m_pNext)
            for (ClipVertex* v = c->pFirst; v; v = v->m_pNext)
                if (v->pMark && !(v->pMark->flags & ClipVertexLink::kCrossing))
                {
                    start = v;
                    startChain = c;
                    break;
                }
        if (!start) break;
        bool bAllHoles = false;
        ClipChain* loop = traceLoop(ctx, start, startChain, bAllHoles, 2 * nVertices + 4);
        takeCachedOfCut(*loop, *startChain);
        // A loop that runs along any outer boundary is an outer loop.
        if (bAllHoles) loop->flags |= ClipChain::kHole;
        else loop->flags &= ~ClipChain::kHole;
        if (loop->flags & ClipChain::kHole) bHoleTraced = true;
        if (bOutStartsWithHole && !(loop->flags & ClipChain::kHole)) out.insertFront(loop);
        else out.append(loop);
    }
    for (ClipChain* c = first; c && c != pEnd; c = c->m_pNext) dropMarks(*c);
    crossings.releaseAll();
    if (nMovedHoles > 0 || bHoleTraced) out.renestHoles(tol);
    return 0;
}

int cutChainsByPlane(ClipContext& ctx, const ClipPlaneRecord& plane, ClipChain* first, ClipChain* last,
                     ClipLinkList& crossings, const WzGeVector3d* pDirection)
{
    CutDirection dir;
    dir.pPlane = &plane;
    if (pDirection)
    {
        dir.u = *pDirection;
        dir.bValid = true;
    }
    int side = -1;
    bool bFound = false;
    ClipChain* pEnd = last ? last->m_pNext : nullptr;
    for (ClipChain* c = first; c && c != pEnd; c = c->m_pNext)
    {
        if (!c->pFirst) continue;
        if (chainCrossesPlane(plane, *c))
        {
            markAndSplit(ctx, plane, *c, crossings, dir, false);
            bFound = true;
        }
        else side = plane.value(c->pFirst->point) >= 0 ? 1 : -1;
    }
    if (!bFound) return side;
    pairCrossings(crossings);
    return 0;
}

bool projectBoxOutline(ClipContext& ctx, const ClipBox& box, const ClipFrame& frame, bool bTranslationOnly,
                       ClipChain& out, double tol)
{
    static const int kEdges[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6},
                                      {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
    WzGePoint3d c[8];
    boxCorners(box, c);
    for (WzGePoint3d& p : c) p = toFrame(frame, p, bTranslationOnly);
    bool bOutline[12] = {};
    bool bAllAbove[12] = {};  // no other corner lies above +tol
    for (int e = 0; e < 12; ++e)
    {
        const WzGePoint3d& s = c[kEdges[e][0]];
        const WzGePoint3d& t = c[kEdges[e][1]];
        if (std::fabs(t.x - s.x) + std::fabs(t.y - s.y) < tol) continue;
        bool bBelow = false, bAbove = false;
        for (int k = 0; k < 8; ++k)
        {
            if (k == kEdges[e][0] || k == kEdges[e][1]) continue;
            const WzGePoint3d& P = c[k];
            const double side = (t.y - P.y) * (s.x - P.x) - (s.y - P.y) * (t.x - P.x);
            if (side < -tol) bBelow = true;
            if (side > tol) bAbove = true;
        }
        bOutline[e] = !(bBelow && bAbove);
        bAllAbove[e] = !bAbove;
    }
    bool bUsed[12] = {};
    int e = 0;
    while (e < 12 && !bOutline[e]) ++e;
    if (e == 12) return false;
    auto take = [&](int edge, int& far) {
        const int near = bAllAbove[edge] ? kEdges[edge][1] : kEdges[edge][0];
        far = near == kEdges[edge][0] ? kEdges[edge][1] : kEdges[edge][0];
        bUsed[edge] = true;
        out.appendVertex(ctx.newVertex(c[near]));
        return near;
    };
    // A box seen flat (edges parallel in the projection) has outline edges
    // that do not close round all of it: the walk can go round one face's
    // projection and leave corners outside, which must not pass for the
    // outline (a volume reaching out of the boundary was answered outside).
    // Corners on the outline compare within the rounding of the projection.
    double span = 0;
    for (const WzGePoint3d& p : c) span = std::max({span, std::fabs(p.x - c[0].x), std::fabs(p.y - c[0].y)});
    const double onTol = std::max(tol, 1e-9 * span);
    auto holdsAll = [&]() {
        if (!out.pFirst) return false;
        for (const WzGePoint3d& p : c)
            if (out.classifyPoint(WzGePoint3d(p.x, p.y, 0), onTol) == 0) return false;
        return true;
    };
    int far = -1;
    const int firstCorner = take(e, far);
    for (int steps = 0; steps < 12; ++steps)
    {
        if (far == firstCorner) return holdsAll();
        int next = -1;
        for (int k = 0; k < 12; ++k)
            if (!bUsed[k] && bOutline[k] && (kEdges[k][0] == far || kEdges[k][1] == far))
            {
                next = k;
                break;
            }
        if (next < 0) return false;
        // The next edge starts where the last one ended.
        const int near = far;
        far = kEdges[next][0] == near ? kEdges[next][1] : kEdges[next][0];
        bUsed[next] = true;
        out.appendVertex(ctx.newVertex(c[near]));
    }
    return far == firstCorner && holdsAll();
}

bool orderChainsByContainment(ClipChainList& list, ClipContext& ctx, double tol)
{
    if (list.empty()) return true;
    if (list.pFirst == list.pLast)
    {
        list.pFirst->flags &= ~ClipChain::kHole;
        return true;
    }
    // Records of every chain, in list order.
    ChainRecord* pFirst = nullptr;
    ChainRecord* pLast = nullptr;
    auto unlinkRecord = [&](ChainRecord* r) {
        if (r->m_pPrev) r->m_pPrev->m_pNext = r->m_pNext;
        else pFirst = r->m_pNext;
        if (r->m_pNext) r->m_pNext->m_pPrev = r->m_pPrev;
        else pLast = r->m_pPrev;
        r->m_pNext = r->m_pPrev = nullptr;
    };
    while (ClipChain* c = list.pFirst)
    {
        list.unlink(c);
        ChainRecord* r = ctx.newChainRecord();
        r->chain.pFirst = c->pFirst;
        r->chain.pLast = c->pLast;
        c->pFirst = c->pLast = nullptr;
        r->chain.copyCachedFrom(*c);
        clipRelease(c);
        r->m_pPrev = pLast;
        if (pLast) pLast->m_pNext = r;
        else pFirst = r;
        pLast = r;
    }
    for (ChainRecord* r = pFirst; r; r = r->m_pNext)
        for (ChainRecord* s = r->m_pNext ? r->m_pNext : pFirst; s != r; s = s->m_pNext ? s->m_pNext : pFirst)
            if (s->chain.containsChain(r->chain, tol))
            {
                ChainLink* l = ctx.newChainLink();
                l->pTarget = s;
                l->m_pPrev = r->pLastContainer;
                if (r->pLastContainer) r->pLastContainer->m_pNext = l;
                else r->pFirstContainer = l;
                r->pLastContainer = l;
            }
    auto removeContainer = [](ChainRecord* r, ChainRecord* target) {
        for (ChainLink* l = r->pFirstContainer; l; l = l->m_pNext)
            if (l->pTarget == target)
            {
                if (l->m_pPrev) l->m_pPrev->m_pNext = l->m_pNext;
                else r->pFirstContainer = l->m_pNext;
                if (l->m_pNext) l->m_pNext->m_pPrev = l->m_pPrev;
                else r->pLastContainer = l->m_pPrev;
                l->m_pNext = l->m_pPrev = nullptr;
                clipRelease(l);
                return;
            }
    };
    auto moveBack = [&](ChainRecord* r, bool bHole) {
        ClipChain* c = ctx.newChain();
        c->pFirst = r->chain.pFirst;
        c->pLast = r->chain.pLast;
        r->chain.pFirst = r->chain.pLast = nullptr;
        c->copyCachedFrom(r->chain);
        if (bHole) c->flags |= ClipChain::kHole;
        else c->flags &= ~ClipChain::kHole;
        list.append(c);
        unlinkRecord(r);
    };
    while (pFirst)
    {
        ChainRecord* outer = pFirst;
        while (outer && outer->pFirstContainer) outer = outer->m_pNext;
        if (!outer)
        {
            while (ChainRecord* r = pFirst)
            {
                unlinkRecord(r);
                clipRelease(r);
            }
            return false;
        }
        moveBack(outer, false);
        // Holes of `outer`: the records whose only container it is. Moved
        // holes leave the remaining lists too, so an island inside a hole
        // comes back as an outer chain in a later round.
        ChainRecord* pHoleFirst = nullptr;
        ChainRecord* pHoleLast = nullptr;
        for (ChainRecord* r = pFirst; r;)
        {
            ChainRecord* pNext = r->m_pNext;
            if (r->pFirstContainer && r->pFirstContainer == r->pLastContainer && r->pFirstContainer->pTarget == outer)
            {
                moveBack(r, true);
                // Kept aside until the pass ends, so the other lists can drop it.
                r->m_pPrev = pHoleLast;
                if (pHoleLast) pHoleLast->m_pNext = r;
                else pHoleFirst = r;
                pHoleLast = r;
            }
            else removeContainer(r, outer);
            r = pNext;
        }
        for (ChainRecord* h = pHoleFirst; h;)
        {
            ChainRecord* pNext = h->m_pNext;
            for (ChainRecord* r = pFirst; r; r = r->m_pNext) removeContainer(r, h);
            h->m_pNext = h->m_pPrev = nullptr;
            clipRelease(h);
            h = pNext;
        }
        clipRelease(outer);
    }
    return true;
}
}  // namespace HvClip
