#pragma once
// The table entity (ACAD_TABLE): a block reference whose "*T" block holds the
// drawn grid of cells. A table read from a file draws its stored block; the
// older file layouts keep the cells inline in the entity, and those records
// are read, kept and written back.

#include <cstdint>

#include "database/blockref/WzDbBlockReference.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/objects/WzArray.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbTableImpl;
struct WzCellRange;

class WzDbTable : public WzDbBlockReference
{
    WZ_RX_DECLARE_MEMBERS(WzDbTable)

    static WzSmartPtr<WzDbTable> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // --- style and size -------------------------------------------------------------------
    WzDbObjectId tableStyle() const;
    WzGeVector3d horizontalDirection() const;
    // Stored normalised; a vector too short to normalise answers 5 (eInvalidInput)
    // and changes nothing.
    WzResult setHorizontalDirection(const WzGeVector3d& direction);
    std::int32_t numRows() const;
    std::int32_t numColumns() const;
    // The older layouts' widths and heights: the sums, and one by index
    // (eInvalidIndex past the arrays).
    double width() const;
    double height() const;
    double columnWidth(std::uint32_t column) const;
    double rowHeight(std::uint32_t row) const;
    // From the table's override, else its table style, else downward (0).
    std::int32_t flowDirection() const;
    bool isTitleSuppressed() const;
    bool isHeaderSuppressed() const;
    double horzCellMargin() const;
    double vertCellMargin() const;

    // --- formats by row type (1 data, 2 title, 4 header) -----------------------------------
    // Getters read the first row of the type (title row 0, header row 0 or
    // 1, the first data row) at its row-level address of the content; with
    // no such row (or any other type) they answer 1, true, a by-layer
    // colour, the null id and 0.0, and the grid forms the table style's
    // value for the type (throwing when the style id opens as no table
    // style). Setters take a bit set of types and write the title row, the
    // header row and every "_DATA" row from the first one on; other bits
    // are ignored, absent types skipped. A table without content (its cells
    // inline, as the older layouts keep them) answers the getters' defaults
    // and refuses the setters with 4.
    std::uint32_t alignment(std::uint32_t rowType) const;
    void setAlignment(std::uint32_t alignment, std::uint32_t rowTypes);
    bool isBackgroundColorNone(std::uint32_t rowType) const;
    // Never switches a fill on: false stores each row's colour back as it is.
    void setBackgroundColorNone(bool none, std::uint32_t rowTypes);
    WzCmColor backgroundColor(std::uint32_t rowType) const;
    void setBackgroundColor(const WzCmColor& color, std::uint32_t rowTypes);
    WzCmColor contentColor(std::uint32_t rowType) const;
    void setContentColor(const WzCmColor& color, std::uint32_t rowTypes);
    WzDbObjectId textStyle(std::uint32_t rowType) const;
    void setTextStyle(const WzDbObjectId& id, std::uint32_t rowTypes);
    double textHeight(std::uint32_t rowType) const;
    void setTextHeight(double height, std::uint32_t rowTypes);
    std::int32_t gridLineWeight(std::uint32_t gridLineType, std::uint32_t rowType) const;
    void setGridLineWeight(std::int32_t lineWeight, std::uint32_t gridLineTypes, std::uint32_t rowTypes);
    WzCmColor gridColor(std::uint32_t gridLineType, std::uint32_t rowType) const;
    std::int32_t gridVisibility(std::uint32_t gridLineType, std::uint32_t rowType) const;
    void setGridVisibility(std::int32_t visibility, std::uint32_t gridLineTypes, std::uint32_t rowTypes);
    void setGridColor(const WzCmColor& color, std::uint32_t gridLineTypes, std::uint32_t rowTypes);

    // --- drawing --------------------------------------------------------------------------
    // The extents of the grid from the position along the direction (widths)
    // and across it (heights, by the flow direction); a table without sizes
    // answers the extents of its block as a block reference does.
    WzResult subGetGeomExtents(WzGeExtents3d& extents) const override;
    // Table coordinates to world: origin at the position, X along the
    // direction, Z along the normal.
    WzGeMatrix3d tableTransform() const;
    // Draws the stored block of a resident table as it is; a resident table
    // without a usable block, and a table outside any database, draw what
    // their cells generate (kept for later draws).
    bool subWorldDraw(WzGiWorldDraw* pWd) override;

    // --- the generated block ----------------------------------------------------------------
    // Makes the table's block anew from its cells when forced or when the
    // table was modified: rows and columns grow to their contents, the
    // block's entities keep their ids and handles as far as their number
    // allows. A block that other entities insert, or that is not an
    // anonymous "*T" block, is left alone and a new "*T" block is inserted.
    // 5 without a valid table style or without a database.
    WzResult recomputeTableBlock(bool force);
    // The room the contents need: per column or row, and summed.
    double minimumColumnWidth(std::uint32_t column) const;
    double minimumRowHeight(std::uint32_t row) const;
    double minimumTableWidth() const;
    double minimumTableHeight() const;
    // The four world corners of a cell (upper left, upper right, lower left,
    // lower right), moved in by the margins unless isOuterCell; 5 for a cell
    // outside the table, 28 for an array shorter than four.
    void getCellExtents(std::uint32_t row, std::uint32_t column, bool isOuterCell, WzArray<WzGePoint3d>& points) const;
    // Where the cell's content is attached, by its alignment.
    WzGePoint3d getCellAttachmentPoint(std::uint32_t row, std::uint32_t column) const;

    // 137 for a matrix that is not uniformly scaled and orthogonal. The
    // placement goes as a block reference's does (the stored block follows
    // it); the direction turns with the matrix and the stored sizes (widths,
    // heights, margins, text heights, block scales, break data) take its
    // scale, so that the grid and its extents stay those of the block.
    WzResult subTransformBy(const WzGeMatrix3d& xform) override;

    // After a write open: a table whose graphics changed gets a regenerated
    // block (one of its own when it shares another's); the table style lists the table among its persistent reactors while the
    // table is not erased. Nothing is done while a file is read or undo runs.
    void subClose() override;
    // A table style that does not open as one is reported and, when fixing,
    // replaced by the database's current one; 122 outside a database.
    void audit(WzAuditInfo* pAuditInfo) override;
    // Notes for the close step whether the table's block came along.
    void appendToOwner(WzDbIdPair& pair, WzDbObject* pOwner, WzDbIdMapping& mapping) override;

    // --- filing ---------------------------------------------------------------------------
    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

    // --- picking and the selected cell range (in memory only) -------------------
    // The cell under the pick ray (the top-left cell of its merged range).
    bool hitTest(const WzGePoint3d& point, const WzGeVector3d& viewDir, double tolX, double tolY, std::int32_t& row,
                 std::int32_t& column) const;
    // Also whether a grid line was picked (kind 8; 1 a cell, 0 nothing);
    // the content index is that of the first content.
    bool hitTestDetailed(const WzGePoint3d& point, const WzGeVector3d& viewDir, double tolX, double tolY,
                         std::int32_t& row, std::int32_t& column, std::int32_t& contentIndex, std::int32_t& kind) const;
    // 436 on a miss unless allowOutside (then cell 0, 0).
    WzResult selectCellAt(const WzGePoint3d& point, const WzGeVector3d& viewDir, double tolX, double tolY,
                          bool allowOutside, std::int32_t& row, std::int32_t& column,
                          WzArray<WzDbObjectIdArray>* pPaths = nullptr) const;
    // 145 when the first point misses or the second ray misses the plane.
    WzResult selectCellRange(const WzGePoint3d& first, const WzGePoint3d& second, const WzGeVector3d& viewDir,
                             double tolX, double tolY, std::int32_t& minRow, std::int32_t& maxRow,
                             std::int32_t& minColumn, std::int32_t& maxColumn,
                             WzArray<WzDbObjectIdArray>* pPaths = nullptr) const;
    bool appendSubSelectionPath(WzArray<WzDbObjectIdArray>& paths) const;
    // 436 (and four -1) without a selection.
    WzResult getSubSelection(std::int32_t& minRow, std::int32_t& maxRow, std::int32_t& minColumn,
                             std::int32_t& maxColumn) const;
    // Sorted and widened at its corners to merged ranges; 5 (nothing
    // changed) for an index outside the grid.
    WzResult setSubSelection(std::int32_t minRow, std::int32_t maxRow, std::int32_t minColumn, std::int32_t maxColumn);
    WzResult setSubSelection(const WzCellRange& range);
    void clearSubSelection();
    bool hasSubSelection() const;
    // Direction 3 left, 4 down, 5 up, any other right; 5 at the grid's end.
    WzResult navigateCell(std::int32_t direction, std::int32_t& row, std::int32_t& column,
                          WzArray<WzDbObjectIdArray>* pPaths = nullptr) const;

protected:
    explicit WzDbTable(WzDbTableImpl* pImpl) noexcept;
};

using WzDbTablePtr = WzSmartPtr<WzDbTable>;

class WzDbTableContent;

// Rows of a type, by the cell style names of the content's rows (compared
// exactly): the title row is row 0 named "_TITLE"; the header row row 0
// named "_HEADER", else row 1 so named; the first data row the lowest
// "_DATA" row. -1 when there is none, and for any type but 1, 2 and 4.
std::int32_t titleRowIndex(const WzDbTableContent* pContent);
std::int32_t headerRowIndex(const WzDbTableContent* pContent);
std::int32_t firstDataRowIndex(const WzDbTableContent* pContent);
std::int32_t rowIndexOfType(const WzDbTableContent* pContent, std::uint32_t rowType);
