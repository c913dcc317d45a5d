#pragma once
// The base vectorizer bound to one view of the graphics system. It answers
// the viewport questions of drawables from the view and writes down, in a
// word of view dependencies, which view properties the drawable being drawn
// looked at; it extends the conveyor with a transform stage and a linetype
// stage for model geometry, a clipper that cuts infinite lines to the view,
// and an embranchment at the end; it computes the pen the device draws with
// (plot style colour, screening, grey scale, lineweight, fill) and keeps the
// stack of lineweight overrides.

#include <cstdint>
#include <vector>

#include "gi/WzGiViewport.h"
#include "gi/clip/WzGiOrthoClipper.h"
#include "gi/conveyor/WzGiConveyorEmbranchment.h"
#include "gi/linetype/WzGiLinetyper.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "graphics/gs/vectorizer/WzPsPlotStyleValues.h"

class WzGsViewImpl;
class WzGsBaseVectorizeDevice;

class WzGiBaseVectorizerImpl : public WzGiBaseVectorizer
{
public:
    // Bits of viewDependencies.
    enum ViewDependency : std::uint32_t
    {
        kDepViewportId = 0x1,
        kDepRegenType = 0x2,
        kDepRenderMode = 0x4,
        kDepMatrices = 0x8,
        kDepPerspective = 0x10,
        kDepCameraLocation = 0x800,
        kDepCameraTarget = 0x1000,
        kDepCameraUp = 0x2000,
        kDepViewDirection = 0x4000,
        kDepPixelDensity = 0x8000,
        kDepClipping = 0x10000,
        kDepFrozenLayer = 0x20000,
        kDepLinetypeScale = 0x40000,
        kDepModelMatrices = 0x200000,
        kDepInfiniteLine = 0x400000,
        kDepSectioned = 0x800000,
    };
    // Bits of the flag word shared with the view vectorizer.
    enum Flag : std::uint32_t
    {
        kFlagAbortChecked = 0x1,
        kFlagKeepFillType = 0x10,  // fill planes are not tested against the view
        kFlagLayerLinetype = 0x80,
        kFlagFillPlane = 0x100,
        kFlagNoLinetype = 0x200,
        kFlagPlotStyles = 0x2000,
        kFlagDeviceCacheValid = 0x40000,
        kFlagPaperScale = 0x1000000,
        kFlagViewportAppData = 0x2000000,
        kFlagOverrideScale = 0x4000000,
        kFlagOverrideStyles = 0x8000000,
    };
    // Bits of the linetype redirection's answer this class reads.
    enum LinetypeAnswer : std::uint32_t
    {
        kLtBySubEntity = 0x8000,
        kLtByLayer = 0x10000,
        kLtContinuous = 0x20000,
        kLtAlternateScale = 0x80000,
    };

    // WzError 255 when one of the conveyor node classes is not registered.
    WzGiBaseVectorizerImpl();
    ~WzGiBaseVectorizerImpl() override;

    // --- the view ------------------------------------------------------------------------------
    // Binds the vectorizer to a view (not counted) and forgets per-view state.
    virtual void bindView(WzGsViewImpl* pView);
    WzGsViewImpl* boundView() const noexcept { return m_pView; }
    WzGsBaseVectorizeDevice* boundDevice() const;
    // The view's world-to-device matrix times the modelling matrix, cached.
    virtual WzGeMatrix3d modelToDeviceMatrix();

    // --- the flag word and the dependencies ------------------------------------------------------
    std::uint32_t vectFlags() const noexcept { return m_flags; }
    void setVectFlags(std::uint32_t bits, bool on) noexcept { m_flags = on ? (m_flags | bits) : (m_flags & ~bits); }
    std::uint32_t viewDependencies() const noexcept { return m_viewDependencies; }
    void setViewDependencies(std::uint32_t deps) noexcept { m_viewDependencies = deps; }
    void addDependency(std::uint32_t bits) const noexcept { m_viewDependencies |= bits; }
    std::uint32_t plotStyleMode() const noexcept { return m_plotStyleMode; }
    std::uint32_t displayModeBits() const noexcept { return m_displayModeBits; }

    // --- viewport answers, with their dependencies -------------------------------------------
    WzGiViewport& viewport() const override;
    WzDbObjectId viewportObjectId() const override;
    bool isValidId(std::uint32_t viewportNumber) const override;
    bool isLayerVisible(WzDbObjectId layerId) const override;
    WzGiRegenType regenType() const override;
    // The bound view's deviation in world units (half a pixel); 0 unbound.
    double deviation(std::int32_t type, const WzGePoint3d& point) const override;
    // The view's render mode (dependency 0x4).
    std::int32_t viewRenderMode() const;
    // Copies of the modelling matrix and its inverse, no dependency.
    WzGeMatrix3d currentModelToWorld() const;
    WzGeMatrix3d currentWorldToModel() const;

    // --- per view --------------------------------------------------------------------------------
    void beginViewVectorization() override;
    void endViewVectorization() override;

    // --- traits and the pen ----------------------------------------------------------------------
    const WzGiSubEntityTraitsData& effectiveTraits() const override;
    void setFillType(std::int32_t fillType) override;
    void setFillPlane(const WzGeVector3d* pNormal) override;
    bool fillPlane(WzGeVector3d& normal) override;
    // The plot style of the current traits (looked up only when its key changes).
    const WzPsPlotStyleValues& currentPlotStyle();
    // The pen the device draws with.
    const WzPsPlotStyleValues& effectivePlotStyle();
    // An indexed colour as true colour: through the standard table (index 7
    // complemented) with useStandardTable, else the device palette; an index
    // past 255 or the palette gives index 7. Other methods come back as given.
    WzCmEntityColor resolveColor(const WzCmEntityColor& color, const WzGsBaseVectorizeDevice* pDevice,
                                 bool useStandardTable) const;
    // The 256 entries (red, green, blue in 0x00RRGGBB) of the pen palette.
    static std::uint32_t penPaletteColor(std::uint8_t index) noexcept;

    // --- lineweight overrides -----------------------------------------------------------------
    // Pushes the entry (the neutral one for null); the top inherits scale and
    // line style codes it lacks from the entries below.
    bool pushLineweightOverride(const WzGiLineweightOverrideEntry* pEntry);
    void popLineweightOverride();
    virtual void applyLineweightOverride(const WzGiLineweightOverrideEntry& entry);
    const WzGiLineweightOverrideEntry* lineweightOverride() const override;
    std::int32_t overrideLineweightPixels(std::int32_t lineweight) const;
    double overrideLineweightScale(double value, bool useScale) const;

    // --- conveyor --------------------------------------------------------------------------------
    const WzGsView* gsView() const override;
    void onTraitsModified() override;
    // Chooses the route of the next primitive (linetype stage or straight).
    void prepareOutput();
    WzGiConveyorEmbranchment& outputBranch() const noexcept { return *m_pOutputBranch; }
    WzGiLinetypeRedir& linetypeRedirection() const noexcept { return *m_pLinetypeRedir; }
    WzGiOrthoClipper& infiniteLineClipper() const noexcept { return *m_pInfiniteLineClipper; }
    // The inverse of the annotation scale of the view's viewport (1.0
    // without one); the conveyor context's scale query answers it.
    double annotationScaleFactor() const;
    double reservedScale21() const override { return annotationScaleFactor(); }
    // Runs after effective traits were (re)computed and before the next
    // primitive leaves: the view vectorizer switches its outputs here.
    virtual void onTraitsApplied() {}

    // --- geometry --------------------------------------------------------------------------------
    void pushModelTransform(const WzGeMatrix3d& xfm) override;
    void pushModelTransform(const WzGeVector3d& normal) override;
    void popModelTransform() override;
    WzGeMatrix3d getModelToWorldTransform() const override;
    WzGeMatrix3d getWorldToModelTransform() const override;
    void mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices, const WzGiEdgeData* pEdgeData,
              const WzGiFaceData* pFaceData, const WzGiVertexData* pVertexData) override;
    void shell(std::uint32_t numVertices, const WzGePoint3d* pVertices, std::uint32_t faceListSize,
               const std::int32_t* pFaceList, const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
               const WzGiVertexData* pVertexData) override;
    void xline(const WzGePoint3d& first, const WzGePoint3d& second) override;
    void ray(const WzGePoint3d& base, const WzGePoint3d& through) override;
    void setExtents(const WzGeExtents3d& extents) override;
    // While on, construction lines and rays draw nothing: clipped to the
    // view they would stretch extents measured for framing to the view's
    // own size.
    void setSkipInfiniteLines(bool on) noexcept { m_skipInfiniteLines = on; }
    bool skipsInfiniteLines() const noexcept { return m_skipInfiniteLines; }

protected:
    // The dependencies a matrix query sets.
    void matrixDependency() const;
    WzGsViewImpl* m_pView = nullptr;
    std::uint32_t m_flags = 0;
    std::uint32_t m_options2 = 0;
    std::uint32_t m_options3 = 0;

private:
    class ViewportImpl;
    void adjustEffectiveTraits(WzGiSubEntityTraitsData& effective) const;
    void applyPenColor(WzGiSubEntityTraitsData& effective) const;
    bool bypassesLinetypePath();
    void fitInfiniteLineClipper();
    void infiniteLine(const WzGePoint3d& first, const WzGePoint3d& second, bool isRay);

    mutable std::uint32_t m_viewDependencies = 0;
    std::uint32_t m_traitsModeBits = 0;
    WzGeVector3d m_fillPlaneNormal;
    std::uint32_t m_plotStyleMode = 0;
    WzPsPlotStyleValues m_currentPlotStyle;
    std::uint32_t m_displayModeBits = 3;
    WzGiOrthoClipperPtr m_pInfiniteLineClipper;
    WzGiConveyorEntryPoint m_infiniteLineEntry;
    WzGiLinetypeRedirPtr m_pLinetypeRedir;
    WzGiConveyorEmbranchmentPtr m_pOutputBranch;
    WzGiXformPtr m_pModelTransformNode;
    WzGiConveyorConnector m_auxiliaryInput;
    std::int32_t m_lastPlotStyleColorIndex = -1;
    WzDbObjectId m_lastPlotStyleNameId;
    WzPsPlotStyleValues m_outputPlotStyle;
    std::vector<WzGiLineweightOverrideEntry> m_lineweightOverrides;
    WzGeMatrix3d m_cachedModelToDevice;
    ViewportImpl* m_pViewport = nullptr;
    mutable bool m_traitsApplied = false;
    bool m_routeAuxiliary = false;
    bool m_skipInfiniteLines = false;
};
