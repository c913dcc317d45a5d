/*
 * Registers the modeler classes with the runtime class system and gives the default answers of the
 * WzModelerGeometry operations whose bodies are not in the header. These defaults return
 * eNotImplementedYet and touch none of their arguments, so a real body overrides only what it can
 * do.
 */
#include "database/modelerapi/WzModelerGeometry.h"

#include "runtime/errors/WzResultCodes.h"

// Registering twice throws 313, unregistering an unregistered class 255.
WZ_RX_DEFINE_MEMBERS(WzModelerGeometry, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzModelerGeometryCreator, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzModelerGeometryCreatorPE, WzRxObject)

WzResult WzModelerGeometry::setMaterialMapper(const WzMaterialMapping&) { return eNotImplementedYet; }
WzResult WzModelerGeometry::booleanOper(int, WzModelerGeometry*) { return eNotImplementedYet; }
WzResult WzModelerGeometry::getExtents(WzGeExtents3d&) { return eNotImplementedYet; }
WzResult WzModelerGeometry::booleanPieces(int, WzModelerGeometry*, std::vector<WzModelerGeometryPtr>&)
{
    return eNotImplementedYet;
}
WzResult WzModelerGeometry::sliceBySheet(WzModelerGeometry*, WzModelerGeometryPtr&, WzModelerGeometryPtr&)
{
    return eNotImplementedYet;
}
// The hit flag stays unwritten here, so it means something only after an answer of eOk.
WzResult WzModelerGeometry::rayTest(const WzGePoint3d&, const WzGeVector3d&, double, bool&) { return eNotImplementedYet; }
WzResult WzModelerGeometry::explodePieces(std::vector<WzModelerGeometryPtr>&) { return eNotImplementedYet; }
WzResult WzModelerGeometry::buildSectionGeometry(WzSectionGeometryRequest&, const WzDbEntity*, bool*)
{
    return eNotImplementedYet;
}
