/*
 * Supplies empty reactor receivers, so a derived reactor overrides just the events it needs, and
 * the default behaviour of the object overrule. Each overrule operation asks nextApplicable for a
 * successor and passes the call to it with the same arguments; without a successor it calls the
 * subject's own sub method. With overrules A and B on a subject, A's base erase calls B's erase,
 * and B's base erase calls subErase. An override that does not call its base version therefore
 * ends the chain, and the object's own work is not done.
 */
#include "database/objectmodel/WzDbObjectReactor.h"

#include "database/objectmodel/WzDbObject.h"
#include "database/registry/WzDbClassTable.h"

WZ_DB_DEFINE_MEMBERS(WzDbObjectReactor, WzRxObject, WzDbObjectReactor)
WZ_DB_DEFINE_MEMBERS(WzDbObjectOverrule, WzRxOverrule, WzDbObjectOverrule)
WZ_DB_DEFINE_MEMBERS(WzDbPropertiesOverrule, WzRxOverrule, WzDbPropertiesOverrule)

void WzDbObjectReactor::onCopy(const WzDbObject*, const WzDbObject*) {}
void WzDbObjectReactor::onErase(const WzDbObject*, bool) {}
void WzDbObjectReactor::onSubObjectModified(const WzDbObject*, const WzDbObject*) {}
void WzDbObjectReactor::onLeaveMemory(const WzDbObject*) {}
void WzDbObjectReactor::onOpenForModify(const WzDbObject*) {}
void WzDbObjectReactor::onModify(const WzDbObject*) {}
void WzDbObjectReactor::onModifyGraphics(const WzDbObject*) {}
void WzDbObjectReactor::onUndoModify(const WzDbObject*) {}
void WzDbObjectReactor::onModifyXData(const WzDbObject*) {}
void WzDbObjectReactor::onAppendUndone(const WzDbObject*) {}
void WzDbObjectReactor::onAppendRedone(const WzDbObject*) {}
void WzDbObjectReactor::onClose(const WzDbObjectId&) {}

// The cast is unchecked: it relies on the chain linking overrules of this one kind.
WzDbObjectOverrule* WzDbObjectOverrule::nextApplicable(const WzDbObject* pSubject) const
{
    return static_cast<WzDbObjectOverrule*>(WzRxOverrule::nextApplicable(pSubject));
}

// The result comes back unchanged from whichever end of the chain answered, so an override can
// refuse the open by returning its own code.
WzResult WzDbObjectOverrule::open(WzDbObject* pSubject, int mode)
{
    if (WzDbObjectOverrule* pNext = nextApplicable(pSubject)) return pNext->open(pSubject, mode);
    return pSubject->subOpen(mode);
}

void WzDbObjectOverrule::close(WzDbObject* pSubject)
{
    if (WzDbObjectOverrule* pNext = nextApplicable(pSubject))
        pNext->close(pSubject);
    else
        pSubject->subClose();
}

WzDbObjectPtr WzDbObjectOverrule::deepClone(WzDbObject* pSubject, WzDbIdMapping& mapping, WzDbObject* pOwner,
                                            bool isPrimary)
{
    if (WzDbObjectOverrule* pNext = nextApplicable(pSubject)) return pNext->deepClone(pSubject, mapping, pOwner, isPrimary);
    return pSubject->subDeepClone(mapping, pOwner, isPrimary);
}

// Runs apart from deepClone and ends in subWblockClone, so an overrule that wants both kinds of
// cloning has to override both.
WzDbObjectPtr WzDbObjectOverrule::wblockClone(WzDbObject* pSubject, WzDbIdMapping& mapping, WzDbObject* pOwner,
                                              bool isPrimary)
{
    if (WzDbObjectOverrule* pNext = nextApplicable(pSubject))
        return pNext->wblockClone(pSubject, mapping, pOwner, isPrimary);
    return pSubject->subWblockClone(mapping, pOwner, isPrimary);
}

WzResult WzDbObjectOverrule::erase(WzDbObject* pSubject, bool erasing)
{
    if (WzDbObjectOverrule* pNext = nextApplicable(pSubject)) return pNext->erase(pSubject, erasing);
    return pSubject->subErase(erasing);
}
