#include "modeler/brep_render/tess/mesh/wrGridLinesImpl.h"

#include "modeler/brep_render/tess/graph/stLoopImpl.h"

void gridLinesToEdges(GridLineGroups&, const WzArray<WzGeHatchSegment2d>&, int) {}
void collectGridEnds(GridEndList&, const wrFaceTess&, const GridLineGroups&, const WzArray<WzGeHatchStrokePair>&) {}
void snapGridEnds(GridEndList&, WzArray<stLoop>&, stEdgePool&, stNodePool&) {}
stNode* pickSnapTarget(const stNode&, const stEdge&, const WzArray<stLoop>&)
{
    return nullptr;
}
