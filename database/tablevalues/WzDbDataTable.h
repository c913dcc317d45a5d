#pragma once
// A database object holding a grid of typed values: columns with a type, a
// name and one cell per row. Tables keep per-cell data of older formats in it
// for a round trip. Index and size errors throw WzError 5 and change nothing.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "database/tablevalues/WzDbDataColumn.h"

class WzDbDataTableImpl;

class WzDbDataTable : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDataTable)

    static WzSmartPtr<WzDbDataTable> createObject();
    static WzRxObjectPtr pseudoConstructor();

    std::uint32_t numColumns() const;
    // The cells of column 0.
    std::uint32_t numRows() const;
    void setRowCapacity(std::uint32_t n);
    void setRowGrowLength(int n);
    std::uint32_t rowCapacity() const;
    int rowGrowLength() const;
    // Grows with new empty columns of as many cells as column 0 has.
    void setColumnCapacity(std::uint32_t n);
    void setColumnGrowLength(int n);
    std::uint32_t columnCapacity() const;
    int columnGrowLength() const;
    WzString tableName() const;
    void setTableName(const WzString& name);
    std::int16_t flags() const;

    WzDbDataColumnPtr getColumnAt(std::uint32_t index) const;
    WzString columnNameAt(std::uint32_t index) const;
    std::int32_t columnTypeAt(std::uint32_t index) const;
    void appendColumn(std::int32_t type, const WzString& name);
    void insertColumnAt(std::uint32_t index, std::int32_t type, const WzString& name);
    void removeColumnAt(std::uint32_t index);

    void getRowAt(std::uint32_t row, WzArray<WzDbDataCellPtr>& cells) const;
    void setRowAt(std::uint32_t row, const WzArray<WzDbDataCellPtr>& cells);
    void appendRow(const WzArray<WzDbDataCellPtr>& cells);
    void insertRowAt(std::uint32_t row, const WzArray<WzDbDataCellPtr>& cells);
    void removeRowAt(std::uint32_t row);

    WzDbDataCellPtr getCellAt(std::uint32_t row, std::uint32_t column) const;
    void setCellAt(std::uint32_t row, std::uint32_t column, const WzDbDataCellPtr& cell);

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbDataTable(WzDbDataTableImpl* pImpl) noexcept;
};

using WzDbDataTablePtr = WzSmartPtr<WzDbDataTable>;
