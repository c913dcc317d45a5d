// What a view's vectorizer sends to the device through the passes of an
// update: points in device coordinates, display lists recorded once and
// played once, drawable errors contained and counted, the viewport border.

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>

#include "gs/vectorizer/VectorizerFixture.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/values/WzVariant.h"

using namespace gstest;

namespace
{
// Draws one polyline through the given world points.
GsTestDrawablePtr passPolyline(std::vector<WzGePoint3d> points)
{
    // The points are captured by value because the drawable is drawn later, when the caller's list
    // no longer exists.
    return makeTestDrawable([points](WzGiWorldDraw* pWd) {
        pWd->geometry().polyline(std::uint32_t(points.size()), points.data(), nullptr, -1);
    });
}

void passExpectNear(const WzGePoint3d& a, const WzGePoint3d& b)
{
    // Only x and y are compared; a difference in depth passes unnoticed.
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
}

WzDbObjectId passId(std::uintptr_t value)
{
    // The number itself becomes the stub pointer, with no object behind it. The tests use such ids
    // for comparison and as keys in context.drawables.
    return WzDbObjectId(reinterpret_cast<WzDbStub*>(value));
}
}  // namespace

class VectorizerPassTest : public VectorizerTest
{
};

TEST_F(VectorizerPassTest, PointsReachTheDeviceInDeviceCoordinates)
{
    // Points off the axes and off the grid, inside the view.
    const std::vector<WzGePoint3d> pts = {{-37.25, 11.5, 0}, {3.125, -49.0, 0}, {41.0, 27.75, 0}};
    const GsTestDrawablePtr d = passPolyline(pts);
    view->addDrawable(d.get(), nullptr);
    device->update();
    const std::vector<GsPrimitive> lines = ofKind("polyline");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].points.size(), 3u);
    // The 100 by 100 view fills a 200 by 200 device with y turned over: (-37.25, 11.5) arrives at
    // (25.5, 77).
    for (std::size_t i = 0; i < pts.size(); ++i) passExpectNear(lines[0].points[i], toDevice(pts[i].x, pts[i].y));
    // A model transform pushed by the drawable moves the points with it.
    view->primitives().clear();
    view->eraseAllDrawables();
    const GsTestDrawablePtr moved = makeTestDrawable([](WzGiWorldDraw* pWd) {
        WzGeMatrix3d m;
        m.setToTranslation(WzGeVector3d(-10, 4, 0));
        // The matrix holds for the first polyline only. The second one, drawn after the pop with
        // the same points, shows that the pop restores the previous state.
        pWd->geometry().pushModelTransform(m);
        const WzGePoint3d p[2] = {{1, 2, 0}, {7, -3, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
        pWd->geometry().popModelTransform();
        pWd->geometry().polyline(2, p, nullptr, -1);
    });
    view->addDrawable(moved.get(), nullptr);
    device->update();
    const std::vector<GsPrimitive> two = ofKind("polyline");
    ASSERT_EQ(two.size(), 2u);
    // (1, 2) moved by (-10, 4) is (-9, 6), and (7, -3) becomes (-3, 1).
    passExpectNear(two[0].points[0], toDevice(-9, 6));
    passExpectNear(two[0].points[1], toDevice(-3, 1));
    passExpectNear(two[1].points[0], toDevice(1, 2));
    passExpectNear(two[1].points[1], toDevice(7, -3));
}

TEST_F(VectorizerPassTest, DisplayListsReachTheDeviceAsDirectDrawingDoes)
{
    // Colours, lineweights and shapes change between the primitives.
    auto drawFn = [](WzGiWorldDraw* pWd) {
        pWd->subEntityTraits().setColor(1);
        pWd->subEntityTraits().setLineWeight(35);
        const WzGePoint3d a[2] = {{-20, -20, 0}, {20, 25, 0}};
        pWd->geometry().polyline(2, a, nullptr, -1);
        pWd->subEntityTraits().setColor(5);
        const WzGePoint3d b[3] = {{0, 0, 0}, {10, 0, 0}, {5, 8, 0}};
        pWd->geometry().polygon(3, b);
        pWd->subEntityTraits().setLineWeight(0);
        const WzGePoint3d c[2] = {{-45, 30, 0}, {-30, 44, 0}};
        pWd->geometry().polyline(2, c, nullptr, -1);
    };
    std::vector<GsPrimitive> results[2];
    // Run 0 draws directly and run 1 through display lists; the index is also the place in
    // results.
    for (int lists = 0; lists < 2; ++lists)
    {
        view->displayLists = lists != 0;
        view->primitives().clear();
        view->eraseAllDrawables();
        const GsTestDrawablePtr d = makeTestDrawable(drawFn);
        view->addDrawable(d.get(), nullptr);
        // The view was already brought up to date by the previous run, so it is marked invalid to
        // make the update draw again.
        device->invalidate();
        device->update();
        results[lists] = view->primitives();
        if (lists)
        {
            // Recorded by the geometry pass, played once by the screen pass.
            EXPECT_EQ(d->draws, 1);
            EXPECT_EQ(view->listsMade, 1);
            EXPECT_EQ(view->listsPlayed, 1);
            // The entry gives its list up once it has been played, which is why the extra screen
            // pass below has to call the drawable.
            EXPECT_FALSE(view->drawablesForPass()[0].displayList);
        }
        else
            EXPECT_EQ(d->draws, 2);  // extents in the geometry pass, then the screen
    }
    // The fixed count keeps two empty runs from passing as equal.
    ASSERT_EQ(results[0].size(), 3u);
    ASSERT_EQ(results[1].size(), results[0].size());
    for (std::size_t i = 0; i < results[0].size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(results[1][i].kind, results[0][i].kind);
        EXPECT_EQ(results[1][i].rgb, results[0][i].rgb);
        EXPECT_EQ(results[1][i].lineweight, results[0][i].lineweight);
        ASSERT_EQ(results[1][i].points.size(), results[0][i].points.size());
        for (std::size_t k = 0; k < results[0][i].points.size(); ++k)
            passExpectNear(results[1][i].points[k], results[0][i].points[k]);
    }
    // The primitives hold colours as 0xRRGGBB, so index 1 arrives as pure red and index 5 as pure
    // blue.
    EXPECT_EQ(results[0][0].rgb, 0xFF0000u);  // index 1
    EXPECT_EQ(results[0][1].rgb, 0x0000FFu);  // index 5
    EXPECT_EQ(results[0][0].lineweight, 35);
    // A second screen pass without a geometry pass draws the drawable itself.
    const int before = view->listsPlayed;
    view->primitives().clear();
    // The local drawable of the loop is gone by now; the view's entry keeps the last one alive,
    // and lists are still switched on.
    view->screenPass();
    EXPECT_EQ(view->listsPlayed, before);
    EXPECT_EQ(view->primitives().size(), 3u);
}

TEST_F(VectorizerPassTest, DrawableExtentsAreMeasuredByTheGeometryPass)
{
    // The measured box has to be the same whether the geometry pass draws directly or records a
    // list.
    for (const bool lists : {false, true})
    {
        SCOPED_TRACE(lists);
        view->displayLists = lists;
        view->eraseAllDrawables();
        // The smallest x and the largest y come from the first point, the other two limits from
        // the second, so the box has to be built for each axis separately.
        const GsTestDrawablePtr d = passPolyline({{-12.5, 3, 0}, {30, -7.25, 0}});
        const GsTestDrawablePtr nothing = makeTestDrawable(nullptr);
        view->addDrawable(d.get(), nullptr);
        view->addDrawable(nothing.get(), nullptr);
        device->invalidate();
        device->update();
        // The empty drawable must not widen this box; a stray point at the origin would go unseen
        // here, since the origin lies inside it.
        const WzGeExtents3d e = view->overlayExtents(0);
        ASSERT_TRUE(e.isValidExtents());
        EXPECT_NEAR(e.minPoint().x, -12.5, 1e-9);
        EXPECT_NEAR(e.maxPoint().x, 30, 1e-9);
        EXPECT_NEAR(e.minPoint().y, -7.25, 1e-9);
        EXPECT_NEAR(e.maxPoint().y, 3, 1e-9);
        if (lists)
        {
            // A drawable that draws nothing ends with the empty box.
            EXPECT_FALSE(view->drawablesForPass()[1].extents.isValidExtents());
            EXPECT_TRUE(view->drawablesForPass()[0].extents.isValidExtents());
        }
    }
}

TEST_F(VectorizerPassTest, OneFailingDrawableDoesNotStopTheOthers)
{
    const GsTestDrawablePtr a = passPolyline({{-10, -10, 0}, {10, 10, 0}});
    const GsTestDrawablePtr bad = makeTestDrawable([](WzGiWorldDraw* pWd) {
        const WzGePoint3d p[2] = {{0, 0, 0}, {1, 1, 0}};
        // This line goes out before the throw, and what was sent already is not taken back.
        pWd->geometry().polyline(2, p, nullptr, -1);
        throw WzError(eInvalidInput);
    });
    const GsTestDrawablePtr c = passPolyline({{-30, 5, 0}, {30, 5, 0}});
    view->addDrawable(a.get(), nullptr);
    view->addDrawable(bad.get(), nullptr);
    view->addDrawable(c.get(), nullptr);
    view->clearDrawableErrors();
    device->update();
    // The two good ones, and what the bad one drew before it failed.
    ASSERT_EQ(ofKind("polyline").size(), 3u);
    // Index 2 is the line of c, added last, so the pass did go on after the failure.
    passExpectNear(ofKind("polyline")[2].points[0], toDevice(-30, 5));
    // At least one rather than exactly one, as a drawable can be called by the geometry pass and
    // again by the screen pass, failing each time.
    ASSERT_GE(view->drawableErrorCount(), 1u);
    EXPECT_EQ(view->drawableErrors()[0].code, eInvalidInput);
    // The update itself succeeded; the device's record counts the drawable.
    EXPECT_EQ(device->lastUpdateFailure().code, 0);
    EXPECT_EQ(device->lastUpdateFailure().drawableErrors, view->drawableErrorCount());
    ASSERT_FALSE(device->lastUpdateFailure().firstDrawableErrors.empty());
    EXPECT_EQ(device->lastUpdateFailure().firstDrawableErrors[0].code, eInvalidInput);

    // An error that is not a WzError counts as an unknown error.
    view->eraseAllDrawables();
    view->clearDrawableErrors();
    const GsTestDrawablePtr odd = makeTestDrawable([](WzGiWorldDraw*) { throw 42; });
    view->addDrawable(odd.get(), nullptr);
    view->addDrawable(c.get(), nullptr);
    view->primitives().clear();
    // A single screen pass calls the drawable once, which is why the error count can be exact
    // here.
    view->screenPass();
    EXPECT_EQ(view->drawableErrorCount(), 1u);
    EXPECT_EQ(ofKind("polyline").size(), 1u);
}

TEST_F(VectorizerPassTest, OutOfMemoryLeavesThePassAndTheVectorizerIsGivenBack)
{
    // Unlike the errors of the test above, std::bad_alloc is not contained at the drawable: it
    // leaves the whole pass.
    const GsTestDrawablePtr greedy = makeTestDrawable([](WzGiWorldDraw*) { throw std::bad_alloc(); });
    const GsTestDrawablePtr c = passPolyline({{-30, 5, 0}, {30, 5, 0}});
    view->addDrawable(greedy.get(), nullptr);
    view->addDrawable(c.get(), nullptr);
    // The counter starts at a value other than 0, so the 0 read after the throw must have been
    // written while the pass was being left.
    device->vectorizerIdCounter().store(5);
    EXPECT_THROW(view->screenPass(), std::bad_alloc);
    EXPECT_EQ(view->vectorizerId(), 0);
    EXPECT_EQ(device->vectorizerIdCounter().load(), 0);
    // The second drawable was never reached, because the exception ended the loop over the
    // entries.
    EXPECT_TRUE(ofKind("polyline").empty());
    // The vectorizer is usable again.
    view->eraseDrawable(greedy.get());
    view->screenPass();
    EXPECT_EQ(ofKind("polyline").size(), 1u);
}

TEST_F(VectorizerPassTest, ADrawableThatInsertsItselfStops)
{
    const WzDbObjectId id = passId(0x5150);
    // The draw function needs the drawable it belongs to, which does not exist yet; it captures
    // this variable by reference and reads it only when drawn.
    GsTestDrawable* pSelf = nullptr;
    const GsTestDrawablePtr self = makeTestDrawable(
        [&pSelf](WzGiWorldDraw* pWd) {
            const WzGePoint3d p[2] = {{0, 0, 0}, {4, 4, 0}};
            pWd->geometry().polyline(2, p, nullptr, -1);
            pWd->geometry().draw(pSelf);
        },
        id);
    pSelf = self.get();
    // The id is registered with the fixture's context so that the drawable can be found by it.
    context.drawables.emplace_back(id, WzGiDrawablePtr(self.get()));
    // A chain of fresh drawables, each drawing the next: deeper than any
    // real nesting of blocks.
    int depth = 0;
    // The function captures itself by reference, so it has to outlive the drawables made from it.
    // Each call makes a new drawable, so none ever repeats and only the nesting limit ends the
    // chain.
    std::function<void(WzGiWorldDraw*)> level = [&](WzGiWorldDraw* pWd) {
        ++depth;
        const GsTestDrawablePtr next = makeTestDrawable(level);
        pWd->geometry().draw(next.get());
    };
    const GsTestDrawablePtr deep = makeTestDrawable(level);
    view->addDrawable(self.get(), nullptr);
    view->clearDrawableErrors();
    view->screenPass();
    // The inner draw is refused before the drawable is called again, so there is one call, one
    // line and one error carrying the drawable's id.
    EXPECT_EQ(self->draws, 1);
    EXPECT_EQ(ofKind("polyline").size(), 1u);
    ASSERT_EQ(view->drawableErrorCount(), 1u);
    EXPECT_EQ(view->drawableErrors()[0].code, eEntityReferencesItself);
    EXPECT_EQ(view->drawableErrors()[0].drawableId.stub(), id.stub());

    view->eraseAllDrawables();
    view->addDrawable(deep.get(), nullptr);
    view->clearDrawableErrors();
    view->screenPass();
    // Exactly as many levels run as the limit allows, and the next one is refused. The single
    // error shows that the levels above do not report it again on the way out.
    EXPECT_EQ(depth, WzGsBaseVectorizer::kMaxDrawNesting);
    ASSERT_EQ(view->drawableErrorCount(), 1u);
    EXPECT_EQ(view->drawableErrors()[0].code, eOutOfRange);
    // The context belongs to the fixture, so its entry for this test's drawable is taken out here.
    context.drawables.clear();
}

TEST_F(VectorizerPassTest, ViewportBorderFollowsTheClipRegion)
{
    view->setViewportBorderVisibility(true);
    // The border colour keeps red in its lowest byte while primitives keep it in the highest, so
    // 0x0000FF must come out as 0xFF0000.
    view->setViewportBorderProperties(0x0000FF, 3);  // red in the lowest byte
    device->update();
    std::vector<GsPrimitive> border = ofKind("polyline");
    ASSERT_EQ(border.size(), 1u);
    // Four corners and the first one again make five points, since a polyline does not close
    // itself.
    ASSERT_EQ(border[0].points.size(), 5u);
    EXPECT_EQ(border[0].rgb, 0xFF0000u);
    // The width of 3 set above does not arrive as a lineweight; the border is sent with 0.
    EXPECT_EQ(border[0].lineweight, 0);
    // The outline starts at the lower left corner, device (0, 200); index 2 is the opposite
    // corner, device (200, 0).
    passExpectNear(border[0].points[0], toDevice(-50, -50));
    passExpectNear(border[0].points[2], toDevice(50, 50));
    passExpectNear(border[0].points[4], border[0].points[0]);
    EXPECT_TRUE(view->lineweightEnum().empty());

    // Two contours of 4 and 3 device points: closed polylines of 5 and 4.
    const std::int32_t counts[2] = {4, 3};
    const WzGePoint2d pts[7] = {{20, 20}, {80, 20}, {80, 90}, {20, 90}, {120, 150}, {180, 150}, {150, 110}};
    view->setViewportClipRegion(2, counts, pts, 7);
    const std::uint8_t table[3] = {1, 2, 3};
    view->setLineweightEnum(3, table);
    view->primitives().clear();
    device->invalidate();
    device->update();
    border = ofKind("polyline");
    ASSERT_EQ(border.size(), 2u);
    ASSERT_EQ(border[0].points.size(), 5u);
    ASSERT_EQ(border[1].points.size(), 4u);
    // The region is given in device points already, so the border repeats them without the view's
    // mapping.
    passExpectNear(border[0].points[1], WzGePoint3d(80, 20, 0));
    passExpectNear(border[1].points[2], WzGePoint3d(150, 110, 0));
    passExpectNear(border[1].points[3], border[1].points[0]);
    ASSERT_EQ(view->lineweightEnum().size(), 3u);
    EXPECT_EQ(view->lineweightEnum()[0], 1);

    // Not visible: nothing.
    view->setViewportBorderVisibility(false);
    // The view has no drawables, so anything left in the list after this pass would be the border.
    view->primitives().clear();
    view->screenPass();
    EXPECT_TRUE(view->primitives().empty());
}

TEST_F(VectorizerPassTest, SingleStepUpdateDrawsOnlyAnInvalidView)
{
    const GsTestDrawablePtr d = passPolyline({{-1, -1, 0}, {1, 1, 0}});
    view->addDrawable(d.get(), nullptr);
    // The view is put into a mixed state, not invalid but with the regeneration bit set. That bit
    // alone draws nothing, yet updateView clears it.
    view->setFlags(view->flags() & ~kGsViewInvalid);
    view->setFlags(view->flags() | kGsViewRegenNeeded);
    view->updateView();
    EXPECT_TRUE(view->primitives().empty());
    EXPECT_FALSE(view->flags() & kGsViewRegenNeeded);
    view->invalidate();
    view->updateView();
    EXPECT_EQ(ofKind("polyline").size(), 1u);
    EXPECT_FALSE(view->flags() & (kGsViewInvalid | kGsViewRegenNeeded));
    // An id of 0 means that updateView has given its vectorizer back.
    EXPECT_EQ(view->vectorizerId(), 0);
}

TEST_F(VectorizerPassTest, ViewExtentsKeepTheListAlsoWhenTheVectorizerThrows)
{
    const GsTestDrawablePtr a = passPolyline({{-20, -5, 0}, {12, 30, 0}});
    const GsTestDrawablePtr b = passPolyline({{3, 3, 0}, {4, 4, 0}});
    const GsTestDrawablePtr greedy = makeTestDrawable([](WzGiWorldDraw*) { throw std::bad_alloc(); });
    view->addDrawable(a.get(), nullptr);
    view->addDrawable(b.get(), nullptr);
    // Entries for which this answers true are left out, so a is skipped and only b is measured.
    view->layoutTest = [&](const DrawableHolder& h) { return h.transientDrawable.get() == a.get(); };
    WzGeExtents3d e;
    ASSERT_TRUE(view->viewExtents(e));
    // Only b counts; the box is in eye coordinates (the view looks down z).
    EXPECT_NEAR(e.minPoint().x, 3, 1e-9);
    EXPECT_NEAR(e.maxPoint().y, 4, 1e-9);
    // Skipped entries have to be back in the list, in their old order, once the measuring is over.
    ASSERT_EQ(view->drawables().size(), 2u);
    EXPECT_EQ(view->drawables()[0].transientDrawable.get(), a.get());
    // Measuring runs the draw functions but sends nothing to the device.
    EXPECT_TRUE(view->primitives().empty());

    view->addDrawable(greedy.get(), nullptr);
    // The throw comes while a is still being left out, so the checks below show that the full list
    // of three is put back on this path too.
    EXPECT_THROW(view->viewExtents(e), std::bad_alloc);
    ASSERT_EQ(view->drawables().size(), 3u);
    EXPECT_EQ(view->drawables()[0].transientDrawable.get(), a.get());
    EXPECT_EQ(view->drawables()[1].transientDrawable.get(), b.get());
    EXPECT_EQ(view->drawables()[2].transientDrawable.get(), greedy.get());
    EXPECT_EQ(view->vectorizerId(), 0);

    // A single point has no noticeable size.
    view->eraseAllDrawables();
    // Two equal points give a box of zero size, for which viewExtents answers false.
    const GsTestDrawablePtr dot = passPolyline({{7, 7, 0}, {7, 7, 0}});
    view->addDrawable(dot.get(), nullptr);
    // The filter is removed so that it has no say in the result for the dot.
    view->layoutTest = nullptr;
    EXPECT_FALSE(view->viewExtents(e));
}

TEST_F(VectorizerPassTest, XlinesAndRaysAreCutToTheView)
{
    const GsTestDrawablePtr d = makeTestDrawable([](WzGiWorldDraw* pWd) {
        pWd->geometry().xline(WzGePoint3d(-3, 2, 0), WzGePoint3d(5, 6, 0));  // slope 1/2
        pWd->geometry().ray(WzGePoint3d(10, -10, 0), WzGePoint3d(11, -12, 0));  // slope -2
    });
    view->addDrawable(d.get(), nullptr);
    device->update();
    // This refers to the view's own list and covers primitives of all kinds, so the list must not
    // be cleared while it is in use.
    const std::vector<GsPrimitive>& prims = view->primitives();
    ASSERT_EQ(prims.size(), 2u);
    for (const GsPrimitive& p : prims)
    {
        SCOPED_TRACE(p.kind);
        ASSERT_GE(p.points.size(), 2u);
        for (const WzGePoint3d& q : p.points)
        {
            // The device runs from 0 to 200 on both axes. The small margin allows for rounding
            // where a line is cut exactly at the edge.
            EXPECT_GE(q.x, -1e-6);
            EXPECT_LE(q.x, 200 + 1e-6);
            EXPECT_GE(q.y, -1e-6);
            EXPECT_LE(q.y, 200 + 1e-6);
        }
    }
    // The xline runs from the left edge to the right edge: y = 2 + (x + 3) / 2.
    const GsPrimitive& x = prims[0];
    // At x = -50 the line is at y = -21.5, device (0, 143); at x = 50 it is at 28.5, device (200,
    // 43). Dividing by 2.0 matters, since an integer division would turn -23.5 into -23.
    passExpectNear(x.points.front(), toDevice(-50, 2 + (-50 + 3) / 2.0));
    passExpectNear(x.points.back(), toDevice(50, 2 + (50 + 3) / 2.0));
    // The ray starts at its base and leaves through the bottom edge.
    const GsPrimitive& r = prims[1];
    passExpectNear(r.points.front(), toDevice(10, -10));
    // From (10, -10) to the bottom edge at y = -50 the ray falls by 40, which at slope -2 takes 20
    // in x and ends at (30, -50).
    passExpectNear(r.points.back(), toDevice(30, -50));
}

TEST_F(VectorizerPassTest, ViewportsWithApplicationDataLeaveOutPersistentDrawables)
{
    ViewClientInfo info;
    info.viewportObject = passId(0x9000);
    // Only this one viewport object is said to carry application data; any other id gets false.
    context.appData = [](WzDbObjectId id) { return id.stub() == reinterpret_cast<WzDbStub*>(0x9000); };
    const WzSmartPtr<WzGsView> p = device->createView(&info, false);
    WzSmartPtr<GsVectorView> v(dynamic_cast<GsVectorView*>(p.get()));
    ASSERT_TRUE(v);
    // This is a second view next to the fixture's, so it needs its own place on the device and its
    // own camera.
    device->addView(v.get());
    v->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
    const WzDbObjectId id = passId(0x9100);
    auto drawFn = [](WzGiWorldDraw* pWd) {
        const WzGePoint3d q[2] = {{0, 0, 0}, {1, 1, 0}};
        pWd->geometry().polyline(2, q, nullptr, -1);
    };
    // The two drawables draw the same line and differ in the id alone: the one with an id counts
    // as persistent and is left out.
    const GsTestDrawablePtr persistent = makeTestDrawable(drawFn, id);
    const GsTestDrawablePtr transient = makeTestDrawable(drawFn);
    context.drawables.emplace_back(id, WzGiDrawablePtr(persistent.get()));
    v->addDrawable(persistent.get(), nullptr);
    v->addDrawable(transient.get(), nullptr);
    v->screenPass();
    EXPECT_TRUE(static_cast<WzGsBaseVectorizer&>(*v).viewportHasAppData());
    EXPECT_EQ(persistent->draws, 0);
    EXPECT_EQ(transient->draws, 1);
    // The single primitive is the line of the drawable without an id.
    EXPECT_EQ(v->primitives().size(), 1u);
    // Without the application's data both are drawn.
    context.appData = nullptr;
    v->primitives().clear();
    v->screenPass();
    EXPECT_EQ(persistent->draws, 1);
    EXPECT_EQ(v->primitives().size(), 2u);
    v->eraseAllDrawables();
    context.drawables.clear();
}

TEST_F(VectorizerPassTest, TheTimeLimitHoldsUntilTheEndOfTheDisplayPass)
{
    WzGsBaseVectorizer& v = *view;
    // Without the device's frame-rate flag a frame rate sets no limit.
    view->setFrameRate(1e9);
    v.beginViewPass();
    EXPECT_FALSE(v.isTimeLimitExceeded());
    v.endViewPass();
    // With it, a limit of a nanosecond is spent by anything at all, and stays
    // spent until a display pass ends.
    device->setFlags(device->flags() | kGsDeviceFrameRateLimit);
    v.beginViewPass();
    const GsTestDrawablePtr d = passPolyline({{-1, -1, 0}, {1, 1, 0}});
    view->addDrawable(d.get(), nullptr);
    v.updateDrawables(true);
    EXPECT_TRUE(v.isTimeLimitExceeded());
    // Taking the rate away does not undo a limit already exceeded; the answer stays true until
    // displayDrawables has run.
    view->clearFrameRate();
    EXPECT_TRUE(v.isTimeLimitExceeded());
    v.displayDrawables(false);
    v.endViewPass();
    EXPECT_FALSE(v.isTimeLimitExceeded());
}

TEST_F(VectorizerPassTest, AViewWithoutDrawablesOnlyResetsExtentsAndDrawsItsBorder)
{
    // A box from an earlier state is planted first, so an invalid box after the update shows that
    // it was reset and not just never set.
    view->setOverlayExtents(0, WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(1, 1, 1)), false);
    view->setViewportBorderVisibility(true);
    device->update();
    EXPECT_FALSE(view->overlayExtents(0).isValidExtents());
    // The one primitive is the closed border with its five points.
    ASSERT_EQ(view->primitives().size(), 1u);
    EXPECT_EQ(view->primitives()[0].points.size(), 5u);
}

TEST_F(VectorizerPassTest, DraggingIsTheDevicesDrawDraggingProperty)
{
    const WzGsBaseVectorizer& v = *view;
    EXPECT_FALSE(v.isDragging());  // no properties
    const WzRxDictionaryPtr pProps = newRxDictionary();
    // The device gets a plain pointer and outlives the dictionary, so the pointer is set back to
    // null at the end.
    device->props = pProps.get();
    EXPECT_FALSE(v.isDragging());  // no such property
    WzRxVariantPtr pValue = WzRxVariant::createObject();
    pValue->setBool(true);
    pProps->putAt(WzString(u"DrawDragging"), pValue.get());
    EXPECT_TRUE(v.isDragging());
    // The value object is changed in place, without a new putAt. The dictionary holds the object
    // itself, so the next question sees the new value.
    pValue->setBool(false);
    EXPECT_FALSE(v.isDragging());
    // A value of another type answers false.
    WzRxVariantPtr pNumber = WzRxVariant::createObject();
    pNumber->setInt64(1);
    // This replaces the value under the same key. An integer 1 does not count as true, because the
    // type has to be boolean.
    pProps->putAt(WzString(u"DrawDragging"), pNumber.get());
    EXPECT_FALSE(v.isDragging());
    device->props = nullptr;
}

TEST_F(VectorizerPassTest, PerspectiveViewsShrinkWhatLiesFartherAway)
{
    // The last argument, 1, asks for a perspective projection, as the check below confirms.
    view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100, 1);
    ASSERT_TRUE(view->isPerspective());
    const GsTestDrawablePtr d = makeTestDrawable([](WzGiWorldDraw* pWd) {
        const WzGePoint3d near[2] = {{0, 0, 0}, {20, 10, 0}};
        // The camera stands at z = 10 and looks down, so z = -5 lies 15 away and z = 0 only 10.
        const WzGePoint3d far[2] = {{0, 0, -5}, {20, 10, -5}};
        pWd->geometry().polyline(2, near, nullptr, -1);
        pWd->geometry().polyline(2, far, nullptr, -1);
    });
    view->addDrawable(d.get(), nullptr);
    device->update();
    const std::vector<GsPrimitive> lines = ofKind("polyline");
    ASSERT_EQ(lines.size(), 2u);
    // The target stays in the middle of the device at any depth.
    passExpectNear(lines[0].points[0], WzGePoint3d(100, 100, 0));
    passExpectNear(lines[1].points[0], WzGePoint3d(100, 100, 0));
    // The same offset lies nearer the middle when it lies farther away.
    const double nearDx = lines[0].points[1].x - 100, farDx = lines[1].points[1].x - 100;
    // Device y grows downwards, so the subtraction is turned round to make an upward offset
    // positive.
    const double nearDy = 100 - lines[0].points[1].y, farDy = 100 - lines[1].points[1].y;
    EXPECT_GT(nearDx, 0);
    EXPECT_GT(farDx, 0);
    EXPECT_LT(farDx, nearDx);
    EXPECT_LT(farDy, nearDy);
    // Both keep the direction of the offset (2 : 1).
    EXPECT_NEAR(nearDx / nearDy, 2.0, 1e-9);
    EXPECT_NEAR(farDx / farDy, 2.0, 1e-9);
}

TEST_F(VectorizerPassTest, ADrawablePoppingTheViewsClipBoundaryIsReportedNotFatal)
{
    WzGiClipBoundary boundary;
    boundary.m_Points.append(WzGePoint2d(-20, -20));
    boundary.m_Points.append(WzGePoint2d(20, 20));
    view->setViewportClipBoundary(&boundary);
    const WzDbObjectId id = passId(0x7100);
    const GsTestDrawablePtr popper = makeTestDrawable(
        [](WzGiWorldDraw* pWd) {
            // The drawable pushed nothing itself, so its first pop reaches the boundary the view
            // had set up and its second finds an empty stack.
            pWd->geometry().popClipBoundary();  // the view's boundary
            pWd->geometry().popClipBoundary();  // nothing left: an error of this drawable
        },
        id);
    const GsTestDrawablePtr after = passPolyline({{-30, 0, 0}, {30, 0, 0}});
    context.drawables.emplace_back(id, WzGiDrawablePtr(popper.get()));
    view->addDrawable(popper.get(), nullptr);
    view->addDrawable(after.get(), nullptr);
    view->clearDrawableErrors();
    view->geometryPass();
    // Two errors are counted for this one pass, and the drawable after the popper is still called.
    EXPECT_EQ(view->drawableErrorCount(), 2u);
    EXPECT_EQ(after->draws, 1);
    // Later passes draw as before.
    view->primitives().clear();
    // The boundary is removed for the next pass. The popper still pops, but it draws no lines, so
    // the one polyline counted is that of the drawable after it.
    view->setViewportClipBoundary(nullptr);
    view->screenPass();
    EXPECT_EQ(ofKind("polyline").size(), 1u);
    context.drawables.clear();
}

TEST_F(VectorizerPassTest, WhatADrawablePushesAndLeavesIsPoppedAfterIt)
{
    WzGiClipBoundary tiny;
    // The box from (100, 100) to (101, 101) lies outside the view, so if it stayed in force
    // nothing of the next drawable would be seen.
    tiny.m_Points.append(WzGePoint2d(100, 100));
    tiny.m_Points.append(WzGePoint2d(101, 101));
    const GsTestDrawablePtr leaver = makeTestDrawable([&tiny](WzGiWorldDraw* pWd) {
        WzGeMatrix3d m;
        m.setToTranslation(WzGeVector3d(13, -4, 0));
        // Two transforms and a clip boundary are pushed and none is popped.
        pWd->geometry().pushModelTransform(m);
        pWd->geometry().pushModelTransform(WzGeVector3d(0, 0, 1));
        pWd->geometry().pushClipBoundary(&tiny);
    });
    const GsTestDrawablePtr next = passPolyline({{-5, 2, 0}, {6, -1, 0}});
    view->addDrawable(leaver.get(), nullptr);
    view->addDrawable(next.get(), nullptr);
    view->clearDrawableErrors();
    view->screenPass();
    const std::vector<GsPrimitive> lines = ofKind("polyline");
    ASSERT_EQ(lines.size(), 1u);
    // If the translation by (13, -4) had stayed, this point would show up at the place of (8, -2).
    passExpectNear(lines[0].points[0], toDevice(-5, 2));
    passExpectNear(lines[0].points[1], toDevice(6, -1));
    // The three forgotten pushes are reported together as one error of the drawable that left
    // them.
    ASSERT_EQ(view->drawableErrorCount(), 1u);
    EXPECT_EQ(view->drawableErrors()[0].code, eInvalidInput);
    // The last drawable has popped nothing, so an identity matrix here means that the leftovers
    // were removed for it.
    EXPECT_TRUE(static_cast<WzGsBaseVectorizer&>(*view).currentModelToWorld().isEqualTo(WzGeMatrix3d()));
}

namespace
{
// A boundary of another kind than the plain one.
class PassInvertedBoundary : public WzGiAbstractClipBoundary
{
public:
    // The kind returned here is what makes the vectorizer read the boundary as inverted; the class
    // carries no points of its own.
    int type() const override { return kWzGiClipBoundaryInverted; }
    std::unique_ptr<WzGiAbstractClipBoundary> clone() const override
    {
        // The copy has to be of the derived class, or a cloned boundary would lose its inverted
        // kind.
        return std::make_unique<PassInvertedBoundary>(*this);
    }
};
}  // namespace

TEST_F(VectorizerPassTest, TheViewsClipBoundaryClipsAsItsAbstractKindSays)
{
    // A plain boundary without points leaves nothing to draw into (the
    // drawable is passed over); the same record of the inverted kind leaves
    // everything.
    const WzDbObjectId id = passId(0x7200);
    // Each call of the drawable adds one entry, so an empty vector means that it was not called at
    // all.
    std::vector<bool> clippedAway;
    WzGsBaseVectorizer& vect = *view;
    const GsTestDrawablePtr d = makeTestDrawable(
        [&](WzGiWorldDraw*) { clippedAway.push_back(vect.modelToViewProc().isClippedAway()); }, id);
    context.drawables.emplace_back(id, WzGiDrawablePtr(d.get()));
    view->addDrawable(d.get(), nullptr);
    WzGiClipBoundary empty;
    view->setViewportClipBoundary(&empty);
    view->geometryPass();
    EXPECT_TRUE(clippedAway.empty());
    const PassInvertedBoundary inverted;
    // The point record is the same empty one as before; only the abstract boundary beside it
    // differs, and it decides the result.
    view->setViewportClipBoundary(&empty, &inverted);
    view->geometryPass();
    // One entry, and it is false: the drawable was called once and nothing was clipped away.
    EXPECT_EQ(clippedAway, (std::vector<bool>{false}));
    view->setViewportClipBoundary(nullptr);
    context.drawables.clear();
}

namespace
{
// Draws nothing in its world draw and answers false, so that its geometry comes from its viewport draw, which
// also notes the view direction the viewport offers.
class PassViewDependentDrawable : public GsTestDrawable
{
public:
    // The base class gets no draw function, as both draw methods are overridden here.
    explicit PassViewDependentDrawable(bool worldDrawIsEnough) : GsTestDrawable(nullptr), m_enough(worldDrawIsEnough) {}
    bool subWorldDraw(WzGiWorldDraw*) override
    {
        ++worldDraws;
        // The answer decides what follows: false asks for subViewportDraw, true says that the
        // geometry is complete.
        return m_enough;
    }
    void subViewportDraw(WzGiViewportDraw* pVd) override
    {
        ++viewportDraws;
        direction = pVd->viewport().viewDirection();
        const WzGePoint3d p[2] = {{-20.5, 7.25, 0}, {13.0, -31.0, 0}};
        pVd->geometry().polyline(2, p, nullptr, -1);
    }
    int worldDraws = 0;
    int viewportDraws = 0;
    WzGeVector3d direction;

private:
    bool m_enough;
};
}  // namespace

TEST_F(VectorizerPassTest, ADrawableNeedingItsViewGetsItsViewportDraw)
{
    const WzSmartPtr<PassViewDependentDrawable> dependent(
        WzRxObjectImpl<PassViewDependentDrawable>::createObject(false));
    view->addDrawable(dependent.get(), nullptr);
    device->update();
    EXPECT_GE(dependent->worldDraws, 1);
    // The two counts are compared with each other, not with a fixed number, because an update may
    // call a drawable in more than one pass.
    EXPECT_EQ(dependent->viewportDraws, dependent->worldDraws);
    // The view looks down from (0, 0, 10) at the origin.
    EXPECT_NEAR(dependent->direction.z, 1.0, 1e-12);
    const std::vector<GsPrimitive> lines = ofKind("polyline");
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].points.size(), 2u);
    passExpectNear(lines[0].points[0], toDevice(-20.5, 7.25));
    passExpectNear(lines[0].points[1], toDevice(13.0, -31.0));

    // A drawable whose world draw is enough is never asked for its viewport draw.
    view->primitives().clear();
    view->eraseAllDrawables();
    const WzSmartPtr<PassViewDependentDrawable> whole(WzRxObjectImpl<PassViewDependentDrawable>::createObject(true));
    view->addDrawable(whole.get(), nullptr);
    device->update();
    EXPECT_GE(whole->worldDraws, 1);
    EXPECT_EQ(whole->viewportDraws, 0);
    // The polyline comes from the viewport draw alone, so none may appear when that draw is
    // skipped.
    EXPECT_TRUE(ofKind("polyline").empty());
}

TEST_F(VectorizerPassTest, PerspectiveViewsSendCurvesAsPolylinesAtTheirClosedFormProjections)
{
    // An oblique camera; lens 35 on a 60 by 60 field of the 200 by 200 device.
    const WzGePoint3d camera(37, -52, 41), target(3, 2, -1);
    const WzGeVector3d up(0, 0, 1);
    view->setView(camera, target, up, 60, 60, 1);
    view->setLensLength(35);
    ASSERT_TRUE(view->isPerspective());
    // The projection written out: the camera frame, the division by the
    // distance ahead of the focal point, the field onto the device.
    const WzGeVector3d zAxis = (camera - target).normal();
    // The up vector is not at a right angle to the line of sight, so the frame is built by cross
    // products: x from up and z, then y from z and x.
    const WzGeVector3d xAxis = up.crossProduct(zAxis).normal();
    const WzGeVector3d yAxis = zAxis.crossProduct(xAxis);
    // The diagonal of the 60 by 60 field is about 84.85, which gives a focal distance of about
    // 70.71.
    const double focal = 35.0 / 42.0 * std::hypot(60.0, 60.0);
    const auto project = [&](const WzGePoint3d& p) {
        const WzGeVector3d d = p - target;
        // A point in the target's plane has a scale of 1; points nearer the camera get more than 1
        // and points behind the plane less.
        const double s = 1.0 / (1.0 - d.dotProduct(zAxis) / focal);
        // The product is a double before it meets 200 / 60, so nothing is lost to integer
        // division. One unit in the target's plane is 3.33 device units.
        return WzGePoint3d(100 + d.dotProduct(xAxis) * s * 200 / 60, 100 - d.dotProduct(yAxis) * s * 200 / 60, 0);
    };
    const WzGePoint3d lineEnds[2] = {{-4, 7, 2.5}, {9, -3, -6}};
    const WzGePoint3d centre(1, 1, 0.5);
    const double radius = 6;
    const GsTestDrawablePtr d = makeTestDrawable([&](WzGiWorldDraw* pWd) {
        pWd->geometry().polyline(2, lineEnds, nullptr, -1);
        pWd->geometry().circle(centre, radius, WzGeVector3d(0.3, -0.2, 1).normal());
        // The arc starts along x and sweeps 2 radians, about 115 degrees, around the z direction.
        pWd->geometry().circularArc(centre, radius, WzGeVector3d(0, 0, 1), WzGeVector3d(1, 0, 0), 2.0);
    });
    view->addDrawable(d.get(), nullptr);
    device->update();
    // No circle or arc primitive may appear: under perspective the projected curve is in general
    // no longer circular.
    for (const GsPrimitive& p : view->primitives())
        EXPECT_TRUE(p.kind == "polyline") << p.kind;
    const std::vector<GsPrimitive> lines = ofKind("polyline");
    // The primitives come in the order of drawing: the line, then the circle, then the arc.
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(lines[0].points.size(), 2u);
    for (int k = 0; k < 2; ++k)
    {
        const WzGePoint3d expected = project(lineEnds[k]);
        EXPECT_NEAR(lines[0].points[k].x, expected.x, 1e-6) << k;
        EXPECT_NEAR(lines[0].points[k].y, expected.y, 1e-6) << k;
    }
    // The arc starts and ends where its end points project to, and each of
    // its points is the projection of a point of the arc.
    ASSERT_GE(lines[2].points.size(), 3u);
    const WzGePoint3d arcStart = project(centre + WzGeVector3d(radius, 0, 0));
    // The end lies at (1 + 6 cos 2, 1 + 6 sin 2, 0.5), about (-1.50, 6.46, 0.5).
    const WzGePoint3d arcEnd = project(centre + WzGeVector3d(radius * std::cos(2.0), radius * std::sin(2.0), 0));
    EXPECT_NEAR(lines[2].points.front().x, arcStart.x, 1e-6);
    EXPECT_NEAR(lines[2].points.front().y, arcStart.y, 1e-6);
    EXPECT_NEAR(lines[2].points.back().x, arcEnd.x, 1e-6);
    EXPECT_NEAR(lines[2].points.back().y, arcEnd.y, 1e-6);
    for (const WzGePoint3d& q : lines[2].points)
    {
        double nearest = 1e300;
        // The arc is 12 units long, so neighbouring samples lie about 0.0006 apart, or 0.002 on
        // the device. The error from sampling stays well below the limit of 5e-3.
        for (int i = 0; i <= 20000; ++i)
        {
            const double t = 2.0 * i / 20000;
            const WzGePoint3d on = project(centre + WzGeVector3d(radius * std::cos(t), radius * std::sin(t), 0));
            nearest = std::min(nearest, std::hypot(on.x - q.x, on.y - q.y));
        }
        EXPECT_LT(nearest, 5e-3) << q.x << ", " << q.y;
    }
    // For the tilted circle only a minimum number of points is asked, enough to show that it was
    // split into a real curve.
    EXPECT_GE(lines[1].points.size(), 8u);
}
