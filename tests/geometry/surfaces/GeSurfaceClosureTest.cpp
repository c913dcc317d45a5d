#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "geometry/GeTestSupport.h"
#include "geometry/surfaces/GeNurbSurfaceSupport.h"
#include "geometry/surfaces/WzGeCone.h"
#include "geometry/surfaces/WzGeCylinder.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/surfaces/WzGeSphere.h"
#include "geometry/surfaces/WzGeSurfaceClosure.h"
#include "geometry/surfaces/WzGeTorus.h"

namespace ge_surface_closure_tests
{
// Closed in u (the ring), open in v (up the axis); radii per v row.
WzGeNurbSurface revolved(double r0, double r1)
{
    const GeSurfaceFrame f;
    GeNurbSurfaceDefinition d{2, 1, 9, 2, {0, 0, 0, 0.25, 0.25, 0.5, 0.5, 0.75, 0.75, 1, 1, 1}, {0, 0, 1, 1}, {}, {}};
    // U-major: each ring point with both heights.
    const double xy[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 2; ++j)
        {
            const double r = j == 0 ? r0 : r1;
            d.points.push_back(f.at(r * xy[i][0], r * xy[i][1], 2.5 * j));
            d.weights.push_back(i % 2 ? std::sqrt(0.5) : 1.0);
        }
    return buildNurbSurface(d);
}

WzGeNurbSurface planePatch(const std::vector<double>& weights)
{
    const GeSurfaceFrame f;
    GeNurbSurfaceDefinition d{2, 1, 3, 2, {0, 0, 0, 1, 1, 1}, {0, 0, 1, 1}, {}, weights};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j)
            d.points.push_back(f.at(1.5 * i, 2.0 * j + 0.25 * i, 0));
    return buildNurbSurface(d);
}

TEST(GeSurfaceClosure, FlagsOfTheSurfaceKinds)
{
    const GeSurfaceFrame f;
    const WzGeTolerance tol(1e-9, 1e-9);
    const struct
    {
        std::string name;
        std::function<bool(std::int32_t&, std::int32_t&)> run;
        std::int32_t u, v;
    } rows[] = {
        // A cylinder: closed and smooth around, open along the axis (rational
        // circles: weights vary along u).
        {"cylinder", [&](std::int32_t& u, std::int32_t& v) { return geSurfaceClosureFlags(revolved(1.5, 1.5), u, v, tol); },
         2 | 4 | 8 | 16, 1 | 16},
        // A cone whose apex is the whole boundary v = lower.
        {"cone", [&](std::int32_t& u, std::int32_t& v) { return geSurfaceClosureFlags(revolved(0.0, 1.5), u, v, tol); },
         2 | 4 | 8 | 16, 1 | 32},
        // The same cone upside down: the upper boundary collapses.
        {"cone apex up", [&](std::int32_t& u, std::int32_t& v) { return geSurfaceClosureFlags(revolved(1.5, 0.0), u, v, tol); },
         2 | 4 | 8 | 16, 1 | 64},
        // The sphere's u is the latitude: both u boundaries are poles; the
        // longitude closes smoothly.
        {"sphere",
         [&](std::int32_t& u, std::int32_t& v) {
             return geSurfaceClosureFlags(WzGeSphere(2.0, f.origin, f.z, f.x, -kPi / 2, kPi / 2, -kPi, kPi), u, v, tol);
         },
         1 | 128, 2 | 4 | 16},
        {"torus",
         [&](std::int32_t& u, std::int32_t& v) {
             return geSurfaceClosureFlags(WzGeTorus(3.0, 1.0, f.origin, f.z, f.x, -kPi, kPi, -kPi, kPi), u, v, tol);
         },
         2 | 4 | 16, 2 | 4 | 16},
        // The circular cylinder and cone: u along the axis, v the angle.
        {"analytic cylinder",
         [&](std::int32_t& u, std::int32_t& v) {
             return geSurfaceClosureFlags(WzGeCylinder(1.5, f.origin, f.z, f.x, WzGeInterval(-1.0, 2.0), -kPi, kPi),
                                          u, v, tol);
         },
         1 | 16, 2 | 4 | 16},
        {"open cylinder",
         [&](std::int32_t& u, std::int32_t& v) {
             return geSurfaceClosureFlags(WzGeCylinder(1.5, f.origin, f.z, f.x, WzGeInterval(-1.0, 2.0), 0.5, 4.0),
                                          u, v, tol);
         },
         1 | 16, 1 | 16},
        // Widening along the axis from its apex at the lower height.
        {"analytic cone",
         [&](std::int32_t& u, std::int32_t& v) {
             const WzGeCone cone(0.8, 0.6, f.origin, 1.75, f.z, f.x, WzGeInterval(-1.75 * 0.8 / 0.6, 3.0), -kPi, kPi);
             return geSurfaceClosureFlags(cone, u, v, tol);
         },
         1 | 32, 2 | 4 | 16},
        // Narrowing to its apex at the upper height.
        {"analytic cone apex up",
         [&](std::int32_t& u, std::int32_t& v) {
             const WzGeCone cone(0.8, -0.6, f.origin, 1.75, f.z, f.x, WzGeInterval(-1.0, 1.75 * 0.8 / 0.6), -kPi, kPi);
             return geSurfaceClosureFlags(cone, u, v, tol);
         },
         1 | 64, 2 | 4 | 16},
        {"analytic cone frustum",
         [&](std::int32_t& u, std::int32_t& v) {
             const WzGeCone cone(0.8, 0.6, f.origin, 1.75, f.z, f.x, WzGeInterval(-1.0, 3.0), -kPi, kPi);
             return geSurfaceClosureFlags(cone, u, v, tol);
         },
         1 | 16, 2 | 4 | 16},
        {"plane patch", [&](std::int32_t& u, std::int32_t& v) { return geSurfaceClosureFlags(planePatch({}), u, v, tol); },
         1 | 16, 1 | 16},
        // Weights constant along v within each row i, varying from row to row:
        // rational in u only.
        {"rational in u",
         [&](std::int32_t& u, std::int32_t& v) {
             return geSurfaceClosureFlags(planePatch({1, 1, 0.5, 0.5, 2, 2}), u, v, tol);
         },
         1 | 8 | 16, 1 | 16},
        {"rational in v",
         [&](std::int32_t& u, std::int32_t& v) {
             return geSurfaceClosureFlags(planePatch({1, 3, 1, 3, 1, 3}), u, v, tol);
         },
         1 | 16, 1 | 8 | 16},
    };
    for (const auto& row : rows)
    {
        std::int32_t u = -1, v = -1;
        ASSERT_TRUE(row.run(u, v)) << row.name;
        EXPECT_EQ(u, row.u) << row.name;
        EXPECT_EQ(v, row.v) << row.name;
    }
}

TEST(GeSurfaceClosure, SeamWithACreaseIsClosedButNotSmooth)
{
    // A ring closed in v (the ring runs along v here) whose start and end
    // tangents differ: the control polygon's first and last legs are not
    // collinear. The derivative across the seam decides, not the one along it.
    const GeSurfaceFrame f;
    GeNurbSurfaceDefinition d{1, 2, 2, 4, {0, 0, 1, 1}, {0, 0, 0, 0.5, 1, 1, 1}, {}, {}};
    const double ring[4][2] = {{0, 0}, {2, 0}, {1, 2}, {0, 0}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 4; ++j)
            d.points.push_back(f.at(ring[j][0], ring[j][1], 1.5 * i));
    std::int32_t u = 0, v = 0;
    ASSERT_TRUE(geSurfaceClosureFlags(buildNurbSurface(d), u, v, WzGeTolerance(1e-9, 1e-9)));
    EXPECT_EQ(v, 2 | 16);
    EXPECT_EQ(u, 1 | 16);
    // The surface keeps the same words.
    const WzGeNurbSurface s = buildNurbSurface(d);
    EXPECT_EQ(s.propertiesInV(), 2 | 16);
    double period = 0.0;
    EXPECT_FALSE(s.isPeriodicInV(period));
    EXPECT_EQ(period, 1.0);
}

TEST(GeSurfaceClosure, UnboundedEnvelopeLeavesTheWords)
{
    std::int32_t u = 77, v = 99;
    const GeSurfaceFrame f;
    EXPECT_FALSE(geSurfaceClosureFlags(WzGePlane(f.origin, f.z), u, v, WzGeTolerance()));
    EXPECT_FALSE(geSurfaceClosureFlags(WzGeNurbSurface(), u, v, WzGeTolerance()));
    EXPECT_EQ(u, 77);
    EXPECT_EQ(v, 99);
}

TEST(GeSurfaceClosure, SetComputesThePropertyWords)
{
    const WzGeNurbSurface cylinder = revolved(1.5, 1.5);
    EXPECT_EQ(cylinder.propertiesInU(), 2 | 4 | 16 | 8);
    EXPECT_EQ(cylinder.propertiesInV(), 1 | 16);
    double period = 0.0;
    EXPECT_TRUE(cylinder.isPeriodicInU(period));
    EXPECT_EQ(period, 1.0);
    EXPECT_FALSE(cylinder.isPeriodicInV(period));
}
} // namespace ge_surface_closure_tests
