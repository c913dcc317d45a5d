#pragma once
// The typed value and the per-content geometry item as the table data records
// hold them. The geometry item stands in for the content record of the table
// geometry class until that class is built: it keeps and files the same
// items, and the records reach it only through WzTableDataGeometryItem.

#include <cstdint>

#include "geometry/base/WzGeVector3d.h"
#include "database/tablevalues/WzValue.h"

class WzDbDwgFiler;
class WzDbDxfFiler;

// One content geometry record of a cell.
struct WzTableDataGeometryItem
{
    WzGeVector3d m_vector10;
    WzGeVector3d m_vector11;
    double m_value43 = 0.0;
    double m_value44 = 0.0;
    double m_value45 = 0.0;
    double m_value46 = 0.0;
    std::int32_t m_value95 = 0;

    void readDwg(WzDbDwgFiler* pFiler);
    void writeDwg(WzDbDwgFiler* pFiler) const;
    // The least number of bits one record takes in DWG.
    static constexpr std::uint64_t kMinDwgBits = 6 * 2 + 4 * 2 + 2;
};

using WzTableCellValue = WzValue;
