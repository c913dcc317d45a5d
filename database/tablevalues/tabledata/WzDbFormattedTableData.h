#pragma once
// Table data with formats for the table, its rows, columns, cells and
// contents, and merged cell ranges.

#include "database/tablevalues/tabledata/WzDbLinkedTableData.h"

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

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbFormattedTableData(WzDbFormattedTableDataImpl* pImpl) noexcept;
};

using WzDbFormattedTableDataPtr = WzSmartPtr<WzDbFormattedTableData>;
