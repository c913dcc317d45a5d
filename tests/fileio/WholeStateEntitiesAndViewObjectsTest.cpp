// Undo, an aborted transaction and paging bring back whole the lightweight
// polyline, the 2D solid and the trace, the block and sequence markers, the
// face record, the multiline, the OLE frame, the camera, the circle and arc
// under a tilted normal, the spline, the helix and the drawing views'
// objects: objects of read
// drawings, and objects of the classes no shared drawing holds built with
// every field set and added to a read drawing.

#include "WholeStateFixture.h"

#include <cstring>
#include <initializer_list>
#include <limits>

#include "database/blockref/WzDbOleFrame.h"
#include "database/curves/WzDbArc.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbEllipse.h"
#include "database/curves/WzDbHelix.h"
#include "database/curves/WzDbLine.h"
#include "database/curves/WzDbPolyline.h"
#include "database/curves/WzDbSpline.h"
#include "database/meshes/WzDbSolid.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbCamera.h"
#include "database/scene/WzDbCameraImpl.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/viewobjects/WzIdBlockReference.h"
#include "database/viewobjects/WzIdComplexEntity.h"
#include "database/viewobjects/WzIdObjectToNotify.h"
#include "database/viewobjects/WzIdVersion.h"
#include "database/viewobjects/WzIdViewArc.h"
#include "database/viewobjects/WzIdViewCircle.h"
#include "database/viewobjects/WzIdViewEllipse.h"
#include "database/viewobjects/WzIdViewLine.h"
#include "database/viewobjects/WzIdViewSpline.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "geometry/nurbs/WzGeNurbCurve3d.h"

namespace whole_state_undo
{
// Puts objects of a drawing through undo, redo, an aborted transaction and a trip out to a page
// and back, and compares a snapshot taken before with one taken after. The first tests hand a
// table of drawings and class names to the checks of the base fixture, after the drawing has been
// given built objects of the classes it lacks. The later ones build their own curves, take getter
// values and filed bytes as the snapshot, change the objects inside an undo record or a
// transaction, and use the restored state as the start of the next phase. The spline tests also
// write a held record, alter its bytes and read it back into the open spline. Snapshots are taken
// once and thrown away where the first look itself settles cached values.
template <class T> WzArray<T> arrayOf(std::initializer_list<T> values)
{
    // Starts empty and appends in list order, so an empty list gives an empty array. The order
    // matters to the callers, whose lists are fit points, control points, knots and weights.
    WzArray<T> out;
    for (const T& v : values) out.append(v);
    return out;
}

// The drawing the built objects are added to.
constexpr const char* kBuiltInto = "example_2018.dwg";

// Adds the built objects on demand, so a test that makes its own geometry can take the plain
// drawing instead. GoogleTest constructs a new fixture for each test, so m_built starts false in
// each and guards only against repeated calls within one test.
class WholeStateEntitiesAndViewObjectsTest : public WholeStateTest
{
protected:
    // Two objects of each class no shared drawing holds, every field set and
    // the two different, added to the drawing: entities to its model space,
    // objects to its named objects dictionary.
    WzDbDatabase* drawingWithBuiltObjects()
    {
        // A drawing that could not be had goes back as null before m_built is touched, and a
        // second call in the same test returns the drawing without adding another set under the
        // same dictionary keys.
        WzDbDatabase* pDb = drawing(kBuiltInto);
        if (!pDb || m_built) return pDb;
        m_built = true;
        // Objects the drawing already holds serve as link targets for the built ones, so the ids
        // that are filed and restored point at real viewports, layers and a real block definition.
        const std::vector<WzDbObjectId> viewports = objectsOf(pDb, {"", "", "AcDbViewport", true});
        const std::vector<WzDbObjectId> blocks = objectsOf(pDb, {"", "", "AcDbBlockReference", true});
        const std::vector<WzDbObjectId> layers = objectsOf(pDb, {"", "", "AcDbLayerTableRecord", true});
        // The loops below index viewports and layers with 0 and 1 and blocks with 0, so fewer than
        // two of the former or no block reference cannot be used. The null returned here turns
        // into a failed ASSERT_TRUE in the calling test.
        if (viewports.size() < 2 || blocks.empty() || layers.size() < 2) return nullptr;
        // Two named views in perspective: each gets a camera in model space
        // when it closes.
        for (int i = 0; i < 2; ++i)
        {
            // Gives 1 and 2, from which the two views get different values: targets (1, 2, -1) and
            // (2, 2, -2), lens lengths 45 and 55, twists 0.1 and 0.2. A restore that mixed up the
            // two cameras would then show.
            const double d = 1.0 + i;
            const WzSmartPtr<WzDbViewTableRecord> pView =
                checkedCast<WzDbViewTableRecord>(wzDbClassDesc(WzDbClass::AcDbViewTableRecord)->createObject().get());
            pView->setName(WzString(i ? u"WZ_TEST_EYE_B" : u"WZ_TEST_EYE_A"));
            pView->setPerspectiveEnabled(true);
            pView->setTarget(WzGePoint3d(d, 2.0, -d));
            pView->setViewDirection(WzGeVector3d(0.5, -20.0 * d, 5.0));
            pView->setLensLength(35.0 + 10.0 * d);
            pView->setViewTwist(0.1 * d);
            // Opened inside the loop so that the table and the view are both released at the end
            // of each pass. The cameras that follow from closing the views are therefore in place
            // before model space is opened for write below.
            WzDbObjectPtr pViews = pDb->viewTableId().openOrThrow(WzDb::kForWrite);
            static_cast<WzDbSymbolTable*>(pViews.get())->add(pView.get());
        }
        WzDbObjectPtr pModelObject = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pModel = static_cast<WzDbBlockTableRecord*>(pModelObject.get());
        // The definition behind the first block reference found, not the reference itself. It is
        // what the built block references insert, and the second notify object links to it as
        // well.
        const WzDbObjectId block =
            static_cast<WzDbBlockReference*>(blocks[0].openOrThrow(WzDb::kForRead).get())->blockTableRecord();
        // Database defaults go first so that the colour set after them stands. The two objects of
        // a class get colour indexes 3 and 4, and appending comes last, when the fields the caller
        // set are already in place.
        auto append = [&](WzDbEntity* pEntity, int i) {
            pEntity->applyDatabaseDefaults(pDb);
            pEntity->setColorIndex(std::uint16_t(3 + i));
            pModel->appendEntity(pEntity);
        };
        // Normalised because it is used as a plane normal. With no component zero, coordinates
        // converted to and from its plane really change, which a normal along Z would hide.
        const WzGeVector3d tilted = WzGeVector3d(0.3, -0.4, 0.8).normal();
        for (int i = 0; i < 2; ++i)
        {
            // As with the views, 1 and 2 keep the two objects of a class apart: the lines start at
            // (1, 2, 3) and (2, 2, 3), the circles have radii 0.75 and 1.5. Each pass also uses
            // its own viewport.
            const double d = 1.0 + i;
            const WzDbObjectId viewport = viewports[std::size_t(i)];
            auto pLine = WzIdViewLine::createObject();
            pLine->setStartPoint(WzGePoint3d(d, 2.0, 3.0));
            pLine->setEndPoint(WzGePoint3d(7.0, d, -1.0));
            pLine->setViewportId(viewport);
            append(pLine.get(), i);
            auto pCircle = WzIdViewCircle::createObject();
            pCircle->setCenter(WzGePoint3d(d, -2.0, 0.5));
            pCircle->setRadius(0.75 * d);
            pCircle->setViewportId(viewport);
            append(pCircle.get(), i);
            auto pArc = WzIdViewArc::createObject();
            pArc->setCenter(WzGePoint3d(-d, 4.0, 0.0));
            pArc->setRadius(2.0 * d);
            // Start angles 0.3 and 0.6 with end angles 3.5 and 4.5, so neither arc passes through
            // angle zero and the end stays above the start in both.
            pArc->setStartAngle(0.3 * d);
            pArc->setEndAngle(2.5 + d);
            pArc->setViewportId(viewport);
            append(pArc.get(), i);
            auto pEllipse = WzIdViewEllipse::createObject();
            // The major axis has to lie in the plane of the ellipse, and perpVector() of the
            // normal gives such a direction whatever the tilt. Only its length grows with d, the
            // ratio of the radii stays 0.4.
            pEllipse->set(WzGePoint3d(3.0, d, 1.0), tilted, tilted.perpVector() * (4.0 * d), 0.4, 0.2 * d, 4.0);
            pEllipse->setViewportId(viewport);
            append(pEllipse.get(), i);
            auto pSpline = WzIdViewSpline::createObject();
            // Four fit points with degree 3, a tolerance of 1e-7 or 2e-7 and two explicit end
            // tangents, so that the tolerance and the tangents have values of their own to lose.
            pSpline->setFitData(arrayOf<WzGePoint3d>({WzGePoint3d(d, 0.1, 0.0), WzGePoint3d(2.0, d, 0.3), WzGePoint3d(3.5, -d, 0.7), WzGePoint3d(5.0, 0.2, d)}), 3, 1e-7 * d,
                                tilted, WzGeVector3d(0.0, d, 0.0));
            pSpline->setViewportId(viewport);
            append(pSpline.get(), i);
            auto pReference = WzIdBlockReference::createObject();
            pReference->setBlockTableRecord(block);
            pReference->setPosition(WzGePoint3d(5.0 * d, -d, 0.0));
            pReference->setRotation(0.2 * d);
            pReference->setViewportId(viewport);
            append(pReference.get(), i);
            auto pComplex = WzIdComplexEntity::createObject();
            // Two of the line records name different layers and the third has a null layer id, so
            // a null link among valid ones has to come back as null.
            std::vector<WzIdComplexEntity::LineRecord> lines = {{{d, 0, 0}, {2, d, 0}, layers[0]},
                                                                {{0, 1, d}, {3, 3, 3}, layers[1]},
                                                                {{d, d, d}, {-1, 2, 0}, WzDbObjectId()}};
            std::vector<WzIdComplexEntity::ArcRecord> arcs = {
                {{1, d, 0}, tilted, 0.5 * d, tilted.perpVector(), 1.25},
                {{d, 1, 0}, WzGeVector3d(0, 0, 1), d, WzGeVector3d(1, 0, 0), 2.5}};
            std::vector<WzIdComplexEntity::CircleRecord> circles = {{{0, 0, d}, tilted, 0.3 + d}};
            // The vectors are moved from and are not used again. The numbers beside them differ
            // between the two objects (1, 1, 0 and then 2, 1, 1) and do not exceed the lengths of
            // their vectors, which are 3, 2 and 1.
            pComplex->setRecords(std::move(lines), std::uint32_t(1 + i), std::move(arcs), 1, std::move(circles),
                                 std::uint32_t(i));
            append(pComplex.get(), i);
            // Created through its class descriptor, which yields a general object, so the cast has
            // to be checked. A null result ends the building, and the calling test fails on it.
            WzSmartPtr<WzDbEntity> pFrame(dynamic_cast<WzDbEntity*>(WzDbOleFrame::desc()->createObject().get()));
            if (!pFrame) return nullptr;
            append(pFrame.get(), i);

            // The dictionary is opened anew in each pass and released at its end. The keys end in
            // A or B by pass, because a second setAt under the same key would replace the first
            // object.
            WzDbObjectPtr pDictObject = pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite);
            auto* pDict = static_cast<WzDbDictionary*>(pDictObject.get());
            auto pNotify = WzIdObjectToNotify::createObject();
            // The entries carry 11 and -5 in the first object, 12 and -10 in the second, so
            // positive and negative values are both filed.
            pNotify->appendEntry(layers[std::size_t(i)], 11 + i);
            pNotify->appendEntry(viewport, -5 * (i + 1));
            // Only the second object gets a third entry, so the two lists differ in length as well
            // as in content, and a count restored from the wrong object is noticed. 1 << 20 is
            // 1048576, which needs more than two bytes.
            if (i == 1) pNotify->appendEntry(block, 1 << 20);
            pDict->setAt(WzString(i ? u"WZ_TEST_NOTIFY_B" : u"WZ_TEST_NOTIFY_A"), pNotify.get());
            pDict->setAt(WzString(i ? u"WZ_TEST_VERSION_B" : u"WZ_TEST_VERSION_A"),
                         WzIdVersion::createObject().get());
        }
        return pDb;
    }

    // Set on the first call that gets a drawing, before anything is added to it.
    bool m_built = false;
};

// One table for the three checks by kind, each row giving a label for messages, the drawing to
// look in and the class name to look for. Rows with the same class in different drawings are there
// for objects that carry different data or come from another file version. A row for a built class
// finds nothing unless drawingWithBuiltObjects() has run first in the same test.
const WholeStateTest::Kind kKinds[] = {
    {"a lightweight polyline", "example_2018.dwg", "AcDbPolyline", true},
    {"a lightweight polyline with widths and bulges", "2018/Dynblocks.dwg", "AcDbPolyline", true},
    {"a 2D solid", "example_2018.dwg", "AcDbSolid", true},
    {"a 2D solid of another drawing", "2000/TS1.dwg", "AcDbSolid", true},
    {"a trace", "2000/TS1.dwg", "AcDbTrace", true},
    {"a block begin", "example_2018.dwg", "AcDbBlockBegin", true},
    {"a block end", "example_2018.dwg", "AcDbBlockEnd", true},
    {"a sequence end", "example_2018.dwg", "AcDbSequenceEnd", true},
    {"a face record", "example_2018.dwg", "AcDbFaceRecord", true},
    {"a multiline", "example_2018.dwg", "AcDbMline", true},
    {"a multiline of another drawing", "2000/TS1.dwg", "AcDbMline", true},
    {"a spline", "example_2018.dwg", "AcDbSpline", true},
    {"a spline of its own drawing", "2018/Spline.dwg", "AcDbSpline", true},
    {"splines of a block's definitions", "2018/Dynblocks.dwg", "AcDbSpline", true},
    {"a helix", "2018/Helix.dwg", "AcDbHelix", true},
    {"a helix of an older release", "2000/Helix.dwg", "AcDbHelix", true},
    {"a spot light", "example_2018.dwg", "AcDbLight", true},
    {"a spot light of an older release", "example_2004.dwg", "AcDbLight", true},
    {"a live section", "2018/LiveSection1.dwg", "AcDbSection", true},
    // Built (drawingWithBuiltObjects).
    {"an OLE frame", kBuiltInto, "AcDbOleFrame", true},
    {"a view line", kBuiltInto, "AcIdViewLine", true},
    {"a view circle", kBuiltInto, "AcIdViewCircle", true},
    {"a view arc", kBuiltInto, "AcIdViewArc", true},
    {"a view ellipse", kBuiltInto, "AcIdViewEllipse", true},
    {"a view spline", kBuiltInto, "AcIdViewSpline", true},
    {"a view block reference", kBuiltInto, "AcIdBlockReference", true},
    {"a view's complex entity", kBuiltInto, "AcIdComplexEntity", true},
    {"a view's objects to notify", kBuiltInto, "AcIdObjectToNotify", true},
    {"a view's version record", kBuiltInto, "AcIdVersion", true},
};

TEST_F(WholeStateEntitiesAndViewObjectsTest, UndoAndRedoRestoreEveryField)
{
    // Has to come before the kinds are walked, since the view classes and the OLE frame are in the
    // drawing only after this call. ASSERT rather than EXPECT, because going on without them would
    // report each built kind as a failure of its own.
    ASSERT_TRUE(drawingWithBuiltObjects());
    undoAndRedoRestoreEveryField(kKinds);
}

TEST_F(WholeStateEntitiesAndViewObjectsTest, AbortedTransactionRestoresEveryField)
{
    // Built again here and not taken over from the test before, as the tests must also pass when
    // run alone or in another order.
    ASSERT_TRUE(drawingWithBuiltObjects());
    abortedTransactionRestoresEveryField(kKinds);
}

TEST_F(WholeStateEntitiesAndViewObjectsTest, PagedOutObjectsComeBackWhole)
{
    // The built objects have no source in the file the drawing was read from, so what comes back
    // for them can only stem from the page records.
    ASSERT_TRUE(drawingWithBuiltObjects());
    pagedOutObjectsComeBackWhole(kKinds);
}

// The multiline and the version record are left to the kinds above: each
// drawing holds one multiline, and a new one (the state read over a lone
// one) has no style to write DXF with; version records hold nothing to
// tell one from another.
TEST_F(WholeStateEntitiesAndViewObjectsTest, EveryObjectComesBackFromItsUndoAndPageRecords)
{
    ASSERT_TRUE(drawingWithBuiltObjects());
    // AcDbCamera is in this list though it has no row in kKinds: the cameras come with the two
    // named views in perspective, so this call too depends on the building above.
    everyObjectComesBackFromItsUndoAndPageRecords(
        {"AcDbPolyline", "AcDbSolid", "AcDbTrace", "AcDbBlockEnd", "AcDbSequenceEnd", "AcDbFaceRecord",
         "AcDbOleFrame", "AcDbCamera", "AcIdViewLine", "AcIdViewCircle", "AcIdViewArc", "AcIdViewEllipse", "AcIdBlockReference",
         "AcIdComplexEntity", "AcIdObjectToNotify", "AcDbSpline", "AcIdViewSpline"},
        {kBuiltInto, "2018/Dynblocks.dwg", "2000/TS1.dwg"});
    // Splines get a further call with drawings of their own from two file versions, so that the
    // other classes of the list above are not looked for in drawings chosen for their splines.
    everyObjectComesBackFromItsUndoAndPageRecords({"AcDbSpline"}, {"2018/Spline.dwg", "2010/Spline.dwg"});
    everyObjectComesBackFromItsUndoAndPageRecords({"AcDbHelix"}, {"2018/Helix.dwg", "2000/Helix.dwg"});
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// What the file form of a lightweight polyline leaves out (a constant width
// beside widths per vertex, an elevation and a thickness below its
// threshold) and what it rounds on a 2D solid (corners through a tilted
// normal's plane, one of them off that plane) come back exactly from undo,
// an aborted transaction and a page.
TEST_F(WholeStateEntitiesAndViewObjectsTest, ValuesTheFileFormDropsComeBackExactly)
{
    // The plain drawing is enough here, as the polyline and the solid are made below.
    WzDbDatabase* pDb = drawing(kBuiltInto);
    ASSERT_TRUE(pDb);
    // Ids outlive the block that follows, pointers do not. The later steps open the objects
    // through these ids, so undo, abort and paging meet them closed.
    WzDbObjectId plineId, solidId;
    {
        WzDbObjectPtr pModelObject = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pModel = static_cast<WzDbBlockTableRecord*>(pModelObject.get());
        auto pPline = WzDbPolyline::createObject();
        pPline->applyDatabaseDefaults(pDb);
        // Set before the vertices are added, so that vertex 1 below brings its own widths into a
        // polyline that already has a constant one. Both must survive side by side.
        pPline->setConstantWidth(0.25);
        pPline->addVertexAt(0, WzGePoint2d(1.0, 2.0));
        // The one vertex with a bulge (0.5) and its own start and end widths (0.75 and 1.5). The
        // vertices on either side of it give none, so the widths of the three vertices are not
        // uniform.
        pPline->addVertexAt(1, WzGePoint2d(4.0, -1.0), 0.5, 0.75, 1.5);
        pPline->addVertexAt(2, WzGePoint2d(6.0, 3.0));
        // Tiny but not zero. The comparison below is exact, so an elevation or thickness that
        // comes back as 0 fails the test, where a comparison with a tolerance would let it
        // through.
        pPline->setElevation(3e-11);
        pPline->setThickness(-4e-11);
        plineId = pModel->appendEntity(pPline.get());
        auto pSolid = WzDbSolid::createObject();
        pSolid->applyDatabaseDefaults(pDb);
        // Deliberately left without normal(): the length of this vector is about 1.003. The normal
        // is set before the corners, which are given in world coordinates.
        pSolid->setNormal(WzGeVector3d(0.31, -0.47, 0.83));
        pSolid->setPointAt(0, WzGePoint3d(0.1, 0.7, 1.3));
        pSolid->setPointAt(1, WzGePoint3d(3.3, 0.9, -0.7));
        pSolid->setPointAt(2, WzGePoint3d(0.3, 4.1, 2.9));
        pSolid->setPointAt(3, WzGePoint3d(5.0, 5.0, 5.0));
        solidId = pModel->appendEntity(pSolid.get());
    }
    // Opens both objects by id on each call, which is also what brings a paged-out object back.
    // The result is a flat list of 21 numbers: 3 for the whole polyline, 2 widths for each of 3
    // vertices and 3 coordinates for each of 4 corners. It is compared with ==, without any
    // tolerance.
    auto values = [&] {
        std::vector<double> v;
        {
            // The inner block releases the polyline before the solid is opened.
            WzDbObjectPtr p = plineId.openOrThrow(WzDb::kForRead);
            const auto* pPline = static_cast<const WzDbPolyline*>(p.get());
            v.insert(v.end(), {pPline->constantWidth(), pPline->elevation(), pPline->thickness()});
            for (std::uint32_t i = 0; i < 3; ++i)
            {
                double s = 0.0, e = 0.0;
                pPline->getWidthsAt(i, s, e);
                v.insert(v.end(), {s, e});
            }
        }
        WzDbObjectPtr p = solidId.openOrThrow(WzDb::kForRead);
        for (std::uint16_t i = 0; i < 4; ++i)
        {
            const WzGePoint3d c = static_cast<const WzDbSolid*>(p.get())->getPointAt(i);
            v.insert(v.end(), {c.x, c.y, c.z});
        }
        return v;
    };
    // Touches the very values the file form would drop or round, so undo has to restore them and
    // cannot pass by leaving them alone. Both pointers are released when the lambda returns,
    // before undo or abort runs.
    auto changeBoth = [&] {
        WzDbObjectPtr p = plineId.openOrThrow(WzDb::kForWrite);
        auto* pPline = static_cast<WzDbPolyline*>(p.get());
        pPline->setElevation(2.0);
        pPline->setThickness(1.0);
        pPline->setConstantWidth(0.0);
        WzDbObjectPtr pS = solidId.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbSolid*>(pS.get())->setPointAt(3, WzGePoint3d(-1.0, 2.0, 0.0));
    };
    // Serves as the expected state of all three phases, because each of them ends where it began.
    const std::vector<double> before = values();

    pDb->startUndoRecord();
    changeBoth();
    // Without a visible change, the comparison after undo would pass even if undo did nothing.
    ASSERT_NE(values(), before);
    // Only the first part of what unrestored() returns, the status of the call, is checked here.
    // The values are compared separately on the next line.
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(values(), before);

    // The same change once more, now inside a transaction. It starts from the state undo has just
    // restored, so an error left by undo would show here too.
    pDb->startTransaction();
    changeBoth();
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(values(), before);

    // The controller keeps the pages in memory and is made for this database. It is declared
    // before the pager that uses it and therefore outlives it.
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(plineId);
    pPager->pageOut(solidId);
    // Two pages show that both objects really went out. If pageOut had declined one, the
    // comparison after it would only look at an object that never left memory.
    EXPECT_EQ(controller.m_pages.size(), 2u);
    EXPECT_EQ(values(), before);
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// A circle, an arc and an ellipse under a tilted normal (centres whose round
// trip through the normal's plane moves the last bits, the circle with a
// thickness the file form drops) come back exactly from undo, an aborted
// transaction and a page: their getters' values and what they file.
TEST_F(WholeStateEntitiesAndViewObjectsTest, TiltedCurvesComeBackToTheLastBit)
{
    WzDbDatabase* pDb = drawing(kBuiltInto);
    ASSERT_TRUE(pDb);
    const WzGeVector3d tilted = WzGeVector3d(0.3, -0.4, 0.8).normal();
    // The trailing digits are chosen, not noise: they occupy the lowest bits of the doubles, where
    // a conversion to the normal's plane and back shows first. A shorter literal could come
    // through such a conversion unchanged.
    const WzGePoint3d centre(0.4000000000000012, -1.7000000000000004, 2.3000000000000007);
    WzDbObjectId circleId, arcId, ellipseId;
    {
        WzDbObjectPtr pModelObject = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pModel = static_cast<WzDbBlockTableRecord*>(pModelObject.get());
        auto pCircle = WzDbCircle::createObject();
        pCircle->applyDatabaseDefaults(pDb);
        // The normal goes in before the centre, so the centre is set on a circle that is already
        // tilted. The arc below follows the same order.
        pCircle->setNormal(tilted);
        pCircle->setCenter(centre);
        pCircle->setRadius(1.1);
        // Nonzero but far below any drawn thickness. The change further down sets it to 0, so an
        // undo that gives back 0 in its place is caught.
        pCircle->setThickness(5e-11);
        circleId = pModel->appendEntity(pCircle.get());
        auto pArc = WzDbArc::createObject();
        pArc->applyDatabaseDefaults(pDb);
        pArc->setNormal(tilted);
        // An offset from the shared centre, at about (0.5, -1.5, 2.6), so the arc rounds
        // differently from the circle and the ellipse.
        pArc->setCenter(centre + WzGeVector3d(0.1, 0.2, 0.3));
        pArc->setRadius(2.7);
        pArc->setStartAngle(0.3);
        pArc->setEndAngle(2.9);
        pArc->setThickness(-0.7);
        arcId = pModel->appendEntity(pArc.get());
        auto pEllipse = WzDbEllipse::createObject();
        pEllipse->applyDatabaseDefaults(pDb);
        // The perpendicular vector is brought to unit length before scaling, so the major radius
        // is 3.1 and the minor one 3.1 * 0.37 = 1.147.
        pEllipse->set(centre, tilted, tilted.perpVector().normal() * 3.1, 0.37, 0.2, 4.1);
        ellipseId = pModel->appendEntity(pEllipse.get());
    }
    const std::vector<WzDbObjectId> ids{circleId, arcId, ellipseId};
    // Gives 30 numbers: 8 from the circle, 10 from the arc and 12 from the ellipse. They are
    // compared exactly, and a difference in the last bit of one coordinate is enough to fail.
    auto values = [&] {
        std::vector<double> v;
        auto add = [&](const WzGePoint3d& p) { v.insert(v.end(), {p.x, p.y, p.z}); };
        auto addVector = [&](const WzGeVector3d& d) { v.insert(v.end(), {d.x, d.y, d.z}); };
        {
            WzDbObjectPtr p = circleId.openOrThrow(WzDb::kForRead);
            const auto* pCircle = static_cast<const WzDbCircle*>(p.get());
            add(pCircle->center());
            addVector(pCircle->normal());
            v.insert(v.end(), {pCircle->radius(), pCircle->thickness()});
        }
        {
            WzDbObjectPtr p = arcId.openOrThrow(WzDb::kForRead);
            const auto* pArc = static_cast<const WzDbArc*>(p.get());
            add(pArc->center());
            addVector(pArc->normal());
            v.insert(v.end(), {pArc->radius(), pArc->thickness(), pArc->startAngle(), pArc->endAngle()});
        }
        WzDbObjectPtr p = ellipseId.openOrThrow(WzDb::kForRead);
        const auto* pEllipse = static_cast<const WzDbEllipse*>(p.get());
        add(pEllipse->center());
        addVector(pEllipse->normal());
        addVector(pEllipse->majorAxis());
        v.insert(v.end(), {pEllipse->radiusRatio(), pEllipse->startAngle(), pEllipse->endAngle()});
        return v;
    };
    // Complements the getters: a member that no getter above reads but that is filed still shows
    // up as a difference here. The order of the strings is the order of ids.
    auto filed = [&] {
        std::vector<std::string> out;
        for (const WzDbObjectId& id : ids) out.push_back(settledStateOf(pDb, id));
        return out;
    };
    // The move shifts the three centres by (1, 2, 3) and leaves radii, angles and normals alone.
    // Undoing it by the opposite move would be open to rounding, so exact equality asks for the
    // held values themselves.
    auto changeAll = [&] {
        for (const WzDbObjectId& id : ids)
        {
            WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
            static_cast<WzDbEntity*>(p.get())->transformBy(WzGeMatrix3d::translation(WzGeVector3d(1.0, 2.0, 3.0)));
        }
        // The circle's pointer from the loop has been released by now, and the circle is opened a
        // second time for the one field a move does not alter.
        WzDbObjectPtr p = circleId.openOrThrow(WzDb::kForWrite);
        static_cast<WzDbCircle*>(p.get())->setThickness(0.0);
    };
    const std::vector<double> before = values();
    const std::vector<std::string> filedBefore = filed();

    pDb->startUndoRecord();
    changeAll();
    ASSERT_NE(values(), before);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(values(), before);
    // Follows the comparison of values on purpose, so a failure in both points to the geometry,
    // and a failure here alone to something that is only filed.
    EXPECT_EQ(filed(), filedBefore);

    pDb->startTransaction();
    changeAll();
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(values(), before);
    EXPECT_EQ(filed(), filedBefore);

    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    // The three go out before any is read again. The first call of values() afterwards brings them
    // back, and filed() then works on the restored objects.
    for (const WzDbObjectId& id : ids) pPager->pageOut(id);
    EXPECT_EQ(controller.m_pages.size(), ids.size());
    EXPECT_EQ(values(), before);
    EXPECT_EQ(filed(), filedBefore);
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// A camera changed in place (its link, flags and every parameter) comes back
// from undo, an aborted transaction and a page exactly as it was held. (A
// camera given another camera's record takes a copy of that view into the
// view table, so its undo also needs the view table's.)
TEST_F(WholeStateEntitiesAndViewObjectsTest, ACameraComesBackAsHeld)
{
    // Needs the built objects, since the two cameras come from the named views in perspective and
    // this test makes none itself.
    WzDbDatabase* pDb = drawingWithBuiltObjects();
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = objectsOf(pDb, {"", "", "AcDbCamera", true});
    // Exactly two, one for each view, which also shows that the drawing had none before. The first
    // is changed below, the second only lends its view id.
    ASSERT_EQ(ids.size(), 2u);
    // A precondition of the exact comparisons below: the camera must declare that it files its
    // whole state, not just its file form.
    EXPECT_TRUE(ids[0].openOrThrow(WzDb::kForRead)->filesWholeState());
    // The view of the other camera is an existing record, so the changed link stays resolvable and
    // still differs from the original one.
    const WzDbObjectId otherView = static_cast<WzDbCamera*>(ids[1].openOrThrow(WzDb::kForRead).get())->viewId();
    // Compares the in-memory state and not getter results, because the change below writes members
    // directly and each of them has to be covered.
    auto held = [&] { return inMemoryState(pDb, ids[0].openOrThrow(WzDb::kForRead).get()); };
    auto change = [&] {
        WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
        // The lines below write into the implementation object, past the setters, so write access
        // is asked for by hand before the first of them. Put after the writes, it would come too
        // late to note the state they replace.
        p->requireWriteOpen();
        auto& r = *static_cast<WzDbCameraImpl*>(WzDbObjectImpl::getImpl(p.get()));
        r.m_viewId = otherView;
        r.m_cameraFlags = WzDbCameraImpl::kHighlighted | WzDbCameraImpl::kWblockCloned;
        r.m_position = WzGePoint3d(-3.0, 0.5, 7.25);
        r.m_targetLocation = WzGePoint3d(0.125, -9.0, 1.0);
        // Lens length and both fields of view are set to values of their own. A restore that
        // worked one out from another would not give back what was held.
        r.m_lensLength = 85.5;
        r.m_horizontalFieldOfView = 0.3;
        r.m_verticalFieldOfView = 0.2;
        r.m_twistAngle = 1.5;
        r.m_cameraPlottable = false;
        // Both clips get a switch and a distance, with the back distance negative, so the sign and
        // the two switches are part of what has to return.
        r.m_frontClipOn = true;
        r.m_frontClipDistance = 2.5;
        r.m_backClipOn = true;
        r.m_backClipDistance = -4.0;
    };
    const std::string before = held();

    pDb->startUndoRecord();
    change();
    // Confirms that the direct writes show up in the compared state at all, before undo is judged
    // by it.
    ASSERT_NE(held(), before);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(held(), before);

    pDb->startTransaction();
    change();
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(held(), before);

    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(ids[0]);
    EXPECT_EQ(controller.m_pages.size(), 1u);
    EXPECT_EQ(held(), before);
}
} // namespace whole_state_undo

namespace whole_state_undo
{
// Splines whose file form rebuilds what it does not keep: a fit spline
// (its control points refitted on read), a rational spline of control points
// with its own tolerances, a helix whose curve no longer follows its
// parameters and a view spline. Each comes back from undo, an aborted
// transaction and a page exactly: its points at several parameters, its
// definition, its fit data and what it files.
class HeldSplinesTest : public WholeStateEntitiesAndViewObjectsTest
{
protected:
    // Returns the ids in the order built: the fit spline, the rational one, the helix, the view
    // spline, the closed fit spline and the periodic one. Tests that use ids[0] rely on the first
    // being a cubic, non-rational spline with fit data, so a new spline belongs at the end. The
    // entities are released on return and can then be opened by id.
    std::vector<WzDbObjectId> builtSplines(WzDbDatabase* pDb)
    {
        WzDbObjectPtr pModelObject = pDb->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        auto* pModel = static_cast<WzDbBlockTableRecord*>(pModelObject.get());
        std::vector<WzDbObjectId> ids;
        // A rotation about a slanted axis away from the origin. It turns the round numbers below
        // into coordinates with full mantissas, for which recomputing and restoring are unlikely
        // to agree to the last bit.
        const WzGeMatrix3d twist = WzGeMatrix3d::rotation(0.7, WzGeVector3d(0.3, -0.4, 0.8).normal(),
                                                          WzGePoint3d(0.1, 0.2, 0.3));
        auto pFit = WzDbSpline::createObject();
        pFit->applyDatabaseDefaults(pDb);
        // Five points, degree 3, a tolerance of 3e-7 and unit tangents at both ends. The control
        // points are not given but result from the fit.
        pFit->setFitData(arrayOf<WzGePoint3d>({WzGePoint3d(0.1, 0.2, 0.0), WzGePoint3d(1.3, 2.9, 0.4), WzGePoint3d(3.7, -1.1, 1.3), WzGePoint3d(6.1, 0.7, -0.2), WzGePoint3d(7.0, 3.3, 0.9)}), 3,
                         3e-7, WzGeVector3d(0.6, 0.8, 0.0), WzGeVector3d(0.0, -1.0, 0.0));
        pFit->transformBy(twist);
        ids.push_back(pModel->appendEntity(pFit.get()));
        auto pRational = WzDbSpline::createObject();
        pRational->applyDatabaseDefaults(pDb);
        // Degree 2 with 4 control points needs 4 + 2 + 1 = 7 knots and, being rational, 4 weights.
        // The two tolerances, 3e-9 for points and 7e-10 for knots, differ so that a swap would be
        // seen.
        pRational->setNurbsData(2, true, false, false,
                                arrayOf<WzGePoint3d>({WzGePoint3d(0.0, 0.0, 0.0), WzGePoint3d(1.0, 2.0, 0.5), WzGePoint3d(3.0, 2.0, -0.5), WzGePoint3d(4.0, 0.0, 1.0)}),
                                arrayOf<double>({0.0, 0.0, 0.0, 0.4, 1.0, 1.0, 1.0}), arrayOf<double>({1.0, 0.7071067811865476, 1.3, 1.0}), 3e-9,
                                7e-10);
        pRational->transformBy(twist);
        ids.push_back(pModel->appendEntity(pRational.get()));
        auto pHelix = WzDbHelix::createObject();
        pHelix->applyDatabaseDefaults(pDb);
        // The product applies its right-hand factor first, so the helix is scaled by 2.5 about the
        // origin and then turned.
        pHelix->transformBy(twist * WzGeMatrix3d().setToScaling(2.5));
        ids.push_back(pModel->appendEntity(pHelix.get()));
        auto pView = WzIdViewSpline::createObject();
        pView->applyDatabaseDefaults(pDb);
        // Three fit points in a plane with degree 2 and zero vectors for the tangents, which
        // covers a fit without end directions.
        pView->setFitData(arrayOf<WzGePoint3d>({WzGePoint3d(1.0, 1.0, 0.0), WzGePoint3d(2.0, 3.0, 0.0), WzGePoint3d(4.0, 2.0, 0.0)}), 2, 1e-9, WzGeVector3d(),
                          WzGeVector3d());
        pView->transformBy(twist);
        ids.push_back(pModel->appendEntity(pView.get()));
        // Closed fit data and a periodic definition.
        auto pClosed = WzDbSpline::createObject();
        pClosed->applyDatabaseDefaults(pDb);
        // The first and last fit points coincide, which closes the curve. The tolerance of 0 and
        // the zero tangents are extremes that also have to be kept as given.
        pClosed->setFitData(arrayOf<WzGePoint3d>({WzGePoint3d(0.0, 0.0, 0.0), WzGePoint3d(2.0, 1.0, 0.3), WzGePoint3d(1.0, 3.0, -0.2), WzGePoint3d(-1.0, 1.5, 0.1), WzGePoint3d(0.0, 0.0, 0.0)}), 3, 0.0,
                            WzGeVector3d(), WzGeVector3d());
        pClosed->transformBy(twist);
        ids.push_back(pModel->appendEntity(pClosed.get()));
        auto pPeriodic = WzDbSpline::createObject();
        pPeriodic->applyDatabaseDefaults(pDb);
        // The last three of the 8 control points repeat the first three, as a periodic cubic
        // requires, and the 8 + 3 + 1 = 12 knots run evenly from -3 to 8. The curve proper spans
        // the knots from 0 to 5. It is not rational, so the weights are left empty.
        pPeriodic->setNurbsData(3, false, true, true,
                                arrayOf<WzGePoint3d>({WzGePoint3d(0.0, 0.0, 0.0), WzGePoint3d(2.0, 0.0, 0.5), WzGePoint3d(3.0, 2.0, 0.0), WzGePoint3d(1.0, 3.0, -0.5), WzGePoint3d(-1.0, 2.0, 0.0), WzGePoint3d(0.0, 0.0, 0.0), WzGePoint3d(2.0, 0.0, 0.5), WzGePoint3d(3.0, 2.0, 0.0)}),
                                arrayOf<double>({-3.0, -2.0, -1.0, 0.0, 1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}), WzArray<double>(), 1e-10);
        pPeriodic->transformBy(twist);
        ids.push_back(pModel->appendEntity(pPeriodic.get()));
        return ids;
    }

    // The getters' values, the definition and points at several parameters.
    static std::vector<double> values(const std::vector<WzDbObjectId>& ids)
    {
        // One flat list for all ids, compared exactly. The counts of points, knots, weights and
        // fit points decide its length, so a spline that lost or gained one gives a different list
        // even if the remaining numbers agree.
        std::vector<double> v;
        for (const WzDbObjectId& id : ids)
        {
            WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
            // An unchecked cast, so the ids passed in must name splines or entities derived from
            // them, as the helix and the view spline here have to be.
            const auto* pSpline = static_cast<const WzDbSpline*>(p.get());
            int degree = 0;
            bool rational = false, closed = false, periodic = false;
            WzArray<WzGePoint3d> points;
            WzArray<double> knots, weights;
            double pointTol = 0.0, knotTol = 0.0;
            pSpline->getNurbsData(degree, rational, closed, periodic, points, knots, weights, pointTol, knotTol);
            // Flags, counts and states are widened to double so that they can stand in the same
            // list as the coordinates.
            v.insert(v.end(), {double(degree), double(rational), double(closed), double(periodic), pointTol, knotTol,
                               double(pSpline->numFitPoints()), double(pSpline->splineFlags()),
                               double(pSpline->knotParameterization()), double(pSpline->status())});
            for (const WzGePoint3d& q : points) v.insert(v.end(), {q.x, q.y, q.z});
            v.insert(v.end(), knots.begin(), knots.end());
            v.insert(v.end(), weights.begin(), weights.end());
            double s = 0.0, e = 0.0;
            pSpline->getStartParam(s);
            pSpline->getEndParam(e);
            // Seven evenly spaced parameters with both ends included: for a range from 0 to 5 they
            // are 0, 5/6, 10/6 and so on up to 5. This tests the curve as evaluated, beyond the
            // definition read above.
            for (int i = 0; i <= 6; ++i)
            {
                WzGePoint3d q;
                pSpline->getPointAtParam(s + (e - s) * i / 6.0, q);
                v.insert(v.end(), {q.x, q.y, q.z});
            }
            // The curve handed out belongs to the caller and is deleted below. If none is
            // returned, the spline simply adds no fit data to the list.
            WzGeCurve3d* pCurve = nullptr;
            if (pSpline->getGeCurve(pCurve) == eOk && pCurve)
            {
                const auto* pNurb = static_cast<const WzGeNurbCurve3d*>(pCurve);
                WzArray<WzGePoint3d> fit;
                WzGeTolerance tol;
                bool tangents = false;
                WzGeVector3d ts, te;
                std::int32_t knotParam = 0;
                // A curve without fit data adds nothing here. If a fit spline came back as bare
                // control points, the list would be shorter and the comparison would fail.
                if (pNurb->getFitData(fit, tol, tangents, ts, te, knotParam))
                {
                    for (const WzGePoint3d& q : fit) v.insert(v.end(), {q.x, q.y, q.z});
                    v.insert(v.end(), {tol.pointValue, tol.vectorValue, double(tangents), ts.x, ts.y, ts.z, te.x,
                                       te.y, te.z, double(knotParam)});
                }
                delete pCurve;
            }
        }
        return v;
    }

    // Two strings for each spline, the settled filed state and the in-memory state. The second
    // holds what the file form leaves out, such as control points that a reader of the file would
    // fit again.
    std::vector<std::string> filed(WzDbDatabase* pDb, const std::vector<WzDbObjectId>& ids)
    {
        std::vector<std::string> out;
        for (const WzDbObjectId& id : ids)
        {
            out.push_back(settledStateOf(pDb, id));
            out.push_back(inMemoryState(pDb, id.openOrThrow(WzDb::kForRead).get()));
        }
        return out;
    }
};

TEST_F(HeldSplinesTest, SplinesComeBackToTheLastBit)
{
    WzDbDatabase* pDb = drawing(kBuiltInto);
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = builtSplines(pDb);
    // If one of the classes filed only its file form, the exact comparisons below would fail in
    // many places. This names the cause first.
    for (const WzDbObjectId& id : ids) EXPECT_TRUE(id.openOrThrow(WzDb::kForRead)->filesWholeState());
    // The splines are moved by (1, 2, 3) and then turned by 0.3 about Z, the right-hand factor
    // acting first. Neither step keeps the coordinates, so nothing returns to its old value by
    // chance.
    auto changeAll = [&] {
        for (const WzDbObjectId& id : ids)
        {
            WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
            static_cast<WzDbEntity*>(p.get())->transformBy(
                WzGeMatrix3d::rotation(0.3, WzGeVector3d(0.0, 0.0, 1.0)) *
                WzGeMatrix3d::translation(WzGeVector3d(1.0, 2.0, 3.0)));
        }
        // Switches a flag of the first spline, which the transform is not meant to touch, so that
        // undo has to restore a flag along with the geometry.
        WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
        static_cast<WzDbSpline*>(p.get())->setShowControlPoints(true);
    };
    // Taken once the getters have refreshed the knot cache and the DXF
    // writer has settled the flags and the planarity it computes.
    values(ids);
    filed(pDb, ids);
    const std::vector<double> before = values(ids);
    const std::vector<std::string> filedBefore = filed(pDb, ids);

    pDb->startUndoRecord();
    changeAll();
    ASSERT_NE(values(ids), before);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(values(ids), before);
    EXPECT_EQ(filed(pDb, ids), filedBefore);

    pDb->startTransaction();
    changeAll();
    EXPECT_EQ(unrestored([&] { pDb->abortTransaction(); }).first, eOk);
    EXPECT_EQ(values(ids), before);
    EXPECT_EQ(filed(pDb, ids), filedBefore);

    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    for (const WzDbObjectId& id : ids) pPager->pageOut(id);
    // One page for each of the six splines, so none of them is compared without having left
    // memory.
    EXPECT_EQ(controller.m_pages.size(), ids.size());
    EXPECT_EQ(values(ids), before);
    EXPECT_EQ(filed(pDb, ids), filedBefore);
}

// A held spline record cut at any byte, or whose counts are negative or
// larger than what is left, is refused with an error: no crash, nothing
// sized beyond the record, and the spline as it was.
TEST_F(HeldSplinesTest, AHostileHeldRecordIsRefusedAndLeavesTheSpline)
{
    WzDbDatabase* pDb = drawing(kBuiltInto);
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = builtSplines(pDb);
    // Held open for write through the whole test, since the altered records are read straight into
    // this object.
    WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
    // Puts the bytes into a fresh page record, rewinds it and reads it into the spline. An error
    // status and a thrown WzError both count as a refusal. Another kind of exception is not caught
    // and fails the test.
    auto refused = [&](const std::string& bytes) {
        WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> record(nullptr, pDb);
        // For the cut at 0 there is nothing to write, and the record is read while empty.
        if (!bytes.empty()) record.writeBytes(bytes.data(), std::uint32_t(bytes.size()));
        record.seek(0, 0);
        try
        {
            return p->readDwg(&record) != eOk;
        }
        catch (const WzError&)
        {
            return true;
        }
    };
    // What the spline is: its values and what it files. (A read, even a
    // refused one, refreshes the knot cache as every getter of the knots
    // does, so the held bytes of the cache are not compared.)
    auto state = [&] {
        // The doubles are taken as raw bytes, so the comparison is bit by bit: 0.0 and -0.0
        // differ, and a NaN equals itself, which it would not as a number.
        std::vector<double> v = values({ids[0]});
        std::string out(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(double));
        return out + filedState(pDb, p.get());
    };
    // The result is dropped. This call settles what the first look computes, so that the next one
    // is a fair baseline.
    state();
    const std::string before = state();
    WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, pDb);
    p->writeDwg(&page);
    const std::string whole = streamBytes(page.stream());
    // Runs from the empty record to the one that lacks only its last byte. The whole record is
    // left for the end of the test. The state check is an ASSERT, because once the spline has been
    // altered the later cuts would only repeat the same failure.
    for (std::size_t cut = 0; cut < whole.size(); ++cut)
    {
        EXPECT_TRUE(refused(whole.substr(0, cut))) << "cut at " << cut << " of " << whole.size();
        ASSERT_EQ(state(), before) << "cut at " << cut;
    }
    // The held counts: the definition's order and control point count (after
    // the dimension and the "has a definition" flag), and the fit point
    // count just before the first fit point.
    WzArray<WzGePoint3d> fit;
    // The fit data and the counts are read from the live curve and then used to find their places
    // in the record, so no offset has to be fixed in the test.
    WzGeTolerance tol;
    bool tangents = false;
    WzGeVector3d ts, te;
    std::int32_t knotParam = 0;
    int order = 0, numControlPoints = 0;
    {
        WzGeCurve3d* pCurve = nullptr;
        ASSERT_EQ(static_cast<WzDbSpline*>(p.get())->getGeCurve(pCurve), eOk);
        const auto* pNurb = static_cast<WzGeNurbCurve3d*>(pCurve);
        // Must succeed, as fit[0] is used in the search below. The curve is a copy of the caller's
        // to delete, which is done once the numbers are out.
        ASSERT_TRUE(pNurb->getFitData(fit, tol, tangents, ts, te, knotParam));
        order = pNurb->order();
        numControlPoints = pNurb->numControlPoints();
        delete pCurve;
    }
    // Joins the raw bytes of its arguments without padding, in the byte order of the machine. That
    // matches the record only if the arguments have the exact types that were written, hence the
    // explicit std::int32_t and bool.
    auto bytesOf = [](auto... values) {
        std::string out;
        ((out += std::string(reinterpret_cast<const char*>(&values), sizeof(values))), ...);
        return out;
    };
    // The pattern is the dimension 3, the flag, the order, the control point count and the
    // dimension again. Searching from the end finds the last match, so an equal run of bytes
    // earlier in the record is passed over.
    const std::size_t definition = whole.rfind(bytesOf(std::int32_t(3), true, std::int32_t(order),
                                                       std::int32_t(numControlPoints), std::int32_t(3)));
    // The count alone would be a weak pattern. Together with the first coordinate of the first fit
    // point it makes 12 bytes.
    const std::size_t fitCount = whole.rfind(bytesOf(std::int32_t(fit.length()), fit[0].x));
    // Checked before any offset is added: npos + 5 would wrap round to a small number and the test
    // would change the wrong bytes.
    ASSERT_NE(definition, std::string::npos);
    ASSERT_NE(fitCount, std::string::npos);
    // The dimension takes 4 bytes and the flag 1, so the order lies at definition + 5 and the
    // control point count at definition + 9. With five values at each of three places, less the
    // one skipped, 14 changed records are tried.
    for (const std::size_t at : {definition + 5, definition + 9, fitCount})
        for (const std::int32_t hostile : {-1, 0, std::numeric_limits<std::int32_t>::min(), 1 << 20,
                                           std::numeric_limits<std::int32_t>::max()})
        {
            // A fit count of zero is not among the counts this test expects to be refused.
            if (at == fitCount && hostile == 0) continue;
            std::string bytes = whole;
            // Copied by bytes because the place need not be aligned for a 32-bit integer.
            std::memcpy(bytes.data() + at, &hostile, 4);
            EXPECT_TRUE(refused(bytes)) << at << " " << hostile;
            ASSERT_EQ(state(), before) << at << " " << hostile;
        }
    // The counter-check: the unaltered record is still taken after all the refusals, so these were
    // due to the changes and not to the way the record is fed in.
    EXPECT_FALSE(refused(whole));
    EXPECT_EQ(state(), before);
}

// One undo group sets a spline from fit points and then from control
// points: undo gives back the first spline, redo the last, and an undo of a
// paged-out spline gives it back the same.
TEST_F(HeldSplinesTest, FitThenControlPointsInOneGroupUndoAndRedo)
{
    WzDbDatabase* pDb = drawing(kBuiltInto);
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = builtSplines(pDb);
    const std::vector<WzDbObjectId> spline = {ids[0]};
    values(spline);
    filed(pDb, spline);
    const std::vector<double> before = values(spline);
    const std::vector<std::string> filedBefore = filed(pDb, spline);
    // Both setters run under one opening for write. The first makes a closed fit spline, the
    // second replaces it with 5 control points of degree 3 and 5 + 3 + 1 = 9 knots. Undo must
    // therefore go back past the fit data in between to the original.
    auto change = [&] {
        WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
        auto* pSpline = static_cast<WzDbSpline*>(p.get());
        pSpline->setFitData(arrayOf<WzGePoint3d>({WzGePoint3d(0.0, 0.0, 0.0), WzGePoint3d(1.0, 1.0, 0.5), WzGePoint3d(2.0, -1.0, 0.0), WzGePoint3d(0.0, 0.0, 0.0)}), 3, 0.0,
                            WzGeVector3d(), WzGeVector3d());
        pSpline->setNurbsData(3, false, false, false,
                              arrayOf<WzGePoint3d>({WzGePoint3d(0.0, 0.0, 0.0), WzGePoint3d(1.0, 3.0, 0.0), WzGePoint3d(2.0, -3.0, 1.0), WzGePoint3d(4.0, 1.0, 0.0), WzGePoint3d(5.0, 0.0, 2.0)}),
                              arrayOf<double>({0.0, 0.0, 0.0, 0.0, 0.5, 1.0, 1.0, 1.0, 1.0}), WzArray<double>(), 1e-10);
    };
    pDb->startUndoRecord();
    change();
    // The new definition has caches and computed flags of its own, so it is settled as the first
    // one was before its state is recorded for the comparison after redo.
    values(spline);
    filed(pDb, spline);
    const std::vector<double> changed = values(spline);
    const std::vector<std::string> filedChanged = filed(pDb, spline);
    ASSERT_NE(changed, before);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(values(spline), before);
    EXPECT_EQ(filed(pDb, spline), filedBefore);
    EXPECT_EQ(unrestored([&] { pDb->redo(); }).first, eOk);
    EXPECT_EQ(values(spline), changed);
    EXPECT_EQ(filed(pDb, spline), filedChanged);

    // Redo has left the spline in its changed state, with the group ready to be undone again. The
    // page therefore holds the control point spline, and undo has to restore the fit spline over
    // an object that is not in memory.
    WzStaticRxObject<MemoryPageController> controller(pDb);
    const auto pPager = WzDbPager::create(&controller);
    ASSERT_TRUE(pPager);
    pPager->pageOut(ids[0]);
    EXPECT_EQ(unrestored([&] { pDb->undo(); }).first, eOk);
    EXPECT_EQ(values(spline), before);
    EXPECT_EQ(filed(pDb, spline), filedBefore);
}

// A held record whose definition is planar while the curve it claims is
// spatial (or the other way round) is refused: the curve steps through the
// definition's coefficients with its own dimension.
TEST_F(HeldSplinesTest, AHeldDefinitionOfAnotherDimensionIsRefused)
{
    WzDbDatabase* pDb = drawing(kBuiltInto);
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = builtSplines(pDb);
    WzDbObjectPtr p = ids[0].openOrThrow(WzDb::kForWrite);
    // Refreshes the knot cache before the values that count are taken on the next line.
    values({ids[0]});
    const std::vector<double> before = values({ids[0]});
    WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, pDb);
    p->writeDwg(&page);
    const std::string whole = streamBytes(page.stream());
    int order = 0, numControlPoints = 0;
    {
        WzGeCurve3d* pCurve = nullptr;
        ASSERT_EQ(static_cast<WzDbSpline*>(p.get())->getGeCurve(pCurve), eOk);
        const auto* pNurb = static_cast<WzGeNurbCurve3d*>(pCurve);
        // The layout worked out below has no weights between or after the points, and the last
        // byte of the pattern is the flag for that. A rational spline would fit neither.
        ASSERT_FALSE(pNurb->isRational());
        order = pNurb->order();
        numControlPoints = pNurb->numControlPoints();
        delete pCurve;
    }
    auto bytesOf = [](auto... values) {
        std::string out;
        ((out += std::string(reinterpret_cast<const char*>(&values), sizeof(values))), ...);
        return out;
    };
    // 18 bytes: three more fields than the order and count, with the dimension of the curve in
    // front, that of the definition near the end and the rational flag last. The knots follow
    // directly.
    const std::string head = bytesOf(std::int32_t(3), true, std::int32_t(order), std::int32_t(numControlPoints),
                                     std::int32_t(3), false);
    const std::size_t at = whole.rfind(head);
    ASSERT_NE(at, std::string::npos);
    // The knots are n + order doubles and the control points n times 3 doubles after them. With 5
    // control points of order 4, for instance, the points would start 72 bytes after the knots.
    const std::size_t n = std::size_t(numControlPoints), knotsAt = at + head.size();
    const std::size_t pointsAt = knotsAt + (n + std::size_t(order)) * sizeof(double);
    // The same definition with its control points dropped to the plane.
    std::string planar = whole.substr(0, at) +
                         bytesOf(std::int32_t(3), true, std::int32_t(order), std::int32_t(numControlPoints),
                                 std::int32_t(2), false) +
                         whole.substr(knotsAt, pointsAt - knotsAt);
    // Keeps x and y, the first 16 of each 24 bytes, and leaves z out. The definition then agrees
    // with its own dimension of 2, so only the 3 in front, the dimension of the curve, contradicts
    // it.
    for (std::size_t i = 0; i < n; ++i) planar += whole.substr(pointsAt + i * 3 * sizeof(double), 2 * sizeof(double));
    planar += whole.substr(pointsAt + n * 3 * sizeof(double));
    // And a planar curve claiming the spatial definition as held.
    std::string spatial = whole;
    const std::int32_t two = 2;
    // The opposite case: the leading dimension becomes 2, while the definition after it stays
    // spatial. The length of the record does not change.
    std::memcpy(spatial.data() + at, &two, 4);
    for (const std::string& bytes : {planar, spatial})
    {
        WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> record(nullptr, pDb);
        record.writeBytes(bytes.data(), std::uint32_t(bytes.size()));
        record.seek(0, 0);
        // Starts as true so that a thrown WzError, which skips the assignment, counts as a
        // refusal.
        bool refused = true;
        try
        {
            refused = p->readDwg(&record) != eOk;
        }
        catch (const WzError&)
        {
        }
        EXPECT_TRUE(refused);
        // A refused read must not cost the drawing its entity, so the spline is checked to be
        // present still, and then to have its old values.
        EXPECT_FALSE(p->isErased());
        EXPECT_EQ(values({ids[0]}), before);
    }
}
// Held records of each spline with a few bytes changed (seeded): each is
// refused or taken, never a crash, and the spline stays in the drawing with
// a curve that answers. About 6000 reads.
TEST_F(HeldSplinesTest, AChangedHeldRecordIsRefusedOrTaken)
{
    WzDbDatabase* pDb = drawing(kBuiltInto);
    ASSERT_TRUE(pDb);
    const std::vector<WzDbObjectId> ids = builtSplines(pDb);
    std::uint64_t seed = 12345;
    // A linear congruential generator that relies on 64-bit unsigned wrap-around. Its low bits
    // repeat after short periods, so the upper 31 are returned. With the fixed start value a
    // failing round can be repeated.
    auto next = [&] {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        return std::uint32_t(seed >> 33);
    };
    for (const WzDbObjectId& id : ids)
    {
        WzDbObjectPtr p = id.openOrThrow(WzDb::kForWrite);
        auto* pSpline = static_cast<WzDbSpline*>(p.get());
        WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> page(nullptr, pDb);
        p->writeDwg(&page);
        const std::string whole = streamBytes(page.stream());
        // Returns the error code, whether it was returned or thrown, so the caller can ignore it
        // for a changed record and demand eOk for the whole one.
        auto read = [&](const std::string& bytes) {
            WzStaticRxObject<WzDbPageFiler<WzDbDwgFilerWithStreamBuf>> record(nullptr, pDb);
            record.writeBytes(bytes.data(), std::uint32_t(bytes.size()));
            record.seek(0, 0);
            try
            {
                return p->readDwg(&record);
            }
            catch (const WzError& e)
            {
                return e.code();
            }
        };
        // The spline's own rows lie in the last two thirds of the record.
        const std::size_t from = whole.size() / 3;
        for (int round = 0; round < 1000; ++round)
        {
            std::string bytes = whole;
            // One to four changes a round. The drawn number is unsigned and is converted only
            // after the remainder is taken, so the count cannot be negative.
            for (int flips = 1 + int(next() % 4); flips > 0; --flips)
            {
                const std::size_t at = from + next() % (whole.size() - from);
                // A number from -5 to 34: small enough to pass as a count, and sometimes zero,
                // negative or larger than what is there.
                const std::int32_t count = std::int32_t(next() % 40) - 5;
                switch (next() % 3)
                {
                case 0: bytes[at] = char(next()); break;
                case 1: bytes[at] = char(bytes[at] ^ (1 << (next() % 8))); break;
                default:
                    // Near the end of the record four bytes may not fit. The change is then
                    // dropped, and the string keeps its length.
                    if (at + 4 <= bytes.size()) std::memcpy(bytes.data() + at, &count, 4);
                }
            }
            // The result is ignored, since either outcome is allowed. What matters is the state of
            // the spline afterwards.
            read(bytes);
            ASSERT_FALSE(p->isErased()) << "round " << round;
            double start = 0.0, end = 0.0;
            WzGePoint3d q;
            // A record that was taken may leave a curve for which a getter reports an error, and
            // that is accepted. Evaluating the middle of the range and filing the spline once more
            // make it use the data just read.
            try
            {
                pSpline->getStartParam(start);
                pSpline->getEndParam(end);
                pSpline->getPointAtParam((start + end) / 2.0, q);
                WzStaticRxObject<WzDbDwgCopyFiler<WzDbDwgFilerWithStreamBuf>> copy(nullptr, pDb);
                p->writeDwg(&copy);
            }
            catch (const WzError&)
            {
            }
            // Puts the original back, so that each round starts from the same spline and changes
            // do not add up. It also shows that a spline which took a changed record can still be
            // read over.
            ASSERT_EQ(read(whole), eOk) << "round " << round;
        }
    }
}


} // namespace whole_state_undo
