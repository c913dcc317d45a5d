/*
 * Keeps the shared definitions of a block's content, one per key, and the set of references
 * inserting the block. A request for a shared reference is reduced to a key, which finds a
 * definition in the map or makes one, and the result pairs that definition with its own placement.
 * Invalidation runs the other way: it empties the definitions, then climbs through the references
 * to the nodes owning them. The map holds a counted reference to each definition, so one taken out
 * of the map lives on while a shared reference still holds it.
 */
#include "graphics/gs/cache/blockref/WzGsBlockNode.h"

#include <cmath>
#include <vector>

#include "database/objectmodel/WzDbStub.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNode.h"
#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"

namespace
{
// Every update of the content is recorded again (no reuse across passes).
constexpr std::uint32_t kBnAwareEveryUpdate = 0x80000;
constexpr std::uint32_t kBnRedrawRegion = 0x20000000;
// Bits 0 to 28: the region bit above, 0x20000000, is not among them.
constexpr std::uint32_t kBnEveryProperty = 0x1FFFFFFF;
}  // namespace

WzGsBlockNode::WzGsBlockNode(WzGsBaseModel* pModel, WzGiDrawable* pBlock, bool attach) : WzGsNode(pModel, pBlock)
{
    m_flags &= ~kContainer;
    if (attach) attachToDrawable(pBlock);
}

WzGsBlockNode::~WzGsBlockNode()
{
    // The drawable of an unloaded database may be gone already.
    if (m_flags & kDatabaseUnloaded) m_flags &= ~kAttached;
    // References are told to forget this node while it is still whole.
    clearReferences();
    releaseAllDefinitions();
    detachIfAttached();
}

void WzGsBlockNode::addBlockReference(WzGsBlockReferenceNode* pReference)
{
    if (!pReference) return;
    WzMutexGuard guard(m_referencesLock);
    // A set: a reference added twice is still taken out by one removal.
    m_references.insert(pReference);
}

void WzGsBlockNode::removeBlockReference(WzGsBlockReferenceNode* pReference)
{
    bool lastOfUnloaded = false;
    {
        WzMutexGuard guard(m_referencesLock);
        if (m_references.erase(pReference) == 0) return;
        lastOfUnloaded = m_references.empty() && (m_flags & kDatabaseUnloaded);
    }
    // The guard's scope has closed, so the model is called without the references lock held.
    if (!lastOfUnloaded) return;
    m_flags &= ~kAttached;
    if (auto* pModel = dynamic_cast<WzGsBaseModel*>(model())) pModel->detachNode(this);
}

void WzGsBlockNode::clearReferences()
{
    std::set<WzGsBlockReferenceNode*> references;
    // The member set is already empty while the references are told, so one that calls back into
    // removeBlockReference finds nothing to erase and the loop's own set stays intact.
    references.swap(m_references);
    for (WzGsBlockReferenceNode* p : references) p->forgetBlockNode();
}

// Takes no lock itself; createSharedReference calls it with the definitions lock held, so that the
// search and a following insertion are one step and two workers cannot each make a definition for
// the same key.
WzGsSharedRefDefinition* WzGsBlockNode::findDefinition(const WzGsSharedRefKey& key) const
{
    const auto it = m_definitions.find(key);
    return it == m_definitions.end() ? nullptr : it->second.get();
}

WzSmartPtr<WzGsSharedRefDefinition> WzGsBlockNode::createDefinition(const WzGsSharedRefKey& key)
{
    WzSmartPtr<WzGsSharedRefDefinition> definition(new WzGsSharedRefDefinition(wzGsNewImpl<WzGsReferenceImpl>()),
                                                   kWzAttach);
    m_definitions[key] = definition;
    return definition;
}

// Returns null whenever the content cannot be shared: an additional transform, no traits, a matrix
// that does not decompose, flat axes, or sharing disabled.
WzSmartPtr<WzGsSharedReferenceImpl> WzGsBlockNode::createSharedReference(const WzGsSharedRefRequest& request)
{
    if (request.additionalTransform || !request.pTraits) return WzSmartPtr<WzGsSharedReferenceImpl>();
    WzGsReferencePlacement placement;
    if (!placement.decompose(request.modelToWorld)) return WzSmartPtr<WzGsSharedReferenceImpl>();
    // Axes turned away from each other until they lie in one plane place
    // nothing: the content could not be taken back into the block's space.
    const double volume = placement.xAxis.dotProduct(placement.yAxis.crossProduct(placement.zAxis));
    // Written as a negated comparison so that a NaN volume is refused too. Perpendicular unit axes
    // give 1, or -1 when mirrored.
    if (!(std::fabs(volume) > 1e-10)) return WzSmartPtr<WzGsSharedReferenceImpl>();
    // A mirrored reference records its content mirrored: it shares only
    // with mirrored ones.
    double keyScale[3] = {placement.scale[0], placement.scale[1], placement.scale[2]};
    // The sign goes into the key alone, the placement keeps its scale: scales 2, 2, 2 with a
    // volume of -1 are looked up as -2, 2, 2, apart from the unmirrored 2, 2, 2.
    if (volume < 0.0) keyScale[0] = -keyScale[0];
    WzGsSharedRefKey key(request.containerId, *request.pTraits, request.plotGeneration, keyScale);
    key.path = request.path;
    WzSmartPtr<WzGsSharedRefDefinition> definition;
    {
        WzMutexGuard guard(m_definitionsLock);
        // Another worker may have disabled sharing since the caller asked:
        // a definition made now would outlive the release of the others.
        if (sharingDisabled() != 0) return WzSmartPtr<WzGsSharedReferenceImpl>();
        definition = findDefinition(key);
        if (!definition) definition = createDefinition(key);
    }
    // The local pointer holds the definition, so it stays alive here even if another worker
    // empties the map once the lock is released.
    return WzSmartPtr<WzGsSharedReferenceImpl>(new WzGsSharedReferenceImpl(std::move(definition), placement), kWzAttach);
}

// The map is ordered by key, so finding the key of a definition takes a walk over the entries. The
// key passed in is left untouched when the result is false.
bool WzGsBlockNode::keyOfDefinition(const WzGsSharedRefDefinition* pDefinition, WzGsSharedRefKey& key) const
{
    for (const auto& [k, v] : m_definitions)
        if (v.get() == pDefinition)
        {
            key = k;
            return true;
        }
    return false;
}

void WzGsBlockNode::removeDefinition(WzGsSharedRefDefinition* pDefinition)
{
    for (auto it = m_definitions.begin(); it != m_definitions.end(); ++it)
        if (it->second.get() == pDefinition)
        {
            // Flagged before the erase, which may let go of the last reference to the definition.
            pDefinition->addMtFlags(WzGsSharedRefDefinition::kDiscarded);
            m_definitions.erase(it);
            return;
        }
}

// Takes out the definitions that have an owner (see WzGsSharedRefChain::claim). Later requests for
// those keys get a new definition, while references already made keep the claimed one.
void WzGsBlockNode::dropClaimedDefinitions()
{
    for (auto it = m_definitions.begin(); it != m_definitions.end();)
        it = it->second->owner() != 0 ? m_definitions.erase(it) : std::next(it);
}

// Lets go of the definitions without touching their content, so references still holding one keep
// what it recorded; dropAllDefinitions empties the content for them as well.
void WzGsBlockNode::releaseAllDefinitions()
{
    DefinitionMap definitions;
    definitions.swap(m_definitions);
}

void WzGsBlockNode::dropAllDefinitions()
{
    DefinitionMap definitions;
    definitions.swap(m_definitions);
    for (auto& entry : definitions) entry.second->destroySubitems();
}

void WzGsBlockNode::invalidateDefinitionsByMask(std::uint32_t viewIndex, std::uint32_t mask)
{
    // The property bits survive: a word of 0x5 tested with mask 0x4 becomes 0x80000005. A view
    // without a word reads aware of everything, so it matches whichever property the mask names.
    for (auto& entry : m_definitions)
        if (entry.second->viewWords().awareFlags(viewIndex) & mask) entry.second->viewWords().setValid(false, viewIndex);
}

void WzGsBlockNode::invalidateEveryUpdateDefinitions(std::uint32_t viewIndex, WzDbObjectId containerId)
{
    for (auto& entry : m_definitions)
        if ((entry.second->viewWords().awareFlags(viewIndex) & kBnAwareEveryUpdate) &&
            entry.first.containerId == containerId)
            entry.second->viewWords().setValid(false, viewIndex);
}

void WzGsBlockNode::invalidateDefinitionsInView(WzGsViewImpl* pView, std::uint32_t mask, WzDbObjectId spaceBlockId)
{
    auto* pModel = dynamic_cast<WzGsBaseModel*>(model());
    if (!pView || spaceBlockId.isNull() || !pModel) return;
    const std::uint32_t index = pModel->localViewId(pView);
    // Goes through the definition's own invalidate, where the two methods above just clear the
    // validity bit in its words.
    for (auto& entry : m_definitions)
        if ((entry.second->viewWords().awareFlags(index) & mask) && entry.first.containerId == spaceBlockId)
            entry.second->invalidate(nullptr, pView, mask);
}

void WzGsBlockNode::setSharingDisabled(bool on)
{
    if (on)
    {
        // Raised under the map's lock, which new definitions are made under.
        WzMutexGuard guard(m_definitionsLock);
        // Turning it on twice does not stack: the count stays at 1, and one call with false allows
        // sharing again.
        if (m_sharingDisabled.load(std::memory_order_acquire) != 0) return;
        m_sharingDisabled.fetch_add(1, std::memory_order_acq_rel);
        releaseAllDefinitions();
        return;
    }
    std::uint32_t count = m_sharingDisabled.load(std::memory_order_acquire);
    // A failed exchange reloads count, so the loop either lowers the current value by one or stops
    // at zero, and the unsigned count cannot wrap below it.
    while (count != 0 && !m_sharingDisabled.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
    {
    }
}

// Discards the definitions whose layers changed, provided nothing else holds them. If one is still
// in use, or its key's layer is not ready for the view, the walk stops and the whole block is
// invalidated instead.
void WzGsBlockNode::propagateLayerChanges(WzGsViewImpl* pView)
{
    auto* pModel = dynamic_cast<WzGsBaseModel*>(model());
    if (!pModel || !pView) return;
    const std::uint32_t index = pView->viewportIndexFor(pModel);
    bool again = false;
    for (auto it = m_definitions.begin(); it != m_definitions.end() && !again;)
    {
        if (it->first.layerId.isNull())
        {
            ++it;
            continue;
        }
        // The key's layer gives the content's by-layer and by-block traits.
        if (const WzGiDrawablePtr pLayer = pModel->openById(it->first.layerId))
        {
            const WzGsNode* pNode = WzGsNode::ofDrawable(pLayer.get(), pModel);
            if (pNode && pNode->nodeType() == kLayerNode && !static_cast<const WzGsLayerNode*>(pNode)->isReadyFor(index))
            {
                again = true;
                break;
            }
        }
        if (!it->second->layersChanged(pView))
        {
            ++it;
            continue;
        }
        // References still play it: they are drawn again with the block.
        if (it->second->referenceCount() > 1)
        {
            again = true;
            break;
        }
        it->second->destroySubitems();
        it = m_definitions.erase(it);
    }
    if (again)
    {
        invalidate(nullptr, pView, kBnRedrawRegion);
        return;
    }
    // Reached when the walk ended without a full invalidation; what remains in the map had no
    // layer change or has no layer in its key.
    for (auto& entry : m_definitions) entry.second->pruneReuseMetafiles();
}

void WzGsBlockNode::destroy()
{
    clearReferences();
    dropAllDefinitions();
}

void WzGsBlockNode::invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask)
{
    auto* pModel = dynamic_cast<WzGsBaseModel*>(model());
    // Blocks inserting this one are invalidated in turn. Drawings may nest
    // blocks in each other without end: the climb is a loop over a work list
    // and every cache is invalidated at most once.
    std::vector<WzGsNode*> pending{this};
    std::set<WzGsNode*> visited{this};
    // Walked by index, because the push_back below may move the vector's storage and would leave
    // iterators dangling.
    for (std::size_t next = 0; next < pending.size(); ++next)
    {
        WzGsNode* pCache = pending[next];
        auto* pBlock = pCache->nodeType() == kBlockNode ? static_cast<WzGsBlockNode*>(pCache) : nullptr;
        if (!pBlock)
        {
            // An owner that is neither a block nor a container node was queued below; it gets the
            // caller's mask, and the climb does not go on from it here.
            pCache->invalidate(nullptr, pView, mask);
            continue;
        }
        pBlock->dropAllDefinitions();
        std::uint32_t count = pBlock->m_sharingDisabled.load(std::memory_order_acquire);
        // Each invalidation takes back at most one disabling: a count of 1 drops to 0 and the
        // block may share again.
        while (count != 0 &&
               !pBlock->m_sharingDisabled.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel))
        {
        }
        // A reference may leave the set while it is invalidated.
        const std::vector<WzGsBlockReferenceNode*> references(pBlock->m_references.begin(),
                                                              pBlock->m_references.end());
        for (WzGsBlockReferenceNode* pReference : references)
        {
            // Done before the drawable is looked up, so a reference whose drawable is gone still
            // loses its nodes.
            pReference->destroyNodes();
            const WzGiDrawablePtr pDrawable = pReference->underlyingDrawable();
            if (!pDrawable) continue;
            WzGiDrawablePtr pOwner;
            const WzDbObjectId id = pReference->persistentId();
            if (pModel && !id.isNull() && id.stub()) pOwner = pModel->openById(id.stub()->ownerId());
            WzGsNode* pOwnerCache = pOwner ? WzGsNode::ofDrawable(pOwner.get(), pModel) : nullptr;
            WzGsContainerNode* pOwnerContainer =
                pOwnerCache && pOwnerCache->isContainer() && pOwnerCache->nodeType() == kContainerNode
                    ? static_cast<WzGsContainerNode*>(pOwnerCache)
                    : nullptr;
            // The reference gets every property rather than the caller's mask; that mask still
            // decides below whether the region is redrawn.
            pReference->invalidate(pOwnerContainer, pView, kBnEveryProperty);
            if (pOwnerContainer)
            {
                if ((mask & kBnRedrawRegion) && pModel && pOwnerContainer->viewportsInUse().lastIndex() >= 0)
                    pModel->invalidateDrawableRegion(pDrawable.get(), pOwner.get(), true);
            }
            else if (pOwnerCache && visited.insert(pOwnerCache).second)
                pending.push_back(pOwnerCache);
        }
    }
    // Told once, after the climb, even when the block has no references.
    if (pParent) pParent->setChildrenValid(false, -1);
}
