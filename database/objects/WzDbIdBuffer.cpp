#include "database/objects/WzDbIdBuffer.h"

#include "database/fileio/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbIdBuffer, WzDbObject, AcDbIdBuffer)
WZ_DB_DEFINE_CREATOR(AcDbIdBuffer, &WzDbIdBuffer::pseudoConstructor)

namespace
{
WzDbIdBufferImpl* idBufferImplOf(const WzDbObject* pBuffer)
{
    return static_cast<WzDbIdBufferImpl*>(WzDbObjectImpl::getImpl(pBuffer));
}
} // namespace

WzDbIdBuffer::WzDbIdBuffer(WzDbIdBufferImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbIdBuffer> WzDbIdBuffer::createObject()
{
    return wzCreateObjectWithImpl<WzDbIdBuffer, WzDbIdBufferImpl>();
}

WzRxObjectPtr WzDbIdBuffer::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzDbObjectIdArray WzDbIdBuffer::ids() const
{
    requireReadOpen();
    return idBufferImplOf(this)->m_ids;
}

void WzDbIdBuffer::appendId(const WzDbObjectId& id)
{
    requireWriteOpen(true, true);
    idBufferImplOf(this)->m_ids.append(id);
}

namespace
{
class IdBufferIteratorImpl : public WzDbIdBufferIterator
{
public:
    explicit IdBufferIteratorImpl(const WzDbIdBuffer* pBuffer) : m_pBuffer(const_cast<WzDbIdBuffer*>(pBuffer)) {}
    void restart() override { m_index = 0; }
    bool done() const override { return m_index >= ids().length(); }
    void advance() override
    {
        if (m_index < ids().length()) ++m_index;
    }
    WzDbObjectId currentId() const override
    {
        if (m_index >= ids().length()) throw WzError_InvalidIndex();
        return ids()[m_index];
    }
    bool seekId(const WzDbObjectId& id) override
    {
        const WzDbObjectIdArray& list = ids();
        for (m_index = 0; m_index < list.length() && !(list[m_index] == id); ++m_index) {}
        return done();
    }
    void removeCurrent() override
    {
        m_pBuffer->requireWriteOpen(true, true);
        WzDbObjectIdArray& list = idBufferImplOf(m_pBuffer.get())->m_ids;
        if (m_index >= list.length()) throw WzError_InvalidIndex();
        list.removeAt(m_index);
    }

private:
    const WzDbObjectIdArray& ids() const { return idBufferImplOf(m_pBuffer.get())->m_ids; }

    WzDbIdBufferPtr m_pBuffer;
    std::uint32_t m_index = 0;
};
} // namespace

WzDbIdBufferIteratorPtr WzDbIdBuffer::newIdIterator() const
{
    requireReadOpen();
    return WzRxObjectImpl<IdBufferIteratorImpl, WzDbIdBufferIterator>::createObject(this);
}

WzResult WzDbIdBuffer::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDwgFields(pFiler);
    if (base != eOk) return base;
    WzDbIdBufferImpl* pImpl = idBufferImplOf(this);
    pImpl->m_dwgByte = pFiler->readUInt8();
    const std::int32_t count = pFiler->readInt32();
    if (count < 0) throw WzError(eObjectImproperlyRead);
    pImpl->m_ids.setLogicalLength(0);
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    // Grows as ids are read: a count beyond the data is a read error.
    for (std::int32_t i = 0; i < count; ++i)
    {
        const WzDbObjectId id = pFiler->readSoftPointerId();
        if (!file || !id.isNull()) pImpl->m_ids.append(id);
    }
    return eOk;
}

void WzDbIdBuffer::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzDbIdBufferImpl* pImpl = idBufferImplOf(this);
    pFiler->writeUInt8(pImpl->m_dwgByte);
    WzDbObjectIdArray written;
    const bool file = pFiler->kind() == WzDbFiler::FileFiler;
    for (std::uint32_t i = 0; i < pImpl->m_ids.length(); ++i)
        if (!file || !pImpl->m_ids[i].isErased()) written.append(pImpl->m_ids[i]);
    pFiler->writeInt32(std::int32_t(written.length()));
    for (std::uint32_t i = 0; i < written.length(); ++i) pFiler->writeSoftPointerId(written[i]);
}

WzResult WzDbIdBuffer::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDxfFields(pFiler);
    if (base != eOk) return base;
    if (!pFiler->atSubclassData(WzString(u"AcDbIdBuffer"))) return eOk;
    WzDbIdBufferImpl* pImpl = idBufferImplOf(this);
    while (!pFiler->atEndOfFile() && !pFiler->isAtEndOfData())
    {
        if (pFiler->nextGroupCode() == 330)
            pImpl->m_ids.append(pFiler->readObjectId());
    }
    return eOk;
}

void WzDbIdBuffer::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbIdBuffer"));
    const WzDbIdBufferImpl* pImpl = idBufferImplOf(this);
    for (std::uint32_t i = 0; i < pImpl->m_ids.length(); ++i) pFiler->writeObjectId(330, pImpl->m_ids[i]);
}
