// The grid of a table as a whole: its counts, column widths and row
// heights, inserted and deleted rows and columns, and the title and header
// rows named by the first rows' cell styles. All of it lives in the content;
// the entity's own counts follow only where the size is set outright.

#include <cmath>
#include <cstdint>

#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "runtime/errors/WzError.h"

namespace table_grid_detail
{
// Changes a table's shape, sizes and leading row styles through its content. The public methods
// share one gateway, which refuses a table without content, opens the table for writing and hands
// back the content to edit. Widths and heights are tested before that gateway, so a refused one
// leaves the table untouched. Showing or suppressing the title or header only renames cell styles
// and neither adds nor removes a row.
WzDbTableImpl* gridImplOf(const WzDbTable* pTable)
{
    auto* p = static_cast<WzDbTableImpl*>(pTable->requireReadOpen());
    // The older layouts keep their grid inline; a size set there would be
    // overwritten from the content on the next rebuild.
    if (!p->content) throw WzError(eNotApplicable);
    return p;
}

// The write-open step; the close step rebuilds the inline records.
WzDbTableContent* gridToChange(WzDbTable* pTable)
{
    // Runs before the write-open step, so a table without content is refused before that step is
    // reached.
    WzDbTableImpl* p = gridImplOf(pTable);
    pTable->requireWriteOpen(true, true);
    p->legacyCellsBehindContent = true;
    return p->content.get();
}

void requirePositive(double size)
{
    // Written as a negation so that NaN, for which the comparison is false, is refused along with
    // zero and negative sizes.
    if (!(size > 0.0)) throw WzError(eInvalidInput);
}

bool isStyle(const WzDbTableContent* pContent, std::int32_t row, const char16_t* name)
{
    return row < pContent->numRows() && pContent->cellStyle(row, -1) == WzString(name);
}

// Scales the sizes to the total, or shares it evenly when they sum to zero.
template <class Get, class Set>
void distribute(double total, std::int32_t n, Get&& get, Set&& set)
{
    double current = 0.0;
    for (std::int32_t i = 0; i < n; ++i) current += get(i);
    // Guards the division by the sum. Sizes 10, 20 and 10 with a total of 80 sum to 40 and become
    // 20, 40 and 20.
    if (std::fabs(current) > 1e-10)
    {
        // The sum is complete before the first write, and each size is read just before it is
        // replaced.
        for (std::int32_t i = 0; i < n; ++i) set(i, get(i) * total / current);
        return;
    }
    // A total of 30 over three entries gives 10 each. With n at 0 the loop does not run, so
    // nothing is divided by zero.
    for (std::int32_t i = 0; i < n; ++i) set(i, total / n);
}
} // namespace table_grid_detail

void WzDbTable::setNumRows(std::int32_t rows)
{
    using namespace table_grid_detail;
    WzDbTableContent* pContent = gridToChange(this);
    if (rows == 0) throw WzError(eInvalidInput);
    pContent->setSize(rows, pContent->numColumns());
    WzDbTableImpl* p = gridImplOf(this);
    p->numRows = rows;
    // Both counts are copied, not just the one being set, because inserts and deletes may have
    // changed the content's column count since the entity's was last written.
    p->numColumns = pContent->numColumns();
}

void WzDbTable::setNumColumns(std::int32_t columns)
{
    using namespace table_grid_detail;
    WzDbTableContent* pContent = gridToChange(this);
    if (columns == 0) throw WzError(eInvalidInput);
    pContent->setSize(pContent->numRows(), columns);
    WzDbTableImpl* p = gridImplOf(this);
    p->numColumns = columns;
    p->numRows = pContent->numRows();
}

void WzDbTable::setSize(std::int32_t rows, std::int32_t columns)
{
    using namespace table_grid_detail;
    // Zero is refused before the content is looked for. In setNumRows and setNumColumns the order
    // is the reverse, so there a table without content reports eNotApplicable even for a zero
    // count.
    if (rows == 0 || columns == 0) throw WzError(eInvalidInput);
    WzDbTableContent* pContent = gridToChange(this);
    pContent->setSize(rows, columns);
    WzDbTableImpl* p = gridImplOf(this);
    p->numRows = rows;
    p->numColumns = columns;
}

void WzDbTable::setWidth(double width)
{
    using namespace table_grid_detail;
    requirePositive(width);
    WzDbTableContent* pContent = gridToChange(this);
    distribute(
        width, pContent->numColumns(), [&](std::int32_t i) { return pContent->columnWidth(i); },
        [&](std::int32_t i, double w) { pContent->setColumnWidth(i, w); });
}

void WzDbTable::setHeight(double height)
{
    using namespace table_grid_detail;
    requirePositive(height);
    WzDbTableContent* pContent = gridToChange(this);
    distribute(
        height, pContent->numRows(), [&](std::int32_t i) { return pContent->rowHeight(i); },
        [&](std::int32_t i, double h) { pContent->setRowHeight(i, h); });
}

void WzDbTable::setColumnWidth(double width)
{
    using namespace table_grid_detail;
    requirePositive(width);
    WzDbTableContent* pContent = gridToChange(this);
    // Each column gets the full width, so four columns at 5 ask for 20 in all; setWidth is the one
    // that shares out a total.
    for (std::int32_t c = 0; c < pContent->numColumns(); ++c) pContent->setColumnWidth(c, width);
}

void WzDbTable::setColumnWidth(std::int32_t column, double width)
{
    using namespace table_grid_detail;
    requirePositive(width);
    gridToChange(this)->setColumnWidth(column, width);
}

void WzDbTable::setRowHeight(double height)
{
    using namespace table_grid_detail;
    requirePositive(height);
    WzDbTableContent* pContent = gridToChange(this);
    for (std::int32_t r = 0; r < pContent->numRows(); ++r) pContent->setRowHeight(r, height);
}

void WzDbTable::setRowHeight(std::int32_t row, double height)
{
    using namespace table_grid_detail;
    requirePositive(height);
    gridToChange(this)->setRowHeight(row, height);
}

void WzDbTable::insertColumns(std::int32_t column, double width, std::int32_t count)
{
    using namespace table_grid_detail;
    // Tests the magnitude, and the negation also refuses NaN.
    if (!(std::fabs(width) > 1e-10)) throw WzError(eInvalidInput);
    WzDbTableContent* pContent = gridToChange(this);
    const std::int32_t first = pContent->insertColumns(column, count);
    // Starts from the index the content returned, not from the argument. With first at 2 and a
    // count of 3, columns 2, 3 and 4 get the width.
    for (std::int32_t k = first; k < first + count; ++k) pContent->setColumnWidth(k, width);
}

void WzDbTable::deleteColumns(std::int32_t column, std::int32_t count)
{
    using namespace table_grid_detail;
    gridToChange(this)->deleteColumns(column, count);
}

void WzDbTable::insertRows(std::int32_t row, double height, std::int32_t count)
{
    using namespace table_grid_detail;
    if (!(std::fabs(height) > 1e-10)) throw WzError(eInvalidInput);
    WzDbTableContent* pContent = gridToChange(this);
    const std::int32_t first = pContent->insertRows(row, count);
    // Heights can be set only after the insert, when the new rows exist; a count of 0 sets none.
    for (std::int32_t k = first; k < first + count; ++k) pContent->setRowHeight(k, height);
}

void WzDbTable::deleteRows(std::int32_t row, std::int32_t count)
{
    using namespace table_grid_detail;
    gridToChange(this)->deleteRows(row, count);
}

void WzDbTable::suppressTitleRow(bool suppress)
{
    using namespace table_grid_detail;
    WzDbTableContent* c = gridToChange(this);
    if (isStyle(c, 0, u"_TITLE"))
    {
        if (!suppress) return;
        // The header moves up into the title's place: _TITLE, _HEADER, _DATA becomes _HEADER,
        // _DATA, _DATA. Without a header below, the title row simply becomes data.
        if (c->numRows() >= 2 && isStyle(c, 1, u"_HEADER"))
        {
            c->setCellStyle(0, -1, WzString(u"_HEADER"));
            c->setCellStyle(1, -1, WzString(u"_DATA"));
        }
        else
            c->setCellStyle(0, -1, WzString(u"_DATA"));
        return;
    }
    if (suppress) return;
    // Must come before row 0 is renamed, since the test reads the style that the next line
    // overwrites. _HEADER, _DATA, _DATA becomes _TITLE, _HEADER, _DATA, while a lone header row
    // just turns into the title.
    if (isStyle(c, 0, u"_HEADER") && c->numRows() >= 2) c->setCellStyle(1, -1, WzString(u"_HEADER"));
    c->setCellStyle(0, -1, WzString(u"_TITLE"));
}

void WzDbTable::suppressHeaderRow(bool suppress)
{
    using namespace table_grid_detail;
    WzDbTableContent* c = gridToChange(this);
    std::int32_t row = 0;
    if (isStyle(c, 0, u"_TITLE"))
    {
        // A table with only a title row has no place for a header, so either request leaves it as
        // it is.
        if (c->numRows() < 2) return;
        row = 1;
    }
    // Suppressing touches the row only if it is a header now. Showing renames whatever is there,
    // so _TITLE, _DATA, _DATA becomes _TITLE, _HEADER, _DATA.
    if (isStyle(c, row, u"_HEADER"))
    {
        if (suppress) c->setCellStyle(row, -1, WzString(u"_DATA"));
    }
    else if (!suppress)
        c->setCellStyle(row, -1, WzString(u"_HEADER"));
}
