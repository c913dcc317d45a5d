// The symbol-based applier: fitting a component to a curve, the stroke
// walk with its clips, end and vertex symbols, the per-curve driver, and
// hostile patterns that must end within the limits.

#include <cmath>
#include <limits>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeCompositeCurve3d.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/curves/WzGeLine3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "graphics/linetype/LinetypeFixture.h"
#include "graphics/linetype/symbol/DgLinetypeFixture.h"
#include "graphics/vectorizer/WzGiSubEntityTraitsForData.h"

namespace dg_linetype_test
{
namespace
{
constexpr double kDgApplierTestPi = 3.14159265358979323846;
constexpr std::uint32_t kDash = WzGiDgLinetypeStroke::kDash;
constexpr std::uint32_t kScalable = WzGiDgLinetypeStroke::kScalable;

// A straight polyline of the given length in an arbitrary direction: its
// parameter is its length, from 0.
WzGePolyline3d line(double length)
{
    // (0.6, -0.8) keeps a length of 10 exact in floating point.
    const WzGePoint3d base(1.5, -2.0, 0.75);
    WzArray<WzGePoint3d> pts;
    pts.append(base);
    pts.append(base + WzGeVector3d(0.6, -0.8, 0.0) * length);
    return WzGePolyline3d(pts);
}

struct Span
{
    double from, to;
    std::optional<double> endClip = std::nullopt;
    std::optional<double> startClip = std::nullopt;
};

void expectStrokes(const RecordingDgTaker& taker, const std::vector<Span>& expected, const char* name)
{
    const std::vector<Report> strokes = taker.of(Report::kStroke);
    ASSERT_EQ(strokes.size(), expected.size()) << name;
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_NEAR(strokes[i].from, expected[i].from, 1e-9) << name << " #" << i;
        EXPECT_NEAR(strokes[i].to, expected[i].to, 1e-9) << name << " #" << i;
        EXPECT_EQ(strokes[i].endClip.has_value(), expected[i].endClip.has_value()) << name << " #" << i;
        if (strokes[i].endClip && expected[i].endClip)
        {
            EXPECT_NEAR(*strokes[i].endClip, *expected[i].endClip, 1e-12) << name << " #" << i;
        }
        EXPECT_EQ(strokes[i].startClip.has_value(), expected[i].startClip.has_value()) << name << " #" << i;
        if (strokes[i].startClip && expected[i].startClip)
        {
            EXPECT_NEAR(*strokes[i].startClip, *expected[i].startClip, 1e-12) << name << " #" << i;
        }
    }
}

TEST(DgLinetypeApplierTest, ComponentsFittedToALineOfTen)
{
    struct Case
    {
        const char* name;
        WzGiDgLinetypeComponent comp;
        std::int32_t repeats;
        std::vector<Span> strokes;
    };
    WzGiDgLinetypeComponent phased = component({stroke(kDash, 2), stroke(0, 1)});
    phased.m_phase = 4.0;
    WzGiDgLinetypeComponent skipFirst = component({stroke(kDash, 2), stroke(0, 1)});
    skipFirst.m_phase = 2.0;
    WzGiDgLinetypeComponent limit2 =
        component({stroke(kDash | kScalable, 2), stroke(0, 1)}, WzGiDgLinetypeComponent::kIterationLimit);
    limit2.m_iterationLimit = 2;
    WzGiDgLinetypeComponent limit8 = limit2;
    limit8.m_iterationLimit = 8;
    const Case cases[] = {
        {"plain dash 2 gap 1", component({stroke(kDash, 2), stroke(0, 1)}), 4,
         {{0, 2}, {3, 5}, {6, 8}, {9, 11, 10.0}}},
        {"centre-stretch", component({stroke(kDash, 2), stroke(0, 1)}, WzGiDgLinetypeComponent::kCentreStretch), 4,
         {{0, 1.5}, {2.5, 4.5}, {5.5, 7.5}, {8.5, 10}}},
        {"centre-stretch of one plain dash", component({stroke(kDash, 2)}, WzGiDgLinetypeComponent::kCentreStretch),
         1, {{0, 10}}},
        {"phase 4", phased, 5, {{-1, 1, {}, 0.0}, {2, 4}, {5, 7}, {8, 10}}},
        {"phase equal to the first dash", skipFirst, 5, {{1, 3}, {4, 6}, {7, 9}}},
        {"iteration limit 2", limit2, 2, {{0, 4}, {5, 9}}},
        // Fit factor 0.125 raised to 0.7: dashes of 1.4, the end clips.
        {"fit below 0.7", limit8, 8,
         {{0, 1.4}, {2.4, 3.8}, {4.8, 6.2}, {7.2, 8.6}, {9.6, 11.0, 10.0}}},
        // Its chord on a polyline ends at the last vertex.
        {"straight stroke repeats to the end",
         component({stroke(kDash | WzGiDgLinetypeStroke::kStraight, 2), stroke(0, 1)}), 4,
         {{0, 2}, {3, 5}, {6, 8}, {9, 10}}},
    };
    const WzGePolyline3d curve = line(10);
    for (const Case& c : cases)
    {
        WiredApplier w;
        WzGiDgLinetypeComponents comps;
        comps.append(c.comp);
        w.use(comps);
        ASSERT_TRUE(w.applier->apply(curve, w.taker, 0)) << c.name;
        if (!(c.comp.m_flags & WzGiDgLinetypeComponent::kCentreStretch) || c.comp.strokeCount() > 1)
        {
            EXPECT_EQ(w.applier->repeatCount(), c.repeats) << c.name;
        }
        expectStrokes(w.taker, c.strokes, c.name);
        EXPECT_TRUE(w.taker.of(Report::kWidthDot).empty()) << c.name;
    }
}

TEST(DgLinetypeApplierTest, CentreStretchCoversACurveThatHoldsWholePatterns)
{
    // Twelve units hold four patterns of three: the stretched ends are half
    // dashes and the last one reaches the end of the curve.
    WiredApplier w;
    WzGiDgLinetypeComponents comps;
    comps.append(component({stroke(kDash, 2), stroke(0, 1)}, WzGiDgLinetypeComponent::kCentreStretch));
    w.use(comps);
    ASSERT_TRUE(w.applier->apply(line(12), w.taker, 0));
    expectStrokes(w.taker, {{0, 1}, {2, 4}, {5, 7}, {8, 10}, {11, 12}}, "twelve");
}

TEST(DgLinetypeApplierTest, ZeroLengthDashesAreWidthDots)
{
    WiredApplier w;
    WzGiDgLinetypeComponents comps;
    comps.append(component({stroke(kDash, 0), stroke(0, 1)}));
    w.use(comps);
    ASSERT_TRUE(w.applier->apply(line(10), w.taker, 0));
    const std::vector<Report> dots = w.taker.of(Report::kWidthDot);
    ASSERT_EQ(dots.size(), 10u);
    for (std::size_t i = 0; i < dots.size(); ++i) EXPECT_NEAR(dots[i].from, double(i), 1e-9);
    EXPECT_TRUE(w.taker.of(Report::kStroke).empty());
}

TEST(DgLinetypeApplierTest, VertexSymbolsOnlyAtInnerVerticesOfPolylines)
{
    WzGiDgLinetypeStroke withSymbol = stroke(0, 1);
    withSymbol.m_symbolId = linetype_test::idOf(&withSymbol);
    withSymbol.m_symbolFlags = WzGiDgLinetypeStroke::kAtVertices;
    const WzGiDgLinetypeComponent comp = component({stroke(kDash, 2), withSymbol});
    WzArray<WzGePoint3d> pts;
    pts.append(WzGePoint3d(0, 0, 0));
    pts.append(WzGePoint3d(3, 4, 0));
    pts.append(WzGePoint3d(3, 4, 2));
    pts.append(WzGePoint3d(-1, 4, 2));
    const WzGePolyline3d polyline(pts);
    WiredApplier w;
    WzGiDgLinetypeComponents comps;
    comps.append(comp);
    w.use(comps);
    ASSERT_TRUE(w.applier->apply(polyline, w.taker, 0));
    const std::vector<Report> symbols = w.taker.of(Report::kSymbol);
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_NEAR(symbols[0].from, 5.0, 1e-9);
    EXPECT_NEAR(symbols[1].from, 7.0, 1e-9);
    EXPECT_EQ(symbols[0].from, symbols[0].to);
    // None on a line segment; an arc cannot have them and the component fails.
    WiredApplier onLine;
    onLine.use(comps);
    ASSERT_TRUE(onLine.applier->apply(WzGeLineSeg3d(WzGePoint3d(0, 0, 0), WzGePoint3d(7, 1, 0)), onLine.taker, 0));
    EXPECT_TRUE(onLine.taker.of(Report::kSymbol).empty());
    WiredApplier onArc;
    onArc.use(comps);
    const WzGeCircArc3d arc(WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), 5.0, 0.0, 2.0);
    EXPECT_FALSE(onArc.applier->apply(arc, onArc.taker, 0));
    EXPECT_FALSE(onArc.taker.of(Report::kStroke).empty());
    // Without vertex handling (circles, plinegen) nothing is asked for.
    WiredApplier noVertex;
    noVertex.use(comps);
    noVertex.applier->flags() &= std::uint16_t(~WzGiDgLinetypeApplierImpl::kVertexMode);
    ASSERT_TRUE(noVertex.applier->apply(polyline, noVertex.taker, 0));
    EXPECT_TRUE(noVertex.taker.of(Report::kSymbol).empty());
}

TEST(DgLinetypeApplierTest, EndSymbolsAndStrokeSymbols)
{
    WzGiDgLinetypeStroke atStart = stroke(kDash, 2);
    atStart.m_symbolId = linetype_test::idOf(&atStart);
    atStart.m_anchor = WzGiDgLinetypeStroke::kAtCentre;
    WzGiDgLinetypeStroke atEnd = stroke(0, 1);
    atEnd.m_symbolId = linetype_test::idOf(&atEnd);
    atEnd.m_symbolFlags = WzGiDgLinetypeStroke::kAtCurveEnd;
    WiredApplier w;
    WzGiDgLinetypeComponents comps;
    comps.append(component({atStart, atEnd}));
    w.use(comps);
    ASSERT_TRUE(w.applier->apply(line(10), w.taker, 0));
    const std::vector<Report> symbols = w.taker.of(Report::kSymbol);
    // One per drawn dash (anchored strokes before the first end-symbol
    // stroke), then the end symbol at the curve's end.
    ASSERT_EQ(symbols.size(), 5u);
    EXPECT_NEAR(symbols[3].from, 9.0, 1e-9);
    ASSERT_TRUE(symbols[3].endClip.has_value());
    EXPECT_NEAR(*symbols[3].endClip, 10.0, 1e-12);
    EXPECT_NEAR(symbols[4].from, 10.0, 1e-9);
    EXPECT_FALSE(symbols[4].endClip.has_value());
    EXPECT_EQ(w.applier->firstEndSymbolStroke(), 0xFFFFFFFFu);
}

TEST(DgLinetypeApplierTest, ModifiersScaleShiftAndAreIgnoredByFlaggedComponents)
{
    WzGiSubEntityTraitsForData traits;
    WzGiDgLinetypeModifiers m;
    m.m_flags = WzGiDgLinetypeModifiers::kDashScale | WzGiDgLinetypeModifiers::kShiftDistance;
    m.m_dashScale = 1.5;
    m.m_shift = 1.0;
    const WzGiLineStyleModifiers words = m.toWords();
    traits.setLineStyleModifiers(&words);
    WiredApplier w;
    w.pTraits = &traits;
    WzGiDgLinetypeComponents comps;
    comps.append(component({stroke(kDash | kScalable, 2), stroke(0, 1)}));
    comps.append(component({stroke(kDash | kScalable, 2), stroke(0, 1)}, WzGiDgLinetypeComponent::kIgnoresModifiers));
    w.use(comps);
    ASSERT_TRUE(w.applier->apply(line(10), w.taker, 0));
    const std::vector<Report> strokes = w.taker.of(Report::kStroke);
    // First component: dash 3, gap 1, shifted by 1: [-1, 2] clipped at 0.
    ASSERT_GE(strokes.size(), 2u);
    EXPECT_NEAR(strokes[0].from, -1.0, 1e-9);
    EXPECT_NEAR(strokes[0].to, 2.0, 1e-9);
    ASSERT_TRUE(strokes[0].startClip.has_value());
    EXPECT_NEAR(strokes[1].from, 3.0, 1e-9);
    EXPECT_NEAR(strokes[1].to, 6.0, 1e-9);
    // Second component: its own lengths from the start.
    std::size_t second = 0;
    for (std::size_t i = 1; i < strokes.size(); ++i)
        if (strokes[i].from < strokes[i - 1].from) second = i;
    ASSERT_GT(second, 0u);
    EXPECT_NEAR(strokes[second].from, 0.0, 1e-9);
    EXPECT_NEAR(strokes[second].to, 2.0, 1e-9);
    EXPECT_TRUE(w.state.isActive());
}

TEST(DgLinetypeApplierTest, SolidComponentIsOneStrokeAndVertexModeRestartsPerSegment)
{
    WzArray<WzGePoint3d> pts;
    pts.append(WzGePoint3d(0, 0, 0));
    pts.append(WzGePoint3d(4, 0, 0));
    pts.append(WzGePoint3d(4, 0, 0));  // a zero-length segment is skipped
    pts.append(WzGePoint3d(4, 5, 0));
    const WzGePolyline3d polyline(pts);
    WiredApplier solid;
    WzGiDgLinetypeComponents one;
    WzGiDgLinetypeComponent solidComp = component({stroke(kDash, 2)});
    solidComp.m_solidLength = 0.0;
    one.append(solidComp);
    solid.use(one);
    ASSERT_TRUE(solid.applier->apply(polyline, solid.taker, 0));
    expectStrokes(solid.taker, {{0, 9}}, "solid");

    WiredApplier perSegment;
    WzGiDgLinetypeComponents restart;
    restart.append(component({stroke(kDash, 2), stroke(0, 1)}, WzGiDgLinetypeComponent::kRestartAtVertices));
    perSegment.use(restart);
    ASSERT_TRUE(perSegment.applier->apply(polyline, perSegment.taker, 0));
    // Each segment (a line of its own, parameters 0 to 1) starts the pattern.
    const std::vector<Report> strokes = perSegment.taker.of(Report::kStroke);
    ASSERT_EQ(strokes.size(), 4u);
    EXPECT_NEAR(strokes[0].from, 0.0, 1e-12);
    EXPECT_NEAR(strokes[0].to, 0.5, 1e-12);
    EXPECT_NEAR(strokes[1].from, 0.75, 1e-12);
    EXPECT_NEAR(strokes[2].from, 0.0, 1e-12);
    EXPECT_NEAR(strokes[2].to, 0.4, 1e-12);
    EXPECT_NEAR(strokes[3].from, 0.6, 1e-12);
    // The flags the per-segment walk switched are back.
    EXPECT_EQ(perSegment.applier->flags() & 0x0C, WzGiDgLinetypeApplierImpl::kVertexMode);
}

TEST(DgLinetypeApplierTest, ComponentScaleOnlyForFlaggedComponentsOfSeveral)
{
    const WzGiDgLinetypeComponent device = component({stroke(kDash, 2), stroke(0, 1)},
                                                     WzGiDgLinetypeComponent::kIgnoresModifiers |
                                                         WzGiDgLinetypeComponent::kDeviceUnits);
    WiredApplier single;
    WzGiDgLinetypeComponents alone;
    alone.append(component({stroke(kDash, 2)}, device.m_flags));
    single.taker.ownScale = 4.0;
    single.use(alone, 1.0);
    ASSERT_TRUE(single.applier->apply(line(10), single.taker, 0));
    EXPECT_TRUE(single.taker.scaleQueries.empty());

    WiredApplier several;
    WzGiDgLinetypeComponents two;
    two.append(device);
    two.append(component({stroke(kDash, 1), stroke(0, 1)}));
    several.taker.ownScale = 2.0;
    several.use(two, 1.0);
    ASSERT_TRUE(several.applier->apply(line(12), several.taker, 0));
    ASSERT_EQ(several.taker.scaleQueries.size(), 1u);
    EXPECT_EQ(several.taker.scaleQueries[0], 1u);
    const std::vector<Report> strokes = several.taker.of(Report::kStroke);
    ASSERT_FALSE(strokes.empty());
    EXPECT_NEAR(strokes[0].to, 4.0, 1e-9);
    // The linetype scale is back for the second component.
    EXPECT_EQ(several.applier->linetypeScale(), 1.0);
}

TEST(DgLinetypeApplierTest, OffsetComponentsRunToTheLeftOfTravel)
{
    // A composite of a line along +x and a counter-clockwise arc: offset +1
    // moves the line to y = 1 and shrinks the arc's radius by 1.
    WzArray<WzSharedPtr<WzGeCurve3d>> list;
    list.append(WzSharedPtr<WzGeCurve3d>(new WzGeLineSeg3d(WzGePoint3d(0, 0, 0), WzGePoint3d(5, 0, 0))));
    list.append(WzSharedPtr<WzGeCurve3d>(
        new WzGeCircArc3d(WzGePoint3d(5, 3, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, -1, 0), 3.0, 0.0, kDgApplierTestPi / 2)));
    const WzGeCompositeCurve3d composite(list);
    WiredApplier w;
    WzGiDgLinetypeComponents comps;
    WzGiDgLinetypeComponent c = component({stroke(kDash, 100)});
    c.m_offset = 1.0;
    comps.append(c);
    w.use(comps);
    ASSERT_TRUE(w.applier->apply(composite, w.taker, 0));
    // The curve given to the taker for the strokes is the offset one.
    ASSERT_GE(w.taker.curves.size(), 2u);
    ASSERT_NE(w.taker.curves[0], &composite);
    const WzGePoint3d start = w.taker.curveEnds[0].first;
    const WzGePoint3d end = w.taker.curveEnds[0].second;
    EXPECT_NEAR(start.y, 1.0, 1e-9);
    EXPECT_NEAR(start.x, 0.0, 1e-9);
    // The arc's end (8, 3) moves towards the centre (5, 3) by 1.
    EXPECT_NEAR(end.x, 7.0, 1e-9);
    EXPECT_NEAR(end.y, 3.0, 1e-9);
    const std::vector<Report> strokes = w.taker.of(Report::kStroke);
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(w.taker.curves.back(), &composite);
}

TEST(DgLinetypeApplierTest, HostilePatternsEndWithinTheLimits)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* name;
        WzGiDgLinetypeComponent comp;
        bool onArc;
        double length;
    };
    WzGiDgLinetypeComponent bigLimit =
        component({stroke(kDash | kScalable, 2), stroke(0, 1)}, WzGiDgLinetypeComponent::kIterationLimit);
    bigLimit.m_iterationLimit = 4000000000u;
    WzGiDgLinetypeComponent nanPhase = component({stroke(kDash, 2), stroke(0, 1)});
    nanPhase.m_phase = nan;
    WzGiDgLinetypeComponent fraction =
        component({stroke(kDash | kScalable, 1e-9), stroke(kScalable, 1e-9)},
                  WzGiDgLinetypeComponent::kPhaseIsFraction);
    fraction.m_phase = 0.25;
    const Case cases[] = {
        {"straight stroke longer than the arc's diameter",
         component({stroke(kDash | WzGiDgLinetypeStroke::kStraight, 30), stroke(0, 1)}), true, 0},
        {"a 1e-12 dash on a curve of 1e6", component({stroke(kDash, 1e-12), stroke(0, 1e-12)}), false, 1e6},
        {"iteration limit 4e9", bigLimit, false, 10},
        {"NaN phase", nanPhase, false, 10},
        {"fraction mode of tiny strokes", fraction, false, 1e6},
        {"NaN stroke", component({stroke(kDash, nan), stroke(0, 1)}), false, 10},
        {"straight zero strokes", component({stroke(kDash | WzGiDgLinetypeStroke::kStraight, 0), stroke(0, 0)}),
         false, 10},
        {"backward stroke", component({stroke(kDash, 2), stroke(0, -3)}), false, 10},
    };
    for (const Case& c : cases)
    {
        WiredApplier w;
        WzGiDgLinetypeComponents comps;
        comps.append(c.comp);
        w.use(comps);
        if (c.onArc)
            w.applier->apply(WzGeCircArc3d(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), 5.0), w.taker, 0);
        else
            w.applier->apply(line(c.length), w.taker, 0);
        EXPECT_LE(w.taker.reports.size(), 2u * 50001u) << c.name;
        for (const Report& r : w.taker.reports)
        {
            EXPECT_TRUE(std::isfinite(r.from) && std::isfinite(r.to)) << c.name;
        }
    }
    // A NaN phase counts as none: the plain layout.
    WiredApplier w;
    WzGiDgLinetypeComponents comps;
    comps.append(nanPhase);
    w.use(comps);
    ASSERT_TRUE(w.applier->apply(line(10), w.taker, 0));
    expectStrokes(w.taker, {{0, 2}, {3, 5}, {6, 8}, {9, 11, 10.0}}, "NaN phase");
    // An unbounded curve lays nothing (the node draws it continuous).
    WiredApplier x;
    x.use(comps);
    EXPECT_FALSE(x.applier->apply(WzGeLine3d(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 1, 0)), x.taker, 0));
    EXPECT_TRUE(x.taker.reports.empty());
}

TEST(DgLinetypeApplierTest, PlainDashesMatchTheClassicApplierOnOpenCurves)
{
    // The classic applier centres the pattern on an open curve; a
    // centre-stretched component of the same dashes lays the same pieces.
    struct Curve
    {
        const char* name;
        std::shared_ptr<WzGeCurve3d> curve;
    };
    WzArray<WzGePoint3d> pts;
    pts.append(WzGePoint3d(0.5, 0.25, -1));
    pts.append(WzGePoint3d(4.5, 3.25, -1));
    pts.append(WzGePoint3d(4.5, 3.25, 6));
    pts.append(WzGePoint3d(-2, 1, 6));
    const Curve curves[] = {
        {"line", std::make_shared<WzGeLineSeg3d>(WzGePoint3d(1, 2, 3), WzGePoint3d(-6, 9, 4))},
        {"arc", std::make_shared<WzGeCircArc3d>(WzGePoint3d(1, 2, 3), WzGeVector3d(1, 2, 2).normal(),
                                                 WzGeVector3d(2, -1, 0).normal(), 4.0, 0.3, 4.1)},
        {"polyline", std::make_shared<WzGePolyline3d>(pts)},
        {"line holding whole patterns", std::make_shared<WzGeLineSeg3d>(WzGePoint3d(0, 0, 0), WzGePoint3d(0, 12, 0))},
    };
    for (const Curve& c : curves)
    {
        WzRxObjectImpl<WzGiLinetypeApplierImpl> classic;
        classic.setLinetype(linetype_test::pattern({2.0, -1.0}), 1.0);
        linetype_test::RecordingTaker classicTaker;
        ASSERT_TRUE(classic.apply(*c.curve, classicTaker, WzGiLinetypeApplier::kOpen)) << c.name;
        WiredApplier w;
        WzGiDgLinetypeComponents comps;
        comps.append(component({stroke(kDash, 2), stroke(0, 1)}, WzGiDgLinetypeComponent::kCentreStretch));
        w.use(comps);
        ASSERT_TRUE(w.applier->apply(*c.curve, w.taker, 0)) << c.name;
        const std::vector<linetype_test::Piece> expected = classicTaker.of(linetype_test::Piece::kSegment);
        const std::vector<Report> got = w.taker.of(Report::kStroke);
        ASSERT_EQ(got.size(), expected.size()) << c.name;
        for (std::size_t i = 0; i < got.size(); ++i)
        {
            EXPECT_NEAR(got[i].from, expected[i].from, 1e-7) << c.name << " #" << i;
            EXPECT_NEAR(got[i].to, expected[i].to, 1e-7) << c.name << " #" << i;
        }
    }
}

TEST(DgLinetypeApplierTest, EachOffsetCurveGetsItsOwnLengths)
{
    // Two offset components on one arc: each offset curve is made and freed
    // in turn, often at the same address with the same interval, and must
    // not be walked with the lengths of the one before it. Counter-clockwise
    // radius 10 offset by 1 and 3 to the left: radii 9 and 7.
    const WzGeCircArc3d arc(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), 10.0, 0.0,
                            kDgApplierTestPi / 2);
    WiredApplier w;
    WzGiDgLinetypeComponents comps;
    for (double offset : {1.0, 3.0, 1.0})
    {
        WzGiDgLinetypeComponent c = component({stroke(kDash, 1), stroke(0, 1)});
        c.m_offset = offset;
        comps.append(c);
    }
    w.use(comps);
    ASSERT_TRUE(w.applier->apply(arc, w.taker, 0));
    std::vector<double> firstSpans;
    for (const Report& r : w.taker.reports)
    {
        ASSERT_EQ(r.kind, Report::kStroke);
        if (r.endClip) continue;
        firstSpans.push_back(r.to - r.from);
    }
    // A dash of 1 spans 1/9 of a radian at radius 9 and 1/7 at radius 7.
    ASSERT_FALSE(firstSpans.empty());
    int at9 = 0, at7 = 0;
    for (double span : firstSpans)
    {
        if (std::fabs(span - 1.0 / 9.0) < 1e-6)
            ++at9;
        else if (std::fabs(span - 1.0 / 7.0) < 1e-6)
            ++at7;
        else
            ADD_FAILURE() << "a dash spanning " << span;
    }
    // 14.1 units at radius 9 (7 dashes, twice), 11.0 at radius 7.
    EXPECT_EQ(at9, 14);
    EXPECT_EQ(at7, 5);
}

TEST(DgLinetypeApplierTest, OffsetCompositesMeetWhereTheirPiecesCross)
{
    // A line along +x, a counter-clockwise arc about (8, 0) of radius 3
    // turning right into it, then a line leaving the arc's end (8, -3).
    // Offset +1 to the left: the arc's radius becomes 2.
    const double root3 = std::sqrt(3.0);
    const WzGeVector3d z(0, 0, 1);
    struct Case
    {
        const char* name;
        WzGePoint3d lastEnd;
        // The expected pieces' ends, in order.
        std::vector<WzGePoint3d> ends;
    };
    const Case cases[] = {
        // Turning left off the arc: the next line crosses the offset arc
        // near the corner, so the arc ends on it.
        {"left turn after the arc",
         WzGePoint3d(8, 0, 0),
         {{0, 1, 0}, {8 - root3, 1, 0}, {8 - root3, 1, 0}, {7, -root3, 0}, {7, -root3, 0}, {7, 0, 0}}},
        // Turning right: the line's offset never meets the arc ahead of the
        // corner, so a straight segment bridges the arc's end to it.
        {"right turn after the arc",
         WzGePoint3d(8, -6, 0),
         {{0, 1, 0}, {8 - root3, 1, 0}, {8 - root3, 1, 0}, {8, -2, 0}, {8, -2, 0}, {9, -2, 0}, {9, -2, 0},
          {9, -6, 0}}},
    };
    for (const Case& c : cases)
    {
        WzArray<WzSharedPtr<WzGeCurve3d>> list;
        list.append(WzSharedPtr<WzGeCurve3d>(new WzGeLineSeg3d(WzGePoint3d(0, 0, 0), WzGePoint3d(5, 0, 0))));
        list.append(WzSharedPtr<WzGeCurve3d>(new WzGeCircArc3d(WzGePoint3d(8, 0, 0), z, WzGeVector3d(1, 0, 0), 3.0,
                                                               kDgApplierTestPi, 1.5 * kDgApplierTestPi)));
        list.append(WzSharedPtr<WzGeCurve3d>(new WzGeLineSeg3d(WzGePoint3d(8, -3, 0), c.lastEnd)));
        const WzGeCompositeCurve3d composite(list);
        WiredApplier w;
        WzArray<WzSharedPtr<WzGeCurve3d>> pieces;
        w.applier->offsetCompositeCurve(composite, pieces, z, 1.0);
        ASSERT_EQ(std::size_t(pieces.length()) * 2, c.ends.size()) << c.name;
        for (std::uint32_t i = 0; i < pieces.length(); ++i)
        {
            WzGeInterval iv;
            pieces[i]->getInterval(iv);
            EXPECT_NEAR(pieces[i]->evalPoint(iv.lowerBound()).distanceTo(c.ends[2 * i]), 0.0, 1e-9)
                << c.name << " piece " << i << " start";
            EXPECT_NEAR(pieces[i]->evalPoint(iv.upperBound()).distanceTo(c.ends[2 * i + 1]), 0.0, 1e-9)
                << c.name << " piece " << i << " end";
        }
        // The arc stays on its offset circle.
        WzGeInterval iv;
        pieces[1]->getInterval(iv);
        EXPECT_NEAR(pieces[1]->evalPoint(0.5 * (iv.lowerBound() + iv.upperBound())).distanceTo(WzGePoint3d(8, 0, 0)),
                    2.0, 1e-9)
            << c.name;
    }
}

TEST(DgLinetypeApplierTest, OffsetArcsOfACompositeMeetAtTheirCrossing)
{
    // Two counter-clockwise arcs meeting at the origin with a left turn of
    // 1 radian: radius 5 about (0, 5), then radius 1. Offset 1 to the right
    // they grow to 6 and 2 and leave a gap on the outside of the turn; they
    // meet where the circles cross.
    const WzGeVector3d z(0, 0, 1);
    const WzGePoint3d c1(0, 5, 0), c2(-std::sin(1.0), std::cos(1.0), 0);
    const double quarter = 0.5 * kDgApplierTestPi;
    WzArray<WzSharedPtr<WzGeCurve3d>> list;
    list.append(WzSharedPtr<WzGeCurve3d>(new WzGeCircArc3d(c1, z, WzGeVector3d(1, 0, 0), 5.0, -quarter - 1.0, -quarter)));
    list.append(WzSharedPtr<WzGeCurve3d>(new WzGeCircArc3d(c2, z, WzGeVector3d(1, 0, 0), 1.0, 1.0 - quarter, 2.0 - quarter)));
    const WzGeCompositeCurve3d composite(list);
    WiredApplier w;
    WzArray<WzSharedPtr<WzGeCurve3d>> pieces;
    w.applier->offsetCompositeCurve(composite, pieces, z, -1.0);
    ASSERT_EQ(pieces.length(), 2u);
    WzGeInterval a, b;
    pieces[0]->getInterval(a);
    pieces[1]->getInterval(b);
    const WzGePoint3d joint = pieces[0]->evalPoint(a.upperBound());
    EXPECT_NEAR(joint.distanceTo(pieces[1]->evalPoint(b.lowerBound())), 0.0, 1e-9);
    EXPECT_NEAR(joint.distanceTo(c1), 6.0, 1e-9);
    EXPECT_NEAR(joint.distanceTo(c2), 2.0, 1e-9);
    // Both arcs run on past the corner to reach it.
    EXPECT_GT(a.upperBound(), -quarter);
    EXPECT_LT(b.lowerBound(), 1.0 - quarter);
    // Further apart the crossing is not near the corner: a bridge.
    pieces.setLogicalLength(0);
    w.applier->offsetCompositeCurve(composite, pieces, z, 0.5);
    ASSERT_EQ(pieces.length(), 3u);
    EXPECT_EQ(pieces[1]->type(), kLineSeg3d);
}

}  // namespace
}  // namespace dg_linetype_test
