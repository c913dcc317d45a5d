#pragma once
// Checks over a hatch's loops cut into segments (the segments of one loop
// are consecutive; loopOf[k] is the loop of segment k): whether the loops
// are sound and cross one another, which loops count for the area and which
// are holes, and the tolerances of a loop set.

#include <cstdint>
#include <vector>

#include "database/hatch/WzDbHatchLoop.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "runtime/objects/WzArray.h"

struct WzHatchLoopIntersections
{
    // False: no loop, an open loop, no loop that takes part, or a loop that
    // crosses itself.
    bool valid = false;
    // Two loops cross one another.
    bool loopsCross = false;
};

// WzError 28 when the arrays do not fit together.
WzHatchLoopIntersections checkLoopIntersections(const std::vector<WzDbHatchLoop>& loops,
                                                const WzArray<WzGeLineSeg2d>& segments,
                                                const WzArray<std::int32_t>& loopOf);

// The segment before (after) segment k within its loop, wrapping round;
// WzError 28 for k outside the arrays.
std::uint32_t previousSegmentOfLoop(std::uint32_t k, const WzArray<std::int32_t>& loopOf);
std::uint32_t nextSegmentOfLoop(std::uint32_t k, const WzArray<std::int32_t>& loopOf);

struct WzHatchRayCrossings
{
    std::int32_t count = 0;
    bool insideText = false;
};

// Crossings of the ray from the first point of loop j upwards (+y) with the
// other loops' segments, counted by the mode (0 every loop, 1 outer loops,
// 2 outer loops for the ignore style).
WzHatchRayCrossings countRayCrossings(const WzArray<WzGeLineSeg2d>& segments, const WzArray<std::int32_t>& loopOf,
                                      const std::vector<std::int32_t>& loopTypes, int mode, std::int32_t j);

struct WzHatchLoopClass
{
    bool counts = false;
    bool hole = false;
};

// Whether loop j counts for the area under the hatch style, and whether it
// is a hole.
WzHatchLoopClass classifyLoop(const WzArray<WzGeLineSeg2d>& segments, const WzArray<std::int32_t>& loopOf,
                              const std::vector<std::int32_t>& loopTypes, int hatchStyle, std::int32_t j);

// 1e-7 times the diagonal of the box of the loops' points.
double loopsTolerance(const std::vector<WzDbHatchLoop>& loops);
// Each edge ends where the next starts (the last where the first starts).
bool isEdgeChainClosed(const std::vector<WzDbHatchEdge>& edges, double tolerance);
bool hasOpenEdgeLoop(const std::vector<WzDbHatchLoop>& loops, double tolerance);
