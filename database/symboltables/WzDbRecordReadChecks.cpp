#include "database/symboltables/WzDbRecordReadChecks.h"

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/fileio/WzDbFiler.h"
#include "database/fileio/WzDbFilerController.h"
#include "runtime/WzError.h"
#include "runtime/WzString.h"

double finiteFieldValue(double value, double fallback, const WzRxObject* pRecord, WzDbFiler* pFiler,
                        const char16_t* what)
{
    if (std::isfinite(value)) return value;
    const WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    if (WzDbAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr)
    {
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        pAudit->reportError(pRecord, formatMessageArgs(509, what), WzString(messageText(508)),
                            formatMessageArgs(513, fallback));
    }
    return fallback;
}

namespace
{
template <class T>
T finiteCoordinates(const T& value, const T& fallback, const WzRxObject* pRecord, WzDbFiler* pFiler,
                    const char16_t* what, std::initializer_list<double> coordinates)
{
    for (const double c : coordinates)
        if (!std::isfinite(c))
        {
            finiteFieldValue(c, 0.0, pRecord, pFiler, what);
            return fallback;
        }
    return value;
}
} // namespace

WzGePoint2d finiteFieldValue(const WzGePoint2d& value, const WzGePoint2d& fallback, const WzRxObject* pRecord,
                             WzDbFiler* pFiler, const char16_t* what)
{
    return finiteCoordinates(value, fallback, pRecord, pFiler, what, {value.x, value.y});
}

WzGePoint3d finiteFieldValue(const WzGePoint3d& value, const WzGePoint3d& fallback, const WzRxObject* pRecord,
                             WzDbFiler* pFiler, const char16_t* what)
{
    return finiteCoordinates(value, fallback, pRecord, pFiler, what, {value.x, value.y, value.z});
}

WzGeVector2d finiteFieldValue(const WzGeVector2d& value, const WzGeVector2d& fallback, const WzRxObject* pRecord,
                              WzDbFiler* pFiler, const char16_t* what)
{
    return finiteCoordinates(value, fallback, pRecord, pFiler, what, {value.x, value.y});
}

WzGeVector3d finiteFieldValue(const WzGeVector3d& value, const WzGeVector3d& fallback, const WzRxObject* pRecord,
                              WzDbFiler* pFiler, const char16_t* what)
{
    return finiteCoordinates(value, fallback, pRecord, pFiler, what, {value.x, value.y, value.z});
}
