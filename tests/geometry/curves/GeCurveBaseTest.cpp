// The curve bases' general algorithms, run on small test curves that provide
// only the primitives (interval, evaluation, end points).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/GeTestSupport.h"
#include "geometry/curves/WzGeCurve2dImpl.h"
#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"
#include "runtime/text/WzString.h"

namespace curve_base_test
{
// A circle arc of radius r about the origin in the XY plane over [a, b]; the
// interval is unbounded when `bounded` is false.
class TestArc : public WzGeCurve3dImpl
{
public:
    // Angles are in radians and serve directly as parameters, so on a unit circle arc length
    // equals parameter difference. The end points come from a and b even when the interval is
    // reported as unbounded.
    TestArc(double r, double a, double b) : m_r(r), m_a(a), m_b(b) {}

    void getInterval(WzGeInterval& interval) const override
    {
        if (bounded)
            interval.set(m_a, m_b);
        else
            interval.set();
    }
    WzGePoint3d evalPoint(double t, int count, WzArray<WzGeVector3d>& derivs) const override
    {
        if (count > 0)
        {
            // With count 0 the array is left untouched; otherwise it receives the first
            // derivative, whatever count asks for.
            derivs.clear();
            derivs.append(WzGeVector3d(-m_r * std::sin(t), m_r * std::cos(t), 0.0));
        }
        return WzGePoint3d(m_r * std::cos(t), m_r * std::sin(t), 0.0);
    }
    using WzGeCurve3dImpl::evalPoint;
    bool hasStartPoint(WzGePoint3d& p) const override
    {
        p = evalPoint(m_a);
        return true;
    }
    bool hasEndPoint(WzGePoint3d& p) const override
    {
        p = evalPoint(m_b);
        return true;
    }
    double paramOf(const WzGePoint3d& p, const WzGeTolerance&) const override
    {
        // atan2 yields an angle in (-pi, pi], and one turn is added when it falls before the
        // start. With a = 0, the point (0, -2) gives -pi/2 and becomes 3 pi/2. The end of a full
        // circle maps back to 0, not to 2 pi.
        double t = std::atan2(p.y, p.x);
        if (t < m_a)
            t += 2 * kPi;
        return t;
    }
    // The fixed slack absorbs rounding in the angle; the tolerance argument has no effect.
    bool isOn(double t, const WzGeTolerance&) const override { return t >= m_a - 1e-12 && t <= m_b + 1e-12; }
    using WzGeCurve3dImpl::isOn;

    bool bounded = true;

private:
    double m_r, m_a, m_b;
};

// A curve that never becomes flat: a fast wiggle along a unit segment.
class Wiggle : public WzGeCurve3dImpl
{
public:
    void getInterval(WzGeInterval& interval) const override { interval.set(0.0, 1.0); }
    WzGePoint3d evalPoint(double t, int, WzArray<WzGeVector3d>&) const override
    {
        // About 1.6 million waves of height 0.5 fit into [0, 1], so coarse spans stay far from
        // their chords.
        return WzGePoint3d(t, 0.5 * std::sin(1e7 * t), 0.0);
    }
    using WzGeCurve3dImpl::evalPoint;
};

// A curve whose points are not finite beyond the middle of its interval.
class Broken : public WzGeCurve3dImpl
{
public:
    void getInterval(WzGeInterval& interval) const override { interval.set(0.0, 1.0); }
    WzGePoint3d evalPoint(double t, int, WzArray<WzGeVector3d>&) const override
    {
        // The comparison is strict: t = 0.5 is still finite, while the end point at t = 1 is not.
        return WzGePoint3d(t, t > 0.5 ? std::numeric_limits<double>::quiet_NaN() : 0.0, 0.0);
    }
    using WzGeCurve3dImpl::evalPoint;
};

// Largest distance between the chord of each span and the arc above it.
double maxSagitta(const WzArray<double>& params, double r)
{
    double worst = 0.0;
    // A span of angle d on radius r rises r (1 - cos(d / 2)) above its chord. For r = 1 and 128
    // spans that is about 0.0003.
    for (unsigned i = 1; i < params.length(); ++i)
        worst = std::max(worst, r * (1.0 - std::cos((params.asArrayPtr()[i] - params.asArrayPtr()[i - 1]) / 2)));
    return worst;
}

TEST(GeCurveBase, AdaptiveSamplingMeetsTheChordDeviationWithoutOversampling)
{
    struct Case
    {
        double r, approximation;
        unsigned expectedPoints; // uniform halving of a full circle
    };
    // 1 - cos(pi / 2^k) <= approximation / r decides the depth k.
    const Case cases[] = {{1.0, 1e-3, 129}, {1.0, 1e-2, 33}, {100.0, 1e-3, 1025}, {1.0, 1.0, 3}};
    for (const Case& c : cases)
    {
        const TestArc circle(c.r, 0.0, 2 * kPi);
        WzArray<WzGePoint3d> points;
        WzArray<double> params;
        circle.getSamplePoints(nullptr, c.approximation, points, &params);
        ASSERT_EQ(points.length(), params.length());
        // For r = 1 and 1e-3, 64 spans deviate by about 0.0012, which is too much, and 128 by
        // 0.0003, hence 129 points. The last case accepts two spans, because a half circle rises
        // exactly 1 above its chord.
        EXPECT_EQ(points.length(), c.expectedPoints) << c.r << " " << c.approximation;
        EXPECT_LE(maxSagitta(params, c.r), c.approximation);
        // Ends sampled, parameters increasing.
        EXPECT_EQ(params.asArrayPtr()[0], 0.0);
        // Exact equality is intended: the last parameter has to be the interval bound itself, free
        // of accumulated rounding.
        EXPECT_EQ(params.asArrayPtr()[params.length() - 1], 2 * kPi);
        for (unsigned i = 1; i < params.length(); ++i)
            EXPECT_LT(params.asArrayPtr()[i - 1], params.asArrayPtr()[i]);
    }
}

TEST(GeCurveBase, ApproximationZeroStopsAtTheFloorRelativeToTheCurveSize)
{
    for (double r : {1.0, 1e6, 1e-6})
    {
        const TestArc circle(r, 0.0, 2 * kPi);
        WzArray<WzGePoint3d> points;
        WzArray<double> params;
        // An approximation of 0 can never be met on a circle, so something else must stop the
        // halving. The result is 2^14 spans for each of the three radii.
        circle.getSamplePoints(nullptr, 0.0, points, &params);
        // The same relative fineness at every scale, far below the cap.
        EXPECT_EQ(points.length(), 16385u) << r;
        EXPECT_LE(maxSagitta(params, r), 2.8 * r * kWzGeSampleRelativeFloor);
        // A regular polygon with 16384 sides falls short of the circumference by about 4e-8 r,
        // which fits within the bound.
        EXPECT_NEAR(circle.length(WzGeSettings::defaultTolerance), 2 * kPi * r, 1e-7 * r);
    }
}

TEST(GeCurveBase, SamplingNeverExceedsTheCap)
{
    const Wiggle wiggle;
    WzArray<WzGePoint3d> points;
    wiggle.getSamplePoints(nullptr, 0.0, points, nullptr);
    EXPECT_EQ(points.length(), kWzGeMaxSamplesPerCurve);

    ScopedReturningHandler handler;
    // One sample more than the cap is an error, not a request to be cut down. points still holds
    // the samples of the first call, so the zero length also shows that a refused call empties its
    // output.
    wiggle.getSamplePoints(static_cast<int>(kWzGeMaxSamplesPerCurve) + 1, points);
    EXPECT_EQ(points.length(), 0u);
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
}

TEST(GeCurveBase, NonFiniteGeometryIsRefused)
{
    const Broken broken;
    const TestArc circle(1.0, 0.0, 1.0);
    WzArray<WzGePoint3d> points;
    // No returning handler is installed yet, so the error arrives as an exception. Once the
    // handler below exists, errors are recorded and the calls return.
    try
    {
        broken.getSamplePoints(0.0, 1.0, 1e-3, points, nullptr);
        FAIL() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidInput);
    }

    ScopedReturningHandler handler;
    // Three refusals follow, for a non-finite point, a non-finite bound and a non-finite
    // approximation. Since these calls append, the final length of 0 requires that the throwing
    // call above left nothing behind either.
    broken.appendSamplePoints(0.0, 1.0, 1e-3, points, nullptr);
    circle.appendSamplePoints(0.0, std::numeric_limits<double>::infinity(), 1e-3, points, nullptr);
    circle.appendSamplePoints(0.0, 1.0, std::numeric_limits<double>::quiet_NaN(), points, nullptr);
    EXPECT_EQ(points.length(), 0u);
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{eInvalidInput, eInvalidInput, eInvalidInput}));
}

TEST(GeCurveBase, CountSamplingEndsByClosureAndPeriodicity)
{
    const TestArc open(1.0, 0.0, kPi);
    const TestArc closed(1.0, 0.0, 2 * kPi); // isPeriodic not provided: counts as periodic
    WzArray<WzGePoint3d> points;
    WzArray<double> params;

    open.getSamplePoints(1, points, params);
    EXPECT_EQ(points.length(), 1u);
    open.getSamplePoints(2, points, params);
    ASSERT_EQ(points.length(), 2u);
    EXPECT_TRUE(points.asArrayPtr()[1].isEqualTo(WzGePoint3d(-1, 0, 0)));
    open.getSamplePoints(5, points, params);
    ASSERT_EQ(params.length(), 5u);
    // Five samples on [0, pi] lie pi/4 apart, so index 2 is the middle.
    EXPECT_NEAR(params.asArrayPtr()[2], kPi / 2, 1e-15);

    closed.getSamplePoints(8, points, params);
    // The end of the full circle repeats its start and is left out, giving 7 points for a count of
    // 8.
    EXPECT_EQ(points.length(), 7u);

    TestArc unbounded(1.0, 0.0, 1.0);
    unbounded.bounded = false;
    // An unbounded interval gives no samples and raises no error: with no handler here, an
    // exception would fail the test.
    unbounded.getSamplePoints(8, points, params);
    EXPECT_EQ(points.length(), 0u);
    EXPECT_FALSE(unbounded.appendSamplePoints(nullptr, 0.1, points, nullptr));
}

TEST(GeCurveBase, ClosestPointAndPointTestsBySampling)
{
    const TestArc arc(2.0, 0.0, kPi);
    const WzGeTolerance tol(1e-10, 1e-6);
    const WzGePoint3d foot = arc.closestPointTo(WzGePoint3d(0, 5, 0), tol);
    EXPECT_NEAR(foot.x, 0.0, 1e-5);
    EXPECT_NEAR(foot.y, 2.0, 1e-5);
    // Beyond the end the end point is nearest.
    EXPECT_TRUE(arc.closestPointTo(WzGePoint3d(3, -1, 0), tol).isEqualTo(WzGePoint3d(2, 0, 0), tol));
    // Every point of the arc is equally near its centre, so the distance is well defined but the
    // closest point is not; just the distance is checked.
    EXPECT_NEAR(arc.distanceTo(WzGePoint3d(0, 0, 0), tol), 2.0, 1e-6);

    // Starts outside [0, pi], so a parameter that was never written cannot pass the check.
    double param = -1;
    EXPECT_TRUE(arc.isOn(WzGePoint3d(0, 2, 0), param, tol));
    EXPECT_NEAR(param, kPi / 2, 1e-12);
    // This point is on the full circle, but its parameter 3 pi/2 lies past the arc's end at pi.
    EXPECT_FALSE(arc.isOn(WzGePoint3d(0, -2, 0), tol));
    EXPECT_TRUE(arc.isClosed(tol) == false);

    TestArc unbounded(1.0, 0.0, 1.0);
    unbounded.bounded = false;
    ScopedReturningHandler handler;
    EXPECT_TRUE(unbounded.closestPointTo(WzGePoint3d(1, 1, 1), tol).isEqualTo(WzGePoint3d::kOrigin));
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eNotImplementedYet});
}

TEST(GeCurveBase, ParamAtLengthWalksTheSamples)
{
    const TestArc arc(1.0, 0.0, kPi);
    EXPECT_NEAR(arc.paramAtLength(0.0, kPi / 2, true, 1e-9), kPi / 2, 1e-6);
    // The false flag walks backwards: from pi by pi/4 to 3 pi/4.
    EXPECT_NEAR(arc.paramAtLength(kPi, kPi / 4, false, 1e-9), 3 * kPi / 4, 1e-6);
    // Beyond the end: the upper bound, no error.
    EXPECT_EQ(arc.paramAtLength(0.0, 10.0, true, 1e-9), kPi);

    ScopedReturningHandler handler;
    // Running past the start differs from running past the end: the lower bound is returned and
    // eInvalidInput is reported. The handler is needed here, and the forward case above runs
    // before it exists to show that no error occurs there.
    EXPECT_EQ(arc.paramAtLength(kPi, 10.0, false, 1e-9), 0.0);
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
}

TEST(GeCurveBase, PlanarityOfSampledCurves)
{
    // Stopping at 3.0, short of pi, keeps the arc open, so its ends do not coincide.
    const TestArc arc(1.0, 0.0, 3.0);
    WzGePlane plane;
    ASSERT_TRUE(arc.isPlanar(plane, WzGeSettings::defaultTolerance));
    EXPECT_TRUE(plane.normal().isParallelTo(WzGeVector3d::kZAxis));
    WzGeLine3d line;
    EXPECT_FALSE(arc.isLinear(line, WzGeTolerance(1e-10, 1e-6)));
}

TEST(GeCurveBase, UnprovidedOperationsNameTheOperationAndTheKind)
{
    // An infinite line inherits the base's length, which needs a bounded interval.
    const WzGeLine3d line(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0));
    try
    {
        line.length();
        FAIL() << "no error";
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eNotImplementedYet);
        const WzString text = e.description();
        const std::u16string s(text.chars());
        // The text must contain both the operation and the curve kind; the test searches for
        // parts, so the remaining wording may change.
        EXPECT_NE(s.find(u"WzGeCurve3dImpl::length"), std::u16string::npos);
        EXPECT_NE(s.find(u"kLine3d"), std::u16string::npos);
    }
}

// A 2D test curve: the unit circle over [0, 2 pi] sampled by count only.
class TestCircle2d : public WzGeCurve2dImpl
{
public:
    void getInterval(WzGeInterval& interval) const override { interval.set(0.0, 2 * kPi); }
    WzGePoint2d evalPoint(double t, int, WzArray<WzGeVector2d>&) const override
    {
        return WzGePoint2d(std::cos(t), std::sin(t));
    }
    using WzGeCurve2dImpl::evalPoint;
    bool hasStartPoint(WzGePoint2d& p) const override
    {
        p = evalPoint(0.0);
        return true;
    }
    bool hasEndPoint(WzGePoint2d& p) const override
    {
        p = evalPoint(2 * kPi);
        return true;
    }
    // Ignores the requested approximation and delivers 65 points, both ends included. params may
    // be null, and existing contents of the arrays are kept.
    void appendSamplePoints(double from, double to, double, WzArray<WzGePoint2d>& points,
                            WzArray<double>* params) const override
    {
        for (int i = 0; i <= 64; ++i)
        {
            const double t = from + (to - from) * i / 64;
            points.append(evalPoint(t));
            if (params)
                params->append(t);
        }
    }
};

TEST(GeCurveBase, TwoDimensionalDefaults)
{
    const TestCircle2d circle;
    WzArray<WzGePoint2d> points;
    circle.getSamplePoints(1, points);
    // Leaving out the end of a closed curve takes one point from the count, so a count of 1 leaves
    // none.
    EXPECT_EQ(points.length(), 0u);
    circle.getSamplePoints(2, points); // closed: the end is left out
    EXPECT_EQ(points.length(), 1u);
    // The parameter test allows a little rounding past the end: 5e-13 is accepted and 1e-9 is not.
    EXPECT_TRUE(circle.isOn(2 * kPi + 5e-13, WzGeSettings::defaultTolerance));
    EXPECT_FALSE(circle.isOn(2 * kPi + 1e-9, WzGeSettings::defaultTolerance));
    // The base's default answers false even when a curve is compared with itself, so a kind that
    // needs equality must override it.
    EXPECT_FALSE(circle.isEqualTo(circle, WzGeSettings::defaultTolerance));
    // The 64 chords add up to 128 sin(pi/64), about 0.0025 less than 2 pi, hence the loose bound.
    EXPECT_NEAR(circle.length(WzGeSettings::defaultTolerance), 2 * kPi, 1e-2);
}
} // namespace curve_base_test
