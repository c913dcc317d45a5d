// The hatch moved by matrices (pattern angle and scale, loops, seed points,
// plane and elevation, refusals that change nothing) and the ordering of a
// loop's edges into a chain.

#include "../annotation/PerClassDataFixture.h"

#include <cmath>
#include <numbers>

#include "database/hatch/WzDbHatch.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"

namespace hatch_transform_test
{
using per_class_data_test::PerClassDataTest;

constexpr double kTurnPi = std::numbers::pi;

class HatchTransformTest : public PerClassDataTest
{
protected:
    // A pattern hatch (angle 0.3, scale 1.5) over the polyline square
    // (1, 2)-(4, 5), one seed point (2, 3), one pattern line along 0.3.
    WzSmartPtr<WzDbHatch> patternHatch()
    {
        WzSmartPtr<WzDbHatch> p = resident<WzDbHatch>();
        WzDbHatchImpl* r = record(p.get());
        r->m_patternName = WzString(u"USER");
        r->m_patternAngle = 0.3;
        r->m_patternScale = 1.5;
        WzDbHatchLoop loop;
        loop.m_loopType = WzDbHatchLoop::kPolyline | WzDbHatchLoop::kExternal;
        loop.m_hasGeometry = true;
        loop.m_closed = true;
        for (const WzGePoint2d& v : {WzGePoint2d(1, 2), WzGePoint2d(4, 2), WzGePoint2d(4, 5), WzGePoint2d(1, 5)})
            loop.m_vertices.append(v);
        r->m_loops.push_back(loop);
        r->m_seedPoints.append(WzGePoint2d(2, 3));
        WzHatchPatternLine line;
        line.angle = 0.3;
        line.offset = WzGeVector2d(0.0, 1.0);
        r->m_patternLines.push_back(line);
        return p;
    }
    static WzDbHatchImpl* record(WzDbHatch* p) { return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(p)); }
};

// Angle and scale of a pattern against the image of its direction: a turn
// adds its angle, a scale multiplies, a mirror measures the angle in the
// mirrored plane and keeps the scale positive; the seed point and the loop
// follow the matrix.
TEST_F(HatchTransformTest, PatternAngleScaleAndPointsFollowTheMatrix)
{
    struct Case
    {
        const char* what;
        WzGeMatrix3d xform;
        double angle;
        double scale;
    };
    const WzGeMatrix3d turn = WzGeMatrix3d::rotation(0.5, WzGeVector3d(0, 0, 1), WzGePoint3d(7, -3, 0));
    WzGeMatrix3d mirror;
    mirror.setToMirroring(WzGePlane(WzGePoint3d(0.5, 0, 0), WzGeVector3d(1, 0, 0)));
    const Case cases[] = {
        {"turn about (7, -3)", turn, 0.3 + 0.5, 1.5},
        {"scale by 2.5", WzGeMatrix3d().setToScaling(2.5, WzGePoint3d(-1, 4, 0)), 0.3, 1.5 * 2.5},
        {"mirror in x = 0.5", mirror, kTurnPi - 0.3, 1.5},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzSmartPtr<WzDbHatch> pHatch = patternHatch();
        ASSERT_EQ(pHatch->transformBy(c.xform), eOk);
        const WzDbHatchImpl* r = record(pHatch.get());
        EXPECT_NEAR(std::remainder(r->m_patternAngle - c.angle, 2 * kTurnPi), 0.0, 1e-12);
        EXPECT_NEAR(r->m_patternScale, c.scale, 1e-12);
        // The plane stays z = 0 facing up or down; points map as the matrix
        // maps them in the world (a mirror in x = 0.5 keeps the normal).
        const WzGeMatrix3d toWorld = r->planeToWorld();
        WzGePoint3d seed(r->m_seedPoints[0].x, r->m_seedPoints[0].y, 0.0);
        seed.transformBy(toWorld);
        const WzGePoint3d want = WzGePoint3d(2, 3, 0).transformBy(c.xform);
        EXPECT_NEAR(seed.distanceTo(want), 0.0, 1e-9);
        WzGePoint3d corner(r->m_loops[0].m_vertices[2].x, r->m_loops[0].m_vertices[2].y, 0.0);
        corner.transformBy(toWorld);
        EXPECT_NEAR(corner.distanceTo(WzGePoint3d(4, 5, 0).transformBy(c.xform)), 0.0, 1e-9);
        EXPECT_NEAR(std::remainder(r->m_patternLines[0].angle - c.angle, 2 * kTurnPi), 0.0, 1e-12);
    }
}

// A hatch lifted to elevation 3 and turned about the x axis: the normal
// turns, the elevation is the new plane's, and every corner lands where
// the matrix sends it.
TEST_F(HatchTransformTest, TiltedPlaneKeepsCornersWhereTheMatrixSendsThem)
{
    WzSmartPtr<WzDbHatch> pHatch = patternHatch();
    record(pHatch.get())->m_elevation = 3.0;
    const WzGeMatrix3d xform = WzGeMatrix3d::translation(WzGeVector3d(0.25, -2, 1.5)) *
                               WzGeMatrix3d::rotation(1.1, WzGeVector3d(1, 0.2, 0).normal(), WzGePoint3d());
    ASSERT_EQ(pHatch->transformBy(xform), eOk);
    const WzDbHatchImpl* r = record(pHatch.get());
    const WzGeVector3d want = WzGeVector3d(0, 0, 1).transformBy(xform).normal();
    EXPECT_NEAR((r->m_normal - want).length(), 0.0, 1e-12);
    const WzGeMatrix3d toWorld = r->planeToWorld();
    const WzGePoint2d before[4] = {WzGePoint2d(1, 2), WzGePoint2d(4, 2), WzGePoint2d(4, 5), WzGePoint2d(1, 5)};
    for (int i = 0; i < 4; ++i)
    {
        WzGePoint3d got(r->m_loops[0].m_vertices[i].x, r->m_loops[0].m_vertices[i].y, 0.0);
        got.transformBy(toWorld);
        const WzGePoint3d expected = WzGePoint3d(before[i].x, before[i].y, 3.0).transformBy(xform);
        EXPECT_NEAR(got.distanceTo(expected), 0.0, 1e-9) << i;
    }
}

// A gradient keeps its angle; a matrix that flattens the normal is refused
// and changes nothing; a non-uniform scale is refused by the entity but
// taken by a transformed copy.
TEST_F(HatchTransformTest, RefusalsChangeNothingAndGradientsKeepTheirAngle)
{
    WzSmartPtr<WzDbHatch> pGradient = patternHatch();
    record(pGradient.get())->m_solidFill = 1;
    record(pGradient.get())->m_gradientFill = 1;
    ASSERT_EQ(pGradient->transformBy(WzGeMatrix3d::rotation(0.7, WzGeVector3d(0, 0, 1), WzGePoint3d())), eOk);
    EXPECT_DOUBLE_EQ(record(pGradient.get())->m_patternAngle, 0.3);
    EXPECT_DOUBLE_EQ(record(pGradient.get())->m_patternScale, 1.5);

    WzSmartPtr<WzDbHatch> pHatch = patternHatch();
    WzGeMatrix3d flat;
    flat.setToScaling(0.0);
    EXPECT_EQ(record(pHatch.get())->transformBy(flat), eInvalidInput);
    const WzDbHatchImpl* r = record(pHatch.get());
    EXPECT_DOUBLE_EQ(r->m_normal.z, 1.0);
    EXPECT_DOUBLE_EQ(r->m_loops[0].m_vertices[1].x, 4.0);
    EXPECT_DOUBLE_EQ(r->m_patternScale, 1.5);

    WzGeMatrix3d stretch;
    stretch(0, 0) = 2.0;
    EXPECT_EQ(pHatch->transformBy(stretch), eCannotTransformByNonUniformScaling);
    EXPECT_DOUBLE_EQ(r->m_loops[0].m_vertices[1].x, 4.0);
    WzDbEntityPtr pCopy;
    ASSERT_EQ(pHatch->getTransformedCopy(stretch, pCopy), eOk);
    const auto* pCopied = dynamic_cast<WzDbHatch*>(pCopy.get());
    ASSERT_TRUE(pCopied);
    EXPECT_DOUBLE_EQ(record(const_cast<WzDbHatch*>(pCopied))->m_loops[0].m_vertices[1].x, 8.0);
}

// A finite matrix that overflows far loops (1e98 on a corner at 1e250) is
// refused before anything changes, for the hatch and for a copy.
TEST_F(HatchTransformTest, AScaleThatOverflowsTheLoopsIsRefusedAndChangesNothing)
{
    WzSmartPtr<WzDbHatch> pHatch = patternHatch();
    WzDbHatchImpl* r = record(pHatch.get());
    r->m_loops[0].m_vertices[2] = WzGePoint2d(1e250, 5);
    WzGeMatrix3d huge;
    huge.setToScaling(1e98);
    EXPECT_EQ(pHatch->transformBy(huge), eInvalidInput);
    EXPECT_DOUBLE_EQ(r->m_loops[0].m_vertices[1].x, 4.0);
    EXPECT_DOUBLE_EQ(r->m_loops[0].m_vertices[2].x, 1e250);
    EXPECT_DOUBLE_EQ(r->m_seedPoints[0].x, 2.0);
    EXPECT_DOUBLE_EQ(r->m_patternScale, 1.5);
    WzDbEntityPtr pCopy;
    EXPECT_EQ(pHatch->getTransformedCopy(huge, pCopy), eInvalidInput);
    EXPECT_FALSE(pCopy);
    // The same scale over near loops is taken.
    r->m_loops[0].m_vertices[2] = WzGePoint2d(4, 5);
    ASSERT_EQ(pHatch->transformBy(huge), eOk);
    EXPECT_DOUBLE_EQ(r->m_loops[0].m_vertices[1].x, 4e98);
}

WzDbHatchEdge lineEdge(double x0, double y0, double x1, double y1)
{
    WzDbHatchEdge e;
    e.m_type = WzDbHatchEdge::kLine;
    e.m_start = WzGePoint2d(x0, y0);
    e.m_end = WzGePoint2d(x1, y1);
    return e;
}

// The edges of a turned square in shuffled order, some reversed, with gaps
// below the tolerance: the chain runs corner to corner. A gap past twice the
// tolerance and an edge without ends stop it with failure.
TEST(HatchEdgeChainTest, EdgesChainNearestFirstWithinTheTolerance)
{
    const double c = std::cos(0.4), s = std::sin(0.4);
    auto at = [&](double x, double y) { return WzGePoint2d(100 + 10 * (c * x - s * y), -50 + 10 * (s * x + c * y)); };
    const WzGePoint2d p[4] = {at(0, 0), at(1, 0), at(1, 1), at(0, 1)};
    const double t = 1e-6;
    std::vector<WzDbHatchEdge> edges = {
        lineEdge(p[0].x, p[0].y, p[1].x, p[1].y),
        lineEdge(p[0].x, p[0].y + 0.4 * t, p[3].x, p[3].y),      // reversed
        lineEdge(p[1].x + 0.5 * t, p[1].y, p[2].x, p[2].y),
        lineEdge(p[3].x, p[3].y, p[2].x, p[2].y - 0.3 * t),      // reversed
    };
    std::vector<WzDbHatchEdge> chain;
    ASSERT_TRUE(chainLoopEdges(edges, t, chain));
    ASSERT_EQ(chain.size(), 4u);
    const WzGePoint2d order[4] = {p[1], p[2], p[3], p[0]};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(chain[i].m_end.x, order[i].x, 2 * t) << i;
        EXPECT_NEAR(chain[i].m_end.y, order[i].y, 2 * t) << i;
        // Each edge starts where the one before ends.
        if (i > 0)
        {
            EXPECT_LE(std::fabs(chain[i].m_start.x - chain[i - 1].m_end.x), 2 * t) << i;
        }
    }

    std::vector<WzDbHatchEdge> gap = edges;
    gap[2].m_start.x += 5 * t;
    EXPECT_FALSE(chainLoopEdges(gap, t, chain));
    EXPECT_EQ(chain.size(), 1u);

    std::vector<WzDbHatchEdge> endless = edges;
    endless[3] = WzDbHatchEdge();
    endless[3].m_type = WzDbHatchEdge::kSpline;
    EXPECT_FALSE(chainLoopEdges(endless, t, chain));
}
} // namespace hatch_transform_test
