// The geographic position marker: defaults from the drawing, its drawing
// (circle, cross, notes with leader and frame, the pin per viewport),
// transform, extents, the close step, and its DWG and DXF forms with hostile
// records.

#include "../annotation/PerClassDataFixture.h"
#include "../RecordingDraw.h"

#include <cmath>
#include <limits>

#include "database/curves/WzDbCircle.h"
#include "database/entities/WzDbGeoPositionMarker.h"
#include "database/entities/WzDbGeoPositionMarkerImpl.h"
#include "database/filing/WzDxfGroupFiler.h"
#include "database/mtext/WzDbMText.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiDrawObjectForExplode.h"
#include "runtime/values/WzResBuf.h"

namespace geo_marker_test
{
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;
using G = WzResBuf;

// Builds geographic position markers, with and without a notes text, and compares their drawing,
// transforms, extents and filing with numbers worked out by hand or taken from the text's own
// frame. rec() opens the implementation record, so tests can set fields without the setters and
// see what the public calls do not show. markerWithNotes() gives the common starting state,
// position (10, 20, 5), radius 3 and gap 0.5, and a refused transform or read is checked against
// it to show that nothing moved. Drawing goes into recording geometry, and filing runs through
// filers held in memory.
constexpr double kMarkerNaN = std::numeric_limits<double>::quiet_NaN();

// The DXF group of the text alignment, an 8-bit 0. In a marker's record it stands between two 290
// groups, the frame switch before it and the switch for the notes text after it.
WzResBufPtr byte280()
{
    WzResBufPtr p = WzResBuf::newBuffer(280);
    p->setInt8Value(0);
    return p;
}

// A viewport draw that also counts the meshes it is given.
class MeshCountingGeometry : public draw_test::RecordingViewportGeometry
{
public:
    std::vector<std::pair<std::uint32_t, std::uint32_t>> meshes;
    std::vector<WzGeMatrix3d> meshTransforms;
    // Keeps the size of each mesh and the transform in force, and drops the vertices. The
    // transform has to be taken during the call, because the marker pops it again once the pin is
    // drawn.
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d*, const WzGiEdgeData*,
              const WzGiFaceData*, const WzGiVertexData*) override
    {
        meshes.emplace_back(rows, columns);
        meshTransforms.push_back(current());
    }
};
using MarkerViewportDraw =
    draw_test::ViewportDrawOf<draw_test::RecordingTraits, MeshCountingGeometry, draw_test::TestViewport>;

class GeoPositionMarkerTest : public PerClassDataTest
{
protected:
    // Gives a writable record even for a const marker, so set-up and checks can share it. Whatever
    // is written through it goes past the setters and the checks they may make.
    static WzDbGeoPositionMarkerImpl* rec(const WzDbGeoPositionMarker* p)
    {
        return static_cast<WzDbGeoPositionMarkerImpl*>(WzDbObjectImpl::getImpl(p));
    }
    static WzSmartPtr<WzDbMText> notesText(const WzGePoint3d& at, const char16_t* contents, int attachment)
    {
        WzSmartPtr<WzDbMText> pText = WzDbMText::createObject();
        pText->setContents(WzString(contents));
        pText->setLocation(at);
        pText->setTextHeight(2.0);
        pText->setAttachment(attachment);
        return pText;
    }
    // A resident marker at (10, 20, 5), radius 3, with notes below it.
    WzSmartPtr<WzDbGeoPositionMarker> markerWithNotes()
    {
        WzSmartPtr<WzDbGeoPositionMarker> p = resident<WzDbGeoPositionMarker>();
        rec(p.get())->m_markerPosition = WzGePoint3d(10, 20, 5);
        rec(p.get())->m_markerRadius = 3.0;
        rec(p.get())->m_landingGap = 0.5;
        rec(p.get())->m_notes = WzString(u"survey point");
        const WzSmartPtr<WzDbMText> pText = notesText(WzGePoint3d(4, 5, 5), u"N 51.5\\PE 0.12", 2);
        // EXPECT rather than ASSERT, since gtest's fatal checks can only be used in functions that
        // return void. The text's place (4, 5, 5) and its attachment 2 come back in later checks.
        EXPECT_EQ(p->replaceNotesText(pText.get()), eOk);
        return p;
    }
    // Puts the groups of a case behind a valid entity part, so that the reader gets through the
    // base class and meets the tested groups. The qualified WzDbEntity::writeDxfFields() call
    // writes the base part alone, without the marker's own fields. rewind() then sets the filer
    // back to the start for reading.
    std::unique_ptr<WzDxfGroupFiler> markerGroups(const std::vector<WzResBufPtr>& groups)
    {
        auto f = std::make_unique<WzDxfGroupFiler>();
        f->setDatabase(m_pDb.get());
        const WzSmartPtr<WzDbGeoPositionMarker> pBlank = WzDbGeoPositionMarker::createObject();
        pBlank->WzDbEntity::writeDxfFields(f.get());
        f->append(WzResBuf::newStringBuffer(100, WzString(u"AcDbGeoPositionMarker")));
        for (const WzResBufPtr& g : groups) f->append(g);
        f->rewind();
        return f;
    }
};

TEST_F(GeoPositionMarkerTest, DrawingDefaultsFollowTheMarkerSizeVariable)
{
    struct Case
    {
        double size, radius, gap;
    };
    // A size s gives the radius s and the gap s / 2, as 2.5 gives 2.5 and 1.25. With 0 the radius
    // falls back to 6, the value of a new marker, while the gap becomes 0. The size 1e-12 is used
    // as it stands, so the fallback is for zero itself and not for everything within a tolerance.
    const Case cases[] = {{2.5, 2.5, 1.25}, {0.0, 6.0, 0.0}, {1e-12, 1e-12, 5e-13}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.size);
        m_pDb->setGEOMARKPOSITIONSIZE(c.size);
        WzSmartPtr<WzDbGeoPositionMarker> p = WzDbGeoPositionMarker::createObject();
        p->applyDatabaseDefaults(m_pDb.get());
        EXPECT_DOUBLE_EQ(p->circleRadius(), c.radius);
        EXPECT_DOUBLE_EQ(p->landingGap(), c.gap);
    }
    // A marker of no drawing, asked for its own drawing's defaults.
    WzSmartPtr<WzDbGeoPositionMarker> pLoose = WzDbGeoPositionMarker::createObject();
    // Without an argument the defaults come from the marker's own drawing. A loose marker has
    // none, and the error has to come before anything is set: radius 6 and gap 0.1 are still those
    // it was created with.
    EXPECT_EQ(thrownCode([&] { pLoose->applyDatabaseDefaults(); }), eNoDatabase);
    EXPECT_EQ(pLoose->circleRadius(), 6.0);
    EXPECT_EQ(pLoose->landingGap(), 0.1);
}

TEST_F(GeoPositionMarkerTest, CircleAndCrossAndNothingAtRadiusZero)
{
    struct Case
    {
        const char* what;
        double radius;
        bool withText;
        WzGiRegenType regen;
        std::size_t primitives;
        bool answer;
    };
    // Three primitives are the circle and the two lines of the cross. A radius of 1e-11 counts as
    // zero and stops the whole draw, the notes included, but -2 does not: its distance from zero
    // is what matters. The answer false for a regeneration other than the standard display asks
    // for the viewport draws as well.
    const Case cases[] = {
        {"plain", 6.0, false, kWzGiStandardDisplay, 3, true},
        {"negative radius draws a circle of its size", -2.0, false, kWzGiStandardDisplay, 3, true},
        {"other regeneration: also per viewport", 6.0, false, kWzGiForExtents, 3, false},
        {"radius 0: not even the notes", 0.0, true, kWzGiStandardDisplay, 0, true},
        {"radius below the tolerance", 1e-11, true, kWzGiStandardDisplay, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzSmartPtr<WzDbGeoPositionMarker> p = c.withText ? markerWithNotes() : resident<WzDbGeoPositionMarker>();
        rec(p.get())->m_markerPosition = WzGePoint3d(-3, 7, 2);
        rec(p.get())->m_markerRadius = c.radius;
        draw_test::RecordingWorldDraw wd;
        wd.regen = c.regen;
        EXPECT_EQ(p->worldDraw(&wd), c.answer);
        const auto& prims = wd.geometry_.prims;
        ASSERT_EQ(prims.size(), c.primitives);
        if (!c.primitives) continue;
        EXPECT_EQ(wd.traits.fill, 2);
        EXPECT_EQ(prims[0].kind, "circle");
        EXPECT_EQ(prims[0].radius, c.radius);
        EXPECT_TRUE(prims[0].normal.isEqualTo(WzGeVector3d(0, 0, 1)));
        // The radius keeps its sign all the way, and the ends of the cross follow it. With -2 the
        // first y end is 7 - 2 = 5 and the second 7 + 2 = 9, the reverse of the order a positive
        // radius gives.
        const double r = c.radius;
        // The y pair first, then the x pair, each without normal.
        const WzGePoint3d expected[2][2] = {{{-3, 7 + r, 2}, {-3, 7 - r, 2}}, {{-3 + r, 7, 2}, {-3 - r, 7, 2}}};
        for (int k = 0; k < 2; ++k)
        {
            const auto& line = prims[1 + k];
            EXPECT_EQ(line.kind, "polyline");
            EXPECT_FALSE(line.hasNormal);
            EXPECT_EQ(line.marker, -1);
            ASSERT_EQ(line.points.size(), 2u);
            EXPECT_TRUE(line.points[0].isEqualTo(expected[k][0]));
            EXPECT_TRUE(line.points[1].isEqualTo(expected[k][1]));
        }
    }
}

TEST_F(GeoPositionMarkerTest, NotesLeaderRunsFromTheCircleToTheNearestFrameEdge)
{
    // Both runs expect the same leader. The frame flag may only add a primitive at the end and
    // must not move where the leader lands.
    for (const bool framed : {false, true})
    {
        SCOPED_TRACE(framed);
        WzSmartPtr<WzDbGeoPositionMarker> p = markerWithNotes();
        if (framed) rec(p.get())->m_markerFlags |= WzDbGeoPositionMarkerImpl::kFrameText;
        // The text's frame with the landing gap, computed apart from the draw.
        WzArray<WzGePoint3d> box;
        // The margins of 0.5 repeat the landing gap set by markerWithNotes(), because the leader
        // ends at the widened frame and not at the text itself. The corners come as top left, top
        // right, bottom left, bottom right, so a walk round the frame takes them as 0, 1, 3, 2.
        rec(p.get())->m_notesText->getActualBoundingPoints(box, 0.5, 0.5);
        ASSERT_EQ(box.length(), 4u);
        // The text lies below and left of the marker: its top edge (top left
        // to top right) or right edge is nearest; take the nearest midpoint.
        const WzGePoint3d centre(10, 20, 5);
        const WzGePoint3d mids[4] = {box[0] + (box[1] - box[0]) * 0.5, box[1] + (box[3] - box[1]) * 0.5,
                                     box[3] + (box[2] - box[3]) * 0.5, box[2] + (box[0] - box[2]) * 0.5};
        int nearest = 0;
        // The <= gives a tie to the later edge in the order top, right, bottom, left, so the
        // expected midpoint is settled even when two edges are equally far away.
        for (int i = 1; i < 4; ++i)
            if (mids[i].distanceTo(centre) <= mids[nearest].distanceTo(centre)) nearest = i;

        draw_test::RecordingWorldDraw wd;
        EXPECT_TRUE(p->worldDraw(&wd));
        const auto& prims = wd.geometry_.prims;
        // Circle, two cross lines, the leader (the text goes to the nested
        // draw, which records nothing here) and, framed, the frame last.
        ASSERT_EQ(prims.size(), framed ? 5u : 4u);
        const auto& leader = prims[3];
        ASSERT_EQ(leader.kind, "polyline");
        ASSERT_EQ(leader.points.size(), 2u);
        EXPECT_NEAR(leader.points[0].distanceTo(centre), 3.0, 1e-9);
        EXPECT_TRUE(leader.points[1].isEqualTo(mids[nearest]));
        // The circle's point on the way from the centre to the midpoint.
        const WzGeVector3d toward = (mids[nearest] - centre).normal();
        EXPECT_TRUE((leader.points[0] - centre).normal().isEqualTo(toward));
        const auto& last = prims.back();
        if (framed)
        {
            // The four corners and the first one again, which closes the frame. In the order 0, 1,
            // 2, 3 the line would cut across the box diagonally.
            ASSERT_EQ(last.points.size(), 5u);
            EXPECT_TRUE(last.points[0].isEqualTo(box[0]));
            EXPECT_TRUE(last.points[1].isEqualTo(box[1]));
            EXPECT_TRUE(last.points[2].isEqualTo(box[3]));
            EXPECT_TRUE(last.points[3].isEqualTo(box[2]));
            EXPECT_TRUE(last.points[4].isEqualTo(box[0]));
        }
        else
            EXPECT_NE(last.points.size(), 5u);
    }
}

TEST_F(GeoPositionMarkerTest, PinIsScaledToTheViewportInItsOwnDrawingOnly)
{
    WzSmartPtr<WzDbGeoPositionMarker> p = resident<WzDbGeoPositionMarker>();
    rec(p.get())->m_markerPosition = WzGePoint3d(1, 2, 3);
    MarkerViewportDraw vd;
    vd.view.height = 40.0;
    // The drawing named by the viewport's context decides whether the pin appears. The second draw
    // below names another drawing and gets no mesh.
    vd.ctx.pDb = m_pDb.get();
    p->viewportDraw(&vd);
    ASSERT_EQ(vd.geometry_.meshes.size(), 2u);
    EXPECT_EQ(vd.geometry_.meshes[0], std::make_pair(11u, 2u));
    EXPECT_EQ(vd.geometry_.meshes[1], std::make_pair(13u, 13u));
    // One push and one pop: the pin's scaling is taken off again, so whatever the viewport draws
    // next is not scaled with it.
    EXPECT_EQ(vd.geometry_.pushes, 1);
    EXPECT_EQ(vd.geometry_.pops, 1);
    // min(100, 40) / 25 = 1.6 about the origin, then moved to the position.
    WzGePoint3d tip(0, 0, 1);
    // The point one unit above the origin shows the scaling and the move together. Its z becomes 1
    // * 1.6 + 3 = 4.6, while x and y start at 0 and show the move alone.
    tip.transformBy(vd.geometry_.meshTransforms[1]);
    EXPECT_TRUE(tip.isEqualTo(WzGePoint3d(1, 2, 3 + 1.6)));

    MarkerViewportDraw other;
    WzDbDatabasePtr pOtherDb = WzDbDatabase::createObject();
    other.ctx.pDb = pOtherDb.get();
    p->viewportDraw(&other);
    EXPECT_TRUE(other.geometry_.meshes.empty());
}

TEST_F(GeoPositionMarkerTest, TransformScalesByTheLargestColumnAndMovesTheNotes)
{
    struct Case
    {
        const char* what;
        WzGeMatrix3d xform;
        double scale;
    };
    // The columns have the lengths 1, 3 and 2. The marker keeps a single radius and a single gap,
    // so the largest length is used for both: 3 * 3 = 9 and 0.5 * 3 = 1.5.
    WzGeMatrix3d stretch;
    stretch.entry[0][0] = 1.0;
    stretch.entry[1][1] = 3.0;
    stretch.entry[2][2] = 2.0;
    // The uniform case scales about (1, 1, 0), not about the origin: position (10, 20, 5) goes to
    // (19, 39, 10) and the text from (4, 5, 5) to (7, 9, 10), with radius 6 and gap 1. The turn
    // moves both points but leaves radius and gap as they are.
    const Case cases[] = {
        {"uniform 2", WzGeMatrix3d().setToScaling(2.0, WzGePoint3d(1, 1, 0)), 2.0},
        {"non-uniform: largest column", stretch, 3.0},
        {"turn about z", WzGeMatrix3d::rotation(0.7, WzGeVector3d(0, 0, 1), WzGePoint3d(-4, 2, 0)), 1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzSmartPtr<WzDbGeoPositionMarker> p = markerWithNotes();
        WzGePoint3d position(10, 20, 5), textAt(4, 5, 5);
        position.transformBy(c.xform);
        textAt.transformBy(c.xform);
        // The notes text is transformed along with the marker and may refuse the matrix. The
        // stretched case is therefore allowed either answer, while the other two have to succeed.
        const WzResult result = p->transformBy(c.xform);
        if (std::string(c.what).starts_with("non-uniform") && result != eOk)
        {
            // A text that refuses the matrix leaves the marker as it was.
            EXPECT_EQ(p->circleRadius(), 3.0);
            continue;
        }
        ASSERT_EQ(result, eOk);
        EXPECT_TRUE(p->position().isEqualTo(position));
        EXPECT_NEAR(p->circleRadius(), 3.0 * c.scale, 1e-12);
        EXPECT_NEAR(p->landingGap(), 0.5 * c.scale, 1e-12);
        EXPECT_TRUE(rec(p.get())->m_notesText->location().isEqualTo(textAt));
    }
    // A matrix of no finite numbers changes nothing.
    WzSmartPtr<WzDbGeoPositionMarker> p = markerWithNotes();
    WzGeMatrix3d bad;
    // A single NaN in the translation column. Multiplied through, it would make the x of the
    // position NaN while y and z still looked right.
    bad.entry[0][3] = kMarkerNaN;
    EXPECT_NE(p->transformBy(bad), eOk);
    EXPECT_TRUE(p->position().isEqualTo(WzGePoint3d(10, 20, 5)));
    // A finite scale that takes the radius or the gap past the largest
    // number is refused before anything moves.
    for (const bool hugeGap : {false, true})
    {
        SCOPED_TRACE(hugeGap ? "gap" : "radius");
        WzSmartPtr<WzDbGeoPositionMarker> q = markerWithNotes();
        (hugeGap ? rec(q.get())->m_landingGap : rec(q.get())->m_markerRadius) = 1e300;
        // 1e300 times 1e10 would be 1e310, past the largest double of about 1.8e308. Both products
        // have to be judged before the position or the text changes, otherwise a refusal would
        // leave the marker partly moved.
        EXPECT_EQ(q->transformBy(WzGeMatrix3d().setToScaling(1e10)), eInvalidInput);
        EXPECT_TRUE(q->position().isEqualTo(WzGePoint3d(10, 20, 5)));
        EXPECT_TRUE(std::isfinite(q->circleRadius()));
        EXPECT_TRUE(std::isfinite(q->landingGap()));
        EXPECT_TRUE(rec(q.get())->m_notesText->location().isEqualTo(WzGePoint3d(4, 5, 5)));
    }
}

TEST_F(GeoPositionMarkerTest, ExtentsMoveToAndTheCloseStep)
{
    WzSmartPtr<WzDbGeoPositionMarker> p = resident<WzDbGeoPositionMarker>();
    // Only the position is set, so the radius is the 6 a new marker has. The box is then 10 - 6 =
    // 4 to 16 in x and 20 - 6 = 14 to 26 in y, flat at z = 5.
    rec(p.get())->m_markerPosition = WzGePoint3d(10, 20, 5);
    WzGeExtents3d box;
    ASSERT_EQ(p->getGeomExtents(box), eOk);
    EXPECT_TRUE(box.minPoint().isEqualTo(WzGePoint3d(4, 14, 5)));
    EXPECT_TRUE(box.maxPoint().isEqualTo(WzGePoint3d(16, 26, 5)));

    // Notes that show nothing (empty, blanks only) leave the circle's box.
    for (const char16_t* contents : {u"", u" ", u"\\P"})
    {
        WzSmartPtr<WzDbGeoPositionMarker> e = resident<WzDbGeoPositionMarker>();
        rec(e.get())->m_markerPosition = WzGePoint3d(10, 20, 5);
        ASSERT_EQ(e->replaceNotesText(notesText(WzGePoint3d(4, 5, 5), contents, 1).get()), eOk);
        WzGeExtents3d empty;
        ASSERT_EQ(e->getGeomExtents(empty), eOk);
        // Checks that the box still reaches the circle's edges at x = 4 and y = 26, with 1e-9 for
        // rounding. The empty frame of such a text must neither replace the circle's box nor make
        // it invalid.
        EXPECT_LT(empty.minPoint().x, 4.0 + 1e-9);
        EXPECT_GT(empty.maxPoint().y, 26.0 - 1e-9);
    }

    // The notes widen the box and move with the marker.
    WzSmartPtr<WzDbGeoPositionMarker> q = markerWithNotes();
    ASSERT_EQ(q->getGeomExtents(box), eOk);
    EXPECT_LT(box.minPoint().x, 4.0 + 1e-9);
    // The move is the difference of the two positions, (12, 17, 5) - (10, 20, 5) = (2, -3, 0). The
    // text has to follow by the same amount, from (4, 5, 5) to (6, 2, 5).
    ASSERT_EQ(q->moveTo(WzGePoint3d(12, 17, 5)), eOk);
    EXPECT_TRUE(rec(q.get())->m_notesText->location().isEqualTo(WzGePoint3d(6, 2, 5)));
    EXPECT_TRUE(q->position().isEqualTo(WzGePoint3d(12, 17, 5)));

    // A new marker follows its text's normal until it is first closed; then
    // the text takes the marker's properties.
    WzSmartPtr<WzDbMText> pTilted = notesText(WzGePoint3d(0, 0, 0), u"tilted", 1);
    // A unit vector, since 0.36 + 0.64 = 1, so the marker's normal can be compared with the same
    // numbers.
    pTilted->setNormal(WzGeVector3d(0, 0.6, 0.8));
    WzSmartPtr<WzDbGeoPositionMarker> pNew = WzDbGeoPositionMarker::createObject();
    ASSERT_EQ(pNew->replaceNotesText(pTilted.get()), eOk);
    EXPECT_TRUE(pNew->markerNormal().isEqualTo(WzGeVector3d(0, 0.6, 0.8)));
    pNew->setColorIndex(3);
    const WzDbObjectId id = m_pDb->addObject(pNew.get(), m_pDb->modelSpaceBlockId());
    // Giving up the pointer closes the marker for the first time, and that close sets the normal
    // back to (0, 0, 1) and hands colour 3 to the text. Without this line the checks below would
    // come before that step.
    pNew = nullptr;
    const WzSmartPtr<WzDbGeoPositionMarker> pClosed =
        checkedCast<WzDbGeoPositionMarker>(id.openOrThrow(WzDb::kForRead).get());
    EXPECT_TRUE(pClosed->markerNormal().isEqualTo(WzGeVector3d(0, 0, 1)));
    EXPECT_EQ(rec(pClosed.get())->m_notesText->colorIndex(), 3);
    // The copy handed out is the caller's: changing it leaves the notes.
    WzSmartPtr<WzDbMText> pCopy = pClosed->copyOfNotesText();
    ASSERT_TRUE(pCopy);
    pCopy->setContents(WzString(u"changed"));
    // The caller changed its copy to another content, and the marker's own text still reads as it
    // did.
    EXPECT_EQ(rec(pClosed.get())->m_notesText->contents(), WzString(u"tilted"));
}

TEST_F(GeoPositionMarkerTest, DwgAndDxfKeepEveryFieldPerRelease)
{
    WzSmartPtr<WzDbGeoPositionMarker> p = markerWithNotes();
    rec(p.get())->m_markerFlags |= WzDbGeoPositionMarkerImpl::kFrameText;
    // The notes text is filed with the marker's alignment (bottom right)
    // and keeps its own attachment in memory.
    rec(p.get())->m_textAlignment = 8;
    // A marker without notes, for the other branch of the record: its text switch is off and no
    // text object follows.
    WzSmartPtr<WzDbGeoPositionMarker> pBare = resident<WzDbGeoPositionMarker>();
    rec(pBare.get())->m_markerPosition = WzGePoint3d(-1.5, 2.25, 1e6);

    auto check = [&](const WzDbGeoPositionMarker* q) {
        EXPECT_TRUE(q->position().isEqualTo(WzGePoint3d(10, 20, 5)));
        EXPECT_EQ(q->circleRadius(), 3.0);
        EXPECT_EQ(q->landingGap(), 0.5);
        EXPECT_EQ(q->notes(), WzString(u"survey point"));
        EXPECT_TRUE(q->enableFrameText());
        const WzDbMText* t = rec(q)->m_notesText.get();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->contents(), WzString(u"N 51.5\\PE 0.12"));
        EXPECT_TRUE(t->location().isEqualTo(WzGePoint3d(4, 5, 5)));
        // The source text has attachment 2, but the filed one takes the marker's alignment 8,
        // which as an attachment is 8 + 1 = 9. The last check of this lambda looks at the source
        // again: writing must not leave the 9 behind in memory.
        EXPECT_EQ(t->attachment(), 9);
        EXPECT_EQ(rec(q)->m_textAlignment, 8);
        EXPECT_EQ(rec(p.get())->m_notesText->attachment(), 2);
    };
    for (const int version : {23, 27, 33})
    {
        SCOPED_TRACE(version);
        check(dwgRoundTrip(p.get(), version).get());
        const auto q = dwgRoundTrip(pBare.get(), version);
        EXPECT_TRUE(q->position().isEqualTo(WzGePoint3d(-1.5, 2.25, 1e6)));
        // The record without a text has to come back without one, not with an empty text object,
        // and the frame flag must stay off.
        EXPECT_FALSE(rec(q.get())->m_notesText);
        EXPECT_FALSE(q->enableFrameText());
    }
    SCOPED_TRACE("DXF");
    for (WzDbGeoPositionMarker* pFrom : {p.get(), pBare.get()})
    {
        WzDxfGroupFiler f;
        f.setDatabase(m_pDb.get());
        pFrom->writeDxfFields(&f);
        // The same filer is written and then read. Without the rewind the read would start behind
        // the last group.
        f.rewind();
        WzSmartPtr<WzDbGeoPositionMarker> q = resident<WzDbGeoPositionMarker>();
        ASSERT_EQ(q->readDxfFields(&f), eOk);
        if (pFrom == p.get())
            check(q.get());
        else
            EXPECT_FALSE(rec(q.get())->m_notesText);
    }
}

TEST_F(GeoPositionMarkerTest, HostileDwgRecordsLeaveTheMarkerAsItWas)
{
    struct Case
    {
        const char* what;
        double radius;
        bool textPresent;
        WzResult expected;
    };
    const Case cases[] = {
        {"NaN radius", kMarkerNaN, false, eOk},
        {"infinite radius", std::numeric_limits<double>::infinity(), false, eOk},
        // The record announces a notes text and ends.
        {"text announced, none given", 1.0, true, eObjectImproperlyRead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzSmartPtr<WzDbGeoPositionMarker> p = markerWithNotes();
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        // The entity part is written by the real base class, so reading arrives at the marker's
        // own fields without trouble.
        p->WzDbEntity::writeDwgFields(&w);
        // From here the fields are written by hand, in the order the reader takes them: a 32-bit
        // 0, position, radius, notes, landing gap, frame switch, text alignment and the switch for
        // the text. If the marker's format changes, this list has to change with it.
        w.writeInt32(0);
        w.writePoint3d(WzGePoint3d(1, 2, 3));
        w.writeDouble(c.radius);
        w.writeString(WzString(u"x"));
        w.writeDouble(0.5);
        w.writeBool(false);
        w.writeUInt8(0);
        w.writeBool(c.textPresent);
        w.closeWrite();
        common_data_test::KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
        r.openRead(bytes);
        // A read can fail by its answer or by throwing. Turning a bad answer into a WzError brings
        // both into the one code compared below.
        const WzResult code = thrownCode([&] {
            const WzResult result = p->readDwgFields(&r);
            if (result != eOk) throw WzError(result);
        });
        if (c.expected == eOk)
        {
            // The stream hands over no number that is not finite.
            EXPECT_EQ(code, eOk);
            // Which number takes the place of NaN or infinity is left open. It has to be finite,
            // and the position from the same record has to be taken over, so the read goes on and
            // is not given up.
            EXPECT_TRUE(std::isfinite(p->circleRadius()));
            EXPECT_TRUE(p->position().isEqualTo(WzGePoint3d(1, 2, 3)));
            continue;
        }
        EXPECT_EQ(code, c.expected);
        // Position (1, 2, 3) and radius 1 stand before the text in the record and have been passed
        // when the read fails. The old values still being there means that new ones are held apart
        // until the whole record is in.
        EXPECT_TRUE(p->position().isEqualTo(WzGePoint3d(10, 20, 5)));
        EXPECT_EQ(p->circleRadius(), 3.0);
        EXPECT_TRUE(rec(p.get())->m_notesText);
    }
}

TEST_F(GeoPositionMarkerTest, DxfGroupsOutOfOrderMakeAProxy)
{
    const WzResBufPtr position = G::newPointBuffer(10, 1.0, 2.0, 3.0);
    struct Case
    {
        const char* what;
        std::vector<WzResBufPtr> groups;
        WzResult expected;
    };
    // The groups are 90, 10, 40 for the radius, 1, 40 for the gap, 290 for the frame, 280, and 290
    // for the text. Codes 40 and 290 each occur twice and are told apart by their place, so a
    // group that is swapped or missing cannot be skipped and gives eMakeMeProxy. The NaN gap is in
    // the right place with a bad value, and gives eObjectImproperlyRead.
    const Case cases[] = {
        {"in order", {G::newInt32Buffer(90, 0), position, G::newDoubleBuffer(40, 2.0), G::newStringBuffer(1, WzString(u"n")),
                      G::newDoubleBuffer(40, 0.5), G::newBoolBuffer(290, true), byte280(),
                      G::newBoolBuffer(290, false)},
         eOk},
        {"280 before the first 290",
         {G::newInt32Buffer(90, 0), position, G::newDoubleBuffer(40, 2.0), G::newStringBuffer(1, WzString(u"n")),
          G::newDoubleBuffer(40, 0.5), byte280(), G::newBoolBuffer(290, true), G::newBoolBuffer(290, false)},
         eMakeMeProxy},
        {"radius missing", {G::newInt32Buffer(90, 0), position, G::newStringBuffer(1, WzString(u"n"))}, eMakeMeProxy},
        {"ends early", {G::newInt32Buffer(90, 0), position}, eMakeMeProxy},
        {"text announced without its object",
         {G::newInt32Buffer(90, 0), position, G::newDoubleBuffer(40, 2.0), G::newStringBuffer(1, WzString(u"n")),
          G::newDoubleBuffer(40, 0.5), G::newBoolBuffer(290, true), byte280(), G::newBoolBuffer(290, true)},
         eMakeMeProxy},
        {"NaN landing gap",
         {G::newInt32Buffer(90, 0), position, G::newDoubleBuffer(40, 2.0), G::newStringBuffer(1, WzString(u"n")),
          G::newDoubleBuffer(40, kMarkerNaN), G::newBoolBuffer(290, true), byte280(),
          G::newBoolBuffer(290, false)},
         eObjectImproperlyRead},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto f = markerGroups(c.groups);
        // Starts with notes and known values, so that a refused record can be seen to change
        // nothing and an accepted one to replace everything it names.
        WzSmartPtr<WzDbGeoPositionMarker> p = markerWithNotes();
        EXPECT_EQ(p->readDxfFields(f.get()), c.expected);
        if (c.expected == eOk)
        {
            EXPECT_TRUE(p->position().isEqualTo(WzGePoint3d(1, 2, 3)));
            EXPECT_EQ(p->circleRadius(), 2.0);
            EXPECT_TRUE(p->enableFrameText());
            // The record says that no text follows, so the notes text the marker had before the
            // read is dropped and not kept.
            EXPECT_FALSE(rec(p.get())->m_notesText);
        }
        else
        {
            EXPECT_TRUE(p->position().isEqualTo(WzGePoint3d(10, 20, 5)));
            EXPECT_TRUE(rec(p.get())->m_notesText);
        }
    }
}
// What a drawing of the marker explodes into, as the graphics collector
// would give it: here its circle, made from the marker's own record.
class MarkerCircleCollector : public WzGiDrawObjectForExplode
{
public:
    // Set to -1 by the test before each case, which then means that make() was not called. It is
    // static because each explode gets a new collector.
    static inline int s_kind = -1;
    static std::unique_ptr<WzGiDrawObjectForExplode> make(Kind kind, WzRxObject*, double)
    {
        s_kind = kind;
        return std::make_unique<MarkerCircleCollector>();
    }
    WzResult explodeEntity(WzGiDrawable* pDrawable, WzArray<WzRxObjectPtr>& entities) override
    {
        const auto* pMarker = dynamic_cast<const WzDbGeoPositionMarker*>(pDrawable);
        // Refuses any drawable that is not a marker, since the circle is made from the marker's
        // position and radius.
        if (!pMarker) return eCanNotExplodeEntity;
        const WzSmartPtr<WzDbCircle> pCircle = WzDbCircle::createObject();
        pCircle->setCenter(pMarker->position());
        pCircle->setRadius(pMarker->circleRadius());
        // Made without kWzAttach, this pointer takes a reference of its own, so the circle lives
        // on in the array when pCircle goes out of scope.
        entities.append(WzRxObjectPtr(pCircle.get()));
        return eOk;
    }
};

TEST_F(GeoPositionMarkerTest, SaveForRelease12BecomesWhatItDraws)
{
    // The factory is shared by the whole program. Each case sets it anew, so the one found here is
    // put back at the end.
    const WzGiDrawObjectForExplode::Factory saved = WzGiDrawObjectForExplode::factory();
    struct Case
    {
        int version;
        bool collector;
        bool replaced;
    };
    // Release 13 and later keep the marker; 12 and older get what it draws
    // in its owner, the marker erased; with nothing to explode it, it stays.
    const Case cases[] = {{17, true, false}, {16, true, true}, {12, true, true}, {16, false, false}};
    double z = 0.0;  // each case's marker stands apart
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.version << (c.collector ? " collector" : " none"));
        z += 1.0;
        WzGiDrawObjectForExplode::setFactory(c.collector ? &MarkerCircleCollector::make : nullptr);
        MarkerCircleCollector::s_kind = -1;
        WzSmartPtr<WzDbGeoPositionMarker> p = resident<WzDbGeoPositionMarker>();
        rec(p.get())->m_markerPosition = WzGePoint3d(10, 20, z);
        rec(p.get())->m_markerRadius = 3.0;
        const WzDbObjectId id = p->objectId();
        static_cast<WzDbEntityImpl*>(WzDbObjectImpl::getImpl(p.get()))->decomposeForSave(p.get(), 0, c.version);
        // The marker is let go before its id and the block are looked at, so the checks see the
        // state after it has been closed.
        p = nullptr;
        EXPECT_EQ(id.isErased(), c.replaced);
        // kAsR12 shows that the save asked for the release 12 kind of explode. A -1 means that no
        // collector was made: at version 17 none was asked for, and in the last case there was no
        // factory to make one.
        EXPECT_EQ(MarkerCircleCollector::s_kind, c.replaced ? int(WzGiDrawObjectForExplode::kAsR12) : -1);
        const WzSmartPtr<WzDbBlockTableRecord> pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->modelSpaceBlockId().openOrThrow(WzDb::kForRead).get());
        bool circle = false;
        for (WzDbObjectIteratorPtr it = pBlock->newIterator(); !it->done(); it->step())
        {
            const WzDbObjectPtr pPiece = it->entity();
            // Circles of earlier cases are still in model space, so the centre is compared with
            // this case's own z, which runs from 1 to 4. Looking for just any circle would answer
            // true in the fourth case, where the marker stays and none is expected.
            if (const auto* pCircle = dynamic_cast<const WzDbCircle*>(pPiece.get()))
                circle = circle || pCircle->center().isEqualTo(WzGePoint3d(10, 20, z));
        }
        EXPECT_EQ(circle, c.replaced);
    }
    WzGiDrawObjectForExplode::setFactory(saved);
}
} // namespace geo_marker_test
