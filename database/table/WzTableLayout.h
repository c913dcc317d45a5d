#pragma once
// The geometric steps of laying out a table's block that need no database:
// fitting rows and columns to measured contents, dividing the rows into
// fragments, the corners of a cell and the joining of grid line pieces.

#include <cstdint>
#include <vector>

#include "database/table/WzTableLegacyCell.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzCmColor.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbEntity;

// One measured cell content: the room it needs (margins included for a cell
// of one content), the scale it is placed with (0 for a block whose scale a
// layout of several contents still chooses), the entity that shows it and
// where its insertion point lies from the cell's top-left corner.
struct WzCellContentLayout
{
    bool valid = false;
    double height = 0.0;
    double width = 0.0;
    double scale = 1.0;
    WzSmartPtr<WzDbEntity> entity;
    WzGeVector3d offset;
};

// The margins of a cell by edge.
struct WzTableCellMargins
{
    double top = 0.0;
    double left = 0.0;
    double bottom = 0.0;
    double right = 0.0;
};

// Where a content whose extents run from lo to hi (laid out at the origin)
// must move to sit in a cell of w x h as the alignment (1 .. 9, top left to
// bottom right) and margins ask, from the cell's top-left corner (from its
// bottom-left one when rows run upward, flow 1). The origin for any other
// alignment.
WzGeVector3d wzContentOffsetInCell(std::int32_t alignment, std::int32_t flow, const WzTableCellMargins& margins,
                                   double w, double h, const WzGePoint3d& lo, const WzGePoint3d& hi);

// How a cell lies in the grid: its spans (1 for an unmerged cell) and
// whether a merged range covers it (a covered cell is not its top-left one).
struct WzTableCellSpan
{
    std::int32_t rows = 1;
    std::int32_t columns = 1;
    bool covered = false;
};

using WzTableSpanGrid = std::vector<std::vector<WzTableCellSpan>>;
using WzTableContentGrid = std::vector<std::vector<WzCellContentLayout>>;

// Sum of values[first .. first + count - 1], stopping at the end.
double wzTableSpanSum(const WzArray<double>& values, std::int64_t first, std::int64_t count);

// Grows the rows, then the columns, too small for their measured contents;
// the extra room of a merged cell is spread evenly over its span. Sizes
// only grow. True when any size changed.
bool wzFitTableRowsAndColumns(const WzTableContentGrid& grid, const WzTableSpanGrid& spans,
                              WzArray<double>& rowHeights, WzArray<double>& columnWidths);

// The break data of a table and the rows it walks.
struct WzTableBreakInput
{
    WzArray<double> rowHeights;
    double totalWidth = 0.0;
    WzGeVector3d x = WzGeVector3d::kXAxis;
    WzGeVector3d y = -WzGeVector3d::kYAxis;
    std::int32_t breakOptions = 0;
    std::int32_t breakFlowDirection = 1;
    WzArray<WzTableBreakHeight> breakHeights;
    double breakSpacing = 0.0;
    std::int32_t topLabelRows = 0;
    std::int32_t bottomLabelRows = 0;
    // Per row: the last row of the merge group that starts there (the row
    // itself for an unmerged row); empty means no merges.
    std::vector<std::int32_t> mergeGroupLastRow;
};

// The fragments of a broken table: consecutive row ranges, a merge group
// never split, each at its offset from the table's origin. Empty when
// breaking is off (bit 0x1 of the options).
WzArray<WzTableBreakRowRange> wzComputeTableBreakRowRanges(const WzTableBreakInput& in);

// The rows counted as repeated labels: top (title or header first row, a
// header second row) with bit 0x2, bottom likewise from the end with 0x4.
// rowTypes holds 1 data, 2 title, 4 header per row.
void wzTableRepeatedLabelRows(const std::vector<std::uint32_t>& rowTypes, std::int32_t breakOptions,
                              std::int32_t& top, std::int32_t& bottom);

// The four corners of a cell (its merged range when it starts one) in table
// coordinates, upper left, upper right, lower left, lower right; the
// fragment that holds the row gives the origin when there are several.
void wzTableCellCorners(const WzArray<double>& rowHeights, const WzArray<double>& columnWidths,
                        const WzArray<WzTableBreakRowRange>& fragments, std::int32_t flow, std::int32_t row,
                        std::int32_t column, const WzTableCellSpan& span, WzGePoint3d corners[4]);

// One grid line piece with the properties that decide whether it joins.
struct WzTableGridLine
{
    WzGePoint3d start;
    WzGePoint3d end;
    std::int32_t lineWeight = -1;
    WzCmColor color;
    WzDbObjectId linetype;
    bool hidden = false;
};

bool wzSameTableLineProperties(const WzTableGridLine& a, const WzTableGridLine& b);

// Joins pieces that continue one another in the same direction with the
// same properties into one line; the survivors keep their list order. An
// absorbed piece never absorbs another, and the end points are found
// through a hash of rounded coordinates, so the result does not depend on
// the order of the list and long lists join in near-linear time.
void wzJoinCollinearTableLines(std::vector<WzTableGridLine>& lines);

// A grid line piece whose properties are a look of a list of distinct
// looks (see WzTableGridLooks.h), by index: a table's pieces, two or more a cell,
// then cost their ends and an index each.
struct WzTableGridPiece
{
    WzGePoint3d start;
    WzGePoint3d end;
    std::uint32_t look = 0;
};

// wzJoinCollinearTableLines for such pieces: the same joins, pieces of one
// look joining as pieces of the same properties do.
void wzJoinCollinearTablePieces(std::vector<WzTableGridPiece>& pieces);
