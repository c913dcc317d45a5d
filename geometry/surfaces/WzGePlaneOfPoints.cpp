#include "geometry/surfaces/WzGePlaneOfPoints.h"

#include "geometry/surfaces/WzGePlane.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeVector3d.h"

WzGeStatus geFitPlaneToPoints(const WzGePoint3d* points, std::int32_t count, WzGePlane& plane,
                              const WzGeTolerance& tol)
{
    if (count <= 0 || !points)
        return kGeDegenerate;
    // The points with the smallest and largest coordinate on each axis (earliest wins).
    int lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    auto coord = [points](int i, int axis) {
        return axis == 0 ? points[i].x : (axis == 1 ? points[i].y : points[i].z);
    };
    for (int i = 1; i < count; ++i)
        for (int a = 0; a < 3; ++a)
        {
            if (coord(i, a) < coord(lo[a], a))
                lo[a] = i;
            if (coord(i, a) > coord(hi[a], a))
                hi[a] = i;
        }
    const double ex = coord(hi[0], 0) - coord(lo[0], 0);
    const double ey = coord(hi[1], 1) - coord(lo[1], 1);
    const double ez = coord(hi[2], 2) - coord(lo[2], 2);
    const int axis = (ex > ey && ex > ez) ? 0 : (ey > ez ? 1 : 2);
    const WzGePoint3d S = points[lo[axis]];
    const WzGePoint3d R = points[hi[axis]];
    if (S.isEqualTo(R, WzGeSettings::defaultTolerance))
        return kGeCoincidentPoints;
    const WzGeVector3d d = R - S;
    WzGeVector3d best;
    double m = -1.0;
    for (int i = 0; i < count; ++i)
    {
        const WzGeVector3d c = d.crossProduct(points[i] - S);
        if (c.lengthSqrd() > m)
        {
            m = c.lengthSqrd();
            best = c;
        }
    }
    const double tp = tol.pointValue;
    if (!(m > d.lengthSqrd() * tp * tp))
        return kGeDegenerate;
    const double dl = d.length() * tp;
    // At the edge of the test above, rounding can leave the length at the
    // tolerance: such points are as good as collinear.
    WzGeStatus unit = kGeOk;
    best.normalize(WzGeTolerance(dl, dl), unit);
    if (unit != kGeOk)
        return kGeDegenerate;
    plane.set(S + d * 0.5, best);
    for (int i = 0; i < count; ++i)
    {
        const double dist = plane.signedDistanceTo(points[i]);
        if (!(dist <= tp && -dist <= tp))
            return kGeNonCoplanar;
    }
    return kGeOk;
}
