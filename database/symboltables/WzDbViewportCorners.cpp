/*
 * Judges a pair of viewport corners and, when they fail, replaces both together, whether or not an
 * audit is listening. The DWG and DXF readers of the viewport record share it.
 */
#include "database/symboltables/WzDbViewportCorners.h"

#include "database/audit/WzAuditInfo.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "geometry/base/WzGePoint2d.h"
#include "runtime/errors/WzError.h"

namespace
{
bool inUnit(double v)
{
    return v >= 0.0 && v <= 1.0;
}
} // namespace

bool checkTilemodeViewportCorners(const WzRxObject* pSubject, WzDbFiler* pFiler, WzGePoint2d& lowerLeft,
                                  WzGePoint2d& upperRight)
{
    // The strict order refuses empty viewports: (0.5,0) to (0.5,1) has no width and is reset.
    if (inUnit(lowerLeft.x) && inUnit(lowerLeft.y) && inUnit(upperRight.x) && inUnit(upperRight.y) &&
        lowerLeft.x < upperRight.x && lowerLeft.y < upperRight.y)
        return true;
    WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    if (WzAuditInfo* pInfo = pController ? pController->auditInfo() : nullptr)
    {
        pInfo->errorsFound(1);
        pInfo->errorsFixed(1);
        // Reported before the reset, so the message shows the corners as read.
        pInfo->reportError(
            pSubject, formatMessageArgs(eTilemodeViewportCorners, lowerLeft.x, lowerLeft.y, upperRight.x, upperRight.y),
            formatMessage(eNotWithinUnitSquare), formatMessage(eSetToUnitSquare));
    }
    lowerLeft = WzGePoint2d(0.0, 0.0);
    upperRight = WzGePoint2d(1.0, 1.0);
    return false;
}
