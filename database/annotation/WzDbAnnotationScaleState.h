#pragma once
// What the database calls of the annotation-scale state: making its
// object-context manager, the variable CANNOSCALE by name, and bringing the
// collections in step with the scale list at the end of loading.

#include "runtime/objects/WzRxObject.h"

class WzDbDatabase;
class WzDbAuditInfo;
class WzResBuf;

// The manager with both scale collections, bound to the database.
void wzMakeObjectContextManager(WzDbDatabase* pDb);
// DIMANNO by name (read-only): 1 when the current dimension style is
// annotative, else 0 (5003).
WzSmartPtr<WzResBuf> getDimannoVar(WzDbDatabase* pDb);
// The name of the current annotation scale.
WzSmartPtr<WzResBuf> getCannoscaleVar(WzDbDatabase* pDb);
// Makes the scale of that name current: WzError_InvalidSysvarValue
// ("CANNOSCALE") when the collection does not hold it.
void cannoscaleSetter(WzDbDatabase* pDb, const WzResBuf* pValue);
// The collections filled from the scale list of a drawing just read; a
// damaged list is warned to the host services and does not fail the load.
void wzSyncScalesAfterLoad(WzDbDatabase* pDb, WzDbAuditInfo* pAuditInfo);
