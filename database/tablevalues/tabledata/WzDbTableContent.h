#pragma once
// Everything a table shows: its grid, formats and merged ranges, and the
// table style that names the cell styles of its rows, columns and cells.
// Table entities keep their cell data in one and file it through the
// record's content-level operations (WzDbLinkedTableDataImpl).

#include "database/tablevalues/tabledata/WzDbFormattedTableData.h"

class WzDbTableContentImpl;

class WzDbTableContent : public WzDbFormattedTableData
{
    WZ_RX_DECLARE_MEMBERS(WzDbTableContent)
    WZ_DB_FILES_OWN_STATE(WzDbFormattedTableData)

    static WzSmartPtr<WzDbTableContent> createObject();
    static WzRxObjectPtr pseudoConstructor();

    virtual WzDbObjectId tableStyleId() const;
    virtual void setTableStyleId(const WzDbObjectId& id);
    // The cell style in effect for a column (row -1), a row (column -1) or
    // a cell (its own, else its row's); empty without a table style.
    virtual WzString cellStyle(std::int32_t row, std::int32_t column) const;
    // 4 without a table style; 5 for an address that is no column, row or
    // cell. An unknown name stores 0, which a row takes as "_DATA".
    virtual void setCellStyle(std::int32_t row, std::int32_t column, const WzString& name);
    // 0.0 for a row (column) that does not exist; the setters refuse it (28).
    virtual double rowHeight(std::int32_t row) const;
    virtual void setRowHeight(std::int32_t row, double height);
    virtual double columnWidth(std::int32_t column) const;
    virtual void setColumnWidth(std::int32_t column, double width);

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;

protected:
    explicit WzDbTableContent(WzDbTableContentImpl* pImpl) noexcept;
};

using WzDbTableContentPtr = WzSmartPtr<WzDbTableContent>;
