#pragma once
// Operations of single table kinds that the database's checks call.

class WzDbSymbolTable;
class WzAuditInfo;

// Keeps the registered application "ACAD" at entry 0 of the table (open at
// least for read): created when missing, moved when elsewhere. With a report
// each finding is reported and fixed only when the report fixes; without one
// both fixes happen silently.
void ensureAcadApplication(WzDbSymbolTable* pRegApps, WzAuditInfo* pAudit);
