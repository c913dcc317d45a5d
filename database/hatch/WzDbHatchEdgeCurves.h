#pragma once
// A hatch boundary edge as a 2D curve of the hatch plane: a line segment, a
// circular arc, an elliptical arc or a NURBS curve. Arcs that do not run
// counter-clockwise are clockwise curves whose angles (or parameters) are
// counted clockwise, as the files store them.

#include <vector>

#include "database/hatch/WzDbHatchImpl.h"
#include "geometry/curves/WzGeCurve2d.h"

// The curve of an edge; WzError 5 for data that make no curve (a radius or
// axis that is not positive, values that are not finite, spline counts that
// do not fit together or knots that decrease).
WzGeCurve2d wzHatchEdgeCurve(const WzDbHatchEdge& edge);
// The curves of every edge of a loop, appended in order.
void wzHatchEdgeCurves(const WzDbHatchLoop& loop, std::vector<WzGeCurve2d>& curves);
