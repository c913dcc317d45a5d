#pragma once
// What an application hears of long transactions: a reactor the manager
// tells of check-out and check-in steps. Setting the veto flag during
// checkOutStarting refuses the check-out.

#include "runtime/objects/WzRxObject.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbLongTransaction;

class WzApLongTransactionReactor : public WzRxObject
{
public:
    virtual void checkOutStarting(WzDbLongTransaction* pTransaction, const WzDbObjectIdArray& ids);
    virtual void checkOutDone(WzDbLongTransaction* pTransaction);
    virtual void checkInStarting(WzDbLongTransaction* pTransaction);
    virtual void checkInDone(WzDbLongTransaction* pTransaction);
    virtual void checkOutAborted(WzDbLongTransaction* pTransaction);

    // The veto a reactor gives during checkOutStarting; the manager clears it.
    void veto() noexcept { m_bVeto = true; }
    bool isVetoed() const noexcept { return m_bVeto; }
    void clearVeto() noexcept { m_bVeto = false; }

private:
    bool m_bVeto = false;
};
