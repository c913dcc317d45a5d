#pragma once
// Nesting of two closed polygon loops given as indices into one point array.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "runtime/objects/WzArray.h"

// 2 when loop A lies inside loop B, 1 when B lies inside A, 0 otherwise. Loop
// points on the other loop's boundary decide nothing. An index outside the
// point array throws WzError_InvalidIndex.
int classifyLoops(const WzArray<WzGePoint2d>& points, const WzArray<std::int32_t>& loopA,
                  const WzArray<std::int32_t>& loopB, const WzGeTolerance& tol);

// 1 inside, 0 outside, 2 on the boundary of the loop (within tol.pointValue).
int pointInLoop(const WzGePoint2d& point, const WzArray<std::int32_t>& loop,
                const WzArray<WzGePoint2d>& points, const WzGeTolerance& tol);
