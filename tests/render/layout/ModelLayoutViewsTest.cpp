// Model layouts on a recording device: one view per "*Active" viewport
// record, the lineweight table or scale, plot generation, the shared
// graphics model, active views, view links and what a released helper leaves
// behind.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <string>

#include "database/dbcontext/WzAbstractViewPE.h"
#include "database/dbcontext/WzDbAbstractViewportData.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbLine.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbViewportTableRecord.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "gs/support/GsVectorView.h"
#include "render/layout/WzDbLayoutViews.h"
#include "runtime/host/WzDbHostAppServices.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
using wztest::thrownCode;

namespace
{
// The cast gives null for a view that is not a WzGsViewImpl. OneViewPerActiveRecordInTableOrder
// checks for that; the other tests dereference the result at once and rely on the same recording
// device.
WzGsViewImpl* gsAt(WzGsLayoutHelper* pHelper, std::uint32_t i)
{
    return dynamic_cast<WzGsViewImpl*>(pHelper->viewAt(i));
}

// Counts the reactors of whatever kind on the record, not just those of view links. The exact
// counts expected below therefore rely on a viewport record carrying no reactor of its own.
std::uint32_t recordReactorCount(const WzDbObjectId& id)
{
    // The second argument lets an erased object be opened too, the way the paper tests reopen an
    // erased viewport, so the count does not depend on the record still being in its table.
    const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, true);
    return p->reactors().length();
}

// Asks the record which graphics view presents it, through the viewport data protocol looked up on
// the object. The protocol object is handed the record again because it answers for the object
// passed in. Null means that no view is linked.
WzGsView* recordGsView(const WzDbObjectId& id)
{
    const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead, true);
    return abstractViewportDataOf(p.get())->gsView(p.get());
}
}  // namespace

// Gives each test its own new database in model space and a context bound to it. The tests make
// their devices from that context, and several devices may share it. A new database already holds
// one "*Active" viewport record, so a test that adds one such record gets two views.
class ModelLayoutViewsTest : public LayoutHelperTest
{
protected:
    void SetUp() override
    {
        LayoutHelperTest::SetUp();
        m_db = newDatabase();
        ASSERT_TRUE(m_db);
        // buildActiveLayoutViews() picks the layout of the active space, so with TILEMODE off
        // these tests would get a paper layout helper instead of the model one.
        ASSERT_TRUE(m_db->getTILEMODE());
        m_context = newContext(m_db.get());
    }
    void TearDown() override
    {
        // The context refers to the database, so it goes first; the base fixture, set up before
        // both, is torn down last.
        m_context = nullptr;
        m_db = nullptr;
        LayoutHelperTest::TearDown();
    }
    WzDbDatabasePtr m_db;
    WzGiContextForDbDatabasePtr m_context;
};

TEST_F(ModelLayoutViewsTest, OneViewPerActiveRecordInTableOrder)
{
    // Two spellings of the active name and one other name: the name is matched without regard to
    // case, so the new database's own record plus these two make three, and "Other" gets no view.
    // Several records may share the name, which is how a tiled model layout is stored.
    const WzDbObjectId second = addViewportRecord(m_db.get(), u"*ACTIVE", 40.0, -7.0, 12.0);
    addViewportRecord(m_db.get(), u"Other", 1.0, 1.0, 5.0);
    const WzDbObjectId third = addViewportRecord(m_db.get(), u"*Active", -3.0, 9.0, 80.0);
    const std::vector<WzDbObjectId> records = activeRecords(m_db.get());
    ASSERT_EQ(records.size(), 3u);
    // Index 0 is the record the database came with; the added ones follow in the order of adding.
    // The views below are matched to this list by index, so the order matters as much as the
    // number.
    EXPECT_EQ(records[1], second);
    EXPECT_EQ(records[2], third);

    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    ASSERT_TRUE(helper);
    EXPECT_TRUE(hasProtocol<WzGsModelLayoutHelper>(helper.get()));
    ASSERT_EQ(helper->numViews(), 3u);
    // The helper's count and the device's must agree: a view known to one and not to the other
    // would be drawn without being managed, or the reverse.
    EXPECT_EQ(device->numViews(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        WzGsViewImpl* view = gsAt(helper.get(), i);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(viewportOf(view), records[i]);
        EXPECT_FALSE(view->isViewportBorderVisible());
        // The record's view is the view's: same visible centre and height.
        const WzDbObjectPtr record = records[i].openOrThrow();
        // The expected camera is read through the abstract view protocol rather than from the
        // record's fields, because the record stores a view centre while the graphics view holds a
        // target point.
        const WzAbstractViewPE& pe = *abstractViewOf(record.get());
        const WzGePoint3d t = pe.target(record.get());
        EXPECT_NEAR(view->target().distanceTo(t), 0.0, 1e-9);
        EXPECT_NEAR(view->storedFieldHeight(), pe.fieldHeight(record.get()), 1e-9);
        // Each view draws model space.
        ASSERT_EQ(view->drawables().size(), 1u);
        // One drawable per view, held by id: the model space block. A second entry would draw the
        // model twice.
        EXPECT_EQ(view->drawables()[0].drawableId, m_db->modelSpaceBlockId());
        // Each view is the record's graphics view and its link reactor is attached.
        EXPECT_EQ(recordGsView(records[i]), view);
        EXPECT_EQ(recordReactorCount(records[i]), 1u);
    }
    // The current viewport of the model layout is the first "*Active" record.
    EXPECT_EQ(viewportOf(helper->activeView().get()), records[0]);
}

TEST_F(ModelLayoutViewsTest, LineweightTableScaleAndPlotGeneration)
{
    // Together with the database's own record this makes two "*Active" records, hence two views in
    // the cases that do not plot.
    addViewportRecord(m_db.get(), u"*Active", 5.0, 5.0, 10.0);
    // The entries expected at scale 1. For another scale each is multiplied, has 0.5 added and is
    // cut to a whole number: at 0.55 an entry of 6 becomes 3.3 + 0.5 = 3.8, stored as 3, and an
    // entry of 28 becomes 15.4 + 0.5 = 15.9, stored as 15.
    const std::uint8_t expected[24] = {2, 2, 2, 2, 2, 2, 2, 2, 6, 6, 8, 10, 10, 12, 14, 16, 18, 20, 20, 24, 26, 28, 30, 30};
    // The first three fields are settings made before the build; views and table are what the
    // build must give for them.
    struct Case
    {
        bool lwDisplay;
        double lwScale;
        bool plot;
        std::uint32_t views;
        bool table;
    };
    // The third case shows that plot generation wins over LWDISPLAY: no table although lineweights
    // are displayed, and one view although there are two active records.
    const Case cases[] = {
        {true, 1.0, false, 2, true},
        {false, 1.0, false, 2, false},
        {true, 1.0, true, 1, false},
        {true, 0.55, false, 2, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.lwDisplay) + " " + std::to_string(c.lwScale) + " " + std::to_string(c.plot));
        // Every case sets all three values because the database, the services and the context
        // outlive the round. They are set before the build, since the views are examined without
        // an update() in between.
        m_db->setLWDISPLAY(c.lwDisplay);
        m_services.setLWDISPSCALE(c.lwScale);
        m_context->setPlotGeneration(c.plot);
        const WzGsDevicePtr device = newDevice(m_context.get());
        const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
        ASSERT_EQ(helper->numViews(), c.views);
        for (std::uint32_t i = 0; i < c.views; ++i)
        {
            WzGsViewImpl* view = gsAt(helper.get(), i);
            if (c.table)
            {
                ASSERT_EQ(view->lineweightEnum().size(), 24u);
                for (int k = 0; k < 24; ++k)
                    EXPECT_EQ(view->lineweightEnum()[k], static_cast<std::uint8_t>(std::trunc(c.lwScale * expected[k] + 0.5)));
            }
            else
            {
                // Having no table is a state of two parts: the list is empty and the scale is 0.
                // Checking one alone would miss a scale left over from elsewhere.
                EXPECT_TRUE(view->lineweightEnum().empty());
                EXPECT_EQ(view->lineweightToDcScale(), 0.0);
            }
        }
        if (c.plot)
        {
            WzGePoint2d lowerLeft, upperRight;
            // A plotted model layout fills the device whatever tile its record had, so the
            // rectangle is the full 0 to 1 range in both directions. The record it shows is the
            // first active one.
            gsAt(helper.get(), 0)->viewport(lowerLeft, upperRight);
            EXPECT_EQ(lowerLeft.x, 0.0);
            EXPECT_EQ(lowerLeft.y, 0.0);
            EXPECT_EQ(upperRight.x, 1.0);
            EXPECT_EQ(upperRight.y, 1.0);
            EXPECT_EQ(viewportOf(gsAt(helper.get(), 0)), activeRecords(m_db.get())[0]);
        }
    }
}

TEST_F(ModelLayoutViewsTest, ContextOfAnotherKindMakesNothing)
{
    // A context that does not belong to a database. The build needs a database to find the layout,
    // so the context's kind is what decides here.
    WzStaticRxObject<gstest::GsTestContext> other;
    const WzGsDevicePtr device = newDevice(&other);
    EXPECT_EQ(thrownCode([&] { buildActiveLayoutViews(device.get(), &other); }), eNotThatKindOfClass);
    // The layout id is null as well, yet the error reported is the one about the context: the
    // device's context is tested before the layout id can matter. A device with no context at all,
    // below, ends the same way.
    EXPECT_EQ(thrownCode([&] { createModelLayoutHelper(device.get(), WzDbObjectId()); }), eNotThatKindOfClass);
    const WzGsDevicePtr bare = newDevice(nullptr);
    EXPECT_EQ(thrownCode([&] { createModelLayoutHelper(bare.get(), WzDbObjectId()); }), eNotThatKindOfClass);
    // A refused build must leave nothing behind: no view on the device and no cache in the
    // database's slot.
    EXPECT_EQ(device->numViews(), 0u);
    EXPECT_EQ(m_db->gsNode(), nullptr);
}

TEST_F(ModelLayoutViewsTest, HelpersShareOneModelThatLeavesWithTheLast)
{
    // Has to come before the build, because the helper decides while it is being built whether it
    // takes a shared model.
    m_context->enableGsModel(true);
    const WzGsDevicePtr d1 = newDevice(m_context.get());
    WzGsLayoutHelperPtr h1 = buildActiveLayoutViews(d1.get(), m_context.get());
    ASSERT_NE(h1->gsModel(), nullptr);
    EXPECT_NE(m_db->gsNode(), nullptr);
    const WzGsDevicePtr d2 = newDevice(m_context.get());
    WzGsLayoutHelperPtr h2 = buildActiveLayoutViews(d2.get(), m_context.get());
    // Different devices, one database: the second helper finds the model that the first left in
    // the database's slot instead of making its own.
    EXPECT_EQ(h2->gsModel(), h1->gsModel());
    // The same context after switching plot generation gets no shared model.
    m_context->setPlotGeneration(true);
    const WzGsDevicePtr d3 = newDevice(m_context.get());
    WzGsLayoutHelperPtr h3 = buildActiveLayoutViews(d3.get(), m_context.get());
    EXPECT_EQ(h3->gsModel(), nullptr);
    // Another context shares it whatever its setting.
    const WzGiContextForDbDatabasePtr c4 = newContext(m_db.get());
    c4->enableGsModel(true);
    c4->setPlotGeneration(true);
    const WzGsDevicePtr d4 = newDevice(c4.get());
    WzGsLayoutHelperPtr h4 = buildActiveLayoutViews(d4.get(), c4.get());
    EXPECT_EQ(h4->gsModel(), h1->gsModel());
    // The helper that made the model is released first and the model must survive it, so the model
    // belongs to the helpers together and not to its maker. h3 has no share in it; after h4 goes,
    // h2 alone keeps the slot filled.
    h1 = nullptr;
    h3 = nullptr;
    h4 = nullptr;
    EXPECT_NE(m_db->gsNode(), nullptr);
    h2 = nullptr;
    EXPECT_EQ(m_db->gsNode(), nullptr);
}

// The shared model sits in the database's slot as a cache that is not a
// node: the model it answers never takes it for a node of the database nor
// stores one over it, and the last helper still finds and frees it.
TEST_F(ModelLayoutViewsTest, SharedModelCacheIsNoNodeOfTheDatabase)
{
    m_context->enableGsModel(true);
    const WzGsDevicePtr device = newDevice(m_context.get());
    WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    auto* pModel = dynamic_cast<WzGsBaseModel*>(helper->gsModel());
    ASSERT_NE(pModel, nullptr);
    // The slot is typed as a cache, the base that both graph nodes and this holder can be stored
    // as. Code that reads the slot must therefore not assume a node.
    WzGsCache* pCache = m_db->gsNode();
    ASSERT_NE(pCache, nullptr);
    EXPECT_EQ(pCache->model(), pModel);
    WzGeExtents3d box;
    // The holder has no geometry of its own, so it reports no extents and leaves the caller to
    // find them another way.
    EXPECT_FALSE(pCache->extents(box));
    // Three ways of asking for a node, by cast, by drawable and through the model, must each
    // answer null. Taking the holder for a node would mean reading node data that it does not
    // have.
    EXPECT_EQ(WzGsNode::cast(pCache), nullptr);
    EXPECT_EQ(WzGsNode::ofDrawable(m_db.get(), pModel), nullptr);
    EXPECT_EQ(pModel->nodeForDrawable(m_db.get()), nullptr);
    // Both calls would act on a real node of the database. Here they must change nothing: the slot
    // still holds the same cache, so the last helper can find it and free the model.
    pModel->onModified(m_db.get(), nullptr);
    pCache->clearDrawable();
    EXPECT_EQ(m_db->gsNode(), pCache);
    // No update() has run, so the model has drawn nothing and both node lists must be empty; an
    // entry would mean that one of the calls above made a node for the database.
    EXPECT_EQ(pModel->firstNode(WzGsNode::kEntityNode), nullptr);
    EXPECT_EQ(pModel->firstNode(WzGsNode::kContainerNode), nullptr);
    helper = nullptr;
    EXPECT_EQ(m_db->gsNode(), nullptr);
}

TEST_F(ModelLayoutViewsTest, ActiveViewsByViewByViewportAndByPoint)
{
    const WzDbObjectId second = addViewportRecord(m_db.get(), u"*Active", 0.0, 0.0, 10.0);
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    ASSERT_EQ(helper->numViews(), 2u);
    // Both views cover the whole device: a point in both picks the later one.
    WzGsViewImpl* v0 = gsAt(helper.get(), 0);
    WzGsViewImpl* v1 = gsAt(helper.get(), 1);
    // The rectangle runs from lower left (0, 100) to upper right (100, 0), with device y growing
    // downwards. On this 100 pixel square the fractions set next make the first view cover x 0 to
    // 75 and the second x 25 to 100.
    helper->onSize(WzGsDCRect{{0, 100}, {100, 0}});
    v0->setViewport(WzGePoint2d(0.0, 0.0), WzGePoint2d(0.75, 1.0));
    v1->setViewport(WzGePoint2d(0.25, 0.0), WzGePoint2d(1.0, 1.0));
    // x = 50 lies in both views and goes to the later one; x = 10 lies in the first alone; x = 90
    // lies in the second alone.
    EXPECT_TRUE(helper->setActiveViewportAt(WzGePoint2d(50.0, 50.0)));
    EXPECT_EQ(helper->activeView().get(), v1);
    EXPECT_TRUE(helper->setActiveViewportAt(WzGePoint2d(10.0, 50.0)));
    EXPECT_EQ(helper->activeView().get(), v0);
    v1->hide();
    // A hidden view cannot be picked. With nothing else under x = 90 the call answers false and
    // the active view stays as it was.
    EXPECT_TRUE(helper->setActiveViewportAt(WzGePoint2d(90.0, 50.0)) == false);
    EXPECT_EQ(helper->activeView().get(), v0);
    v1->show();

    EXPECT_TRUE(helper->setActiveViewportById(second));
    EXPECT_EQ(helper->activeView().get(), v1);
    // An id that no view presents gives false, not an exception, and the active view is kept.
    EXPECT_FALSE(helper->setActiveViewportById(m_db->modelSpaceBlockId()));
    EXPECT_EQ(helper->activeView().get(), v1);

    // A view the device does not hold: 5, the active view kept.
    const WzSmartPtr<WzGsView> stranger = device->createView(nullptr, false);
    // Unlike the two lookups above, which answer false, handing over a view outside the list is an
    // error of the caller and throws.
    EXPECT_EQ(thrownCode([&] { helper->makeViewActive(stranger.get()); }), eInvalidInput);
    EXPECT_EQ(helper->activeView().get(), v1);
    helper->makeViewActive(v0);
    EXPECT_EQ(helper->activeView().get(), v0);
}

TEST_F(ModelLayoutViewsTest, RecordChangesReachTheirViewsAndTheActiveRecordIsFollowed)
{
    const WzDbObjectId second = addViewportRecord(m_db.get(), u"*Active", 0.0, 0.0, 10.0);
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    ASSERT_EQ(helper->numViews(), 2u);
    {
        // The braces release the record before the view is examined. There is no update() here:
        // the link between record and view has to carry the new centre and height over by itself.
        WzDbObjectPtr p = second.openOrThrow(WzDb::kForWrite);
        auto* record = static_cast<WzDbViewportTableRecord*>(p.get());
        record->setCenterPoint(WzGePoint2d(123.0, -45.0));
        record->setHeight(31.0);
    }
    WzGsViewImpl* v1 = gsAt(helper.get(), 1);
    EXPECT_NEAR(v1->storedFieldHeight(), 31.0, 1e-9);
    EXPECT_NEAR(v1->target().x, 123.0, 1e-9);
    EXPECT_NEAR(v1->target().y, -45.0, 1e-9);

    // The first "*Active" record goes: once the table changes, the view of
    // the record that is active now becomes the active view.
    const WzDbObjectId first = activeRecords(m_db.get())[0];
    EXPECT_EQ(viewportOf(helper->activeView().get()), first);
    // The temporary pointer is released at the end of the statement, so the record is closed again
    // before the table is changed below.
    first.openOrThrow(WzDb::kForWrite)->erase(true);
    // The added record is not an active one and gets no view. It serves to change the table, which
    // is what makes the helper look up the active record again.
    addViewportRecord(m_db.get(), u"Named", 0.0, 0.0, 1.0);
    EXPECT_EQ(viewportOf(helper->activeView().get()), second);
}

TEST_F(ModelLayoutViewsTest, TwoLinksOnOneRecordHandTheGraphicsViewOver)
{
    const WzGsDevicePtr d1 = newDevice(m_context.get());
    WzGsLayoutHelperPtr h1 = buildActiveLayoutViews(d1.get(), m_context.get());
    const WzGsDevicePtr d2 = newDevice(m_context.get());
    WzGsLayoutHelperPtr h2 = buildActiveLayoutViews(d2.get(), m_context.get());
    const WzDbObjectId record = activeRecords(m_db.get())[0];
    // The links add up, one reactor for each helper, but a record has room for a single graphics
    // view, so the link made last holds it.
    EXPECT_EQ(recordReactorCount(record), 2u);
    EXPECT_EQ(recordGsView(record), h2->viewAt(0));
    WzGsView* first = h1->viewAt(0);
    // Releasing the newer helper must not leave the record without a view or pointing at a freed
    // one: the remaining link takes its place and the older view is the record's again.
    h2 = nullptr;
    EXPECT_EQ(recordReactorCount(record), 1u);
    EXPECT_EQ(recordGsView(record), first);
    // Erasing the view removes its link.
    EXPECT_TRUE(h1->eraseView(first));
    EXPECT_EQ(recordReactorCount(record), 0u);
    EXPECT_EQ(recordGsView(record), nullptr);
}

TEST_F(ModelLayoutViewsTest, LinksOffWhenTheContextSaysSo)
{
    // Set before the build, when the links would be made.
    m_context->setOptions(WzGiContextForDbDatabase::kLinkReactorsDisabled, true);
    const WzDbObjectId record = activeRecords(m_db.get())[0];
    {
        const WzGsDevicePtr device = newDevice(m_context.get());
        const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
        ASSERT_EQ(helper->numViews(), 1u);
        EXPECT_EQ(recordReactorCount(record), 0u);
        EXPECT_EQ(recordGsView(record), nullptr);
        // Recorded on request; forgotten when the helper goes.
        helper->restoreViewportLinks();
        EXPECT_EQ(recordGsView(record), helper->viewAt(0));
    }
    EXPECT_EQ(recordGsView(record), nullptr);
}

TEST_F(ModelLayoutViewsTest, ReleasedHelperLeavesNoReactor)
{
    addViewportRecord(m_db.get(), u"*Active", 0.0, 0.0, 10.0);
    m_context->enableGsModel(true);
    const std::vector<WzDbObjectId> records = activeRecords(m_db.get());
    {
        // Device and helper live in this block alone, so the checks after it see the records as a
        // released helper leaves them.
        const WzGsDevicePtr device = newDevice(m_context.get());
        WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
        ASSERT_EQ(helper->numViews(), 2u);
    }
    for (const WzDbObjectId& id : records)
    {
        EXPECT_EQ(recordReactorCount(id), 0u);
        EXPECT_EQ(recordGsView(id), nullptr);
    }
    // The helper was the last user of the shared model, so the database's slot is emptied along
    // with the links.
    EXPECT_EQ(m_db->gsNode(), nullptr);
    // A change after the release reaches nobody (ASan watches the helper's memory).
    WzDbObjectPtr p = records[1].openOrThrow(WzDb::kForWrite);
    static_cast<WzDbViewportTableRecord*>(p.get())->setHeight(2.0);
}

TEST_F(ModelLayoutViewsTest, DatabaseGoingFirstLeavesTheHelperWithoutDevice)
{
    m_context->enableGsModel(true);
    const WzGsDevicePtr device = newDevice(m_context.get());
    WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    // The context would otherwise still refer to the database. With that reference gone, clearing
    // m_db ends the database while the helper is alive.
    m_context->setDatabase(nullptr);
    m_db = nullptr;
    // Without a database the plain questions get empty answers, while update(), which cannot do
    // its work, throws eNoDatabase.
    EXPECT_TRUE(helper->layoutId().isNull());
    EXPECT_EQ(helper->gsModel(), nullptr);
    EXPECT_EQ(thrownCode([&] { helper->update(); }), eNoDatabase);
    // The helper is released after its database and must not reach into it to remove links or the
    // shared model.
    helper = nullptr;
}

TEST_F(ModelLayoutViewsTest, UpdateRecomputesLineweightsOnlyWhenTheyChange)
{
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    WzGsViewImpl* view = gsAt(helper.get(), 0);
    // Changed after the build, so that the table checked next can come from update() alone.
    m_db->setLWDISPLAY(true);
    m_services.setLWDISPSCALE(1.0);
    helper->update();
    EXPECT_EQ(view->lineweightEnum().size(), 24u);
    EXPECT_EQ(view->lineweightEnum()[23], 30);
    // A change below 1e-10 recomputes nothing: a table set meanwhile stays.
    const std::uint8_t marker[2] = {7, 7};
    view->setLineweightEnum(2, marker);
    m_services.setLWDISPSCALE(1.0 + 1e-12);
    helper->update();
    EXPECT_EQ(view->lineweightEnum().size(), 2u);
    m_services.setLWDISPSCALE(0.5);
    helper->update();
    ASSERT_EQ(view->lineweightEnum().size(), 24u);
    // 0.5 * 30 + 0.5 = 15.5, cut to 15.
    EXPECT_EQ(view->lineweightEnum()[23], 15);
    // LWDISPLAY off after on: scale 0 for every view.
    m_db->setLWDISPLAY(false);
    helper->update();
    EXPECT_TRUE(view->lineweightEnum().empty());
    EXPECT_EQ(view->lineweightToDcScale(), 0.0);
    // Plot generation never recomputes.
    m_context->setPlotGeneration(true);
    // Lineweights are on again, which would bring the table back for a view on screen. The list
    // staying empty shows that plot generation stops the recomputation.
    m_db->setLWDISPLAY(true);
    helper->update();
    EXPECT_TRUE(view->lineweightEnum().empty());
}

// Model layouts of real drawings: as many views as the twin has "*Active"
// VPORT records, each looking along the twin's direction at its height.
TEST_F(ModelLayoutViewsTest, RealDrawingsGiveTheirActiveCameras)
{
    const char* drawings[] = {"drawings/example_2004", "drawings/example_2007", "drawings/example_2010",
                              "drawings/example_2013", "drawings/2004/material", "drawings/2000/PolyLine2D"};
    for (const char* base : drawings)
    {
        SCOPED_TRACE(base);
        // The twin's "*Active" records: direction (16/26/36) and height (40).
        std::vector<std::map<int, double>> twins;
        {
            std::ifstream in(std::string(WZ_TESTDATA) + "/" + base + ".dxf");
            std::string code, value;
            bool inVport = false, active = false, inTables = false;
            std::map<int, double> cur;
            // Closes the record being read and keeps it if it was an active VPORT. It runs
            // whenever a 0 group starts something new; a VPORT record is followed by at least the
            // end of its table, so no call is needed after the loop.
            const auto flush = [&] {
                if (inVport && active) twins.push_back(cur);
                cur.clear();
                active = false;
            };
            // ASCII DXF is a run of line pairs, a group code and then its value, so two lines are
            // read at a time.
            while (std::getline(in, code) && std::getline(in, value))
            {
                // With a carriage return left on, comparisons such as the one with "VPORT" would
                // fail and no record would be found.
                if (!value.empty() && value.back() == '\r') value.pop_back();
                const int c = std::stoi(code);
                if (c == 0)
                {
                    flush();
                    // Records start with a 0 group of value VPORT inside the TABLES section. The
                    // table itself starts with TABLE and carries VPORT as its name in group 2, so
                    // it is not mistaken for a record.
                    inVport = inTables && value == "VPORT";
                    if (value == "ENDSEC") inTables = false;
                    continue;
                }
                if (c == 2 && value == "TABLES") inTables = true;
                if (!inVport) continue;
                if (c == 2) active = value == "*ACTIVE" || value == "*Active";
                if (c == 16 || c == 26 || c == 36 || c == 40) cur[c] = std::stod(value);
            }
        }
        ASSERT_FALSE(twins.empty());
        const WzDbDatabasePtr db = readDrawing(std::string(base) + ".dwg");
        ASSERT_TRUE(db);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        const WzGsDevicePtr device = newDevice(context.get());
        // The layout is taken from the model space block, because a drawing may have been saved
        // with a paper layout current and the active layout would then be the wrong one.
        const WzDbObjectId modelLayout = checkedCast<WzDbBlockTableRecord>(db->modelSpaceBlockId().openOrThrow().get())->getLayoutId();
        const WzGsLayoutHelperPtr helper = buildLayoutViews(modelLayout, device.get(), context.get());
        ASSERT_TRUE(hasProtocol<WzGsModelLayoutHelper>(helper.get()));
        ASSERT_EQ(helper->numViews(), twins.size());
        for (std::uint32_t i = 0; i < twins.size(); ++i)
        {
            WzGsViewImpl* view = gsAt(helper.get(), i);
            // Both vectors are brought to length 1, since the distance from target to camera may
            // differ between drawing and twin while the direction must not.
            WzGeVector3d dir = view->position() - view->target();
            dir = dir / dir.length();
            WzGeVector3d twin(twins[i][16], twins[i][26], twins[i][36]);
            twin = twin / twin.length();
            EXPECT_NEAR((dir - twin).length(), 0.0, 1e-9);
            // The tolerance grows with the height, 1e-8 of it, and does not fall below 1e-8 for
            // views lower than one unit.
            EXPECT_NEAR(view->storedFieldHeight(), twins[i][40], 1e-8 * std::max(1.0, twins[i][40]));
        }
    }
}
}  // namespace layouttest

namespace layouttest
{
TEST_F(ModelLayoutViewsTest, DrawingChangesRedrawTheViews)
{
    // Vectorizing views record what they draw (one world unit a pixel, the
    // origin at the device's centre).
    gstest::GsRecordingModule::s_vectorViews = true;
    // Adds a line along the x axis, so x values alone tell what was drawn. The block is closed
    // when the lambda returns, before the views are asked whether they are still valid.
    const auto addLine = [&](double x0, double x1) {
        const WzSmartPtr<WzDbLine> line = WzDbLine::createObject();
        line->setStartPoint(WzGePoint3d(x0, 0.0, 0.0));
        line->setEndPoint(WzGePoint3d(x1, 0.0, 0.0));
        const WzDbObjectPtr p = m_db->modelSpaceBlockId().openOrThrow(WzDb::kForWrite);
        return checkedCast<WzDbBlockTableRecord>(p.get())->appendEntity(line.get());
    };
    const WzDbObjectId lineId = addLine(0.0, 3.0);
    // Runs the same steps without and with a graphics model, since a model keeps what it has drawn
    // and has to be told of each change.
    for (bool model : {false, true})
    {
        SCOPED_TRACE(model);
        m_context->enableGsModel(model);
        const WzGsDevicePtr device = newDevice(m_context.get());
        const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
        EXPECT_EQ(helper->gsModel() != nullptr, model);
        auto* view = dynamic_cast<gstest::GsVectorView*>(helper->viewAt(0));
        ASSERT_NE(view, nullptr);
        // A field of 100 by 100 units on a device of 100 by 100 pixels, looking straight down at
        // the origin. World x therefore lands at 50 + x: the line's end at 3 is drawn at 53, at 9
        // it is drawn at 59, and the line starting at -30 begins at 20.
        view->setView(WzGePoint3d(0, 0, 1), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100.0, 100.0);
        helper->onSize(WzGsDCRect{{0, 100}, {100, 0}});
        // Gives the smallest and largest x drawn since the last call, then clears the record so
        // that one step does not see the output of another. With nothing drawn it returns 1e300
        // and -1e300.
        const auto extremes = [&] {
            std::pair<double, double> r{1e300, -1e300};
            for (const gstest::GsPrimitive& prim : view->primitives())
                for (const WzGePoint3d& q : prim.points) r = {std::min(r.first, q.x), std::max(r.second, q.x)};
            view->primitives().clear();
            return r;
        };
        helper->update();
        EXPECT_NEAR(extremes().second, 53.0, 1e-6);
        // The line grows: the next update draws it anew.
        {
            const WzDbObjectPtr p = lineId.openOrThrow(WzDb::kForWrite);
            checkedCast<WzDbLine>(p.get())->setEndPoint(WzGePoint3d(9.0, 0.0, 0.0));
        }
        // The change alone has to make the helper invalid; a caller that redraws only invalid
        // helpers would otherwise keep showing the old line.
        EXPECT_FALSE(helper->isValid());
        helper->update();
        EXPECT_NEAR(extremes().second, 59.0, 1e-6);
        // A new line appears.
        const WzDbObjectId added = addLine(-30.0, -20.0);
        EXPECT_FALSE(helper->isValid());
        helper->update();
        EXPECT_NEAR(extremes().first, 20.0, 1e-6);
        // An erased line goes (a device that redraws only what changed may
        // draw nothing at all).
        added.openOrThrow(WzDb::kForWrite)->erase(true);
        EXPECT_FALSE(helper->isValid());
        helper->update();
        // The remaining line starts at x = 0, drawn at 50. The check also holds when nothing is
        // drawn, because the smallest x is then 1e300.
        EXPECT_GE(extremes().first, 50.0 - 1e-6);
        // Put back for the next round.
        const WzDbObjectPtr p = lineId.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbLine>(p.get())->setEndPoint(WzGePoint3d(3.0, 0.0, 0.0));
    }
    // The switch is static and outlasts this test, so it is turned off for the tests that run
    // after it in the same process.
    gstest::GsRecordingModule::s_vectorViews = false;
}
}  // namespace layouttest

namespace layouttest
{
TEST_F(ModelLayoutViewsTest, ViewsPresentingNoViewportGetNoLink)
{
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), m_context.get());
    // Made without client information, so nothing says which viewport it presents. It counts as a
    // view but must add no reactor to the active record.
    const WzSmartPtr<WzGsView> plain = helper->createView(nullptr, false);
    helper->addView(plain.get());
    EXPECT_EQ(helper->numViews(), 2u);
    EXPECT_EQ(recordReactorCount(activeRecords(m_db.get())[0]), 1u);
    EXPECT_TRUE(helper->eraseView(plain.get()));
    EXPECT_EQ(thrownCode([&] { helper->addView(nullptr); }), eNullObjectPointer);
}
}  // namespace layouttest
