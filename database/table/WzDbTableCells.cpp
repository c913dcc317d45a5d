// The cell interface of a table: formats and contents of one cell (or of a
// row, a column or the table, addressed with -1), forwarded to the table
// content that resolves them. Edits mark the inline records as behind the
// content, so that the close step rebuilds them before it regenerates the
// block.

#include <cmath>
#include <cstdint>

#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableCellAccess.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/WzValue.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzCharMapper.h"
#include "runtime/values/WzCmColor.h"

namespace table_cells_detail
{
constexpr double kQuarterTurn = 1.5707963267948966;
constexpr double kHalfTurn = 3.141592653589793;
constexpr double kThreeQuarterTurns = 4.71238898038469;

const WzDbTableContent* readCells(const WzDbTable* pTable) { return wzTableCellsToRead(pTable); }
WzDbTableContent* writeCells(WzDbTable* pTable) { return wzTableCellsToWrite(pTable); }

// The content's grid lines of an older edge mask: top, bottom and left keep
// their bits, the right edge is grid line 32.
std::uint32_t gridLinesOfEdges(WzCellEdgeMask edges)
{
    return (std::uint32_t(edges) & 13u) | ((std::uint32_t(edges) & 2u) != 0 ? 32u : 0u);
}

} // namespace table_cells_detail


std::uint32_t WzDbTable::alignment(std::int32_t row, std::int32_t column) const
{
    return table_cells_detail::readCells(this)->alignment(row, column);
}

void WzDbTable::setAlignment(std::int32_t row, std::int32_t column, std::uint32_t alignment)
{
    table_cells_detail::writeCells(this)->setAlignment(row, column, alignment);
}

bool WzDbTable::isBackgroundColorNone(std::int32_t row, std::int32_t column) const
{
    return table_cells_detail::readCells(this)->backgroundColor(row, column).colorMethod() == WzCmEntityColor::kNone;
}

void WzDbTable::setBackgroundColorNone(std::int32_t row, std::int32_t column, bool none)
{
    WzDbTableContent* pContent = table_cells_detail::writeCells(this);
    WzCmColor c = pContent->backgroundColor(row, column);
    if (none)
        c.setColorMethod(WzCmEntityColor::kNone);
    else
        c.setColorIndex(c.colorMethod() == WzCmEntityColor::kNone ? 0 : c.colorIndex());
    pContent->setBackgroundColor(row, column, c);
}

WzCmColor WzDbTable::backgroundColor(std::int32_t row, std::int32_t column) const
{
    return table_cells_detail::readCells(this)->backgroundColor(row, column);
}

void WzDbTable::setBackgroundColor(std::int32_t row, std::int32_t column, const WzCmColor& color)
{
    table_cells_detail::writeCells(this)->setBackgroundColor(row, column, color);
}

WzCmColor WzDbTable::contentColor(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    return table_cells_detail::readCells(this)->contentColor(row, column, content);
}

void WzDbTable::setContentColor(std::int32_t row, std::int32_t column, const WzCmColor& color)
{
    table_cells_detail::writeCells(this)->setContentColor(row, column, color);
}

WzDbObjectId WzDbTable::textStyle(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    return table_cells_detail::readCells(this)->textStyle(row, column, content);
}

void WzDbTable::setTextStyle(std::int32_t row, std::int32_t column, const WzDbObjectId& id)
{
    table_cells_detail::writeCells(this)->setTextStyle(row, column, id);
}

double WzDbTable::textHeight(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    return table_cells_detail::readCells(this)->textHeight(row, column, content);
}

void WzDbTable::setTextHeight(std::int32_t row, std::int32_t column, double height)
{
    table_cells_detail::writeCells(this)->setTextHeight(row, column, height);
}

double WzDbTable::rotation(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    return table_cells_detail::readCells(this)->rotation(row, column, content);
}

std::int32_t WzDbTable::textRotation(std::int32_t row, std::int32_t column) const
{
    const double a = table_cells_detail::readCells(this)->rotation(row, column);
    const auto near = [a](double b) { return std::fabs(a - b) <= 1e-10; };
    if (near(table_cells_detail::kQuarterTurn)) return 1;
    if (near(table_cells_detail::kHalfTurn) || near(-table_cells_detail::kHalfTurn)) return 2;
    if (near(table_cells_detail::kThreeQuarterTurns)) return 3;
    return 0;
}

void WzDbTable::setTextRotation(std::int32_t row, std::int32_t column, std::int32_t quarterTurns)
{
    WzDbTableContent* pContent = table_cells_detail::writeCells(this);
    const double angle = quarterTurns == 1   ? table_cells_detail::kQuarterTurn
                         : quarterTurns == 2 ? table_cells_detail::kHalfTurn
                         : quarterTurns == 3 ? table_cells_detail::kThreeQuarterTurns
                                             : 0.0;
    pContent->setRotation(row, column, angle);
}

std::int32_t WzDbTable::gridLineWeight(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const
{
    return table_cells_detail::readCells(this)->gridLineWeight(row, column, gridLineType);
}

void WzDbTable::setGridLineWeight(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                  std::int32_t lineWeight)
{
    table_cells_detail::writeCells(this)->setGridLineWeight(row, column, gridLineTypes, lineWeight);
}

WzCmColor WzDbTable::gridColor(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const
{
    return table_cells_detail::readCells(this)->gridColor(row, column, gridLineType);
}

void WzDbTable::setGridColor(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                             const WzCmColor& color)
{
    table_cells_detail::writeCells(this)->setGridColor(row, column, gridLineTypes, color);
}

std::int32_t WzDbTable::gridVisibility(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const
{
    return table_cells_detail::readCells(this)->gridVisibility(row, column, gridLineType);
}

void WzDbTable::setGridVisibility(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                                  std::int32_t visibility)
{
    table_cells_detail::writeCells(this)->setGridVisibility(row, column, gridLineTypes, visibility);
}

std::int32_t WzDbTable::cellType(std::int32_t row, std::int32_t column) const
{
    const WzDbTableContent* pContent = table_cells_detail::readCells(this);
    const std::int32_t n = pContent->numContents(row, column);
    if (n == 0) return 1;
    if (n > 1) return 3;
    switch (pContent->contentType(row, column, 0))
    {
        case 1:
        case 2: return 1;
        case 4: return 2;
        default: return 0;
    }
}

void WzDbTable::deleteCellContent(std::int32_t row, std::int32_t column)
{
    table_cells_detail::writeCells(this)->deleteContents(row, column);
}

void WzDbTable::setTextString(std::int32_t row, std::int32_t column, const WzString& text)
{
    WzDbTableContent* pContent = table_cells_detail::writeCells(this);
    if (pContent->numContents(row, column) == 0) pContent->createContent(row, column, -1);
    // Only an upper-case escape somewhere asks for decoding; a text whose
    // escapes are all lower-case is kept as typed.
    const WzString stored = text.find(u"\\U+") >= 0 ? WzCharMapper::decodeUnicodeEscapes(text) : text;
    pContent->setValue(row, column, 0, WzValue(stored));
}

bool WzDbTable::isContentEditable(std::int32_t row, std::int32_t column) const
{
    return table_cells_detail::readCells(this)->isContentEditable(row, column);
}

std::int32_t WzDbTable::cellState(std::int32_t row, std::int32_t column) const
{
    return table_cells_detail::readCells(this)->cellState(row, column);
}

std::int32_t WzDbTable::numContents(std::int32_t row, std::int32_t column) const
{
    return table_cells_detail::readCells(this)->numContents(row, column);
}

WzValue WzDbTable::value(std::int32_t row, std::int32_t column, std::int32_t content) const
{
    return table_cells_detail::readCells(this)->value(row, column, content);
}

WzString WzDbTable::cellStyle(std::int32_t row, std::int32_t column) const
{
    return table_cells_detail::readCells(this)->cellStyle(row, column);
}

std::uint32_t WzDbTable::gridOverrideFlags(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const
{
    const WzDbTableContent* pContent = table_cells_detail::readCells(this);
    auto* pImpl = WzDbLinkedTableDataImpl::of(const_cast<WzDbTableContent*>(pContent));
    const WzGridFormat* g = pImpl->gridFormatAt(row, column, gridLineType);
    return g && g->m_present ? g->m_overrideFlags : 0u;
}

std::int32_t WzDbTable::gridLineWeight(std::int32_t row, std::int32_t column, WzCellEdgeMask edges) const
{
    return gridLineWeight(row, column, table_cells_detail::gridLinesOfEdges(edges));
}

void WzDbTable::setGridLineWeight(std::int32_t row, std::int32_t column, WzCellEdgeMask edges,
                                  std::int32_t lineWeight)
{
    setGridLineWeight(row, column, table_cells_detail::gridLinesOfEdges(edges), lineWeight);
}

WzCmColor WzDbTable::gridColor(std::int32_t row, std::int32_t column, WzCellEdgeMask edges) const
{
    return gridColor(row, column, table_cells_detail::gridLinesOfEdges(edges));
}

void WzDbTable::setGridColor(std::int32_t row, std::int32_t column, WzCellEdgeMask edges, const WzCmColor& color)
{
    setGridColor(row, column, table_cells_detail::gridLinesOfEdges(edges), color);
}

std::int32_t WzDbTable::gridVisibility(std::int32_t row, std::int32_t column, WzCellEdgeMask edges) const
{
    return gridVisibility(row, column, table_cells_detail::gridLinesOfEdges(edges));
}

void WzDbTable::setGridVisibility(std::int32_t row, std::int32_t column, WzCellEdgeMask edges,
                                  std::int32_t visibility)
{
    setGridVisibility(row, column, table_cells_detail::gridLinesOfEdges(edges), visibility);
}

bool WzDbTable::getCellOverrides(std::int32_t row, std::int32_t column, WzArray<std::uint32_t>& keys) const
{
    const WzDbTableContent* pContent = table_cells_detail::readCells(this);
    auto* pImpl = WzDbLinkedTableDataImpl::of(const_cast<WzDbTableContent*>(pContent));
    const WzTableFormat* pCell = pImpl->formatAt(row, column, -1);
    if (!pCell || row < 0 || column < 0) throw WzError(eInvalidInput);
    // The content keeps a cell's fill on the cell's format and its text
    // formats on its first content's: both count as the cell's own.
    const std::uint32_t f = pCell->m_overrideFlags | pImpl->formatAt(row, column, 0)->m_overrideFlags;
    const struct
    {
        std::uint32_t bit, key;
    } formats[] = {{0x10, 130}, {0x200, 132}, {0x20, 133}, {0x40, 134}, {0x80, 135}};
    for (const auto& k : formats)
        if ((f & k.bit) != 0) keys.append(k.key);
    const std::uint32_t edges[] = {1, 32, 4, 8};
    for (std::uint32_t e = 0; e < 4; ++e)
    {
        const std::uint32_t g = gridOverrideFlags(row, column, edges[e]);
        if ((g & 0x8) != 0) keys.append(136 + e);
        if ((g & 0x2) != 0) keys.append(140 + e);
        if ((g & 0x10) != 0) keys.append(144 + e);
    }
    return !keys.isEmpty();
}

void WzDbTableImpl::applyNewTableCellStyles(WzDbTable* pTable)
{
    if (!content) return;
    const std::int32_t n = pTable->numColumns();
    std::int32_t i = 0;
    while (i < n && !pTable->isMergedCell(0, i) && (i == 0 || content->numContents(0, i) == 0)) ++i;
    if (i == n && n > 0 && pTable->numRows() > 0) pTable->mergeCells(0, 0, 0, n - 1);
    const std::int32_t rows = content->numRows();
    if (rows > 0) content->setCellStyle(0, -1, WzString(u"_TITLE"));
    if (rows > 1) content->setCellStyle(1, -1, WzString(u"_HEADER"));
    for (std::int32_t r = 2; r < rows; ++r) content->setCellStyle(r, -1, WzString(u"_DATA"));
    legacyCellsBehindContent = true;
}

void WzDbTable::copyContentFrom(const WzDbLinkedTableData* pSource, std::uint32_t options)
{
    table_cells_detail::writeCells(this)->copyFrom(pSource, options);
    static_cast<WzDbTableImpl*>(WzDbObjectImpl::getImpl(this))->stateFlags &= std::uint8_t(~0x2);
}
