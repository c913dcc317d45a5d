#include "database/symboltables/WzDbBlockR12DwgFields.h"

#include "database/entities/WzDbR12DwgFieldTable.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// The rows of WzDbBlockBegin.r12dwg.def as one visit.
struct BlockBeginR12DwgRows
{
    template <class V, class R> void operator()(V& visit, R& r) const
    {
#define WZ_R12DWG WZ_R12DWG_VISIT
#include "database/symboltables/WzDbBlockBegin.r12dwg.def"
#undef WZ_R12DWG
    }
};
} // namespace

void WzDbBlockR12DwgFields::read(WzDbR12DwgRecord& record)
{
    wzr12dwg::readR12DwgTable(record, *this, BlockBeginR12DwgRows{});
}
