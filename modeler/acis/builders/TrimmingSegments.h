#pragma once
// Segment tests of the trimming-loop checks: the least distance between two
// segments, and a quick rejection of pairs whose boxes lie apart.

#include "geometry/base/WzGePoint3d.h"

namespace wz::modeler
{
double segmentGap(const WzGePoint3d& p, const WzGePoint3d& q, const WzGePoint3d& r, const WzGePoint3d& s);
// The boxes of pq and rs, each grown by tol, do not overlap.
bool segmentBoxesApart(const WzGePoint3d& p, const WzGePoint3d& q, const WzGePoint3d& r, const WzGePoint3d& s,
                       double tol);
} // namespace wz::modeler
