#pragma once
// One column of a data table: a type, a name and one cell per row.

#include <cstdint>

#include "database/tablevalues/WzDbDataCell.h"
#include "runtime/objects/WzArray.h"
#include "runtime/text/WzString.h"

class WzDbDataColumn : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbDataColumn)

    static WzRxObjectPtr pseudoConstructor();
    // A new column (type 0, no name, no cells); 255 when not registered.
    static WzSmartPtr<WzDbDataColumn> createInstance();

    std::uint32_t capacity() const noexcept { return m_cells.physicalLength(); }
    int growLength() const noexcept { return m_cells.growLength(); }
    // Grows to n cells; new slots get new empty cells so that no walker meets
    // a null. Fewer than the cells held changes nothing.
    void setCapacity(std::uint32_t n);
    void setGrowLength(int n);
    void setColumnType(std::int32_t type) noexcept { m_type = type; }
    std::int32_t columnType() const noexcept { return m_type; }
    void setColumnName(const WzString& name) { m_name = name; }
    const WzString& columnName() const noexcept { return m_name; }

    // Null (setCellAt, insertCellAt, removeCellAt: nothing) at or past the count.
    WzDbDataCellPtr getCellAt(std::uint32_t row) const;
    void setCellAt(std::uint32_t row, const WzDbDataCellPtr& cell);
    void appendCell(const WzDbDataCellPtr& cell);
    void insertCellAt(std::uint32_t row, const WzDbDataCellPtr& cell);
    void removeCellAt(std::uint32_t row);
    std::uint32_t numCells() const noexcept { return m_cells.length(); }

protected:
    WzDbDataColumn() = default;

private:
    WzArray<WzDbDataCellPtr> m_cells;
    std::int32_t m_type = 0;
    WzString m_name;
};

using WzDbDataColumnPtr = WzSmartPtr<WzDbDataColumn>;
