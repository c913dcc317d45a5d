// How multileaders draw and what extents they report: the multileaders of
// the shared drawings against the pieces their R12 saves hold, and small
// hand-made multileaders for the rules of lines, landings, arrowheads, text
// frames and rules, hostile values and the DXF groups that have no place.

#include "fileio/DwgLoadFixture.h"
#include "../RecordingDraw.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include "database/annotation/WzDbAnnotativeObjectPE.h"
#include "database/annotation/WzDbMLeaderObjectContextData.h"
#include "database/annotation/WzDbTextObjectContextData.h"
#include "database/fields/WzDbField.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbFieldList.h"
#include "database/multileader/WzDbLineIntersection.h"
#include "database/multileader/WzDbMLeader.h"
#include "database/multileader/WzDbMLeaderDrawing.h"
#include "database/multileader/WzDbMLeaderImpl.h"
#include "database/mtext/WzDbMText.h"
#include "database/registry/WzDbDatabase.h"
#include "database/scene/WzDbMLeaderStyle.h"
#include "database/scene/WzDbMLeaderStyleImpl.h"
#include "database/blockref/WzDbBlockReference.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/text/WzDbAttribute.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/surfaces/WzGePlane.h"
#include "runtime/versions/WzDwgVersion.h"
#include "runtime/errors/WzError.h"

namespace mleader_draw_test
{
using draw_test::Primitive;

// Geometry that keeps the nested drawables it is handed and the extents set.
class NestedGeometry : public draw_test::RecordingGeometry<WzGiDummyWorldGeometry>
{
public:
    // The tests cast and read these drawables after worldDraw has returned, so the list keeps
    // smart pointers and not the raw pointers it is handed.
    std::vector<WzRxObjectPtr> nested;
    // Runs in step with nested: entry i is the marker that was in force when nested[i] arrived, or
    // -1 when no marker source is attached.
    std::vector<std::int64_t> nestedMarkers;
    std::vector<WzGeExtents3d> extents;
    // Points at the marker inside the traits of the draw that owns this geometry; MarkedDraw sets
    // it. The draw method below copes with null, but the overrides in MarkingGeometry read through
    // it unchecked.
    std::int64_t* pMarker = nullptr;
    // A nested drawable is stored and not asked to draw itself. The primitives of a text or a
    // block therefore stay out of the recorded ones, and the tests can count exactly the lines and
    // polygons of the multileader itself.
    void draw(WzGiDrawable* pDrawable) override
    {
        nested.push_back(WzRxObjectPtr(pDrawable));
        nestedMarkers.push_back(pMarker ? *pMarker : -1);
    }
    // Boxes are collected in a list and not merged, so a test can also check how many times the
    // extents were reported.
    void setExtents(const WzGeExtents3d& box) override { extents.push_back(box); }
};

// Traits that keep the marker, colour and fill in force.
class MarkerTraits : public draw_test::RecordingTraits
{
public:
    std::int64_t marker = -1;
    // Stays -1 until the drawing code sets a fill. The arrowhead tests expect 1 for a filled
    // arrowhead and 2 for one drawn with FILLMODE off.
    std::int32_t fillType = -1;
    WzCmEntityColor color{0xC3000007u};
    void setSelectionMarker(std::int64_t m) override { marker = m; }
    void setFillType(std::int32_t type) override { fillType = type; }
    void setTrueColor(const WzCmEntityColor& c) override { color = c; }
    // Answers the colour last set, so drawing code that reads the colour and later puts it back
    // gets its own value and not a fixed one.
    WzCmEntityColor trueColor() const override { return color; }
};

// Polylines with the marker that was in force when each was drawn.
struct MarkedPolyline
{
    std::vector<WzGePoint3d> points;
    std::int64_t marker;
};

// Records every polyline with the traits' marker at the time.
class MarkingGeometry : public NestedGeometry
{
public:
    // Kept in drawing order. The test of the shared drawings relies on it: the leader line comes
    // at index 0 and the landing at index 1.
    std::vector<MarkedPolyline> lines;
    std::vector<std::int64_t> polygonMarkers;
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                  std::int64_t baseMarker) override
    {
        // The base call has to come first, because the next line takes the points from the
        // primitive it has just added at the end of prims.
        NestedGeometry::polyline(count, pPoints, pNormal, baseMarker);
        // The marker is copied by value, since the traits' marker changes as drawing goes on.
        // pMarker must be set here, so this geometry is meant to be used through MarkedDraw.
        lines.push_back({prims.back().points, *pMarker});
    }
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override
    {
        NestedGeometry::polygon(count, pPoints);
        // One marker for each polygon, in the order of the base class's polygon list, so equal
        // indices in the two belong together.
        polygonMarkers.push_back(*pMarker);
    }
};

// The geometry knows the traits' marker at the time of each primitive.
template <class Geometry>
class MarkedDraw : public draw_test::WorldDrawOf<MarkerTraits, Geometry>
{
public:
    // Both members are reached through "this" because the base class depends on the template
    // parameter. The pointer leads to another member of the same object, so a copied draw would go
    // on reading the marker of the one it was copied from.
    MarkedDraw() { this->geometry_.pMarker = &this->traits.marker; }
};
using MlWorldDraw = MarkedDraw<NestedGeometry>;
using MarkingWorldDraw = MarkedDraw<MarkingGeometry>;

// The default tolerance suits expected coordinates typed with four decimals; tests on exact values
// pass a tighter one. A point with a NaN coordinate is near nothing, as the comparison is then
// false.
bool near(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-4) { return a.distanceTo(b) <= tol; }

// Direction counts: a must be the first point and b the second. A polyline of three or more points
// does not match even if it runs through both, so a line drawn in pieces has to be checked piece
// by piece.
bool hasSegment(const std::vector<MarkedPolyline>& lines, const WzGePoint3d& a, const WzGePoint3d& b)
{
    for (const MarkedPolyline& l : lines)
        if (l.points.size() == 2 && near(l.points[0], a) && near(l.points[1], b)) return true;
    return false;
}

// A triangle holding the three points in any order.
bool sameTriangle(const std::vector<WzGePoint3d>& tri, const WzGePoint3d (&expected)[3])
{
    // With the size fixed at three and the expected corners further apart than the tolerance,
    // finding each expected corner means that the three points pair off one to one. Winding and
    // starting corner are left open.
    if (tri.size() != 3) return false;
    for (const WzGePoint3d& e : expected)
    {
        bool found = false;
        for (const WzGePoint3d& q : tri) found = found || near(q, e);
        if (!found) return false;
    }
    return true;
}

// The cast is unchecked and rests on a WzDbMLeader having a WzDbMLeaderImpl behind it. The tests
// use it to set up states directly, past the checks and side effects of the public setters.
WzDbMLeaderImpl* impl(WzDbMLeader* p) { return static_cast<WzDbMLeaderImpl*>(WzDbObjectImpl::getImpl(p)); }

class MLeaderDrawTest : public DwgLoadFixture
{
protected:
    // A multileader outside any database with one root at c, dogleg
    // direction dir and landing distance l, holding one line of the given
    // vertices; its style cannot open, so the effective style serves.
    WzSmartPtr<WzDbMLeader> makeLeader(const WzGePoint3d& c, const WzGeVector3d& dir, double l,
                                       const std::vector<WzGePoint3d>& vertices, double arrow = 0.0)
    {
        WzSmartPtr<WzDbMLeader> p = WzDbMLeader::createObject();
        // The record the multileader uses while it is not annotative. Tests that change geometry
        // later go through this same record, so they see what worldDraw reads.
        WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
        // The default of 0.0 gives no arrowhead, so a line starts exactly at its first vertex and
        // the line tests need not allow for shortening.
        r.m_arrowheadSize = arrow;
        WzMLeaderRoot& root = appendRoot(r.m_leaderRoots);
        // The line ends here when a dogleg is drawn, and the landing goes from here along the
        // dogleg direction. The point is not stored among the line's vertices, so one given vertex
        // is enough for a whole segment.
        root.m_connectionPoint = c;
        root.m_doglegDirection = dir;
        root.m_landingDistance = l;
        root.m_index = 0;
        // The line keeps its default index 0, which is the index the tests hand to getLastVertex,
        // numVertices and setLeaderLineBreaks.
        WzMLeaderLine& line = appendLeaderLine(root.m_leaderLines);
        for (const WzGePoint3d& v : vertices) line.m_vertices.append(v);
        return p;
    }
};

// ---------------------------------------------------------------- drawings

struct LeaderCase
{
    const char* path;
    // From the connection point to the far end of the landing. It runs to the left in the one
    // drawing (18.2104 to 17.8504) and to the right in the other (-2239.4884 to -2239.1284), 0.36
    // long in both.
    WzGePoint3d landing[2];
    // From the back of the arrowhead, not its tip, to the connection point, since the arrowhead
    // takes its own length off the line.
    WzGePoint3d line[2];
    // The tip stands in the middle here, between the two back corners, though the comparison
    // accepts any order.
    WzGePoint3d arrow[3];
    WzGePoint3d textLocation;
    double textHeight;
};

// The pieces of each multileader as its R12 save ("*U5" of r12/Leader.dxf,
// "*U38" of example_r12.dxf) holds them; the text location is the MText's
// (the R12 text sits one text height lower, on its baseline).
TEST_F(MLeaderDrawTest, MultileadersOfTheSharedDrawingsDrawWhatTheirR12SavesHold)
{
    // The numbers hang together: the back corners (20.2001, 13.8293) and (20.1791, 13.7731) have
    // their middle at the line's start (20.1896, 13.8012), and the tip lies 0.18 further on. The
    // text starts 0.09, half its height, beyond the landing's end and the same amount above it.
    const LeaderCase leader{"",
                            {WzGePoint3d(18.2104, 14.5431, 0), WzGePoint3d(17.8504, 14.5431, 0)},
                            {WzGePoint3d(20.1896, 13.8012, 0), WzGePoint3d(18.2104, 14.5431, 0)},
                            {WzGePoint3d(20.2001, 13.8293, 0), WzGePoint3d(20.3582, 13.7380, 0),
                             WzGePoint3d(20.1791, 13.7731, 0)},
                            WzGePoint3d(17.7604, 14.6331, 0),
                            0.18};
    // The same layout at a larger text size: the arrowhead is 4.0 long and 4.0 / 3 wide at its
    // back, and the text starts 2.0 beyond the landing's end and 2.0 above it.
    const LeaderCase example{"",
                             {WzGePoint3d(-2239.4884, 607.2184, 0), WzGePoint3d(-2239.1284, 607.2184, 0)},
                             {WzGePoint3d(-2575.3507, 145.6628, 0), WzGePoint3d(-2239.4884, 607.2184, 0)},
                             {WzGePoint3d(-2574.8117, 145.2706, 0), WzGePoint3d(-2577.7042, 142.4285, 0),
                              WzGePoint3d(-2575.8898, 146.0551, 0)},
                             WzGePoint3d(-2237.1284, 609.2184, 0),
                             4.0};
    // Each entry is a path below the drawings folder with the handle of the multileader in it and
    // the geometry expected. One handle serves all versions of a drawing, because the saves keep
    // handles.
    std::vector<std::pair<std::string, std::pair<std::uint64_t, const LeaderCase*>>> drawings;
    for (const char* year : {"2000", "2004", "2007", "2010", "2013", "2018"})
        for (const char* ext : {".dwg", ".dxf"})
        {
            drawings.push_back({std::string(year) + "/Leader" + ext, {0x732, &leader}});
            drawings.push_back({std::string("example_") + year + ext, {0x640, &example}});
        }
    drawings.push_back({"r14/Leader.dwg", {0x732, &leader}});
    drawings.push_back({"example_r14.dwg", {0x640, &example}});
    drawings.push_back({"example_2000.dxfb", {0x640, &example}});
    // Counts the drawings really compared, so that the check at the end can tell a full run from
    // one in which nearly all files were skipped.
    int drawn = 0;
    for (const auto& [name, what] : drawings)
    {
        const std::string path = testdata() + "/drawings/" + name;
        // A drawing that is not there is passed over and not counted; the check after the loop
        // limits how many may be absent.
        if (!std::filesystem::exists(path)) continue;
        SCOPED_TRACE(name);
        const WzDbDatabasePtr pDb = read(path);
        ASSERT_TRUE(pDb);
        WzDbObjectPtr pObject;
        ASSERT_EQ(pDb->getObjectId(false, WzDbHandle(what.first)).openObject(pObject, WzDb::kForRead, false), eOk);
        const WzSmartPtr<WzDbMLeader> p = tryCast<WzDbMLeader>(pObject.get());
        ASSERT_TRUE(p);
        const LeaderCase& expected = *what.second;

        MarkingWorldDraw wd;
        // Header variables such as FILLMODE reach the drawing code through the context's database,
        // so it is set before worldDraw.
        wd.ctx.pDb = pDb.get();
        ASSERT_TRUE(p->worldDraw(&wd));
        const std::vector<MarkedPolyline>& lines = wd.geometry_.lines;
        // Exactly two polylines: the arrowhead arrives as a polygon and the text as a nested
        // drawable, so neither adds to this list. The assert also guards the fixed indices used
        // below.
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_TRUE(hasSegment(lines, expected.landing[0], expected.landing[1]));
        EXPECT_TRUE(hasSegment(lines, expected.line[0], expected.line[1]));
        // The leader line (5001), then the landing of root 0 (10001).
        EXPECT_EQ(lines[0].marker, 5001);
        EXPECT_EQ(lines[1].marker, 10001);
        ASSERT_EQ(wd.geometry_.polygons.size(), 1u);
        EXPECT_TRUE(sameTriangle(wd.geometry_.polygons[0], expected.arrow));
        // The arrowhead has marker 1, apart from the markers of the line and of the landing, so a
        // pick can tell the pieces from one another.
        EXPECT_EQ(wd.geometry_.polygonMarkers[0], 1);
        // The text content, drawn as one multiline text with marker 15001.
        ASSERT_EQ(wd.geometry_.nested.size(), 1u);
        EXPECT_EQ(wd.geometry_.nestedMarkers[0], 15001);
        const WzSmartPtr<WzDbMText> pText = WzDbMText::tryCast(wd.geometry_.nested[0].get());
        ASSERT_TRUE(pText);
        // The default tolerance of 1e-4 applies, as the expected location has four decimals; the
        // height is a stored value and is held to 1e-9.
        EXPECT_TRUE(near(pText->location(), expected.textLocation));
        EXPECT_NEAR(pText->textHeight(), expected.textHeight, 1e-9);

        // Zoom to extents sees the landing, the line and the arrowhead.
        WzGeExtents3d box;
        ASSERT_EQ(p->getGeomExtents(box), eOk);
        // Compares x and y with a margin of 1e-4, because the expected points are rounded to four
        // decimals and may lie just outside a box computed in full precision.
        const auto inside = [&](const WzGePoint3d& q) {
            return q.x >= box.minPoint().x - 1e-4 && q.y >= box.minPoint().y - 1e-4 &&
                   q.x <= box.maxPoint().x + 1e-4 && q.y <= box.maxPoint().y + 1e-4;
        };
        for (const WzGePoint3d& q : expected.arrow) EXPECT_TRUE(inside(q));
        EXPECT_TRUE(inside(expected.landing[1]));
        // The insertion point of the text alone is asked for, so this check does not depend on how
        // wide the text comes out with the fonts at hand.
        EXPECT_TRUE(inside(expected.textLocation));
        // The extents pass reports the same box and draws nothing.
        MlWorldDraw extents;
        // The regeneration type is what turns the same worldDraw call into an extents pass; it has
        // to be set before the call.
        extents.regen = kWzGiForExtents;
        extents.ctx.pDb = pDb.get();
        ASSERT_TRUE(p->worldDraw(&extents));
        // One box for the whole multileader, not one for each piece. The comparison with
        // getGeomExtents below would otherwise hold for a part alone.
        ASSERT_EQ(extents.geometry_.extents.size(), 1u);
        EXPECT_TRUE(extents.geometry_.extents[0].minPoint().isEqualTo(box.minPoint()));
        EXPECT_TRUE(extents.geometry_.extents[0].maxPoint().isEqualTo(box.maxPoint()));
        EXPECT_TRUE(extents.geometry_.prims.empty());
        ++drawn;
    }
    if (std::filesystem::exists(testdata() + "/drawings/2013/Leader.dwg"))
    {
        // The list has 27 names: six years times two extensions times two drawings, and three
        // more. At least 20 must have been compared, but this is asked only where the drawings are
        // installed, so a checkout without them still passes.
        EXPECT_GE(drawn, 20);
    }
}

// ---------------------------------------------------------------- lines and landings

struct LandingCase
{
    const char* what;
    bool enableDogleg;
    // 1 is the straight kind and 2 the spline kind; kind 0, which draws no leader, has a test of
    // its own.
    std::uint16_t leaderType;
    // Signed, and used as it is for the expected points: a negative distance puts the landing's
    // end on the opposite side of the connection point.
    double distance;
    std::uint16_t attachmentDirection;
    bool landingDrawn;
    // Where the drawn line must end. It is checked for the straight kind only, since a spline
    // arrives as a curve and not as a two-point polyline.
    WzGePoint3d lineEnd;
    // What getLastVertex must answer. It is kept apart from the drawn end because the two differ
    // for a negative distance and for a vertical root.
    WzGePoint3d lastVertex;
};

// The leader drawing's multileader mirrored about a vertical line with
// MIRRTEXT off, then moved by each move type and closed: its arrowhead tip
// stays on the (moved or kept) first vertex and its text reads along +x.
TEST_F(MLeaderDrawTest, MirroredMovedAndClosedMultileaderKeepsItsArrowTipAndReadsForward)
{
    const std::string path = testdata() + "/drawings/2013/Leader.dwg";
    if (!std::filesystem::exists(path)) GTEST_SKIP();
    // The mirror plane stands at x = 15 with its normal along x, so x becomes 30 - x and y stays:
    // the connection point at 18.2104 goes to 11.7896.
    const WzGeMatrix3d mirror =
        WzGeMatrix3d().setToMirroring(WzGePlane(WzGePoint3d(15.0, 0.0, 0.0), WzGeVector3d::kXAxis));
    const WzGeVector3d offset(0.75, -0.5, 0.0);
    for (int moveType : {0, 1, 2})
    {
        SCOPED_TRACE(moveType);
        const WzDbDatabasePtr pDb = read(path);
        ASSERT_TRUE(pDb);
        // Set before transformBy, so that the mirroring and the drawing both see MIRRTEXT off.
        pDb->impl()->m_MIRRTEXT = false;
        const WzDbObjectId id = pDb->getObjectId(false, WzDbHandle(0x732));
        WzGePoint3d tip;
        {
            // The inner scope matters: its smart pointers let go of the object at the closing
            // brace, which ends the write access before the object is opened again for reading and
            // drawn.
            WzDbObjectPtr pObject = id.open(WzDb::kForWrite);
            const WzSmartPtr<WzDbMLeader> p = tryCast<WzDbMLeader>(pObject.get());
            ASSERT_TRUE(p);
            ASSERT_EQ(p->transformBy(mirror), eOk);
            // Read after the mirroring and before the move, so it is the mirrored tip, and it is a
            // copy that the move cannot change. For move type 0 the offset is added below; for
            // types 1 and 2 the tip must stay where it is.
            tip = impl(p.get())->m_defaultContext.m_leaderRoots[0].m_leaderLines[0].m_vertices[0];
            ASSERT_EQ(p->moveMLeader(offset, moveType, false), eOk);
            if (moveType == 0) tip += offset;
        }
        WzDbObjectPtr pObject = id.open(WzDb::kForRead);
        const WzSmartPtr<WzDbMLeader> p = tryCast<WzDbMLeader>(pObject.get());
        MarkingWorldDraw wd;
        wd.ctx.pDb = pDb.get();
        ASSERT_TRUE(p->worldDraw(&wd));
        ASSERT_EQ(wd.geometry_.polygons.size(), 1u);
        bool onTip = false;
        // The tip comes from the stored vertex and not from typed decimals, so a tolerance of 1e-9
        // is enough. Any corner may be the tip, as the order of the corners is not fixed.
        for (const WzGePoint3d& q : wd.geometry_.polygons[0]) onTip = onTip || q.distanceTo(tip) <= 1e-9;
        EXPECT_TRUE(onTip);
        ASSERT_EQ(wd.geometry_.nested.size(), 1u);
        const WzSmartPtr<WzDbMText> pText = WzDbMText::tryCast(wd.geometry_.nested[0].get());
        ASSERT_TRUE(pText);
        // A plain mirroring about a vertical line would turn the direction +x into -x and the text
        // would read backwards; with MIRRTEXT off it must come out along +x with its normal still
        // +z.
        EXPECT_TRUE(pText->direction().isEqualTo(WzGeVector3d::kXAxis));
        EXPECT_TRUE(pText->normal().isEqualTo(WzGeVector3d::kZAxis));
    }
}

TEST_F(MLeaderDrawTest, LandingAndTheLineEndFollowTheDoglegRule)
{
    const WzGePoint3d c(10.0, 5.0, 0.0);
    // Normalised to (-0.6, 0.8), so that distances can be multiplied straight onto it: with
    // distance 2 the end lies at (10 - 1.2, 5 + 1.6) = (8.8, 6.6).
    const WzGeVector3d dir = WzGeVector3d(-3.0, 4.0, 0.0).normal();
    const LandingCase cases[] = {
        {"dogleg", true, 1, 2.0, 0, true, c, c},
        {"dogleg off: the line ends past the landing", false, 1, 2.0, 0, false, c + dir * 2.0, c + dir * 2.0},
        {"spline kind takes the dogleg away", true, 2, 2.0, 0, false, c + dir * 2.0, c + dir * 2.0},
        {"tiny landing distance is none", true, 1, 1e-9, 0, false, c + dir * 1e-9, c + dir * 1e-9},
        // The drawing takes the magnitude, the vertex query the signed value.
        {"negative distance still draws it", true, 1, -1.0, 0, true, c, c - dir},
        // A vertical root has no landing; its line ends at the connection.
        {"vertical attachment", true, 1, 2.0, 1, false, c, c + dir * 2.0},
    };
    for (const LandingCase& k : cases)
    {
        SCOPED_TRACE(k.what);
        auto p = makeLeader(c, dir, k.distance, {WzGePoint3d(1.0, 1.0, 0.0)});
        WzDbMLeaderImpl* m = impl(p.get());
        m->m_enableDogleg = k.enableDogleg;
        m->m_leaderType = k.leaderType;
        // The attachment direction belongs to the root and not to the entity, so it is set on the
        // one root that makeLeader has added.
        m->m_defaultContext.m_leaderRoots[0].m_attachmentDirection = k.attachmentDirection;
        MarkingWorldDraw wd;
        ASSERT_TRUE(p->worldDraw(&wd));
        const auto& lines = wd.geometry_.lines;
        int landings = 0;
        // Landings are told from leader lines by their marker, as both arrive as polylines.
        for (const MarkedPolyline& l : lines) landings += l.marker == 10001 ? 1 : 0;
        EXPECT_EQ(landings, k.landingDrawn ? 1 : 0);
        if (k.landingDrawn)
        {
            // For the distance -1 this is the segment from (10, 5) to (10.6, 4.2): the landing is
            // drawn, but it points against the dogleg direction.
            EXPECT_TRUE(hasSegment(lines, c, c + dir * k.distance));
        }
        if (k.leaderType == 1)
        {
            EXPECT_TRUE(hasSegment(lines, WzGePoint3d(1.0, 1.0, 0.0), k.lineEnd));
        }
        else
        {
            // The spline kind gives one curve in place of the polyline, and its end is covered
            // through getLastVertex below.
            int nurbs = 0;
            for (const Primitive& q : wd.geometry_.prims) nurbs += q.kind == "nurbs" ? 1 : 0;
            EXPECT_EQ(nurbs, 1);
        }
        WzGePoint3d last;
        ASSERT_EQ(p->getLastVertex(0, last), eOk);
        // The tolerance has to be this tight for the tiny distance: its last vertex lies 1e-9 away
        // from the connection point, which 1e-12 can tell apart and the default 1e-4 could not.
        EXPECT_TRUE(near(last, k.lastVertex, 1e-12)) << last.x << " " << last.y;
    }
}

TEST_F(MLeaderDrawTest, LeaderTypeZeroDrawsOnlyTheContentAndALineWithoutVerticesOnlyItsLanding)
{
    const WzGePoint3d c(2.0, 3.0, 0.0);
    {
        // An arrowhead size of 0.25 is given on purpose: with no polygon drawn, it is the leader
        // type that suppresses the arrowhead and not a missing size.
        auto p = makeLeader(c, WzGeVector3d::kXAxis, 1.0, {WzGePoint3d(-4.0, -1.0, 0.0)}, 0.25);
        impl(p.get())->m_leaderType = 0;
        MarkingWorldDraw wd;
        ASSERT_TRUE(p->worldDraw(&wd));
        EXPECT_TRUE(wd.geometry_.lines.empty());
        EXPECT_TRUE(wd.geometry_.polygons.empty());
    }
    {
        // No vertices: the landing alone, never a line to the world origin.
        auto p = makeLeader(c, WzGeVector3d::kXAxis, 1.0, {}, 0.25);
        MarkingWorldDraw wd;
        ASSERT_TRUE(p->worldDraw(&wd));
        ASSERT_EQ(wd.geometry_.lines.size(), 1u);
        EXPECT_TRUE(hasSegment(wd.geometry_.lines, c, c + WzGeVector3d::kXAxis));
        // The arrowhead size is set here too, but without a first vertex there is no point for the
        // arrowhead to sit on.
        EXPECT_TRUE(wd.geometry_.polygons.empty());
    }
}

TEST_F(MLeaderDrawTest, ArrowheadSitsOnTheFirstPointAndShortensTheLine)
{
    const WzGePoint3d c(0.0, 0.0, 0.0);
    const WzGePoint3d tip(-3.0, -4.0, 0.0);  // 5 from c
    struct Case
    {
        // The limit is half of the first segment, here 5 / 2 = 2.5. That size is still drawn,
        // while 2.6 is left out, as are a size too small to see and a negative zero.
        double size;
        bool drawn;
    } cases[] = {{0.5, true}, {2.5, true}, {2.6, false}, {1e-11, false}, {-0.0, false}};
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.size);
        auto p = makeLeader(c, WzGeVector3d::kXAxis, 1.0, {tip}, k.size);
        MarkingWorldDraw wd;
        ASSERT_TRUE(p->worldDraw(&wd));
        ASSERT_EQ(wd.geometry_.polygons.size(), k.drawn ? 1u : 0u);
        const WzGeVector3d u = (c - tip).normal();
        // For size 0.5 the unit vector (0.6, 0.8) moves the start from (-3, -4) to (-2.7, -3.6).
        // Without an arrowhead the line must begin at the vertex itself and leave no gap.
        const WzGePoint3d start = k.drawn ? tip + u * k.size : tip;
        EXPECT_TRUE(hasSegment(wd.geometry_.lines, start, c));
        if (!k.drawn) continue;
        // The triangle: tip, and two corners one size back, a sixth of it aside.
        const WzGeVector3d side(-u.y, u.x, 0.0);
        // The whole back edge is a third of the size. For size 0.5 the corners lie 0.5 / 6, about
        // 0.083, to each side of the line's start.
        const WzGePoint3d expected[3] = {tip + u * k.size + side * (k.size / 6.0), tip,
                                         tip + u * k.size - side * (k.size / 6.0)};
        EXPECT_TRUE(sameTriangle(wd.geometry_.polygons[0], expected));
        // Without a database the arrowhead is filled.
        EXPECT_EQ(wd.traits.fillType, 1);
    }
}

TEST_F(MLeaderDrawTest, ArrowheadFillFollowsFillmode)
{
    const WzDbDatabasePtr pDb = newDrawing();
    for (const bool fill : {true, false})
    {
        SCOPED_TRACE(fill);
        pDb->impl()->m_FILLMODE = fill;
        // The multileader is not added to the drawing, so FILLMODE can reach it only through the
        // database of the draw context.
        auto p = makeLeader(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, 1.0, {WzGePoint3d(-5.0, 2.0, 0.0)}, 0.5);
        MarkingWorldDraw wd;
        wd.ctx.pDb = pDb.get();
        ASSERT_TRUE(p->worldDraw(&wd));
        ASSERT_EQ(wd.geometry_.polygons.size(), 1u);
        EXPECT_EQ(wd.traits.fillType, fill ? 1 : 2);
    }
}

TEST_F(MLeaderDrawTest, ArrowheadBlockChoiceByLineIndex)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzDbObjectId a = pDb->addObject(WzDbBlockTableRecord::createObject().get());
    const WzDbObjectId b = pDb->addObject(WzDbBlockTableRecord::createObject().get());
    const WzDbObjectId own = pDb->addObject(WzDbBlockTableRecord::createObject().get());
    struct Case
    {
        // How many arrowhead entries the list has: the first names block a, the second block b.
        int entries;
        bool firstIsDefault;
        WzDbObjectId line0, line1, line2;
    } cases[] = {
        {0, false, own, own, own}, {1, false, a, own, own}, {1, true, own, a, own},
        {2, false, b, a, own},     {2, true, a, b, own},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(std::to_string(k.entries) + (k.firstIsDefault ? " default" : ""));
        WzArray<WzMLeaderArrowheadEntry> entries;
        if (k.entries >= 1) entries.append({k.firstIsDefault, a});
        if (k.entries >= 2) entries.append({false, b});
        EXPECT_EQ(arrowheadBlockFor(0, entries, own), k.line0);
        EXPECT_EQ(arrowheadBlockFor(1, entries, own), k.line1);
        EXPECT_EQ(arrowheadBlockFor(2, entries, own), k.line2);
    }
    // An id that is no block record gives the default triangle.
    WzArray<WzMLeaderArrowheadEntry> none;
    EXPECT_TRUE(arrowheadBlockFor(0, none, pDb->layerZeroId()).isNull());
}

TEST_F(MLeaderDrawTest, SplineWithRepeatedPointsIsLeftOutAndSplframeDrawsTheControlPolygon)
{
    const WzDbDatabasePtr pDb = newDrawing();
    for (const bool repeated : {false, true})
        for (const bool frame : {false, true})
        {
            SCOPED_TRACE(std::string(repeated ? "repeated " : "") + (frame ? "splframe" : ""));
            pDb->impl()->m_SPLFRAME = frame;
            std::vector<WzGePoint3d> pts = {WzGePoint3d(-6.0, -2.0, 0.0), WzGePoint3d(-3.0, 1.0, 0.0)};
            // Repeats the last vertex, so two neighbouring points of the curve coincide and the
            // curve has a piece of length zero.
            if (repeated) pts.push_back(pts.back());
            auto p = makeLeader(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, 1.0, pts);
            impl(p.get())->m_leaderType = 2;
            MarkingWorldDraw wd;
            wd.ctx.pDb = pDb.get();
            ASSERT_TRUE(p->worldDraw(&wd));
            int nurbs = 0;
            for (const Primitive& q : wd.geometry_.prims) nurbs += q.kind == "nurbs" ? 1 : 0;
            // The repeated point drops the whole curve; it is not drawn with the duplicate taken
            // out.
            EXPECT_EQ(nurbs, repeated ? 0 : 1);
            // The frame polyline goes without a normal; the spline kind has no landing.
            EXPECT_EQ(wd.geometry_.lines.size(), std::size_t(!repeated && frame ? 1 : 0));
        }
}

TEST_F(MLeaderDrawTest, BreaksDrawOnlyThePairsTheDataHold)
{
    const WzDbDatabasePtr pDb = newDrawing();
    // The line lies on the x axis from 0 to 10 and the landing from 10 to 12, so each break point
    // below can be read as a distance along it.
    auto p = makeLeader(WzGePoint3d(10.0, 0.0, 0.0), WzGeVector3d::kXAxis, 2.0, {WzGePoint3d(0.0, 0.0, 0.0)});
    WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
    WzMLeaderLine& line = r.m_leaderRoots[0].m_leaderLines[0];
    WzMLeaderLineBreak br;
    // Segment 0 goes from the stored vertex to the connection point, as the line has a single
    // vertex.
    br.m_segmentIndex = 0;
    br.m_startPoints.append(WzGePoint3d(2.0, 0.0, 0.0));
    br.m_endPoints.append(WzGePoint3d(3.0, 0.0, 0.0));
    br.m_startPoints.append(WzGePoint3d(5.0, 0.0, 0.0));  // no end: not a pair
    line.m_breaks.append(br);
    WzMLeaderRoot& root = r.m_leaderRoots[0];
    root.m_breakStartPoints.append(WzGePoint3d(10.5, 0.0, 0.0));
    root.m_breakEndPoints.append(WzGePoint3d(11.0, 0.0, 0.0));
    // A second start without an end, this time on the landing: it must not cut the piece from 11
    // to 12.
    root.m_breakStartPoints.append(WzGePoint3d(11.5, 0.0, 0.0));
    pDb->addObject(p.get());
    MarkingWorldDraw wd;
    wd.ctx.pDb = pDb.get();
    ASSERT_TRUE(p->worldDraw(&wd));
    const auto& lines = wd.geometry_.lines;
    EXPECT_TRUE(hasSegment(lines, WzGePoint3d(0, 0, 0), WzGePoint3d(2, 0, 0)));
    EXPECT_TRUE(hasSegment(lines, WzGePoint3d(3, 0, 0), WzGePoint3d(10, 0, 0)));
    EXPECT_TRUE(hasSegment(lines, WzGePoint3d(10, 0, 0), WzGePoint3d(10.5, 0, 0)));
    EXPECT_TRUE(hasSegment(lines, WzGePoint3d(11, 0, 0), WzGePoint3d(12, 0, 0)));
    // Two pieces of the line and two of the landing. A fifth would mean that one of the unpaired
    // starts, at 5 or at 11.5, had been taken for a break.
    EXPECT_EQ(lines.size(), 4u);
}

TEST_F(MLeaderDrawTest, NonFiniteValuesLeaveTheirPieceOutAndTheExtentsFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first line's sole vertex is not finite, so this line must vanish with its arrowhead,
    // while the landing of its root is still drawn.
    auto p = makeLeader(WzGePoint3d(1.0, 1.0, 0.0), WzGeVector3d::kXAxis, 1.0, {WzGePoint3d(nan, 0.0, 0.0)}, 0.2);
    WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
    WzMLeaderLine& good = appendLeaderLine(r.m_leaderRoots[0].m_leaderLines);
    // An index of its own, as the line added by makeLeader already has 0.
    good.m_index = 1;
    good.m_vertices.append(WzGePoint3d(-3.0, 1.0, 0.0));
    WzMLeaderRoot& bad = appendRoot(r.m_leaderRoots);
    bad.m_index = 1;
    // The second root has an infinite connection point, so its landing from there must be left out
    // too.
    bad.m_connectionPoint = WzGePoint3d(std::numeric_limits<double>::infinity(), 0.0, 0.0);
    bad.m_doglegDirection = WzGeVector3d::kXAxis;
    bad.m_landingDistance = 1.0;
    MarkingWorldDraw wd;
    ASSERT_TRUE(p->worldDraw(&wd));
    for (const Primitive& q : wd.geometry_.prims)
        for (const WzGePoint3d& x : q.points) EXPECT_TRUE(std::isfinite(x.x) && std::isfinite(x.y));
    EXPECT_TRUE(hasSegment(wd.geometry_.lines, WzGePoint3d(1, 1, 0), WzGePoint3d(2, 1, 0)));
    // The one arrowhead belongs to the good line; the line with the NaN vertex has none although
    // the arrowhead size applies to both.
    EXPECT_EQ(wd.geometry_.polygons.size(), 1u);
    WzGeExtents3d box;
    ASSERT_EQ(p->getGeomExtents(box), eOk);
    ASSERT_TRUE(box.isValidExtents());
    EXPECT_TRUE(std::isfinite(box.minPoint().x) && std::isfinite(box.maxPoint().x));
    // The box goes from the good line's tip at -3 to the landing's end at 1 + 1 = 2. Neither the
    // NaN nor the infinite point has widened or spoiled it.
    EXPECT_NEAR(box.minPoint().x, -3.0, 1e-12);
    EXPECT_NEAR(box.maxPoint().x, 2.0, 1e-12);
}

TEST_F(MLeaderDrawTest, ExtentsHoldTheArrowheadAndTheLandingStartRule)
{
    // A long arrowhead sticking out sideways of the line's box.
    auto p = makeLeader(WzGePoint3d(0.0, 0.0, 0.0), WzGeVector3d::kXAxis, -1.0, {WzGePoint3d(-10.0, 0.0, 0.0)}, 3.0);
    WzGeExtents3d box;
    ASSERT_EQ(p->getGeomExtents(box), eOk);
    // A negative landing distance counts as no dogleg here: the start moves to -1.
    EXPECT_NEAR(box.maxPoint().x, -1.0, 1e-12);
    // The half width of an arrowhead of size 3 is 3 / 6 = 0.5, to both sides of the line.
    EXPECT_NEAR(box.maxPoint().y, 0.5, 1e-12);
    EXPECT_NEAR(box.minPoint().y, -0.5, 1e-12);
    // A per-line arrowhead size does not grow them.
    WzMLeaderLine& line = impl(p.get())->m_defaultContext.m_leaderRoots[0].m_leaderLines[0];
    line.m_arrowheadSize = 4.5;
    line.m_overrideFlags = 0x10u;
    WzGeExtents3d again;
    ASSERT_EQ(p->getGeomExtents(again), eOk);
    // If the size on the line counted, the half width would be 4.5 / 6 = 0.75; the box stays at
    // 0.5, which comes from the record's size.
    EXPECT_NEAR(again.maxPoint().y, 0.5, 1e-12);
    // Nothing to show: an empty box, still answered with 0.
    auto empty = WzDbMLeader::createObject();
    WzGeExtents3d none;
    EXPECT_EQ(empty->getGeomExtents(none), eOk);
    EXPECT_FALSE(none.isValidExtents());
}

TEST_F(MLeaderDrawTest, BlockAttributesTurnHalfATurnForANegativeTextDirectionUnlessTextMirrors)
{
    const WzDbDatabasePtr pDb = newDrawing();
    WzDbObjectId blockId, definitionId;
    {
        // The record joins the database before the definition is appended to it, so that the
        // definition gets an id. The scope closes both before the multileader is drawn.
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        blockId = pDb->addObject(pBlock.get());
        const WzSmartPtr<WzDbAttributeDefinition> pDefinition = WzDbAttributeDefinition::createObject();
        pDefinition->setTag(WzString(u"T"));
        // Starts at 0, left, so that the change to 2, right, shows in the check at the end.
        pDefinition->setHorizontalMode(0);
        definitionId = pBlock->appendEntity(pDefinition.get());
    }
    ASSERT_FALSE(definitionId.isNull());
    auto p = makeLeader(WzGePoint3d(4.0, 0.0, 0.0), WzGeVector3d::kXAxis, 1.0, {WzGePoint3d(9.0, 3.0, 0.0)});
    WzDbMLeaderImpl* m = impl(p.get());
    m->m_contentType = 1;
    // The entity's content type and the record's content must agree, so both are set to 1.
    // setContentType hands back the content of that kind, which is what makes the static cast
    // valid.
    static_cast<MLContent_Block*>(m->m_defaultContext.setContentType(1))->m_blockRecordId = blockId;
    m->m_textDirectionNegative = true;
    // Entries whose definition is of another class or does not open are left out.
    m->m_blockAttributes.append({definitionId, WzString(u"VAL"), 1, 0.0});
    m->m_blockAttributes.append({pDb->layerZeroId(), WzString(u"X"), 2, 0.0});
    m->m_blockAttributes.append({WzDbObjectId(), WzString(u"Y"), 3, 0.0});
    for (const bool mirrorText : {false, true})
    {
        SCOPED_TRACE(mirrorText);
        pDb->impl()->m_MIRRTEXT = mirrorText;
        MlWorldDraw wd;
        wd.ctx.pDb = pDb.get();
        ASSERT_TRUE(p->worldDraw(&wd));
        std::vector<WzSmartPtr<WzDbAttribute>> attributes;
        int blocks = 0;
        for (std::size_t i = 0; i < wd.geometry_.nested.size(); ++i)
        {
            // The block and its attribute carry the same marker, so a pick on either means the
            // block content.
            EXPECT_EQ(wd.geometry_.nestedMarkers[i], 15004);
            if (const auto pAttribute = tryCast<WzDbAttribute>(wd.geometry_.nested[i].get()))
                attributes.push_back(pAttribute);
            else if (tryCast<WzDbBlockReference>(wd.geometry_.nested[i].get()))
                ++blocks;
        }
        EXPECT_EQ(blocks, 1);
        // Three entries went in and one comes out: the entry naming a layer and the one with a
        // null id are passed over without stopping the draw.
        ASSERT_EQ(attributes.size(), 1u);
        EXPECT_EQ(attributes[0]->textString(), WzString(u"VAL"));
        // Mirroring in both x and y is the same as half a turn, which makes the text readable
        // again. With MIRRTEXT on the attribute is left as it is.
        EXPECT_EQ(attributes[0]->isMirroredInX(), !mirrorText);
        EXPECT_EQ(attributes[0]->isMirroredInY(), !mirrorText);
        // Half a turn swings left-aligned text to the other side of its point, so its alignment
        // changes from left (0) to right (2) to keep it in the same place.
        EXPECT_EQ(attributes[0]->horizontalMode(), mirrorText ? 0 : 2);
    }
}

TEST_F(MLeaderDrawTest, AttributeOfAnAnnotativeDefinitionDrawsAsAPlainAttributeOfItsHeight)
{
    const WzDbDatabasePtr pDb = newDrawing();
    WzDbObjectId blockId, definitionId;
    {
        const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
        blockId = pDb->addObject(pBlock.get());
        const WzSmartPtr<WzDbAttributeDefinition> pDefinition = WzDbAttributeDefinition::createObject();
        pDefinition->setTag(WzString(u"T"));
        pDefinition->setHeight(0.35);
        definitionId = pBlock->appendEntity(pDefinition.get());
        const WzSmartPtr<WzDbAnnotativeObjectPE> pPE = tryCast<WzDbAnnotativeObjectPE>(pDefinition.get());
        ASSERT_TRUE(pPE);
        pPE->setAnnotative(pDefinition.get(), true);
        // Guards the setup: if the definition had not become annotative, the check on the
        // attribute below would pass without testing anything.
        ASSERT_TRUE(pPE->annotative(pDefinition.get()));
    }
    auto p = makeLeader(WzGePoint3d(4.0, 0.0, 0.0), WzGeVector3d::kXAxis, 1.0, {WzGePoint3d(9.0, 3.0, 0.0)});
    WzDbMLeaderImpl* m = impl(p.get());
    m->m_contentType = 1;
    static_cast<MLContent_Block*>(m->m_defaultContext.setContentType(1))->m_blockRecordId = blockId;
    m->m_blockAttributes.append({definitionId, WzString(u"VAL"), 1, 0.0});
    MlWorldDraw wd;
    wd.ctx.pDb = pDb.get();
    ASSERT_TRUE(p->worldDraw(&wd));
    WzSmartPtr<WzDbAttribute> pAttribute;
    for (const WzRxObjectPtr& pNested : wd.geometry_.nested)
        if (const auto pFound = tryCast<WzDbAttribute>(pNested.get())) pAttribute = pFound;
    ASSERT_TRUE(pAttribute);
    const WzSmartPtr<WzDbAnnotativeObjectPE> pPE = tryCast<WzDbAnnotativeObjectPE>(pAttribute.get());
    // The attribute may lack the annotative extension altogether; that counts as not annotative
    // too, hence the null check first.
    EXPECT_FALSE(pPE && pPE->annotative(pAttribute.get()));
    // The definition has no current scale: its own height.
    EXPECT_DOUBLE_EQ(pAttribute->height(), 0.35);
}

TEST_F(MLeaderDrawTest, BlockContentGettersAnswerTheRecordsBlockAtScaleOne)
{
    auto p = makeLeader(WzGePoint3d(0.0, 0.0, 0.0), WzGeVector3d::kXAxis, 1.0, {WzGePoint3d(-5.0, -5.0, 0.0)});
    WzDbMLeaderImpl* m = impl(p.get());
    m->m_blockContentRotation = 0.25;
    // The entity's values differ from those given to the record further down, so each check shows
    // which of the two has answered.
    m->m_blockContentScale = WzGeScale3d(3.0, 3.0, 3.0);
    WzCmColor own;
    own.setColorIndex(3);
    m->m_blockContentColor = own;
    // Without a block in the record the entity's own values answer.
    EXPECT_DOUBLE_EQ(p->blockContentRotation(), 0.25);
    EXPECT_DOUBLE_EQ(p->blockContentScale().sx, 3.0);
    EXPECT_EQ(p->blockContentColor().colorIndex(), 3);
    WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
    // The record holds its sizes multiplied by the context scale and the getter divides it out
    // again: 4, 6 and 8 at scale 2 are answered as 2, 3 and 4. The rotation is no size and comes
    // back unchanged.
    r.m_contextScale = 2.0;
    auto* pBlock = static_cast<MLContent_Block*>(r.setContentType(1));
    pBlock->m_rotation = 1.5;
    pBlock->m_scale = WzGeScale3d(4.0, 6.0, 8.0);
    WzCmColor red;
    red.setColorIndex(1);
    pBlock->m_color = red;
    EXPECT_DOUBLE_EQ(p->blockContentRotation(), 1.5);
    const WzGeScale3d scale = p->blockContentScale();
    EXPECT_DOUBLE_EQ(scale.sx, 2.0);
    EXPECT_DOUBLE_EQ(scale.sy, 3.0);
    EXPECT_DOUBLE_EQ(scale.sz, 4.0);
    EXPECT_EQ(p->blockContentColor().colorIndex(), 1);
    // A block multileader has no text to hand out.
    EXPECT_FALSE(p->mtext());
}

TEST_F(MLeaderDrawTest, EffectiveStyleTakesEveryOverriddenValue)
{
    auto p = makeLeader(WzGePoint3d(0.0, 0.0, 0.0), WzGeVector3d::kXAxis, 3.0, {WzGePoint3d(-5.0, -5.0, 0.0)});
    WzDbMLeaderImpl* m = impl(p.get());
    WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
    // Lengths in the record are at this scale and the style holds them at scale 1, so the expected
    // values below are halves: gap 1.0 / 2 = 0.5, dogleg 3.0 / 2 = 1.5, block scale 4.0 / 2 = 2.0.
    r.m_contextScale = 2.0;
    // The four attachments have different values, so a style that mixed up left with right or top
    // with bottom would fail.
    r.m_textLeftAttachment = 4;
    r.m_textRightAttachment = 7;
    r.m_textTopAttachment = 3;
    r.m_textBottomAttachment = 2;
    r.m_textAlignment = 2;
    r.m_landingGap = 1.0;
    m->m_textAngleType = 2;
    auto* pBlock = static_cast<MLContent_Block*>(r.setContentType(1));
    pBlock->m_rotation = 0.5;
    pBlock->m_scale = WzGeScale3d(4.0, 4.0, 4.0);
    m->m_contentType = 1;
    struct Case
    {
        std::uint32_t bit;
        // Tells whether the style has the multileader's value for the property that the bit
        // governs.
        std::function<bool(const WzDbMLeaderStyleImpl&)> holds;
    };
    const Case cases[] = {
        {0x20u, [](const WzDbMLeaderStyleImpl& s) { return s.m_landingGap == 0.5; }},
        {0x80u, [](const WzDbMLeaderStyleImpl& s) { return s.m_doglegLength == 1.5; }},
        {0x400u, [](const WzDbMLeaderStyleImpl& s) { return s.m_contentType == 1; }},
        {0x1000u, [](const WzDbMLeaderStyleImpl& s) { return s.m_textLeftAttachmentType == 4; }},
        {0x2000u, [](const WzDbMLeaderStyleImpl& s) { return s.m_textAngleType == 2; }},
        {0x4000u, [](const WzDbMLeaderStyleImpl& s) { return s.m_textAlignmentType == 2; }},
        {0x200000u, [](const WzDbMLeaderStyleImpl& s) { return s.m_blockScale.sx == 2.0; }},
        {0x400000u, [](const WzDbMLeaderStyleImpl& s) { return s.m_blockRotation == 0.5; }},
        {0x2000000u, [](const WzDbMLeaderStyleImpl& s) { return s.m_textRightAttachmentType == 7; }},
        {0x10000000u, [](const WzDbMLeaderStyleImpl& s) { return s.m_topTextAttachmentType == 3; }},
        {0x20000000u, [](const WzDbMLeaderStyleImpl& s) { return s.m_bottomTextAttachmentType == 2; }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bit);
        m->m_overrideFlags = 0;
        const WzDbMLeaderStylePtr pPlain = m->effectiveStyle(p.get());
        // Without the bit the value must not be there. This proves that the style's own value
        // differs, so the check with the bit set cannot pass by chance.
        EXPECT_FALSE(c.holds(*static_cast<const WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(pPlain.get()))));
        m->m_overrideFlags = c.bit;
        const WzDbMLeaderStylePtr pStyle = m->effectiveStyle(p.get());
        EXPECT_TRUE(c.holds(*static_cast<const WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(pStyle.get()))));
    }
    // The default text: the multileader's own text.
    auto* t = static_cast<MLContent_Text*>(r.setContentType(2));
    t->m_contents = WzString(u"OWN TEXT");
    m->m_contentType = 2;
    m->m_overrideFlags = 0x40000u;
    const WzDbMLeaderStylePtr pStyle = m->effectiveStyle(p.get());
    EXPECT_EQ(static_cast<const WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(pStyle.get()))->m_defaultMTextContents,
              WzString(u"OWN TEXT"));
}

TEST_F(MLeaderDrawTest, TextFieldIsHandedOutAndCopiedWithItsChildrenWhenTheTextJoins)
{
    const WzDbDatabasePtr pDb = newDrawing();
    auto p = makeLeader(WzGePoint3d(0.0, 0.0, 0.0), WzGeVector3d::kXAxis, 1.0, {WzGePoint3d(-5.0, -5.0, 0.0)});
    WzDbMLeaderImpl* m = impl(p.get());
    m->m_contentType = 2;
    // The entity and its record are both switched to text content; mtext hands out a text only for
    // that kind of content.
    static_cast<MLContent_Text*>(m->m_defaultContext.setContentType(2))->m_contents = WzString(u"AB");
    pDb->addObject(p.get());
    p->setLayer(pDb->layerZeroId());
    // Nothing to give while the multileader has no field.
    ASSERT_TRUE(p->mtext());
    EXPECT_FALSE(p->mtext()->hasFields());

    const WzSmartPtr<WzDbField> pField = WzDbField::createObject();
    p->setField(WzString(u"TEXT"), pField.get());
    // The code refers to child 0, which is the field added next.
    pField->setFieldCode(WzString(u"%<\\_FldIdx 0>%"), WzDbField::kTextField);
    const WzSmartPtr<WzDbField> pChild = WzDbField::createObject();
    pField->setField(WzString(), pChild.get());
    pChild->setFieldCode(WzString(u"AB"), WzDbField::kTextField);
    // The field has an id because the multileader was already in the database when the field was
    // set on it.
    const WzDbObjectId fieldId = pField->objectId();
    ASSERT_FALSE(fieldId.isNull());

    // The text handed out holds the multileader's field itself: handing
    // texts out adds nothing to the drawing.
    const auto listedFields = [&] {
        const WzDbDictionaryPtr pNamed =
            checkedCast<WzDbDictionary>(pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForRead).get());
        // The drawing's list of fields is looked up afresh at each call. It may be absent while
        // there are no fields, which counts as 0.
        const WzDbObjectId listId = pNamed->getAt(WzString(u"ACAD_FIELDLIST"));
        return listId.isNull() ? 0u : checkedCast<WzDbFieldList>(listId.openOrThrow(WzDb::kForRead).get())->count();
    };
    const std::uint32_t listed = listedFields();
    // Done three times, so that a field left behind by each call would show up in the count
    // checked below.
    for (int i = 0; i < 3; ++i)
    {
        const WzSmartPtr<WzDbMText> pHandedOut = p->mtext();
        ASSERT_TRUE(pHandedOut);
        EXPECT_EQ(pHandedOut->getFieldId(WzString(u"TEXT")), fieldId);
    }
    EXPECT_EQ(listedFields(), listed);
    // Joining the drawing, it takes a copy with copies of the children; the
    // multileader keeps its field, also when the text goes again.
    WzDbObjectId textId;
    {
        // Model space has to be open for write to take the text, and the scope closes it before
        // the results are looked at.
        const WzDbObjectPtr pSpace = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        textId = checkedCast<WzDbBlockTableRecord>(pSpace.get())->appendEntity(p->mtext().get());
    }
    ASSERT_FALSE(textId.isNull());
    {
        const WzDbObjectPtr pJoined = textId.openOrThrow(WzDb::kForRead);
        const WzDbObjectId joinedId = pJoined->getFieldId(WzString(u"TEXT"));
        ASSERT_FALSE(joinedId.isNull());
        EXPECT_NE(joinedId, fieldId);
        const WzSmartPtr<WzDbField> pJoinedField = checkedCast<WzDbField>(joinedId.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(pJoinedField->getFieldCode(0), pField->getFieldCode(0));
        ASSERT_EQ(pJoinedField->childCount(), 1u);
        EXPECT_NE(pJoinedField->getChild(0, WzDb::kForRead)->objectId(), pChild->objectId());
    }
    // Two new fields: the copy of the text's field and the copy of its one child.
    EXPECT_EQ(listedFields(), listed + 2);
    // The original must still hang on the multileader's own field dictionary. Had the text taken
    // the field itself over, the owner would have changed, and erasing the text below could have
    // taken the field with it.
    EXPECT_EQ(checkedCast<WzDbField>(fieldId.openOrThrow(WzDb::kForRead).get())->ownerId(), p->fieldDictionaryId());
    EXPECT_EQ(pField->childCount(), 1u);
    textId.openOrThrow(WzDb::kForWrite)->erase();
    EXPECT_FALSE(fieldId.isErased());
    EXPECT_FALSE(pChild->objectId().isErased());
    EXPECT_EQ(p->getFieldId(WzString(u"TEXT")), fieldId);

    // A deep copy is a field of its own in the database, with copies of the
    // children; the multileader keeps its field.
    const WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
    // The text is tied to the database but not appended to any block. The deep copy needs no more
    // than that to give its field an id.
    pText->applyDatabaseDefaults(pDb.get());
    copyTextField(p.get(), pText.get(), true);
    const WzDbObjectId copyId = pText->getFieldId(WzString(u"TEXT"));
    ASSERT_FALSE(copyId.isNull());
    EXPECT_NE(copyId, fieldId);
    const WzSmartPtr<WzDbField> pCopy = checkedCast<WzDbField>(copyId.openOrThrow(WzDb::kForRead).get());
    ASSERT_EQ(pCopy->childCount(), 1u);
    EXPECT_NE(pCopy->getChild(0, WzDb::kForRead)->objectId(), pChild->objectId());
    EXPECT_EQ(p->getFieldId(WzString(u"TEXT")), fieldId);
    // A second copy replaces the first.
    copyTextField(p.get(), pText.get(), true);
    EXPECT_NE(pText->getFieldId(WzString(u"TEXT")), copyId);
    // Null objects change nothing.
    copyTextField(nullptr, pText.get(), true);
    copyTextField(p.get(), nullptr, false);
}

TEST_F(MLeaderDrawTest, ContextDataOfAnswersTheOwnRecordUnlessAnnotative)
{
    auto p = makeLeader(WzGePoint3d(0.0, 0.0, 0.0), WzGeVector3d::kXAxis, 1.0, {WzGePoint3d(-5.0, -5.0, 0.0)});
    WzDbMLeaderImpl* m = impl(p.get());
    EXPECT_EQ(m->contextDataOf(nullptr), &m->m_defaultContext);
    m->m_isAnnotative = true;
    // The flag is set without any context data being there: an annotative multileader then answers
    // null and does not fall back to its own record.
    EXPECT_EQ(m->contextDataOf(nullptr), nullptr);
    const WzSmartPtr<WzDbMLeaderObjectContextData> pData = WzDbMLeaderObjectContextData::createObject();
    // The casts go from the implementation of the context data to its base, the record, because
    // the two addresses compared must be of the same base part.
    EXPECT_EQ(m->contextDataOf(pData.get()), static_cast<WzDbMLeaderAnnotContextImpl*>(
                                                  static_cast<WzDbMLeaderObjectContextDataImpl*>(WzDbObjectImpl::getImpl(pData.get()))));
    const WzSmartPtr<WzDbTextObjectContextData> pOther = WzDbTextObjectContextData::createObject();
    // Context data of another class is refused with an error and not cast blindly.
    EXPECT_THROW(m->contextDataOf(pOther.get()), WzError);
}

// The default text is one property among others: overriding it leaves the
// style's text height, colour and text style to their own bits, and the
// extend-to-text flag has a bit of its own.
TEST_F(MLeaderDrawTest, EffectiveStyleKeepsTheDefaultTextApartFromTheTextProperties)
{
    auto p = makeLeader(WzGePoint3d(0.0, 0.0, 0.0), WzGeVector3d::kXAxis, 1.0, {WzGePoint3d(-5.0, -5.0, 0.0)});
    WzDbMLeaderImpl* m = impl(p.get());
    WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
    r.m_contextScale = 2.0;
    r.m_textHeight = 4.0;
    auto* t = static_cast<MLContent_Text*>(r.setContentType(2));
    t->m_contents = WzString(u"OWN TEXT");
    t->m_color.setColorIndex(5);
    m->m_contentType = 2;
    m->m_extendLeaderToText = true;
    // styleOf returns references into styles that nothing else holds, so the list keeps them alive
    // until the end of the test. Growth of the list moves the smart pointers and not the styles
    // they point to.
    std::vector<WzDbMLeaderStylePtr> kept;
    const auto styleOf = [&](std::uint32_t bits) -> const WzDbMLeaderStyleImpl& {
        m->m_overrideFlags = bits;
        kept.push_back(m->effectiveStyle(p.get()));
        return *static_cast<const WzDbMLeaderStyleImpl*>(WzDbObjectImpl::getImpl(kept.back().get()));
    };
    // The style with no override bits is the baseline; the later checks compare with it and so do
    // not depend on the default values themselves.
    const WzDbMLeaderStyleImpl& plain = styleOf(0);
    EXPECT_FALSE(plain.m_group298Flag);

    const WzDbMLeaderStyleImpl& text = styleOf(0x40000u);
    EXPECT_EQ(text.m_defaultMTextContents, WzString(u"OWN TEXT"));
    EXPECT_DOUBLE_EQ(text.m_textHeight, plain.m_textHeight);
    EXPECT_EQ(text.m_textColor, plain.m_textColor);
    EXPECT_EQ(text.m_textStyleId, plain.m_textStyleId);

    // The height at scale 1, whatever the order of the bits.
    const WzDbMLeaderStyleImpl& both = styleOf(0x10000u | 0x40000u);
    // 4.0 in the record at context scale 2 gives 2.0. Both bits are set together to show that
    // taking the default text does not undo the height.
    EXPECT_DOUBLE_EQ(both.m_textHeight, 2.0);
    EXPECT_EQ(both.m_defaultMTextContents, WzString(u"OWN TEXT"));

    EXPECT_TRUE(styleOf(0x40000000u).m_group298Flag);
}

// ---------------------------------------------------------------- text

TEST_F(MLeaderDrawTest, OffsetByTextAttachmentKinds)
{
    WzMLeaderTextMeasures m;
    m.textHeight = 2.0;   // h
    m.height = 7.0;       // H
    m.firstDescent = 0.3; // e
    // Of length 1, as 1 + 4 + 4 = 9, so the expected numbers are true distances; a slanted
    // direction shows that the offset goes along the given axis and not along world y.
    const WzGeVector3d y = WzGeVector3d(1.0, 2.0, 2.0) / 3.0;
    // Kind 1 is (h + e) / 2 = 1.15, kind 2 is H / 2 = 3.5, kind 3 is H - 1.15 = 5.85, kind 4 is H
    // and kind 7 is h + e = 2.3. Kinds 0 and 9 leave the point where it is.
    const double expected[] = {0.0, 1.15, 3.5, 5.85, 7.0, 7.1, 2.4, 2.3, 2.4, 0.0};
    for (int kind = 0; kind <= 9; ++kind)
    {
        SCOPED_TRACE(kind);
        const WzGePoint3d q = offsetByTextAttachment(WzGePoint3d(1.0, 1.0, 1.0), y, kind, m);
        EXPECT_TRUE(near(q, WzGePoint3d(1.0, 1.0, 1.0) - y * expected[kind], 1e-12));
    }
    // A large descent moves kinds 5 and 6 the other way round.
    m.firstDescent = 0.9;
    // With the descent at 0.9 kind 5 drops from 7.1 to the bare height 7.0, while kind 6 grows
    // from 2.4 to 2.0 + 0.9 = 2.9.
    EXPECT_TRUE(near(offsetByTextAttachment(WzGePoint3d::kOrigin, y, 5, m), WzGePoint3d::kOrigin - y * 7.0, 1e-12));
    EXPECT_TRUE(near(offsetByTextAttachment(WzGePoint3d::kOrigin, y, 6, m), WzGePoint3d::kOrigin - y * 2.9, 1e-12));
}

TEST_F(MLeaderDrawTest, TextContentDrawsAnMTextAndATextWithARefusedValueKeepsTheDefault)
{
    auto p = makeLeader(WzGePoint3d(0.0, 0.0, 0.0), WzGeVector3d::kXAxis, 1.0, {WzGePoint3d(-5.0, -5.0, 0.0)});
    WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
    auto* t = static_cast<MLContent_Text*>(r.setContentType(2));
    t->m_contents = WzString(u"AB");
    t->m_location = WzGePoint3d(1.5, 0.5, 0.0);
    t->m_lineSpacingFactor = 99.0;  // refused: 0.25 to 4
    t->m_direction = WzGeVector3d(0.0, 0.0, 0.0);  // refused: no direction
    r.m_textHeight = 0.75;
    MarkingWorldDraw wd;
    ASSERT_TRUE(p->worldDraw(&wd));
    ASSERT_EQ(wd.geometry_.nested.size(), 1u);
    EXPECT_EQ(wd.geometry_.nestedMarkers[0], 15001);
    const WzSmartPtr<WzDbMText> pText = WzDbMText::tryCast(wd.geometry_.nested[0].get());
    ASSERT_TRUE(pText);
    EXPECT_EQ(pText->contents(), WzString(u"AB"));
    EXPECT_TRUE(near(pText->location(), t->m_location, 1e-12));
    EXPECT_DOUBLE_EQ(pText->textHeight(), 0.75);
    // A refused value leaves the new text's default, spacing 1.0 and direction +x, and neither
    // stops the draw nor drops the text.
    EXPECT_DOUBLE_EQ(pText->lineSpacingFactor(), 1.0);
    EXPECT_TRUE(pText->direction().isEqualTo(WzGeVector3d::kXAxis));
    // The leader and its landing still draw.
    EXPECT_EQ(wd.geometry_.lines.size(), 2u);
}

// ---------------------------------------------------------------- queries

TEST_F(MLeaderDrawTest, VertexQueriesAndBreaksAreCheckedBeforeAnythingChanges)
{
    auto p = makeLeader(WzGePoint3d(10.0, 5.0, 0.0), WzGeVector3d::kXAxis, 2.0,
                        {WzGePoint3d(1.0, 2.0, 0.0), WzGePoint3d(4.0, 3.0, 0.0)});
    int count = 0;
    ASSERT_EQ(p->numVertices(0, count), eOk);
    // Two stored vertices and the line's end at the connection point, which counts as a vertex
    // though it is not stored.
    EXPECT_EQ(count, 3);
    EXPECT_EQ(p->numVertices(7, count), eInvalidIndex);
    WzGePoint3d last;
    ASSERT_EQ(p->getLastVertex(0, last), eOk);
    EXPECT_TRUE(p->getVertex(0, 2).isEqualTo(last));
    EXPECT_TRUE(last.isEqualTo(WzGePoint3d(10.0, 5.0, 0.0)));
    impl(p.get())->m_enableDogleg = false;
    ASSERT_EQ(p->getLastVertex(0, last), eOk);
    // With the dogleg off the end moves on by the landing distance: 10 + 2 = 12.
    EXPECT_TRUE(last.isEqualTo(WzGePoint3d(12.0, 5.0, 0.0)));
    // Turns a thrown error into its code, and gives 0 when nothing is thrown, so the throwing
    // getters can be compared like the ones that return a result.
    const auto code = [&](auto&& f) {
        try
        {
            f();
        }
        catch (const WzError& e)
        {
            return int(e.code());
        }
        return 0;
    };
    EXPECT_EQ(code([&] { p->getVertex(0, 3); }), int(eInvalidVertexIndex));
    EXPECT_EQ(code([&] { p->getVertex(0, -1); }), int(eInvalidVertexIndex));
    EXPECT_EQ(code([&] { p->getVertex(4, 0); }), int(eInvalidIndex));

    WzArray<WzMLeaderLineBreak> breaks;
    breaks.append(WzMLeaderLineBreak());
    breaks[0].m_segmentIndex = 1;
    breaks[0].m_startPoints.append(WzGePoint3d(2.0, 2.0, 0.0));
    breaks[0].m_endPoints.append(WzGePoint3d(3.0, 2.0, 0.0));
    breaks.append(WzMLeaderLineBreak());
    breaks[1].m_segmentIndex = 0;
    breaks[1].m_startPoints.append(WzGePoint3d(2.0, 2.0, 0.0));
    const WzMLeaderLine& line = impl(p.get())->m_defaultContext.m_leaderRoots[0].m_leaderLines[0];
    // The first break is good and the second has a start without an end. The whole list is refused
    // and the line stays empty, so the good one must not have been stored on the way.
    EXPECT_EQ(p->setLeaderLineBreaks(0, breaks), eInvalidInput);
    EXPECT_TRUE(line.m_breaks.isEmpty());
    breaks[1].m_endPoints.append(WzGePoint3d(2.5, 2.0, 0.0));
    breaks[1].m_segmentIndex = 2;  // past the stored segments
    EXPECT_EQ(p->setLeaderLineBreaks(0, breaks), eInvalidInput);
    breaks[1].m_segmentIndex = 0xFFFFFFFFu;  // -1 taken as signed
    EXPECT_EQ(p->setLeaderLineBreaks(0, breaks), eInvalidInput);
    breaks[1].m_segmentIndex = 0;
    EXPECT_EQ(p->setLeaderLineBreaks(3, breaks), eInvalidIndex);
    EXPECT_EQ(p->setLeaderLineBreaks(0, breaks), eOk);
    EXPECT_EQ(line.m_breaks.length(), 2u);

    // Moving the last vertex moves the content and every root, not the vertices.
    impl(p.get())->m_enableDogleg = true;
    WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
    r.setContentType(2);
    r.textContent()->m_location = WzGePoint3d(11.0, 6.0, 0.0);
    // The offset is (13, 5) - (10, 5) = (3, 0), and the z of 4 is dropped. The text goes from 11
    // to 14 and the base point from 0 to 3, while the first vertex stays.
    ASSERT_EQ(p->setLastVertex(0, WzGePoint3d(13.0, 5.0, 4.0)), eOk);
    EXPECT_TRUE(r.m_leaderRoots[0].m_connectionPoint.isEqualTo(WzGePoint3d(13.0, 5.0, 0.0)));
    EXPECT_TRUE(r.textContent()->m_location.isEqualTo(WzGePoint3d(14.0, 6.0, 0.0)));
    EXPECT_TRUE(r.m_contentBasePoint.isEqualTo(WzGePoint3d(3.0, 0.0, 0.0)));
    EXPECT_TRUE(line.m_vertices[0].isEqualTo(WzGePoint3d(1.0, 2.0, 0.0)));
    EXPECT_EQ(p->setLastVertex(9, WzGePoint3d::kOrigin), eInvalidIndex);
}

TEST_F(MLeaderDrawTest, DoglegLengthIsStoredScaledAndRecordOperationsFindAndInsert)
{
    auto p = makeLeader(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, 1.0, {WzGePoint3d(1.0, 1.0, 0.0)});
    WzDbMLeaderAnnotContextImpl& r = impl(p.get())->m_defaultContext;
    r.m_contextScale = 2.0;
    p->setDoglegLength(0, 1.25);
    // Stored at the context scale, 1.25 * 2 = 2.5, and divided again by the getter.
    EXPECT_DOUBLE_EQ(r.m_leaderRoots[0].m_landingDistance, 2.5);
    EXPECT_DOUBLE_EQ(p->doglegLength(0), 1.25);
    // The setter also marks the length as overridden; effectiveStyle takes the multileader's own
    // dogleg length when this bit is set.
    EXPECT_TRUE(impl(p.get())->m_overrideFlags & 0x80u);
    impl(p.get())->m_textAttachmentDirection = 1;
    // With the vertical attachment direction the getters answer no dogleg, whatever was set
    // before.
    EXPECT_DOUBLE_EQ(p->doglegLength(0), 0.0);
    EXPECT_FALSE(p->enableDogleg());
    EXPECT_THROW(p->doglegLength(5), WzError);

    // A second root whose line has index 3: found through the roots in order.
    WzMLeaderRoot& second = appendRoot(r.m_leaderRoots);
    second.m_index = 4;
    appendLeaderLine(second.m_leaderLines).m_index = 3;
    // The search goes by the index stored in the line and not by position: index 3 is the first
    // line of the second root.
    EXPECT_EQ(r.findLeaderLine(3), &r.m_leaderRoots[1].m_leaderLines[0]);
    EXPECT_EQ(r.findRoot(4), &r.m_leaderRoots[1]);
    EXPECT_EQ(r.findLeaderLine(8), nullptr);
    EXPECT_EQ(firstRoot(r.m_leaderRoots), &r.m_leaderRoots[0]);
    // rootAt, unlike findRoot, takes a position. There are two roots, so 2 is just past the end
    // and throws.
    EXPECT_THROW(rootAt(r.m_leaderRoots, 2), WzError);

    // Inserting a range of the same array before its own first element.
    WzArray<WzMLeaderLine>& lines = r.m_leaderRoots[0].m_leaderLines;
    appendLeaderLine(lines).m_index = 7;
    // The source range lies in the array that grows and shifts during the insertion, so the
    // elements must be secured first. Indices 0 and 7 become 0, 7, 0, 7.
    insertLeaderLines(lines, 0, lines.begin(), lines.end());
    ASSERT_EQ(lines.length(), 4u);
    EXPECT_EQ(lines[0].m_index, 0);
    EXPECT_EQ(lines[1].m_index, 7);
    EXPECT_EQ(lines[2].m_index, 0);
    EXPECT_EQ(lines[3].m_index, 7);
    EXPECT_TRUE(lines[0].m_vertices[0].isEqualTo(WzGePoint3d(1.0, 1.0, 0.0)));
    // The array has four lines, so position 5 is past its end. This call and the next, with a
    // reversed range, must throw before anything is changed, as the length check after them shows.
    EXPECT_THROW(insertLeaderLines(lines, 5, lines.begin(), lines.end()), WzError);
    EXPECT_THROW(insertLeaderLines(lines, 0, lines.end(), lines.begin()), WzError);
    EXPECT_EQ(lines.length(), 4u);
}

// ---------------------------------------------------------------- DXF

// Groups of a 2007 multileader written by hand, read back by the reader.
TEST_F(MLeaderDrawTest, DxfGroupsWithoutTheirPlaceAreIgnoredAndBreaksReadInPairs)
{
    const WzDbDatabasePtr pDb = newDrawing();
    WzDxfGroupFiler f;
    f.setDatabase(pDb.get());
    f.setFileVersion(dwgCode(WzDwgVersion::AC1021));
    f.writeString(300, WzString(u"CONTEXT_DATA{"));
    f.writeDouble(40, 1.0);
    f.writeString(302, WzString(u"LEADER{"));
    f.writePoint3d(10, WzGePoint3d(5.0, 5.0, 0.0));
    f.writePoint3d(12, WzGePoint3d(6.0, 5.0, 0.0));
    f.writePoint3d(13, WzGePoint3d(6.5, 5.0, 0.0));
    f.writePoint3d(12, WzGePoint3d(7.0, 5.0, 0.0));  // a start without its end
    f.writeString(304, WzString(u"LEADER_LINE{"));
    f.writePoint3d(10, WzGePoint3d(0.0, 0.0, 0.0));
    f.writePoint3d(11, WzGePoint3d(9.0, 9.0, 0.0));  // before any 90
    // A 90 opens a break for the given segment. The 11 before it has no break to go to and is
    // dropped, while the 11 and 12 after it form its pair.
    f.writeInt32(90, 0);
    f.writePoint3d(11, WzGePoint3d(1.0, 1.0, 0.0));
    f.writePoint3d(12, WzGePoint3d(2.0, 2.0, 0.0));
    f.writeInt32(91, 0);
    f.writeString(305, WzString(u"}"));
    f.writeString(303, WzString(u"}"));
    f.writeString(301, WzString(u"}"));
    f.writeObjectId(345, WzDbObjectId());  // before any 94
    // A 94 opens an arrowhead entry. The 345 written before it found none open, so a single entry
    // is expected in the end.
    f.writeInt32(94, 1);
    f.writeObjectId(330, WzDbObjectId());  // an entry with its index only
    f.writeInt16(177, 3);
    f.writeObjectId(330, WzDbObjectId());
    f.writeInt16(177, 4);
    f.writeDouble(44, 2.5);
    // Outside the context data a 302 is the text of the attribute entry, while inside it the same
    // code opened a leader.
    f.writeString(302, WzString(u"V"));
    f.writeDouble(45, 2.0);
    f.writeString(0, WzString(u"SEQEND"));
    f.rewind();
    auto p = WzDbMLeader::createObject();
    WzDbMLeaderImpl* m = impl(p.get());
    // The filer is filled and rewound first, as reading starts from where it stands.
    ASSERT_EQ(m->readDxfData(&f, nullptr), eOk);
    const WzDbMLeaderAnnotContextImpl& r = m->m_defaultContext;
    ASSERT_EQ(r.m_leaderRoots.length(), 1u);
    const WzMLeaderRoot& root = r.m_leaderRoots[0];
    ASSERT_EQ(root.m_breakStartPoints.length(), 1u);
    ASSERT_EQ(root.m_breakEndPoints.length(), 1u);
    EXPECT_TRUE(root.m_breakEndPoints[0].isEqualTo(WzGePoint3d(6.5, 5.0, 0.0)));
    ASSERT_EQ(root.m_leaderLines.length(), 1u);
    const WzMLeaderLine& line = root.m_leaderLines[0];
    ASSERT_EQ(line.m_breaks.length(), 1u);
    EXPECT_EQ(line.m_breaks[0].m_startPoints.length(), 1u);
    EXPECT_TRUE(line.m_breaks[0].m_startPoints[0].isEqualTo(WzGePoint3d(1.0, 1.0, 0.0)));
    EXPECT_EQ(m->m_arrowheads.length(), 1u);
    // The first entry ends at the next 330, which opens the second whole.
    ASSERT_EQ(m->m_blockAttributes.length(), 2u);
    EXPECT_EQ(m->m_blockAttributes[0].m_index, 3);
    EXPECT_EQ(m->m_blockAttributes[1].m_index, 4);
    EXPECT_DOUBLE_EQ(m->m_blockAttributes[1].m_width, 2.5);
    EXPECT_EQ(m->m_blockAttributes[1].m_text, WzString(u"V"));
    EXPECT_DOUBLE_EQ(m->m_scale, 2.0);
}

TEST_F(MLeaderDrawTest, DxfBlockWithoutItsCloseAndNonFinitePointsReadAndDrawFinite)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const WzDbDatabasePtr pDb = newDrawing();
    WzDxfGroupFiler f;
    f.setDatabase(pDb.get());
    f.setFileVersion(dwgCode(WzDwgVersion::AC1021));
    f.writeString(300, WzString(u"CONTEXT_DATA{"));
    f.writeDouble(40, 1.0);
    f.writeDouble(140, 0.5);
    f.writeString(302, WzString(u"LEADER{"));
    f.writePoint3d(10, WzGePoint3d(nan, 0.0, 0.0));
    f.writePoint3d(11, WzGePoint3d(1.0, 0.0, 0.0));
    // Inside the leader a 40 is the landing distance, while the 40 directly in the context data is
    // its scale.
    f.writeDouble(40, 1.0);
    f.writeString(304, WzString(u"LEADER_LINE{"));
    f.writePoint3d(10, WzGePoint3d(-4.0, 2.0, 0.0));
    f.writePoint3d(10, WzGePoint3d(inf, 2.0, 0.0));
    f.writeDouble(45, 2.0);  // the entity's scale, taken inside the open line
    f.writeString(0, WzString(u"SEQEND"));
    f.rewind();
    auto p = WzDbMLeader::createObject();
    WzDbMLeaderImpl* m = impl(p.get());
    ASSERT_EQ(m->readDxfData(&f, nullptr), eOk);
    ASSERT_EQ(m->m_defaultContext.m_leaderRoots.length(), 1u);
    // Reading keeps both vertices, the infinite one too; leaving out what cannot be drawn is up to
    // the drawing and extents code.
    EXPECT_EQ(m->m_defaultContext.m_leaderRoots[0].m_leaderLines[0].m_vertices.length(), 2u);
    EXPECT_DOUBLE_EQ(m->m_scale, 1.0);
    MarkingWorldDraw wd;
    wd.ctx.pDb = pDb.get();
    ASSERT_TRUE(p->worldDraw(&wd));
    for (const Primitive& q : wd.geometry_.prims)
        for (const WzGePoint3d& x : q.points) EXPECT_TRUE(std::isfinite(x.x) && std::isfinite(x.y));
    // The line's first segment ends at the infinite vertex, so there is no direction in which an
    // arrowhead could be set.
    EXPECT_TRUE(wd.geometry_.polygons.empty());
    WzGeExtents3d box;
    ASSERT_EQ(p->getGeomExtents(box), eOk);
    // An empty box is accepted as well, but a box that is there must be finite and start at the
    // one finite vertex, x = -4.
    if (box.isValidExtents())
    {
        EXPECT_TRUE(std::isfinite(box.minPoint().x) && std::isfinite(box.maxPoint().x));
        EXPECT_DOUBLE_EQ(box.minPoint().x, -4.0);
    }
}

// ---------------------------------------------------------------- intersection

TEST_F(MLeaderDrawTest, WithoutAnIntersectorTheLineOriginStands)
{
    // The intersector is set for the whole program. The previous one is kept and put back at the
    // end, so that tests running later find it as it was.
    const WzDbLineIntersector previous = setLineIntersector(nullptr);
    auto p = makeLeader(WzGePoint3d::kOrigin, WzGeVector3d::kXAxis, 1.0, {});
    const WzGePoint3d origin(1.0, 2.0, 3.0);
    EXPECT_TRUE(intersectLineWithEntity(p.get(), origin, WzGeVector3d(1.0, 0.0, 0.0)).isEqualTo(origin));
    // A direction of length zero also gives the origin back and raises no error.
    EXPECT_TRUE(intersectLineWithEntity(p.get(), origin, WzGeVector3d(0.0, 0.0, 0.0)).isEqualTo(origin));
    setLineIntersector(previous);
}
} // namespace mleader_draw_test

namespace mleader_draw_test
{
// A leader line break read from DXF keeps only the point pairs the groups
// hold: a start without its end (or an end without its start) is dropped, as
// for the landing breaks, so that what is saved and read again is what was
// read (the writers file one end per start).
TEST_F(MLeaderDrawTest, DxfLineBreaksKeepOnlyWholePairsAndReadBackAsRead)
{
    const WzDbDatabasePtr pDb = newDrawing();
    const WzGePoint3d a(1.0, 1.0, 0.0), b(2.0, 2.0, 0.0), c(3.0, 3.0, 0.0), d(4.0, 4.0, 0.0);
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, WzGePoint3d>> points;  // 11 or 12, after the break's 90
        std::size_t pairs;
    };
    // In the second case b comes before any start and is dropped, then a and d form the one pair.
    // In the first, c still waits for its end when the line closes and is dropped.
    const Case cases[] = {
        {"a start without its end", {{11, a}, {12, b}, {11, c}}, 1},
        {"an end before its start", {{12, b}, {11, a}, {12, d}}, 1},
        {"only starts", {{11, a}, {11, c}}, 0},
        {"only an end", {{12, b}}, 0},
        {"two whole pairs", {{11, a}, {12, b}, {11, c}, {12, d}}, 2},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(k.name);
        WzDxfGroupFiler f;
        f.setDatabase(pDb.get());
        f.setFileVersion(dwgCode(WzDwgVersion::AC1027));
        f.writeInt16(270, 2);
        f.writeString(300, WzString(u"CONTEXT_DATA{"));
        f.writeDouble(40, 1.0);
        f.writeString(302, WzString(u"LEADER{"));
        f.writeString(304, WzString(u"LEADER_LINE{"));
        f.writePoint3d(10, WzGePoint3d(0.0, 0.0, 0.0));
        // The second vertex gives the line a stored segment, the segment 0 that the following 90
        // names.
        f.writePoint3d(10, WzGePoint3d(5.0, 5.0, 0.0));
        f.writeInt32(90, 0);
        for (const auto& [code, point] : k.points) f.writePoint3d(code, point);
        f.writeString(305, WzString(u"}"));
        f.writeString(303, WzString(u"}"));
        f.writeString(301, WzString(u"}"));
        f.rewind();
        auto p = WzDbMLeader::createObject();
        ASSERT_EQ(impl(p.get())->readDxfData(&f, nullptr), eOk);
        // The break itself stays even when no pair is left: the cases with 0 pairs still find an
        // entry at index 0, with both lists empty.
        const WzMLeaderLineBreak& read = impl(p.get())->m_defaultContext.m_leaderRoots[0].m_leaderLines[0].m_breaks[0];
        EXPECT_EQ(read.m_startPoints.length(), k.pairs);
        EXPECT_EQ(read.m_endPoints.length(), k.pairs);
        // Through DXF again: the same pairs, nothing made up.
        WzDxfGroupFiler again;
        again.setDatabase(pDb.get());
        again.setFileVersion(dwgCode(WzDwgVersion::AC1027));
        // Written from what was read and not from the case's own points, so this checks that
        // writing and reading again adds no point and loses none.
        impl(p.get())->writeDxfData(&again, nullptr);
        again.rewind();
        auto q = WzDbMLeader::createObject();
        ASSERT_EQ(impl(q.get())->readDxfData(&again, nullptr), eOk);
        const WzMLeaderLineBreak& back = impl(q.get())->m_defaultContext.m_leaderRoots[0].m_leaderLines[0].m_breaks[0];
        // Asserted and not just expected, since the loops below index both lists by the length of
        // the first reading.
        ASSERT_EQ(back.m_startPoints.length(), read.m_startPoints.length());
        ASSERT_EQ(back.m_endPoints.length(), read.m_endPoints.length());
        for (std::uint32_t i = 0; i < read.m_startPoints.length(); ++i)
            EXPECT_TRUE(back.m_startPoints[i].isEqualTo(read.m_startPoints[i]));
        for (std::uint32_t i = 0; i < read.m_endPoints.length(); ++i)
            EXPECT_TRUE(back.m_endPoints[i].isEqualTo(read.m_endPoints[i]));
    }
}
} // namespace mleader_draw_test
