#include "graphics/gs/vectorizer/WzGsBaseVectorizer.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <new>

#include "geometry/base/WzGeSettings.h"
#include "gi/WzGiContext.h"
#include "gi/WzGiExtentsBox.h"
#include "gi/WzGiVisualStyle.h"
#include "gi/conveyor/WzGiCreateByClass.h"
#include "gi/select/WzGiSelectProc.h"
#include "graphics/vectorizer/metafile/WzGiGeometryMetafile.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/WzGsHelpers.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/WzGsMaterialCache.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "graphics/gs/cache/WzGsSelection.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/properties/WzGsProperties.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/vectorizer/WzGiLocalDrawableDesc.h"
#include "runtime/objects/WzRxClass.h"
#include "runtime/objects/WzRxDictionary.h"
#include "runtime/values/WzVariant.h"

namespace
{
// The drawing flag that keeps a top-level drawable from the context filter.
constexpr std::uint32_t kVectDrawFlagSkipFilter = 0x2;
// The filter's flag word: the drawable is nested.
constexpr std::uint32_t kVectFilterNested = 0x1000000;

// The box of a box's eight corners after a transform.
WzGeExtents3d vectTransformedBox(const WzGeExtents3d& box, const WzGeMatrix3d& m)
{
    WzGeExtents3d out;
    const WzGePoint3d& a = box.minPoint();
    const WzGePoint3d& b = box.maxPoint();
    for (int i = 0; i < 8; ++i)
        out.addPoint(m.multiplyPoint(WzGePoint3d((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z)));
    return out;
}
// A property of the device's property dictionary (null: none).
WzRxObjectPtr vectDeviceProperty(WzGsBaseVectorizeDevice* pDevice, const char16_t* pName)
{
    if (!pDevice) return WzRxObjectPtr();
    const WzRxObjectPtr pProperties = pDevice->properties();
    const auto* pDictionary = dynamic_cast<const WzRxDictionary*>(pProperties.get());
    if (!pDictionary || !pDictionary->has(WzString(pName))) return WzRxObjectPtr();
    return pDictionary->getAt(WzString(pName));
}
}  // namespace

// Around each entry of a pass: the view's clip boundary, the model's
// linetype switch and the render type; undone in reverse order.
class WzGsBaseVectorizer::DrawableScope
{
public:
    DrawableScope(WzGsBaseVectorizer& v, WzGsBaseModel* pModel, bool applyViewClip, bool applyRenderMode = true)
        : m_v(v)
    {
        WzGsViewImpl* pView = v.m_pView;
        if (applyViewClip && pView && pView->viewportClipBoundary() &&
            (!pModel || !(pModel->modelFlags() & 0x10)))
        {
            const WzGiAbstractClipBoundary* pAbstract = nullptr;
            m_boundary = *pView->viewportClipBoundary(&pAbstract);
            // An inverted or extended boundary clips as its own kind says.
            if (pAbstract) m_abstract = pAbstract->clone();
            v.pushClipBoundary(&m_boundary, m_abstract.get());
            m_clipPushed = true;
        }
        if (pModel && !(pModel->modelFlags() & 0x2) && v.linetypeRedirection().enabled())
        {
            v.linetypeRedirection().disable();
            m_linetypeDisabled = true;
        }
        // The model's own transform (flag 0x20 marks the identity).
        if (pModel && !(pModel->modelFlags() & 0x20))
        {
            v.pushModelTransform(pModel->transform());
            m_transformPushed = true;
        }
        // The model's own render mode, when it has one other than the view's.
        if (applyRenderMode && pModel && pView && pModel->renderModeOverride() != WzGsBaseModel::kNoRenderModeOverride &&
            pModel->renderModeOverride() != pView->mode())
        {
            m_savedMode = pModel->renderModeOverride();
            pView->swapRenderMode(m_savedMode);
            m_modeSwapped = true;
        }
        const WzGsBaseVectorizeDevice* pDevice = pView ? pView->device() : nullptr;
        const std::int32_t type = pModel ? pModel->renderType() : (pDevice ? pDevice->defaultRenderType() : 0);
        if (type != v.renderType())
        {
            v.setRenderType(type);
            if (pDevice && (pDevice->flags() & kGsDeviceOverlaysPerRenderType))
                v.setOverlay(pDevice->renderTypeToOverlay(type));
        }
    }
    ~DrawableScope()
    {
        if (m_modeSwapped) m_v.m_pView->swapRenderMode(m_savedMode);
        if (m_transformPushed)
        {
            try
            {
                m_v.popModelTransform();
            }
            catch (...)
            {
            }
        }
        if (m_linetypeDisabled) m_v.linetypeRedirection().enable();
        if (!m_clipPushed) return;
        // A drawable that popped more boundaries than it pushed took the
        // view's boundary with it: nothing is left to pop, which is counted
        // as that drawable's error rather than thrown from here.
        try
        {
            if (m_v.modelToViewProc().isClipping())
                m_v.popClipBoundary();
            else
                m_v.reportDrawableError(WzDbObjectId(), WzError(eNotApplicable));
        }
        catch (...)
        {
        }
    }
    DrawableScope(const DrawableScope&) = delete;
    DrawableScope& operator=(const DrawableScope&) = delete;

private:
    WzGsBaseVectorizer& m_v;
    WzGiClipBoundary m_boundary;
    std::unique_ptr<WzGiAbstractClipBoundary> m_abstract;
    bool m_clipPushed = false;
    bool m_linetypeDisabled = false;
    bool m_transformPushed = false;
    bool m_modeSwapped = false;
    std::int32_t m_savedMode = 0;
};

// --- construction -----------------------------------------------------------------------------

WzGsBaseVectorizer::WzGsBaseVectorizer()
{
    m_pNodeExtAccum = wzGiCreateByClass<WzGsExtAccum>();
    m_pNodeExtAccum->setOutputSource(&modelToViewProc());
}

WzGsBaseVectorizer::~WzGsBaseVectorizer()
{
    endWorkerUpdate();
    setRecording(false);
    if (m_pDrawableExtAccum)
    {
        m_pDrawableExtAccum->input().removeSource(outputBranch().secondOutput());
        m_pDrawableExtAccum->setDrawContext(nullptr);
    }
    m_pNodeExtAccum->input().removeSource(outputBranch().secondOutput());
    m_pNodeExtAccum->setDrawContext(nullptr);
    if (m_pPlacementXform)
    {
        m_pPlacementXform->input().removeSource(m_placementEntry);
        m_pPlacementXform->setDrawContext(nullptr);
    }
}

WzGsExtAccum& WzGsBaseVectorizer::drawableAccumulator()
{
    if (!m_pDrawableExtAccum)
    {
        m_pDrawableExtAccum = wzGiCreateByClass<WzGsExtAccum>();
        m_pDrawableExtAccum->setOutputSource(&modelToViewProc());
    }
    return *m_pDrawableExtAccum;
}

// --- attaching and passes ----------------------------------------------------------------------

void WzGsBaseVectorizer::setView(WzGsViewImpl* pView)
{
    bindView(pView);
    m_playMode = 0;
    forgetViewportIndex();
}

std::uint32_t WzGsBaseVectorizer::viewportIndexOf(const WzGsBaseModel* pModel)
{
    const ViewportIndexKey& k = m_viewportIndexKey;
    if (k.valid && k.pModel == pModel && k.pView == m_pView) return m_viewportIndex;
    m_viewportIndex = m_pView->viewportIndexFor(pModel);
    m_viewportIndexKey = ViewportIndexKey{pModel, m_pView, true};
    return m_viewportIndex;
}

void WzGsBaseVectorizer::beginViewPass()
{
    // A pass started from inside a pass (a drawable updating its own view)
    // would reset what the running pass draws with.
    if (m_passRunning) throw WzError(eInvalidContextOfExecution);
    m_traitsChangedFlag = false;
    m_pCachedLayerNode = nullptr;
    m_cachedLayerId = WzDbObjectId();
    m_passLayerNodes.clear();
    forgetViewportIndex();
    m_pLayerTraitsRecord = nullptr;
    m_measuredCharges.clear();
    beginViewVectorization();
    m_viewportAppData = m_pView && m_pView->viewportHasAppData();
    m_percentBits = 0;
    if (!m_pContext->firstFlag())
        for (int k = 0; k < 3; ++k)
        {
            const std::int32_t p = m_pContext->fadingIntensityPercentage(k);
            m_percentages[k] = p < 0 ? 0u : std::uint32_t(p);
            if (m_percentages[k] != 0) m_percentBits |= 1u << k;
        }
    const WzGsBaseVectorizeDevice* pDevice = boundDevice();
    m_timeLimitActive = false;
    if (m_pView && m_pView->isFrameRateSet() && pDevice && (pDevice->flags() & kGsDeviceFrameRateLimit) &&
        m_pView->frameRate() > 0.0)
    {
        m_timeLimitActive = true;
        m_timeLimit = 1.0 / m_pView->frameRate();
        m_timerStart = std::chrono::steady_clock::now();
    }
    m_passRunning = true;
}

void WzGsBaseVectorizer::endViewPass()
{
    m_passRunning = false;
    forgetViewportIndex();
    endViewVectorization();
    m_timeLimitActive = false;
}

void WzGsBaseVectorizer::beginWorkerUpdate(WzGsBaseModel* pModel, bool applyViewClip)
{
    endWorkerUpdate();
    // As updateEntry sets up the update of a node.
    m_pWorkerScope = std::make_unique<DrawableScope>(*this, pModel, applyViewClip);
    const std::int32_t regen = m_pView ? m_pView->drawingMode() : 0;
    const bool viewAware = regen == 2 || regen == 3 || regen == 4;
    m_pWorkerSavedModel = m_pCurrentModel;
    m_workerSavedFlags = m_flags;
    m_pCurrentModel = pModel;
    m_pNodeExtAccum->setView(viewAware ? m_pView : nullptr);
    m_pNodeExtAccum->input().addSource(branchOutput());
    m_pNodeExtAccum->setDrawContext(this);
    m_flags |= kOptNodeDrawing | kOptNodeDisplayList;
    m_traits = WzGiSubEntityTraitsData();
    setAllTraitsChanged();
}

void WzGsBaseVectorizer::endWorkerUpdate() noexcept
{
    if (!m_pWorkerScope) return;
    m_pNodeExtAccum->input().removeSource(branchOutput());
    m_flags = (m_flags & ~(kOptNodeDrawing | kOptNodeDisplayList)) |
              (m_workerSavedFlags & (kOptNodeDrawing | kOptNodeDisplayList));
    m_pCurrentModel = m_pWorkerSavedModel;
    m_pWorkerSavedModel = nullptr;
    m_pWorkerScope.reset();
}

bool WzGsBaseVectorizer::isTimeLimitExceeded()
{
    if (m_timeLimitActive && !m_timeLimitExceeded)
    {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - m_timerStart).count();
        if (elapsed > m_timeLimit) m_timeLimitExceeded = true;
    }
    return m_timeLimitExceeded;
}

void WzGsBaseVectorizer::setOverlay(std::uint32_t overlay)
{
    m_overlay = overlay;
    m_flags &= ~kOptOutputTransformCached;
}

WzGsNode* WzGsBaseVectorizer::entryNode(DrawableHolder& holder)
{
    return m_pView ? m_pView->rootNodeOf(holder) : nullptr;
}

void WzGsBaseVectorizer::updateNode(WzGsNode& node)
{
    m_traits = WzGiSubEntityTraitsData();
    setAllTraitsChanged();
    WzGsUpdateRoot root(m_pView, &node);
    WzGsUpdateContext context(*this, root);
    node.update(context, nullptr, nullptr);
}

void WzGsBaseVectorizer::refreshModelStamps(const std::vector<DrawableHolder>& list)
{
    const WzGsBaseModel* pLast = nullptr;
    for (const DrawableHolder& h : list)
    {
        if (!h.model || h.model.get() == pLast) continue;
        pLast = h.model.get();
        h.model->refreshRecordingStamp(m_pView);
    }
}

void WzGsBaseVectorizer::updateDrawables(bool regenerate)
{
    if (!m_pView) return;
    m_pView->setOverlayExtents(kGsAllOverlays, WzGeExtents3d(), false);
    WzGsExtAccum& acc = drawableAccumulator();
    acc.setDrawContext(this);
    refreshModelStamps(m_pView->drawablesForPass());
    forEachPassEntry([&](DrawableHolder& h) { updateEntry(h, regenerate); }, true);
}

void WzGsBaseVectorizer::forEachPassEntry(const std::function<void(DrawableHolder&)>& fn, bool stopOnAbort)
{
    std::vector<DrawableHolder>& list = m_pView->drawablesForPass();
    const auto same = [](const DrawableHolder& a, const DrawableHolder& b) {
        return a.drawableId.stub() == b.drawableId.stub() && a.transientDrawable.get() == b.transientDrawable.get() &&
               a.model.get() == b.model.get();
    };
    // A drawable may add or erase entries while it draws, which moves the
    // list: each entry is worked on as a copy and what the pass learnt goes
    // back to it when it is still there. Entries added meanwhile wait for
    // the next pass (a drawable adding another each time would never end).
    struct Pass
    {
        WzGsViewImpl& view;
        explicit Pass(WzGsViewImpl& v) : view(v) { view.beginDrawablePass(); }
        ~Pass()
        {
            try
            {
                view.endDrawablePass();
            }
            catch (...)
            {
                // What the pass threw, or nothing, is what leaves.
            }
        }
    } pass(*m_pView);
    const std::size_t count = list.size();
    std::size_t i = 0;
    for (std::size_t done = 0; done < count && i < list.size(); ++done)
    {
        if (stopOnAbort && regenAbort()) break;
        // The root node stays cached in the entry itself.
        if (!list[i].drawableId.isNull() && list[i].model && !list[i].rootNode) m_pView->rootNodeOf(list[i]);
        DrawableHolder h = list[i];
        fn(h);
        std::size_t at = i;
        if (at >= list.size() || !same(list[at], h))
        {
            at = std::find_if(list.begin(), list.end(), [&](const DrawableHolder& e) { return same(e, h); }) -
                 list.begin();
            // Erased while it drew: what followed it now stands at i.
            if (at == list.size()) continue;
        }
        list[at].displayList = std::move(h.displayList);
        list[at].extents = h.extents;
        list[at].lineweight = h.lineweight;
        i = at + 1;
    }
}

void WzGsBaseVectorizer::drawIntoAccumulator(const DrawableHolder& holder, bool worldSpace)
{
    WzGiConveyorOutput& main = deviceOutput();
    WzGiConveyorGeometry& savedMain = main.destination();
    const WzGeMatrix3d savedEyeToOutput = eyeToOutputTransform();
    const std::uint32_t savedFlags = m_flags;
    std::vector<WzDbObjectId> frozen;
    m_pView->swapFrozenLayers(frozen);
    struct Restore
    {
        WzGsBaseVectorizer& v;
        WzGiConveyorOutput& main;
        WzGiConveyorGeometry& savedMain;
        const WzGeMatrix3d& eyeToOutput;
        std::uint32_t flags;
        std::vector<WzDbObjectId>& frozen;
        bool world;
        ~Restore()
        {
            main.setDestination(savedMain);
            if (world) v.setEyeToOutputTransform(eyeToOutput);
            v.m_flags = (v.m_flags & ~kOptDirectDraw) | (flags & kOptDirectDraw);
            v.m_pView->swapFrozenLayers(frozen);
        }
    } restore{*this, main, savedMain, savedEyeToOutput, savedFlags, frozen, worldSpace};
    if (worldSpace) setEyeToOutputTransform(modelToViewProc().eyeToWorldTransform());
    main.setDestination(WzGiEmptyGeometry::kVoid());
    m_flags |= kOptDirectDraw;
    const WzGiDrawablePtr pDrawable = m_pView->drawableOf(holder);
    if (pDrawable) draw(pDrawable.get());
}

void WzGsBaseVectorizer::updateEntry(DrawableHolder& h, bool regenerate)
{
    WzGsExtAccum& acc = drawableAccumulator();
    acc.resetExtents(WzGeExtents3d());
    WzGsBaseVectorizeDevice* pDevice = boundDevice();
    WzGsBaseModel* pModel = h.model.get();
    const std::uint32_t overlay = pDevice ? pDevice->overlayOf(pModel) : 0u;
    const std::int32_t type = pModel ? pModel->renderType() : (pDevice ? pDevice->defaultRenderType() : 0);
    if (!regenerate && (m_flags & kOptMainRenderTypeOnly) &&
        (!pDevice || !(pDevice->flags() & kGsDeviceOverlaysPerRenderType)) && type != 0)
        return;
    WzGsNode* pNode = entryNode(h);
    bool fromChildren = false;
    {
        DrawableScope scope(*this, pModel, !h.drawableId.isNull());
        const std::int32_t regen = m_pView->drawingMode();
        const bool viewAware = regen == 2 || regen == 3 || regen == 4;
        // A container whose recording for the viewport is valid gathers its
        // extents from its children's, drawing nothing.
        auto* pContainer = (!regenerate && pNode && usesNodeExtents() && pNode->isContainer())
                               ? static_cast<WzGsContainerNode*>(pNode)
                               : nullptr;
        const std::uint32_t viewport = pContainer ? viewportIndexOf(pContainer->baseModel()) : 0u;
        if (pContainer)
        {
            const WzGsContainerNode::VpData* pState = pContainer->getVpData(viewport, false);
            if (!pState || !(pState->flags & WzGsContainerNode::VpData::kValid) ||
                pContainer->childrenRegenDraw(viewport))
                pContainer = nullptr;
        }
        if (pContainer)
        {
            WzGsBaseModel* const pSavedModel = m_pCurrentModel;
            const std::uint32_t savedFlags = m_flags;
            struct Restore
            {
                WzGsBaseVectorizer& v;
                WzGsBaseModel* pModel;
                std::uint32_t flags;
                ~Restore()
                {
                    v.m_pNodeExtAccum->input().removeSource(v.outputBranch().secondOutput());
                    const std::uint32_t bits = kOptNodeDrawing | kOptNodeDisplayList | kOptDirectDraw;
                    v.m_flags = (v.m_flags & ~bits) | (flags & bits);
                    v.m_pCurrentModel = pModel;
                }
            } restore{*this, pSavedModel, savedFlags};
            m_pCurrentModel = pContainer->baseModel();
            m_pNodeExtAccum->setView(viewAware ? m_pView : nullptr);
            m_pNodeExtAccum->input().addSource(outputBranch().secondOutput());
            m_pNodeExtAccum->setDrawContext(this);
            m_flags |= kOptNodeDrawing | kOptNodeDisplayList | kOptDirectDraw;
            containerExtentsFromChildren(*pContainer, viewport);
            fromChildren = true;
        }
        else if (pNode && regenerate)
        {
            WzGsBaseModel* const pSavedModel = m_pCurrentModel;
            const std::uint32_t savedFlags = m_flags;
            m_pCurrentModel = dynamic_cast<WzGsBaseModel*>(pNode->model());
            m_pNodeExtAccum->setView(viewAware ? m_pView : nullptr);
            m_pNodeExtAccum->input().addSource(branchOutput());
            m_pNodeExtAccum->setDrawContext(this);
            m_flags |= kOptNodeDrawing | kOptNodeDisplayList;
            struct Restore
            {
                WzGsBaseVectorizer& v;
                WzGsBaseModel* pModel;
                std::uint32_t flags;
                ~Restore()
                {
                    v.m_pNodeExtAccum->input().removeSource(v.branchOutput());
                    v.m_flags = (v.m_flags & ~(kOptNodeDrawing | kOptNodeDisplayList)) |
                                (flags & (kOptNodeDrawing | kOptNodeDisplayList));
                    v.m_pCurrentModel = pModel;
                }
            } restore{*this, pSavedModel, savedFlags};
            updateNode(*pNode);
            WzGeExtents3d e;
            if (pNode->extentsInView(m_pView, e) && e.isValidExtents())
            {
                h.extents = e;
                h.lineweight = std::int32_t(pNode->maxLineweight());
                acc.addExtents(e);
                acc.raiseMaxLineweight(h.lineweight);
            }
        }
        else
        {
            m_flags &= ~kOptNodeDisplayList;
            // Only extents are wanted, straight from the drawing: what cannot
            // widen them may be left out (a model's nodes keep their own).
            struct MeasuredAgainst
            {
                WzGsExtAccum*& pAcc;
                ~MeasuredAgainst() { pAcc = nullptr; }
            } measured{m_pMeasuredAgainst};
            if (m_measuring && !regenerate && !pModel && !pNode && !m_pView->isPerspective())
                m_pMeasuredAgainst = &acc;
            h.displayList = metafileCreate();
            if (h.displayList)
            {
                acc.setView(regenerate && viewAware ? m_pView : nullptr);
                acc.input().addSource(outputBranch().secondOutput());
                struct Detach
                {
                    WzGsExtAccum& acc;
                    WzGiConveyorOutput& source;
                    ~Detach() { acc.input().removeSource(source); }
                } detach{acc, outputBranch().secondOutput()};
                if (regenerate)
                {
                    const std::uint32_t saved = m_flags & kOptNodeDrawing;
                    m_flags &= ~kOptNodeDrawing;
                    WzRxObjectPtr pList = h.displayList;
                    metafileBegin(pList.get());
                    try
                    {
                        const WzGiDrawablePtr pDrawable = m_pView->drawableOf(h);
                        if (pDrawable) draw(pDrawable.get());
                    }
                    catch (...)
                    {
                        metafileEnd(pList.get());
                        m_flags |= saved;
                        throw;
                    }
                    metafileEnd(pList.get());
                    m_flags |= saved;
                }
                else
                {
                    h.displayList = nullptr;
                    drawIntoAccumulator(h, false);
                }
                if (!(m_pView->flags() & kGsViewInvalid) && h.extents.isValidExtents())
                    m_pView->invalidate(h.extents, pModel, h.lineweight);
                if (!regenAbort())
                {
                    WzGeExtents3d e;
                    if (acc.getExtents(e) && e.isValidExtents())
                    {
                        h.extents = vectTransformedBox(e, measuredToWorld());
                        h.lineweight = acc.maxLineweight();
                        if (!(m_pView->flags() & kGsViewInvalid)) m_pView->invalidate(h.extents, pModel, h.lineweight);
                    }
                    else
                    {
                        h.extents = WzGeExtents3d();
                        h.lineweight = 0;
                    }
                }
            }
            else
            {
                acc.setView(nullptr);
                acc.input().addSource(outputBranch().secondOutput());
                struct Detach
                {
                    WzGsExtAccum& acc;
                    WzGiConveyorOutput& source;
                    ~Detach() { acc.input().removeSource(source); }
                } detach{acc, outputBranch().secondOutput()};
                drawIntoAccumulator(h, true);
            }
        }
    }
    WzGeExtents3d e;
    if (acc.getExtents(e) && e.isValidExtents())
    {
        if (fromChildren || (!h.displayList && !pNode)) m_pView->setOverlayExtents(overlay, e, true);
        else m_pView->setOverlayExtents(overlay, h.extents.isValidExtents() ? h.extents : e, true);
    }
}

void WzGsBaseVectorizer::containerExtentsFromChildren(WzGsContainerNode& container, std::uint32_t viewport)
{
    WzGsContainerNode::VpData* pRecord = container.getVpData(viewport, true);
    if (!pRecord) return;
    WzGsExtAccum& acc = drawableAccumulator();
    // From what the container holds, widened by each child's extents.
    acc.resetExtents(pRecord->extents);
    acc.raiseMaxLineweight(pRecord->maxChildLineweight);
    // A child missing its link for the viewport: "Invalid index".
    for (WzGsEntityNode* pChild : container.drawList(viewport))
    {
        WzGeExtents3d box;
        if (pChild->extents(box) && box.isValidExtents()) acc.addExtents(box);
        acc.raiseMaxLineweight(std::int32_t(pChild->maxLineweight()));
    }
    WzGeExtents3d e;
    pRecord->extents = acc.getExtents(e) ? e : WzGeExtents3d();
    pRecord->maxChildLineweight = acc.maxLineweight();
}

bool WzGsBaseVectorizer::metafileHasContent(WzRxObject* pList) const
{
    if (!pList) return false;
    const auto* pMetafile = dynamic_cast<const WzGiGeometryMetafile*>(pList);
    return !pMetafile || pMetafile->firstRecord() != nullptr;
}

WzRxObjectPtr WzGsBaseVectorizer::beginNodeRecording()
{
    m_pNodeExtAccum->resetExtents(WzGeExtents3d());
    m_nodeRecording = true;
    m_recordedLayers.clear();
    m_layersFromNextDrawable = true;
    // The first primitive applies its traits, so its layer is seen.
    setAllTraitsChanged();
    m_layerRuns.clear();
    m_runsMarked = false;
    m_followLayers = false;
    m_firstRunTagged = false;
    WzRxObjectPtr pList = metafileCreate();
    if (pList)
    {
        metafileBegin(pList.get());
        // Node drawing follows the layers drawn on, one list per run.
        if (m_pCurrentModel && m_pView)
        {
            m_layerRuns.push_back(LayerRun{nullptr, pList});
            m_followLayers = true;
        }
        return pList;
    }
    // No lists: what the drawable draws only counts for its extents.
    m_pMutedDestination = &deviceOutput().destination();
    deviceOutput().setDestination(WzGiEmptyGeometry::kVoid());
    return pList;
}

void WzGsBaseVectorizer::cancelNodeRecording(WzRxObject* pList)
{
    finishNodeRecording(pList);
    m_layerRuns.clear();
    m_runsMarked = false;
}

void WzGsBaseVectorizer::finishNodeRecording(WzRxObject* pList)
{
    if (!m_nodeRecording) return;
    m_nodeRecording = false;
    m_layersFromNextDrawable = false;
    // The list being recorded is the last run's.
    if (m_followLayers)
    {
        m_followLayers = false;
        if (!m_layerRuns.empty() && m_layerRuns.back().list) metafileEnd(m_layerRuns.back().list.get());
    }
    else if (pList)
        metafileEnd(pList);
    if (m_pMutedDestination)
    {
        deviceOutput().setDestination(*m_pMutedDestination);
        m_pMutedDestination = nullptr;
    }
}

WzGeMatrix3d WzGsBaseVectorizer::measuredToWorld()
{
    // Measured where primitives leave, in output coordinates; under a
    // projecting eye-to-output transform the accumulators took every point
    // back to the world themselves (the matrix inverse keeps no perspective
    // row).
    const WzGeMatrix3d& toOutput = eyeToOutputTransform();
    if (gsHasPerspectiveRow(toOutput)) return WzGeMatrix3d();
    return modelToViewProc().eyeToWorldTransform() * toOutput.inverse();
}

bool WzGsBaseVectorizer::acceptsSharedReferences() const
{
    // A projection cannot carry one placement over to another in output
    // coordinates.
    return !gsHasPerspectiveRow(eyeToOutputTransform());
}

const WzGsCullingVolume* WzGsBaseVectorizer::cullingObject() const
{
    if (!m_pView || !m_pView->device() || !(m_pView->device()->flags() & kGsDeviceCullingVolumes)) return nullptr;
    // The view holds the volume for as long as the pointer is used here.
    return m_pView->cullingVolumeRef().get();
}

void WzGsBaseVectorizer::pushPlacement(const WzGeMatrix3d& placement, std::uint32_t use)
{
    // An array's repeated cell plays its recordings as shared contents do.
    if (use != kPlacementDisplay && use != kPlacementRepeat) return;
    const WzGeMatrix3d world = m_placements.empty() ? placement : m_placements.back().world * placement;
    // Lists hold output coordinates: back to the world, placed, and out
    // again; taken once for every list played under the placement.
    const WzGeMatrix3d toWorld = measuredToWorld();
    m_placements.push_back(PlayPlacement{world, toWorld.inverse() * world * toWorld});
}

void WzGsBaseVectorizer::popPlacement(std::uint32_t use)
{
    if ((use == kPlacementDisplay || use == kPlacementRepeat) && !m_placements.empty()) m_placements.pop_back();
}

void WzGsBaseVectorizer::outputBackOn()
{
    if ((m_flags & kOptOutputOff) && !usesNodeExtents() && m_pSavedMainDestination)
    {
        deviceOutput().setDestination(*m_pSavedMainDestination);
        m_pSavedMainDestination = nullptr;
    }
    m_flags &= ~kOptOutputOff;
}

void WzGsBaseVectorizer::playNodeList(WzRxObject* pList)
{
    // A list plays into the destination taken as it starts, and it holds
    // only what was drawn: output that the last list left switched off (an
    // invisible part at its end, a frame kept for selection only) would
    // swallow this list whole. Its own traits switch it off again.
    outputBackOn();
    if (m_placements.empty())
    {
        metafilePlay(pList);
        return;
    }
    if (!m_pPlacementXform)
    {
        m_pPlacementXform = wzGiCreateByClass<WzGiXform>();
        if (!m_pPlacementXform)
        {
            metafilePlay(pList);
            return;
        }
        m_pPlacementXform->input().addSource(m_placementEntry);
        m_pPlacementXform->setDrawContext(this);
    }
    const WzGeMatrix3d& placed = m_placements.back().output;
    // Set (and classified) once for the lists of one placement.
    bool same = true;
    const WzGeMatrix3d& current = m_pPlacementXform->transform();
    for (unsigned r = 0; r < 4 && same; ++r)
        for (unsigned c = 0; c < 4 && same; ++c) same = current(r, c) == placed(r, c);
    if (!same) m_pPlacementXform->setTransform(placed);
    WzGiConveyorGeometry& destination = deviceOutput().destination();
    if (m_pPlacedDestination != &destination)
    {
        m_pPlacementXform->output().setDestination(destination);
        m_pPlacedDestination = &destination;
    }
    // The list plays into the transform (playbackDestination) while it
    // plays, and into the output again on every way out.
    struct Back
    {
        bool& placed;
        bool was;
        ~Back() { placed = was; }
    } back{m_playsPlaced, m_playsPlaced};
    m_playsPlaced = true;
    metafilePlay(pList);
}

WzGiConveyorGeometry& WzGsBaseVectorizer::playbackDestination()
{
    return m_playsPlaced ? m_placementEntry.destination() : deviceOutput().destination();
}

bool WzGsBaseVectorizer::endNodeRecording(WzRxObject* pList, WzGeExtents3d& extents, std::int32_t& lineweight)
{
    finishNodeRecording(pList);
    extents = WzGeExtents3d();
    lineweight = m_pNodeExtAccum->maxLineweight();
    WzGeExtents3d e;
    if (m_pNodeExtAccum->getExtents(e))
    {
        const WzGePoint3d& a = e.minPoint();
        const WzGePoint3d& b = e.maxPoint();
        if (std::isnan(a.x + a.y + a.z + b.x + b.y + b.z))
        {
            // Not a number stays one: the node keeps such extents out of range.
            const double nan = std::nan("");
            extents = WzGeExtents3d(WzGePoint3d(nan, nan, nan), WzGePoint3d(nan, nan, nan));
        }
        else if (e.isValidExtents())
        {
            extents = vectTransformedBox(e, measuredToWorld());
        }
    }
    if (!pList) return extents.isValidExtents();
    bool content = m_layerRuns.empty() && metafileHasContent(pList);
    for (const LayerRun& run : m_layerRuns) content = content || metafileHasContent(run.list.get());
    return content;
}

void WzGsBaseVectorizer::displayEntry(DrawableHolder& h, bool withUpdate, WzGsDisplayContext& context)
{
    WzGsNode* pNode = entryNode(h);
    const WzGsBaseVectorizeDevice* pDevice = boundDevice();
    if (pDevice && (pDevice->flags() & kGsDeviceOverlaysPerRenderType) && !(pDevice->flags() & kGsDeviceDisplayAll) &&
        pDevice->overlayState(pDevice->overlayOf(h.model.get())) == 0)
        return;
    DrawableScope scope(*this, h.model.get(), withUpdate && !h.drawableId.isNull());
    if (pNode)
    {
        WzGsBaseModel* const pSavedModel = m_pCurrentModel;
        const std::uint32_t savedFlags = m_flags;
        struct Restore
        {
            WzGsBaseVectorizer& v;
            WzGsBaseModel* pModel;
            std::uint32_t flags;
            ~Restore()
            {
                v.m_flags = (v.m_flags & ~(kOptNodeDrawing | kOptNodeDisplayList)) |
                            (flags & (kOptNodeDrawing | kOptNodeDisplayList));
                v.m_pCurrentModel = pModel;
            }
        } restore{*this, pSavedModel, savedFlags};
        m_flags |= kOptNodeDrawing | kOptNodeDisplayList;
        m_pCurrentModel = dynamic_cast<WzGsBaseModel*>(pNode->model());
        if (withUpdate) updateNode(*pNode);
        pNode->display(context);
        return;
    }
    m_flags &= ~kOptNodeDisplayList;
    if (h.displayList)
    {
        const WzRxObjectPtr pList = h.displayList;
        h.displayList = nullptr;
        metafilePlay(pList.get());
        return;
    }
    const WzGiDrawablePtr pDrawable = m_pView->drawableOf(h);
    if (pDrawable) draw(pDrawable.get());
}

void WzGsBaseVectorizer::displayDrawables(bool withUpdate)
{
    if (!m_pView) return;
    WzGsDisplayContext context(*this);
    refreshModelStamps(m_pView->drawablesForPass());
    forEachPassEntry([&](DrawableHolder& h) { displayEntry(h, withUpdate, context); }, false);
    m_timeLimitExceeded = false;
}

void WzGsBaseVectorizer::selectDrawables(const std::int32_t screenRect[4], std::int32_t mode)
{
    if (!m_pView) return;
    refreshModelStamps(m_pView->drawablesForPass());
    forEachPassEntry(
        [&](DrawableHolder& h) {
            WzGsNode* pNode = entryNode(h);
            auto* pContainer = dynamic_cast<WzGsContainerNode*>(pNode);
            // The next drawable is not a queried container's child.
            struct QueryEnd
            {
                std::uint32_t& flags;
                ~QueryEnd() { flags &= ~std::uint32_t(kSpatialQuery); }
            } queryEnd{m_flags};
            DrawableScope scope(*this, h.model.get(), false);
            const WzGiDrawablePtr pDrawable = m_pView->drawableOf(h);
            WzGsContainerNode::VpData* pRecord =
                pContainer ? pContainer->getVpData(pContainer->viewportIndexFor(m_pView, false), true) : nullptr;
            WzGeExtents3d indexExtents;
            if (!pRecord || !pRecord->spatialIndex || !pRecord->spatialIndex->extents(indexExtents) ||
                !indexExtents.isValidExtents())
            {
                // Nothing indexed: the drawable is drawn whole.
                m_flags &= ~std::uint32_t(kQueryChildren);
                if (pDrawable) draw(pDrawable.get());
                return;
            }
            WzGsBaseModel* const pSavedModel = m_pCurrentModel;
            m_pCurrentModel = dynamic_cast<WzGsBaseModel*>(pNode->model());
            struct ModelRestore
            {
                WzGsBaseVectorizer& v;
                WzGsBaseModel* pModel;
                ~ModelRestore() { v.m_pCurrentModel = pModel; }
            } restoreModel{*this, pSavedModel};
            // The container stands on the descriptor stack for its entities.
            WzGiLocalDrawableDesc desc(m_pTop, h.drawableId, h.drawableId.isNull() ? pDrawable.get() : nullptr, 2);
            // Its entities are selected as the children of a queried container.
            m_flags |= kSpatialQuery | kQueryChildren;
            WzSiSelectVisitor visitor(*this, mode);
            visitor.query(*m_pView, indexExtents, screenRect, *pRecord->spatialIndex);
        },
        true);
}

void WzGsBaseVectorizer::vectorizeView()
{
    if (m_pView && m_pView->sceneDepthRange(nullptr, nullptr))
    {
        updateDrawables(true);
        beforeDisplay();
        displayDrawables(false);
    }
    else
    {
        beforeDisplay();
        displayDrawables(true);
    }
    drawViewportBorder();
}

bool WzGsBaseVectorizer::measureViewExtents(WzGeExtents3d& extents)
{
    if (!m_pView) return false;
    WzGiConveyorOutput& main = deviceOutput();
    WzGiConveyorGeometry& savedMain = main.destination();
    const std::uint32_t savedFlags = m_flags;
    const WzGsBaseVectorizeDevice* pDevice = boundDevice();
    const bool saveOverlay = !pDevice || (pDevice->flags() & kGsDeviceOverlaysPerRenderType);
    const WzGeExtents3d savedOverlay0 = m_pView->overlayExtents(0);
    struct Restore
    {
        WzGsBaseVectorizer& v;
        WzGiConveyorOutput& main;
        WzGiConveyorGeometry& savedMain;
        std::uint32_t flags;
        bool overlay;
        const WzGeExtents3d& overlay0;
        bool skipped;
        ~Restore()
        {
            main.setDestination(savedMain);
            if (overlay) v.m_pView->setOverlayExtents(0, overlay0, false);
            v.m_flags = flags;
            v.setSkipInfiniteLines(skipped);
            v.m_measuring = false;
        }
    } restore{*this, main, savedMain, savedFlags, saveOverlay, savedOverlay0, skipsInfiniteLines()};
    m_measuring = true;
    main.setDestination(WzGiEmptyGeometry::kVoid());
    // Construction lines and rays have no extents: they never widen the
    // extents a view is fitted to.
    setSkipInfiniteLines(true);
    m_flags = kOptMainRenderTypeOnly | kOptNodeDrawing;
    beginViewPass();
    struct End
    {
        WzGsBaseVectorizer& v;
        WzGeMatrix3d eyeToOutput;
        ~End()
        {
            v.setEyeToOutputTransform(eyeToOutput);
            v.endViewPass();
        }
    } end{*this, eyeToOutputTransform()};
    setEyeToOutputTransform(modelToViewProc().eyeToWorldTransform());
    m_pView->notifyModelsOfView(false);
    updateDrawables(false);
    const WzGeExtents3d e = m_pView->overlayExtents(0);
    if (!e.isValidExtents()) return false;
    extents = vectTransformedBox(e, m_pView->worldToEye());
    const WzGeVector3d d = extents.maxPoint() - extents.minPoint();
    return d.x + d.y + d.z > WzGeSettings::defaultTolerance.pointValue;
}

namespace
{
std::atomic<bool> s_skipContained{true};
std::atomic<std::uint64_t> s_containedSkipped{0};
std::atomic<std::uint64_t> s_chargedSkipped{0};

bool measuredFinite(const WzGeExtents3d& e)
{
    const WzGePoint3d &a = e.minPoint(), &b = e.maxPoint();
    return e.isValidExtents() && std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z) &&
           std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.z);
}

// Bit for bit (the matrices' own comparison has a tolerance).
bool measuredSame(const WzGeMatrix3d& a, const WzGeMatrix3d& b)
{
    return std::memcmp(a.entry, b.entry, sizeof a.entry) == 0;
}

bool measuredAffine(const WzGeMatrix3d& m)
{
    return m.isFinite() && m(3, 0) == 0.0 && m(3, 1) == 0.0 && m(3, 2) == 0.0 && m(3, 3) == 1.0;
}

// The input axis that alone makes the row's output axis, when that input
// makes no other output axis (exact zeros around it); -1 otherwise.
int measuredSoleSource(const WzGeMatrix3d& m, unsigned row)
{
    int column = -1;
    for (unsigned j = 0; j < 3; ++j)
        if (m(row, j) != 0.0)
        {
            if (column >= 0) return -1;
            column = int(j);
        }
    if (column < 0) return -1;
    for (unsigned k = 0; k < 3; ++k)
        if (k != row && m(k, unsigned(column)) != 0.0) return -1;
    return column;
}

// Far above the rounding of the few products and sums that take a point
// through the transforms, far below anything an image shows.
constexpr double kMeasuredMargin = 1e-9;
// A circle's reach along an output axis is measured as r sqrt(1 - n^2) from
// its transformed normal: unless the transforms carry a normal along the
// axis exactly, its last bits move the reach by up to some 4e-8 r.
constexpr double kMeasuredCurveMargin = 1e-6;
// Below this, halving a box and the relative margins lose bits or vanish
// (subnormal numbers): such values are measured, never left out.
constexpr double kMeasuredTiny = 1e-100;

// A valid box of finite corners without tiny values (see kMeasuredTiny).
bool measuredUsable(const WzGeExtents3d& e)
{
    const WzGePoint3d &a = e.minPoint(), &b = e.maxPoint();
    const double v[6] = {a.x, a.y, a.z, b.x, b.y, b.z};
    // On the magnitudes' bits: zero, or from the tiny bound up to below
    // infinity (not-a-number lies above it).
    constexpr std::uint64_t kMagnitude = 0x7fffffffffffffffull;
    const std::uint64_t tiny = std::bit_cast<std::uint64_t>(kMeasuredTiny);
    constexpr std::uint64_t infinity = 0x7ff0000000000000ull;
    bool usable = a.x <= b.x && a.y <= b.y && a.z <= b.z;
    for (const double x : v)
    {
        const std::uint64_t m = std::bit_cast<std::uint64_t>(x) & kMagnitude;
        usable &= (m == 0) | (m - tiny < infinity - tiny);
    }
    return usable;
}

// |a| |b| for the 3 by 3 parts.
void measuredAbsProduct(const WzGeMatrix3d& a, const double b[3][3], double out[3][3])
{
    for (unsigned i = 0; i < 3; ++i)
        for (unsigned j = 0; j < 3; ++j)
            out[i][j] = std::fabs(a(i, 0)) * b[0][j] + std::fabs(a(i, 1)) * b[1][j] + std::fabs(a(i, 2)) * b[2][j];
}

bool matrixHasTiny(const WzGeMatrix3d& m)
{
    for (unsigned i = 0; i < 4; ++i)
        for (unsigned j = 0; j < 4; ++j)
            if (m(i, j) != 0.0 && std::fabs(m(i, j)) < kMeasuredTiny) return true;
    return false;
}
} // namespace

void WzGsBaseVectorizer::setSkipsContainedEntities(bool on) noexcept { s_skipContained = on; }

std::uint64_t WzGsBaseVectorizer::containedEntitiesSkipped() noexcept { return s_containedSkipped; }

std::uint64_t WzGsBaseVectorizer::containedChargedSkipped() noexcept { return s_chargedSkipped; }

WzGsBaseVectorizer::MeasuredChargeKey WzGsBaseVectorizer::measuredChargeKey(const WzGiDrawnBoxQuery& query) const
{
    const WzDbObjectId* named = query.chargedAs;
    return MeasuredChargeKey{{named[0].stub(), named[1].stub(), named[2].stub(), viewportObjectId().stub()}};
}

bool WzGsBaseVectorizer::measuredCountKnown(const WzGiDrawnBoxQuery& query)
{
    const auto* pThis = static_cast<const WzGsBaseVectorizer*>(query.pAsker);
    return pThis && pThis->m_measuredCharges.count(pThis->measuredChargeKey(query)) != 0;
}

bool WzGsBaseVectorizer::drawsInsideMeasured(const WzGiDrawable* pDrawable, WzGiDrawnBoxQuery& query) const
{
    if (!s_skipContained || !pDrawable) return false;
    // Lines widened by a scaled lineweight reach beyond their geometry.
    const WzGiLineweightOverrideEntry* pOverride = lineweightOverride();
    if (pOverride && (pOverride->flags & 1u)) return false;
    WzGeExtents3d measured;
    if (!m_pMeasuredAgainst->getExtents(measured) || !measuredUsable(measured)) return false;
    WzGeExtents3d box;
    query.pContext = m_pContext;
    if (!pDrawable->drawnBox(box, query) || !measuredUsable(box)) return false;
    // The box is in world coordinates, the accumulator in output ones: the
    // corners go through the same transforms as the points drawn, widened by
    // what rounding on the way could move a point, from the magnitudes of
    // every stage. The transforms rarely change within a pass: what is read
    // from them is kept while they stay as they are.
    const WzGiModelToViewProc& proc = modelToViewProc();
    const WzGeMatrix3d& toWorld = proc.modelToWorldTransform();
    const WzGeMatrix3d& toEye = proc.worldToEyeTransform();
    const WzGeMatrix3d& toOutput = proc.eyeToOutputTransform();
    MeasuredChain& chain = m_measuredChain;
    if (!chain.known || !measuredSame(chain.toWorld, toWorld) || !measuredSame(chain.toEye, toEye) ||
        !measuredSame(chain.toOutput, toOutput))
    {
        chain.known = true;
        chain.toWorld = toWorld;
        chain.toEye = toEye;
        chain.toOutput = toOutput;
        chain.affine = measuredAffine(toWorld) && measuredAffine(toEye) && measuredAffine(toOutput) &&
                       !matrixHasTiny(toWorld) && !matrixHasTiny(toEye) && !matrixHasTiny(toOutput);
        chain.composite = toOutput * toEye * toWorld;
        // An output axis made from one world axis alone, through exact
        // zeros at every stage, carries a normal along it exactly.
        for (unsigned i = 0; i < 3; ++i)
        {
            const int eye = measuredSoleSource(toOutput, i);
            const int world = eye < 0 ? -1 : measuredSoleSource(toEye, unsigned(eye));
            chain.exactAxis[i] = world >= 0 && measuredSoleSource(toWorld, unsigned(world)) >= 0;
        }
        // Rounding at each stage is relative to what the stage's rows compute
        // from, and passes on through the stages after it; per axis, so that
        // an axis made of exact zeros (a plan view of a flat drawing) keeps no
        // margin. With m1 = |W| m0 + |w|, m2 = |E| m1 + |e|, m3 = |O| m2 + |o|
        // the bound m3 + |O| m2 + |O| |E| m1 is 3 |O| |E| |W| m0
        // + 3 |O| |E| |w| + 2 |O| |e| + |o|. Composing the matrices first
        // stays within the same bound.
        double w[3][3], e[3][3], oe[3][3], oew[3][3];
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j)
            {
                w[i][j] = std::fabs(toWorld(i, j));
                e[i][j] = std::fabs(toEye(i, j));
            }
        measuredAbsProduct(toOutput, e, oe);
        for (unsigned i = 0; i < 3; ++i)
            for (unsigned j = 0; j < 3; ++j)
                oew[i][j] = oe[i][0] * w[0][j] + oe[i][1] * w[1][j] + oe[i][2] * w[2][j];
        for (unsigned i = 0; i < 3; ++i)
        {
            for (unsigned j = 0; j < 3; ++j) chain.roundingOf[i][j] = 3.0 * oew[i][j];
            double shift = std::fabs(toOutput(i, 3));
            for (unsigned k = 0; k < 3; ++k)
                shift += 3.0 * oe[i][k] * std::fabs(toWorld(k, 3)) + 2.0 * std::fabs(toOutput(i, k)) * std::fabs(toEye(k, 3));
            chain.roundingShift[i] = shift;
        }
    }
    if (!chain.affine) return false;
    const WzGePoint3d &lo = box.minPoint(), &hi = box.maxPoint();
    const double m0[3] = {std::max(std::fabs(lo.x), std::fabs(hi.x)), std::max(std::fabs(lo.y), std::fabs(hi.y)),
                          std::max(std::fabs(lo.z), std::fabs(hi.z))};
    double rounding[3];
    for (unsigned i = 0; i < 3; ++i)
        rounding[i] = chain.roundingOf[i][0] * m0[0] + chain.roundingOf[i][1] * m0[1] + chain.roundingOf[i][2] * m0[2] +
                      chain.roundingShift[i];
    // The box of the affine image: the centre mapped, the half sizes by the
    // magnitudes of the rows (its rounding lies within the margin).
    const WzGeMatrix3d& m = chain.composite;
    const double c[3] = {(lo.x + hi.x) * 0.5, (lo.y + hi.y) * 0.5, (lo.z + hi.z) * 0.5};
    const double h[3] = {(hi.x - lo.x) * 0.5, (hi.y - lo.y) * 0.5, (hi.z - lo.z) * 0.5};
    double outLo[3], outHi[3];
    for (unsigned i = 0; i < 3; ++i)
    {
        const double centre = m(i, 0) * c[0] + m(i, 1) * c[1] + m(i, 2) * c[2] + m(i, 3);
        const double half = std::fabs(m(i, 0)) * h[0] + std::fabs(m(i, 1)) * h[1] + std::fabs(m(i, 2)) * h[2];
        outLo[i] = centre - half;
        outHi[i] = centre + half;
    }
    const WzGeExtents3d out(WzGePoint3d(outLo[0], outLo[1], outLo[2]), WzGePoint3d(outHi[0], outHi[1], outHi[2]));
    if (!measuredFinite(out)) return false;
    const WzGeVector3d size = out.maxPoint() - out.minPoint();
    const double sizes[3] = {size.x, size.y, size.z};
    double margin[3] = {rounding[0] * kMeasuredMargin, rounding[1] * kMeasuredMargin, rounding[2] * kMeasuredMargin};
    for (unsigned i = 0; i < 3; ++i)
        if (!chain.exactAxis[i]) margin[i] += kMeasuredCurveMargin * std::max(sizes[(i + 1) % 3], sizes[(i + 2) % 3]);
    const WzGeVector3d t(margin[0], margin[1], margin[2]);
    if (!std::isfinite(t.x) || !std::isfinite(t.y) || !std::isfinite(t.z)) return false;
    const WzGePoint3d a = out.minPoint() - t, b = out.maxPoint() + t;
    // Points are measured from a starting box: beyond it a line measures
    // wider than its geometry, which only a box within it rules out.
    constexpr double start = kWzGiBoxBuilderStart;
    if (!(-start <= a.x && -start <= a.y && -start <= a.z && b.x <= start && b.y <= start && b.z <= start))
        return false;
    const WzGePoint3d &ma = measured.minPoint(), &mb = measured.maxPoint();
    return ma.x <= a.x && ma.y <= a.y && ma.z <= a.z && b.x <= mb.x && b.y <= mb.y && b.z <= mb.z;
}

// --- hooks -----------------------------------------------------------------------------------------

bool WzGsBaseVectorizer::hasViewClipBoundary() const
{
    return m_pView && m_pView->viewportClipBoundary() != nullptr;
}

bool WzGsBaseVectorizer::forwardViewQuery() const
{
    if (m_flags & kOptMainRenderTypeOnly) return false;
    return m_pView && m_pView->modelsValid();
}

WzGiConveyorOutput& WzGsBaseVectorizer::output()
{
    return outputBranch().output();
}

WzGiConveyorOutput& WzGsBaseVectorizer::deviceOutput()
{
    return outputBranch().output();
}

WzGiConveyorOutput& WzGsBaseVectorizer::branchOutput()
{
    return outputBranch().secondOutput();
}

WzGeMatrix3d WzGsBaseVectorizer::outputTransform()
{
    return modelToDeviceMatrix();
}

void WzGsBaseVectorizer::reportDrawableError(WzDbObjectId id, const WzError& error)
{
    ++m_errorCount;
    if (m_errors.size() < kKeptErrors) m_errors.push_back(DrawableError{error.code(), id});
    if (WzGsBaseVectorizeDevice* pDevice = boundDevice()) pDevice->recordDrawableError(error.code(), id);
}

bool WzGsBaseVectorizer::drawPropertiesObject(bool flag, std::uint32_t kinds)
{
    const WzGsPropertiesPtr pProperties = m_pView ? m_pView->propertiesObjectRef() : WzGsPropertiesPtr();
    if (!pProperties) return false;
    pProperties->drawInto(*this, flag, kinds);
    return true;
}

void WzGsBaseVectorizer::forwardToView(const WzGiVisualStyle& style)
{
    if (m_pView) m_pView->setVisualStyle(style);
}

// --- drawing --------------------------------------------------------------------------------------

bool WzGsBaseVectorizer::regenAbort() const
{
    // A node given up must not be kept half drawn, whatever the options.
    if (unitGivenUp()) return true;
    if (m_flags & kOptNoAbort) return false;
    // An array insert whose first cell stands for the others.
    if (const NestedDivert* pDivert = nestedDivert(); pDivert && pDivert->pStop && *pDivert->pStop) return true;
    // A selection stops drawing a drawable once it is found (descriptor
    // flag 1), and everything once it is done.
    if (m_pSelectionSink)
        return (m_pTop && (m_pTop->m_selectionState & WzGiSelectProc::kSkip)) || (m_flags & kOptSelectionDone);
    return WzGiBaseVectorizerImpl::regenAbort();
}

WzGsCacheVectorizer::NestedDivert::OwnGeometryGate* WzGsBaseVectorizer::ownGeometryGate() const
{
    const NestedDivert* pDivert = nestedDivert();
    if (!pDivert || !pDivert->pGate || !m_nodeRecording || !pDivert->pReference) return nullptr;
    return currentDrawable() == pDivert->pReference ? pDivert->pGate : nullptr;
}

bool WzGsBaseVectorizer::dropsOwnGeometry() const
{
    const NestedDivert::OwnGeometryGate* pGate = ownGeometryGate();
    if (!pGate) return false;
    const NestedDivert& divert = *nestedDivert();
    return pGate->state != 0 || (divert.pStop && *divert.pStop);
}

void WzGsBaseVectorizer::setSelectionSink(WzGsSelectionConveyor* pSink) noexcept
{
    m_pSelectionSink = pSink;
    m_flags &= ~(kOptNotSelectable | kOptSelectionDone);
}

void WzGsBaseVectorizer::connectSelectionSink(bool on)
{
    WzGiConveyorOutput& device = deviceOutput();
    WzGiConveyorOutput& main = output();
    WzGiConveyorInput& input = m_pSelectionSink->input();
    if (on)
    {
        if (&device != &main) input.addSource(device);
        input.addSource(main);
    }
    else
    {
        if (&device != &main) input.removeSource(device);
        input.removeSource(main);
    }
}

void WzGsBaseVectorizer::checkSelectionDone()
{
    if (!m_pSelectionSink) return;
    m_pSelectionSink->drawableFinished();
    if (m_pTop && (m_pTop->m_selectionState & WzGiSelectProc::kStop))
    {
        m_pTop->m_selectionState &= ~std::uint32_t(WzGiSelectProc::kStop);
        m_flags |= kOptSelectionDone;
    }
}

bool WzGsBaseVectorizer::selectAsDrawable(WzGiDrawable* pDrawable, WzDbObjectId id, bool readFlags,
                                          std::uint32_t addFlags, void (*select)(void*), void* pData)
{
    if (!pDrawable) return false;
    // Nodes nest as the drawing did, and no deeper than it may.
    if (m_depth >= kMaxDrawNesting)
    {
        ++m_skippedTooDeep;
        return false;
    }
    const WzGiDrawableDesc* pParent = m_pTop;
    if (m_pTop) m_pTop->m_marker = m_marker;
    const std::int64_t savedMarker = m_marker;
    WzGiLocalDrawableDesc desc(m_pTop, id, pDrawable, addFlags);
    struct Level
    {
        WzGsBaseVectorizer& v;
        std::int64_t marker;
        ~Level()
        {
            v.m_marker = marker;
            --v.m_depth;
        }
    } level{*this, savedMarker};
    ++m_depth;
    bool ran = false;
    const auto body = [&]
    {
        if (readFlags)
        {
            const std::uint32_t flags = drawableAttributes(pDrawable);
            m_attributeFlags = flags;
            desc.m_flags = flags | addFlags;
            effectiveTraits();
            if (!needsDrawing(desc.m_flags)) return;
        }
        ran = true;
        select(pData);
    };
    if (readFlags && pParent && (pParent->m_flags & WzGiDrawable::kDrawableIsCompoundObject))
    {
        WzStaticRxObject<WzGiByBlockSaveState> save(*this);
        affectTraits(save.previousByBlock(), save.byBlockTraits());
        resolveByBlockLinetype(save.previousByBlock(), save.byBlockTraits());
        body();
        m_changed = kWzGiAllChanged;
    }
    else
    {
        body();
    }
    if (readFlags && (m_attributeFlags & WzGiDrawable::kDrawableIsCompoundObject)) m_fullReset = true;
    checkSelectionDone();
    if ((m_flags & kOptNotSelectable) && m_pSelectionSink) connectSelectionSink(true);
    m_flags &= ~kOptNotSelectable;
    return ran;
}

bool WzGsBaseVectorizer::partOutsideSelection()
{
    if (m_pTop) m_pTop->m_flags |= WzGiDrawable::kDrawableUsesNesting;
    return m_pSelectionSink && m_pSelectionSink->drawableOutside();
}

bool WzGsBaseVectorizer::isDragging() const
{
    WzRxObjectPtr pValue = vectDeviceProperty(boundDevice(), u"DrawDragging");
    const auto* pVariant = dynamic_cast<const WzRxVariant*>(pValue.get());
    if (!pVariant || pVariant->kind() != WzVariant::kBool) return false;
    return pVariant->asBool();
}

bool wzGsDeviceIntProperty(WzGsBaseVectorizeDevice* pDevice, const char16_t* pName, std::int64_t& value)
{
    WzRxObjectPtr pValue = vectDeviceProperty(pDevice, pName);
    const auto* pVariant = dynamic_cast<const WzRxVariant*>(pValue.get());
    if (!pVariant || pVariant->kind() < WzVariant::kInt8 || pVariant->kind() > WzVariant::kInt64) return false;
    value = pVariant->asInt64();
    return true;
}

void WzGsBaseVectorizer::draw(WzGiDrawable* pDrawable)
{
    if (pDrawable && !regenAbort())
    {
        const WzDbObjectId id = pDrawable->id();
        // A block that inserts itself, or nesting without end, is refused
        // and reported instead of dropped in silence.
        if (m_depth >= kMaxDrawNesting)
        {
            noteNesting(m_depth + 1);
            reportDrawableError(id, WzError(eOutOfRange));
            return;
        }
        for (const WzGiDrawableDesc* p = m_pTop; p; p = p->m_pParent)
            if (id.isNull() ? (p->m_id.isNull() && p->m_pDrawable == pDrawable) : p->m_id.stub() == id.stub())
            {
                reportDrawableError(id, WzError(eEntityReferencesItself));
                return;
            }
    }
    // A drawable failing in its attributes or traits, before it draws,
    // fails alone like one failing while it draws.
    try
    {
        // An attribute of the reference being recorded goes to its node,
        // which draws it (so it is not on the drawing's path yet). One that
        // a drawable nested in the reference draws is that drawable's.
        if (const NestedDivert* pDivert = nestedDivert();
            pDivert && pDrawable && m_nodeRecording && m_followLayers && !m_layerRuns.empty() &&
            (!pDivert->pReference || currentDrawable() == pDivert->pReference) && pDivert->isAttribute &&
            pDivert->isAttribute(pDivert->pData, pDrawable))
        {
            divertNested(pDrawable, true);
            return;
        }
        const NestedDivert* pOuter = nestedDivert();
        WzGiBaseVectorizerImpl::draw(pDrawable);
        if (pOuter && pOuter->finish && pDrawable && pDrawable == pOuter->pReference && m_nodeRecording)
            finishDivertedReference(*pOuter);
    }
    catch (...)
    {
        reportCurrentFailure(pDrawable->id());
    }
}

void WzGsBaseVectorizer::reportCurrentFailure(WzDbObjectId id)
{
    try
    {
        throw;
    }
    catch (const WzGsDrawCancelException&)
    {
        throw;
    }
    catch (const std::bad_alloc&)
    {
        throw;
    }
    catch (...)
    {
        reportHandledFailure(id);
    }
}

void WzGsBaseVectorizer::finishDivertedReference(const NestedDivert& divert)
{
    std::vector<WzGeVector3d> repeatedAt;
    divert.finish(divert.pData, repeatedAt);
    WzGeExtents3d box;
    if (repeatedAt.empty() || !m_pNodeExtAccum->getExtents(box)) return;
    // World offsets become offsets where primitives are measured.
    const WzGeMatrix3d toOutput = worldToMeasured();
    const WzGeExtents3d first = box;
    for (const WzGeVector3d& offset : repeatedAt)
    {
        const WzGeVector3d step = toOutput.multiplyVector(offset);
        WzGeExtents3d copy(first.minPoint() + step, first.maxPoint() + step);
        if (copy.isValidExtents()) m_pNodeExtAccum->addExtents(copy);
    }
}

void WzGsBaseVectorizer::divertNested(WzGiDrawable* pDrawable, bool attribute)
{
    const NestedDivert divert = *nestedDivert();
    // The run before ends; the marker, once in a recording, stands on its
    // layer.
    WzGsNode* pLayer = m_layerRuns.back().pLayer;
    if (m_layerRuns.back().list) metafileEnd(m_layerRuns.back().list.get());
    if (!m_runsMarked) m_layerRuns.push_back(LayerRun{pLayer, wzGsCreateNestedMetafile()});
    m_runsMarked = true;
    // The contents' nodes record on their own: the reference's recording is
    // set aside meanwhile and taken up again after.
    struct Paused
    {
        WzGsBaseVectorizer& v;
        std::vector<LayerRun> runs;
        bool runsMarked;
        std::vector<WzDbObjectId> layers;
        bool layersFromNext;
        bool firstRunTagged;
        WzGiConveyorGeometry* pMuted;
        WzGeExtents3d box;
        bool boxValid;
        std::int32_t lineweight;
        const NestedDivert* pDivert;
        std::uint32_t deps;
        std::uint32_t& contentsAware;
        Paused(WzGsBaseVectorizer& vect, std::uint32_t& aware)
            : v(vect),
              runs(std::move(vect.m_layerRuns)),
              runsMarked(vect.m_runsMarked),
              layers(std::move(vect.m_recordedLayers)),
              layersFromNext(vect.m_layersFromNextDrawable),
              firstRunTagged(vect.m_firstRunTagged),
              pMuted(vect.m_pMutedDestination),
              boxValid(vect.m_pNodeExtAccum->getExtents(box)),
              lineweight(vect.m_pNodeExtAccum->maxLineweight()),
              pDivert(vect.nestedDivert()),
              deps(vect.viewDependencies()),
              contentsAware(aware)
        {
            v.m_layerRuns.clear();
            v.m_runsMarked = false;
            v.m_recordedLayers.clear();
            v.m_nodeRecording = false;
            v.m_followLayers = false;
            v.m_layersFromNextDrawable = false;
            v.m_pMutedDestination = nullptr;
            v.setNestedDivert(nullptr);
        }
        ~Paused()
        {
            v.m_layerRuns = std::move(runs);
            v.m_runsMarked = runsMarked;
            v.m_recordedLayers = std::move(layers);
            v.m_nodeRecording = true;
            v.m_followLayers = true;
            v.m_layersFromNextDrawable = layersFromNext;
            v.m_firstRunTagged = firstRunTagged;
            v.m_pMutedDestination = pMuted;
            v.m_pNodeExtAccum->resetExtents(boxValid ? box : WzGeExtents3d());
            v.m_pNodeExtAccum->raiseMaxLineweight(lineweight);
            v.setNestedDivert(pDivert);
            v.setViewDependencies(deps | contentsAware);
        }
        Paused(const Paused&) = delete;
        Paused& operator=(const Paused&) = delete;
    };
    WzGeExtents3d contents;
    std::int32_t contentsLineweight = 0;
    std::uint32_t contentsAware = 0;
    // What the reference draws after its block goes into a run of its own,
    // also when the block failed.
    auto nextRun = [&]
    {
        m_layerRuns.push_back(LayerRun{pLayer, metafileCreate()});
        if (m_layerRuns.back().list) metafileBegin(m_layerRuns.back().list.get());
    };
    try
    {
        Paused paused(*this, contentsAware);
        divert.draw(divert.pData, pDrawable, attribute, contents, contentsLineweight, contentsAware);
    }
    catch (...)
    {
        nextRun();
        throw;
    }
    // What the contents cover counts for the reference, measured where
    // primitives leave as the recording measures.
    if (contents.isValidExtents())
    {
        const WzGeMatrix3d toOutput = worldToMeasured();
        m_pNodeExtAccum->addExtents(vectTransformedBox(contents, toOutput));
    }
    m_pNodeExtAccum->raiseMaxLineweight(contentsLineweight);
    nextRun();
}

bool WzGsBaseVectorizer::doDraw(std::uint32_t flags, WzGiDrawable* pDrawable)
{
    if (const NestedDivert* pDivert = nestedDivert();
        pDivert && m_nodeRecording && m_followLayers && !m_layerRuns.empty() && pDrawable)
    {
        if (!pDivert->blockId.isNull() && pDrawable->id() == pDivert->blockId)
        {
            if (!pDivert->takesBlock || pDivert->takesBlock(pDivert->pData))
            {
                divertNested(pDrawable, false);
                return true;
            }
            // The block is recorded with the reference: what it draws (its
            // transforms, the attributes of references inside it) is not the
            // reference's own.
            struct Aside
            {
                WzGsBaseVectorizer& v;
                const NestedDivert* pDivert;
                ~Aside() { v.setNestedDivert(pDivert); }
            } aside{*this, pDivert};
            setNestedDivert(nullptr);
            return doDraw(flags, pDrawable);
        }
    }
    if (m_flags & kFlagViewportAppData) m_options2 |= 0x4000000;
    // The drawing context leaves out persistent drawables of viewports that
    // carry the application's data (other than its own objects).
    const WzGiDrawableDesc* pDesc = m_pTop;
    if (m_viewportAppData && pDesc)
    {
        const WzGiDrawableDesc* pParent = pDesc->m_pParent;
        bool filter = true;
        std::uint32_t word = flags;
        if (m_flags & kOptNodeDisplayList)
        {
            if (pParent) word |= kVectFilterNested;
        }
        else if (pParent)
        {
            if (!(!pParent->m_pParent && (pParent->m_flags & 2))) word |= kVectFilterNested;
        }
        else if (flags & kVectDrawFlagSkipFilter)
            filter = false;
        if (filter && !(word & kVectFilterNested) && pDrawable->isPersistent())
        {
            const WzRxClass* pClass = pDrawable->dynamicClass();
            if (!pClass || pClass->className() != WzString(u"AcModelDocObj")) return true;
        }
    }
    if (m_layersFromNextDrawable)
    {
        // The recorded drawable's own layer, resolved from its attributes;
        // what was resolved before it does not count.
        m_layersFromNextDrawable = false;
        m_recordedLayers.assign(1, effectiveTraits().m_layerId);
    }
    // One of the drawing's own entities that cannot widen the extents a
    // measuring pass has gathered adds nothing to them. One whose drawing
    // charges the work budget (the copies of a block) is left out only once
    // another naming the same count was seen to charge it without spending
    // the budget, and only while what is left covers it: it is charged
    // that, and what follows is cut where it would have been.
    bool observeCharge = false;
    MeasuredChargeKey chargeKey{};
    std::uint64_t leftBefore = 0, errorsBefore = 0;
    if (m_pMeasuredAgainst && m_ownDepth == m_depth && !m_pSelectionSink)
    {
        WzGiDrawnBoxQuery query;
        query.pCountKnown = &WzGsBaseVectorizer::measuredCountKnown;
        query.pAsker = this;
        const bool inside = drawsInsideMeasured(pDrawable, query);
        const WzDbObjectId* named = query.chargedAs;
        if (named[0].isNull() && named[1].isNull() && named[2].isNull())
        {
            if (inside)
            {
                ++s_containedSkipped;
                return true;
            }
        }
        else
        {
            chargeKey = measuredChargeKey(query);
            const auto seen = m_measuredCharges.find(chargeKey);
            if (seen == m_measuredCharges.end())
            {
                observeCharge = true;
                leftBefore = m_pContext->drawBudgetLeft();
                errorsBefore = m_errorCount;
            }
            else if (inside && seen->second <= m_pContext->drawBudgetLeft() && m_pContext->chargeDraw(seen->second))
            {
                ++s_containedSkipped;
                ++s_chargedSkipped;
                return true;
            }
        }
    }
    // Under a live section a sectionable drawable is replaced by what the
    // section cuts from it.
    if (m_pLiveSection && !m_drawingSectionLists && effectiveTraits().m_flags & WzGiSubEntityTraitsData::kSectionable)
    {
        bool drawn = true;
        if (drawSectionGeometry(pDrawable, drawn)) return drawn;
    }
    const std::uint32_t savedRecording = m_flags & kOptRecordTransforms;
    // What the drawable pushes and leaves is popped after it, so that it
    // does not move or cut the drawables that follow.
    const std::uint32_t transformDepth = m_transformDepth, clipDepth = m_clipDepth;
    const std::int64_t ownMarker = m_marker;
    const bool inAttributes = (m_drawingFlags & kAttributesSegment) != 0;
    bool done = true;
    try
    {
        done = WzGiBaseVectorizerImpl::doDraw(flags, pDrawable);
        afterNodeDraw(flags, pDrawable);
        // A count cut short by the budget or a failure is no count.
        if (observeCharge && !m_pContext->drawBudgetSpent() && m_errorCount == errorsBefore)
            m_measuredCharges.emplace(chargeKey, leftBefore - m_pContext->drawBudgetLeft());
    }
    catch (...)
    {
        try
        {
            reportCurrentFailure(pDrawable->id());
        }
        catch (...)
        {
            // A cancel or out of memory leaves the pass.
            popLeftovers(transformDepth, clipDepth);
            m_flags = (m_flags & ~kOptRecordTransforms) | savedRecording;
            throw;
        }
    }
    if (popLeftovers(transformDepth, clipDepth)) reportDrawableError(pDrawable->id(), WzError(eInvalidInput));
    // A drawable whose attributes were drawn is told whole with the marker
    // it began with: its last attribute's marker names no part of it.
    if (m_pSelectionSink && !inAttributes && (m_drawingFlags & kAttributesSegment)) m_marker = ownMarker;
    checkSelectionDone();
    // Output switched off for an invisible part comes back for what follows.
    outputBackOn();
    // So does the selection of an unselectable part: what follows starts
    // selectable, connected to the sink.
    if ((m_flags & kOptNotSelectable) && m_pSelectionSink) connectSelectionSink(true);
    m_flags &= ~kOptNotSelectable;
    if (m_pSavedSecondDestination && !(effectiveTraits().m_drawFlags & 0x200000))
    {
        branchOutput().setDestination(*m_pSavedSecondDestination);
        m_pSavedSecondDestination = nullptr;
    }
    m_flags = (m_flags & ~kOptRecordTransforms) | savedRecording;
    return done;
}

void WzGsBaseVectorizer::afterNodeDraw(std::uint32_t flags, WzGiDrawable* pDrawable)
{
    WzGsUpdateState* pState = currentUpdateState();
    if (!(m_flags & kOptNodeDisplayList) || (m_flags & kOptMainRenderTypeOnly) || !m_pTop || !m_pTop->m_pParent ||
        !pState || !pState->root())
        return;
    WzGsUpdateRoot& root = *pState->root();
    WzGsUpdateContext* pContext = root.callerContext();
    // The container being updated lists the lights drawn inside it; the
    // contents of a shared block definition are drawn for several places,
    // so their lights are not listed from them.
    if (pContext && wzGsIsLightType(pDrawable->drawableType()) && m_pCurrentModel &&
        m_pCurrentModel->lightsInBlocksEnabled() && !pState->sharedChain())
    {
        WzGsNode* pNode = root.container();
        if (pNode && pNode->isContainer()) static_cast<WzGsContainerNode*>(pNode)->addLight(*pContext, pDrawable);
    }
    const WzGiDrawableDesc& own = pState->descriptor();
    if ((flags & 4) && own.m_id.isNull() && !own.m_pDrawable && m_followLayers && !m_layerRuns.empty())
    {
        refreshLayerTraits(m_traits.m_layerId);
        if (pContext) pContext->addLayerNode(m_pCachedLayerNode);
    }
}

void WzGsBaseVectorizer::affectTraits(const WzGiSubEntityTraitsData* pByBlock, WzGiSubEntityTraitsData& traits)
{
    WzGiBaseVectorizerImpl::affectTraits(pByBlock, traits);
    // The material's traits come from its node in the model: taken once,
    // handed over again only when the material changes.
    if (m_pCurrentModel && !traits.m_materialId.isNull())
        if (WzGsMaterialCache* pCache = m_pCurrentModel->materialCache())
        {
            pCache->setMaterial(*this, traits.m_materialId);
            const WzGsMaterialNode* pNode = pCache->currentNode();
            if (pNode && pNode->traitsTaken() && pNode->persistentId() == traits.m_materialId)
                setMaterialTraits(traits.m_materialId, pNode->traits(), false);
        }
    // Also what lies on a layer that is off or frozen: its recording
    // depends on the layer all the same.
    if (m_nodeRecording)
    {
        bool known = false;
        for (const WzDbObjectId& id : m_recordedLayers) known = known || id.stub() == traits.m_layerId.stub();
        if (!known) m_recordedLayers.push_back(traits.m_layerId);
    }
}

void WzGsBaseVectorizer::onTraitsApplied()
{
    const WzGiSubEntityTraitsData& e = effectiveTraits();
    // Draw when normal (1), select when normal (2), draw and select when
    // highlighted (4, 8).
    std::uint32_t mask = 15;
    if (e.m_flags & 0x100) mask = 10;
    if (e.m_flags & 0x1) mask &= ~10u;
    if (e.m_flags & 0x2) mask &= ~1u;
    if (m_flags & kOptHighlighted) mask >>= 2;
    const bool draw = (mask & 1) != 0;
    const bool outputOn = !(m_flags & kOptOutputOff);
    if (m_pSelectionSink)
    {
        // During a selection only selectability counts.
        const bool select = (mask & 2) != 0;
        if (select == ((m_flags & kOptNotSelectable) != 0))
        {
            connectSelectionSink(select);
            m_flags ^= kOptNotSelectable;
        }
    }
    else if (draw != outputOn)
    {
        if (!draw)
        {
            m_flags |= kOptOutputOff;
            if (!usesNodeExtents())
            {
                m_pSavedMainDestination = &deviceOutput().destination();
                deviceOutput().setDestination(WzGiEmptyGeometry::kVoid());
            }
        }
        else
        {
            m_flags &= ~kOptOutputOff;
            if (!usesNodeExtents() && m_pSavedMainDestination)
            {
                deviceOutput().setDestination(*m_pSavedMainDestination);
                m_pSavedMainDestination = nullptr;
            }
        }
    }
    if (!m_pSelectionSink && (e.m_flags & 0xFF) == 2 && !usesNodeExtents()) m_options2 |= 0x10000000;
    if (e.m_drawFlags & 0x10000) m_options2 |= 0x100000;
    if (e.m_drawFlags & 0x200000)
    {
        m_options2 |= 0x400000;
        if ((m_flags & kOptDirectDraw) && !m_pSavedSecondDestination)
        {
            m_pSavedSecondDestination = &branchOutput().destination();
            branchOutput().setDestination(WzGiEmptyGeometry::kVoid());
        }
    }
    else if ((m_flags & kOptDirectDraw) && m_pSavedSecondDestination)
    {
        branchOutput().setDestination(*m_pSavedSecondDestination);
        m_pSavedSecondDestination = nullptr;
    }
    // While a node draws, what follows lies on the traits' layer.
    if (m_pCurrentModel && m_followLayers) followLayer(e.m_layerId, false);
}

void WzGsBaseVectorizer::setSelectionMarker(std::int64_t marker)
{
    if (marker == selectionMarker()) return;
    WzGiBaseVectorizerImpl::setSelectionMarker(marker);
    // A section's foreground: faces (markers 5, 9, ...) and edges (6, 10,
    // ...) take their own transparencies.
    if (!(m_flags & kOptSectionTransparency)) return;
    int which = -1;
    if (marker >= 5 && (marker - 5) % 4 == 0)
        which = 0;
    else if (marker >= 6 && (marker - 6) % 4 == 0)
        which = 1;
    if (which < 0 || effectiveTraits().m_transparency == m_sectionTransparencies[which]) return;
    setTransparency(m_sectionTransparencies[which]);
    effectiveTraits();
    onTraitsApplied();
}

void WzGsBaseVectorizer::startAttributesSegment()
{
    // Only the reference's own section: one that a drawable nested in it
    // announces belongs to that drawable.
    const NestedDivert* pDivert = nestedDivert();
    if (pDivert && pDivert->beginAttributes && m_nodeRecording &&
        (!pDivert->pReference || currentDrawable() == pDivert->pReference))
        pDivert->beginAttributes(pDivert->pData);
    WzGiBaseVectorizerImpl::startAttributesSegment();
}

void WzGsBaseVectorizer::pushModelTransform(const WzGeMatrix3d& xfm)
{
    logPushTransform(xfm);
    WzGiBaseVectorizerImpl::pushModelTransform(xfm);
    ++m_transformDepth;
    // Only the reference's own pushes: its block and attributes draw with
    // the divert set aside.
    if (const NestedDivert* pDivert = nestedDivert(); pDivert && pDivert->pushedTransform && m_nodeRecording)
        pDivert->pushedTransform(pDivert->pData, xfm);
}

void WzGsBaseVectorizer::pushModelTransform(const WzGeVector3d& normal)
{
    pushModelTransform(WzGeMatrix3d::planeToWorld(normal));
}

void WzGsBaseVectorizer::popModelTransform()
{
    logPopTransform();
    WzGiBaseVectorizerImpl::popModelTransform();
    if (m_transformDepth) --m_transformDepth;
}

void WzGsBaseVectorizer::pushClipBoundary(WzGiClipBoundary* pBoundary, WzGiAbstractClipBoundary* pAbstract)
{
    if (!pBoundary) return;
    if (dropsOwnGeometry())
    {
        ++ownGeometryGate()->droppedClipPushes;
        return;
    }
    logPushClip(*pBoundary, pAbstract);
    WzGiBaseVectorizerImpl::pushClipBoundary(pBoundary, pAbstract);
    ++m_clipDepth;
}

void WzGsBaseVectorizer::pushClipBoundary(WzGiClipBoundary* pBoundary)
{
    pushClipBoundary(pBoundary, nullptr);
}

void WzGsBaseVectorizer::popClipBoundary()
{
    if (NestedDivert::OwnGeometryGate* pGate = ownGeometryGate(); pGate && pGate->droppedClipPushes)
    {
        --pGate->droppedClipPushes;
        return;
    }
    logPopClip();
    WzGiBaseVectorizerImpl::popClipBoundary();
    if (m_clipDepth) --m_clipDepth;
}

bool WzGsBaseVectorizer::popLeftovers(std::uint32_t transformDepth, std::uint32_t clipDepth)
{
    const bool any = m_transformDepth > transformDepth || m_clipDepth > clipDepth;
    while (m_clipDepth > clipDepth) popClipBoundary();
    while (m_transformDepth > transformDepth) popModelTransform();
    return any;
}

// --- layer traits ---------------------------------------------------------------------------------

WzGsLayerNode* WzGsBaseVectorizer::layerNodeFor(WzDbObjectId layerId)
{
    if (!m_pCurrentModel || !m_pView) return nullptr;
    if (!(m_pCachedLayerNode && m_cachedLayerId == layerId && m_pCachedLayerNode->model() == m_pCurrentModel &&
          !isIdErased(layerId)))
    {
        m_pCachedLayerNode = nullptr;
        m_cachedLayerId = WzDbObjectId();
        // An erased layer is looked for each time, as it may come back.
        const bool erased = isIdErased(layerId);
        const auto found = erased ? m_passLayerNodes.end() : m_passLayerNodes.find(layerId.stub());
        if (found != m_passLayerNodes.end() && found->second.pModel == m_pCurrentModel)
            m_pCachedLayerNode = found->second.pNode;
        else
        {
            m_pCachedLayerNode = m_pCurrentModel->gsLayerNode(layerId, m_pView);
            if (!m_pCachedLayerNode) return nullptr;
            if (!erased) m_passLayerNodes[layerId.stub()] = PassLayerNode{m_pCachedLayerNode, m_pCurrentModel};
        }
        m_cachedLayerId = layerId;
    }
    m_pCachedLayerNode->refreshTraits(*this, *m_pView,
                                      viewportIndexOf(static_cast<WzGsBaseModel*>(m_pCachedLayerNode->model())));
    return m_pCachedLayerNode;
}

WzDbObjectId WzGsBaseVectorizer::refreshLayerTraits(WzDbObjectId layerId)
{
    m_pLayerTraitsRecord = nullptr;
    WzGsLayerNode* pNode = m_pCurrentModel ? layerNodeFor(layerId) : nullptr;
    const std::uint32_t index = pNode ? viewportIndexOf(m_pCurrentModel) : 0u;
    // A node whose layer could not be read answers nothing: the layer
    // itself is asked.
    if (!pNode || !pNode->isReadyFor(index)) return WzGiBaseVectorizerImpl::refreshLayerTraits(layerId);
    // Past the node's per-viewport records: "Invalid index".
    const WzGiLayerTraitsData& record = pNode->traitsForView(index);
    m_pLayerTraitsRecord = &record;
    // What is drawn directly later on this layer reads the same record.
    m_layerTaker.reset();
    m_layerTaker.data() = record;
    // Nothing of a frozen layer is drawn: its run ends without a list
    // (unless the layer stands in for the block's layer).
    if ((record.m_flags & WzGiLayerTraitsData::kFrozen) && !(m_pTop && (m_pTop->m_flags & 0x10)) &&
        (!(record.m_flags & WzGiLayerTraitsData::kLayerZero) || !byBlockTraits()))
        followLayer(layerId, true);
    return pNode->isPersistent() ? pNode->layerId() : WzDbObjectId();
}

void WzGsBaseVectorizer::followLayer(WzDbObjectId layerId, bool endOnly)
{
    if (!m_followLayers || m_layerRuns.empty() || !m_pCurrentModel) return;
    WzGsLayerNode* pNode = layerNodeFor(layerId);
    LayerRun* pRun = &m_layerRuns.back();
    // The first run's list was begun with the recording: it takes the
    // layer of the first traits applied.
    if (!m_firstRunTagged)
    {
        m_firstRunTagged = true;
        pRun->pLayer = pNode;
        return;
    }
    // The same layer, or a run that takes whatever follows (no layer node).
    if (pRun->list && (pRun->pLayer == pNode || !pRun->pLayer)) return;
    if (pRun->list)
    {
        // One list for every layer: what it holds lies on layers unknown.
        if (m_layerSplitMode == 0)
        {
            pRun->pLayer = nullptr;
            return;
        }
        metafileEnd(pRun->list.get());
        m_layerRuns.emplace_back();
        pRun = &m_layerRuns.back();
    }
    else if (pRun->pLayer)
    {
        // A run ended on a frozen layer stays as its marker.
        auto* pLayer = static_cast<WzGsLayerNode*>(pRun->pLayer);
        const std::uint32_t index = viewportIndexOf(m_pCurrentModel);
        if (pLayer->isReadyFor(index) && (pLayer->traitsForView(index).m_flags & WzGiLayerTraitsData::kFrozen))
        {
            m_layerRuns.emplace_back();
            pRun = &m_layerRuns.back();
        }
    }
    pRun->pLayer = pNode;
    if (endOnly) return;
    pRun->list = metafileCreate();
    if (pRun->list) metafileBegin(pRun->list.get());
}

const WzGiLayerTraitsData& WzGsBaseVectorizer::layerTraitsData() const
{
    if (m_pCurrentModel && m_pLayerTraitsRecord) return *m_pLayerTraitsRecord;
    return WzGiBaseVectorizerImpl::layerTraitsData();
}

void WzGsBaseVectorizer::setTraitsChanged(std::uint32_t bits, bool on)
{
    m_traitsChangedFlag = true;
    WzGiBaseVectorizerImpl::setTraitsChanged(bits, on);
}

void WzGsBaseVectorizer::setAllTraitsChanged()
{
    m_traitsChangedFlag = true;
    WzGiBaseVectorizerImpl::setAllTraitsChanged();
}

void WzGsBaseVectorizer::applyTraitsRecord(const WzGiSubEntityTraitsData& record)
{
    setEffectiveTraits(record, nullptr);
}

void WzGsBaseVectorizer::enterUpdateState(WzGsUpdateState& state, WzGsUpdateState* pPrevious)
{
    if (m_options2 & 0x20000)
    {
        m_traits = WzGiSubEntityTraitsData();
        setAllTraitsChanged();
    }
    m_options2 = 0;
    if (&state != pPrevious)
    {
        setByBlockTraits(state.blockTraits());
        if (!state.blockTraits() || (state.flags() & WzGsUpdateState::kOwnsBlockTraits))
        {
            m_traits = WzGiSubEntityTraitsData();
            setAllTraitsChanged();
        }
    }
    // Between a state and its own child the saved traits are taken again.
    const bool related =
        pPrevious && ((state.parent() == pPrevious && (state.flags() & WzGsUpdateState::kOwnsTraits)) ||
                      (pPrevious->parent() == &state && (pPrevious->flags() & WzGsUpdateState::kOwnsTraits)));
    if ((m_traitsChangedFlag || related) && state.traits()) applyTraitsRecord(*state.traits());
    const WzGiDrawableDesc& desc = state.descriptor();
    const bool named = !desc.m_id.isNull() || desc.m_pDrawable;
    setSelectionMarkerValue(named ? desc.m_marker : 0);
    setCurrentUpdateState(&state);
    m_traitsChangedFlag = false;
    setVectFlags(WzGsCacheVectorizer::kStateFlag40, (state.flags() & WzGsUpdateState::kVectorizerFlag80) != 0);
}

bool WzGsBaseVectorizer::traitsChangedFlag() const noexcept
{
    return m_traitsChangedFlag;
}

void WzGsBaseVectorizer::playWithMode(WzRxObject* pList, std::int32_t mode)
{
    const std::int32_t saved = m_playMode;
    m_playMode = mode;
    struct Restore
    {
        std::int32_t& slot;
        std::int32_t value;
        ~Restore() { slot = value; }
    } restore{m_playMode, saved};
    metafilePlay(pList);
}

// --- the viewport border ---------------------------------------------------------------------------

void WzGsBaseVectorizer::drawViewportBorder()
{
    if (!m_pView || m_pContext->firstFlag() || !m_pView->isViewportBorderVisible()) return;
    WzGsViewImpl& view = *m_pView;
    const std::uint32_t savedFlags = m_flags;
    m_flags |= kOptNodeDrawing | kOptBorder;
    std::uint32_t colorRef = 0;
    std::int32_t weight = 0;
    view.viewportBorderProperties(colorRef, weight);
    effectiveTraits();
    m_traits = WzGiSubEntityTraitsData();
    setAllTraitsChanged();
    // The colour reference keeps red in its lowest byte.
    setTrueColor(WzCmEntityColor((std::uint32_t(WzCmEntityColor::kByColor) << 24) | ((colorRef & 0xFF) << 16) |
                                 (colorRef & 0xFF00) | ((colorRef >> 16) & 0xFF)));
    WzGiDrawableDesc desc;
    desc.m_pParent = m_pTop;
    desc.m_id = view.storedClientInfo().viewportObject;
    m_pTop = &desc;

    // The border weight goes into entry 0 of the view's lineweight table
    // (the 0.00 mm lineweight) for the time of the call.
    const std::int32_t savedLineweight = m_traits.m_lineWeight;
    setLineWeight(0);
    std::vector<std::uint8_t> table = view.lineweightEnum();
    if (table.empty()) table.push_back(0);
    table[0] = static_cast<std::uint8_t>(std::clamp(weight, 0, 255));
    view.swapLineweightEnum(table);
    setAllTraitsChanged();

    struct Restore
    {
        WzGsBaseVectorizer& v;
        WzGsViewImpl& view;
        std::int32_t lineweight;
        std::vector<std::uint8_t>& table;
        WzGiDrawableDesc& desc;
        std::uint32_t flags;
        ~Restore()
        {
            v.setLineWeight(lineweight);
            view.swapLineweightEnum(table);
            v.m_pTop = desc.m_pParent;
            v.m_flags = flags;
        }
    } restore{*this, view, savedLineweight, table, desc, savedFlags};

    std::vector<std::int32_t> counts;
    std::vector<WzGePoint2d> points;
    view.viewportClipRegion(counts, points);
    std::vector<std::vector<WzGePoint3d>> contours;
    if (!counts.empty())
    {
        const std::uint32_t viewFlags = view.flags();
        view.setFlags(viewFlags & ~kGsViewPerspective);
        WzGeMatrix3d toEye;
        try
        {
            toEye = (view.screenMatrix() * view.projectionMatrix()).inverse();
        }
        catch (...)
        {
            view.setFlags(viewFlags);
            throw;
        }
        view.setFlags(viewFlags);
        std::size_t at = 0;
        for (const std::int32_t n : counts)
        {
            if (n <= 0) continue;
            if (at + std::size_t(n) > points.size()) throw WzError(eInvalidIndex);
            std::vector<WzGePoint3d> c;
            bool finite = true;
            for (std::int32_t k = 0; k < n; ++k)
            {
                WzGePoint3d p = toEye.multiplyPoint(WzGePoint3d(points[at + k].x, points[at + k].y, 0.0));
                p.z = 0.0;
                if (view.isPerspective()) view.fromPerspective(p);
                finite = finite && std::isfinite(p.x) && std::isfinite(p.y);
                c.push_back(p);
            }
            at += std::size_t(n);
            // A contour with a point that is no number has no outline to draw.
            if (!finite) continue;
            c.push_back(c.front());
            contours.push_back(std::move(c));
        }
    }
    else
    {
        WzGePoint2d ll, ur;
        view.eyeFieldCorners(ll, ur);
        contours.push_back({WzGePoint3d(ll.x, ll.y, 0.0), WzGePoint3d(ll.x, ur.y, 0.0), WzGePoint3d(ur.x, ur.y, 0.0),
                            WzGePoint3d(ur.x, ll.y, 0.0), WzGePoint3d(ll.x, ll.y, 0.0)});
    }
    for (const std::vector<WzGePoint3d>& c : contours)
    {
        WzRxObjectPtr pList = (savedFlags & kOptNodeDisplayList) ? metafileCreate() : WzRxObjectPtr();
        if (pList)
        {
            metafileBegin(pList.get());
            polylineEye(std::uint32_t(c.size()), c.data());
            metafileEnd(pList.get());
            metafilePlay(pList.get());
        }
        else
            polylineEye(std::uint32_t(c.size()), c.data());
    }
}
