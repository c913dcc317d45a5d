/*
 * Makes scale data for leaders and feature control frames by copying the entity as it stands. Both
 * classes supply just the kind of data and leave adding, removing and look-up to the generic
 * extension, whose addContext calls createContextData once it has the collection's list. The
 * reference context is ignored because no size is carried over from another scale.
 */
#include "database/annotation/WzDbObjectContextLeaderPE.h"

#include "database/annotation/WzDbFcfObjectContextData.h"
#include "database/annotation/WzDbLeaderObjectContextData.h"
#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbObjectContextLeaderPE, WzDbObjectContextPE, WzDbObjectContextLeaderPE)
WZ_DB_DEFINE_CREATOR(WzDbObjectContextLeaderPE, &WzDbObjectContextLeaderPE::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbObjectContextFcfPE, WzDbObjectContextPE, WzDbObjectContextFcfPE)
WZ_DB_DEFINE_CREATOR(WzDbObjectContextFcfPE, &WzDbObjectContextFcfPE::pseudoConstructor)

WzRxObjectPtr WzDbObjectContextLeaderPE::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbObjectContextLeaderPE>::createObject());
}

WzDbObjectContextDataPtr WzDbObjectContextLeaderPE::createContextData(const WzDbObject* pObject,
                                                                      WzDbObjectContext* pContext,
                                                                      const WzDbObjectContext*) const
{
    // pContext is not tested here: on the way through addContext, findOrAddList has already
    // refused null. The typed pointer lives until the end of the statement, so the data still
    // exists when the base pointer is made from it.
    return WzDbObjectContextDataPtr(wzMakeContextData<WzDbLeaderObjectContextData>(pObject, pContext).get());
}

WzRxObjectPtr WzDbObjectContextFcfPE::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbObjectContextFcfPE>::createObject());
}

WzDbObjectContextDataPtr WzDbObjectContextFcfPE::createContextData(const WzDbObject* pObject,
                                                                   WzDbObjectContext* pContext,
                                                                   const WzDbObjectContext*) const
{
    return WzDbObjectContextDataPtr(wzMakeContextData<WzDbFcfObjectContextData>(pObject, pContext).get());
}

const WzRxClass* WzDbObjectContextLeaderPE::contextDataClass(const WzString&) const
{
    // The answer does not depend on the collection name, just as createContextData makes one kind
    // of data whatever the collection.
    return WzDbLeaderObjectContextData::desc();
}

const WzRxClass* WzDbObjectContextFcfPE::contextDataClass(const WzString&) const
{
    return WzDbFcfObjectContextData::desc();
}
