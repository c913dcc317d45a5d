/*
 * Builds the materials dictionary with its three default materials and runs the after-load step on
 * materials read from a file. The hook looks for the dictionary under the named objects
 * dictionary, then either creates the set from nothing or fills the gaps. After a load, the
 * existing materials are converted first and the gaps are filled last. The resulting ids are kept
 * in the database's implementation object. The create and ensure functions let errors through,
 * while the hook and the after-load step catch WzError and pass it to the host as a warning.
 */
#include "database/scene/WzDbMaterialDefaults.h"

#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/scene/WzDbMaterial.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
const char16_t kMatMaterialsKey[] = u"ACAD_MATERIAL";
const char16_t* const kMatDefaultNames[3] = {u"ByLayer", u"ByBlock", u"Global"};

// Parallel to kMatDefaultNames: index i must mean the same material in both, so index 1 pairs
// "ByBlock" with m_materialByBlockId. The loops below fill the ids through these member pointers.
WzDbObjectId WzDbDatabaseImpl::*const kMatDefaultIds[3] = {&WzDbDatabaseImpl::m_materialByLayerId,
                                                        &WzDbDatabaseImpl::m_materialByBlockId,
                                                        &WzDbDatabaseImpl::m_materialGlobalId};

// Throws both when the id cannot be opened for write and when the object is not a dictionary, so
// callers need no null check.
WzDbDictionaryPtr matOpenDictionaryForWrite(const WzDbObjectId& id)
{
    return checkedCast<WzDbDictionary>(id.openOrThrow(WzDb::kForWrite).get());
}

WzDbDictionaryPtr matNewDictionary()
{
    WzRxClass* pClass = wzDbClassDesc(WzDbClass::AcDbDictionary);
    if (!pClass) throw WzError(eNotInitializedYet);
    return checkedCast<WzDbDictionary>(pClass->createObject().get());
}

// A new material named with its key, stored under it.
WzDbObjectId matAddMaterial(WzDbDictionary* pDict, const char16_t* key, bool grey)
{
    const WzDbMaterialPtr pMaterial = WzDbMaterial::createInstance();
    // Named before it has an owning dictionary, so setName only stores the name and has no entry
    // to rename.
    pMaterial->setName(WzString(key));
    if (grey)
    {
        WzGiMaterialColorRecord color;
        // The top byte holds the colour method, the lower three the RGB value: 0x80 each, or 128,
        // 128, 128.
        color.m_color = WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | 0x808080u);
        WzGiMaterialColorRecord unused;
        WzGiMaterialMapRecord diffuseMap, specularMap;
        double gloss = 0.0;
        // The diffuse and specular setters take colour, map and gloss together, so the current
        // maps and gloss are fetched first and handed back unchanged. The fetched colours are
        // dropped.
        pMaterial->diffuse(unused, diffuseMap);
        pMaterial->specular(unused, specularMap, gloss);
        pMaterial->setAmbient(color);
        pMaterial->setDiffuse(color, diffuseMap);
        pMaterial->setSpecular(color, specularMap, gloss);
    }
    return pDict->setAt(WzString(key), pMaterial.get());
}

void matReport(WzDbDatabase* pDb, const WzError& error)
{
    if (WzDbHostAppServices* pServices = pDb->appServices())
        pServices->warning(error.code(), pDb->namedObjectsDictionaryId().stub());
}

// The restore step of one material; one that fails costs only itself.
void matRestoreMaterial(WzDbDatabase* pDb, const WzDbObjectId& id, int format, int version)
{
    try
    {
        WzDbObjectPtr pObject;
        // An entry that does not open, or is no material, is skipped without a warning.
        if (id.openObject(pObject, WzDb::kForWrite) != eOk) return;
        if (!dynamic_cast<WzDbMaterial*>(pObject.get())) return;
        // Once per material: the named objects' conversion may have run it.
        pObject->composeForLoad(format, version);
    }
    catch (const WzError& error)
    {
        if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(error.code(), id.stub());
    }
}
} // namespace

// Stores a new dictionary without looking for an existing one; the hook makes that check before it
// calls.
void wzCreateDefaultMaterials(WzDbDatabase* pDb)
{
    WzDbDatabaseImpl* pImpl = WzDbDatabaseImpl::getImpl(pDb);
    const WzDbDictionaryPtr pNamed = matOpenDictionaryForWrite(pDb->namedObjectsDictionaryId());
    const WzDbDictionaryPtr pNew = matNewDictionary();
    pImpl->m_materialDictId = pNamed->setAt(WzString(kMatMaterialsKey), pNew.get());
    const WzDbDictionaryPtr pDict = matOpenDictionaryForWrite(pImpl->m_materialDictId);
    for (int i = 0; i < 3; ++i) pImpl->*kMatDefaultIds[i] = matAddMaterial(pDict.get(), kMatDefaultNames[i], true);
    pDb->setCMATERIAL(pImpl->m_materialByLayerId);
}

void wzEnsureDefaultMaterials(WzDbDatabase* pDb)
{
    WzDbDatabaseImpl* pImpl = WzDbDatabaseImpl::getImpl(pDb);
    const WzDbDictionaryPtr pNamed = matOpenDictionaryForWrite(pDb->namedObjectsDictionaryId());
    bool made = false;
    WzDbObjectId dictId;
    if (!pNamed->getAt(WzString(kMatMaterialsKey), dictId))
    {
        const WzDbDictionaryPtr pNew = matNewDictionary();
        dictId = pNamed->setAt(WzString(kMatMaterialsKey), pNew.get());
        made = true;
    }
    // Stored before the entry is opened, so this id stays set even if the open below throws.
    pImpl->m_materialDictId = dictId;
    const WzDbDictionaryPtr pDict = matOpenDictionaryForWrite(dictId);
    for (int i = 0; i < 3; ++i)
    {
        WzDbObjectId id;
        if (!pDict->getAt(WzString(kMatDefaultNames[i]), id))
        {
            // No grey here: the material keeps the colours it was constructed with.
            id = matAddMaterial(pDict.get(), kMatDefaultNames[i], false);
            made = true;
        }
        pImpl->*kMatDefaultIds[i] = id;
    }
    // The objects made lie past the file's seed: a seed below them would
    // hand out their handles again.
    if (made && pImpl->m_HANDSEED < pImpl->handleSeed()) pImpl->m_HANDSEED = pImpl->handleSeed();
}

void wzDbDefaultMaterialsHook(WzDbDatabase* pDb)
{
    if (!pDb) return;
    try
    {
        WzDbObjectId existing;
        bool hasDictionary = false;
        {
            // The inner block releases the read-open dictionary before the calls below open it for
            // write.
            WzDbObjectPtr pNamed;
            if (pDb->namedObjectsDictionaryId().openObject(pNamed, WzDb::kForRead) != eOk) return;
            if (auto* pDict = dynamic_cast<WzDbDictionary*>(pNamed.get()))
                hasDictionary = pDict->getAt(WzString(kMatMaterialsKey), existing);
        }
        // A drawing being read is no new drawing: its current material is
        // the file's.
        if (hasDictionary || pDb->impl()->m_bReadingFile)
            wzEnsureDefaultMaterials(pDb);
        else
            wzCreateDefaultMaterials(pDb);
    }
    catch (const WzError& error)
    {
        matReport(pDb, error);
    }
}

void wzRestoreMaterialsAfterLoad(WzDbDatabase* pDb)
{
    if (!pDb) return;
    const int format = pDb->impl()->m_sourceFileType == 1 ? 1 : 0;
    const int version = pDb->sourceFileVersion();
    // Ids are gathered first, so the dictionaries and the iterator are released before materials
    // are opened for write.
    WzDbObjectIdArray ids;
    {
        WzDbObjectPtr pNamed;
        WzDbObjectId dictId;
        if (pDb->namedObjectsDictionaryId().openObject(pNamed, WzDb::kForRead) == eOk)
            if (auto* pNamedDict = dynamic_cast<WzDbDictionary*>(pNamed.get()))
                pNamedDict->getAt(WzString(kMatMaterialsKey), dictId);
        WzDbObjectPtr pObject;
        if (!dictId.isNull() && dictId.openObject(pObject, WzDb::kForRead) == eOk)
            if (auto* pDict = dynamic_cast<WzDbDictionary*>(pObject.get()))
                for (WzDbDictionaryIteratorPtr it = pDict->newIterator(1); !it->done(); it->next())
                    ids.append(it->objectId());
    }
    for (const WzDbObjectId& id : ids) matRestoreMaterial(pDb, id, format, version);
    try
    {
        wzEnsureDefaultMaterials(pDb);
    }
    catch (const WzError& error)
    {
        WzDbDatabaseImpl* pImpl = WzDbDatabaseImpl::getImpl(pDb);
        // A throw midway may leave some ids set, for instance ByLayer when ByBlock failed;
        // clearing all three avoids a partial set.
        for (auto member : kMatDefaultIds) pImpl->*member = WzDbObjectId();
        matReport(pDb, error);
    }
}
