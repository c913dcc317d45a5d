// Workers of a multithreaded regeneration meeting shared block definitions
// that another worker builds: a worker waits for the build's end and then
// checks again; a wait that would close a cycle of builders each waiting on
// the next (blocks inserting each other, met by several workers at once) is
// refused to exactly one of them, so that every worker finishes; a worker
// that may give its node up parks it at once instead. A state
// parked while another worker builds is kept until the build ends; the
// builder's own thread and a definition no one builds park nothing. States
// parked for one definition are queued together, and go to the builds
// waiting on that definition or on one enclosing it.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"
#include "graphics/gs/mt/WzGsMtContext.h"
#include "graphics/gs/mt/WzGsMtQueue.h"
#include "graphics/gs/mt/WzGsMtScheduler.h"
#include "gs/support/GsCacheVectorizer.h"
#include "gs/support/GsCountedThreads.h"
#include "gs/support/GsFixture.h"
#include "gs/support/GsPassContainer.h"
#include "gs/support/GsSharedReferences.h"
#include "gs/support/GsTestThreadPool.h"
#include "runtime/host/WzMutex.h"

namespace gstest
{
namespace
{
// A run's thread map and nothing else: the definitions ask only whether
// workers run.
class SrbRun : public WzGsMtContext
{
};

using SrbCheck = WzGsSharedRefDefinition::MtCheck;
}  // namespace

class SharedRefBuildThreadSafetyTest : public GsTest
{
protected:
    void SetUp() override
    {
        GsTest::SetUp();
        const WzSmartPtr<WzGsModel> m = device->createModel();
        model = WzGsBaseModelPtr(dynamic_cast<WzGsBaseModel*>(m.get()));
        view = addView("v");
        container.setFlags(WzGsNode::kContainer);
        container.pModel = model.get();
        root = std::make_unique<WzGsUpdateRoot>(view.get(), &container);
        root->setMtContext(&run);
    }
    void TearDown() override
    {
        root.reset();
        view = nullptr;
        model = nullptr;
        GsTest::TearDown();
    }
    static WzSmartPtr<WzGsSharedRefDefinition> newDefinition()
    {
        return WzSmartPtr<WzGsSharedRefDefinition>(new WzGsSharedRefDefinition(wzGsNewImpl<WzGsReferenceImpl>()),
                                                   kWzAttach);
    }
    // A worker's thread: an update context of its own over the run.
    template <class F> std::thread worker(F body)
    {
        return std::thread(
            [this, body]
            {
                GsCacheTestVectorizer vect;
                vect.pView = view.get();
                WzGsUpdateContext context(vect, *root, run);
                body(context);
            });
    }
    // The tests' thread pool of 4 and an update context over the run on
    // the calling thread, for the body's time.
    template <class F> void withPoolAndContext(F body)
    {
        GsTestThreadPool* pPool = installTestThreadPool(4);
        ASSERT_TRUE(pPool);
        {
            GsCacheTestVectorizer vect;
            vect.pView = view.get();
            WzGsUpdateContext context(vect, *root, run);
            body(*pPool, context);
        }
        removeTestThreadPool();
    }
    SrbCheck check(WzGsUpdateContext& context, WzGsSharedRefDefinition& definition, bool mayBuild = true)
    {
        WzGsSharedRefDefinition::Snapshot seen;
        return definition.mtCheck(context, *model, 0, 0, mayBuild, seen);
    }

    WzSmartPtr<GsRecordingView> view;
    WzGsBaseModelPtr model;
    GsPassContainer container;
    SrbRun run;
    std::unique_ptr<WzGsUpdateRoot> root;
};

// One worker builds; another meeting the definition waits until the build
// ends (its wait counted meanwhile), then finds it not valid (nothing was
// recorded) and, not allowed to build, answers so. The build's queue lives
// as long as the build.
TEST_F(SharedRefBuildThreadSafetyTest, AWorkerWaitsForTheBuildAnotherRuns)
{
    const gstest::GsCountedThreads counted;
    const WzSmartPtr<WzGsSharedRefDefinition> d = newDefinition();
    std::atomic<bool> building{false};
    std::atomic<bool> ended{false};
    std::atomic<bool> endedBeforeAnswer{false};
    SrbCheck answer = SrbCheck::kValid;
    std::thread builder = worker(
        [&](WzGsUpdateContext& context)
        {
            EXPECT_EQ(check(context, *d), SrbCheck::kBuild);
            EXPECT_TRUE(d->mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
            EXPECT_NE(d->waitQueue(), nullptr);
            building = true;
            while (d->waitingCount() != 1) std::this_thread::yield();
            ended = true;
            d->finishBuild();
        });
    std::thread waiter = worker(
        [&](WzGsUpdateContext& context)
        {
            while (!building) std::this_thread::yield();
            answer = check(context, *d, false);
            endedBeforeAnswer = ended.load();
        });
    builder.join();
    waiter.join();
    EXPECT_EQ(answer, SrbCheck::kNotValid);
    EXPECT_TRUE(endedBeforeAnswer);
    EXPECT_FALSE(d->mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
    EXPECT_EQ(d->waitQueue(), nullptr);
    EXPECT_EQ(d->waitingCount(), 0u);
}

// n workers each build a definition, then worker i meets the definition of
// worker i + 1 (the last meets the first's): each but the last waits on the
// next, and the last, whose wait would close the cycle, is refused it (one
// worker meeting its own build again, a block inserting itself, is refused
// at once). It
// ends its build, and the others in turn build what they waited for and end.
TEST_F(SharedRefBuildThreadSafetyTest, AWaitClosingACycleOfBuildersIsRefused)
{
    const gstest::GsCountedThreads counted;
    for (const std::size_t n : {std::size_t(1), std::size_t(2), std::size_t(3)})
    {
        SCOPED_TRACE(std::to_string(n) + " builders");
        std::vector<WzSmartPtr<WzGsSharedRefDefinition>> defs;
        for (std::size_t i = 0; i < n; ++i) defs.push_back(newDefinition());
        std::atomic<std::size_t> started{0};
        std::vector<SrbCheck> met(n, SrbCheck::kValid);
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < n; ++i)
            threads.push_back(worker(
                [&, i](WzGsUpdateContext& context)
                {
                    WzGsSharedRefDefinition& own = *defs[i];
                    WzGsSharedRefDefinition& next = *defs[(i + 1) % n];
                    EXPECT_EQ(check(context, own), SrbCheck::kBuild);
                    ++started;
                    while (started != n) std::this_thread::yield();
                    // In order: worker i meets the next once worker i - 1 waits on its own.
                    if (i > 0)
                        while (own.waitingCount() != 1) std::this_thread::yield();
                    met[i] = check(context, next);
                    if (met[i] == SrbCheck::kBuild) next.finishBuild();
                    own.finishBuild();
                }));
        for (std::thread& t : threads) t.join();
        for (std::size_t i = 0; i + 1 < n; ++i) EXPECT_EQ(met[i], SrbCheck::kBuild) << "worker " << i;
        EXPECT_EQ(met[n - 1], SrbCheck::kCycle);
        for (const auto& d : defs)
        {
            EXPECT_FALSE(d->mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
            EXPECT_EQ(d->waitingCount(), 0u);
        }
    }
}
// A worker parks a state while another builds the definition and goes on;
// the builder cannot park on its own build, and nothing parks once the
// build has ended. The end of the build lets go of what was parked (handed
// to the run's workers when the run has a scheduler; this one has none).
TEST_F(SharedRefBuildThreadSafetyTest, AStateParksOnlyWhileAnotherWorkerBuilds)
{
    const gstest::GsCountedThreads counted;
    const WzSmartPtr<WzGsSharedRefDefinition> d = newDefinition();
    std::atomic<int> stage{0};
    std::atomic<bool> released{false};
    std::thread builder = worker(
        [&](WzGsUpdateContext& context)
        {
            EXPECT_EQ(check(context, *d), SrbCheck::kBuild);
            auto own = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
            EXPECT_FALSE(d->parkWhileBuilding(own));
            stage = 1;
            while (stage != 2) std::this_thread::yield();
            EXPECT_EQ(d->parkedCount(), 1u);
            d->finishBuild();
            EXPECT_EQ(d->parkedCount(), 0u);
            stage = 3;
        });
    std::thread waiter = worker(
        [&](WzGsUpdateContext& context)
        {
            while (stage != 1) std::this_thread::yield();
            {
                auto parked = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
                parked->addReleaseCallback(&released, [](void* p, WzGsUpdateState&)
                                           { static_cast<std::atomic<bool>*>(p)->store(true); });
                EXPECT_TRUE(d->parkWhileBuilding(parked));
            }
            // Held by the definition until the build ends.
            EXPECT_FALSE(released.load());
            stage = 2;
            while (stage != 3) std::this_thread::yield();
            EXPECT_TRUE(released.load());
            auto late = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
            EXPECT_FALSE(d->parkWhileBuilding(late));
        });
    builder.join();
    waiter.join();
    EXPECT_EQ(d->parkedCount(), 0u);
}

// A worker updating a node of the container's list that it may give up
// (a reference nested in another block's recording, or one on its first
// pass, meets a definition another worker builds) waits for nothing: the
// check answers at once that the node is parked on that definition (the
// first one met), and the worker's vectorizer stops drawing until the
// node's scope ends. Its own build is not one to park on. Outside the
// scope the vectorizer draws again.
TEST_F(SharedRefBuildThreadSafetyTest, ANodeThatMayBeGivenUpIsParkedInsteadOfWaiting)
{
    const gstest::GsCountedThreads counted;
    const WzSmartPtr<WzGsSharedRefDefinition> d = newDefinition();
    const WzSmartPtr<WzGsSharedRefDefinition> e = newDefinition();
    std::atomic<int> stage{0};
    std::thread builder = worker(
        [&](WzGsUpdateContext& context)
        {
            EXPECT_EQ(check(context, *d), SrbCheck::kBuild);
            EXPECT_EQ(check(context, *e), SrbCheck::kBuild);
            stage = 1;
            while (stage != 2) std::this_thread::yield();
            e->finishBuild();
            d->finishBuild();
        });
    std::thread parker = worker(
        [&](WzGsUpdateContext& context)
        {
            while (stage != 1) std::this_thread::yield();
            WzGsCacheVectorizer& vect = context.vectorizer();
            {
                WzGsSharedRefDefinition::UnitParking parking(vect);
                EXPECT_EQ(parking.parkedOn(), nullptr);
                EXPECT_FALSE(vect.passAborted());
                EXPECT_EQ(check(context, *d, false), SrbCheck::kParked);
                EXPECT_EQ(d->waitingCount(), 0u);
                EXPECT_TRUE(vect.passAborted());
                EXPECT_EQ(check(context, *e), SrbCheck::kParked);
                EXPECT_EQ(parking.parkedOn(), d.get());
                const WzSmartPtr<WzGsSharedRefDefinition> own = newDefinition();
                EXPECT_EQ(check(context, *own), SrbCheck::kBuild);
                EXPECT_EQ(check(context, *own), SrbCheck::kCycle);
                own->finishBuild();
            }
            EXPECT_FALSE(vect.passAborted());
            stage = 2;
        });
    builder.join();
    parker.join();
    EXPECT_EQ(d->parkedCount(), 0u);
    EXPECT_FALSE(d->mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
}

// States parked on the chain nodes of three references: "a" drawn inside
// the recording of "outer" (whose build runs), "b" at the container's
// level, and states of no definition. Queued by a worker with no one idle,
// each definition's states form one pinned item, those of no definition
// one more; the item of "a" also goes to the wait queue of the build of
// "outer", which encloses it, for the workers waiting on that build.
TEST_F(SharedRefBuildThreadSafetyTest, StatesParkedForOneDefinitionAreQueuedTogetherAndToTheBuildsEnclosingIt)
{
    const gstest::GsCountedThreads counted;
    withPoolAndContext([&](GsTestThreadPool& pool, WzGsUpdateContext& context)
    {
        const WzSmartPtr<WzGsSharedReferenceImpl> outer = gsNewSharedReference(newDefinition());
        const WzSmartPtr<WzGsSharedReferenceImpl> a = gsNewSharedReference(newDefinition());
        const WzSmartPtr<WzGsSharedReferenceImpl> b = gsNewSharedReference(newDefinition());
        ASSERT_EQ(check(context, *outer->definition()), SrbCheck::kBuild);
        WzGsUpdateState* pTop = context.currentState();
        auto outerState = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context, outer.get()));
        const auto parked = [&](WzGsUpdateState* pUnder, WzGsSharedReferenceImpl* pReference)
        {
            context.setCurrentState(pUnder, false);
            return WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context, pReference));
        };
        std::vector<WzGsUpdateStatePtr> states = {
            parked(outerState.get(), a.get()), parked(pTop, nullptr),  parked(pTop, b.get()),
            parked(outerState.get(), a.get()), parked(pTop, nullptr),  parked(pTop, b.get()),
            parked(outerState.get(), a.get()),
        };
        context.setCurrentState(pTop, false);
        const auto keyOf = [](const WzGsUpdateState* p)
        {
            const WzGsSharedRefChain* pChain = p->sharedChain();
            return pChain ? pChain->definition() : nullptr;
        };
        {
            WzGsMtScheduler scheduler(pool, 4);
            scheduler.startIdleFrom(4);
            scheduler.queueStates(0, states);
            EXPECT_EQ(scheduler.queueOf(0).size(), 3u);
            // Taken in the order queued: each definition's states in one run.
            std::vector<const WzGsSharedRefDefinition*> taken;
            WzGsUpdateStatePtr s;
            WzGsEntityNode* pNode = nullptr;
            bool stateOnly = false;
            while (scheduler.queueOf(0).takeNext(s, pNode, stateOnly)) taken.push_back(keyOf(s.get()));
            ASSERT_EQ(taken.size(), states.size());
            std::vector<const WzGsSharedRefDefinition*> runs;
            for (const WzGsSharedRefDefinition* p : taken)
                if (runs.empty() || runs.back() != p) runs.push_back(p);
            EXPECT_EQ(runs.size(), 3u);
            EXPECT_EQ(std::count(taken.begin(), taken.end(), a->definition()), 3);
            EXPECT_EQ(std::count(taken.begin(), taken.end(), b->definition()), 2);
            ASSERT_NE(outer->definition()->waitQueue(), nullptr);
            EXPECT_EQ(outer->definition()->waitQueue()->size(), 1u);
        }
        outer->definition()->finishBuild();
        states.clear();
        outerState = nullptr;
    });
}

// States of three definitions and of none dealt while one worker is idle
// and the caller's queue is empty: two recipients for three groups. The
// group no recipient takes stays with the caller, as the ungrouped rest
// does; no state is lost (each one is a node of the container's list whose
// update waits in it).
TEST_F(SharedRefBuildThreadSafetyTest, StatesOfMoreDefinitionsThanRecipientsAreAllQueued)
{
    const gstest::GsCountedThreads counted;
    withPoolAndContext([&](GsTestThreadPool& pool, WzGsUpdateContext& context)
    {
        std::vector<WzSmartPtr<WzGsSharedReferenceImpl>> references;
        for (int i = 0; i < 3; ++i) references.push_back(gsNewSharedReference(newDefinition()));
        std::vector<WzGsUpdateStatePtr> states;
        for (int i = 0; i < 8; ++i)
            states.push_back(WzGsUpdateStatePtr::adopt(
                new WzGsUpdateState(context, i % 4 == 3 ? nullptr : references[std::size_t(i % 4)].get())));
        {
            WzGsMtScheduler scheduler(pool, 4);
            scheduler.startIdleFrom(3);
            scheduler.queueStates(0, states);
            std::size_t taken = 0;
            for (std::uint32_t w = 0; w < 4; ++w)
            {
                if (scheduler.hasPrefetched(w)) ++taken;
                WzGsUpdateStatePtr s;
                WzGsEntityNode* pNode = nullptr;
                bool stateOnly = false;
                while (scheduler.queueOf(w).takeNext(s, pNode, stateOnly)) ++taken;
            }
            EXPECT_EQ(taken, states.size());
        }
        states.clear();
    });
}
}  // namespace gstest

namespace gstest
{
namespace
{
// The state a definition's content records under, as the definition's
// update makes it: on the reference's node of the chain, ended by the
// definition's finaliser (no block node: nothing is kept of the content).
WzGsUpdateStatePtr srbContentState(WzGsUpdateContext& context, WzGsSharedReferenceImpl& reference)
{
    auto state = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context, &reference));
    state->addReleaseCallback(nullptr, &WzGsSharedRefDefinition::definitionFinaliser);
    return state;
}
}  // namespace

// However the builder's content state goes, and on whichever thread, the
// build ends and a worker waiting for it goes on: released shareable,
// released after an aborted pass left it not shareable (let go of by
// another thread), or never made (the builder's call ends the build).
TEST_F(SharedRefBuildThreadSafetyTest, EveryEndOfABuildReleasesItsWaiters)
{
    const gstest::GsCountedThreads counted;
    enum class End
    {
        kShareable,
        kAbortedOnAnotherThread,
        kNoState
    };
    for (const End end : {End::kShareable, End::kAbortedOnAnotherThread, End::kNoState})
    {
        SCOPED_TRACE("end " + std::to_string(int(end)));
        const WzSmartPtr<WzGsSharedReferenceImpl> reference = gsNewSharedReference(newDefinition());
        WzGsSharedRefDefinition& d = *reference->definition();
        std::atomic<bool> building{false}, ended{false}, endedBeforeAnswer{false};
        WzGsUpdateStatePtr handedOn;
        SrbCheck answer = SrbCheck::kValid;
        std::thread builder = worker(
            [&](WzGsUpdateContext& context)
            {
                EXPECT_EQ(check(context, d), SrbCheck::kBuild);
                WzGsUpdateStatePtr state;
                if (end != End::kNoState)
                {
                    state = srbContentState(context, *reference);
                    EXPECT_TRUE(d.endBuildWithState(*state));
                }
                building = true;
                while (d.waitingCount() != 1) std::this_thread::yield();
                if (end == End::kAbortedOnAnotherThread)
                {
                    state->setShareable(false);
                    handedOn = std::move(state);
                    return;
                }
                ended = true;
                state = nullptr;
                d.endBuildOfCall();
            });
        std::thread waiter = worker(
            [&](WzGsUpdateContext& context)
            {
                while (!building) std::this_thread::yield();
                answer = check(context, d, false);
                endedBeforeAnswer = ended.load();
            });
        builder.join();
        if (end == End::kAbortedOnAnotherThread)
        {
            // The builder's call has ended; its state has not.
            EXPECT_TRUE(d.mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
            ended = true;
            handedOn = nullptr;
        }
        waiter.join();
        EXPECT_EQ(answer, SrbCheck::kNotValid);
        EXPECT_TRUE(endedBeforeAnswer);
        EXPECT_FALSE(d.mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
        EXPECT_EQ(d.waitQueue(), nullptr);
        EXPECT_EQ(d.waitingCount(), 0u);
    }
}

// The builder's content state held on by a level below it (a node of the
// content handed to another worker, queued and not yet taken): the build
// runs on after the builder's call has ended, also when a state of the
// definition that is not the build's is let go of, and no second build
// starts. The builder, its call over, does not wait for nodes of the build
// that no one has taken.
// The level's release ends the build, and a waiting worker then builds.
TEST_F(SharedRefBuildThreadSafetyTest, ABuildLastsWhileALevelOfItsContentIsHeld)
{
    const gstest::GsCountedThreads counted;
    const WzSmartPtr<WzGsSharedReferenceImpl> reference = gsNewSharedReference(newDefinition());
    WzGsSharedRefDefinition& d = *reference->definition();
    std::atomic<int> stage{0};
    WzGsUpdateStatePtr queued;
    SrbCheck answer = SrbCheck::kValid;
    std::thread builder = worker(
        [&](WzGsUpdateContext& context)
        {
            ASSERT_EQ(check(context, d), SrbCheck::kBuild);
            {
                WzGsUpdateStatePtr state = srbContentState(context, *reference);
                ASSERT_TRUE(d.endBuildWithState(*state));
                EXPECT_FALSE(d.endBuildWithState(*state));
                context.setCurrentState(state.get(), false);
                queued = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
                context.setCurrentState(&root->rootState(), false);
            }
            d.endBuildOfCall();
            EXPECT_TRUE(d.buildOutlivesCall());
            // Another content state of the definition, not the build's.
            srbContentState(context, *reference) = nullptr;
            EXPECT_TRUE(d.mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
            // Its call over, the builder is one thread among others: it does
            // not wait while the build's node sits queued, taken by no one.
            WzGsSharedRefDefinition::noteNodesHandedOut(*queued, 1);
            EXPECT_EQ(check(context, d), SrbCheck::kCycle);
            WzGsSharedRefDefinition::noteNodesDropped(*queued, 1);
            stage = 1;
            // The waiter reads this thread's record of what it waits for.
            while (stage != 2) std::this_thread::yield();
        });
    std::thread waiter = worker(
        [&](WzGsUpdateContext& context)
        {
            while (stage != 1) std::this_thread::yield();
            answer = check(context, d);
            if (answer == SrbCheck::kBuild) d.finishBuild();
        });
    while (d.waitingCount() != 1) std::this_thread::yield();
    EXPECT_FALSE(d.buildOutlivesCall());
    queued = nullptr;
    waiter.join();
    stage = 2;
    builder.join();
    EXPECT_EQ(answer, SrbCheck::kBuild);
    EXPECT_FALSE(d.mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
}
}  // namespace gstest

namespace gstest
{
namespace
{
// A build's content state bound to the build on the builder's thread, and
// a level below it whose nodes go to the workers (counted as handed out).
struct SrbHandedOutBuild
{
    WzGsUpdateStatePtr content;
    WzGsUpdateStatePtr level;
};

// Runs the bodies on threads of their own and joins them; when they have
// not all finished within the time given (threads waiting on each other),
// the test fails and every definition's build is ended, which lets any
// waiting thread go, so that nothing hangs.
class SrbWatchdog
{
public:
    explicit SrbWatchdog(std::vector<WzGsSharedRefDefinition*> definitions) : m_definitions(std::move(definitions)) {}
    void start(std::thread t) { m_threads.push_back(std::move(t)); }
    std::atomic<int> finished{0};
    void joinWithin(std::chrono::seconds limit)
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (finished.load() != int(m_threads.size()) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (finished.load() != int(m_threads.size()))
        {
            ADD_FAILURE() << "threads waiting on each other";
            for (WzGsSharedRefDefinition* d : m_definitions) d->finishBuild();
        }
        for (std::thread& t : m_threads) t.join();
    }

private:
    std::vector<WzGsSharedRefDefinition*> m_definitions;
    std::vector<std::thread> m_threads;
};
}  // namespace

class SharedRefHandedOutWaitThreadSafetyTest : public SharedRefBuildThreadSafetyTest
{
protected:
    // The calling thread builds the reference's definition and hands
    // `count` nodes of its content out; its call ends (the build runs on).
    SrbHandedOutBuild buildAndHandOut(WzGsUpdateContext& context, WzGsSharedReferenceImpl& reference,
                                      std::uint32_t count)
    {
        SrbHandedOutBuild b;
        WzGsSharedRefDefinition& d = *reference.definition();
        EXPECT_EQ(check(context, d), SrbCheck::kBuild);
        b.content = srbContentState(context, reference);
        EXPECT_TRUE(d.endBuildWithState(*b.content));
        context.setCurrentState(b.content.get(), false);
        b.level = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
        context.setCurrentState(&root->rootState(), false);
        WzGsSharedRefDefinition::noteNodesHandedOut(*b.level, count);
        d.endBuildOfCall();
        return b;
    }
    static WzGsUpdateStatePtr srbContentState(WzGsUpdateContext& context, WzGsSharedReferenceImpl& reference)
    {
        auto state = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context, &reference));
        state->addReleaseCallback(nullptr, &WzGsSharedRefDefinition::definitionFinaliser);
        return state;
    }
};

// The nodes a build handed out are counted until they are updated; a node
// parked stays counted, one an aborted pass drops does not. Threads on the
// nodes are seen while they are on them. Nodes queued and taken by no one
// keep every thread from waiting on the build: one asking then draws the
// contents itself (they may wait in the queue of a thread waiting on them).
// The build ends with its level, also with no node left counted.
TEST_F(SharedRefHandedOutWaitThreadSafetyTest, HandedOutNodesAreCountedAndNoOneWaitsWhileSomeAreQueued)
{
    const gstest::GsCountedThreads counted;
    const WzSmartPtr<WzGsSharedReferenceImpl> reference = gsNewSharedReference(newDefinition());
    WzGsSharedRefDefinition& d = *reference->definition();
    SrbWatchdog watchdog({&d});
    std::atomic<int> stage{0};
    SrbHandedOutBuild built;
    watchdog.start(worker(
        [&](WzGsUpdateContext& context)
        {
            built = buildAndHandOut(context, *reference, 3);
            stage = 1;
            while (stage != 2) std::this_thread::yield();
            ++watchdog.finished;
        }));
    watchdog.start(worker(
        [&](WzGsUpdateContext& context)
        {
            while (stage != 1) std::this_thread::yield();
            EXPECT_EQ(d.handedOutCount(), 3u);
            // Three queued: no wait.
            EXPECT_EQ(check(context, d, false), SrbCheck::kCycle);
            EXPECT_EQ(d.waitingCount(), 0u);
            {
                WzGsSharedRefDefinition::HandedOutNode node(context, *built.level);
                EXPECT_EQ(d.handedOutWorkers(), 1u);
                // On a node of the build, the thread meets it as its builder would.
                EXPECT_EQ(check(context, d), SrbCheck::kCycle);
                auto parked = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
                EXPECT_FALSE(d.parkWhileBuilding(parked));
            }
            EXPECT_EQ(d.handedOutWorkers(), 0u);
            EXPECT_EQ(d.handedOutCount(), 2u);
            {
                WzGsSharedRefDefinition::HandedOutNode node(context, *built.level);
                node.keepHandedOut();
            }
            EXPECT_EQ(d.handedOutCount(), 2u);
            WzGsSharedRefDefinition::noteNodesDropped(*built.level, 5);
            EXPECT_EQ(d.handedOutCount(), 0u);
            EXPECT_TRUE(d.mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
            built.level = nullptr;
            built.content = nullptr;
            EXPECT_FALSE(d.mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
            stage = 2;
            ++watchdog.finished;
        }));
    watchdog.joinWithin(std::chrono::seconds(10));
    EXPECT_EQ(d.handedOutCount(), 0u);
}

// A thread waiting on a build whose nodes are all taken (none was handed
// out yet) is woken when nodes of it come to be queued, and no longer
// waits: they may sit in the queue of a thread that waits on it in turn.
TEST_F(SharedRefHandedOutWaitThreadSafetyTest, AWaiterIsWokenWhenNodesOfTheBuildAreQueued)
{
    const gstest::GsCountedThreads counted;
    const WzSmartPtr<WzGsSharedReferenceImpl> reference = gsNewSharedReference(newDefinition());
    WzGsSharedRefDefinition& d = *reference->definition();
    SrbWatchdog watchdog({&d});
    std::atomic<int> stage{0};
    std::atomic<bool> runningAtAnswer{false};
    SrbCheck answer = SrbCheck::kValid;
    SrbHandedOutBuild built;
    watchdog.start(worker(
        [&](WzGsUpdateContext& context)
        {
            built = buildAndHandOut(context, *reference, 0);
            stage = 1;
            while (d.waitingCount() != 1) std::this_thread::yield();
            // A worker on the content hands a nested list out.
            WzGsSharedRefDefinition::noteNodesHandedOut(*built.level, 4);
            while (stage != 2) std::this_thread::yield();
            built.level = nullptr;
            built.content = nullptr;
            ++watchdog.finished;
        }));
    watchdog.start(worker(
        [&](WzGsUpdateContext& context)
        {
            while (stage != 1) std::this_thread::yield();
            answer = check(context, d, false);
            runningAtAnswer = (d.mtFlags() & WzGsSharedRefDefinition::kBuildRunning) != 0;
            stage = 2;
            ++watchdog.finished;
        }));
    watchdog.joinWithin(std::chrono::seconds(10));
    EXPECT_EQ(answer, SrbCheck::kCycle);
    EXPECT_TRUE(runningAtAnswer);
    EXPECT_EQ(d.waitingCount(), 0u);
}

// Thread t updates a handed-out node of build D; u builds E and, meeting D,
// waits for it (D's nodes are all taken: t is on the last). When t's node
// meets E, waiting would never end: E's builder waits on D, whose node t
// is on. t draws E's contents itself instead, leaves its node, D ends and u
// goes on. (Were t to wait, the three would wait on each other: the
// watchdog ends the builds and fails the test.)
TEST_F(SharedRefHandedOutWaitThreadSafetyTest, AWorkerOnANodeOfABuildDoesNotWaitOnABuildWaitingForIt)
{
    const gstest::GsCountedThreads counted;
    const WzSmartPtr<WzGsSharedReferenceImpl> dReference = gsNewSharedReference(newDefinition());
    const WzSmartPtr<WzGsSharedReferenceImpl> eReference = gsNewSharedReference(newDefinition());
    WzGsSharedRefDefinition& d = *dReference->definition();
    WzGsSharedRefDefinition& e = *eReference->definition();
    SrbWatchdog watchdog({&d, &e});
    std::atomic<int> stage{0};
    SrbCheck tMet = SrbCheck::kValid, uMet = SrbCheck::kValid;
    SrbHandedOutBuild built;
    std::atomic<bool> dEndedFirst{false};
    // D's builder: its call ends, the build runs on with one node out.
    watchdog.start(worker(
        [&](WzGsUpdateContext& context)
        {
            built = buildAndHandOut(context, *dReference, 1);
            stage = 1;
            ++watchdog.finished;
        }));
    watchdog.start(worker(
        [&](WzGsUpdateContext& context)
        {
            while (stage < 1) std::this_thread::yield();
            {
                WzGsSharedRefDefinition::HandedOutNode node(context, *built.level);
                stage = 2;
                while (stage < 3 || d.waitingCount() != 1) std::this_thread::yield();
                tMet = check(context, e, false);
            }
            built.level = nullptr;
            built.content = nullptr;
            ++watchdog.finished;
        }));
    watchdog.start(worker(
        [&](WzGsUpdateContext& context)
        {
            while (stage < 2) std::this_thread::yield();
            EXPECT_EQ(check(context, e), SrbCheck::kBuild);
            stage = 3;
            uMet = check(context, d, false);
            dEndedFirst = !(d.mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
            e.finishBuild();
            ++watchdog.finished;
        }));
    watchdog.joinWithin(std::chrono::seconds(10));
    EXPECT_EQ(tMet, SrbCheck::kCycle);
    EXPECT_EQ(uMet, SrbCheck::kNotValid);
    EXPECT_TRUE(dEndedFirst);
}

// x updates a node of build C's content and parks it on build D (D's
// content is to come into C's: C now waits for D). y, on a node of D's
// content, meeting C would park its node on C: each build would wait for
// the other's end, and neither node would ever be taken up again. y draws
// C's contents itself instead; its unit is not given up. A node of neither
// build meeting C parks as before.
TEST_F(SharedRefHandedOutWaitThreadSafetyTest, NodesOfTwoBuildsAreNotParkedOnEachOther)
{
    const gstest::GsCountedThreads counted;
    const WzSmartPtr<WzGsSharedReferenceImpl> cReference = gsNewSharedReference(newDefinition());
    const WzSmartPtr<WzGsSharedReferenceImpl> dReference = gsNewSharedReference(newDefinition());
    WzGsSharedRefDefinition& c = *cReference->definition();
    WzGsSharedRefDefinition& dd = *dReference->definition();
    std::atomic<int> stage{0};
    SrbHandedOutBuild cBuilt, dBuilt;
    std::thread builders = worker(
        [&](WzGsUpdateContext& context)
        {
            cBuilt = buildAndHandOut(context, *cReference, 1);
            dBuilt = buildAndHandOut(context, *dReference, 1);
            stage = 1;
            while (stage != 4) std::this_thread::yield();
            cBuilt = SrbHandedOutBuild();
            dBuilt = SrbHandedOutBuild();
        });
    const auto onNodeOf = [&](WzGsUpdateContext& context, const SrbHandedOutBuild& of, WzGsSharedRefDefinition& meets)
    {
        WzGsSharedRefDefinition::HandedOutNode node(context, *of.level);
        WzGsSharedRefDefinition::UnitParking parking(context.vectorizer());
        const SrbCheck met = check(context, meets, false);
        if (met == SrbCheck::kParked) node.keepHandedOut();
        EXPECT_EQ(context.vectorizer().passAborted(), met == SrbCheck::kParked);
        return met;
    };
    std::thread x = worker(
        [&](WzGsUpdateContext& context)
        {
            while (stage != 1) std::this_thread::yield();
            EXPECT_EQ(onNodeOf(context, cBuilt, dd), SrbCheck::kParked);
            stage = 2;
        });
    std::thread y = worker(
        [&](WzGsUpdateContext& context)
        {
            while (stage != 2) std::this_thread::yield();
            EXPECT_EQ(onNodeOf(context, dBuilt, c), SrbCheck::kCycle);
            // A top-level node (no build of its own) parks.
            WzGsSharedRefDefinition::UnitParking parking(context.vectorizer());
            EXPECT_EQ(check(context, c, false), SrbCheck::kParked);
            stage = 4;
        });
    x.join();
    y.join();
    builders.join();
    EXPECT_FALSE(c.mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
    EXPECT_FALSE(dd.mtFlags() & WzGsSharedRefDefinition::kBuildRunning);
}
}  // namespace gstest
