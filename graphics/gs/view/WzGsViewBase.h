#pragma once
// The graphics system's view: one camera's picture of its drawables inside one
// rectangle of its device. It keeps the camera, the viewport, the matrices
// from world to device, the deviations, the frozen layers, the clip region, the
// culling volume, per-overlay records and the per-view settings the vectorizer
// reads. The vectorizing views derive from it and supply the passes. Public:
// the layout helpers and view protocol extensions above the graphics system
// place, measure and clip views through it.

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/base/WzGeExtents3d.h"
#include "geometry/base/WzGeMatrix3d.h"
#include "geometry/base/WzGePoint2d.h"
#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiClipBoundary.h"
#include "gi/WzGiDrawable.h"
#include "gi/WzGiPathNode.h"
#include "graphics/gs/WzGsFlags.h"
#include "gi/gsinterface/WzGsView.h"
#include "graphics/gs/culling/WzGsCullingVolume.h"
#include "graphics/gs/device/WzGsOverlayDataContainer.h"
#include "graphics/gs/properties/WzGsProperties.h"
#include "graphics/gs/view/WzGsTransientViewportDrawable.h"
#include "runtime/host/WzGsDevice.h"
#include "runtime/host/WzMutex.h"

class WzGiContext;
class WzGsNode;
class WzGsBaseModel;
class WzGsBaseModelLocalIds;
class WzGsBaseModule;
class WzGsBaseVectorizeDevice;
class WzGiVisualStyle;
class WzGsTransientViewportDrawable;

// An entry of a view's drawable list.
struct DrawableHolder
{
    WzDbObjectId drawableId;
    WzGiDrawablePtr transientDrawable;
    WzSmartPtr<WzGsBaseModel> model;
    WzGsNode* rootNode = nullptr;
    WzRxObjectPtr displayList;
    WzGeExtents3d extents;
    std::int32_t lineweight = 0;
};

class WzGsViewImpl : public WzGsView
{
    WZ_RX_DECLARE_MEMBERS(WzGsViewImpl)

    // One overlay's record: the cached world-to-device matrix and the extents
    // of what the overlay holds.
    struct GsViewOverlayData
    {
        enum : std::uint32_t
        {
            kMatrixValid = 0x1,
            kDepthRange = 0x2,  // the depth-range form of the projection, unused here
        };
        std::uint32_t flags = 0;
        WzGeMatrix3d worldToDevice;
        WzGeExtents3d extents;
    };

    WzGsViewImpl();
    ~WzGsViewImpl() override;
    WzGsViewImpl(const WzGsViewImpl&) = delete;
    WzGsViewImpl& operator=(const WzGsViewImpl&) = delete;

    // --- what the conveyor reads ---
    RenderMode renderMode() const override { return static_cast<RenderMode>(m_renderMode); }
    bool worldToDeviceMatrix(WzGeMatrix3d& xfm) const override;

    // --- device and context ---
    WzGsBaseVectorizeDevice* device() const noexcept { return m_pDevice; }
    virtual WzGiContext* userGiContext() const;
    // Stores the context when it differs and invalidates the view.
    virtual void setUserGiContext(WzGiContext* pContext);
    WzGsBaseModule* module() const noexcept { return m_pModule.get(); }
    void setModule(WzGsBaseModule* pModule);

    // --- viewport ---
    virtual void setViewport(const WzGsDCRectDouble& rect);
    virtual void setViewport(const WzGsDCRect& rect);
    virtual void setViewport(const WzGePoint2d& lowerLeft, const WzGePoint2d& upperRight);
    virtual void viewport(WzGsDCRectDouble& rect) const { rect = m_dcRect; }
    void viewport(WzGsDCRect& rect) const override;
    void viewport(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const override;
    void setDeviceFlip(bool flipX, bool flipY) noexcept;
    bool deviceFlipX() const noexcept { return m_deviceFlipX; }
    bool deviceFlipY() const noexcept { return m_deviceFlipY; }

    // --- clip region (device polygons) ---
    // WzError 5 for a negative count or counts whose sum differs from the points.
    virtual void setViewportClipRegion(std::int32_t numPolygons, const std::int32_t* pCounts,
                                       const WzGePoint2d* pPoints, std::size_t numPoints);
    virtual void setViewportClipRegion(std::int32_t numPolygons, const std::int32_t* pCounts,
                                       const WzGsDCPoint* pPoints, std::size_t numPoints);
    virtual void viewportClipRegion(std::vector<std::int32_t>& counts, std::vector<WzGePoint2d>& points) const;
    // Points rounded to the nearest integers, saturating at the 32-bit limits.
    virtual void viewportClipRegion(std::vector<std::int32_t>& counts, std::vector<WzGsDCPoint>& points) const;
    virtual bool pointInViewport(const WzGePoint2d& point) const;

    // --- clip boundary ---
    // A private copy of the record (its points shared) and of the abstract
    // boundary; the copy never draws its outline. Null releases the boundary.
    virtual void setViewportClipBoundary(const WzGiClipBoundary* pBoundary,
                                         const WzGiAbstractClipBoundary* pAbstract = nullptr);
    // The stored record (null when none) and, when asked, its abstract boundary.
    virtual const WzGiClipBoundary* viewportClipBoundary(const WzGiAbstractClipBoundary** ppAbstract = nullptr) const;

    // --- border ---
    void setViewportBorderProperties(std::uint32_t color, std::int32_t weight) override;
    virtual void viewportBorderProperties(std::uint32_t& color, std::int32_t& weight) const;
    void setViewportBorderVisibility(bool visible) override;
    virtual bool isViewportBorderVisible() const { return (m_flags & kGsViewBorderVisible) != 0; }

    // --- camera ---
    // projection 1 = perspective, other values parallel; degenerate or
    // non-finite input is ignored.
    virtual void setView(const WzGePoint3d& position, const WzGePoint3d& target, const WzGeVector3d& upVector,
                         double fieldWidth, double fieldHeight, int projection = 0);
    virtual WzGePoint3d position() const { return m_position; }
    virtual WzGePoint3d target() const { return m_target; }
    virtual WzGeVector3d upVector() const { return m_upVector; }
    virtual double lensLength() const { return m_lensLength; }
    virtual void setLensLength(double lensLength);
    virtual bool isPerspective() const { return (m_flags & kGsViewPerspective) != 0; }
    // The effective field (widened to the viewport's aspect).
    double fieldWidth() const override;
    double fieldHeight() const override;
    const WzGeVector3d& eyeVector() const noexcept { return m_eyeVector; }
    const WzGeVector3d& xVector() const noexcept { return m_xVector; }
    double focalDistance() const noexcept { return m_focalDistance; }
    double storedFieldWidth() const noexcept { return m_fieldWidth; }
    double storedFieldHeight() const noexcept { return m_fieldHeight; }

    // --- front and back clipping (eye-space z) ---
    virtual void setEnableFrontClip(bool enable);
    virtual bool isFrontClipped() const { return (m_flags & kGsViewFrontClip) != 0; }
    virtual void setFrontClip(double distance);
    virtual double frontClip() const { return m_frontClip; }
    virtual void setEnableBackClip(bool enable);
    virtual bool isBackClipped() const { return (m_flags & kGsViewBackClip) != 0; }
    virtual void setBackClip(double distance);
    virtual double backClip() const { return m_backClip; }

    // --- matrices ---
    WzGeMatrix3d viewingMatrix() const override { return worldToEye(); }
    virtual WzGeMatrix3d projectionMatrix() const { return projectionMatrix(0, 0xF); }
    virtual WzGeMatrix3d screenMatrix() const;
    WzGeMatrix3d worldToDeviceMatrix() const override { return worldToDeviceMatrix(0); }
    using WzGsView::worldToDeviceMatrix;
    // The eye system's unit axes: x along xVector, y the up direction seen
    // on the screen (perpendicular to the view direction).
    void eyeAxes(WzGeVector3d& xAxis, WzGeVector3d& yAxis) const;
    const WzGeMatrix3d& eyeToWorld() const;
    const WzGeMatrix3d& worldToEye() const;
    WzGeMatrix3d perspectiveMatrix() const;
    // Projection of an overlay with option bits 1 depth, 2 clip planes, 4
    // perspective, 8 orientation.
    WzGeMatrix3d projectionMatrix(std::uint32_t overlay, std::uint32_t options) const;
    WzGeMatrix3d worldToDeviceMatrix(std::uint32_t overlay) const;
    WzGeMatrix3d projectionScreenMatrix(std::uint32_t overlay) const;

    // --- render mode ---
    virtual void setMode(std::int32_t mode);
    virtual std::int32_t mode() const { return m_renderMode; }
    std::int32_t drawingMode() const noexcept { return m_drawingMode; }
    bool mode1Option() const { return (m_flags & kGsViewMode1Option) != 0; }
    virtual void setMode1Option(bool on);
    bool mode2Option() const { return (m_flags & kGsViewMode2Option) != 0; }
    virtual void setMode2Option(bool on);
    bool plainOption() const { return (m_flags & kGsViewPlainOption) != 0; }
    virtual void setPlainOption(bool on);

    // --- drawables (the vectorizing views complete the list's handling) ---
    virtual bool addDrawable(WzGiDrawable* pDrawable, WzGsModel* pModel);
    virtual bool eraseDrawable(WzGiDrawable* pDrawable);
    virtual void eraseAllDrawables();
    virtual WzGsModel* modelOf(WzGiDrawable* pDrawable) const;
    // The last entry of the drawable shown with the model (the transient
    // graphics keep one entry per model); false when there is none.
    bool eraseDrawableOfModel(WzGiDrawable* pDrawable, const WzGsModel* pModel);
    // Moves the last entry of the drawable with the model to stand directly
    // before the last entry of `pNext` with that model; the other entries
    // keep their order. False when either entry is missing.
    bool moveDrawableBefore(WzGiDrawable* pDrawable, WzGiDrawable* pNext, const WzGsModel* pModel);
    virtual void models(std::vector<WzGsBaseModel*>& out) const;
    virtual bool isValid() const;
    virtual void invalidateCachedGeometry();
    virtual void notifyModelsOfView(bool begin);
    virtual void clearInvalidMarks();
    virtual void applyFrozenLayerChanges();
    virtual const std::vector<WzDbObjectId>& changedFrozenLayers() const { return m_changedFrozenLayers; }
    std::uint32_t drawableCount() const noexcept { return m_drawableCount; }
    const std::vector<DrawableHolder>& drawables() const noexcept { return m_drawables; }
    // The holder's drawable (opened by id through the view's context when persistent).
    WzGiDrawablePtr drawableOf(const DrawableHolder& holder) const;
    // The node of a holder with a model: its cached root node, else the node
    // its drawable keeps for that model (cached for a persistent drawable).
    WzGsNode* rootNodeOf(DrawableHolder& holder) const;
    // The holder's cached container root loses this view's use of its slot.
    void releaseRootUse(const DrawableHolder& holder) const;
    void discardTransientNode(const DrawableHolder& holder);
    // While a pass walks the drawables, the nodes the view lets go are
    // discarded when the outermost pass ends: a drawable may erase itself
    // while its node draws it.
    void beginDrawablePass() noexcept { ++m_drawablePassDepth; }
    void endDrawablePass();
    // A node about to be deleted is no longer kept as a root node.
    void forgetRootNode(const WzGsNode* pNode);
    // The list as a pass of the view's vectorizer walks and updates it.
    std::vector<DrawableHolder>& drawablesForPass() noexcept { return m_drawables; }
    // Exchanges the frozen-layer list without invalidating anything (a pass
    // draws extents with no layer frozen and puts the list back).
    void swapFrozenLayers(std::vector<WzDbObjectId>& other) noexcept { m_frozenLayers.swap(other); }
    // Exchanges the lineweight table without invalidating anything (the
    // viewport border draws with a table of its own for a moment).
    void swapLineweightEnum(std::vector<std::uint8_t>& other) noexcept { m_lineweightEnum.swap(other); }
    // Exchanges the render mode (and its drawing code) without invalidating
    // anything: a model's own render mode holds while its drawables draw.
    void swapRenderMode(std::int32_t& mode) noexcept;
    // The drawing code of a render mode (3 hidden line, 4 shaded, 7 none, else 2).
    static std::int32_t drawingModeOf(std::int32_t mode) noexcept;

    // --- selection ---
    // Device points to doubles, with the selecting flag set around the
    // vectorizing view's selection.
    virtual void select(const WzGsDCPoint* pPoints, std::int32_t count, WzRxObject* pReactor, std::int32_t mode);
    virtual void selectByPoints(const WzGePoint2d* /*pPoints*/, std::int32_t /*count*/, WzRxObject* /*pReactor*/,
                                std::int32_t /*mode*/) {}

    // --- passes (supplied by the vectorizing views; nothing here) ---
    virtual void updateView() {}
    virtual void geometryPass() {}
    virtual void screenPass() {}
    virtual std::uint32_t vectorizerCount() const { return 1; }

    // --- invalidation ---
    virtual void invalidate(const WzGsDCRect& rect);
    virtual void invalidate();
    // The area of world extents drawn by a model's drawable with a lineweight.
    virtual void invalidate(const WzGeExtents3d& extents, const WzGsBaseModel* pModel, std::int32_t lineweight);
    // The device's invalid rectangles of an overlay clipped to the view.
    std::vector<WzGsDCRect> overlayInvalidRects(std::uint32_t overlay) const;

    // --- frame rate, visibility, frozen layers ---
    virtual void setFrameRate(double rate);
    virtual bool isFrameRateSet() const { return m_frameRateSet; }
    virtual double frameRate() const { return m_frameRate; }
    virtual void clearFrameRate() { m_frameRateSet = false; }
    void hide() override { m_flags |= kGsViewHidden; }
    void show() override { m_flags &= ~kGsViewHidden; }
    bool isVisible() const override { return (m_flags & kGsViewHidden) == 0; }
    virtual void freezeLayer(WzDbObjectId layerId);
    virtual void thawLayer(WzDbObjectId layerId);
    virtual void clearFrozenLayers();
    bool isLayerVisible(WzDbObjectId layerId) const;
    const std::vector<WzDbObjectId>& frozenLayers() const noexcept { return m_frozenLayers; }

    // --- navigation ---
    void dolly(double dx, double dy, double dz) override;
    virtual void dolly(const WzGeVector3d& v) { dolly(v.x, v.y, v.z); }
    virtual void roll(double angle);
    virtual void orbit(double angleX, double angleY);
    void zoom(double factor) override;
    virtual void pivot(double angleX, double angleY);
    virtual void zoomExtents(const WzGePoint3d& minPt, const WzGePoint3d& maxPt);
    virtual void zoomWindow(const WzGePoint2d& lowerLeft, const WzGePoint2d& upperRight);
    virtual bool pointInView(const WzGePoint3d& point) const;
    virtual bool extentsInView(const WzGePoint3d& minPt, const WzGePoint3d& maxPt) const;

    // --- lifecycle ---
    virtual WzSmartPtr<WzGsViewImpl> cloneView(bool copyParameters = true, bool copyDrawables = true);
    virtual void copyViewParameters(WzGsView* pTo) const;
    virtual void attachToDevice(WzGsBaseVectorizeDevice* pDevice, const ViewClientInfo* pInfo);
    // The device is going away: the view forgets it (its index goes with it).
    void detachFromDevice() noexcept { m_pDevice = nullptr; }
    // A copy of the client information with the view's local index.
    virtual ViewClientInfo clientInfo() const;
    const ViewClientInfo& storedClientInfo() const noexcept { return m_clientInfo; }
    std::uint32_t localIndex() const noexcept { return m_localIndex; }
    virtual bool isSameViewportAs(const WzGsViewImpl* pOther) const;
    virtual bool modelsValid() const;

    // --- scales, options, background, visual style ---
    virtual void setPaperScaleRatio(double ratio);
    virtual double paperScaleRatio() const { return m_paperScaleRatio; }
    virtual void setSecondaryScale(double scale);
    double secondaryScale() const override { return m_secondaryScale; }
    virtual void setThreeStateOption(std::int32_t value);
    std::int32_t threeStateOption() const;
    virtual void setViewOption(bool on, std::uint32_t value);
    bool viewOptionOn() const { return (m_flags & kGsViewOptionOn) != 0; }
    std::uint32_t viewOption() const noexcept { return m_viewOption; }
    virtual void setBackground(WzDbObjectId id);
    virtual WzDbObjectId background() const { return m_background; }
    virtual void setVisualStyle(WzDbObjectId id);
    virtual WzDbObjectId visualStyle() const { return m_visualStyle; }
    // A visual style given as data, kept in the view's transient drawable.
    virtual void setVisualStyle(const WzGiVisualStyle& style);
    virtual bool visualStyleData(WzGiVisualStyle& style) const;
    WzGsTransientViewportDrawable* transientDrawable() const noexcept { return m_transientDrawable.get(); }
    // Makes the properties object on first use (WzError 255 while its class is
    // not registered) and refreshes it from the view's database viewport, or
    // else from its transient drawable when the view has a background or a
    // visual style of its own; true when the object exists.
    bool updateProperties(std::uint32_t selection);
    WzGsPropertiesPtr propertiesObjectRef() const;
    // The properties object's holder of one kind (null without the object).
    WzGsPropertiesPtr propertiesPart(std::uint32_t kind) const;
    // What the viewport object's extension for application values answers
    // for it; null without a viewport object the context opens, while that
    // extension class is not registered or when the object's classes carry none.
    WzRxObjectPtr viewportObjectExtensionValue() const;
    // The context's application-data answer for the view's viewport object.
    bool viewportHasAppData() const;

    // --- lineweights ---
    virtual void setLineweightToDcScale(double scale);
    virtual double lineweightToDcScale() const { return m_lineweightToDcScale; }
    virtual void setLineweightEnum(std::int32_t count, const std::uint8_t* pWidths);
    const std::vector<std::uint8_t>& lineweightEnum() const noexcept { return m_lineweightEnum; }
    // Pixel width of a lineweight; WzError_InvalidIndex past the table.
    std::int32_t lineweightPixels(std::int32_t lineweight) const;
    double scaledLineweight(double value) const { return value * m_lineweightToDcScale * 100.0; }

    // --- overlays ---
    std::uint32_t overlayMask() const noexcept { return m_overlays.allocatedMask(); }
    bool useOverlay(std::uint32_t overlay) { return m_overlays.useOverlay(overlay); }
    bool releaseOverlay(std::uint32_t overlay) { return m_overlays.releaseOverlay(overlay); }
    void markOverlaysStale() const;
    // overlay up to 12 names one overlay, a larger value is a mask.
    void setOverlayExtents(std::uint32_t overlay, const WzGeExtents3d& extents, bool add);
    WzGeExtents3d overlayExtents(std::uint32_t overlay) const;
    virtual bool overlayDepthRange(double& maxZ, double& minZ) const { return overlayDepthRange(maxZ, minZ, 0); }
    virtual bool overlayDepthRange(double& maxZ, double& minZ, std::uint32_t overlay) const;
    virtual bool sceneDepthRange(double* /*pNear*/, double* /*pFar*/) const { return false; }
    virtual std::int32_t extraPixelMargin() const { return 0; }

    // --- geometry of the view on the device ---
    void screenRect(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const;
    void screenRectInt(WzGsDCRect& rect) const;
    void screenRectRounded(WzGsDCPoint& lowerLeft, WzGsDCPoint& upperRight) const;
    bool isViewportOnDevice() const;
    void eyeFieldCorners(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const;
    // Pixels per world unit along x and y at a point.
    virtual void pixelsPerUnit(const WzGePoint3d& point, double result[2], bool usePerspective = true) const;
    double subPixelLength() const;
    bool toPerspective(WzGePoint3d& eyePoint) const;
    bool fromPerspective(WzGePoint3d& point) const;
    // 0, 90, 180 or 270 degrees.
    std::int32_t deviceOrientation() const;
    double viewportAspect() const;
    double effectiveFieldWidth() const;
    double effectiveFieldHeight() const;
    double focalLength() const;

    // --- deviations ---
    // flag 0 the first deviation type, other values the others.
    double deviationAt(std::int32_t flag, const WzGePoint3d& point) const;
    void updateDeviations();
    virtual double deviation(std::int32_t type, const WzGePoint3d& point, bool recompute) const;

    // --- culling volume ---
    virtual void updateCullingVolume();
    virtual bool hasCullingVolume() const { return static_cast<bool>(m_cullingVolume); }
    virtual bool cullingVolumeIntersects(const WzGeExtents3d& box) const;
    virtual std::int32_t cullingVolumeClassify(const WzGeExtents3d& box) const;
    virtual void transformCullingVolume(const WzGeMatrix3d& m);
    WzGsCullingVolumePtr cullingVolumeRef() const { return m_cullingVolume; }

    // --- model slots ---
    // The view's slot in the model (its local index without a model), cached
    // for the last model asked.
    std::uint32_t viewportIndexFor(const WzGsBaseModel* pModel) const;
    // How often viewportIndexFor answered from its one-entry cache.
    std::uint64_t modelIndexCacheHits() const noexcept { return m_modelIdCache.hits; }
    std::uint64_t modelIndexCacheMisses() const noexcept { return m_modelIdCache.misses; }
    std::uint32_t modelViewSlot(const WzGsBaseModel* pModel) const;
    // Called by a model's id table that gave this view an id.
    void registerLocalIds(WzGsBaseModelLocalIds* pTable);
    void onModelAttached(const WzGsBaseModel* pModel);
    void onModelDetached(const WzGsBaseModel* pModel);
    // A drawable of the view changed (the path names it and, when it lies
    // inside another drawable, that parent): the area its node covers is
    // invalidated, unless the whole view is.
    void invalidateDrawableArea(const WzGiPathNode& path);

    // --- members read by the vectorizer and the node cache ---
    std::uint32_t flags() const noexcept { return m_flags; }
    void setFlags(std::uint32_t flags) noexcept { m_flags = flags; }
    double linetypeScaleFactor() const noexcept { return m_linetypeScaleFactor; }
    void setLinetypeScaleFactor(double f) noexcept { m_linetypeScaleFactor = f; }
    double alternateLinetypeScaleFactor() const noexcept { return m_alternateLinetypeScaleFactor; }
    void setAlternateLinetypeScaleFactor(double f) noexcept { m_alternateLinetypeScaleFactor = f; }
    std::uint32_t isolines() const noexcept { return m_isolines; }
    void setIsolines(std::uint32_t n) noexcept { m_isolines = n; }
    std::uint64_t bindingKey() const noexcept { return m_bindingKey; }
    void setBindingKey(std::uint64_t key) noexcept { m_bindingKey = key; }
    WzGsViewImpl* rootView() const noexcept { return m_pRootView; }
    void setRootView(WzGsViewImpl* pView) noexcept { m_pRootView = pView; }
    // Deviations kept snapped for every point (off by default).
    bool snappedDeviations() const noexcept { return m_snappedDeviations; }
    void setSnappedDeviations(bool on) noexcept { m_snappedDeviations = on; }

protected:
    // Clears the matrix caches, rebuilds the culling volume and invalidates.
    void onCameraChanged();

private:
    static constexpr std::size_t kNoEntry = static_cast<std::size_t>(-1);
    // The last entry showing the drawable (with the model when byModel), or kNoEntry.
    std::size_t lastEntryOf(const WzGiDrawable* pDrawable, const WzGsModel* pModel, bool byModel) const;
    void eraseEntry(std::size_t n, bool persistent);
    void invalidateDeviceRect(const WzGsDCRect& rect);
    void clipRegionDoubles(const std::vector<std::int32_t>& counts, std::vector<WzGePoint2d>&& points);
    WzGeMatrix3d orientationMatrix() const;
    void effectiveField(double& width, double& height) const;
    void finishNavigation();
    void turnCamera(double angleX, double angleY, bool keepTarget);
    void zoomToField(const WzGeVector3d& shift, double width, double height);

    WzSmartPtr<WzGsBaseModule> m_pModule;
    std::vector<WzDbObjectId> m_appliedFrozenLayers;
    std::vector<WzDbObjectId> m_changedFrozenLayers;
    mutable std::uint32_t m_flags = kGsViewDefaultFlags;
    std::uint32_t m_borderColor = 0;
    std::int32_t m_borderWeight = 0;
    double m_frontClip = 1.0;
    double m_backClip = 0.0;
    bool m_deviceFlipX = false;
    bool m_deviceFlipY = true;
    WzGsDCRectDouble m_dcRect{{0.0, 0.0}, {1.0, 1.0}};
    WzGePoint2d m_vpLowerLeft{0.0, 0.0};
    WzGePoint2d m_vpUpperRight{1.0, 1.0};
    double m_fieldWidth = 1.0;
    double m_fieldHeight = 1.0;
    double m_lensLength = 50.0;
    double m_focalDistance = 1.0;
    WzGePoint3d m_position{0.0, 0.0, 1.0};
    WzGePoint3d m_target{0.0, 0.0, 0.0};
    WzGeVector3d m_upVector{0.0, 1.0, 0.0};
    WzGeVector3d m_eyeVector{0.0, 0.0, 1.0};
    WzGeVector3d m_xVector{1.0, 0.0, 0.0};
    mutable WzGeMatrix3d m_eyeToWorldCache;
    mutable WzGeMatrix3d m_worldToEyeCache;
    std::vector<std::int32_t> m_clipCounts;
    std::vector<WzGePoint2d> m_clipPoints;
    double m_paperScaleRatio = 1.0;
    double m_secondaryScale = 1.0;
    double m_lineweightToDcScale = 1.0;
    std::vector<std::uint8_t> m_lineweightEnum;
    WzGsCullingVolumePtr m_cullingVolume;
    struct StoredClipBoundary
    {
        WzGiClipBoundary record;
        std::unique_ptr<WzGiAbstractClipBoundary> abstractBoundary;
    };
    std::shared_ptr<const StoredClipBoundary> m_clipBoundary;
    double m_deviations[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    std::uint32_t m_drawableCount = 0;
    mutable WzMutex m_lock;
    WzGsPropertiesPtr m_propertiesObject;
    WzDbObjectId m_background;
    WzDbObjectId m_visualStyle;
    WzSmartPtr<WzGsTransientViewportDrawable> m_transientDrawable;
    std::uint32_t m_viewOption = 1;
    mutable WzGsOverlayDataContainer<GsViewOverlayData> m_overlays;
    WzGsBaseVectorizeDevice* m_pDevice = nullptr;
    ViewClientInfo m_clientInfo;
    std::uint32_t m_localIndex = 0;
    struct ModelIdCache
    {
        mutable const WzGsBaseModel* model = nullptr;
        mutable std::uint32_t slot = 0;
        // Answers from the cached entry and from the model, for measurement.
        mutable std::uint64_t hits = 0;
        mutable std::uint64_t misses = 0;
        std::vector<WzSmartPtr<WzGsBaseModelLocalIds>> tables;
    } m_modelIdCache;
    std::int32_t m_drawingMode = 2;
    WzRxObjectPtr m_spareObject;
    std::int32_t m_renderMode = 0;
    std::vector<DrawableHolder> m_drawables;
    std::uint32_t m_drawablePassDepth = 0;
    std::vector<std::pair<WzSmartPtr<WzGsBaseModel>, WzGsNode*>> m_pendingNodeDiscards;
    std::vector<WzDbObjectId> m_frozenLayers;
    bool m_frameRateSet = false;
    double m_frameRate = 1.0;
    WzSmartPtr<WzGiContext> m_userContext;
    double m_linetypeScaleFactor = 1.0;
    double m_alternateLinetypeScaleFactor = 1.0;
    std::uint32_t m_isolines = 4;
    std::uint64_t m_bindingKey = 0;
    WzGsViewImpl* m_pRootView = nullptr;
    bool m_snappedDeviations = false;
};

using WzGsViewImplPtr = WzSmartPtr<WzGsViewImpl>;
