// What the model does when drawables are added, modified, erased or come
// back: nodes are added to or taken from their containers, invalidated or
// made anew, and the screen regions of the drawables are redrawn.

#include <algorithm>
#include <set>

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "database/objectmodel/WzDbObject.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLightNode.h"
#include "graphics/gs/cache/WzGsMaterialCache.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "graphics/gs/cache/WzGsModelReactor.h"
#include "gi/WzGiLayerTraits.h"
#include "gi/WzGiMaterialTraits.h"
#include "gi/WzGiPathNode.h"
#include "graphics/gs/WzGsFlags.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/errors/WzError.h"

namespace
{
// The drawable's node when it belongs to the model.
WzGsNode* notifyNodeOf(const WzGsBaseModel& model, WzGiDrawable* pDrawable)
{
    return WzGsNode::ofDrawable(pDrawable, &model);
}

WzGsContainerNode* notifyContainerOf(const WzGsBaseModel& model, WzGiDrawable* pParent)
{
    WzGsNode* pNode = notifyNodeOf(model, pParent);
    return pNode && pNode->isContainer() ? static_cast<WzGsContainerNode*>(pNode) : nullptr;
}

// A link of a path to a node's drawable: its id when the node holds one,
// else the drawable itself.
class NotifyNodePath : public WzGiPathNode
{
public:
    NotifyNodePath(const WzGsNode* pNode, const WzGiPathNode* pParent) : m_pParent(pParent)
    {
        if (!pNode) return;
        m_id = pNode->persistentId();
        if (m_id.isNull()) m_pDrawable = pNode->underlyingDrawable();
    }
    const WzGiPathNode* parent() const override { return m_pParent; }
    WzDbObjectId persistentDrawableId() const override { return m_id; }
    const WzGiDrawable* transientDrawable() const override { return m_pDrawable.get(); }
    std::int64_t selectionMarker() const override { return 0; }

private:
    const WzGiPathNode* m_pParent;
    WzDbObjectId m_id;
    WzGiDrawablePtr m_pDrawable;
};

// Traits that note whether a drawable hands layer or material traits (a
// layer or a material answers them; an entity does not).
class NotifyTraitsProbe : public WzGiMaterialTraitsTaker, public WzGiLayerTraits
{
public:
    void setColor(const WzCmEntityColor&) override { layer = true; }
    void setPlotStyleName(std::int32_t, const WzDbObjectId&) override { layer = true; }
    void setLineType(const WzDbObjectId&) override { layer = true; }
    void setLineWeight(std::int32_t) override { layer = true; }
    void setMaterial(const WzDbObjectId&) override { layer = true; }
    void setTransparency(std::uint32_t) override { layer = true; }
    void setAmbient(const WzGiMaterialColorRecord&) override { material = true; }
    void setDiffuse(const WzGiMaterialColorRecord&, const WzGiMaterialMapRecord&) override { material = true; }
    bool layer = false;
    bool material = false;
};

const WzDbBaseLongTransactionPE* notifyLongTransactionOf(WzGiDrawable* pDrawable)
{
    return pDrawable ? dynamic_cast<const WzDbBaseLongTransactionPE*>(longTransactionPE(pDrawable)) : nullptr;
}

// Every entity node of the container's lists, each once.
std::vector<WzGsEntityNode*> notifyListedEntities(WzGsContainerNode& container)
{
    std::vector<WzGsEntityNode*> out;
    const std::uint32_t n = container.vpDataCount();
    for (std::uint32_t v = 0; v < n; ++v)
        for (WzGsEntityNode* p : container.drawList(v))
            if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
    return out;
}

// Light kinds of drawable.
bool notifyIsLightKind(WzGiDrawable& drawable)
{
    return wzGsIsLightType(drawable.drawableType());
}

// A change of the node lights a shaded view: the node is a light or owns
// lights in its container.
bool notifyLightsViews(const WzGsEntityNode& node)
{
    return node.isLight() || (node.secondFlags() & WzGsEntityNode::kOwnsLights) != 0;
}
}  // namespace

// --- hooks ----------------------------------------------------------------------------------------

void WzGsBaseModel::onAdded(WzGiDrawable* pAdded, WzGiDrawable* pParent)
{
    for (WzGsModelReactor* p : m_modelReactors)
        if (!p->onAdded(this, pAdded, pParent)) return;
    handleAdded(pAdded, pParent, 0);
    noteContentChanged(pParent);
}

void WzGsBaseModel::onRemoved(WzGiDrawable* pRemoved, WzGiDrawable* pParent)
{
    for (WzGsModelReactor* p : m_modelReactors)
        if (!p->onErased(this, pRemoved, pParent)) return;
    handleErased(pRemoved, pParent);
    noteContentChanged(pParent);
}

void WzGsBaseModel::onModified(WzGiDrawable* pDrawable, WzGiDrawable* pParent)
{
    for (WzGsModelReactor* p : m_modelReactors)
        if (!p->onModified(this, pDrawable, pParent)) return;
    handleModified(pDrawable, pParent);
    noteContentChanged(pParent);
}

void WzGsBaseModel::onErased(WzGiDrawable* pDrawable, WzGiDrawable* pParent)
{
    for (WzGsModelReactor* p : m_modelReactors)
        if (!p->onErased(this, pDrawable, pParent)) return;
    handleErased(pDrawable, pParent);
    noteContentChanged(pParent);
}

void WzGsBaseModel::onUnerased(WzGiDrawable* pDrawable, WzGiDrawable* pParent)
{
    for (WzGsModelReactor* p : m_modelReactors)
        if (!p->onUnerased(this, pDrawable, pParent)) return;
    handleAdded(pDrawable, pParent, 1);
    noteContentChanged(pParent);
}

// --- handlers -------------------------------------------------------------------------------------

WzGsContainerNode* WzGsBaseModel::longTransactionContainer(WzGiDrawable* pTransaction, WzGiDrawablePtr& pBlock) const
{
    const WzDbBaseLongTransactionPE* pPE = notifyLongTransactionOf(pTransaction);
    if (!pPE) return nullptr;
    const WzDbObjectId blockId = pPE->blockId(pTransaction);
    pBlock = openById(blockId);
    return pBlock ? notifyContainerOf(*this, pBlock.get()) : nullptr;
}

void WzGsBaseModel::handleAdded(WzGiDrawable* pDrawable, WzGiDrawable* pParent, std::uint32_t mode)
{
    if (!pDrawable) return;
    if (!pParent)
    {
        // A block edit in place began: its block shows which entities it edits.
        if (!notifyLongTransactionOf(pDrawable)) return;
        WzGiDrawablePtr pBlock;
        if (WzGsContainerNode* pEdited = longTransactionContainer(pDrawable, pBlock))
            pEdited->setFlagBits(WzGsContainerNode::kInLongTransaction, true);
        setModelFlags(0x1, true);
        return;
    }
    WzGsContainerNode* pContainer = notifyContainerOf(*this, pParent);
    if (!pContainer) return;
    if (pContainer->flags() & WzGsContainerNode::kAllValid)
        pContainer->addChildNode(pDrawable, nullptr, mode == 1);
    else if ((pContainer->flags() & WzGsContainerNode::kPerViewport) && pContainer->vpDataCount() > 1)
        pContainer->clearVpValid();
}

void WzGsBaseModel::handleModified(WzGiDrawable* pDrawable, WzGiDrawable* pParent)
{
    WzGsNode* pNode = notifyNodeOf(*this, pDrawable);
    if (!pNode)
    {
        if (notifyLongTransactionOf(pDrawable))
        {
            noteWorkSetChanged(pDrawable);
            return;
        }
        // A draw-order table changed: the block it orders is drawn anew in
        // its new order.
        const auto* pSortEnts = pDrawable ? dynamic_cast<const WzDbBaseSortEntsPE*>(sortEntsPE(pDrawable)) : nullptr;
        if (!pSortEnts)
        {
            helper().noteModified(nullptr, pDrawable, pParent);
            return;
        }
        const WzDbObjectId blockId = pSortEnts->blockId(pDrawable);
        const WzGiDrawablePtr pBlock = openById(blockId);
        if (WzGsNode* pBlockNode = pBlock ? notifyNodeOf(*this, pBlock.get()) : nullptr)
        {
            pBlockNode->setFlagBits(WzGsNode::kChanged, true);
            pBlockNode->invalidate(nullptr, nullptr, 0);
        }
        return;
    }
    helper().noteModified(pNode, pDrawable, pParent);
    if (pNode->nodeType() == WzGsNode::kLayerNode)
    {
        markLayerChanged(pNode);
        return;
    }
    WzGsContainerNode* pContainer = notifyContainerOf(*this, pParent);
    const bool entity = pNode->nodeType() == WzGsNode::kEntityNode;
    if (entity && (!(pNode->flags() & WzGsEntityNode::kExtentsValid) || (pNode->flags() & 0x4000u)))
    {
        if (!(pDrawable->drawableFlags() & WzGiDrawable::kDrawableIsInvisible))
        {
            invalidateDrawableRegion(pDrawable, pParent, pContainer != nullptr);
            if (pContainer) pContainer->setFlagBits(WzGsNode::kChanged, true);
        }
    }
    else
    {
        invalidateDrawableRegion(pDrawable, pParent, pContainer != nullptr);
    }
    if (pNode->isContainer()) return;
    if (nodeNeedsRecreate(pNode, pDrawable))
    {
        handleErased(pDrawable, pParent);
        handleAdded(pDrawable, pParent, 0);
        return;
    }
    pNode->invalidate(pContainer, nullptr, 0);
}

void WzGsBaseModel::noteWorkSetChanged(WzGiDrawable* pTransaction)
{
    const WzDbBaseLongTransactionPE* pPE = notifyLongTransactionOf(pTransaction);
    WzGiDrawablePtr pBlock;
    WzGsContainerNode* pEdited = pPE ? longTransactionContainer(pTransaction, pBlock) : nullptr;
    if (!pEdited) return;
    // Entities that left the work set are drawn as the others again...
    for (WzGsEntityNode* p : notifyListedEntities(*pEdited))
    {
        if (!(p->flags() & WzGsEntityNode::kInWorkSet) || pPE->isInWorkSet(pTransaction, p->persistentId())) continue;
        p->setFlagBits(WzGsEntityNode::kInWorkSet, false);
        if (const WzGiDrawablePtr pEntity = p->underlyingDrawable())
            invalidateDrawableRegion(pEntity.get(), pBlock.get(), false);
    }
    // ...and those now in it are marked, the entries it drew in along with the others too.
    const WzRxIteratorPtr pIt = longTransactionWorkSet(pTransaction);
    for (; pIt && !pIt->done(); pIt->next())
    {
        const WzRxObjectPtr pObject = pIt->object();
        auto* pEntity = dynamic_cast<WzGiDrawable*>(pObject.get());
        WzGsNode* p = pEntity ? notifyNodeOf(*this, pEntity) : nullptr;
        if (!p || (p->flags() & WzGsEntityNode::kInWorkSet)) continue;
        p->setFlagBits(WzGsEntityNode::kInWorkSet, true);
        invalidateDrawableRegion(pEntity, pBlock.get(), false);
    }
}

void WzGsBaseModel::handleErased(WzGiDrawable* pDrawable, WzGiDrawable* pParent)
{
    WzGsNode* pNode = notifyNodeOf(*this, pDrawable);
    if (!pNode)
    {
        // A block edit in place ended: nothing is marked as edited any more.
        if (!notifyLongTransactionOf(pDrawable)) return;
        WzGiDrawablePtr pBlock;
        WzGsContainerNode* pEdited = longTransactionContainer(pDrawable, pBlock);
        if (pEdited && (pEdited->flags() & WzGsContainerNode::kInLongTransaction))
        {
            for (WzGsEntityNode* p : notifyListedEntities(*pEdited)) p->setFlagBits(WzGsEntityNode::kInWorkSet, false);
            pEdited->setFlagBits(WzGsContainerNode::kInLongTransaction, false);
        }
        setModelFlags(0x1, false);
        return;
    }
    if (pNode->nodeType() == WzGsNode::kMaterialNode && m_pMaterialCache)
    {
        // By the material's id, or by the node itself when no cached node
        // has that id.
        const bool byId = pNode->isPersistent() && m_pMaterialCache->removeMaterial(pNode->persistentId());
        if (!byId) m_pMaterialCache->removeNode(static_cast<WzGsMaterialNode*>(pNode));
    }
    if (pNode->nodeType() == WzGsNode::kLayerNode) unlinkChangedLayer(pNode);
    bool staysAlive = false;
    WzGsContainerNode* pContainer = notifyContainerOf(*this, pParent);
    // A container whose records wait for their update may still link the
    // node in its lists (they are kept until then): it is unlinked as from
    // a valid one, or the lists would keep a node the model deletes.
    if (pContainer && pNode->nodeType() == WzGsNode::kEntityNode &&
        ((pContainer->flags() & WzGsContainerNode::kAllValid) ||
         pContainer->listsChild(static_cast<WzGsEntityNode*>(pNode))))
    {
        pContainer->removeChildNode(pNode);
        // A node the container could not unlink at once is deleted by it later.
        staysAlive = (pNode->flags() & WzGsEntityNode::kMarkedErased) != 0;
    }
    // A light child leaves its container's lights even when the lists are
    // not valid (removeChildNode did it otherwise): they must not keep a
    // node the model deletes.
    if (pContainer && pNode->nodeType() == WzGsNode::kEntityNode && static_cast<WzGsEntityNode*>(pNode)->isLight())
        pContainer->unlistLight(static_cast<WzGsLightNode*>(static_cast<WzGsEntityNode*>(pNode)));
    invalidateDrawableRegion(pDrawable, pParent, false);
    // Views that keep the node as a root node forget it.
    std::vector<WzGsViewImpl*> views;
    viewsOfModel(views);
    for (WzGsViewImpl* pView : views) pView->forgetRootNode(pNode);
    pNode->destroy();
    pDrawable->setGsNode(nullptr);
    pNode->clearDrawable();
    if (!staysAlive && listsNode(pNode)) detachNode(pNode);
}

void WzGsBaseModel::noteContentChanged(WzGiDrawable* pParent)
{
    // A walk up through the blocks that hold the changed one, without
    // recursion; each block is met once, so the walk is bounded by the
    // drawing's blocks and their inserts (a count cap would leave inserts
    // of blocks past it drawing stale contents).
    std::vector<WzGiDrawablePtr> work;
    std::set<WzDbObjectId> met;
    const auto push = [&](WzGiDrawablePtr p)
    {
        const auto* pObject = dynamic_cast<const WzDbObject*>(p.get());
        if (!pObject) return;
        const WzDbObjectId id = pObject->objectId();
        if (id.isNull() || !met.insert(id).second) return;
        work.push_back(std::move(p));
    };
    push(WzGiDrawablePtr(pParent));
    while (!work.empty())
    {
        const WzGiDrawablePtr pCurrent = std::move(work.back());
        work.pop_back();
        WzGsNode* pNode = notifyNodeOf(*this, pCurrent.get());
        // A container (a layout's block) draws its entities itself.
        if (pNode && pNode->isContainer()) continue;
        if (dynamic_cast<const WzDbBaseBlockRefPE*>(blockRefPE(pCurrent.get())))
        {
            // An insert (whose attribute or block changed): its own node
            // draws anew, or, without one, what draws the block holding it.
            const WzGiDrawablePtr pOwner = openById(dynamic_cast<const WzDbObject&>(*pCurrent).ownerId());
            if (pNode && pNode->nodeType() == WzGsNode::kEntityNode)
                handleModified(pCurrent.get(), pOwner.get());
            else if (pOwner)
                push(pOwner);
            continue;
        }
        const auto* pBlockPE = dynamic_cast<const WzDbBaseBlockPE*>(blockPE(pCurrent.get()));
        if (!pBlockPE || !pBlockPE->layoutId(pCurrent.get()).isNull()) continue;
        if (pNode && pNode->nodeType() == WzGsNode::kBlockNode)
        {
            pNode->setFlagBits(WzGsNode::kChanged, true);
            pNode->invalidate(nullptr, nullptr, 0x20000000u);
        }
        // Inserts drawn as plain entity nodes record the block's contents
        // in their own lists: each is met as an insert above.
        for (const WzDbObjectId& id : pBlockPE->referenceIds(pCurrent.get())) push(openById(id));
    }
}

bool WzGsBaseModel::nodeNeedsRecreate(WzGsNode* pNode, WzGiDrawable* pDrawable) const
{
    if (!pNode || !pDrawable) return false;
    const WzGsNode::NodeType type = pNode->nodeType();
    if (type != WzGsNode::kEntityNode && type != WzGsNode::kLayerNode && type != WzGsNode::kMaterialNode)
        return false;
    // What the drawable hands over tells what it is now.
    NotifyTraitsProbe probe;
    pDrawable->setAttributes(&probe);
    if (type == WzGsNode::kLayerNode) return !probe.layer;
    if (type == WzGsNode::kMaterialNode) return !probe.material;
    if (probe.layer || probe.material) return true;
    // A drawable that became a light, or stopped being one.
    const bool wasLight = static_cast<WzGsEntityNode*>(pNode)->isLight();
    return wasLight != notifyIsLightKind(*pDrawable);
}

void WzGsBaseModel::invalidateDrawableRegion(WzGiDrawable* pDrawable, WzGiDrawable* pParent, bool markParent)
{
    WzGsNode* pNode = notifyNodeOf(*this, pDrawable);
    if (!pNode) return;
    WzGsContainerNode* pContainer = notifyContainerOf(*this, pParent);
    const bool entity = pNode->nodeType() == WzGsNode::kEntityNode;
    if (markParent && pParent && entity && !(pNode->flags() & WzGsEntityNode::kExtentsValid))
    {
        if (pContainer && pContainer->viewportsInUse().numberInUse() > 0)
            pContainer->setFlagBits(WzGsNode::kChanged, true);
        return;
    }
    std::vector<WzGsViewImpl*> views;
    viewsOfModel(views);
    bool redrawn = false;
    // A light, or a node owning lights, counts in every view, whether or not
    // its extents lie in it.
    const bool lights = entity && notifyLightsViews(*static_cast<WzGsEntityNode*>(pNode));
    for (WzGsViewImpl* pView : views)
    {
        WzGeExtents3d box;
        if (lights && pView->mode() > 2)
        {
            pView->invalidate();
            redrawn = true;
            continue;
        }
        const bool inView = pNode->extentsInView(pView, box) && box.isValidExtents();
        if (!lights && !inView) continue;
        if (inView) pView->invalidate(box, this, std::int32_t(pNode->maxLineweight()));
        redrawn = true;
    }
    if (!redrawn && markParent && pContainer) pContainer->setFlagBits(WzGsNode::kChanged, true);
}

void WzGsBaseModel::invalidateNodeRegion(WzGsEntityNode* pNode, WzGsContainerNode* pParent, bool markParent)
{
    if (!pNode) return;
    if (markParent && pParent && !(pNode->flags() & WzGsEntityNode::kExtentsValid))
    {
        if (pParent->viewportsInUse().numberInUse() > 0) pParent->setFlagBits(WzGsNode::kChanged, true);
        return;
    }
    const NotifyNodePath parentPath(pParent, nullptr);
    const NotifyNodePath path(pNode, pParent ? &parentPath : nullptr);
    std::vector<WzGsViewImpl*> views;
    viewsOfModel(views);
    bool redrawn = false;
    for (WzGsViewImpl* pView : views)
    {
        WzGeExtents3d box;
        if (!pNode->extentsInView(pView, box) || !box.isValidExtents()) continue;
        // A shaded view that the node lights is redrawn whole.
        if (notifyLightsViews(*pNode) && pView->mode() > 2)
            pView->invalidate();
        else
            pView->invalidateDrawableArea(path);
        redrawn = true;
    }
    if (!redrawn && markParent && pParent) pParent->setFlagBits(WzGsNode::kChanged, true);
}

// --- changed layers -------------------------------------------------------------------------------

void WzGsBaseModel::markLayerChanged(WzGsNode* pLayer)
{
    if (pLayer->flags() & kLayerOnChangedList) return;
    pLayer->setFlagBits(kLayerOnChangedList, true);
    m_changedLayers.insert(m_changedLayers.begin(), pLayer);
    for (WzGsViewPropsRecord& r : m_records) r.changeFlags |= 0x80000000u;
}

void WzGsBaseModel::unlinkChangedLayer(WzGsNode* pLayer)
{
    if (!(pLayer->flags() & kLayerOnChangedList)) return;
    pLayer->setFlagBits(kLayerOnChangedList, false);
    for (auto it = m_changedLayers.begin(); it != m_changedLayers.end(); ++it)
        if (*it == pLayer)
        {
            m_changedLayers.erase(it);
            return;
        }
}

// --- highlighting ---------------------------------------------------------------------------------

void WzGsBaseModel::highlight(const WzGiPathNode& path, bool on)
{
    for (WzGsBaseModelReactor* p : m_baseModelReactors)
        if (!p->onHighlight(this, path, on, nullptr)) return;
    highlightPath(path, on);
}

void WzGsBaseModel::highlightPath(const WzGiPathNode& path, bool on)
{
    // From the top-level element down; a path longer than any nesting the
    // vectorizer draws is refused as it is (a cycle).
    constexpr std::size_t kMaxPath = 256;
    std::vector<const WzGiPathNode*> chain;
    for (const WzGiPathNode* p = &path; p; p = p->parent())
    {
        if (chain.size() >= kMaxPath) throw WzError(eInvalidInput);
        chain.push_back(p);
    }
    std::reverse(chain.begin(), chain.end());
    auto drawableOf = [&](const WzGiPathNode* pElement) -> WzGiDrawablePtr
    {
        if (const WzGiDrawable* p = pElement->transientDrawable()) return WzGiDrawablePtr(p);
        return openById(pElement->persistentDrawableId());
    };
    const WzGiPathNode* pLast = chain.back();
    if (pLast->selectionMarker() != 0) throw WzError(eNotImplementedYet);
    const WzGiDrawablePtr pDrawable = drawableOf(pLast);
    if (!pDrawable) return;
    WzGsNode* pNode = nodeForDrawable(pDrawable.get());
    if (!pNode || pNode->isContainer()) return;
    const bool was = pNode->isHighlighted() && (pNode->flags() & WzGsNode::kHighlightedAll);
    if (was == on) return;
    pNode->highlight(on, true);
    WzGiDrawablePtr pTop;
    if (chain.size() > 1)
    {
        pTop = drawableOf(chain.front());
        if (WzGsContainerNode* pContainer = notifyContainerOf(*this, pTop.get())) pContainer->highlightChildren(1, on, false);
    }
    std::vector<WzGsViewImpl*> views;
    viewsOfModel(views);
    const WzGsBaseVectorizeDevice* pDevice = firstViewDevice();
    bool redrawn = false;
    if (pDevice && (pDevice->flags() & kGsDeviceRedrawsHighlight))
        for (WzGsViewImpl* pView : views)
        {
            WzGeExtents3d box;
            if (!pNode->extentsInView(pView, box) || !box.isValidExtents()) continue;
            pView->invalidate(box, this, std::int32_t(pNode->maxLineweight()));
            redrawn = true;
        }
    if (!redrawn) handleModified(pDrawable.get(), pTop.get());
}

