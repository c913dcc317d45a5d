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

struct SweepEntityTransformStep
{
    static void readDwg(WzDbDwgFiler* pFiler, SweepFiling& r)
    {
        wzsurfaces::readMatrixDwg(pFiler, r.data.m_sweepEntityTransform);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SweepFiling& r)
    {
        wzsurfaces::writeMatrixDwg(pFiler, r.data.m_sweepEntityTransform);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, SweepFiling& r)
    {
        if (code != 46) return false;
        wzsurfaces::readMatrixDxf(pFiler, code, r.data.m_sweepEntityTransform);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const SweepFiling& r)
    {
        wzsurfaces::writeMatrixDxf(pFiler, 46, r.data.m_sweepEntityTransform);
    }
};

struct PathEntityTransformStep
{
    static void readDwg(WzDbDwgFiler* pFiler, SweepFiling& r)
    {
        wzsurfaces::readMatrixDwg(pFiler, r.data.m_pathEntityTransform);
    }
    static void writeDwg(WzDbDwgFiler* pFiler, const SweepFiling& r)
    {
        wzsurfaces::writeMatrixDwg(pFiler, r.data.m_pathEntityTransform);
    }
    static bool readDxf(WzDbDxfFiler* pFiler, int code, SweepFiling& r)
    {
        if (code != 47) return false;
        wzsurfaces::readMatrixDxf(pFiler, code, r.data.m_pathEntityTransform);
        return true;
    }
    static void writeDxf(WzDbDxfFiler* pFiler, const SweepFiling& r)
    {
        wzsurfaces::writeMatrixDxf(pFiler, 47, r.data.m_pathEntityTransform);
    }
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
