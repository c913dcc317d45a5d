/*
 * Reads a block's three side vectors, tests each against the coordinate axes and switches the
 * block to box form only when all three pass; one skew side leaves it as it was.
 */
#include "geometry/curves/WzGeBoundBlockAxes.h"

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/curves/WzGeBoundBlock3d.h"

namespace
{
// The length test comes first, so a zero side, which has no direction to compare, counts as
// aligned and a flat block can still become a box.
bool sideAlongAnAxis(const WzGeVector3d& side)
{
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    return side.length() <= tol.vectorValue || side.isParallelTo(WzGeVector3d::kXAxis, tol) ||
           side.isParallelTo(WzGeVector3d::kYAxis, tol) || side.isParallelTo(WzGeVector3d::kZAxis, tol);
}
} // namespace

void setToBoxIfSidesAxisAligned(WzGeBoundBlock3d& block, const WzGeVector3d& side1, const WzGeVector3d& side2,
                                const WzGeVector3d& side3)
{
    if (!sideAlongAnAxis(side1) || !sideAlongAnAxis(side2) || !sideAlongAnAxis(side3)) return;
    block.setToBox(true);
}

void setToBoxIfAxisAligned(WzGeBoundBlock3d& block)
{
    WzGePoint3d base;
    WzGeVector3d side1, side2, side3;
    block.get(base, side1, side2, side3);
    setToBoxIfSidesAxisAligned(block, side1, side2, side3);
}
