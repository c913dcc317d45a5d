/*
 * Provides the linked-list geometry the clipper works on and the pools that supply its records. A
 * chain is a closed loop of vertices whose normal, convexity and inner point are computed when
 * asked for and cached behind flag bits. Adding or removing vertices leaves those bits alone, so
 * cached values stay those of the earlier outline until recomputed. Chain lists keep a hole after
 * the outer loop that contains it, and region tests count loops over a run of such a list.
 * Containers take over the references of what is inserted and drop them on release.
 */
#include "geometry/clip/HvClipContext.h"

#include <cmath>
#include <numbers>

#include "geometry/clip/polyclip/HvPolyClipRecords.h"
#include "geometry/clip/polyclip/HvPolyTree.h"

namespace HvClip
{
// ------------------------------------------------------------------ chains

namespace
{
// Drops the references a chain holds on its run of vertices.
void releaseVertexRun(ClipVertex*& first, ClipVertex*& last)
{
    ClipVertex* v = first;
    // The chain is emptied first, so it no longer points at any vertex while the run is being
    // released.
    first = last = nullptr;
    while (v)
    {
        // The successor must be read before the links are cleared and the vertex is released.
        // Clearing them keeps a vertex that is still referenced elsewhere from pointing into the
        // old run.
        ClipVertex* pNext = v->m_pNext;
        v->m_pNext = v->m_pPrev = nullptr;
        clipRelease(v);
        v = pNext;
    }
}
}  // namespace

void ClipChain::onRelease()
{
    releaseVertexRun(pFirst, pLast);
    index = -1;
    // Clearing the flags is what invalidates the cached normal, extents and inner point; their old
    // values stay in the fields.
    flags = 0;
    m_pNext = m_pPrev = nullptr;
}

void ClipChain::appendVertex(ClipVertex* v) noexcept
{
    // In an empty chain pLast is null, and inserting after null means inserting at the front, so
    // the first vertex needs no special case.
    insertVertexAfter(pLast, v);
}

// A null after puts v at the front. Both links of v are overwritten, so it must not be in a chain
// at the time. No reference is added: the chain takes over the caller's and drops it in
// removeVertex or onRelease.
void ClipChain::insertVertexAfter(ClipVertex* after, ClipVertex* v) noexcept
{
    v->m_pPrev = after;
    v->m_pNext = after ? after->m_pNext : pFirst;
    if (v->m_pNext) v->m_pNext->m_pPrev = v;
    else pLast = v;
    if (after) after->m_pNext = v;
    else pFirst = v;
}

// Unlinks without releasing, so the reference the chain held passes to the caller. v must belong
// to this chain, because pFirst and pLast are updated when it is an end.
void ClipChain::detachVertex(ClipVertex* v) noexcept
{
    if (v->m_pPrev) v->m_pPrev->m_pNext = v->m_pNext;
    else pFirst = v->m_pNext;
    if (v->m_pNext) v->m_pNext->m_pPrev = v->m_pPrev;
    else pLast = v->m_pPrev;
    v->m_pNext = v->m_pPrev = nullptr;
}

void ClipChain::removeVertex(ClipVertex* v)
{
    detachVertex(v);
    clipRelease(v);
}

int ClipChain::vertexCount() const noexcept
{
    int n = 0;
    for (const ClipVertex* v = pFirst; v; v = v->m_pNext) ++n;
    return n;
}

// Copies cached values and all flag bits, the hole mark included, but no vertices. The bits
// declare the values valid, so this chain has to hold the same outline as s.
void ClipChain::copyCachedFrom(const ClipChain& s) noexcept
{
    index = s.index;
    flags = s.flags;
    normal = s.normal;
    extMin = s.extMin;
    extMax = s.extMax;
    innerPoint = s.innerPoint;
}

// Returns the length of the summed vector before it is normalised, which is twice the area of a
// flat, simple loop. The unit square in counter-clockwise order sums to (0, 0, 2): it returns 2
// and the normal is +Z.
double ClipChain::computeNormal() noexcept
{
    double nx = 0, ny = 0, nz = 0;
    if (pFirst)
    {
        // Σ Pi × Pi+1 written as Σ yi(zi+1 − zi−1) ...; the chain is closed.
        const ClipVertex* prev = pLast;
        for (const ClipVertex* v = pFirst; v; v = v->m_pNext)
        {
            const ClipVertex* next = v->m_pNext ? v->m_pNext : pFirst;
            nx += v->point.y * (next->point.z - prev->point.z);
            ny += v->point.z * (next->point.x - prev->point.x);
            nz += v->point.x * (next->point.y - prev->point.y);
            prev = v;
        }
    }
    double len = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Coordinates whose products overflow leave no direction either: the
    // tests that project on the normal need a unit vector.
    if (len > 1e-300 && std::isfinite(len)) normal = WzGeVector3d(nx / len, ny / len, nz / len);
    else
    {
        normal = WzGeVector3d(0, 0, 1);
        if (!std::isfinite(len)) len = 0.0;
    }
    // The flag is set for the fallback normal as well, so only the returned length tells a
    // degenerate loop from one that really faces +Z.
    flags |= kNormalValid;
    return len;
}

const WzGeVector3d& ClipChain::chainNormal() noexcept
{
    if (!(flags & kNormalValid)) computeNormal();
    return normal;
}

void ClipChain::computeExtents() noexcept
{
    // An empty chain keeps this inverted box, with its minimum above its maximum, and is still
    // marked valid.
    extMin = WzGePoint3d(1e20, 1e20, 1e20);
    extMax = WzGePoint3d(-1e20, -1e20, -1e20);
    for (const ClipVertex* v = pFirst; v; v = v->m_pNext)
    {
        extMin.x = std::min(extMin.x, v->point.x);
        extMin.y = std::min(extMin.y, v->point.y);
        extMin.z = std::min(extMin.z, v->point.z);
        extMax.x = std::max(extMax.x, v->point.x);
        extMax.y = std::max(extMax.y, v->point.y);
        extMax.z = std::max(extMax.z, v->point.z);
    }
    flags |= kExtentsValid;
}

// Without a reference, the sign of the largest normal component decides, so a vertical loop has a
// definite sense too: normal (0.1, -0.9, 0.2) counts as reversed. The answer is worked out anew
// and stored at each call, since it depends on pRef.
bool ClipChain::orientationReversed(const WzGeVector3d* pRef) noexcept
{
    const WzGeVector3d& n = chainNormal();
    double s;
    if (pRef) s = n.dotProduct(*pRef);
    else
    {
        const double ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
        if (ay > ax && ay > az) s = n.y;
        else if (ax > az) s = n.x;
        else s = n.z;
    }
    if (s < 0) flags |= kOrientationReversed;
    else flags &= ~kOrientationReversed;
    flags |= kOrientationKnown;
    return (flags & kOrientationReversed) != 0;
}

bool ClipChain::isConvex() noexcept
{
    if (flags & kConvexKnown) return (flags & kConvex) != 0;
    const int n = vertexCount();
    bool bConvex;
    if (n == 3) bConvex = true;
    else if (n < 3) bConvex = false;
    else
    {
        // The turn at every vertex, the first included, against the last turn
        // that was not zero: a collinear vertex between a left and a right
        // turn must not hide the change.
        bConvex = true;
        WzGeVector3d ref(0, 0, 0);
        // Sum of the turning angles. A convex loop turns through 2 pi in all, whereas a
        // five-pointed star drawn in one stroke turns five times by 144 degrees, which makes 4 pi.
        double total = 0.0;
        const ClipVertex* v = pFirst;
        // Runs one step past the last vertex, so the first vertex is also compared with the turn
        // before it. Its angle is added only on the first visit, which is why the sum tests i < n.
        for (int i = 0; i <= n && bConvex; ++i)
        {
            const ClipVertex* prev = v->m_pPrev ? v->m_pPrev : pLast;
            const ClipVertex* next = v->m_pNext ? v->m_pNext : pFirst;
            const WzGeVector3d in = v->point - prev->point;
            const WzGeVector3d out = next->point - v->point;
            const WzGeVector3d turn = in.crossProduct(out);
            if (turn.x != 0 || turn.y != 0 || turn.z != 0)
            {
                // ref starts as zero, so the first real turn cannot fail this test.
                if (turn.dotProduct(ref) < 0) bConvex = false;
                ref = turn;
                if (i < n) total += std::atan2(turn.length(), in.dotProduct(out));
            }
            v = next;
        }
        // Turns of one sense that wind round more than once make a star, a
        // self-crossing outline that half-spaces would cut away.
        if (total > 2.0 * std::numbers::pi + 1e-6) bConvex = false;
    }
    flags |= kConvexKnown;
    if (bConvex) flags |= kConvex;
    else flags &= ~kConvex;
    return bConvex;
}

// Tries the midpoint between each vertex and the second one after it and keeps the first that lies
// inside: the square (0,0), (4,0), (4,4), (0,4) gives (2,2) at once. If none qualifies, the first
// vertex is the answer. Pass bRefresh after the outline has changed, because the cached point
// would otherwise be returned.
const WzGePoint3d& ClipChain::chainInnerPoint(bool bRefresh) noexcept
{
    if ((flags & kInnerPointValid) && !bRefresh) return innerPoint;
    innerPoint = pFirst ? pFirst->point : WzGePoint3d();
    for (const ClipVertex* v = pFirst; v; v = v->m_pNext)
    {
        const ClipVertex* w = v->m_pNext ? v->m_pNext : pFirst;
        w = w->m_pNext ? w->m_pNext : pFirst;
        const WzGePoint3d mid((v->point.x + w->point.x) / 2, (v->point.y + w->point.y) / 2,
                              (v->point.z + w->point.z) / 2);
        if (containsPoint(mid))
        {
            innerPoint = mid;
            break;
        }
    }
    flags |= kInnerPointValid;
    return innerPoint;
}

// Projects the loop and the point onto two axes perpendicular to the normal and counts edge
// crossings on one side of the point. The distance of p from the loop's plane is ignored. There is
// no tolerance, so a point on the outline may fall either way; classifyPoint is the test that
// recognises the boundary.
bool ClipChain::containsPoint(const WzGePoint3d& p) noexcept
{
    const WzGeVector3d& n = chainNormal();
    const WzGeVector3d a = n.perpVector();
    const WzGeVector3d b = n.crossProduct(a);
    const double pa = a.x * p.x + a.y * p.y + a.z * p.z;
    const double pb = b.x * p.x + b.y * p.y + b.z * p.z;
    bool bInside = false;
    for (const ClipVertex* v = pFirst; v; v = v->m_pNext)
    {
        const ClipVertex* w = v->m_pNext ? v->m_pNext : pFirst;
        const double ua = a.x * v->point.x + a.y * v->point.y + a.z * v->point.z;
        const double ub = b.x * v->point.x + b.y * v->point.y + b.z * v->point.z;
        const double va = a.x * w->point.x + a.y * w->point.y + a.z * w->point.z;
        const double vb = b.x * w->point.x + b.y * w->point.y + b.z * w->point.z;
        // Each edge includes its lower end and excludes its upper one, so a vertex shared by two
        // edges of a passing outline is counted once. An edge with va equal to ua fails both
        // conditions, which keeps the division below from dividing by zero.
        if ((ua <= pa && pa < va) || (va <= pa && pa < ua))
            if (ub + (vb - ub) * (pa - ua) / (va - ua) > pb) bInside = !bInside;
    }
    return bInside;
}

// Returns 1 inside, 0 outside and -1 within t of the outline. Only x and y are used, so the loop
// must be laid out in that plane; crossings are counted along a ray towards larger x.
int ClipChain::classifyPoint(const WzGePoint3d& pt, double t) const noexcept
{
    int result = 0;
    for (const ClipVertex* v = pFirst; v; v = v->m_pNext)
    {
        const WzGePoint3d& ip = v->point;
        const WzGePoint3d& np = (v->m_pNext ? v->m_pNext : pFirst)->point;
        // Testing just the end vertex of each edge is enough for the corners, because every vertex
        // ends one edge. The second test catches a point between the ends of a level edge, which
        // the crossing test below would skip.
        if (std::fabs(np.y - pt.y) <= t)
        {
            if (std::fabs(np.x - pt.x) <= t) return -1;
            if (std::fabs(ip.y - pt.y) <= t && ((np.x > pt.x) == (pt.x > ip.x))) return -1;
        }
        // An edge with both ends on the same side of the ray's height cannot cross it. The strict
        // comparison puts an end exactly at that height on the upper side, so a shared vertex is
        // not counted twice.
        if ((pt.y > ip.y) == (pt.y > np.y)) continue;
        // Only an edge wholly to the right (or left) beyond the tolerance
        // is decided without the cross term: an edge with an end within it
        // may run through the point.
        if (std::min(ip.x, np.x) > pt.x + t)
        {
            result = 1 - result;
            continue;
        }
        if (std::max(ip.x, np.x) < pt.x - t) continue;
        // d is the edge's length times the point's distance from it: the
        // length tolerance grows with edges longer than a unit.
        const double d = (ip.x - pt.x) * (np.y - pt.y) - (np.x - pt.x) * (ip.y - pt.y);
        const double td = t * std::max(1.0, std::hypot(np.x - ip.x, np.y - ip.y));
        if (std::fabs(d) <= td) return -1;
        // The sign of d against the edge's direction tells whether the crossing lies to the right.
        // For pt (0,1) and the edge (-1,0) to (3,2), d is 2 and the edge rises, so the crossing,
        // at x = 1, is counted.
        if ((d > td) == (np.y > ip.y)) result = 1 - result;
    }
    return result;
}

// Walks inwards from both ends until the pointers meet or are neighbours: five vertices give the
// third, four give the second. An empty chain gives null.
ClipVertex* ClipChain::middleVertex() const noexcept
{
    ClipVertex* f = pFirst;
    ClipVertex* b = pLast;
    while (f && b && f != b && f->m_pNext != b)
    {
        f = f->m_pNext;
        b = b->m_pPrev;
    }
    return f;
}

bool ClipChain::containsChain(ClipChain& inner, double, bool bRefresh) noexcept
{
    if (!inner.pFirst) return false;
    const WzGePoint3d ip = inner.chainInnerPoint(bRefresh);
    // Three sample points stand for the whole inner loop, so the test relies on outlines that do
    // not cross each other.
    return containsPoint(ip) && containsPoint(inner.pFirst->point) && containsPoint(inner.middleVertex()->point);
}

void ClipChain::reverse() noexcept
{
    ClipVertex* v = pFirst;
    while (v)
    {
        // The successor is saved first because the swap overwrites m_pNext.
        ClipVertex* pNext = v->m_pNext;
        v->m_pNext = v->m_pPrev;
        v->m_pPrev = pNext;
        v = pNext;
    }
    ClipVertex* f = pFirst;
    pFirst = pLast;
    pLast = f;
    // Negating the cached normal keeps it right for the new direction, so its valid bit can stay
    // set. The kReversed bit is toggled, so reversing twice restores it.
    normal = -normal;
    flags ^= kReversed;
}

// ------------------------------------------------------------- chain lists

int ClipChainList::size() const noexcept
{
    int n = 0;
    for (const ClipChain* c = pFirst; c; c = c->m_pNext) ++n;
    return n;
}

void ClipChainList::append(ClipChain* c) noexcept
{
    insertAfter(pLast, c);
}

void ClipChainList::insertFront(ClipChain* c) noexcept
{
    insertAfter(nullptr, c);
}

// A null after means the front of the list. As with vertices, c must not be linked anywhere, and
// the list takes over the caller's reference.
void ClipChainList::insertAfter(ClipChain* after, ClipChain* c) noexcept
{
    c->m_pPrev = after;
    c->m_pNext = after ? after->m_pNext : pFirst;
    if (c->m_pNext) c->m_pNext->m_pPrev = c;
    else pLast = c;
    if (after) after->m_pNext = c;
    else pFirst = c;
}

// The list's reference passes to the caller, who must release the chain or insert it into another
// list.
void ClipChainList::unlink(ClipChain* c) noexcept
{
    if (c->m_pPrev) c->m_pPrev->m_pNext = c->m_pNext;
    else pFirst = c->m_pNext;
    if (c->m_pNext) c->m_pNext->m_pPrev = c->m_pPrev;
    else pLast = c->m_pPrev;
    c->m_pNext = c->m_pPrev = nullptr;
}

void ClipChainList::releaseAll()
{
    while (ClipChain* c = pFirst)
    {
        unlink(c);
        clipRelease(c);
    }
}

// Moves the chains in order to the end of this list and leaves other empty. The two lists must be
// distinct: a non-empty list spliced onto itself would keep refilling and never finish.
void ClipChainList::splice(ClipChainList& other) noexcept
{
    while (ClipChain* c = other.pFirst)
    {
        other.unlink(c);
        append(c);
    }
}

// Restores the rule that a hole follows an outer loop containing it. A hole whose preceding outer
// loop holds its inner point stays, one held by another outer loop moves behind that loop, and one
// held by none becomes an outer loop itself.
void ClipChainList::renestHoles(double)
{
    ClipChain* p = pFirst;
    while (p)
    {
        ClipChain* pNext = p->m_pNext;
        if (!(p->flags & ClipChain::kHole))
        {
            p = pNext;
            continue;
        }
        // Goes back over sibling holes to the nearest outer loop, the one this hole currently
        // belongs to.
        ClipChain* r = p->m_pPrev;
        while (r && (r->flags & ClipChain::kHole)) r = r->m_pPrev;
        const WzGePoint3d ip = p->chainInnerPoint(true);
        if (r && r->containsPoint(ip))
        {
            p = pNext;
            continue;
        }
        ClipChain* s = pFirst;
        for (; s; s = s->m_pNext)
            if (s != p && s != r && !(s->flags & ClipChain::kHole) && s->containsPoint(ip)) break;
        if (s)
        {
            unlink(p);
            insertAfter(s, p);
            // Moves can only go to a loop that holds the point, so each hole
            // settles after at most one move; the walk starts over.
            p = pFirst ? pFirst->m_pNext : nullptr;
            continue;
        }
        // A hole runs opposite to an outer loop, so it is turned round when it changes kind. The
        // kReversed bit must be cleared after reverse(), which toggles it; the new direction then
        // counts as the loop's own.
        p->flags &= ~ClipChain::kHole;
        p->reverse();
        p->flags &= ~ClipChain::kReversed;
        p = pNext;
    }
}

// Covered means inside more outer loops than holes. In a hole the count is 1 to 1 and the point is
// not covered; on an island within that hole it is 2 to 1 and it is. The boundary result -1 also
// counts, so a point on a hole's edge is treated as lying in the hole. The run includes last; a
// null last runs to the end of the list.
bool regionCovers(ClipChain* first, ClipChain* last, const WzGePoint3d& p, double tol) noexcept
{
    int nHoles = 0, nOuter = 0;
    for (ClipChain* c = first; c; c = c->m_pNext)
    {
        if (c->pFirst && c->classifyPoint(p, tol) != 0)
        {
            if (c->flags & ClipChain::kHole) ++nHoles;
            else ++nOuter;
        }
        if (c == last) break;
    }
    return nOuter > nHoles;
}

bool regionContainsChain(ClipChain* first, ClipChain* last, ClipChain& chain, double tol, bool bRefresh) noexcept
{
    if (!chain.pFirst) return false;
    // Uses the same three sample points as containsChain, but tests them against outer loops and
    // holes together.
    const WzGePoint3d ip = chain.chainInnerPoint(bRefresh);
    return regionCovers(first, last, ip, tol) && regionCovers(first, last, chain.pFirst->point, tol) &&
           regionCovers(first, last, chain.middleVertex()->point, tol);
}

// ---------------------------------------------------------- polyline chains

void ClipPolylineChain::onRelease()
{
    releaseVertexRun(pFirst, pLast);
    ClipInterval* i = pFirstInterval;
    pFirstInterval = pLastInterval = nullptr;
    while (i)
    {
        // The interval must not be read after its release, so the successor is taken first.
        ClipInterval* pNext = i->m_pNext;
        clipRelease(i);
        i = pNext;
    }
    index = 0;
    m_pNext = m_pPrev = nullptr;
}

void ClipPolylineList::releaseAll()
{
    while (ClipPolylineChain* c = pFirst)
    {
        // The head moves on before the release, because onRelease clears the chain's own links.
        pFirst = c->m_pNext;
        clipRelease(c);
    }
    pLast = nullptr;
}

void ChainRecord::onRelease()
{
    ChainLink* l = pFirstContainer;
    pFirstContainer = pLastContainer = nullptr;
    while (l)
    {
        ChainLink* pNext = l->m_pNext;
        clipRelease(l);
        l = pNext;
    }
    // The chain is a member of the record, not a pooled object, so its clean-up is called directly
    // to let go of its vertices.
    chain.onRelease();
    m_pNext = m_pPrev = nullptr;
}

// ------------------------------------------------------------------ context

ClipContext::ClipContext() : m_pSweepPools(new SweepPools) {}

ClipContext::~ClipContext()
{
    // Must come before the delete, since clearPools still uses the sweep pools.
    clearPools();
    delete m_pSweepPools;
}

ClipVertex* ClipContext::newVertex(const WzGePoint3d& p)
{
    ClipVertex* v = m_vertices.allocate();
    v->point = p;
    return v;
}

ClipVertex* ClipContext::copyVertex(const ClipVertex& s)
{
    ClipVertex* v = newVertex(s.point);
    clipAssign(v->pData, s.pData);
    clipAssign(v->pLink, s.pLink);
    return v;
}

ClipParam* ClipContext::newParam(double t, int segment, bool entering)
{
    ClipParam* p = m_params.allocate();
    p->t = t;
    p->segment = segment;
    p->entering = entering;
    return p;
}

// t = 0 gives a and t = 1 gives b; t is not clamped. Coordinates not asked for keep a's value:
// from (0,0,0) to (4,2,8) at t = 0.25 the full result is (1, 0.5, 2), but with height alone it is
// (0, 0, 2).
ClipVertex* ClipContext::interpolateVertex(const ClipVertex& a, const ClipVertex& b, double t, bool bPlanar,
                                           bool bHeight, bool bAttributes)
{
    WzGePoint3d p = a.point;
    if (bPlanar)
    {
        p.x = a.point.x + (b.point.x - a.point.x) * t;
        p.y = a.point.y + (b.point.y - a.point.y) * t;
    }
    if (bHeight) p.z = a.point.z + (b.point.z - a.point.z) * t;
    ClipVertex* v = newVertex(p);
    // The engine requires vertex data on both ends or on neither.
    if (bAttributes && a.pData && b.pData)
    {
        const ClipVertexData& da = *a.pData;
        const ClipVertexData& db = *b.pData;
        ClipVertexData* d = newVertexData();
        // The new vertex keeps the first id of a that b also carries: ids 3 and 7 against 7 and 9
        // give 7. The value -1 is skipped, so two missing ids do not match.
        const int candidates[2] = {da.id1, da.id2};
        for (int id : candidates)
            if (id != -1 && (id == db.id1 || id == db.id2))
            {
                d->id1 = id;
                break;
            }
        // Only a's flags choose what is blended, here and below, so both ends need to carry the
        // same kinds of data.
        if (da.flags & ClipVertexData::kColor)
        {
            for (int k = 0; k < 4; ++k) d->color[k] = da.color[k] + float((db.color[k] - da.color[k]) * t);
            d->flags |= ClipVertexData::kColor;
        }
        if (da.flags & ClipVertexData::kNormal)
        {
            // Blending shortens unit normals: (1,0,0) and (0,1,0) at t = 0.5 give (0.5, 0.5, 0),
            // about 0.71 long, so the length is restored. Opposite normals can cancel to zero,
            // which is left undivided. The third vector below is not normalised.
            WzGeVector3d n = da.normal + (db.normal - da.normal) * t;
            const double len = n.length();
            if (len > 1e-300) n /= len;
            d->normal = n;
            d->flags |= ClipVertexData::kNormal;
        }
        if (da.flags & ClipVertexData::kThirdVector)
        {
            d->third = da.third + (db.third - da.third) * t;
            d->flags |= ClipVertexData::kThirdVector;
        }
        v->pData = d;  // the vertex takes over the new record's reference
    }
    return v;
}

// Goes from holders to what they hold: chains before vertices, and vertices before their data and
// links. A new pool should keep to that order.
void ClipContext::clearPools()
{
    m_pSweepPools->clear();
    m_chainRecords.clear();
    m_chainLinks.clear();
    m_crossings.clear();
    m_chains.clear();
    m_polylineChains.clear();
    m_vertices.clear();
    m_vertexData.clear();
    m_vertexLinks.clear();
    m_intervals.clear();
    m_params.clear();
    m_curveRecords.clear();
}

bool ClipContext::hasLiveRecords() const noexcept
{
    // Asks the same pools that clearPools empties, so a pool added there belongs here too.
    return m_pSweepPools->hasLiveRecords() || m_chainRecords.hasLiveRecords() || m_chainLinks.hasLiveRecords() || m_crossings.hasLiveRecords() ||
           m_chains.hasLiveRecords() || m_polylineChains.hasLiveRecords() || m_vertices.hasLiveRecords() ||
           m_vertexData.hasLiveRecords() || m_vertexLinks.hasLiveRecords() || m_intervals.hasLiveRecords() ||
           m_params.hasLiveRecords() || m_curveRecords.hasLiveRecords();
}
}  // namespace HvClip
