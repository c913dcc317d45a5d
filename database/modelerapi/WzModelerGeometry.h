#pragma once
// Classes through which the database reaches the solid modeler: the geometry
// of a solid, the service that creates it, and the protocol extension that
// hands out that service. The modeler registers its implementations against
// them; the database declares and registers the classes only (no creation
// function).

#include "runtime/objects/WzRxClass.h"

class WzModelerGeometry : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometry)

protected:
    WzModelerGeometry() = default;
};

class WzModelerGeometryCreator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometryCreator)

protected:
    WzModelerGeometryCreator() = default;
};

class WzModelerGeometryCreatorPE : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzModelerGeometryCreatorPE)

protected:
    WzModelerGeometryCreatorPE() = default;
};
