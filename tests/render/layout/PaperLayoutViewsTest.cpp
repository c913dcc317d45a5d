// Paper layouts on a recording device: the sheet's view and one view per
// viewport up to MAXACTVP, each placed at its viewport's rectangle mapped by
// the sheet view; views that follow viewports being changed, erased and
// restored; the help view of draw-viewports-first; the layouts of real
// drawings against their twins.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/layouts/WzDbPlotSettingsValidator.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objectmodel/WzDbObjectIterator.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbObjectReactor.h"
#include "database/objectmodel/WzDbPager.h"
#include "database/objectmodel/WzDbStub.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/layout/WzDbLayoutViews.h"
#include "runtime/values/WzCmEntityColor.h"
#include "runtime/errors/WzError.h"
#include "runtime/streams/WzStreamBuf.h"
#include "support/WzTestSupport.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
using wztest::thrownCode;

namespace
{
// The centre and size of one viewport on the sheet, in paper units, as read from groups 10, 20, 40
// and 41.
struct TwinViewport
{
    double cx = 0, cy = 0, width = 0, height = 0;
};

// The VIEWPORT entities of an ASCII DXF by their owner block's handle (hex).
std::map<std::string, std::vector<TwinViewport>> twinViewports(const std::string& path)
{
    std::map<std::string, std::vector<TwinViewport>> out;
    std::ifstream in(path);
    std::string code, value, owner;
    bool inViewport = false;
    TwinViewport cur;
    // Files the finished entity under its owner and resets the fields, so that a group missing
    // from the next viewport reads as 0 and not as its predecessor's value.
    const auto flush = [&] {
        if (inViewport) out[owner].push_back(cur);
        cur = TwinViewport();
        owner.clear();
    };
    while (std::getline(in, code) && std::getline(in, value))
    {
        if (!value.empty() && value.back() == '\r') value.pop_back();
        const int c = std::stoi(code);
        if (c == 0)
        {
            flush();
            inViewport = value == "VIEWPORT";
            continue;
        }
        if (!inViewport) continue;
        // The first 330 group of the entity is taken as its owner; later ones point at other
        // objects and must not replace it.
        if (c == 330 && owner.empty()) owner = value;
        if (c == 10) cur.cx = std::stod(value);
        if (c == 20) cur.cy = std::stod(value);
        if (c == 40) cur.width = std::stod(value);
        if (c == 41) cur.height = std::stod(value);
    }
    // The loop files a viewport when the next 0 group arrives. This call covers text that ends
    // inside one.
    flush();
    return out;
}

// Writes the handle as DXF does, in upper case hex without leading zeros, so that it can be looked
// up in the map of twinViewports(): the value 0x88 gives "88". A 64-bit handle needs at most 16
// digits, well within the buffer.
std::string hexHandle(const WzDbObjectId& id)
{
    const WzDbObjectPtr p = id.openOrThrow(WzDb::kForRead);
    char text[32];
    std::snprintf(text, sizeof text, "%llX", static_cast<unsigned long long>(p->handle().value()));
    return text;
}

// Lists the layouts in the dictionary's order, the model layout included; callers that want paper
// layouts compare the layout's block themselves. Copying the ids lets a caller change layouts
// without an iterator being open.
std::vector<WzDbObjectId> layoutsOf(WzDbDatabase* pDb)
{
    std::vector<WzDbObjectId> out;
    const WzDbObjectPtr p = pDb->layoutDictionaryId(false).openOrThrow(WzDb::kForRead);
    for (WzDbDictionaryIteratorPtr it = checkedCast<WzDbDictionary>(p.get())->newIterator(); !it->done(); it->next())
        out.push_back(it->objectId());
    return out;
}

// The counterpart of gsAt() for a view already at hand. It too gives null for another kind of
// view.
WzGsViewImpl* gsOf(WzGsView* p)
{
    return dynamic_cast<WzGsViewImpl*>(p);
}
}  // namespace

// Adds nothing to the base fixture: its tests read their own drawings and make a context for each.
class PaperLayoutViewsTest : public LayoutHelperTest
{
};

TEST_F(PaperLayoutViewsTest, RealLayoutsPlaceOneViewPerViewport)
{
    const char* drawings[] = {"drawings/2004/material", "drawings/2013/gh109_1", "drawings/2000/PolyLine2D",
                              "drawings/example_2000",  "drawings/example_2004", "drawings/example_2007",
                              "drawings/example_2010",  "drawings/example_2013", "drawings/example_2018"};
    // The paper checks sit behind a continue for model layouts, so a loop that found no paper
    // layout would pass without testing anything. The final check asks for at least nine.
    int paperLayouts = 0;
    for (const char* base : drawings)
    {
        SCOPED_TRACE(base);
        // Keyed by the handle of the owner block, which the drawing and its twin have in common;
        // that is how a layout finds its viewports below.
        const auto twins = twinViewports(std::string(WZ_TESTDATA) + "/" + base + ".dxf");
        const WzDbDatabasePtr db = readDrawing(std::string(base) + ".dwg");
        ASSERT_TRUE(db);
        const WzGiContextForDbDatabasePtr context = newContext(db.get());
        {
            // The current layout: the one bound to the active space's block.
            const WzGsDevicePtr device = newDevice(context.get());
            const WzGsLayoutHelperPtr active = buildActiveLayoutViews(device.get(), context.get());
            ASSERT_TRUE(active);
            // TILEMODE decides which space is active, hence the kind of helper and the block whose
            // layout it must name.
            const bool tile = db->getTILEMODE();
            EXPECT_EQ(hasProtocol<WzGsModelLayoutHelper>(active.get()), tile);
            EXPECT_EQ(hasProtocol<WzGsPaperLayoutHelper>(active.get()), !tile);
            const WzDbObjectPtr block = (tile ? db->modelSpaceBlockId() : db->paperSpaceBlockId()).openOrThrow();
            EXPECT_EQ(active->layoutId(), checkedCast<WzDbBlockTableRecord>(block.get())->getLayoutId());
        }
        for (const WzDbObjectId& layoutId : layoutsOf(db.get()))
        {
            // Made current in turn (a layout without viewports gets its
            // overall viewport as it becomes current).
            db->setCurrentLayout(layoutId);
            WzDbObjectId block;
            bool hadOverall = false;
            {
                const WzDbObjectPtr p = layoutId.openOrThrow(WzDb::kForRead);
                block = checkedCast<WzDbLayout>(p.get())->blockTableRecordId();
                hadOverall = !checkedCast<WzDbLayout>(p.get())->overallViewportId().isNull();
            }
            const WzGsDevicePtr device = newDevice(context.get());
            const WzGsLayoutHelperPtr helper = buildActiveLayoutViews(device.get(), context.get());
            ASSERT_TRUE(helper);
            EXPECT_EQ(helper->layoutId(), layoutId);
            EXPECT_EQ(hasProtocol<WzGsModelLayoutHelper>(helper.get()), block == db->modelSpaceBlockId());
            if (block == db->modelSpaceBlockId()) continue;
            SCOPED_TRACE(hexHandle(block));
            ++paperLayouts;
            const auto found = twins.find(hexHandle(block));
            const std::vector<TwinViewport> expected =
                found == twins.end() ? std::vector<TwinViewport>() : found->second;
            ASSERT_TRUE(hasProtocol<WzGsPaperLayoutHelper>(helper.get()));
            const WzSmartPtr<WzGsPaperLayoutHelper> paper = checkedCast<WzGsPaperLayoutHelper>(helper.get());
            // A current layout has its overall viewport (the drawing may hold
            // one that its twin, saved elsewhere, lacks).
            EXPECT_TRUE(hadOverall);
            // A layout with no viewport in the twin still has its overall one, hence one view.
            // Otherwise the twin's list already counts the overall viewport, so its size is the
            // number of views.
            const std::size_t wanted = expected.empty() ? 1u : expected.size();
            ASSERT_EQ(helper->numViews(), wanted);
            // A device of 800 by 600 pixels with y growing downwards. The size must be known
            // before the sheet's mapping to the device can be asked for.
            helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
            WzGsViewImpl* overall = gsOf(paper->overallView().get());
            ASSERT_NE(overall, nullptr);
            EXPECT_EQ(overall, helper->viewAt(0));
            EXPECT_TRUE(overall->storedClientInfo().flags & kGsClientOverallView);
            WzGeMatrix3d m;
            // Maps sheet units to device pixels. The expected rectangles below are the viewports'
            // corners sent through it.
            ASSERT_TRUE(overall->worldToDeviceMatrix(m));
            // Starts at 1 because place 0 is the sheet's own view, which is not nested in
            // anything.
            for (std::uint32_t i = 1; i < helper->numViews(); ++i)
            {
                WzGsViewImpl* view = gsOf(helper->viewAt(i));
                EXPECT_TRUE(view->storedClientInfo().flags & kGsClientNestedViewport);
                // Holds the viewport open while vp, a plain pointer into it, is in use below.
                const WzDbObjectPtr vpObject = viewportOf(view).openOrThrow();
                const auto* vp = checkedCast<WzDbViewport>(vpObject.get()).get();
                // The viewport is one of the twin's, by centre and size.
                bool inTwin = false;
                // The order of views need not be the twin's order, so the viewport is searched for
                // in the whole list instead of being compared by index.
                for (const TwinViewport& t : expected)
                    inTwin = inTwin || (std::fabs(t.cx - vp->centerPoint().x) < 1e-6 &&
                                        std::fabs(t.cy - vp->centerPoint().y) < 1e-6 &&
                                        std::fabs(t.width - vp->width()) < 1e-6 && std::fabs(t.height - vp->height()) < 1e-6);
                EXPECT_TRUE(inTwin);
                // Lower left and upper right corner in sheet units, half the size away from the
                // centre on either side, then mapped to pixels.
                WzGePoint3d a(vp->centerPoint().x - vp->width() / 2, vp->centerPoint().y - vp->height() / 2, 0.0);
                WzGePoint3d b(vp->centerPoint().x + vp->width() / 2, vp->centerPoint().y + vp->height() / 2, 0.0);
                a.transformBy(m);
                b.transformBy(m);
                WzGsDCRectDouble r;
                view->viewport(r);
                // Relative to the size of the pixel values, but not below 1e-6, because the mapped
                // coordinates can be large when a viewport lies far from the visible sheet.
                const double tol = 1e-6 * std::max(1.0, std::fabs(a.x) + std::fabs(b.y));
                EXPECT_NEAR(r.m_min.x, a.x, tol);
                EXPECT_NEAR(r.m_min.y, a.y, tol);
                EXPECT_NEAR(r.m_max.x, b.x, tol);
                EXPECT_NEAR(r.m_max.y, b.y, tol);
                // A viewport that is off keeps a view, which is hidden.
                EXPECT_EQ(view->isVisible(), vp->isOn());
            }
            // The first update lays the views out and draws.
            helper->update();
        }
    }
    EXPECT_GE(paperLayouts, 9);
}
}  // namespace layouttest

namespace layouttest
{
// A real drawing's current paper layout (with its overall viewport made
// when it had none) to which the tests add viewports.
class PaperLayoutEditTest : public LayoutDrawingTest
{
protected:
    void SetUp() override
    {
        LayoutDrawingTest::SetUp();
        // Finds the layout bound to the current paper space block, which is where addViewport()
        // puts its viewports.
        for (const WzDbObjectId& id : layoutsOf(m_db.get()))
        {
            const WzDbObjectPtr p = id.openOrThrow();
            if (checkedCast<WzDbLayout>(p.get())->blockTableRecordId() == m_db->paperSpaceBlockId()) m_layout = id;
        }
        ASSERT_FALSE(m_layout.isNull());
        // Once built, the layout has its overall viewport.
        const WzGsDevicePtr device = newDevice(m_context.get());
        // The returned helper is dropped at once. What stays is the overall viewport that building
        // made in the database if there was none, and its id is read next.
        buildLayoutViews(m_layout, device.get(), m_context.get());
        m_overall = layoutObject()->overallViewportId();
        ASSERT_FALSE(m_overall.isNull());
        // No help view unless a test asks for one.
        setDrawViewportsFirst(false);
    }
    void setDrawViewportsFirst(bool on)
    {
        const WzDbObjectPtr p = m_layout.openOrThrow(WzDb::kForWrite);
        // Reaches past the public interface to the stored flags and changes one bit, leaving the
        // other plot flags as they are. The cast back is needed because the bit operations yield
        // an int.
        auto* fields = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(p.get()));
        const std::int16_t bit = WzDbPlotSettingsImpl::kDrawViewportsFirst;
        fields->m_plotFlags = static_cast<std::int16_t>(on ? (fields->m_plotFlags | bit) : (fields->m_plotFlags & ~bit));
    }
    // The returned pointer keeps the layout open for read, so the tests use it within one
    // expression and do not hold it across changes.
    WzSmartPtr<WzDbLayout> layoutObject() const
    {
        const WzDbObjectPtr p = m_layout.openOrThrow();
        return checkedCast<WzDbLayout>(p.get());
    }
    // A viewport on the sheet, showing a view of the given height.
    WzDbObjectId addViewport(double cx, double cy, double w, double h, double viewHeight, bool on = true)
    {
        const WzDbObjectPtr pBlockObject = m_db->paperSpaceBlockId().openOrThrow(WzDb::kForWrite);
        const WzSmartPtr<WzDbViewport> vp = WzDbViewport::createObject();
        // The viewport joins the block before its properties are set. With a helper alive it is
        // seen from here on, and the setters below then act on a viewport that is already in the
        // database.
        const WzDbObjectId id = checkedCast<WzDbBlockTableRecord>(pBlockObject.get())->appendEntity(vp.get());
        vp->applyDatabaseDefaults(m_db.get());
        vp->setCenterPoint(WzGePoint3d(cx, cy, 0.0));
        vp->setWidth(w);
        // Two different heights: this one is the size on the sheet, and setViewHeight() is how
        // much of the model shows in it. Their ratio is the viewport's scale: a view height of
        // 1250 in a height of 50 shows 25 model units per paper unit.
        vp->setHeight(h);
        vp->setViewHeight(viewHeight);
        vp->setViewCenter(WzGePoint2d(0.0, 0.0));
        if (on)
            vp->setOn();
        else
            vp->setOff();
        return id;
    }
    // Hands the device back as well, since some tests look at its views directly. The tests
    // declare the device before the helper, so the helper is released first. The size is set here
    // so that the sheet's mapping is there for the caller.
    WzGsLayoutHelperPtr build(WzGsDevicePtr& device)
    {
        device = newDevice(m_context.get());
        WzGsLayoutHelperPtr helper = buildLayoutViews(m_layout, device.get(), m_context.get());
        helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
        return helper;
    }
    // The position of the view showing the viewport; -1 when none.
    static int viewIndexOf(WzGsLayoutHelper* helper, const WzDbObjectId& viewport)
    {
        for (std::uint32_t i = 0; i < helper->numViews(); ++i)
            if (viewportOf(helper->viewAt(i)) == viewport) return static_cast<int>(i);
        return -1;
    }
    // The paper layout under test, current in the drawing.
    WzDbObjectId m_layout;
    // The layout's overall viewport, kept so that tests can tell it from those they add.
    WzDbObjectId m_overall;
};

TEST_F(PaperLayoutEditTest, MaxActiveViewportsCountsOnlyViewportsThatAreOn)
{
    std::vector<WzDbObjectId> on;
    // Centres at x = 1, 3, 5, 7 and 9 with a width of 1.5 leave a gap of 0.5, so no two viewports
    // overlap.
    for (int k = 0; k < 5; ++k) on.push_back(addViewport(1.0 + 2.0 * k, 2.0, 1.5, 1.0, 10.0));
    // views counts the helper's list, hidden ones included; visible counts those shown. The limit
    // includes the sheet's view: a limit of 3 leaves two for viewports, and a limit of 64 shows
    // the sheet and all five.
    struct Case
    {
        int maxActive;
        bool secondOff;
        std::uint32_t views, visible;
    };
    const Case cases[] = {
        {3, false, 3, 3},   // the overall view and two viewport views
        {2, false, 2, 2},   // the overall view and the current viewport's
        {3, true, 4, 3},    // the viewport that is off gets a hidden view for nothing
        {64, false, 6, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.maxActive) + (c.secondOff ? " off" : ""));
        m_db->setMAXACTVP(static_cast<std::int16_t>(c.maxActive));
        {
            // The viewport is switched on as well as off, because its state stays in the database:
            // without this the last case would start with the viewport still off. The previous
            // round's helper is already gone by now.
            const WzDbObjectPtr p = on[1].openOrThrow(WzDb::kForWrite);
            if (c.secondOff)
                checkedCast<WzDbViewport>(p.get())->setOff();
            else
                checkedCast<WzDbViewport>(p.get())->setOn();
        }
        WzGsDevicePtr device;
        const WzGsLayoutHelperPtr helper = build(device);
        EXPECT_EQ(helper->numViews(), c.views);
        std::uint32_t visible = 0;
        for (std::uint32_t i = 0; i < helper->numViews(); ++i) visible += gsOf(helper->viewAt(i))->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, c.visible);
        if (c.secondOff)
        {
            const int i = viewIndexOf(helper.get(), on[1]);
            ASSERT_GE(i, 0);
            EXPECT_FALSE(gsOf(helper->viewAt(static_cast<std::uint32_t>(i)))->isVisible());
        }
        // The view of the current viewport is active; it is the one shown
        // when only one may be.
        const WzDbObjectId current = layoutObject()->currentViewportId();
        EXPECT_EQ(viewportOf(helper->activeView().get()), current);
        if (c.maxActive == 2)
        {
            // With room for one viewport view, the one shown must be the first in order of
            // activity. The overall viewport may come up in that order too and is stepped over, as
            // it has its own view.
            WzDbObjectId first;
            for (WzDbObjectIteratorPtr it = layoutObject()->viewportsByActivity(); first.isNull() && !it->done(); it->step())
                if (it->objectId() != m_overall) first = it->objectId();
            EXPECT_EQ(viewportOf(helper->viewAt(1)), first);
        }
    }
}

TEST_F(PaperLayoutEditTest, ViewportsWithoutSizeGetNoView)
{
    // The one with a size shows that a missing view below is due to the zero and not to viewports
    // being left out altogether.
    const WzDbObjectId sized = addViewport(3.0, 3.0, 2.0, 1.0, 5.0);
    const WzDbObjectId ids[3] = {addViewport(1.0, 1.0, 2.0, 1.0, 5.0), addViewport(1.0, 1.0, 2.0, 1.0, 5.0),
                                 addViewport(1.0, 1.0, 2.0, 1.0, 5.0)};
    // Sizes below the setters' bounds come only from files.
    for (int k = 0; k < 3; ++k)
    {
        const WzDbObjectPtr p = ids[k].openOrThrow(WzDb::kForWrite);
        // Each of the three loses a different measure: the width on the sheet, the height on the
        // sheet, the height of the view. One zero is enough, since the scale or the rectangle can
        // then not be computed.
        auto* impl = static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(p.get()));
        (k == 0 ? impl->m_width : k == 1 ? impl->m_viewportHeight : impl->m_height) = 0.0;
    }
    WzGsDevicePtr device;
    const WzGsLayoutHelperPtr helper = build(device);
    // The sheet's view and the sized viewport's.
    EXPECT_EQ(helper->numViews(), 2u);
    EXPECT_GE(viewIndexOf(helper.get(), sized), 1);
    for (const WzDbObjectId& id : ids) EXPECT_EQ(viewIndexOf(helper.get(), id), -1);
}

TEST_F(PaperLayoutEditTest, LinetypeScaleFollowsPaperSpaceScaling)
{
    // 100 paper units wide, 50 high, showing 2500 by 1250 units of the model.
    const WzDbObjectId id = addViewport(60.0, 40.0, 100.0, 50.0, 1250.0);
    for (bool psltscale : {true, false})
    {
        SCOPED_TRACE(psltscale);
        {
            const WzDbObjectPtr p = m_layout.openOrThrow(WzDb::kForWrite);
            // Set before the build and closed again, so the helper reads the setting from the
            // layout.
            checkedCast<WzDbLayout>(p.get())->setPsLtScale(psltscale);
        }
        WzGsDevicePtr device;
        const WzGsLayoutHelperPtr helper = build(device);
        helper->update();
        const int i = viewIndexOf(helper.get(), id);
        ASSERT_GE(i, 1);
        WzGsViewImpl* view = gsOf(helper->viewAt(static_cast<std::uint32_t>(i)));
        // 1250 model units in a height of 50 make 25, and 2500 in a width of 100 make the same.
        // With paper space scaling on, linetypes are enlarged by 25 so that dashes look as long in
        // the viewport as on the sheet; with it off the factor stays 1.
        EXPECT_NEAR(view->linetypeScaleFactor(), psltscale ? 25.0 : 1.0, 1e-9);
        // The sheet's own view keeps scale 1 and draw mode 1.
        WzGsViewImpl* overall = gsOf(helper->viewAt(0));
        EXPECT_EQ(overall->linetypeScaleFactor(), 1.0);
        EXPECT_TRUE(overall->flags() & kGsViewThreeStateOne);
        EXPECT_TRUE(view->flags() & kGsViewThreeStateZero);
    }
}

TEST_F(PaperLayoutEditTest, ErasedViewportGivesItsViewBackAtTheSamePlace)
{
    const WzDbObjectId a = addViewport(1.0, 1.0, 1.0, 1.0, 4.0);
    const WzDbObjectId b = addViewport(3.0, 1.0, 1.0, 1.0, 4.0);
    const WzDbObjectId c = addViewport(5.0, 1.0, 1.0, 1.0, 4.0);
    WzGsDevicePtr device;
    const WzGsLayoutHelperPtr helper = build(device);
    ASSERT_EQ(helper->numViews(), 4u);
    // Looked up rather than assumed, because the views need not follow the order in which the
    // viewports were added.
    const int position = viewIndexOf(helper.get(), b);
    ASSERT_GE(position, 1);
    // Kept as a plain pointer to compare by identity later: the restored viewport must get this
    // very view back, not a new one.
    WzGsView* view = helper->viewAt(static_cast<std::uint32_t>(position));
    // The active view and the sheet's view stay what they are while views
    // before them come and go.
    WzGsView* last = helper->viewAt(3);
    helper->makeViewActive(last);
    const WzSmartPtr<WzGsPaperLayoutHelper> paper = checkedCast<WzGsPaperLayoutHelper>(helper.get());
    WzGsView* sheet = paper->overallView().get();
    // Recorded for undo, so that the erased viewport can come back.
    m_db->suspendUndoRecording(false);
    // The undo filer and an open undo record have to be in place before the erase, since bringing
    // the viewport back relies on what is recorded there.
    ASSERT_TRUE(m_db->undoFiler(true));
    m_db->startUndoRecord();
    b.openOrThrow(WzDb::kForWrite)->erase(true);
    EXPECT_EQ(helper->numViews(), 3u);
    EXPECT_EQ(viewIndexOf(helper.get(), b), -1);
    // If b's own view is the last one, it has been the active view and is now gone, so there is
    // nothing to compare until the viewport is restored.
    if (position < 3)
    {
        EXPECT_EQ(helper->activeView().get(), last);
    }
    EXPECT_GE(viewIndexOf(helper.get(), a), 1);
    EXPECT_GE(viewIndexOf(helper.get(), c), 1);
    helper->update();
    // The viewport is erased at this point, so the second argument is needed to open it at all. A
    // code of 0 means that nothing was thrown.
    EXPECT_EQ(thrownCode([&] { b.openOrThrow(WzDb::kForWrite, true)->erase(false); }), 0);
    ASSERT_EQ(helper->numViews(), 4u);
    EXPECT_EQ(helper->viewAt(static_cast<std::uint32_t>(position)), view);
    // Holds in either case: an active view other than b's was untouched, and b's own becomes
    // active again when it returns.
    EXPECT_EQ(helper->activeView().get(), last);
    EXPECT_EQ(paper->overallView().get(), sheet);
    helper->update();
    // Its link is back: a change of the viewport reaches the view.
    {
        const WzDbObjectPtr p = b.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbViewport>(p.get())->setViewHeight(9.0);
    }
    // No update() was called since the change, so the value can have come through the restored
    // link alone.
    EXPECT_NEAR(gsOf(view)->storedFieldHeight(), 9.0, 1e-9);
}

TEST_F(PaperLayoutEditTest, PointsPickViewportViewsOrTheSheet)
{
    // The first covers x 1 to 3 and the second x 2 to 4, both y 1 to 3. So x = 2.5 lies in both, x
    // = 1.2 in the first alone, and (-50, -50) in neither.
    const WzDbObjectId a = addViewport(2.0, 2.0, 2.0, 2.0, 4.0);
    const WzDbObjectId b = addViewport(3.0, 2.0, 2.0, 2.0, 4.0);
    WzGsDevicePtr device;
    const WzGsLayoutHelperPtr helper = build(device);
    WzGeMatrix3d m;
    gsOf(helper->viewAt(0))->worldToDeviceMatrix(m);
    // The lookup works in device pixels, so points thought of in sheet units go through the sheet
    // view's mapping first.
    const auto device2d = [&](double x, double y) {
        WzGePoint3d p(x, y, 0.0);
        p.transformBy(m);
        return WzGePoint2d(p.x, p.y);
    };
    // In both: the later view in the list.
    ASSERT_TRUE(helper->setActiveViewportAt(device2d(2.5, 2.0)));
    const int ia = viewIndexOf(helper.get(), a), ib = viewIndexOf(helper.get(), b);
    // The greater index is taken because the order of the two views is not fixed by the order of
    // adding.
    EXPECT_EQ(helper->activeView().get(), helper->viewAt(static_cast<std::uint32_t>(std::max(ia, ib))));
    ASSERT_TRUE(helper->setActiveViewportAt(device2d(1.2, 2.0)));
    EXPECT_EQ(viewportOf(helper->activeView().get()), a);
    // Outside every viewport: the sheet.
    ASSERT_TRUE(helper->setActiveViewportAt(device2d(-50.0, -50.0)));
    EXPECT_EQ(helper->activeView().get(), helper->viewAt(0));
}

TEST_F(PaperLayoutEditTest, DrawViewportsFirstMovesTheSheetBlockThroughAHelpView)
{
    addViewport(2.0, 2.0, 2.0, 2.0, 4.0);
    // Counts how often the view holds the sheet's block. A count shows more than a yes or no
    // would: 2 would mean that the block was put back twice and is drawn double.
    const auto holds = [&](WzGsView* view) {
        int n = 0;
        for (const DrawableHolder& h : gsOf(view)->drawables()) n += h.drawableId == m_db->paperSpaceBlockId() ? 1 : 0;
        return n;
    };
    setDrawViewportsFirst(true);
    WzGsDevicePtr device;
    const WzGsLayoutHelperPtr helper = build(device);
    // Building does not make the help view yet; the first update() does, and the list then grows
    // from 2 to 3.
    ASSERT_EQ(helper->numViews(), 2u);
    WzGsView* overall = helper->viewAt(0);
    EXPECT_EQ(holds(overall), 1);
    // During the device update the block is drawn by the help view, last.
    int heldByOverallDuringPass = -1, heldByHelpDuringPass = -1;
    auto* first = dynamic_cast<gstest::GsRecordingView*>(overall);
    ASSERT_NE(first, nullptr);
    first->duringGeometry = [&] {
        heldByOverallDuringPass = holds(overall);
        // The help view is looked for at the end of the device's list, as it has to draw after the
        // viewports for the sheet to lie on top of them.
        heldByHelpDuringPass = holds(device->viewAt(device->numViews() - 1));
    };
    helper->update();
    EXPECT_EQ(heldByOverallDuringPass, 0);
    EXPECT_EQ(heldByHelpDuringPass, 1);
    ASSERT_EQ(helper->numViews(), 3u);
    WzGsViewImpl* help = gsOf(helper->viewAt(2));
    EXPECT_EQ(help->storedClientInfo().flags & 14u, 14u);
    // The block is lent to the help view for the pass and must be back with the sheet's view
    // afterwards, exactly once.
    EXPECT_EQ(holds(overall), 1);
    // The overall viewport is presented by the help view now.
    {
        const WzDbObjectPtr p = m_overall.openOrThrow();
        EXPECT_EQ(checkedCast<WzDbViewport>(p.get())->gsView(), help);
    }
    // A second pass reuses the help view. Making another would show as a fourth view.
    helper->update();
    EXPECT_EQ(helper->numViews(), 3u);
    EXPECT_EQ(holds(overall), 1);
    // Switched off: the help view leaves the list, the block stays with the sheet once.
    setDrawViewportsFirst(false);
    helper->update();
    EXPECT_EQ(helper->numViews(), 2u);
    EXPECT_EQ(holds(overall), 1);
    // The callback refers to local variables of this test by reference, so it is removed before
    // they go out of scope.
    first->duringGeometry = nullptr;
}
}  // namespace layouttest

namespace layouttest
{
TEST_F(PaperLayoutEditTest, ViewportsAddedLaterAndMaxActiveChangesFollow)
{
    const WzDbObjectId a = addViewport(1.0, 1.0, 1.0, 1.0, 4.0);
    // The limit counts the sheet's view, so 3 leaves room for two viewports: the one already there
    // and one more.
    m_db->setMAXACTVP(3);
    WzGsDevicePtr device;
    const WzGsLayoutHelperPtr helper = build(device);
    ASSERT_EQ(helper->numViews(), 2u);
    // A viewport added while the helper lives gets a view, at the end.
    const WzDbObjectId b = addViewport(3.0, 1.0, 1.0, 1.0, 4.0);
    // No update() in between: adding the viewport to the block is enough for the helper to make
    // its view.
    ASSERT_EQ(helper->numViews(), 3u);
    EXPECT_EQ(viewIndexOf(helper.get(), b), 2);
    EXPECT_TRUE(gsOf(helper->viewAt(2))->isVisible());
    // Past MAXACTVP: no further view.
    const WzDbObjectId c = addViewport(5.0, 1.0, 1.0, 1.0, 4.0);
    EXPECT_EQ(viewIndexOf(helper.get(), c), -1);
    // More may be shown: the next viewport gets its view.
    m_db->setMAXACTVP(4);
    // The third viewport was passed over before, so raising the limit must look through the layout
    // again and not just at the views that exist.
    EXPECT_GE(viewIndexOf(helper.get(), c), 1);
    std::uint32_t visible = 0;
    for (std::uint32_t i = 0; i < helper->numViews(); ++i) visible += gsOf(helper->viewAt(i))->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 4u);
    // Fewer: views past the limit are hidden, not removed.
    m_db->setMAXACTVP(2);
    visible = 0;
    for (std::uint32_t i = 0; i < helper->numViews(); ++i) visible += gsOf(helper->viewAt(i))->isVisible() ? 1 : 0;
    // The sheet's view and one more remain visible. All four stay in the list, so raising the
    // limit again needs no new views.
    EXPECT_EQ(visible, 2u);
    EXPECT_EQ(helper->numViews(), 4u);
    EXPECT_GE(viewIndexOf(helper.get(), a), 1);
}

TEST_F(PaperLayoutEditTest, ReleasedHelperLeavesNoReactor)
{
    const WzDbObjectId a = addViewport(1.0, 1.0, 1.0, 1.0, 4.0);
    setDrawViewportsFirst(true);
    {
        // Device and helper end with this block. The update() inside matters: it makes the help
        // view, whose link to the overall viewport must be taken away too.
        WzGsDevicePtr device;
        const WzGsLayoutHelperPtr helper = build(device);
        helper->update();
        ASSERT_EQ(helper->numViews(), 3u);
    }
    for (const WzDbObjectId& id : {a, m_overall})
    {
        const WzDbObjectPtr p = id.openOrThrow();
        // Both the reactor and the recorded view must be gone, on the plain viewport as well as on
        // the overall one, which the help view had taken over.
        EXPECT_EQ(p->reactors().length(), 0u);
        EXPECT_EQ(checkedCast<WzDbViewport>(p.get())->gsView(), nullptr);
    }
    // Changes after the release reach nobody (ASan watches the helper's memory).
    const WzDbObjectPtr p = a.openOrThrow(WzDb::kForWrite);
    checkedCast<WzDbViewport>(p.get())->setViewHeight(7.0);
}

TEST_F(PaperLayoutEditTest, UpdateOfALayoutThatNoLongerOpensChangesNoView)
{
    addViewport(1.0, 1.0, 1.0, 1.0, 4.0);
    WzGsDevicePtr device;
    const WzGsLayoutHelperPtr helper = build(device);
    WzGsViewImpl* view = gsOf(helper->viewAt(1));
    // Remembered so that a half-done update can be told apart from one that stopped before
    // touching the views.
    const double scale = view->lineweightToDcScale();
    m_db->suspendUndoRecording(false);
    ASSERT_TRUE(m_db->undoFiler(true));
    m_db->startUndoRecord();
    // The helper keeps the id of the erased layout, so its next update() fails on opening it.
    m_layout.openOrThrow(WzDb::kForWrite)->erase(true);
    // What matters is that the update throws, not which code it gives. The failure has to come
    // before the views are recomputed or the device is asked to draw, as the next two checks show.
    EXPECT_NE(thrownCode([&] { helper->update(); }), 0);
    EXPECT_EQ(view->lineweightToDcScale(), scale);
    EXPECT_EQ(m_log.calls.size(), 0u);
}

TEST_F(PaperLayoutEditTest, PaletteFollowsTheSpaceAndTheBackground)
{
    const WzGsDevicePtr device = newDevice(m_context.get());
    WzDbObjectId modelLayout;
    {
        const WzDbObjectPtr p = m_db->modelSpaceBlockId().openOrThrow();
        modelLayout = checkedCast<WzDbBlockTableRecord>(p.get())->getLayoutId();
    }
    // entry0 is the first palette colour, also reported by the context; deviceBackground is what
    // lies around the sheet.
    struct Case
    {
        bool paper;
        std::uint32_t background, entry0, deviceBackground;
    };
    // A background of 0 means the space's default: white for paper, black for model. Otherwise the
    // top byte is dropped, so 0xFF102030 and 0x01102030 both give 0x102030. The device's own
    // background follows entry 0 in model space but stays 0xADAEAD for paper, where it surrounds
    // the sheet.
    const Case cases[] = {
        {true, 0, 0xFFFFFF, 0xADAEAD},
        {false, 0, 0x000000, 0x000000},
        {true, 0xFF102030u, 0x102030, 0xADAEAD},
        {false, 0x01102030u, 0x102030, 0x102030},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.paper) + " " + std::to_string(c.background));
        // The device and context are the same for each case, so every call also has to replace
        // what the previous one set.
        applyLayoutPalette(device.get(), m_context.get(), c.paper ? m_layout : modelLayout, c.background);
        std::uint32_t count = 0;
        const std::uint32_t* palette = device->logicalPalette(count);
        ASSERT_EQ(count, 256u);
        EXPECT_EQ(palette[0], c.entry0);
        // One further entry is compared with the palette computed for the same background, since
        // the other colours depend on it too.
        EXPECT_EQ(palette[1], WzCmEntityColor::outputPalette(c.entry0)[1]);
        EXPECT_EQ(device->backgroundColor(), c.deviceBackground);
        EXPECT_EQ(m_context->paletteBackground(), c.entry0);
    }
    // Without a layout the space is TILEMODE's.
    applyLayoutPalette(device.get(), m_context.get(), WzDbObjectId(), 0);
    EXPECT_EQ(device->backgroundColor(), m_db->getTILEMODE() ? 0u : 0xADAEADu);
}

TEST_F(PaperLayoutViewsTest, ReleaseTwelveViewportBuilds)
{
    const WzDbDatabasePtr db = readDrawing("drawings/example_r12.dxf");
    ASSERT_TRUE(db);
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    WzDbObjectId layoutId;
    {
        // The id is read in a block of its own so that the paper space block is closed before the
        // layout's views are built.
        const WzDbObjectPtr p = db->paperSpaceBlockId().openOrThrow();
        layoutId = checkedCast<WzDbBlockTableRecord>(p.get())->getLayoutId();
    }
    // Release 12 files have no layouts of their own: the repair after reading makes them.
    if (layoutId.isNull()) GTEST_SKIP() << "no layout bound to the paper-space block after reading";
    const WzGsDevicePtr device = newDevice(context.get());
    const WzGsLayoutHelperPtr helper = buildLayoutViews(layoutId, device.get(), context.get());
    ASSERT_EQ(helper->numViews(), 1u);
    const WzDbObjectPtr p = viewportOf(helper->viewAt(0)).openOrThrow();
    const auto* vp = checkedCast<WzDbViewport>(p.get()).get();
    // The handle shows that the view presents the viewport stored in the drawing and not one made
    // anew while building; the width and height below must be the stored ones as well.
    EXPECT_EQ(p->handle().value(), 0x88u);
    EXPECT_NEAR(vp->width(), 428.2916128921509085, 1e-9);
    EXPECT_NEAR(vp->height(), 228.4221935424804997, 1e-9);
    helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
    helper->update();
}
}  // namespace layouttest

namespace layouttest
{
TEST_F(PaperLayoutEditTest, HelpViewOfModeBJoinsOnlyDuringTheDeviceUpdate)
{
    addViewport(2.0, 2.0, 2.0, 2.0, 4.0);
    setDrawViewportsFirst(true);
    // Chosen before the build. In this mode the help view is added for the device's pass and taken
    // out again, whereas in the other mode it stays in the list after the first update.
    m_context->setOptions(WzGiContextForDbDatabase::kHelperViewModeB, true);
    WzGsDevicePtr device;
    const WzGsLayoutHelperPtr helper = build(device);
    ASSERT_EQ(helper->numViews(), 2u);
    auto* overall = dynamic_cast<gstest::GsRecordingView*>(helper->viewAt(0));
    ASSERT_NE(overall, nullptr);
    std::uint32_t viewsDuringPass = 0;
    // The count inside the pass is the only sign of the help view here, because the list is back
    // to two views once update() returns.
    overall->duringGeometry = [&] { viewsDuringPass = device->numViews(); };
    // The second frame shows that the help view joins again after having been taken out, and that
    // the sheet's block does not pile up.
    for (int frame = 0; frame < 2; ++frame)
    {
        SCOPED_TRACE(frame);
        viewsDuringPass = 0;
        // Makes sure that the second frame draws as well; without a pass the callback would not
        // run and the count would stay 0.
        helper->invalidate();
        helper->update();
        EXPECT_EQ(viewsDuringPass, 3u);
        EXPECT_EQ(helper->numViews(), 2u);
        int held = 0;
        for (const DrawableHolder& h : gsOf(helper->viewAt(0))->drawables())
            held += h.drawableId == m_db->paperSpaceBlockId() ? 1 : 0;
        EXPECT_EQ(held, 1);
        const WzDbObjectPtr p = m_overall.openOrThrow();
        // The overall viewport stays linked to the sheet's own view, unlike in the other mode,
        // where the help view takes it over.
        EXPECT_EQ(checkedCast<WzDbViewport>(p.get())->gsView(), helper->viewAt(0));
    }
    overall->duringGeometry = nullptr;
}
}  // namespace layouttest

namespace layouttest
{
TEST_F(PaperLayoutViewsTest, ALayoutWithoutViewportsGetsItsOverallViewportAndPage)
{
    // gh109_1's second layout was never shown: no viewport, no page.
    const WzDbDatabasePtr db = readDrawing("drawings/2013/gh109_1.dwg");
    ASSERT_TRUE(db);
    // The page is filled in through the validator, so the checks on paper size below would have no
    // basis without one.
    ASSERT_NE(plotSettingsValidatorOf(db->appServices()), nullptr);
    const WzGiContextForDbDatabasePtr context = newContext(db.get());
    int made = 0;
    for (const WzDbObjectId& layoutId : layoutsOf(db.get()))
    {
        // A layout that already has a page, and the model layout, are skipped. The block also
        // closes the layout before the build, which is going to change it.
        double width = 0, height = 0;
        {
            const WzDbObjectPtr p = layoutId.openOrThrow();
            const auto* layout = checkedCast<WzDbLayout>(p.get()).get();
            layout->paperSize(width, height);
            if (layout->blockTableRecordId() == db->modelSpaceBlockId() || (width > 0 && height > 0)) continue;
        }
        // Counts the layouts that really were without a page, so that the test cannot pass by
        // skipping them all.
        ++made;
        const WzGsDevicePtr device = newDevice(context.get());
        const WzGsLayoutHelperPtr helper = buildLayoutViews(layoutId, device.get(), context.get());
        // Its new overall viewport is sized for the drawing's units (its view
        // then zoomed to the extents).
        ASSERT_EQ(helper->numViews(), 1u);
        {
            const WzDbObjectPtr v = viewportOf(helper->viewAt(0)).openOrThrow();
            const auto* vp = checkedCast<WzDbViewport>(v.get()).get();
            EXPECT_TRUE(vp->isOverallViewport());
            // The drawing's MEASUREMENT picks one of two fixed sizes: 0 stands for imperial units
            // and gives 8.4 by 6.4, another value gives 205.6 by 156.
            const bool imperial = db->getMEASUREMENT() == 0;
            EXPECT_EQ(vp->width(), imperial ? 8.4 : 205.6);
            EXPECT_EQ(vp->height(), imperial ? 6.4 : 156.0);
        }
        const WzDbObjectPtr p = layoutId.openOrThrow();
        const auto* layout = checkedCast<WzDbLayout>(p.get()).get();
        layout->paperSize(width, height);
        EXPECT_GT(width, 0.0);
        EXPECT_GT(height, 0.0);
        // Plotted to its extents, scaled to fit; the paper limits are the page.
        EXPECT_EQ(layout->plotAreaType(), 1);
        EXPECT_TRUE(layout->usesStandardScale());
        // Starts as an inverted box, so that the first point added sets both corners. The paper
        // limits of the database are then compared with it exactly, without tolerance.
        WzGePoint2d lo(1e20, 1e20), hi(-1e20, -1e20);
        layout->addPaperToExtents(lo, hi);
        EXPECT_EQ(db->getPLIMMIN().x, lo.x);
        EXPECT_EQ(db->getPLIMMIN().y, lo.y);
        EXPECT_EQ(db->getPLIMMAX().x, hi.x);
        EXPECT_EQ(db->getPLIMMAX().y, hi.y);
    }
    EXPECT_GE(made, 1);
}

// A view for a viewport at a place past the end of the list is refused with
// the device's error and nothing of it stays; the overall viewport erased
// and restored takes its view away and gives it back in front.
TEST_F(PaperLayoutEditTest, FarInsertAndTheOverallViewportErasedAndRestored)
{
    // With the sheet's view these two viewports make three views, so place 999 is far past the
    // end.
    const WzDbObjectId a = addViewport(1.0, 1.0, 1.0, 1.0, 4.0);
    addViewport(3.0, 1.0, 1.0, 1.0, 4.0);
    WzGsDevicePtr device;
    const WzGsLayoutHelperPtr helper = build(device);
    ASSERT_EQ(helper->numViews(), 3u);
    helper->update();
    auto* paper = dynamic_cast<WzGsPaperLayoutHelper*>(helper.get());
    ASSERT_NE(paper, nullptr);
    {
        const WzDbObjectPtr p = a.openOrThrow();
        EXPECT_EQ(thrownCode([&] { paper->insertViewport(999, checkedCast<WzDbViewport>(p.get()).get()); }),
                  eInvalidIndex);
    }
    EXPECT_EQ(helper->numViews(), 3u);
    // Erasing at a place that does not exist answers false, where inserting throws.
    EXPECT_FALSE(helper->eraseViewAt(999));
    // An update after the refused insert shows that no half-made view was left in the helper or on
    // the device.
    EXPECT_EQ(thrownCode([&] { helper->update(); }), 0);

    WzGsView* overall = paper->overallView().get();
    WzGsViewImpl* viewOfA = gsOf(helper->viewAt(static_cast<std::uint32_t>(viewIndexOf(helper.get(), a))));
    WzGsDCRect placed;
    // Taken before the erase, as the rectangle to return to.
    viewOfA->viewport(placed);
    m_db->suspendUndoRecording(false);
    ASSERT_TRUE(m_db->undoFiler(true));
    m_db->startUndoRecord();
    m_overall.openOrThrow(WzDb::kForWrite)->erase(true);
    // The sheet's view goes with its viewport while the others stay. The update that follows has
    // to cope without the sheet's mapping.
    EXPECT_EQ(helper->numViews(), 2u);
    EXPECT_EQ(thrownCode([&] { helper->update(); }), 0);
    EXPECT_EQ(thrownCode([&] { m_overall.openOrThrow(WzDb::kForWrite, true)->erase(false); }), 0);
    ASSERT_EQ(helper->numViews(), 3u);
    // In front again and the same object as before, so code that takes place 0 for the sheet stays
    // right.
    EXPECT_EQ(helper->viewAt(0), overall);
    EXPECT_EQ(paper->overallView().get(), overall);
    EXPECT_EQ(thrownCode([&] { helper->update(); }), 0);
    // The sheet's mapping places the viewport's view where it was.
    WzGsDCRect again;
    viewOfA->viewport(again);
    // Whole pixels, compared exactly: the mapping is the same as before, so there is no rounding
    // to allow for.
    EXPECT_EQ(again.m_min.x, placed.m_min.x);
    EXPECT_EQ(again.m_min.y, placed.m_min.y);
    EXPECT_EQ(again.m_max.x, placed.m_max.x);
    EXPECT_EQ(again.m_max.y, placed.m_max.y);
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// Keeps pages in memory.
class MemoryPages : public WzDbPageController
{
public:
    explicit MemoryPages(WzDbDatabase* pDb) : m_pDb(pDb) {}
    int options() override { return kPage; }
    // Copies the page out of the stream, as the stream belongs to the caller. Keys start at 1 and
    // are not reused: a viewport stored twice gets two keys, and the older page simply stays in
    // the map.
    bool store(WzStreamBuf* pStream, std::uint64_t& key) override
    {
        std::string bytes(std::size_t(pStream->size()), '\0');
        if (!bytes.empty()) pStream->readBytes(bytes.data(), std::uint32_t(bytes.size()));
        key = ++m_nextKey;
        m_pages[key] = bytes;
        return true;
    }
    // Gives a null stream for a key that was not stored. Otherwise the page is copied into a new
    // stream, which has to be rewound because writing leaves its position at the end.
    WzStreamBufPtr load(std::uint64_t key) override
    {
        const auto it = m_pages.find(key);
        if (it == m_pages.end()) return WzStreamBufPtr();
        WzMemoryStreamPtr p = newMemoryStream();
        p->writeBytes(it->second.data(), std::uint32_t(it->second.size()));
        p->rewind();
        return WzStreamBufPtr(p.get());
    }
    WzDbDatabase* database() override { return m_pDb; }
    WzResult permission(const WzDbObjectId&) override { return 0; }

    // Not owned; the test's database outlives the controller.
    WzDbDatabase* m_pDb;
    std::uint64_t m_nextKey = 0;
    std::map<std::uint64_t, std::string> m_pages;
};
}  // namespace

// A viewport paged out while a view presents it stays known to the view's
// link: a view that goes while the viewport is paged, or after it came back,
// leaves it no link (ASan watches the freed view).
TEST_F(PaperLayoutEditTest, APagedViewportLosesTheLinkOfAViewThatGoes)
{
    const WzDbObjectId a = addViewport(1.0, 1.0, 1.0, 1.0, 4.0);
    // Opening the viewport also brings it back when it is paged out, so calling this is what pages
    // it in, both in the second round and in the check after the helper has gone.
    const auto linkOf = [&] {
        const WzDbObjectPtr p = a.openOrThrow();
        return checkedCast<WzDbViewport>(p.get())->gsView();
    };
    for (const bool pageInFirst : {false, true})
    {
        SCOPED_TRACE(pageInFirst ? "paged in before the view goes" : "paged while the view goes");
        // Declared before the pager, which calls it, so that it is still there when the pager is
        // released.
        WzStaticRxObject<MemoryPages> pages(m_db.get());
        const auto pPager = WzDbPager::create(&pages);
        ASSERT_TRUE(pPager);
        {
            WzGsDevicePtr device;
            const WzGsLayoutHelperPtr helper = build(device);
            const int position = viewIndexOf(helper.get(), a);
            ASSERT_GE(position, 1);
            WzGsView* view = helper->viewAt(static_cast<std::uint32_t>(position));
            ASSERT_EQ(linkOf(), view);
            pPager->pageOut(a);
            // Makes sure that the object has really left memory; if it had stayed, the rounds
            // would not test paging at all.
            ASSERT_EQ(a.stub()->realObject(), nullptr);
            if (pageInFirst)
            {
                // The link has to survive the round trip: the reloaded object must name the same
                // view.
                EXPECT_EQ(linkOf(), view);
            }
        }
        // In the first round this is the first opening since paging out, so the stored page must
        // not bring back the freed view. In the second the viewport was in memory when its view
        // went.
        EXPECT_EQ(linkOf(), nullptr);
        {
            const WzDbObjectPtr p = a.openOrThrow();
            EXPECT_EQ(p->reactors().length(), 0u);
        }
        // A change after the helper went reaches nobody.
        const WzDbObjectPtr p = a.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbViewport>(p.get())->setViewHeight(7.0);
    }
}
}  // namespace layouttest
