// The analytic surface adapters: steps from the tessellation settings,
// poles, seams, isoline counts and grids, the primitives their isolines
// draw, vertex loops, the mesh grid and the tolerance rules of point
// inversion, each as a table against closed forms.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>

#include "modeler/brep_render/BrepRenderFixture.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/tess/adapters/wrConeImpl.h"
#include "modeler/brep_render/tess/adapters/wrCylinderImpl.h"
#include "modeler/brep_render/tess/adapters/wrEllipConeImpl.h"
#include "modeler/brep_render/tess/adapters/wrEllipCylinderImpl.h"
#include "modeler/brep_render/tess/adapters/wrPlaneImpl.h"
#include "modeler/brep_render/tess/adapters/wrSphereImpl.h"
#include "modeler/brep_render/tess/adapters/wrTorusImpl.h"
#include "geometry/base/WzGeAngles.h"
#include "geometry/base/WzGeTolerance.h"
#include "geometry/curves/WzGeLineSeg2d.h"

namespace analytic_adapter_test
{
using namespace adapter_test;
using brep_render_test::LogDraw;
constexpr double kInf = std::numeric_limits<double>::infinity();

double stepU(wrSurfaceImpl& a, const wrRenderSettings& s)
{
    a.renderSettings = &s;
    return a.maxStepU(false, nullptr);
}

TEST(AnalyticAdapterTest, StepsFollowEdgeLengthAndNormalAngle)
{
    const double a15 = 15.0 / 360.0 * 2 * kPi;
    struct Case
    {
        const char* name;
        std::unique_ptr<wrSurfaceImpl> adapter;
        double length, angle, u, v;
    };
    Case cases[] = {
        {"sphere r 10", std::make_unique<wrSphere>(sphere(10)), 1.0, 15, 2 * std::asin(0.05) / std::sqrt(2.0),
         2 * std::asin(0.05) / std::sqrt(2.0)},
        {"sphere no limits", std::make_unique<wrSphere>(sphere(10)), 0.0, 0.0, 0.0, 0.0},
        {"sphere angle only", std::make_unique<wrSphere>(sphere(10)), 0.0, 15, a15, a15},
        {"sphere L past the diameter", std::make_unique<wrSphere>(sphere(1)), 3.0, 0.0, 0.0, 0.0},
        {"plane L 2", std::make_unique<wrPlane>(plane()), 2.0, 15, std::sqrt(2.0), std::sqrt(2.0)},
        {"plane no length", std::make_unique<wrPlane>(plane()), 0.0, 15, 0.0, 0.0},
        {"cylinder r 2", std::make_unique<wrCylinder>(cylinder(2)), 1.0, 15, 0.5 / std::sqrt(2.0),
         std::min(2 * std::asin(0.25) / std::sqrt(2.0), a15)},
        {"cylinder r 2 wide angle", std::make_unique<wrCylinder>(cylinder(2)), 1.0, 90, 0.5 / std::sqrt(2.0),
         2 * std::asin(0.25) / std::sqrt(2.0)},
        {"cone r 2", std::make_unique<wrCone>(cone(2, 0, 1)), 1.0, 90, 1.0 / (2 * std::cos(kPi / 6)) / std::sqrt(2.0),
         2 * std::asin(0.25) / std::sqrt(2.0)},
        {"torus 5, 1", std::make_unique<wrTorus>(torus(5, 1)), 1.0, 90, 2 * std::asin(1.0 / 12) / std::sqrt(2.0),
         2 * std::asin(0.5) / std::sqrt(2.0)},
        // A torus whose normal points inwards (a negative minor radius) keeps
        // its limits: the chord angles count by magnitude.
        {"torus 5, -1", std::make_unique<wrTorus>(torus(5, -1)), 1.0, 15, 2 * std::asin(1.0 / 8) / std::sqrt(2.0),
         a15},
        // Zero radii or huge lengths are no limit, never a NaN or an infinity.
        {"L / rho overflowing", std::make_unique<wrCylinder>(cylinder(1e-300)), 1e308, 0.0, 0.0, 0.0},
        {"angle 400 clamps to a turn", std::make_unique<wrSphere>(sphere(10)), 0.0, 400, 2 * kPi, 2 * kPi},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const wrRenderSettings s = settingsOf(c.length, c.angle);
        EXPECT_NEAR(stepU(*c.adapter, s), c.u, 1e-12);
        EXPECT_NEAR(c.adapter->maxStepV(false, nullptr), c.v, 1e-12);
    }
    // The figures of the sphere and the plane as written.
    wrSphere s10(sphere(10));
    const wrRenderSettings s = settingsOf(1.0, 15);
    EXPECT_NEAR(stepU(s10, s), 0.0707402, 1e-7);
    wrPlane p(plane());
    const wrRenderSettings s2 = settingsOf(2.0, 15);
    EXPECT_NEAR(stepU(p, s2), 1.41421356, 1e-8);
}

TEST(AnalyticAdapterTest, ShrunkStepsAndTheMeshGrid)
{
    struct Case
    {
        double width, limit, step;
    };
    // 1.000000002 / 3 is past 0.3 by more than 1e-8: four steps; 0.9 stays at three.
    const Case cases[] = {{1.0, 0.3, 1.000000002 / 4}, {0.9, 0.3, 0.900000002 / 3}, {0.9, 0.0, 0.900000002}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        wrPlane p(plane());
        p.cachedStepU = p.cachedStepV = c.limit;
        const wrParamBox box{-0.25, 3.0, -0.25 + c.width, 3.0 + c.width};
        wrParamGrid grid;
        EXPECT_FALSE(p.meshGrid(&box, grid, nullptr));
        EXPECT_NEAR(grid.du, c.step, 1e-15);
        EXPECT_NEAR(grid.dv, c.step, 1e-15);
        EXPECT_DOUBLE_EQ(grid.u, -0.25 - 1e-9);
        EXPECT_DOUBLE_EQ(grid.v, 3.0 - 1e-9);
        EXPECT_TRUE(p.meshGrid(nullptr, grid, nullptr));
    }
    wrPlane p(plane());
    p.cachedStepU = 0.5;
    p.cachedStepV = 0.0;
    EXPECT_NEAR(p.maxStepU(true, nullptr), 0.449999999, 1e-15);
    EXPECT_EQ(p.maxStepV(true, nullptr), 0.0);

    // A box of 1e300: steps of 1e-300 count as none (one step); steps of
    // 1e-3 would need 1e303 lines and are capped, counted, finite.
    p.cachedStepU = p.cachedStepV = 1e-300;
    const wrParamBox huge{-1e300, -1e300, 1e300, 1e300};
    wrParamGrid grid;
    p.meshGrid(&huge, grid, nullptr);
    EXPECT_DOUBLE_EQ(grid.du, 2e300);
    p.cachedStepU = p.cachedStepV = 1e-3;
    p.meshGrid(&huge, grid, nullptr);
    EXPECT_TRUE(std::isfinite(grid.du) && std::isfinite(grid.dv));
    EXPECT_DOUBLE_EQ(grid.du, 2e300 / wrSurfaceImpl::kMaxGridLines);
    EXPECT_EQ(p.gridCapCount, 2);
}

TEST(AnalyticAdapterTest, MeshGridLinesStayWithinTheCap)
{
    struct Case
    {
        double lo, hi, limit, lines;
        int capped;
    };
    constexpr double kCap = wrSurfaceImpl::kMaxGridLines;
    // An empty box without a limit takes one step over the widening, with a
    // limit the limit itself; a box of exactly the cap keeps it, one whose
    // count is rounded up past the cap and one whose width overflows are
    // capped (counted in both directions).
    const Case cases[] = {
        {2.0, 2.0, 0.0, 1, 0},
        {2.0, 2.0, 0.5, 2e-9 / 0.5, 0},
        {0.0, kCap * 0.25, 0.25, kCap, 0},
        {0.0, (kCap + 0.5) * 0.25, 0.25, kCap, 2},
        {-1e308, 1e308, 1.0, kCap, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.hi);
        wrPlane p(plane());
        p.cachedStepU = p.cachedStepV = c.limit;
        const wrParamBox box{c.lo, c.lo, c.hi, c.hi};
        wrParamGrid grid;
        p.meshGrid(&box, grid, nullptr);
        ASSERT_TRUE(std::isfinite(grid.du) && grid.du > 0.0);
        EXPECT_NEAR(c.hi / grid.du - c.lo / grid.du + 2e-9 / grid.du, c.lines, c.lines * 1e-12);
        EXPECT_EQ(p.gridCapCount, c.capped);
    }
}

TEST(AnalyticAdapterTest, PolesAndSeams)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<wrSurfaceImpl> adapter;
        int poles; // the bits of 1, 2, 4, 8 that answer true
        double seamU, seamV;
    };
    // Apple: 0 < R < r; lemon: R < 0, |R| < r; vortex: R = r.
    Case cases[] = {
        {"full sphere", std::make_unique<wrSphere>(sphere(3)), 5, kInf, 3 * kPi / 2},
        {"spherical zone", std::make_unique<wrSphere>(sphere(3, -0.5, 0.5)), 0, kInf, 3 * kPi / 2},
        {"upper half sphere", std::make_unique<wrSphere>(sphere(3, 0, kPi / 2)), 1, kInf, 3 * kPi / 2},
        {"plane", std::make_unique<wrPlane>(plane()), 0, kInf, kInf},
        {"cylinder", std::make_unique<wrCylinder>(cylinder(2)), 0, kInf, 3 * kPi / 2},
        {"cone from its apex", std::make_unique<wrCone>(cone(2, -2 * std::sqrt(3.0), 0)), 4, kInf, 3 * kPi / 2},
        {"cone frustum", std::make_unique<wrCone>(cone(2, 0, 1)), 0, kInf, 3 * kPi / 2},
        {"doughnut torus", std::make_unique<wrTorus>(torus(5, 1)), 0, 3 * kPi / 2, 3 * kPi / 2},
        {"vortex torus", std::make_unique<wrTorus>(torus(2, 2)), 5, 3 * kPi / 2, 3 * kPi / 2},
        {"apple torus", std::make_unique<wrTorus>(torus(1, 2, -kPi + std::acos(0.5), kPi - std::acos(0.5))), 5, kInf,
         3 * kPi / 2},
        {"lemon torus", std::make_unique<wrTorus>(torus(-1, 2, -std::acos(0.5), std::acos(0.5))), 5, kInf,
         3 * kPi / 2},
        {"elliptical cylinder", std::make_unique<wrEllipCylinder>(ellipCylinder()), 0, kInf, 3 * kPi / 2},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (int bit : {1, 2, 4, 8}) EXPECT_EQ(c.adapter->isDegenerateSide(bit), (c.poles & bit) != 0) << bit;
        EXPECT_EQ(c.adapter->seamJumpU(), c.seamU);
        if (c.seamV == kInf)
        {
            EXPECT_EQ(c.adapter->seamJumpV(), kInf);
        }
        else
        {
            EXPECT_NEAR(c.adapter->seamJumpV(), c.seamV, 1e-12);
        }
    }
}

TEST(AnalyticAdapterTest, VortexTorusAnglesOfAnyMagnitudeAreBroughtIntoOneTurn)
{
    // The u range of a vortex torus from ±1e300: the flags come out of one
    // floor step, whatever they are, without a loop over the magnitude.
    wrTorus t(torus(2, 2, -1e300, 1e300));
    double lo = 0, hi = 0;
    t.typedSurface().getAnglesInU(lo, hi);
    normalizePeriodicParam(-kPi, kPi, lo, 2 * kPi);
    normalizePeriodicParam(-kPi, kPi, hi, 2 * kPi);
    ASSERT_TRUE(lo >= -kPi && lo <= kPi && hi >= -kPi && hi <= kPi);
    EXPECT_EQ(t.isDegenerateSide(4), std::fabs(std::fabs(lo) - kPi) <= 1e-10);
    EXPECT_EQ(t.isDegenerateSide(1), std::fabs(std::fabs(hi) - kPi) <= 1e-10);
    double x = 1e300;
    normalizePeriodicParam(-kPi, kPi, x, 2 * kPi);
    EXPECT_TRUE(x >= -kPi && x <= kPi);
    x = -7.0;
    normalizePeriodicParam(-kPi, kPi, x, 2 * kPi);
    EXPECT_NEAR(x, -7.0 + 2 * kPi, 1e-15);
    x = 9.5;
    normalizePeriodicParam(0, 4, x, 4);
    EXPECT_NEAR(x, 1.5, 1e-15);
    x = 9.5;
    normalizePeriodicParam(0, 4, x, 0.0); // no period: nothing moves
    EXPECT_EQ(x, 9.5);
}

TEST(AnalyticAdapterTest, IsolineCountsAndGrids)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<wrSurfaceImpl> adapter;
        wrIsolineRequest request;
        int nu, nv;
    };
    Case cases[] = {
        {"sphere n 4", std::make_unique<wrSphere>(sphere(3)), requestOf(0, 4, false), 3, 4},
        {"sphere n 10", std::make_unique<wrSphere>(sphere(3)), requestOf(0, 10, false), 5, 10},
        {"sphere per direction", std::make_unique<wrSphere>(sphere(3)), requestOf(3, 6, true), 4, 6},
        {"plane", std::make_unique<wrPlane>(plane()), requestOf(3, 6, false), 0, 0},
        {"plane per direction", std::make_unique<wrPlane>(plane()), requestOf(3, 6, true), 4, 7},
        {"cylinder", std::make_unique<wrCylinder>(cylinder(2)), requestOf(3, 6, false), 0, 6},
        {"cylinder per direction", std::make_unique<wrCylinder>(cylinder(2)), requestOf(3, 6, true), 4, 6},
        {"torus", std::make_unique<wrTorus>(torus(5, 1)), requestOf(3, 6, false), 6, 6},
        {"torus per direction", std::make_unique<wrTorus>(torus(5, 1)), requestOf(3, 6, true), 3, 6},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.adapter->isolineCountU(c.request), c.nu);
        EXPECT_EQ(c.adapter->isolineCountV(c.request), c.nv);
        EXPECT_EQ(c.adapter->noIsolinesU(c.request), c.nu == 0);
    }
    wrParamGrid g;
    const wrParamBox box{-1.0, -kPi, 3.0, kPi};
    wrSphere s(sphere(3));
    EXPECT_FALSE(s.isolineGrid(nullptr, g, requestOf(0, 4, false)));
    EXPECT_NEAR(g.u, -kPi / 2, 1e-15);
    EXPECT_NEAR(g.du, kPi / 4, 1e-15);
    EXPECT_NEAR(g.v, -kPi, 1e-15);
    EXPECT_NEAR(g.dv, kPi / 2, 1e-15);
    wrCylinder cyl(cylinder(2));
    EXPECT_TRUE(cyl.isolineGrid(nullptr, g, requestOf(4, 8, true)));
    EXPECT_FALSE(cyl.isolineGrid(&box, g, requestOf(4, 8, true)));
    // Per direction the box is split: u (open) in 5 steps from its lower
    // side, the whole turn in v in 9 (8 lines between the seam's sides).
    EXPECT_NEAR(g.u, -1.0, 1e-15);
    EXPECT_NEAR(g.du, 4.0 / 5, 1e-15);
    EXPECT_NEAR(g.v, -kPi, 1e-15);
    EXPECT_NEAR(g.dv, 2 * kPi / 9, 1e-15);
    EXPECT_FALSE(cyl.isolineGrid(&box, g, requestOf(4, 8, false)));
    EXPECT_EQ(g.v, 0.0);
    EXPECT_NEAR(g.dv, kPi / 4, 1e-15);
    // A part s of the turn gets ceil(s n / 2 pi) lines, one at least, in one
    // step more; a count of 0 none.
    struct Part
    {
        double from, to;
        int count, steps;
    };
    const Part kParts[] = {{0.0, 2 * kPi, 6, 7}, {1.5708, 1.7638, 6, 2}, {0.6972, 1.5023, 6, 2},
                           {1.6393, 3.4124, 6, 3},   {-1.5708, 0.2757, 6, 3}, {0.0, kPi, 4, 3},
                           {0.0, kPi + 1e-6, 4, 4},  {0.0, 1.0, 0, 0}};
    for (const Part& q : kParts)
    {
        SCOPED_TRACE(q.to);
        wrTorus ring(torus(5, 1));
        const wrParamBox part{q.from, q.from, q.to, q.to};
        EXPECT_TRUE(ring.isolineGrid(nullptr, g, requestOf(q.count, q.count, true)));
        EXPECT_FALSE(ring.isolineGrid(&part, g, requestOf(q.count, q.count, true)));
        EXPECT_NEAR(g.u, q.from, 1e-15);
        EXPECT_NEAR(g.dv, q.steps ? (q.to - q.from) / q.steps : 0.0, 1e-12);
        EXPECT_NEAR(g.du, g.dv, 1e-15);
    }
    wrPlane p(plane());
    EXPECT_FALSE(p.isolineGrid(nullptr, g, requestOf(0, 0, false)));
    EXPECT_EQ(g.u, 0.0);
    EXPECT_EQ(g.du, 0.0);
    EXPECT_TRUE(p.isolineGrid(nullptr, g, requestOf(3, 0, true)));
    EXPECT_FALSE(p.isolineGrid(&box, g, requestOf(3, 0, true)));
    EXPECT_DOUBLE_EQ(g.u, -1.0);
    EXPECT_DOUBLE_EQ(g.du, 1.0);
    wrTorus t(torus(5, 1));
    EXPECT_FALSE(t.isolineGrid(nullptr, g, requestOf(0, 4, false)));
    EXPECT_NEAR(g.du, kPi / 2, 1e-15);
}

TEST(AnalyticAdapterTest, IsolinePrimitives)
{
    struct Case
    {
        const char* name;
        std::unique_ptr<wrSurfaceImpl> adapter;
        bool atU;
        double value, from, to;
        const char* drawn; // "" = nothing
    };
    Case cases[] = {
        {"sphere meridian", std::make_unique<wrSphere>(sphere(3)), false, 0.3, -1.0, 1.0, "arcByCenter"},
        {"sphere parallel", std::make_unique<wrSphere>(sphere(3)), true, 0.3, -kPi, kPi, "circle3"},
        {"sphere pole", std::make_unique<wrSphere>(sphere(3)), true, kPi / 2, -kPi, kPi, ""},
        {"sphere partial parallel", std::make_unique<wrSphere>(sphere(3)), true, 0.3, -1.0, 1.0, "arcByCenter"},
        // Three coincident points admit no arc: the three-point polyline.
        {"sphere empty meridian", std::make_unique<wrSphere>(sphere(3)), false, 0.3, 0.4, 0.4, "polyline"},
        {"cylinder empty arc", std::make_unique<wrCylinder>(cylinder(2)), true, 0.3, 0.4, 0.4, "polyline"},
        {"plane", std::make_unique<wrPlane>(plane()), true, 0.3, -1.0, 1.0, "polyline"},
        {"cylinder generator", std::make_unique<wrCylinder>(cylinder(2)), false, 0.3, -1.0, 1.0, "polyline"},
        {"cylinder circle", std::make_unique<wrCylinder>(cylinder(2)), true, 0.3, -kPi, kPi, "circle"},
        {"cylinder arc", std::make_unique<wrCylinder>(cylinder(2)), true, 0.3, -1.0, 2.0, "arcByCenter"},
        {"cone circle", std::make_unique<wrCone>(cone(2, 0, 1)), true, 0.3, -kPi, kPi, "circle"},
        {"elliptical cylinder", std::make_unique<wrEllipCylinder>(ellipCylinder()), true, 0.3, -kPi, kPi, "polyline"},
        {"torus tube circle", std::make_unique<wrTorus>(torus(5, 1)), false, 0.3, -kPi, kPi, "circle3"},
        {"torus axis circle", std::make_unique<wrTorus>(torus(5, 1)), true, 0.3, -kPi, kPi, "circle3"},
        {"torus empty span", std::make_unique<wrTorus>(torus(5, 1)), true, 0.3, 0.7, 0.7, ""},
        {"torus arc", std::make_unique<wrTorus>(torus(5, 1)), true, 0.3, 0.1, 1.2, "arcByCenter"},
    };
    for (Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogDraw draw;
        if (c.atU)
            c.adapter->drawIsolineAtU(c.value, c.from, c.to, draw);
        else
            c.adapter->drawIsolineAtV(c.value, c.from, c.to, draw);
        const auto names = draw.geometry_.names();
        if (*c.drawn == 0)
        {
            EXPECT_TRUE(names.empty());
            continue;
        }
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names[0], c.drawn);
        // Every point drawn lies on the surface (for arcs: its first end).
        const WzGeSurface& s = c.adapter->geSurface();
        const auto& call = draw.geometry_.calls[0];
        const WzGePoint3d& p = call.what == "arcByCenter" ? call.points[1] : call.points[0];
        if (call.what != "circle")
        {
            EXPECT_LT(s.evalPoint(s.paramOf(p)).distanceTo(p), 1e-9);
        }
    }
    // The elliptical cylinder's circle is the 16-point polyline.
    wrEllipCylinder e(ellipCylinder());
    LogDraw draw;
    e.drawIsolineAtU(0.5, -kPi, kPi, draw);
    EXPECT_EQ(draw.geometry_.calls.at(0).points.size(), 16u);
    // A cylinder circle's radius and the arc's sweep.
    wrCylinder cyl(cylinder(2));
    LogDraw d2;
    cyl.drawIsolineAtU(0.5, -kPi, kPi, d2);
    EXPECT_NEAR(d2.geometry_.calls.at(0).radius, 2.0, 1e-12);
    LogDraw d3;
    cyl.drawIsolineAtU(0.5, -1.0, 2.0, d3);
    EXPECT_NEAR(d3.geometry_.calls.at(0).sweep, 3.0, 1e-9);
}

TEST(AnalyticAdapterTest, VertexLoopsRunAFullTurnAndClose)
{
    wrCone c(cone(2, -2 * std::sqrt(3.0), 0));
    const wrRenderSettings s = settingsOf(0.0, 45);
    c.renderSettings = &s;
    c.orientToSurface = true;
    WzArray<WzGePoint2d> out;
    c.vertexLoopParams(c.typedSurface().apex(), &out, nullptr);
    ASSERT_GE(out.length(), 6u);
    EXPECT_EQ(out.first().x, out.last().x);
    EXPECT_EQ(out.first().y, out.last().y);
    const bool up = out[0].y < 0;
    EXPECT_NEAR(std::fabs(out[0].y), kPi, 1e-15);
    EXPECT_NEAR(out[out.length() - 2].y, up ? kPi : -kPi, 1e-15);
    for (std::uint32_t i = 0; i + 2 < out.length(); ++i)
        EXPECT_EQ(out[i + 1].y > out[i].y, up) << i;
    // The other orientation runs the other way.
    wrCone c2(cone(2, -2 * std::sqrt(3.0), 0));
    c2.renderSettings = &s;
    c2.orientToSurface = false;
    WzArray<WzGePoint2d> out2;
    c2.vertexLoopParams(c2.typedSurface().apex(), &out2, nullptr);
    EXPECT_EQ(out2[0].y < 0, !up);
    // A step of 0 (no angle limit) uses 16 steps a turn, not an endless loop.
    wrTorus t(torus(5, 1));
    const wrRenderSettings none = settingsOf(0.0, 0.0);
    t.renderSettings = &none;
    WzArray<WzGePoint2d> out3;
    t.vertexLoopParams(t.geSurface().evalPoint(WzGePoint2d(0.2, 0.1)), &out3, nullptr);
    EXPECT_EQ(out3.length(), 2u + 15u + 2u + 1u);
    // The plane has no vertex loop.
    wrPlane p(plane());
    WzArray<WzGePoint2d> out4;
    p.vertexLoopParams(kCentre, &out4, nullptr);
    EXPECT_TRUE(out4.isEmpty());

    // A vertex that is not finite gets no loop (the torus would have placed
    // one at u = 0, the cones refused the point).
    std::unique_ptr<wrSurface> looping[] = {std::make_unique<wrCone>(cone(2, -1, 2)),
                                            std::make_unique<wrEllipCone>(ellipCone()),
                                            std::make_unique<wrTorus>(torus(5, 1))};
    for (auto& a : looping)
    {
        a->renderSettings = &none;
        WzArray<WzGePoint2d> out5;
        a->vertexLoopParams(WzGePoint3d(std::nan(""), 0, 0), &out5, nullptr);
        a->vertexLoopParams(WzGePoint3d(0, kInf, 0), &out5, nullptr);
        EXPECT_TRUE(out5.isEmpty()) << a->geSurface().type();
    }
}

// The tolerance an adapter passes to its point inversion.
class ToleranceSpy : public wrPlane
{
public:
    using wrPlane::wrPlane;
    WzGePoint2d paramOfPointTol(const WzGePoint3d& p, const WzGeTolerance& tol) override
    {
        passed = tol.pointValue;
        return wrPlane::paramOfPointTol(p, tol);
    }
    double passed = 0;
};

TEST(AnalyticAdapterTest, PointInversionTolerancesAndPeriodicEdgeParameters)
{
    struct Case
    {
        double loopTolerance, tolerance, passed;
    };
    const Case cases[] = {{0.01, 0.5, -0.01}, {0.0, 0.0, 1e-4}, {0.0, 0.002, -0.002}, {0.0, -3.0, 1e-4}};
    for (const Case& c : cases)
    {
        ToleranceSpy spy(plane());
        spy.loopTolerance = c.loopTolerance;
        spy.paramOfPoint(kCentre, c.tolerance);
        EXPECT_EQ(spy.passed, c.passed) << c.loopTolerance << " " << c.tolerance;
    }
    // A parameter curve's point is wrapped into a closed direction; an
    // inverted point is returned as it is.
    wrCylinder cyl(new WzGeCylinder(2, kCentre, tiltedAxis(), tiltedRef(), WzGeInterval(-1, 1), 0, 2 * kPi));
    WzGeLineSeg2d line(WzGePoint2d(0.25, -0.5), WzGePoint2d(0.25, 7.0));
    EXPECT_NEAR(cyl.paramOnEdge(&line, 0.0, kCentre, 0).y, 2 * kPi - 0.5, 1e-12);
    EXPECT_NEAR(cyl.paramOnEdge(&line, 1.0, kCentre, 0).y, 7.0 - 2 * kPi, 1e-12);
    const WzGePoint3d on = cyl.geSurface().evalPoint(WzGePoint2d(0.3, 1.0));
    EXPECT_NEAR(cyl.paramOnEdge(nullptr, 0.0, on, 0).y, 1.0, 1e-9);

    // Whole periods into the range, one step each way; nothing moves without
    // a period above 1e-10, nor when the count of periods overflows.
    struct Wrap
    {
        double x, lo, hi, period, wrapped;
    };
    const Wrap wraps[] = {
        {-0.5, 0.0, 2 * kPi, 2 * kPi, 2 * kPi - 0.5},
        {7.0, 0.0, 2 * kPi, 2 * kPi, 7.0 - 2 * kPi},
        {0.5, 1.0, 1.0 + 1e-10, 1e-10, 0.5},
        {1e300, 0.0, 1.1e-10, 1.1e-10, 1e300},
        {-1e300, 0.0, 1.1e-10, 1.1e-10, -1e300},
    };
    for (const Wrap& w : wraps)
        EXPECT_EQ(wrapIntoPeriodRange(w.x, w.lo, w.hi, w.period), w.wrapped) << w.x << " " << w.period;
}

// Random points on every kind: the inverted parameter lies in the envelope
// and evaluates to the point again.
TEST(AnalyticAdapterTest, InversionRoundTripsOffTheAxes)
{
    std::mt19937 random(150);
    std::uniform_real_distribution<double> unit(0.02, 0.98);
    std::unique_ptr<wrSurface> adapters[] = {
        std::make_unique<wrPlane>(plane()),
        std::make_unique<wrSphere>(sphere(3)),
        std::make_unique<wrCylinder>(cylinder(2)),
        std::make_unique<wrCone>(cone(2, -1, 2)),
        std::make_unique<wrTorus>(torus(5, 1)),
        std::make_unique<wrEllipCylinder>(ellipCylinder()),
        std::make_unique<wrEllipCone>(ellipCone()),
    };
    for (auto& a : adapters)
    {
        WzGeInterval iu(1e-12), iv(1e-12);
        a->geSurface().getEnvelope(iu, iv);
        const double ulo = iu.isBounded() ? iu.lowerBound() : -10, uhi = iu.isBounded() ? iu.upperBound() : 10;
        const double vlo = iv.isBounded() ? iv.lowerBound() : -10, vhi = iv.isBounded() ? iv.upperBound() : 10;
        for (int k = 0; k < 20; ++k)
        {
            const WzGePoint2d uv(ulo + unit(random) * (uhi - ulo), vlo + unit(random) * (vhi - vlo));
            const WzGePoint3d p = a->geSurface().evalPoint(uv);
            const WzGePoint2d back = a->paramOfPoint(p, 0.0);
            SCOPED_TRACE(a->geSurface().type());
            ASSERT_FALSE(isNoParam(back));
            EXPECT_LT(a->geSurface().evalPoint(back).distanceTo(p), 1e-8);
            EXPECT_GE(back.x, ulo - 1e-9);
            EXPECT_LE(back.x, uhi + 1e-9);
            EXPECT_GE(back.y, vlo - 1e-9);
            EXPECT_LE(back.y, vhi + 1e-9);
        }
    }
}

TEST(AnalyticAdapterTest, PointsThatAreNotFiniteHaveNoParameter)
{
    // Some kinds would refuse such a point, the torus would place it at
    // (0, 0): every kind answers "no parameter" instead.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::unique_ptr<wrSurface> adapters[] = {
        std::make_unique<wrPlane>(plane()),       std::make_unique<wrSphere>(sphere(3)),
        std::make_unique<wrCylinder>(cylinder(2)), std::make_unique<wrCone>(cone(2, -1, 2)),
        std::make_unique<wrTorus>(torus(5, 1)),   std::make_unique<wrEllipCylinder>(ellipCylinder()),
        std::make_unique<wrEllipCone>(ellipCone()),
    };
    const WzGePoint3d points[] = {WzGePoint3d(nan, 0, 0), WzGePoint3d(1, kInf, 2), WzGePoint3d(0, 1, -kInf)};
    for (auto& a : adapters)
        for (const WzGePoint3d& p : points)
        {
            SCOPED_TRACE(a->geSurface().type());
            EXPECT_TRUE(isNoParam(a->paramOfPoint(p, 0.0)));
            EXPECT_TRUE(isNoParam(a->paramOfPointTol(p, WzGeTolerance(1e-10, 1e-10))));
        }
}
} // namespace analytic_adapter_test
