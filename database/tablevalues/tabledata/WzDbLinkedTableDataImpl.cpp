/*
 * Holds the grid behind a table data object and answers addresses into it. Rows own their cells,
 * while columns have records of their own, so a column's width and format live apart from its
 * cells. The const and writable lookups share one address scheme, and the format and grid format
 * lookups are built on the row, column and cell lookups. The pointers they return lead into the
 * record's arrays and should not be kept across a change of those arrays. After a read, the shape
 * pass brings column records and row lengths to one width.
 */
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"

#include <algorithm>

#include "database/filing/WzDbFiler.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"

WzDbLinkedTableDataImpl::WzDbLinkedTableDataImpl()
{
    // The column list gets length 1 along with the cell list, so numColumns(), which counts the
    // cells of row 0, agrees with m_columns from the start.
    m_rows.setLogicalLength(1);
    m_rows[0].m_cells.setLogicalLength(1);
    m_columns.setLogicalLength(1);
}

// Searches from the front, so the first of several items with an equal key wins; an empty array or
// an unknown key gives -1.
int findCustomDataItem(const WzCustomDataItemArray& items, const WzString& key)
{
    for (std::uint32_t i = 0; i < items.length(); ++i)
        if (items[i].m_key == key) return int(i);
    return -1;
}

namespace
{
// -1 answers "none"; an index below it reaches the writable access, which
// refuses it as the arrays do.
void ltdRequireIndex(std::int32_t index)
{
    // This has to run before an index is cast to std::uint32_t: -2 would become 4294967294 and
    // pass for an index beyond the end, giving null instead of the error.
    if (index < -1) throw WzError_InvalidIndex();
}
} // namespace

// With 3 rows, 0 to 2 give a record, -1 and 3 give null, and -2 throws.
WzLinkedTableRow* WzDbLinkedTableDataImpl::rowAt(std::int32_t row)
{
    ltdRequireIndex(row);
    if (row == -1 || std::uint32_t(row) >= m_rows.length()) return nullptr;
    return &m_rows[std::uint32_t(row)];
}

WzLinkedTableColumn* WzDbLinkedTableDataImpl::columnAt(std::int32_t column)
{
    ltdRequireIndex(column);
    // The limit is the number of column records, not numColumns(); the two can differ until
    // makeRectangular has run.
    if (column == -1 || std::uint32_t(column) >= m_columns.length()) return nullptr;
    return &m_columns[std::uint32_t(column)];
}

WzLinkedTableCell* WzDbLinkedTableDataImpl::cellAt(std::int32_t row, std::int32_t column)
{
    // The column is checked before the row is looked up, so column -2 throws even when the row
    // does not exist.
    ltdRequireIndex(column);
    WzLinkedTableRow* pRow = rowAt(row);
    // Each row is measured by its own cell count, so a short row gives null where a longer one has
    // a cell.
    if (!pRow || column == -1 || std::uint32_t(column) >= pRow->m_cells.length()) return nullptr;
    return &pRow->m_cells[std::uint32_t(column)];
}

const WzLinkedTableRow* WzDbLinkedTableDataImpl::rowAt(std::int32_t row) const
{
    ltdRequireIndex(row);
    if (row == -1 || std::uint32_t(row) >= m_rows.length()) return nullptr;
    return &m_rows[std::uint32_t(row)];
}

const WzLinkedTableColumn* WzDbLinkedTableDataImpl::columnAt(std::int32_t column) const
{
    ltdRequireIndex(column);
    if (column == -1 || std::uint32_t(column) >= m_columns.length()) return nullptr;
    return &m_columns[std::uint32_t(column)];
}

const WzLinkedTableCell* WzDbLinkedTableDataImpl::cellAt(std::int32_t row, std::int32_t column) const
{
    ltdRequireIndex(column);
    const WzLinkedTableRow* pRow = rowAt(row);
    if (!pRow || column == -1 || std::uint32_t(column) >= pRow->m_cells.length()) return nullptr;
    return &pRow->m_cells[std::uint32_t(column)];
}

const WzTableFormat* WzDbLinkedTableDataImpl::formatAt(std::int32_t row, std::int32_t column,
                                                       std::int32_t content) const
{
    if (row == -1 && column == -1) return &m_tableFormat;
    if (column == -1)
    {
        const WzLinkedTableRow* pRow = rowAt(row);
        return pRow ? &pRow->m_format : nullptr;
    }
    if (row == -1)
    {
        ltdRequireIndex(column);
        // Column records beyond the cells of row 0 do not count here: with 3 records and 2 cells
        // in row 0, column 2 gives null although columnAt(2) finds a record.
        if (column >= numColumns()) return nullptr;
        const WzLinkedTableColumn* pColumn = columnAt(column);
        return pColumn ? &pColumn->m_format : nullptr;
    }
    const WzLinkedTableCell* pCell = cellAt(row, column);
    if (!pCell) return nullptr;
    // A content index out of range falls back to the cell's format instead of null: with 2
    // contents, 1 gives the second content's format, 2 and -1 the cell's.
    if (content >= 0 && std::uint32_t(content) < pCell->m_contents.length())
        return &pCell->m_contents[std::uint32_t(content)].format();
    return &pCell->format();
}

// Resolves addresses in the same order as formatAt. Use that one for mere reading, since a cell or
// content format stops being shared here even if the caller then changes nothing.
WzTableFormat* WzDbLinkedTableDataImpl::formatForWriteAt(std::int32_t row, std::int32_t column, std::int32_t content)
{
    if (row == -1 && column == -1) return &m_tableFormat;
    if (column == -1)
    {
        WzLinkedTableRow* pRow = rowAt(row);
        return pRow ? &pRow->m_format : nullptr;
    }
    if (row == -1)
    {
        ltdRequireIndex(column);
        if (column >= numColumns()) return nullptr;
        WzLinkedTableColumn* pColumn = columnAt(column);
        return pColumn ? &pColumn->m_format : nullptr;
    }
    WzLinkedTableCell* pCell = cellAt(row, column);
    if (!pCell) return nullptr;
    if (content >= 0 && std::uint32_t(content) < pCell->m_contents.length())
        return &pCell->m_contents[std::uint32_t(content)].formatForWrite();
    return &pCell->formatForWrite();
}

const WzGridFormat* WzDbLinkedTableDataImpl::gridFormatAt(std::int32_t row, std::int32_t column,
                                                          std::uint32_t edge) const
{
    // The -1 selects the cell's own format, so grid formats of single contents are not reached
    // this way.
    const WzTableFormat* pFormat = formatAt(row, column, -1);
    return pFormat ? pFormat->findGridFormat(edge) : nullptr;
}

WzGridFormat* WzDbLinkedTableDataImpl::gridFormatForWriteAt(std::int32_t row, std::int32_t column,
                                                            std::uint32_t edge)
{
    WzTableFormat* pFormat = formatForWriteAt(row, column, -1);
    return pFormat ? pFormat->findGridFormat(edge) : nullptr;
}

// Ranges are tried in stored order and the first one containing the address decides. Their bounds
// are inclusive: in a grid of 4 rows a range ending at row 3 fits, one ending at row 4 does not. A
// default WzCellRange stands for no range.
WzCellRange WzDbLinkedTableDataImpl::findMergedRange(std::int32_t row, std::int32_t column) const
{
    for (const WzCellRange& range : m_mergedRanges)
    {
        if (!range.contains(row, column)) continue;
        // A range reaching past the grid answers no range, and no later one
        // is looked at.
        if (range.m_maxRow >= numRows() || range.m_maxColumn >= numColumns()) return WzCellRange();
        return range;
    }
    return WzCellRange();
}

// Does not compare the range with the grid size, so it can answer true for a cell for which
// findMergedRange gives no range.
bool WzDbLinkedTableDataImpl::isInMergedRange(std::int32_t row, std::int32_t column) const
{
    for (const WzCellRange& range : m_mergedRanges)
        if (range.contains(row, column)) return true;
    return false;
}

void WzDbLinkedTableDataImpl::removeMergedRange(const WzCellRange& range)
{
    // Counting down keeps the indexes still to be visited valid after removeAt, and testing i > 0
    // lets the unsigned counter end cleanly on an empty array.
    for (std::uint32_t i = m_mergedRanges.length(); i > 0; --i)
    {
        const WzCellRange& r = m_mergedRanges[i - 1];
        // For a given range of columns 0 to 1, stored ranges 0 to 1 and 0 to 3 over the same rows
        // both go, while 0 to 0 stays.
        if (r.m_minRow == range.m_minRow && r.m_maxRow == range.m_maxRow && r.m_minColumn == range.m_minColumn &&
            r.m_maxColumn >= range.m_maxColumn)
            m_mergedRanges.removeAt(i - 1);
    }
}

// Only ever adds. With 2 column records and rows of 3 and 1 cells the width is 3, so one column
// record and two cells are added.
bool WzDbLinkedTableDataImpl::makeRectangular()
{
    std::uint32_t width = m_columns.length();
    for (const WzLinkedTableRow& row : m_rows) width = std::max(width, row.m_cells.length());
    bool added = false;
    if (m_columns.length() < width)
    {
        m_columns.setLogicalLength(width);
        added = true;
    }
    for (std::uint32_t r = 0; r < m_rows.length(); ++r)
    {
        if (m_rows[r].m_cells.length() >= width) continue;
        m_rows[r].m_cells.setLogicalLength(width);
        added = true;
    }
    return added;
}

void WzDbLinkedTableDataImpl::collectFieldIds()
{
    // Emptied first so that repeated calls do not pile up ids. Nothing filters duplicates: an id
    // held by two field contents is listed twice.
    m_fieldIds.setLogicalLength(0);
    for (const WzLinkedTableRow& row : m_rows)
        for (const WzLinkedTableCell& cell : row.m_cells)
            for (const WzCellContent& content : cell.m_contents)
                if (content.m_contentType == WzCellContent::kField) m_fieldIds.append(content.m_objectId);
}

void WzDbLinkedTableDataImpl::makeRectangularAfterRead(const WzDbFiler* pFiler)
{
    // The grid is completed whatever the filer is; a null filer, database or service object only
    // suppresses the warning.
    if (!makeRectangular()) return;
    const WzDbDatabase* pDb = pFiler ? pFiler->database() : nullptr;
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr)
        pServices->warning(nullptr, WzString(u"Table data: rows of unequal length were completed with empty cells"));
}
