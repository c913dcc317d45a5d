/*
 * Each operation goes from the object to its implementation record through getImpl and reads or
 * sets the state there. Those that concern only entities or modeler geometry first test the
 * record's type by a dynamic cast; on another kind of object they do nothing, or answer false or
 * null. No operation asks whether the object is open, so the caller must know that it may touch
 * it.
 */
#include "database/objectmodel/WzDbObjectLoading.h"

#include <algorithm>

#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/registry/WzDbClassTreeImpl.h"
#include "runtime/objects/WzCachedCast.h"

// Without `unchanged`, a change made while reading, such as the one readXDataDxf marks, stays on
// the object after it is closed.
void WzDbObjectLoading::closeAsRead(WzDbObject* pObject, bool unchanged) noexcept
{
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(pObject);
    pImpl->setOpenMode(WzDb::kNotOpen);
    std::uint32_t bits = WzDbObjectImpl::kNewlyCreated;
    if (unchanged) bits |= WzDbObjectImpl::kModified | WzDbObjectImpl::kXDataChanged;
    pImpl->clearFlags(bits);
}

void WzDbObjectLoading::readXDataDwg(WzDbObject* pObject, WzDbDwgFiler* pFiler)
{
    WzDbObjectImpl::getImpl(pObject)->readXDataDwg(pObject, pFiler);
}

void WzDbObjectLoading::deleteXData(WzDbObject* pObject) noexcept
{
    WzDbObjectImpl::getImpl(pObject)->deleteXData();
}

bool WzDbObjectLoading::holdsGraphics(const WzDbObject* pObject) noexcept
{
    return wzCachedDynamicCast<WzDbEntityImpl>(WzDbObjectImpl::getImpl(pObject)) != nullptr;
}

// Null tells the caller that the object is no entity and has nowhere to put the bytes.
std::uint8_t* WzDbObjectLoading::setGraphicsDataSize(WzDbObject* pObject, std::uint32_t byteCount)
{
    auto* pEntity = wzCachedDynamicCast<WzDbEntityImpl>(WzDbObjectImpl::getImpl(pObject));
    return pEntity ? pEntity->setGraphicsDataSize(byteCount) : nullptr;
}

// Without graphics on the source the target keeps what it has, but the links are still taken over.
// The bytes are copied, while the links are handed over as the source's shared record.
void WzDbObjectLoading::takeGraphicsAndLinks(WzDbObject* pTo, const WzDbObject* pFrom)
{
    auto* pOld = dynamic_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pFrom));
    auto* pNew = dynamic_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pTo));
    if (!pOld || !pNew) return;
    std::uint32_t n = 0;
    const std::uint8_t* pData = pOld->graphicsData(n);
    if (pData && n)
    {
        std::uint8_t* pCopy = pNew->setGraphicsDataSize(n);
        std::copy(pData, pData + n, pCopy);
    }
    pNew->shareEntityLinks(pOld->sharedEntityLinks());
}

// False has two meanings: the object is no modeler geometry, or it already has its data.
bool WzDbObjectLoading::awaitsModelData(const WzDbObject* pObject) noexcept
{
    auto* pImpl = dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pObject));
    return pImpl && !pImpl->m_pModelData;
}

void WzDbObjectLoading::setModelData(WzDbObject* pObject, const WzStreamBufPtr& pData)
{
    if (auto* pImpl = dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pObject)))
        pImpl->m_pModelData = pData;
}

void WzDbObjectLoading::setErasedRaw(WzDbObject* pObject, bool erased) noexcept
{
    WzDbObjectImpl::getImpl(pObject)->setErased(erased);
}

WzDbObjectId WzDbObjectLoading::objectIdRaw(const WzDbObject* pObject) noexcept
{
    return WzDbObjectImpl::getImpl(pObject)->m_id;
}

WzDbObjectId WzDbObjectLoading::ownerIdRaw(const WzDbObject* pObject) noexcept
{
    return WzDbObjectImpl::getImpl(pObject)->ownerId();
}

void WzDbObjectLoading::setOwnerIdRaw(WzDbObject* pObject, const WzDbObjectId& ownerId)
{
    WzDbObjectImpl::getImpl(pObject)->setOwnerIdRaw(ownerId);
}
