// Hostile uses of a vectorizing view: drawables that change the view's list
// while a pass draws them, layout tests that fail half-way, nesting cycles
// through several drawables, degenerate cameras and fields, and borders of
// tiny, huge and damaged clip regions. Every case must leave the view usable
// and what reaches the device finite.

#include <cmath>
#include <functional>
#include <memory>
#include <new>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "gs/support/GsNodeDrawable.h"
#include "gs/vectorizer/VectorizerFixture.h"
#include "database/objectmodel/WzDbStub.h"
#include "graphics/vectorizer/WzGiLayerTraitsTaker.h"
#include "runtime/errors/WzError.h"

using namespace gstest;

namespace
{
GsTestDrawablePtr hostileLine(double x0, double y0, double x1, double y1)
{
    return makeTestDrawable([=](WzGiWorldDraw* pWd) {
        const WzGePoint3d p[2] = {{x0, y0, 0}, {x1, y1, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
    });
}

WzDbObjectId hostileId(std::uintptr_t value)
{
    return WzDbObjectId(reinterpret_cast<WzDbStub*>(value));
}

// A layer record the context opens by id: its attribute flags and colour.
class HostileLayer : public WzGiDrawable
{
public:
    explicit HostileLayer(WzDbObjectId id) : m_id(id) {}
    bool isPersistent() const override { return true; }
    WzDbObjectId id() const override { return m_id; }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return flags; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        pWd->subEntityTraits().setColor(color);
        return true;
    }
    std::uint32_t flags = WzGiLayerTraitsData::kPlottable;
    std::uint16_t color = 7;

private:
    WzDbObjectId m_id;
};

// A line at height y whose attributes put it on a layer, by layer colour
// (as entities do: the layer is known before the drawable is drawn).
class HostileOnLayer : public WzGiDrawable
{
public:
    HostileOnLayer(WzDbObjectId layer, double y) : m_layer(layer), m_y(y) {}
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache*) override {}
    WzGsCache* gsNode() const override { return nullptr; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits* pTraits) override
    {
        auto* pSub = static_cast<WzGiSubEntityTraits*>(pTraits);
        pSub->setLayer(m_layer);
        pSub->setColor(256);
        return 0;
    }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        const WzGePoint3d p[2] = {{-10, m_y, 0}, {10, m_y, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
        return true;
    }

private:
    WzDbObjectId m_layer;
    double m_y;
};

bool hostileFinite(const GsPrimitive& p)
{
    for (const WzGePoint3d& q : p.points)
        if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z)) return false;
    return true;
}
}  // namespace

class VectorizerHostileTest : public VectorizerTest
{
};

// A drawable that erases itself and adds others while it draws: the pass
// goes on over what the list holds without touching a moved or freed entry;
// what was added is drawn from the next pass on, and nothing is skipped.
TEST_F(VectorizerHostileTest, DrawablesChangingTheListWhileAPassDrawsThem)
{
    for (const bool lists : {false, true})
    {
        SCOPED_TRACE(lists ? "display lists" : "direct");
        view->displayLists = lists;
        view->eraseAllDrawables();
        view->primitives().clear();
        std::vector<GsTestDrawablePtr> added;
        GsTestDrawable* pSelf = nullptr;
        const GsTestDrawablePtr first = hostileLine(-40, -40, -30, -30);
        const GsTestDrawablePtr self = makeTestDrawable([&](WzGiWorldDraw* pWd) {
            const WzGePoint3d p[2] = {{0, 0, 0}, {5, 5, 0}};
            pWd->geometry().polyline(2, p, nullptr, -1);
            // Enough new entries to move the list's storage.
            for (int k = 0; k < 40; ++k)
            {
                added.push_back(hostileLine(k, 1, k, 2));
                view->addDrawable(added.back().get(), nullptr);
            }
            view->eraseDrawable(pSelf);
        });
        pSelf = self.get();
        const GsTestDrawablePtr last = hostileLine(30, 30, 40, 40);
        view->addDrawable(first.get(), nullptr);
        view->addDrawable(self.get(), nullptr);
        view->addDrawable(last.get(), nullptr);
        view->screenPass();
        // first, self and last in this pass; the 40 new ones not yet.
        ASSERT_EQ(ofKind("polyline").size(), 3u);
        EXPECT_NEAR(ofKind("polyline")[2].points[0].x, toDevice(30, 30).x, 1e-9);
        EXPECT_EQ(view->drawables().size(), 42u);
        view->primitives().clear();
        view->screenPass();
        EXPECT_EQ(ofKind("polyline").size(), 42u);

        // Through a device update (geometry pass, then screen pass): an
        // entry erased by the drawable before it is not skipped over.
        view->eraseAllDrawables();
        view->primitives().clear();
        added.clear();
        const GsTestDrawablePtr victim = hostileLine(-20, 0, -10, 0);
        const GsTestDrawablePtr eraser = makeTestDrawable([&](WzGiWorldDraw* pWd) {
            const WzGePoint3d p[2] = {{0, -5, 0}, {5, -5, 0}};
            pWd->geometry().polyline(2, p, nullptr, -1);
            view->eraseDrawable(victim.get());
            // Once: more entries than the list has room for.
            for (int k = 0; added.size() < 300; ++k)
            {
                added.push_back(hostileLine(1, 1, 2, 2 + k));
                view->addDrawable(added.back().get(), nullptr);
            }
        });
        const GsTestDrawablePtr after = hostileLine(10, 10, 20, 20);
        view->addDrawable(victim.get(), nullptr);
        view->addDrawable(eraser.get(), nullptr);
        view->addDrawable(after.get(), nullptr);
        device->invalidate();
        device->update();
        EXPECT_EQ(device->lastUpdateFailure().code, 0);
        EXPECT_GE(after->draws, 1);
        bool afterSeen = false;
        for (const GsPrimitive& p : ofKind("polyline"))
            afterSeen = afterSeen || std::abs(p.points[0].x - toDevice(10, 10).x) < 1e-9;
        EXPECT_TRUE(afterSeen);
        view->eraseAllDrawables();
    }
}

// A drawable that adds a new drawable of its own kind each time it draws
// would make a pass that takes up the new entries run for ever.
TEST_F(VectorizerHostileTest, APassEndsWhenEveryDrawableAddsAnother)
{
    std::vector<GsTestDrawablePtr> made;
    std::function<void(WzGiWorldDraw*)> breed = [&](WzGiWorldDraw* pWd) {
        const WzGePoint3d p[2] = {{0, 0, 0}, {1, 1, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
        if (made.size() > 10000) return;  // the test's own stop, far past the expected 2
        made.push_back(makeTestDrawable(breed));
        view->addDrawable(made.back().get(), nullptr);
    };
    made.push_back(makeTestDrawable(breed));
    view->addDrawable(made.back().get(), nullptr);
    view->screenPass();
    EXPECT_EQ(made.size(), 2u);
    view->eraseAllDrawables();
}

// The set-aside drawables of the extents query come back also when the
// layout test itself fails on a later drawable.
TEST_F(VectorizerHostileTest, ViewExtentsRestoreTheListWhenTheLayoutTestThrows)
{
    const GsTestDrawablePtr a = hostileLine(-20, -5, 12, 30);
    const GsTestDrawablePtr b = hostileLine(3, 3, 4, 4);
    const GsTestDrawablePtr c = hostileLine(-1, -1, 1, 1);
    view->addDrawable(a.get(), nullptr);
    view->addDrawable(b.get(), nullptr);
    view->addDrawable(c.get(), nullptr);
    // Walked last to first: c is set aside, then b's test fails.
    view->layoutTest = [&](const DrawableHolder& h) {
        if (h.transientDrawable.get() == b.get()) throw WzError(eInvalidInput);
        return h.transientDrawable.get() == c.get();
    };
    WzGeExtents3d e;
    EXPECT_THROW(view->viewExtents(e), WzError);
    ASSERT_EQ(view->drawables().size(), 3u);
    EXPECT_EQ(view->drawables()[0].transientDrawable.get(), a.get());
    EXPECT_EQ(view->drawables()[1].transientDrawable.get(), b.get());
    EXPECT_EQ(view->drawables()[2].transientDrawable.get(), c.get());
    view->layoutTest = nullptr;
    view->eraseAllDrawables();
}

// Cycles through two and three drawables, persistent and transient, stop at
// the drawable that comes round again; each is reported once.
TEST_F(VectorizerHostileTest, CyclesThroughSeveralDrawablesStop)
{
    struct Case
    {
        int length;
        bool persistent;
    };
    const Case cases[] = {{2, false}, {3, false}, {2, true}, {3, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.length << (c.persistent ? " persistent" : " transient"));
        std::vector<GsTestDrawablePtr> ring(std::size_t(c.length));
        std::vector<GsTestDrawable*> raw(ring.size());
        for (std::size_t k = 0; k < ring.size(); ++k)
        {
            const std::size_t next = (k + 1) % ring.size();
            const WzDbObjectId id = c.persistent ? hostileId(0x7000 + 0x10 * k) : WzDbObjectId();
            ring[k] = makeTestDrawable(
                [&raw, next, k](WzGiWorldDraw* pWd) {
                    const WzGePoint3d p[2] = {{double(k), 0, 0}, {double(k), 1, 0}};
                    pWd->geometry().polyline(2, p, nullptr, -1);
                    pWd->geometry().draw(raw[next]);
                },
                id);
            raw[k] = ring[k].get();
            if (c.persistent) context.drawables.emplace_back(id, WzGiDrawablePtr(ring[k].get()));
        }
        view->eraseAllDrawables();
        view->primitives().clear();
        view->clearDrawableErrors();
        view->addDrawable(ring[0].get(), nullptr);
        view->screenPass();
        EXPECT_EQ(ofKind("polyline").size(), std::size_t(c.length));
        for (const GsTestDrawablePtr& d : ring) EXPECT_EQ(d->draws, 1);
        ASSERT_EQ(view->drawableErrorCount(), 1u);
        EXPECT_EQ(view->drawableErrors()[0].code, eEntityReferencesItself);
        view->eraseAllDrawables();
        context.drawables.clear();
    }
}

// Degenerate cameras and fields: whatever reaches the device is finite, the
// update reports no failure it cannot explain, and the view draws again once
// its camera is sound.
TEST_F(VectorizerHostileTest, DegenerateCamerasDrawNothingUnbounded)
{
    struct Case
    {
        const char* name;
        WzGePoint3d position;
        WzGePoint3d target;
        WzGeVector3d up;
        double width;
        double height;
        bool perspective;
    };
    const double big = 1e300, tiny = 1e-300;
    const Case cases[] = {
        {"zero field", {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 0.0, 0.0, false},
        {"zero width", {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, 0.0, 100.0, false},
        {"tiny field", {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, tiny, tiny, false},
        {"huge field", {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, big, big, false},
        {"negative field", {0, 0, 10}, {0, 0, 0}, {0, 1, 0}, -100.0, -100.0, false},
        {"eye on target", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, 100.0, 100.0, false},
        {"eye on target, perspective", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, 100.0, 100.0, true},
        {"up along view", {0, 0, 10}, {0, 0, 0}, {0, 0, 1}, 100.0, 100.0, false},
        {"far eye, perspective", {0, 0, big}, {0, 0, 0}, {0, 1, 0}, 100.0, 100.0, true},
        {"not a number", {0, 0, std::nan("")}, {0, 0, 0}, {0, 1, 0}, std::nan(""), 100.0, false},
    };
    const GsTestDrawablePtr d = makeTestDrawable([](WzGiWorldDraw* pWd) {
        const WzGePoint3d p[3] = {{-37.25, 11.5, 0}, {3.125, -49, 0}, {41, 27.75, 3}};
        pWd->geometry().polyline(3, p, nullptr, -1);
        pWd->geometry().xline(WzGePoint3d(-3, 2, 0), WzGePoint3d(5, 6, 0));
        pWd->geometry().ray(WzGePoint3d(1, 1, 0), WzGePoint3d(2, 3, 0));
        pWd->geometry().circle(WzGePoint3d(0, 0, 0), 20, WzGeVector3d(0, 0, 1));
    });
    view->addDrawable(d.get(), nullptr);
    view->setViewportBorderVisibility(true);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        view->primitives().clear();
        try
        {
            view->setView(c.position, c.target, c.up, c.width, c.height,
                          c.perspective ? 1 : 0);
        }
        catch (const WzError&)
        {
            // A camera refused as such is fine: the view keeps a sound one.
        }
        device->invalidate();
        device->update();
        for (const GsPrimitive& p : view->primitives())
        {
            SCOPED_TRACE(p.kind);
            EXPECT_TRUE(hostileFinite(p));
        }
        EXPECT_EQ(view->vectorizerId(), 0);
    }
    view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
    view->primitives().clear();
    device->invalidate();
    device->update();
    EXPECT_EQ(device->lastUpdateFailure().code, 0);
    ASSERT_FALSE(ofKind("polyline").empty());
    const GsPrimitive first = ofKind("polyline")[0];
    ASSERT_EQ(first.points.size(), 3u);
    EXPECT_NEAR(first.points[0].x, toDevice(-37.25, 11.5).x, 1e-9);
    EXPECT_NEAR(first.points[0].y, toDevice(-37.25, 11.5).y, 1e-9);
}

// Borders of devices of one pixel and of a huge size, and clip regions whose
// counts are zero, negative or larger than the points given.
TEST_F(VectorizerHostileTest, BordersOfTinyHugeAndDamagedRegions)
{
    view->setViewportBorderVisibility(true);
    view->setViewportBorderProperties(0x00FF00, 2);
    struct Size
    {
        std::int32_t x1, y1;
    };
    for (const Size s : {Size{1, 1}, Size{1000000000, 1000000000}, Size{0, 0}})
    {
        SCOPED_TRACE(s.x1);
        device->onSize(WzGsDCRect{{0, s.y1}, {s.x1, 0}});
        view->primitives().clear();
        device->invalidate();
        device->update();
        for (const GsPrimitive& p : ofKind("polyline"))
        {
            EXPECT_TRUE(hostileFinite(p));
            EXPECT_EQ(p.points.size(), 5u);
        }
    }
    device->onSize(WzGsDCRect{{0, 200}, {200, 0}});

    // A negative count or counts that do not add up to the points are
    // refused and the region stays; a contour of no points is passed over.
    const WzGePoint2d pts[3] = {{20, 20}, {80, 20}, {50, 90}};
    const std::int32_t negative[3] = {0, -4, 7};
    EXPECT_THROW(view->setViewportClipRegion(3, negative, pts, 3), WzError);
    const std::int32_t tooMany[1] = {4};
    EXPECT_THROW(view->setViewportClipRegion(1, tooMany, pts, 3), WzError);
    const std::int32_t counts[2] = {0, 3};
    view->setViewportClipRegion(2, counts, pts, 3);
    view->primitives().clear();
    device->invalidate();
    device->update();
    ASSERT_EQ(ofKind("polyline").size(), 1u);
    EXPECT_EQ(ofKind("polyline")[0].points.size(), 4u);

    // Contours far outside the device, or not numbers: refused or drawn
    // with finite points only.
    const double nan = std::nan(""), far = 1e300;
    const WzGePoint2d wild[2][3] = {{{-far, -far}, {far, -far}, {0, far}}, {{nan, 20}, {80, nan}, {50, 90}}};
    const std::int32_t three[1] = {3};
    for (const auto& region : wild)
    {
        SCOPED_TRACE(region[0].x);
        try
        {
            view->setViewportClipRegion(1, three, region, 3);
        }
        catch (const WzError&)
        {
            continue;
        }
        view->primitives().clear();
        device->invalidate();
        device->update();
        for (const GsPrimitive& p : ofKind("polyline")) EXPECT_TRUE(hostileFinite(p));
    }
}

// Regeneration steps repeated: two geometry passes keep one display list
// (the second replaces the first), the screen pass plays it once, and a
// screen pass without a geometry pass before it draws directly.
TEST_F(VectorizerHostileTest, RepeatedGeometryPassesKeepOneListPlayedOnce)
{
    view->displayLists = true;
    const GsTestDrawablePtr d = hostileLine(-12.5, 7, 31, -3.25);
    view->addDrawable(d.get(), nullptr);
    view->geometryPass();
    view->geometryPass();
    EXPECT_EQ(d->draws, 2);
    EXPECT_EQ(view->listsMade, 2);
    view->screenPass();
    EXPECT_EQ(view->listsPlayed, 1);
    ASSERT_EQ(ofKind("polyline").size(), 1u);
    EXPECT_NEAR(ofKind("polyline")[0].points[1].x, toDevice(31, -3.25).x, 1e-9);
    view->screenPass();
    EXPECT_EQ(view->listsPlayed, 1);
    EXPECT_EQ(d->draws, 3);
    EXPECT_EQ(ofKind("polyline").size(), 2u);
}

// A drawable that cancels the pass ends it without leaving the vectorizer
// borrowed, numbered or half-wired: the next update draws everything.
TEST_F(VectorizerHostileTest, ACancelledPassLeavesTheViewReadyForTheNext)
{
    bool cancel = true;
    const GsTestDrawablePtr a = hostileLine(-10, -10, 10, 10);
    const GsTestDrawablePtr canceller = makeTestDrawable([&](WzGiWorldDraw* pWd) {
        WzGeMatrix3d m;
        m.setToTranslation(WzGeVector3d(5, 5, 0));
        pWd->geometry().pushModelTransform(m);
        const WzGePoint3d p[2] = {{0, 0, 0}, {1, 0, 0}};
        pWd->geometry().polyline(2, p, nullptr, -1);
        if (cancel) throw WzGsDrawCancelException();
        pWd->geometry().popModelTransform();
    });
    const GsTestDrawablePtr c = hostileLine(-30, 5, 30, 5);
    view->addDrawable(a.get(), nullptr);
    view->addDrawable(canceller.get(), nullptr);
    view->addDrawable(c.get(), nullptr);
    for (const bool lists : {false, true})
    {
        SCOPED_TRACE(lists ? "display lists" : "direct");
        view->displayLists = lists;
        cancel = true;
        view->primitives().clear();
        device->invalidate();
        device->update();
        EXPECT_EQ(view->vectorizerId(), 0);
        EXPECT_EQ(device->vectorizerIdCounter().load(), 0);
        cancel = false;
        view->primitives().clear();
        device->invalidate();
        device->update();
        EXPECT_EQ(device->lastUpdateFailure().code, 0);
        // a, the canceller's line (moved by its own transform only) and c at
        // their closed-form places: nothing left pushed by the cancelled pass.
        const std::vector<GsPrimitive> lines = ofKind("polyline");
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_NEAR(lines[0].points[0].x, toDevice(-10, -10).x, 1e-9);
        EXPECT_NEAR(lines[1].points[0].x, toDevice(5, 5).x, 1e-9);
        EXPECT_NEAR(lines[1].points[0].y, toDevice(5, 5).y, 1e-9);
        EXPECT_NEAR(lines[2].points[0].y, toDevice(-30, 5).y, 1e-9);
    }
}

// Layers: one frozen in the view, one off, one frozen by its own record
// and a plain one whose colour the ByLayer line takes. What lies on a hidden
// layer never reaches the device, directly or through display lists, and
// comes back when the layer shows again.
TEST_F(VectorizerHostileTest, HiddenLayersKeepWhatLiesOnThemFromTheDevice)
{
    struct Layer
    {
        const char* name;
        std::uint32_t flags;
        bool viewFrozen;
    };
    const Layer layers[] = {{"frozen in the view", WzGiLayerTraitsData::kPlottable, true},
                            {"off", WzGiLayerTraitsData::kPlottable | WzGiLayerTraitsData::kOff, false},
                            {"frozen", WzGiLayerTraitsData::kPlottable | WzGiLayerTraitsData::kFrozen, false},
                            {"plain", WzGiLayerTraitsData::kPlottable, false}};
    std::vector<std::unique_ptr<WzDbStub>> stubs;
    std::vector<WzSmartPtr<HostileLayer>> records;
    std::vector<WzSmartPtr<HostileOnLayer>> lines;
    for (std::size_t k = 0; k < 4; ++k)
    {
        stubs.push_back(std::make_unique<WzDbStub>(nullptr, WzDbHandle(0x71 + k)));
        records.push_back(WzSmartPtr<HostileLayer>(
            WzRxObjectImpl<HostileLayer>::createObject(WzDbObjectId(stubs.back().get()))));
        records.back()->flags = layers[k].flags;
        records.back()->color = std::uint16_t(1 + k);
        context.drawables.emplace_back(records.back()->id(), WzGiDrawablePtr(records.back().get()));
        const WzDbObjectId layerId = records.back()->id();
        const double y = 10.0 * double(k + 1);
        lines.push_back(WzSmartPtr<HostileOnLayer>(WzRxObjectImpl<HostileOnLayer>::createObject(layerId, y)));
        view->addDrawable(lines.back().get(), nullptr);
    }
    for (const bool lists : {false, true})
    {
        SCOPED_TRACE(lists ? "display lists" : "direct");
        view->displayLists = lists;
        view->clearFrozenLayers();
        view->freezeLayer(records[0]->id());
        for (std::size_t k = 0; k < 4; ++k) records[k]->flags = layers[k].flags;
        view->primitives().clear();
        device->invalidate();
        device->update();
        ASSERT_EQ(ofKind("polyline").size(), 1u);
        EXPECT_NEAR(ofKind("polyline")[0].points[0].y, toDevice(0, 40).y, 1e-9);
        EXPECT_EQ(ofKind("polyline")[0].rgb, 0x00FFFFu);  // the layer's index 4: cyan
        // Every layer shown again.
        view->clearFrozenLayers();
        for (std::size_t k = 0; k < 4; ++k) records[k]->flags = WzGiLayerTraitsData::kPlottable;
        view->primitives().clear();
        device->invalidate();
        device->update();
        EXPECT_EQ(ofKind("polyline").size(), 4u);
    }
    view->eraseAllDrawables();
    context.drawables.clear();
}

// A perspective view with lens lengths and clip planes at and past their
// bounds (0, negative, tiny, huge; clip planes crossing, at the eye, behind
// it): what reaches the device stays finite.
TEST_F(VectorizerHostileTest, PerspectiveLensAndClipExtremesStayFinite)
{
    const GsTestDrawablePtr d = makeTestDrawable([](WzGiWorldDraw* pWd) {
        const WzGePoint3d p[4] = {{-37.25, 11.5, 0}, {3.125, -49, 9.5}, {41, 27.75, -20}, {0, 0, 10}};
        pWd->geometry().polyline(4, p, nullptr, -1);
        pWd->geometry().xline(WzGePoint3d(-3, 2, 0), WzGePoint3d(5, 6, 1));
        pWd->geometry().circle(WzGePoint3d(0, 0, 5), 20, WzGeVector3d(0, 0, 1));
    });
    view->addDrawable(d.get(), nullptr);
    view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100, 1);
    struct Case
    {
        double lens;
        bool front, back;
        double frontAt, backAt;
    };
    const Case cases[] = {
        {0.0, false, false, 0, 0},      {-50.0, false, false, 0, 0},   {1e-300, false, false, 0, 0},
        {1e300, false, false, 0, 0},    {50.0, true, true, 10, 0},     {50.0, true, true, -5, 5},
        {50.0, true, false, 1e300, 0},  {50.0, false, true, 0, -1e300}, {50.0, true, true, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "lens " << c.lens << " front " << c.frontAt << " back " << c.backAt);
        view->setLensLength(c.lens);
        view->setEnableFrontClip(c.front);
        view->setFrontClip(c.frontAt);
        view->setEnableBackClip(c.back);
        view->setBackClip(c.backAt);
        view->primitives().clear();
        device->invalidate();
        device->update();
        for (const GsPrimitive& p : view->primitives())
        {
            SCOPED_TRACE(p.kind);
            EXPECT_TRUE(hostileFinite(p));
            EXPECT_TRUE(std::isfinite(p.radius));
        }
        EXPECT_EQ(view->vectorizerId(), 0);
    }
}

// A drawable with a graphics model that erases itself from the view while
// its node records it: the view lets its node go, and nothing touches the
// node after that.
TEST_F(VectorizerHostileTest, ANodeDrawableErasingItselfWhileItsNodeRecords)
{
    const WzSmartPtr<WzGsModel> pModel = device->createModel();
    for (const bool lists : {false, true})
    {
        SCOPED_TRACE(lists ? "display lists" : "direct");
        view->displayLists = lists;
        // Everything at once, from inside a node's recording.
        const GsNodeDrawablePtr wiper(WzRxObjectImpl<GsNodeDrawable>::createObject());
        const GsNodeDrawablePtr other(WzRxObjectImpl<GsNodeDrawable>::createObject());
        wiper->fn = [this](WzGiWorldDraw*) { view->eraseAllDrawables(); };
        view->addDrawable(wiper.get(), pModel.get());
        view->addDrawable(other.get(), pModel.get());
        device->invalidate();
        device->update();
        EXPECT_TRUE(view->drawables().empty());
        EXPECT_EQ(wiper->node, nullptr);
        EXPECT_EQ(other->node, nullptr);

        bool erase = true;
        const GsNodeDrawablePtr self(WzRxObjectImpl<GsNodeDrawable>::createObject());
        GsNodeDrawable* pSelf = self.get();
        self->fn = [&, pSelf](WzGiWorldDraw* pWd) {
            const WzGePoint3d p[2] = {{-5, 3, 0}, {7, 3, 0}};
            pWd->geometry().polyline(2, p, nullptr, -1);
            if (erase)
            {
                erase = false;
                view->eraseDrawable(pSelf);
            }
        };
        const GsTestDrawablePtr after = hostileLine(10, 10, 20, 20);
        view->addDrawable(self.get(), pModel.get());
        view->addDrawable(after.get(), nullptr);
        view->primitives().clear();
        device->invalidate();
        device->update();
        EXPECT_EQ(view->drawables().size(), 1u);
        EXPECT_GE(after->draws, 1);
        // The view draws on as usual.
        view->primitives().clear();
        device->invalidate();
        device->update();
        ASSERT_EQ(ofKind("polyline").size(), 1u);
        EXPECT_NEAR(ofKind("polyline")[0].points[0].x, toDevice(10, 10).x, 1e-9);
        view->eraseAllDrawables();
    }
}
