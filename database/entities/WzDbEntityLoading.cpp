#include "database/entities/WzDbEntityLoading.h"

#include "database/curves/WzEntitySeqEndContainer.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectLoading.h"

namespace
{
WzEntitySeqEndContainer* followersOf(WzDbEntity* pEntity)
{
    return dynamic_cast<WzEntitySeqEndContainer*>(WzDbObjectImpl::getImpl(pEntity));
}
} // namespace

void WzDbEntityLoading::setCommonPropertiesRaw(WzDbEntity* pEntity, const WzDbObjectId& layerId,
                                               const WzDbObjectId& linetypeId, std::uint16_t colorIndex)
{
    auto* pImpl = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity));
    pImpl->setLayerId(layerId);
    pImpl->setLinetypeId(linetypeId);
    pImpl->m_entityColor.setColorIndex(colorIndex);
}

void WzDbEntityLoading::appendFollowerRaw(WzDbEntity* pParent, WzDbEntity* pFollower)
{
    if (WzEntitySeqEndContainer* pList = followersOf(pParent))
    {
        pList->appendSubentity(pFollower);
        return;
    }
    WzDbObjectLoading::setOwnerIdRaw(pFollower, pParent->objectId());
}

void WzDbEntityLoading::setSequenceEndRaw(WzDbEntity* pParent, WzDbEntity* pSequenceEnd)
{
    WzDbObjectLoading::setOwnerIdRaw(pSequenceEnd, pParent->objectId());
    if (WzEntitySeqEndContainer* pList = followersOf(pParent)) pList->setSequenceEndId(pSequenceEnd->objectId());
}
