#pragma once
// The audit of dimension variables: each variable of a record (the drawing
// header's or a dimension style's) is checked against its valid values and,
// when the audit fixes errors, an invalid value is replaced by the default of
// the drawing's measurement system. Non-finite reals fail every real check.

class WzAuditInfo;
class WzDbDatabase;
class WzDbObject;
class WzDimensionInfo;
#include "runtime/values/WzDbObjectId.h"
class WzResBuf;
template <class T> class WzSmartPtr;

// Visits the 78 variables in declared order; each failing one counts one
// error found (and fixed when fixing) and reports one line naming the object
// (or "Database header" and the system variable when pObject is null).
void auditDimensionVariables(WzDimensionInfo& info, WzAuditInfo* pAuditInfo, WzDbDatabase* pDb,
                             const WzDbObject* pObject);

// The "{" item after the 1000 "DSTYLE" item of an object's "ACAD" extended
// data; null without such a group; a DSTYLE item not followed by "{" throws
// 312.
WzSmartPtr<WzResBuf> findOverrideGroup(const WzResBuf* pAcadData);
// Checks the (code, value) pairs of the object's override group: a value its
// variable refuses is reported and, when fixing, set to the default of the
// drawing's measurement; a value of the wrong kind (or a damaged group)
// removes everything after the application item when fixing.
void auditDimVarOverrides(WzAuditInfo* pAuditInfo, const WzDbObjectId& objectId);
// The same on an object already open (the audit of an entity that keeps
// overrides); fixing upgrades a read-open object.
void auditDimVarOverrides(WzAuditInfo* pAuditInfo, WzDbObject* pObject);

// The audit of an object's dimension style id (dimensions, leaders, frames):
// an id that opens no dimension style record counts one error, reported
// with the id's handle text and the name of the database's first dimension
// style; when fixing and that style exists, one fix is counted and its id
// returned for the caller to store. Null otherwise.
WzDbObjectId auditDimStyleReference(WzAuditInfo* pAuditInfo, const WzDbObject* pObject, const WzDbObjectId& styleId);
