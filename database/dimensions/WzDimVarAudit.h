#pragma once
// The audit of dimension variables: each variable of a record (the drawing
// header's or a dimension style's) is checked against its valid values and,
// when the audit fixes errors, an invalid value is replaced by the default of
// the drawing's measurement system. Non-finite reals fail every real check.

class WzAuditInfo;
class WzDbDatabase;
class WzDbObject;
class WzDimensionInfo;

// Visits the 78 variables in declared order; each failing one counts one
// error found (and fixed when fixing) and reports one line naming the object
// (or "Database header" and the system variable when pObject is null).
void auditDimensionVariables(WzDimensionInfo& info, WzAuditInfo* pAuditInfo, WzDbDatabase* pDb,
                             const WzDbObject* pObject);
