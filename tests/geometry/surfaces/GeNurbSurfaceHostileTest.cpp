#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "geometry/GeTestSupport.h"
#include "geometry/surfaces/GeNurbSurfaceSupport.h"
#include "geometry/surfaces/WzGeNurbSurfaceImpl.h"
#include "runtime/errors/WzError.h"

namespace ge_nurb_surface_hostile_tests
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

GeNurbSurfaceDefinition biquadratic()
{
    GeNurbSurfaceDefinition d{2, 2, 3, 3, {0, 0, 0, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, {}, {}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            d.points.push_back(WzGePoint3d(i, j, 0.3 * i * j));
    return d;
}

TEST(GeNurbSurfaceHostile, BadDefinitionsAreRefused)
{
    const struct
    {
        std::string name;
        std::function<void(GeNurbSurfaceDefinition&)> spoil;
    } rows[] = {
        {"u knots one short", [](GeNurbSurfaceDefinition& d) { d.knotsU.pop_back(); }},
        {"v knots one long", [](GeNurbSurfaceDefinition& d) { d.knotsV.push_back(1); }},
        {"decreasing knots", [](GeNurbSurfaceDefinition& d) { d.knotsU = {0, 0, 0, 1, 0.5, 1}; }},
        {"NaN knot", [](GeNurbSurfaceDefinition& d) { d.knotsV[3] = kNaN; }},
        {"infinite knot", [](GeNurbSurfaceDefinition& d) { d.knotsV[5] = kInf; }},
        {"knot beyond the order", [](GeNurbSurfaceDefinition& d) { d.knotsU = {0, 0, 0, 0, 1, 1}; }},
        {"empty range", [](GeNurbSurfaceDefinition& d) { d.knotsU = {1, 1, 1, 1, 1, 1}; }},
        {"degree 0", [](GeNurbSurfaceDefinition& d) { d.degreeU = 0; d.knotsU = {0, 0.5, 1}; }},
        {"degree 64", [](GeNurbSurfaceDefinition& d) { d.degreeV = 64; }},
        {"fewer points than the order",
         [](GeNurbSurfaceDefinition& d) {
             d.numU = 2;
             d.knotsU = {0, 0, 0, 1, 1};
         }},
        {"a net of one point",
         [](GeNurbSurfaceDefinition& d) {
             d.degreeU = d.degreeV = 1;
             d.numU = d.numV = 1;
             d.knotsU = d.knotsV = {0, 0, 1};
         }},
        {"negative count", [](GeNurbSurfaceDefinition& d) { d.numV = -3; }},
        {"NaN point", [](GeNurbSurfaceDefinition& d) { d.points[4].y = kNaN; }},
        {"1e300 point", [](GeNurbSurfaceDefinition& d) { d.points[2].z = 1e300; }},
        {"zero weight", [](GeNurbSurfaceDefinition& d) { d.weights.assign(9, 1.0); d.weights[3] = 0.0; }},
        {"negative weight", [](GeNurbSurfaceDefinition& d) { d.weights.assign(9, 1.0); d.weights[8] = -1.0; }},
        {"NaN weight", [](GeNurbSurfaceDefinition& d) { d.weights.assign(9, 1.0); d.weights[0] = kNaN; }},
        {"vanishing weight", [](GeNurbSurfaceDefinition& d) { d.weights.assign(9, 1.0); d.weights[5] = 1e-20; }},
    };
    for (const auto& row : rows)
    {
        GeNurbSurfaceDefinition d = biquadratic();
        row.spoil(d);
        ScopedReturningHandler handler;
        const WzGeNurbSurface s = buildNurbSurface(d);
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eGeneralModelingFailure}) << row.name;
        EXPECT_EQ(s.numControlPointsInU(), 0) << row.name;
        EXPECT_TRUE(s.evalPoint(WzGePoint2d(0.5, 0.5)).isEqualTo(WzGePoint3d::kOrigin)) << row.name;
    }
    // With the default handler the failure is thrown.
    GeNurbSurfaceDefinition d = biquadratic();
    d.knotsU.pop_back();
    try
    {
        buildNurbSurface(d);
        ADD_FAILURE() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eGeneralModelingFailure);
    }
}

TEST(GeNurbSurfaceHostile, ShortArraysAreInvalidIndices)
{
    GeNurbSurfaceDefinition d = biquadratic();
    d.points.pop_back();
    EXPECT_THROW(buildNurbSurface(d), WzError_InvalidIndex);
    d = biquadratic();
    d.weights.assign(8, 1.0);
    EXPECT_THROW(buildNurbSurface(d), WzError_InvalidIndex);
    // A set that fails leaves no definition behind.
    WzGeNurbSurface s = buildNurbSurface(biquadratic());
    ASSERT_EQ(s.numControlPointsInU(), 3);
    d = biquadratic();
    d.knotsV.pop_back();
    ScopedReturningHandler handler;
    s = buildNurbSurface(d);
    EXPECT_EQ(s.numControlPointsInU(), 0);
}

TEST(GeNurbSurfaceHostile, HostileQueriesGetAnErrorOrADefinedAnswer)
{
    const WzGeNurbSurface s = buildNurbSurface(biquadratic());
    ScopedReturningHandler handler;
    // Parameters: NaN and infinities are invalid input, values outside the
    // open range a failed evaluation.
    const struct
    {
        double u, v;
        WzResult code;
    } params[] = {{kNaN, 0.5, eInvalidInput}, {0.5, kNaN, eInvalidInput}, {kInf, 0.5, eInvalidInput},
                  {1e300, 0.5, eGeneralModelingFailure}, {0.5, -1e300, eGeneralModelingFailure}};
    for (const auto& p : params)
    {
        ScopedReturningHandler::codes().clear();
        WzArray<WzGeVector3d> d;
        EXPECT_TRUE(s.evalPoint(WzGePoint2d(p.u, p.v), 2, d).isEqualTo(WzGePoint3d::kOrigin));
        EXPECT_EQ(d.length(), 0u);
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{p.code}) << p.u << " " << p.v;
        ScopedReturningHandler::codes().clear();
        s.evalPoint(WzGePoint2d(p.u, p.v));
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{p.code}) << p.u << " " << p.v;
    }
    ScopedReturningHandler::codes().clear();
    WzArray<WzGeVector3d> d;
    s.evalPoint(WzGePoint2d(0.5, 0.5), 17, d);
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
    ScopedReturningHandler::codes().clear();

    // Points far away or not numbers: the searches give a parameter of the
    // surface or (0, 0), the projection a point of the surface; nothing reported.
    const WzGePoint3d points[] = {{kNaN, 0, 0}, {1e300, -1e300, 1e300}, {0, kInf, 0}, {1e60, 2, 3}};
    for (const WzGePoint3d& p : points)
    {
        const WzGePoint2d a = s.paramOf(p);
        EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y));
        const WzGePoint2d b = s.closestParamTo(p);
        EXPECT_TRUE(b.x >= 0.0 && b.x <= 1.0 && b.y >= 0.0 && b.y <= 1.0) << b.x << " " << b.y;
        WzGePoint3d projected;
        EXPECT_TRUE(s.project(p, projected, WzGeTolerance(1e-3, 1e-3)));
        EXPECT_TRUE(std::isfinite(projected.x) && std::isfinite(projected.y) && std::isfinite(projected.z));
        EXPECT_TRUE(s.project(p, projected, WzGeTolerance(1e-8, 1e-8)));
        EXPECT_TRUE(std::isfinite(projected.x));
    }
    EXPECT_TRUE(ScopedReturningHandler::codes().empty());
}

TEST(GeNurbSurfaceHostile, DegenerateNetsStaySearchable)
{
    // Every control point the same: a surface of one point, searched as it is.
    GeNurbSurfaceDefinition d = biquadratic();
    d.points.assign(9, WzGePoint3d(2, -1, 5));
    const WzGeNurbSurface s = buildNurbSurface(d);
    ASSERT_EQ(s.numControlPointsInU(), 3);
    EXPECT_EQ(s.nurbImpl().searchScale(), 0);
    // Closed, collapsed at both ends; no derivative contradicts smoothness.
    EXPECT_EQ(s.propertiesInU(), 2 | 4 | 128);
    EXPECT_EQ(s.propertiesInV(), 2 | 4 | 128);
    const WzGePoint2d p = s.paramOf(WzGePoint3d(0, 0, 0));
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
    WzGePoint3d projected;
    EXPECT_TRUE(s.project(WzGePoint3d(1, 1, 1), projected, WzGeTolerance(1e-3, 1e-3)));
    EXPECT_TRUE(projected.isEqualTo(WzGePoint3d(2, -1, 5)));
}
} // namespace ge_nurb_surface_hostile_tests

namespace ge_nurb_surface_hostile_tests
{
TEST(GeNurbSurfaceHostile, WeightsFarApartAreSearchedLocally)
{
    // A rational biquadratic net whose weights span fourteen decades: the
    // global closest-point search freed its work surfaces twice on it.
    const struct
    {
        WzGePoint3d p;
        double w;
    } net[12] = {
        {{0x1.7aa0d6b597412p+1, -0x1.686936a6f390ep+1, 0x1.8d615cb880508p+0}, 0x1.4a4d7e1d77fadp-20},
        {{-0x1.5967c170d1d7dp+1, 0x1.08b4e315b11b6p+2, -0x1.486ac80864a14p+0}, 0x1.2dc3b6ea717fbp-16},
        {{-0x1.8726e88f31a4p-4, 0x1.bc691f48ac02p+0, -0x1.8b4a95544ff3p-3}, 0x1.a83281133ed38p+4},
        {{0x1.7ba4c066dd3fp+0, 0x1.b02b2b09fa15cp+0, -0x1.09d827cecb19fp+0}, 0x1.037b97ffd8ac1p-9},
        {{0x1.b080ee3b8abp-1, -0x1.6ea41cd762038p-2, 0x1.f2c0f6ec92e0ep+0}, 0x1.d19e53c7780b3p+24},
        {{0x1.2f79905b795ccp+0, 0x1.3a9d50b49dd2ap+1, -0x1.3428b059ed91p-3}, 0x1.59bc3eca84ea8p+15},
        {{0x1.965102b69ec34p+0, -0x1.ce6c1937408f6p+0, -0x1.01659797d3fd8p+0}, 0x1.e14618bef31cep-17},
        {{0x1.768d0989437c4p-1, -0x1.156fe99ce596cp+1, -0x1.58482a4ffd096p-1}, 0x1.2b36f3e2fe60ap+1},
        {{0x1.06697a7af01f9p+2, -0x1.ed51f9f6e2548p+0, 0x1.66b1615603e4cp-1}, 0x1.91aa355fc0f5fp+17},
        {{-0x1.1fdaa361b7edp-1, -0x1.5537d04b51c22p+1, -0x1.a0f0c9bc32fdap-1}, 0x1.1e4bed30c471ep-22},
        {{0x1.381bb3ff46d3p-1, 0x1.61451878f23acp-1, 0x1.2b4e5e44bc88cp-1}, 0x1.c31bddf9b2639p-9},
        {{0x1.5fe0ee2145e41p+2, -0x1.a666d2f57ac6cp+0, -0x1.8c56f93944b3cp-2}, 0x1.66d2b26b8f4c3p+16},
    };
    GeNurbSurfaceDefinition d{2, 2, 4, 3, {0, 0, 0, 0.5, 1, 1, 1}, {0, 0, 0, 1, 1, 1}, {}, {}};
    for (const auto& n : net)
    {
        d.points.push_back(n.p);
        d.weights.push_back(n.w);
    }
    const WzGeNurbSurface s = buildNurbSurface(d);
    const WzGePoint3d q(0x1.6db98d3cef234p+1, 0x1.9da9f80e3f248p-2, 0x1.5e11d78818245p+1);
    const WzGePoint2d local = s.paramOf(q);
    const WzGePoint2d c = s.nurbImpl().closestParamTo(q, WzGeSettings::defaultTolerance);
    EXPECT_EQ(c.x, local.x);
    EXPECT_EQ(c.y, local.y);
    WzGePoint3d projected;
    EXPECT_TRUE(s.project(q, projected, WzGeTolerance(1e-6, 1e-6)));
    EXPECT_TRUE(projected.isEqualTo(s.evalPoint(s.paramOf(q, WzGeTolerance(-1e-6, -1e-6)))));
}
} // namespace ge_nurb_surface_hostile_tests

namespace ge_nurb_surface_hostile_tests
{
TEST(GeNurbSurfaceHostile, FarPointsAndHugeNetsAreSearchedLocally)
{
    // Beyond about 1e40 the global search fails and keeps its work arrays; the
    // local answer stands for a point that far and for a net that large.
    const WzGeNurbSurface unit = buildNurbSurface(biquadratic());
    GeNurbSurfaceDefinition big = biquadratic();
    for (WzGePoint3d& p : big.points)
        p = WzGePoint3d(p.x * 1e50, p.y * 1e50, p.z * 1e50 + 1e49);
    const WzGeNurbSurface huge = buildNurbSurface(big);
    const struct
    {
        const WzGeNurbSurface* s;
        WzGePoint3d q;
    } rows[] = {{&unit, WzGePoint3d(1e50, -3e49, 2e49)},
                {&unit, WzGePoint3d(-1e99, 1e98, 5e98)},
                {&huge, WzGePoint3d(0.7e50, 1.3e50, 5e50)}};
    for (const auto& row : rows)
    {
        const WzGePoint2d c = row.s->nurbImpl().closestParamTo(row.q, WzGeSettings::defaultTolerance);
        const WzGePoint2d local = row.s->paramOf(row.q);
        EXPECT_EQ(c.x, local.x);
        EXPECT_EQ(c.y, local.y);
        WzGePoint3d projected;
        EXPECT_TRUE(row.s->project(row.q, projected, WzGeTolerance(1e-7, 1e-7)));
        EXPECT_TRUE(std::isfinite(projected.x) && std::isfinite(projected.y) && std::isfinite(projected.z));
    }
    // Beyond about 1e80 the local search fails the same way: a net that large
    // is not searched (the neutral answer).
    GeNurbSurfaceDefinition vast = biquadratic();
    for (WzGePoint3d& p : vast.points)
        p = WzGePoint3d(p.x * 1e80, p.y * 1e80, p.z * 1e80);
    const WzGeNurbSurface s = buildNurbSurface(vast);
    const WzGePoint3d q = s.evalPoint(WzGePoint2d(0.3, 0.6)) + WzGeVector3d(0.0, 0.0, 1e80);
    const WzGePoint2d a = s.paramOf(q), b = s.nurbImpl().closestParamTo(q, WzGeSettings::defaultTolerance);
    EXPECT_EQ(a.x, 0.0);
    EXPECT_EQ(a.y, 0.0);
    EXPECT_EQ(b.x, 0.0);
    EXPECT_EQ(b.y, 0.0);
    WzGePoint3d projected;
    EXPECT_TRUE(s.project(q, projected, WzGeTolerance(1e-3, 1e-3)));
    EXPECT_TRUE(std::isfinite(projected.x) && std::isfinite(projected.y) && std::isfinite(projected.z));
}
} // namespace ge_nurb_surface_hostile_tests
