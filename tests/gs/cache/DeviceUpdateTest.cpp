// The device's update of a frame: which views are regenerated and drawn, in
// which order, with what flags, and what happens when a pass fails or asks to
// stop.

#include <vector>

#include "database/meshes/WzGiSectionGeometryManager.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "gs/support/GsFixture.h"
#include "support/WzTestSupport.h"

using namespace gstest;

namespace
{
// Corners in ascending order, so nothing is flipped by default. The width of 800 is what the
// fractional viewports below are measured against.
const WzGsDCRect kUpdateOutput{{0, 0}, {800, 600}};
}  // namespace

// Fixture whose tests share the device, the context and the call log of the base. The log keeps
// growing until a test clears it, so each comparison covers all updates since the last clear.
class DeviceUpdateTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        // The context goes in by address, so tests can change its abort and appData members later
        // and the device meets the new values without a second call.
        device->setUserGiContext(&context);
    }
    // Views named "A", "B", ... added in order, side by side with gaps between
    // them (areas that touch count as overlapping), then the output size.
    std::vector<WzSmartPtr<GsRecordingView>> addViews(int n)
    {
        std::vector<WzSmartPtr<GsRecordingView>> views;
        for (int i = 0; i < n; ++i)
        {
            views.push_back(addView(std::string(1, static_cast<char>('A' + i))));
            // A spans 0 to 0.2 of the width, B 0.25 to 0.45, C 0.5 to 0.7. On the 800 wide output
            // that is x 0 to 160, 200 to 360 and 400 to 560. A fifth view would start at 1.0,
            // outside the output.
            views.back()->setViewport(WzGePoint2d(0.25 * i, 0.0), WzGePoint2d(0.25 * i + 0.2, 1.0));
        }
        // The size comes after the views are in the list, because onSize hands the rectangle to
        // the views the device has at that moment.
        device->onSize(kUpdateOutput);
        return views;
    }
};

TEST_F(GsTest, DeviceWithoutViewsIsInvalidUntilTheFirstUpdate)
{
    EXPECT_FALSE(device->isValid());
    // Starts with values unlike the expected result, so the comparison below holds only if update
    // writes the rectangle.
    WzGsDCRect updated{{1, 1}, {1, 1}};
    // The corners are given in descending order on purpose, to show that update reports them
    // sorted.
    device->onSize(WzGsDCRect{{640, 480}, {0, 0}});
    device->update(&updated);
    EXPECT_TRUE(device->isValid());
    // The output rectangle in ascending order.
    EXPECT_EQ(updated, (WzGsDCRect{{0, 0}, {640, 480}}));
}

TEST_F(DeviceUpdateTest, GeometryPassesThenScreenPassesInListOrder)
{
    const auto views = addViews(3);
    device->update();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"geometry A", "geometry B", "geometry C", "screen A", "screen B",
                                                   "screen C"}));
    // Three views regenerated together share the pass; the flag is restored after.
    EXPECT_EQ(log.multiViewDuringPass, (std::vector<bool>{true, true, true}));
    // The shared-pass bit may be up only while the views are being regenerated; left standing, it
    // would mark a later update of a single view as shared.
    EXPECT_EQ(device->flags() & kGsDeviceMultiViewPass, 0u);
    EXPECT_TRUE(device->isValid());
    for (const auto& v : views) EXPECT_TRUE(v->isValid());
    EXPECT_EQ(device->lastUpdateFailure().code, 0);

    // Nothing out of date: nothing drawn.
    log.clear();
    device->update();
    EXPECT_TRUE(log.calls.empty());

    // One view invalidated: only it is regenerated, without the shared pass.
    views[1]->invalidate();
    device->update();
    // B's area, x 200 to 360, touches neither A nor C. With touching viewports the neighbours
    // would overlap the invalid rectangle and be drawn too.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"geometry B", "screen B"}));
    EXPECT_EQ(log.multiViewDuringPass, (std::vector<bool>{false}));
}

// With partialUpdates off, a view gets one combined call, logged as "update", in place of a
// geometry call and a screen call.
TEST_F(DeviceUpdateTest, SingleStepDevicesUpdateEachViewOnce)
{
    device->partialUpdates = false;
    for (int n : {1, 2})
    {
        SCOPED_TRACE(n);
        // Without this the second round would hold three views, the A of the first round and the
        // new A and B, and the expected list would be wrong.
        device->eraseAllViews();
        log.clear();
        addViews(n);
        device->update();
        std::vector<std::string> expected{"update A"};
        if (n == 2) expected.push_back("update B");
        EXPECT_EQ(log.calls, expected);
        // One entry per view, by the count and value constructor: n = 1 gives {false}, n = 2 gives
        // {true, true}. A single view does not count as a multi-view pass.
        EXPECT_EQ(log.multiViewDuringPass, std::vector<bool>(n, n == 2));
        EXPECT_EQ(device->flags() & kGsDeviceMultiViewPass, 0u);
        EXPECT_TRUE(device->isValid());
    }
}

TEST_F(DeviceUpdateTest, AViewWhosePassThrowsIsRecordedAndTheNextStillDrawn)
{
    const auto views = addViews(3);
    // The member holds the error code to throw; 0 switches the throwing off again.
    views[1]->throwInGeometry = eInvalidInput;
    device->update();
    // B appears in both halves: its failed geometry pass neither stops C nor takes B out of the
    // screen pass.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"geometry A", "geometry B", "geometry C", "screen A", "screen B",
                                                   "screen C"}));
    const WzGsUpdateFailure& failure = device->lastUpdateFailure();
    EXPECT_EQ(failure.code, eInvalidInput);
    EXPECT_EQ(wztest::narrow(failure.text), "Invalid input");
    // Must stop the test on a mismatch, since the next line indexes the first element.
    ASSERT_EQ(failure.failedViews.size(), 1u);
    EXPECT_EQ(failure.failedViews[0].get(), views[1].get());
    // The device is left valid, with no rectangle out of date.
    EXPECT_FALSE(device->hasInvalidRects(kGsAllOverlays));
    EXPECT_EQ(device->flags() & (kGsDeviceInvalid | kGsDeviceMultiViewPass), 0u);

    // A failing screen pass is recorded the same way; the next update starts afresh.
    views[1]->throwInGeometry = 0;
    views[0]->throwInScreen = eNotApplicable;
    // The failed update left the device valid, and a valid device draws nothing, so it has to be
    // invalidated before another pass can run.
    device->invalidate();
    log.clear();
    device->update();
    EXPECT_EQ(device->lastUpdateFailure().code, eNotApplicable);
    // A fails first in the screen pass, yet the pass runs on to the last view.
    EXPECT_EQ(log.calls.back(), "screen C");
    views[0]->throwInScreen = 0;
    device->invalidate();
    device->update();
    EXPECT_EQ(device->lastUpdateFailure().code, 0);
    EXPECT_TRUE(device->lastUpdateFailure().failedViews.empty());
}

TEST_F(DeviceUpdateTest, AnAbortBetweenViewsKeepsTheRestForTheNextUpdate)
{
    const auto views = addViews(3);
    // Brings everything up to date first, so that what is out of date later comes from
    // invalidateAll or from the aborted updates.
    device->update();
    // Clears the log as well, so the next comparison sees only the calls of the update that
    // follows.
    auto invalidateAll = [&] {
        for (const auto& v : views) v->invalidate();
        log.clear();
    };

    // Asked to stop during A's geometry pass: the views already collected are
    // still regenerated, the screen pass stops before drawing anything, and
    // everything stays out of date.
    invalidateAll();
    // The view is given the context so that it can raise the abort request itself once its
    // geometry pass is done. The request then stands in context.abort, which the test resets
    // before the later updates.
    views[0]->abortAfterGeometry = &context;
    device->update();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"geometry A", "geometry B", "geometry C"}));
    EXPECT_FALSE(device->isValid());
    EXPECT_TRUE(device->hasInvalidRects(kGsAllOverlays));
    for (const auto& v : views) EXPECT_FALSE(v->isValid());

    // B stops the screen pass after itself: A drawn, B marked for another
    // pass, C untouched.
    views[0]->abortAfterGeometry = nullptr;
    views[1]->abortAfterScreen = &context;
    context.abort = false;
    log.clear();
    // No view is invalidated here: the aborted update left all three out of date, which is why all
    // three are regenerated.
    device->update();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"geometry A", "geometry B", "geometry C", "screen A", "screen B"}));
    EXPECT_EQ(views[0]->flags() & (kGsViewInvalid | kGsViewRegenNeeded), 0u);
    // Compares with the full mask, so both bits must be set; a test against zero would pass with
    // just one of them.
    EXPECT_EQ(views[1]->flags() & (kGsViewInvalid | kGsViewRegenNeeded), kGsViewInvalid | kGsViewRegenNeeded);
    EXPECT_NE(views[2]->flags() & kGsViewInvalid, 0u);

    views[1]->abortAfterScreen = nullptr;
    context.abort = false;
    log.clear();
    // The aborted update kept its invalid rectangles, A's among them, so A is
    // drawn again with the others.
    device->update();
    EXPECT_EQ(log.calls, (std::vector<std::string>{"geometry A", "geometry B", "geometry C", "screen A", "screen B",
                                                   "screen C"}));
    EXPECT_TRUE(device->isValid());
    EXPECT_FALSE(device->hasInvalidRects(kGsAllOverlays));
}

TEST_F(DeviceUpdateTest, HiddenAndOffDeviceViewsBecomeValidWithoutBeingDrawn)
{
    const auto views = addViews(2);
    views[0]->hide();
    // B lies wholly right of the output: regenerated, not drawn.
    views[1]->setViewport(WzGePoint2d(2.0, 0.0), WzGePoint2d(3.0, 1.0));
    // The viewport runs from 2.0 to 3.0 of the width, x 1600 to 2400, while the output ends at
    // 800.
    EXPECT_FALSE(views[1]->isViewportOnDevice());
    device->update();
    // Hidden A gets neither pass. B gets its geometry pass but no screen pass.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"geometry B"}));
    EXPECT_TRUE(views[1]->isValid());
    EXPECT_EQ(views[0]->flags() & kGsViewInvalid, 0u);
}

TEST_F(DeviceUpdateTest, BackgroundAndPaletteInvalidateOnlyOnAChange)
{
    const auto views = addViews(2);
    std::vector<std::uint32_t> palette(256);
    // A ramp of equal bytes: entry 7 is 0x070707 and entry 255 is 0xFFFFFF.
    for (std::uint32_t i = 0; i < 256; ++i) palette[i] = i * 0x010101u;
    device->setLogicalPalette(palette.data(), 256);
    EXPECT_TRUE(device->setBackgroundColor(0x123456));
    device->update();
    ASSERT_TRUE(device->isValid());

    // Setting the same colour also returns true, so the return value does not tell whether
    // anything changed; only the validity does.
    EXPECT_TRUE(device->setBackgroundColor(0x123456));
    device->setLogicalPalette(palette.data(), 256);
    EXPECT_TRUE(device->isValid());

    palette[7] = 0xFF;
    // The same buffer is passed as before, with entry 7 turned from 0x070707 into 0xFF. The device
    // can notice this only by comparing with values it kept itself, not with a stored pointer.
    device->setLogicalPalette(palette.data(), 256);
    EXPECT_FALSE(device->isValid());
    for (const auto& v : views) EXPECT_FALSE(v->isValid());
    std::uint32_t count = 0;
    EXPECT_EQ(device->logicalPalette(count)[7], 0xFFu);
    EXPECT_EQ(count, 256u);
    EXPECT_EQ(device->backgroundForPalette(), 0x123456u);

    // Makes the views valid again, so their invalid state below can come only from the new
    // background colour.
    device->update();
    EXPECT_TRUE(device->setBackgroundColor(0));
    for (const auto& v : views) EXPECT_FALSE(v->isValid());
}

TEST_F(DeviceUpdateTest, SizeAndFlipReachEveryView)
{
    const auto views = addViews(2);
    device->update();
    struct Case
    {
        WzGsDCRect rect;
        bool flipX, flipY;
    };
    // A flip follows from the corner order on its axis. In the first case y runs from 600 down to
    // 0, giving flipY; in the second x runs from 800 down to 0, giving flipX; ascending axes are
    // not flipped.
    const Case cases[] = {
        {{{0, 600}, {800, 0}}, false, true},
        {{{800, 0}, {0, 600}}, true, false},
        {{{10, 20}, {300, 400}}, false, false},
        {{{300, 400}, {10, 20}}, true, true},
    };
    for (const Case& c : cases)
    {
        device->onSize(c.rect);
        WzGsDCRect stored;
        device->getSize(stored);
        // The rectangle is kept as given, with descending corners unsorted, unlike the one update
        // reports.
        EXPECT_EQ(stored, c.rect);
        EXPECT_FALSE(device->isValid());
        for (const auto& v : views)
        {
            WzGsDCRect vr;
            v->viewport(vr);
            // A view's rectangle here is the whole output, not the fraction of it that its own
            // viewport covers.
            EXPECT_EQ(vr, c.rect);
            EXPECT_EQ(v->deviceFlipX(), c.flipX);
            EXPECT_EQ(v->deviceFlipY(), c.flipY);
            // A device that sets rectangle and flip together never turns its views.
            EXPECT_EQ(v->deviceOrientation(), 0);
        }
        // Makes the device valid before the next case, so each check for an invalid device tests
        // the onSize of its own case.
        device->update();
    }
    // Halves round away from zero, -2.5 to -3 and 2.5 to 3, and values beyond the 32-bit range are
    // clamped: 3e10 to 2147483647 and -3e10 to the lowest int.
    device->onSizeReal(WzGsDCRectDouble{{-2.5, 2.5}, {3e10, -3e10}});
    WzGsDCRect stored;
    device->getSize(stored);
    EXPECT_EQ(stored, (WzGsDCRect{{-3, 3}, {2147483647, -2147483647 - 1}}));
}

TEST_F(DeviceUpdateTest, ViewListEditsInvalidateTheViewsArea)
{
    auto views = addViews(2);
    device->update();
    // Adding a view already in the list changes nothing.
    device->addView(views[0].get());
    EXPECT_EQ(device->numViews(), 2u);
    EXPECT_TRUE(device->isValid());

    // The count is one past the last index, so nothing is erased and the result is false.
    EXPECT_FALSE(device->eraseViewAt(device->numViews()));
    // A view not in the list: true, and its area is still invalidated.
    const auto stranger = newView("S");
    stranger->setViewport(WzGePoint2d(0.5, 0.5), WzGePoint2d(0.75, 1.0));
    // The stranger is not in the list, so no onSize reaches it. It needs the output rectangle by
    // hand before its fractions, 0.5 to 0.75 across, can become a screen area.
    stranger->setViewport(kUpdateOutput);
    EXPECT_TRUE(device->eraseView(stranger.get()));
    WzGsDCRect area;
    stranger->screenRectInt(area);
    EXPECT_EQ(device->invalidRects(0), std::vector<WzGsDCRect>{area});

    // Uses up the stranger's invalid rectangle, so the comparison below finds B's area alone.
    device->update();
    EXPECT_TRUE(device->eraseView(views[1].get()));
    EXPECT_EQ(device->numViews(), 1u);
    views[1]->screenRectInt(area);
    EXPECT_EQ(device->invalidRects(0), std::vector<WzGsDCRect>{area});

    // A view of another device is refused; so is an insertion past the end.
    const WzGsDevicePtr other = s_pModule->createDevice();
    const WzSmartPtr<WzGsView> foreign = other->createView();
    EXPECT_EQ(wztest::thrownCode([&] { device->addView(foreign.get()); }), eInvalidInput);
    // Only one view is left in the list at this point, so index 5 is well past the end; the failed
    // call must leave the count at 1.
    EXPECT_EQ(wztest::thrownCode([&] { device->insertView(5, stranger.get()); }), eInvalidIndex);
    EXPECT_EQ(device->numViews(), 1u);
    device->insertView(0, stranger.get());
    EXPECT_EQ(device->viewAt(0), stranger.get());
    EXPECT_EQ(device->viewAt(2), nullptr);
}

TEST_F(DeviceUpdateTest, PaperScaleAndViewportApplicationDataFlags)
{
    const auto views = addViews(2);
    device->update();
    EXPECT_EQ(device->flags() & (kGsDevicePaperScale | kGsDeviceViewportAppData), 0u);
    // One view with a scale is enough to raise the device's flag. The pair of values brackets the
    // tolerance: 2e-10 away from 1 counts as a scale, 5e-11 further below does not.
    views[1]->setPaperScaleRatio(1.0 + 2e-10);
    ViewClientInfo info;
    // An invented id. The appData callback below asks only whether it is null.
    info.viewportObject = WzDbObjectId(reinterpret_cast<WzDbStub*>(0x1000));
    const auto withObject = addView("V", &info);
    context.appData = [](WzDbObjectId id) { return !id.isNull(); };
    device->update();
    EXPECT_NE(device->flags() & kGsDevicePaperScale, 0u);
    EXPECT_NE(device->flags() & kGsDeviceViewportAppData, 0u);
    views[1]->setPaperScaleRatio(1.0 + 5e-11);
    context.appData = nullptr;
    // Both flags are worked out anew by each of these updates, so they drop once their causes are
    // gone.
    device->update();
    EXPECT_EQ(device->flags() & (kGsDevicePaperScale | kGsDeviceViewportAppData), 0u);
}

namespace
{
// A drawable without an id that discards any node offered to it, so gsNode stays null. Being
// non-persistent, it is found in its holder through transientDrawable.
class LooseUpdateDrawable : public WzGiDrawable
{
public:
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
};
}  // namespace

TEST_F(DeviceUpdateTest, DrawablesKeptInRenderTypeOrderWithFlag2)
{
    const auto views = addViews(1);
    device->setFlags(device->flags() | kGsDeviceSortRenderTypes);
    std::vector<WzGsModelPtr> models;
    std::vector<WzGiDrawablePtr> drawables;
    // Added as 0, -3, 1, -3, the drawables must end up in the order of indices 1, 3, 0, 2.
    for (std::int32_t type : {0, -3, 1, -3})
    {
        models.push_back(device->createModel());
        // The type belongs to the model, so each drawable gets a model of its own, and it is set
        // before addDrawable so that the entry can be placed by it.
        dynamic_cast<WzGsBaseModel*>(models.back().get())->setRenderType(type);
        drawables.push_back(WzRxObjectImpl<LooseUpdateDrawable, WzGiDrawable>::createObject());
        views[0]->addDrawable(drawables.back().get(), models.back().get());
    }
    std::vector<std::int32_t> order;
    std::vector<const WzGiDrawable*> drawn;
    for (const DrawableHolder& h : views[0]->drawables())
    {
        order.push_back(h.model->renderType());
        drawn.push_back(h.transientDrawable.get());
    }
    EXPECT_EQ(order, (std::vector<std::int32_t>{-3, -3, 0, 1}));
    // Equal types keep their order of addition.
    EXPECT_EQ(drawn[0], drawables[1].get());
    EXPECT_EQ(drawn[1], drawables[3].get());
    std::vector<WzGsBaseModel*> distinct;
    views[0]->models(distinct);
    // Two models share the type -3 but still count separately: distinct means distinct objects,
    // not types.
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_EQ(wztest::thrownCode([&] {
                  dynamic_cast<WzGsBaseModel*>(models[0].get())->setRenderType(10);
              }),
              eInvalidInput);
    // The local models and drawables are destroyed before the views, in reverse order of
    // declaration, so the entries are removed while everything still exists.
    views[0]->eraseAllDrawables();
}

TEST_F(DeviceUpdateTest, ModelCompatibilityAndUpdateManagers)
{
    const auto views = addViews(1);
    const WzGsModelPtr model = device->createModel();
    EXPECT_TRUE(device->isModelCompatible(model.get()));
    const WzGiDrawablePtr d = WzRxObjectImpl<LooseUpdateDrawable, WzGiDrawable>::createObject();
    views[0]->addDrawable(d.get(), model.get());
    EXPECT_EQ(dynamic_cast<WzGsBaseModel*>(model.get())->firstViewDevice(), device.get());
    const WzGsDevicePtr other = s_pModule->createDevice();
    auto* otherDevice = dynamic_cast<WzGsBaseVectorizeDevice*>(other.get());
    EXPECT_TRUE(otherDevice->isModelCompatible(model.get()));
    // Now this flag differs between the model's first device and the other one, and that alone
    // ends the compatibility.
    otherDevice->setFlags(otherDevice->flags() | kGsDeviceBlockRefNodes);
    EXPECT_FALSE(otherDevice->isModelCompatible(model.get()));
    otherDevice->setFlags(otherDevice->flags() | kGsDeviceRasterReserved);
    otherDevice->setFlags(otherDevice->flags() & ~kGsDeviceBlockRefNodes);
    // The two devices still differ in kGsDeviceRasterReserved, but that difference does not count.
    EXPECT_TRUE(otherDevice->isModelCompatible(model.get()));

    // A view whose model has not regenerated it refuses update management.
    const WzGsUpdateManagerPtr manager = device->updateManager(true);
    EXPECT_EQ(wztest::thrownCode([&] { device->setUpdateManager(manager.get()); }), eNotApplicable);
    // Asking with false creates nothing. The result is empty because the manager obtained with
    // true was never installed and the attempt to set it was refused.
    EXPECT_FALSE(device->updateManager(false));
    // Regenerates the view with its model, which is what the refused call was waiting for; the
    // same call then succeeds.
    device->update();
    device->setUpdateManager(manager.get());
    EXPECT_EQ(device->updateManager(false).get(), manager.get());
    device->setUpdateManager(nullptr);
    views[0]->eraseAllDrawables();
}

TEST_F(DeviceUpdateTest, TimedUpdatesAndMultithreadingRequests)
{
    addViews(2);
    device->setOptions(kGsOptionTimedUpdate | kGsOptionRequestMtServices);
    device->update();
    // Only the sign is checked, since a pass may be too quick for the clock to measure.
    EXPECT_GE(device->regenTimeGeometry(), 0.0);
    EXPECT_GE(device->regenTimeScreen(), 0.0);
    EXPECT_NEAR(device->regenTimeTotal(), device->regenTimeGeometry() + device->regenTimeScreen(), 1e-9);
    // No thread pool: no services, whatever is asked.
    EXPECT_EQ(device->mtServices(), nullptr);
    // An update with a rectangle drops the one-shot request and the timing.
    WzGsDCRect r;
    device->invalidate();
    device->update(&r);
    EXPECT_EQ(device->options() & (kGsOptionRequestMtServices | kGsOptionTimedUpdate), 0u);
}

TEST_F(DeviceUpdateTest, AViewErasedDuringAnUpdateIsNotDrawnAndOneAddedWaitsForTheNext)
{
    for (const bool partial : {true, false})
    {
        SCOPED_TRACE(partial ? "two passes" : "single step");
        device->eraseAllViews();
        device->partialUpdates = partial;
        const auto views = addViews(3);
        WzSmartPtr<GsRecordingView> late = newView("D");
        // Runs inside A's pass, while the device is working through its views. The views vector
        // still holds B, so erasing it from the device does not destroy it.
        views[0]->duringGeometry = [&] {
            device->eraseView(views[1].get());
            device->addView(late.get());
        };
        log.clear();
        device->update();
        const std::vector<std::string> first = partial
                                                   ? std::vector<std::string>{"geometry A", "geometry C", "screen A",
                                                                              "screen C"}
                                                   : std::vector<std::string>{"update A", "update C"};
        EXPECT_EQ(log.calls, first);
        // Three views minus B plus D.
        EXPECT_EQ(device->numViews(), 3u);
        // The view added during the update is drawn by the next one.
        views[0]->duringGeometry = nullptr;
        EXPECT_FALSE(late->isValid());
        log.clear();
        device->update();
        EXPECT_EQ(log.calls, partial ? (std::vector<std::string>{"geometry D", "screen D"})
                                     : (std::vector<std::string>{"update D"}));
    }
}

namespace
{
// A drawable of a database (opened by id through the context) that keeps its node.
class KeptNodeDrawable : public WzGiDrawable
{
public:
    explicit KeptNodeDrawable(WzDbObjectId id) : m_id(id) {}
    ~KeptNodeDrawable() override
    {
        // Tells the node that its drawable is going away, so that it does not go on using a dead
        // object. The node is null if none was ever set.
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return m_id; }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    WzGsCache* node = nullptr;

private:
    WzDbObjectId m_id;
};
}  // namespace

TEST_F(DeviceUpdateTest, RootNodesOfDatabaseDrawablesAreFoundBeforeTheViewsDraw)
{
    for (const bool partial : {true, false})
    {
        SCOPED_TRACE(partial);
        device->partialUpdates = partial;
        const auto views = addViews(2);
        const WzGsModelPtr model = device->createModel();
        const WzDbObjectId id(reinterpret_cast<WzDbStub*>(0x300));
        const WzSmartPtr<KeptNodeDrawable> d = WzRxObjectImpl<KeptNodeDrawable>::createObject(id);
        // The update opens the drawable by its id, so the context must know the pair before update
        // is called.
        context.drawables.emplace_back(id, WzGiDrawablePtr(d.get()));
        views[0]->addDrawable(d.get(), model.get());
        // A hidden view's entries are left alone.
        views[1]->addDrawable(d.get(), model.get());
        views[1]->hide();
        // Adding a drawable does not look up its root node; that is left to the update.
        ASSERT_EQ(views[0]->drawables()[0].rootNode, nullptr);
        std::vector<const WzGsNode*> seen;
        views[0]->duringGeometry = [&] {
            seen.push_back(views[0]->drawables()[0].rootNode);
            seen.push_back(views[1]->drawables()[0].rootNode);
        };
        device->update();
        // Two entries mean the hook ran exactly once, in either mode.
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_NE(seen[0], nullptr);
        // The entry must hold the very node the drawable was given through setGsNode.
        EXPECT_EQ(seen[0], d->node);
        EXPECT_EQ(seen[1], nullptr);
        for (const auto& v : views)
        {
            v->eraseAllDrawables();
            device->eraseView(v.get());
        }
        // The next round uses the same id for a new drawable, so the old pair must go, or the id
        // would stand for two drawables.
        context.drawables.clear();
    }
}

TEST_F(DeviceUpdateTest, ViewsOfOneMultiViewPassShareOneSectionMap)
{
    context.sectionManager = WzRxObjectPtr(WzGiSectionGeometryManager::instance());
    // Repeated after each change of sectionManager in this test, whereas changes of abort and
    // appData in the tests above are made without it.
    device->setUserGiContext(&context);
    EXPECT_FALSE(device->sectionMap());
    const auto views = addViews(2);
    std::vector<WzRxObjectPtr> maps;
    // The vector keeps a reference to each map, so the first map stays alive and a later one
    // cannot appear at its address. The comparison of pointers between passes depends on this.
    for (const auto& v : views) v->duringGeometry = [&] { maps.push_back(device->sectionMap()); };
    device->update();
    ASSERT_EQ(maps.size(), 2u);
    ASSERT_TRUE(maps[0]);
    EXPECT_NE(dynamic_cast<WzGiSectionGeometryMap*>(maps[0].get()), nullptr);
    EXPECT_EQ(maps[1].get(), maps[0].get());
    // Dropped when the pass ends: the next pass makes its own.
    EXPECT_FALSE(device->sectionMap());
    for (const auto& v : views) v->invalidate();
    device->update();
    // The vector is not cleared between updates: 2 entries, then 4, then 5 after the single view,
    // then 7. Entries 2 and 3 belong to the second shared pass.
    ASSERT_EQ(maps.size(), 4u);
    ASSERT_TRUE(maps[2]);
    EXPECT_NE(maps[2].get(), maps[0].get());
    // One view regenerated alone shares nothing.
    views[1]->invalidate();
    device->update();
    ASSERT_EQ(maps.size(), 5u);
    EXPECT_FALSE(maps[4]);
    // A context without a manager gives none.
    context.sectionManager = nullptr;
    device->setUserGiContext(&context);
    for (const auto& v : views) v->invalidate();
    device->update();
    ASSERT_EQ(maps.size(), 7u);
    EXPECT_FALSE(maps[5]);
    // The hooks refer to the local maps vector, so they are removed before it goes out of scope.
    for (const auto& v : views) v->duringGeometry = nullptr;
}
