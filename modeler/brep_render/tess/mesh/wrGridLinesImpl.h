#pragma once
// Clipped grid lines as edges of a face's graph: node pairs joined by an
// edge per stroke, the boundary edges their ends lie on, and the snapping
// of those ends onto the boundary's vertices.

#include <cstdint>

#include "geometry/tess/WzGeHatchStrokes.h"
#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "runtime/objects/WzArray.h"

class GridEndList;
class GridLineGroups;
class stEdge;
class stEdgePool;
class stNode;
class stNodePool;
class wrFaceTess;

// Strokes of constant coordinate c (0: u, 1: v), sorted so that equal values
// are adjacent, become one run of edges per value.
void gridLinesToEdges(GridLineGroups& groups, const WzArray<WzGeHatchSegment2d>& strokes, int c);
// For every edge of groups, its two end nodes and the boundary edges at the
// global loop points of its pair.
void collectGridEnds(GridEndList& ends, const wrFaceTess& face, const GridLineGroups& groups,
                     const WzArray<WzGeHatchStrokePair>& pairs);
// Every end not removed is merged into a vertex of its boundary edge where
// that makes no triangle over another loop point; otherwise its segment is
// dropped.
void snapGridEnds(GridEndList& ends, WzArray<stLoop>& loops, stEdgePool& edgePool, stNodePool& nodePool);
// The end of boundary edge b that end e can snap to: the nearer first, then
// the other; null when both would cover a loop point.
stNode* pickSnapTarget(const stNode& e, const stEdge& b, const WzArray<stLoop>& loops);
