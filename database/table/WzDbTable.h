#pragma once
// The table entity (ACAD_TABLE): a block reference whose "*T" block holds the
// drawn grid of cells. A table read from a file draws its stored block; the
// older file layouts keep the cells inline in the entity, and those records
// are read, kept and written back.

#include <cstdint>

#include "database/blockref/WzDbBlockReference.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "gi/WzGiOwnContent.h"
#include "runtime/objects/WzArray.h"
#include "geometry/base/WzGeVector3d.h"

class WzDbTableImpl;
class WzValue;
class WzDbLinkedTableData;

// The edges of a cell as the older cell operations name them; the grid forms
// taking it address the content's grid lines 1 (top), 32 (right), 4
// (bottom) and 8 (left).
enum WzCellEdgeMask : std::uint32_t
{
    kCellEdgeTop = 1,
    kCellEdgeRight = 2,
    kCellEdgeBottom = 4,
    kCellEdgeLeft = 8
};
struct WzCellRange;

class WzDbTable : public WzDbBlockReference, public WzGiOwnContent
{
    WZ_RX_DECLARE_MEMBERS(WzDbTable)
    // Its in-memory records carry what the file record leaves out
    // (TableHeldStateStep).
    WZ_DB_FILES_OWN_STATE(WzDbBlockReference)

    static WzSmartPtr<WzDbTable> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // --- style and size -------------------------------------------------------------------
    WzDbObjectId tableStyle() const;
    WzGeVector3d horizontalDirection() const;
    // Stored normalised; a vector too short to normalise answers 5 (eInvalidInput)
    // and changes nothing.
    WzResult setHorizontalDirection(const WzGeVector3d& direction);
    // 5 for an id that is not valid; a style of another class is refused
    // before the reactors of either style are touched. A table in a database
    // moves from the old style's persistent reactors to the new one's.
    WzResult setTableStyle(const WzDbObjectId& styleId);
    std::int32_t numRows() const;
    std::int32_t numColumns() const;
    // The older layouts' widths and heights: the sums, and one by index
    // (eInvalidIndex past the arrays).
    double width() const;
    double height() const;
    double columnWidth(std::uint32_t column) const;
    double rowHeight(std::uint32_t row) const;
    // The grid's size through the content (4 for a table without one; 5
    // for a count of 0 or a size that is not positive, before anything
    // changes). Distributing a total keeps the sizes' proportions, or
    // shares it evenly when they sum to zero. Insertions and deletions are
    // the content's (a count below 1 is 5); the new rows or columns get
    // the size given, which may not be within 1e-10 of zero.
    void setNumRows(std::int32_t rows);
    void setNumColumns(std::int32_t columns);
    void setSize(std::int32_t rows, std::int32_t columns);
    void setWidth(double width);
    void setHeight(double height);
    void setColumnWidth(double width);
    void setColumnWidth(std::int32_t column, double width);
    void setRowHeight(double height);
    void setRowHeight(std::int32_t row, double height);
    void insertColumns(std::int32_t column, double width, std::int32_t count);
    void deleteColumns(std::int32_t column, std::int32_t count);
    void insertRows(std::int32_t row, double height, std::int32_t count);
    void deleteRows(std::int32_t row, std::int32_t count);
    // Renames the first rows' cell styles: suppressing the title makes the
    // title row the header and the header a data row; restoring names row 0
    // the title again and pushes the header down a row.
    void suppressTitleRow(bool suppress);
    void suppressHeaderRow(bool suppress);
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

    // --- formats of one cell ---------------------------------------------------------------
    // The cell forms of the formats go to the table content, which resolves
    // a value through the cell, its row, the table and the cell style; row
    // or column -1 addresses a row, a column or the table. An address
    // without a format record is 5, a locked format 99 for the setters. A
    // table that keeps its cells inline (no content) answers 4 for all of
    // them: the inline records are rebuilt from the content, not the other
    // way.
    std::uint32_t alignment(std::int32_t row, std::int32_t column) const;
    void setAlignment(std::int32_t row, std::int32_t column, std::uint32_t alignment);
    bool isBackgroundColorNone(std::int32_t row, std::int32_t column) const;
    // Switching the fill on keeps the colour in index form: a fill that was
    // off comes back by block, a true colour as its nearest index.
    void setBackgroundColorNone(std::int32_t row, std::int32_t column, bool none);
    WzCmColor backgroundColor(std::int32_t row, std::int32_t column) const;
    void setBackgroundColor(std::int32_t row, std::int32_t column, const WzCmColor& color);
    // Content -1 for the cell itself, else the index of one of its contents.
    WzCmColor contentColor(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    void setContentColor(std::int32_t row, std::int32_t column, const WzCmColor& color);
    WzDbObjectId textStyle(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    void setTextStyle(std::int32_t row, std::int32_t column, const WzDbObjectId& id);
    double textHeight(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    void setTextHeight(std::int32_t row, std::int32_t column, double height);
    // The rotation in radians, and in quarter turns (0 for any angle that
    // is none of the four within 1e-10; -pi counts as a half turn).
    using WzDbBlockReference::rotation;
    double rotation(std::int32_t row, std::int32_t column, std::int32_t content) const;
    std::int32_t textRotation(std::int32_t row, std::int32_t column) const;
    std::int32_t gridLineWeight(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    void setGridLineWeight(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                           std::int32_t lineWeight);
    WzCmColor gridColor(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    void setGridColor(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes, const WzCmColor& color);
    std::int32_t gridVisibility(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    void setGridVisibility(std::int32_t row, std::int32_t column, std::uint32_t gridLineTypes,
                           std::int32_t visibility);

    // The bits of what the cell's own line of the grid line type sets (0x2
    // lineweight, 0x4 linetype, 0x8 colour, 0x10 visibility); 0 when the
    // cell keeps no line of its own there.
    std::uint32_t gridOverrideFlags(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    // The same grid properties by cell edges; several edges at once for the
    // setters (a getter answers the first grid line of the mask the content
    // answers for).
    std::int32_t gridLineWeight(std::int32_t row, std::int32_t column, WzCellEdgeMask edges) const;
    void setGridLineWeight(std::int32_t row, std::int32_t column, WzCellEdgeMask edges, std::int32_t lineWeight);
    WzCmColor gridColor(std::int32_t row, std::int32_t column, WzCellEdgeMask edges) const;
    void setGridColor(std::int32_t row, std::int32_t column, WzCellEdgeMask edges, const WzCmColor& color);
    std::int32_t gridVisibility(std::int32_t row, std::int32_t column, WzCellEdgeMask edges) const;
    void setGridVisibility(std::int32_t row, std::int32_t column, WzCellEdgeMask edges, std::int32_t visibility);
    // Appends the older layouts' override keys the cell's own formats
    // amount to: 130, 132-135 from its first content's format, then per edge
    // (top, right, bottom, left) colour 136-139, lineweight 140-143 and
    // visibility 144-147. True when the array is not empty afterwards.
    bool getCellOverrides(std::int32_t row, std::int32_t column, WzArray<std::uint32_t>& keys) const;

    // --- contents of one cell (the same content rules and errors) -------------------------------
    // 1 a text cell (also an empty one), 2 a block cell, 3 several
    // contents, 0 a content of an unknown kind.
    std::int32_t cellType(std::int32_t row, std::int32_t column) const;
    void deleteCellContent(std::int32_t row, std::int32_t column);
    // The cell's first content becomes a string value (a content is made
    // for an empty cell); "\U+XXXX" escapes become their character.
    void setTextString(std::int32_t row, std::int32_t column, const WzString& text);
    bool isContentEditable(std::int32_t row, std::int32_t column) const;
    std::int32_t cellState(std::int32_t row, std::int32_t column) const;
    std::int32_t numContents(std::int32_t row, std::int32_t column) const;
    WzValue value(std::int32_t row, std::int32_t column, std::int32_t content) const;
    // The cell style of a cell, a row (column -1) or a column (row -1).
    WzString cellStyle(std::int32_t row, std::int32_t column) const;
    // Takes the cells of other table data (a table template's) by the
    // content's copy options; the table's style then counts as applied.
    void copyContentFrom(const WzDbLinkedTableData* pSource, std::uint32_t options);

    // --- kinds, texts, fields and blocks of a cell (content 0 where no
    //     content index is given; the content's rules and errors) -----------
    // An empty cell gets content 0: a block content without a block for 2,
    // an empty text for 1, a value content for any other type. A cell that
    // holds a content keeps it.
    void setCellType(std::int32_t row, std::int32_t column, std::int32_t type);
    WzString textString(std::int32_t row, std::int32_t column) const;
    WzString textString(std::int32_t row, std::int32_t column, std::int32_t content) const;
    WzDbObjectId fieldId(std::int32_t row, std::int32_t column) const;
    WzDbObjectId fieldId(std::int32_t row, std::int32_t column, std::int32_t content) const;
    // Content 0 becomes a field content holding the id (5 for an empty
    // cell); the field itself is not opened.
    void setFieldId(std::int32_t row, std::int32_t column, const WzDbObjectId& id);
    // The quarter turns 1, 2 and 3 set their angle, any other value 0.
    void setTextRotation(std::int32_t row, std::int32_t column, std::int32_t quarterTurns);
    // The auto-scale flag of a block content (false where none is set).
    bool isAutoScale(std::int32_t row, std::int32_t column) const;
    bool isAutoScale(std::int32_t row, std::int32_t column, std::int32_t content) const;
    void setAutoScale(std::int32_t row, std::int32_t column, bool autoScale);
    WzDbObjectId blockTableRecordId(std::int32_t row, std::int32_t column) const;
    WzDbObjectId blockTableRecordId(std::int32_t row, std::int32_t column, std::int32_t content) const;
    // Content 0 (made for an empty cell) becomes a block content of the
    // block with the auto-scale flag.
    void setBlockTableRecordId(std::int32_t row, std::int32_t column, const WzDbObjectId& id, bool autoScale);
    double blockScale(std::int32_t row, std::int32_t column) const;
    double scale(std::int32_t row, std::int32_t column, std::int32_t content) const;
    void setBlockScale(std::int32_t row, std::int32_t column, double scale);
    double blockRotation(std::int32_t row, std::int32_t column) const;
    void setBlockRotation(std::int32_t row, std::int32_t column, double angle);
    void blockAttributeValue(std::int32_t row, std::int32_t column, const WzDbObjectId& attributeDefinitionId,
                             WzString& text) const;
    WzString blockAttributeValue(std::int32_t row, std::int32_t column, std::int32_t content,
                                 const WzDbObjectId& attributeDefinitionId) const;
    void setBlockAttributeValue(std::int32_t row, std::int32_t column, const WzDbObjectId& attributeDefinitionId,
                                const WzString& text);
    // A cell's margin of one kind (1 top, 2 left, 4 bottom, 8 right, 16 and
    // 32 the spacings between contents).
    double cellMargin(std::int32_t row, std::int32_t column, std::uint32_t marginKind) const;
    // How the contents of a cell are arranged; 1 where the cell sets none.
    std::int32_t contentLayout(std::int32_t row, std::int32_t column) const;
    // Line style (1 single, 2 double), linetype and double-line spacing of
    // one grid line of a cell, a row, a column or the table.
    std::uint32_t gridLineStyle(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    WzDbObjectId gridLinetype(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;
    double gridDoubleLineSpacing(std::int32_t row, std::int32_t column, std::uint32_t gridLineType) const;

    // --- table-wide margins, flow and the older formats' overrides ---------
    // The margin pair (left and right, top and bottom) of the table's own
    // format; the older records keep the value as an override where it
    // differs from the table style's. A value that is not finite is 5.
    void setHorzCellMargin(double margin);
    void setVertCellMargin(double margin);
    // 0 rows run downward, 1 upward; any other value is 5.
    void setFlowDirection(std::int32_t direction);
    // The keys of the table-wide overrides, in list order (the inline
    // records first brought up to date with the content when they are
    // behind it); empty and true for a content without a table style.
    bool getTableOverrides(WzArray<std::uint32_t>& keys) const;
    // 0 or 1: the table-wide overrides and their flag words; 2: every
    // cell's overrides and edge and override words; other options nothing.
    void clearTableOverrides(std::int32_t option);

    // --- merged cells -----------------------------------------------------------------------
    // Merges the range when the merged ranges that hold its two corners fit
    // it (starting at its top-left, ending at its bottom-right), replacing
    // them; a single cell changes nothing. Throws 5 for a refused range and
    // 4 for a table without content.
    void mergeCells(std::int32_t minRow, std::int32_t maxRow, std::int32_t minColumn, std::int32_t maxColumn);
    // Removes every merged range a cell of the rectangle meets (corners in
    // either order).
    void unmergeCells(std::int32_t minRow, std::int32_t maxRow, std::int32_t minColumn, std::int32_t maxColumn);
    // The merged range holding the cell, written to each output given.
    bool isMergedCell(std::int32_t row, std::int32_t column, std::int32_t* pMinRow = nullptr,
                      std::int32_t* pMaxRow = nullptr, std::int32_t* pMinColumn = nullptr,
                      std::int32_t* pMaxColumn = nullptr) const;
    // Spans of a cell: the range's for its top-left cell, 0 for a covered
    // cell, 1 for an unmerged one.
    std::int32_t mergedHeight(std::int32_t row, std::int32_t column) const;
    std::int32_t mergedWidth(std::int32_t row, std::int32_t column) const;
    bool isCoveredByMerge(std::int32_t row, std::int32_t column) const;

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
    // Drawn as one of the drawing's own entities, its stored cells are its
    // own content: each may draw its fill, borders, text and the glyphs of
    // the texts it stores. A block a cell inserts is a copy: only the
    // reference is granted, what it draws stays charged.
    std::uint64_t ownContentDraws() const override;
    static constexpr std::uint64_t kDrawsPerCell = 8;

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

// The last row that must stay with the row because of merged ranges: a
// range starting in the row keeps the rows it spans together, and ranges
// starting in those rows extend the group further down.
std::int32_t lastRowOfMergeGroup(const WzDbTable* pTable, std::int32_t row);

class WzDbTableContent;

// Rows of a type, by the cell style names of the content's rows (compared
// exactly): the title row is row 0 named "_TITLE"; the header row row 0
// named "_HEADER", else row 1 so named; the first data row the lowest
// "_DATA" row. -1 when there is none, and for any type but 1, 2 and 4.
std::int32_t titleRowIndex(const WzDbTableContent* pContent);
std::int32_t headerRowIndex(const WzDbTableContent* pContent);
std::int32_t firstDataRowIndex(const WzDbTableContent* pContent);
std::int32_t rowIndexOfType(const WzDbTableContent* pContent, std::uint32_t rowType);

class WzDbDatabase;
// After a whole read: every table of a newer-layout DWG gets its inline
// records from its content (the per-object load step does not reach objects
// of such files), every other table its content from its inline records.
// Only the tables the readers noted are opened; answers how many.
std::uint32_t wzSyncTablesAfterLoad(WzDbDatabase* pDb, bool fromDxf);
