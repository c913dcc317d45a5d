#include "modeler/brep_render/tess/mesh/wrTrimGridImpl.h"

int wrTrimGrid::build(const WzGeInterval&, const WzGeInterval&, const wrRenderSettings&)
{
    cells.setLogicalLength(0);
    return 0;
}
void wrTrimGrid::addBoundarySegment(const wrGridPoint&, const wrGridPoint&, bool, std::int32_t) {}
void wrTrimGrid::output(WzArray<std::int32_t>&, WzArray<wrGridPoint>&, const WzArray<WzArray<WzGePoint2d>>&) {}
std::int32_t wrTrimGrid::splitCell(std::int32_t, int, double)
{
    return -1;
}
double loopSignedArea(const WzArray<WzGePoint2d>&)
{
    return 0.0;
}
