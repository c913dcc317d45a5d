#pragma once
// A modeler body of one face on a surface, bounded by trimming loops: loop i
// is the i-th array of 3D edge curves and the i-th array of their parameter
// curves (curve j of one belongs to curve j of the other); loop 0 is the
// outer loop. The model is built, written as SAT and read back through the
// creator service. Never throws: 5 for no loops, a surface or curve that is
// not NURBS or mismatched loops, the loop checks' 451 to 457 when asked to
// validate, 9 when nothing reads back, 144 for any other failure.

#include <vector>

#include "database/modelerapi/WzModelerGeometry.h"
#include "geometry/base/WzGePoint3d.h"
#include "modeler/service/TrimmingLoopCheck.h"

namespace wz::modeler
{
WzResult createTrimmedFaceBody(const WzGeSurface& surface, const CurveLoops3d& edgeLoops, const CurveLoops2d& paramLoops,
                               const std::vector<WzGePoint3d>& poles, WzModelerGeometryPtr& body, bool validate);
} // namespace wz::modeler
