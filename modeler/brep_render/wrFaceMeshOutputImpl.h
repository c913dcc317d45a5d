#pragma once
// A triangulated face as one shell: an indexed mesh with normals, the
// visibility of every triangle side (border, hidden, silhouette candidate),
// the face's colour, and, when the draw keeps a render cache, one cache
// element with the neighbour of every side. Triangles whose parameter area
// is within the face's tolerance are kept in the cache and left out of the
// shell.

#include <cstdint>

#include "geometry/base/WzGePoint3d.h"
#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "modeler/brep_render/tess/mesh/wrGridPointImpl.h"
#include "runtime/objects/WzArray.h"

class WzBrFace;
class WzGiCommonDraw;
class wrRenderCache;
class wrSurface;

namespace wrFaceMeshOutput
{
// Element widths: a face list of up to 254 vertices takes 8-bit entries,
// below 65535 16-bit ones, 32-bit beyond (the same for the neighbour table
// by three times the triangle count). Answers the packed width code.
std::int32_t indexWidthFor(std::uint32_t count) noexcept;

// Triangles whose corners are nodes of the face's graph (the planar and the
// general paths): vertices are shared, nodes on edges take the body's point
// array. The corner order may change; nodes' vertex numbers are restored.
void outputFaceTriangles(WzGiCommonDraw* pDraw, WzArray<stLoop>& triangles, const WzBrFace& face, wrSurface& adapter,
                         WzArray<WzGePoint3d>& points, wrRenderCache* pCache, std::int64_t marker,
                         double areaTolerance);

// Triangles of the NURBS trimmed grid (a face list of 3 and three indices
// into the grid points): every corner a vertex of its own, sides matched by
// their grid points, the triangle across each side as its neighbour.
void outputGridTriangles(WzGiCommonDraw* pDraw, const WzArray<wrGridPoint>& gridPoints,
                         const WzArray<std::int32_t>& faces, const WzBrFace& face, wrSurface& adapter,
                         wrRenderCache* pCache, std::int64_t marker, double areaTolerance);
} // namespace wrFaceMeshOutput
