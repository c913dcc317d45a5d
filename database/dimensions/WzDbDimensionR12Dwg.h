#pragma once
// The dimension of an R12 DWG DIMENSION record: its fields are read as
// values first, then the kind byte among them chooses the class.

#include "runtime/objects/WzRxObject.h"

class WzDbEntity;
class WzDbR12DwgRecord;

// The dimension the record holds, not yet in a database; WzError
// eInvalidIndex for a kind above 6, the filer's errors for a record shorter
// than its fields.
WzSmartPtr<WzDbEntity> wzDbReadR12DwgDimension(WzDbR12DwgRecord& record);
