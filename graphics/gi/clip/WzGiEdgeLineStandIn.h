#pragma once
// Stand-ins for the edge-line test and the collinear weights of clipped
// faces, until their shared helper lands beside this folder's clipper; the
// prism clipper reaches them only through these two names.

#include "geometry/base/WzGePoint3d.h"

namespace WzGiClipStandIn
{
// (1, 0, 0), (0, 1, 0) or (0, 0, 1) when the point equals one of the three;
// otherwise 0 for the farthest of them and, for the two others, each the
// other's share of the sum of their squared distances from the point.
void collinearWeights(const WzGePoint3d& point, const WzGePoint3d& a, const WzGePoint3d& b, const WzGePoint3d& c,
                      double weights[3]) noexcept;
// The segment's ends equal the line's ends in either order, or both lie on
// the infinite line through them within 1e-10.
bool isSegmentOnLine(const WzGePoint3d& lineStart, const WzGePoint3d& lineEnd, const WzGePoint3d& segStart,
                     const WzGePoint3d& segEnd) noexcept;
}  // namespace WzGiClipStandIn
