// Registration of the seam crossings of a face's loops.

#include "modeler/brep_render/tess/loops/wrSeamContextImpl.h"

#include <cmath>

#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "runtime/errors/WzError.h"

// Cuts a face's loops where they jump across the seams of a closed surface and stitches the pieces
// back into loops closed in the parameter plane. registerSeamCrossings puts an exit and an entry
// node into the chain at a jump and records both on opposite sides. addDomainCorners then adds the
// corners that lie inside the face, and assembleSeamLoops alternates between walking a loop to its
// next crossing and walking a side to that crossing's partner. The crossing lists, the ids per
// loop point and the corner nodes are shared state, so cutting comes before corners and corners
// before assembly.
wrSeamContext::wrSeamContext(stEdgePool* pEdgePool, stNodePool& pool, wrSurface& s, WzArray<WzGePoint3d>& pts)
    : edgePool(pEdgePool), nodePool(&pool), surface(&s), points(&pts)
{
    wrLoopRepair::makeSurfaceDomain(s, domain);
    // A side gets a bound only when both ends of its direction are finite; reverseCrossings passes
    // over sides without one.
    if (std::isfinite(domain.vMin) && std::isfinite(domain.vMax))
    {
        topSide.setBound(domain.vMax);
        bottomSide.setBound(domain.vMin);
    }
    if (std::isfinite(domain.uMin) && std::isfinite(domain.uMax))
    {
        rightSide.setBound(domain.uMax);
        leftSide.setBound(domain.uMin);
    }
    vJump = s.seamJumpV();
    uJump = s.seamJumpU();
}

wrSideCrossings& wrSeamContext::side(int s)
{
    switch (s)
    {
    case kTop: return topSide;
    case kRight: return rightSide;
    case kBottom: return bottomSide;
    case kLeft: return leftSide;
    default: throw WzError_InvalidIndex();
    }
}

// The ids run parallel to loop.nodes, with -1 where a point has no crossing, so an insertion into
// one list has to be repeated in the other; walkLoopToCrossing gives up on a loop whose two
// lengths differ. On false the loop keeps the nodes inserted so far.
bool wrSeamContext::registerSeamCrossings(wrFaceTess& face, std::uint32_t i)
{
    stLoop& loop = face.loops[i];
    if (crossingIds.size() <= i) crossingIds.resize(i + 1);
    std::vector<std::int32_t>& ids = crossingIds[i];
    ids.assign(loop.nodes.length(), -1);
    if (loop.nodes.length() <= 1) return true;
    for (int s = kTop; s <= kLeft; ++s) side(s).markLength();
    const SurfaceDomain& d = domain;
    const auto coord = [](const stNode* n, int c) { return c == 0 ? n->u : n->v; };
    for (std::uint32_t q = 0; q < loop.nodes.length();)
    {
        const std::uint32_t len = loop.nodes.length();
        const std::uint32_t s = q + 1 == len ? 0 : q + 1;
        stNode* v = loop.nodes[q];
        stNode* w = loop.nodes[s];
        // In a closed direction a step longer than the limit is read as passing the seam. With u
        // from 0 to 6.28 and a limit of 3.14, a step from 6.2 to 0.1 is a jump of 6.1 and gets
        // cut.
        const bool ju = d.closedU && std::fabs(v->u - w->u) > uJump;
        const bool jv = d.closedV && std::fabs(v->v - w->v) > vJump;
        if (!ju && !jv)
        {
            ++q;
            continue;
        }
        if (d.planeOrNurbs)
        {
            const int cv = wrLoopRepair::classifyDomainPoint(d, v->point(), 1e-6);
            const int cw = wrLoopRepair::classifyDomainPoint(d, w->point(), 1e-6);
            // Classes 2 and 3 lie on a pole, where a parameter can change while the surface point
            // stands still, so a step between two such points is not cut.
            if ((cv == 2 || cv == 3) && (cw == 2 || cw == 3))
            {
                ++q;
                continue;
            }
        }
        // The flag makes assembleSeamLoops drop this loop at its end, and keeps addDomainCorners
        // from laying a loop round the whole domain.
        loop.flag = 1;
        if (ju && jv)
        {
            ++q;
            continue;
        }
        // c: the coordinate across the sides crossed, a: the one along them.
        const int c = ju ? 0 : 1;
        const int a = 1 - c;
        int exitSide, entrySide;
        std::int32_t direction;
        // The signs for u and v are opposed because larger v lies to the left of a path going
        // right, while larger u lies to the right of a path going up. That way one sign stands for
        // the same flank of the loop on all four sides.
        if (ju)
        {
            const bool toLeft = v->u > w->u;
            exitSide = toLeft ? kRight : kLeft;
            entrySide = toLeft ? kLeft : kRight;
            direction = toLeft ? -1 : 1;
        }
        else
        {
            const bool toBottom = v->v > w->v;
            exitSide = toBottom ? kTop : kBottom;
            entrySide = toBottom ? kBottom : kTop;
            direction = toBottom ? 1 : -1;
        }
        const double exitValue = c == 0 ? (exitSide == kRight ? d.uMax : d.uMin) : (exitSide == kTop ? d.vMax : d.vMin);
        const double entryValue =
            c == 0 ? (entrySide == kRight ? d.uMax : d.uMin) : (entrySide == kTop ? d.vMax : d.vMin);
        const bool vOnExit = std::fabs(coord(v, c) - exitValue) <= 1e-10;
        const bool wOnEntry = std::fabs(coord(w, c) - entryValue) <= 1e-10;
        // Exit and entry should meet at the same height on the seam, so an end that already lies
        // on its side decides it. For V (6.2, 1.0) and W (0.1, 1.4), both off the sides, the two
        // new nodes take the mean, 1.2.
        const double along = wOnEntry ? coord(w, a) : (vOnExit ? coord(v, a) : (coord(v, a) + coord(w, a)) / 2);
        const double alongIn = vOnExit ? coord(v, a) : (wOnEntry ? coord(w, a) : (coord(v, a) + coord(w, a)) / 2);
        const auto makeNode = [&](double across, double at) {
            stNode* n = nodePool->allocate();
            (c == 0 ? n->u : n->v) = across;
            (c == 0 ? n->v : n->u) = at;
            n->vertexIndex = kNoVertex;
            return n;
        };
        std::uint32_t exitIdx = q;
        // A node already on the side serves as the exit itself, unless it carries a crossing from
        // the cut before: ids has room for one id per point, so a second node is then inserted
        // behind it.
        if (!(vOnExit && ids[q] == -1))
        {
            exitIdx = q + 1;
            loop.nodes.insertAt(exitIdx, makeNode(exitValue, along));
            ids.insert(ids.begin() + std::ptrdiff_t(exitIdx), -1);
        }
        stNode* exitNode = loop.nodes[exitIdx];
        // The sign of pointRef tells the walking direction: entries store the index and are walked
        // forward, exits store its complement and are walked backward. Index 5 becomes -6, and
        // index 0 becomes -1, which a plain minus sign could not tell from an entry.
        const std::int32_t exitId =
            side(exitSide).append(coord(exitNode, a), direction, std::int32_t(i), ~std::int32_t(exitIdx), exitNode);
        if (exitId < 0) return false;
        ids[exitIdx] = exitId;
        const std::uint32_t n2 = loop.nodes.length();
        std::uint32_t wIdx = exitIdx + 1 == n2 ? 0 : exitIdx + 1;
        std::uint32_t entryIdx = wIdx;
        // Indices recorded in earlier crossings must stay valid, so nodes go in only behind them.
        // An insertion at index 0 would shift them all, while the end of the chain is the same
        // place on the closed loop.
        if (!(wOnEntry && ids[wIdx] == -1))
        {
            // Before W; before index 0 is the end of the chain.
            entryIdx = wIdx == 0 ? n2 : wIdx;
            loop.nodes.insertAt(entryIdx, makeNode(entryValue, alongIn));
            ids.insert(ids.begin() + std::ptrdiff_t(entryIdx), -1);
        }
        stNode* entryNode = loop.nodes[entryIdx];
        const std::int32_t entryId =
            side(entrySide).append(coord(entryNode, a), direction, std::int32_t(i), std::int32_t(entryIdx), entryNode);
        if (entryId < 0) return false;
        ids[entryIdx] = entryId;
        if (edgePool)
        {
            stEdge* twin = edgePool->allocate();
            twin->set(exitNode, entryNode, 0);
            exitNode->addLink(twin);
            entryNode->addLink(twin);
        }
        if (entryIdx <= exitIdx) break; // the cut wrapped past the chain's end
        // Resuming at the entry node tests its own step as well, so a loop that leaves the domain
        // again at once is cut there too.
        q = entryIdx;
    }
    return true;
}

void wrSeamContext::reverseCrossings()
{
    for (int s : {kTop, kBottom, kRight, kLeft})
        if (side(s).bounded) side(s).flipDirectionsFrom(0);
}

void wrSeamContext::sortSides()
{
    rightSide.repairAlternation();
    leftSide.repairAlternation();
    topSide.repairAlternation();
    bottomSide.repairAlternation();
}

wrSideCrossing* wrSeamContext::findCrossing(std::int32_t id)
{
    // The thousands of an id are its side: 2003 / 1000 gives 2, kRight. The pointer returned names
    // a slot of the list, where a later sort may put another crossing.
    const int s = id / std::int32_t(wrSideCrossings::kMaxCrossings);
    if (s < kTop || s > kLeft) return nullptr;
    wrSideCrossings& list = side(s);
    for (std::uint32_t k = 0; k < list.crossings.length(); ++k)
        if (list.crossings[k].id == id) return &list.crossings[k];
    return nullptr;
}

namespace
{
// Corners 0 (uMin, vMin), 1 (uMax, vMin), 2 (uMin, vMax), 3 (uMax, vMax).
WzGePoint2d cornerPoint(const SurfaceDomain& d, int k)
{
    return WzGePoint2d((k & 1) ? d.uMax : d.uMin, (k & 2) ? d.vMax : d.vMin);
}
} // namespace

// Each corner is made once and then reused, so polesShare counts only in the call that makes it.
stNode* wrSeamContext::cornerNode(int k, bool polesShare)
{
    if (m_corners[k]) return m_corners[k];
    const SurfaceDomain& d = domain;
    stNode* n = nodePool->allocate();
    const WzGePoint2d p = cornerPoint(d, k);
    n->u = p.x;
    n->v = p.y;
    // Corners that are one surface point share their vertex index.
    std::vector<int> same;
    // Flipping bit 0 of k gives the corner at the other end in u, flipping bit 1 the one in v:
    // from corner 1, k ^ 2 is corner 3.
    if (d.closedU) same.push_back(k ^ 1);
    if (d.closedV) same.push_back(k ^ 2);
    if (d.closedU && d.closedV) same.push_back(k ^ 3);
    if (polesShare)
    {
        // At a pole a whole side of the rectangle is one surface point, so both its corners take
        // one index; with poleVMin these are corners 0 and 1.
        if (((k & 1) == 0 && d.poleUMin) || ((k & 1) && d.poleUMax)) same.push_back(k ^ 2);
        if (((k & 2) == 0 && d.poleVMin) || ((k & 2) && d.poleVMax)) same.push_back(k ^ 1);
    }
    for (int o : same)
        if (m_corners[o] && m_corners[o]->vertexIndex != kNoVertex) n->vertexIndex = m_corners[o]->vertexIndex;
    if (n->vertexIndex == kNoVertex)
    {
        WzGePoint3d x;
        evalSurfacePoint(x, surface->geSurface(), p);
        n->vertexIndex = appendPoint(*points, x);
    }
    if (edgePool)
    {
        for (int o : {k ^ 1, k ^ 2})
        {
            // Only corners facing each other across a seam get a twin edge, not those that merely
            // meet at a pole. Whichever of the two is made second creates it, so there is one edge
            // per pair.
            const bool twin = (o == (k ^ 1) && d.closedU) || (o == (k ^ 2) && d.closedV);
            if (!twin || !m_corners[o]) continue;
            stEdge* e = edgePool->createEdgeBetween(n, m_corners[o], 0);
            n->addLink(e);
            m_corners[o]->addLink(e);
        }
    }
    m_corners[k] = n;
    return n;
}

bool wrSeamContext::addDomainCorners(wrFaceTess& face)
{
    const SurfaceDomain& d = domain;
    const bool uSpecial = d.closedU || (!d.planeOrNurbs && (d.poleUMin || d.poleUMax));
    const bool vSpecial = d.closedV || (!d.planeOrNurbs && (d.poleVMin || d.poleVMax));
    if (uSpecial)
    {
        std::vector<int> wanted;
        // A side that does not start with +1 is inside the face from its low end on. If the right
        // side holds a single -1 at 0.3, corners 0 and 1 are wanted, and corner 1 then supplies
        // the +1 at vMin. The choice is finished before anything is appended, as new corners would
        // change the answers.
        if (vSpecial && !rightSide.isEmpty())
        {
            if (!rightSide.firstDirectionIsPlus()) wanted.insert(wanted.end(), {0, 1});
            if (!rightSide.lastDirectionIsMinus()) wanted.insert(wanted.end(), {2, 3});
        }
        if (!topSide.isEmpty())
        {
            if (!topSide.firstDirectionIsPlus()) wanted.insert(wanted.end(), {2, 0});
            if (!topSide.lastDirectionIsMinus()) wanted.insert(wanted.end(), {3, 1});
        }
        for (int k : wanted)
        {
            stNode* n = cornerNode(k, true);
            // A corner opens an interval with +1 at the low end of a side and closes one with -1
            // at the high end. The loop index -1 marks it as a corner, from which no walk starts.
            const bool ok = [&] {
                switch (k)
                {
                case 1: return rightSide.append(d.vMin, 1, -1, -1, n) >= 0 && bottomSide.append(d.uMax, -1, -1, -1, n) >= 0;
                case 0: return leftSide.append(d.vMin, 1, -1, -1, n) >= 0 && bottomSide.append(d.uMin, 1, -1, -1, n) >= 0;
                case 2: return leftSide.append(d.vMax, -1, -1, -1, n) >= 0 && topSide.append(d.uMin, 1, -1, -1, n) >= 0;
                default: return rightSide.append(d.vMax, -1, -1, -1, n) >= 0 && topSide.append(d.uMax, -1, -1, -1, n) >= 0;
                }
            }();
            if (!ok) return false;
        }
        bool cutOrClockwise = false;
        for (const stLoop& l : face.loops)
            if (l.flag != 0 || (l.kind & stLoop::kClockwise)) cutOrClockwise = true;
        if (!cutOrClockwise)
        {
            // The face covers the whole domain: one loop round its corners.
            stNode* c3 = cornerNode(3, false);
            stNode* c2 = cornerNode(2, false);
            stNode* c0 = cornerNode(0, false);
            stNode* c1 = cornerNode(1, false);
            stLoop& whole = face.appendLoop();
            // Left along the top, down, right along the bottom and up again: counterclockwise,
            // with the first node repeated at the end.
            for (stNode* n : {c3, c2, c0, c1, c3}) whole.nodes.append(n);
            whole.kind = 10;
            whole.flag = 0;
            // The box taken before (of loops that are gone or had no points)
            // would give the grid's crossing budget and the refinement a
            // domain of nothing: billions of lines over the whole loop.
            face.resetParameterBox();
        }
    }
    const auto plusMinus = [](wrSideCrossings& s) {
        return s.isEmpty() || (s.firstDirectionIsPlus() && s.lastDirectionIsMinus());
    };
    if (uSpecial && !vSpecial) return plusMinus(rightSide) && plusMinus(leftSide);
    if (vSpecial && !uSpecial) return plusMinus(topSide) && plusMinus(bottomSide);
    if (uSpecial && vSpecial)
    {
        // Opposite sides have to agree on which of their ends lie inside the face; an empty side
        // is not compared.
        if (!rightSide.isEmpty() && !leftSide.isEmpty() &&
            (rightSide.firstDirectionIsPlus() != leftSide.firstDirectionIsPlus() ||
             rightSide.lastDirectionIsMinus() != leftSide.lastDirectionIsMinus()))
            return false;
        if (!topSide.isEmpty() && !bottomSide.isEmpty() &&
            (topSide.firstDirectionIsPlus() != bottomSide.firstDirectionIsPlus() ||
             topSide.lastDirectionIsMinus() != bottomSide.lastDirectionIsMinus()))
            return false;
    }
    return true;
}

namespace
{
void removeBoundaryEdge(stNode* a, stNode* b)
{
    if (stEdge* e = a->findFanEdge(b))
    {
        a->removeFanEdge(e);
        b->removeFanEdge(e);
        e->removed = true;
    }
}
} // namespace

// Appends the loop's points from crossing c up to the next point that has a crossing, and returns
// that crossing's id, or -1 on failure. When triangulating, it also keeps consecutive points of
// the output joined by fan edges.
std::int32_t wrSeamContext::walkLoopToCrossing(wrFaceTess& face, const wrSideCrossing& c, stLoop& out,
                                               bool triangulate)
{
    if (c.loopIndex < 0 || std::uint32_t(c.loopIndex) >= face.loops.length() ||
        std::size_t(c.loopIndex) >= crossingIds.size())
        return -1;
    stLoop& loop = face.loops[std::uint32_t(c.loopIndex)];
    const std::vector<std::int32_t>& ids = crossingIds[std::size_t(c.loopIndex)];
    const std::int64_t n = loop.nodes.length();
    if (n == 0 || std::int64_t(ids.size()) != n) return -1;
    const int dir = c.pointRef >= 0 ? 1 : -1;
    const std::int64_t start = c.pointRef >= 0 ? c.pointRef : ~c.pointRef;
    if (start >= n) return -1;
    const auto at = [&](std::int64_t k) { return loop.nodes[std::uint32_t(((k % n) + n) % n)]; };
    // The neighbour behind the start is the node across the seam; a boundary edge to it would span
    // the whole domain.
    if (triangulate) removeBoundaryEdge(at(start), at(start - dir));
    for (std::int64_t k = start;; k += dir)
    {
        // If no point carried an id, the indices would wrap round for ever; the budget ends such a
        // walk.
        if (!spendStep()) return -1;
        stNode* node = at(k);
        const std::uint32_t len = out.nodes.length();
        stNode* last = len ? out.nodes[len - 1] : nullptr;
        if (!last) out.nodes.append(node);
        else if (last != node)
        {
            if (!triangulate || last->hasFanEdgeTo(node)) out.nodes.append(node);
            else if (nodesDistinct(*last, *node))
            {
                edgePool->newEdge(last, node, 0);
                out.nodes.append(node);
            }
            else
            {
                // The node coincides with the last one, so its edges move over and it is detached
                // instead of being joined by an edge of no length. Each pass takes edge 0 because
                // removal shrinks the fan.
                while (node->fanCount() > 0)
                {
                    stEdge* e = node->fanEdgeAt(0);
                    node->removeFanEdge(e);
                    e->replaceNode(node, last);
                    last->insertFanEdge(e);
                }
                last->mergeLinksFrom(node);
                node->detach();
            }
        }
        const std::int32_t id = ids[std::size_t(((k % n) + n) % n)];
        if (k != start && id != -1)
        {
            if (triangulate && !node->removed) removeBoundaryEdge(node, at(k + dir));
            return id;
        }
    }
}

// Follows the side from crossing id to its partner, and on round the domain's corners until a
// crossing of a loop is reached. Returns that crossing's id, or -1 when the lists offer no
// partner.
std::int32_t wrSeamContext::walkSideToCrossing(std::int32_t id, stLoop& out, bool triangulate)
{
    for (;;)
    {
        if (!spendStep()) return -1;
        const int s = id / std::int32_t(wrSideCrossings::kMaxCrossings);
        if (s < kTop || s > kLeft) return -1;
        wrSideCrossing* partner = side(s).takePartner(id);
        if (!partner) return -1;
        partner->used = true;
        if (partner->loopIndex >= 0) return partner->id;
        stNode* corner = partner->node;
        const std::uint32_t len = out.nodes.length();
        stNode* last = len ? out.nodes[len - 1] : nullptr;
        if (corner && (!last || std::hypot(last->u - corner->u, last->v - corner->v) > 1e-8))
        {
            if (triangulate && last && !last->hasFanEdgeTo(corner)) edgePool->newEdge(last, corner, 0);
            out.nodes.append(corner);
        }
        // Round the corner onto the adjacent side, from its end at this corner.
        int next;
        bool fromEnd;
        // A partner of -1 is the high end of its side, +1 the low end. Top with -1 is the corner
        // (uMax, vMax), so the walk goes on along the right side from its last crossing. Top and
        // right lie at the maximum themselves, so their corners are at the high end of the
        // adjacent side.
        if (partner->direction == -1)
        {
            next = s == kTop ? kRight : s == kRight ? kTop : s == kBottom ? kRight : kTop;
            fromEnd = s == kTop || s == kRight;
        }
        else
        {
            next = s == kTop ? kLeft : s == kRight ? kBottom : s == kBottom ? kLeft : kBottom;
            fromEnd = s == kTop || s == kRight;
        }
        wrSideCrossings& list = side(next);
        if (list.isEmpty()) return -1;
        // Corners were appended behind the other crossings, so the ends of the list mean nothing
        // until it is sorted.
        list.sortCrossings();
        wrSideCrossing& c = fromEnd ? list.lastCrossing() : *list.firstCrossing();
        c.used = true;
        if (c.loopIndex >= 0) return c.id;
        id = c.id;
    }
}

bool wrSeamContext::assembleSeamLoops(wrFaceTess& face, bool triangulate)
{
    if (triangulate && !edgePool) return false;
    std::uint32_t crossings = 0;
    for (int s = kTop; s <= kLeft; ++s) crossings += side(s).crossings.length();
    // One budget serves all walks of the face, on loops and on sides alike.
    m_steps = 2 * std::int64_t(face.loopNodeCount()) + crossings + 8;
    for (int s : {kTop, kRight, kBottom, kLeft})
    {
        for (;;)
        {
            wrSideCrossing* open = side(s).firstOpenCrossing();
            if (!open) break;
            // A copy, because sorting during the walk can move other crossings into the slot that
            // open points to.
            const wrSideCrossing start = *open;
            open->used = true;
            stLoop made;
            made.kind = 2;
            wrSideCrossing cur = start;
            for (;;)
            {
                const std::int32_t reached = walkLoopToCrossing(face, cur, made, triangulate);
                if (reached < 0) return false;
                if (reached == start.id) break;
                const std::int32_t next = walkSideToCrossing(reached, made, triangulate);
                if (next < 0) return false;
                if (next == start.id) break;
                const wrSideCrossing* pNext = findCrossing(next);
                if (!pNext) return false;
                cur = *pNext;
            }
            const std::uint32_t len = made.nodes.length();
            if (triangulate && len >= 2)
            {
                stNode* f = made.nodes[0];
                stNode* l = made.nodes[len - 1];
                if (f != l && !nodesDistinct(*f, *l))
                {
                    removeBoundaryEdge(f, l);
                    // The loop below takes edges out of l's fan, so it runs over a copy.
                    const WzArray<stEdge*> fan = l->fan;
                    for (stEdge* e : fan)
                    {
                        stNode* o = e->otherNode(l);
                        // Moving this edge would give f a second edge to the same node.
                        if (o->hasFanEdgeTo(f)) continue;
                        l->removeFanEdge(e);
                        e->replaceNode(l, f);
                        f->insertFanEdge(e);
                    }
                    f->mergeLinksFrom(l);
                    made.nodes.removeAt(len - 1);
                    l->detach();
                }
                else if (f != l && !f->hasFanEdgeTo(l))
                    edgePool->newEdge(f, l, 0);
            }
            face.loops.append(made);
            face.resetParameterBox();
        }
    }
    // Cut loops go only now: crossings name their loop by index, and an earlier removal would
    // shift the indices still to be walked.
    for (std::uint32_t i = 0; i < face.loops.length();)
    {
        if (face.loops[i].flag != 0) face.loops.removeAt(i);
        else ++i;
    }
    return true;
}
