#include "modeler/brep_render/tess/mesh/wrGraphRegionsImpl.h"

#include "modeler/brep_render/tess/graph/stLoopImpl.h"

void walkRegionsFrom(stNode*, WzArray<stLoop>&) {}
void buildRegions(const WzArray<WzArray<stNode*>>&, const WzArray<stLoop>&, WzArray<stLoop>&, stEdgePool&) {}
void shareTrianglesAcrossLinks(WzArray<stLoop>&) {}
