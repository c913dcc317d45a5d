#pragma once
// Tests on 2D polygons given as plain point runs (the closing edge runs from
// the last point to the first), the insertion of an outline's own crossings,
// and the triangulation of a polygon into triangle strips.

#include <cstdint>
#include <vector>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeTolerance.h"
#include "runtime/objects/WzArray.h"

class WzGeMatrix3d;

// 0 outside, 1 inside, 2 on the boundary (within the point value).
int pointInPolygon(const WzGePoint2d& point, const WzGePoint2d* points, std::int64_t count,
                   const WzGeTolerance& tol);

// Whether two edges of the polygon meet, other than neighbours at their
// common point (overlapping collinear edges count). Never for 3 points or less.
bool isPolygonSelfIntersecting(const WzGePoint2d* points, std::int64_t count, const WzGeTolerance& tol);
// The same on x and y of 3D points.
bool isPolygonSelfIntersecting3d(const WzGePoint3d* points, std::int64_t count, const WzGeTolerance& tol);

// Whether the segments P0-P1 and Q0-Q1 meet (touching ends included). With a
// point asked for, parallel segments answer false and the crossing is written
// with z 0.
bool segmentsIntersect(const WzGePoint2d& p0, const WzGePoint2d& p1, const WzGePoint2d& q0, const WzGePoint2d& q1,
                       const WzGeTolerance& tol, WzGePoint3d* crossing = nullptr);

// Inserts the proper crossings of the outline at [first, first + count) of
// the array, each twice (once into each edge), so the outline becomes loops
// that touch. At most one crossing per pair of the original edges; crossings
// within the point value of an existing vertex are not inserted. Returns the
// new count; 3 or less comes back unchanged. A range outside the array
// throws WzError_InvalidIndex.
std::int64_t insertSelfCrossings(WzArray<WzGePoint3d>& points, std::int64_t first, std::int64_t count,
                                 const WzGeTolerance& tol);

// Whether P lies within the point value of the segment A-B.
bool isPointNearSegment(const WzGePoint2d& a, const WzGePoint2d& b, const WzGePoint2d& p, const WzGeTolerance& tol);

// Proper crossings of the outline's own edges polygonToStrips accepts. The
// even-odd union's work grows with the square of the crossings; an outline
// crossing itself more often (a crafted star) gets no strips, as a degenerate
// one does, and its caller falls back to the outline.
inline constexpr std::uint64_t kWzGeMaxStripCrossings = std::uint64_t(1) << 12;

// Triangle strips of the polygon's inside by the even-odd rule; every strip
// here holds one triangle, all counter-clockwise. None past the crossing
// budget above.
using WzGeTriangleStrips = std::vector<std::vector<WzGePoint2d>>;
void polygonToStrips(WzGeTriangleStrips& strips, const WzGePoint2d* points, std::int64_t count);

// The strips as a face list (3 and three indices per triangle) over the strip
// vertices, each written as (x, y, 0) transformed by the matrix. Returns the
// number of triangles; a degenerate polygon gives none and empty outputs.
std::int64_t triangulateByStrips(const WzGePoint2d* points, std::int64_t count, WzArray<std::int32_t>& faces,
                                 WzArray<WzGePoint3d>& outPoints, const WzGeMatrix3d& matrix);
