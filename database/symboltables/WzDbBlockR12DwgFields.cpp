/*
 * Reads by table: the macros turn the .def rows into the visitor BlockBeginR12DwgRows, which
 * readR12DwgTable applies to the fields of this struct.
 */
#include "database/symboltables/WzDbBlockR12DwgFields.h"

#include "database/filing/WzDbR12DwgFieldTable.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// The rows of WzDbBlockBegin.r12dwg.def as one visit.
#define WZ_ROWS BlockBeginR12DwgRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbBlockBegin.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

void WzDbBlockR12DwgFields::read(WzDbR12DwgRecord& record)
{
    wzr12dwg::readR12DwgTable(record, *this, BlockBeginR12DwgRows{});
}
