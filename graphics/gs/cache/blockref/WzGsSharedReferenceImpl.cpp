#include "graphics/gs/cache/blockref/WzGsSharedReferenceImpl.h"

#include <algorithm>
#include <cmath>

#include "geometry/base/WzGeSettings.h"
#include "geometry/spatialindex/WzSiShapes.h"
#include "gi/WzGiGeometry.h"
#include "graphics/gs/cache/blockref/WzGsSharedRefKey.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "graphics/gs/cache/WzGsSelectContext.h"
#include "graphics/gs/cache/WzGsSelection.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/culling/WzGsCullingVolume.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"

WzGsSharedReferenceImpl::WzGsSharedReferenceImpl(WzSmartPtr<WzGsSharedRefDefinition> definition,
                                                 const WzGsReferencePlacement& placement)
    : m_definition(std::move(definition)), m_placement(placement)
{
}

bool WzGsSharedReferenceImpl::invalidate(WzGsContainerNode* pContainer, WzGsViewImpl* pView, std::uint32_t mask)
{
    if (pView && m_definition)
    {
        WzGsModel* pModel = pContainer ? pContainer->model() : nullptr;
        if (!pModel)
            if (WzGsEntityNode* pFirst = firstEntity()) pModel = pFirst->model();
        if (auto* pBase = dynamic_cast<WzGsBaseModel*>(pModel))
        {
            const std::uint32_t index = pBase->localViewId(pView);
            // Layers frozen in the view are not among the words: the
            // content's nodes judge them as plain nodes do (a nested insert
            // on a layer frozen now draws none of its parts), and the
            // content is recorded again for the view.
            if (mask == kGsPropFrozenLayers)
            {
                m_definition->invalidate(pContainer, pView, mask);
                return true;
            }
            const WzGsAwareFlagsArray& words = m_definition->viewWords();
            if (words.isUnset(index) || (words.awareFlags(index) & mask) == 0) return true;
            // What the content depends on changed: the next reference to
            // draw it records it again instead of taking it as valid.
            m_definition->viewWords().setValid(false, index);
        }
    }
    m_definition = nullptr;
    return false;
}

bool WzGsSharedReferenceImpl::destroySubitems()
{
    m_definition = nullptr;
    return false;
}

void WzGsSharedReferenceImpl::keepMetafilesForReuse()
{
    if (m_definition) m_definition->keepMetafilesForReuse();
}

void WzGsSharedReferenceImpl::releaseReuseMetafiles()
{
    if (m_definition) m_definition->releaseReuseMetafiles();
}

bool WzGsSharedReferenceImpl::isMirrored(const WzGsReferencePlacement& placement)
{
    return placement.xAxis.dotProduct(placement.yAxis.crossProduct(placement.zAxis)) < 0.0;
}

WzGeMatrix3d WzGsSharedReferenceImpl::placementMatrix() const
{
    WzGeMatrix3d m = m_placement.matrix();
    if (isMirrored(m_placement))
    {
        WzGeMatrix3d flip;
        flip(0, 0) = -1.0;
        m = m * flip;
    }
    return m;
}

WzGeMatrix3d WzGsSharedReferenceImpl::recordingScaling() const
{
    WzGeMatrix3d scaling;
    for (int i = 0; i < 3; ++i) scaling(i, i) = m_placement.scale[i];
    if (isMirrored(m_placement)) scaling(0, 0) = -scaling(0, 0);
    return scaling;
}

bool WzGsSharedReferenceImpl::placedBy(const WzGeMatrix3d& transform) const
{
    const WzGeMatrix3d whole = placementMatrix() * recordingScaling();
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (!(std::fabs(whole(r, c) - transform(r, c)) <= WzGsSharedRefKey::kScaleTolerance *
                                                                   std::max(1.0, std::fabs(transform(r, c)))))
                return false;
    return true;
}

bool WzGsSharedReferenceImpl::placedExtents(WzGeExtents3d& extents) const
{
    return m_definition && placeExtents(m_definition->extents(), extents);
}

bool WzGsSharedReferenceImpl::placeExtents(const WzGeExtents3d& own, WzGeExtents3d& extents) const
{
    if (!own.isValidExtents()) return false;
    extents = own;
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    if (!isMirrored(m_placement) && m_placement.xAxis.isEqualTo(WzGeVector3d(1, 0, 0), tol) &&
        m_placement.yAxis.isEqualTo(WzGeVector3d(0, 1, 0), tol))
    {
        const WzGeVector3d shift(m_placement.origin.x, m_placement.origin.y, m_placement.origin.z);
        extents = WzGeExtents3d(extents.minPoint() + shift, extents.maxPoint() + shift);
        return true;
    }
    extents.transformBy(placementMatrix());
    return true;
}

bool WzGsSharedReferenceImpl::placeExtents(WzGsCacheVectorizer& vectorizer, const WzGeExtents3d& own,
                                           WzGeExtents3d& extents, bool measuringFlag)
{
    if (!own.isValidExtents()) return false;
    const WzGeVector3d& x = m_placement.xAxis;
    const auto offAxis = [](double c) { return std::fabs(std::fabs(c) - 1.0) > 1e-10; };
    if (offAxis(x.x) && offAxis(x.y) && offAxis(x.z) && vectorizer.measuresByDrawing())
    {
        const bool wasMeasuring = (vectorizer.gsFlags() & WzGsCacheVectorizer::kMeasuringByDrawing) != 0;
        if (measuringFlag) vectorizer.setGsFlags(WzGsCacheVectorizer::kMeasuringByDrawing, true);
        struct Back
        {
            WzGsCacheVectorizer& vect;
            bool restore;
            bool was;
            ~Back()
            {
                if (restore) vect.setGsFlags(WzGsCacheVectorizer::kMeasuringByDrawing, was);
            }
        } back{vectorizer, measuringFlag, wasMeasuring};
        const auto play = [](void* pSelf, WzGsCacheVectorizer& vect)
        { static_cast<WzGsSharedReferenceImpl*>(pSelf)->playAll(vect, 3); };
        WzGeExtents3d measured;
        const std::uint64_t leftOut = vectorizer.recordsLeftOutByFilter();
        // The measuring flag is also the extents display's filter of
        // recordings drawn without a section: when it left one out, the
        // measure misses part of the contents and the placed box serves.
        if (vectorizer.measurePlayed(play, this, measured) && measured.isValidExtents() &&
            vectorizer.recordsLeftOutByFilter() == leftOut)
        {
            extents = measured;
            return true;
        }
    }
    return placeExtents(own, extents);
}

bool WzGsSharedReferenceImpl::admittedByCulling(const WzGsCullingVolume* pCullingObject, const WzGsBaseModel* pModel,
                                                std::uint32_t viewIndex, WzGsCacheVectorizer* pVectorizer)
{
    if (!m_definition) return false;
    if (!pCullingObject) return true;
    {
        // Workers meeting the definition at once claim it once.
        WzMutexGuard hold(m_definition->lock());
        if (m_definition->mtFlags() & WzGsSharedRefDefinition::kBuildRunning) return true;
        if (m_definition->owner() == 0)
        {
            if (!pModel || !m_definition->isValidFor(*pModel, viewIndex)) return true;
            m_definition->setOwner(kOwnedVisible);
        }
    }
    WzGeExtents3d box;
    const bool placed = pVectorizer ? placeExtents(*pVectorizer, m_definition->extents(), box, true)
                                    : placedExtents(box);
    if (!placed) return false;
    const std::int32_t seen = pCullingObject->cullTest(box);
    return (m_definition->owner() == kOwnedVisible && seen == -1) ||
           (m_definition->owner() == kOwnedCulled && seen == 1);
}

namespace
{
// The placement is on the vectorizer's world geometry and announced to the
// vectorizer while the definition plays or is selected, and taken off on
// every way out.
class SrPlacementScope
{
public:
    SrPlacementScope(WzGsCacheVectorizer& vect, const WzGeMatrix3d& placement, std::uint32_t use)
        : m_vect(vect), m_geometry(vect.logTarget()), m_use(use)
    {
        m_geometry.pushModelTransform(placement);
        try
        {
            m_vect.pushPlacement(placement, use);
        }
        catch (...)
        {
            // Not announced: the geometry's transform comes off again.
            m_geometry.popModelTransform();
            throw;
        }
    }
    ~SrPlacementScope()
    {
        m_vect.popPlacement(m_use);
        m_geometry.popModelTransform();
    }
    SrPlacementScope(const SrPlacementScope&) = delete;
    SrPlacementScope& operator=(const SrPlacementScope&) = delete;

private:
    WzGsCacheVectorizer& m_vect;
    WzGiWorldGeometry& m_geometry;
    std::uint32_t m_use;
};

// What the content depends on that no placement can carry over: it was
// drawn asking for its transform, or holds unbounded lines, which are
// recorded cut to the view where they stand.
constexpr std::uint32_t kSrAwarePlaced = 0x200000 | 0x400000;
// Drawn anew on every update.
constexpr std::uint32_t kSrAwareEveryUpdate = 0x80000;
}  // namespace

void WzGsSharedReferenceImpl::display(WzGsDisplayContext& context, bool highlighted)
{
    if (!m_definition) return;
    SrPlacementScope placed(context.vectorizer(), placementMatrix(), WzGsCacheVectorizer::kPlacementDisplay);
    // The container's query shape lies in the world and the definition's
    // index in the block's space: the content is shown whole (in drawing
    // order), as the shape reached this reference already.
    struct ShapeBack
    {
        WzGsDisplayContext& context;
        const WzSiShape* pShape;
        ~ShapeBack() { context.setShape(pShape); }
    } shapeBack{context, context.shape()};
    context.setShape(nullptr);
    m_definition->display(context, highlighted);
}

bool WzGsSharedReferenceImpl::select(WzGsCacheVectorizer& vectorizer, WzGsSelectContext& context, bool testExtents,
                                     std::int32_t mode)
{
    if (!m_definition) return false;
    // Selection draws the content's drawables: under the reference's whole
    // transform, its scaling as well as its placement. The placement lies
    // in the space of the recording the reference was drawn in (the world
    // for a plain list, whose drawables are drawn under their block
    // transforms), so it is pushed relative to the model transform in force.
    WzSiSelectVisitor& visitor = context.visitor();
    const WzGeMatrix3d outer = visitor.recordingToWorld();
    const WzGeMatrix3d placement = placementMatrix();
    const WzGeMatrix3d current = vectorizer.logTarget().getModelToWorldTransform();
    if (!(std::fabs(current.det()) > 1e-300)) return false;
    SrPlacementScope placed(vectorizer, current.inverse() * outer * placement * recordingScaling(),
                            WzGsCacheVectorizer::kPlacementSelect);
    // The content was recorded under the scaling: its extents lie in the
    // placement's space.
    WzGsSelectShapeScope shape(context, placement.inverse());
    WzGsSelectRecordingScope recordings(visitor, placement);
    return m_definition->select(vectorizer, context, testExtents, mode);
}

void WzGsSharedReferenceImpl::spatialQuery(const WzSiShape& shape, const WzGeTolerance& tol, WzSiVisitor& visitor)
{
    if (!m_definition) return;
    // The content was recorded under the key's scaling: only the placement
    // lies between the definition's space and the reference's.
    std::unique_ptr<WzSiShape> holder;
    m_definition->spatialQuery(*WzSi::transformedShape(shape, holder, placementMatrix().inverse()), tol, visitor);
}

void WzGsSharedReferenceImpl::playAll(WzGsCacheVectorizer& vectorizer, std::int32_t displayType)
{
    if (!m_definition) return;
    SrPlacementScope placed(vectorizer, placementMatrix(), WzGsCacheVectorizer::kPlacementDisplay);
    m_definition->playAll(vectorizer, displayType);
}

void WzGsSharedReferenceImpl::update(WzGsUpdateContext& context, WzGsBaseModel& model, WzGiDrawable* pBlock,
                                     WzGeExtents3d& extents, std::int32_t& lineweight, std::uint32_t& aware)
{
    extents = WzGeExtents3d();
    lineweight = 0;
    aware = 0;
    if (!m_definition || !pBlock) return;
    const std::uint32_t viewIndex = context.view() ? context.view()->viewportIndexFor(&model) : 0;
    m_yielded = false;
    m_outlived = false;
    m_lastSensitive = false;
    m_lastTooDeep = false;
    WzGiBaseVectorizer& gi = context.vectorizer().giVectorizer();
    const int depth = gi.nestingDepth();
    // Workers of a multithreaded regeneration meeting one content at once:
    // one builds it, the others wait for its build and take it as built.
    const WzSmartPtr<WzGsSharedRefDefinition> held = m_definition;
    WzGsSharedRefDefinition::Snapshot seen;
    bool mayBuild = true;
    for (;;)
    {
        using Check = WzGsSharedRefDefinition::MtCheck;
        const Check found = held->mtCheck(context, model, viewIndex, kSrAwareEveryUpdate, mayBuild, seen);
        if (found == Check::kCycle)
        {
            // The builder waits on this worker: nothing is recorded or
            // answered, and the reference draws its contents itself.
            m_yielded = true;
            return;
        }
        // The worker gave its node up to update it whole once the build
        // ends: nothing is recorded or answered here.
        if (found == Check::kParked) return;
        if (found != Check::kBuild) break;
        // The build ends with the state the content recorded under; one
        // that never had it ends with this call.
        struct BuildEnd
        {
            WzGsSharedRefDefinition& definition;
            ~BuildEnd() { definition.endBuildOfCall(); }
        } end{*held};
        recordDefinition(context, model, pBlock);
        // Still recorded by nodes handed to other workers: their results
        // reach this reference through the states' release, and checking
        // again would meet this thread's own build.
        if (held->buildOutlivesCall())
        {
            m_outlived = true;
            return;
        }
        mayBuild = false;
    }
    m_lastSensitive = (seen.aware & kSrAwarePlaced) != 0 && !seen.unset;
    if (!seen.valid) return;
    // Played here, the content stands for its drawing at this depth: what
    // that drawing would reach counts for the drawing around it.
    const WzGsSharedRefDefinition::Nesting nesting = held->nesting();
    const int reached = depth + nesting.levels;
    gi.noteNesting(reached);
    if (nesting.cut || reached > WzGiBaseVectorizer::kMaxNesting)
    {
        m_lastTooDeep = true;
        return;
    }
    aware = seen.aware;
    lineweight = std::int32_t(seen.maxLineweightIndex);
    if (!placeExtents(context.vectorizer(), seen.extents, extents, false)) extents = WzGeExtents3d();
}

WzGeMatrix3d WzGsSharedReferenceImpl::definitionMatrix(const WzGeMatrix3d& current, bool viewDependent) const
{
    WzGsReferencePlacement now;
    if (!now.decompose(current)) return WzGeMatrix3d();
    const WzGeTolerance& tol = WzGeSettings::defaultTolerance;
    const bool same = now.origin.isEqualTo(m_placement.origin, tol) && now.xAxis.isEqualTo(m_placement.xAxis, tol) &&
                      now.yAxis.isEqualTo(m_placement.yAxis, tol) && now.zAxis.isEqualTo(m_placement.zAxis, tol);
    // A drawing that needed the view is recorded under exactly what the
    // vectorizer holds, the placement taken off.
    if (!viewDependent || same) return recordingScaling();
    return placementMatrix().inverse() * current;
}

void WzGsSharedReferenceImpl::recordDefinition(WzGsUpdateContext& context, WzGsBaseModel& model, WzGiDrawable* pBlock)
{
    // The block is drawn under the vectorizer's transform, which holds this
    // placement: the content is recorded without it, under the scale of the
    // key alone, and each reference places it.
    WzGsCacheVectorizer& vect = context.vectorizer();
    WzGiBaseVectorizer& gi = vect.giVectorizer();
    const WzGeMatrix3d current = gi.WzGiBaseVectorizer::getModelToWorldTransform();
    const WzGsUpdateState* pOuter = context.currentState();
    const WzGeMatrix3d toDefinition =
        definitionMatrix(current, pOuter && (pOuter->flags() & WzGsUpdateState::kViewDependent));
    m_aborted = false;
    m_recordViewIndex = context.viewIndexOfModel(&model);
    // A new node of the shared-reference chain, current while the
    // definition records.
    WzGsChildStateScope state(context, this, this, &sharedReferenceFinaliser);
    // Each push comes off again on every way out, and only a push that was
    // made: one that throws leaves the ones before it to be taken off.
    struct Back
    {
        WzGsCacheVectorizer& vect;
        WzGiWorldGeometry& geometry;
        int pushed = 0;
        ~Back()
        {
            if (pushed > 2) vect.popRecordingPlacement();
            if (pushed > 1) vect.popPlacement(WzGsCacheVectorizer::kPlacementRegen);
            if (pushed > 0) geometry.popModelTransform();
        }
    } back{vect, vect.logTarget()};
    back.geometry.pushModelTransform(current.inverse() * toDefinition);
    back.pushed = 1;
    vect.pushPlacement(placementMatrix(), WzGsCacheVectorizer::kPlacementRegen);
    back.pushed = 2;
    vect.pushRecordingPlacement(placementMatrix());
    back.pushed = 3;
    m_definition->update(context, model, pBlock);
}

void WzGsSharedReferenceImpl::sharedReferenceFinaliser(void* pReference, WzGsUpdateState& state)
{
    auto* pSelf = static_cast<WzGsSharedReferenceImpl*>(pReference);
    if (!state.isShareable())
    {
        // What an enclosing recording of a shared definition gathers holds
        // this recording's loss too; a parent that was not shareable before
        // does not become so here. A level on no chain (the container's)
        // keeps what it gathers from its other children.
        if (WzGsUpdateState* pParent = state.parent())
            if (pParent->sharedChain()) state.passLossToParent();
        const WzGsSharedRefChain* pChain = state.sharedChain();
        if (pChain && !pChain->parent() && pChain->root()->isMarked()) pSelf->m_aborted = true;
        return;
    }
    WzGsUpdateState* pParent = state.parent();
    WzGsSharedRefDefinition* pDefinition = pSelf->m_definition.get();
    if (!pParent || !pDefinition) return;
    std::uint32_t aware = 0;
    std::uint32_t lineweight = 0;
    WzGeExtents3d own;
    {
        WzMutexGuard guard(pDefinition->lock());
        aware = pDefinition->viewWords().awareFlags(pSelf->m_recordViewIndex);
        lineweight = pDefinition->maxLineweightIndex();
        own = pDefinition->extents();
    }
    // Measured by drawing only on the thread that stands at the parent
    // level (the one whose recording just ended): another thread's
    // vectorizer holds the transforms of a branch of its own.
    WzGsUpdateContext* pContext = state.root() ? state.root()->callerContext() : nullptr;
    WzGeExtents3d placed;
    const bool ok = pContext && pContext->currentState() == pParent
                        ? pSelf->placeExtents(pContext->vectorizer(), own, placed, false)
                        : pSelf->placeExtents(own, placed);
    pParent->mergeResults(ok ? placed : WzGeExtents3d(), lineweight, aware);
}

bool WzGsSharedReferenceImpl::placementSensitive(std::uint32_t viewIndex) const
{
    if (!m_definition) return false;
    WzMutexGuard guard(m_definition->lock());
    return (m_definition->viewWords().awareFlags(viewIndex) & kSrAwarePlaced) != 0 &&
           !m_definition->viewWords().isUnset(viewIndex);
}
