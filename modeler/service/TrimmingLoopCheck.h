#pragma once
// The checks a trimmed face's loops pass before a one-face body is built on
// a surface: as many parameter curves as curves, loop by loop, with equal
// intervals (451, 457); no empty first loop (452); curves that follow each
// other (453) and close (454) within the loop tolerance; every sample point
// on the surface within the placement tolerance times the loop's box
// diagonal (455); and no two segments of the loop's closed polyline that
// meet (456) unless they are neighbours. 0 when every loop passes.

#include <vector>

#include "geometry/base/WzGeTolerance.h"
#include "runtime/objects/WzRxObject.h"

class WzGeCurve2d;
class WzGeCurve3d;
class WzGeSurface;

namespace wz::modeler
{
using CurveLoops3d = std::vector<std::vector<const WzGeCurve3d*>>;
using CurveLoops2d = std::vector<std::vector<const WzGeCurve2d*>>;

inline constexpr WzGeTolerance kLoopTolerance{0.001, 0.001};
inline constexpr WzGeTolerance kPlacementTolerance{0.01, 0.01};

WzResult checkTrimmingLoops(const WzGeSurface& surface, const CurveLoops3d& edgeLoops, const CurveLoops2d& paramLoops,
                            const WzGeTolerance& loopTolerance = kLoopTolerance,
                            const WzGeTolerance& placementTolerance = kPlacementTolerance);
} // namespace wz::modeler
