// The linetype applier: the pattern fitted to open and closed curves, the
// fallbacks, and hostile patterns that must neither hang nor lay garbage.

#include <cmath>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLine3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "graphics/linetype/LinetypeFixture.h"
#include "runtime/errors/WzError.h"

namespace linetype_test
{
namespace
{
constexpr double kPi = 3.14159265358979323846;

class LinetypeApplierTest : public GiModuleTest
{
protected:
    void SetUp() override { applier = wzGiCreateByClass<WzGiLinetypeApplier>(); }

    // A line of the given length along an arbitrary direction; its
    // parameters run from 0 to 1.
    static WzGeLineSeg3d line(double length)
    {
        const WzGePoint3d base(1.5, -2.0, 0.75);
        const WzGeVector3d dir = WzGeVector3d(2.0, -1.0, 2.0) / 3.0;
        return WzGeLineSeg3d(base, base + dir * length);
    }
    // A full circle of the given circumference in a tilted plane; its
    // parameters are angles.
    static WzGeCircArc3d circle(double circumference)
    {
        return WzGeCircArc3d(WzGePoint3d(3, 1, -2), WzGeVector3d(1, 2, 2).normal(), circumference / (2 * kPi));
    }

    WzGiLinetypeApplierPtr applier;
    RecordingTaker taker;
};

TEST_F(LinetypeApplierTest, RegisteredClassMakesTheApplier)
{
    ASSERT_NE(applier.get(), nullptr);
    EXPECT_EQ(applier->referenceCount(), 1u);
    EXPECT_NE(dynamic_cast<WzGiLinetypeApplierImpl*>(applier.get()), nullptr);
}

TEST_F(LinetypeApplierTest, PatternWithoutDashesBecomesTheDefaultDot)
{
    applier->setLinetype(WzGiLinetype(), 1.0);
    const WzGiLinetype lt = applier->linetype();
    ASSERT_EQ(lt.m_dashes.length(), 1u);
    EXPECT_EQ(lt.m_dashes[0].m_length, 0.0);
    EXPECT_EQ(lt.m_flags & WzGiLinetype::kPatternLengthValid, 0u);
    EXPECT_EQ(applier->patternLength(), 0.0);
    EXPECT_FALSE(applier->apply(line(10), taker, WzGiLinetypeApplier::kOpen));
    EXPECT_TRUE(taker.pieces.empty());
}

TEST_F(LinetypeApplierTest, GapsOnlyGetADotAppendedAndLayDotsOneApart)
{
    applier->setLinetype(pattern({-1.0}), 1.0);
    ASSERT_EQ(applier->linetype().m_dashes.length(), 2u);
    ASSERT_TRUE(applier->apply(line(10), taker, WzGiLinetypeApplier::kOpen));
    const std::vector<Piece> dots = taker.of(Piece::kDot);
    ASSERT_GE(dots.size(), 8u);
    EXPECT_EQ(taker.of(Piece::kSegment).size(), 0u);
    for (std::size_t i = 1; i < dots.size(); ++i) EXPECT_NEAR((dots[i].from - dots[i - 1].from) * 10, 1.0, 1e-9);
}

TEST_F(LinetypeApplierTest, PatternsFittedToCurves)
{
    struct Case
    {
        const char* name;
        std::initializer_list<double> dashes;
        bool closed;
        double length;
        std::vector<std::pair<double, double>> segments;  // in lengths along the curve
    } cases[] = {
        // n = floor(10 / 3 + 0.5) = 3, stretched by 10 / 9.
        {"closed 10, 2/-1", {2, -1}, true, 10, {{0, 20.0 / 9}, {30.0 / 9, 50.0 / 9}, {60.0 / 9, 80.0 / 9}}},
        // L / P rounds to 1 with two dashes: two repetitions of half the curve.
        {"closed 10, 5/-3", {5, -3}, true, 10, {{0, 3.125}, {5, 8.125}}},
        // n = 3, remainder 1, start offset 1.5.
        {"open 10, 2/-1", {2, -1}, false, 10, {{0, 1.5}, {2.5, 4.5}, {5.5, 7.5}, {8.5, 10}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        taker.pieces.clear();
        applier->setLinetype(pattern(c.dashes), 1.0);
        if (c.closed)
        {
            const WzGeCircArc3d curve = circle(c.length);
            const double r = curve.radius();
            ASSERT_TRUE(applier->apply(curve, taker, WzGiLinetypeApplier::kAskCurve));
            const std::vector<Piece> segs = taker.of(Piece::kSegment);
            ASSERT_EQ(segs.size(), c.segments.size());
            for (std::size_t i = 0; i < segs.size(); ++i)
            {
                EXPECT_NEAR(segs[i].from * r, c.segments[i].first, 1e-9);
                EXPECT_NEAR(segs[i].to * r, c.segments[i].second, 1e-9);
            }
        }
        else
        {
            ASSERT_TRUE(applier->apply(line(c.length), taker, WzGiLinetypeApplier::kAskCurve));
            const std::vector<Piece> segs = taker.of(Piece::kSegment);
            ASSERT_EQ(segs.size(), c.segments.size());
            for (std::size_t i = 0; i < segs.size(); ++i)
            {
                EXPECT_NEAR(segs[i].from * c.length, c.segments[i].first, 1e-9);
                EXPECT_NEAR(segs[i].to * c.length, c.segments[i].second, 1e-9);
            }
        }
        EXPECT_TRUE(taker.of(Piece::kDot).empty());
    }
}

TEST_F(LinetypeApplierTest, DotPatternGetsDotsAtBothEndsWithEqualGaps)
{
    applier->setLinetype(pattern({0.0, -1.0}), 1.0);
    ASSERT_TRUE(applier->apply(line(10.5), taker, WzGiLinetypeApplier::kOpen));
    const std::vector<Piece> dots = taker.of(Piece::kDot);
    ASSERT_EQ(dots.size(), 11u);
    EXPECT_NEAR(dots.front().from * 10.5, 0.0, 1e-9);
    EXPECT_NEAR(dots.back().from * 10.5, 10.5, 1e-9);
    // Equal end gaps: the gap after the first dot equals the one before the last.
    EXPECT_NEAR((dots[1].from - dots[0].from) * 10.5, (dots[10].from - dots[9].from) * 10.5, 1e-9);
}

TEST_F(LinetypeApplierTest, FallbacksReportTheWholeCurveOrNothing)
{
    struct Case
    {
        const char* name;
        WzGiLinetype lt;
        double scale;
        bool applies;  // anything reported
    } cases[] = {
        // More than 10 000 repetitions.
        {"over 10000", pattern({1e-4, -1e-4}), 1.0, true},
        // Hostile rows: a dash that is not a number, a negative scale, a
        // scale that makes the pattern vanish.
        {"NaN dash", pattern({2, std::nan(""), -1}), 1.0, true},
        {"scale -1", pattern({2, -1}), -1.0, true},
        {"scale 1e-300", pattern({2, -1}), 1e-300, true},
        {"infinite scale", pattern({2, -1}), HUGE_VAL, true},
        // Gaps and dots only, too dense: nothing visible to fall back on.
        {"dots too dense", pattern({0, -1e-5}), 1.0, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        taker.pieces.clear();
        applier->setLinetype(c.lt, c.scale);
        EXPECT_EQ(applier->apply(line(10), taker, WzGiLinetypeApplier::kOpen), c.applies);
        if (c.applies)
        {
            ASSERT_EQ(taker.pieces.size(), 1u);
            EXPECT_EQ(taker.pieces[0].kind, Piece::kSegment);
            EXPECT_EQ(taker.pieces[0].from, 0.0);
            EXPECT_EQ(taker.pieces[0].to, 1.0);
        }
        else
            EXPECT_TRUE(taker.pieces.empty());
    }
}

TEST_F(LinetypeApplierTest, TinyParameterRangeGivesADotAtItsStart)
{
    applier->setLinetype(pattern({2, -1}), 1.0);
    const WzGeCircArc3d arc(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 1, 0).normal(), 4.0, 0.25,
                            0.25 + 5e-11);
    ASSERT_TRUE(applier->apply(arc, taker, WzGiLinetypeApplier::kOpen));
    ASSERT_EQ(taker.pieces.size(), 1u);
    EXPECT_EQ(taker.pieces[0].kind, Piece::kDot);
    EXPECT_EQ(taker.pieces[0].from, 0.25);
}

TEST_F(LinetypeApplierTest, DashThatDoesNotAdvanceRunsToTheEnd)
{
    // n = 5, remainder 1: the first element is the start offset 0.5, then a
    // gap of 2; the next dash advances by 1e-13 in parameter.
    applier->setLinetype(pattern({1e-12, -2}), 1.0);
    ASSERT_TRUE(applier->apply(line(11), taker, WzGiLinetypeApplier::kOpen));
    const std::vector<Piece> segs = taker.of(Piece::kSegment);
    ASSERT_EQ(segs.size(), 2u);
    EXPECT_NEAR(segs[0].to * 11, 0.5, 1e-9);
    EXPECT_NEAR(segs[1].from * 11, 2.5, 1e-9);
    EXPECT_EQ(segs[1].to, 1.0);
}

TEST_F(LinetypeApplierTest, ShapeDashReportedAtTheEndOfItsElementScaled)
{
    WzGiLinetype lt = pattern({2, -1});
    WzGiLinetypeDash& shape = lt.m_dashes[0];
    shape.m_flags = WzLinetypeDash::kShape;
    shape.m_shapeNumber = 131;
    shape.m_shapeScale = 0.5;
    shape.m_rotation = 0.7;
    shape.m_offsetX = 0.2;
    shape.m_offsetY = -0.3;
    applier->setLinetype(lt, 1.0);
    const WzGeCircArc3d curve = circle(10);
    ASSERT_TRUE(applier->apply(curve, taker, WzGiLinetypeApplier::kClosed));
    const std::vector<Piece> shapes = taker.of(Piece::kShape);
    const std::vector<Piece> segs = taker.of(Piece::kSegment);
    ASSERT_EQ(shapes.size(), 3u);
    ASSERT_EQ(segs.size(), 3u);
    const double eff = 10.0 / 9.0;
    for (std::size_t i = 0; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ(shapes[i].from, segs[i].to);
        EXPECT_DOUBLE_EQ(shapes[i].dash.m_shapeScale, 0.5 * eff);
        EXPECT_DOUBLE_EQ(shapes[i].dash.m_offsetX, 0.2 * eff);
        EXPECT_DOUBLE_EQ(shapes[i].dash.m_offsetY, -0.3 * eff);
        EXPECT_EQ(shapes[i].dash.m_rotation, 0.7);
        EXPECT_EQ(shapes[i].dash.m_length, 2.0);
        EXPECT_EQ(shapes[i].dash.m_shapeNumber, 131);
    }
}

TEST_F(LinetypeApplierTest, HostilePatternLengthEndsAtTheElementCap)
{
    // The stored length (1000) is far from the dash sum (1e-6): every pass
    // lays the repetitions of a nearly empty pattern, and passes repeat.
    WzGiLinetype lt = pattern({5e-7, -5e-7});
    lt.m_patternLength = 1000;
    lt.m_flags = WzGiLinetype::kPatternLengthValid;
    applier->setLinetype(lt, 1.0);
    ASSERT_TRUE(applier->apply(line(2000), taker, WzGiLinetypeApplier::kOpen));
    ASSERT_FALSE(taker.pieces.empty());
    EXPECT_LE(taker.pieces.size(), 20000u + 4u);
    EXPECT_EQ(taker.pieces.back().kind, Piece::kSegment);
    EXPECT_EQ(taker.pieces.back().to, 1.0);
    double previous = -1.0;
    for (const Piece& p : taker.pieces)
    {
        EXPECT_GE(p.from, previous);
        EXPECT_LE(p.to, 1.0);
        previous = p.from;
    }
}

TEST_F(LinetypeApplierTest, LengthDifferingPatternRepeatsPassesToTheEnd)
{
    // Stored length 3 over dashes summing 2: each pass covers less than the
    // curve, so passes repeat until the end.
    WzGiLinetype lt = pattern({1, -1});
    lt.m_patternLength = 3;
    lt.m_flags = WzGiLinetype::kPatternLengthValid;
    applier->setLinetype(lt, 1.0);
    ASSERT_TRUE(applier->apply(line(12), taker, WzGiLinetypeApplier::kOpen));
    const std::vector<Piece> segs = taker.of(Piece::kSegment);
    ASSERT_GE(segs.size(), 5u);
    EXPECT_NEAR(segs.back().to, 1.0, 1e-12);
    for (std::size_t i = 1; i < segs.size(); ++i) EXPECT_GE(segs[i].from, segs[i - 1].to);
}

TEST_F(LinetypeApplierTest, AbortIsAskedEveryTenthElementAndStopsAtOnce)
{
    applier->setLinetype(pattern({1, -1}), 1.0);
    taker.abortAt = 2;
    ASSERT_TRUE(applier->apply(line(100), taker, WzGiLinetypeApplier::kOpen));
    EXPECT_EQ(taker.abortQueries, 2);
    // Nineteen elements ran before the second question: ten dashes at most.
    EXPECT_LE(taker.pieces.size(), 10u);
    EXPECT_GE(taker.pieces.size(), 9u);
}

TEST_F(LinetypeApplierTest, UnboundedCurveIsDegenerateGeometry)
{
    applier->setLinetype(pattern({1, -1}), 1.0);
    WzGeLineSeg3d seg = line(10);
    // A line segment's interval cannot be unbounded; its unbounded parent
    // kind is the line.
    WzGeLine3d unbounded(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 1, 0));
    try
    {
        applier->apply(unbounded, taker, WzGiLinetypeApplier::kOpen);
        ADD_FAILURE();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eDegenerateGeometry);
    }
    EXPECT_TRUE(taker.pieces.empty());
    (void)seg;
}

TEST_F(LinetypeApplierTest, CachedPatternLengthAndVisibleDash)
{
    applier->setLinetype(pattern({2, -1, 0}), 2.0);
    EXPECT_DOUBLE_EQ(applier->patternLength(), 6.0);
    EXPECT_TRUE(applier->hasVisibleDash());
    applier->setLinetypeUnchecked(pattern({-1}), 3.0);
    EXPECT_DOUBLE_EQ(applier->patternLength(), 3.0);
    EXPECT_FALSE(applier->hasVisibleDash());
    EXPECT_EQ(applier->linetype().m_dashes.length(), 1u);
    EXPECT_EQ(applier->linetypeScale(), 3.0);
}
}  // namespace
}  // namespace linetype_test

namespace linetype_test
{
namespace
{
// Arc length of a curve between two parameters by Simpson's rule on the
// first derivative: an independent check of the applier's length queries.
double arcLengthBetween(const WzGeCurve3d& curve, double a, double b)
{
    const int n = 2000;
    const double h = (b - a) / n;
    double sum = 0.0;
    WzArray<WzGeVector3d> d;
    for (int i = 0; i <= n; ++i)
    {
        curve.evalPoint(a + i * h, 1, d);
        const double w = (i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0);
        sum += w * d[0].length();
    }
    return sum * h / 3.0;
}

TEST_F(LinetypeApplierTest, NegativeStoredPatternLengthLaysNoEndlessTail)
{
    // A damaged record: the stored length is negative. The repetition count
    // comes out negative, no element is laid, and only the tail (half a
    // nearly empty dash) would advance each pass.
    WzGiLinetype lt = pattern({1e-9, -1e-9});
    lt.m_patternLength = -1.0;
    lt.m_flags = WzGiLinetype::kPatternLengthValid;
    applier->setLinetype(lt, 1.0);
    ASSERT_TRUE(applier->apply(line(10), taker, WzGiLinetypeApplier::kOpen));
    EXPECT_LE(taker.pieces.size(), 20000u + 4u);
    for (const Piece& p : taker.pieces)
    {
        EXPECT_GE(p.from, 0.0);
        EXPECT_LE(p.to, 1.0);
    }
}

TEST_F(LinetypeApplierTest, DashEndsOnCurvesMatchTheirArcLength)
{
    // Open curves with parameters that are not lengths, or not from 0: each
    // reported parameter must lie at the arc length the open fit predicts.
    // Pattern 2, -1 (P = 3), start offset (R + 2) / 2.
    const WzGeVector3d normal = WzGeVector3d(1, -2, 2).normal();
    const WzGeCircArc3d arc(WzGePoint3d(3, -1, 2), normal, normal.perpVector(), 4.0, 1.0, 5.3);
    const WzGeEllipArc3d ellipse(WzGePoint3d(-2, 1, 0.5), WzGeVector3d(1, 1, 0).normal(),
                                 WzGeVector3d(0, 0, 1), 7.0, 2.5, 0.3, 4.9);
    const WzGeCurve3d* curves[] = {&arc, &ellipse};
    for (const WzGeCurve3d* pCurve : curves)
    {
        SCOPED_TRACE(pCurve == &arc ? "arc" : "ellipse");
        taker.pieces.clear();
        WzGeInterval interval;
        pCurve->getInterval(interval);
        const double lower = interval.lowerBound();
        const double length = arcLengthBetween(*pCurve, lower, interval.upperBound());
        applier->setDeviation(1e-9);
        applier->setLinetype(pattern({2, -1}), 1.0);
        ASSERT_TRUE(applier->apply(*pCurve, taker, WzGiLinetypeApplier::kOpen));
        const double n = std::floor(length / 3.0);
        const double start = (length - 3.0 * n + 2.0) / 2.0;
        const std::vector<Piece> segs = taker.of(Piece::kSegment);
        ASSERT_EQ(segs.size(), std::size_t(n) + 1);
        // The ellipse measures its length along its samples.
        const double tol = pCurve == &arc ? 1e-6 : 1e-4;
        for (std::size_t k = 0; k < segs.size(); ++k)
        {
            const double from = k == 0 ? 0.0 : start + 1.0 + 3.0 * double(k - 1);
            const double to = k + 1 == segs.size() ? length : start + 3.0 * double(k);
            EXPECT_NEAR(arcLengthBetween(*pCurve, lower, segs[k].from), from, tol) << k;
            EXPECT_NEAR(arcLengthBetween(*pCurve, lower, segs[k].to), to, tol) << k;
        }
    }
}
}  // namespace
}  // namespace linetype_test
