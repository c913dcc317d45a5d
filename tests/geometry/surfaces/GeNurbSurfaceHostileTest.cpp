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
