#include "modeler/brep_render/tess/mesh/wrGraphRegionsImpl.h"

#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/mesh/wrRegionTriangulationImpl.h"

void walkRegionsFrom(stNode* start, WzArray<stLoop>& regions)
{
    if (!start || start->visited) return;
    for (std::uint32_t i = 0; i < start->fan.length(); ++i)
    {
        stEdge* first = start->fan[i];
        if (first->directionFlag(start)) continue;
        stLoop region;
        stNode* cur = start;
        stEdge* edge = first;
        bool closed = false;
        for (;;)
        {
            stNode* next = edge->otherNode(cur);
            if (edge->directionFlag(cur)) break;
            edge->setDirectionFlag(cur, next, true);
            edge = next->previousFanEdge(edge);
            region.nodes.append(next);
            cur = next;
            if (next == start)
            {
                closed = true;
                break;
            }
            if (!edge) break;
        }
        if (closed)
        {
            regions.append(region);
            continue;
        }
        // A broken walk gives back what it took, all but its first side.
        const std::uint32_t n = region.nodes.length();
        for (std::uint32_t k = 0; k + 1 < n; ++k)
        {
            stNode* a = region.nodes[k];
            stNode* b = region.nodes[k + 1];
            if (stEdge* e = a->findFanEdge(b)) e->setDirectionFlag(a, b, false);
        }
    }
    start->setVisited();
}

void buildRegions(const WzArray<WzArray<stNode*>>& nodeSets, const WzArray<stLoop>& loops, WzArray<stLoop>& triangles,
                  stEdgePool& edgePool)
{
    WzArray<stLoop> regions(0, -100);
    for (const WzArray<stNode*>& set : nodeSets)
        for (stNode* n : set)
            if (n && !n->removed) walkRegionsFrom(n, regions);
    for (const stLoop& loop : loops)
        for (stNode* n : loop.nodes) walkRegionsFrom(n, regions);
    for (const stLoop& region : regions) triangulateRegion(region, triangles, edgePool);
}

void shareTrianglesAcrossLinks(WzArray<stLoop>& triangles)
{
    for (const stLoop& t : triangles)
        for (stNode* n : t.nodes)
            for (std::uint32_t i = 0; i < n->linkCount(); ++i)
            {
                stEdge* e1 = nullptr;
                stEdge* e2 = nullptr;
                stNode* r = nullptr;
                stNode* s = nullptr;
                if (!n->findFanCycle(n->linkAt(i), e1, e2, r, s)) continue;
                if (e1->triangle1 != -1 && e1->triangle2 != -1) continue;
                const std::int32_t x = e1->triangle1 == -1 ? e1->triangle2 : e1->triangle1;
                const std::int32_t y = e2->triangle1 == -1 ? e2->triangle2 : e2->triangle1;
                e1->setTriangles(x, y);
                // An edge that has its two triangles keeps them.
                if (e2->triangle1 == -1 || e2->triangle2 == -1) e2->setTriangles(x, y);
            }
}
