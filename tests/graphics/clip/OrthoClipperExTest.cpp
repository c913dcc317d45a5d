// The extended ortho clipper: routing, stage set-up and read-back, and every
// kind of primitive passed whole, dropped or cut against planes, polygons with
// holes and inverted loops.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

#include "graphics/clip/PrismTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiImageBGRA32.h"
#include "gi/WzGiTextStyle.h"
#include "gi/clip/WzGiOrthoClipperExImpl.h"
#include "gi/clip/WzGiOrthoPrismIntersectorImpl.h"
#include "gi/raster/WzGiRasterImageBGRA32.h"
#include "graphics/simplifier/FakePolyline.h"
#include "graphics/simplifier/SimplifierFixture.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"

namespace OrthoClipperExTests
{
// A recording destination that adds two things to PrismSink: entries for rays, infinite lines and
// point sets, and totals over what was recorded. Tests clear it, draw through the clipper, then
// read the list of calls or one of the totals. Direction forms get op names of their own, so a
// test can tell whether a ray came out as a ray or as a two-point segment.
class ExSink : public PrismSink
{
public:
    // Called with each polyline (to look at the traits then).
    std::function<void()> onPolyline;
    void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE,
                      std::int64_t marker) override
    {
        // The hook runs before the base class records the call, so it sees the traits as they
        // stand while the piece is being delivered. Reading them after the draw returns would be
        // too late, because the clipper may have put them back by then.
        if (onPolyline) onPolyline();
        PrismSink::polylineProc(n, p, pN, pE, marker);
    }
    void rayDirProc(const WzGePoint3d& a, const WzGeVector3d& d) override
    {
        ConveyorCall call;
        call.op = "rayDir";
        call.points = {a};
        call.vector1 = d;
        calls.push_back(std::move(call));
    }
    void xlineDirProc(const WzGePoint3d& a, const WzGeVector3d& d) override
    {
        ConveyorCall call;
        call.op = "xlineDir";
        call.points = {a};
        call.vector1 = d;
        calls.push_back(std::move(call));
    }
    // Of the optional arrays only the markers and the first extrusion are kept; colours, normals
    // and the rest are ignored. The markers go into the faces field, which the dots test compares
    // as 32-bit values, so test markers have to be small.
    void polypointProc(std::uint32_t n, const WzGePoint3d* p, const WzCmEntityColor*, const std::uint32_t*,
                       const WzGeVector3d*, const WzGeVector3d* pExt, const std::int64_t* pMarkers,
                       std::int32_t) override
    {
        ConveyorCall call;
        call.op = "points";
        call.points.assign(p, p + n);
        if (pMarkers) call.faces.assign(pMarkers, pMarkers + n);
        if (pExt) call.extrusion = pExt[0];
        calls.push_back(std::move(call));
    }
    // Only calls recorded as polylines count. A circle or arc that arrives in its own form adds
    // nothing, so a length check makes sense only where the output is expected to be polylines.
    double polylineLength() const
    {
        double s = 0;
        for (const ConveyorCall& c : calls)
            if (c.op == "polyline") s += prismTestLength(c.points);
        return s;
    }
    // Polygons and shells are added together because a polygon passed whole arrives as a polygon,
    // while a cut one arrives as a shell. A test can then check the kept area without knowing
    // which of the two happened.
    double shellArea() const
    {
        double s = 0;
        for (const ConveyorCall& c : calls)
        {
            if (c.op == "polygon") s += prismTestArea(c.points);
            if (c.op == "shell") s += prismTestShellArea(c);
        }
        return s;
    }
};

// A 10 x 10 image whose pixels are never read.
struct FakeImage
{
    // The pixel pointer is null, so an image built here may be used for its size and placement
    // only; code that read a pixel would have nothing to read.
    FakeImage()
    {
        const WzGiImageBGRA32 block(10, 10, nullptr);
        pImage = WzGiRasterImageBGRA32::create(&block);
    }
    WzGiRasterImagePtr pImage;
};

// Exact comparison on purpose: it suits points that must come through untouched or whose
// arithmetic is exact. Cut points that may carry rounding are compared with EXPECT_NEAR instead.
bool same(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}
bool same2(const WzGePoint2d& a, const WzGePoint2d& b)
{
    return a.x == b.x && a.y == b.y;
}

using Pts2 = std::vector<WzGePoint2d>;

// The corners run counterclockwise when x0 < x1 and y0 < y1. The orientation rule and the hole
// tests depend on that direction, so keep the order of the four points.
Pts2 square2(double x0, double y0, double x1, double y1)
{
    return {WzGePoint2d(x0, y0), WzGePoint2d(x1, y0), WzGePoint2d(x1, y1), WzGePoint2d(x0, y1)};
}

// Shared set-up: one clipper node whose output goes to one recording sink. Tests push stages into
// m_node, draw into in(), and look at m_sink. Neither the sink's list nor the status flags reset
// themselves between draws, which is why tests call clear() and resetClipStatus() before a new
// check.
class OrthoClipperExTest : public GiModuleTest
{
protected:
    void SetUp() override
    {
        m_node.output().setDestination(m_sink);
        // Five deviations of 0.01 set how finely curves are broken into chords. The comparison
        // with the prism intersector gives its second node the same five values, since otherwise
        // the two circle lengths would differ by tessellation alone.
        WzArray<double> devs;
        for (int i = 0; i < 5; ++i) devs.append(0.01);
        m_node.setDeviationValues(devs);
    }
    // Sets one rectangular boundary with neither front nor back plane. setBoundaryEx replaces the
    // earlier boundary rather than adding a stage, so it can be called repeatedly without
    // clearing; pushPolygons, in contrast, stacks up.
    void setRect(double x0, double y0, double x1, double y1, bool inverted = false)
    {
        const Pts2 p = square2(x0, y0, x1, y1);
        m_node.setBoundaryEx(inverted, 4, p.data(), false, 0, false, 0);
    }
    // The node's geometry, as its sources see it.
    WzGiConveyorGeometry& in() { return m_node.conveyorTarget(); }

    WzStaticRxObject<WzGiOrthoClipperExImpl> m_node;
    ExSink m_sink;
    // Fill values noted by the onPolyline hook in the text test, one entry per delivered polyline.
    std::vector<std::int32_t> m_fillsSeen;
};

// --------------------------------------------------------------- routing

TEST_F(OrthoClipperExTest, RoutingFollowsTheStages)
{
    // The test watches source.destination(), which shows where the source would send its geometry
    // right now: straight to the sink, into the node, or into the void geometry. The node has to
    // refresh this link after each change of its stages, or a source would keep drawing past a new
    // boundary.
    WzGiConveyorEntryPoint source;
    m_node.input().addSource(source);
    EXPECT_EQ(&source.destination(), &m_sink);  // no stage: bypassed
    setRect(0, 0, 10, 10);
    EXPECT_EQ(&source.destination(), static_cast<WzGiConveyorGeometry*>(&m_node));
    // Disabling only reroutes; the stage is kept. Enabling again leads back through the node
    // without the rectangle being set a second time.
    m_node.disableClipping();
    EXPECT_EQ(&source.destination(), &m_sink);
    m_node.enableClipping();
    EXPECT_EQ(&source.destination(), static_cast<WzGiConveyorGeometry*>(&m_node));
    // A second polygon beside the first empties the region.
    const Pts2 beside = square2(20, 20, 30, 30);
    const std::int32_t four = 4;
    // Stages are intersected. The first square spans 0 to 10 and this one 20 to 30 on both axes,
    // so nothing can lie in both, and the node recognises that from the stages alone, before
    // anything is drawn.
    m_node.pushPolygons(1, &four, 4, beside.data(), false, 0, nullptr, 0, nullptr, false);
    EXPECT_TRUE(m_node.isClipAll());
    EXPECT_EQ(&source.destination(), &WzGiEmptyGeometry::kVoid());
    m_node.disableClipping();
    EXPECT_EQ(&source.destination(), &WzGiEmptyGeometry::kVoid());  // clip-all holds while disabled
    m_node.enableClipping();
    // Removing the second square has to undo the clip-all state as well, and leave the first
    // square working as a single stage.
    EXPECT_TRUE(m_node.popStage());
    EXPECT_FALSE(m_node.isClipAll());
    EXPECT_TRUE(m_node.isSingleStage());
    EXPECT_EQ(&source.destination(), static_cast<WzGiConveyorGeometry*>(&m_node));
    EXPECT_TRUE(m_node.popStage());
    // Popping an empty stack is allowed and answers false.
    EXPECT_FALSE(m_node.popStage());
    EXPECT_FALSE(m_node.isClipActive());
    EXPECT_EQ(&source.destination(), &m_sink);
    // An ordinary boundary without points empties the region, a 2-point loop
    // pushed to the core adds no polygon and leaves the node bypassed.
    WzGiClipBoundary empty;
    m_node.pushClipBoundary(empty, nullptr, nullptr);
    EXPECT_EQ(&source.destination(), &WzGiEmptyGeometry::kVoid());
    m_node.clearClipStages(true);
    const WzGePoint3d two[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 0)};
    const std::int32_t cnt = 2;
    // The same two-point loop given to pushPolygons becomes a rectangle, as LoopRulesDecideHoles
    // shows. At this lower level it adds no polygon, so the stage counts as active and yet has
    // nothing to cut with.
    m_node.pushClipStage(1, &cnt, 2, two, nullptr, false, 0, nullptr, 0, nullptr, false);
    EXPECT_TRUE(m_node.isClipActive());
    EXPECT_EQ(&source.destination(), &m_sink);
    m_node.clearClipStages(false);
    // The source is a local and is destroyed before the fixture's node, so it is taken off the
    // node's input first; otherwise the node would be left with a link to a dead object.
    m_node.input().removeSource(source);
}

TEST_F(OrthoClipperExTest, ClipAllDropsAndReportsBoundaryInfo)
{
    WzGiClipBoundary empty;
    m_node.pushClipBoundary(empty, nullptr, nullptr);
    const WzGePoint3d seg[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0)};
    // Drawn into the node itself and not through a source, because routing would send a source to
    // the void geometry and the node's own handling of clip-all would never run.
    static_cast<WzGiConveyorGeometry&>(m_node).polylineProc(2, seg, nullptr, nullptr, -1);
    EXPECT_TRUE(m_sink.calls.empty());
    // Status 16 stands for everything dropped here. Other tests read 8 after a cut and 0 after a
    // primitive that passed whole.
    EXPECT_EQ(m_node.clipStatus(), 16u);
    std::uint32_t flags = 0;
    m_node.boundaryInfoProc(WzGeBoundBlock3d(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)), flags);
    // The flags start at 0 and gain two bits, 0x10 and 0x08, which together make 0x18.
    EXPECT_EQ(flags, 0x18u);
    m_node.extentsProc(WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)), true);
    // Extents are forwarded even though all geometry is being dropped, so a receiver still learns
    // the size of what was drawn.
    EXPECT_EQ(m_sink.count("extents"), 1u);
    EXPECT_EQ(m_node.checkPoint(WzGePoint3d(0, 0, 0)), -1);
}

// --------------------------------------------------------------- stage set-up

TEST_F(OrthoClipperExTest, LoopRulesDecideHoles)
{
    // One set of loops, the rule that decides which of them are holes, and points whose side is
    // known. Rule 1 goes by nesting, rule 2 by the sign of the count, rule 3 by orientation; rule
    // 0 is used here with single loops.
    struct Case
    {
        const char* name;
        std::vector<std::int32_t> counts;
        std::vector<WzGePoint2d> points;
        int rule;
        // Points expected inside (1) or outside (-1).
        std::vector<std::pair<WzGePoint3d, int>> probes;
    };
    Pts2 outer = square2(0, 0, 10, 10), inner = square2(3, 3, 6, 6);
    // Both loops run counterclockwise, so neither the nesting nor the sign case can succeed by
    // looking at direction.
    Pts2 both = outer;
    both.insert(both.end(), inner.begin(), inner.end());
    Pts2 cw = {WzGePoint2d(0, 0), WzGePoint2d(0, 10), WzGePoint2d(10, 10), WzGePoint2d(10, 0)};
    Pts2 cwBoth = outer;
    // The inner loop is written out clockwise, against the counterclockwise outer one. Both counts
    // in that case are positive, so direction is the only mark of the hole that rule 3 has to go
    // by.
    cwBoth.insert(cwBoth.end(), {WzGePoint2d(3, 3), WzGePoint2d(3, 6), WzGePoint2d(6, 6), WzGePoint2d(6, 3)});
    Pts2 holeFirst = inner;
    holeFirst.insert(holeFirst.end(), outer.begin(), outer.end());
    // One point per zone: (4.5, 4.5) lies in the inner square, (1, 1) between the two squares, and
    // (20, 0) outside both. In the single-loop cases the first of them is expected inside, as
    // there is no hole.
    const WzGePoint3d inHole(4.5, 4.5, 0), inRing(1, 1, 0), out(20, 0, 0);
    const std::vector<Case> cases = {
        {"nesting", {4, 4}, both, 1, {{inHole, -1}, {inRing, 1}, {out, -1}}},
        {"signs", {4, -4}, both, 2, {{inHole, -1}, {inRing, 1}}},
        {"orientation", {4, 4}, cwBoth, 3, {{inHole, -1}, {inRing, 1}}},
        {"2-point rectangle", {2}, {WzGePoint2d(10, 10), WzGePoint2d(0, 0)}, 0, {{inHole, 1}, {out, -1}}},
        {"clockwise alone is kept as outer", {4}, cw, 0, {{inHole, 1}, {out, -1}}},
        // The hole may come first: the region is still the ring.
        {"nesting, hole first", {4, 4}, holeFirst, 1, {{inHole, -1}, {inRing, 1}, {out, -1}}},
        {"signs, hole first", {-4, 4}, holeFirst, 2, {{inHole, -1}, {inRing, 1}, {out, -1}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // pushPolygons adds a stage, so without this the region would be the intersection with the
        // cases before it.
        m_node.clearClipStages(false);
        m_node.pushPolygons(std::uint32_t(c.counts.size()), c.counts.data(), std::uint32_t(c.points.size()),
                            c.points.data(), false, c.rule, nullptr, 0, nullptr, false);
        for (const auto& [p, expected] : c.probes) EXPECT_EQ(m_node.checkPoint(p), expected) << p.x << "," << p.y;
    }
    // The 2-point loop reads back as its rectangle.
    WzArray<std::int32_t> counts;
    WzArray<WzGePoint2d> pts;
    // At this point stage 0 still holds the last table entry, the ring given hole first under rule
    // 2. Only the success of the read is checked; the arrays are filled again further down.
    ASSERT_TRUE(m_node.getStageLoops(0, counts, pts, nullptr));
    // (The last case pushed the clockwise square; push the rectangle again.)
    m_node.clearClipStages(false);
    // The corners are given with the larger one first. The read-back still starts at (0, 0) and
    // has (10, 10) at index 2, so the rectangle is normalised and does not keep the order of the
    // input.
    const WzGePoint2d corners[2] = {WzGePoint2d(10, 10), WzGePoint2d(0, 0)};
    const std::int32_t two = 2;
    m_node.pushPolygons(1, &two, 2, corners, false, 0, nullptr, 0, nullptr, false);
    ASSERT_TRUE(m_node.getStageLoops(0, counts, pts, nullptr));
    ASSERT_EQ(counts.length(), 1u);
    EXPECT_EQ(counts[0], 4);
    EXPECT_TRUE(same2(pts[0], WzGePoint2d(0, 0)));
    EXPECT_TRUE(same2(pts[2], WzGePoint2d(10, 10)));
}

TEST_F(OrthoClipperExTest, ReadBackReturnsWhatWasSet)
{
    const Pts2 p = square2(1, 2, 5, 6);
    m_node.setBoundaryEx(false, 4, p.data(), true, 5, true, -5);
    // The outputs start at the opposite of what is expected, so an output that getBoundaryEx left
    // untouched would fail the test.
    bool inv = true, cf = false, cb = false;
    double f = 0, b = 0;
    WzArray<WzGePoint2d> back;
    m_node.getBoundaryEx(inv, back, cf, f, cb, b);
    EXPECT_FALSE(inv);
    EXPECT_TRUE(cf);
    EXPECT_TRUE(cb);
    EXPECT_EQ(f, 5.0);
    EXPECT_EQ(b, -5.0);
    ASSERT_EQ(back.length(), 4u);
    EXPECT_TRUE(same2(back[0], p[0]));
    // A read-then-set round trip keeps the planes where they were.
    m_node.setBoundaryEx(inv, back.length(), back.asArrayPtr(), cf, f, cb, b);
    // The heights lie 0.1 to either side of the planes at 5 and -5. A round trip that swapped or
    // negated a distance would change at least one of these three answers.
    EXPECT_EQ(m_node.checkPoint(WzGePoint3d(2, 3, 4.9)), 1);
    EXPECT_EQ(m_node.checkPoint(WzGePoint3d(2, 3, 5.1)), -1);
    EXPECT_EQ(m_node.checkPoint(WzGePoint3d(2, 3, -5.1)), -1);
    std::vector<WzGiClipPlaneDef> planes;
    ASSERT_TRUE(m_node.getStagePlanes(0, planes));
    ASSERT_EQ(planes.size(), 2u);
    EXPECT_EQ(planes[0].kind, 1);
    // The front plane comes first. Its origin takes x and y from the first boundary point, (1, 2),
    // and z from the front distance, 5.
    EXPECT_TRUE(same(planes[0].origin, WzGePoint3d(1, 2, 5)));
    EXPECT_EQ(planes[1].normal.z, 1.0);  // pointing into the kept slab
    // There is no stage 1, although setBoundaryEx was called twice: the second call replaced the
    // stage made by the first.
    EXPECT_FALSE(m_node.getStagePlanes(1, planes));
    std::uint32_t nPlanes = 0, nLoops = 0;
    m_node.stageInfo(0, &nPlanes, &nLoops, &inv);
    EXPECT_EQ(nPlanes, 2u);
    EXPECT_EQ(nLoops, 1u);
    // getPolygons reports holes with positive counts.
    const Pts2 outer = square2(0, 0, 10, 10), inner = square2(3, 3, 6, 6);
    Pts2 both = outer;
    both.insert(both.end(), inner.begin(), inner.end());
    // The negative count marks the second loop as a hole on the way in. getPolygons returns plain
    // sizes, so the sign is lost there and its output alone does not tell holes from outer loops.
    const std::int32_t counts[2] = {4, -4};
    m_node.setPolygons(false, 2, counts, 8, both.data(), false, 0, false, 0);
    WzArray<std::int32_t> c;
    WzArray<WzGePoint2d> pts;
    m_node.getPolygons(c, pts, cf, f, cb, b);
    ASSERT_EQ(c.length(), 2u);
    EXPECT_EQ(c[1], 4);
    // The kinds seen in these tests are 0 without a stage, 1 for a single loop, 2 for several
    // loops and 4 for planes alone.
    EXPECT_EQ(m_node.firstStageKind(), 2);
    EXPECT_TRUE(m_node.isFirstPolygonMultiLoop());
}

TEST_F(OrthoClipperExTest, OptionsBudgetAndStageKinds)
{
    // The budget is given in bytes and used as a vertex count at 120 bytes each. 1000 / 120 would
    // allow only 8 vertices, so it is raised to the floor of 100, which reads back as 100 x 120 =
    // 12000. The next value, 120000, is above the floor and gives 1000.
    m_node.setMemoryBudget(0, 1000);
    EXPECT_EQ(m_node.budgetVertices(), 100u);
    EXPECT_EQ(m_node.memoryBudget(0), 12000u);
    m_node.setMemoryBudget(0, 120000);
    EXPECT_EQ(m_node.budgetVertices(), 1000u);
    try
    {
        // Only index 0 is accepted by this call. FAIL() leaves the test at once if no error is
        // thrown.
        m_node.setMemoryBudget(1, 1000);
        FAIL();
    }
    catch (const WzError& e)
    {
        EXPECT_EQ(e.code(), eInvalidIndex);
    }
    EXPECT_EQ(m_node.firstStageKind(), 0);
    WzGiClipPlaneDef plane;
    plane.normal = WzGeVector3d(1, 0, 0);
    m_node.pushPlanes(1, &plane, nullptr, false);
    EXPECT_EQ(m_node.firstStageKind(), 4);
    m_node.clearClipStages(false);
    // Inverting a single loop leaves its kind at 1; the inversion is reported separately.
    setRect(0, 0, 1, 1, true);
    EXPECT_EQ(m_node.firstStageKind(), 1);
    EXPECT_TRUE(m_node.isFirstPolygonInverted());
    m_node.setAnalyticCurves(true);
    EXPECT_TRUE(m_node.analyticCurves());
}

TEST_F(OrthoClipperExTest, BadStageInputIsRefusedBeforeAnythingIsPushed)
{
    // One good stage is in place before the bad input, so the count checked after each refusal
    // shows both that nothing was added and that nothing was lost.
    setRect(0, 0, 10, 10);
    const double nan = std::nan("");
    struct Case
    {
        const char* name;
        std::vector<std::int32_t> counts;
        std::vector<WzGePoint2d> points;
    };
    // The counts must add up exactly to the number of points: 3 falls short of 4, and 3 + 4 = 7
    // goes past it. The last count is the smallest 32-bit integer, written as a difference because
    // its magnitude does not fit an int literal; simply negating it to get a loop size would
    // overflow.
    const std::vector<Case> cases = {
        {"non-finite point", {3}, {WzGePoint2d(0, 0), WzGePoint2d(nan, 1), WzGePoint2d(1, 1)}},
        {"counts short of the points", {3}, square2(0, 0, 1, 1)},
        {"counts past the points", {3, 4}, square2(0, 0, 1, 1)},
        {"huge count", {-2147483647 - 1}, square2(0, 0, 1, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            // Rule 2 is used because it gives negative counts a meaning, so the huge negative
            // count has to be refused for its size and not for its sign.
            m_node.pushPolygons(std::uint32_t(c.counts.size()), c.counts.data(), std::uint32_t(c.points.size()),
                                c.points.data(), false, 2, nullptr, 0, nullptr, false);
            // Unlike FAIL(), ADD_FAILURE() lets the loop go on, so one accepted case does not hide
            // the others.
            ADD_FAILURE();
        }
        catch (const WzError& e)
        {
            EXPECT_EQ(e.code(), eInvalidInput);
        }
        EXPECT_EQ(m_node.stageCount(), 1u);
    }
    // A singular matrix gives the stage no polygon, and says so.
    WzGeMatrix3d flat;
    // Scaling by zero sends all points to one place, so the matrix has no inverse. This is handled
    // differently from bad points: the stage is pushed and counted, but it holds no loop.
    flat.setToScaling(0.0);
    const std::int32_t four = 4;
    const Pts2 sq = square2(0, 0, 1, 1);
    m_node.pushPolygons(1, &four, 4, sq.data(), false, 0, &flat, 0, nullptr, false);
    EXPECT_EQ(m_node.stageCount(), 2u);
    EXPECT_EQ(m_node.singularMatrices(), 1u);
    // Starts at 7 so that the expected 0 must have been written by stageInfo.
    std::uint32_t loops = 7;
    m_node.stageInfo(1, nullptr, &loops, nullptr);
    EXPECT_EQ(loops, 0u);
}

// --------------------------------------------------------------- lines and points

TEST_F(OrthoClipperExTest, PolylineLeavingAndComingBackGivesTwoPiecesWithMarkers)
{
    setRect(0, 0, 10, 10);
    // The path leaves at (10, 5) on its second segment and returns at (10, 6.5) on its third,
    // halfway from (15, 5) to (5, 8). The first piece therefore has three points and the second
    // has two.
    const WzGePoint3d p[4] = {WzGePoint3d(1, 1, 0), WzGePoint3d(5, 5, 0), WzGePoint3d(15, 5, 0),
                              WzGePoint3d(5, 8, 0)};
    in().polylineProc(4, p, nullptr, nullptr, 100);
    ASSERT_EQ(m_sink.count("polyline"), 2u);
    const ConveyorCall& a = m_sink.calls[0];
    ASSERT_EQ(a.points.size(), 3u);
    EXPECT_TRUE(same(a.points[1], p[1]));
    EXPECT_NEAR(a.points[2].x, 10, 1e-9);
    EXPECT_EQ(a.arcType, 100);
    const ConveyorCall& b = m_sink.calls[1];
    // A piece carries the base marker plus the index of the segment it starts on. The second piece
    // begins on segment 2, so 100 + 2 = 102. The sink keeps the marker in arcType.
    EXPECT_EQ(b.arcType, 102);
    EXPECT_TRUE(same(b.points.back(), p[3]));
    EXPECT_NEAR(b.points.front().x, 10, 1e-9);
    EXPECT_EQ(m_node.clipStatus(), 8u);
    // A single point inside arrives unchanged, outside sets dropped only.
    m_sink.clear();
    m_node.resetClipStatus();
    in().polylineProc(1, p, nullptr, nullptr, -1);
    in().polylineProc(1, &p[2], nullptr, nullptr, -1);
    EXPECT_EQ(m_sink.count("polyline"), 1u);
    // The status bits add up over calls: p[0] at (1, 1) passed and p[2] at (15, 5) was dropped, so
    // both bits are set after the two draws.
    EXPECT_EQ(m_node.flags() & (WzGiOrthoClipperExImpl::kStatusPassed | WzGiOrthoClipperExImpl::kStatusDropped),
              WzGiOrthoClipperExImpl::kStatusPassed | WzGiOrthoClipperExImpl::kStatusDropped);
}

TEST_F(OrthoClipperExTest, PlainLightweightPolylinesAreCutDirectlyOthersDecomposed)
{
    setRect(0, 0, 10, 10);
    // A context that does not ask for segments one by one: pieces go whole.
    simplifier_test::FakeConveyorContext ctx;
    m_node.setDrawContext(&ctx);
    simplifier_test::FakePolyline pl;
    for (const WzGePoint2d& q : {WzGePoint2d(1, 1), WzGePoint2d(5, 5), WzGePoint2d(15, 5), WzGePoint2d(5, 8)})
    {
        simplifier_test::FakePolyline::Vertex v;
        v.p = q;
        pl.verts.push_back(v);
    }
    in().plineProc(pl, nullptr, 0, 0);
    // The pieces carry the number of their first segment, counted from 1.
    ASSERT_EQ(m_sink.count("polyline"), 2u);
    EXPECT_EQ(m_sink.calls[0].arcType, 1);
    EXPECT_EQ(m_sink.calls[1].arcType, 3);
    EXPECT_EQ(m_sink.calls[0].points.size(), 3u);
    // The first segment is whole, 5 of the second's 10 units are inside, and half of the third,
    // which runs from x = 15 to x = 5 and crosses at x = 10.
    EXPECT_NEAR(m_sink.polylineLength(), std::hypot(4, 4) + 5 + std::hypot(10, 3) * 0.5, 1e-9);
    m_sink.clear();
    // Wholly inside: the polyline itself goes on (the sink draws it through the simplifier).
    for (auto& v : pl.verts) v.p.x = std::min(v.p.x, 9.0);
    m_node.resetClipStatus();
    in().plineProc(pl, nullptr, 0, 0);
    EXPECT_EQ(m_node.clipStatus(), 0u);
    m_sink.clear();
    // With an arc segment it is decomposed; the pieces still stay inside.
    pl.verts[2].p.x = 15;
    pl.verts[0].bulge = 0.5;
    in().plineProc(pl, nullptr, 0, 0);
    EXPECT_GT(m_sink.count("polyline"), 0u);
    for (const ConveyorCall& c : m_sink.calls)
        for (const WzGePoint3d& p : c.points) EXPECT_LE(p.x, 10 + 1e-9);
    EXPECT_EQ(m_node.clipStatus(), 8u);
    // The context is a local and the node outlives it, so the pointer is taken back before the
    // test returns.
    m_node.setDrawContext(nullptr);
}

// A range that starts past its end draws nothing, as the simplifier's
// decomposition of the same range does, and reads no vertex past the list.
TEST_F(OrthoClipperExTest, LightweightPolylineRangeEndingBeforeItStartsDrawsNothing)
{
    setRect(0, 0, 10, 10);
    simplifier_test::FakePolyline pl;
    for (const WzGePoint2d& q : {WzGePoint2d(1, 1), WzGePoint2d(5, 5), WzGePoint2d(15, 5), WzGePoint2d(5, 8),
                                 WzGePoint2d(2, 8)})
    {
        simplifier_test::FakePolyline::Vertex v;
        v.p = q;
        pl.verts.push_back(v);
    }
    // This normal draw matters for the check that follows: with vertices left over in the scratch
    // buffer, a reversed range that was not caught could send out old points instead of nothing.
    in().plineProc(pl, nullptr, 0, 0);  // the node's scratch now holds vertices
    ASSERT_FALSE(m_sink.calls.empty());
    // The engine's log copies every point it is handed.
    WzMemoryStreamPtr log = newMemoryStream(4096);
    m_node.attachLog(log.get());
    // A closed polyline has one more segment, from the last vertex back to the first. The reversed
    // range must not be taken as one that wraps round through it.
    for (bool closed : {false, true})
    {
        pl.closed = closed;
        m_sink.clear();
        in().plineProc(pl, nullptr, 3, 1);
        EXPECT_TRUE(m_sink.calls.empty()) << closed;
    }
    // Detached while the stream is still alive, since the node lives longer than the local log.
    m_node.detachLog(false);
}

// A boundary without area keeps nothing, as the prism intersector's does;
// inverted, it hides nothing.
TEST_F(OrthoClipperExTest, BoundaryWithoutAreaKeepsNothing)
{
    const struct
    {
        const char* name;
        Pts2 points;
    } cases[] = {
        {"one point", {WzGePoint2d(5, 5)}},
        {"a point repeated", {WzGePoint2d(5, 5), WzGePoint2d(5, 5), WzGePoint2d(5, 5)}},
        {"collinear", {WzGePoint2d(0, 0), WzGePoint2d(4, 4), WzGePoint2d(10, 10), WzGePoint2d(2, 2)}},
        {"two corners on one x", {WzGePoint2d(3, 0), WzGePoint2d(3, 10)}},
    };
    // The diagonal runs through (5, 5), along the collinear loop, and across x = 3, so it meets
    // all four boundaries. An empty result cannot come from the segment simply missing them.
    const WzGePoint3d seg[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(10, 10, 0)};
    for (const auto& c : cases)
        for (bool inverted : {false, true})
        {
            m_sink.clear();
            // The two-corner case becomes a rectangle of zero width. Inversion turns each of these
            // empty regions into the whole plane, so the segment must arrive in one piece with its
            // full length.
            m_node.setBoundaryEx(inverted, std::uint32_t(c.points.size()), c.points.data(), false, 0, false, 0);
            in().polylineProc(2, seg, nullptr, nullptr, -1);
            EXPECT_EQ(m_sink.count("polyline"), inverted ? 1u : 0u) << c.name << " inverted " << inverted;
            if (inverted)
            {
                EXPECT_NEAR(m_sink.polylineLength(), std::hypot(10, 10), 1e-9) << c.name;
            }
        }
}

TEST_F(OrthoClipperExTest, LinesAndRaysKeepTheirForm)
{
    setRect(0, 0, 10, 10);
    // The two points only give the direction; the line is unbounded both ways. The square cuts it
    // to x = 0 to 10, and since both ends are now finite it comes out as a polyline.
    in().xlineProc(WzGePoint3d(-5, 5, 0), WzGePoint3d(-4, 5, 0));
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.calls[0].op, "polyline");
    EXPECT_NEAR(m_sink.calls[0].points[0].x, 0, 1e-9);
    EXPECT_NEAR(m_sink.calls[0].points[1].x, 10, 1e-9);
    m_sink.clear();
    // Unbounded inside part: a half plane keeps the ray as a ray in its own form.
    m_node.clearClipStages(false);
    // The normal points to the kept side, here x >= 0. One plane bounds a line at one end only, so
    // what is left is still infinite and cannot be sent as a polyline.
    WzGiClipPlaneDef half;
    half.normal = WzGeVector3d(1, 0, 0);
    m_node.pushPlanes(1, &half, nullptr, false);
    in().rayDirProc(WzGePoint3d(-5, 1, 0), WzGeVector3d(2, 0, 0));
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.calls[0].op, "rayDir");
    EXPECT_NEAR(m_sink.calls[0].points[0].x, 0, 1e-9);
    m_sink.clear();
    // The given direction runs towards negative x, but the part kept is x >= 0, which has its
    // finite end at x = 0 and goes on towards positive x. A ray starts at its finite end, so the
    // direction has to be turned round.
    in().xlineDirProc(WzGePoint3d(3, 1, 0), WzGeVector3d(-1, 0, 0));
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.calls[0].op, "rayDir");
    EXPECT_NEAR(m_sink.calls[0].vector1.x, 1, 1e-12);  // the reversed direction
}

// Stages that only touch (a square, and the inverted twin of it) keep no
// piece of a line that crosses their common boundary, not even one of no length.
TEST_F(OrthoClipperExTest, StagesThatOnlyTouchKeepNothingOfALine)
{
    // The square keeps its inside and the twin its outside, so the two share only the outline. A
    // crossing line meets that in single points, and keeping those would send out pieces of zero
    // length.
    const Pts2 sq = square2(-5, -5, 5, 5);
    const std::int32_t four = 4;
    m_node.pushPolygons(1, &four, 4, sq.data(), false, 1, nullptr, 0, nullptr, false);
    m_node.pushPolygons(1, &four, 4, sq.data(), true, 1, nullptr, 0, nullptr, false);
    in().xlineProc(WzGePoint3d(6.875, 3.25, 13.875), WzGePoint3d(-1, -10.25, -3.25));
    const WzGePoint3d seg[2] = {WzGePoint3d(0, 0, 0), WzGePoint3d(9, 1, 0)};
    in().polylineProc(2, seg, nullptr, nullptr, -1);
    // Faces across the common boundary leave no sliver of no area.
    const WzGePoint3d quad[4] = {WzGePoint3d(-8, 1, 0), WzGePoint3d(-2, 1, 0), WzGePoint3d(-2, 3, 0),
                                 WzGePoint3d(-8, 3, 0)};
    in().polygonProc(4, quad, nullptr, nullptr);
    // A point swept across the boundary, alone and in a point set.
    const WzGePoint3d dot(-8, 2, 0);
    // The extrusion sweeps the point from x = -8 to x = -2, which makes it a segment across the
    // same edge.
    const WzGeVector3d sweep(6, 0, 0);
    in().polylineProc(1, &dot, nullptr, &sweep, -1);
    in().polypointProc(1, &dot, nullptr, nullptr, nullptr, &sweep, nullptr, 1);
    // An empty call list is a stronger check than zero area or length, because a degenerate piece
    // would add nothing to the totals and still be recorded as a call.
    EXPECT_TRUE(m_sink.calls.empty());
    EXPECT_NEAR(m_sink.shellArea(), 0.0, 1e-12);
}

// A face covering both a square stage and its inverted twin: their region is
// only the square's outline, so nothing of the face is kept (the whole square
// came out once), flat or tilted.
TEST_F(OrthoClipperExTest, AStageAndItsInvertedTwinKeepNothingOfAFaceOverBoth)
{
    const Pts2 sq = square2(-5, -5, 5, 5);
    const std::int32_t four = 4;
    m_node.pushPolygons(1, &four, 4, sq.data(), false, 1, nullptr, 0, nullptr, false);
    m_node.pushPolygons(1, &four, 4, sq.data(), true, 0, nullptr, 0, nullptr, false);
    const double xy[4][2] = {{9.875, 10.125}, {-8.375, 4.5}, {-14.375, -5.375}, {9.875, -15.75}};
    for (const bool bTilted : {false, true})
    {
        // These heights lie on one plane, z = 1.984375 * (x + y) - 1.625, so the tilted quad is
        // flat. For the first corner, 20 * 1.984375 - 1.625 = 38.0625. Change a corner in xy and
        // its z must follow, or the quad will be warped.
        const double z[4] = {38.0625, -9.314453125, -40.81640625, -13.283203125};
        WzGePoint3d quad[4];
        for (int i = 0; i < 4; ++i) quad[i] = WzGePoint3d(xy[i][0], xy[i][1], bTilted ? z[i] : 0.0);
        in().polygonProc(4, quad, nullptr, nullptr);
        EXPECT_TRUE(m_sink.calls.empty()) << "tilted " << bTilted;
        EXPECT_NEAR(m_sink.shellArea(), 0.0, 1e-12) << "tilted " << bTilted;
    }
}

TEST_F(OrthoClipperExTest, RowsOfDotsAndPointSets)
{
    WzGiClipPlaneDef planes[2];
    // The two planes face each other and keep 2.5 <= x <= 7.2. The dots stand at 0 to 10 in steps
    // of 1, so those at 3, 4, 5, 6 and 7 remain: 5 dots, with the row now starting at x = 3.
    planes[0].origin = WzGePoint3d(2.5, 0, 0);
    planes[0].normal = WzGeVector3d(1, 0, 0);
    planes[1].origin = WzGePoint3d(7.2, 0, 0);
    planes[1].normal = WzGeVector3d(-1, 0, 0);
    m_node.pushPlanes(2, planes, nullptr, false);
    in().rowOfDotsProc(11, WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0));
    ASSERT_EQ(m_sink.count("dots"), 1u);
    EXPECT_EQ(m_sink.calls[0].value, 5.0);
    EXPECT_TRUE(same(m_sink.calls[0].points[0], WzGePoint3d(3, 0, 0)));
    m_sink.clear();
    // A zero step is one point test.
    in().rowOfDotsProc(1000000, WzGePoint3d(5, 0, 0), WzGeVector3d(0, 0, 0));
    ASSERT_EQ(m_sink.count("dots"), 1u);
    EXPECT_EQ(m_sink.calls[0].value, 1000000.0);
    m_sink.clear();
    m_node.resetClipStatus();
    const WzGePoint3d pts[4] = {WzGePoint3d(1, 0, 0), WzGePoint3d(3, 0, 0), WzGePoint3d(5, 0, 0),
                                WzGePoint3d(9, 0, 0)};
    const std::int64_t markers[4] = {10, 11, 12, 13};
    in().polypointProc(4, pts, nullptr, nullptr, nullptr, nullptr, markers, 1);
    ASSERT_EQ(m_sink.count("points"), 1u);
    EXPECT_EQ(m_sink.calls[0].points.size(), 2u);
    // Markers must stay with their points: x = 3 and x = 5 survive, and these were given 11 and
    // 12.
    EXPECT_EQ(m_sink.calls[0].faces, (std::vector<std::int32_t>{11, 12}));
    // A point set that lost points counts as cut.
    EXPECT_EQ(m_node.clipStatus(), 8u);
}

TEST_F(OrthoClipperExTest, CirclesAnalyticOrTessellated)
{
    setRect(0, 0, 10, 10);
    simplifier_test::FakeConveyorContext ctx;
    m_node.setDrawContext(&ctx);
    // With fill off the circle is drawn as an outline, which is what the polyline length below
    // measures.
    ctx.giContextObject.fill = false;
    // Inside: the circle itself.
    in().circleProc(WzGePoint3d(5, 5, 0), 2, WzGeVector3d(0, 0, 1), nullptr);
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.calls[0].op, "circle");
    m_sink.clear();
    // Crossing without analytic curves: clipped polylines within the square.
    in().circleProc(WzGePoint3d(10, 5, 0), 2, WzGeVector3d(0, 0, 1), nullptr);
    EXPECT_EQ(m_sink.count("circle"), 0u);
    EXPECT_GT(m_sink.count("polyline"), 0u);
    for (const ConveyorCall& c : m_sink.calls)
        for (const WzGePoint3d& p : c.points) EXPECT_LE(p.x, 10 + 1e-9);
    // The centre lies on the edge x = 10, so half of the circumference 2 * pi * 2 remains. Chords
    // are slightly shorter than the arc they replace, hence the wide tolerance of 0.05.
    EXPECT_NEAR(m_sink.polylineLength(), M_PI * 2, 0.05);
    m_sink.clear();
    m_node.setAnalyticCurves(true);
    in().circleProc(WzGePoint3d(10, 5, 0), 2, WzGeVector3d(0, 0, 1), nullptr);
    ASSERT_EQ(m_sink.count("circArc"), 1u);
    // Half a turn; the absolute value leaves open the direction in which the arc is traversed.
    EXPECT_NEAR(std::fabs(m_sink.calls[0].sweep), M_PI, 1e-9);
    EXPECT_EQ(m_sink.calls[0].arcType, 0);
    // An inside circle still arrives whole while analytic curves are on.
    m_sink.clear();
    in().circleProc(WzGePoint3d(5, 5, 0), 2, WzGeVector3d(0, 0, 1), nullptr);
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.calls[0].op, "circle");
    // A plain elliptical arc is cut as arcs; one whose given ends are not its own is tessellated.
    m_sink.clear();
    const WzGeEllipArc3d ellipse(WzGePoint3d(10, 5, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), 3, 1.5);
    in().ellipArcProc(ellipse, nullptr, 0, nullptr);
    ASSERT_EQ(m_sink.count("ellipArc"), 1u);
    EXPECT_EQ(m_sink.count("polyline"), 0u);
    m_sink.clear();
    // The first point is on the ellipse, the second is not: (2.5 / 3)^2 + (0.5 / 1.5)^2 is about
    // 0.81 and not 1. An arc cut analytically would miss that end, so the call falls back to
    // chords.
    const WzGePoint3d ends[2] = {WzGePoint3d(13, 5, 0), WzGePoint3d(7.5, 5.5, 0)};
    in().ellipArcProc(ellipse, ends, 0, nullptr);
    EXPECT_EQ(m_sink.count("ellipArc"), 0u);
    EXPECT_GT(m_sink.count("polyline"), 0u);
    EXPECT_TRUE(wzGiIsPlainEllipArc(ellipse, nullptr, 0, 1e-10));
    // The same ellipse with arc type 1 no longer counts as plain, so the arc type matters as well
    // as the end points.
    EXPECT_FALSE(wzGiIsPlainEllipArc(ellipse, nullptr, 1, 1e-10));
    m_node.setDrawContext(nullptr);
}

TEST_F(OrthoClipperExTest, TextInsideStaysTextCrossingArrivesAsPieces)
{
    setRect(0, 0, 10, 10);
    simplifier_test::FakeConveyorContext ctx;
    // The fake context reports a text box 4 wide and 1 high, and the clipper judges the text by
    // it. Placed at x = 1 the box ends at 5, inside the square; placed at x = 8 it ends at 12 and
    // crosses the edge at 10.
    ctx.giContextObject.boxMin = WzGePoint3d(0, 0, 0);
    ctx.giContextObject.boxMax = WzGePoint3d(4, 1, 0);
    // Stands in for drawing the glyphs: one stroke as long as the box, so the clipped length is
    // easy to predict. It draws into whatever destination it is given, and its pieces reach the
    // sink clipped.
    ctx.giContextObject.onText = [](WzGiConveyorGeometry* pDest, const WzGePoint3d& pos, const WzGeVector3d&,
                                    const WzGeVector3d&, const char16_t*, std::int32_t, bool, const WzGiTextStyle*,
                                    const WzGeVector3d*) {
        const WzGePoint3d stroke[2] = {pos, pos + WzGeVector3d(4, 0, 0)};
        pDest->polylineProc(2, stroke, nullptr, nullptr, -1);
    };
    m_node.setDrawContext(&ctx);
    WzGiTextStyle style;
    in().textProc(WzGePoint3d(1, 1, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"abcd", 4, false, &style,
                  nullptr);
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.calls[0].op, "text");
    m_sink.clear();
    m_node.resetClipStatus();
    const int modifiedBefore = ctx.traitsModified;
    // The fill is sampled during delivery because it is changed only for the time the text pieces
    // are being drawn; afterwards the traits show 2 again.
    m_sink.onPolyline = [&] { m_fillsSeen.push_back(ctx.traitsObject.fill); };
    in().textProc(WzGePoint3d(8, 1, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), u"abcd", 4, false, &style,
                  nullptr);
    EXPECT_EQ(m_sink.count("text"), 0u);
    ASSERT_EQ(m_sink.count("polyline"), 1u);
    // The stroke runs from x = 8 to x = 12 and is cut at 10, which leaves 2 of its 4 units.
    EXPECT_NEAR(m_sink.polylineLength(), 2, 1e-9);
    EXPECT_EQ(m_node.clipStatus(), 8u);
    // The pieces went out filled as TrueType text is (fill 1), and the fill came back.
    EXPECT_EQ(m_fillsSeen, (std::vector<std::int32_t>{1}));
    EXPECT_GT(ctx.traitsModified, modifiedBefore);
    EXPECT_EQ(ctx.traitsObject.fill, 2);
    // The hook holds references to the local context and is dropped together with it, before the
    // context goes out of scope.
    m_sink.onPolyline = nullptr;
    m_node.setDrawContext(nullptr);
}

// --------------------------------------------------------------- faces and images

TEST_F(OrthoClipperExTest, TriangleCornerCutKeepsEdgeData)
{
    // The plane keeps x <= 6 and takes off the corner at (10, 0). The piece removed is a right
    // triangle with legs of 4, area 8, from a whole of 50. What remains is a quad, hence a face
    // list of 5 entries: the count and four indices.
    WzGiClipPlaneDef plane;
    plane.origin = WzGePoint3d(6, 0, 0);
    plane.normal = WzGeVector3d(-1, 0, 0);
    m_node.pushPlanes(1, &plane, nullptr, false);
    const WzGePoint3d v[3] = {WzGePoint3d(0, 0, 0), WzGePoint3d(10, 0, 0), WzGePoint3d(0, 10, 0)};
    const std::int32_t faces[4] = {3, 0, 1, 2};
    // Three different non-zero values make it possible to tell which input edge an output edge
    // came from. Edges 0 and 1 meet at the removed corner, so both are shortened, while edge 2
    // lies on x = 0 and stays whole.
    const std::uint8_t vis[3] = {1, 2, 3};
    WzGiEdgeData edges;
    edges.setVisibility(vis);
    in().shellProc(3, v, 4, faces, &edges, nullptr, nullptr);
    ASSERT_EQ(m_sink.count("shell"), 1u);
    const ConveyorCall& s = m_sink.calls[0];
    ASSERT_EQ(s.faces.size(), 5u);
    EXPECT_EQ(s.faces[0], 4);
    EXPECT_NEAR(m_sink.shellArea(), 50 - 8, 1e-9);
    // Three edges lie on input edges 0, 1, 2 (the first and third shortened);
    // the edge along the plane is new and not drawn.
    std::vector<std::uint8_t> sorted = s.edgeVisibility;
    // Sorted because the test does not prescribe which vertex the cut face starts from.
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::uint8_t>{0, 1, 2, 3}));
}

TEST_F(OrthoClipperExTest, PolygonsMeshesAndBatches)
{
    setRect(0, 0, 10, 10);
    // A square whose last point repeats the first is 4 points; 2 distinct points are a polyline.
    const WzGePoint3d sq[5] = {WzGePoint3d(1, 1, 0), WzGePoint3d(4, 1, 0), WzGePoint3d(4, 4, 0), WzGePoint3d(1, 4, 0),
                               WzGePoint3d(1, 1, 0)};
    in().polygonProc(5, sq, nullptr, nullptr);
    ASSERT_EQ(m_sink.count("polygon"), 1u);
    EXPECT_EQ(m_sink.calls[0].points.size(), 5u);  // passed whole, as given
    m_sink.clear();
    const WzGePoint3d two[3] = {WzGePoint3d(1, 1, 0), WzGePoint3d(4, 1, 0), WzGePoint3d(1, 1, 0)};
    in().polygonProc(3, two, nullptr, nullptr);
    EXPECT_EQ(m_sink.count("polyline"), 1u);
    m_sink.clear();
    // A crossing polygon: the inside part as a shell.
    const WzGePoint3d big[4] = {WzGePoint3d(5, 5, 0), WzGePoint3d(15, 5, 0), WzGePoint3d(15, 15, 0),
                                WzGePoint3d(5, 15, 0)};
    in().polygonProc(4, big, nullptr, nullptr);
    EXPECT_NEAR(m_sink.shellArea(), 25, 1e-9);
    m_sink.clear();
    // A 3 x 3 mesh inside passes whole; crossing becomes one shell.
    std::vector<WzGePoint3d> mesh;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) mesh.emplace_back(1 + j, 1 + i, 0);
    in().meshProc(3, 3, mesh.data(), nullptr, nullptr, nullptr);
    EXPECT_EQ(m_sink.count("mesh"), 1u);
    m_sink.clear();
    // The columns move from x = 1, 2, 3 to 8.5, 9.5, 10.5. The mesh is 2 high and 1.5 of its width
    // stays inside, so the area is 3; the cut runs through the second column of cells, and both
    // columns still share one shell.
    for (WzGePoint3d& p : mesh) p.x += 7.5;
    in().meshProc(3, 3, mesh.data(), nullptr, nullptr, nullptr);
    ASSERT_EQ(m_sink.count("shell"), 1u);
    EXPECT_NEAR(m_sink.shellArea(), 2 * 1.5, 1e-9);
    m_sink.clear();
    // Budget 100: a shell of 60 quads inside goes in 3 batches and still passes whole.
    m_node.setMemoryBudget(0, 1000);
    std::vector<WzGePoint3d> verts;
    std::vector<std::int32_t> faces;
    for (int q = 0; q < 60; ++q)
    {
        // Ten quads to a row and six rows. The largest x is 0.1 + 8.1 + 0.5 = 8.7 and the largest
        // y 0.1 + 7.5 + 0.5 = 8.1, so the whole shell is inside.
        const double x = 0.1 + (q % 10) * 0.9, y = 0.1 + (q / 10) * 1.5;
        const std::int32_t b = std::int32_t(verts.size());
        verts.insert(verts.end(), {WzGePoint3d(x, y, 0), WzGePoint3d(x + 0.5, y, 0), WzGePoint3d(x + 0.5, y + 0.5, 0),
                                   WzGePoint3d(x, y + 0.5, 0)});
        faces.insert(faces.end(), {4, b, b + 1, b + 2, b + 3});
    }
    in().shellProc(std::uint32_t(verts.size()), verts.data(), std::int32_t(faces.size()), faces.data(), nullptr,
                   nullptr, nullptr);
    // Batching must not show in the output: one call, with the face list as given, and not one
    // shell per batch.
    ASSERT_EQ(m_sink.calls.size(), 1u);
    EXPECT_EQ(m_sink.calls[0].faces, faces);
    m_sink.clear();
    // Only the last batch cut: the earlier faces are written unchanged before the cut ones.
    for (int k = 0; k < 4; ++k) verts[verts.size() - 1 - std::size_t(k)].x += 1.5;
    in().shellProc(std::uint32_t(verts.size()), verts.data(), std::int32_t(faces.size()), faces.data(), nullptr,
                   nullptr, nullptr);
    ASSERT_EQ(m_sink.count("shell"), 1u);
    EXPECT_NEAR(m_sink.shellArea(), 59 * 0.25 + 0.5 * (10 - (verts[verts.size() - 4].x)), 1e-9);
}

TEST_F(OrthoClipperExTest, ShellWithBadIndexSkipsTheFace)
{
    setRect(0, 0, 10, 10);
    const WzGePoint3d v[4] = {WzGePoint3d(1, 1, 0), WzGePoint3d(2, 1, 0), WzGePoint3d(2, 2, 0), WzGePoint3d(1, 2, 0)};
    // The second triangle refers to vertex 99 of a list of 4. Only that face is left out; the
    // valid one before it still arrives.
    const std::int32_t faces[8] = {3, 0, 1, 2, 3, 0, 2, 99};
    in().shellProc(4, v, 8, faces, nullptr, nullptr, nullptr);
    EXPECT_EQ(m_node.skippedFaces(), 1u);
    ASSERT_EQ(m_sink.count("shell"), 1u);
    EXPECT_EQ(m_sink.calls[0].faces, (std::vector<std::int32_t>{3, 0, 1, 2}));
    m_sink.clear();
    // A polyline with an infinite coordinate is dropped as a whole, with no attempt to keep its
    // good point. It is counted by droppedBadInput(), separately from the skipped faces.
    const double inf = INFINITY;
    const WzGePoint3d bad[2] = {WzGePoint3d(1, 1, 0), WzGePoint3d(inf, 1, 0)};
    in().polylineProc(2, bad, nullptr, nullptr, -1);
    EXPECT_TRUE(m_sink.calls.empty());
    EXPECT_EQ(m_node.droppedBadInput(), 1u);
}

TEST_F(OrthoClipperExTest, ImagesAreSentAgainWithTheirInsideBoundary)
{
    setRect(0, 0, 5, 10);
    FakeImage image;
    // A 10 x 10 image on the unit grid: half inside.
    in().rasterProc(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(0, 1, 0), image.pImage.get(), nullptr, 0, false, 50,
                    50, 0);
    ASSERT_EQ(m_sink.count("raster"), 1u);
    const ConveyorCall& r = m_sink.calls[0];
    ASSERT_EQ(r.points.size(), 5u);  // origin + 4 boundary points
    double minX = 1e9, maxX = -1e9;
    for (std::size_t i = 1; i < r.points.size(); ++i)
    {
        minX = std::min(minX, r.points[i].x);
        maxX = std::max(maxX, r.points[i].x);
    }
    // The boundary is given in the image's own pixel coordinates, where the left edge is at -0.5.
    // With one unit per pixel, the clip edge at x = 5 in the drawing becomes 4.5.
    EXPECT_NEAR(minX, -0.5, 1e-9);
    EXPECT_NEAR(maxX, 4.5, 1e-9);
    m_sink.clear();
    // Wholly inside: passed whole; parallel u and v: dropped and counted.
    in().rasterProc(WzGePoint3d(0, 0, 0), WzGeVector3d(0.1, 0, 0), WzGeVector3d(0, 0.1, 0), image.pImage.get(), nullptr, 0, false,
                    50, 50, 0);
    ASSERT_EQ(m_sink.count("raster"), 1u);
    // Just the origin: an image passed whole is sent on without a boundary.
    EXPECT_EQ(m_sink.calls[0].points.size(), 1u);
    // v is twice u, so the image spans no area and drawing positions cannot be turned back into
    // pixel coordinates.
    in().rasterProc(WzGePoint3d(0, 0, 0), WzGeVector3d(1, 0, 0), WzGeVector3d(2, 0, 0), image.pImage.get(), nullptr, 0, false, 50,
                    50, 0);
    EXPECT_EQ(m_node.droppedBadInput(), 1u);
}

// --------------------------------------------------------------- sections

TEST_F(OrthoClipperExTest, SectionChainsGoOutByTheirRangesAndPolygonsAsOneShell)
{
    // The chains are built by hand from the node's clip space, so the two emit functions can be
    // tested without making a section first.
    HvClip::ClipSpace& space = m_node.clipSpace();
    HvClip::ClipPolylineList chains;
    HvClip::ClipPolylineChain* c = space.newPolylineChain();
    const WzGePoint3d pts[3] = {WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0), WzGePoint3d(2, 4, 0)};
    for (const WzGePoint3d& p : pts)
    {
        HvClip::ClipVertex* v = space.newVertex(p);
        // Appends to a doubly linked list: both directions are linked before the tail moves on,
        // and the first vertex also becomes the head.
        v->m_pPrev = c->pLast;
        if (c->pLast) c->pLast->m_pNext = v;
        else c->pFirst = v;
        c->pLast = v;
    }
    // A range inside the chain; one that ends before it starts; one past the chain.
    const double ranges[3][4] = {{0, 0.5, 1, 0.25}, {1, 0.5, 0, 0.5}, {1, 0.5, 4, 0.5}};
    for (const auto& r : ranges)
    {
        HvClip::ClipInterval* iv = space.newInterval();
        iv->pStart = space.newParam(r[1], int(r[0]), true);
        iv->pEnd = space.newParam(r[3], int(r[2]), false);
        iv->m_pPrev = c->pLastInterval;
        if (c->pLastInterval) c->pLastInterval->m_pNext = iv;
        else c->pFirstInterval = iv;
        c->pLastInterval = iv;
    }
    chains.pFirst = chains.pLast = c;
    std::vector<WzGePoint3d> scratch;
    wzGiEmitSectionChains(&m_sink, chains, scratch);
    // One polyline from three ranges: the reversed range and the one past the chain are left out
    // without stopping the first.
    ASSERT_EQ(m_sink.count("polyline"), 1u);
    ASSERT_EQ(m_sink.calls[0].points.size(), 3u);
    EXPECT_TRUE(same(m_sink.calls[0].points[0], WzGePoint3d(1, 0, 0)));
    EXPECT_TRUE(same(m_sink.calls[0].points[1], pts[1]));
    EXPECT_TRUE(same(m_sink.calls[0].points[2], WzGePoint3d(2, 1, 0)));
    chains.releaseAll();
    m_sink.clear();
    // Polygons: one shell, a hole's count negated, one normal per loop.
    HvClip::ClipChainList polygons;
    for (int k = 0; k < 2; ++k)
    {
        HvClip::ClipChain* loop = space.newChain();
        // The outer triangle uses r = 3 and the hole r = 1, so the second lies within the first.
        const double r = k ? 1 : 3;
        for (const WzGePoint3d& p : {WzGePoint3d(-r, -r, 0), WzGePoint3d(r, -r, 0), WzGePoint3d(r, r, 0)})
            loop->appendVertex(space.newVertex(p));
        if (k) loop->flags |= HvClip::ClipChain::kHole;
        polygons.append(loop);
    }
    wzGiEmitSectionPolygons(&m_sink, polygons);
    ASSERT_EQ(m_sink.count("shell"), 1u);
    // Vertices are numbered on through both loops, so the hole uses 3, 4 and 5 after the outer
    // loop's 0, 1 and 2.
    EXPECT_EQ(m_sink.calls[0].faces, (std::vector<std::int32_t>{3, 0, 1, 2, -3, 3, 4, 5}));
    polygons.releaseAll();
    wzGiEmitSectionPolygons(nullptr, polygons);  // nothing to write to: nothing happens
}

// --------------------------------------------------------------- differential and metamorphic

// Seeded polylines, polygons, shells and circles through this node and the
// prism intersector with one loop and front and back planes: equal inside
// lengths and areas, and the same primitives dropped.
TEST_F(OrthoClipperExTest, AgreesWithThePrismIntersector)
{
    // A fixed seed gives the same cases on each run, so the running number printed with a failure
    // leads back to the same primitive. Adding or removing a draw from rng shifts all the cases
    // after it.
    std::mt19937 rng(97);
    std::uniform_real_distribution<double> coord(-12, 12), zc(-3, 3);
    WzStaticRxObject<WzGiOrthoPrismIntersectorImpl> prism;
    ExSink prismSink;
    prism.output().setDestination(prismSink);
    WzArray<double> devs;
    for (int i = 0; i < 5; ++i) devs.append(0.01);
    prism.setDeviationValues(devs);
    int compared = 0, dropped = 0;
    // Both sides draw the same primitive; what arrived must agree.
    auto compare = [&](const std::function<void(WzGiConveyorGeometry&)>& draw, bool faces, const char* what) {
        m_sink.clear();
        prismSink.clear();
        draw(in());
        draw(prism.conveyorTarget());
        SCOPED_TRACE(what);
        if (faces)
        {
            // Absolute values, because the two nodes may deliver a face with opposite orientation.
            // The check on empty lists further down covers what a total cannot show: a piece of no
            // size sent by one side only.
            EXPECT_NEAR(std::fabs(m_sink.shellArea()), std::fabs(prismSink.shellArea()), 1e-6) << compared;
        }
        else
            EXPECT_NEAR(m_sink.polylineLength(), prismSink.polylineLength(), 1e-7) << compared;
        EXPECT_EQ(m_sink.calls.empty(), prismSink.calls.empty()) << compared;
        dropped += m_sink.calls.empty() ? 1 : 0;
        ++compared;
    };
    for (int round = 0; round < 50; ++round)
    {
        // A random star-shaped loop around the origin.
        Pts2 loop;
        const int n = 3 + int(rng() % 9);
        for (int i = 0; i < n; ++i)
        {
            // The random part is less than 0.3 of a step, so the angles keep increasing and the
            // loop does not cross itself. With a radius from 3 to just under 9, some loops are
            // concave.
            const double a = 2 * M_PI * (i + 0.3 * (rng() % 100) / 100.0) / n;
            const double r = 3 + (rng() % 600) / 100.0;
            loop.emplace_back(r * std::cos(a), r * std::sin(a));
        }
        const double lo = -1 - (rng() % 100) / 100.0, hi = 1 + (rng() % 100) / 100.0;
        // The two setters take the depth limits in opposite order: front then back here, back then
        // front for the prism. Both end up with the slab from lo to hi.
        m_node.setBoundaryEx(false, std::uint32_t(loop.size()), loop.data(), true, hi, true, lo);
        prism.set(std::uint32_t(loop.size()), loop.data(), true, lo, true, hi);
        for (int k = 0; k < 30; ++k)
        {
            std::vector<WzGePoint3d> pts;
            const int m = 2 + int(rng() % 5);
            // Heights range from -3 to 3 while the slab lies within -2 to 2, so polylines are also
            // cut by the front and back planes and not only by the loop.
            for (int i = 0; i < m; ++i) pts.emplace_back(coord(rng), coord(rng), zc(rng));
            compare([&](WzGiConveyorGeometry& g) { g.polylineProc(std::uint32_t(pts.size()), pts.data(), nullptr, nullptr, -1); },
                    false, "polyline");
            // A flat triangle at a height inside the slab.
            const double z = lo + (hi - lo) * (rng() % 100) / 100.0;
            const WzGePoint3d tri[3] = {WzGePoint3d(coord(rng), coord(rng), z), WzGePoint3d(coord(rng), coord(rng), z),
                                        WzGePoint3d(coord(rng), coord(rng), z)};
            compare([&](WzGiConveyorGeometry& g) { g.polygonProc(3, tri, nullptr, nullptr); }, true, "polygon");
            // Shells and circles are drawn for every third k, 10 times out of 30. A round thus
            // compares 30 x 2 + 10 x 2 = 80 primitives, and 50 rounds give the 4000 expected at
            // the end.
            if (k % 3) continue;
            // A shell of two quads sharing an edge, and a flat circle.
            const double x = coord(rng), y = coord(rng), w = 1 + (rng() % 600) / 100.0;
            const WzGePoint3d quads[6] = {WzGePoint3d(x, y, z),         WzGePoint3d(x + w, y, z),
                                          WzGePoint3d(x + w, y + w, z), WzGePoint3d(x, y + w, z),
                                          WzGePoint3d(x + 2 * w, y, z), WzGePoint3d(x + 2 * w, y + w, z)};
            const std::int32_t faces[10] = {4, 0, 1, 2, 3, 4, 1, 4, 5, 2};
            compare([&](WzGiConveyorGeometry& g) { g.shellProc(6, quads, 10, faces, nullptr, nullptr, nullptr); }, true,
                    "shell");
            const double r = 0.5 + (rng() % 500) / 100.0;
            compare([&](WzGiConveyorGeometry& g) { g.circleProc(WzGePoint3d(x, y, z), r, WzGeVector3d::kZAxis, nullptr); },
                    false, "circle");
        }
    }
    EXPECT_EQ(compared, 4000);
    // Both verdicts are exercised.
    EXPECT_GT(dropped, 200);
    EXPECT_LT(dropped, 3000);
}

// A stage and its inverted twin split the length and area of every
// primitive; two stages keep what their intersection keeps.
TEST_F(OrthoClipperExTest, InvertedTwinsSplitAndStagesIntersect)
{
    std::mt19937 rng(1097);
    std::uniform_real_distribution<double> coord(-10, 10);
    // The loop has dents at (0, 1) and (-3, 0), so one segment can enter and leave it several
    // times and a triangle can be cut into separate parts.
    const Pts2 concave = {WzGePoint2d(-6, -6), WzGePoint2d(6, -6), WzGePoint2d(6, 6),  WzGePoint2d(0, 1),
                          WzGePoint2d(-6, 6), WzGePoint2d(-3, 0)};
    for (int k = 0; k < 1000; ++k)
    {
        std::vector<WzGePoint3d> pts;
        for (int i = 0; i < 4; ++i) pts.emplace_back(coord(rng), coord(rng), 0);
        const WzGePoint3d tri[3] = {pts[0], pts[1], pts[2]};
        // Two triangles of a shell sharing the edge 0-2.
        const std::int32_t shellFaces[8] = {3, 0, 1, 2, 3, 0, 2, 3};
        double len[2], area[2], shell[2];
        // The same primitives are drawn against the loop and then against its inverse. The two
        // regions cover the plane and share only the outline, so the kept amounts must add up to
        // the whole; a piece lost or sent twice breaks the sum.
        for (int inv = 0; inv < 2; ++inv)
        {
            m_node.setBoundaryEx(inv == 1, std::uint32_t(concave.size()), concave.data(), false, 0, false, 0);
            m_sink.clear();
            in().polylineProc(4, pts.data(), nullptr, nullptr, -1);
            len[inv] = m_sink.polylineLength();
            m_sink.clear();
            in().polygonProc(3, tri, nullptr, nullptr);
            area[inv] = std::fabs(m_sink.shellArea());
            m_sink.clear();
            in().shellProc(4, pts.data(), 8, shellFaces, nullptr, nullptr, nullptr);
            shell[inv] = m_sink.shellArea();
        }
        EXPECT_NEAR(len[0] + len[1], prismTestLength(pts), 1e-7) << k;
        EXPECT_NEAR(area[0] + area[1], prismTestArea(std::vector<WzGePoint3d>(tri, tri + 3)), 1e-6) << k;
        // Added up triangle by triangle, because four random points need not form a simple quad
        // and the two triangles may overlap.
        const double whole = prismTestArea({pts[0], pts[1], pts[2]}) + prismTestArea({pts[0], pts[2], pts[3]});
        EXPECT_NEAR(shell[0] + shell[1], whole, 1e-6) << k;
    }
    // Two overlapping rectangles as two stages keep what their intersection does.
    const Pts2 a = square2(-5, -5, 3, 3), b = square2(-2, -4, 7, 6), ab = square2(-2, -4, 3, 3);
    const std::int32_t four = 4;
    for (int k = 0; k < 1000; ++k)
    {
        std::vector<WzGePoint3d> pts;
        for (int i = 0; i < 3; ++i) pts.emplace_back(coord(rng), coord(rng), 0);
        m_node.clearClipStages(false);
        m_node.pushPolygons(1, &four, 4, a.data(), false, 0, nullptr, 0, nullptr, false);
        m_node.pushPolygons(1, &four, 4, b.data(), false, 0, nullptr, 0, nullptr, false);
        m_sink.clear();
        in().polylineProc(3, pts.data(), nullptr, nullptr, -1);
        const double two = m_sink.polylineLength();
        // Cleared so that the single rectangle is tested alone; pushed on top of a and b it would
        // give the same region and prove nothing.
        m_node.clearClipStages(false);
        m_node.pushPolygons(1, &four, 4, ab.data(), false, 0, nullptr, 0, nullptr, false);
        m_sink.clear();
        in().polylineProc(3, pts.data(), nullptr, nullptr, -1);
        EXPECT_NEAR(two, m_sink.polylineLength(), 1e-7) << k;
    }
}
}  // namespace OrthoClipperExTests
