#pragma once
// What the node cache asks of the vectorizer of a view while it updates and
// displays nodes: the graphics-system vectorizer implements it. The state the
// cache hands to the vectorizer (current update state, transform and clip
// log, traits marks, gathered view dependencies, display state) is kept here,
// so a vectorizer only answers for its view, its flag word and its descriptor
// stack.

#include <cstdint>
#include <memory>
#include <vector>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "graphics/gs/cache/WzGsMarkerBranch.h"
#include "graphics/gs/vectorizer/WzGsTransformClipLog.h"
#include "runtime/objects/WzRxObject.h"

class WzError;
class WzGiBaseVectorizer;
class WzGiDrawable;
class WzGiDrawableDesc;
class WzGiWorldGeometry;
class WzGsCullingVolume;
class WzGsLayerNode;
class WzGsNode;
class WzGsUpdateState;
class WzGsViewImpl;
struct WzGiDistantLightTraitsData;
struct WzGiPointLightTraitsData;
struct WzGiSpotLightTraitsData;
struct WzGiWebLightTraitsData;

class WzGsCacheVectorizer
{
public:
    // Bits of the vectorizer's flag word that the cache reads or sets.
    enum Flags : std::uint32_t
    {
        kSelectionPass = 0x4,
        kSpatialQuery = 0x20,
        kStateFlag40 = 0x80,  // copied into each update state made (its flag 0x40)
        kQueryChildren = 0x400,
        kHighlightAll = 0x800,
        kDisplayFilterA = 0x80000,
        kDisplayFilterB = 0x100000,
        kMeasuringByDrawing = 0x100000,  // set while the culling test measures shared contents
        kRecordTransformClip = 0x800000,
    };
    // Bits of the display state word.
    enum DisplayState : std::uint32_t
    {
        kDisplayLayerTraits = 0x1,
        kDisplayEntityFlag = 0x2,
        kDisplayHighlightDevice = 0x4,
    };

    virtual ~WzGsCacheVectorizer();

    // --- answered by the vectorizer ---------------------------------------------------
    // The base vectorizer the drawables draw into.
    virtual WzGiBaseVectorizer& giVectorizer() = 0;
    virtual WzGsViewImpl* cacheView() const = 0;
    // The flag word shared with the base vectorizer.
    virtual std::uint32_t gsFlags() const = 0;
    virtual void setGsFlags(std::uint32_t bits, bool on) = 0;
    // The head of the stack of descriptors of the drawables being drawn.
    virtual WzGiDrawableDesc*& drawableDescHead() = 0;
    // Where a log is replayed and unwound: the vectorizer's world geometry.
    virtual WzGiWorldGeometry& logTarget();
    // The marker of the current marker object, when there is one.
    virtual bool currentMarkerObject(std::int64_t& marker) const;
    // The three words of the extra traits record, or null without one.
    virtual const std::uint64_t* extraTraits() const { return nullptr; }
    // The pass is to stop.
    virtual bool passAborted() const;
    // The display pass ran out of the time it may take.
    virtual bool displayTimeExceeded() { return false; }
    // Selection marker of the geometry drawn next.
    virtual void setChildSelectionMarker(std::int64_t marker);
    // The vectorizer re-enters a state (its traits and descriptor) it left
    // for a nested one, or enters a state below the previous one.
    virtual void reenterState(WzGsUpdateState&) {}
    virtual void enterState(WzGsUpdateState&, WzGsUpdateState* /*pPrevious*/) {}
    // One drawable failed; the pass goes on.
    virtual void reportDrawableError(WzDbObjectId /*id*/, const WzError& /*error*/) {}
    // Reports the exception being handled (only inside a catch block)
    // against a drawable: a WzError as it stands, anything else as
    // "Unknown error".
    void reportHandledFailure(WzDbObjectId id);
    // The lights of a shaded display, in world coordinates: the graphics
    // system's own vectorizer keeps none; a web light goes on as a point
    // light.
    virtual void addDistantLight(const WzGiDistantLightTraitsData& /*light*/) {}
    virtual void addPointLight(const WzGiPointLightTraitsData& /*light*/) {}
    virtual void addSpotLight(const WzGiSpotLightTraitsData& /*light*/) {}
    virtual void addWebLight(const WzGiWebLightTraitsData& light);
    // Live section geometry of the container in the pass (null: none).
    virtual void setSectionGeometry(WzRxObject* /*pGeometry*/, bool /*multipleViewports*/) {}
    // Index of the vectorizer among the workers of a view (0: the view's own).
    virtual std::uint32_t workerIndex() const { return 0; }
    // Bit of this vectorizer in a node's visibility mask.
    std::uint32_t workerBit() const { return 1u << (workerIndex() % 32u); }

    // --- recording entity nodes ------------------------------------------------------------
    // A vectorizer that cannot record answers false: its entity nodes keep
    // only their drawables' own extents and play nothing.
    virtual bool recordsNodes() const { return false; }
    // Starts recording what is drawn next into a new display list, the
    // extents gathered from empty. Null: the vectorizer makes no lists; what
    // is drawn until the end only counts for the extents.
    virtual WzRxObjectPtr beginNodeRecording() { return WzRxObjectPtr(); }
    // Ends the recording: false when the list holds nothing; the world
    // extents and the largest lineweight of what was drawn.
    virtual bool endNodeRecording(WzRxObject* /*pList*/, WzGeExtents3d& extents, std::int32_t& lineweight)
    {
        extents = WzGeExtents3d();
        lineweight = 0;
        return false;
    }
    // A drawable threw while it was recorded: the recording is dropped.
    virtual void cancelNodeRecording(WzRxObject* /*pList*/) {}
    // The layers what was drawn since the recording began lay on, each once
    // (null: the vectorizer does not follow them).
    virtual const std::vector<WzDbObjectId>* recordedLayers() const { return nullptr; }
    // The vectorizer as the layers' traits takers serve it (null: none).
    virtual WzGiBaseVectorizer* layerTraitsServer() { return nullptr; }
    // One run of what a recording drew on one layer: the layer's node (null:
    // no node, or several layers) and its list (null: nothing recorded).
    struct LayerRun
    {
        WzGsNode* pLayer = nullptr;
        WzRxObjectPtr list;
    };
    // After endNodeRecording: the recording's lists, one per run of a layer
    // (null: one list, the one begun).
    virtual const std::vector<LayerRun>* layerRuns() const { return nullptr; }
    virtual void playNodeList(WzRxObject* /*pList*/) {}
    virtual void drawNodeDrawable(WzGiDrawable* pDrawable);
    // The view properties the drawables drawn since the last reset looked at.
    virtual std::uint32_t viewDependencies() const { return m_awareFlags; }
    virtual void setViewDependencies(std::uint32_t deps) { m_awareFlags = deps; }
    // Selection: the vectorizer tests recorded geometry itself (false: the
    // drawable is drawn for it); a hit of the node being tested.
    virtual bool selectsByGeometry() const { return false; }
    virtual void reportSelectionHit() {}
    // A node selects what its drawable draws through nodes of its own (a
    // block's contents, attributes) instead of drawing it whole: while
    // select runs the drawable stands on the descriptor stack as a drawn
    // one does (its id, or itself without one), with addFlags and, when
    // readFlags, the flags the vectorizer reads from it (its traits taken as
    // a drawn drawable's); then its selection ends as a drawn drawable's.
    // select runs only when the vectorizer would draw the drawable with
    // those flags; false when it did not run.
    virtual bool selectAsDrawable(WzGiDrawable* pDrawable, WzDbObjectId id, bool readFlags, std::uint32_t addFlags,
                                  void (*select)(void* pData), void* pData);
    // Something of the drawable being selected lies outside the selection
    // region, so a window cannot hold the drawable (its descriptor gets
    // flag 2). Answers whether parts of it may still be reported; false:
    // its selection is over.
    virtual bool partOutsideSelection();
    // What every recording depends on besides what drawables ask: lists kept
    // in device coordinates follow the view's mapping to the device.
    virtual std::uint32_t recordingDependencies() const { return 0; }
    // The layer node the vectorizer used last (null: none).
    virtual WzGsLayerNode* currentLayerNode() const { return nullptr; }

    // While a block reference records its own geometry, the block it draws
    // is diverted: a nested-contents marker takes the block's place in the
    // recording, and the callback draws the block through the reference's
    // contents (their nodes record on their own, the reference's recording
    // paused) and widens what the reference covers and depends on by the
    // world extents, the lineweight and the view dependencies it answers.
    // The reference's attributes (isAttribute answers) are diverted the same
    // way to nodes of their own; one marker stands for the contents and the
    // attributes.
    struct NestedDivert
    {
        WzDbObjectId blockId;
        void (*draw)(void* pData, WzGiDrawable* pDrawable, bool attribute, WzGeExtents3d& extents,
                     std::int32_t& lineweight, std::uint32_t& aware) = nullptr;
        bool (*isAttribute)(void* pData, WzGiDrawable* pDrawable) = nullptr;
        void* pData = nullptr;
        // An array insert learns its cells from the transforms the
        // reference pushes (its own placement first), may stop the drawing
        // once a cell is enough (the abort query answers true while *pStop
        // is set) and, when the reference's drawing ends, names the world
        // offsets at which what it covers is repeated.
        const WzGiDrawable* pReference = nullptr;
        void (*pushedTransform)(void* pData, const WzGeMatrix3d& xfm) = nullptr;
        void (*finish)(void* pData, std::vector<WzGeVector3d>& repeatedAt) = nullptr;
        void (*beginAttributes)(void* pData) = nullptr;
        // False: this drawing of the block is recorded with the reference.
        bool (*takesBlock)(void* pData) = nullptr;
        const bool* pStop = nullptr;
        // What the reference draws itself (not what its nested drawables
        // draw) is recorded only while the gate's state is 0 and the drawing
        // has not stopped: once its attributes began, its own primitives,
        // extents and clip pushes are dropped (null: never). While its block
        // is drawn the divert is set aside, so nothing reaches the
        // reference's recording then.
        struct OwnGeometryGate
        {
            enum State : std::uint32_t
            {
                kAttributeMode = 0x4,  // the attribute section began
            };
            std::uint32_t state = 0;
            // Clip pushes dropped and not popped yet: their pops are
            // dropped with them, so that no push made before is popped.
            std::uint32_t droppedClipPushes = 0;
        };
        OwnGeometryGate* pGate = nullptr;
    };
    // Sharing of block contents: one recording of a block, made in the
    // block's own space, played under the placement of each reference that
    // draws it. A vectorizer that cannot apply a placement to what it plays
    // answers false, and every reference records the block itself.
    virtual bool acceptsSharedReferences() const { return false; }
    // Shared contents turned off the coordinate axes have their extents
    // measured by drawing them rather than taken as the box of their turned
    // box (false here; an output view answers from its settings).
    virtual bool measuresByDrawing() const { return false; }
    // The extents of what play draws (pData its argument) into the
    // vectorizer's extents accumulator, reset first; false when nothing
    // valid was measured (and always here).
    virtual bool measurePlayed(void (*play)(void* pData, WzGsCacheVectorizer& vect), void* pData,
                               WzGeExtents3d& extents)
    {
        (void)play;
        (void)pData;
        (void)extents;
        return false;
    }
    // The culling object: the volume, in world coordinates, outside which
    // what this vectorizer draws is not seen (null: nothing is culled).
    virtual const WzGsCullingVolume* cullingObject() const { return nullptr; }
    // What a placement is announced for.
    enum PlacementUse : std::uint32_t
    {
        kPlacementRepeat = 0,   // an array's first cell played again at another cell
        kPlacementDisplay = 1,  // recordings played under it
        kPlacementRegen = 3,    // a shared recording made under its inverse
        kPlacementSelect = 5,
    };
    // The world placement of a reference drawing a shared recording, for the
    // time of one display, regeneration or selection; pops name the same
    // use. Pushes nest: each is relative to the one before.
    virtual void pushPlacement(const WzGeMatrix3d& /*placement*/, std::uint32_t /*use*/) {}
    virtual void popPlacement(std::uint32_t /*use*/) {}

    // Where the shared content being recorded stands in the world: the
    // placements of the references recording definitions, each relative to
    // the one before (the content records in its own space).
    void pushRecordingPlacement(const WzGeMatrix3d& placement);
    void popRecordingPlacement() noexcept;
    // The cull test of what was drawn while a shared definition records
    // (extents in the space the content records in): wholly inside the
    // culling object, it claims the current state's shared-reference chain
    // for content recorded visible; otherwise, or when another claimant
    // holds a definition of the chain, the chain's root is marked, and the
    // recording is given up. Nothing without a culling object, a chain or
    // extents.
    void cullRecorded(const WzGeExtents3d& extents);

    // Null: nothing diverted. A vectorizer that records no layer runs
    // diverts nothing, so the block is recorded with the reference.
    void setNestedDivert(const NestedDivert* pDivert) noexcept { m_pDivert = pDivert; }
    const NestedDivert* nestedDivert() const noexcept { return m_pDivert; }
    // Model transforms pushed and not popped yet.
    virtual std::uint32_t modelTransformDepth() const { return 0; }
    // From the world to where the node extents being recorded are measured
    // (the identity for a vectorizer that measures in the world).
    virtual WzGeMatrix3d worldToMeasured() { return WzGeMatrix3d(); }
    // A recording played under a pushed model transform, or under a
    // placement announced to the hook, moves with it (false: recordings hold
    // device coordinates no placement can carry).
    virtual bool replaysUnderTransform() const { return true; }

    // --- kept for the cache --------------------------------------------------------------
    WzGsUpdateState* currentUpdateState() const noexcept { return m_pCurrentState; }
    virtual void setCurrentUpdateState(WzGsUpdateState* pState) { m_pCurrentState = pState; }

    // Recording of model transform and clip pushes (flag 0x800000); off
    // deletes the log.
    void setRecording(bool on);
    bool isRecording() const { return (gsFlags() & kRecordTransformClip) != 0; }
    WzGsTransformClipLogPtr& transformClipLog() noexcept { return m_log; }
    // Called by the vectorizer's pushes and pops while recording.
    void logPushTransform(const WzGeMatrix3d& xfm);
    void logPopTransform();
    void logPushClip(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract);
    void logPopClip();

    // The two traits marks: the effective traits changed (0), the block
    // traits changed (1).
    bool traitsMark(int which) const noexcept { return m_traitsMarks[which & 1]; }
    void setTraitsMark(int which, bool on) noexcept { m_traitsMarks[which & 1] = on; }

    // View dependencies gathered from the drawables drawn.
    std::uint32_t awareFlags() const noexcept { return m_awareFlags; }
    void setAwareFlags(std::uint32_t flags) noexcept { m_awareFlags = flags; }
    void addAwareFlags(std::uint32_t flags) noexcept { m_awareFlags |= flags; }

    std::uint32_t displayState() const noexcept { return m_displayState; }
    void setDisplayState(std::uint32_t state) noexcept { m_displayState = state; }

    void setHighlighted(bool on) { setGsFlags(kHighlightAll, on); }
    bool isHighlighted() const { return (gsFlags() & kHighlightAll) != 0; }
    // The highlight branch of the nesting level being displayed (null:
    // none); set by the highlight scopes and the model's display.
    WzGsMarkerBranch* highlightBranch() const noexcept { return m_highlightBranch.get(); }
    void setHighlightBranch(WzGsMarkerBranch* pBranch) noexcept { m_highlightBranch = pBranch; }

    // The tag that records made for a device's update manager take (-1:
    // none, the records' tag is 0).
    std::int64_t metafileTag() const noexcept { return m_metafileTag; }
    void setMetafileTag(std::int64_t tag) noexcept { m_metafileTag = tag; }

    // A worker of a multithreaded regeneration gave up the node it updates
    // (it is parked and updated again later): everything drawn for it
    // stops as an aborted pass does, so that nothing half drawn is kept.
    // Only the worker's own thread sets and reads it.
    bool unitGivenUp() const noexcept { return m_unitGivenUp; }
    void setUnitGivenUp(bool on) noexcept { m_unitGivenUp = on; }

    // Recordings an extents display left out by the filter the measuring
    // flag shares its bit with (drawn without a section): what is measured
    // while it stands lacks them. Counted on, never reset.
    std::uint64_t recordsLeftOutByFilter() const noexcept { return m_leftOutByFilter; }
    void noteRecordLeftOutByFilter() noexcept { ++m_leftOutByFilter; }

private:
    const NestedDivert* m_pDivert = nullptr;
    WzGsUpdateState* m_pCurrentState = nullptr;
    // World transforms of the recording placements, innermost last.
    std::vector<WzGeMatrix3d> m_recordingPlacements;
    WzGsTransformClipLogPtr m_log;
    WzGsMarkerBranch::Ptr m_highlightBranch;
    bool m_traitsMarks[2] = {false, false};
    std::uint32_t m_awareFlags = 0;
    std::uint32_t m_displayState = 0;
    std::int64_t m_metafileTag = -1;
    bool m_unitGivenUp = false;
    std::uint64_t m_leftOutByFilter = 0;
};
