#pragma once
// The closed regions of a face's graph, walked along edge sides not yet
// used and triangulated, and the triangles shared between the copies of an
// edge on the two sides of a seam.

#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "runtime/objects/WzArray.h"

class stEdgePool;
class stNode;

// Every closed walk from start along an unused side is appended to regions.
void walkRegionsFrom(stNode* start, WzArray<stLoop>& regions);
// Walks from every node of nodeSets (null and removed entries skipped) and
// of the loops, then triangulates every region into triangles.
void buildRegions(const WzArray<WzArray<stNode*>>& nodeSets, const WzArray<stLoop>& loops, WzArray<stLoop>& triangles,
                  stEdgePool& edgePool);
// Copies the triangle of one seam copy of an edge into the free slot of the
// other and back.
void shareTrianglesAcrossLinks(WzArray<stLoop>& triangles);
