// Curves that stand for other curves: the caching curve, the length-scaled
// view and the offset curve.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

#include "geometry/GeTestSupport.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeNotImplemented.h"
#include "geometry/curves/WzGeBoundBlock3d.h"
#include "geometry/curves/WzGeCachingCurve3d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCurve3dImpl.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLengthScaledCurve3d.h"
#include "geometry/curves/WzGeLinearEnt3d.h"
#include "geometry/curves/WzGeOffsetCurve3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"

namespace wrapper_curves_3d_test
{
using P = WzGePoint3d;
using V = WzGeVector3d;
using wztest::thrownCode;
// NaN fails every ordered comparison and infinity passes some, so range checks have to be tried
// with both.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Also fails when a coordinate is NaN, because the comparison with the tolerance is then false.
void expectNear(const P& a, const P& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expectNear(const V& a, const V& b, double tol = 1e-9)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// A curve whose sampling yields exactly the points it is given, at the given
// parameters (the cache of such a curve holds exactly those samples).
class FixedSamplesImpl : public WzGeCurve3dImpl
{
public:
    // Both lists are walked with the same index, so they must be equally long, and the parameters
    // may not be empty because the interval reads the first and last. Order and finiteness are
    // left unchecked so that tests can hand in unusable samples.
    FixedSamplesImpl(std::vector<P> points, std::vector<double> params)
        : m_points(std::move(points)), m_params(std::move(params))
    {
    }
    // Returns a new object holding its own copies of both lists.
    WzGeEntity3dImpl* copy() const override { return new FixedSamplesImpl(*this); }
    void getInterval(WzGeInterval& interval) const override
    {
        // Takes the ends by position, not by size: parameters {0, 2, 1} give the interval from 0
        // to 1.
        interval.set(m_params.front(), m_params.back());
    }
    using WzGeCurve3dImpl::getInterval;
    // Ignores the range and the tolerance, so whatever a cache asks for it receives these points.
    // The parameter list is optional and may be null.
    void appendSamplePoints(double, double, double, WzArray<P>& points, WzArray<double>* params) const override
    {
        for (std::size_t i = 0; i < m_points.size(); ++i)
        {
            points.append(m_points[i]);
            if (params)
                params->append(m_params[i]);
        }
    }
    using WzGeCurve3dImpl::appendSamplePoints;

private:
    std::vector<P> m_points;
    std::vector<double> m_params;
};

std::unique_ptr<WzGeCurve3d> fixedSamples(std::vector<P> points, std::vector<double> params)
{
    // Tests hand the raw pointer from get() to a wrapper, so the returned owner must be kept in a
    // variable for as long as the wrapper is used.
    return std::unique_ptr<WzGeCurve3d>(
        WzGeCurve3d::fromImpl(new FixedSamplesImpl(std::move(points), std::move(params))));
}

// ---------------------------------------------------------------- caching

TEST(GeCachingCurve3d, SegmentCacheAnswersFromItsSamples)
{
    // A 10-unit segment in a general direction: samples at parameters 0 and 1.
    const V u = V(2, 3, -6) / 7.0;
    // The direction u has length 1, since 4 + 9 + 36 = 49 = 7 * 7, so the segment is exactly 10
    // long without running along an axis.
    const P a(1, -2, 4);
    WzGeLineSeg3d seg(a, a + u * 10.0);
    const WzGeCachingCurve3d cache(&seg, 1e-3);
    EXPECT_EQ(cache.type(), kExternalCurve3d);
    EXPECT_TRUE(cache.isKindOf(kCurve3d));
    EXPECT_EQ(cache.curve(), &seg);

    WzArray<V> d;
    // One unit of parameter covers the whole segment, so the first derivative is 10 u.
    // Interpolation between samples is linear, so the second is zero.
    expectNear(cache.evalPoint(0.25, 2, d), a + u * 2.5);
    ASSERT_EQ(d.length(), 2u);
    expectNear(d[0], u * 10.0);
    expectNear(d[1], V(0, 0, 0));
    // The length is signed: 0.1 of the parameter range is 1 unit, negative when the parameters are
    // given in falling order.
    EXPECT_NEAR(cache.lengthBetween(0.2, 0.3), 1.0, 1e-12);
    EXPECT_NEAR(cache.lengthBetween(0.3, 0.2), -1.0, 1e-12);
    EXPECT_NEAR(cache.length(), 10.0, 1e-12);

    struct Case
    {
        double datum;
        double length;
        bool forward;
        double param;
    };
    // Five units are half the range, so 0.1 goes to 0.6 and 0.9 back to 0.4, while 20 units would
    // run past an end and stop there. The tiny length would move the parameter by 5e-12, which the
    // 1e-12 tolerance would catch, so the datum must come back unchanged.
    const Case cases[] = {
        {0.1, 5.0, true, 0.6},   {0.1, 20.0, true, 1.0}, {0.9, 5.0, false, 0.4},
        {0.9, 20.0, false, 0.0}, {0.4, 5e-11, true, 0.4},
    };
    for (const Case& k : cases)
        EXPECT_NEAR(cache.paramAtLength(k.datum, k.length, k.forward), k.param, 1e-12);

    // Within 1e-10 of the range the parameter is clamped; farther out, 147.
    expectNear(cache.evalPoint(1.0 + 5e-11), a + u * 10.0, 1e-12);
    EXPECT_EQ(thrownCode([&] { cache.evalPoint(1.1); }), eDegenerateGeometry);
    // Ten times the allowed slack below the lower end, so it is refused and not clamped.
    EXPECT_EQ(thrownCode([&] { cache.evalPoint(-1e-9); }), eDegenerateGeometry);
    // NaN is neither below nor above the range, so a check that looks just for values outside
    // would let it through.
    EXPECT_EQ(thrownCode([&] { cache.evalPoint(kNaN); }), eDegenerateGeometry);

    // The cache does not follow its curve.
    seg.set(P(0, 0, 0), P(0, 0, 1));
    expectNear(cache.evalPoint(0.5), a + u * 5.0);

    // Copies share the samples and compare equal.
    const std::unique_ptr<WzGeEntity3d> copy(cache.copy());
    EXPECT_TRUE(copy->isEqualTo(cache));
}

TEST(GeCachingCurve3d, ArcCacheInterpolatesBetweenSamples)
{
    const V n = V(-1, 2, 2) / 3.0;
    // An arc of radius 4 from 0.3 to 2.5 in a tilted plane; the sweep of 2.2 makes it 8.8 long.
    const WzGeCircArc3d arc(P(3, 1, -2), n, n.perpVector(), 4.0, 0.3, 2.5);
    const WzGeCachingCurve3d cache(&arc, 1e-4);
    WzArray<P> points;
    WzArray<double> params;
    // Uses the tolerance the cache was built with, so these are the same samples and can be
    // compared index by index.
    arc.getSamplePoints(nullptr, 1e-4, points, &params);
    ASSERT_GT(points.length(), 3u);
    WzGeInterval range;
    cache.getInterval(range);
    // The ends are stored sample parameters, not computed ones, so exact equality holds.
    EXPECT_EQ(range.lowerBound(), params.first());
    EXPECT_EQ(range.upperBound(), params.last());
    P end;
    ASSERT_TRUE(cache.hasEndPoint(end));
    expectNear(end, points.last());
    double chordSum = 0.0;
    for (unsigned i = 0; i < points.length(); ++i)
    {
        // At a sample parameter the stored point itself must come back, from either neighbouring
        // chord.
        expectNear(cache.evalPoint(params[i]), points[i], 1e-12);
        // The first sample has no chord before it.
        if (i == 0)
            continue;
        chordSum += points[i - 1].distanceTo(points[i]);
        // Half way in parameter is half way along the chord.
        const double mid = (params[i - 1] + params[i]) / 2;
        expectNear(cache.evalPoint(mid), P((points[i - 1].x + points[i].x) / 2, (points[i - 1].y + points[i].y) / 2,
                                           (points[i - 1].z + points[i].z) / 2),
                   1e-12);
    }
    // The cache measures along its chords, so their sum is matched closely, while the true arc
    // length of 8.8 is matched just to within the sampling error.
    EXPECT_NEAR(cache.length(), chordSum, 1e-9);
    EXPECT_NEAR(cache.length(), 4.0 * 2.2, 1e-3);
    // Walking a length forward and back returns to the datum.
    const double there = cache.paramAtLength(0.7, 3.0, true);
    EXPECT_NEAR(cache.lengthBetween(0.7, there), 3.0, 1e-9);
    EXPECT_NEAR(cache.paramAtLength(there, 3.0, false), 0.7, 1e-9);
}

TEST(GeCachingCurve3d, DegenerateCaches)
{
    // One sample: the sample itself with a zero derivative.
    const auto one = fixedSamples({P(1, 2, 3)}, {0.5});
    // The range is the single parameter 0.5 and there is no chord, so every slope and length has
    // to be answered without dividing by a parameter step.
    const WzGeCachingCurve3d single(one.get(), 0.1);
    WzArray<V> d;
    expectNear(single.evalPoint(0.5, 1, d), P(1, 2, 3));
    ASSERT_EQ(d.length(), 1u);
    expectNear(d[0], V(0, 0, 0));
    EXPECT_EQ(single.lengthBetween(0.5, 0.5), 0.0);
    // There is no length to walk, so the request for 3 units ends where it began.
    EXPECT_EQ(single.paramAtLength(0.5, 3.0, true), 0.5);

    // Two equal consecutive parameters between distinct chords.
    const auto jump = fixedSamples({P(0, 0, 0), P(1, 0, 0), P(1, 5, 0), P(2, 5, 0)}, {0.0, 1.0, 1.0, 2.0});
    // The chords are 1, 5 and 1 long over parameter steps of 1, 0 and 1. A slope taken over the
    // middle chord would be 5 / 0.
    const WzGeCachingCurve3d stepped(jump.get(), 0.1);
    // The value 1.0 falls exactly on the doubled parameter.
    for (double t : {0.0, 0.5, 1.0, 1.5, 2.0})
    {
        const P p = stepped.evalPoint(t, 1, d);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << t;
        EXPECT_TRUE(std::isfinite(d[0].x) && std::isfinite(d[0].y)) << t;
    }
    // The jump counts towards the length: 1 + 5 + 1 = 7.
    EXPECT_NEAR(stepped.lengthBetween(0.0, 2.0), 7.0, 1e-12);
    // One unit is used up on the first chord and the other two end inside the jump, where the
    // parameter stands still at 1.
    EXPECT_NEAR(stepped.paramAtLength(0.0, 3.0, true), 1.0, 1e-12);

    // A null curve is refused; the empty cache then refuses evaluation.
    EXPECT_EQ(thrownCode([] { WzGeCachingCurve3d c(nullptr, 0.1); }), eInvalidInput);
    // From here on reports are recorded and the code continues, so the constructor completes and
    // leaves an object without samples.
    ScopedReturningHandler handler;
    const WzGeCachingCurve3d empty(nullptr, 0.1);
    EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
    P p;
    EXPECT_FALSE(empty.hasStartPoint(p));
    EXPECT_FALSE(empty.hasEndPoint(p));
    // Evaluation and length still throw with the returning handler in place, so these errors do
    // not go through it.
    EXPECT_EQ(thrownCode([&] { empty.evalPoint(0.0); }), eDegenerateGeometry);
    EXPECT_EQ(thrownCode([&] { empty.length(); }), eInvalidIndex);
}

// Operations a wrapper cannot answer, and how each fails: code 3 thrown
// directly (never through the handler), through the handler, or the
// not-implemented failure naming the operation.
struct Refusal
{
    const char* name;
    std::function<void()> call;
    // The first kind must throw past a returning handler. The second must be reported to it and
    // then return. The third is also reported through it, and its text must name the operation.
    enum Kind
    {
        kThrows3,
        kHandler3,
        kNamed
    } kind;
    // Read for the named kind alone; the other rows leave it null.
    const char16_t* text = nullptr;
};

void expectRefusals(const std::vector<Refusal>& table)
{
    for (const Refusal& r : table)
    {
        SCOPED_TRACE(r.name);
        // Named rows run twice: here without the returning handler, so that the exception's text
        // can be read, and again below with it. Their calls must therefore stand being repeated.
        if (r.kind == Refusal::kNamed)
        {
            try
            {
                r.call();
                ADD_FAILURE() << "no error";
            }
            catch (const WzError& e)
            {
                EXPECT_EQ(e.code(), eNotImplementedYet);
                EXPECT_NE(e.description().find(r.text), -1);
            }
        }
        // Installed afresh for each row and after the named check, so its list holds the reports
        // of this one call.
        ScopedReturningHandler handler;
        const WzResult code = thrownCode(r.call);
        // The empty list is what tells a direct throw from one raised after a report, as both
        // carry the same code.
        if (r.kind == Refusal::kThrows3)
        {
            EXPECT_EQ(code, eNotImplementedYet);
            EXPECT_TRUE(ScopedReturningHandler::codes().empty());
        }
        else
        {
            // With the handler returning, nothing may be thrown and exactly one report is
            // expected.
            EXPECT_EQ(code, eOk);
            EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eNotImplementedYet});
        }
    }
}

TEST(GeCachingCurve3d, RefusesWhatTheCacheCannotAnswer)
{
    const WzGeLineSeg3d seg(P(0, 0, 0), P(3, 4, 0));
    // Not const, because the table also tries the members that would change the cache.
    WzGeCachingCurve3d cache(&seg, 0.01);
    WzGePlane plane;
    WzGeLine3d line;
    double period = 0.0;
    // Outputs for the split; the call throws, so nothing is handed over that would need deleting.
    WzGeCurve3d* a = nullptr;
    WzGeCurve3d* b = nullptr;
    WzArray<P> points;
    // The lambdas hold references to the locals above, so the table must be used within this
    // function. Some rows fail through another operation: isOn needs paramOf, and the closest
    // point needs samples over a range, both refused.
    const std::vector<Refusal> table = {
        {"transformBy", [&] { cache.transformBy(WzGeMatrix3d::kIdentity); }, Refusal::kThrows3},
        {"translateBy", [&] { cache.translateBy(V(1, 0, 0)); }, Refusal::kThrows3},
        {"reverseParam", [&] { cache.reverseParam(); }, Refusal::kThrows3},
        {"setInterval", [&] { cache.setInterval(WzGeInterval(0, 0.5)); }, Refusal::kThrows3},
        {"paramOf", [&] { cache.paramOf(P(1, 1, 0)); }, Refusal::kThrows3},
        {"isOn (through paramOf)", [&] { cache.isOn(P(1, 1, 0)); }, Refusal::kThrows3},
        {"isPlanar", [&] { cache.isPlanar(plane); }, Refusal::kThrows3},
        {"isLinear", [&] { cache.isLinear(line); }, Refusal::kThrows3},
        {"isPeriodic", [&] { cache.isPeriodic(period); }, Refusal::kThrows3},
        {"getSplitCurves", [&] { cache.getSplitCurves(0.5, a, b); }, Refusal::kThrows3},
        {"range samples", [&] { cache.appendSamplePoints(0.0, 1.0, 0.1, points); }, Refusal::kThrows3},
        {"closestPointTo (samples a range)", [&] { cache.closestPointTo(P(1, 1, 0)); }, Refusal::kThrows3},
        {"project", [&] { EXPECT_EQ(cache.project(plane, V(0, 0, 1)), nullptr); }, Refusal::kHandler3},
        {"boundBlock", [&] { cache.boundBlock(); }, Refusal::kNamed, u"WzGeCurve3dImpl::boundBlock"},
        {"orthoProject", [&] { cache.orthoProject(plane); }, Refusal::kNamed, u"WzGeCurve3dImpl::orthoProject"},
    };
    // Every refusal has to leave the cache usable, as its length is read afterwards.
    expectRefusals(table);
    // Evaluation-only defaults still work.
    EXPECT_NEAR(cache.length(), 5.0, 1e-12);
    EXPECT_FALSE(cache.isClosed());
}

// ----------------------------------------------------------- length-scaled

TEST(GeLengthScaledCurve3d, ScalesLengthsKeepsParameters)
{
    // The offset (6, 0, 8) makes the segment 10 long.
    const WzGeLineSeg3d seg(P(1, 1, 1), P(1, 1, 1) + V(6, 0, 8) / 10.0 * 10.0);
    const WzGeCachingCurve3d cache(&seg, 0.01);
    // Wraps a wrapper: lengths go from the view to the cache and from there to its samples. The
    // view gives back the same pointer, so the wrapped curve has to stay alive beside it.
    WzGeLengthScaledCurve3d scaled(&cache, 2.0);
    EXPECT_EQ(scaled.type(), kCurve3d);
    EXPECT_EQ(scaled.curve(), &cache);
    // Lengths coming out are multiplied by the scale, 10 * 2 = 20. Lengths going in are divided by
    // it: 10 becomes 5 on the segment, parameter 0.5, and 5 backwards from the end becomes 2.5,
    // parameter 0.75.
    EXPECT_NEAR(scaled.length(), 20.0, 1e-12);
    EXPECT_NEAR(scaled.lengthBetween(0.0, 0.5), 10.0, 1e-12);
    EXPECT_NEAR(scaled.paramAtLength(0.0, 10.0), 0.5, 1e-12);
    EXPECT_NEAR(scaled.paramAtLength(1.0, 5.0, false), 0.75, 1e-12);
    WzGeInterval mine, theirs;
    scaled.getInterval(mine);
    cache.getInterval(theirs);
    // The range is passed on untouched, hence the exact comparison.
    EXPECT_EQ(mine.lowerBound(), theirs.lowerBound());
    EXPECT_EQ(mine.upperBound(), theirs.upperBound());
    EXPECT_EQ(mine.isBounded(), theirs.isBounded());

    // A shrinking view of an arc in a general plane.
    const WzGeCircArc3d arc(P(0, 2, 1), V(1, 1, 0), 3.0);
    const WzGeLengthScaledCurve3d shrunk(&arc, 0.25);
    EXPECT_NEAR(shrunk.length(), 0.25 * 2 * kPi * 3.0, 1e-9);
    // 0.75 / 0.25 = 3 units on a circle of radius 3 is one radian.
    EXPECT_NEAR(shrunk.paramAtLength(0.0, 0.75), 1.0, 1e-9);

    const std::unique_ptr<WzGeEntity3d> copy(scaled.copy());
    EXPECT_TRUE(copy->isEqualTo(scaled));
    // The same curve with another scale is a different view, so equality has to compare the scale
    // too.
    EXPECT_FALSE(WzGeLengthScaledCurve3d(&cache, 2.5).isEqualTo(scaled));

    WzArray<P> points;
    P p;
    double period = 0.0;
    // The view answers for lengths and the parameter range; points, samples and projections are
    // refused even though the wrapped cache can evaluate.
    const std::vector<Refusal> table = {
        {"evalPoint", [&] { scaled.evalPoint(0.5); }, Refusal::kThrows3},
        {"hasStartPoint", [&] { scaled.hasStartPoint(p); }, Refusal::kThrows3},
        {"isPeriodic", [&] { scaled.isPeriodic(period); }, Refusal::kThrows3},
        {"samples", [&] { scaled.getSamplePoints(nullptr, 0.1, points); }, Refusal::kThrows3},
        {"paramOf", [&] { scaled.paramOf(p); }, Refusal::kThrows3},
        {"mirror", [&] { scaled.mirror(WzGePlane()); }, Refusal::kThrows3},
        {"project", [&] { scaled.project(WzGePlane(), V(0, 0, 1)); }, Refusal::kHandler3},
        {"boundBlock", [&] { scaled.boundBlock(); }, Refusal::kNamed, u"WzGeCurve3dImpl::boundBlock"},
    };
    expectRefusals(table);
}

TEST(GeLengthScaledCurve3d, RefusesScalesLengthsCannotBeDividedBy)
{
    const WzGeLineSeg3d seg(P(0, 0, 0), P(0, 3, 4));
    // Too small to divide by: the reciprocal of 1e-310 overflows.
    for (double bad : {0.0, -0.0, kNaN, kInf, -kInf, 1e-310, -5e-324})
    {
        // The list covers both zeros, NaN, both infinities and tiny values of either sign. A test
        // against zero alone would let the last two through, and dividing by them overflows.
        SCOPED_TRACE(bad);
        EXPECT_EQ(thrownCode([&] { WzGeLengthScaledCurve3d s(&seg, bad); }), eInvalidInput);
        ScopedReturningHandler handler;
        const WzGeLengthScaledCurve3d s(&seg, bad);
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
        // The object exists after the report, so it must hold something it can divide by in place
        // of the refused scale.
        EXPECT_TRUE(std::isfinite(s.paramAtLength(0.0, 2.0)));
    }
    // A negative scale measures backwards but divides fine.
    const WzGeLengthScaledCurve3d negative(&seg, -2.0);
    // The segment is 5 long, so the scaled length is 5 * -2 = -10.
    EXPECT_NEAR(negative.length(), -10.0, 1e-12);
    EXPECT_EQ(thrownCode([] { WzGeLengthScaledCurve3d s(nullptr, 1.0); }), eInvalidInput);
    ScopedReturningHandler handler;
    // Two reports are expected: one for the missing curve at construction, and one when a length
    // is asked for and there is nothing to measure, which then gives 0.
    const WzGeLengthScaledCurve3d orphan(nullptr, 1.0);
    EXPECT_EQ(orphan.lengthBetween(0.0, 1.0), 0.0);
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{eInvalidInput, eInvalidInput}));
}

// ------------------------------------------------------------------ offset

TEST(GeOffsetCurve3d, LinesAndCircles)
{
    struct LineCase
    {
        P origin;
        V direction;
        V normal;
        double distance;
    };
    // The rows vary what must not matter: the second has a direction of length 3, the third a
    // normal of length 2 and no offset at all.
    const LineCase lines[] = {
        {P(0, 0, 0), V(1, 0, 0), V(0, 0, 1), 2.0},
        {P(1, -2, 3), V(2, 1, -2), V(1, 0, 1), -1.5},
        {P(5, 5, 5), V(0, 3, 4), V(0, 0, 2), 0.0},
    };
    for (const LineCase& k : lines)
    {
        const WzGeLine3d base(k.origin, k.direction);
        const WzGeOffsetCurve3d offset(&base, k.normal, k.distance);
        EXPECT_EQ(offset.type(), kOffsetCurve3d);
        // The offset goes along normal x tangent, to the left of travel. The constructor
        // normalises the normal, so the expected value does as well. In the first row Z x X = Y,
        // times 2, gives (0, 2, 0).
        const V side = k.normal.normal().crossProduct(k.direction.normal()) * k.distance;
        // A line has no ends, so negative parameters are valid.
        for (double t : {-2.0, 0.0, 3.0})
        {
            WzArray<V> d;
            expectNear(offset.evalPoint(t, 2, d), k.origin + k.direction * t + side);
            ASSERT_EQ(d.length(), 2u);
            // The shift is the same all along a line, so the derivative is the line's own
            // direction at its full length, and the second is zero.
            expectNear(d[0], k.direction);
            expectNear(d[1], V(0, 0, 0));
        }
        P p;
        EXPECT_FALSE(offset.hasStartPoint(p));
        EXPECT_FALSE(offset.hasEndPoint(p));
    }
    // The first case of the table, as stated.
    const WzGeLine3d xAxis(P(0, 0, 0), V(1, 0, 0));
    expectNear(WzGeOffsetCurve3d(&xAxis, V(0, 0, 1), 2.0).evalPoint(3.0), P(3, 2, 0));

    // A counter-clockwise circle of radius 5 offset by 1 towards its centre
    // (left of travel), in the XY plane and in a tilted one.
    struct CircleCase
    {
        P centre;
        V normal;
    };
    // On a counter-clockwise circle normal x tangent points at the centre, so distance 1 shrinks
    // the radius from 5 to 4 and distance -1 widens it to 6.
    const CircleCase circles[] = {{P(0, 0, 0), V(0, 0, 1)}, {P(2, -3, 1), V(1, -2, 2)}};
    for (const CircleCase& k : circles)
    {
        const WzGeCircArc3d circle(k.centre, k.normal, 5.0);
        const WzGeOffsetCurve3d offset(&circle, k.normal, 1.0);
        WzArray<P> points;
        WzArray<double> params;
        offset.getSamplePoints(nullptr, 1e-3, points, &params);
        // Makes sure the loop below checks enough points to mean something.
        ASSERT_GT(points.length(), 8u);
        for (unsigned i = 0; i < points.length(); ++i)
        {
            const V r = points[i] - k.centre;
            EXPECT_NEAR(r.length(), 4.0, 1e-9);
            // No component along the normal: the offset stays in the circle's plane.
            EXPECT_NEAR(r.dotProduct(k.normal.normal()), 0.0, 1e-9);
            // The parameters returned with the samples must lead back to the same points.
            expectNear(offset.evalPoint(params[i]), points[i], 1e-12);
        }
        P start;
        ASSERT_TRUE(offset.hasStartPoint(start));
        EXPECT_NEAR(start.distanceTo(k.centre), 4.0, 1e-9);
        // The other side for a negative distance.
        EXPECT_NEAR(WzGeOffsetCurve3d(&circle, k.normal, -1.0).evalPoint(1.0).distanceTo(k.centre), 6.0, 1e-9);
    }
}

TEST(GeOffsetCurve3d, NormalsAndSetters)
{
    const WzGeLineSeg3d seg(P(0, 0, 0), P(4, 0, 0));
    // The constructor reduces the normal to length 1, so the point at the middle moves by 0.5 and
    // not by 3.5.
    WzGeOffsetCurve3d offset(&seg, V(0, 0, 7), 0.5);
    expectNear(offset.normal(), V(0, 0, 1));
    expectNear(offset.evalPoint(0.5), P(2, 0.5, 0));
    // The setter keeps the length, unlike the constructor. The length then multiplies the
    // distance: 7 * 0.5 = 3.5.
    offset.setNormal(V(0, 0, 7));
    expectNear(offset.normal(), V(0, 0, 7));
    expectNear(offset.evalPoint(0.5), P(2, 3.5, 0));
    offset.setOffsetDistance(-1.0);
    EXPECT_EQ(offset.offsetDistance(), -1.0);
    // The distance of -1 times the normal's length of 7 puts the point 7 to the right of travel.
    expectNear(offset.evalPoint(0.5), P(2, -7, 0));
    const WzGeLineSeg3d other(P(0, 0, 1), P(0, 4, 1));
    offset.setCurve(&other);
    EXPECT_EQ(offset.curve(), &other);
    // The new base runs along Y, and Z x Y = -X. With length 7 and distance -1 this gives +7 in x,
    // so the normal and the distance have survived the change of curve.
    expectNear(offset.evalPoint(1.0), P(7, 4, 1));

    const std::unique_ptr<WzGeEntity3d> copy(offset.copy());
    EXPECT_TRUE(copy->isEqualTo(offset));
    // Equality compares the stored normal including its length, so a unit normal of the same
    // direction is a different offset.
    EXPECT_FALSE(WzGeOffsetCurve3d(&other, V(0, 0, 1), -1.0).isEqualTo(offset));

    // A zero normal is reported and kept.
    EXPECT_EQ(thrownCode([&] { WzGeOffsetCurve3d o(&seg, V(0, 0, 0), 1.0); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { WzGeOffsetCurve3d o(nullptr, V(0, 0, 1), 1.0); }), eInvalidInput);
    {
        ScopedReturningHandler handler;
        const WzGeOffsetCurve3d flat(&seg, V(0, 0, 0), 1.0);
        // The cross product with a zero normal is zero, so the curve coincides with its base, here
        // at the segment's middle.
        expectNear(flat.evalPoint(0.5), P(2, 0, 0));
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
    }

    // The comparisons inside the first two rows take effect in the pass where the handler returns,
    // and check the neutral results: false and the identity.
    const std::vector<Refusal> table = {
        {"paramDirection", [&] { EXPECT_FALSE(offset.paramDirection()); }, Refusal::kNamed,
         u"WzGeOffsetCurve3dImpl::paramDirection"},
        {"transformation", [&] { EXPECT_TRUE(offset.transformation().isEqualTo(WzGeMatrix3d::kIdentity)); },
         Refusal::kNamed, u"WzGeOffsetCurve3dImpl::transformation"},
        {"transformBy", [&] { offset.transformBy(WzGeMatrix3d::kIdentity); }, Refusal::kNamed,
         u"WzGeEntity3dImpl::transformBy"},
        {"paramOf", [&] { offset.paramOf(P(0, 0, 0)); }, Refusal::kNamed, u"WzGeCurve3dImpl::paramOf"},
        {"reverseParam", [&] { offset.reverseParam(); }, Refusal::kNamed, u"WzGeCurve3dImpl::reverseParam"},
    };
    expectRefusals(table);
}

// The derivatives against central differences of the point form, on bases
// whose curvature changes along them, with a normal not perpendicular to the
// base's plane.
TEST(GeOffsetCurve3d, DerivativesMatchFiniteDifferences)
{
    // The axes are perpendicular, as -1 + 1 + 0 = 0. With radii 5 and 2 the speed along the
    // ellipse changes, so the terms from the tangent's own rate of change do not vanish.
    const WzGeEllipArc3d ellipse(P(1, 2, -1), V(1, 1, 0).normal(), V(-1, 1, 1).normal(), 5.0, 2.0);
    const WzGeCircArc3d arc(P(-3, 0, 2), V(0, 1, 1), 2.5);
    const WzGeCurve3d* bases[] = {&ellipse, &arc};
    // With a tilted normal the cross product with the tangent changes its length along the curve,
    // which a formula assuming a right angle would miss.
    const V normals[] = {V(0, 0, 1), V(1, -2, 3).normal()};
    for (const WzGeCurve3d* base : bases)
        for (const V& normal : normals)
        {
            const WzGeOffsetCurve3d offset(base, normal, 0.75);
            for (double t : {0.2, 1.3, 2.9, 4.4})
            {
                SCOPED_TRACE(t);
                // The differences are wrong by about h squared. The second one is divided by h * h
                // = 1e-8, which magnifies rounding, so it gets the wider tolerance.
                const double h = 1e-4;
                WzArray<V> d;
                const P p = offset.evalPoint(t, 3, d);
                ASSERT_EQ(d.length(), 3u);
                // The two forms of evaluation must agree on the point itself.
                expectNear(p, offset.evalPoint(t), 1e-12);
                const P before = offset.evalPoint(t - h);
                const P after = offset.evalPoint(t + h);
                const V first = (after - before) / (2 * h);
                const V second = ((after - p) - (p - before)) / (h * h);
                expectNear(d[0], first, 1e-6);
                expectNear(d[1], second, 2e-4);
                // The list is filled up to the length asked for; beyond the second derivative the
                // entry is exactly the zero vector, hence tolerance 0.
                expectNear(d[2], V(0, 0, 0), 0.0);
            }
        }
}

TEST(GeOffsetCurve3d, VanishingTangentAnswersTheBase)
{
    // A segment of length 0 has no tangent anywhere.
    const WzGeLineSeg3d dot(P(2, 2, 2), P(2, 2, 2));
    // There is no direction to take a side from, so the distance of 3 is dropped and the base's
    // point comes back.
    const WzGeOffsetCurve3d offset(&dot, V(0, 0, 1), 3.0);
    WzArray<V> d;
    const P p = offset.evalPoint(0.5, 2, d);
    expectNear(p, P(2, 2, 2));
    ASSERT_EQ(d.length(), 2u);
    // Dividing by the tangent's zero length would show up here as NaN or infinity.
    for (unsigned i = 0; i < d.length(); ++i)
        EXPECT_TRUE(std::isfinite(d[i].x) && std::isfinite(d[i].y) && std::isfinite(d[i].z));
    expectNear(offset.evalPoint(0.5), P(2, 2, 2));

    // Hostile parameters give finite points or the base's own report.
    const WzGeCircArc3d circle(P(0, 0, 0), V(0, 0, 1), 5.0);
    const WzGeOffsetCurve3d ring(&circle, V(0, 0, 1), 1.0);
    // The angle has no usable precision at this size, but its sine and cosine are still finite, so
    // the point must lie somewhere on the circle of radius 4.
    const P far = ring.evalPoint(1e300);
    EXPECT_TRUE(std::isfinite(far.x) && std::isfinite(far.y));
    EXPECT_NEAR(far.distanceTo(P(0, 0, 0)), 4.0, 1e-6);
    WzArray<P> points;
    // A range with a NaN bound has to be reported, as no step count can be worked out from it.
    EXPECT_EQ(thrownCode([&] { ring.appendSamplePoints(0.0, kNaN, 0.1, points); }), eInvalidInput);
}
// Bases whose derivatives are so long that their squares overflow: the
// derivative form gives the offset the point form gives, with the closed-form
// derivatives of the offset circle.
TEST(GeOffsetCurve3d, LongTangentsKeepTheirOffset)
{
    // A unit vector, since 1 + 4 + 4 = 9; x is one too, and y completes the right-handed frame.
    const V n = V(1, 2, 2) / 3.0;
    const V x = V(2, -2, 1) / 3.0; // perpendicular to n
    const V y = n.crossProduct(x);
    const P c(4, -1, 2);
    // The tangent is as long as the radius, and 1e160 squared is 1e320, beyond the largest double
    // of about 1.8e308. Its length therefore cannot be taken as a plain root of squares.
    const double r = 1e160;
    const double dist = 3e159;
    const WzGeCircArc3d circle(c, n, x, r, 0.0, 2 * kPi);
    const WzGeOffsetCurve3d ring(&circle, n, dist);
    for (double t : {0.3, 2.2, 5.1})
    {
        SCOPED_TRACE(t);
        WzArray<V> d;
        const P p = ring.evalPoint(t, 2, d);
        ASSERT_EQ(d.length(), 2u);
        // The closed form: the point lies along radial, the first derivative along its turn by 90
        // degrees, and the second back along radial.
        const V radial = x * std::cos(t) + y * std::sin(t);
        const V along = y * std::cos(t) - x * std::sin(t);
        // The offset radius is 7e159, so k / r is 0.7.
        const double k = r - dist; // to the left of travel: towards the centre
        // Dividing by r brings the values down to about 1, so the tolerance works as a relative
        // one.
        expectNear((p - c) / r, radial * (k / r), 1e-12);
        expectNear((ring.evalPoint(t) - c) / r, radial * (k / r), 1e-12);
        expectNear(d[0] / r, along * (k / r), 1e-12);
        expectNear(d[1] / r, radial * (-k / r), 1e-12);
    }

    // A line whose direction is 1e200 long.
    const V u = V(-3, 4, 12) / 13.0;
    // The vector u has length 1, as 9 + 16 + 144 = 169 = 13 * 13.
    const WzGeLine3d line(P(1, 1, 1), u * 1e200);
    const WzGeOffsetCurve3d beside(&line, x, 2.0);
    WzArray<V> d;
    // The parameter undoes the direction's length: 1e-200 * 1e200 = 1, so the base point is the
    // origin plus u.
    const P p = beside.evalPoint(1e-200, 2, d);
    // The normal x is not quite perpendicular to u, so the cross product is slightly shorter than
    // 1. It is used as it comes, not stretched back to unit length, which puts the offset about
    // 1.997 away instead of 2.
    const P expected = P(1, 1, 1) + u + x.crossProduct(u) * 2.0;
    expectNear(p, expected, 1e-12);
    expectNear(beside.evalPoint(1e-200), expected, 1e-12);
    expectNear(d[0] / 1e200, u, 1e-12);
    expectNear(d[1], V(0, 0, 0), 0.0);
}
// A distance or a normal that is not finite is refused where it is given:
// nothing evaluates to a point that is not a number.
TEST(GeOffsetCurve3d, NonFiniteSidesAreRefused)
{
    const WzGeCircArc3d circle(P(2, -3, 1), V(1, -2, 2), 5.0);
    const V n = V(1, -2, 2) / 3.0;
    struct Case
    {
        const char* name;
        V normal;
        double distance;
    };
    // Each row spoils one value and keeps the other usable, so both are checked on their own.
    const Case cases[] = {
        {"distance NaN", n, kNaN},
        {"distance infinite", n, -kInf},
        {"normal NaN", V(kNaN, 0, 1), 1.0},
        {"normal infinite", V(0, kInf, 1), 1.0},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Run before the handler is installed, so the same construction is seen first throwing and
        // then, below, returning.
        EXPECT_EQ(thrownCode([&] { WzGeOffsetCurve3d o(&circle, k.normal, k.distance); }), eInvalidInput);
        ScopedReturningHandler handler;
        const WzGeOffsetCurve3d offset(&circle, k.normal, k.distance);
        // A single report, at construction; evaluating later adds none.
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
        WzArray<V> d;
        for (double t : {0.4, 3.0})
        {
            const P p = offset.evalPoint(t, 2, d);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
            // What is left after a refusal is the base curve itself, in the form with derivatives
            // and in the form without.
            expectNear(p, circle.evalPoint(t), 1e-12);
            expectNear(offset.evalPoint(t), circle.evalPoint(t), 1e-12);
        }
    }

    // The setters keep what they had.
    ScopedReturningHandler handler;
    WzGeOffsetCurve3d offset(&circle, n, 1.0);
    // Each setter returns the curve even after a refusal, so the chain goes on and leaves three
    // reports, in order.
    offset.setOffsetDistance(kNaN).setOffsetDistance(kInf).setNormal(V(0, kNaN, 0));
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{eInvalidInput, eInvalidInput, eInvalidInput}));
    // The refused values must not have replaced the earlier ones, so the curve is still the circle
    // of radius 5 - 1 = 4.
    EXPECT_EQ(offset.offsetDistance(), 1.0);
    expectNear(offset.normal(), n, 1e-15);
    EXPECT_NEAR(offset.evalPoint(2.0).distanceTo(P(2, -3, 1)), 4.0, 1e-9);
}
// Extreme but usable scales: lengths scale exactly while they fit, and a
// length whose scaled value overflows is reported rather than infinite.
TEST(GeLengthScaledCurve3d, ExtremeScalesReportOverflow)
{
    const WzGeLineSeg3d seg(P(1, 2, 3), P(4, 6, 3)); // length 5
    const WzGeLengthScaledCurve3d tiny(&seg, 1e-300);
    // Compared by units in the last place, because at 1e-300 any ordinary absolute tolerance would
    // accept zero.
    EXPECT_DOUBLE_EQ(tiny.length(), 5e-300);
    // 2.5e-300 / 1e-300 = 2.5, half of the segment's 5 units.
    EXPECT_DOUBLE_EQ(tiny.paramAtLength(0.0, 2.5e-300, true), 0.5);
    const WzGeLengthScaledCurve3d huge(&seg, 1e300);
    EXPECT_DOUBLE_EQ(huge.length(), 5e300);
    // Going back from the end, 2.5e300 / 1e300 = 2.5 units again leads to the middle.
    EXPECT_DOUBLE_EQ(huge.paramAtLength(1.0, 2.5e300, false), 0.5);

    // Dividing gives 1e10 / 1e-300 = 1e310, more than a double can hold, so the overflow can come
    // from the way in as well.
    EXPECT_EQ(thrownCode([&] { tiny.paramAtLength(0.0, 1e10, true); }), eInvalidInput);
    // The line is measured beyond its end: 5e10 units times 1e300 is 5e310.
    EXPECT_EQ(thrownCode([&] { huge.lengthBetween(0.0, 1e10); }), eInvalidInput);
    ScopedReturningHandler handler;
    // After the report a parameter query gives back its datum and a length query gives 0, so
    // callers get finite values.
    EXPECT_EQ(tiny.paramAtLength(0.25, 1e10, true), 0.25);
    EXPECT_EQ(huge.lengthBetween(0.0, 1e10), 0.0);
    EXPECT_EQ(ScopedReturningHandler::codes(), (Codes{eInvalidInput, eInvalidInput}));
}
// Samples a cache cannot answer from: points or parameters that are not
// numbers, parameters that run backwards, chords too long to measure. The
// cache refuses them and then reports every evaluation, never a point that is
// not a number.
TEST(GeCachingCurve3d, UnusableSamplesAreRefused)
{
    // The two lists are parallel, as the sampling curve needs them. Its interval still reads the
    // first and last parameter, even in the decreasing case.
    struct Case
    {
        const char* name;
        std::vector<P> points;
        std::vector<double> params;
    };
    // In the decreasing case the interval itself looks fine, from 0 to 1, so the samples have to
    // be checked one by one. The last row has finite points, but their distance of 2e308 is above
    // the largest double.
    const Case cases[] = {
        {"parameter NaN", {P(0, 0, 0), P(1, 2, 2), P(2, 4, 4)}, {0.0, kNaN, 2.0}},
        {"point NaN", {P(0, 0, 0), P(kNaN, 2, 2), P(2, 4, 4)}, {0.0, 1.0, 2.0}},
        {"point infinite", {P(0, 0, 0), P(1, 2, 2), P(2, -kInf, 4)}, {0.0, 1.0, 2.0}},
        {"parameters decreasing", {P(0, 0, 0), P(1, 2, 2), P(2, 4, 4)}, {0.0, 2.0, 1.0}},
        {"chord overflows", {P(-1e308, 0, 0), P(1e308, 0, 0)}, {0.0, 1.0}},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // Held by name because the two caches below are built from its raw pointer.
        const auto wrapped = fixedSamples(k.points, k.params);
        EXPECT_EQ(thrownCode([&] { WzGeCachingCurve3d c(wrapped.get(), 0.1); }), eInvalidInput);
        ScopedReturningHandler handler;
        const WzGeCachingCurve3d cache(wrapped.get(), 0.1);
        // One report for the whole sample list, however many of its values are unusable.
        EXPECT_EQ(ScopedReturningHandler::codes(), Codes{eInvalidInput});
        P p;
        // Nothing of the refused samples is kept, not even a first point that was usable by
        // itself.
        EXPECT_FALSE(cache.hasStartPoint(p));
        // These throw although the returning handler is active, so the caller cannot mistake a
        // neutral value for a point on the curve.
        for (double t : {0.0, 0.5, 1.0})
            EXPECT_EQ(thrownCode([&] { cache.evalPoint(t); }), eDegenerateGeometry) << t;
    }
}
} // namespace wrapper_curves_3d_test
