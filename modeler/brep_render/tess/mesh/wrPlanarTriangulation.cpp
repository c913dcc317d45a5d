/*
 * Turns the ordered loops of a plane face into triangles by copying them into flat point and
 * contour lists, tessellating one polygon at a time and fanning each resulting piece. A position
 * in the node list is also the point index given to the tessellator, which leads from its output
 * back to the graph nodes. Each triangle is appended first and its sides are joined right after,
 * so the number kept on an edge is the triangle's place in the output array.
 */
#include "modeler/brep_render/tess/mesh/wrPlanarTriangulationImpl.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/tess/WzGeTess2.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "runtime/errors/WzError.h"

namespace
{
// One polygon: its loops as (first index into the contour list, count).
struct PlanarPolygon
{
    // Positions in the contour list, the outer loop's first and its holes' after it; the node
    // count stands in the list at that position.
    std::vector<std::uint32_t> loops;
};

// Signed by turning sense: (0,0), (1,0), (0,1) gives +0.5 and the reverse order -0.5, so a size
// test has to take the absolute value.
double planarTriangleArea(const stNode* a, const stNode* b, const stNode* c)
{
    return ((b->u - a->u) * (c->v - a->v) - (c->u - a->u) * (b->v - a->v)) / 2.0;
}

void joinPlanarSide(stNode* a, stNode* b, std::int32_t triangle, stEdgePool& pool)
{
    // An edge found here is shared: two triangles that meet along a side are then both recorded on
    // it instead of on two parallel edges.
    stEdge* e = a->findFanEdge(b);
    if (!e) e = pool.newEdge(a, b, 2);
    e->addTriangle(triangle);
}
} // namespace

// Two loops of 3 and 4 nodes give 7 points and 9 entries. A repeated closing node is counted too,
// so the sums are upper bounds for what triangulatePlanarFace stores.
wrLoopCounts loopCounts(const wrFaceTess& face)
{
    wrLoopCounts counts;
    for (const stLoop& loop : face.loops)
    {
        if (loop.nodes.isEmpty()) continue;
        counts.points += loop.nodes.length();
        counts.entries += loop.nodes.length() + 1;
    }
    return counts;
}

void triangulatePlanarFace(wrFaceTess& face, WzArray<stLoop>& triangles, stEdgePool& edgePool)
{
    const wrLoopCounts counts = loopCounts(face);
    if (face.loops.isEmpty() || face.loops[0].kind != stLoop::kClockwise) return;
    std::vector<stNode*> nodes;
    std::vector<double> points;
    std::vector<std::int32_t> contours;
    nodes.reserve(counts.points);
    points.reserve(2 * std::size_t(counts.points));
    contours.reserve(counts.entries);
    // Loops of an outer loop and its holes, by their start in contours.
    std::vector<PlanarPolygon> polygons;
    // The kind the next loop must have. It turns to hole only after an outer loop has opened a
    // polygon, so polygons.back() has an element whenever a hole is stored.
    std::int32_t expected = stLoop::kClockwise;
    for (std::uint32_t i = 0; i < face.loops.length();)
    {
        const stLoop& loop = face.loops[i];
        if (loop.nodes.isEmpty())
        {
            ++i;
            continue;
        }
        if (loop.kind != expected)
        {
            if (expected == stLoop::kCounterClockwise)
            {
                // In the sequence outer, hole, outer the third loop fails the hole test and is
                // read again without advancing i. A loop of another kind takes the same way, fails
                // once more and is skipped, as are holes that directly follow it.
                expected = stLoop::kClockwise;
                continue; // looked at again as the start of a polygon
            }
            ++i; // neither an outer loop nor a hole of one
            continue;
        }
        if (expected == stLoop::kClockwise) polygons.emplace_back();
        polygons.back().loops.push_back(std::uint32_t(contours.size()));
        // A closed loop repeats its first node at its end: the contour
        // closes by itself.
        std::uint32_t length = loop.nodes.length();
        if (length > 1 && loop.nodes[length - 1] == loop.nodes[0]) --length;
        const std::int32_t n = std::int32_t(length);
        // The sign marks a hole; the reader below takes the absolute value as the count.
        contours.push_back(expected == stLoop::kCounterClockwise ? -n : n);
        for (std::uint32_t k = 0; k < length; ++k)
        {
            stNode* node = loop.nodes[k];
            contours.push_back(std::int32_t(nodes.size()));
            nodes.push_back(node);
            points.push_back(node->u);
            points.push_back(node->v);
        }
        expected = stLoop::kCounterClockwise;
        ++i;
    }
    if (polygons.empty()) return;

    const std::int32_t pointCount = std::int32_t(nodes.size());
    WzGeTess2::OptimizedHolder holder(std::max(1, 3 * pointCount),
                                      std::max(1, std::int32_t(face.loops.length()) + 2 * pointCount));
    const double tol = WzGeTolerance().pointValue;
    const double minArea = tol * tol;
    // Number of the next triangle. It is raised only for triangles that are kept, which holds it
    // equal to the array's length.
    std::int32_t g = std::int32_t(triangles.length());
    for (const PlanarPolygon& polygon : polygons)
    {
        WzGeTess2::Contour* outer = nullptr;
        WzGeTess2::Contour* last = nullptr;
        for (const std::uint32_t start : polygon.loops)
        {
            WzGeTess2::Contour* c = WzGeTess2::Contour::create(points.data(), pointCount, true, holder);
            const std::int32_t n = std::abs(contours[start]);
            for (std::int32_t k = 1; k <= n; ++k) c->addVertex(contours[start + std::uint32_t(k)], 1);
            if (!outer)
                outer = c;
            else
                last->addHole(c);
            // Each hole is hung on the contour before it, so the holes form a chain that starts at
            // the outer loop.
            last = c;
        }
        // Points past the caller's are crossings the tessellator added: they
        // become nodes of their own, one per index.
        std::map<std::int32_t, stNode*> added;
        const auto nodeOf = [&](const WzGeTess2::Contour& piece, std::int32_t index) -> stNode* {
            if (index >= 0 && index < pointCount) return nodes[std::size_t(index)];
            if (index < 0 || index >= piece.pointCount || !face.nodePool) throw WzError_InvalidIndex();
            stNode*& node = added[index];
            if (!node)
            {
                node = face.nodePool->allocate();
                piece.pointAt(index, node->u, node->v);
            }
            return node;
        };
        for (const WzGeTess2::Contour* piece = outer->tessellate(); piece; piece = piece->next)
        {
            const WzGeTess2::Vertex* first = piece->head;
            if (!first || piece->numVertices() < 3) continue;
            stNode* a = nodeOf(*piece, first->index);
            // A piece 0 1 2 3 4 gives (0,1,2), (0,2,3) and (0,3,4). The vertices form a ring, so
            // the fan ends when the next one is the first again.
            for (const WzGeTess2::Vertex* v = first->next; v->next != first; v = v->next)
            {
                stNode* b = nodeOf(*piece, v->index);
                stNode* c = nodeOf(*piece, v->next->index);
                // Tested before anything is stored, so a sliver leaves neither a triangle nor an
                // edge behind.
                if (std::fabs(planarTriangleArea(a, b, c)) <= minArea) continue;
                stLoop& t = triangles[triangles.append()];
                t.nodes.append(a);
                t.nodes.append(b);
                t.nodes.append(c);
                t.kind = 0;
                t.flag = 0;
                joinPlanarSide(a, b, g, edgePool);
                joinPlanarSide(b, c, g, edgePool);
                joinPlanarSide(c, a, g, edgePool);
                ++g;
            }
        }
    }
}
