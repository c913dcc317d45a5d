// A worker updating the nodes of its current state from the head of its own
// queue: on a prepared regeneration of a listed container, the caller takes
// exactly the run queued for its state (not the container's list dealt to
// it behind that run, not more than the run's count), an aborted pass drops
// the rest of the run, and the container's own state takes the caller's
// dealt share. In a running regeneration on 4 workers a node that opens a
// state of its own, queues its nested nodes and drains them leaves each
// nested node updated once and the frame one thread leaves; nested nodes
// handed over without being drained are drawn under their level's
// transform by whoever takes them. A worker ending a nested state while a
// shallower one is current leaves its context where it stands; the state's
// callbacks reach the parent through the state, and a worker two levels
// deep in a mirrored recording that lets go of the last reference to
// another branch's state records what one thread records.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "geometry/surfaces/WzGePlane.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiWorldDraw.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/mt/WzGsMtContextImpl.h"
#include "gs/mt/MtWorkersFixture.h"
#include "gs/support/GsPrimitiveCompare.h"

namespace gstest
{
namespace
{
class DsnDrawable : public WzGiDrawable
{
public:
    ~DsnDrawable() override
    {
        if (node) node->drawableDestroyed();
    }
    bool isPersistent() const override { return false; }
    WzDbObjectId id() const override { return WzDbObjectId(); }
    void setGsNode(WzGsCache* p) override { node = p; }
    WzGsCache* gsNode() const override { return node; }
    std::uint32_t subSetAttributes(WzGiDrawableTraits*) override { return attributes; }
    std::uint32_t subDrawableFlags() override { return 0x1; }
    bool subWorldDraw(WzGiWorldDraw* pWd) override
    {
        if (!children.empty())
        {
            for (WzGiDrawable* p : children) pWd->geometry().draw(p);
            return true;
        }
        draws.fetch_add(1);
        if (std::this_thread::get_id() == s_caller) callerDraws.fetch_add(1);
        pWd->subEntityTraits().setColor(std::uint16_t(color));
        const WzGePoint3d p[2] = {a, b};
        pWd->geometry().polyline(2, p, nullptr, -1);
        return true;
    }

    std::vector<WzGiDrawable*> children;
    std::uint32_t attributes = kDrawableIsAnEntity;
    WzGePoint3d a, b;
    int color = 1;
    std::atomic<int> draws{0};
    std::atomic<int> callerDraws{0};
    WzGsCache* node = nullptr;
    // The thread whose draws callerDraws counts.
    static inline std::thread::id s_caller;
};
using DsnDrawablePtr = WzSmartPtr<DsnDrawable>;

DsnDrawablePtr dsnLine(double x0, double y0, double x1, double y1, int color)
{
    DsnDrawablePtr d(WzRxObjectImpl<DsnDrawable>::createObject());
    d->a = WzGePoint3d(x0, y0, 0);
    d->b = WzGePoint3d(x1, y1, 0);
    d->color = color;
    return d;
}

// Nodes of the model for the drawables, linked in their order by the one
// shared link, as a block's contents are.
std::vector<WzGsEntityNode*> dsnChain(WzGsBaseModel& model, const std::vector<DsnDrawablePtr>& drawables)
{
    std::vector<WzGsEntityNode*> nodes;
    for (const DsnDrawablePtr& d : drawables)
        nodes.push_back(static_cast<WzGsEntityNode*>(model.nodeForDrawable(d.get())));
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) nodes[i]->setNextEntity(0, nodes[i + 1]);
    if (!nodes.empty()) nodes.back()->setNextEntity(0, nullptr);
    return nodes;
}

// A container entity whose node, while a regeneration runs on workers,
// opens a state of its own and queues its nested nodes for it (as a
// reference does its block's contents); alone it only records itself. It
// drains them itself, or, shifted, draws them under a transform of its
// own: it pushes the transform, opens the state so that it takes the log
// of it, hands the nested nodes over without draining them and leaves;
// whoever takes them must draw them under that transform.
class DsnNestingNode : public WzGsEntityNode
{
public:
    DsnNestingNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable) : WzGsEntityNode(pModel, pDrawable, false) {}
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override
    {
        WzGsEntityNode::update(context, pParent, pIndex);
        auto* pMt = dynamic_cast<WzGsMtContextImpl*>(context.root().mtContext());
        if (!pMt || nested.empty()) return;
        WzGiBaseVectorizer& gi = context.vectorizer().giVectorizer();
        WzGsUpdateState* pBack = context.currentState();
        if (shifted) gi.pushModelTransform(shift);
        {
            const WzGsUpdateStatePtr state = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
            context.setCurrentState(state.get(), shifted);
            pMt->queueNodes(context, nested.front(), std::int64_t(nested.size()));
            if (!shifted)
            {
                pMt->drainStateNodes(context);
                context.flushInto(*state);
            }
            context.setCurrentState(pBack, shifted);
        }
        if (shifted) gi.popModelTransform();
        ++levels;
    }
    std::vector<WzGsEntityNode*> nested;
    bool shifted = false;
    WzGeMatrix3d shift;
    std::atomic<int> levels{0};
};

// An entity node that, whichever worker updates it, ends a nested state
// while a shallower one is current (as a state a queue item kept ends on the
// worker that drops the item): the last release leaves the releasing
// worker's context and vectorizer at the state they stood at, and the
// callback hands its result to the ended state's parent.
class DsnReleasingNode : public WzGsEntityNode
{
public:
    DsnReleasingNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable) : WzGsEntityNode(pModel, pDrawable, false) {}
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override
    {
        WzGsEntityNode::update(context, pParent, pIndex);
        if (!context.root().mtContext()) return;
        WzGsUpdateState* pBack = context.currentState();
        WzGsUpdateStatePtr outer = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
        context.setCurrentState(outer.get(), false);
        WzGsUpdateStatePtr inner = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
        inner->addReleaseCallback(this, &DsnReleasingNode::onRelease);
        context.setCurrentState(pBack, false);
        WzGsUpdateState* pOuter = outer.get();
        seenContext = nullptr;
        outer.reset();  // still the inner state's parent
        const std::uint32_t lineweightBefore = pOuter->maxLineweightIndex();
        WzGsUpdateStatePtr holdOuter(pOuter);
        inner.reset();
        if (context.currentState() == pBack && context.vectorizer().currentUpdateState() == pBack &&
            seenContext == &context && lineweightBefore == 0 && holdOuter->maxLineweightIndex() == 5)
            stayed.fetch_add(1);
        holdOuter.reset();
        if (std::this_thread::get_id() != DsnDrawable::s_caller) offCaller.fetch_add(1);
        releases.fetch_add(1);
        context.setCurrentState(pBack, false);
    }
    // The context the release callback sees as its thread's, still where
    // the thread stood; the result goes to the parent state.
    static void onRelease(void* pArgument, WzGsUpdateState& state)
    {
        auto* self = static_cast<DsnReleasingNode*>(pArgument);
        WzGsUpdateContext* pContext = state.root()->callerContext();
        if (pContext && pContext->currentState() != state.parent()) self->seenContext = pContext;
        state.parent()->mergeResults(WzGeExtents3d(), 5, 0);
    }
    WzGsUpdateContext* seenContext = nullptr;
    std::atomic<int> releases{0}, stayed{0}, offCaller{0};
};

// An entity node that, updated by whichever worker, leaves work for the
// calling thread once the workers have left (as what a reference's
// contents deliver late does): the work notes where it ran and how many
// nodes had been updated by then.
class DsnDeferringNode : public WzGsEntityNode
{
public:
    DsnDeferringNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, std::atomic<int>& updated)
        : WzGsEntityNode(pModel, pDrawable, false), m_updated(updated)
    {
    }
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override
    {
        WzGsEntityNode::update(context, pParent, pIndex);
        m_updated.fetch_add(1);
        WzGsMtContext* pMt = context.root().mtContext();
        if (!pMt) return;
        pMt->deferToCaller(
            [this]
            {
                onCaller = std::this_thread::get_id() == DsnDrawable::s_caller;
                updatedBefore = m_updated.load();
                ++ran;
            });
    }
    int ran = 0;
    bool onCaller = false;
    int updatedBefore = 0;

private:
    std::atomic<int>& m_updated;
};

// The last reference to a state of one worker's branch, handed to another
// worker (as a queue item carries a state between workers).
struct DsnHandOver
{
    std::mutex lock;
    std::condition_variable handed;
    WzGsUpdateStatePtr state;
    bool armed = false;
    std::atomic<int> released{0}, elsewhere{0};
};

// Makes a state under the level it is updated at, with a release callback,
// and hands the only reference over (armed, during a run only).
class DsnHandingNode : public WzGsEntityNode
{
public:
    DsnHandingNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, DsnHandOver& h)
        : WzGsEntityNode(pModel, pDrawable, false), handOver(h)
    {
    }
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override
    {
        WzGsEntityNode::update(context, pParent, pIndex);
        if (!context.root().mtContext() || !handOver.armed) return;
        auto state = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
        state->addReleaseCallback(&handOver, &DsnHandingNode::onRelease);
        {
            const std::lock_guard<std::mutex> g(handOver.lock);
            handOver.state = std::move(state);
        }
        handOver.handed.notify_all();
    }
    static void onRelease(void* pArgument, WzGsUpdateState& state)
    {
        auto& h = *static_cast<DsnHandOver*>(pArgument);
        WzGsUpdateContext* pContext = state.root()->callerContext();
        if (pContext && pContext->currentState() != state.parent()) h.elsewhere.fetch_add(1);
        h.released.fetch_add(1);
    }
    DsnHandOver& handOver;
};

// Records its line mirrored and turned, two levels deep (a transform pushed
// before each level, as a shared reference's recording pushes the block's
// and the definition's): in a run, between the levels' pushes and its own
// drawing, it lets go of the state handed over.
class DsnMirroredNode : public WzGsEntityNode
{
public:
    DsnMirroredNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, DsnHandOver& h)
        : WzGsEntityNode(pModel, pDrawable, false), handOver(h)
    {
    }
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override
    {
        WzGiWorldGeometry& geometry = context.vectorizer().logTarget();
        WzGsUpdateState* pBack = context.currentState();
        WzGeMatrix3d mirror;
        mirror.setToMirroring(WzGePlane(WzGePoint3d(1, 0, 0), WzGeVector3d(1, 0.5, 0).normal()));
        geometry.pushModelTransform(mirror);
        auto one = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
        context.setCurrentState(one.get(), true);
        WzGeMatrix3d turn;
        turn.setToRotation(0.7, WzGeVector3d::kZAxis, WzGePoint3d(2, -3, 0));
        geometry.pushModelTransform(turn);
        auto two = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
        context.setCurrentState(two.get(), true);
        if (context.root().mtContext() && handOver.armed)
        {
            WzGsUpdateStatePtr last;
            {
                std::unique_lock<std::mutex> g(handOver.lock);
                handOver.handed.wait_for(g, std::chrono::seconds(5), [&] { return bool(handOver.state); });
                last = std::move(handOver.state);
            }
            depthAtRelease = context.currentState()->depth();
            last.reset();
        }
        WzGsEntityNode::update(context, pParent, pIndex);
        context.setCurrentState(one.get(), true);
        two.reset();
        geometry.popModelTransform();
        context.setCurrentState(pBack, true);
        one.reset();
        geometry.popModelTransform();
    }
    DsnHandOver& handOver;
    std::uint32_t depthAtRelease = 0;
};
}  // namespace

class DrainStateNodesThreadSafetyTest : public MtWorkersTest
{
protected:
    void SetUp() override
    {
        MtWorkersTest::SetUp();
        DsnDrawable::s_caller = std::this_thread::get_id();
        container = DsnDrawablePtr(WzRxObjectImpl<DsnDrawable>::createObject());
        container->attributes = WzGiDrawable::kDrawableUsesNesting;
        for (int i = 0; i < 10; ++i)
        {
            children.push_back(dsnLine(-40 + 7.5 * i, -30 + 3.25 * i, -35 + 6.0 * i, 25 - 4.5 * i, 1 + i % 7));
            container->children.push_back(children.back().get());
        }
        for (int i = 0; i < 8; ++i) nested.push_back(dsnLine(-20 + 1.7 * i, 13 - 2.9 * i, 31 - 3.3 * i, -7 + i, 2 + i % 5));
    }
    // The container shown and listed by one update, then the workers lent
    // for the next regeneration.
    WzGsBaseModelPtr showListed(std::uint32_t workers)
    {
        const WzSmartPtr<WzGsModel> m = device->createModel();
        WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
        view->addDrawable(container.get(), model.get());
        view->invalidate();
        device->update();
        useWorkers(workers);
        return model;
    }
    WzGsContainerNode* containerNode() const
    {
        return dynamic_cast<WzGsContainerNode*>(WzGsNode::cast(container->gsNode()));
    }
    // The model's node for the child: a nesting one over the nested lines,
    // none of them drawn yet.
    DsnNestingNode* nestingNode(WzGsBaseModel& model, DsnDrawable& child)
    {
        auto* pNode = new DsnNestingNode(&model, &child);
        pNode->attachToDrawable(&child);
        pNode->nested = dsnChain(model, nested);
        for (const DsnDrawablePtr& d : nested) d->draws = 0;
        return pNode;
    }
    // The container shown in the model and drawn once, regenerated on the
    // workers (1: one thread).
    std::vector<GsPrimitive> drawFrame(WzGsBaseModel& model, std::uint32_t workers)
    {
        useWorkers(workers);
        view->addDrawable(container.get(), &model);
        view->primitives().clear();
        view->invalidate();
        device->update();
        return view->primitives();
    }
    int nestedDraws() const
    {
        int n = 0;
        for (const DsnDrawablePtr& d : nested) n += d->draws.load();
        return n;
    }

    DsnDrawablePtr container;
    std::vector<DsnDrawablePtr> children;
    std::vector<DsnDrawablePtr> nested;
};

// On the calling thread as worker 0 of a prepared regeneration (the lent
// workers not started, so a queued run stays with the caller): each case
// queues `count` of the nested nodes for a state of the caller's and drains.
TEST_F(DrainStateNodesThreadSafetyTest, TheCallerTakesOnlyTheRunQueuedForItsState)
{
    struct Case
    {
        const char* what;
        std::int64_t count;  // negative: to the chain's end
        bool abort;
        int drawn;
    };
    const Case cases[] = {
        {"the whole chain", 8, false, 8},
        {"a run shorter than the chain", 5, false, 5},
        {"a run to the chain's end", -1, false, 8},
        {"a single node", 1, false, 1},
        {"an aborted pass", 8, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const WzGsBaseModelPtr model = showListed(4);
        WzGsContainerNode* pContainer = containerNode();
        ASSERT_TRUE(pContainer);
        const std::vector<WzGsEntityNode*> chain = dsnChain(*model, nested);
        for (const DsnDrawablePtr& d : nested)
        {
            d->draws = 0;
            d->callerDraws = 0;
        }
        // The caller's vectorizer is the first the view lends, as in an update.
        WzGsBaseVectorizer* pCaller = view->obtainVectorizer(false);
        ASSERT_TRUE(pCaller);
        WzGsBaseVectorizer& v = *pCaller;
        v.beginViewPass();
        {
            WzGsUpdateRoot root(view.get(), pContainer);
            WzGsUpdateContext update(v, root);
            const WzGsRefPtr<WzGsMtContextImpl> pMt = WzGsMtContextImpl::create(update, *pContainer);
            ASSERT_TRUE(pMt);
            EXPECT_EQ(pMt->threadCount(), 4u);
            const WzGsUpdateStatePtr state = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(update));
            update.setCurrentState(state.get(), false);
            pMt->queueNodes(update, chain.front(), c.count);
            context.abort = c.abort;
            pMt->drainStateNodes(update);
            context.abort = false;
            EXPECT_EQ(nestedDraws(), c.drawn);
            for (int i = 0; i < 8; ++i)
            {
                const DsnDrawable& d = *nested[std::size_t(i)];
                EXPECT_EQ(d.draws.load(), i < c.drawn ? 1 : 0) << "nested node " << i;
                EXPECT_EQ(d.callerDraws.load(), d.draws.load()) << "nested node " << i << " drawn by another thread";
            }
            // Nothing of the container's own list went with the run.
            EXPECT_EQ(pMt->processed(), 0u);
            // The run is used up (or dropped): a second drain takes nothing.
            pMt->drainStateNodes(update);
            EXPECT_EQ(nestedDraws(), c.drawn);
            // Back on the container's state the caller takes its dealt
            // share of the 10 listed nodes: 3 of 3, 3, 2, 2.
            update.setCurrentState(&root.rootState(), false);
            pMt->drainStateNodes(update);
            EXPECT_EQ(pMt->processed(), 3u);
        }
        v.endViewPass();
        view->releaseVectorizer(pCaller);
        view->eraseAllDrawables();
    }
}

// A real run on 4 workers: the nested nodes queued by the container's
// first child are spread over idle workers and drained by the child's
// worker; each is updated once, and the frame is the one of one thread.
TEST_F(DrainStateNodesThreadSafetyTest, ARunningRegenerationUpdatesEachDrainedNodeOnce)
{
    std::vector<GsPrimitive> expected;
    for (int round = 0; round < 12; ++round)
    {
        // One thread first, then rounds of 4 workers, each on a fresh model
        // whose node for the first child is the nesting one.
        const std::uint32_t workers = round == 0 ? 1u : 4u;
        SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(workers) + " workers");
        const WzSmartPtr<WzGsModel> m = device->createModel();
        WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
        DsnNestingNode* pNesting = nestingNode(*model, *children.front());
        const std::vector<GsPrimitive> frame = drawFrame(*model, workers);
        const int drained = pNesting->levels.load();
        view->eraseAllDrawables();
        if (workers == 1)
        {
            EXPECT_EQ(drained, 0);
            EXPECT_EQ(nestedDraws(), 0);
            EXPECT_FALSE(frame.empty());
            expected = frame;
            continue;
        }
        EXPECT_EQ(device->mtThreadCount(), workers);
        EXPECT_EQ(drained, 1);
        for (std::size_t i = 0; i < nested.size(); ++i) EXPECT_EQ(nested[i]->draws.load(), 1) << "nested node " << i;
        // The nested nodes are not the container's children: the frame
        // shows the container's nodes only.
        ASSERT_EQ(frame.size(), expected.size());
        for (std::size_t i = 0; i < frame.size(); ++i) expectSamePrimitive(expected[i], frame[i]);
        if (HasFailure()) return;
    }
}

// Nodes of a nested state handed over and taken by other workers (or by the
// same one later, as a unit of its own) are drawn under the transform of
// that state's level, replayed from its log, and the worker leaves the level
// again: the nested nodes' extents are the lines moved by the transform, and
// the container's nodes drawn after them make the frame of one thread.
TEST_F(DrainStateNodesThreadSafetyTest, HandedOverNestedNodesDrawUnderTheirLevelsTransform)
{
    const WzGeVector3d by(120.5, -70.25, 3.0);
    std::vector<GsPrimitive> expected;
    for (const std::uint32_t workers : {1u, 2u, 4u, 8u, 4u, 8u})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const WzSmartPtr<WzGsModel> m = device->createModel();
        WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
        DsnNestingNode* pNode = nestingNode(*model, *children[3]);
        pNode->shifted = true;
        pNode->shift = WzGeMatrix3d::translation(by);
        const std::vector<GsPrimitive> frame = drawFrame(*model, workers);
        if (workers == 1)
        {
            EXPECT_EQ(pNode->levels.load(), 0);
            expected = frame;
            view->eraseAllDrawables();
            continue;
        }
        EXPECT_EQ(device->mtThreadCount(), workers);
        EXPECT_EQ(pNode->levels.load(), 1);
        for (std::size_t i = 0; i < nested.size(); ++i)
        {
            const DsnDrawable& d = *nested[i];
            EXPECT_EQ(d.draws.load(), 1) << "nested node " << i;
            WzGeExtents3d box;
            ASSERT_TRUE(pNode->nested[i]->extentsInView(nullptr, box)) << "nested node " << i;
            WzGeExtents3d moved;
            moved.addPoint(d.a + by);
            moved.addPoint(d.b + by);
            EXPECT_NEAR(box.minPoint().distanceTo(moved.minPoint()), 0.0, 1e-9) << "nested node " << i;
            EXPECT_NEAR(box.maxPoint().distanceTo(moved.maxPoint()), 0.0, 1e-9) << "nested node " << i;
        }
        ASSERT_EQ(frame.size(), expected.size());
        for (std::size_t i = 0; i < frame.size(); ++i) expectSamePrimitive(expected[i], frame[i]);
        view->eraseAllDrawables();
        if (HasFailure()) return;
    }
}

// A worker ends a nested state during a run while a shallower state is
// current: the release moves no context (neither the caller's under another
// worker's feet nor the worker's own, whose transforms and clips belong to
// what it draws), and the callback's result reaches the parent state. The
// second update deals the valid list over the four workers before they
// start, so most children are updated off the caller.
TEST_F(DrainStateNodesThreadSafetyTest, AWorkerEndingAStateElsewhereLeavesItsContextWhereItStands)
{
    const WzSmartPtr<WzGsModel> m = device->createModel();
    WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
    std::vector<DsnReleasingNode*> nodes;
    for (const DsnDrawablePtr& d : children)
    {
        nodes.push_back(new DsnReleasingNode(model.get(), d.get()));
        nodes.back()->attachToDrawable(d.get());
    }
    useWorkers(4);
    view->addDrawable(container.get(), model.get());
    for (int round = 0; round < 2; ++round)
    {
        view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(round, -round, 0), WzGeVector3d(0, 1, 0), 100, 100);
        view->invalidate();
        device->update();
    }
    EXPECT_EQ(device->mtThreadCount(), 4u);
    int releases = 0, offCaller = 0;
    for (const DsnReleasingNode* p : nodes)
    {
        EXPECT_EQ(p->stayed.load(), p->releases.load());
        releases += p->releases.load();
        offCaller += p->offCaller.load();
    }
    EXPECT_GE(releases, int(nodes.size()));
    EXPECT_GT(offCaller, 0);
}

// Children 0 and 3 of the listed container go to workers 0 and 1 when the
// valid list is dealt: child 0 hands the last reference to a state under
// the container's level to child 3, which lets it go while two levels deep
// in its mirrored, turned recording. The release leaves that worker's
// transforms alone: the frame is the one of one thread, primitive by
// primitive (a context moved back to the container's level had popped both
// transforms and recorded the line unmirrored).
TEST_F(DrainStateNodesThreadSafetyTest, ALastReleaseFromAnotherBranchLeavesAMirroredRecordingWhole)
{
    std::vector<GsPrimitive> expected;
    for (const std::uint32_t workers : {1u, 4u})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        DsnHandOver handOver;
        const WzSmartPtr<WzGsModel> m = device->createModel();
        WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
        auto* pHanding = new DsnHandingNode(model.get(), children[0].get(), handOver);
        pHanding->attachToDrawable(children[0].get());
        auto* pMirrored = new DsnMirroredNode(model.get(), children[3].get(), handOver);
        pMirrored->attachToDrawable(children[3].get());
        useWorkers(workers);
        view->addDrawable(container.get(), model.get());
        // The first update lists the container; the second deals it.
        view->setView(WzGePoint3d(0, 0, 10), WzGePoint3d(0, 0, 0), WzGeVector3d(0, 1, 0), 100, 100);
        view->invalidate();
        device->update();
        handOver.armed = true;
        view->setView(WzGePoint3d(1, -1, 10), WzGePoint3d(1, -1, 0), WzGeVector3d(0, 1, 0), 100, 100);
        view->primitives().clear();
        view->invalidate();
        device->update();
        const std::vector<GsPrimitive> frame = view->primitives();
        const std::uint32_t depth = pMirrored->depthAtRelease;
        view->eraseAllDrawables();
        if (workers == 1)
        {
            EXPECT_EQ(handOver.released.load(), 0);
            expected = frame;
            ASSERT_FALSE(expected.empty());
            continue;
        }
        EXPECT_EQ(device->mtThreadCount(), workers);
        EXPECT_EQ(handOver.released.load(), 1);
        EXPECT_EQ(handOver.elsewhere.load(), 1);
        EXPECT_EQ(depth, 2u);
        ASSERT_EQ(frame.size(), expected.size());
        for (std::size_t i = 0; i < frame.size(); ++i)
        {
            SCOPED_TRACE("primitive " + std::to_string(i));
            expectSamePrimitive(expected[i], frame[i]);
        }
    }
}
// Work a worker leaves for the calling thread runs there once, after every
// node of the run was updated, with 2, 4 and 8 workers.
TEST_F(DrainStateNodesThreadSafetyTest, WorkLeftForTheCallerRunsOnItOnceTheWorkersHaveLeft)
{
    for (const std::uint32_t workers : {2u, 4u, 8u})
    {
        SCOPED_TRACE(std::to_string(workers) + " workers");
        const WzSmartPtr<WzGsModel> m = device->createModel();
        WzGsBaseModelPtr model(dynamic_cast<WzGsBaseModel*>(m.get()));
        std::atomic<int> updated{0};
        std::vector<DsnDeferringNode*> nodes;
        for (const DsnDrawablePtr& child : children)
        {
            nodes.push_back(new DsnDeferringNode(model.get(), child.get(), updated));
            nodes.back()->attachToDrawable(child.get());
        }
        drawFrame(*model, workers);
        EXPECT_EQ(device->mtThreadCount(), workers);
        for (const DsnDeferringNode* p : nodes)
        {
            EXPECT_EQ(p->ran, 1);
            EXPECT_TRUE(p->onCaller);
            EXPECT_EQ(p->updatedBefore, int(children.size()));
        }
        view->eraseAllDrawables();
    }
}
}  // namespace gstest
