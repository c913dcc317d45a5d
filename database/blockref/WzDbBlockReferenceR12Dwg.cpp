// The block reference and the array reference read from R12 DWG INSERT
// records through WzDbBlockReference.r12dwg.def and
// WzDbMInsertBlock.r12dwg.def.

#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/blockref/WzDbBlockReferenceImpl.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// A scale factor the reference can use: magnitude strictly inside (1e-15, 1e99).
bool usableScale(double s)
{
    const double m = std::fabs(s);
    return m > 1e-15 && m < 1e99;
}

struct InsertScaleUsable
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbBlockReferenceImpl& r)
    {
        double* scale = r.m_scale;
        if (usableScale(scale[0]) && usableScale(scale[1]) && usableScale(scale[2])) return;
        WzString message;
        message.format(messageText(eScaleHasZeroComponent), scale[0], scale[1], scale[2]);
        for (int i = 0; i < 3; ++i)
            if (!usableScale(scale[i])) scale[i] = 1.0;
        record.reportFix(record.object, message, WzString(messageText(eInvalid)),
                         WzString(messageText(eScaleMustHaveNoZeroComponents)));
    }
};

struct ArrayCountsAtLeastOne
{
    static void readR12Dwg(WzDbR12DwgRecord&, WzDbMInsertBlockImpl& r)
    {
        if (r.m_columns == 0) r.m_columns = 1;
        if (r.m_rows == 0) r.m_rows = 1;
    }
};

// The rows of WzDbMInsertBlock.r12dwg.def as one visit.
#define WZ_ROWS MInsertR12DwgRows
#define WZ_ROWS_TABLE "database/blockref/WzDbMInsertBlock.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"

// The array's rows in an array reference's record; a plain reference has none.
struct InsertArrayFields
{
    static void readR12Dwg(WzDbR12DwgRecord&, WzDbBlockReferenceImpl&) {}
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbMInsertBlockImpl& r)
    {
        wzr12dwg::readR12DwgTable(record, r, MInsertR12DwgRows{});
    }
};

// The rows of WzDbBlockReference.r12dwg.def as one visit.
#define WZ_ROWS InsertR12DwgRows
#define WZ_ROWS_TABLE "database/blockref/WzDbBlockReference.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WZ_FILED_R12DWG(WzDbBlockReference, WzDbBlockReferenceImpl, InsertR12DwgRows)

WZ_FILED_R12DWG(WzDbMInsertBlock, WzDbMInsertBlockImpl, InsertR12DwgRows)
