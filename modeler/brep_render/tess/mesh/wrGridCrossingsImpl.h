#pragma once
// Where a face's lines of constant u meet its lines of constant v: one node
// shared by both, the segments split at it, then the grid ends snapped.

#include "runtime/objects/WzArray.h"

class GridEndList;
class GridLineGroups;
class stEdgePool;
class stNode;
class stNodePool;
class wrFaceTess;

// crossings gets nU rows of nV nodes (null where the lines do not meet); the
// lines keep the parts of their segments past the last crossing.
void crossGridLines(WzArray<WzArray<stNode*>>& crossings, GridLineGroups& uLines, GridLineGroups& vLines,
                    GridEndList& ends, stEdgePool& edgePool, stNodePool& nodePool, wrFaceTess& face);
