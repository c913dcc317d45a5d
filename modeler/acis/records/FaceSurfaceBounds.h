#pragma once
// A face's surface bounded to the face. Plane and cone records are
// unbounded: the parameter box is found from the farthest points of the
// face's boundary along the surface's axes and kept in the face, so that a
// second request does not compute it again.

class WzGePlane;
class WzGePoint3d;
class WzGeSurface;
class WzGeVector3d;
class WzGeInterval;

namespace ACIS
{
class ConeDef;
class Face;

// For each of the count directions (at most 4), the boundary point that
// lies farthest along it: arcs by the corners of their box, lines by their
// ends, splines by their control points, other edges by their start.
// out[i] keeps what the caller put there until a point improves on it.
void boundaryExtremes(const Face& face, const WzGeVector3d* pDirections, int count, WzGePoint3d* pOut);
// The plane parameters of the boundary's extremes along the axes, widened
// by one hundredth on each side.
void planeFaceRanges(const Face& face, const WzGePlane& plane, WzGeInterval& u, WzGeInterval& v);
// Fill the face's box when it is not there yet; with makeSurface a new
// bounded surface over it, else null (null too without geometry).
WzGeSurface* planeFaceBounds(const Face& face, bool makeSurface);
// The same along a cone's or cylinder's axis (u only); a cone reaching its
// apex within the margin is bounded there exactly.
WzGeSurface* coneFaceBounds(const Face& face, ConeDef& cone, bool makeSurface);
} // namespace ACIS
