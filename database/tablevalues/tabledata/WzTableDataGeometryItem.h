#pragma once
// The content geometry records a cell keeps (the records of the table
// geometry object), filed in a cell's DWG record as that object files them.

#include <cstdint>

#include "database/tablevalues/WzDbTableGeometry.h"
#include "database/tablevalues/WzValue.h"

class WzDbDwgFiler;

using WzTableDataGeometryItem = WzTableContentGeometry;
using WzTableCellValue = WzValue;

// The least number of bits one record takes in DWG.
inline constexpr std::uint64_t kWzTableGeometryItemMinBits = 6 * 2 + 4 * 2 + 2;

void readDwgGeometryItem(WzDbDwgFiler* pFiler, WzTableDataGeometryItem& item);
void writeDwgGeometryItem(WzDbDwgFiler* pFiler, const WzTableDataGeometryItem& item);
