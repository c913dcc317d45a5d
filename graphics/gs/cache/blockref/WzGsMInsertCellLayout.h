#pragma once
// The array of a multiple block reference as its node learns it: columns and
// rows with their spacings in the cell space, and the frame (model-to-world
// transform) the first cell was drawn in. Cells are counted in 64 bits; a
// walk over them visits at most kMaxVisitedCells and says how many it left
// out, so that an array of 32767 x 32767 cells stays bounded. A layout with
// non-finite spacing shows its first cell only.

#include <cstdint>
#include <functional>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"

class WzGsMInsertCellLayout
{
public:
    static constexpr std::int64_t kMaxVisitedCells = 1000000;

    // Counts below 1 give an empty array. False when a spacing is not
    // finite: the layout is then one cell.
    bool set(std::int32_t columns, std::int32_t rows, double columnSpacing, double rowSpacing,
             const WzGeMatrix3d& cellFrame);

    std::int32_t columns() const noexcept { return m_columns; }
    std::int32_t rows() const noexcept { return m_rows; }
    double columnSpacing() const noexcept { return m_columnSpacing; }
    double rowSpacing() const noexcept { return m_rowSpacing; }
    const WzGeMatrix3d& cellFrame() const noexcept { return m_frame; }
    std::int64_t cellCount() const noexcept { return std::int64_t(m_columns) * m_rows; }

    // The cell's offset in the cell space and its world-space repetition
    // transform, frame x translation x frame inverse.
    WzGeVector3d cellOffset(std::int32_t row, std::int32_t column) const noexcept;
    WzGeMatrix3d repetitionTransform(std::int32_t row, std::int32_t column) const;

    // Row by row, column by column; cornersOnly visits only the corner cells
    // (what extents need). The visitor answers false to stop. Answers the
    // number of cells left out beyond the cap.
    std::int64_t forEachCell(bool cornersOnly, const std::function<bool(std::int32_t, std::int32_t)>& visit) const;

    // Widens valid extents of the first cell by the three other corner cells.
    void addCornerCellExtents(WzGeExtents3d& extents) const;

private:
    std::int32_t m_columns = 0;
    std::int32_t m_rows = 0;
    double m_columnSpacing = 0.0;
    double m_rowSpacing = 0.0;
    WzGeMatrix3d m_frame;
};
