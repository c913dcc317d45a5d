#pragma once
// A cell of the NURBS trim grid's tree: its rectangle and corner points,
// its children once split, and in a leaf the boundary segments that cross
// it with their end vertices.

#include <cstdint>
#include <map>

#include "geometry/base/WzGePoint2d.h"
#include "modeler/brep_render/tess/mesh/wrGridPointImpl.h"
#include "modeler/brep_render/tess/mesh/wrTrimSegmentImpl.h"
#include "runtime/objects/WzArray.h"

class wrTrimGridCell
{
public:
    bool isLeaf() const noexcept { return firstChild < 0; }
    // Stores A-B unless it is a point or runs counter-clockwise along the
    // cell's own border (the face lies outside there).
    void addSegment(const wrGridPoint& a, const wrGridPoint& b, bool reversed);
    std::int32_t findOrAddVertex(const wrGridPoint& p);
    // The leaf's segments chained into loops, closed along the cell border
    // (clockwise); false when a chain meets a used segment or runs round
    // more than four corners (the loops found so far stay).
    bool traceLoops(WzArray<WzArray<wrGridPoint>>& loops) const;

    std::int32_t parent = -1;
    std::int32_t firstChild = -1;
    std::int32_t secondChild = -1;
    std::int32_t splitDir = -1;
    double splitValue = 0.0;
    double umin = 1e20, vmin = 1e20, umax = -1e20, vmax = -1e20;
    std::int32_t corners[4] = {-1, -1, -1, -1};
    WzArray<wrGridPoint> vertices;
    WzArray<std::int32_t> outSegment;
    WzArray<wrTrimSegment> segments;

private:
    // The finite vertices by u, so that a loop of many points crossing one
    // leaf does not compare each new point with all before it.
    std::multimap<double, std::int32_t> vertexByU;
};
