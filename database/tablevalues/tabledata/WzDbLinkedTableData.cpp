/*
 * Keeps a grid of rows, columns and cells with merged ranges, contents, custom data and data
 * links, and files it to DWG and DXF. The public methods work on the WzDbLinkedTableDataImpl that
 * ltdImplOf reaches. Inserting or deleting rows or columns changes the grid first and renumbers
 * the merged ranges afterwards, because the helpers for that read the new size. A data link sits
 * in one anchor cell with row and column counts, and covered cells are marked by a state bit, so
 * link queries search for the anchor first. Copying between tables combines resizing, cell copies
 * and merges under option bits.
 */
#include "database/tablevalues/tabledata/WzDbLinkedTableData.h"

#include <algorithm>
#include <limits>

#include "database/filing/WzDbFiler.h"
#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/registry/WzDbDatabase.h"
#include "database/tablevalues/tabledata/WzDbDataLink.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "runtime/errors/WzError.h"

WZ_DB_DEFINE_MEMBERS(WzDbLinkedTableData, WzDbLinkedData, AcDbLinkedTableData)
WZ_DB_DEFINE_CREATOR(AcDbLinkedTableData, &WzDbLinkedTableData::pseudoConstructor)

namespace
{
// Returns a writable impl even for a const object, so the const methods below have to keep from
// changing it themselves.
WzDbLinkedTableDataImpl* ltdImplOf(const WzDbObject* pObject) { return WzDbLinkedTableDataImpl::of(pObject); }

// One direction of the grid: rows (the range's row bounds run along it) or
// columns.
struct LtdAxis
{
    std::int32_t WzCellRange::*lo;
    std::int32_t WzCellRange::*hi;
    // The last index across the axis: a column for the row axis, a row for the column axis. The
    // insert scan uses it to step past a range it has already met.
    std::int32_t WzCellRange::*crossHi;
    bool rows;
};
// With these two constants one piece of code serves both directions: range.*axis.lo reads m_minRow
// through the row axis and m_minColumn through the column axis.
constexpr LtdAxis kLtdRowAxis{&WzCellRange::m_minRow, &WzCellRange::m_maxRow, &WzCellRange::m_maxColumn, true};
constexpr LtdAxis kLtdColumnAxis{&WzCellRange::m_minColumn, &WzCellRange::m_maxColumn, &WzCellRange::m_maxRow, false};

bool ltdFits32(std::int64_t v) noexcept
{
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

// Takes the range out and appends it changed by the deltas (in 64 bits); a
// range that would leave the 32-bit range stays out.
void ltdReplaceRange(WzDbLinkedTableDataImpl* pImpl, const WzCellRange& range, const LtdAxis& axis, std::int64_t loDelta,
                     std::int64_t hiDelta)
{
    // The old entry goes first, so the list never holds the range under both its old and its new
    // numbers.
    pImpl->removeMergedRange(range);
    const std::int64_t lo = std::int64_t(range.*axis.lo) + loDelta;
    const std::int64_t hi = std::int64_t(range.*axis.hi) + hiDelta;
    if (!ltdFits32(lo) || !ltdFits32(hi)) return;
    WzCellRange moved = range;
    moved.*axis.lo = std::int32_t(lo);
    moved.*axis.hi = std::int32_t(hi);
    pImpl->addMergedRange(moved);
}

// (along, cross) as (row, column) of the axis.
WzCellRange ltdFindRange(const WzDbLinkedTableDataImpl* pImpl, const LtdAxis& axis, std::int32_t along, std::int32_t cross)
{
    return axis.rows ? pImpl->findMergedRange(along, cross) : pImpl->findMergedRange(cross, along);
}

bool ltdInRange(const WzDbLinkedTableDataImpl* pImpl, const LtdAxis& axis, std::int32_t along, std::int32_t cross)
{
    return axis.rows ? pImpl->isInMergedRange(along, cross) : pImpl->isInMergedRange(cross, along);
}

// The ranges after `count` rows (columns) were inserted at `index`; the
// ranges still hold the numbers from before.
void ltdRangesAfterInsert(WzDbLinkedTableDataImpl* pImpl, const LtdAxis& axis, std::int32_t index, std::int32_t count)
{
    // Both sizes are those after the insertion, so the rows or columns must already be in the grid
    // when this runs. The old size is total - count.
    const std::int32_t crossCount = axis.rows ? pImpl->numColumns() : pImpl->numRows();
    const std::int32_t total = axis.rows ? pImpl->numRows() : pImpl->numColumns();
    if (index > 0)
    {
        // A range that starts just before the insertion grows over it.
        for (std::int64_t x = 0; x < crossCount;)
        {
            std::int64_t next = x + 1;
            if (ltdInRange(pImpl, axis, index, std::int32_t(x)))
            {
                const WzCellRange range = ltdFindRange(pImpl, axis, index, std::int32_t(x));
                // Only the far edge moves. With 2 rows inserted at 3, a range over rows 2 to 4
                // becomes 2 to 6.
                if (range.*axis.lo == index - 1) ltdReplaceRange(pImpl, range, axis, 0, count);
                // Steps past the whole width of the range. It still starts at index - 1 after
                // growing, so meeting it again in its next column would grow it a second time. The
                // max keeps the scan moving forward whatever range was found.
                next = std::max(next, std::int64_t(range.*axis.crossHi) + 1);
            }
            x = next;
        }
    }
    if (std::int64_t(total) < std::int64_t(index) + count) return;
    // From the far end, so that a moved range is not met again.
    for (std::int64_t a = std::int64_t(total) - count; a >= index; --a)
        for (std::int64_t x = crossCount; x >= 0; --x)
        {
            if (!ltdInRange(pImpl, axis, std::int32_t(a), std::int32_t(x))) continue;
            const WzCellRange range = ltdFindRange(pImpl, axis, std::int32_t(a), std::int32_t(x));
            // A range is moved only from the line it starts on, so one that spans several lines is
            // shifted once. With 2 rows inserted at 3, a range over rows 5 to 6 becomes 7 to 8,
            // and the scan goes on at row 4. An upward scan would meet it again at row 7.
            if (!range.isEmpty() && range.*axis.lo == a) ltdReplaceRange(pImpl, range, axis, count, count);
        }
}

void ltdRangesAfterDelete(WzDbLinkedTableDataImpl* pImpl, const LtdAxis& axis, std::int32_t index, std::int32_t count)
{
    // This is the size after the deletion, so the rows or columns must be gone from the grid
    // before the call, while the ranges still hold the old numbers.
    const std::int64_t newCount = axis.rows ? pImpl->numRows() : pImpl->numColumns();
    const std::int64_t end = std::int64_t(index) + count;
    WzArray<WzCellRange>& ranges = pImpl->m_mergedRanges;
    // Runs backwards because removeAt shifts the later entries down, and those have been handled
    // by then.
    for (std::uint32_t i = ranges.length(); i > 0; --i)
    {
        WzCellRange& range = ranges[i - 1];
        const std::int64_t lo = range.*axis.lo;
        const std::int64_t hi = range.*axis.hi;
        // The range ends before the deleted span, so its numbers stay valid.
        if (hi < index) continue;
        // The range starts behind the deleted span and moves as a whole. With rows 3 and 4
        // deleted, a range over rows 6 to 8 becomes 4 to 6.
        if (lo >= end)
        {
            range.*axis.lo = std::int32_t(lo - count);
            range.*axis.hi = std::int32_t(hi - count);
            continue;
        }
        if (lo >= newCount)
        {
            ranges.removeAt(i - 1);
            continue;
        }
        // A range that starts inside the deleted span starts where it was:
        // the cells after the span move up to index.
        const std::int64_t start = lo >= index ? std::int64_t(index) : lo;
        // The far edge loses the deleted lines but does not fall below index - 1, the last line
        // before the span. With 2 rows deleted at 3, a range over 2 to 6 becomes 2 to 4. With 3
        // rows deleted at 4, a range over 2 to 5 ends at 3, since 5 - 3 = 2 would cut off row 3 as
        // well.
        const std::int64_t shrunk = hi - count < index ? std::int64_t(index) - 1 : hi - count;
        // Nothing of the range is left. With 3 rows deleted at 2, a range over 3 to 4 gives start
        // 2 and shrunk 1, and is removed.
        if (shrunk < start)
            ranges.removeAt(i - 1);
        else
        {
            range.*axis.lo = std::int32_t(start);
            range.*axis.hi = std::int32_t(shrunk);
        }
    }
}

// The row gets its full number of cells at once, so that it matches the other rows of the grid.
// Row formats carry kind 2 and column formats kind 3, the same values that setSize puts on the
// records.
WzLinkedTableRow ltdNewRow(std::int32_t columns)
{
    WzLinkedTableRow row;
    row.m_format.m_kind = 2;
    row.m_cells.setLogicalLength(std::uint32_t(columns));
    return row;
}

WzLinkedTableColumn ltdNewColumn()
{
    WzLinkedTableColumn column;
    column.m_format.m_kind = 3;
    return column;
}

// The anchor of the link that covers the cell: (row, column) of a cell
// whose link state is set and whose linked range holds the cell.
bool ltdFindLinkAnchor(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column, std::int32_t& anchorRow,
                       std::int32_t& anchorColumn)
{
    const WzLinkedTableCell* pCell = pImpl->cellAt(row, column);
    // The state bit is a quick way out: without it the cell lies in no linked range and the search
    // is skipped.
    if (!pCell || (pCell->m_state & WzLinkedTableCell::kInLinkedRange) == 0) return false;
    // An anchor is the top left cell of its range, so only cells above and to the left can cover
    // this one. The search starts at the cell itself and takes the first anchor that fits, which
    // costs up to (row + 1) * (column + 1) lookups.
    for (std::int32_t r = row; r >= 0; --r)
        for (std::int32_t c = column; c >= 0; --c)
        {
            const WzLinkedTableCell* pAnchor = pImpl->cellAt(r, c);
            if (!pAnchor || pAnchor->m_linkState == 0) continue;
            // The counts run from the anchor, and the sums use 64 bits so that large counts do not
            // overflow. An anchor at (2, 1) with 3 rows and 2 columns covers (4, 2), as 4 < 5 and
            // 2 < 3, but not (5, 2).
            if (std::int64_t(row) < std::int64_t(r) + pAnchor->m_linkedRowCount &&
                std::int64_t(column) < std::int64_t(c) + pAnchor->m_linkedColumnCount)
            {
                anchorRow = r;
                anchorColumn = c;
                return true;
            }
        }
    return false;
}

// Takes the cell out of its link and lifts the content lock with it. The other state bits, the
// contents and m_linkOption stay as they are.
void ltdClearLink(WzLinkedTableCell& cell)
{
    cell.m_linkState = 0;
    cell.m_dataLinkId = WzDbObjectId();
    cell.m_linkedRowCount = 0;
    cell.m_linkedColumnCount = 0;
    cell.m_state &= ~(WzLinkedTableCell::kContentLocked | WzLinkedTableCell::kInLinkedRange);
}

// Copy options.
enum : std::uint32_t
{
    // Most bits here switch a part of the copy off, while resizing, row heights and column widths
    // have to be asked for. Options of 0 therefore copy contents, links, styles, formats, states
    // and merges into a target that is already large enough.
    kLtdCopyResize = 0x1,
    kLtdCopyNoContents = 0x2,
    kLtdCopyNoValues = 0x4,
    kLtdCopyNoFields = 0x8,
    kLtdCopyFieldsStrictly = 0x10,
    kLtdCopyNoBlocks = 0x20,
    kLtdCopyNoLinks = 0x40,
    kLtdCopyNoFormats = 0x200,
    kLtdCopyNoCellStyles = 0x400,
    kLtdCopyNoStates = 0x1000,
    kLtdCopyNoMerges = 0x10000,
    kLtdCopyRowHeights = 0x1000000,
    kLtdCopyColumnWidths = 0x2000000,
};

// Decides for one content whether it is copied. Options 0x8 alone drop just the field contents
// that have no object, while 0x18 drops every field content. A content of a type not listed is
// left out.
bool ltdCopiesContent(const WzCellContent& content, std::uint32_t options)
{
    switch (content.m_contentType)
    {
    case WzCellContent::kBlock: return (options & kLtdCopyNoBlocks) == 0;
    case WzCellContent::kValue: return (options & kLtdCopyNoValues) == 0;
    case WzCellContent::kField:
        // With 0x10 clear a field content with its object is copied anyway.
        return (options & kLtdCopyNoFields) == 0 ||
               ((options & kLtdCopyFieldsStrictly) == 0 && !content.m_objectId.isNull());
    default: return false;
    }
}
} // namespace

WzDbLinkedTableData::WzDbLinkedTableData(WzDbLinkedTableDataImpl* pImpl) noexcept : WzDbLinkedData(pImpl) {}

WzSmartPtr<WzDbLinkedTableData> WzDbLinkedTableData::createObject()
{
    return wzCreateObjectWithImpl<WzDbLinkedTableData, WzDbLinkedTableDataImpl>();
}

WzRxObjectPtr WzDbLinkedTableData::pseudoConstructor() { return WzRxObjectPtr(createObject()); }

// --- rows and columns --------------------------------------------------------------------

void WzDbLinkedTableData::setSize(std::int32_t rows, std::int32_t columns)
{
    // Zero is accepted for either number; only negative sizes are refused, before the object is
    // touched.
    if (rows < 0 || columns < 0) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    // Shrinking in either direction drops all merged ranges, even those that would still fit, so
    // none can point outside the new grid. Growing keeps them.
    if (rows < pImpl->numRows() || columns < pImpl->numColumns()) pImpl->m_mergedRanges.setLogicalLength(0);
    while (pImpl->m_columns.length() < std::uint32_t(columns)) pImpl->m_columns.append(ltdNewColumn());
    pImpl->m_columns.setLogicalLength(std::uint32_t(columns));
    // The records that were there before are stamped too, not only the new ones, so afterwards
    // every column has kind 3 and, below, every row kind 2.
    for (std::uint32_t c = 0; c < pImpl->m_columns.length(); ++c) pImpl->m_columns[c].m_format.m_kind = 3;
    pImpl->m_rows.setLogicalLength(std::uint32_t(rows));
    for (std::uint32_t r = 0; r < pImpl->m_rows.length(); ++r)
    {
        WzLinkedTableRow& row = pImpl->m_rows[r];
        // Each row is brought to the same number of cells, which keeps the grid rectangular.
        row.m_cells.setLogicalLength(std::uint32_t(columns));
        row.m_format.m_kind = 2;
    }
}

std::int32_t WzDbLinkedTableData::numRows() const
{
    requireReadOpen();
    return ltdImplOf(this)->numRows();
}

std::int32_t WzDbLinkedTableData::numColumns() const
{
    requireReadOpen();
    return ltdImplOf(this)->numColumns();
}

WzString WzDbLinkedTableData::columnName(std::int32_t column) const
{
    requireReadOpen();
    const WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    // An unknown column gives an empty string rather than an error.
    if (column < 0 || std::uint32_t(column) >= pImpl->m_columns.length()) return WzString();
    return pImpl->m_columns[std::uint32_t(column)].m_name;
}

void WzDbLinkedTableData::setColumnName(std::int32_t column, const WzString& name)
{
    requireWriteOpen(true, true);
    // A column without a record is ignored without an error.
    if (WzLinkedTableColumn* pColumn = column < 0 ? nullptr : ltdImplOf(this)->columnAt(column)) pColumn->m_name = name;
}

std::int32_t WzDbLinkedTableData::appendRows(std::int32_t count)
{
    if (count < 1) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    const std::int32_t first = pImpl->numRows();
    // The sum is made in 64 bits, as a 32-bit one could overflow before the comparison.
    if (std::int64_t(first) + count > std::numeric_limits<std::int32_t>::max()) throw WzError(eInvalidInput);
    const WzLinkedTableRow row = ltdNewRow(pImpl->numColumns());
    for (std::int32_t i = 0; i < count; ++i) pImpl->m_rows.append(row);
    return first;
}

std::int32_t WzDbLinkedTableData::insertRows(std::int32_t index, std::int32_t count)
{
    if (count < 1) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    // An index outside the grid, negative ones included, means append, so the result can differ
    // from the index passed in: inserting at 7 into 5 rows returns 5. Callers should go on with
    // the returned number.
    if (index < 0 || index >= pImpl->numRows()) return appendRows(count);
    if (std::int64_t(pImpl->numRows()) + count > std::numeric_limits<std::int32_t>::max()) throw WzError(eInvalidInput);
    const WzLinkedTableRow row = ltdNewRow(pImpl->numColumns());
    // Each copy goes in at the same index and pushes the earlier ones down. The order does not
    // matter, as the new rows are all alike.
    for (std::int32_t i = 0; i < count; ++i) pImpl->m_rows.insertAt(std::uint32_t(index), row);
    // Must follow the insertion, because the old row count is worked out from the new one.
    ltdRangesAfterInsert(pImpl, kLtdRowAxis, index, count);
    return index;
}

std::int32_t WzDbLinkedTableData::appendColumns(std::int32_t count)
{
    if (count < 1) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    const std::int32_t first = pImpl->numColumns();
    if (std::int64_t(first) + count > std::numeric_limits<std::int32_t>::max()) throw WzError(eInvalidInput);
    for (std::int32_t i = 0; i < count; ++i)
    {
        pImpl->m_columns.append(ltdNewColumn());
        // Every row gets a cell for each new column record, so that rows and columns stay in step.
        for (std::uint32_t r = 0; r < pImpl->m_rows.length(); ++r) pImpl->m_rows[r].m_cells.append();
    }
    return first;
}

std::int32_t WzDbLinkedTableData::insertColumns(std::int32_t index, std::int32_t count)
{
    if (count < 1) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    // As in insertRows, an index outside the grid appends, and the return value tells where the
    // new columns begin.
    if (index < 0 || index >= pImpl->numColumns()) return appendColumns(count);
    if (std::int64_t(pImpl->numColumns()) + count > std::numeric_limits<std::int32_t>::max())
        throw WzError(eInvalidInput);
    for (std::int32_t i = 0; i < count; ++i)
    {
        // The min covers a grid with fewer column records than index; the new record then goes to
        // the end of the list.
        pImpl->m_columns.insertAt(std::min(std::uint32_t(index), pImpl->m_columns.length()), ltdNewColumn());
        for (std::uint32_t r = 0; r < pImpl->m_rows.length(); ++r)
            pImpl->m_rows[r].m_cells.insertAt(std::uint32_t(index), WzLinkedTableCell());
    }
    ltdRangesAfterInsert(pImpl, kLtdColumnAxis, index, count);
    return index;
}

void WzDbLinkedTableData::deleteRows(std::int32_t index, std::int32_t count)
{
    WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    const std::int32_t rows = pImpl->numRows();
    // Deleting from row 0 must leave at least one row. With 5 rows, (0, 4) is accepted and (0, 5)
    // throws. From any later index a count that is too large is accepted and cut below.
    if (index < 0 || index > rows - 1 || (index == 0 && count > rows - 1) || count < 1) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    // Cuts the count to the rows that exist: with 5 rows, index 1 and count 9, the sum 10 exceeds
    // 4 and count becomes 4.
    if (std::int64_t(index) + count > rows - 1) count = rows - index;
    // removeRange takes the last index inclusively, hence the - 1.
    pImpl->m_rows.removeRange(std::uint32_t(index), std::uint32_t(index + count - 1));
    ltdRangesAfterDelete(pImpl, kLtdRowAxis, index, count);
}

void WzDbLinkedTableData::deleteColumns(std::int32_t index, std::int32_t count)
{
    WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    const std::int32_t columns = pImpl->numColumns();
    // The same rule as for rows: a deletion that starts at column 0 has to leave one column.
    if (index < 0 || index > columns - 1 || (index == 0 && count > columns - 1) || count < 1)
        throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    if (std::int64_t(index) + count > columns - 1) count = columns - index;
    for (std::uint32_t r = 0; r < pImpl->m_rows.length(); ++r)
        pImpl->m_rows[r].m_cells.removeRange(std::uint32_t(index), std::uint32_t(index + count - 1));
    const std::uint32_t records = pImpl->m_columns.length();
    // The column records are cut separately from the cells and may be fewer than the grid's
    // columns, so only the part of the span that has records is removed.
    if (std::uint32_t(index) < records)
        pImpl->m_columns.removeRange(std::uint32_t(index), std::min(records, std::uint32_t(index + count)) - 1);
    ltdRangesAfterDelete(pImpl, kLtdColumnAxis, index, count);
}

// --- cells, custom data and contents -----------------------------------------------------

namespace
{
// For callers that choose their own answer to a missing cell. Negative indices are caught before
// cellAt is asked.
WzLinkedTableCell* ltdCellOrNull(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column)
{
    return row < 0 || column < 0 ? nullptr : pImpl->cellAt(row, column);
}

// For callers to whom a missing cell is an error: it throws eInvalidInput, so the reference
// returned always names a cell.
WzLinkedTableCell& ltdCell(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column)
{
    WzLinkedTableCell* pCell = ltdCellOrNull(pImpl, row, column);
    if (!pCell) throw WzError(eInvalidInput);
    return *pCell;
}

// Either bit is enough to protect the contents. deleteContents, deleteContent and setValue throw
// eIsWriteProtected when this is false.
bool ltdEditable(const WzLinkedTableCell& cell)
{
    return (cell.m_state & (WzLinkedTableCell::kContentLocked | WzLinkedTableCell::kContentReadOnly)) == 0;
}

// The custom data of a column (row -1), a row (column -1) or a cell; null
// for (-1, -1) and any address without a record.
struct LtdCustomTarget
{
    std::int32_t* pNumber = nullptr;
    WzCustomDataItemArray* pItems = nullptr;
};

// Both pointers are set together or stay null together, so testing one is enough. They point into
// the row, column and cell arrays and must not be kept across a change of the grid. For example,
// (-1, 2) addresses column 2, (4, -1) row 4 and (4, 2) the cell.
LtdCustomTarget ltdCustomTarget(WzDbLinkedTableDataImpl* pImpl, std::int32_t row, std::int32_t column)
{
    LtdCustomTarget t;
    if (row < -1 || column < -1 || (row == -1 && column == -1)) return t;
    if (row == -1)
    {
        if (WzLinkedTableColumn* p = pImpl->columnAt(column))
        {
            t.pNumber = &p->m_customData;
            t.pItems = &p->m_customDataItems;
        }
    }
    else if (column == -1)
    {
        if (WzLinkedTableRow* p = pImpl->rowAt(row))
        {
            t.pNumber = &p->m_customData;
            t.pItems = &p->m_customDataItems;
        }
    }
    else if (WzLinkedTableCell* p = pImpl->cellAt(row, column))
    {
        t.pNumber = &p->m_customData;
        t.pItems = &p->m_customDataItems;
    }
    return t;
}
} // namespace

bool WzDbLinkedTableData::isContentEditable(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    const WzLinkedTableCell* pCell = ltdCellOrNull(ltdImplOf(this), row, column);
    return pCell && ltdEditable(*pCell);
}

std::int32_t WzDbLinkedTableData::cellState(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    const WzLinkedTableCell* pCell = ltdCellOrNull(ltdImplOf(this), row, column);
    return pCell ? pCell->m_state : 0;
}

void WzDbLinkedTableData::setCellState(std::int32_t row, std::int32_t column, std::int32_t state)
{
    requireWriteOpen(true, true);
    WzLinkedTableCell& cell = ltdCell(ltdImplOf(this), row, column);
    // kInLinkedRange keeps its present value whatever the caller passes, because the link methods
    // own that bit and the search for an anchor relies on it. All other bits are replaced.
    cell.m_state = (state & ~WzLinkedTableCell::kInLinkedRange) | (cell.m_state & WzLinkedTableCell::kInLinkedRange);
}

WzString WzDbLinkedTableData::note(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    const WzLinkedTableCell* pCell = ltdCellOrNull(ltdImplOf(this), row, column);
    return pCell ? pCell->m_note : WzString();
}

void WzDbLinkedTableData::setNote(std::int32_t row, std::int32_t column, const WzString& text)
{
    requireWriteOpen(true, true);
    ltdCell(ltdImplOf(this), row, column).m_note = text;
}

std::int32_t WzDbLinkedTableData::customData(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    const LtdCustomTarget t = ltdCustomTarget(ltdImplOf(this), row, column);
    // A result of 0 can mean either a stored 0 or an address without a record.
    return t.pNumber ? *t.pNumber : 0;
}

void WzDbLinkedTableData::setCustomData(std::int32_t row, std::int32_t column, std::int32_t value)
{
    requireWriteOpen(true, true);
    const LtdCustomTarget t = ltdCustomTarget(ltdImplOf(this), row, column);
    if (!t.pNumber) throw WzError(eInvalidInput);
    *t.pNumber = value;
}

WzValue WzDbLinkedTableData::customDataValue(std::int32_t row, std::int32_t column, const WzString& key) const
{
    requireReadOpen();
    const LtdCustomTarget t = ltdCustomTarget(ltdImplOf(this), row, column);
    // An address without a record throws, while a missing key gives an empty WzValue.
    if (!t.pItems) throw WzError(eInvalidInput);
    const int i = findCustomDataItem(*t.pItems, key);
    return i < 0 ? WzValue() : (*t.pItems)[std::uint32_t(i)].m_value;
}

void WzDbLinkedTableData::setCustomDataValue(std::int32_t row, std::int32_t column, const WzString& key,
                                             const WzValue& value)
{
    requireWriteOpen(true, true);
    const LtdCustomTarget t = ltdCustomTarget(ltdImplOf(this), row, column);
    // Here an address without a record is ignored, whereas setCustomData throws for it.
    if (!t.pItems) return;
    const int i = findCustomDataItem(*t.pItems, key);
    if (i >= 0)
    {
        (*t.pItems)[std::uint32_t(i)].m_value = value;
        return;
    }
    // Made in its slot: a table's load gives every cell an item.
    const std::uint32_t slot = t.pItems->append();
    try
    {
        WzCustomDataItem& item = t.pItems->writableAt(slot);
        item.m_key = key;
        item.m_value = value;
    }
    catch (...)
    {
        // The slot number is the length before the append, so this takes out the half-filled item
        // and leaves the list as it was before the error is passed on.
        t.pItems->setLogicalLength(slot);
        throw;
    }
}

std::int32_t WzDbLinkedTableData::numContents(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    return std::int32_t(ltdCell(ltdImplOf(this), row, column).m_contents.length());
}

std::int32_t WzDbLinkedTableData::createContent(std::int32_t row, std::int32_t column, std::int32_t index)
{
    requireWriteOpen(true, true);
    WzLinkedTableCell& cell = ltdCell(ltdImplOf(this), row, column);
    const std::uint32_t count = cell.m_contents.length();
    // A negative index or one past the end appends. With 2 contents, index -1 and index 7 both
    // give 2, and the returned number tells where the content really is.
    const std::uint32_t at = index < 0 || std::uint32_t(index) >= count ? count : std::uint32_t(index);
    // One past the last is made in place, without a copy of a blank one.
    if (at == count)
        cell.m_contents.append();
    else
        cell.m_contents.insertAt(at, WzCellContent());
    return std::int32_t(at);
}

void WzDbLinkedTableData::deleteContents(std::int32_t row, std::int32_t column)
{
    requireWriteOpen(true, true);
    WzLinkedTableCell& cell = ltdCell(ltdImplOf(this), row, column);
    if (!ltdEditable(cell)) throw WzError(eIsWriteProtected);
    cell.m_contents.setLogicalLength(0);
}

void WzDbLinkedTableData::deleteContent(std::int32_t row, std::int32_t column, std::int32_t index)
{
    requireWriteOpen(true, true);
    WzLinkedTableCell* pCell = ltdCellOrNull(ltdImplOf(this), row, column);
    // A missing cell is reported as write protected too.
    if (!pCell || !ltdEditable(*pCell)) throw WzError(eIsWriteProtected);
    // An index without a content is ignored.
    if (index >= 0 && std::uint32_t(index) < pCell->m_contents.length()) pCell->m_contents.removeAt(std::uint32_t(index));
}

std::int32_t WzDbLinkedTableData::contentType(std::int32_t row, std::int32_t column, std::int32_t index) const
{
    requireReadOpen();
    const WzLinkedTableCell* pCell = ltdCellOrNull(ltdImplOf(this), row, column);
    if (!pCell) return 0;
    if (index >= 0 && std::uint32_t(index) < pCell->m_contents.length())
        return pCell->m_contents[std::uint32_t(index)].m_contentType;
    // A cell that has no contents yet reports a value content at index 0, the one setValue makes
    // on the first write.
    return index == 0 ? WzCellContent::kValue : 0;
}

WzValue WzDbLinkedTableData::value(std::int32_t row, std::int32_t column, std::int32_t index) const
{
    requireReadOpen();
    const WzLinkedTableCell* pCell = ltdCellOrNull(ltdImplOf(this), row, column);
    if (!pCell || index < 0 || std::uint32_t(index) >= pCell->m_contents.length()) return WzValue();
    return pCell->m_contents[std::uint32_t(index)].m_value;
}

void WzDbLinkedTableData::setValue(std::int32_t row, std::int32_t column, std::int32_t index, const WzValue& value)
{
    requireWriteOpen(true, true);
    WzLinkedTableCell& cell = ltdCell(ltdImplOf(this), row, column);
    if (!ltdEditable(cell)) throw WzError(eIsWriteProtected);
    // The first write to an empty cell makes its content and goes to index 0, whatever index was
    // passed. The index is checked only for cells that already have contents.
    if (cell.m_contents.isEmpty())
    {
        cell.m_contents.append(WzCellContent());
        index = 0;
    }
    if (index < 0 || std::uint32_t(index) >= cell.m_contents.length()) throw WzError(eInvalidInput);
    WzCellContent& content = cell.m_contents[std::uint32_t(index)];
    // The type is settled below: a block content, or a field content without an object, turns into
    // a value content. m_objectId is left alone in every case.
    content.m_value = value;
    // A field content keeps its field; only its cached value changes.
    if (!(content.m_contentType == WzCellContent::kField && !content.m_objectId.isNull()))
        content.m_contentType = WzCellContent::kValue;
}

// --- data links --------------------------------------------------------------------------

bool WzDbLinkedTableData::isLinked(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    const WzLinkedTableCell* pCell = ltdImplOf(this)->cellAt(row, column);
    // Looks at the state bit alone and does not search for an anchor, so this can be true for a
    // cell whose dataLinkId is null.
    return pCell && (pCell->m_state & WzLinkedTableCell::kInLinkedRange) != 0;
}

WzDbObjectId WzDbLinkedTableData::dataLinkId(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    std::int32_t r = -1, c = -1;
    // The id comes from the anchor, not from the cell asked for, so all cells of one linked range
    // give the same answer.
    if (!ltdFindLinkAnchor(pImpl, row, column, r, c)) return WzDbObjectId();
    return pImpl->cellAt(r, c)->m_dataLinkId;
}

WzCellRange WzDbLinkedTableData::dataLinkRange(std::int32_t row, std::int32_t column) const
{
    requireReadOpen();
    WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    std::int32_t r = -1, c = -1;
    if (!ltdFindLinkAnchor(pImpl, row, column, r, c)) return WzCellRange();
    const WzLinkedTableCell* pAnchor = pImpl->cellAt(r, c);
    WzCellRange range;
    range.m_minRow = r;
    range.m_minColumn = c;
    // Turns counts into inclusive bounds: an anchor at (2, 1) with 3 rows and 2 columns gives rows
    // 2 to 4 and columns 1 to 2. The result is held within 32 bits but is not cut to the size of
    // the grid.
    range.m_maxRow = std::int32_t(std::clamp<std::int64_t>(std::int64_t(r) + pAnchor->m_linkedRowCount - 1,
                                                          std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max()));
    range.m_maxColumn = std::int32_t(std::clamp<std::int64_t>(std::int64_t(c) + pAnchor->m_linkedColumnCount - 1,
                                                             std::numeric_limits<std::int32_t>::min(),
                                                             std::numeric_limits<std::int32_t>::max()));
    return range;
}

void WzDbLinkedTableData::setDataLink(std::int32_t row, std::int32_t column, const WzDbObjectId& id)
{
    if (id.isNull()) throw WzError(eInvalidInput);
    {
        // The link is opened just to check its class, and the block ends that before the table is
        // changed. A wrong id therefore fails while the cell still has its old link.
        const WzDbObjectPtr pLink = id.openOrThrow(WzDb::kForRead);
        checkedCast<WzDbDataLink>(pLink.get());
    }
    requireWriteOpen(true, true);
    WzLinkedTableCell* pCell = ltdImplOf(this)->cellAt(row, column);
    if (!pCell) throw WzError(eInvalidInput);
    // Makes this cell the anchor. Its row and column counts keep their values, and
    // ltdFindLinkAnchor reads them to tell which cells the anchor covers.
    pCell->m_linkState = WzLinkedTableCell::kLinkAnchor;
    pCell->m_dataLinkId = id;
    pCell->m_state |= WzLinkedTableCell::kInLinkedRange;
}

void WzDbLinkedTableData::removeDataLinks()
{
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    for (std::uint32_t r = 0; r < pImpl->m_rows.length(); ++r)
    {
        WzLinkedTableRow& row = pImpl->m_rows[r];
        // Goes by the state bit of each cell and needs no anchor, so marked cells that no anchor
        // covers are cleared as well.
        for (std::uint32_t c = 0; c < row.m_cells.length(); ++c)
            if ((row.m_cells[c].m_state & WzLinkedTableCell::kInLinkedRange) != 0) ltdClearLink(row.m_cells[c]);
    }
}

void WzDbLinkedTableData::removeDataLink(std::int32_t row, std::int32_t column)
{
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pImpl = ltdImplOf(this);
    std::int32_t r = -1, c = -1;
    if (!ltdFindLinkAnchor(pImpl, row, column, r, c)) throw WzError(eInvalidInput);
    const WzLinkedTableCell* pAnchor = pImpl->cellAt(r, c);
    // The bounds are worked out before the loop because its first cell is the anchor, whose counts
    // ltdClearLink sets to 0. They are also cut to the grid: an anchor at row 2 with 3 rows in a
    // grid of 4 clears rows 2 and 3.
    const std::int64_t lastRow = std::min<std::int64_t>(std::int64_t(r) + pAnchor->m_linkedRowCount, pImpl->numRows());
    const std::int64_t lastColumn =
        std::min<std::int64_t>(std::int64_t(c) + pAnchor->m_linkedColumnCount, pImpl->numColumns());
    for (std::int64_t i = r; i < lastRow; ++i)
        for (std::int64_t j = c; j < lastColumn; ++j)
            if (WzLinkedTableCell* pCell = pImpl->cellAt(std::int32_t(i), std::int32_t(j))) ltdClearLink(*pCell);
    // The anchor itself, also when its counts cover nothing.
    if (WzLinkedTableCell* pCell = pImpl->cellAt(r, c)) ltdClearLink(*pCell);
}

// --- copying -----------------------------------------------------------------------------

void WzDbLinkedTableData::copyFrom(const WzDbLinkedTableData* pSource, std::uint32_t options,
                                   const WzCellRange& sourceRange, std::int32_t targetRow, std::int32_t targetColumn)
{
    if (!pSource) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    pSource->requireReadOpen();
    WzDbLinkedTableDataImpl* pTarget = ltdImplOf(this);
    WzDbLinkedTableDataImpl* pFrom = ltdImplOf(pSource);
    // Works on its own copy of the bounds, so they stay fixed even if the caller's reference leads
    // into data that changes during the copy.
    const WzCellRange range = sourceRange;
    // A source range outside the source grid is refused before anything changes.
    if (range.m_minRow < 0 || range.m_minColumn < 0 || range.m_maxRow < range.m_minRow ||
        range.m_maxColumn < range.m_minColumn || range.m_maxRow >= pFrom->numRows() ||
        range.m_maxColumn >= pFrom->numColumns() || targetRow < 0 || targetColumn < 0)
        throw WzError(eInvalidInput);
    // An empty target that may not be resized is left alone without an error.
    if (pTarget->numRows() == 0 && (options & kLtdCopyResize) == 0) return;
    // The size that the target must have. Source rows 2 to 4 copied to target row 1 need 1 + 2 + 1
    // = 4 rows.
    const std::int64_t rowsNeeded = std::int64_t(targetRow) + (range.m_maxRow - range.m_minRow) + 1;
    const std::int64_t columnsNeeded = std::int64_t(targetColumn) + (range.m_maxColumn - range.m_minColumn) + 1;
    if (!ltdFits32(rowsNeeded) || !ltdFits32(columnsNeeded)) throw WzError(eInvalidInput);
    if (pTarget->numRows() < rowsNeeded || pTarget->numColumns() < columnsNeeded)
    {
        // A target that is too small is likewise left unchanged when resizing was not asked for;
        // the caller gets no error.
        if ((options & kLtdCopyResize) == 0) return;
        setSize(std::int32_t(rowsNeeded), std::int32_t(columnsNeeded));
    }
    // The table format and style go over whole, even when the range covers only part of the
    // source.
    pTarget->m_tableFormat = pFrom->m_tableFormat;
    pTarget->m_tableStyleId = pFrom->m_tableStyleId;
    for (std::int32_t sr = range.m_minRow; sr <= range.m_maxRow; ++sr)
    {
        const std::int32_t tr = targetRow + (sr - range.m_minRow);
        for (std::int32_t sc = range.m_minColumn; sc <= range.m_maxColumn; ++sc)
        {
            const std::int32_t tc = targetColumn + (sc - range.m_minColumn);
            // A copy rather than a reference: when a table is copied onto itself, source and
            // target can be the same cell, and clearing the target's contents below would empty
            // the source too.
            const WzLinkedTableCell s = *pFrom->cellAt(sr, sc);
            WzLinkedTableCell* pCell = pTarget->cellAt(tr, tc);
            if (!pCell) throw WzError_InvalidIndex();
            WzLinkedTableCell& t = *pCell;
            if ((options & kLtdCopyNoContents) == 0)
            {
                t.m_contents.setLogicalLength(0);
                for (const WzCellContent& content : s.m_contents)
                {
                    if (!ltdCopiesContent(content, options)) continue;
                    WzCellContent copy = content;
                    if (content.m_contentType == WzCellContent::kField && !content.m_objectId.isNull())
                    {
                        // The field is the source's own object: the copy names a
                        // clone of it made in the target's database.
                        const WzDbObjectPtr pField = content.m_objectId.openOrThrow(WzDb::kForRead);
                        // The clone gets the run-time class of the source field, so a derived
                        // field class is kept. A class that does not make a WzDbObject ends the
                        // copy with an error.
                        const WzRxObjectPtr pMade = rxCreateObjectOf(pField->dynamicClass());
                        const WzDbObjectPtr pCopy(dynamic_cast<WzDbObject*>(pMade.get()));
                        if (!pCopy) throw WzError(eNotInitializedYet);
                        pCopy->copyContentsFrom(pField.get());
                        WzDbDatabase* pDb = database();
                        // The clone is added to the database of this table, with this table's id
                        // passed along. A table that is in no database gets a field content with a
                        // null object id.
                        copy.m_objectId = pDb ? pDb->addObject(pCopy.get(), objectId()) : WzDbObjectId();
                    }
                    t.m_contents.append(copy);
                }
            }
            // The bit is set here as well, so that a copied link stays marked even when
            // kLtdCopyNoStates keeps the rest of the target's state.
            if ((options & kLtdCopyNoLinks) == 0 && (s.m_state & WzLinkedTableCell::kInLinkedRange) != 0)
            {
                t.m_linkState = s.m_linkState;
                t.m_dataLinkId = s.m_dataLinkId;
                t.m_linkedRowCount = s.m_linkedRowCount;
                t.m_linkedColumnCount = s.m_linkedColumnCount;
                t.m_linkOption = s.m_linkOption;
                t.m_state |= WzLinkedTableCell::kInLinkedRange;
            }
            if ((options & kLtdCopyNoCellStyles) == 0) t.m_cellStyleId = s.m_cellStyleId;
            if ((options & kLtdCopyNoFormats) == 0) t.m_sharedFormat = s.m_sharedFormat;
            if ((options & kLtdCopyNoStates) == 0) t.m_state = s.m_state;
        }
        const WzLinkedTableRow& sourceRow = *pFrom->rowAt(sr);
        WzLinkedTableRow& row = *pTarget->rowAt(tr);
        // The row's style and format are copied under all options; only the height has to be asked
        // for.
        row.m_cellStyleId = sourceRow.m_cellStyleId;
        row.m_format = sourceRow.m_format;
        if ((options & kLtdCopyRowHeights) != 0) row.m_height = sourceRow.m_height;
    }
    if ((options & kLtdCopyColumnWidths) != 0)
        for (std::int32_t sc = range.m_minColumn; sc <= range.m_maxColumn; ++sc)
        {
            const WzLinkedTableColumn* pColumn = pFrom->columnAt(sc);
            WzLinkedTableColumn* pTargetColumn = pTarget->columnAt(targetColumn + (sc - range.m_minColumn));
            if (!pColumn || !pTargetColumn) throw WzError_InvalidIndex();
            pTargetColumn->m_width = pColumn->m_width;
        }
    if ((options & kLtdCopyNoMerges) == 0)
        for (std::int32_t sr = range.m_minRow; sr <= range.m_maxRow; ++sr)
            for (std::int32_t sc = range.m_minColumn; sc <= range.m_maxColumn; ++sc)
            {
                if (!pFrom->isInMergedRange(sr, sc)) continue;
                const WzCellRange merged = pFrom->findMergedRange(sr, sc);
                // Takes each merged range once, at its top left cell. A range that starts outside
                // the copied area is left out, even if it reaches into it.
                if (merged.m_minRow != sr || merged.m_minColumn != sc) continue;
                // The distance from source to target: with the source starting at row 2 and the
                // target at row 5, dr is 3 and merged rows 3 to 4 become 6 to 7.
                const std::int64_t dr = std::int64_t(targetRow) - range.m_minRow;
                const std::int64_t dc = std::int64_t(targetColumn) - range.m_minColumn;
                // Only the far edges need the check, since a merged range can reach beyond the
                // copied area. Its first cell lies inside that area, whose target position was
                // checked above.
                if (!ltdFits32(merged.m_maxRow + dr) || !ltdFits32(merged.m_maxColumn + dc)) continue;
                WzCellRange moved;
                moved.m_minRow = std::int32_t(merged.m_minRow + dr);
                moved.m_minColumn = std::int32_t(merged.m_minColumn + dc);
                moved.m_maxRow = std::int32_t(merged.m_maxRow + dr);
                moved.m_maxColumn = std::int32_t(merged.m_maxColumn + dc);
                pTarget->addMergedRange(moved);
            }
}

void WzDbLinkedTableData::copyFrom(const WzDbLinkedTableData* pSource, std::uint32_t options)
{
    if (!pSource) throw WzError(eInvalidInput);
    requireWriteOpen(true, true);
    WzDbLinkedTableDataImpl* pFrom = ltdImplOf(pSource);
    // Format and style are set in this method too, because the ranged copy does not run for an
    // empty source and can return early for a target that is too small.
    ltdImplOf(this)->m_tableFormat = pFrom->m_tableFormat;
    if (pFrom->numRows() > 0 && pFrom->numColumns() > 0)
    {
        WzCellRange all;
        all.m_minRow = 0;
        all.m_minColumn = 0;
        all.m_maxRow = pFrom->numRows() - 1;
        all.m_maxColumn = pFrom->numColumns() - 1;
        // The whole source goes to the top left corner of the target, under the same options and
        // size rules as the ranged copy.
        copyFrom(pSource, options, all, 0, 0);
    }
    ltdImplOf(this)->m_tableStyleId = pFrom->m_tableStyleId;
}

// --- filing ------------------------------------------------------------------------------

WzResult WzDbLinkedTableData::readDwgFields(WzDbDwgFiler* pFiler)
{
    requireWriteOpen(true, true);
    // The base class's fields come first in the data, so they have to be read first, in the order
    // in which writeDwgFields puts them out. If that read fails, the grid is not touched.
    const WzResult base = WzDbLinkedData::readDwgFields(pFiler);
    if (base != eOk) return base;
    ltdImplOf(this)->readDwgData(pFiler, false);
    return eOk;
}

void WzDbLinkedTableData::writeDwgFields(WzDbDwgFiler* pFiler) const
{
    requireReadOpen();
    WzDbLinkedData::writeDwgFields(pFiler);
    ltdImplOf(this)->writeDwgData(pFiler, false);
}

WzResult WzDbLinkedTableData::readDxfFields(WzDbDxfFiler* pFiler)
{
    requireWriteOpen(true, true);
    const WzResult base = WzDbLinkedData::readDxfFields(pFiler);
    if (base != eOk) return base;
    // Data without this subclass marker leaves the grid as it is and still counts as a successful
    // read.
    if (!pFiler->atSubclassData(WzString(u"AcDbLinkedTableData"))) return eOk;
    try
    {
        ltdImplOf(this)->readDxfData(pFiler);
    }
    catch (const WzError& e)
    {
        // An error thrown while the grid is read becomes the return value, just as a failure of
        // the base read does. Exceptions of other types pass through.
        return e.code();
    }
    return eOk;
}

void WzDbLinkedTableData::writeDxfFields(WzDbDxfFiler* pFiler) const
{
    requireReadOpen();
    WzDbLinkedData::writeDxfFields(pFiler);
    // The marker separates the grid from the base class's data and must match the name that
    // readDxfFields looks for.
    pFiler->writeSubclassMarker(WzString(u"AcDbLinkedTableData"));
    ltdImplOf(this)->writeDxfData(pFiler);
}
