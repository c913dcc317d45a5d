#include "modeler/brep_render/tess/mesh/wrRegionTriangulationImpl.h"

#include "modeler/brep_render/tess/graph/stLoopImpl.h"

void triangulateRegion(const stLoop&, WzArray<stLoop>&, stEdgePool&) {}
void appendNodesFromPoints(stLoop&, stNodePool&, const WzGePoint2d*, const WzGePoint2d*, const std::int32_t*) {}
