#pragma once
// The dimension variables a new dimension takes from the drawing's current
// style: a style may have a child per kind of dimension, named after it with
// a suffix ("Standard$0" for linear dimensions), whose values stand where the
// drawing still holds the parent's.

#include "runtime/values/WzDbObjectId.h"
#include "runtime/errors/WzResultCodes.h"

class WzDbDatabase;
class WzDbDimStyleTableRecord;
class WzRxClass;

// The suffix of the child style for a dimension class ("$0", "$2", "$3",
// "$4", "$6" or "$7"), matched by identity (subclasses do not match); null
// for any other class.
const char16_t* dimStyleChildSuffix(const WzRxClass* pDimensionClass);

// The child of the style for the class, from the style's own table: null when
// the style does not open, the class has no suffix or there is no such record.
WzDbObjectId dimStyleChildId(WzDbDatabase* pDb, const WzRxClass* pDimensionClass, const WzDbObjectId& styleId);

// The dimension variables for a new dimension of the class into the record
// (its write-open step runs): without child the drawing's own; with one,
// each the child's where the drawing holds the parent's value (reals compared
// exactly, NaN never equal), else the drawing's. `style` names the style
// used. The open errors of the style records propagate.
WzResult getDimstyleChildData(WzDbDatabase* pDb, const WzRxClass* pDimensionClass, WzDbDimStyleTableRecord* pRecord,
                              WzDbObjectId& style);
