#pragma once
// The node of a drawable that consists of other drawables (a layout's block):
// per viewport of the model (or one record shared by all) the draw list of
// its children's entity nodes in drawing order with a spatial index over
// them, their accumulated extents and largest lineweight, and per viewport
// the view properties the children's recordings depend on. The update pass
// lists the children through the drawable, keeps the list in drawing order,
// and updates only what view changes or invalidation made stale.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/spatialindex/WzSiShapes.h"
#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "geometry/spatialindex/WzSiVolume.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "runtime/host/WzMutex.h"
#include "runtime/objects/WzRxClass.h"

class WzGiDrawable;
class WzGsBaseModel;
class WzGsBaseVectorizeDevice;
class WzGsEntityNode;
class WzGsLightNode;
class WzGsCacheVectorizer;
class WzGsViewImpl;

// The light kinds of drawable type: distant, point, spot and web.
bool wzGsIsLightType(std::int32_t drawableType) noexcept;

class WzGsContainerNode : public WzGsNode
{
    // Registered by the graphics system module (no pseudo-constructor).
    WZ_RX_DECLARE_MEMBERS(WzGsContainerNode)

    // Container bits of the node flag word.
    enum ContainerFlags : std::uint32_t
    {
        kAllValid = 0x80,
        kInLongTransaction = 0x100,
        kViewStateSaved = 0x200,
        kPerViewport = 0x400,
    };
    // Bit 31 of an awareness entry: the viewport's children are invalid.
    static constexpr std::uint32_t kChildrenInvalid = 0x80000000u;

    // One viewport's (or every viewport's) draw list and what it gathered.
    struct VpData
    {
        enum : std::uint32_t
        {
            kValid = 0x80,
            kOwnViewport = 0x400,
        };
        VpData();
        WzGsEntityNode* firstEntity = nullptr;
        WzGsEntityNode* lastEntity = nullptr;
        // The light nodes of the lights drawn inside the container.
        std::vector<WzGsLightNode*> lights;
        WzSiSpatialIndexPtr spatialIndex;
        WzGsEntityNode* resumeEntity = nullptr;
        std::uint32_t entityCount = 0;
        std::int32_t erasedCount = 0;
        std::uint32_t nonEntityCount = 0;
        std::uint32_t highlightedCount = 0;
        WzGeExtents3d extents;
        std::int32_t maxChildLineweight = 0;
        std::uint32_t flags = 0;
    };
    using VpDataPtr = std::shared_ptr<VpData>;

    WzGsContainerNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach);
    ~WzGsContainerNode() override;

    NodeType nodeType() const override { return kContainerNode; }
    // The union of every record's extents; false when empty.
    bool extents(WzGeExtents3d& box) const override;
    // With a view: marks that viewport stale when the mask meets its
    // awareness (0x20000 always does). Without: every list is emptied.
    void invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask) override;
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override;
    void propagateLayerChanges(WzGsViewImpl* pView);
    // Every listed child is destroyed and deleted by the model.
    void destroy() override;
    // Per viewport (or the shared one) the record's bits, extents and largest
    // lineweight and its draw list by its children's handles, then the
    // awareness words. Viewports are filed by the index of the device view
    // that draws them: a model numbers its viewports anew on every device. A
    // record comes back stale (the next update lists the children again,
    // keeping the loaded order) and its children out of its spatial index
    // until finishLoad; a list whose nodes cannot all be named is filed as
    // none and rebuilt by that update. A saved viewport no view of the
    // loading device draws, or a child's drawable that no longer opens,
    // makes the load false; damage is 5 "Invalid input".
    bool saveState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext) const override;
    bool loadState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext) override;
    // The same with the viewports filed by the index of the given device's
    // views (saveState and loadState take the first device showing the model).
    bool saveRecords(WzGsFiler& filer, const WzGsBaseVectorizeDevice* pDevice) const;
    bool loadRecords(WzGsFiler& filer, const WzGsBaseVectorizeDevice* pDevice);
    // Once every node of a load is there: the listed children with extents
    // go back into their records' spatial indexes.
    bool finishLoad(WzGsFiler* pFiler);

    // --- children ----------------------------------------------------------------------
    // A drawable drawn by the container's drawable (view given) or added under
    // it (no view; placeByDrawOrder for one that came back from erasure).
    void addChildNode(WzGiDrawable* pDrawable, WzGsViewImpl* pView, bool placeByDrawOrder);
    // A child erased: unlinked at once when first, else marked for purgeErased.
    void removeChildNode(WzGsNode* pNode);
    // Some record's draw list links the node.
    bool listsChild(const WzGsEntityNode* pNode);
    // Lists the children through the drawable; false when the pass aborted.
    bool collectChildren(WzGsUpdateContext& context);
    void updateChildren(WzGsUpdateContext& context);
    void updateSingleThreaded(WzGsUpdateContext& context);
    // The update on the workers of a multithreaded regeneration when the
    // device runs one (regeneration flag 0x1 and a thread pool) and the view
    // lends more than one vectorizer; false: nothing was done.
    bool updateMultithreaded(WzGsUpdateContext& context);
    void purgeErased();
    void appendChild(std::uint32_t viewport, WzGsEntityNode* pNode);
    void mergeChildExtents(WzGsUpdateContext& context);
    // Draw-order rebuild: appends the drawable's node at the list's end.
    void relinkInDrawOrder(WzGiDrawable* pDrawable);
    // An entity node for a drawable that reports itself as one (set-attributes
    // bit 0x1), else null.
    WzGsEntityNode* createEntityNode(WzGiDrawable* pDrawable);
    // Long transactions: whether the drawable is the block the current long
    // transaction of its database edits; whether a child id is in that
    // transaction's work set; every node of the work set's objects marked
    // (entity flag 0x200).
    bool isEditedInLongTransaction(const WzGiDrawable* pDrawable) const;
    bool isInLongTransaction(const WzDbObjectId& childId) const;
    void markLongTransactionSet();
    // A snapshot of the model's view records while another layout is active
    // (children keep their recordings); per-viewport containers: 4 "Not
    // applicable".
    void saveViewState();
    void restoreViewState();
    // What a snapshot keeps: the in-use list, the model's view records (an
    // empty one where the model had none) and the class of the device of the
    // first view that has one.
    struct SavedViewState
    {
        WzGsViewportsInUse inUse;
        std::vector<std::uint32_t> records;
        std::vector<WzGsViewPropsRecord> props;
        const void* owner = nullptr;
    };
    // The snapshot held (null: none).
    const SavedViewState* savedViewState() const noexcept
    {
        return (m_flags & kViewStateSaved) ? &m_savedView : nullptr;
    }
    // A light drawable drawn during the context's update gets a light node
    // in the record of the update's view, one per owner and descriptor path
    // (nothing when there is no record yet). A light of no known kind throws
    // 5 "Invalid input" and is left out.
    void addLight(WzGsUpdateContext& context, WzGiDrawable* pLight);
    // The light nodes of an owner (every owned one without an owner) go to
    // the model; without an owner the lists are emptied. Viewport -1: all.
    void removeLights(WzGsNode* pOwner, std::int32_t viewport);
    // The lights that are on go to the vectorizer before a shaded display
    // (render mode 3 or above); light nodes whose drawable is gone or no
    // light any more are dropped.
    void setupLights(WzGsCacheVectorizer& vectorizer);
    // The light node leaves every record's lights (it stays in the model).
    void unlistLight(const WzGsLightNode* pLight);

    // --- records -----------------------------------------------------------------------
    std::uint32_t vpDataCount() const noexcept;
    VpData* getVpData(std::uint32_t viewport, bool create);
    VpData* ensureVpData(std::uint32_t viewport);
    const WzGeExtents3d& vpExtents(std::uint32_t viewport);
    std::uint32_t viewportIndexFor(const WzGsViewImpl* pView, bool force) const;
    void setChildrenValid(bool valid, std::int32_t viewport);
    void setChildrenAwareness(std::uint32_t viewport, std::uint32_t mask);
    bool childrenRegenDraw(std::uint32_t viewport) const;
    void setVpValid(std::uint32_t viewport, bool valid);
    void clearVpValid();
    std::uint32_t countListsHolding(const WzGsEntityNode* pNode) const;
    bool highlightChildren(std::uint32_t count, bool on, bool wholeBranch);
    void clearChildrenInvalid();
    // The same for the children listed for one viewport.
    void clearChildrenInvalid(std::uint32_t viewport);
    // Every viewport's children invalid (an entity node was invalidated).
    void markChildrenInvalid();

    // --- display ---------------------------------------------------------------------------
    // Plays the children of the view's viewport in drawing order, culled
    // through the viewport's spatial index; highlighted children last.
    void display(WzGsDisplayContext& context) override;
    // Plays the whole list of the view's viewport without a query.
    void displayEntityList(WzGsDisplayContext& context);
    // Plays the entries whose bit is clear from the cursor on; the cursor
    // ends where the walk stopped (null at the list's end).
    void displayListMasked(WzGsDisplayContext& context, WzGsEntityNode*& pCursor, std::uint32_t viewport);
    // A screen rectangle (x min, y min, x max, y max) widened by half the
    // children's largest lineweight in pixels (rounded up) when above 1 pixel.
    static void inflateByLineweight(std::int32_t rect[4], const WzGsViewImpl& view, const VpData& record);
    // Room for a query shape: a block, or a frustum held beside it.
    struct QueryShapeStorage : WzSi::BBox
    {
        WzSi::Volume frustum;
    };
    // The part of a view (of a screen rectangle of it when given) that covers
    // the extents: the extents' own box when it lies wholly inside, a block of
    // a parallel view or the frustum of a perspective view filled in the
    // storage, everything (extents empty; a view that cannot be mapped back
    // from the screen) or nothing (clipped away, or the view does not meet the
    // extents).
    static const WzSiShape* buildQueryShape(const WzGsViewImpl& view, const WzGeExtents3d& extents,
                                            const std::int32_t* pRect, QueryShapeStorage& storage);
    // Shrinks a query block to the part that meets the box: a box to their
    // common part, an oriented block to the span of the box's corners along
    // its own axes. Unchanged when the box lies within or they are disjoint.
    static void clipBlockToExtents(WzSi::BBox& block, const WzGeExtents3d& box);
    // Every child on the view's screen loses its recording for the view.
    void invalidateViewRegion(WzGsViewImpl* pView);
    const std::vector<std::uint32_t>& vpAwareness() const noexcept { return m_vpAwareness; }
    const WzGsViewportsInUse& viewportsInUse() const noexcept { return m_viewportsInUse; }
    // A view holding the container as the root node of one of its drawables
    // uses its slot (counted per holder).
    void addViewUse(std::uint32_t slot) { m_viewportsInUse.add(slot); }
    void releaseViewUse(std::uint32_t slot) { m_viewportsInUse.release(slot); }
    // The draw list of a viewport, in order (at most entityCount nodes).
    std::vector<WzGsEntityNode*> drawList(std::uint32_t viewport);

    WzGsBaseModel* baseModel() const noexcept;

private:
    VpDataPtr makeVpData(bool shared) const;
    void growAwareness(std::uint32_t viewport);
    void resetRecord(VpData& record, std::uint32_t viewport, bool destroyChildren);
    void rebuildDrawOrder(WzGsUpdateContext& context, VpData& record, std::uint32_t viewport);
    // Resizes a node's links so viewport fits (one link in shared mode).
    void fitLinks(WzGsEntityNode* pNode, std::uint32_t viewport) const;

    std::vector<VpDataPtr> m_vpData;
    VpDataPtr m_sharedVpData;
    std::vector<std::uint32_t> m_vpAwareness;
    WzGsViewportsInUse m_viewportsInUse;
    WzMutexAux m_lightsMutex;
    SavedViewState m_savedView;
    // Set while a draw-order rebuild runs: where its display container relinks.
    VpData* m_pRelinkRecord = nullptr;
    std::uint32_t m_relinkViewport = 0;
    std::vector<WzGsEntityNode*>* m_pRelinked = nullptr;
};
