/*
 * Grows and transforms 2D boxes, and picks directions by their turning sense about a normal.
 */
#include "geometry/base/WzGePlaneHelpers.h"

#include "geometry/base/WzGeExtents2d.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeVector2d.h"
#include "geometry/base/WzGeVector3d.h"

void sweepExtents2d(WzGeExtents2d& extents, const WzGeVector2d& v)
{
    if (extents.isValidExtents()) extents.addSweep(v);
}

void transformExtents2d(WzGeExtents2d& extents, const WzGeMatrix2d& m)
{
    if (!extents.isValidExtents()) return;
    // Both corners are copied before set() overwrites the box.
    const WzGePoint2d lo = extents.minPoint(), hi = extents.maxPoint();
    const WzGePoint2d base = m.multiplyPoint(lo);
    extents.set(base, base);
    // Sweeping the mapped corner along both mapped edges covers the parallelogram. A 2 x 1 box at
    // the origin, turned a quarter, spans (-1, 0) to (0, 2).
    sweepExtents2d(extents, m.multiplyVector(WzGeVector2d(hi.x - lo.x, 0.0)));
    sweepExtents2d(extents, m.multiplyVector(WzGeVector2d(0.0, hi.y - lo.y)));
}

bool turnsCounterClockwise(const WzGeVector3d& a, const WzGeVector3d& b, const WzGeVector3d& n)
{
    const WzGeVector3d cross = a.crossProduct(b);
    // The limit is absolute, so very short vectors also count as parallel.
    if (cross.length() <= WzGeSettings::defaultTolerance.vectorValue) return a.dotProduct(b) < 0.0;
    return cross.dotProduct(n) > 0.0;
}

WzGeVector3d& jointDirection(const WzGeVector3d& p, const WzGeVector3d& q, const WzGeVector3d& n, WzGeVector3d& d)
{
    // d is written before q and n are read again, so it must not be the same object as either.
    d = p - q;
    if (d.length() <= WzGeSettings::defaultTolerance.vectorValue)
        d = q.crossProduct(-n);
    else if (!turnsCounterClockwise(q, d, n))
        d = -d;
    d.normalize();
    return d;
}
