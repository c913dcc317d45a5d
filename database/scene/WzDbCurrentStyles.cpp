/*
 * Makes sure that the current table style or multileader style of a database names an object of
 * the right class, and returns its id. One routine, curEnsure, does the work for both; what
 * differs between them is held in a CurrentStyleKind table of functions. It tries the current
 * variable first, then the first dictionary entry, and makes a new style when the dictionary is
 * empty. Objects of a wrong class in the dictionary are replaced under their old id, so references
 * to that id go on working.
 */
#include "database/scene/WzDbCurrentStyles.h"

#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbTableStyle.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
// The functions that set one kind of style apart from another. A further kind needs one more
// constant of this type and an entry point, with no change to curEnsure.
struct CurrentStyleKind
{
    const WzRxClass* (*styleClass)();
    WzDbObjectId (*dictionaryId)(WzDbDatabase*);
    WzDbObjectId (*current)(WzDbDatabase*);
    void (*setCurrent)(WzDbDatabase*, const WzDbObjectId&);
    WzDbObjectPtr (*make)();
    // Description and database defaults, once the style is resident.
    void (*init)(WzDbObject*, WzDbDatabase*);
};

// The host services may be missing, in which case the warning is dropped and the work goes on.
void curWarn(WzDbDatabase* pDb, const void* pContext, WzResult code)
{
    if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(pContext, code);
}

// A null object or class counts as no match, and a class derived from the wanted one counts as a
// match.
bool curIsOfClass(const WzDbObject* pObject, const WzRxClass* pClass)
{
    const WzRxClass* pOwn = pObject ? pObject->dynamicClass() : nullptr;
    return pOwn && pClass && pOwn->isDerivedFrom(pClass);
}

void curInit(const CurrentStyleKind& kind, WzDbDatabase* pDb, WzDbObject* pStyle)
{
    // Setting the defaults may throw a WzError. It is turned into a warning, because the style
    // already has its place in the database by now and remains usable.
    try
    {
        kind.init(pStyle, pDb);
    }
    catch (const WzError& error)
    {
        // A database without its default records keeps the style's own
        // defaults.
        curWarn(pDb, nullptr, error.code());
    }
}

// A new style takes the place (id, handle, owner, key and extension
// dictionary) of the object there. The extended data stays behind: what it
// said belonged to the old object's record (a version marker, say), not to a
// style with the defaults.
void curReplaceInPlace(const CurrentStyleKind& kind, WzDbDatabase* pDb, const WzDbObjectId& id)
{
    const WzDbObjectPtr pOld = id.openOrThrow(WzDb::kForWrite);
    const WzDbObjectPtr pNew = kind.make();
    // The identity moves before curInit runs, since the defaults are to be set on a style that is
    // already resident under the old id.
    pOld->transferIdentityTo(pNew.get(), false, true);
    curInit(kind, pDb, pNew.get());
}

// Returns an id that is also the current one. A current id that is null, cannot be opened or names
// a foreign object outside the dictionary falls through to the dictionary, whose first entry is
// then taken.
WzDbObjectId curEnsure(const CurrentStyleKind& kind, WzDbDatabase* pDb)
{
    const WzRxClass* pClass = kind.styleClass();
    const WzDbObjectId dictId = kind.dictionaryId(pDb);
    const WzDbObjectId current = kind.current(pDb);
    if (!current.isNull())
    {
        WzDbObjectPtr pCurrent;
        if (current.openObject(pCurrent, WzDb::kForRead, false) == eOk && pCurrent)
        {
            if (curIsOfClass(pCurrent.get(), pClass)) return current;
            curWarn(pDb, pCurrent.get(), eNotThatKindOfClass);
            // Only an object owned by this style dictionary may be replaced. One owned elsewhere
            // belongs to something else and gets no more than the warning.
            if (pCurrent->ownerId() == dictId)
            {
                // The read pointer is let go first, because curReplaceInPlace opens the same
                // object for writing.
                pCurrent = nullptr;
                curReplaceInPlace(kind, pDb, current);
                return current;
            }
        }
    }
    const WzDbDictionaryPtr pDict = checkedCast<WzDbDictionary>(dictId.openOrThrow(WzDb::kForRead).get());
    const WzDbDictionaryIteratorPtr it = pDict->newIterator(0);
    if (it->done())
    {
        // The dictionary was opened for reading, which is enough when it has entries; adding one
        // needs write access.
        pDict->upgradeOpen();
        const WzDbObjectPtr pMade = kind.make();
        const WzDbObjectId made = pDict->setAt(WzString(u"Standard"), pMade.get());
        // Defaults follow setAt, so the style has an id and an owner when they are set.
        curInit(kind, pDb, pMade.get());
        kind.setCurrent(pDb, made);
        return made;
    }
    const WzDbObjectId first = it->objectId();
    {
        WzDbObjectPtr pFirst;
        // The first entry is checked as well, since it may be a foreign object. One that does not
        // open is not replaced, yet it still becomes current below.
        if (first.openObject(pFirst, WzDb::kForRead, false) == eOk && !curIsOfClass(pFirst.get(), pClass))
        {
            curWarn(pDb, pFirst.get(), eNotThatKindOfClass);
            pFirst = nullptr;
            curReplaceInPlace(kind, pDb, first);
        }
    }
    kind.setCurrent(pDb, first);
    return first;
}

// The casts in these functions rest on the class: init is handed nothing but what make of the same
// constant returned.
const CurrentStyleKind kCurTableStyle{
    [] { return static_cast<const WzRxClass*>(WzDbTableStyle::desc()); },
    [](WzDbDatabase* pDb) { return pDb->tableStyleDictionaryId(true); },
    [](WzDbDatabase* pDb) { return pDb->getCTABLESTYLE(); },
    [](WzDbDatabase* pDb, const WzDbObjectId& id) { pDb->setCTABLESTYLE(id); },
    [] { return WzDbObjectPtr(WzDbTableStyle::createObject()); },
    [](WzDbObject* pObject, WzDbDatabase* pDb) {
        WzDbTableStyle* pStyle = static_cast<WzDbTableStyle*>(pObject);
        pStyle->setDescription(WzString(u"Standard"));
        pStyle->setDatabaseDefaults(pDb);
    }};

const CurrentStyleKind kCurMLeaderStyle{
    [] { return static_cast<const WzRxClass*>(WzDbMLeaderStyle::desc()); },
    [](WzDbDatabase* pDb) { return pDb->mleaderStyleDictionaryId(true); },
    [](WzDbDatabase* pDb) { return pDb->getCMLEADERSTYLE(); },
    [](WzDbDatabase* pDb, const WzDbObjectId& id) { pDb->setCMLEADERSTYLE(id); },
    [] { return WzDbObjectPtr(WzDbMLeaderStyle::createObject()); },
    [](WzDbObject* pObject, WzDbDatabase* pDb) {
        WzDbMLeaderStyle* pStyle = static_cast<WzDbMLeaderStyle*>(pObject);
        pStyle->setDescription(WzString(u"Standard"));
        pStyle->setDatabaseDefaults(pDb);
    }};
} // namespace

WzDbObjectId wzEnsureCurrentTableStyle(WzDbDatabase* pDb)
{
    return curEnsure(kCurTableStyle, pDb);
}

WzDbObjectId wzEnsureCurrentMLeaderStyle(WzDbDatabase* pDb)
{
    return curEnsure(kCurMLeaderStyle, pDb);
}
