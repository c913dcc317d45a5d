// The sweep of the sweep-line clipper: scanbeams, the active and sorted edge
// lists, winding counts, crossings, horizontals and maxima, and the output
// rings built while the scanline moves from the greatest y to the least.

#include <algorithm>

#include "geometry/clip/HvClipLog.h"
#include "geometry/clip/polyclip/HvPolyClip.h"
#include "geometry/clip/polyclip/HvPolyTree.h"
#include "runtime/errors/WzError.h"

namespace HvClip
{
// Combines subject and clip paths with a boolean operation by sweeping a scanline through their
// edges. execute locks the object, runs the sweep and post-processing through executeInternal, and
// builds the tree before the run's records are released. For each beam, runSweep inserts the
// bounds that start at its bottom, works off the queued horizontals, resolves the crossings below
// the next y and then handles the edges that end there. The active list, kept in x order, is the
// shared state: an edge's winding counts decide whether it bounds the result, and its outIndex
// names the ring in m_records it is adding points to. Joins are only collected during the sweep.
PolyClip::PolyClip(ClipContext* pContext, std::uint32_t options)
    : PolyClipBase(pContext, options),
      m_bStrictlySimple((options & kStrictlySimple) != 0),
      m_bReverseOutput((options & kReverseOutput) != 0)
{
}

PolyClip::~PolyClip()
{
    releaseRun();
    releaseJoins(m_pFirstJoin, m_pLastJoin);
    releaseJoins(m_pFirstGhost, m_pLastGhost);
    releaseCrossings();
}

// Seeds the beam heap with the y of every local minimum. The tops of edges are not known to the
// heap yet; they are pushed when an edge enters the active list.
void PolyClip::reset()
{
    PolyClipBase::reset();
    m_scanbeam.clear();
    m_pAel = m_pSel = nullptr;
    for (SweepLocalMinimum* m = m_pFirstMinimum; m; m = m->m_pNext) pushScanbeam(m->y);
}

// Bounds a walk along record links: a chain without a cycle can visit each record once at most, so
// a walk that outlasts this count is going round in circles.
std::size_t PolyClip::walkBudget() const noexcept
{
    return m_records.size() + 1;
}

// Spends one step of an allowance that the list walks share and runSweep refills. A damaged or
// endlessly shuffled list therefore ends in an error instead of a hang.
void PolyClip::visitEdge()
{
    if (m_nEdgeVisitsLeft == 0) raiseClipError("Scanbeam error.");
    --m_nEdgeVisitsLeft;
}

// ---------------------------------------------------------------- run

bool PolyClip::execute(int clipType, PolyTree& tree, int subjectFill, int clipFill)
{
    // A call made while a run is in progress returns false and leaves its tree untouched.
    if (m_bLocked) return false;
    m_bLocked = true;
    m_nSubjectFill = subjectFill;
    m_nClipFill = clipFill;
    m_nClipType = clipType;
    m_bUsingTree = true;
    bool bOk = false;
    try
    {
        tree.clear();
        bOk = executeInternal();
        // The tree has to be built here, while the records and vertices still exist; releaseRun
        // drops them below.
        if (bOk) buildResult(tree);
    }
    catch (...)
    {
        // An escaping error leaves an empty tree rather than a half-built one, and the lock is
        // lifted so that the object can run again.
        tree.clear();
        releaseRun();
        m_bLocked = false;
        throw;
    }
    releaseRun();
    m_bLocked = false;
    return bOk;
}

// Runs sweep and post-processing and turns errors with code eExtendedError into a false result,
// while others pass through. The joins stay alive until postProcess is done and are released on
// every way out, before execute lets go of the vertices they point to.
bool PolyClip::executeInternal()
{
    bool bOk = true;
    try
    {
        bOk = runSweep();
        if (bOk) postProcess();
    }
    catch (const WzError& e)
    {
        // The sweep's own inconsistencies end the run as a failure; running
        // out of memory is the caller's to see.
        if (e.code() != eExtendedError)
        {
            releaseJoins(m_pFirstJoin, m_pLastJoin);
            releaseJoins(m_pFirstGhost, m_pLastGhost);
            throw;
        }
        bOk = false;
    }
    catch (...)
    {
        releaseJoins(m_pFirstJoin, m_pLastJoin);
        releaseJoins(m_pFirstGhost, m_pLastGhost);
        throw;
    }
    releaseJoins(m_pFirstJoin, m_pLastJoin);
    releaseJoins(m_pFirstGhost, m_pLastGhost);
    return bOk;
}

bool PolyClip::runSweep()
{
    reset();
    m_nEdgeVisitsLeft = m_nEdgeVisitBudget;
    // Without any local minimum there is nothing to sweep, which counts as success with an empty
    // result.
    if (!m_pCurrentMinimum) return true;
    // Each edge enters the active list once and brings one scanbeam with
    // its top: a sweep that goes on past that many beams (points within the
    // tolerance of each other, which compare in no order) is stuck and
    // fails the run.
    std::size_t budget = 16;
    // Two squares of four edges each allow 16 + 8 * 4 = 48 beams. The walk round a group ends at
    // its first edge again or at a null link, so open chains are counted too.
    for (const SweepEdgeGroup* g = m_pFirstGroup; g; g = g->m_pNext)
    {
        const SweepEdge* e = g->pFirst;
        if (!e) continue;
        do
        {
            budget += 4;
            e = e->pNext;
        } while (e && e != g->pFirst);
    }
    // popScanbeam needs a non-empty heap; the minimum found above guarantees one, because reset
    // pushed its y.
    double botY = popScanbeam();
    do
    {
        if (budget-- == 0) raiseClipError("Scanbeam error.");
        insertLocalMinima(botY);
        // insertLocalMinima has just matched the ghosts left by the previous beam against the new
        // horizontals. They go now, so that they can't pair with bounds that start at a later y.
        releaseJoins(m_pFirstGhost, m_pLastGhost);
        processHorizontals(false);
        // No beam left means that no active edge has a top still to reach; the horizontals just
        // processed were the last work.
        if (m_scanbeam.empty()) break;
        const double topY = popScanbeam();
        if (!processCrossings(topY)) return false;
        processEdgesAtTop(topY);
        botY = topY;
    } while (!m_scanbeam.empty() || m_pCurrentMinimum);
    return true;
}

// Takes both list ends by reference and leaves them null, so a second call on the same list does
// nothing.
void PolyClip::releaseJoins(OutJoin*& pFirst, OutJoin*& pLast)
{
    while (pFirst)
    {
        OutJoin* j = pFirst;
        pFirst = j->m_pNext;
        clipRelease(j);
    }
    pLast = nullptr;
}

// Frees the output of a run. Vertices are released through the run list and not through the rings,
// so those that no record reaches any more are freed as well. The edges are not released here,
// only dropped from the active and sorted lists.
void PolyClip::releaseRun()
{
    for (OutPolygon* r : m_records) clipRelease(r);
    m_records.clear();
    while (m_pFirstOut)
    {
        OutVertex* v = m_pFirstOut;
        m_pFirstOut = v->m_pRunNext;
        clipRelease(v);
    }
    m_pLastOut = nullptr;
    m_nOutVertices = 0;
    releaseCrossings();
    m_pAel = m_pSel = nullptr;
}

// ---------------------------------------------------------------- scanbeam

void PolyClip::pushScanbeam(double y)
{
    // The default heap order keeps the greatest y in front, which is the next one the scanline
    // meets.
    m_scanbeam.push_back(y);
    std::push_heap(m_scanbeam.begin(), m_scanbeam.end());
}

// Returns the greatest y and discards the entries within 1e-10 of it, so edges that end together
// make one beam: from 5, 5 and 3 it returns 5 and leaves 3. The heap must not be empty.
double PolyClip::popScanbeam()
{
    std::pop_heap(m_scanbeam.begin(), m_scanbeam.end());
    const double y = m_scanbeam.back();
    m_scanbeam.pop_back();
    while (!m_scanbeam.empty() && std::abs(m_scanbeam.front() - y) <= 1e-10)
    {
        std::pop_heap(m_scanbeam.begin(), m_scanbeam.end());
        m_scanbeam.pop_back();
    }
    return y;
}

// ---------------------------------------------------------------- output rings

OutPolygon* PolyClip::newOutPolygon()
{
    OutPolygon* r = pools().outPolygons.allocate();
    try
    {
        m_records.push_back(r);
    }
    catch (...)
    {
        // The record is not in m_records yet, so releaseRun would not find it.
        clipRelease(r);
        throw;
    }
    // A live record's index equals its own position. appendPolygon breaks that equality on purpose
    // to redirect a merged record.
    r->index = int(m_records.size() - 1);
    return r;
}

// Follows the redirections that appendPolygon leaves behind to the record that now holds the
// points. If record 4 was merged into 2, its index is 2, which is not its own place; the walk
// moves to record 2, whose index leads to itself, and returns it.
OutPolygon* PolyClip::recordOf(int index) const
{
    OutPolygon* r = m_records[std::size_t(index)];
    std::size_t budget = walkBudget();
    while (r != m_records[std::size_t(r->index)])
    {
        if (budget-- == 0) raiseClipError("Output record chain error.");
        r = m_records[std::size_t(r->index)];
    }
    return r;
}

// Creates a vertex and appends it to the run list, which is what keeps it for releaseRun. The ring
// links pNext and pPrev are left to the caller.
OutVertex* PolyClip::newOutVertex(int index, const SweepPoint& p)
{
    OutVertex* v = pools().outVertices.allocate();
    v->index = index;
    v->pt = p;
    v->m_pRunPrev = m_pLastOut;
    v->m_pRunNext = nullptr;
    if (m_pLastOut) m_pLastOut->m_pRunNext = v;
    else m_pFirstOut = v;
    m_pLastOut = v;
    ++m_nOutVertices;
    return v;
}

// Takes a vertex out of the run list without releasing it. From then on releaseRun no longer
// reaches it, so the caller is responsible for it; its ring links are not touched.
void PolyClip::unlinkOutVertex(OutVertex* v) noexcept
{
    if (v->m_pRunPrev) v->m_pRunPrev->m_pRunNext = v->m_pRunNext;
    else m_pFirstOut = v->m_pRunNext;
    if (v->m_pRunNext) v->m_pRunNext->m_pRunPrev = v->m_pRunPrev;
    else m_pLastOut = v->m_pRunPrev;
    v->m_pRunNext = v->m_pRunPrev = nullptr;
    --m_nOutVertices;
}

OutVertex* PolyClip::addOutVertex(SweepEdge* e, const SweepPoint& p)
{
    // An edge without a ring starts one: a single vertex linked to itself. A winding delta of 0
    // marks an open path, which gets no hole state.
    if (e->outIndex < 0)
    {
        OutPolygon* r = newOutPolygon();
        r->isOpen = e->windDelta == 0;
        OutVertex* v = newOutVertex(r->index, p);
        v->pNext = v->pPrev = v;
        r->pPoints = v;
        if (!r->isOpen) setHoleState(e, r);
        e->outIndex = r->index;
        return v;
    }
    OutPolygon* r = m_records[std::size_t(e->outIndex)];
    // pPoints is the front of the ring and its pPrev the back. A left edge adds at the front and a
    // right edge at the back, so the ring grows at both ends while the sweep goes on. A point
    // equal to the one already at that end returns the existing vertex.
    OutVertex* f = r->pPoints;
    const bool bToFront = e->side == SweepEdge::kLeft;
    if (bToFront && equalXY(p, f->pt)) return f;
    if (!bToFront && equalXY(p, f->pPrev->pt)) return f->pPrev;
    OutVertex* v = newOutVertex(r->index, p);
    // Front and back are neighbours in the ring, so both cases link the vertex between them. Only
    // a left edge then moves pPoints: front A and back B become p, A, B for a left edge and A, B,
    // p for a right one.
    v->pNext = f;
    v->pPrev = f->pPrev;
    v->pPrev->pNext = v;
    f->pPrev = v;
    if (bToFront) r->pPoints = v;
    return v;
}

// Walks from the new ring's edge to the left end of the active list. Each closed edge with output
// flips the hole flag, and the nearest one names the enclosing or neighbouring ring in pFirstLeft.
// One such edge makes the ring a hole; two, the sides of a ring lying wholly to the left, do not,
// yet pFirstLeft still refers to that ring.
void PolyClip::setHoleState(SweepEdge* e, OutPolygon* r)
{
    bool bHole = false;
    for (SweepEdge* e2 = e->pPrevInAel; e2; e2 = e2->pPrevInAel)
    {
        visitEdge();
        if (e2->outIndex >= 0 && e2->windDelta != 0)
        {
            bHole = !bHole;
            if (!r->pFirstLeft) r->pFirstLeft = m_records[std::size_t(e2->outIndex)];
        }
    }
    if (bHole) r->isHole = true;
}

// Starts a ring at p with two edges that leave it upwards and returns its first vertex. y falls as
// the sweep advances, so the edge with the greater slope runs further left: one unit up, slope 1
// moves x by -1 and slope -1 by +1. That edge becomes the left side; a horizontal e2 makes e1 the
// left side whatever the slopes.
OutVertex* PolyClip::addLocalMinPoly(SweepEdge* e1, SweepEdge* e2, const SweepPoint& p)
{
    OutVertex* v;
    SweepEdge* e;
    SweepEdge* q;
    if (isHorizontal(*e2) || e1->slope > e2->slope)
    {
        v = addOutVertex(e1, p);
        e2->outIndex = e1->outIndex;
        e1->side = SweepEdge::kLeft;
        e2->side = SweepEdge::kRight;
        e = e1;
        // The active neighbour to the left of the pair, stepping over the partner if it stands in
        // between.
        q = e->pPrevInAel == e2 ? e2->pPrevInAel : e->pPrevInAel;
    }
    else
    {
        v = addOutVertex(e2, p);
        e1->outIndex = e2->outIndex;
        e1->side = SweepEdge::kRight;
        e2->side = SweepEdge::kLeft;
        e = e2;
        q = e->pPrevInAel == e1 ? e1->pPrevInAel : e->pPrevInAel;
    }
    // The neighbour runs along the left edge at this height, so two rings share a stretch of
    // border. Both get a vertex here and the pair is noted as a join.
    if (q && q->outIndex >= 0 && std::abs(topX(*q, p.y) - topX(*e, p.y)) <= m_tol.t && slopesEqual(*e, *q) &&
        e->windDelta != 0 && q->windDelta != 0)
    {
        OutVertex* w = addOutVertex(q, p);
        addJoin(v, w, e->top);
    }
    return v;
}

// Ends two edges at p. If both build the same ring it is now closed and they simply let go of it;
// otherwise the two rings become one, and the record with the lower index survives.
void PolyClip::addLocalMaxPoly(SweepEdge* e1, SweepEdge* e2, const SweepPoint& p)
{
    addOutVertex(e1, p);
    if (e2->windDelta == 0) addOutVertex(e2, p);
    if (e1->outIndex == e2->outIndex || e2->outIndex < 0)
    {
        e1->outIndex = SweepEdge::kUnassigned;
        e2->outIndex = SweepEdge::kUnassigned;
    }
    else if (e1->outIndex < e2->outIndex)
        appendPolygon(e1, e2);
    else
        appendPolygon(e2, e1);
}

// Tells whether target is an ancestor of from through pFirstLeft; from itself is not tested.
bool PolyClip::onFirstLeftChain(OutPolygon* from, OutPolygon* target) const
{
    std::size_t budget = walkBudget();
    for (OutPolygon* r = from->pFirstLeft; r; r = r->pFirstLeft)
    {
        if (r == target) return true;
        if (budget-- == 0) raiseClipError("First-left chain error.");
    }
    return false;
}

// Skips records without points. appendPolygon empties a merged record and points its pFirstLeft at
// the survivor, so the walk arrives at a ring that still exists, or at null.
OutPolygon* PolyClip::parsedFirstLeft(OutPolygon* r) const
{
    std::size_t budget = walkBudget();
    while (r && !r->pPoints)
    {
        if (budget-- == 0) raiseClipError("First-left chain error.");
        r = r->pFirstLeft;
    }
    return r;
}

void PolyClip::reverseRing(OutVertex* v) noexcept
{
    if (!v) return;
    OutVertex* p = v;
    do
    {
        std::swap(p->pNext, p->pPrev);
        p = p->pPrev;  // the former next
    } while (p != v);
}

// Moves the points of e2's ring into e1's record and leaves e2's record as an empty redirection.
// Both edges end here and lose their index, while the active edge at the other end of e2's ring is
// handed over to the surviving record.
void PolyClip::appendPolygon(SweepEdge* e1, SweepEdge* e2)
{
    OutPolygon* r1 = m_records[std::size_t(e1->outIndex)];
    OutPolygon* r2 = m_records[std::size_t(e2->outIndex)];
    OutPolygon* h;
    // Chooses the record whose hole flag and parent the merged ring takes: the one that is an
    // ancestor of the other or, if they are unrelated, the one that reaches lowest.
    if (onFirstLeftChain(r1, r2)) h = r2;
    else if (onFirstLeftChain(r2, r1)) h = r1;
    else h = lowermostRecord(r1, r2);

    OutVertex* l1 = r1->pPoints;
    OutVertex* t1 = l1->pPrev;
    OutVertex* l2 = r2->pPoints;
    OutVertex* t2 = l2->pPrev;
    int side;
    if (e1->side == SweepEdge::kLeft)
    {
        if (e2->side == SweepEdge::kLeft)
        {
            // Two left edges meet front to front, so the second ring has to be turned round first.
            // With rings A B and C D the result is D C A B, and D becomes the new front.
            reverseRing(l2);
            l2->pNext = l1;
            l1->pPrev = l2;
            t1->pNext = t2;
            t2->pPrev = t1;
            r1->pPoints = t2;
        }
        else
        {
            // The back of the second ring meets the front of the first: A B and C D give C D A B,
            // without a reversal.
            t2->pNext = l1;
            l1->pPrev = t2;
            l2->pPrev = t1;
            t1->pNext = l2;
            r1->pPoints = l2;
        }
        side = SweepEdge::kLeft;
    }
    else
    {
        if (e2->side == SweepEdge::kRight)
        {
            // Two right edges meet back to back: A B and C D give A B D C. The front stays where
            // it was, so pPoints needs no change.
            reverseRing(l2);
            t1->pNext = t2;
            t2->pPrev = t1;
            l2->pNext = l1;
            l1->pPrev = l2;
        }
        else
        {
            t1->pNext = l2;
            l2->pPrev = t1;
            l1->pPrev = t2;
            t2->pNext = l1;
        }
        side = SweepEdge::kRight;
    }
    // The cached lowest vertex was found on the shorter ring and has to be looked up again.
    r1->pBottom = nullptr;
    if (h == r2)
    {
        // A parent equal to r1 is not copied, since r1 would become its own ancestor and the
        // first-left walks would never end.
        if (r2->pFirstLeft != r1) r1->pFirstLeft = r2->pFirstLeft;
        r1->isHole = r2->isHole;
    }
    r2->pPoints = nullptr;
    r2->pBottom = nullptr;
    r2->pFirstLeft = r1;
    const int okIndex = e1->outIndex;
    const int obsoleteIndex = e2->outIndex;
    // Both indexes are cleared before the search below, which would otherwise stop at e2 itself
    // instead of the edge at the ring's far end.
    e1->outIndex = SweepEdge::kUnassigned;
    e2->outIndex = SweepEdge::kUnassigned;
    for (SweepEdge* e = m_pAel; e; e = e->pNextInAel)
        if (e->outIndex == obsoleteIndex)
        {
            e->outIndex = okIndex;
            // The far end of the second ring now lies where e1's end was, so the edge there
            // continues on e1's side.
            e->side = side;
            break;
        }
    r2->index = r1->index;
}

// Picks the ring whose lowest vertex has the greater y, then the smaller x. On a full tie a ring
// of a single vertex loses, and after that the flatter edges decide. The lowest vertices are
// cached in pBottom until a merge clears them.
OutPolygon* PolyClip::lowermostRecord(OutPolygon* r1, OutPolygon* r2)
{
    if (!r1->pBottom) r1->pBottom = bottomPoint(r1->pPoints);
    if (!r2->pBottom) r2->pBottom = bottomPoint(r2->pPoints);
    OutVertex* b1 = r1->pBottom;
    OutVertex* b2 = r2->pBottom;
    if (b1->pt.y > b2->pt.y) return r1;
    if (b1->pt.y < b2->pt.y) return r2;
    if (b1->pt.x < b2->pt.x) return r1;
    if (b1->pt.x > b2->pt.x) return r2;
    if (b1->pNext == b1) return r2;
    if (b2->pNext == b2) return r1;
    return firstIsBottom(b1, b2) ? r1 : r2;
}

OutVertex* PolyClip::bottomPoint(OutVertex* best)
{
    // One walk round from the first vertex back to it. Compared within the
    // tolerance the points have no order (one a little lower but farther
    // right and one a little higher but farther left each beat the other):
    // a walk that ran on until it came back to the best so far could go
    // round for ever and fail the run.
    std::size_t budget = 2 * m_nOutVertices + 2;
    OutVertex* const pEnd = best;
    // A vertex at the same place as the best one but not next to it, which means that the ring
    // touches itself there. A direct neighbour at that place is merely a repeated point.
    OutVertex* dup = nullptr;
    for (OutVertex* p = pEnd->pNext; p != pEnd; p = p->pNext)
    {
        if (budget-- == 0) raiseClipError("Output ring error.");
        if (p->pt.y > best->pt.y)
        {
            best = p;
            dup = nullptr;
        }
        else if (std::abs(p->pt.y - best->pt.y) <= m_tol.t && p->pt.x <= best->pt.x + 1e-10)
        {
            if (p->pt.x < best->pt.x)
            {
                dup = nullptr;
                best = p;
            }
            else if (p->pNext != best && p->pPrev != best)
                dup = p;
        }
    }
    if (dup)
    {
        // Several vertices at the bottom: the one with the flattest edges
        // wins. The duplicates are visited up to the lowest vertex found,
        // where the visit ends however the points compare.
        OutVertex* const pLowest = best;
        while (dup != pLowest)
        {
            if (budget-- == 0) raiseClipError("Output ring error.");
            if (!firstIsBottom(pLowest, dup)) best = dup;
            do
            {
                if (budget-- == 0) raiseClipError("Output ring error.");
                dup = dup->pNext;
            } while (dup != pLowest && !equalXY(dup->pt, best->pt));
        }
    }
    return best;
}

// Tells whether a has an edge at least as flat as both edges of b. With |dx/dy| of 3 and 0.5 at a
// against 2 and 1 at b, the 3 beats both and a wins. Edges without height count as 1e40, the
// flattest of all, and a tie goes to a.
bool PolyClip::firstIsBottom(const OutVertex* a, const OutVertex* b) const
{
    const double eps = m_tol.t;
    auto inverseSlope = [eps](const SweepPoint& from, const SweepPoint& to) {
        const double dy = to.y - from.y;
        return std::abs(dy) <= eps ? 1e40 : std::abs((to.x - from.x) / dy);
    };
    auto neighbour = [this](const OutVertex* v, bool bNext) {
        // Repeated points give no direction and are skipped; the test against v ends the walk on a
        // ring whose points all coincide.
        const OutVertex* p = bNext ? v->pNext : v->pPrev;
        while (equalXY(p->pt, v->pt) && p != v) p = bNext ? p->pNext : p->pPrev;
        return p;
    };
    const double a1 = inverseSlope(a->pt, neighbour(a, false)->pt);
    const double a2 = inverseSlope(a->pt, neighbour(a, true)->pt);
    const double b1 = inverseSlope(b->pt, neighbour(b, false)->pt);
    const double b2 = inverseSlope(b->pt, neighbour(b, true)->pt);
    return (a1 >= b1 - eps && a1 >= b2 - eps) || (a2 >= b1 - eps && a2 >= b2 - eps);
}

// Notes that two output vertices lie on a border their rings share; the rings are not changed
// here. offset is the far end of the shared stretch, or the point itself where they merely touch.
void PolyClip::addJoin(OutVertex* v1, OutVertex* v2, const SweepPoint& offset)
{
    OutJoin* j = pools().joins.allocate();
    j->pV1 = v1;
    j->pV2 = v2;
    j->offset = offset;
    j->m_pPrev = m_pLastJoin;
    if (m_pLastJoin) m_pLastJoin->m_pNext = j;
    else m_pFirstJoin = j;
    m_pLastJoin = j;
}

// Half a join: a horizontal's vertex whose counterpart may turn up only when the next minima are
// inserted. pV2 is not set, and insertLocalMinima makes a real join once it finds an overlapping
// horizontal.
void PolyClip::addGhostJoin(OutVertex* v, const SweepPoint& offset)
{
    OutJoin* j = pools().joins.allocate();
    j->pV1 = v;
    j->offset = offset;
    j->m_pPrev = m_pLastGhost;
    if (m_pLastGhost) m_pLastGhost->m_pNext = j;
    else m_pFirstGhost = j;
    m_pLastGhost = j;
}

// ---------------------------------------------------------------- edge lists

double PolyClip::topX(const SweepEdge& e, double y) const noexcept
{
    // At its top an edge yields the stored x and not a computed one, so edges that meet in a
    // vertex agree there without rounding. Elsewhere, bottom (2, 10) with slope 0.5 gives 2 + 0.5
    // * (6 - 10) = 0 at y = 6.
    if (std::abs(y - e.top.y) <= m_tol.t) return e.top.x;
    return e.bottom.x + e.slope * (y - e.bottom.y);
}

bool PolyClip::insertsBefore(const SweepEdge& n, const SweepEdge& e) const noexcept
{
    // Edges that start at the same x are compared at the top the scanline reaches first, where
    // both still exist. From (0, 10), n with top (-2, 5) and e with top (4, 0) are compared at y =
    // 5: -2 against 2, so n goes first.
    if (std::abs(n.current.x - e.current.x) <= m_tol.t)
    {
        if (n.top.y > e.top.y) return n.top.x < topX(e, n.top.y);
        return e.top.x > topX(n, e.top.y);
    }
    return n.current.x < e.current.x;
}

// Inserts e in x order, after any edge it ties with. pStart is an edge that e must follow: a right
// bound is inserted with its left bound as pStart and can't end up in front of it.
void PolyClip::insertEdgeIntoAel(SweepEdge* e, SweepEdge* pStart)
{
    if (!m_pAel)
    {
        e->pPrevInAel = e->pNextInAel = nullptr;
        m_pAel = e;
        return;
    }
    if (!pStart && insertsBefore(*e, *m_pAel))
    {
        e->pPrevInAel = nullptr;
        e->pNextInAel = m_pAel;
        m_pAel->pPrevInAel = e;
        m_pAel = e;
        return;
    }
    if (!pStart) pStart = m_pAel;
    while (pStart->pNextInAel && !insertsBefore(*e, *pStart->pNextInAel))
    {
        visitEdge();
        pStart = pStart->pNextInAel;
    }
    e->pNextInAel = pStart->pNextInAel;
    if (pStart->pNextInAel) pStart->pNextInAel->pPrevInAel = e;
    e->pPrevInAel = pStart;
    pStart->pNextInAel = e;
}

void PolyClip::deleteFromAel(SweepEdge* e) noexcept
{
    SweepEdge* p = e->pPrevInAel;
    SweepEdge* n = e->pNextInAel;
    // An edge without neighbours is either alone in the list or not in it; only the head tells the
    // two apart. An edge that was already removed is left alone.
    if (!p && !n && e != m_pAel) return;
    if (p) p->pNextInAel = n;
    else m_pAel = n;
    if (n) n->pPrevInAel = p;
    // The cleared links matter: maximaPartner takes an edge without neighbours as gone from the
    // active list.
    e->pNextInAel = e->pPrevInAel = nullptr;
}

void PolyClip::deleteFromSel(SweepEdge* e) noexcept
{
    SweepEdge* p = e->pPrevInSel;
    SweepEdge* n = e->pNextInSel;
    if (!p && !n && e != m_pSel) return;
    if (p) p->pNextInSel = n;
    else m_pSel = n;
    if (n) n->pPrevInSel = p;
    e->pNextInSel = e->pPrevInSel = nullptr;
}

// Queues a horizontal at the front, so the one added last is processed first.
void PolyClip::addEdgeToSel(SweepEdge* e) noexcept
{
    e->pPrevInSel = nullptr;
    e->pNextInSel = m_pSel;
    if (m_pSel) m_pSel->pPrevInSel = e;
    m_pSel = e;
}

// Makes the sorted list a copy of the active one, to be reordered while the active list stays as
// it is. The same links hold the queue of horizontals at other times, so that queue must have been
// worked off before this overwrites it.
void PolyClip::copyAelToSel() noexcept
{
    m_pSel = m_pAel;
    for (SweepEdge* e = m_pAel; e; e = e->pNextInAel)
    {
        e->pPrevInSel = e->pPrevInAel;
        e->pNextInSel = e->pNextInAel;
    }
}

namespace
{
// Swaps two members of a doubly linked list given by the link members.
template <SweepEdge* SweepEdge::*Next, SweepEdge* SweepEdge::*Prev>
void swapInList(SweepEdge*& head, SweepEdge* a, SweepEdge* b) noexcept
{
    // An edge without neighbours is alone or unlinked, and there is nothing to swap.
    if (!(a->*Next) && !(a->*Prev)) return;
    if (!(b->*Next) && !(b->*Prev)) return;
    // Neighbours need their own branches: p a b n has to become p b a n, and the general exchange
    // below would link b to itself.
    if (a->*Next == b)
    {
        SweepEdge* n = b->*Next;
        if (n) n->*Prev = a;
        SweepEdge* p = a->*Prev;
        if (p) p->*Next = b;
        b->*Prev = p;
        b->*Next = a;
        a->*Prev = b;
        a->*Next = n;
    }
    else if (b->*Next == a)
    {
        SweepEdge* n = a->*Next;
        if (n) n->*Prev = b;
        SweepEdge* p = b->*Prev;
        if (p) p->*Next = a;
        a->*Prev = p;
        a->*Next = b;
        b->*Prev = a;
        b->*Next = n;
    }
    else
    {
        SweepEdge* n = a->*Next;
        SweepEdge* p = a->*Prev;
        a->*Next = b->*Next;
        if (a->*Next) (a->*Next)->*Prev = a;
        a->*Prev = b->*Prev;
        if (a->*Prev) (a->*Prev)->*Next = a;
        b->*Next = n;
        if (b->*Next) (b->*Next)->*Prev = b;
        b->*Prev = p;
        if (b->*Prev) (b->*Prev)->*Next = b;
    }
    // Whichever of the two now has no predecessor is the new head. If neither is, the head was not
    // involved.
    if (!(a->*Prev)) head = a;
    else if (!(b->*Prev)) head = b;
}
}  // namespace

void PolyClip::swapInAel(SweepEdge* a, SweepEdge* b) noexcept
{
    swapInList<&SweepEdge::pNextInAel, &SweepEdge::pPrevInAel>(m_pAel, a, b);
}

void PolyClip::swapInSel(SweepEdge* a, SweepEdge* b) noexcept
{
    swapInList<&SweepEdge::pNextInSel, &SweepEdge::pPrevInSel>(m_pSel, a, b);
}

// Replaces an edge by the next one of its bound in the same place of the active list. Ring, side
// and winding counts carry over because the border continues unbroken. The caller's pointer is
// moved to the new edge, so anything needed from the old one must be read before the call.
void PolyClip::updateEdgeIntoAel(SweepEdge*& e)
{
    SweepEdge* n = e->pNextInBound;
    if (!n) raiseClipError("updateEdgeIntoAEL invalid call.");
    n->outIndex = e->outIndex;
    SweepEdge* p = e->pPrevInAel;
    SweepEdge* q = e->pNextInAel;
    if (p) p->pNextInAel = n;
    else m_pAel = n;
    if (q) q->pPrevInAel = n;
    n->side = e->side;
    n->windDelta = e->windDelta;
    n->windCount = e->windCount;
    n->windCount2 = e->windCount2;
    e = n;
    e->current = e->bottom;
    e->pPrevInAel = p;
    e->pNextInAel = q;
    // A horizontal gets no beam of its own: it ends on the scanline where it starts and is handled
    // there.
    if (!isHorizontal(*e)) pushScanbeam(e->top.y);
}

// ---------------------------------------------------------------- winding

bool PolyClip::isEvenOdd(const SweepEdge& e) const noexcept
{
    return (e.polyType == kSubject ? m_nSubjectFill : m_nClipFill) == kEvenOdd;
}

bool PolyClip::isEvenOddOther(const SweepEdge& e) const noexcept
{
    return (e.polyType == kSubject ? m_nClipFill : m_nSubjectFill) == kEvenOdd;
}

// Computes the winding counts of an edge just placed in the active list, from the nearest closed
// edge of the same type on its left. windCount refers to its own type's paths and windCount2 to
// the other type's. The edges to the left must have their counts already.
void PolyClip::setWindingCount(SweepEdge& edge)
{
    SweepEdge* e = edge.pPrevInAel;
    while (e && (e->polyType != edge.polyType || e->windDelta == 0))
    {
        visitEdge();
        e = e->pPrevInAel;
    }
    if (!e)
    {
        // No closed edge of its type lies to the left, so the edge borders the outside. The other
        // type's count then has to be gathered from the start of the active list.
        edge.windCount = edge.windDelta == 0 ? 1 : edge.windDelta;
        edge.windCount2 = 0;
        e = m_pAel;
    }
    else if (edge.windDelta == 0 && m_nClipType != kUnion)
    {
        edge.windCount = 1;
        edge.windCount2 = e->windCount2;
        e = e->pNextInAel;
    }
    else if (isEvenOdd(edge))
    {
        if (edge.windDelta == 0)
        {
            // An open path under the even-odd rule takes its parity from the closed edges of its
            // type on the left. With e alone there it is inside and gets 0, which isContributing
            // rejects; with two it is outside and gets 1.
            bool bInside = true;
            for (SweepEdge* e2 = e->pPrevInAel; e2; e2 = e2->pPrevInAel)
            {
                visitEdge();
                if (e2->polyType == e->polyType && e2->windDelta != 0) bInside = !bInside;
            }
            edge.windCount = bInside ? 0 : 1;
        }
        else
            edge.windCount = edge.windDelta;
        edge.windCount2 = e->windCount2;
        e = e->pNextInAel;
    }
    else
    {
        // Opposite signs mean that the winding falls towards zero across e. With count 2 and delta
        // -1 at e, one layer remains to its right: an edge of delta 1 gets 2 and one of delta -1
        // gets 1. With a count of 1 or -1 at e the edge is outside again and starts afresh.
        if (e->windCount * e->windDelta < 0)
        {
            if (std::abs(e->windCount) > 1)
                edge.windCount = e->windDelta * edge.windDelta < 0 ? e->windCount : e->windCount + edge.windDelta;
            else
                edge.windCount = edge.windDelta == 0 ? 1 : edge.windDelta;
        }
        else
        {
            // The winding grows away from zero across e. With count 1 and delta 1 at e, an edge
            // that turns back keeps 1, one in the same direction gets 2, and an open path counts
            // one layer further from zero.
            if (edge.windDelta == 0) edge.windCount = e->windCount < 0 ? e->windCount - 1 : e->windCount + 1;
            else if (e->windDelta * edge.windDelta < 0) edge.windCount = e->windCount;
            else edge.windCount = e->windCount + edge.windDelta;
        }
        edge.windCount2 = e->windCount2;
        e = e->pNextInAel;
    }
    // Brings the other type's count from e up to this edge. The search above skipped only open
    // edges and those of the other type, so no closed edge of its own type is met here, and open
    // ones have delta 0 and change nothing.
    if (isEvenOddOther(edge))
    {
        for (; e && e != &edge; e = e->pNextInAel)
        {
            visitEdge();
            if (e->windDelta != 0) edge.windCount2 = edge.windCount2 == 0 ? 1 : 0;
        }
    }
    else
    {
        for (; e && e != &edge; e = e->pNextInAel)
        {
            visitEdge();
            edge.windCount2 += e->windDelta;
        }
    }
}

// Decides whether an edge bounds the result. It must first separate inside from outside under its
// own fill rule: with non-zero filling a count of 1 or -1 does, while 2 lies within an overlap.
// Then its position relative to the other type's region is tested against the clip operation.
bool PolyClip::isContributing(const SweepEdge& e) const noexcept
{
    int f1 = m_nSubjectFill;
    int f2 = m_nClipFill;
    if (e.polyType != kSubject) std::swap(f1, f2);
    switch (f1)
    {
    case kEvenOdd:
        if (e.windDelta == 0 && e.windCount != 1) return false;
        break;
    case kNonZero:
        if (std::abs(e.windCount) != 1) return false;
        break;
    case kPositive:
        if (e.windCount != 1) return false;
        break;
    default:
        if (e.windCount != -1) return false;
        break;
    }
    // Inside the other type's region: != 0 / > 0 / < 0 by its fill rule.
    auto inside = [&]() {
        if (f2 == kPositive) return e.windCount2 > 0;
        if (f2 == kNegative) return e.windCount2 < 0;
        return e.windCount2 != 0;
    };
    switch (m_nClipType)
    {
    case kIntersection:
        return inside();
    case kUnion:
        return !inside();
    case kDifference:
        // The subject's border counts outside the clip region, and the clip's border inside the
        // subject, where it forms the cut.
        return e.polyType == kSubject ? !inside() : inside();
    case kXor:
        return e.windDelta == 0 ? !inside() : true;
    default:
        return true;
    }
}

// ---------------------------------------------------------------- crossings

void PolyClip::pointAttributes(SweepPoint& p, const SweepEdge& e1, const SweepEdge& e2)
{
    if (e1.polyType == kClip && e2.polyType == kClip)
    {
        // Between two clip edges no subject data applies, so the point takes just the link of the
        // first edge's bottom.
        clipAssign(p.pLink, e1.bottom.pLink);
        return;
    }
    // The attributes come from the subject edge, or from e1 if both are subject edges. A point
    // that falls exactly on one of its ends takes over that end as a whole.
    const SweepEdge& s = e1.polyType == kSubject ? e1 : e2;
    if (p.x == s.bottom.x && p.y == s.bottom.y)
    {
        p = s.bottom;
        return;
    }
    if (p.x == s.top.x && p.y == s.top.y)
    {
        p = s.top;
        return;
    }
    const double len2 = (s.top.x - s.bottom.x) * (s.top.x - s.bottom.x) + (s.top.y - s.bottom.y) * (s.top.y - s.bottom.y);
    // The share of the edge's length from its bottom to the point: with bottom (0, 4), top (3, 0)
    // and point (1.5, 2) it is sqrt(6.25 / 25) = 0.5. An edge without length gives 0.
    const double f =
        len2 > 0.0
            ? std::sqrt(((p.x - s.bottom.x) * (p.x - s.bottom.x) + (p.y - s.bottom.y) * (p.y - s.bottom.y)) / len2)
            : 0.0;
    // The context interpolates through two scratch vertices at the edge's ends.
    ClipVertex a;
    ClipVertex b;
    a.point = WzGePoint3d(s.bottom.x, s.bottom.y, s.bottom.z);
    a.pData = s.bottom.pData;
    b.point = WzGePoint3d(s.top.x, s.top.y, s.top.z);
    b.pData = s.top.pData;
    ClipVertex* v = nullptr;
    try
    {
        v = m_pContext->interpolateVertex(a, b, f, false, true, true);
    }
    catch (...)
    {
        // The scratch vertices only borrow the data of the edge's ends. Their pointers are cleared
        // on both ways out, before the two are destroyed.
        a.pData = b.pData = nullptr;
        throw;
    }
    a.pData = b.pData = nullptr;
    // x and y stay as the sweep computed them; only the height and the data are interpolated.
    p.z = v->point.z;
    if (v->pData) clipAssign(p.pData, v->pData);
    clipRelease(v);
    if (!p.pLink) p.pLink = m_pContext->newVertexLink();
    p.pLink->flags |= ClipVertexLink::kCrossing;
}

// Updates winding counts and output where two edges cross at p. e1 is the edge on the left below
// the crossing and on the right above it; the signs of the count changes depend on that. The
// active list is not reordered here, so callers swap the two edges afterwards where they are not
// in their new order yet.
void PolyClip::intersectEdges(SweepEdge* e1, SweepEdge* e2, SweepPoint p)
{
    const bool c1 = e1->outIndex >= 0;
    const bool c2 = e2->outIndex >= 0;
    pointAttributes(p, *e1, *e2);

    if (e1->windDelta == 0 || e2->windDelta == 0)
    {
        // Open paths don't change any winding count, and two of them crossing produce nothing.
        if (e1->windDelta == 0 && e2->windDelta == 0) return;
        if (e1->polyType == e2->polyType && e1->windDelta != e2->windDelta && m_nClipType == kUnion)
        {
            if (e1->windDelta == 0)
            {
                if (c2)
                {
                    // Crossing a border switches the open path on or off. If it had no ring,
                    // addOutVertex starts one at p; if it had one, p is its last point and the
                    // index is cleared.
                    addOutVertex(e1, p);
                    if (c1) e1->outIndex = SweepEdge::kUnassigned;
                }
            }
            else if (c1)
            {
                addOutVertex(e2, p);
                if (c2) e2->outIndex = SweepEdge::kUnassigned;
            }
        }
        else if (e1->polyType != e2->polyType)
        {
            // The closed edge switches the open path only if it is a real border, with a count of
            // 1 or -1; in a union it must also lie outside the other type's region.
            if (e1->windDelta == 0 && std::abs(e2->windCount) == 1 && (m_nClipType != kUnion || e2->windCount2 == 0))
            {
                addOutVertex(e1, p);
                if (c1) e1->outIndex = SweepEdge::kUnassigned;
            }
            else if (e2->windDelta == 0 && std::abs(e1->windCount) == 1 &&
                     (m_nClipType != kUnion || e1->windCount2 == 0))
            {
                addOutVertex(e2, p);
                if (c2) e2->outIndex = SweepEdge::kUnassigned;
            }
        }
        return;
    }

    if (e1->polyType == e2->polyType)
    {
        if (isEvenOdd(*e1))
            std::swap(e1->windCount, e2->windCount);
        else
        {
            // Above the crossing e1 has e2 on its left and takes in its delta, while e2 loses
            // e1's. A sum of 0 is replaced by the negated old count, so the count keeps marking a
            // border: 1 with a delta of -1 becomes -1, not 0.
            e1->windCount = e1->windCount + e2->windDelta == 0 ? -e1->windCount : e1->windCount + e2->windDelta;
            e2->windCount = e2->windCount - e1->windDelta == 0 ? -e2->windCount : e2->windCount - e1->windDelta;
        }
    }
    else
    {
        // Edges of different type change each other's windCount2: by the delta, or by flipping
        // between 0 and 1 if the crossed edge's type is filled even-odd.
        if (!isEvenOdd(*e2)) e1->windCount2 += e2->windDelta;
        else e1->windCount2 = e1->windCount2 == 0 ? 1 : 0;
        if (!isEvenOdd(*e1)) e2->windCount2 -= e1->windDelta;
        else e2->windCount2 = e2->windCount2 == 0 ? 1 : 0;
    }

    auto ownFill = [this](const SweepEdge& e) { return e.polyType == kSubject ? m_nSubjectFill : m_nClipFill; };
    auto otherFill = [this](const SweepEdge& e) { return e.polyType == kSubject ? m_nClipFill : m_nSubjectFill; };
    // Maps a count so that a result of 0 or 1 means a possible border under the given rule; counts
    // of the negative rule are negated, and the other two rules ignore the sign.
    auto through = [](int fill, int count) {
        if (fill == kPositive) return count;
        if (fill == kNegative) return -count;
        return std::abs(count);
    };
    const int w1 = through(ownFill(*e1), e1->windCount);
    const int w2 = through(ownFill(*e2), e2->windCount);
    auto swapSides = [](SweepEdge* a, SweepEdge* b) { std::swap(a->side, b->side); };
    auto swapIndexes = [](SweepEdge* a, SweepEdge* b) { std::swap(a->outIndex, b->outIndex); };

    if (c1 && c2)
    {
        // Both edges carry output. If one stops being a border, or two types meet in anything but
        // an xor, the two borders end together in this point.
        if ((w1 != 0 && w1 != 1) || (w2 != 0 && w2 != 1) || (e1->polyType != e2->polyType && m_nClipType != kXor))
            addLocalMaxPoly(e1, e2, p);
        else
        {
            // Otherwise the borders touch and go on. Each gets the point, and the edges trade ring
            // and side because they trade places.
            addOutVertex(e1, p);
            addOutVertex(e2, p);
            swapSides(e1, e2);
            swapIndexes(e1, e2);
        }
    }
    else if (c1)
    {
        // Only e1 carries output. Its ring takes the point and continues along e2, which receives
        // index and side by the swap.
        if (w2 == 0 || w2 == 1)
        {
            addOutVertex(e1, p);
            swapSides(e1, e2);
            swapIndexes(e1, e2);
        }
    }
    else if (c2)
    {
        if (w1 == 0 || w1 == 1)
        {
            addOutVertex(e2, p);
            swapSides(e1, e2);
            swapIndexes(e1, e2);
        }
    }
    else if ((w1 == 0 || w1 == 1) && (w2 == 0 || w2 == 1))
    {
        // Neither edge has output, so a new ring may begin here. Edges of different type always
        // start one; for the same type it depends on whether they lie inside the other region,
        // where these counts are above 0. An intersection needs both inside, a union both outside.
        const int w1b = through(otherFill(*e1), e1->windCount2);
        const int w2b = through(otherFill(*e2), e2->windCount2);
        if (e1->polyType != e2->polyType)
            addLocalMinPoly(e1, e2, p);
        else if (w1 == 1 && w2 == 1)
        {
            switch (m_nClipType)
            {
            case kIntersection:
                if (w1b > 0 && w2b > 0) addLocalMinPoly(e1, e2, p);
                break;
            case kUnion:
                if (w1b <= 0 && w2b <= 0) addLocalMinPoly(e1, e2, p);
                break;
            case kDifference:
                if ((e1->polyType == kClip && w1b > 0 && w2b > 0) ||
                    (e1->polyType == kSubject && w1b <= 0 && w2b <= 0))
                    addLocalMinPoly(e1, e2, p);
                break;
            case kXor:
                addLocalMinPoly(e1, e2, p);
                break;
            default:
                break;
            }
        }
        else
            swapSides(e1, e2);
    }
}

// Finds where two edges cross and keeps the result within the current beam. current.x already
// belongs to the top of the beam at this point, while current.y still holds its bottom.
void PolyClip::crossingPoint(const SweepEdge& a, const SweepEdge& b, SweepPoint& p) const noexcept
{
    const double eps = m_tol.t;
    p.z = 0.0;
    // Parallel edges have no single crossing; the point on a at the bottom of the beam stands for
    // it.
    if (std::abs(a.slope - b.slope) <= eps)
    {
        p.y = a.current.y;
        p.x = topX(a, p.y);
        return;
    }
    if (std::abs(a.dx) <= eps || std::abs(b.dx) <= eps)
    {
        const SweepEdge& v = std::abs(a.dx) <= eps ? a : b;
        const SweepEdge& o = std::abs(a.dx) <= eps ? b : a;
        p.x = v.bottom.x;
        if (isHorizontal(o)) p.y = o.bottom.y;
        else if (o.slope == 0.0) p.y = a.current.y;  // both vertical: no crossing to find
        else p.y = o.bottom.y - o.bottom.x / o.slope + p.x / o.slope;
    }
    else
    {
        // Each edge is the line x = slope * y + b. From (0, 10) with slope -1, b is 10; from (10,
        // 10) with slope 1 it is 0; so y = (0 - 10) / (-1 - 1) = 5 and x = 5. x is taken from the
        // edge with the smaller slope, which magnifies an error in y least.
        const double bA = a.bottom.x - a.slope * a.bottom.y;
        const double bB = b.bottom.x - b.slope * b.bottom.y;
        p.y = (bB - bA) / (a.slope - b.slope);
        p.x = std::abs(b.slope) > std::abs(a.slope) ? a.slope * p.y + bA : b.slope * p.y + bB;
    }
    // Rounding can put the crossing above the end of an edge. It is pulled back to the top reached
    // first, and x is computed anew for that y.
    if (p.y < a.top.y || p.y < b.top.y)
    {
        p.y = std::max(a.top.y, b.top.y);
        p.x = std::abs(b.slope) > std::abs(a.slope) ? topX(a, p.y) : topX(b, p.y);
    }
    // In the same way the crossing may not lie below the bottom of the beam, which the scanline
    // has already passed.
    if (p.y > a.current.y)
    {
        p.y = a.current.y;
        p.x = std::abs(a.slope) > std::abs(b.slope) ? topX(b, p.y) : topX(a, p.y);
    }
}

// Frees the crossings through their list; m_crossingOrder holds the same pointers and is merely
// emptied.
void PolyClip::releaseCrossings()
{
    while (m_pFirstCrossing)
    {
        EdgeCrossing* c = m_pFirstCrossing;
        m_pFirstCrossing = c->m_pNext;
        clipRelease(c);
    }
    m_pLastCrossing = nullptr;
    m_crossingOrder.clear();
}

// Finds the crossings of a beam by bubble-sorting a copy of the active list by x at its top: each
// exchange of neighbours is one crossing. With 3, 1, 2 at the top, 3 passes 1 and then 2, which
// makes two crossings. The active list must not be empty.
void PolyClip::buildCrossingList(double topY)
{
    copyAelToSel();
    for (SweepEdge* e = m_pAel; e; e = e->pNextInAel)
    {
        visitEdge();
        e->current.x = topX(*e, topY);
    }
    bool bModified;
    do
    {
        bModified = false;
        SweepEdge* e = m_pSel;
        while (e->pNextInSel)
        {
            visitEdge();
            SweepEdge* n = e->pNextInSel;
            if (e->current.x > n->current.x)
            {
                EdgeCrossing* c = pools().crossings.allocate();
                c->pE1 = e;
                c->pE2 = n;
                crossingPoint(*e, *n, c->pt);
                c->m_pPrev = m_pLastCrossing;
                if (m_pLastCrossing) m_pLastCrossing->m_pNext = c;
                else m_pFirstCrossing = c;
                m_pLastCrossing = c;
                m_crossingOrder.push_back(c);
                swapInSel(e, n);
                bModified = true;
            }
            else
                e = n;
        }
        // After a pass the last edge is in its final place and is cut off, so the next pass is
        // shorter. The loop ends after a pass without an exchange or when one edge is left.
        if (e->pPrevInSel) e->pPrevInSel->pNextInSel = nullptr;
        else break;
    } while (bModified);
    m_pSel = nullptr;
}

// Puts the crossings in the order the scanline meets them, such that each one concerns two edges
// that are neighbours at that moment. It replays the swaps on a fresh copy of the active list, as
// buildCrossingList has cut up the last one. Returns false if no usable order exists, which fails
// the run.
bool PolyClip::fixupCrossingOrder()
{
    copyAelToSel();
    std::sort(m_crossingOrder.begin(), m_crossingOrder.end(),
              [](const EdgeCrossing* a, const EdgeCrossing* b) { return a->pt.y > b->pt.y; });
    auto adjacent = [](const EdgeCrossing* c) {
        return c->pE1->pNextInSel == c->pE2 || c->pE1->pPrevInSel == c->pE2;
    };
    const std::size_t n = m_crossingOrder.size();
    for (std::size_t i = 0; i < n; ++i)
    {
        if (!adjacent(m_crossingOrder[i]))
        {
            // If a, b and c cross in one point, a with c may be sorted first although b stands
            // between them. The next crossing whose edges are neighbours, such as a with b, is
            // then moved ahead.
            std::size_t j = i + 1;
            while (j < n && !adjacent(m_crossingOrder[j]))
            {
                visitEdge();
                ++j;
            }
            if (j == n) return false;
            std::swap(m_crossingOrder[i], m_crossingOrder[j]);
        }
        swapInSel(m_crossingOrder[i]->pE1, m_crossingOrder[i]->pE2);
    }
    return true;
}

bool PolyClip::processCrossings(double topY)
{
    if (!m_pAel) return true;
    bool bOk = true;
    try
    {
        buildCrossingList(topY);
        // A single crossing was found between neighbours and needs no ordering.
        if (m_crossingOrder.size() > 1) bOk = fixupCrossingOrder();
        if (bOk)
            for (EdgeCrossing* c : m_crossingOrder)
            {
                // The output is updated while the edges still stand in their old order, and only
                // then are they swapped.
                intersectEdges(c->pE1, c->pE2, c->pt);
                swapInAel(c->pE1, c->pE2);
            }
    }
    catch (const WzError& e)
    {
        // The sorted list serves next as the queue of horizontals, so it has to be left empty on
        // failure as well.
        m_pSel = nullptr;
        releaseCrossings();
        if (e.code() != eExtendedError) throw;
        raiseClipError("Intersections processing error.");
    }
    catch (...)
    {
        m_pSel = nullptr;
        releaseCrossings();
        throw;
    }
    releaseCrossings();
    m_pSel = nullptr;
    return bOk;
}

// ---------------------------------------------------------------- local minima

void PolyClip::insertLocalMinima(double botY)
{
    // Brings in all bounds that start at this y. A minimum with only one bound belongs to an open
    // path; with two, the bounds are inserted side by side and may start a ring together.
    while (m_pCurrentMinimum && std::abs(m_pCurrentMinimum->y - botY) <= m_tol.t)
    {
        SweepEdge* lb = m_pCurrentMinimum->pLeft;
        SweepEdge* rb = m_pCurrentMinimum->pRight;
        m_pCurrentMinimum = m_pCurrentMinimum->m_pNext;
        OutVertex* op1 = nullptr;
        if (!lb)
        {
            insertEdgeIntoAel(rb, nullptr);
            setWindingCount(*rb);
            if (isContributing(*rb)) op1 = addOutVertex(rb, rb->bottom);
        }
        else if (!rb)
        {
            insertEdgeIntoAel(lb, nullptr);
            setWindingCount(*lb);
            if (isContributing(*lb)) op1 = addOutVertex(lb, lb->bottom);
            pushScanbeam(lb->top.y);
        }
        else
        {
            insertEdgeIntoAel(lb, nullptr);
            insertEdgeIntoAel(rb, lb);
            setWindingCount(*lb);
            // Both bounds leave the same point, so the right one takes the left one's counts. That
            // holds as long as nothing stands between them; edges that do are dealt with at the
            // end of the loop.
            rb->windCount = lb->windCount;
            rb->windCount2 = lb->windCount2;
            if (isContributing(*lb)) op1 = addLocalMinPoly(lb, rb, lb->bottom);
            pushScanbeam(lb->top.y);
        }
        if (rb)
        {
            // A horizontal is queued for processHorizontals, which runs right after the insertion,
            // and needs no beam.
            if (isHorizontal(*rb)) addEdgeToSel(rb);
            else pushScanbeam(rb->top.y);
        }
        if (!lb || !rb) continue;

        if (op1 && isHorizontal(*rb) && m_pFirstGhost && rb->windDelta != 0)
        {
            for (OutJoin* j = m_pFirstGhost; j; j = j->m_pNext)
            {
                const double a1 = j->pV1->pt.x;
                const double a2 = j->offset.x;
                const double b1 = rb->bottom.x;
                const double b2 = rb->top.x;
                // The x ranges must truly overlap: 0 to 4 and 3 to 8 do, while 0 to 4 and 4 to 8
                // only touch and make no join.
                if (std::min(a1, a2) < std::max(b1, b2) && std::min(b1, b2) < std::max(a1, a2))
                    addJoin(j->pV1, op1, j->offset);
            }
        }
        SweepEdge* p = lb->pPrevInAel;
        // The left neighbour passes through the start of the new bound in the same direction, so
        // their rings share a border and are noted for joining.
        if (lb->outIndex >= 0 && p && p->current.x == lb->bottom.x && p->outIndex >= 0 && slopesEqual(*p, *lb) &&
            lb->windDelta != 0 && p->windDelta != 0)
        {
            OutVertex* op2 = addOutVertex(p, lb->bottom);
            addJoin(op1, op2, lb->top);
        }
        if (lb->pNextInAel != rb)
        {
            SweepEdge* q = rb->pPrevInAel;
            if (rb->outIndex >= 0 && q && q->outIndex >= 0 && slopesEqual(*q, *rb) && rb->windDelta != 0 &&
                q->windDelta != 0)
            {
                OutVertex* op2 = addOutVertex(q, rb->bottom);
                addJoin(op1, op2, rb->top);
            }
            // The right bound was inserted past other edges but still has the counts of the left
            // one. Crossing each edge in between corrects them; no swap is needed, since the list
            // order is already right.
            for (SweepEdge* e = lb->pNextInAel; e && e != rb; e = e->pNextInAel)
            {
                visitEdge();
                intersectEdges(rb, e, lb->current);
            }
        }
    }
}

// ---------------------------------------------------------------- horizontals

SweepEdge* PolyClip::maximaPartner(SweepEdge* e) const noexcept
{
    // Looks for the polygon neighbour that ends its bound in the same top. A partner marked kSkip,
    // or no longer active, counts as none; a horizontal is exempt from the second test.
    SweepEdge* r = nullptr;
    if (equalXY(e->pNext->top, e->top) && !e->pNext->pNextInBound) r = e->pNext;
    else if (equalXY(e->pPrev->top, e->top) && !e->pPrev->pNextInBound) r = e->pPrev;
    if (r && (r->outIndex == SweepEdge::kSkip || (!r->pNextInAel && !r->pPrevInAel && !isHorizontal(*r))))
        return nullptr;
    return r;
}

void PolyClip::processHorizontals(bool bTopOfScanbeam)
{
    while (SweepEdge* h = m_pSel)
    {
        // h leaves the queue before it is processed, because processHorizontal walks the remaining
        // queue for horizontals that overlap it.
        deleteFromSel(h);
        processHorizontal(h, bTopOfScanbeam);
    }
}

// Moves a horizontal through the active list from its bottom x to its top x, crossing each edge it
// passes. It continues over further horizontals of the same bound, and ends at its partner, at the
// next rising edge or at the end of an open path.
void PolyClip::processHorizontal(SweepEdge* h, bool bTopOfScanbeam)
{
    const double eps = m_tol.t;
    bool bLeftToRight;
    double left;
    double right;
    auto direction = [&]() {
        if (h->bottom.x < h->top.x)
        {
            bLeftToRight = true;
            left = h->bottom.x;
            right = h->top.x;
        }
        else
        {
            bLeftToRight = false;
            left = h->top.x;
            right = h->bottom.x;
        }
    };
    direction();
    SweepEdge* pLast = h;
    while (pLast->pNextInBound && isHorizontal(*pLast->pNextInBound)) pLast = pLast->pNextInBound;
    // Only a bound that ends with its last horizontal can have a partner to close with.
    SweepEdge* pMaxPair = pLast->pNextInBound ? nullptr : maximaPartner(pLast);

    for (;;)
    {
        const bool bIsLast = h == pLast;
        SweepEdge* e = bLeftToRight ? h->pNextInAel : h->pPrevInAel;
        while (e)
        {
            visitEdge();
            // At the end of h, the slopes decide whether e still has to be passed. Going right, a
            // following edge with the greater slope runs off to the left of e, so h stops in front
            // of it.
            if (std::abs(e->current.x - h->top.x) <= eps && h->pNextInBound && e->slope < h->pNextInBound->slope)
                break;
            // Read before the swap below, which changes the links of e.
            SweepEdge* pAfter = bLeftToRight ? e->pNextInAel : e->pPrevInAel;
            const bool bInRange = bLeftToRight ? e->current.x <= right + eps : e->current.x >= left - eps;
            if (!bInRange) break;
            if (e == pMaxPair && bIsLast)
            {
                if (h->outIndex >= 0)
                {
                    OutVertex* v = addOutVertex(h, h->top);
                    // Other queued horizontals with output that overlap this one share a piece of
                    // border with it, and each is noted as a join.
                    for (SweepEdge* s = m_pSel; s; s = s->pNextInSel)
                    {
                        visitEdge();
                        if (s->outIndex < 0) continue;
                        const double a1 = h->bottom.x;
                        const double a2 = h->top.x;
                        const double b1 = s->bottom.x;
                        const double b2 = s->top.x;
                        if (std::min(a1, a2) < std::max(b1, b2) && std::min(b1, b2) < std::max(a1, a2))
                        {
                            OutVertex* w = addOutVertex(s, s->bottom);
                            addJoin(w, v, s->top);
                        }
                    }
                    addGhostJoin(v, h->bottom);
                    addLocalMaxPoly(h, pMaxPair, h->top);
                }
                deleteFromAel(h);
                deleteFromAel(pMaxPair);
                return;
            }
            SweepPoint pt(e->current.x, h->current.y);
            // intersectEdges expects the left edge first, which is h only when it moves right.
            if (bLeftToRight) intersectEdges(h, e, pt);
            else intersectEdges(e, h, pt);
            swapInAel(h, e);
            e = pAfter;
        }
        if (h->pNextInBound && isHorizontal(*h->pNextInBound))
        {
            updateEdgeIntoAel(h);
            if (h->outIndex >= 0) addOutVertex(h, h->bottom);
            // The next horizontal of the bound may run the other way, so direction and range are
            // determined again.
            direction();
        }
        else
            break;
    }

    if (h->pNextInBound)
    {
        if (h->outIndex >= 0)
        {
            OutVertex* v = addOutVertex(h, h->top);
            // Only at the top of a beam are the minima of this y still to be inserted; at the
            // bottom they are already in, and a ghost would find no counterpart among them.
            if (bTopOfScanbeam) addGhostJoin(v, h->bottom);
            updateEdgeIntoAel(h);
            if (h->windDelta == 0) return;
            SweepEdge* p = h->pPrevInAel;
            SweepEdge* n = h->pNextInAel;
            auto joins = [&](SweepEdge* q) {
                // The neighbour must start from the same point, still go on upwards and have the
                // same slope for the two rings to share a border from here.
                return q && equalXY(q->current, h->bottom) && q->windDelta != 0 && q->outIndex >= 0 &&
                       q->current.y > q->top.y && slopesEqual(*h, *q);
            };
            if (joins(p))
            {
                OutVertex* w = addOutVertex(p, h->bottom);
                addJoin(v, w, h->top);
            }
            else if (joins(n))
            {
                OutVertex* w = addOutVertex(n, h->bottom);
                addJoin(v, w, h->top);
            }
        }
        else
            updateEdgeIntoAel(h);
    }
    else
    {
        // The bound ends without a partner, as an open path does: it gets its last point and
        // leaves the list.
        if (h->outIndex >= 0) addOutVertex(h, h->top);
        deleteFromAel(h);
    }
}

// ---------------------------------------------------------------- maxima

void PolyClip::doMaxima(SweepEdge* e)
{
    // Ends a bound at its top. Without a partner it is the end of an open path.
    SweepEdge* m = maximaPartner(e);
    if (!m)
    {
        if (e->outIndex >= 0) addOutVertex(e, e->top);
        deleteFromAel(e);
        return;
    }
    SweepEdge* n = e->pNextInAel;
    // Edges still standing between the two are crossed at the top until the partners are
    // neighbours. e moves right with each swap, so its next neighbour is read again.
    while (n && n != m)
    {
        intersectEdges(e, n, e->top);
        swapInAel(e, n);
        n = e->pNextInAel;
    }
    if (e->outIndex == SweepEdge::kUnassigned && m->outIndex == SweepEdge::kUnassigned)
    {
        deleteFromAel(e);
        deleteFromAel(m);
    }
    else if (e->outIndex >= 0 && m->outIndex >= 0)
    {
        addLocalMaxPoly(e, m, e->top);
        deleteFromAel(e);
        deleteFromAel(m);
    }
    else if (e->windDelta == 0)
    {
        // Two open edges finish separately: each path that has output gets the shared top as its
        // last point.
        if (e->outIndex >= 0)
        {
            addOutVertex(e, e->top);
            e->outIndex = SweepEdge::kUnassigned;
        }
        deleteFromAel(e);
        if (m->outIndex >= 0)
        {
            addOutVertex(m, e->top);
            m->outIndex = SweepEdge::kUnassigned;
        }
        deleteFromAel(m);
    }
    else
        raiseClipError("Maxima calculation error.");
}

// Handles the edges that reach the top of the beam in three steps: ends of bounds and moves to the
// new y, then the horizontals queued on the way, and last the edges that continue with a rising
// one.
void PolyClip::processEdgesAtTop(double topY)
{
    const double eps = m_tol.t;
    SweepEdge* e = m_pAel;
    while (e)
    {
        visitEdge();
        bool bMaxima = std::abs(e->top.y - topY) <= eps && !e->pNextInBound;
        if (bMaxima)
        {
            SweepEdge* m = maximaPartner(e);
            // A top that is closed by a horizontal is left to processHorizontals, which finds this
            // edge as the partner.
            bMaxima = !m || !isHorizontal(*m);
        }
        if (bMaxima)
        {
            // doMaxima removes e and often its partner, so the walk resumes from the edge before
            // e, or from the head if there was none.
            SweepEdge* p = e->pPrevInAel;
            doMaxima(e);
            e = p ? p->pNextInAel : m_pAel;
            continue;
        }
        if (std::abs(e->top.y - topY) <= eps && e->pNextInBound && isHorizontal(*e->pNextInBound))
        {
            // The next edge lies flat on this scanline. It takes the place of e at once and is
            // queued for the pass below.
            updateEdgeIntoAel(e);
            if (e->outIndex >= 0) addOutVertex(e, e->bottom);
            addEdgeToSel(e);
        }
        else
        {
            e->current.x = topX(*e, topY);
            e->current.y = topY;
        }
        // In strictly simple mode, neighbours that merely touch at this y also get a vertex each
        // and a join, so that the contact can be resolved later.
        if (m_bStrictlySimple)
        {
            SweepEdge* p = e->pPrevInAel;
            if (e->outIndex >= 0 && e->windDelta != 0 && p && p->outIndex >= 0 && p->windDelta != 0 &&
                std::abs(p->current.x - e->current.x) <= eps)
            {
                SweepPoint q = e->current;
                pointAttributes(q, *p, *e);
                OutVertex* a = addOutVertex(p, q);
                OutVertex* b = addOutVertex(e, q);
                addJoin(a, b, q);
            }
        }
        e = e->pNextInAel;
    }

    processHorizontals(true);

    for (e = m_pAel; e; e = e->pNextInAel)
    {
        visitEdge();
        if (!(std::abs(e->top.y - topY) <= eps && e->pNextInBound)) continue;
        // The top is recorded before the call below, after which e is the next edge of the bound
        // and its top a different point.
        OutVertex* v = e->outIndex >= 0 ? addOutVertex(e, e->top) : nullptr;
        updateEdgeIntoAel(e);
        if (!v) continue;
        auto joins = [&](SweepEdge* q) {
            return q && equalXY(q->current, e->bottom) && q->outIndex >= 0 && q->current.y > q->top.y &&
                   slopesEqual(*e, *q) && e->windDelta != 0 && q->windDelta != 0;
        };
        SweepEdge* p = e->pPrevInAel;
        SweepEdge* n = e->pNextInAel;
        // The left neighbour is tried first and the right one only if it does not match, so at
        // most one join is noted for this vertex here.
        if (joins(p))
        {
            OutVertex* w = addOutVertex(p, e->bottom);
            addJoin(v, w, e->top);
        }
        else if (joins(n))
        {
            OutVertex* w = addOutVertex(n, e->bottom);
            addJoin(v, w, e->top);
        }
    }
}
}  // namespace HvClip
