// Nodes of a nested list handed out in batches, taken by a worker whose
// update of one meets shared contents another worker records: the worker
// gives the node up, parks it on the build and goes on (with the work the
// build handed to those waiting for it, and the rest of the batch); the
// node is updated once the build has ended, and the nested level delivers
// its results once, after it, shareable as on one thread. With 2 workers
// the order is fixed; on seeded containers 2, 4 and 8 workers leave the
// frame and the nested levels' results of one thread.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "gi/WzGiDrawable.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/mt/WzGsMtContextImpl.h"
#include "graphics/gs/mt/WzGsMtQueueItem.h"
#include "gs/mt/MtWorkersFixture.h"
#include "gs/support/GsNodeDrawable.h"
#include "gs/support/GsPrimitiveCompare.h"
#include "gs/support/GsSeededCases.h"
#include "gs/support/GsSharedReferences.h"

namespace gstest
{
namespace
{
using NbpCheck = WzGsSharedRefDefinition::MtCheck;

// A line, or (with children) a container; not serial.
class NbpDrawable : public GsNodeDrawable
{
public:
    std::uint32_t subDrawableFlags() override { return 0x1; }
    std::atomic<int> draws{0};
};
using NbpDrawablePtr = WzSmartPtr<NbpDrawable>;

NbpDrawablePtr nbpDrawable()
{
    return NbpDrawablePtr(WzRxObjectImpl<NbpDrawable>::createObject());
}

NbpDrawablePtr nbpLine(double x0, double y0, double x1, double y1, int color)
{
    NbpDrawablePtr d = nbpDrawable();
    NbpDrawable* p = d.get();
    p->fn = [p, from = WzGePoint3d(x0, y0, 0), to = WzGePoint3d(x1, y1, 0), color](WzGiWorldDraw* pWd)
    {
        p->draws.fetch_add(1);
        pWd->subEntityTraits().setColor(std::uint16_t(color));
        const WzGePoint3d points[2] = {from, to};
        pWd->geometry().polyline(2, points, nullptr, -1);
    };
    return d;
}

WzGsMtContextImpl* nbpRun(WzGsUpdateContext& context)
{
    return dynamic_cast<WzGsMtContextImpl*>(context.root().mtContext());
}

// The contents' check for the node's view, as a reference makes it.
NbpCheck nbpCheck(WzGsUpdateContext& context, WzGsEntityNode& node, WzGsSharedRefDefinition& definition, bool build)
{
    auto& model = dynamic_cast<WzGsBaseModel&>(*node.model());
    WzGsSharedRefDefinition::Snapshot seen;
    return definition.mtCheck(context, model, context.viewIndexOfModel(&model), 0, build, seen);
}

// Waits (yielding) until the condition holds; false after the time.
template <class F> bool nbpAwait(F holds, std::chrono::milliseconds most)
{
    const auto until = std::chrono::steady_clock::now() + most;
    while (!holds())
    {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::yield();
    }
    return true;
}

// Shared contents the test's nodes meet, whether their build has handed
// work to its waiters, and whether it has ended.
struct NbpContents
{
    WzSmartPtr<WzGsSharedRefDefinition> definition = gsNewSharedDefinition();
    std::atomic<bool> handedOut{false};
    std::atomic<bool> ended{false};
    bool running() const { return (definition->mtFlags() & WzGsSharedRefDefinition::kBuildRunning) != 0; }
};

// A node of the container that, while workers regenerate, records the
// contents: it holds the build while `hold` says, then ends it. Given up
// for a build of them another worker runs, it draws nothing until taken up
// again.
class NbpBuilderNode : public WzGsEntityNode
{
public:
    NbpBuilderNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, NbpContents& c)
        : WzGsEntityNode(pModel, pDrawable, false), contents(c)
    {
    }
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override
    {
        if (WzGsMtContextImpl* pMt = nbpRun(context))
        {
            const NbpCheck found = nbpCheck(context, *this, *contents.definition, true);
            if (found == NbpCheck::kParked) return;
            if (found == NbpCheck::kBuild)
            {
                builds.fetch_add(1);
                if (hold) hold(context, *pMt);
                contents.ended = true;
                contents.definition->finishBuild();
            }
        }
        WzGsEntityNode::update(context, pParent, pIndex);
    }
    NbpContents& contents;
    std::function<void(WzGsUpdateContext&, WzGsMtContextImpl&)> hold;
    std::atomic<int> builds{0};
};

// A node of a nested list that, while workers regenerate, meets the
// contents in a recording level of its own (as a shared reference records
// its contents): given up there, the level ends not shareable and takes its
// parent level with it, as a recording's loss does.
class NbpMeetingNode : public WzGsEntityNode
{
public:
    NbpMeetingNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, NbpContents& c)
        : WzGsEntityNode(pModel, pDrawable, false), contents(c)
    {
    }
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override
    {
        if (nbpRun(context))
        {
            WzGsUpdateState* pBack = context.currentState();
            auto recording = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
            recording->addReleaseCallback(nullptr, &NbpMeetingNode::lossToParent);
            context.setCurrentState(recording.get(), false);
            const NbpCheck found = nbpCheck(context, *this, *contents.definition, false);
            if (found == NbpCheck::kParked) recording->setShareable(false);
            context.setCurrentState(pBack, false);
            // Kept for another worker to let go of, as one still drawing a
            // batch of the recording does.
            if (found == NbpCheck::kParked && pKeepGivenUp) *pKeepGivenUp = std::move(recording);
            recording.reset();
            if (found == NbpCheck::kParked)
            {
                givenUp.fetch_add(1);
                return;
            }
            if (contents.running() && !contents.ended) drawnWhileBuilt.fetch_add(1);
        }
        WzGsEntityNode::update(context, pParent, pIndex);
    }
    static void lossToParent(void*, WzGsUpdateState& state)
    {
        if (!state.isShareable()) state.passLossToParent();
    }
    NbpContents& contents;
    WzGsUpdateStatePtr* pKeepGivenUp = nullptr;
    std::atomic<int> givenUp{0}, drawnWhileBuilt{0};
};

// What a nested level delivered when its last reference went.
struct NbpDelivered
{
    int count = 0;
    bool shareable = false;
    WzGeExtents3d extents;
};

// A node of the container that opens a nested level on a shared-reference
// chain of its own (as a shared recording does) and, while workers
// regenerate, hands its nested nodes out as a batch without drawing them
// (with contents to await, once their build has handed work to its
// waiters); alone it updates them in the level itself. Its display shows
// them after itself, in list order.
class NbpNestingNode : public WzGsEntityNode
{
public:
    NbpNestingNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable) : WzGsEntityNode(pModel, pDrawable, false) {}
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override
    {
        WzGsEntityNode::update(context, pParent, pIndex);
        if (nested.empty()) return;
        WzGsUpdateState* pBack = context.currentState();
        auto state = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context, level.get()));
        state->addReleaseCallback(this, &NbpNestingNode::delivered);
        context.setCurrentState(state.get(), false);
        if (WzGsMtContextImpl* pMt = nbpRun(context))
        {
            handedOut.fetch_add(1);
            if (pAwaited && !nbpAwait([this] { return pAwaited->handedOut.load(); }, std::chrono::seconds(5)))
                awaitFailed.fetch_add(1);
            pMt->queueNodes(context, nested.front(), std::int64_t(nested.size()));
        }
        else
            for (WzGsEntityNode* p : nested) context.updateChild(*p, nullptr, nullptr);
        context.setCurrentState(pBack, false);
    }
    void display(WzGsDisplayContext& context) override
    {
        WzGsEntityNode::display(context);
        for (WzGsEntityNode* p : nested) p->display(context);
    }
    static void delivered(void* pSelf, WzGsUpdateState& state)
    {
        NbpDelivered& d = static_cast<NbpNestingNode*>(pSelf)->last;
        ++d.count;
        d.shareable = state.isShareable();
        d.extents = state.extents();
    }
    std::vector<WzGsEntityNode*> nested;
    WzSmartPtr<WzGsSharedReferenceImpl> level = gsNewSharedReference(gsNewSharedDefinition());
    NbpContents* pAwaited = nullptr;
    // Batches handed out while workers regenerate, and those handed out
    // before the awaited build's hand-over.
    std::atomic<int> handedOut{0}, awaitFailed{0};
    NbpDelivered last;
};

void nbpLink(const std::vector<WzGsEntityNode*>& nodes)
{
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i]->setNextEntity(0, nodes[i + 1]);
    if (!nodes.empty()) nodes.back()->setNextEntity(0, nullptr);
}

template <class Node, class... Args> Node* nbpAttach(WzGsBaseModel& model, NbpDrawable& d, Args&... args)
{
    auto* p = new Node(&model, &d, args...);
    p->attachToDrawable(&d);
    return p;
}

void nbpExpectSameExtents(const WzGeExtents3d& expected, const WzGeExtents3d& actual)
{
    ASSERT_EQ(actual.isValidExtents(), expected.isValidExtents());
    if (!expected.isValidExtents()) return;
    EXPECT_NEAR(actual.minPoint().distanceTo(expected.minPoint()), 0.0, 1e-9);
    EXPECT_NEAR(actual.maxPoint().distanceTo(expected.maxPoint()), 0.0, 1e-9);
}

// A seeded container: plain lines, nodes recording one of up to three
// contents, and nodes with nested lists of 2 to 7 lines, about half of
// them meeting one of the contents.
struct NbpScene
{
    enum Kind
    {
        kLine,
        kBuilder,
        kNesting
    };
    struct Child
    {
        Kind kind = kLine;
        std::uint32_t contents = 0;
        // Nested: the contents each meets, or -1 for a plain line.
        std::vector<int> meets;
    };

    explicit NbpScene(unsigned seed)
    {
        std::mt19937 rng(seed);
        std::uniform_real_distribution<double> coord(-45.0, 45.0);
        const std::uint32_t contentsCount = 1 + rng() % 3;
        for (std::uint32_t k = 0; k < contentsCount; ++k) contents.push_back(std::make_unique<NbpContents>());
        container = nbpDrawable();
        container->attributes = WzGiDrawable::kDrawableUsesNesting;
        const std::uint32_t n = 8 + rng() % 17;
        for (std::uint32_t i = 0; i < n; ++i)
        {
            Child c;
            const std::uint32_t r = rng() % 6;
            c.kind = r == 0 ? kBuilder : r < 3 ? kNesting : kLine;
            c.contents = std::uint32_t(rng() % contentsCount);
            if (c.kind == kNesting)
            {
                const std::uint32_t m = 2 + rng() % 6;
                for (std::uint32_t k = 0; k < m; ++k)
                {
                    c.meets.push_back(rng() % 2 ? int(rng() % contentsCount) : -1);
                    nested.push_back(nbpLine(coord(rng), coord(rng), coord(rng), coord(rng), 1 + int(rng() % 7)));
                }
            }
            children.push_back(c);
            drawables.push_back(nbpLine(coord(rng), coord(rng), coord(rng), coord(rng), 1 + int(rng() % 7)));
            container->children.push_back(drawables.back().get());
        }
    }
    // The model's nodes for the children; builders hold their build until
    // a node is parked on it, or briefly.
    void makeNodes(WzGsBaseModel& model)
    {
        nesting.clear();
        std::size_t next = 0;
        for (std::size_t i = 0; i < children.size(); ++i)
        {
            const Child& c = children[i];
            NbpContents& cs = *contents[c.contents];
            if (c.kind == kBuilder)
            {
                auto* p = nbpAttach<NbpBuilderNode>(model, *drawables[i], cs);
                p->hold = [&cs](WzGsUpdateContext&, WzGsMtContextImpl&)
                { nbpAwait([&cs] { return cs.definition->parkedCount() > 0; }, std::chrono::milliseconds(2)); };
            }
            else if (c.kind == kNesting)
            {
                auto* p = nbpAttach<NbpNestingNode>(model, *drawables[i]);
                for (const int meets : c.meets)
                {
                    NbpDrawable& d = *nested[next++];
                    p->nested.push_back(meets < 0 ? static_cast<WzGsEntityNode*>(model.nodeForDrawable(&d))
                                                  : nbpAttach<NbpMeetingNode>(model, d, *contents[std::size_t(meets)]));
                }
                nbpLink(p->nested);
                nesting.push_back(p);
            }
        }
    }

    std::vector<Child> children;
    std::vector<std::unique_ptr<NbpContents>> contents;
    NbpDrawablePtr container;
    std::vector<NbpDrawablePtr> drawables;
    std::vector<NbpDrawablePtr> nested;
    std::vector<NbpNestingNode*> nesting;
};
}  // namespace

class NestedBatchParkingThreadSafetyTest : public MtWorkersTest
{
protected:
    WzGsBaseModelPtr newModel()
    {
        const WzSmartPtr<WzGsModel> m = device->createModel();
        return WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
    }
    // One frame of the shown container on the workers (1: one thread),
    // after the view moved to the place.
    std::vector<GsPrimitive> frame(std::uint32_t workers, double place)
    {
        useWorkers(workers);
        view->setView(WzGePoint3d(place, -place, 10), WzGePoint3d(place, -place, 0), WzGeVector3d(0, 1, 0), 100, 100);
        view->primitives().clear();
        view->invalidate();
        device->update();
        return view->primitives();
    }
    static void expectSameFrame(const std::vector<GsPrimitive>& expected, const std::vector<GsPrimitive>& actual)
    {
        ASSERT_EQ(actual.size(), expected.size());
        for (std::size_t i = 0; i < actual.size(); ++i)
        {
            SCOPED_TRACE("primitive " + std::to_string(i));
            expectSamePrimitive(expected[i], actual[i]);
        }
    }
};

// Ten children dealt over 2 workers as runs of five: worker 0 takes the
// builder first and holds the build; worker 1 takes the nesting node first,
// which hands its six nested lines out once the build has handed three
// nodes of its own to its waiters (so that they are there when the parked
// node's worker looks; later work goes to idle workers). The second of
// them meets the contents: worker 1 gives it up and parks it, takes the
// three nodes the build handed to its waiters (nobody else can: worker 0
// holds the build until they are drawn) and the rest of the batch, and the
// parked node is drawn once the build has ended. The nested level delivers
// once, shareable and with every nested line, and the frame is one
// thread's.
TEST_F(NestedBatchParkingThreadSafetyTest, AParkedNestedNodeLetsItsWorkerGoOnAndIsDrawnWhenTheBuildEnds)
{
    std::vector<GsPrimitive> expected;
    NbpDelivered one;
    for (const std::uint32_t workers : {1u, 2u})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        NbpContents contents;
        NbpDrawablePtr container = nbpDrawable();
        container->attributes = WzGiDrawable::kDrawableUsesNesting;
        std::vector<NbpDrawablePtr> children, nested, helpers;
        for (int i = 0; i < 10; ++i)
        {
            children.push_back(nbpLine(-40 + 7.5 * i, -30 + 3.25 * i, -35 + 6.0 * i, 25 - 4.5 * i, 1 + i % 7));
            container->children.push_back(children.back().get());
        }
        // The parked one reaches farthest: the level's extents show it.
        for (int i = 0; i < 6; ++i)
            nested.push_back(i == 1 ? nbpLine(-47, 44, 46.5, -43.25, 3)
                                    : nbpLine(-20 + 1.7 * i, 13 - 2.9 * i, 31 - 3.3 * i, -7 + i, 2 + i % 5));
        for (int i = 0; i < 3; ++i) helpers.push_back(nbpLine(-10 + i, 5, 10, -5 + 2 * i, 4));

        const WzGsBaseModelPtr model = newModel();
        auto* pBuilder = nbpAttach<NbpBuilderNode>(*model, *children[0], contents);
        auto* pNesting = nbpAttach<NbpNestingNode>(*model, *children[5]);
        pNesting->pAwaited = &contents;
        NbpMeetingNode* pMeeting = nullptr;
        for (int i = 0; i < 6; ++i)
        {
            NbpDrawable& d = *nested[std::size_t(i)];
            if (i == 1)
                pNesting->nested.push_back(pMeeting = nbpAttach<NbpMeetingNode>(*model, d, contents));
            else
                pNesting->nested.push_back(static_cast<WzGsEntityNode*>(model->nodeForDrawable(&d)));
        }
        nbpLink(pNesting->nested);
        std::vector<WzGsEntityNode*> helperNodes;
        for (const NbpDrawablePtr& d : helpers)
            helperNodes.push_back(static_cast<WzGsEntityNode*>(model->nodeForDrawable(d.get())));
        nbpLink(helperNodes);
        const auto drawnOnce = [](const std::vector<NbpDrawablePtr>& ds, std::size_t skip)
        {
            for (std::size_t i = 0; i < ds.size(); ++i)
                if (i != skip && ds[i]->draws.load() != 1) return false;
            return true;
        };
        bool held = false, sawParked = false;
        WzGsUpdateStatePtr helperState;
        // The build hands three nodes of its own level to its waiters (as a
        // build hands out a batch of its contents) and holds until the
        // parked node's worker has drawn them and the rest of the batch.
        pBuilder->hold = [&](WzGsUpdateContext& context, WzGsMtContextImpl& mt)
        {
            WzGsUpdateState* pBack = context.currentState();
            helperState = WzGsUpdateStatePtr::adopt(
                new WzGsUpdateState(context, gsNewSharedReference(contents.definition).get()));
            context.setCurrentState(helperState.get(), false);
            const auto item = WzGsMtQueueNodes::create(helperState.get(), helperNodes.front(), 3, true);
            mt.queueItem(context, item.get());
            contents.definition->queueForWaiters(item.get());
            contents.handedOut = true;
            context.setCurrentState(pBack, false);
            held = nbpAwait([&]
            {
                return contents.definition->parkedCount() == 1 && drawnOnce(helpers, ~std::size_t(0)) &&
                       drawnOnce(nested, 1);
            }, std::chrono::seconds(5));
            sawParked = contents.definition->parkedCount() == 1;
        };

        view->addDrawable(container.get(), model.get());
        // One thread lists the container; the moved view's frame deals the
        // valid list over the workers.
        frame(1, 0);
        for (const NbpDrawablePtr& d : nested) d->draws = 0;
        pNesting->last = NbpDelivered();
        const std::vector<GsPrimitive> primitives = frame(workers, 1);
        helperState.reset();
        const NbpDelivered got = pNesting->last;
        // The container's nodes go with its drawables: read before.
        struct EraseAtEnd
        {
            GsVectorView& view;
            ~EraseAtEnd() { view.eraseAllDrawables(); }
        } eraseAtEnd{*view};
        for (std::size_t i = 0; i < nested.size(); ++i) EXPECT_EQ(nested[i]->draws.load(), 1) << "nested line " << i;
        EXPECT_EQ(got.count, 1);
        EXPECT_TRUE(got.shareable);
        if (workers == 1)
        {
            one = got;
            expected = primitives;
            ASSERT_FALSE(expected.empty());
            continue;
        }
        EXPECT_EQ(device->mtThreadCount(), workers);
        EXPECT_EQ(pNesting->handedOut.load(), 1);
        EXPECT_EQ(pNesting->awaitFailed.load(), 0);
        EXPECT_EQ(pBuilder->builds.load(), 1);
        EXPECT_TRUE(held) << "the parked node's worker did not go on while the build ran";
        EXPECT_TRUE(sawParked);
        EXPECT_EQ(pMeeting->givenUp.load(), 1);
        EXPECT_EQ(pMeeting->drawnWhileBuilt.load(), 0);
        EXPECT_EQ(model->parkedCount.load(), 1u);
        EXPECT_EQ(model->givenUpCount.load(), 1u);
        EXPECT_EQ(contents.definition->parkedCount(), 0u);
        for (std::size_t i = 0; i < helpers.size(); ++i) EXPECT_EQ(helpers[i]->draws.load(), 1) << "helper " << i;
        nbpExpectSameExtents(one.extents, got.extents);
        expectSameFrame(expected, primitives);
    }
}

// As above, with the parked node's recording level let go of on another
// worker, or the update aborted, once the node is parked and the rest of
// the batch drawn. Let go of elsewhere, the given-up recording's loss does
// not reach the level: the node is drawn when the build ends and the level
// delivers itself shareable. Aborted, the parked node is dropped, never
// drawn, and the level, which lacks it, must not deliver itself as
// shareable (a shared recording would be kept without it).
TEST_F(NestedBatchParkingThreadSafetyTest, AParkedNestedNodesLevelIsShareableExactlyWhenTheNodeIsDrawn)
{
    struct Case
    {
        const char* what;
        bool abort;
    };
    for (const Case& c : {Case{"recording let go of elsewhere", false}, Case{"aborted", true}})
    {
        SCOPED_TRACE(c.what);
        NbpContents contents;
        NbpDrawablePtr container = nbpDrawable();
        container->attributes = WzGiDrawable::kDrawableUsesNesting;
        std::vector<NbpDrawablePtr> children, nested;
        for (int i = 0; i < 10; ++i)
        {
            children.push_back(nbpLine(-40 + 7.5 * i, -30 + 3.25 * i, -35 + 6.0 * i, 25 - 4.5 * i, 1 + i % 7));
            container->children.push_back(children.back().get());
        }
        for (int i = 0; i < 4; ++i)
            nested.push_back(nbpLine(-20 + 1.7 * i, 13 - 2.9 * i, 31 - 3.3 * i, -7 + i, 2 + i));
        const WzGsBaseModelPtr model = newModel();
        auto* pBuilder = nbpAttach<NbpBuilderNode>(*model, *children[0], contents);
        auto* pNesting = nbpAttach<NbpNestingNode>(*model, *children[5]);
        pNesting->pAwaited = &contents;
        WzGsUpdateStatePtr givenUp;
        for (int i = 0; i < 4; ++i)
        {
            NbpDrawable& d = *nested[std::size_t(i)];
            if (i != 1)
            {
                pNesting->nested.push_back(static_cast<WzGsEntityNode*>(model->nodeForDrawable(&d)));
                continue;
            }
            auto* pMeeting = nbpAttach<NbpMeetingNode>(*model, d, contents);
            pMeeting->pKeepGivenUp = &givenUp;
            pNesting->nested.push_back(pMeeting);
        }
        nbpLink(pNesting->nested);
        bool held = false;
        pBuilder->hold = [&](WzGsUpdateContext&, WzGsMtContextImpl&)
        {
            contents.handedOut = true;
            held = nbpAwait([&]
            {
                if (contents.definition->parkedCount() != 1) return false;
                for (std::size_t i = 0; i < nested.size(); ++i)
                    if (i != 1 && nested[i]->draws.load() != 1) return false;
                return true;
            }, std::chrono::seconds(5));
            // On the building worker, not the one that gave the node up.
            givenUp.reset();
            if (c.abort) context.abort = true;
        };
        struct EraseAtEnd
        {
            GsVectorView& view;
            GsTestContext& context;
            ~EraseAtEnd()
            {
                context.abort = false;
                view.eraseAllDrawables();
            }
        } eraseAtEnd{*view, context};
        view->addDrawable(container.get(), model.get());
        frame(1, 0);
        for (const NbpDrawablePtr& d : nested) d->draws = 0;
        pNesting->last = NbpDelivered();
        frame(2, 1);
        const NbpDelivered got = pNesting->last;
        ASSERT_TRUE(held) << "the nested node was not parked while the build ran";
        EXPECT_EQ(model->parkedCount.load(), 1u);
        EXPECT_EQ(nested[1]->draws.load(), c.abort ? 0 : 1);
        EXPECT_EQ(got.count, 1);
        EXPECT_EQ(got.shareable, !c.abort);
    }
}

// Seeded containers (WZ_SEEDED_CASES: more), each made anew for 1, 2, 4
// and 8 workers: the first frame lists the container while the workers
// take batches, the second deals the valid list after the view moved. In
// both every nested line is drawn once, each nested level delivers once
// what one thread's delivers, shareable, and the frame is one thread's.
TEST_F(NestedBatchParkingThreadSafetyTest, SeededNestedBatchesLeaveWhatOneThreadLeaves)
{
    std::vector<unsigned> seeds = {7u, 23u};
    for (unsigned seed = 500; seeds.size() < seededCaseCount(2); ++seed) seeds.push_back(seed);
    std::uint64_t parked = 0;
    for (const unsigned seed : seeds)
    {
        std::vector<std::vector<GsPrimitive>> oneFrames;
        std::vector<std::vector<NbpDelivered>> oneDelivered;
        for (const std::uint32_t workers : {1u, 2u, 4u, 8u})
        {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", " + std::to_string(workers) + " workers");
            NbpScene scene(seed);
            const WzGsBaseModelPtr model = newModel();
            scene.makeNodes(*model);
            view->addDrawable(scene.container.get(), model.get());
            for (int round = 0; round < 2; ++round)
            {
                SCOPED_TRACE("frame " + std::to_string(round));
                for (const NbpDrawablePtr& d : scene.nested) d->draws = 0;
                for (NbpNestingNode* p : scene.nesting) p->last = NbpDelivered();
                const std::vector<GsPrimitive> primitives = frame(workers, round);
                std::vector<NbpDelivered> delivered;
                for (const NbpNestingNode* p : scene.nesting) delivered.push_back(p->last);
                for (std::size_t i = 0; i < scene.nested.size(); ++i)
                    EXPECT_EQ(scene.nested[i]->draws.load(), 1) << "nested line " << i;
                for (std::size_t i = 0; i < delivered.size(); ++i)
                {
                    EXPECT_EQ(delivered[i].count, 1) << "nested level " << i;
                    EXPECT_TRUE(delivered[i].shareable) << "nested level " << i;
                }
                if (workers == 1)
                {
                    oneFrames.push_back(primitives);
                    oneDelivered.push_back(delivered);
                    ASSERT_FALSE(primitives.empty());
                    continue;
                }
                EXPECT_EQ(device->mtThreadCount(), workers);
                ASSERT_EQ(delivered.size(), oneDelivered[std::size_t(round)].size());
                for (std::size_t i = 0; i < delivered.size(); ++i)
                {
                    SCOPED_TRACE("nested level " + std::to_string(i));
                    nbpExpectSameExtents(oneDelivered[std::size_t(round)][i].extents, delivered[i].extents);
                }
                expectSameFrame(oneFrames[std::size_t(round)], primitives);
            }
            parked += model->parkedCount.load();
            view->eraseAllDrawables();
            if (HasFailure()) return;
        }
    }
    RecordProperty("parked", std::to_string(parked));
}

// Ten children dealt over 2 workers as runs of five. Worker 0 takes the
// builder of contents E first and holds that build; worker 1 builds
// contents D once E's build runs: it opens D's recording level, hands one node of it out as a
// batch and ends the build, its level still held by that node. The node
// meets E and is parked on it, so D's level is still pending when worker 0,
// inside E's build, checks D. D is not valid until that level is released:
// a second build of D then would record D's list again while the first's
// node is still to be updated into it.
TEST_F(NestedBatchParkingThreadSafetyTest, NoSecondBuildStartsWhileANodeOfTheFirstsLevelIsParked)
{
    NbpContents e, d;
    NbpDrawablePtr container = nbpDrawable();
    container->attributes = WzGiDrawable::kDrawableUsesNesting;
    std::vector<NbpDrawablePtr> children;
    for (int i = 0; i < 10; ++i)
    {
        children.push_back(nbpLine(-40 + 7.5 * i, -30 + 3.25 * i, -35 + 6.0 * i, 25 - 4.5 * i, 1 + i % 7));
        container->children.push_back(children.back().get());
    }
    NbpDrawablePtr batchLine = nbpLine(-12, 9, 14, -6, 5);
    const WzGsBaseModelPtr model = newModel();
    auto* pBuilderE = nbpAttach<NbpBuilderNode>(*model, *children[0], e);
    auto* pBuilderD = nbpAttach<NbpBuilderNode>(*model, *children[5], d);
    auto* pMeeting = nbpAttach<NbpMeetingNode>(*model, *batchLine, e);
    pMeeting->setNextEntity(0, nullptr);
    std::atomic<bool> levelReleased{false};
    // D's build: its level hands the node out and is let go of by the
    // builder, held on by the node alone.
    pBuilderD->hold = [&](WzGsUpdateContext& context, WzGsMtContextImpl& mt)
    {
        // So that the node meets E's build whichever worker started first.
        nbpAwait([&] { return e.running(); }, std::chrono::seconds(5));
        WzGsUpdateState* pBack = context.currentState();
        auto level = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context, gsNewSharedReference(d.definition).get()));
        level->addReleaseCallback(&levelReleased,
                                  [](void* p, WzGsUpdateState&) { static_cast<std::atomic<bool>*>(p)->store(true); });
        context.setCurrentState(level.get(), false);
        const auto item = WzGsMtQueueNodes::create(level.get(), pMeeting, 1, true);
        mt.queueItem(context, item.get());
        context.setCurrentState(pBack, false);
    };
    bool parked = false, pendingAtCheck = false;
    std::uint32_t pendingNodes = 0;
    NbpCheck second = NbpCheck::kValid;
    pBuilderE->hold = [&](WzGsUpdateContext& context, WzGsMtContextImpl&)
    {
        parked = nbpAwait([&] { return e.definition->parkedCount() == 1 && d.ended.load() && !d.running(); },
                          std::chrono::seconds(5));
        pendingAtCheck = !levelReleased.load();
        second = nbpCheck(context, *pBuilderE, *d.definition, true);
        if (second == NbpCheck::kBuild) d.definition->finishBuild();
        pendingNodes = d.definition->pendingNodeCount();
    };
    struct EraseAtEnd
    {
        GsVectorView& view;
        ~EraseAtEnd() { view.eraseAllDrawables(); }
    } eraseAtEnd{*view};
    view->addDrawable(container.get(), model.get());
    frame(1, 0);
    batchLine->draws = 0;
    frame(2, 1);
    ASSERT_TRUE(parked) << "the batch node was not parked on E while D's build ended";
    EXPECT_EQ(pBuilderD->builds.load(), 1);
    EXPECT_TRUE(pendingAtCheck);
    EXPECT_EQ(pendingNodes, 1u);
    // The checking worker draws D's contents itself instead.
    EXPECT_EQ(second, NbpCheck::kCycle) << "a second build of D started while its first level was pending";
    EXPECT_EQ(d.definition->pendingNodeCount(), 0u);
    EXPECT_EQ(batchLine->draws.load(), 1);
    EXPECT_TRUE(levelReleased.load());
}
}  // namespace gstest
