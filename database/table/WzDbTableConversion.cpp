// The table's two copies of its cells kept in agreement after loading: a
// table of the newer DWG layout files only its content, and its inline cell
// records (which the generated block, the older layouts and DXF use) are
// rebuilt from that content.

#include <algorithm>
#include <cmath>

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/symboltables/WzDbBlockTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzCachedCast.h"

namespace
{
WzSmartPtr<WzDbTableStyle> conversionStyleOf(const WzDbObjectId& id)
{
    if (id.isNull()) return WzSmartPtr<WzDbTableStyle>();
    WzDbObjectPtr pObject;
    if (id.openObject(pObject, WzDb::kForRead, false) != eOk) return WzSmartPtr<WzDbTableStyle>();
    return WzSmartPtr<WzDbTableStyle>(dynamic_cast<WzDbTableStyle*>(pObject.get()));
}

double tableConvertedFinite(double v) { return std::isfinite(v) ? v : 0.0; }

// The older record's copy of a content value.
WzTableLegacyValue legacyValueOf(const WzValue& v)
{
    WzTableLegacyValue out;
    out.valueFlags = v.valueFlags();
    out.dataType = v.dataType();
    out.unitType = v.unitType();
    out.longValue = v.longValue();
    out.doubleValue = v.doubleValue();
    out.text = v.stringValue();
    out.format = v.formatString();
    out.formattedText = v.lastFormattedText();
    out.id = v.objectIdValue();
    return out;
}

// The row type of row r of the rebuilt records: title, header, then data.
std::uint32_t convertedRowType(std::int32_t r, bool titleSuppressed, bool headerSuppressed)
{
    std::int32_t next = 0;
    if (!titleSuppressed && r == next++) return 2u;
    if (!headerSuppressed && r == next) return 4u;
    return 1u;
}
} // namespace

void WzDbTableImpl::updateLegacyCellsFromContent(bool limitToFirstFragment)
{
    if (!content) return;
    const WzDbTableContent* pContent = content.get();
    const std::int32_t rows = pContent->numRows();
    const std::int32_t columns = pContent->numColumns();
    if (rows <= 0 || columns <= 0) return;
    numRows = rows;
    numColumns = columns;
    if (limitToFirstFragment && breakOptions != 0 && breakRowRanges.length() > 0)
        numRows = std::max(1, std::min(rows, breakRowRanges[0].lastRow + 1));
    resizeLegacyCells(numRows, numColumns);
    rowHeights.clear();
    columnWidths.clear();
    for (std::int32_t r = 0; r < numRows; ++r) rowHeights.append(tableConvertedFinite(pContent->rowHeight(r)));
    for (std::int32_t c = 0; c < numColumns; ++c) columnWidths.append(tableConvertedFinite(pContent->columnWidth(c)));
    if (!pContent->tableStyleId().isNull()) tableStyleId = pContent->tableStyleId();
    const WzSmartPtr<WzDbTableStyle> pStyle = conversionStyleOf(tableStyleId);

    // Rows shown as title and header follow the cell styles of the first rows.
    bool titleSuppressed = false;
    bool headerSuppressed = false;
    std::int32_t tested = 0;
    if (pContent->cellStyle(0, -1) == WzString(u"_TITLE"))
        tested = numRows < 2 ? -1 : 1;
    else
        titleSuppressed = true;
    if (tested >= 0 && pContent->cellStyle(tested, -1) != WzString(u"_HEADER")) headerSuppressed = true;
    const bool styleTitle = pStyle && pStyle->isTitleSuppressed();
    const bool styleHeader = pStyle && pStyle->isHeaderSuppressed();
    if (titleSuppressed != styleTitle) setTableOverride(1, WzTableOverrideValue::ofBool(titleSuppressed));
    if (headerSuppressed != styleHeader) setTableOverride(2, WzTableOverrideValue::ofBool(headerSuppressed));
    const std::int32_t flow = pStyle ? pStyle->flowDirection() : 0;
    tableValueFlags = 6 | (titleSuppressed ? 0x20 : 0) | (flow == 0 ? 0x10 : 0);

    for (std::int32_t r = 0; r < numRows; ++r)
    {
        const std::uint32_t rowType = convertedRowType(r, titleSuppressed, headerSuppressed);
        for (std::int32_t c = 0; c < numColumns; ++c)
        {
            WzTableLegacyCell& cell = legacyCells[std::uint32_t(r)][std::uint32_t(c)];
            if (pContent->numContents(r, c) > 0)
            {
                const std::int32_t type = pContent->contentType(r, c, 0);
                if (type == WzCellContent::kValue || type == WzCellContent::kField)
                {
                    cell.cellType = 1;
                    const WzValue v = pContent->value(r, c, 0);
                    if (v.isValid()) cell.value = legacyValueOf(v);
                    // Files mark the cells that show a value with this bit
                    // above the override keys.
                    if (v.isValid() && !cell.valueText().isEmpty()) cell.overrideFlags |= 0x40000;
                    cell.rotation = tableConvertedFinite(pContent->rotation(r, c, 0));
                    // Only what differs from the style becomes an override.
                    const double h = pContent->textHeight(r, c, 0);
                    if (std::isfinite(h) && h > 1e-10 && (!pStyle || std::fabs(h - pStyle->textHeight(rowType)) > 1e-10))
                        cell.setOverride(135, WzTableOverrideValue::ofDouble(h));
                    const WzDbObjectId textStyle = pContent->textStyle(r, c, 0);
                    if (!textStyle.isNull() && (!pStyle || textStyle != pStyle->textStyle(rowType)))
                        cell.setOverride(134, WzTableOverrideValue::ofId(textStyle));
                }
            }
            const std::uint32_t alignment = pContent->alignment(r, c);
            if (alignment >= 1 && alignment <= 9 && (!pStyle || alignment != pStyle->alignment(rowType)))
                cell.setOverride(130, WzTableOverrideValue::ofInt16(std::int16_t(alignment)));
        }
    }
    // The override words follow the overrides the cells now hold.
    for (std::int32_t r = 0; r < numRows; ++r)
        for (std::int32_t c = 0; c < numColumns; ++c) legacyCells[std::uint32_t(r)][std::uint32_t(c)].rebuildOverrideFlags();
    // Merged ranges: the top-left cell spans the range, the others are covered.
    for (std::int32_t r = 0; r < numRows; ++r)
        for (std::int32_t c = 0; c < numColumns; ++c)
        {
            if (!pContent->isMerged(r, c)) continue;
            const WzCellRange range = pContent->mergeRange(r, c);
            if (range.m_minRow != r || range.m_minColumn != c) continue;
            const std::int32_t lastRow = std::min(range.m_maxRow, numRows - 1);
            const std::int32_t lastColumn = std::min(range.m_maxColumn, numColumns - 1);
            if (lastRow < r || lastColumn < c || legacyCells[std::uint32_t(r)][std::uint32_t(c)].isMerged) continue;
            WzTableLegacyCell& anchor = legacyCells[std::uint32_t(r)][std::uint32_t(c)];
            anchor.mergedHeight = lastRow - r + 1;
            anchor.mergedWidth = lastColumn - c + 1;
            for (std::int32_t i = r; i <= lastRow; ++i)
                for (std::int32_t j = c; j <= lastColumn; ++j)
                {
                    if (i == r && j == c) continue;
                    WzTableLegacyCell& covered = legacyCells[std::uint32_t(i)][std::uint32_t(j)];
                    covered.isMerged = true;
                    covered.mergedHeight = covered.mergedWidth = 1;
                }
        }
}

void WzDbTableImpl::syncAfterLoad(int format, int version)
{
    // Only the newer DWG layout leaves the inline records without cells;
    // the older layouts and DXF carry them as read.
    if (format != 0 || !since(version, WzDwgVersion::R2010) || !content) return;
    updateLegacyCellsFromContent(false);
}

void WzDbTableImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbBlockReferenceImpl::restoreAfterLoad(pObject, format, version);
    try
    {
        syncAfterLoad(format, version);
    }
    catch (const WzError& error)
    {
        // A content that does not convert leaves the records as read.
        if (m_pDatabase)
            if (WzDbHostAppServices* pServices = m_pDatabase->appServices()) pServices->warning(error.code());
    }
}

void wzSyncTablesAfterLoad(WzDbDatabase* pDb, bool fromDxf)
{
    // Only the newer DWG layout files tables without their inline records.
    if (!pDb || fromDxf || !since(pDb->sourceFileVersion(), WzDwgVersion::R2010)) return;
    WzDbObjectPtr pObject;
    if (pDb->blockTableId().openObject(pObject, WzDb::kForRead, false) != eOk) return;
    const auto* pBlocks = dynamic_cast<WzDbBlockTable*>(pObject.get());
    if (!pBlocks) return;
    for (WzDbSymbolTableIteratorPtr it = pBlocks->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pRecord;
        if (it->getRecordId().openObject(pRecord, WzDb::kForRead, false) != eOk) continue;
        const auto* pBlock = dynamic_cast<WzDbBlockTableRecord*>(pRecord.get());
        if (!pBlock) continue;
        for (WzDbObjectIteratorPtr e = pBlock->newIterator(); !e->done(); e->step())
        {
            WzDbObjectPtr pEntity;
            if (e->objectId().openObject(pEntity, WzDb::kForRead, false) != eOk) continue;
            if (!wzCachedDynamicCast<WzDbTable>(pEntity.get())) continue;
            try
            {
                static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pEntity.get()))->syncAfterLoad(0, pDb->sourceFileVersion());
            }
            catch (const WzError& error)
            {
                if (WzDbHostAppServices* pServices = pDb->appServices()) pServices->warning(error.code());
            }
        }
    }
}
