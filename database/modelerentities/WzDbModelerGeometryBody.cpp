// The body of a modeler-geometry entity's model: a holder of the bytes as
// read until an operation needs the real body, which then takes its place
// in the entity; the real body (or none) that drawing and the modeling
// operations use; and a body handed to the entity becoming its model.

#include "database/modelerapi/WzModelerGeometryOnDemand.h"
#include "database/modelerentities/WzDbModelerGeometryEntities.h"
#include "database/modelerentities/WzDbModelerGeometryImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzLockPool.h"
#include "runtime/errors/WzError.h"

namespace
{
bool modelerModelEmptyInSlot(WzStreamBuf* pModel) { return !pModel || pModel->size() == 0; }

// In multi-threaded regeneration several views draw an entity at once: the
// slot is looked at, filled and handed to the real body under the entity's
// lock (the holder takes the same lock when it makes the body).
class BodySlotLock
{
public:
    BodySlotLock(const WzDbObjectId& id, WzDbDatabase* pDb)
    {
        if (!id.isNull() && pDb) WzLockPool::lockObject(m_guard, id.stub(), pDb);
    }
    ~BodySlotLock() { WzLockPool::unlockObject(m_guard); }
    BodySlotLock(const BodySlotLock&) = delete;
    BodySlotLock& operator=(const BodySlotLock&) = delete;

private:
    WzLockPool::Guard m_guard;
};
} // namespace

WzDbModelerGeometryImpl::~WzDbModelerGeometryImpl() { releaseBody(); }

void WzDbModelerGeometryImpl::releaseBody() noexcept
{
    if (auto* pHolder = dynamic_cast<WzModelerGeometryOnDemand*>(m_pBody.get())) pHolder->detachFromOwner();
    m_pBody = WzModelerGeometryPtr();
}

WzModelerGeometryPtr WzDbModelerGeometryImpl::slotBody()
{
    const BodySlotLock lock(m_id, m_pDatabase);
    WzStreamBuf* pModel = m_pModelData.get();
    if (!pModel || pModel->size() == 0)
    {
        releaseBody();
        m_pBodyModel = WzStreamBufPtr();
        return WzModelerGeometryPtr();
    }
    if (m_pBody && m_pBodyModel.get() == pModel) return m_pBody;
    releaseBody();
    m_pBodyModel = m_pModelData;
    const WzSmartPtr<WzModelerGeometryOnDemand> pHolder = WzModelerGeometryOnDemand::create(&m_pBody, m_id);
    m_pBody = WzModelerGeometryPtr(pHolder.get());
    pHolder->setSource(m_pModelData);
    pModel->rewind();
    try
    {
        pHolder->readModel(pModel, nullptr, true);
    }
    catch (const WzError& e)
    {
        // A SAB model without its end marker that no modeler could read:
        // the holder keeps what it read and answers as a body without a
        // model; the entity's own bytes stay whole for writing.
        if (e.code() != eObjectImproperlyRead)
        {
            pModel->rewind();
            throw;
        }
    }
    pModel->rewind();
    return m_pBody;
}

WzModelerGeometryPtr WzDbModelerGeometryImpl::modelerBody()
{
    const BodySlotLock lock(m_id, m_pDatabase);
    WzModelerGeometryPtr pBody = slotBody();
    if (auto* pHolder = dynamic_cast<WzModelerGeometryOnDemand*>(pBody.get())) pBody = pHolder->materialize();
    return pBody;
}

WzResult WzDbModelerGeometryImpl::writeBodyModel(WzModelerGeometry* pBody)
{
    // SAB stays SAB; otherwise the body's own form (a holder writes what it
    // keeps, a body SAT of its version).
    const std::uint32_t format =
        m_pModelData && wzmodeler::isSab(m_pModelData.get()) ? WzDummyModelerGeometry::kSabForm : 0;
    const WzMemoryStreamPtr pOut = newMemoryStream(4096);
    const WzResult written = pBody->writeModel(pOut.get(), format, true);
    if (written != eOk) return written;
    pOut->rewind();
    const WzModelerGeometryPtr pKeep(pBody);
    m_pModelData = pOut->size() > 0 ? WzStreamBufPtr(pOut.get()) : WzStreamBufPtr();
    // The body in the slot already stays bound to it. Another entity's
    // holder is not taken: it would make its body for that entity; the
    // next request makes a holder of this entity's own.
    if (!m_pModelData || pBody != m_pBody.get())
    {
        releaseBody();
        if (m_pModelData && !dynamic_cast<WzModelerGeometryOnDemand*>(pBody)) m_pBody = pKeep;
    }
    m_pBodyModel = m_pModelData;
    return eOk;
}

WzResult WzDbModelerGeometryImpl::setModelerBody(WzModelerGeometry* pBody)
{
    if (!pBody)
    {
        m_pModelData = WzStreamBufPtr();
        releaseBody();
        m_pBodyModel = WzStreamBufPtr();
        dropCachedGraphics();
        return eOk;
    }
    const WzResult written = writeBodyModel(pBody);
    if (written != eOk) return written;
    dropCachedGraphics();
    return eOk;
}

void WzDbModelerGeometryImpl::storeBodyModel()
{
    // Only a real body that stands for the bytes has changed them.
    WzModelerGeometry* pBody = m_pBody.get();
    if (!pBody || m_pBodyModel.get() != m_pModelData.get() || dynamic_cast<WzModelerGeometryOnDemand*>(pBody))
        return;
    // A model the body cannot write stays as the bytes hold it: the body is
    // made of them again.
    if (writeBodyModel(pBody) != eOk) releaseBody();
}

void WzDbModelerGeometryImpl::keepBodyForModel(WzModelerGeometry* pBody)
{
    releaseBody();
    if (!pBody || modelerModelEmptyInSlot(m_pModelData.get())) return;
    m_pBody = WzModelerGeometryPtr(pBody);
    m_pBodyModel = m_pModelData;
}

namespace
{
WzDbModelerGeometryImpl* modelerRecordOf(const WzDbEntity* pEntity)
{
    return pEntity ? dynamic_cast<WzDbModelerGeometryImpl*>(WzDbObjectImpl::getImpl(pEntity)) : nullptr;
}
} // namespace

WzModelerGeometryPtr wzModelerBodyOf(const WzDbEntity* pEntity)
{
    WzDbModelerGeometryImpl* pRecord = modelerRecordOf(pEntity);
    return pRecord ? pRecord->slotBody() : WzModelerGeometryPtr();
}

WzResult wzSetModelerBodyOf(WzDbEntity* pEntity, WzModelerGeometry* pBody)
{
    WzDbModelerGeometryImpl* pRecord = modelerRecordOf(pEntity);
    if (!pRecord) return eInvalidInput;
    pEntity->requireWriteOpen();
    return pRecord->setModelerBody(pBody);
}
