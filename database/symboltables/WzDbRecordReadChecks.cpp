#include "database/symboltables/WzDbRecordReadChecks.h"

#include <cmath>

#include "database/audit/WzDbAuditInfo.h"
#include "database/filing/WzDbFiler.h"
#include "database/filing/WzDbFilerController.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

double finiteFieldValue(double value, double fallback, const WzRxObject* pRecord, WzDbFiler* pFiler,
                        const char16_t* what)
{
    if (std::isfinite(value)) return value;
    const WzDbFilerController* pController = pFiler ? pFiler->controller() : nullptr;
    if (WzDbAuditInfo* pAudit = pController ? pController->auditInfo() : nullptr)
    {
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        pAudit->reportError(pRecord, formatMessageArgs(eStringValue, what), WzString(messageText(eInvalid)),
                            formatMessageArgs(eSetToReal, fallback));
    }
    return fallback;
}

