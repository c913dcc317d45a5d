#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GeTestSupport.h"
#include "geometry/surfaces/GeNurbSurfaceSupport.h"
#include "geometry/surfaces/WzGeNurbSurfaceImpl.h"
#include "geometry/surfaces/WzGePointOnSurface.h"
#include "geometry/surfaces/WzGeSurfaceFootPoint.h"

namespace ge_nurb_surface_search_tests
{
const WzGePoint3d kBoxOrigin(3.25, -1.5, 0.75);

// A bilinear net whose control points span the box (a, b, c) from kBoxOrigin.
WzGeNurbSurface boxNet(double a, double b, double c, const WzGeTolerance& tol = WzGeSettings::defaultTolerance)
{
    const WzGePoint3d& o = kBoxOrigin;
    GeNurbSurfaceDefinition d{1, 1, 2, 2, {0, 0, 1, 1}, {0, 0, 1, 1},
                              {o, o + WzGeVector3d(a, 0, 0), o + WzGeVector3d(0, b, c), o + WzGeVector3d(a, b, c)}, {}};
    return buildNurbSurface(d, tol);
}

// A curved bicubic patch whose net spans a box of diagonal 3 (1 x 2 x 2).
WzGeNurbSurface smallBicubic()
{
    GeNurbSurfaceDefinition d{3, 3, 4, 4, {0, 0, 0, 0, 1, 1, 1, 1}, {-1, -1, -1, -1, 2, 2, 2, 2}, {}, {}};
    const double z[4][4] = {{0, 0.5, 0.8, 0.2}, {0.4, 2.0, 1.6, 0.7}, {0.3, 1.2, 1.9, 0.9}, {0.1, 0.6, 1.1, 1.4}};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            d.points.push_back(kBoxOrigin + WzGeVector3d(i / 3.0, 2.0 * j / 3.0, z[i][j]));
    return buildNurbSurface(d);
}

TEST(GeNurbSurfaceSearch, ScaleFactorFollowsTheControlNetDiagonal)
{
    const struct
    {
        double a, b, c;
        double diagonal;
        int scale;
    } rows[] = {
        {1, 2, 2, 3, 3},     // searched on a copy scaled by 3
        {2, 4, 4, 6, 1},     // scaled by 1: only the tolerance is divided by 10
        {0, 6, 8, 10, 0},    // 10 or more: as it is
        {0.7, 0, 0, 0.7, 14},
        {0, 0, 0, 0, 0},     // no extent: as it is
        {1e-12, 0, 0, 1e-12, 0}, // 10 / d beyond 32 bits: as it is
    };
    for (const auto& row : rows)
    {
        const WzGeNurbSurface s = boxNet(row.a, row.b, row.c);
        EXPECT_NEAR(s.nurbImpl().controlNetDiagonal(), row.diagonal, 1e-12 * (1 + row.diagonal)) << row.diagonal;
        EXPECT_EQ(s.nurbImpl().searchScale(), row.scale) << row.diagonal;
    }
}

TEST(GeNurbSurfaceSearch, SearchTolerance)
{
    // Half the diagonal is 2: the floor is 0.02.
    {
        const WzGeNurbSurface s = boxNet(2.4, 3.2, 0);
        EXPECT_DOUBLE_EQ(s.nurbImpl().searchTolerance(0.1), 0.1);
        EXPECT_DOUBLE_EQ(s.nurbImpl().searchTolerance(0.1), 0.02);
        EXPECT_DOUBLE_EQ(s.nurbImpl().searchTolerance(-0.5), 0.5);
        EXPECT_DOUBLE_EQ(s.nurbImpl().searchTolerance(0.0), 0.02);
    }
    {
        // A negative value first still computes the floor.
        const WzGeNurbSurface s = boxNet(2.4, 3.2, 0);
        EXPECT_DOUBLE_EQ(s.nurbImpl().searchTolerance(-0.5), 0.5);
        EXPECT_DOUBLE_EQ(s.nurbImpl().searchTolerance(1.0), 0.02);
    }
    {
        // A tiny net is raised to 1e-4.
        const WzGeNurbSurface s = boxNet(1e-3, 0, 0);
        EXPECT_DOUBLE_EQ(s.nurbImpl().searchTolerance(0.0), 1e-4);
    }
    // The tolerance given to set is the search tolerance.
    const WzGeNurbSurface s = boxNet(2.4, 3.2, 0, WzGeTolerance(1e-10, 1e-6));
    for (double x : {0.0, 0.5, 3.0, 1e-9})
        EXPECT_DOUBLE_EQ(s.nurbImpl().searchTolerance(x), 1e-6) << x;
}

void expectFootPoint(const WzGeNurbSurface& s, const WzGePoint3d& p, const WzGePoint2d& param, double tol)
{
    WzArray<WzGeVector3d> d;
    const WzGePoint3d f = s.evalPoint(param, 1, d);
    const WzGeVector3d r = p - f;
    EXPECT_LT(std::fabs(r.dotProduct(d[0].normal())), tol) << param.x << " " << param.y;
    EXPECT_LT(std::fabs(r.dotProduct(d[1].normal())), tol) << param.x << " " << param.y;
}

TEST(GeNurbSurfaceSearch, ParamOfRoundTripsOnASmallScaledNet)
{
    const WzGeNurbSurface s = smallBicubic();
    ASSERT_EQ(s.nurbImpl().searchScale(), 3);
    WzGeInterval ur(1e-9), vr(1e-9);
    s.getEnvelope(ur, vr);
    EXPECT_EQ(vr.lowerBound(), -1.0);
    EXPECT_EQ(vr.upperBound(), 2.0);
    EXPECT_EQ(ur.upperBound(), 1.0);
    EXPECT_EQ(vr.tolerance(), 1e-9);
    for (double u = 0.1; u < 1.0; u += 0.2)
        for (double v = -0.7; v < 2.0; v += 0.6)
        {
            const WzGePoint3d p = s.evalPoint(WzGePoint2d(u, v));
            const WzGePoint2d found = s.paramOf(p);
            EXPECT_LT(geSurfaceDistance(s.evalPoint(found), p), 1e-6) << u << " " << v;
            EXPECT_NEAR(found.x, u, 1e-5);
            EXPECT_NEAR(found.y, v, 1e-5);
            // A point off the surface along the normal comes back to it.
            WzArray<WzGeVector3d> d;
            WzGeVector3d n;
            s.evalPoint(WzGePoint2d(u, v), 1, d, n);
            const WzGePoint3d off = p + n * 0.05;
            const WzGePoint2d closest = s.nurbImpl().closestParamTo(off, WzGeSettings::defaultTolerance);
            expectFootPoint(s, off, closest, 1e-4);
            EXPECT_LT(geSurfaceDistance(s.closestPointTo(off), p), 1e-4);
        }
}

TEST(GeNurbSurfaceSearch, ClosestPointOnSurfaceIsBoundAtTheParameterOfThePoint)
{
    const WzGeNurbSurface s = smallBicubic();
    const WzGeNurbSurface other = boxNet(2.4, 3.2, 0);
    const WzGePoint3d onSurface = s.evalPoint(WzGePoint2d(0.35, 1.2));
    // Off the surface, where paramOf's local answer is what comes back (no
    // global search runs).
    const WzGePoint3d far = kBoxOrigin + WzGeVector3d(4.0, -3.0, 6.0);
    for (const WzGePoint3d& p : {onSurface, far})
    {
        WzGePointOnSurface result;
        result.setSurface(other);
        result.setParameter(WzGePoint2d(7.0, 7.0));
        WzGePointOnSurface& back = s.getClosestPointTo(p, result);
        EXPECT_EQ(&back, &result);
        EXPECT_EQ(result.surface(), &s);
        const WzGePoint2d expected = s.paramOf(p);
        EXPECT_EQ(result.parameter().x, expected.x);
        EXPECT_EQ(result.parameter().y, expected.y);
        EXPECT_TRUE(result.point().isEqualTo(s.evalPoint(expected)));
    }
    WzGePointOnSurface result;
    s.getClosestPointTo(onSurface, result);
    EXPECT_LT(geSurfaceDistance(result.point(), onSurface), 1e-6);
    // No definition: the parameter (0, 0).
    const WzGeNurbSurface empty;
    result.setParameter(WzGePoint2d(3.0, 4.0));
    empty.getClosestPointTo(onSurface, result);
    EXPECT_EQ(result.parameter().x, 0.0);
    EXPECT_EQ(result.parameter().y, 0.0);
}

TEST(GeNurbSurfaceSearch, HugeNetKeepsTheLocalAnswerWhenTheGlobalSearchFindsNothing)
{
    // A bicubic patch of coordinates near 1e40: the global search's absolute
    // tolerance lies below their resolution and it finds nothing.
    GeNurbSurfaceDefinition d{3, 3, 4, 4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, {}, {}};
    const double z[4][4] = {{0, 0.5, 0.8, 0.2}, {0.4, 2.0, 1.6, 0.7}, {0.3, 1.2, 1.9, 0.9}, {0.1, 0.6, 1.1, 1.4}};
    const double k = 1e40;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            d.points.push_back(WzGePoint3d(k * (3.25 + i), k * (-1.5 + 2.0 * j), k * z[i][j]));
    const WzGeNurbSurface s = buildNurbSurface(d);
    const WzGePoint2d uv(0.37, 0.61);
    WzArray<WzGeVector3d> derivs;
    WzGeVector3d n;
    const WzGePoint3d p = s.evalPoint(uv, 1, derivs, n);
    // Off the surface by more than the search tolerance: the global search is
    // asked.
    const WzGePoint3d off = p + n * (0.5 * k);
    const WzGePoint2d found = s.nurbImpl().closestParamTo(off, WzGeSettings::defaultTolerance);
    EXPECT_NEAR(found.x, uv.x, 1e-6);
    EXPECT_NEAR(found.y, uv.y, 1e-6);
    WzGePoint3d projected;
    ASSERT_TRUE(s.project(off, projected, WzGeTolerance(1e-6, 1e-6)));
    EXPECT_LT(geSurfaceDistance(projected, p), 1e-6 * k);
}

TEST(GeNurbSurfaceSearch, TinyNetsRoundTripTheirParameters)
{
    // Nets far below the floor of the search tolerance (1e-4) across.
    for (double k : {1e-2, 1e-4, 1e-6, 1e-8})
    {
        GeNurbSurfaceDefinition d{3, 3, 4, 4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, {}, {}};
        const double z[4][4] = {{0, 0.5, 0.8, 0.2}, {0.4, 2.0, 1.6, 0.7}, {0.3, 1.2, 1.9, 0.9}, {0.1, 0.6, 1.1, 1.4}};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                d.points.push_back(kBoxOrigin + WzGeVector3d(k * i, k * 2.0 * j, k * z[i][j]));
        const WzGeNurbSurface s = buildNurbSurface(d);
        ASSERT_GT(s.nurbImpl().searchScale(), 1) << k;
        for (const WzGePoint2d uv : {WzGePoint2d(0.37, 0.61), WzGePoint2d(0.8, 0.15)})
        {
            const WzGePoint3d p = s.evalPoint(uv);
            const WzGePoint2d found = s.paramOf(p);
            EXPECT_LT(geSurfaceDistance(s.evalPoint(found), p), 1e-3 * k) << k;
            EXPECT_NEAR(found.x, uv.x, 1e-3) << k;
            EXPECT_NEAR(found.y, uv.y, 1e-3) << k;
        }
    }
}

TEST(GeNurbSurfaceSearch, ProjectWithATightToleranceIsTheClosestPointSearch)
{
    const WzGeNurbSurface s = smallBicubic();
    const WzGePoint3d p = kBoxOrigin + WzGeVector3d(0.45, 1.1, 2.3);
    WzGePoint3d projected;
    ASSERT_TRUE(s.project(p, projected, WzGeTolerance(1e-6, 1e-6)));
    const WzGePoint3d expected =
        s.evalPoint(s.nurbImpl().closestParamTo(p, WzGeTolerance(-1e-6, -1e-6)));
    EXPECT_TRUE(projected.isEqualTo(expected));
}

TEST(GeNurbSurfaceSearch, ProjectRefinesToAPerpendicularOffset)
{
    const WzGeNurbSurface s = smallBicubic();
    for (double u = 0.15; u < 1.0; u += 0.25)
        for (double v = -0.5; v < 2.0; v += 0.7)
        {
            WzArray<WzGeVector3d> d;
            WzGeVector3d n;
            const WzGePoint3d on = s.evalPoint(WzGePoint2d(u, v), 1, d, n);
            const WzGePoint3d p = on + n * 0.03;
            WzGePoint3d foot;
            ASSERT_TRUE(s.project(p, foot, WzGeTolerance(1e-3, 1e-3)));
            EXPECT_LT(geSurfaceDistance(foot, on), 1e-7) << u << " " << v;
        }
}

TEST(GeNurbSurfaceSearch, FootPointRefinementsBothReachThePerpendicular)
{
    const WzGeNurbSurface s = smallBicubic();
    const WzGeNurbSurfaceImpl& impl = s.nurbImpl();
    // A point on the surface: Newton stops at once with that point.
    {
        const WzGePoint2d at(0.4, 0.3);
        WzGeSurfaceFootPoint foot(impl, at);
        EXPECT_TRUE(foot.refineNewton(s.evalPoint(at)));
        EXPECT_EQ(foot.parameter().x, 0.4);
        EXPECT_EQ(foot.parameter().y, 0.3);
    }
    // From starts far from the foot point Newton gives up now and then; the
    // damped iteration then carries on from where it stopped.
    const WzGePoint3d targets[] = {kBoxOrigin + WzGeVector3d(0.3, 0.9, 2.6), kBoxOrigin + WzGeVector3d(0.9, -0.2, 1.5),
                                   kBoxOrigin + WzGeVector3d(0.6, 1.7, -0.8)};
    const WzGePoint2d starts[] = {{0, -1}, {1, 2}, {0, 2}, {1, -1}, {0.5, 0.5}};
    int newtonGaveUp = 0, dampedInside = 0;
    for (const WzGePoint3d& p : targets)
        for (const WzGePoint2d& start : starts)
        {
            WzGeSurfaceFootPoint foot(impl, start);
            if (foot.refineNewton(p))
            {
                foot.evaluate(0);
                expectFootPoint(s, p, foot.parameter(), 1e-6);
                continue;
            }
            ++newtonGaveUp;
            const bool damped = foot.refineDamped(p);
            // A foot point on the border of the patch has no perpendicular offset;
            // inside it the damped iteration finds one.
            const WzGePoint2d q = foot.parameter();
            const bool inside = q.x > 1e-9 && q.x < 1 - 1e-9 && q.y > -1 + 1e-9 && q.y < 2 - 1e-9;
            if (inside)
            {
                ++dampedInside;
                EXPECT_TRUE(damped) << start.x << " " << start.y;
                expectFootPoint(s, p, q, 1e-6);
            }
        }
    EXPECT_GT(newtonGaveUp, 0);
    EXPECT_GT(dampedInside, 0);
    // The damped iteration on its own, from a corner.
    const WzGePoint3d p = s.evalPoint(WzGePoint2d(0.55, 0.8)) + WzGeVector3d(0, 0, 0.02);
    WzGeSurfaceFootPoint foot(impl, WzGePoint2d(0.1, -0.6));
    EXPECT_TRUE(foot.refineDamped(p));
    expectFootPoint(s, p, foot.parameter(), 1e-6);
}

// One B-spline patch of the lofted surface in
// ../shared/testdata/drawings/2004/Surface.dxf (its SAT, "spline-surface ...
// nubs 3 3 open open", knots 0 and 1 of multiplicity 3 in both directions),
// its sixteen points in the order the record lists them.
WzGeNurbSurface loftedPatch()
{
    GeNurbSurfaceDefinition d{3, 3, 4, 4, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0, 1, 1, 1, 1}, {}, {}};
    d.points = {
        {1315.457956660249238, 1544.034543905258943, 0},
        {1375.683171553508828, 1593.909509695554561, 0},
        {1435.908386446768418, 1643.784475485850407, 0},
        {1496.133601340028008, 1693.659441276146026, 0},
        {1292.689307554454444, 1500.652593350979714, 58.41419181392423354},
        {1340.429000518559178, 1548.363220729269869, 58.4141918139243046},
        {1388.168693482663684, 1596.073848107560252, 58.41419181392419802},
        {1435.908386446768418, 1643.784475485850407, 58.41419181392423354},
        {1269.920658448659651, 1457.270642796700713, 116.8283836278484813},
        {1305.174829483609301, 1502.816931762985405, 116.8283836278484102},
        {1340.429000518559178, 1548.363220729269869, 116.8283836278485239},
        {1375.683171553508828, 1593.909509695554561, 116.8283836278484813},
        {1247.152009342864858, 1413.888692242421484, 175.2425754417727148},
        {1269.920658448659651, 1457.270642796700713, 175.2425754417727148},
        {1292.689307554454444, 1500.652593350979714, 175.2425754417727148},
        {1315.457956660249238, 1544.034543905258943, 175.2425754417727148},
    };
    return buildNurbSurface(d);
}

TEST(GeNurbSurfaceSearch, DrawingSplinePatchPointsAndParameters)
{
    const WzGeNurbSurface s = loftedPatch();
    EXPECT_EQ(s.nurbImpl().searchScale(), 0);
    EXPECT_FALSE(s.isRationalInU());
    EXPECT_EQ(s.propertiesInU(), 1 | 16);
    EXPECT_EQ(s.propertiesInV(), 1 | 16);
    // The corners are control points.
    EXPECT_TRUE(s.evalPoint(WzGePoint2d(0, 0)).isEqualTo(WzGePoint3d(1315.457956660249238, 1544.034543905258943, 0), WzGeTolerance(1e-9, 1e-9)));
    EXPECT_TRUE(s.evalPoint(WzGePoint2d(1, 1)).isEqualTo(WzGePoint3d(1315.457956660249238, 1544.034543905258943, 175.2425754417727148), WzGeTolerance(1e-9, 1e-9)));
    EXPECT_TRUE(s.evalPoint(WzGePoint2d(0, 1)).isEqualTo(WzGePoint3d(1496.133601340028008, 1693.659441276146026, 0), WzGeTolerance(1e-9, 1e-9)));
    // Rows of the net are evenly spaced: the boundary u = 0 is the straight
    // row from its first to its last point, run at constant speed.
    const WzGePoint3d a(1315.457956660249238, 1544.034543905258943, 0), b(1496.133601340028008, 1693.659441276146026, 0);
    EXPECT_LT(geSurfaceDistance(s.evalPoint(WzGePoint2d(0, 0.3)), a + (b - a) * 0.3), 1e-9);
    for (double u = 0.05; u < 1.0; u += 0.15)
        for (double v = 0.05; v < 1.0; v += 0.15)
        {
            const WzGePoint3d p = s.evalPoint(WzGePoint2d(u, v));
            const WzGePoint2d found = s.paramOf(p);
            EXPECT_NEAR(found.x, u, 1e-6) << u << " " << v;
            EXPECT_NEAR(found.y, v, 1e-6) << u << " " << v;
        }
}
} // namespace ge_nurb_surface_search_tests
