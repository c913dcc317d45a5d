#include "modeler/service/WzModelerGeometryCreatorPEImpl.h"

namespace
{
WzRxObjectPtr newCreatorPEObject() { return WzRxObjectImpl<WzModelerGeometryCreatorPEImpl>::createObject(); }
} // namespace

WZ_RX_DEFINE_MEMBERS_CONS(WzModelerGeometryCreatorPEImpl, WzModelerGeometryCreatorPE, &newCreatorPEObject)
