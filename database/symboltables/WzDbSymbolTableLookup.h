#pragma once
// Name lookups in symbol tables and the adding of records, as the object base
// and the entity filing need them: records are found by name without regard to
// case, and a record added joins the table's database owned by the table.

#include "runtime/values/WzDbObjectId.h"
#include "runtime/text/WzString.h"

class WzDbDatabase;
class WzDbSymbolTableRecord;

// The record of that name in the table; null when the table does not open or
// holds no such record (erased records are not found).
WzDbObjectId findSymbolRecord(const WzDbObjectId& tableId, const WzString& name);
// Names the record, makes it resident in the table's database with the table as
// owner and lists it in the table. 122 "No Database" for a null table id; the
// table's open failure otherwise.
WzDbObjectId addSymbolRecord(const WzDbObjectId& tableId, WzDbSymbolTableRecord* pRecord, const WzString& name);
// The RegApp record of the name, added when missing (*pAdded tells). An empty
// name, or a database without a RegApp table, is 126 "Invalid RegApp".
WzDbObjectId registerRegApp(WzDbDatabase* pDb, const WzString& name, bool* pAdded = nullptr);
