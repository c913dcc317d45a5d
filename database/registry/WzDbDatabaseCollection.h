#pragma once
// The list of the drawing databases that exist in the process: it hears of
// every database created and destroyed through the runtime's event service.
// A walk takes the collection's lock for each step, not for its whole life:
// databases made meanwhile join the list's end (met by a walk that has not
// passed it), and one that goes leaves its entry empty until the last walk
// ends.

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
    // database went (or is going) while the walk stood on it.
    virtual WzSmartPtr<WzDbDatabase> database() const = 0;
};

using WzDbDatabaseIteratorPtr = WzSmartPtr<WzDbDatabaseIterator>;

class WzDbDatabaseCollection : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDatabaseCollection)

    static WzRxObjectPtr pseudoConstructor();

    // A walk from the first database.
    virtual WzDbDatabaseIteratorPtr newIterator() = 0;
    virtual std::uint32_t count() = 0;

    // The databases created before the collection are not listed: the
    // database layer tells it of the others (tests call these directly).
    virtual void databaseCreated(WzDbDatabase* pDb) = 0;
    virtual void databaseDestroying(WzDbDatabase* pDb) = 0;
};

using WzDbDatabaseCollectionPtr = WzSmartPtr<WzDbDatabaseCollection>;
