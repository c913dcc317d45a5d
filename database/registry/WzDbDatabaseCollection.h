#pragma once
// The list of the drawing databases that exist in the process: it hears of
// every database created and destroyed through the runtime's event service.
// A walk over it holds the collection's lock for its whole life, so no
// database is added or removed under it by another thread.

#include <cstdint>

#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;

class WzDbDatabaseIterator : public WzRxObject
{
public:
    virtual bool done() const = 0;
    // False when done; else moves on.
    virtual bool step() = 0;
    // The current database with a reference; null when done or when the
    // database went while the walk stood on it.
    virtual WzSmartPtr<WzDbDatabase> database() const = 0;
};

using WzDbDatabaseIteratorPtr = WzSmartPtr<WzDbDatabaseIterator>;

class WzDbDatabaseCollection : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDatabaseCollection)

    static WzRxObjectPtr pseudoConstructor();

    // A walk from the first database; the lock is held until it goes.
    virtual WzDbDatabaseIteratorPtr newIterator() = 0;
    virtual std::uint32_t count() = 0;

    // The databases created before the collection are not listed: the
    // database layer tells it of the others (tests call these directly).
    virtual void databaseCreated(WzDbDatabase* pDb) = 0;
    virtual void databaseDestroying(WzDbDatabase* pDb) = 0;
};

using WzDbDatabaseCollectionPtr = WzSmartPtr<WzDbDatabaseCollection>;
