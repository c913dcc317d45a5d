/*
 * Turns drawable geometry and traits into output for one bound view, and notes in
 * m_viewDependencies which view properties that output relied on. Plain geometry goes straight
 * through the base vectorizer; when a linetype applies, it is routed through the auxiliary input,
 * the model transform node and the linetype node into the eye input of the model-to-view
 * processor. Infinite lines reach the same linetype node through their own clipper. bindView
 * stores the view, beginViewVectorization then loads its matrices, tolerances and flags, and
 * endViewVectorization releases the linetype cache. In between, effectiveTraits resolves linetype
 * and pen colour on demand, and prepareOutput picks the route from the result.
 */
#include "graphics/gs/vectorizer/WzGiBaseVectorizerImpl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "database/dbcontext/WzDbBaseProtocolExtensions.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Draw flags that keep a mesh or shell from depending on the render mode.
constexpr std::uint32_t kShellModeIndependent = 0x10 | 0x8000 | 0x100000 | 0x800000;
// Draw flag 0x2: the drawable asks for matrices on its own behalf.
constexpr std::uint32_t kDrawFlagOwnMatrices = 0x2;
// Effective traits flag switching the section clipping of the model-to-view node.
constexpr std::uint32_t kDrawFlagSectioned = 0x200;
}  // namespace

// The record that style lookups start from, so a field the context does not fill keeps its
// default. It is built on first use and shared, so callers copy it before changing anything.
const WzPsPlotStyleValues& WzPsPlotStyleValues::defaultRecord() noexcept
{
    static const WzPsPlotStyleValues s_default = [] {
        WzPsPlotStyleValues v;
        // Without this bit effectivePlotStyle would resolve indexed colours through the standard
        // table instead of the device palette.
        v.color_policy = kPolicyPalette;
        return v;
    }();
    return s_default;
}

// The viewport a drawable receives: every answer comes from the bound view
// and is noted in the vectorizer's view dependencies.
class WzGiBaseVectorizerImpl::ViewportImpl : public WzGiViewport
{
public:
    explicit ViewportImpl(const WzGiBaseVectorizerImpl& owner) : m_o(owner) {}
    // Reference counting is inert: the vectorizer owns this object and deletes it in its
    // destructor, so a pointer to it must not outlive the vectorizer.
    void addReference() override {}
    void releaseReference() override {}
    std::uint32_t referenceCount() const override { return 1; }

    WzGeMatrix3d modelToEyeTransform() const override
    {
        // Model-to-eye also contains the model transform, so the dependency goes through
        // matrixDependency, which may add the model matrices to those of the view.
        m_o.matrixDependency();
        return m_o.modelToViewProc().modelToEyeTransform();
    }
    WzGeMatrix3d eyeToModelTransform() const override
    {
        m_o.matrixDependency();
        return m_o.modelToViewProc().eyeToModelTransform();
    }
    WzGeMatrix3d worldToEyeTransform() const override
    {
        // The world and eye pair does not involve the model transform, so only the view matrices
        // are noted.
        m_o.addDependency(kDepMatrices);
        return m_o.modelToViewProc().worldToEyeTransform();
    }
    WzGeMatrix3d eyeToWorldTransform() const override
    {
        m_o.addDependency(kDepMatrices);
        return m_o.modelToViewProc().eyeToWorldTransform();
    }
    bool isPerspectiveView() const override { return view() && view()->isPerspective(); }
    bool applyPerspective(WzGePoint3d& point) const override
    {
        // Without a perspective view the point is left untouched and nothing is noted, because the
        // answer then used no perspective parameter.
        if (!view() || !view()->isPerspective()) return false;
        m_o.addDependency(kDepPerspective);
        return view()->toPerspective(point);
    }
    bool removePerspective(WzGePoint3d& point) const override
    {
        if (!view() || !view()->isPerspective()) return false;
        m_o.addDependency(kDepPerspective);
        return view()->fromPerspective(point);
    }
    void pixelsPerUnit(const WzGePoint3d& point, WzGePoint2d& pixels, bool usePerspective) const override
    {
        m_o.addDependency(kDepPixelDensity);
        if (!view())
        {
            // Zero stands for no known density; a caller that divides by it has to test first.
            pixels = WzGePoint2d(0.0, 0.0);
            return;
        }
        // In perspective the pixel size of a unit changes with the depth of the point, so the
        // result also hangs on the camera matrices and the perspective.
        if (view()->isPerspective()) m_o.addDependency(kDepMatrices | kDepPerspective);
        double r[2];
        view()->pixelsPerUnit(point, r, usePerspective);
        pixels = WzGePoint2d(r[0], r[1]);
    }
    WzGePoint3d cameraPosition() const override
    {
        m_o.addDependency(kDepCameraLocation);
        // The fallbacks without a view fit together: camera at (0,0,1), target at the origin and Y
        // up give the same direction (0,0,1) that viewDirection returns.
        return view() ? view()->position() : WzGePoint3d(0.0, 0.0, 1.0);
    }
    WzGePoint3d cameraTarget() const override
    {
        m_o.addDependency(kDepCameraTarget);
        return view() ? view()->target() : WzGePoint3d(0.0, 0.0, 0.0);
    }
    WzGeVector3d cameraUpVector() const override
    {
        m_o.addDependency(kDepCameraUp);
        return view() ? view()->upVector() : WzGeVector3d(0.0, 1.0, 0.0);
    }
    WzGeVector3d viewDirection() const override
    {
        m_o.addDependency(kDepViewDirection);
        if (!view()) return WzGeVector3d(0.0, 0.0, 1.0);
        // A unit vector: drawables compare it with their normals and take dot products with it.
        const WzGeVector3d d = view()->position() - view()->target();
        // The direction runs from the target to the camera: a camera at (0,0,5) over a target at
        // the origin gives (0,0,1). Coinciding points have no direction and take the default,
        // since a zero vector cannot be normalized.
        return d.isZeroLength() ? WzGeVector3d(0.0, 0.0, 1.0) : d.normal();
    }
    std::int32_t viewportNumber() const override
    {
        return view() ? view()->storedClientInfo().viewportIndex : -1;
    }
    std::uint16_t clientViewNumber() const override
    {
        return view() ? static_cast<std::uint16_t>(view()->storedClientInfo().windowIndex) : 0xFFFF;
    }
    void viewCorners(WzGePoint2d& lowerLeft, WzGePoint2d& upperRight) const override
    {
        m_o.addDependency(kDepPixelDensity);
        if (view())
            view()->eyeFieldCorners(lowerLeft, upperRight);
        else
            WzGiDummyViewport::instance()->viewCorners(lowerLeft, upperRight);
    }
    bool clippingPlanes(bool& frontOn, bool& backOn, double& front, double& back) const override
    {
        m_o.addDependency(kDepClipping);
        if (!view())
        {
            // front and back are not written on this path, so the caller may read them only after
            // checking the flags.
            frontOn = backOn = false;
            return false;
        }
        // With a view both distances are filled in even when their clipping is off; the return
        // value tells whether at least one plane is active.
        frontOn = view()->isFrontClipped();
        backOn = view()->isBackClipped();
        front = view()->frontClip();
        back = view()->backClip();
        return frontOn || backOn;
    }
    double linetypeScaleFactor() const override { return view() ? view()->linetypeScaleFactor() : 1.0; }
    double linetypeGenerationLength() const override
    {
        m_o.addDependency(kDepPixelDensity);
        return view() ? view()->subPixelLength() : 0.0;
    }
    // Asked through the vectorizer and not the view, so that the answer also updates the
    // frozen-layer dependency.
    bool isLayerShown(WzDbObjectId layerId) const override { return m_o.isLayerVisible(layerId); }

private:
    const WzGsViewImpl* view() const noexcept { return m_o.m_pView; }
    const WzGiBaseVectorizerImpl& m_o;
};

// --- construction ---------------------------------------------------------------------------

WzGiBaseVectorizerImpl::WzGiBaseVectorizerImpl()
{
    // Made first, wired afterwards: a missing class leaves nothing connected.
    m_pModelTransformNode = wzGiCreateByClass<WzGiXform>();
    m_pInfiniteLineClipper = wzGiCreateByClass<WzGiOrthoClipper>();
    m_pLinetypeRedir = wzGiCreateByClass<WzGiLinetypeRedir>();
    m_pOutputBranch = wzGiCreateByClass<WzGiConveyorEmbranchment>();
    // Allocated after the nodes, so a failure in creating one of them cannot leak it: a
    // constructor that throws never runs its own destructor.
    m_pViewport = new ViewportImpl(*this);
    m_flags &= ~kFlagAbortChecked;

    m_pModelTransformNode->input().addSource(m_auxiliaryInput);
    // Infinite lines arrive already in eye coordinates, so they enter at the clipper and join the
    // auxiliary route only at the linetype node, past the model transform.
    m_pInfiniteLineClipper->input().addSource(m_infiniteLineEntry);
    m_pLinetypeRedir->input().addSource(m_pModelTransformNode->output());
    m_pLinetypeRedir->input().addSource(m_pInfiniteLineClipper->output());
    modelToViewProc().eyeInput().addSource(m_pLinetypeRedir->output());
    m_pOutputBranch->input().addSource(WzGiBaseVectorizer::output());
}

WzGiBaseVectorizerImpl::~WzGiBaseVectorizerImpl()
{
    // Taken down from the end: every connection is undone before its nodes go.
    m_pOutputBranch->input().removeSource(WzGiBaseVectorizer::output());
    modelToViewProc().eyeInput().removeSource(m_pLinetypeRedir->output());
    m_pLinetypeRedir->input().removeSource(m_pInfiniteLineClipper->output());
    m_pLinetypeRedir->input().removeSource(m_pModelTransformNode->output());
    m_pInfiniteLineClipper->input().removeSource(m_infiniteLineEntry);
    m_pModelTransformNode->input().removeSource(m_auxiliaryInput);
    // The nodes hold this object as their draw context; clearing it keeps a node that is still
    // referenced elsewhere from pointing at a destroyed vectorizer.
    m_pLinetypeRedir->setDrawContext(nullptr);
    m_pOutputBranch->setDrawContext(nullptr);
    m_pInfiniteLineClipper->setDrawContext(nullptr);
    m_pModelTransformNode->setDrawContext(nullptr);
    // The route may still point at m_auxiliaryInput, a member that is destroyed before the base
    // class part, so it is cleared while both exist.
    setWorldRoute(nullptr);
    delete m_pViewport;
}

// --- the view ----------------------------------------------------------------------------------

void WzGiBaseVectorizerImpl::bindView(WzGsViewImpl* pView)
{
    // Binding only stores the view and resets state; matrices, tolerances and device flags are
    // read in beginViewVectorization, which has to run before drawing. Null is accepted, and the
    // queries then answer with fixed defaults.
    m_pView = pView;
    // The cached model-to-device matrix was built from the previous view.
    m_flags &= ~(kFlagAbortChecked | kFlagDeviceCacheValid);
    // A vectorizer bound to a view has a viewport to offer: drawables that need one get their viewport draw.
    setDrawingFlags(drawingFlags() & ~kWorldDrawOnly);
    m_viewDependencies = 0;
    m_plotStyleMode = 0;
    m_lastPlotStyleNameId = WzDbObjectId();
    // Looked-up indexes lie between 0 and 65535, so -1 matches none of them and the first indexed
    // colour is looked up.
    m_lastPlotStyleColorIndex = -1;
}

WzGsBaseVectorizeDevice* WzGiBaseVectorizerImpl::boundDevice() const
{
    return m_pView ? m_pView->device() : nullptr;
}

WzGeMatrix3d WzGiBaseVectorizerImpl::modelToDeviceMatrix()
{
    // The product is computed on first demand and kept. It is valid only while both factors stay
    // the same, so binding a view, starting a pass and pushing or popping a model transform each
    // clear the flag.
    if (!(m_flags & kFlagDeviceCacheValid))
    {
        const WzGeMatrix3d w2d = m_pView ? m_pView->worldToDeviceMatrix() : WzGeMatrix3d();
        // Applied from right to left: model to world first, then world to device. Without a view
        // the second factor is the identity.
        m_cachedModelToDevice = w2d * modelToViewProc().modelToWorldTransform();
        m_flags |= kFlagDeviceCacheValid;
    }
    return m_cachedModelToDevice;
}

void WzGiBaseVectorizerImpl::matrixDependency() const
{
    m_viewDependencies |= kDepMatrices;
    // A drawable that asks for matrices on its own behalf is not tied to the current model
    // transform, so only the view part is recorded for it.
    if (!(m_traits.m_drawFlags & kDrawFlagOwnMatrices)) m_viewDependencies |= kDepModelMatrices;
}

WzGiViewport& WzGiBaseVectorizerImpl::viewport() const
{
    return *m_pViewport;
}

WzDbObjectId WzGiBaseVectorizerImpl::viewportObjectId() const
{
    m_viewDependencies |= kDepViewportId;
    return m_pView ? m_pView->storedClientInfo().viewportObject : WzDbObjectId();
}

bool WzGiBaseVectorizerImpl::isValidId(std::uint32_t viewportNumber) const
{
    const WzGsBaseVectorizeDevice* pDevice = boundDevice();
    // The number is checked against the bound device, so without a view or a device no number is
    // valid.
    return pDevice && const_cast<WzGsBaseVectorizeDevice*>(pDevice)->viewIds().isValid(viewportNumber);
}

bool WzGiBaseVectorizerImpl::isLayerVisible(WzDbObjectId layerId) const
{
    // Without a view every layer counts as visible. The dependency bit follows the latest answer:
    // a hidden layer sets it, a visible one clears it.
    const bool visible = !m_pView || m_pView->isLayerVisible(layerId);
    if (visible)
        m_viewDependencies &= ~kDepFrozenLayer;
    else
        m_viewDependencies |= kDepFrozenLayer;
    return visible;
}

WzGiRegenType WzGiBaseVectorizerImpl::regenType() const
{
    m_viewDependencies |= kDepRegenType;
    return m_pView ? static_cast<WzGiRegenType>(m_pView->drawingMode()) : kWzGiStandardDisplay;
}

double WzGiBaseVectorizerImpl::deviation(std::int32_t type, const WzGePoint3d& point) const
{
    m_viewDependencies |= kDepPixelDensity;
    if (!m_pView) return 0.0;
    // Worked out at the point: the view keeps its own only once it is drawn.
    const double value = m_pView->deviation(type, point, true);
    // NaN, infinity, zero and negative values all become 0.0, so callers receive either a positive
    // finite tolerance or 0.0.
    return std::isfinite(value) && value > 0.0 ? value : 0.0;
}

std::int32_t WzGiBaseVectorizerImpl::viewRenderMode() const
{
    m_viewDependencies |= kDepRenderMode;
    return m_pView ? m_pView->mode() : 0;
}

WzGeMatrix3d WzGiBaseVectorizerImpl::currentModelToWorld() const
{
    return modelToViewProc().modelToWorldTransform();
}

WzGeMatrix3d WzGiBaseVectorizerImpl::currentWorldToModel() const
{
    return modelToViewProc().worldToModelTransform();
}

// --- per view ----------------------------------------------------------------------------------

void WzGiBaseVectorizerImpl::beginViewVectorization()
{
    // The context goes in before the base class starts its pass and before the plot style mode is
    // read from m_pContext further down.
    if (m_pView) setContext(m_pView->userGiContext());
    // The plot styles may have changed since the last pass (another table,
    // another context): each pass looks them up afresh.
    m_lastPlotStyleNameId = WzDbObjectId();
    m_lastPlotStyleColorIndex = -1;
    WzGiBaseVectorizer::beginViewVectorization();
    WzGiModelToViewProc& m2v = modelToViewProc();
    if (m_pView)
    {
        WzGeVector3d xAxis, yAxis;
        m_pView->eyeAxes(xAxis, yAxis);
        // The cross product makes the system right-handed: X (1,0,0) and Y (0,1,0) give Z (0,0,1).
        const WzGeVector3d zAxis = xAxis.crossProduct(yAxis);
        // The origin of eye space is the target, not the camera, which is why
        // fitInfiniteLineClipper shifts the clip distances by the camera distance.
        m2v.setEyeCoordinateSystem(m_pView->target(), xAxis, yAxis, zAxis);
        // Primitives leave in device coordinates.
        setEyeToOutputTransform(m_pView->worldToDeviceMatrix() * m_pView->eyeToWorld());
    }
    // Has to follow the eye system setup above, because the node keeps the matrix it is handed and
    // would otherwise carry the previous view's.
    m_pModelTransformNode->setTransform(m2v.modelToEyeTransform());
    m_pModelTransformNode->setDrawContext(this);
    m_pInfiniteLineClipper->setDrawContext(this);
    m_flags &= ~kFlagDeviceCacheValid;
    m_pLinetypeRedir->setDrawContext(this);
    // Each linetype record is read once per pass rather than once per
    // entity; the records are read afresh on the next pass, so a changed
    // record shows then.
    m_pLinetypeRedir->disableCache();
    m_pLinetypeRedir->enableCache();
    // The pass starts as continuous, with the flag and the linetype node in agreement;
    // adjustEffectiveTraits changes both once an entity brings a real linetype.
    m_flags |= kFlagNoLinetype;
    m_pLinetypeRedir->setLinetype(WzDbObjectId(), 0.0, 0.0);

    if (m_pView && m_pView->snappedDeviations())
    {
        m_pView->updateDeviations();
        // With this object as the source, the tolerance is asked for at each point through
        // deviation(), here after the view has refreshed its own values.
        m2v.setDeviationSource(this);
    }
    else if (m_pView && m_pView->isPerspective())
        m2v.setDeviationSource(this);
    else
    {
        // A parallel view has the same tolerance everywhere, so one value for each type from 0 to
        // 4, taken at the origin, serves the whole pass. In perspective it varies with depth,
        // hence the per-point source above.
        WzArray<double> values;
        for (std::int32_t k = 0; k < 5; ++k)
            values.append(m_pView ? m_pView->deviationAt(k, WzGePoint3d::kOrigin) : 0.0);
        m2v.setDeviationValues(values);
    }
    // Taken once the branches above have settled the source or the values, so the linetype node,
    // the clipper and the output branch use the same tolerance as the processor.
    m_pLinetypeRedir->setDeviation(&m2v.deviation());
    m_pInfiniteLineClipper->setDeviationSource(&m2v.deviation());

    m_plotStyleMode = m_pContext->plotStyleMode();
    m_pOutputBranch->setDrawContext(this);
    m_pOutputBranch->setDeviationSource(&m2v.deviation());

    setTraitsChanged(0x30, true);
    const WzGsBaseVectorizeDevice* pDevice = boundDevice();
    const std::uint32_t deviceFlags = pDevice ? pDevice->flags() : 0u;
    if (deviceFlags & kGsDeviceRedrawsMarkers) setTraitsChanged(0x140, true);
    // Device settings are copied into the vectorizer's flags once per pass, so a change on the
    // device shows only when the next pass begins.
    setVectFlags(kFlagPaperScale, (deviceFlags & kGsDevicePaperScale) != 0);
    setVectFlags(kFlagViewportAppData, (deviceFlags & kGsDeviceViewportAppData) != 0);
    setVectFlags(kFlagPlotStyles, m_plotStyleMode != 0);

    const std::int32_t mode = m_pView ? m_pView->mode() : 0;
    // Mode 0 gives 1, mode 1 gives 0 and modes from 2 up give 2; the view's display flag adds 4,
    // so mode 3 with that flag gives 6.
    m_displayModeBits = (mode == 0 ? 1u : 0u) | (mode >= 2 ? 2u : 0u) |
                        (m_pView && (m_pView->flags() & kGsViewDisplayMode4) ? 4u : 0u);
    m_traitsModeBits = 0;
    // The remembered route and the actual one are reset together. prepareOutput switches only when
    // they differ from what is needed, so a mismatch would send geometry down the wrong path.
    m_routeAuxiliary = false;
    setWorldRoute(nullptr);
}

void WzGiBaseVectorizerImpl::endViewVectorization()
{
    WzGiBaseVectorizer::endViewVectorization();
    m_pLinetypeRedir->disableCache();
    m_pLinetypeRedir->setDrawContext(nullptr);
    // Only the bit taken from the view's display flag is dropped; the two mode bits stay until the
    // next pass overwrites them.
    m_displayModeBits &= ~4u;
}

// --- traits -------------------------------------------------------------------------------------

const WzGiSubEntityTraitsData& WzGiBaseVectorizerImpl::effectiveTraits() const
{
    // With no change pending the cached traits are returned. Otherwise the base class has to
    // rebuild m_effective first, because the two steps after it edit the record in place; running
    // them twice on the same record would apply the linetype scale twice.
    if (!(m_changed & kWzGiAllChanged)) return m_effective;
    WzGiBaseVectorizer::effectiveTraits();
    adjustEffectiveTraits(m_effective);
    applyPenColor(m_effective);
    // Remembers that the traits were recomputed, even by a mere query, until onTraitsModified
    // passes the news on.
    m_traitsApplied = true;
    return m_effective;
}

void WzGiBaseVectorizerImpl::adjustEffectiveTraits(WzGiSubEntityTraitsData& e) const
{
    // The traits are resolved lazily from const getters, so the linetype flag has to be updated
    // from a const method.
    auto* self = const_cast<WzGiBaseVectorizerImpl*>(this);
    // A fill plane fills only when it faces the viewer.
    if ((m_flags & kFlagFillPlane) && !(m_flags & kFlagKeepFillType) && e.m_fillType == 1 && m_pView && m_pView->mode() == 0)
    {
        // The fill now turns on the camera direction, so a change of direction invalidates the
        // drawable's output.
        m_viewDependencies |= kDepViewDirection;
        WzGeVector3d n = m_fillPlaneNormal;
        n.transformBy(currentModelToWorld());
        const WzGeVector3d dir = m_pView->position() - m_pView->target();
        // The absolute cosine between normal and view direction must be within 1e-6 of 1, roughly
        // 0.08 degrees, and either face counts. Normal (0,0,2) with direction (0,0,-5) gives 10/10
        // = 1 and keeps type 1; normal (1,0,1) with (0,0,5) gives about 0.707 and becomes type 2.
        // A zero-length vector is never parallel.
        const double a = n.length(), b = dir.length();
        bool parallel = false;
        if (a > 0.0 && b > 0.0)
            parallel = std::fabs(std::fabs(n.dotProduct(dir)) / (a * b) - 1.0) <= 1e-6;
        e.m_fillType = parallel ? 1 : 2;
    }
    // Linetypes.
    const double global = m_pContext->commonLinetypeScale();
    const double f = global * e.m_linetypeScale;
    WzGiLinetypeRedir& redir = *m_pLinetypeRedir;
    // Written as a negated comparison so that a NaN scale, which fails every comparison, is also
    // treated as continuous, like a scale near zero.
    if (!(std::fabs(f) > 1e-10) || !redir.enabled())
    {
        e.m_linetypeId = WzDbObjectId();
        self->m_flags |= kFlagNoLinetype;
        return;
    }
    // Kept because the field is overwritten next, while the alternate scale further down has to
    // start from the entity's own value.
    const double scaleBefore = e.m_linetypeScale;
    e.m_linetypeScale = f * (m_pView ? m_pView->linetypeScaleFactor() : 1.0);
    // The linetype node has this object as its draw context, so setting a linetype may note
    // dependencies on the way. They are put back when the result is continuous, as such a line
    // does not vary with the linetype scale.
    const std::uint32_t rememberedDeps = m_viewDependencies;
    const double threshold = m_pView ? m_pView->subPixelLength() : 0.0;
    std::uint32_t r = redir.setLinetype(e.m_linetypeId, e.m_linetypeScale, threshold);
    // With the layer linetype flag set, even a continuous entity goes on, since the layer's
    // linetype replaces its own.
    if ((r & kLtContinuous) && !(m_flags & kFlagLayerLinetype))
    {
        e.m_linetypeId = WzDbObjectId();
        self->m_flags |= kFlagNoLinetype;
        m_viewDependencies = rememberedDeps;
        return;
    }
    // By-layer and by-block are placeholders: each is replaced by a concrete linetype id and set
    // again, and the new answer decides what follows.
    if ((r & kLtByLayer) || (m_flags & kFlagLayerLinetype))
    {
        e.m_linetypeId = layerTraitsData().m_linetypeId;
        r = redir.setLinetype(e.m_linetypeId, e.m_linetypeScale, threshold);
    }
    else if (r & kLtBySubEntity)
    {
        // ByBlock: the linetype of the reference drawing the block, made
        // plain in its by-block copy; none at the top level.
        const WzGiSubEntityTraitsData* pByBlock = byBlockTraits();
        e.m_linetypeId = pByBlock ? pByBlock->m_linetypeId : WzDbObjectId();
        r = redir.setLinetype(e.m_linetypeId, e.m_linetypeScale, threshold);
    }
    if (r & kLtAlternateScale)
    {
        // The scale is rebuilt, not multiplied further: global 2, entity scale 0.5 and alternate
        // factor 3 give 3, whatever the regular view factor was.
        e.m_linetypeScale = global * scaleBefore * (m_pView ? m_pView->alternateLinetypeScaleFactor() : 1.0);
        r = redir.setLinetype(e.m_linetypeId, e.m_linetypeScale, threshold);
    }
    // The linetype taken from the layer or block may itself be continuous, so this is tested again
    // on the last answer.
    if (r & kLtContinuous)
    {
        self->m_flags |= kFlagNoLinetype;
        m_viewDependencies = rememberedDeps;
    }
    else
    {
        self->m_flags &= ~kFlagNoLinetype;
        m_viewDependencies |= kDepLinetypeScale;
    }
}

// Indexes 10 to 225 form a cube of six steps per channel, 51 apart, with blue changing fastest.
// Index 100 gives k = 90, so red is 51*2 = 102, green 51*3 = 153 and blue 0, which is 0x669900.
// Index 2 is white, 227 to 245 are greys, and the rest are black.
std::uint32_t WzGiBaseVectorizerImpl::penPaletteColor(std::uint8_t index) noexcept
{
    if (index == 2) return 0xFFFFFFu;
    if (index >= 10 && index <= 225)
    {
        const std::uint32_t k = index - 10u;
        const std::uint32_t r = 51u * (k / 36u), g = 51u * ((k / 6u) % 6u), b = 51u * (k % 6u);
        return (r << 16) | (g << 8) | b;
    }
    if (index >= 227 && index <= 245)
    {
        // Nineteen grey steps in integer arithmetic: index 227 gives 255/19 = 13 and index 245
        // gives 255.
        const std::uint32_t g = 255u * (index - 227u + 1u) / 19u;
        return (g << 16) | (g << 8) | g;
    }
    return 0;
}

void WzGiBaseVectorizerImpl::applyPenColor(WzGiSubEntityTraitsData& e) const
{
    if (e.m_color.colorMethod() != WzCmEntityColor::kByPen) return;
    const std::uint16_t index = static_cast<std::uint16_t>(e.m_color.color() & 0xFFFF);
    // Only mode 0 with a nonzero pen yields a pen colour; otherwise the default colour is used.
    // Either way no pen colour is left in the effective traits for resolveColor, which would hand
    // it back unresolved.
    if (m_pView && m_pView->mode() == 0 && index != 0)
        e.m_color = WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) |
                                    penPaletteColor(static_cast<std::uint8_t>(index & 0xFF)));
    else
        e.m_color = WzCmEntityColor(WzGiSubEntityTraitsData::kDefaultColor);
}

void WzGiBaseVectorizerImpl::setFillType(std::int32_t fillType)
{
    m_viewDependencies |= kDepRenderMode;
    WzGiBaseVectorizer::setFillType(fillType);
}

void WzGiBaseVectorizerImpl::setFillPlane(const WzGeVector3d* pNormal)
{
    const bool had = (m_flags & kFlagFillPlane) != 0;
    // Nothing changes when there was no plane and none is given, or when the same normal is given
    // again; leaving here avoids a needless recomputation of the traits.
    if (had == (pNormal != nullptr) && (!pNormal || *pNormal == m_fillPlaneNormal)) return;
    m_changed |= kWzGiFillTypeChanged;
    if (pNormal)
    {
        m_fillPlaneNormal = *pNormal;
        m_flags |= kFlagFillPlane;
    }
    else
        m_flags &= ~kFlagFillPlane;
}

bool WzGiBaseVectorizerImpl::fillPlane(WzGeVector3d& normal)
{
    // The caller's normal is left untouched when no plane is set.
    if (!(m_flags & kFlagFillPlane)) return false;
    normal = m_fillPlaneNormal;
    return true;
}

// --- plot styles and the pen ------------------------------------------------------------------------

const WzPsPlotStyleValues& WzGiBaseVectorizerImpl::currentPlotStyle()
{
    // In modes other than 0 no lookup takes place and the record stays as it was, unless the first
    // view option is set, or the second one together with the context's flag.
    if (m_pView && m_pView->mode() != 0 && !(m_pView->flags() & kGsViewMode1Option) &&
        !((m_pView->flags() & kGsViewMode2Option) && m_pContext->reservedFlag27()))
        return m_currentPlotStyle;
    const WzGiSubEntityTraitsData& e = effectiveTraits();
    // Bit 2 selects lookup by name and bit 1 lookup by colour. With both set the colour lookup
    // runs last, and its record replaces the named one.
    const std::uint32_t mode = m_pContext->plotStyleMode();
    bool changed = false;
    bool named = false;
    if (mode & 2)
    {
        named = true;
        if (!(e.m_plotStyleNameId == m_lastPlotStyleNameId))
        {
            m_lastPlotStyleNameId = e.m_plotStyleNameId;
            const WzPsPlotStyleValues before = m_currentPlotStyle;
            m_currentPlotStyle = WzPsPlotStyleValues::defaultRecord();
            m_pContext->plotStyleByName(e.m_plotStyleNameId, &m_currentPlotStyle);
            // The named lookup has just overwritten the record that the colour lookup left. If the
            // contents differ, the colour lookup must run again even for an unchanged index.
            if (mode & 1) changed = !(before == m_currentPlotStyle);
        }
    }
    if (mode & 1)
    {
        const std::uint8_t method = e.m_color.colorMethod();
        if (method == WzCmEntityColor::kByACI || method == WzCmEntityColor::kLayerFrozen)
        {
            const std::int32_t index = std::int32_t(e.m_color.color() & 0xFFFF);
            if (index != m_lastPlotStyleColorIndex || changed)
            {
                m_lastPlotStyleColorIndex = index;
                m_currentPlotStyle = WzPsPlotStyleValues::defaultRecord();
                m_pContext->plotStyleByColor(index, &m_currentPlotStyle);
            }
        }
        else
        {
            // A colour without an index has no style of its own; forgetting the last index makes
            // the next indexed colour look its style up again.
            m_currentPlotStyle = WzPsPlotStyleValues::defaultRecord();
            m_lastPlotStyleColorIndex = -1;
        }
        return m_currentPlotStyle;
    }
    if (!named)
    {
        m_currentPlotStyle = WzPsPlotStyleValues::defaultRecord();
        m_lastPlotStyleColorIndex = -1;
        m_lastPlotStyleNameId = WzDbObjectId();
    }
    return m_currentPlotStyle;
}

// Turns an indexed colour into an RGB one, from the standard table or the device palette. A colour
// of another kind is returned unchanged, so callers should have resolved by-layer and by-block
// before.
WzCmEntityColor WzGiBaseVectorizerImpl::resolveColor(const WzCmEntityColor& color,
                                                     const WzGsBaseVectorizeDevice* pDevice,
                                                     bool useStandardTable) const
{
    const std::uint8_t method = color.colorMethod();
    const auto trueColor = [](std::uint32_t rgb) {
        return WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | (rgb & 0xFFFFFFu));
    };
    if (method != WzCmEntityColor::kByACI && method != WzCmEntityColor::kLayerFrozen) return color;
    std::uint32_t index = color.color() & 0xFFFF;
    // An index no table holds takes the foreground index instead of losing
    // the entity.
    if (index > 255) index = 7;
    if (method == WzCmEntityColor::kByACI && useStandardTable)
    {
        std::uint32_t rgb = WzCmEntityColor::indexToRgb(static_cast<std::uint8_t>(index));
        // The foreground entry is inverted: if the table holds 0xFFFFFF for it, the result is 0.
        if (index == 7) rgb = ~rgb & 0xFFFFFFu;
        return trueColor(rgb);
    }
    std::uint32_t count = 0;
    const std::uint32_t* pPalette = pDevice ? pDevice->logicalPalette(count) : nullptr;
    // A short palette falls back in two steps. With 16 entries index 40 takes palette entry 7;
    // with only 4 entries even 7 is out of range, and the standard table answers below.
    if (!pPalette || index >= count) index = 7;
    if (!pPalette || index >= count)
        return trueColor(WzCmEntityColor::indexToRgb(static_cast<std::uint8_t>(index)));
    // Palette entries keep red in the lowest byte.
    const std::uint32_t ref = pPalette[index];
    // Swaps red and blue: the entry 0x332211 becomes 0x112233.
    return trueColor(((ref & 0xFF) << 16) | (ref & 0xFF00) | ((ref >> 16) & 0xFF));
}

// Turns the looked-up style into final output values: an RGB colour with screening and grey
// applied, a usable lineweight and a fill style. The work is done in m_outputPlotStyle, because
// screening the cached record itself would fade it again on each call. The returned record is
// overwritten by the next call.
const WzPsPlotStyleValues& WzGiBaseVectorizerImpl::effectivePlotStyle()
{
    const WzPsPlotStyleValues& current = currentPlotStyle();
    m_outputPlotStyle = current;
    const WzGiSubEntityTraitsData& e = effectiveTraits();
    const WzGsBaseVectorizeDevice* pDevice = boundDevice();
    const std::uint32_t bgRef = pDevice ? pDevice->backgroundColor() : 0u;
    // The device colour also keeps red in the lowest byte, so it is swapped before being compared
    // or mixed with RGB values.
    const std::uint32_t bg = ((bgRef & 0xFF) << 16) | (bgRef & 0xFF00) | ((bgRef >> 16) & 0xFF);
    const std::int32_t s = current.screen;
    const bool screened = s >= 1 && s <= 99;
    const bool useStandard = screened || (current.color_policy & WzPsPlotStyleValues::kPolicyGrayscale) ||
                             !(current.color_policy & WzPsPlotStyleValues::kPolicyPalette);
    std::uint32_t rgb;
    if (current.color.color() == WzPsPlotStyleValues::kObjectColor)
        rgb = resolveColor(e.m_color, pDevice, useStandard).color() & 0xFFFFFFu;
    else
    {
        rgb = resolveColor(m_outputPlotStyle.color, pDevice, useStandard).color() & 0xFFFFFFu;
        // A style colour that would vanish into a black or white background is flipped to the
        // opposite one. Other background colours and the object's own colour are left alone.
        if (rgb == bg)
        {
            if (bg == 0) rgb = 0xFFFFFFu;
            else if (bg == 0xFFFFFFu) rgb = 0;
        }
    }
    if (screened)
    {
        std::uint32_t out = 0;
        for (int shift = 16; shift >= 0; shift -= 8)
        {
            const double c = double((rgb >> shift) & 0xFF), b = double((bg >> shift) & 0xFF);
            // Mixes each channel towards the background, with 0.5 added for rounding. Colour 0 on
            // background 255 at screen 25 gives 255 - 63.75 + 0.5 = 191.75, stored as 191. A
            // screen of 100 is outside the range and leaves the colour as it is; 0 gives the
            // background.
            const double x = std::floor((c - b) * s / 100.0 + b + 0.5);
            out |= std::uint32_t(std::clamp(x, 0.0, 255.0)) << shift;
        }
        rgb = out;
    }
    else if (s == 0)
        rgb = bg;
    if (current.color_policy & WzPsPlotStyleValues::kPolicyGrayscale)
    {
        // The weights add up to 100, so white stays 255; pure red gives 30*255/100 = 76, that is
        // 0x4C4C4C.
        const std::uint32_t g = (30u * ((rgb >> 16) & 0xFF) + 59u * ((rgb >> 8) & 0xFF) + 11u * (rgb & 0xFF)) / 100u;
        rgb = (g << 16) | (g << 8) | g;
    }
    m_outputPlotStyle.color = WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | rgb);
    if (rgb != 0xFFFFFFu) m_outputPlotStyle.color_policy |= WzPsPlotStyleValues::kPolicyColored;
    if (m_outputPlotStyle.color_policy & WzPsPlotStyleValues::kPolicyGrayscale)
        m_outputPlotStyle.color_policy &= ~WzPsPlotStyleValues::kPolicyColored;
    // A style's lineweight that is no width (negative, not a number,
    // infinite) leaves the object's own.
    if (std::trunc(m_outputPlotStyle.lineweight) < 0.0 || !std::isfinite(m_outputPlotStyle.lineweight))
        m_outputPlotStyle.lineweight = double(e.m_lineWeight) / 100.0;
    // The style's pattern counts only for filled entities, with solid as the choice when the style
    // leaves it to the object. For unfilled ones it is discarded.
    if (e.m_fillType == 1)
    {
        if (m_outputPlotStyle.fill_style == WzPsPlotStyleValues::kObjectFill)
            m_outputPlotStyle.fill_style = WzPsPlotStyleValues::kSolidFill;
    }
    else
        m_outputPlotStyle.fill_style = WzPsPlotStyleValues::kObjectFill;
    return m_outputPlotStyle;
}

// --- lineweight overrides -------------------------------------------------------------------------------

bool WzGiBaseVectorizerImpl::pushLineweightOverride(const WzGiLineweightOverrideEntry* pEntry)
{
    // A null entry is pushed as an empty one, so that each push can be matched by one pop.
    m_lineweightOverrides.push_back(pEntry ? *pEntry : WzGiLineweightOverrideEntry());
    WzGiLineweightOverrideEntry& top = m_lineweightOverrides.back();
    const std::size_t n = m_lineweightOverrides.size();
    if (n > 1)
    {
        // A part the new entry leaves unset comes from the nearest entry below that has it. The
        // search runs from n-2 down to 0, and testing before decrementing keeps the unsigned index
        // from wrapping.
        if (!(top.flags & 1))
            for (std::size_t i = n - 1; i-- > 0;)
                if (m_lineweightOverrides[i].flags & 1)
                {
                    top.scale = top.pixelWidth = m_lineweightOverrides[i].scale;
                    top.flags |= 1;
                    break;
                }
        if (!(top.flags & 2))
            for (std::size_t i = n - 1; i-- > 0;)
                if (m_lineweightOverrides[i].flags & 2)
                {
                    top.lineStyleCode1 = m_lineweightOverrides[i].lineStyleCode1;
                    top.lineStyleCode2 = m_lineweightOverrides[i].lineStyleCode2;
                    top.flags |= 2;
                    break;
                }
    }
    if (top.flags & 1)
    {
        double r[2] = {0.0, 0.0};
        if (m_pView) m_pView->pixelsPerUnit(WzGePoint3d::kOrigin, r, false);
        // Recomputed for inherited scales too, since the view may have changed: densities 4 and 6
        // with scale 2 give 5*2 = 10. Without a view the width is 0.
        top.pixelWidth = (r[0] + r[1]) / 2.0 * top.scale;
    }
    applyLineweightOverride(top);
    return true;
}

void WzGiBaseVectorizerImpl::popLineweightOverride()
{
    // Popping an empty stack is tolerated. The flags are then taken from the entry that is now on
    // top, or cleared when none is left.
    if (!m_lineweightOverrides.empty()) m_lineweightOverrides.pop_back();
    applyLineweightOverride(m_lineweightOverrides.empty() ? WzGiLineweightOverrideEntry()
                                                          : m_lineweightOverrides.back());
}

void WzGiBaseVectorizerImpl::applyLineweightOverride(const WzGiLineweightOverrideEntry& entry)
{
    setVectFlags(kFlagOverrideScale, (entry.flags & 1) != 0);
    setVectFlags(kFlagOverrideStyles, (entry.flags & 2) != 0);
}

const WzGiLineweightOverrideEntry* WzGiBaseVectorizerImpl::lineweightOverride() const
{
    // The pointer refers into the stack, so it holds only until the next push or pop.
    if (!(m_flags & (kFlagOverrideScale | kFlagOverrideStyles)) || m_lineweightOverrides.empty()) return nullptr;
    return &m_lineweightOverrides.back();
}

std::int32_t WzGiBaseVectorizerImpl::overrideLineweightPixels(std::int32_t lineweight) const
{
    const WzGiLineweightOverrideEntry* p = lineweightOverride();
    if (!p) return 0;
    // A lineweight of 25 with a pixel width of 10 gives 0.25*10*100 = 250.
    const double v = std::round(double(lineweight) / 100.0 * p->pixelWidth * 100.0);
    if (!(v == v)) return 0;
    // Clamped while still a double, because converting a value outside the integer range is
    // undefined; NaN has been turned away above, as clamping would not remove it.
    return static_cast<std::int32_t>(std::clamp(v, double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

double WzGiBaseVectorizerImpl::overrideLineweightScale(double value, bool useScale) const
{
    const WzGiLineweightOverrideEntry* p = lineweightOverride();
    if (!p) return 0.0;
    return (useScale ? p->scale : p->pixelWidth) * value * 100.0;
}

// --- conveyor -------------------------------------------------------------------------------------

const WzGsView* WzGiBaseVectorizerImpl::gsView() const
{
    return m_pView;
}

void WzGiBaseVectorizerImpl::onTraitsModified()
{
    prepareOutput();
    if (m_traitsApplied)
    {
        // Cleared before the handler runs, so a recomputation triggered inside it is not lost.
        m_traitsApplied = false;
        onTraitsApplied();
    }
}

bool WzGiBaseVectorizerImpl::bypassesLinetypePath()
{
    // Has to come first: resolving the traits may set or clear the flag tested on the next line.
    const WzGiSubEntityTraitsData& e = effectiveTraits();
    if (m_flags & kFlagNoLinetype) return true;
    if (!m_pLinetypeRedir->enabled()) return true;
    if (e.m_linetypeId.isNull())
    {
        m_flags |= kFlagNoLinetype;
        return true;
    }
    // A linetype given by the plot style takes the place of the entity's own, so the entity's must
    // not be applied here.
    if ((m_flags & kFlagPlotStyles) && currentPlotStyle().linetype != WzPsPlotStyleValues::kObjectLinetype)
        return true;
    if (m_flags & kFlagPaperScale) m_viewDependencies |= kDepLinetypeScale;
    return false;
}

void WzGiBaseVectorizerImpl::prepareOutput()
{
    const bool auxiliary = !bypassesLinetypePath();
    // The route is touched only when the need changes, so runs of entities of the same kind cost
    // no rerouting.
    if (auxiliary != m_routeAuxiliary)
    {
        m_routeAuxiliary = auxiliary;
        setWorldRoute(auxiliary ? &m_auxiliaryInput : nullptr);
    }
    const std::uint32_t sectioned = (effectiveTraits().m_drawFlags & kDrawFlagSectioned) ? 1u : 0u;
    // Bit 0 remembers the state last handed to enableSections, so the processor is told only of
    // changes.
    if (sectioned != (m_traitsModeBits & 1u))
    {
        modelToViewProc().enableSections(sectioned != 0);
        m_traitsModeBits = (m_traitsModeBits & ~1u) | sectioned;
    }
    // Cutting stays on from one drawable to the next, and each drawable's
    // dependencies start empty: every cut output marks its own drawable.
    if (sectioned) m_viewDependencies |= kDepSectioned;
}

double WzGiBaseVectorizerImpl::annotationScaleFactor() const
{
    if (!m_pView) return 1.0;
    const WzGiDrawablePtr pViewport = m_pContext->openDrawable(m_pView->storedClientInfo().viewportObject);
    const auto* pView = dynamic_cast<const WzAbstractViewPE*>(abstractViewPE(pViewport.get()));
    if (!pView) return 1.0;
    const WzGiDrawablePtr pScaleObject = m_pContext->openDrawable(pView->annotationScaleId(pViewport.get()));
    const auto* pScale = dynamic_cast<const WzDbBaseAnnotationScalePE*>(annotationScalePE(pScaleObject.get()));
    double scale = 0.0;
    // A missing scale, a failed read, zero and non-finite values all end as factor 1.0, which also
    // avoids the division by zero below.
    if (!pScale || !pScale->scale(pScaleObject.get(), scale) || !(std::fabs(scale) > 1e-10) || !std::isfinite(scale))
        return 1.0;
    // The factor is the inverse of the scale: 0.02 gives 50.
    return 1.0 / scale;
}

// --- geometry ------------------------------------------------------------------------------------------

void WzGiBaseVectorizerImpl::pushModelTransform(const WzGeMatrix3d& xfm)
{
    WzGiBaseVectorizer::pushModelTransform(xfm);
    // The node holds its own copy of the matrix, so it is refreshed after the base class has
    // changed its stack; otherwise geometry on the linetype route would be placed by the old
    // transform.
    m_pModelTransformNode->setTransform(modelToViewProc().modelToEyeTransform());
    m_flags &= ~kFlagDeviceCacheValid;
}

void WzGiBaseVectorizerImpl::pushModelTransform(const WzGeVector3d& normal)
{
    pushModelTransform(WzGeMatrix3d::planeToWorld(normal));
}

void WzGiBaseVectorizerImpl::popModelTransform()
{
    WzGiBaseVectorizer::popModelTransform();
    m_pModelTransformNode->setTransform(modelToViewProc().modelToEyeTransform());
    m_flags &= ~kFlagDeviceCacheValid;
}

WzGeMatrix3d WzGiBaseVectorizerImpl::getModelToWorldTransform() const
{
    // This matrix does not involve the camera, so only the model matrices are noted and not those
    // of the view.
    if (!(m_traits.m_drawFlags & kDrawFlagOwnMatrices)) m_viewDependencies |= kDepModelMatrices;
    return WzGiBaseVectorizer::getModelToWorldTransform();
}

WzGeMatrix3d WzGiBaseVectorizerImpl::getWorldToModelTransform() const
{
    if (!(m_traits.m_drawFlags & kDrawFlagOwnMatrices)) m_viewDependencies |= kDepModelMatrices;
    return WzGiBaseVectorizer::getWorldToModelTransform();
}

void WzGiBaseVectorizerImpl::mesh(std::uint32_t rows, std::uint32_t columns, const WzGePoint3d* pVertices,
                                  const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                  const WzGiVertexData* pVertexData)
{
    // The product is taken in 64 bits, since 65536 by 65536 would wrap to 0 in 32 bits and pass
    // for empty. startGeometry is asked last, so an empty mesh never starts any.
    if (std::uint64_t(rows) * std::uint64_t(columns) == 0 || !startGeometry()) return;
    if (!(m_traits.m_drawFlags & kShellModeIndependent)) m_viewDependencies |= kDepRenderMode;
    WzGiBaseVectorizer::mesh(rows, columns, pVertices, pEdgeData, pFaceData, pVertexData);
}

void WzGiBaseVectorizerImpl::shell(std::uint32_t numVertices, const WzGePoint3d* pVertices,
                                   std::uint32_t faceListSize, const std::int32_t* pFaceList,
                                   const WzGiEdgeData* pEdgeData, const WzGiFaceData* pFaceData,
                                   const WzGiVertexData* pVertexData)
{
    if (numVertices == 0 || faceListSize == 0 || !startGeometry()) return;
    if (!(m_traits.m_drawFlags & kShellModeIndependent)) m_viewDependencies |= kDepRenderMode;
    WzGiBaseVectorizer::shell(numVertices, pVertices, faceListSize, pFaceList, pEdgeData, pFaceData, pVertexData);
}

void WzGiBaseVectorizerImpl::fitInfiniteLineClipper()
{
    if (!m_pView) return;
    // The boundary is centred on the target: a field of 20 by 10 runs from (-10,-5) to (10,5).
    const double w = m_pView->fieldWidth() / 2.0, h = m_pView->fieldHeight() / 2.0;
    const double d = (m_pView->position() - m_pView->target()).length();
    const WzGePoint2d corners[2] = {WzGePoint2d(-w, -h), WzGePoint2d(w, h)};
    // Clip distances are shifted by the camera's distance from the target, where eye space has its
    // origin: at distance 10 a back clip of 4 becomes -6.
    m_pInfiniteLineClipper->setBoundary(2, corners, m_pView->isBackClipped(), m_pView->backClip() - d,
                                        m_pView->isFrontClipped(), m_pView->frontClip() - d);
}

// Shared by xlines and rays. The line is transformed to eye space here, because its entry bypasses
// the model transform node, and is then cut to the view before dashes are applied.
void WzGiBaseVectorizerImpl::infiniteLine(const WzGePoint3d& first, const WzGePoint3d& second, bool isRay)
{
    if (m_skipInfiniteLines || !startGeometry()) return;
    m_viewDependencies |= kDepInfiniteLine | kDepPixelDensity | kDepMatrices;
    // Resolving the traits also loads the linetype into the node this line will pass through, so
    // it has to happen before the line is sent.
    onTraitsModified();
    fitInfiniteLineClipper();
    const WzGeMatrix3d& m2e = modelToViewProc().modelToEyeTransform();
    const WzGePoint3d base = m2e.multiplyPoint(first);
    WzGeVector3d dir = second - first;
    dir.transformBy(m2e);
    // One sum tests all six numbers, since a NaN or infinity in any of them makes it non-finite.
    // Coinciding points give no direction, and the line is dropped.
    if (!std::isfinite(base.x + base.y + base.z + dir.x + dir.y + dir.z) || dir.isZeroLength()) return;
    if (isRay)
        m_infiniteLineEntry.geometry().rayDirProc(base, dir);
    else
        m_infiniteLineEntry.geometry().xlineDirProc(base, dir);
}

void WzGiBaseVectorizerImpl::xline(const WzGePoint3d& first, const WzGePoint3d& second)
{
    infiniteLine(first, second, false);
}

void WzGiBaseVectorizerImpl::ray(const WzGePoint3d& base, const WzGePoint3d& through)
{
    infiniteLine(base, through, true);
}

void WzGiBaseVectorizerImpl::setExtents(const WzGeExtents3d& extents)
{
    if (!startGeometry()) return;
    // Brings the route and the section state up to date but does not deliver the traits: a pending
    // change stays marked for the next onTraitsModified.
    prepareOutput();
    directOut().extentsProc(extents, true);
}
