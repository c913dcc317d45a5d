#pragma once
// The process's long transaction manager, kept in the system registry under
// "WzApLongTransactionManager" by the database module: which long
// transaction a database is in, the reactors told of long transactions and
// the classes whose entities may not be checked out.

#include <map>
#include <vector>

#include "database/longtransactions/WzApLongTransactionDatabaseReactor.h"
#include "database/objectmodel/WzDbIdMapping.h"
#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzApLongTransactionReactor;
class WzDbDatabase;
class WzDbIdMapping;
class WzDbLongTransaction;

class WzApLongTransactionManager : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzApLongTransactionManager)

    // Clones the entities before the first null id of the list into the
    // destination block and takes the ones after it in place, all of one
    // block, and opens a long transaction over them (its id out). 5 empty
    // list or no destination, 40 a destination inside an attached external
    // reference, 101 an id that does not open, 187 no owner or two owners,
    // 198 a filtered class (each such id in the error map with a null value),
    // 219 a reactor's veto; a failure once the transaction exists takes back
    // everything since and answers its code.
    virtual WzResult checkOutEntities(WzDbObjectId& transactionId, const WzDbObjectIdArray& ids,
                                      const WzDbObjectId& destinationBlock, WzDbIdMapping& errorMap,
                                      const WzDbObjectId& lockBlockReference) = 0;
    // Drops the edit: the sources visible again, the clones and new
    // additions erased unless kept, the draw order and the lock reference
    // as before. 0; an object that does not open throws.
    virtual WzResult abortCheckOut(const WzDbObjectId& transactionId, bool keepObjects) = 0;
    // Brings the edit back into the origin block: every checked-out source
    // keeps its id and takes the edited content, additions arrive as new
    // objects, members erased or removed during the edit erase their
    // sources; the clones go unless kept. 5 for a null id or an unexpected
    // failure, else the code of the failure, with everything since the
    // start taken back. The error map is not written.
    virtual WzResult checkInWorkSet(const WzDbObjectId& transactionId, WzDbIdMapping& errorMap,
                                    bool keepObjects) = 0;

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
    // A mapping of its own over an ordered map, so that the check-in can
    // fill two of them without touching the stubs of the mapping they come
    // from. One database is both origin and destination; no xref block.
    class CombinedIdMapping : public WzDbIdMapping
    {
    public:
        CombinedIdMapping(WzDbDatabase* pDb, int cloneContext, int duplicateRecordMode)
            : m_pDb(pDb), m_context(cloneContext), m_duplicateMode(duplicateRecordMode)
        {
        }
        WzDbDatabase* sourceDatabase() const override { return m_pDb; }
        WzDbDatabase* destinationDatabase() const override { return m_pDb; }
        void setDestinationDatabase(WzDbDatabase* pDb) noexcept { m_pDb = pDb; }
        int cloneContext() const override { return m_context; }
        int duplicateRecordMode() const override { return m_duplicateMode; }
        // The pair of pair.m_key; false when absent.
        bool lookup(WzDbIdPair& pair) const override;
        // Replaces an earlier pair of the key.
        void assign(const WzDbIdPair& pair) override;
        bool removeKey(const WzDbObjectId& key) { return m_pairs.erase(key) != 0; }
        // The pairs in key order.
        const std::map<WzDbObjectId, WzDbIdPair>& pairs() const noexcept { return m_pairs; }

    private:
        WzDbDatabase* m_pDb;
        int m_context;
        int m_duplicateMode;
        std::map<WzDbObjectId, WzDbIdPair> m_pairs;
    };

    // Filters the proxy object and proxy entity classes.
    WzApLongTransactionManagerImpl();
    WzResult checkOutEntities(WzDbObjectId& transactionId, const WzDbObjectIdArray& ids,
                              const WzDbObjectId& destinationBlock, WzDbIdMapping& errorMap,
                              const WzDbObjectId& lockBlockReference) override;
    WzResult abortCheckOut(const WzDbObjectId& transactionId, bool keepObjects) override;
    WzResult checkInWorkSet(const WzDbObjectId& transactionId, WzDbIdMapping& errorMap, bool keepObjects) override;
    WzDbObjectId activeTransactionOf(const WzDbDatabase* pDb) const override;
    void addReactor(WzApLongTransactionReactor* pReactor) override;
    void removeReactor(WzApLongTransactionReactor* pReactor) override;
    WzResult addClassFilter(WzRxClass* pClass) override;
    bool isFiltered(const WzRxClass* pClass) const override;
    const std::vector<WzApLongTransactionReactor*>& reactors() const noexcept { return m_reactors; }
    // The database reactor on the database exactly once while its long
    // transaction is open (undo and redo open and close one again), else off.
    void setDatabaseReactor(WzDbDatabase* pDb, bool open);

private:
    // Ends a transaction: the database reactor off its database, the
    // reactors told it is over, no current long transaction, the object
    // erased. Answers the code.
    WzResult finish(WzResult code, WzDbLongTransaction* pTransaction);
    void notifyAborted(WzDbLongTransaction* pTransaction);
    // The filter list holds the class or one it derives from.
    bool isFilteredOrDerived(const WzRxClass* pClass) const;
    // Moves the block's draw-order entry between its own key and the one
    // that parks it while the block is edited; when it comes back, a table
    // made under the own key meanwhile goes and the block reads its draw
    // order again from the one that comes back.
    static void moveDrawOrderEntry(const WzDbObjectId& block, bool park);

    // Added to a destination database while its long transaction is open.
    WzStaticRxObject<WzApLongTransactionDatabaseReactor> m_databaseReactor;
    std::vector<WzApLongTransactionReactor*> m_reactors;
    std::vector<WzRxClass*> m_classFilters;
};

// A new manager (its class has no creation function).
WzSmartPtr<WzApLongTransactionManager> newLongTransactionManager();
// The manager in the system registry; null when there is none.
WzSmartPtr<WzApLongTransactionManager> longTransactionManager();
// Undo or redo opened (or closed) the database's long transaction again:
// the registry's manager follows it with its database reactor.
void longTransactionReopened(WzDbDatabase* pDb, bool open);
