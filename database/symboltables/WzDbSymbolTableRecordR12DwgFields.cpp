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
