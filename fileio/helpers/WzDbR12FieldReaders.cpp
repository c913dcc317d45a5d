/*
 * Sends each report of a repaired value to the loader's audit or, without one, to the host as a
 * warning. reportR12FieldDefault() only composes the message and leaves that choice to
 * reportR12Fix().
 */
#include "fileio/helpers/WzDbR12FieldReaders.h"

#include "database/audit/WzDbAuditInfo.h"
#include "fileio/r12/WzDwgR12FileLoader.h"
#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

void reportR12Fix(WzDwgR12FileLoader* pContext, WzDbObject* pObject, const WzString& message,
                  const WzString& value, const WzString& fix)
{
    if (WzDbAuditInfo* pAudit = pContext->auditInfo())
    {
        // Found and fixed rise together, since a report stands for one repaired value.
        pAudit->errorsFound(1);
        pAudit->errorsFixed(1);
        pAudit->reportError(pObject, message, value, fix);
        return;
    }
    // Without a database or host services the report is dropped silently.
    WzDbDatabase* pDb = pContext->database();
    if (WzDbHostAppServices* pServices = pDb ? pDb->appServices() : nullptr) pServices->warning(message);
}

void reportR12FieldDefault(WzDwgR12FileLoader* pContext, WzDbObject* pObject, const char16_t* field,
                           const char16_t* fallback)
{
    WzString message(field);
    message += u": ";
    message += WzString(messageText(eInvalid));
    reportR12Fix(pContext, pObject, message, WzString(messageText(eInvalid)), WzString(fallback));
}
