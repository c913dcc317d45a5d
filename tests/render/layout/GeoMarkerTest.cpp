// The geographic marker of model layouts: shown in every view while the
// drawing has geographic data and GEOMARKERVISIBILITY is on, following the
// views the helper gains and loses, gone from every view when either goes
// and when the helper goes. A stand-in object under the geographic data key
// plays the geographic data.

#include <gtest/gtest.h>

#include "database/objects/WzDbDictionary.h"
#include "database/objects/WzDbGeoData.h"
#include "database/objects/WzDbXrecord.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsModelReactor.h"
#include "graphics/gs/view/WzGsViewImpl.h"
#include "render/geo/WzDbGeoDataMarker.h"
#include "render/layout/WzDbLayoutViews.h"
#include "render/layout/WzGsLayoutHelperImpl.h"
#include "runtime/WzError.h"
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
