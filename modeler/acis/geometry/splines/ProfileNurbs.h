#pragma once
// The NURBS forms of the curve definitions that rotation and sum surfaces
// are built from, over a subtype's parameter range.

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"

class WzGeInterval;

namespace ACIS
{
class ABc_NURBSCurve;
class CurveDef;

// False (low, high the range's bounds) for a straight. Otherwise a copy of
// the definition's NURBS curve, false without one; low and high are its
// ends replaced by the range's bounds, and a range that mirrors the curve's
// reverses it onto the new limits.
bool nurbsOverRange(CurveDef& curve, const WzGeInterval& range, ABc_NURBSCurve& out, double& low, double& high);
// A straight, or a NURBS curve of order 1: the points at low and high minus
// `point`.
bool linearEnds(CurveDef& curve, const WzGePoint3d& point, double low, double high, WzGeVector3d& startVector,
                WzGeVector3d& endVector);
// The profile of a rotation: an ellipse over its angles, a straight as a
// line over the range, another curve as its NURBS curve; reversed onto a
// mirrored range. False without a NURBS form.
bool profileNurbs(CurveDef& curve, const WzGeInterval& range, ABc_NURBSCurve& out, double& low, double& high);
} // namespace ACIS
