#pragma once
// The node of a block reference: an entity node that draws its block's
// contents through an implementation of its own (a plain list of entity
// nodes, or a placement over a definition shared through the block's node).
// This holds the link to the block node and the implementation; the node
// registers with its block node and leaves it again when it is destroyed.

#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsMarkerBranch.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNodeImpl.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefRequest.h"

class WzGsBlockNode;

class WzGsBlockReferenceNode : public WzGsEntityNode
{
    // Registered by the graphics system module (no pseudo-constructor).
    WZ_RX_DECLARE_MEMBERS(WzGsBlockReferenceNode)

    WzGsBlockReferenceNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach);
    ~WzGsBlockReferenceNode() override;

    bool isReference() const override { return true; }
    // The node's own recording and the contents; an implementation that is
    // no longer usable is dropped.
    void invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask) override;
    void destroy() override;

    WzGsBlockNode* blockNode() const noexcept { return m_pBlockNode; }
    // Leaves the block node it was registered with (when another) and joins
    // the given one (null: none).
    void attachToBlockNode(WzGsBlockNode* pBlockNode);
    // The block node went away: forget it without leaving it.
    void forgetBlockNode() noexcept { m_pBlockNode = nullptr; }

    WzGsBlockReferenceNodeImpl* impl() const noexcept { return m_impl.get(); }
    void setImpl(WzSmartPtr<WzGsBlockReferenceNodeImpl> impl) noexcept { m_impl = std::move(impl); }
    // Deletes the entity nodes of the contents; a shared implementation is
    // let go.
    void destroyNodes();
    // The implementation to draw the contents through: a usable one is kept
    // (a shared one only while its block shares, and its definition is
    // neither gone, discarded nor claimed); else, when sharing is permitted
    // and the request allows it, a shared reference is tried; else a new
    // plain list.
    WzGsBlockReferenceNodeImpl* ensureImpl(bool sharingPermitted, const WzGsSharedRefRequest& request);

    // The highlighted sub-entities of this reference (null: none).
    WzGsMarkerBranch* highlightBranch() const noexcept { return m_highlightBranch.get(); }
    void setHighlightBranch(WzGsMarkerBranch* pBranch) noexcept { m_highlightBranch = pBranch; }

private:
    WzGsBlockNode* m_pBlockNode = nullptr;
    WzSmartPtr<WzGsBlockReferenceNodeImpl> m_impl;
    WzGsMarkerBranch::Ptr m_highlightBranch;
};
