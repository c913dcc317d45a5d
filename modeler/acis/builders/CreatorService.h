#pragma once
// A creator object made from the descriptor the service dictionary holds
// under the creator's name (the module loaded on demand); null when there is
// none or it makes something else.

#include "database/modelerapi/WzModelerGeometry.h"

namespace wz::modeler
{
WzSmartPtr<WzModelerGeometryCreator> creatorObject();
} // namespace wz::modeler
