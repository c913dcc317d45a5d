#pragma once
// The regeneration draw context that also brings each listed node up to
// date as the block draws it: the block's extents, view dependencies and
// largest lineweight index are gathered from the nodes, and a new node that
// turned out empty (and depends on nothing that could make it draw later)
// is left out of the list.

#include <cstdint>

#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gs/cache/blockref/WzGsWorldDrawRegen.h"

class WzGsUpdateContext;
class WzSiSpatialIndex;

class WzGsWorldDrawRegenUpdate : public WzGsWorldDrawRegen
{
public:
    // pIndex: the list's spatial index (a node left out leaves it); may be
    // null.
    WzGsWorldDrawRegenUpdate(WzGsUpdateContext& context, WzGsBaseModel& model, WzGsReferenceImpl& list,
                             WzSiSpatialIndex* pIndex);

    bool drawNested(WzGiDrawable* pDrawable) override;

    // Whether an empty new node with these dependencies is left out: never
    // when it is recorded on every update; with dependencies other than the
    // regeneration type and render mode only in the last viewport's pass.
    static bool leavesOut(std::uint32_t aware, bool lastViewport) noexcept;
    // A node's dependencies in the view, its recording mark taken off; false
    // (aware left as it is) for a node recorded for other views only, which
    // has none to pass on here.
    static bool dependenciesInView(const WzGsEntityNode& node, std::uint32_t viewIndex, std::uint32_t& aware);
    // Widens the extents by the node's own, when it has valid ones.
    static void addNodeExtents(WzGeExtents3d& extents, const WzGsEntityNode& node);

    bool nodesDropped() const noexcept { return m_nodesDropped; }
    std::uint32_t droppedAwareness() const noexcept { return m_droppedAwareness; }
    std::uint32_t awareness() const noexcept { return m_awareness; }
    // Empty (invalid) when no node had extents.
    const WzGeExtents3d& extents() const noexcept { return m_extents; }
    std::uint32_t maxLineweightIndex() const noexcept { return m_maxLineweightIndex; }

private:
    // Updates the node; false when what it gathered may not be kept (the
    // pass's state is not shareable, or its shared-reference chain is
    // marked): only the vectorizer's dependencies count then.
    bool updateNode(WzGsEntityNode& node);
    // An empty new node that nothing can make draw later in this view.
    bool leftOut(WzGsEntityNode& node) const;
    // False when the node could not be let go of: it stays and is listed.
    bool drop(WzGsEntityNode* pNode);

    WzGsUpdateContext& m_context;
    WzSiSpatialIndex* m_pIndex;
    std::uint32_t m_viewIndex;
    bool m_lastViewport;
    bool m_nodesDropped = false;
    std::uint32_t m_droppedAwareness = 0;
    std::uint32_t m_awareness = 0;
    WzGeExtents3d m_extents;
    std::uint32_t m_maxLineweightIndex = 0;
};
