#pragma once
// The world point an object-snap point reference stands for, from the
// current geometry: the entity at the end of its path, the point by the snap
// mode in that entity's coordinates, carried out through the block
// references on the path.

#include "database/leaders/WzDbDimAssoc.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "runtime/errors/WzError.h"

class WzDbArc;
class WzDbEntity;

// The matrix from the last entity's coordinates to those of the path's
// start: the block transforms of the block references on the way. False for
// an empty path, an id that does not open or is no entity, and a viewport on
// the path whose model-to-paper transform cannot be had (no graphics side
// loaded, no usable view).
bool pathTransform(const WzDbRefPath& path, WzGeMatrix3d& xform);

// 0, 3 "Not implemented yet" (modes 0, 12 and outside 1 to 13, an entity
// whose snap or intersection query has no extension, an evaluation entity
// that is no curve), 88 "Object was erased" (a path that does not lead to an
// entity), or an entity operation's code. The point is in world coordinates;
// when a query found no candidate it keeps the value passed, transformed.
WzResult evaluatePoint(const WzDbOsnapPointRef& ref, WzGePoint3d& point);

// The point of the mode on a curve entity (see evaluatePoint); 3 for an
// entity that is no curve.
WzResult evaluateOnCurve(const WzDbOsnapPointRef& ref, const WzDbEntity* pEntity, WzGePoint3d& point);

// The end point the arc has with end angle `angle` (turned to the arc's
// side of its plane); the arc, open for write, gets `endAngle` back.
WzGePoint3d evaluateOnArc(WzDbArc* pArc, double angle, double endAngle);
