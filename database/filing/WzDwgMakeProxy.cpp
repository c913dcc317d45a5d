#include "database/filing/WzDwgMakeProxy.h"

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzDwgProxyFiler.h"
#include "database/objectmodel/WzXDataBuffer.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/values/WzResBuf.h"
#include "database/objectmodel/WzDbEntityImpl.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/proxies/WzDbProxyEntityImpl.h"
#include "runtime/errors/WzError.h"

#include <algorithm>

namespace
{
// Fills the proxy's record from the object's DWG write: the data after the
// common part (written by the base class alone) and the references after
// those of the common part.
void fillProxyData(const WzDbObject* pObject, WzDbProxyData& data, int fileVersion, int maintenance)
{
    const auto* pEntity = dynamic_cast<const WzDbEntity*>(pObject);
    data.m_pClass = WzRxClassPtr(pObject->dynamicClass());
    data.m_fileVersion = fileVersion;
    data.m_maintenance = maintenance;
    data.m_state = 0;

    const bool bStrings = since(fileVersion, WzDwgVersion::R2007);
    WzDwgProxyFiler filer(pObject->database(), &data);
    WzBitBuffer bits;
    // The common part (owner, reactors, extension dictionary and, for
    // entities, the common entity data): its end and reference count mark
    // where the object's own data begins.
    filer.openForWrite(bits, nullptr);
    if (pEntity)
        pEntity->WzDbEntity::writeDwgFields(&filer);
    else
        pObject->WzDbObject::writeDwgFields(&filer);
    const std::uint64_t b = filer.bitPosition();
    const std::uint32_t n = filer.references().length();

    data.m_strings.clear();
    filer.openForWrite(bits, bStrings ? &data.m_strings : nullptr);
    filer.seek(0, 0);
    pObject->writeDwgFields(&filer);
    const std::uint64_t s = filer.stringBitCount();
    filer.closeWrite();
    if (bStrings)
    {
        data.m_strings.setBitCount(s);
        data.m_strings.bytes().setLogicalLength(WzUInt8Array::size_type((s + 7) / 8));
    }
    const std::uint64_t e = bits.bitCount();
    bits.bytes().setLogicalLength(WzUInt8Array::size_type((e + 7) / 8));

    filer.openForRead(bits, nullptr);
    filer.seek(std::int64_t(b), 0);
    data.m_data.clear();
    filer.readRemainingBits(data.m_data);

    const WzArray<WzDbProxyReference>& refs = filer.references();
    if (refs.length() < n) throw WzError_InvalidIndex();
    data.m_references.clear();
    for (std::uint32_t i = n; i < refs.length(); ++i) data.m_references.append(refs[i]);
    filer.closeWrite();
}

} // namespace

void copyXData(const WzDbObject* pFrom, WzDbObject* pTo)
{
    const WzDbObjectImpl* pSource = WzDbObjectImpl::getImpl(pFrom);
    if (!pSource->xdataBuffer() || pSource->xdataBuffer()->isEmpty()) return;
    WzDbObjectImpl* pTarget = WzDbObjectImpl::getImpl(pTo);
    if (!pTarget->m_pDatabase) pTarget->m_pDatabase = pSource->m_pDatabase;
    const WzResBufPtr pChain = pSource->getXData(WzString(), true);
    pTarget->setXData(pChain.get(), true, WzXDataBuffer::kMaxGroupData, false);
}

WzDbProxyEntityPtr makeProxyEntity(const WzDbEntity* pEntity, int fileVersion, int maintenance)
{
    if (!pEntity) throw WzError(eInvalidInput);
    WzDbProxyEntityPtr pProxy = WzDbProxyEntity::createObject();
    pProxy->copyPropertiesFrom(pEntity, false);
    fillProxyData(pEntity, pProxy->proxyData(), fileVersion, maintenance);
    copyXData(pEntity, pProxy.get());
    // The entity's stored proxy graphics travel with the proxy; an entity
    // without any records its drawing for the version.
    auto* pFrom = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pEntity));
    auto* pTo = static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(pProxy.get()));
    std::uint32_t nBytes = 0;
    const std::uint8_t* pBytes = pFrom->graphicsData(nBytes);
    WzArray<std::uint8_t> recorded;
    if (!nBytes)
    {
        pFrom->makeProxyGraphics(const_cast<WzDbEntity*>(pEntity), recorded, fileVersion);
        // The bare head (8 bytes) holds no record.
        if (recorded.length() > 8)
        {
            pBytes = recorded.asArrayPtr();
            nBytes = recorded.length();
        }
    }
    if (nBytes)
    {
        std::uint8_t* pDest = pTo->setGraphicsDataSize(nBytes);
        std::copy(pBytes, pBytes + nBytes, pDest);
    }
    return pProxy;
}

WzDbProxyObjectPtr makeProxyObject(const WzDbObject* pObject, int fileVersion, int maintenance)
{
    if (!pObject) throw WzError(eInvalidInput);
    WzDbProxyObjectPtr pProxy = WzDbProxyObject::createObject();
    fillProxyData(pObject, pProxy->proxyData(), fileVersion, maintenance);
    copyXData(pObject, pProxy.get());
    return pProxy;
}
