#pragma once
// The filer controller an audit of a whole database runs under: it holds the
// database, the audit report and, while the audit runs, a progress meter of
// the host services.

#include "database/filing/WzDbFilerController.h"

class WzDbAuditController : public WzDbFilerController
{
    WZ_RX_DECLARE_MEMBERS(WzDbAuditController)

    WzDbAuditController() = default;

    // First step of an audit: records the database and the report, then
    // starts the progress meter with message 825 "Auditing..." as the
    // database's host services word it. Without host services there is no
    // meter.
    void beginAudit(WzDbDatabase* pDatabase, WzDbAuditInfo* pAuditInfo);
};
