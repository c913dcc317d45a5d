#pragma once
// Pure helpers of the ortho prism intersector for faces it clips: which
// edge of the input face a clipped edge lies along (so that it takes over
// that edge's attributes), blend weights of a new vertex against a face
// triangle whose third vertex lies on the line through the other two, and
// the length tolerance of the geometry being cut.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"

namespace WzGiClippedFace
{
// True when the tested segment (p3, p4) is the reference segment (p1, p2)
// in either direction, or both its ends lie on the reference segment's line:
// each within 1e-10 of two planes through p1 that fix the line (the plane
// values are not normalised, so long edges accept less distance).
bool isSegmentOnLine(const WzGePoint3d& p1, const WzGePoint3d& p2, const WzGePoint3d& p3, const WzGePoint3d& p4);

// Weights of the triangle's vertices 0, 1, 2 (in x, y, z) for `point`: 1 for
// a vertex the point equals (the lowest such), else the two nearest vertices
// share 1 by the other's squared distance and the farthest gets 0.
void nearestPairWeights(const WzGePoint3d& point, const WzGePoint3d triangle[3], WzGePoint3d& weights);

// The length tolerance for cutting geometry spanned by these points: the
// fixed one, shrunk in proportion when they span less than a unit (a face a
// hundred millionth across lay wholly within the fixed tolerance of a cut
// line), never below the rounding of their coordinates. Points that are not
// numbers are left out.
double lengthTolerance(std::uint32_t count, const WzGePoint3d* pPoints, double fixed);
}  // namespace WzGiClippedFace
