// The log of transform and clip pushes, update states and the update context:
// cancelling pairs, replay and unwind, descriptor links, release order, error
// handling of child updates, the rules that gather extents and a state's
// loss of shareability held back for a try that may be given up.

#include <gtest/gtest.h>

#include <new>
#include <optional>
#include <stdexcept>
#include <thread>

#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/cache/WzGsUpdateState.h"
#include "graphics/gs/cache/blockref/WzGsAttributeThreadState.h"
#include "graphics/gs/mt/WzGsMtContext.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsFixture.h"
#include "gs/support/GsSharedReferences.h"
#include "gs/support/GsUpdatePassTest.h"

namespace gstest
{
namespace
{
// One step of a test log: T push transform, t pop transform, C push clip,
// A push clip with an abstract boundary, c pop clip.
void applyLogSteps(WzGsTransformClipLog& log, const std::string& steps)
{
    WzGiClipBoundary boundary;
    WzGiSectionClipBoundary abstractBoundary;
    double k = 1.0;
    for (const char s : steps)
    {
        switch (s)
        {
        case 'T':
        {
            WzGeMatrix3d m;
            m(0, 3) = k++;
            log.pushTransform(m);
            break;
        }
        case 't': log.popTransform(); break;
        case 'C': log.pushClip(boundary, nullptr); break;
        case 'A': log.pushClip(boundary, &abstractBoundary); break;
        case 'c': log.popClip(); break;
        default: break;
        }
    }
}
}  // namespace

TEST(TransformClipLog, PushesAndPopsCancelOnlyDirectlyAfterTheirPush)
{
    struct Row
    {
        const char* steps;
        std::vector<std::uint32_t> codes;
        std::size_t matrices;  // one kept per push still logged
    };
    const Row rows[] = {
        {"TCct", {}, 0},
        {"t", {1}, 0},
        {"c", {3}, 0},
        {"TCT", {0, 2, 0}, 2},
        {"TCt", {0, 2, 1}, 1},
        {"TtCc", {}, 0},
        {"CTc", {2, 0, 3}, 1},
        {"Tc", {0, 3}, 1},
        {"TTt", {0}, 1},
    };
    for (const Row& r : rows)
    {
        WzGsTransformClipLog log;
        applyLogSteps(log, r.steps);
        EXPECT_EQ(log.codes(), r.codes) << r.steps;
        EXPECT_EQ(log.matrices().size(), r.matrices) << r.steps;
    }
    // The push that stays is the first: its matrix is the one kept.
    WzGsTransformClipLog log;
    applyLogSteps(log, "TTt");
    ASSERT_EQ(log.matrices().size(), 1u);
    EXPECT_EQ(log.matrices()[0](0, 3), 1.0);
}

TEST(TransformClipLog, UnwindPopsWhatIsStillPushedLastFirst)
{
    struct Row
    {
        const char* steps;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        // A pop without its push is dropped; the transform is still popped.
        {"Tc", {"T-"}},
        {"TC", {"C-", "T-"}},
        {"CTt", {"C-"}},
        {"TCt", {"C-"}},
        {"c", {}},
        {"t", {}},
        {"TTCTc", {"T-", "T-", "T-"}},
    };
    for (const Row& r : rows)
    {
        WzGsTransformClipLog log;
        applyLogSteps(log, r.steps);
        WzStaticRxObject<GsLogGeometry> g;
        log.unwind(g);
        EXPECT_EQ(g.calls, r.calls) << r.steps;
    }
}

TEST(TransformClipLog, ReplayFollowsTheCodesWithTheirMatricesAndAbstractBoundaries)
{
    WzGsTransformClipLog log;
    applyLogSteps(log, "TATCt");
    WzStaticRxObject<GsLogGeometry> g;
    log.replay(g);
    EXPECT_EQ(g.calls, (std::vector<std::string>{"T+", "C+a", "T+", "C+", "T-"}));
    ASSERT_EQ(g.matrices.size(), 2u);
    EXPECT_EQ(g.matrices[0](0, 3), 1.0);
    EXPECT_EQ(g.matrices[1](0, 3), 2.0);

    // A copy keeps the clip records without their abstract boundaries.
    WzGsTransformClipLog copy(log);
    WzStaticRxObject<GsLogGeometry> g2;
    copy.replay(g2);
    EXPECT_EQ(g2.calls, (std::vector<std::string>{"T+", "C+", "T+", "C+", "T-"}));

    WzGsTransformClipLog empty;
    WzStaticRxObject<GsLogGeometry> g3;
    empty.replay(g3);
    empty.unwind(g3);
    EXPECT_TRUE(g3.calls.empty());
}

// --- states and context -------------------------------------------------------------------------

class UpdateTestNode : public WzGsNode
{
public:
    void drawableDestroyed() override {}
    WzGsModel* model() const override { return pModel; }
    void update(WzGsUpdateContext& context, WzGsContainerNode*, WzSiSpatialIndex*) override
    {
        ++updates;
        if (onUpdate) onUpdate(context);
    }
    bool extentsInView(const WzGsViewImpl* pView, WzGeExtents3d& ext) const override
    {
        if (pView || !hasExtents) return false;
        ext = extents;
        return true;
    }
    std::uint32_t maxLineweight() const override { return lineweight; }
    std::uint32_t awareFlags(std::uint32_t) const override { return aware; }
    bool isReference() const override { return reference; }
    void setVisibilityMask(std::uint32_t mask) override { visibility = mask; }

    WzGsModel* pModel = nullptr;
    std::function<void(WzGsUpdateContext&)> onUpdate;
    int updates = 0;
    bool hasExtents = true;
    WzGeExtents3d extents;
    std::uint32_t lineweight = 0;
    std::uint32_t aware = 0;
    bool reference = false;
    std::uint32_t visibility = 0;
};

namespace
{
WzGeExtents3d box(double x0, double y0, double x1, double y1)
{
    return WzGeExtents3d(WzGePoint3d(x0, y0, -1.0), WzGePoint3d(x1, y1, 2.0));
}
}  // namespace

class UpdateContextTest : public GsUpdatePassTest<GsCacheTestVectorizer, UpdateTestNode>
{
protected:
    UpdateTestNode child(const WzGeExtents3d& ext)
    {
        UpdateTestNode n;
        n.pModel = model.get();
        n.extents = ext;
        return n;
    }
};

// The container node argument of updateChild: any non-null pointer means
// "inside a container" (it is only compared with null here).
std::uintptr_t g_containerTag = 0;
WzGsContainerNode* const kInContainer = reinterpret_cast<WzGsContainerNode*>(&g_containerTag);

TEST_F(UpdateContextTest, AFailingChildIsReportedAndItsSiblingsStillUpdate)
{
    UpdateTestNode a = child(box(0, 0, 1, 1));
    UpdateTestNode b = child(box(5, 5, 6, 6));
    UpdateTestNode c = child(box(-3, 2, -2, 4));
    b.onUpdate = [](WzGsUpdateContext&) { throw WzError(eInvalidInput); };
    UpdateTestNode d = child(box(0, 0, 1, 1));
    d.onUpdate = [](WzGsUpdateContext&) { throw std::runtime_error("boom"); };

    EXPECT_TRUE(context->updateChild(a, kInContainer, nullptr));
    EXPECT_TRUE(context->updateChild(b, kInContainer, nullptr));
    EXPECT_TRUE(context->updateChild(c, kInContainer, nullptr));
    EXPECT_TRUE(context->updateChild(d, kInContainer, nullptr));
    ASSERT_EQ(vect.errors.size(), 2u);
    EXPECT_EQ(vect.errors[0], u"Invalid input");
    EXPECT_EQ(vect.errors[1], u"Unknown error");
    EXPECT_EQ(a.visibility, 0x7fffffffu);
    EXPECT_EQ(c.visibility, 0x7fffffffu);
    // a and c are gathered; the failed children add nothing.
    EXPECT_EQ(context->extents().minPoint().x, -3.0);
    EXPECT_EQ(context->extents().maxPoint().x, 1.0);
    EXPECT_EQ(context->extents().maxPoint().y, 4.0);
}

TEST_F(UpdateContextTest, WithoutAContainerErrorsReachTheCaller)
{
    UpdateTestNode a = child(box(0, 0, 1, 1));
    a.onUpdate = [](WzGsUpdateContext&) { throw WzError(eInvalidInput); };
    EXPECT_THROW(context->updateChild(a, nullptr, nullptr), WzError);
    UpdateTestNode b = child(box(0, 0, 1, 1));
    b.onUpdate = [](WzGsUpdateContext&) { throw std::bad_alloc(); };
    EXPECT_THROW(context->updateChild(b, kInContainer, nullptr), std::bad_alloc);
    EXPECT_TRUE(vect.errors.empty());
    EXPECT_EQ(b.visibility, 0u);
}

TEST_F(UpdateContextTest, AnAbortedPassAnswersFalseWithTheGatheredDependencies)
{
    UpdateTestNode a = child(box(0, 0, 1, 1));
    vect.abortNow = true;
    vect.setAwareFlags(0x48);
    EXPECT_FALSE(context->updateChild(a, kInContainer, nullptr));
    EXPECT_EQ(context->awareFlags() & 0x48u, 0x48u);
    EXPECT_EQ(a.visibility, 0u);
}

TEST_F(UpdateContextTest, ViewDependentNodesInAContainerAddNoExtentsUnlessTheyAreReferences)
{
    struct Row
    {
        std::uint32_t aware;
        bool inContainer;
        bool reference;
        std::uint32_t nodeFlags;
        bool extentsAdded;
    };
    const Row rows[] = {
        {0x400000, true, false, 0, false},
        {0x400000, false, false, 0, true},
        {0x400000, true, true, 0, true},
        {0x400000, true, true, 0x400000, false},
        {0x000001, true, false, 0, true},
    };
    for (const Row& r : rows)
    {
        WzGsUpdateRoot rootRow(view.get(), &container);
        WzGsUpdateContext ctx(vect, rootRow);
        UpdateTestNode n = child(box(2, 3, 4, 5));
        n.aware = r.aware;
        n.reference = r.reference;
        n.setFlags(r.nodeFlags);
        n.lineweight = 35;
        ctx.addNodeExtents(n, 0, r.inContainer);
        EXPECT_EQ(ctx.awareFlags(), r.aware);
        EXPECT_EQ(ctx.maxLineweightIndex(), 35u);
        EXPECT_EQ(ctx.extents().isValidExtents(), r.extentsAdded) << r.aware << " " << r.inContainer;
    }
}

TEST_F(UpdateContextTest, FlushWithoutExtentsStillMergesFlagsAndLineweight)
{
    WzGsUpdateState& state = *context->currentState();
    UpdateTestNode n = child(box(0, 0, 1, 1));
    n.hasExtents = true;
    n.extents = WzGeExtents3d();  // invalid
    n.aware = 0x10;
    n.lineweight = 7;
    context->addNodeExtents(n, 0, false);
    context->flushInto(state);
    EXPECT_FALSE(state.extents().isValidExtents());
    EXPECT_EQ(state.awareFlags(), 0x10u);
    EXPECT_EQ(state.maxLineweightIndex(), 7u);
    EXPECT_EQ(context->awareFlags(), 0u);
}

TEST_F(UpdateContextTest, ReleaseCallbacksRunInReverseOrder)
{
    std::vector<int> order;
    struct Arg
    {
        std::vector<int>* order;
        int id;
    };
    Arg a{&order, 1};
    Arg b{&order, 2};
    Arg c{&order, 3};
    auto fn = [](void* p, WzGsUpdateState&) {
        auto* arg = static_cast<Arg*>(p);
        arg->order->push_back(arg->id);
    };
    auto* pState = new WzGsUpdateState(*context);
    pState->addReleaseCallback(&a, fn);
    pState->addReleaseCallback(&b, fn);
    pState->addReleaseCallback(&c, fn);
    pState->release();
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST_F(UpdateContextTest, DescriptorsLinkIntoTheParentLevelOncePerDrawable)
{
    WzDbStub* stubs = nullptr;
    (void)stubs;
    WzGiDrawableDesc top;
    vect.drawableDescHead() = &top;
    // A child of the root state starts a new path.
    WzGsUpdateStatePtr first = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
    EXPECT_EQ(first->depth(), 1u);
    EXPECT_EQ(first->descriptor().m_pParent, nullptr);
    context->setCurrentState(first.get(), false);

    // A child of a deeper state links into that state's descriptor.
    WzGsUpdateStatePtr second = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
    EXPECT_EQ(second->depth(), 2u);
    EXPECT_EQ(second->descriptor().m_pParent, &first->descriptor());
    vect.drawableDescHead() = nullptr;
    context->setCurrentState(&root->rootState(), false);
}

TEST_F(UpdateContextTest, SwitchBetweenSiblingsUnwindsOneAndReplaysTheOther)
{
    WzGsUpdateStatePtr parent = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
    parent->log() = std::make_unique<WzGsTransformClipLog>();
    applyLogSteps(*parent->log(), "T");
    context->setCurrentState(parent.get(), false);
    WzGsUpdateStatePtr a = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
    WzGsUpdateStatePtr b = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
    a->log() = std::make_unique<WzGsTransformClipLog>();
    applyLogSteps(*a->log(), "TC");
    b->log() = std::make_unique<WzGsTransformClipLog>();
    applyLogSteps(*b->log(), "A");
    context->setCurrentState(a.get(), false);
    vect.logGeometry.calls.clear();
    vect.entered.clear();

    context->switchTo(b.get());
    EXPECT_EQ(context->currentState(), b.get());
    // a's clip and transform are popped, b's clip pushed; the parent's
    // transform is left alone.
    EXPECT_EQ(vect.logGeometry.calls, (std::vector<std::string>{"C-", "T-", "C+a"}));
    EXPECT_EQ(vect.entered, (std::vector<std::string>{"re", "in"}));
    context->setCurrentState(&root->rootState(), false);
}

TEST_F(UpdateContextTest, SettingTheCurrentStateHandsResultsToTheStateLeft)
{
    WzGsUpdateStatePtr childState = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
    context->setCurrentState(childState.get(), false);
    context->addResults(box(1, 1, 2, 2), 9);
    context->setCurrentState(&root->rootState(), false);
    EXPECT_EQ(childState->maxLineweightIndex(), 9u);
    EXPECT_EQ(childState->extents().maxPoint().x, 2.0);
    EXPECT_EQ(vect.currentUpdateState(), &root->rootState());
}

// The claim writes into the definitions' own owner fields, all of them or
// none, and each node of the chain holds its reference's definition.
TEST_F(UpdateContextTest, ASharedChainClaimFailsForAnotherOwner)
{
    const WzSmartPtr<WzGsSharedRefDefinition> a = gsNewSharedDefinition();
    const WzSmartPtr<WzGsSharedRefDefinition> b = gsNewSharedDefinition();
    WzSmartPtr<WzGsSharedReferenceImpl> refA = gsNewSharedReference(a);
    WzSmartPtr<WzGsSharedReferenceImpl> refB = gsNewSharedReference(b);
    WzGsUpdateStatePtr outer = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context, refA.get()));
    context->setCurrentState(outer.get(), false);
    WzGsUpdateStatePtr inner = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context, refB.get()));
    ASSERT_NE(inner->sharedChain(), nullptr);
    EXPECT_EQ(inner->sharedChain()->root(), outer->sharedChain());
    EXPECT_EQ(inner->sharedChain()->ownerSlot(), &b->ownerSlot());
    b->setOwner(5);
    EXPECT_FALSE(inner->sharedChain()->claim(1));
    EXPECT_EQ(a->owner(), 0u);
    EXPECT_EQ(b->owner(), 5u);
    b->setOwner(0);
    EXPECT_TRUE(inner->sharedChain()->claim(1));
    EXPECT_EQ(a->owner(), 1u);
    EXPECT_EQ(b->owner(), 1u);
    // The outer reference lets its definition go while the chain lives: the
    // node still holds it, so a claim writes into a live definition.
    refA->destroySubitems();
    refA = nullptr;
    EXPECT_TRUE(inner->sharedChain()->claim(1));
    context->setCurrentState(&root->rootState(), false);
}

// The update state of a reference's attribute section in a multithreaded
// regeneration: a child of the level the reference records under, current
// for the section with the vectorizer's transform log and its logging off,
// and given up on every way out with the level, the log and the logging as
// they were and what the attributes gathered kept. Without a run nothing
// changes.
class AttributeThreadStateTest : public UpdateContextTest
{
protected:
    // A run's thread map and nothing else: the section asks only whether a
    // run is registered.
    class Run : public WzGsMtContext
    {
    };
    // The level the reference records under, one transform logged; with a
    // run registered or not.
    WzGsUpdateState* level(bool withRun)
    {
        root->setMtContext(withRun ? &run : nullptr);
        vect.setRecording(true);
        vect.logPushTransform(WzGeMatrix3d::translation(WzGeVector3d(1, 2, 3)));
        return context->currentState();
    }
    bool logging() const { return (vect.flagsWord & WzGsCacheVectorizer::kRecordTransformClip) != 0; }
    // The vectorizer logs again and holds the level's one transform.
    void expectLogBack()
    {
        EXPECT_TRUE(logging());
        ASSERT_NE(vect.transformClipLog(), nullptr);
        EXPECT_EQ(vect.transformClipLog()->matrices().size(), 1u);
    }

    Run run;
};

// With a run: the section's state is a child of the level, current, holding
// the level's log, with logging off; a second section start replaces it (no
// deeper nesting); at the end the level is current again with its log, logs
// again and holds what the section gathered, its not-shareable verdict too.
TEST_F(AttributeThreadStateTest, WithARunTheSectionHasAChildStateGivenUpAtTheEnd)
{
    WzGsUpdateState* pLevel = level(true);
    ASSERT_NE(pLevel, nullptr);
    WzGsAttributeThreadState section(*context);

    section.begin();
    WzGsUpdateState* pFirst = section.state();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(context->currentState(), pFirst);
    EXPECT_EQ(vect.currentUpdateState(), pFirst);
    EXPECT_EQ(pFirst->parent(), pLevel);
    EXPECT_FALSE(logging());
    EXPECT_EQ(vect.transformClipLog(), nullptr);
    ASSERT_NE(pFirst->log(), nullptr);
    EXPECT_EQ(pFirst->log()->matrices().size(), 1u);

    section.begin();
    ASSERT_NE(section.state(), nullptr);
    EXPECT_EQ(section.state()->parent(), pLevel);
    EXPECT_EQ(context->currentState(), section.state());
    EXPECT_FALSE(logging());

    context->addResults(WzGeExtents3d(WzGePoint3d(0, 0, 0), WzGePoint3d(4, 5, 6)), 7);
    context->addAwareFlags(0x40);
    section.state()->setShareable(false);
    section.drop();
    EXPECT_EQ(section.state(), nullptr);
    EXPECT_EQ(context->currentState(), pLevel);
    EXPECT_EQ(vect.currentUpdateState(), pLevel);
    expectLogBack();
    context->flushInto(*pLevel);
    EXPECT_TRUE(pLevel->extents().isValidExtents());
    EXPECT_DOUBLE_EQ(pLevel->extents().maxPoint().y, 5.0);
    EXPECT_EQ(pLevel->maxLineweightIndex(), 7u);
    EXPECT_EQ(pLevel->awareFlags() & 0x40u, 0x40u);
    EXPECT_FALSE(pLevel->isShareable());
    section.drop();  // nothing left to give up
    EXPECT_EQ(context->currentState(), pLevel);
}

// A vectorizer that did not log at the section's start does not log after
// it: a log begun there would hold pops of pushes it never saw.
TEST_F(AttributeThreadStateTest, LoggingOffAtTheStartStaysOff)
{
    WzGsUpdateState* pLevel = level(true);
    vect.setRecording(false);
    WzGsAttributeThreadState section(*context);
    section.begin();
    ASSERT_NE(section.state(), nullptr);
    section.drop();
    EXPECT_EQ(context->currentState(), pLevel);
    EXPECT_FALSE(logging());
}

// A recording that fails inside the section leaves the level current and
// logging again; without a run (a conversion) the section makes no state
// and the level, the log and the logging stay as they are.
TEST_F(AttributeThreadStateTest, AFailingRecordingAndNoRunLeaveTheLevelAsItWas)
{
    for (const bool withRun : {true, false})
    {
        SCOPED_TRACE(withRun ? "run" : "no run");
        WzGsUpdateState* pLevel = level(withRun);
        EXPECT_THROW(
            {
                WzGsAttributeThreadState section(*context);
                section.begin();
                EXPECT_EQ(section.state() != nullptr, withRun);
                EXPECT_EQ(context->currentState() != pLevel, withRun);
                EXPECT_EQ(logging(), !withRun);
                throw std::runtime_error("attribute failed");
            },
            std::runtime_error);
        EXPECT_EQ(context->currentState(), pLevel);
        expectLogBack();
        vect.setRecording(false);
    }
}
// A try that may be given up holds back what it does to its state's
// shareable flag on its own thread: seen there at once, applied when the
// scope ends, dropped when the try was given up. Another state's loss and
// another thread's go through; a loss held by an inner scope on the same
// state is that scope's alone.
TEST_F(UpdateContextTest, AHeldLossIsAppliedWhenItsScopeEndsUnlessDropped)
{
    struct Case
    {
        const char* what;
        bool lose, drop, otherState, otherThread, nested;
        bool shareable;  // the held state's afterwards
    };
    const Case cases[] = {
        {"nothing lost", false, false, false, false, false, true},
        {"a loss kept", true, false, false, false, false, false},
        {"a loss dropped", true, true, false, false, false, true},
        {"another state's loss", true, true, true, false, false, true},
        {"another thread's loss", true, true, false, true, false, false},
        {"a loss an inner scope dropped", true, true, false, false, true, true},
        {"a loss an inner scope kept", true, false, false, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto held = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
        auto other = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
        WzGsUpdateState& target = c.otherState ? *other : *held;
        {
            WzGsUpdateState::HeldLoss outer(*held);
            std::optional<WzGsUpdateState::HeldLoss> inner;
            if (c.nested) inner.emplace(*held);
            if (c.lose)
            {
                if (c.otherThread)
                    std::thread([&target] { target.setShareable(false); }).join();
                else
                    target.setShareable(false);
                EXPECT_FALSE(target.isShareable());
            }
            if (c.drop) (inner ? *inner : outer).drop();
            inner.reset();
        }
        EXPECT_EQ(held->isShareable(), c.shareable);
        if (c.otherState) EXPECT_FALSE(other->isShareable());
    }
}
}  // namespace gstest

namespace gstest
{
// A level opened under a held state by a try is let go of last on this
// thread or another, after the try's scope ended: a given-up try's level
// (or one opened in an inner scope of a given-up try) passes the held
// state no loss; one of a try that was kept, or opened outside any scope,
// does.
TEST_F(UpdateContextTest, ALevelOfAGivenUpTryPassesItsParentNoLossWhereverItIsLetGoOf)
{
    struct Case
    {
        const char* what;
        bool scoped, drop, innerOpens, otherThread;
        bool shareable;  // the held state's afterwards
    };
    const Case cases[] = {
        {"opened outside a scope", false, false, false, false, false},
        {"a kept try's", true, false, false, false, false},
        {"a given-up try's", true, true, false, false, true},
        {"a given-up try's, let go of elsewhere", true, true, false, true, true},
        {"an inner scope's, the outer given up, elsewhere", true, true, true, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto held = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
        WzGsUpdateState* pBack = context->currentState();
        WzGsUpdateStatePtr level;
        {
            std::optional<WzGsUpdateState::HeldLoss> outer;
            if (c.scoped) outer.emplace(*held);
            {
                std::optional<WzGsUpdateState::HeldLoss> inner;
                if (c.innerOpens) inner.emplace(*held);
                context->setCurrentState(held.get(), false);
                level = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(*context));
                context->setCurrentState(pBack, false);
            }
            level->setShareable(false);
            if (c.drop) outer->drop();
        }
        const auto letGo = [&level]
        {
            level->passLossToParent();
            level.reset();
        };
        if (c.otherThread)
            std::thread(letGo).join();
        else
            letGo();
        EXPECT_EQ(held->isShareable(), c.shareable);
    }
}
}  // namespace gstest
