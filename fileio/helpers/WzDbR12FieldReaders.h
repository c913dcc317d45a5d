#pragma once
// Field readers that the entity readers of R12-and-older DWG files share:
// the insert fields and extrusion, the copy of the
// data every dimension kind shares and the report of a field set to its
// default. The reading context is the R12 loader (its
// option word, flags byte, elevation, version and attributes-follow flag, and the table lists that resolve indexes).

#include <cstdint>

#include "runtime/objects/WzRxClass.h"

class WzDwgR12FileLoader;
class WzR12DwgFiler;
class WzDbBlockReference;
class WzDbDimension;
class WzDbEntity;
class WzDbObject;

// Block index, insertion point (z the elevation), the attributes-follow flag
// from bit 7 of the flags byte, then x scale, y scale, rotation and z scale
// by option bits 0 to 3. A scale factor whose magnitude is not strictly
// between 1e-15 and 1e99 becomes 1 and is reported once.
void readR12InsertFields(WzDwgR12FileLoader* pContext, WzR12DwgFiler* pFiler, WzDbBlockReference* pReference);
// From version 12 on, with option bit 8: the reference's normal.
void readR12InsertExtrusion(WzDwgR12FileLoader* pContext, WzR12DwgFiler* pFiler, WzDbBlockReference* pReference);
// The data every dimension kind shares, from the source's record to the target's.
void copyDimensionData(WzDbDimension* pTarget, const WzDbDimension* pSource);
// Reports a field read as not a number (or infinite) and set to its default:
// through the audit of the database being read when there is one, else as a
// warning of the host services.
void reportR12FieldDefault(WzDwgR12FileLoader* pContext, WzDbObject* pObject, const char16_t* field,
                           const char16_t* fallback);
