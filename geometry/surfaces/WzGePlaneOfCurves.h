#pragma once
// Whether curves lie on a plane, and the plane of a set of curves that bounds a
// region, oriented by the direction in which the curves run. The curves are
// given as an array of `count` pointers; a null entry contributes nothing.

#include <cstdint>

#include "geometry/base/WzGeStatus.h"
#include "geometry/base/WzGeTolerance.h"

class WzGeCurve3d;
class WzGePlane;

// kGeOk when every curve passes its test, else kGeNonCoplanar at the first
// failure: an arc's centre (within the default tolerance) and normal, an
// elliptical arc's centre and normal, a segment's ends, a NURBS curve's control
// points; other kinds pass untested.
WzGeStatus geCurvesOnPlane(const WzGeCurve3d* const* curves, std::int32_t count, const WzGePlane& plane,
                           const WzGeTolerance& tol);

// The plane fitted to the curves' sample points (4 per arc, 10 per NURBS
// curve, the start point of any other), turned so that the points run
// counter-clockwise in its (u, v) coordinates; the status of the fit.
WzGeStatus gePlaneOfCurveLoop(const WzGeCurve3d* const* curves, std::int32_t count, WzGePlane& plane,
                              const WzGeTolerance& tol);

// kGeDegenerate for a null array; else the loop's plane, then the test that
// the curves lie on it.
WzGeStatus gePlaneOfCurves(const WzGeCurve3d* const* curves, std::int32_t count, WzGePlane& plane,
                           const WzGeTolerance& tol);
