// Merged cells of a table: the checked merge and unmerge of ranges, the
// span queries the block generation and selection use, and the rows a
// broken table keeps together. The content keeps the ranges unchecked; the
// table is where a new range must fit the ranges at its corners.

#include <algorithm>
#include <cstdint>

#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"
#include "runtime/errors/WzError.h"

namespace table_merging_detail
{
const WzDbTableImpl* mergingImplOf(const WzDbTable* pTable)
{
    return static_cast<const WzDbTableImpl*>(pTable->requireReadOpen());
}

// Both corners inside the grid, compared unsigned so that a negative index
// is refused like one past the end.
bool insideGrid(const WzDbTableImpl* p, std::int32_t row, std::int32_t column)
{
    return std::uint32_t(row) < std::uint32_t(std::max(p->gridRows(), 0)) &&
           std::uint32_t(column) < std::uint32_t(std::max(p->gridColumns(), 0));
}

WzDbTableContent* mergingContentOf(const WzDbTableImpl* p)
{
    // The inline records of the older layouts are rebuilt from the content;
    // a range stored nowhere else would be lost on the next rebuild.
    if (!p->content) throw WzError(eNotApplicable);
    return p->content.get();
}

bool startsAt(const WzCellRange& r, std::int32_t row, std::int32_t column)
{
    return r.m_minRow == row && r.m_minColumn == column;
}

std::int32_t spanOf(const WzDbTableImpl* p, std::int32_t row, std::int32_t column, bool rows)
{
    const WzCellRange r = p->mergeRangeAt(row, column);
    if (r.isEmpty()) return 1;
    if (!startsAt(r, row, column)) return 0;
    const std::int64_t span = rows ? std::int64_t(r.m_maxRow) - r.m_minRow + 1
                                   : std::int64_t(r.m_maxColumn) - r.m_minColumn + 1;
    return std::int32_t(std::clamp<std::int64_t>(span, 1, INT32_MAX));
}

// The most rows a cell of the row spans (0 when every cell is covered).
std::int32_t tallestSpanOfRow(const WzDbTableImpl* p, std::int32_t row)
{
    std::int32_t s = 0;
    for (std::int32_t k = 0, n = p->gridColumns(); k < n; ++k) s = std::max(s, spanOf(p, row, k, true));
    return s;
}
} // namespace table_merging_detail

WzCellRange WzDbTableImpl::mergeRangeAt(std::int32_t row, std::int32_t column) const
{
    if (content)
    {
        if (content->isMerged(row, column)) return content->mergeRange(row, column);
        return WzCellRange();
    }
    // The older inline cells: the top-left cell of a range knows its spans.
    for (std::uint32_t r = 0; r < legacyCells.length() && std::int32_t(r) <= row; ++r)
        for (std::uint32_t c = 0; c < legacyCells[r].length() && std::int32_t(c) <= column; ++c)
        {
            const WzTableLegacyCell& cell = legacyCells[r][c];
            if (cell.mergedWidth <= 1 && cell.mergedHeight <= 1) continue;
            const std::int64_t lastRow = std::int64_t(r) + cell.mergedHeight - 1;
            const std::int64_t lastColumn = std::int64_t(c) + cell.mergedWidth - 1;
            if (row <= lastRow && column <= lastColumn)
            {
                WzCellRange range;
                range.m_minRow = std::int32_t(r);
                range.m_minColumn = std::int32_t(c);
                range.m_maxRow = std::int32_t(std::min<std::int64_t>(lastRow, INT32_MAX));
                range.m_maxColumn = std::int32_t(std::min<std::int64_t>(lastColumn, INT32_MAX));
                return range;
            }
        }
    return WzCellRange();
}

bool WzDbTableImpl::legacyMergeRange(std::uint32_t row, std::uint32_t column, std::int32_t* pMinRow,
                                     std::int32_t* pMaxRow, std::int32_t* pMinColumn, std::int32_t* pMaxColumn) const
{
    if (row >= legacyCells.length() || column >= legacyCells[row].length()) throw WzError(eInvalidInput);
    const auto give = [&](std::uint32_t i, std::uint32_t j, const WzTableLegacyCell& anchor) {
        const auto clamped = [](std::int64_t v) { return std::int32_t(std::min<std::int64_t>(v, INT32_MAX)); };
        if (pMinRow) *pMinRow = std::int32_t(i);
        if (pMaxRow) *pMaxRow = clamped(std::int64_t(i) + anchor.mergedHeight - 1);
        if (pMinColumn) *pMinColumn = std::int32_t(j);
        if (pMaxColumn) *pMaxColumn = clamped(std::int64_t(j) + anchor.mergedWidth - 1);
        return true;
    };
    const WzTableLegacyCell& cell = legacyCells[row][column];
    if (!cell.isMerged)
    {
        if (cell.mergedHeight == 1 && cell.mergedWidth == 1) return false;
        return give(row, column, cell);
    }
    // Positions past a shorter row of records count as default cells.
    for (std::uint32_t i = row + 1; i-- > 0;)
        for (std::uint32_t j = column + 1; j-- > 0;)
        {
            if (j >= legacyCells[i].length()) continue;
            const WzTableLegacyCell& c = legacyCells[i][j];
            if (c.isMerged || (c.mergedHeight <= 1 && c.mergedWidth <= 1)) continue;
            if (std::int64_t(i) + c.mergedHeight - 1 >= row && std::int64_t(j) + c.mergedWidth - 1 >= column)
                return give(i, j, c);
        }
    return false;
}

void WzDbTable::mergeCells(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    using namespace table_merging_detail;
    const WzDbTableImpl* p = mergingImplOf(this);
    if (std::uint32_t(a) > std::uint32_t(b) || std::uint32_t(c) > std::uint32_t(d) || !insideGrid(p, b, d))
        throw WzError(eInvalidInput);
    if (a == b && c == d) return;
    WzDbTableContent* pContent = mergingContentOf(p);
    WzCellRange n;
    n.m_minRow = a;
    n.m_minColumn = c;
    n.m_maxRow = b;
    n.m_maxColumn = d;
    const WzCellRange r1 = pContent->mergeRange(a, c);
    const WzCellRange r2 = pContent->mergeRange(b, d);
    // Decide first, so that a refused range changes nothing.
    bool unmergeFirst = false;
    bool unmergeSecond = false;
    bool add = true;
    if (r1.isEmpty() && !r2.isEmpty())
    {
        if (r2 == n) add = false;
        else if (r2.m_maxRow == b && r2.m_maxColumn == d) unmergeSecond = true;
        else throw WzError(eInvalidInput);
    }
    else if (!r1.isEmpty() && r2.isEmpty())
    {
        if (!startsAt(r1, a, c)) throw WzError(eInvalidInput);
        if (r1 == n) add = false;
        else unmergeFirst = true;
    }
    else if (!r1.isEmpty())
    {
        if (r1 == r2) add = false;
        else if (r1.m_minRow >= a && r1.m_minColumn >= c && r2.m_maxRow <= b && r2.m_maxColumn <= d)
            unmergeFirst = unmergeSecond = true;
        else throw WzError(eInvalidInput);
    }
    if (!add) return;
    requireWriteOpen(true, true);
    if (unmergeFirst) pContent->unmerge(r1);
    if (unmergeSecond) pContent->unmerge(r2);
    pContent->merge(n);
    const_cast<WzDbTableImpl*>(p)->legacyCellsBehindContent = true;
}

void WzDbTable::unmergeCells(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    using namespace table_merging_detail;
    const WzDbTableImpl* p = mergingImplOf(this);
    if (!insideGrid(p, a, c) || !insideGrid(p, b, d)) throw WzError(eInvalidInput);
    WzDbTableContent* pContent = mergingContentOf(p);
    requireWriteOpen(true, true);
    for (std::int32_t r = std::min(a, b); r <= std::max(a, b); ++r)
        for (std::int32_t k = std::min(c, d); k <= std::max(c, d); ++k)
        {
            const WzCellRange range = pContent->mergeRange(r, k);
            if (!range.isEmpty()) pContent->unmerge(range);
        }
    const_cast<WzDbTableImpl*>(p)->legacyCellsBehindContent = true;
}

bool WzDbTable::isMergedCell(std::int32_t row, std::int32_t column, std::int32_t* pMinRow, std::int32_t* pMaxRow,
                             std::int32_t* pMinColumn, std::int32_t* pMaxColumn) const
{
    using namespace table_merging_detail;
    const WzCellRange r = mergingImplOf(this)->mergeRangeAt(row, column);
    if (r.isEmpty()) return false;
    if (pMinRow) *pMinRow = r.m_minRow;
    if (pMaxRow) *pMaxRow = r.m_maxRow;
    if (pMinColumn) *pMinColumn = r.m_minColumn;
    if (pMaxColumn) *pMaxColumn = r.m_maxColumn;
    return true;
}

std::int32_t WzDbTable::mergedHeight(std::int32_t row, std::int32_t column) const
{
    using namespace table_merging_detail;
    return spanOf(mergingImplOf(this), row, column, true);
}

std::int32_t WzDbTable::mergedWidth(std::int32_t row, std::int32_t column) const
{
    using namespace table_merging_detail;
    return spanOf(mergingImplOf(this), row, column, false);
}

bool WzDbTable::isCoveredByMerge(std::int32_t row, std::int32_t column) const
{
    using namespace table_merging_detail;
    const WzCellRange r = mergingImplOf(this)->mergeRangeAt(row, column);
    return !r.isEmpty() && !startsAt(r, row, column);
}

std::int32_t lastRowOfMergeGroup(const WzDbTable* pTable, std::int32_t row)
{
    using namespace table_merging_detail;
    const WzDbTableImpl* p = mergingImplOf(pTable);
    if (p->gridColumns() < 1) return row;
    const std::int32_t s = tallestSpanOfRow(p, row);
    if (s <= 1) return row;
    // One pass of greatest reach: every row the group reaches may reach
    // further. Rows past the grid span one row each and add nothing, so the
    // walk stops at the grid's end whatever a range claims.
    std::int64_t reach = std::int64_t(row) + s - 1;
    for (std::int64_t i = std::int64_t(row) + 1; i <= reach && i < p->gridRows(); ++i)
    {
        const std::int32_t si = tallestSpanOfRow(p, std::int32_t(i));
        if (si > 1) reach = std::max(reach, i + si - 1);
    }
    return std::int32_t(std::min<std::int64_t>(reach, INT32_MAX));
}
