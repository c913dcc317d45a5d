/*
 * Exercises a 3D polyline whose parameter is the distance travelled along its vertices, so sides
 * of 3 and 4 give the range 0 to 7. Vertex lists go through a small helper into the polyline,
 * which is then evaluated, split, measured, compared, edited and sampled. Expected failures are
 * caught and compared by error code. Repeated vertices get a test of their own, because they
 * create segments without length or direction.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "support/WzTestSupport.h"

namespace ge_polyline3d_tests
{
WzArray<WzGePoint3d> pointsOf(std::initializer_list<WzGePoint3d> list)
{
    WzArray<WzGePoint3d> a;
    for (const WzGePoint3d& p : list)
        a.append(p);
    return a;
}

// (0,0,0), (3,0,0), (3,4,0): the Part's polyline.
WzGePolyline3d elbow()
{
    // The vertices have the parameters 0, 3 and 7. Each call builds a new polyline, so a test that
    // moves a vertex does not affect the others.
    return WzGePolyline3d(pointsOf({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}}));
}

TEST(GePolyline3d, EvaluationTable)
{
    const WzGePolyline3d p = elbow();
    WzGeInterval range;
    p.getInterval(range);
    EXPECT_TRUE(range.isBounded());
    EXPECT_DOUBLE_EQ(range.lowerBound(), 0.0);
    EXPECT_DOUBLE_EQ(range.upperBound(), 7.0);
    // t = 5 is 2 past the vertex at 3, hence (3,2,0) on segment 1. A shared vertex belongs to the
    // segment that ends there, so t = 3 reports segment 0. -1e-11 is close enough to the lower
    // bound to count as the start.
    struct Case
    {
        double t;
        WzGePoint3d expected;
        int segment;
    } cases[] = {
        {5.0, {3, 2, 0}, 1}, {7.0, {3, 4, 0}, 1}, {-1e-11, {0, 0, 0}, 0}, {3.0, {3, 0, 0}, 0}, {0.0, {0, 0, 0}, 0},
    };
    for (const Case& c : cases)
    {
        int segment = -1;
        EXPECT_TRUE(p.evalPointAndSegment(c.t, segment).isEqualTo(c.expected)) << c.t;
        EXPECT_EQ(segment, c.segment) << c.t;
    }
    WzArray<WzGeVector3d> d;
    // The array receives only the derivative, not the point. As the parameter is a distance, the
    // first derivative is the unit direction of the segment.
    p.evalPoint(5.0, 1, d);
    ASSERT_EQ(d.length(), 1u);
    EXPECT_TRUE(d[0].isEqualTo(WzGeVector3d(0, 1, 0)));
    // Parameters clearly outside the range are rejected, not moved to the nearest end.
    EXPECT_EQ(wztest::thrownCode([&] { p.evalPoint(-1.0); }), eInvalidInput);
    EXPECT_EQ(wztest::thrownCode([&] { p.evalPoint(7.5); }), eInvalidInput);
    // The first side gives 3, and the point is 1 along the second.
    EXPECT_NEAR(p.paramOf(WzGePoint3d(3, 1, 0)), 4.0, 1e-12);
    EXPECT_NEAR(p.length(), 7.0, 1e-12);
}

// Binary search against the walk of the segments: with repeated vertices,
// at every vertex parameter the point is that vertex.
TEST(GePolyline3d, RepeatedVerticesAtEveryVertexParameter)
{
    // Zero-length segments occur at the start, in the middle (two in a row) and at the end:
    // segments 0, 2, 3 and 6.
    const WzArray<WzGePoint3d> v = pointsOf({{1, 1, 1},
                                             {1, 1, 1},
                                             {2.5, -0.5, 3},
                                             {2.5, -0.5, 3},
                                             {2.5, -0.5, 3},
                                             {-1, 2, 0.25},
                                             {0, 0, 0},
                                             {0, 0, 0}});
    const WzGePolyline3d p(v);
    double s = 0.0;
    for (unsigned i = 0; i < v.length(); ++i)
    {
        if (i > 0)
            s += v[i - 1].distanceTo(v[i]);
        // The walk: first segment whose end is not below s.
        double c = 0.0;
        // Adds the lengths in the same order as s, so equal sums match to the last bit and >=
        // finds the right segment. Vertices 2, 3 and 4 share one parameter, and all of them expect
        // segment 1, the first to reach it.
        unsigned walk = 0;
        for (; walk + 1 < v.length(); ++walk)
        {
            if (c + v[walk].distanceTo(v[walk + 1]) >= s)
                break;
            c += v[walk].distanceTo(v[walk + 1]);
        }
        int segment = -1;
        const WzGePoint3d at = p.evalPointAndSegment(s, segment);
        EXPECT_LT(at.distanceTo(v[i]), 1e-12) << i;
        // The limit keeps the expected index on the last segment if the walk runs out without a
        // match.
        EXPECT_EQ(segment, static_cast<int>(std::min<unsigned>(walk, v.length() - 2))) << i;
        // The derivative evaluation never picks a zero-length segment.
        WzArray<WzGeVector3d> d;
        // At s = 0 the point comes from segment 0, which has no length and so no direction. The
        // derivative has to come from the next segment that has one.
        const WzGePoint3d q = p.evalPoint(s, 1, d);
        EXPECT_LT(q.distanceTo(v[i]), 1e-12) << i;
        ASSERT_EQ(d.length(), 1u);
        EXPECT_NEAR(d[0].length(), 1.0, 1e-12) << i;
    }
}

TEST(GePolyline3d, SplitTable)
{
    const WzGePolyline3d p = elbow();
    // A cut at a vertex gives that vertex to both pieces. At 0 there is no first piece, and at 8,
    // beyond the end at 7, the whole polyline is the first piece and there is no second. A cut at
    // 5 falls inside a segment and adds the vertex (3,2,0) to both.
    struct Case
    {
        double t;
        int firstCount;  // vertices of piece 1, 0 for none
        int secondCount; // vertices of piece 2, 0 for none
        WzGePoint3d cut;
    } cases[] = {{3.0, 2, 2, {3, 0, 0}}, {0.0, 0, 3, {0, 0, 0}}, {8.0, 3, 0, {3, 4, 0}}, {5.0, 3, 2, {3, 2, 0}}};
    for (const Case& c : cases)
    {
        WzGeCurve3d* a = nullptr;
        WzGeCurve3d* b = nullptr;
        p.getSplitCurves(c.t, a, b);
        // The caller owns the pieces. They are wrapped before the assertions, because a failed
        // ASSERT returns at once and would leak them.
        std::unique_ptr<WzGeCurve3d> pa(a);
        std::unique_ptr<WzGeCurve3d> pb(b);
        ASSERT_EQ(a != nullptr, c.firstCount > 0) << c.t;
        ASSERT_EQ(b != nullptr, c.secondCount > 0) << c.t;
        if (a)
        {
            const auto& pl = static_cast<const WzGePolyline3d&>(*a);
            EXPECT_EQ(pl.numFitPoints(), c.firstCount);
            EXPECT_TRUE(pl.fitPointAt(pl.numFitPoints() - 1).isEqualTo(c.cut));
        }
        if (b)
        {
            const auto& pl = static_cast<const WzGePolyline3d&>(*b);
            EXPECT_EQ(pl.numFitPoints(), c.secondCount);
            EXPECT_TRUE(pl.fitPointAt(0).isEqualTo(c.cut));
        }
    }
}

TEST(GePolyline3d, AreaPlanarityAndEquality)
{
    // Closed by repeating the first vertex, so the parameter runs once round the square, from 0 to
    // 4.
    const WzGePolyline3d square(pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
    double area = -1.0;
    EXPECT_TRUE(square.area(0.0, 4.0, area));
    EXPECT_NEAR(area, 1.0, 1e-12);
    // The range goes from (0.5,0,0) round to (0.5,1,0). A straight line between its ends closes
    // it, which leaves the right half of the square.
    EXPECT_TRUE(square.area(0.5, 2.5, area));
    EXPECT_NEAR(area, 0.5, 1e-12);
    // A reversed range swaps its ends.
    area = -1.0;
    EXPECT_TRUE(square.area(2.5, 0.5, area));
    EXPECT_NEAR(area, 0.5, 1e-12);

    // Only the last vertex leaves the plane: not planar, no area.
    const WzGePolyline3d lifted(pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}}));
    WzGePlane plane;
    EXPECT_FALSE(lifted.isPlanar(plane));
    // The value shows that a failed call leaves the output untouched.
    area = -1.0;
    EXPECT_FALSE(lifted.area(0.0, 1.0, area));
    EXPECT_EQ(area, -1.0);
    EXPECT_TRUE(square.isPlanar(plane));
    // Only the axis of the normal is fixed; it may point either way.
    EXPECT_NEAR(std::fabs(plane.normal().z), 1.0, 1e-12);

    WzGeLine3d line;
    EXPECT_FALSE(square.isLinear(line));
    const WzGePolyline3d straight(pointsOf({{0, 0, 0}, {1, 1, 1}, {3, 3, 3}}));
    EXPECT_TRUE(straight.isLinear(line));
    // Points on one line fit many planes, and such a polyline still counts as planar.
    EXPECT_TRUE(straight.isPlanar(plane));

    const WzGePolyline3d again(pointsOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
    EXPECT_TRUE(square.isEqualTo(again));
    // One vertex off by 2e-10 is enough to make the polylines differ at the default tolerance.
    const WzGePolyline3d moved(pointsOf({{0, 0, 0}, {1, 0, 2e-10}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}));
    EXPECT_FALSE(square.isEqualTo(moved));

    WzGeBoundBlock3d box = straight.orthoBoundBlock();
    EXPECT_TRUE(box.minPoint().isEqualTo(WzGePoint3d(0, 0, 0)));
    EXPECT_TRUE(box.maxPoint().isEqualTo(WzGePoint3d(3, 3, 3)));
}

// After a vertex moves, evaluation follows the new vertex (the lengths and the
// interval are refreshed).
TEST(GePolyline3d, SetFitPointRefreshesLengths)
{
    WzGePolyline3d p = elbow();
    // The second side grows from 4 to 8, so the range must now end at 3 + 8 = 11.
    p.setFitPointAt(2, WzGePoint3d(3, 8, 0));
    WzGeInterval range;
    p.getInterval(range);
    EXPECT_DOUBLE_EQ(range.upperBound(), 11.0);
    EXPECT_TRUE(p.evalPoint(11.0).isEqualTo(WzGePoint3d(3, 8, 0)));
    EXPECT_TRUE(p.evalPoint(5.0).isEqualTo(WzGePoint3d(3, 2, 0)));
    // Index 3 is one past the last vertex. Writing there and reading there fail with different
    // codes.
    EXPECT_EQ(wztest::thrownCode([&] { p.setFitPointAt(3, WzGePoint3d()); }), eInvalidInput);
    EXPECT_EQ(wztest::thrownCode([&] { p.fitPointAt(3); }), eInvalidIndex);
}

TEST(GePolyline3d, EmptyAndSampled)
{
    // The braces matter: with parentheses this would declare a function.
    const WzGePolyline3d empty(WzArray<WzGePoint3d>{});
    EXPECT_EQ(empty.numFitPoints(), 0);
    // An empty polyline can be built, but evaluating or bounding it fails on the missing vertex,
    // while asking for its start point just returns false.
    EXPECT_EQ(wztest::thrownCode([&] { empty.evalPoint(0.0); }), eInvalidIndex);
    EXPECT_EQ(wztest::thrownCode([&] { empty.orthoBoundBlock(); }), eInvalidIndex);
    WzGePoint3d start;
    EXPECT_FALSE(empty.hasStartPoint(start));

    // From a curve: the samples of its interval, ends included.
    const WzGeCircArc3d arc(WzGePoint3d(1, 2, 3), WzGeVector3d(0.3, -0.2, 1.0), WzGeVector3d(1, 0, 0.3).normal(), 2.0,
                            0.0, 2.0);
    const WzGePolyline3d sampled(arc, 1e-3);
    // More than two points means that samples were taken between the ends as well.
    ASSERT_GT(sampled.numFitPoints(), 2);
    EXPECT_LT(sampled.fitPointAt(0).distanceTo(arc.evalPoint(0.0)), 1e-12);
    EXPECT_LT(sampled.fitPointAt(sampled.numFitPoints() - 1).distanceTo(arc.evalPoint(2.0)), 1e-12);
    // A line without ends has no bounded interval to sample.
    EXPECT_EQ(wztest::thrownCode([] { WzGePolyline3d p(WzGeLine3d(), 0.1); }), eInvalidInput);

    // Samples of a range: the ends and the vertices between.
    WzArray<WzGePoint3d> pts;
    WzArray<double> params;
    // Gives (1,0,0), (3,0,0) and (3,2,0), with the parameters 1, 3 and 5 in the same order.
    elbow().getSamplePoints(1.0, 5.0, 0.0, pts, &params);
    ASSERT_EQ(pts.length(), 3u);
    EXPECT_TRUE(pts[1].isEqualTo(WzGePoint3d(3, 0, 0)));
    EXPECT_DOUBLE_EQ(params[2], 5.0);
}
} // namespace ge_polyline3d_tests
