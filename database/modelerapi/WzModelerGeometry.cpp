#include "database/modelerapi/WzModelerGeometry.h"

#include "runtime/errors/WzResultCodes.h"

// Registering twice throws 313, unregistering an unregistered class 255.
WZ_RX_DEFINE_MEMBERS(WzModelerGeometry, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzModelerGeometryCreator, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzModelerGeometryCreatorPE, WzRxObject)

WzResult WzModelerGeometry::setMaterialMapper(const WzMaterialMapping&) { return eNotImplementedYet; }
WzResult WzModelerGeometry::booleanOper(int, WzModelerGeometry*) { return eNotImplementedYet; }
