// Lightweight polyline: the data rules of insertion and reset, segment
// geometry against closed forms, parameters, lengths and area, transforms,
// reversal, explosion, DWG records of every flag combination and version
// form with hostile counts, DXF groups both ways, audit, and the pline view.

#include "CurveFixture.h"

#include <functional>
#include <thread>

#include "database/audit/WzDbAuditInfo.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "geometry/curves/WzGeCircArc2d.h"
#include "geometry/curves/WzGeCircArc3d.h"
#include "geometry/surfaces/WzGePlane.h"

namespace curve_test
{
// Fixture for the polyline tests. The vertices are one array, while bulges, widths and identifiers
// sit in side arrays that may be shorter or empty. A vertex beyond the end of a side array counts
// as straight, with the constant width and identifier 0. The tests build a polyline through the
// public calls and reach into the side arrays where they need a length or value those calls would
// not leave.
class PolylineTest : public CurveTest
{
protected:
    // Vertices are appended one by one, and the bulges then go to vertices 0, 1, 2 and so on. The
    // bulge list may be shorter than the point list: points {1,1} and {4,5} with the bulges {-0.3}
    // give one arc segment. The vertices must come first, because a bulge is set by the index of
    // an existing vertex.
    WzDbPolylinePtr polyline(std::initializer_list<WzGePoint2d> points, std::initializer_list<double> bulges = {},
                             bool closed = false)
    {
        WzDbPolylinePtr p = make<WzDbPolyline>();
        std::uint32_t i = 0;
        for (const WzGePoint2d& v : points) p->addVertexAt(i++, v);
        i = 0;
        for (double b : bulges) p->setBulgeAt(i++, b);
        p->setClosed(closed);
        return p;
    }
    // The cast is unchecked and relies on a WzDbPolyline carrying a WzDbPolylineImpl. Writes
    // through the result go past the setters, so no range check, padding or clamping happens.
    static WzDbPolylineImpl* implOf(const WzDbPolyline* p)
    {
        return static_cast<WzDbPolylineImpl*>(WzDbObjectImpl::getImpl(p));
    }
};

// Walks one polyline through growth, refused calls, a constant width and two resets. Each step
// starts from the state the previous one left, so the order of the blocks matters.
TEST_F(PolylineTest, InsertionKeepsTheArraysAsShortAsTheValuesAllow)
{
    WzDbPolylinePtr p = make<WzDbPolyline>();
    p->addVertexAt(0, WzGePoint2d(0.0, 0.0));
    p->addVertexAt(1, WzGePoint2d(1.0, 0.0));
    EXPECT_TRUE(implOf(p.get())->m_bulges.isEmpty());
    EXPECT_TRUE(implOf(p.get())->m_widths.isEmpty());
    p->addVertexAt(2, WzGePoint2d(2.0, 0.0), 0.5, 1.0, -3.0, 7);
    // The third vertex is the first with a bulge, so the array goes from empty to 3 entries.
    // Vertices 0 and 1 get padding zeros, since an entry is found by its vertex index.
    EXPECT_EQ(implOf(p.get())->m_bulges.length(), 3u);
    EXPECT_EQ(p->getBulgeAt(1), 0.0);
    double s = 0.0, e = 0.0;
    p->getWidthsAt(2, s, e);
    EXPECT_EQ(s, 1.0);
    EXPECT_EQ(e, 0.0);  // a negative width is raised to 0
    EXPECT_EQ(p->getVertexIdentifierAt(2), 7);
    // An insertion index may be at most the vertex count, which appends. With 3 vertices, 5 would
    // leave a gap.
    EXPECT_EQ(thrownCode([&] { p->addVertexAt(5, WzGePoint2d()); }), eInvalidIndex);
    EXPECT_EQ(thrownCode([&] { p->getBulgeAt(3); }), eInvalidIndex);
    // Unlike the negative vertex width above, which is raised to 0, a negative constant width is
    // refused.
    EXPECT_EQ(thrownCode([&] { p->setConstantWidth(-1.0); }), eInvalidInput);
    p->setConstantWidth(0.5);
    // Setting a constant width drops the widths per vertex, otherwise the old entry of vertex 2
    // would go on hiding the new value.
    EXPECT_TRUE(implOf(p.get())->m_widths.isEmpty());
    p->getWidthsAt(0, s, e);
    EXPECT_EQ(s, 0.5);
    p->setClosed(true);
    // With true, the first two vertices and their bulges stay, but the closed flag is cleared all
    // the same.
    p->reset(true, 2);
    EXPECT_EQ(p->numVerts(), 2u);
    EXPECT_FALSE(p->isClosed());
    EXPECT_EQ(implOf(p.get())->m_bulges.length(), 2u);
    // With false everything goes, and the count of 9 creates no vertices.
    p->reset(false, 9);
    EXPECT_EQ(p->numVerts(), 0u);
}

// A parameter is the segment index plus the fraction along that segment. The closed square has 4
// segments of length 2, so parameters run from 0 to 4 and distances from 0 to 8.
TEST_F(PolylineTest, SquareParametersAndArea)
{
    WzDbPolylinePtr p = polyline({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, {}, true);
    double end = 0.0;
    ASSERT_EQ(p->getEndParam(end), eOk);
    EXPECT_EQ(end, 4.0);
    WzGePoint3d at;
    // The end parameter of a closed polyline is the end of the closing segment, which is vertex 0
    // again. It must be accepted although no segment 4 exists.
    ASSERT_EQ(p->getPointAtParam(4.0, at), eOk);
    EXPECT_EQ(at, WzGePoint3d(0.0, 0.0, 0.0));
    // 2.25 is a quarter of the way along segment 2, from (2,2) to (0,2), so x = 2 - 0.25 * 2 =
    // 1.5.
    ASSERT_EQ(p->getPointAtParam(2.25, at), eOk);
    EXPECT_TRUE(near3(at, WzGePoint3d(1.5, 2.0, 0.0)));
    double area = 0.0;
    ASSERT_EQ(p->getArea(area), eOk);
    EXPECT_DOUBLE_EQ(area, 4.0);
    double d = 0.0;
    ASSERT_EQ(p->getDistAtParam(3.5, d), eOk);
    EXPECT_DOUBLE_EQ(d, 7.0);
    double t = 0.0;
    ASSERT_EQ(p->getParamAtDist(8.0, t), eOk);
    EXPECT_EQ(t, 4.0);
    EXPECT_EQ(p->getParamAtDist(8.001, t), eInvalidInput);
    EXPECT_EQ(p->getPointAtParam(4.001, at), eInvalidInput);
    // The point lies on segment 1, from (2,0) to (2,2), at 1.5 / 2 = 0.75 of its length, which
    // gives 1 + 0.75.
    ASSERT_EQ(p->getParamAtPoint(WzGePoint3d(2.0, 1.5, 0.0), t), eOk);
    EXPECT_NEAR(t, 1.75, 1e-12);
    // Opening the polyline takes away the closing segment, so the 4 vertices leave 3 segments and
    // the end parameter drops to 3.
    p->setClosed(false);
    ASSERT_EQ(p->getEndParam(end), eOk);
    EXPECT_EQ(end, 3.0);
    // A NaN parameter is refused before it becomes a segment index.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(p->getPointAtParam(nan, at), eInvalidInput);
    EXPECT_EQ(p->getDistAtParam(nan, d), eInvalidInput);
    WzGeVector3d v;
    EXPECT_EQ(p->getFirstDeriv(nan, v), eInvalidInput);
    EXPECT_EQ(p->getParamAtDist(nan, t), eInvalidInput);
}

TEST_F(PolylineTest, BulgeSegmentsAreArcsOnTheRightSide)
{
    // Bulge 1 from (0,0) to (2,0): a counter-clockwise half circle below.
    WzDbPolylinePtr p = polyline({{0, 0}, {2, 0}}, {1.0, 1.0}, true);
    // The bulge is the tangent of a quarter of the sweep, so 1 means 4 * atan(1) = pi. The chord
    // is 2 long, which puts the centre at (1,0) with radius 1. Halfway along, the arc is at its
    // lowest point, (1,-1).
    WzGePoint3d at;
    ASSERT_EQ(p->getPointAtParam(0.5, at), eOk);
    EXPECT_TRUE(near3(at, WzGePoint3d(1.0, -1.0, 0.0), 1e-12));
    double area = 0.0;
    ASSERT_EQ(p->getArea(area), eOk);
    // The closing segment has bulge 1 as well and runs back above the chord. Both halves make a
    // unit circle of area pi and length 2 pi. The chord polygon alone has no area, so the whole
    // result comes from the arc parts.
    EXPECT_NEAR(area, kPi, 1e-12);
    double length = 0.0;
    ASSERT_EQ(p->getDistAtParam(2.0, length), eOk);
    EXPECT_NEAR(length, 2.0 * kPi, 1e-12);
    WzGeVector3d d1;
    ASSERT_EQ(p->getFirstDeriv(0.5, d1), eOk);
    // The tangent has length 1, although half a parameter step covers an angle of pi / 2. The
    // derivative is therefore not taken by the polyline parameter, which would give length pi.
    EXPECT_TRUE(near3(d1, WzGeVector3d(1.0, 0.0, 0.0), 1e-12));
    ASSERT_EQ(p->getSecondDeriv(0.5, d1), eOk);
    // At the lowest point the second derivative points straight up to the centre, with length 1
    // for radius 1.
    EXPECT_TRUE(near3(d1, WzGeVector3d(0.0, 1.0, 0.0), 1e-12));
    // An arbitrary bulge: the arc through both ends with sweep 4 atan(b).
    WzDbPolylinePtr q = polyline({{1, 1}, {4, 5}}, {-0.3});
    WzGeCircArc3d arc;
    q->getArcSegAt(0, arc);
    // The radius is chord * (1 + b * b) / (4 * |b|). The chord from (1,1) to (4,5) is 5, so this
    // is 5 * 1.09 / 1.2, about 4.54. The sign of the bulge only chooses the side of the chord.
    EXPECT_NEAR(arc.radius(), 5.0 * (1.0 + 0.09) / 1.2, 1e-12);
    for (double f : {0.0, 0.3, 1.0})
    {
        ASSERT_EQ(q->getPointAtParam(f, at), eOk);
        EXPECT_NEAR(at.distanceTo(arc.center()), arc.radius(), 1e-12);
    }
    ASSERT_EQ(q->getPointAtParam(1.0, at), eOk);
    EXPECT_TRUE(near3(at, WzGePoint3d(4.0, 5.0, 0.0), 1e-12));
    double t = 0.0;
    ASSERT_EQ(q->getPointAtParam(0.4, at), eOk);
    ASSERT_EQ(q->getParamAtPoint(at, t), eOk);
    // Going from parameter to point and back passes through trigonometric functions in both
    // directions, so the tolerance is wider than for the points themselves.
    EXPECT_NEAR(t, 0.4, 1e-9);
}

// A bulge segment's arc in space is the same whatever the thread asked
// before: a chord of no length (the error handler returning) leaves a new
// arc's state, not the last segment's.
TEST_F(PolylineTest, ArcSegmentsInSpaceDoNotCarryTheSegmentAskedBefore)
{
    // Swaps the process-wide geometry error handler for one that returns, so that the call on the
    // chord without length comes back here. The destructor restores the old handler on each way
    // out, including an early return from a failed assertion.
    struct Returning
    {
        // Member initialisers run before the constructor body, so this holds the handler in force
        // before the swap.
        WzGeSettings::ErrorHandler previous = WzGeSettings::errorHandler;
        Returning() { WzGeSettings::errorHandler = [](WzResult) {}; }
        ~Returning() { WzGeSettings::errorHandler = previous; }
    } returning;
    // Segment 1 runs from (4,5) to (4,5) and has no chord. The bulge 1e-3 makes segment 3 nearly
    // straight, with a radius of about 9.66 / 0.004 = 2414.
    WzDbPolylinePtr p = polyline({{1, 1}, {4, 5}, {4, 5}, {-2, 0.5}, {7, -3}}, {-0.3, 0.7, 2.5, 1e-3});
    p->setElevation(-2.5);
    p->setNormal(WzGeVector3d(0.2, -0.6, 0.77));
    struct Arc
    {
        WzGePoint3d center;
        WzGeVector3d normal, refVec;
        double radius, startAngle, endAngle;
    };
    // Each call uses a new arc object and copies its numbers out, so anything carried over from an
    // earlier query can only come from inside getArcSegAt.
    auto arcAt = [&](std::uint32_t i) {
        WzGeCircArc3d arc;
        p->getArcSegAt(i, arc);
        return Arc{arc.center(), arc.normal(), arc.refVec(), arc.radius(), arc.startAng(), arc.endAng()};
    };
    // The comparison is exact, without a tolerance: the same segment must give the same numbers
    // whichever query ran before. A NaN on either side fails too, since it never equals itself.
    auto expectSame = [](const Arc& a, const Arc& b) {
        const double ax[] = {a.center.x, a.center.y, a.center.z, a.normal.x, a.normal.y, a.normal.z,
                             a.refVec.x, a.refVec.y, a.refVec.z};
        const double bx[] = {b.center.x, b.center.y, b.center.z, b.normal.x, b.normal.y, b.normal.z,
                             b.refVec.x, b.refVec.y, b.refVec.z};
        for (int k = 0; k < 9; ++k)
            EXPECT_EQ(ax[k], bx[k]) << "component " << k;
        EXPECT_EQ(a.radius, b.radius);
        EXPECT_EQ(a.startAngle, b.startAngle);
        EXPECT_EQ(a.endAngle, b.endAngle);
    };
    for (std::uint32_t i = 0; i < 4; ++i)
    {
        // Alone on a thread of its own, then after each other segment here.
        Arc alone{};
        // A new thread begins with fresh thread-local objects, so this answer cannot depend on
        // earlier queries. Joining at once means nothing runs in parallel, and the result is
        // complete before it is read.
        std::thread([&] { alone = arcAt(i); }).join();
        for (std::uint32_t before = 0; before < 4; ++before)
        {
            SCOPED_TRACE(testing::Message() << "segment " << i << " after " << before);
            // The result is dropped on purpose, as the call only leaves its traces on this thread.
            // The 16 pairs include a segment after itself and each segment after the one without a
            // chord.
            arcAt(before);
            expectSame(arcAt(i), alone);
        }
    }
    // The segments with a chord are the arcs through their ends.
    for (std::uint32_t i : {0u, 2u, 3u})
    {
        WzGePoint3d s, e;
        p->getPointAt(i, s);
        p->getPointAt(i + 1, e);
        const Arc a = arcAt(i);
        // The tolerance scales with the radius, because an absolute 1e-12 is finer than a double
        // can resolve at the radius of about 2414 in segment 3.
        EXPECT_NEAR(s.distanceTo(a.center), a.radius, 1e-12 * a.radius);
        EXPECT_NEAR(e.distanceTo(a.center), a.radius, 1e-12 * a.radius);
    }
}

TEST_F(PolylineTest, ElevationAndNormalPlaceTheVertices)
{
    WzDbPolylinePtr p = polyline({{1, 2}, {3, 2}});
    p->setElevation(5.0);
    p->setNormal(WzGeVector3d(1.0, 1.0, 1.0));
    WzGePoint3d at;
    p->getPointAt(0, at);
    // The matrix is built from the normal read back from the polyline. The stored points are plane
    // coordinates with the elevation as third coordinate, so vertex 0 is (1,2,5) before this
    // matrix takes it to world space.
    const WzGeMatrix3d ecs = WzGeMatrix3d::planeToWorld(p->normal());
    EXPECT_TRUE(near3(at, WzGePoint3d(1.0, 2.0, 5.0).transformBy(ecs), 1e-12));
    // The distance from the origin along the normal equals the elevation only for a unit normal,
    // so this also shows that (1,1,1) was normalised when set. Kept as given, it would yield 5 *
    // sqrt(3).
    EXPECT_NEAR((at - WzGePoint3d::kOrigin).dotProduct(p->normal()), 5.0, 1e-12);
    WzGePlane plane;
    int planarity = 0;
    // Two points span only a line, so the plane has to come from the stored normal and elevation.
    ASSERT_EQ(p->getPlane(plane, planarity), eOk);
    EXPECT_EQ(planarity, 1);
}

// The transforms pile up on the same polyline, so each expected value includes the steps before
// it.
TEST_F(PolylineTest, TransformsMirrorsAndScales)
{
    WzDbPolylinePtr p = polyline({{0, 0}, {2, 0}, {2, 2}}, {0.5, -0.25});
    p->setConstantWidth(1.0);
    WzGeMatrix3d mirror;
    // Only one entry is changed, as a default matrix is the identity. Flipping x turns
    // counter-clockwise arcs into clockwise ones, and so each bulge must change its sign.
    mirror(0, 0) = -1.0;
    ASSERT_EQ(p->transformBy(mirror), eOk);
    EXPECT_EQ(p->getBulgeAt(0), -0.5);
    EXPECT_EQ(p->getBulgeAt(1), 0.25);
    WzGePoint3d at;
    p->getPointAt(1, at);
    EXPECT_TRUE(near3(at, WzGePoint3d(-2.0, 0.0, 0.0), 1e-12));
    WzGeMatrix3d scale;
    scale.setToScaling(3.0);
    ASSERT_EQ(p->transformBy(scale), eOk);
    EXPECT_DOUBLE_EQ(p->constantWidth(), 3.0);
    WzGeMatrix3d stretch;
    stretch(1, 1) = 2.0;
    // Doubling y alone would turn arcs into ellipses, which a bulge cannot express, so the call is
    // refused.
    EXPECT_EQ(p->transformBy(stretch), eCannotTransformByNonUniformScaling);
    p->getPointAt(2, at);
    // Vertex 2 went from (2,2) to (-2,2) by the mirror and to (-6,6) by the scaling. The refused
    // stretch must not have doubled y to 12.
    EXPECT_TRUE(near3(at, WzGePoint3d(-6.0, 6.0, 0.0), 1e-12));
    // Lifted out of the plane: the elevation follows.
    ASSERT_EQ(p->transformBy(WzGeMatrix3d::translation(WzGeVector3d(0.0, 0.0, 4.0))), eOk);
    // The value is 4 and not -4, which also shows that the normal still points along +Z after the
    // mirror.
    EXPECT_DOUBLE_EQ(p->elevation(), 4.0);
}

// With 3 vertices, segment i becomes segment 1 - i. Each bulge moves with its segment and changes
// sign, because the arc is now run through from its other end.
TEST_F(PolylineTest, ReverseNegatesAndSwaps)
{
    WzDbPolylinePtr p = polyline({{0, 0}, {1, 0}, {1, 1}}, {0.5, -0.2});
    p->addVertexAt(3, WzGePoint2d(0.0, 1.0));
    p->removeVertexAt(3);
    // The widths array was empty, so this entry belongs to vertex 0 and the array stays shorter
    // than the vertices. Reversal has to place it by segment, not by its position in the short
    // array.
    implOf(p.get())->m_widths.append(WzDbPolylineWidths{1.0, 2.0});
    ASSERT_EQ(p->reverseCurve(), eOk);
    EXPECT_EQ(p->getBulgeAt(0), 0.2);
    EXPECT_EQ(p->getBulgeAt(1), -0.5);
    WzGePoint2d first;
    p->getPointAt(0, first);
    EXPECT_EQ(first.x, 1.0);
    EXPECT_EQ(first.y, 1.0);
    double s = 0.0, e = 0.0;
    // Old segment 0 is now segment 1, and its widths 1 to 2 read 2 to 1, as the taper is met from
    // the other side.
    p->getWidthsAt(1, s, e);
    EXPECT_EQ(s, 2.0);
    EXPECT_EQ(e, 1.0);
}

TEST_F(PolylineTest, GeCurveAndExplosion)
{
    // Three equal points leave no segment with any length, so there is no curve to build.
    WzDbPolylinePtr same = polyline({{1, 1}, {1, 1}, {1, 1}});
    WzGeCurve3d* pCurve = nullptr;
    EXPECT_EQ(same->getGeCurve(pCurve), eDegenerateGeometry);
    WzDbPolylinePtr p = polyline({{0, 0}, {2, 0}, {2, 2}}, {0.0, 1.0}, true);
    p->setThickness(0.5);
    ASSERT_EQ(p->getGeCurve(pCurve), eOk);
    // The curve comes back through a raw pointer that the caller has to free, and the smart
    // pointer does so even if an assertion below ends the test early.
    std::unique_ptr<WzGeCurve3d> owned(pCurve);
    // A line of length 2, a half circle of radius 1 over the chord from (2,0) to (2,2), and the
    // closing line back to the origin of length sqrt(8).
    EXPECT_NEAR(pCurve->length(), 2.0 + kPi + std::sqrt(8.0), 1e-9);
    WzArray<WzRxObjectPtr> pieces;
    ASSERT_EQ(p->explode(pieces), eOk);
    // The closing segment counts as a piece too. The pieces come in segment order, so index 1 is
    // the arc and index 2 the closing line.
    ASSERT_EQ(pieces.length(), 3u);
    WzDbArcPtr pArc = tryCast<WzDbArc>(pieces[1].get());
    ASSERT_TRUE(pArc);
    EXPECT_NEAR(pArc->radius(), 1.0, 1e-12);
    EXPECT_EQ(pArc->thickness(), 0.5);
    WzGePoint3d s, e;
    pArc->getStartPoint(s);
    pArc->getEndPoint(e);
    EXPECT_TRUE(near3(s, WzGePoint3d(2.0, 0.0, 0.0), 1e-12));
    EXPECT_TRUE(near3(e, WzGePoint3d(2.0, 2.0, 0.0), 1e-12));
    EXPECT_TRUE(tryCast<WzDbLine>(pieces[2].get()));
}

// Flag combinations and version forms of the DWG record.
TEST_F(PolylineTest, DwgRecordsRoundTripInEveryForm)
{
    WzDbPolylinePtr p = polyline({{0.5, 1.5}, {2.25, 1.5}, {2.25, -3.0}, {7.0, 8.0}}, {0.0, 0.4});
    p->setClosed(true);
    p->setPlinegen(true);
    p->setElevation(-2.0);
    p->setThickness(1.25);
    p->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
    // Only vertices 0 and 1 get identifiers, and only the first two have bulges set, so the
    // records have to cope with side arrays shorter than the vertex count.
    implOf(p.get())->m_vertexIds.append(11);
    implOf(p.get())->m_vertexIds.append(12);
    struct Case
    {
        WzDbFiler::Kind kind;
        int version;
        bool ids;
    } cases[] = {{WzDbFiler::FileFiler, 21, false}, {WzDbFiler::FileFiler, 23, false},
                 {WzDbFiler::FileFiler, 27, false}, {WzDbFiler::FileFiler, 29, true},
                 {WzDbFiler::FileFiler, 33, true},  {WzDbFiler::CopyFiler, 33, true}};
    // The pass with the constant width must come first, because setConstantWidth empties the
    // widths array. In the second pass vertex 0 has its own widths, and the other three fall back
    // to the 0.1 still held.
    for (bool widths : {false, true})
    {
        if (widths) implOf(p.get())->m_widths.append(WzDbPolylineWidths{0.25, 0.75});
        else p->setConstantWidth(0.1);
        for (const Case& c : cases)
        {
            WzDbPolylinePtr q = make<WzDbPolyline>();
            ASSERT_EQ(readDwg(q.get(), dwgBytes(p.get(), c.kind, c.version), c.kind, c.version), eOk) << c.version;
            ASSERT_EQ(q->numVerts(), 4u);
            for (std::uint32_t i = 0; i < 4; ++i)
            {
                WzGePoint2d a, b;
                p->getPointAt(i, a);
                q->getPointAt(i, b);
                // The coordinates must come back exactly. Each vertex after the first may be
                // stored relative to the one before, and that must not cost a single bit.
                EXPECT_TRUE(a.x == b.x && a.y == b.y) << c.version;
                EXPECT_EQ(q->getBulgeAt(i), p->getBulgeAt(i));
                double s0, e0, s1, e1;
                p->getWidthsAt(i, s0, e0);
                q->getWidthsAt(i, s1, e1);
                EXPECT_EQ(s0, s1);
                EXPECT_EQ(e0, e1);
            }
            EXPECT_EQ(q->getVertexIdentifierAt(1), c.ids ? 12 : 0) << c.version;
            EXPECT_TRUE(q->isClosed());
            EXPECT_TRUE(q->isPlinegen());
            EXPECT_EQ(q->elevation(), -2.0);
            EXPECT_EQ(q->thickness(), 1.25);
            EXPECT_TRUE(near3(q->normal(), WzGeVector3d(0.0, 0.6, 0.8), 1e-15));
        }
    }
}

TEST_F(PolylineTest, DwgFlagWordZeroAndIdentifiersOf2007)
{
    // The smallest record: a flag word, a vertex count and the vertices. With no flag set, no
    // optional field follows, and the reader must supply the defaults checked below.
    const WzUInt8Array plain = handMade(WzDbFiler::FileFiler, 23, [](KindDwgFiler& w) {
        w.writeInt16(0);
        w.writeInt32(2);
        w.writeRawDouble(1.0);
        w.writeRawDouble(2.0);
        // Each vertex after the first is coded against the previous one, x against x and y against
        // y. The equal y of 2.0 can therefore be stored as just the default.
        w.writeDoubleWithDefault(3.0, 1.0);
        w.writeDoubleWithDefault(2.0, 2.0);
    });
    WzDbPolylinePtr p = make<WzDbPolyline>();
    ASSERT_EQ(readDwg(p.get(), plain, WzDbFiler::FileFiler, 23), eOk);
    EXPECT_EQ(p->numVerts(), 2u);
    EXPECT_FALSE(p->isClosed());
    EXPECT_EQ(p->normal(), WzGeVector3d(0.0, 0.0, 1.0));
    EXPECT_EQ(p->elevation(), 0.0);
    EXPECT_FALSE(p->hasBulges());
    EXPECT_FALSE(p->hasWidth());
    // Version 27 with flag 0x400: no identifier count is read.
    const WzUInt8Array r2007 = handMade(WzDbFiler::FileFiler, 27, [](KindDwgFiler& w) {
        // If the reader expected an identifier count here, it would take the bits of the first
        // vertex for it, and all later fields would be shifted.
        w.writeInt16(0x400);
        w.writeInt32(1);
        w.writeRawDouble(4.0);
        w.writeRawDouble(5.0);
    });
    WzDbPolylinePtr q = make<WzDbPolyline>();
    ASSERT_EQ(readDwg(q.get(), r2007, WzDbFiler::FileFiler, 27), eOk);
    // A lone vertex is doubled after reading, so vertex 1 repeats (4,5).
    ASSERT_EQ(q->numVerts(), 2u);  // one read, one added by the file rule
    WzGePoint2d v;
    q->getPointAt(1, v);
    EXPECT_EQ(v.x, 4.0);
    EXPECT_EQ(q->getVertexIdentifierAt(0), 0);
}

TEST_F(PolylineTest, HostileDwgCountsAreImproperlyRead)
{
    // The counts cover the largest positive value, negative values, and 200 vertices, which is a
    // plausible number but far more than the four doubles in the record can hold. Flag 0x10
    // announces the bulge count.
    struct Case
    {
        std::int32_t vertices, bulges;
        std::uint16_t flags;
    } cases[] = {{std::int32_t(0x7FFFFFFF), 0, 0}, {-1, 0, 0}, {2, std::int32_t(1000000000), 0x10},
                 {2, -5, 0x10}, {200, 0, 0}};
    for (const Case& c : cases)
    {
        const WzUInt8Array bytes = handMade(WzDbFiler::FileFiler, 23, [&](KindDwgFiler& w) {
            w.writeInt16(std::int16_t(c.flags));
            w.writeInt32(c.vertices);
            if (c.flags & 0x10) w.writeInt32(c.bulges);
            for (int i = 0; i < 4; ++i) w.writeRawDouble(1.0);
        });
        WzDbPolylinePtr p = make<WzDbPolyline>();
        // The vertex placed beforehand makes a partial read visible: a reader that cleared or
        // filled the arrays before checking the counts would not leave exactly one vertex.
        p->addVertexAt(0, WzGePoint2d(9.0, 9.0));
        EXPECT_EQ(thrownCode([&] { readDwg(p.get(), bytes, WzDbFiler::FileFiler, 23); }), eObjectImproperlyRead)
            << c.vertices;
        EXPECT_EQ(p->numVerts(), 1u);  // nothing changed
    }
    // An absurd bulge reads as 0.
    const WzUInt8Array absurd = handMade(WzDbFiler::FileFiler, 23, [](KindDwgFiler& w) {
        w.writeInt16(0x10);
        w.writeInt32(2);
        w.writeInt32(1);
        w.writeRawDouble(0.0);
        w.writeRawDouble(0.0);
        w.writeDoubleWithDefault(1.0, 0.0);
        w.writeDoubleWithDefault(0.0, 0.0);
        // The number is finite and the record well formed, so the read succeeds, and only this
        // bulge is replaced by a straight segment.
        w.writeDouble(1e17);
    });
    WzDbPolylinePtr q = make<WzDbPolyline>();
    ASSERT_EQ(readDwg(q.get(), absurd, WzDbFiler::FileFiler, 23), eOk);
    EXPECT_EQ(q->getBulgeAt(0), 0.0);
}

TEST_F(PolylineTest, DxfGroupRules)
{
    const std::string head = "100\nAcDbEntity\n8\n0\n100\nAcDbPolyline\n";
    WzDbPolylinePtr one = make<WzDbPolyline>();
    // Group 90 is only a hint, and vertices come from the 10 and 20 groups. One vertex is doubled,
    // as in the DWG reader.
    ASSERT_EQ(readDxf(one.get(), head + "90\n1\n10\n3\n20\n4\n"), eOk);
    ASSERT_EQ(one->numVerts(), 2u);
    WzGePoint2d a, b;
    one->getPointAt(0, a);
    one->getPointAt(1, b);
    EXPECT_TRUE(a.x == 3.0 && a.y == 4.0 && b.x == 3.0 && b.y == 4.0);
    WzDbPolylinePtr none = make<WzDbPolyline>();
    ASSERT_EQ(readDxf(none.get(), head + "90\n0\n"), eOk);
    // A record with no vertex at all is filled up to two as well.
    ASSERT_EQ(none->numVerts(), 2u);
    // Only 40 for the first vertex; bulges for the first and third only; a
    // reserve hint far above what comes.
    WzDbPolylinePtr p = make<WzDbPolyline>();
    // A group 10 starts a vertex, and the 40, 41, 42 and 91 groups after it belong to that vertex.
    // Reserving storage for the two billion of group 90 would fail, so the hint must be limited.
    ASSERT_EQ(readDxf(p.get(), head + "90\n2000000000\n43\n0.5\n10\n0\n20\n0\n40\n3\n42\n0.25\n10\n1\n20\n0\n"
                                      "10\n2\n20\n0\n40\n4\n41\n5\n42\n-1\n91\n77\n"),
              eOk);
    ASSERT_EQ(p->numVerts(), 3u);
    double s = 0.0, e = 0.0;
    p->getWidthsAt(0, s, e);
    // Vertex 0 had a 40 but no 41. Half a pair is ignored, and the constant width 0.5 from group
    // 43 applies. Vertex 2 has both and keeps 4 and 5.
    EXPECT_EQ(s, 0.5);
    EXPECT_EQ(e, 0.5);
    p->getWidthsAt(2, s, e);
    EXPECT_EQ(s, 4.0);
    EXPECT_EQ(e, 5.0);
    // Vertex 1 has no group 42, and a zero is stored in its place so that the bulge of vertex 2
    // keeps index 2.
    EXPECT_EQ(implOf(p.get())->m_bulges.length(), 3u);
    EXPECT_EQ(p->getBulgeAt(1), 0.0);
    EXPECT_EQ(p->getBulgeAt(2), -1.0);
    EXPECT_EQ(p->getVertexIdentifierAt(2), 77);
    // No marker: nothing read and no vertices added.
    WzDbPolylinePtr bare = make<WzDbPolyline>();
    ASSERT_EQ(readDxf(bare.get(), "100\nAcDbEntity\n8\n0\n10\n1\n20\n2\n"), eOk);
    // Without the polyline's own marker the 10 and 20 groups are not taken, and the filling up to
    // two vertices does not happen either.
    EXPECT_EQ(bare->numVerts(), 0u);
}

TEST_F(PolylineTest, DxfWidthsWrittenPerVertexOrAsOne)
{
    WzDbPolylinePtr p = polyline({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}});
    // Three entries for five vertices: the last two have the constant width 0 instead. The widths
    // therefore differ along the polyline, and a single group 43 would be wrong.
    for (int i = 0; i < 3; ++i) implOf(p.get())->m_widths.append(WzDbPolylineWidths{2.0, 2.0});
    std::string out = writtenDxf(p.get());
    EXPECT_TRUE(groupValues(out, 43).empty());
    EXPECT_EQ(groupValues(out, 40).size(), 5u);
    EXPECT_EQ(groupValues(out, 41).size(), 5u);
    // Covering every vertex: one 43.
    implOf(p.get())->m_widths.append(WzDbPolylineWidths{2.0, 2.0});
    implOf(p.get())->m_widths.append(WzDbPolylineWidths{2.0, 2.0});
    out = writtenDxf(p.get());
    ASSERT_EQ(groupValues(out, 43).size(), 1u);
    EXPECT_TRUE(groupValues(out, 40).empty());
    // Read back, the widths are the same.
    WzDbPolylinePtr q = make<WzDbPolyline>();
    // The written text also holds groups that come before the polyline's marker. The text is cut
    // at the marker and a minimal head is put in front of it.
    const std::size_t at = out.find("AcDbPolyline");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(readDxf(q.get(), "100\nAcDbEntity\n8\n0\n100\n" + out.substr(at)), eOk);
    double s = 0.0, e = 0.0;
    q->getWidthsAt(4, s, e);
    EXPECT_EQ(s, 2.0);
    EXPECT_EQ(q->numVerts(), 5u);
}

TEST_F(PolylineTest, AuditCutsLongArrays)
{
    WzDbPolylinePtr p = polyline({{0, 0}});
    // These entries go straight into the array, giving two bulges for one vertex.
    implOf(p.get())->m_bulges.append(0.1);
    implOf(p.get())->m_bulges.append(0.2);
    WzDbAuditInfo audit;
    audit.setFixErrors(true);
    p->audit(&audit);
    // The missing vertex is added before the arrays are measured. In the opposite order the second
    // bulge would be cut and counted as another error.
    EXPECT_EQ(audit.errorCount(), 1);  // one vertex; the two bulges then fit the two vertices
    EXPECT_EQ(p->numVerts(), 2u);
    implOf(p.get())->m_widths.setLogicalLength(4);
    implOf(p.get())->m_vertexIds.setLogicalLength(3);
    WzDbAuditInfo second;
    second.setFixErrors(true);
    p->audit(&second);
    // Each overlong array counts as one error, however many entries are surplus: the widths lose
    // two and the identifiers one.
    EXPECT_EQ(second.errorCount(), 2);
    EXPECT_EQ(implOf(p.get())->m_widths.length(), 2u);
    EXPECT_EQ(implOf(p.get())->m_vertexIds.length(), 2u);
}

// The pline view answers from the polyline's data at each query.
class ViewCheckGeometry : public RecordingWorldGeometry
{
public:
    // The recorder of the base class runs first and notes the primitive. The answers of the view
    // are then copied into plain fields, where the test can compare them after the drawing call
    // has returned.
    void pline(const WzGiPolyline& view, std::uint32_t from, std::uint32_t count) override
    {
        RecordingWorldGeometry::pline(view, from, count);
        closed = view.isClosed();
        elevation = view.elevation();
        view.getWidthsAt(2, start, end);
        type = view.segType(1);
        // The source comes with a reference that the caller must give back. Only its address is
        // kept, for comparison, and it is not used as an object afterwards.
        WzGiDrawable* pSource = view.sourceDrawable();
        source = pSource;
        if (pSource) pSource->releaseReference();
    }
    // These starting values differ from the expected true, 3.0 and 0.75, so a view that was never
    // queried cannot pass.
    bool closed = false;
    double elevation = 0.0, start = 0.0, end = 0.0;
    std::int32_t type = -1;
    const void* source = nullptr;
};

TEST_F(PolylineTest, DrawsOnePlineWithTheFillModeOfTheDrawing)
{
    WzDbPolylinePtr p = polyline({{0, 0}, {1, 0}, {1, 1}}, {0.0, 0.5}, true);
    p->setElevation(3.0);
    p->setConstantWidth(0.75);
    // Replaces the geometry of the recording draw object with the checking one. geometry() is
    // const but hands out a changeable reference, hence the mutable member.
    struct Draw : RecordingWorldDraw
    {
        WzGiWorldGeometry& geometry() const override { return check; }
        mutable WzStaticRxObject<ViewCheckGeometry> check;
    };
    // Mode -1 stands for drawing without a database, while 0 and 1 are values of FILLMODE in the
    // database.
    for (int mode : {-1, 0, 1})
    {
        Draw wd;
        if (mode >= 0)
        {
            wd.ctx.pDb = m_pDb.get();
            m_pDb->impl()->m_FILLMODE = std::uint8_t(mode);
        }
        EXPECT_TRUE(p->worldDraw(&wd));
        // Only FILLMODE 0 gives 2. Without a database the polyline draws as it does with fill mode
        // 1.
        EXPECT_EQ(wd.traits.fill, mode == 0 ? 2 : 1);
        ASSERT_EQ(wd.check.prims.size(), 1u);
        EXPECT_EQ(wd.check.prims[0].plineVertices, 3u);
        EXPECT_TRUE(wd.check.closed);
        EXPECT_EQ(wd.check.elevation, 3.0);
        EXPECT_EQ(wd.check.start, 0.75);  // beyond the widths array: the constant width
        EXPECT_EQ(wd.check.type, WzGiPolyline::kArc);
        // The pointer is first converted to the base the view returns. With several base classes
        // that address can differ from the object's own, and plain void pointers are compared
        // without adjustment.
        EXPECT_EQ(wd.check.source, static_cast<const void*>(static_cast<WzGiDrawable*>(p.get())));
        // The fill plane is set twice, first to the polyline's normal for the drawing and then to
        // the zero vector, so the setting does not stay behind for what is drawn next.
        ASSERT_EQ(wd.traits.fillPlanes.size(), 2u);
        EXPECT_EQ(wd.traits.fillPlanes[0], WzGeVector3d(0.0, 0.0, 1.0));
        EXPECT_EQ(wd.traits.fillPlanes[1], WzGeVector3d(0.0, 0.0, 0.0));
    }
    RecordingViewportDraw vd;
    p->viewportDraw(&vd);
    // worldDraw returned true and drew it all, so nothing is left for the single viewports.
    EXPECT_TRUE(vd.geometry_.prims.empty());
}
} // namespace curve_test

namespace curve_test
{
TEST_F(PolylineTest, GeCurveRoundTripKeepsVerticesAndBulges)
{
    for (const WzGeVector3d& normal : {WzGeVector3d(0.0, 0.0, 1.0), WzGeVector3d(0.0, 0.0, -1.0),
                                       WzGeVector3d(0.3, -0.4, 0.5)})
    {
        WzDbPolylinePtr p = polyline({{0, 0}, {4, 0}, {4, 3}, {1, 5}}, {0.0, 0.5, -0.3});
        p->setNormal(normal);
        p->setElevation(2.5);
        WzGeCurve3d* pCurve = nullptr;
        ASSERT_EQ(p->getGeCurve(pCurve), eOk);
        std::unique_ptr<WzGeCurve3d> owned(pCurve);
        WzDbPolylinePtr q = make<WzDbPolyline>();
        // The curve holds only points in space, so the plane, the elevation and the bulges have to
        // be worked out again from its segments.
        ASSERT_EQ(q->setFromGeCurve(*pCurve), eOk);
        ASSERT_EQ(q->numVerts(), 4u);
        for (std::uint32_t i = 0; i < 4; ++i)
        {
            WzGePoint3d a, b;
            p->getPointAt(i, a);
            q->getPointAt(i, b);
            // World points are compared, not plane coordinates, because the rebuilt polyline may
            // describe the same plane with another normal and other axes.
            EXPECT_TRUE(near3(a, b, 1e-9)) << i;
        }
        // The same curve point by point.
        for (double t : {0.5, 1.5, 2.25})
        {
            WzGePoint3d a, b;
            ASSERT_EQ(p->getPointAtParam(t, a), eOk);
            ASSERT_EQ(q->getPointAtParam(t, b), eOk);
            EXPECT_TRUE(near3(a, b, 1e-9)) << t;
        }
    }
    WzDbPolylinePtr q = make<WzDbPolyline>();
    // A circle on its own is not accepted, even though a single bulge segment is an arc.
    EXPECT_EQ(q->setFromGeCurve(WzGeCircArc3d(WzGePoint3d(), WzGeVector3d(0.0, 0.0, 1.0), 1.0)), eWrongObjectType);
}

// Every field of a polyline through every filer kind: what each route carries
// comes back as it was (identifiers only from 2010 on), and the filer kinds
// that carry no polyline data file none of it.
TEST_F(PolylineTest, PolylineFieldsThroughEveryFilerKind)
{
    struct Case
    {
        FilerKindCase filing;
        bool ids;         // the identifiers are carried
        bool nothing;     // no polyline data is filed
    };
    // The version decides on the identifiers and not the kind of filer: the undo-kind stream at
    // version 21 loses them, while the copy-kind stream at 33 carries them. The id-kind stream is
    // the one that files no polyline data.
    const Case cases[] = {
        {{"R14 file stream", Route::kDwg, 21}, false, false},
        {{"2000 file stream", Route::kDwg, 23}, false, false},
        {{"2018 file stream", Route::kDwg, 33}, true, false},
        {{"copy-kind stream", Route::kDwg, 33, WzDbFiler::CopyFiler}, true, false},
        {{"undo-kind stream", Route::kDwg, 21, WzDbFiler::UndoFiler}, false, false},
        {{"id-kind stream", Route::kDwg, 33, WzDbFiler::IdFiler}, false, true},
        {{"copy filer", Route::kCopyFiler, 33}, true, false},
        {{"2000 DXF", Route::kAsciiDxf, 23}, false, false},
        {{"2018 DXF", Route::kAsciiDxf, 33}, true, false},
        {{"2018 binary DXF", Route::kBinaryDxf, 33}, true, false},
        {{"2018 groups", Route::kGroups, 33}, true, false},
        {{"2018 bag", Route::kGroups, 33, WzDbFiler::BagFiler}, true, false},
    };
    for (bool perVertex : {false, true})
    {
        // The source is built anew for each kind of width, so nothing of the constant width is
        // left in the pass with widths per vertex.
        WzDbPolylinePtr from = polyline({{0.5, 1.5}, {2.25, 1.5}, {2.25, -3.0}}, {0.0, 0.4, -0.25}, true);
        from->setPlinegen(true);
        from->setElevation(-2.0);
        from->setThickness(1.25);
        from->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
        // The 0 between two real identifiers must keep its place, or 13 would move to vertex 1.
        for (std::int32_t id : {11, 0, 13}) implOf(from.get())->m_vertexIds.append(id);
        if (perVertex)
            for (double w : {0.25, 0.5, 0.75}) implOf(from.get())->m_widths.append(WzDbPolylineWidths{w, w + 1.0});
        else
            from->setConstantWidth(0.1);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::string(c.filing.name) + (perVertex ? ", per-vertex widths" : ", constant width"));
            WzDbPolylinePtr to = make<WzDbPolyline>();
            ASSERT_EQ(fileThrough(from.get(), to.get(), c.filing), eOk);
            if (c.nothing)
            {
                // The target stays without vertices, so the filling up to two does not apply to
                // this kind either.
                EXPECT_EQ(to->numVerts(), 0u);
                continue;
            }
            ASSERT_EQ(to->numVerts(), 3u);
            for (std::uint32_t i = 0; i < 3; ++i)
            {
                WzGePoint2d a, b;
                from->getPointAt(i, a);
                to->getPointAt(i, b);
                EXPECT_TRUE(a.x == b.x && a.y == b.y) << i;
                EXPECT_EQ(to->getBulgeAt(i), from->getBulgeAt(i)) << i;
                double s0, e0, s1, e1;
                from->getWidthsAt(i, s0, e0);
                to->getWidthsAt(i, s1, e1);
                EXPECT_EQ(s1, s0) << i;
                EXPECT_EQ(e1, e0) << i;
                EXPECT_EQ(to->getVertexIdentifierAt(i), c.ids ? from->getVertexIdentifierAt(i) : 0) << i;
            }
            EXPECT_TRUE(to->isClosed());
            EXPECT_TRUE(to->isPlinegen());
            EXPECT_EQ(to->elevation(), -2.0);
            EXPECT_EQ(to->thickness(), 1.25);
            EXPECT_TRUE(near3(to->normal(), WzGeVector3d(0.0, 0.6, 0.8), 1e-15));
            // With widths per vertex the constant width is not compared. What each vertex reports
            // was already checked above.
            if (!perVertex)
            {
                EXPECT_EQ(to->constantWidth(), 0.1);
            }
        }
    }
}

// Undo and page records end with the values held: a damaged held part
// (counts beyond the record, negative counts, a zero normal) is refused with
// a clean error and never taken, no non-finite number is taken (this stream
// reads one as 0), and a record cut at any byte is refused too.
TEST_F(PolylineTest, DamagedHeldPartOfAnUndoRecordIsRefused)
{
    struct Case
    {
        const char* name;
        double constantWidth;
        WzGeVector3d normal;
        std::int32_t nBulges; // bulges written: at most 2
        enum
        {
            kTaken,
            kRefused,
            kNoNaN, // refused, or read without the non-finite number
        } outcome;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {"whole", 0.5, WzGeVector3d(0.0, 0.6, 0.8), 2, Case::kTaken},
        {"zero normal", 0.5, WzGeVector3d(0.0, 0.0, 0.0), 2, Case::kRefused},
        {"NaN normal", 0.5, WzGeVector3d(nan, 0.0, 1.0), 2, Case::kNoNaN},
        {"NaN constant width", nan, WzGeVector3d(0.0, 0.0, 1.0), 2, Case::kNoNaN},
        {"negative bulge count", 0.5, WzGeVector3d(0.0, 0.0, 1.0), -1, Case::kRefused},
        {"bulge count beyond the record", 0.5, WzGeVector3d(0.0, 0.0, 1.0), 0x7fffffff, Case::kRefused},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const WzUInt8Array bytes = handMade(WzDbFiler::UndoFiler, 33, [&](KindDwgFiler& w) {
            w.writeInt16(0);
            w.writeInt32(2);
            w.writeRawDouble(1.0);
            w.writeRawDouble(2.0);
            w.writeDoubleWithDefault(3.0, 1.0);
            w.writeDoubleWithDefault(2.0, 2.0);
            // The held part starts here. The flag word 0 announces neither width, elevation,
            // thickness nor normal, so any such value found after reading must come from these
            // fields.
            w.writeDouble(c.constantWidth);
            w.writeDouble(3e-11);
            w.writeDouble(-4e-11);
            w.writeVector3d(c.normal);
            // Two bulges follow whatever this count says, so for -1 and 0x7fffffff the reader has
            // to refuse the count itself.
            w.writeInt32(c.nBulges);
            w.writeDouble(0.25);
            w.writeDouble(-0.5);
            w.writeInt32(0);
        });
        WzDbPolylinePtr p = make<WzDbPolyline>();
        WzResult result = eOk;
        const WzResult thrown =
            thrownCode([&] { result = readDwg(p.get(), bytes, WzDbFiler::UndoFiler, 33); });
        // A refusal may arrive as an exception or as a returned code. An exception leaves the
        // result at eOk, so the thrown code goes first.
        const WzResult code = thrown != eOk ? thrown : result;
        if (c.outcome != Case::kTaken)
        {
            if (c.outcome == Case::kRefused)
            {
                EXPECT_NE(code, eOk);
            }
            // Whether the record was refused or read without the bad number, the polyline must be
            // left with a finite normal of some length and a finite width.
            const WzGeVector3d n = p->normal();
            EXPECT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
            EXPECT_FALSE(n.isZeroLength());
            EXPECT_TRUE(std::isfinite(p->constantWidth()));
            continue;
        }
        ASSERT_EQ(code, eOk);
        ASSERT_EQ(p->numVerts(), 2u);
        EXPECT_EQ(p->constantWidth(), 0.5);
        // The flag word alone would give 0 here, as in the plain record of version 23, so the tiny
        // value proves that the held part was applied.
        EXPECT_EQ(p->elevation(), 3e-11);
        EXPECT_EQ(p->thickness(), -4e-11);
        EXPECT_EQ(p->normal(), WzGeVector3d(0.0, 0.6, 0.8));
        EXPECT_EQ(p->getBulgeAt(1), -0.5);
        // Cut at every byte: refused each time.
        for (WzUInt8Array::size_type cut = 0; cut + 1 < bytes.length(); ++cut)
        {
            WzUInt8Array shorter;
            for (WzUInt8Array::size_type i = 0; i < cut; ++i) shorter.append(bytes[i]);
            WzDbPolylinePtr q = make<WzDbPolyline>();
            WzResult cutResult = eOk;
            const WzResult cutThrown =
                thrownCode([&] { cutResult = readDwg(q.get(), shorter, WzDbFiler::UndoFiler, 33); });
            EXPECT_NE(cutThrown != eOk ? cutThrown : cutResult, eOk) << cut;
        }
    }
}

// An undo record read back over a changed polyline gives the file and DXF
// forms of before the change, for no vertex, one, and a hundred thousand,
// with a constant width beside widths per vertex, bulges at the largest the
// file keeps and beyond, a tilted normal and a tiny elevation.
TEST_F(PolylineTest, UndoRecordsOfEverySizeGiveBackTheFileForm)
{
    for (std::uint32_t n : {0u, 1u, 100000u})
    {
        SCOPED_TRACE(n);
        WzDbPolylinePtr p = make<WzDbPolyline>();
        for (std::uint32_t i = 0; i < n; ++i) p->addVertexAt(i, WzGePoint2d(0.1 * i, (i % 7) * 0.3));
        implOf(p.get())->m_widths.setLogicalLength(n / 2);
        for (std::uint32_t i = 0; i < n / 2; ++i)
            implOf(p.get())->m_widths.setAt(i, WzDbPolylineWidths{0.01 * (i % 5), 0.02});
        // Every third vertex gets a bulge: 0, 6 and 12 take 9.99e15, while 3, 9 and 15 take 1e16.
        // Both values thus alternate among straight segments.
        for (std::uint32_t i = 0; i < n; i += 3) p->setBulgeAt(i, i % 2 ? 1e16 : 9.99e15);
        p->setConstantWidth(0.75);
        p->setElevation(3e-11);
        p->setThickness(-4e-11);
        p->setNormal(WzGeVector3d(0.3, -0.4, 0.8).normal());
        // The file forms are taken before the change and serve as the reference, together with the
        // undo record of the same state.
        const WzUInt8Array before21 = dwgBytes(p.get(), WzDbFiler::FileFiler, 21);
        const WzUInt8Array before33 = dwgBytes(p.get(), WzDbFiler::FileFiler, 33);
        const std::string dxf = writtenDxf(p.get(), 33, false);
        const WzUInt8Array undo = dwgBytes(p.get(), WzDbFiler::UndoFiler, 33);
        // Inserting at the front moves each vertex and its side data by one index, so reading back
        // must replace the arrays completely and not just patch single entries.
        p->addVertexAt(0, WzGePoint2d(-1.0, -1.0));
        p->setBulgeAt(0, 0.5);
        p->setConstantWidth(2.0);
        p->setElevation(1.0);
        p->setThickness(0.0);
        p->setNormal(WzGeVector3d(0.0, 0.0, 1.0));
        ASSERT_EQ(readDwg(p.get(), undo, WzDbFiler::UndoFiler, 33), eOk);
        // An undo read keeps 0 or 1 vertex as they were. The filling up to two, which a file read
        // does, would change the polyline here.
        EXPECT_EQ(p->numVerts(), n);
        EXPECT_EQ(p->constantWidth(), 0.75);
        EXPECT_EQ(p->elevation(), 3e-11);
        EXPECT_TRUE(dwgBytes(p.get(), WzDbFiler::FileFiler, 21) == before21);
        EXPECT_TRUE(dwgBytes(p.get(), WzDbFiler::FileFiler, 33) == before33);
        EXPECT_EQ(writtenDxf(p.get(), 33, false), dxf);
    }
}

// R12 groups come without a marker; a DXF read that refuses a number leaves
// the polyline as it was, the flags, elevation and normal among them.
TEST_F(PolylineTest, R12GroupsAndRefusedDxfReads)
{
    WzDbPolylinePtr p = make<WzDbPolyline>();
    WzDxfGroupFiler r12;
    r12.setDatabase(m_pDb.get());
    r12.setFileVersion(16);
    r12.writeInt32(90, 2);
    // 129 is 128 + 1: bit 1 closes the polyline and bit 128 switches the continuous linetype
    // generation on.
    r12.writeInt16(70, 129);
    r12.writeDouble(43, 0.5);
    r12.writeDouble(38, -2.0);
    r12.writeDouble(39, 1.25);
    r12.writePoint2d(10, WzGePoint2d(1.0, 2.0));
    // The bulge follows the first group 10 and so belongs to vertex 0.
    r12.writeDouble(42, 0.5);
    r12.writePoint2d(10, WzGePoint2d(3.0, 4.0));
    r12.writeVector3d(210, WzGeVector3d(0.0, 0.6, 0.8));
    // Back to the first group, since the filer stands at the end after writing.
    r12.seek(0, 0);
    ASSERT_EQ(p->readDxfFieldsR12(&r12), eOk);
    ASSERT_EQ(p->numVerts(), 2u);
    WzGePoint2d v;
    p->getPointAt(1, v);
    EXPECT_TRUE(v.x == 3.0 && v.y == 4.0);
    EXPECT_EQ(p->getBulgeAt(0), 0.5);
    EXPECT_TRUE(p->isClosed() && p->isPlinegen());
    EXPECT_EQ(p->constantWidth(), 0.5);
    EXPECT_EQ(p->elevation(), -2.0);
    EXPECT_EQ(p->thickness(), 1.25);
    EXPECT_TRUE(near3(p->normal(), WzGeVector3d(0.0, 0.6, 0.8), 1e-15));

    // Each case spoils one number of a closed, lifted and tilted polyline.
    const std::function<void(WzDbPolylineImpl*)> spoil[] = {
        [](WzDbPolylineImpl* x) { x->m_elevation = std::nan(""); },
        [](WzDbPolylineImpl* x) { x->m_vertices[1].y = std::nan(""); },
        [](WzDbPolylineImpl* x) { x->m_constantWidth = HUGE_VAL; },
        [](WzDbPolylineImpl* x) { x->m_bulges.append(std::nan("")); },
    };
    int which = 0;
    for (const auto& apply : spoil)
    {
        SCOPED_TRACE(which++);
        WzDbPolylinePtr bad = polyline({{1.0, 1.0}, {2.0, 3.0}}, {}, true);
        bad->setElevation(5.0);
        bad->setNormal(WzGeVector3d(0.0, 0.6, 0.8));
        // Written directly into the fields, so that no setter can refuse or replace the bad number
        // before it is filed.
        apply(implOf(bad.get()));
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        f.setFileVersion(33);
        bad->writeDxfFields(&f);
        f.seek(0, 0);
        // The target differs from the filed polyline in vertex count, closed flag, elevation and
        // normal, so anything taken over before the refusal shows up. The reader must leave all of
        // these alone until each number has been accepted.
        WzDbPolylinePtr q = polyline({{9.0, 9.0}, {8.0, 8.0}, {7.0, 7.0}});
        EXPECT_EQ(q->readDxfFields(&f), eObjectImproperlyRead);
        EXPECT_EQ(q->numVerts(), 3u);
        EXPECT_FALSE(q->isClosed());
        EXPECT_EQ(q->elevation(), 0.0);
        EXPECT_EQ(q->normal(), WzGeVector3d(0.0, 0.0, 1.0));
    }
}
} // namespace curve_test
