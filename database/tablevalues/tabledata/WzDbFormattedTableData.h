#pragma once
// Table data with formats for the table, its rows, columns, cells and
// contents, and merged cell ranges.

#include "database/tablevalues/tabledata/WzDbLinkedTableData.h"
#include "runtime/WzCmColor.h"

class WzDbFormattedTableDataImpl;

class WzDbFormattedTableData : public WzDbLinkedTableData
{
    WZ_RX_DECLARE_MEMBERS(WzDbFormattedTableData)

    static WzSmartPtr<WzDbFormattedTableData> createObject();
    static WzRxObjectPtr pseudoConstructor();

    // Appends the range unchecked.
    virtual void merge(const WzCellRange& range);
    // Removes, last first, every range with the same top row, bottom row
    // and left column whose right column is at least the given one.
    virtual void unmerge(const WzCellRange& range);
    virtual bool isMerged(std::int32_t row, std::int32_t column) const;
    // The first range holding the cell when it lies inside the grid, else
    // the empty range.
    virtual WzCellRange mergeRange(std::int32_t row, std::int32_t column) const;

    // True when the cell exists and its state locks no format.
    virtual bool isFormatEditable(std::int32_t row, std::int32_t column) const;

    // Properties as they show: from the most specific format that sets
    // them (content, cell, its own cell style, its row, the row's cell
    // style) to the default. Row or column -1 asks for a row, a column or
    // the table; content -1 for the cell itself. An address without a
    // record is 5 (the text style answers null there).
    virtual double rotation(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    virtual double textHeight(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    virtual WzDbObjectId textStyle(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    virtual WzCmColor contentColor(std::int32_t row, std::int32_t column, std::int32_t content = -1) const;
    // A row's own alignment counts only where its override mask has it.
    virtual std::uint32_t alignment(std::int32_t row, std::int32_t column) const;

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbFormattedTableData(WzDbFormattedTableDataImpl* pImpl) noexcept;
};

using WzDbFormattedTableDataPtr = WzSmartPtr<WzDbFormattedTableData>;
