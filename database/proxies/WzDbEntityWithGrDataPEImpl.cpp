#include "database/proxies/WzDbEntityWithGrDataPEImpl.h"

#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/proxies/WzGrDataDrawer.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiWorldDraw.h"
#include "runtime/host/WzDbHostAppServices.h"

WZ_DB_DEFINE_CREATOR(WzDbEntityWithGrDataPE, &WzDbEntityWithGrDataPEImpl::pseudoConstructor)

WzRxObjectPtr WzDbEntityWithGrDataPEImpl::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbEntityWithGrDataPEImpl>::createObject());
}

bool WzDbEntityWithGrDataPEImpl::worldDraw(WzDbEntity* pEntity, WzGiWorldDraw* pWd)
{
    if (!pEntity || !pWd) return true;
    // Without a database in the context (extents measured outside a view),
    // the entity's own stands in.
    WzDbDatabase* pDb = pWd->context() ? pWd->context()->database() : nullptr;
    if (!pDb) pDb = pEntity->database();
    if (!pDb) return true;
    const WzDbHostAppServices* pServices = pDb->appServices();
    const std::int32_t mode = pServices ? pServices->getPROXYSHOW() : 1;
    const std::int32_t regen = pWd->regenType();
    // 5: drawing for explode, 6: recording proxy graphics, 7: extents.
    if (mode == 1 || regen == 5 || regen == kWzGiForProxyGraphics || regen == kWzGiForExtents)
    {
        const auto* pImpl = static_cast<const WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity));
        std::uint32_t size = 0;
        const std::uint8_t* pBytes = pImpl ? pImpl->graphicsData(size) : nullptr;
        WzDbDatabase* pOwn = pEntity->database();
        GrDataDrawer drawer(pBytes, size, pOwn ? pOwn : pDb);
        return drawer.draw(pWd);
    }
    if (mode == 2) wzDrawClassNameBox(pEntity, pWd, pDb);
    return true;
}
