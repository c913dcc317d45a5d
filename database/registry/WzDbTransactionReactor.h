#pragma once
// Reactor of a database's transactions. The database holds plain pointers in
// registration order (no references, duplicates allowed).

#include "runtime/objects/WzRxClass.h"

class WzDbDatabase;

class WzDbTransactionReactor : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbTransactionReactor)

    virtual void transactionAboutToStart(WzDbDatabase* pDb);
    virtual void transactionStarted(WzDbDatabase* pDb);
    virtual void transactionAboutToEnd(WzDbDatabase* pDb);
    virtual void transactionEnded(WzDbDatabase* pDb);
    virtual void transactionAboutToAbort(WzDbDatabase* pDb);
    virtual void transactionAborted(WzDbDatabase* pDb);
    virtual void outermostTransactionEnding(WzDbDatabase* pDb);

protected:
    WzDbTransactionReactor() = default;
};
