// Which of the several contents of a cell lies under the last picked
// point: the contents are measured by the code that arranges them for the
// table's block, then walked in the cell's content layout.

#include <cmath>

#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableLayout.h"
#include "database/table/WzTableMultipleContents.h"
#include "database/tablevalues/tabledata/WzDbLinkedTableDataImpl.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"

std::int32_t WzDbTableImpl::contentIndexAt(const WzDbTable* pTable, std::int32_t row, std::int32_t column, double w,
                                           double h, const WzGePoint3d& origin) const
{
    if (!content) return 0;
    WzDbLinkedTableDataImpl* d = WzDbLinkedTableDataImpl::of(content.get());
    const WzLinkedTableCell* pCell = d->cellAt(row, column);
    if (!pCell || pCell->m_contents.length() <= 1) return 0;
    // Every content measured as the drawn arrangement measures it.
    WzTableMeasuredContents m;
    wzMeasureTableContents(pTable, row, column, w, h, m);
    const std::int32_t n = std::int32_t(m.records.size());
    if (n <= 1) return 0;
    const double mTop = m.marginTop;
    const double mLeft = m.marginLeft;
    const double spacing = m.spacing;

    const WzGePoint3d at = lastHitPoint;
    const auto shareOf = [&](double free) { return m.autoBlocks > 0 ? free / double(m.autoBlocks + m.texts) : free; };
    // Down (or across) the cell to the content under the point: auto-fit
    // blocks scaled as the arrangement scales them to fit wide x high, or
    // to the free room's width alone.
    const auto walk = [&](bool across, double wide, double high, bool fitToWidthOnly) -> std::int32_t {
        double reached = across ? origin.x : origin.y;
        const double target = across ? at.x : at.y;
        const double free = across ? wide : high;
        for (std::int32_t i = 0; i < n; ++i)
        {
            const WzCellContentLayout& r = m.records[std::size_t(i)];
            double extent = across ? r.width : r.height;
            if (wzIsAutoFitTableContent(r))
            {
                if (!fitToWidthOnly)
                    extent *= wzTableAutoFitScale(wide, high, r);
                else if (r.width > 1e-10)
                    extent *= free / r.width;
            }
            if (reached + extent > target) return i;
            reached += extent + spacing;
        }
        return n - 1;
    };
    const auto walkDown = [&](double usableWidth, double free, bool fitToWidthOnly) {
        return walk(false, usableWidth, free, fitToWidthOnly);
    };
    const auto walkAcross = [&](double free, double usableHeight, bool fitToWidthOnly) {
        return walk(true, free, usableHeight, fitToWidthOnly);
    };

    const double acrossFree = shareOf(w - (n - 1) * spacing - m.sumWidth - 2.0 * mLeft);
    if (m.layout == 4) return walkDown(w - 2.0 * mLeft, shareOf(h - (n - 1) * spacing - m.sumHeight - 2.0 * mTop), false);
    if (m.layout == 2) return walkAcross(acrossFree, h - 2.0 * mTop, false);
    // Flowing: one line along x unless the room is too narrow for the
    // cell's text, then down the cell.
    const double textHeight = content->textHeight(row, column);
    if (acrossFree < 2.0 * (std::isfinite(textHeight) ? textHeight : 0.0))
        return walkDown(0.0, w - 2.0 * mLeft, true);
    return walkAcross(acrossFree, 0.0, true);
}
