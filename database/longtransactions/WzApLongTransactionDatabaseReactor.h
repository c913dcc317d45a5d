#pragma once
// The long transaction manager's database reactor: an object appended to
// the block being edited joins the open long transaction's work set.

#include "database/registry/WzDbDatabaseReactor.h"

class WzApLongTransactionDatabaseReactor : public WzDbDatabaseReactor
{
public:
    void objectAdded(const WzDbDatabase* pDb, const WzDbObject* pObject) override;
};
