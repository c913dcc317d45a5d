#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiGeometry.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsSelectContext.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/cache/WzGsUpdateState.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "gi/WzGiContext.h"
#include "gi/conveyor/WzGiModelToViewProc.h"
#include "graphics/gs/cache/blockref/WzGsAttributeThreadState.h"
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsEntityChainWalk.h"
#include "graphics/gs/cache/blockref/WzGsMInsertBlockNode.h"
#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"
#include "graphics/gs/cache/blockref/WzGsSpQueryContext.h"
#include "graphics/gs/cache/blockref/WzGsWorldDrawMInsert.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/mt/WzGsMtContext.h"
#include "graphics/gs/vectorizer/WzGsHighlightScope.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxDictionary.h"

namespace
{
// The vectorizer's aware bit of drawables recorded on every update.
constexpr std::uint32_t kBrAwareEveryUpdate = 0x80000;
// "Everything": the mask that invalidates whatever the words say.
constexpr std::uint32_t kBrMaskAll = 0x1FFFFFFF;
// The walk over a chain is bounded whatever its links say.
constexpr std::uint32_t kBrChainBudget = 1u << 24;

// Runs f on each node of a chain of next-entity links; a node in the
// per-viewport form ends the walk with "Invalid index".
template <class F> void brEachInChain(WzGsEntityNode* pFirst, F f)
{
    wzGsEachInChain(pFirst, kBrChainBudget, f);
}

// The vectorizer's highlight flag on while one attribute plays, and off
// again on every way out.
class BrHighlightAll
{
public:
    explicit BrHighlightAll(WzGsCacheVectorizer& vect) : m_vect(vect) { m_vect.setHighlighted(true); }
    ~BrHighlightAll() { m_vect.setHighlighted(false); }
    BrHighlightAll(const BrHighlightAll&) = delete;
    BrHighlightAll& operator=(const BrHighlightAll&) = delete;

private:
    WzGsCacheVectorizer& m_vect;
};

// The selection marker of the geometry drawn next, back to 0 on every way
// out.
class BrSelectionMarker
{
public:
    BrSelectionMarker(WzGsCacheVectorizer& vect, std::int64_t marker) : m_vect(vect) { m_vect.setChildSelectionMarker(marker); }
    ~BrSelectionMarker() { m_vect.setChildSelectionMarker(0); }
    BrSelectionMarker(const BrSelectionMarker&) = delete;
    BrSelectionMarker& operator=(const BrSelectionMarker&) = delete;

private:
    WzGsCacheVectorizer& m_vect;
};

WzGsBaseModel* brModel(const WzGsNode& node)
{
    return static_cast<WzGsBaseModel*>(node.model());
}

std::uint32_t brViewIndex(const WzGsBaseModel* pModel, const WzGsViewImpl* pView)
{
    return pModel && pView ? pView->viewportIndexFor(pModel) : 0u;
}
}  // namespace

namespace
{
struct BrDivertData
{
    WzGsBlockReferenceNode* pNode;
    WzGsUpdateContext* pContext;
    const WzDbBaseBlockRefPE* pPE;
    WzGsWorldDrawMInsert* pCells;
    std::int64_t attributeCell;
    // The cell the block taken last goes to (-1: only counted).
    std::int64_t contentsCell;
    // The cell of the attribute met last (-1: the drawing stops there).
    std::int64_t pendingAttributeCell;
    WzGsAttributeThreadState* pThreadState;
    WzGsCacheVectorizer::NestedDivert::OwnGeometryGate gate;
};

// The attribute section begins, announced or with the first attribute met:
// the reference's own geometry is dropped from now on.
void brEnterAttributes(BrDivertData& divert)
{
    using Gate = WzGsCacheVectorizer::NestedDivert::OwnGeometryGate;
    if (divert.gate.state & Gate::kAttributeMode) return;
    divert.gate.state |= Gate::kAttributeMode;
    if (divert.pCells) divert.pCells->beginAttributes();
    divert.pThreadState->begin();
}

void brDrawContentsOf(void* pData, WzGiDrawable* pDrawable, bool attribute, WzGeExtents3d& extents,
                      std::int32_t& lineweight, std::uint32_t& aware)
{
    auto* pDivert = static_cast<BrDivertData*>(pData);
    extents = WzGeExtents3d();
    lineweight = 0;
    aware = 0;
    if (attribute)
    {
        if (pDivert->pCells)
        {
            // Counted when it was met: the drawing stops before it, or it
            // goes to its cell's chain, matched from the chain's start.
            const std::int64_t cell = pDivert->pendingAttributeCell;
            if (cell < 0) return;
            if (cell != pDivert->attributeCell)
            {
                if (!pDivert->pNode->attributesOfCell(*pDivert->pContext, cell, pDivert->pCells->perCell())) return;
                pDivert->attributeCell = cell;
            }
        }
        pDivert->pNode->updateAttributeNode(*pDivert->pContext, pDrawable, extents, lineweight, aware);
        return;
    }
    if (!pDivert->pCells)
    {
        pDivert->pNode->drawContents(*pDivert->pContext, pDrawable, extents, lineweight, aware);
        return;
    }
    const std::int64_t cell = pDivert->contentsCell;
    if (cell >= 0)
        pDivert->pNode->drawCellContents(*pDivert->pContext, pDrawable, cell, pDivert->pCells->perCell(), extents,
                                         lineweight, aware);
}

bool brIsAttributeOf(void* pData, WzGiDrawable* pDrawable)
{
    auto* pDivert = static_cast<BrDivertData*>(pData);
    // Only attributes that are persistent can be matched with their nodes.
    if (pDrawable->id().isNull() || !pDivert->pPE->isAttribute(pDrawable)) return false;
    brEnterAttributes(*pDivert);
    if (!pDivert->pCells) return true;
    std::int64_t cell = 0;
    if (!pDivert->pCells->attribute(pDrawable->id(), cell))
    {
        pDivert->pendingAttributeCell = -1;
        return true;
    }
    pDivert->pendingAttributeCell = cell;
    // A cell that keeps no contents of its own records its attributes with
    // the reference too.
    return pDivert->pNode->takesCell(cell, pDivert->pCells->perCell());
}

bool brTakesBlockOf(void* pData)
{
    auto* pDivert = static_cast<BrDivertData*>(pData);
    pDivert->contentsCell = pDivert->pCells->nextContents();
    return pDivert->pNode->takesCell(pDivert->contentsCell, pDivert->pCells->perCell());
}

void brPushedTransformOf(void* pData, const WzGeMatrix3d& xfm)
{
    static_cast<BrDivertData*>(pData)->pCells->pushedTransform(xfm);
}

void brBeginAttributesOf(void* pData)
{
    brEnterAttributes(*static_cast<BrDivertData*>(pData));
}

void brFinishOf(void* pData, std::vector<WzGeVector3d>& repeatedAt)
{
    auto* pDivert = static_cast<BrDivertData*>(pData);
    pDivert->pCells->finish();
    pDivert->pCells->clearStop();
    if (!pDivert->pCells->perCell()) pDivert->pNode->repeatedCellOffsets(repeatedAt);
}

// The divert is set for the time of the node's own update, and put back on
// every way out.
class BrDivertScope
{
public:
    BrDivertScope(WzGsCacheVectorizer& vect, const WzGsCacheVectorizer::NestedDivert* pDivert)
        : m_vect(vect), m_pSaved(vect.nestedDivert())
    {
        m_vect.setNestedDivert(pDivert);
    }
    ~BrDivertScope() { m_vect.setNestedDivert(m_pSaved); }
    BrDivertScope(const BrDivertScope&) = delete;
    BrDivertScope& operator=(const BrDivertScope&) = delete;

private:
    WzGsCacheVectorizer& m_vect;
    const WzGsCacheVectorizer::NestedDivert* m_pSaved;
};
}  // namespace

void WzGsBlockReferenceNode::update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    // What the contents deliver late keeps this index in step too.
    struct IndexScope
    {
        WzSiSpatialIndex*& slot;
        WzSiSpatialIndex* saved;
        ~IndexScope() { slot = saved; }
    } indexScope{m_pUpdateIndex, std::exchange(m_pUpdateIndex, pIndex)};
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    const auto* pPE = pDrawable ? dynamic_cast<const WzDbBaseBlockRefPE*>(blockRefPE(pDrawable.get())) : nullptr;
    const WzDbObjectId block = pPE ? pPE->blockId(pDrawable.get()) : WzDbObjectId();
    if (!vect.recordsNodes() || block.isNull() || isProxy())
    {
        WzGsEntityNode::update(context, pParent, pIndex);
        return;
    }
    // Declared before the divert: dropped after the recording on every way out.
    WzGsAttributeThreadState threadState(context);
    BrDivertData data{this, &context, pPE, nullptr, -1, -1, -1, &threadState, {}};
    WzGsCacheVectorizer::NestedDivert divert{block, &brDrawContentsOf, &brIsAttributeOf, &data};
    divert.beginAttributes = &brBeginAttributesOf;
    divert.pReference = pDrawable.get();
    divert.pGate = &data.gate;
    // An array insert learns its cells while it draws. Inside a pushed
    // transform, or where a recording cannot be replayed under one, each
    // cell keeps its own contents.
    std::optional<WzGsWorldDrawMInsert> cells;
    if (isMInsert())
    {
        // A clip or section in effect lies in the world: the first cell's
        // recording is cut where it stands, not where the others do.
        const WzGiModelToViewProc& stage = vect.giVectorizer().modelToViewProc();
        cells.emplace(static_cast<WzGsMInsertBlockNode&>(*this), vect.modelTransformDepth() > 0 ||
                                                                     !vect.replaysUnderTransform() ||
                                                                     stage.isClipping() || stage.isSectioning());
        data.pCells = &*cells;
        divert.pushedTransform = &brPushedTransformOf;
        divert.finish = &brFinishOf;
        divert.takesBlock = &brTakesBlockOf;
        divert.pStop = cells->stopFlag();
    }
    // Old chain nodes no attribute meets again stay behind the placed ones.
    pointAttributeCursorAt(&m_pFirstAttribute);
    {
        BrDivertScope scope(vect, &divert);
        WzGsEntityNode::update(context, pParent, pIndex);
    }
    threadState.drop();
    if (cells) cells->clearStop();
    // The view's word holds what the reference, its contents and its
    // attributes depend on (the recording gathered all three).
    WzGsBaseModel* pModel = brModel(*this);
    const MetafilePtr pRecording = context.view() && pModel ? metafileForDisplay(context.view()) : MetafilePtr();
    if (!pRecording || vect.passAborted()) return;
    const std::uint32_t i = brViewIndex(pModel, context.view());
    setFlagBits(kDrawnAsReference, true);
    m_aware.setAwareFlags(i, pRecording->aware & ~std::uint32_t(kAwareRecorded));
    m_aware.setValid(true, i);
}

void WzGsBlockReferenceNode::pointAttributeCursorAt(WzGsEntityNode** ppHead) noexcept
{
    m_ppAttributeHead = ppHead;
    m_pAttributeNext = *ppHead;
    m_pAttributeTail = nullptr;
    m_attributeMarker = 1;
}

void WzGsBlockReferenceNode::updateAttributeNode(WzGsUpdateContext& context, WzGiDrawable* pAttribute,
                                                 WzGeExtents3d& extents, std::int32_t& lineweight,
                                                 std::uint32_t& aware)
{
    extents = WzGeExtents3d();
    lineweight = 0;
    aware = 0;
    WzGsBaseModel* pModel = brModel(*this);
    if (!pModel) return;
    WzGsEntityNode* pNode = nullptr;
    if (m_pAttributeNext && m_pAttributeNext->isPersistent() && m_pAttributeNext->persistentId() == pAttribute->id())
    {
        if (m_pAttributeNext->hasPerViewportLinks()) throw WzError_InvalidIndex();
        pNode = m_pAttributeNext;
        m_pAttributeNext = pNode->nextEntity(0);
    }
    else
    {
        pNode = static_cast<WzGsEntityNode*>(pModel->createNode(WzGsBaseModel::kEntityNode, pAttribute, false));
        if (!pNode) return;
        if (m_pAttributeTail && m_pAttributeTail->hasPerViewportLinks()) throw WzError_InvalidIndex();
        pNode->setNextEntity(0, m_pAttributeNext);
        if (m_pAttributeTail)
            m_pAttributeTail->setNextEntity(0, pNode);
        else
            *m_ppAttributeHead = pNode;
    }
    m_pAttributeTail = pNode;
    const std::int64_t marker = m_attributeMarker++;
    WzGsCacheVectorizer& vect = context.vectorizer();
    const bool all = m_highlightBranch && m_highlightBranch->hasMarker(marker);
    {
        const bool wasHighlighted = vect.isHighlighted();
        if (all) vect.setHighlighted(true);
        struct Back
        {
            WzGsCacheVectorizer& v;
            bool on;
            bool restore;
            ~Back()
            {
                if (restore) v.setHighlighted(on);
            }
        } back{vect, wasHighlighted, all};
        BrSelectionMarker selection(vect, marker);
        pNode->update(context, nullptr, nullptr);
    }
    if (WzGeExtents3d box; pNode->extentsInView(nullptr, box) && box.isValidExtents()) extents = box;
    lineweight = std::int32_t(pNode->maxLineweight());
    const std::uint32_t i = brViewIndex(pModel, context.view());
    try
    {
        aware = pNode->awareFlags(i) & ~std::uint32_t(kAwareRecorded);
    }
    catch (const WzError&)
    {
        // Recorded for other views only: nothing to pass on for this one.
    }
}

void WzGsBlockReferenceNode::fillContentsRequest(WzGsUpdateContext& context, WzGsSharedRefRequest& request,
                                                 bool& sharingPermitted) const
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    WzGiBaseVectorizer& gi = vect.giVectorizer();
    request.vectorizerAcceptsShared = vect.acceptsSharedReferences();
    request.stateForbidsSharing =
        context.currentState() && (context.currentState()->flags() & WzGsUpdateState::kInherited1);
    request.contextIgnoresHighlight = (context.flags() & 0x2) != 0;
    request.vectorizerHasBranch = vect.highlightBranch() != nullptr;
    // Read without counting as a dependency of what is being recorded.
    request.modelToWorld = gi.WzGiBaseVectorizer::getModelToWorldTransform();
    request.containerId = context.root().drawableId();
    request.pTraits = &gi.effectiveTraits();
    request.plotGeneration = gi.giContext().isPlotGeneration();
    request.pCullingObject = vect.cullingObject();
    request.pVectorizer = &vect;
    WzGsBaseModel* pModel = brModel(*this);
    request.pModel = pModel;
    request.viewIndex = brViewIndex(pModel, context.view());
    // A clip or section in effect lies in the world: one recording would be
    // cut where the first reference stands. (Workers of a multithreaded
    // regeneration share too: a definition records under its own lock.)
    sharingPermitted = !gi.modelToViewProc().isClipping() && !gi.modelToViewProc().isSectioning();
}

// One drawing of the block through the node's implementation. The outer
// state holds it (a reference of its own, let go when that state goes), so
// that what the states hand up reaches the node also when the outer state
// outlives the call that opened it.
struct WzGsBlockReferenceNode::ContentsCall : public RefCountImp
{
    ContentsCall(WzGsBlockReferenceNode& n, WzGsUpdateContext& c, WzGiDrawable* b, std::uint32_t v)
        : node(n), pContext(&c), pBlock(b), viewIndex(v), pLateNode(&n)
    {
    }
    // Reached while the call stands, and by the outer state's retry hook
    // inside a run (nodes go only after their run has ended).
    WzGsBlockReferenceNode& node;
    // The outer state holds a reference (taken once it stands).
    bool heldByOuter = false;
    // The drawing's context and block while the call that opened the
    // states stands (null after).
    WzGsUpdateContext* pContext;
    WzGiDrawable* pBlock;
    std::uint32_t viewIndex;
    // The implementation before this drawing chose one: views drawn
    // before keep it when a retry replaces it.
    WzSmartPtr<WzGsBlockReferenceNodeImpl> before;
    // The last attempt: a shared implementation that gave its recording
    // up (nothing of it is delivered; kept for the retry), else what it
    // drew.
    bool gaveUp = false;
    WzSmartPtr<WzGsBlockReferenceNodeImpl> givenUp;
    struct Results
    {
        WzGeExtents3d extents;
        std::int32_t lineweight = 0;
        std::uint32_t aware = 0;
        void add(const Results& r)
        {
            if (r.extents.isValidExtents())
            {
                if (extents.isValidExtents())
                    extents.addExtents(r.extents);
                else
                    extents = r.extents;
            }
            lineweight = std::max(lineweight, r.lineweight);
            aware |= r.aware;
        }
    };
    Results attempt;
    // The attempt's results reach the state only, whenever the workers are
    // done: a plain list whose nodes went to them, or a shared recording
    // whose build ran on without the call.
    bool handedOut = false;
    // The inner state found the attempt given up: the contents are drawn
    // again through a plain list.
    bool retry = false;
    // What the outer state delivers: answered when the call ends, and
    // what reaches it later.
    Results kept;
    // Something reached the outer level after the call ended (results, or
    // an attempt given up that nobody draws again).
    bool late = false;
    // What a late delivery needs of the node's drawing: the node (null once
    // it has gone; under the lock, as whoever releases the outer state
    // holds it while the node may go), where the vectorizer measured the
    // node's extents when it drew the reference, the index the node was
    // drawn into and the run it was drawn in (whose index that may be).
    std::mutex lateLock;
    WzGsBlockReferenceNode* pLateNode;
    // The contents are those of an array's first cell, repeated at the
    // other cells: what reaches them late covers the corner cells too.
    bool repeated = false;
    // Results handed to the calling thread, not yet delivered (under the lock).
    bool deliveryPending = false;
    // What reached the outer level late came from an aborted pass: the
    // contents were not all drawn (under the lock).
    bool lateAborted = false;
    WzSiSpatialIndex* pIndex = nullptr;
    const WzGsMtContext* pRun = nullptr;
    bool stillHeld()
    {
        const std::lock_guard<std::mutex> g(lateLock);
        return heldByOuter;
    }
    // Held on, or what it delivered not yet handed to the node.
    bool stillComing()
    {
        const std::lock_guard<std::mutex> g(lateLock);
        return heldByOuter || deliveryPending;
    }
};

void WzGsBlockReferenceNode::drawContents(WzGsUpdateContext& context, WzGiDrawable* pBlock, WzGeExtents3d& extents,
                                          std::int32_t& lineweight, std::uint32_t& aware)
{
    extents = WzGeExtents3d();
    lineweight = 0;
    aware = 0;
    WzGsBaseModel* pModel = brModel(*this);
    if (!pModel || !pBlock) return;
    attachToBlock(pBlock);
    WzGsSharedRefRequest request;
    bool sharingPermitted = false;
    fillContentsRequest(context, request, sharingPermitted);
    const std::uint32_t viewIndex = request.viewIndex;
    if (!passMayShare(sharingPermitted, request) && m_impl && m_impl->isSharedReference())
    {
        // This view may not play the shared recording (a perspective, a
        // clip, a highlight, a worker); the views that may keep it.
        if (!m_plainImpl) m_plainImpl = WzSmartPtr<WzGsBlockReferenceNodeImpl>(wzGsNewImpl<WzGsReferenceImpl>());
        setViewContents(viewIndex, m_plainImpl.get());
        drawContentsWithFallback(context, pBlock, *m_plainImpl, true, extents, lineweight, aware);
        return;
    }
    setViewContents(viewIndex, nullptr);
    // Views drawn before keep what they recorded when this pass replaces
    // the implementation (a definition discarded or claimed, a block that
    // stopped sharing, contents that turn out to depend on the placement).
    const WzSmartPtr<WzGsBlockReferenceNodeImpl> before = m_impl;
    WzGsBlockReferenceNodeImpl* pImpl = ensureImpl(sharingPermitted, request);
    // A kept shared reference placed otherwise than the reference now
    // stands (moved, turned or scaled) is chosen again.
    if (pImpl->isSharedReference() && !static_cast<WzGsSharedReferenceImpl*>(pImpl)->placedBy(request.modelToWorld))
    {
        m_impl = nullptr;
        pImpl = ensureImpl(sharingPermitted, request);
    }
    keepForOtherViews(before, viewIndex);
    if (pImpl->isSharedDefinition())
    {
        // Contents drawn under this reference's transform are its own.
        m_impl = WzSmartPtr<WzGsBlockReferenceNodeImpl>(wzGsNewImpl<WzGsReferenceImpl>());
        pImpl = m_impl.get();
        keepForOtherViews(before, viewIndex);
    }
    // A plain implementation serves every view that draws from now on.
    if (!pImpl->isSharedReference()) m_plainImpl = nullptr;
    drawContentsWithFallback(context, pBlock, *pImpl, true, extents, lineweight, aware, &before);
}

void WzGsBlockReferenceNode::drawContentsWithFallback(WzGsUpdateContext& context, WzGiDrawable* pBlock,
                                                      WzGsBlockReferenceNodeImpl& impl, bool sharing,
                                                      WzGeExtents3d& extents, std::int32_t& lineweight,
                                                      std::uint32_t& aware,
                                                      const WzSmartPtr<WzGsBlockReferenceNodeImpl>* pBefore)
{
    extents = WzGeExtents3d();
    lineweight = 0;
    aware = 0;
    if (!brModel(*this) || !pBlock) return;
    auto call =
        WzGsRefPtr<ContentsCall>::adopt(new ContentsCall(*this, context, pBlock, brViewIndex(brModel(*this), context.view())));
    call->before = pBefore ? *pBefore : m_impl;
    call->repeated = repeatsContents(context.view());
    call->pIndex = m_pUpdateIndex;
    call->pRun = context.root().mtContext();
    {
        WzGsChildStateScope outer(context, nullptr, call.get(), &mergeContents, true);
        // The outer state's own hold of the call, let go by its release.
        call->addRef();
        {
            const std::lock_guard<std::mutex> g(call->lateLock);
            call->heldByOuter = true;
        }
        outer.state().setRetryHook(call.get(), &retryContentsHook);
        drawContentsInState(*call, impl, sharing);
        if (call->retry) retryContents(*call);
    }
    // What reached the outer level is answered (its release has run, or
    // it is held on by work still to come); what it gets later goes to the
    // node by that release.
    ContentsCall::Results answered;
    {
        // A worker may let go of the outer level at this moment: what it
        // hands up is answered here or delivered late, never lost between.
        const std::lock_guard<std::mutex> g(call->lateLock);
        call->pContext = nullptr;
        call->pBlock = nullptr;
        answered = std::exchange(call->kept, ContentsCall::Results());
    }
    extents = answered.extents;
    lineweight = answered.lineweight;
    aware = answered.aware;
    // Let go of just now, its delivery may still be on its way to the
    // calling thread: kept as well.
    if (!call->stillComing()) return;
    // Held on by work still to come: told when the node goes. Drawings
    // delivered since are forgotten on the way.
    m_outlivingCalls.erase(std::remove_if(m_outlivingCalls.begin(), m_outlivingCalls.end(),
                                          [](const WzGsRefPtr<ContentsCall>& p) { return !p->stillComing(); }),
                           m_outlivingCalls.end());
    m_outlivingCalls.push_back(call);
}

void WzGsBlockReferenceNode::drawContentsInState(ContentsCall& call, WzGsBlockReferenceNodeImpl& impl, bool sharing)
{
    WzGsUpdateContext& context = *call.pContext;
    WzGsBaseModel* pModel = brModel(*this);
    call.retry = false;
    call.gaveUp = false;
    call.givenUp = nullptr;
    call.attempt = ContentsCall::Results();
    call.handedOut = false;
    if (!pModel || context.vectorizer().passAborted()) return;
    // The implementation stays while it draws, whatever the states' release
    // does with the node's.
    const WzSmartPtr<WzGsBlockReferenceNodeImpl> held(&impl);
    WzGsChildStateScope inner(context, nullptr, &call, &contentsDone, true);
    if (!sharing) inner.state().setFlags(WzGsUpdateState::kInherited1, true);
    WzGeExtents3d extents;
    std::int32_t lineweight = 0;
    std::uint32_t aware = 0;
    if (impl.isSharedReference())
    {
        auto& shared = static_cast<WzGsSharedReferenceImpl&>(impl);
        shared.update(context, *pModel, call.pBlock, extents, lineweight, aware);
        // A recording its chain gave up (parts of it culled), or one that
        // another worker's build waits on, holds nothing another reference
        // may play; so does one whose entities asked where they stand or
        // nest so deep that where the reference stands decides how much of
        // them is drawn.
        call.gaveUp = shared.lastUpdateYielded() || shared.aborted() || shared.lastPlacementSensitive() ||
                      shared.lastNestedTooDeep();
        call.handedOut = shared.lastBuildOutlivedCall();
    }
    else if (!impl.isSharedDefinition())
    {
        auto& plain = static_cast<WzGsReferenceImpl&>(impl);
        plain.update(context, *pModel, call.pBlock, extents, lineweight, aware);
        call.handedOut = plain.lastUpdateHandedOut();
    }
    if (call.gaveUp)
    {
        call.givenUp = held;
        inner.state().setShareable(false);
        return;
    }
    call.attempt = {extents, lineweight, aware};
    if (WzGsUpdateState* pState = context.currentState()) context.flushInto(*pState);
}

void WzGsBlockReferenceNode::contentsDone(void* pCall, WzGsUpdateState& state)
{
    auto& call = *static_cast<ContentsCall*>(pCall);
    WzGsUpdateState* pOuter = state.parent();
    // What nested levels handed this state belongs to the reference's level
    // as it did before the contents had states of their own.
    if (pOuter) pOuter->mergeResults(state.extents(), state.maxLineweightIndex(), state.awareFlags());
    // Let go of on whichever thread does so last, perhaps while the call
    // that opened the states ends on another.
    const std::lock_guard<std::mutex> g(call.lateLock);
    if (!call.pContext) call.late = true;
    if (call.gaveUp)
    {
        // Drawn again through a plain list once this state has gone (a
        // drawing does not start inside a release).
        call.retry = true;
        return;
    }
    // The outer state starts shareable; a first attempt whose contents were
    // not shareable leaves it so.
    if (!state.isShareable() && pOuter) pOuter->setShareable(false);
    // The node's recording shows what the contents drew, kept for a shared
    // definition or not: the results go on in either case.
    call.kept.add(call.attempt);
    // Let go of after the call, or the attempt's nodes went to the workers
    // (a plain list's, or those of a shared recording whose build ran on
    // without the call: their results reach the state only, whenever they
    // are done, perhaps before the call ends): what nested levels handed this state
    // (those nodes, a reference in the block's list whose own contents
    // arrived late) is the node's too, covering what it would have covered
    // had they arrived in time. Otherwise what reached the state while the
    // call stood lies within the attempt.
    if (call.late || call.handedOut)
        call.kept.add({state.extents(), std::int32_t(state.maxLineweightIndex()), state.awareFlags()});
}

void WzGsBlockReferenceNode::retryContents(ContentsCall& call)
{
    call.retry = false;
    {
        // Let go before the contents are drawn again (and with it, once the
        // node's implementation is replaced, its definition).
        const WzSmartPtr<WzGsBlockReferenceNodeImpl> givenUp = std::move(call.givenUp);
        auto* pShared =
            givenUp && givenUp->isSharedReference() ? static_cast<WzGsSharedReferenceImpl*>(givenUp.get()) : nullptr;
        // The block's entities asked where they stand, or nest so deep that
        // where the reference stands decides how much of them is drawn: no
        // placement can carry them over, and its references draw their own.
        if (pShared && !pShared->lastUpdateYielded() && !pShared->aborted() && m_pBlockNode)
            m_pBlockNode->setSharingDisabled(true);
        // Contents drawn under this reference's transform are its own.
        m_impl = WzSmartPtr<WzGsBlockReferenceNodeImpl>(wzGsNewImpl<WzGsReferenceImpl>());
    }
    keepForOtherViews(call.before, call.viewIndex);
    // A plain implementation serves every view that draws from now on.
    m_plainImpl = nullptr;
    drawContentsInState(call, *m_impl, false);
}

void WzGsBlockReferenceNode::mergeContents(void* pCall, WzGsUpdateState& state)
{
    auto& call = *static_cast<ContentsCall*>(pCall);
    struct Release
    {
        ContentsCall& call;
        ~Release()
        {
            bool held = false;
            {
                const std::lock_guard<std::mutex> g(call.lateLock);
                held = std::exchange(call.heldByOuter, false);
            }
            if (held) call.release();
        }
    } release{call};
    if (WzGsUpdateState* pParent = state.parent())
    {
        pParent->mergeResults(state.extents(), state.maxLineweightIndex(), state.awareFlags());
        if (!state.isShareable()) pParent->setShareable(false);
    }
    ContentsCall::Results kept;
    {
        // While the call stands it answers the results: the node's
        // recording, still open, takes them in.
        const std::lock_guard<std::mutex> g(call.lateLock);
        if (call.pContext || !call.late) return;
        kept = call.kept;
    }
    // Handed up after the node's recording ended: the parent level covers
    // what the contents cover and depends on what they depend on.
    if (WzGsUpdateState* pParent = state.parent())
        pParent->mergeResults(kept.extents, std::uint32_t(std::max(kept.lineweight, 0)), kept.aware);
    // Let go of by an aborted pass, the contents may not all be drawn.
    if (WzGsUpdateContext* pContext = state.root() ? state.root()->callerContext() : nullptr)
        if (pContext->vectorizer().passAborted())
        {
            const std::lock_guard<std::mutex> g(call.lateLock);
            call.lateAborted = true;
        }
    // The node's extents and its index entry are the calling thread's once
    // the workers have left; outside a run this is that thread.
    WzGsMtContext* pRun = state.root() ? state.root()->mtContext() : nullptr;
    const bool withIndex = pRun == call.pRun;
    if (pRun)
    {
        WzGsRefPtr<ContentsCall> held(&call);
        {
            const std::lock_guard<std::mutex> g(call.lateLock);
            call.deliveryPending = true;
        }
        if (pRun->deferToCaller([held, withIndex] { deliverLate(*held, withIndex, true); })) return;
        // No memory to keep it: the view's word at least, which the node
        // owns while it is drawn.
        deliverLate(call, false, false);
        return;
    }
    deliverLate(call, withIndex, true);
}

void WzGsBlockReferenceNode::deliverLate(ContentsCall& call, bool withIndex, bool widen)
{
    const std::lock_guard<std::mutex> g(call.lateLock);
    call.deliveryPending = false;
    WzGsBlockReferenceNode* pNode = call.pLateNode;
    if (!pNode) return;
    // The view's word depends on what the contents depend on, and the node
    // draws anew for the view: its recording lacks what the contents drew
    // (or an attempt given up was not drawn again). Until then a display
    // culled by the node's extents or found through the index still meets
    // the contents: both take in the box, measured where the node's
    // recording was.
    WzGsAwareFlagsArray& word = pNode->m_aware;
    const std::uint32_t v = call.viewIndex;
    word.setAwareFlags(v, (word.isUnset(v) ? 0u : word.awareFlags(v)) | call.kept.aware);
    word.setValid(false, v);
    // The node's recording, made before an abort cut its contents short,
    // stands for contents that were not all drawn (their definition is not
    // valid, or their list not complete) and would keep showing them so:
    // it goes, and the next update draws the reference again, as one thread
    // keeps no recording of a reference whose drawing was aborted.
    if (call.lateAborted)
    {
        pNode->WzGsEntityNode::invalidate(nullptr, nullptr, 0);
        return;
    }
    if (!widen || !call.kept.extents.isValidExtents()) return;
    // In the world, as a recording keeps its extents (the vectorizer takes
    // what it measured back there).
    WzGeExtents3d box = call.kept.extents;
    try
    {
        if (call.repeated)
        {
            // As the drawing repeats what it drew at the corner cells (the
            // layout is learned by the time the drawing ended; its offsets
            // lie in the world, as the box does).
            std::vector<WzGeVector3d> offsets;
            pNode->repeatedCellOffsets(offsets);
            const WzGeExtents3d first = box;
            for (const WzGeVector3d& step : offsets)
            {
                const WzGeExtents3d copy(first.minPoint() + step, first.maxPoint() + step);
                if (copy.isValidExtents()) box.addExtents(copy);
            }
        }
        pNode->widenRecordedExtents(v, box, withIndex ? call.pIndex : nullptr);
    }
    catch (...)
    {
        // No memory for the offsets or in the index, or a view the node
        // keeps no link for: it is drawn anew for the view all the same.
    }
}

bool WzGsBlockReferenceNode::contentsStillComing() const
{
    for (const WzGsRefPtr<ContentsCall>& p : m_outlivingCalls)
        if (p->stillComing()) return true;
    return false;
}

void WzGsBlockReferenceNode::forgetOutlivingCalls() noexcept
{
    for (const WzGsRefPtr<ContentsCall>& p : m_outlivingCalls)
    {
        const std::lock_guard<std::mutex> g(p->lateLock);
        p->pLateNode = nullptr;
    }
    m_outlivingCalls.clear();
}

void WzGsBlockReferenceNode::retryContentsHook(void* pCall, WzGsUpdateState& state)
{
    auto& call = *static_cast<ContentsCall*>(pCall);
    {
        // A node that went has nothing to draw into.
        const std::lock_guard<std::mutex> g(call.lateLock);
        if (!call.pLateNode) return;
    }
    WzGsBlockReferenceNode& node = call.node;
    // Run by a worker that stands in the outer state: its own context.
    WzGsUpdateContext* pContext = state.root() ? state.root()->callerContext() : nullptr;
    if (!pContext || pContext->currentState() != &state || !node.m_pBlockNode) return;
    const WzGiDrawablePtr pBlock = node.m_pBlockNode->underlyingDrawable();
    if (!pBlock) return;
    WzGsSharedRefRequest request;
    bool sharingPermitted = false;
    node.fillContentsRequest(*pContext, request, sharingPermitted);
    call.before = node.m_impl;
    WzGsBlockReferenceNodeImpl* pImpl = node.ensureImpl(sharingPermitted, request);
    {
        const std::lock_guard<std::mutex> g(call.lateLock);
        call.pContext = pContext;
        call.pBlock = pBlock.get();
    }
    struct Back
    {
        ContentsCall& call;
        ~Back()
        {
            // Drawn after the node's own drawing ended: delivered late.
            const std::lock_guard<std::mutex> g(call.lateLock);
            call.pContext = nullptr;
            call.pBlock = nullptr;
            call.late = true;
        }
    } back{call};
    node.drawContentsInState(call, *pImpl, true);
    if (call.retry) node.retryContents(call);
}

void WzGsBlockReferenceNode::setViewContents(std::uint32_t viewIndex, WzGsBlockReferenceNodeImpl* pContents)
{
    if (viewIndex >= m_viewContents.size())
    {
        if (!pContents) return;
        m_viewContents.resize(std::size_t(viewIndex) + 1);
    }
    m_viewContents[viewIndex] = WzSmartPtr<WzGsBlockReferenceNodeImpl>(pContents);
    if (pContents) return;
    // Nothing kept for any view: the array goes.
    while (!m_viewContents.empty() && !m_viewContents.back()) m_viewContents.pop_back();
}

void WzGsBlockReferenceNode::keepForOtherViews(const WzSmartPtr<WzGsBlockReferenceNodeImpl>& before,
                                               std::uint32_t viewIndex)
{
    if (!before || before == m_impl || !before->firstEntity()) return;
    // Only views the reference was drawn for hold a recording that shows
    // the contents; a view keeping contents of its own keeps those.
    for (std::uint32_t j = 0; j < m_aware.size(); ++j)
        if (j != viewIndex && !m_aware.isUnset(j) && (j >= m_viewContents.size() || !m_viewContents[j]))
            setViewContents(j, before.get());
}

template <class F> void WzGsBlockReferenceNode::forEachContents(F f) const
{
    std::vector<WzGsBlockReferenceNodeImpl*> met;
    const auto once = [&](WzGsBlockReferenceNodeImpl* p)
    {
        if (!p || std::find(met.begin(), met.end(), p) != met.end()) return;
        met.push_back(p);
        f(*p);
    };
    once(m_impl.get());
    once(m_plainImpl.get());
    for (const auto& p : m_viewContents) once(p.get());
}

WzGsBlockReferenceNodeImpl* WzGsBlockReferenceNode::contentsFor(const WzGsViewImpl* pView) const
{
    if (!m_viewContents.empty())
    {
        const std::uint32_t i = brViewIndex(brModel(*this), pView);
        if (i < m_viewContents.size() && m_viewContents[i]) return m_viewContents[i].get();
    }
    return m_impl.get();
}

void WzGsBlockReferenceNode::drawCellContents(WzGsUpdateContext& context, WzGiDrawable* pBlock, std::int64_t,
                                              bool, WzGeExtents3d& extents, std::int32_t& lineweight,
                                              std::uint32_t& aware)
{
    drawContents(context, pBlock, extents, lineweight, aware);
}

void WzGsBlockReferenceNode::attachToBlock(WzGiDrawable* pBlock)
{
    WzGsBaseModel* pModel = brModel(*this);
    if (!pModel || !pBlock) return;
    // The block's node learns who draws it, so that a change of the block
    // reaches this reference; a block that has a node of another kind (a
    // layout's) has none to register with.
    // Workers of a multithreaded regeneration may meet a block first at
    // once: the check and the making are one step under the node list's
    // lock (entered only while several threads run).
    WzGsNode* pBlockNode = nullptr;
    {
        WzMutexGuard guard(pModel->helper().nodeListLock());
        pBlockNode = WzGsNode::ofDrawable(pBlock, pModel);
        if (!pBlockNode) pBlockNode = pModel->createNode(WzGsBaseModel::kBlockNode, pBlock, true);
    }
    if (pBlockNode && pBlockNode->nodeType() == WzGsNode::kBlockNode)
        attachToBlockNode(static_cast<WzGsBlockNode*>(pBlockNode));
}

WzGsBlockReferenceNode::WzGsBlockReferenceNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach)
    : WzGsEntityNode(pModel, pDrawable, attach)
{
}

WzGsBlockReferenceNode::~WzGsBlockReferenceNode()
{
    // A damaged chain must not escape a destructor: what is left is lost
    // with the node.
    try
    {
        destroyAttributes();
    }
    catch (const WzError&)
    {
        m_pFirstAttribute = nullptr;
    }
    forgetOutlivingCalls();
    destroyNodes();
    attachToBlockNode(nullptr);
}

bool WzGsBlockReferenceNode::regeneratesEveryUpdate(std::uint32_t viewIndex) const noexcept
{
    if (viewIndex >= m_aware.size()) return false;
    return (m_aware.awareFlags(viewIndex) & kBrAwareEveryUpdate) != 0;
}

bool WzGsBlockReferenceNode::needsRegeneration(std::uint32_t viewIndex)
{
    if (!m_aware.isValid(viewIndex)) return true;
    const std::uint32_t aware = referenceAwareFlags(viewIndex);
    if (aware == WzGsAwareFlagsArray::kUnset) return false;
    const WzGsBaseModel* pModel = brModel(*this);
    if (!pModel) return false;
    if ((pModel->viewPropsFlags(viewIndex) & aware) == 0) return false;
    m_aware.setValid(false, viewIndex);
    return true;
}

void WzGsBlockReferenceNode::invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask)
{
    // Only the words of a reference drawn as one tell what it depends on; a
    // reference recorded as a plain entity goes by its recording. Layers
    // frozen in the view are not among the words (a reference on a frozen
    // layer draws nothing, whatever layer its parts lie on): it draws anew.
    if (pView && mask != kBrMaskAll && mask != kGsPropFrozenLayers && (flags() & kDrawnAsReference))
    {
        const std::uint32_t i = brViewIndex(brModel(*this), pView);
        if (awareFlagsUnset(i) || (mask & m_aware.awareFlags(i)) == 0) return;
    }
    setFlagBits(kDrawnAsReference, false);
    WzGsEntityNode::invalidate(pParent, pView, mask);
    m_aware.clear();
    if (isProxy()) return;
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    if (pDrawable && attributesMatch(pDrawable.get(), m_pFirstAttribute))
        brEachInChain(m_pFirstAttribute, [&](WzGsEntityNode& n)
        {
            n.invalidate(nullptr, pView, mask);
            return true;
        });
    else
        destroyAttributes();
    if (m_impl && !m_impl->invalidate(pParent, pView, mask)) m_impl = nullptr;
    if (m_plainImpl) m_plainImpl->invalidate(pParent, pView, mask);
    // What a view kept of an earlier implementation is drawn again with the
    // view; for all views, everything is.
    if (!pView)
        m_viewContents.clear();
    else
        setViewContents(brViewIndex(brModel(*this), pView), nullptr);
}

void WzGsBlockReferenceNode::destroy()
{
    forgetOutlivingCalls();
    attachToBlockNode(nullptr);
    destroyAttributes();
    m_aware.clear();
    if (m_impl && !m_impl->destroySubitems()) m_impl = nullptr;
    m_plainImpl = nullptr;
    m_viewContents.clear();
    WzGsEntityNode::destroy();
}

void WzGsBlockReferenceNode::destroyAttributes()
{
    destroyChain(m_pFirstAttribute);
}

void WzGsBlockReferenceNode::destroyChain(WzGsEntityNode*& pFirst)
{
    while (WzGsEntityNode* p = pFirst)
    {
        if (p->hasPerViewportLinks()) throw WzError_InvalidIndex();
        pFirst = p->nextEntity(0);
        p->destroy();
        delete p;
    }
}

bool WzGsBlockReferenceNode::attributesMatch(const WzGiDrawable* pDrawable, const WzGsEntityNode* pFirst)
{
    const auto* pPE = dynamic_cast<const WzDbBaseBlockRefPE*>(blockRefPE(pDrawable));
    if (!pPE) return false;
    const WzSmartPtr<WzRxIterator> it = pPE->attributeIterator(pDrawable, true);
    const WzGsEntityNode* pNode = pFirst;
    std::uint32_t budget = kBrChainBudget;
    for (; it && !it->done() && budget > 0; it->next(), --budget)
    {
        if (!pNode) return false;
        if (pNode->hasPerViewportLinks()) throw WzError_InvalidIndex();
        const WzRxObjectPtr pObject = it->object();
        const auto* pAttribute = dynamic_cast<const WzGiDrawable*>(pObject.get());
        if (!pAttribute || pAttribute->id().isNull() || pAttribute->id() != pNode->persistentId()) return false;
        pNode = pNode->nextEntity(0);
    }
    return pNode == nullptr;
}

WzGsEntityNode* WzGsBlockReferenceNode::firstContentNode() const
{
    return m_impl ? m_impl->firstEntity() : nullptr;
}

bool WzGsBlockReferenceNode::isEmpty() const
{
    if (flags() & kExtentsValid) return false;
    if (firstContentNode() || m_pFirstAttribute) return false;
    bool contents = false;
    forEachContents([&](WzGsBlockReferenceNodeImpl& impl) { contents = contents || impl.firstEntity(); });
    if (contents) return false;
    // Drawn as a plain entity, the reference's recording holds it all.
    return WzGsEntityNode::isEmpty();
}

namespace
{
// The node's recording for the view used a layer whose traits are to be
// taken again.
bool brLayersChanged(WzGsEntityNode& node, WzGsViewImpl* pView)
{
    const WzGsEntityNode::MetafilePtr m = node.metafileForDisplay(pView);
    return m && WzGsEntityNode::layersChanged(*m, brViewIndex(brModel(node), pView));
}

bool brChainLayersChanged(WzGsEntityNode* pFirst, WzGsViewImpl* pView)
{
    bool any = false;
    brEachInChain(pFirst, [&](WzGsEntityNode& n)
    {
        any = brLayersChanged(n, pView);
        return !any;
    });
    return any;
}
}  // namespace

bool WzGsBlockReferenceNodeImpl::layersChanged(WzGsViewImpl* pView) const
{
    return brChainLayersChanged(firstEntity(), pView);
}

bool WzGsBlockReferenceNode::layersChanged(WzGsViewImpl* pView)
{
    if (!(flags() & kDrawnAsReference)) return true;
    if (brLayersChanged(*this, pView)) return true;
    const WzGsBlockReferenceNodeImpl* pContents = contentsFor(pView);
    return (pContents && pContents->layersChanged(pView)) || brChainLayersChanged(m_pFirstAttribute, pView);
}

void WzGsBlockReferenceNode::display(WzGsDisplayContext& context)
{
    WzGsHighlightScope scope(*this, context.vectorizer(), m_highlightBranch.get());
    WzGsEntityNode::display(context);
}

void WzGsBlockReferenceNode::displayNested(WzGsDisplayContext& context)
{
    const bool wholeBranch = (flags() & kHighlightedAll) != 0;
    WzGsBlockReferenceNodeImpl* pContents = contentsFor(context.vectorizer().cacheView());
    if (pContents && pContents->firstEntity()) pContents->display(context, wholeBranch);
    displayAttributeChain(context, m_pFirstAttribute);
}

void WzGsBlockReferenceNode::displayAs(WzGsCacheVectorizer& vectorizer, std::int32_t displayType)
{
    WzGsBlockReferenceNodeImpl* pContents = contentsFor(vectorizer.cacheView());
    if (!pContents && !m_pFirstAttribute)
    {
        WzGsEntityNode::displayAs(vectorizer, displayType);
        return;
    }
    if (pContents) pContents->playAll(vectorizer, displayType);
    displayChainAs(vectorizer, m_pFirstAttribute, displayType);
}

void WzGsBlockReferenceNode::displayChainAs(WzGsCacheVectorizer& vectorizer, WzGsEntityNode* pFirst,
                                            std::int32_t displayType)
{
    brEachInChain(pFirst, [&](WzGsEntityNode& node)
    {
        if (vectorizer.passAborted()) return false;
        node.displayAs(vectorizer, displayType);
        return true;
    });
}

void WzGsBlockReferenceNode::displayAttributeChain(WzGsDisplayContext& context, WzGsEntityNode* pFirst)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    const bool wholeBranch = (flags() & kHighlightedAll) != 0;
    const bool all = wholeBranch && vect.isHighlighted();
    WzGsMarkerBranch* pBranch = vect.highlightBranch();
    std::int64_t k = 0;
    brEachInChain(pFirst, [&](WzGsEntityNode& node)
    {
        if (all || !pBranch)
        {
            displayChild(context, *this, node);
            return !vect.passAborted();
        }
        // Attributes are the reference's sub-entities by their place in
        // the chain: the branch's markers pick them.
        ++k;
        if (!pBranch->hasMarker(k) || node.isHighlighted())
        {
            displayChild(context, *this, node);
            return !vect.passAborted();
        }
        BrHighlightAll on(vect);
        node.highlight(true, false);
        try
        {
            node.display(context);
        }
        catch (...)
        {
            node.highlight(false, false);
            throw;
        }
        node.highlight(false, false);
        return !vect.passAborted();
    });
}

bool WzGsBlockReferenceNode::select(WzGsCacheVectorizer& vectorizer, WzSiSelectVisitor& visitor, std::int32_t mode)
{
    if (isProxy()) return false;
    // Contents drawn under a transform of the conveyor's own are tested
    // only by a vectorizer that tests what was recorded.
    if ((flags() & kContentsTransformed) && !vectorizer.selectsByGeometry()) return false;
    WzGsViewImpl* pView = vectorizer.cacheView();
    if (!pView || !isValid(brViewIndex(brModel(*this), pView))) return false;
    const MetafilePtr m = metafileForDisplay(pView);
    // Only a recording with the marker can hand the selection down; a
    // record of another mapping of the view is not one to follow.
    if (!m || m->direct || !recordSuitsView(*m, pView->viewportIndexFor(brModel(*this)))) return false;
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    if (!pDrawable) return false;
    setFlagBits(kSelectionMissed, true);
    if (!(flags() & kExtentsValid) && !firstContentNode() && !m_pFirstAttribute) return true;
    struct Selection
    {
        WzGsBlockReferenceNode& node;
        WzGsCacheVectorizer& vect;
        WzSiSelectVisitor& visitor;
        std::int32_t mode;
        WzGiDrawable* pDrawable;
        const Metafile* pMetafile;
    } selection{*this, vectorizer, visitor, mode, pDrawable.get(), m.get()};
    vectorizer.selectAsDrawable(pDrawable.get(), persistentId(), true, WzGiDrawable::kDrawableUsesNesting,
                                [](void* pData)
                                {
                                    auto& s = *static_cast<Selection*>(pData);
                                    WzGsSelectContext context(s.vect, s.pDrawable, s.visitor, s.mode);
                                    // Without a test of recorded geometry only the
                                    // parts holding the contents' marker are taken.
                                    const bool byGeometry = s.vect.selectsByGeometry();
                                    const bool hit = playLayers(*s.pMetafile, s.vect,
                                                                byGeometry ? kDisplaySelect : kDisplayNested,
                                                                s.pDrawable, &context, &s.node);
                                    s.node.setFlagBits(kSelectionMissed, !hit);
                                    if (hit && (s.node.flags() & kExtentsValid)) s.vect.reportSelectionHit();
                                },
                                &selection);
    return true;
}

bool WzGsBlockReferenceNode::selectNested(WzGsCacheVectorizer& vectorizer, WzGiDrawable* pDrawable,
                                          WzSiSelectVisitor& visitor, std::int32_t mode)
{
    WzGsSelectContext context(vectorizer, pDrawable, visitor, mode);
    const bool hit = selectContents(context, contentsFor(vectorizer.cacheView()), true);
    return selectAttributeChain(vectorizer, m_pFirstAttribute) || hit;
}

bool WzGsBlockReferenceNode::selectContents(WzGsSelectContext& context, WzGsBlockReferenceNodeImpl* pContents,
                                            bool underBlockTransform, const WzGeMatrix3d* pPlacement)
{
    if (!pContents || !pContents->firstEntity()) return false;
    WzGsCacheVectorizer& vect = context.vectorizer();
    struct Selection
    {
        WzGsSelectContext& context;
        WzGsBlockReferenceNodeImpl& contents;
        WzGeMatrix3d xfm;
        bool pushTransform;
        bool testExtents;
        bool hit = false;
    } selection{context, *pContents, WzGeMatrix3d(), false,
                (flags() & kExtentsValid) && !(flags() & kExtentsOutOfRange)};
    // A shared reference takes its own transform onto the vectorizer.
    if (pPlacement)
    {
        selection.pushTransform = true;
        selection.xfm = *pPlacement;
    }
    else if (underBlockTransform && !pContents->isSharedReference())
    {
        selection.pushTransform = true;
        WzGiDrawable* pDrawable = context.drawable();
        if (const auto* pPE = dynamic_cast<const WzDbBaseBlockRefPE*>(blockRefPE(pDrawable)))
            selection.xfm = pPE->blockTransform(pDrawable);
    }
    const auto run = [](void* pData)
    {
        auto& s = *static_cast<Selection*>(pData);
        WzGsCacheVectorizer& v = s.context.vectorizer();
        if (!s.pushTransform)
        {
            s.hit = s.contents.select(v, s.context, s.testExtents, s.context.mode());
            return;
        }
        WzGiWorldGeometry& geometry = v.logTarget();
        geometry.pushModelTransform(s.xfm);
        struct Pop
        {
            WzGiWorldGeometry& g;
            ~Pop() { g.popModelTransform(); }
        } pop{geometry};
        s.hit = s.contents.select(v, s.context, s.testExtents, s.context.mode());
    };
    // The block stands below the reference as it does when the reference
    // is drawn whole.
    const WzGiDrawablePtr pBlock = m_pBlockNode ? m_pBlockNode->underlyingDrawable() : WzGiDrawablePtr();
    if (!pBlock || !vect.selectAsDrawable(pBlock.get(), m_pBlockNode->persistentId(), false,
                                          WzGiDrawable::kDrawableUsesNesting | WzGiDrawable::kDrawableIsCompoundObject,
                                          run, &selection))
        run(&selection);
    return selection.hit;
}

bool WzGsBlockReferenceNode::selectAttributeChain(WzGsCacheVectorizer& vectorizer, WzGsEntityNode* pFirst)
{
    bool hit = false;
    std::int64_t k = 0;
    brEachInChain(pFirst, [&](WzGsEntityNode& node)
    {
        BrSelectionMarker marker(vectorizer, ++k);
        node.select(vectorizer);
        if (!(node.flags() & kSelectionMissed)) hit = true;
        return true;
    });
    return hit;
}

void WzGsBlockReferenceNode::spatialQueryNested(const WzSiShape& shape, const WzGeTolerance& tol, WzSiVisitor& visitor)
{
    // Every list a view keeps answers: until each view draws the reference
    // again, what one shows may not be what the implementation holds.
    forEachContents([&](WzGsBlockReferenceNodeImpl& contents)
    {
        if (contents.firstEntity()) contents.spatialQuery(shape, tol, visitor);
    });
    brEachInChain(m_pFirstAttribute, [&](WzGsEntityNode& node)
    {
        // A node without extents cannot be ruled out.
        WzGeExtents3d box;
        if (!(node.flags() & kExtentsValid) || !node.extents(box))
            visitor.visit(&node, false);
        else if (shape.intersects(box, false, tol))
            visitor.visit(&node, shape.contains(box, false, tol));
        return true;
    });
}

bool WzGsBlockReferenceNode::spatialQuery(WzGsViewImpl* pView, const WzSiShape& shape, const WzGeTolerance& tol,
                                          WzSiVisitor& visitor)
{
    const MetafilePtr m = metafileForView(pView, nullptr, 3);
    if (!m) return false;
    WzGsSpQueryContext context(pView, shape, tol, visitor);
    return visitNestedMetafiles(*m, pView, *this, context);
}

void WzGsBlockReferenceNode::destroyNodes()
{
    if (m_impl && !m_impl->destroyNodes()) m_impl = nullptr;
    m_plainImpl = nullptr;
    m_viewContents.clear();
}
void WzGsBlockReferenceNode::attachToBlockNode(WzGsBlockNode* pBlockNode)
{
    if (pBlockNode == m_pBlockNode) return;
    // Contents and attributes recorded for one block mean nothing for
    // another; a drawing in progress matches attributes from the empty chain.
    if (m_pBlockNode)
    {
        destroyNodes();
        m_impl = nullptr;
        destroyAttributes();
        if (m_ppAttributeHead == &m_pFirstAttribute) pointAttributeCursorAt(&m_pFirstAttribute);
        WzGsBlockNode* pOld = m_pBlockNode;
        m_pBlockNode = nullptr;
        pOld->removeBlockReference(this);
    }
    m_pBlockNode = pBlockNode;
    if (pBlockNode) pBlockNode->addBlockReference(this);
}

WzGsBlockReferenceNodeImpl* WzGsBlockReferenceNode::ensureImpl(bool sharingPermitted, const WzGsSharedRefRequest& request)
{
    if (m_impl && m_impl->isSharedReference())
    {
        auto* pShared = static_cast<WzGsSharedReferenceImpl*>(m_impl.get());
        WzGsSharedRefDefinition* pDefinition = pShared->definition();
        if (m_pBlockNode && m_pBlockNode->sharingDisabled() != 0)
        {
            if (pDefinition)
            {
                WzMutexGuard guard(m_pBlockNode->definitionsLock());
                m_pBlockNode->removeDefinition(pDefinition);
            }
            sharingPermitted = false;
            m_impl = nullptr;
        }
        else if (!pDefinition || (pDefinition->mtFlags() & WzGsSharedRefDefinition::kDiscarded) ||
                 pDefinition->owner() != 0)
            m_impl = nullptr;
    }
    if (!m_impl && m_pBlockNode && m_pBlockNode->sharingDisabled() == 0 && passMayShare(sharingPermitted, request))
    {
        m_impl = WzSmartPtr<WzGsBlockReferenceNodeImpl>(m_pBlockNode->createSharedReference(request));
        if (m_impl && !static_cast<WzGsSharedReferenceImpl*>(m_impl.get())
                           ->admittedByCulling(request.pCullingObject, request.pModel, request.viewIndex,
                                               request.pVectorizer))
            m_impl = nullptr;
    }
    if (!m_impl) m_impl = WzSmartPtr<WzGsBlockReferenceNodeImpl>(wzGsNewImpl<WzGsReferenceImpl>());
    return m_impl.get();
}

bool WzGsBlockReferenceNode::passMayShare(bool sharingPermitted, const WzGsSharedRefRequest& request) const
{
    return sharingPermitted && request.vectorizerAcceptsShared && !request.stateForbidsSharing &&
           (request.contextIgnoresHighlight || (!m_highlightBranch && !request.vectorizerHasBranch));
}

bool WzGsBlockReferenceNode::isProxy() const
{
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    if (!pDrawable) return false;
    WzDbDatabase* pDb = nullptr;
    const auto* pPE = dynamic_cast<const WzDbBaseDatabasePE*>(databasePEOfOwnerDatabase(pDrawable.get(), pDb));
    return pPE && pPE->isProxyObject(pDrawable.get());
}

void WzGsBlockReferenceNode::propagateLayerChanges(WzGsViewImpl* pView)
{
    if (pView && layersChanged(pView))
    {
        WzGeExtents3d box;
        if ((flags() & kExtentsValid) && extents(box) && box.isValidExtents())
            pView->invalidate(box, brModel(*this), std::int32_t(maxLineweight()));
        invalidate(nullptr, nullptr, 0);
    }
    pruneReuseMetafiles();
}

void WzGsBlockReferenceNode::keepMetafilesForReuse()
{
    WzGsEntityNode::keepMetafilesForReuse();
    m_aware.clear();
    if (isProxy()) return;
    brEachInChain(m_pFirstAttribute, [](WzGsEntityNode& n)
    {
        n.keepMetafilesForReuse();
        return true;
    });
    forEachContents([](WzGsBlockReferenceNodeImpl& impl) { impl.keepMetafilesForReuse(); });
}

void WzGsBlockReferenceNode::releaseReuseMetafiles()
{
    WzGsEntityNode::releaseReuseMetafiles();
    brEachInChain(m_pFirstAttribute, [](WzGsEntityNode& n)
    {
        n.releaseReuseMetafiles();
        return true;
    });
    forEachContents([](WzGsBlockReferenceNodeImpl& impl) { impl.releaseReuseMetafiles(); });
}

std::uint32_t WzGsBlockReferenceNode::pruneReuseMetafiles()
{
    const std::uint32_t kept = WzGsEntityNode::pruneReuseMetafiles();
    if (isProxy()) return kept;
    brEachInChain(m_pFirstAttribute, [](WzGsEntityNode& n)
    {
        n.pruneReuseMetafiles();
        return true;
    });
    forEachContents([](WzGsBlockReferenceNodeImpl& impl) { impl.pruneReuseMetafiles(); });
    return kept;
}
