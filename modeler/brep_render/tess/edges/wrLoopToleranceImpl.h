#pragma once
// The tolerance with which the points of a loop on a NURBS face are mapped
// into its parameter plane: one hundredth of the narrowest gap between two
// edges of the loop that do not follow each other, so that the inversion
// cannot jump to the wrong edge. Loops on other faces get none.

#include <atomic>
#include <cstdint>

class WzBrLoopEdgeTraverser;

namespace wrLoopTolerance
{
// The work grows with the square of the edges: a longer loop gets none.
inline constexpr std::int32_t kMaxLoopEdges = 1000;
// Loops left without a tolerance because they have more edges than that.
extern std::atomic<std::uint64_t> loopsTooLong;

// Whether the loop's face is treated as a NURBS face (also when its surface
// kind cannot be had).
bool isNurbsFace(const WzBrLoopEdgeTraverser& loopEdge);
// True with the tolerance when one was found (the traverser is walked to its
// end on a NURBS face: restart it before use); false with 0 otherwise.
bool computeLoopTolerance(WzBrLoopEdgeTraverser& loopEdge, double* pTolerance);
} // namespace wrLoopTolerance
