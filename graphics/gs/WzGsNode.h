#pragma once
// The graphics cache node of a drawable: what a drawable tells its node, and
// the operations the update and display passes of the graphics system call on
// every node. The node classes of the graphics system's cache derive from it.

#include <cstdint>

#include "database/objectmodel/WzDbObjectId.h"

class WzGsModel;
class WzGsBaseModel;
class WzGsContainerNode;
class WzGsDisplayContext;
class WzGsUpdateContext;
class WzGsViewImpl;
class WzGeExtents3d;
class WzSiSpatialIndex;

class WzGsNode
{
public:
    // What nodeType answers; also the index of the model's list of the node.
    enum NodeType : std::uint32_t
    {
        kBlockNode = 0,
        kContainerNode = 1,
        kLayerNode = 2,
        kEntityNode = 3,
        kMaterialNode = 4,
    };
    // Bits of the flag word every node class shares.
    enum Flags : std::uint32_t
    {
        kPersistent = 0x1,
        kContainer = 0x2,
        kHighlighted = 0x4,
        kHighlightedAll = 0x8,
        kAttached = 0x10,
        kChanged = 0x80000000u,
    };

    virtual ~WzGsNode() = default;
    // The model the node belongs to (null while it belongs to none).
    virtual WzGsModel* model() const { return nullptr; }
    // The drawable the node caches is being destroyed: the node must forget it.
    virtual void drawableDestroyed() = 0;

    virtual NodeType nodeType() const { return kEntityNode; }
    // Drops cached content that depends on the reasons, for the view (all
    // views for null), inside the parent container when given.
    virtual void invalidate(WzGsContainerNode* /*pParent*/, WzGsViewImpl* /*pView*/, std::uint32_t /*mask*/) {}
    // Regenerates what the node caches for the context's view.
    virtual void update(WzGsUpdateContext& /*context*/, WzGsContainerNode* /*pParent*/,
                        WzSiSpatialIndex* /*pSpatialIndex*/)
    {
    }
    virtual void display(WzGsDisplayContext& /*context*/) {}
    // Display of a node nested in another's display list (block references
    // answer their own; others display as usual).
    virtual void displayNested(WzGsDisplayContext& context) { display(context); }
    // Sets kHighlighted to on and kHighlightedAll to on and wholeBranch;
    // answers wholeBranch.
    virtual bool highlight(bool on, bool wholeBranch)
    {
        m_flags = on ? (m_flags | kHighlighted) : (m_flags & ~kHighlighted);
        m_flags = (on && wholeBranch) ? (m_flags | kHighlightedAll) : (m_flags & ~kHighlightedAll);
        return wholeBranch;
    }
    // With a view: the extents of the node in that view (false: none known);
    // without: the node's own extents.
    virtual bool extentsInView(const WzGsViewImpl* /*pView*/, WzGeExtents3d& /*extents*/) const { return false; }
    // The largest lineweight of the node's geometry.
    virtual std::uint32_t maxLineweight() const { return 0; }
    // The drawable's id when the node stands for a persistent drawable.
    virtual WzDbObjectId persistentId() const { return WzDbObjectId(); }
    // View dependencies of what the node drew for a view index.
    virtual std::uint32_t awareFlags(std::uint32_t /*viewIndex*/) const { return 0; }
    // True for block reference nodes (their contents are nested nodes).
    virtual bool isReference() const { return false; }
    // The mask of vectorizers that still have to show the node (entity nodes).
    virtual void setVisibilityMask(std::uint32_t /*mask*/) {}

    std::uint32_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint32_t flags) noexcept { m_flags = flags; }
    void setFlagBits(std::uint32_t bits, bool on) noexcept { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    bool isContainer() const noexcept { return (m_flags & kContainer) != 0; }
    bool isPersistent() const noexcept { return (m_flags & kPersistent) != 0; }
    bool isHighlighted() const noexcept { return (m_flags & kHighlighted) != 0; }

protected:
    std::uint32_t m_flags = 0;
};
