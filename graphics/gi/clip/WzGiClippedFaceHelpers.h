#pragma once
// Two pure helpers of the ortho prism intersector for faces it clips: which
// edge of the input face a clipped edge lies along (so that it takes over
// that edge's attributes), and blend weights of a new vertex against a face
// triangle whose third vertex lies on the line through the other two.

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
}  // namespace WzGiClippedFace
