#pragma once
// Turns a live entity or object into a proxy holding its DWG data as written
// for a given file version (for formats that do not know its class).

#include "database/proxies/WzDbProxyEntity.h"

// Every application's extended data of one object goes over to another as it
// stands (layer references as handles, so nothing depends on names).
void copyXData(const WzDbObject* pFrom, WzDbObject* pTo);

// The proxy keeps the object's own data bits (without its common part), for
// version codes above 25 its string data apart as UTF-16, and its references
// with their kinds. Failures of the object's write pass through; nothing is
// returned then.
WzDbProxyEntityPtr makeProxyEntity(const WzDbEntity* pEntity, int fileVersion, int maintenance);
WzDbProxyObjectPtr makeProxyObject(const WzDbObject* pObject, int fileVersion, int maintenance);
