#pragma once
// The process's long transaction manager, kept in the system registry under
// "WzApLongTransactionManager" by the database module: which long
// transaction a database is in, the reactors told of long transactions and
// the classes whose entities may not be checked out.

#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzApLongTransactionReactor;
class WzDbDatabase;

class WzApLongTransactionManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzApLongTransactionManager)

    // The database's current long transaction; null for none (and for no
    // database).
    virtual WzDbObjectId activeTransactionOf(const WzDbDatabase* pDb) const = 0;
    // Reactors are told in the order added; each is held once (by pointer,
    // not counted: a reactor is removed before it goes).
    virtual void addReactor(WzApLongTransactionReactor* pReactor) = 0;
    virtual void removeReactor(WzApLongTransactionReactor* pReactor) = 0;
    // Entities of a filtered class (the class itself, not the ones derived
    // from it) are refused by a check-out. Null: 20; the object or entity
    // base class: 39; a class already there: 0.
    virtual WzResult addClassFilter(WzRxClass* pClass) = 0;
    virtual bool isFiltered(const WzRxClass* pClass) const = 0;
};

class WzApLongTransactionManagerImpl : public WzApLongTransactionManager
{
public:
    // Filters the proxy object and proxy entity classes.
    WzApLongTransactionManagerImpl();
    WzDbObjectId activeTransactionOf(const WzDbDatabase* pDb) const override;
    void addReactor(WzApLongTransactionReactor* pReactor) override;
    void removeReactor(WzApLongTransactionReactor* pReactor) override;
    WzResult addClassFilter(WzRxClass* pClass) override;
    bool isFiltered(const WzRxClass* pClass) const override;
    const std::vector<WzApLongTransactionReactor*>& reactors() const noexcept { return m_reactors; }

private:
    std::vector<WzApLongTransactionReactor*> m_reactors;
    std::vector<WzRxClass*> m_classFilters;
};

// A new manager (its class has no creation function).
WzSmartPtr<WzApLongTransactionManager> newLongTransactionManager();
// The manager in the system registry; null when there is none.
WzSmartPtr<WzApLongTransactionManager> longTransactionManager();
