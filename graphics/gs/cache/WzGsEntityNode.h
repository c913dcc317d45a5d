#pragma once
// The entity node as far as its container needs it: the link (or one link
// per viewport) that chains the container's draw lists with the list and
// index marks, the second flag word, the visibility mask, the extents taken
// from its drawable and per-view validity and view dependencies. Recording
// and playing its drawable's geometry come with the entity recording.

#include <atomic>
#include <cstdint>
#include <vector>

#include "geometry/spatialindex/WzSiShape.h"
#include "graphics/gs/WzGsNode.h"

class WzGsBaseModel;

class WzGsEntityNode : public WzGsNode, public WzSiEntity
{
public:
    enum EntityFlags : std::uint32_t
    {
        kExtentsValid = 0x80,
        kInSpatialIndex = 0x100,  // per viewport in the per-viewport form
        kInWorkSet = 0x200,
        kNotEntity = 0x400,
        kInList = 0x800,  // per viewport in the per-viewport form
        kPlaceByDrawOrder = 0x2000,
        kMarkedErased = 0x40000,
        kPerViewportLinks = 0x100000,
    };
    enum SecondFlags : std::uint32_t
    {
        kOwnsLights = 0x100,
        kSkipDisplay = 0x400,
    };

    WzGsEntityNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach);
    ~WzGsEntityNode() override;

    NodeType nodeType() const override { return kEntityNode; }
    bool extents(WzGeExtents3d& box) const override;
    // Drops the view's (null: every view's) validity; invalidated for all
    // views inside a parent, the node changed as a whole.
    void invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask) override;
    // Takes the drawable's extents when the node is not valid for the view
    // (or the pass does not leave static nodes alone) and keeps the parent's
    // spatial index in step.
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override;
    std::uint32_t awareFlags(std::uint32_t viewIndex) const override;
    void setVisibilityMask(std::uint32_t mask) override { m_visibility.store(mask, std::memory_order_relaxed); }
    std::uint32_t visibilityMask() const noexcept { return m_visibility.load(std::memory_order_relaxed); }
    void setAwareFlags(std::uint32_t viewIndex, std::uint32_t flags);
    bool isValidFor(std::uint32_t viewIndex) const noexcept;
    // Light nodes are not built: light drawables get entity nodes.
    bool isLight() const noexcept { return false; }

    // --- the container's links ---------------------------------------------------------
    // 1 for one link, else the number of per-viewport links.
    std::uint32_t linkCount() const noexcept;
    bool hasPerViewportLinks() const noexcept { return (m_flags & kPerViewportLinks) != 0; }
    // Links for viewports 0 to highestIndex; 0 folds them back into one link
    // (the first viewport's link and marks are kept).
    void setViewportCount(std::uint32_t highestIndex);
    // A single link becomes the link of that viewport (the node's list moved
    // to another viewport's record).
    void moveSingleLinkTo(std::uint32_t viewport);
    // The link for the viewport; past the per-viewport links: 28 "Invalid index".
    WzGsEntityNode* nextEntity(std::uint32_t viewport) const;
    void setNextEntity(std::uint32_t viewport, WzGsEntityNode* pNext);
    // kInList and kInSpatialIndex for a viewport (the main flags with one link).
    bool vpFlag(std::uint32_t viewport, std::uint32_t bit) const;
    void setVpFlag(std::uint32_t viewport, std::uint32_t bit, bool on);
    std::uint32_t secondFlags() const noexcept { return m_flags2; }
    void setSecondFlags(std::uint32_t bits, bool on) noexcept { m_flags2 = on ? (m_flags2 | bits) : (m_flags2 & ~bits); }

private:
    struct Link
    {
        WzGsEntityNode* next = nullptr;
        std::uint32_t flags = 0;
    };

    WzGsEntityNode* m_pNext = nullptr;
    std::vector<Link> m_links;
    std::uint32_t m_flags2 = 0;
    std::atomic<std::uint32_t> m_visibility{0};
    WzGeExtents3d m_extents;
    std::vector<std::uint32_t> m_aware;
    std::vector<bool> m_valid;
};
