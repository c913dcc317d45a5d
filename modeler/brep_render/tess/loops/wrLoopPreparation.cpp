// The steps that turn a face's loops into the border of its triangulation
// graph.

#include <algorithm>

#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/loops/wrSurfaceDomainImpl.h"
#include "runtime/errors/WzError.h"

// Turns the boundary loops of a face into repaired node rings and then into graph edges.
// sampleLoops runs the wrLoopRepair steps on each loop against one shared SurfaceDomain and drops
// loops that shrink too far. connectLoopEdges hangs fan edges between neighbouring nodes, and
// mergeCoincidentNodes rehangs those edges when two neighbours collapse into one.
// markBoundarySides reads the order of the edges in the fans, so it needs the edges in place. The
// methods change the loops array and the nodes it points to directly.
void wrFaceTess::sampleLoops(bool sense, const wrIsolineRequest*, bool seamDetours)
{
    if (loops.isEmpty()) return;
    const wrLoopBox box = parameterBox();
    const double t = 0.001 * std::min(box.umax - box.umin, box.vmax - box.vmin);
    // The area tolerance is capped. A box of 10 by 2 gives t = 0.002 and t * t = 4e-6, so 1e-7 is
    // used; a box of 0.1 by 0.1 gives 1e-8, which is kept.
    const double a = std::min(t * t, 1e-7);
    const double m = std::min((box.umax - box.umin) / 100000, (box.vmax - box.vmin) / 100000);
    SurfaceDomain d;
    wrLoopRepair::makeSurfaceDomain(*surface, d);
    const bool closed = d.closedU || d.closedV;
    for (std::uint32_t i = 0; i < loops.length();)
    {
        stLoop& loop = loops[i];
        if (loop.nodes.length() <= 2)
        {
            loops.removeAt(i);
            continue;
        }
        // The repair steps treat the array as a ring, so a closing entry that repeats the first
        // node comes off here. It is put back at the end from whichever node is first by then.
        const bool reclose = loop.nodes[loop.nodes.length() - 1] == loop.nodes[0];
        if (reclose) loop.nodes.removeAt(loop.nodes.length() - 1);
        wrLoopRepair::wrapIntoDomain(loop, d, 1e-6);
        if (closed)
        {
            if (d.poleUMin) wrLoopRepair::spreadPoleRun(loop, d.uMin, 0, *nodePool);
            if (d.poleUMax) wrLoopRepair::spreadPoleRun(loop, d.uMax, 0, *nodePool);
            if (d.poleVMin) wrLoopRepair::spreadPoleRun(loop, d.vMin, 1, *nodePool);
            if (d.poleVMax) wrLoopRepair::spreadPoleRun(loop, d.vMax, 1, *nodePool);
            wrLoopRepair::fixPoleCorners(loop, d, sense, 1e-6);
        }
        // Sets loop.kind, which alignSeamRuns and addSeamDetours read, and may move points a whole
        // period outside the domain, hence the second wrap below.
        wrLoopRepair::unwrapLoop(loop, d, 1e-6, a);
        if (closed)
        {
            wrLoopRepair::wrapIntoDomain(loop, d, 1e-6);
            wrLoopRepair::alignSeamRuns(loop, d, 1e-4);
            if (seamDetours) wrLoopRepair::addSeamDetours(loop, d, 1e-4, *nodePool, sense);
        }
        wrLoopRepair::dropCoincidentPoints(loop, m);
        // Must follow dropCoincidentPoints: it inserts pairs of nodes at one position, which that
        // step would merge again.
        if (d.closedU && d.closedV) wrLoopRepair::splitTorusCorners(loop, d, *nodePool);
        if (loop.nodes.isEmpty())
        {
            loops.removeAt(i);
            continue;
        }
        if (reclose) loop.nodes.append(loop.nodes[0]);
        ++i;
    }
}

void wrFaceTess::connectLoopEdges()
{
    if (!edgePool) throw WzError_InvalidIndex();
    for (std::uint32_t li = 0; li < loops.length(); ++li)
    {
        stLoop& loop = loops[li];
        const std::int32_t k = (loop.kind & stLoop::kStitched) ? 0 : 1;
        // Links stored neighbours only. The step from the last node to the first gets an edge only
        // when the loop repeats its first node at the end.
        for (std::uint32_t i = 0; i + 1 < loop.nodes.length(); ++i)
        {
            stNode* a = loop.nodes[i];
            stNode* b = loop.nodes[i + 1];
            if (stEdge* e = a->findFanEdge(b)) e->kind = k;
            else if (nodesDistinct(*a, *b)) edgePool->newEdge(a, b, k);
        }
    }
}

void wrFaceTess::mergeCoincidentNodes()
{
    for (std::uint32_t li = 0; li < loops.length(); ++li)
    {
        stLoop& loop = loops[li];
        for (std::uint32_t i = 0; i < loop.nodes.length();)
        {
            const std::uint32_t len = loop.nodes.length();
            const std::uint32_t j = i + 1 == len ? 0 : i + 1;
            stNode* c = loop.nodes[i];
            stNode* n = loop.nodes[j];
            // The same node twice in a row loses one entry and no edges. This also takes off a
            // repeated closing node: a, b, c, a ends as b, c, a.
            if (n == c)
            {
                if (len == 1) break;
                loop.nodes.removeAt(j);
                // With i on the last entry j is 0, so the removal moved the current node down by
                // one.
                if (j < i) --i;
                continue;
            }
            if (nodesDistinct(*c, *n))
            {
                ++i;
                continue;
            }
            loop.nodes.removeAt(j);
            if (j < i) --i;
            // Goes before the fan is copied; otherwise rehanging it would give an edge from c to
            // itself.
            if (stEdge* e = c->findFanEdge(n))
            {
                c->removeFanEdge(e);
                n->removeFanEdge(e);
                e->removed = true;
            }
            // A copy, so that rehanging the edges cannot disturb the walk over them.
            const WzArray<stEdge*> fan = n->fan;
            for (stEdge* e : fan)
            {
                stNode* o = e->otherNode(n);
                // Both nodes had an edge to o. The one of c stays and the one of n is dropped, so
                // no pair of nodes ends up with two edges.
                if (c->hasFanEdgeTo(o))
                {
                    o->removeFanEdge(e);
                    e->removed = true;
                }
                else
                {
                    e->replaceNode(n, c);
                    c->insertFanEdge(e);
                }
            }
            c->mergeLinksFrom(n);
            n->detach();
        }
    }
}

void markBoundarySides(WzArray<stLoop>& loops)
{
    for (std::uint32_t li = 0; li < loops.length(); ++li)
    {
        stLoop& loop = loops[li];
        const std::uint32_t n = loop.nodes.length();
        if (n == 0) continue;
        std::uint32_t r = 0;
        // Looks for a node with more than the two edges the loop itself brings, because only a
        // further edge lets the order in the fan tell one side of the loop from the other.
        for (std::uint32_t i = 0; i < n; ++i)
            if (loop.nodes[i]->fanCount() > 2)
            {
                r = i;
                break;
            }
        stNode* rn = loop.nodes[r];
        stNode* pn = loop.nodes[r == 0 ? n - 1 : r - 1];
        stNode* qn = loop.nodes[r + 1 == n ? 0 : r + 1];
        const stEdge* in = pn->findFanEdge(rn);
        const stEdge* out = rn->findFanEdge(qn);
        // Decided at one node and applied to the whole loop, which runs in one sense throughout.
        const bool forward = in && rn->previousFanEdge(in) == out;
        const auto mark = [&](stNode* f, stNode* g) {
            if (f == g) return;
            if (stEdge* e = f->findFanEdge(g)) forward ? e->setDirectionFlag(f, g, true) : e->setDirectionFlag(g, f, true);
        };
        for (std::uint32_t i = 0; i + 1 < n; ++i) mark(loop.nodes[i], loop.nodes[i + 1]);
        // For a loop that repeats its first node at the end, both arguments are the same node and
        // mark returns at once.
        mark(loop.nodes[n - 1], loop.nodes[0]);
    }
}
