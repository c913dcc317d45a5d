#pragma once
// The general grid path of the shaded mode for one face of a body, step by
// step, for the tests and benchmarks of the grid steps: the face's loops
// from the body's wires through the boundary steps (in the shaded driver's
// order), the refinement, the grid lines, crossings, regions and triangles.

#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/surfaces/WzGeSurface.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/edges/wrEdgeWiresImpl.h"
#include "modeler/brep_render/tess/graph/stEdgePoolImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrFaceTessImpl.h"
#include "modeler/brep_render/tess/loops/wrSeamContextImpl.h"
#include "modeler/brep_render/tess/mesh/GridEndListImpl.h"
#include "modeler/brep_render/tess/mesh/GridLineGroupsImpl.h"
#include "modeler/brep_render/tess/mesh/wrBoundaryRefinementImpl.h"
#include "modeler/brep_render/tess/mesh/wrGraphRegionsImpl.h"
#include "modeler/brep_render/tess/mesh/wrGridCrossingsImpl.h"
#include "modeler/brep_render/wrDrawBrepImpl.h"
#include "modeler/brep_render/wrRenderBrepImpl.h"

namespace grid_path
{
// The boundary steps, as the shaded driver takes them.
inline bool prepareLoops(wrFaceTess& tess, const WzBrFace& face, const wrEdgeWires& wires, stEdgePool& edges,
                         stNodePool& nodes)
{
    return prepareFaceBoundary(tess, face, wires, edges, nodes);
}

// 0 when the face's triangles were made; 1 when its boundary, 2 when the
// refinement failed.
inline int meshGridFace(wrFaceTess& tess, const WzBrFace& face, const wrEdgeWires& wires, stEdgePool& edges,
                        stNodePool& nodes, WzArray<stLoop>& triangles)
{
    if (!prepareLoops(tess, face, wires, edges, nodes)) return 1;
    WzGeLineSeg2d scratch;
    if (!refineBoundary(tess, *tess.surface, true, nullptr, scratch)) return 2;
    GridLineGroups u(edges, nodes), v(edges, nodes);
    GridEndList ends(edges, nodes);
    tess.surface->tessellate(tess, u, v, ends);
    WzArray<WzArray<stNode*>> crossings(0, -100);
    crossGridLines(crossings, u, v, ends, edges, nodes, tess);
    markBoundarySides(tess.loops);
    buildRegions(crossings, tess.loops, triangles, edges);
    shareTrianglesAcrossLinks(triangles);
    return 0;
}
} // namespace grid_path
