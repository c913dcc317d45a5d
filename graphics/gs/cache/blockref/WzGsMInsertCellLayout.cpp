/*
 * Turns row and column numbers of a block array into offsets and world-space transforms, and walks
 * its cells. The counts, spacings and frame come from set(); until it runs the counts are 0, so
 * walks and corner widening do nothing.
 */
#include "graphics/gs/cache/blockref/WzGsMInsertCellLayout.h"

#include <algorithm>
#include <cmath>

bool WzGsMInsertCellLayout::set(std::int32_t columns, std::int32_t rows, double columnSpacing, double rowSpacing,
                                const WzGeMatrix3d& cellFrame)
{
    m_frame = cellFrame;
    // Tested before the counts, so a non-finite spacing gives one cell even for 0 columns.
    if (!std::isfinite(columnSpacing) || !std::isfinite(rowSpacing))
    {
        m_columns = m_rows = 1;
        m_columnSpacing = m_rowSpacing = 0.0;
        return false;
    }
    m_columns = std::max(columns, 0);
    m_rows = std::max(rows, 0);
    // One empty direction empties both: 5 columns by 0 rows is stored as 0 by 0.
    if (m_columns == 0 || m_rows == 0) m_columns = m_rows = 0;
    m_columnSpacing = columnSpacing;
    m_rowSpacing = rowSpacing;
    return true;
}

WzGeVector3d WzGsMInsertCellLayout::cellOffset(std::int32_t row, std::int32_t column) const noexcept
{
    return WzGeVector3d(column * m_columnSpacing, row * m_rowSpacing, 0.0);
}

WzGeMatrix3d WzGsMInsertCellLayout::repetitionTransform(std::int32_t row, std::int32_t column) const
{
    WzGeMatrix3d shift;
    shift.setToTranslation(cellOffset(row, column));
    // Applied right to left: world to cell space, shift, back to world.
    return m_frame * shift * m_frame.inverse();
}

std::int64_t WzGsMInsertCellLayout::forEachCell(bool cornersOnly,
                                                const std::function<bool(std::int32_t, std::int32_t)>& visit) const
{
    if (m_columns <= 0 || m_rows <= 0) return 0;
    // Stepping by count - 1 lands on the first and last column only: 5 columns give step 4,
    // columns 0 and 4.
    const std::int32_t columnStep = cornersOnly && m_columns > 1 ? m_columns - 1 : 1;
    const std::int32_t rowStep = cornersOnly && m_rows >= 2 ? m_rows - 1 : 1;
    const std::int64_t columnsVisited = (std::int64_t(m_columns) - 1) / columnStep + 1;
    const std::int64_t rowsVisited = (std::int64_t(m_rows) - 1) / rowStep + 1;
    const std::int64_t total = columnsVisited * rowsVisited;
    std::int64_t visited = 0;
    for (std::int64_t i = 0; i < m_rows; i += rowStep)
        for (std::int64_t j = 0; j < m_columns; j += columnStep)
        {
            if (visited == kMaxVisitedCells) return total - visited;
            ++visited;
            // A stop by the visitor answers 0, so it isn't mistaken for cells lost to the cap.
            if (!visit(std::int32_t(i), std::int32_t(j))) return 0;
        }
    return 0;
}

void WzGsMInsertCellLayout::addCornerCellExtents(WzGeExtents3d& extents) const
{
    if (!extents.isValidExtents() || m_columns <= 0 || m_rows <= 0) return;
    // Copied because extents grows in the loop; shifting the grown box would overshoot the array.
    const WzGeExtents3d first = extents;
    const double dx = (m_columns - 1) * m_columnSpacing;
    const double dy = (m_rows - 1) * m_rowSpacing;
    for (const WzGeVector3d& offset : {WzGeVector3d(dx, dy, 0), WzGeVector3d(dx, 0, 0), WzGeVector3d(0, dy, 0)})
    {
        WzGeMatrix3d shift;
        shift.setToTranslation(m_frame.multiplyVector(offset));
        WzGeExtents3d copy = first;
        copy.transformBy(shift);
        extents.addExtents(copy);
    }
}
