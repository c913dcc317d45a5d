/*
 * Fits a plane to a set of points in three passes: find the extreme points on each axis, find the
 * point farthest from the line between the widest pair, then check all points against the
 * resulting plane. The normal query runs this fit on a local plane and keeps only the direction,
 * and the array overloads pass on to the pointer forms. The shoelace sum is independent of the fit
 * and uses only x and y in its terms.
 */
#include "geometry/surfaces/WzGePlaneOfPoints.h"

#include "geometry/surfaces/WzGePlane.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeSettings.h"
#include "geometry/base/WzGeVector3d.h"
#include "runtime/errors/WzError.h"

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
    // A tie goes to the later axis: extents 4, 4, 1 select y.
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
        // The length of c is |d| times the point's distance from the line S-R, so the longest c
        // belongs to the farthest point. Its sign follows that point's side, not the order of the
        // points.
        const WzGeVector3d c = d.crossProduct(points[i] - S);
        if (c.lengthSqrd() > m)
        {
            m = c.lengthSqrd();
            best = c;
        }
    }
    const double tp = tol.pointValue;
    // Compares squared distances from the line without dividing by |d|. With |d| = 10 and a
    // tolerance of 0.001, m must exceed 0.0001; a point 0.5 off the line gives 25. The negated
    // form also rejects NaN.
    if (!(m > d.lengthSqrd() * tp * tp))
        return kGeDegenerate;
    const double dl = d.length() * tp;
    // At the edge of the test above, rounding can leave the length at the
    // tolerance: such points are as good as collinear.
    WzGeStatus unit = kGeOk;
    best.normalize(WzGeTolerance(dl, dl), unit);
    if (unit != kGeOk)
        return kGeDegenerate;
    // Up to here the caller's plane is untouched; a failure in the loop below leaves the fitted
    // one in it.
    plane.set(S + d * 0.5, best);
    for (int i = 0; i < count; ++i)
    {
        const double dist = plane.signedDistanceTo(points[i]);
        if (!(dist <= tp && -dist <= tp))
            return kGeNonCoplanar;
    }
    return kGeOk;
}

WzGeStatus geFitPlaneToPoints(const WzArray<WzGePoint3d>& points, WzGePlane& plane, const WzGeTolerance& tol)
{
    return geFitPlaneToPoints(points.asArrayPtr(), static_cast<std::int32_t>(points.length()), plane, tol);
}

WzGeStatus geNormalOfPoints(const WzGePoint3d* points, std::int32_t count, WzGeVector3d* pNormal,
                            const WzGeTolerance& tol)
{
    WzGePlane plane;
    const WzGeStatus status = geFitPlaneToPoints(points, count, plane, tol);
    if (status != kGeOk)
        return status;
    WzGeVector3d normal = plane.normal();
    // Only a normal near +Z is snapped; one near -Z stays as computed.
    if (normal.isEqualTo(WzGeVector3d::kZAxis, tol))
        normal = WzGeVector3d::kZAxis;
    if (pNormal)
        *pNormal = normal;
    return kGeOk;
}

WzGeStatus geNormalOfPoints(const WzArray<WzGePoint3d>& points, WzGeVector3d* pNormal, const WzGeTolerance& tol)
{
    return geNormalOfPoints(points.asArrayPtr(), static_cast<std::int32_t>(points.length()), pNormal, tol);
}

double geShoelaceSum(const WzArray<WzGePoint3d>& points)
{
    if (points.isEmpty())
        throw WzError_InvalidIndex();
    double sum = 0.0;
    const auto n = points.length();
    for (decltype(points.length()) i = 1; i < n; ++i)
        sum += points[i - 1].x * points[i].y - points[i - 1].y * points[i].x;
    const WzGePoint3d& first = points[0];
    const WzGePoint3d& last = points[n - 1];
    // The unit square (0,0), (1,0), (1,1), (0,1) sums to 2. A single point is its own last point
    // and gives 0.
    if (!last.isEqualTo(first))
        sum += last.x * first.y - last.y * first.x;
    return sum;
}
