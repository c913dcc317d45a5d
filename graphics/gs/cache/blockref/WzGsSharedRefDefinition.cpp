#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"

#include <algorithm>
#include <mutex>

#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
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

bool WzGsSharedRefDefinition::builderWaitsOnCallerLocked() const noexcept
{
    // Each worker waits for one build at a time, so the chain is no longer
    // than the workers are many; the walk is bounded all the same.
    std::uint32_t budget = 4096;
    for (const WzGsSharedRefDefinition* p = this; p && budget > 0; --budget)
    {
        const WzGsSdWaiter* pBuilder = p->m_pBuilderThread;
        if (!pBuilder) return false;
        if (pBuilder == &t_sdWaiter) return true;
        p = pBuilder->pWaitingOn;
    }
    return budget == 0;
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
            m_builder = WzGsUpdateStatePtr(context.currentState());
            m_waitQueue = WzGsMtQueue::create();
            m_pBuilderThread = &t_sdWaiter;
            return MtCheck::kBuild;
        }
        // A node that may be given up is: whatever this thread builds for it
        // ends with it, so no wait (and no cycle of waits) comes of it. Not
        // for the thread's own build: the node would wait for itself.
        if (UnitParking* pParking = t_sdUnitParking;
            pParking && &pParking->m_vectorizer == &context.vectorizer() && m_pBuilderThread != &t_sdWaiter)
        {
            if (!pParking->m_on) pParking->m_on = WzSmartPtr<WzGsSharedRefDefinition>(this);
            pParking->m_vectorizer.setUnitGivenUp(true);
            return MtCheck::kParked;
        }
        if (builderWaitsOnCallerLocked()) return MtCheck::kCycle;
        // Waiting: the workers this one waits for see it, so that none of
        // them waits on it in turn.
        t_sdWaiter.pWaitingOn = this;
        ++m_waiting;
        guard.leaveIfEntered();
        m_buildEnded.wait(graph, [this] { return !(mtFlags() & kBuildRunning); });
        --m_waiting;
        t_sdWaiter.pWaitingOn = nullptr;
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
                if (which == BuildEnd::kUnboundOfCaller && (m_pBuildState || m_pBuilderThread != &t_sdWaiter))
                    return;
            }
            builder = std::move(m_builder);
            queue = std::move(m_waitQueue);
            parked.swap(m_parked);
            m_pBuilderThread = nullptr;
            m_pBuildState = nullptr;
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
    if (!(mtFlags() & kBuildRunning) || m_pBuilderThread == &t_sdWaiter) return false;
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
    m_impl->update(context, model, pBlock, extents, lineweight, aware);
    {
        WzMutexGuard guard(m_lock);
        m_nesting.levels = gi.deepestNesting() - base;
        m_nesting.cut = gi.deepestNesting() > WzGiBaseVectorizer::kMaxNesting;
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
    std::uint32_t budget = m_impl->entityCount();
    for (const WzGsEntityNode* p = m_impl->firstEntity(); p && budget > 0; p = p->nextEntity(0), --budget)
        if ((p->flags() & WzGsEntityNode::kExtentsOutOfRange) ||
            (!(p->flags() & WzGsEntityNode::kExtentsValid) && !p->isEmpty()))
        {
            aware |= kSdAwareModelMatrices;
            break;
        }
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
    pDefinition->m_viewWords.setAwareFlags(viewIndex, state.awareFlags());
    pDefinition->m_viewWords.setValid(true, viewIndex);
    if (pDefinition->m_stamps.size() <= viewIndex) pDefinition->m_stamps.resize(std::size_t(viewIndex) + 1);
    pDefinition->m_stamps[viewIndex] = pModel->recordingStamp(viewIndex);
}

void WzGsSharedRefDefinition::playAll(WzGsCacheVectorizer& vectorizer, std::int32_t displayType)
{
    if (m_impl) m_impl->playAll(vectorizer, displayType);
}
