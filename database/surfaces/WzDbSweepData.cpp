#include "database/surfaces/WzDbSweepData.h"

#include "database/filing/WzDbFieldTable.h"
#include "database/filing/WzDbHeldStateKinds.h"
#include "database/surfaces/WzDbSurfaceFiling.h"

namespace
{
// The sweep data as its table visits it, with the surface it belongs to.
struct SweepFiling
{
    WzDbSweepData& data;
    const WzDbObjectImpl* pOwner;
    const WzDbObjectImpl* filedObject() const noexcept { return pOwner; }
};

#define WZ_ROWS SweepDataFieldRows
#define WZ_ROWS_TABLE "database/surfaces/WzDbSweepData.fields.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

namespace wzsurfaces
{
void readSweepDataDwg(WzDbDwgFiler* pFiler, WzDbSweepData& data, const WzDbObjectImpl* pOwner)
{
    // Read into a copy: a record cut short leaves the data as it was.
    WzDbSweepData read = data;
    SweepFiling filing{read, pOwner};
    wzfields::readDwgRows(pFiler, filing, SweepDataFieldRows{});
    data = read;
}

void writeSweepDataDwg(WzDbDwgFiler* pFiler, const WzDbSweepData& data, const WzDbObjectImpl* pOwner)
{
    const SweepFiling filing{const_cast<WzDbSweepData&>(data), pOwner};
    wzfields::writeDwgTable(pFiler, filing, SweepDataFieldRows{});
}

bool readSweepDataDxfGroup(WzDbDxfFiler* pFiler, int code, WzDbSweepData& data, const WzDbObjectImpl* pOwner)
{
    SweepFiling filing{data, pOwner};
    return wzfields::readDxfGroupRows(pFiler, code, filing, SweepDataFieldRows{});
}

void writeSweepDataDxf(WzDbDxfFiler* pFiler, const WzDbSweepData& data, const WzDbObjectImpl* pOwner)
{
    const SweepFiling filing{const_cast<WzDbSweepData&>(data), pOwner};
    wzfields::writeDxfTable(pFiler, filing, SweepDataFieldRows{});
}
} // namespace wzsurfaces
