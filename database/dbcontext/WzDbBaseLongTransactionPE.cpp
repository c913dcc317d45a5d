// The draw-order table and long transaction extensions.

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"

#include "database/dbcontext/WzDbDatabaseWalk.h"
#include "database/objects/WzDbObjectClasses.h"
#include "database/objects/WzDbSortentsTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

// Registered by the database root module.
WZ_RX_DEFINE_MEMBERS(WzDbBaseSortEntsPE, WzRxObject)
WZ_RX_DEFINE_MEMBERS(WzDbBaseLongTransactionPE, WzRxObject)

namespace
{
// Null is not answered with a null id here: extensionTarget throws for it, as it does for another
// class.
class WzDbBaseSortEntsPEImpl : public WzDbBaseSortEntsPE
{
public:
    WzDbObjectId blockId(const WzRxObject* p) const override
    {
        return extensionTarget<WzDbSortentsTable>(p)->ownerBlockId();
    }
};

// The work set's objects as runtime objects, each opened for read.
class LongTransWorkSetIteratorWrapper : public WzDbDatabaseWalk<WzDbLongTransWorkSetIterator>
{
public:
    using WzDbDatabaseWalk::WzDbDatabaseWalk;

private:
    void step(WzDbLongTransWorkSetIterator& iter) override { iter.step(); }
    WzRxObjectPtr current(WzDbLongTransWorkSetIterator& iter) const override
    {
        WzDbObjectPtr pObject;
        // A failed open becomes a null pointer instead of an exception, so code that walks the
        // work set has to test each object before using it.
        if (iter.objectId().openObject(pObject, WzDb::kForRead, false) != eOk) return WzRxObjectPtr();
        return WzRxObjectPtr(pObject.get());
    }
};

// Each operation narrows its argument to WzDbLongTransaction first, so null or another class
// throws instead of giving an empty answer.
class WzDbBaseLongTransactionPEImpl : public WzDbBaseLongTransactionPE
{
public:
    WzDbObjectId blockId(const WzRxObject* p) const override
    {
        return extensionTarget<WzDbLongTransaction>(p)->editBlockId();
    }
    WzDbDatabase* database(const WzRxObject* p) const override
    {
        return extensionTarget<WzDbLongTransaction>(p)->database();
    }
    bool isInWorkSet(const WzRxObject* p, WzDbObjectId id) const override
    {
        return extensionTarget<WzDbLongTransaction>(p)->isInWorkSet(id, false);
    }
    WzSmartPtr<WzRxIterator> workSetIterator(const WzRxObject* p, bool includeRemoved,
                                             bool includeSecondary) const override
    {
        const WzDbLongTransaction* pTransaction = extensionTarget<WzDbLongTransaction>(p);
        // The two flags take effect here, when the transaction makes its iterator; the wrapper
        // receives no flags and steps through what that iterator yields.
        WzSmartPtr<WzDbLongTransWorkSetIterator> pIter = pTransaction->workSetIterator(includeRemoved, includeSecondary);
        // std::move hands the iterator to the wrapper, so pIter must not be used afterwards. The
        // result is typed as the plain WzRxIterator, which keeps callers free of the work set's
        // own iterator class.
        return WzRxObjectImpl<LongTransWorkSetIteratorWrapper, WzRxIterator>::createObject(pTransaction->database(),
                                                                                           std::move(pIter));
    }
};

// Two objects serve the two interfaces, which both declare blockId with the same signature but
// mean different blocks: the one a draw-order table orders and the one the edited copies live in.
WzStaticRxObject<WzDbBaseSortEntsPEImpl> g_sortEntsBasePE;
WzStaticRxObject<WzDbBaseLongTransactionPEImpl> g_longTransactionBasePE;
} // namespace

WzRxObject* wzSortEntsBasePE()
{
    return &g_sortEntsBasePE;
}

WzRxObject* wzLongTransactionBasePE()
{
    return &g_longTransactionBasePE;
}
