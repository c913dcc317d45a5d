// Lightweight polylines: ranges, widths, joints, markers, thickness, abort.

#include <cmath>
#include <limits>

#include "FakePolyline.h"
#include "SimplifierFixture.h"
#include "geometry/curves/WzGeEllipArc3d.h"

using namespace simplifier_test;

namespace
{
// Small polylines are built in a fake entity, sent through plineProc, and the pieces a recording
// simplifier received are compared with corners worked out by hand. The fixture's simplifier needs
// attach() before it draws, and its outputs pile up from call to call, so a test that draws again
// clears them first. Shells are inspected only where recordShells was switched on. The last two
// tests use recorders of their own instead, which also catch arcs handed on whole. Besides the
// geometry, the tests watch the shared context: fill type, weight and plane have to read the same
// after a call as before it, even when the call is aborted.
constexpr double kPlinePi = 3.141592653589793;

// Bulge and widths describe the segment that starts at this vertex, so on the last vertex of an
// open polyline they have no segment to act on. Bulge is the tangent of a quarter of the arc's
// angle: 0 is straight, 1 a half circle, and the sign gives the side. w0 is the width at the
// segment's start and w1 at its end.
FakePolyline::Vertex vtx(double x, double y, double bulge = 0, double w0 = 0, double w1 = 0)
{
    FakePolyline::Vertex v;
    v.p = WzGePoint2d(x, y);
    v.bulge = bulge;
    v.w0 = w0;
    v.w1 = w1;
    return v;
}

// Points along a direction turned by angle a, so nothing lines up with the axes.
WzGePoint2d turned(double x, double y, double a)
{
    // Plain rotation about the origin: turned(10, 0, 0.4) gives about (9.21, 3.89).
    return WzGePoint2d(x * std::cos(a) - y * std::sin(a), x * std::sin(a) + y * std::cos(a));
}
}  // namespace

class SimplifierPlineTest : public SimplifierTest
{
protected:
    // The test framework builds a new fixture per test, so a thickness or constant width set in
    // one test does not reach the next. Within a test the settings stay until they are changed.
    FakePolyline pl;
};

TEST_F(SimplifierPlineTest, OpenAndClosedRanges)
{
    attach();
    pl.verts = {vtx(0, 0), vtx(3, 1), vtx(2, 5)};
    simplifier.plineProc(pl);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    EXPECT_EQ(simplifier.outputs[0].points.size(), 3u);
    // The base marker is the index of the first segment drawn plus one: 0 + 1 here, and 1 + 1 for
    // the range below that starts at segment 1.
    EXPECT_EQ(simplifier.outputs[0].baseMarker, 1);

    simplifier.outputs.clear();
    pl.closed = true;
    simplifier.plineProc(pl);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    // Closing adds the segment from vertex 2 back to vertex 0, so the three vertices give four
    // points, the first repeated at the end.
    ASSERT_EQ(simplifier.outputs[0].points.size(), 4u);
    EXPECT_TRUE(simplifier.outputs[0].points[3].isEqualTo(WzGePoint3d(0, 0, 0)));

    // A range: segment 1 alone; an end past the vertices runs to the last one.
    simplifier.outputs.clear();
    simplifier.plineProc(pl, nullptr, 1, 2);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    EXPECT_EQ(simplifier.outputs[0].points.size(), 2u);
    EXPECT_EQ(simplifier.outputs[0].baseMarker, 2);
    simplifier.outputs.clear();
    // The polyline is still closed, so starting at the last vertex leaves the closing segment from
    // vertex 2 to vertex 0, which accounts for the two points. On an open polyline no segment
    // starts there.
    simplifier.plineProc(pl, nullptr, 2, 0xFFFFFFFFu);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    EXPECT_EQ(simplifier.outputs[0].points.size(), 2u);
}

TEST_F(SimplifierPlineTest, SingleVertexWithThickness)
{
    attach();
    // One vertex has no segment, yet with a thickness it still shows as a line along the normal.
    // It runs from the elevation, z = 1, to elevation plus thickness, z = 1 + 5 = 6.
    pl.verts = {vtx(2, 3)};
    pl.thicknessValue = 5;
    pl.normalValue = WzGeVector3d(0, 0, 1);
    pl.elevationValue = 1;
    simplifier.plineProc(pl);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    const std::vector<WzGePoint3d>& p = simplifier.outputs[0].points;
    ASSERT_EQ(p.size(), 2u);
    EXPECT_TRUE(p[0].isEqualTo(WzGePoint3d(2, 3, 1)));
    EXPECT_TRUE(p[1].isEqualTo(WzGePoint3d(2, 3, 6)));
}

TEST_F(SimplifierPlineTest, ConstantWidthJoints)
{
    attach();
    simplifier.recordShells = true;
    struct Row
    {
        double turn;  // angle between the segments' directions
        bool mitred;
    };
    // A quarter turn is joined by a mitre. At 170 degrees the mitre corner would lie 0.5 /
    // sin(5°), about 5.7, from the vertex for a width of 1, so the quads are left with square
    // ends. A straight continuation needs no joint.
    const Row rows[] = {{kPlinePi / 2, true}, {170 * kPlinePi / 180, false}, {0.0, false}};
    const double a = 0.4;  // the whole polyline turned
    for (const Row& r : rows)
    {
        simplifier.outputs.clear();
        const WzGePoint2d v = turned(10, 0, a);
        // The second segment is 10 long and leaves the vertex at the first one's direction plus
        // the turn, so the row's angle is the change of direction and not the angle enclosed
        // between the segments.
        const WzGePoint2d end = v + WzGeVector2d(std::cos(a + r.turn), std::sin(a + r.turn)) * 10;
        pl.verts = {vtx(0, 0), vtx(v.x, v.y), vtx(end.x, end.y)};
        pl.constant = 1;
        simplifier.plineProc(pl);
        const std::vector<Output> shells = of(Output::kShell);
        ASSERT_EQ(shells.size(), 2u) << r.turn;
        // Points 0 and 1 are the corners at the segment's start, 2 and 3 those at its end, going
        // round the quad. Points 0 and 3 therefore lie on one side of the segment, 1 and 2 on the
        // other.
        const std::vector<WzGePoint3d>& q = shells[0].points;
        const WzGePoint3d vertex(v.x, v.y, 0);
        if (r.mitred)
        {
            // Half the width divided by the sine of half the enclosed angle: 0.5 / sin(45°), about
            // 0.707. Unlike a square end at 0.5, this shows that the corners were moved out to the
            // mitre.
            const double expected = 1 / (2 * std::sin(kPlinePi / 4));
            EXPECT_NEAR((q[2] - vertex).length(), expected, 1e-9);
            EXPECT_NEAR((q[3] - vertex).length(), expected, 1e-9);
            // Along the bisector: the two corners and the vertex on one line.
            EXPECT_NEAR((q[2] - vertex).crossProduct(q[3] - vertex).length(), 0.0, 1e-9);
            // The second segment starts at the same corners.
            EXPECT_TRUE(shells[1].points[0].isEqualTo(q[3]));
            // The indices swap because the next quad starts where this one ends: its point 0
            // continues the side of q[3] and its point 1 the side of q[2]. Equal corners leave
            // neither gap nor overlap at the joint.
            EXPECT_TRUE(shells[1].points[1].isEqualTo(q[2]));
        }
        else
        {
            // The plain quad: end corners half a width across the first segment's end.
            EXPECT_NEAR((q[2] - vertex).length(), 0.5, 1e-9) << r.turn;
            EXPECT_NEAR((q[3] - vertex).length(), 0.5, 1e-9) << r.turn;
        }
        EXPECT_EQ(shells[0].faceList, (std::vector<std::int32_t>{4, 0, 1, 2, 3}));
    }
}

TEST_F(SimplifierPlineTest, OppositeWidthsCross)
{
    attach();
    simplifier.recordShells = true;
    const WzGePoint2d t = turned(8, 0, 1.1);
    // The width runs from 2 to -2, so the two edges change sides on the way and the outline is a
    // bow tie instead of a quad.
    pl.verts = {vtx(0, 0, 0, 2, -2), vtx(t.x, t.y)};
    simplifier.plineProc(pl);
    const std::vector<Output> shells = of(Output::kShell);
    ASSERT_EQ(shells.size(), 1u);
    // Two triangles, each led by its corner count: 0, 4, 1 at the start and 4, 2, 3 at the end.
    // Point 4 is the added crossing that both share.
    EXPECT_EQ(shells[0].faceList, (std::vector<std::int32_t>{3, 0, 4, 1, 3, 4, 2, 3}));
    ASSERT_EQ(shells[0].points.size(), 5u);
    // The width 2 - 4t is zero at t = 0.5, which puts the crossing halfway along the segment.
    EXPECT_TRUE(shells[0].points[4].isEqualTo(WzGePoint3d(t.x / 2, t.y / 2, 0)));
}

// With width 3 on radius 1 the edges would lie at 1 + 1.5 = 2.5 and 1 - 1.5 = -0.5, the inner one
// beyond the centre. The width is cut to 2, twice the radius, which puts the edges at 2 and 0.
TEST_F(SimplifierPlineTest, WideArcCutToTwiceTheRadius)
{
    attach();
    simplifier.recordShells = true;
    // The small deviation makes the half circle fall into more than four pieces, so the check
    // covers pieces inside the arc as well as its two ends.
    setDeviationAll(0.01);
    // A half circle of radius 1 about (1, 0): bulge 1.
    pl.verts = {vtx(0, 0, 1, 3, 3), vtx(2, 0)};
    simplifier.plineProc(pl);
    const std::vector<Output> shells = of(Output::kShell);
    ASSERT_GT(shells.size(), 4u);
    for (const Output& s : shells)
    {
        // The inner edge has shrunk to a point, but the piece keeps four corners, with points 2
        // and 3 coinciding at the centre.
        ASSERT_EQ(s.points.size(), 4u);
        // Outer edge on the circle of radius 2, inner edge at the centre.
        EXPECT_NEAR((s.points[0] - WzGePoint3d(1, 0, 0)).length(), 2.0, 1e-9);
        EXPECT_TRUE(s.points[2].isEqualTo(WzGePoint3d(1, 0, 0)));
        EXPECT_TRUE(s.points[3].isEqualTo(WzGePoint3d(1, 0, 0)));
    }
}

TEST_F(SimplifierPlineTest, ThinFillTypeSwitchedForTheCallOnly)
{
    // Starting from fill type 1 makes the switch visible: the thin line is drawn with 2, and 1
    // must be back when the call returns.
    context.traitsObject.fill = 1;
    attach();
    pl.verts = {vtx(0, 0), vtx(1, 2)};
    simplifier.plineProc(pl);
    ASSERT_EQ(simplifier.outputs.size(), 1u);
    EXPECT_EQ(simplifier.outputs[0].fillType, 2);
    EXPECT_EQ(context.traitsObject.fill, 1);
}

// Thin segments are filled as lines and wide ones as areas: the traits
// change, and the device hears of it, only where the kind changes, however
// many thin arcs ask in a row; the plane and the line weight stay.
TEST_F(SimplifierPlineTest, FillTypeChangesOnlyWhereTheSegmentKindChanges)
{
    context.flags = 0x40;
    context.traitsObject.fill = 1;
    // Weight and plane get values of their own so that a fill change which rewrote the other
    // traits would show at the end.
    context.traitsObject.weight = 35;
    context.traitsObject.hasPlane = true;
    context.traitsObject.plane = WzGeVector3d(0.3, -0.4, 0.866);
    attach();
    // Two thin arcs, one straight segment of width 0.5, two thin arcs and a thin straight segment.
    // Their fill types are 2, 2, 1, 2, 2, 2.
    pl.verts = {vtx(0, 0, 0.4), vtx(1, 0.2, -0.7), vtx(2, 1, 0, 0.5, 0.5), vtx(2.5, 2, 0.3), vtx(1, 3, 0.9),
                vtx(0, 3), vtx(-1, 2)};
    simplifier.recordShells = true;
    simplifier.plineProc(pl);
    std::vector<std::int32_t> fills;
    // Runs of equal fill types are folded into one entry, since an arc may be output in more than
    // one piece. What is left is the order of the changes.
    for (const Output& o : simplifier.outputs)
        if (fills.empty() || fills.back() != o.fillType) fills.push_back(o.fillType);
    EXPECT_EQ(fills, (std::vector<std::int32_t>{2, 1, 2}));
    // One notice per change and one for the restoring at the end.
    EXPECT_EQ(context.traitsModified, 3 + 1);
    EXPECT_EQ(context.traitsObject.fill, 1);
    EXPECT_EQ(context.traitsObject.weight, 35);
    EXPECT_TRUE(context.traitsObject.hasPlane);
    EXPECT_TRUE(context.traitsObject.plane.isEqualTo(WzGeVector3d(0.3, -0.4, 0.866)));
}

TEST_F(SimplifierPlineTest, SegmentMarkers)
{
    context.flags = 0x40;
    attach();
    pl.verts = {vtx(0, 0), vtx(1, 0), vtx(1, 1), vtx(0, 1), vtx(0, 2)};
    simplifier.plineProc(pl);
    // Five vertices of an open polyline make four segments. With 0x40 set each is output alone,
    // two points long, under its index plus one as the traits marker.
    ASSERT_EQ(simplifier.outputs.size(), 4u);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(simplifier.outputs[i].traitsMarker, i + 1);
        EXPECT_EQ(simplifier.outputs[i].points.size(), 2u);
    }
    // Without 0x40 (or with the drawing context's first flag) one polyline.
    context.flags = 0;
    simplifier.outputs.clear();
    simplifier.plineProc(pl);
    EXPECT_EQ(simplifier.outputs.size(), 1u);
}

TEST_F(SimplifierPlineTest, ThickPolylineInShadedModeIsAMarkedMesh)
{
    context.flags = 0x40;
    // Shaded mode together with the thickness turns the segments into one mesh. The segment
    // markers then travel as face markers, because there is no separate output per segment to
    // carry them.
    context.view.mode = WzGsView::kFlatShaded;
    attach();
    simplifier.recordShells = true;
    pl.verts = {vtx(0, 0), vtx(1, 0), vtx(1, 1), vtx(0, 1), vtx(0, 2)};
    pl.thicknessValue = 5;
    simplifier.plineProc(pl);
    const std::vector<Output> meshes = of(Output::kMesh);
    ASSERT_EQ(meshes.size(), 1u);
    // A row per vertex and two columns, base and top, which makes (5 - 1) * (2 - 1) = 4 faces, one
    // per segment.
    EXPECT_EQ(meshes[0].rows, 5u);
    EXPECT_EQ(meshes[0].columns, 2u);
    EXPECT_EQ(meshes[0].faceMarkers, (std::vector<std::int64_t>{1, 2, 3, 4}));
    // Points are stored row by row, so index 1 is the top of vertex 0, raised by the thickness of
    // 5.
    EXPECT_TRUE(meshes[0].points[1].isEqualTo(WzGePoint3d(0, 0, 5)));
}

TEST_F(SimplifierPlineTest, AbortBetweenSegmentsRestoresTraits)
{
    context.flags = 0x40;
    context.traitsObject.fill = 1;
    context.traitsObject.weight = 30;
    // The abort needs 0x40 to have segments to fall between; without it the four would go out as
    // one polyline.
    context.abortAfter = 1;
    attach();
    pl.verts = {vtx(0, 0), vtx(1, 0), vtx(1, 1), vtx(0, 1), vtx(0, 2)};
    simplifier.plineProc(pl);
    // Segment 0 was output when segment 1 began; the abort after it drops segment 1.
    EXPECT_EQ(simplifier.outputs.size(), 1u);
    // Leaving early takes the same restoring as a full run: the thin segment changed the fill to
    // 2, and the caller must find 1 again.
    EXPECT_EQ(context.traitsObject.fill, 1);
    EXPECT_EQ(context.traitsObject.weight, 30);
}

TEST_F(SimplifierPlineTest, HostileNumbersDrawNothingForTheirSegment)
{
    attach();
    simplifier.recordShells = true;
    const double nan = std::nan("");
    pl.verts = {vtx(0, 0, 0, nan, 1), vtx(1, 0, 0, 1, 1), vtx(2, 0)};
    simplifier.plineProc(pl);
    // The first segment's width is not a number: only the second is drawn.
    EXPECT_EQ(of(Output::kShell).size(), 1u);
    for (const Output& o : simplifier.outputs)
        for (const WzGePoint3d& p : o.points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    // Finite numbers whose corners overflow: that segment draws nothing.
    simplifier.outputs.clear();
    // The first segment's half width is 0.5e308. At its end, x = 1.7e308, the corner moves out by
    // about 0.49e308, past the largest double of about 1.8e308. The second segment has width 1 and
    // its corners stay finite.
    pl.verts = {vtx(1.5e308, 0, 0, 1e308, 1e308), vtx(1.7e308, 1e308, 0, 1, 1), vtx(1.7e308, 0.9e308)};
    simplifier.plineProc(pl);
    EXPECT_EQ(of(Output::kShell).size(), 1u);
    for (const Output& o : simplifier.outputs)
        for (const WzGePoint3d& p : o.points)
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
    simplifier.outputs.clear();
    // Thickness belongs to the whole polyline, so an infinite one drops even the segment that was
    // drawn just before.
    pl.thicknessValue = std::numeric_limits<double>::infinity();
    simplifier.plineProc(pl);
    EXPECT_TRUE(simplifier.outputs.empty());
}

TEST_F(SimplifierPlineTest, ThinArcsPassedWholeOnlyWhenTheirSamplesAreFinite)
{
    // Keeps the arcs passed on whole (as an extents pass takes them).
    struct ArcKeeper : RecordingSimplifier
    {
        void circArcProc(const WzGePoint3d& center, double radius, const WzGeVector3d&, const WzGeVector3d&, double,
                         std::int32_t, const WzGeVector3d*) override
        {
            // The farthest x the arc can reach. Centre and radius may both be finite while their
            // sum is not, so the sum is what gets tested.
            reach.push_back(std::fabs(center.x) + radius);
        }
        std::vector<double> reach;
    };
    // A half circle of radius 1 about (1, 0), scaled out towards the largest number.
    struct Case
    {
        double scale;
        bool drawn;
    };
    // The far end of the arc lies at twice the scale: 2e307 still fits, 3e308 does not.
    const Case cases[] = {{1.0, true}, {1e299, true}, {1e307, true}, {1.5e308, false}};
    pl.verts = {vtx(0, 0, 1), vtx(2, 0)};
    for (const std::uint32_t flags : {0u, 0x200u})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "scale " << c.scale << (flags ? ", curves whole" : ", as samples"));
            ArcKeeper keeper;
            keeper.pContext = &context;
            keeper.setDrawContext(&context);
            context.flags = flags;
            WzGeMatrix3d xfm;
            xfm.setToScaling(c.scale);
            // Scaling goes through the matrix, so the polyline's own numbers stay small and the
            // overflow appears only after the transform.
            keeper.plineProc(pl, &xfm);
            // With 0x200 the arc may arrive whole and without it as points, so either form counts
            // as drawn.
            EXPECT_EQ(!keeper.outputs.empty() || !keeper.reach.empty(), c.drawn);
            for (const double r : keeper.reach)
                EXPECT_TRUE(std::isfinite(r));
            for (const Output& o : keeper.outputs)
                for (const WzGePoint3d& p : o.points)
                    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        }
}

namespace
{
// Bulges and world arcs as the entity forms them: a bulge at or below 1e-10
// (or not a number) is a straight segment, the world arc is built from the
// plane arc's centre, reference and angles.
class EntityLikePolyline : public FakePolyline
{
public:
    SegType segType(std::uint32_t i) const override
    {
        // Only arcs and lines are sorted again by bulge; other kinds of segment pass through as
        // the base class reports them. A NaN bulge fails the comparison and so becomes a line.
        const SegType t = FakePolyline::segType(i);
        return t == kArc || t == kLine ? (std::fabs(verts[i].bulge) > 1e-10 ? kArc : kLine) : t;
    }
    void getArcSegAt(std::uint32_t i, WzGeCircArc3d& arc) const override
    {
        WzGeCircArc2d flat;
        getArcSegAt(i, flat);
        const WzGePoint2d c = flat.center();
        const WzGeVector2d r = flat.refVec();
        // The plane arc is lifted to the elevation. A clockwise arc is expressed by turning the
        // normal round, since counterclockwise about the opposite normal is clockwise about the
        // original one; the angles can then be used unchanged.
        arc.set(WzGePoint3d(c.x, c.y, elevationValue), flat.isClockWise() ? -normalValue : normalValue,
                WzGeVector3d(r.x, r.y, 0), flat.radius(), flat.startAng(), flat.endAng());
    }
    using FakePolyline::getArcSegAt;
};

// Read by ChosenDeviation at the moment of the query, so it has to be set before plineProc is
// called.
double gDeviation = 10;
class ChosenDeviation : public WzGiDeviation
{
public:
    double deviation(std::int32_t, const WzGePoint3d&) const override { return gDeviation; }
};
class ChosenDeviationContext : public FakeConveyorContext
{
public:
    const WzGiDeviation& eyeDeviation() const override { return chosen; }
    ChosenDeviation chosen;
};
}  // namespace

// Arcs drawn as samples or passed on whole, with hostile bulges, widths,
// coordinates near overflow and deviations that are no step: whatever is
// drawn is made of numbers, nothing throws.
TEST_F(SimplifierPlineTest, HostileArcsGiveOnlyFiniteOutput)
{
    struct ArcKeeper : RecordingSimplifier
    {
        void circArcProc(const WzGePoint3d& c, double r, const WzGeVector3d& n, const WzGeVector3d& s, double sweep,
                         std::int32_t, const WzGeVector3d*) override
        {
            // Centre, radius, directions and sweep go into one flat list, so a single loop can
            // check the numbers whichever callback delivered them.
            values.insert(values.end(), {c.x, c.y, c.z, r, n.x, n.y, n.z, s.x, s.y, s.z, sweep});
        }
        void ellipArcProc(const WzGeEllipArc3d& a, const WzGePoint3d*, std::uint32_t, const WzGeVector3d*) override
        {
            const WzGePoint3d c = a.center();
            values.insert(values.end(), {c.x, c.y, c.z, a.majorRadius(), a.minorRadius(), a.startAng(), a.endAng()});
        }
        std::vector<double> values;
    };
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    // Half circles both ways, a repeated vertex with a chord of length zero, bulges that count as
    // straight (1e-12 and NaN) or nearly close the circle (1e12), changing, oversized and
    // non-finite widths, and coordinates that overflow once scaled.
    const std::vector<FakePolyline::Vertex> shapes[] = {
        {vtx(0, 0, 1), vtx(2, 0)},
        {vtx(0, 0, -1), vtx(2, 0, -1)},
        {vtx(0, 0, 1), vtx(0, 0, 1), vtx(2, 0, 0.2)},
        {vtx(0, 0, 1e-12), vtx(2, 0)},
        {vtx(0, 0, 1e12), vtx(2, 0)},
        {vtx(0, 0, nan), vtx(2, 0)},
        {vtx(0, 0, 0.5, 0.2, 0.4), vtx(2, 0, -0.3, 0.4, 0.1), vtx(3, 3)},
        {vtx(0, 0, 1, 9, 9), vtx(2, 0, 1, nan, 1)},
        {vtx(0, 0, 1, inf, 0), vtx(2, 0)},
        {vtx(1e299, 1e299, 0.5), vtx(-1e299, 2e299, 0.3), vtx(0, 0)},
        {vtx(9e299, 0, 1), vtx(9.9e299, 0)},
        {vtx(1e301, 0, 0.5), vtx(0, 1e301)},
    };
    // The first two are usable tolerances, coarse and fine; zero, negative, infinite and NaN give
    // no step length to divide an arc by.
    const double deviations[] = {10.0, 1e-3, 0.0, -1.0, inf, nan};
    // Even the small shapes overflow at the last scale: 2 * 9e307 = 1.8e308 is just above the
    // largest double.
    const double scales[] = {1.0, 1e299, 3e300, 1e301, 9e307};
    for (const auto& shape : shapes)
        for (const bool closed : {false, true})
            for (const std::uint32_t flags : {0u, 0x200u})
                for (const double dev : deviations)
                    for (const double scale : scales)
                    {
                        SCOPED_TRACE(testing::Message() << "shape " << (&shape - shapes) << (closed ? " closed" : "")
                                                        << " flags " << flags << " deviation " << dev << " scale "
                                                        << scale);
                        gDeviation = dev;
                        // Context, keeper and polyline are built anew for each of the 12 * 2 * 2 *
                        // 6 * 5 = 1440 combinations, so nothing recorded in one can make another
                        // fail.
                        ChosenDeviationContext context;
                        context.flags = flags;
                        ArcKeeper keeper;
                        keeper.pContext = &context;
                        keeper.setDrawContext(&context);
                        EntityLikePolyline polyline;
                        polyline.verts = shape;
                        polyline.closed = closed;
                        WzGeMatrix3d xfm;
                        xfm.setToScaling(scale);
                        ASSERT_NO_THROW(keeper.plineProc(polyline, &xfm));
                        for (const double v : keeper.values)
                            ASSERT_TRUE(std::isfinite(v));
                        for (const Output& o : keeper.outputs)
                            for (const WzGePoint3d& p : o.points)
                                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                    }
}
