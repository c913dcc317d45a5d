#include "modeler/acis/builders/CreatorService.h"

#include "database/modelerapi/WzModelerServices.h"

namespace wz::modeler
{
WzSmartPtr<WzModelerGeometryCreator> creatorObject()
{
    const WzRxObjectPtr pService = modelerCreator();
    const auto* pClass = dynamic_cast<const WzRxClass*>(pService.get());
    const WzRxObjectPtr pObject = pClass ? pClass->createObject() : WzRxObjectPtr();
    return WzSmartPtr<WzModelerGeometryCreator>(dynamic_cast<WzModelerGeometryCreator*>(pObject.get()));
}
} // namespace wz::modeler
