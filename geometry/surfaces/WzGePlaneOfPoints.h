#pragma once
// The plane through a set of points.

#include <cstdint>

#include "geometry/base/WzGeStatus.h"
#include "geometry/base/WzGeTolerance.h"

class WzGePlane;
class WzGePoint3d;

// kGeOk with the plane set; kGeDegenerate for no points or collinear points;
// kGeCoincidentPoints when all points coincide; kGeNonCoplanar when a point is off
// the fitted plane (the plane is then the fitted one).
WzGeStatus geFitPlaneToPoints(const WzGePoint3d* points, std::int32_t count, WzGePlane& plane,
                              const WzGeTolerance& tol);
