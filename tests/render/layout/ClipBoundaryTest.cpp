// Clip boundaries of viewports: the loops an entity's outline gives, the
// rectangle a viewport falls back to, entities refused as boundaries, and the
// clip region a paper layout's viewport view gets from them.

#include <gtest/gtest.h>

#include <cmath>

#include "database/blockref/WzDbBlockReference.h"
#include "database/curves/WzDbCircle.h"
#include "database/curves/WzDbPolyline.h"
#include "database/entities/WzDbEntity.h"
#include "database/layouts/WzDbLayout.h"
#include "database/layouts/WzDbPlotSettings.h"
#include "database/layouts/WzDbViewport.h"
#include "database/objectmodel/WzDbObjectImpl.h"
#include "database/objects/WzDbDictionary.h"
#include "database/registry/WzDbDatabase.h"
#include "database/symboltables/WzDbBlockTableRecord.h"
#include "database/symboltables/WzDbLayerTableRecord.h"
#include "database/symboltables/WzDbSymbolTable.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "render/layout/WzClippingBoundaryBuilder.h"
#include "render/layout/WzDbLayoutViews.h"
#include "runtime/errors/WzError.h"
#include "support/WzTestSupport.h"
#include "tests/render/layout/LayoutFixture.h"

namespace layouttest
{
using wztest::thrownCode;

namespace
{
// Compares by distance with an absolute tolerance of 1e-9, enough for the small drawing
// coordinates used here. Device coordinates, which have gone through a view matrix, are compared
// with 1e-6 instead.
bool samePoint(const WzGePoint3d& a, const WzGePoint3d& b)
{
    return a.distanceTo(b) <= 1e-9;
}
}  // namespace

// Adds entities to the database of the base fixture and hands out one boundary builder per test.
// Tests either let the builder work from an entity id, feed it geometry directly, or leave it
// alone and watch the views of a layout helper, counting builds through the static buildCount().
class ClipBoundaryTest : public LayoutDrawingTest
{
protected:
    // The entity joins the block before it takes the database defaults, and the caller still holds
    // its own pointer afterwards. Whatever must differ from the defaults, such as a layer, has to
    // be set after this call.
    WzDbObjectId append(const WzDbObjectId& blockId, WzDbEntity* pEntity)
    {
        const WzDbObjectPtr p = blockId.openOrThrow(WzDb::kForWrite);
        const WzDbObjectId id = checkedCast<WzDbBlockTableRecord>(p.get())->appendEntity(pEntity);
        pEntity->applyDatabaseDefaults(m_db.get());
        return id;
    }
    // A lightweight polyline through the points, closed or open.
    WzDbObjectId addPolyline(const WzDbObjectId& blockId, std::initializer_list<WzGePoint2d> points, bool closed,
                             double width = 0.0)
    {
        const WzSmartPtr<WzDbPolyline> p = WzDbPolyline::createObject();
        std::uint32_t i = 0;
        for (const WzGePoint2d& q : points) p->addVertexAt(i++, q);
        p->setClosed(closed);
        if (width != 0.0) p->setConstantWidth(width);
        return append(blockId, p.get());
    }
    // Places the viewport in paper space by its centre: (5, 5) with width 4 and height 2 covers x
    // 3 to 7 and y 4 to 6. The setters follow append() so that the database defaults cannot
    // replace their values.
    WzDbObjectId addViewport(double cx, double cy, double w, double h)
    {
        const WzSmartPtr<WzDbViewport> vp = WzDbViewport::createObject();
        const WzDbObjectId id = append(m_db->paperSpaceBlockId(), vp.get());
        vp->setCenterPoint(WzGePoint3d(cx, cy, 0.0));
        vp->setWidth(w);
        vp->setHeight(h);
        vp->setViewHeight(10.0);
        vp->setOn();
        return id;
    }
    // Creates the builder on first use and gives it the context once; later calls in the same test
    // return the same object. Consecutive build() calls therefore also check that a build starts
    // without the loops of the one before.
    ClippingBoundaryBuilder& builder()
    {
        if (!m_builder)
        {
            m_builder = std::make_unique<ClippingBoundaryBuilder>();
            m_builder->setContext(m_context.get());
        }
        return *m_builder;
    }

    // Stays null in tests that only look at layout views.
    std::unique_ptr<ClippingBoundaryBuilder> m_builder;
};

TEST_F(ClipBoundaryTest, OutlinesBecomeClosedLoops)
{
    const WzDbObjectId ms = m_db->modelSpaceBlockId();
    // Four segments, closed: one loop of five, the last point the first.
    const WzDbObjectId square = addPolyline(ms, {{1, 1}, {4, 1}, {4, 3}, {1, 3}}, true);
    ASSERT_TRUE(builder().build(square));
    ASSERT_EQ(builder().loopCount(), 1);
    EXPECT_EQ(builder().loopPointCounts()[0], 5);
    const auto& pts = builder().loopPoints();
    EXPECT_TRUE(samePoint(pts.front(), pts.back()));
    // Index 2 is the third vertex given, so the loop keeps the start and the direction of the
    // polyline.
    EXPECT_TRUE(samePoint(pts[2], WzGePoint3d(4, 3, 0)));

    // A constant width gives the centre line, not the band's outline.
    const WzDbObjectId wide = addPolyline(ms, {{1, 1}, {4, 1}, {4, 3}, {1, 3}}, true, 0.5);
    ASSERT_TRUE(builder().build(wide));
    ASSERT_EQ(builder().loopCount(), 1);
    ASSERT_EQ(builder().loopPointCounts()[0], 5);
    // A band 0.5 wide has its edges 0.25 to either side, with corners such as (0.75, 0.75) and
    // (1.25, 1.25). Matching the plain vertices within 1e-9 rules both edges out.
    const WzGePoint3d corners[5] = {{1, 1, 0}, {4, 1, 0}, {4, 3, 0}, {1, 3, 0}, {1, 1, 0}};
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(samePoint(builder().loopPoints()[k], corners[k])) << k;

    // Two circles: two closed loops, each on its circle.
    WzSmartPtr<WzDbCircle> c1 = WzDbCircle::createObject(), c2 = WzDbCircle::createObject();
    c1->setCenter(WzGePoint3d(10, 0, 0));
    c1->setRadius(2.0);
    c2->setCenter(WzGePoint3d(-10, 5, 0));
    c2->setRadius(0.5);
    const WzDbObjectId id1 = append(ms, c1.get());
    const WzDbObjectId id2 = append(ms, c2.get());
    // The test lets go of both circles before the builder opens them by id.
    c1 = nullptr;
    c2 = nullptr;
    for (const auto& [id, centre, radius] : {std::tuple{id1, WzGePoint3d(10, 0, 0), 2.0}, std::tuple{id2, WzGePoint3d(-10, 5, 0), 0.5}})
    {
        ASSERT_TRUE(builder().build(id));
        ASSERT_EQ(builder().loopCount(), 1);
        const auto& p = builder().loopPoints();
        // Five points with the last equal to the first mean at least four chords. The exact number
        // is left open; only the closure and the distance of each point from the centre are fixed.
        EXPECT_GE(p.size(), 5u);
        EXPECT_TRUE(samePoint(p.front(), p.back()));
        for (const WzGePoint3d& q : p) EXPECT_NEAR(q.distanceTo(centre), radius, 1e-9);
    }
}

TEST_F(ClipBoundaryTest, PiecesMeetingEndToStartJoinOneLoop)
{
    ClippingBoundaryBuilder& b = builder();
    const WzGePoint3d a(0, 0, 0), p(5, 0, 0), q(5, 5, 0);
    const WzGePoint3d first[2] = {a, p}, second[2] = {p, q}, back[2] = {q, a};
    // The pieces go straight into the builder's output call, with no entity and no vectorization
    // around them. Each starts exactly where the previous one ended, which is the condition for
    // joining.
    b.polylineOut(2, first);
    b.polylineOut(2, second);
    b.polylineOut(2, back);
    ASSERT_EQ(b.loopCount(), 1);
    // Three pieces bring six points; the two shared joints p and q are kept once, leaving a, p, q,
    // a.
    EXPECT_EQ(b.loopPointCounts()[0], 4);
    // A closed polyline starting where the loop ends opens a loop of its own.
    const WzGePoint3d closed[4] = {a, WzGePoint3d(-1, 0, 0), WzGePoint3d(-1, -1, 0), a};
    // Its first point equals the end of the existing loop, so the joining rule alone would append
    // it. Being closed in itself takes precedence.
    b.polylineOut(4, closed);
    ASSERT_EQ(b.loopCount(), 2);
    EXPECT_EQ(b.loopPointCounts()[1], 4);
    // Too short to be anything.
    b.polylineOut(1, first);
    // A count of zero comes with a null array, so the count has to be looked at before the points.
    b.polylineOut(0, nullptr);
    EXPECT_EQ(b.loopCount(), 2);
    // The points of all loops lie in one flat array, split by the counts: 0 to 3 belong to the
    // first loop, 4 to 7 to the second. The short pieces left nothing in it.
    EXPECT_EQ(b.loopPoints().size(), 8u);
}

TEST_F(ClipBoundaryTest, MeshesNeedTwoByTwoVertices)
{
    ClippingBoundaryBuilder& b = builder();
    b.beginViewVectorization();
    const WzGePoint3d v[6] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 2, 0}, {1, 2, 0}};
    // One row of three: no outline.
    static_cast<WzGiWorldGeometry&>(b).mesh(1, 3, v);
    EXPECT_EQ(b.loopCount(), 0);
    // Two by two: A, B, D, C, A.
    static_cast<WzGiWorldGeometry&>(b).mesh(2, 2, v);
    ASSERT_EQ(b.loopCount(), 1);
    // Vertices are stored row by row, so v[0], v[1] form the first row and v[2], v[3] the second.
    // The outline must walk the second row backwards; storage order 0, 1, 2, 3 would cross itself.
    const WzGePoint3d expected[5] = {v[0], v[1], v[3], v[2], v[0]};
    for (int k = 0; k < 5; ++k) EXPECT_TRUE(samePoint(b.loopPoints()[k], expected[k])) << k;
    b.endViewVectorization();
}

TEST_F(ClipBoundaryTest, ViewportsAndNothingAreNoBoundary)
{
    const WzDbObjectId vp = addViewport(5, 5, 4, 2);
    // A viewport is an entity but still refused by exception, with the same code as the layer
    // record below, which is no entity at all.
    EXPECT_EQ(thrownCode([&] { builder().build(vp); }), eNotThatKindOfClass);
    // A null id is no error: build() answers false, and the caller has to check the result.
    EXPECT_FALSE(builder().build(WzDbObjectId()));
    EXPECT_EQ(thrownCode([&] { builder().build(m_db->layerZeroId()); }), eNotThatKindOfClass);

    // Without clipping: the rectangle, lower-left, upper-left, upper-right, lower-right.
    const WzDbObjectPtr p = vp.openOrThrow();
    std::vector<std::int32_t> counts;
    std::vector<WzGePoint3d> points;
    ASSERT_TRUE(viewportClipBoundary(checkedCast<WzDbViewport>(p.get()).get(), counts, points, nullptr));
    ASSERT_EQ(counts, std::vector<std::int32_t>{4});
    // Centre (5, 5) with half sizes 2 and 1 gives x 3 and 7, y 4 and 6. Unlike a built loop, the
    // rectangle has four points and does not repeat the first.
    const WzGePoint3d corners[4] = {{3, 4, 0}, {3, 6, 0}, {7, 6, 0}, {7, 4, 0}};
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(samePoint(points[k], corners[k])) << k;
}

TEST_F(ClipBoundaryTest, ClipEntityShapesTheViewOnceUntilTheViewportChanges)
{
    // The current paper layout, without help view.
    WzDbObjectId layoutId;
    {
        const WzDbObjectPtr p = m_db->paperSpaceBlockId().openOrThrow();
        layoutId = checkedCast<WzDbBlockTableRecord>(p.get())->getLayoutId();
        const WzDbObjectPtr l = layoutId.openOrThrow(WzDb::kForWrite);
        auto* fields = static_cast<WzDbPlotSettingsImpl*>(WzDbObjectImpl::getImpl(l.get()));
        // The masking is done in int, hence the cast back to the 16-bit field. Only this one flag
        // is cleared.
        fields->m_plotFlags = static_cast<std::int16_t>(fields->m_plotFlags & ~WzDbPlotSettingsImpl::kDrawViewportsFirst);
    }
    const WzDbObjectId ps = m_db->paperSpaceBlockId();
    const WzDbObjectId triangle = addPolyline(ps, {{2, 2}, {8, 2}, {5, 7}}, true);
    // This rectangle, x 2 to 8 and y 2 to 7, is exactly the extent of the triangle.
    const WzDbObjectId vp = addViewport(5, 4.5, 6, 5);
    const WzDbObjectId selfClipped = addViewport(20, 4, 4, 4);
    {
        const WzDbObjectPtr p = vp.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbViewport>(p.get())->setNonRectClipEntityId(triangle);
        // A viewport clipped by itself can only come from a damaged file.
        const WzDbObjectPtr q = selfClipped.openOrThrow(WzDb::kForWrite);
        // Id and flag are written straight into the implementation object, past
        // setNonRectClipEntityId(). Both are set, as for a viewport that really has a clip entity.
        auto* impl = static_cast<WzDbViewportImpl*>(WzDbObjectImpl::getImpl(q.get()));
        impl->m_clipEntityId = selfClipped;
        impl->setStatus(WzDbViewportImpl::kNonRectClip, true);
    }
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildLayoutViews(layoutId, device.get(), m_context.get());
    helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
    WzGsViewImpl* view = nullptr;
    WzGsViewImpl* selfView = nullptr;
    for (std::uint32_t i = 0; i < helper->numViews(); ++i)
    {
        // Views are matched by the viewport they show, so the test does not depend on their order.
        if (viewportOf(helper->viewAt(i)) == vp) view = dynamic_cast<WzGsViewImpl*>(helper->viewAt(i));
        if (viewportOf(helper->viewAt(i)) == selfClipped) selfView = dynamic_cast<WzGsViewImpl*>(helper->viewAt(i));
    }
    ASSERT_NE(view, nullptr);
    ASSERT_NE(selfView, nullptr);
    // The counter is static and runs on across builders and tests, so only differences from this
    // value mean anything.
    const std::uint64_t before = ClippingBoundaryBuilder::buildCount();
    helper->update();
    // Two viewports name a clip entity, and two builds are counted, although the self-clipped one
    // ends without a region.
    EXPECT_EQ(ClippingBoundaryBuilder::buildCount(), before + 2);
    std::vector<std::int32_t> counts;
    std::vector<WzGePoint2d> points;
    view->viewportClipRegion(counts, points);
    // Three vertices plus the repeated first one.
    ASSERT_EQ(counts, std::vector<std::int32_t>{4});
    WzGeMatrix3d m;
    // View 0 is the overall paper view. Its matrix takes the triangle's paper coordinates to the
    // device coordinates in which the clip region is given.
    helper->viewAt(0)->worldToDeviceMatrix(m);
    const WzGePoint3d apex = WzGePoint3d(5, 7, 0).transformBy(m);
    EXPECT_NEAR(points[2].x, apex.x, 1e-6);
    EXPECT_NEAR(points[2].y, apex.y, 1e-6);
    // The self-clipped viewport is drawn without clip region.
    selfView->viewportClipRegion(counts, points);
    // The vector still holds the 4 from the other view, so the call has to clear it, not just
    // leave it alone.
    EXPECT_TRUE(counts.empty());
    // A second update builds nothing.
    helper->update();
    EXPECT_EQ(ClippingBoundaryBuilder::buildCount(), before + 2);
    // The viewport changes: its boundary is built again at the next update.
    {
        // The inner scope closes the viewport before the update reads it. The view height does not
        // alter the outline, yet a change to the viewport is enough for a new build.
        const WzDbObjectPtr p = vp.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbViewport>(p.get())->setViewHeight(12.0);
    }
    helper->update();
    EXPECT_EQ(ClippingBoundaryBuilder::buildCount(), before + 3);
    // So does its clip entity: the apex moves up.
    {
        // Only the polyline is touched here; the viewport that refers to it must notice by itself.
        const WzDbObjectPtr p = triangle.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbPolyline>(p.get())->setPointAt(2, WzGePoint2d(5, 8));
    }
    helper->update();
    EXPECT_EQ(ClippingBoundaryBuilder::buildCount(), before + 4);
    view->viewportClipRegion(counts, points);
    // The matrix is fetched again so that the expected point belongs to the view as it stands
    // after the updates.
    helper->viewAt(0)->worldToDeviceMatrix(m);
    const WzGePoint3d raised = WzGePoint3d(5, 8, 0).transformBy(m);
    ASSERT_EQ(points.size(), 4u);
    EXPECT_NEAR(points[2].x, raised.x, 1e-6);
    EXPECT_NEAR(points[2].y, raised.y, 1e-6);
}
}  // namespace layouttest

namespace layouttest
{
namespace
{
// A drawable that draws a closed outline and then itself.
struct SelfInsertingOutline : public WzGiDrawable
{
    // Reference counting does nothing because the drawable lives on the test's stack.
    void addReference() override {}
    void releaseReference() override {}
    bool isPersistent() const override { return false; }
    // With a null id and no persistence, repetition cannot be recognised by object id.
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return 0; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        // Counted before anything is drawn, so a nested call would show even if it added no loop.
        ++drawn;
        const WzGePoint3d p[4] = {{0, 0, 0}, {2, 0, 0}, {1, 2, 0}, {0, 0, 0}};
        pWd->geometry().polyline(4, p);
        // Reenters while this draw is still running; unless the builder stops it, the recursion
        // has no end.
        pWd->geometry().draw(this);
        return true;
    }
    int drawn = 0;
};
}  // namespace

TEST_F(ClipBoundaryTest, AnOutlineThatInsertsItselfIsDrawnOnce)
{
    ClippingBoundaryBuilder& b = builder();
    SelfInsertingOutline outline;
    b.beginViewVectorization();
    b.draw(&outline);
    b.endViewVectorization();
    EXPECT_EQ(outline.drawn, 1);
    ASSERT_EQ(b.loopCount(), 1);
    EXPECT_EQ(b.loopPointCounts()[0], 4);
}

TEST_F(ClipBoundaryTest, FrozenLayersKeepTheClipEmpty)
{
    WzDbObjectId layoutId;
    {
        const WzDbObjectPtr p = m_db->paperSpaceBlockId().openOrThrow();
        layoutId = checkedCast<WzDbBlockTableRecord>(p.get())->getLayoutId();
    }
    // A frozen layer for the clip entity.
    WzDbObjectId frozenLayer;
    {
        const WzSmartPtr<WzDbLayerTableRecord> layer = WzDbLayerTableRecord::createObject();
        layer->setName(WzString(u"FrozenClip"));
        layer->setIsFrozen(true);
        const WzDbObjectPtr table = m_db->layerTableId().openOrThrow(WzDb::kForWrite);
        frozenLayer = checkedCast<WzDbSymbolTable>(table.get())->add(layer.get());
    }
    const WzDbObjectId ps = m_db->paperSpaceBlockId();
    const WzDbObjectId square = addPolyline(ps, {{2, 2}, {8, 2}, {8, 7}, {2, 7}}, true);
    {
        const WzDbObjectPtr p = square.openOrThrow(WzDb::kForWrite);
        // Set after append(), which has already applied the database defaults.
        checkedCast<WzDbEntity>(p.get())->setLayer(frozenLayer);
    }
    const WzDbObjectId vp = addViewport(5, 4.5, 6, 5);
    {
        const WzDbObjectPtr p = vp.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbViewport>(p.get())->setNonRectClipEntityId(square);
    }
    const WzGsDevicePtr device = newDevice(m_context.get());
    const WzGsLayoutHelperPtr helper = buildLayoutViews(layoutId, device.get(), m_context.get());
    helper->onSize(WzGsDCRect{{0, 600}, {800, 0}});
    const std::uint64_t before = ClippingBoundaryBuilder::buildCount();
    helper->update();
    // The frozen layer is noticed before the builder is started, so not even an attempt is
    // counted.
    EXPECT_EQ(ClippingBoundaryBuilder::buildCount(), before);
    for (std::uint32_t i = 0; i < helper->numViews(); ++i)
        if (viewportOf(helper->viewAt(i)) == vp)
        {
            std::vector<std::int32_t> counts;
            std::vector<WzGePoint2d> points;
            dynamic_cast<WzGsViewImpl*>(helper->viewAt(i))->viewportClipRegion(counts, points);
            EXPECT_TRUE(counts.empty());
        }
    // Thawed: the clip takes shape once the viewport is set up again.
    {
        const WzDbObjectPtr p = frozenLayer.openOrThrow(WzDb::kForWrite);
        checkedCast<WzDbLayerTableRecord>(p.get())->setIsFrozen(false);
        const WzDbObjectPtr q = vp.openOrThrow(WzDb::kForWrite);
        // The value differs from the 10.0 given by addViewport(), so the viewport really changes.
        checkedCast<WzDbViewport>(q.get())->setViewHeight(11.0);
    }
    helper->update();
    EXPECT_EQ(ClippingBoundaryBuilder::buildCount(), before + 1);
}

TEST_F(ClipBoundaryTest, StrangerViewsAreRefused)
{
    WzDbObjectId layoutId;
    {
        const WzDbObjectPtr p = m_db->paperSpaceBlockId().openOrThrow();
        layoutId = checkedCast<WzDbBlockTableRecord>(p.get())->getLayoutId();
    }
    const WzGsDevicePtr device = newDevice(m_context.get());
    // The helper is built before the viewport below is added, so it has no view for that viewport.
    const WzGsLayoutHelperPtr helper = buildLayoutViews(layoutId, device.get(), m_context.get());
    const WzSmartPtr<WzGsPaperLayoutHelper> paper = checkedCast<WzGsPaperLayoutHelper>(helper.get());
    // Created by the device but not added to it, and unknown to the helper.
    const WzSmartPtr<WzGsView> stranger = device->createView(nullptr, false);
    const WzDbObjectId vp = addViewport(5, 4.5, 6, 5);
    // Keeps the viewport open while the raw pointer taken from it is in use.
    const WzDbObjectPtr p = vp.openOrThrow();
    const WzDbViewport* viewport = checkedCast<WzDbViewport>(p.get()).get();
    EXPECT_EQ(thrownCode([&] { paper->setOverallView(stranger.get()); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { paper->updateViewFromViewport(stranger.get(), viewport); }), eInvalidInput);
    EXPECT_EQ(thrownCode([&] { paper->setOverallView(nullptr); }), eInvalidInput);
    // The refused calls have left the overall view as it was.
    EXPECT_EQ(paper->overallView().get(), helper->viewAt(0));
    // A view added behind the helper's back has no record: placing views fails orderly.
    device->addView(stranger.get());
    EXPECT_EQ(thrownCode([&] { helper->onSize(WzGsDCRect{{0, 600}, {800, 0}}); }), eInvalidIndex);
}
}  // namespace layouttest

namespace layouttest
{
TEST_F(ClipBoundaryTest, ABlockThatInsertsItselfClipsWithItsOwnOutlineOnce)
{
    // Block "LOOP": a square and a reference to "LOOP" itself.
    WzDbObjectId block;
    {
        const WzSmartPtr<WzDbBlockTableRecord> record = WzDbBlockTableRecord::createObject();
        record->setName(WzString(u"LOOP"));
        const WzDbObjectPtr table = m_db->blockTableId().openOrThrow(WzDb::kForWrite);
        block = checkedCast<WzDbSymbolTable>(table.get())->add(record.get());
    }
    addPolyline(block, {{0, 0}, {3, 0}, {3, 3}, {0, 3}}, true);
    const auto insert = [&](const WzDbObjectId& owner, const WzGePoint3d& at) {
        const WzSmartPtr<WzDbBlockReference> ref = WzDbBlockReference::createObject();
        const WzDbObjectId id = append(owner, ref.get());
        // EXPECT is used because the lambda returns an id; a failing ASSERT returns without a
        // value and would not compile here.
        EXPECT_EQ(ref->setBlockTableRecord(block), eOk);
        EXPECT_EQ(ref->setPosition(at), eOk);
        return id;
    };
    // Following this inner reference even once would add a second square, shifted by 10 in x, so
    // the single loop below shows that it is not followed.
    insert(block, WzGePoint3d(10, 0, 0));
    const WzDbObjectId reference = insert(m_db->paperSpaceBlockId(), WzGePoint3d(1, 1, 0));
    ASSERT_TRUE(builder().build(reference));
    ASSERT_EQ(builder().loopCount(), 1);
    ASSERT_EQ(builder().loopPointCounts()[0], 5);
    // The block corner (3, 3) moved by the insertion point (1, 1).
    EXPECT_TRUE(samePoint(builder().loopPoints()[2], WzGePoint3d(4, 4, 0)));
}
}  // namespace layouttest
