#include "database/symboltables/WzDbSymbolTableRecordR12DwgFields.h"

#include "database/entities/WzDbR12DwgFieldTable.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
#define WZ_R12DWG WZ_R12DWG_VISIT
// The rows of WzDbSymbolTableRecord.r12dwg.def as one visit.
struct RecordR12DwgRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/symboltables/WzDbSymbolTableRecord.r12dwg.def"
    }
};
// The rows of WzDbLayerTableRecord.r12dwg.def as one visit.
struct LayerR12DwgRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/symboltables/WzDbLayerTableRecord.r12dwg.def"
    }
};
// The dash lengths, as many as the count read says (at most 12).
struct LinetypeDashLengths
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbLinetypeR12DwgFields& r)
    {
        for (std::uint8_t i = 0; i < r.dashes(); ++i) r.dashLengths[i] = record.filer()->readDouble();
    }
};
// The rows of WzDbLinetypeTableRecord.r12dwg.def as one visit.
struct LinetypeR12DwgRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#define WZ_R12DWG_STEP WZ_R12DWG_STEP_VISIT
#include "database/symboltables/WzDbLinetypeTableRecord.r12dwg.def"
#undef WZ_R12DWG_STEP
    }
};
// The rows of WzDbVXTableRecord.r12dwg.def as one visit.
struct VxR12DwgRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#include "database/symboltables/WzDbVXTableRecord.r12dwg.def"
    }
};
#undef WZ_R12DWG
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
