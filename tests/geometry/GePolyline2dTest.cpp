/*
 * Exercises open polylines and closable segment chains whose segments are straight or bulged into
 * arcs, with arc length as the parameter. Most cases build a shape with fill, read its length
 * through upper, then check evaluation, inverse lookup, sampling, trimming, area or copying
 * against hand-computed values. Errors are seen in two ways: thrownCode captures the code of a
 * thrown error, while a ScopedReturningHandler lets the call go on so that its fallback result can
 * be checked. That handler stays installed to the end of its scope, so throwing checks have to
 * come before it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "GeTestSupport.h"
#include "geometry/curves/WzGeCircArc2dImpl.h"
#include "geometry/base/WzGeInterval.h"
#include "geometry/base/WzGeMatrix2d.h"
#include "geometry/curves/WzGePolyline2dImpl.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace ge_polyline2d_tests
{
void expectPoint(const WzGePoint2d& p, double x, double y, double tol = 1e-12)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
}

using wztest::thrownCode;

// Appends to whatever the object already holds, so it expects a fresh one. The bulge list may be
// left out or be shorter than the vertex list.
template <class T>
void fill(T& impl, std::initializer_list<WzGePoint2d> pts, std::initializer_list<double> bulges = {})
{
    for (const WzGePoint2d& p : pts)
        impl.vertices().append(p);
    for (double b : bulges)
        impl.bulges().append(b);
}

// Besides returning the length, this checks on each call that the interval starts at exactly 0, so
// tests that use it cover the lower bound too.
double upper(const WzGePolyline2dImpl& p)
{
    WzGeInterval i;
    p.getInterval(i);
    EXPECT_EQ(i.lowerBound(), 0.0);
    return i.upperBound();
}

TEST(GePolyline2d, StraightSegments)
{
    WzGePolyline2dImpl p;
    fill(p, {{0, 0}, {1, 0}, {1, 1}});
    EXPECT_EQ(upper(p), 2.0);
    // The first segment uses up 1 of the 1.5, leaving 0.5 to go up from (1, 0).
    expectPoint(p.evalPoint(1.5), 1, 0.5);
    EXPECT_EQ(p.paramOf(WzGePoint2d(1, 0), WzGeTolerance()), 1.0); // the earlier segment
    EXPECT_NEAR(p.paramOf(WzGePoint2d(1, 0.25), WzGeTolerance()), 1.25, 1e-15);
    EXPECT_FALSE(p.isClosed(WzGeTolerance()));
    // Beyond the end of an open curve, and a point off the curve.
    EXPECT_EQ(thrownCode([&] { p.evalPoint(2.5); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p.evalPoint(-0.5); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { p.paramOf(WzGePoint2d(5, 5), WzGeTolerance()); }), eInvalidInput);
    // From here errors are recorded instead of thrown, so the same bad inputs now show their
    // fallback: both end up at the end of the curve, (1, 1) or parameter 2.
    ScopedReturningHandler handler;
    expectPoint(p.evalPoint(2.5), 1, 1);
    EXPECT_EQ(p.paramOf(WzGePoint2d(5, 5), WzGeTolerance()), 2.0);
}

TEST(GePolyline2d, BulgedSegmentLengthAndPoints)
{
    WzGePolyline2dImpl p;
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means an angle of pi. Over a
    // chord of 1 the radius is 0.5 and the arc length pi / 2; the second segment adds a straight
    // 1.
    fill(p, {{0, 0}, {1, 0}, {1, 1}}, {1, 0});
    EXPECT_NEAR(upper(p), kPi / 2 + 1, 1e-12);
    // Bulge 1 from (0, 0) to (1, 0) is a counter-clockwise half circle: below the chord.
    expectPoint(p.evalPoint(kPi / 4), 0.5, -0.5);
    EXPECT_NEAR(p.paramOf(WzGePoint2d(0.5, -0.5), WzGeTolerance()), kPi / 4, 1e-12);
    // The whole arc comes first, pi / 2, then half of the straight segment.
    EXPECT_NEAR(p.paramOf(WzGePoint2d(1, 0.5), WzGeTolerance()), kPi / 2 + 0.5, 1e-12);
    // Negative bulge: the other side.
    WzGePolyline2dImpl q;
    fill(q, {{0, 0}, {1, 0}}, {-1});
    expectPoint(q.evalPoint(kPi / 4), 0.5, 0.5);
}

// Polylines that start with a bulge: the start vertex lies on the first arc, so
// the start parameter is 0 and the end parameter the length, in any direction.
TEST(GePolyline2d, BulgedStartHasParameterZero)
{
    for (int i = 0; i < 40; ++i)
    {
        // Forty steps of 0.157 go once round the circle, so the first chord points in practically
        // every direction.
        const double dir = 0.1 + i * 0.157;
        const WzGePoint2d a(0.25 * i, -0.5);
        const WzGePoint2d b = a + WzGeVector2d(std::cos(dir), std::sin(dir)) * (0.3 + 0.1 * i);
        const WzGePoint2d c = b + WzGeVector2d(-std::sin(dir), std::cos(dir));
        WzGePolyline2dImpl p;
        // Odd and even passes bend the first arc to opposite sides. The even values run from -0.45
        // up to -0.07 and never reach 0, so the first segment is an arc in every pass.
        fill(p, {a, b, c}, {(i % 2 ? 0.3 : -0.45) + 0.01 * i, 0.2});
        // The -1 values can't be valid parameters, so a call that throws before assigning is
        // noticed below as well.
        double s = -1, e = -1;
        EXPECT_EQ(thrownCode([&] { s = p.startParam(); e = p.endParam(); }), WzResult(0)) << i;
        // Exact on purpose: the start must not come back as a tiny positive value or as a full
        // turn of the first arc.
        EXPECT_EQ(s, 0.0) << i;
        EXPECT_NEAR(e, upper(p), 1e-12) << i;
    }
}

TEST(GePolyline2d, ClosedChainRepeatsByPeriod)
{
    WzGeSegmentChain2dImpl chain;
    fill(chain, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    chain.setClosed(true);
    // Closing adds the segment from (0, 1) back to (0, 0), raising the length from 3 to 4.
    // Parameter 4.5 then wraps to 0.5, and 3.5 lies on the closing segment.
    EXPECT_EQ(upper(chain), 4.0);
    expectPoint(chain.evalPoint(4.5), 0.5, 0);
    expectPoint(chain.evalPoint(3.5), 0, 0.5);
    // Far beyond the length: one reduction, no loop.
    expectPoint(chain.evalPoint(4e9 + 0.25), 0.25, 0, 1e-6);
    // Without the closing segment the length is 3 again, so 4.5 is an error; with the returning
    // handler it yields the last vertex.
    chain.setClosed(false);
    EXPECT_EQ(thrownCode([&] { chain.evalPoint(4.5); }), eInvalidInput);
    ScopedReturningHandler handler;
    expectPoint(chain.evalPoint(4.5), 0, 1);
}

TEST(GePolyline2d, EmptyPolyline)
{
    WzGePolyline2dImpl p;
    // With no vertices the polyline counts as closed, and the has-point queries answer false, but
    // anything that must fetch a vertex throws an index error.
    EXPECT_TRUE(p.isClosed(WzGeTolerance()));
    WzGePoint2d pt;
    EXPECT_FALSE(p.hasStartPoint(pt));
    EXPECT_FALSE(p.hasEndPoint(pt));
    EXPECT_EQ(p.startParam(), 0.0);
    EXPECT_EQ(p.endParam(), 0.0);
    EXPECT_THROW(p.endPoint(), WzError_InvalidIndex);
    EXPECT_THROW(p.startPoint(), WzError_InvalidIndex);
    EXPECT_THROW(p.evalPoint(0.0), WzError_InvalidIndex);
    EXPECT_THROW(p.paramOf(WzGePoint2d(), WzGeTolerance()), WzError_InvalidIndex);
    EXPECT_THROW(p.fitPointAt(0), WzError_InvalidIndex);
    WzArray<WzGePoint2d> pts;
    // Equal parameters 0, 0 ask for the whole curve, which here is no points and no error.
    p.getSamplePoints(0, 0, 0.01, pts, nullptr);
    EXPECT_TRUE(pts.isEmpty());
    // The setter reports eInvalidInput through the error handler, unlike the getter above, which
    // throws an index error.
    EXPECT_EQ(thrownCode([&] { p.setFitPointAt(0, WzGePoint2d()); }), eInvalidInput);
}

TEST(GePolyline2d, AreaOfSquaresAndBulges)
{
    WzGeSegmentChain2dImpl square;
    fill(square, {{0, 0}, {1, 0}, {1, 1}, {0, 1}});
    square.setClosed(true);
    double a = 0;
    // Equal parameters stand for the whole closed outline wherever they lie, so 0.7, 0.7 gives the
    // full square.
    EXPECT_TRUE(square.area(0.7, 0.7, a, WzGeTolerance()));
    EXPECT_NEAR(a, 1, 1e-15);
    WzGeSegmentChain2dImpl reversed;
    fill(reversed, {{0, 1}, {1, 1}, {1, 0}, {0, 0}});
    reversed.setClosed(true);
    // This square runs clockwise, yet the area is still +1: the member function drops the sign,
    // while bulgedPolygonArea below keeps it.
    EXPECT_TRUE(reversed.area(0, 0, a, WzGeTolerance()));
    EXPECT_NEAR(a, 1, 1e-15);
    // A circle of two half-circle bulges.
    WzArray<WzGePoint2d> v;
    v.append(WzGePoint2d(-1, 0));
    v.append(WzGePoint2d(1, 0));
    WzArray<double> b;
    b.append(1);
    b.append(1);
    // The two chords enclose nothing, so the area comes from the bulges alone: two half discs of
    // radius 1, pi / 2 each. Clockwise bulges turn the sign.
    EXPECT_NEAR(bulgedPolygonArea(v, b), kPi, 1e-12);
    b.setAt(0, -1);
    b.setAt(1, -1);
    EXPECT_NEAR(bulgedPolygonArea(v, b), -kPi, 1e-12);
}

TEST(GePolyline2d, TrimmingKeepsArcsExact)
{
    WzArray<WzGePoint2d> v;
    WzArray<double> b;
    // A sideways U: straight along the bottom, a half circle of radius 1 from (2, 0) to (2, 2)
    // reaching x = 3, then straight back along the top.
    for (const WzGePoint2d& p : {WzGePoint2d(0, 0), WzGePoint2d(2, 0), WzGePoint2d(2, 2), WzGePoint2d(0, 2)})
        v.append(p);
    for (double x : {0.0, 1.0, 0.0})
        b.append(x);
    WzArray<double> lengths;
    bulgedPolylineLengths(v, b, lengths);
    // One running total per segment: 2, 2 + pi and 4 + pi. The open shape has no entry for a
    // closing segment.
    ASSERT_EQ(lengths.length(), 3u);
    EXPECT_NEAR(lengths[1], 2 + kPi, 1e-12);
    WzArray<WzGePoint2d> ov;
    WzArray<double> ob;
    // From the middle of the straight start into the middle of the half circle.
    ASSERT_TRUE(trimBulgedPolyline(v, b, 1.0, 2 + kPi / 2, ov, ob));
    ASSERT_EQ(ov.length(), 3u);
    expectPoint(ov[0], 1, 0);
    expectPoint(ov[1], 2, 0);
    expectPoint(ov[2], 3, 1);
    ASSERT_EQ(ob.length(), 3u);
    EXPECT_EQ(ob[0], 0.0);
    EXPECT_NEAR(ob[1], std::tan(kPi / 8), 1e-12); // a quarter circle
    // Inside one arc.
    ASSERT_TRUE(trimBulgedPolyline(v, b, 2 + kPi / 4, 2 + 3 * kPi / 4, ov, ob));
    // The output arrays still held three entries from the last call, so a length of 2 also shows
    // that they are replaced, not appended to.
    ASSERT_EQ(ov.length(), 2u);
    ASSERT_EQ(ob.length(), 2u);
    EXPECT_NEAR(ob[0], std::tan(kPi / 8), 1e-12);
    // Straight only: no bulges.
    ASSERT_TRUE(trimBulgedPolyline(v, b, 0.5, 1.5, ov, ob));
    EXPECT_TRUE(ob.isEmpty());
    // A negative start, a reversed range and a range beyond the length of about 7.14 are all
    // refused.
    EXPECT_FALSE(trimBulgedPolyline(v, b, -1, 1, ov, ob));
    EXPECT_FALSE(trimBulgedPolyline(v, b, 2, 1, ov, ob));
    EXPECT_FALSE(trimBulgedPolyline(v, b, 100, 200, ov, ob));
    // Area of a trimmed part closed by its chord: the half circle alone.
    WzGePolyline2dImpl p;
    p.vertices() = v;
    p.bulges() = b;
    double a = 0;
    // Parameters 2 and 2 + pi are the ends of the half circle, whose chord is the line x = 2.
    ASSERT_TRUE(p.area(2, 2 + kPi, a, WzGeTolerance()));
    EXPECT_NEAR(a, kPi / 2, 1e-12);
}

TEST(GePolyline2d, SamplingWholeAndParts)
{
    WzGePolyline2dImpl p;
    fill(p, {{0, 0}, {2, 0}, {2, 2}}, {0, 1});
    WzArray<WzGePoint2d> pts;
    WzArray<double> params;
    p.getSamplePoints(0, 0, 0.01, pts, &params);
    ASSERT_EQ(pts.length(), params.length());
    expectPoint(pts.first(), 0, 0);
    expectPoint(pts.last(), 2, 2);
    EXPECT_NEAR(params.last(), 2 + kPi, 1e-12);
    for (std::uint32_t i = 1; i < params.length(); ++i)
    {
        // Strictly rising parameters also prove that the vertex shared by two segments is sampled
        // once, not twice.
        EXPECT_GT(params[i], params[i - 1]);
        EXPECT_TRUE(p.evalPoint(params[i]).isEqualTo(pts[i], WzGeTolerance(1e-9, 1e-9))) << i;
    }
    // A part across both segments.
    p.getSamplePoints(1, 2 + kPi / 2, 0.01, pts, &params);
    expectPoint(pts.first(), 1, 0);
    expectPoint(pts.last(), 3, 1, 1e-12);
    EXPECT_NEAR(params.first(), 1, 1e-15);
    EXPECT_NEAR(params.last(), 2 + kPi / 2, 1e-12);
    // Outside the interval or reversed: nothing.
    p.getSamplePoints(1, 100, 0.01, pts, &params);
    EXPECT_TRUE(pts.isEmpty());
    p.getSamplePoints(2, 1, 0.01, pts, &params);
    EXPECT_TRUE(pts.isEmpty());
    // A closed chain ends on its first point.
    WzGeSegmentChain2dImpl chain;
    // The third bulge belongs to the closing segment, so it matters only once the chain is closed.
    fill(chain, {{0, 0}, {1, 0}, {1, 1}}, {0, 0, 0.5});
    chain.setClosed(true);
    chain.getSamplePoints(0, 0, 0.01, pts, nullptr);
    expectPoint(pts.last(), 0, 0);
    // Three vertices plus the repeated first make four; more than that means the closing arc was
    // really subdivided.
    EXPECT_GT(pts.length(), 4u);
}

TEST(GePolyline2d, TransformEqualityAndChains)
{
    WzGePolyline2dImpl p;
    fill(p, {{0, 0}, {1, 0}, {1, 1}}, {0.5, -0.25});
    WzGePolyline2dImpl shared(p);
    WzGeMatrix2d mirror;
    mirror(1, 1) = -1;
    p.transformBy(mirror);
    // A mirror reverses the turning sense, so each bulge changes sign; the rotation further down
    // leaves them alone.
    EXPECT_EQ(p.bulges()[0], -0.5);
    EXPECT_EQ(p.bulges()[1], 0.25);
    expectPoint(p.vertices()[2], 1, -1);
    // The copy shared the arrays and kept its own values.
    EXPECT_EQ(shared.bulges()[0], 0.5);
    expectPoint(shared.vertices()[2], 1, 1);
    WzGePolyline2dImpl rotated(shared);
    rotated.transformBy(WzGeMatrix2d().setToRotation(1.0, WzGePoint2d(0, 0)));
    EXPECT_EQ(rotated.bulges()[0], 0.5);

    WzGePolyline2dImpl noBulges;
    fill(noBulges, {{0, 0}, {1, 0}, {1, 1}});
    WzGePolyline2dImpl zeroBulges;
    fill(zeroBulges, {{0, 0}, {1, 0}, {1, 1}}, {0, 0});
    // Both draw the same line, but equality compares the stored arrays, and no bulges is not the
    // same as two zeros.
    EXPECT_FALSE(noBulges.isEqualTo(zeroBulges, WzGeTolerance()));
    WzGePolyline2dImpl same(noBulges);
    EXPECT_TRUE(noBulges.isEqualTo(same, WzGeTolerance()));

    WzGeSegmentChain2dImpl chain(zeroBulges);
    EXPECT_FALSE(hasBulges(chain));
    EXPECT_EQ(chain.type(), WzGeSegmentChain2dImpl::kKind);
    EXPECT_TRUE(chain.isKindOf(kPolyline2d));
    EXPECT_TRUE(chain.isKindOf(kSplineEnt2d));
    EXPECT_FALSE(chain.isEqualTo(zeroBulges, WzGeTolerance()));
    chain.setClosed(true);
    // The caller owns the returned object, hence the delete below.
    WzGeEntity2dImpl* copy = chain.copy();
    EXPECT_TRUE(copy->isEqualTo(chain, WzGeTolerance()));
    // Changing only the closed flag is enough to make the two unequal.
    static_cast<WzGeSegmentChain2dImpl*>(copy)->setClosed(false);
    EXPECT_FALSE(copy->isEqualTo(chain, WzGeTolerance()));
    delete copy;
    // Even a bulge of 1e-9 counts, while the stored zeros above did not.
    chain.bulges().setAt(1, 1e-9);
    EXPECT_TRUE(hasBulges(chain));
}

TEST(GePolyline2d, FromCurveAndFitPoints)
{
    WzGeCircArc2dImpl arc(WzGePoint2d(1, 0), WzGePoint2d(-1, 0), 1, false);
    WzGePolyline2dImpl p(arc, 0.01);
    // The curve constructor replaces the half circle with straight samples no further from it than
    // 0.01, which takes more than five points.
    EXPECT_GT(p.numFitPoints(), 5);
    expectPoint(p.fitPointAt(0), 1, 0);
    expectPoint(p.fitPointAt(p.numFitPoints() - 1), -1, 0);
    p.setFitPointAt(0, WzGePoint2d(5, 5));
    expectPoint(p.startPoint(), 5, 5);
    EXPECT_EQ(thrownCode([&] { p.setFitPointAt(-1, WzGePoint2d()); }), eInvalidInput);
    EXPECT_THROW(p.fitPointAt(p.numFitPoints()), WzError_InvalidIndex);
}

TEST(GePolyline2d, CoincidentClosingVertexWithBulge)
{
    // The closing segment of a polyline whose ends coincide is empty; a bulge
    // stored for it does not make evaluation fail.
    WzGePolyline2dImpl p;
    fill(p, {{0, 0}, {1, 0}, {0, 0}}, {0, 0, 0.5});
    EXPECT_EQ(upper(p), 2.0);
    expectPoint(p.evalPoint(1.5), 0.5, 0);
    // The ends coincide, so the polyline counts as closed with period 2: parameter 2.5 wraps to
    // 0.5, where an open one would report an error.
    expectPoint(p.evalPoint(2.5), 0.5, 0);
}
} // namespace ge_polyline2d_tests
