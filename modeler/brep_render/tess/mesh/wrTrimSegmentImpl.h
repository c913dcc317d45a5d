#pragma once
// A boundary segment stored in a leaf of the NURBS trim grid, between two
// of the leaf's vertices.

#include <cstdint>

struct wrTrimSegment
{
    std::int32_t from = -1;
    std::int32_t to = -1;
    // From a loop of negative signed area.
    bool reversed = false;
};
