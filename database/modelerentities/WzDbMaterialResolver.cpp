/*
 * Ties a material lookup to an object's lifetime: the constructor hooks it into a body, the
 * destructor unhooks it, and in between resolve() answers key by key. A lookup first settles on an
 * id in the source database, proves that it opens as a material, and only then looks for a
 * namesake in the target. Body, databases and entries are held by pointer or reference, so they
 * must outlive the resolver.
 */
#include "database/modelerentities/WzDbMaterialResolver.h"

#include "database/modelerapi/WzModelerGeometry.h"
#include "database/modelerentities/WzDbModelerRecord.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMaterial.h"
#include "runtime/errors/WzError.h"
#include "runtime/values/WzDbHandle.h"

WzDbMaterialResolver::WzDbMaterialResolver(WzDbDatabase* pTarget, WzDbDatabase* pSource, WzModelerGeometry* pBody,
                                           const std::vector<WzDbModelerMaterial>& entries)
    : m_pTarget(pTarget), m_pSource(pSource ? pSource : pTarget), m_pBody(pBody), m_entries(entries)
{
    if (m_pBody) m_pBody->setMaterialResolver(static_cast<WzMaterialResolver*>(this));
}

WzDbMaterialResolver::~WzDbMaterialResolver()
{
    if (m_pBody) m_pBody->setMaterialResolver(nullptr);
}

std::uint64_t WzDbMaterialResolver::entryKey(const WzDbModelerMaterial& entry) noexcept
{
    // A negative low half borrows from the high one: high 1, low -1 gives 4294967296 - 1 =
    // 4294967295.
    const std::int64_t key = std::int64_t(entry.m_keyHigh) * (std::int64_t(1) << 32) + std::int64_t(entry.m_keyLow);
    return std::uint64_t(key);
}

WzResult WzDbMaterialResolver::resolve(std::uint64_t key, WzDbObjectId& materialId)
{
    // Work goes on in a local id, so materialId is untouched on every error return.
    WzDbObjectId id;
    for (const WzDbModelerMaterial& entry : m_entries)
        if (entryKey(entry) == key)
        {
            id = entry.m_materialId;
            break;
        }
    // An entry that matches but holds a null id also falls through to the handle lookup.
    if (id.isNull() && m_pSource) id = m_pSource->objectIdForHandle(WzDbHandle(key), false);
    if (id.isNull()) return eKeyNotFound;
    WzDbObjectPtr pObject;
    try
    {
        if (id.openObject(pObject, WzDb::kForRead, false) != eOk || !pObject) return eNullEntityPointer;
    }
    catch (const WzError&)
    {
        return eNullEntityPointer;
    }
    const auto* pMaterial = dynamic_cast<const WzDbMaterial*>(pObject.get());
    if (!pMaterial) return eWrongObjectType;
    if (m_pTarget == m_pSource || !m_pTarget)
    {
        materialId = id;
        return eOk;
    }
    // Drawn into another database: the material of the same name there,
    // else the entity's own.
    const WzString name = pMaterial->name();
    pObject = WzDbObjectPtr();
    // Set before the dictionary is tried: a missing dictionary or name still returns eOk with this
    // id.
    materialId = id;
    const WzDbObjectId dictionaryId = m_pTarget->materialDictionaryId(false);
    if (dictionaryId.isNull()) return eOk;
    WzDbObjectPtr pDictionaryObject;
    if (dictionaryId.openObject(pDictionaryObject, WzDb::kForRead, false) != eOk) return eOk;
    if (const auto* pDictionary = dynamic_cast<const WzDbDictionary*>(pDictionaryObject.get()))
    {
        WzDbObjectId found;
        if (pDictionary->getAt(name, found) && !found.isNull()) materialId = found;
    }
    return eOk;
}
