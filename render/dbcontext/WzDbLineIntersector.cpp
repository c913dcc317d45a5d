/*
 * Supplies the database with a function that intersects a line with an entity's drawn geometry,
 * borrowing a drawing context from the extents code when a lender is set. The job on the caller's
 * stack carries arguments in and the point out through the lender's untyped callback.
 */
#include "render/dbcontext/WzDbLineIntersector.h"

#include "database/entities/WzDbEntity.h"
#include "database/entities/WzDbExtentsContext.h"
#include "database/multileader/WzDbLineIntersection.h"
#include "geometry/base/WzGePoint3d.h"
#include "graphics/vectorizer/WzGiDrawEntityForIntersection.h"

namespace
{
struct LineIntersectJob
{
    WzDbEntity* pEntity;
    const WzGePoint3d& origin;
    const WzGeVector3d& direction;
    WzGePoint3d result;
};

void intersectInContext(WzGiContext& context, void* pUser)
{
    auto& job = *static_cast<LineIntersectJob*>(pUser);
    job.result = wzGiIntersectLineWithDrawable(job.pEntity, &context, job.origin, job.direction);
}

// Drawn with a drawing context bound to the database for this call, the one
// extents by drawing borrow.
WzGePoint3d intersectWithDrawnGeometry(const WzDbEntity* pEntity, WzDbDatabase* pDb, const WzGePoint3d& origin,
                                       const WzGeVector3d& direction)
{
    // The result starts as the origin, which is what comes back if the lender never runs the
    // callback.
    LineIntersectJob job{const_cast<WzDbEntity*>(pEntity), origin, direction, origin};
    if (const WzDbExtentsContextLender* pLender = extentsContextLender())
        pLender->lend(pDb, &intersectInContext, &job);
    else
        job.result = wzGiIntersectLineWithDrawable(job.pEntity, nullptr, origin, direction);
    return job.result;
}
} // namespace

void registerLineIntersector() { setLineIntersector(&intersectWithDrawnGeometry); }

void unregisterLineIntersector()
{
    // Clearing the slot is how the current function is learnt; one registered by someone else is
    // put back.
    const WzDbLineIntersector previous = setLineIntersector(nullptr);
    if (previous != &intersectWithDrawnGeometry) setLineIntersector(previous);
}
