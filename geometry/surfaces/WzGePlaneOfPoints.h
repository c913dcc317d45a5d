#pragma once
// The plane through a set of points, its normal, and the signed area of a
// point loop seen in the XY plane.

#include <cstdint>

#include "geometry/base/WzGeStatus.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"

class WzGePlane;
class WzGeVector3d;

// kGeOk with the plane set; kGeDegenerate for no points or collinear points;
// kGeCoincidentPoints when all points coincide; kGeNonCoplanar when a point is off
// the fitted plane (the plane is then the fitted one).
WzGeStatus geFitPlaneToPoints(const WzGePoint3d* points, std::int32_t count, WzGePlane& plane,
                              const WzGeTolerance& tol);
WzGeStatus geFitPlaneToPoints(const WzArray<WzGePoint3d>& points, WzGePlane& plane, const WzGeTolerance& tol);

// The status of the fit; on kGeOk the fitted plane's unit normal goes to
// `pNormal` when given, exactly (0, 0, 1) when it is within the tolerance's
// vector value of it.
WzGeStatus geNormalOfPoints(const WzGePoint3d* points, std::int32_t count, WzGeVector3d* pNormal,
                            const WzGeTolerance& tol);
WzGeStatus geNormalOfPoints(const WzArray<WzGePoint3d>& points, WzGeVector3d* pNormal, const WzGeTolerance& tol);

// Twice the signed area of the points' polygon projected onto the XY plane,
// positive counter-clockwise; the closing edge is added when the last point
// differs from the first. An empty array throws WzError_InvalidIndex.
double geShoelaceSum(const WzArray<WzGePoint3d>& points);
