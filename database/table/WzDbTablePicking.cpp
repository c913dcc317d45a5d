// Picking a table's cells: the cell (and fragment) under a pick ray, the
// cells a pick window covers, stepping to a neighbouring cell, and the one
// selected cell range the table keeps in memory. An editor's operations:
// the conversion never picks.

#include <algorithm>
#include <cmath>

#include "database/table/WzDbTable.h"
#include "database/table/WzDbTableImpl.h"
#include "database/table/WzTableLayout.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"

namespace table_picking_detail
{
// Does not check how the table is opened; each caller here calls requireReadOpen or
// requireWriteOpen first.
const WzDbTableImpl* pickedTableImplOf(const WzDbTable* p)
{
    return static_cast<const WzDbTableImpl*>(WzDbObjectImpl::getImpl(p));
}

// The row and column counts can exceed the stored sizes, so an index without a size counts as zero
// wide or high instead of reading past the array.
double sizeAt(const WzArray<double>& sizes, std::int32_t i)
{
    return i >= 0 && std::uint32_t(i) < sizes.length() ? sizes[std::uint32_t(i)] : 0.0;
}

// The table's frame: x along the direction in the plane, y the way rows
// advance, z the normal.
struct TableFrame
{
    WzGePoint3d origin;
    WzGeVector3d x, y, z;

    // Dot products give true distances only while the axes are unit length and perpendicular,
    // which frameOf sees to. The resulting y compares directly with summed row heights.
    WzGePoint3d toTable(const WzGePoint3d& world) const
    {
        const WzGeVector3d d = world - origin;
        return WzGePoint3d(d.dotProduct(x), d.dotProduct(y), d.dotProduct(z));
    }
};

TableFrame frameOf(const WzDbTable* pTable, const WzDbTableImpl* p)
{
    TableFrame f;
    f.origin = p->m_position;
    f.z = p->m_normal;
    WzGeStatus status = kGeOk;
    f.z.normalize(WzGeSettings::defaultTolerance, status);
    // A normal too short to normalize falls back to the world Z axis, so the frame always has a
    // plane.
    if (status != kGeOk) f.z = WzGeVector3d::kZAxis;
    // Projecting into the plane makes x perpendicular to z even when the stored direction leans
    // out of it.
    f.x = p->horizontalDirection.orthoProject(f.z);
    f.x.normalize(WzGeSettings::defaultTolerance, status);
    // A direction along the normal: the plane's own X axis, as the table is drawn.
    if (status != kGeOk)
    {
        f.x = WzGeVector3d::kXAxis;
        f.x.transformBy(WzGeMatrix3d::planeToWorld(f.z));
    }
    // With z toward the viewer and x to the right, x cross z points down and z cross x points up.
    // Direction 1 thus makes rows advance upward, and y still grows with the row index.
    f.y = pTable->flowDirection() == 1 ? f.z.crossProduct(f.x) : f.x.crossProduct(f.z);
    return f;
}

bool rayPoint(const TableFrame& f, const WzGePoint3d& point, const WzGeVector3d& viewDir, WzGePoint3d& onPlane)
{
    const WzGePlane plane(f.origin, f.z);
    // False means that the line along the view direction does not meet the table's plane; callers
    // treat that as a miss.
    return plane.intersectWith(point, viewDir, onPlane, WzGeSettings::defaultTolerance.vectorValue);
}

// Anchor: the top-left cell of the merged range holding the cell.
void anchorOf(const WzDbTableImpl* p, std::int32_t& row, std::int32_t& column)
{
    const WzCellRange range = p->mergeRangeAt(row, column);
    // An empty range means the cell is not merged, and the indices stay as they are.
    if (range.isEmpty()) return;
    row = range.m_minRow;
    column = range.m_minColumn;
}

// Looks up the merged range at the first corner of the stored selection, not at the values passed
// in. Those are overwritten only when that corner is merged, and either pointer may be null. It
// does not test whether a selection is set.
void topLeftFromSelection(const WzDbTableImpl* p, std::int32_t* pRow, std::int32_t* pColumn)
{
    const WzCellRange range = p->mergeRangeAt(p->subSelection[0], p->subSelection[2]);
    if (range.isEmpty()) return;
    if (pRow) *pRow = range.m_minRow;
    if (pColumn) *pColumn = range.m_minColumn;
}

// The counterpart for the last corner of the stored selection, giving the last row and column of
// its merged range.
void bottomRightFromSelection(const WzDbTableImpl* p, std::int32_t* pRow, std::int32_t* pColumn)
{
    const WzCellRange range = p->mergeRangeAt(p->subSelection[1], p->subSelection[3]);
    if (range.isEmpty()) return;
    if (pRow) *pRow = range.m_maxRow;
    if (pColumn) *pColumn = range.m_maxColumn;
}

void appendPath(const WzDbTable* pTable, WzArray<WzDbObjectIdArray>* pPaths)
{
    // A null array means the caller wants no paths. Otherwise each call adds one path that holds
    // just the table's id.
    if (!pPaths) return;
    WzDbObjectIdArray path;
    path.append(pTable->objectId());
    pPaths->append(path);
}
} // namespace table_picking_detail

// Turns the pick into table coordinates, picks the fragment if the table is broken, then sums
// heights and widths until a row and a column contain the point. The tolerances widen each cell on
// all sides. The returned cell is the raw one, not the anchor of its merged range.
bool WzDbTableImpl::hitTestCell(const WzDbTable* pTable, const WzGePoint3d& point, const WzGeVector3d& viewDir,
                                double tx, double ty, std::int32_t& row, std::int32_t& column,
                                std::int32_t& fragment)
{
    using namespace table_picking_detail;
    const TableFrame f = frameOf(pTable, this);
    WzGePoint3d onPlane;
    // This return comes before row, column and fragment are written, so the caller must not read
    // them after it.
    if (!rayPoint(f, point, viewDir, onPlane)) return false;
    WzGePoint3d p = f.toTable(onPlane);
    // A point that is not finite hits nothing and is not kept: the last hit
    // point goes into the table's in-memory records, which refuse one.
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
    {
        row = column = fragment = -1;
        return false;
    }
    std::int32_t first = 0, end = numRows, columns = numColumns;
    fragment = -1;
    // Breaking counts only with the option bit set and at least two row ranges; otherwise the
    // table is hit as one piece and fragment stays -1.
    if ((breakOptions & 0x1) && breakRowRanges.length() >= 2)
    {
        const double width = wzTableSpanSum(columnWidths, 0, columnWidths.length());
        bool found = false;
        for (std::uint32_t i = 0; i < breakRowRanges.length() && !found; ++i)
        {
            const WzTableBreakRowRange& range = breakRowRanges[i];
            // The offset is a world vector from the table's position, so it is carried into the
            // table frame before comparing.
            const WzGePoint3d o = f.toTable(m_position + range.offset);
            // The row count is worked out in 64 bits, since lastRow comes from stored data and
            // adding one to the largest 32-bit value would overflow.
            const double h = wzTableSpanSum(rowHeights, range.firstRow, std::int64_t(range.lastRow) - range.firstRow + 1);
            // Each fragment is tested over the full table width. Where widened fragments overlap,
            // the first in the list wins because the loop stops once one is found.
            if (o.y - ty <= p.y && p.y <= o.y + h + ty && o.x - tx <= p.x && p.x <= o.x + width + tx)
            {
                found = true;
                fragment = std::int32_t(i);
                // From here the point is relative to the fragment's corner, which lets the row
                // walk start at height 0 with the fragment's first row. With the corner at x 50, a
                // point at x 53 becomes 3.
                p = WzGePoint3d(p.x - o.x, p.y - o.y, p.z - o.z);
                first = range.firstRow;
                // lastRow is inclusive and end is exclusive, hence the added one; the table's row
                // count still caps it.
                end = std::int32_t(std::min<std::int64_t>(numRows, std::int64_t(range.lastRow) + 1));
            }
        }
        // A point between fragments leaves both walks empty, so the common miss code below handles
        // it.
        if (!found) end = first, columns = 0;
    }
    // Rows and columns past the stored sizes (or before the first) have
    // none, so the first of them answers for all the rest: read counts
    // cannot make the walks long.
    first = std::max(first, -1);
    // With 5 stored heights and a claimed million rows, the walk ends after index 5, the first row
    // without a height.
    end = std::int32_t(std::min<std::int64_t>(end, std::int64_t(rowHeights.length()) + 1));
    columns = std::int32_t(std::min<std::int64_t>(columns, std::int64_t(columnWidths.length()) + 1));
    row = -1;
    column = -1;
    double m = 0.0;
    for (std::int32_t r = first; r < end; ++r)
    {
        const double h = sizeAt(rowHeights, r);
        // The lower bound is inclusive and the upper exclusive. For two rows of height 10, y = 10
        // gives row 1 without tolerance, but row 0 with a tolerance of 1, because the earlier row
        // is tried first.
        if (m - ty <= p.y && p.y < m + h + ty)
        {
            row = r;
            break;
        }
        m += h;
    }
    m = 0.0;
    for (std::int32_t c = 0; c < columns; ++c)
    {
        const double w = sizeAt(columnWidths, c);
        if (m - tx <= p.x && p.x < m + w + tx)
        {
            column = c;
            break;
        }
        m += w;
    }
    // Kept on a miss too, and relative to the fragment if one was found. isNearCellEdge reads it
    // afterwards.
    lastHitPoint = p;
    if (row >= 0 && column >= 0) return true;
    // A row without a column, or the reverse, is a miss, so the three results are reset together.
    row = column = fragment = -1;
    return false;
}

// Must follow a hitTestCell call and be given its fragment, because it measures against
// lastHitPoint, whose origin depends on that fragment.
bool WzDbTableImpl::isNearCellEdge(std::int32_t row, std::int32_t column, double tx, double ty,
                                   std::int32_t fragment) const
{
    using namespace table_picking_detail;
    // These ends are exclusive and 64-bit, so adding one cannot overflow.
    std::int64_t lastRow = std::int64_t(row) + 1, lastColumn = std::int64_t(column) + 1;
    const WzCellRange range = this->mergeRangeAt(row, column);
    if (!range.isEmpty())
    {
        // For a merged cell the far edges are those of the whole range, so its inner grid lines do
        // not count as edges.
        lastRow = std::max<std::int64_t>(lastRow, std::int64_t(range.m_maxRow) + 1);
        lastColumn = std::max<std::int64_t>(lastColumn, std::int64_t(range.m_maxColumn) + 1);
    }
    std::int32_t firstRow = 0;
    if (fragment != -1)
    {
        // -1 stands for an unbroken table; another value must index a stored row range.
        if (fragment < 0 || std::uint32_t(fragment) >= breakRowRanges.length()) throw WzError(eInvalidIndex);
        firstRow = breakRowRanges[std::uint32_t(fragment)].firstRow;
        // A merged range that runs on into the next fragment is cut off at this fragment's last
        // row.
        lastRow = std::min<std::int64_t>(lastRow, std::int64_t(breakRowRanges[std::uint32_t(fragment)].lastRow) + 1);
    }
    // Heights are summed from the fragment's first row, to match the origin of the kept hit point.
    const double top = wzTableSpanSum(rowHeights, firstRow, std::int64_t(row) - firstRow);
    const double bottom = top + wzTableSpanSum(rowHeights, row, lastRow - row);
    const double left = wzTableSpanSum(columnWidths, 0, column);
    const double right = left + wzTableSpanSum(columnWidths, column, lastColumn - column);
    const WzGePoint3d& p = lastHitPoint;
    // Both comparisons are strict, so a zero tolerance matches nothing. An edge at 10 is near a
    // point at 10.3 with tolerance 0.5, as 9.8 < 10 < 10.8.
    auto within = [](double edge, double at, double tol) { return at - tol < edge && edge < at + tol; };
    return within(left, p.x, tx) || within(right, p.x, tx) || within(top, p.y, ty) || within(bottom, p.y, ty);
}

bool WzDbTable::hitTest(const WzGePoint3d& point, const WzGeVector3d& viewDir, double tolX, double tolY,
                        std::int32_t& row, std::int32_t& column) const
{
    using namespace table_picking_detail;
    requireReadOpen();
    // The const is cast away because hitTestCell records the last hit point, although the table is
    // open only for reading.
    auto* p = const_cast<WzDbTableImpl*>(pickedTableImplOf(this));
    std::int32_t fragment = -1;
    const bool hit = p->hitTestCell(this, point, viewDir, tolX, tolY, row, column, fragment);
    if (hit && row != -1 && column != -1) anchorOf(p, row, column);
    return hit;
}

// kind tells the outcomes apart: 0 for a miss, 8 for a hit near a cell edge, 1 for a hit inside a
// cell.
bool WzDbTable::hitTestDetailed(const WzGePoint3d& point, const WzGeVector3d& viewDir, double tolX, double tolY,
                                std::int32_t& row, std::int32_t& column, std::int32_t& contentIndex,
                                std::int32_t& kind) const
{
    using namespace table_picking_detail;
    requireReadOpen();
    auto* p = const_cast<WzDbTableImpl*>(pickedTableImplOf(this));
    contentIndex = 0;
    std::int32_t fragment = -1;
    if (!p->hitTestCell(this, point, viewDir, tolX, tolY, row, column, fragment))
    {
        row = column = -1;
        kind = 0;
        return false;
    }
    // Moves to the anchor first, so the edge test and the content lookup both see the whole merged
    // cell.
    anchorOf(p, row, column);
    // The edge test is skipped when both tolerances are practically zero, since no point could
    // then be near an edge.
    if ((std::fabs(tolX) > 1e-10 || std::fabs(tolY) > 1e-10) && p->isNearCellEdge(row, column, tolX, tolY, fragment))
    {
        // An edge hit returns true with no cell, so callers must look at kind before using row and
        // column.
        row = column = -1;
        kind = 8;
        return true;
    }
    // With a single content or none, the index stays at the 0 set above.
    if (p->content && p->content->numContents(row, column) > 1)
    {
        // The cell's size over its merged range, and its corner: rows above
        // it counted from the first row of its fragment.
        const WzCellRange range = p->mergeRangeAt(row, column);
        const std::int32_t lastRow = range.isEmpty() ? row : range.m_maxRow;
        const std::int32_t lastColumn = range.isEmpty() ? column : range.m_maxColumn;
        // The last column is inclusive, hence the added one: columns 2 to 4 sum three widths.
        const double w = wzTableSpanSum(p->columnWidths, column, std::int64_t(lastColumn) - column + 1);
        const double h = wzTableSpanSum(p->rowHeights, row, std::int64_t(lastRow) - row + 1);
        std::int32_t firstRow = 0;
        if ((p->breakOptions & 0x1) && fragment >= 0 && std::uint32_t(fragment) < p->breakRowRanges.length())
            firstRow = p->breakRowRanges[std::uint32_t(fragment)].firstRow;
        const WzGePoint3d origin(wzTableSpanSum(p->columnWidths, 0, column),
                                 wzTableSpanSum(p->rowHeights, firstRow, std::int64_t(row) - firstRow), 0.0);
        contentIndex = p->contentIndexAt(this, row, column, w, h, origin);
    }
    kind = 1;
    return true;
}

WzResult WzDbTable::selectCellAt(const WzGePoint3d& point, const WzGeVector3d& viewDir, double tolX, double tolY,
                                 bool allowOutside, std::int32_t& row, std::int32_t& column,
                                 WzArray<WzDbObjectIdArray>* pPaths) const
{
    using namespace table_picking_detail;
    if (!hitTest(point, viewDir, tolX, tolY, row, column))
    {
        if (!allowOutside) return eSubSelectionSetEmpty;
        // With allowOutside a miss is reported as the first cell and the table's path is still
        // added.
        row = column = 0;
    }
    appendPath(this, pPaths);
    return eOk;
}

WzResult WzDbTable::selectCellRange(const WzGePoint3d& first, const WzGePoint3d& second, const WzGeVector3d& viewDir,
                                    double tolX, double tolY, std::int32_t& minRow, std::int32_t& maxRow,
                                    std::int32_t& minColumn, std::int32_t& maxColumn,
                                    WzArray<WzDbObjectIdArray>* pPaths) const
{
    using namespace table_picking_detail;
    requireReadOpen();
    auto* p = const_cast<WzDbTableImpl*>(pickedTableImplOf(this));
    std::int32_t r1 = -1, c1 = -1, f1 = -1, r2 = -1, c2 = -1, f2 = -1;
    // The first point has to hit a cell, as every range below starts from it.
    if (!p->hitTestCell(this, first, viewDir, tolX, tolY, r1, c1, f1)) return eOutOfRange;
    // Both points in the same fragment, or both in an unbroken table where each fragment is -1,
    // give the box spanned by the two cells in whichever order they were picked.
    if (p->hitTestCell(this, second, viewDir, tolX, tolY, r2, c2, f2) && f2 == f1)
    {
        minRow = std::min(r1, r2);
        maxRow = std::max(r1, r2);
        minColumn = std::min(c1, c2);
        maxColumn = std::max(c1, c2);
    }
    else
    {
        const TableFrame f = frameOf(this, p);
        WzGePoint3d onPlane;
        if (!rayPoint(f, second, viewDir, onPlane)) return eOutOfRange;
        // These coordinates are measured from the table's own origin, without any fragment shift.
        const WzGePoint3d q = f.toTable(onPlane);
        const double w = wzTableSpanSum(p->columnWidths, 0, p->columnWidths.length());
        const double h = wzTableSpanSum(p->rowHeights, 0, p->rowHeights.length());
        const std::int32_t rows = p->numRows, columns = p->numColumns;
        auto indexAt = [](const WzArray<double>& sizes, std::int32_t count, double at) {
            double m = 0.0;
            for (std::int32_t i = 0; i < count; ++i)
            {
                const double s = sizeAt(sizes, i);
                if (m <= at && at < m + s) return i;
                m += s;
            }
            return count;
        };
        if (q.x < 0.0 && q.y < 0.0)
        {
            // Past the top left corner, the range runs from the table's first cell to the first
            // picked cell.
            minRow = 0, maxRow = r1, minColumn = 0, maxColumn = c1;
        }
        else if (q.x >= w && q.y >= h)
        {
            minRow = r1, maxRow = rows - 1, minColumn = c1, maxColumn = columns - 1;
        }
        else if (0.0 < q.y && q.y < h)
        {
            // The second point's height picks the other row, and its side picks the columns. From
            // cell (2, 1) in a table of 4 columns, a point right of the table level with row 4
            // gives rows 2 to 4 and columns 1 to 3.
            const std::int32_t i = indexAt(p->rowHeights, rows, q.y);
            minRow = std::min(r1, i), maxRow = std::max(r1, i);
            if (q.x < 0.0) minColumn = 0, maxColumn = c1;
            else minColumn = c1, maxColumn = columns - 1;
        }
        else if (0.0 < q.x && q.x < w)
        {
            // The same idea with the axes swapped: the second point's x picks the other column,
            // and the rows run to the top or bottom of the table.
            const std::int32_t i = indexAt(p->columnWidths, columns, q.x);
            minColumn = std::min(c1, i), maxColumn = std::max(c1, i);
            if (q.y < 0.0) minRow = 0, maxRow = r1;
            else minRow = r1, maxRow = rows - 1;
        }
    }
    topLeftFromSelection(p, &minRow, &minColumn);
    bottomRightFromSelection(p, &maxRow, &maxColumn);
    appendPath(this, pPaths);
    return eOk;
}

bool WzDbTable::appendSubSelectionPath(WzArray<WzDbObjectIdArray>& paths) const
{
    using namespace table_picking_detail;
    requireReadOpen();
    // The result is true even if no selection is set; only the array shows whether a path was
    // added.
    if (pickedTableImplOf(this)->stateFlags & 0x1) appendPath(this, &paths);
    return true;
}

WzResult WzDbTable::getSubSelection(std::int32_t& minRow, std::int32_t& maxRow, std::int32_t& minColumn,
                                    std::int32_t& maxColumn) const
{
    using namespace table_picking_detail;
    requireReadOpen();
    const WzDbTableImpl* p = pickedTableImplOf(this);
    // Filled before the state test, so a caller that gets eSubSelectionSetEmpty has -1 in all four
    // values.
    minRow = maxRow = minColumn = maxColumn = -1;
    if (!(p->stateFlags & 0x1)) return eSubSelectionSetEmpty;
    minRow = p->subSelection[0];
    maxRow = p->subSelection[1];
    minColumn = p->subSelection[2];
    maxColumn = p->subSelection[3];
    return eOk;
}

// Takes two rows, then two columns, each pair in either order, and stores them as first row, last
// row, first column, last column.
WzResult WzDbTable::setSubSelection(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d)
{
    using namespace table_picking_detail;
    requireWriteOpen();
    auto* p = const_cast<WzDbTableImpl*>(pickedTableImplOf(this));
    // Rejected input returns before anything is written, so an earlier selection survives. Passing
    // -1 does not clear the selection; clearSubSelection does.
    if (a < 0 || b < 0 || c < 0 || d < 0) return eInvalidInput;
    if (a >= p->numRows || b >= p->numRows || c >= p->numColumns || d >= p->numColumns) return eInvalidInput;
    p->subSelection[0] = std::min(a, b);
    p->subSelection[1] = std::max(a, b);
    p->subSelection[2] = std::min(c, d);
    p->subSelection[3] = std::max(c, d);
    // Grows the selection outward when a corner lies in a merged range. Selecting only cell (1, 1)
    // inside a merged block of rows 0 to 2 and columns 0 to 2 ends as that whole block.
    const WzCellRange start = p->mergeRangeAt(p->subSelection[0], p->subSelection[2]);
    if (!start.isEmpty()) p->subSelection[0] = start.m_minRow, p->subSelection[2] = start.m_minColumn;
    const WzCellRange end = p->mergeRangeAt(p->subSelection[1], p->subSelection[3]);
    if (!end.isEmpty()) p->subSelection[1] = end.m_maxRow, p->subSelection[3] = end.m_maxColumn;
    // This bit alone says that a selection exists, so it is set after the four values are in
    // place.
    p->stateFlags |= 0x1;
    return eOk;
}

WzResult WzDbTable::setSubSelection(const WzCellRange& range)
{
    return setSubSelection(range.m_minRow, range.m_maxRow, range.m_minColumn, range.m_maxColumn);
}

void WzDbTable::clearSubSelection()
{
    using namespace table_picking_detail;
    requireWriteOpen();
    auto* p = const_cast<WzDbTableImpl*>(pickedTableImplOf(this));
    // Clears just the selection bit and keeps the other state bits.
    p->stateFlags &= std::uint8_t(~0x1);
    // The corners are reset as well because topLeftFromSelection and bottomRightFromSelection read
    // them without testing the bit.
    std::fill(std::begin(p->subSelection), std::end(p->subSelection), -1);
}

bool WzDbTable::hasSubSelection() const
{
    using namespace table_picking_detail;
    requireReadOpen();
    return (pickedTableImplOf(this)->stateFlags & 0x1) != 0;
}

// Direction 3 steps left, 4 down, 5 up, and every other value right. row and column carry the
// starting cell in and the new cell out.
WzResult WzDbTable::navigateCell(std::int32_t direction, std::int32_t& row, std::int32_t& column,
                                 WzArray<WzDbObjectIdArray>* pPaths) const
{
    using namespace table_picking_detail;
    requireReadOpen();
    const WzDbTableImpl* p = pickedTableImplOf(this);
    if (row < 0 || column < 0) return eInvalidInput;
    const std::int32_t rows = p->numRows, columns = p->numColumns;
    // Works on copies, so a step that fails leaves the caller's row and column unchanged.
    std::int32_t r = row, c = column;
    WzResult rc = eOk;
    switch (direction)
    {
    case 3:
        topLeftFromSelection(p, &r, &c);
        if (c > 0) --c;
        else if (r > 0) --r, c = 0;
        else rc = eInvalidInput;
        break;
    case 4:
        // Starts from the last row of a merged selection, so that stepping down leaves the merged
        // cell instead of landing inside it.
        bottomRightFromSelection(p, &r, nullptr);
        if (r < rows - 1) ++r;
        else rc = eInvalidInput;
        break;
    case 5:
        topLeftFromSelection(p, &r, nullptr);
        if (r > 0) --r;
        else rc = eInvalidInput;
        break;
    default:
        bottomRightFromSelection(p, nullptr, &c);
        // At the last column the step wraps to the start of the next row: with 4 columns, (1, 3)
        // goes to (2, 0). From the last cell of the table it fails.
        if (c < columns - 1) ++c;
        else if (row < rows - 1) r = row + 1, c = 0;
        else rc = eInvalidInput;
        break;
    }
    if (rc == eOk)
    {
        topLeftFromSelection(p, &r, &c);
        row = r;
        column = c;
    }
    // The path is added whether or not the step succeeded.
    appendPath(this, pPaths);
    return rc;
}
