// The layer filter: its names, filed in DWG and DXF, and whether the layers
// they name exist.

#include "database/blockref/WzDbLayerFilter.h"

#include "database/blockref/WzDbLayerIndex.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbFiledClass.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbLayerFilter, WzDbFilter, AcDbLayerFilter)
WZ_DB_DEFINE_CREATOR(AcDbLayerFilter, &WzDbLayerFilter::pseudoConstructor)

namespace
{
// The names as filed: the filter changes only once a read has ended.
struct LayerFilterFiling
{
    WzDbLayerFilterImpl* pObject;
    WzArray<WzString> names;
    // The names a DWG record announces (what a write files).
    std::int32_t count = std::int32_t(pObject->m_layerNames.length());
    const WzDbObjectImpl* filedObject() const noexcept { return pObject; }
};

// Every name takes at least one bit: a larger count is no record.
struct LayerFilterCountRead
{
    static void after(WzDbDwgFiler* pFiler, LayerFilterFiling& r)
    {
        if (r.count < 0 || std::uint64_t(r.count) > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
    }
    static void after(WzDbDxfFiler*, LayerFilterFiling&) {}
};

struct LayerFilterNames
{
    static void readDwg(WzDbDwgFiler* pFiler, LayerFilterFiling& r)
    {
        for (std::int32_t i = 0; i < r.count; ++i) r.names.append(pFiler->readString());
        r.pObject->m_layerNames = r.names;
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const LayerFilterFiling& r)
    {
        for (const WzString& name : r.pObject->m_layerNames) pFiler->writeString(name);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, LayerFilterFiling& r)
    {
        if (code != 8) return false;
        r.names.append(pFiler->readStringValue());
        return true;
    }
    // A DXF read adds its names to those the filter holds.
    static WzResult endDxf(WzDbDxfFiler*, LayerFilterFiling& r)
    {
        for (const WzString& name : r.names) r.pObject->m_layerNames.append(name);
        return eOk;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const LayerFilterFiling& r)
    {
        for (const WzString& name : r.pObject->m_layerNames) pFiler->writeString(8, name);
    }
};

#define WZ_ROWS LayerFilterFieldRows
#define WZ_ROWS_TABLE "database/blockref/WzDbLayerFilter.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WzDbLayerFilter::WzDbLayerFilter(WzDbLayerFilterImpl* pImpl) noexcept : WzDbFilter(pImpl) {}
WzSmartPtr<WzDbLayerFilter> WzDbLayerFilter::createObject()
{
    return wzCreateObjectWithImpl<WzDbLayerFilter, WzDbLayerFilterImpl>();
}
WzRxObjectPtr WzDbLayerFilter::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

int WzDbLayerFilter::layerCount() const
{
    return int(wzcurves::readable<WzDbLayerFilterImpl>(this)->m_layerNames.length());
}

WzString WzDbLayerFilter::layerNameAt(int index) const
{
    const WzDbLayerFilterImpl* p = wzcurves::readable<WzDbLayerFilterImpl>(this);
    if (index < 0 || std::size_t(index) >= p->m_layerNames.length()) throw WzError_InvalidIndex();
    return p->m_layerNames[std::size_t(index)];
}

void WzDbLayerFilter::addLayerName(const WzString& name)
{
    wzcurves::writable<WzDbLayerFilterImpl>(this)->m_layerNames.append(name);
}

bool WzDbLayerFilter::allLayersExist(WzDbDatabase* pDb) const
{
    const WzDbLayerFilterImpl* p = wzcurves::readable<WzDbLayerFilterImpl>(this);
    if (!pDb) pDb = p->m_pDatabase;
    if (!pDb) return false;
    const WzDbObjectPtr pOpened = pDb->layerTableId().openOrThrow(WzDb::kForRead);
    const auto* pTable = dynamic_cast<const WzDbLayerTable*>(pOpened.get());
    if (!pTable) throw WzError_NotThatKindOfClass(pOpened->dynamicClass(), WzDbLayerTable::desc());
    for (const WzString& name : p->m_layerNames)
        if (!pTable->has(name)) return false;
    return true;
}

const WzRxClass* WzDbLayerFilter::matchingIndexClass() const { return WzDbLayerIndex::desc(); }

namespace
{
// The layer filter's filing for its entry points (WzDbFiledClass.h): its
// names are gathered while a read goes.
struct LayerFilterFiledClass
{
    using Impl = WzDbLayerFilterImpl;
    using Rows = LayerFilterFieldRows;
    static constexpr const char16_t* kMarker = u"AcDbLayerFilter";
    static constexpr bool kLeavesFailedRead = true;
    static LayerFilterFiling filed(WzDbLayerFilterImpl* pImpl, const WzDbLayerFilter*)
    {
        return LayerFilterFiling{pImpl, {}};
    }
};
} // namespace

// The DWG part follows the object's (the filter base files none); the DXF
// part the filter's marker.
WZ_FILED_OBJECT(WzDbLayerFilter, WzDbFilter, LayerFilterFiledClass)

const WzRxClass* WzDbLayerFilter::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}
