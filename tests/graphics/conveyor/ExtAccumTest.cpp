// The extents accumulator's boxes (exact curves, sweeps, wide polylines,
// shells, meshes, text, hostile points) and the embranchment's re-pointing
// and duplication.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/curves/WzGeEllipArc3d.h"
#include "geometry/nurbs/WzGeKnotVector.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"
#include "graphics/conveyor/ConveyorTestSink.h"
#include "graphics/conveyor/GiModuleFixture.h"
#include "gi/WzGiTextStyle.h"
#include "gi/conveyor/WzGiConveyorEmbranchment.h"
#include "gi/conveyor/WzGiExtAccum.h"
#include "graphics/simplifier/FakePolyline.h"
#include "graphics/simplifier/SimplifierFixture.h"

namespace ext_accum_test
{
using simplifier_test::FakeConveyorContext;
using simplifier_test::FakePolyline;
constexpr double kPi = 3.14159265358979323846;

// Eight clamped knots for a cubic: four at 0 and four at 1. With four control points this makes a
// single Bezier span over 0 to 1 that starts at the first point and ends at the last, which the
// worked tops below rely on.
WzGeKnotVector cubicKnots()
{
    WzArray<double> k;
    for (double v : {0, 0, 0, 0, 1, 1, 1, 1}) k.append(v);
    return WzGeKnotVector(k);
}

// Gives each test its own accumulator attached to a fake conveyor context. The tests push
// primitives through g(), read the joined result through box(), and call reset() between cases,
// because the box otherwise keeps growing from one primitive to the next.
class ExtAccumTest : public GiModuleTest
{
protected:
    void SetUp() override
    {
        accum = createInstance<WzGiExtAccum>();
        ASSERT_TRUE(accum);
        accum->setDrawContext(&context);
    }
    // Detaches the context while it is still alive, so the accumulator is not left pointing at a
    // fixture member that is about to be destroyed.
    void TearDown() override { accum->setDrawContext(nullptr); }
    // An accumulator with no extents fails the test here but does not stop it. The
    // default-constructed box is then returned, so the comparisons that follow may fail as well.
    WzGeExtents3d box() const
    {
        WzGeExtents3d e;
        EXPECT_TRUE(accum->getExtents(e));
        return e;
    }
    // Handing over a default box puts the accumulator back to having no extents. It also clears
    // the polyline arc flag, which LightweightPolylines checks.
    void reset() { accum->resetExtents(WzGeExtents3d()); }
    WzGiConveyorGeometry& g() { return accum->geometry(); }

    FakeConveyorContext context;
    WzGiExtAccumPtr accum;
};

// Compares all six coordinates separately, so a failure shows which side is off. The default
// tolerance of 1e-12 allows for rounding only; sampled curves need a wider one or checks of their
// own.
void expectBox(const WzGeExtents3d& b, const WzGePoint3d& lo, const WzGePoint3d& hi, double tol = 1e-12)
{
    EXPECT_NEAR(b.minPoint().x, lo.x, tol);
    EXPECT_NEAR(b.minPoint().y, lo.y, tol);
    EXPECT_NEAR(b.minPoint().z, lo.z, tol);
    EXPECT_NEAR(b.maxPoint().x, hi.x, tol);
    EXPECT_NEAR(b.maxPoint().y, hi.y, tol);
    EXPECT_NEAR(b.maxPoint().z, hi.z, tol);
}

TEST_F(ExtAccumTest, FreshAccumulatorHasNoExtents)
{
    // The box is filled beforehand, so the check on x shows that a failed getExtents leaves the
    // caller's value alone.
    WzGeExtents3d out({1, 2, 3}, {4, 5, 6});
    EXPECT_FALSE(accum->getExtents(out));
    EXPECT_EQ(out.minPoint().x, 1.0);
    // Infinite lines and rays have no finite box, and a polyline or a row of dots with a count of
    // zero has no points. None of the four may turn the empty state into a valid box, not even
    // through the row's start point (5, 5, 5).
    g().xlineProc({0, 0, 0}, {1, 0, 0});
    g().rayDirProc({0, 0, 0}, {1, 0, 0});
    g().polylineProc(0, nullptr, nullptr, nullptr, -1);
    g().rowOfDotsProc(0, {5, 5, 5}, {1, 1, 1});
    EXPECT_FALSE(accum->getExtents(out));
}

TEST_F(ExtAccumTest, CurvesGiveTheirExactBoxes)
{
    g().circleProc({0, 0, 0}, 1.0, {0, 0, 1}, nullptr);
    expectBox(box(), {-1, -1, 0}, {1, 1, 0});
    // There is no reset here: the swept circle joins the flat one. The sweep of length 2 along z
    // raises the top from 0 to 2 and leaves x and y as they were.
    const WzGeVector3d up(0, 0, 2);
    g().circleProc({0, 0, 0}, 1.0, {0, 0, 1}, &up);
    expectBox(box(), {-1, -1, 0}, {1, 1, 2});

    // A tilted circle reaches r sin(angle to the axis) along each axis.
    reset();
    // The normal is (1/3, 2/3, 2/3), so rx = 3 * sqrt(8/9), about 2.828, and ry = 3 * sqrt(5/9),
    // about 2.236. The y and z components of the normal are equal, which is why ry serves for z
    // too.
    const WzGeVector3d n = WzGeVector3d(1, 2, 2).normal();
    g().circleProc({1, 1, 1}, 3.0, n, nullptr);
    const double rx = 3.0 * std::sqrt(1 - n.x * n.x), ry = 3.0 * std::sqrt(1 - n.y * n.y);
    expectBox(box(), {1 - rx, 1 - ry, 1 - ry}, {1 + rx, 1 + ry, 1 + ry});

    // A quarter arc away from its centre: the sector adds the centre.
    const WzGeVector3d start(std::cos(0.3), std::sin(0.3), 0);
    // Type 0 is the bare arc and type 1 the sector. The arc runs from angle 0.3 to about 1.87 and
    // so crosses the top at pi/2, giving y = 5 + 2 = 7. The centre's x of 5 already lies within
    // the arc's range, so the sector changes only the lower y, from about 5.59 to 5.
    for (std::int32_t type : {0, 1})
    {
        reset();
        g().circArcProc({5, 5, 0}, 2.0, {0, 0, 1}, start, kPi / 2, type, nullptr);
        const WzGeExtents3d b = box();
        EXPECT_NEAR(b.maxPoint().x, 5 + 2 * std::cos(0.3), 1e-12);
        EXPECT_NEAR(b.maxPoint().y, 7.0, 1e-12); // passes the top
        EXPECT_NEAR(b.minPoint().x, 5 + 2 * std::cos(0.3 + kPi / 2), 1e-12);
        EXPECT_NEAR(b.minPoint().y, type == 1 ? 5.0 : 5 + 2 * std::sin(0.3), 1e-12);
    }
    // An ellipse with given end points and a three-point arc.
    reset();
    const WzGeEllipArc3d e({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, 4.0, 1.0, 0.0, kPi);
    // The second given end lies at y = -0.5, below the half ellipse, whose lowest y is 0. The
    // expected lower y of -0.5 can therefore come only from the given points.
    const WzGePoint3d ends[2] = {{4, 0, 0}, {-4, -0.5, 0}};
    g().ellipArcProc(e, ends, 0, nullptr);
    expectBox(box(), {-4, -0.5, 0}, {4, 1, 0});
    reset();
    // The middle point (0, 1, 0) selects the upper half of the unit circle, so y must start at 0
    // and not at -1.
    g().circArc3ptProc({1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, 0, nullptr);
    expectBox(box(), {-1, 0, 0}, {1, 1, 0});
    reset();
    g().circle3ptProc({0, 0, 0}, {1, 1, 1}, {2, 2, 2}, nullptr); // collinear: the points
    expectBox(box(), {0, 0, 0}, {2, 2, 2});
}

TEST_F(ExtAccumTest, LightweightPolylines)
{
    FakePolyline line;
    line.verts = {{{0, 0}}, {{5, 0}}, {{9, 0}}};
    // A constant width of 2 puts 1 on each side of the centre line, hence y from -1 to 1. The ends
    // are cut square: x stays at 0 to 9 and gains no half width.
    line.constant = 2.0;
    g().plineProc(line, nullptr, 0, 0);
    WzGeExtents3d b = box();
    EXPECT_NEAR(b.minPoint().y, -1.0, 1e-12);
    EXPECT_NEAR(b.maxPoint().y, 1.0, 1e-12);
    EXPECT_NEAR(b.minPoint().x, 0.0, 1e-12);
    EXPECT_NEAR(b.maxPoint().x, 9.0, 1e-12);
    EXPECT_FALSE(accum->hasPolylineArcs());

    // A half circle bulge from (0,0) to (4,0): radius 2 below the chord.
    reset();
    FakePolyline arc;
    // A bulge is the tangent of a quarter of the arc's angle, so 1 means a half circle, and a
    // positive one turns counter-clockwise. From (0, 0) to (4, 0) the arc dips to y = -2 around
    // the centre (2, 0). The elevation of 3 becomes the z of the box.
    arc.verts = {{{0, 0}, 1.0}, {{4, 0}}};
    arc.elevationValue = 3.0;
    g().plineProc(arc, nullptr, 0, 0);
    EXPECT_TRUE(accum->hasPolylineArcs());
    b = box();
    EXPECT_NEAR(b.minPoint().y, -2.0, 1e-9);
    EXPECT_NEAR(b.maxPoint().y, 0.0, 1e-9);
    EXPECT_NEAR(b.maxPoint().z, 3.0, 1e-12);
    reset();
    EXPECT_FALSE(accum->hasPolylineArcs());

    // Thickness sweeps along the normal.
    FakePolyline thick;
    thick.verts = {{{1, 1}}, {{2, 3}}};
    // The box runs from z = 0 to 4, so a thickness alone is enough to sweep the polyline, with no
    // extrusion vector passed.
    thick.thicknessValue = 4.0;
    g().plineProc(thick, nullptr, 0, 0);
    expectBox(box(), {1, 1, 0}, {2, 3, 4});
}

TEST_F(ExtAccumTest, ShellsReadTheirFaceListWithinItsSize)
{
    // Vertices 3, 4 and 5 lie outside the expected box on purpose, so counting any of them by
    // mistake shows at once.
    const WzGePoint3d v[6] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {-9, -9, -9}, {9, 9, 9}, {1, 1, 7}};
    // The hole uses vertices 3 and 4, which no outer loop uses; index 77 is
    // past the vertices; the last loop runs past the list.
    const std::int32_t faces[] = {3, 0, 1, 2, -2, 3, 4, 2, 1, 77, 5, 5};
    g().shellProc(6, v, std::int32_t(std::size(faces)), faces, nullptr, nullptr, nullptr);
    expectBox(box(), {0, 0, 0}, {4, 4, 0});
    reset();
    // The first vertex counts even when no face uses it.
    const std::int32_t tri[] = {3, 1, 2, 5};
    g().shellProc(6, v, 4, tri, nullptr, nullptr, nullptr);
    expectBox(box(), {0, 0, 0}, {4, 4, 7});
    reset();
    // The face list size 0x80000000 does not fit a signed 32-bit count, and the call must add
    // nothing rather than read the list with it.
    g().ttfPolyDrawProc(6, v, 0x80000000u, tri, nullptr, nullptr);
    // getExtents needs an object it can write to. The temporary box lives to the end of the
    // statement, and its content is not looked at.
    EXPECT_FALSE(accum->getExtents(*std::make_unique<WzGeExtents3d>()));
}

TEST_F(ExtAccumTest, MeshesCountVisibleEdgesOrFaces)
{
    // 2 x 3 vertices.
    const WzGePoint3d v[6] = {{0, 0, 0}, {1, 0, 0}, {2, 0, 5}, {0, 1, 0}, {1, 1, 0}, {2, 1, -5}};
    // Edges: row 0 (0-1, 1-2), row 1 (3-4, 4-5), column 0 (0-3), column 1
    // (1-4), column 2 (2-5): only the first two rows' left edges are visible.
    const std::uint8_t edgeVis[7] = {1, 0, 1, 0, 0, 0, 0};
    WzGiEdgeData edges;
    edges.setVisibility(edgeVis);
    context.view.mode = WzGsView::k2DOptimized;
    // The context is set again after each change of view mode, so the result does not depend on
    // whether the mode is read at this moment or later.
    accum->setDrawContext(&context);
    g().meshProc(2, 3, v, &edges, nullptr, nullptr);
    expectBox(box(), {0, 0, 0}, {1, 1, 0});
    // Shaded: faces decide; face 1 (columns 1-2) is visible.
    reset();
    const std::uint8_t faceVis[2] = {0, 1};
    WzGiFaceData faces;
    faces.setVisibility(faceVis);
    context.view.mode = WzGsView::kGouraudShaded;
    accum->setDrawContext(&context);
    // The edge data is still passed. Were the edges still deciding, vertex 0 would pull the lower
    // x to 0; face 1 alone gives vertices 1, 2, 4 and 5, hence x from 1 to 2 and z from -5 to 5.
    g().meshProc(2, 3, v, &edges, &faces, nullptr);
    expectBox(box(), {1, 0, -5}, {2, 1, 5});
}

TEST_F(ExtAccumTest, TextBoxesArePlacedAlongDirectionAndUp)
{
    // The fake context answers text measuring with boxMin and boxMax, and with measureStatus as
    // the result, so the tests choose what any string measures.
    auto& gi = static_cast<simplifier_test::FakeGiContext&>(context.giContext());
    gi.boxMin = {0, -0.5, 0};
    gi.boxMax = {4, 2, 0};
    WzGiTextStyle style;
    // The text runs along world y and its up is world -x. Text x from 0 to 4 becomes y from 0 to
    // 4, while text y of -0.5 and 2 becomes x of 10.5 and 8. The true argument after the length
    // must reach the measuring call as flag 4.
    g().textProc({10, 0, 0}, {0, 1, 0}, {-1, 0, 0}, u"Text", 4, true, &style, nullptr);
    EXPECT_EQ(gi.lastExtentsFlags, 4u);
    expectBox(box(), {8, 0, 0}, {10.5, 4, 0});
    // Thickness: the placed box is swept.
    reset();
    const WzGeVector3d thick(0, 0, 3);
    g().textProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, u"Text", 4, false, &style, &thick);
    expectBox(box(), {0, -0.5, 0}, {4, 2, 3});
    // A measured point adds nothing; a given box wins over measuring.
    reset();
    // Both corners are now (0, -0.5, 0), and the measuring succeeds, so the text counts as empty.
    gi.boxMax = gi.boxMin;
    g().textProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, u"", 0, false, &style, nullptr);
    WzGeExtents3d none;
    EXPECT_FALSE(accum->getExtents(none));
    const WzGePoint3d given[2] = {{0, 0, 0}, {2, 1, 0}};
    // The fake still measures a mere point here, so a valid box can come only from the given
    // corners: (0, 0, 0) to (2, 1, 0), moved by the position (1, 1, 1).
    g().textProc2({1, 1, 1}, {1, 0, 0}, {0, 1, 0}, u"x", 1, false, &style, nullptr, given);
    expectBox(box(), {1, 1, 1}, {3, 2, 1});
}

// Text and shapes alike.
TEST_F(ExtAccumTest, TextWhoseGlyphsFailKeepsItsPlaceWhenNothingOfItMeasures)
{
    auto& gi = static_cast<simplifier_test::FakeGiContext&>(context.giContext());
    WzGiTextStyle style;
    // Direction (3, 4)/5 scaled by 2, up (-4, 3)/5 scaled by 2: the text-space
    // point (a, b) lands at position + a * direction + b * up.
    const WzGePoint3d at(7, -3, 2);
    // The lengths of both vectors act as scales. For example, text point (1, 1) lands at (7 + 1.2
    // - 1.6, -3 + 1.6 + 1.2, 2) = (6.6, -0.2, 2), and the extrusion of -4 lowers z from 2 to -2.
    const WzGeVector3d dir(1.2, 1.6, 0), up(-1.6, 1.2, 0), thick(0, 0, -4);
    // One case: what the measuring returns, the optional extrusion, and the outcome. When counts
    // is false the accumulator must stay empty, and lo and hi are not used.
    struct Row
    {
        const char* what;
        WzResult status;
        WzGePoint3d boxMin, boxMax;
        const WzGeVector3d* pExtrusion;
        bool counts;
        WzGePoint3d lo, hi;
    } rows[] = {
        // Nothing measured (the origin twice), as every failed glyph leaves it.
        {"failed, nothing measured", eKeyNotFound, {0, 0, 0}, {0, 0, 0}, nullptr, true, at, at},
        {"failed, nothing measured, thick", eInvalidIndex, {0, 0, 0}, {0, 0, 0}, &thick, true, {7, -3, -2}, at},
        // A point off the origin is placed like any box corner.
        {"failed, one point", eKeyNotFound, {1, 1, 0}, {1, 1, 0}, nullptr, true, {7.0 - 0.4, -3 + 2.8, 2},
         {7.0 - 0.4, -3 + 2.8, 2}},
        // What the good glyphs hold is the box, failure or not.
        {"failed, some measured", eKeyNotFound, {0, 0, 0}, {1, 0, 0}, nullptr, true, at, {8.2, -1.4, 2}},
        {"good, measured", eOk, {0, 0, 0}, {1, 0, 0}, nullptr, true, at, {8.2, -1.4, 2}},
        // Good text (or none) that measures nothing adds nothing.
        {"good, nothing measured", eOk, {0, 0, 0}, {0, 0, 0}, nullptr, false, {}, {}},
    };
    // Runs the same table through shapeProc and textProc, since both must treat a failed
    // measurement alike.
    for (const bool shape : {false, true})
    {
        for (const Row& row : rows)
        {
            SCOPED_TRACE(shape ? "shape" : "text");
            reset();
            gi.measureStatus = row.status;
            gi.boxMin = row.boxMin;
            gi.boxMax = row.boxMax;
            if (shape)
                g().shapeProc(at, dir, up, 65, &style, row.pExtrusion);
            else
                g().textProc(at, dir, up, u"AB", 2, false, &style, row.pExtrusion);
            WzGeExtents3d e;
            // A mismatch ends the whole test, because the box would mean nothing when getExtents
            // disagrees with the table. The row's name is streamed here, as the trace that carries
            // it is opened only further down.
            ASSERT_EQ(accum->getExtents(e), row.counts) << row.what;
            if (row.counts)
            {
                SCOPED_TRACE(row.what);
                expectBox(e, row.lo, row.hi);
            }
        }
    }
    // A place that is not finite still never enters the box.
    reset();
    // A failed measurement of nothing would keep a finite position, as the first row shows. With
    // NaN in the position that same path must add nothing.
    gi.measureStatus = eKeyNotFound;
    gi.boxMin = gi.boxMax = WzGePoint3d(0, 0, 0);
    g().textProc({std::numeric_limits<double>::quiet_NaN(), 0, 0}, dir, up, u"AB", 2, false, &style, nullptr);
    g().shapeProc({std::numeric_limits<double>::quiet_NaN(), 0, 0}, dir, up, 65, &style, nullptr);
    WzGeExtents3d none;
    EXPECT_FALSE(accum->getExtents(none));
    gi.measureStatus = eOk;
}

TEST_F(ExtAccumTest, NonFinitePointsNeverEnterTheBox)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the first point is finite. The other two each have one bad coordinate and must not
    // enter the box.
    const WzGePoint3d pts[3] = {{1, 2, 3}, {inf, 0, 0}, {0, nan, 0}};
    g().polylineProc(3, pts, nullptr, nullptr, -1);
    g().circleProc({nan, 0, 0}, 1.0, {0, 0, 1}, nullptr);
    g().circleProc({0, 0, 0}, inf, {0, 0, 1}, nullptr);
    g().circArcProc({0, 0, 0}, 1.0, {0, 0, 1}, {1, 0, 0}, nan, 0, nullptr);
    const WzGeVector3d badSweep(nan, 0, 0);
    g().polygonProc(1, pts, nullptr, &badSweep);
    g().extentsProc(WzGeExtents3d({-inf, 0, 0}, {inf, 0, 0}), true);
    g().rowOfDotsProc(3, {0, 0, 0}, {inf, 0, 0});
    // The box spans the finite vertex (1, 2, 3) and the origin, where the row of dots starts. Any
    // infinity or NaN that slipped in would spoil at least one of the six comparisons.
    expectBox(box(), {0, 0, 0}, {1, 2, 3});
}

TEST_F(ExtAccumTest, NurbsAreSampledAtTheDeviation)
{
    WzArray<double> values;
    // All five deviations are equal, so the test does not depend on which entry is used for
    // curves.
    for (int i = 0; i < 5; ++i) values.append(0.01);
    accum->setDeviationValues(values);
    WzArray<WzGePoint3d> cps;
    for (const WzGePoint3d& p : {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 0), WzGePoint3d(3, 2, 0), WzGePoint3d(4, 0, 0)})
        cps.append(p);
    WzGeNurbCurve3d curve(3, cubicKnots(), cps, WzArray<double>(), false);
    g().nurbsProc(curve);
    const WzGeExtents3d b = box();
    // The cubic's top is 1.5 at t = 0.5.
    EXPECT_NEAR(b.maxPoint().y, 1.5, 0.01);
    EXPECT_LE(b.maxPoint().y, 1.5 + 1e-12);
    EXPECT_NEAR(b.maxPoint().x, 4.0, 1e-12);
}

// A curve measured into a box it may not widen gives what measuring it
// alone and joining the two boxes gives, to the bit: the hull of its
// control points inside the box spares its sampling only where the curve
// cannot leave it (a control point on the edge or outside sends it to the
// sampling, which finds whether the curve leaves the box).
TEST_F(ExtAccumTest, NurbsInsideTheBoxLeaveItAsMeasuringThemWould)
{
    WzArray<double> values;
    for (int i = 0; i < 5; ++i) values.append(0.01);
    accum->setDeviationValues(values);
    const auto points = [](std::initializer_list<WzGePoint3d> list) {
        WzArray<WzGePoint3d> a;
        for (const WzGePoint3d& p : list) a.append(p);
        return a;
    };
    const auto weights = [](std::initializer_list<double> list) {
        WzArray<double> a;
        for (double w : list) a.append(w);
        return a;
    };
    // Compares with == and no tolerance, because taking the shortcut must not change even the last
    // digit.
    const auto sameBox = [](const WzGeExtents3d& a, const WzGeExtents3d& b) {
        const WzGePoint3d &a0 = a.minPoint(), &a1 = a.maxPoint(), &b0 = b.minPoint(), &b1 = b.maxPoint();
        return a0.x == b0.x && a0.y == b0.y && a0.z == b0.z && a1.x == b1.x && a1.y == b1.y && a1.z == b1.z;
    };
    WzArray<double> quadratic;
    for (double v : {0, 0, 0, 1, 1, 1}) quadratic.append(v);
    // A curve, the box it is measured into, and whether that box is expected to end up larger.
    struct Case
    {
        const char* name;
        WzGeNurbCurve3d curve;
        WzGeExtents3d box;
        bool widens;
    };
    // Tops to check by hand: with control heights 0.5, 2.5, 2.5, 0.5 the curve peaks at (0.5 + 7.5
    // + 7.5 + 0.5) / 8 = 2, just touching the box's top of 2, so nothing widens. With 0.5, 4, 4,
    // 0.5 it peaks at 25 / 8 = 3.125 and leaves the box.
    const Case cases[] = {
        {"well inside, tilted", WzGeNurbCurve3d(3, cubicKnots(), points({{0.3, 0.1, 0.7}, {1.2, 2.1, -0.4}, {2.9, 1.7, 0.2}, {3.6, 0.4, 0.9}}), WzArray<double>(), false),
         WzGeExtents3d({-1, -1, -1}, {5, 3, 2}), false},
        {"flat in a flat box", WzGeNurbCurve3d(3, cubicKnots(), points({{0.3, 0.1, 0}, {1.2, 2.1, 0}, {2.9, 1.7, 0}, {3.6, 0.4, 0}}), WzArray<double>(), false),
         WzGeExtents3d({-1, -1, 0}, {5, 3, 0}), false},
        {"a control point on the edge", WzGeNurbCurve3d(3, cubicKnots(), points({{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}}), WzArray<double>(), false),
         WzGeExtents3d({-1, -1, -1}, {4, 3, 1}), false},
        {"a rational quarter circle", WzGeNurbCurve3d(2, WzGeKnotVector(quadratic), points({{1, 0, 0}, {1, 1, 0}, {0, 1, 0}}), weights({1, std::sqrt(0.5), 1}), false),
         WzGeExtents3d({-1, -1, -1}, {2, 2, 1}), false},
        {"a control point outside, the curve inside", WzGeNurbCurve3d(3, cubicKnots(), points({{0.5, 0.5, 0}, {1, 2.5, 0}, {3, 2.5, 0}, {3.5, 0.5, 0}}), WzArray<double>(), false),
         WzGeExtents3d({-1, -1, -1}, {5, 2, 1}), false},
        {"a control point outside, the curve leaving", WzGeNurbCurve3d(3, cubicKnots(), points({{0.5, 0.5, 0}, {1, 4, 0}, {3, 4, 0}, {3.5, 0.5, 0}}), WzArray<double>(), false),
         WzGeExtents3d({-1, -1, -1}, {5, 2, 1}), true},
        {"far outside", WzGeNurbCurve3d(3, cubicKnots(), points({{10, 0, 0}, {11, 2, 0}, {13, 2, 0}, {14, 0, 0}}), WzArray<double>(), false),
         WzGeExtents3d({-1, -1, -1}, {5, 3, 1}), true},
        // A box of samples lying wholly beyond 1e20 on an axis reaches back to
        // 1e20 there: a box that does not is widened even by a curve inside it.
        {"inside a box beyond 1e20", WzGeNurbCurve3d(3, cubicKnots(), points({{3e20, 0.1, 0}, {4e20, 2, 0}, {5e20, 2, 0}, {6e20, 0.1, 0}}), WzArray<double>(), false),
         WzGeExtents3d({2e20, -1e21, 0}, {8e20, 1e21, 0}), true},
        {"inside a box below -1e20", WzGeNurbCurve3d(3, cubicKnots(), points({{-3e20, 0.1, 0}, {-4e20, 2, 0}, {-5e20, 2, 0}, {-6e20, 0.1, 0}}), WzArray<double>(), false),
         WzGeExtents3d({-8e20, -1e21, 0}, {-2e20, 1e21, 0}), true},
        {"inside a box reaching past 1e20", WzGeNurbCurve3d(3, cubicKnots(), points({{3e20, 0.1, 0}, {4e20, 2, 0}, {5e20, 2, 0}, {6e20, 0.1, 0}}), WzArray<double>(), false),
         WzGeExtents3d({0, -1e21, 0}, {8e20, 1e21, 0}), false},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        // First the reference: the curve measured into an empty accumulator, then joined with the
        // case's box outside it.
        reset();
        g().nurbsProc(k.curve);
        WzGeExtents3d expected = box();
        expected.addExtents(k.box);
        reset();
        // Then the same in the order under test, with the box already present when the curve
        // arrives.
        accum->addExtents(k.box);
        g().nurbsProc(k.curve);
        const WzGeExtents3d got = box();
        EXPECT_TRUE(sameBox(got, expected));
        // Keeps the table honest: without it, a case meant to widen the box could pass while
        // changing nothing.
        EXPECT_EQ(!sameBox(got, k.box), k.widens);
    }
}

// --- the embranchment -------------------------------------------------------------------

class EmbranchmentTest : public GiModuleTest
{
};

TEST_F(EmbranchmentTest, SourcesFeedWhateverDestinationIsReal)
{
    WzGiConveyorEmbranchmentPtr node = createInstance<WzGiConveyorEmbranchment>();
    ASSERT_TRUE(node);
    auto* pImpl = static_cast<WzGiConveyorEmbranchmentImpl*>(node.get());
    WzGiConveyorEntryPoint entry;
    RecordingSink main, second;
    node->input().addSource(entry);
    node->output().setDestination(main);
    // With a single real destination the source is linked straight to it, and the node takes no
    // part in the calls.
    EXPECT_EQ(&entry.destination(), &main);
    node->secondOutput().setDestination(second);
    // With two destinations the source must feed the node itself, which passes each call on to
    // both.
    EXPECT_EQ(&entry.destination(), static_cast<WzGiConveyorGeometry*>(pImpl));
    entry.geometry().circleProc({1, 2, 3}, 4, {0, 0, 1});
    ASSERT_EQ(main.calls.size(), 1u);
    ASSERT_EQ(second.calls.size(), 1u);
    EXPECT_EQ(second.last().op, "circle");
    // The void geometry counts as no destination, so only the second output is left and the source
    // is linked directly to it.
    node->output().setDestination(WzGiEmptyGeometry::kVoid());
    EXPECT_EQ(&entry.destination(), &second);
    // Unlinks the entry while both ends exist, since it is destroyed before the node that refers
    // to it.
    node->input().removeSource(entry);
}

TEST_F(EmbranchmentTest, TextIsMeasuredOnceAndNurbsTessellatedUnderTheFlag)
{
    WzGiConveyorEmbranchmentPtr node = createInstance<WzGiConveyorEmbranchment>();
    RecordingSink main, second;
    node->output().setDestination(main);
    node->secondOutput().setDestination(second);
    FakeConveyorContext context;
    node->setDrawContext(&context);
    auto& gi = static_cast<simplifier_test::FakeGiContext&>(context.giContext());
    auto* pGeometry = static_cast<WzGiConveyorEmbranchmentImpl*>(node.get());
    WzGiTextStyle style;
    // Text that measures as a single point must still reach both outputs.
    gi.boxMin = gi.boxMax = WzGePoint3d(0, 0, 0);
    pGeometry->textProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, u"a", 1, false, &style, nullptr);
    EXPECT_EQ(main.last().op, "text");
    EXPECT_EQ(second.last().op, "text");
    gi.boxMax = WzGePoint3d(3, 1, 0);
    // Records the far corner of the box that comes with each text, or (-1, -1, -1) when none
    // comes, so a missing box cannot be mistaken for the measured (3, 1, 0).
    struct BoxSink : RecordingSink
    {
        void textProc2(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&, const char16_t*, std::int32_t,
                       bool, const WzGiTextStyle*, const WzGeVector3d*, const WzGePoint3d* pBox) override
        {
            boxes.push_back(pBox ? pBox[1] : WzGePoint3d(-1, -1, -1));
        }
        std::vector<WzGePoint3d> boxes;
    } boxedMain, boxedSecond;
    node->output().setDestination(boxedMain);
    node->secondOutput().setDestination(boxedSecond);
    pGeometry->textProc({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, u"ab", 2, false, &style, nullptr);
    ASSERT_EQ(boxedMain.boxes.size(), 1u);
    ASSERT_EQ(boxedSecond.boxes.size(), 1u);
    EXPECT_EQ(boxedSecond.boxes[0].x, 3.0);

    node->output().setDestination(main);
    node->secondOutput().setDestination(second);
    WzArray<WzGePoint3d> cps;
    for (const WzGePoint3d& p : {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 0), WzGePoint3d(3, 2, 0), WzGePoint3d(4, 0, 0)})
        cps.append(p);
    const WzGeNurbCurve3d curve(3, cubicKnots(), cps, WzArray<double>(), false);
    WzArray<double> values;
    for (int i = 0; i < 5; ++i) values.append(0.05);
    node->setDeviationValues(values);
    pGeometry->nurbsProc(curve);
    EXPECT_EQ(main.last().op, "nurbs");
    EXPECT_EQ(second.last().op, "nurbs");
    // The flag is changed on the context already attached, without setting it again, and the next
    // curve must follow it. The same curve that went through whole above now arrives as a
    // polyline.
    context.flags = 0x20;
    main.clear();
    second.clear();
    pGeometry->nurbsProc(curve);
    ASSERT_FALSE(main.calls.empty());
    EXPECT_EQ(main.last().op, "polyline");
    // Equal numbers of calls and points show that both outputs receive the same tessellation.
    EXPECT_EQ(second.calls.size(), main.calls.size());
    EXPECT_EQ(second.last().points.size(), main.last().points.size());
    // The context is declared after the node and so is destroyed first; it has to be detached
    // before that.
    node->setDrawContext(nullptr);
}
}  // namespace ext_accum_test
