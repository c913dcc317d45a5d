// Preparation of the sweep-line clipper's input: paths into edge rings,
// bounds and local minima; the stores that keep them between runs; the
// clipper's records and the result tree.

#include <algorithm>

#include "geometry/clip/HvClipLog.h"
#include "geometry/clip/polyclip/HvPolyClip.h"
#include "geometry/clip/polyclip/HvPolyTree.h"

namespace HvClip
{
namespace
{
// A real slope is dx/dy with |dy| above the tolerance, so for ordinary coordinates it stays far
// above this marker. A horizontal edge therefore compares as the smaller slope when addPath picks
// the left and right edge of a minimum.
constexpr double kHorizontalSlope = -1e40;
}

// ---------------------------------------------------------------- records

void SweepEdge::onRelease()
{
    // addPath sets only part of a new edge, and buildBound never writes pNextInBound of a bound's
    // last edge. The defaults restored here keep old links and counts out of the next use: a stale
    // pNextInBound would make a bound run on past its end.
    bottom.reset();
    current.reset();
    top.reset();
    dx = dy = slope = 0.0;
    polyType = 0;
    side = kLeft;
    windDelta = windCount = windCount2 = 0;
    outIndex = kUnassigned;
    pNext = pPrev = pNextInBound = nullptr;
    pNextInAel = pPrevInAel = pNextInSel = pPrevInSel = nullptr;
}

// The group owns its ring of edges. The ring must be closed, because pPrev of the first edge is
// used to find the last one. A group whose first edge was never allocated has a null pFirst and
// returns early.
void SweepEdgeGroup::onRelease()
{
    SweepEdge* e = pFirst;
    pFirst = nullptr;
    m_pNext = m_pPrev = nullptr;
    if (!e) return;
    e->pPrev->pNext = nullptr;  // open the ring
    while (e)
    {
        // The successor is read first because SweepEdge::onRelease nulls pNext.
        SweepEdge* pNext = e->pNext;
        clipRelease(e);
        e = pNext;
    }
}

// Minima only point at edges, while the groups release them, so the minima go first. Both loops
// save m_pNext before the release, since a group clears its own links in onRelease.
void PreparedPaths::onRelease()
{
    for (SweepLocalMinimum* m = pFirstMinimum; m;)
    {
        SweepLocalMinimum* pNext = m->m_pNext;
        clipRelease(m);
        m = pNext;
    }
    for (SweepEdgeGroup* g = pFirstGroup; g;)
    {
        SweepEdgeGroup* pNext = g->m_pNext;
        clipRelease(g);
        g = pNext;
    }
    pFirstMinimum = pLastMinimum = nullptr;
    pFirstGroup = pLastGroup = nullptr;
    // Assigning a default set also drops the mirror pointer kept inside the tolerances; the
    // store's own pMirror is cleared separately.
    tolerances = ToleranceSet();
    pMirror = nullptr;
}

// Owners come before what they own: a PreparedPaths record releases minima and groups, and a group
// releases its edges, so the pools further down must still be intact when those above are emptied.
void SweepPools::clear()
{
    prepared.clear();
    nodes.clear();
    childLinks.clear();
    minima.clear();
    groups.clear();
    edges.clear();
    joins.clear();
    crossings.clear();
    outPolygons.clear();
    outVertices.clear();
}

bool SweepPools::hasLiveRecords() const noexcept
{
    return prepared.hasLiveRecords() || nodes.hasLiveRecords() || childLinks.hasLiveRecords() ||
           minima.hasLiveRecords() || groups.hasLiveRecords() || edges.hasLiveRecords() ||
           joins.hasLiveRecords() || crossings.hasLiveRecords() || outPolygons.hasLiveRecords() ||
           outVertices.hasLiveRecords();
}

// ---------------------------------------------------------------- result tree

int PolyChildList::size() const noexcept
{
    int n = 0;
    for (const PolyChildLink* p = pFirst; p; p = p->m_pNext) ++n;
    return n;
}

// The links live inside the element, so it can be in one list at a time. Both pointers are
// overwritten here: a link that still sits in another list must be unlinked first.
void PolyChildList::append(PolyChildLink* p) noexcept
{
    p->m_pNext = nullptr;
    p->m_pPrev = pLast;
    if (pLast) pLast->m_pNext = p;
    else pFirst = p;
    pLast = p;
}

// The link must belong to this list. A null neighbour is taken to mean that it is the first or
// last element, and the list's own end pointer is then rewritten.
void PolyChildList::unlink(PolyChildLink* p) noexcept
{
    if (p->m_pPrev) p->m_pPrev->m_pNext = p->m_pNext;
    else pFirst = p->m_pNext;
    if (p->m_pNext) p->m_pNext->m_pPrev = p->m_pPrev;
    else pLast = p->m_pPrev;
    p->m_pNext = p->m_pPrev = nullptr;
}

// Only the links go; the nodes they point at are released through the tree's own chain in
// PolyTree::clear.
void PolyChildList::releaseAll()
{
    while (pFirst)
    {
        PolyChildLink* p = pFirst;
        unlink(p);
        clipRelease(p);
    }
}

void PolyNode::onRelease()
{
    children.releaseAll();
    // The contour is a plain member, so its release hook is called by hand before its fields are
    // set back.
    contour.onRelease();
    contour.pFirst = contour.pLast = nullptr;
    contour.normal = WzGeVector3d();
    // An inverted box, minimum above maximum, stands for empty: the first point merged by min and
    // max replaces both corners.
    contour.extMin = WzGePoint3d(1e20, 1e20, 1e20);
    contour.extMax = WzGePoint3d(-1e20, -1e20, -1e20);
    contour.innerPoint = WzGePoint3d();
    index = 0;
    isOpen = false;
    pParent = nullptr;
    m_pAllNext = nullptr;
}

void PolyNode::addChild(PolyChildLink* pLink) noexcept
{
    pLink->pNode->pParent = this;
    // The index is taken before the append, so it is zero-based: the third child gets 2. size()
    // walks the list, which makes adding n children one by one cost about n*n/2 steps.
    pLink->pNode->index = children.size();
    children.append(pLink);
}

bool PolyNode::isHole() const noexcept
{
    // Each ancestor flips the answer. The root has none and reports true, its children report
    // false (outer rings), their children true (holes). The result thus depends on pParent alone
    // and stays valid after the child links have been taken away.
    bool bHole = true;
    for (const PolyNode* p = pParent; p; p = p->pParent) bHole = !bHole;
    return bHole;
}

PolyTree::~PolyTree()
{
    clear();
}

// Nodes are reached through the chain that newNode builds, not through the hierarchy, so nodes
// that were never attached or whose links collectContours has moved are released as well.
void PolyTree::clear()
{
    children.releaseAll();
    for (PolyNode* n = m_pAllFirst; n;)
    {
        PolyNode* pNext = n->m_pAllNext;
        clipRelease(n);
        n = pNext;
    }
    m_pAllFirst = m_pAllLast = nullptr;
}

// Counts what newNode has made, attached or not; the root itself is not in that chain.
int PolyTree::nodeCount() const noexcept
{
    int n = 0;
    for (const PolyNode* p = m_pAllFirst; p; p = p->m_pAllNext) ++n;
    return n;
}

// The tree owns the node from here on, but the node has no parent yet: addChild has to place it,
// and until then isHole() answers true as for a root.
PolyNode* PolyTree::newNode()
{
    PolyNode* n = m_pContext->sweepPools().nodes.allocate();
    if (m_pAllLast) m_pAllLast->m_pAllNext = n;
    else m_pAllFirst = n;
    m_pAllLast = n;
    return n;
}

namespace
{
bool isOuterWithContour(const PolyNode& n) noexcept
{
    return !n.isOpen && n.contour.pFirst && !n.isHole();
}
}  // namespace

// Moves the links out of the tree, leaving the visited child lists empty; the caller must release
// them from `out`. An outer ring is followed directly by all its holes, then by what lies inside
// them. For A with holes H1 and H2 and an island B in H1 the order is A, H1, H2, B.
void collectContours(PolyNode& root, PolyChildList& out)
{
    // Iterative: a frame either hands out the children of a node one by one,
    // each followed by its own subtree, or walks a run of holes already moved
    // to `out`, collecting what lies in each.
    struct Frame
    {
        PolyNode* pNode;           // children frame
        PolyChildLink* pCursor;    // run frame: next hole link
        // The run needs an explicit end because `out` keeps growing behind it while the holes are
        // being opened.
        PolyChildLink* pRunLast;
    };
    // Nesting is shallow in practice: a fixed stack serves it without heap
    // allocation, and a deeper tree continues on the heap.
    constexpr std::size_t kInline = 64;
    Frame inlineFrames[kInline];
    std::size_t depth = 0;
    std::vector<Frame> deep;
    struct Stack
    {
        Frame* pInline;
        std::size_t& depth;
        std::vector<Frame>& deep;
        bool empty() const noexcept { return depth == 0; }
        // The first 64 frames sit in the array and the rest in the vector. The push at depth 64
        // goes to `deep` and makes the depth 65, and from there back() and pop_back() use the
        // vector until the depth is 64 again.
        Frame& back() noexcept { return depth > kInline ? deep.back() : pInline[depth - 1]; }
        void push_back(const Frame& f)
        {
            if (depth >= kInline) deep.push_back(f);
            else pInline[depth] = f;
            ++depth;
        }
        void pop_back() noexcept
        {
            if (depth > kInline) deep.pop_back();
            --depth;
        }
    } stack{inlineFrames, depth, deep};
    auto open = [&](PolyNode& n) {
        if (isOuterWithContour(n))
        {
            // A run frame must have at least one hole, since its cursor is dereferenced without a
            // null check.
            if (n.children.empty()) return;
            PolyChildLink* pFirstMoved = n.children.pFirst;
            PolyChildLink* pLastMoved = n.children.pLast;
            while (PolyChildLink* p = n.children.pFirst)
            {
                n.children.unlink(p);
                out.append(p);
            }
            stack.push_back({nullptr, pFirstMoved, pLastMoved});
        }
        else
            stack.push_back({&n, nullptr, nullptr});
    };
    open(root);
    while (!stack.empty())
    {
        // This reference must not be used after a call to open(): a push can reallocate the vector
        // or, after a pop, reuse the same slot. Both branches therefore update the frame first and
        // open the node last.
        Frame& f = stack.back();
        if (f.pNode)
        {
            PolyChildLink* p = f.pNode->children.pFirst;
            if (!p)
            {
                stack.pop_back();
                continue;
            }
            f.pNode->children.unlink(p);
            PolyNode* pChild = p->pNode;
            if (!pChild->isOpen && pChild->contour.pFirst)
            {
                out.append(p);
                open(*pChild);
            }
            else
                clipRelease(p);
        }
        else
        {
            PolyChildLink* p = f.pCursor;
            // The frame is popped before the last hole is opened, so the stack holds no finished
            // runs while deeper levels are processed.
            if (p == f.pRunLast) stack.pop_back();
            else f.pCursor = p->m_pNext;
            open(*p->pNode);
        }
    }
}

// Uses up the hierarchy: afterwards the tree still owns its nodes, but the visited child lists are
// empty, so a second call yields nothing from them. The vertices are copied, and the hole flag can
// still be read because the parent pointers remain.
void treeToChains(PolyTree& tree, ClipChainList& out)
{
    ClipContext* pContext = tree.context();
    PolyChildList links;
    collectContours(tree, links);
    for (PolyChildLink* p = links.pFirst; p; p = p->m_pNext)
    {
        PolyNode* n = p->pNode;
        ClipChain* c = pContext->newChain();
        for (ClipVertex* v = n->contour.pFirst; v; v = v->m_pNext) c->appendVertex(pContext->copyVertex(*v));
        if (n->isHole()) c->flags |= ClipChain::kHole;
        out.append(c);
    }
    links.releaseAll();
}

// ---------------------------------------------------------------- base clipper

PolyClipBase::PolyClipBase(ClipContext* pContext, std::uint32_t options)
    : m_pContext(pContext),
      m_nOptions(options),
      m_bPreserveCollinear((options & kPreserveCollinear) != 0),
      m_bAdaptive((options & kAdaptiveTolerance) != 0)
{
    // These values apply until an adaptive addPath recomputes them, a caller writes through
    // tolerances(), or restorePaths brings in another set. clear() leaves them alone.
    m_tol.t = 1e-10;
    m_tol.t2x = 2e-10;
    m_tol.t4x = 4e-10;
    m_tol.product = 8e-10;
    m_tol.productClamped = 1e-10;
}

PolyClipBase::~PolyClipBase()
{
    // During destruction a virtual call resolves to this class's version, so a derived class has
    // to free its own run data in its own destructor.
    clear();
}

SweepPools& PolyClipBase::pools() const noexcept
{
    return m_pContext->sweepPools();
}

int PolyClipBase::minimumCount() const noexcept
{
    int n = 0;
    for (const SweepLocalMinimum* m = m_pFirstMinimum; m; m = m->m_pNext) ++n;
    return n;
}

void PolyClipBase::clear()
{
    while (m_pFirstMinimum)
    {
        SweepLocalMinimum* m = m_pFirstMinimum;
        unlinkMinimum(m);
        clipRelease(m);
    }
    while (m_pFirstGroup)
    {
        SweepEdgeGroup* g = m_pFirstGroup;
        unlinkGroup(g);
        clipRelease(g);
    }
    m_pCurrentMinimum = nullptr;
    // With the greatest coordinate back at zero, the next adaptive path with a nonzero coordinate
    // computes the tolerances afresh.
    m_greatest = 0.0;
    m_bHasOpenPaths = false;
}

void PolyClipBase::appendMinimum(SweepLocalMinimum*& pFirst, SweepLocalMinimum*& pLast,
                                 SweepLocalMinimum* p) noexcept
{
    p->m_pNext = nullptr;
    p->m_pPrev = pLast;
    if (pLast) pLast->m_pNext = p;
    else pFirst = p;
    pLast = p;
}

void PolyClipBase::unlinkMinimum(SweepLocalMinimum* p) noexcept
{
    if (p->m_pPrev) p->m_pPrev->m_pNext = p->m_pNext;
    else m_pFirstMinimum = p->m_pNext;
    if (p->m_pNext) p->m_pNext->m_pPrev = p->m_pPrev;
    else m_pLastMinimum = p->m_pPrev;
    p->m_pNext = p->m_pPrev = nullptr;
    // The sweep position is dropped, not moved on to the next minimum, so reset() has to run
    // before the list is swept again.
    if (m_pCurrentMinimum == p) m_pCurrentMinimum = nullptr;
}

void PolyClipBase::unlinkGroup(SweepEdgeGroup* p) noexcept
{
    if (p->m_pPrev) p->m_pPrev->m_pNext = p->m_pNext;
    else m_pFirstGroup = p->m_pNext;
    if (p->m_pNext) p->m_pNext->m_pPrev = p->m_pPrev;
    else m_pLastGroup = p->m_pPrev;
    p->m_pNext = p->m_pPrev = nullptr;
}

SweepLocalMinimum* PolyClipBase::newMinimum(double y, SweepEdge* pLeft, SweepEdge* pRight)
{
    SweepLocalMinimum* m = pools().minima.allocate();
    m->y = y;
    m->pLeft = pLeft;
    m->pRight = pRight;
    return m;
}

// Meant for three points already found collinear, so one axis is enough: x, or y when a and c
// share the same x. With a.x = 0, c.x = 4 and e.x = 6 the first test is true and the second false,
// so e is the tip of a spike, not a point between.
bool PolyClipBase::strictlyBetween(const SweepPoint& a, const SweepPoint& e, const SweepPoint& c) const noexcept
{
    if (equalXY(a, c) || equalXY(a, e) || equalXY(c, e)) return false;
    if (std::abs(a.x - c.x) > m_tol.t) return (e.x > a.x) == (e.x < c.x);
    return (e.y > a.y) == (e.y < c.y);
}

// y is left alone: the two ends agree within the tolerance, and bottom.y must stay the greater or
// equal one.
void PolyClipBase::exchangeHorizontalEnds(SweepEdge& e) noexcept
{
    std::swap(e.top.x, e.bottom.x);
    std::swap(e.top.z, e.bottom.z);
    std::swap(e.top.pData, e.bottom.pData);
    std::swap(e.top.pLink, e.bottom.pLink);
}

void PolyClipBase::setDelta(SweepEdge& e) const noexcept
{
    e.dx = e.top.x - e.bottom.x;
    e.dy = e.top.y - e.bottom.y;
    // The slope is the change of x per unit of y, and dy is zero or negative because the bottom
    // has the greater y. From bottom (0,10) to top (5,0) dx is 5, dy is -10 and the slope -0.5:
    // edges leaning right have negative slopes.
    e.slope = std::abs(e.dy) <= m_tol.t ? kHorizontalSlope : e.dx / e.dy;
}

namespace
{
// Thrown inside addPath when a walk over the ring runs past its budget.
struct RingWalkOverrun
{
};

// The budget is shared by reference between all walks over one path, so loops that each look
// harmless cannot together run without end.
inline void spend(std::size_t& budget)
{
    if (budget == 0) throw RingWalkOverrun();
    --budget;
}
}  // namespace

// Returns the edge after the vertex where two bounds part, so that the edge and its pPrev start
// them. It goes round the ring without an end of its own: the caller stops when the first minimum
// comes up again.
SweepEdge* PolyClipBase::nextLocalMinimum(SweepEdge* e, std::size_t& budget)
{
    for (;;)
    {
        // Two edges part at a minimum when they share their bottom point. An edge whose first
        // vertex is its top runs towards greater y, and no minimum starts at it.
        while (!equalXY(e->bottom, e->pPrev->bottom) || equalXY(e->current, e->top))
        {
            spend(budget);
            e = e->pNext;
        }
        if (!isHorizontal(*e) && !isHorizontal(*e->pPrev)) return e;
        while (isHorizontal(*e->pPrev))
        {
            spend(budget);
            e = e->pPrev;
        }
        SweepEdge* e2 = e;
        while (isHorizontal(*e))
        {
            spend(budget);
            e = e->pNext;
        }
        // The edge after the horizontals hangs from them by its top, so the path goes on towards
        // greater y and the search resumes from there.
        if (std::abs(e->top.y - e->pPrev->bottom.y) <= m_tol.t) continue;  // an intermediate horizontal
        // Both choices split at the left end of the horizontals, giving them to the right-hand
        // bound. If the edge before them ends at x = 0 and the one after starts at x = 5, then 0 <
        // 5 and the first horizontal is returned; mirrored, the edge after them is.
        return e2->pPrev->bottom.x < e->bottom.x ? e2 : e;
    }
}

// Chains the edges from e up to the next local maximum through pNextInBound and returns the first
// edge beyond. bForward gives the direction along the ring. pFirst and pLast receive extra minima
// that arise behind the skip edge of an open path.
SweepEdge* PolyClipBase::buildBound(SweepEdge* e, bool bForward, SweepLocalMinimum*& pFirst,
                                    SweepLocalMinimum*& pLast, std::size_t& budget)
{
    auto ahead = [bForward](SweepEdge* p) { return bForward ? p->pNext : p->pPrev; };
    auto behind = [bForward](SweepEdge* p) { return bForward ? p->pPrev : p->pNext; };
    const double eps = m_tol.t;
    SweepEdge* pResult = e;

    if (e->outIndex == SweepEdge::kSkip)
    {
        while (std::abs(e->top.y - ahead(e)->bottom.y) <= eps)
        {
            spend(budget);
            e = ahead(e);
        }
        // Horizontals at the top of the run are given back before deciding whether anything really
        // climbs beyond the skip edge.
        while (e != pResult && isHorizontal(*e))
        {
            spend(budget);
            e = behind(e);
        }
        if (e == pResult) return ahead(e);
        // More edges follow beyond the skip edge: they start a minimum of their own.
        SweepEdge* n = ahead(pResult);
        // This minimum has a right bound only, and a zero winding delta because it belongs to an
        // open path.
        SweepLocalMinimum* m = newMinimum(n->bottom.y, nullptr, n);
        n->windDelta = 0;
        SweepEdge* pBeyond;
        try
        {
            pBeyond = buildBound(n, bForward, pFirst, pLast, budget);
        }
        catch (...)
        {
            // The minimum is not in the caller's list yet, so the cleanup in addPath would not
            // find it.
            clipRelease(m);
            throw;
        }
        appendMinimum(pFirst, pLast, m);
        return pBeyond;
    }

    // A horizontal that starts the bound must have its bottom where the neighbouring edge begins.
    // If that edge has bottom.x = 0 and this one runs from 5 to 0, its ends are exchanged to run
    // from 0 to 5. Next to another horizontal, touching either end is enough; next to the skip
    // edge nothing is changed.
    if (isHorizontal(*e))
    {
        SweepEdge* p = behind(e);
        if (p->outIndex != SweepEdge::kSkip)
        {
            if (isHorizontal(*p))
            {
                if (std::abs(p->bottom.x - e->bottom.x) > eps && std::abs(p->top.x - e->bottom.x) > eps)
                    exchangeHorizontalEnds(*e);
            }
            else if (std::abs(p->bottom.x - e->bottom.x) > eps)
                exchangeHorizontalEnds(*e);
        }
    }

    SweepEdge* pStart = e;
    SweepEdge* r = e;
    // The bound climbs while each top meets the next bottom in y. Horizontals pass this test too,
    // so r may end on one lying at the maximum.
    while (std::abs(r->top.y - ahead(r)->bottom.y) <= eps && ahead(r)->outIndex != SweepEdge::kSkip)
    {
        spend(budget);
        r = ahead(r);
    }
    if (isHorizontal(*r) && ahead(r)->outIndex != SweepEdge::kSkip)
    {
        // A horizontal at the top joins the bound only when the edge before
        // it attaches to its left end.
        SweepEdge* h = r;
        if (bForward)
        {
            while (isHorizontal(*h->pPrev))
            {
                spend(budget);
                h = h->pPrev;
            }
            // The two directions break ties in opposite ways, so exactly one of the bounds meeting
            // here takes the horizontals. With tops at x = 2 (forward) and x = 7 (backward) the
            // forward bound keeps them and the backward one gives them up; at equal x the forward
            // bound keeps them as well.
            if (h->pPrev->top.x > r->pNext->top.x + eps) r = h->pPrev;
        }
        else
        {
            while (isHorizontal(*h->pNext))
            {
                spend(budget);
                h = h->pNext;
            }
            if (h->pNext->top.x >= r->pPrev->top.x - eps) r = h->pNext;
        }
    }
    while (e != r)
    {
        spend(budget);
        // The last edge r gets no successor: its null pNextInBound marks the end of the bound.
        e->pNextInBound = ahead(e);
        if (isHorizontal(*e) && e != pStart && std::abs(e->bottom.x - behind(e)->top.x) > eps)
            exchangeHorizontalEnds(*e);
        e = ahead(e);
    }
    if (isHorizontal(*e) && e != pStart)
    {
        const double d = e->bottom.x - behind(e)->top.x;
        if (bForward ? d != 0.0 : std::abs(d) > eps) exchangeHorizontalEnds(*e);
    }
    return ahead(r);
}

// A rejected chain does not stop the others; the result is true as soon as one was added.
bool PolyClipBase::addPaths(const ClipChainList& chains, int polyType, bool bClosed)
{
    bool bAny = false;
    for (const ClipChain* c = chains.pFirst; c; c = c->m_pNext)
        if (addPath(*c, polyType, bClosed)) bAny = true;
    return bAny;
}

// Each kept vertex becomes an edge to its successor. Duplicates are then removed, bottoms and tops
// set, and the ring cut into bounds. The members' lists are extended only at the end, so a
// rejected path leaves no edges or minima behind.
bool PolyClipBase::addPath(const ClipChain& chain, int polyType, bool bClosed)
{
    if (!bClosed && polyType == kClip) raiseClipError("Open paths must be a subject.");
    const double eps = m_tol.t;
    auto same = [eps](const WzGePoint3d& a, const WzGePoint3d& b) {
        return std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps;
    };
    // Trim the end without touching the chain.
    const ClipVertex* pFirstV = chain.pFirst;
    const ClipVertex* pLastV = chain.pLast;
    if (!pFirstV) return false;
    if (bClosed)
        while (pLastV != pFirstV && same(pLastV->point, pFirstV->point)) pLastV = pLastV->m_pPrev;
    while (pLastV != pFirstV && same(pLastV->point, pLastV->m_pPrev->point)) pLastV = pLastV->m_pPrev;
    // A closed square given with five points, the last repeating the first, is trimmed to four and
    // passes. Too short a chain is turned away before anything is allocated.
    std::size_t nKept = 1;
    for (const ClipVertex* v = pFirstV; v != pLastV; v = v->m_pNext) ++nKept;
    if ((bClosed && nKept < 3) || (!bClosed && nKept < 2)) return false;

    SweepEdgeGroup* g = pools().groups.allocate();
    g->polyType = polyType;
    SweepEdge* pPrevEdge = nullptr;
    try
    {
        for (const ClipVertex* v = pFirstV;; v = v->m_pNext)
        {
            SweepEdge* e = pools().edges.allocate();
            e->current.x = v->point.x;
            e->current.y = v->point.y;
            e->current.z = v->point.z;
            clipAssign(e->current.pData, v->pData);
            clipAssign(e->current.pLink, v->pLink);
            e->outIndex = SweepEdge::kUnassigned;
            e->polyType = polyType;
            if (pPrevEdge)
            {
                pPrevEdge->pNext = e;
                e->pPrev = pPrevEdge;
            }
            else
                g->pFirst = e;
            // Closing the ring after each edge keeps the group releasable at every moment, which
            // the catch block below relies on.
            e->pNext = g->pFirst;  // closes the ring
            g->pFirst->pPrev = e;
            pPrevEdge = e;
            if (m_bAdaptive)
            {
                const double m = std::max(std::abs(v->point.x), std::abs(v->point.y));
                // The greatest coordinate is kept across paths, so the tolerance follows the
                // largest value added since the last clear(), not just this chain.
                if (m > m_greatest)
                {
                    m_greatest = m;
                    computeToleranceSet(m_tol, m_greatest, &m_tolRequest, 10.0);
                }
            }
            if (v == pLastV) break;
        }
    }
    catch (...)
    {
        clipRelease(g);
        throw;
    }

    // Remove duplicates and, for closed paths, collinear vertices.
    SweepEdge* pStart = g->pFirst;
    SweepEdge* e = pStart;
    SweepEdge* pStop = pStart;
    // Returns the edge after the removed one. The caller must first move pStart off the edge;
    // g->pFirst may point at a released edge until it is set again after the loop.
    auto removeEdge = [&](SweepEdge* x) {
        x->pPrev->pNext = x->pNext;
        x->pNext->pPrev = x->pPrev;
        SweepEdge* pAfter = x->pNext;
        x->pNext = x->pPrev = nullptr;
        clipRelease(x);
        return pAfter;
    };
    for (;;)
    {
        // For an open path the last and first vertex are not merged, since equal ends there do not
        // make it closed.
        if (equalXY(e->current, e->pNext->current) && (bClosed || e->pNext != pStart))
        {
            if (e == e->pNext) break;
            if (e == pStart) pStart = e->pNext;
            e = removeEdge(e);
            pStop = e;
            continue;
        }
        if (e->pPrev == e->pNext) break;
        // With collinear vertices preserved, a point strictly between its neighbours stays, but a
        // spike that doubles back is still removed.
        if (bClosed && collinear(e->pPrev->current, e->current, e->pNext->current) &&
            !(m_bPreserveCollinear && strictlyBetween(e->pPrev->current, e->current, e->pNext->current)))
        {
            if (e == pStart) pStart = e->pNext;
            // Stepping back re-examines the previous vertex, which now has a new neighbour. pStop
            // moves along, so the loop ends only after a whole round without a removal.
            e = removeEdge(e)->pPrev;
            pStop = e;
            continue;
        }
        e = e->pNext;
        if (e == pStop || (!bClosed && e->pNext == pStart)) break;
    }
    g->pFirst = pStart;
    if ((!bClosed && e == e->pNext) || (bClosed && e->pPrev == e->pNext))
    {
        clipRelease(g);
        return false;
    }
    if (!bClosed)
    {
        m_bHasOpenPaths = true;
        // The ring's closing edge, from the last vertex back to the first, is not part of an open
        // path; this mark keeps it out of the bounds.
        pStart->pPrev->outIndex = SweepEdge::kSkip;
    }

    // Second initialisation.
    bool bFlat = true;
    e = pStart;
    do
    {
        // y grows towards the bottom and the sweep starts at the greatest y, so the end with the
        // greater y is the bottom.
        if (e->current.y >= e->pNext->current.y)
        {
            e->bottom = e->current;
            e->top = e->pNext->current;
        }
        else
        {
            e->top = e->current;
            e->bottom = e->pNext->current;
        }
        setDelta(*e);
        e->polyType = polyType;
        e = e->pNext;
        if (bFlat && std::abs(e->current.y - pStart->current.y) > eps) bFlat = false;
    } while (e != pStart);

    // A closed path of one height encloses no area and is rejected. An open one becomes a single
    // right-hand bound, since it has no vertex where two bounds could part.
    if (bFlat)
    {
        if (bClosed)
        {
            clipRelease(g);
            return false;
        }
        SweepEdge* pSkip = e->pPrev;
        pSkip->outIndex = SweepEdge::kSkip;
        if (pSkip->bottom.x < pSkip->top.x) exchangeHorizontalEnds(*pSkip);
        SweepLocalMinimum* m = newMinimum(e->bottom.y, nullptr, e);
        e->side = SweepEdge::kRight;
        e->windDelta = 0;
        while (e->pNext->outIndex != SweepEdge::kSkip)
        {
            e->pNextInBound = e->pNext;
            if (std::abs(e->bottom.x - e->pPrev->top.x) > eps) exchangeHorizontalEnds(*e);
            e = e->pNext;
        }
        appendMinimum(m_pFirstMinimum, m_pLastMinimum, m);
        g->m_pPrev = m_pLastGroup;
        if (m_pLastGroup) m_pLastGroup->m_pNext = g;
        else m_pFirstGroup = g;
        m_pLastGroup = g;
        return true;
    }

    // Local minima of this path, kept aside until the whole ring is parsed.
    SweepLocalMinimum* pFirstMin = nullptr;
    SweepLocalMinimum* pLastMin = nullptr;
    std::size_t nEdges = 0;
    e = pStart;
    do
    {
        ++nEdges;
        e = e->pNext;
    } while (e != pStart);
    // Every walk here passes each edge a bounded number of times; a ring of
    // near-horizontal edges that the tolerance cannot order would loop.
    std::size_t budget = 16 * nEdges + 64;
    try
    {
        // An open path whose ends coincide has a closing edge of zero length; the search then
        // begins one edge further on.
        if (equalXY(e->pPrev->bottom, e->pPrev->top)) e = e->pNext;
        SweepEdge* pMinFirst = nullptr;
        for (;;)
        {
            e = nextLocalMinimum(e, budget);
            if (e == pMinFirst) break;
            if (!pMinFirst) pMinFirst = e;
            SweepLocalMinimum* m = newMinimum(e->bottom.y, nullptr, nullptr);
            bool bLeftForward;
            // The smaller slope lies to the right. From (0,10), an edge to (5,0) has slope -0.5
            // and one to (-5,0) has 0.5, so the first is the right edge and the second the left.
            if (e->slope < e->pPrev->slope)
            {
                m->pLeft = e->pPrev;
                m->pRight = e;
                bLeftForward = false;
            }
            else
            {
                m->pLeft = e;
                m->pRight = e->pPrev;
                bLeftForward = true;
            }
            // The sign tells whether the left bound runs with the ring (1) or against it (-1); the
            // right bound gets the opposite. Open paths get 0 on both sides.
            if (!bClosed) m->pLeft->windDelta = 0;
            else if (m->pLeft->pNext == m->pRight) m->pLeft->windDelta = -1;
            else m->pLeft->windDelta = 1;
            m->pRight->windDelta = -m->pLeft->windDelta;
            SweepEdge* pAfterLeft;
            SweepEdge* pAfterRight;
            try
            {
                pAfterLeft = buildBound(m->pLeft, bLeftForward, pFirstMin, pLastMin, budget);
                // When the bound stops at the skip edge, a second call starts on that edge to get
                // past it and pick up whatever climbs behind it.
                if (pAfterLeft->outIndex == SweepEdge::kSkip)
                    pAfterLeft = buildBound(pAfterLeft, bLeftForward, pFirstMin, pLastMin, budget);
                pAfterRight = buildBound(m->pRight, !bLeftForward, pFirstMin, pLastMin, budget);
                if (pAfterRight->outIndex == SweepEdge::kSkip)
                    pAfterRight = buildBound(pAfterRight, !bLeftForward, pFirstMin, pLastMin, budget);
            }
            catch (...)
            {
                clipRelease(m);
                throw;
            }
            // A side that starts on the skip edge is dropped, so code reading minima must expect
            // either pointer to be null.
            if (m->pLeft->outIndex == SweepEdge::kSkip) m->pLeft = nullptr;
            else if (m->pRight->outIndex == SweepEdge::kSkip) m->pRight = nullptr;
            appendMinimum(pFirstMin, pLastMin, m);
            // Exactly one of the two bounds ran forward along the ring; continuing behind it moves
            // the search onwards.
            e = bLeftForward ? pAfterLeft : pAfterRight;
        }
    }
    catch (const RingWalkOverrun&)
    {
        // The ring cannot be ordered within the tolerance: nothing is added.
        for (SweepLocalMinimum* m = pFirstMin; m;)
        {
            SweepLocalMinimum* pNext = m->m_pNext;
            clipRelease(m);
            m = pNext;
        }
        clipRelease(g);
        return false;
    }
    catch (...)
    {
        for (SweepLocalMinimum* m = pFirstMin; m;)
        {
            SweepLocalMinimum* pNext = m->m_pNext;
            clipRelease(m);
            m = pNext;
        }
        clipRelease(g);
        throw;
    }
    if (pFirstMin)
    {
        pFirstMin->m_pPrev = m_pLastMinimum;
        if (m_pLastMinimum) m_pLastMinimum->m_pNext = pFirstMin;
        else m_pFirstMinimum = pFirstMin;
        m_pLastMinimum = pLastMin;
    }
    g->m_pPrev = m_pLastGroup;
    if (m_pLastGroup) m_pLastGroup->m_pNext = g;
    else m_pFirstGroup = g;
    m_pLastGroup = g;
    return true;
}

// Must run before each sweep over the stored paths. Minima of equal y come out in no particular
// order, because std::sort is not stable.
void PolyClipBase::reset()
{
    m_pCurrentMinimum = m_pFirstMinimum;
    if (!m_pFirstMinimum) return;
    // Greatest y first; the list is relinked in that order.
    m_sortScratch.clear();
    for (SweepLocalMinimum* m = m_pFirstMinimum; m; m = m->m_pNext) m_sortScratch.push_back(m);
    std::sort(m_sortScratch.begin(), m_sortScratch.end(),
              [](const SweepLocalMinimum* a, const SweepLocalMinimum* b) { return a->y > b->y; });
    m_pFirstMinimum = m_pLastMinimum = nullptr;
    for (SweepLocalMinimum* m : m_sortScratch) appendMinimum(m_pFirstMinimum, m_pLastMinimum, m);
    m_pCurrentMinimum = m_pFirstMinimum;
    for (SweepLocalMinimum* m = m_pFirstMinimum; m; m = m->m_pNext)
    {
        // Only the first edge of each bound is set back here. A skip edge cannot lose its mark,
        // since addPath nulls the side of a minimum that starts on one.
        if (SweepEdge* e = m->pLeft)
        {
            e->current = e->bottom;
            e->side = SweepEdge::kLeft;
            e->outIndex = SweepEdge::kUnassigned;
        }
        if (SweepEdge* e = m->pRight)
        {
            e->current = e->bottom;
            e->side = SweepEdge::kRight;
            e->outIndex = SweepEdge::kUnassigned;
        }
    }
}

void PolyClipBase::removePaths(int polyType)
{
    // The minima go first because their type is read through edges that the groups release.
    // Testing whichever side is present is enough: both edges come from the same path.
    for (SweepLocalMinimum* m = m_pFirstMinimum; m;)
    {
        SweepLocalMinimum* pNext = m->m_pNext;
        if ((m->pLeft && m->pLeft->polyType == polyType) || (m->pRight && m->pRight->polyType == polyType))
        {
            unlinkMinimum(m);
            clipRelease(m);
        }
        m = pNext;
    }
    for (SweepEdgeGroup* g = m_pFirstGroup; g;)
    {
        SweepEdgeGroup* pNext = g->m_pNext;
        if (g->pFirst && g->pFirst->polyType == polyType)
        {
            unlinkGroup(g);
            clipRelease(g);
        }
        g = pNext;
    }
    m_pCurrentMinimum = nullptr;
}

// Hands all paths over by splicing the lists behind those already in the store, so nothing is
// copied and the clipper ends up with no edges or minima.
void PolyClipBase::stashPaths(PreparedPaths& store)
{
    if (m_pFirstGroup)
    {
        m_pFirstGroup->m_pPrev = store.pLastGroup;
        if (store.pLastGroup) store.pLastGroup->m_pNext = m_pFirstGroup;
        else store.pFirstGroup = m_pFirstGroup;
        store.pLastGroup = m_pLastGroup;
    }
    if (m_pFirstMinimum)
    {
        m_pFirstMinimum->m_pPrev = store.pLastMinimum;
        if (store.pLastMinimum) store.pLastMinimum->m_pNext = m_pFirstMinimum;
        else store.pFirstMinimum = m_pFirstMinimum;
        store.pLastMinimum = m_pLastMinimum;
    }
    m_pFirstGroup = m_pLastGroup = nullptr;
    m_pFirstMinimum = m_pLastMinimum = m_pCurrentMinimum = nullptr;
    double* pMirror = store.pMirror;
    store.tolerances = m_tol;
    // The mirror pointer belongs to the receiving set, so it is put back after the copy, and its
    // target is updated to the new tolerance.
    store.tolerances.pMirror = pMirror;
    if (pMirror) *pMirror = m_tol.t;
}

// The counterpart of stashPaths: the paths are appended to the clipper's own and the store is left
// empty, so one stash can be restored once. The store's tolerances replace the current ones even
// if it held no paths. reset() is needed before a sweep, as the merged minima are not sorted.
void PolyClipBase::restorePaths(PreparedPaths& store)
{
    if (store.pFirstGroup)
    {
        store.pFirstGroup->m_pPrev = m_pLastGroup;
        if (m_pLastGroup) m_pLastGroup->m_pNext = store.pFirstGroup;
        else m_pFirstGroup = store.pFirstGroup;
        m_pLastGroup = store.pLastGroup;
    }
    if (store.pFirstMinimum)
    {
        store.pFirstMinimum->m_pPrev = m_pLastMinimum;
        if (m_pLastMinimum) m_pLastMinimum->m_pNext = store.pFirstMinimum;
        else m_pFirstMinimum = store.pFirstMinimum;
        m_pLastMinimum = store.pLastMinimum;
    }
    store.pFirstGroup = store.pLastGroup = nullptr;
    store.pFirstMinimum = store.pLastMinimum = nullptr;
    double* pMirror = m_tol.pMirror;
    m_tol = store.tolerances;
    m_tol.pMirror = pMirror;
    if (pMirror) *pMirror = m_tol.t;
}
}  // namespace HvClip
