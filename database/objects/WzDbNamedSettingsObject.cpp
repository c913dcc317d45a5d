/*
 * Finds a settings object under its key in the named-objects dictionary, or makes and stores one
 * on request. Both functions look the key up with the dictionary open for read and upgrade it only
 * when they are about to add an entry. One answers the object opened in a mode, the other just its
 * id.
 */
#include "database/objects/WzDbNamedSettingsObject.h"

#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/errors/WzError.h"

WzDbObjectPtr openNamedSettingsObject(WzDbDatabase* pDb, const WzString& key, int mode, WzRxClass* pClass,
                                      bool strict, bool create, void (*prepare)(WzDbObject*, WzDbDatabase*))
{
    if (!pDb) return nullptr;
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
    WzResult status = eOk;
    const WzDbObjectId id = pNamed->getAt(key, &status);
    if (status == eOk)
    {
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, mode, false) != eOk || !pObject) return nullptr;
        // The temporary pointer attaches the reference that queryProtocol returns, so it is
        // released again after the test.
        if (WzRxObjectPtr(pObject->queryProtocol(pClass), kWzAttach)) return pObject;
        if (strict) rxThrowNotThatKindOfClass(pObject.get(), pClass);
        return nullptr;
    }
    if (!create) return nullptr;
    // Checked before the upgrade, so an unregistered class leaves the dictionary open for read
    // only.
    if (!pClass) throw WzError(eNotInitializedYet);
    const WzResult upgraded = pNamed->upgradeOpen();
    if (upgraded != eOk) throw WzError(upgraded);
    WzDbObjectPtr pNew = checkedCast<WzDbObject>(pClass->createObject().get());
    // Preparation runs before the object is stored, so it cannot count on an owner yet.
    if (prepare) prepare(pNew.get(), pDb);
    pNamed->setAt(key, pNew.get());
    // A new object is open for write, so only the read mode needs a change.
    if (mode == WzDb::kForRead) pNew->downgradeOpen();
    return pNew;
}

WzDbObjectId namedSettingsObjectId(WzDbDatabase* pDb, const WzString& key, WzRxClass* pClass, bool create)
{
    if (!pDb) return WzDbObjectId();
    const WzDbDictionaryPtr pNamed =
        checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
    WzResult status = eOk;
    const WzDbObjectId id = pNamed->getAt(key, &status);
    // A found id is answered without opening its object, so its class is not compared with pClass.
    if (status == eOk || !create) return status == eOk ? id : WzDbObjectId();
    if (!pClass) throw WzError(eNotInitializedYet);
    const WzResult upgraded = pNamed->upgradeOpen();
    if (upgraded != eOk) throw WzError(upgraded);
    const WzDbObjectPtr pNew = checkedCast<WzDbObject>(pClass->createObject().get());
    return pNamed->setAt(key, pNew.get());
}
