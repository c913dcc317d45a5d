#pragma once
// Keeping the part of a segment or polygon on the positive side of a plane
// (3D) or half-plane (2D), and projecting a selection polygon onto a face's
// plane clipped by the view's front and back planes.

#include <cstdint>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"

class WzGeMatrix3d;
class WzGePlane;

enum class WzGeSegmentClip
{
    kKept,    // unchanged
    kClipped, // one end moved onto the plane
    kRemoved  // nothing on the positive side; both ends set to the origin
};

// The plane through origin with the normal (not necessarily unit) keeps the
// points P with (P - origin) . normal >= -tolerance.
WzGeSegmentClip clipSegmentByPlane(WzGePoint3d& p, WzGePoint3d& q, const WzGePoint3d& origin,
                                   const WzGeVector3d& normal, const WzGeTolerance& tol);
// out must be empty on entry.
void clipPolygonByPlane(const WzArray<WzGePoint3d>& polygon, WzArray<WzGePoint3d>& out, const WzGePoint3d& origin,
                        const WzGeVector3d& normal, const WzGeTolerance& tol);
// Keeps the points with (P - origin) . direction >= 0. out must be empty on entry.
void clipPolygonByHalfPlane(const WzGePoint2d* points, std::int64_t count, WzArray<WzGePoint2d>& out,
                            const WzGePoint2d& origin, const WzGeVector2d& direction, const WzGeTolerance& tol);
// Moves each point along z onto the plane and transforms it by the matrix;
// two points are the corners of a box and give its four corners.
void liftPolygonToPlane(const WzGePoint2d* points, std::int64_t count, WzArray<WzGePoint2d>& out,
                        const WzGePlane& plane, const WzGeMatrix3d& matrix);
// The selection polygon lifted onto the plane, clipped by the front and back
// planes (z = frontZ, z = backZ) where they are on.
void projectSelectionToPlane(const WzGePoint2d* points, std::int64_t count, WzArray<WzGePoint2d>& out,
                             const WzGePlane& plane, const WzGeMatrix3d& matrix, bool frontClip, double frontZ,
                             bool backClip, double backZ, const WzGeTolerance& tol);
