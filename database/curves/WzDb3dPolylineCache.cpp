/*
 * Moves the vertices of a 3D polyline out of memory and back. buildCache copies position and flag
 * byte of the live vertices into one cache object, then puts a resolver in the stub of those that
 * carry nothing more; opening such an id runs queryProtocol, which rebuilds the vertex from the
 * cache by index. An index therefore has to mean the same vertex in the cache, in the resolvers
 * and in the live list. Opening the polyline for modify leads to dropCache, which brings the
 * vertices back before the cache is released; ownedObjectModified writes a single changed vertex
 * into the cache.
 */
#include "database/curves/WzDb3dPolylineCache.h"

#include "database/curves/WzDb3dPolyline.h"
#include "database/curves/WzDbPolylinesImpl.h"
#include "database/curves/WzPolylineCacheResolve.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

namespace
{
// The byte a vertex's flags are cached as: 0 for none (0 or 32).
std::uint8_t cachedFlagByte(std::uint8_t flags) noexcept { return flags == 32 ? 0 : flags; }

WzDb3dPolylineVertexImpl* vertex3Impl(const WzDbObject* pVertex)
{
    return static_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(pVertex));
}
} // namespace

WzSmartPtr<WzDb3dPolylineCache> WzDb3dPolylineCache::create()
{
    return WzSmartPtr<WzDb3dPolylineCache>(new WzRxObjectImpl<WzDb3dPolylineCache>(), kWzAttach);
}

void WzDb3dPolylineCache::onOpenForModify(const WzDbObject* pObject)
{
    auto* pPolyline = const_cast<WzDb3dPolyline*>(dynamic_cast<const WzDb3dPolyline*>(pObject));
    if (!pPolyline) return;
    static_cast<WzDb3dPolylineImpl*>(WzDbObjectImpl::getImpl(pPolyline))->dropCache(pPolyline);
}

WzRxObjectPtr Wz3dPolylineCacheResolver::create(WzDbStub* pStub, std::uint32_t index)
{
    return WzRxObjectPtr(new WzRxObjectImpl<Wz3dPolylineCacheResolver>(pStub, index), kWzAttach);
}

WzRxObject* Wz3dPolylineCacheResolver::queryProtocol(const WzRxClass* pClass) const
{
    // Only a request for a database object class triggers the rebuild; other protocol queries get
    // the ordinary answer for the resolver itself.
    if (!pClass || !pClass->isDerivedFrom(WzDbObject::desc())) return WzRxObject::queryProtocol(pClass);
    // The stub lets this resolver go when the vertex is bound to it.
    const WzRxObjectPtr pSelf(const_cast<Wz3dPolylineCacheResolver*>(this));
    return wzRebuildCachedVertex<WzDb3dPolyline, WzDb3dPolylineImpl, WzDb3dPolylineVertex>(
        m_pStub, m_index, WzDbClass::AcDb3dPolylineVertex,
        [](WzDbObjectImpl* pImpl, const WzDb3dPolylineCache& c, std::uint32_t k) {
            auto* v = static_cast<WzDb3dPolylineVertexImpl*>(pImpl);
            v->m_position = c.m_points[k];
            v->m_vertexFlags = k < c.m_flags.length() ? c.m_flags[k] : 32;
        });
}

WzDb3dPolylineImpl::~WzDb3dPolylineImpl()
{
    if (m_pCache) m_pCache->releaseReference();
}

void WzDb3dPolylineImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzPolylineBaseImpl::restoreAfterLoad(pObject, format, version);
    WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    if (pServices && pServices->getPLINECACHE() && !m_id.isNull())
        buildCache(static_cast<WzDb3dPolyline*>(pObject));
}

void WzDb3dPolylineImpl::buildCache(WzDb3dPolyline* pPolyline)
{
    WzDbObjectIdArray ids;
    for (WzDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step(true, true))
        ids.append(it->objectId());
    const std::uint32_t n = ids.length();
    if (n == 0) return;
    // The old cache goes first, because reopening its released vertices still needs its points.
    if (m_pCache) dropCache(pPolyline);
    WzSmartPtr<WzDb3dPolylineCache> pCache = WzDb3dPolylineCache::create();
    WzDb3dPolylineCache* c = pCache.get();
    // This member keeps the reference that detach gives up, to be released by dropCache or the
    // destructor. It is set before the loop so that the early exit below can go through dropCache.
    m_pCache = pCache.detach();
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        WzDbObjectPtr pObject;
        if (ids[i].openObject(pObject, WzDb::kForRead, false) != eOk || !pObject)
        {
            // An unreadable vertex: the cache cannot stand for the list.
            dropCache(pPolyline);
            return;
        }
        const WzDb3dPolylineVertexPtr pVertex = checkedCast<WzDb3dPolylineVertex>(pObject.get());
        const WzDb3dPolylineVertexImpl* v = vertex3Impl(pVertex.get());
        c->m_points.append(v->m_position);
        const std::uint8_t flag = cachedFlagByte(v->m_vertexFlags);
        // The bytes start at the first vertex with flags, zeros before it.
        if (flag != 0 && c->m_flags.length() < i)
            for (std::uint32_t k = c->m_flags.length(); k < i; ++k) c->m_flags.append(0);
        // With flags 0, 0, 16 nothing is stored for the first two vertices; the third adds two
        // zeros and then 16, so byte k belongs to point k.
        if (flag != 0 || !c->m_flags.isEmpty()) c->m_flags.append(flag);
        // The cache holds position and flags alone, so a vertex with xdata or an extension
        // dictionary has to stay in memory.
        const bool hasXData = v->xdataBuffer() && !v->xdataBuffer()->isEmpty();
        if (hasXData || !v->m_extDictId.isNull())
        {
            ++kept;
            continue;
        }
        WzDbStub* pStub = ids[i].stub();
        if (pStub->ownerId() != m_id) pStub->setOwnerId(m_id);
        pStub->detachObject();
        pStub->setFlags(WzDbStub::kResolverOther);
        pStub->setObject(Wz3dPolylineCacheResolver::create(pStub, i).get());
    }
    // The cache is given up when the vertices that stayed exceed half the list, rounded down: of 5
    // vertices, 2 kept leave it in place and 3 drop it.
    if (n / 2 < kept)
        dropCache(pPolyline);
    else
        pPolyline->addReactor(c);
}

void WzDb3dPolylineImpl::dropCache(WzDb3dPolyline* pPolyline)
{
    if (!m_pCache) return;
    // Opening the ids makes their resolvers rebuild the vertices, so this walk must run while
    // m_pCache is still set.
    for (WzDbObjectIteratorPtr it = newIterator(true, false); !it->done(); it->step(true, false))
    {
        WzDbObjectPtr pVertex;
        it->objectId().openObject(pVertex, WzDb::kForRead, true);
    }
    WzDb3dPolylineCache* c = m_pCache;
    m_pCache = nullptr;
    pPolyline->removeReactor(c);
    c->releaseReference();
}

void WzDb3dPolylineImpl::ownedObjectModified(WzDbObject* pOwned)
{
    WzPolylineBaseImpl::ownedObjectModified(pOwned);
    WzDb3dPolylineCache* c = m_pCache;
    if (!c || !pOwned || !dynamic_cast<WzDb3dPolylineVertexImpl*>(WzDbObjectImpl::getImpl(pOwned))) return;
    const WzDbObjectId id = pOwned->objectId();
    std::uint32_t i = 0;
    bool found = false;
    for (WzDbObjectIteratorPtr it = newIterator(true, true); !it->done(); it->step(true, true), ++i)
        if (it->objectId() == id)
        {
            found = true;
            break;
        }
    const std::uint32_t n = c->m_points.length();
    // A vertex that is not in the live list, or lies past the cached points, has no entry to
    // update.
    if (!found || id.isNull() || i >= n) return;
    const WzDb3dPolylineVertexImpl* v = vertex3Impl(pOwned);
    c->m_points[i] = v->m_position;
    const std::uint8_t flag = cachedFlagByte(v->m_vertexFlags);
    // The flag bytes stay empty as long as no vertex needs one; the first that does pads them to
    // one per point.
    if (c->m_flags.isEmpty() && flag == 0) return;
    while (c->m_flags.length() < n) c->m_flags.append(0);
    c->m_flags[i] = flag;
}
