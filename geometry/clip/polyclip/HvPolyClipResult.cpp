// After the sweep: ring orientation, the joins of rings that share an edge,
// the clean-up of duplicate and collinear vertices, the split of
// self-touching rings and the result tree.

#include "geometry/clip/HvClipLog.h"
#include "geometry/clip/polyclip/HvPolyClip.h"
#include "geometry/clip/polyclip/HvPolyTree.h"

namespace HvClip
{
// Shoelace sum along pNext, taken over y, so the sign gives the winding: with y up, the unit
// square (0,0),(1,0),(1,1),(0,1) yields -1 and the same square walked the other way yields +1. A
// null ring has area 0.
double PolyClip::ringArea(OutVertex* v) const
{
    if (!v) return 0.0;
    double a = 0.0;
    OutVertex* p = v;
    // A ring cannot hold more vertices than the run has made, so running out of budget means the
    // links no longer close; raising an error then avoids an endless loop. The other ring walks
    // use the same guard.
    std::size_t budget = m_nOutVertices + 1;
    do
    {
        if (budget-- == 0) raiseClipError("Output ring error.");
        a += (p->pPrev->pt.y - p->pt.y) * (p->pPrev->pt.x + p->pt.x);
        p = p->pNext;
    } while (p != v);
    return a * 0.5;
}

int PolyClip::classifyPoint(const SweepPoint& pt, OutVertex* ring) const
{
    // 1 inside, 0 outside, -1 on the boundary.
    const double eps = m_tol.t;
    // Even-odd count: c flips for each edge that crosses the horizontal line through pt to the
    // right of it.
    int c = 0;
    OutVertex* q = ring;
    std::size_t budget = m_nOutVertices + 1;
    do
    {
        if (budget-- == 0) raiseClipError("Output ring error.");
        const SweepPoint& a = q->pt;
        const SweepPoint& b = q->pNext->pt;
        if (std::abs(b.y - pt.y) <= eps)
        {
            if (std::abs(b.x - pt.x) <= eps) return -1;
            // Both ends lie level with pt, and it is on the edge only if they fall on opposite
            // sides: for pt.x = 0, ends at -1 and 1 match, ends at 1 and 2 do not.
            if (std::abs(a.y - pt.y) <= eps && (b.x > pt.x) == (a.x < pt.x)) return -1;
        }
        // Strict comparison on both ends makes the span half-open, so a ring passing through pt's
        // level at a vertex is counted once, and horizontal edges not at all.
        if ((a.y < pt.y) != (b.y < pt.y))
        {
            bool bCross = false;
            if (a.x >= pt.x - eps)
            {
                // Neither end is left of pt beyond the tolerance, so the crossing is on the right
                // without computing it. Edges with ends on both sides need the cross product
                // below.
                if (b.x > pt.x) c = 1 - c;
                else bCross = true;
            }
            else if (b.x > pt.x)
                bCross = true;
            if (bCross)
            {
                const double d = (a.x - pt.x) * (b.y - pt.y) - (b.x - pt.x) * (a.y - pt.y);
                if (std::abs(d) <= eps) return -1;
                // The sign of d, read together with the edge's up or down direction, tells whether
                // the crossing is right of pt. For pt (0,0), a (-1,-1), b (2,1): d = 1 and the
                // edge rises, so c flips; the crossing is at x = 0.5.
                if ((d > eps) == (b.y > a.y)) c = 1 - c;
            }
        }
        q = q->pNext;
    } while (q != ring);
    return c;
}

// Tells whether ring a lies in ring b from the first vertex of a that is not on b's boundary. This
// is enough only for rings that do not cross each other. If every vertex is on the boundary the
// answer is true, so two coincident rings each count as inside the other.
bool PolyClip::ringInside(OutVertex* a, OutVertex* b) const
{
    OutVertex* p = a;
    std::size_t budget = m_nOutVertices + 1;
    do
    {
        if (budget-- == 0) raiseClipError("Output ring error.");
        const int r = classifyPoint(p->pt, b);
        if (r >= 0) return r > 0;
        p = p->pNext;
    } while (p != a);
    return true;
}

// The order matters: joins depend on the direction of the rings, so orientation comes first;
// joining inserts duplicate vertices, which the fix-up then removes; and self-touching rings are
// split only once those duplicates are gone.
void PolyClip::postProcess()
{
    for (OutPolygon* r : m_records)
    {
        if (!r->pPoints || r->isOpen) continue;
        // Without m_bReverseOutput an outer ring ends with positive ringArea and a hole with a
        // negative one; the flag swaps the two.
        if ((r->isHole != m_bReverseOutput) == (ringArea(r->pPoints) > 0)) reverseRing(r->pPoints);
    }
    if (m_pFirstJoin) resolveJoins();
    for (OutPolygon* r : m_records)
        if (r->pPoints && !r->isOpen) fixupPolygon(r);
    if (m_bStrictlySimple) splitSelfTouching();
}

// Vertices find their record through index, so a ring moved to a new record must be restamped
// before a later join looks it up.
void PolyClip::renumberRing(OutPolygon* r) noexcept
{
    OutVertex* v = r->pPoints;
    do
    {
        v->index = r->index;
        v = v->pPrev;
    } while (v != r->pPoints);
}

void PolyClip::reassignFirstLeft(OutPolygon* from, OutPolygon* to) noexcept
{
    for (OutPolygon* r : m_records)
        if (r->pFirstLeft == from) r->pFirstLeft = to;
}

// Unlike reassignFirstLeft, this moves only records whose ring lies inside the ring of `to`, and
// it compares the parsed first-left rather than the raw pointer.
void PolyClip::reassignFirstLeftInside(OutPolygon* from, OutPolygon* to)
{
    for (OutPolygon* r : m_records)
        if (r->pPoints && parsedFirstLeft(r->pFirstLeft) == from && ringInside(r->pPoints, to->pPoints))
            r->pFirstLeft = to;
}

// r1 was cut in two; r holds the new ring. Decides their nesting.
void PolyClip::settleSplit(OutPolygon* r1, OutPolygon* r, OutVertex* pSecond, bool bReverse)
{
    // Records of the other kind that hung under r1 may now lie in the new ring. The loop stops
    // short of the last record, and the cases below may still redirect what it moves.
    if (m_bUsingTree && pSecond)
        for (std::size_t k = 0; k + 1 < m_records.size(); ++k)
        {
            OutPolygon* o = m_records[k];
            if (!o->pPoints || parsedFirstLeft(o->pFirstLeft) != r1 || o->isHole == r1->isHole) continue;
            if (ringInside(o->pPoints, pSecond)) o->pFirstLeft = r;
        }
    // Tested first, so when the two rings coincide the new one becomes the inner ring.
    if (ringInside(r->pPoints, r1->pPoints))
    {
        r->isHole = !r1->isHole;
        r->pFirstLeft = r1;
        // The new ring is now of the same kind as the records moved to it above, so they cannot
        // hang under it and go back to r1.
        if (m_bUsingTree) reassignFirstLeft(r, r1);
        if (bReverse && (r->isHole != m_bReverseOutput) == (ringArea(r->pPoints) > 0)) reverseRing(r->pPoints);
    }
    else if (ringInside(r1->pPoints, r->pPoints))
    {
        r->isHole = r1->isHole;
        r1->isHole = !r->isHole;
        // r must take over r1's old first-left before the next line overwrites it; swapped, r
        // would point to itself.
        r->pFirstLeft = r1->pFirstLeft;
        r1->pFirstLeft = r;
        if (m_bUsingTree) reassignFirstLeft(r1, r);
        if (bReverse && (r1->isHole != m_bReverseOutput) == (ringArea(r1->pPoints) > 0)) reverseRing(r1->pPoints);
    }
    else
    {
        // The rings lie side by side: both keep the same kind and parent, and only the records
        // that lie inside the new ring change owner.
        r->isHole = r1->isHole;
        r->pFirstLeft = r1->pFirstLeft;
        if (m_bUsingTree) reassignFirstLeftInside(r1, r);
    }
}

// Each join either cuts one ring in two, when both vertices belong to the same record, or merges
// two rings into r1. The records are looked up afresh for each join because earlier joins change
// which ring a vertex belongs to.
void PolyClip::resolveJoins()
{
    for (OutJoin* j = m_pFirstJoin; j; j = j->m_pNext)
    {
        OutPolygon* r1 = recordOf(j->pV1->index);
        OutPolygon* r2 = recordOf(j->pV2->index);
        if (!r1->pPoints || !r2->pPoints) continue;
        OutPolygon* h;
        // h is the record whose hole flag and first-left the merged ring will take; for a cut it
        // plays no part.
        if (r1 == r2) h = r1;
        else if (onFirstLeftChain(r1, r2)) h = r2;
        else if (onFirstLeftChain(r2, r1)) h = r1;
        else h = lowermostRecord(r1, r2);
        if (!joinPoints(j, r1, r2)) continue;
        if (r1 == r2)
        {
            // After a cut, joinPoints has left in the join one vertex for each of the two rings,
            // which become the entry points of r1 and of the new record.
            r1->pPoints = j->pV1;
            r1->pBottom = nullptr;
            OutPolygon* r = newOutPolygon();
            r->pPoints = j->pV2;
            renumberRing(r);
            settleSplit(r1, r, j->pV2, true);
        }
        else
        {
            // r2's vertices are now part of r1's ring, so r2 stays only as an empty record. They
            // are not restamped; r2's index is redirected to r1 instead.
            r2->pPoints = nullptr;
            r2->pBottom = nullptr;
            r2->index = r1->index;
            r1->isHole = h->isHole;
            // Must come before r2's first-left is pointed at r1, or r1 would inherit itself.
            if (h == r2) r1->pFirstLeft = r2->pFirstLeft;
            r2->pFirstLeft = r1;
            if (m_bUsingTree) reassignFirstLeft(r2, r1);
        }
    }
}

// Splices a copy with the same position and index next to v, so that a ring can be opened at v
// with one vertex for each side of the cut.
OutVertex* PolyClip::duplicateVertex(OutVertex* v, bool bAfter)
{
    OutVertex* d = newOutVertex(v->index, v->pt);
    if (bAfter)
    {
        d->pNext = v->pNext;
        d->pPrev = v;
        v->pNext->pPrev = d;
        v->pNext = d;
    }
    else
    {
        d->pPrev = v->pPrev;
        d->pNext = v;
        v->pPrev->pNext = d;
        v->pPrev = d;
    }
    return d;
}

// Tries to connect the rings at the join's two vertices and returns false, with the ring links
// untouched, when the geometry does not allow it. There are three cases: both vertices at the
// offset point, edges along a horizontal, and sloped edges.
bool PolyClip::joinPoints(OutJoin* j, OutPolygon* r1, OutPolygon* r2)
{
    const double eps = m_tol.t;
    OutVertex* v1 = j->pV1;
    OutVertex* v2 = j->pV2;
    const SweepPoint& o = j->offset;
    const bool bHorizontal = std::abs(v1->pt.y - o.y) <= eps;
    std::size_t budget = 4 * m_nOutVertices + 4;
    auto spend = [&budget]() {
        if (budget-- == 0) raiseClipError("Output ring error.");
    };
    auto link = [&](bool bReverse) {
        OutVertex* d1;
        OutVertex* d2;
        if (bReverse)
        {
            // With p and n as the old neighbours, the reversed link gives p1, d1, d2, n2 and p2,
            // v2, v1, n1. Starting from two rings these chains close into one; starting from a
            // single ring they close into two, one through v1 and the other through d1.
            d1 = duplicateVertex(v1, false);
            d2 = duplicateVertex(v2, true);
            v1->pPrev = v2;
            v2->pNext = v1;
            d1->pNext = d2;
            d2->pPrev = d1;
        }
        else
        {
            d1 = duplicateVertex(v1, true);
            d2 = duplicateVertex(v2, false);
            v1->pNext = v2;
            v2->pPrev = v1;
            d1->pPrev = d2;
            d2->pNext = d1;
        }
        j->pV1 = v1;
        j->pV2 = d1;
        return true;
    };

    if (bHorizontal && equalXY(o, v1->pt) && equalXY(o, v2->pt))
    {
        // All three points coincide, so there is no shared edge, only a ring touching itself; two
        // different rings are not joined here.
        if (r1 != r2) return false;
        OutVertex* b1 = v1->pNext;
        while (b1 != v1 && equalXY(b1->pt, o))
        {
            spend();
            b1 = b1->pNext;
        }
        const bool bReverse1 = b1->pt.y > o.y;
        OutVertex* b2 = v2->pNext;
        while (b2 != v2 && equalXY(b2->pt, o))
        {
            spend();
            b2 = b2->pNext;
        }
        const bool bReverse2 = b2->pt.y > o.y;
        // Cutting needs the two passes through the point to leave it on different sides: one next
        // vertex above o.y, the other not.
        if (bReverse1 == bReverse2) return false;
        return link(bReverse1);
    }
    if (bHorizontal)
    {
        auto sameY = [eps](const OutVertex* a, const OutVertex* b) { return std::abs(a->pt.y - b->pt.y) <= eps; };
        // Each vertex is widened to the whole flat run around it, from a back along pPrev to b
        // along pNext, without running into the other run.
        OutVertex* a1 = v1;
        OutVertex* b1 = v1;
        while (sameY(a1->pPrev, a1) && a1->pPrev != b1 && a1->pPrev != v2)
        {
            spend();
            a1 = a1->pPrev;
        }
        while (sameY(b1->pNext, b1) && b1->pNext != a1 && b1->pNext != v2)
        {
            spend();
            b1 = b1->pNext;
        }
        if (b1->pNext == a1 || b1->pNext == v2) return false;  // a flat ring
        OutVertex* a2 = v2;
        OutVertex* b2 = v2;
        while (sameY(a2->pPrev, a2) && a2->pPrev != b2 && a2->pPrev != b1)
        {
            spend();
            a2 = a2->pPrev;
        }
        while (sameY(b2->pNext, b2) && b2->pNext != a2 && b2->pNext != a1)
        {
            spend();
            b2 = b2->pNext;
        }
        if (b2->pNext == a2 || b2->pNext == a1) return false;
        // Overlap of the two runs: 0 to 10 and 15 to 6 give left = 6 and right = 10. Runs that
        // merely meet at one x are refused.
        const double left = std::max(std::min(a1->pt.x, b1->pt.x), std::min(a2->pt.x, b2->pt.x));
        const double right = std::min(std::max(a1->pt.x, b1->pt.x), std::max(a2->pt.x, b2->pt.x));
        if (!(left < right)) return false;
        auto within = [&](const OutVertex* v) { return v->pt.x >= left - eps && v->pt.x <= right + eps; };
        SweepPoint p;
        bool bDiscardLeft;
        // The cut goes to a run end inside the overlap; one always qualifies, since left and right
        // are themselves run ends. In the example b1 at 10 is picked, and as its run extends to
        // the left from there, bDiscardLeft is true.
        if (within(a1))
        {
            p = a1->pt;
            bDiscardLeft = a1->pt.x > b1->pt.x;
        }
        else if (within(a2))
        {
            p = a2->pt;
            bDiscardLeft = a2->pt.x > b2->pt.x;
        }
        else if (within(b1))
        {
            p = b1->pt;
            bDiscardLeft = b1->pt.x > a1->pt.x;
        }
        else
        {
            p = b2->pt;
            bDiscardLeft = b2->pt.x > a2->pt.x;
        }
        // joinHorizontal moves its own copies of these pointers, so the join keeps the starts of
        // the runs.
        j->pV1 = a1;
        j->pV2 = a2;
        return joinHorizontal(a1, b1, a2, b2, p, bDiscardLeft);
    }

    // Skips vertices at the same position to find a real edge direction; it returns v itself when
    // the whole ring is one point, which is rejected further down.
    auto onward = [&](OutVertex* v, bool bNext) {
        OutVertex* b = bNext ? v->pNext : v->pPrev;
        while (equalXY(b->pt, v->pt) && b != v)
        {
            spend();
            b = bNext ? b->pNext : b->pPrev;
        }
        return b;
    };
    OutVertex* b1 = onward(v1, true);
    // The usable edge is one that does not go up in y from the vertex and is collinear with the
    // offset. The pNext side is tried first, then pPrev; if neither fits, there is no shared edge.
    bool bReverse1 = b1->pt.y > v1->pt.y || !collinear(v1->pt, b1->pt, o);
    if (bReverse1)
    {
        b1 = onward(v1, false);
        if (b1->pt.y > v1->pt.y || !collinear(v1->pt, b1->pt, o)) return false;
    }
    OutVertex* b2 = onward(v2, true);
    bool bReverse2 = b2->pt.y > v2->pt.y || !collinear(v2->pt, b2->pt, o);
    if (bReverse2)
    {
        b2 = onward(v2, false);
        if (b2->pt.y > v2->pt.y || !collinear(v2->pt, b2->pt, o)) return false;
    }
    // Within one ring the two edges must run in opposite directions, otherwise relinking would not
    // cut it properly.
    if (b1 == v1 || b2 == v2 || b1 == b2 || (r1 == r2 && bReverse1 == bReverse2)) return false;
    return link(bReverse1);
}

bool PolyClip::joinHorizontal(OutVertex* a1, OutVertex* b1, OutVertex* a2, OutVertex* b2, const SweepPoint& p,
                              bool bDiscardLeft)
{
    const double eps = m_tol.t;
    const bool bRtl1 = a1->pt.x > b1->pt.x;
    const bool bRtl2 = a2->pt.x > b2->pt.x;
    // Shared horizontal edges can be joined only when the two runs go in opposite directions.
    if (bRtl1 == bRtl2) return false;
    std::size_t budget = 2 * m_nOutVertices + 2;
    // Moves x along its run to the last vertex not past p, then leaves x and y as a pair of
    // vertices at p. If the run has no vertex there, the copy is moved to p and copied again, so
    // the existing corner stays where it was.
    auto place = [&](OutVertex*& x, OutVertex*& y, bool bRtl, double xTol) {
        if (!bRtl)
        {
            while (x->pNext->pt.x <= p.x + eps && x->pNext->pt.x >= x->pt.x - eps &&
                   std::abs(x->pNext->pt.y - p.y) <= eps)
            {
                if (budget-- == 0) raiseClipError("Output ring error.");
                x = x->pNext;
            }
            if (bDiscardLeft && std::abs(x->pt.x - p.x) > xTol) x = x->pNext;
            y = duplicateVertex(x, !bDiscardLeft);
            if (!equalXY(y->pt, p))
            {
                x = y;
                x->pt = p;
                y = duplicateVertex(x, !bDiscardLeft);
            }
        }
        else
        {
            while (x->pNext->pt.x >= p.x - eps && x->pNext->pt.x <= x->pt.x + eps &&
                   std::abs(x->pNext->pt.y - p.y) <= eps)
            {
                if (budget-- == 0) raiseClipError("Output ring error.");
                x = x->pNext;
            }
            if (!bDiscardLeft && std::abs(x->pt.x - p.x) > xTol) x = x->pNext;
            y = duplicateVertex(x, bDiscardLeft);
            if (!equalXY(y->pt, p))
            {
                x = y;
                x->pt = p;
                y = duplicateVertex(x, bDiscardLeft);
            }
        }
    };
    place(a1, b1, bRtl1, eps);
    place(a2, b2, bRtl2, bRtl2 ? eps : 1e-10);
    // Crosses the two pairs: the a vertices are linked to each other and the b vertices to each
    // other. In the 0 to 10 and 15 to 6 example this gives 15, 10, 10 on into ring 1, and 0, 10,
    // 10, 6, whose spike fixupPolygon later removes.
    if (!bRtl1 == bDiscardLeft)
    {
        a1->pPrev = a2;
        a2->pNext = a1;
        b1->pNext = b2;
        b2->pPrev = b1;
    }
    else
    {
        a1->pNext = a2;
        a2->pPrev = a1;
        b1->pPrev = b2;
        b2->pNext = b1;
    }
    return true;
}

// Walks the ring until one full lap passes without a removal; pLastOk marks the first vertex kept
// since the last one.
void PolyClip::fixupPolygon(OutPolygon* r)
{
    OutVertex* pLastOk = nullptr;
    r->pBottom = nullptr;
    OutVertex* v = r->pPoints;
    std::size_t budget = 3 * m_nOutVertices + 3;
    for (;;)
    {
        if (budget-- == 0) raiseClipError("Output ring error.");
        // One or two vertices enclose nothing, so the record is emptied and later steps skip it.
        if (v->pPrev == v || v->pPrev == v->pNext)
        {
            r->pPoints = nullptr;
            return;
        }
        // With m_bPreserveCollinear, (5,0) between (0,0) and (10,0) stays, but the tip (10,0) of
        // (0,0),(10,0),(5,0) is not strictly between its neighbours and goes either way.
        if (equalXY(v->pt, v->pNext->pt) || equalXY(v->pt, v->pPrev->pt) ||
            (collinear(v->pPrev->pt, v->pt, v->pNext->pt) &&
             !(m_bPreserveCollinear && strictlyBetween(v->pPrev->pt, v->pt, v->pNext->pt))))
        {
            // A removal gives both neighbours a new neighbour, so the lap starts over, one vertex
            // back.
            pLastOk = nullptr;
            OutVertex* pBefore = v->pPrev;
            pBefore->pNext = v->pNext;
            v->pNext->pPrev = pBefore;
            unlinkOutVertex(v);
            clipRelease(v);
            v = pBefore;
        }
        else if (v == pLastOk)
            break;
        else
        {
            if (!pLastOk) pLastOk = v;
            v = v->pNext;
        }
    }
    // The former entry vertex may have been removed; v is known to be on the ring.
    r->pPoints = v;
}

void PolyClip::splitSelfTouching()
{
    // Indexed with the size read each time, so rings created by a split are themselves examined
    // later.
    for (std::size_t i = 0; i < m_records.size(); ++i)
    {
        OutPolygon* r = m_records[i];
        if (!r->pPoints || r->isOpen) continue;
        OutVertex* v = r->pPoints;
        do
        {
            OutVertex* w = v->pNext;
            std::size_t budget = m_nOutVertices + 1;
            while (w != r->pPoints)
            {
                if (budget-- == 0) raiseClipError("Output ring error.");
                // Neighbours are excluded because cutting between them would leave a ring of a
                // single vertex.
                if (equalXY(v->pt, w->pt) && w->pNext != v && w->pPrev != v)
                {
                    OutVertex* v3 = v->pPrev;
                    OutVertex* w3 = w->pPrev;
                    // Swapping the two pPrev links cuts the ring at the shared point: A, P, B, C,
                    // P', D becomes P, B, C and P', D, A.
                    v->pPrev = w3;
                    w3->pNext = v;
                    w->pPrev = v3;
                    v3->pNext = w;
                    r->pPoints = v;
                    OutPolygon* s = newOutPolygon();
                    s->pPoints = w;
                    renumberRing(s);
                    r = m_records[i];  // the array may have moved
                    settleSplit(r, s, nullptr, false);
                    // Restarts the comparison from v over what remains of the ring, since the
                    // point may be visited more than twice.
                    w = v;
                }
                w = w->pNext;
            }
            v = v->pNext;
        } while (v != r->pPoints);
    }
}

// Works in two passes: the first makes a node for each usable ring, the second links them, because
// a ring's parent may come later in m_records and have no node yet.
void PolyClip::buildResult(PolyTree& tree)
{
    tree.clear();
    for (OutPolygon* r : m_records)
    {
        int n = 0;
        if (r->pPoints)
        {
            OutVertex* v = r->pPoints;
            do
            {
                ++n;
                v = v->pNext;
            } while (v != r->pPoints && std::size_t(n) <= m_nOutVertices);
        }
        // An open path needs two points and a closed ring three; a record with fewer gets no node
        // here.
        if ((r->isOpen && n < 2) || (!r->isOpen && n < 3)) continue;
        // Holes hang under a record of the other kind that still has points.
        if (r->pFirstLeft && !(r->pFirstLeft->isHole != r->isHole && r->pFirstLeft->pPoints))
        {
            OutPolygon* f = r->pFirstLeft;
            std::size_t budget = walkBudget();
            while (f && (f->isHole == r->isHole || !f->pPoints))
            {
                if (budget-- == 0) raiseClipError("First-left chain error.");
                f = f->pFirstLeft;
            }
            r->pFirstLeft = f;
        }
        PolyNode* node = tree.newNode();
        r->pNode = node;
        node->pParent = nullptr;
        node->index = 0;
        // The contour is emitted along pPrev, so its winding is the opposite of the pNext order
        // that ringArea measures.
        OutVertex* v = r->pPoints->pPrev;
        for (int k = 0; k < n; ++k)
        {
            ClipVertex* cv = m_pContext->newVertex(WzGePoint3d(v->pt.x, v->pt.y, v->pt.z));
            // The contour vertex shares the per-vertex data and link of the output vertex, through
            // counted references.
            clipAssign(cv->pData, v->pt.pData);
            clipAssign(cv->pLink, v->pt.pLink);
            node->contour.appendVertex(cv);
            v = v->pPrev;
        }
    }
    for (OutPolygon* r : m_records)
    {
        if (!r->pNode) continue;
        PolyChildLink* l = pools().childLinks.allocate();
        l->pNode = r->pNode;
        if (r->isOpen)
        {
            r->pNode->isOpen = true;
            tree.addChild(l);
        }
        else if (r->pFirstLeft && r->pFirstLeft->pNode)
            r->pFirstLeft->pNode->addChild(l);
        else
            tree.addChild(l);
    }
}
}  // namespace HvClip
