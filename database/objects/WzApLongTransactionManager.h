#pragma once
// The process's long transaction manager, kept in the system registry under
// "WzApLongTransactionManager" by the database module. The least of it:
// which long transaction a database is in.

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;

class WzApLongTransactionManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzApLongTransactionManager)

    // The database's current long transaction; null for none (and for no
    // database).
    virtual WzDbObjectId activeTransactionOf(const WzDbDatabase* pDb) const = 0;
};

class WzApLongTransactionManagerImpl : public WzApLongTransactionManager
{
public:
    WzDbObjectId activeTransactionOf(const WzDbDatabase* pDb) const override;
};

// A new manager (its class has no creation function).
WzSmartPtr<WzApLongTransactionManager> newLongTransactionManager();
// The manager in the system registry; null when there is none.
WzSmartPtr<WzApLongTransactionManager> longTransactionManager();
