/*
 * Tests fitting a plane to points and to curves, mostly through the returned status and the sense
 * of the normal. The point tests cover the fit, the normal and the shoelace sum; the curve tests
 * cover the check against a given plane and then the plane found from a loop. Tolerances are
 * varied on purpose, since the same input can be coplanar under one and not under another. Loops
 * are run in both directions because the normal has to follow the running sense.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGePlaneOfCurves.h"
#include "geometry/surfaces/WzGePlaneOfPoints.h"
#include "runtime/errors/WzError.h"

namespace ge_plane_of_points_curves_tests
{
// Lets a braced list stand directly in a table row or call; an empty list gives an empty array.
WzArray<WzGePoint3d> pointsOf(std::initializer_list<WzGePoint3d> list)
{
    WzArray<WzGePoint3d> a;
    for (const WzGePoint3d& p : list)
        a.append(p);
    return a;
}

TEST(GePlaneOfPoints, FitStatuses)
{
    const WzGeTolerance def = WzGeSettings::defaultTolerance;
    // Points that are all equal have a status of their own, while an empty list and a collinear
    // one share kGeDegenerate. The last two rows use the same points: a height of 1e-9 fails the
    // default tolerance and passes 1e-8.
    struct Case
    {
        const char* what;
        WzArray<WzGePoint3d> points;
        WzGeTolerance tol;
        WzGeStatus status;
    } cases[] = {
        {"none", pointsOf({}), def, kGeDegenerate},
        {"collinear", pointsOf({{0, 0, 0}, {1, 2, 3}, {2, 4, 6}}), def, kGeDegenerate},
        {"one point five times", pointsOf({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}), def,
         kGeCoincidentPoints},
        {"square", pointsOf({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}), def, kGeOk},
        {"off by 1e-9", pointsOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1e-9}}), def, kGeNonCoplanar},
        {"off by 1e-9, loose", pointsOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 1e-9}}), WzGeTolerance(1e-8, 1e-8),
         kGeOk},
    };
    for (const Case& c : cases)
    {
        WzGePlane plane;
        EXPECT_EQ(geFitPlaneToPoints(c.points, plane, c.tol), c.status) << c.what;
    }
    // Equal extents on all three axes: S and R are taken along Z, so the
    // plane goes through the midpoint of the lowest and highest point in z.
    WzGePlane fitted;
    // The lowest point is (1, 0, 0) and the highest (0, 1, 1), so the midpoint is (0.5, 0.5, 0.5).
    // The extent is 1 on each axis.
    ASSERT_EQ(geFitPlaneToPoints(pointsOf({{0, 0, 0.5}, {1, 0, 0}, {0, 1, 1}}), fitted, def), kGeOk);
    EXPECT_TRUE(fitted.pointOnPlane().isEqualTo(WzGePoint3d(0.5, 0.5, 0.5)));
    WzGePlane unused;
    // A null pointer must be caught even though the count says three points.
    EXPECT_EQ(geFitPlaneToPoints(nullptr, 3, unused, def), kGeDegenerate);
}

TEST(GePlaneOfPoints, NormalSnapsOnlyToPlusZ)
{
    WzGeVector3d n;
    // Within the vector tolerance of +Z: exactly +Z.
    ASSERT_EQ(geNormalOfPoints(pointsOf({{0, 0, 0}, {0, 2, 1e-12}, {-2, 2, 0}, {-2, 0, 0}}), &n,
                               WzGeTolerance(1e-9, 1e-6)),
              kGeOk);
    // Exact comparison is intended: a snapped normal carries no trace of the 1e-12 tilt.
    EXPECT_EQ(n.x, 0.0);
    EXPECT_EQ(n.y, 0.0);
    EXPECT_EQ(n.z, 1.0);
    // Near -Z it stays as fitted.
    ASSERT_EQ(geNormalOfPoints(pointsOf({{0, 0, 0}, {2, 0, 1e-12}, {2, 2, 0}, {0, 2, 0}}), &n,
                               WzGeTolerance(1e-9, 1e-6)),
              kGeOk);
    // Seen from +Z this list runs counter-clockwise, as the first one does, yet the normal points
    // down. The sign from geNormalOfPoints therefore does not tell the running sense. The non-zero
    // x is the tilt, kept because there was no snap.
    EXPECT_LT(n.z, 0.0);
    EXPECT_NE(n.x, 0.0);
    // A general plane: the normal is perpendicular to every difference.
    const WzGeVector3d u(0.3, -0.5, 0.8), v(0.9, 0.1, -0.2);
    const WzGePoint3d o(4, -2, 7);
    // Each point is o plus a combination of u and v, so the four are coplanar up to rounding, and
    // a normal perpendicular to u and v is perpendicular to all their differences.
    const WzArray<WzGePoint3d> pts = pointsOf({o, o + u, o + v * 2.0, o + u * 3.0 - v});
    ASSERT_EQ(geNormalOfPoints(pts, &n, WzGeSettings::defaultTolerance), kGeOk);
    EXPECT_NEAR(n.length(), 1.0, 1e-12);
    EXPECT_NEAR(n.dotProduct(u), 0.0, 1e-12);
    EXPECT_NEAR(n.dotProduct(v), 0.0, 1e-12);
    // The normal is optional; with a null output the status is still returned.
    EXPECT_EQ(geNormalOfPoints(pts, nullptr, WzGeSettings::defaultTolerance), kGeOk);
}

TEST(GePlaneOfPoints, ShoelaceSum)
{
    // Counter-clockwise unit square: twice its area; closing edge added.
    EXPECT_DOUBLE_EQ(geShoelaceSum(pointsOf({{0, 0, 5}, {1, 0, 5}, {1, 1, 5}, {0, 1, 5}})), 2.0);
    // Clockwise order gives the negative sign. The start point is repeated at the end, so the
    // added closing edge has no length and contributes nothing: the sum stays -2.
    EXPECT_DOUBLE_EQ(geShoelaceSum(pointsOf({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {0, 0, 0}})), -2.0);
    // An empty list has no first point to close to and raises an index error rather than giving 0.
    EXPECT_THROW(geShoelaceSum(WzArray<WzGePoint3d>()), WzError_InvalidIndex);
}

TEST(GePlaneOfCurves, OnPlaneByKind)
{
    const WzGePlane xy(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1));
    const WzGeTolerance loose(1e-6, 1e-6);
    // A circle's centre is tested with the default tolerance, an ellipse's
    // with the given one.
    const WzGeCircArc3d circle(WzGePoint3d(1, 2, 1e-9), WzGeVector3d(0, 0, 1), 3.0);
    const WzGeEllipArc3d ellipse(WzGePoint3d(1, 2, 1e-9), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 3.0, 1.0);
    const WzGeCurve3d* c1[] = {&circle};
    const WzGeCurve3d* c2[] = {&ellipse};
    EXPECT_EQ(geCurvesOnPlane(c1, 1, xy, loose), kGeNonCoplanar);
    EXPECT_EQ(geCurvesOnPlane(c2, 1, xy, loose), kGeOk);
    // The centre lies on the plane, so only the tilted normal can cause the rejection.
    const WzGeCircArc3d tilted(WzGePoint3d(1, 2, 0), WzGeVector3d(0, 0.1, 1), 3.0);
    const WzGeCurve3d* c3[] = {&tilted};
    EXPECT_EQ(geCurvesOnPlane(c3, 1, xy, loose), kGeNonCoplanar);
    // Segments by their ends, NURBS curves by their control points.
    const WzGeLineSeg3d flat(WzGePoint3d(0, 0, 0), WzGePoint3d(4, 1, 0));
    const WzGeLineSeg3d rising(WzGePoint3d(0, 0, 0), WzGePoint3d(4, 1, 1e-3));
    const double knots[] = {0, 0, 0, 1, 1, 1};
    // Both end points lie on the plane and only the middle control point is 0.01 above it, so
    // testing the ends alone would miss the bulge.
    const WzGePoint3d cps[] = {{0, 0, 0}, {1, 5, 0.01}, {2, 0, 0}};
    const WzGeNurbCurve3d bump(2, WzGeKnotVector(6, knots), cps, 3, nullptr, 0);
    // The null entry is passed over. With a count of 2 only the flat segment matters; with 3 the
    // rising one, 1e-3 off at its end, is reached as well.
    const WzGeCurve3d* c4[] = {&flat, nullptr, &rising};
    EXPECT_EQ(geCurvesOnPlane(c4, 2, xy, loose), kGeOk);
    EXPECT_EQ(geCurvesOnPlane(c4, 3, xy, loose), kGeNonCoplanar);
    const WzGeCurve3d* c5[] = {&bump};
    EXPECT_EQ(geCurvesOnPlane(c5, 1, xy, loose), kGeNonCoplanar);
    EXPECT_EQ(geCurvesOnPlane(c5, 1, xy, WzGeTolerance(0.1, 0.1)), kGeOk);
}

TEST(GePlaneOfCurves, LoopOrientationFollowsTheCurves)
{
    // A square of segments in a tilted plane, run both ways.
    const WzGePoint3d o(1, -2, 3);
    const WzGeVector3d u(0.6, 0.8, 0.0), v(0.0, 0.0, 1.0);
    // Works out to (0.8, -0.6, 0), the side from which the corners run counter-clockwise.
    const WzGeVector3d n = u.crossProduct(v);
    const WzGePoint3d corners[] = {o, o + u * 2.0, o + u * 2.0 + v * 2.0, o + v * 2.0};
    WzGeLineSeg3d forward[4], backward[4];
    for (int i = 0; i < 4; ++i)
    {
        forward[i] = WzGeLineSeg3d(corners[i], corners[(i + 1) % 4]);
        // Visits the corners as 0-3, 3-2, 2-1, 1-0, so each segment starts where the one before it
        // ended and the loop stays connected.
        backward[i] = WzGeLineSeg3d(corners[(4 - i) % 4], corners[(3 - i + 4) % 4]);
    }
    const WzGeCurve3d* fw[] = {&forward[0], &forward[1], &forward[2], &forward[3]};
    const WzGeCurve3d* bw[] = {&backward[0], &backward[1], &backward[2], &backward[3]};
    WzGePlane plane;
    ASSERT_EQ(gePlaneOfCurves(fw, 4, plane, WzGeSettings::defaultTolerance), kGeOk);
    EXPECT_TRUE(plane.normal().isEqualTo(n, WzGeTolerance(1e-12, 1e-12)));
    // The corners are the same as before, so only the running sense can flip the normal.
    ASSERT_EQ(gePlaneOfCurves(bw, 4, plane, WzGeSettings::defaultTolerance), kGeOk);
    EXPECT_TRUE(plane.normal().isEqualTo(-n, WzGeTolerance(1e-12, 1e-12)));
    // Clockwise and counter-clockwise in XY.
    using P = WzGePoint3d;
    const WzGeLineSeg3d cw[] = {WzGeLineSeg3d(P(0, 0, 0), P(0, 1, 0)), WzGeLineSeg3d(P(0, 1, 0), P(1, 1, 0)),
                                WzGeLineSeg3d(P(1, 1, 0), P(1, 0, 0)), WzGeLineSeg3d(P(1, 0, 0), P(0, 0, 0))};
    const WzGeCurve3d* cwp[] = {&cw[0], &cw[1], &cw[2], &cw[3]};
    ASSERT_EQ(gePlaneOfCurveLoop(cwp, 4, plane, WzGeSettings::defaultTolerance), kGeOk);
    EXPECT_TRUE(plane.normal().isEqualTo(WzGeVector3d(0, 0, -1), WzGeTolerance(1e-12, 1e-12)));
    // An arc runs its own way: a counter-clockwise circle about +Y.
    const WzGeCircArc3d circle(WzGePoint3d(2, 5, -1), WzGeVector3d(0, 1, 0), 1.5);
    // A single closed curve is enough to define both the plane and its sense.
    const WzGeCurve3d* arc[] = {&circle};
    ASSERT_EQ(gePlaneOfCurves(arc, 1, plane, WzGeSettings::defaultTolerance), kGeOk);
    EXPECT_TRUE(plane.normal().isEqualTo(WzGeVector3d(0, 1, 0), WzGeTolerance(1e-9, 1e-9)));
    // A null array leaves the plane alone.
    const WzGePlane before = plane;
    EXPECT_EQ(gePlaneOfCurves(nullptr, 4, plane, WzGeSettings::defaultTolerance), kGeDegenerate);
    // The plane still holds the circle's result, so a reset to some default would show up here.
    EXPECT_TRUE(plane.isEqualTo(before));
    // Too few points: the fit's status.
    const WzGeCurve3d* one[] = {&cw[0]};
    // One segment with distinct ends is reported as coincident points, not as degenerate like the
    // null array above.
    EXPECT_EQ(gePlaneOfCurveLoop(one, 1, plane, WzGeSettings::defaultTolerance), kGeCoincidentPoints);
}
} // namespace ge_plane_of_points_curves_tests
