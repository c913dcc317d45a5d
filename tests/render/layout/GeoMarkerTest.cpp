// The geographic marker of model layouts: shown in every view while the
// drawing has geographic data and GEOMARKERVISIBILITY is on, following the
// views the helper gains and loses, gone from every view when either goes
// and when the helper goes. A stand-in object under the geographic data key
// plays the geographic data. The pin: bound on its first draw to a stand-in
// geographic data object, drawn at its design point sized by the view, moved
// when the data changes, let go when the data leaves memory; data of another
// class leaves it unbound, said once; a geo-located drawing binds it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "database/objectmodel/WzObjectWithImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbGeoData.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsModelReactor.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/geo/WzDbGeoDataMarker.h"
#include "render/layout/WzDbLayoutViews.h"
#include "render/layout/WzGsLayoutHelperImpl.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiViewport.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
namespace
{
// Transient drawables a view holds (the marker is the only one here).
int gmTransientCount(WzGsView* pView)
{
    int n = 0;
    for (const DrawableHolder& h : dynamic_cast<WzGsViewImpl*>(pView)->drawablesForPass())
        if (h.transientDrawable) ++n;
    return n;
}
// Counts the model's modified notices about one drawable.
class GmModifiedCounter : public WzGsModelReactor
{
public:
    explicit GmModifiedCounter(const WzGiDrawable* p) : watched(p) {}
    bool onModified(WzGsModel*, WzGiDrawable* d, WzGiDrawable*) override
    {
        if (d == watched) ++count;
        return true;
    }
    using WzGsModelReactor::onModified;
    const WzGiDrawable* watched;
    int count = 0;
};

// The geographic data class is not built yet: this stand-in gives it a body
// with a design point.
class StandInGeoData : public WzDbGeoData
{
public:
    explicit StandInGeoData(WzDbGeoDataImpl* p) noexcept : WzDbGeoData(p) {}
    void setDesignPoint(const WzGePoint3d& point)
    {
        requireWriteOpen();
        static_cast<WzDbGeoDataImpl*>(m_pImpl)->m_designPoint = point;
    }
};

// One mesh or polyline as drawn, in world coordinates, with its colour.
struct PinPart
{
    std::string kind;
    std::uint32_t rows = 0, columns = 0;
    std::vector<WzGePoint3d> points;
    std::uint32_t color = 0;
    std::uint32_t drawFlags = 0;
};

class PinTraits : public WzGiDummySubEntityTraits
{
public:
    void setTrueColor(const WzCmEntityColor& c) override { color = c; }
    WzCmEntityColor trueColor() const override { return color; }
    void setDrawFlags(std::uint32_t f) override { flags = f; }
    std::uint32_t drawFlags() const override { return flags; }
    WzCmEntityColor color;
    std::uint32_t flags = 0x1;
};

class PinGeometry : public WzGiDummyViewportGeometry
{
public:
    void pushModelTransform(const WzGeMatrix3d& m) override { stack.push_back(stack.empty() ? m : stack.back() * m); }
    void popModelTransform() override { stack.pop_back(); }
    void polyline(std::uint32_t n, const WzGePoint3d* p, const WzGeVector3d*, std::int64_t) override { add("polyline", 1, n, p); }
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* p, const WzGiEdgeData*, const WzGiFaceData*,
              const WzGiVertexData*) override
    {
        add("mesh", rows, columns, p);
    }
    void add(const char* kind, std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* p)
    {
        PinPart part{kind, rows, columns, {}, pTraits->color.color(), pTraits->flags};
        const WzGeMatrix3d m = stack.empty() ? WzGeMatrix3d() : stack.back();
        for (std::uint32_t i = 0; i < rows * columns; ++i) part.points.push_back(WzGePoint3d(p[i]).transformBy(m));
        parts.push_back(part);
    }
    std::vector<WzGeMatrix3d> stack;
    std::vector<PinPart> parts;
    const PinTraits* pTraits = nullptr;
};

// A view whose field is a given width and height around its target.
class PinViewport : public WzGiDummyViewport
{
public:
    void viewCorners(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const override
    {
        lowerLeft = WzGePoint2d(-width / 2, -height / 2);
        upperRight = WzGePoint2d(width / 2, height / 2);
    }
    double width = 400.0, height = 300.0;
};

class PinDraw : public WzGiDummyCommonDraw<WzGiViewportDraw>
{
public:
    PinDraw() { geometry_.pTraits = &traits; }
    WzGiRegenType regenType() const override { return regen; }
    WzGiSubEntityTraits& subEntityTraits() const override { return traits; }
    WzGiGeometry* rawGeometry() const override { return &geometry_; }
    WzGiViewportGeometry& geometry() const override { return geometry_; }
    WzGiViewport& viewport() const override { return view; }
    std::uint32_t sequenceNumber() const override { return 0; }
    bool isValidId(std::uint32_t) const override { return false; }
    WzDbObjectId viewportObjectId() const override { return WzDbObjectId(); }
    WzGiContext* context() override { return pContext; }
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    WzGiRegenType regen = kWzGiStandardDisplay;
    WzGiContext* pContext = nullptr;
    mutable WzStaticRxObject<PinTraits> traits;
    mutable WzStaticRxObject<PinGeometry> geometry_;
    mutable WzStaticRxObject<PinViewport> view;
};

// Host services that count the warnings with a result code.
class WarningCounter : public HvHostAppServices
{
public:
    using HvHostAppServices::warning;
    void warning(const void*, WzResult code, WzDbStub*) override { codes.push_back(code); }
    std::vector<WzResult> codes;
};

double lowestZ(const PinPart& p)
{
    double z = p.points.front().z;
    for (const WzGePoint3d& q : p.points) z = std::fmin(z, q.z);
    return z;
}
double highestZ(const PinPart& p)
{
    double z = p.points.front().z;
    for (const WzGePoint3d& q : p.points) z = std::fmax(z, q.z);
    return z;
}
}  // namespace

class GeoMarkerTest : public LayoutHelperTest
{
protected:
    void SetUp() override
    {
        LayoutHelperTest::SetUp();
        m_db = newDatabase();
        ASSERT_TRUE(m_db);
        m_context = newContext(m_db.get());
        m_context->enableGsModel(true);
        addViewportRecord(m_db.get(), u"*Active", 5.0, 5.0, 10.0);
    }
    void TearDown() override
    {
        m_context = nullptr;
        m_db = nullptr;
        LayoutHelperTest::TearDown();
    }
    // The stand-in geographic data under its key in the model block's
    // extension dictionary.
    WzDbObjectId addGeoData()
    {
        const WzDbObjectPtr block = m_db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        block->ensureExtensionDictionary();
        const WzDbObjectPtr dict = block->extensionDictionaryId().openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbXrecord> data = WzDbXrecord::createObject();
        return checkedCast<WzDbDictionary>(dict.get())->setAt(WzString(u"ACAD_GEOGRAPHICDATA"), data.get());
    }
    // A stand-in geographic data object with its design point.
    WzDbObjectId addStandIn(const WzGePoint3d& designPoint)
    {
        const WzDbObjectPtr block = m_db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        block->ensureExtensionDictionary();
        const WzDbObjectPtr dict = block->extensionDictionaryId().openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<StandInGeoData> data = wzCreateObjectWithImpl<StandInGeoData, WzDbGeoDataImpl>();
        data->setDesignPoint(designPoint);
        return checkedCast<WzDbDictionary>(dict.get())->setAt(WzString(u"ACAD_GEOGRAPHICDATA"), data.get());
    }
    std::vector<PinPart> draw(WzDbGeoDataMarker& marker, WzGiRegenType regen = kWzGiStandardDisplay)
    {
        PinDraw vd;
        vd.regen = regen;
        vd.pContext = m_context.get();
        marker.viewportDraw(&vd);
        EXPECT_TRUE(vd.geometry_.stack.empty());
        // The draw flag is set for the pin and given back afterwards.
        EXPECT_EQ(vd.traits.flags, 0x1u);
        return vd.geometry_.parts;
    }
    void removeGeoData()
    {
        const WzDbObjectPtr block = m_db->modelSpaceBlockId().openOrThrow(WzDb::kForRead);
        const WzDbObjectPtr dict = block->extensionDictionaryId().openOrThrow(WzDb::kForWrite);
        const WzDbObjectId id = checkedCast<WzDbDictionary>(dict.get())->removeByKey(WzString(u"ACAD_GEOGRAPHICDATA"));
        id.openOrThrow(WzDb::kForWrite)->erase(true);
    }
    // How many of the helper's views hold the marker; -1 when some do and
    // some do not.
    static int shownIn(WzGsLayoutHelper* pHelper)
    {
        int in = 0;
        for (std::uint32_t i = 0; i < pHelper->numViews(); ++i) in += gmTransientCount(pHelper->viewAt(i));
        return in;
    }
    WzDbDatabasePtr m_db;
    WzGiContextForDbDatabasePtr m_context;
};

TEST_F(GeoMarkerTest, LookupOfTheGeographicData)
{
    WzDbObjectId id;
    EXPECT_EQ(geoDataObjectId(nullptr, id), eNoDatabase);
    // No extension dictionary on the model block yet.
    EXPECT_EQ(geoDataObjectId(m_db.get(), id), eKeyNotFound);
    EXPECT_TRUE(id.isNull());
    const WzDbObjectId data = addGeoData();
    EXPECT_EQ(geoDataObjectId(m_db.get(), id), eOk);
    EXPECT_EQ(id, data);
    removeGeoData();
    // The dictionary stays, the entry is gone.
    EXPECT_EQ(geoDataObjectId(m_db.get(), id), eKeyNotFound);
    EXPECT_TRUE(id.isNull());
}

TEST_F(GeoMarkerTest, ShownWhileGeographicDataAndVisibilityAreOn)
{
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    auto* model = dynamic_cast<WzGsModelLayoutHelper*>(helper.get());
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(helper->numViews(), 2u);
    struct Step
    {
        const char* what;
        int geoData;  // 1 add, -1 remove, 0 leave
        std::int16_t visibility;
        int views;  // views holding the marker after the update
    };
    const Step steps[] = {
        {"no geographic data", 0, 1, 0},
        {"geographic data appears", 1, 1, 2},
        {"a second update keeps it once per view", 0, 1, 2},
        {"visibility off", 0, 0, 0},
        {"visibility on again", 0, 1, 2},
        {"geographic data removed", -1, 1, 0},
        {"geographic data back, visibility off", 1, 0, 0},
    };
    for (const Step& s : steps)
    {
        SCOPED_TRACE(s.what);
        if (s.geoData > 0) addGeoData();
        if (s.geoData < 0) removeGeoData();
        m_db->setGEOMARKERVISIBILITY(s.visibility);
        helper->update();
        EXPECT_EQ(shownIn(helper.get()), s.views);
        EXPECT_EQ(modelHelperGeoMarker(model) != nullptr, s.views > 0);
        if (const WzDbGeoDataMarker* marker = modelHelperGeoMarker(model))
        {
            EXPECT_EQ(marker->viewCount(), std::size_t(s.views));
        }
    }
}

TEST_F(GeoMarkerTest, FollowsTheViewsOfTheHelperAndLeavesWithIt)
{
    addGeoData();
    m_db->setGEOMARKERVISIBILITY(1);
    const WzGsDevicePtr device = newDevice(m_context.get());
    WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    helper->update();
    ASSERT_EQ(shownIn(helper.get()), 2);
    // A view added or inserted later gets the marker; erased ones lose it.
    const WzSmartPtr<WzGsView> added = helper->createView();
    helper->addView(added.get());
    EXPECT_EQ(gmTransientCount(added.get()), 1);
    const WzSmartPtr<WzGsView> inserted = helper->createView();
    helper->insertView(0, inserted.get());
    EXPECT_EQ(gmTransientCount(inserted.get()), 1);
    EXPECT_EQ(shownIn(helper.get()), 4);
    EXPECT_TRUE(helper->eraseView(added.get()));
    EXPECT_EQ(gmTransientCount(added.get()), 0);
    EXPECT_TRUE(helper->eraseViewAt(0));
    EXPECT_EQ(gmTransientCount(inserted.get()), 0);
    EXPECT_FALSE(helper->eraseViewAt(99));
    EXPECT_EQ(shownIn(helper.get()), 2);
    // All views at once.
    std::vector<WzSmartPtr<WzGsView>> views;
    for (std::uint32_t i = 0; i < helper->numViews(); ++i) views.emplace_back(helper->viewAt(i));
    helper->eraseAllViews();
    for (const auto& v : views) EXPECT_EQ(gmTransientCount(v.get()), 0);
    // Views given back, the next update shows it again; releasing the
    // helper takes it out of every view.
    for (const auto& v : views) helper->addView(v.get());
    helper->update();
    EXPECT_EQ(shownIn(helper.get()), int(views.size()));
    helper = nullptr;
    for (const auto& v : views) EXPECT_EQ(gmTransientCount(v.get()), 0);
}

TEST_F(GeoMarkerTest, DensitiesFollowTheZoomAndTellTheModelOnce)
{
    // Vectorizing views draw through the model, so the marker gets its node.
    gstest::GsRecordingModule::s_vectorViews = true;
    WzStaticRxObject<WzDbGeoDataMarker> marker;
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    helper->onSize(WzGsDCRect{{0, 300}, {400, 0}});
    auto* v0 = dynamic_cast<WzGsViewImpl*>(helper->viewAt(0));
    auto* v1 = dynamic_cast<WzGsViewImpl*>(helper->viewAt(1));
    ASSERT_TRUE(v0 && v1);
    auto* model = dynamic_cast<WzGsBaseModel*>(helper->gsModel());
    ASSERT_NE(model, nullptr);
    GmModifiedCounter counter(&marker);
    model->addModelReactor(&counter);
    marker.addView(v0, model);
    marker.addView(v1, model);
    marker.addView(v1, model);
    EXPECT_EQ(marker.viewCount(), 2u);
    EXPECT_EQ(gmTransientCount(v1), 1);
    // Removing a view it is not in changes nothing.
    const WzSmartPtr<WzGsView> stranger = helper->createView();
    marker.removeView(stranger.get());
    EXPECT_EQ(marker.viewCount(), 2u);
    // No node yet: nothing is told.
    for (WzGsViewImpl* v : {v0, v1}) v->zoom(2.0);
    marker.updatePixelDensities();
    EXPECT_EQ(counter.count, 0);
    helper->update();
    ASSERT_NE(marker.gsNode(), nullptr);
    // Both views zoomed: the model hears once; unchanged views tell nothing.
    for (WzGsViewImpl* v : {v0, v1}) v->zoom(2.0);
    marker.updatePixelDensities();
    EXPECT_EQ(counter.count, 1);
    marker.updatePixelDensities();
    EXPECT_EQ(counter.count, 1);
    // One view zoomed.
    v1->zoom(0.5);
    marker.updatePixelDensities();
    EXPECT_EQ(counter.count, 2);
    marker.removeFromAllViews();
    EXPECT_EQ(marker.viewCount(), 0u);
    EXPECT_EQ(gmTransientCount(v0) + gmTransientCount(v1), 0);
    model->removeModelReactor(&counter);
    gstest::GsRecordingModule::s_vectorViews = false;
}
}  // namespace layouttest

namespace layouttest
{
TEST_F(GeoMarkerTest, PinStandsOnTheDesignPointSizedByTheField)
{
    WzStaticRxObject<WzDbGeoDataMarker> marker;
    // No geographic data: nothing drawn, nothing said, still unbound.
    EXPECT_TRUE(draw(marker).empty());
    EXPECT_TRUE(marker.geoDataId().isNull());
    const WzDbObjectId id = addStandIn(WzGePoint3d(100, 200, 0));
    // The wireframe stick and tip: a field of 400 by 300 gives s = 300 / 787.5.
    const double s = 300.0 / 787.5;
    const std::vector<PinPart> wire = draw(marker);
    EXPECT_EQ(marker.geoDataId(), id);
    ASSERT_EQ(wire.size(), 2u);
    EXPECT_EQ(wire[0].kind, "polyline");
    ASSERT_EQ(wire[0].points.size(), 2u);
    EXPECT_TRUE(wire[0].points[0].isEqualTo(WzGePoint3d(100, 200, 0)));
    EXPECT_TRUE(wire[0].points[1].isEqualTo(WzGePoint3d(100, 200, 36)));
    EXPECT_EQ(wire[1].kind, "mesh");
    EXPECT_EQ(wire[1].rows, 13u);
    EXPECT_EQ(wire[1].columns, 2u);
    EXPECT_NEAR(highestZ(wire[1]), 18.9 * s, 1e-9);
    // The tip's ring: radius 9.45 s round the design point, closed.
    EXPECT_NEAR(wire[1].points[0].distanceTo(WzGePoint3d(100, 200, 18.9 * s)), 9.45 * s, 1e-9);
    EXPECT_TRUE(wire[1].points[24].isEqualTo(wire[1].points[0]));
    for (const PinPart& p : wire) EXPECT_EQ(p.color, 0xC2FF0000u);
    for (const PinPart& p : wire) EXPECT_EQ(p.drawFlags, 0x200001u);

    // Shaded: a red head from 47 s to 63 s, grey neck and base down to the tip.
    const std::vector<PinPart> shaded = draw(marker, WzGiRegenType(3) /* a shaded display */);
    ASSERT_EQ(shaded.size(), 3u);
    struct Want
    {
        std::uint32_t rows, columns, color;
        double low, high, radius;
    };
    const Want want[] = {{21, 4, 0xC2FF0000u, 47, 63, 22}, {21, 2, 0xC2C8C8C8u, 41, 47, 5},
                         {21, 3, 0xC2C8C8C8u, 0, 41, 12.5}};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(shaded[i].rows, want[i].rows);
        EXPECT_EQ(shaded[i].columns, want[i].columns);
        EXPECT_EQ(shaded[i].color, want[i].color);
        EXPECT_NEAR(lowestZ(shaded[i]), want[i].low * s, 1e-9);
        EXPECT_NEAR(highestZ(shaded[i]), want[i].high * s, 1e-9);
        double widest = 0.0;
        for (const WzGePoint3d& q : shaded[i].points)
            widest = std::fmax(widest, std::hypot(q.x - 100, q.y - 200));
        EXPECT_NEAR(widest, want[i].radius * s, 1e-9);
    }
    EXPECT_NEAR(lowestZ(shaded[0]), 17.9, 0.01);
    EXPECT_NEAR(highestZ(shaded[0]), 24.0, 0.01);
}

TEST_F(GeoMarkerTest, PinFollowsTheGeographicDataUntilItLeaves)
{
    gstest::GsRecordingModule::s_vectorViews = true;
    const WzDbObjectId id = addStandIn(WzGePoint3d(100, 200, 0));
    {
        WzStaticRxObject<WzDbGeoDataMarker> marker;
        const WzGsDevicePtr device = newDevice(m_context.get());
        const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
        auto* model = dynamic_cast<WzGsBaseModel*>(helper->gsModel());
        ASSERT_NE(model, nullptr);
        GmModifiedCounter counter(&marker);
        model->addModelReactor(&counter);
        marker.addView(helper->viewAt(0), model);
        helper->update();
        ASSERT_NE(marker.gsNode(), nullptr);
        ASSERT_FALSE(draw(marker).empty());
        const int before = counter.count;
        // A changed design point moves the pin on the next draw and tells
        // the model, without the marker being added again.
        {
            const WzSmartPtr<StandInGeoData> data = checkedCast<StandInGeoData>(id.openOrThrow(WzDb::kForWrite).get());
            data->setDesignPoint(WzGePoint3d(-5, 7, 3));
        }
        EXPECT_GT(counter.count, before);
        EXPECT_TRUE(marker.designPoint().isEqualTo(WzGePoint3d(-5, 7, 3)));
        const std::vector<PinPart> moved = draw(marker);
        ASSERT_FALSE(moved.empty());
        EXPECT_TRUE(moved[0].points[0].isEqualTo(WzGePoint3d(-5, 7, 3)));
        // Leaving memory unbinds it; the design point stays, the next draw
        // looks the data up again.
        marker.geoDataGoodbye(id.openOrThrow(WzDb::kForRead).get());
        EXPECT_TRUE(marker.geoDataId().isNull());
        EXPECT_TRUE(marker.designPoint().isEqualTo(WzGePoint3d(-5, 7, 3)));
        draw(marker);
        EXPECT_EQ(marker.geoDataId(), id);
        marker.removeFromAllViews();
        model->removeModelReactor(&counter);
    }
    gstest::GsRecordingModule::s_vectorViews = false;
    // The marker went and took its reactor along: modifying the data again
    // reaches no one.
    const WzSmartPtr<StandInGeoData> data = checkedCast<StandInGeoData>(id.openOrThrow(WzDb::kForWrite).get());
    data->setDesignPoint(WzGePoint3d(1, 1, 1));
}

TEST_F(GeoMarkerTest, GeographicDataOfAnotherClassLeavesItUnboundAndIsSaidOnce)
{
    WzStaticRxObject<WarningCounter> counter;
    m_db->setAppServices(&counter);
    addGeoData();  // an xrecord under the key
    WzStaticRxObject<WzDbGeoDataMarker> marker;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(draw(marker).empty());
    EXPECT_TRUE(marker.geoDataId().isNull());
    EXPECT_EQ(counter.codes, std::vector<WzResult>{eNotThatKindOfClass});
    m_db->setAppServices(&m_services);
}

// The geographic data of a geo-located drawing, DWG and DXF alike, binds the
// pin, which stands on its design point (the origin) and is said nothing of.
TEST_F(GeoMarkerTest, GeoLocatedDrawingsShowThePinOnTheirDesignPoint)
{
    for (const char* path : {"drawings/2010/gh209_1.dwg", "drawings/2010/gh209_1.dxf"})
    {
        SCOPED_TRACE(path);
        const WzDbDatabasePtr db = readDrawing(path);
        ASSERT_TRUE(db);
        EXPECT_EQ(db->getGEOMARKERVISIBILITY(), 1);
        WzDbObjectId id;
        ASSERT_EQ(geoDataObjectId(db.get(), id), eOk);
        EXPECT_EQ(id.ownHandle(), WzDbHandle(4));
        WzStaticRxObject<WarningCounter> counter;
        db->setAppServices(&counter);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        WzStaticRxObject<WzDbGeoDataMarker> marker;
        PinDraw vd;
        vd.pContext = context.get();
        marker.viewportDraw(&vd);
        ASSERT_EQ(vd.geometry_.parts.size(), 2u);
        ASSERT_FALSE(vd.geometry_.parts[0].points.empty());
        EXPECT_TRUE(vd.geometry_.parts[0].points[0].isEqualTo(WzGePoint3d(0, 0, 0)));
        EXPECT_EQ(marker.geoDataId(), id);
        EXPECT_TRUE(counter.codes.empty());
        db->setAppServices(&m_services);
    }
}
}  // namespace layouttest

namespace layouttest
{
// A marker that goes while its geographic data is erased (still in memory,
// and back on undo) must not leave its reactor on the data.
TEST_F(GeoMarkerTest, MarkerGoingAfterItsDataIsErasedTakesItsReactorAlong)
{
    const WzDbObjectId id = addStandIn(WzGePoint3d(100, 200, 0));
    const auto reactors = [&] { return id.openOrThrow(WzDb::kForRead, true)->reactors().length(); };
    // With undo recorded the erased data stays in memory.
    m_db->suspendUndoRecording(false);
    ASSERT_TRUE(m_db->undoFiler(true));
    m_db->startUndoRecord();
    {
        WzStaticRxObject<WzDbGeoDataMarker> marker;
        ASSERT_FALSE(draw(marker).empty());
        ASSERT_EQ(marker.geoDataId(), id);
        EXPECT_EQ(reactors(), 1u);
        ASSERT_EQ(id.openOrThrow(WzDb::kForWrite)->erase(true), eOk);
    }
    EXPECT_EQ(reactors(), 0u);
    m_db->undo();
    ASSERT_FALSE(id.isErased());
    const WzSmartPtr<StandInGeoData> data = checkedCast<StandInGeoData>(id.openOrThrow(WzDb::kForWrite).get());
    data->setDesignPoint(WzGePoint3d(1, 1, 1));
}
}  // namespace layouttest
