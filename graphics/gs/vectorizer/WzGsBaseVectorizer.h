#pragma once
// The vectorizer of a graphics-system view: it walks the view's drawables,
// lets the node of each drawable update or display itself, records and
// replays display lists for drawables without a node, gathers extents per
// drawable and per overlay, draws the viewport border, draws each drawable
// with the drawing-context filter and error containment, answers layer traits
// from the model's layer nodes, and answers what the node cache asks of it.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsExtAccum.h"
#include "gi/conveyor/WzGiXform.h"
#include "graphics/gs/vectorizer/WzGiBaseVectorizerImpl.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzArray.h"

class WzDbEntity;
class WzGiVisualStyle;
struct WzGiSectionGeometry;
class WzGsBaseModel;
class WzGsContainerNode;
class WzGsLayerNode;
class WzGsNode;
class WzGsSelectionConveyor;
struct DrawableHolder;

// Thrown by a drawable or a node to end the pass it runs in.
class WzGsDrawCancelException
{
};

// An integer property of the device's property dictionary; false when it
// has none of that name or of another kind.
bool wzGsDeviceIntProperty(WzGsBaseVectorizeDevice* pDevice, const char16_t* pName, std::int64_t& value);

class WzGsBaseVectorizer : public WzGiBaseVectorizerImpl, public WzGsCacheVectorizer
{
public:
    // Bits of the option word (shared with the base's flag word).
    enum Option : std::uint32_t
    {
        kOptNodeDrawing = 0x4,
        kOptBorder = 0x8,
        kOptNodeDisplayList = 0x400,
        kOptHighlighted = 0x800,
        kOptNoAbort = 0x1000,
        kOptSelectionDone = 0x4000,
        kOptMainRenderTypeOnly = 0x8000,
        kOptOutputOff = 0x10000,
        kOptNotSelectable = 0x20000,
        kOptOutputTransformCached = 0x40000,
        kOptDirectDraw = 0x80000,
        kOptSectionDrawing = 0x200000,
        kOptSectionTransparency = 0x400000,
        kOptRecordTransforms = 0x800000,
    };
    // How many drawable errors are kept with their code and drawable.
    static constexpr std::size_t kKeptErrors = 8;
    // Nesting deeper than this is refused (and reported).
    static constexpr int kMaxDrawNesting = kMaxNesting;

    struct DrawableError
    {
        WzResult code = 0;
        WzDbObjectId drawableId;
    };

    WzGsBaseVectorizer();
    ~WzGsBaseVectorizer() override;

    // --- attaching and passes ------------------------------------------------------------------
    // Attaches the vectorizer to its view.
    virtual void setView(WzGsViewImpl* pView);
    // WzError eInvalidContextOfExecution while a pass runs already.
    virtual void beginViewPass();
    virtual void endViewPass();
    bool passRunning() const noexcept { return m_passRunning; }
    // A worker of a multithreaded regeneration updates nodes of an entry the
    // caller's vectorizer is updating: inside a pass, this vectorizer draws
    // as the caller's does there (the model's clip, transform and render
    // type, node drawing with display lists, the node extents accumulator
    // fed, fresh traits) until endWorkerUpdate, on the same thread.
    void beginWorkerUpdate(WzGsBaseModel* pModel, bool applyViewClip);
    void endWorkerUpdate() noexcept;
    virtual void updateDrawables(bool regenerate);
    virtual void displayDrawables(bool withUpdate);
    virtual void vectorizeView();
    virtual void beforeDisplay() {}
    virtual void drawViewportBorder();
    // Fills the box with the world extents of what the view draws, in eye
    // coordinates; true when they are of noticeable size.
    virtual bool measureViewExtents(WzGeExtents3d& extents);
    virtual void setRenderType(std::int32_t renderType) { m_renderType = renderType; }
    virtual void setOverlay(std::uint32_t overlay);
    virtual bool isTimeLimitExceeded();
    std::int32_t renderType() const noexcept { return m_renderType; }
    std::uint32_t overlay() const noexcept { return m_overlay; }
    std::int32_t vectorizerId() const noexcept { return m_vectorizerId; }
    void setVectorizerId(std::int32_t id) noexcept { m_vectorizerId = id; }
    std::uint32_t percentage(int which) const noexcept { return m_percentages[which % 3]; }
    // The fade word: bit i (i = 0..2) when fade source i has a percentage for
    // this pass, bit i + 4 while it applies to what is drawn now (set by
    // whatever fades the drawable, e.g. a locked layer or a reference).
    std::uint32_t fadeWord() const noexcept { return m_percentBits | m_fadeAppliedBits << 4; }
    void setFadeApplied(int source, bool on) noexcept
    {
        const std::uint32_t bit = 1u << (static_cast<unsigned>(source) % 3u);
        m_fadeAppliedBits = on ? (m_fadeAppliedBits | bit) : (m_fadeAppliedBits & ~bit);
    }
    bool viewportHasAppData() const noexcept { return m_viewportAppData; }

    // --- display lists (none in this class) ---------------------------------------------------
    virtual WzRxObjectPtr metafileCreate() { return WzRxObjectPtr(); }
    virtual void metafileBegin(WzRxObject* /*pList*/) {}
    virtual void metafileEnd(WzRxObject* /*pList*/) {}
    virtual void metafilePlay(WzRxObject* /*pList*/) {}
    // Where metafilePlay plays a list: the device output's destination, or
    // under a display placement the transform that places what it plays.
    WzGiConveyorGeometry& playbackDestination();
    // False when a display list holds nothing to play.
    virtual bool metafileHasContent(WzRxObject* pList) const;

    // --- recording entity nodes: display lists of the device output ------------------------
    bool recordsNodes() const override { return true; }
    WzRxObjectPtr beginNodeRecording() override;
    bool endNodeRecording(WzRxObject* pList, WzGeExtents3d& extents, std::int32_t& lineweight) override;
    void cancelNodeRecording(WzRxObject* pList) override;
    // Under an announced display placement the list plays through a
    // transform of the device output: the placement taken to output
    // coordinates.
    void playNodeList(WzRxObject* pList) override;
    // Lists recorded in output coordinates can be played under a placement
    // while the mapping from the world to the output is affine.
    bool acceptsSharedReferences() const override;
    // The bound view's culling volume, while its device keeps them.
    const WzGsCullingVolume* cullingObject() const override;
    void pushPlacement(const WzGeMatrix3d& placement, std::uint32_t use) override;
    void popPlacement(std::uint32_t use) override;
    const std::vector<WzDbObjectId>* recordedLayers() const override { return &m_recordedLayers; }
    const std::vector<LayerRun>* layerRuns() const override { return m_layerRuns.empty() ? nullptr : &m_layerRuns; }
    WzGiBaseVectorizer* layerTraitsServer() override { return this; }
    std::uint32_t viewDependencies() const override { return WzGiBaseVectorizerImpl::viewDependencies(); }
    void setViewDependencies(std::uint32_t deps) override { WzGiBaseVectorizerImpl::setViewDependencies(deps); }
    // Lists hold device coordinates: every one depends on the view's mapping.
    std::uint32_t recordingDependencies() const override { return 0x8; }
    // Played under the placement hook, as shared contents are.
    bool replaysUnderTransform() const override { return acceptsSharedReferences(); }
    WzGsLayerNode* currentLayerNode() const override { return m_pCachedLayerNode; }

    // --- hooks of output devices ----------------------------------------------------------------
    virtual bool hasViewClipBoundary() const;
    virtual bool forwardViewQuery() const;
    virtual void materialChanged(WzDbObjectId /*materialId*/, WzRxObject* /*pEntry*/) {}
    virtual bool usesNodeExtents() const { return false; }
    // The output whose primitives reach the device.
    virtual WzGiConveyorOutput& deviceOutput();
    virtual WzGiConveyorOutput& branchOutput();
    virtual void setOutputTransform(const WzGeMatrix3d&) {}
    virtual WzGeMatrix3d outputTransform();
    // Counts the error and keeps the first few (code and drawable).
    void reportDrawableError(WzDbObjectId id, const WzError& error) override;
    // Lets the view's viewport-properties object draw itself into this
    // vectorizer; false when the view has none.
    virtual bool drawPropertiesObject(bool flag, std::uint32_t kinds);
    virtual void forwardToView(const WzGiVisualStyle& style);
    WzGiConveyorOutput& output() override;

    // --- measuring passes ------------------------------------------------------------------
    // A measuring pass that draws straight through leaves out each of the
    // drawing's own entities whose drawn box lies inside the extents gathered
    // so far: it cannot widen them. On by default; tests switch it off to
    // compare, and count what was left out (process-wide).
    static void setSkipsContainedEntities(bool on) noexcept;
    static std::uint64_t containedEntitiesSkipped() noexcept;
    // Of those, the ones whose drawing charges the work budget (block
    // references), charged what another like it was seen to charge.
    static std::uint64_t containedChargedSkipped() noexcept;

    std::uint32_t drawableErrorCount() const noexcept { return m_errorCount; }
    const std::vector<DrawableError>& drawableErrors() const noexcept { return m_errors; }
    void clearDrawableErrors() noexcept
    {
        m_errorCount = 0;
        m_errors.clear();
    }

    // --- drawing ----------------------------------------------------------------------------------
    bool regenAbort() const override;
    // The reference being recorded through the divert draws a primitive
    // itself after its gate closed (its attributes began, the drawing
    // stopped): it is dropped.
    bool dropsOwnGeometry() const override;
    std::uint32_t modelTransformDepth() const override { return m_transformDepth; }
    WzGeMatrix3d worldToMeasured() override { return measuredToWorld().inverse(); }
    bool isDragging() const override;
    void draw(WzGiDrawable* pDrawable) override;
    bool doDraw(std::uint32_t flags, WzGiDrawable* pDrawable) override;
    void onTraitsApplied() override;
    void affectTraits(const WzGiSubEntityTraitsData* pByBlock, WzGiSubEntityTraitsData& traits) override;
    void setSelectionMarker(std::int64_t marker) override;
    // Model transforms and clip boundaries are also logged while the
    // option bit 0x800000 (recording) is set.
    void startAttributesSegment() override;
    void pushModelTransform(const WzGeMatrix3d& xfm) override;
    void pushModelTransform(const WzGeVector3d& normal) override;
    void popModelTransform() override;
    void pushClipBoundary(WzGiClipBoundary* pBoundary, WzGiAbstractClipBoundary* pAbstract) override;
    void pushClipBoundary(WzGiClipBoundary* pBoundary) override;
    void popClipBoundary() override;
    WzGsBaseModel* currentModel() const noexcept { return m_pCurrentModel; }

    // --- live sections -------------------------------------------------------------------------------
    // The section in force for the pass (null: none), with the device's
    // section map when several views share the pass.
    void setSectionGeometry(WzRxObject* pSection, bool multipleViewports) override;
    WzGiDrawable* liveSection() const noexcept { return m_pLiveSection.get(); }
    // True when the section handled the drawable (drawn as what it cuts, or
    // to be left out); drawn is then the drawing result. False: the drawable
    // draws normally.
    bool drawSectionGeometry(WzGiDrawable* pDrawable, bool& drawn);
    // The lists in their order (background, foreground, boundary, fill); the
    // traits come back changed, and so does option bit 0x400000, on every
    // exit.
    bool drawSectionLists(const WzGiSectionGeometry& geometry);
    // The logical and of the elements' results (true for none).
    bool drawList(const WzArray<WzSmartPtr<WzDbEntity>>& list);
    // A percentage as a transparency by alpha: 100 fully transparent, 0 opaque.
    static std::uint32_t sectionTransparency(std::int32_t percentage) noexcept;

    // --- selection ----------------------------------------------------------------------------------
    // The sink of a running selection (null: none). The selection connects
    // the outputs to it; while it is set, what is drawn goes to it only
    // while selectable, and drawing ends a drawable once it is found.
    void setSelectionSink(WzGsSelectionConveyor* pSink) noexcept;
    WzGsSelectionConveyor* selectionSink() const noexcept { return m_pSelectionSink; }
    // Connects (or disconnects) the vectorizer's outputs to the sink's input.
    void connectSelectionSink(bool on);
    // The selection pass over the view's drawables: a container's entity
    // nodes are preselected by its spatial index through the screen
    // rectangle (x min, y min, x max, y max), other drawables are drawn
    // whole; it stops once the selection is done. The mode is the
    // selection's (WzGiSelectProc::Mode).
    void selectDrawables(const std::int32_t screenRect[4], std::int32_t mode);
    // After each drawable: the sink hears that it is finished; a drawable
    // the selection marked found (descriptor flag 0x20) ends the selection.
    void checkSelectionDone();
    // Selection through a node, as draw would select the drawable: its
    // traits are taken against those of the compound it lies in, its flags
    // must let it be drawn, and its end is told to the sink; what it left
    // unselectable is selectable again after it.
    bool selectAsDrawable(WzGiDrawable* pDrawable, WzDbObjectId id, bool readFlags, std::uint32_t addFlags,
                          void (*select)(void* pData), void* pData) override;
    bool partOutsideSelection() override;

    // --- layer traits from the model's layer nodes ------------------------------------------------
    // The layer node of the id in the current model (cached for the last
    // id, its traits refreshed for this vectorizer); null without a current
    // model or when the model cannot make one.
    WzGsLayerNode* layerNodeFor(WzDbObjectId layerId);
    // While a node draws, the layer's record comes from its layer node (the
    // view's own record when the node keeps one per viewport).
    WzDbObjectId refreshLayerTraits(WzDbObjectId layerId) override;
    const WzGiLayerTraitsData& layerTraitsData() const override;
    // While a node records: what is drawn on another layer than the current
    // run's goes into a run (and display list) of its own; endOnly ends the
    // current run without beginning a list for the layer.
    void followLayer(WzDbObjectId layerId, bool endOnly);

    // --- traits ------------------------------------------------------------------------------------
    void setTraitsChanged(std::uint32_t bits, bool on) override;
    void setAllTraitsChanged() override;
    // Sets every trait of a record through the traits setters.
    void applyTraitsRecord(const WzGiSubEntityTraitsData& record);
    // Traits changed since the node cache last saved a state.
    bool traitsChangedFlag() const noexcept;
    // Replays a display list with a play mode (the old mode comes back).
    void playWithMode(WzRxObject* pList, std::int32_t mode);
    std::int32_t playMode() const noexcept { return m_playMode; }
    // Non-zero: one display list per layer run; 0: a single one (-1 unset).
    std::int32_t layerSplitMode() const noexcept { return m_layerSplitMode; }
    void setLayerSplitMode(std::int32_t mode) noexcept { m_layerSplitMode = mode; }

    // --- what the node cache asks -------------------------------------------------------------
    WzGiBaseVectorizer& giVectorizer() override { return *this; }
    WzGsViewImpl* cacheView() const override { return m_pView; }
    std::uint32_t gsFlags() const override { return m_flags; }
    void setGsFlags(std::uint32_t bits, bool on) override { setVectFlags(bits, on); }
    WzGiDrawableDesc*& drawableDescHead() override { return m_pTop; }
    bool passAborted() const override { return regenAbort(); }
    bool displayTimeExceeded() override { return isTimeLimitExceeded(); }
    void reenterState(WzGsUpdateState& state) override { enterUpdateState(state, nullptr); }
    void enterState(WzGsUpdateState& state, WzGsUpdateState* pPrevious) override
    {
        enterUpdateState(state, pPrevious);
    }
    std::uint32_t workerIndex() const override { return std::uint32_t(m_vectorizerId); }

protected:
    // The drawable scope around each entry of a pass.
    class DrawableScope;
    // The node of an entry (cached in the entry for a persistent drawable).
    WzGsNode* entryNode(DrawableHolder& holder);
    // Draws the entry's drawable straight into the view, nothing reaching
    // the device; its extents go to the drawable accumulator.
    void drawIntoAccumulator(const DrawableHolder& holder, bool worldSpace);
    void enterUpdateState(WzGsUpdateState& state, WzGsUpdateState* pPrevious);
    WzGsExtAccum& drawableAccumulator();
    // From where the extents accumulators measure to the world.
    WzGeMatrix3d measuredToWorld();

    WzGsBaseModel* m_pCurrentModel = nullptr;
    WzGsSelectionConveyor* m_pSelectionSink = nullptr;
    WzGsExtAccumPtr m_pNodeExtAccum;
    WzGsExtAccumPtr m_pDrawableExtAccum;

private:
    // Runs fn on each entry the view holds when the pass begins.
    void forEachPassEntry(const std::function<void(DrawableHolder&)>& fn, bool stopOnAbort);
    void updateEntry(DrawableHolder& holder, bool regenerate);
    // The view's slot in the model, kept for the last (model, view) pair:
    // asked for each primitive, and under workers the model's id table is
    // locked. A view's id in a model stays until the view goes.
    std::uint32_t viewportIndexOf(const WzGsBaseModel* pModel);
    void forgetViewportIndex() noexcept { m_viewportIndexKey = ViewportIndexKey(); }
    void displayEntry(DrawableHolder& holder, bool withUpdate, class WzGsDisplayContext& context);
    void updateNode(WzGsNode& node);
    // The models' stamps of what lists of the device output depend on.
    void refreshModelStamps(const std::vector<DrawableHolder>& list);
    // The extents record of a container's viewport, widened by its
    // children's extents, into the drawable extents accumulator.
    void containerExtentsFromChildren(WzGsContainerNode& container, std::uint32_t viewport);
    // Ends the list being recorded; the runs stay for the node to take.
    void finishNodeRecording(WzRxObject* pList);
    // The block of the reference being recorded: a marker run in its place,
    // the block drawn through the divert with the recording paused.
    void divertNested(WzGiDrawable* pDrawable, bool attribute);
    // The reference's drawing ended: what it covers is repeated where the
    // divert names.
    void finishDivertedReference(const NestedDivert& divert);
    // Output that the traits of an invisible part switched off comes back.
    void outputBackOn();
    // Pops what a drawable pushed and left; true when there was something.
    bool popLeftovers(std::uint32_t transformDepth, std::uint32_t clipDepth);
    // The gate of the reference drawing itself while its recording is
    // diverted (null: none, or a nested drawable is drawing).
    NestedDivert::OwnGeometryGate* ownGeometryGate() const;
    // After a drawable drew while a node updates: a light is listed by the
    // container of the pass, the layer drawn on by the update context.
    void afterNodeDraw(std::uint32_t flags, WzGiDrawable* pDrawable);
    // From inside a handler: a cancel or out of memory goes on; any other
    // failure is the drawable's own, counted and kept ("Unknown error" for
    // what is no engine error).
    void reportCurrentFailure(WzDbObjectId id);
    // Connects the outputs to the selection sink's input, or takes them off.
    // The drawable's drawn box, taken to output coordinates, lies inside
    // what the measuring accumulator holds (the query keeps what the
    // drawable answered besides its box).
    bool drawsInsideMeasured(const WzGiDrawable* pDrawable, WzGiDrawnBoxQuery& query) const;

    WzSmartPtr<WzGiDrawable> m_pLiveSection;
    WzRxObjectPtr m_pSectionMap;
    // The foreground's face and edge transparencies while it draws.
    std::uint32_t m_sectionTransparencies[2] = {0x20000FFu, 0x20000FFu};
    // What a section's own lists draw is not cut again.
    bool m_drawingSectionLists = false;

    WzGsLayerNode* m_pCachedLayerNode = nullptr;
    WzDbObjectId m_cachedLayerId;
    // The layer nodes found in this pass, by the stub of the layer's id and
    // for the model they were found in: finding one opens the layer.
    struct PassLayerNode
    {
        WzGsLayerNode* pNode;
        const WzGsBaseModel* pModel;
    };
    std::unordered_map<const void*, PassLayerNode> m_passLayerNodes;
    struct ViewportIndexKey
    {
        const WzGsBaseModel* pModel = nullptr;
        const WzGsViewImpl* pView = nullptr;
        bool valid = false;
    } m_viewportIndexKey;
    std::uint32_t m_viewportIndex = 0;
    // The record the layer traits are answered from (null: the base's).
    const WzGiLayerTraitsData* m_pLayerTraitsRecord = nullptr;
    std::int32_t m_renderType = 0;
    std::uint32_t m_overlay = 0;
    std::int32_t m_vectorizerId = 0;
    double m_timeLimit = 1.0;
    std::chrono::steady_clock::time_point m_timerStart;
    bool m_timeLimitActive = false;
    bool m_timeLimitExceeded = false;
    std::uint32_t m_percentages[3] = {0, 0, 0};
    std::uint32_t m_percentBits = 0;
    std::uint32_t m_fadeAppliedBits = 0;
    bool m_viewportAppData = false;
    bool m_passRunning = false;
    // While a worker's update is begun: the scope of the entry's model and
    // what it replaced.
    std::unique_ptr<DrawableScope> m_pWorkerScope;
    WzGsBaseModel* m_pWorkerSavedModel = nullptr;
    std::uint32_t m_workerSavedFlags = 0;
    WzGiConveyorGeometry* m_pSavedMainDestination = nullptr;
    WzGiConveyorGeometry* m_pSavedSecondDestination = nullptr;
    std::uint32_t m_errorCount = 0;
    std::vector<DrawableError> m_errors;
    bool m_traitsChangedFlag = false;
    // Display placements announced and not yet popped, each the product of
    // those before it; and the node they play through.
    struct PlayPlacement
    {
        WzGeMatrix3d world;   // in the world
        WzGeMatrix3d output;  // the same taken to output coordinates
    };
    std::vector<PlayPlacement> m_placements;
    WzGiXformPtr m_pPlacementXform;
    WzGiConveyorEntryPoint m_placementEntry;
    WzGiConveyorGeometry* m_pPlacedDestination = nullptr;
    bool m_playsPlaced = false;
    // Model transforms and clip boundaries pushed and not yet popped.
    std::uint32_t m_transformDepth = 0;
    std::uint32_t m_clipDepth = 0;
    std::int32_t m_playMode = 0;
    std::int32_t m_layerSplitMode = -1;
    // The device output's destination while a node without list is drawn.
    WzGiConveyorGeometry* m_pMutedDestination = nullptr;
    bool m_nodeRecording = false;
    std::vector<WzDbObjectId> m_recordedLayers;
    bool m_layersFromNextDrawable = false;
    // The runs of the recording in progress (the last one is current); the
    // first is tagged with its layer when the first traits are applied.
    std::vector<LayerRun> m_layerRuns;
    // One of the runs is the marker where nested contents go: a reference
    // drawing many blocks (an array's cells) asks at each one.
    bool m_runsMarked = false;
    bool m_followLayers = false;
    bool m_firstRunTagged = false;
    // A measuring pass runs; while an entry draws straight into the
    // drawable accumulator without view or model, that accumulator.
    bool m_measuring = false;
    WzGsExtAccum* m_pMeasuredAgainst = nullptr;
    // What drawsInsideMeasured read from the transforms it last saw.
    struct MeasuredChain
    {
        bool known = false;
        bool affine = false;
        bool exactAxis[3] = {false, false, false};
        WzGeMatrix3d toWorld, toEye, toOutput, composite;
        // The rounding bound per output axis, as a linear form of the box's
        // magnitudes per axis: rounding[i] = sum_j roundingOf[i][j] m0[j]
        // + roundingShift[i].
        double roundingOf[3][3] = {};
        double roundingShift[3] = {};
    };
    mutable MeasuredChain m_measuredChain;
    // What the drawing of an own entity was seen to charge to the work
    // budget in this pass, by what the entity's drawn box said the count
    // depends on and the viewport: one left out later charges the same.
    struct MeasuredChargeKey
    {
        const void* parts[4];
        bool operator==(const MeasuredChargeKey& o) const noexcept
        {
            return parts[0] == o.parts[0] && parts[1] == o.parts[1] && parts[2] == o.parts[2] &&
                   parts[3] == o.parts[3];
        }
    };
    struct MeasuredChargeHash
    {
        std::size_t operator()(const MeasuredChargeKey& k) const noexcept
        {
            std::size_t h = 0;
            for (const void* p : k.parts) h = h * 1000003u ^ std::hash<const void*>()(p);
            return h;
        }
    };
    std::unordered_map<MeasuredChargeKey, std::uint64_t, MeasuredChargeHash> m_measuredCharges;
    MeasuredChargeKey measuredChargeKey(const WzGiDrawnBoxQuery& query) const;
    // WzGiDrawnBoxQuery::pCountKnown of the measuring pass.
    static bool measuredCountKnown(const WzGiDrawnBoxQuery& query);
};
