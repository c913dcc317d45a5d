// The plot generator between a drawing and a recording sink: lineweights in
// device pixels, wide polylines as rectangles, joins, caps and dots, wide
// circles and arcs as one polygon, plot-style fills as hatch lines, and what
// passes through unchanged.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "graphics/conveyor/ConveyorTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/WzGiTextStyle.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "geometry/curves/WzGeEllipArc3d.h"
#include "gi/plotgen/WzGiPlotGeneratorImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzFileStreams.h"
#include "runtime/objects/WzRxInit.h"
#include "graphics/simplifier/SimplifierFixture.h"

namespace plot_generator_test
{
using simplifier_test::FakeConveyorContext;

// A device that draws wide polylines itself, or declines.
class FakeDeviceOut : public WzGiPlotGenerator::PolylineOut
{
public:
    bool outputWidePolyline(const WzGePoint3d* pPoints, std::uint32_t count, std::int32_t cap, std::int32_t join,
                            double width) override
    {
        calls.push_back({std::vector<WzGePoint3d>(pPoints, pPoints + count), cap, join, width});
        return answer;
    }
    struct Call
    {
        std::vector<WzGePoint3d> points;
        std::int32_t cap, join;
        double width;
    };
    std::vector<Call> calls;
    bool answer = true;
};

class PlotGeneratorTest : public GiModuleTest
{
protected:
    void SetUp() override
    {
        generator = createInstance<WzGiPlotGenerator>();
        ASSERT_TRUE(generator);
        impl = dynamic_cast<WzGiPlotGeneratorImpl*>(generator.get());
        ASSERT_NE(impl, nullptr);
        WzArray<double> deviations;
        for (int i = 0; i < 5; ++i) deviations.append(0.05);
        generator->setDeviationValues(deviations);
        generator->setDrawContext(&context);
        generator->input().addSource(entry);
        generator->output().setDestination(sink);
        generator->setDpi(100.0);
    }
    void TearDown() override
    {
        generator->input().removeSource(entry);
        generator->setDrawContext(nullptr);
    }
    // A solid line of w pixels at 100 DPI.
    void style(double pixels, std::int16_t endStyle = 0, std::int16_t joinStyle = 0, std::int16_t fillCode = 64,
               std::int16_t linetype = 0)
    {
        WzGiPlotGenerator::PlotStyle s;
        s.lineweight = pixels * 25.4 / 100.0;
        s.endStyle = endStyle;
        s.joinStyle = joinStyle;
        s.fillCode = fillCode;
        s.linetype = linetype;
        generator->setPlotStyle(s);
    }
    WzGiConveyorGeometry& g() { return entry.geometry(); }
    std::vector<ConveyorCall> of(const char* op) const
    {
        std::vector<ConveyorCall> out;
        for (const ConveyorCall& c : sink.calls)
            if (c.op == op) out.push_back(c);
        return out;
    }
    static double maxDistance(const ConveyorCall& c, const WzGePoint3d& p)
    {
        double d = 0.0;
        for (const WzGePoint3d& q : c.points) d = std::max(d, std::hypot(q.x - p.x, q.y - p.y));
        return d;
    }
    static double minDistance(const ConveyorCall& c, const WzGePoint3d& p)
    {
        double d = HUGE_VAL;
        for (const WzGePoint3d& q : c.points) d = std::min(d, std::hypot(q.x - p.x, q.y - p.y));
        return d;
    }
    // Area of a simple polygon in the xy plane.
    static double area(const ConveyorCall& c)
    {
        double a = 0.0;
        for (std::size_t i = 0; i < c.points.size(); ++i)
        {
            const WzGePoint3d& p = c.points[i];
            const WzGePoint3d& q = c.points[(i + 1) % c.points.size()];
            a += p.x * q.y - q.x * p.y;
        }
        return std::fabs(a) / 2.0;
    }

    FakeConveyorContext context;
    RecordingSink sink;
    WzGiConveyorEntryPoint entry;
    WzGiPlotGeneratorPtr generator;
    WzGiPlotGeneratorImpl* impl = nullptr;
};

TEST_F(PlotGeneratorTest, LineweightInPixelsAndThePatternsOfTheResolution)
{
    WzGiPlotGenerator::PlotStyle s;
    s.lineweight = 0.5;
    generator->setDpi(96.0);
    generator->setPlotStyle(s);
    EXPECT_NEAR(impl->lineweightPixels(), 0.5 / 25.4 * 96.0, 1e-12);
    s.lineweightScale = 0.02;  // the view's own scale wins
    generator->setPlotStyle(s);
    EXPECT_NEAR(impl->lineweightPixels(), 0.02 * 0.5 * 100.0, 1e-12);

    const WzHatchPatternLine* before = impl->fillPattern(66).asArrayPtr();
    generator->setDpi(96.0 + 1e-11);  // the same resolution: patterns kept
    EXPECT_EQ(impl->fillPattern(66).asArrayPtr(), before);
    generator->setDpi(300.0);
    EXPECT_NEAR(impl->fillPattern(66)[0].offset.y, 30.0, 1e-12);
    // A linetype past the table draws solid and is counted.
    s.linetype = 40;
    generator->setPlotStyle(s);
    EXPECT_EQ(impl->plotStyle().linetype, 0);
    EXPECT_EQ(impl->unknownLinetypes(), 1u);
}

TEST_F(PlotGeneratorTest, ThinSolidLinesAndDisabledGeneratorsPassThrough)
{
    style(1.0);
    const WzGePoint3d line[2] = {{0, 0, 0}, {10, 0, 0}};
    g().polylineProc(2, line);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.last().op, "polyline");
    sink.clear();
    g().circleProc(WzGePoint3d(0, 0, 0), 5.0, WzGeVector3d(0, 0, 1));
    ASSERT_FALSE(sink.calls.empty());
    for (const ConveyorCall& c : sink.calls) EXPECT_EQ(c.op, "polyline");  // reduced, not widened

    style(4.0);
    generator->enable(false);
    sink.clear();
    g().polylineProc(2, line);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.last().op, "polyline");
    generator->enable(true);
    // Text of a style that is no shape file passes through however wide.
    sink.clear();
    WzGiTextStyle text;
    g().textProc(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"A", 1, false, &text);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.last().op, "text");
}

TEST_F(PlotGeneratorTest, WidePolylineAsRectanglesWithSquareCaps)
{
    style(4.0, 1, 2);
    const WzGePoint3d line[2] = {{0, 0, 0}, {10, 0, 0}};
    g().polylineProc(2, line);
    const std::vector<ConveyorCall> polygons = of("polygon");
    ASSERT_EQ(polygons.size(), 3u);
    std::vector<double> areas;
    for (const ConveyorCall& c : polygons) areas.push_back(area(c));
    std::sort(areas.begin(), areas.end());
    EXPECT_NEAR(areas[0], 8.0, 1e-9);   // 2 x 4 caps
    EXPECT_NEAR(areas[1], 8.0, 1e-9);
    EXPECT_NEAR(areas[2], 40.0, 1e-9);  // the 10 x 4 body
    EXPECT_TRUE(of("polyline").empty());

    // A device that draws the whole polyline leaves no polygons.
    FakeDeviceOut device;
    generator->setPolylineOutput(&device);
    sink.clear();
    g().polylineProc(2, line);
    EXPECT_TRUE(sink.calls.empty());
    ASSERT_EQ(device.calls.size(), 1u);
    EXPECT_EQ(device.calls[0].cap, 1);
    EXPECT_EQ(device.calls[0].join, 2);
    EXPECT_DOUBLE_EQ(device.calls[0].width, 4.0);
    generator->setPolylineOutput(nullptr);
}

TEST_F(PlotGeneratorTest, RightAngleJoinsAndDots)
{
    const WzGePoint3d corner[3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    const WzGePoint3d vertex(10, 0, 0);
    const double h = 2.0;
    const struct
    {
        std::int16_t join;
        std::size_t points;  // of the join polygon, 0: any
        double farthest;
    } cases[] = {{0, 4, h * std::sqrt(2.0)}, {1, 3, h}, {2, 0, h}};
    for (const auto& c : cases)
    {
        sink.clear();
        style(4.0, 0, c.join);
        g().polylineProc(3, corner);
        const std::vector<ConveyorCall> polygons = of("polygon");
        ASSERT_EQ(polygons.size(), 3u) << c.join;  // two segments and the join
        const ConveyorCall& join = polygons[2];
        if (c.points)
        {
            EXPECT_EQ(join.points.size(), c.points) << c.join;
        }
        EXPECT_NEAR(maxDistance(join, vertex), c.farthest, 1e-9) << c.join;
        // On the outer side of the corner: below and right of it.
        for (const WzGePoint3d& p : join.points) EXPECT_TRUE(p.x >= 10 - 1e-9 && p.y <= 1e-9) << c.join;
    }
    // A one-point polyline is a disc of half the width.
    sink.clear();
    style(3.0);
    const WzGePoint3d dot(5, 5, 0);
    g().polylineProc(1, &dot);
    ASSERT_EQ(of("polygon").size(), 1u);
    EXPECT_NEAR(maxDistance(of("polygon")[0], dot), 1.5, 1e-9);
    EXPECT_NEAR(minDistance(of("polygon")[0], dot), 1.5, 1e-9);
}

TEST_F(PlotGeneratorTest, HostileTurnsAndSegments)
{
    style(4.0, 0, 0);
    // A near reversal: the mitre is bevelled, never a spike.
    const double a = (180.0 - 1e-4) * std::numbers::pi / 180.0;
    const WzGePoint3d turn[3] = {{0, 0, 0}, {10, 0, 0}, {10 + 10 * std::cos(a), 10 * std::sin(a), 0}};
    g().polylineProc(3, turn);
    for (const ConveyorCall& c : of("polygon"))
        for (const WzGePoint3d& p : c.points) EXPECT_LE(std::hypot(p.x - 10, p.y), 12.0 + 1e-9);
    // Zero-length segments and non-finite points draw nothing wrong.
    sink.clear();
    const WzGePoint3d repeated[4] = {{0, 0, 0}, {0, 0, 0}, {5, 0, 0}, {5, 0, 0}};
    g().polylineProc(4, repeated);
    EXPECT_EQ(of("polygon").size(), 1u);
    sink.clear();
    const WzGePoint3d bad[3] = {{0, 0, 0}, {std::nan(""), 0, 0}, {HUGE_VAL, 1, 0}};
    EXPECT_NO_THROW(g().polylineProc(3, bad));
    EXPECT_NO_THROW(g().circleProc(WzGePoint3d(0, 0, 0), HUGE_VAL, WzGeVector3d(0, 0, 1)));
    EXPECT_NO_THROW(g().circArcProc(WzGePoint3d(0, 0, 0), 1.0, WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0),
                                    std::nan("")));
}

TEST_F(PlotGeneratorTest, WideCirclesAndArcsAreOnePolygon)
{
    style(4.0, 1);
    const WzGePoint3d center(0, 0, 0);
    const WzGeVector3d normal(0, 0, 1);
    g().circleProc(center, 10.0, normal);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.last().op, "polygon");
    EXPECT_NEAR(maxDistance(sink.last(), center), 12.0, 1e-9);
    EXPECT_NEAR(minDistance(sink.last(), center), 8.0, 1e-9);  // a ring
    sink.clear();
    g().circleProc(center, 1.5, normal);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_NEAR(maxDistance(sink.last(), center), 3.5, 1e-9);  // a disc
    sink.clear();
    g().circArcProc(center, 1.0, normal, WzGeVector3d(1, 0, 0), std::numbers::pi / 2);
    ASSERT_EQ(sink.calls.size(), 1u);  // a pie, no caps
    EXPECT_NEAR(maxDistance(sink.last(), center), 3.0, 1e-9);
    EXPECT_NEAR(minDistance(sink.last(), center), 0.0, 1e-12);
    // A band gets its square caps, pointing away from the arc.
    sink.clear();
    g().circArcProc(center, 10.0, normal, WzGeVector3d(1, 0, 0), std::numbers::pi / 2);
    const std::vector<ConveyorCall> band = of("polygon");
    ASSERT_EQ(band.size(), 3u);
    for (const WzGePoint3d& p : band[1].points) EXPECT_LE(p.y, 1e-9);  // below the start at (10, 0)
    for (const WzGePoint3d& p : band[2].points) EXPECT_LE(p.x, 1e-9);  // left of the end at (0, 10)
    // Three collinear points are no circle: the simplifier draws them.
    sink.clear();
    EXPECT_NO_THROW(g().circle3ptProc(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), WzGePoint3d(2, 0, 0)));
    for (const ConveyorCall& c : sink.calls) EXPECT_LE(maxDistance(c, WzGePoint3d(1, 0, 0)), std::sqrt(13.0) + 1e-9);
}

TEST_F(PlotGeneratorTest, PolygonsFilledOutlinedOrHatched)
{
    const WzGePoint3d square[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    style(4.0, 0, 0, 66);
    g().polygonProc(4, square);
    const std::vector<ConveyorCall> lines = of("polyline");
    EXPECT_EQ(lines.size(), 18u);  // 9 inner rows and 9 inner columns, 10 apart
    EXPECT_TRUE(of("polygon").empty());
    for (const ConveyorCall& c : lines)
    {
        ASSERT_EQ(c.points.size(), 2u);
        for (const WzGePoint3d& p : c.points)
        {
            EXPECT_EQ(p.z, 0.0);
            EXPECT_TRUE(p.x >= -1e-9 && p.x <= 100 + 1e-9 && p.y >= -1e-9 && p.y <= 100 + 1e-9);
        }
    }
    // A closed polygon that is not filled goes back to the simplifier.
    sink.clear();
    style(1.0);
    const WzGePoint3d closed[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}};
    g().polygonProc(5, closed);
    ASSERT_FALSE(sink.calls.empty());
    EXPECT_EQ(sink.calls.front().op, "shell");
    // An open polygon's outline takes round caps and joins.
    sink.clear();
    style(4.0);
    g().polygonProc(4, square);
    EXPECT_EQ(of("polygon").size(), 8u);  // four sides and four joins, the closing corner too
    // Filled: one polygon.
    sink.clear();
    context.traitsObject.fill = 1;
    g().polygonProc(4, square);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.last().op, "polygon");
    // Two points are a polyline.
    sink.clear();
    context.traitsObject.fill = 2;
    style(1.0);
    g().polygonProc(2, square);
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.last().op, "polyline");
}
TEST_F(PlotGeneratorTest, PlotStyleLinetypesBecomeDashes)
{
    const WzGePoint3d line[2] = {{0, 0, 0}, {100, 0, 0}};
    // Linetype 1 is 16 on, 9 off: four repetitions along 100 pixels.
    style(1.0, 0, 0, 64, 1);
    g().polylineProc(2, line);
    std::vector<ConveyorCall> dashes = of("polyline");
    ASSERT_EQ(dashes.size(), 4u);
    for (const ConveyorCall& c : dashes)
        EXPECT_NEAR(c.points.back().x - c.points.front().x, 16.0, 1e-6);
    // Wide dashes are rectangles; only the ends of the line get caps.
    sink.clear();
    style(4.0, 1, 0, 64, 1);
    g().polylineProc(2, line);
    EXPECT_TRUE(of("polyline").empty());
    EXPECT_EQ(of("polygon").size(), 6u);  // four dashes, two caps
    // Restarting on every segment, a short segment shows the whole pattern.
    sink.clear();
    WzGiPlotGenerator::PlotStyle s;
    s.lineweight = 25.4 / 100.0;
    s.linetype = 1;
    s.perSegmentLinetype = true;
    generator->setPlotStyle(s);
    const WzGePoint3d shortLine[3] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 0}};  // and a zero-length segment
    g().polylineProc(3, shortLine);
    dashes = of("polyline");
    // One repetition scaled to 10: the dash split between the ends of the
    // open segment, the gap between them.
    ASSERT_EQ(dashes.size(), 2u);
    double drawn = 0.0;
    for (const ConveyorCall& c : dashes) drawn += c.points.back().x - c.points.front().x;
    EXPECT_NEAR(drawn, 10.0 * 16.0 / 25.0, 1e-6);
}

TEST_F(PlotGeneratorTest, DashedPolygonOutlines)
{
    const WzGePoint3d square[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    // Thin: dashes along the closed outline, 400 long: 16 repetitions of 25.
    style(1.0, 0, 0, 64, 1);
    g().polygonProc(4, square);
    const std::vector<ConveyorCall> thin = of("polyline");
    EXPECT_GE(thin.size(), 16u);
    EXPECT_LE(thin.size(), 20u);  // a dash across a corner may come in one piece or two
    EXPECT_TRUE(of("polygon").empty());
    // Wide: every dash a wide polyline, no caps.
    sink.clear();
    style(4.0, 1, 0, 64, 1);
    g().polygonProc(4, square);
    EXPECT_TRUE(of("polyline").empty());
    EXPECT_GE(of("polygon").size(), 16u);
    for (const ConveyorCall& c : of("polygon"))
        for (const WzGePoint3d& p : c.points) EXPECT_TRUE(p.x >= -2 - 1e-9 && p.x <= 102 + 1e-9);
}

// Resolutions and widths no plot style should carry, tiny segments under a
// restarting pattern and lines long enough for millions of dashes: every
// case ends, with finite points and a bounded number of primitives.
TEST_F(PlotGeneratorTest, DegenerateResolutionsWidthsAndDashBudgets)
{
    const auto finiteAndBounded = [&](const char* label, std::size_t bound) {
        EXPECT_LE(sink.calls.size(), bound) << label;
        for (const ConveyorCall& c : sink.calls)
            for (const WzGePoint3d& p : c.points)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << label << " " << c.op;
    };
    const WzGePoint3d square[4] = {{0, 0, 0}, {100, 0, 0}, {100, 100, 0}, {0, 100, 0}};
    const WzGePoint3d line[2] = {{0, 0, 0}, {100, 0, 0}};
    struct Case
    {
        const char* label;
        double dpi;
        double lineweight;  // millimetres
    };
    const Case cases[] = {
        {"zero dpi", 0.0, 0.5},         {"negative dpi", -300.0, 0.5}, {"NaN dpi", std::nan(""), 0.5},
        {"tiny dpi", 1e-9, 0.5},        {"zero width", 100.0, 0.0},    {"negative width", 100.0, -0.5},
        {"NaN width", 100.0, std::nan("")}, {"huge width", 100.0, 1e300},
    };
    for (const Case& c : cases)
    {
        generator->setDpi(c.dpi);
        for (const bool perSegment : {false, true})
        {
            WzGiPlotGenerator::PlotStyle s;
            s.lineweight = c.lineweight;
            s.linetype = 1;
            s.fillCode = 66;
            s.endStyle = 2;
            s.joinStyle = 2;
            s.perSegmentLinetype = perSegment;
            sink.clear();
            EXPECT_NO_THROW(generator->setPlotStyle(s)) << c.label;
            EXPECT_NO_THROW(g().polylineProc(2, line)) << c.label;
            EXPECT_NO_THROW(g().polygonProc(4, square)) << c.label;
            finiteAndBounded(c.label, 200000);
        }
    }
    // Segments just longer than the point tolerance, restarting the pattern
    // on each, and a line of a billion pixels under a dashed pattern.
    generator->setDpi(100.0);
    for (const double width : {1.0, 4.0})
    {
        WzGiPlotGenerator::PlotStyle s;
        s.lineweight = width * 25.4 / 100.0;
        s.linetype = 1;
        s.perSegmentLinetype = true;
        generator->setPlotStyle(s);
        sink.clear();
        const WzGePoint3d tiny[3] = {{0, 0, 0}, {2e-10, 0, 0}, {4e-10, 0, 0}};
        EXPECT_NO_THROW(g().polylineProc(3, tiny));
        finiteAndBounded("tiny segments", 100);
        for (const bool perSegment : {false, true})
        {
            s.perSegmentLinetype = perSegment;
            generator->setPlotStyle(s);
            sink.clear();
            const WzGePoint3d longLine[2] = {{0, 0, 0}, {1e9, 0, 0}};
            EXPECT_NO_THROW(g().polylineProc(2, longLine));
            finiteAndBounded("long line", 200000);
        }
    }
}

// A device that draws wide arcs itself, or declines.
class FakeCurveOut : public WzGiPlotGenerator::WideCurveOut
{
public:
    bool outputWideArc(const WzGeEllipArc3d& arc, double width) override
    {
        radii.push_back(arc.majorRadius());
        widths.push_back(width);
        return answer;
    }
    std::vector<double> radii, widths;
    bool answer = true;
};

TEST_F(PlotGeneratorTest, WideCurvesGoToTheDeviceOnlyForSolidFills)
{
    const WzGeEllipArc3d arc(WzGePoint3d(0, 0, 0), WzGeVector3d::kXAxis, WzGeVector3d::kYAxis, 5.0, 5.0, 0.0,
                             std::numbers::pi);
    // Without an output the simplifier outlines the curve itself.
    EXPECT_EQ(generator->wideCurveOutput(), nullptr);
    EXPECT_FALSE(impl->wideArcOut(arc, 2.0));
    FakeCurveOut device;
    generator->setWideCurveOutput(&device);
    EXPECT_EQ(generator->wideCurveOutput(), &device);
    struct Case
    {
        std::int16_t fillCode;
        bool answer;
        bool drawn;
        std::size_t calls;
    };
    const Case cases[] = {{64, true, true, 1}, {64, false, false, 1}, {66, true, false, 0}, {72, true, false, 0}};
    for (const Case& c : cases)
    {
        device.radii.clear();
        device.widths.clear();
        device.answer = c.answer;
        style(4.0, 0, 0, c.fillCode);
        EXPECT_EQ(impl->wideArcOut(arc, 2.5), c.drawn) << c.fillCode;
        ASSERT_EQ(device.radii.size(), c.calls) << c.fillCode;
        if (c.calls)
        {
            EXPECT_EQ(device.radii[0], 5.0);
            EXPECT_EQ(device.widths[0], 2.5);  // the simplifier's width, unchanged
        }
    }
    generator->setWideCurveOutput(nullptr);
}

// Services that keep the warnings the generator gives.
class WarningServices : public RxSystemServicesImpl
{
public:
    void warningWithContext(const void*, const WzString& text) override { warnings.push_back(text); }
    std::vector<WzString> warnings;
};

class PlotGeneratorReportTest : public PlotGeneratorTest
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(rxInitialize(&s_warnings));
        ASSERT_NE(wzGiModuleEntry(), nullptr);
    }
    static void TearDownTestSuite()
    {
        wzGiModuleRelease();
        rxUninitialize();
    }
    static WzStaticRxObject<WarningServices> s_warnings;
};
WzStaticRxObject<WarningServices> PlotGeneratorReportTest::s_warnings;

TEST_F(PlotGeneratorReportTest, AFillTooDenseIsToldOnceAndKeepsNothingMore)
{
    const WzGePoint3d square[4] = {{0, 0, 0}, {1000, 0, 0}, {1000, 1000, 0}, {0, 1000, 0}};
    // At a thousandth of a dot per inch the pattern's rows lie 1e-4 apart:
    // ten million rows, past the limit of a million strokes.
    generator->setDpi(0.001);
    style(1.0, 0, 0, 66);
    s_warnings.warnings.clear();
    EXPECT_NO_THROW(g().polygonProc(4, square));
    EXPECT_NO_THROW(g().polygonProc(4, square));
    EXPECT_TRUE(of("polygon").empty());
    EXPECT_LE(sink.calls.size(), 1000000u);
    ASSERT_EQ(s_warnings.warnings.size(), 1u);  // once for the drawable
    EXPECT_EQ(s_warnings.warnings[0], WzString(messageText(eHatchTooDense)));
    // A pattern the limit allows tells nothing.
    generator->setDpi(100.0);
    style(1.0, 0, 0, 66);
    sink.clear();
    s_warnings.warnings.clear();
    g().polygonProc(4, square);
    EXPECT_EQ(of("polyline").size(), 198u);
    EXPECT_TRUE(s_warnings.warnings.empty());
}

} // namespace plot_generator_test
