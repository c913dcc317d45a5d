// The named view, the UCS record and the viewport record read from R12 DWG
// table records through their R12 DWG tables (WzDbViewTableRecord.r12dwg.def,
// WzDbUCSTableRecord.r12dwg.def, WzDbViewportTableRecord.r12dwg.def).

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbR12DwgFieldTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbUCSTableRecord.h"
#include "database/symboltables/WzDbViewRecordsImpl.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"
#include "runtime/versions/WzDwgVersion.h"

namespace
{
// The viewport's corners: outside the unit square (or not lower left below
// upper right) they are reported to the audit of the read and become it.
struct VportCornersInUnitSquare
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbViewportTableRecordImpl& r)
    {
        WzDbDwgFiler* pFiler = record.filer();
        WzGePoint2d lower = pFiler->readPoint2d(), upper = pFiler->readPoint2d();
        const bool inside = lower.x >= 0.0 && lower.y >= 0.0 && upper.x <= 1.0 && upper.y <= 1.0 &&
                            lower.x <= 1.0 && lower.y <= 1.0 && lower.x < upper.x && lower.y < upper.y;
        if (!inside)
        {
            if (WzDbAuditInfo* pAudit = record.auditInfo())
            {
                WzString message;
                message.format(messageText(eTilemodeViewportCorners), lower.x, lower.y, upper.x, upper.y);
                pAudit->errorsFound(1);
                pAudit->errorsFixed(1);
                pAudit->reportError(record.object, message, WzString(messageText(eNotWithinUnitSquare)),
                                    WzString(messageText(eSetToUnitSquare)));
            }
            lower = WzGePoint2d(0.0, 0.0);
            upper = WzGePoint2d(1.0, 1.0);
        }
        r.m_lowerLeft = lower;
        r.m_upperRight = upper;
    }
};

// The file holds the aspect ratio; the record keeps the width (the height
// when the ratio is 0).
struct VportWidthFromAspect
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbViewportTableRecordImpl& r)
    {
        const double aspect = record.filer()->readDouble();
        r.m_width = std::fabs(aspect) > 1e-10 ? r.m_height / aspect : r.m_height;
    }
};

// Bit 0: the UCS icon is shown; bit 1: at the origin.
struct VportUcsIcon
{
    static void readR12Dwg(WzDbR12DwgRecord& record, WzDbViewportTableRecordImpl& r)
    {
        const std::int16_t icon = record.filer()->readInt16();
        r.m_ucsIconVisible = (icon & 1) != 0;
        r.m_ucsIconAtOrigin = (icon & 2) != 0;
    }
};

// The rows of WzDbViewTableRecord.r12dwg.def as one visit.
#define WZ_ROWS ViewR12DwgRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbViewTableRecord.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
// The rows of WzDbUCSTableRecord.r12dwg.def as one visit.
#define WZ_ROWS UcsR12DwgRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbUCSTableRecord.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
// The rows of WzDbViewportTableRecord.r12dwg.def as one visit.
#define WZ_ROWS VportR12DwgRows
#define WZ_ROWS_TABLE "database/symboltables/WzDbViewportTableRecord.r12dwg.def"
#include "database/filing/WzDbFieldRows.inc"
} // namespace

WZ_FILED_R12DWG(WzDbViewTableRecord, WzDbAbstractViewTableRecordImpl, ViewR12DwgRows)

WZ_FILED_R12DWG(WzDbUCSTableRecord, WzDbUCSTableRecordImpl, UcsR12DwgRows)

WZ_FILED_R12DWG(WzDbViewportTableRecord, WzDbViewportTableRecordImpl, VportR12DwgRows)
