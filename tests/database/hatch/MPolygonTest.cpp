// The polygon with loops: loop editing and directions, drawing under the
// display variable, explode, transform, audit, and its DWG and DXF forms
// with hostile counts and numbers.

#include "../annotation/PerClassDataFixture.h"
#include "../RecordingDraw.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>
#include <limits>
#include <numbers>

#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDb2dPolyline.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbPolyline.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/hatch/WzDbHatchImpl.h"
#include "database/hatch/WzDbMPolygon.h"
#include "database/hatch/WzDbMPolygonImpl.h"
#include "database/objects/WzDbDictionaryVar.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "runtime/values/WzResBuf.h"

namespace mpolygon_test
{
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;
using G = WzResBuf;

// NaN makes every ordered comparison false, so a plain range test such as x < 0 lets it through.
// Feeding it in as a vertex, a seed point or a tolerance shows that finiteness is tested for
// itself.
constexpr double kPolyNaN = std::numeric_limits<double>::quiet_NaN();

// Builds the array from a braced list, so a loop can be written inline in a call or a case table.
// The order is kept, and the index of a vertex is its place in the list.
WzArray<WzGePoint2d> points2d(std::initializer_list<WzGePoint2d> list)
{
    WzArray<WzGePoint2d> a;
    for (const WzGePoint2d& p : list) a.append(p);
    return a;
}
WzArray<double> doubles(std::initializer_list<double> list)
{
    WzArray<double> a;
    for (double d : list) a.append(d);
    return a;
}

// A counter-clockwise square of side s with its lower left at (x, y).
WzArray<WzGePoint2d> ccwSquare(double x, double y, double s)
{
    // The order matters to the tests: vertex 0 is the lower left corner, vertex 1 lies along x
    // from it and vertex 2 is the opposite corner. The first vertex is not repeated at the end, so
    // a square has four vertices.
    return points2d({{x, y}, {x + s, y}, {x + s, y + s}, {x, y + s}});
}

// Gives the tests direct access to the two records behind a polygon. The loops, pattern, normal
// and elevation are kept in the private hatch's record, the offset and the degenerate loop count
// in the polygon's own, so a test that sets a field has to pick the right one.
class MPolygonTest : public PerClassDataTest
{
protected:
    static WzDbMPolygonImpl* rec(const WzDbMPolygon* p)
    {
        // The cast is unchecked, so p must not be null. The pointer is borrowed from the polygon
        // and must not be used after it is gone.
        return static_cast<WzDbMPolygonImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static WzDbHatchImpl* hatchOf(const WzDbMPolygon* p)
    {
        // Goes through the polygon's record to the hatch it holds, then to that hatch's record.
        // The result is borrowed too and lasts no longer than the polygon.
        return static_cast<WzDbHatchImpl*>(WzDbObjectImpl::getImpl(rec(p)->m_hatch.get()));
    }
    // A resident polygon, solid filled, with an outer square and a hole.
    WzSmartPtr<WzDbMPolygon> twoSquares()
    {
        WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
        WzDbHatchImpl* h = hatchOf(p.get());
        h->m_solidFill = 1;
        h->m_patternName = WzString(u"SOLID");
        h->m_patternType = WzDbHatchImpl::kPreDefined;
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one. Both squares run counter-clockwise, so the hole is a hole by
        // its position and not by its direction.
        EXPECT_EQ(p->appendLoop(ccwSquare(0, 0, 10), WzArray<double>()), eOk);
        EXPECT_EQ(p->appendLoop(ccwSquare(3, 3, 2), WzArray<double>()), eOk);
        return p;
    }
    void setPolyDisplay(const char16_t* text)
    {
        // The text is stored as given, without a check, which lets a test put in values that are
        // not numbers. The value stays in the drawing until the next call, so it also holds for
        // later draws in the same test.
        WzDbDictionaryVarPtr pVar = openDictionaryVariable(m_pDb.get(), WzString(u"POLYDISPLAY"), WzDb::kForWrite);
        pVar->setValue(WzString(text));
    }
    // Wraps the groups of a test in what a polygon record needs in front of them: the common
    // entity groups and the subclass marker. A caller lists only the groups after the marker, in
    // the order they are to be read.
    std::unique_ptr<WzDxfGroupFiler> dxfGroups(std::initializer_list<WzResBufPtr> groups)
    {
        auto f = std::make_unique<WzDxfGroupFiler>();
        f->setDatabase(m_pDb.get());
        const WzSmartPtr<WzDbMPolygon> pBlank = WzDbMPolygon::createObject();
        // The qualified call bypasses the virtual override, so the blank polygon writes just its
        // entity part. Its own polygon groups would otherwise stand before the ones under test.
        pBlank->WzDbEntity::writeDxfFields(f.get());
        f->append(WzResBuf::newStringBuffer(100, WzString(u"AcDbMPolygon")));
        for (const WzResBufPtr& g : groups) f->append(g);
        // Appending leaves the filer at its end, so it is set back to the first group before a
        // reader gets it.
        f->rewind();
        return f;
    }
};

TEST_F(MPolygonTest, LoopEditingIndexesAndTheRepeatedClosingVertex)
{
    WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
    EXPECT_EQ(p->numLoops(), 0);
    // The drawing's defaults reach the private hatch without failing.
    EXPECT_NO_THROW(p->applyDatabaseDefaults(m_pDb.get()));
    // A last vertex repeating the first is dropped.
    WzArray<WzGePoint2d> closed = ccwSquare(0, 0, 4);
    closed.append(WzGePoint2d(0, 0));
    ASSERT_EQ(p->appendLoop(closed, WzArray<double>()), eOk);
    WzArray<WzGePoint2d> v;
    // The 7.0 is a marker value: if it is still there after the call, the array was not touched.
    WzArray<double> b = doubles({7.0});
    ASSERT_EQ(p->getLoopAt(0, v, b), eOk);
    EXPECT_EQ(v.length(), 4u);
    // A loop without bulges leaves the caller's bulges alone.
    ASSERT_EQ(b.length(), 1u);
    EXPECT_EQ(b[0], 7.0);

    struct Case
    {
        int index;
        WzResult insert;
    };
    // The rows run in order on one polygon that starts with a single loop, so the valid positions
    // are 0 and 1. Index 1 equals the count and appends. Index 2 has to come before the two
    // successful inserts, since after the first of them it would be valid.
    const Case cases[] = {{-1, eInvalidIndex}, {2, eInvalidIndex}, {1, eOk}, {0, eOk}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // The index is also the square's x, which tells the inserted loops apart later.
        EXPECT_EQ(p->insertLoopAt(c.index, ccwSquare(c.index, 0, 1), WzArray<double>()), c.insert);
    }
    EXPECT_EQ(p->numLoops(), 3);
    // After the inserts the order is the unit square at x = 0, the square of side 4, then the unit
    // square at x = 1. The first two both start at (0, 0), so vertex 1 is what tells them apart: x
    // is 1 for the small one and 4 for the large one.
    ASSERT_EQ(p->getLoopAt(0, v, b), eOk);
    EXPECT_TRUE(v[0].isEqualTo(WzGePoint2d(0, 0)));
    EXPECT_EQ(v[1].x, 1.0);
    // A bad index gives eInvalidInput when reading a loop but eInvalidIndex when inserting or
    // removing one. Callers that compare codes depend on the difference.
    EXPECT_EQ(p->getLoopAt(3, v, b), eInvalidInput);
    EXPECT_EQ(p->getLoopAt(-1, v, b), eInvalidInput);
    EXPECT_EQ(p->removeLoopAt(3), eInvalidIndex);
    EXPECT_EQ(p->removeLoopAt(0), eOk);
    EXPECT_EQ(p->numLoops(), 2);
    // Removing loop 0 moves the later loops down by one, so index 0 is now the square of side 4,
    // whose vertex 2 is (4, 4).
    EXPECT_EQ(p->getLoopAt(0, v, b), eOk);
    EXPECT_EQ(v.length(), 4u);
    EXPECT_EQ(v[2].x, 4.0);
}

TEST_F(MPolygonTest, DirectionsAndReversalKeepArcs)
{
    WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
    // A tilted counter-clockwise square, a clockwise one, and a "D" of a
    // straight side and a half circle bulging outwards (counter-clockwise).
    const double c = std::cos(0.3), s = std::sin(0.3);
    // The square of side 3 is turned by 0.3 radians so that no edge is parallel to an axis. A
    // direction guessed from the first edge or the extents is not enough here; the signed area,
    // +9, gives it.
    WzArray<WzGePoint2d> tilted = points2d({{0, 0}, {3 * c, 3 * s}, {3 * c - 3 * s, 3 * s + 3 * c}, {-3 * s, 3 * c}});
    WzArray<WzGePoint2d> clockwise = points2d({{0, 0}, {0, 2}, {2, 2}, {2, 0}});
    ASSERT_EQ(p->appendLoop(tilted, WzArray<double>()), eOk);
    ASSERT_EQ(p->appendLoop(clockwise, WzArray<double>()), eOk);
    // The two vertices alone enclose no area, so the direction has to come from the arc. A bulge
    // is the tangent of a quarter of the arc's angle: tan(pi/4) = 1 is a half circle.
    ASSERT_EQ(p->appendLoop(points2d({{0, 2}, {0, 0}}), doubles({1.0, 0.0})), eOk);
    // The start value is none of the directions 0, 1 and 2, so a call that returned eOk without
    // setting d would fail the next check.
    std::int32_t d = -1;
    ASSERT_EQ(p->loopDirection(0, d), eOk);
    EXPECT_EQ(d, 0);
    ASSERT_EQ(p->loopDirection(1, d), eOk);
    EXPECT_EQ(d, 1);
    // The half circle from (0,2) to (0,0) with bulge 1 passes (-1, 1): the
    // loop runs counter-clockwise, area pi/2.
    ASSERT_EQ(p->loopDirection(2, d), eOk);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(p->loopDirection(3, d), eInvalidInput);

    // Direction 1 turns the counter-clockwise loops round; the arc stays.
    ASSERT_EQ(p->setLoopDirection(0, 1), eOk);
    ASSERT_EQ(p->loopDirection(0, d), eOk);
    EXPECT_EQ(d, 1);
    ASSERT_EQ(p->setLoopDirection(2, 1), eOk);
    WzArray<WzGePoint2d> v;
    WzArray<double> b;
    ASSERT_EQ(p->getLoopAt(2, v, b), eOk);
    ASSERT_EQ(v.length(), 2u);
    ASSERT_EQ(b.length(), 2u);
    // Reversed: (0,0) then (0,2); the arc (0,2)->(0,0) becomes (0,0)->(0,2)
    // with bulge -1, starting at the new vertex 0.
    EXPECT_TRUE(v[0].isEqualTo(WzGePoint2d(0, 0)));
    EXPECT_TRUE(v[1].isEqualTo(WzGePoint2d(0, 2)));
    // Reversal moves the bulges and flips their signs without rounding, so exact comparison is
    // right. A zero that comes back as -0.0 still equals 0.0.
    EXPECT_EQ(b[0], -1.0);
    EXPECT_EQ(b[1], 0.0);
    ASSERT_EQ(p->loopDirection(2, d), eOk);
    EXPECT_EQ(d, 1);
    // Direction 2 is a flag: the vertices stay; clearing it with 0 on a
    // clockwise loop turns it.
    ASSERT_EQ(p->setLoopDirection(1, 2), eOk);
    ASSERT_EQ(p->loopDirection(1, d), eOk);
    // The flag hides the measured direction: by its vertices the loop is still clockwise, which
    // would read as 1.
    EXPECT_EQ(d, 2);
    ASSERT_EQ(p->setLoopDirection(1, 0), eOk);
    ASSERT_EQ(p->loopDirection(1, d), eOk);
    EXPECT_EQ(d, 0);
    // The valid indexes are 0 to 2 for three loops, and both neighbours of that range are refused.
    EXPECT_EQ(p->setLoopDirection(-1, 0), eInvalidInput);
    EXPECT_EQ(p->setLoopDirection(3, 0), eInvalidInput);
}

TEST_F(MPolygonTest, ReverseLoopOfThreeArcs)
{
    WzArray<WzGePoint2d> v = points2d({{0, 0}, {1, 0}, {1, 1}});
    WzArray<double> b = doubles({0.1, 0.2, 0.3});
    // Both arrays are changed in place. Segment i runs from vertex i to the next one, and the last
    // segment returns to vertex 0. The closing segment therefore keeps its slot while the others
    // swap: the bulges become -0.2, -0.1, -0.3, not the plainly reversed -0.3, -0.2, -0.1.
    wzReverseLoop(v, b);
    // New order 2, 1, 0: new segment 0 (old 2 -> 1) is old segment 1.
    EXPECT_TRUE(v[0].isEqualTo(WzGePoint2d(1, 1)));
    EXPECT_TRUE(v[2].isEqualTo(WzGePoint2d(0, 0)));
    EXPECT_EQ(b[0], -0.2);
    EXPECT_EQ(b[1], -0.1);
    EXPECT_EQ(b[2], -0.3);
}

// The value 1 leaves the fill alone, 2 leaves the boundary alone, and a missing, empty, unreadable
// or other value shows both. Fill and boundary are recorded in separate lists, so each can be
// counted without the other.
TEST_F(MPolygonTest, DisplayVariableChoosesFillAndBoundary)
{
    WzSmartPtr<WzDbMPolygon> p = twoSquares();
    rec(p.get())->m_offset = WzGeVector2d(2, 3);
    hatchOf(p.get())->m_elevation = 1.5;
    struct Case
    {
        const char16_t* value; // null: no variable
        bool fill, boundary;
    };
    // The row without a variable must stay first. Each later row sets the variable in the same
    // drawing and nothing removes it again.
    const Case cases[] = {
        {nullptr, true, true}, {u"2", false, true}, {u"1", true, false}, {u"3", true, true},
        {u"", true, true},     {u"x", true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.value ? wztest::narrow(WzString(c.value)) : std::string("none"));
        if (c.value) setPolyDisplay(c.value);
        // A new recorder for each row keeps the counts from adding up over the cases.
        draw_test::RecordingWorldDraw wd;
        // Extents draw the fill as one polygon per loop.
        wd.regen = kWzGiForExtents;
        wd.ctx.pDb = m_pDb.get();
        EXPECT_TRUE(p->subWorldDraw(&wd));
        EXPECT_EQ(wd.geometry_.polygons.size(), c.fill ? 2u : 0u);
        if (c.fill)
        {
            // The fill is shifted by the offset and lifted to the elevation.
            EXPECT_TRUE(wd.geometry_.polygons[0][0].isEqualTo(WzGePoint3d(2, 3, 1.5)));
        }
        ASSERT_EQ(wd.geometry_.prims.size(), c.boundary ? 2u : 0u);
        if (!c.boundary) continue;
        const std::vector<WzGePoint3d>& outer = wd.geometry_.prims[0].points;
        // Four vertices give five points, since the drawn outline repeats its first point to close
        // itself. Point 2 is the corner (10, 10) moved by the offset (2, 3) to (12, 13).
        ASSERT_EQ(outer.size(), 5u);
        EXPECT_TRUE(outer[0].isEqualTo(WzGePoint3d(2, 3, 1.5)));
        EXPECT_TRUE(outer[2].isEqualTo(WzGePoint3d(12, 13, 1.5)));
        EXPECT_TRUE(outer[4].isEqualTo(outer[0]));
        EXPECT_EQ(wd.geometry_.prims[0].marker, -1);
        EXPECT_FALSE(wd.geometry_.prims[0].hasNormal);
    }
}

TEST_F(MPolygonTest, NormalDownMapsTheBoundaryThroughThePlane)
{
    WzSmartPtr<WzDbMPolygon> p = twoSquares();
    p->setNormal(WzGeVector3d(0, 0, -1));
    p->setElevation(2.0);
    // With the boundary alone on display, the recorded primitives are the two loops and nothing
    // else.
    setPolyDisplay(u"2");
    draw_test::RecordingWorldDraw wd;
    wd.ctx.pDb = m_pDb.get();
    p->subWorldDraw(&wd);
    ASSERT_EQ(wd.geometry_.prims.size(), 2u);
    // The arbitrary axes of -Z: x runs along -x, the plane lies at z = -2.
    const WzGePoint3d corner = wd.geometry_.prims[0].points[1];
    // Vertex 1, which is (10, 0) in the plane, is the one to look at. Vertex 0 lies at the plane's
    // origin and would have x = 0 whichever way the x axis ran.
    EXPECT_NEAR(corner.x, -10.0, 1e-12);
    EXPECT_NEAR(corner.y, 0.0, 1e-12);
    EXPECT_NEAR(corner.z, -2.0, 1e-12);
}

TEST_F(MPolygonTest, ExplodeShiftsByTheOffsetAndKeepsBulges)
{
    WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
    // The last bulge belongs to the closing segment from vertex 2 back to vertex 0. It has a
    // meaning in the exploded curve only if that curve is closed.
    ASSERT_EQ(p->appendLoop(points2d({{0, 0}, {4, 0}, {4, 4}}), doubles({0.5, 0.0, -0.25})), eOk);
    rec(p.get())->m_offset = WzGeVector2d(2, 3);
    // The vector has unit length, since 0.36 + 0.64 = 1, so normalizing it leaves it equal to the
    // value compared below.
    p->setNormal(WzGeVector3d(0, 0.6, 0.8));
    p->setElevation(-1.0);
    p->setColorIndex(5);
    WzArray<WzRxObjectPtr> parts;
    ASSERT_EQ(p->explode(parts), eOk);
    ASSERT_EQ(parts.length(), 1u);
    // The cast gives null for another kind of object, which the next check reports before the
    // pointer is used.
    WzSmartPtr<WzDbPolyline> pLine = tryCast<WzDbPolyline>(parts[0].get());
    ASSERT_TRUE(pLine);
    EXPECT_TRUE(pLine->isClosed());
    ASSERT_EQ(pLine->numVerts(), 3u);
    WzGePoint2d v;
    pLine->getPointAt(1, v);
    // The offset has been added to the vertices themselves: (4, 0) + (2, 3) = (6, 3). The plane,
    // elevation and colour go over to the polyline as they are.
    EXPECT_TRUE(v.isEqualTo(WzGePoint2d(6, 3)));
    EXPECT_EQ(pLine->getBulgeAt(2), -0.25);
    EXPECT_EQ(pLine->elevation(), -1.0);
    EXPECT_TRUE(pLine->normal().isEqualTo(WzGeVector3d(0, 0.6, 0.8)));
    EXPECT_EQ(pLine->colorIndex(), 5);
}

TEST_F(MPolygonTest, TransformMovesLoopsOffsetAndPlane)
{
    WzSmartPtr<WzDbMPolygon> p = twoSquares();
    rec(p.get())->m_offset = WzGeVector2d(1, 0);
    // The right-hand factor acts first, so points are scaled by 2 and then moved. In the other
    // order the move would be doubled as well.
    const WzGeMatrix3d move = WzGeMatrix3d::translation(WzGeVector3d(5, -2, 3)) * WzGeMatrix3d().setToScaling(2.0);
    ASSERT_EQ(p->transformBy(move), eOk);
    // The first corner (0 + offset 1, 0) goes to (7, -2, 3).
    setPolyDisplay(u"2");
    draw_test::RecordingWorldDraw wd;
    wd.ctx.pDb = m_pDb.get();
    p->subWorldDraw(&wd);
    ASSERT_EQ(wd.geometry_.prims.size(), 2u);
    // The offset must be scaled together with the vertices. If it stayed at 1, this corner would
    // land at x = 0 + 5 + 1 = 6 instead of 7.
    EXPECT_TRUE(wd.geometry_.prims[0].points[0].isEqualTo(WzGePoint3d(7, -2, 3)));
    // The opposite corner (10, 10) with the offset is (11, 10), doubled (22, 20), and moved by (5,
    // -2, 3) to (27, 18, 3).
    EXPECT_TRUE(wd.geometry_.prims[0].points[2].isEqualTo(WzGePoint3d(27, 18, 3)));
}

TEST_F(MPolygonTest, AuditResetsTheDegenerateCountAndErasesAnEmptyPolygon)
{
    {
        WzSmartPtr<WzDbMPolygon> p = twoSquares();
        // The count is set by hand while both loops are sound, so it is the one thing for the
        // audit to correct. The polygon itself must survive.
        rec(p.get())->m_degenerateLoops = 3;
        WzDbAuditInfo info;
        info.setFixErrors(true);
        p->audit(&info);
        EXPECT_EQ(info.errorCount(), 1);
        EXPECT_EQ(info.fixCount(), 1);
        EXPECT_EQ(p->degenerateLoops(), 0);
        EXPECT_FALSE(p->objectId().isErased());
    }
    {
        WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
        // Without the fix option the audit counts the error and changes nothing, so the same empty
        // polygon can serve for the fixing run below.
        WzDbAuditInfo check;
        p->audit(&check);
        EXPECT_EQ(check.errorCount(), 1);
        EXPECT_FALSE(p->objectId().isErased());
        // A second info object starts its counts at zero, which keeps the checking run out of the
        // fix count.
        WzDbAuditInfo info;
        info.setFixErrors(true);
        p->audit(&info);
        EXPECT_EQ(info.fixCount(), 1);
        // Calling back() on an empty vector is undefined, so the test stops here if nothing was
        // reported.
        ASSERT_FALSE(info.reportLines().empty());
        EXPECT_EQ(wztest::narrow(info.reportLines().back().value), "No Closed Hatch Boundary Loops");
        EXPECT_EQ(wztest::narrow(info.reportLines().back().defaultValue), "Removed");
        // The erasure is asked of the object id, the same way as after the checking run, where it
        // was still false.
        EXPECT_TRUE(p->objectId().isErased());
    }
}

TEST_F(MPolygonTest, DwgAndDxfKeepEveryFieldPerRelease)
{
    WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
    WzDbHatchImpl* h = hatchOf(p.get());
    ASSERT_EQ(p->appendLoop(ccwSquare(0, 0, 10), WzArray<double>()), eOk);
    // This loop has two vertices, both with an arc, next to a square without any. The pair shows
    // that each loop keeps its own bulge state.
    ASSERT_EQ(p->appendLoop(points2d({{2, 2}, {4, 2}}), doubles({1.0, 0.5})), eOk);
    // Direction 2 cannot be worked out from the vertices, so it comes back only if the file form
    // stores it.
    ASSERT_EQ(p->setLoopDirection(1, 2), eOk);
    h->m_patternName = WzString(u"USER");
    h->m_patternType = WzDbHatchImpl::kUserDefined;
    h->m_patternAngle = 0.25;
    h->m_patternScale = 1.75;
    h->m_patternDouble = 1;
    WzHatchPatternLine line;
    line.angle = 0.25;
    line.basePoint = WzGePoint2d(0.5, -0.5);
    line.offset = WzGeVector2d(0.1, 1.75);
    // By the usual convention of hatch patterns a positive length is a dash and a negative one a
    // gap, so the signs have to survive along with the order.
    line.dashes.append(0.5);
    line.dashes.append(-0.25);
    h->m_patternLines.push_back(line);
    h->m_normal = WzGeVector3d(0.0, 0.6, 0.8);
    h->m_elevation = -2.5;
    // The gradient values are what separates the releases: the newer DWG form and DXF return them,
    // the DWG 2000 form returns the defaults 0.0 and an empty name.
    h->m_gradientShift = 0.125;
    h->m_gradientName = WzString(u"SPHERICAL");
    rec(p.get())->m_offset = WzGeVector2d(2, 3);
    rec(p.get())->m_degenerateLoops = 1;
    // The colour is set on the inner hatch and not on the polygon, to show that the hatch's own
    // entity data is filed as well.
    rec(p.get())->m_hatch->setColorIndex(4);

    // The flag says whether the form under test carries the gradient. A failed ASSERT in here
    // leaves just the lambda, so the forms after it are still tried.
    auto check = [&](const WzDbMPolygon* q, bool gradient) {
        const WzDbHatchImpl* g = hatchOf(q);
        ASSERT_EQ(g->m_loops.size(), 2u);
        EXPECT_EQ(g->m_loops[0].m_vertices.length(), 4u);
        EXPECT_FALSE(g->m_loops[0].m_hasBulges);
        ASSERT_EQ(g->m_loops[1].m_bulges.length(), 2u);
        EXPECT_EQ(g->m_loops[1].m_bulges[1], 0.5);
        std::int32_t d = 0;
        ASSERT_EQ(q->loopDirection(1, d), eOk);
        EXPECT_EQ(d, 2);
        EXPECT_EQ(g->m_patternName, WzString(u"USER"));
        // Angles and line offsets are compared with a tolerance because a form may convert them.
        // DXF, for one, holds angles in degrees, and 0.25 radians need not come back bit for bit.
        // Values such as 1.75 and -2.5 have exact binary forms and are compared exactly.
        EXPECT_NEAR(g->m_patternAngle, 0.25, 1e-12);
        EXPECT_EQ(g->m_patternScale, 1.75);
        EXPECT_EQ(g->m_patternDouble, 1);
        ASSERT_EQ(g->m_patternLines.size(), 1u);
        EXPECT_EQ(g->m_patternLines[0].dashes.length(), 2u);
        EXPECT_NEAR(g->m_patternLines[0].offset.y, 1.75, 1e-12);
        EXPECT_TRUE(g->m_normal.isEqualTo(WzGeVector3d(0.0, 0.6, 0.8)));
        EXPECT_EQ(g->m_elevation, -2.5);
        EXPECT_TRUE(q->getOffsetVector().isEqualTo(WzGeVector2d(2, 3)));
        EXPECT_EQ(q->degenerateLoops(), 1);
        EXPECT_EQ(g->m_hatchStyle, 0);
        EXPECT_EQ(g->m_gradientShift, gradient ? 0.125 : 0.0);
        EXPECT_EQ(g->m_gradientName, gradient ? WzString(u"SPHERICAL") : WzString());
        if (gradient) { EXPECT_EQ(rec(q)->m_hatch->colorIndex(), 4); }
    };
    {
        SCOPED_TRACE("DWG 2018");
        // The temporary smart pointer lives until the end of the full expression, so the raw
        // pointer stays valid while check runs.
        check(dwgRoundTrip(p.get(), 33).get(), true);
    }
    {
        SCOPED_TRACE("DWG 2000: no gradient block");
        check(dwgRoundTrip(p.get(), 23).get(), false);
    }
    {
        SCOPED_TRACE("DXF");
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        p->writeDxfFields(&f);
        // The filer that was written is also the one to be read, so it has to go back to its first
        // group.
        f.rewind();
        WzSmartPtr<WzDbMPolygon> q = resident<WzDbMPolygon>();
        ASSERT_EQ(q->readDxfFields(&f), eOk);
        check(q.get(), true);
    }
}

TEST_F(MPolygonTest, DwgCountsBeyondTheRecordAndNumbersNotFiniteAre83)
{
    struct Case
    {
        const char* what;
        std::int32_t loops, vertices;
        double x;
    };
    // Each row spoils one number of an otherwise readable record. The largest 32-bit count must be
    // refused before memory is reserved for it, and -1 must not turn into a huge unsigned count.
    // Ten announced vertices need 160 bytes where three give 48.
    const Case cases[] = {
        {"loops", 0x7FFFFFFF, 3, 0.0},
        {"negative loops", -1, 3, 0.0},
        // A loop announcing 10 vertices with 3 given.
        {"vertices", 1, 10, 0.0},
        {"NaN vertex", 1, 3, kPolyNaN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The target starts with two loops of its own, so a reader that cleared or partly filled
        // it before failing would show in the count.
        WzSmartPtr<WzDbMPolygon> p = twoSquares();
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::UndoFiler, 23, m_pDb.get());
        w.openWrite(bytes);
        WzSmartPtr<WzDbMPolygon> pBlank = WzDbMPolygon::createObject();
        // The entity part comes first in the record, and the qualified call writes that part
        // without the polygon's fields.
        pBlank->WzDbEntity::writeDwgFields(&w);
        // These writes have to follow the reader's field order exactly. A misplaced field could
        // raise the same error for another reason, and the case would pass without testing its
        // count or number.
        w.writeInt16(1);
        w.writeDouble(0.0);
        w.writeNormalDirection(WzGeVector3d(0, 0, 1));
        w.writeString(WzString(u"SOLID"));
        w.writeBool(true);
        w.writeInt32(c.loops);
        w.writeBool(false);
        w.writeBool(false);
        w.writeInt32(c.vertices);
        // The case's x goes into the middle vertex, after a good one, so the NaN is met when part
        // of the loop has already been read.
        for (int i = 0; i < 3; ++i) w.writePoint2d(WzGePoint2d(i == 1 ? c.x : double(i), double(i * i)));
        w.closeWrite();
        common_data_test::KindDwgFiler r(WzDbFiler::UndoFiler, 23, m_pDb.get());
        r.openRead(bytes);
        EXPECT_EQ(thrownCode([&] { p->readDwgFields(&r); }), eObjectImproperlyRead);
        // A failed read leaves the polygon as it was.
        EXPECT_EQ(p->numLoops(), 2);
    }
}

TEST_F(MPolygonTest, DxfValuesByPositionMustCarryTheirCodes)
{
    // The loop announces 3 vertices but a 76 follows the second: the loop
    // keeps two, the 76 is read as the pattern type, and the record is
    // reported short.
    auto f = dxfGroups({G::newInt16Buffer(70, 1), G::newInt16Buffer(71, 1), G::newInt32Buffer(91, 1),
                        G::newInt32Buffer(92, 2), G::newInt16Buffer(73, 0), G::newInt16Buffer(72, 0),
                        G::newInt32Buffer(93, 3), G::newPointBuffer(10, 0.0, 0.0, 0.0),
                        G::newPointBuffer(10, 5.0, 0.0, 0.0), G::newInt16Buffer(76, 1),
                        G::newPointBuffer(11, 1.0, 2.0, 0.0), G::newInt32Buffer(99, 0)});
    WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
    // Unlike the DWG reader, which throws and leaves the polygon alone, this one returns the error
    // and keeps what it could read. The offset that follows the short loop is still applied.
    EXPECT_EQ(p->readDxfFields(f.get()), eObjectImproperlyRead);
    const WzDbHatchImpl* h = hatchOf(p.get());
    ASSERT_EQ(h->m_loops.size(), 1u);
    EXPECT_EQ(h->m_loops[0].m_vertices.length(), 2u);
    EXPECT_EQ(h->m_patternType, 1);
    EXPECT_TRUE(p->getOffsetVector().isEqualTo(WzGeVector2d(1, 2)));

    // A huge count with nothing behind it and a NaN vertex.
    auto g = dxfGroups({G::newInt32Buffer(92, 2), G::newInt16Buffer(73, 0), G::newInt16Buffer(72, 0),
                        G::newInt32Buffer(93, 0x7FFFFFFF), G::newPointBuffer(10, 1.0, 0.0, 0.0)});
    WzSmartPtr<WzDbMPolygon> q = resident<WzDbMPolygon>();
    EXPECT_EQ(q->readDxfFields(g.get()), eObjectImproperlyRead);
    // The loop stays with the one vertex that was there. The announced 0x7FFFFFFF must serve
    // neither as a size to reserve nor as the loop's length.
    EXPECT_EQ(q->numLoops(), 1);
    auto n = dxfGroups({G::newInt32Buffer(92, 2), G::newInt16Buffer(73, 0), G::newInt16Buffer(72, 0),
                        G::newInt32Buffer(93, 1), G::newPointBuffer(10, kPolyNaN, 0.0, 0.0)});
    WzSmartPtr<WzDbMPolygon> r = resident<WzDbMPolygon>();
    EXPECT_EQ(r->readDxfFields(n.get()), eObjectImproperlyRead);
    // A vertex that is not finite costs the whole loop, whereas a loop that is merely short is
    // kept.
    EXPECT_EQ(r->numLoops(), 0);
}

TEST_F(MPolygonTest, CrossingLoopsAreRefusedOnlyWhenAsked)
{
    WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
    // The first loop goes in with the crossing test on, since an empty polygon has nothing to
    // cross.
    ASSERT_EQ(p->appendLoop(ccwSquare(0, 0, 10), WzArray<double>(), true, 1e-6), eOk);
    struct Case
    {
        const char* what;
        WzArray<WzGePoint2d> vertices;
        WzArray<double> bulges;
        double tolerance;
        WzResult excluding;
    };
    // The existing square has its right edge at x = 10. A square from 8 to 12 cuts it, one
    // starting at 10 touches it, and one starting at 10.001 leaves a gap of 0.001, which counts as
    // contact at tolerance 0.01 but not at 1e-6. A negative tolerance or NaN is refused although
    // the loop itself lies clear.
    const Case cases[] = {
        {"inside, apart", ccwSquare(3, 3, 2), {}, 1e-6, eOk},
        {"across the edge", ccwSquare(8, 3, 4), {}, 1e-6, eAmbiguousInput},
        {"touching the edge at a corner", ccwSquare(10, 4, 2), {}, 1e-6, eAmbiguousInput},
        {"a hair away, within the tolerance", ccwSquare(10.001, 4, 2), {}, 0.01, eAmbiguousInput},
        {"a hair away, past the tolerance", ccwSquare(10.001, 4, 2), {}, 1e-6, eOk},
        // Two half circles of radius 1 round (9.5, 5) reach x = 10.5.
        {"a circle over the edge", points2d({{10.5, 5}, {8.5, 5}}), doubles({1.0, 1.0}), 1e-6, eAmbiguousInput},
        {"a circle inside", points2d({{6, 5}, {4, 5}}), doubles({1.0, 1.0}), 1e-6, eOk},
        {"a tolerance that is not finite", ccwSquare(3, 3, 2), {}, kPolyNaN, eInvalidInput},
        {"a negative tolerance", ccwSquare(3, 3, 2), {}, -1.0, eInvalidInput},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Here the polygon holds just the outer square, because the end of each round removes the
        // rest. A square left over from the first row would meet the circle inside and spoil that
        // row's result.
        const std::int32_t before = p->numLoops();
        EXPECT_EQ(p->appendLoop(c.vertices, c.bulges, true, c.tolerance), c.excluding);
        EXPECT_EQ(p->numLoops(), before + (c.excluding == eOk ? 1 : 0));
        if (c.excluding == eAmbiguousInput)
        {
            // Not asked to exclude crossings: the same loop goes in.
            EXPECT_EQ(p->appendLoop(c.vertices, c.bulges, false, c.tolerance), eOk);
            // One more than before and not two, since the refused call must not have added
            // anything.
            EXPECT_EQ(p->numLoops(), before + 1);
        }
        while (p->numLoops() > 1) p->removeLoopAt(p->numLoops() - 1);
    }
    // Insert checks the index first, then the crossing.
    EXPECT_EQ(p->insertLoopAt(2, ccwSquare(8, 3, 4), WzArray<double>(), true, 1e-6), eInvalidIndex);
    // The same crossing square at a valid index now fails for the crossing. With index 2 both
    // faults were present and the index decided the code.
    EXPECT_EQ(p->insertLoopAt(0, ccwSquare(8, 3, 4), WzArray<double>(), true, 1e-6), eAmbiguousInput);
    // Index 1 equals the number of loops, so a loop that lies clear is inserted at the end.
    EXPECT_EQ(p->insertLoopAt(1, ccwSquare(3, 3, 2), WzArray<double>(), true, 1e-6), eOk);
    EXPECT_EQ(p->numLoops(), 2);
}

TEST_F(MPolygonTest, PointsFindTheInnermostLoopOrTheLoopsThroughThem)
{
    // An outer square, a hole, and a round island in the hole's corner
    // region; the polygon lies in a tilted plane so points go through it.
    WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
    const WzGeVector3d normal = WzGeVector3d(0.3, -0.4, 1.0).normal();
    p->setNormal(normal);
    // The loops are nested: 0 spans 0 to 10, 1 spans 2 to 8, and 2 is a circle of radius 1 round
    // (5, 5) made of two half circles. A point in the circle is thus inside all three, and the
    // innermost is the answer.
    ASSERT_EQ(p->appendLoop(ccwSquare(0, 0, 10), WzArray<double>()), eOk);
    ASSERT_EQ(p->appendLoop(ccwSquare(2, 2, 6), WzArray<double>()), eOk);
    ASSERT_EQ(p->appendLoop(points2d({{6, 5}, {4, 5}}), doubles({1.0, 1.0})), eOk);
    // The queries take world points, so each case's plane coordinates are mapped out through the
    // same normal. The zero elevation lets z = 0 stand for the plane.
    const WzGeMatrix3d toWorld = WzGeMatrix3d::planeToWorld(normal);
    const auto world = [&](double x, double y) { return WzGePoint3d(x, y, 0).transformBy(toWorld); };
    struct Case
    {
        const char* what;
        double x, y;
        std::vector<std::int32_t> loops;
    };
    // The point (5, 5.999) lies 0.001 below the top of the circle, so a level ray leaves through
    // the arc where it is almost flat. Points on a loop name that loop and not the one around it.
    const Case cases[] = {
        {"between outer and hole", 1, 5, {0}},
        {"in the hole, outside the island", 3, 3, {1}},
        {"in the island", 5, 5.5, {2}},
        {"in the island, level with the ray's tangent point", 5, 5.999, {2}},
        {"outside everything", 11, 5, {}},
        {"on the outer boundary", 10, 5, {0}},
        {"on the island's arc", 5, 6, {2}},
        {"on the hole's corner", 2, 2, {1}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzArray<std::int32_t> indices;
        // The stale entry must be gone afterwards. Even the point outside everything has to leave
        // the array empty.
        indices.append(99);
        EXPECT_EQ(p->getLoopsAtPoint(world(c.x, c.y), indices, 1e-6), std::int32_t(c.loops.size()));
        ASSERT_EQ(indices.length(), c.loops.size());
        for (std::size_t i = 0; i < c.loops.size(); ++i) EXPECT_EQ(indices[std::uint32_t(i)], c.loops[i]);
        for (std::int32_t k = 0; k < 3; ++k)
        {
            // The label takes part in the test: a row whose text starts with "on " expects a
            // boundary hit on the loops it lists. Rewording a label can therefore change what is
            // checked.
            const bool on = std::find(c.loops.begin(), c.loops.end(), k) != c.loops.end() &&
                            std::string(c.what).rfind("on ", 0) == 0;
            EXPECT_EQ(p->isPointOnLoopBoundary(world(c.x, c.y), k, 1e-6), on) << k;
        }
    }
    // An index outside 0 to 2 answers false, as the method has no error code to return.
    EXPECT_FALSE(p->isPointOnLoopBoundary(world(10, 5), 3, 1e-6));
    EXPECT_FALSE(p->isPointOnLoopBoundary(world(10, 5), -1, 1e-6));
    // A point off the outer boundary by more than the tolerance is inside.
    WzArray<std::int32_t> indices;
    // The point is 0.01 from the edge at x = 10. That is well past 1e-6, so it counts as inside,
    // but within 0.1, so the last check finds it on the boundary.
    EXPECT_EQ(p->getLoopsAtPoint(world(9.99, 5), indices, 1e-6), 1);
    EXPECT_FALSE(p->isPointOnLoopBoundary(world(9.99, 5), 0, 1e-6));
    EXPECT_TRUE(p->isPointOnLoopBoundary(world(9.99, 5), 0, 0.1));
}

TEST_F(MPolygonTest, LoopsFromBoundaryObjectsComeIntoThePolygonsPlane)
{
    WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
    // A lightweight polyline in the same plane keeps its vertices and bulges.
    const WzSmartPtr<WzDbPolyline> pLight = WzDbPolyline::createObject();
    pLight->addVertexAt(0, WzGePoint2d(0, 0), 0.0);
    // The bulge sits on vertex 1, so the segment from (4, 0) to (4, 4) is an arc. A shift of the
    // bulges by one place would show.
    pLight->addVertexAt(1, WzGePoint2d(4, 0), 0.5);
    pLight->addVertexAt(2, WzGePoint2d(4, 4), 0.0);
    pLight->setClosed(true);
    ASSERT_EQ(p->appendLoopFromBoundary(pLight.get(), true, 1e-6), eOk);
    WzArray<WzGePoint2d> v;
    WzArray<double> b;
    ASSERT_EQ(p->getLoopAt(0, v, b), eOk);
    ASSERT_EQ(v.length(), 3u);
    EXPECT_TRUE(v[1].isEqualTo(WzGePoint2d(4, 0)));
    ASSERT_EQ(b.length(), 3u);
    EXPECT_EQ(b[1], 0.5);
    // The same polyline again crosses itself: refused when asked.
    EXPECT_EQ(p->appendLoopFromBoundary(pLight.get(), true, 1e-6), eAmbiguousInput);

    // A circle: two half circles round its centre, taken into the plane.
    const WzSmartPtr<WzDbCircle> pCircle = WzDbCircle::createObject();
    // The circle lies at z = 7 while the polygon's plane is at 0, so the centre is projected along
    // the normal and the height drops out. The start points are the centre plus and minus the
    // radius in x: 22 and 18.
    pCircle->setCenter(WzGePoint3d(20, 3, 7));
    pCircle->setRadius(2.0);
    ASSERT_EQ(p->appendLoopFromBoundary(pCircle.get(), true, 1e-6), eOk);
    ASSERT_EQ(p->getLoopAt(1, v, b), eOk);
    ASSERT_EQ(v.length(), 2u);
    EXPECT_TRUE(v[0].isEqualTo(WzGePoint2d(22, 3)));
    EXPECT_TRUE(v[1].isEqualTo(WzGePoint2d(18, 3)));
    ASSERT_EQ(b.length(), 2u);
    EXPECT_EQ(b[0], 1.0);
    EXPECT_EQ(b[1], 1.0);

    // A polyline in a plane facing down at elevation 2: each vertex goes
    // through the world into the polygon's plane, independently computed.
    const WzSmartPtr<WzDbPolyline> pDown = WzDbPolyline::createObject();
    pDown->addVertexAt(0, WzGePoint2d(30, 0), 0.0);
    pDown->addVertexAt(1, WzGePoint2d(34, 0), 0.0);
    pDown->addVertexAt(2, WzGePoint2d(34, 3), 0.0);
    pDown->setNormal(WzGeVector3d(0, 0, -1));
    pDown->setElevation(2.0);
    ASSERT_EQ(p->appendLoopFromBoundary(pDown.get(), false, 1e-6), eOk);
    ASSERT_EQ(p->getLoopAt(2, v, b), eOk);
    ASSERT_EQ(v.length(), 3u);
    // The arbitrary axis of (0, 0, -1) is x' = (-1, 0, 0), y' = (0, 1, 0).
    EXPECT_TRUE(v[0].isEqualTo(WzGePoint2d(-30, 0)));
    // The x values change sign and the y values do not, so the triangle comes in mirrored. The
    // elevation of 2 lies along the normal and vanishes in the projection.
    EXPECT_TRUE(v[2].isEqualTo(WzGePoint2d(-34, 3)));

    // A 2D polyline with its vertices.
    const WzSmartPtr<WzDb2dPolyline> pOld = resident<WzDb2dPolyline>();
    for (const WzGePoint3d& at : {WzGePoint3d(40, 0, 0), WzGePoint3d(44, 0, 0), WzGePoint3d(44, 4, 0)})
    {
        // The vertices of this kind of polyline are objects of their own with 3D positions, so
        // each one is created and appended. The polyline is not told to close, yet it gives a loop
        // of three vertices.
        const WzSmartPtr<WzDb2dVertex> pVertex = WzDb2dVertex::createObject();
        pVertex->setPosition(at);
        pOld->appendVertex(pVertex.get());
    }
    ASSERT_EQ(p->appendLoopFromBoundary(pOld.get(), true, 1e-6), eOk);
    ASSERT_EQ(p->getLoopAt(3, v, b), eOk);
    ASSERT_EQ(v.length(), 3u);
    EXPECT_TRUE(v[2].isEqualTo(WzGePoint2d(44, 4)));
    // The cast gives the null pointer a definite type, which a bare nullptr does not have.
    EXPECT_EQ(p->appendLoopFromBoundary(static_cast<const WzDbCircle*>(nullptr), true, 1e-6), eNullObjectPointer);
}

TEST_F(MPolygonTest, DxfSeedPointsComeByPosition)
{
    auto f = dxfGroups({G::newInt32Buffer(92, 2), G::newInt16Buffer(73, 0), G::newInt16Buffer(72, 0),
                        G::newInt32Buffer(93, 3), G::newPointBuffer(10, 0.0, 0.0, 0.0),
                        G::newPointBuffer(10, 5.0, 0.0, 0.0), G::newPointBuffer(10, 5.0, 5.0, 0.0),
                        G::newInt32Buffer(98, 2), G::newPointBuffer(10, 1.0, 1.0, 0.0),
                        G::newPointBuffer(10, 2.0, 1.5, 0.0), G::newPointBuffer(11, 0.5, 0.5, 0.0)});
    WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
    // Vertices and seed points share group code 10, so the counts tell them apart. The 93 claims
    // the next three points for the loop and the 98 the two after it; the offset has its own code,
    // 11.
    ASSERT_EQ(p->readDxfFields(f.get()), eOk);
    const WzDbHatchImpl* h = hatchOf(p.get());
    ASSERT_EQ(h->m_seedPoints.length(), 2u);
    EXPECT_TRUE(h->m_seedPoints[1].isEqualTo(WzGePoint2d(2, 1.5)));
    EXPECT_TRUE(p->getOffsetVector().isEqualTo(WzGeVector2d(0.5, 0.5)));
    // Announcing more seeds than follow: the next group ends them and is
    // read as itself, the record is short.
    auto g = dxfGroups({G::newInt32Buffer(98, 1000000), G::newPointBuffer(10, 1.0, 1.0, 0.0),
                        G::newPointBuffer(11, 0.5, 0.5, 0.0)});
    WzSmartPtr<WzDbMPolygon> q = resident<WzDbMPolygon>();
    EXPECT_EQ(q->readDxfFields(g.get()), eObjectImproperlyRead);
    // The one seed that did come is kept, and the million announced is neither reserved nor filled
    // up.
    EXPECT_EQ(hatchOf(q.get())->m_seedPoints.length(), 1u);
    EXPECT_TRUE(q->getOffsetVector().isEqualTo(WzGeVector2d(0.5, 0.5)));
    auto n = dxfGroups({G::newInt32Buffer(98, 1), G::newPointBuffer(10, kPolyNaN, 1.0, 0.0)});
    WzSmartPtr<WzDbMPolygon> r = resident<WzDbMPolygon>();
    EXPECT_EQ(r->readDxfFields(n.get()), eObjectImproperlyRead);
    // The seed with NaN is dropped, not stored.
    EXPECT_EQ(hatchOf(r.get())->m_seedPoints.length(), 0u);
}
} // namespace mpolygon_test

namespace mpolygon_test
{
// The ray cast to the right passes exactly through a vertex, or through the
// point where a circle loop's two half circles meet: each segment ending
// there must not count the same crossing twice. The drawn loops sit at the
// vertices plus the offset vector, and the queries take world points.
TEST_F(MPolygonTest, PointsLevelWithAVertexAndPolygonsWithAnOffset)
{
    // Each row is a polygon of one loop with its own offset and one query point, so the expected
    // result is simply inside or outside.
    struct Case
    {
        const char* what;
        WzArray<WzGePoint2d> vertices;
        WzArray<double> bulges;
        WzGeVector2d offset;
        double x, y;
        bool inside;
    };
    // An odd number of crossings to the right means inside. From the diamond's centre the corner
    // (5, 0) ends two edges but must count once; from (-9, 0) both corners together must come out
    // even. The notch tip at (6, 5) touches the ray from above and must not change the parity,
    // leaving the edge at x = 10. The bulge of 1e-8 on a chord of 10 means a radius of about
    // 2.5e8, and losing that edge would turn outside into inside.
    const Case cases[] = {
        {"diamond, its centre level with the right corner", points2d({{0, -5}, {5, 0}, {0, 5}, {-5, 0}}), {},
         WzGeVector2d(), 0, 0, true},
        {"diamond, left of it, level with both corners", points2d({{0, -5}, {5, 0}, {0, 5}, {-5, 0}}), {},
         WzGeVector2d(), -9, 0, false},
        {"square, level with its bottom edge, left of it", ccwSquare(0, 0, 10), {}, WzGeVector2d(), -5, 0, false},
        {"notch pointing down into the ray, inside", points2d({{0, 0}, {10, 0}, {10, 10}, {6, 5}, {4, 10}, {0, 10}}),
         {}, WzGeVector2d(), 2, 5, true},
        {"a circle's centre", points2d({{6, 5}, {4, 5}}), doubles({1.0, 1.0}), WzGeVector2d(), 5, 5, true},
        {"a clockwise circle's centre", points2d({{6, 5}, {4, 5}}), doubles({-1.0, -1.0}), WzGeVector2d(), 5, 5, true},
        {"left of a circle, level with both joints", points2d({{6, 5}, {4, 5}}), doubles({1.0, 1.0}), WzGeVector2d(),
         0, 5, false},
        // Its left edge bows out by a hair: crossings near its ends still count.
        {"left of a square with a nearly straight arc, near its top", ccwSquare(0, 0, 10), doubles({0, 0, 0, 1e-8}),
         WzGeVector2d(), -5, 9.999, false},
        {"inside the square as drawn, shifted by (20, 30)", ccwSquare(0, 0, 10), {}, WzGeVector2d(20, 30), 25, 35, true},
        {"inside the loop's own numbers, outside as drawn", ccwSquare(0, 0, 10), {}, WzGeVector2d(20, 30), 5, 5,
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // A new polygon for each row keeps one loop per query, so the count is 1 or 0.
        WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
        ASSERT_EQ(p->appendLoop(c.vertices, c.bulges), eOk);
        // The offset is set after the loop went in and does not alter the stored vertices. The
        // query has to allow for it: (25, 35) less (20, 30) is (5, 5), inside, while (5, 5)
        // becomes (-15, -25), outside.
        rec(p.get())->m_offset = c.offset;
        WzArray<std::int32_t> indices;
        EXPECT_EQ(p->getLoopsAtPoint(WzGePoint3d(c.x, c.y, 0), indices, 1e-9), c.inside ? 1 : 0);
    }
    // On the boundary as drawn, not where the loop's own numbers lie.
    WzSmartPtr<WzDbMPolygon> p = resident<WzDbMPolygon>();
    ASSERT_EQ(p->appendLoop(ccwSquare(0, 0, 10), WzArray<double>()), eOk);
    rec(p.get())->m_offset = WzGeVector2d(20, 30);
    // Less the offset, (30, 35) is (10, 5) on the right edge, while (10, 5) becomes (-10, -25),
    // far from the square.
    EXPECT_TRUE(p->isPointOnLoopBoundary(WzGePoint3d(30, 35, 0), 0, 1e-9));
    EXPECT_FALSE(p->isPointOnLoopBoundary(WzGePoint3d(10, 5, 0), 0, 1e-9));
    WzArray<std::int32_t> indices;
    // The point (20, 32) is (0, 2) in the loop's own numbers, on the left edge. A point on a
    // boundary is listed with its loop just as an inner one is.
    EXPECT_EQ(p->getLoopsAtPoint(WzGePoint3d(20, 32, 0), indices, 1e-9), 1);
}
} // namespace mpolygon_test
