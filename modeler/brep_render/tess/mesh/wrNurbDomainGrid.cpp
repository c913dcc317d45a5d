#include "modeler/brep_render/tess/adapters/wrNurbSurfaceImpl.h"
#include "modeler/brep_render/tess/mesh/GridEndListImpl.h"
#include "modeler/brep_render/tess/mesh/GridLineGroupsImpl.h"

void wrNurbSurface::tessellate(wrFaceTess&, GridLineGroups&, GridLineGroups&, GridEndList&) {}
