#include "database/proxies/WzDbProxyConversions.h"

#include <unordered_set>
#include <vector>

#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "database/proxies/WzDbProxyEntityImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "runtime/errors/WzError.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
WzProxyStuff* proxyStuffOf(WzDbObject* pObject)
{
    return dynamic_cast<WzProxyStuff*>(WzDbObjectImpl::getImpl(pObject));
}

// The proxy entity's graphics as entities of its owner block, in its place.
void explodeProxyIntoOwner(WzDbObject* pProxy)
{
    auto* pEntity = dynamic_cast<WzDbEntity*>(pProxy);
    WzDbDatabase* pDb = pProxy->database();
    if (!pEntity || !pDb) throw WzError(eNoDatabase);
    const auto pCollector = WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kAsR12, pDb);
    if (!pCollector) throw WzError(eCanNotExplodeEntity);
    WzArray<WzRxObjectPtr> made;
    const WzResult exploded = pCollector->explodeEntity(pEntity, made);
    if (exploded != eOk) throw WzError(exploded);
    const WzDbObjectPtr pOwnerObject = pProxy->ownerId().openOrThrow(WzDb::kForWrite);
    const auto pOwner = checkedCast<WzDbBlockTableRecord>(pOwnerObject.get());
    for (std::uint32_t i = 0; i < made.length(); ++i)
        if (auto* pMade = dynamic_cast<WzDbEntity*>(made[i].get())) pOwner->appendEntity(pMade);
    pProxy->erase();
}
} // namespace

void wzConvertProxyForSave(WzDbObject* pProxy, int version)
{
    if (!pProxy) throw WzError(eNullObjectPointer);
    // A proxy met again through a cycle of owner references is not
    // converted twice; the walk keeps its own stack, however deep the chain.
    std::unordered_set<const void*> visited;
    std::vector<WzDbObjectId> pending;
    const auto convert = [&](WzDbObject* pObject) {
        WzProxyStuff* pStuff = proxyStuffOf(pObject);
        if (!pStuff) return;
        const WzArray<WzDbProxyReference> references = pStuff->m_data.m_references;
        if (pStuff->entityImpl() && !since(version, WzDwgVersion::AC1012))
            explodeProxyIntoOwner(pObject);
        else
            pStuff->wrapForSave(pObject, version);
        for (std::uint32_t i = 0; i < references.length(); ++i)
        {
            const WzDbProxyReference& r = references[i];
            if (r.m_id.isNull() || (r.m_type != WzDb::kSoftOwnershipRef && r.m_type != WzDb::kHardOwnershipRef)) continue;
            if (visited.insert(r.m_id.stub()).second) pending.push_back(r.m_id);
        }
    };
    visited.insert(pProxy->objectId().isNull() ? static_cast<const void*>(pProxy) : pProxy->objectId().stub());
    convert(pProxy);
    while (!pending.empty())
    {
        const WzDbObjectId id = pending.back();
        pending.pop_back();
        WzDbObjectPtr pObject;
        if (id.openObject(pObject, WzDb::kForWrite) != eOk || !pObject) continue;
        convert(pObject.get());
    }
}
