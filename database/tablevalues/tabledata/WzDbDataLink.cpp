#include "database/tablevalues/tabledata/WzDbDataLink.h"

#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbDataLink, WzDbObject, AcDbDataLink)
WZ_DB_DEFINE_CREATOR(AcDbDataLink, &WzDbDataLink::pseudoConstructor)

namespace
{
WzDbDataLinkImpl* dataLinkImplOf(const WzDbObject* pObject)
{
    return static_cast<WzDbDataLinkImpl*>(WzDbObjectImpl::getImpl(pObject));
}

// Least bits of one entry in the main data stream.
constexpr std::uint64_t kDlItemBits = 2;
} // namespace

WzDbDataLink::WzDbDataLink(WzDbDataLinkImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbDataLink> WzDbDataLink::createObject() { return wzCreateObjectWithImpl<WzDbDataLink, WzDbDataLinkImpl>(); }

WzRxObjectPtr WzDbDataLink::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

WzResult WzDbDataLink::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDwgFields(pFiler);
    if (base != eOk) return base;
    WzDbDataLinkImpl* p = dataLinkImplOf(this);
    p->m_text1 = pFiler->readString();
    p->m_text300 = pFiler->readString();
    p->m_text301 = pFiler->readString();
    p->m_text302 = pFiler->readString();
    p->m_optionFlags = pFiler->readInt32();
    p->m_value91 = pFiler->readInt32();
    p->m_value92 = pFiler->readInt32();
    for (std::int16_t& v : p->m_values170) v = pFiler->readInt16();
    p->m_value93 = pFiler->readInt32();
    p->m_text304 = pFiler->readString();
    const std::int32_t ids = pFiler->readInt32();
    if (ids < 0) throw WzError_DwgObjectImproperlyRead();
    p->m_objectIds.setLogicalLength(0);
    // Grows as ids are read: a count beyond the data ends in a read error.
    for (std::int32_t i = 0; i < ids; ++i) p->m_objectIds.append(pFiler->readSoftPointerId());
    p->m_ownedId = pFiler->readHardOwnershipId();
    p->m_customDataItems.setLogicalLength(0);
    if ((p->m_optionFlags & WzDbDataLinkImpl::kHasCustomData) == 0) return eOk;
    const std::int32_t items = pFiler->readInt32();
    if (items < 0 || std::uint64_t(items) * kDlItemBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    for (std::int32_t i = 0; i < items; ++i)
    {
        WzCustomDataItem item;
        item.readDwg(pFiler);
        p->m_customDataItems.append(item);
    }
    return eOk;
}

void WzDbDataLink::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDwgFields(pFiler);
    const WzDbDataLinkImpl* p = dataLinkImplOf(this);
    pFiler->writeString(p->m_text1);
    pFiler->writeString(p->m_text300);
    pFiler->writeString(p->m_text301);
    pFiler->writeString(p->m_text302);
    pFiler->writeInt32(p->m_optionFlags);
    pFiler->writeInt32(p->m_value91);
    pFiler->writeInt32(p->m_value92);
    for (const std::int16_t v : p->m_values170) pFiler->writeInt16(v);
    pFiler->writeInt32(p->m_value93);
    pFiler->writeString(p->m_text304);
    pFiler->writeInt32(std::int32_t(p->m_objectIds.length()));
    for (const WzDbObjectId& id : p->m_objectIds) pFiler->writeSoftPointerId(id);
    pFiler->writeHardOwnershipId(p->m_ownedId);
    if ((p->m_optionFlags & WzDbDataLinkImpl::kHasCustomData) == 0) return;
    pFiler->writeInt32(std::int32_t(p->m_customDataItems.length()));
    for (const WzCustomDataItem& item : p->m_customDataItems) item.writeDwg(pFiler);
}

WzResult WzDbDataLink::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbObject::readDxfFields(pFiler);
    if (base != eOk) return base;
    if (!pFiler->atSubclassData(WzString(u"AcDbDataLink"))) return eOk;
    WzDbDataLinkImpl* p = dataLinkImplOf(this);
    try
    {
        while (!pFiler->atEndOfFile() && !pFiler->isAtEndOfData())
        {
            const int code = pFiler->nextGroupCode();
            switch (code)
            {
            case 1: p->m_text1 = pFiler->readStringValue(); break;
            case 300: p->m_text300 = pFiler->readStringValue(); break;
            case 301: p->m_text301 = pFiler->readStringValue(); break;
            case 302: p->m_text302 = pFiler->readStringValue(); break;
            case 304: p->m_text304 = pFiler->readStringValue(); break;
            case 90: p->m_optionFlags = pFiler->readInt32(); break;
            case 91: p->m_value91 = pFiler->readInt32(); break;
            case 92: p->m_value92 = pFiler->readInt32(); break;
            case 93: p->m_value93 = pFiler->readInt32(); break;
            case 305:
                if (pFiler->readStringValue() == WzString(u"CUSTOMDATA"))
                {
                    WzDbLinkedTableDataImpl::readDataMapBlock(pFiler, p->m_customDataItems);
                    p->m_optionFlags |= WzDbDataLinkImpl::kHasCustomData;
                }
                break;
            case 330: p->m_objectIds.append(pFiler->readObjectId()); break;
            case 360: p->m_ownedId = pFiler->readObjectId(); break;
            default:
                if (code >= 170 && code <= 177) p->m_values170[code - 170] = pFiler->readInt16();
                break;  // 94, the id count, among them: the 330 groups are the ids
            }
        }
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}

void WzDbDataLink::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbObject::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbDataLink"));
    const WzDbDataLinkImpl* p = dataLinkImplOf(this);
    pFiler->writeString(1, p->m_text1);
    pFiler->writeString(300, p->m_text300);
    pFiler->writeString(301, p->m_text301);
    pFiler->writeString(302, p->m_text302);
    pFiler->writeInt32(90, p->m_optionFlags & ~WzDbDataLinkImpl::kHasCustomData);
    pFiler->writeInt32(91, p->m_value91);
    pFiler->writeInt32(92, p->m_value92);
    for (int i = 0; i < 8; ++i) pFiler->writeInt16(170 + i, p->m_values170[i]);
    pFiler->writeInt32(93, p->m_value93);
    pFiler->writeString(304, p->m_text304);
    pFiler->writeInt32(94, std::int32_t(p->m_objectIds.length()));
    for (const WzDbObjectId& id : p->m_objectIds) pFiler->writeObjectId(330, id);
    pFiler->writeObjectId(360, p->m_ownedId);
    if ((p->m_optionFlags & WzDbDataLinkImpl::kHasCustomData) == 0) return;
    pFiler->writeString(305, WzString(u"CUSTOMDATA"));
    WzDbLinkedTableDataImpl::writeDataMapBlock(pFiler, p->m_customDataItems);
}
