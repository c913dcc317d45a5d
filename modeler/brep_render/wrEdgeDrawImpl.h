#pragma once
// The edges of a body drawn one by one with their curves' primitives: every
// edge (draw mode 2) or only the edges no face uses (after the shaded
// faces). The edge at position i of the body's edge walk has selection
// marker 6 + 4i, drawn or not.

#include "geometry/base/WzGePoint3d.h"

class WzBrBrep;
class WzBrEdge;
class WzGiCommonDraw;
class WzGiGeometry;

namespace wrEdgeDraw
{
void drawEdges(const WzBrBrep& body, WzGiCommonDraw* pDraw);
void drawFreeEdges(const WzBrBrep& body, WzGiCommonDraw* pDraw);
void drawEdge(const WzBrEdge& edge, WzGiGeometry& geometry, double deviation);
// The start vertex's position, or the origin.
WzGePoint3d edgeReferencePoint(const WzBrEdge& edge);
} // namespace wrEdgeDraw
