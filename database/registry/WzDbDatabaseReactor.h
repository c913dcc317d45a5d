#pragma once
// Reactor of a database: hears about the objects of the database. The
// database holds plain pointers (no reference) in registration order and
// accepts duplicates. All operations are empty here; the header-variable
// notifications join them with the header variables.

#include "runtime/WzRxClass.h"

class WzDbDatabase;
class WzDbObject;

class WzDbDatabaseReactor : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDatabaseReactor)

    // A new object was closed for the first time.
    virtual void objectAdded(const WzDbDatabase* pDb, const WzDbObject* pObject);
    // Undo removed an appended object (it is now erased).
    virtual void objectErasedByUndo(const WzDbDatabase* pDb, const WzDbObject* pObject);
    // Redo restored an appended object.
    virtual void objectUnerasedByUndo(const WzDbDatabase* pDb, const WzDbObject* pObject);
    // First modification of an opened object; also a new object's first close.
    virtual void objectOpenedForWrite(const WzDbDatabase* pDb, const WzDbObject* pObject);
    // A modified object whose erased state did not change was closed.
    virtual void objectChanged(const WzDbDatabase* pDb, const WzDbObject* pObject);
    // The erased state differs from the one at opening.
    virtual void objectEraseChanged(const WzDbDatabase* pDb, const WzDbObject* pObject, bool erased);
    // The database is about to be destroyed.
    virtual void databaseGoingAway(const WzDbDatabase* pDb);

protected:
    WzDbDatabaseReactor() = default;
};
