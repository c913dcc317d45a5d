#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/mt/WzGsMtContextImpl.h"
#include "graphics/gs/mt/WzGsMtQueue.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"

// What a thread waits for: the definition whose build another worker runs.
struct WzGsSdWaiter
{
    const WzGsSharedRefDefinition* pWaitingOn = nullptr;
};

namespace
{
// The content asked for its transform, or depends on where it stands.
constexpr std::uint32_t kSdAwareModelMatrices = 0x200000;

thread_local WzGsSdWaiter t_sdWaiter;

// Guards who builds what and who waits for what, across every definition,
// so that a wait that would close a cycle is seen by the worker closing it.
// Entered under a definition's lock, never the other way round.
std::mutex& sdWaitGraphLock()
{
    static std::mutex lock;
    return lock;
}

// The definitions the thread records, innermost first.
struct SdRecording
{
    SdRecording* pOuter;
    bool leftOut = false;
};
thread_local SdRecording* t_sdRecording = nullptr;

// The node of the container's list the thread may give up, innermost.
thread_local WzGsSharedRefDefinition::UnitParking* t_sdUnitParking = nullptr;

// The handed-out node the thread updates, innermost.
thread_local WzGsSharedRefDefinition::HandedOutNode* t_sdHandedOut = nullptr;

class SdRecordingScope
{
public:
    SdRecordingScope() : m_frame{t_sdRecording} { t_sdRecording = &m_frame; }
    ~SdRecordingScope() { t_sdRecording = m_frame.pOuter; }
    SdRecordingScope(const SdRecordingScope&) = delete;
    SdRecordingScope& operator=(const SdRecordingScope&) = delete;
    bool referenceLeftOut() const noexcept { return m_frame.leftOut; }

private:
    SdRecording m_frame;
};
}  // namespace

WzGsSharedRefDefinition::WzGsSharedRefDefinition(WzSmartPtr<WzGsReferenceImpl> impl) : m_impl(std::move(impl)) {}

WzGsSharedRefDefinition::UnitParking::UnitParking(WzGsCacheVectorizer& vectorizer)
    : m_vectorizer(vectorizer), m_pOuter(t_sdUnitParking)
{
    t_sdUnitParking = this;
}

WzGsSharedRefDefinition::UnitParking::~UnitParking()
{
    t_sdUnitParking = m_pOuter;
    if (m_on) m_vectorizer.setUnitGivenUp(false);
}

WzGsSharedRefDefinition::~WzGsSharedRefDefinition() = default;

WzGsSharedRefDefinition::Nesting WzGsSharedRefDefinition::nesting() noexcept
{
    WzMutexGuard guard(m_lock);
    return m_nesting;
}

WzGsMtQueue* WzGsSharedRefDefinition::waitQueue() const noexcept
{
    return m_waitQueue.get();
}

std::uint32_t WzGsSharedRefDefinition::waitingCount() const noexcept
{
    std::lock_guard<std::mutex> graph(sdWaitGraphLock());
    return m_waiting;
}

void WzGsSharedRefDefinition::noteReferenceLeftOut() noexcept
{
    // Every definition the thread records holds the place where it was cut
    // off: the outer ones hold the inner ones.
    for (SdRecording* p = t_sdRecording; p; p = p->pOuter) p->leftOut = true;
}

WzGsSharedRefDefinition::Snapshot WzGsSharedRefDefinition::snapshotLocked(const WzGsBaseModel& model,
                                                                          std::uint32_t viewIndex) const
{
    Snapshot s;
    s.valid = isValidFor(model, viewIndex);
    s.unset = m_viewWords.isUnset(viewIndex);
    s.aware = m_viewWords.awareFlags(viewIndex);
    s.maxLineweightIndex = m_maxLineweight;
    s.extents = m_extents;
    return s;
}

bool WzGsSharedRefDefinition::runByCallerLocked() const noexcept
{
    return (m_pBuilderThread == &t_sdWaiter && !m_builderCallEnded) ||
           std::find(m_nodeWorkers.begin(), m_nodeWorkers.end(), &t_sdWaiter) != m_nodeWorkers.end();
}

template <class F> bool WzGsSharedRefDefinition::walkWaitsLocked(bool callerCloses, F stopsAt) const noexcept
{
    // Each thread waits for one build at a time, so the walk meets no more
    // builds than there are threads and parked nodes; bounded all the same,
    // and a walk cut short counts as one that stopped.
    std::uint32_t budget = 4096;
    std::vector<const WzGsSharedRefDefinition*> todo{this};
    std::vector<const WzGsSharedRefDefinition*> seen;
    bool callerMet = false;
    const auto through = [&](const WzGsSdWaiter* pThread)
    {
        if (!pThread) return;
        if (pThread == &t_sdWaiter)
            callerMet = true;
        else if (pThread->pWaitingOn)
            todo.push_back(pThread->pWaitingOn);
    };
    while (!todo.empty())
    {
        if (budget-- == 0) return true;
        const WzGsSharedRefDefinition* p = todo.back();
        todo.pop_back();
        if (std::find(seen.begin(), seen.end(), p) != seen.end()) continue;
        seen.push_back(p);
        if (!(p->mtFlags() & kBuildRunning)) continue;
        if (stopsAt(*p)) return true;
        if (!p->m_builderCallEnded) through(p->m_pBuilderThread);
        for (const WzGsSdWaiter* pThread : p->m_nodeWorkers) through(pThread);
        if (callerCloses && callerMet) return true;
        for (const BuildOf& b : p->m_parkedOn)
            if ((b.definition->mtFlags() & kBuildRunning) && b.definition->m_buildSerial == b.serial)
                todo.push_back(b.definition.get());
    }
    return false;
}

bool WzGsSharedRefDefinition::waitMightNotEndLocked() const noexcept
{
    return walkWaitsLocked(true, [](const WzGsSharedRefDefinition& p) { return p.nodesWaitingLocked(); });
}

bool WzGsSharedRefDefinition::completionWaitsOnLocked(const std::vector<BuildOf>& builds) const noexcept
{
    // The calling thread's own unit is given up when it parks: what waits
    // on it does so no longer.
    return walkWaitsLocked(false, [&builds](const WzGsSharedRefDefinition& p)
    {
        for (const BuildOf& b : builds)
            if (b.definition.get() == &p && b.serial == p.m_buildSerial) return true;
        return false;
    });
}

WzGsSharedRefDefinition::MtCheck WzGsSharedRefDefinition::mtCheck(WzGsUpdateContext& context,
                                                                  const WzGsBaseModel& model,
                                                                  std::uint32_t viewIndex,
                                                                  std::uint32_t rebuildMask, bool mayBuild,
                                                                  Snapshot& out)
{
    WzGsMtContext* pMt = context.root().mtContext();
    if (!pMt)
    {
        out = snapshotLocked(model, viewIndex);
        if (out.valid && !(out.aware & rebuildMask)) return MtCheck::kValid;
        return mayBuild ? MtCheck::kBuild : MtCheck::kNotValid;
    }
    for (;;)
    {
        WzMutexGuard guard(m_lock);
        std::unique_lock<std::mutex> graph(sdWaitGraphLock());
        if (!(mtFlags() & kBuildRunning))
        {
            out = snapshotLocked(model, viewIndex);
            if (out.valid && !(out.aware & rebuildMask)) return MtCheck::kValid;
            if (!mayBuild) return MtCheck::kNotValid;
            if (pendingNodeCount() > 0) return MtCheck::kCycle;
            m_mtFlags.fetch_or(kBuildRunning, std::memory_order_acq_rel);
            ++m_buildSerial;
            m_handedOut = 0;
            m_nodeWorkers.clear();
            m_parkedOn.clear();
            m_builder = WzGsUpdateStatePtr(context.currentState());
            m_waitQueue = WzGsMtQueue::create();
            m_pBuilderThread = &t_sdWaiter;
            m_builderCallEnded = false;
            return MtCheck::kBuild;
        }
        // A node that may be given up is: whatever this thread builds for it
        // ends with it, so no wait (and no cycle of waits) comes of it. Not
        // for the thread's own build: the node would wait for itself.
        if (UnitParking* pParking = t_sdUnitParking;
            pParking && &pParking->m_vectorizer == &context.vectorizer() && !runByCallerLocked())
        {
            if (!pParking->m_on)
            {
                // A handed-out node parked here holds its builds until this
                // one ends: not when this one waits for them in turn (the
                // reference's contents are drawn here instead).
                if (const HandedOutNode* pNode = t_sdHandedOut; pNode && !pNode->m_builds.empty())
                {
                    if (completionWaitsOnLocked(pNode->m_builds)) return MtCheck::kCycle;
                    for (const BuildOf& b : pNode->m_builds)
                        if ((b.definition->mtFlags() & kBuildRunning) && b.definition->m_buildSerial == b.serial)
                            b.definition->m_parkedOn.push_back(
                                BuildOf{WzSmartPtr<WzGsSharedRefDefinition>(this), m_buildSerial});
                }
                pParking->m_on = WzSmartPtr<WzGsSharedRefDefinition>(this);
            }
            pParking->m_vectorizer.setUnitGivenUp(true);
            return MtCheck::kParked;
        }
        if (runByCallerLocked() || waitMightNotEndLocked()) return MtCheck::kCycle;
        // Waiting: the workers this one waits for see it, so that none of
        // them waits on it in turn.
        t_sdWaiter.pWaitingOn = this;
        ++m_waiting;
        guard.leaveIfEntered();
        // Woken also when nodes of the build come to wait for a worker (it
        // then checks again, and no longer waits), and when the run ends
        // early: nodes queued then are never taken, and the build would
        // end only with the run's teardown, which waits for this thread.
        const std::uint64_t serial = m_buildSerial;
        const auto runEnding = [&context, pMt]
        {
            if (context.vectorizer().passAborted()) return true;
            const auto* pImpl = dynamic_cast<const WzGsMtContextImpl*>(pMt);
            return pImpl && pImpl->runEnding();
        };
        bool ending = false;
        for (;;)
        {
            if (!(mtFlags() & kBuildRunning) || m_buildSerial != serial || nodesWaitingLocked()) break;
            if (runEnding())
            {
                ending = true;
                break;
            }
            m_buildEnded.wait_for(graph, std::chrono::milliseconds(5));
        }
        --m_waiting;
        t_sdWaiter.pWaitingOn = nullptr;
        if (ending && (mtFlags() & kBuildRunning)) return MtCheck::kCycle;
        // Still running: the build's nodes wait for a worker; checked again.
        if ((mtFlags() & kBuildRunning) && m_buildSerial == serial) continue;
        // What the build left is taken as it is.
        rebuildMask = 0;
        WzGsMtQueue* pQueue = m_waitQueue.get();
        graph.unlock();
        // Work the build queued for its waiters goes to this worker.
        if (pQueue && pQueue->hasNewItems())
            if (auto* pImpl = dynamic_cast<WzGsMtContextImpl*>(pMt)) pImpl->shareQueue(context, *pQueue);
    }
}

void WzGsSharedRefDefinition::finishBuild() noexcept
{
    endBuild(BuildEnd::kAny, nullptr);
}

bool WzGsSharedRefDefinition::endBuildWithState(const WzGsUpdateState& state) noexcept
{
    WzMutexGuard guard(m_lock);
    std::lock_guard<std::mutex> graph(sdWaitGraphLock());
    if (!(mtFlags() & kBuildRunning) || m_pBuilderThread != &t_sdWaiter || m_pBuildState) return false;
    m_pBuildState = &state;
    return true;
}

void WzGsSharedRefDefinition::endBuildOfCall() noexcept
{
    endBuild(BuildEnd::kUnboundOfCaller, nullptr);
}

bool WzGsSharedRefDefinition::buildOutlivesCall() const noexcept
{
    std::lock_guard<std::mutex> graph(sdWaitGraphLock());
    return (mtFlags() & kBuildRunning) && m_pBuilderThread == &t_sdWaiter && m_pBuildState;
}

void WzGsSharedRefDefinition::endBuild(BuildEnd which, const WzGsUpdateState* pState) noexcept
{
    WzGsUpdateStatePtr builder;
    WzGsRefPtr<WzGsMtQueue> queue;
    std::vector<WzGsUpdateStatePtr> parked;
    // Let go of outside the locks.
    std::vector<BuildOf> parkedOn;
    {
        WzMutexGuard guard(m_lock);
        {
            std::lock_guard<std::mutex> graph(sdWaitGraphLock());
            if (which != BuildEnd::kAny)
            {
                // Another build may have started since (the state's release
                // comes last, on any thread): only the one asked for ends.
                if (!(mtFlags() & kBuildRunning)) return;
                if (which == BuildEnd::kBoundTo && m_pBuildState != pState) return;
                if (which == BuildEnd::kUnboundOfCaller && m_pBuilderThread == &t_sdWaiter && m_pBuildState)
                {
                    // Bound: it runs on without its builder's call.
                    m_builderCallEnded = true;
                    return;
                }
                if (which == BuildEnd::kUnboundOfCaller && (m_pBuildState || m_pBuilderThread != &t_sdWaiter))
                    return;
            }
            builder = std::move(m_builder);
            queue = std::move(m_waitQueue);
            parked.swap(m_parked);
            m_pBuilderThread = nullptr;
            m_builderCallEnded = false;
            m_pBuildState = nullptr;
            m_handedOut = 0;
            m_nodeWorkers.clear();
            parkedOn.swap(m_parkedOn);
            m_mtFlags.fetch_and(~std::uint32_t(kBuildRunning), std::memory_order_acq_rel);
        }
        m_buildEnded.notify_all();
    }
    if (parked.empty()) return;
    // Outside the definition's lock: the scheduler's locks come first.
    WzGsUpdateRoot* pRoot = builder ? builder->root() : nullptr;
    auto* pMt = pRoot ? dynamic_cast<WzGsMtContextImpl*>(pRoot->mtContext()) : nullptr;
    if (pMt) pMt->handOverStates(std::move(parked));
}

bool WzGsSharedRefDefinition::parkWhileBuilding(WzGsUpdateStatePtr state, WzGsRefPtr<WzGsMtQueue>* pSignalled)
{
    if (!state) return false;
    WzMutexGuard guard(m_lock);
    std::lock_guard<std::mutex> graph(sdWaitGraphLock());
    if (!(mtFlags() & kBuildRunning) || runByCallerLocked()) return false;
    m_parked.push_back(std::move(state));
    if (pSignalled && m_waitQueue && m_waitQueue->hasNewItems()) *pSignalled = m_waitQueue;
    return true;
}

void WzGsSharedRefDefinition::countPendingNode(WzGsUpdateState& pending, const WzGsUpdateState& level)
{
    const auto noLongerPending = [](void* p, WzGsUpdateState&)
    {
        auto* pDefinition = static_cast<WzGsSharedRefDefinition*>(p);
        pDefinition->m_pendingNodes.fetch_sub(1, std::memory_order_acq_rel);
        pDefinition->releaseReference();
    };
    // The chain is no deeper than the drawing's nesting; bounded all the same.
    std::uint32_t budget = 4096;
    for (const WzGsSharedRefChain* p = level.sharedChain(); p && budget > 0; p = p->parent(), --budget)
        if (WzGsSharedRefDefinition* pDefinition = p->definition())
        {
            pending.addReleaseCallback(pDefinition, noLongerPending);
            pDefinition->addReference();
            pDefinition->m_pendingNodes.fetch_add(1, std::memory_order_acq_rel);
        }
}

std::uint32_t WzGsSharedRefDefinition::parkedCount() const
{
    std::lock_guard<std::mutex> graph(sdWaitGraphLock());
    return std::uint32_t(m_parked.size());
}

namespace
{
// Every definition along the level's chain, innermost first (bounded: the
// chain is no deeper than the drawing's nesting).
template <class F> void sdEachOnChain(const WzGsUpdateState& level, F f)
{
    std::uint32_t budget = 4096;
    for (const WzGsSharedRefChain* p = level.sharedChain(); p && budget > 0; p = p->parent(), --budget)
        if (WzGsSharedRefDefinition* pDefinition = p->definition()) f(*pDefinition);
}
}  // namespace

void WzGsSharedRefDefinition::noteNodesHandedOut(const WzGsUpdateState& level, std::uint32_t count)
{
    if (count == 0 || !level.sharedChain()) return;
    std::lock_guard<std::mutex> graph(sdWaitGraphLock());
    sdEachOnChain(level, [count](WzGsSharedRefDefinition& d)
    {
        if (!(d.mtFlags() & kBuildRunning)) return;
        d.m_handedOut += count;
        // Those waiting for the build check again: the nodes may wait in
        // the queue of a thread that waits for them.
        d.m_buildEnded.notify_all();
    });
}

void WzGsSharedRefDefinition::noteNodesDropped(const WzGsUpdateState& level, std::uint32_t count)
{
    if (count == 0 || !level.sharedChain()) return;
    std::lock_guard<std::mutex> graph(sdWaitGraphLock());
    sdEachOnChain(level, [count](WzGsSharedRefDefinition& d)
    {
        if (d.mtFlags() & kBuildRunning) d.m_handedOut -= std::min(d.m_handedOut, count);
    });
}

std::uint32_t WzGsSharedRefDefinition::handedOutCount() const noexcept
{
    std::lock_guard<std::mutex> graph(sdWaitGraphLock());
    return m_handedOut;
}

std::uint32_t WzGsSharedRefDefinition::handedOutWorkers() const noexcept
{
    std::lock_guard<std::mutex> graph(sdWaitGraphLock());
    return std::uint32_t(m_nodeWorkers.size());
}

WzGsSharedRefDefinition::HandedOutNode::HandedOutNode(WzGsUpdateContext& context, const WzGsUpdateState& level)
    : m_context(context)
{
    if (!level.sharedChain()) return;
    {
        std::lock_guard<std::mutex> graph(sdWaitGraphLock());
        sdEachOnChain(level, [this](WzGsSharedRefDefinition& d)
        {
            if (!(d.mtFlags() & kBuildRunning)) return;
            d.m_nodeWorkers.push_back(&t_sdWaiter);
            m_builds.push_back(BuildOf{WzSmartPtr<WzGsSharedRefDefinition>(&d), d.m_buildSerial});
        });
    }
    if (m_builds.empty()) return;
    m_pOuter = t_sdHandedOut;
    t_sdHandedOut = this;
    // The node's drawing records for those contents as the builder's would.
    m_pFrame = new SdRecording{t_sdRecording};
    t_sdRecording = static_cast<SdRecording*>(m_pFrame);
    WzGiBaseVectorizer& gi = context.vectorizer().giVectorizer();
    m_outerDeepest = gi.deepestNesting();
    gi.setDeepestNesting(gi.nestingDepth());
}

WzGsSharedRefDefinition::HandedOutNode::~HandedOutNode()
{
    if (m_builds.empty()) return;
    t_sdHandedOut = m_pOuter;
    auto* pFrame = static_cast<SdRecording*>(m_pFrame);
    t_sdRecording = pFrame->pOuter;
    const bool leftOut = pFrame->leftOut;
    delete pFrame;
    WzGiBaseVectorizer& gi = m_context.vectorizer().giVectorizer();
    const int reached = gi.deepestNesting();
    gi.setDeepestNesting(m_outerDeepest);
    gi.noteNesting(reached);
    // A node given up and parked draws again when it is taken up: nothing
    // of this drawing counts.
    if (!m_kept)
    {
        if (leftOut) m_context.addAwareFlags(kSdAwareModelMatrices);
        for (const BuildOf& b : m_builds)
        {
            WzGsSharedRefDefinition& d = *b.definition;
            WzMutexGuard guard(d.m_lock);
            d.m_nesting.levels = std::max(d.m_nesting.levels, reached - d.m_nestingBase);
            if (reached > WzGiBaseVectorizer::kMaxNesting) d.m_nesting.cut = true;
        }
    }
    std::lock_guard<std::mutex> graph(sdWaitGraphLock());
    for (const BuildOf& b : m_builds)
    {
        WzGsSharedRefDefinition& d = *b.definition;
        if (!(d.mtFlags() & kBuildRunning) || d.m_buildSerial != b.serial) continue;
        const auto it = std::find(d.m_nodeWorkers.begin(), d.m_nodeWorkers.end(), &t_sdWaiter);
        if (it != d.m_nodeWorkers.end()) d.m_nodeWorkers.erase(it);
        if (!m_kept)
        {
            if (d.m_handedOut > 0) --d.m_handedOut;
        }
        else
            d.m_buildEnded.notify_all();
    }
}

bool WzGsSharedRefDefinition::queueForWaiters(WzGsMtQueueItem* pItem)
{
    if (!pItem) return false;
    WzMutexGuard guard(m_lock);
    std::lock_guard<std::mutex> graph(sdWaitGraphLock());
    if (!m_waitQueue) return false;
    m_waitQueue->insertItem(pItem, false);
    return true;
}

bool WzGsSharedRefDefinition::invalidate(WzGsContainerNode* pContainer, WzGsViewImpl* pView, std::uint32_t mask)
{
    if (m_impl) m_impl->invalidate(pContainer, pView, mask);
    if (!pView) return true;
    // The view's index in the model of the content.
    if (WzGsEntityNode* pFirst = firstEntity())
        if (auto* pModel = dynamic_cast<WzGsBaseModel*>(pFirst->model()))
            m_viewWords.setValid(false, pModel->localViewId(pView));
    return true;
}

bool WzGsSharedRefDefinition::destroySubitems()
{
    if (m_impl) m_impl->destroySubitems();
    m_impl = nullptr;
    return false;
}

void WzGsSharedRefDefinition::keepMetafilesForReuse()
{
    if (m_keptForReuse || !m_impl) return;
    m_impl->keepMetafilesForReuse();
    m_keptForReuse = true;
    m_viewWords.clear();
}

void WzGsSharedRefDefinition::releaseReuseMetafiles()
{
    if (!m_keptForReuse) return;
    if (m_impl) m_impl->releaseReuseMetafiles();
    m_keptForReuse = false;
}

void WzGsSharedRefDefinition::pruneReuseMetafiles()
{
    if (m_keptForReuse && m_impl) m_impl->pruneReuseMetafiles();
}

void WzGsSharedRefDefinition::display(WzGsDisplayContext& context, bool highlighted)
{
    if (m_impl) m_impl->display(context, highlighted);
}

bool WzGsSharedRefDefinition::select(WzGsCacheVectorizer& vectorizer, WzGsSelectContext& context, bool testExtents,
                                     std::int32_t mode)
{
    return m_impl && m_impl->select(vectorizer, context, testExtents, mode);
}

bool WzGsSharedRefDefinition::isValidFor(const WzGsBaseModel& model, std::uint32_t viewIndex) const
{
    if (!m_impl || !m_viewWords.isValid(viewIndex)) return false;
    // Lists are kept in device coordinates: a new mapping makes them stale
    // for every reference at once.
    const auto stamp = model.recordingStamp(viewIndex);
    return viewIndex < m_stamps.size() && m_stamps[viewIndex] == stamp;
}

namespace
{
// Unbounded geometry among the content's nodes. A reference's node whose
// contents were handed to the workers of a multithreaded run gets its
// extents only once they have left: what those contents depend on reached
// the content's state through their own states. So do a shared
// reference's, through its definition's view words, whenever its node was
// updated by a worker of a list handed out (handedOut).
bool sdHoldsUnbounded(const WzGsReferenceImpl& impl, bool handedOut)
{
    std::uint32_t budget = impl.entityCount();
    for (const WzGsEntityNode* p = impl.firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget)
    {
        if (p->flags() & WzGsEntityNode::kExtentsOutOfRange) return true;
        if ((p->flags() & WzGsEntityNode::kExtentsValid) || p->isEmpty()) continue;
        const auto* pReference = p->isReference() ? dynamic_cast<const WzGsBlockReferenceNode*>(p) : nullptr;
        if (!pReference) return true;
        const WzGsBlockReferenceNodeImpl* pImpl = pReference->impl();
        if (handedOut && pImpl && pImpl->isSharedReference()) continue;
        if (!pReference->contentsStillComing()) return true;
    }
    return false;
}

WzGsBlockNode* sdBlockNodeOf(WzGiDrawable* pBlock, WzGsBaseModel& model)
{
    WzGsNode* pNode = pBlock ? WzGsNode::ofDrawable(pBlock, &model) : nullptr;
    return pNode && pNode->nodeType() == WzGsNode::kBlockNode ? static_cast<WzGsBlockNode*>(pNode) : nullptr;
}
}  // namespace

void WzGsSharedRefDefinition::update(WzGsUpdateContext& context, WzGsBaseModel& model, WzGiDrawable* pBlock)
{
    if (!m_impl) return;
    const std::uint32_t viewIndex = context.view() ? context.view()->viewportIndexFor(&model) : 0;
    m_viewWords.setValid(false, viewIndex);
    // The state the content records under, a child of the shared
    // reference's (on its chain node).
    WzGsChildStateScope scope(context, nullptr, sdBlockNodeOf(pBlock, model), &definitionFinaliser);
    // A build this thread runs lasts while the state does.
    endBuildWithState(scope.state());
    SdRecordingScope recording;
    WzGeExtents3d extents;
    std::int32_t lineweight = 0;
    std::uint32_t aware = 0;
    WzGsCacheVectorizer& vect = context.vectorizer();
    // The deepest level the content's own drawing reaches, measured apart
    // from what the enclosing drawing reached before, which keeps the more.
    WzGiBaseVectorizer& gi = vect.giVectorizer();
    const int base = gi.nestingDepth();
    const int outerDeepest = gi.deepestNesting();
    gi.setDeepestNesting(base);
    struct DeepestBack
    {
        WzGiBaseVectorizer& gi;
        int outer;
        ~DeepestBack() { gi.noteNesting(outer); }
    } deepestBack{gi, outerDeepest};
    {
        // Nodes handed out to workers add what their drawing reaches.
        WzMutexGuard guard(m_lock);
        m_nesting = Nesting();
        m_nestingBase = base;
    }
    m_impl->update(context, model, pBlock, extents, lineweight, aware);
    const bool handedOut = m_impl->lastUpdateHandedOut();
    {
        WzMutexGuard guard(m_lock);
        m_nesting.levels = std::max(m_nesting.levels, gi.deepestNesting() - base);
        if (gi.deepestNesting() > WzGiBaseVectorizer::kMaxNesting) m_nesting.cut = true;
    }
    if (vect.passAborted())
    {
        scope.state().setShareable(false);
        return;
    }
    // What every recording depends on goes with the content, so that an
    // invalidation of the view's mapping reaches the definition.
    aware |= vect.recordingDependencies();
    // A block inserting itself, directly or through others, was cut off
    // where it met itself again: drawn elsewhere it is cut off elsewhere.
    if (recording.referenceLeftOut()) aware |= kSdAwareModelMatrices;
    // Unbounded geometry (rays, construction lines) is recorded cut to the
    // view where it stands: recorded in the block's space it would be cut
    // for another place. The content then depends on its transform.
    // Nodes handed out are not updated yet: read when the content's state
    // goes (definitionFinaliser).
    if (!handedOut && sdHoldsUnbounded(*m_impl, false)) aware |= kSdAwareModelMatrices;
    // The results go to the state through the context (flushed when the
    // shared reference's state is current again).
    context.addAwareFlags(aware);
    context.addResults(extents, std::uint32_t(std::max(lineweight, 0)));
}

void WzGsSharedRefDefinition::definitionFinaliser(void* pBlockNodeArgument, WzGsUpdateState& state)
{
    const WzGsSharedRefChain* pChain = state.sharedChain();
    WzGsSharedRefDefinition* pDefinition = pChain ? pChain->definition() : nullptr;
    if (!pDefinition) return;
    // Last, on every way out: a build running under the state ends, and
    // those waiting for it read what the state left.
    struct EndBuild
    {
        WzGsSharedRefDefinition& definition;
        const WzGsUpdateState& state;
        ~EndBuild() { definition.endBuild(BuildEnd::kBoundTo, &state); }
    } ending{*pDefinition, state};
    auto* pBlockNode = static_cast<WzGsBlockNode*>(pBlockNodeArgument);
    if (!state.isShareable())
    {
        state.passLossToParent();
        if (!pChain->root()->isMarked() || !pBlockNode) return;
        {
            // Taken out (and so marked discarded for whoever holds it)
            // before a disabled sharing lets go of the whole map.
            WzMutexGuard guard(pBlockNode->definitionsLock());
            pBlockNode->removeDefinition(pDefinition);
        }
        if (state.awareFlags() & kSdAwareModelMatrices) pBlockNode->setSharingDisabled(true);
        return;
    }
    auto* pModel = pBlockNode ? dynamic_cast<WzGsBaseModel*>(pBlockNode->model()) : nullptr;
    WzGsUpdateRoot* pRoot = state.root();
    if (!pModel || !pRoot) return;
    const std::uint32_t viewIndex = pRoot->view() ? pRoot->view()->viewportIndexFor(pModel) : 0;
    const WzGeExtents3d& extents = state.extents();
    pDefinition->setExtents(extents.isValidExtents() ? extents : WzGeExtents3d(), state.maxLineweightIndex());
    std::uint32_t aware = state.awareFlags();
    // The nodes were handed out: updated by now, whoever updated them.
    if (const WzGsReferenceImpl* pImpl = pDefinition->m_impl.get();
        pImpl && pImpl->lastUpdateHandedOut() && sdHoldsUnbounded(*pImpl, true))
        aware |= kSdAwareModelMatrices;
    pDefinition->m_viewWords.setAwareFlags(viewIndex, aware);
    pDefinition->m_viewWords.setValid(true, viewIndex);
    if (pDefinition->m_stamps.size() <= viewIndex) pDefinition->m_stamps.resize(std::size_t(viewIndex) + 1);
    pDefinition->m_stamps[viewIndex] = pModel->recordingStamp(viewIndex);
}

void WzGsSharedRefDefinition::playAll(WzGsCacheVectorizer& vectorizer, std::int32_t displayType)
{
    if (m_impl) m_impl->playAll(vectorizer, displayType);
}
