#pragma once
// A planar surface, made from a region: it holds the surface's record alone
// and explodes into a region of its model.

#include "database/surfaces/WzDbSurface.h"

class WzDbPlaneSurfaceImpl;
class WzDbRegion;

class WzDbPlaneSurface : public WzDbSurface
{
    WZ_RX_DECLARE_MEMBERS(WzDbPlaneSurface)
    WZ_DB_FILES_OWN_STATE(WzDbSurface)

    static WzSmartPtr<WzDbPlaneSurface> createObject();

    // The region's model becomes this surface's; the first failing code of
    // writing or reading it otherwise (5 for no region, 207 for one without
    // a model).
    WzResult buildFromRegion(const WzDbRegion* pRegion);
    // Not settled what it stands for; false.
    bool reservedQuery() const { return false; }

    // Planarity 1 (planar) and the plane of the body's first face; the
    // body's code otherwise (144 without a body, 147 for a face that is not
    // planar).
    WzResult getPlane(WzGePlane& plane, int& planarity) const override;
    // One region holding the surface's model; nothing is appended without a
    // model (207).
    WzResult subExplode(WzArray<WzRxObjectPtr>& entities) const override;

protected:
    explicit WzDbPlaneSurface(WzDbPlaneSurfaceImpl* pImpl) noexcept;
};
using WzDbPlaneSurfacePtr = WzSmartPtr<WzDbPlaneSurface>;
