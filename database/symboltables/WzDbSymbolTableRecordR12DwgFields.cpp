#include "database/symboltables/WzDbSymbolTableRecordR12DwgFields.h"

#include "database/filing/WzDbR12DwgFieldTable.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// The rows of WzDbSymbolTableRecord.r12dwg.def as one visit.
#define WZ_ROWS RecordR12DwgRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbSymbolTableRecord.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
// The rows of WzDbLayerTableRecord.r12dwg.def as one visit.
#define WZ_ROWS LayerR12DwgRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbLayerTableRecord.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
// The dash lengths, as many as the count read says (at most 12).
struct LinetypeDashLengths
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbLinetypeR12DwgFields& r)
    {
        for (std::uint8_t i = 0; i < r.dashes(); ++i) r.dashLengths[i] = record.filer()->readDouble();
    }
};
// The rows of WzDbLinetypeTableRecord.r12dwg.def as one visit.
#define WZ_ROWS LinetypeR12DwgRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbLinetypeTableRecord.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
// The rows of WzDbVXTableRecord.r12dwg.def as one visit.
#define WZ_ROWS VxR12DwgRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbVXTableRecord.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

void WzDbSymbolTableRecordR12DwgFields::read(WzDbR12DwgRecord& record)
{
    wzr12dwg::readR12DwgTable(record, *this, RecordR12DwgRows{});
}

void WzDbLayerR12DwgFields::read(WzDbR12DwgRecord& record)
{
    wzr12dwg::readR12DwgTable(record, *this, LayerR12DwgRows{});
}

void WzDbVXR12DwgFields::read(WzDbR12DwgRecord& record)
{
    wzr12dwg::readR12DwgTable(record, *this, VxR12DwgRows{});
}

void WzDbLinetypeR12DwgFields::read(WzDbR12DwgRecord& record)
{
    wzr12dwg::readR12DwgTable(record, *this, LinetypeR12DwgRows{});
}
