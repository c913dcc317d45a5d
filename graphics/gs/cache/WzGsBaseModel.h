#pragma once
// The graphics system's model: one cached node per drawable, kept in five
// lists by node type; the id table that numbers its views, its render type,
// the views and devices that show it, one record per view slot with its
// change word, the callback that opens drawables by id, and the settings that
// apply to all of its drawables (transform, render mode override,
// background, visual style, sectioning) with the reactors told of them.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint3d.h"
#include "gi/WzGiDrawable.h"
#include "gi/gsinterface/WzGsModel.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModelLocalIds.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "runtime/host/WzMutex.h"

class WzDbDatabase;
class WzGsViewImpl;
class WzGsContainerNode;
class WzGsBaseVectorizeDevice;
class WzGsEntityNode;
class WzGsLayerNode;
class WzGsMaterialCache;
class WzGsModelReactor;
class WzGsBaseModelReactor;

// What display lists recorded at a device's output depend on beyond the
// view properties a drawable asks for: the mapping of the model's world to
// the device, the clipping planes and the modes the view draws in. Equal
// stamps of a model are one object, so records compare them by address.
struct WzGsRecordingStamp
{
    WzGeMatrix3d worldToDevice;
    WzGeMatrix3d modelTransform;
    double frontClip = 0.0;
    double backClip = 0.0;
    std::int32_t renderMode = 0;
    std::int32_t drawingMode = 0;
    std::uint32_t clipFlags = 0;
    const void* viewportClip = nullptr;
    bool operator==(const WzGsRecordingStamp& other) const;
};
using WzGsRecordingStampPtr = std::shared_ptr<const WzGsRecordingStamp>;

class WzGsBaseModel : public WzGsModel
{
public:
    // Opens a persistent drawable (null when the id no longer opens).
    using OpenDrawableFn = WzGiDrawablePtr (*)(WzDbObjectId id);
    // The top bit of a view record's flag word: the model's cache for that view
    // is invalid.
    static constexpr std::uint32_t kViewPropsInvalid = 0x80000000u;

    // What createNode makes: the node types and the entity kinds beside them.
    enum CreationKind : std::uint32_t
    {
        kBlockNode = 0,
        kContainerNode = 1,
        kLayerNode = 2,
        kEntityNode = 3,
        kMaterialNode = 4,
        kLightNode = 6,
        kBlockReferenceNode = 7,
        kMInsertBlockNode = 8,
    };
    // Kinds of notifyPropertyModified.
    enum PropertyKind : std::uint32_t
    {
        kTransformProperty = 0,
        kRenderTypeProperty = 1,
        kBackgroundProperty = 2,
        kVisualStyleProperty = 3,
        kSectioningProperty = 4,
    };
    static constexpr std::int32_t kNoRenderModeOverride = 7;

    WzGsBaseModel();
    ~WzGsBaseModel() override;

    // --- nodes ------------------------------------------------------------------------
    // The drawable's node in this model, made on first request: a container
    // for a drawable that contains others (set-attributes bit 0x2), else an
    // entity node. A node of another model in the drawable is replaced in the
    // drawable's slot; that model keeps its node.
    WzGsNode* nodeForDrawable(WzGiDrawable* pDrawable);
    // Makes a node of a kind (attached to the drawable when asked). Kinds
    // that are not built yet raise 3 "Not implemented yet"; unknown kinds
    // "unexpected gs node type".
    virtual WzGsNode* createNode(std::uint32_t kind, WzGiDrawable* pDrawable, bool attach);
    // Links the node at the head of its type's list.
    void addNode(WzGsNode* pNode);
    // Unlinks and deletes the node.
    virtual void detachNode(WzGsNode* pNode);
    // Takes a node that is no longer wanted out of its drawable and deletes it.
    void discardNode(WzGsNode* pNode);
    // The model's material nodes by material (made on first use; null when
    // its class is not registered).
    WzGsMaterialCache* materialCache();
    // The node is on one of the model's lists (made and owned by it).
    bool listsNode(const WzGsNode* pNode) const;
    // Deletes every node of every list (block nodes first).
    virtual void deleteAllNodes();
    // The database goes away: each block node of a block in it (found by its
    // id) that is not marked yet gets kDatabaseUnloaded and is destroyed.
    // Nothing for a database that does not answer its protocol.
    void markBlocksOfUnloadedDatabase(const WzDbDatabase* pDb);
    WzGsNode* firstNode(WzGsNode::NodeType type) const noexcept { return m_nodes[type]; }
    std::uint32_t layerNodeCount() const noexcept { return m_layerNodeCount; }
    // Every listed changed layer is invalidated for all views and unlisted.
    virtual void processChangedLayers();
    // Layer nodes whose layer changed since the last propagation, newest first.
    const std::vector<WzGsNode*>& changedLayers() const noexcept { return m_changedLayers; }
    // Lists a layer once (node bit 0x80); every view record notes a layer change.
    void markLayerChanged(WzGsNode* pLayer);
    void unlinkChangedLayer(WzGsNode* pLayer);
    static constexpr std::uint32_t kLayerOnChangedList = 0x80;

    // --- notifications --------------------------------------------------------------------
    // Each asks the model reactors first (false stops the model).
    void onAdded(WzGiDrawable* pAdded, WzGiDrawable* pParent) override;
    void onRemoved(WzGiDrawable* pRemoved, WzGiDrawable* pParent) override;
    virtual void onModified(WzGiDrawable* pDrawable, WzGiDrawable* pParent);
    virtual void onErased(WzGiDrawable* pDrawable, WzGiDrawable* pParent);
    virtual void onUnerased(WzGiDrawable* pDrawable, WzGiDrawable* pParent);
    // A drawable joined its parent's container (mode 1: it came back from erasure).
    void handleAdded(WzGiDrawable* pDrawable, WzGiDrawable* pParent, std::uint32_t mode);
    // Its region is redrawn; a layer is listed as changed; the node is
    // invalidated, or made anew when its kind no longer fits the drawable.
    void handleModified(WzGiDrawable* pDrawable, WzGiDrawable* pParent);
    // The node leaves its container and the drawable, and is deleted (unless
    // the container still lists it and deletes it later).
    void handleErased(WzGiDrawable* pDrawable, WzGiDrawable* pParent);
    // The node's kind no longer fits the drawable: a layer node whose
    // drawable hands no layer traits any more, an entity node whose drawable
    // hands layer or material traits or changed between light and not.
    bool nodeNeedsRecreate(WzGsNode* pNode, WzGiDrawable* pDrawable) const;
    // What the parent draws changed (an entity of a block added, modified
    // or erased, or an attribute of an insert): a parent that is no
    // container passes it on to what draws it, through nested blocks.
    void noteContentChanged(WzGiDrawable* pParent);
    // A layout became active. When paper-space line type scaling cannot make
    // the model's recordings differ (the layout, or the database's current
    // one, is the model layout or does not scale), the model-space and layout
    // block containers keep a snapshot for the views that come back and the
    // answer is true; otherwise, or when a container keeps per-viewport
    // lists (it keeps no snapshot), everything regenerates and the answer is
    // false.
    virtual bool onLayoutActivated(const WzDbObjectId& layoutId);
    // A layout (or viewport) changed: the snapshots of the model-space block
    // and of the layout's block go.
    virtual void onLayoutModified(const WzDbObjectId& objectId);
    // A drawable opened by id through the open function (null without one).
    WzGiDrawablePtr openById(const WzDbObjectId& id) const;
    // Every view redraws where the drawable lies; unknown extents inside a
    // parent container mark the container changed instead.
    void invalidateDrawableRegion(WzGiDrawable* pDrawable, WzGiDrawable* pParent, bool markParent);
    // The same for an entity node inside a parent container node (or none):
    // the views showing the node's drawable through the path of the two
    // redraw its area; unknown extents mark a parent in use changed.
    void invalidateNodeRegion(WzGsEntityNode* pNode, WzGsContainerNode* pParent, bool markParent);
    // A block edit in place changed its work set: the edited block's
    // entities that left it lose their mark, those that joined it get it,
    // and each redraws its region.
    void noteWorkSetChanged(WzGiDrawable* pTransaction);
    // The container node of the block a long transaction edits (null: the
    // drawable is none, or the block does not open or has no container).
    WzGsContainerNode* longTransactionContainer(WzGiDrawable* pTransaction, WzGiDrawablePtr& pBlock) const;
    // Takes the changed layers' traits again: a change of anything but
    // plottable or locked invalidates the layer and every node drops the
    // recordings that used it; flags alone update the records and redraw
    // the devices.
    virtual void propagateLayerChanges(WzGsBaseVectorizeDevice* pDevice, WzGsViewImpl* pView);
    // The layer's node in this model, made on first request unless make is
    // false (null when the layer does not open or cannot keep its node).
    WzGsLayerNode* gsLayerNode(WzDbObjectId layerId, const WzGsViewImpl* pView, bool make = true);

    // --- settings -----------------------------------------------------------------------
    // False (nothing told) when equal within the global tolerance; flag 0x20
    // follows whether the matrix is the identity.
    virtual bool setTransform(const WzGeMatrix3d& xfm);
    const WzGeMatrix3d& transform() const noexcept { return m_transform; }
    virtual void setRenderModeOverride(std::int32_t mode) { m_renderModeOverride = mode; }
    std::int32_t renderModeOverride() const noexcept { return m_renderModeOverride; }
    virtual void setBackground(WzDbObjectId id);
    WzDbObjectId background() const noexcept { return m_background; }
    virtual void setVisualStyle(WzDbObjectId id);
    WzDbObjectId visualStyle() const noexcept { return m_visualStyleId; }
    void setModelFlag2(bool on) noexcept { setModelFlags(0x2, on); }
    // Kept for the light nodes of blocks, which this model does not make yet.
    void enableLightsInBlocks(bool enable) override { m_lightsInBlocks = enable; }
    bool lightsInBlocksEnabled() const override { return m_lightsInBlocks; }
    bool modelFlag2() const noexcept { return (m_modelFlags & 0x2) != 0; }
    void setModelFlag4(bool on) noexcept { setModelFlags(0x4, on); }
    bool modelFlag4() const noexcept { return (m_modelFlags & 0x4) != 0; }
    void setModelFlag8(bool on) noexcept { setModelFlags(0x8, on); }
    bool modelFlag8() const noexcept { return (m_modelFlags & 0x8) != 0; }
    void setModelFlag10(bool on) noexcept { setModelFlags(0x10, on); }

    // Sectioning: refused (false, nothing changes) for points whose path is
    // not longer than the tolerance, a zero normal, or top and bottom within
    // 1e-10 of each other.
    virtual void setEnableSectioning(bool on);
    bool isSectioningEnabled() const noexcept { return m_sectioning.enabled; }
    virtual bool setSectioning(const std::vector<WzGePoint3d>& points, const WzGeVector3d& normal, double top,
                               double bottom);
    virtual bool setSectioning(const std::vector<WzGePoint3d>& points, const WzGeVector3d& normal);
    virtual void setSectioningVisualStyle(WzDbObjectId id);
    struct Sectioning
    {
        bool enabled = false;
        bool useTop = false;
        bool useBottom = false;
        bool ownVisualStyle = false;
        std::vector<WzGePoint3d> points;
        WzGeVector3d normal;
        double top = 0.0;
        double bottom = 0.0;
        WzDbObjectId visualStyle;
    };
    const Sectioning& sectioning() const noexcept { return m_sectioning; }

    // Reactors: a reactor that is also a base-model reactor is listed twice.
    virtual void addModelReactor(WzGsModelReactor* pReactor);
    virtual void removeModelReactor(WzGsModelReactor* pReactor);
    // Every base-model reactor's property hook in order; false at the first veto.
    virtual bool notifyPropertyModified(std::uint32_t kind);

    WzGsModelHelper& helper() const noexcept { return *m_pHelper; }

    // The model's flag word (0x1: long transaction in a view; 0x2 linetypes
    // allowed; 0x4 selectable; 0x10 ignores the view's 3D clipping; 0x20 the
    // model transform is the identity).
    std::uint32_t modelFlags() const noexcept { return m_modelFlags; }
    void setModelFlags(std::uint32_t bits, bool on) noexcept
    {
        m_modelFlags = on ? (m_modelFlags | bits) : (m_modelFlags & ~bits);
    }

    virtual void setOpenDrawableFn(OpenDrawableFn fn) { m_openDrawableFn = fn; }
    OpenDrawableFn openDrawableFn() const noexcept { return m_openDrawableFn; }
    // Base-model reactors may veto; then the path is highlighted.
    void highlight(const WzGiPathNode& path, bool on) override;
    // The drawable at the end of the path is highlighted as a whole (marker
    // 0) or no longer; its container, when the path starts at one, follows.
    // Other markers need marker branches: 3 "Not implemented yet". The
    // changed node's area is redrawn in every view (or it counts as modified).
    void highlightPath(const WzGiPathNode& path, bool on);

    // The view's local index; a view without one gets the index of the view to
    // share with when that one has an index, else a new index.
    virtual std::uint32_t localViewId(WzGsViewImpl* pView, const WzGsViewImpl* pShareWith);
    virtual std::uint32_t localViewId(WzGsViewImpl* pView);
    virtual std::uint32_t maxLocalViewId() const;
    WzGsBaseModelLocalIds* localIds() const noexcept { return m_localIds.get(); }

    // Render type -3 to 9 (WzError 5 otherwise); the views showing the model
    // move their uses to the overlay of the new type.
    virtual void setRenderType(std::int32_t renderType);
    std::int32_t renderType() const noexcept { return m_renderType; }

    // A view starts (stops) showing one drawable of this model.
    virtual void attachView(WzGsViewImpl* pView);
    virtual void detachView(WzGsViewImpl* pView);
    // The device of the first view showing the model, or null.
    WzGsBaseVectorizeDevice* firstViewDevice() const;
    std::uint32_t viewCount(const WzGsViewImpl* pView) const;
    // The views showing the model, in the order they came.
    void viewsOfModel(std::vector<WzGsViewImpl*>& out) const;
    // Number of devices whose views show the model.
    std::uint32_t deviceCount() const noexcept { return static_cast<std::uint32_t>(m_devices.size()); }

    // View records: one flag word per local view id.
    std::uint32_t numViewProps() const noexcept { return static_cast<std::uint32_t>(m_viewProps.size()); }
    bool isViewPropsValid(std::uint32_t slot) const;
    std::uint32_t viewPropsFlags(std::uint32_t slot) const;
    void setViewPropsFlags(std::uint32_t slot, std::uint32_t flags);
    // Invalidates what the model caches for a view (every view for null) with
    // the reasons given (0x1FFFFFFF: every property).
    virtual void invalidateView(WzGsViewImpl* pView, std::uint32_t reasons);
    // Compares what the model remembers of the view with the view now: the
    // record is replaced (its accumulated flags the difference) when the
    // regeneration class, render mode, frozen layers, the first further
    // pointer or the visual style differ; else its accumulated flags clear.
    // An empty record is filled with accumulated flags 0x1FFFFFFF.
    virtual void checkViewProps(WzGsViewImpl* pView);
    // Null when the model has no record at the index or it is empty.
    const WzGsViewPropsRecord* viewPropsRecord(std::uint32_t index) const;
    WzGsViewPropsRecord* viewPropsRecord(std::uint32_t index);
    std::uint32_t viewPropsRecordCount() const noexcept { return static_cast<std::uint32_t>(m_records.size()); }
    // Every node's cache for the view (null: every view) invalidated for the
    // mask; the full mask also forgets the view's record.
    virtual void invalidateViewNodes(WzGsViewImpl* pView, std::uint32_t mask);
    // 0 nothing; 1 forgets every view record; 2 drops every node's cache and
    // every record and refreshes the views; 3 materials (none are cached);
    // 4 refreshes every view; other kinds: 5 "Invalid input".
    virtual void invalidate(std::uint32_t kind);
    // Every view of the device on screen: the model's root nodes drop what
    // they recorded for the view where it lies on the device, and the
    // view's record is taken anew without comparison.
    virtual void invalidateDeviceRegions(WzGsBaseVectorizeDevice* pDevice);

    // The stamp of what the view's lists of this model depend on, refreshed
    // from the view (an equal stamp of another view is shared).
    const WzGsRecordingStampPtr& refreshRecordingStamp(WzGsViewImpl* pView);
    // The stamp last refreshed for a view index (null: none).
    WzGsRecordingStampPtr recordingStamp(std::uint32_t viewIndex) const;

    // The views whose recordings a view may play instead of recording its
    // own, handed to visit one at a time in the order they are tried (the
    // model's last view first), at most budget of them, until visit answers
    // true (then true): the views drawing through the view's device mapping
    // merged with the views whose recordings carry no mapping (they keep no
    // display lists). With sameViewport, only views presenting the view's
    // viewport object. Any other view's recording fails the mapping or
    // property comparison, so a view never walks every view of the model.
    // While several threads work, the order is copied under the index's lock
    // and visit runs after it is left: a worker noting a recording meanwhile
    // changes no list being walked, and no lock is held while visit works.
    template <class Visit>
    bool visitShareCandidates(std::uint32_t viewIndex, bool sameViewport, std::size_t budget, Visit&& visit)
    {
        WzMutexGuard guard(m_shareIndexLock);
        if (!guard.isEntered()) return mergeShareCandidates(viewIndex, sameViewport, budget, visit);
        std::vector<std::uint32_t> order;
        auto copy = [&](std::uint32_t j) {
            order.push_back(j);
            return false;
        };
        mergeShareCandidates(viewIndex, sameViewport, budget, copy);
        guard.leaveIfEntered();
        for (const std::uint32_t j : order)
            if (visit(j)) return true;
        return false;
    }
    // Whether the view index stands for a view of the model with a record.
    bool isShareCandidate(std::uint32_t viewIndex);
    // The view records without a device mapping.
    void noteUnmappedRecording(std::uint32_t viewIndex);

    // Metafiles kept for reuse across a layout switch and reused.
    std::uint32_t keptForReuseCount = 0;
    std::uint32_t reusedCount = 0;
    // Recordings made and metafiles shared among views (counted for tuning;
    // the workers of a multithreaded regeneration count at once).
    std::atomic<std::uint64_t> recordingCount{0};
    std::atomic<std::uint64_t> sharingCount{0};
    // Block references whose update waited, parked, for a shared definition
    // another worker built.
    std::atomic<std::uint64_t> parkedCount{0};
    // Of those, the ones whose update was given up where a reference in it
    // (nested in another block's recording, or on its first pass) met the
    // definition being built.
    std::atomic<std::uint64_t> givenUpCount{0};
    // Nodes of block references' lists handed to the workers of a
    // multithreaded regeneration instead of being updated where met.
    std::atomic<std::uint64_t> handedOutCount{0};

private:
    struct Use
    {
        const void* object;
        std::uint32_t count;
    };
    static void countUse(std::vector<Use>& uses, const void* p);
    static void dropUse(std::vector<Use>& uses, const void* p);
    void ensureRecord(std::uint32_t slot);

    // What groups a view for sharing: its mapping (null: recordings without
    // one) and the viewport object of its record.
    struct ShareKey
    {
        const void* mapping = nullptr;
        WzDbObjectId viewportId;
        const void* viewportObject = nullptr;
        std::uint32_t position = 0;
        bool listed = false;
    };
    using ShareViewportKey = std::tuple<const void*, WzDbObjectId, const void*>;
    ShareKey shareKeyOf(std::uint32_t viewIndex) const;
    void refreshShareKey(std::uint32_t viewIndex);
    void rebuildShareIndex();
    // The two lists of visitShareCandidates, each ordered, for the caller to
    // merge; the index's lock is held, when it is taken.
    void shareCandidates(std::uint32_t viewIndex, bool sameViewport, const std::vector<std::uint32_t>*& sameMapping,
                         const std::vector<std::uint32_t>*& unmapped);
    std::uint32_t sharePosition(std::uint32_t viewIndex) const noexcept
    {
        return viewIndex < m_shareKeys.size() ? m_shareKeys[viewIndex].position : 0;
    }
    template <class Visit>
    bool mergeShareCandidates(std::uint32_t viewIndex, bool sameViewport, std::size_t budget, Visit& visit)
    {
        const std::vector<std::uint32_t>* pSame = nullptr;
        const std::vector<std::uint32_t>* pUnmapped = nullptr;
        shareCandidates(viewIndex, sameViewport, pSame, pUnmapped);
        std::size_t a = 0, b = 0;
        for (std::size_t looked = 0; looked < budget && (a < pSame->size() || b < pUnmapped->size()); ++looked)
        {
            std::uint32_t j;
            if (b >= pUnmapped->size() ||
                (a < pSame->size() && sharePosition((*pSame)[a]) >= sharePosition((*pUnmapped)[b])))
                j = (*pSame)[a++];
            else
                j = (*pUnmapped)[b++];
            if (visit(j)) return true;
        }
        return false;
    }
    void placeInShareGroups(std::uint32_t viewIndex, const ShareKey& key);
    void takeFromShareGroups(std::uint32_t viewIndex, const ShareKey& key);

    bool sectioningInputAccepted(const std::vector<WzGePoint3d>& points, const WzGeVector3d& normal) const;
    // switched: sectioning was turned on or off.
    void sectioningChanged(bool switched);

    OpenDrawableFn m_openDrawableFn = nullptr;
    WzSmartPtr<WzGsMaterialCache> m_pMaterialCache;
    WzGsNode* m_nodes[5] = {};
    std::uint32_t m_layerNodeCount = 0;
    std::uint32_t m_modelFlags = 0x2 | 0x4 | 0x8 | 0x20;
    std::int32_t m_renderModeOverride = kNoRenderModeOverride;
    WzGeMatrix3d m_transform;
    WzDbObjectId m_background;
    WzDbObjectId m_visualStyleId;
    Sectioning m_sectioning;
    std::vector<WzGsModelReactor*> m_modelReactors;
    std::vector<WzGsBaseModelReactor*> m_baseModelReactors;
    std::unique_ptr<WzGsModelHelper> m_pHelper;
    std::vector<Use> m_views;
    std::vector<Use> m_devices;
    std::vector<std::uint32_t> m_viewProps;
    std::int32_t m_renderType = 0;
    bool m_lightsInBlocks = true;
    WzGsBaseModelLocalIdsPtr m_localIds;
    // A lookup and the assignment it leads to are one step while several
    // threads run (workers number their lent views at once).
    WzMutexAux m_localIdsLock;
    std::vector<WzGsViewPropsRecord> m_records;
    std::vector<WzGsRecordingStampPtr> m_stamps;
    std::vector<WzGsNode*> m_changedLayers;
    std::vector<ShareKey> m_shareKeys;
    std::vector<bool> m_unmappedViews;
    std::map<const void*, std::vector<std::uint32_t>> m_shareByMapping;
    std::map<ShareViewportKey, std::vector<std::uint32_t>> m_shareByViewport;
    bool m_shareIndexStale = true;
    // Guards the share index above (keys, groups, unmapped views, the stale
    // mark): workers of a multithreaded regeneration look views up in it and
    // note their recordings at once. Taken last: nothing else is entered while
    // it is held but the local ids' lock of a rebuild.
    WzMutexAux m_shareIndexLock;
};

using WzGsBaseModelPtr = WzSmartPtr<WzGsBaseModel>;
