#include "graphics/gs/cache/blockref/WzGsReferenceImpl.h"

#include <algorithm>
#include <new>

#include "geometry/spatialindex/WzSiShape.h"
#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "gi/WzGiDrawable.h"
#include "gi/select/WzGiSelectProc.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/cache/WzGsUpdateState.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"
#include "graphics/gs/cache/blockref/WzGsWorldDrawRegenUpdate.h"
#include "graphics/gs/mt/WzGsMtContextImpl.h"
#include "graphics/gs/cache/blockref/WzGsWorldDrawRegen.h"
#include "runtime/host/WzMutex.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/WzGsSelectContext.h"
#include "graphics/gs/cache/WzGsSelection.h"
#include "graphics/gs/cache/blockref/WzGsEntityChainWalk.h"
#include "graphics/vectorizer/WzGiLayerTraitsTaker.h"
#include "runtime/errors/WzError.h"

namespace
{
// The vectorizer's aware bit of drawables drawn on every update.
constexpr std::uint32_t kRiAwareEveryUpdate = 0x80000;

// Walks the list, never further than its count (a damaged link cannot loop).
template <class F> void riEach(WzGsEntityNode* pFirst, std::uint32_t count, F f)
{
    std::uint32_t budget = count;
    for (WzGsEntityNode* p = pFirst; p && budget > 0; --budget)
    {
        WzGsEntityNode* pNext = p->nextEntity(0);
        f(p);
        p = pNext;
    }
}

// One node of the list shown highlighted for its display: a failure is
// reported and the highlight taken back, so the other nodes still show.
void riDisplayHighlighted(WzGsDisplayContext& context, WzGsEntityNode& node)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    const WzDbObjectId id = node.isPersistent() ? node.persistentId() : WzDbObjectId();
    node.highlight(true, false);
    try
    {
        node.display(context);
    }
    catch (const std::bad_alloc&)
    {
        node.highlight(false, false);
        throw;
    }
    catch (...)
    {
        vect.reportHandledFailure(id);
    }
    node.highlight(false, false);
}

// The node's recording for the view lies on a frozen layer: it draws
// nothing now and must draw once the layer is thawed, and no other record
// would tell that to the reference.
bool riOnFrozenLayer(WzGsEntityNode& node, WzGsViewImpl* pView, std::uint32_t viewIndex)
{
    const WzGsEntityNode::MetafilePtr m = node.metafileForDisplay(pView);
    if (!m) return false;
    const auto frozen = [viewIndex](const WzGsNode* pLayer)
    {
        if (!pLayer || pLayer->nodeType() != WzGsNode::kLayerNode) return false;
        const auto* pLayerNode = static_cast<const WzGsLayerNode*>(pLayer);
        if (!pLayerNode->isReadyFor(viewIndex)) return true;  // not known yet: kept
        return (pLayerNode->traitsForView(viewIndex).m_flags & WzGiLayerTraitsData::kFrozen) != 0;
    };
    if (frozen(m->pOwnLayer)) return true;
    for (const WzGsEntityNode::LayerEntry& e : m->entries)
        if (frozen(e.pLayer)) return true;
    return false;
}

// Clears the vectorizer's bit of each node the shape may touch.
class RiMarkReached : public WzSiVisitor
{
public:
    RiMarkReached(const WzSiShape& shape, const WzGeTolerance& tol, std::uint32_t bit) : m_shape(shape), m_tol(tol), m_bit(bit) {}
    void visit(WzSiEntity* pEntity, bool completelyInside) override
    {
        auto* pNode = static_cast<WzGsEntityNode*>(pEntity);
        WzGeExtents3d box;
        if (!completelyInside && pNode->extents(box) && !m_shape.intersects(box, false, m_tol))
            return;
        pNode->setVisibilityBits(m_bit, false);
    }

private:
    const WzSiShape& m_shape;
    WzGeTolerance m_tol;
    std::uint32_t m_bit;
};

// Shows each node the shape may touch as the index reports it (a node not
// wholly inside, with extents in range, only when they meet the shape).
class RiDisplayReached : public WzSiVisitor
{
public:
    RiDisplayReached(const WzSiShape& shape, const WzGeTolerance& tol, WzGsDisplayContext& context, bool highlighted)
        : m_shape(shape), m_tol(tol), m_context(context), m_highlighted(highlighted)
    {
    }
    void visit(WzSiEntity* pEntity, bool completelyInside) override
    {
        auto* pNode = static_cast<WzGsEntityNode*>(pEntity);
        if (m_context.vectorizer().passAborted()) return;
        if (pNode->hasPerViewportLinks()) throw WzError_InvalidIndex();
        WzGeExtents3d box;
        if (!completelyInside && (pNode->flags() & WzGsEntityNode::kExtentsValid) &&
            !(pNode->flags() & WzGsEntityNode::kExtentsOutOfRange) && pNode->extents(box) &&
            !m_shape.intersects(box, false, m_tol))
            return;
        if (!m_highlighted || pNode->isHighlighted())
            pNode->display(m_context);
        else
            riDisplayHighlighted(m_context, *pNode);
    }

private:
    const WzSiShape& m_shape;
    WzGeTolerance m_tol;
    WzGsDisplayContext& m_context;
    bool m_highlighted;
};
}  // namespace

namespace
{
// The content records under a shared-reference chain whose root was marked
// (a part of it culled, or claimed by another): the state is not shareable.
bool riChainGivenUp(WzGsUpdateContext& context)
{
    WzGsUpdateState* pState = context.currentState();
    const WzGsSharedRefChain* pChain = pState ? pState->sharedChain() : nullptr;
    if (!pChain || !pChain->root()->isMarked()) return false;
    pState->setShareable(false);
    return true;
}
}  // namespace

WzGsReferenceImpl::~WzGsReferenceImpl()
{
    // Nodes left in the list belong to nobody else.
    destroyNodes();
}

void WzGsReferenceImpl::update(WzGsUpdateContext& context, WzGsBaseModel& model, WzGiDrawable* pBlock,
                               WzGeExtents3d& extents, std::int32_t& lineweight, std::uint32_t& aware)
{
    extents = WzGeExtents3d();
    lineweight = 0;
    aware = 0;
    const std::uint32_t viewIndex = context.view() ? context.view()->viewportIndexFor(&model) : 0;
    WzGsCacheVectorizer& vect = context.vectorizer();
    m_handedOut = false;
    if (!pBlock) return;
    // The nodes' results reach the state when the workers have updated them.
    m_handedOut = handOutNodes(context, model, pBlock);
    if (m_handedOut) return;
    WzGsEntityNode* pTail = nullptr;
    {
        // Each node is brought up to date as the block draws it.
        WzStaticRxObject<WzGsWorldDrawRegenUpdate> regen(context, model, *this, m_index.get());
        pBlock->worldDraw(&regen);
        m_flags &= ~(kListIncomplete | kNodesDropped);
        m_droppedAwareness = 0;
        if (regen.nodesDropped())
        {
            m_flags |= kNodesDropped;
            m_droppedAwareness = regen.droppedAwareness();
        }
        extents = regen.extents();
        lineweight = std::int32_t(regen.maxLineweightIndex());
        aware = regen.awareness();
        pTail = regen.tail();
    }
    // Read once the draw has ended: it links the nodes of erased entities
    // behind the others then.
    WzGsEntityNode* const pRest = pTail ? pTail->nextEntity(0) : m_pFirst;
    if (vect.passAborted()) return;
    // In the pass for the last viewport that shows the container, an entity
    // that drew nothing and need not be drawn on every update has no node
    // worth keeping: the next walk of the block makes it again. While
    // workers regenerate, the node is deleted on the calling thread when
    // they have left.
    WzGsMtContext* const pMt = context.root().mtContext();
    const bool dropping = context.root().isLastViewport();
    // The nodes the block drew were updated and counted as it drew them;
    // those it did not draw again stay behind the others and are updated here.
    bool behind = false;
    std::uint32_t budget = m_entityCount;
    WzGsEntityNode* pKept = nullptr;
    for (WzGsEntityNode* p = m_pFirst; p && budget > 0; --budget)
    {
        if (p == pRest) behind = true;
        if (p->hasPerViewportLinks()) throw WzError_InvalidIndex();
        WzGsEntityNode* pNext = p->nextEntity(0);
        if (!behind && !dropping)
        {
            pKept = p;
            p = pNext;
            continue;
        }
        if (behind)
        {
            p->update(context, nullptr, nullptr);
            if (vect.passAborted()) return;
            if (WzGeExtents3d box; p->extentsInView(nullptr, box)) vect.cullRecorded(box);
            if (riChainGivenUp(context))
            {
                // The content records for a shared definition its chain
                // gave up: nothing gathered from here on is kept.
                aware |= vect.awareFlags();
                return;
            }
        }
        std::uint32_t nodeAware = 0;
        WzGsWorldDrawRegenUpdate::dependenciesInView(*p, viewIndex, nodeAware);
        if (dropping && dropIfEmpty(pKept, p, context.view(), viewIndex, nodeAware, pMt))
        {
            p = pNext;
            continue;
        }
        pKept = p;
        if (behind)
        {
            WzGsWorldDrawRegenUpdate::addNodeExtents(extents, *p);
            lineweight = std::max(lineweight, std::int32_t(p->maxLineweight()));
            aware |= nodeAware;
        }
        p = pNext;
    }
    // What the dropped entities depended on still counts for the owner.
    aware |= m_droppedAwareness;
}

namespace
{
// Release callbacks of the level a list's nodes are handed out under. Its
// results and its loss of shareability go to the state the list was drawn
// in, as those of nodes updated there do.
void riHandedOutToParent(void*, WzGsUpdateState& level)
{
    WzGsUpdateState* pParent = level.parent();
    if (!pParent) return;
    pParent->mergeResults(level.extents(), level.maxLineweightIndex(), level.awareFlags());
    if (!level.isShareable()) pParent->setShareable(false);
}

// The list's own finaliser, then its hold of the list goes: on the calling
// thread once the workers have left, as a list let go of last deletes its
// nodes, which no worker may.
void riHandedOutFinaliser(void* pImpl, WzGsUpdateState& level)
{
    auto* pSelf = static_cast<WzGsReferenceImpl*>(pImpl);
    // Let go of by an aborted pass, nodes may not have been updated: the
    // list keeps them (none is dropped as empty) and the level is not whole.
    if (WzGsUpdateContext* pContext = level.root() ? level.root()->callerContext() : nullptr)
        if (pContext->vectorizer().passAborted()) level.setShareable(false);
    WzGsMtContext* pRun = level.root() ? level.root()->mtContext() : nullptr;
    if (level.hasFailedNodes()) pSelf->cutAtFailedNode(level, pRun);
    WzGsReferenceImpl::plainFinaliser(pSelf, level);
    if (pRun && pRun->deferToCaller([pSelf] { pSelf->releaseReference(); })) return;
    pSelf->releaseReference();
}
}  // namespace

bool WzGsReferenceImpl::handOutNodes(WzGsUpdateContext& context, WzGsBaseModel& model, WzGiDrawable* pBlock)
{
    auto* pRun = dynamic_cast<WzGsMtContextImpl*>(context.root().mtContext());
    if (!pRun || pRun->contextOfThread(currentThreadId()) != &context) return false;
    WzGsUpdateState* pState = context.currentState();
    if (!pState) return false;
    WzGsCacheVectorizer& vect = context.vectorizer();
    // A shared recording's list stays with the thread that records it. Its
    // builds, the wait graph and the level below (which keeps the traits)
    // can take its nodes handed out, but 8 workers drawing serial nodes
    // (worker 0's, made so through an overrule whose chain then raced)
    // inside shared recordings rarely left inserts without their contents,
    // not yet run again since. (Culled as they are updated, the nodes would
    // also need the world the recording thread places them in: the
    // placements pushed while it records, which no level carries to another
    // thread.)
    if (pState->sharedChain()) return false;
    // A worker taking a handed-out node starts drawing at no depth: past the
    // nesting the vectorizer allows (three levels a block), lists stay with
    // the thread that meets them, whose drawing is cut there.
    if (pState->depth() > 3u * std::uint32_t(WzGiBaseVectorizer::kMaxNesting)) return false;
    {
        WzGiBaseVectorizer& gi = vect.giVectorizer();
        WzStaticRxObject<WzGsWorldDrawRegen> regen(gi, model, *this, gi.currentGiPath());
        pBlock->worldDraw(&regen);
    }
    m_flags &= ~(kListIncomplete | kNodesDropped);
    m_droppedAwareness = 0;
    // The workers update the nodes into no index: it is made again before
    // use. Emptied now, so that what a node's contents deliver after the
    // node's own update may still widen its box (an index entry keeps the
    // box it went in with).
    m_flags |= kIndexStale;
    if (m_index) m_index->clear();
    riEach(m_pFirst, m_entityCount, [](WzGsEntityNode* p) { p->setFlagBits(WzGsEntityNode::kInSpatialIndex, false); });
    if (vect.passAborted())
    {
        pState->setShareable(false);
        return true;
    }
    if (!m_pFirst) return true;
    // A level of its own holds the nodes' results, the traits and the
    // transforms they are drawn under, for whichever worker takes them. It
    // names the block on the path of drawables, so that a reference in it
    // inserting a block on that path is left out as on one thread.
    auto level = WzGsUpdateStatePtr::adopt(new WzGsUpdateState(context));
    // Under a shared recording the level keeps the traits in effect and the
    // block's own (by-block) traits as they stand: the states above it made
    // for the recording carry none of their own, and a worker replaying
    // only theirs would draw the content's by-block entities with others.
    if (pState->sharedChain())
    {
        vect.setTraitsMark(0, true);
        vect.setTraitsMark(1, true);
    }
    context.takeStateTraits(*level);
    // The nodes are drawn at the nesting they were met at, wherever taken.
    level->setDrawNesting(vect.giVectorizer().nestingDepth());
    level->addReleaseCallback(nullptr, &riHandedOutToParent);
    level->addReleaseCallback(this, &riHandedOutFinaliser);
    addReference();
    context.setCurrentState(level.get(), true);
    struct Back
    {
        WzGsUpdateContext& context;
        WzGsUpdateState* pState;
        ~Back() { context.setCurrentState(pState, true); }
    } back{context, pState};
    // Recording a shared content, its builds now end only when the nodes
    // are updated: counted before any worker may take one.
    WzGsSharedRefDefinition::noteNodesHandedOut(*level, m_entityCount);
    if (m_serialCount > 0) pRun->queueSingleThreadNodes(level.get(), m_pFirst);
    if (m_entityCount > m_serialCount) pRun->queueNodes(context, m_pFirst, -1);
    model.handedOutCount += m_entityCount;
    return true;
}

void WzGsReferenceImpl::cutAtFailedNode(WzGsUpdateState& level, WzGsMtContext* pRun)
{
    m_flags |= kListIncomplete;
    WzGsEntityNode* pKept = nullptr;
    WzGsEntityNode* p = m_pFirst;
    std::uint32_t budget = m_entityCount;
    for (; p && budget > 0 && !level.isFailedNode(p); --budget)
    {
        pKept = p;
        p = p->nextEntity(0);
    }
    for (; p && budget > 0; --budget)
    {
        // Not retired (no memory): it stays listed, as does what follows.
        if (!pRun || !pRun->retireNode(p)) return;
        WzGsEntityNode* pNext = p->nextEntity(0);
        unlinkAfter(pKept, p);
        p = pNext;
    }
    // The level covers nothing: on one thread the failure leaves the
    // reference's update before what the block drew is added to it.
    level.clearExtents();
}

bool WzGsReferenceImpl::dropIfEmpty(WzGsEntityNode* pKept, WzGsEntityNode* pNode, WzGsViewImpl* pView,
                                    std::uint32_t viewIndex, std::uint32_t nodeAware, WzGsMtContext* pMt)
{
    if (!pNode->isEmpty() || (nodeAware & kRiAwareEveryUpdate) || riOnFrozenLayer(*pNode, pView, viewIndex) ||
        (pMt && !pMt->retireNode(pNode)))
        return false;
    unlinkAfter(pKept, pNode);
    m_droppedAwareness |= nodeAware;
    m_flags |= kNodesDropped;
    if (!pMt)
    {
        pNode->destroy();
        delete pNode;
    }
    return true;
}

void WzGsReferenceImpl::plainFinaliser(void* pImpl, WzGsUpdateState& state)
{
    auto& self = *static_cast<WzGsReferenceImpl*>(pImpl);
    WzGsUpdateRoot* pRoot = state.root();
    if (!pRoot) return;
    WzGsUpdateContext* pContext = pRoot->callerContext();
    if (state.isShareable() && pRoot->isLastViewport())
    {
        if (self.m_flags & kListIncomplete)
        {
            // The next update walks the block again: what was dropped
            // before no longer needs standing for.
            self.m_flags &= ~std::uint32_t(kNodesDropped);
            self.m_droppedAwareness = 0;
        }
        else if (self.m_pFirst)
        {
            auto* pModel = dynamic_cast<WzGsBaseModel*>(self.m_pFirst->model());
            WzGsViewImpl* pView = pRoot->view();
            const std::uint32_t viewIndex = pView && pModel ? pView->viewportIndexFor(pModel) : 0;
            WzGsMtContext* const pMt = pRoot->mtContext();
            WzGsEntityNode* pKept = nullptr;
            std::uint32_t budget = self.m_entityCount;
            try
            {
                for (WzGsEntityNode* p = self.m_pFirst; p && budget > 0; --budget)
                {
                    if (p->hasPerViewportLinks()) throw WzError_InvalidIndex();
                    WzGsEntityNode* pNext = p->nextEntity(0);
                    std::uint32_t nodeAware = 0;
                    WzGsWorldDrawRegenUpdate::dependenciesInView(*p, viewIndex, nodeAware);
                    if (!self.dropIfEmpty(pKept, p, pView, viewIndex, nodeAware, pMt)) pKept = p;
                    p = pNext;
                }
            }
            catch (const WzError& error)
            {
                // A damaged list: what it holds beyond stays listed (a
                // release passes on no failure).
                if (pContext) pContext->vectorizer().reportDrawableError(WzDbObjectId(), error);
            }
        }
    }
    if (pContext)
        if (WzGsUpdateState* pCurrent = pContext->currentState()) pContext->flushInto(*pCurrent);
}

void WzGsReferenceImpl::unlinkAfter(WzGsEntityNode* pPrevious, WzGsEntityNode* pNode)
{
    WzGsEntityNode* pNext = pNode->nextEntity(0);
    if (pPrevious)
        pPrevious->setNextEntity(0, pNext);
    else
        m_pFirst = pNext;
    if (m_pLast == pNode) m_pLast = pPrevious;
    pNode->setNextEntity(0, nullptr);
    pNode->setFlagBits(WzGsEntityNode::kInList, false);
    if (m_entityCount) --m_entityCount;
    if ((pNode->flags() & WzGsNode::kSerial) && m_serialCount) --m_serialCount;
    if (pNode->flags() & WzGsEntityNode::kInSpatialIndex)
    {
        if (m_index) m_index->remove(pNode);
        pNode->setFlagBits(WzGsEntityNode::kInSpatialIndex, false);
    }
    m_flags |= kIndexStale;
}

void WzGsReferenceImpl::playAll(WzGsCacheVectorizer& vectorizer, std::int32_t displayType)
{
    wzGsEachInChain(m_pFirst, m_entityCount, [&](WzGsEntityNode& node)
    {
        if (vectorizer.passAborted()) return false;
        node.displayAs(vectorizer, displayType);
        return true;
    });
}

void WzGsReferenceImpl::append(WzGsEntityNode* pNode)
{
    if (!pNode) return;
    pNode->setNextEntity(0, nullptr);
    pNode->setFlagBits(WzGsEntityNode::kInList, true);
    if (m_pLast)
        m_pLast->setNextEntity(0, pNode);
    else
        m_pFirst = pNode;
    m_pLast = pNode;
    ++m_entityCount;
    if (pNode->flags() & WzGsNode::kSerial) ++m_serialCount;
    m_flags |= kIndexStale;
}

bool WzGsReferenceImpl::invalidate(WzGsContainerNode*, WzGsViewImpl* pView, std::uint32_t mask)
{
    riEach(m_pFirst, m_entityCount, [&](WzGsEntityNode* p) { p->invalidate(nullptr, pView, mask); });
    // Nothing recorded is left for any view: the index empties, and the
    // nodes enter it again once they have something to show.
    if (!pView)
    {
        if (m_index) m_index->clear();
        riEach(m_pFirst, m_entityCount, [](WzGsEntityNode* p) { p->setFlagBits(WzGsEntityNode::kInSpatialIndex, false); });
        m_flags |= kIndexStale;
    }
    return true;
}

void WzGsReferenceImpl::refreshIndex(bool forced)
{
    if (!(m_flags & kIndexStale)) return;
    m_flags &= ~kIndexStale;
    if (m_entityCount < kIndexMinimum) return;
    m_index = createSpatialIndex(6, m_entityCount, 30, 20, 1e-10);
    riEach(m_pFirst, m_entityCount, [&](WzGsEntityNode* p)
    {
        // Between passes every node reads "not shown" for every vectorizer.
        p->setVisibilityBits(~0u, true);
        const bool indexed = !p->isEmpty() || (forced && (p->flags() & WzGsEntityNode::kInSpatialIndex));
        p->setFlagBits(WzGsEntityNode::kInSpatialIndex, indexed);
        if (indexed) m_index->insert(p);
    });
}

bool WzGsReferenceImpl::destroyNodes()
{
    // The index would point at deleted nodes.
    m_index = nullptr;
    WzGsEntityNode* p = m_pFirst;
    const std::uint32_t count = m_entityCount;
    m_pFirst = m_pLast = nullptr;
    m_entityCount = m_serialCount = 0;
    m_flags = (m_flags & ~(kListIncomplete | kNodesDropped)) | kIndexStale;
    riEach(p, count, [](WzGsEntityNode* pNode)
    {
        pNode->destroy();
        delete pNode;
    });
    return true;
}

void WzGsReferenceImpl::keepMetafilesForReuse()
{
    riEach(m_pFirst, m_entityCount, [](WzGsEntityNode* p) { p->keepMetafilesForReuse(); });
}

void WzGsReferenceImpl::releaseReuseMetafiles()
{
    riEach(m_pFirst, m_entityCount, [](WzGsEntityNode* p) { p->releaseReuseMetafiles(); });
}

void WzGsReferenceImpl::pruneReuseMetafiles()
{
    riEach(m_pFirst, m_entityCount, [](WzGsEntityNode* p) { p->pruneReuseMetafiles(); });
}

void WzGsReferenceImpl::display(WzGsDisplayContext& context, bool highlighted)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    highlighted = highlighted && (vect.gsFlags() & WzGsCacheVectorizer::kHighlightAll);
    const bool listOrder = (context.flags() & WzGsDisplayContext::kDeviceDisplayAll) != 0;
    if (!listOrder) refreshIndex();
    // Without a shape every node is shown: the view's invalid rectangles do
    // not narrow what a block shows.
    const WzSiShape* pShape = context.shape();
    WzGeExtents3d indexBox;
    bool marked = false;
    const std::uint32_t bit = vect.workerBit();
    if (!listOrder && m_index && pShape && m_index->extents(indexBox))
    {
        const WzGeTolerance tol = m_index->tolerance();
        // Shaded: what the shape reaches, in the order the index gives it
        // (the depth of a shaded view does not follow the drawing order).
        const WzGsViewImpl* pView = vect.cacheView();
        if (pView && pView->mode() != 0)
        {
            RiDisplayReached show(*pShape, tol, context, highlighted);
            m_index->query(*pShape, show);
            return;
        }
        if (!pShape->contains(indexBox, false, tol))
        {
            RiMarkReached mark(*pShape, tol, bit);
            m_index->query(*pShape, mark);
            marked = true;
        }
    }
    std::uint32_t budget = m_entityCount;
    bool aborted = false;
    for (WzGsEntityNode* p = m_pFirst; p && budget > 0; --budget)
    {
        if (p->hasPerViewportLinks()) throw WzError_InvalidIndex();
        WzGsEntityNode* pNext = p->nextEntity(0);
        if (marked)
        {
            const bool reached = (p->visibilityMask() & bit) == 0;
            // Every mark goes back, also for the nodes an abort leaves.
            p->setVisibilityBits(bit, true);
            if (!reached || aborted)
            {
                p = pNext;
                continue;
            }
        }
        if (vect.passAborted())
        {
            if (!marked) return;
            aborted = true;
            p = pNext;
            continue;
        }
        if (!highlighted || p->isHighlighted())
            p->display(context);
        else
            riDisplayHighlighted(context, *p);
        p = pNext;
    }
}

void WzGsReferenceImpl::spatialQuery(const WzSiShape& shape, const WzGeTolerance& tol, WzSiVisitor& visitor)
{
    refreshIndex();
    if (m_index)
    {
        m_index->query(shape, visitor);
        return;
    }
    riEach(m_pFirst, m_entityCount, [&](WzGsEntityNode* p)
    {
        WzGeExtents3d box;
        if (!p->extents(box))
        {
            visitor.visit(p, false);
            return;
        }
        if (shape.intersects(box, false, tol)) visitor.visit(p, shape.contains(box, false, tol));
    });
}

bool WzGsReferenceImpl::select(WzGsCacheVectorizer& vectorizer, WzGsSelectContext& context, bool testExtents,
                               std::int32_t mode)
{
    refreshIndex();
    const WzSiShape* pShape = context.shape();
    const WzGeTolerance tol;
    // A node whose extents the shape misses cannot be hit.
    const auto missed = [&](WzGsEntityNode& node)
    {
        WzGeExtents3d box;
        return pShape && node.extents(box) && !pShape->intersects(box, false, tol);
    };
    const bool window = mode == WzGiSelectProc::kWindow || mode == WzGiSelectProc::kWindowPolygon;
    if (!testExtents || !window)
    {
        if (m_index && pShape)
        {
            m_index->query(*pShape, context.visitor());
            return true;
        }
        wzGsEachInChain(m_pFirst, m_entityCount, [&](WzGsEntityNode& node)
        {
            if (!(node.flags() & WzGsEntityNode::kNotSelectable) && !(testExtents && missed(node)))
                context.select(node);
            return !vectorizer.passAborted();
        });
        return true;
    }
    // A window holds the reference only when it holds every node: one
    // that lies outside ends the selection unless parts are still told.
    bool counted = false, over = false;
    wzGsEachInChain(m_pFirst, m_entityCount, [&](WzGsEntityNode& node)
    {
        if (node.flags() & WzGsEntityNode::kNotSelectable) return true;
        if (missed(node))
        {
            over = !vectorizer.partOutsideSelection();
            return !over;
        }
        context.select(node);
        if (!(node.flags() & WzGsEntityNode::kSelectionMissed)) counted = true;
        return !vectorizer.passAborted();
    });
    return over || counted;
}
