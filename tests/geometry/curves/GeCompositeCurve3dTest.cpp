// The 3D composite curve: a chain of curves parameterised by arc length.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxObject.h"
#include "support/WzTestSupport.h"

namespace composite_curve_3d_test
{
using P = WzGePoint3d;
using V = WzGeVector3d;
using Shared = WzSharedPtr<WzGeCurve3d>;
using List = WzArray<Shared>;

void expectNear(const P& a, const P& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

Shared segment(const P& a, const P& b)
{
    return Shared(new WzGeLineSeg3d(a, b));
}

// A polygon through the points (closed when the last equals the first).
List chainThrough(std::initializer_list<P> points)
{
    List list;
    const P* prev = nullptr;
    for (const P& p : points)
    {
        if (prev)
            list.append(segment(*prev, p));
        prev = &p;
    }
    return list;
}

using wztest::thrownCode;

TEST(GeCompositeCurve3d, DefaultIsTheUnitSegment)
{
    const WzGeCompositeCurve3d c;
    EXPECT_EQ(c.type(), kCompositeCrv3d);
    EXPECT_TRUE(c.isKindOf(kCurve3d));
    EXPECT_NEAR(c.length(), 1.0, 1e-12);
    expectNear(c.evalPoint(0.5), P(0.5, 0, 0));
    EXPECT_NEAR(c.paramOf(P(0.25, 1, 0)), 0.25, 1e-12);
    WzGeInterval range;
    c.getInterval(range);
    EXPECT_TRUE(range.isBounded());
    EXPECT_EQ(range.lowerBound(), 0.0);
    EXPECT_NEAR(range.upperBound(), 1.0, 1e-15);
}

// Chain parameters against member and point, for a chain in a general
// direction with a zero-length member between two others and an arc at the end.
TEST(GeCompositeCurve3d, ChainParametersMapOntoMembers)
{
    const V u = V(2, -1, 2) / 3.0; // unit
    const V w = V(1, 2, 0).normal();
    const P a(1, 2, 3);
    const P b = a + u * 2.0;   // first member: length 2
    const P c = b + w * 3.0;   // third member: length 3 (the second is b to b)
    // Quarter arc of radius 1.5 starting at c, in the plane spanned by w and
    // u x w, turning away from w.
    const V n = u.crossProduct(w).normal();
    const V ref = w.crossProduct(n).normal();
    const double r = 1.5;
    const P centre = c - ref * r;
    // Zero-length members first and between two others.
    List list;
    list.append(segment(a, a));
    list.append(segment(a, b));
    list.append(segment(b, b));
    list.append(segment(b, c));
    list.append(Shared(new WzGeCircArc3d(centre, n, ref, r, 0.0, kPi / 2)));
    const WzGeCompositeCurve3d chain(list);
    const double arcLength = r * kPi / 2;
    EXPECT_NEAR(chain.length(), 5.0 + arcLength, 1e-9);

    auto arcPoint = [&](double s) {
        V radial = ref;
        radial.rotateBy(s / r, n);
        return centre + radial * r;
    };
    struct Case
    {
        double param;
        int index;
        P point;
    };
    // Member lengths measured here, so that the joints are exact.
    const double l1 = a.distanceTo(b);
    const double l3 = b.distanceTo(c);
    const double end = l1 + l3 + arcLength;
    const Case cases[] = {
        {0.0, 1, a},                 // a zero-length member takes no parameter
        {1.25, 1, a + u * 1.25},
        {l1, 1, b},                  // the joint belongs to the earlier member
        {l1 + 1e-12, 3, b},
        {l1 + 1.5, 3, b + w * 1.5},
        {l1 + l3, 3, c},
        {l1 + l3 + 0.6, 4, arcPoint(0.6)},
        {end, 4, arcPoint(arcLength)},
        {end + 5e-11, 4, arcPoint(arcLength)}, // within the end slack
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.param);
        int index = -2;
        const double local = chain.globalToLocalParam(k.param, index);
        EXPECT_EQ(index, k.index);
        expectNear(chain.evalPoint(k.param), k.point);
        EXPECT_NEAR(chain.localToGlobalParam(local, index), std::min(k.param, end), 1e-9);
        EXPECT_NEAR(chain.paramOf(k.point), std::min(k.param, end), 1e-7);
    }
    // Derivatives are those of the member's own parameter: the arc's first
    // derivative has the length of its radius.
    WzArray<V> d;
    chain.evalPoint(5.3, 1, d);
    ASSERT_EQ(d.length(), 1u);
    EXPECT_NEAR(d[0].length(), r, 1e-9);
}

TEST(GeCompositeCurve3d, TwoSegmentsAndSampling)
{
    const WzGeCompositeCurve3d chain(chainThrough({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}));
    int index = -1;
    EXPECT_NEAR(chain.globalToLocalParam(1.0, index), 1.0, 1e-12);
    EXPECT_EQ(index, 0);
    EXPECT_NEAR(chain.globalToLocalParam(1.5, index), 0.5, 1e-12);
    EXPECT_EQ(index, 1);
    EXPECT_NEAR(chain.localToGlobalParam(0.5, 1), 1.5, 1e-12);
    EXPECT_EQ(thrownCode([&] { chain.localToGlobalParam(0.5, 2); }), eInvalidIndex);

    WzArray<P> points;
    WzArray<double> params;
    chain.appendSamplePoints(0.0, 2.0, 0.01, points, &params);
    ASSERT_EQ(points.length(), 3u);
    ASSERT_EQ(params.length(), 3u);
    expectNear(points[0], P(0, 0, 0));
    expectNear(points[1], P(1, 0, 0)); // the joint once
    expectNear(points[2], P(1, 1, 0));
    EXPECT_NEAR(params[1], 1.0, 1e-12);
    EXPECT_NEAR(params[2], 2.0, 1e-12);

    // A range inside one member, and a reversed range that samples nothing.
    points.clear();
    params.clear();
    chain.appendSamplePoints(1.25, 1.75, 0.01, points, &params);
    ASSERT_EQ(points.length(), 2u);
    expectNear(points[0], P(1, 0.25, 0));
    EXPECT_NEAR(params[1], 1.75, 1e-12);
    points.clear();
    chain.appendSamplePoints(1.5, 0.5, 0.01, points, nullptr);
    EXPECT_EQ(points.length(), 0u);
}

TEST(GeCompositeCurve3d, ArcChainSamplesEachJointOnce)
{
    // Segment, arc in a tilted plane, segment: curved members give many
    // samples, and the two joints must still appear once each.
    const V n = V(1, 1, 1).normal();
    const V ref = n.perpVector().normal();
    const P centre(2, -1, 0.5);
    const WzGeCircArc3d arc(centre, n, ref, 2.0, 0.0, 2.0);
    List list;
    list.append(segment(centre + ref * 5.0, arc.startPoint()));
    list.append(Shared(new WzGeCircArc3d(arc)));
    list.append(segment(arc.endPoint(), arc.endPoint() + n * 2.0));
    const WzGeCompositeCurve3d chain(list);
    WzArray<P> points;
    WzArray<double> params;
    chain.getSamplePoints(nullptr, 1e-3, points, &params);
    ASSERT_EQ(points.length(), params.length());
    ASSERT_GT(points.length(), 10u);
    int joints = 0;
    for (unsigned i = 0; i < points.length(); ++i)
    {
        expectNear(chain.evalPoint(params[i]), points[i], 1e-9);
        if (points[i].isEqualTo(arc.startPoint()) || points[i].isEqualTo(arc.endPoint()))
            ++joints;
        if (i > 0)
        {
            EXPECT_GT(params[i], params[i - 1]);
            EXPECT_FALSE(points[i].isEqualTo(points[i - 1]));
        }
    }
    EXPECT_EQ(joints, 2);
    EXPECT_NEAR(params.last(), 3.0 + 4.0 + 2.0, 1e-9);
}

TEST(GeCompositeCurve3d, ClosedChainsWrapOpenChainsStop)
{
    const WzGeCompositeCurve3d square(chainThrough({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), P(0, 0, 0)}));
    EXPECT_TRUE(square.isClosed());
    struct Case
    {
        double param;
        P point;
    };
    const Case wrapped[] = {
        {4.5, P(0.5, 0, 0)},
        {-0.5, P(0, 0.5, 0)},
        {12.25, P(0.25, 0, 0)},
        {-400.75, P(0, 0.75, 0)},
        {8.0, P(0, 0, 0)},
    };
    for (const Case& k : wrapped)
    {
        SCOPED_TRACE(k.param);
        expectNear(square.evalPoint(k.param), k.point);
    }
    // A huge parameter still lands on the chain.
    const P far = square.evalPoint(1e300);
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y));
    EXPECT_LE(square.distanceTo(far), 1e-9);

    const WzGeCompositeCurve3d open(chainThrough({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)}));
    expectNear(open.evalPoint(2.0 + 5e-11), P(1, 1, 0));
    const double bad[] = {2.0 + 1e-9, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    for (double x : bad)
    {
        SCOPED_TRACE(x);
        EXPECT_EQ(thrownCode([&] { open.evalPoint(x); }), eInvalidInput);
        ScopedReturningHandler handler;
        int index = 7;
        open.globalToLocalParam(x, index);
        EXPECT_EQ(index, -1);
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
    }

    // A closed chain of total length 0 keeps the parameter, which then lies
    // past its end.
    const WzGeCompositeCurve3d point(chainThrough({P(3, 3, 3), P(3, 3, 3)}));
    EXPECT_TRUE(point.isClosed());
    expectNear(point.evalPoint(0.0), P(3, 3, 3));
    EXPECT_EQ(thrownCode([&] { point.evalPoint(5.0); }), eInvalidInput);
}

TEST(GeCompositeCurve3d, ReverseCopyTransformAndLists)
{
    List list = chainThrough({P(0, 0, 0), P(1, 0, 0), P(1, 1, 0)});
    WzGeCompositeCurve3d chain(list);

    // The list is shared, not copied.
    List got;
    chain.getCurveList(got);
    EXPECT_EQ(got.getPtr(), list.getPtr());
    EXPECT_EQ(got[0].get(), list[0].get());
    WzGeCompositeCurve3d other;
    other.setCurveList(list);
    other.getCurveList(got);
    EXPECT_EQ(got.getPtr(), list.getPtr());

    // A copy holds copies of the members.
    const std::unique_ptr<WzGeEntity3d> copy(chain.copy());
    EXPECT_TRUE(copy->isEqualTo(chain));
    const WzGeCompositeCurve3d copiedChain(chain);
    List copied;
    copiedChain.getCurveList(copied);
    ASSERT_EQ(copied.length(), 2u);
    EXPECT_NE(copied[0].get(), list[0].get());
    EXPECT_NE(copied[1].get(), list[1].get());

    chain.reverseParam();
    expectNear(chain.evalPoint(0.0), P(1, 1, 0));
    expectNear(chain.evalPoint(0.5), P(1, 0.5, 0));
    expectNear(chain.evalPoint(2.0), P(0, 0, 0));
    chain.getCurveList(got);
    EXPECT_EQ(got[0].get(), list[1].get());
    EXPECT_FALSE(copy->isEqualTo(chain));

    // Transforming moves the members (shared with the list) and the lengths.
    chain.transformBy(WzGeMatrix3d().setToScaling(2.0, P(0, 0, 0)));
    EXPECT_NEAR(chain.length(), 4.0, 1e-12);
    expectNear(chain.evalPoint(1.0), P(2, 1, 0));
    P start;
    ASSERT_TRUE(list[1]->hasStartPoint(start));
    expectNear(start, P(2, 2, 0));

    // Copies of given curves.
    const WzGeLineSeg3d s1(P(0, 0, 0), P(0, 0, 3));
    const WzGeCircArc3d s2(P(0, 1, 3), V(-1, 0, 0), V(0, -1, 0), 1.0, 0.0, kPi);
    const WzGeCurve3d* given[] = {&s1, &s2};
    other.setCurveList(given, 2);
    EXPECT_NEAR(other.length(), 3.0 + kPi, 1e-9);
    other.getCurveList(got);
    EXPECT_NE(got[0].get(), &s1);
    expectNear(other.evalPoint(3.0 + kPi / 2), P(0, 1, 4));
}

TEST(GeCompositeCurve3d, BadListsAreRefused)
{
    List withNull = chainThrough({P(0, 0, 0), P(1, 0, 0)});
    withNull.append(Shared());
    EXPECT_EQ(thrownCode([&] { WzGeCompositeCurve3d c(withNull); }), eInvalidInput);

    ScopedReturningHandler handler;
    WzGeCompositeCurve3d chain(chainThrough({P(0, 0, 0), P(2, 0, 0)}));
    chain.setCurveList(withNull);
    const WzGeCurve3d* none[] = {nullptr};
    chain.setCurveList(none, 1);
    chain.setCurveList(none, -1);
    // An unbounded member cannot be measured.
    List unbounded;
    unbounded.append(Shared(new WzGeLine3d(P(0, 0, 0), V(1, 0, 0))));
    chain.setCurveList(unbounded);
    // A chain that holds itself, directly or through another chain.
    List self;
    self.append(Shared(new WzGeCompositeCurve3d(chain)));
    WzGeCompositeCurve3d* inner = static_cast<WzGeCompositeCurve3d*>(self[0].get());
    List outer;
    outer.append(Shared(new WzGeCompositeCurve3d(self)));
    inner->setCurveList(outer);
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{eInvalidInput, eInvalidInput, eInvalidInput, eInvalidInput,
                                                       eInvalidInput}));
    // The refusals changed nothing but the unbounded list, which holds a
    // member of length 0.
    EXPECT_NEAR(inner->length(), 0.0, 1e-12);

    // An empty chain: no end points; evaluation reports 5.
    ScopedReturningHandler::codes().clear();
    const WzGeCompositeCurve3d empty{List()};
    P p;
    EXPECT_FALSE(empty.hasStartPoint(p));
    EXPECT_FALSE(empty.hasEndPoint(p));
    expectNear(empty.evalPoint(0.0), P(0, 0, 0));
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
}
// A curve held twice by a chain, or by a chain and a chain nested in it, is
// one curve: a transformation moves it once and a reversal turns it once.
TEST(GeCompositeCurve3d, SharedMembersMoveAndTurnOnce)
{
    const P a(1, -2, 0.5);
    const P b = a + V(2, 3, -6) / 7.0 * 3.5; // a segment of length 3.5
    const V shift(0.25, 4, -1);
    const WzGeMatrix3d move = WzGeMatrix3d::translation(shift);
    const WzGeMatrix3d grow = WzGeMatrix3d().setToScaling(2.0, a);

    // The same segment twice: out and out again.
    Shared s = segment(a, b);
    List twice;
    twice.append(s);
    twice.append(s);
    WzGeCompositeCurve3d chain(twice);
    chain.transformBy(move);
    expectNear(chain.evalPoint(0.0), a + shift);
    expectNear(chain.evalPoint(3.5), b + shift);
    chain.transformBy(WzGeMatrix3d::translation(-shift)).transformBy(grow);
    EXPECT_NEAR(chain.length(), 14.0, 1e-12);
    expectNear(chain.evalPoint(7.0), a + (b - a) * 2.0);
    chain.reverseParam();
    expectNear(chain.evalPoint(0.0), a + (b - a) * 2.0);
    expectNear(chain.evalPoint(1.0), a + (b - a) * (2.0 - 1.0 / 3.5));

    // A segment held by the chain and by a chain nested in it.
    Shared t = segment(a, b);
    List innerList;
    innerList.append(t);
    Shared inner(new WzGeCompositeCurve3d(innerList));
    List outerList;
    outerList.append(t);
    outerList.append(inner);
    WzGeCompositeCurve3d outer(outerList);
    outer.transformBy(grow);
    EXPECT_NEAR(outer.length(), 14.0, 1e-12);
    EXPECT_NEAR(inner->length(), 7.0, 1e-12);
    expectNear(outer.evalPoint(1.0), a + (b - a) * (1.0 / 3.5));
    outer.reverseParam();
    expectNear(outer.evalPoint(0.0), a + (b - a) * 2.0);
    expectNear(inner->evalPoint(0.0), a + (b - a) * 2.0);
    EXPECT_NEAR(outer.length(), 14.0, 1e-12);
}
// A point that is not finite has no nearest member: reported, not answered
// with the start of the chain as if it were nearest there.
TEST(GeCompositeCurve3d, ParamOfAPointThatIsNotFiniteIsReported)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    const WzGeCompositeCurve3d chain(chainThrough({P(1, 2, 3), P(4, 2, 3), P(4, 5, 3)}));
    EXPECT_NEAR(chain.paramOf(P(4.5, 3, 3)), 4.0, 1e-12);
    for (const P& bad : {P(nan, 0, 0), P(0, inf, 0), P(0, 0, -inf)})
    {
        EXPECT_EQ(thrownCode([&] { chain.paramOf(bad); }), eInvalidInput);
        ScopedReturningHandler handler;
        EXPECT_EQ(chain.paramOf(bad), 0.0);
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
    }
}
// A sub-range is stored only with finite bounds in order: anything else
// would give the chain a length that is not a number, infinite or negative.
TEST(GeCompositeCurve3d, SetIntervalRefusesBoundsThatMeasureNothing)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    WzGeCompositeCurve3d chain(chainThrough({P(1, 2, 3), P(4, 2, 3), P(4, 5, 3), P(1, 5, 3)}));
    WzGeInterval part;
    part.set(1.5, 7.25);
    EXPECT_TRUE(chain.setInterval(part));
    const std::pair<double, double> bad[] = {{nan, 3.0}, {0.0, nan}, {0.0, inf}, {-inf, 2.0}, {5.0, 2.0}};
    for (const auto& [lower, upper] : bad)
    {
        SCOPED_TRACE(lower);
        SCOPED_TRACE(upper);
        WzGeInterval interval;
        interval.set(lower, upper);
        EXPECT_FALSE(chain.setInterval(interval));
        WzGeInterval kept;
        chain.getInterval(kept);
        EXPECT_EQ(kept.lowerBound(), 1.5);
        EXPECT_EQ(kept.upperBound(), 7.25);
        EXPECT_NEAR(chain.length(), 5.75, 1e-12);
    }
}
} // namespace composite_curve_3d_test
