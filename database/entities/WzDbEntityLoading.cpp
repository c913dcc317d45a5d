#include "database/entities/WzDbEntityLoading.h"

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbSequenceEnd.h"
#include "database/curves/WzEntitySeqEndContainer.h"
#include "database/entities/WzDbEntity.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectLoading.h"
#include "runtime/errors/WzError.h"

namespace
{
// The list of followers of a polyline or block reference; WzError
// eNotThatKindOfClass for an entity that keeps none.
WzEntitySeqEndContainer* followersOf(WzDbEntity* pEntity)
{
    auto* pList = dynamic_cast<WzEntitySeqEndContainer*>(WzDbObjectImpl::getImpl(pEntity));
    if (!pList) throw WzError(eNotThatKindOfClass);
    return pList;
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
    followersOf(pParent)->appendSubentity(pFollower);
}

void WzDbEntityLoading::setSequenceEndRaw(WzDbEntity* pParent, WzDbEntity* pSequenceEnd)
{
    WzEntitySeqEndContainer* pList = followersOf(pParent);
    if (!dynamic_cast<WzDbSequenceEnd*>(pSequenceEnd)) throw WzError(eNotThatKindOfClass);
    WzDbObjectLoading::setOwnerIdRaw(pSequenceEnd, pParent->objectId());
    pList->setSequenceEndId(pSequenceEnd->objectId());
}
