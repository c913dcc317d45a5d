// The entity forms of object operations: copying the owned entities with the
// contents, the annotative count on erase, clones keeping the graphics-changed
// bit, clones joining an owner's entity list, and the previous/next links of
// older files following an identity change.

#include "database/annotation/WzDbContextDataSet.h"
#include "database/annotation/WzDbObjectContext.h"
#include "database/curves/WzEntityContainer.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbErrors.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/registry/WzDbDatabase.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "gi/gsinterface/WzGsNode.h"
#include "runtime/errors/WzError.h"

namespace
{
WzDbEntityImpl* entityFormsImpl(const WzDbEntity* pEntity)
{
    return static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity));
}

// The entity list an owner keeps: complex entities answer it, block records
// keep one as part of their record.
WzEntityContainer* ownedEntityList(const WzDbObject* pOwner)
{
    WzDbObjectImpl* pImpl = pOwner ? WzDbObjectImpl::getImpl(pOwner) : nullptr;
    if (!pImpl) return nullptr;
    if (WzEntityContainer* pList = pImpl->entityContainer()) return pList;
    return dynamic_cast<WzEntityContainer*>(pImpl);
}

// The clone's graphics-changed bit follows the source's.
void followGraphicsBit(const WzDbEntity* pSource, const WzDbObjectPtr& pClone)
{
    auto* pEntity = dynamic_cast<WzDbEntity*>(pClone.get());
    if (!pEntity || !pEntity->isWriteEnabled()) return;
    pEntity->setFlagBit80(WzDbObjectImpl::getImpl(pSource)->isSet(WzDbObjectImpl::kGraphicsChanged));
}
} // namespace

bool WzDbEntity::isAnnotative() const
{
    const WzDbObjectImpl* pImpl = requireReadOpen();
    const WzDbContextDataSet* pSet = wzContextDataSet(this);
    const WzDbContextDataList* pList = pSet ? pSet->findCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
    return pList && !pList->isEmpty() && pImpl->hasAnnotativeXDataFlag();
}

void WzDbEntity::copyContentsFrom(const WzRxObject* pSource)
{
    WzDbObject::copyContentsFrom(pSource);
    WzEntityContainer* pList = entityFormsImpl(this)->entityContainer();
    if (!pList) return;
    const WzSmartPtr<WzDbEntity> pFrom = checkedCast<WzDbEntity>(pSource);
    if (WzEntityContainer* pSourceList = entityFormsImpl(pFrom.get())->entityContainer()) pList->copyFrom(*pSourceList);
}

WzResult WzDbEntity::subErase(bool erasing)
{
    WzDbDatabase* pDb = database();
    if (pDb && isAnnotative())
    {
        if (erasing)
            pDb->impl()->lowerAnnotativeCount();
        else
            pDb->impl()->raiseAnnotativeCount();
    }
    return eOk;
}

WzDbObjectPtr WzDbEntity::subDeepClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    WzDbObjectPtr pClone = WzDbObject::subDeepClone(mapping, pOwner, isPrimary);
    followGraphicsBit(this, pClone);
    return pClone;
}

WzDbObjectPtr WzDbEntity::subWblockClone(WzDbIdMapping& mapping, WzDbObject* pOwner, bool isPrimary)
{
    WzDbObjectPtr pClone = WzDbObject::subWblockClone(mapping, pOwner, isPrimary);
    followGraphicsBit(this, pClone);
    return pClone;
}

void WzDbEntity::setFlagBit80(bool on)
{
    WzDbObjectImpl* pImpl = WzDbObjectImpl::getImpl(this);
    if (!isWriteEnabled()) throw WzError_WithId(eNotOpenedForWrite, pImpl->m_id, dynamicClass()->className());
    if (on)
        pImpl->setFlags(WzDbObjectImpl::kGraphicsChanged);
    else
        pImpl->clearFlags(WzDbObjectImpl::kGraphicsChanged);
}

void WzDbEntity::appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping)
{
    WzEntityContainer* pList = ownedEntityList(pOwner);
    if (!pList) return WzDbObject::appendToOwner(pair, pOwner, mapping);
    WzDbObject::requireWriteOpen(pOwner, true, true);
    pList->appendSubentity(this);
}

void WzDbEntity::subSwapIdWith(const WzDbObjectId& otherId, bool swapXData, bool swapExtensionDictionary)
{
    WzDbObject::subSwapIdWith(otherId, swapXData, swapExtensionDictionary);
    requireWriteOpen(true, true);
    const WzDbObjectPtr pOtherObject = otherId.openOrThrow(WzDb::kForWrite, true);
    const WzSmartPtr<WzDbEntity> pOther = checkedCast<WzDbEntity>(pOtherObject.get());
    WzDbEntityImpl* pMine = entityFormsImpl(this);
    WzDbEntityImpl* pTheirs = entityFormsImpl(pOther.get());
    auto pLinks = pMine->sharedEntityLinks();
    pMine->shareEntityLinks(pTheirs->sharedEntityLinks());
    pTheirs->shareEntityLinks(std::move(pLinks));
}

void WzDbEntity::subHandOverTo(WzDbObject* pNew)
{
    const WzSmartPtr<WzDbEntity> pNewEntity = checkedCast<WzDbEntity>(pNew);
    WzDbObject::subHandOverTo(pNew);
    WzDbEntityImpl* pImpl = entityFormsImpl(this);
    entityFormsImpl(pNewEntity.get())->shareEntityLinks(pImpl->sharedEntityLinks());
    pImpl->shareEntityLinks(nullptr);
    if (WzEntityContainer* pList = pImpl->entityContainer(); pList && pList->hasPendingLinks())
        pList->resolvePendingLinks(nullptr);
    if (WzGsNode::ofDrawable(this)) highlight(false, nullptr, false);
}
