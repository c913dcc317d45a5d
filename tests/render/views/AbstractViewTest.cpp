// The abstract view protocol over view records, viewport records and
// graphics views: cameras set and read back, the shared copy, zoom to
// extents, the eye system, and the active viewports of real drawings
// against the groups of their DXF twins.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/registry/WzDbClassTable.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbSymbolTableImpl.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/dbcontext/WzGiContextForDbDatabase.h"
#include "render/views/WzAbstractViewPeForGsView.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"
#include "tests/render/dbcontext/DbContextFixture.h"

namespace absview_test
{
using wztest::thrownCode;

constexpr double kTwoPi = 6.283185307179586;

// The camera as the protocol reports it. The vectors need not be of unit length, because
// sameCamera compares their directions alone.
struct Camera
{
    WzGePoint3d target;
    WzGeVector3d direction;
    WzGeVector3d up;
    double width = 1.0;
    double height = 1.0;
};

// The target read here is the visible centre, with any view offset already included; it can differ
// from the target a record stores.
Camera cameraOf(const WzAbstractViewPE& pe, const WzRxObject* obj)
{
    return {pe.target(obj), pe.direction(obj), pe.upVector(obj), pe.fieldWidth(obj), pe.fieldHeight(obj)};
}

// Within 1e-9 of the larger magnitude involved (at least 1).
bool near(double a, double b, double tol = 1e-9)
{
    // Absolute near zero and relative for large values: 1000 and 1000.0000005 differ by 5e-7,
    // within 1e-9 * 1000 = 1e-6. A NaN on either side makes the comparison false.
    return std::fabs(a - b) <= tol * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool nearPoint(const WzGePoint3d& a, const WzGePoint3d& b, double tol = 1e-9)
{
    return near(a.x, b.x, tol) && near(a.y, b.y, tol) && near(a.z, b.z, tol);
}

bool sameDirection(const WzGeVector3d& a, const WzGeVector3d& b, double tol = 1e-9)
{
    // Lengths are divided out, so (0, 0, 5) equals (0, 0, 1), while opposite vectors are 2 apart.
    // Neither vector may be zero.
    const WzGeVector3d ua = a / a.length(), ub = b / b.length();
    return (ua - ub).length() <= tol;
}

::testing::AssertionResult sameCamera(const Camera& a, const Camera& b, double tol = 1e-9)
{
    const auto text = [](const auto& p) {
        return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + ")";
    };
    if (!nearPoint(a.target, b.target, tol))
        return ::testing::AssertionFailure() << "target " << text(a.target) << " vs " << text(b.target);
    if (!sameDirection(a.direction, b.direction, tol))
        return ::testing::AssertionFailure() << "direction " << text(a.direction) << " vs " << text(b.direction);
    if (!sameDirection(a.up, b.up, tol))
        return ::testing::AssertionFailure() << "up " << text(a.up) << " vs " << text(b.up);
    if (!near(a.width, b.width, tol) || !near(a.height, b.height, tol))
        return ::testing::AssertionFailure() << "field " << a.width << " x " << a.height << " vs " << b.width << " x "
                                             << b.height;
    return ::testing::AssertionSuccess();
}

// The y axis of the arbitrary-axis frame of a normal, worked out here from
// its definition (independently of the geometry library).
WzGeVector3d arbitraryY(const WzGeVector3d& dir)
{
    // The 1/64 limit applies to the unit normal, hence the division first. For (0, 0, 1) the world
    // y axis is crossed with n, giving x = (1, 0, 0) and y = (0, 1, 0).
    const WzGeVector3d n = dir / dir.length();
    WzGeVector3d ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? WzGeVector3d(0, 1, 0).crossProduct(n)
                                                                                  : WzGeVector3d(0, 0, 1).crossProduct(n);
    ax = ax / ax.length();
    return n.crossProduct(ax);
}

WzGeVector3d arbitraryX(const WzGeVector3d& dir)
{
    // The same choice of axis as in arbitraryY, stopping at x. For (1, 0, 0) the world z axis is
    // used and the result is (0, 1, 0).
    const WzGeVector3d n = dir / dir.length();
    WzGeVector3d ax = (std::fabs(n.x) < 1.0 / 64 && std::fabs(n.y) < 1.0 / 64) ? WzGeVector3d(0, 1, 0).crossProduct(n)
                                                                                  : WzGeVector3d(0, 0, 1).crossProduct(n);
    return ax / ax.length();
}

// Gives a graphics view a device rectangle whose shape is that of a field, so
// that the view shows the field as set (a view widens its field to the
// shape of its rectangle).
void fitAspect(WzGsViewImpl* gs, double width, double height)
{
    // The view's rectangle is a fraction of the device, so the device must be shaped to make that
    // part match the field. For a 10 x 6 field in (0.1, 0.2)-(0.6, 0.9), w = 20 and h = 8.57; k =
    // 50000 gives a device of 1e6 x 428571, whose part is 500000 x 300000, again 5 to 3. Call it
    // after the rectangle is set, since a later change of rectangle spoils the match.
    WzGePoint2d lowerLeft, upperRight;
    gs->viewport(lowerLeft, upperRight);
    const double w = width / (upperRight.x - lowerLeft.x), h = height / (upperRight.y - lowerLeft.y);
    const double k = 1e6 / std::max(w, h);
    // Device rows run downwards: the bottom row has the larger y.
    gs->setViewport(WzGsDCRectDouble{{0.0, h * k}, {w * k, 0.0}});
}

class AbstractViewTest : public DbContextEngineTest
{
protected:
    void SetUp() override
    {
        DbContextEngineTest::SetUp();
        m_db = newDatabase();
        ASSERT_TRUE(m_db);
    }
    void TearDown() override
    {
        // The database goes before the base class takes its own set-up down.
        m_db = nullptr;
        DbContextEngineTest::TearDown();
    }
    // Creates a record by class row, names it, adds it to the table and hands back the object
    // reached through its new id, open for write. Callers therefore work on the record held by the
    // database. T must match the class of the row, as the result is cast to it.
    template <class T>
    WzSmartPtr<T> addRecord(WzDbClass::Id row, const WzDbObjectId& tableId, const char16_t* name)
    {
        WzRxObjectPtr pNew = wzDbClassDesc(row)->createObject();
        WzSmartPtr<T> p = checkedCast<T>(pNew.get());
        static_cast<WzDbSymbolTableRecordImpl*>(WzDbObjectImpl::getImpl(p.get()))->assignName(WzString(name));
        WzDbObjectPtr pTable = tableId.openOrThrow(WzDb::kForWrite);
        const WzDbObjectId id = checkedCast<WzDbSymbolTable>(pTable.get())->add(p.get());
        p = nullptr;
        return checkedCast<T>(id.openOrThrow(WzDb::kForWrite).get());
    }
    WzDbViewTableRecordPtr addView(const char16_t* name)
    {
        return addRecord<WzDbViewTableRecord>(WzDbClass::AcDbViewTableRecord, m_db->viewTableId(), name);
    }
    WzDbViewportTableRecordPtr addViewport(const char16_t* name)
    {
        return addRecord<WzDbViewportTableRecord>(WzDbClass::AcDbViewportTableRecord, m_db->viewportTableId(), name);
    }
    static WzSmartPtr<WzGsViewImpl> newGsView()
    {
        return WzRxObjectImpl<WzGsViewImpl>::createObject();
    }

    WzDbDatabasePtr m_db;
};

TEST_F(AbstractViewTest, EveryKindOfViewAnswersItsProtocol)
{
    const WzDbViewTableRecordPtr view = addView(u"V");
    const WzDbViewportTableRecordPtr vport = addViewport(u"P");
    const WzSmartPtr<WzGsViewImpl> gs = newGsView();
    // The answer is looked up from the object's class, and the three checks below compare
    // pointers: views of one kind share one protocol object, which is why its methods take the
    // view as an argument.
    const WzSmartPtr<WzAbstractViewPE> viewPE = abstractViewOf(view.get());
    const WzSmartPtr<WzAbstractViewPE> vportPE = abstractViewOf(vport.get());
    const WzSmartPtr<WzAbstractViewPE> gsPE = abstractViewOf(gs.get());
    ASSERT_TRUE(viewPE && vportPE && gsPE);
    EXPECT_EQ(viewPE.get(), wzViewRecordViewportData());
    EXPECT_EQ(vportPE.get(), wzViewportRecordViewportData());
    EXPECT_EQ(gsPE.get(), wzAbstractViewPeForGsView());
    // The classes answer the viewport-data query too (not the graphics view).
    EXPECT_TRUE(tryCast<WzDbAbstractViewportData>(view.get()));
    EXPECT_TRUE(tryCast<WzDbAbstractViewportData>(vport.get()));
    EXPECT_FALSE(tryCast<WzDbAbstractViewportData>(gs.get()));
    EXPECT_EQ(viewPE->referenceCount(), 1u);
    // An object of another class is refused by name.
    WzDbObjectPtr layer = m_db->layerZeroId().openOrThrow();
    EXPECT_FALSE(abstractViewOf(layer.get()));
    // The protocol object can be handed any object, so it checks the class itself and throws
    // instead of reading a foreign object. The last line shows that the source of a copy is
    // checked as well as its destination.
    EXPECT_EQ(thrownCode([&] { viewPE->target(layer.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { gsPE->target(layer.get()); }), eNotThatKindOfClass);
    EXPECT_EQ(thrownCode([&] { vportPE->setView(vport.get(), layer.get()); }), eNotThatKindOfClass);
}

TEST_F(AbstractViewTest, RecordCameraStoresCentreAndTwist)
{
    const WzDbViewTableRecordPtr view = addView(u"V");
    const WzAbstractViewPE& pe = *abstractViewOf(view.get());
    struct Case
    {
        WzGeVector3d up;
        WzGeVector2d offset;
        double twist;
        WzGePoint3d storedTarget;
    };
    // This is the visible centre passed in each case. The record stores it less the offset along
    // the view's axes: with offset (2, 3), x = (1, 0, 0) and up = (0, 1, 0), the stored target is
    // (8, 7, 0).
    const WzGePoint3d target(10, 10, 0);
    // The twist is the turn of the up vector away from the arbitrary y axis, taken in 0 to 2 pi.
    // Up along +x is a quarter turn; up along -x is three quarters, not minus one.
    const Case cases[] = {
        {{0, 1, 0}, {0, 0}, 0.0, {10, 10, 0}},
        {{-1, 0, 0}, {0, 0}, 3 * kTwoPi / 4, {10, 10, 0}},
        {{1, 0, 0}, {0, 0}, kTwoPi / 4, {10, 10, 0}},
        {{0, 1, 0}, {2, 3}, 0.0, {8, 7, 0}},
        // An offset within 1e-10 is none.
        {{0, 1, 0}, {1e-11, 0}, 0.0, {10, 10, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.twist);
        pe.setView(view.get(), target, WzGeVector3d(0, 0, 1), c.up, 4, 2, false, c.offset);
        EXPECT_TRUE(nearPoint(view->target(), c.storedTarget));
        EXPECT_NEAR(view->viewTwist(), c.twist, 1e-12);
        // Reading adds the offset back, so the target passed in returns even where the stored one
        // differs.
        EXPECT_TRUE(nearPoint(pe.target(view.get()), target));
        EXPECT_TRUE(sameDirection(pe.upVector(view.get()), c.up));
        // Uses the same 1e-10 limit as the stored value, so 1e-11 must come back as exactly 0 and
        // not as the small number passed.
        const bool hasOffset = std::fabs(c.offset.x) > 1e-10 || std::fabs(c.offset.y) > 1e-10;
        EXPECT_EQ(pe.viewOffset(view.get()).x, hasOffset ? c.offset.x : 0.0);
    }
    // A zero stored direction reads as the z axis, with the up vector of
    // that axis turned by the twist.
    view->setViewDirection(WzGeVector3d(0, 0, 0));
    view->setViewTwist(kTwoPi / 4);
    EXPECT_TRUE(pe.direction(view.get()).isEqualTo(WzGeVector3d(0, 0, 1)));
    EXPECT_TRUE(sameDirection(pe.upVector(view.get()), WzGeVector3d(1, 0, 0)));
    // Render mode above 6 is stored as 0.
    pe.setRenderMode(view.get(), 9);
    EXPECT_EQ(pe.renderMode(view.get()), 0);
    pe.setRenderMode(view.get(), 6);
    EXPECT_EQ(pe.renderMode(view.get()), 6);
}

TEST_F(AbstractViewTest, RecordFieldSizeRules)
{
    const WzDbViewTableRecordPtr view = addView(u"V");
    const WzAbstractViewPE& pe = *abstractViewOf(view.get());
    struct Case
    {
        double w0, h0, w, h, storedW, storedH;
    };
    // A zero means that the size is not given, and the other is scaled by the stored aspect: from
    // 4 x 2, width 8 gives height 8 * 2 / 4 = 4, and height 1 gives width 1 * 4 / 2 = 2. Where the
    // stored width or height is zero there is no ratio to use, and the values go in as they are.
    const Case cases[] = {
        {4, 2, 8, 0, 8, 4},    // width only: the height keeps the aspect
        {4, 2, 0, 1, 2, 1},    // height only
        {4, 2, 0, 0, 0, 0},    // both zero
        {4, 2, 6, 5, 6, 5},    // both given
        {0, 2, 8, 0, 8, 0},    // no stored aspect: as given
        {4, 0, 0, 3, 0, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.w);
        // Sets the starting size anew for each case, because the result depends on what the record
        // held before.
        view->setWidth(c.w0);
        view->setHeight(c.h0);
        pe.setView(view.get(), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), c.w, c.h, false,
                   WzGeVector2d(0, 0));
        EXPECT_DOUBLE_EQ(view->width(), c.storedW);
        EXPECT_DOUBLE_EQ(view->height(), c.storedH);
    }
}

TEST_F(AbstractViewTest, RefusedCameraChangesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const WzDbViewTableRecordPtr view = addView(u"V");
    const WzDbViewportTableRecordPtr vport = addViewport(u"P");
    const WzSmartPtr<WzGsViewImpl> gs = newGsView();
    struct Bad
    {
        WzGePoint3d target;
        WzGeVector3d direction, up;
        double w, h;
        WzGeVector2d offset;
    };
    // Each row spoils one input. In the last, every number is finite, but x is (-0.71, 0.71, 0)
    // and up is (-0.41, -0.41, 0.82), so the stored x coordinate would be (1 + 0.71 + 0.41) *
    // 1e308 = 2.1e308, past the largest double of about 1.8e308. Checking the arguments alone
    // would miss it; the computed target has to be checked before anything is stored.
    const Bad bad[] = {
        {{nan, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, 1, {0, 0}},
        {{0, 0, 0}, {0, 0, inf}, {0, 1, 0}, 1, 1, {0, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, nan, 1, {0, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, 1, 1, {inf, 0}},
        {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, 1, 1, {0, 0}},   // up along the direction
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}, -1, 2, {0, 0}},  // negative field
        // Finite values whose stored target would overflow.
        {{1e308, -1e308, 0}, {1, 1, 1}, {-1, -1, 2}, 1, 1, {1e308, 1e308}},
    };
    for (WzRxObject* obj : {static_cast<WzRxObject*>(view.get()), static_cast<WzRxObject*>(vport.get())})
    {
        const WzAbstractViewPE& pe = *abstractViewOf(obj);
        pe.setView(obj, WzGePoint3d(1, 2, 3), WzGeVector3d(1, 1, 1), WzGeVector3d(-1, -1, 2), 7, 5, false,
                   WzGeVector2d(0.5, 0.25));
        // Taken after a valid camera with unequal numbers in every part, so that a partial write
        // by a refused call would show.
        const Camera before = cameraOf(pe, obj);
        for (const Bad& b : bad)
        {
            // Asks for perspective while the record is orthographic; the flag read back below
            // tells whether it was stored ahead of the check.
            EXPECT_EQ(thrownCode([&] { pe.setView(obj, b.target, b.direction, b.up, b.w, b.h, true, b.offset); }),
                      eInvalidInput);
            EXPECT_TRUE(sameCamera(cameraOf(pe, obj), before));
            EXPECT_FALSE(pe.isPerspective(obj));
        }
    }
    const WzAbstractViewPE& gsPE = *abstractViewOf(gs.get());
    gsPE.setView(gs.get(), WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 5), WzGeVector3d(0, 1, 0), 7, 5, false,
                 WzGeVector2d(0, 0));
    const Camera before = cameraOf(gsPE, gs.get());
    EXPECT_EQ(thrownCode([&] { gsPE.setView(gs.get(), bad[0].target, bad[0].direction, bad[0].up, 1, 1, false,
                                            WzGeVector2d(0, 0)); }),
              eInvalidInput);
    EXPECT_TRUE(sameCamera(cameraOf(gsPE, gs.get()), before));
    // A camera that finite values put past the largest double.
    EXPECT_EQ(thrownCode([&] { gsPE.setView(gs.get(), WzGePoint3d(1e308, 0, 0), WzGeVector3d(1e308, 0, 0),
                                            WzGeVector3d(0, 1, 0), 1, 1, false, WzGeVector2d(0, 0)); }),
              eInvalidInput);
    // Target and direction were both 1e308 along x, which adds up to a camera position of 2e308.
    // The view must still hold the earlier camera.
    EXPECT_TRUE(sameCamera(cameraOf(gsPE, gs.get()), before));
}

TEST_F(AbstractViewTest, SettersTakeTemporaryWriteAccess)
{
    // The pointer returned by addView dies at the end of this statement and takes its write access
    // with it; what is kept is the id, so the record can be opened for read next.
    const WzDbObjectId id = addView(u"V")->objectId();
    WzDbObjectPtr read = id.openOrThrow(WzDb::kForRead);
    const WzAbstractViewPE& pe = *abstractViewOf(read.get());
    pe.setView(read.get(), WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), 4, 3, false,
               WzGeVector2d(0, 0));
    pe.setLensLength(read.get(), 80);
    // The setters raised the access for the length of the call and put it back. Leaving the object
    // open for write would change what the caller holds.
    EXPECT_FALSE(read->isWriteEnabled());
    EXPECT_TRUE(read->isReadEnabled());
    EXPECT_EQ(pe.lensLength(read.get()), 80);
    read = nullptr;
    WzDbObjectPtr write = id.openOrThrow(WzDb::kForWrite);
    pe.setLensLength(write.get(), 50);
    // A record that was already open for write must not be lowered to read when the setter
    // returns.
    EXPECT_TRUE(write->isWriteEnabled());
}

TEST_F(AbstractViewTest, ViewportRecordRectangleUcsAndExtents)
{
    const WzDbViewportTableRecordPtr vport = addViewport(u"P");
    const WzDbAbstractViewportData& pe = *abstractViewportDataOf(vport.get());
    pe.setViewport(vport.get(), WzGePoint2d(0.25, 0.5), WzGePoint2d(0.75, 1.0));
    // A corner outside the unit square is refused and nothing is stored.
    EXPECT_EQ(thrownCode([&] { pe.setViewport(vport.get(), WzGePoint2d(0, 0), WzGePoint2d(1, 1.5)); }),
              eInvalidInput);
    // The refused call had one good corner, so both are read back to show that it was not stored
    // on its own.
    EXPECT_TRUE(pe.lowerLeftCorner(vport.get()).isEqualTo(WzGePoint2d(0.25, 0.5)));
    EXPECT_TRUE(pe.upperRightCorner(vport.get()).isEqualTo(WzGePoint2d(0.75, 1.0)));
    EXPECT_EQ(thrownCode([&] { pe.setViewport(vport.get(), WzGePoint2d(-0.1, 0), WzGePoint2d(1, 1)); }),
              eInvalidInput);

    // The drawing's UCS is in force until the record keeps its own.
    vport->setUcs(WzGePoint3d(5, 6, 7), WzGeVector3d(0, 1, 0), WzGeVector3d(-1, 0, 0));
    vport->setElevation(2.5);
    // With the flag off, the record still holds the UCS and elevation just set, but reading
    // answers with those of the drawing. Turning it on below brings the record's own values back,
    // so the switch loses nothing.
    pe.setUcsPerViewport(vport.get(), false);
    WzGePoint3d origin;
    WzGeVector3d x, y;
    pe.getUcs(vport.get(), origin, x, y);
    EXPECT_TRUE(origin.isEqualTo(m_db->getUCSORG()));
    EXPECT_TRUE(x.isEqualTo(m_db->getUCSXDIR()));
    EXPECT_EQ(pe.elevation(vport.get()), m_db->getELEVATION());
    pe.setUcsPerViewport(vport.get(), true);
    pe.getUcs(vport.get(), origin, x, y);
    EXPECT_TRUE(origin.isEqualTo(WzGePoint3d(5, 6, 7)));
    EXPECT_TRUE(x.isEqualTo(WzGeVector3d(0, 1, 0)));
    EXPECT_EQ(pe.elevation(vport.get()), 2.5);

    // Frozen layers are not kept: the caller's array stays.
    WzDbObjectIdArray ids;
    // Starts with one entry, so that a call which cleared the array would be noticed.
    ids.append(m_db->layerZeroId());
    pe.frozenLayers(vport.get(), ids);
    EXPECT_EQ(ids.length(), 1u);
    EXPECT_TRUE(pe.annotationScaleId(vport.get()).isNull());
    EXPECT_TRUE(pe.hasViewportRectangle(vport.get()));

    // An empty drawing shows its limits; limits of no size show nothing.
    pe.setView(vport.get(), WzGePoint3d(6, 4.5, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), 12, 9, false,
               WzGeVector2d(0, 0));
    // Limits of 12 x 9 with the view centred on (6, 4.5) become -6..6 and -4.5..4.5, because
    // extents are given in eye coordinates, measured from the target.
    m_db->setLIMMIN(WzGePoint2d(0, 0));
    m_db->setLIMMAX(WzGePoint2d(12, 9));
    WzGeBoundBlock3d extents;
    EXPECT_TRUE(pe.viewExtents(vport.get(), extents));
    WzGePoint3d lo, hi;
    extents.getMinMaxPoints(lo, hi);
    EXPECT_TRUE(nearPoint(lo, WzGePoint3d(-6, -4.5, 0)));
    EXPECT_TRUE(nearPoint(hi, WzGePoint3d(6, 4.5, 0)));
    m_db->setLIMMAX(WzGePoint2d(0, 0));
    EXPECT_FALSE(pe.viewExtents(vport.get(), extents));
    // Viewports only: the flag comes back unchanged.
    EXPECT_TRUE(pe.extentsWithViewports(vport.get(), extents, true, true, nullptr));
    // The same call with the incoming flag off: the result follows the flag and not the drawing's
    // content, which is the same in both.
    EXPECT_FALSE(pe.extentsWithViewports(vport.get(), extents, true, false, nullptr));
}

TEST_F(AbstractViewTest, NamedViewFixedAnswersAndUcs)
{
    const WzDbViewTableRecordPtr view = addView(u"V");
    const WzDbAbstractViewportData& pe = *abstractViewportDataOf(view.get());
    // These answers do not come from anything set on the record: it was just created, and a named
    // view has neither a grid nor a rectangle of its own.
    EXPECT_EQ(pe.gridMajor(view.get()), 5);
    EXPECT_EQ(pe.circleSides(view.get()), 100);
    EXPECT_FALSE(pe.hasViewportRectangle(view.get()));
    EXPECT_TRUE(pe.lowerLeftCorner(view.get()).isEqualTo(WzGePoint2d(0, 0)));
    EXPECT_FALSE(pe.hasUcs(view.get()));
    EXPECT_TRUE(pe.ucsName(view.get()).isNull());
    WzGePoint3d o;
    WzGeVector3d x, y;
    // Without a UCS there is nothing to fill the three outputs with, so the call throws; ask
    // hasUcs first.
    EXPECT_EQ(thrownCode([&] { pe.getUcs(view.get(), o, x, y); }), eBadUCS);
    WzGeBoundBlock3d extents;
    EXPECT_FALSE(pe.viewExtents(view.get(), extents));
    EXPECT_FALSE(pe.plotDataObject(view.get(), false));
}

TEST_F(AbstractViewTest, CopyBetweenKindsKeepsTheCameraAndMendsClipping)
{
    const WzSmartPtr<WzGsViewImpl> gs = newGsView();
    const WzDbViewportTableRecordPtr vport = addViewport(u"P");
    const WzAbstractViewPE& gsPE = *abstractViewOf(gs.get());
    const WzAbstractViewPE& vpPE = *abstractViewOf(vport.get());

    // Equal clip distances: the back one is dropped.
    vpPE.setView(vport.get(), WzGePoint3d(3, 4, 5), WzGeVector3d(0, 0.6, 0.8), WzGeVector3d(0, 0.8, -0.6), 10, 6,
                 false, WzGeVector2d(1, 2));
    // The back distance is larger by a factor of 1 + 1e-12, which the copy treats as equal. The
    // two planes would leave no depth between them, so the view receives front 7 and back 0.
    vpPE.setFrontClipDistance(vport.get(), 7.0);
    vpPE.setBackClipDistance(vport.get(), 7.0 * (1 + 1e-12));
    vpPE.setFrontClipOn(vport.get(), true);
    vpPE.setFrontClipAtEye(vport.get(), false);
    vpPE.setViewport(vport.get(), WzGePoint2d(0.1, 0.2), WzGePoint2d(0.6, 0.9));
    gsPE.setView(gs.get(), vport.get());
    // Must follow the copy, which has just brought the rectangle (0.1, 0.2)-(0.6, 0.9) with it;
    // fitted to the old rectangle, the view would widen its field and the camera comparison would
    // fail.
    fitAspect(gs.get(), 10, 6);
    EXPECT_EQ(gsPE.frontClipDistance(gs.get()), 7.0);
    EXPECT_EQ(gsPE.backClipDistance(gs.get()), 0.0);
    EXPECT_TRUE(sameCamera(cameraOf(gsPE, gs.get()), cameraOf(vpPE, vport.get())));
    EXPECT_TRUE(gsPE.lowerLeftCorner(gs.get()).isEqualTo(WzGePoint2d(0.1, 0.2)));

    // Front clip at the eye: the view clips at the camera's distance.
    vpPE.setFrontClipAtEye(vport.get(), true);
    gsPE.setView(gs.get(), vport.get());
    // The direction (0, 0.6, 0.8) has length 1, so that is the distance of the camera, and it
    // replaces the 7 still stored in the record.
    EXPECT_NEAR(gsPE.frontClipDistance(gs.get()), 1.0, 1e-12);

    // Back into a record with the same axes: the stored target stays and the
    // new visible centre becomes the offset.
    const WzGePoint3d storedBefore = vport->target();
    // The axes are read from the graphics view itself, so the camera set next has the record's
    // axes; only then does the copy back keep the stored target.
    const WzGeVector3d up = gsPE.upVector(gs.get()), dir = gsPE.direction(gs.get());
    const WzGePoint3d moved = vpPE.target(vport.get()) + up.crossProduct(dir) * 1.5 - up * 0.5;
    gsPE.setView(gs.get(), moved, dir, up, 10, 6, false, WzGeVector2d(0, 0));
    vpPE.setView(vport.get(), gs.get());
    EXPECT_TRUE(nearPoint(vport->target(), storedBefore));
    EXPECT_TRUE(nearPoint(vpPE.target(vport.get()), moved));
    // The record's offset was (1, 2) and the centre moved by 1.5 along x and -0.5 along up, which
    // gives (2.5, 1.5).
    EXPECT_TRUE(vpPE.viewOffset(vport.get()).isEqualTo(WzGeVector2d(2.5, 1.5)));
    // With other axes the target itself is stored, without offset.
    gsPE.setView(gs.get(), WzGePoint3d(4, 3, 5), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), 10, 6, false,
                 WzGeVector2d(0, 0));
    // The record's direction was (0, 0.6, 0.8) and the source now looks along z. An offset
    // measured in the old axes would mean another point in the new ones, so it is reset to zero.
    vpPE.setView(vport.get(), gs.get());
    EXPECT_TRUE(nearPoint(vport->target(), WzGePoint3d(4, 3, 5)));
    EXPECT_TRUE(vpPE.viewOffset(vport.get()).isEqualTo(WzGeVector2d(0, 0)));
    // A source without rectangle (a named view) leaves the rectangle alone.
    const WzDbViewTableRecordPtr view = addView(u"V");
    // A rectangle unlike the earlier one, so that keeping it can be told from restoring a previous
    // value.
    gsPE.setViewport(gs.get(), WzGePoint2d(0.3, 0.3), WzGePoint2d(0.4, 0.4));
    gsPE.setView(gs.get(), view.get());
    EXPECT_TRUE(gsPE.upperRightCorner(gs.get()).isEqualTo(WzGePoint2d(0.4, 0.4)));
}

TEST_F(AbstractViewTest, GsViewRenderModeAndFarTargets)
{
    const WzSmartPtr<WzGsViewImpl> gs = newGsView();
    const WzAbstractViewPE& pe = *abstractViewOf(gs.get());
    pe.setRenderMode(gs.get(), 3);
    pe.setRenderMode(gs.get(), 7);
    // Here an unusable mode leaves the old one in place, unlike the view record above, which falls
    // back to 0.
    EXPECT_EQ(pe.renderMode(gs.get()), 3);
    pe.setRenderMode(gs.get(), -1);
    EXPECT_EQ(pe.renderMode(gs.get()), 3);
    // A target far along the direction moves the camera proportionally.
    pe.setView(gs.get(), WzGePoint3d(0, 0, 1e12), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), 10, 10, false,
               WzGeVector2d(0, 0));
    // The direction was passed with length 1 and comes back as 1e5, which is 1e-7 of the target's
    // distance. So near 1e12 a camera one unit away is not kept; code reading the direction must
    // not count on its length. The target at 5 below keeps length 1.
    EXPECT_NEAR(pe.direction(gs.get()).length(), 1e5, 1e-3);
    pe.setView(gs.get(), WzGePoint3d(0, 0, 5), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), 10, 10, false,
               WzGeVector2d(0, 0));
    EXPECT_NEAR(pe.direction(gs.get()).length(), 1.0, 1e-12);
    // Twist of the view against the arbitrary axis.
    pe.setView(gs.get(), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 1), WzGeVector3d(-1, 0, 0), 10, 10, false,
               WzGeVector2d(0, 0));
    // The same up vector gives three quarters of a turn in the record test, so both kinds of view
    // measure the twist alike.
    EXPECT_NEAR(pe.viewTwist(gs.get()), 3 * kTwoPi / 4, 1e-12);
    // No viewport object and an id of another database: none.
    const WzDbDatabasePtr other = newDatabase();
    // An id is valid only within its own database. The layer exists in the other one, yet the
    // answer is a null id, the same as for the null id below.
    EXPECT_TRUE(pe.visualStyleInDatabase(gs.get(), other->layerZeroId()).isNull());
    EXPECT_TRUE(pe.visualStyleInDatabase(gs.get(), WzDbObjectId()).isNull());
    EXPECT_FALSE(pe.hasViewOffset(gs.get()));
    EXPECT_EQ(pe.defaultLightingType(gs.get()), 1);
}

TEST_F(AbstractViewTest, EyeSystemInvertsOverRandomCameras)
{
    // The fixed seed repeats the same sequence, so a failing index reported by the trace can be
    // run again.
    std::mt19937_64 rng(62);
    std::uniform_real_distribution<double> coord(-1000, 1000), unit(-1, 1), size(0.01, 500);
    const WzDbViewTableRecordPtr view = addView(u"V");
    const WzDbViewportTableRecordPtr vport = addViewport(u"P");
    const WzSmartPtr<WzGsViewImpl> gs = newGsView();
    for (int i = 0; i < 200; ++i)
    {
        SCOPED_TRACE(i);
        WzGeVector3d dir(unit(rng), unit(rng), unit(rng));
        // A nearly zero vector has no dependable direction, so the round is skipped; this check
        // must come before the scaling and before the division below.
        if (dir.length() < 1e-3) continue;
        dir *= size(rng);
        WzGeVector3d up(unit(rng), unit(rng), unit(rng));
        // Takes away the part of up that lies along the direction. What is left is perpendicular,
        // so it can be read back unchanged; an up vector leaning towards the direction could not
        // be. If little is left, the two were almost parallel and the round is skipped.
        up -= dir * (up.dotProduct(dir) / dir.dotProduct(dir));
        if (up.length() < 1e-3) continue;
        up /= up.length();
        const WzGePoint3d target(coord(rng), coord(rng), coord(rng));
        const Camera set{target, dir, up, size(rng), size(rng)};
        // Mixes the offset cases: x is zero for even i and y for multiples of 3, so i = 0 has no
        // offset, i = 2 has y alone, i = 3 has x alone and i = 1 has both.
        const WzGeVector2d offset(i % 2 ? coord(rng) : 0.0, i % 3 ? coord(rng) : 0.0);
        // Done before the camera is set, or the graphics view would widen the field and report
        // another size than the records do.
        fitAspect(gs.get(), set.width, set.height);
        for (WzRxObject* obj : {static_cast<WzRxObject*>(view.get()), static_cast<WzRxObject*>(vport.get()),
                                static_cast<WzRxObject*>(gs.get())})
        {
            const WzAbstractViewPE& pe = *abstractViewOf(obj);
            pe.setView(obj, target, dir, up, set.width, set.height, false, offset);
            // All three kinds must return the same target whatever the offset, since the target
            // passed in is the visible centre.
            EXPECT_TRUE(sameCamera(cameraOf(pe, obj), set, 1e-9));
            // The two matrices are worked out from the same view, and their product must be the
            // identity even for targets and offsets up to 1000, hence the tolerance.
            const WzGeMatrix3d product = pe.worldToEye(obj) * pe.eyeToWorld(obj);
            EXPECT_TRUE(product.isEqualTo(WzGeMatrix3d::kIdentity, WzGeTolerance(1e-9, 1e-9)));
        }
        // Copied from record to graphics view and back, unchanged.
        const WzAbstractViewPE& gsPE = *abstractViewOf(gs.get());
        gsPE.setView(gs.get(), vport.get());
        EXPECT_TRUE(sameCamera(cameraOf(gsPE, gs.get()), set, 1e-9));
        const WzAbstractViewPE& viewPE = *abstractViewOf(view.get());
        // The source is the graphics view filled from the viewport record, so this closes a chain
        // of two copies across three kinds of view.
        viewPE.setView(view.get(), gs.get());
        EXPECT_TRUE(sameCamera(cameraOf(viewPE, view.get()), set, 1e-9));
    }
}

TEST_F(AbstractViewTest, ZoomExtentsOfOrthographicAndPerspectiveViews)
{
    const WzDbViewTableRecordPtr view = addView(u"V");
    const WzAbstractViewPE& pe = *abstractViewOf(view.get());
    // Zooming starts from the current target and field, so each case needs the same starting
    // camera; otherwise the shifts would add up.
    const auto reset = [&] {
        pe.setView(view.get(), WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), WzGeVector3d(0, 1, 0), 10, 10, false,
                   WzGeVector2d(0, 0));
    };
    struct Case
    {
        WzGePoint3d lo, hi;
        double factor;
        WzGePoint3d target;
        double width, height;
    };
    // Extents are eye coordinates: the eye system's origin is the target.
    const Case cases[] = {
        {{-2, -1, 0}, {4, 3, 0}, 1.0, {2, 3, 3}, 6, 4},
        {{-2, -1, 0}, {4, 3, 0}, 1.0 + 1e-11, {2, 3, 3}, 6, 4},
        {{-2, -1, 0}, {4, 3, 0}, 2.0, {2, 3, 3}, 12, 8},
        // Huge: the centre is that of the clamped box, the size the box's own.
        {{-1e150, -1e150, 0}, {1e150, 1e150, 0}, 1.0, {1, 2, 3}, 2e150, 2e150},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.factor);
        reset();
        const WzGeBoundBlock3d box(c.lo, c.hi);
        // For the first box the centre is (1, 1, 0) in eye coordinates, which moves the target
        // from (1, 2, 3) to (2, 3, 3), and the size is 6 x 4. The factor scales the field alone: 2
        // gives 12 x 8 around the same target.
        ASSERT_TRUE(pe.zoomExtents(view.get(), &box, c.factor));
        EXPECT_TRUE(nearPoint(pe.target(view.get()), c.target));
        EXPECT_TRUE(near(pe.fieldWidth(view.get()), c.width));
        EXPECT_TRUE(near(pe.fieldHeight(view.get()), c.height));
        EXPECT_TRUE(sameDirection(pe.direction(view.get()), WzGeVector3d(0, 0, 1)));
    }
    // A point only recentres; extents that are not numbers change nothing.
    reset();
    const WzGeBoundBlock3d point(WzGePoint3d(5, 5, 0), WzGePoint3d(5, 5, 0));
    ASSERT_TRUE(pe.zoomExtents(view.get(), &point, 1.0));
    // The point lies 5 right and 5 up of the target (1, 2, 3). Its size is zero, and a field of
    // zero would show nothing, so the field of 10 x 10 stays.
    EXPECT_TRUE(nearPoint(pe.target(view.get()), WzGePoint3d(6, 7, 3)));
    EXPECT_EQ(pe.fieldWidth(view.get()), 10);
    EXPECT_EQ(pe.fieldHeight(view.get()), 10);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const WzGeBoundBlock3d broken(WzGePoint3d(nan, 0, 0), WzGePoint3d(1, 1, 0));
    const Camera before = cameraOf(pe, view.get());
    // The false result must come before any change, so the camera is compared as a whole and not
    // just its target.
    EXPECT_FALSE(pe.zoomExtents(view.get(), &broken, 1.0));
    EXPECT_TRUE(sameCamera(cameraOf(pe, view.get()), before));

    // Perspective: direction and up stay; the target moves within the plane
    // through the old target across the direction; the factor is ignored.
    const WzSmartPtr<WzGsViewImpl> gs = newGsView();
    const WzAbstractViewPE& gsPE = *abstractViewOf(gs.get());
    for (double factor : {1.0, 3.0})
    {
        // Set again for each factor, because the fit moves the camera and the second round must
        // not start from the first one's result.
        gsPE.setView(gs.get(), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 0, 10), WzGeVector3d(0, 1, 0), 4, 3, true,
                     WzGeVector2d(0, 0));
        gsPE.setLensLength(gs.get(), 50);
        fitAspect(gs.get(), 4, 3);
        const WzGeBoundBlock3d box(WzGePoint3d(1, 1, -2), WzGePoint3d(3, 2, 0));
        ASSERT_TRUE(gsPE.zoomExtents(gs.get(), &box, factor));
        EXPECT_TRUE(gsPE.isPerspective(gs.get()));
        EXPECT_TRUE(sameDirection(gsPE.direction(gs.get()), WzGeVector3d(0, 0, 1)));
        EXPECT_TRUE(sameDirection(gsPE.upVector(gs.get()), WzGeVector3d(0, 1, 0)));
        // The old target was the origin and the view looks along z, so moving across the direction
        // keeps z at 0 even though the box reaches down to -2.
        EXPECT_NEAR(gsPE.target(gs.get()).z, 0.0, 1e-9);
        // The field keeps its shape.
        EXPECT_NEAR(gsPE.fieldWidth(gs.get()) / gsPE.fieldHeight(gs.get()), 4.0 / 3.0, 1e-9);
    }
    // A perspective view without lens cannot be fitted.
    gsPE.setLensLength(gs.get(), 0);
    const Camera gsBefore = cameraOf(gsPE, gs.get());
    const WzGeBoundBlock3d box(WzGePoint3d(1, 1, -2), WzGePoint3d(3, 2, 0));
    // Lens length 0 gives no angle of view from which a distance could be worked out, so the call
    // reports failure and leaves the camera as it was.
    EXPECT_FALSE(gsPE.zoomExtents(gs.get(), &box, 1.0));
    EXPECT_TRUE(sameCamera(cameraOf(gsPE, gs.get()), gsBefore));
}

// --- real drawings ---------------------------------------------------------------

using Groups = std::multimap<int, std::string>;

// The groups of the first VPORT entry named "*Active" of an ASCII DXF.
bool activeVportGroups(const std::string& path, Groups& out)
{
    std::ifstream in(path);
    std::string code, value;
    bool inVport = false;
    Groups current;
    // An ASCII DXF holds pairs of lines, a group code and then its value, so both are read
    // together; losing one line would swap codes and values for the rest of the file.
    while (std::getline(in, code) && std::getline(in, value))
    {
        // Files with CRLF line ends leave the carriage return on the value, and "VPORT" or the
        // name would then fail to match.
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const int c = std::stoi(code);
        // Code 0 starts the next entry and thereby ends the current one. The name comes in a later
        // group than the 0, so an entry can be judged only here, once all its groups are
        // collected.
        if (c == 0)
        {
            if (inVport)
            {
                auto name = current.find(2);
                if (name != current.end())
                {
                    std::string n = name->second;
                    // Compared in capitals, so that "*Active" and "*ACTIVE" both match.
                    for (char& ch : n) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
                    if (n == "*ACTIVE")
                    {
                        out = current;
                        return true;
                    }
                }
            }
            // Only a value of code 0 starts an entry. The table header names VPORT too, but under
            // code 2, and so is not taken for one.
            inVport = value == "VPORT";
            current.clear();
            continue;
        }
        if (inVport) current.emplace(c, value);
    }
    return false;
}

double group(const Groups& g, int code)
{
    // A group that is missing counts as 0, so an entry without group 51, for example, is read as
    // having no twist.
    auto it = g.find(code);
    return it == g.end() ? 0.0 : std::stod(it->second);
}

TEST_F(AbstractViewTest, ActiveViewportsOfRealDrawingsMatchTheirTwins)
{
    // A drawing whose twin was saved with another window size holds another
    // "*Active" record: those twins give no values to compare with.
    struct Drawing
    {
        const char* base;
        bool twinAgrees;
    };
    const Drawing drawings[] = {
        {"drawings/example_2000", false}, {"drawings/example_2004", true},     {"drawings/example_2007", true},
        {"drawings/example_2010", true},  {"drawings/example_2013", true},     {"drawings/example_2018", false},
        {"drawings/2000/PolyLine3D", true}, {"drawings/2018/LiveSection1", true}, {"drawings/2013/gh109_1", false},
        {"drawings/2004/material", true},  {"drawings/example_r13", true},  {"drawings/example_r14", true},
    };
    for (const auto& [base, twinAgrees] : drawings)
    {
        SCOPED_TRACE(base);
        Groups g;
        ASSERT_TRUE(activeVportGroups(std::string(WZ_TESTDATA) + "/" + base + ".dxf", g));
        const WzDbDatabasePtr db = readDrawing(std::string(base) + ".dwg");
        ASSERT_TRUE(db);
        WzDbObjectPtr table = db->viewportTableId().openOrThrow();
        // The active record is taken from the table's own answer, while the DXF side finds it by
        // name; the comparison covers that choice as well.
        const WzDbObjectId activeId = checkedCast<WzDbViewportTable>(table.get())->activeRecordId();
        ASSERT_FALSE(activeId.isNull());
        // Opened for write because the camera is copied back into this record at the end.
        WzDbObjectPtr record = activeId.openOrThrow(WzDb::kForWrite);
        const WzAbstractViewPE& pe = *abstractViewOf(record.get());
        if (!twinAgrees)
        {
            // The record's own fields, as stored, stand in for the twin's.
            const auto* r = static_cast<const WzDbViewportTableRecord*>(record.get());
            // The groups found in the twin are dropped and replaced under the same codes, so the
            // calculation below serves both kinds of drawing. For these drawings the test compares
            // the protocol with the record's raw fields and says nothing about the DXF values.
            g.clear();
            char text[64];
            const auto put = [&](int code, double v) {
                // Seventeen significant digits bring a double back exactly when it is parsed
                // again, so the detour through text costs no accuracy.
                std::snprintf(text, sizeof text, "%.17g", v);
                g.emplace(code, text);
            };
            put(16, r->viewDirection().x), put(26, r->viewDirection().y), put(36, r->viewDirection().z);
            // Written in degrees as in the DXF, since the twist is turned into radians again
            // below.
            put(51, r->viewTwist() * 360.0 / kTwoPi);
            put(17, r->target().x), put(27, r->target().y), put(37, r->target().z);
            put(12, r->centerPoint().x), put(22, r->centerPoint().y);
            // Group 41 is the ratio of width to height, not the width; multiplied by group 40
            // below it gives the width back.
            put(40, r->height()), put(41, r->width() / r->height());
        }

        const WzGeVector3d dir(group(g, 16), group(g, 26), group(g, 36));
        const double twist = group(g, 51) * kTwoPi / 360.0;
        // Up: the arbitrary frame's y axis turned by the twist about -dir.
        const WzGeVector3d ax = arbitraryX(dir), ay = arbitraryY(dir);
        // With direction (0, 0, 1) the frame is x = (1, 0, 0), y = (0, 1, 0); a twist of 90
        // degrees gives up = (1, 0, 0), the same pairing as in the record test.
        const WzGeVector3d up = ay * std::cos(twist) + ax * std::sin(twist);
        // The screen's x axis after the twist. The centre point is measured along this axis and
        // up, so turning them first matters: with the untwisted frame the target would be wrong in
        // any twisted view.
        const WzGeVector3d x = up.crossProduct(dir / dir.length());
        const WzGePoint3d stored(group(g, 17), group(g, 27), group(g, 37));
        // Stored target plus centre gives the visible centre, which is what the protocol reports
        // as its target.
        const WzGePoint3d target = stored + x * group(g, 12) + up * group(g, 22);
        const Camera expected{target, dir, up, group(g, 40) * group(g, 41), group(g, 40)};
        EXPECT_TRUE(sameCamera(cameraOf(pe, record.get()), expected, 1e-8));
        EXPECT_NEAR(pe.viewTwist(record.get()), twist, 1e-9);

        // Into a graphics view and back: unchanged.
        const WzSmartPtr<WzGsViewImpl> gs = newGsView();
        const WzAbstractViewPE& gsPE = *abstractViewOf(gs.get());
        gsPE.setView(gs.get(), record.get());
        // Fitted after the copy, as the copy may bring the record's rectangle, and before the
        // camera is read, so that the field is not widened.
        fitAspect(gs.get(), expected.width, expected.height);
        EXPECT_TRUE(sameCamera(cameraOf(gsPE, gs.get()), expected, 1e-8));
        // The source has the record's own axes, so the centre ends up in the offset again and the
        // camera read from the record must agree with the one expected before the round trip.
        pe.setView(record.get(), gs.get());
        EXPECT_TRUE(sameCamera(cameraOf(pe, record.get()), expected, 1e-8));
    }
}
} // namespace absview_test
