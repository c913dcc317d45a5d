#pragma once
// Block and several contents of table cells, measured from the table's
// content: a cell of one block shows a reference to that block, fitted into
// the cell or at its own scale; in a cell that holds several contents
// (texts and blocks) each content is measured on its own, the contents are
// arranged in an anonymous "*U" block by the cell's content layout
// (stacked, side by side or flowing) and the cell shows one block reference
// to that block.

#include <cstdint>
#include <vector>

#include "database/table/WzTableLayout.h"
#include "runtime/values/WzDbObjectId.h"

class WzDbDatabase;
class WzDbTable;

// Where the "*U" blocks of a generation go: the drawing they are added to
// (null: none is made and such a cell shows nothing) and the blocks made,
// so that those no reference keeps can be erased again.
struct WzTableContentBlocks
{
    WzDbDatabase* pDb = nullptr;
    std::vector<WzDbObjectId> made;
};

// Content i of cell (row, column) of a table with a content, laid out on
// its own: a text at width w, a block from its extents (turned by the
// content's rotation, its attribute texts included) times its scale, or a
// scale of 0 for an automatically scaled block whose arrangement chooses
// it. The offset of a block is its extents' lower corner.
void wzMeasureTableContent(const WzDbTable* pTable, std::int32_t row, std::int32_t column, std::int32_t i, double w,
                           double h, WzCellContentLayout& out);

// Cell (row, column) of one block content measured for a cell of w x h
// (the sums over its merged range): the block's extents, turned by the
// content's rotation and holding its attribute texts, scaled by the stored
// scale or, for a block that scales itself, by the scale that fits it
// inside the margins. The record takes the reference, that scale, the room
// the block needs with the margins (none for a block that scales itself)
// and the offset of its insertion point in the cell. A content of no block
// (none, another class, the table's own block or a layout's) needs no room
// and leaves the rest of the record as it was.
void wzMeasureTableBlockCell(const WzDbTable* pTable, std::int32_t row, std::int32_t column, double w, double h,
                             WzCellContentLayout& out);

// The contents of a cell of several contents measured one by one as their
// arrangement takes them: blocks of their own scale summed, automatically
// scaled blocks and valid texts counted, with the cell's layout code, the
// spacing between its contents and its top and left margins.
struct WzTableMeasuredContents
{
    std::vector<WzCellContentLayout> records;
    double sumHeight = 0.0;
    double sumWidth = 0.0;
    std::int32_t autoBlocks = 0;
    std::int32_t texts = 0;
    std::int32_t layout = 0;
    double spacing = 0.0;
    double marginTop = 0.0;
    double marginLeft = 0.0;
};
void wzMeasureTableContents(const WzDbTable* pTable, std::int32_t row, std::int32_t column, double w, double h,
                            WzTableMeasuredContents& out);

// Whether a measured block is scaled by its arrangement, and the scale it
// takes for room x high.
bool wzIsAutoFitTableContent(const WzCellContentLayout& r);
double wzTableAutoFitScale(double room, double high, const WzCellContentLayout& r);

// Measures a cell of several contents for a cell of w x h (the sums over
// its merged range) into one block reference of a new "*U" block, with the
// offset of that block's box in the cell.
void wzMeasureTableMultipleContents(const WzDbTable* pTable, std::int32_t row, std::int32_t column, double w,
                                    double h, WzCellContentLayout& out, WzTableContentBlocks& blocks);
