// The registered line intersector, and the answer while none is.

#include "database/multileader/WzDbLineIntersection.h"

#include <atomic>
#include <cmath>

#include "database/entities/WzDbEntity.h"
#include "database/registry/WzDbDatabase.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/text/WzString.h"

namespace
{
// Atomic, so that registering and calling may happen on different threads without a data race.
std::atomic<WzDbLineIntersector> s_lineIntersector{nullptr};
std::atomic<bool> s_lineIntersectorWarned{false};
} // namespace

WzDbLineIntersector setLineIntersector(WzDbLineIntersector intersector) noexcept
{
    // Swaps in one step and hands back the old intersector, so a caller can restore it later.
    return s_lineIntersector.exchange(intersector);
}

WzGePoint3d intersectLineWithEntity(const WzDbEntity* pEntity, const WzGePoint3d& origin,
                                    const WzGeVector3d& direction, WzDbDatabase* pDb)
{
    const bool usable = std::isfinite(direction.x) && std::isfinite(direction.y) && std::isfinite(direction.z) &&
                        direction.length() > 0.0 && std::isfinite(origin.x) && std::isfinite(origin.y) &&
                        std::isfinite(origin.z);
    // Must come before the database lookup, which uses the entity.
    if (!pEntity || !usable) return origin;
    if (!pDb) pDb = pEntity->database();
    // Loaded once into a local: a change of registration between the test and the call cannot
    // leave a null pointer to call.
    if (const WzDbLineIntersector intersector = s_lineIntersector.load())
        return intersector(pEntity, pDb, origin, direction);
    // The exchange returns the old value, so of several threads arriving together only one goes on
    // to the warning.
    if (!s_lineIntersectorWarned.exchange(true))
        if (pDb)
            if (WzDbHostAppServices* pServices = pDb->appServices())
                pServices->warning(WzString(u"Line intersection with drawn geometry is not available: the line's "
                                            u"origin stands for the crossing"));
    return origin;
}
