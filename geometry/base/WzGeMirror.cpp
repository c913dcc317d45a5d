// Reflections in planes and lines, and the entity operations built on them.

#include "geometry/base/WzGeEntity2d.h"
#include "geometry/base/WzGeEntity2dImpl.h"
#include "geometry/base/WzGeEntity3d.h"
#include "geometry/base/WzGeEntity3dImpl.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"

// The formula holds for a unit normal only, hence the second normal() call on the plane's normal.
WzGeMatrix3d& WzGeMatrix3d::setToMirroring(const WzGePlane& plane)
{
    // I - 2 n n^T, and the translation that keeps the plane's points.
    const WzGeVector3d n = plane.normal().normal();
    const WzGeVector3d o = plane.pointOnPlane() - WzGePoint3d::kOrigin;
    const double nn[3] = {n.x, n.y, n.z};
    // Twice the signed distance of the plane from the origin. For the plane z = 5 it is 10, so z =
    // 2 maps to -2 + 10 = 8.
    const double shift = 2.0 * n.dotProduct(o);
    // The loop fills rows 0 to 2 completely; this call is what resets row 3.
    setToIdentity();
    for (int r = 0; r < 3; ++r)
    {
        for (int c = 0; c < 3; ++c)
            entry[r][c] = (r == c ? 1.0 : 0.0) - 2.0 * nn[r] * nn[c];
        entry[r][3] = shift * nn[r];
    }
    return *this;
}

WzGeMatrix3d WzGeMatrix3d::mirroring(const WzGePlane& plane)
{
    WzGeMatrix3d m;
    return m.setToMirroring(plane);
}

// The sign of n does not matter, as it enters each term twice. For the line x = 3 the x entry is
// -1 and the shift 6, so x = 1 maps to 5.
WzGeMatrix2d& WzGeMatrix2d::setToMirroring(const WzGeLine2d& line)
{
    // Across the line's normal n: I - 2 n n^T, keeping the line's points.
    const WzGeVector2d n = line.direction().perpVector().normal();
    const WzGeVector2d o = line.pointOnLine() - WzGePoint2d(0.0, 0.0);
    const double shift = 2.0 * n.dotProduct(o);
    setToIdentity();
    entry[0][0] = 1.0 - 2.0 * n.x * n.x;
    entry[0][1] = -2.0 * n.x * n.y;
    entry[1][0] = -2.0 * n.y * n.x;
    entry[1][1] = 1.0 - 2.0 * n.y * n.y;
    entry[0][2] = shift * n.x;
    entry[1][2] = shift * n.y;
    return *this;
}

// Needs nothing from the entity beyond transformBy, so its result and its errors are those of
// transformBy.
WzGeEntity3dImpl& WzGeEntity3dImpl::mirror(const WzGePlane& plane)
{
    return transformBy(WzGeMatrix3d::mirroring(plane));
}

WzGeEntity2dImpl& WzGeEntity2dImpl::mirror(const WzGeLine2d& line)
{
    WzGeMatrix2d m;
    return transformBy(m.setToMirroring(line));
}

// Drops the implementation's result and returns the outer entity, so calls chain on that.
WzGeEntity3d& WzGeEntity3d::mirror(const WzGePlane& plane)
{
    impl()->mirror(plane);
    return *this;
}

WzGeEntity2d& WzGeEntity2d::mirror(const WzGeLine2d& line)
{
    impl()->mirror(line);
    return *this;
}
