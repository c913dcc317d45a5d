/*
 * Cuts a closed region into triangles and ties their sides into the graph in two passes: the first
 * fills the triangle array, the second joins the sides once the number of new triangles is known
 * and the edge pool can be sized for them. Vertices go to the tessellator by their position in the
 * region, so its indices name region nodes directly. A separate helper makes nodes from plain
 * parameter points.
 */
#include "modeler/brep_render/tess/mesh/wrRegionTriangulationImpl.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/base/WzGeSettings.h"
#include "geometry/tess/WzGeTess2.h"
#include "modeler/brep_render/tess/edges/wrEdgeParamsImpl.h"
#include "modeler/brep_render/tess/graph/stEdgeImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"

void triangulateRegion(const stLoop& region, WzArray<stLoop>& triangles, stEdgePool& edgePool)
{
    const std::uint32_t n = region.nodes.length();
    if (n < 3) return;
    std::vector<double> xy(std::size_t(n) * 2);
    for (std::uint32_t i = 0; i < n; ++i)
    {
        xy[2 * i] = region.nodes[i]->u;
        xy[2 * i + 1] = region.nodes[i]->v;
    }
    WzGeTess2::OptimizedHolder holder(int(2 * n), 4);
    WzGeTess2::Contour* contour = WzGeTess2::Contour::create(xy.data(), std::int32_t(n), true, holder);
    for (std::uint32_t i = 0; i < n; ++i) contour->addVertex(std::int32_t(i), 0);
    // Triangles before this index were there before the call; the second pass starts here and
    // leaves them alone.
    const std::uint32_t first = triangles.length();
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    for (const WzGeTess2::Contour* piece = contour->tessellate(0, -1); piece; piece = piece->next)
    {
        const WzGeTess2::Vertex* v0 = piece->head;
        if (!v0 || v0->next == v0 || v0->next->next == v0) continue;
        // A piece split around a point the tessellator added has no node
        // for it; such a piece is left out rather than invented.
        const auto known = [n](std::int32_t k) { return k >= 0 && std::uint32_t(k) < n; };
        for (const WzGeTess2::Vertex* v = v0->next; v->next != v0; v = v->next)
        {
            // The test is made per triangle: an unknown first vertex drops the whole fan, any
            // other unknown vertex only the triangles that use it.
            if (!known(v0->index) || !known(v->index) || !known(v->next->index)) continue;
            stNode* a = region.nodes[std::uint32_t(v0->index)];
            stNode* b = region.nodes[std::uint32_t(v->index)];
            stNode* c = region.nodes[std::uint32_t(v->next->index)];
            if (!wrEdgeParams::isTriangleNonDegenerate(a->point(), b->point(), c->point(), tol)) continue;
            stLoop& t = triangles[triangles.append()];
            t.nodes.append(a);
            t.nodes.append(b);
            t.nodes.append(c);
        }
    }
    const std::uint32_t added = triangles.length() - first;
    // Three per triangle is an upper bound, since a side shared by two triangles or already in the
    // graph needs no new edge.
    edgePool.raiseNextBlockSize(std::uint64_t(added) * 3);
    for (std::uint32_t t = first; t < triangles.length(); ++t)
    {
        stNode* corner[3] = {triangles[t].nodes[0], triangles[t].nodes[1], triangles[t].nodes[2]};
        for (int s = 0; s < 3; ++s)
        {
            // The sides come in the order 2-0, 0-1, 1-2, each directed along the triangle's own
            // winding.
            stNode* m = corner[(s + 2) % 3];
            stNode* r = corner[s];
            stEdge* e = m->findFanEdge(r);
            if (!e)
            {
                e = edgePool.allocate();
                e->connect(m, r, 0);
                // A triangle side is walked by no region walk.
                e->usedForward = e->usedBackward = true;
            }
            // The number counts from the start of the whole array, so triangles must keep their
            // places while edges refer to them.
            e->addTriangle(std::int32_t(t));
        }
    }
}

void appendNodesFromPoints(stLoop& loop, stNodePool& nodePool, const WzGePoint2d* first, const WzGePoint2d* end,
                           const std::int32_t* pVertexIndices)
{
    if (!first || end <= first) return;
    nodePool.raiseNextBlockSize(std::uint64_t(end - first));
    for (const WzGePoint2d* p = first; p != end; ++p)
    {
        stNode* node = nodePool.allocate();
        node->u = p->x;
        node->v = p->y;
        // The index array runs parallel to the points: when given, it needs end - first entries.
        node->vertexIndex = pVertexIndices ? pVertexIndices[p - first] : kNoVertex;
        loop.nodes.append(node);
    }
}
