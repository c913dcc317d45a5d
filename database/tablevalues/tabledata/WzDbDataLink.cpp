#include "database/tablevalues/tabledata/WzDbDataLink.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbDataLink, WzDbObject, AcDbDataLink)
WZ_DB_DEFINE_CREATOR(AcDbDataLink, &WzDbDataLink::pseudoConstructor)

namespace
{
// Least bits of one entry in the main data stream.
constexpr std::uint64_t kDlItemBits = 2;
} // namespace

WzDbDataLink::WzDbDataLink(WzDbDataLinkImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbDataLink> WzDbDataLink::createObject() { return wzCreateObjectWithImpl<WzDbDataLink, WzDbDataLinkImpl>(); }

WzRxObjectPtr WzDbDataLink::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

namespace
{
// What the data link's table files: its record.
struct DataLinkFiling
{
    explicit DataLinkFiling(WzDbDataLinkImpl& link) : l(link) {}
    WzDbDataLinkImpl& l;
    const WzDbObjectImpl* filedObject() const noexcept { return &l; }
};

// DXF files the options without the custom-data bit.
struct DataLinkOptionsDxf
{
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DataLinkFiling& r)
    {
        if (code != 90) return false;
        r.l.m_optionFlags = pFiler->readInt32();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DataLinkFiling& r)
    {
        pFiler->writeInt32(90, r.l.m_optionFlags & ~WzDbDataLinkImpl::kHasCustomData);
    }
};

// Eight 16-bit values (DXF 170 to 177).
struct DataLinkValues170
{
    static void readDwg(WzDbDwgFiler* pFiler, DataLinkFiling& r)
    {
        for (std::int16_t& v : r.l.m_values170) v = pFiler->readInt16();
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DataLinkFiling& r)
    {
        for (const std::int16_t v : r.l.m_values170) pFiler->writeInt16(v);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DataLinkFiling& r)
    {
        if (code < 170 || code > 177) return false;
        r.l.m_values170[code - 170] = pFiler->readInt16();
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DataLinkFiling& r)
    {
        for (int i = 0; i < 8; ++i) pFiler->writeInt16(170 + i, r.l.m_values170[i]);
    }
};

// The objects the link names. DXF's count (94) is passed over: the 330
// groups are the ids.
struct DataLinkObjects
{
    static void readDwg(WzDbDwgFiler* pFiler, DataLinkFiling& r)
    {
        const std::int32_t ids = pFiler->readInt32();
        if (ids < 0) throw WzError_DwgObjectImproperlyRead();
        r.l.m_objectIds.setLogicalLength(0);
        // Grows as ids are read: a count beyond the data ends in a read error.
        for (std::int32_t i = 0; i < ids; ++i) r.l.m_objectIds.append(pFiler->readSoftPointerId());
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DataLinkFiling& r)
    {
        pFiler->writeInt32(std::int32_t(r.l.m_objectIds.length()));
        for (const WzDbObjectId& id : r.l.m_objectIds) pFiler->writeSoftPointerId(id);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DataLinkFiling& r)
    {
        if (code != 330) return false;
        r.l.m_objectIds.append(pFiler->readObjectId());
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DataLinkFiling& r)
    {
        pFiler->writeInt32(94, std::int32_t(r.l.m_objectIds.length()));
        for (const WzDbObjectId& id : r.l.m_objectIds) pFiler->writeObjectId(330, id);
    }
};

// The custom data items, when the options have their bit.
struct DataLinkCustomData
{
    static void readDwg(WzDbDwgFiler* pFiler, DataLinkFiling& r)
    {
        r.l.m_customDataItems.setLogicalLength(0);
        if ((r.l.m_optionFlags & WzDbDataLinkImpl::kHasCustomData) == 0) return;
        const std::int32_t items = pFiler->readInt32();
        if (items < 0 || std::uint64_t(items) * kDlItemBits > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
        for (std::int32_t i = 0; i < items; ++i)
        {
            WzCustomDataItem item;
            item.readDwg(pFiler);
            r.l.m_customDataItems.append(item);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const DataLinkFiling& r)
    {
        if ((r.l.m_optionFlags & WzDbDataLinkImpl::kHasCustomData) == 0) return;
        pFiler->writeInt32(std::int32_t(r.l.m_customDataItems.length()));
        for (const WzCustomDataItem& item : r.l.m_customDataItems) item.writeDwg(pFiler);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, DataLinkFiling& r)
    {
        if (code != 305) return false;
        if (pFiler->readStringValue() == WzString(u"CUSTOMDATA"))
        {
            WzDbLinkedTableDataImpl::readDataMapBlock(pFiler, r.l.m_customDataItems);
            r.l.m_optionFlags |= WzDbDataLinkImpl::kHasCustomData;
        }
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const DataLinkFiling& r)
    {
        if ((r.l.m_optionFlags & WzDbDataLinkImpl::kHasCustomData) == 0) return;
        pFiler->writeString(305, WzString(u"CUSTOMDATA"));
        WzDbLinkedTableDataImpl::writeDataMapBlock(pFiler, r.l.m_customDataItems);
    }
};

// The rows of WzDbDataLink.fields.def as one visit.
#define WZ_ROWS DataLinkRows
#define WZ_ROWS_TABLE "database/tablevalues/tabledata/WzDbDataLink.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

namespace
{
// The data link's filing (WzDbFiledClass.h): the rows visit its filing
// record; a DXF read takes their groups to the end of the data or the file,
// and a damaged group ends it with its error's code.
struct DataLinkFiledClass
{
    using Impl = WzDbDataLinkImpl;
    using Rows = DataLinkRows;
    static constexpr const char16_t* kMarker = u"AcDbDataLink";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
    static constexpr bool kDxfStopsAtEndOfFile = true;
    static DataLinkFiling filed(const WzDbDataLinkImpl* p) { return DataLinkFiling(*const_cast<WzDbDataLinkImpl*>(p)); }
    static WzResult dxfReadError(const WzError& e) { return e.code(); }
};
} // namespace

WZ_FILED_OBJECT(WzDbDataLink, WzDbObject, DataLinkFiledClass)
