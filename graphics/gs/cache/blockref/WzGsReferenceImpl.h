#pragma once
// A block reference's own list of the entity nodes made for its block's
// entities, in the order they were drawn (the draw order of display), with
// the bookkeeping of what a pass left out.

#include <cstdint>

#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "graphics/gs/cache/blockref/WzGsBlockReferenceNodeImpl.h"

class WzGiDrawable;
class WzGsBaseModel;
class WzGsCacheVectorizer;
class WzGsMtContext;
class WzGsUpdateContext;
class WzGsUpdateState;

class WzGsReferenceImpl : public WzGsBlockReferenceNodeImpl
{
public:
    enum Flags : std::uint32_t
    {
        kListIncomplete = 1,  // the next update walks the block again
        kNodesDropped = 2,    // nodes were left out in a pass that was not the last viewport's
        kIndexStale = 4,      // the spatial index is rebuilt before use
    };

    WzGsReferenceImpl() = default;

    bool invalidate(WzGsContainerNode* pContainer, WzGsViewImpl* pView, std::uint32_t mask) override;
    bool destroySubitems() override { return destroyNodes(); }
    bool destroyNodes() override;
    WzGsEntityNode* firstEntity() const override { return m_pFirst; }
    // With an index and a query shape that does not hold the whole index,
    // only the nodes the shape may touch are shown, still in list order.
    void display(WzGsDisplayContext& context, bool highlighted) override;
    bool select(WzGsCacheVectorizer& vectorizer, WzGsSelectContext& context, bool testExtents,
                std::int32_t mode) override;
    void spatialQuery(const WzSiShape& shape, const WzGeTolerance& tol, WzSiVisitor& visitor) override;

    // Lists this long get a spatial index (built when first needed after
    // the list changed; a shorter list keeps the one it had).
    static constexpr std::uint32_t kIndexMinimum = 60;
    // Rebuilds the index when it is stale; forced: a node already marked as
    // indexed goes in even when empty (after loading).
    void refreshIndex(bool forced = false);
    WzSiSpatialIndex* spatialIndex() const noexcept { return m_index.get(); }
    void keepMetafilesForReuse() override;
    void releaseReuseMetafiles() override;
    void pruneReuseMetafiles() override;

    // Brings the contents up to date for the context's view while the block
    // draws under its reference's transform and traits: the block's
    // entities are listed again in drawing order (keeping the nodes that
    // come in the same order) and each node is updated, recording for the
    // view what it lacks. The world extents and the largest lineweight
    // index of the contents are answered. In the pass for the last viewport
    // showing the container, nodes left empty (and not drawn on every
    // update) are dropped; their dependencies are still answered.
    void update(WzGsUpdateContext& context, WzGsBaseModel& model, WzGiDrawable* pBlock, WzGeExtents3d& extents,
                std::int32_t& lineweight, std::uint32_t& aware);

    // A node recorded for no view of the vectorizer plays nothing.
    void playAll(WzGsCacheVectorizer& vectorizer, std::int32_t displayType) override;

    // Appends a node at the end of the list (it is listed, flag 0x800); a
    // node whose drawable did not report itself serial counts as serial.
    void append(WzGsEntityNode* pNode);
    std::uint32_t entityCount() const noexcept { return m_entityCount; }
    std::uint32_t serialCount() const noexcept { return m_serialCount; }
    std::uint32_t flags() const noexcept { return m_flags; }
    // The last update handed the nodes to the workers: their results reach
    // the state it ran in, not its answer.
    bool lastUpdateHandedOut() const noexcept { return m_handedOut; }
    void setFlags(std::uint32_t flags) noexcept { m_flags = flags; }
    std::uint32_t droppedAwareness() const noexcept { return m_droppedAwareness; }
    void addDroppedAwareness(std::uint32_t aware) noexcept { m_droppedAwareness |= aware; }

    // The release callback of the state a list's nodes are handed out
    // under (the argument: this implementation, kept by whoever registers
    // it until the state goes). In a shareable pass for the last viewport
    // that shows the container, a list marked incomplete keeps only that
    // mark (the next update walks the block again, so the dropped nodes'
    // dependencies go); otherwise the nodes left empty are dropped as the
    // update drops them, without updating them again. Then what the owning
    // context gathered goes into its current state. Throws nothing.
    static void plainFinaliser(void* pImpl, WzGsUpdateState& state);
    // A level of handed-out nodes one of which failed its update: the list
    // keeps the nodes before the first failed one, as a drawing of the block
    // that ended there leaves it, and the next update walks the block
    // again. The nodes taken out are retired for the calling thread.
    void cutAtFailedNode(WzGsUpdateState& level, WzGsMtContext* pRun);

private:
    friend class WzGsWorldDrawRegen;
    // While workers of a multithreaded regeneration run and the calling
    // thread is one of them: lists the block's entities without updating
    // them and hands the nodes to the scheduler under a level of their own
    // below the current state (the serial ones to worker 0), which delivers
    // their results to the current state when the last of them is done;
    // the call does not wait for them. False when the list is to be updated
    // here (no run, or a recording of shared contents, whose build ends
    // with the call on this thread).
    bool handOutNodes(WzGsUpdateContext& context, WzGsBaseModel& model, WzGiDrawable* pBlock);
    // Takes the node (after pKept, null: first) out of the list when it is
    // empty, not drawn on every update and on no frozen layer, its
    // dependencies standing for it; while workers run it is retired for
    // the calling thread to delete. Whether it went.
    bool dropIfEmpty(WzGsEntityNode* pKept, WzGsEntityNode* pNode, WzGsViewImpl* pView, std::uint32_t viewIndex,
                     std::uint32_t nodeAware, WzGsMtContext* pMt);
    // Takes the node out of the list (and the index); pPrevious is the node
    // before it (null: it is the first).
    void unlinkAfter(WzGsEntityNode* pPrevious, WzGsEntityNode* pNode);
    ~WzGsReferenceImpl() override;

    WzGsEntityNode* m_pFirst = nullptr;
    WzGsEntityNode* m_pLast = nullptr;
    std::uint32_t m_entityCount = 0;
    std::uint32_t m_serialCount = 0;
    std::uint32_t m_flags = kIndexStale;
    std::uint32_t m_droppedAwareness = 0;
    WzSiSpatialIndexPtr m_index;
    bool m_handedOut = false;
};
