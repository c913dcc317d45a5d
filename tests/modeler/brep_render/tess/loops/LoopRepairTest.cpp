// Loop repair on closed and degenerate domains: point tests, wrapping and
// snapping, pole runs, unwrapping kinds, coincident points, torus corners,
// and hostile periods.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep/WzBrFace.h"
#include "modeler/brep_render/tess/adapters/AdapterTestSupport.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceFactoryImpl.h"
#include "modeler/brep_render/tess/adapters/wrSurfaceImpl.h"
#include "modeler/brep_render/tess/graph/stLoopImpl.h"
#include "modeler/brep_render/tess/graph/stNodeImpl.h"
#include "modeler/brep_render/tess/graph/stNodePoolImpl.h"
#include "modeler/brep_render/tess/loops/wrSurfaceDomainImpl.h"

namespace loop_repair_test
{
using namespace wrLoopRepair;
constexpr double kTwoPi = 6.283185307179586;

SurfaceDomain domain(bool cu, bool cv, double u0, double u1, double v0, double v1)
{
    SurfaceDomain d;
    d.closedU = cu;
    d.closedV = cv;
    d.uMin = u0;
    d.uMax = u1;
    d.vMin = v0;
    d.vMax = v1;
    d.uPeriod = u1 - u0;
    d.vPeriod = v1 - v0;
    const double inf = std::numeric_limits<double>::infinity();
    d.uJump = cu ? d.uPeriod / 2 : inf;
    d.vJump = cv ? d.vPeriod / 2 : inf;
    return d;
}

struct LoopMaker
{
    stLoop make(const std::vector<WzGePoint2d>& pts)
    {
        stLoop l;
        for (const WzGePoint2d& p : pts)
        {
            stNode* n = pool.allocate();
            n->u = p.x;
            n->v = p.y;
            l.nodes.append(n);
        }
        return l;
    }
    stNodePool pool;
};

TEST(LoopRepairTest, DomainPointTests)
{
    const SurfaceDomain both = domain(true, true, 0, kTwoPi, 0, kTwoPi);
    EXPECT_TRUE(onSeam(both, {0, 1}, 1e-6));
    EXPECT_FALSE(onSeam(both, {1, 0}, 1e-6)); // only u is looked at
    EXPECT_TRUE(onVSeam(both, {1, 0}, 1e-6));
    // A sphere closed in v with a degenerate u-min side.
    SurfaceDomain sphere = domain(false, true, -1.5, 1.5, -3, 3);
    sphere.poleUMin = sphere.anyPole = true;
    EXPECT_EQ(classifyDomainPoint(sphere, {-1.5, 0.4}, 1e-6), 2);
    EXPECT_EQ(classifyDomainPoint(sphere, {-1.5, 3.0}, 1e-6), 3);
    EXPECT_EQ(classifyDomainPoint(sphere, {0.2, -3.0}, 1e-6), 1);
    EXPECT_EQ(classifyDomainPoint(sphere, {0.2, 0.1}, 1e-6), 4);

    // The adapter's domain: a cylinder closed in its angle, a plane in none.
    brep_mock::MockBody body;
    const int f = body.addFace();
    body.faceList[std::size_t(f)]->makeSurface = [] { return adapter_test::cylinder(2); };
    WzBrFace face;
    face.setImplementation(body.faceList[std::size_t(f)]);
    std::unique_ptr<wrSurface> adapter(createWrSurface(face));
    ASSERT_NE(adapter, nullptr);
    SurfaceDomain d;
    EXPECT_EQ(makeSurfaceDomain(*adapter, d), kCylinder);
    EXPECT_NE(d.closedU, d.closedV);
    EXPECT_FALSE(d.planeOrNurbs);
    EXPECT_NEAR(d.closedU ? d.uPeriod : d.vPeriod, kTwoPi, 1e-12);
}

TEST(LoopRepairTest, WrapsAndSnaps)
{
    struct Case
    {
        const char* name;
        bool closed;
        double u, expected;
    };
    const Case kCases[] = {
        {"past the top by 0.1", true, kTwoPi + 0.1, 0.1},
        {"many periods below", true, -5 * kTwoPi + 1.0, 1.0},
        {"within t of the top", true, kTwoPi - 5e-7, kTwoPi},
        {"open: below half t", false, 4e-7, 0.0},
        {"open: above half t", false, 6e-7, 6e-7},
        {"far beyond, large values", true, 1e300, 1e300 - kTwoPi * std::ceil((1e300 - kTwoPi) / kTwoPi)},
    };
    LoopMaker m;
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const SurfaceDomain d = domain(c.closed, false, 0, kTwoPi, 0, 1);
        stLoop l = m.make({{c.u, 0.5}});
        wrapIntoDomain(l, d, 1e-6);
        EXPECT_TRUE(std::isfinite(l.nodes[0]->u));
        if (std::fabs(c.u) < 1e100)
        {
            EXPECT_NEAR(l.nodes[0]->u, c.expected, 1e-12);
        }
    }
}

TEST(LoopRepairTest, APoleTouchedOnceBecomesTwoPoints)
{
    LoopMaker m;
    // v is the pole coordinate here: the run at v = -1.5 between (0.5, -1) and (1.5, -1).
    stLoop l = m.make({{0.5, -1.0}, {1.0, -1.5}, {1.5, -1.0}, {1.0, 0.0}});
    spreadPoleRun(l, -1.5, 1, m.pool);
    ASSERT_EQ(l.nodes.length(), 5u);
    EXPECT_TRUE(l.nodes[1]->point().isEqualTo(WzGePoint2d(0.5, -1.5)));
    EXPECT_TRUE(l.nodes[2]->point().isEqualTo(WzGePoint2d(1.5, -1.5)));
    EXPECT_NE(l.nodes[1], l.nodes[2]);
    // A run of three points keeps only its ends.
    stLoop run = m.make({{0.5, -1.0}, {0.8, -1.5}, {1.0, -1.5}, {1.2, -1.5}, {1.5, -1.0}});
    spreadPoleRun(run, -1.5, 1, m.pool);
    ASSERT_EQ(run.nodes.length(), 4u);
    EXPECT_TRUE(run.nodes[1]->point().isEqualTo(WzGePoint2d(0.5, -1.5)));
    EXPECT_TRUE(run.nodes[2]->point().isEqualTo(WzGePoint2d(1.5, -1.5)));
}

TEST(LoopRepairTest, UnwrapGivesSeamKindsOrAreaKinds)
{
    LoopMaker m;
    // A circle around a cylinder (u the angle over [0, 2 pi]) crossing the seam once.
    const std::vector<WzGePoint2d> pts = {{5.0, 0}, {6.0, 0}, {0.5, 0}, {1.5, 0}, {3.0, 0}};
    for (bool nurbs : {false, true})
    {
        SCOPED_TRACE(nurbs);
        SurfaceDomain d = domain(true, false, 0, kTwoPi, 0, 4);
        d.planeOrNurbs = nurbs;
        stLoop l = m.make(pts);
        unwrapLoop(l, d, 1e-6, 1e-7);
        if (nurbs)
        {
            EXPECT_EQ(l.kind & 4, 4); // no area: a line
        }
        else
        {
            EXPECT_TRUE(l.kind == 5 || l.kind == 6) << l.kind;
        }
        stLoop back = m.make({pts.rbegin(), pts.rend()});
        unwrapLoop(back, d, 1e-6, 1e-7);
        if (!nurbs)
        {
            EXPECT_EQ(back.kind + l.kind, 11) << "the other direction gets the other kind";
        }
    }
    // A loop that does not cross is unwrapped to its own area kind.
    const SurfaceDomain d = domain(true, false, 0, kTwoPi, 0, 4);
    stLoop rect = m.make({{6.0, 1}, {0.2, 1}, {0.2, 2}, {6.0, 2}});
    unwrapLoop(rect, d, 1e-6, 1e-7);
    EXPECT_EQ(rect.kind, 1);
    EXPECT_NEAR(loopSignedArea2(rect), 2 * (kTwoPi - 5.8), 1e-9);
}

TEST(LoopRepairTest, CoincidentPointsAndCollapsedLoops)
{
    LoopMaker m;
    stLoop l = m.make({{0, 0}, {1, 0}, {1, 1e-9}, {1, 1}, {1e-9, 0}});
    dropCoincidentPoints(l, 1e-6);
    EXPECT_EQ(l.nodes.length(), 3u);
    stLoop dot = m.make({{2, 2}, {2, 2 + 1e-9}, {2 + 1e-9, 2}});
    stNode* survivor = dot.nodes[0];
    dropCoincidentPoints(dot, 1e-6);
    EXPECT_TRUE(dot.nodes.isEmpty());
    EXPECT_TRUE(survivor->removed);
}

TEST(LoopRepairTest, TorusCornersAndLoopsAtCornersOnly)
{
    LoopMaker m;
    const SurfaceDomain d = domain(true, true, 0, kTwoPi, 0, kTwoPi);
    // From the corner (2 pi, 2 pi) straight to the corner (0, 0): two nodes at
    // the shared corner (0, 2 pi) are put between.
    stLoop l = m.make({{5, 5}, {kTwoPi, kTwoPi}, {0, 0}, {1, 1}, {3, 3}});
    splitTorusCorners(l, d, m.pool);
    ASSERT_EQ(l.nodes.length(), 7u);
    EXPECT_TRUE(l.nodes[2]->point().isEqualTo(WzGePoint2d(0, kTwoPi)));
    EXPECT_TRUE(l.nodes[3]->point().isEqualTo(WzGePoint2d(0, kTwoPi)));
    // Every point at a corner: no reference point, the loop stays.
    stLoop corners = m.make({{0, 0}, {kTwoPi, 0}, {kTwoPi, kTwoPi}});
    fixPoleCorners(corners, d, false, 1e-6);
    EXPECT_TRUE(corners.nodes[1]->point().isEqualTo(WzGePoint2d(kTwoPi, 0)));
}

TEST(LoopRepairTest, HostilePeriodsLeaveTheLoopOpen)
{
    struct Case
    {
        const char* name;
        double u1;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (const Case& c : {Case{"zero", 0.0}, Case{"negative", -1.0}, Case{"NaN", nan}})
    {
        SCOPED_TRACE(c.name);
        // What makeSurfaceDomain leaves for such envelopes: not closed.
        SurfaceDomain d = domain(false, false, 0, c.u1, 0, 1);
        LoopMaker m;
        stLoop l = m.make({{0.5, 0.2}, {1e300, 0.2}, {0.5, 0.9}});
        wrapIntoDomain(l, d, 1e-6);
        unwrapLoop(l, d, 1e-6, 1e-7);
        alignSeamRuns(l, d, 1e-4);
        EXPECT_NE(l.kind, 0);
    }
}
} // namespace loop_repair_test
