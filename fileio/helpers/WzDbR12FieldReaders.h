#pragma once
// Field readers that the entity readers of R12-and-older DWG files share:
// the optional text fields, the insert fields and extrusion, the copy of the
// data every dimension kind shares, the creation of shapes and the LINE
// reader with its 3D-line mode. The reading context is the R12 loader (its
// option word, flags byte, elevation, version, attributes-follow and 3D-line
// flags, and the table lists that resolve indexes).

#include <cstdint>

#include "runtime/objects/WzRxClass.h"

class WzDwgR12FileLoader;
class WzR12DwgFiler;
class WzDbText;
class WzDbBlockReference;
class WzDbDimension;
class WzDbEntity;
class WzDbShape;

// The optional text fields by the option word, from bit b on (1 for TEXT, 2
// for attribute definitions and attributes): rotation, width factor,
// oblique angle, style index, generation flags (only backwards and upside
// down replace the text's), horizontal mode, alignment point, normal (version
// 12 on) and vertical mode (version 14 on).
void readR12TextOptions(WzDwgR12FileLoader* pContext, WzR12DwgFiler* pFiler, WzDbText* pText, std::uint16_t firstBit);
// Block index, insertion point (z the elevation), the attributes-follow flag
// from bit 7 of the flags byte, then x scale, y scale, rotation and z scale
// by option bits 0 to 3. A scale factor whose magnitude is not strictly
// between 1e-15 and 1e99 becomes 1 and is reported once.
void readR12InsertFields(WzDwgR12FileLoader* pContext, WzR12DwgFiler* pFiler, WzDbBlockReference* pReference);
// From version 12 on, with option bit 8: the reference's normal.
void readR12InsertExtrusion(WzDwgR12FileLoader* pContext, WzR12DwgFiler* pFiler, WzDbBlockReference* pReference);
// The data every dimension kind shares, from the source's record to the target's.
void copyDimensionData(WzDbDimension* pTarget, const WzDbDimension* pSource);
// A new shape entity through its class descriptor; 255 when the class is not registered.
WzSmartPtr<WzDbShape> newR12Shape();
// The LINE and 3DLINE records: the reader of the line, with the 3D-line
// mode set for the call when asked. A new line with its fields (its common
// data is the caller's).
WzSmartPtr<WzDbEntity> readR12Line(WzDwgR12FileLoader* pContext, WzR12DwgFiler* pFiler);
WzSmartPtr<WzDbEntity> readR12Line3d(WzDwgR12FileLoader* pContext, WzR12DwgFiler* pFiler);
