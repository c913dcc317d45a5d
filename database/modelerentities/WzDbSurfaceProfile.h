#pragma once
// The curves a surface was made from (profile, path, sections, guides), filed
// inside the surface's own DWG or DXF record by their DWG object type number:
// simple curves as their fields in a small bit stream, regions, solids and
// bodies as their model data, 3D polylines as wire bodies.

#include <cstdint>

#include "database/entities/WzDbEntity.h"
#include "database/filing/WzBitBuffer.h"
#include "runtime/objects/WzArray.h"

class WzDbDwgFiler;
class WzDbDxfFiler;

namespace wzprofiles
{
// 0 (no entity), the fixed DWG type of the entity's class (15 2D polyline,
// 16 3D polyline, 17 arc, 18 circle, 19 line, 27 point, 35 ellipse, 36
// spline, 37 region, 38 3D solid, 39 body, 77 lightweight polyline), 498 a
// proxy entity, 501 a helix; 0 for any other class.
std::int32_t profileTypeCode(const WzDbEntity* pEntity);

// Throw WzError 207 when a polyline, region, solid or body has no model data
// and allowEmpty is false; nothing is written after the type then.
void writeProfileEntity(WzDbDwgFiler* pFiler, const WzDbEntity* pEntity, bool allowEmpty);
// The entity read (null for type 0). Only the listed types make an entity:
// another type passes over its field data and gives none. A field-data size
// beyond the record is refused (83); a coordinate that is not finite drops
// the profile (null, 0). 10 "No interface" for a wire that gives no curve.
WzResult readProfileEntity(WzDbDwgFiler* pFiler, WzSmartPtr<WzDbEntity>& pEntity);

void writeProfileEntityDxf(WzDbDxfFiler* pFiler, int typeCode, const WzDbEntity* pEntity, bool allowEmpty,
                           int sizeCode);
// After the type group (its value given): 69 when the field data's size
// group does not follow.
WzResult readProfileEntityDxf(WzDbDxfFiler* pFiler, std::int32_t type, WzSmartPtr<WzDbEntity>& pEntity,
                              int sizeCode);

// The field data of the directly encoded types at a file version: the bytes
// hold whole 16-bit words, the padding 0xCC. Decoding answers false (the
// entity as it was) for a coordinate that is not finite.
WzUInt8Array encodeProfileFields(const WzDbEntity* pEntity, std::int32_t type, int version);
bool decodeProfileFields(WzDbEntity* pEntity, std::int32_t type, const WzUInt8Array& bytes, int version);

// A new entity of a listed type (498 an empty proxy entity); null for any
// other, a proxy object (499) included.
WzSmartPtr<WzDbEntity> createProfileEntity(std::int32_t type);

// The copy a surface keeps of a curve it is given: a 2D polyline becomes a
// lightweight polyline, or a spline through its control vertices when it
// cannot; anything else is cloned.
WzSmartPtr<WzDbEntity> copyProfileEntity(const WzDbEntity* pEntity);
void copyProfileEntities(const WzArray<WzSmartPtr<WzDbEntity>>& entities, WzArray<WzSmartPtr<WzDbEntity>>& copies);
} // namespace wzprofiles
