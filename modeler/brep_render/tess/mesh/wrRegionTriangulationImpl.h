#pragma once
// A closed region of a face's graph cut into triangles whose sides become
// graph edges, and loops grown from runs of parameter points.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "runtime/objects/WzArray.h"

class stEdgePool;
class stNodePool;

// Appends the triangles of the cycle region (walk order) to triangles; a
// side without an edge gets a new one with both walk sides used.
void triangulateRegion(const stLoop& region, WzArray<stLoop>& triangles, stEdgePool& edgePool);
// One new node per point of [first, end) appended to loop, with the matching
// vertex index (or none).
void appendNodesFromPoints(stLoop& loop, stNodePool& nodePool, const WzGePoint2d* first, const WzGePoint2d* end,
                           const std::int32_t* pVertexIndices);
