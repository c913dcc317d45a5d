// The view's invalidation, frozen layers, local indexes and model ids,
// cloning and copying, and its per-view settings.

#include <limits>
#include <vector>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "gs/support/GsFixture.h"
#include "support/WzTestSupport.h"

using namespace gstest;

namespace
{
// A drawable that lives in no database.
class LooseDrawable : public WzGiDrawable
{
public:
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    // The drawable keeps one plain pointer, neither counted nor owned, and gsNode() answers
    // whatever was set last.
    void setGsNode(WzGsCache* pNode) override { m_pNode = pNode; }
    WzGsCache* gsNode() const override { return m_pNode; }

private:
    WzGsCache* m_pNode = nullptr;
};

// Turns a plain number into a layer id by reading it as a stub pointer. No object stands behind
// it, so these ids serve for comparing and sorting and must not be opened. idValues() turns them
// back into numbers for the checks.
WzDbObjectId layerId(std::uintptr_t value)
{
    return WzDbObjectId(reinterpret_cast<WzDbStub*>(value));
}

std::vector<std::uintptr_t> idValues(const std::vector<WzDbObjectId>& ids)
{
    std::vector<std::uintptr_t> out;
    for (const WzDbObjectId& id : ids) out.push_back(reinterpret_cast<std::uintptr_t>(id.stub()));
    return out;
}

const WzGsDCRect kLifecycleOutput{{0, 0}, {1000, 800}};
}  // namespace

// Each test starts from a valid view, so an invalid flag or a pending rectangle seen later comes
// from the test's own calls and not from the setup.
class ViewLifecycleTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        device->setUserGiContext(&context);
        view = addView("A");
        view->setViewport(WzGePoint2d(0.1, 0.1), WzGePoint2d(0.5, 0.5));
        // The viewport is given in fractions of the output, so it has pixels only once the size is
        // known: 0.1 to 0.5 of 1000 x 800 is x 100 to 500 and y 80 to 400. The pixel numbers in
        // the tests below rest on this.
        device->onSize(kLifecycleOutput);
        device->update();
        // A fatal failure in SetUp keeps the test body from running, so no test works on a view
        // that never became valid.
        ASSERT_TRUE(view->isValid());
    }
    WzSmartPtr<GsRecordingView> view;
};

TEST_F(ViewLifecycleTest, InvalidationSendsTheViewsAreaOnce)
{
    WzGsDCRect area;
    view->screenRectInt(area);
    EXPECT_EQ(area, (WzGsDCRect{{100, 80}, {500, 400}}));
    view->invalidate();
    EXPECT_EQ(device->invalidRects(0), std::vector<WzGsDCRect>{area});
    // The update makes the view valid and empties the device's list, so the next check sees the
    // rectangle of the next call alone.
    device->update();
    // A rectangle partly outside is clipped to the view.
    view->invalidate(WzGsDCRect{{600, 300}, {450, 390}});
    // The corners came with x reversed, 600 before 450. They are put in order first and then cut
    // at the view's right edge: 450 to 600 becomes 450 to 500, while y 300 to 390 lies inside and
    // stays.
    EXPECT_EQ(device->invalidRects(0), (std::vector<WzGsDCRect>{{{450, 300}, {500, 390}}}));
    // A partial invalidation goes to the device as a rectangle and does not mark the view as
    // wholly invalid. If it did, later rectangles would be swallowed.
    EXPECT_EQ(view->flags() & kGsViewInvalid, 0u);
    device->update();
    // Wholly outside: the empty rectangle, which the device ignores.
    view->invalidate(WzGsDCRect{{600, 600}, {700, 700}});
    EXPECT_TRUE(device->invalidRects(0).empty());
    EXPECT_TRUE(device->isValid());
    // Once the view is wholly invalid a second invalidation sends nothing.
    view->invalidate();
    // Empties the device's list but leaves the view's own flag set. The rectangle sent below lies
    // inside the view, so an empty list afterwards shows that the flag held it back.
    device->clearInvalidRects(kGsAllOverlays);
    view->invalidate();
    view->invalidate(WzGsDCRect{{100, 100}, {200, 200}});
    EXPECT_TRUE(device->invalidRects(0).empty());
}

TEST_F(ViewLifecycleTest, ExtentsInvalidationOfParallelAndPerspectiveViews)
{
    view->setView(WzGePoint3d(0, 0, 100), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 400, 320, 0);
    device->update();
    // Field 400 x 320 on 400 x 320 pixels: one unit per pixel, y downwards,
    // target at the centre (300, 240).
    view->invalidate(WzGeExtents3d(WzGePoint3d(-10, -5, 0), WzGePoint3d(10, 5, 0)), nullptr, 0);
    // The box covers x 290 to 310 and y 235 to 245 around the centre, and the result is one pixel
    // larger on each side.
    EXPECT_EQ(device->invalidRects(0), (std::vector<WzGsDCRect>{{{289, 234}, {311, 246}}}));
    device->update();
    // The lineweight widens the area by half its pixels (table of 24 widths).
    std::vector<std::uint8_t> widths(24, 1);
    widths[7] = 8;  // lineweight 25
    view->setLineweightEnum(24, widths.data());
    device->update();
    view->invalidate(WzGeExtents3d(WzGePoint3d(-10, -5, 0), WzGePoint3d(10, 5, 0)), nullptr, 25);
    // Half of the 8 pixels is 4, added to the one pixel of margin: 290 - 5 = 285, 310 + 5 = 315,
    // 235 - 5 = 230 and 245 + 5 = 250.
    EXPECT_EQ(device->invalidRects(0), (std::vector<WzGsDCRect>{{{285, 230}, {315, 250}}}));
    device->update();
    // Extents that are not numbers invalidate the whole view.
    view->invalidate(WzGeExtents3d(WzGePoint3d(std::numeric_limits<double>::quiet_NaN(), 0, 0), WzGePoint3d(1, 1, 1)),
                     nullptr, 0);
    EXPECT_NE(view->flags() & kGsViewInvalid, 0u);
    device->update();
    // Wholly behind a perspective camera: nothing.
    view->setView(WzGePoint3d(0, 0, 100), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 400, 320, 1);
    device->update();
    const double f = view->focalLength();
    // The box is placed relative to the view's own focal length, from f + 5 to f + 10 along z, so
    // the test needs no fixed number for where the camera stands.
    view->invalidate(WzGeExtents3d(WzGePoint3d(-1, -1, f + 5), WzGePoint3d(1, 1, f + 10)), nullptr, 0);
    EXPECT_TRUE(device->invalidRects(0).empty());
    EXPECT_TRUE(view->isValid());
    // In front of it: something around the centre.
    view->invalidate(WzGeExtents3d(WzGePoint3d(-1, -1, 0), WzGePoint3d(1, 1, 0)), nullptr, 0);
    ASSERT_EQ(device->invalidRects(0).size(), 1u);
    const WzGsDCRect r = device->invalidRects(0)[0];
    // The exact size depends on the perspective, so the check asks only that the rectangle spans
    // the centre column, x = 300.
    EXPECT_LE(r.m_min.x, 300);
    EXPECT_GE(r.m_max.x, 300);
}

TEST_F(ViewLifecycleTest, FrozenLayersStaySortedAndChangesAreApplied)
{
    // Frozen out of order as 240, 80 and 160, so the sorted list below cannot come from the order
    // of the calls.
    for (std::uintptr_t id : {30, 10, 20}) view->freezeLayer(layerId(id * 8));
    EXPECT_EQ(idValues(view->frozenLayers()), (std::vector<std::uintptr_t>{80, 160, 240}));
    EXPECT_NE(view->flags() & kGsViewRegenNeeded, 0u);
    EXPECT_FALSE(view->isLayerVisible(layerId(160)));
    EXPECT_TRUE(view->isLayerVisible(layerId(168)));
    EXPECT_TRUE(view->isLayerVisible(WzDbObjectId()));
    // Freezing a layer twice or freezing the null id adds no entry, so the count stays at three.
    view->freezeLayer(layerId(160));
    view->freezeLayer(WzDbObjectId());
    EXPECT_EQ(view->frozenLayers().size(), 3u);
    device->update();
    // The id 792 was never frozen. Thawing it is harmless and the regeneration mark is set
    // afterwards all the same.
    view->thawLayer(layerId(99 * 8));
    EXPECT_NE(view->flags() & kGsViewRegenNeeded, 0u);

    // With a drawable of a model, a changed frozen list is applied before the
    // next regeneration, and the changed ids are the symmetric difference.
    const WzSmartPtr<WzGsModel> model = device->createModel();
    const WzGiDrawablePtr d = WzRxObjectImpl<LooseDrawable, WzGiDrawable>::createObject();
    view->addDrawable(d.get(), model.get());
    // This update takes over the list 80, 160, 240. The difference checked below is counted from
    // that state.
    device->update();
    ASSERT_TRUE(view->isValid());
    view->freezeLayer(layerId(200));
    view->thawLayer(layerId(80));
    log.clear();
    device->update();
    // The list went from 80, 160, 240 to 160, 200, 240. The thawed 80 and the new 200 are
    // reported, and the two unchanged ids are not.
    EXPECT_EQ(idValues(view->changedFrozenLayers()), (std::vector<std::uintptr_t>{80, 200}));
    EXPECT_EQ(log.calls, (std::vector<std::string>{"geometry A", "screen A"}));
    // Unchanged list: the regeneration mark is simply dropped.
    view->setFlags(view->flags() | kGsViewRegenNeeded);
    view->applyFrozenLayerChanges();
    EXPECT_EQ(view->flags() & kGsViewRegenNeeded, 0u);
    EXPECT_TRUE(view->isValid());
    view->clearFrozenLayers();
    EXPECT_TRUE(view->frozenLayers().empty());
    EXPECT_FALSE(view->isValid());
    // The drawable and the model are locals of this test, while the view belongs to the fixture
    // and outlives them, so the view lets go of them here.
    view->eraseAllDrawables();
}

TEST_F(ViewLifecycleTest, DrawablesWithoutAModelKeepTheViewInvalid)
{
    const WzGsModelPtr model = device->createModel();
    const WzGiDrawablePtr a = WzRxObjectImpl<LooseDrawable, WzGiDrawable>::createObject();
    const WzGiDrawablePtr b = WzRxObjectImpl<LooseDrawable, WzGiDrawable>::createObject();
    EXPECT_EQ(wztest::thrownCode([&] { view->addDrawable(nullptr, model.get()); }), eNullObjectPointer);
    EXPECT_TRUE(view->addDrawable(a.get(), model.get()));
    device->update();
    EXPECT_TRUE(view->isValid());
    EXPECT_EQ(view->modelOf(a.get()), model.get());
    EXPECT_TRUE(view->modelsValid());
    EXPECT_TRUE(view->addDrawable(b.get(), nullptr));
    EXPECT_EQ(view->drawableCount(), 1u);
    device->update();
    EXPECT_FALSE(view->isValid());
    // The drawable is made on the spot and was never added, so erasing it answers false instead of
    // throwing.
    EXPECT_FALSE(view->eraseDrawable(WzRxObjectImpl<LooseDrawable, WzGiDrawable>::createObject().get()));
    EXPECT_TRUE(view->eraseDrawable(b.get()));
    device->update();
    EXPECT_TRUE(view->isValid());
    // Regenerating a model's cache for the view makes it invalid until the
    // next geometry pass clears the mark.
    auto* base = dynamic_cast<WzGsBaseModel*>(model.get());
    base->invalidateView(view.get(), 0x8000);
    // The view's validity takes in that of its models: marking the model's cache is enough to make
    // isValid() false, with no call on the view itself.
    EXPECT_FALSE(view->modelsValid());
    EXPECT_FALSE(view->isValid());
    device->update();
    EXPECT_TRUE(view->isValid());
    view->eraseAllDrawables();
    EXPECT_EQ(view->drawableCount(), 0u);
    EXPECT_FALSE(view->isValid());
}

TEST_F(ViewLifecycleTest, LocalIndexesComeFromTheDeviceOrTheClient)
{
    // Both views are held to the end of the test, because a destroyed view gives its index back
    // and would shift the numbers expected below.
    const auto b = newView("B");
    const auto c = newView("C");
    EXPECT_EQ(view->localIndex(), 0u);
    EXPECT_EQ(b->localIndex(), 1u);
    EXPECT_EQ(c->localIndex(), 2u);
    // The index the device hands out is also written into the view's client info.
    EXPECT_EQ(b->clientInfo().viewportIndex, 1);
    ViewClientInfo info;
    info.flags = kGsClientGivenIndex;
    info.viewportIndex = 77;
    info.windowIndex = 5;
    const auto given = newView("G", &info);
    EXPECT_EQ(given->localIndex(), 77u);
    EXPECT_EQ(given->clientInfo().windowIndex, 5);
    // Destroying a view hands its index back; a given index is not the device's.
    WzSmartPtr<GsRecordingView> d = newView("D");
    // The next index is 3 and not 78: the client's 77 does not move the device's counter.
    EXPECT_EQ(d->localIndex(), 3u);
    d = nullptr;
    EXPECT_EQ(device->viewIds().next(), 3u);
}

TEST_F(ViewLifecycleTest, CloneAndCopyParameters)
{
    view->setView(WzGePoint3d(4, 5, 6), WzGePoint3d(1, 2, 3), WzGeVector3d(0, 0, 1), 30, 20, 1);
    view->setMode(3);
    view->setLensLength(35);
    view->setEnableFrontClip(true);
    view->setFrontClip(2.5);
    view->freezeLayer(layerId(64));
    view->setViewportBorderProperties(0xFF00, 3);
    view->setViewportBorderVisibility(true);
    view->setThreeStateOption(1);
    view->setPaperScaleRatio(2.0);
    view->hide();
    const WzSmartPtr<WzGsViewImpl> copy = view->cloneView(true, false);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.get(), view.get());
    EXPECT_TRUE(copy->position().isEqualTo(view->position()));
    EXPECT_TRUE(copy->isPerspective());
    EXPECT_EQ(copy->mode(), 3);
    // The drawing mode has its own numbering: mode 3 set above reads as 4 here.
    EXPECT_EQ(copy->drawingMode(), 4);
    EXPECT_EQ(copy->lensLength(), 35);
    EXPECT_TRUE(copy->isFrontClipped());
    EXPECT_EQ(copy->frontClip(), 2.5);
    EXPECT_EQ(idValues(copy->frozenLayers()), std::vector<std::uintptr_t>{64});
    EXPECT_TRUE(copy->isViewportBorderVisible());
    EXPECT_EQ(copy->threeStateOption(), 1);
    EXPECT_EQ(copy->paperScaleRatio(), 2.0);
    EXPECT_FALSE(copy->isVisible());
    WzGsDCRectDouble a, b;
    view->viewport(a);
    copy->viewport(b);
    EXPECT_EQ(a, b);

    // Without a device there is nothing to clone with; a destination of
    // another class is refused.
    const WzSmartPtr<WzGsViewImpl> loose = WzRxObjectImpl<GsRecordingView, WzGsViewImpl>::createObject(nullptr);
    // A missing device gives a null result, not an exception.
    EXPECT_FALSE(loose->cloneView());
    class OtherView : public WzGsView
    {
    public:
        // The object lives on the stack, so counting does nothing. A count that deleted the object
        // at zero would free stack memory.
        void addReference() override {}
        void releaseReference() override {}
    } other;
    EXPECT_EQ(wztest::thrownCode([&] { view->copyViewParameters(&other); }), 63);
}

TEST_F(ViewLifecycleTest, ModelIdsAreDenseSharedAndReleased)
{
    const WzGsModelPtr m = device->createModel();
    auto* model = dynamic_cast<WzGsBaseModel*>(m.get());
    WzGsBaseModelLocalIds* ids = model->localIds();
    EXPECT_EQ(ids->maxViewId(), 0u);
    const auto b = newView("B");
    const auto c = newView("C");
    // viewId() only looks an id up and answers kNoId for an unknown view, while localViewId()
    // assigns one on the first request. The order of the calls below therefore decides the ids.
    EXPECT_EQ(ids->viewId(b.get()), WzGsBaseModelLocalIds::kNoId);
    EXPECT_EQ(model->localViewId(view.get()), 0u);
    EXPECT_EQ(model->localViewId(b.get()), 1u);
    EXPECT_EQ(model->localViewId(c.get()), 2u);
    EXPECT_EQ(model->maxLocalViewId(), 2u);
    ids->releaseViewId(b.get());
    auto* impl = dynamic_cast<WzGsBaseModelLocalIdsImpl*>(ids);
    // Id 1 lay between two ids in use, so it becomes a hole on the free list, and the next new
    // view takes it before a higher number is used.
    EXPECT_EQ(impl->slots().freeList(), std::vector<std::uint32_t>{1});
    WzSmartPtr<GsRecordingView> d = newView("D");
    EXPECT_EQ(model->localViewId(d.get()), 1u);
    ids->releaseViewId(c.get());
    // Id 2 was the highest, so releasing it lowers the counter from 3 to 2 and leaves no hole
    // behind.
    EXPECT_EQ(impl->slots().next(), 2u);
    EXPECT_TRUE(impl->slots().freeList().empty());

    // Two views of one viewport share one id; the id stays while one holds it.
    ViewClientInfo info;
    info.flags = kGsClientGivenIndex;
    // Giving the twin the first view's index, 0, puts both on the same viewport, which is what
    // makes them share an id.
    info.viewportIndex = static_cast<std::int32_t>(view->localIndex());
    WzSmartPtr<GsRecordingView> twin = newView("T", &info);
    EXPECT_EQ(model->localViewId(twin.get()), 0u);
    twin = nullptr;
    EXPECT_EQ(ids->viewId(view.get()), 0u);
    EXPECT_TRUE(impl->slots().isValid(0));

    // An id taken from a view to share with is released with the view.
    WzSmartPtr<GsRecordingView> e = newView("E");
    // Without the second argument the new view would get the next id, 2. With it, the view takes
    // over id 1 from d.
    EXPECT_EQ(model->localViewId(e.get(), d.get()), 1u);
    EXPECT_EQ(ids->viewId(e.get()), 1u);
    // The address is kept as a key for the lookup after the view is gone and must not be
    // dereferenced then.
    const WzGsViewImpl* eAddress = e.get();
    e = nullptr;
    EXPECT_EQ(ids->viewId(eAddress), WzGsBaseModelLocalIds::kNoId);
    EXPECT_EQ(ids->viewId(d.get()), 1u);
}

TEST_F(ViewLifecycleTest, ViewportIndexIsCachedForTheLastModel)
{
    const WzGsModelPtr m1 = device->createModel();
    const WzGsModelPtr m2 = device->createModel();
    auto* a = dynamic_cast<WzGsBaseModel*>(m1.get());
    auto* b = dynamic_cast<WzGsBaseModel*>(m2.get());
    const auto other = newView("B");
    // Another view takes id 0 in the first model, so the tested view gets 1 there but 0 in the
    // second. The two answers can then be told apart.
    EXPECT_EQ(a->localViewId(other.get()), 0u);
    EXPECT_EQ(view->viewportIndexFor(a), 1u);
    // The cached answer stands even when the table changes behind it.
    a->localIds()->setViewId(view.get(), 9);
    EXPECT_EQ(view->viewportIndexFor(a), 1u);
    EXPECT_EQ(view->viewportIndexFor(b), 0u);
    // Asking for the second model replaced the single cached entry, so this call reads the table
    // again and finds the 9 set above.
    EXPECT_EQ(view->viewportIndexFor(a), 9u);
    // With no model there is no table to ask, and the view's own local index is the answer.
    EXPECT_EQ(view->viewportIndexFor(nullptr), view->localIndex());
}

TEST_F(ViewLifecycleTest, AViewOutlivingItsDeviceForgetsIt)
{
    // A second device is used so that it can be destroyed on its own while the fixture's device
    // lives on.
    WzGsDevicePtr other = s_pModule->createDevice();
    WzSmartPtr<WzGsView> loose = other->createView();
    auto* v = dynamic_cast<WzGsViewImpl*>(loose.get());
    ASSERT_NE(v, nullptr);
    other->addView(v);
    EXPECT_EQ(v->device(), other.get());
    // Drops the last reference, so the device is destroyed here, and it must clear the view's
    // pointer to it on the way out.
    other = nullptr;
    EXPECT_EQ(v->device(), nullptr);
    // Invalidating and destroying the view no longer reach the device.
    v->setFlags(v->flags() & ~kGsViewInvalid);
    v->invalidate();
    EXPECT_NE(v->flags() & kGsViewInvalid, 0u);
    loose = nullptr;
}

TEST_F(ViewLifecycleTest, SelectionHandsDoublePointsOnWhileSelecting)
{
    const WzGsDCPoint points[] = {{10, 20}, {-30, 40}};
    log.clear();
    view->select(points, 2, nullptr, 3);
    // The recorded word "selecting" shows that the flag was set during the call, and the next
    // check shows that it was taken back afterwards. The integer points arrive in order with their
    // signs kept.
    EXPECT_EQ(log.calls, std::vector<std::string>{"select A 10,20 -30,40 3 selecting"});
    EXPECT_EQ(view->flags() & kGsViewSelecting, 0u);
    EXPECT_EQ(wztest::thrownCode([&] { view->select(points, -1, nullptr, 0); }), eInvalidInput);
}
