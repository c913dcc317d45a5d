#include "database/tablevalues/tabledata/WzDbLinkedData.h"

#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"

WZ_DB_DEFINE_MEMBERS(WzDbLinkedData, WzDbObject, AcDbLinkedData)
WZ_DB_DEFINE_CREATOR(AcDbLinkedData, &WzDbLinkedData::pseudoConstructor)

namespace
{
WzDbLinkedDataImpl* linkedDataImplOf(const WzDbObject* pObject)
{
    return static_cast<WzDbLinkedDataImpl*>(WzDbObjectImpl::getImpl(pObject));
}
} // namespace

WzDbLinkedData::WzDbLinkedData(WzDbLinkedDataImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbLinkedData> WzDbLinkedData::createObject()
{
    return wzCreateObjectWithImpl<WzDbLinkedData, WzDbLinkedDataImpl>();
}

WzRxObjectPtr WzDbLinkedData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzString WzDbLinkedData::name() const
{
    requireReadOpen();
    return linkedDataImplOf(this)->m_name;
}

void WzDbLinkedData::setName(const WzString& name)
{
    requireWriteOpen(true, true);
    linkedDataImplOf(this)->m_name = name;
}

WzString WzDbLinkedData::description() const
{
    requireReadOpen();
    return linkedDataImplOf(this)->m_description;
}

void WzDbLinkedData::setDescription(const WzString& description)
{
    requireWriteOpen(true, true);
    linkedDataImplOf(this)->m_description = description;
}

WzResult WzDbLinkedData::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDwgFields(pFiler);
    if (base != eOk) return base;
    WzDbLinkedDataImpl* pImpl = linkedDataImplOf(this);
    pImpl->m_name = pFiler->readString();
    pImpl->m_description = pFiler->readString();
    return eOk;
}

void WzDbLinkedData::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzDbLinkedDataImpl* pImpl = linkedDataImplOf(this);
    pFiler->writeString(pImpl->m_name);
    pFiler->writeString(pImpl->m_description);
}

WzResult WzDbLinkedData::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDxfFields(pFiler);
    if (base != eOk) return base;
    if (!pFiler->atSubclassData(WzString(u"AcDbLinkedData"))) return eOk;
    WzDbLinkedDataImpl* pImpl = linkedDataImplOf(this);
    while (!pFiler->atEndOfFile() && !pFiler->isAtEndOfData())
    {
        const int code = pFiler->nextGroupCode();
        if (code == 1)
            pImpl->m_name = pFiler->readStringValue();
        else if (code == 300)
            pImpl->m_description = pFiler->readStringValue();
    }
    return eOk;
}

void WzDbLinkedData::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbLinkedData"));
    const WzDbLinkedDataImpl* pImpl = linkedDataImplOf(this);
    pFiler->writeString(1, pImpl->m_name);
    pFiler->writeString(300, pImpl->m_description);
}
