/*
 * Makes multiline text data for a new scale and resizes its text box to match. The generic
 * extension drives it and passes the default data's scale as pReference.
 */
#include "database/annotation/WzDbObjectContextMTextPE.h"

#include "database/annotation/WzDbMTextObjectContextData.h"
#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbObjectContextMTextPE, WzDbObjectContextPE, WzDbObjectContextMTextPE)
WZ_DB_DEFINE_CREATOR(WzDbObjectContextMTextPE, &WzDbObjectContextMTextPE::pseudoConstructor)

WzRxObjectPtr WzDbObjectContextMTextPE::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbObjectContextMTextPE>::createObject());
}

WzDbObjectContextDataPtr WzDbObjectContextMTextPE::createContextData(const WzDbObject* pObject,
                                                                     WzDbObjectContext* pContext,
                                                                     const WzDbObjectContext* pReference) const
{
    const WzDbMTextObjectContextDataPtr pData = wzMakeContextData<WzDbMTextObjectContextData>(pObject, pContext);
    double r = 1.0;
    // Going from a ratio of 1 to 0.5, r is 2 and a width of 10 becomes 20. In a list without
    // default data pReference is pContext itself, so r is 1 and the sizes stay.
    if (wzRescaleRatio(pReference, pContext, r))
        static_cast<WzDbMTextObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pData.get()))->rescaleBox(r);
    return WzDbObjectContextDataPtr(pData.get());
}

const WzRxClass* WzDbObjectContextMTextPE::contextDataClass(const WzString&) const
{
    return WzDbMTextObjectContextData::desc();
}
