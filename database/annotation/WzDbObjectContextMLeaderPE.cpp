/*
 * Makes multileader scale data whose overall scale fits the new annotation scale. Adding goes
 * through the generic extension, which calls back into createContextData here, and the multileader
 * itself is flagged afterwards. The overall scale is set from the new context alone, not relative
 * to the default data's scale.
 */
#include "database/annotation/WzDbObjectContextMLeaderPE.h"

#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbObjectContextMLeaderPE, WzDbObjectContextPE, WzDbObjectContextMLeaderPE)
WZ_DB_DEFINE_CREATOR(WzDbObjectContextMLeaderPE, &WzDbObjectContextMLeaderPE::pseudoConstructor)

WzRxObjectPtr WzDbObjectContextMLeaderPE::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbObjectContextMLeaderPE>::createObject());
}

WzResult WzDbObjectContextMLeaderPE::addContext(WzDbObject* pObject, WzDbObjectContext* pContext) const
{
    const WzResult result = WzDbObjectContextPE::addContext(pObject, pContext);
    // The generic step also answers eOk when the context was present already, so the flag is set
    // in that case too; a failure leaves it alone.
    if (result == eOk)
        if (auto* pEntity = dynamic_cast<WzDbEntity*>(pObject)) pEntity->setFlagBit80(true);
    return result;
}

WzDbObjectContextDataPtr WzDbObjectContextMLeaderPE::createContextData(const WzDbObject* pObject,
                                                                       WzDbObjectContext* pContext,
                                                                       const WzDbObjectContext*) const
{
    const WzDbMLeaderObjectContextDataPtr pData = wzMakeContextData<WzDbMLeaderObjectContextData>(pObject, pContext);
    double s = 0.0;
    // A ratio of 0.02 gives an overall scale of 50. Without a usable ratio the copied scale stays
    // and the division is not reached.
    if (wzUsableScaleRatio(pContext, s))
    {
        static_cast<WzDbMLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pData.get()))
            ->setScale(1.0 / s, dynamic_cast<const WzDbMLeader*>(pObject));
    }
    return WzDbObjectContextDataPtr(pData.get());
}

const WzRxClass* WzDbObjectContextMLeaderPE::contextDataClass(const WzString&) const
{
    return WzDbMLeaderObjectContextData::desc();
}
