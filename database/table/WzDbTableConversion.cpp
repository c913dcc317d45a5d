// The table's two copies of its cells kept in agreement after loading: a
// table of the newer DWG layout files only its content, and its inline cell
// records (which the generated block, the older layouts and DXF use) are
// rebuilt from that content.

#include <algorithm>
#include <cmath>
#include <vector>

#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/scene/WzDbTableStyle.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableCellLook.h"
#include "database/table/WzTableLayout.h"
#include "database/table/WzTableMultipleContents.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/text/WzDbAttribute.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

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


// The row type of row r of the rebuilt records: title, header, then data.
std::uint32_t convertedRowType(std::int32_t r, bool titleSuppressed, bool headerSuppressed)
{
    std::int32_t next = 0;
    if (!titleSuppressed && r == next++) return 2u;
    if (!headerSuppressed && r == next) return 4u;
    return 1u;
}
// The grid-line kind an edge of an inline cell shows by its row type (edges
// 1 top, 2 right, 4 bottom, 8 left; kinds 1 top, 2 inside horizontal, 4
// bottom, 8 left, 16 inside vertical, 32 right).
std::uint32_t legacyEdgeKind(const WzTableLegacyCell& cell, std::int32_t r, std::int32_t c, std::int32_t edge,
                             std::int32_t rows, std::int32_t columns, std::int32_t firstDataRow,
                             const std::vector<std::uint32_t>& rowTypes)
{
    const bool spanned = cell.mergedHeight > 1 || cell.mergedWidth > 1;
    switch (edge)
    {
    case 1: return rowTypes[std::size_t(r)] == 1u && r != firstDataRow ? 2u : 1u;
    case 2: return c == columns - 1 || (spanned && c + cell.mergedWidth - 1 >= columns - 1) ? 32u : 16u;
    case 4:
    {
        const std::int64_t last = spanned ? std::min<std::int64_t>(std::int64_t(r) + cell.mergedHeight - 1, rows - 1) : r;
        return rowTypes[std::size_t(last)] == 1u && r != rows - 1 && last != rows - 1 ? 2u : 4u;
    }
    case 8: return c > 0 ? 16u : 8u;
    default: return 1u;
    }
}
// The block of a block content in an older cell record: its id, scale,
// rotation and auto-fit flag, and the content's text for every attribute
// definition of the block that is not constant, in the block's order. A
// block that does not open (a damaged file) leaves the cell without
// attribute texts rather than the table without its older records.
void legacyBlockCellOf(const WzDbTableContent* pContent, std::int32_t r, std::int32_t c, WzTableLegacyCell& cell)
{
    const WzDbObjectId block = pContent->blockTableRecordId(r, c, 0);
    cell.cellType = 2;
    cell.contentId = block;
    cell.isAutoFit = pContent->contentOption(r, c, 0);
    cell.blockScale = tableConvertedFinite(pContent->scale(r, c, 0));
    cell.rotation = tableConvertedFinite(pContent->rotation(r, c, 0));
    cell.attributeValues.clear();
    WzDbObjectPtr pObject;
    if (block.openObject(pObject, WzDb::kForRead, false) != eOk) return;
    const auto* pBlock = dynamic_cast<const WzDbBlockTableRecord*>(pObject.get());
    if (!pBlock || !pBlock->hasAttributeDefinitions()) return;
    std::int16_t index = 0;
    for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
    {
        WzDbObjectPtr pEntity;
        if (it->objectId().openObject(pEntity, WzDb::kForRead, false) != eOk) continue;
        const auto* pDefinition = dynamic_cast<const WzDbAttributeDefinition*>(pEntity.get());
        if (!pDefinition || pDefinition->isConstant()) continue;
        WzTableAttributeValue value;
        value.attributeDefinitionId = it->objectId();
        value.index = ++index;
        value.text = pContent->blockAttributeValue(r, c, 0, it->objectId());
        cell.attributeValues.append(value);
    }
}

// An older block cell in the content: its block, auto-fit flag, rotation
// and attribute texts; a block that fits itself takes the scale that fits
// it into the cell's column and row, the others their stored scale (none
// stored: the content's own).
void contentBlockOf(const WzDbTable* pTable, WzDbTableContent* pContent, const WzTableLegacyCell& cell,
                    std::int32_t r, std::int32_t c, double columnWidth, double rowHeight)
{
    pContent->setBlockTableRecordId(r, c, 0, cell.contentId);
    pContent->setContentOption(r, c, cell.isAutoFit, 0);
    // Turned and with its texts before it is measured, as the cell shows it.
    pContent->setRotation(r, c, tableConvertedFinite(cell.rotation), 0);
    for (const WzTableAttributeValue& value : cell.attributeValues)
        if (!value.attributeDefinitionId.isNull())
            pContent->setBlockAttributeValue(r, c, 0, value.attributeDefinitionId, value.text);
    if (cell.isAutoFit)
    {
        WzCellContentLayout measured;
        wzMeasureTableBlockCell(pTable, r, c, tableConvertedFinite(columnWidth), tableConvertedFinite(rowHeight),
                                measured);
        if (measured.valid && std::isfinite(measured.scale)) pContent->setScale(r, c, measured.scale, 0);
    }
    else if (std::isfinite(cell.blockScale) && std::fabs(cell.blockScale) > 1e-10)
        pContent->setScale(r, c, cell.blockScale, 0);
}
} // namespace

WzTableLegacyValue wzLegacyValueOf(const WzValue& v)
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

WzValue wzContentValueOf(const WzTableLegacyValue& v)
{
    WzValue out;
    switch (v.dataType)
    {
    case WzValue::kDataLong: out.setLong(v.longValue); break;
    case WzValue::kDataDouble: out.setDouble(v.doubleValue); break;
    case WzValue::kDataObjectId: out.setObjectId(v.id); break;
    default: out.setString(v.displayText()); break;
    }
    out.setUnitType(v.unitType);
    if (!v.format.isEmpty()) out.setFormatString(v.format);
    return out;
}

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
    // Flow and margins the content holds as its own; where it holds none
    // the older records keep what they have (a file may carry them there
    // only). Negative or non-finite margins of a damaged file are left out.
    if (pContent->hasOwnTableFlag()) setLegacyFlowDirection(pContent->tableFlag() ? 1 : 0);
    for (const std::uint32_t kind : {1u, 2u})
    {
        if (!pContent->hasOwnMargin(-1, -1, kind)) continue;
        const double m = pContent->margin(-1, -1, kind);
        if (!std::isfinite(m) || m < 0.0) continue;
        if (kind == 1u)
            setLegacyVertCellMargin(m);
        else
            setLegacyHorzCellMargin(m);
    }
    const WzTableOverride* pFlow = wzFindTableOverride(tableOverrides, 3);
    const std::int32_t flow = pFlow ? pFlow->value.i16 : pStyle ? pStyle->flowDirection() : 0;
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
                    if (v.isValid()) cell.value = wzLegacyValueOf(v);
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
                else if (type == WzCellContent::kBlock && !pContent->blockTableRecordId(r, c, 0).isNull())
                    legacyBlockCellOf(pContent, r, c, cell);
            }
            // Colours: an override only where the row type shows another.
            const std::int32_t typeOffset = rowType == 2u ? 0 : rowType == 4u ? 1 : 2;
            const auto tableValue = [&](std::int32_t firstKey) { return wzFindTableOverride(tableOverrides, firstKey + typeOffset); };
            if (pContent->numContents(r, c) > 0)
            {
                const WzCmColor color = pContent->contentColor(r, c, 0);
                const WzTableOverride* pRowColor = tableValue(12);
                const WzCmColor rowColor = pRowColor ? pRowColor->value.color : pStyle ? pStyle->color(rowType) : WzCmColor();
                if (!(color == rowColor)) cell.setOverride(133, WzTableOverrideValue::ofColor(color));
            }
            const WzCmColor fill = pContent->backgroundColor(r, c);
            const bool none = fill.isNone();
            const WzTableOverride* pRowNone = tableValue(9);
            const bool rowNone = pRowNone ? pRowNone->value.b : pStyle ? pStyle->isBackgroundNone(rowType) : true;
            if (none != rowNone) cell.setOverride(131, WzTableOverrideValue::ofBool(none));
            if (!none)
            {
                const WzTableOverride* pRowFill = tableValue(6);
                const WzCmColor rowFill = pRowFill ? pRowFill->value.color : pStyle ? pStyle->backgroundColor(rowType) : WzCmColor();
                if (!(fill == rowFill)) cell.setOverride(132, WzTableOverrideValue::ofColor(fill));
            }
            const std::uint32_t alignment = pContent->alignment(r, c);
            if (alignment >= 1 && alignment <= 9 && (!pStyle || alignment != pStyle->alignment(rowType)))
                cell.setOverride(130, WzTableOverrideValue::ofInt16(std::int16_t(alignment)));
        }
    }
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
    // Grid edges: a value the content gives that differs from what the row
    // type shows is stored on the cell, and the neighbour across the edge
    // leaves that edge to it.
    if (pStyle)
    {
        std::vector<std::uint32_t> rowTypes(static_cast<std::size_t>(numRows));
        for (std::int32_t r = 0; r < numRows; ++r) rowTypes[std::size_t(r)] = convertedRowType(r, titleSuppressed, headerSuppressed);
        const std::int32_t firstDataRow = (titleSuppressed ? 0 : 1) + (headerSuppressed ? 0 : 1);
        static const std::int32_t kEdges[4] = {1, 2, 4, 8};
        static const std::uint32_t kContentKinds[4] = {1u, 32u, 4u, 8u};
        for (std::int32_t r = 0; r < numRows; ++r)
            for (std::int32_t c = 0; c < numColumns; ++c)
                for (std::int32_t k = 0; k < 4; ++k)
                {
                    WzTableLegacyCell& cell = legacyCells[std::uint32_t(r)][std::uint32_t(c)];
                    const std::uint32_t kind = legacyEdgeKind(cell, r, c, kEdges[k], numRows, numColumns, firstDataRow, rowTypes);
                    const std::uint32_t rowType = rowTypes[std::size_t(r)];
                    const WzCmColor color = pContent->gridColor(r, c, kContentKinds[k]);
                    const std::int32_t weight = pContent->gridLineWeight(r, c, kContentKinds[k]);
                    const std::int32_t visibility = pContent->gridVisibility(r, c, kContentKinds[k]);
                    bool stored = false;
                    if (!(color == pStyle->gridColor(kind, rowType)))
                        cell.setOverride(136 + k, WzTableOverrideValue::ofColor(color)), stored = true;
                    if (weight != pStyle->gridLineWeight(kind, rowType))
                        cell.setOverride(140 + k, WzTableOverrideValue::ofInt16(std::int16_t(weight))), stored = true;
                    if (visibility != pStyle->gridVisibility(kind, rowType))
                        cell.setOverride(144 + k, WzTableOverrideValue::ofBool(visibility != 1)), stored = true;
                    if (!stored) continue;
                    cell.edgeFlags |= kEdges[k];
                    const std::int32_t nr = r + (k == 0 ? -1 : k == 2 ? 1 : 0);
                    const std::int32_t nc = c + (k == 1 ? 1 : k == 3 ? -1 : 0);
                    if (nr < 0 || nc < 0 || nr >= numRows || nc >= numColumns) continue;
                    WzTableLegacyCell& neighbour = legacyCells[std::uint32_t(nr)][std::uint32_t(nc)];
                    const std::int32_t opposite = kEdges[(k + 2) % 4];
                    neighbour.edgeFlags |= opposite;
                    neighbour.virtualEdgeFlags = std::uint8_t(neighbour.virtualEdgeFlags | opposite);
                }
    }
    // The override words follow the overrides the table and cells now hold.
    rebuildOverrideFlags();
}

void WzDbTableImpl::rebuildOverrideFlags()
{
    tableOverrideFlags = borderColorOverrideFlags = borderLineweightOverrideFlags = borderVisibilityOverrideFlags = 0;
    for (const WzTableOverride& o : tableOverrides)
    {
        const std::int32_t q = o.key;
        if (q >= 100 && q < 132)
            borderVisibilityOverrideFlags |= std::int32_t(1u << (q - 100));
        else if (q >= 70 && q < 100)
            borderLineweightOverrideFlags |= std::int32_t(1u << (q - 70));
        else if (q >= 1 && q < 40)
            tableOverrideFlags |= std::int32_t(1u << (q - 1));
        else if (q >= 40 && q < 70)
            borderColorOverrideFlags |= std::int32_t(1u << (q - 40));
    }
    syncSharedEdgeOverrideFlags();
    for (std::uint32_t r = 0; r < legacyCells.length(); ++r)
        for (std::uint32_t c = 0; c < legacyCells[r].length(); ++c)
            for (WzTableLegacyCell& cell = legacyCells[r][c]; const WzTableOverride& o : cell.overrides)
                if (o.key >= 130 && o.key <= 147) cell.overrideFlags |= std::int32_t(1) << (o.key - 130);
}

void WzDbTableImpl::syncSharedEdgeOverrideFlags()
{
    // Edges 1 top, 2 right, 4 bottom, 8 left; a shared edge keeps its
    // properties on the neighbour across it, under the opposite edge.
    static const std::int32_t kEdges[4] = {1, 2, 4, 8};
    for (std::uint32_t r = 0; r < legacyCells.length(); ++r)
        for (std::uint32_t c = 0; c < legacyCells[r].length(); ++c)
        {
            WzTableLegacyCell& cell = legacyCells[r][c];
            // The bits above the keys are the files' own.
            cell.overrideFlags &= ~0x3FFFF;
            for (std::int32_t k = 0; k < 4; ++k)
            {
                const std::int32_t e = kEdges[k];
                if ((cell.edgeFlags & e) == 0 || (cell.virtualEdgeFlags & e) == 0) continue;
                const std::int32_t dr = e == 1 ? -1 : e == 4 ? 1 : 0;
                const std::int32_t dc = e == 2 ? 1 : e == 8 ? -1 : 0;
                const std::int64_t nr = std::int64_t(r) + dr;
                const std::int64_t nc = std::int64_t(c) + dc;
                if (nr < 0 || nc < 0 || nr >= std::int64_t(legacyCells.length()) ||
                    nc >= std::int64_t(legacyCells[std::uint32_t(nr)].length()))
                    continue;
                const WzTableLegacyCell& neighbour = legacyCells[std::uint32_t(nr)][std::uint32_t(nc)];
                const std::int32_t opposite = (k + 2) % 4;
                for (const std::int32_t base : {136, 140, 144})
                    if (neighbour.hasOverride(base + opposite)) cell.overrideFlags |= std::int32_t(1) << (base + k - 130);
            }
        }
}

void WzDbTableImpl::updateContentFromLegacyCells(const WzDbTable* pTable)
{
    // A content made here holds nothing of the file yet: it takes the
    // records' margins whatever size it was made with.
    const bool made = !content;
    if (made) content = WzDbTableContent::createObject();
    WzDbTableContent* pContent = content.get();
    if (tableStyleId.isNull() && m_pDatabase) tableStyleId = m_pDatabase->currentTableStyleId();
    pContent->setTableStyleId(tableStyleId);
    // The look resolves each cell as the drawing shows it, over the records
    // the file holds (a claimed count past them sizes nothing).
    const WzTableCellLook look(pTable, this);
    const std::int32_t rows = look.rows();
    const std::int32_t columns = look.columns();
    if (rows <= 0 || columns <= 0) return;
    const WzSmartPtr<WzDbTableStyle> pStyle = conversionStyleOf(tableStyleId);
    const auto legacyDouble = [this](std::int32_t key, double styleValue) {
        const WzTableOverride* o = wzFindTableOverride(tableOverrides, key);
        return o ? o->value.d : styleValue;
    };
    // The content's flow and margins compare with its style: a style that
    // does not open (damaged file) leaves them to the older records.
    const bool styleOpens = pStyle || pContent->tableStyleId().isNull();
    const WzTableOverride* pFlow = wzFindTableOverride(tableOverrides, 3);
    if (styleOpens) pContent->setTableFlag((pFlow ? pFlow->value.i16 : pStyle ? pStyle->flowDirection() : 0) == 1);
    if (made || pContent->numRows() != rows || pContent->numColumns() != columns)
    {
        if (pContent->numRows() != rows || pContent->numColumns() != columns) pContent->setSize(rows, columns);
        // A sized content takes the records' margins where they differ.
        const double vertical = legacyDouble(5, pStyle ? pStyle->verticalMargin() : 0.06);
        const double horizontal = legacyDouble(4, pStyle ? pStyle->horizontalMargin() : 0.06);
        const auto differs = [pContent](std::uint32_t a, std::uint32_t b, double m) {
            return std::fabs(pContent->margin(-1, -1, a) - m) > 1e-10 || std::fabs(pContent->margin(-1, -1, b) - m) > 1e-10;
        };
        if (styleOpens && std::isfinite(vertical) && differs(1, 4, vertical)) pContent->setMargin(-1, -1, 1 | 4, vertical);
        if (styleOpens && std::isfinite(horizontal) && differs(2, 8, horizontal)) pContent->setMargin(-1, -1, 2 | 8, horizontal);
    }
    for (std::int32_t r = 0; r < rows; ++r)
        pContent->setRowHeight(r, std::uint32_t(r) < rowHeights.length() ? tableConvertedFinite(rowHeights[std::uint32_t(r)]) : 0.0);
    for (std::int32_t c = 0; c < columns; ++c)
        pContent->setColumnWidth(c, std::uint32_t(c) < columnWidths.length() ? tableConvertedFinite(columnWidths[std::uint32_t(c)]) : 0.0);
    for (std::int32_t r = 0; r < rows; ++r)
    {
        const std::uint32_t t = look.rowType(r);
        pContent->setCellStyle(r, -1, WzString(t == 1u ? u"_DATA" : t == 4u ? u"_HEADER" : u"_TITLE"));
    }
    static const std::uint32_t kEdges[4] = {1u, 32u, 4u, 8u};
    // One key string that every cell's item shares.
    const WzString checksumKey(u"ACAD_ROUNDTRIP_2008_CELL_CHECKSUM");
    // One value that every cell's checksum passes through: the item takes a
    // copy, and a double set again leaves nothing of the one before.
    WzValue sum;
    for (std::int32_t r = 0; r < rows; ++r)
    {
        // The style's alignment of the row's type, asked once a row.
        const std::uint32_t rowAlignment = pStyle ? pStyle->alignment(look.rowType(r)) : 0u;
        for (std::int32_t c = 0; c < columns; ++c)
        {
            const WzTableLegacyCell* pCell = look.cell(r, c);
            if (!pCell) continue;
            // A cell without a state (the rule on a read) has no lock to lift
            // for the edits and none to put back.
            const std::int32_t state = pContent->cellState(r, c);
            if (state != 0) pContent->setCellState(r, c, 0);
            const WzTableCellSpan& span = look.span(r, c);
            if (!span.covered)
            {
                double checksum = 0.0;
                if (pCell->cellType == 1)
                {
                    if (pContent->numContents(r, c) == 0) pContent->createContent(r, c, -1);
                    checksum = textChecksumWide(pCell->valueText());
                    if (pCell->value.dataType != 0 || !pCell->valueText().isEmpty())
                        pContent->setValue(r, c, 0, wzContentValueOf(pCell->value));
                    const WzDbObjectId textStyle = look.textStyle(r, c);
                    // A style the drawing does not hold (a damaged file) stays with
                    // the cell style.
                    if ((pCell->overrideFlags & 0x10) != 0 && textStyle.isValid()) pContent->setTextStyle(r, c, textStyle, 0);
                    if (const WzTableOverride* o = pCell->override_(135))
                        if (std::isfinite(o->value.d) && o->value.d > 1e-10) pContent->setTextHeight(r, c, o->value.d);
                }
                else if (pCell->cellType == 2)
                {
                    if (pContent->numContents(r, c) == 0) pContent->createContent(r, c, -1);
                    try
                    {
                        contentBlockOf(pTable, pContent, *pCell, r, c,
                                       std::uint32_t(c) < columnWidths.length() ? columnWidths[std::uint32_t(c)] : 0.0,
                                       std::uint32_t(r) < rowHeights.length() ? rowHeights[std::uint32_t(r)] : 0.0);
                    }
                    catch (const WzError& error)
                    {
                        // A block that does not open (a damaged file) costs
                        // the cell its block, not the table its content.
                        if (WzDbHostAppServices* pServices = m_pDatabase ? m_pDatabase->appServices() : nullptr)
                            pServices->warning(error.code(), m_id.stub());
                    }
                }
                const std::uint32_t alignment = std::uint32_t(look.alignment(r, c));
                if (alignment >= 1 && alignment <= 9 && (!pStyle || alignment != rowAlignment))
                    pContent->setAlignment(r, c, alignment);
                if (!look.backgroundNone(r, c) && (pCell->overrideFlags & 0x4) != 0)
                    pContent->setBackgroundColor(r, c, look.backgroundColor(r, c));
                if ((pCell->overrideFlags & 0x8) != 0) pContent->setContentColor(r, c, look.contentColor(r, c));
                sum.setDouble(checksum);
                pContent->setCustomDataValue(r, c, checksumKey, sum);
                // Only the edges the cell sets itself become the content's
                // own: the others follow the style there as they do here.
                for (const std::uint32_t e : kEdges)
                {
                    if (!look.hasEdgeOverride(r, c, e)) continue;
                    const WzTableGridLine line = look.outerLook(r, c, e);
                    pContent->setGridColor(r, c, e, line.color);
                    pContent->setGridLineWeight(r, c, e, line.lineWeight);
                    pContent->setGridVisibility(r, c, e, line.hidden ? 1 : 0);
                }
                if (span.rows > 1 || span.columns > 1)
                {
                    const WzCellRange range{r, c, r + span.rows - 1, c + span.columns - 1};
                    const WzCellRange current = pContent->mergeRange(r, c);
                    if (pContent->isMerged(r, c) && !(current == range)) pContent->unmerge(current);
                    if (!pContent->isMerged(r, c)) pContent->merge(range);
                }
            }
            if (state != 0) pContent->setCellState(r, c, state);
        }
    }
    ensureTableGeometry();
}

void WzDbTableImpl::syncAfterLoad(const WzDbTable* pTable, int format, int version)
{
    // The newer DWG layout files only the content; the older layouts and DXF
    // only the inline records, and the cell interface works on a content.
    if (format == 0 && since(version, WzDwgVersion::R2010))
    {
        if (content) updateLegacyCellsFromContent(false);
        return;
    }
    // Built once: the per-object load step and the whole-read step both
    // come here.
    if (hasCellContent()) return;
    try
    {
        updateContentFromLegacyCells(pTable);
    }
    catch (const WzError&)
    {
        // A half-built content would hide the records the table still
        // draws from; the cell interface then refuses as before.
        content = WzDbTableContentPtr();
        throw;
    }
}

void WzDbTableImpl::restoreAfterLoad(WzDbObject* pObject, int format, int version)
{
    WzDbBlockReferenceImpl::restoreAfterLoad(pObject, format, version);
    composeTableForLoad(static_cast<WzDbTable*>(pObject), format, version);
}

void wzQueueTableSync(WzDbTable* pTable, const WzDbFiler* pFiler)
{
    if (!pFiler || pFiler->kind() != WzDbFiler::FileFiler || !pFiler->controller()) return;
    WzDbDatabase* pDb = pTable->database();
    if (!pDb || pTable->objectId().isNull()) return;
    pDb->impl()->m_tablesToSync.append(pTable->objectId());
}

std::uint32_t wzSyncTablesAfterLoad(WzDbDatabase* pDb, bool fromDxf)
{
    // Every table gets both copies of its cells: the newer DWG layout files
    // only the content, the others only the inline records.
    if (!pDb) return 0;
    WzArray<WzDbObjectId> queued;
    std::swap(queued, pDb->impl()->m_tablesToSync);
    // Part of the read: the close step must not take the conversion for an
    // edit and regenerate the stored block.
    WzDbDatabaseImpl* pImpl = pDb->impl();
    const bool reading = pImpl->m_bReadingFile;
    pImpl->m_bReadingFile = true;
    std::uint32_t opened = 0;
    for (const WzDbObjectId& id : queued)
    {
        WzDbObjectPtr pEntity;
        if (id.openObject(pEntity, WzDb::kForWrite, false) != eOk) continue;
        auto* pTable = dynamic_cast<WzDbTable*>(pEntity.get());
        if (!pTable) continue;
        ++opened;
        static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(pEntity.get()))
            ->composeTableForLoad(pTable, fromDxf ? 1 : 0, pDb->sourceFileVersion());
    }
    pImpl->m_bReadingFile = reading;
    return opened;
}
