#pragma once
// The base vectorizer: the one object a drawable draws into. It is the world
// draw context with its geometry, the viewport geometry, the sub-entity
// traits, the conveyor context and the deviation; it keeps the traits a
// drawable sets, resolves them into effective traits only when geometry
// leaves, keeps the descriptors of the drawables being drawn, numbers
// selection markers, and passes every primitive into a small conveyor:
// world primitives into the model-to-view node, eye primitives into its eye
// input, device primitives through a transform node; both join in one output
// whose destination the owner sets.

#include <cstdint>

#include "gi/WzGiContext.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiDrawableDesc.h"
#include "gi/WzGiFill.h"
#include "gi/WzGiPathNode.h"
#include "gi/WzGiSubEntityTraits.h"
#include "gi/WzGiSubEntityTraitsData.h"
#include "gi/WzGiTextStyle.h"
#include "gi/WzGiWorldDraw.h"
#include "gi/conveyor/WzGiConveyorContext.h"
#include "gi/conveyor/WzGiConveyorNode.h"
#include "gi/conveyor/WzGiModelToViewProc.h"
#include "gi/conveyor/WzGiXform.h"
#include "graphics/vectorizer/WzGiLayerTraitsTaker.h"

class WzGiBaseVectorizer;

// Mappers equal in their settings and, within 1e-10, their transforms (both
// absent counts as equal).
bool wzGiSameMapper(const WzGiMapper* a, const WzGiMapper* b);
// A face list that parses within its size, every index below the vertex
// count, no hole before a face.
bool wzGiValidShell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
                    const std::int32_t* pFaceList);

// Saves the vectorizer's traits while the contents of a compound drawable
// draw and points the by-block traits at a copy of the compound's traits;
// the destructor puts everything back. `draw` keeps one on its stack; the
// graphics system's block nodes keep counted ones (`create`). The states of
// a vectorizer form a chain: one released while later ones live hands what
// it saved to the next one up (which stays in force), and states that
// outlive their vectorizer are cut loose from it.
class WzGiByBlockSaveState : public WzRxObject
{
public:
    explicit WzGiByBlockSaveState(WzGiBaseVectorizer& vectorizer);
    static WzSmartPtr<WzGiByBlockSaveState> create(WzGiBaseVectorizer& vectorizer);
    ~WzGiByBlockSaveState() override;
    WzGiByBlockSaveState(const WzGiByBlockSaveState&) = delete;
    WzGiByBlockSaveState& operator=(const WzGiByBlockSaveState&) = delete;

    // The copy the contents resolve by-block values against.
    WzGiSubEntityTraitsData& byBlockTraits() noexcept { return m_byBlock; }
    // The by-block traits in force before.
    const WzGiSubEntityTraitsData* previousByBlock() const noexcept { return m_pPrevByBlock; }

private:
    friend class WzGiBaseVectorizer;
    WzGiBaseVectorizer* m_pVect;
    WzGiByBlockSaveState* m_pBelow;
    WzGiByBlockSaveState* m_pAbove = nullptr;
    WzGiSubEntityTraitsData m_byBlock;
    WzGiSubEntityTraitsData m_traits;
    WzGiSubEntityTraitsData m_effective;
    WzGiMapper m_mapper;
    WzGiLineStyleModifiers m_modifiers;
    WzGiFillPtr m_pSavedFill;
    const WzGiSubEntityTraitsData* m_pPrevByBlock;
    WzGiMapper* m_pPrevMapperStore;
    WzGiLineStyleModifiers* m_pPrevModifiersStore;
};

class WzGiBaseVectorizer : public WzGiWorldDraw,
                           public WzGiWorldGeometry,
                           public WzGiViewportGeometry,
                           public WzGiSubEntityTraits,
                           public WzGiConveyorContext,
                           public WzGiDeviation
{
public:
    // Bits of the drawing flags.
    enum DrawingFlags : std::uint32_t
    {
        kWorldDrawOnly = 0x1,
        kDrawInvisible = 0x2,
        kDrawLayerOff = 0x4,
        kDrawLayerFrozen = 0x8,
        kDrawingDimension = 0x10,
        kDimensionsAsSimple = 0x20,
        kAttributesSegment = 0x40,
        kXrefOverride = 0x80,
    };
    // Bits of the drawing-state word that the node cache reads after a
    // drawable was recorded.
    enum DrawingState : std::uint32_t
    {
        kStateOwnLayersOnly = 0x10,  // the layers its parts announced do not name the recording
        kStateRecordAlways = 0x100,  // recorded again on every update
        kStateDisplayMarked = 0x2000,  // displayed with the entity bit of the display state
    };
    // Bits of the extra traits flags the node cache reads.
    static constexpr std::uint32_t kExtraCurrentLayer = 0x10000;  // an empty recording names the current layer
    // Bits of the mode flags the vectorizer reads.
    enum ModeFlags : std::uint32_t
    {
        kPolylineSegmentMarkers = 0x100,
    };
    // Nested drawables deeper than this are not drawn.
    static constexpr int kMaxNesting = 64;
    // Thickness and text sizes at or below this count as none.
    static constexpr double kTol = 1e-10;

    // WzError 255 when the model-to-view or the transform node class is not
    // registered.
    WzGiBaseVectorizer();
    ~WzGiBaseVectorizer() override;
    WzGiBaseVectorizer(const WzGiBaseVectorizer&) = delete;
    WzGiBaseVectorizer& operator=(const WzGiBaseVectorizer&) = delete;

    // One object answers for all its runtime-object bases; counting does
    // nothing (owners keep vectorizers as members or locals).
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }
    WzRxObject* queryProtocol(const WzRxClass* pClass) const override;

    // --- own operations ----------------------------------------------------------------
    virtual void setContext(WzGiContext* pContext);
    virtual WzDbObjectId refreshLayerTraits(WzDbObjectId layerId);
    virtual const WzGiLayerTraitsData& layerTraitsData() const;
    virtual bool isLayerVisible(WzDbObjectId answeredLayerId) const;
    virtual void setTraitsChanged(std::uint32_t bits, bool on);
    virtual void setAllTraitsChanged();
    virtual void affectTraits(const WzGiSubEntityTraitsData* pByBlock, WzGiSubEntityTraitsData& traits);
    virtual double smallestVisibleSize() const { return 0.0; }
    virtual std::int64_t setSelectionMarkerValue(std::int64_t marker);
    virtual WzGiConveyorOutput& output();
    virtual void beginViewVectorization();
    virtual void endViewVectorization();
    virtual std::uint32_t drawableAttributes(WzGiDrawable* pDrawable);
    virtual bool doDraw(std::uint32_t flags, WzGiDrawable* pDrawable);

    // --- non-virtual -------------------------------------------------------------------
    std::int64_t selectionMarker() const noexcept { return m_marker; }
    std::int64_t previousSelectionMarker() const noexcept { return m_prevMarker; }
    void setModeFlags(std::uint32_t bits, bool on) noexcept { m_modeFlags = on ? m_modeFlags | bits : m_modeFlags & ~bits; }
    std::uint32_t modeFlags() const noexcept { return m_modeFlags; }
    void setEyeToOutputTransform(const WzGeMatrix3d& xfm);
    const WzGeMatrix3d& eyeToOutputTransform() const;
    std::uint32_t drawingFlags() const noexcept { return m_drawingFlags; }
    // What the vectorizer's own drawing noted about the drawable drawn last
    // (0 until it notes anything).
    std::uint32_t drawingState() const noexcept { return m_drawingState; }
    void setDrawingFlags(std::uint32_t flags) noexcept { m_drawingFlags = flags; }
    void setCurrentMaterial(WzDbObjectId materialId);
    // Makes the linetype of a by-block copy (resolved by affectTraits) one
    // its contents can draw with for ByBlock: ByLayer becomes the copy's
    // layer's linetype, ByBlock the one of the by-block traits in force
    // before (none at the top level: continuous).
    void resolveByBlockLinetype(const WzGiSubEntityTraitsData* pPrevious, WzGiSubEntityTraitsData& byBlock);
    // Material traits the graphics system hands over for the material being
    // displayed: copied into the material traits taker unless the id is the
    // last one handed over and force is off (a null id always copies).
    void setMaterialTraits(WzDbObjectId materialId, const WzGiMaterialTraitsData& data, bool force);
    const WzGiMaterialTraitsData& materialTraits() const noexcept { return m_materialTaker.data(); }
    std::uint32_t materialFlags() const noexcept { return m_materialFlags; }
    const WzGiSubEntityTraitsData& traitsData() const noexcept { return m_traits; }
    const WzGiSubEntityTraitsData* byBlockTraits() const noexcept { return m_pByBlock; }
    // Makes later by-block values resolve against the record (null: none);
    // the record must outlive its use.
    void setByBlockTraits(const WzGiSubEntityTraitsData* pByBlock) noexcept { m_pByBlock = pByBlock; }
    std::uint32_t changedTraits() const noexcept { return m_changed; }
    WzGiModelToViewProc& modelToViewProc() const noexcept { return *m_pModelToView; }
    WzGiViewportDraw& viewportDrawContext() noexcept;
    // Nested drawables left out: already being drawn (a cycle) or too deep.
    std::uint32_t skippedCycles() const noexcept { return m_skippedCycles; }
    std::uint32_t skippedTooDeep() const noexcept { return m_skippedTooDeep; }
    // The depth of nested drawables being drawn, and the deepest a nested
    // drawable was asked to be drawn at (past kMaxNesting: it was left out).
    // Recordings replayed in place of a drawing raise the deepest by what
    // their drawing reached, so that it stays what drawing whole would do.
    int nestingDepth() const noexcept { return m_depth; }
    // Only between drawables (a worker taking a node met deeper elsewhere).
    void setNestingDepth(int depth) noexcept { m_depth = depth; }
    int deepestNesting() const noexcept { return m_deepestNesting; }
    void setDeepestNesting(int depth) noexcept { m_deepestNesting = depth; }
    void noteNesting(int depth) noexcept
    {
        if (depth > m_deepestNesting) m_deepestNesting = depth;
    }
    // Drawables passed over because the context's work budget was spent.
    std::uint64_t skippedOverBudget() const noexcept { return m_skippedOverBudget; }
    // Shells and meshes dropped because their data did not hold.
    std::uint32_t droppedShells() const noexcept { return m_droppedShells; }

    // --- common and world draw ------------------------------------------------------------
    WzGiRegenType regenType() const override { return kWzGiStandardDisplay; }
    bool regenAbort() const override;
    WzGiSubEntityTraits& subEntityTraits() const override;
    WzGiGeometry* rawGeometry() const override;
    bool isDragging() const override { return false; }
    double deviation(std::int32_t, const WzGePoint3d&) const override { return 0.0; }
    std::uint32_t numberOfIsolines() const override;
    WzGiContext* context() override { return m_pContext; }
    const WzGiPathNode* currentGiPath() const override;
    bool displayModelerSilhouettes() const override;
    WzGiWorldGeometry& geometry() const override;
    // Viewport draw answers.
    virtual WzGiViewport& viewport() const;
    virtual std::uint32_t sequenceNumber() const { return 0; }
    virtual bool isValidId(std::uint32_t) const { return false; }
    virtual WzDbObjectId viewportObjectId() const { return WzDbObjectId(); }

    // --- traits ----------------------------------------------------------------------------
    void setColor(std::uint16_t colorIndex) override;
    void setTrueColor(const WzCmEntityColor& color) override;
    void setLayer(WzDbObjectId layerId) override;
    void setLineType(WzDbObjectId linetypeId) override;
    void setSelectionMarker(std::int64_t marker) override;
    void setFillType(std::int32_t fillType) override;
    void setFillPlane(const WzGeVector3d*) override {}
    void setLineWeight(std::int32_t lineweight) override;
    void setLineTypeScale(double scale) override;
    void setThickness(double thickness) override;
    void setPlotStyleName(std::int32_t type, WzDbObjectId id) override;
    void setMaterial(WzDbObjectId materialId) override;
    void setMapper(const WzGiMapper* pMapper) override;
    void setVisualStyle(WzDbObjectId id) override;
    void setTransparency(std::uint32_t transparency) override;
    void setDrawFlags(std::uint32_t flags) override;
    void setSelectionGeom(bool on) override;
    void setShadowFlags(std::uint32_t flags) override;
    void setSectionable(bool on) override;
    void setSelectionFlags(std::uint8_t flags) override;
    std::uint16_t color() const override;
    WzCmEntityColor trueColor() const override { return m_traits.m_color; }
    WzDbObjectId layer() const override { return m_traits.m_layerId; }
    WzDbObjectId lineType() const override { return m_traits.m_linetypeId; }
    std::int32_t fillType() const override { return m_traits.m_fillType; }
    bool fillPlane(WzGeVector3d&) override { return false; }
    std::int32_t lineWeight() const override { return m_traits.m_lineWeight; }
    double lineTypeScale() const override { return m_traits.m_linetypeScale; }
    double thickness() const override { return m_traits.m_thickness; }
    std::int32_t plotStyleNameType() const override { return m_traits.m_plotStyleNameType; }
    WzDbObjectId plotStyleNameId() const override { return m_traits.m_plotStyleNameId; }
    WzDbObjectId material() const override { return m_traits.m_materialId; }
    const WzGiMapper* mapper() const override { return m_traits.m_pMapper; }
    WzDbObjectId visualStyle() const override { return m_traits.m_visualStyleId; }
    std::uint32_t transparency() const override { return m_traits.m_transparency; }
    std::uint32_t drawFlags() const override { return m_traits.m_drawFlags; }
    bool selectionGeom() const override { return (m_traits.m_flags & WzGiSubEntityTraitsData::kSelectionGeom) != 0; }
    std::uint32_t shadowFlags() const override { return m_traits.m_shadowFlags; }
    bool sectionable() const override { return (m_traits.m_flags & WzGiSubEntityTraitsData::kSectionable) != 0; }
    std::uint8_t selectionFlags() const override { return std::uint8_t(m_traits.m_flags & 0xFF); }
    void setSecondaryTrueColor(const WzCmEntityColor& color) override;
    WzCmEntityColor secondaryTrueColor() const override { return m_traits.m_secondaryColor; }
    void setLineStyleModifiers(const WzGiLineStyleModifiers* pModifiers) override;
    const WzGiLineStyleModifiers* lineStyleModifiers() const override { return m_traits.m_pLineStyleModifiers; }
    void setFill(const WzGiFill* pFill) override;
    const WzGiFill* fill() const override { return m_traits.m_pFill; }

    // --- conveyor context --------------------------------------------------------------------
    WzGiContext& giContext() const override { return *m_pContext; }
    const WzGiSubEntityTraitsData& effectiveTraits() const override;
    void setEffectiveTraits(const WzGiSubEntityTraitsData& traits, const WzGeVector3d* pFillNormal) override;
    bool effectivelyVisible() const override;
    const WzGiDrawableDesc* currentDrawableDesc() const override { return m_pTop; }
    const WzGiDrawable* currentDrawable() const override { return m_pTop ? m_pTop->m_pDrawable : nullptr; }
    const WzGiViewport* giViewport() const override { return &viewport(); }
    const WzGsView* gsView() const override { return nullptr; }
    const WzGiDeviation& eyeDeviation() const override { return *this; }
    const WzGeMatrix3d& modelToWorldForNode() const override;
    const WzGeMatrix3d& worldToModelForNode() const override;
    std::uint32_t contextFlags() const override { return m_modeFlags; }

    // --- geometry ------------------------------------------------------------------------------
    WzGeMatrix3d getModelToWorldTransform() const override;
    WzGeMatrix3d getWorldToModelTransform() const override;
    void pushModelTransform(const WzGeMatrix3d& xfm) override;
    void pushModelTransform(const WzGeVector3d& normal) override;
    void popModelTransform() override;
    void circle(const WzGePoint3d& first, const WzGePoint3d& second, const WzGePoint3d& third) override;
    void circle(const WzGePoint3d& center, double radius, const WzGeVector3d& normal) override;
    void circularArc(const WzGePoint3d& start, const WzGePoint3d& point, const WzGePoint3d& end,
                     std::int32_t arcType) override;
    void circularArc(const WzGePoint3d& center, double radius, const WzGeVector3d& normal,
                     const WzGeVector3d& startVector, double sweepAngle, std::int32_t arcType) override;
    void polyline(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal,
                  std::int64_t baseSubEntMarker) override;
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormal) override;
    void polygon(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void pline(const WzGiPolyline& polyline, std::uint32_t fromIndex, std::uint32_t numSegs) override;
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData* pEdgeData,
              const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData) override;
    void shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
               const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
               const WzGiVertexData* pVertexData) override;
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction,
              const char16_t* pMsg, std::int32_t length, bool raw, const WzGiTextStyle& style) override;
    void text(const WzGePoint3d& position, const WzGeVector3d& normal, const WzGeVector3d& direction, double height,
              double width, double oblique, const WzString& msg) override;
    void xline(const WzGePoint3d& first, const WzGePoint3d& second) override;
    void ray(const WzGePoint3d& base, const WzGePoint3d& through) override;
    void nurbs(const WzGeNurbCurve3d& curve) override;
    void ellipArc(const WzGeEllipArc3d& arc, const WzGePoint3d* pEndPointOverrides, std::int32_t arcType) override;
    void draw(WzGiDrawable* pDrawable) override;
    void pushClipBoundary(WzGiClipBoundary* pBoundary, WzGiAbstractClipBoundary* pAbstract) override;
    void pushClipBoundary(WzGiClipBoundary* pBoundary) override;
    // The clip outline of a boundary (its own points or an extended boundary's loops).
    void drawClipOutline(const WzGiClipBoundary& boundary, const WzGiAbstractClipBoundary* pAbstract);
    void popClipBoundary() override;
    void worldLine(const WzGePoint3d points[2]) override;
    void image(const WzGiImageBGRA32& img, const WzGePoint3d& origin, const WzGeVector3d& uVec,
               const WzGeVector3d& vVec, std::int32_t transparencyMode) override;
    void edge(const WzArray<WzGeCurve2d*>& edges) override;
    void polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzGeVector3d* pNormals,
                   const std::int64_t* pSubEntMarkers) override;
    void polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                   const WzGeVector3d* pNormals, const std::int64_t* pSubEntMarkers) override;
    void polypoint(std::uint32_t count, const WzGePoint3d* pPoints, const WzCmEntityColor* pColors,
                   const std::uint32_t* pTransparency, const WzGeVector3d* pNormals,
                   const std::int64_t* pSubEntMarkers, std::int32_t pointSize) override;
    void rowOfDots(std::uint32_t count, const WzGePoint3d& start, const WzGeVector3d& step) override;
    void setExtents(const WzGeExtents3d&) override {}
    void startAttributesSegment() override;
    void polylineEye(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void polygonEye(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void polylineDc(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void polygonDc(std::uint32_t count, const WzGePoint3d* pPoints) override;
    void rasterImageDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                       const WzGiRasterImage* pImage, const WzGePoint2d* pBoundary, std::uint32_t numBoundaryPoints,
                       bool transparency, double brightness, double contrast, double fade) override;
    void metafileDc(const WzGePoint3d& origin, const WzGeVector3d& u, const WzGeVector3d& v,
                    const WzGiMetafile* pMetafile, bool dcAligned, bool allowClipping) override;
    void ownerDrawDc(const WzGePoint3d&, const WzGeVector3d&, const WzGeVector3d&,
                     const WzGiSelfGdiDrawable*) override {}

protected:
    // Where world primitives go: the model-to-view node's model input, or
    // the route an owner chose for them (setWorldRoute).
    WzGiConveyorGeometry& worldOut() const noexcept
    {
        return m_pWorldRoute ? m_pWorldRoute->destination() : m_worldEntry.geometry();
    }
    // The model-to-view node's model input, whatever the route.
    WzGiConveyorGeometry& directOut() const noexcept { return m_worldEntry.geometry(); }
    // World primitives go to the output's destination instead (null: back
    // to the model-to-view node); the output must outlive its use.
    void setWorldRoute(WzGiConveyorOutput* pRoute) noexcept { m_pWorldRoute = pRoute; }
    // The steps every primitive passes: visible, not aborted, not held
    // back by the owner; false drops the primitive.
    bool startGeometry();
    // What the drawable being drawn draws itself is dropped for now (never
    // here; an owner recording parts of a drawable may hold them back).
    virtual bool dropsOwnGeometry() const { return false; }
    // The extrusion of the thickness along the normal, or null.
    const WzGeVector3d* extrusion(const WzGeVector3d& normal, WzGeVector3d& out) const;
    // Does the drawable need drawing with these attribute flags?
    bool needsDrawing(std::uint32_t flags) const;
    // The drawable just entered is the outermost entity: one of the drawing's own.
    void noteOwnEntity(std::uint32_t flags) noexcept;
    // Draws a text the drawable being drawn passes; an own entity's own text
    // is marked for the context, whose budget then does not charge its glyphs.
    void passText(const WzGePoint3d& position, const WzGeVector3d& u, const WzGeVector3d& v, const char16_t* pMsg,
                  std::int32_t length, bool raw, const WzGiTextStyle* pStyle, const WzGeVector3d* pExtrusion);
    // Text vectors from the size, width factor, angle and flags.
    void textVectors(const WzGeVector3d& normal, const WzGeVector3d& direction, double height, double width,
                     double oblique, bool backward, bool upsideDown, WzGeVector3d& u, WzGeVector3d& v) const;
    void layerVisibility(WzGiSubEntityTraitsData& traits);
    void onClipChange(bool wasClippedAway);
    void setDrawingState(std::uint32_t state) noexcept { m_drawingState = state; }

    WzGiContext* m_pContext;
    WzGiSubEntityTraitsData m_traits;
    mutable WzGiSubEntityTraitsData m_effective;
    mutable std::uint32_t m_changed = kWzGiAllChanged;
    WzDbObjectId m_currentLayer;
    WzDbObjectId m_answeredLayer;
    WzGiLayerTraitsTaker m_layerTaker;
    // Each layer's traits as read for the viewport drawn, kept for the pass:
    // entities of a block on layer 0 switch between it and the block's layer.
    struct LayerTraitsMemo
    {
        WzGiLayerTraitsData data;
        WzDbObjectId answered;
        WzDbObjectId viewport;
    };
    WzGiTraitsCache<LayerTraitsMemo, 0> m_layerTraitsCache;
    WzDbObjectId m_lastMaterial;
    // The linetype record asked last by resolveByBlockLinetype and whether
    // it is the ByBlock or the ByLayer one.
    WzDbObjectId m_lastLinetypeKindId;
    std::uint32_t m_lastLinetypeKind = 0;
    WzDbObjectId m_byLayerMaterial;
    WzDbObjectId m_byBlockMaterial;
    std::uint32_t m_materialFlags = 0;
    WzGiTraitsCache<WzGiMaterialTraitsData, 0x18000> m_materialCache;
    WzGiMaterialTraitsTaker m_materialTaker;
    WzDbObjectId m_lastMaterialTraitsId;
    std::int64_t m_marker = 0;
    std::int64_t m_prevMarker = 0;
    WzGiMapper m_ownMapper;
    WzGiMapper* m_pMapperStore;
    WzGiLineStyleModifiers m_ownModifiers;
    WzGiLineStyleModifiers* m_pModifiersStore;
    WzGiFillPtr m_pFill;
    WzGiTextStyle m_textStyle;
    WzGiTextStyle m_passedStyle;
    WzGiDrawableDesc* m_pTop = nullptr;
    std::uint32_t m_attributeFlags = 0;
    std::uint32_t m_drawingFlags = kWorldDrawOnly;
    std::uint32_t m_modeFlags = 0;
    std::uint32_t m_drawingState = 0;
    const WzGiSubEntityTraitsData* m_pByBlock = nullptr;
    // The by-block save state made last and still alive.
    WzGiByBlockSaveState* m_pTopSaveState = nullptr;
    bool m_fullReset = true;
    int m_depth = 0;
    int m_deepestNesting = 0;
    // The depth of the outermost entity being drawn (one of the drawing's
    // own), 0 while none is; what lies below it is copies.
    int m_ownDepth = 0;
    std::uint32_t m_skippedCycles = 0;
    std::uint32_t m_skippedTooDeep = 0;
    std::uint64_t m_skippedOverBudget = 0;
    std::uint32_t m_droppedShells = 0;

private:
    friend class WzGiByBlockSaveState;
    class ViewportDraw;
    void connectConveyor();
    void ensureClipConnection();

    // The conveyor, taken down from its end: the output connector goes first.
    WzGiConveyorEntryPoint m_worldEntry;
    WzGiConveyorEntryPoint m_eyeEntry;
    WzGiConveyorEntryPoint m_deviceEntry;
    WzGiModelToViewProcPtr m_pModelToView;
    WzGiXformPtr m_pXform;
    WzGiConveyorConnector m_output;
    WzGiConveyorOutput* m_pWorldRoute = nullptr;
    bool m_clippedAway = false;
    ViewportDraw* m_pViewportDraw;
    // Scratch of primitives, reused from call to call.
    WzGePoint3d m_pair[2];
    WzArray<WzGeVector3d> m_extrusions;
};
