#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GeTestSupport.h"
#include "geometry/surfaces/GeNurbSurfaceSupport.h"
#include "geometry/surfaces/WzGeNurbSurfaceImpl.h"
#include "geometry/surfaces/WzGeNurbSurfaceOffset.h"
#include "runtime/errors/WzError.h"

namespace ge_nurb_surface_build_tests
{
struct HermiteGrid
{
    WzArray<WzGePoint3d> points;
    WzArray<WzGeVector3d> du, dv, twist;
    WzArray<double> u, v;
};

// Grid data (node (i, j) at j * nU + i) from a smooth function in general
// position, with uneven parameter steps.
HermiteGrid hermiteGrid(const std::vector<double>& us, const std::vector<double>& vs, bool zeroDerivatives = false)
{
    const GeSurfaceFrame f;
    HermiteGrid g;
    for (double x : us)
        g.u.append(x);
    for (double y : vs)
        g.v.append(y);
    for (double y : vs)
        for (double x : us)
        {
            g.points.append(f.at(x + 0.3 * y, y - 0.2 * x, std::sin(x) * std::cos(y)));
            const double k = zeroDerivatives ? 0.0 : 1.0;
            g.du.append((f.x * 1.0 + f.y * -0.2 + f.z * (std::cos(x) * std::cos(y))) * k);
            g.dv.append((f.x * 0.3 + f.y * 1.0 + f.z * (-std::sin(x) * std::sin(y))) * k);
            g.twist.append(f.z * (-std::cos(x) * std::sin(y)) * k);
        }
    return g;
}

WzGeNurbSurface hermiteSurface(const HermiteGrid& g)
{
    WzGeNurbSurface s;
    s.setBicubicHermite(g.points, g.du, g.dv, g.twist, g.u, g.v);
    return s;
}

TEST(GeNurbSurfaceHermite, GridPointsAndDerivativesAreReproduced)
{
    const std::vector<double> us = {0.0, 0.7, 1.1, 2.5}, vs = {-1.0, 0.25, 0.4};
    const HermiteGrid g = hermiteGrid(us, vs);
    const WzGeNurbSurface s = hermiteSurface(g);
    ASSERT_EQ(s.numControlPointsInU(), 8);
    ASSERT_EQ(s.numControlPointsInV(), 6);
    EXPECT_EQ(s.degreeInU(), 3);
    EXPECT_TRUE(s.isRationalInU());
    WzArray<double> w;
    ASSERT_TRUE(s.getWeights(w));
    for (double x : w)
        EXPECT_EQ(x, 1.0);
    WzGeKnotVector ku;
    s.getUKnots(ku);
    const double expectedU[] = {0, 0, 0, 0, 0.7, 0.7, 1.1, 1.1, 2.5, 2.5, 2.5, 2.5};
    ASSERT_EQ(ku.length(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(ku[i], expectedU[i]);
    for (std::size_t j = 0; j < vs.size(); ++j)
        for (std::size_t i = 0; i < us.size(); ++i)
        {
            const std::uint32_t k = static_cast<std::uint32_t>(j * us.size() + i);
            WzArray<WzGeVector3d> d;
            const WzGePoint3d p = s.evalPoint(WzGePoint2d(us[i], vs[j]), 1, d);
            EXPECT_LT(geSurfaceDistance(p, g.points[k]), 1e-12) << i << " " << j;
            EXPECT_LT((d[0] - g.du[k]).length(), 1e-10) << i << " " << j;
            EXPECT_LT((d[1] - g.dv[k]).length(), 1e-10) << i << " " << j;
        }
    // C1 across an interior knot: derivatives from both sides agree.
    WzArray<WzGeVector3d> left, right;
    s.evalPoint(WzGePoint2d(0.7 - 1e-9, 0.1), 1, left);
    s.evalPoint(WzGePoint2d(0.7 + 1e-9, 0.1), 1, right);
    EXPECT_LT((left[0] - right[0]).length(), 1e-6);
}

TEST(GeNurbSurfaceHermite, OnePatchIsItsBezierNet)
{
    const HermiteGrid g = hermiteGrid({0.5, 2.0}, {1.0, 1.75});
    const WzGeNurbSurface s = hermiteSurface(g);
    ASSERT_EQ(s.numControlPointsInU(), 4);
    ASSERT_EQ(s.numControlPointsInV(), 4);
    WzArray<WzGePoint3d> net;
    s.getControlPoints(net);
    // Corners, edge points one third of a span along the derivatives, and the
    // inner point with the twist (U-major: (i, j) at 4 i + j).
    const double a = 1.5 / 3.0, b = 0.75 / 3.0;
    EXPECT_LT(geSurfaceDistance(net[0], g.points[0]), 1e-14);
    EXPECT_LT(geSurfaceDistance(net[12], g.points[1]), 1e-14);
    EXPECT_LT(geSurfaceDistance(net[3], g.points[2]), 1e-14);
    EXPECT_LT(geSurfaceDistance(net[4], g.points[0] + g.du[0] * a), 1e-14);
    EXPECT_LT(geSurfaceDistance(net[8], g.points[1] - g.du[1] * a), 1e-14);
    EXPECT_LT(geSurfaceDistance(net[1], g.points[0] + g.dv[0] * b), 1e-14);
    EXPECT_LT(geSurfaceDistance(net[5], g.points[0] + g.du[0] * a + g.dv[0] * b + g.twist[0] * (a * b)), 1e-14);
    EXPECT_LT(geSurfaceDistance(net[10], g.points[3] - g.du[3] * a - g.dv[3] * b + g.twist[3] * (a * b)), 1e-14);
    WzGeKnotVector kv;
    s.getVKnots(kv);
    EXPECT_EQ(kv.length(), 8);
    EXPECT_EQ(kv[3], 1.0);
    EXPECT_EQ(kv[4], 1.75);
}

TEST(GeNurbSurfaceHermite, ZeroDerivativesGiveCornerPoints)
{
    const HermiteGrid g = hermiteGrid({0, 1, 3}, {0, 2}, true);
    const WzGeNurbSurface s = hermiteSurface(g);
    WzArray<WzGePoint3d> net;
    s.getControlPoints(net);
    for (const WzGePoint3d& p : net)
    {
        bool corner = false;
        for (const WzGePoint3d& q : g.points)
            corner = corner || p.isEqualTo(q);
        EXPECT_TRUE(corner);
    }
}

TEST(GeNurbSurfaceHermite, ShortOrBadGridsAreRefused)
{
    const HermiteGrid good = hermiteGrid({0, 1, 2}, {0, 1});
    WzGeNurbSurface s = hermiteSurface(good);
    const WzGeNurbSurface before = s;
    HermiteGrid shortGrid = good;
    shortGrid.twist.removeLast();
    EXPECT_THROW(s.setBicubicHermite(shortGrid.points, shortGrid.du, shortGrid.dv, shortGrid.twist, shortGrid.u,
                                     shortGrid.v),
                 WzError_InvalidIndex);
    HermiteGrid oneColumn = hermiteGrid({0}, {0, 1});
    EXPECT_THROW(s.setBicubicHermite(oneColumn.points, oneColumn.du, oneColumn.dv, oneColumn.twist, oneColumn.u,
                                     oneColumn.v),
                 WzError_InvalidIndex);
    EXPECT_TRUE(s.isEqualTo(before));
    // Decreasing parameters make knots that are refused.
    HermiteGrid backwards = hermiteGrid({0, 2, 1}, {0, 1});
    ScopedReturningHandler handler;
    s.setBicubicHermite(backwards.points, backwards.du, backwards.dv, backwards.twist, backwards.u, backwards.v);
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eGeneralModelingFailure});
    EXPECT_EQ(s.numControlPointsInU(), 0);
}

// A 3 x 3 net (u index major) and its offset.
WzGeNurbSurface net3x3(const std::vector<WzGePoint3d>& points, const std::vector<double>& weights = {})
{
    GeNurbSurfaceDefinition d{2, 2, 3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, points, weights};
    return buildNurbSurface(d);
}

TEST(GeNurbSurfaceOffset, ControlNetMovesAlongItsNormals)
{
    std::vector<WzGePoint3d> flat;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            flat.push_back(WzGePoint3d(1.5 * i, 0.5 + j * (1.0 + 0.2 * i), 4.0));
    const struct
    {
        double distance;
        WzGeVector3d move;
    } rows[] = {{2.0, {0, 0, 2}}, {-2.0, {0, 0, -2}}};
    for (const auto& row : rows)
    {
        WzGeNurbSurface s = net3x3(flat, {1, 2, 1, 0.5, 1, 0.5, 1, 2, 1});
        ASSERT_TRUE(offsetNurbSurfaceControlNet(s, row.distance));
        WzArray<WzGePoint3d> moved;
        s.getControlPoints(moved);
        for (std::uint32_t k = 0; k < 9; ++k)
            EXPECT_LT(geSurfaceDistance(moved[k], flat[k] + row.move), 1e-12) << k;
        WzArray<double> w;
        ASSERT_TRUE(s.getWeights(w));
        EXPECT_EQ(w[1], 2.0);
        EXPECT_EQ(w[3], 0.5);
        EXPECT_EQ(s.degreeInU(), 2);
        WzGeKnotVector k;
        EXPECT_EQ(s.getUKnots(k).length(), 6);
    }

    // A tilted plane: every point moves along the plane's normal (u x v).
    const GeSurfaceFrame f;
    std::vector<WzGePoint3d> tilted;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            tilted.push_back(f.at(1.5 * i + 0.1 * j, j * 0.8, 0));
    WzGeNurbSurface s = net3x3(tilted);
    ASSERT_TRUE(offsetNurbSurfaceControlNet(s, 0.75));
    WzArray<WzGePoint3d> moved;
    s.getControlPoints(moved);
    for (std::uint32_t k = 0; k < 9; ++k)
        EXPECT_LT(geSurfaceDistance(moved[k], tilted[k] + f.z * 0.75), 1e-12) << k;
}

TEST(GeNurbSurfaceOffset, PointsWithoutANormalBorrowOne)
{
    // The first row (u index 0) collapses to one point: its points take the
    // normal of the first point of the second row.
    std::vector<WzGePoint3d> pts;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pts.push_back(i == 0 ? WzGePoint3d(0, 0, 0) : WzGePoint3d(i, j - 1.0 + 0.3 * i * j, 0.2 * i * i));
    WzGeNurbSurface s = net3x3(pts);
    ASSERT_TRUE(offsetNurbSurfaceControlNet(s, 1.0));
    WzArray<WzGePoint3d> moved;
    s.getControlPoints(moved);
    // The normal of point (1, 0) from its own two quadrants, worked out by hand.
    const WzGeVector3d eUp = pts[6] - pts[3], eVp = pts[4] - pts[3], eUm = pts[0] - pts[3];
    WzGeVector3d n = eUp.crossProduct(eVp).normal() + eVp.crossProduct(eUm).normal();
    n.normalize();
    for (std::uint32_t k = 0; k < 3; ++k)
        EXPECT_LT(geSurfaceDistance(moved[k], pts[k] + n), 1e-12) << k;
    EXPECT_LT(geSurfaceDistance(moved[3], pts[3] + n), 1e-12);

    // A net of coincident points has no normal anywhere.
    WzGeNurbSurface same = net3x3(std::vector<WzGePoint3d>(9, WzGePoint3d(1, 2, 3)));
    EXPECT_FALSE(offsetNurbSurfaceControlNet(same, 1.0));
    WzArray<WzGePoint3d> unchanged;
    same.getControlPoints(unchanged);
    EXPECT_TRUE(unchanged[4].isEqualTo(WzGePoint3d(1, 2, 3)));
    WzGeNurbSurface empty;
    EXPECT_FALSE(offsetNurbSurfaceControlNet(empty, 1.0));
}

TEST(GeNurbSurfaceOffset, RefusedDistancesLeaveTheSurface)
{
    std::vector<WzGePoint3d> pts;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            pts.push_back(WzGePoint3d(1.5 * i, j + 0.2 * i, 0.3 * i * j));
    WzGeNurbSurface s = net3x3(pts);
    s.reverseNormal();
    const WzGeNurbSurface before = s;
    // Points moved beyond the magnitudes a surface holds: refused, as set
    // refuses them, and the surface keeps its definition.
    EXPECT_THROW(offsetNurbSurfaceControlNet(s, 1e300), WzError);
    EXPECT_TRUE(s.isEqualTo(before));
    {
        ScopedReturningHandler handler;
        EXPECT_FALSE(offsetNurbSurfaceControlNet(s, -1e300));
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eGeneralModelingFailure});
    }
    EXPECT_TRUE(s.isEqualTo(before));
    for (double d : {std::nan(""), HUGE_VAL, -HUGE_VAL})
    {
        EXPECT_FALSE(offsetNurbSurfaceControlNet(s, d)) << d;
        EXPECT_TRUE(s.isEqualTo(before)) << d;
    }
    // An offset that is taken keeps the side of the normal.
    ASSERT_TRUE(offsetNurbSurfaceControlNet(s, 0.5));
    EXPECT_TRUE(s.isNormalReversed());
    EXPECT_FALSE(s.isEqualTo(before));
}
} // namespace ge_nurb_surface_build_tests
