/*
 * Builds the two kinds of proxy, entity and object, and gives access to the stored data each keeps
 * in its implementation object. Creation pairs a proxy with its own implementation type, and the
 * accessors rely on that pairing when they cast m_pImpl without a check. Exploding is passed on to
 * a collecting draw object.
 */
#include "database/proxies/WzDbProxyEntity.h"

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/proxies/WzDbProxyEntityImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "gi/WzGiDrawObjectForExplode.h"

WZ_DB_DEFINE_MEMBERS(WzDbProxyEntity, WzDbEntity, AcDbProxyEntity)
WZ_DB_DEFINE_CREATOR(AcDbProxyEntity, &WzDbProxyEntity::pseudoConstructor)
WZ_DB_DEFINE_MEMBERS(WzDbProxyObject, WzDbObject, AcDbProxyObject)
WZ_DB_DEFINE_CREATOR(AcDbProxyObject, &WzDbProxyObject::pseudoConstructor)

WzDbProxyEntity::WzDbProxyEntity(WzDbProxyEntityImpl* pImpl) noexcept : WzDbEntity(pImpl) {}

WzSmartPtr<WzDbProxyEntity> WzDbProxyEntity::createObject()
{
    return wzCreateObjectWithImpl<WzDbProxyEntity, WzDbProxyEntityImpl>();
}

WzRxObjectPtr WzDbProxyEntity::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// Hands out the live record, not a copy, and makes no open check itself: readDxfFields calls
// requireWriteOpen before it fills the data through this reference.
WzDbProxyData& WzDbProxyEntity::proxyData() { return static_cast<WzDbProxyEntityImpl*>(m_pImpl)->m_data; }

WzArray<WzDbProxyReference> WzDbProxyEntity::getReferences() const
{
    return static_cast<const WzDbProxyEntityImpl*>(m_pImpl)->m_data.m_references;
}

// Accepting just this implementation type keeps the static_casts of m_pImpl below valid.
WzDbProxyObject::WzDbProxyObject(WzDbProxyObjectImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbProxyObject> WzDbProxyObject::createObject()
{
    return wzCreateObjectWithImpl<WzDbProxyObject, WzDbProxyObjectImpl>();
}

WzRxObjectPtr WzDbProxyObject::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDbProxyData& WzDbProxyObject::proxyData() { return static_cast<WzDbProxyObjectImpl*>(m_pImpl)->m_data; }

WzArray<WzDbProxyReference> WzDbProxyObject::getReferences() const
{
    return static_cast<const WzDbProxyObjectImpl*>(m_pImpl)->m_data.m_references;
}

WzResult WzDbProxyEntity::subExplode(WzArray<WzRxObjectPtr>& entities) const
{
    const WzDbObjectImpl* p = requireReadOpen();
    // The collector gets the proxy's own database, reached through the implementation pointer that
    // the open check returned.
    auto pCollector = WzGiDrawObjectForExplode::create(WzGiDrawObjectForExplode::kPlain, p->m_pDatabase);
    if (!pCollector) return eCanNotExplodeEntity;
    return pCollector->explodeEntity(const_cast<WzDbProxyEntity*>(this), entities);
}
