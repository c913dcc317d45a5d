#pragma once
// The checks of the dimension variables' setters (the style record's and the
// per-object overrides'), one per RULE of WzDimVars.def.

#include "database/header/WzHeaderVarChecks.h"

class WzDbObject;

// An id of one of the tables: the null id passes (except for the text style
// table, which still needs a database); otherwise the table of the object's
// database, else of the id's, must hold it. Without either database the value
// is refused.
void checkDimVarRecordId(const WzDbObject* pObject, const char16_t* pName, const WzDbObjectId& id,
                         SysVarIdCheck::Table table);
