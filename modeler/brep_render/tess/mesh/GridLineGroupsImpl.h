#pragma once
// The grid lines of one direction of a face: one run of edges per parameter
// line, in the order of the line values, over the face's pools.

#include <cstdint>

#include "runtime/objects/WzArray.h"

class stEdge;
class stEdgePool;
class stNodePool;
class GridLineGroups
{
public:
    GridLineGroups(stEdgePool& edges, stNodePool& nodes) : edgePool(&edges), nodePool(&nodes) {}

    std::uint32_t lineCount() const noexcept { return lines.length(); }

    WzArray<WzArray<stEdge*>> lines;
    stEdgePool* edgePool;
    stNodePool* nodePool;
};
