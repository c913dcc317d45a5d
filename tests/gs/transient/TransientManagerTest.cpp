// The transient graphics manager of a device: drawables added under a mode and
// a sub-viewport id to the views of chosen viewports, one model per mode made
// and released as the mode fills and empties, the drawing order of groups,
// erasing, updating and the search for a free sub-viewport id.

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsModelReactor.h"
#include "graphics/gs/transient/WzGsTransientManagerImpl.h"
#include "gs/support/GsFixture.h"
#include "gs/support/GsNodeDrawable.h"

using namespace gstest;

namespace
{
WzGiViewportIdArray idsOf(std::initializer_list<std::uint32_t> ids)
{
    WzGiViewportIdArray a;
    for (const std::uint32_t id : ids) a.append(id);
    return a;
}

// Counts what a model hears of modified drawables.
class ModifiedCounter : public WzGsModelReactor
{
public:
    bool onModified(WzGsModel*, WzGiDrawable* pDrawable, WzGiDrawable* pParent) override
    {
        seen.push_back(pDrawable);
        parents.push_back(pParent);
        return true;
    }
    std::vector<WzGiDrawable*> seen;
    std::vector<WzGiDrawable*> parents;
};
}  // namespace

class TransientManagerTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        manager = dynamic_cast<WzGsTransientManagerImpl*>(device->transientManager());
        ASSERT_NE(manager, nullptr);
    }
    void TearDown() override
    {
        manager = nullptr;
        GsTest::TearDown();
    }

    // A view in the device's list carrying the viewport id.
    WzSmartPtr<GsRecordingView> viewWithId(const std::string& name, std::int32_t viewportId)
    {
        ViewClientInfo info;
        info.viewportIndex = viewportId;
        return addView(name, &info);
    }
    static GsNodeDrawablePtr newDrawable() { return WzRxObjectImpl<GsNodeDrawable>::createObject(); }

    // The drawables of the view's list with the model of the mode, in order.
    std::vector<WzGiDrawable*> shownInMode(const WzGsViewImpl& view, std::int32_t mode) const
    {
        std::vector<WzGiDrawable*> out;
        for (const DrawableHolder& h : view.drawables())
            if (h.model.get() && static_cast<WzGsModel*>(h.model.get()) == manager->modelOfMode(mode))
                out.push_back(h.transientDrawable.get());
        return out;
    }
    static std::vector<WzGiDrawable*> shown(const WzGsViewImpl& view)
    {
        std::vector<WzGiDrawable*> out;
        for (const DrawableHolder& h : view.drawables()) out.push_back(h.transientDrawable.get());
        return out;
    }

    WzGsTransientManagerImpl* manager = nullptr;
};

TEST_F(TransientManagerTest, EachModeGetsAModelOfItsRenderTypeWhenFirstShownAndAddingTwiceChangesNothing)
{
    const auto view = viewWithId("A", 4);
    const GsNodeDrawablePtr d = newDrawable();
    const std::int32_t kRenderTypes[] = {0, 1, 2, 3, 5, 6};
    for (std::int32_t mode = 0; mode < 6; ++mode)
    {
        SCOPED_TRACE(mode);
        EXPECT_EQ(manager->modelOfMode(mode), nullptr);
        ASSERT_TRUE(manager->addTransient(d.get(), mode, 0, idsOf({4})));
        auto* pModel = dynamic_cast<WzGsBaseModel*>(manager->modelOfMode(mode));
        ASSERT_NE(pModel, nullptr);
        EXPECT_EQ(pModel->renderType(), kRenderTypes[mode]);
        EXPECT_EQ(shownInMode(*view, mode), std::vector<WzGiDrawable*>{d.get()});
    }
    // One drawable, one entry per mode's model.
    EXPECT_EQ(manager->drawableCount(), 1u);
    EXPECT_EQ(view->drawables().size(), 6u);
    // The same drawable, mode, sub-viewport id and viewport again: nothing.
    EXPECT_TRUE(manager->addTransient(d.get(), 2, 0, idsOf({4})));
    EXPECT_EQ(view->drawables().size(), 6u);
    EXPECT_EQ(manager->group(2, 4, 0), std::vector<WzGiDrawable*>{d.get()});

    // Refused: modes outside 0 to 5 and a null drawable.
    for (const std::int32_t bad : {-1, 6, INT_MAX})
        EXPECT_FALSE(manager->addTransient(d.get(), bad, 0, idsOf({4})));
    EXPECT_FALSE(manager->addTransient(nullptr, 1, 0, idsOf({4})));
    EXPECT_EQ(view->drawables().size(), 6u);
}

TEST_F(TransientManagerTest, ErasingOneModeOfADrawableShownInTwoModesKeepsTheOtherEntry)
{
    const auto view = viewWithId("A", 1);
    const GsNodeDrawablePtr d = newDrawable();
    ASSERT_TRUE(manager->addTransient(d.get(), 0, 0, idsOf({1})));
    ASSERT_TRUE(manager->addTransient(d.get(), 3, 0, idsOf({1})));
    ASSERT_EQ(view->drawables().size(), 2u);
    const WzSmartPtr<WzGsModel> pMode0 = manager->modelOfMode(0);
    const WzSmartPtr<WzGsModel> pMode3 = manager->modelOfMode(3);
    ASSERT_NE(pMode0.get(), pMode3.get());

    // Mode 0 goes; the entry left is the one of mode 3 (the drawable was
    // added there last, so erasing by drawable alone took the wrong one).
    ASSERT_TRUE(manager->eraseTransients(0, 0, idsOf({1})));
    ASSERT_EQ(view->drawables().size(), 1u);
    EXPECT_EQ(static_cast<WzGsModel*>(view->drawables()[0].model.get()), pMode3.get());
    EXPECT_EQ(manager->modelOfMode(0), nullptr);
    EXPECT_EQ(manager->modelOfMode(3), pMode3.get());
    EXPECT_EQ(manager->drawableCount(), 1u);

    // Adding to mode 0 again makes a new model of its render type.
    ASSERT_TRUE(manager->addTransient(d.get(), 0, 0, idsOf({1})));
    auto* pNew = dynamic_cast<WzGsBaseModel*>(manager->modelOfMode(0));
    ASSERT_NE(pNew, nullptr);
    EXPECT_NE(static_cast<WzGsModel*>(pNew), pMode0.get());
    EXPECT_EQ(pNew->renderType(), 0);
}

TEST_F(TransientManagerTest, ANewGroupIsDrawnBeforeTheGroupsOfHigherSubViewportIds)
{
    const auto view = viewWithId("A", 3);
    const GsNodeDrawablePtr a = newDrawable(), b = newDrawable(), c = newDrawable(), d = newDrawable(),
                            e = newDrawable();
    ASSERT_TRUE(manager->addTransient(a.get(), 1, 5, idsOf({3})));
    ASSERT_TRUE(manager->addTransient(b.get(), 1, 1, idsOf({3})));  // new group below 5
    ASSERT_TRUE(manager->addTransient(c.get(), 1, 5, idsOf({3})));  // existing group: stays last
    ASSERT_TRUE(manager->addTransient(d.get(), 1, 3, idsOf({3})));  // new group between 1 and 5
    ASSERT_TRUE(manager->addTransient(e.get(), 1, 9, idsOf({3})));  // new group, none higher
    EXPECT_EQ(shown(*view), (std::vector<WzGiDrawable*>{b.get(), d.get(), a.get(), c.get(), e.get()}));
    EXPECT_EQ(manager->group(1, 3, 5), (std::vector<WzGiDrawable*>{a.get(), c.get()}));

    // Another mode's drawables are not reordered against this mode's.
    const GsNodeDrawablePtr f = newDrawable();
    ASSERT_TRUE(manager->addTransient(f.get(), 2, 0, idsOf({3})));
    EXPECT_EQ(shown(*view).back(), f.get());
}

TEST_F(TransientManagerTest, AnEmptyListMeansEachViewportOnceAndTheLastViewOfAViewportShowsIt)
{
    const auto first = viewWithId("first", 2);
    const auto second = viewWithId("second", 2);
    const auto none = viewWithId("none", -1);
    const GsNodeDrawablePtr d = newDrawable();
    ASSERT_TRUE(manager->addTransient(d.get(), 4, 0, WzGiViewportIdArray()));
    EXPECT_TRUE(first->drawables().empty());
    EXPECT_EQ(shown(*second), std::vector<WzGiDrawable*>{d.get()});
    EXPECT_TRUE(none->drawables().empty());
    EXPECT_EQ(manager->group(4, 2, 0), std::vector<WzGiDrawable*>{d.get()});

    // A viewport without a view keeps its registration, makes no model and
    // shows nothing.
    const GsNodeDrawablePtr lone = newDrawable();
    ASSERT_TRUE(manager->addTransient(lone.get(), 5, 0, idsOf({77})));
    EXPECT_EQ(manager->group(5, 77, 0), std::vector<WzGiDrawable*>{lone.get()});
    EXPECT_EQ(manager->modelOfMode(5), nullptr);
    // No viewport to add it to at all: no record is kept.
    device->eraseAllViews();
    const GsNodeDrawablePtr nowhere = newDrawable();
    const std::uint32_t alone = nowhere->referenceCount();
    EXPECT_TRUE(manager->addTransient(nowhere.get(), 0, 0, WzGiViewportIdArray()));
    EXPECT_EQ(manager->drawableCount(), 2u);
    EXPECT_EQ(nowhere->referenceCount(), alone);
}

TEST_F(TransientManagerTest, ErasingReleasesTheRecordWithItsLastRegistrationAndTheModeItsModel)
{
    const auto a = viewWithId("A", 1);
    const auto b = viewWithId("B", 2);
    const GsNodeDrawablePtr d = newDrawable();
    const std::uint32_t alone = d->referenceCount();
    ASSERT_TRUE(manager->addTransient(d.get(), 2, 7, WzGiViewportIdArray()));
    ASSERT_EQ(shown(*a).size() + shown(*b).size(), 2u);

    EXPECT_FALSE(manager->eraseTransient(nullptr, WzGiViewportIdArray()));
    const GsNodeDrawablePtr stranger = newDrawable();
    EXPECT_TRUE(manager->eraseTransient(stranger.get(), WzGiViewportIdArray()));

    // Only the viewports named lose it.
    ASSERT_TRUE(manager->eraseTransient(d.get(), idsOf({2})));
    EXPECT_EQ(shown(*a), std::vector<WzGiDrawable*>{d.get()});
    EXPECT_TRUE(b->drawables().empty());
    EXPECT_EQ(manager->drawableCount(), 1u);
    EXPECT_NE(manager->modelOfMode(2), nullptr);

    // The last one: record, reference and model go.
    ASSERT_TRUE(manager->eraseTransient(d.get(), WzGiViewportIdArray()));
    EXPECT_TRUE(a->drawables().empty());
    EXPECT_EQ(manager->drawableCount(), 0u);
    EXPECT_EQ(manager->modelOfMode(2), nullptr);
    EXPECT_EQ(d->referenceCount(), alone);
}

TEST_F(TransientManagerTest, ErasingAGroupTakesEveryDrawableOfItAndKeepsTheirOtherGroups)
{
    const auto view = viewWithId("A", 6);
    const GsNodeDrawablePtr d = newDrawable(), e = newDrawable();
    ASSERT_TRUE(manager->addTransient(d.get(), 1, 0, idsOf({6})));
    ASSERT_TRUE(manager->addTransient(e.get(), 1, 0, idsOf({6})));
    ASSERT_TRUE(manager->addTransient(e.get(), 1, 4, idsOf({6})));
    EXPECT_FALSE(manager->eraseTransients(6, 0, idsOf({6})));
    // Another sub-viewport id or viewport: nothing.
    ASSERT_TRUE(manager->eraseTransients(1, 2, idsOf({6})));
    ASSERT_TRUE(manager->eraseTransients(1, 0, idsOf({8})));
    EXPECT_EQ(view->drawables().size(), 3u);

    ASSERT_TRUE(manager->eraseTransients(1, 0, WzGiViewportIdArray()));
    EXPECT_TRUE(manager->group(1, 6, 0).empty());
    EXPECT_EQ(manager->group(1, 6, 4), std::vector<WzGiDrawable*>{e.get()});
    EXPECT_EQ(manager->drawableCount(), 1u);
    EXPECT_NE(manager->modelOfMode(1), nullptr);
    // e keeps one entry: the view showed it once per group.
    EXPECT_EQ(shown(*view), std::vector<WzGiDrawable*>{e.get()});
    ASSERT_TRUE(manager->eraseTransients(1, 4, WzGiViewportIdArray()));
    EXPECT_EQ(manager->modelOfMode(1), nullptr);
    EXPECT_TRUE(view->drawables().empty());
}

TEST_F(TransientManagerTest, UpdatesReachTheModelsOfTheModesOrInvalidateViewsWithoutOne)
{
    const auto view = viewWithId("A", 1);
    const GsNodeDrawablePtr d = newDrawable();
    ASSERT_TRUE(manager->addTransient(d.get(), 0, 0, idsOf({1})));
    ASSERT_TRUE(manager->addTransient(d.get(), 3, 0, idsOf({1})));
    // Registered where no view was yet: that mode has no model.
    ASSERT_TRUE(manager->addTransient(d.get(), 5, 0, idsOf({9})));
    const auto late = viewWithId("late", 9);
    ModifiedCounter counter0, counter3;
    auto* pModel0 = dynamic_cast<WzGsBaseModel*>(manager->modelOfMode(0));
    auto* pModel3 = dynamic_cast<WzGsBaseModel*>(manager->modelOfMode(3));
    ASSERT_TRUE(pModel0 && pModel3);
    pModel0->addModelReactor(&counter0);
    pModel3->addModelReactor(&counter3);
    late->setFlags(late->flags() & ~kGsViewInvalid);

    manager->updateTransient(d.get(), idsOf({1}));
    EXPECT_EQ(counter0.seen, std::vector<WzGiDrawable*>{d.get()});
    EXPECT_EQ(counter3.seen, std::vector<WzGiDrawable*>{d.get()});
    EXPECT_EQ(counter0.parents, std::vector<WzGiDrawable*>{nullptr});
    EXPECT_FALSE(late->flags() & kGsViewInvalid);

    // The child forms update in every viewport, whatever the parent, and
    // never remove anything.
    const GsNodeDrawablePtr parent = newDrawable();
    EXPECT_TRUE(manager->eraseChildTransient(parent.get(), d.get()));
    EXPECT_EQ(counter0.seen.size(), 2u);
    EXPECT_TRUE(late->flags() & kGsViewInvalid);
    EXPECT_EQ(manager->drawableCount(), 1u);
    EXPECT_EQ(view->drawables().size(), 2u);
    EXPECT_TRUE(manager->addChildTransient(nullptr, d.get()));
    manager->updateChildTransient(nullptr, d.get());
    EXPECT_EQ(counter3.seen.size(), 4u);
    // Nothing for a drawable the manager does not show.
    manager->updateTransient(parent.get(), WzGiViewportIdArray());
    manager->updateTransient(nullptr, WzGiViewportIdArray());
    EXPECT_EQ(counter3.seen.size(), 4u);
    pModel0->removeModelReactor(&counter0);
    pModel3->removeModelReactor(&counter3);
}

namespace
{
struct FreeIdCase
{
    const char* what;
    std::int32_t mode;
    std::int32_t given;
    std::vector<std::uint32_t> viewports;
    std::uint32_t result;
    std::int32_t after;
};

// Mode 1 holds groups 0, 1 and 3 in viewport 10, group 2 in viewport 20 and
// group -4 in viewport 30; mode 4 holds group 0 in viewport 10.
const FreeIdCase kFreeIdCases[] = {
    {"taken in the first, the search runs both", 1, 3, {10, 20}, 2, 4},
    {"free in both", 1, 7, {10, 20}, 1, 7},
    {"free where asked", 1, 3, {20}, 1, 3},
    {"taken in the second only", 1, 2, {10, 20}, 2, 4},
    {"one viewport", 1, 0, {10}, 2, 2},
    {"order of the list does not matter", 1, 3, {20, 10}, 2, 4},
    {"a viewport of no groups accepts anything", 1, 1, {10, 99}, 2, 2},
    {"negative id taken: search from 0", 1, -4, {30}, 2, 0},
    {"all viewports", 1, 1, {}, 2, 4},
    {"another mode", 4, 0, {10}, 2, 1},
    {"mode without groups", 2, 0, {10, 20}, 1, 0},
    {"mode too low", -1, 3, {10}, 0, 3},
    {"mode too high", 6, 3, {10}, 0, 3},
};
}  // namespace

TEST_F(TransientManagerTest, FreeSubViewportIdsAreTheSmallestFreeInEveryViewportNamed)
{
    std::int32_t s = 5;
    EXPECT_EQ(manager->getFreeSubViewportId(0, s, WzGiViewportIdArray()), 1u);
    EXPECT_EQ(s, 5);

    const auto v10 = viewWithId("10", 10);
    const auto v20 = viewWithId("20", 20);
    const auto v30 = viewWithId("30", 30);
    const GsNodeDrawablePtr d = newDrawable();
    for (const std::int32_t g : {0, 1, 3}) ASSERT_TRUE(manager->addTransient(d.get(), 1, g, idsOf({10})));
    ASSERT_TRUE(manager->addTransient(d.get(), 1, 2, idsOf({20})));
    ASSERT_TRUE(manager->addTransient(d.get(), 1, -4, idsOf({30})));
    ASSERT_TRUE(manager->addTransient(d.get(), 4, 0, idsOf({10})));
    for (const FreeIdCase& c : kFreeIdCases)
    {
        SCOPED_TRACE(c.what);
        WzGiViewportIdArray ids;
        for (const std::uint32_t id : c.viewports) ids.append(id);
        std::int32_t id = c.given;
        EXPECT_EQ(manager->getFreeSubViewportId(c.mode, id, ids), c.result);
        EXPECT_EQ(id, c.after);
    }
}

TEST_F(TransientManagerTest, AManagerOutlivingItsDeviceReachesNoViewAndReleasesItsDrawables)
{
    viewWithId("A", 1);
    const GsNodeDrawablePtr d = newDrawable();
    const std::uint32_t alone = d->referenceCount();
    ASSERT_TRUE(manager->addTransient(d.get(), 0, 0, WzGiViewportIdArray()));
    const WzSmartPtr<WzGiTransientManager> kept(manager);
    manager = nullptr;
    device = nullptr;
    auto* pKept = dynamic_cast<WzGsTransientManagerImpl*>(kept.get());
    ASSERT_NE(pKept, nullptr);
    EXPECT_EQ(pKept->device(), nullptr);
    // Registrations still work; an empty list now names no viewport.
    const GsNodeDrawablePtr e = newDrawable();
    EXPECT_TRUE(pKept->addTransient(e.get(), 0, 0, idsOf({1})));
    EXPECT_EQ(pKept->group(0, 1, 0), (std::vector<WzGiDrawable*>{d.get(), e.get()}));
    EXPECT_TRUE(pKept->eraseTransient(d.get(), WzGiViewportIdArray()));
    EXPECT_EQ(pKept->group(0, 1, 0).size(), 2u);
    EXPECT_TRUE(pKept->eraseTransient(d.get(), idsOf({1})));
    EXPECT_EQ(d->referenceCount(), alone);
    std::int32_t s = 0;
    EXPECT_EQ(pKept->getFreeSubViewportId(0, s, idsOf({1})), 2u);
    EXPECT_EQ(s, 1);
}

namespace
{
// Erases the drawable from the manager the first time a model hears of it.
class ErasingReactor : public WzGsModelReactor
{
public:
    bool onModified(WzGsModel*, WzGiDrawable* pDrawable, WzGiDrawable*) override
    {
        if (pManager && pDrawable) pManager->eraseTransient(pDrawable, WzGiViewportIdArray());
        pManager = nullptr;
        ++calls;
        return true;
    }
    WzGsTransientManagerImpl* pManager = nullptr;
    int calls = 0;
};
}  // namespace

TEST_F(TransientManagerTest, ADrawableErasedWhileItsModelsHearOfTheUpdateLeavesTheOtherModelsReachable)
{
    const auto view = viewWithId("A", 1);
    const GsNodeDrawablePtr d = newDrawable();
    ASSERT_TRUE(manager->addTransient(d.get(), 0, 0, idsOf({1})));
    ASSERT_TRUE(manager->addTransient(d.get(), 3, 0, idsOf({1})));
    // Whichever model hears first erases the drawable, which lets both
    // models of the manager go.
    ErasingReactor reactor;
    reactor.pManager = manager;
    for (const std::int32_t mode : {0, 3})
        dynamic_cast<WzGsBaseModel*>(manager->modelOfMode(mode))->addModelReactor(&reactor);
    manager->updateTransient(d.get(), WzGiViewportIdArray());
    EXPECT_EQ(reactor.calls, 2);
    EXPECT_EQ(manager->drawableCount(), 0u);
    EXPECT_EQ(manager->modelOfMode(0), nullptr);
    EXPECT_EQ(manager->modelOfMode(3), nullptr);
    EXPECT_TRUE(view->drawables().empty());
}

TEST_F(TransientManagerTest, AManagerSetAsideAndBackReachesItsDeviceUntilTheDeviceGoes)
{
    const auto view = viewWithId("A", 1);
    const WzSmartPtr<WzGiTransientManager> own(manager);
    const WzSmartPtr<WzGiTransientManager> other =
        WzRxObjectImpl<WzGsTransientManagerImpl, WzGiTransientManager>::createObject(device.get());
    device->setTransientManager(other.get());
    device->setTransientManager(own.get());
    const GsNodeDrawablePtr d = newDrawable(), e = newDrawable();
    ASSERT_TRUE(manager->addTransient(d.get(), 0, 0, WzGiViewportIdArray()));
    EXPECT_EQ(shown(*view), std::vector<WzGiDrawable*>{d.get()});
    // A manager made for the device but not held by it still reaches it.
    auto* pOther = dynamic_cast<WzGsTransientManagerImpl*>(other.get());
    ASSERT_TRUE(pOther->addTransient(e.get(), 1, 0, WzGiViewportIdArray()));
    EXPECT_EQ(shown(*view), (std::vector<WzGiDrawable*>{d.get(), e.get()}));

    // Once the device is gone neither reaches it: an empty list names no
    // viewport and nothing is shown.
    manager = nullptr;
    device = nullptr;
    for (auto* p : {dynamic_cast<WzGsTransientManagerImpl*>(own.get()), pOther})
    {
        EXPECT_EQ(p->device(), nullptr);
        const GsNodeDrawablePtr f = newDrawable();
        EXPECT_TRUE(p->addTransient(f.get(), 2, 0, WzGiViewportIdArray()));
        EXPECT_TRUE(p->group(2, 1, 0).empty());
        EXPECT_TRUE(p->addTransient(f.get(), 2, 0, idsOf({1})));
        EXPECT_EQ(p->modelOfMode(2), nullptr);
    }
}

TEST_F(TransientManagerTest, OddViewportAndSubViewportIdsKeepTheirPlaces)
{
    const auto none = viewWithId("none", -1);
    const auto odd = viewWithId("odd", -7);
    const GsNodeDrawablePtr a = newDrawable(), b = newDrawable(), c = newDrawable();
    // The id a view without a viewport carries names no view.
    ASSERT_TRUE(manager->addTransient(a.get(), 0, 0, idsOf({0xFFFFFFFFu})));
    EXPECT_TRUE(none->drawables().empty());
    EXPECT_EQ(manager->group(0, 0xFFFFFFFFu, 0), std::vector<WzGiDrawable*>{a.get()});
    EXPECT_EQ(manager->modelOfMode(0), nullptr);
    // Any other negative id is a viewport like the rest, and the extreme
    // sub-viewport ids order their groups.
    ASSERT_TRUE(manager->addTransient(b.get(), 1, INT32_MAX, WzGiViewportIdArray()));
    ASSERT_TRUE(manager->addTransient(c.get(), 1, INT32_MIN, WzGiViewportIdArray()));
    EXPECT_EQ(shown(*odd), (std::vector<WzGiDrawable*>{c.get(), b.get()}));
    EXPECT_TRUE(none->drawables().empty());
    std::int32_t s = INT32_MIN;
    EXPECT_EQ(manager->getFreeSubViewportId(1, s, WzGiViewportIdArray()), 2u);
    EXPECT_EQ(s, 0);
    ASSERT_TRUE(manager->eraseTransient(a.get(), idsOf({0xFFFFFFFFu})));
    EXPECT_EQ(manager->drawableCount(), 2u);
}
