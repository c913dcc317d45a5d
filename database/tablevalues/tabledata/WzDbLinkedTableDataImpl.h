#pragma once
// The one data record of every table data object: plain linked table data,
// formatted table data, table content and table template hold records of
// exactly this shape. Lookups, merged ranges and the filing of the record's
// layers live here; the objects add their open steps around them.

#include <cstdint>

#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/tablevalues/tabledata/WzLinkedTableRecords.h"

class WzDbDwgFiler;
class WzDbDxfFiler;
class WzDbFiler;

class WzDbLinkedDataImpl : public WzDbObjectImpl
{
public:
    WzString m_name;
    WzString m_description;
};

class WzDbLinkedTableDataImpl : public WzDbLinkedDataImpl
{
public:
    // One row, one column, one cell without contents.
    WzDbLinkedTableDataImpl();

    static WzDbLinkedTableDataImpl* of(const WzDbObject* pObject) noexcept
    {
        return static_cast<WzDbLinkedTableDataImpl*>(WzDbObjectImpl::getImpl(pObject));
    }

    // --- lookups (writable records; null for addresses that do not exist;
    //     an index below -1 throws 28)
    // Columns as the operations count them: the cell count of row 0.
    std::int32_t numColumns() const noexcept { return m_rows.isEmpty() ? 0 : std::int32_t(m_rows[0].m_cells.length()); }
    std::int32_t numRows() const noexcept { return std::int32_t(m_rows.length()); }
    WzLinkedTableCell* cellAt(std::int32_t row, std::int32_t column);
    WzLinkedTableRow* rowAt(std::int32_t row);
    WzLinkedTableColumn* columnAt(std::int32_t column);
    const WzLinkedTableCell* cellAt(std::int32_t row, std::int32_t column) const;
    const WzLinkedTableRow* rowAt(std::int32_t row) const;
    const WzLinkedTableColumn* columnAt(std::int32_t column) const;
    // (-1, -1) the table, (r, -1) a row, (-1, c) a column; a cell's format,
    // or with content >= 0 below its content count that content's. Reading
    // leaves a shared format shared; the writable access makes it the
    // record's own.
    const WzTableFormat* formatAt(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    WzTableFormat* formatForWriteAt(std::int32_t row, std::int32_t column, std::int32_t content = -1);
    const WzGridFormat* gridFormatAt(std::int32_t row, std::int32_t column, std::uint32_t edge) const;
    WzGridFormat* gridFormatForWriteAt(std::int32_t row, std::int32_t column, std::uint32_t edge);

    // --- merged ranges
    WzCellRange findMergedRange(std::int32_t row, std::int32_t column) const;
    bool isInMergedRange(std::int32_t row, std::int32_t column) const;
    void addMergedRange(const WzCellRange& range) { m_mergedRanges.append(range); }
    // Removes, last first, every range with the same top row, bottom row and
    // left column whose right column is at least the given one.
    void removeMergedRange(const WzCellRange& range);

    // --- shape
    // Makes the grid rectangular after a read: every row gets the width of
    // the larger of the column records and the longest row, missing column
    // records and cells are added with defaults. Answers whether any was.
    bool makeRectangular();
    // makeRectangular after a read, reported through the host services of
    // the filer's database when it added anything.
    void makeRectangularAfterRead(const WzDbFiler* pFiler);
    // Rebuilds m_fieldIds from the field contents, row by row, cell by cell.
    void collectFieldIds();

    // --- save-time conversion
    // Every cell format is filed in full, and a field content whose field a
    // dictionary owns gets a copy of the field (with copies of its
    // children) listed in the drawing's field list.
    void decomposeForSave(WzDbObject* pObject, int format, int version);
    void decomposeEntryForSave(WzDbObject* pObject, int format, int version) override;

    // --- DWG filing
    void readDwgCell(WzDbDwgFiler* pFiler, WzLinkedTableCell& cell);
    void writeDwgCell(WzDbDwgFiler* pFiler, const WzLinkedTableCell& cell) const;
    static void readDwgContentFormat(WzDbDwgFiler* pFiler, WzCellContent& content);
    static void writeDwgContentFormat(WzDbDwgFiler* pFiler, const WzCellContent& content);
    // The columns, rows and field ids; with the linked-data strings first.
    void readDwgData(WzDbDwgFiler* pFiler, bool withLinkedDataStrings);
    void writeDwgData(WzDbDwgFiler* pFiler, bool withLinkedDataStrings);
    // The formatted layer: the table format and the merged ranges, with the
    // linked layer's block before them when asked.
    void readFormattedDwgData(WzDbDwgFiler* pFiler, bool withLinkedData);
    void writeFormattedDwgData(WzDbDwgFiler* pFiler, bool withLinkedData);
    // The table content layer: the table style last (the table entity's
    // record files it this way).
    void readDwgContentData(WzDbDwgFiler* pFiler, bool withFormattedData);
    void writeDwgContentData(WzDbDwgFiler* pFiler, bool withFormattedData);

    // --- DXF filing (the groups after each layer's subclass marker)
    void readDxfData(WzDbDxfFiler* pFiler);
    void writeDxfData(WzDbDxfFiler* pFiler);
    void readFormattedDxfData(WzDbDxfFiler* pFiler);
    void writeFormattedDxfData(WzDbDxfFiler* pFiler) const;
    // The DATAMAP block; the reader leaves the items alone when the next
    // group is no begin group.
    static void readDataMapBlock(WzDbDxfFiler* pFiler, WzCustomDataItemArray& items);
    static void writeDataMapBlock(WzDbDxfFiler* pFiler, const WzCustomDataItemArray& items);

    WzDbObjectId m_tableStyleId;
    WzArray<WzLinkedTableRow> m_rows;
    WzArray<WzLinkedTableColumn> m_columns;
    // The owned field objects of all field contents (gathered before filing).
    WzDbObjectIdArray m_fieldIds;
    WzTableFormat m_tableFormat;
    WzArray<WzCellRange> m_mergedRanges;
    // Fields whose values are being computed: the cycle guard. Never filed.
    WzDbObjectIdArray m_fieldsUnderEvaluation;
};

class WzDbFormattedTableDataImpl : public WzDbLinkedTableDataImpl
{
public:
    // The table format's kind is 4.
    WzDbFormattedTableDataImpl() { m_tableFormat.m_kind = 4; }
};

class WzDbTableContentImpl : public WzDbFormattedTableDataImpl
{
};

class WzDbTableTemplateImpl : public WzDbTableContentImpl
{
};
