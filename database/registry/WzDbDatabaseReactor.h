#pragma once
// Reactor of a database: hears about the objects of the database and about
// every change of a header or dimension variable (a generic will-change and
// changed notification with the name, and one pair per variable). The database
// holds plain pointers (no reference) in registration order and accepts
// duplicates. Every operation does nothing here.

#include "runtime/objects/WzRxClass.h"

class WzDbDatabase;
class WzDbObject;
class WzString;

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
    // Two objects exchanged their ids (each object under its new id).
    virtual void objectIdsSwapped(const WzDbDatabase* pDb, const WzDbObject* pObject1, const WzDbObject* pObject2);

    // A header variable is about to change (the name as the setter spells it,
    // also "UCS" and "PUCS" for the combined setters).
    virtual void headerVarWillChange(const WzDbDatabase* pDb, const WzString& name);
    // willChange_<NAME> of every header variable with a setter.
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) WZ_HV_WILL_##ACCESS(NAME)
#define WZ_HV_WILL_Std(NAME) virtual void willChange_##NAME(const WzDbDatabase* pDb);
#define WZ_HV_WILL_Own(NAME) WZ_HV_WILL_Std(NAME)
#define WZ_HV_WILL_Get(NAME)
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#undef WZ_HV_WILL_Std
#undef WZ_HV_WILL_Own
#undef WZ_HV_WILL_Get
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) virtual void willChange_##lower(const WzDbDatabase* pDb);
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV

    // A header variable has changed.
    virtual void headerVarChanged(const WzDbDatabase* pDb, const WzString& name);
    // changed_<NAME> of every header variable (the read-only ones included).
#define WZ_HV(NAME, TYPE, BUILTIN, ACCESS, OPCODE, RULE) virtual void changed_##NAME(const WzDbDatabase* pDb);
#include "database/header/WzDbHeaderVars.def"
#undef WZ_HV
#define WZ_DV(NAME, lower, DXF, TYPE, IMPERIAL, METRIC, OPCODE, RULE) virtual void changed_##lower(const WzDbDatabase* pDb);
#include "database/dimensions/WzDimVars.def"
#undef WZ_DV

    // Kept for its place; nothing sends it.
    virtual void reservedNotification();
    // The database is about to be destroyed; the last notification it sends.
    virtual void databaseGoingAway(const WzDbDatabase* pDb);

protected:
    WzDbDatabaseReactor() = default;
};
