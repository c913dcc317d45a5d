#include "modeler/brep_render/tess/mesh/wrDomainGridImpl.h"

#include "modeler/brep_render/tess/adapters/wrSurfaceCommonImpl.h"
#include "modeler/brep_render/tess/mesh/GridEndListImpl.h"
#include "modeler/brep_render/tess/mesh/GridLineGroupsImpl.h"

void wrSurfaceImpl::tessellate(wrFaceTess&, GridLineGroups&, GridLineGroups&, GridEndList&) {}
