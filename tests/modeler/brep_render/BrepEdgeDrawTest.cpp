// The edge and loop-edge modes into a logging draw context: the mode a flag
// word selects, markers by edge position, the free-edge pass, arcs across
// the seam, closed circles, lines from their vertices, transforms, display
// flags and colours.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "modeler/brep/WzBrBrep.h"
#include "modeler/brep/WzBrEdge.h"
#include "modeler/brep/WzBrException.h"
#include "modeler/brep/WzBrStatus.h"
#include "modeler/brep/BrepMockBody.h"
#include "modeler/brep_render/BrepRenderFixture.h"
#include "modeler/brep_render/WzBrepRendererImpl.h"
#include "modeler/brep_render/wrEdgeDrawImpl.h"
#include "modeler/brep_render/wrLoopEdgeDrawImpl.h"

namespace brep_edge_draw_test
{
using namespace brep_mock;
using namespace brep_render_test;
constexpr double kPi = 3.14159265358979323846;

// calls holds the names of the logged calls in order, including the push and pop of a body
// transform.
struct Drawn
{
    bool result;
    std::vector<std::string> calls;
};

// The renderer is given the address of the local handle, so the handle is declared first and
// outlives it. Callers pass a new LogDraw for each drawing, so the names belong to one pass only,
// and they can read points, markers and colours from it afterwards.
Drawn drawWith(MockBody& body, std::uint32_t flags, LogDraw& draw)
{
    WzBrBrep brep;
    brep.setImplementation(&body);
    WzBrepRendererImpl renderer;
    renderer.setBrep(&brep);
    const bool result = renderer.draw(&draw, flags, nullptr);
    return {result, draw.geometry_.names()};
}

TEST(BrepEdgeDrawTest, TheFirstKnownFlagChoosesTheMode)
{
    using S = std::vector<std::string>;
    const S fourLines(4, "polyline");
    struct Case
    {
        std::uint32_t flags;
        WzBrepRendererImpl::DrawMode mode;
        bool result;
        S calls;
    };
    // The rows fix the order of choice: 0x14 holds 0x10 and 0x4 and gives shaded, 0xA holds 8 and
    // 2 and gives loop edges. An unknown bit is ignored beside a known one, as in 0x22, but alone,
    // as in 0x20, it makes draw return false. No flags at all is a success that draws nothing.
    const Case kCases[] = {
        {0, WzBrepRendererImpl::kNoMode, true, {}},
        {0x20, WzBrepRendererImpl::kNoMode, false, {}},
        // Shaded wins over isolines; the region's face has no surface, so
        // the shaded and the isoline modes draw nothing but succeed.
        {0x14, WzBrepRendererImpl::kShaded, true, {}},
        {0x11, WzBrepRendererImpl::kIsolinesWithCounts, true, {}},
        {0x1, WzBrepRendererImpl::kIsolines, true, {}},
        {0xA, WzBrepRendererImpl::kLoopEdges, true, fourLines},
        {0x22, WzBrepRendererImpl::kEdges, true, fourLines},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(WzBrepRendererImpl::drawModeOf(c.flags), c.mode);
        MockBody body;
        buildRegion(body);
        LogDraw draw;
        const Drawn drawn = drawWith(body, c.flags, draw);
        EXPECT_EQ(drawn.result, c.result);
        EXPECT_EQ(drawn.calls, c.calls);
    }
    // No body, or an empty one: nothing to draw is no failure.
    WzBrepRendererImpl renderer;
    LogDraw draw;
    // No brep has been set yet, and an edge mode is asked for.
    EXPECT_TRUE(renderer.draw(&draw, 2, nullptr));
    WzBrBrep empty;
    renderer.setBrep(&empty);
    EXPECT_TRUE(renderer.draw(&draw, 2, nullptr));
}

TEST(BrepEdgeDrawTest, EdgesCarryTheMarkerOfTheirPosition)
{
    MockBody region;
    buildRegion(region);
    LogDraw edges;
    drawWith(region, 2, edges);
    // The marker is 6 + 4 * position, so edges 0 to 3 give 6, 10, 14 and 18.
    EXPECT_EQ(edges.geometry_.markers("polyline"), (std::vector<std::int64_t>{6, 10, 14, 18}));
    // The first segment runs from vertex 1 to vertex 2.
    ASSERT_EQ(edges.geometry_.calls[0].points.size(), 2u);
    EXPECT_TRUE(edges.geometry_.calls[0].points[1].isEqualTo(WzGePoint3d(3, 0.5, 0)));

    // Loop edges: a box edge is drawn once per face, with the same marker.
    MockBody box;
    buildBox(box, 1, 2, 3);
    LogDraw loops;
    drawWith(box, 8, loops);
    const std::vector<std::int64_t> markers = loops.geometry_.markers("polyline");
    ASSERT_EQ(markers.size(), 24u);
    for (int e = 0; e < 12; ++e)
        EXPECT_EQ(std::count(markers.begin(), markers.end(), 6 + 4 * e), 2) << "edge " << e;
}

TEST(BrepEdgeDrawTest, FreeEdgePassDrawsOnlyEdgesNoFaceUses)
{
    MockBody box;
    buildBox(box, 1, 2, 3);
    WzBrBrep brep;
    brep.setImplementation(&box);
    LogDraw solid;
    // The pass is called directly here, not through a flag of the renderer.
    wrEdgeDraw::drawFreeEdges(brep, &solid);
    EXPECT_TRUE(solid.geometry_.calls.empty());

    box.addEdge(0, 7);
    box.linkPartners();
    LogDraw wired;
    // The handle refers to the body itself, so the edge added since the first pass is seen without
    // setting it again.
    wrEdgeDraw::drawFreeEdges(brep, &wired);
    ASSERT_EQ(wired.geometry_.calls.size(), 1u);
    // The marker counts the edge's place among all edges, not among the free ones: the wire is
    // edge 12 and gets 54, although it is the only one drawn.
    EXPECT_EQ(wired.geometry_.calls[0].marker, 6 + 4 * 12);
}

// An open circular edge of the given angles, its vertices at the ends.
void buildArcEdge(MockBody& body, double start, double end, bool alongCurve)
{
    // The body must be empty on entry, since the coedge below names edge 0. The circle is off the
    // origin and its plane is tilted, so a result that mixes up axes or forgets the centre does
    // not match by chance.
    const WzGePoint3d center(1, -2, 0.5);
    const WzGeVector3d normal = WzGeVector3d(0.3, -0.4, 0.87).normal();
    const WzGeVector3d ref = normal.perpVector();
    auto arc = std::make_shared<WzGeCircArc3d>(center, normal, ref, 2.0, start, end);
    WzGeInterval interval;
    // The vertices are taken at the bounds of the arc's own interval and not at the given angles,
    // because start may be greater than end, as in 5.5 to 0.5.
    arc->getInterval(interval);
    const int v1 = body.addVertex(arc->evalPoint(interval.lowerBound()));
    const int v2 = body.addVertex(arc->evalPoint(interval.upperBound()));
    // When alongCurve is false the vertices are swapped while the arc stays the same. The flag set
    // on the next line has to agree with this order, or the edge would contradict its curve.
    body.addEdge(alongCurve ? v1 : v2, alongCurve ? v2 : v1, kCircArc3d, arc);
    body.edgeList.back()->alongCurve = alongCurve;
    const int face = body.addFace();
    body.addLoop(face, {{0, true}});
    body.linkPartners();
}

TEST(BrepEdgeDrawTest, OpenArcsPassThroughTheMiddleAcrossTheSeam)
{
    struct Case
    {
        double start, end;
        double middleAngle;
    };
    // Where start is greater than end, the arc runs through angle 0 and a plain average lands on
    // the far side. From 3π/2 to π/2 the average is π, but the middle of the arc is 2π. From 5.5
    // to 0.5 it is about 6.14 and not 3. The last row does not cross the seam and keeps the plain
    // average of 1.
    const Case kCases[] = {
        {3 * kPi / 2, kPi / 2, 2 * kPi},
        {5.5, 0.5, (5.5 + 0.5 + 2 * kPi) / 2},
        {0.25, 1.75, 1.0},
    };
    for (const Case& c : kCases)
        for (const std::uint32_t mode : {2u, 8u})
            for (const bool along : {true, false})
            {
                SCOPED_TRACE(::testing::Message() << c.start << " " << mode << " " << along);
                MockBody body;
                buildArcEdge(body, c.start, c.end, along);
                LogDraw draw;
                drawWith(body, mode, draw);
                ASSERT_EQ(draw.geometry_.names(), std::vector<std::string>{"arc"});
                // The cast is valid because buildArcEdge put a WzGeCircArc3d there; another
                // builder would need another check.
                const WzGeCircArc3d& arc = static_cast<const WzGeCircArc3d&>(*body.edgeList[0]->pCurve);
                const auto& points = draw.geometry_.calls[0].points;
                // The logged arc is given by three points, and the one at index 1 decides which of
                // the two arcs between the ends is drawn.
                EXPECT_TRUE(points[1].isEqualTo(arc.evalPoint(c.middleAngle), WzGeTolerance(1e-9, 1e-9)));
                // Edges run from the curve's start; coedges from the edge's
                // first vertex (the coedge runs with its edge here).
                WzGeInterval interval;
                arc.getInterval(interval);
                // Only mode 8 on an edge against its curve starts at the upper bound: the edge's
                // first vertex is then v2, which lies there. Mode 2 ignores the edge's direction.
                const bool fromCurveStart = mode == 2 || along;
                const double first = fromCurveStart ? interval.lowerBound() : interval.upperBound();
                EXPECT_TRUE(points[0].isEqualTo(arc.evalPoint(first), WzGeTolerance(1e-9, 1e-9)));
            }
}

TEST(BrepEdgeDrawTest, CylinderBandDrawsClosedCirclesAndItsSeam)
{
    MockBody body;
    buildCylinderBand(body, 1.5, 4);
    LogDraw edges;
    drawWith(body, 2, edges);
    // The edge mode gives closed circles as elliptical arcs, while the loop mode below gives them
    // as circles. The seam is drawn once here and twice there, once for each coedge.
    EXPECT_EQ(edges.geometry_.names(), (std::vector<std::string>{"ellipArc", "polyline", "ellipArc"}));

    LogDraw loops;
    drawWith(body, 8, loops);
    EXPECT_EQ(loops.geometry_.names(), (std::vector<std::string>{"circle", "polyline", "circle", "polyline"}));
    EXPECT_DOUBLE_EQ(loops.geometry_.calls[0].radius, 1.5);
    // The seam is edge 1, so both of its uses carry 6 + 4 = 10.
    EXPECT_EQ(loops.geometry_.markers("polyline"), (std::vector<std::int64_t>{10, 10}));
    // The seam runs up on its first use and down on its second.
    EXPECT_DOUBLE_EQ(loops.geometry_.calls[1].points[1].z, 4.0);
    EXPECT_DOUBLE_EQ(loops.geometry_.calls[3].points[1].z, 0.0);
}

TEST(BrepEdgeDrawTest, LinesComeFromTheirVerticesWithoutACurve)
{
    MockBody body;
    buildRegion(body);
    for (MockEdge* e : body.edgeList) e->pCurve.reset();
    // The region's first coedge against its edge.
    body.loopList[0]->coedges[0]->sense = false;
    LogDraw loops;
    drawWith(body, 8, loops);
    ASSERT_EQ(loops.geometry_.calls.size(), 4u);
    EXPECT_TRUE(loops.geometry_.calls[0].points[0].isEqualTo(WzGePoint3d(3, 0.5, 0)));
    EXPECT_TRUE(loops.geometry_.calls[0].points[1].isEqualTo(WzGePoint3d(0, 0, 0)));

    // A straight edge without its second vertex draws nothing in mode 2.
    body.edgeList[1]->pEnd = nullptr;
    LogDraw edges;
    drawWith(body, 2, edges);
    EXPECT_EQ(edges.geometry_.markers("polyline"), (std::vector<std::int64_t>{6, 14, 18}));
}

TEST(BrepEdgeDrawTest, BodyTransformIsPushedOnlyWhenItMoves)
{
    for (const bool moved : {false, true})
        for (const std::uint32_t mode : {2u, 8u})
        {
            MockBody body;
            buildRegion(body);
            // The default matrix is the identity, for which nothing may be pushed.
            body.brep.transform = moved ? WzGeMatrix3d::translation(WzGeVector3d(5, 0, 0)) : WzGeMatrix3d();
            LogDraw draw;
            drawWith(body, mode, draw);
            const std::vector<std::string> names = draw.geometry_.names();
            // Four lines, plus a push before and a pop after them when the body is moved. front
            // and back below need a list that is not empty, hence the assert.
            ASSERT_EQ(names.size(), moved ? 6u : 4u);
            EXPECT_EQ(names.front() == "push", moved);
            EXPECT_EQ(names.back() == "pop", moved);
        }
}

TEST(BrepEdgeDrawTest, HiddenEdgesAndColoursInLoopMode)
{
    MockBody body;
    buildRegion(body);
    // Either flag value keeps its edge out of the drawing, so edges 0 and 3 remain, with markers 6
    // and 18.
    body.edgeList[1]->flags = 8;
    body.edgeList[2]->flags = 4;
    body.edgeList[3]->trueColorValue = 0xC2102030u;
    LogDraw draw;
    // Read before drawing, as it serves twice: an edge without its own colour is drawn in it, and
    // the context must have it again at the end.
    const std::uint32_t before = draw.traits.color.color();
    drawWith(body, 8, draw);
    ASSERT_EQ(draw.geometry_.calls.size(), 2u);
    EXPECT_EQ(draw.geometry_.calls[0].marker, 6);
    EXPECT_EQ(draw.geometry_.calls[0].color, before);
    EXPECT_EQ(draw.geometry_.calls[1].marker, 18);
    EXPECT_EQ(draw.geometry_.calls[1].color, 0xC2102030u);
    // The last edge drawn is the coloured one, so its colour would still be set if it were not put
    // back.
    EXPECT_EQ(draw.traits.color.color(), before);
}

TEST(BrepEdgeDrawTest, OtherCurvesAreSampledWithinAUsableDeviation)
{
    // A curve of another kind: sampled; a deviation that is not finite and
    // positive falls back to the curve's own rule, still a finite polyline.
    for (const double deviation : {0.01, 0.0, -1.0, std::nan(""), HUGE_VAL})
    {
        SCOPED_TRACE(deviation);
        MockBody body;
        buildArcEdge(body, 0.5, 2.5, true);
        // Only the kind is changed; the arc stays as the curve. The edge is therefore sampled into
        // a polyline, where the same arc gave a single arc call before.
        body.edgeList[0]->kind = kExternalCurve3d;
        LogDraw draw;
        draw.deviationValue = deviation;
        drawWith(body, 2, draw);
        ASSERT_EQ(draw.geometry_.names(), std::vector<std::string>{"polyline"});
        const auto& points = draw.geometry_.calls[0].points;
        EXPECT_GE(points.size(), 2u);
        // A zero or negative deviation used as it stands could never be met by a finite number of
        // points, so the upper bound matters as much as the lower.
        EXPECT_LT(points.size(), 100000u);
        // One test covers three coordinates, as an infinity or NaN in any of them makes the sum
        // not finite.
        for (const WzGePoint3d& p : points) EXPECT_TRUE(std::isfinite(p.x + p.y + p.z));
    }
}

TEST(BrepEdgeDrawTest, ErrorsOfAModePassAndPopTheTransform)
{
    MockBody body;
    buildArcEdge(body, 0.5, 2.5, true);
    body.edgeList[0]->pEnd = nullptr;
    // The transform has to move the body, since an identity is not pushed and the order checked
    // below would be empty.
    body.brep.transform = WzGeMatrix3d::translation(WzGeVector3d(0, 0, 1));
    for (const std::uint32_t mode : {2u, 8u})
    {
        // Declared outside the try block, so the log can still be read after the exception.
        LogDraw draw;
        WzBrBrep brep;
        brep.setImplementation(&body);
        WzBrepRendererImpl renderer;
        renderer.setBrep(&brep);
        try
        {
            renderer.draw(&draw, mode, nullptr);
            ADD_FAILURE() << "no error";
        }
        catch (const WzBrException& e)
        {
            EXPECT_EQ(e.status(), kWzBrEmptyHandle);
        }
        // The pop must happen while the exception passes through, and no geometry call may come
        // between the two. Without it the context would keep the body's transform for whatever is
        // drawn next.
        EXPECT_EQ(draw.geometry_.names(), (std::vector<std::string>{"push", "pop"}));
        EXPECT_TRUE(draw.geometry_.stack.empty());
    }
}
} // namespace brep_edge_draw_test
