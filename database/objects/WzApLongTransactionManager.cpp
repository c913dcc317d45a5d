/*
 * Answers which long transaction a database is in by reading the id the database itself keeps, so
 * the manager holds no state. One function makes a manager and another looks one up in the system
 * registry; neither registers anything.
 */
#include "database/objects/WzApLongTransactionManager.h"

#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/objects/WzRxDictionary.h"

WZ_DB_DEFINE_MEMBERS(WzApLongTransactionManager, WzRxObject, WzApLongTransactionManager)

WzDbObjectId WzApLongTransactionManagerImpl::activeTransactionOf(const WzDbDatabase* pDb) const
{
    return pDb ? pDb->longTransactionId() : WzDbObjectId();
}

WzSmartPtr<WzApLongTransactionManager> newLongTransactionManager()
{
    return WzRxObjectImpl<WzApLongTransactionManagerImpl, WzApLongTransactionManager>::createObject();
}

WzSmartPtr<WzApLongTransactionManager> longTransactionManager()
{
    const WzRxDictionaryPtr pRegistry = rxSystemRegistry();
    // Without a registry the answer is null, so callers must test the result.
    if (!pRegistry) return WzSmartPtr<WzApLongTransactionManager>();
    const WzRxObjectPtr pFound = pRegistry->getAt(WzString(u"WzApLongTransactionManager"));
    // A placeholder or a stranger under the name is no manager.
    return WzSmartPtr<WzApLongTransactionManager>(dynamic_cast<WzApLongTransactionManager*>(pFound.get()));
}
