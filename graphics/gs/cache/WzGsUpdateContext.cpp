/*
 * Runs the bookkeeping of an update pass: a root record counts the viewports in use and owns the
 * root state, and a context keeps the vectorizer matched to whichever state is current. Results
 * gather in the context and are merged into the current state before another replaces it.
 * Transform and clip logs stored in the states let the context climb out of one branch and descend
 * into another. In a multithreaded run each worker has its own context, found through the thread
 * map, and takes the section from the caller's context, which must therefore be set up first.
 */
#include "graphics/gs/cache/WzGsUpdateContext.h"

#include <algorithm>
#include <exception>
#include <new>

#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "graphics/gs/WzGsFlags.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/mt/WzGsMtContext.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzMutex.h"

namespace
{
bool severalThreadsForContext() noexcept { return globalThreadCounter().count() > 1; }

// The cast is unchecked: a node's model must be null or a WzGsBaseModel. Null stays null, and
// callers test for it.
WzGsBaseModel* baseModelOf(const WzGsNode& node) { return static_cast<WzGsBaseModel*>(node.model()); }
}  // namespace

// --- viewports in use ------------------------------------------------------------------------

std::int32_t WzGsViewportsInUse::lastIndex() const
{
    // The result is cached until add or release resets it to -1. Entries {1, 0, 2, 0} give 2; with
    // no entry in use the answer stays -1.
    if (lastUsed < 0)
        for (std::size_t i = entries.size(); i-- > 0;)
            if (entries[i] != 0)
            {
                lastUsed = static_cast<std::int32_t>(i);
                break;
            }
    return lastUsed;
}

void WzGsViewportsInUse::add(std::uint32_t index)
{
    if (index >= entries.size()) entries.resize(std::size_t(index) + 1, 0);
    // count holds distinct indices, not uses. Adding 3 twice to an empty table leaves four
    // entries, entries[3] at 2 and count at 1.
    if (entries[index]++ == 0) ++count;
    lastUsed = -1;
}

void WzGsViewportsInUse::release(std::uint32_t index)
{
    if (index >= entries.size() || entries[index] == 0) return;
    // count drops only when an index loses its last use, and the table is emptied when no index is
    // left.
    if (--entries[index] == 0 && count > 0 && --count == 0) entries.clear();
    lastUsed = -1;
}

std::uint32_t WzGsViewportsInUse::numberInUse() const
{
    std::uint32_t n = 0;
    for (const std::uint32_t e : entries)
        if (e != 0) ++n;
    return n;
}

// --- root record -------------------------------------------------------------------------------

WzGsUpdateRoot::WzGsUpdateRoot(WzGsViewImpl* pView, WzGsNode* pContainer)
    : m_pViewportsInUse(&m_ownViewportsInUse), m_pView(pView), m_pContainer(pContainer)
{
    WzGsBaseModel* pModel = pContainer ? baseModelOf(*pContainer) : nullptr;
    if (pContainer && pContainer->isPersistent()) m_drawableId = pContainer->persistentId();
    // A drawable that is not a container is in use in every view of its model.
    if (pModel)
    {
        std::vector<WzGsViewImpl*> views;
        pModel->viewsOfModel(views);
        for (std::size_t i = views.size(); i-- > 0;) m_ownViewportsInUse.add(views[i]->viewportIndexFor(pModel));
    }
    else if (pView)
        m_ownViewportsInUse.add(pView->viewportIndexFor(nullptr));
    m_lastIndex = m_pViewportsInUse->lastIndex();
    // Made last because the state is handed this record, whose viewports, drawable id and last
    // index must already be set.
    m_pRootState = WzGsRootState::createRootState(*this);
}

WzGsUpdateRoot::~WzGsUpdateRoot()
{
    // Cleared before the root state goes, so that nothing released with it can reach a context
    // through m_pContext.
    m_pContext = nullptr;
    m_pRootState.reset();
}

WzGsUpdateContext* WzGsUpdateRoot::callerContext() const noexcept
{
    if (m_pMtContext) return m_pMtContext->contextOfThread(currentThreadId());
    return m_pContext;
}

// --- update context ----------------------------------------------------------------------------

WzGsUpdateContext::WzGsUpdateContext(WzGsCacheVectorizer& vectorizer, WzGsUpdateRoot& root)
    : m_vectorizer(vectorizer), m_root(root)
{
    init(false);
}

WzGsUpdateContext::WzGsUpdateContext(WzGsCacheVectorizer& vectorizer, WzGsUpdateRoot& root, WzGsMtContext& mt)
    : m_vectorizer(vectorizer), m_root(root)
{
    // Entered before init, so that a lookup by thread during the setup already finds this context.
    mt.enterThread(currentThreadId(), this);
    init(true);
}

void WzGsUpdateContext::init(bool worker)
{
    WzGsUpdateRoot& root = m_root;
    const WzGsViewImpl* pView = root.view();
    const WzGsBaseVectorizeDevice* pDevice = pView ? pView->device() : nullptr;
    if (pDevice)
    {
        const std::uint32_t dev = pDevice->flags();
        if ((dev & kGsDeviceRedrawsHighlight) && (dev & kGsDeviceRedrawsMarkers)) m_flags |= kDeviceHighlightMarkers;
        if (dev & kGsDeviceCompositeClient) m_flags |= kSharedModel;
    }
    if (WzGsNode* pContainer = root.container())
        if (WzGsBaseModel* pModel = baseModelOf(*pContainer))
            if (pModel->deviceCount() > 1) m_flags |= kSharedModel;

    if (!worker)
    {
        // Only the caller's context registers itself and fills the root state's traits. Workers
        // share that root state and would overwrite it with their own vectorizer's traits.
        root.setContext(this);
        takeStateTraits(root.rootState());
    }
    setCurrentState(&root.rootState(), false);
    m_vectorizer.setRecording(severalThreadsForContext());
    // The model's own section, else the live section of the pass's block.
    // A worker of a multithreaded run takes what the caller's context found:
    // the model helper finds the section lazily and is not to be asked from
    // several threads at once.
    if (worker && root.context())
        m_section = root.context()->m_section;
    else if (WzGsNode* pContainer = root.container())
        if (WzGsBaseModel* pModel = baseModelOf(*pContainer))
        {
            m_section = pModel->helper().sectionGeometry();
            const WzDbObjectId live = m_section ? WzDbObjectId() : pModel->helper().liveSection(root.drawableId());
            if (!live.isNull() && pModel->openDrawableFn())
                m_section = WzRxObjectPtr(pModel->openDrawableFn()(live).get());
        }
    m_vectorizer.setSectionGeometry(m_section.get(), root.viewportsInUse().numberInUse() > 1);
}

WzGsUpdateContext::~WzGsUpdateContext()
{
    m_vectorizer.setSectionGeometry(nullptr, false);
    m_vectorizer.setRecording(false);
    // A worker's context leaves the run's thread map first: the states it
    // releases below must not find it as their thread's context.
    if (WzGsMtContext* pMt = m_root.mtContext())
        if (pMt->contextOfThread(currentThreadId()) == this) pMt->enterThread(currentThreadId(), nullptr);
    if (m_pCurrent)
    {
        // Pending results are merged while the state is still current. The state is then released
        // last, after the vectorizer and the root have let go of it and of this context.
        flushInto(*m_pCurrent);
        WzGsUpdateStatePtr pLast = std::move(m_pCurrent);
        m_vectorizer.setCurrentUpdateState(nullptr);
        if (m_root.context() == this) m_root.setContext(nullptr);
        pLast.reset();
    }
    else if (m_root.context() == this)
        m_root.setContext(nullptr);
}

void WzGsUpdateContext::clearResults() noexcept
{
    m_extents = WzGeExtents3d();
    m_maxLineweightIndex = 0;
    m_awareFlags = 0;
}

void WzGsUpdateContext::takeStateTraits(WzGsUpdateState& state)
{
    // A state with a parent gets the effective traits only if mark 0 is set, else null. A state
    // without a parent is cast unchecked, so it must be a WzGsRootState. Both marks are cleared
    // afterwards so that the next state starts unmarked.
    WzGiBaseVectorizer& gi = m_vectorizer.giVectorizer();
    if (state.parent())
    {
        state.setTraits(m_vectorizer.traitsMark(0) ? &gi.effectiveTraits() : nullptr, gi.byBlockTraits(),
                        !m_vectorizer.traitsMark(1), m_vectorizer.extraTraits());
    }
    else
    {
        static_cast<WzGsRootState&>(state).setRootTraits(&gi.traitsData(), m_vectorizer.extraTraits(),
                                                          gi.getModelToWorldTransform());
    }
    m_vectorizer.setTraitsMark(0, false);
    m_vectorizer.setTraitsMark(1, false);
}

void WzGsUpdateContext::flushInto(WzGsUpdateState& state)
{
    state.mergeResults(m_extents, m_maxLineweightIndex, m_awareFlags);
    // Cleared at once, or the same results would be merged again into the next state.
    clearResults();
}

void WzGsUpdateContext::addResults(const WzGeExtents3d& extents, std::uint32_t lineweightIndex)
{
    // Invalid extents are dropped, but the lineweight beside them still counts.
    if (extents.isValidExtents()) m_extents.addExtents(extents);
    if (lineweightIndex > m_maxLineweightIndex) m_maxLineweightIndex = lineweightIndex;
}

void WzGsUpdateContext::setCurrentState(WzGsUpdateState* pState, bool transfer)
{
    WzGsUpdateState* pCurrent = m_pCurrent.get();
    if (pState == pCurrent) return;
    if (pCurrent) flushInto(*pCurrent);
    if (transfer && pCurrent && pState)
    {
        // The log follows a single step between parent and child. Going down, the child takes what
        // the vectorizer has recorded, so that the step can be unwound or replayed later; going
        // up, it returns to the vectorizer. A move between states not directly related transfers
        // nothing.
        WzGsTransformClipLogPtr& vectLog = m_vectorizer.transformClipLog();
        if (pState->parent() == pCurrent)
            pState->log() = std::move(vectLog);
        else if (pCurrent->parent() == pState)
        {
            vectLog.reset();
            if (pCurrent->log())
            {
                // The log may be moved out only when nobody else holds the state. Another holder
                // can still need it for a replay, so it gets to keep the original and the
                // vectorizer takes a copy.
                if (pCurrent->refCount() <= 1)
                    vectLog = std::move(pCurrent->log());
                else
                    vectLog = std::make_unique<WzGsTransformClipLog>(*pCurrent->log());
            }
            if (pCurrent->flags() & WzGsUpdateState::kOwnsTraits) m_vectorizer.setTraitsMark(0, true);
            m_vectorizer.setTraitsMark(1, (pCurrent->flags() & WzGsUpdateState::kOwnsBlockTraits) != 0);
        }
    }
    // The old state is kept alive until the new one is held and known to the vectorizer, so its
    // release never runs while it is still current.
    WzGsUpdateStatePtr pPrevious = std::move(m_pCurrent);
    m_pCurrent = WzGsUpdateStatePtr(pState);
    m_vectorizer.setCurrentUpdateState(pState);
    pPrevious.reset();
}

void WzGsUpdateContext::leaveToParent()
{
    WzGsUpdateState* pCurrent = m_pCurrent.get();
    if (!pCurrent || !pCurrent->parent()) return;
    WzGsUpdateState* pParent = pCurrent->parent();
    // Recording is off during the unwind, otherwise the undoing steps would themselves be logged.
    // The log stays in the state, so enterPath can replay it if the state is entered again.
    if (pCurrent->log())
    {
        const bool wasRecording = m_vectorizer.isRecording();
        m_vectorizer.setGsFlags(WzGsCacheVectorizer::kRecordTransformClip, false);
        pCurrent->log()->unwind(m_vectorizer.logTarget());
        m_vectorizer.setGsFlags(WzGsCacheVectorizer::kRecordTransformClip, wasRecording);
    }
    m_vectorizer.reenterState(*pParent);
    setCurrentState(pParent, false);
    setFlags(kSkipStatic, (pParent->flags() & WzGsUpdateState::kSkipStatic) != 0);
}

void WzGsUpdateContext::enterPath(WzGsUpdateState* pFrom, WzGsUpdateState* pTo)
{
    if (!pTo) return;
    // The path is gathered upwards but entered downwards, since each state builds on the one
    // before it. From depth 1 to depth 3 it collects depths 3 and 2, then enters 2 and 3.
    std::vector<WzGsUpdateState*> path;
    const std::uint32_t fromDepth = pFrom ? pFrom->depth() : 0;
    const std::uint32_t steps = pTo->depth() >= fromDepth ? pTo->depth() - fromDepth : 0;
    WzGsUpdateState* p = pTo;
    for (std::uint32_t i = 0; i < steps && p && p != pFrom; ++i, p = p->parent()) path.push_back(p);
    // Checked before the vectorizer is touched: a pTo that does not lie below pFrom throws with
    // nothing entered.
    if (p != pFrom) throw WzError_InvalidIndex();
    WzGsUpdateState* pPrevious = pFrom;
    for (std::size_t i = path.size(); i-- > 0;)
    {
        m_vectorizer.enterState(*path[i], pPrevious);
        if (path[i]->log()) path[i]->log()->replay(m_vectorizer.logTarget());
        pPrevious = path[i];
    }
    setFlags(kSkipStatic, (pTo->flags() & WzGsUpdateState::kSkipStatic) != 0);
}

void WzGsUpdateContext::switchTo(WzGsUpdateState* pState)
{
    WzGsUpdateState* pCurrent = m_pCurrent.get();
    if (!pState || pState == pCurrent) return;

    // The deepest common ancestor.
    WzGsUpdateState* a = pCurrent;
    // The deeper side climbs first, then both climb together. With a at depth 3 and b at depth 2
    // on branches that part at depth 1, a steps to 2, then both step to 1 and meet.
    WzGsUpdateState* b = pState;
    while (a && b && a->depth() > b->depth()) a = a->parent();
    while (a && b && b->depth() > a->depth()) b = b->parent();
    while (a && b && a != b)
    {
        a = a->parent();
        b = b->parent();
    }
    WzGsUpdateState* pAncestor = (a == b) ? a : nullptr;

    // If the current state is itself the ancestor there is nothing to unwind, and it is only
    // re-entered. Otherwise each state up to the ancestor is left in turn.
    if (pCurrent == pAncestor && pCurrent)
        m_vectorizer.reenterState(*pCurrent);
    else
        while (m_pCurrent && m_pCurrent.get() != pAncestor && m_pCurrent->parent()) leaveToParent();

    // Skipped when pState was the ancestor, because the climb has already made it current. The
    // logs are replayed with recording off so that they are not recorded a second time.
    if (m_pCurrent.get() != pState)
    {
        const bool wasRecording = m_vectorizer.isRecording();
        m_vectorizer.setGsFlags(WzGsCacheVectorizer::kRecordTransformClip, false);
        enterPath(m_pCurrent.get(), pState);
        m_vectorizer.setGsFlags(WzGsCacheVectorizer::kRecordTransformClip, wasRecording);
        if (m_pCurrent) flushInto(*m_pCurrent);
        WzGsUpdateStatePtr pPrevious = std::move(m_pCurrent);
        m_pCurrent = WzGsUpdateStatePtr(pState);
        m_vectorizer.setCurrentUpdateState(pState);
        pPrevious.reset();
    }
}

bool WzGsUpdateContext::updateChild(WzGsNode& node, WzGsContainerNode* pContainer, WzSiSpatialIndex* pSpatialIndex)
{
    // A container marks a child update. Only then is a failure other than bad_alloc reported and
    // passed over; without a container it is rethrown. The return value is false only when the
    // pass was aborted.
    if (pContainer) m_vectorizer.setChildSelectionMarker(0);
    try
    {
        node.update(*this, pContainer, pSpatialIndex);
        addNodeExtents(node, viewIndexOfModel(baseModelOf(node)), pContainer != nullptr);
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (...)
    {
        // Reported like any failure of one drawable; the siblings go on.
        if (!pContainer) throw;
        m_vectorizer.reportHandledFailure(node.isPersistent() ? node.persistentId() : WzDbObjectId());
    }
    if (WzGsUpdateState* pState = m_pCurrent.get())
        if (WzGsSharedRefChain* pChain = pState->sharedChain())
            if (pChain->root()->isMarked()) pState->setShareable(false);
    if (m_vectorizer.passAborted())
    {
        m_awareFlags |= m_vectorizer.awareFlags();
        return false;
    }
    // Reached also after a handled failure, but not after an abort, which leaves the node's mask
    // as it was.
    if (pContainer) node.setVisibilityMask(0x7fffffffu);
    return true;
}

void WzGsUpdateContext::addNodeExtents(WzGsNode& node, std::uint32_t viewIndex, bool inContainer)
{
    const std::uint32_t aware = node.awareFlags(viewIndex);
    // Merged before the early returns, so a node without extents still contributes its aware
    // flags.
    m_awareFlags |= aware;
    WzGeExtents3d ext;
    if (!node.extentsInView(nullptr, ext)) return;
    const std::uint32_t lw = node.maxLineweight();
    if (lw > m_maxLineweightIndex) m_maxLineweightIndex = lw;
    if (!ext.isValidExtents()) return;
    // Inside a container, a node whose aware flags carry this bit is left out, unless it is a
    // reference whose own flags lack the bit. Outside a container valid extents are added whatever
    // the flags.
    const bool add = !inContainer || !(aware & 0x400000u) || (node.isReference() && !(node.flags() & 0x400000u));
    if (add) m_extents.addExtents(ext);
}

void WzGsUpdateContext::checkLastViewport(WzGsUpdateRoot& root)
{
    WzGsNode* pContainer = root.container();
    const std::uint32_t index = viewIndexOfModel(pContainer ? baseModelOf(*pContainer) : nullptr);
    // The sign test comes first because -1, meaning no viewport in use, would turn into a huge
    // unsigned index in the cast.
    root.setLastViewport(root.lastIndex() >= 0 && index == static_cast<std::uint32_t>(root.lastIndex()));
}

std::uint32_t WzGsUpdateContext::viewIndexOfModel(const WzGsBaseModel* pModel) const
{
    const WzGsViewImpl* pView = m_root.view();
    return pView ? pView->viewportIndexFor(pModel) : 0;
}

bool WzGsUpdateContext::addLayerNode(WzGsLayerNode* pNode)
{
    // True only for the first addition of a node; null and repeats give false. The list keeps the
    // order of first additions.
    if (!pNode || std::find(m_layerNodes.begin(), m_layerNodes.end(), pNode) != m_layerNodes.end()) return false;
    m_layerNodes.push_back(pNode);
    return true;
}

WzGsChildStateScope::WzGsChildStateScope(WzGsUpdateContext& context, WzGsSharedReferenceImpl* pSharedReference,
                                         void* pArgument, WzGsUpdateState::ReleaseFn release, bool namesNoDrawable)
    : m_context(context),
      m_pPrevious(context.currentState()),
      m_state(WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context, pSharedReference))),
      m_exceptions(std::uncaught_exceptions())
{
    // The state is completed before it becomes current. The transfer then hands it the
    // vectorizer's log, which the destructor passes back by the same route.
    if (namesNoDrawable) m_state->takeParentDescriptor();
    m_state->addReleaseCallback(pArgument, release);
    m_context.setCurrentState(m_state.get(), true);
}

WzGsChildStateScope::~WzGsChildStateScope()
{
    // Compared with the count taken at construction, so a scope opened during another exception's
    // unwinding is not mistaken for a failed one: 1 then 1 stays shareable, 1 then 2 does not.
    if (std::uncaught_exceptions() > m_exceptions) m_state->setShareable(false);
    m_context.setCurrentState(m_pPrevious.get(), true);
    // Dropped last, so whatever this release sets off finds the previous state current again.
    m_state.reset();
}
