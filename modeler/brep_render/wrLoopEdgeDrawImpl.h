#pragma once
// Draw mode 8: the edges of a body's faces, face by face and loop by loop,
// each coedge on its own with the exact primitive of its curve (an edge two
// faces share is drawn once for each), with the marker of its edge's
// position in the body's edge walk.

#include "modeler/brep/WzBrEdge.h"
#include "runtime/objects/WzArray.h"

class WzBrBrep;
class WzGiCommonDraw;

namespace wrLoopEdgeDraw
{
void drawBodyLoopEdges(const WzBrBrep& body, WzGiCommonDraw* pDraw);
// Appends every edge of the body in edge-walk order; true.
bool collectBodyEdges(WzArray<WzBrEdge>& edges, const WzBrBrep& body);
} // namespace wrLoopEdgeDraw
