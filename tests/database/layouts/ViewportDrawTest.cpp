// What viewport entities draw and how they behave as geometry (the border
// rectangle and its traits, the overall viewport and clip entities that
// draw instead, extents, transformations, the viewport traits), and their
// audit and edit-time behaviour (defaults, erase and clip following).

#include "fileio/DwgLoadFixture.h"
#include "../RecordingDraw.h"

#include <cmath>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbViewport.h"
#include "database/audit/WzDbAuditInfo.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbXrecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/dbcontext/WzDbViewportViewportData.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiViewportTraits.h"
#include "ViewportTraitsStub.h"

namespace viewport_draw_test
{
using wztest::thrownCode;

using BorderDraw = draw_test::RecordingWorldDraw;

// Traits that are also viewport traits: the calls in order.
class ViewportTraitsLog : public ViewportTraitsStub
{
public:
    // The object ids, here and in the next two setters, are left out of the log: only the place of
    // the call in the sequence counts.
    void setVisualStyle(WzDbObjectId) override { calls.push_back("visualStyle"); }
    void setSun(WzDbObjectId) override { calls.push_back("sun"); }
    void setBackground(WzDbObjectId) override { calls.push_back("background"); }
    void setDefaultLightingOn(bool on) override { calls.push_back(on ? "lighting on" : "lighting off"); }
    void setDefaultLightingType(std::int32_t type) override { calls.push_back("lightingType " + std::to_string(type)); }
    // The colour goes into its own field, so the logged name stays the same for whatever colour is
    // passed.
    void setAmbientLightColor(const WzCmEntityColor& color) override { ambient = color.color(); calls.push_back("ambient"); }
    // The cast cuts off decimals, so 30.0 is logged as "brightness 30"; a test has to use whole
    // numbers to tell values apart.
    void setBrightness(double v) override { calls.push_back("brightness " + std::to_string(int(v))); }
    void setContrast(double v) override { calls.push_back("contrast " + std::to_string(int(v))); }
    std::vector<std::string> calls;
    // Packed 32-bit form of the last ambient colour received, 0 while none has come.
    std::uint32_t ambient = 0;
};

// Gives each test a fresh database whose paper space already holds one viewport. Tests refer to
// entities by id and open them in short scopes, so that a pointer still open for write does not
// get in the way of the next open.
class ViewportDrawFixture : public DwgLoadFixture
{
protected:
    void SetUp() override
    {
        // The base set-up comes first because the services used for the database belong to the
        // fixture underneath.
        DwgLoadFixture::SetUp();
        // The smart pointer returned by createDatabase lives until the end of the statement, so
        // m_pDb takes hold of the database before that one lets go.
        m_pDb = WzDbDatabasePtr(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true, 0).get()));
        m_pDb->createDefaultObjects(0);
        // The first viewport of a layout is its overall viewport.
        m_overall = addViewport(WzGePoint3d(5.0, 4.0, 0.0), 10.0, 8.0);
    }
    void TearDown() override
    {
        // The database is let go before the base class tears down the services that created it.
        m_pDb = nullptr;
        DwgLoadFixture::TearDown();
    }
    // Returns the id of a new paper-space viewport. Since SetUp already used up the place of the
    // overall viewport, the ones that tests add here are floating viewports. The local pointers
    // end with the call, so callers reopen the viewport by its id.
    WzDbObjectId addViewport(const WzGePoint3d& center, double width, double height)
    {
        const WzDbViewportPtr pViewport = WzDbViewport::createObject();
        // Defaults go first, so that the centre and size set below are not overwritten by them.
        pViewport->applyDatabaseDefaults(m_pDb.get());
        pViewport->setCenterPoint(center);
        pViewport->setWidth(width);
        pViewport->setHeight(height);
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        return pBlock->appendEntity(pViewport.get());
    }
    // Appends the entity to the paper-space block; the caller's pointer is
    // the only one left open.
    WzDbObjectId appendToPaper(WzDbEntity* pEntity)
    {
        const auto pBlock =
            checkedCast<WzDbBlockTableRecord>(m_pDb->paperSpaceBlockId().openOrThrow(WzDb::kForWrite).get());
        return pBlock->appendEntity(pEntity);
    }
    // A failed open throws instead of returning null, so callers use the result unchecked. The
    // viewport stays open as long as the returned pointer lives; used as a temporary, it closes at
    // the end of the statement.
    WzDbViewportPtr open(const WzDbObjectId& id, int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbViewport>(id.openOrThrow(mode).get());
    }
    WzDbDatabasePtr m_pDb;
    WzDbObjectId m_overall;
};

bool samePoint(const WzGePoint3d& a, double x, double y, double z)
{
    // Each coordinate is compared on its own with an absolute tolerance. A coordinate that is not
    // a number fails, because every comparison with it is false.
    return std::fabs(a.x - x) < 1e-12 && std::fabs(a.y - y) < 1e-12 && std::fabs(a.z - z) < 1e-12;
}

TEST_F(ViewportDrawFixture, BorderIsTheRectangleInThePaperPlane)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(10.0, 20.0, 5.0), 4.0, 2.0);
    const WzDbViewportPtr pViewport = open(id);
    ASSERT_FALSE(pViewport->isOverallViewport());
    BorderDraw draw;
    EXPECT_TRUE(pViewport->worldDraw(&draw));
    ASSERT_EQ(draw.geometry_.polygons.size(), 1u);
    const std::vector<WzGePoint3d>& corners = draw.geometry_.polygons[0];
    ASSERT_EQ(corners.size(), 4u);
    // Centre (10, 20) less half the width and half the height gives 10 - 2 = 8 and 20 - 1 = 19.
    // The corners then run up the left side, across the top and down the right side. Their z is 0
    // although the centre has z 5.
    EXPECT_TRUE(samePoint(corners[0], 8.0, 19.0, 0.0));
    EXPECT_TRUE(samePoint(corners[1], 8.0, 21.0, 0.0));
    EXPECT_TRUE(samePoint(corners[2], 12.0, 21.0, 0.0));
    EXPECT_TRUE(samePoint(corners[3], 12.0, 19.0, 0.0));
    // The viewport's own database without one from the context.
    EXPECT_EQ(draw.traits.linetype, m_pDb->continuousLinetypeId());
    // Without this check the comparison above would also hold if both ids were null.
    EXPECT_FALSE(draw.traits.linetype.isNull());
    EXPECT_EQ(draw.traits.lineweight, 0);
    EXPECT_EQ(draw.traits.fill, 2);

    WzGeExtents3d box;
    // Unlike the drawn border, the extents keep the z of the centre, so the box is flat at z 5.
    ASSERT_EQ(pViewport->getGeomExtents(box), 0);
    EXPECT_TRUE(samePoint(box.minPoint(), 8.0, 19.0, 5.0));
    EXPECT_TRUE(samePoint(box.maxPoint(), 12.0, 21.0, 5.0));
}

TEST_F(ViewportDrawFixture, OverallViewportDrawsNothingAndHasNoExtents)
{
    const WzDbViewportPtr pOverall = open(m_overall);
    // Holds because SetUp added this viewport before any other; the expectations below depend on
    // it.
    ASSERT_TRUE(pOverall->isOverallViewport());
    BorderDraw draw;
    // Drawing nothing still counts as done: the result is true, the same as for a floating
    // viewport.
    EXPECT_TRUE(pOverall->worldDraw(&draw));
    EXPECT_TRUE(draw.geometry_.polygons.empty());
    WzGeExtents3d box;
    // The refusal comes back as a return code and not as an exception; the same goes for explode
    // below.
    EXPECT_EQ(pOverall->getGeomExtents(box), 212);
    WzArray<WzRxObjectPtr> pieces;
    EXPECT_EQ(pOverall->explode(pieces), 153);
    EXPECT_TRUE(pieces.isEmpty());
}

TEST_F(ViewportDrawFixture, ALiveClipEntityDrawsTheBoundaryInstead)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(3.0, 3.0, 0.0), 2.0, 2.0);
    WzDbObjectId circleId;
    {
        const WzDbCirclePtr pCircle = WzDbCircle::createObject();
        pCircle->setCenter(WzGePoint3d(3.0, 3.0, 0.0));
        pCircle->setRadius(1.0);
        circleId = appendToPaper(pCircle.get());
    }
    {
        // The viewport needs both the id of the clip entity and the status bit. The scope closes
        // it again before polygonsDrawn opens it for read.
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        p->setNonRectClipEntityId(circleId);
        static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p.get()))->setStatus(WzDbViewportImpl::kNonRectClip, true);
    }
    // Each call draws into a new recorder, so the counts of successive calls do not add up.
    auto polygonsDrawn = [&] {
        BorderDraw draw;
        open(id)->worldDraw(&draw);
        return draw.geometry_.polygons.size();
    };
    // The circle is alive and stands in for the border, so the viewport itself draws no rectangle.
    EXPECT_EQ(polygonsDrawn(), 0u);
    {
        // Erased without the viewport following it.
        const WzDbObjectPtr pClip = circleId.openOrThrow(WzDb::kForWrite);
        // With the reactor in place, erasing the circle would erase the viewport as well, as
        // ViewportAndClipEntityAreErasedTogether shows, and there would be no live viewport left
        // to draw.
        pClip->removePersistentReactor(id);
        pClip->erase(true);
    }
    // The viewport still holds the id of the circle, but an erased entity no longer replaces the
    // rectangle.
    EXPECT_EQ(polygonsDrawn(), 1u);
    // The bit alone draws the rectangle too.
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        p->setNonRectClipEntityId(WzDbObjectId());
    }
    EXPECT_EQ(polygonsDrawn(), 1u);
}

// Scaling by 2 about the origin doubles centre, width and height; the view
// stays, so the custom scale doubles too. Rotating keeps the size; a
// matrix that flattens the rectangle is refused and changes nothing.
TEST_F(ViewportDrawFixture, TransformMovesAndSizesTheRectangleButNotTheView)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(10.0, 20.0, 0.0), 4.0, 2.0);
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        // With a paper height of 2 the custom scale is 2 / 8 = 0.25. After the scaling the height
        // is 4 and the view height still 8, which gives 0.5.
        p->setViewHeight(8.0);
    }
    const double scaleBefore = open(id)->customScale();
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        ASSERT_EQ(p->transformBy(WzGeMatrix3d().setToScaling(2.0)), 0);
    }
    {
        const WzDbViewportPtr p = open(id);
        EXPECT_TRUE(samePoint(p->centerPoint(), 20.0, 40.0, 0.0));
        EXPECT_DOUBLE_EQ(p->width(), 8.0);
        EXPECT_DOUBLE_EQ(p->height(), 4.0);
        EXPECT_DOUBLE_EQ(p->viewHeight(), 8.0);
        EXPECT_DOUBLE_EQ(p->customScale(), 2.0 * scaleBefore);
    }
    {
        // A quarter turn about an arbitrary axis through a point: the
        // lengths of the rotated edge vectors stay 8 and 4.
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        // The axis is brought to unit length first. It is tilted against all three coordinate
        // axes, so the turned edges no longer run along x and y; the size survives only if it is
        // taken from the lengths of the edge vectors and not from their x and y parts.
        const WzGeMatrix3d turn =
            WzGeMatrix3d::rotation(0.7, WzGeVector3d(1.0, 2.0, 3.0).normal(), WzGePoint3d(1.0, -2.0, 0.5));
        ASSERT_EQ(p->transformBy(turn), 0);
        EXPECT_NEAR(p->width(), 8.0, 1e-12);
        EXPECT_NEAR(p->height(), 4.0, 1e-12);
    }
    const WzDbViewportPtr pBefore = open(id);
    // Centre and width are copied into locals, so the later comparison does not depend on the
    // state of the entity.
    const WzGePoint3d center = pBefore->centerPoint();
    const double width = pBefore->width();
    // pBefore stays in scope until the end of the test, so its open is downgraded before the
    // viewport is opened for write below.
    pBefore->downgradeOpen();
    {
        WzGeMatrix3d flatten;
        // Scaling by 1 gives the identity. Clearing the first column then drops the x part of
        // every vector: an edge (8, 0, 0) becomes (0, 0, 0), while y and z pass through. A width
        // of zero would be left over.
        flatten.setToScaling(1.0);
        flatten(0, 0) = 0.0;
        flatten(1, 0) = 0.0;
        flatten(2, 0) = 0.0;
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        EXPECT_EQ(p->transformBy(flatten), 5);
    }
    const WzDbViewportPtr pAfter = open(id);
    EXPECT_TRUE(samePoint(pAfter->centerPoint(), center.x, center.y, center.z));
    // Compared exactly, since a refused transformation must leave the stored value alone and not
    // compute it again.
    EXPECT_EQ(pAfter->width(), width);
}

TEST_F(ViewportDrawFixture, TransformedCopiesNeedAUniformOrthogonalMatrix)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(1.0, 1.0, 0.0), 2.0, 2.0);
    const WzDbViewportPtr p = open(id);
    WzGeMatrix3d stretch;
    stretch.setToScaling(1.0);
    // Only x is stretched, by 3, while y and z keep the factor 1, so the scaling is not uniform.
    stretch(0, 0) = 3.0;
    WzSmartPtr<WzDbEntity> pCopy;
    EXPECT_EQ(p->getTransformedCopy(stretch, pCopy), 137);
    // The out parameter has to stay empty on refusal, so a caller cannot pick up a
    // half-transformed copy.
    EXPECT_FALSE(pCopy);
}

TEST_F(ViewportDrawFixture, ViewportTraitsAreHandedOverInOrder)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(1.0, 1.0, 0.0), 2.0, 2.0);
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        p->setBrightness(30.0);
        p->setContrast(-20.0);
        WzCmColor ambient;
        ambient.setRGB(10, 20, 30);
        p->setAmbientLightColor(ambient);
        p->setDefaultLightingOn(true);
        p->setDefaultLightingType(2);
    }
    ViewportTraitsLog log;
    // The log is passed as plain entity traits; setAttributes has to find out by itself that the
    // object also takes viewport traits.
    open(id, WzDb::kForWrite)->setAttributes(static_cast<WzGiSubEntityTraits*>(&log));
    const std::vector<std::string> expected = {"lighting on", "lightingType 2", "ambient", "brightness 30",
                                               "contrast -20"};
    // A visual style may come first (new viewports get "2dWireframe" when
    // the dictionary has it).
    std::vector<std::string> calls = log.calls;
    // Only a leading entry is dropped. A visual style set later, or any call for a sun or
    // background, still makes the comparison fail.
    if (!calls.empty() && calls.front() == "visualStyle") calls.erase(calls.begin());
    EXPECT_EQ(calls, expected);
    // The top byte is 0xC2, followed by red, green and blue: 10, 20, 30 give 0xC20A141E.
    EXPECT_EQ(log.ambient, (0xC2u << 24) | (10u << 16) | (20u << 8) | 30u);
    // Lighting off: no lighting type.
    open(id, WzDb::kForWrite)->setDefaultLightingOn(false);
    ViewportTraitsLog off;
    open(id, WzDb::kForWrite)->setAttributes(static_cast<WzGiSubEntityTraits*>(&off));
    EXPECT_EQ(std::count(off.calls.begin(), off.calls.end(), "lighting off"), 1);
    // Matches by prefix, so a call with any type number is found; the type 2 set earlier must not
    // be handed over while lighting is off.
    EXPECT_EQ(std::count_if(off.calls.begin(), off.calls.end(),
                            [](const std::string& s) { return s.rfind("lightingType", 0) == 0; }),
              0);
}

// --- audit ----------------------------------------------------------------------------------------

WzDbViewportImpl* fieldsOf(const WzDbViewport* p) { return static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p)); }

// One row of the audit table: the values written into the viewport, the expected counts, and the
// values expected after fixing.
struct AuditCase
{
    const char* what;
    double width, height, snapX, snapY;
    bool clipBit;
    // The two counts can differ: a clip bit without a clip entity counts as a finding but writes
    // no report line.
    int findings, reports;
    double fixedWidth, fixedHeight, fixedSnapX, fixedSnapY;
};

TEST_F(ViewportDrawFixture, AuditFindsAndFixesSizesSnapAndClipBit)
{
    const double nan = std::nan("");
    // A width or height that is negative, not a number or as small as 1e-11 becomes 1. A single
    // bad snap value takes over the other one: (0, 2) becomes (2, 2) and (3, -1) becomes (3, 3).
    // If both are bad, each becomes 0.5, the value that DefaultsFollowTheMeasurement expects for
    // measurement 0.
    const std::vector<AuditCase> cases = {
        {"sound", 4.0, 2.0, 0.5, 0.5, false, 0, 0, 4.0, 2.0, 0.5, 0.5},
        {"no size", 0.0, 0.0, 0.5, 0.5, false, 2, 2, 1.0, 1.0, 0.5, 0.5},
        {"tiny and negative", 1e-11, -3.0, 0.5, 0.5, false, 2, 2, 1.0, 1.0, 0.5, 0.5},
        {"no number", nan, 2.0, 0.5, 0.5, false, 1, 1, 1.0, 2.0, 0.5, 0.5},
        {"no snap", 4.0, 2.0, 0.0, 0.0, false, 2, 2, 4.0, 2.0, 0.5, 0.5},
        {"snap x from y", 4.0, 2.0, 0.0, 2.0, false, 1, 1, 4.0, 2.0, 2.0, 2.0},
        {"snap y from x", 4.0, 2.0, 3.0, -1.0, false, 1, 1, 4.0, 2.0, 3.0, 3.0},
        {"clip bit alone", 4.0, 2.0, 0.5, 0.5, true, 1, 0, 4.0, 2.0, 0.5, 0.5},
    };
    for (const AuditCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzDbObjectId id = addViewport(WzGePoint3d(1.0, 1.0, 0.0), 4.0, 2.0);
        {
            const WzDbViewportPtr p = open(id, WzDb::kForWrite);
            // The fields are written directly, past the setters, so that the bad values arrive
            // exactly as listed.
            WzDbViewportImpl* f = fieldsOf(p.get());
            f->m_width = c.width;
            f->m_viewportHeight = c.height;
            f->m_snapIncrements = WzGeVector2d(c.snapX, c.snapY);
            f->setStatus(WzDbViewportImpl::kNonRectClip, c.clipBit);
        }
        // The pass without fixing has to come first. That the second pass finds the same number of
        // errors shows that the first one only reported and changed nothing.
        for (const bool fix : {false, true})
        {
            WzDbAuditInfo audit;
            audit.setFixErrors(fix);
            // The viewport is open for read in both passes, also when the audit changes it.
            const WzDbViewportPtr p = open(id);
            WzDbObjectImpl::getImpl(p.get())->audit(p.get(), &audit);
            EXPECT_EQ(audit.errorCount(), c.findings);
            EXPECT_EQ(audit.fixCount(), fix ? c.findings : 0);
            EXPECT_EQ(int(audit.reportLines().size()), c.reports);
        }
        const WzDbViewportPtr p = open(id);
        EXPECT_EQ(p->width(), c.fixedWidth);
        EXPECT_EQ(p->height(), c.fixedHeight);
        const WzDbViewportImpl* f = fieldsOf(p.get());
        EXPECT_EQ(f->m_snapIncrements.x, c.fixedSnapX);
        EXPECT_EQ(f->m_snapIncrements.y, c.fixedSnapY);
        // Expected for every row: none of these viewports has a clip entity, so the bit must be
        // off whether or not it was set.
        EXPECT_FALSE(f->hasStatus(WzDbViewportImpl::kNonRectClip));
        // Audited again: nothing left.
        WzDbAuditInfo again;
        again.setFixErrors(true);
        WzDbObjectImpl::getImpl(p.get())->audit(p.get(), &again);
        EXPECT_EQ(again.errorCount(), 0);
    }
}

TEST_F(ViewportDrawFixture, AuditTextsNameTheValues)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(1.0, 1.0, 0.0), 4.0, 2.0);
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        // Only the width is broken, so exactly one report line is expected and can be read by its
        // index.
        fieldsOf(p.get())->m_width = 0.0;
    }
    WzDbAuditInfo audit;
    const WzDbViewportPtr p = open(id);
    WzDbObjectImpl::getImpl(p.get())->audit(p.get(), &audit);
    ASSERT_EQ(audit.reportLines().size(), 1u);
    const WzAuditReportLine& line = audit.reportLines()[0];
    // The text carries the value found, here 0, while the replacement value stands in its own
    // text, "Set to 1".
    EXPECT_EQ(wztest::narrow(line.value), "Width (0)");
    EXPECT_EQ(wztest::narrow(line.validation), "Not >0");
    EXPECT_EQ(wztest::narrow(line.defaultValue), "Set to 1");
}

// The overall viewport is moved to layer "0"; a floating viewport on the
// same layer stays.
TEST_F(ViewportDrawFixture, AuditPutsOnlyTheOverallViewportOnLayerZero)
{
    const WzDbLayerTableRecordPtr pLayer = WzDbLayerTableRecord::createObject();
    pLayer->setName(WzString(u"Frame"));
    const WzDbObjectId frame = checkedCast<WzDbSymbolTable>(m_pDb->layerTableId().openOrThrow(WzDb::kForWrite).get())
                                   ->add(pLayer.get());
    const WzDbObjectId floating = addViewport(WzGePoint3d(1.0, 1.0, 0.0), 4.0, 2.0);
    // Both viewports go on the same layer, so the different outcome below can only come from one
    // of them being the overall viewport.
    for (const WzDbObjectId& id : {m_overall, floating}) open(id, WzDb::kForWrite)->setLayer(frame);
    for (const WzDbObjectId& id : {m_overall, floating})
    {
        WzDbAuditInfo audit;
        audit.setFixErrors(true);
        const WzDbViewportPtr p = open(id);
        WzDbObjectImpl::getImpl(p.get())->audit(p.get(), &audit);
        const bool overall = id == m_overall;
        EXPECT_EQ(audit.errorCount(), overall ? 1 : 0);
        // The floating viewport has to keep its layer, although it was audited with fixing on too.
        EXPECT_EQ(open(id)->layerId(), overall ? m_pDb->layerZeroId() : frame);
        if (overall)
        {
            ASSERT_EQ(audit.reportLines().size(), 1u);
            // The report names the former layer by its handle and not by its name "Frame".
            EXPECT_EQ(wztest::narrow(audit.reportLines()[0].value),
                      "Layer Id " + wztest::narrow(WzDbObjectId::handleText(frame)));
            EXPECT_EQ(wztest::narrow(audit.reportLines()[0].validation), "Set to default Layer \"0\"");
        }
    }
}

TEST_F(ViewportDrawFixture, AuditGivesASavedUcsTwoAxes)
{
    struct UcsCase
    {
        WzGeVector3d x, y;
    };
    // Both axes missing, only x missing, and only y missing. Each counts as one finding, even when
    // two axes have to be supplied.
    const std::vector<UcsCase> cases = {
        {WzGeVector3d(0, 0, 0), WzGeVector3d(0, 0, 0)},
        {WzGeVector3d(0, 0, 0), WzGeVector3d(0.3, -0.4, 1.2)},
        {WzGeVector3d(2.0, 1.0, -0.5), WzGeVector3d(0, 0, 0)},
    };
    for (const UcsCase& c : cases)
    {
        const WzDbObjectId id = addViewport(WzGePoint3d(1.0, 1.0, 0.0), 4.0, 2.0);
        {
            const WzDbViewportPtr p = open(id, WzDb::kForWrite);
            fieldsOf(p.get())->m_ucsXAxis = c.x;
            fieldsOf(p.get())->m_ucsYAxis = c.y;
        }
        WzDbAuditInfo audit;
        audit.setFixErrors(true);
        const WzDbViewportPtr p = open(id);
        WzDbObjectImpl::getImpl(p.get())->audit(p.get(), &audit);
        EXPECT_EQ(audit.errorCount(), 1);
        const WzGeVector3d x = fieldsOf(p.get())->m_ucsXAxis, y = fieldsOf(p.get())->m_ucsYAxis;
        EXPECT_GT(x.length(), 1e-9);
        EXPECT_GT(y.length(), 1e-9);
        // The tolerance grows with the lengths of the axes, because the rounding error of the dot
        // product does too; the axes need not have unit length.
        EXPECT_NEAR(x.dotProduct(y), 0.0, 1e-12 * x.length() * y.length());
        // The axis that was there is kept.
        if (!c.x.isZeroLength())
        {
            // One component is enough to spot a replaced axis: 2.0 here, and 1.2 for the y axis
            // below.
            EXPECT_EQ(x.x, c.x.x);
        }
        if (!c.y.isZeroLength())
        {
            EXPECT_EQ(y.z, c.y.z);
        }
    }
}

// --- defaults, erase and clip following -------------------------------------------------------------

TEST_F(ViewportDrawFixture, DefaultsFollowTheMeasurement)
{
    for (const int measurement : {0, 1})
    {
        // Each round needs a database of its own, since the one from the fixture was created with
        // measurement 0 only.
        const WzDbDatabasePtr pDb(dynamic_cast<WzDbDatabase*>(m_services.createDatabase(true, measurement).get()));
        pDb->createDefaultObjects(measurement);
        const WzDbViewportPtr p = WzDbViewport::createObject();
        // The viewport is never appended to a block; the defaults depend only on the database
        // passed in.
        p->applyDatabaseDefaults(pDb.get());
        const double d = measurement ? 10.0 : 0.5;
        const WzDbViewportImpl* f = fieldsOf(p.get());
        EXPECT_EQ(f->m_snapIncrements.x, d);
        EXPECT_EQ(f->m_snapIncrements.y, d);
        EXPECT_EQ(f->m_gridIncrements.x, d);
        EXPECT_EQ(f->m_gridIncrements.y, d);
    }
    const WzDbViewportPtr pLoose = WzDbViewport::createObject();
    // A null database is answered with an exception and not with a return code.
    EXPECT_EQ(thrownCode([&] { pLoose->applyDatabaseDefaults(nullptr); }), 122);
}

// Erasing the clip entity erases its viewport, unerasing brings it back;
// erasing the viewport takes the clip entity along.
TEST_F(ViewportDrawFixture, ViewportAndClipEntityAreErasedTogether)
{
    // Erasing for good needs no undo; undo lets the entities come back.
    m_pDb->undoFiler(true);
    const WzDbObjectId id = addViewport(WzGePoint3d(3.0, 3.0, 0.0), 2.0, 2.0);
    WzDbObjectId clip;
    {
        const WzDbCirclePtr pCircle = WzDbCircle::createObject();
        pCircle->setCenter(WzGePoint3d(3.0, 3.0, 0.0));
        pCircle->setRadius(1.0);
        clip = appendToPaper(pCircle.get());
    }
    // The temporary closes the viewport at the end of the statement, so the erasures below can
    // open either entity for write.
    open(id, WzDb::kForWrite)->setNonRectClipEntityId(clip);
    // The assertion inside returns from the lambda and not from the test, which is why the lambda
    // returns nothing.
    auto setErased = [](const WzDbObjectId& target, bool erased) {
        WzDbObjectPtr p;
        // The last argument lets erased objects be opened too; without it the entity could not be
        // reached to unerase it.
        ASSERT_EQ(target.openObject(p, WzDb::kForWrite, true), 0);
        EXPECT_EQ(p->erase(erased), 0);
    };
    setErased(clip, true);
    // The state is asked from the id, so the viewport need not be opened, whether erased or not.
    EXPECT_TRUE(id.isErased());
    setErased(clip, false);
    EXPECT_FALSE(id.isErased());
    setErased(id, true);
    EXPECT_TRUE(clip.isErased());
    setErased(id, false);
    EXPECT_FALSE(clip.isErased());
}

TEST_F(ViewportDrawFixture, ErasingAViewportRemovesItsLayerOverrides)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(3.0, 3.0, 0.0), 2.0, 2.0);
    // Serves as the control: its override must survive the erasure of the first viewport.
    const WzDbObjectId other = addViewport(WzGePoint3d(8.0, 3.0, 0.0), 2.0, 2.0);
    const WzDbObjectId layer0 = m_pDb->layerZeroId();
    {
        // A colour override for each viewport, as the layer keeps them.
        const auto pLayer = checkedCast<WzDbLayerTableRecord>(layer0.openOrThrow(WzDb::kForWrite).get());
        const WzDbXrecordPtr pXrec = getOrCreateXrecord(pLayer.get(), WzString(u"ADSK_XREC_LAYER_COLOR_OVR"), true, 1);
        // head keeps the start of the chain, which is what the record is given; last is the item
        // to which the next one is linked.
        WzResBufPtr head, last;
        auto append = [&](const WzResBufPtr& item) {
            if (last)
                last->setNextBuffer(item.get());
            else
                head = item;
            last = item;
        };
        // Each viewport contributes a group of four items: opening 102, 335 with the viewport id,
        // 420 with the colour, closing 102. The record ends up with eight items in one chain, so
        // removing one override means cutting a group out of the middle or from the front.
        for (const WzDbObjectId& viewport : {id, other})
        {
            append(WzResBuf::newStringBuffer(102, WzString(u"{ADSK_LYR_COLOR_OVERRIDE")));
            WzResBufPtr pId = WzResBuf::newBuffer(335);
            pId->setObjectId(viewport);
            append(pId);
            append(WzResBuf::newInt32Buffer(420, std::int32_t(0xC2FF0000u)));
            append(WzResBuf::newStringBuffer(102, WzString(u"}")));
        }
        ASSERT_EQ(pXrec->setDataChain(head.get()), 0);
    }
    auto hasOverrides = [&](const WzDbObjectId& viewport) {
        return checkedCast<WzDbLayerTableRecord>(layer0.openOrThrow(WzDb::kForRead).get())->hasViewportOverrides(viewport);
    };
    // Makes sure the hand-made record is recognised as an override; otherwise the check after
    // erasing would pass without proving anything.
    ASSERT_TRUE(hasOverrides(id));
    open(id, WzDb::kForWrite)->erase(true);
    EXPECT_FALSE(hasOverrides(id));
    EXPECT_TRUE(hasOverrides(other));
}

// Moving the clip entity by (5, 0) under a viewport that shows model space
// at 1:2 moves the viewport by 5 and the view target by 10 along the view's
// x direction; resizing the entity resizes the viewport.
TEST_F(ViewportDrawFixture, ViewportFollowsItsClipEntity)
{
    const WzDbObjectId id = addViewport(WzGePoint3d(3.0, 3.0, 0.0), 2.0, 2.0);
    {
        const WzDbViewportPtr p = open(id, WzDb::kForWrite);
        // A paper height of 2 over a view height of 4 gives the scale 2 / 4 = 0.5.
        p->setViewHeight(4.0);
        p->setViewTarget(WzGePoint3d(1.0, 2.0, 0.0));
    }
    WzDbObjectId clip;
    {
        const WzDbLinePtr pLine = WzDbLine::createObject();
        // The extents of this diagonal, (2, 2) to (4, 4), equal the rectangle of the viewport, so
        // the move below changes only the position and not the size.
        pLine->setStartPoint(WzGePoint3d(2.0, 2.0, 0.0));
        pLine->setEndPoint(WzGePoint3d(4.0, 4.0, 0.0));
        clip = appendToPaper(pLine.get());
    }
    open(id, WzDb::kForWrite)->setNonRectClipEntityId(clip);
    const auto* pView = static_cast<const WzDbAbstractViewportDataForDbViewport*>(wzViewportEntityViewportData());
    const WzGePoint3d targetBefore = pView->target(open(id).get());
    // Up crossed with the view direction gives the x axis of the view. It is normalised so that
    // the dot product below reads directly as a distance.
    const WzGeVector3d across = pView->upVector(open(id).get()).crossProduct(pView->direction(open(id).get())).normal();
    EXPECT_EQ(checkedCast<WzDbLine>(clip.openOrThrow(WzDb::kForWrite).get())
                  ->transformBy(WzGeMatrix3d::translation(WzGeVector3d(5.0, 0.0, 0.0))),
              0);
    {
        const WzDbViewportPtr p = open(id);
        // The centre follows by the same offset: 3 + 5 = 8.
        EXPECT_TRUE(samePoint(p->centerPoint(), 8.0, 3.0, 0.0));
        EXPECT_EQ(p->width(), 2.0);
        EXPECT_EQ(p->height(), 2.0);
        const WzGePoint3d target = pView->target(p.get());
        const WzGeVector3d moved = target - targetBefore;
        // A shift of 5 on paper at scale 0.5 is 5 / 0.5 = 10 in the model, so that the view moves
        // along with the frame.
        EXPECT_NEAR(moved.dotProduct(across), 10.0, 1e-9);
        // Takes the part along x out of the movement; what remains must be zero, so the target has
        // not drifted up, down or in depth.
        EXPECT_NEAR((moved - across * moved.dotProduct(across)).length(), 0.0, 1e-9);
        EXPECT_NEAR(p->viewHeight(), 4.0, 1e-9);
    }
    // Twice the size: the field grows with it, the scale stays.
    checkedCast<WzDbLine>(clip.openOrThrow(WzDb::kForWrite).get())
        ->transformBy(WzGeMatrix3d().setToScaling(2.0, WzGePoint3d(8.0, 3.0, 0.0)));
    {
        const WzDbViewportPtr p = open(id);
        // Scaling about (8, 3) turns the line from (7, 2)-(9, 4) into (6, 1)-(10, 5), which is 4
        // by 4.
        EXPECT_NEAR(p->width(), 4.0, 1e-12);
        EXPECT_NEAR(p->height(), 4.0, 1e-12);
        // With the height now 4, a scale of 0.5 means the view height has grown from 4 to 8.
        EXPECT_NEAR(p->customScale(), 0.5, 1e-9);
    }
}
} // namespace viewport_draw_test
