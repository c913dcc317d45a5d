#pragma once
// The ends of a face's clipped grid-line segments (two per segment) with
// the boundary edge each end lies on, collected while the lines are laid
// and snapped onto the boundary's vertices before the grid is triangulated.

#include "runtime/objects/WzArray.h"

class stEdge;
class stEdgePool;
class stNode;
class stNodePool;
class GridEndList
{
public:
    GridEndList(stEdgePool& edges, stNodePool& nodes) : edgePool(&edges), nodePool(&nodes) {}

    WzArray<stNode*> ends;
    stEdgePool* edgePool;
    stNodePool* nodePool;
    // Parallel to ends: the boundary edge on which each end lies.
    WzArray<stEdge*> boundaryEdges;
};
