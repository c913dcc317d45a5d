#include "modeler/brep_render/tess/mesh/wrGridCrossingsImpl.h"

#include "modeler/brep_render/tess/mesh/GridLineGroupsImpl.h"

void crossGridLines(WzArray<WzArray<stNode*>>& crossings, GridLineGroups&, GridLineGroups&, GridEndList&,
                    stEdgePool&, stNodePool&, wrFaceTess&)
{
    crossings.setLogicalLength(0);
}
