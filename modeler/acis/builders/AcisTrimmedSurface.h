#pragma once
// The model of a trimmed NURBS surface: one body, lump, shell and face on a
// spline surface holding the surface exactly, bounded by loops of edges on
// intcurves that carry each trimming curve both in 3D and in the surface's
// parameter space. Loop 0 is the outer loop, the others holes. A loop that
// winds around a pole of the surface is closed in parameter space by a seam
// edge from its first vertex to a vertex at the pole.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint3d.h"

class WzGeNurbCurve2d;
class WzGeNurbCurve3d;
class WzGeNurbSurface;

namespace ACIS
{
class File;

using TrimLoops3d = std::vector<std::vector<const WzGeNurbCurve3d*>>;
using TrimLoops2d = std::vector<std::vector<const WzGeNurbCurve2d*>>;

// 0, the file holding the finished model; 5, the file cleared, when a loop's
// 3D and 2D curve counts differ, a control point or pole is not finite (curve i of one belongs to curve i of the
// other), a curve is null, the outer loop is empty while holes follow, or a
// record cannot be made. poles: the surface's pole points, the first at its
// singular end.
std::int32_t makeTrimmedSurfaceBody(File& file, const WzGeNurbSurface& surface, const TrimLoops3d& curves3d,
                                    const TrimLoops2d& curves2d, const std::vector<WzGePoint3d>& poles);
} // namespace ACIS
