#include "database/tablevalues/tabledata/WzDbFormattedTableData.h"

#include "database/fileio/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "runtime/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbFormattedTableData, WzDbLinkedTableData, AcDbFormattedTableData)
WZ_DB_DEFINE_CREATOR(AcDbFormattedTableData, &WzDbFormattedTableData::pseudoConstructor)

WzDbFormattedTableData::WzDbFormattedTableData(WzDbFormattedTableDataImpl* pImpl) noexcept : WzDbLinkedTableData(pImpl)
{
}

WzSmartPtr<WzDbFormattedTableData> WzDbFormattedTableData::createObject()
{
    return wzCreateObjectWithImpl<WzDbFormattedTableData, WzDbFormattedTableDataImpl>();
}

WzRxObjectPtr WzDbFormattedTableData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

void WzDbFormattedTableData::merge(const WzCellRange& range)
{
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl::of(this)->addMergedRange(range);
}

void WzDbFormattedTableData::unmerge(const WzCellRange& range)
{
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl::of(this)->removeMergedRange(range);
}

bool WzDbFormattedTableData::isMerged(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    return WzDbLinkedTableDataImpl::of(this)->isInMergedRange(row, column);
}

WzCellRange WzDbFormattedTableData::mergeRange(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    return WzDbLinkedTableDataImpl::of(this)->findMergedRange(row, column);
}

WzResult WzDbFormattedTableData::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbLinkedTableData::readDwgFields(pFiler);
    if (base != eOk) return base;
    WzDbLinkedTableDataImpl::of(this)->readFormattedDwgData(pFiler, false);
    return eOk;
}

void WzDbFormattedTableData::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbLinkedTableData::writeDwgFields(pFiler);
    WzDbLinkedTableDataImpl::of(this)->writeFormattedDwgData(pFiler, false);
}

WzResult WzDbFormattedTableData::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbLinkedTableData::readDxfFields(pFiler);
    if (base != eOk) return base;
    if (!pFiler->atSubclassData(WzString(u"AcDbFormattedTableData"))) return eOk;
    try
    {
        WzDbLinkedTableDataImpl::of(this)->readFormattedDxfData(pFiler);
    }
    catch (const WzError& e)
    {
        return e.code();
    }
    return eOk;
}

void WzDbFormattedTableData::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbLinkedTableData::writeDxfFields(pFiler);
    pFiler->writeSubclassMarker(WzString(u"AcDbFormattedTableData"));
    WzDbLinkedTableDataImpl::of(this)->writeFormattedDxfData(pFiler);
}
