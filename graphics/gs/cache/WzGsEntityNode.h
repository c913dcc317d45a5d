#pragma once
// The node of one entity: it records what its drawable draws into display
// lists (one per layer the drawable drew on), kept for every view, per
// regeneration type or per view, shared among views whose compared
// properties are equal and played back instead of drawing the drawable
// again. It also keeps the link (or one link per viewport) that chains its
// container's draw lists, the list and index marks, the second flag word,
// the visibility mask and the extents of what it drew. With a vectorizer
// that cannot record, only the drawable's own extents are kept.

#include <atomic>
#include <cstdint>
#include <vector>

#include "geometry/spatialindex/WzSiShape.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"

class WzGsBaseVectorizeDevice;
class WzGsCacheVectorizer;
class WzGsBaseModel;
class WzGsDeviceSelfReference;
class WzGsBaseContext;
class WzGsDisplayContext;
class WzGsUpdateManager;
class WzGsViewImpl;
class WzGsEntityNode;

// What a memory-accounting pass of an update manager gathers from the
// entity nodes of a view: the element of a node's record (request kind 1),
// or the element with the record's tag, the view and the node's extents to
// be added (kind 0).
class WzGsUpdateCollector
{
public:
    virtual ~WzGsUpdateCollector() = default;
    virtual void element(std::uint32_t viewIndex, WzGsEntityNode* pNode, std::uint8_t* pElement) = 0;
    virtual void add(std::uint32_t viewIndex, WzGsEntityNode* pNode, std::uint8_t* pElement, std::uint64_t tag,
                     WzGsViewImpl* pView, const WzGeExtents3d& extents, bool flag) = 0;
};

struct WzGsUpdateRequest
{
    std::int32_t kind = 0;
    WzGsViewImpl* pView = nullptr;
};

class WzGsEntityNode : public WzGsNode, public WzSiEntity
{
    // Registered by the graphics system module (no pseudo-constructor).
    WZ_RX_DECLARE_MEMBERS(WzGsEntityNode)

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
        // The last recording's view dependencies had bit 0x10000000.
        kLastRecordingMarked = 0x200,
        // The device's update manager gave up the node's recorded data (or
        // it was not handed to the manager): the display passes it over.
        kSkipDisplay = 0x400,
    };

    // Bits of the node flag word the recording keeps.
    static constexpr std::uint32_t kDrawsNothing = 0x20;
    static constexpr std::uint32_t kRecordEveryUpdate = 0x1000;
    static constexpr std::uint32_t kExtentsOutOfRange = 0x8000;
    static constexpr std::uint32_t kDisplayBit2 = 0x80000;
    static constexpr std::uint32_t kSelectionMissed = 0x10000;
    static constexpr std::uint32_t kNotSelectable = 0x20000;
    // Bits of a record's aware flags beside the view property bits.
    enum AwareBits : std::uint32_t
    {
        kAwareViewport = 0x1,
        kAwareRegenType = 0x2,
        kAwareRenderMode = 0x4,
        kAwareFrozenFiltered = 0x20000,
        kAwareRecordAlways = 0x80000,
        kAwareNoReuse = 0x100000,
        kAwareInfiniteLine = 0x400000,
        kAwareSectioned = 0x800000,
        kAwareRecorded = 0x80000000u,
    };

    // What was drawn on one layer (the layer may be none): the recorded list,
    // or none for an entry that only names a layer.
    struct LayerEntry
    {
        WzGsNode* pLayer = nullptr;
        WzRxObjectPtr geometry;
    };

    // A record's entries: the first is held in place, the others in a list
    // of small blocks from the metafile allocator. There is always a first.
    class LayerEntries
    {
        struct Further
        {
            LayerEntry entry;
            Further* pNext = nullptr;
        };

    public:
        class Iterator
        {
        public:
            Iterator(LayerEntry* p, Further* pNext) noexcept : m_p(p), m_pNext(pNext) {}
            LayerEntry& operator*() const noexcept { return *m_p; }
            LayerEntry* operator->() const noexcept { return m_p; }
            Iterator& operator++() noexcept
            {
                m_p = m_pNext ? &m_pNext->entry : nullptr;
                m_pNext = m_pNext ? m_pNext->pNext : nullptr;
                return *this;
            }
            bool operator==(const Iterator& o) const noexcept { return m_p == o.m_p; }
            bool operator!=(const Iterator& o) const noexcept { return m_p != o.m_p; }

        private:
            LayerEntry* m_p;
            Further* m_pNext;
        };

        LayerEntries() = default;
        LayerEntries(const LayerEntries&) = delete;
        LayerEntries& operator=(const LayerEntries&) = delete;
        ~LayerEntries() { clearFurther(); }

        LayerEntry& front() noexcept { return m_first; }
        const LayerEntry& front() const noexcept { return m_first; }
        Iterator begin() const noexcept { return Iterator(const_cast<LayerEntry*>(&m_first), m_pFurther); }
        Iterator end() const noexcept { return Iterator(nullptr, nullptr); }
        bool hasFurther() const noexcept { return m_pFurther != nullptr; }
        std::size_t size() const noexcept;
        // The entry at k (walked to); past the last: 28 "Invalid index".
        const LayerEntry& operator[](std::size_t k) const;
        // Appends after the last entry.
        void push_back(const LayerEntry& entry);
        // The entries become copies of the given ones (one empty entry for none).
        void assign(const LayerEntry* pEntries, std::size_t count);

    private:
        void clearFurther() noexcept;
        LayerEntry m_first;
        Further* m_pFurther = nullptr;
    };

    // One recording of the drawable. Records come from the node cache's
    // metafile allocator, whichever wrapper counts their references.
    class Metafile : public WzRxObject
    {
    public:
        std::uint32_t aware = 0;
        WzGeExtents3d extents;
        LayerEntries entries;
        // Lists of the device output: the stamp of the mapping they were made
        // under (null for lists that do not depend on it).
        WzGsRecordingStampPtr stamp;
        // No list could be made: the drawable itself is drawn on display.
        bool direct = false;
        // The layers the drawable drew on are not known (no layer nodes): a
        // change of frozen layers drops the recording.
        bool layersUnknown = true;
        // Lists per run of a layer: the drawable's own layer, which hides
        // every run when frozen (null when the recording is not split).
        const WzGsLayerNode* pOwnLayer = nullptr;
        // The state byte the device's update manager keeps for the recording.
        std::uint8_t updateManagerState = 0;
        bool hasGeometry() const;

        static void* operator new(std::size_t nBytes);
        static void operator delete(void* p) noexcept;
    };
    using MetafilePtr = WzSmartPtr<Metafile>;

    // A recording made while its device has an update manager: it knows its
    // device (through the device's self reference) and, when it goes while
    // the device still has the manager, has the manager forget it.
    class MetafileEx : public Metafile
    {
    public:
        ~MetafileEx() override;
        // Keeps the reference (releasing the one held before).
        void setDeviceSelfReference(WzSmartPtr<WzGsDeviceSelfReference> pReference);
        const WzSmartPtr<WzGsDeviceSelfReference>& deviceSelfReference() const noexcept { return m_selfReference; }
        // The manager's own data of the element and the maker's tag.
        std::uint64_t elementData = 0;
        std::uint64_t tag = 0;

    private:
        WzSmartPtr<WzGsDeviceSelfReference> m_selfReference;
    };
    static MetafilePtr createMetafile();
    static WzSmartPtr<MetafileEx> createMetafileEx();
    // The self reference a device keeps, with a reference added (null: none).
    static WzSmartPtr<WzGsDeviceSelfReference> deviceSelfReference(const WzGsBaseVectorizeDevice* pDevice);
    // The box of a recording that drew nothing, as opposed to one out of range.
    static bool isNothingDrawnBox(const WzGeExtents3d& box) noexcept;

    // Where a node keeps its recordings: one byte of bits and one pointer,
    // either one record (holding a reference) or an array of them (indexed
    // by local view index or by regeneration type minus 2, each element
    // holding a reference). The array buffer comes from the metafile
    // allocator and is shared by copies of the holder until one writes.
    class MetafileHolder
    {
    public:
        enum Bits : std::uint8_t
        {
            kArray = 0x01,
            kPerView = 0x02,
            kRegenDependent = 0x04,
            kTag2 = 0x08,
            kTag3 = 0x10,
            kTag4 = 0x20,
            kOption = 0x40,
            kSeveralLayers = 0x80,
        };
        std::uint8_t bits = 0;

        MetafileHolder() noexcept = default;
        MetafileHolder(const MetafileHolder& o) noexcept;
        MetafileHolder(MetafileHolder&& o) noexcept : bits(o.bits), m_p(o.m_p)
        {
            o.bits = 0;
            o.m_p = nullptr;
        }
        MetafileHolder& operator=(MetafileHolder o) noexcept
        {
            swap(o);
            return *this;
        }
        ~MetafileHolder() { release(); }
        void swap(MetafileHolder& o) noexcept;

        bool isArray() const noexcept { return (bits & kArray) != 0; }
        bool isPerView() const noexcept { return (bits & (kArray | kPerView)) == (kArray | kPerView); }
        bool isPerRegenType() const noexcept { return (bits & (kArray | kPerView)) == kArray; }
        bool isTagged() const noexcept { return !isArray() && (bits & (kTag2 | kTag3 | kTag4)) != 0; }
        bool holdsSomething() const noexcept { return m_p != nullptr; }
        // The regeneration type of a tagged single (0: none).
        std::int32_t tagType() const noexcept;
        // The single record (null for none and for an array).
        Metafile* single() const noexcept { return isArray() ? nullptr : static_cast<Metafile*>(m_p); }
        // Array form: its length, the element at i (null past the end) and
        // how many holders share the buffer. 0 and null for a single.
        std::uint32_t length() const noexcept;
        Metafile* at(std::uint32_t i) const noexcept;
        std::int32_t arrayReferenceCount() const noexcept;
        std::uint32_t capacity() const noexcept;

        // Releases what it holds and clears every bit (nothing when empty).
        void release() noexcept;
        // The single record becomes m (a reference added), the bits stay.
        void setSingle(Metafile* m) noexcept;
        // An array from now on: a tagged single goes to its type's index, an
        // untagged one is released (clearing the bits); then bit 0x01.
        void makeArray();
        // Array form (made first when needed): the element at index becomes
        // m, the array growing with nulls; a shared buffer is copied first.
        void setMetafileAt(std::uint32_t index, Metafile* m);
        // Stores m for kind n - 2 (0 to 2): in its array slot, as the tagged
        // single, or turning a single of another kind into an array. Another
        // n: 5 "Invalid input".
        void storeKindTagged(Metafile* m, std::int32_t n);
        // Array operations (array form): new elements null or copies of the
        // value (which may be an element itself); insert at i (i equal to
        // the length appends, beyond it: 28 "Invalid index"); the writable
        // element at i (past the end: 28), whose pointer holds a reference.
        void resize(std::uint32_t n);
        void resize(std::uint32_t n, Metafile* value);
        void insertAt(std::uint32_t i, Metafile* value);
        Metafile*& writableAt(std::uint32_t i);

    private:
        void* m_p = nullptr;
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
    // Plays the recording chosen for the display context's view.
    void display(WzGsDisplayContext& context) override;
    // Plays the recording a display of the vectorizer's view would play
    // straight into the vectorizer as the display type says, the node on
    // the descriptor stack (no highlight, no display state of its own); the
    // selection marker is what it was afterwards. For extents the
    // vectorizer's filters leave a recording out: flag 0x80000 one holding
    // infinite lines, flag 0x100000 one drawn without a section.
    virtual void displayAs(WzGsCacheVectorizer& vectorizer, std::int32_t displayType);
    bool extentsInView(const WzGsViewImpl* pView, WzGeExtents3d& box) const override;
    // The node base, the number of links, the extents, the second flag word
    // and the recordings: each one's header, and whether it is kept whole.
    // Recorded lists have no filed form: a recording that holds one (or
    // depends on the view or the device mapping) loads as none, so the node
    // records again. A node in a container's list or index loads nothing:
    // 4 "Not applicable".
    bool saveState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext) const override;
    bool loadState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext) override;
    std::uint32_t maxLineweight() const override { return m_flags2 & 0xFFu; }
    bool highlight(bool on, bool wholeBranch) override;
    // With a view: the aware flags of the view's recording; 28 "Invalid
    // index" past a per-view array.
    std::uint32_t awareFlags(std::uint32_t viewIndex) const override;
    // No valid extents and no recording with geometry.
    virtual bool isEmpty() const;
    // The selection test of the node in the vectorizer's view: a node that
    // is not selectable, or recorded without extents, misses; a vectorizer
    // testing geometry gets the recording played, any other the drawable.
    void select(WzGsCacheVectorizer& vectorizer);
    // Drops the view's recording when the node's box lies on the device.
    void invalidateViewRegion(WzGsViewImpl* pView);
    // Drops the view's recording when a layer it used was taken again.
    virtual void propagateLayerChanges(WzGsViewImpl* pView);
    // A layer of the recording has no valid traits for the view index.
    static bool layersChanged(const Metafile& metafile, std::uint32_t viewIndex);

    // --- recordings ---------------------------------------------------------------------
    // The recording for a view: mode 0x1 checks it against the view's
    // accumulated changes, 0x2 allows sharing another view's.
    MetafilePtr metafileForView(WzGsViewImpl* pView, WzGsUpdateContext* pContext, std::uint32_t mode);
    // The recording a display of the view plays (null: none).
    MetafilePtr metafileForDisplay(WzGsViewImpl* pView);
    // The node's part of the device's update-manager pass: the recording the
    // view displays, when it holds geometry, is handed to the manager as an
    // element of the view index; to a manager that keeps to a budget with the
    // record's size (its tag), the view and the node's extents, to one that
    // keeps everything without priority. The begin answer is passed along.
    void registerWithUpdateManager(WzGsViewImpl* pView, std::uint32_t viewIndex, WzGsUpdateManager& manager,
                                   bool managerAnswer);
    // The collector form: the record of the view index (a per-view array
    // checks the index: past it 28 "Invalid index"; an array by regeneration
    // type answers for the request's view), when it holds geometry.
    void registerWithUpdateManager(std::uint32_t viewIndex, WzGsUpdateCollector& collector,
                                   const WzGsUpdateRequest& request);
    // The node's extents as an update manager weighs them (empty when it has none).
    WzGeExtents3d managedExtents();
    MetafilePtr shareMetafileFromOtherView(WzGsViewImpl* pView, WzGsUpdateContext* pContext,
                                           std::uint32_t extraAware);
    void storeMetafile(WzGsUpdateContext& context, const MetafilePtr& pMetafile);
    void convertToArray();
    void convertToPerView(WzGsUpdateContext* pContext);
    void setMetafileAt(std::uint32_t index, const MetafilePtr& pMetafile);
    void setMetafileForRegenType(const MetafilePtr& pMetafile, std::int32_t regenType);
    // Records the drawable for the context's view (null: the pass aborted).
    MetafilePtr regenerate(WzGsUpdateContext& context, std::uint32_t awareSeed);
    const MetafileHolder& metafiles() const noexcept { return m_current; }
    MetafileHolder& metafiles() noexcept
    {
        recordingsChanged();
        return m_current;
    }
    // Reuse across a layout switch.
    virtual void keepMetafilesForReuse();
    // A kept record that suits the context's view as it suited the view it
    // was kept for in the root container's snapshot, stored for the view
    // (null: none; the device must be of the snapshot's class).
    MetafilePtr reuseCompatibleMetafile(WzGsUpdateContext& context);
    virtual void releaseReuseMetafiles() { m_reuse.release(); }
    virtual std::uint32_t pruneReuseMetafiles();
    const MetafileHolder& reuseMetafiles() const noexcept { return m_reuse; }
    // The shared empty recording for aware flags and a layer (null when the
    // flags have a bit outside regeneration type, render mode and frozen layers,
    // and while the graphics system module is not running).
    static MetafilePtr sharedEmptyMetafile(std::uint32_t aware, WzGsNode* pLayer);
    // Made by the graphics system module's start-up and dropped by its
    // shut-down.
    static void createSharedEmptyMap();
    static void destroySharedEmptyMap() noexcept;
    // How a record is played: for the display, for selection, only its
    // nested content, or for its extents (off layers too).
    enum DisplayType : std::int32_t
    {
        kDisplayNormal = 0,
        kDisplaySelect = 1,
        kDisplayNested = 2,
        kDisplayExtents = 3,
    };
    // Plays the entries with geometry, each under its layer as the view's
    // viewport sees it: an off layer only for extents, nested content or a
    // context drawing off layers, a layer that does not plot not while
    // plotting, a locked one with the display state's layer bit. A marker
    // of nested contents goes to the context (a display's or a
    // selection's), which dispatches what lies below pOwner's marker
    // (nothing without both). True when anything was played; a marker
    // counts when the context's dispatch answers true.
    static bool playLayers(const Metafile& metafile, WzGsCacheVectorizer& vectorizer, std::int32_t displayType,
                           WzGiDrawable* pDrawable, WzGsBaseContext* pContext, WzGsNode* pOwner = nullptr);
    // A record made under the view's present mapping to the device (a
    // record of another mapping is not played: the drawable is drawn).
    bool recordSuitsView(const Metafile& metafile, std::uint32_t viewIndex) const;
    // Some entry with geometry would play for the display type.
    static bool hasVisibleLayer(const Metafile& metafile, WzGsCacheVectorizer& vectorizer, std::int32_t displayType);
    // Hands each nested-contents marker of the record to the visitor's
    // dispatch with pNode, in entry order, until the view's drawing context
    // aborts; a marker on a layer that does not plot is passed over while
    // plotting. Whether some dispatch answered true.
    static bool visitNestedMetafiles(const Metafile& metafile, WzGsViewImpl* pView, WzGsNode& node,
                                     WzGsBaseContext& visitor);
    void setVisibilityMask(std::uint32_t mask) override { m_visibility.store(mask, std::memory_order_relaxed); }
    std::uint32_t visibilityMask() const noexcept { return m_visibility.load(std::memory_order_relaxed); }
    // Sets or clears bits of the mask atomically (several vectorizers).
    void setVisibilityBits(std::uint32_t bits, bool on) noexcept
    {
        if (on)
            m_visibility.fetch_or(bits, std::memory_order_relaxed);
        else
            m_visibility.fetch_and(~bits, std::memory_order_relaxed);
    }
    void setAwareFlags(std::uint32_t viewIndex, std::uint32_t flags);
    bool isValidFor(std::uint32_t viewIndex) const noexcept;
    // Light nodes answer true.
    virtual bool isLight() const noexcept { return false; }

    // --- the container's links ---------------------------------------------------------
    // 1 for one link, else the number of per-viewport links.
    std::uint32_t linkCount() const noexcept;
    bool hasPerViewportLinks() const noexcept { return (m_flags & kPerViewportLinks) != 0; }
    // Something drawn for the view after the node's recording ended: the
    // recordings the view may show and the node's extents take in the box
    // (measured as the recordings measure), and so does the node's entry
    // in the index (null: none). On the thread that owns the index.
    void widenRecordedExtents(std::uint32_t viewIndex, const WzGeExtents3d& box, WzSiSpatialIndex* pIndex);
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
    // The recordings changed in a way that may have dropped some: the
    // answers kept about them go.
    void recordingsChanged() noexcept
    {
        m_unionExact = false;
        m_anyGeometry = -1;
    }
    void updateFromBounds(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex);
    // Plays a record chosen for the vectorizer's view; one made under
    // another mapping of the view is not played: the drawable is drawn.
    void playRecording(const Metafile& metafile, WzGsCacheVectorizer& vectorizer, std::int32_t displayType,
                       WzGsBaseContext* pContext);
    void updateSpatialIndex(WzSiSpatialIndex* pIndex, std::uint32_t viewport, const WzGeExtents3d& oldBox,
                            bool oldValid);
    void setExtentsFrom(const WzGeExtents3d& box);
    void invalidateRegion(WzGsViewImpl* pView, const WzGeExtents3d& box, std::int32_t lineweight) const;
    // Replaces the record by one without the frozen layers' entries when it
    // has any (the same record otherwise).
    static MetafilePtr filterFrozen(const MetafilePtr& pMetafile, const std::vector<WzDbObjectId>& frozen);
    bool frozenCompatible(MetafilePtr& pCandidate, const WzGsViewPropsRecord& recorded,
                          const WzGsViewPropsRecord& current, bool severalLayers) const;
    WzGsBaseModel* baseModel() const noexcept;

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
    MetafileHolder m_current;
    MetafileHolder m_reuse;
    // The view index whose recording was stored last (tried first by others).
    std::uint32_t m_shareHint = 0xFFFFFFFFu;
    // The extents are the union over the per-view recordings as they stand:
    // a recording stored in an empty slot only widens them. Anything else
    // that changes the recordings or the extents clears it.
    bool m_unionExact = false;
    // Whether any recording has geometry: -1 not known (walked on demand).
    mutable std::int8_t m_anyGeometry = -1;
};
