#pragma once
// Triangles of a plane face that needs no parameter grid: its ordered loops
// (every outer loop followed by its holes) are cut by the polygon
// tessellator into simple pieces, each fanned from its first vertex, and
// every triangle side becomes an edge of the face's node graph that knows
// its triangles.

#include <cstdint>

#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "runtime/objects/WzArray.h"

class stEdgePool;
class wrFaceTess;

struct wrLoopCounts
{
    // Nodes of the non-empty loops.
    std::uint32_t points = 0;
    // Points plus one count per non-empty loop: the contour list's length.
    std::uint32_t entries = 0;
};

wrLoopCounts loopCounts(const wrFaceTess& face);

// Appends the face's triangles (chains of three nodes, kind 0) and joins
// their sides into the graph; a first loop that is not an outer loop gives
// none. Points the tessellator adds (where it splits a region around a hole)
// become nodes of the face's node pool.
void triangulatePlanarFace(wrFaceTess& face, WzArray<stLoop>& triangles, stEdgePool& edgePool);
