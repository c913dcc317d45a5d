/*
 * Turns a region with holes into convex pieces by working on circular vertex lists in place.
 * Preparation removes repeated points, makes the outer cycle clockwise and the holes
 * counterclockwise, and joins holes to the outer cycle through bridges; a hole that resists has
 * the region split and each part run through a nested Core. Decomposition then casts a ray from a
 * non-convex corner, picks a visible vertex near the first hit and cuts along the diagonal. New
 * pieces are linked behind the current one, so the same loop reaches them later. Hits are kept in
 * one shared list that each search overwrites.
 */
#pragma once
// The convex decomposition shared by the pooled (WzGeTess2) and the counted
// (WzGeTess) front ends. Both keep the same vertex record and contour fields;
// a traits class tells how vertices and contours are made, linked and freed.
// Private to geometry/tess.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/tess/WzGeTessHitList.h"

namespace WzGeTessDetail
{
// These values must equal the k2d, kClockwise and kDegenerate enumerators of both contour classes,
// because the core reads and writes their flags with them.
inline constexpr std::uint32_t kFlag2d = 1;
inline constexpr std::uint32_t kFlagClockwise = 2;
inline constexpr std::uint32_t kFlagDegenerate = 4; // also "unresolved" while decomposing

// Nested part tessellations an unbridgeable hole may start (each splits the
// region once more); past it the hole is left out.
inline constexpr int kMaxSplitDepth = 6;

struct Pt
{
    double x;
    double y;
};
// Positive when b points counterclockwise of a: (1, 0) and (0, 1) give 1.
inline double cross(double ax, double ay, double bx, double by) noexcept { return ax * by - ay * bx; }

// A hole that could not be joined: its points, kept for the split.
struct LooseLoop
{
    // Runs parallel to indices: entry k of both describes the same point.
    std::vector<Pt> pts;
    std::vector<std::int32_t> indices;
};

// Splits the region of `outer` minus `holes` along a line through the first
// hole into parts whose holes open to their boundary. Each part is an outer
// loop followed by its holes; points not among the input get index -1.
// Implemented with the clipper (WzGeTessSplit.cpp).
void splitRegionAtHole(const LooseLoop& outer, const std::vector<LooseLoop>& holes,
                       std::vector<std::vector<LooseLoop>>& parts);
// Counts one region split for an unbridgeable hole (diagnostics).
void countUnbridgedHole() noexcept;

template <class Traits>
class Core
{
public:
    using C = typename Traits::Contour;
    using V = typename Traits::Vertex;

    explicit Core(WzGeTessHitList& hits) : m_hits(hits) {}

    // The whole tessellation of the chain starting at `first` (already copied
    // when the caller asked for a copy). Returns the first contour of the
    // result, or null when the outer contour is degenerate.
    C* run(C* first, int flags, double relTol, int depth = 0)
    {
        m_first = first;
        // The size comes from the outer contour alone. A 30 by 40 box has diagonal 50 and so a
        // default tolerance of 5e-8.
        m_size = boxDiagonal(first);
        m_tol = relTol > 0 ? relTol * m_size : 1e-9 * m_size;
        // A NaN or infinite tolerance becomes 0, which leaves only exact coincidence.
        if (!(m_tol >= 0) || !std::isfinite(m_tol)) m_tol = 0;
        first->tolerance = m_tol;
        if (!(flags & 4))
        {
            if (!prepare(depth)) return nullptr;
        }
        decompose();
        // m_first is still the contour passed in, as the surgery changes its cycle and links but
        // never replaces the object. Callers that hold a reference to it rely on that.
        return m_first;
    }

    // Appends a vertex at the end of c's cycle (before head).
    static V* appendVertex(C* c, std::int32_t index, std::int32_t tag)
    {
        V* v = Traits::newVertex(c);
        v->contour = c;
        v->index = index;
        v->tag = tag;
        if (c->head)
            insertBefore(c->head, v);
        else
        {
            v->next = v->prev = v;
            c->head = v;
        }
        return v;
    }

    // A copy of the chain starting at src: contours with the first one's
    // points and 2D flag, each source's clockwise flag, and every vertex.
    static C* copyChain(C* src)
    {
        // The sources are not modified. Their indices are taken over as they are and from then on
        // refer to the points of src, whichever array a later contour used.
        C* first = nullptr;
        C* last = nullptr;
        for (C* s = src; s; s = Traits::next(s))
        {
            C* c = last ? Traits::newContourAfter(last) : Traits::newStandalone(src);
            c->flags = (src->flags & kFlag2d) | (s->flags & kFlagClockwise);
            if (const V* v = s->head)
            {
                do
                {
                    appendVertex(c, v->index, v->tag);
                    v = v->next;
                } while (v != s->head);
            }
            if (!last) first = c;
            last = c;
        }
        return first;
    }

    // --- point access -----------------------------------------------------
    static Pt pt(const V* v) noexcept
    {
        // The point array and its stride come from the vertex's contour. Code that moves vertices
        // to another contour must therefore update v->contour before the next geometric test.
        const C* c = v->contour;
        const double* p = c->points + std::size_t(v->index) * ((c->flags & kFlag2d) ? 2 : 3);
        return {p[0], p[1]};
    }

    static int countVertices(const C* c, int cap = 0x7fffffff) noexcept
    {
        if (!c->head) return 0;
        int n = 0;
        const V* v = c->head;
        do
        {
            // The cap lets a caller ask for "at least n" without walking a long cycle; mergeHoles
            // does so with 3.
            ++n;
            v = v->next;
        } while (v != c->head && n < cap);
        return n;
    }

    // Negated shoelace area: positive for a clockwise cycle.
    static double signedArea(const C* c) noexcept
    {
        if (!c->head) return 0;
        // Taken about the first vertex: the same sum, without the rounding of
        // large coordinates far from the origin.
        double a = 0;
        const Pt o = pt(c->head);
        const V* v = c->head;
        do
        {
            const Pt p = pt(v), q = pt(v->next);
            // For the counterclockwise unit square from (0, 0) the edges from (1, 0) and (1, 1)
            // add -1 each and the other two 0, so the result is -1.
            a += (p.y - o.y) * (q.x - o.x) - (q.y - o.y) * (p.x - o.x);
            v = v->next;
        } while (v != c->head);
        return 0.5 * a;
    }

    static void reverse(C* c) noexcept
    {
        if (c->head)
        {
            V* v = c->head;
            // A tag belongs to the edge leaving its vertex, so reversal shifts tags by one. With
            // A, B, C tagged 1, 2, 3 for AB, BC, CA, the reversed A leads to C and takes 3, B
            // takes 1 and C takes 2. The last tag is saved first because the loop overwrites it
            // only at the end.
            std::int32_t prevTag = v->prev->tag;
            do
            {
                const std::int32_t t = v->tag;
                v->tag = prevTag;
                prevTag = t;
                V* nx = v->next;
                std::swap(v->next, v->prev);
                v = nx;
            } while (v != c->head);
        }
        // Flipped, not computed, so the flag has to match the cycle before the call.
        c->flags ^= kFlagClockwise;
    }

private:
    // --- helpers ------------------------------------------------------------
    static double boxDiagonal(const C* c) noexcept
    {
        if (!c->head) return 0;
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        const V* v = c->head;
        do
        {
            const Pt p = pt(v);
            x0 = std::min(x0, p.x);
            x1 = std::max(x1, p.x);
            y0 = std::min(y0, p.y);
            y1 = std::max(y1, p.y);
            v = v->next;
        } while (v != c->head);
        const double d = std::hypot(x1 - x0, y1 - y0);
        // Coordinates that are not finite give size 0 here, and with it tolerance 0.
        return std::isfinite(d) ? d : 0;
    }

    // The copy shares the point index but is not linked; the caller has to insert it.
    V* copyOf(C* owner, const V* src, std::int32_t tag)
    {
        V* v = Traits::newVertex(owner);
        v->contour = owner;
        v->index = src->index;
        v->tag = tag;
        return v;
    }
    static void insertBefore(V* pos, V* v) noexcept
    {
        // pos->prev is read twice before it is overwritten. With pos equal to head the new vertex
        // becomes the last of the cycle and head stays.
        v->prev = pos->prev;
        v->next = pos;
        pos->prev->next = v;
        pos->prev = v;
    }
    void removeVertex(C* c, V* v)
    {
        if (v->next == v)
        {
            c->head = nullptr;
        }
        else
        {
            v->prev->next = v->next;
            v->next->prev = v->prev;
            if (c->head == v) c->head = v->next;
        }
        // Has to come last, since the links above are read from v. A removed head passes the role
        // to its successor.
        Traits::deleteVertex(c, v);
    }

    void removeDuplicates(C* c)
    {
        if (!c->head) return;
        const double tol2 = m_tol * m_tol;
        V* v = c->head;
        for (;;)
        {
            V* n = v->next;
            if (n == v)
            {
                removeVertex(c, v); // one vertex left: empty
                return;
            }
            const Pt a = pt(v), b = pt(n);
            const double dx = a.x - b.x, dy = a.y - b.y;
            // Squared lengths are compared, which saves the root. After n is removed, v stays in
            // place and is compared with its new successor, so a run of close points shrinks to
            // its first one.
            if (dx * dx + dy * dy <= tol2)
            {
                // At the closing edge the last vertex goes instead of head, because head marks the
                // end of the walk. If only head remains, it is removed too and the contour is
                // empty.
                if (n == c->head)
                {
                    removeVertex(c, v);
                    if (c->head && c->head->next == c->head) removeVertex(c, c->head);
                    return;
                }
                removeVertex(c, n);
                continue;
            }
            v = n;
            if (v == c->head) return;
        }
    }

    // --- split candidates, hits and targets ---------------------------------
    bool splitCandidate(const V* v, double len, Pt& far) const noexcept
    {
        const Pt p = pt(v->prev), q = pt(v), n = pt(v->next);
        const double e1x = q.x - p.x, e1y = q.y - p.y, e2x = q.x - n.x, e2y = q.y - n.y;
        const double l1 = e1x * e1x + e1y * e1y, l2 = e2x * e2x + e2y * e2y;
        const double tol2 = m_tol * m_tol;
        if (l1 <= tol2 || l2 <= tol2) return false;
        // Sine of the angle between the two edges, both taken towards v. In a clockwise cycle it
        // is positive at a convex corner, 0 at a straight one and negative at a reflex one. For
        // prev (1, 2), v (1, 1), next (2, 1) the edges are (0, -1) and (-1, 0) and u = -1.
        const double u = cross(e1x, e1y, e2x, e2y) / std::sqrt(l1 * l2);
        if (!(u <= 0.1)) return false; // also a NaN turn
        // A small positive sine with edges pointing the same way is a sharp convex spike, not a
        // nearly straight corner, and needs no split.
        if (u > 0 && e1x * e2x + e1y * e2y > 0) return false;
        double dx, dy;
        // At a clearly reflex corner the sum of both edges points into the region; in the example
        // above it is (-1, -1). Near a straight corner the two would almost cancel, so the
        // right-hand normal of the incoming edge is used, which is the inner side of a clockwise
        // cycle.
        if (u < -0.2)
        {
            dx = e1x + e2x;
            dy = e1y + e2y;
        }
        else
        {
            dx = e1y;
            dy = -e1x;
        }
        const double l = std::hypot(dx, dy);
        // A ray that cannot be normalised is no split candidate.
        if (!(l > m_tol) || !std::isfinite(l)) return false;
        // Callers pass 1.1 times the box diagonal as len, so the ray ends beyond the outer
        // contour.
        far = {q.x + dx / l * len, q.y + dy / l * len};
        return true;
    }

    // Hits of the segment from o (index oi, and ai when a second end is
    // skipped too) to d over the scope.
    bool collectHits(Pt o, std::int32_t oi, Pt d, std::int32_t di, C* scope, bool allContours)
    {
        m_hits.clear();
        const double tol = m_tol, tol2 = tol * tol;
        const double minX = std::min(o.x, d.x) - tol, maxX = std::max(o.x, d.x) + tol;
        const double minY = std::min(o.y, d.y) - tol, maxY = std::max(o.y, d.y) + tol;
        const double rx = d.x - o.x, ry = d.y - o.y, rl2 = rx * rx + ry * ry;
        for (C* c = scope; c; c = allContours ? Traits::next(c) : nullptr)
        {
            V* s = c->head;
            if (!s) continue;
            do
            {
                V* e = s->next;
                // The test is on point indices, not on vertices, so the copies that bridges and
                // diagonals make of the same point are skipped as well.
                if (s->index == oi || e->index == oi || s->index == di || e->index == di)
                {
                    s = e;
                    continue;
                }
                const Pt S = pt(s), E = pt(e);
                // Cheap rejection of edges wholly to one side of the segment's box, widened by the
                // tolerance.
                if ((S.x < minX && E.x < minX) || (S.x > maxX && E.x > maxX) || (S.y < minY && E.y < minY) ||
                    (S.y > maxY && E.y > maxY))
                {
                    s = e;
                    continue;
                }
                const double sox = S.x - o.x, soy = S.y - o.y;
                const double c1 = rx * soy - ry * sox;
                // The edge's start lies on the ray's line, so its own position m along the ray is
                // the hit.
                if (c1 * c1 <= tol2)
                {
                    const double m = (rx * sox + ry * soy) / rl2;
                    if ((m < 0 && m * m * rl2 <= tol2) || (m >= 0 && m < 1 && (1 - m) * (1 - m) * rl2 > tol2))
                        m_hits.push(s, m);
                }
                else
                {
                    const double ex = E.x - S.x, ey = E.y - S.y;
                    const double c2 = ex * ry - ey * rx;
                    if (c2 * c2 > tol2)
                    {
                        const double sp = c1 / c2, el2 = ex * ex + ey * ey;
                        // The range is half open: the start of an edge counts and its end, within
                        // the tolerance, does not. A ray through a vertex shared by two edges
                        // therefore gives one hit, not two.
                        const bool sOk = (sp < 0 && sp * sp * el2 <= tol2) ||
                                         (sp >= 0 && sp < 1 && (1 - sp) * (1 - sp) * el2 > tol2);
                        if (sOk)
                        {
                            // sp runs along the edge and r along the ray. For a ray from (0, 0) to
                            // (10, 0) and an edge from (4, -1) to (4, 3), c1 = -10 and c2 = -40,
                            // so sp = 0.25 and r = -16 / -40 = 0.4, the point x = 4.
                            const double r = (soy * ex - ey * sox) / c2;
                            if ((r < 0 && r * r * rl2 <= tol2) || (r >= 0 && r < 1 && (1 - r) * (1 - r) * rl2 > tol2))
                                m_hits.push(s, r);
                        }
                    }
                }
                s = e;
            } while (s != c->head);
        }
        // findTarget takes entry 0 as the nearest hit, so the list must be ordered before anyone
        // reads it.
        m_hits.sortByParameter();
        return !m_hits.empty();
    }

    static bool insideAngle(const V* a, Pt b) noexcept
    {
        const Pt q = pt(a), pp = pt(a->prev), pn = pt(a->next);
        const double px = pp.x - q.x, py = pp.y - q.y, nx = pn.x - q.x, ny = pn.y - q.y;
        const double xx = b.x - q.x, xy = b.y - q.y;
        // At a reflex corner of a clockwise cycle, being inside either edge is enough; at a convex
        // one b must be inside both. The comparisons are strict, so a point along one of the edges
        // of a convex corner is not inside.
        if (cross(px, py, nx, ny) < 0) return cross(xx, xy, px, py) < 0 || cross(nx, ny, xx, xy) < 0;
        return cross(xx, xy, px, py) < 0 && cross(nx, ny, xx, xy) < 0;
    }

    // Expects m_hits filled for a ray from v. It takes the nearest hit edge, chooses an end that v
    // can see, and tests the way to that end; if something blocks it, the new hits replace the old
    // and the search goes on from them.
    V* findTarget(V* v, C* scope, bool allContours, bool sameContourStop)
    {
        const Pt pv = pt(v);
        double f = 1e300;
        // Each round either ends or moves to a strictly nearer vertex, except
        // when rounding repeats a distance: a budget bounds that.
        for (int round = 0; round < 4096; ++round)
        {
            if (m_hits.empty()) return nullptr;
            V* s = static_cast<V*>(m_hits.vertexAt(0));
            V* e = s->next;
            // While holes are joined, a first hit on v's own contour cannot lead to a bridge.
            if (sameContourStop && s->contour == v->contour) return nullptr;
            const Pt ps = pt(s), pe = pt(e);
            // An end next to v is ruled out because the two already share an edge. The angle is
            // checked from both sides, since a diagonal has to leave v and arrive at the target
            // through the interior.
            const bool sValid = s->prev != v && insideAngle(v, ps) && insideAngle(s, pv);
            const bool eValid = e->next != v && insideAngle(v, pe) && insideAngle(e, pv);
            if (!sValid && !eValid)
            {
                if (m_hits.size() >= 2)
                {
                    const V* s2 = static_cast<const V*>(m_hits.vertexAt(1));
                    // The second hit is the same edge run the other way, as the two sides of a
                    // bridge or diagonal are. Dropping the first lets its twin, with other
                    // vertices and other angles, be tried.
                    if (s2->index == e->index && s2->next->index == s->index)
                    {
                        m_hits.removeFirst();
                        continue;
                    }
                }
                return nullptr;
            }
            const double g = (ps.x - pv.x) * (ps.x - pv.x) + (ps.y - pv.y) * (ps.y - pv.y);
            const double h = (pe.x - pv.x) * (pe.x - pv.x) + (pe.y - pv.y) * (pe.y - pv.y);
            V* t;
            double d2;
            if (sValid && (!eValid || g < h))
            {
                t = s;
                d2 = g;
            }
            else
            {
                t = e;
                d2 = h;
            }
            // Gives up when the candidate is farther than the last one, or when its squared
            // distance is within m_tol of 0.
            if (d2 > f || (d2 >= -m_tol && d2 <= m_tol)) return nullptr;
            // No hits on the way means that t is visible. Otherwise m_hits now describes the
            // shorter segment, which the next round starts from.
            if (!collectHits(pv, v->index, pt(t), t->index, scope, allContours)) return t;
            f = d2;
        }
        return nullptr;
    }

    // --- surgery ------------------------------------------------------------
    void bridge(C* c, V* a, C* h, V* b)
    {
        // The joined cycle comes to a2, crosses to b, goes round h to b2 and returns to a. a and b
        // keep the tags of their outgoing edges, while the two sides of the bridge carry 0.
        V* a2 = copyOf(c, a, 0);
        V* b2 = copyOf(c, b, 0);
        insertBefore(a, a2);
        insertBefore(b, b2);
        V* v = b;
        do
        {
            v->contour = c;
            v = v->next;
        } while (v != b2);
        a2->next = b;
        b->prev = a2;
        b2->next = a;
        a->prev = b2;
        // The vertices now belong to c. h must be empty before it is unlinked, because a counted
        // contour deletes its remaining cycle when released.
        h->head = nullptr;
    }

    void splitDiagonal(C* q, V* s, V* t)
    {
        // For a cycle s, A, t, B the copies turn it into s, A, t2 in q and t, B, s2 in the new
        // contour. The closing edges t2 to s and s2 to t are the two sides of the diagonal and
        // carry tag 0.
        V* s2 = copyOf(q, s, 0);
        V* t2 = copyOf(q, t, 0);
        insertBefore(s, s2);
        insertBefore(t, t2);
        t2->next = s;
        s->prev = t2;
        s2->next = t;
        t->prev = s2;
        q->head = s;
        // Placed directly behind q, where the loop in decompose finds it after finishing q.
        C* n = Traits::newContourAfter(q);
        n->head = t;
        V* v = t;
        do
        {
            v->contour = n;
            v = v->next;
        } while (v != t);
    }

    // Last resort for a cycle that touches itself: finds a vertex lying on an edge away from it,
    // within 1e-10, and pinches the cycle there into two. No diagonal is added, since the parts
    // meet in that point.
    bool splitAtTouch(C* q)
    {
        V* p = q->head;
        do
        {
            const Pt P = pt(p);
            V* stop = p->prev;
            for (V* a = p->next->next; a != stop && a != p; a = a->next)
            {
                V* b = a->next;
                const Pt A = pt(a), B = pt(b);
                const double dx = B.x - A.x, dy = B.y - A.y, l2 = dx * dx + dy * dy;
                // Parameter of the nearest point on the edge. From (0, 0) to (4, 0) with P = (1,
                // 0) it is 0.25, so P gets a copy; at 1 it coincides with b, which then serves as
                // the second vertex. An edge of practically no length counts as its start point.
                double t = l2 > 1e-20 ? ((P.x - A.x) * dx + (P.y - A.y) * dy) / l2 : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double cx = A.x + t * dx - P.x, cy = A.y + t * dy - P.y;
                if (cx * cx + cy * cy > 1e-20) continue;
                q->flags &= ~kFlagDegenerate;
                V* p2 = b;
                if (std::fabs(t - 1) > 1e-10)
                {
                    // The piece from p to b is still the edge a->b: it keeps a's tag.
                    p2 = copyOf(q, p, a->tag);
                    insertBefore(b, p2);
                }
                V* pp = p->prev;
                // q keeps the way from p2 round to pp, and the new contour takes p round to a. a
                // keeps its tag, as a to p is still part of its old edge.
                pp->next = p2;
                p2->prev = pp;
                a->next = p;
                p->prev = a;
                q->head = pp;
                C* n = Traits::newContourAfter(q);
                n->head = p;
                V* v = p;
                do
                {
                    v->contour = n;
                    v = v->next;
                } while (v != p);
                return true;
            }
            p = p->next;
        } while (p != q->head);
        return false;
    }

    LooseLoop gather(const C* c) const
    {
        LooseLoop l;
        const V* v = c->head;
        if (!v) return l;
        do
        {
            l.pts.push_back(pt(v));
            l.indices.push_back(v->index);
            v = v->next;
        } while (v != c->head);
        return l;
    }

    // --- preparation ----------------------------------------------------------
    bool prepare(int depth)
    {
        for (C* c = m_first; c; c = Traits::next(c)) removeDuplicates(c);
        const double a = signedArea(m_first);
        // Written as a negated comparison so that a NaN area also counts as degenerate. run then
        // returns null.
        if (!(std::fabs(a) > m_tol))
        {
            m_first->flags |= kFlagDegenerate;
            return false;
        }
        // The flag is set from the measured area before reverse, which only toggles it. Any value
        // supplied by the caller is replaced.
        if (a >= 0)
            m_first->flags |= kFlagClockwise;
        else
            m_first->flags &= ~kFlagClockwise;
        if (!(m_first->flags & kFlagClockwise)) reverse(m_first);
        for (C* h = Traits::next(m_first); h; h = Traits::next(h))
        {
            const double ha = signedArea(h);
            if (ha != 0)
            {
                if (ha >= 0)
                    h->flags |= kFlagClockwise;
                else
                    h->flags &= ~kFlagClockwise;
            }
            else
            {
                h->flags |= kFlagDegenerate;
            }
            // Holes end up counterclockwise and the outer cycle clockwise, so the region lies to
            // the right of every edge. splitCandidate, insideAngle and bridge depend on this.
            if (h->flags & kFlagClockwise) reverse(h);
        }
        std::vector<LooseLoop> loose;
        mergeHoles(loose);
        if (!loose.empty()) splitForLooseHoles(loose, depth);
        return true;
    }

    // Tries the corners of the hole from `from` up to, but not including, `until`; equal arguments
    // mean the full cycle. The ray is tested against the outer contour and all holes, and is used
    // only if it meets another contour first.
    bool tryJoin(C* hole, V* from, V* until)
    {
        const double len = 1.1 * m_size;
        V* v = from;
        do
        {
            Pt far;
            if (splitCandidate(v, len, far) && collectHits(pt(v), v->index, far, v->index, m_first, true) &&
                static_cast<V*>(m_hits.vertexAt(0))->contour != hole)
            {
                V* t = findTarget(v, m_first, true, true);
                if (t)
                {
                    // A target on the outer contour absorbs the hole. A target on another hole
                    // merges that one into this hole, which stays in the chain and is tried again
                    // by mergeHoles.
                    if (t->contour == m_first)
                    {
                        bridge(m_first, t, hole, v);
                        unlink(hole);
                    }
                    else
                    {
                        C* other = t->contour;
                        bridge(hole, v, other, t);
                        unlink(other);
                    }
                    return true;
                }
            }
            v = v->next;
        } while (v != until);
        return false;
    }

    void unlink(C* c)
    {
        for (C* p = m_first; p; p = Traits::next(p))
            if (Traits::next(p) == c)
            {
                Traits::unlinkAfter(p);
                return;
            }
    }

    void mergeHoles(std::vector<LooseLoop>& loose)
    {
        // Each round handles the contour right after m_first and takes one contour out of the
        // chain, which is why the loop ends.
        while (C* hole = Traits::next(m_first))
        {
            if (countVertices(hole, 3) < 3)
            {
                unlink(hole);
                continue;
            }
            if (tryJoin(hole, hole->head, hole->head)) continue;
            int i = 1;
            // Reads what the last collectHits call left in m_hits, so no other search may come
            // between. Entry 0 counts without a test; an odd total leads to a second attempt with
            // the hole reversed.
            for (std::size_t k = 1; k < m_hits.size(); ++k)
                if (static_cast<V*>(m_hits.vertexAt(k))->contour == hole) ++i;
            if (i % 2 != 0)
            {
                reverse(hole);
                if (tryJoin(hole, hole->head->next, hole->head)) continue;
            }
            // Not joinable: leaving it out would fill it. Keep its outline for
            // splitting the region through it.
            if (std::fabs(signedArea(hole)) > m_tol) loose.push_back(gather(hole));
            unlink(hole);
        }
    }

    void splitForLooseHoles(std::vector<LooseLoop>& loose, int depth)
    {
        if (depth >= kMaxSplitDepth) return;
        countUnbridgedHole();
        // Holes joined so far are already part of this cycle, so the split deals only with those
        // in loose.
        const LooseLoop outer = gather(m_first);
        std::vector<std::vector<LooseLoop>> parts;
        splitRegionAtHole(outer, loose, parts);
        // Points: the caller's (in 2D) followed by the new crossing points.
        std::size_t extra = 0;
        for (const auto& part : parts)
            for (const auto& loop : part)
                for (std::int32_t ix : loop.indices) extra += ix < 0;
        const std::size_t count = std::size_t(m_first->pointCount);
        if (count + extra > 0x7fffffffu) return;
        // Has to precede the contours made below: with counted contours m_first now holds this
        // array, and newStandalone passes it on, so it lives as long as a piece refers to it.
        double* ext = Traits::newPoints(m_first, 2 * (count + extra));
        const bool is2d = m_first->flags & kFlag2d;
        for (std::size_t i = 0; i < count; ++i)
        {
            const double* p = m_first->points + i * (is2d ? 2 : 3);
            ext[2 * i] = p[0];
            ext[2 * i + 1] = p[1];
        }
        // Caller indices keep their meaning and new points follow. With 8 points and 2 crossings
        // ext has 20 doubles; the first crossing gets index 8 and is stored at ext[16] and
        // ext[17].
        std::int32_t nextIndex = std::int32_t(count);
        C* old = m_first;
        C* tail = nullptr;
        C* newFirst = nullptr;
        for (const auto& part : parts)
        {
            C* partFirst = nullptr;
            C* prev = nullptr;
            for (const auto& loop : part)
            {
                C* c = prev ? Traits::newContourAfter(prev) : Traits::newStandalone(old);
                c->points = ext;
                c->pointCount = std::int32_t(count + extra);
                c->flags = kFlag2d;
                c->tolerance = 0;
                for (std::size_t k = 0; k < loop.pts.size(); ++k)
                {
                    std::int32_t ix = loop.indices[k];
                    if (ix < 0)
                    {
                        ix = nextIndex++;
                        ext[2 * std::size_t(ix)] = loop.pts[k].x;
                        ext[2 * std::size_t(ix) + 1] = loop.pts[k].y;
                    }
                    // Parts carry tag 0 throughout, also on edges that come from the caller's
                    // outline.
                    appendVertex(c, ix, 0);
                }
                if (!prev) partFirst = c;
                prev = c;
            }
            if (!partFirst) continue;
            // The nested run can use the same hit list, as this level reads no hits from before
            // the split. It derives its own tolerance from the size of the part.
            Core sub(m_hits);
            C* res = sub.run(partFirst, 0, -1, depth + 1);
            if (!res)
            {
                Traits::releaseStandalone(partFirst);
                continue;
            }
            if (!newFirst)
                newFirst = res; // spliced into `old` below
            else
                Traits::appendChain(tail, res);
            tail = res;
            while (Traits::next(tail)) tail = Traits::next(tail);
        }
        // The outer contour takes the first part's first piece; the other
        // pieces follow it.
        Traits::clearCycle(old);
        // If no part has any area, m_first stays with an empty cycle, which decompose passes over.
        if (!newFirst) return;
        // (A nested split may have given the part's pieces points of their own.)
        old->points = newFirst->points;
        old->pointCount = newFirst->pointCount;
        old->flags = newFirst->flags;
        old->head = newFirst->head;
        // The cycle now belongs to m_first. takeOverRest may release newFirst, which must not
        // delete these vertices.
        newFirst->head = nullptr;
        if (old->head)
        {
            V* v = old->head;
            do
            {
                v->contour = old;
                v = v->next;
            } while (v != old->head);
        }
        Traits::takeOverRest(old, newFirst, tail);
    }

    // --- decomposition -------------------------------------------------------
    void decompose()
    {
        const double len = 1.1 * m_size;
        // Every split adds two vertices and one piece; a proper decomposition
        // needs fewer splits than vertices. The budget keeps rounding from
        // looping.
        std::int64_t budget = 64;
        for (C* c = m_first; c; c = Traits::next(c)) budget += 4 * std::int64_t(countVertices(c));
        // Pieces created on the way are linked behind q, so this loop visits them too and gives
        // them the tolerance. The budget is shared by the whole chain, so once it is used up the
        // remaining cycles stay as they are.
        for (C* q = m_first; q; q = Traits::next(q))
        {
            q->tolerance = m_first->tolerance;
            while (budget-- > 0)
            {
                V* h = q->head;
                // Cycles of three vertices or fewer cannot be split further.
                if (!h || h->prev == h->next || h->prev == h->next->next) break;
                q->flags &= ~kFlagDegenerate;
                bool split = false;
                V* s = h;
                do
                {
                    Pt far;
                    if (splitCandidate(s, len, far))
                    {
                        // Marks the cycle as unresolved as soon as a corner needs a split, and a
                        // diagonal clears the mark. If it is still set after the scan,
                        // splitAtTouch is tried; when that fails too, the piece keeps the flag.
                        q->flags |= kFlagDegenerate;
                        if (collectHits(pt(s), s->index, far, s->index, q, false))
                        {
                            if (V* t = findTarget(s, q, false, false))
                            {
                                q->flags &= ~kFlagDegenerate;
                                splitDiagonal(q, s, t);
                                split = true;
                                break;
                            }
                        }
                    }
                    s = s->next;
                } while (s != q->head);
                // The cycle has changed and head has moved to s, so the scan starts afresh on what
                // is left in q.
                if (split) continue;
                if (!(q->flags & kFlagDegenerate)) break;
                if (!splitAtTouch(q)) break;
            }
        }
    }

    // Owned by the caller and overwritten by every collectHits call, including those of nested
    // runs.
    WzGeTessHitList& m_hits;
    C* m_first = nullptr;
    double m_size = 0;
    double m_tol = 0;
};

} // namespace WzGeTessDetail
