// 3D and 2D lines, rays and segments: parameters, closest points, point tests,
// intersections (also the segment with a polyline's vertices) and overlaps.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeLinearEnt2d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeLinearEnt3dImpl.h"
#include "geometry/surfaces/WzGePlane.h"
#include "geometry/curves/WzGePointEnt3d.h"
#include "runtime/errors/WzError.h"

namespace linear_ent_test
{
using P = WzGePoint3d;
using V = WzGeVector3d;

// eps fills both tolerance members; callers that check computed crossings pass a looser 1e-9.
bool near(const P& a, const P& b, double eps = 1e-12)
{
    return a.isEqualTo(b, WzGeTolerance(eps, eps));
}

// A curve handle that holds no implementation, as after a failed construction.
struct NullCurve : WzGeCurve3d
{
    NullCurve() = default;
};

// Parameters run from 0 to 1 over the whole segment, whatever its length, and closest points are
// clamped to the ends. For (3, 1, 0) the foot at x = 3 lies past the end, so the distance is
// measured to (2, 0, 0) and is sqrt(1 + 1).
TEST(GeLineSeg3d, ParametersLengthAndClosestPoints)
{
    WzGeLineSeg3d seg(P(0, 0, 0), P(2, 0, 0));
    EXPECT_EQ(seg.paramOf(P(1, 5, 0)), 0.5); // no on-curve test
    EXPECT_TRUE(near(seg.closestPointTo(P(3, 1, 0)), P(2, 0, 0)));
    EXPECT_TRUE(near(seg.closestPointTo(P(-3, 1, 0)), P(0, 0, 0)));
    EXPECT_TRUE(near(seg.closestPointTo(P(1.5, 4, 4)), P(1.5, 0, 0)));
    EXPECT_DOUBLE_EQ(seg.distanceTo(P(3, 1, 0)), std::sqrt(2.0));
    EXPECT_EQ(seg.length(), 2.0);
    EXPECT_TRUE(near(seg.midPoint(), P(1, 0, 0)));

    // A trimmed range moves the start point and shortens the segment.
    ASSERT_TRUE(seg.setInterval(WzGeInterval(0.5, 1.0)));
    // Parameter 0.5 of a segment 2 long is x = 1, and the half that remains has length 1.
    EXPECT_TRUE(near(seg.startPoint(), P(1, 0, 0)));
    EXPECT_EQ(seg.length(), 1.0);
    // This point is on the untrimmed segment at parameter 0.25, below the new lower bound of 0.5.
    EXPECT_FALSE(seg.isOn(P(0.5, 0, 0)));
    EXPECT_TRUE(near(seg.closestPointTo(P(0, 3, 0)), P(1, 0, 0)));
    EXPECT_DOUBLE_EQ(seg.distanceTo(P(0, 0, 0)), 1.0);

    WzGeLineSeg3d rev(P(0, 0, 0), P(2, 0, 0));
    rev.reverseParam();
    // Reversal exchanges the end points and leaves the interval at 0 to 1, so code that walks the
    // range needs no special case for a reversed segment.
    EXPECT_TRUE(near(rev.startPoint(), P(2, 0, 0)));
    EXPECT_TRUE(near(rev.endPoint(), P(0, 0, 0)));
    WzGeInterval range;
    rev.getInterval(range);
    EXPECT_EQ(range.lowerBound(), 0.0);
    EXPECT_EQ(range.upperBound(), 1.0);
}

TEST(GeLineSeg3d, DegenerateSegmentIsItsPoint)
{
    // With both ends equal there is no direction to project on: the direction is the zero vector,
    // and the parameter is 0 for a point elsewhere too.
    const WzGeLineSeg3d seg(P(1, 2, 3), P(1, 2, 3));
    EXPECT_TRUE(seg.direction().isEqualTo(V(0, 0, 0), WzGeSettings::zeroTolerance));
    EXPECT_EQ(seg.paramOf(P(5, 5, 5)), 0.0);
    EXPECT_TRUE(near(seg.closestPointTo(P(5, 5, 5)), P(1, 2, 3)));
    // No division by zero: the distance to the one point.
    EXPECT_DOUBLE_EQ(seg.distanceTo(P(1, 2, 4)), 1.0);
    EXPECT_FALSE(seg.overlap(WzGeLineSeg3d(P(0, 0, 0), P(9, 9, 9))));
}

TEST(GeLineSeg3d, EqualityComparesParametersExactly)
{
    WzGeLineSeg3d a(P(0, 0, 0), P(1, 0, 0));
    WzGeLineSeg3d b(P(0, 0, 0), P(1, 0, 0));
    EXPECT_TRUE(a.isEqualTo(b));
    // The nearest double to 1 + 1e-15 differs from 1, so this tiny change to the upper bound is
    // enough to make the segments unequal.
    b.setInterval(WzGeInterval(0.0, 1.0 + 1e-15));
    EXPECT_FALSE(a.isEqualTo(b));
    // The line has the same base point and direction as a, but an entity of another kind does not
    // compare equal.
    EXPECT_FALSE(a.isEqualTo(WzGeLine3d(P(0, 0, 0), V(1, 0, 0))));
}

TEST(GeLineSeg3d, IntersectionWithinTheToleranceAcrossThePlane)
{
    const WzGeTolerance tol(1e-10, 1e-6);
    const WzGeLineSeg3d a(P(0, 0, 0), P(2, 2, 0));
    for (const auto& [offset, meets] : {std::pair{0.0, true}, {0.5e-6, true}, {2e-6, false}})
    {
        // b passes over the middle of a at height offset, so the offset is the gap between the
        // carriers. The second tolerance member, 1e-6, is the limit: 0.5e-6 passes and 2e-6 does
        // not.
        const WzGeLineSeg3d b(P(0, 2, offset), P(2, 0, offset));
        WzGePoint3d crossing;
        EXPECT_EQ(a.intersectWith(b, crossing, tol), meets) << offset;
        if (meets)
        {
            EXPECT_TRUE(near(crossing, P(1, 1, 0), 1e-9)); // in the plane of a
        }
    }
    // Crossing of the carrier lines outside one segment.
    WzGePoint3d crossing;
    // The carriers x = y and x + y = 5 meet at (2.5, 2.5), which is parameter 1.25 on a and -2.5
    // on the other segment.
    EXPECT_FALSE(a.intersectWith(WzGeLineSeg3d(P(5, 0, 0), P(6, -1, 0)), crossing));
}

TEST(GeLineSeg3d, CollinearSegmentsOverlapButDoNotIntersect)
{
    const WzGeLineSeg3d a(P(0, 0, 0), P(2, 0, 0));
    const WzGeLineSeg3d b(P(1, 0, 0), P(3, 0, 0));
    const WzGeLineSeg3d apart(P(5, 0, 0), P(6, 0, 0));
    WzGePoint3d crossing;
    // False from the point intersection does not mean the segments are apart: these two share the
    // stretch from x = 1 to x = 2, which only overlap() tells.
    EXPECT_FALSE(a.intersectWith(b, crossing));
    EXPECT_TRUE(a.overlap(b));
    EXPECT_FALSE(a.overlap(apart));
    EXPECT_FALSE(a.overlap(WzGeLineSeg3d(P(0, 1, 0), P(2, 1, 0))));
}

TEST(GeLineSeg3d, CurveIntersectionDispatchesByKind)
{
    const WzGeLineSeg3d seg(P(0, 0, 0), P(4, 0, 0));
    WzArray<P> points;
    WzArray<double> onThis, onOther;
    WzArray<WzGeInterval> overlapsThis, overlapsOther;

    ASSERT_TRUE(seg.intersectWith(WzGeLineSeg3d(P(1, -1, 0), P(1, 1, 0)), points, onThis, onOther, overlapsThis,
                                  overlapsOther));
    ASSERT_EQ(points.length(), 1u);
    // The crossing at (1, 0, 0) is a quarter of the way along the segment of length 4 and halfway
    // along the other.
    EXPECT_DOUBLE_EQ(onThis.asArrayPtr()[0], 0.25);
    EXPECT_DOUBLE_EQ(onOther.asArrayPtr()[0], 0.5);

    // A line along the segment: overlaps, no points.
    ASSERT_TRUE(seg.intersectWith(WzGeLine3d(P(-2, 0, 0), V(2, 0, 0)), points, onThis, onOther, overlapsThis,
                                  overlapsOther));
    // The arrays are reused without being cleared. The one point is still that of the first call,
    // and a caller who wants separate results must pass empty arrays.
    EXPECT_EQ(points.length(), 1u);
    ASSERT_EQ(overlapsThis.length(), 1u);
    ASSERT_EQ(overlapsOther.length(), 1u);
    EXPECT_EQ(overlapsThis.asArrayPtr()[0], WzGeInterval(0.0, 1.0));
    // The line's parameter counts in lengths of its direction vector: from x = -2 in steps of 2,
    // the segment's ends x = 0 and x = 4 fall at 1 and 3.
    EXPECT_EQ(overlapsOther.asArrayPtr()[0], WzGeInterval(1.0, 3.0));

    // A kind without a step (a ray) and a null curve.
    EXPECT_FALSE(seg.intersectWith(WzGeRay3d(P(1, -1, 0), V(0, 1, 0)), points, onThis, onOther, overlapsThis,
                                   overlapsOther));
    ScopedReturningHandler handler;
    // The ray above does cross the segment at (1, 0, 0), so false there means the pair of kinds is
    // not handled, not that the curves are apart. The null curve is an error instead, reported to
    // the handler as eInvalidInput.
    EXPECT_FALSE(seg.intersectWith(NullCurve(), points, onThis, onOther, overlapsThis, overlapsOther));
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
    EXPECT_EQ(points.length(), 1u);
}

TEST(GeLineSeg3d, IntersectionWithPolylineVertices)
{
    const WzGeLineSeg3dImpl seg(P(0, 0, 0), P(10, 0, 0));
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    struct Case
    {
        std::vector<P> vertices;
        std::vector<P> points;
        std::vector<double> onSeg, onPolyline;
    };
    // Positions on the segment are fractions of its length 10, while those on the polyline are
    // lengths along it. In the first case the pieces are 2 long each, so the crossings lie at 1
    // and at 2 + 2 + 1 = 5.
    const Case cases[] = {
        {{P(2, -1, 0), P(2, 1, 0), P(4, 1, 0), P(4, -1, 0)}, {P(2, 0, 0), P(4, 0, 0)}, {0.2, 0.4}, {1, 5}},
        // A vertex on the segment is one crossing, not two.
        {{P(3, -1, 0), P(3, 0, 0), P(5, 1, 0)}, {P(3, 0, 0)}, {0.3}, {1}},
        // Collinear pieces give nothing; pieces beside the segment are skipped.
        {{P(1, 0, 0), P(3, 0, 0)}, {}, {}, {}},
        {{P(1, 1, 0), P(3, 1, 0), P(3, 2, 0)}, {}, {}, {}},
    };
    for (const Case& c : cases)
    {
        WzArray<P> points;
        WzArray<double> onSeg, onPolyline;
        const bool found = intersectSegmentWithPolyline(seg, c.vertices.data(), static_cast<unsigned>(c.vertices.size()),
                                                        points, onSeg, onPolyline, tol);
        EXPECT_EQ(found, !c.points.empty());
        // This has to be an ASSERT: it leaves the test on a mismatch, before the loop below
        // indexes the expected vectors past their end.
        ASSERT_EQ(points.length(), c.points.size());
        for (unsigned i = 0; i < points.length(); ++i)
        {
            EXPECT_TRUE(near(points.asArrayPtr()[i], c.points[i], 1e-9));
            EXPECT_NEAR(onSeg.asArrayPtr()[i], c.onSeg[i], 1e-12);
            EXPECT_NEAR(onPolyline.asArrayPtr()[i], c.onPolyline[i], 1e-9);
        }
    }
    WzArray<P> points;
    WzArray<double> a, b;
    const P v[] = {P(1, -1, 0), P(1, 1, 0)};
    EXPECT_FALSE(intersectSegmentWithPolyline(WzGeLineSeg3dImpl(P(1, 1, 1), P(1, 1, 1)), v, 2, points, a, b, tol));
}

TEST(GeLine3d, PointTestsAndParameters)
{
    const WzGeLine3d line(P(0, 0, 0), V(2, 0, 0));
    EXPECT_TRUE(line.isOn(P(5, 0.05, 0), WzGeTolerance(1e-10, 0.1)));
    EXPECT_FALSE(line.isOn(P(5, 0.2, 0), WzGeTolerance(1e-10, 0.1)));
    // paramOf() divides by the stored vector (2, 0, 0), so x = 4 gives 2, whereas direction()
    // returns the vector normalised.
    EXPECT_EQ(line.paramOf(P(4, 0, 0)), 2.0);
    EXPECT_TRUE(line.direction().isEqualTo(V(1, 0, 0)));
    WzGePoint3d start;
    EXPECT_FALSE(line.hasStartPoint(start));
    EXPECT_TRUE(near(line.closestPointTo(P(-7, 3, 3)), P(-7, 0, 0)));
    EXPECT_EQ(WzGeLine3d(P(1, 0, 0), P(3, 0, 0)).direction(), V(1, 0, 0));

    ScopedReturningHandler handler;
    // The return value is dropped on purpose; what counts is the error code that the zero
    // direction raises.
    WzGeLine3d(P(0, 0, 0), V(0, 0, 0)).isOn(P(1, 1, 1));
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
}

TEST(GeLine3d, ClosestPointsBetweenLines)
{
    struct Case
    {
        WzGeLine3d a, b;
        double onA, onB;
    };
    // Expected parameters count in lengths of each line's own direction vector. In the second case
    // x = 5 is reached from 1 in steps of 2, giving 2, and z = 0 from 1 in steps of 4, giving
    // -0.25.
    const Case cases[] = {
        // Skew: the X axis and the line through (0, 1, 1) along Y.
        {WzGeLine3d(P(0, 0, 0), V(1, 0, 0)), WzGeLine3d(P(0, 1, 1), V(0, 1, 0)), 0.0, -1.0},
        // Skew with unnormalised directions.
        {WzGeLine3d(P(1, 0, 0), V(2, 0, 0)), WzGeLine3d(P(5, 3, 1), V(0, 0, 4)), 2.0, -0.25},
        // Parallel: this parameter 0, the other at the projection of this base point.
        {WzGeLine3d(P(1, 0, 0), V(1, 0, 0)), WzGeLine3d(P(4, 1, 0), V(2, 0, 0)), 0.0, -1.5},
        // The other line degenerate: its base point.
        {WzGeLine3d(P(0, 0, 0), V(1, 0, 0)), WzGeLine3d(P(3, 1, 0), V(0, 0, 0)), 3.0, 0.0},
    };
    for (const Case& c : cases)
    {
        WzGePointOnCurve3d onA, onB;
        c.a.getClosestPointTo(c.b, onA, onB);
        EXPECT_NEAR(onA.parameter(), c.onA, 1e-12);
        EXPECT_NEAR(onB.parameter(), c.onB, 1e-12);
        // The result refers to the caller's line by address, not to a copy, so the line has to
        // outlive it.
        EXPECT_EQ(onA.curve(), &c.a);
        EXPECT_EQ(onB.curve(), &c.b);
    }
    WzGePoint3d onOther;
    // This overload yields points instead of parameters: the one on this line is returned, the one
    // on the other line goes to the last argument.
    const WzGePoint3d onThis =
        WzGeLine3d::kXAxis.closestPointTo(WzGeLine3d(P(0, 1, 1), V(0, 1, 0)), onOther);
    EXPECT_TRUE(near(onThis, P(0, 0, 0)));
    EXPECT_TRUE(near(onOther, P(0, 0, 1)));
}

TEST(GeLine3d, GlobalAxesAreStaticAndCopiesArePooled)
{
    EXPECT_EQ(WzGeLine3d::kZAxis.type(), kLine3d);
    EXPECT_TRUE(WzGeLine3d::kYAxis.isKindOf(kLinearEnt3d));
    WzGeLine3d copy = WzGeLine3d::kXAxis;
    // If the copy shared its implementation with the global axis, a change to the copy would also
    // move the axis for its other users.
    EXPECT_NE(copy.impl(), WzGeLine3d::kXAxis.impl());
    EXPECT_TRUE(copy.isEqualTo(WzGeLine3d::kXAxis));
}

TEST(GeRay3d, ExtentAndClosestPoint)
{
    const WzGeRay3d ray(P(1, 1, 1), V(1, 0, 0));
    EXPECT_FALSE(ray.isOn(P(0, 1, 1)));
    EXPECT_TRUE(ray.isOn(P(1, 1, 1)));
    EXPECT_TRUE(ray.isOn(P(9, 1, 1)));
    WzGePoint3d start;
    ASSERT_TRUE(ray.hasStartPoint(start));
    EXPECT_TRUE(near(start, P(1, 1, 1)));
    // The foot at x = -5 lies behind the base point, so the result is clamped to the start; the
    // far side has no such limit.
    EXPECT_TRUE(near(ray.closestPointTo(P(-5, 0, 0)), P(1, 1, 1)));
    EXPECT_TRUE(near(ray.closestPointTo(P(5, 0, 0)), P(5, 1, 1)));
    WzGeInterval range;
    ray.getInterval(range);
    EXPECT_TRUE(range.isBoundedBelow());
    EXPECT_FALSE(range.isBoundedAbove());
    EXPECT_EQ(ray.type(), kRay3d);
    // A ray is no kind of line here, so a test for kLine3d does not catch it.
    EXPECT_FALSE(ray.isKindOf(kLine3d));
}

TEST(GeLinearEnt3d, ParallelAndPerpendicularTests)
{
    const WzGeLine3d x(P(0, 0, 0), V(3, 0, 0));
    // Opposite directions count as parallel, and lengths do not matter: (3, 0, 0) against (-1, 0,
    // 0).
    EXPECT_TRUE(x.isParallelTo(WzGeLineSeg3d(P(0, 5, 0), P(-1, 5, 0))));
    EXPECT_FALSE(x.isParallelTo(WzGeLineSeg3d(P(0, 0, 0), P(0, 0, 0)))); // a zero direction
    EXPECT_TRUE(x.isPerpendicularTo(WzGeRay3d(P(0, 0, 0), V(0, 0, 7))));
    WzGePoint3d crossing;
    // Parallel lines never intersect, not even when they coincide.
    EXPECT_FALSE(x.intersectWith(WzGeLine3d(P(0, 0, 0), V(1, 0, 0)), crossing));
}

// ---------------------------------------------------------------------------
// 2D

using P2 = WzGePoint2d;
using V2 = WzGeVector2d;

TEST(GeLine2d, DistanceIntervalAndAxes)
{
    const WzGeLine2d line(P2(0, 0), V2(2, 0));
    // The direction is 2 long, so the cross product 6 has to be divided by that length to give 3.
    EXPECT_DOUBLE_EQ(line.distanceTo(P2(5, 3)), 3.0);
    WzGeInterval range;
    line.getInterval(range);
    EXPECT_FALSE(range.isBoundedAbove());
    EXPECT_FALSE(range.isBoundedBelow());
    EXPECT_EQ(WzGeLine2d::kYAxis.type(), kLine2d);
    EXPECT_TRUE(WzGeLine2d::kYAxis.isKindOf(kLinearEnt2d));
    EXPECT_EQ(WzGeLine2d(P2(0, 0), V2(3, 4)).direction(), V2(0.6, 0.8));
    // Only the projection on the line counts, so y = 7 has no effect: (2.5 - 1) / 0.5 = 3.
    EXPECT_EQ(WzGeLine2d(P2(1, 1), V2(0.5, 0)).paramOf(P2(1 + 3 * 0.5, 7)), 3.0);
}

TEST(GeLineSeg2d, RangeBisectorAndExtent)
{
    WzGeLineSeg2d seg(P2(0, 0), P2(2, 0));
    EXPECT_EQ(seg.length(), 2.0);
    EXPECT_TRUE(seg.midPoint().isEqualTo(P2(1, 0)));
    WzGeLine2d bisector;
    seg.getBisector(bisector);
    EXPECT_TRUE(bisector.pointOnLine().isEqualTo(P2(1, 0)));
    // The bisector's direction is the segment's turned a quarter counterclockwise, from (1, 0) to
    // (0, 1).
    EXPECT_EQ(bisector.direction(), V2(0, 1));

    seg.setInterval(WzGeInterval(0.25, 0.75));
    EXPECT_TRUE(seg.startPoint().isEqualTo(P2(0.5, 0)));
    EXPECT_TRUE(seg.endPoint().isEqualTo(P2(1.5, 0)));
    EXPECT_EQ(seg.length(), 1.0);
    // x = 1.8 is parameter 0.9, inside 0 to 1 but beyond the stored 0.75. The 3D isOn() differs:
    // it respects the trimmed range.
    EXPECT_TRUE(seg.isOn(P2(1.8, 0)));        // tests the span 0 to 1
    EXPECT_FALSE(seg.isOnExtent(P2(1.8, 0))); // tests the stored range

    WzGeLineSeg2d rev(P2(0, 0), P2(2, 0));
    rev.reverseParam();
    EXPECT_TRUE(rev.startPoint().isEqualTo(P2(2, 0)));
    EXPECT_TRUE(rev.endPoint().isEqualTo(P2(0, 0)));
}

TEST(GeLinearEnt2d, IntersectionsAndRelations)
{
    const WzGeLineSeg2d a(P2(0, 0), P2(1, 0));
    const WzGeLineSeg2d b(P2(3, -1), P2(3, 1));
    // A start value away from the expected crossing shows whether the call writes its output. It
    // does so even when returning false, so callers must go by the return value.
    WzGePoint2d crossing(-1, -1);
    EXPECT_FALSE(a.intersectWith(b, crossing));
    EXPECT_TRUE(crossing.isEqualTo(P2(3, 0))); // written even though it lies outside a
    EXPECT_TRUE(WzGeLine2d(P2(0, 0), V2(1, 0)).intersectWith(b, crossing));

    // Parallel within the tolerance: exactly, or at an angle whose sine is below it.
    const WzGeLine2d x(P2(0, 0), V2(1, 0));
    EXPECT_FALSE(x.intersectWith(WzGeLine2d(P2(0, 1), V2(5, 0)), crossing, WzGeSettings::zeroTolerance));
    // The sine of the angle is about 0.05, below 0.1, so the lines count as parallel. With the
    // default tolerance they cross, far out at x = -20.
    EXPECT_FALSE(x.intersectWith(WzGeLine2d(P2(0, 1), V2(1, 0.05)), crossing, WzGeTolerance(0.1, 0.1)));
    EXPECT_TRUE(x.intersectWith(WzGeLine2d(P2(0, 1), V2(1, 0.05)), crossing));

    EXPECT_TRUE(x.isPerpendicularTo(WzGeLine2d(P2(4, 4), V2(0, -3))));
    EXPECT_TRUE(x.isColinearTo(WzGeLine2d(P2(7, 0), V2(-2, 0))));
    EXPECT_FALSE(x.isColinearTo(WzGeLine2d(P2(7, 1), V2(-2, 0))));

    // A zero direction degenerates the point test to a point comparison.
    EXPECT_TRUE(WzGeLine2d(P2(1, 1), V2(0, 0)).isOn(P2(1, 1)));
    EXPECT_FALSE(WzGeLine2d(P2(1, 1), V2(0, 0)).isOn(P2(1, 2)));
    ScopedReturningHandler handler;
    // Unlike isOn() above, the parallel test has no meaning for a zero direction and reports an
    // error.
    x.isParallelTo(WzGeLine2d(P2(1, 1), V2(0, 0)));
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
}
} // namespace linear_ent_test
