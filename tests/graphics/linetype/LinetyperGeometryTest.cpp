// The classic linetyper's geometry: line strings, polygons, circles and arcs,
// polylines with bulges and widths, and the dash output (dots, wide dashes,
// shapes and text placed along the curve).

#include <cmath>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "graphics/conveyor/ConveyorTestSink.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/linetype/WzGiLinetypeWidth.h"
#include "gi/linetype/WzGiLinetyperImpl.h"
#include "graphics/linetype/LinetypeFixture.h"
#include "graphics/simplifier/FakePolyline.h"
#include "runtime/errors/WzError.h"

namespace linetype_test
{
namespace
{
constexpr double kPiG = 3.14159265358979323846;

// Distance of two vectors.
double vdist(const WzGeVector3d& a, const WzGeVector3d& b)
{
    return (a - b).length();
}

// Records also wide polylines, shapes and text with their vectors.
class LinetypeSink : public RecordingSink
{
    static ConveyorCall named(const char* op)
    {
        ConveyorCall c;
        c.op = op;
        return c;
    }
    static ConveyorCall pointsCall(const char* op, std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*,
                                   const WzGeVector3d*)
    {
        ConveyorCall c = named(op);
        c.points.assign(p, p + n);
        return c;
    }

public:
    void plineProc(const WzGiPolyline& polyline, const WzGeMatrix3d*, std::uint32_t, std::uint32_t) override
    {
        ConveyorCall c = named("pline");
        // The value slot carries the constant width. Sweep and centre are filled only for the
        // arc-backed polyline class; for other polylines they keep their defaults.
        c.value = polyline.constantWidth();
        if (const auto* p = dynamic_cast<const WzGiPolylineImplForGeCircArc3d*>(&polyline))
        {
            c.sweep = p->arc().endAng() - p->arc().startAng();
            c.points = {p->arc().center()};
        }
        calls.push_back(c);
    }
    void shapeProc(const WzGePoint3d& pos, const WzGeVector3d& dir, const WzGeVector3d& up, std::int32_t number,
                   const WzGiTextStyle* pStyle, const WzGeVector3d*) override
    {
        ConveyorCall c = pointsCall("shape", 1, &pos, nullptr, nullptr);
        c.vector1 = dir;
        c.vector2 = up;
        // ConveyorCall has no slot for a shape number, so arcType carries it here, and the
        // character count in textProc.
        c.arcType = number;
        c.flags = pStyle ? pStyle->flags() : 0;
        calls.push_back(c);
    }
    void textProc(const WzGePoint3d& pos, const WzGeVector3d& dir, const WzGeVector3d& up, const char16_t*,
                  std::int32_t n, bool, const WzGiTextStyle* pStyle, const WzGeVector3d*) override
    {
        ConveyorCall c = pointsCall("text", 1, &pos, nullptr, nullptr);
        c.vector1 = dir;
        c.vector2 = up;
        c.arcType = n;
        c.flags = pStyle ? pStyle->flags() : 0;
        // The -1 tells a call without a style from one whose style has size 0.
        c.value = pStyle ? pStyle->textSize() : -1;
        calls.push_back(c);
    }
    std::vector<ConveyorCall> of(const char* op) const
    {
        std::vector<ConveyorCall> r;
        for (const ConveyorCall& c : calls)
            if (c.op == op) r.push_back(c);
        return r;
    }
};

class LinetyperGeometryTest : public GiModuleTest
{
protected:
    // Links source to linetyper to sink and registers the two records, so a test only has to
    // choose a pattern with use() and draw through in().
    void SetUp() override
    {
        context.records.add(record);
        context.records.add(style);
        pNode = wzGiCreateByClass<WzGiLinetyper>();
        node().setDrawContext(&context);
        WzArray<double> deviations;
        // A tight deviation of 0.01 in all five slots keeps tessellated curves close to the true
        // ones, which the length tolerances of the tests count on.
        for (int i = 0; i < 5; ++i) deviations.append(0.01);
        node().setDeviation(deviations);
        node().input().addSource(source);
        node().output().setDestination(sink);
    }
    // The cast is unchecked and relies on the factory creating a WzGiLinetyperImpl; the option and
    // cache calls are made through it.
    WzGiLinetyperImpl& node() { return *static_cast<WzGiLinetyperImpl*>(pNode.get()); }
    // Looks the destination up on each call because setLinetype may link the source past the node.
    // A kept reference could go to the wrong receiver.
    WzGiConveyorGeometry& in() { return source.destination(); }
    void use(std::initializer_list<double> lengths, double scale = 1.0, std::uint32_t flags = 0)
    {
        record.dashes.clear();
        for (double l : lengths) record.dashes.push_back(dash(l));
        record.flags = flags;
        // The record keeps its address, and so its id, while its pattern changes. Clearing the
        // cache first makes the node read the new dashes rather than reuse what it knew under the
        // same id.
        node().clearCache();
        node().setLinetype(idOf(&record), scale, 0);
    }
    static double len(const ConveyorCall& c) { return c.points.front().distanceTo(c.points.back()); }

    RecordsConveyorContext context;
    FakeLinetypeRecord record;
    FakeStyleRecord style;
    WzGiLinetyperPtr pNode;
    WzGiConveyorEntryPoint source;
    LinetypeSink sink;
    // A unit vector, since 2, -1, 2 has length 3. Multiplying it by a number therefore gives a
    // distance along the line directly.
    const WzGeVector3d dir = WzGeVector3d(2.0, -1.0, 2.0) / 3.0;
    const WzGePoint3d base{1.5, -2.0, 0.75};
};

TEST_F(LinetyperGeometryTest, DashedLineStringLaysTheOpenCurveFit)
{
    use({2, -1});
    // A dashed linetype must leave the source linked to the node itself, not past it to the sink.
    // The cast goes through the simplifier to name the base subobject that the source is linked
    // to.
    ASSERT_EQ(&in(), static_cast<WzGiConveyorGeometry*>(static_cast<WzGiGeometrySimplifier*>(&node())));
    const WzGePoint3d pts[2] = {base, base + dir * 10};
    const WzGeVector3d normal(0, 0, 1);
    in().polylineProc(2, pts, &normal, nullptr, 7);
    const std::vector<ConveyorCall> lines = sink.of("polyline");
    // P is 3 and L is 10, so n = 3 with 1 left over. Each end gets (1 + 2) / 2 = 1.5, and two
    // whole dashes lie between gaps of 1.
    const double expected[4][2] = {{0, 1.5}, {2.5, 4.5}, {5.5, 7.5}, {8.5, 10}};
    ASSERT_EQ(lines.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_EQ(lines[i].points.size(), 2u);
        EXPECT_NEAR(lines[i].points[0].distanceTo(base + dir * expected[i][0]), 0.0, 1e-9);
        EXPECT_NEAR(lines[i].points[1].distanceTo(base + dir * expected[i][1]), 0.0, 1e-9);
        // Dashes go out with -1 and not with the 7 passed in; only a string that is not split
        // keeps its number, as the next test shows.
        EXPECT_EQ(lines[i].arcType, -1);
    }
    // The traits come back as they were.
    EXPECT_EQ(context.traitsObject.fill, 2);
}

TEST_F(LinetyperGeometryTest, ShortTwoPointStringsAndDotFallbacks)
{
    struct Case
    {
        const char* name;
        std::initializer_list<double> dashes;
        double length;
        // One entry per call expected at the sink: {2} is a single line, {1, 1} is two separate
        // dots.
        std::vector<std::size_t> pointCounts;  // of the line strings sent
    } cases[] = {
        {"shorter than a dashed pattern: unchanged", {0.5, -0.5}, 0.5, {2}},
        {"shorter than a dot pattern: a dot at each end", {0, -1}, 0.5, {1, 1}},
        {"empty under a dot pattern: one dot", {0, -1}, 0.0, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sink.clear();
        use(c.dashes);
        // A length of 0 makes both points equal, which is how the last case gets its empty string.
        const WzGePoint3d pts[2] = {base, base + dir * c.length};
        in().polylineProc(2, pts, nullptr, nullptr, 3);
        ASSERT_EQ(sink.calls.size(), c.pointCounts.size());
        for (std::size_t i = 0; i < sink.calls.size(); ++i)
        {
            EXPECT_EQ(sink.calls[i].op, "polyline");
            EXPECT_EQ(sink.calls[i].points.size(), c.pointCounts[i]);
            EXPECT_EQ(sink.calls[i].arcType, 3);
        }
    }
}

TEST_F(LinetyperGeometryTest, DenseDotsOnAThreePointStringFallBackToItsVertices)
{
    // The string is 5 + 4 = 9 units long, so this pattern would repeat about 900,000 times.
    // Instead of laying that many dots the linetyper puts one on each vertex.
    use({0, -1e-5});
    const WzGePoint3d pts[3] = {base, base + dir * 5, base + dir * 5 + WzGeVector3d(0, 0, 4)};
    in().polylineProc(3, pts, nullptr, nullptr, -1);
    const std::vector<ConveyorCall> dots = sink.of("polyline");
    ASSERT_EQ(dots.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(dots[i].points.size(), 1u);
        EXPECT_NEAR(dots[i].points[0].distanceTo(pts[i]), 0.0, 1e-9);
    }
}

TEST_F(LinetyperGeometryTest, FilledPolygonReachesTheDestinationUntouched)
{
    use({1, -1});
    // Fill 1 counts as filled and 2 as unfilled. Only the outline of an unfilled polygon may be
    // dashed, so the filled one has to arrive as the same single polygon.
    context.traitsObject.fill = 1;
    const WzGePoint3d pts[4] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
    in().polygonProc(4, pts, nullptr, nullptr);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].op, "polygon");
    EXPECT_EQ(sink.calls[0].points.size(), 4u);
    // Unfilled: the closed outline is dashed with a whole number of
    // repetitions fitted to its 40 units.
    sink.clear();
    context.traitsObject.fill = 2;
    in().polygonProc(4, pts, nullptr, nullptr);
    EXPECT_EQ(sink.of("polygon").size(), 0u);
    // Lengths are summed point by point because a dash that turns a corner has more than two
    // points, and its end-to-end distance would be too short.
    double drawn = 0;
    for (const ConveyorCall& c : sink.of("polyline"))
        for (std::size_t i = 1; i < c.points.size(); ++i) drawn += c.points[i].distanceTo(c.points[i - 1]);
    // The points are not closed by a repeated corner, yet the fourth side counts: 40 / 2 = 20
    // repetitions, each drawing 1 unit.
    EXPECT_NEAR(drawn, 20.0, 1e-9);
}

TEST_F(LinetyperGeometryTest, CirclesWithAndWithoutOption1)
{
    use({1, -1});
    const WzGePoint3d center(3, 1, -2);
    const WzGeVector3d normal = WzGeVector3d(1, 2, 2).normal();
    // A closed curve rounds to the nearest number of repetitions: 14.4 / 2 + 0.5 = 7.7, which
    // floors to 7. Each repetition is stretched to about 2.057 units, half of it drawn.
    const double radius = 14.4 / (2 * kPiG);  // 14.4 units round: n = 7
    // Tessellated: the pattern is fitted to the closed polyline.
    in().circleProc(center, radius, normal, nullptr);
    std::vector<ConveyorCall> lines = sink.of("polyline");
    ASSERT_FALSE(lines.empty());
    double drawn = 0;
    for (const ConveyorCall& c : lines)
        for (std::size_t i = 1; i < c.points.size(); ++i) drawn += c.points[i].distanceTo(c.points[i - 1]);
    // Seven repetitions of a half-drawn pattern fill the tessellated circle.
    EXPECT_EQ(lines.size(), 7u);
    // Half of 14.4 is drawn. The tolerance is wide because chords are a little shorter than the
    // arc they replace.
    EXPECT_NEAR(drawn, 7.2, 0.05);
    // As a true curve: arcs on the circle, a whole number of them.
    sink.clear();
    // With option1 the linetyper sends real arcs instead of line strings. The pattern from use()
    // stays in force, so only the form of the output changes.
    node().setOption1(true);
    in().circleProc(center, radius, normal, nullptr);
    const std::vector<ConveyorCall> arcs = sink.of("circArc");
    ASSERT_EQ(arcs.size(), 7u);
    for (const ConveyorCall& c : arcs)
    {
        // Seven repetitions share the full turn, 2 pi / 7 each, and the dash takes half of that.
        EXPECT_NEAR(c.sweep, kPiG / 7, 1e-9);
        EXPECT_NEAR(c.value, radius, 1e-12);
        EXPECT_NEAR(c.vector1.length(), radius, 1e-9);
    }
}

TEST_F(LinetyperGeometryTest, DashCoveringAFullCircleIsACircle)
{
    // The circle is about 6.28 units round against a pattern of 50.001, so even rounding to the
    // nearest gives no repetition. The piece then covers the full turn and goes out as a circle,
    // not as an arc whose ends meet.
    use({50, -1e-3});
    node().setOption1(true);
    const WzGeVector3d normal = WzGeVector3d(0, 1, 1).normal();
    in().circleProc(WzGePoint3d(1, 1, 1), 1.0, normal, nullptr);
    // A pattern longer than the circle: the whole curve as one piece.
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].op, "circle");
    EXPECT_NEAR(sink.calls[0].value, 1.0, 1e-12);
}

TEST_F(LinetyperGeometryTest, ThreeCollinearPointsGiveADashedTriangleString)
{
    use({0.5, -0.5});
    node().setOption1(true);
    // No circle passes through three points on one line, so even with option1 on there is no true
    // arc to send. The points are dashed as a line string instead.
    in().circle3ptProc(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 0), WzGePoint3d(2, 2, 0), nullptr);
    const std::vector<ConveyorCall> lines = sink.of("polyline");
    EXPECT_GT(lines.size(), 3u);
    EXPECT_TRUE(sink.of("circArc").empty());
}

TEST_F(LinetyperGeometryTest, PassingThroughForwardsEverythingUnchanged)
{
    use({1, -1});
    // Set after use(), which resets the flags to 0. The cache has to be cleared and the linetype
    // set again for the node to see the new flag.
    record.flags = 0x20000;
    node().clearCache();
    node().setLinetype(idOf(&record), 1, 0);
    // The source bypasses the node; called directly it still forwards.
    EXPECT_EQ(&in(), static_cast<WzGiConveyorGeometry*>(&sink));
    simplifier_test::FakePolyline pl;
    pl.verts = {{{0, 0}}, {{10, 0}}};
    // Calling the node directly covers a caller that still holds a reference to it from before the
    // bypass.
    node().plineProc(pl, nullptr, 0, 0);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].op, "pline");
}

TEST_F(LinetyperGeometryTest, ShellEdgesAreDashedInMode0)
{
    use({0.25, -0.25});
    const WzGePoint3d v[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    // The face list holds a vertex count followed by that many indices: one face of four corners.
    const std::int32_t faces[5] = {4, 0, 1, 2, 3};
    // Each edge fits 4 / 0.5 = 8 repetitions with nothing left over. That gives a piece of 0.125
    // at each end and seven dashes of 0.25, so 9 pieces per edge and 36 in all.
    in().shellProc(4, v, 5, faces, nullptr, nullptr, nullptr);
    EXPECT_TRUE(sink.of("shell").empty());
    // Four edges of 4 units, each an open curve: half dashes at both ends
    // and seven whole ones between.
    EXPECT_EQ(sink.of("polyline").size(), 36u);
    // Filled: forwarded unchanged.
    sink.clear();
    context.traitsObject.fill = 1;
    in().shellProc(4, v, 5, faces, nullptr, nullptr, nullptr);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].op, "shell");
}

// --- polylines -------------------------------------------------------------------------

class LinetyperPlineTest : public LinetyperGeometryTest
{
protected:
    simplifier_test::FakePolyline square()
    {
        simplifier_test::FakePolyline pl;
        pl.verts = {{{0, 0}}, {{4, 0}}, {{4, 4}}, {{0, 4}}};
        pl.closed = true;
        return pl;
    }
};

TEST_F(LinetyperPlineTest, PlinegenCompositeStartsAtVertex1AndFitsTheClosedCurve)
{
    use({1.5, -0.5});
    simplifier_test::FakePolyline pl = square();
    pl.plinegen = true;
    // The range 0, 0 asks for the whole polyline.
    in().plineProc(pl, nullptr, 0, 0);
    const std::vector<ConveyorCall> lines = sink.of("polyline");
    // 16 units, pattern 2: eight repetitions exactly, starting at vertex 1.
    double drawn = 0;
    for (const ConveyorCall& c : lines)
        for (std::size_t i = 1; i < c.points.size(); ++i) drawn += c.points[i].distanceTo(c.points[i - 1]);
    // The closed curve needs no end pieces, so all eight repetitions draw their full 1.5 units.
    EXPECT_NEAR(drawn, 12.0, 1e-9);
    ASSERT_FALSE(lines.empty());
    EXPECT_NEAR(lines.front().points.front().distanceTo(WzGePoint3d(4, 0, 0)), 0.0, 1e-9);
    // A part: segments 1 and 2 only, laid as an open curve of 8 units.
    sink.clear();
    // The end of the range is exclusive. Only part of the curve is drawn, so it has two free ends
    // and is fitted as an open curve: two ends of 0.75 plus three dashes of 1.5 make 6.
    in().plineProc(pl, nullptr, 1, 3);
    drawn = 0;
    for (const ConveyorCall& c : sink.of("polyline"))
        for (std::size_t i = 1; i < c.points.size(); ++i)
        {
            // The points are also checked for place: they must lie on the side x = 4 or the side y
            // = 4, since an equal length on the wrong segments would pass the sum alone.
            drawn += c.points[i].distanceTo(c.points[i - 1]);
            const WzGePoint3d& p = c.points[i];
            EXPECT_TRUE((std::fabs(p.x - 4) < 1e-9 && p.y > -1e-9) || (std::fabs(p.y - 4) < 1e-9 && p.x > -1e-9));
        }
    // n = 4, remainder 0: start offset 0.75 at both ends, 3 whole dashes.
    EXPECT_NEAR(drawn, 6.0, 1e-9);
}

TEST_F(LinetyperPlineTest, PerSegmentLayingStartsThePatternAtEachVertex)
{
    use({1.5, -0.5});
    // plinegen stays false, the only difference in input from the whole-curve call of the test
    // before.
    simplifier_test::FakePolyline pl = square();
    in().plineProc(pl, nullptr, 0, 0);
    const std::vector<ConveyorCall> lines = sink.of("polyline");
    // Each 4-unit side: n = 2, remainder 0, offset 0.75: 3 dashes per side.
    EXPECT_EQ(lines.size(), 12u);
}

TEST_F(LinetyperPlineTest, SegmentWithGrowingWidthIsLaidPerSegmentAsOutlines)
{
    use({1, -1});
    simplifier_test::FakePolyline pl;
    // A vertex gives its point, bulge, start width and end width. The width of segment 0 grows
    // from 1 to 2, which makes the linetyper lay it on its own even though plinegen is set.
    pl.verts = {{{0, 0}, 0, 1, 2}, {{10, 0}}};
    pl.plinegen = true;
    in().plineProc(pl, nullptr, 0, 0);
    const std::vector<ConveyorCall> outlines = sink.of("polygon");
    // L is 10 and P is 2, so n = 5 with nothing left over: a piece of 0.5 at each end and four
    // whole dashes.
    ASSERT_EQ(outlines.size(), 6u);
    // The outline's width at x grows from 1 to 2 along the segment.
    for (const ConveyorCall& c : outlines)
    {
        ASSERT_EQ(c.points.size(), 4u);
        // Points 0 and 1 run along one side of the outline, 3 and 2 along the other. At x = 5 the
        // two sides are 1.5 apart.
        const double x0 = c.points[0].x, x1 = c.points[1].x;
        EXPECT_NEAR(c.points[0].y - c.points[3].y, 1.0 + x0 / 10, 1e-9);
        EXPECT_NEAR(c.points[1].y - c.points[2].y, 1.0 + x1 / 10, 1e-9);
    }
}

TEST_F(LinetyperPlineTest, WideArcRepeatsThePatternAlongItsOuterEdge)
{
    // Radius 10 arc (a half circle), widths 4 and 4: factor 1.2.
    simplifier_test::FakePolyline pl;
    pl.verts = {{{-10, 0}, -1.0, 4, 4}, {{10, 0}}};
    struct Case
    {
        // The factor is the outer radius over the arc's own. Width 4 gives (10 + 2) / 10 = 1.2.
        // Width 30 would reach 15 to the inside, past the centre, so its half is held to the
        // radius: (10 + 10) / 10 = 2.
        double width;
        double factor;
    } cases[] = {{4, 1.2}, {30, 2.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        sink.clear();
        pl.verts[0].w0 = pl.verts[0].w1 = c.width;
        use({1, -1});
        in().plineProc(pl, nullptr, 0, 0);
        // Along the scaled length 10 pi * factor, pattern 2: n whole
        // repetitions, half dashes at both ends (unscaled: 16 pieces).
        const std::size_t pieces = sink.of("polygon").size();
        // For width 4 the scaled length is about 37.7, so n = 18 and 19 pieces are sent. For width
        // 30 it is about 62.8, so n = 31 and 32 pieces are sent.
        const double n = std::floor(10 * kPiG * c.factor / 2);
        EXPECT_EQ(pieces, std::size_t(n) + 1);
    }
}

TEST_F(LinetyperPlineTest, MarkersOnePerSegmentAlsoInTheFlattenedComposite)
{
    use({0.5, -0.5});
    context.flags = 0x40;
    simplifier_test::FakePolyline pl;
    // Four vertices without closing give three segments. Markers count from 1, so the last one set
    // must be 3; the number of sets is only a lower bound, since a marker may be set more than
    // once per segment.
    pl.verts = {{{0, 0}, 0, 1, 1}, {{4, 0}, 0, 1, 1}, {{4, 4}, 0, 1, 1}, {{0, 4}}};
    pl.plinegen = true;
    in().plineProc(pl, nullptr, 0, 0);
    EXPECT_FALSE(sink.of("polygon").empty());
    // Markers 1 to 3 set in turn.
    EXPECT_GE(context.traitsObject.markerSets, 3);
    EXPECT_EQ(context.traitsObject.marker, 3);
}

TEST_F(LinetyperPlineTest, ZeroLengthSegmentsOnlyGiveOneDot)
{
    use({1, -1});
    simplifier_test::FakePolyline pl;
    // Three equal vertices give segments but no length to fit a pattern to. One single-point
    // string still shows where the polyline lies, rather than one for each segment or none.
    pl.verts = {{{2, 3}}, {{2, 3}}, {{2, 3}}};
    in().plineProc(pl, nullptr, 0, 0);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].op, "polyline");
    EXPECT_EQ(sink.calls[0].points.size(), 1u);
    EXPECT_NEAR(sink.calls[0].points[0].distanceTo(WzGePoint3d(2, 3, 0)), 0.0, 1e-12);
}

// --- dash output ---------------------------------------------------------------------------

TEST_F(LinetyperGeometryTest, CrossingWideDashBecomesTwoTriangles)
{
    // The pattern is 101 units long, so the 10-unit segment is a single dash from end to end and
    // the outline shows the width change alone.
    use({100, -1});
    simplifier_test::FakePolyline pl;
    // The width runs from 2 to -2 and passes 0 half way, where the two sides change places. One
    // four-point outline would cross itself, so the dash is split at that point.
    pl.verts = {{{0, 0}, 0, 2, -2}, {{10, 0}}};
    in().plineProc(pl, nullptr, 0, 0);
    const std::vector<ConveyorCall> polys = sink.of("polygon");
    ASSERT_EQ(polys.size(), 2u);
    for (const ConveyorCall& c : polys) ASSERT_EQ(c.points.size(), 3u);
    // They meet at the crossing, half way.
    EXPECT_NEAR(polys[0].points[1].distanceTo(WzGePoint3d(5, 0, 0)), 0.0, 1e-9);
    EXPECT_NEAR(polys[1].points[0].distanceTo(WzGePoint3d(5, 0, 0)), 0.0, 1e-9);
}

TEST_F(LinetyperGeometryTest, WideDotIsAShortLineAcross)
{
    // A dot has no length but the segment has width 1, so it is drawn across the line: both ends
    // at the same x, 1 unit apart in y. Without width it would be a single point.
    use({0, -2});
    simplifier_test::FakePolyline pl;
    pl.verts = {{{0, 0}, 0, 1, 1}, {{10, 0}}};
    in().plineProc(pl, nullptr, 0, 0);
    const std::vector<ConveyorCall> lines = sink.of("polyline");
    ASSERT_FALSE(lines.empty());
    for (const ConveyorCall& c : lines)
    {
        ASSERT_EQ(c.points.size(), 2u);
        EXPECT_NEAR(c.points[0].x, c.points[1].x, 1e-12);
        EXPECT_NEAR(std::fabs(c.points[0].y - c.points[1].y), 1.0, 1e-12);
    }
}

class LinetyperTextTest : public LinetyperGeometryTest
{
protected:
    // Lays a text dash of 2 and a gap of 1 along one line. The style has to be set up before the
    // call, because the linetype is resolved in here.
    void layText(std::int16_t flags, double rotation, const WzGePoint3d& from, const WzGePoint3d& to,
                 double scale = 1.0)
    {
        WzLinetypeDash d = dash(2);
        // Joining the flags promotes them to int, hence the cast back to the field's 16 bits.
        d.m_flags = std::int16_t(WzLinetypeDash::kText | flags);
        d.m_text = WzString(u"AB");
        d.m_rotation = rotation;
        d.m_shapeScale = scale;
        d.m_offsetX = 0.1;
        d.m_offsetY = 0.2;
        d.m_pStyleId = idOf(&style).stub();
        record.dashes = {d, dash(-1)};
        record.flags = 0;
        // The record is filled by hand and not through use(), so the stale entry has to be dropped
        // here as well.
        node().clearCache();
        node().setLinetype(idOf(&record), 1, 0);
        const WzGePoint3d pts[2] = {from, to};
        const WzGeVector3d normal(0, 0, 1);
        in().polylineProc(2, pts, &normal, nullptr, -1);
    }
};

TEST_F(LinetyperTextTest, TextAlongTheCurveWithItsOffset)
{
    style.style.setTextSize(0.5);
    layText(0, 0.0, WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0));
    const std::vector<ConveyorCall> texts = sink.of("text");
    // Over 10 units the dashes end at 1.5, 4.5, 7.5 and 10. The first three are followed by a
    // text; the piece that closes the line carries none.
    ASSERT_EQ(texts.size(), 3u);
    // After the first dash [0, 1.5]: at 1.5, offset (0.1, 0.2).
    EXPECT_NEAR(texts[0].points[0].distanceTo(WzGePoint3d(1.6, 0.2, 0)), 0.0, 1e-9);
    // The length of the direction and up vectors carries the text size. The style sent along is
    // set to size 1, so the 0.5 is not applied twice.
    EXPECT_NEAR(vdist(texts[0].vector1, WzGeVector3d(0.5, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(vdist(texts[0].vector2, WzGeVector3d(0, 0.5, 0)), 0.0, 1e-12);
    EXPECT_EQ(texts[0].value, 1.0);  // the placement style has size 1
}

TEST_F(LinetyperTextTest, AbsoluteRotationTurnsFromTheWorldXAxis)
{
    style.style.setTextSize(1.0);
    // The line runs along +Y, so a rotation measured from the tangent would give (-sin 0.5, cos
    // 0.5). Measured from the world X axis it has to give (cos 0.5, sin 0.5), whatever way the
    // line runs.
    layText(WzLinetypeDash::kAbsoluteRotation, 0.5, WzGePoint3d(0, 0, 0), WzGePoint3d(0, 10, 0));
    const std::vector<ConveyorCall> texts = sink.of("text");
    ASSERT_FALSE(texts.empty());
    EXPECT_NEAR(vdist(texts[0].vector1, WzGeVector3d(std::cos(0.5), std::sin(0.5), 0)), 0.0, 1e-12);
}

TEST_F(LinetyperTextTest, SizeZeroIsDrawnAtSizeOne)
{
    style.style.setTextSize(0.0);
    // The last argument sets the dash scale to 0 as well. Using the product of size and scale
    // would give vectors without length, and so text without a direction.
    layText(0, 0.0, WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0), 0.0);
    const std::vector<ConveyorCall> texts = sink.of("text");
    ASSERT_FALSE(texts.empty());
    EXPECT_NEAR(texts[0].vector1.length(), 1.0, 1e-12);
    EXPECT_NEAR(texts[0].vector2.length(), 1.0, 1e-12);
}

TEST_F(LinetyperTextTest, BackwardStyleReversesTheDirection)
{
    style.style.setTextSize(1.0);
    style.style.setBackward(true);
    layText(0, 0.0, WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0));
    const std::vector<ConveyorCall> texts = sink.of("text");
    ASSERT_FALSE(texts.empty());
    EXPECT_NEAR(vdist(texts[0].vector1, WzGeVector3d(-1, 0, 0)), 0.0, 1e-12);
    // The reversal is moved from the style into the direction vector. Leaving the flag set as well
    // would turn the text twice.
    EXPECT_EQ(texts[0].flags & WzGiTextStyle::kBackward, 0);
}

TEST_F(LinetyperTextTest, UprightTextOnARightToLeftSegmentIsFlipped)
{
    style.style.setTextSize(1.0);
    // The box is what the fake context answers as the text's extents: 2 wide and 1 high.
    context.records.boxMin = WzGePoint3d(0, 0, 0);
    context.records.boxMax = WzGePoint3d(2, 1, 0);
    layText(WzLinetypeDash::kUpright, 0.0, WzGePoint3d(10, 0, 0), WzGePoint3d(0, 0, 0));
    const std::vector<ConveyorCall> texts = sink.of("text");
    ASSERT_FALSE(texts.empty());
    // Reads left to right, moved to the far end of its width and to the
    // mirrored offset: the first dash ends at x = 8.5, the text there would
    // start at 8.4 and run left; it now ends there.
    EXPECT_NEAR(vdist(texts[0].vector1, WzGeVector3d(1, 0, 0)), 0.0, 1e-12);
    EXPECT_NEAR(vdist(texts[0].vector2, WzGeVector3d(0, 1, 0)), 0.0, 1e-12);
    // The box width counts only when the style sent has the kShxFont flag, giving x = 6.4;
    // otherwise the expected shift is 0 and x stays 8.4. The unflipped text would have its up
    // vector along -Y, so mirroring the offset brings y back to +0.2.
    const double w = (texts[0].flags & WzGiTextStyle::kShxFont) ? 2.0 : 0.0;
    EXPECT_NEAR(texts[0].points[0].distanceTo(WzGePoint3d(8.4 - w, 0.2, 0)), 0.0, 1e-9);
    // Left to right it is not turned.
    sink.clear();
    layText(WzLinetypeDash::kUpright, 0.0, WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0));
    ASSERT_FALSE(sink.of("text").empty());
    EXPECT_NEAR(sink.of("text")[0].points[0].distanceTo(WzGePoint3d(1.6, 0.2, 0)), 0.0, 1e-9);
}

TEST_F(LinetyperTextTest, StyleThatDoesNotOpenSkipsTheText)
{
    WzLinetypeDash d = dash(2);
    d.m_flags = WzLinetypeDash::kShape;
    d.m_shapeNumber = 3;
    // The address of the dash vector serves as an id that was never added to the context, so
    // opening the style gives null. Assigning new dashes below doesn't change that address.
    d.m_pStyleId = idOf(&record.dashes).stub();
    record.dashes = {d, dash(-1)};
    node().clearCache();
    node().setLinetype(idOf(&record), 1, 0);
    const WzGePoint3d pts[2] = {{0, 0, 0}, {10, 0, 0}};
    in().polylineProc(2, pts, nullptr, nullptr, -1);
    EXPECT_TRUE(sink.of("shape").empty());
    // The shape is dropped but its dash is not: {2, -1} over 10 units still gives four pieces.
    EXPECT_EQ(sink.of("polyline").size(), 4u);
}

// --- width evaluators ---------------------------------------------------------------------------

TEST(LinetypeWidthEvaluators, ClosedForms)
{
    const WzGeLineSeg3d seg(WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0));
    // Half way along, the width is 3, and half of it goes to the side of +Y.
    LineSegWidthEvaluator line(2, 4, seg, WzGeVector3d(0, 0, 1), nullptr);
    EXPECT_NEAR(vdist(line.offset(0.5, WzGePoint3d(5, 0, 0)), WzGeVector3d(0, 1.5, 0)), 0.0, 1e-12);

    const WzGeCircArc3d arc(WzGePoint3d(1, 1, 0), WzGeVector3d(0, 0, 1), 1.0);
    // Half of width 5 is 2.5, more than the radius of 1. The offset is therefore held to 1,
    // pointing outwards from the centre at (1, 1).
    CircArcWidthEvaluator wide(5, 5, arc, nullptr, 2 * kPiG);
    // Reduced to the diameter: the outline reaches the centre.
    EXPECT_NEAR(vdist(wide.offset(0, WzGePoint3d(2, 1, 0)), WzGeVector3d(1, 0, 0)), 0.0, 1e-12);

    const WzGePoint3d pts[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    const WzGePolyline3d polyline(3, pts);
    WzArray<double> widths;
    widths.append(1);
    widths.append(1);
    widths.append(3);
    const WzGeVector3d normal(0, 0, 1);
    // Parameter 1.5 lies in the middle of the second segment. The widths are not blended: mixing 1
    // and 3 would give 2, but the expected offset is 1.5, half of 3.
    CurveVarWidthEvaluator var(widths, polyline, &normal, nullptr);
    // The second segment runs along +y: width 3, to its left is -x... the
    // tangent x normal order puts it at +x.
    const WzGeVector3d o = var.offset(1.5, WzGePoint3d(1, 0.5, 0));
    EXPECT_NEAR(o.length(), 1.5, 1e-12);
    EXPECT_NEAR(std::fabs(o.x), 1.5, 1e-12);
    // Asked after offset(), and expected to give the width that the offset just computed was based
    // on.
    EXPECT_EQ(var.width(), 3.0);
}
}  // namespace
}  // namespace linetype_test

namespace linetype_test
{
namespace
{
TEST_F(LinetyperGeometryTest, HostileCoordinatesLayAtMostTheWholeCurve)
{
    use({1, -1});
    const double nan = std::nan("");
    struct Case
    {
        const char* name;
        WzGePoint3d a, b, c;
    } cases[] = {
        {"NaN end", {0, 0, 0}, {nan, 1, 0}, {2, 2, 0}},
        {"infinite end", {0, 0, 0}, {HUGE_VAL, 1, 0}, {2, 2, 0}},
        {"huge but finite", {0, 0, 0}, {1e300, 0, 0}, {1e300, 1e300, 0}},
    };
    // The third case has finite coordinates, but the square of 1e300 overflows to infinity, so its
    // length can fail like those of the first two. A NaN or endless length must not turn into an
    // endless number of dashes.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sink.clear();
        // Both strings are drawn before the calls are counted. One dot per vertex would make 2 + 3
        // = 5 calls, within the limit checked below.
        const WzGePoint3d two[2] = {c.a, c.b};
        in().polylineProc(2, two, nullptr, nullptr, -1);
        const WzGePoint3d three[3] = {c.a, c.b, c.c};
        in().polylineProc(3, three, nullptr, nullptr, -1);
        // Over 10 000 repetitions or no length: each string whole or as dots.
        EXPECT_LE(sink.calls.size(), 6u);
    }
}
}  // namespace
}  // namespace linetype_test

namespace linetype_test
{
namespace
{
TEST_F(LinetyperGeometryTest, EllipsesWithOption2AreDashedAsEllipticalArcs)
{
    use({1, -1});
    const WzGeEllipArc3d ellipse(WzGePoint3d(1, 2, 3), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 5.0, 2.0);
    in().ellipArcProc(ellipse, nullptr, 0, nullptr);
    // Tessellated: line strings.
    EXPECT_TRUE(sink.of("ellipArc").empty());
    EXPECT_FALSE(sink.of("polyline").empty());
    sink.clear();
    // option2 does for ellipses what option1 does for circles: the pieces leave as elliptical arcs
    // and nothing is tessellated.
    node().setOption2(true);
    in().ellipArcProc(ellipse, nullptr, 0, nullptr);
    const std::vector<ConveyorCall> arcs = sink.of("ellipArc");
    // About 23.0 units round, closed: n = floor(L / 2 + 0.5) pieces.
    ASSERT_GE(arcs.size(), 11u);
    // The length is about 23.01, so L / 2 + 0.5 lies only just above 12. A numerical length
    // slightly short of 23 would give 11, hence the range.
    ASSERT_LE(arcs.size(), 12u);
    EXPECT_TRUE(sink.of("polyline").empty());
    for (const ConveyorCall& c : arcs)
    {
        ASSERT_TRUE(c.ellipse.has_value());
        // A piece keeps the radii of the whole ellipse.
        EXPECT_NEAR(c.ellipse->majorRadius(), 5.0, 1e-12);
    }
}

TEST_F(LinetyperGeometryTest, CacheOnKeepsRoutingBetweenPassingThroughLinetypes)
{
    FakeLinetypeRecord continuous, byLayer;
    continuous.flags = 0x20000;
    byLayer.flags = 0x10000;
    context.records.add(continuous);
    context.records.add(byLayer);
    // The records are registered before this, so the two setLinetype calls that follow can open
    // them by id.
    node().enableCache();
    node().setLinetype(idOf(&continuous), 1, 0);
    ASSERT_EQ(&in(), static_cast<WzGiConveyorGeometry*>(&sink));
    // Both words pass through: the sources are not relinked.
    source.setDestination(WzGiEmptyGeometry::kVoid());
    node().setLinetype(idOf(&byLayer), 1, 0);
    EXPECT_EQ(&in(), &WzGiEmptyGeometry::kVoid());
    // A dashed linetype relinks to the node.
    use({1, -1});
    node().enableCache();
    // The scale differs from the 1 that use() has just set, so this is not a repeat of the same
    // call. The source has to stay linked to the node.
    node().setLinetype(idOf(&record), 2, 0);
    EXPECT_EQ(&in(), static_cast<WzGiConveyorGeometry*>(static_cast<WzGiGeometrySimplifier*>(&node())));
}
}  // namespace
}  // namespace linetype_test

namespace linetype_test
{
namespace
{
bool finiteVec(const WzGeVector3d& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

bool finiteCall(const ConveyorCall& c)
{
    for (const WzGePoint3d& p : c.points)
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    // The normal is optional in a recorded call and is tested only when one was given.
    if (c.normal && !finiteVec(*c.normal)) return false;
    return finiteVec(c.vector1) && finiteVec(c.vector2) && std::isfinite(c.value) && std::isfinite(c.sweep);
}

// Total angle the sink's arcs and circles cover.
double coveredSweep(const std::vector<ConveyorCall>& calls)
{
    // A circle counts as a full turn, so a turn sent as one circle and a turn sent as several arcs
    // can be held to the same total.
    double total = 0.0;
    for (const ConveyorCall& c : calls)
    {
        if (c.op == "circArc") total += c.sweep;
        if (c.op == "circle") total += 2 * kPiG;
    }
    return total;
}

TEST_F(LinetyperGeometryTest, TrueArcStartVectorCountsByItsDirectionInThePlane)
{
    // A start vector with a part along the normal: the arc stays in its
    // plane and starts where the vector points within it.
    use({1, -1e-6});
    node().setOption1(true);
    const WzGePoint3d center(2, -1, 3);
    const WzGeVector3d normal = WzGeVector3d(1, 2, 2).normal();
    const WzGeVector3d inPlane = normal.perpVector().normal();
    // The vector has 2 units in the plane and 5 along the normal. Only the direction of the first
    // part may count, stretched to the radius of 3; using the whole vector would tilt the arc out
    // of its plane.
    const WzGeVector3d startVector = inPlane * 2.0 + normal * 5.0;
    in().circArcProc(center, 3.0, normal, startVector, kPiG, 0, nullptr);
    const std::vector<ConveyorCall> arcs = sink.of("circArc");
    ASSERT_FALSE(arcs.empty());
    for (const ConveyorCall& c : arcs)
    {
        ASSERT_TRUE(c.normal.has_value());
        EXPECT_NEAR(c.normal->dotProduct(normal), 1.0, 1e-12);
        // Each piece starts on the circle, in the plane.
        EXPECT_NEAR(c.vector1.dotProduct(normal), 0.0, 1e-9);
        EXPECT_NEAR(c.vector1.length(), 3.0, 1e-9);
    }
    EXPECT_NEAR((arcs.front().vector1 - inPlane * 3.0).length(), 0.0, 1e-9);
    // The gaps of the pattern are a millionth of a unit, so the dashes together cover the arc
    // almost completely and their sum shows the total sweep.
    EXPECT_NEAR(coveredSweep(sink.calls), kPiG, 1e-4);
}

TEST_F(LinetyperGeometryTest, TrueArcSweepsBeyondATurnDrawTheCircleOnce)
{
    // As without the linetype: a turn or more either way is the circle once.
    const WzGeVector3d normal = WzGeVector3d(0, -1, 1).normal();
    struct Case
    {
        double sweep;
        double covered;
    } cases[] = {{2 * kPiG, 2 * kPiG}, {-2 * kPiG, 2 * kPiG}, {3 * kPiG, 2 * kPiG}, {-7.0, 2 * kPiG},
                 {1e300, 2 * kPiG},    {kPiG / 2, kPiG / 2}};
    // The sweep -7.0 is just past a full turn of about 6.283, and 3 pi is one and a half turns.
    // The quarter turn checks that smaller sweeps are left as they are.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sweep);
        sink.clear();
        use({1, -1e-6});
        // Option1 is needed for arcs to be sent at all; coveredSweep() counts no line strings.
        node().setOption1(true);
        in().circArcProc(WzGePoint3d(1, 1, 1), 1.0, normal, normal.perpVector(), c.sweep, 0, nullptr);
        EXPECT_NEAR(coveredSweep(sink.calls), c.covered, 1e-4);
        for (const ConveyorCall& call : sink.calls) EXPECT_TRUE(finiteCall(call)) << call.op;
    }
}

TEST_F(LinetyperGeometryTest, TrueArcsAndCirclesThatAreNotNumbersDrawNothingInfinite)
{
    const double nan = std::nan("");
    const WzGeVector3d z(0, 0, 1), x(1, 0, 0);
    struct Case
    {
        const char* name;
        WzGePoint3d center;
        double radius;
        WzGeVector3d normal, start;
        double sweep;
        // Marks input whose start direction or normal has no usable length. Numbers that are NaN
        // or infinite are not in this group: for them an error fails the test.
        bool degenerate;  // may be refused with an error, as without the linetype
    } cases[] = {
        {"NaN radius", {0, 0, 0}, nan, z, x, 1.0, false},
        {"infinite radius", {0, 0, 0}, HUGE_VAL, z, x, 1.0, false},
        {"NaN sweep", {0, 0, 0}, 1.0, z, x, nan, false},
        {"NaN centre", {nan, 0, 0}, 1.0, z, x, 1.0, false},
        {"infinite normal", {0, 0, 0}, 1.0, {HUGE_VAL, 0, 1}, x, 1.0, false},
        {"NaN start vector", {0, 0, 0}, 1.0, z, {nan, 1, 0}, 1.0, false},
        {"zero start vector", {0, 0, 0}, 1.0, z, {0, 0, 0}, 1.0, true},
        {"start vector along the normal", {0, 0, 0}, 1.0, z, {0, 0, 2}, 1.0, true},
        {"zero normal", {0, 0, 0}, 1.0, {0, 0, 0}, x, 1.0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sink.clear();
        use({0.1, -0.1});
        node().setOption1(true);
        // An error skips the remaining calls of the case, but what reached the sink before it is
        // still checked after the catch.
        try
        {
            in().circArcProc(c.center, c.radius, c.normal, c.start, c.sweep, 0, nullptr);
            in().circleProc(c.center, c.radius, c.normal, nullptr);
            // The points are built from the start vector and the normal, so a bad value in either
            // also reaches the three-point calls.
            in().circle3ptProc(c.center, c.center + c.start, c.center + c.normal, nullptr);
            in().circArc3ptProc(c.center, c.center + c.start, c.center + c.normal, 0, nullptr);
        }
        catch (const WzError&)
        {
            EXPECT_TRUE(c.degenerate);
        }
        for (const ConveyorCall& call : sink.calls) EXPECT_TRUE(finiteCall(call)) << call.op;
        // A unit circle under a pattern of 0.2 takes about 31 repetitions, so four such calls stay
        // well below 200. A much larger count would mean the length had run away.
        EXPECT_LE(sink.calls.size(), 200u);
    }
}

TEST_F(LinetyperPlineTest, WideArcsUnderAFlatteningMatrixAndNegativeWidths)
{
    // A projection onto the XY plane has no inverse; widths still travel
    // with the dashes and everything sent is finite.
    WzGeMatrix3d flatten;
    flatten.entry[2][2] = 0.0;
    simplifier_test::FakePolyline pl;
    // A half circle of radius 10 whose width grows from 2 to 3, then a straight segment of width
    // 1, so both kinds of wide segment meet the matrix.
    pl.verts = {{{-10, 0}, -1.0, 2, 3}, {{10, 0}, 0, 1, 1}, {{10, 5}}};
    use({1, -1});
    ASSERT_NO_THROW(in().plineProc(pl, &flatten, 0, 0));
    EXPECT_FALSE(sink.of("polygon").empty());
    for (const ConveyorCall& call : sink.calls) EXPECT_TRUE(finiteCall(call)) << call.op;
    // A negative constant width on an arc of radius 1 walks no curve of
    // negative length.
    sink.clear();
    simplifier_test::FakePolyline small;
    small.verts = {{{-1, 0}, -1.0}, {{1, 0}}};
    // Half of 4 is more than the radius of 1. Taken with its sign, the outer radius would be 1 - 2
    // = -1 and the curve's length negative.
    small.constant = -4.0;
    use({0.1, -0.1});
    ASSERT_NO_THROW(in().plineProc(small, nullptr, 0, 0));
    const std::size_t pieces = sink.calls.size();
    // The arc itself is pi units long, which under a pattern of 0.2 gives n = 15 and 16 pieces. A
    // lower bound of 10 is enough to show that the pattern was laid.
    EXPECT_GE(pieces, 10u);
    for (const ConveyorCall& call : sink.calls) EXPECT_TRUE(finiteCall(call)) << call.op;
}

TEST_F(LinetyperTextTest, TextWhoseNumbersAreNotNumbersIsNotPlaced)
{
    const double nan = std::nan("");
    struct Case
    {
        const char* name;
        double rotation, scale, offsetX;
    } cases[] = {{"NaN rotation", nan, 1.0, 0.1}, {"NaN scale", 0.0, nan, 0.1}, {"infinite offset", 0.0, 1.0, HUGE_VAL}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        sink.clear();
        WzLinetypeDash d = dash(2);
        d.m_flags = std::int16_t(WzLinetypeDash::kText);
        d.m_text = WzString(u"AB");
        d.m_rotation = c.rotation;
        d.m_shapeScale = c.scale;
        d.m_offsetX = c.offsetX;
        d.m_pStyleId = idOf(&style).stub();
        record.dashes = {d, dash(-1)};
        record.flags = 0;
        node().clearCache();
        node().setLinetype(idOf(&record), 1, 0);
        const WzGePoint3d pts[2] = {{0, 0, 0}, {10, 0, 0}};
        in().polylineProc(2, pts, nullptr, nullptr, -1);
        // The dashes are still drawn.
        EXPECT_FALSE(sink.of("polyline").empty());
        for (const ConveyorCall& call : sink.calls) EXPECT_TRUE(finiteCall(call)) << call.op;
    }
}
}  // namespace
}  // namespace linetype_test

namespace linetype_test
{
namespace
{
TEST_F(LinetyperGeometryTest, DashesFarFromTheOriginKeepTheirLengths)
{
    // A three-point string (7 then 6 units, 13 in all) under 2, -1: open fit
    // n = 4, R = 1, start offset 1.5; the dashes hold their lengths wherever
    // the string lies.
    for (const double offset : {0.0, 1e6, 1e9, -3e11})
    {
        SCOPED_TRACE(offset);
        sink.clear();
        use({2, -1});
        // Moves the string in all three axes, so the largest coordinate reaches twice the offset.
        const WzGeVector3d shift = WzGeVector3d(1, -2, 0.5) * offset;
        const WzGePoint3d pts[3] = {WzGePoint3d(0, 0, 0) + shift, WzGePoint3d(7, 0, 0) + shift,
                                    WzGePoint3d(7, 6, 0) + shift};
        in().polylineProc(3, pts, nullptr, nullptr, -1);
        const std::vector<ConveyorCall> lines = sink.of("polyline");
        // The five pieces draw 9 units, and four gaps of 1 make up the 13.
        const double expected[] = {1.5, 2, 2, 2, 1.5};
        ASSERT_EQ(lines.size(), 5u);
        // The tolerance grows with the offset because neighbouring doubles lie further apart
        // there. At -3e11 the coordinates reach 6e11, where the spacing is about 0.00012, and the
        // tolerance is about 0.0024. At 0 only the 1e-9 remains.
        const double tol = 1e-15 * std::fabs(offset) * 8 + 1e-9;
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            double drawn = 0;
            for (std::size_t k = 1; k < lines[i].points.size(); ++k)
                drawn += lines[i].points[k].distanceTo(lines[i].points[k - 1]);
            EXPECT_NEAR(drawn, expected[i], tol) << i;
        }
        // The third dash, from 5.5 to 7.5, turns the corner at 7.
        EXPECT_EQ(lines[2].points.size(), 3u);
    }
}
}  // namespace
}  // namespace linetype_test

namespace linetype_test
{
namespace
{
// Arc length of an elliptical arc between two of its parameters (Simpson).
double ellipseLength(const WzGeEllipArc3d& e, double a, double b)
{
    // Simpson's rule needs an even number of steps.
    const int n = 2000;
    const double h = (b - a) / n;
    double sum = 0.0;
    WzArray<WzGeVector3d> d;
    for (int i = 0; i <= n; ++i)
    {
        // The first derivative's length is the speed along the curve, and summing it over the
        // parameter gives arc length. Equal parameter steps are not equal lengths on an ellipse.
        e.evalPoint(a + i * h, 1, d);
        // The weights are 1 at both ends, 4 at odd steps and 2 at even ones; the sum is then
        // multiplied by h / 3.
        sum += ((i == 0 || i == n) ? 1.0 : (i % 2 ? 4.0 : 2.0)) * d[0].length();
    }
    return sum * h / 3.0;
}

TEST_F(LinetyperGeometryTest, EllipseDashesHaveTheFittedArcLength)
{
    // A full tilted ellipse under 1, -1 with option2: a whole number n of
    // repetitions stretched to its length L; each dash and gap L / 2n.
    use({1, -1});
    node().setOption2(true);
    const WzGeVector3d major = WzGeVector3d(1, 1, 1).normal();
    // Built perpendicular to the major axis, as the two axes of an ellipse must be.
    const WzGeVector3d minor = major.perpVector().normal();
    const WzGeEllipArc3d ellipse(WzGePoint3d(-3, 2, 7), major, minor, 5.0, 3.0);
    in().ellipArcProc(ellipse, nullptr, 0, nullptr);
    const std::vector<ConveyorCall> arcs = sink.of("ellipArc");
    const double length = ellipseLength(ellipse, 0.0, 2 * kPiG);
    // The length is about 25.53, so L / 2 + 0.5 floors to 13, and each dash and gap is about 0.98
    // units long.
    const double n = std::floor(length / 2 + 0.5);
    ASSERT_EQ(arcs.size(), std::size_t(n));
    // Carries the end of one dash to the next, so gaps are measured as well as dashes. The first
    // dash has no gap before it and must start at parameter 0.
    double previousEnd = 0.0;
    for (std::size_t i = 0; i < arcs.size(); ++i)
    {
        WzGeInterval interval;
        // The piece lies on the same ellipse with the same parameters, so its interval can be
        // measured on the whole ellipse.
        arcs[i].ellipse->getInterval(interval);
        // Within the deviation's share of the length (0.01 of 5 units).
        EXPECT_NEAR(ellipseLength(ellipse, interval.lowerBound(), interval.upperBound()), length / (2 * n), 2e-3)
            << i;
        EXPECT_NEAR(ellipseLength(ellipse, previousEnd, interval.lowerBound()), i == 0 ? 0.0 : length / (2 * n), 2e-3)
            << i;
        previousEnd = interval.upperBound();
    }
}
}  // namespace
}  // namespace linetype_test
