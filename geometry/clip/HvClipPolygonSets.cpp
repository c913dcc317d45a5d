// Polygon sets of the clip space: loops rebuilt by the sweep-line clipper in
// their best-fit plane, holes bridged into their loop and bridges undone.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "geometry/base/WzGeSettings.h"
#include "geometry/clip/HvClipSpace.h"
#include "geometry/clip/HvClipWorkers.h"
#include "geometry/clip/polyclip/HvPolyClip.h"
#include "geometry/clip/polyclip/HvPolyTree.h"

namespace HvClip
{
namespace
{
ClipVertex* successor(const ClipChain& c, ClipVertex* v) noexcept
{
    return v->m_pNext ? v->m_pNext : c.pFirst;
}

// A bridge runs along one edge and back along its reverse. Loops without
// such a pair (almost all, also those that touch themselves at points) skip
// the quadratic bridge search. Edges are sorted by their lower end, in
// columns of x and then by y, so that an edge meets only the edges whose
// lower end lies near one of its ends: many edges starting at one x (a comb)
// no longer make the check quadratic.
// Points equal within eps, in the plane (x, y) alone or in space.
bool sameEnd(const WzGePoint3d& a, const WzGePoint3d& b, double eps, bool bPlanar) noexcept
{
    if (!bPlanar) return a.isEqualTo(b, WzGeTolerance(eps, eps));
    return std::hypot(a.x - b.x, a.y - b.y) <= eps;
}

// The start points of the edges that have a partner run back over them go
// to `starts`. kNoPairs: none (or too many edges from one point to tell
// within the budget); kPairs: `starts` holds them all; kScanAll: no answer
// (non-finite points or tolerance), every edge has to be searched.
enum PairSearch
{
    kNoPairs,
    kPairs,
    kScanAll
};

PairSearch findReversedEdges(const ClipChain& c, double eps, bool bPlanar, std::vector<ClipEdgeEnds>& edges,
                             std::vector<const WzGePoint3d*>& starts)
{
    edges.clear();
    starts.clear();
    eps = std::abs(eps);
    if (!std::isfinite(eps)) return kScanAll;
    // Columns of x far wider than the tolerance (a width of 0 compares x
    // exactly): ends within eps of each other mostly share a column, and
    // the next column is searched only for ends near its border.
    const double width = 1024 * eps;
    auto column = [width](double x) { return width > 0 ? std::floor(x / width) : x; };
    auto below = [](const WzGePoint3d& a, const WzGePoint3d& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); };
    for (const ClipVertex* v = c.pFirst; v; v = v->m_pNext)
    {
        const WzGePoint3d& p = v->point;
        const WzGePoint3d& q = (v->m_pNext ? v->m_pNext : c.pFirst)->point;
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return kScanAll;
        edges.push_back(below(q, p) ? ClipEdgeEnds{0, 0, &q, &p, false} : ClipEdgeEnds{0, 0, &p, &q, true});
        edges.back().column = column(edges.back().pLow->x);
        edges.back().lowY = edges.back().pLow->y;
    }
    // Ends within eps may sort either way round: both pairings are tried.
    auto pairs = [&](const ClipEdgeEnds& e, const ClipEdgeEnds& f) {
        if (e.bForward != f.bForward)
            return sameEnd(*e.pLow, *f.pLow, eps, bPlanar) && sameEnd(*e.pHigh, *f.pHigh, eps, bPlanar);
        return sameEnd(*e.pLow, *f.pHigh, eps, bPlanar) && sameEnd(*e.pHigh, *f.pLow, eps, bPlanar);
    };
    // Both edges of a pair are searched from by the scan of the split.
    auto record = [&](const ClipEdgeEnds& e, const ClipEdgeEnds& f) {
        starts.push_back(e.bForward ? e.pLow : e.pHigh);
        starts.push_back(f.bForward ? f.pLow : f.pHigh);
    };
    auto done = [&]() {
        if (starts.empty()) return kNoPairs;
        std::sort(starts.begin(), starts.end(), std::less<const WzGePoint3d*>());
        return kPairs;
    };
    // Small loops compare every pair.
    if (edges.size() <= 8)
    {
        for (std::size_t i = 0; i < edges.size(); ++i)
            for (std::size_t j = i + 1; j < edges.size(); ++j)
                if (pairs(edges[i], edges[j])) record(edges[i], edges[j]);
        return done();
    }
    auto order = [](const ClipEdgeEnds& a, const ClipEdgeEnds& b) {
        return a.column != b.column ? a.column < b.column : a.lowY < b.lowY;
    };
    std::sort(edges.begin(), edges.end(), order);
    // Many edges from one point still pair up one by one: past the budget
    // the loop counts as having no bridge and stays as it is (its split
    // would search all those edges from each of them as well).
    std::uint64_t budget = kOverlapTestBudget;
    bool bOverBudget = false;
    auto spend = [&]() {
        if (budget == 0) bOverBudget = true;
        else --budget;
        return !bOverBudget;
    };
    // The edges other than e whose lower end lies in the column `col` within
    // eps of p in y and that pair with e, recorded. Pairs met twice (from
    // both of their edges) are recorded twice, which does no harm.
    auto pairsInColumn = [&](const ClipEdgeEnds& e, double col, const WzGePoint3d& p) {
        const ClipEdgeEnds key{col, p.y - eps, nullptr, nullptr, false};
        for (auto it = std::lower_bound(edges.begin(), edges.end(), key, order);
             it != edges.end() && it->column == col && it->lowY <= p.y + eps && spend(); ++it)
            if (&*it != &e && pairs(e, *it)) record(e, *it);
    };
    // The same near p in the columns that can hold ends within eps of it.
    auto pairsNear = [&](const ClipEdgeEnds& e, const WzGePoint3d& p) {
        const double first = column(p.x - eps), last = column(p.x + eps);
        pairsInColumn(e, first, p);
        if (last != first) pairsInColumn(e, last, p);
    };
    for (std::size_t i = 0; i < edges.size() && !bOverBudget; ++i)
    {
        const ClipEdgeEnds& e = edges[i];
        // Lower ends near e's: the later ones of its column follow it.
        for (std::size_t j = i + 1;
             j < edges.size() && edges[j].column == e.column && edges[j].lowY <= e.lowY + eps && spend(); ++j)
            if (pairs(e, edges[j])) record(e, edges[j]);
        // Near the column's border the neighbouring column holds some.
        const double lo = column(e.pLow->x - eps), hi = column(e.pLow->x + eps);
        if (lo != e.column) pairsInColumn(e, lo, *e.pLow);
        if (hi != e.column) pairsInColumn(e, hi, *e.pLow);
        // An edge whose lower end lies near e's upper end pairs with it the
        // other way round; then both run within 2 eps of one x.
        if (e.pHigh->x - e.pLow->x <= 2 * eps) pairsNear(e, *e.pHigh);
    }
    if (bOverBudget) return kNoPairs;
    return done();
}

void transformChain(ClipChain& c, const ClipFrame& f, bool bTranslationOnly, bool bToLocal) noexcept
{
    for (ClipVertex* v = c.pFirst; v; v = v->m_pNext)
    {
        if (bToLocal) v->point = toFrame(f, v->point, bTranslationOnly);
        else if (bTranslationOnly) v->point = f.origin + (v->point - WzGePoint3d(0, 0, 0));
        else v->point = applyFrame(f, v->point);
    }
    c.flags &= ~(ClipChain::kNormalValid | ClipChain::kExtentsValid | ClipChain::kInnerPointValid |
                 ClipChain::kOrientationKnown | ClipChain::kConvexKnown);
}
}  // namespace

bool ClipSpace::normalizePolygons(ClipChainList& chains, int mode, bool bAttributes, const WzGePoint3d* pNormal,
                                  const double* pTolerance)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogNormalizePolygons);
        m_pLogger->chains(chains);
        m_pLogger->u32(std::uint32_t(mode));
        m_pLogger->u8(bAttributes ? 1 : 0);
        m_pLogger->u8(pNormal ? 1 : 0);
        if (pNormal) m_pLogger->point(*pNormal);
        m_pLogger->u8(pTolerance ? 1 : 0);
        if (pTolerance)
        {
            m_pLogger->f64(*pTolerance);
            m_pLogger->f64(*pTolerance);
        }
    }
    // Best-fit frame.
    const WzGeTolerance& gtol = WzGeSettings::defaultTolerance;
    WzGeVector3d sum(0, 0, 0);
    WzGePoint3d lo(1e20, 1e20, 1e20);
    WzGePoint3d hi(-1e20, -1e20, -1e20);
    int n = 0;
    for (ClipChain* c = chains.pFirst; c; c = c->m_pNext)
    {
        sum += pNormal ? WzGeVector3d(pNormal->x, pNormal->y, pNormal->z) : c->chainNormal();
        if (!(c->flags & ClipChain::kExtentsValid)) c->computeExtents();
        lo = WzGePoint3d(std::min(lo.x, c->extMin.x), std::min(lo.y, c->extMin.y), std::min(lo.z, c->extMin.z));
        hi = WzGePoint3d(std::max(hi.x, c->extMax.x), std::max(hi.y, c->extMax.y), std::max(hi.z, c->extMax.z));
        ++n;
    }
    if (n == 0) return false;
    if (n > 1) sum /= double(n);
    const double len = sum.length();
    if (!(len > gtol.vectorValue) || !std::isfinite(len)) return false;
    const WzGeVector3d normal = sum / len;
    ClipFrame frame;
    const WzGePoint3d centre((lo.x + hi.x) / 2, (lo.y + hi.y) / 2, (lo.z + hi.z) / 2);
    // The translation-only frame serves only normals along Z: the sweep works
    // in the frame's x and y.
    const int axis = classifyAxis(normal, gtol);
    const bool bTranslationOnly = axis == 3 || axis == 12;
    if (bTranslationOnly) frame.origin = centre;
    else frameFromNormal(frame, normal, centre);

    for (ClipChain* c = chains.pFirst; c; c = c->m_pNext) transformChain(*c, frame, bTranslationOnly, true);

    PolyClip& clip = *m_pPolyClip;
    clip.clear();
    ToleranceSet& ts = clip.tolerances();
    double* pMirror = ts.pMirror;
    if (pTolerance)
    {
        ts.t = *pTolerance;
        ts.t2x = 2 * ts.t;
        ts.t4x = 4 * ts.t;
        ts.product = 8 * ts.t;
        ts.productClamped = 1e-10;
    }
    else
    {
        const WzGePoint3d a = toFrame(frame, lo, bTranslationOnly);
        const WzGePoint3d b = toFrame(frame, hi, bTranslationOnly);
        const double x = std::max({std::abs(a.x), std::abs(a.y), std::abs(a.z), std::abs(b.x), std::abs(b.y),
                                   std::abs(b.z)});
        computeToleranceSet(ts, x, nullptr, 10.0);
    }
    ts.pMirror = pMirror;
    if (pMirror) *pMirror = ts.t;
    const double clamped = ts.productClamped;

    const bool bStrict = clip.m_bStrictlySimple;
    clip.m_bStrictlySimple = true;
    ClipChainList results;
    auto run = [&](int clipType) {
        PolyTree tree(this);
        bool bOk = false;
        try
        {
            bOk = clip.execute(clipType, tree, PolyClip::kEvenOdd, PolyClip::kEvenOdd);
        }
        catch (...)
        {
            tree.clear();
            clip.clear();
            throw;
        }
        if (!bOk) countFailedSweep();
        ClipChainList out;
        if (bOk) treeToChains(tree, out);
        tree.clear();
        clip.clear();
        return out;
    };
    try
    {
        if (n == 1 || mode == 0)
        {
            for (ClipChain* c = chains.pFirst; c; c = c->m_pNext) clip.addPath(*c, PolyClip::kSubject, true);
            ClipChainList out = run(PolyClip::kXor);
            results.splice(out);
        }
        else if (mode == 1)
        {
            ClipChain* first = chains.pFirst;
            bool bFirstRun = true;
            for (ClipChain* c = first->m_pNext; c; c = c->m_pNext)
            {
                if (bFirstRun) clip.addPath(*first, PolyClip::kSubject, true);
                else
                {
                    clip.addPaths(results, PolyClip::kSubject, true);
                    results.releaseAll();
                }
                bFirstRun = false;
                clip.addPath(*c, PolyClip::kClip, true);
                const bool bSameFlag = (c->flags & ClipChain::kHole) == (first->flags & ClipChain::kHole);
                ClipChainList out = run(bSameFlag ? PolyClip::kUnion : PolyClip::kDifference);
                results.splice(out);
            }
        }
    }
    catch (...)
    {
        clip.m_bStrictlySimple = bStrict;
        results.releaseAll();
        for (ClipChain* c = chains.pFirst; c; c = c->m_pNext) transformChain(*c, frame, bTranslationOnly, false);
        throw;
    }
    clip.m_bStrictlySimple = bStrict;

    // Attributes from the input loop whose region holds the result.
    ClipChain* first = chains.pFirst;
    const bool bFirstHole = (first->flags & ClipChain::kHole) != 0;
    for (ClipChain* r = results.pFirst; r; r = r->m_pNext)
    {
        const bool bHole = (r->flags & ClipChain::kHole) != 0;
        ClipChain* source = first;
        if (bAttributes && n > 1)
        {
            const WzGePoint3d inner = r->chainInnerPoint();
            for (ClipChain* c = chains.pLast; c && c != first; c = c->m_pPrev)
                if (c->classifyPoint(inner, clamped) > 0)
                {
                    source = c;
                    break;
                }
        }
        r->index = source->index;
        // The geometry caches belong to the source's shape, not to this loop.
        r->flags = source->flags & ~(ClipChain::kHole | ClipChain::kNormalValid | ClipChain::kExtentsValid |
                                     ClipChain::kInnerPointValid | ClipChain::kOrientationKnown |
                                     ClipChain::kConvexKnown | ClipChain::kConvex | ClipChain::kReversed);
        if (bHole != bFirstHole) r->flags |= ClipChain::kHole;
        transformChain(*r, frame, bTranslationOnly, false);
    }
    chains.releaseAll();
    chains.splice(results);
    return true;
}

namespace
{
// Whether the bridge h -> s crosses the edge a -> b of a chain of normal N.
bool bridgeCrossesEdge(const WzGePoint3d& a, const WzGePoint3d& b, const WzGeVector3d& N, const WzGePoint3d& h,
                       const WzGePoint3d& s, double tau) noexcept
{
    const WzGeVector3d e = b - a;
    const double len = e.length();
    if (len <= tau) return false;
    const WzGeVector3d d = e / len;
    WzGeVector3d pn = d.crossProduct(N);
    const double pl = pn.length();
    if (!(pl > 1e-300)) return false;
    pn = pn / pl;
    const double dh = pn.dotProduct(h - a);
    const double ds = pn.dotProduct(s - a);
    if (std::abs(dh - ds) <= tau) return false;
    const double t = dh / (dh - ds);
    if (t < -tau || t > 1 + tau) return false;
    const WzGePoint3d x = h + (s - h) * t;
    const double m = (x - a).dotProduct(d) / len;
    return m >= -tau && m <= 1 + tau;
}
}  // namespace

bool ClipSpace::bridgeHoles(ClipChainList& chains, const WzGeTolerance& tol)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogBridgeHoles);
        m_pLogger->chains(chains);
        m_pLogger->f64(tol.pointValue);
        m_pLogger->f64(tol.vectorValue);
    }
    const double tau = tol.vectorValue;
    std::uint64_t budget = kBridgeTestBudget;
    while (chains.pFirst && chains.pFirst->m_pNext)
    {
        ClipChain* H = chains.pFirst->m_pNext;
        ClipVertex* bestH = nullptr;
        ClipVertex* bestS = nullptr;
        ClipChain* bestChain = nullptr;
        double best = 1e300;
        for (ClipChain* S = chains.pFirst; S; S = S->m_pNext)
        {
            if (S == H) continue;
            for (ClipVertex* h = H->pFirst; h; h = h->m_pNext)
                for (ClipVertex* s = S->pFirst; s; s = s->m_pNext)
                {
                    // Every candidate pair counts too: two loops of 100,000
                    // vertices rarely pass the distance test, yet make 10^10 pairs.
                    if (budget-- == 0) return false;
                    const double d = h->point.distanceTo(s->point);
                    if (!(d < best)) continue;
                    bool bVisible = true;
                    for (ClipChain* c = chains.pFirst; c && bVisible; c = c->m_pNext)
                    {
                        const WzGeVector3d& N = c->chainNormal();
                        for (ClipVertex* a = c->pFirst; a && bVisible; a = a->m_pNext)
                        {
                            ClipVertex* b = successor(*c, a);
                            // The two edges at each end of the bridge.
                            if (c == H && (a == h || b == h)) continue;
                            if (c == S && (a == s || b == s)) continue;
                            if (budget-- == 0) return false;
                            if (bridgeCrossesEdge(a->point, b->point, N, h->point, s->point, tau)) bVisible = false;
                        }
                    }
                    if (!bVisible) continue;
                    best = d;
                    bestH = h;
                    bestS = s;
                    bestChain = S;
                }
        }
        if (!bestH) return false;
        // S runs s, h, ..., (the vertex before h), h, s.
        ClipVertex* at = bestS;
        ClipVertex* v = bestH;
        do
        {
            ClipVertex* w = copyVertex(*v);
            bestChain->insertVertexAfter(at, w);
            at = w;
            v = successor(*H, v);
        } while (v != bestH);
        ClipVertex* w = copyVertex(*bestH);
        bestChain->insertVertexAfter(at, w);
        bestChain->insertVertexAfter(w, copyVertex(*bestS));
        bestChain->flags &= ~(ClipChain::kConvexKnown | ClipChain::kConvex | ClipChain::kInnerPointValid);
        chains.unlink(H);
        clipRelease(H);
    }
    return chains.pFirst != nullptr;
}

bool splitChainBridges(ClipContext& ctx, ClipChain& c, ClipChainList& pieces, double eps, bool bPlanar,
                       std::vector<ClipEdgeEnds>& scratch)
{
    // Only edges that have a partner run back over them are searched from:
    // the search goes round the whole chain, and doing it from every vertex
    // made a large loop with one bridge cost seconds. A split changes one
    // edge (r -> x below); the edges pairing with it are added then.
    std::vector<const WzGePoint3d*> starts;
    const PairSearch found = findReversedEdges(c, eps, bPlanar, scratch, starts);
    if (found == kNoPairs) return false;
    auto searched = [&](const ClipVertex* v) {
        return found == kScanAll || std::binary_search(starts.begin(), starts.end(), &v->point, std::less<const WzGePoint3d*>());
    };
    auto same = [eps, bPlanar](const WzGePoint3d& a, const WzGePoint3d& b) { return sameEnd(a, b, eps, bPlanar); };
    bool bSplit = false;
    // The scan goes on from the vertex where a bridge was taken out
    // instead of from the chain's start: a vertex before it had no
    // match, and after the change it can only match the one new edge
    // r -> x, which is looked for directly. The splits come out as a
    // restart from the start gives them, in linear work per split.
    ClipVertex* r = c.pFirst;
    while (r && c.pFirst && c.pFirst->m_pNext)
    {
        if (!searched(r))
        {
            r = r->m_pNext;
            continue;
        }
        ClipVertex* s = successor(c, r);
        ClipVertex* pMatch = nullptr;
        for (ClipVertex* p = s; p != r; p = successor(c, p))
        {
            ClipVertex* q = successor(c, p);
            if (!same(q->point, r->point) || !same(p->point, s->point)) continue;
            if (q != r) pMatch = p;
            break;  // q == r: the edge r -> s itself
        }
        if (!pMatch)
        {
            r = r->m_pNext;
            continue;
        }
        ClipVertex* p = pMatch;
        ClipVertex* q = successor(c, p);
        if (p != s)
        {
            ClipChain* piece = ctx.newChain();
            piece->copyCachedFrom(c);
            piece->flags &= ~(ClipChain::kNormalValid | ClipChain::kExtentsValid | ClipChain::kInnerPointValid |
                              ClipChain::kConvexKnown);
            for (ClipVertex* v = s; v != p;)
            {
                ClipVertex* pNext = successor(c, v);
                c.detachVertex(v);
                piece->appendVertex(v);
                v = pNext;
            }
            pieces.append(piece);
        }
        // A spike r, s, r loses s and the point back alone.
        c.removeVertex(q);
        c.removeVertex(p);
        c.flags &= ~(ClipChain::kNormalValid | ClipChain::kExtentsValid | ClipChain::kInnerPointValid |
                      ClipChain::kConvexKnown);
        bSplit = true;
        // The first vertex before r that now matches the new edge r -> x
        // is where the restart would find the next split.
        // Edges anywhere in the chain that pair with r -> x are searched
        // from when the scan reaches them.
        ClipVertex* x = successor(c, r);
        ClipVertex* pEarlier = nullptr;
        bool bBeforeR = true;
        for (ClipVertex* v = c.pFirst; v; v = v->m_pNext)
        {
            if (v == r) bBeforeR = false;
            else if (same(v->point, x->point) && same(successor(c, v)->point, r->point))
            {
                if (bBeforeR && !pEarlier) pEarlier = v;
                if (found == kPairs && !searched(v))
                    starts.insert(std::upper_bound(starts.begin(), starts.end(), &v->point, std::less<const WzGePoint3d*>()),
                                  &v->point);
            }
        }
        if (pEarlier) r = pEarlier;
    }
    return bSplit;
}

namespace
{
// Twice the signed area in the plane (x, y): negative for a clockwise loop.
double planarArea2(const ClipChain& c) noexcept
{
    double a = 0;
    for (const ClipVertex* v = c.pFirst; v; v = v->m_pNext)
    {
        const ClipVertex* w = v->m_pNext ? v->m_pNext : c.pFirst;
        a += v->point.x * w->point.y - w->point.x * v->point.y;
    }
    return a;
}

void collectSpans(ClipChainList& chains, std::vector<ClipOverlapScratch::Span>& spans)
{
    spans.clear();
    for (ClipChain* c = chains.pFirst; c; c = c->m_pNext)
    {
        if (!c->pFirst || !c->pFirst->m_pNext) continue;
        const bool bClockwise = planarArea2(*c) < 0;
        for (ClipVertex* a = c->pFirst; a; a = a->m_pNext)
        {
            ClipVertex* b = successor(*c, a);
            spans.push_back({std::min(a->point.x, b->point.x), std::max(a->point.x, b->point.x), c, a, b, bClockwise});
        }
    }
    std::sort(spans.begin(), spans.end(), [](const ClipOverlapScratch::Span& x, const ClipOverlapScratch::Span& y) {
        return x.lowX < y.lowX;
    });
}

bool samePlanar(const WzGePoint3d& a, const WzGePoint3d& b, double eps) noexcept
{
    return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps;
}
}  // namespace

bool alignReversedOverlaps(ClipContext& ctx, ClipChainList& chains, double eps, ClipOverlapScratch& scratch)
{
    std::vector<ClipOverlapScratch::Span>& spans = scratch.spans;
    std::vector<ClipOverlapScratch::Split>& splits = scratch.splits;
    collectSpans(chains, spans);
    splits.clear();
    // The ends of f that lie inside e, when f runs back along e.
    auto inside = [&](const ClipOverlapScratch::Span& e, const ClipOverlapScratch::Span& f) {
        // Islands side by side keep their edges as they are.
        if (e.pChain != f.pChain && !e.bClockwise && !f.bClockwise) return;
        const WzGePoint3d& a = e.pStart->point;
        const double dx = e.pEnd->point.x - a.x;
        const double dy = e.pEnd->point.y - a.y;
        const double len2 = dx * dx + dy * dy;
        const double len = std::sqrt(len2);
        if (!(len > 2 * eps)) return;
        const WzGePoint3d& p = f.pStart->point;
        const WzGePoint3d& q = f.pEnd->point;
        if (dx * (q.x - p.x) + dy * (q.y - p.y) >= 0) return;
        for (const WzGePoint3d* w : {&p, &q})
            if (!(std::abs(dx * (w->y - a.y) - dy * (w->x - a.x)) <= eps * len)) return;
        for (const ClipVertex* w : {f.pStart, f.pEnd})
        {
            const double t = (dx * (w->point.x - a.x) + dy * (w->point.y - a.y)) / len2;
            if (t * len > eps && (1 - t) * len > eps) splits.push_back({e.pChain, e.pStart, t, w});
        }
    };
    // Edges whose x ranges all overlap (a comb of long teeth) make the pair
    // tests quadratic: past the budget the loops stay as they are.
    std::uint64_t budget = kOverlapTestBudget;
    for (std::size_t i = 0; i < spans.size(); ++i)
        for (std::size_t j = i + 1; j < spans.size() && spans[j].lowX <= spans[i].highX + eps; ++j)
        {
            if (budget-- == 0)
            {
                splits.clear();
                return false;
            }
            inside(spans[i], spans[j]);
            inside(spans[j], spans[i]);
        }
    if (splits.empty()) return false;
    std::sort(splits.begin(), splits.end(), [](const ClipOverlapScratch::Split& x, const ClipOverlapScratch::Split& y) {
        return x.pStart != y.pStart ? std::less<const ClipVertex*>()(x.pStart, y.pStart) : x.t < y.t;
    });
    ClipVertex* at = nullptr;
    for (std::size_t k = 0; k < splits.size(); ++k)
    {
        const ClipOverlapScratch::Split& s = splits[k];
        if (k == 0 || s.pStart != splits[k - 1].pStart) at = s.pStart;
        else if (samePlanar(s.pSource->point, at->point, eps))
            continue;
        ClipVertex* w = ctx.copyVertex(*s.pSource);
        s.pChain->insertVertexAfter(at, w);
        s.pChain->flags &= ~(ClipChain::kNormalValid | ClipChain::kExtentsValid | ClipChain::kInnerPointValid |
                             ClipChain::kConvexKnown);
        at = w;
    }
    return true;
}

bool mergeLoopsAlongReversedEdges(ClipChainList& chains, double eps, ClipOverlapScratch& scratch)
{
    std::vector<ClipOverlapScratch::Span>& spans = scratch.spans;
    bool bMerged = false;
    // Each merge removes a loop: at most as many rounds as loops. Rounds and
    // pair tests share one budget; past it the loops left stay apart.
    std::uint64_t budget = kOverlapTestBudget;
    for (;;)
    {
        collectSpans(chains, spans);
        if (spans.size() >= budget) return bMerged;
        budget -= spans.size();
        const ClipOverlapScratch::Span* pE = nullptr;
        const ClipOverlapScratch::Span* pF = nullptr;
        for (std::size_t i = 0; i < spans.size() && !pE; ++i)
            for (std::size_t j = i + 1; j < spans.size() && spans[j].lowX <= spans[i].highX + eps; ++j)
            {
                if (budget-- == 0) return bMerged;
                const ClipOverlapScratch::Span& e = spans[i];
                const ClipOverlapScratch::Span& f = spans[j];
                if (e.pChain == f.pChain || !samePlanar(e.pStart->point, f.pEnd->point, eps) ||
                    !samePlanar(e.pEnd->point, f.pStart->point, eps))
                    continue;
                if (!e.bClockwise && !f.bClockwise) continue;
                pE = &e;
                pF = &f;
                break;
            }
        if (!pE) return bMerged;
        // e runs a -> b in its loop, f runs b' -> a' in the other: the other
        // loop's way from a' round to b' goes in between a and b.
        ClipChain* pInto = pE->pChain;
        ClipChain* pFrom = pF->pChain;
        ClipVertex* at = pE->pStart;
        for (ClipVertex* v = successor(*pFrom, pF->pEnd); v != pF->pStart;)
        {
            ClipVertex* pNext = successor(*pFrom, v);
            pFrom->detachVertex(v);
            pInto->insertVertexAfter(at, v);
            at = v;
            v = pNext;
        }
        pInto->flags &= ~(ClipChain::kNormalValid | ClipChain::kExtentsValid | ClipChain::kInnerPointValid |
                          ClipChain::kConvexKnown);
        chains.unlink(pFrom);
        clipRelease(pFrom);
        bMerged = true;
    }
}

bool ClipSpace::splitBridges(ClipChainList& chains, const WzGeTolerance& tol)
{
    if (m_pLogger)
    {
        m_pLogger->u32(kLogSplitBridges);
        m_pLogger->chains(chains);
        m_pLogger->f64(tol.pointValue);
        m_pLogger->f64(tol.vectorValue);
    }
    const double eps = tol.pointValue;
    bool bSplit = false;
    std::vector<ClipEdgeEnds> scratch;
    // Pieces go to the end of the list, where the walk reaches them too.
    for (ClipChain* c = chains.pFirst; c; c = c->m_pNext)
        if (splitChainBridges(*this, *c, chains, eps, false, scratch)) bSplit = true;
    if (!bSplit) return true;
    for (ClipChain* c = chains.pFirst; c;)
    {
        ClipChain* pNext = c->m_pNext;
        if (c->vertexCount() < 3)
        {
            chains.unlink(c);
            clipRelease(c);
        }
        c = pNext;
    }
    return orderChainsByContainment(chains, *this, eps);
}
}  // namespace HvClip
