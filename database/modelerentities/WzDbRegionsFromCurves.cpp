// Regions made of curves: the modeler's creator builds one region body per
// closed loop, each given to a new region entity.

#include "database/modelerentities/WzDbRegionsFromCurves.h"

#include <vector>

#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerapi/WzModelerServices.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "runtime/errors/WzError.h"

WzResult wzCreateRegionsFromCurves(const WzArray<WzSmartPtr<WzDbEntity>>& curves,
                                   WzArray<WzSmartPtr<WzDbEntity>>& regions)
{
    if (curves.isEmpty()) return eOk;
    const WzSmartPtr<WzModelerGeometryCreator> pCreator = modelerGeometryCreator();
    if (!pCreator) return eNoInterface;
    std::vector<const WzDbEntity*> input;
    for (std::uint32_t i = 0; i < curves.length(); ++i) input.push_back(curves[i].get());
    std::vector<WzModelerGeometryPtr> bodies;
    const WzResult result = pCreator->regionsFromCurves(input, bodies);
    if (result != eOk) return result;
    const WzRxClass* pClass = WzDbRegion::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    // Every region is made before any is handed out: a failing one leaves
    // the caller's array as it was.
    WzArray<WzSmartPtr<WzDbEntity>> made;
    for (const WzModelerGeometryPtr& pBody : bodies)
    {
        const WzSmartPtr<WzDbRegion> pRegion = tryCast<WzDbRegion>(pClass->createObject().get());
        if (!pRegion) throw WzError(eNotInitializedYet);
        auto* pRecord = static_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pRegion.get()));
        const WzResult stored = pRecord->setModelerBody(pBody.get());
        if (stored != eOk) return stored;
        made.append(WzSmartPtr<WzDbEntity>(pRegion.get()));
    }
    for (std::uint32_t i = 0; i < made.length(); ++i) regions.append(made[i]);
    return eOk;
}
