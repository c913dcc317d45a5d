#include "graphics/gs/mt/WzGsMtContextImpl.h"

#include <new>

#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/mt/WzGsMtServices.h"
#include "graphics/gs/mt/WzGsWorldDrawContListMT.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizeView.h"
#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzMutex.h"

namespace
{
// A parked state let go of before a worker took it up (an aborted run
// drops it): its node was never updated, and the nested level it holds,
// lacking it, is not whole.
void mtParkedLossToParent(void*, WzGsUpdateState& parked)
{
    WzGsUpdateState* pParent = parked.parent();
    if (!parked.isShareable() && pParent && pParent->depth() > 0) pParent->setShareable(false);
}
}  // namespace

WzGsRefPtr<WzGsMtContextImpl> WzGsMtContextImpl::create(WzGsUpdateContext& context, WzGsContainerNode& container)
{
    auto p = WzGsRefPtr<WzGsMtContextImpl>::adopt(new WzGsMtContextImpl(context, container));
    if (!p->prepare()) return WzGsRefPtr<WzGsMtContextImpl>();
    return p;
}

WzGsMtContextImpl::WzGsMtContextImpl(WzGsUpdateContext& context, WzGsContainerNode& container)
    : m_context(context),
      m_container(container),
      m_inherited((context.flags() & WzGsUpdateContext::kSkipStatic) != 0)
{
}

WzGsMtContextImpl::~WzGsMtContextImpl()
{
    finishRun();
    setWorkerCount(0);
    clearThreadMap();
}

WzGsCacheVectorizer& WzGsMtContextImpl::workerVectorizer(std::uint32_t index) const
{
    if (index >= m_workers.size()) throw WzError_InvalidIndex();
    return *m_workers[index].pVectorizer;
}

bool WzGsMtContextImpl::prepare()
{
    WzGsViewImpl* pView = m_context.view();
    WzGsBaseVectorizeDevice* pDevice = pView ? pView->device() : nullptr;
    m_pView = dynamic_cast<WzGsBaseVectorizeView*>(pView);
    if (!pDevice || !m_pView) return false;
    m_viewport = m_container.viewportIndexFor(pView, false);
    m_pRecord = m_container.getVpData(m_viewport, true);
    WzGsContainerNode::VpData* r = m_pRecord;
    if (r && r->spatialIndex)
    {
        m_pListOrderIndex = WzRxObjectImpl<WzGsMtListOrderIndex>::createObject(*r->spatialIndex);
        m_pSpatialIndex = m_pListOrderIndex.get();
    }
    if (!r || ((r->flags & WzGsContainerNode::VpData::kValid) && r->entityCount == 0)) return false;
    WzGsMtServices* pServices = mtServicesOf(*pDevice);
    if (!pServices || !pServices->threadPool) return false;
    std::uint32_t n = pView->vectorizerCount();
    if (n <= 1) return false;
    m_processed.store(0, std::memory_order_release);
    mtClampThreadCount(*pDevice, n);
    if (n <= 1) return false;
    const std::uint32_t d = setWorkerCount(n);
    if (d <= 1) return false;
    pDevice->setMtThreadCount(d);
    m_pScheduler = std::make_unique<WzGsMtScheduler>(*pServices->threadPool, d);
    std::uint32_t e = 1;
    if (r->flags & WzGsContainerNode::VpData::kValid)
    {
        bool serialQueued = false;
        if (r->nonEntityCount > 0)
            serialQueued = m_pScheduler->queueSingleThreadNodes(&m_context.root().rootState(), r->firstEntity);
        std::vector<WzGsMtQueuePtr> queues = m_pScheduler->workerQueues();
        e = mtDistributeList(queues, m_context.currentState(), r->firstEntity, r->entityCount, r->nonEntityCount,
                             serialQueued);
        if (e < d && !m_pScheduler->queueOf(e).isEmpty()) ++e;
        if (e == 0) e = 1;
    }
    m_firstIdle = e;
    m_pScheduler->startIdleFrom(e);
    return true;
}

std::uint32_t WzGsMtContextImpl::setWorkerCount(std::uint32_t n)
{
    for (std::size_t j = m_workers.size(); j-- > std::max<std::size_t>(n, 1);)
    {
        Worker& k = m_workers[j];
        if (k.pBorrowed && m_pView)
        {
            k.pBorrowed->setVectorizerId(0);
            m_pView->releaseVectorizer(k.pBorrowed);
        }
        m_workers.pop_back();
    }
    if (n == 0)
    {
        m_workers.clear();
        return 0;
    }
    if (m_workers.empty()) m_workers.push_back(Worker{&m_context.vectorizer(), nullptr, nullptr, {}, nullptr});
    while (m_workers.size() < n)
    {
        WzGsBaseVectorizer* p = nullptr;
        try
        {
            p = m_pView->obtainVectorizer(false);
        }
        catch (const std::bad_alloc&)
        {
            throw;
        }
        catch (...)
        {
            // A view that cannot lend another vectorizer serves fewer workers.
            p = nullptr;
        }
        if (!p) break;
        if (static_cast<WzGsCacheVectorizer*>(p) == m_workers.front().pVectorizer || p->passRunning())
        {
            m_pView->releaseVectorizer(p);
            break;
        }
        p->setVectorizerId(std::int32_t(m_workers.size()));
        m_workers.push_back(Worker{p, p, nullptr, {}, nullptr});
    }
    return std::uint32_t(m_workers.size());
}

bool WzGsMtContextImpl::run()
{
    WzGsMtServices* pServices = mtServicesOf(*m_context.view()->device());
    if (!pServices || !pServices->threadPool) return false;
    // The drawing's objects are opened by several workers at once: the
    // database shares its read opens and locks its objects for the run.
    WzGsBaseModel* pModel = m_container.baseModel();
    const WzGiContext* pGiContext = m_context.view()->userGiContext();
    WzDbDatabase* pDb = pGiContext ? pGiContext->database() : nullptr;
    if (pModel && pDb && !(pModel->helper().flags() & WzGsModelHelper::kDatabaseMultithreaded))
    {
        pModel->helper().setDatabaseMultithreaded(true, pDb, threadCount());
        m_pMultithreadedDb = pDb;
    }
    m_pRun = std::make_unique<WzGsMtThreadRun>(*pServices->threadPool);
    m_pRun->startThreads(threadCount());
    resetThreadMap(m_pRun->threadIds());
    m_context.root().setMtContext(this);
    m_registered = true;
    m_pRun->dispatch(&WzGsMtContextImpl::workerBody, this);
    finishRun();
    // A list cut short by an abort is not the container's: as on one
    // thread, the next update lists it again instead of updating only the
    // part listed.
    if (m_listingAborted) m_container.invalidate(nullptr, nullptr, 0);

    WzGsContainerNode::VpData* r = record();
    const std::uint32_t listed = r ? r->entityCount : 0;
    const std::uint32_t done = processed();
    mtReportIncompleteUpdate(*m_workers.front().pVectorizer, listed, done);
    return listed == done && !m_context.vectorizer().passAborted();
}

void WzGsMtContextImpl::finishRun() noexcept
{
    if (m_registered)
    {
        if (m_context.root().mtContext() == this) m_context.root().setMtContext(nullptr);
        m_registered = false;
    }
    if (m_pRun) m_pRun->finish();
    // The workers have left: what they took out of lists goes now.
    if (!m_workers.empty()) destroyRetiredNodes(*m_workers.front().pVectorizer);
    runDeferred();
    if (m_pListOrderIndex && m_pRecord)
    {
        try
        {
            m_pListOrderIndex->flushInListOrder(m_pRecord->firstEntity, m_pRecord->entityCount, m_viewport);
        }
        catch (...)
        {
            // Out of memory, as a worker's own insertion could have met:
            // the run's other clean-up still happens.
        }
    }
    if (m_pMultithreadedDb)
    {
        if (WzGsBaseModel* pModel = m_container.baseModel())
            pModel->helper().setDatabaseMultithreaded(false, m_pMultithreadedDb, 0);
        m_pMultithreadedDb = nullptr;
    }
}

void WzGsMtContextImpl::workerBody(void* pData, std::uint32_t index)
{
    auto* pSelf = static_cast<WzGsMtContextImpl*>(pData);
    try
    {
        pSelf->runWorker(index);
    }
    catch (...)
    {
        // The others stop too; what is left unlisted or not updated shows
        // in the completion check.
        pSelf->m_pScheduler->abandon();
        pSelf->m_pScheduler->workerLeft(index);
        throw;
    }
    pSelf->m_pScheduler->workerLeft(index);
}

void WzGsMtContextImpl::buildList()
{
    WzGsContainerNode::VpData* r = record();
    const WzGiDrawablePtr pDrawable = m_container.underlyingDrawable();
    WzGiBaseVectorizer& gi = m_workers.front().pVectorizer->giVectorizer();
    {
        WzStaticRxObject<WzGsWorldDrawContListMT> draw(gi, m_container, m_context.view(), *m_pScheduler,
                                                       &m_context.root().rootState(), *r);
        if (pDrawable) pDrawable->worldDraw(&draw);
        m_container.setVpValid(m_viewport, true);
        m_listingAborted = gi.regenAbort();
        draw.finish();
    }
}

void WzGsMtContextImpl::runWorker(std::uint32_t index)
{
    if (index >= m_workers.size()) throw WzError_InvalidIndex();
    Worker& k = m_workers[index];
    WzGsContainerNode::VpData* r = record();
    if (index == 0 && !(r->flags & WzGsContainerNode::VpData::kValid)) buildList();
    // A worker dealt nothing waits for its first work before its vectorizer
    // is prepared: one the run never reaches leaves with it untouched.
    if (index > 0 && index >= m_firstIdle && !m_pScheduler->waitForWork(index)) return;
    // A lent vectorizer draws the container's nodes as the caller's does.
    struct PassScope
    {
        WzGsBaseVectorizer* p;
        PassScope(WzGsBaseVectorizer* pV, WzGsContainerNode& container) : p(pV)
        {
            if (!p) return;
            p->beginViewPass();
            try
            {
                p->beginWorkerUpdate(container.baseModel(), container.isPersistent());
            }
            catch (...)
            {
                p->endViewPass();
                throw;
            }
        }
        ~PassScope()
        {
            if (!p) return;
            p->endWorkerUpdate();
            p->endViewPass();
        }
    } pass(k.pBorrowed, m_container);
    WzGsUpdateContext context(*k.pVectorizer, m_context.root(), *this);
    if (m_inherited) context.setFlags(WzGsUpdateContext::kSkipStatic, true);
    k.pContext = &context;
    struct Forget
    {
        Worker& k;
        ~Forget() { k.pContext = nullptr; }
    } forget{k};
    m_pScheduler->work(index, &WzGsMtContextImpl::processUnit, this, &WzGsMtContextImpl::leaveUnitState);
    // Out of a nested level the worker still stands in: the lent
    // vectorizer ends its pass with nothing of it pushed.
    enterUnitState(k, context, &m_context.root().rootState());
    if (WzGsUpdateState* pState = context.currentState()) context.flushInto(*pState);
}

void WzGsMtContextImpl::enterUnitState(Worker& k, WzGsUpdateContext& context, WzGsUpdateState* pState)
{
    WzGsUpdateState* pCurrent = context.currentState();
    if (!pState || pState == pCurrent) return;
    const bool wasNested = pCurrent && pCurrent->depth() > 0;
    if (!wasNested && pState->depth() == 0)
    {
        context.setCurrentState(pState, false);
        return;
    }
    WzGsCacheVectorizer& vect = *k.pVectorizer;
    WzGiDrawableDesc*& head = vect.drawableDescHead();
    if (!wasNested) k.pTopHead = head;
    // The transforms are unwound under the path they were replayed with.
    context.switchTo(pState);
    k.path.clear();
    if (pState->depth() == 0)
    {
        head = k.pTopHead;
        return;
    }
    // Innermost first, as the levels link their descriptors; a level that
    // names no drawable (one made for a unit of work) adds nothing.
    std::uint32_t budget = pState->depth();
    for (const WzGiDrawableDesc* p = &pState->descriptor(); p && budget > 0; p = p->m_pParent, --budget)
        if (!p->m_id.isNull() || p->m_pDrawable) k.path.push_back(*p);
    for (std::size_t i = 0; i < k.path.size(); ++i)
    {
        k.path[i].m_pParent = i + 1 < k.path.size() ? &k.path[i + 1] : k.pTopHead;
        k.path[i].m_selectionState = 0;
    }
    head = k.path.empty() ? k.pTopHead : &k.path.front();
}

void WzGsMtContextImpl::processUnit(void* pData, std::uint32_t worker, WzGsMtScheduler::Unit& unit)
{
    auto* pSelf = static_cast<WzGsMtContextImpl*>(pData);
    WzGsUpdateContext& context = *pSelf->m_workers[worker].pContext;
    WzGsUpdateStatePtr state = std::move(unit.state);
    WzGsUpdateState* pState = state ? state.get() : &pSelf->m_context.root().rootState();
    Worker& k = pSelf->m_workers[worker];
    pSelf->enterUnitState(k, context, pState);
    if (context.vectorizer().passAborted())
    {
        const std::uint32_t dropped = pSelf->m_pScheduler->queueOf(worker).dropStateItem(pState);
        WzGsSharedRefDefinition::noteNodesDropped(*pState, dropped + (unit.pNode ? 1u : 0u));
    }
    else if (unit.pNode)
    {
        if (!pSelf->parkWhileBuilt(context, *pState, *unit.pNode))
            pSelf->updateNodeOfState(context, *pState, *unit.pNode, true);
    }
    else if (unit.stateOnly)
    {
        pState->setShareable(true);
        const auto& hook = pState->retryHook();
        if (hook.second) hook.second(hook.first, *pState);
    }
    state.reset();
    WzGsUpdateState* pCurrent = context.currentState();
    if (pCurrent && pCurrent->refCount() == 1 && pCurrent->parent()) pSelf->enterUnitState(k, context, pCurrent->parent());
}

void WzGsMtContextImpl::leaveUnitState(void* pData, std::uint32_t worker)
{
    auto* pSelf = static_cast<WzGsMtContextImpl*>(pData);
    Worker& k = pSelf->m_workers[worker];
    if (k.pContext) pSelf->enterUnitState(k, *k.pContext, &pSelf->m_context.root().rootState());
}

std::uint32_t WzGsMtContextImpl::workerOf(const WzGsUpdateContext& context) const
{
    for (std::size_t i = 0; i < m_workers.size(); ++i)
        if (m_workers[i].pVectorizer == &context.vectorizer()) return std::uint32_t(i);
    throw WzError_InvalidIndex();
}

WzGsMtScheduler& WzGsMtContextImpl::scheduler() const
{
    if (!m_pScheduler) throw WzError(eNotInitializedYet);
    return *m_pScheduler;
}

void WzGsMtContextImpl::updateNodeOfState(WzGsUpdateContext& context, WzGsUpdateState& state, WzGsEntityNode& node,
                                          bool mayPark)
{
    // A node of the container's list reports its own failure where it is
    // updated. On one thread a node of a block's list failing outside its
    // drawable's drawing ends the block's drawing, whose draw reports it
    // against the block: here the level's first failure is reported so, the
    // others go unreported, and the level's list keeps no node from the
    // first failed one on (its owner cuts it when the level ends).
    if (state.depth() == 0)
    {
        updateNodeInState(context, state, node, mayPark);
        return;
    }
    try
    {
        updateNodeInState(context, state, node, mayPark);
    }
    catch (const WzGsDrawCancelException&)
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (...)
    {
        if (state.noteFailedNode(&node)) context.vectorizer().reportHandledFailure(state.descriptor().m_id);
    }
}

void WzGsMtContextImpl::updateNodeInState(WzGsUpdateContext& context, WzGsUpdateState& state, WzGsEntityNode& node,
                                          bool mayPark)
{
    // A node met deeper in a drawing is drawn at the nesting it was met at,
    // so that it is cut where the drawing that met it would cut it.
    struct Nesting
    {
        WzGiBaseVectorizer& gi;
        const int saved;
        Nesting(WzGiBaseVectorizer& v, int at) : gi(v), saved(v.nestingDepth())
        {
            if (at >= 0) gi.setNestingDepth(at);
        }
        ~Nesting() { gi.setNestingDepth(saved); }
    } nesting{context.vectorizer().giVectorizer(), state.drawNesting()};
    // A node of a shared content's list: the builds recording it wait on
    // this thread meanwhile.
    WzGsSharedRefDefinition::HandedOutNode handedOut(context, state);
    const bool top = state.depth() == 0;
    WzGsContainerNode* const pContainer = top ? &m_container : nullptr;
    WzSiSpatialIndex* const pIndex = top ? m_pSpatialIndex : state.spatialIndex();
    if (mayPark)
    {
        // What came before stays whatever becomes of this node's update.
        context.flushInto(state);
        WzSmartPtr<WzGsSharedRefDefinition> on;
        {
            // The recordings a give-up ends not shareable take the node's
            // level with them: held back, as the retry records them again.
            WzGsUpdateState::HeldLoss held(state);
            WzGsSharedRefDefinition::UnitParking parking(context.vectorizer());
            context.updateChild(node, pContainer, pIndex);
            on = parking.parkedOn();
            if (on) held.drop();
        }
        if (!on)
        {
            if (top) m_processed.fetch_add(1, std::memory_order_acq_rel);
            return;
        }
        // Given up: what it gathered is dropped (the states below it ended
        // not shareable and handed nothing on), and the node is updated
        // whole when the build ends, its state held by the parked one until
        // then; counted then.
        context.dropResults();
        if (parkOn(context, state, node, *on))
        {
            handedOut.keepHandedOut();
            if (auto* pModel = dynamic_cast<WzGsBaseModel*>(node.model())) ++pModel->givenUpCount;
            return;
        }
        // The build ended meanwhile: updated now, waiting where it must.
    }
    context.updateChild(node, pContainer, pIndex);
    if (top) m_processed.fetch_add(1, std::memory_order_acq_rel);
}

bool WzGsMtContextImpl::parkWhileBuilt(WzGsUpdateContext& context, WzGsUpdateState& state, WzGsEntityNode& node)
{
    // Only a node of the container's list: its results go to the pass's
    // root state, which outlives every worker, whenever it is updated.
    if (state.depth() != 0 || !node.isReference()) return false;
    const auto* pReference = dynamic_cast<const WzGsBlockReferenceNode*>(&node);
    if (!pReference || pReference->isMInsert()) return false;
    const WzGsBlockReferenceNodeImpl* pImpl = pReference->impl();
    if (!pImpl || !pImpl->isSharedReference()) return false;
    auto* pShared = static_cast<WzGsSharedReferenceImpl*>(pReference->impl());
    WzGsSharedRefDefinition* pDefinition = pShared->definition();
    if (!pDefinition || !(pDefinition->mtFlags() & WzGsSharedRefDefinition::kBuildRunning)) return false;
    return parkOn(context, state, node, *pDefinition);
}

bool WzGsMtContextImpl::parkOn(WzGsUpdateContext& context, WzGsUpdateState& state, WzGsEntityNode& node,
                               WzGsSharedRefDefinition& definition)
{
    // On the reference's node of the shared-reference chain, when it draws
    // shared contents: the states parked for one definition are queued
    // together when its build ends.
    WzGsSharedReferenceImpl* pShared = nullptr;
    if (const auto* pReference = node.isReference() ? dynamic_cast<const WzGsBlockReferenceNode*>(&node) : nullptr)
        if (WzGsBlockReferenceNodeImpl* pImpl = pReference->impl(); pImpl && pImpl->isSharedReference())
            pShared = static_cast<WzGsSharedReferenceImpl*>(pImpl);
    context.setCurrentState(&state, false);
    auto parked = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context, pShared));
    parked->setRetryHook(&node, &WzGsMtContextImpl::retryParked);
    // Nothing is kept of it until a worker takes it up again; dropped
    // before that, it takes its level with it.
    parked->setShareable(false);
    parked->addReleaseCallback(nullptr, &mtParkedLossToParent);
    // The node is still to come into the lists its level records, whenever
    // the builds of them end.
    WzGsSharedRefDefinition::countPendingNode(*parked, state);
    // The build may have ended meanwhile: then the node is updated now.
    WzGsRefPtr<WzGsMtQueue> signalled;
    if (!definition.parkWhileBuilding(parked, &signalled))
    {
        // Not parked after all: the node is updated now, its level whole.
        parked->setShareable(true);
        return false;
    }
    if (auto* pModel = dynamic_cast<WzGsBaseModel*>(node.model())) ++pModel->parkedCount;
    // Work the build handed to those waiting for it is this worker's next.
    if (signalled) shareQueue(context, *signalled);
    return true;
}

void WzGsMtContextImpl::retryParked(void* pNode, WzGsUpdateState& parked)
{
    WzGsUpdateRoot* pRoot = parked.root();
    auto* pSelf = pRoot ? dynamic_cast<WzGsMtContextImpl*>(pRoot->mtContext()) : nullptr;
    WzGsUpdateContext* pContext = pSelf ? pSelf->contextOfThread(currentThreadId()) : nullptr;
    WzGsUpdateState* pState = parked.parent();
    if (!pContext || !pState) throw WzError_InvalidIndex();
    auto& node = *static_cast<WzGsEntityNode*>(pNode);
    // Taken as the node's own unit: it may wait again for a later build,
    // parked when it draws that definition itself. Inside it, references
    // wait (with the check for builders waiting on each other), so that
    // workers meeting each other's builds cannot give a node up for ever.
    pSelf->enterUnitState(pSelf->m_workers[pSelf->workerOf(*pContext)], *pContext, pState);
    if (!pSelf->parkWhileBuilt(*pContext, *pState, node)) pSelf->updateNodeOfState(*pContext, *pState, node, false);
}

void WzGsMtContextImpl::handOverStates(std::vector<WzGsUpdateStatePtr> states) noexcept
{
    if (states.empty() || !m_pScheduler) return;
    try
    {
        if (contextOfThread(currentThreadId()))
        {
            queueStates(std::move(states));
            return;
        }
        const WzGsMtQueueItemPtr item(WzGsMtQueueStates::create(std::move(states), false).get());
        m_pScheduler->bottomQueue().insertItem(item.get(), false);
        m_pScheduler->wakeIdleWithWork();
    }
    catch (...)
    {
        // No memory for the items: the nodes stay not updated, which the
        // run's completion check reports.
    }
}

void WzGsMtContextImpl::queueStates(std::vector<WzGsUpdateStatePtr> states)
{
    const WzGsUpdateContext* pContext = contextOfThread(currentThreadId());
    if (!pContext) throw WzError_InvalidIndex();
    scheduler().queueStates(workerOf(*pContext), std::move(states));
}

void WzGsMtContextImpl::queueItem(WzGsUpdateContext& context, WzGsMtQueueItem* pItem)
{
    scheduler().queueItem(workerOf(context), pItem);
}

void WzGsMtContextImpl::queueNodes(WzGsUpdateContext& context, WzGsEntityNode* pFirst, std::int64_t count)
{
    scheduler().queueNodes(workerOf(context), context.currentState(), pFirst, count);
}

void WzGsMtContextImpl::drainStateNodes(WzGsUpdateContext& context)
{
    const std::uint32_t w = workerOf(context);
    WzGsUpdateState* pState = context.currentState();
    if (!pState) return;
    WzGsMtQueue& queue = scheduler().queueOf(w);
    while (WzGsEntityNode* pNode = queue.nextNodeOfState(pState))
    {
        context.setCurrentState(pState, false);
        if (context.vectorizer().passAborted())
        {
            // The rest of the state's leading item is dropped: nothing more
            // of it is handed out.
            WzGsSharedRefDefinition::noteNodesDropped(*pState, queue.dropStateItem(pState) + 1);
            break;
        }
        updateNodeOfState(context, *pState, *pNode, false);
    }
}

bool WzGsMtContextImpl::shareQueue(WzGsUpdateContext& context, WzGsMtQueue& queue)
{
    return scheduler().shareQueue(workerOf(context), queue);
}

void WzGsMtContextImpl::pushSharedQueue(WzGsMtQueue* pQueue)
{
    scheduler().pushSharedQueue(pQueue);
}

void WzGsMtContextImpl::removeSharedQueue(WzGsMtQueue* pQueue)
{
    scheduler().removeSharedQueue(pQueue);
}

bool WzGsMtContextImpl::queueSingleThreadNodes(WzGsUpdateState* pState, WzGsEntityNode* pFirst)
{
    return scheduler().queueSingleThreadNodes(pState, pFirst);
}
