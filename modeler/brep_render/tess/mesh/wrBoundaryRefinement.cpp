#include "modeler/brep_render/tess/mesh/wrBoundaryRefinementImpl.h"

bool refineBoundary(wrFaceTess&, wrSurface&, bool, const wrIsolineRequest*, WzGeLineSeg2d&)
{
    return false;
}
