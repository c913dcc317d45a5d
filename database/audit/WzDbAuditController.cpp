/*
 * Stores the database and report first, so that both are set even when a null database or missing
 * host services ends the setup without a progress meter.
 */
#include "database/audit/WzDbAuditController.h"

#include "database/registry/WzDbDatabase.h"
#include "runtime/host/WzDbHostAppServices.h"

WZ_RX_DEFINE_MEMBERS(WzDbAuditController, WzDbFilerController)

void WzDbAuditController::beginAudit(WzDbDatabase* pDatabase, WzDbAuditInfo* pAuditInfo)
{
    setDatabase(pDatabase);
    setAuditInfo(pAuditInfo);
    WzDbHostAppServices* pServices = pDatabase ? pDatabase->appServices() : nullptr;
    if (!pServices) return;
    startProgressMeter(pDatabase, pServices->formatMessage(eAuditing));
}
