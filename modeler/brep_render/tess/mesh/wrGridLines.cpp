#include "modeler/brep_render/tess/mesh/wrGridLinesImpl.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/mesh/GridEndListImpl.h"
#include "modeler/brep_render/tess/mesh/GridLineGroupsImpl.h"

namespace
{
// Moves of one overlapping grid edge from node to node along a fan; a
// graph that keeps handing it on is given up (the edge is dropped).
constexpr int kSnapMaxOverlapSteps = 64;

double snapCrossOf(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c) noexcept
{
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// Inside or on the counter-clockwise triangle (a, b, c), within its box (so
// that a triangle without area holds only the points of its own segment).
bool snapInsideOrOnTriangle(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& c,
                            const WzGePoint2d& p) noexcept
{
    if (p.x < std::min({a.x, b.x, c.x}) || p.x > std::max({a.x, b.x, c.x})) return false;
    if (p.y < std::min({a.y, b.y, c.y}) || p.y > std::max({a.y, b.y, c.y})) return false;
    return snapCrossOf(a, b, p) >= 0.0 && snapCrossOf(b, c, p) >= 0.0 && snapCrossOf(c, a, p) >= 0.0;
}

bool snapSamePlace(const stNode* a, const stNode* b) noexcept
{
    return std::fabs(a->u - b->u) <= 1e-10 && std::fabs(a->v - b->v) <= 1e-10;
}

// The points of the loops of more than two points, by u, so that a
// triangle looks only at the points under its own u range (every point, the
// first too: the boundary steps leave loops that do not repeat their first
// point at the end).
class snapLoopPoints
{
public:
    explicit snapLoopPoints(const WzArray<stLoop>& loops)
    {
        for (const stLoop& loop : loops)
            if (loop.nodes.length() > 2)
                for (const stNode* p : loop.nodes) byU.push_back(p);
        std::sort(byU.begin(), byU.end(), [](const stNode* a, const stNode* b) { return a->u < b->u; });
    }

    bool coveredBy(const stNode* e, const stNode* f, const stNode* t) const
    {
        WzGePoint2d a = e->point(), b = f->point(), c = t->point();
        if (snapCrossOf(a, b, c) < 0.0) std::swap(b, c);
        const double lo = std::min({a.x, b.x, c.x}), hi = std::max({a.x, b.x, c.x});
        auto it = std::lower_bound(byU.begin(), byU.end(), lo, [](const stNode* p, double x) { return p->u < x; });
        for (; it != byU.end() && !((*it)->u > hi); ++it)
        {
            const stNode* p = *it;
            if (p == e || p == f || p == t || snapSamePlace(p, e) || snapSamePlace(p, f) || snapSamePlace(p, t))
                continue;
            if (snapInsideOrOnTriangle(a, b, c, p->point())) return true;
        }
        return false;
    }

private:
    std::vector<const stNode*> byU;
};

stNode* snapTargetOf(const stNode& e, const stEdge& b, const snapLoopPoints& points)
{
    if (e.fan.isEmpty() || !b.start || !b.end) return nullptr;
    const stNode* f = e.fan[0]->otherNode(&e);
    const double ds = (b.start->point() - e.point()).length();
    const double de = (b.end->point() - e.point()).length();
    stNode* candidates[2] = {b.start, b.end};
    if (de < ds) std::swap(candidates[0], candidates[1]);
    for (stNode* t : candidates)
        if (!points.coveredBy(&e, f, t)) return t;
    return nullptr;
}

// D leaves both of its nodes; each left without edges goes, the first
// handing its twins to the second.
void snapDropBetween(stEdge* d, stNode* first, stNode* second)
{
    first->removeFanEdge(d);
    second->removeFanEdge(d);
    d->removed = true;
    if (first->fan.isEmpty())
    {
        second->mergeLinksFrom(first);
        first->detach();
    }
    if (second->fan.isEmpty()) second->detach();
}

// Places D (already moved to end at t, far end o, in no fan of t) into t's
// fan, handing it on along overlapping edges of the same direction.
void snapPlaceAt(stEdge* d, stNode* t)
{
    stNode* o = d->otherNode(t);
    stEdge* first = nullptr;
    for (int step = 0; step < kSnapMaxOverlapSteps; ++step)
    {
        if (t->findFanEdge(o))
        {
            o->removeFanEdge(d);
            d->removed = true;
            return;
        }
        stEdge* g = t->insertFanEdgeUnique(d);
        if (!g)
        {
            // D's angle seen from o changed with its moved end: keep o's fan sorted.
            o->removeFanEdge(d);
            o->insertFanEdge(d);
            return;
        }
        if (first && g == first)
        {
            snapDropBetween(d, o, t);
            return;
        }
        if (!first) first = g;
        stNode* n = g->otherNode(t);
        if (!nodesDistinct(*o, *n))
        {
            o->removeFanEdge(d);
            d->removed = true;
            if (o->fan.isEmpty())
            {
                n->mergeLinksFrom(o);
                o->detach();
            }
            if (t->fan.isEmpty()) t->detach();
            return;
        }
        // Only the edge moves on: t keeps its twins (replaceNode would hand
        // them to n).
        if (d->start == t)
            d->setNodes(n, d->end);
        else
            d->setNodes(d->start, n);
        t = n;
    }
    o->removeFanEdge(d);
    d->removed = true;
}
} // namespace

void gridLinesToEdges(GridLineGroups& groups, const WzArray<WzGeHatchSegment2d>& strokes, int c)
{
    const std::uint32_t n = strokes.length();
    groups.edgePool->raiseNextBlockSize(n);
    groups.nodePool->raiseNextBlockSize(std::uint64_t(n) * 2);
    std::uint32_t group = 0;
    double previous = 0.0;
    for (std::uint32_t k = 0; k < n; ++k)
    {
        const WzGeHatchSegment2d& s = strokes[k];
        const double value = c == 0 ? s.start.x : s.start.y;
        if (k == 0 || std::fabs(value - previous) > 1e-10) ++group;
        previous = value;
        stNode* a = groups.nodePool->allocate();
        a->u = s.start.x;
        a->v = s.start.y;
        stNode* b = groups.nodePool->allocate();
        b->u = s.end.x;
        b->v = s.end.y;
        stEdge* e = groups.edgePool->allocate();
        e->connect(a, b, 0);
        while (groups.lines.length() < group) groups.lines.append(WzArray<stEdge*>());
        groups.lines[group - 1].append(e);
    }
}

void collectGridEnds(GridEndList& ends, const wrFaceTess& face, const GridLineGroups& groups,
                     const WzArray<WzGeHatchStrokePair>& pairs)
{
    std::uint32_t k = 0;
    for (const WzArray<stEdge*>& line : groups.lines)
        for (stEdge* e : line)
        {
            const WzGeHatchStrokePair& p = pairs[k++];
            ends.ends.append(e->start);
            ends.ends.append(e->end);
            ends.boundaryEdges.append(face.boundaryEdgeAt(std::uint32_t(p.lower)));
            ends.boundaryEdges.append(face.boundaryEdgeAt(std::uint32_t(p.upper)));
        }
}

stNode* pickSnapTarget(const stNode& e, const stEdge& b, const WzArray<stLoop>& loops)
{
    return snapTargetOf(e, b, snapLoopPoints(loops));
}

void snapGridEnds(GridEndList& ends, WzArray<stLoop>& loops, stEdgePool&, stNodePool&)
{
    const snapLoopPoints points(loops);
    for (std::uint32_t k = 0; k < ends.ends.length(); ++k)
    {
        stNode* e = ends.ends[k];
        if (e->removed) continue;
        if (e->fan.isEmpty())
        {
            e->detach();
            continue;
        }
        const stEdge* b = ends.boundaryEdges[k];
        stNode* t = b ? snapTargetOf(*e, *b, points) : nullptr;
        if (!t)
        {
            stEdge* d = e->fan[0];
            stNode* o = d->otherNode(e);
            e->removeFanEdge(d);
            o->removeFanEdge(d);
            d->removed = true;
            if (o->fan.isEmpty()) o->detach();
            if (e->fan.isEmpty()) e->detach();
            continue;
        }
        while (!e->fan.isEmpty())
        {
            stEdge* d = e->fan[0];
            stNode* o = d->otherNode(e);
            if (d->isIncident(t))
            {
                e->removeFanEdge(d);
                t->removeFanEdge(d);
                d->removed = true;
            }
            else if (!nodesDistinct(*o, *t))
            {
                o->removeFanEdge(d);
                e->removeFanEdge(d);
                d->removed = true;
                if (o->fan.isEmpty())
                {
                    // The coincident node's twins belong with the vertex it
                    // stands on, not with the end that is going.
                    t->mergeLinksFrom(o);
                    o->detach();
                }
            }
            else
            {
                d->replaceNode(e, t);
                e->removeFanEdge(d);
                snapPlaceAt(d, t);
            }
        }
        e->detach();
    }
}
