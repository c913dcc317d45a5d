#pragma once
// Triangle lists (three points per triangle): the signed volume they enclose
// and whether they close, that is whether every edge is used an even number of
// times once corners that coincide within a tolerance count as one. A closed
// shell with a negative volume is inside out.

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeStatus.h"
#include "geometry/base/WzGeTolerance.h"
#include "runtime/objects/WzArray.h"

// The signed volume of the tetrahedron (o, p0, p1, p2), positive when p0, p1,
// p2 run counter-clockwise seen from o's far side.
double geTetrahedronVolume(const WzGePoint3d& p0, const WzGePoint3d& p1, const WzGePoint3d& p2,
                           const WzGePoint3d& origin = WzGePoint3d(0.0, 0.0, 0.0)) noexcept;

// kGeDegenerate for an empty list, a size that is not a multiple of 3 or a
// point that is not finite; else kGeOk and the sum of the tetrahedra of the
// triangles against the reference point. Positive for a closed shell whose
// triangles run counter-clockwise seen from outside.
WzGeStatus geTriangleMeshVolume(const WzArray<WzGePoint3d>& triangles, double& volume,
                                const WzGePoint3d& origin = WzGePoint3d(0.0, 0.0, 0.0));

// kGeDegenerate (closed untouched) for an empty list, a size that is not a
// multiple of 3, a point that is not finite, or a list too small against the
// tolerance to be split into slabs; else kGeOk and whether every edge is used
// an even number of times after welding corners within the tolerance's point
// value. Corners are welded slab by slab along the box's longest axis, each
// compared with the earlier corners of its own and of the previous slab.
WzGeStatus geIsClosedTriangleMesh(const WzArray<WzGePoint3d>& triangles, bool& closed, const WzGeTolerance& tol);
