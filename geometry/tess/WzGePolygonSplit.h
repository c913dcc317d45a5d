#pragma once
// Splitting closed polygons by a plane (3D) or a line (2D) into the pieces on
// the kept side, and cutting a 2D segment into the pieces inside a polygon:
// the workers of the prism intersector.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "runtime/objects/WzArray.h"

using WzGePolygon3d = WzArray<WzGePoint3d>;
using WzGePolygon2d = WzArray<WzGePoint2d>;

// The kept side holds the points P with (P - origin) . normal >= -tolerance
// (the vector value). Pieces are appended to out; a polygon kept whole shares
// the input's buffer. 1 when the polygon was cut or dropped, 0 when kept whole.
int splitPolygonByPlane(const WzGePolygon3d& polygon, WzArray<WzGePolygon3d>& out, const WzGePoint3d& origin,
                        const WzGeVector3d& normal, const WzGeTolerance& tol = WzGeTolerance());
// The same in 2D; the cut line runs through origin along (-normal.y, normal.x).
int splitPolygonByLine(const WzGePolygon2d& polygon, WzArray<WzGePolygon2d>& out, const WzGePoint2d& origin,
                       const WzGeVector2d& normal, const WzGeTolerance& tol = WzGeTolerance());
// Every polygon of the list in order, into one output list; the results or-ed.
int splitPolygonsByPlane(const WzArray<WzGePolygon3d>& polygons, WzArray<WzGePolygon3d>& out,
                         const WzGePoint3d& origin, const WzGeVector3d& normal,
                         const WzGeTolerance& tol = WzGeTolerance());
int splitPolygonsByLine(const WzArray<WzGePolygon2d>& polygons, WzArray<WzGePolygon2d>& out,
                        const WzGePoint2d& origin, const WzGeVector2d& normal,
                        const WzGeTolerance& tol = WzGeTolerance());

// Appends the pieces of the segment inside the polygon to out. 1 when the
// segment touches or crosses the boundary or lies wholly outside, 0 when it
// lies wholly inside without touching.
int clipSegmentByPolygon(const WzGeLineSeg2d& segment, const WzGePolygon2d& polygon, WzArray<WzGeLineSeg2d>& out,
                         const WzGeTolerance& tol = WzGeTolerance());
