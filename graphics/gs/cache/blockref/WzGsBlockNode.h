#pragma once
// The node of a block definition. It records no geometry: it knows the block
// reference nodes that draw the block, owns the definitions they share, and
// passes an invalidation of the block on to everything that draws it,
// climbing through blocks that insert this one.

#include <atomic>
#include <cstdint>
#include <map>
#include <set>

#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefDefinition.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefKey.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefRequest.h"
#include "runtime/host/WzMutex.h"

class WzGsBaseModel;
class WzGsBlockReferenceNode;
class WzGsSharedReferenceImpl;

class WzGsBlockNode : public WzGsNode
{
    // Registered by the graphics system module (no pseudo-constructor).
    WZ_RX_DECLARE_MEMBERS(WzGsBlockNode)

    using DefinitionMap = std::map<WzGsSharedRefKey, WzSmartPtr<WzGsSharedRefDefinition>>;

    WzGsBlockNode(WzGsBaseModel* pModel, WzGiDrawable* pBlock, bool attach);
    ~WzGsBlockNode() override;

    NodeType nodeType() const override { return kBlockNode; }
    // Drops every definition, lowers a disabled sharing count by one, and
    // invalidates every reference for the view; the caches of blocks that
    // insert references of this one are invalidated in turn, each once.
    void invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask) override;
    void destroy() override;
    // After layers changed: a definition whose key's layer must be taken
    // again for the view, or whose content used a changed layer while
    // references still play it, invalidates the block for the view and
    // redraws its references; a changed content only the map holds goes.
    // The definitions left prune what they keep for reuse.
    void propagateLayerChanges(WzGsViewImpl* pView);

    // --- who draws the block -------------------------------------------------------------------
    void addBlockReference(WzGsBlockReferenceNode* pReference);
    // The last reference leaving a node of an unloaded database detaches it
    // (the model deletes it).
    void removeBlockReference(WzGsBlockReferenceNode* pReference);
    const std::set<WzGsBlockReferenceNode*>& references() const noexcept { return m_references; }
    // Every reference forgets this block node.
    void clearReferences();

    // --- shared definitions --------------------------------------------------------------------
    const DefinitionMap& definitions() const noexcept { return m_definitions; }
    // The definition of the key, or null.
    WzGsSharedRefDefinition* findDefinition(const WzGsSharedRefKey& key) const;
    // A shared reference for the request's transform over the definition of
    // its key (made when missing); null when the transform cannot be shared
    // or an additional model-to-view transform is in effect.
    WzSmartPtr<WzGsSharedReferenceImpl> createSharedReference(const WzGsSharedRefRequest& request);
    // A new definition around a new plain list, stored under the key.
    WzSmartPtr<WzGsSharedRefDefinition> createDefinition(const WzGsSharedRefKey& key);
    bool keyOfDefinition(const WzGsSharedRefDefinition* pDefinition, WzGsSharedRefKey& key) const;
    // Marks the definition discarded and takes it out of the map.
    void removeDefinition(WzGsSharedRefDefinition* pDefinition);
    // Takes out every definition that was claimed.
    void dropClaimedDefinitions();
    // The map lets go of every definition.
    void releaseAllDefinitions();
    // Each definition destroys its content first.
    void dropAllDefinitions();
    void invalidateDefinitionsByMask(std::uint32_t viewIndex, std::uint32_t mask);
    void invalidateEveryUpdateDefinitions(std::uint32_t viewIndex, WzDbObjectId containerId);
    void invalidateDefinitionsInView(WzGsViewImpl* pView, std::uint32_t mask, WzDbObjectId spaceBlockId);

    // While not 0, references of this block draw plain lists. Raising it
    // lets go of every definition; raising or lowering twice in the same
    // direction counts once.
    void setSharingDisabled(bool on);
    std::uint32_t sharingDisabled() const noexcept { return m_sharingDisabled.load(std::memory_order_acquire); }

    // The lock of the definition map, entered only while several threads run.
    WzMutexAux& definitionsLock() noexcept { return m_definitionsLock; }

private:
    std::set<WzGsBlockReferenceNode*> m_references;
    DefinitionMap m_definitions;
    WzMutexAux m_definitionsLock;
    WzMutexAux m_referencesLock;
    std::atomic<std::uint32_t> m_sharingDisabled{0};
};
