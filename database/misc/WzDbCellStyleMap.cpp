#include "database/misc/WzDbCellStyleMap.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/misc/WzDbCellStyleMapImpl.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbCellStyleMap, WzDbObject, AcDbCellStyleMap)
WZ_DB_DEFINE_CREATOR(AcDbCellStyleMap, &WzDbCellStyleMap::pseudoConstructor)

namespace
{
WzDbCellStyleMapImpl* csmImpl(const WzDbCellStyleMap* p)
{
    return static_cast<WzDbCellStyleMapImpl*>(WzDbObjectImpl::getImpl(p));
}

// What the map's table files: its record, the number of styles a DWG record
// announces, and what ended a DXF read.
struct CellStyleMapFiling
{
    WzDbCellStyleMapImpl& impl;
    // What a write files; a DXF read counts the blocks instead.
    std::int32_t count = std::int32_t(impl.m_cellStyles.length());
    WzResult result = eOk;
    const WzDbObjectImpl* filedObject() const noexcept { return &impl; }
};

// The number of styles a DWG record announces, checked before the styles:
// an entry holds at least four numbers of two bits each. The styles held go
// before the count is read, so that a record ending there keeps none.
struct CellStyleCountRead
{
    static void before(WzDbDwgFiler*, CellStyleMapFiling& r) { r.impl.m_cellStyles.setLogicalLength(0); }
    static void after(WzDbDwgFiler* pFiler, CellStyleMapFiling& r)
    {
        if (r.count < 0) throw WzError_DwgObjectImproperlyRead();
        if (std::uint64_t(r.count) * 8 > pFiler->bitsLeft()) throw WzError_DwgObjectImproperlyRead();
    }
    static void after(WzDbDxfFiler*, CellStyleMapFiling&) {}
};

struct CellStyleEntries
{
    static void readDwg(WzDbDwgFiler* pFiler, CellStyleMapFiling& r)
    {
        for (std::int32_t i = 0; i < r.count; ++i)
        {
            WzCellStyle style;
            style.readDwg(pFiler);
            style.m_styleId = std::uint32_t(pFiler->readInt32());
            style.m_styleClass = std::uint32_t(pFiler->readInt32());
            style.m_name = pFiler->readString();
            r.impl.m_cellStyles.append(style);
        }
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const CellStyleMapFiling& r)
    {
        for (const WzCellStyle& style : r.impl.m_cellStyles)
        {
            style.writeDwg(pFiler);
            pFiler->writeInt32(std::int32_t(style.m_styleId));
            pFiler->writeInt32(std::int32_t(style.m_styleClass));
            pFiler->writeString(style.m_name);
        }
    }
    // A 300 "CELLSTYLE" starts a style; its blocks follow as 1 groups.
    static bool readDxf(WzDbDxfFiler* pFiler, int code, CellStyleMapFiling& r)
    {
        WzCellStyleArray& list = r.impl.m_cellStyles;
        if (code == 300 && pFiler->readStringValue() == WzString(u"CELLSTYLE"))
        {
            list.append(WzCellStyle());
            return true;
        }
        if (code != 1) return false;
        const WzString text = pFiler->readStringValue();
        const bool tableFormat = text == WzString(u"TABLEFORMAT_BEGIN");
        if (!tableFormat && text != WzString(u"CELLSTYLE_BEGIN")) return true;
        // A block before any cell style: this record fails, the file's other
        // records still load.
        if (list.isEmpty())
        {
            r.result = eInvalidIndex;
            return true;
        }
        WzCellStyle& current = list[list.length() - 1];
        if (tableFormat)
            current.readDxfTableFormat(pFiler);
        else
            current.readDxfCellStyle(pFiler);
        return true;
    }
    // Title, header and data first, then the added styles.
    static void writeDxf(WzDbDxfFiler* pFiler, const CellStyleMapFiling& r)
    {
        const WzCellStyleArray& list = r.impl.m_cellStyles;
        for (std::uint32_t i = 0; i < list.length(); ++i)
        {
            const std::uint32_t at = i == 0 ? 1 : i == 1 ? 2 : i == 2 ? 0 : i;
            pFiler->writeString(300, WzString(u"CELLSTYLE"));
            list[at].writeDxfTableFormat(pFiler);
            list[at].writeDxfCellStyle(pFiler);
        }
    }
};

// The rows of WzDbCellStyleMap.fields.def as one visit.
#define WZ_ROWS CellStyleMapFieldRows
#define WZ_ROWS_TABLE "database/misc/WzDbCellStyleMap.fields.def"
#include "database/filing/WzDbFieldRows.inc"

// The filing (WzDbFiledClass.h): a DWG read that fails leaves what it set;
// a DXF read takes the groups as they come to the end of the data, the
// styles held dropped first, and ends at the first block that has no cell
// style to go to.
struct CellStyleMapFiledClass
{
    using Impl = WzDbCellStyleMapImpl;
    using Rows = CellStyleMapFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbCellStyleMap";
    static constexpr bool kLeavesFailedRead = true;
    static constexpr bool kDxfReadsToEnd = true;
    static CellStyleMapFiling filed(WzDbCellStyleMapImpl* p) { return CellStyleMapFiling{*p}; }
    static void startDxf(WzDbCellStyleMapImpl& r) { r.m_cellStyles.setLogicalLength(0); }
    static WzResult dxfStopped(const CellStyleMapFiling& filed) { return filed.result; }
    // The title, header and data positions are needed: nothing is written
    // without them.
    static void beforeDxfWrite(const WzDbCellStyleMap* pMap, WzDbDxfFiler*)
    {
        if (csmImpl(pMap)->m_cellStyles.length() < 3) throw WzError_InvalidIndex();
    }
};
} // namespace

WzDbCellStyleMap::WzDbCellStyleMap(WzDbCellStyleMapImpl* pImpl) noexcept : WzDbObject(pImpl) {}

WzSmartPtr<WzDbCellStyleMap> WzDbCellStyleMap::createObject()
{
    return wzCreateObjectWithImpl<WzDbCellStyleMap, WzDbCellStyleMapImpl>();
}

WzRxObjectPtr WzDbCellStyleMap::pseudoConstructor()
{
    return WzRxObjectPtr(createObject());
}

const WzCellStyleArray& WzDbCellStyleMap::cellStyles() const
{
    return static_cast<WzDbCellStyleMapImpl*>(requireReadOpen())->m_cellStyles;
}

void WzDbCellStyleMap::setCellStyles(const WzCellStyleArray& styles)
{
    requireWriteOpen();
    csmImpl(this)->m_cellStyles = styles;
}

WZ_FILED_OBJECT(WzDbCellStyleMap, WzDbObject, CellStyleMapFiledClass)

const WzRxClass* WzDbCellStyleMap::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}
