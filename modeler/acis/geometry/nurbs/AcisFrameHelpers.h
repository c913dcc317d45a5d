#pragma once
// Vector helpers of the ACIS geometry: a vector split along an axis, a vector
// perpendicular to another, an orthonormal frame completed from a normal.

#include "geometry/base/WzGeVector3d.h"

namespace ACIS
{
// foot = axis (axis . v), rest = v - foot (axis of unit length); answers the
// z component of rest.
double splitAlongAxis(const WzGeVector3d& axis, const WzGeVector3d& v, WzGeVector3d& foot, WzGeVector3d& rest);
// Perpendicular to v, made from its two components of larger magnitude; not
// normalised.
WzGeVector3d perpendicularTo(const WzGeVector3d& v);
// Turns z and the hint x into a right-handed orthonormal frame (x, y, z); a
// zero z gives the world axes.
void completeFrame(WzGeVector3d& x, WzGeVector3d& y, WzGeVector3d& z);
} // namespace ACIS
