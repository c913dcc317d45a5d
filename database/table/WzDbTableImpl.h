#pragma once
// The data of the table entity after the block reference's: style, direction
// and sizes, the older layouts' inline cells with the table-level overrides,
// the break data and the fields the newer DWG layout keeps for round trip.

#include <cstdint>
#include <vector>

#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/table/WzDbTable.h"
#include "database/table/WzTableLegacyCell.h"
#include "database/tablevalues/tabledata/WzDbTableContent.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"

class WzDbTable;
class WzDbFiler;
struct WzCellRange;
class WzGeExtents3d;
class WzValue;

class WzDbTableImpl : public WzDbBlockReferenceImpl
{
public:
    WzDbTableImpl();

    // Table coordinates to world for the flow direction (0 rows downward,
    // 1 upward; both give the same matrix for a direction in the plane).
    WzGeMatrix3d tableTransform(std::int32_t flow) const;
    void setTableOverride(std::int32_t key, const WzTableOverrideValue& v) { wzSetTableOverride(tableOverrides, key, v); }
    // The first override with the key goes; the others keep their order.
    void removeTableOverride(std::int32_t key);
    // Table-wide overrides kept only where the value differs from the table
    // style's (margins within 1e-10); 5 for a negative margin or a flow
    // other than 0 and 1, before anything changes.
    void setLegacyHorzCellMargin(double margin);
    void setLegacyVertCellMargin(double margin);
    void setLegacyFlowDirection(std::int32_t direction);
    void clearOverrides(std::int32_t option);
    // Sizes the inline cells to rows x columns of default cells.
    void resizeLegacyCells(std::int32_t rows, std::int32_t columns);

    // After a read: the newer DWG layout files only the content, and the
    // inline cell records are rebuilt from it (rows, sizes, values, merges
    // and the formats that differ from the table style).
    void restoreAfterLoad(WzDbObject* pObject, int format, int version) override;
    void syncAfterLoad(const WzDbTable* pTable, int format, int version);
    // The inline records from the content; limited to the first fragment of
    // a broken table when asked. A content without cells changes nothing.
    void updateLegacyCellsFromContent(bool limitToFirstFragment);
    // The content from the inline records, as the table shows them: sizes,
    // row styles, values, text styles and heights, formats and edges the
    // cells set themselves, merges and each cell's text checksum. A record
    // without cells changes nothing but the content's style.
    void updateContentFromLegacyCells(const WzDbTable* pTable);
    // The four table flag words from the table's override keys, and each
    // cell's word from its own keys and the shared edges it leaves to its
    // neighbours (the bits above the keys' range are kept).
    void rebuildOverrideFlags();
    void syncSharedEdgeOverrideFlags();
    // The cell and fragment under the pick ray; the picked point goes to
    // lastHitPoint in table coordinates (relative to the fragment). False
    // with -1 outputs when no cell is hit (untouched when the ray misses).
    bool hitTestCell(const WzDbTable* pTable, const WzGePoint3d& point, const WzGeVector3d& viewDir, double tx,
                     double ty, std::int32_t& row, std::int32_t& column, std::int32_t& fragment);
    // Whether lastHitPoint lies within the tolerances of a border of the
    // cell (its merged range); fragment -1 for an unbroken table.
    // The index of the content under lastHitPoint in a cell of several
    // contents, of w x h (sums over its merged range) with its top-left
    // corner at origin (table coordinates): the contents are measured one
    // by one and walked in the cell's content layout (stacked down, side by
    // side, or flowing along one line); past them all, the last index.
    // 0 for a cell of one content or none, and without cell data.
    std::int32_t contentIndexAt(const WzDbTable* pTable, std::int32_t row, std::int32_t column, double w, double h,
                                const WzGePoint3d& origin) const;
    // The merged range of an inline cell: a top-left cell's spans, else for
    // a cell marked covered the nearest top-left cell above and to the left
    // whose range holds it. False (nothing written) for a cell in no range;
    // 5 for a cell outside the records.
    bool legacyMergeRange(std::uint32_t row, std::uint32_t column, std::int32_t* pMinRow, std::int32_t* pMaxRow,
                          std::int32_t* pMinColumn, std::int32_t* pMaxColumn) const;
    // The extents of a broken table: each fragment as laid out now, its
    // rows plus the repeated label rows, at its offset from the position.
    // Nothing is added when there are no fragments.
    void addFragmentExtents(const WzDbTable* pTable, WzGeExtents3d& extents) const;
    // breakRowRanges laid out anew from the sizes the table holds (no
    // refit); nothing changes while breaking is off.
    void computeBreakRowRanges(const WzDbTable* pTable);
    // The grid the cell interface sees: the content's counts when it has
    // cells, else the inline records' (the older layouts keep no content).
    bool hasCellContent() const { return content && content->numRows() > 0 && content->numColumns() > 0; }
    std::int32_t gridRows() const { return hasCellContent() ? content->numRows() : numRows; }
    std::int32_t gridColumns() const { return hasCellContent() ? content->numColumns() : numColumns; }
    // The merged range holding the cell (the content's, else the one an
    // inline top-left cell spans over it), or the empty range.
    WzCellRange mergeRangeAt(std::int32_t row, std::int32_t column) const;
    // The first close of a new table with content: row 0 is merged across
    // when no merge and no content past its first cell stands in the way,
    // and the rows get the title, header and data cell styles.
    void applyNewTableCellStyles(WzDbTable* pTable);
    bool isNearCellEdge(std::int32_t row, std::int32_t column, double tx, double ty, std::int32_t fragment) const;

    // --- round trip through older files
    // Once after a read: the cell flag words and the 8-bit cell texts of
    // older files, then the round-trip record ("ACAD_XREC_ROUNDTRIP") applied
    // (content, breaks and typed cell values) and both copies of the cells
    // brought into agreement. Problems are reported to the host; nothing
    // throws.
    void composeTableForLoad(WzDbTable* pTable, int format, int version);
    // Text cells of DWG files before 2007 hold 8-bit text read in the
    // drawing's code page: decoded again in their text style's font page.
    void convertLegacyCellTexts(const WzDbTable* pTable);
    // A geometry object for the table when it names none (tables in a
    // database only; 255 while the class is not registered).
    void ensureTableGeometry();
    // Before a save for an older release or DXF: what the file cannot hold
    // goes to the round-trip record, or the table becomes a block reference
    // of its block for the oldest releases.
    void decomposeForSave(WzDbObject* pObject, int format, int version) override;
    // Before such a save, a broken table's second and later fragments
    // become tables of their own beside it (with the repeated label rows),
    // named in fragmentTableIds; the load after it erases them again.
    void splitFragmentsIntoTables(WzDbTable* pTable);

    WzDbObjectId tableStyleId;
    WzGeVector3d horizontalDirection{1.0, 0.0, 0.0};
    std::int32_t tableValueFlags = 0;
    std::int32_t numColumns = 0;
    std::int32_t numRows = 0;
    WzArray<double> columnWidths;
    WzArray<double> rowHeights;
    std::int32_t tableOverrideFlags = 0;
    std::int32_t borderColorOverrideFlags = 0;
    std::int32_t borderLineweightOverrideFlags = 0;
    std::int32_t borderVisibilityOverrideFlags = 0;
    WzArray<WzTableOverride> tableOverrides;
    WzArray<WzArray<WzTableLegacyCell>> legacyCells;
    // The cell data a file of the newer layout embeds in the table record;
    // null until such a file is read (a write then files an empty content).
    WzDbTableContentPtr content;
    WzDbObjectId contentObjectId;
    WzDbObjectId tableGeometryId;
    std::int32_t breakOptions = 0;
    std::int32_t breakFlowDirection = 1;
    WzArray<WzTableBreakHeight> breakHeights;
    double breakSpacing = 0.99;
    WzArray<WzTableBreakRowRange> breakRowRanges;
    WzDbObjectIdArray fragmentTableIds;
    std::int32_t breakReserved1 = 0;
    std::int32_t breakReserved2 = 0;
    std::uint8_t reservedByte = 0;
    WzDbObjectId reservedId;
    std::int32_t reservedInt = 0;
    bool reservedFlag = true;
    std::int32_t reservedInt2 = 0;
    std::int16_t reservedShort = 38;
    std::int32_t hasBreakData = 0;
    std::int32_t subSelection[4] = {-1, -1, -1, -1};
    WzGePoint3d lastHitPoint;
    // 0x1 a sub-selection is set; 0x2 a new table whose style is not applied
    // yet; 0x4 the block came along in the last clone.
    std::uint8_t stateFlags = 0x2;
    // The content was changed through the cell interface since the inline
    // records were last rebuilt from it (in memory only).
    bool legacyCellsBehindContent = false;
    // The conversion after a read ran (in memory only).
    bool loadConverted = false;
    // What a table outside any database (or one whose block is missing)
    // draws: the entities its cells generated, in block order.
    std::vector<WzSmartPtr<WzDbEntity>> cachedEntities;
};

// Whether two grid line entities look alike: lineweight, colour (with its
// name and book) and linetype, compared in that order.
bool sameLineProperties(const WzDbEntity* pFirst, const WzDbEntity* pSecond);

// The older record's copy of a content value, and the content's copy of an
// older record's value (the typed value when the content holds its type,
// else the text the cell shows).
WzTableLegacyValue wzLegacyValueOf(const WzValue& v);
WzValue wzContentValueOf(const WzTableLegacyValue& v);

// A copy of a table content's data, not resident.
WzDbTableContentPtr wzCopyOfTableContent(WzDbTableContent* pFrom, WzDbDatabase* pDb);
// The checksum older releases keep of a cell text: that of its 8-bit form in
// the drawing's code page.
double wzTableTextChecksum(const WzString& text, WzDbDatabase* pDb);

// Erases the fragment table of the id that an earlier save made of the
// table, with its generated blocks that nothing else inserts. False when
// the id names something that is no fragment (another class, or a table
// of another block), which is left alone.
bool wzEraseFragmentTable(const WzDbTable* pTable, const WzDbObjectId& id);

// Notes a table a file read gives for the step after the load.
void wzQueueTableSync(WzDbTable* pTable, const WzDbFiler* pFiler);
