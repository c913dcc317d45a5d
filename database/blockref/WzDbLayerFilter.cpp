// The layer filter: its names, filed in DWG and DXF, and whether the layers
// they name exist.

#include "database/blockref/WzDbLayerFilter.h"

#include "database/blockref/WzDbLayerIndex.h"
#include "database/curves/WzDbCurveFiling.h"
#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbLayerFilter, WzDbFilter, AcDbLayerFilter)
WZ_DB_DEFINE_CREATOR(AcDbLayerFilter, &WzDbLayerFilter::pseudoConstructor)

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

WzResult WzDbLayerFilter::readDwgFields(WzDbDwgFiler* pFiler)
{
    WzDbLayerFilterImpl* p = wzcurves::writable<WzDbLayerFilterImpl>(this);
    const WzResult result = WzDbObject::readDwgFields(pFiler);
    if (result != eOk) return result;
    const std::int32_t count = pFiler->readInt32();
    // Every name takes at least one bit: a larger count is no record.
    if (count < 0 || std::uint64_t(count) > pFiler->bitsLeft()) throw WzError(eObjectImproperlyRead);
    p->m_layerNames.clear();
    for (std::int32_t i = 0; i < count; ++i) p->m_layerNames.append(pFiler->readString());
    return eOk;
}

void WzDbLayerFilter::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    const WzDbLayerFilterImpl* p = wzcurves::readable<WzDbLayerFilterImpl>(this);
    WzDbObject::writeDwgFields(pFiler);
    pFiler->writeInt32(std::int32_t(p->m_layerNames.length()));
    for (const WzString& name : p->m_layerNames) pFiler->writeString(name);
}

WzResult WzDbLayerFilter::readDxfFields(WzDbDxfFiler* pFiler)
{
    WzDbLayerFilterImpl* p = wzcurves::writable<WzDbLayerFilterImpl>(this);
    const WzResult result = readFilterDxf(pFiler);
    if (result != eOk) return result;
    if (!pFiler->atSubclassData(WzString(u"AcDbLayerFilter"))) return eOk;
    while (!pFiler->atEndOfSubclass())
    {
        const int code = pFiler->nextGroupCode();
        if (code == -1) break;
        if (code == 8) p->m_layerNames.append(pFiler->readStringValue());
    }
    return eOk;
}

void WzDbLayerFilter::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    const WzDbLayerFilterImpl* p = wzcurves::readable<WzDbLayerFilterImpl>(this);
    writeFilterDxf(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbLayerFilter"));
    for (const WzString& name : p->m_layerNames) pFiler->writeString(8, name);
}

const WzRxClass* WzDbLayerFilter::filedStateClass() const
{
    return filedThrough(WzDbObject::filedStateClass(), WzDbObject::desc(), desc());
}
