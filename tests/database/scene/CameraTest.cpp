// Cameras of named views: unique names for view copies, the parameters taken
// from a view, cameras following the views' perspective mode, the glyph's
// size and parts, and the DWG link to the view.

#include "../audit/NewDatabaseFixture.h"
#include "../RecordingDraw.h"
#include "SceneDwgFiler.h"

#include <cmath>
#include <string>
#include <vector>

#include "database/registry/WzDbClassTable.h"
#include "database/scene/WzDbCamera.h"
#include "database/scene/WzDbCameraImpl.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "database/symboltables/WzDbViewTableRecord.h"
#include "tests/support/WzTestSupport.h"

namespace camera_test
{
using wztest::narrow;

// The layer cameras are put on. It must be absent from a new database and appear with the first
// camera.
const char16_t* const kLayer = u"*temporary_system_cameras_layer";

// A viewport two pixels to the unit whose own camera is far away.
class DenseViewport : public draw_test::TestViewport
{
public:
    // The scale is the same at every point, so a glyph radius of 10 pixels must come out as 10 / 2
    // = 5 units.
    void pixelsPerUnit(const WzGePoint3d&, WzGePoint2d& pixels, bool) const override { pixels = WzGePoint2d(2.0, 2.0); }
    WzGePoint3d cameraPosition() const override { return WzGePoint3d(1e6, 1e6, 1e6); }
};
using GlyphDraw = draw_test::ViewportDrawOf<draw_test::RecordingTraits, draw_test::RecordingViewportGeometry, DenseViewport>;

class CameraTest : public NewDatabaseFixture
{
protected:
    WzSmartPtr<WzDbSymbolTable> views(int mode = WzDb::kForWrite)
    {
        return checkedCast<WzDbSymbolTable>(m_pDb->viewTableId().openOrThrow(WzDb::OpenMode(mode)).get());
    }
    // Name and perspective mode are set before the record joins the table, so a view asked for in
    // perspective is already so when it is added.
    WzDbObjectId addView(const char16_t* name, bool perspective = false)
    {
        const WzSmartPtr<WzDbViewTableRecord> p =
            checkedCast<WzDbViewTableRecord>(wzDbClassDesc(WzDbClass::AcDbViewTableRecord)->createObject().get());
        p->setName(WzString(name));
        p->setPerspectiveEnabled(perspective);
        return views()->add(p.get());
    }
    WzSmartPtr<WzDbViewTableRecord> view(const WzDbObjectId& id, int mode = WzDb::kForRead)
    {
        return checkedCast<WzDbViewTableRecord>(id.openOrThrow(WzDb::OpenMode(mode)).get());
    }
    bool hasLayer(const char16_t* name)
    {
        return checkedCast<WzDbSymbolTable>(m_pDb->layerTableId().openOrThrow(WzDb::kForRead).get())->has(WzString(name));
    }
    // The cast is unchecked. It holds because the argument is a camera, whose implementation
    // object is a WzDbCameraImpl. The tests use it to set and read fields directly, past the
    // camera's own methods.
    static WzDbCameraImpl* rec(const WzDbCamera* p) { return static_cast<WzDbCameraImpl*>(WzDbObjectImpl::getImpl(p)); }
};

TEST_F(CameraTest, CopiesOfAViewGetTheNextFreeNumber)
{
    // '#' stands for the name of the record added, one per case.
    struct Case
    {
        const char* name;
        std::vector<std::u16string> present;
        // A view that is added and then erased before the copy is made. An empty string means the
        // case has none.
        std::u16string erased;
        std::u16string added;
    } cases[] = {
        {"free name", {u"Other", u"Copy of Other"}, u"", u"#"},
        {"copy of", {u"#"}, u"", u"Copy of #"},
        {"first number", {u"#", u"Copy of #"}, u"", u"Copy (1) of #"},
        {"past the highest", {u"#", u"Copy of #", u"Copy (1) of #", u"Copy (4) of #"}, u"", u"Copy (5) of #"},
        {"letter case counts", {u"#", u"Copy of #", u"copy (9) of #", u"Copy (9) of #x"}, u"", u"Copy (1) of #"},
        {"erased copies do not count", {u"#", u"Copy of #", u"Copy (2) of #"}, u"Copy (7) of #", u"Copy (3) of #"},
        {"no digits count as 0", {u"#", u"Copy of #", u"Copy (x) of #"}, u"", u"Copy (1) of #"},
        {"numbers saturate", {u"#", u"Copy of #", u"Copy (99999999999999999999) of #"}, u"", u"Copy (2147483647) of #"},
    };
    // Numbers the cases so that each gets its own base name, Fa, Fb and so on. The views of
    // earlier cases stay in the same table, and a shared name would change the number the next
    // case expects.
    int n = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::u16string base = u"F" + std::u16string(1, char16_t(u'a' + n++));
        // Puts the case's base name in place of each '#'. In the fourth case "Copy (4) of #"
        // becomes "Copy (4) of Fd". The loop ends only because the base name holds no '#' itself.
        auto named = [&](std::u16string t) {
            for (std::size_t at; (at = t.find(u'#')) != std::u16string::npos;) t.replace(at, 1, base);
            return t;
        };
        // Skips the two names without a '#', which would otherwise be added as they stand, and
        // leaves them to the branch below.
        for (const std::u16string& name : c.present)
            if (name != u"Other" && name != u"Copy of Other") addView(named(name).c_str());
        // The counter was already raised when the base name was built, so 1 means the first case.
        // Its names carry no '#' and are added here unchanged.
        if (n == 1)
            for (const std::u16string& name : c.present) addView(name.c_str());
        if (!c.erased.empty()) view(addView(named(c.erased).c_str()), WzDb::kForWrite)->erase(true);
        const WzSmartPtr<WzDbViewTableRecord> p =
            checkedCast<WzDbViewTableRecord>(wzDbClassDesc(WzDbClass::AcDbViewTableRecord)->createObject().get());
        p->setName(WzString(base.c_str()));
        // The call may rename the record it is given, which is why the name is read back from the
        // record afterwards. The new number follows the highest live one and does not fill gaps:
        // with plain, 1 and 4 present it is 5, not 2. A number too large for an int is held at
        // 2147483647 and not raised further.
        const WzDbObjectId id = addViewWithUniqueName(views().get(), p.get());
        EXPECT_FALSE(id.isNull());
        EXPECT_EQ(narrow(p->getName()), narrow(WzString(named(c.added).c_str())));
    }
}

TEST_F(CameraTest, PerspectiveViewsGetACameraAndLoseIt)
{
    EXPECT_FALSE(hasLayer(kLayer));
    const WzDbObjectId plain = addView(u"PLAN");
    const WzDbObjectId id = addView(u"EYE", true);
    {
        // The block lets the writable view go before the view and its camera are opened again for
        // reading.
        const auto p = view(id, WzDb::kForWrite);
        p->setTarget(WzGePoint3d(1.0, 2.0, 3.0));
        p->setViewDirection(WzGeVector3d(0.0, -20.0, 5.0));
        p->setLensLength(50.0);
    }
    EXPECT_TRUE(view(plain)->cameraId().isNull());
    // No sync has been called in this test so far: adding the perspective view and changing it
    // were enough to give it a camera.
    const WzDbObjectId cameraId = view(id)->cameraId();
    ASSERT_FALSE(cameraId.isNull());
    EXPECT_TRUE(hasLayer(kLayer));
    {
        const WzDbCameraPtr pCamera = checkedCast<WzDbCamera>(cameraId.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(pCamera->viewId(), id);
        EXPECT_EQ(narrow(pCamera->layerName()), narrow(WzString(kLayer)));
        EXPECT_TRUE(pCamera->target().isEqualTo(WzGePoint3d(1.0, 2.0, 3.0)));
        // The view direction runs from the target to the eye, so the position is their sum: (1 +
        // 0, 2 - 20, 3 + 5) = (1, -18, 8).
        EXPECT_TRUE(pCamera->position().isEqualTo(WzGePoint3d(1.0, -18.0, 8.0)));
        // The fields of view are full angles in radians, twice the half angle. Here atan(0.35) is
        // about 0.33667, which gives the 0.67335 checked below.
        EXPECT_NEAR(pCamera->horizontalFieldOfView(), 2.0 * std::atan(0.35), 1e-12);
        EXPECT_NEAR(pCamera->verticalFieldOfView(), 2.0 * std::atan(0.24), 1e-12);
        EXPECT_NEAR(2.0 * std::atan(0.35), 0.67335, 1e-5);
    }
    // Syncing again keeps the one camera.
    syncViewCameras(m_pDb.get());
    EXPECT_EQ(view(id)->cameraId(), cameraId);
    // Out of perspective: the camera goes and the view forgets it.
    view(id, WzDb::kForWrite)->setPerspectiveEnabled(false);
    EXPECT_TRUE(view(id)->cameraId().isNull());
    // The id kept from before still answers after the camera has gone, and reports it as erased.
    EXPECT_TRUE(cameraId.isErased());

    const WzDbCameraPtr fresh = WzDbCamera::createObject();
    // A camera made on its own, with no view to take parameters from, reports these fixed starting
    // values.
    EXPECT_DOUBLE_EQ(fresh->horizontalFieldOfView(), 40.0);
    EXPECT_DOUBLE_EQ(fresh->verticalFieldOfView(), 30.0);
}

TEST_F(CameraTest, TheGlyphKeepsItsScreenSizeAndShowsTheFrustumWhenHighlighted)
{
    // The values fit 3 + size * 15 / 100 in whole numbers: 50 gives 750 / 100 = 7 and so 10
    // pixels, 100 gives 15 and so 18.
    EXPECT_DOUBLE_EQ(cameraGlyphPixels(0), 3.0);
    EXPECT_DOUBLE_EQ(cameraGlyphPixels(50), 10.0);
    EXPECT_DOUBLE_EQ(cameraGlyphPixels(100), 18.0);
    EXPECT_DOUBLE_EQ(cameraGlyphPixels(7), 4.0);  // 105 / 100 rounds down

    const WzDbCameraPtr p = WzDbCamera::createObject();
    WzDbCameraImpl* r = rec(p.get());
    // The camera sits at the origin and looks 10 units along y, so every point of the target
    // rectangle has y = 10, which the width check below relies on.
    r->m_position = WzGePoint3d(0.0, 0.0, 0.0);
    r->m_targetLocation = WzGePoint3d(0.0, 10.0, 0.0);
    r->m_horizontalFieldOfView = 0.6;
    r->m_verticalFieldOfView = 0.4;
    // Not in a database: the frustum is drawn too.
    GlyphDraw draw;
    // The camera is in no database, so the drawing context names the one whose CAMERADISPLAY
    // applies.
    draw.ctx.pDb = m_pDb.get();
    m_pDb->setCAMERADISPLAY(true);
    p->viewportDraw(&draw);
    int circles = 0, lines = 0;
    for (const auto& prim : draw.geometry_.prims)
    {
        if (prim.kind == "circle")
        {
            ++circles;
            // Ten pixels at two pixels to the unit.
            EXPECT_NEAR(prim.radius, 5.0, 1e-12);
        }
        // The comparison adds 1 for a polyline and 0 for anything else.
        lines += prim.kind == "polyline";
    }
    EXPECT_EQ(circles, 2);
    // 38 glyph edges, the axis, the target rectangle and four side edges.
    EXPECT_EQ(lines, 38 + 1 + 4 + 4);
    // The target rectangle spans tan(0.3) and tan(0.2) of the distance.
    double widest = 0.0;
    // Only points in the target plane, y = 10, are measured, which keeps the axis start and other
    // points near the origin out. The largest distance from the axis is half the rectangle's
    // width: 10 * tan(0.6 / 2), about 3.093.
    for (const auto& prim : draw.geometry_.prims)
        if (prim.kind == "polyline")
            for (const WzGePoint3d& q : prim.points)
                if (std::fabs(q.y - 10.0) < 1e-9) widest = std::max(widest, std::fabs(q.x));
    EXPECT_NEAR(widest, 10.0 * std::tan(0.3), 1e-9);

    // CAMERADISPLAY 0 draws nothing; nor does a camera at its target.
    m_pDb->setCAMERADISPLAY(false);
    // A new draw object starts with an empty list, so the primitives of the first drawing are not
    // counted again.
    GlyphDraw hidden;
    hidden.ctx.pDb = m_pDb.get();
    p->viewportDraw(&hidden);
    EXPECT_TRUE(hidden.geometry_.prims.empty());
    m_pDb->setCAMERADISPLAY(true);
    // With target and position equal there is no viewing direction to place the glyph or the
    // frustum by.
    r->m_targetLocation = r->m_position;
    GlyphDraw still;
    still.ctx.pDb = m_pDb.get();
    p->viewportDraw(&still);
    EXPECT_TRUE(still.geometry_.prims.empty());
}
} // namespace camera_test

namespace camera_test
{
// Real drawings: their named views are not in perspective and get no camera
// at set-up; a view switched into perspective gets one on the hidden layer,
// which goes again when the view is switched back.
class CameraDrawingsTest : public NewDatabaseFixture
{
protected:
    // These helpers take the database or the view id from the caller, because the test works on
    // drawings it reads itself and not on the fixture's own database.
    static WzDbObjectId viewNamed(WzDbDatabase* pDb, const char16_t* name)
    {
        const auto pViews = checkedCast<WzDbSymbolTable>(pDb->viewTableId().openOrThrow(WzDb::kForRead).get());
        return pViews->getAt(WzString(name));
    }
    static WzDbObjectId cameraOf(const WzDbObjectId& viewId)
    {
        return checkedCast<WzDbViewTableRecord>(viewId.openOrThrow(WzDb::kForRead).get())->cameraId();
    }
};

TEST_F(CameraDrawingsTest, NamedViewsGetCamerasOnlyInPerspective)
{
    const WzDbDatabasePtr pLive = read(testdata() + "/drawings/2018/LiveSection1.dwg");
    ASSERT_TRUE(pLive);
    syncViewCameras(pLive.get());
    for (const char16_t* name : {u"view", u"view1"})
    {
        SCOPED_TRACE(narrow(WzString(name)));
        const WzDbObjectId id = viewNamed(pLive.get(), name);
        // Stops here if the view is missing, since cameraOf would have to open a null id.
        ASSERT_FALSE(id.isNull());
        EXPECT_TRUE(cameraOf(id).isNull());
    }

    const WzDbDatabasePtr pDb = read(testdata() + "/drawings/example_2000.dwg");
    ASSERT_TRUE(pDb);
    syncViewCameras(pDb.get());
    const WzDbObjectId test = viewNamed(pDb.get(), u"TEST");
    ASSERT_FALSE(test.isNull());
    EXPECT_TRUE(cameraOf(test).isNull());
    // The writable view is a temporary that goes at the end of this statement, before cameraOf
    // opens the same view for reading.
    checkedCast<WzDbViewTableRecord>(test.openOrThrow(WzDb::kForWrite).get())->setPerspectiveEnabled(true);
    const WzDbObjectId cameraId = cameraOf(test);
    ASSERT_FALSE(cameraId.isNull());
    {
        const WzDbCameraPtr pCamera = checkedCast<WzDbCamera>(cameraId.openOrThrow(WzDb::kForRead).get());
        EXPECT_EQ(narrow(pCamera->layerName()), narrow(WzString(kLayer)));
        // The camera becomes an entity in the model space of the drawing that holds the view.
        EXPECT_EQ(pCamera->ownerId(), pDb->modelSpaceBlockId());
    }
    checkedCast<WzDbViewTableRecord>(test.openOrThrow(WzDb::kForWrite).get())->setPerspectiveEnabled(false);
    EXPECT_TRUE(cameraOf(test).isNull());
    EXPECT_TRUE(cameraId.isErased());
}
// What each filer kind carries of a camera: a copy the whole record of its
// view, a file, an id translation and a write-block clone the link to the
// view (the view already naming another camera, the one read works on a copy
// of the view), the other kinds nothing.
TEST_F(CameraTest, CameraFieldsThroughEveryFilerKind)
{
    const WzDbObjectId id = addView(u"EYE", true);
    view(id, WzDb::kForWrite)->setTarget(WzGePoint3d(1.0, 2.0, 3.0));
    const WzDbObjectId cameraId = view(id)->cameraId();
    ASSERT_FALSE(cameraId.isNull());
    enum Carries
    {
        kNothing,
        kLink,
        kView,
        // Undo and page records: the camera as held, its link taken back
        // without being settled with the view again.
        kHeld,
    };
    struct Case
    {
        WzDbFiler::Kind kind;
        Carries carries;
    };
    const Case cases[] = {
        {WzDbFiler::FileFiler, kLink},          {WzDbFiler::IdTranslationFiler, kLink},
        {WzDbFiler::WblockCloneFiler, kLink},   {WzDbFiler::CopyFiler, kView},
        {WzDbFiler::UndoFiler, kHeld},          {WzDbFiler::IdFiler, kNothing},
        {WzDbFiler::PageFiler, kHeld},          {WzDbFiler::DeepCloneFiler, kNothing},
        {WzDbFiler::PurgeFiler, kNothing},
    };
    // Each of the nine filer kinds is run at each of the four versions, 36 rounds in all, and what
    // a kind carries must not depend on the version.
    for (int version : {21, 23, 27, 33})
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "kind " << int(c.kind) << " version " << version);
            WzUInt8Array bytes;
            {
                const WzDbCameraPtr pFrom = checkedCast<WzDbCamera>(cameraId.openOrThrow(WzDb::kForRead).get());
                SceneDwgFiler w(version, 0, m_pDb.get());
                // The kind must be set before the fields are written, because the camera chooses
                // by it what to write. The reader below needs the same kind, or it would expect a
                // different layout.
                w.m_kind = c.kind;
                w.openWrite(bytes);
                pFrom->writeDwgFields(&w);
                w.closeWrite();
            }
            const WzDbCameraPtr pTo = WzDbCamera::createObject();
            m_pDb->addObject(pTo.get());
            SceneDwgFiler r(version, 0, m_pDb.get());
            r.m_kind = c.kind;
            r.openRead(bytes);
            // Starts as a failure code, so the check for eOk passes only if the read really
            // returned it.
            WzResult result = eNotImplemented;
            ASSERT_EQ(wztest::thrownCode([&] { result = pTo->readDwgFields(&r); }), 0);
            ASSERT_EQ(result, eOk);
            // Fewer than 8 bits left means that at most the padding of the last byte is unread:
            // reading took exactly what writing put out.
            EXPECT_LT(r.bitsLeft(), 8u);
            const WzDbCameraImpl* b = rec(pTo.get());
            // The condition covers both kinds, as || binds tighter than ?:. A copy filer carries
            // the view's record but not its id, so there the id stays null, as it does for kinds
            // that carry nothing.
            EXPECT_EQ(b->m_viewId, c.carries == kLink || c.carries == kHeld ? id : WzDbObjectId());
            // The view already names the original camera, so a linked read holds a private copy of
            // the view here. The held kinds restore the id alone.
            EXPECT_EQ(b->m_pendingView != nullptr, c.carries == kLink);
            EXPECT_EQ((b->m_cameraFlags & WzDbCameraImpl::kWblockCloned) != 0, c.kind == WzDbFiler::WblockCloneFiler);
            if (c.carries == kView)
            {
                // Only the size is checked: the view's whole record makes the data longer than 40
                // bytes.
                EXPECT_GT(bytes.length(), 40u);
            }
            if (c.carries == kHeld)
            {
                const WzDbCameraPtr pFrom = checkedCast<WzDbCamera>(cameraId.openOrThrow(WzDb::kForRead).get());
                // The coordinates are compared exactly, with no tolerance, because a held record
                // must give back the same doubles.
                for (const auto& [to, from] : {std::pair{pTo->target(), pFrom->target()},
                                               std::pair{pTo->position(), pFrom->position()}})
                {
                    EXPECT_EQ(to.x, from.x);
                    EXPECT_EQ(to.y, from.y);
                    EXPECT_EQ(to.z, from.z);
                }
                EXPECT_EQ(pTo->horizontalFieldOfView(), pFrom->horizontalFieldOfView());
                // The copy must not take the view with it when it goes.
                rec(pTo.get())->m_viewId = WzDbObjectId();
            }
            // Whatever was read into the second camera, the view must go on naming its first one.
            EXPECT_EQ(view(id)->cameraId(), cameraId);
            pTo->erase();
        }
}

// A write-block clone's record that ends before the camera's link (the
// entity's fields alone) still marks the camera as cloned, as the whole
// record does, and the read fails.
TEST_F(CameraTest, AWblockCloneRecordCutBeforeTheLinkStillMarksTheCamera)
{
    const WzDbCameraPtr pFrom = WzDbCamera::createObject();
    m_pDb->addObject(pFrom.get());
    WzUInt8Array bytes;
    SceneDwgFiler w(33, 0, m_pDb.get());
    w.m_kind = WzDbFiler::WblockCloneFiler;
    w.openWrite(bytes);
    // The qualified call passes over the camera's own override, so the record holds the entity's
    // fields and nothing after them.
    pFrom->WzDbEntity::writeDwgFields(&w);
    w.closeWrite();
    const WzDbCameraPtr pTo = WzDbCamera::createObject();
    m_pDb->addObject(pTo.get());
    SceneDwgFiler r(33, 0, m_pDb.get());
    r.m_kind = WzDbFiler::WblockCloneFiler;
    r.openRead(bytes);
    WzResult result = eOk;
    const WzResult thrown = wztest::thrownCode([&] { result = pTo->readDwgFields(&r); });
    // A failure may come as a thrown code or as a returned result, and either one counts.
    EXPECT_NE(thrown != eOk ? thrown : result, eOk);
    // The mark must be set although the read failed, so it cannot wait until the link has been
    // read.
    EXPECT_NE(rec(pTo.get())->m_cameraFlags & WzDbCameraImpl::kWblockCloned, 0);
}

// An undo or page record of a camera with a private view, cut at any byte,
// is refused and leaves the camera's own state as it was; a non-finite
// parameter is never taken (this stream reads one as 0).
TEST_F(CameraTest, DamagedHeldRecordsAreRefused)
{
    const WzDbCameraPtr pFrom = WzDbCamera::createObject();
    m_pDb->addObject(pFrom.get());
    rec(pFrom.get())->m_position = WzGePoint3d(1.0, -2.0, 3.5);
    rec(pFrom.get())->m_lensLength = 35.0;
    // The view is put straight into the field and added to no table, so the camera's record is the
    // only way it can reach the other camera.
    rec(pFrom.get())->m_pendingView =
        checkedCast<WzDbViewTableRecord>(wzDbClassDesc(WzDbClass::AcDbViewTableRecord)->createObject().get());
    rec(pFrom.get())->m_pendingView->setName(WzString(u"PRIVATE"));
    const auto held = [&](WzDbFiler::Kind kind) {
        WzUInt8Array bytes;
        SceneDwgFiler w(33, 0, m_pDb.get());
        w.m_kind = kind;
        w.openWrite(bytes);
        pFrom->writeDwgFields(&w);
        w.closeWrite();
        return bytes;
    };
    // Folds both ways of failing into one code: a thrown one comes first, otherwise the returned
    // result stands.
    const auto read = [&](WzDbCamera* pTo, const WzUInt8Array& bytes, WzDbFiler::Kind kind) {
        SceneDwgFiler r(33, 0, m_pDb.get());
        r.m_kind = kind;
        r.openRead(bytes);
        WzResult result = eOk;
        const WzResult thrown = wztest::thrownCode([&] { result = pTo->readDwgFields(&r); });
        return thrown != eOk ? thrown : result;
    };
    for (WzDbFiler::Kind kind : {WzDbFiler::UndoFiler, WzDbFiler::PageFiler})
    {
        SCOPED_TRACE(int(kind));
        const WzUInt8Array bytes = held(kind);
        {
            const WzDbCameraPtr pTo = WzDbCamera::createObject();
            m_pDb->addObject(pTo.get());
            // The whole record must read well first. Otherwise the failures below would not show
            // that the cut caused them.
            ASSERT_EQ(read(pTo.get(), bytes, kind), eOk);
            EXPECT_EQ(rec(pTo.get())->m_lensLength, 35.0);
            ASSERT_NE(rec(pTo.get())->m_pendingView, nullptr);
            EXPECT_EQ(rec(pTo.get())->m_pendingView->getName(), WzString(u"PRIVATE"));
            pTo->erase();
        }
        // Tries each length from 0 up to two bytes short: for a record of 100 bytes the cuts run
        // from 0 to 98. Adding 1 on the left keeps the unsigned length from wrapping if it were 0.
        for (WzUInt8Array::size_type cut = 0; cut + 1 < bytes.length(); ++cut)
        {
            WzUInt8Array shorter;
            for (WzUInt8Array::size_type i = 0; i < cut; ++i) shorter.append(bytes[i]);
            // Each cut gets a new camera, so nothing left by an earlier read can hide a change.
            const WzDbCameraPtr pTo = WzDbCamera::createObject();
            m_pDb->addObject(pTo.get());
            EXPECT_NE(read(pTo.get(), shorter, kind), eOk) << cut;
            // 50 is the new camera's own starting value and 35 the one in the record, so 50 shows
            // that nothing was taken before the read was refused. The same goes for the private
            // view, which must still be null.
            EXPECT_EQ(rec(pTo.get())->m_lensLength, 50.0) << cut;
            EXPECT_EQ(rec(pTo.get())->m_pendingView, nullptr) << cut;
            pTo->erase();
        }
    }
    rec(pFrom.get())->m_lensLength = std::nan("");
    const WzUInt8Array bad = held(WzDbFiler::UndoFiler);
    const WzDbCameraPtr pTo = WzDbCamera::createObject();
    m_pDb->addObject(pTo.get());
    // The result is left unchecked on purpose: refusing the record and reading another number in
    // its place are both accepted, as long as the stored length is finite.
    read(pTo.get(), bad, WzDbFiler::UndoFiler);
    EXPECT_TRUE(std::isfinite(rec(pTo.get())->m_lensLength));
    pTo->erase();
    rec(pFrom.get())->m_pendingView = nullptr;
    pFrom->erase();
}
} // namespace camera_test
