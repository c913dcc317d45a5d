#pragma once
// Where an infinite line leaves what an entity draws: the multileader joins
// its leader lines to block content there. The drawing needs the graphics
// library above the database, so that library registers the intersector at
// start-up; while none is registered the line's origin is the answer, with
// one warning to the host.

class WzDbDatabase;
class WzDbEntity;
class WzGePoint3d;
class WzGeVector3d;

using WzDbLineIntersector = WzGePoint3d (*)(const WzDbEntity* pEntity, WzDbDatabase* pDb,
                                            const WzGePoint3d& origin, const WzGeVector3d& direction);

// The crossing of the entity's drawn geometry with the line through origin
// along direction that lies farthest along the direction; origin when none
// lies in front of it (also for a zero or non-finite direction). pDb: the
// database whose fonts and settings the drawing uses (null: the entity's).
WzGePoint3d intersectLineWithEntity(const WzDbEntity* pEntity, const WzGePoint3d& origin,
                                    const WzGeVector3d& direction, WzDbDatabase* pDb = nullptr);
// Registers the intersector (null: none); the previous one is returned.
WzDbLineIntersector setLineIntersector(WzDbLineIntersector intersector) noexcept;
