// The symbol-based linetyper node behind the redirection node: stand-in
// linetype records fill its components, the conveyor's sink records what
// it draws.

#include <cmath>

#include "geometry/base/WzGePoint2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/curves/WzGeLineSeg2d.h"
#include "geometry/curves/WzGeLineSeg3d.h"
#include "geometry/curves/WzGePolyline3d.h"
#include "gi/WzGiPolyline.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/gsinterface/WzGsView.h"
#include "gi/linetype/WzGiLinetypeRedirImpl.h"
#include "gi/linetype/symbol/WzGiDgFlagSaver.h"
#include "gi/linetype/symbol/WzGiDgLinetyperImpl.h"
#include "gi/linetype/symbol/WzGiDgSymDrawable.h"
#include "gi/linetype/symbol/WzGiDgSymRecorder.h"
#include "graphics/conveyor/ConveyorTestSink.h"
#include "graphics/linetype/LinetypeFixture.h"
#include "graphics/linetype/symbol/DgLinetypeFixture.h"

namespace dg_linetype_test
{
namespace
{
using linetype_test::idOf;

// A symbol-based linetype record: answers 0x100000 and fills the
// components through the symbol-based traits.
class FakeDgLinetypeRecord : public WzGiDrawable
{
public:
    std::uint32_t setAttributes(WzGiDrawableTraits* pTraits) override
    {
        ++attributeCalls;
        // Whoever passes other traits, as the classic linetyper does, gets the flags alone; the
        // 0x100000 in them is what makes the redirection turn to the symbol-based node.
        if (auto* p = dynamic_cast<WzGiDgLinetypeTraits*>(pTraits))
        {
            p->setComponents(components);
            p->setPatternLength(patternLength);
            // Multiplies the scale that the traits already hold instead of setting one, so a
            // factor of 2 at linetype scale 3 ends as 6.
            if (scaleFactor != 1.0) p->setLinetypeScale(p->linetypeScale() * scaleFactor);
        }
        return flags;
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    // Counting does nothing because the records are fixture members or locals: a smart pointer
    // that lets go must not delete them.
    void addReference() override {}
    void releaseReference() override {}

    std::uint32_t flags = 0x100000;
    WzGiDgLinetypeComponents components;
    double patternLength = 0.0;
    double scaleFactor = 1.0;
    int attributeCalls = 0;
};

class DgLinetyperNodeTest : public GiModuleTest
{
protected:
    void SetUp() override
    {
        // The pattern most tests build on: a dash of 2 (flag 1) and a gap of 1 (flag 0), so it
        // repeats after 3 at scale 1.
        dashed.components.append(component({stroke(1, 2), stroke(0, 1)}));
        WzGiDgLinetypeStroke wide = stroke(1, 2);
        wide.m_widthMode = WzGiDgLinetypeStroke::kBothSides;
        wide.m_startWidth = wide.m_endWidth = 0.5;
        wide.m_capMode = WzGiDgLinetypeStroke::kRound8;
        wideRecord.components.append(component({wide, stroke(0, 1)}));
        // The component above was built from a copy of the stroke, so changing the cap here
        // affects the twoSides record and not wideRecord.
        wide.m_capMode = WzGiDgLinetypeStroke::kTwoSides;
        twoSides.components.append(component({wide, stroke(0, 1)}));
        noComponents.flags = 0x100000;
        classicDashed.dashes = {linetype_test::dash(2), linetype_test::dash(-1)};
        // The linetypes are found by id through the context, so a record has to be added here
        // before a test can set it.
        for (WzGiDrawable* p : std::initializer_list<WzGiDrawable*>{&dashed, &wideRecord, &twoSides, &noComponents,
                                                                  &classicDashed})
            context.records.add(*p);
        pRedir = wzGiCreateByClass<WzGiLinetypeRedir>();
        redir().setDrawContext(&context);
        WzArray<double> deviations;
        for (int i = 0; i < 5; ++i) deviations.append(0.01);
        redir().setDeviation(deviations);
        // Geometry runs from the source through the redirection to the sink. The redirection
        // decides what the source is joined to: a linetyper's input, or the sink itself when
        // nothing needs dashing.
        redir().input().addSource(source);
        redir().output().setDestination(sink);
    }
    WzGiLinetypeRedirImpl& redir() { return *static_cast<WzGiLinetypeRedirImpl*>(pRedir.get()); }
    // Use it after redir().setLinetype has been given a symbol-based record, the point at which
    // the tests find the symbol linetyper present. The reference is made by dereferencing the
    // cast, so a null result would be undefined behaviour.
    WzGiDgLinetyperImpl& node() { return *dynamic_cast<WzGiDgLinetyperImpl*>(redir().symbolLinetyper()); }
    std::vector<ConveyorCall> callsOf(const char* kind) const
    {
        std::vector<ConveyorCall> r;
        for (const ConveyorCall& c : sink.calls)
            if (c.op == kind) r.push_back(c);
        return r;
    }
    // A line of 10 in an arbitrary direction.
    void drawLine()
    {
        // The step (6, -8) has length 10 and direction (0.6, -0.8), which is where those numbers
        // come from in the tests. A dash of 2 and a gap of 1 cover it with dashes at 0 to 2, 3 to
        // 5, 6 to 8 and 9 to 10, so four pieces are expected.
        const WzGePoint3d pts[2] = {{1, 2, 0}, {7, -6, 0}};
        source.destination().polylineProc(2, pts, nullptr, nullptr, -1);
    }

    linetype_test::RecordsConveyorContext context;
    FakeDgLinetypeRecord dashed, wideRecord, twoSides, noComponents;
    linetype_test::FakeLinetypeRecord classicDashed;
    WzGiLinetypeRedirPtr pRedir;
    WzGiConveyorEntryPoint source;
    RecordingSink sink;
};

TEST_F(DgLinetyperNodeTest, RedirectionSwitchesIntoTheSymbolNodeAndOut)
{
    EXPECT_EQ(redir().setLinetype(idOf(&dashed), 1, 0), 0x100000u);
    EXPECT_EQ(redir().mode(), WzGiLinetypeRedir::kSymbolBased);
    ASSERT_NE(redir().symbolLinetyper(), nullptr);
    // In symbol mode the source is joined straight to the node's own geometry, and the redirection
    // hands out the node's traits, so neither call goes through a detour.
    EXPECT_EQ(&source.destination(), node().optionalGeometry());
    EXPECT_EQ(&redir().dgLinetypeTraits(), &node().dgLinetypeTraits());
    drawLine();
    const std::vector<ConveyorCall> lines = callsOf("polyline");
    ASSERT_EQ(lines.size(), 4u);
    // Dashes of 2 a gap of 1 apart, the last cut at the end.
    EXPECT_NEAR(lines[0].points[0].distanceTo(WzGePoint3d(1, 2, 0)), 0.0, 1e-9);
    // 2 along the direction (0.6, -0.8) from (1, 2) gives (1 + 1.2, 2 - 1.6) = (2.2, 0.4).
    EXPECT_NEAR(lines[0].points.back().distanceTo(WzGePoint3d(2.2, 0.4, 0)), 0.0, 1e-9);
    EXPECT_NEAR(lines[3].points.back().distanceTo(WzGePoint3d(7, -6, 0)), 0.0, 1e-9);
    // Back to a classic linetype: the classic linetyper draws it.
    sink.clear();
    EXPECT_EQ(redir().setLinetype(idOf(&classicDashed), 1, 0), 0u);
    EXPECT_EQ(redir().mode(), WzGiLinetypeRedir::kClassic);
    drawLine();
    EXPECT_FALSE(callsOf("polyline").empty());
}

TEST_F(DgLinetyperNodeTest, RecordsAreFilledOncePerIdAndScaleOrOncePerIdWithTheCache)
{
    redir().setLinetype(idOf(&dashed), 1, 0);
    const int afterSwitch = dashed.attributeCalls;
    // The classic linetyper and the node read it once each.
    EXPECT_EQ(afterSwitch, 2);
    redir().setLinetype(idOf(&dashed), 1, 0);
    // The third argument is the threshold for small patterns. It is not part of what identifies a
    // filled record, so changing it to 5 causes no new read.
    node().setLinetype(idOf(&dashed), 1, 5);
    EXPECT_EQ(dashed.attributeCalls, afterSwitch);
    // Without the cache the scale is part of the identity: going from 1 to 2 reads the record once
    // more.
    node().setLinetype(idOf(&dashed), 2, 0);
    EXPECT_EQ(dashed.attributeCalls, afterSwitch + 1);
    // With the cache a scale change reuses the entry.
    node().enableCache();
    node().setLinetype(idOf(&dashed), 1, 0);
    // Moving to another record and back makes the next call for dashed come from a cache entry and
    // not from the current linetype. The two records also account for the cache size of 2 below.
    node().setLinetype(idOf(&wideRecord), 1, 0);
    const int filled = dashed.attributeCalls;
    node().setLinetype(idOf(&dashed), 3, 0);
    node().setLinetype(idOf(&dashed), 4, 0);
    EXPECT_EQ(dashed.attributeCalls, filled);
    EXPECT_EQ(node().dgCacheSize(), 2u);
    // The reused entry must not bring back the scale it was filled at: the entry dates from scale
    // 1, the answer has to be 4.
    EXPECT_EQ(node().effectiveLinetypeScale(), 4.0);
    node().clearCache();
    // Same id and same scale as before, so the extra read can come from nothing but the emptied
    // cache.
    node().setLinetype(idOf(&dashed), 4, 0);
    EXPECT_EQ(dashed.attributeCalls, filled + 1);
    // A record's factor on the scale is kept as a ratio.
    dashed.scaleFactor = 2.0;
    node().clearCache();
    node().setLinetype(idOf(&dashed), 1, 0);
    node().setLinetype(idOf(&wideRecord), 1, 0);
    node().setLinetype(idOf(&dashed), 3, 0);
    // The entry was filled at scale 1, where the record turned 1 into 2. Keeping the ratio 2 gives
    // 3 * 2 = 6 at scale 3; keeping the result 2 itself would lose the new scale.
    EXPECT_EQ(node().effectiveLinetypeScale(), 6.0);
}

TEST_F(DgLinetyperNodeTest, BlockTransformScalesThePatternAndSmallPatternsPassThrough)
{
    redir().setLinetype(idOf(&dashed), 1, 0);
    // Changed after the linetype was set, so the node has to be given the linetype again before it
    // works with the new transform.
    context.identity.setToScaling(3.0);
    node().setLinetype(idOf(&dashed), 1, 0);
    // Linetype scale 1 times the block's factor 3.
    EXPECT_EQ(node().effectiveLinetypeScale(), 3.0);
    // componentScale takes the block's factor back out.
    EXPECT_NEAR(node().componentScale(0), 1.0, 1e-12);
    context.identity = WzGeMatrix3d();
    // A pattern length of 3 at scale 1 is too small for a threshold of 4.
    dashed.patternLength = 3.0;
    // The record was changed behind the node's back, so what the cache holds for it has to go;
    // otherwise the pattern length of 3 would not be seen.
    node().clearCache();
    // 0x300000 is the record's 0x100000 with 0x200000 added. The source is then joined to the sink
    // directly, so the line arrives whole, as one call with its two points.
    EXPECT_EQ(node().setLinetype(idOf(&dashed), 1, 4), 0x300000u);
    EXPECT_EQ(&source.destination(), &sink);
    drawLine();
    ASSERT_EQ(sink.calls.size(), 1u);
    EXPECT_EQ(sink.calls[0].points.size(), 2u);
    // A record without components draws continuous.
    EXPECT_EQ(node().setLinetype(idOf(&noComponents), 1, 0), 0x320000u);
    // Disabled stays disabled through later linetypes.
    node().disable();
    // A drawable pattern at a new scale would normally join the node in again; after disable() the
    // source must stay on the sink.
    node().setLinetype(idOf(&dashed), 2, 0);
    EXPECT_FALSE(node().enabled());
    EXPECT_EQ(&source.destination(), &sink);
    node().enable();
}

TEST_F(DgLinetyperNodeTest, WideStrokesAreFilledPolygonsOrTwoPolylinesAndTraitsComeBack)
{
    // Filling a wide stroke changes the traits that the sink sees, so both start at values other
    // than the defaults, to show below that the old ones come back.
    context.traitsObject.weight = 35;
    context.traitsObject.fill = 2;
    redir().setLinetype(idOf(&wideRecord), 1, 0);
    drawLine();
    const std::vector<ConveyorCall> polygons = callsOf("polygon");
    ASSERT_EQ(polygons.size(), 4u);
    // 2 + 2 side points and 6 inner points of each round cap; the last
    // stroke is cut square at the end (no end cap there).
    EXPECT_EQ(polygons[0].points.size(), 16u);
    EXPECT_EQ(context.traitsObject.weight, 35);
    EXPECT_EQ(context.traitsObject.fill, 2);
    // The first stroke is 0.5 wide.
    double across = 0.0;
    const WzGeVector3d dir = WzGeVector3d(0.6, -0.8, 0);
    // (0.8, 0.6) is square to the line's direction (0.6, -0.8), so this measures how far each
    // point lies to the side. Half of the width 0.5 gives 0.25, which the round caps must not
    // exceed either.
    for (const WzGePoint3d& p : polygons[0].points)
        across = std::max(across, std::fabs((p - WzGePoint3d(1, 2, 0)).dotProduct(WzGeVector3d(0.8, 0.6, 0))));
    EXPECT_NEAR(across, 0.25, 1e-9);
    (void)dir;
    const ConveyorCall& last = polygons[3];
    // The last dash would run from 9 to 11 but the line ends at 10. No point may lie past the end,
    // measured along the line, so a round cap there would fail.
    for (const WzGePoint3d& p : last.points)
        EXPECT_LE((p - WzGePoint3d(7, -6, 0)).dotProduct(WzGeVector3d(0.6, -0.8, 0)), 1e-9);

    sink.clear();
    redir().setLinetype(idOf(&twoSides), 1, 0);
    drawLine();
    const std::vector<ConveyorCall> lines = callsOf("polyline");
    ASSERT_EQ(lines.size(), 8u);
    EXPECT_EQ(lines[0].points.size(), lines[1].points.size());
    EXPECT_TRUE(callsOf("polygon").empty());
}

TEST_F(DgLinetyperNodeTest, LightweightPolylineWidthsComeOnlyFromTheStrokes)
{
    class WidePline : public WzGiPolyline
    {
    public:
        void addReference() override {}
        void releaseReference() override {}
        std::uint32_t numVerts() const override { return 3; }
        bool isClosed() const override { return false; }
        WzGeVector3d normal() const override { return WzGeVector3d(0, 0, 1); }
        double thickness() const override { return 0; }
        double constantWidth() const override { return 2.0; }
        bool hasWidth() const override { return true; }
        double elevation() const override { return 0; }
        // Straight segments throughout, which is why the arc getters below can stay empty.
        SegType segType(std::uint32_t) const override { return kLine; }
        void getLineSegAt(std::uint32_t i, WzGeLineSeg3d& s) const override
        {
            s.set(WzGePoint3d(p[i].x, p[i].y, 0), WzGePoint3d(p[i + 1].x, p[i + 1].y, 0));
        }
        void getLineSegAt(std::uint32_t i, WzGeLineSeg2d& s) const override { s.set(p[i], p[i + 1]); }
        void getArcSegAt(std::uint32_t, WzGeCircArc3d&) const override {}
        void getArcSegAt(std::uint32_t, WzGeCircArc2d&) const override {}
        void getPointAt(std::uint32_t i, WzGePoint2d& out) const override { out = p[i]; }
        double getBulgeAt(std::uint32_t) const override { return 0; }
        // Both the constant width and the widths per vertex say 2, so a node that took either of
        // them would produce filled shapes or points 1 off the path.
        void getWidthsAt(std::uint32_t, double& a, double& b) const override { a = b = 2.0; }
        WzGePoint2d p[3] = {{0, 0}, {6, 0}, {6, 6}};
    } pline;
    redir().setLinetype(idOf(&dashed), 1, 0);
    // Goes in by the lightweight polyline's own entry and not as plain points, since that is where
    // its widths could slip in.
    source.destination().plineProc(pline);
    // Dashes without width along the whole path, nothing filled.
    EXPECT_TRUE(callsOf("polygon").empty());
    // The path is 12 long and the pattern 3, so there are four dashes. One that turns a corner may
    // arrive in more than one piece, hence at least four.
    EXPECT_GE(callsOf("polyline").size(), 4u);
    // The path lies on y = 0 and then on x = 6; a point on neither line would mean that a width
    // had been applied.
    for (const ConveyorCall& c : callsOf("polyline"))
        for (const WzGePoint3d& q : c.points) EXPECT_TRUE(std::fabs(q.y) < 1e-9 || std::fabs(q.x - 6) < 1e-9);
}
TEST_F(DgLinetyperNodeTest, StrokesOverSeveralSegmentsGoOutPieceByPiece)
{
    // A dash of 4 from 5 to 9 along (0,0) -> (6,0) -> (6,6) turns the corner:
    // with one marker per piece it goes out as two primitives, split on the
    // corner's bisector, with the markers of segments 0 and 1.
    struct MarkingSink : RecordingSink
    {
        void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE,
                          std::int64_t m) override
        {
            RecordingSink::polylineProc(n, p, pN, pE, m);
            // The marker is read at the moment of the call, because the node changes it between
            // pieces. The list grows along with calls, so markers[i] belongs to calls[i] as long
            // as just polylines and polygons arrive.
            markers.push_back(pTraits->marker);
        }
        void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE) override
        {
            RecordingSink::polygonProc(n, p, pN, pE);
            markers.push_back(pTraits->marker);
        }
        simplifier_test::KeepingTraits* pTraits = nullptr;
        std::vector<std::int64_t> markers;
    } marking;
    // The same traits object the node writes its markers to; with another one the sink would read
    // a marker that never changes.
    marking.pTraits = &context.traitsObject;
    redir().output().setDestination(marking);
    FakeDgLinetypeRecord thin, wide;
    thin.components.append(component({stroke(1, 4), stroke(0, 1)}));
    WzGiDgLinetypeStroke w = stroke(1, 4);
    w.m_widthMode = WzGiDgLinetypeStroke::kBothSides;
    w.m_startWidth = w.m_endWidth = 0.5;
    w.m_capMode = WzGiDgLinetypeStroke::kRound8;
    wide.components.append(component({w, stroke(0, 1)}));
    context.records.add(thin);
    context.records.add(wide);
    const WzGePoint3d pts[3] = {{0, 0, 0}, {6, 0, 0}, {6, 6, 0}};
    // The sum of the incoming direction (1, 0) and the outgoing (0, 1), made a unit vector. Points
    // before the corner have a negative product with it, measured from (6, 0), and points after it
    // a positive one.
    const WzGeVector3d bisector = WzGeVector3d(1, 1, 0).normal();
    for (FakeDgLinetypeRecord* pRecord : {&thin, &wide})
    {
        const bool filled = pRecord == &wide;
        const char* name = filled ? "wide" : "thin";
        for (bool perPiece : {false, true})
        {
            redir().setLinetype(idOf(pRecord), 1, 0);
            marking.clear();
            marking.markers.clear();
            // Puts the bit back at the end of each round, also when an ASSERT leaves the test
            // early, so no later round starts with the setting of this one.
            WzGiDgFlagSaver saver(node().dgApplier().flags(), WzGiDgLinetypeApplierImpl::kMarkerPerPiece, perPiece);
            // Piece markers are the base plus the segment's index, so 10 and 11 are expected for
            // segments 0 and 1. A base other than 0 shows that it is really added.
            node().dgApplier().setBaseMarker(10);
            source.destination().polylineProc(3, pts, nullptr, nullptr, -1);
            std::vector<ConveyorCall> out;
            std::vector<std::int64_t> markers;
            // Takes just the kind of primitive that the record is meant to give and keeps each
            // marker with its call.
            for (std::size_t i = 0; i < marking.calls.size(); ++i)
                if (marking.calls[i].op == (filled ? "polygon" : "polyline"))
                {
                    out.push_back(marking.calls[i]);
                    markers.push_back(marking.markers[i]);
                }
            // [0, 4] [5, 9] [10, 12]: the second is split when asked to.
            ASSERT_EQ(out.size(), perPiece ? 4u : 3u) << name;
            // Without the split the stroke from 5 to 9 stays whole, so there is no corner piece
            // left to check.
            if (!perPiece) continue;
            // The dash 0 to 4 and the part 5 to 6 lie on segment 0, the part 6 to 9 and the dash
            // 10 to 12 on segment 1.
            EXPECT_EQ(markers, (std::vector<std::int64_t>{10, 10, 11, 11})) << name;
            for (const WzGePoint3d& p : out[1].points)
            {
                EXPECT_LE((p - pts[1]).dotProduct(bisector), 1e-8) << name;
                // Half the width of 0.5: the piece of the first segment may reach as far up as the
                // inner corner and no further. The x limit for the second piece below follows the
                // same way.
                EXPECT_LE(p.y, 0.25 + 1e-9) << name;
            }
            for (const WzGePoint3d& p : out[2].points)
            {
                EXPECT_GE((p - pts[1]).dotProduct(bisector), -1e-8) << name;
                EXPECT_GE(p.x, 6 - 0.25 - 1e-9) << name;
            }
            if (!filled)
            {
                ASSERT_EQ(out[1].points.size(), 2u);
                EXPECT_NEAR(out[1].points[0].distanceTo(WzGePoint3d(5, 0, 0)), 0.0, 1e-9);
                EXPECT_NEAR(out[1].points[1].distanceTo(pts[1]), 0.0, 1e-9);
                ASSERT_EQ(out[2].points.size(), 2u);
                EXPECT_NEAR(out[2].points[0].distanceTo(pts[1]), 0.0, 1e-9);
                // The dash is 4 long and starts at 5, so 1 of it goes to the corner and 3 goes up:
                // it ends at (6, 3).
                EXPECT_NEAR(out[2].points[1].distanceTo(WzGePoint3d(6, 3, 0)), 0.0, 1e-9);
            }
            else
            {
                // Both pieces hold the two mitred corner points.
                const WzGePoint3d outer(6.25, -0.25, 0), inner(5.75, 0.25, 0);
                // The sides of the stroke lie 0.25 off the path. They meet at x = 6.25, y = -0.25
                // outside and x = 5.75, y = 0.25 inside. Both pieces have to hold both points, or
                // a gap or an overlap would show at the corner.
                for (int k : {1, 2})
                {
                    int corners = 0;
                    for (const WzGePoint3d& p : out[k].points)
                        if (p.distanceTo(outer) < 1e-9 || p.distanceTo(inner) < 1e-9) ++corners;
                    EXPECT_EQ(corners, 2) << name << " piece " << k;
                }
            }
        }
    }
    // The marking sink is a local, so the output has to point at the fixture's sink again before
    // it goes.
    redir().output().setDestination(sink);
}
TEST_F(DgLinetyperNodeTest, PiecesOfAPathTurningBackKeepOnlyTheirOwnPoints)
{
    // A U of 6, 1 and 6: the bisector plane at the first corner also has the
    // far side of the U behind it, which still belongs to the last segment.
    struct MarkingSink : RecordingSink
    {
        void polylineProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE,
                          std::int64_t m) override
        {
            RecordingSink::polylineProc(n, p, pN, pE, m);
            markers.push_back(pTraits->marker);
        }
        void polygonProc(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d* pN, const WzGeVector3d* pE) override
        {
            RecordingSink::polygonProc(n, p, pN, pE);
            markers.push_back(pTraits->marker);
        }
        simplifier_test::KeepingTraits* pTraits = nullptr;
        std::vector<std::int64_t> markers;
    } marking;
    marking.pTraits = &context.traitsObject;
    redir().output().setDestination(marking);
    FakeDgLinetypeRecord thin, wide;
    // The path is 6 + 1 + 6 = 13 long, so a dash of 20 covers it whole and the one stroke goes out
    // in three pieces, one per segment.
    thin.components.append(component({stroke(1, 20), stroke(0, 1)}));
    WzGiDgLinetypeStroke w = stroke(1, 20);
    w.m_widthMode = WzGiDgLinetypeStroke::kBothSides;
    w.m_startWidth = w.m_endWidth = 0.2;
    wide.components.append(component({w, stroke(0, 1)}));
    context.records.add(thin);
    context.records.add(wide);
    const WzGePoint3d pts[4] = {{0, 0, 0}, {6, 0, 0}, {6, 1, 0}, {0, 1, 0}};
    for (FakeDgLinetypeRecord* pRecord : {&thin, &wide})
    {
        const bool filled = pRecord == &wide;
        const char* name = filled ? "wide" : "thin";
        redir().setLinetype(idOf(pRecord), 1, 0);
        marking.clear();
        marking.markers.clear();
        WzGiDgFlagSaver saver(node().dgApplier().flags(), WzGiDgLinetypeApplierImpl::kMarkerPerPiece, true);
        node().dgApplier().setBaseMarker(0);
        source.destination().polylineProc(4, pts, nullptr, nullptr, -1);
        // One primitive per segment and nothing else. Were the stroke cut by the bisector planes
        // alone, the far end (0, 1) would count as before the first corner: its product with (1,
        // 1), measured from (6, 0), is -6 + 1 = -5.
        ASSERT_EQ(marking.calls.size(), 3u) << name;
        EXPECT_EQ(marking.markers, (std::vector<std::int64_t>{0, 1, 2})) << name;
        // The first segment's piece stays by y = 0, the last one's by y = 1.
        for (const WzGePoint3d& p : marking.calls[0].points) EXPECT_LE(p.y, 0.1 + 1e-9) << name;
        // Half the width is 0.1, so a piece at y = 1 reaches down to 0.9. A point near y = 0 would
        // belong to the first segment.
        for (const WzGePoint3d& p : marking.calls[2].points) EXPECT_GE(p.y, 0.9 - 1e-9) << name;
        // A straight piece has two points as a line. With a width it has four corners, and no cap
        // adds points to it.
        EXPECT_EQ(marking.calls[0].points.size(), filled ? 4u : 2u) << name;
    }
    redir().output().setDestination(sink);
}
}  // namespace
}  // namespace dg_linetype_test

namespace dg_linetype_test
{
namespace
{
TEST_F(DgLinetyperNodeTest, WidthDotsNormalsAndComponentScale)
{
    // Zero-length dashes every unit, drawn across the curve at the
    // modifiers' constant width times the linetype scale.
    FakeDgLinetypeRecord dots;
    dots.components.append(component({stroke(1, 0), stroke(0, 1)}));
    context.records.add(dots);
    WzGiDgLinetypeModifiers m;
    m.m_flags = WzGiDgLinetypeModifiers::kConstantWidth;
    m.m_startWidth = 0.5;
    // The modifiers travel in their word form, as the traits hand them out. The words have to
    // outlive the traits, which just point at them here.
    const WzGiLineStyleModifiers words = m.toWords();
    struct ModifierTraits : simplifier_test::KeepingTraits
    {
        const WzGiLineStyleModifiers* lineStyleModifiers() const override { return p; }
        const WzGiLineStyleModifiers* p = nullptr;
    };
    context.traitsObject.weight = 50;
    // This first call, still under the fixture's context, brings the symbol linetyper into being,
    // so that node() can be used below.
    redir().setLinetype(idOf(&dots), 2, 0);
    // The traits the node reads are the context's: give them the value.
    WzStaticRxObject<ModifierTraits> traits;
    traits.p = &words;
    traits.weight = 50;
    struct Context : linetype_test::RecordsConveyorContext
    {
        // The base context has traits without modifiers; this override lets the node read the
        // object that carries them.
        WzGiSubEntityTraits& subEntityTraits() const override { return *pTraits; }
        WzGiSubEntityTraits* pTraits = nullptr;
    } withModifiers;
    // Each context has its own records, so the linetype has to be added to this one as well before
    // it is set.
    withModifiers.records.add(dots);
    withModifiers.pTraits = &traits;
    redir().setDrawContext(&withModifiers);
    // What was filled under the other context must not be reused. The linetype is then set again,
    // so the node reads it with the modifiers present.
    node().clearCache();
    redir().setLinetype(idOf(&dots), 2, 0);
    sink.clear();
    drawLine();
    const std::vector<ConveyorCall> lines = callsOf("polyline");
    ASSERT_EQ(lines.size(), 5u);  // at 0, 2, 4, 6, 8 (the pattern is 2 long at scale 2)
    for (const ConveyorCall& c : lines)
    {
        ASSERT_EQ(c.points.size(), 2u);
        EXPECT_NEAR(c.points[0].distanceTo(c.points[1]), 1.0, 1e-9);
        // Along the curve's direction.
        EXPECT_NEAR(std::fabs((c.points[1] - c.points[0]).normal().dotProduct(WzGeVector3d(0.6, -0.8, 0))), 1.0,
                    1e-9);
    }
    // The node may change the weight while it draws the dots, but has to put it back.
    EXPECT_EQ(traits.weight, 50);

    // The normal made usable: none gives +z, -z turns round, others stay.
    struct NormalCase
    {
        bool none;
        WzGeVector3d given, expected;
    };
    const NormalCase normals[] = {{true, WzGeVector3d(), WzGeVector3d(0, 0, 1)},
                                  {false, WzGeVector3d(0, 0, -1), WzGeVector3d(0, 0, 1)},
                                  {false, WzGeVector3d(1, 0, 0), WzGeVector3d(1, 0, 0)}};
    // Derives from the node to reach its normal and the flag that says there is none, which lets
    // the test set both without drawing a curve.
    struct Probe : WzGiDgLinetyperImpl
    {
        void set(bool none, const WzGeVector3d& n)
        {
            m_bNoNormal = none;
            m_normal = n;
        }
    };
    WzSmartPtr<WzGiDgLinetyper> pProbe(new Probe(), kWzAttach);
    Probe& probe = static_cast<Probe&>(*pProbe);
    for (const NormalCase& c : normals)
    {
        probe.set(c.none, c.given);
        // Works on the node's own fields and returns nothing, so the result has to be read back
        // through curveNormal.
        probe.fixCurveNormal();
        WzGeVector3d n;
        probe.curveNormal(n);
        EXPECT_TRUE(n.isEqualTo(c.expected));
    }
    // Linetype scale 3 under a block scaled by 2: 1.5 for a component of its
    // own scale.
    linetype_test::RecordsConveyorContext scaled;
    scaled.records.add(dots);
    scaled.identity.setToScaling(2.0);
    redir().setDrawContext(&scaled);
    node().clearCache();
    node().setLinetype(idOf(&dots), 1.5, 0);
    // 1.5 times the block's factor 2. The component scale below takes that factor out again and is
    // back at 1.5.
    EXPECT_EQ(node().effectiveLinetypeScale(), 3.0);
    EXPECT_NEAR(node().componentScale(0), 1.5, 1e-12);
    // The contexts above are locals; the redirection must not keep pointing at one of them.
    redir().setDrawContext(&context);
}

// A view that answers a field, a normalised viewport and a scale of its own.
class ComponentScaleView : public WzGsView
{
public:
    using WzGsView::viewport;
    double fieldWidth() const override { return width; }
    double fieldHeight() const override { return height; }
    void viewport(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const override
    {
        // The viewport is 0.8 high in each case while its width varies, so a scale taken from the
        // height would show as a wrong number.
        lowerLeft = WzGePoint2d(left, 0.1);
        upperRight = WzGePoint2d(right, 0.9);
    }
    double secondaryScale() const override { return scale; }
    void addReference() override {}
    void releaseReference() override {}

    double width = 20.0, height = 10.0, left = 0.25, right = 0.75, scale = 0.8;
};

struct ComponentScaleContext : linetype_test::RecordsConveyorContext
{
    const WzGsView* gsView() const override { return pView; }
    const WzGsView* pView = nullptr;
};

TEST_F(DgLinetyperNodeTest, ComponentScaleComesFromTheViewWhenThereIsOne)
{
    FakeDgLinetypeRecord dots;
    dots.components.append(component({stroke(1, 0), stroke(0, 1)}));
    // Linetype scale 3 under a block scaled by 2: 1.5 wherever the view
    // cannot say.
    ComponentScaleView stand;
    // A view that does not give the values asked for, as opposed to no view at all. Both have to
    // end at the same fallback.
    simplifier_test::FakeView keepsNone;
    ComponentScaleContext scaled;
    scaled.records.add(dots);
    scaled.identity.setToScaling(2.0);
    redir().setDrawContext(&scaled);
    redir().setLinetype(idOf(&dots), 1.5, 0);
    ASSERT_NE(redir().symbolLinetyper(), nullptr);
    node().clearCache();
    // Set again after the cache is cleared, so that the scale of 3 surely comes from this
    // context's block transform.
    node().setLinetype(idOf(&dots), 1.5, 0);
    ASSERT_EQ(node().effectiveLinetypeScale(), 3.0);
    const double nan = std::nan("");
    struct Case
    {
        const char* what;
        const WzGsView* pView;
        double width, height, left, right, scale;
        std::uint32_t flags;
        double expected;
    };
    // With device units the longer side of the field is divided by the viewport's width: 20 / 0.5
    // = 40, and 30 / 0.5 = 60 for the taller field. A viewport given right to left counts by its
    // size. Without device units the view's own scale is taken without its sign. Where either
    // gives zero, infinity or no number, the answer is 3 / 2 = 1.5, as without a view.
    const Case cases[] = {
        {"no view", nullptr, 20, 10, 0.25, 0.75, 0.8, 0, 1.5},
        {"no view, device units", nullptr, 20, 10, 0.25, 0.75, 0.8, 1, 1.5},
        {"a view keeping none of them", &keepsNone, 20, 10, 0.25, 0.75, 0.8, 0, 1.5},
        {"a view keeping none of them, device units", &keepsNone, 20, 10, 0.25, 0.75, 0.8, 1, 1.5},
        {"device units: the wider side over the viewport's share", &stand, 20, 10, 0.25, 0.75, 0.8, 1, 40},
        {"device units: a taller field", &stand, 10, 30, 0.1, 0.6, 0.8, 1, 60},
        {"device units: a viewport given right to left", &stand, 20, 10, 0.75, 0.25, 0.8, 1, 40},
        {"device units of a viewport 1e-9 wide", &stand, 3, 1, 0.0, 1e-9, 0.8, 1, 3e9},
        {"device units: an empty viewport", &stand, 20, 10, 0.5, 0.5, 0.8, 1, 1.5},
        {"device units: an empty field", &stand, 0, 0, 0.25, 0.75, 0.8, 1, 1.5},
        {"device units: a field not a number", &stand, nan, nan, 0.25, 0.75, 0.8, 1, 1.5},
        {"the view's own scale", &stand, 20, 10, 0.25, 0.75, 0.8, 0, 0.8},
        {"a negative own scale", &stand, 20, 10, 0.25, 0.75, -2.5, 0, 2.5},
        {"own scale 0", &stand, 20, 10, 0.25, 0.75, 0.0, 0, 1.5},
        {"own scale not a number", &stand, 20, 10, 0.25, 0.75, nan, 0, 1.5},
        {"own scale infinite", &stand, 20, 10, 0.25, 0.75, HUGE_VAL, 0, 1.5},
    };
    for (const Case& c : cases)
    {
        // Set for each case, also for those with another view or none, where the values must have
        // no influence.
        stand.width = c.width;
        stand.height = c.height;
        stand.left = c.left;
        stand.right = c.right;
        stand.scale = c.scale;
        scaled.pView = c.pView;
        // The tolerance grows with the expected value, since the results run from 0.8 up to 3e9.
        EXPECT_NEAR(node().componentScale(c.flags), c.expected, 1e-9 * c.expected) << c.what;
    }

    // Drawn: a component in device units of dash 0.05 and gap 0.025 under
    // the view's 40 is the pattern of dash 2 gap 1 on the line of 10.
    FakeDgLinetypeRecord device;
    // 0.05 * 40 = 2 and 0.025 * 40 = 1, where 40 is the default view's field of 20 over its
    // viewport width of 0.5. The four dashes below therefore lie where the plain pattern puts
    // them.
    device.components.append(component({stroke(1, 0.05), stroke(0, 0.025)},
                                       WzGiDgLinetypeComponent::kIgnoresModifiers |
                                           WzGiDgLinetypeComponent::kDeviceUnits));
    ComponentScaleView view;
    ComponentScaleContext plain;
    plain.records.add(device);
    plain.pView = &view;
    redir().setDrawContext(&plain);
    node().clearCache();
    redir().setLinetype(idOf(&device), 1, 0);
    sink.clear();
    drawLine();
    const std::vector<ConveyorCall> lines = callsOf("polyline");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NEAR(lines[0].points[0].distanceTo(WzGePoint3d(1, 2, 0)), 0.0, 1e-9);
    EXPECT_NEAR(lines[0].points.back().distanceTo(WzGePoint3d(2.2, 0.4, 0)), 0.0, 1e-9);
    EXPECT_NEAR(lines[3].points.back().distanceTo(WzGePoint3d(7, -6, 0)), 0.0, 1e-9);
    redir().setDrawContext(&context);
}
}  // namespace
}  // namespace dg_linetype_test

namespace dg_linetype_test
{
namespace
{
// A symbol block: a red stroke 0.7 long along its x axis.
class FakeSymbolBlock : public WzGiDrawable
{
public:
    std::uint32_t setAttributes(WzGiDrawableTraits*) override { return 0; }
    bool worldDraw(WzGiWorldDraw* pWd) override
    {
        // Counted before the throw, so a failed attempt counts as a drawing too.
        ++draws;
        if (throwIt) throw WzError(eInvalidInput);
        WzCmEntityColor red;
        // The packed colour has the colour method in its top byte and red, green and blue below
        // it.
        red.setPackedColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | 0xFF0000u);
        pWd->subEntityTraits().setTrueColor(red);
        // Centred, the stroke runs from -0.35 to 0.35, so its insertion point is its middle and a
        // cut at that point leaves half of it.
        const double x0 = centred ? -0.35 : 0.0;
        const WzGePoint3d pts[2] = {{x0, 0, 0}, {x0 + 0.7, 0, 0}};
        pWd->geometry().polyline(2, pts, nullptr, -1);
        return true;
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    void addReference() override {}
    void releaseReference() override {}
    int draws = 0;
    bool throwIt = false;
    bool centred = false;
};

class DgSymbolPlacementTest : public DgLinetyperNodeTest
{
protected:
    void SetUp() override
    {
        DgLinetyperNodeTest::SetUp();
        context.records.add(block);
    }
    // One component: a dash of 2 carrying the symbol, a gap of 1.
    FakeDgLinetypeRecord& withSymbol(std::int32_t anchor, std::uint32_t symbolFlags)
    {
        // The record keeps its id from call to call while its components are replaced. A test that
        // calls this more than once has to clear the node's cache, or the node would go on with
        // the earlier symbol.
        WzGiDgLinetypeStroke s = stroke(1, 2);
        s.m_symbolId = idOf(&block);
        s.m_anchor = anchor;
        s.m_symbolFlags = symbolFlags;
        record.components = WzGiDgLinetypeComponents();
        record.components.append(component({s, stroke(0, 1)}));
        context.records.add(record);
        return record;
    }
    // The symbol strokes that reached the sink (length 0.7, the dashes are
    // 2 and the last one 1).
    std::vector<ConveyorCall> symbols() const
    {
        // Symbols are told from dashes by their length alone. A symbol that is scaled, stretched
        // or cut is not found by this.
        std::vector<ConveyorCall> r;
        for (const ConveyorCall& c : callsOf("polyline"))
            if (c.points.size() == 2 && std::fabs(c.points[0].distanceTo(c.points[1]) - 0.7) < 1e-9) r.push_back(c);
        return r;
    }
    FakeSymbolBlock block;
    FakeDgLinetypeRecord record;
};

TEST_F(DgSymbolPlacementTest, SymbolsAreRecordedOnceAndPlacedAtTheirAnchor)
{
    redir().enableCache();
    redir().setLinetype(idOf(&withSymbol(WzGiDgLinetypeStroke::kAtStart, 0)), 1, 0);
    // The symbol is recorded when the linetype is set, before anything is drawn. Drawing twice
    // then plays the recording and leaves the count at 1.
    EXPECT_EQ(block.draws, 1);
    drawLine();
    drawLine();
    EXPECT_EQ(block.draws, 1);
    const std::vector<ConveyorCall> placed = symbols();
    // Two lines with four dashes each. The last dash is cut at the end, but its symbol at 9 to 9.7
    // still fits.
    ASSERT_EQ(placed.size(), 8u);
    // At the dash starts 0, 3, 6, 9 along the line, pointing along it.
    const WzGePoint3d start(1, 2, 0);
    const WzGeVector3d dir(0.6, -0.8, 0);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(placed[i].points[0].distanceTo(start + dir * (3.0 * i)), 0.0, 1e-9) << i;
        // The symbol is 0.7 long, so a product of 0.7 with the unit direction leaves no room for a
        // turn.
        EXPECT_NEAR((placed[i].points[1] - placed[i].points[0]).dotProduct(dir), 0.7, 1e-9) << i;
    }
}

TEST_F(DgSymbolPlacementTest, OrientationRules)
{
    // Drawn from right to left, a readable symbol still points to +x.
    const WzGePoint3d back[2] = {{7, -6, 0}, {1, 2, 0}};
    struct Case
    {
        std::int32_t anchor;
        std::uint32_t flags;
        double expectedDot;  // of the symbol's direction with +x
    };
    // The line runs along (-0.6, 0.8). A stroke of 0.7 along it has -0.42 in x; a readable symbol
    // is turned round and has +0.42.
    const Case cases[] = {
        {WzGiDgLinetypeStroke::kAtStart, 0, -0.6 * 0.7},
        {WzGiDgLinetypeStroke::kAtStart, WzGiDgLinetypeStroke::kReadable, 0.6 * 0.7},
    };
    for (const Case& c : cases)
    {
        sink.clear();
        redir().setLinetype(idOf(&withSymbol(c.anchor, c.flags)), 1, 0);
        // The second case changes the same record under the same id and scale. Setting it through
        // the redirection alone might leave the first case's components in use, so the node is
        // emptied and set again.
        node().clearCache();
        node().setLinetype(idOf(&record), 1, 0);
        source.destination().polylineProc(2, back, nullptr, nullptr, -1);
        const std::vector<ConveyorCall> placed = symbols();
        ASSERT_FALSE(placed.empty());
        for (const ConveyorCall& p : placed)
            EXPECT_NEAR((p.points[1] - p.points[0]).dotProduct(WzGeVector3d(1, 0, 0)), c.expectedDot, 1e-9);
    }
    // Absolute rotation: the same direction on every piece of a bent path.
    sink.clear();
    redir().setLinetype(idOf(&withSymbol(WzGiDgLinetypeStroke::kAtStart, WzGiDgLinetypeStroke::kAbsoluteRotation)),
                        1, 0);
    node().clearCache();
    node().setLinetype(idOf(&record), 1, 0);
    // The dashes start at 0, 3, 6 and 9 on a path of 12, so there are symbols before and after the
    // corner at 6. Symbols that followed the path would differ by a quarter turn.
    const WzGePoint3d bent[3] = {{0, 0, 0}, {6, 0, 0}, {6, 6, 0}};
    source.destination().polylineProc(3, bent, nullptr, nullptr, -1);
    const std::vector<ConveyorCall> placed = symbols();
    ASSERT_GE(placed.size(), 3u);
    for (const ConveyorCall& p : placed)
        EXPECT_NEAR((p.points[1] - p.points[0] - (placed[0].points[1] - placed[0].points[0])).length(), 0.0, 1e-9);
}

TEST_F(DgSymbolPlacementTest, ScaleZeroDrawsNoSymbolAndFailedRecordingsAreRetried)
{
    FakeDgLinetypeRecord& r = withSymbol(WzGiDgLinetypeStroke::kAtStart, 0);
    // Changed before the linetype is first set, so there is no cached copy to clear yet. The
    // dashes are still drawn; just the symbol is missing.
    r.components[0].m_strokes[0].m_symbolScale = 0.0;
    redir().setLinetype(idOf(&r), 1, 0);
    drawLine();
    EXPECT_TRUE(symbols().empty());
    // A symbol whose drawing fails is not kept; the next recording tries again.
    r.components[0].m_strokes[0].m_symbolScale = 1.0;
    block.throwIt = true;
    node().clearCache();
    // The exception thrown by the block must not leave this call. The linetype stays usable,
    // without its symbol.
    node().setLinetype(idOf(&r), 1, 0);
    sink.clear();
    drawLine();
    EXPECT_TRUE(symbols().empty());
    block.throwIt = false;
    // The record itself is unchanged here, so it takes an emptied cache to make the node record
    // the symbol again.
    node().clearCache();
    node().setLinetype(idOf(&r), 1, 0);
    sink.clear();
    drawLine();
    // One symbol for each of the four dashes: the failure has left nothing behind.
    EXPECT_EQ(symbols().size(), 4u);
}
}  // namespace
}  // namespace dg_linetype_test

namespace dg_linetype_test
{
namespace
{
TEST_F(DgSymbolPlacementTest, SymbolsOfAnOffsetComponentRunningPastTheEnd)
{
    // An offset component whose gap carries a centred symbol, on a zigzag:
    // the last repetition runs past the polyline's end, which must neither
    // throw nor draw beyond it.
    WzGiDgLinetypeStroke gap = stroke(0, 0.5);
    gap.m_symbolId = idOf(&block);
    gap.m_anchor = WzGiDgLinetypeStroke::kAtCentre;
    // A dash of 1 and a gap of 0.5 repeat after 1.5. The zigzag has 19 pieces of length sqrt(2),
    // about 26.87 together, which is not a multiple of 1.5.
    WzGiDgLinetypeComponent c = component({stroke(1, 1), gap});
    c.m_offset = 0.3;
    record.components = WzGiDgLinetypeComponents();
    record.components.append(c);
    context.records.add(record);
    redir().setLinetype(idOf(&record), 1, 0);
    std::vector<WzGePoint3d> pts(20);
    for (std::size_t k = 0; k < pts.size(); ++k) pts[k] = WzGePoint3d(double(k), (k % 2) ? 1.0 : 0.0, 0.0);
    EXPECT_NO_THROW(source.destination().polylineProc(std::uint32_t(pts.size()), pts.data(), nullptr, nullptr, -1));
    EXPECT_FALSE(symbols().empty());
    // The last vertex is at x = 19. The limit adds the component's offset of 0.3 and one whole
    // symbol of 0.7, so it allows a symbol at the very end but no further repetition.
    for (const ConveyorCall& call : sink.calls)
        for (const WzGePoint3d& p : call.points) EXPECT_LE(p.x, 19.0 + 0.3 + 0.7 + 1e-9);
}
}  // namespace
}  // namespace dg_linetype_test

namespace dg_linetype_test
{
namespace
{
TEST_F(DgSymbolPlacementTest, SymbolAcrossTheCurvesEndIsCutUnlessNeverCut)
{
    // Centred on each dash: the last dash runs from 9 to 11 on a line of
    // 10, so its symbol, centred at 10, is cut there to its first half.
    block.centred = true;
    const WzGePoint3d start(1, 2, 0);
    const WzGeVector3d dir(0.6, -0.8, 0);
    // The same linetype twice, first with the cut at the curve's end and then with the flag that
    // prevents it.
    for (const std::uint32_t flags : {0u, std::uint32_t(WzGiDgLinetypeStroke::kNeverCut)})
    {
        sink.clear();
        redir().setLinetype(idOf(&withSymbol(WzGiDgLinetypeStroke::kAtCentre, flags)), 1, 0);
        node().clearCache();
        node().setLinetype(idOf(&record), 1, 0);
        drawLine();
        // The symbol strokes: those starting 0.35 before a dash's middle.
        std::vector<double> lengths;
        for (const ConveyorCall& c : callsOf("polyline"))
        {
            if (c.points.size() != 2) continue;
            // The middle of the symbol, measured along the line. Dashes have their middles at 1,
            // 4, 7 and 10, so adding 2 gives a multiple of 3 for symbols that sit where they
            // should.
            const double t = (c.points[0] - start).dotProduct(dir) + 0.35;
            const double len = c.points[0].distanceTo(c.points[1]);
            // The length limit of 0.71 keeps the dashes out: the shortest of them, the last, is 1
            // long. A cut symbol is still let through.
            if (len < 0.71 && std::fabs(std::fmod(t + 2.0, 3.0) - 0.0) < 0.2) lengths.push_back(len);
        }
        ASSERT_EQ(lengths.size(), 4u) << flags;
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(lengths[std::size_t(i)], 0.7, 1e-9);
        // The last symbol runs from 9.65 to 10.35. Cut at 10 it keeps 0.35, uncut the whole 0.7.
        EXPECT_NEAR(lengths[3], flags ? 0.7 : 0.35, 1e-6) << flags;
        // Nothing beyond the end unless never cut.
        if (!flags)
        {
            for (const ConveyorCall& c : callsOf("polyline"))
                for (const WzGePoint3d& p : c.points) EXPECT_LE((p - start).dotProduct(dir), 10.0 + 1e-6);
        }
    }
}
}  // namespace
}  // namespace dg_linetype_test

namespace dg_linetype_test
{
namespace
{
TEST_F(DgSymbolPlacementTest, StretchedScaleAndCentreOnTheCurve)
{
    // Setting the linetype records the symbol. The calls below then place it directly, without the
    // applier in between.
    redir().setLinetype(idOf(&withSymbol(WzGiDgLinetypeStroke::kAtStart, 0)), 1, 0);
    WzArray<WzGePoint3d> pts;
    pts.append(WzGePoint3d(1, 2, 0));
    pts.append(WzGePoint3d(7, -6, 0));
    const WzGePolyline3d line(pts);
    struct Case
    {
        std::uint32_t flags;
        bool stretched;
        double length;
    };
    // A stroke of nominal length 4 laid over a chord of 2.
    const Case cases[] = {{0, true, 0.35}, {WzGiDgLinetypeStroke::kNoStretch, true, 0.7}, {0, false, 0.7}};
    for (const Case& c : cases)
    {
        // Works on a copy of the stroke, so the record and what the node holds of it stay as they
        // are; the symbol is still found by its id.
        WzGiDgLinetypeStroke s = record.components[0].m_strokes[0];
        s.m_length = 4.0;
        s.m_symbolFlags = c.flags;
        sink.clear();
        // addSymbol places the symbol on the curve set last, so the curve has to be given first.
        node().setCurve(&line);
        node().addSymbol(0.0, 2.0, s, c.stretched, nullptr, nullptr);
        ASSERT_EQ(sink.calls.size(), 1u);
        // Stretched, the symbol takes the ratio of chord to nominal length: 2 / 4 = 0.5, so 0.7
        // becomes 0.35. The stroke's own flag or an unstretched call leaves it at 0.7.
        EXPECT_NEAR(sink.calls[0].points[0].distanceTo(sink.calls[0].points[1]), c.length, 1e-9) << c.flags;
    }
    // Centred on a curved stroke: on the arc at the middle parameter, along
    // its tangent there, not on the chord.
    const WzGeCircArc3d arc(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), 5.0);
    WzGiDgLinetypeStroke s = record.components[0].m_strokes[0];
    s.m_anchor = WzGiDgLinetypeStroke::kAtCentre;
    sink.clear();
    node().setCurve(&arc);
    node().addSymbol(0.0, 1.2, s, false, nullptr, nullptr);
    ASSERT_EQ(sink.calls.size(), 1u);
    // The middle parameter of 0 to 1.2 is 0.6. On a circle the chord is parallel to the tangent
    // there, so it is the position that tells them apart: the chord's middle is 5 * cos(0.6),
    // about 4.13, from the centre and not 5.
    const WzGePoint3d on(5 * std::cos(0.6), 5 * std::sin(0.6), 0);
    EXPECT_NEAR(sink.calls[0].points[0].distanceTo(on), 0.0, 1e-9);
    const WzGeVector3d along = (sink.calls[0].points[1] - sink.calls[0].points[0]).normal();
    EXPECT_NEAR(along.dotProduct(WzGeVector3d(-std::sin(0.6), std::cos(0.6), 0)), 1.0, 1e-9);
    // The node holds pointers to curves that are locals of this test, so the last one is taken
    // away before it ends.
    node().setCurve(nullptr);
}
}  // namespace
}  // namespace dg_linetype_test

namespace dg_linetype_test
{
namespace
{
// A symbol block that draws its stroke and then itself a given number of
// times: drawn without a bound on the work, twice is 2^64 drawings.
class SelfDrawingSymbolBlock : public FakeSymbolBlock
{
public:
    bool worldDraw(WzGiWorldDraw* pWd) override
    {
        // The block's own stroke goes first, so even a recording that is stopped early has
        // something in it, and the drawing is counted.
        FakeSymbolBlock::worldDraw(pWd);
        for (int i = 0; i < copies; ++i) pWd->geometry().draw(this);
        return true;
    }
    int copies = 1;
};

TEST_F(DgSymbolPlacementTest, SymbolsThatDrawThemselvesAreBounded)
{
    SelfDrawingSymbolBlock self;
    context.records.add(self);
    WzGiDgLinetypeStroke s = stroke(1, 2);
    s.m_symbolId = idOf(&self);
    s.m_anchor = WzGiDgLinetypeStroke::kAtStart;
    record.components = WzGiDgLinetypeComponents();
    record.components.append(component({s, stroke(0, 1)}));
    context.records.add(record);
    struct Case
    {
        int copies;
        // An upper limit, not an exact count: for one copy the block itself and 64 levels below
        // it, for two copies about a million drawings.
        int maxDraws;
    };
    // Once: the nesting depth ends it. Twice: the work does.
    const Case cases[] = {{1, 65}, {2, 1 << 20}};
    for (const Case& c : cases)
    {
        self.copies = c.copies;
        sink.clear();
        redir().setLinetype(idOf(&record), 1, 0);
        node().clearCache();
        // Set to 0 after the redirection has made its own recording, so that the count below
        // belongs to the one recording that follows.
        self.draws = 0;
        node().setLinetype(idOf(&record), 1, 0);
        // At least one drawing shows that the block was really recorded again and that the limits
        // were not met by doing nothing.
        EXPECT_GE(self.draws, 1) << c.copies;
        EXPECT_LE(self.draws, c.maxDraws) << c.copies;
        // A recording that was stopped by a limit still has to be playable and must give usable
        // points.
        drawLine();
        for (const ConveyorCall& call : sink.calls)
            for (const WzGePoint3d& p : call.points)
                EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << c.copies;
    }
}
}  // namespace
}  // namespace dg_linetype_test

namespace dg_linetype_test
{
namespace
{
// Neighbouring vertices at the end are 6e-11 apart, the first and last of them 1.8e-10. Dropping a
// vertex for being close to the one before it does not settle the matter, because the distances
// add up.
TEST_F(DgSymbolPlacementTest, PolylineEndingInNearlyRepeatedVertices)
{
    // The last vertices lie closer than the polyline's tolerance, together
    // further: it has no direction at its end, where the last dash is cut
    // and the end symbol sits.
    const WzGePoint3d p[5] = {{0, 0, 0}, {10, 0, 0}, {10 + 6e-11, 0, 0}, {10 + 1.2e-10, 0, 0}, {10 + 1.8e-10, 0, 0}};
    struct Case
    {
        const char* name;
        FakeDgLinetypeRecord* pRecord;
    };
    const Case cases[] = {{"wide", &wideRecord},
                          {"centred symbol", &withSymbol(WzGiDgLinetypeStroke::kAtCentre, 0)},
                          {"end symbol", &withSymbol(0, WzGiDgLinetypeStroke::kAtCurveEnd)}};
    for (const Case& c : cases)
    {
        sink.clear();
        redir().setLinetype(idOf(c.pRecord), 1, 0);
        EXPECT_NO_THROW(source.destination().polylineProc(5, p, nullptr, nullptr, -1)) << c.name;
        // Tracks how far to the right the drawing gets, next to the check that each point is a
        // finite number.
        double reach = 0.0;
        for (const ConveyorCall& call : sink.calls)
            for (const WzGePoint3d& q : call.points)
            {
                EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << c.name;
                reach = std::fmax(reach, q.x);
            }
        // The line ends at 10, with its last dash from 9 on. Getting past 9.9 shows that this dash
        // was drawn and not dropped to avoid the missing direction.
        EXPECT_GT(reach, 9.9) << c.name;
    }
}
}  // namespace
}  // namespace dg_linetype_test
namespace dg_linetype_test
{
namespace
{
TEST_F(DgLinetyperNodeTest, WidthsOverflowingAtTheScaleDrawTheStrokeThin)
{
    // Half of 1e308 at a scale of 4 is beyond the doubles.
    for (const std::int32_t cap : {WzGiDgLinetypeStroke::kButt, WzGiDgLinetypeStroke::kTwoSides,
                                   WzGiDgLinetypeStroke::kSquare, WzGiDgLinetypeStroke::kRound16,
                                   WzGiDgLinetypeStroke::kRoundByDeviation})
    {
        // Changes the registered record in place, which the node cannot notice; that is why its
        // cache is cleared before the linetype is set at scale 4.
        WzGiDgLinetypeStroke& wide = wideRecord.components[0].m_strokes[0];
        // Half the width is 5e307 and times 4 gives 2e308, above the largest double of about
        // 1.8e308, so the side points would be infinite.
        wide.m_startWidth = wide.m_endWidth = 1e308;
        wide.m_capMode = cap;
        sink.clear();
        redir().setLinetype(idOf(&wideRecord), 1, 0);
        node().clearCache();
        node().setLinetype(idOf(&wideRecord), 4, 0);
        drawLine();
        // No filled shape for any of the caps listed, and yet something is drawn: a width that
        // cannot be used costs the stroke its width, not its place in the pattern.
        EXPECT_TRUE(callsOf("polygon").empty()) << cap;
        ASSERT_FALSE(callsOf("polyline").empty()) << cap;
        for (const ConveyorCall& call : sink.calls)
            for (const WzGePoint3d& q : call.points)
                EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << cap;
    }
}
}  // namespace
}  // namespace dg_linetype_test
namespace dg_linetype_test
{
namespace
{
TEST_F(DgSymbolPlacementTest, SymbolPlacementsBeyondTheDoublesDrawNothing)
{
    struct Case
    {
        const char* name;
        double offsetX, scale, linetypeScale;
    };
    const Case cases[] = {{"offset", 1e308, 1.0, 4.0}, {"tiny symbol scale", 0.0, 1e-9, 1e300}};
    for (const Case& c : cases)
    {
        FakeDgLinetypeRecord& r = withSymbol(WzGiDgLinetypeStroke::kAtStart, 0);
        // In the first case the offset of 1e308 times the linetype scale of 4 is more than a
        // double holds, so the symbol has no finite place.
        r.components[0].m_strokes[0].m_symbolOffsetX = c.offsetX;
        r.components[0].m_strokes[0].m_symbolScale = c.scale;
        sink.clear();
        redir().setLinetype(idOf(&r), 1, 0);
        node().clearCache();
        node().setLinetype(idOf(&r), c.linetypeScale, 0);
        EXPECT_NO_THROW(drawLine()) << c.name;
        // The symbol is left out as a whole. What still reaches the sink are the dashes, and their
        // points have to be finite.
        EXPECT_TRUE(symbols().empty()) << c.name;
        for (const ConveyorCall& call : sink.calls)
            for (const WzGePoint3d& q : call.points)
                EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << c.name;
    }
}
}  // namespace
}  // namespace dg_linetype_test
namespace dg_linetype_test
{
namespace
{
// A symbol block whose stroke comes with primitives that are not numbers.
class NotANumberSymbolBlock : public FakeSymbolBlock
{
public:
    bool worldDraw(WzGiWorldDraw* pWd) override
    {
        // The good stroke comes first and is followed by one bad primitive of each kind: a line
        // and a polygon with a bad point, a circle with a bad radius and an arc with a bad point
        // on it.
        FakeSymbolBlock::worldDraw(pWd);
        const WzGePoint3d pts[2] = {{0, 0, 0}, {std::nan(""), 1, 0}};
        pWd->geometry().polyline(2, pts, nullptr, -1);
        pWd->geometry().polygon(2, pts);
        pWd->geometry().circle(WzGePoint3d(0, 0, 0), std::nan(""), WzGeVector3d(0, 0, 1));
        pWd->geometry().circularArc(pts[0], pts[1], WzGePoint3d(1, 0, 0), 0);
        return true;
    }
};

TEST_F(DgSymbolPlacementTest, PrimitivesOfASymbolThatAreNotNumbersAreLeftOut)
{
    NotANumberSymbolBlock nan;
    context.records.add(nan);
    WzGiDgLinetypeStroke s = stroke(1, 2);
    s.m_symbolId = idOf(&nan);
    s.m_anchor = WzGiDgLinetypeStroke::kAtStart;
    record.components = WzGiDgLinetypeComponents();
    record.components.append(component({s, stroke(0, 1)}));
    context.records.add(record);
    redir().setLinetype(idOf(&record), 1, 0);
    drawLine();
    // The good stroke appears once for each dash, so a bad primitive costs just itself and not the
    // recording.
    EXPECT_EQ(symbols().size(), 4u);
    for (const ConveyorCall& call : sink.calls)
    {
        // The centre of the circle is a valid point, so the check of the points alone would not
        // notice it.
        EXPECT_NE(call.op, "circle");
        for (const WzGePoint3d& q : call.points)
            EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << call.op;
    }
}
TEST_F(DgLinetyperNodeTest, StraightStrokesPastAClipAreLaidOnThenCutSquare)
{
    // A straight stroke from 0.3 before the end of a quarter arc of radius 5
    // to 0.2 past it: its chord goes on along the end tangent to the
    // nominal end and is cut where it meets the line square to the curve at
    // the end (x = 0), short of the end point (0, 5).
    redir().setLinetype(idOf(&dashed), 1, 0);
    const double quarter = 1.5707963267948966;
    const WzGeCircArc3d arc(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), 5.0, 0.0, quarter);
    // Angle 0.3 before the end of the quarter, so this is also (5 * sin(0.3), 5 * cos(0.3)), about
    // (1.478, 4.777).
    const WzGePoint3d start(5 * std::cos(quarter - 0.3), 5 * std::sin(quarter - 0.3), 0);
    // The chord over an angle of 0.3 at radius 5: 2 * 5 * sin(0.15), about 1.494.
    const double chord = 10 * std::sin(0.15);
    // The part past the end keeps the chord's length per parameter: 1.494 / 0.3 * 0.2 is about
    // 0.996. At (0, 5) the tangent points to -x, so the nominal end is about (-0.996, 5).
    const WzGePoint3d nominal(-chord / 0.3 * 0.2, 5, 0);
    // Follows the line from the start to the nominal end up to x = 0. The share is 1.478 / 2.474,
    // about 0.597, and 4.777 + 0.597 * 0.223 is about 4.91.
    const double y = start.y + (nominal.y - start.y) * (start.x / (start.x - nominal.x));
    WzGiDgLinetypeStroke s = stroke(WzGiDgLinetypeStroke::kDash | WzGiDgLinetypeStroke::kStraight, 1);
    // And the same mirrored: from 0.2 before the start to 0.3 after it.
    const double endClip = quarter, startClip = 0.0;
    struct Case
    {
        double from, to;
        // The clips are passed by address, and null means that this side is not cut.
        const double* pEnd;
        const double* pStart;
        WzGePoint3d first, last;
    };
    // Mirroring at the line x = y swaps the coordinates and turns the arc's end into its start.
    // The second case therefore expects the points of the first with x and y exchanged and in the
    // opposite order.
    const Case cases[] = {
        {quarter - 0.3, quarter + 0.2, &endClip, nullptr, start, WzGePoint3d(0, y, 0)},
        {-0.2, 0.3, nullptr, &startClip, WzGePoint3d(y, 0, 0), WzGePoint3d(start.y, start.x, 0)},
    };
    for (const Case& c : cases)
    {
        sink.clear();
        node().setCurve(&arc);
        node().addStroke(c.from, c.to, s, c.pEnd, c.pStart);
        const std::vector<ConveyorCall> lines = callsOf("polyline");
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].points.size(), 2u);
        EXPECT_NEAR(lines[0].points[0].distanceTo(c.first), 0.0, 1e-9);
        EXPECT_NEAR(lines[0].points[1].distanceTo(c.last), 0.0, 1e-9);
    }
    // Makes sure that the case tells the two rules apart: a stroke that simply ended on the curve
    // would have y = 5.
    EXPECT_LT(y, 5.0 - 0.05);
    // Over most of a circle the laid-on line lies wholly past the clip's
    // square: the chord between the stroke's start and the clip is drawn.
    const WzGeCircArc3d most(WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), 5.0, 0.0, 5.0);
    // The curve ends at parameter 5 and the stroke would go on to 5.5. The expected line joins the
    // curve's points at 1 and at 5.
    const double mostEnd = 5.0;
    sink.clear();
    node().setCurve(&most);
    node().addStroke(1.0, 5.5, s, &mostEnd, nullptr);
    const std::vector<ConveyorCall> lines = callsOf("polyline");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].points.size(), 2u);
    EXPECT_NEAR(lines[0].points[0].distanceTo(most.evalPoint(1.0)), 0.0, 1e-9);
    EXPECT_NEAR(lines[0].points[1].distanceTo(most.evalPoint(5.0)), 0.0, 1e-9);
    node().setCurve(nullptr);
}
TEST_F(DgLinetyperNodeTest, ModelTransformsInsideASymbolShapeItsRecording)
{
    // A symbol pushing a move by (2, 3) with a scale of 2, inside it a turn
    // by 90 degrees, and a transform that is not one; what it draws after
    // the pops is in its own units again.
    class TransformingBlock : public WzGiDrawable
    {
    public:
        std::uint32_t setAttributes(WzGiDrawableTraits*) override { return 0; }
        bool worldDraw(WzGiWorldDraw* pWd) override
        {
            WzGiWorldGeometry& g = pWd->geometry();
            const WzGePoint3d unit[2] = {{0, 0, 0}, {1, 0, 0}};
            WzGeMatrix3d twice, none;
            twice.setToScaling(2.0);
            // A scale of 0 flattens space to a point and has no inverse, so it cannot serve as a
            // transform.
            none.setToScaling(0.0);
            // The scale acts first and the move second: (1, 0) becomes (2, 0) and then (4, 3).
            g.pushModelTransform(WzGeMatrix3d::translation(WzGeVector3d(2, 3, 0)) * twice);
            seen = g.getModelToWorldTransform();
            g.polyline(2, unit, nullptr, -1);
            // Nested transforms act from the inside out. The turn makes (1, 0) into (0, 1), the
            // outer one then gives (0, 2) and (2, 5).
            g.pushModelTransform(WzGeMatrix3d::rotation(1.5707963267948966, WzGeVector3d(0, 0, 1)));
            g.polyline(2, unit, nullptr, -1);
            g.popModelTransform();
            // This push still takes a level of its own, so it needs its pop like the others;
            // otherwise the next pop would remove it and leave the outer transform in place.
            g.pushModelTransform(none);
            g.polyline(2, unit, nullptr, -1);
            g.popModelTransform();
            g.popModelTransform();
            // An unbalanced pop changes nothing.
            g.popModelTransform();
            g.polyline(2, unit, nullptr, -1);
            return true;
        }
        bool isPersistent() const override { return true; }
        WzDbObjectId id() const override { return WzDbObjectId(); }
        void setGsNode(WzGsCache*) override {}
        WzGsCache* gsNode() const override { return nullptr; }
        void addReference() override {}
        void releaseReference() override {}
        WzGeMatrix3d seen;
    } block;
    const WzSmartPtr<WzGiDgSymDrawable> symbol = WzGiDgSymDrawable::create();
    // Calls the recorder directly, without a node or a linetype, so that the test sees the
    // recording itself.
    ASSERT_TRUE(WzGiDgSymRecorder::recordSymbol(*symbol, block, &context));
    EXPECT_NEAR(block.seen.entry[0][0], 2.0, 1e-12);
    EXPECT_NEAR(block.seen.entry[1][3], 3.0, 1e-12);
    WzGeExtents3d box;
    ASSERT_EQ(symbol->bounds(box), 0);
    EXPECT_NEAR(box.minPoint().distanceTo(WzGePoint3d(0, 0, 0)), 0.0, 1e-9);
    // Spans the strokes (2, 3) to (4, 3), (2, 3) to (2, 5) and (0, 0) to (1, 0). The stroke under
    // the zero scale would fall on (2, 3), inside this box, so it takes the count of played calls
    // below to show that it is missing.
    EXPECT_NEAR(box.maxPoint().distanceTo(WzGePoint3d(4, 5, 0)), 0.0, 1e-9);
    RecordingSink played;
    wzGiDgPlaySymbol(*symbol, &played, context, false, false);
    const std::vector<std::pair<WzGePoint3d, WzGePoint3d>> expected = {
        {{2, 3, 0}, {4, 3, 0}}, {{2, 3, 0}, {2, 5, 0}}, {{0, 0, 0}, {1, 0, 0}}};
    // Four strokes were drawn and three are played, in the order of drawing: the one under the
    // zero scale is left out.
    ASSERT_EQ(played.calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        ASSERT_EQ(played.calls[i].points.size(), 2u) << i;
        EXPECT_NEAR(played.calls[i].points[0].distanceTo(expected[i].first), 0.0, 1e-9) << i;
        EXPECT_NEAR(played.calls[i].points[1].distanceTo(expected[i].second), 0.0, 1e-9) << i;
    }
}
}  // namespace
}  // namespace dg_linetype_test
