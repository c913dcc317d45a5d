#include "database/annotation/WzDbObjectContextData.h"

#include "database/annotation/WzDbScale.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDwgMakeProxy.h"
#include "database/proxies/WzDbProxyEntity.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbObjectContextData, WzDbObject, AcDbObjectContextData)
WZ_DB_DEFINE_MEMBERS(WzDbAnnotScaleObjectContextData, WzDbObjectContextData, AcDbAnnotScaleObjectContextData)
WZ_DB_DEFINE_CREATOR(AcDbAnnotScaleObjectContextData, &WzDbAnnotScaleObjectContextData::pseudoConstructor)

namespace
{
WzDbObjectContextDataImpl* dataImpl(const WzDbObjectContextData* p)
{
    return static_cast<WzDbObjectContextDataImpl*>(WzDbObject::requireReadOpen(p));
}

// The context registered in the scale collection of the scale's database
// under the name of the scale object; null when none.
WzDbObjectContextPtr contextOfScale(const WzDbObjectId& scaleId)
{
    if (scaleId.isNull()) return nullptr;
    WzDbObjectPtr pObject;
    if (scaleId.openObject(pObject, WzDb::kForRead, false) != eOk) return nullptr;
    const WzDbScalePtr pScale = tryCast<WzDbScale>(pObject.get());
    if (!pScale) return nullptr;
    WzDbDatabase* pDb = scaleId.database();
    if (!pDb) return nullptr;
    const WzDbObjectContextManagerPtr pManager = pDb->objectContextManager();
    WzDbObjectContextCollection* pCollection =
        pManager ? pManager->contextCollection(WzString(kWzAnnotationScalesCollection)) : nullptr;
    WzDbObjectContextPtr pFound = pCollection ? pCollection->getContext(pScale->scaleName()) : nullptr;
    // A name another scale of the list holds is not this scale's context.
    if (pFound && pFound->contextId() != scaleId) return nullptr;
    return pFound;
}

const WzString kBaseMarker(u"AcDbObjectContextData");
const WzString kScaleMarker(u"AcDbAnnotScaleObjectContextData");
} // namespace

WzDbObjectContextData::WzDbObjectContextData(WzDbObjectContextDataImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzDbObjectContextPtr WzDbObjectContextData::context() const
{
    const WzDbObjectContextDataImpl* p = dataImpl(this);
    if (!p->m_pContext && !p->m_scaleId.isNull()) p->m_pContext = contextOfScale(p->m_scaleId);
    return p->m_pContext;
}

bool WzDbObjectContextData::matchesContext(const WzDbObjectContext* pContext) const
{
    const WzDbObjectContextPtr pOwn = context();
    return pOwn && pContext && pOwn->contextId() == pContext->contextId();
}

void WzDbObjectContextData::setContext(WzDbObjectContext* pContext)
{
    auto* p = static_cast<WzDbObjectContextDataImpl*>(m_pImpl);
    if (p->m_pContext.get() != pContext) p->m_pContext = WzDbObjectContextPtr(pContext);
    p->m_scaleId = pContext ? pContext->contextId() : WzDbObjectId();
}

void WzDbObjectContextData::releaseContext()
{
    static_cast<WzDbObjectContextDataImpl*>(m_pImpl)->m_pContext = nullptr;
}

WzResult WzDbObjectContextData::getScale(double& scale) const
{
    const WzDbObjectContextDataImpl* p = dataImpl(this);
    WzDbObjectPtr pObject;
    if (p->m_scaleId.isNull() || p->m_scaleId.openObject(pObject, WzDb::kForRead, false) != eOk)
        return eNullObjectPointer;
    scale = checkedCast<WzDbScale>(pObject.get())->scaleRatio();
    return eOk;
}

bool WzDbObjectContextData::isDefault() const
{
    return dataImpl(this)->m_isDefault;
}

void WzDbObjectContextData::setIsDefault(bool isDefault)
{
    requireWriteOpen(true, true);
    static_cast<WzDbObjectContextDataImpl*>(m_pImpl)->m_isDefault = isDefault;
}

std::int16_t WzDbObjectContextData::version() const
{
    return dataImpl(this)->m_version;
}

WzDbObjectId WzDbObjectContextData::scaleId() const
{
    return dataImpl(this)->m_scaleId;
}

void WzDbObjectContextData::copyContentsFrom(const WzRxObject* pSource)
{
    if (!pSource) throw WzError(eNullObjectPointer);
    if (pSource->dynamicClass() != dynamicClass() || !dynamic_cast<const WzDbObjectContextData*>(pSource))
        throw WzError(eWrongObjectType);
    const WzDbObjectContextDataImpl* s = dataImpl(static_cast<const WzDbObjectContextData*>(pSource));
    requireWriteOpen(true, true);
    auto* p = static_cast<WzDbObjectContextDataImpl*>(m_pImpl);
    p->m_version = s->m_version;
    p->m_isDefault = s->m_isDefault;
    p->m_scaleId = s->m_scaleId;
    p->m_pContext = s->m_pContext;
}

const WzRxClass* WzDbObjectContextData::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}

void WzDbObjectContextData::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    const WzDbObjectContextDataImpl* p = dataImpl(this);
    WzDbObject::writeDwgFields(pFiler);
    pFiler->writeInt16(p->m_version);
    pFiler->writeBool(p->m_isDefault);
    if (hasScalePart()) pFiler->writeHardPointerId(p->m_scaleId);
}

WzResult WzDbObjectContextData::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    auto* p = static_cast<WzDbObjectContextDataImpl*>(m_pImpl);
    p->m_version = pFiler->readInt16();
    p->m_isDefault = pFiler->readBool();
    if (hasScalePart())
    {
        p->m_scaleId = pFiler->readHardPointerId();
        p->m_pContext = nullptr;
    }
    return eOk;
}

void WzDbObjectContextData::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    WzDbObject::writeDxfFields(pFiler);
    auto* p = static_cast<WzDbObjectContextDataImpl*>(dataImpl(this));
    // Releases after 2010 know version 4; older ones read at most 3.
    if (since(pFiler->fileVersion(), WzDwgVersion::R2010))
        p->m_version = 4;
    else if (p->m_version >= 4)
        p->m_version = 3;
    pFiler->writeString(100, kBaseMarker);
    pFiler->writeInt16(70, p->m_version);
    pFiler->writeBool(290, p->m_isDefault);
    if (!hasScalePart()) return;
    pFiler->writeString(100, kScaleMarker);
    pFiler->writeObjectId(340, p->m_scaleId);
}

WzResult WzDbObjectContextData::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult result = WzDbObject::readDxfFields(pFiler);
    if (result != eOk) return result;
    auto* p = static_cast<WzDbObjectContextDataImpl*>(m_pImpl);
    if (pFiler->atSubclassData(kBaseMarker))
    {
        while (!pFiler->isAtEndOfData())
        {
            switch (pFiler->nextGroupCode())
            {
            case 70: p->m_version = pFiler->readInt16(); break;
            case 290: p->m_isDefault = pFiler->readBool(); break;
            default: break;
            }
        }
    }
    if (hasScalePart() && pFiler->atSubclassData(kScaleMarker))
    {
        if (pFiler->atEndOfFile() || pFiler->atEndOfObject() || pFiler->nextGroupCode() != 340)
            return eBadDxfSequence;
        p->m_scaleId = pFiler->readObjectId();
        p->m_pContext = nullptr;
    }
    return eOk;
}

void WzDbObjectContextDataImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbObjectImpl::restoreAfterLoad(pObject, format, version);
    if (m_scaleId.isNull()) return;
    m_pContext = contextOfScale(m_scaleId);
}

WzDbObjectPtr WzDbObjectContextDataImpl::decomposeForSave(WzDbObject* pObject, int format, int version)
{
    if (since(version, WzDwgVersion::R2000) || !pObject) return nullptr;
    const WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr;
    if (pServices && !pServices->getSAVEROUNDTRIP())
    {
        if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
        const WzResult erased = pObject->erase(true);
        if (erased != eOk) throw WzError(erased);
        return nullptr;
    }
    if (format == 0) return nullptr;
    const WzDbProxyObjectPtr pProxy = makeProxyObject(pObject, version, 0);
    if (!pProxy) return nullptr;
    if (!pObject->isWriteEnabled()) pObject->upgradeOpen();
    pObject->transferIdentityTo(pProxy.get());
    return WzDbObjectPtr(pProxy.get());
}

// --- the annotation-scale base ------------------------------------------------------------

WzDbAnnotScaleObjectContextData::WzDbAnnotScaleObjectContextData(WzDbObjectContextDataImpl* pImpl) noexcept
    : WzDbObjectContextData(pImpl)
{
}

WzSmartPtr<WzDbAnnotScaleObjectContextData> WzDbAnnotScaleObjectContextData::createObject()
{
    return wzCreateObjectWithImpl<WzDbAnnotScaleObjectContextData, WzDbObjectContextDataImpl>();
}

WzRxObjectPtr WzDbAnnotScaleObjectContextData::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

const WzRxClass* WzDbAnnotScaleObjectContextData::filedStateClass() const
{
    return filedThrough(WzDbObjectContextData::filedStateClass(), WzDbObjectContextData::desc(), desc());
}
