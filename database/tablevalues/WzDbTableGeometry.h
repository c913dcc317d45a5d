#pragma once
// The table geometry object of newer tables: a grid of per-cell records,
// each with a list of per-content records. The system reads, keeps, copies
// and writes it; it computes none of its values (a new one holds zeros).
// Fields are named after the DXF groups that carry them.

#include <cstdint>

#include "database/objectmodel/WzDbObject.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/objects/WzArray.h"
#include "runtime/values/WzDbObjectId.h"

struct WzTableContentGeometry
{
    WzGeVector3d vector10;
    WzGeVector3d vector11;
    double value43 = 0.0;
    double value44 = 0.0;
    double value45 = 0.0;
    double value46 = 0.0;
    std::int32_t value95 = 0;
};

struct WzTableCellGeometry
{
    std::int32_t value93 = 0;
    double value40 = 0.0;
    double value41 = 0.0;
    WzDbObjectId id330;
    std::int32_t count94 = 0;
    WzArray<WzTableContentGeometry> contents;
};

class WzDbTableGeometryImpl;

class WzDbTableGeometry : public WzDbObject
{
    WZ_RX_DECLARE_MEMBERS(WzDbTableGeometry)

    static WzSmartPtr<WzDbTableGeometry> createObject();
    static WzRxObjectPtr pseudoConstructor();

    std::int32_t numRows() const;
    std::int32_t numColumns() const;
    // The cell of a row and column: WzError_InvalidIndex (28) outside the grid.
    const WzTableCellGeometry& cellAt(std::uint32_t row, std::uint32_t column) const;
    // Sizes the grid to rows x columns new cells (the write-open step first).
    void setSize(std::uint32_t rows, std::uint32_t columns);
    void setCellAt(std::uint32_t row, std::uint32_t column, const WzTableCellGeometry& cell);

    WzResult readDwgFields(WzDbDwgFiler* pFiler) override;
    void writeDwgFields(WzDbDwgFiler* pFiler) const override;
    WzResult readDxfFields(WzDbDxfFiler* pFiler) override;
    void writeDxfFields(WzDbDxfFiler* pFiler) const override;
    const WzRxClass* filedStateClass() const override;

protected:
    explicit WzDbTableGeometry(WzDbTableGeometryImpl* pImpl) noexcept;
};

using WzDbTableGeometryPtr = WzSmartPtr<WzDbTableGeometry>;
