/*
 * Holds what outlives a single check-out: the list of reactors and the list of filtered classes,
 * both of which checkOutEntities reads. Reactors are told in list order, and each entity's class
 * is tested against the filters. Undo and redo come in through longTransactionReopened, which
 * finds the manager in the system registry and has it put its database reactor on or take it off.
 */
#include "database/longtransactions/WzApLongTransactionManager.h"

#include <algorithm>

#include "database/entities/WzDbEntity.h"
#include "database/longtransactions/WzApLongTransactionReactor.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/objects/WzRxDictionary.h"

WZ_DB_DEFINE_MEMBERS(WzApLongTransactionManager, WzRxObject, WzApLongTransactionManager)

void WzApLongTransactionReactor::checkOutStarting(WzDbLongTransaction*, const WzDbObjectIdArray&) {}
// Empty defaults, so that a reactor overrides just the steps it needs.
void WzApLongTransactionReactor::checkOutDone(WzDbLongTransaction*) {}
void WzApLongTransactionReactor::checkInStarting(WzDbLongTransaction*) {}
void WzApLongTransactionReactor::checkInDone(WzDbLongTransaction*) {}
void WzApLongTransactionReactor::checkOutAborted(WzDbLongTransaction*) {}

WzApLongTransactionManagerImpl::WzApLongTransactionManagerImpl()
{
    // Before the proxy classes are registered there is nothing to filter.
    for (WzRxClass* pClass : {WzDbProxyObject::desc(), WzDbProxyEntity::desc()})
        if (pClass) m_classFilters.push_back(pClass);
}

void WzApLongTransactionManagerImpl::addReactor(WzApLongTransactionReactor* pReactor)
{
    // Null and repeated reactors are ignored, so one removeReactor call is enough to take a
    // reactor out.
    if (!pReactor || std::find(m_reactors.begin(), m_reactors.end(), pReactor) != m_reactors.end()) return;
    m_reactors.push_back(pReactor);
}

void WzApLongTransactionManagerImpl::removeReactor(WzApLongTransactionReactor* pReactor)
{
    const auto it = std::find(m_reactors.begin(), m_reactors.end(), pReactor);
    if (it != m_reactors.end()) m_reactors.erase(it);
}

WzResult WzApLongTransactionManagerImpl::addClassFilter(WzRxClass* pClass)
{
    if (!pClass) return eNullObjectPointer;
    // A check-out also refuses classes derived from a filtered one, so a filter on either base
    // would refuse every entity.
    if (pClass == WzDbObject::desc() || pClass == WzDbEntity::desc()) return eWrongObjectType;
    if (!isFiltered(pClass)) m_classFilters.push_back(pClass);
    return eOk;
}

bool WzApLongTransactionManagerImpl::isFiltered(const WzRxClass* pClass) const
{
    return pClass && std::find(m_classFilters.begin(), m_classFilters.end(), pClass) != m_classFilters.end();
}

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
    if (!pRegistry) return WzSmartPtr<WzApLongTransactionManager>();
    // A missing entry ends as a null manager, as does one of another type.
    const WzRxObjectPtr pFound = pRegistry->getAt(WzString(u"WzApLongTransactionManager"));
    // A placeholder or a stranger under the name is no manager.
    return WzSmartPtr<WzApLongTransactionManager>(dynamic_cast<WzApLongTransactionManager*>(pFound.get()));
}

void longTransactionReopened(WzDbDatabase* pDb, bool open)
{
    const WzSmartPtr<WzApLongTransactionManager> pManager = longTransactionManager();
    // Without a registered manager or a database nothing happens and no error is raised.
    if (auto* pImpl = dynamic_cast<WzApLongTransactionManagerImpl*>(pManager.get()); pImpl && pDb)
        pImpl->setDatabaseReactor(pDb, open);
}
