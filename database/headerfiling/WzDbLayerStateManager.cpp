/*
 * Finds or creates the dictionary of saved layer states, and makes the layer state manager that
 * each database holds. The dictionary is reached from the layer table through its extension
 * dictionary, and an object is upgraded to write only when something must be added. The manager is
 * made through its class descriptor, so the class has to be registered before layerStateManager is
 * first called. The database keeps the result in its impl object and returns the same one
 * afterwards.
 */
#include "database/headerfiling/WzDbLayerStateManager.h"

#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbLayerStateManagerReactor, WzRxObject, WzDbLayerStateManagerReactor)
WZ_DB_DEFINE_MEMBERS(WzDbLayerStateManager, WzRxObject, WzDbLayerStateManager)
WZ_DB_DEFINE_CREATOR(WzDbLayerStateManager, &WzDbLayerStateManager::pseudoConstructor)

namespace
{
const char16_t* const kLayerStatesKey = u"ACAD_LAYERSTATES";
}

// Registered as the class creator, so createObject on the descriptor in makeLayerStateManager ends
// up here.
WzRxObjectPtr WzDbLayerStateManager::pseudoConstructor()
{
    return WzRxObjectPtr(WzRxObjectImpl<WzDbLayerStateManager>::createObject().get());
}

WzDbObjectId WzDbLayerStateManager::layerStatesDictionaryId(WzDbDatabase* pDb, bool create)
{
    if (!pDb) throw WzError(eNullObjectPointer);
    const WzDbObjectPtr pTableObject = pDb->layerTableId().openOrThrow(WzDb::kForRead);
    const WzSmartPtr<WzDbSymbolTable> pTable = checkedCast<WzDbSymbolTable>(pTableObject.get());
    WzDbObjectId extId = pTable->extensionDictionaryId();
    WzDbDictionaryPtr pExt;
    if (!extId.isNull())
        if (const WzDbObjectPtr p = extId.open(WzDb::kForRead)) pExt = checkedCast<WzDbDictionary>(p.get());
    // Also reached when an extension dictionary id exists but does not open;
    // ensureExtensionDictionary then runs and the id is read again.
    if (!pExt)
    {
        if (!create) return WzDbObjectId();
        const WzResult upgraded = pTable->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
        pTable->ensureExtensionDictionary();
        extId = pTable->extensionDictionaryId();
        if (extId.isNull()) return WzDbObjectId();
        pExt = checkedCast<WzDbDictionary>(extId.openOrThrow(WzDb::kForWrite).get());
    }
    const WzDbObjectId found = pExt->getAt(WzString(kLayerStatesKey));
    // Without create the stored id goes back as it is, even when its object is erased; only a
    // creating call tests for that.
    if (!create || (!found.isNull() && !found.isErased())) return found;
    // An extension dictionary fetched in the branch above is already open for write, so only one
    // found by the first lookup needs the upgrade.
    if (!pExt->isWriteEnabled())
    {
        const WzResult upgraded = pExt->upgradeOpen();
        if (upgraded != eOk) throw WzError(upgraded);
    }
    WzRxClass* pClass = WzDbDictionary::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    const WzRxObjectPtr pNew = pClass->createObject();
    const WzDbDictionaryPtr pStates = checkedCast<WzDbDictionary>(pNew.get());
    return pExt->setAt(WzString(kLayerStatesKey), pStates.get());
}

WzDbLayerStateManagerPtr makeLayerStateManager(WzDbDatabase* pDb)
{
    WzRxClass* pClass = WzDbLayerStateManager::desc();
    if (!pClass) throw WzError(eNotInitializedYet);
    const WzRxObjectPtr pObject = pClass->createObject();
    if (!pObject) throw WzError(eNotInitializedYet);
    WzDbLayerStateManagerPtr pManager = checkedCast<WzDbLayerStateManager>(pObject.get());
    pManager->setDatabase(pDb);
    return pManager;
}

WzDbLayerStateManager* WzDbDatabase::layerStateManager()
{
    // A reference to the slot in the impl object, so the assignment below is what later calls
    // find.
    WzRxObjectPtr& held = impl()->m_pLayerStateManager;
    if (!held) held = WzRxObjectPtr(makeLayerStateManager(this).get());
    return static_cast<WzDbLayerStateManager*>(held.get());
}
