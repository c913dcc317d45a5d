// The view objects of drawing views: their registration, drawing only in
// the viewport they belong to (or as their parents in paper space), the
// complex entity's second set, the empty explodes, and their DWG forms with
// hostile counts and numbers.

#include "../annotation/PerClassDataFixture.h"
#include "../RecordingDraw.h"
#include "../curves/CurveFixture.h"  // exact point equality

#include <cmath>
#include <limits>
#include <numbers>

#include "database/curves/WzDbCurvesImpl.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabaseImpl.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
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

namespace view_objects_test
{
using per_class_data_test::PerClassDataTest;
using wztest::thrownCode;


// A viewport draw of a chosen viewport object that also records nested draws.
class NestedRecordingGeometry : public draw_test::RecordingViewportGeometry
{
public:
    // The two lists run in parallel: drawnUnder[i] is the transform in force when drawn[i] was
    // handed over. The drawable is noted but not drawn, so a block's contents do not show up as
    // primitives. The pointers are not owned.
    std::vector<WzGiDrawable*> drawn;
    std::vector<WzGeMatrix3d> drawnUnder;
    void draw(WzGiDrawable* pDrawable) override
    {
        drawn.push_back(pDrawable);
        drawnUnder.push_back(current());
    }
};
class ViewportOf
    : public draw_test::ViewportDrawOf<draw_test::RecordingTraits, NestedRecordingGeometry, draw_test::TestViewport>
{
public:
    // This is the id a view object compares with its own viewport to decide whether it draws. It
    // is null until a test sets it, which has to happen before the draw.
    WzDbObjectId viewportObjectId() const override { return id; }
    WzDbObjectId id;
};

// Gives the tests two viewport ids, a way to place an entity in either space, and one call that
// draws an entity for the world and for both viewports.
class ViewObjectsTest : public PerClassDataTest
{
protected:
    // Two objects whose ids stand for two viewports of a layout.
    void SetUp() override
    {
        PerClassDataTest::SetUp();
        // Neither object is a viewport; their ids just have to differ. A test whose code opens the
        // viewport to read its view has to make a real one, as the explode onto a layout does.
        m_viewportA = m_pDb->addObject(WzIdVersion::createObject().get());
        m_viewportB = m_pDb->addObject(WzIdVersion::createObject().get());
    }
    // Adds the object to the chosen space and opens it again for writing, so the caller can go on
    // setting it through the returned pointer. The object stays open as long as that pointer is
    // held, which matters when the tested code has to open it as well.
    template <class T> WzSmartPtr<T> inSpace(const WzSmartPtr<T>& p, bool paper)
    {
        const WzDbObjectId id = m_pDb->addObject(p.get(), paper ? m_pDb->paperSpaceBlockId() : m_pDb->modelSpaceBlockId());
        return checkedCast<T>(id.openOrThrow(WzDb::kForWrite).get());
    }
    // What each viewport draws of the entity, and what the world draw does.
    struct Seen
    {
        // The answer of worldDraw: false asks for a draw in each viewport, true says the world
        // draw was enough.
        bool worldAnswer = false;
        std::vector<draw_test::Primitive> world, inA, inB;
        WzDbObjectId linetypeA;
        // Tells whether the draw in viewport A set a linetype at all; linetypeA means nothing
        // while this is false.
        bool linetypeSetA = false;
    };
    // Runs both viewport draws whatever worldDraw answered, so an entity that drew itself for the
    // world and then again in a viewport is caught by primitives in inA or inB.
    Seen drawEverywhere(WzDbEntity* p)
    {
        Seen s;
        draw_test::RecordingWorldDraw wd;
        wd.ctx.pDb = m_pDb.get();
        s.worldAnswer = p->worldDraw(&wd);
        s.world = wd.geometry_.prims;
        ViewportOf a, b;
        a.id = m_viewportA;
        b.id = m_viewportB;
        // The drawing goes into both contexts, because what an entity draws can depend on header
        // values such as SPLFRAME.
        a.ctx.pDb = b.ctx.pDb = m_pDb.get();
        p->viewportDraw(&a);
        p->viewportDraw(&b);
        s.inA = a.geometry_.prims;
        s.inB = b.geometry_.prims;
        s.linetypeA = a.traits.linetype;
        s.linetypeSetA = a.traits.linetypeSet;
        return s;
    }
    WzDbObjectId m_viewportA, m_viewportB;
};

TEST_F(ViewObjectsTest, ClassesAreRegisteredAtStartUp)
{
    struct Case
    {
        const WzRxClass* pClass;
        const char16_t* name;
        const char16_t* dxfName;
        const char16_t* parent;
        int version, maintenance;
        std::uint32_t proxyFlags, customFlags;
    };
    // The two plain objects share one set of version numbers and flags, and the seven entities
    // share another. The curves and the block reference have the matching ordinary entity as
    // parent, whose draw they fall back on in paper space.
    const Case cases[] = {
        {WzIdVersion::desc(), u"AcIdVersion", u"ACIDVERSION", u"AcDbObject", 29, 4, 0x400, 0x180},
        {WzIdObjectToNotify::desc(), u"AcIdObjectToNotify", u"ACIDOBJECTTONOTIFY", u"AcDbObject", 29, 4, 0x400, 0x180},
        {WzIdViewSpline::desc(), u"AcIdViewSpline", u"ACIDVIEWSPLINE", u"AcDbSpline", 27, 1, 0x1, 0x183},
        {WzIdViewLine::desc(), u"AcIdViewLine", u"ACIDVIEWLINE", u"AcDbLine", 27, 1, 0x1, 0x183},
        {WzIdViewEllipse::desc(), u"AcIdViewEllipse", u"ACIDVIEWELLIPSE", u"AcDbEllipse", 27, 1, 0x1, 0x183},
        {WzIdViewCircle::desc(), u"AcIdViewCircle", u"ACIDVIEWCIRCLE", u"AcDbCircle", 27, 1, 0x1, 0x183},
        {WzIdViewArc::desc(), u"AcIdViewArc", u"ACIDVIEWARC", u"AcDbArc", 27, 1, 0x1, 0x183},
        {WzIdBlockReference::desc(), u"AcIdBlockReference", u"ACIDBLOCKREFERENCE", u"AcDbBlockReference", 27, 1, 0x1,
         0x183},
        {WzIdComplexEntity::desc(), u"AcIdComplexEntity", u"ACIDCOMPLEXENTITY", u"AcDbEntity", 27, 1, 0x1, 0x183},
    };
    for (const Case& c : cases)
    {
        ASSERT_NE(c.pClass, nullptr);
        // The row's index in the table; it works because c is a reference into the array and not a
        // copy.
        SCOPED_TRACE(int(&c - cases));
        EXPECT_EQ(c.pClass->className(), WzString(c.name));
        EXPECT_EQ(c.pClass->dxfClassName(), WzString(c.dxfName));
        ASSERT_NE(c.pClass->parentClass(), nullptr);
        EXPECT_EQ(c.pClass->parentClass()->className(), WzString(c.parent));
        // Starts at a value no row expects, so an output argument that is left untouched fails the
        // comparison.
        int maintenance = -1;
        EXPECT_EQ(c.pClass->dwgVersion(&maintenance), c.version);
        EXPECT_EQ(maintenance, c.maintenance);
        EXPECT_EQ(c.pClass->proxyFlags(), c.proxyFlags);
        EXPECT_EQ(c.pClass->customFlags(), c.customFlags);
        // Only the start of the application name is fixed here; what follows the bar may change.
        EXPECT_TRUE(c.pClass->applicationName().find(u"AcIdViewObj|") == 0);
        const WzRxObjectPtr pMade = c.pClass->createObject();
        ASSERT_TRUE(pMade);
        // The class's factory has to make exactly this class. One inherited from the parent would
        // make a plain line or circle and fail here.
        EXPECT_EQ(pMade->dynamicClass(), c.pClass);
    }
}

TEST_F(ViewObjectsTest, ViewCurvesDrawOnlyInTheirViewportOrAsThemselvesInPaperSpace)
{
    for (const bool paper : {false, true})
    {
        SCOPED_TRACE(paper ? "paper space" : "model space");
        WzSmartPtr<WzIdViewLine> pLine = inSpace(WzIdViewLine::createObject(), paper);
        pLine->setStartPoint(WzGePoint3d(1, -2, 3));
        pLine->setEndPoint(WzGePoint3d(-4, 5, 0.5));
        pLine->setNormal(WzGeVector3d(0, 0.6, 0.8));
        // The viewport is set in paper space too, so the first case and the second differ just in
        // the owner block. In paper space the id has to be ignored: the world draw shows the line
        // and viewport A gets nothing.
        pLine->setViewportId(m_viewportA);
        const Seen s = drawEverywhere(pLine.get());
        if (paper)
        {
            // The answer and the drawing of a plain line of the same data.
            WzSmartPtr<WzDbLine> pPlain = inSpace(WzDbLine::createObject(), true);
            pPlain->setStartPoint(WzGePoint3d(1, -2, 3));
            pPlain->setEndPoint(WzGePoint3d(-4, 5, 0.5));
            pPlain->setNormal(WzGeVector3d(0, 0.6, 0.8));
            const Seen plain = drawEverywhere(pPlain.get());
            EXPECT_EQ(s.worldAnswer, plain.worldAnswer);
            ASSERT_EQ(s.world.size(), 1u);
            ASSERT_EQ(plain.world.size(), 1u);
            // Compares the points exactly, not within a tolerance: both lines are meant to go
            // through the same draw code with the same data.
            EXPECT_EQ(s.world[0].points, plain.world[0].points);
            EXPECT_TRUE(s.inA.empty() && s.inB.empty());
            continue;
        }
        // In model space the world draw leaves everything to the viewports, and one that does not
        // match gets nothing, so the line appears once, in A.
        EXPECT_FALSE(s.worldAnswer);
        EXPECT_TRUE(s.world.empty());
        EXPECT_TRUE(s.inB.empty());
        ASSERT_EQ(s.inA.size(), 1u);
        EXPECT_EQ(s.inA[0].kind, "polyline");
        ASSERT_EQ(s.inA[0].points.size(), 2u);
        EXPECT_TRUE(s.inA[0].points[0].isEqualTo(WzGePoint3d(1, -2, 3)));
        EXPECT_TRUE(s.inA[0].points[1].isEqualTo(WzGePoint3d(-4, 5, 0.5)));
        ASSERT_TRUE(s.inA[0].hasNormal);
        EXPECT_TRUE(s.inA[0].normal.isEqualTo(WzGeVector3d(0, 0.6, 0.8)));
    }
    // A view object without a viewport shows nowhere outside paper space.
    WzSmartPtr<WzIdViewCircle> pLoose = inSpace(WzIdViewCircle::createObject(), false);
    pLoose->setRadius(2.0);
    // Its viewport id is null while both draws carry real ids, so neither matches.
    const Seen loose = drawEverywhere(pLoose.get());
    EXPECT_TRUE(loose.world.empty() && loose.inA.empty() && loose.inB.empty());
}

TEST_F(ViewObjectsTest, ArcSweepsThroughTheDifferencePlusATurnWhenItEndsBeforeItStarts)
{
    struct Case
    {
        double start, end, sweep;
    };
    const double pi = std::numbers::pi;
    // The second arc ends before it starts: 1 - 5 + 2 pi is about 2.283. The third is barely open
    // and has to keep its sweep of 1e-9; treating nearly equal angles as a full circle would draw
    // a whole turn.
    const Case cases[] = {{0.5, 2.0, 1.5}, {5.0, 1.0, 1.0 - 5.0 + 2 * pi}, {0.25, 0.25 + 1e-9, 1e-9}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.start);
        WzSmartPtr<WzIdViewArc> pArc = inSpace(WzIdViewArc::createObject(), false);
        pArc->setCenter(WzGePoint3d(3, -1, 2));
        pArc->setRadius(2.5);
        pArc->setStartAngle(c.start);
        pArc->setEndAngle(c.end);
        pArc->setViewportId(m_viewportB);
        const Seen s = drawEverywhere(pArc.get());
        EXPECT_TRUE(s.inA.empty());
        ASSERT_EQ(s.inB.size(), 1u);
        EXPECT_EQ(s.inB[0].kind, "arc");
        EXPECT_NEAR(s.inB[0].sweep, c.sweep, 1e-12);
        EXPECT_EQ(s.inB[0].arcType, 0);
        // The start vector is a unit direction although the radius is 2.5, so the length must be
        // divided out.
        EXPECT_TRUE(s.inB[0].startVector.isEqualTo(WzGeVector3d(std::cos(c.start), std::sin(c.start), 0)));
    }
    // Radius 0: the start vector is the zero vector, not a division by 0.
    WzSmartPtr<WzIdViewArc> pPoint = inSpace(WzIdViewArc::createObject(), false);
    pPoint->setViewportId(m_viewportA);
    // Writes the radius directly into the implementation object, so that the draw meets a zero
    // whatever setRadius does with one.
    static_cast<WzDbCircleImpl*>(WzDbObjectImpl::getImpl(pPoint.get()))->m_radius = 0.0;
    const Seen s = drawEverywhere(pPoint.get());
    // The arc is still drawn, as one primitive, and its direction is zero rather than a NaN from 0
    // / 0.
    ASSERT_EQ(s.inA.size(), 1u);
    EXPECT_TRUE(s.inA[0].startVector.isZeroLength());
}

TEST_F(ViewObjectsTest, SplineShowsItsFrameUnderSplframeAndDrawsPlainlyInPaperSpace)
{
    WzArray<WzGePoint3d> points;
    for (const WzGePoint3d& q : {WzGePoint3d(0, 0, 0), WzGePoint3d(1, 2, 0), WzGePoint3d(3, 2, 1), WzGePoint3d(4, 0, 0)})
        points.append(q);
    WzArray<double> knots;
    // A cubic with four control points needs 4 + 3 + 1 = 8 knots. Repeating each end four times
    // makes the curve start and end at its outer control points.
    for (double k : {0.0, 0.0, 0.0, 0.0, 1.0, 1.0, 1.0, 1.0}) knots.append(k);
    for (const bool frame : {false, true})
    {
        SCOPED_TRACE(frame);
        m_pDb->impl()->m_SPLFRAME = frame;
        WzSmartPtr<WzIdViewSpline> pSpline = inSpace(WzIdViewSpline::createObject(), false);
        pSpline->setNurbsData(3, false, false, false, points, knots, WzArray<double>(), 1e-10);
        pSpline->setViewportId(m_viewportA);
        const Seen s = drawEverywhere(pSpline.get());
        // With the frame on, a second primitive follows the curve: a polyline through the four
        // control points. Its linetype is set to continuous, so the frame does not take on the
        // entity's own pattern.
        ASSERT_EQ(s.inA.size(), frame ? 2u : 1u);
        EXPECT_EQ(s.inA[0].kind, "nurbs");
        EXPECT_EQ(s.inA[0].controlPoints, 4);
        if (frame)
        {
            EXPECT_EQ(s.inA[1].kind, "polyline");
            EXPECT_EQ(s.inA[1].points.size(), 4u);
            EXPECT_TRUE(s.linetypeSetA);
            EXPECT_EQ(s.linetypeA, m_pDb->continuousLinetypeId());
        }
        EXPECT_TRUE(s.inB.empty());
    }
    // Switched off again so that the paper-space spline is drawn without a frame.
    m_pDb->impl()->m_SPLFRAME = false;
    // In paper space the parent's own draw runs: no endless call back here.
    WzSmartPtr<WzIdViewSpline> pPaper = inSpace(WzIdViewSpline::createObject(), true);
    pPaper->setNurbsData(3, false, false, false, points, knots, WzArray<double>(), 1e-10);
    const Seen s = drawEverywhere(pPaper.get());
    // Accepts the curve from either the world draw or the viewport draw, since the choice is the
    // parent's.
    EXPECT_FALSE(s.world.empty() && s.inA.empty());
}

TEST_F(ViewObjectsTest, ViewEllipseAndBlockReferenceInTheirViewport)
{
    WzSmartPtr<WzIdViewEllipse> pEllipse = inSpace(WzIdViewEllipse::createObject(), false);
    // The major axis has length 3 and the ratio is 0.5, hence the minor radius of 1.5 below.
    pEllipse->set(WzGePoint3d(1, 1, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 3, 0), 0.5, 0.25, 2.0);
    pEllipse->setViewportId(m_viewportA);
    const Seen e = drawEverywhere(pEllipse.get());
    ASSERT_EQ(e.inA.size(), 1u);
    EXPECT_EQ(e.inA[0].kind, "ellipArc");
    EXPECT_NEAR(e.inA[0].ellipse.majorRadius(), 3.0, 1e-12);
    EXPECT_NEAR(e.inA[0].ellipse.minorRadius(), 1.5, 1e-12);

    const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
    // The block can stay empty: the recorder notes that it was handed over and does not look
    // inside.
    const WzDbObjectId blockId = m_pDb->addObject(pBlock.get());
    WzSmartPtr<WzIdBlockReference> pRef = inSpace(WzIdBlockReference::createObject(), false);
    pRef->setBlockTableRecord(blockId);
    pRef->setPosition(WzGePoint3d(5, -2, 0));
    pRef->setRotation(0.5);
    pRef->setViewportId(m_viewportB);
    // Drawn by hand instead of through drawEverywhere, because the nested draws and the transform
    // counts are not part of what that returns.
    ViewportOf a, b;
    a.id = m_viewportA;
    b.id = m_viewportB;
    pRef->viewportDraw(&a);
    pRef->viewportDraw(&b);
    EXPECT_TRUE(a.geometry_.drawn.empty());
    ASSERT_EQ(b.geometry_.drawn.size(), 1u);
    // One push and one pop: a transform left on the stack would move whatever is drawn after the
    // reference.
    EXPECT_EQ(b.geometry_.pushes, 1);
    EXPECT_EQ(b.geometry_.pops, 1);
    // The transform has to be pushed before the block is handed over; in the other order the block
    // would be recorded under the outer transform.
    EXPECT_TRUE(b.geometry_.drawnUnder[0].isEqualTo(pRef->blockTransform()));

    // Explode gives nothing; the reference's own explode into a block gives
    // a plain reference of the same block where it stands.
    for (WzDbEntity* pView : std::initializer_list<WzDbEntity*>{pEllipse.get(), pRef.get()})
    {
        WzArray<WzRxObjectPtr> pieces;
        // The explode succeeds and gives no pieces, so a caller cannot take eOk as a sign that
        // there is something to replace the entity with.
        EXPECT_EQ(pView->explode(pieces), eOk);
        EXPECT_EQ(pieces.length(), 0u);
    }
    const WzSmartPtr<WzDbBlockTableRecord> pTarget = WzDbBlockTableRecord::createObject();
    m_pDb->addObject(pTarget.get());
    WzDbObjectIdArray ids;
    // Clears the viewport, so that the plain reference keeps the transform unchanged. With a
    // viewport set, the explode carries it onto the layout, which has its own test.
    pRef->setViewportId(WzDbObjectId());
    ASSERT_EQ(pRef->explodeToBlock(pTarget.get(), &ids), eOk);
    ASSERT_EQ(ids.length(), 1u);
    const WzSmartPtr<WzDbBlockReference> pPlain =
        checkedCast<WzDbBlockReference>(ids[0].openOrThrow(WzDb::kForRead).get());
    // The cast above would also accept a derived class, so the exact class is checked: the copy
    // must no longer be a view object.
    EXPECT_EQ(pPlain->dynamicClass(), WzDbBlockReference::desc());
    EXPECT_EQ(pPlain->blockTableRecord(), blockId);
    EXPECT_TRUE(pPlain->blockTransform().isEqualTo(pRef->blockTransform()));

    // No block given and no owner to place it in: the null-object error,
    // nothing made.
    const WzSmartPtr<WzIdBlockReference> pLoose = WzIdBlockReference::createObject();
    // This reference is never added to the drawing and so has no owner to fall back on when no
    // target block is given. The failure arrives as a thrown error, not as a returned result.
    pLoose->setBlockTableRecord(blockId);
    WzDbObjectIdArray none;
    EXPECT_EQ(thrownCode([&] { pLoose->explodeToBlock(nullptr, &none); }), eNullObjectPointer);
    EXPECT_EQ(none.length(), 0u);
}

TEST_F(ViewObjectsTest, ExplodeToBlockCarriesTheReferenceOntoItsViewportsLayout)
{
    // A paper-space viewport at (10, 5), 4 high, showing model space around
    // (2, 3) of a view whose target is (1, 1, 0) at half size.
    WzSmartPtr<WzDbViewport> pViewport = inSpace(WzDbViewport::createObject(), true);
    // The scale is the viewport's height over the view's height, 4 / 8 = 0.5; the width plays no
    // part in it. Target and view centre are both away from zero, so leaving out either shift
    // would show.
    pViewport->setCenterPoint(WzGePoint3d(10, 5, 0));
    pViewport->setWidth(6.0);
    pViewport->setHeight(4.0);
    pViewport->setViewTarget(WzGePoint3d(1, 1, 0));
    pViewport->setViewDirection(WzGeVector3d(0, 0, 1));
    pViewport->setViewCenter(WzGePoint2d(2, 3));
    pViewport->setViewHeight(8.0);
    const WzDbObjectId viewportId = pViewport->objectId();
    // Lets go of the viewport, which was open for writing, before the explode has to read its
    // view.
    pViewport = nullptr;

    const WzSmartPtr<WzDbBlockTableRecord> pBlock = WzDbBlockTableRecord::createObject();
    const WzDbObjectId blockId = m_pDb->addObject(pBlock.get());
    WzSmartPtr<WzIdBlockReference> pRef = inSpace(WzIdBlockReference::createObject(), false);
    pRef->setBlockTableRecord(blockId);
    pRef->setPosition(WzGePoint3d(4, 7, 0));
    pRef->setRotation(std::numbers::pi / 6);
    // For the insertion point (4, 7, 0) the formula below gives x = 10 + 0.5 * (4 - 1 - 2) = 10.5
    // and y = 5 + 0.5 * (7 - 1 - 3) = 6.5.
    pRef->setViewportId(viewportId);
    // Without a target block the reference goes into the viewport's layout.
    WzDbObjectIdArray ids;
    ASSERT_EQ(pRef->explodeToBlock(nullptr, &ids), eOk);
    ASSERT_EQ(ids.length(), 1u);
    const WzSmartPtr<WzDbBlockReference> pPlain =
        checkedCast<WzDbBlockReference>(ids[0].openOrThrow(WzDb::kForRead).get());
    // The reference itself is in model space; the copy has to land in the block that owns the
    // viewport.
    EXPECT_EQ(pPlain->ownerId(), m_pDb->paperSpaceBlockId());
    // A model point p lands at centre + 0.5 ((p - target) - view centre).
    const auto onPaper = [](const WzGePoint3d& p) {
        return WzGePoint3d(10 + 0.5 * (p.x - 1 - 2), 5 + 0.5 * (p.y - 1 - 3), 0.5 * p.z);
    };
    // Three points off one line check rotation and scale as well as the shift, and the last one,
    // with z = 1, shows that heights are scaled too.
    for (const WzGePoint3d& local : {WzGePoint3d(0, 0, 0), WzGePoint3d(3, -1, 0), WzGePoint3d(-2, 5, 1)})
    {
        SCOPED_TRACE(testing::Message() << local.x << ", " << local.y << ", " << local.z);
        // transformBy changes the point it is called on, so a copy of the loop's constant point is
        // transformed.
        const WzGePoint3d inModel = WzGePoint3d(local).transformBy(pRef->blockTransform());
        const WzGePoint3d got = WzGePoint3d(local).transformBy(pPlain->blockTransform());
        const WzGePoint3d want = onPaper(inModel);
        EXPECT_NEAR(got.x, want.x, 1e-12);
        EXPECT_NEAR(got.y, want.y, 1e-12);
        EXPECT_NEAR(got.z, want.z, 1e-12);
    }
}

TEST_F(ViewObjectsTest, DxfSaveTakesTheBookkeepingRecordsOutOfTheirDictionary)
{
    // format 0 (DWG) keeps both records, 1 (DXF) takes both out, the
    // dictionary's other entries stay.
    for (const int format : {0, 1})
    {
        SCOPED_TRACE(format);
        WzDbObjectId versionId, notifyId, otherId, viewsId;
        {
            // The inner scope closes both dictionaries and the new objects before the conversion,
            // which has to open them to remove entries.
            const WzDbDictionaryPtr pNamed =
                checkedCast<WzDbDictionary>(m_pDb->namedObjectsDictionaryId().openOrThrow(WzDb::kForWrite).get());
            const WzSmartPtr<WzDbDictionary> pViews = WzDbDictionary::createObject();
            // Both passes use the same drawing, so each puts its dictionary under a name of its
            // own and does not replace the one from the pass before.
            viewsId = pNamed->setAt(WzString(format ? u"VIEWS_DXF" : u"VIEWS_DWG"), pViews.get());
            const WzSmartPtr<WzIdObjectToNotify> pNotify = WzIdObjectToNotify::createObject();
            pNotify->appendEntry(m_viewportA, 7);
            versionId = pViews->setAt(WzString(u"VERSION"), WzIdVersion::createObject().get());
            notifyId = pViews->setAt(WzString(u"NOTIFY"), pNotify.get());
            otherId = pViews->setAt(WzString(u"OTHER"), WzDbDictionary::createObject().get());
        }
        m_pDb->convertToVersion(33, format, false);
        const WzDbDictionaryPtr pAfter = checkedCast<WzDbDictionary>(viewsId.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(pAfter->has(WzString(u"VERSION")), format == 0);
        EXPECT_EQ(pAfter->has(WzString(u"NOTIFY")), format == 0);
        EXPECT_EQ(pAfter->getAt(WzString(u"OTHER")), otherId);
        // Looks the records up by id as well as by name: an entry that was merely renamed would
        // pass the lookup by name.
        EXPECT_EQ(pAfter->hasObject(versionId), format == 0);
        EXPECT_EQ(pAfter->hasObject(notifyId), format == 0);
    }
}

// Each setRecords list is followed by the number of its leading records that belong to the first
// set; the rest form the second set, the one that is drawn.
TEST_F(ViewObjectsTest, ComplexEntityDrawsItsSecondSetOnce)
{
    using C = WzIdComplexEntity;
    const WzGeVector3d up(0, 0, 1);
    // Only first-set records: nothing at all.
    WzSmartPtr<C> pFirst = inSpace(C::createObject(), false);
    // Each count equals the length of its list, so the second set is empty. The world draw still
    // answers true, since there is nothing left for the viewports to do.
    pFirst->setRecords({{WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), {}}}, 1, {{WzGePoint3d(), up, 1.0, WzGeVector3d(1, 0, 0), 1.0}},
                       1, {{WzGePoint3d(), up, 2.0}}, 1);
    draw_test::RecordingWorldDraw first;
    EXPECT_TRUE(pFirst->worldDraw(&first));
    EXPECT_TRUE(first.geometry_.prims.empty());

    // 100,000 second-set lines: one polyline through all their ends, then
    // the arcs and circles of the second set.
    constexpr std::size_t kLines = 100000;
    // One more than kLines, because record 0 goes to the first set and has to stay out of the
    // drawing.
    std::vector<C::LineRecord> lines(kLines + 1);
    for (std::size_t i = 0; i <= kLines; ++i)
        lines[i] = {WzGePoint3d(double(i), 0, 0), WzGePoint3d(double(i), 1, 0), {}};
    WzSmartPtr<C> pMany = inSpace(C::createObject(), false);
    pMany->setRecords(lines, 1,
                      {{WzGePoint3d(), up, 1.0, WzGeVector3d(1, 0, 0), 1.0},
                       {WzGePoint3d(2, 2, 0), WzGeVector3d(0, 1, 0), 3.0, WzGeVector3d(1, 0, 0), -0.5}},
                      1, {{WzGePoint3d(-1, 0, 0), up, 2.0}, {WzGePoint3d(4, 0, 0), up, 0.5}}, 0);
    draw_test::RecordingWorldDraw wd;
    EXPECT_TRUE(pMany->worldDraw(&wd));
    const auto& prims = wd.geometry_.prims;
    // One polyline, one arc and two circles: the first arc belongs to the first set, while the
    // circles' count of 0 puts both of them into the second.
    ASSERT_EQ(prims.size(), 4u);
    EXPECT_EQ(prims[0].kind, "polyline");
    // Each line adds its start and its end, so 100,000 lines give 200,000 points in a single
    // primitive. It begins with record 1, at (1, 0, 0), and ends with the end of the last record.
    ASSERT_EQ(prims[0].points.size(), 2 * kLines);
    EXPECT_TRUE(prims[0].points[0].isEqualTo(WzGePoint3d(1, 0, 0)));
    EXPECT_TRUE(prims[0].points.back().isEqualTo(WzGePoint3d(double(kLines), 1, 0)));
    EXPECT_TRUE(prims[0].normal.isEqualTo(up));
    EXPECT_EQ(prims[1].kind, "arc");
    EXPECT_EQ(prims[1].radius, 3.0);
    // A negative sweep is passed on with its sign; adding a turn would draw the other part of the
    // circle.
    EXPECT_EQ(prims[1].sweep, -0.5);
    EXPECT_EQ(prims[2].kind, "circle");
    EXPECT_EQ(prims[3].kind, "circle");
    EXPECT_EQ(prims[3].radius, 0.5);
    WzArray<WzRxObjectPtr> pieces;
    EXPECT_EQ(pMany->explode(pieces), eOk);
    EXPECT_EQ(pieces.length(), 0u);
    // A first-set count of 1 for an empty list is refused. The second set starts at that index, so
    // it must not lie past the end of the list.
    EXPECT_EQ(thrownCode([&] { pMany->setRecords({}, 1, {}, 0, {}, 0); }), eInvalidInput);
}

TEST_F(ViewObjectsTest, DwgFormsKeepTheViewportAndTheRecords)
{
    WzSmartPtr<WzIdViewLine> pLine = inSpace(WzIdViewLine::createObject(), false);
    pLine->setEndPoint(WzGePoint3d(2, 3, 4));
    pLine->setViewportId(m_viewportB);
    WzSmartPtr<WzIdBlockReference> pRef = inSpace(WzIdBlockReference::createObject(), false);
    pRef->setViewportId(m_viewportA);
    for (const int version : {27, 33})
    {
        SCOPED_TRACE(version);
        // The copy has to hold the viewport id next to the parent's own data: a field read out of
        // order would upset the end point or the id.
        const auto q = dwgRoundTrip(pLine.get(), version);
        EXPECT_EQ(q->viewportId(), m_viewportB);
        EXPECT_TRUE(q->endPoint().isEqualTo(WzGePoint3d(2, 3, 4)));
        EXPECT_EQ(dwgRoundTrip(pRef.get(), version)->viewportId(), m_viewportA);
    }

    using C = WzIdComplexEntity;
    WzSmartPtr<C> p = inSpace(C::createObject(), false);
    // The splits differ on purpose, 1 of 2 lines, 0 of 1 arc and 2 of 2 circles, so counts that
    // change places between the lists show up in the copy. One line carries an object id and the
    // other a null one.
    p->setRecords({{WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), m_viewportA}, {WzGePoint3d(5, 5, 5), WzGePoint3d(6, 5, 5), {}}},
                  1, {{WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), 1.5, WzGeVector3d(0, 1, 0), 2.0}}, 0,
                  {{WzGePoint3d(), WzGeVector3d(1, 0, 0), 2.0}, {WzGePoint3d(9, 9, 9), WzGeVector3d(0, 0, 1), 0.25}}, 2);
    const auto q = dwgRoundTrip(p.get());
    ASSERT_EQ(q->lines().size(), 2u);
    EXPECT_EQ(q->firstSetLines(), 1u);
    EXPECT_EQ(q->lines()[0].objectId, m_viewportA);
    EXPECT_TRUE(q->lines()[1].end.isEqualTo(WzGePoint3d(6, 5, 5)));
    ASSERT_EQ(q->arcs().size(), 1u);
    EXPECT_EQ(q->firstSetArcs(), 0u);
    EXPECT_EQ(q->arcs()[0].sweep, 2.0);
    EXPECT_TRUE(q->arcs()[0].startVector.isEqualTo(WzGeVector3d(0, 1, 0)));
    ASSERT_EQ(q->circles().size(), 2u);
    EXPECT_EQ(q->firstSetCircles(), 2u);
    EXPECT_EQ(q->circles()[1].radius, 0.25);

    // The notify list files in files, undo and page records (this round trip
    // is the undo kind's); the version writes 1.
    WzSmartPtr<WzIdObjectToNotify> pNotify = WzIdObjectToNotify::createObject();
    pNotify->appendEntry(m_viewportA, -7);
    // Together with -7 this checks the sign and a value far too large for 16 bits.
    pNotify->appendEntry(m_viewportB, 1 << 30);
    const auto pCopy = dwgRoundTrip(pNotify.get());
    ASSERT_EQ(pCopy->entries().size(), 2u);
    EXPECT_EQ(pCopy->entries()[0].objectId, m_viewportA);
    EXPECT_EQ(pCopy->entries()[0].value, -7);
    EXPECT_EQ(pCopy->entries()[1].objectId, m_viewportB);
    EXPECT_EQ(pCopy->entries()[1].value, 1 << 30);
    WzUInt8Array bytes;
    common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
    w.openWrite(bytes);
    // Two objects are written one after the other into the same bytes, so the reader below finds
    // the second one only if the first reads exactly what it wrote.
    pNotify->writeDwgFields(&w);
    WzIdVersion::createObject()->writeDwgFields(&w);
    w.closeWrite();
    common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
    r.openRead(bytes);
    WzSmartPtr<WzIdObjectToNotify> pBack = WzIdObjectToNotify::createObject();
    ASSERT_EQ(pBack->readDwgFields(&r), eOk);
    ASSERT_EQ(pBack->entries().size(), 2u);
    EXPECT_EQ(pBack->entries()[0].value, -7);
    EXPECT_EQ(pBack->entries()[1].objectId, m_viewportB);
    // The qualified call reads only the base class's fields and leaves the version's own number in
    // the stream, where the test reads it directly.
    WzIdVersion::createObject()->WzDbObject::readDwgFields(&r);
    EXPECT_EQ(r.readInt32(), 1);
    // Read again, the list is replaced, not added to; a list cut short
    // leaves the one held.
    common_data_test::KindDwgFiler again(WzDbFiler::FileFiler, 33, m_pDb.get());
    // The same bytes from the start, read into an object that already holds the list: appending
    // would give four entries.
    again.openRead(bytes);
    ASSERT_EQ(pBack->readDwgFields(&again), eOk);
    EXPECT_EQ(pBack->entries().size(), 2u);
    WzUInt8Array cut;
    common_data_test::KindDwgFiler wc(WzDbFiler::FileFiler, 33, m_pDb.get());
    wc.openWrite(cut);
    pNotify->WzDbObject::writeDwgFields(&wc);
    // Announces 40 entries where three follow. The base fields written before it get the reader as
    // far as the count.
    wc.writeInt32(40);
    for (int i = 0; i < 3; ++i)
    {
        wc.writeSoftPointerId(m_viewportA);
        wc.writeInt32(i);
    }
    wc.closeWrite();
    common_data_test::KindDwgFiler rc(WzDbFiler::FileFiler, 33, m_pDb.get());
    rc.openRead(cut);
    // A failed read may return its error or throw it. The lambda throws a returned one as well, so
    // both ways end in the same comparison.
    EXPECT_NE(thrownCode([&] {
                  const WzResult result = pBack->readDwgFields(&rc);
                  if (result != eOk) throw WzError(result);
              }),
              eOk);
    // The list held before has to survive the failure, so the entries read must not replace it
    // until all of them have arrived.
    ASSERT_EQ(pBack->entries().size(), 2u);
    EXPECT_EQ(pBack->entries()[0].value, -7);
}

TEST_F(ViewObjectsTest, HostileComplexRecordsAre83)
{
    struct Case
    {
        const char* what;
        std::int32_t count;
        double x;
    };
    const Case cases[] = {
        {"count past the record", 0x7FFFFFFF, 0.0},
        {"negative count", -1, 0.0},
        // Announced records that the stream does not hold.
        {"more lines than given", 2, 0.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::UndoFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        WzSmartPtr<WzIdComplexEntity> p = inSpace(WzIdComplexEntity::createObject(), false);
        // The qualified call writes the entity's fields without the records, so that the counts
        // after them can be made up by hand.
        p->WzDbEntity::writeDwgFields(&w);
        // The stream is the count under test, one whole line record of two points and an id, and
        // then five zeros for the remaining counts. A count of 1 would fit it.
        w.writeInt32(c.count);
        w.writePoint3d(WzGePoint3d(c.x, 0, 0));
        w.writePoint3d(WzGePoint3d(1, 1, 1));
        w.writeSoftPointerId(WzDbObjectId());
        for (int i = 0; i < 5; ++i) w.writeInt32(0);
        w.closeWrite();
        common_data_test::KindDwgFiler r(WzDbFiler::UndoFiler, 33, m_pDb.get());
        r.openRead(bytes);
        // Each count ends in the same error. The huge one has to be refused before memory is set
        // aside for that many records.
        EXPECT_EQ(thrownCode([&] { p->readDwgFields(&r); }), eObjectImproperlyRead);
    }
}
// A complex record that ends before its first count (the entity's fields
// alone) fails and leaves no records of those the entity held, for every
// stream kind.
TEST_F(ViewObjectsTest, ComplexRecordEndingBeforeItsCountsLeavesNoRecords)
{
    for (const WzDbFiler::Kind kind : {WzDbFiler::FileFiler, WzDbFiler::UndoFiler, WzDbFiler::CopyFiler})
    {
        SCOPED_TRACE(int(kind));
        WzSmartPtr<WzIdComplexEntity> p = inSpace(WzIdComplexEntity::createObject(), false);
        // The entity starts with one record of each sort, so the empty lists below are the work of
        // the failed read and not how the entity began.
        p->setRecords({{WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), m_viewportA}}, 1,
                      {{WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), 1.5, WzGeVector3d(0, 1, 0), 2.0}}, 1,
                      {{WzGePoint3d(9, 9, 9), WzGeVector3d(0, 0, 1), 0.25}}, 1);
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(kind, 33, m_pDb.get());
        w.openWrite(bytes);
        p->WzDbEntity::writeDwgFields(&w);
        w.closeWrite();
        common_data_test::KindDwgFiler r(kind, 33, m_pDb.get());
        r.openRead(bytes);
        EXPECT_NE(thrownCode([&] { p->readDwgFields(&r); }), eOk);
        // This differs from the notify list, which keeps its entries when a read fails: here the
        // old records are dropped before the first count is read.
        EXPECT_TRUE(p->lines().empty());
        EXPECT_TRUE(p->arcs().empty());
        EXPECT_TRUE(p->circles().empty());
        // The first-set counts have to go back to zero together with the lists, or they would
        // point past the end of the empty ones.
        EXPECT_EQ(p->firstSetLines() + p->firstSetArcs() + p->firstSetCircles(), 0u);
    }
}
// Every set of the complex entity checks its count, and so does the notify
// list, which a refused read leaves as it was.
TEST_F(ViewObjectsTest, HostileCountsOfEverySetAndOfTheNotifyListAre83)
{
    // The largest value, -1 and the smallest value: read as unsigned, -1 would be 4,294,967,295,
    // and the smallest has no positive counterpart in 32 bits, so negating it does not help.
    for (const std::int32_t count : {std::int32_t(0x7FFFFFFF), std::int32_t(-1), std::numeric_limits<std::int32_t>::min()})
    {
        // Six counts: a first and a second set each for lines, arcs and circles.
        for (int set = 0; set < 6; ++set)
        {
            SCOPED_TRACE("set " + std::to_string(set) + ", count " + std::to_string(count));
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
            w.openWrite(bytes);
            WzSmartPtr<WzIdComplexEntity> p = inSpace(WzIdComplexEntity::createObject(), false);
            p->WzDbEntity::writeDwgFields(&w);
            // The zeros before the bad count announce no records, so the reader goes straight on
            // to the set under test.
            for (int i = 0; i < 6; ++i) w.writeInt32(i == set ? count : 0);
            // Puts some data behind the counts, so the stream does not simply end at the bad one.
            for (int i = 0; i < 8; ++i) w.writeDouble(1.0);
            w.closeWrite();
            common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
            r.openRead(bytes);
            EXPECT_EQ(thrownCode([&] { p->readDwgFields(&r); }), eObjectImproperlyRead);
        }
        SCOPED_TRACE("notify list, count " + std::to_string(count));
        WzSmartPtr<WzIdObjectToNotify> pNotify = WzIdObjectToNotify::createObject();
        pNotify->appendEntry(m_viewportA, 5);
        WzUInt8Array bytes;
        common_data_test::KindDwgFiler w(WzDbFiler::FileFiler, 33, m_pDb.get());
        w.openWrite(bytes);
        pNotify->WzDbObject::writeDwgFields(&w);
        w.writeInt32(count);
        for (int i = 0; i < 4; ++i)
        {
            w.writeSoftPointerId(m_viewportB);
            w.writeInt32(i);
        }
        w.closeWrite();
        common_data_test::KindDwgFiler r(WzDbFiler::FileFiler, 33, m_pDb.get());
        r.openRead(bytes);
        EXPECT_EQ(thrownCode([&] { pNotify->readDwgFields(&r); }), eObjectImproperlyRead);
        // The entry held before the read is still the only one: none of the four pairs that follow
        // the bad count may get in.
        ASSERT_EQ(pNotify->entries().size(), 1u);
        EXPECT_EQ(pNotify->entries()[0].value, 5);
    }
}

// A record cut anywhere before its last bit fails with an error; the notify
// list keeps what it held. The whole record reads back.
TEST_F(ViewObjectsTest, RecordsCutShortFailWithAnError)
{
    WzSmartPtr<WzIdViewLine> pLine = inSpace(WzIdViewLine::createObject(), false);
    pLine->setEndPoint(WzGePoint3d(2, 3, 4));
    pLine->setViewportId(m_viewportB);
    WzSmartPtr<WzIdComplexEntity> pComplex = inSpace(WzIdComplexEntity::createObject(), false);
    pComplex->setRecords({{WzGePoint3d(0, 0, 0), WzGePoint3d(1, 0, 0), m_viewportA}}, 1,
                         {{WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), 1.5, WzGeVector3d(0, 1, 0), 2.0}}, 0,
                         {{WzGePoint3d(9, 9, 9), WzGeVector3d(0, 0, 1), 0.25}}, 1);
    WzSmartPtr<WzIdObjectToNotify> pNotify = WzIdObjectToNotify::createObject();
    pNotify->appendEntry(m_viewportA, -7);
    pNotify->appendEntry(m_viewportB, 1 << 30);
    // The view parameters, through a named view.
    WzSmartPtr<WzDbViewTableRecord> pView =
        checkedCast<WzDbViewTableRecord>(wzDbClassDesc(WzDbClass::AcDbViewTableRecord)->createObject().get());
    m_pDb->addObject(pView.get());
    pView->setName(WzString(u"V"));
    pView->setCenterPoint(WzGePoint2d(1, 2));
    pView->setLensLength(35);
    pView->setBackClipEnabled(true);
    pView->setRenderMode(3);
    pView->setBackground(m_viewportA);
    pView->setBrightness(0.25);
    const WzSmartPtr<WzIdVersion> pVersion = WzIdVersion::createObject();
    // The entities through the undo filer (the test filer's file kind does
    // not file an entity's own head), the objects through the file filer.
    const std::pair<const WzDbObject*, WzDbFiler::Kind> objects[] = {
        {pLine.get(), WzDbFiler::UndoFiler},     {pComplex.get(), WzDbFiler::UndoFiler},
        {pNotify.get(), WzDbFiler::FileFiler},   {pVersion.get(), WzDbFiler::FileFiler},
        {pView.get(), WzDbFiler::FileFiler}};
    for (const int version : {23, 33})
        for (const auto& [pObject, kind] : objects)
        {
            SCOPED_TRACE(wztest::narrow(pObject->dynamicClass()->className()) + " " + std::to_string(version));
            WzUInt8Array bytes;
            common_data_test::KindDwgFiler w(kind, version, m_pDb.get());
            w.openWrite(bytes);
            pObject->writeDwgFields(&w);
            // Taken before closeWrite, as the record's length in bits. The byte array holds whole
            // bytes, so its length alone cannot tell where the data ends.
            const std::int64_t bits = w.tell();
            w.closeWrite();
            // Runs from no bytes at all up to and including the whole record, so the successful
            // read is tested by the same code as the failures.
            for (unsigned n = 0; n <= bytes.length(); ++n)
            {
                WzUInt8Array cut;
                for (unsigned i = 0; i < n; ++i) cut.append(bytes[i]);
                // A new object for each length, so that nothing left by a shorter read can help or
                // spoil the next one.
                const WzDbObjectPtr pBack = checkedCast<WzDbObject>(pObject->dynamicClass()->createObject().get());
                auto* pNotifyBack = dynamic_cast<WzIdObjectToNotify*>(pBack.get());
                // An entry that is not in the record shows afterwards whether the list was kept,
                // replaced or added to. For the other classes the cast gives null and this is
                // skipped.
                if (pNotifyBack) pNotifyBack->appendEntry(m_viewportB, 9);
                common_data_test::KindDwgFiler r(kind, version, m_pDb.get());
                r.openRead(cut);
                const WzResult e = thrownCode([&] {
                    const WzResult result = pBack->readDwgFields(&r);
                    if (result != eOk) throw WzError(result);
                });
                // A record of 83 bits takes 11 bytes: with 10 bytes, 80 bits are there and the
                // read has to fail, while with 11 there are 88 and it has to succeed.
                if (std::int64_t(n) * 8 < bits)
                {
                    EXPECT_NE(e, eOk) << n;
                    if (pNotifyBack)
                    {
                        ASSERT_EQ(pNotifyBack->entries().size(), 1u) << n;
                        EXPECT_EQ(pNotifyBack->entries()[0].value, 9);
                    }
                }
                else
                {
                    EXPECT_EQ(e, eOk) << n;
                    if (pNotifyBack)
                    {
                        // The two entries of the record have replaced the one put in above; adding
                        // to the list would give three.
                        EXPECT_EQ(pNotifyBack->entries().size(), 2u);
                    }
                }
            }
        }
}
} // namespace view_objects_test
