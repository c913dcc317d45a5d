#pragma once
// Transient reactors of database objects and the overrules of object
// operations.

#include "runtime/values/WzDbObjectId.h"
#include "runtime/objects/WzRxOverrule.h"

class WzDbObject;
class WzDbEntity;
class WzDbIdMapping;

// A run-time object that hears about the life of the objects it is attached
// to. Never filed; held by counted pointer in each object. All receivers are
// empty here.
class WzDbObjectReactor : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectReactor)

    virtual void onCopy(const WzDbObject* pObject, const WzDbObject* pCopy);
    virtual void onErase(const WzDbObject* pObject, bool erased);
    // An entity pSubObject of pObject's entity list changed.
    virtual void onSubObjectModified(const WzDbObject* pObject, const WzDbObject* pSubObject);
    virtual void onLeaveMemory(const WzDbObject* pObject);
    virtual void onOpenForModify(const WzDbObject* pObject);
    virtual void onModify(const WzDbObject* pObject);
    virtual void onModifyGraphics(const WzDbObject* pObject);
    virtual void onUndoModify(const WzDbObject* pObject);
    virtual void onModifyXData(const WzDbObject* pObject);
    virtual void onAppendUndone(const WzDbObject* pObject);
    virtual void onAppendRedone(const WzDbObject* pObject);
    virtual void onClose(const WzDbObjectId& objectId);

protected:
    WzDbObjectReactor() = default;
};

// Overrule of the open, close and erase of objects (overrule kind 1). The
// base operations pass the call on to the next applicable overrule and finally
// to the object's own subOpen, subClose and subErase.
class WzDbObjectOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbObjectOverrule)

    virtual WzResult open(WzDbObject* pSubject, int mode);
    virtual void close(WzDbObject* pSubject);
    virtual WzResult erase(WzDbObject* pSubject, bool erasing);
    // The clone entry points; the base hands on to the next applicable
    // overrule, at the end of the chain to the object's own workers.
    virtual WzDbObjectPtr deepClone(WzDbObject* pSubject, WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary);
    virtual WzDbObjectPtr wblockClone(WzDbObject* pSubject, WzDbIdMapping& mapping, WzDbObject* pOwner,
                                      bool isPrimary);

protected:
    WzDbObjectOverrule() = default;
    // The next overrule of the same kind that applies to the subject, from the
    // list node the lookup stored in this one.
    WzDbObjectOverrule* nextApplicable(const WzDbObject* pSubject) const;
};

// Overrule of object properties (overrule kind 2): the listing of entities.
class WzDbPropertiesOverrule : public WzRxOverrule
{
    WZ_RX_DECLARE_MEMBERS(WzDbPropertiesOverrule)

    // The next applicable overrule's listing, else the entity's own.
    virtual void list(const WzDbEntity* pSubject);

protected:
    WzDbPropertiesOverrule() = default;
};
