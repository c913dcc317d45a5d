// The view's lifecycle and invalidation, frozen layers, cloning, the per-view
// settings and options, the overlay records, and the least of its drawable
// list that the device needs.

#include "graphics/gs/view/WzGsViewBase.h"

#include <algorithm>
#include <utility>
#include <cmath>
#include <cstdint>

#include "gi/WzGiContext.h"
#include "graphics/gs/WzGsHelpers.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsBaseModelLocalIds.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "database/dbcontext/WzDbBaseDatabasePE.h"
#include "database/registry/WzDbDatabase.h"
#include "graphics/gs/dbprotocol/WzGsDbProtocol.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/module/WzGsBaseModule.h"
#include "runtime/errors/WzError.h"
#include "runtime/host/WzMutex.h"

namespace
{
// Layer ids are ordered by their value (the id's stub address).
std::uintptr_t viewIdValue(const WzDbObjectId& id) noexcept
{
    return reinterpret_cast<std::uintptr_t>(id.stub());
}

// The single ordering behind m_frozenLayers: insertion, lookup and the merge in
// applyFrozenLayerChanges must agree on it, or the binary searches miss entries.
bool viewIdLess(const WzDbObjectId& a, const WzDbObjectId& b) noexcept
{
    return viewIdValue(a) < viewIdValue(b);
}

// Both minimums lie above both maximums, so the rectangle contains no point.
const WzGsDCRect kEmptyDCRect{{2147483647, 2147483647}, {-2147483647 - 1, -2147483647 - 1}};
}  // namespace

WzGsViewImpl::WzGsViewImpl() = default;

// Order matters here: the drawables are erased while m_pDevice is still set, because
// eraseAllDrawables reports each removed entry to the device. Only then does the view give up its
// index and its registration.
WzGsViewImpl::~WzGsViewImpl()
{
    if (m_pModule) m_pModule->notifyViewDestroying(this);
    try
    {
        eraseAllDrawables();
    }
    catch (...)
    {
        // Nothing leaves a destructor; the holders go below.
    }
    if (m_pDevice)
    {
        // An index the client supplied was never taken from the device's allocator, so it must not
        // be handed back to it.
        if (!(m_clientInfo.flags & kGsClientGivenIndex)) m_pDevice->viewIds().release(m_localIndex);
        m_pDevice->unregisterView(this);
    }
    // Each table drops its id for this view before the view lets go of its reference to the table.
    for (const auto& table : m_modelIdCache.tables) table->releaseViewId(this);
    while (!m_modelIdCache.tables.empty()) m_modelIdCache.tables.pop_back();
    // Whoever still holds the transient drawable finds no view behind it.
    if (m_transientDrawable) m_transientDrawable->forgetView();
}

void WzGsViewImpl::setModule(WzGsBaseModule* pModule)
{
    m_pModule = pModule;
}

// The view's own context takes precedence; without one the device's context is used, and with
// neither the result is null. drawableOf then cannot open persistent drawables.
WzGiContext* WzGsViewImpl::userGiContext() const
{
    if (m_userContext) return m_userContext.get();
    return m_pDevice ? m_pDevice->userGiContext() : nullptr;
}

void WzGsViewImpl::setUserGiContext(WzGiContext* pContext)
{
    if (pContext != m_userContext.get()) m_userContext = pContext;
    invalidate();
}

// --- lifecycle -------------------------------------------------------------------------------

void WzGsViewImpl::attachToDevice(WzGsBaseVectorizeDevice* pDevice, const ViewClientInfo* pInfo)
{
    // When the view moves to another device, the old one must drop it first, or it would keep a
    // pointer to a view it no longer owns.
    if (m_pDevice && m_pDevice != pDevice) m_pDevice->unregisterView(this);
    m_pDevice = pDevice;
    if (pDevice) pDevice->registerView(this);
    // The slot has three sources: the client's own index when its flag says so, otherwise a fresh
    // one from the device, otherwise 0 while there is no device.
    if (pInfo && (pInfo->flags & kGsClientGivenIndex))
        m_localIndex = static_cast<std::uint32_t>(pInfo->viewportIndex);
    else if (pDevice)
        m_localIndex = pDevice->viewIds().allocate();
    else
        m_localIndex = 0;
    if (pInfo) m_clientInfo = *pInfo;
}

ViewClientInfo WzGsViewImpl::clientInfo() const
{
    ViewClientInfo info = m_clientInfo;
    // The stored info may carry an index that was not used, since attachToDevice can allocate
    // another. The slot in effect replaces it in the copy.
    info.viewportIndex = static_cast<std::int32_t>(m_localIndex);
    return info;
}

bool WzGsViewImpl::isSameViewportAs(const WzGsViewImpl* pOther) const
{
    if (!pOther || !m_pDevice || m_pDevice != pOther->m_pDevice) return false;
    if (m_localIndex == pOther->m_localIndex) return true;
    // Views with different slots still count as the same viewport when this one carries the client
    // flag and is the first such view of the device. The test looks at this view only, so swapping
    // the two views can change the answer.
    return (m_clientInfo.flags & kGsClientNoListInvalidate) && m_pDevice->firstViewWithClientFlag2() == this;
}

WzSmartPtr<WzGsViewImpl> WzGsViewImpl::cloneView(bool copyParameters, bool copyDrawables)
{
    if (!m_pDevice) return WzSmartPtr<WzGsViewImpl>();
    // The new view is created from this view's client info including its current slot, so a
    // client-given index is shared by the clone, while otherwise the device allocates a new one.
    const ViewClientInfo info = clientInfo();
    const WzSmartPtr<WzGsView> pNew = m_pDevice->createView(&info, false);
    auto* pView = dynamic_cast<WzGsViewImpl*>(pNew.get());
    if (!pView) return WzSmartPtr<WzGsViewImpl>();
    if (copyParameters) copyViewParameters(pView);
    if (copyDrawables)
        for (const DrawableHolder& h : m_drawables)
        {
            const WzGiDrawablePtr d = drawableOf(h);
            // A persistent drawable that cannot be opened now is left out of the clone. The others
            // keep their model, so both views draw from the same cache.
            if (d) pView->addDrawable(d.get(), h.model.get());
        }
    return WzSmartPtr<WzGsViewImpl>(pView);
}

// Goes mostly through the target's setters, so that their side effects, such as invalidation and
// the derived drawing mode, happen there too. Throws when the target is not a WzGsViewImpl.
void WzGsViewImpl::copyViewParameters(WzGsView* pTo) const
{
    auto* p = dynamic_cast<WzGsViewImpl*>(pTo);
    if (!p) rxThrowNotThatKindOfClass(pTo, WzGsViewImpl::desc());
    p->setMode(m_renderMode);
    p->setVisualStyle(m_visualStyle);
    p->setView(m_position, m_target, m_upVector, m_fieldWidth, m_fieldHeight, isPerspective() ? 1 : 0);
    p->setViewport(m_vpLowerLeft, m_vpUpperRight);
    p->setViewport(m_dcRect);
    p->m_deviceFlipX = m_deviceFlipX;
    p->m_deviceFlipY = m_deviceFlipY;
    p->setEnableFrontClip(isFrontClipped());
    p->setFrontClip(m_frontClip);
    p->setEnableBackClip(isBackClipped());
    p->setBackClip(m_backClip);
    p->setViewportClipRegion(static_cast<std::int32_t>(m_clipCounts.size()), m_clipCounts.data(), m_clipPoints.data(),
                             m_clipPoints.size());
    p->setLensLength(m_lensLength);
    p->setViewportBorderProperties(m_borderColor, m_borderWeight);
    p->setViewportBorderVisibility(isViewportBorderVisible());
    p->setThreeStateOption(threeStateOption());
    // The target's own frozen layers go first, so that it ends up with exactly this view's set and
    // not with the union of both.
    p->clearFrozenLayers();
    for (const WzDbObjectId& id : m_frozenLayers) p->freezeLayer(id);
    // Only one of the two is applied, because setLineweightToDcScale empties the table and would
    // undo a table set before it.
    if (!m_lineweightEnum.empty())
        p->setLineweightEnum(static_cast<std::int32_t>(m_lineweightEnum.size()), m_lineweightEnum.data());
    else
        p->setLineweightToDcScale(m_lineweightToDcScale);
    p->setPaperScaleRatio(m_paperScaleRatio);
    p->setSecondaryScale(m_secondaryScale);
    const WzGiAbstractClipBoundary* pAbstract = nullptr;
    const WzGiClipBoundary* pBoundary = viewportClipBoundary(&pAbstract);
    p->setViewportClipBoundary(pBoundary, pAbstract);
    p->setBackground(m_background);
    p->setViewOption(viewOptionOn(), m_viewOption);
    // The options come after setMode on purpose: setMode may turn a requested mode 1 into 0 while
    // the option flag is unset, and setMode1Option(true) then sets the flag and asks for mode 1
    // again.
    p->setMode1Option(mode1Option());
    p->setMode2Option(mode2Option());
    p->setPlainOption(plainOption());
    if (isVisible())
        p->show();
    else
        p->hide();
}

// True when every distinct model has valid properties for this view's slot. Several entries may
// share a model, so those already checked are skipped; entries without a model do not count.
bool WzGsViewImpl::modelsValid() const
{
    if (m_drawableCount == 0) return true;
    std::vector<const WzGsBaseModel*> seen;
    for (const DrawableHolder& h : m_drawables)
    {
        const WzGsBaseModel* pModel = h.model.get();
        if (!pModel || std::find(seen.begin(), seen.end(), pModel) != seen.end()) continue;
        seen.push_back(pModel);
        if (!pModel->isViewPropsValid(viewportIndexFor(pModel))) return false;
    }
    return true;
}

// --- invalidation ------------------------------------------------------------------------------

void WzGsViewImpl::invalidate()
{
    // A view already marked invalid has nothing to add, so repeated calls cost nothing until the
    // flag is cleared elsewhere.
    if (m_flags & kGsViewInvalid) return;
    if (m_pDevice)
    {
        WzGsDCRect r;
        screenRectInt(r);
        m_pDevice->invalidateViewRect(this, r);
    }
    // Set only after the device was told, since the flag makes every later call return early.
    m_flags |= kGsViewInvalid;
}

void WzGsViewImpl::invalidate(const WzGsDCRect& rect)
{
    if (m_flags & kGsViewInvalid) return;
    WzGsDCRect r = rect;
    // Corners may arrive in either order. Sorting them first keeps the intersection below from
    // mistaking a flipped rectangle for an empty one.
    if (r.m_min.x > r.m_max.x) std::swap(r.m_min.x, r.m_max.x);
    if (r.m_min.y > r.m_max.y) std::swap(r.m_min.y, r.m_max.y);
    WzGsDCRect s;
    screenRectInt(s);
    WzGsDCRect i{{std::max(r.m_min.x, s.m_min.x), std::max(r.m_min.y, s.m_min.y)},
                 {std::min(r.m_max.x, s.m_max.x), std::min(r.m_max.y, s.m_max.y)}};
    // Without overlap the intersection comes out inverted: x from 150 to 200 against a view from 0
    // to 100 gives a minimum of 150 and a maximum of 100. Such a result becomes the standard empty
    // rectangle.
    if (i.m_min.x > i.m_max.x || i.m_min.y > i.m_max.y) i = kEmptyDCRect;
    if (m_pDevice)
        m_pDevice->invalidateViewRect(this, i);
    else
        m_flags |= kGsViewInvalid;
}

void WzGsViewImpl::invalidateDeviceRect(const WzGsDCRect& rect)
{
    if (m_pDevice) m_pDevice->invalidateViewRect(this, rect);
}

// Without a table the width is the lineweight times the scale, rounded: 50 at a scale of 0.5 gives
// 25 pixels. With a table, the width is read from it and the scale plays no part.
std::int32_t WzGsViewImpl::lineweightPixels(std::int32_t lineweight) const
{
    if (m_lineweightEnum.empty()) return gsRoundToInt(lineweight * m_lineweightToDcScale);
    // A table of exactly 24 entries is looked up through lineweightIndex; for a table of another
    // size the lineweight itself is the index. An index outside the table throws.
    const std::int64_t index =
        m_lineweightEnum.size() == 24 ? lineweightIndex(lineweight) : static_cast<std::int64_t>(lineweight);
    if (index < 0 || index >= static_cast<std::int64_t>(m_lineweightEnum.size())) throw WzError_InvalidIndex();
    return m_lineweightEnum[static_cast<std::size_t>(index)];
}

// Projects world extents to a device rectangle, widens it for line thickness and reports it to the
// overlay that the model belongs to. Where no reliable rectangle can be found, the whole view is
// invalidated, because too large an area only costs time while too small a one leaves stale
// pixels.
void WzGsViewImpl::invalidate(const WzGeExtents3d& extents, const WzGsBaseModel* pModel, std::int32_t lineweight)
{
    if (m_flags & kGsViewInvalid) return;
    if (!m_pDevice)
    {
        invalidate();
        return;
    }
    const WzGePoint3d& lo = extents.minPoint();
    const WzGePoint3d& hi = extents.maxPoint();
    if (!(std::isfinite(lo.x) && std::isfinite(lo.y) && std::isfinite(lo.z) && std::isfinite(hi.x) &&
          std::isfinite(hi.y) && std::isfinite(hi.z)))
    {
        // Extents that are not numbers could lie anywhere.
        invalidate();
        return;
    }
    const std::uint32_t o = m_pDevice->overlayOf(pModel);
    WzGeExtents3d box;
    // A parallel projection maps a box to a box, so the extents can be transformed as a whole.
    // Perspective needs its corners projected one by one.
    if (!isPerspective())
    {
        box = extents;
        box.transformBy(worldToDeviceMatrix(o));
    }
    else
    {
        WzGeExtents3d eye = extents;
        eye.transformBy(worldToEye());
        // The limit stays a hair short of the focal length, since points at that depth would make
        // the perspective division run to infinity.
        const double nearZ = focalLength() - 1e-10;
        // Even the farthest part of the box lies past the limit, so none of it can appear on
        // screen and nothing needs redrawing.
        if (eye.minPoint().z > nearZ) return;
        const WzGePoint3d corners[8] = {lo, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, lo.y, hi.z},
                                        hi, {lo.x, hi.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, lo.z}};
        // The box straddles the limit. Its eye-space bounds are cut at nearZ before projection,
        // because corners past it would project to the wrong side. The cut corners are already in
        // eye space and so need only the projection and screen part of the transformation.
        if (eye.maxPoint().z > nearZ)
        {
            const WzGePoint3d a = eye.minPoint();
            const WzGePoint3d b(eye.maxPoint().x, eye.maxPoint().y, nearZ);
            const WzGeMatrix3d ps = projectionScreenMatrix(o);
            const WzGePoint3d cut[8] = {a, {b.x, a.y, a.z}, {a.x, b.y, a.z}, {a.x, a.y, b.z},
                                        b, {a.x, b.y, b.z}, {b.x, a.y, b.z}, {b.x, b.y, a.z}};
            for (WzGePoint3d c : cut) box.addPoint(c.transformBy(ps));
        }
        else
        {
            // Here the box is wholly in front of the limit, so its original world corners are
            // projected; they fit more tightly than the corners of the eye-space bounds.
            const WzGeMatrix3d w2d = worldToDeviceMatrix(o);
            for (WzGePoint3d c : corners) box.addPoint(c.transformBy(w2d));
        }
    }
    // Half the line width sticks out on each side, but at least the extra margin is kept. With a
    // margin of 3 and a width of 10 pixels the pad is max(6, 10) / 2 = 5.
    const double pad = std::max(2.0 * extraPixelMargin(), static_cast<double>(lineweightPixels(lineweight))) / 2.0;
    const WzGePoint3d& bl = box.minPoint();
    const WzGePoint3d& bh = box.maxPoint();
    // Projection can still overflow for extreme input, and such values must not reach the
    // conversion to integers.
    if (!(std::isfinite(bl.x) && std::isfinite(bl.y) && std::isfinite(bh.x) && std::isfinite(bh.y)))
    {
        invalidate();
        return;
    }
    // In 64 bits, so that the one-pixel margins cannot wrap at the limits.
    auto widen = [](std::int32_t v, std::int64_t d) {
        const std::int64_t r = static_cast<std::int64_t>(v) + d;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(r, -2147483647 - 1, 2147483647));
    };
    // Rounds outwards and adds one more pixel per side. With a pad of 5, a range from 10.4 to 20.2
    // becomes 5.4 to 25.2, then 5 to 26, and finally 4 to 27.
    const WzGsDCRect r{{widen(gsFloorToInt(bl.x - pad), -1), widen(gsFloorToInt(bl.y - pad), -1)},
                       {widen(gsCeilToInt(bh.x + pad), 1), widen(gsCeilToInt(bh.y + pad), 1)}};
    // Only the bit of the model's own overlay is set, so the other overlays keep their content.
    m_pDevice->invalidateOverlaysRect(1u << o, r);
}

std::vector<WzGsDCRect> WzGsViewImpl::overlayInvalidRects(std::uint32_t overlay) const
{
    std::vector<WzGsDCRect> out;
    if (!m_pDevice) return out;
    WzGsDCRect s;
    screenRectInt(s);
    // Taken by value, so that clipping to the view leaves the device's own list unchanged.
    for (WzGsDCRect r : m_pDevice->invalidRects(overlay))
    {
        r.m_min.x = std::max(r.m_min.x, s.m_min.x);
        r.m_min.y = std::max(r.m_min.y, s.m_min.y);
        r.m_max.x = std::min(r.m_max.x, s.m_max.x);
        r.m_max.y = std::min(r.m_max.y, s.m_max.y);
        // A rectangle that misses the view is dropped. Equal bounds pass the test, so one that
        // merely touches the edge is kept.
        if (r.m_min.x > r.m_max.x || r.m_min.y > r.m_max.y) continue;
        out.push_back(r);
    }
    return out;
}

void WzGsViewImpl::select(const WzGsDCPoint* pPoints, std::int32_t count, WzRxObject* pReactor, std::int32_t mode)
{
    // A null pointer is accepted only together with a count of 0, in which case the selection runs
    // with an empty point list.
    if (count < 0 || (count > 0 && !pPoints)) throw WzError(eInvalidInput);
    std::vector<WzGePoint2d> points(static_cast<std::size_t>(count));
    for (std::int32_t i = 0; i < count; ++i) points[i] = WzGePoint2d(pPoints[i].x, pPoints[i].y);
    // The flag marks the view as selecting for exactly as long as selectByPoints runs. It is
    // cleared on the exception path too, or the view would stay in that state after a failed
    // selection.
    m_flags |= kGsViewSelecting;
    try
    {
        selectByPoints(points.data(), count, pReactor, mode);
    }
    catch (...)
    {
        m_flags &= ~kGsViewSelecting;
        throw;
    }
    m_flags &= ~kGsViewSelecting;
}

// --- frame rate, frozen layers -----------------------------------------------------------------

void WzGsViewImpl::setFrameRate(double rate)
{
    // Zero, negative, tiny and non-finite rates all become 1.0, so the stored rate can be used as
    // a divisor. NaN fails the first comparison and is caught by the second.
    m_frameRate = rate < 1e-6 || !std::isfinite(rate) ? 1.0 : rate;
    m_frameRateSet = true;
}

void WzGsViewImpl::freezeLayer(WzDbObjectId layerId)
{
    if (layerId.isNull()) return;
    // Inserting at the lower bound keeps the list sorted and free of duplicates, which both
    // isLayerVisible and applyFrozenLayerChanges rely on. A layer that is already frozen returns
    // before the regeneration flag is set.
    const auto it = std::lower_bound(m_frozenLayers.begin(), m_frozenLayers.end(), layerId, viewIdLess);
    if (it != m_frozenLayers.end() && viewIdValue(*it) == viewIdValue(layerId)) return;
    m_frozenLayers.insert(it, layerId);
    m_flags |= kGsViewRegenNeeded;
}

void WzGsViewImpl::thawLayer(WzDbObjectId layerId)
{
    for (auto it = m_frozenLayers.begin(); it != m_frozenLayers.end(); ++it)
        if (viewIdValue(*it) == viewIdValue(layerId))
        {
            m_frozenLayers.erase(it);
            break;
        }
    // Set even when the layer was not in the list; applyFrozenLayerChanges later finds the two
    // lists equal and can drop the flag again.
    m_flags |= kGsViewRegenNeeded;
}

void WzGsViewImpl::clearFrozenLayers()
{
    m_frozenLayers.clear();
    m_flags |= kGsViewRegenNeeded;
}

bool WzGsViewImpl::isLayerVisible(WzDbObjectId layerId) const
{
    // A null id names no layer and freezeLayer refuses it, so it counts as visible.
    if (layerId.isNull()) return true;
    return !std::binary_search(m_frozenLayers.begin(), m_frozenLayers.end(), layerId, viewIdLess);
}

// Compares the wanted layers with those last applied, records the difference and tells the models.
// Until this runs, freezing and thawing only edit m_frozenLayers and raise the regeneration flag.
void WzGsViewImpl::applyFrozenLayerChanges()
{
    // With no model attached there is no cached geometry to refresh, so the new list simply counts
    // as applied.
    if (m_drawableCount == 0)
    {
        m_appliedFrozenLayers = m_frozenLayers;
        return;
    }
    auto same = [](const std::vector<WzDbObjectId>& a, const std::vector<WzDbObjectId>& b) {
        if (a.size() != b.size()) return false;
        for (std::size_t i = 0; i < a.size(); ++i)
            if (viewIdValue(a[i]) != viewIdValue(b[i])) return false;
        return true;
    };
    if (same(m_frozenLayers, m_appliedFrozenLayers))
    {
        // Freezing a layer and thawing it again leaves nothing to do, so the request is withdrawn.
        // A view that is invalid for other reasons keeps it.
        if (!(m_flags & kGsViewInvalid)) m_flags &= ~kGsViewRegenNeeded;
        return;
    }
    m_changedFrozenLayers.clear();
    std::size_t i = 0, j = 0;
    const std::vector<WzDbObjectId>& a = m_frozenLayers;
    const std::vector<WzDbObjectId>& b = m_appliedFrozenLayers;
    // Merges the two sorted lists and keeps what occurs in just one of them. With 1, 3, 5 wanted
    // and 1, 2, 5 applied, the result is 2, 3: layer 3 was newly frozen and layer 2 thawed.
    while (i < a.size() && j < b.size())
    {
        if (viewIdValue(a[i]) < viewIdValue(b[j]))
            m_changedFrozenLayers.push_back(a[i++]);
        else if (viewIdValue(b[j]) < viewIdValue(a[i]))
            m_changedFrozenLayers.push_back(b[j++]);
        else
            ++i, ++j;
    }
    while (i < a.size()) m_changedFrozenLayers.push_back(a[i++]);
    while (j < b.size()) m_changedFrozenLayers.push_back(b[j++]);
    if (!(m_flags & kGsViewInvalid)) invalidate();
    for (const DrawableHolder& h : m_drawables)
        if (h.model) h.model->invalidateView(this, 0x20000);
    // Updated last, so that the next call compares against what the models have now been told.
    m_appliedFrozenLayers = m_frozenLayers;
}

// --- drawables ----------------------------------------------------------------------------------

WzGiDrawablePtr WzGsViewImpl::drawableOf(const DrawableHolder& holder) const
{
    if (holder.transientDrawable) return holder.transientDrawable;
    if (WzGiContext* pContext = userGiContext()) return pContext->openDrawable(holder.drawableId);
    return WzGiDrawablePtr();
}

// Returns the cache node of an entry, creating it through the model when the drawable has none,
// and remembers it in the holder for persistent drawables. Null means that no node of this entry's
// model is available, for example when the drawable could not be opened.
WzGsNode* WzGsViewImpl::rootNodeOf(DrawableHolder& holder) const
{
    if (!holder.model || holder.rootNode) return holder.rootNode;
    const WzGiDrawablePtr pDrawable = drawableOf(holder);
    if (!pDrawable) return nullptr;
    const WzGsCache* pHeld = pDrawable->gsNode();
    WzGsNode* pNode = WzGsNode::cast(pHeld);
    if (!pHeld)
    {
        pNode = holder.model->nodeForDrawable(pDrawable.get());
        // A drawable that does not keep its node would get a new one on
        // every pass: the node goes and the drawable is drawn directly.
        if (pNode && pDrawable->gsNode() != pNode)
        {
            holder.model->discardNode(pNode);
            return nullptr;
        }
        // The model follows a long transaction of the drawable's database.
        if (pDrawable->isPersistent() && !currentLongTransactionOf(pDrawable.get()).isNull())
            holder.model->setModelFlags(0x1, true);
    }
    // The drawable may already hold a node of another kind or of another model. That one is of no
    // use to this entry and is left alone.
    if (!pNode || pNode->model() != holder.model.get()) return nullptr;
    // Transient drawables never keep a cached root node.
    if (!pDrawable->isPersistent()) return pNode;
    // A container root counts the views (by slot) that hold it, once per
    // holder: what it records per viewport follows the slots in use.
    if (pNode->isContainer())
        static_cast<WzGsContainerNode*>(pNode)->addViewUse(viewportIndexFor(holder.model.get()));
    // Remembering the node is also what makes the use count above rise only once: later calls
    // return at the top.
    holder.rootNode = pNode;
    return pNode;
}

// The counterpart of addViewUse in rootNodeOf. It does nothing for entries whose root was never
// remembered, as those were never counted.
void WzGsViewImpl::releaseRootUse(const DrawableHolder& holder) const
{
    if (holder.rootNode && holder.rootNode->isContainer() && holder.model)
        static_cast<WzGsContainerNode*>(holder.rootNode)->releaseViewUse(viewportIndexFor(holder.model.get()));
}

// Clears the remembered pointers only and never follows them. Entries ask for a node again the
// next time rootNodeOf runs.
void WzGsViewImpl::forgetRootNode(const WzGsNode* pNode)
{
    for (DrawableHolder& h : m_drawables)
        if (h.rootNode == pNode) h.rootNode = nullptr;
}

void WzGsViewImpl::discardTransientNode(const DrawableHolder& holder)
{
    // The node of a drawable held by pointer goes with the entry: the
    // drawable may not outlive the model.
    if (!holder.transientDrawable || !holder.model) return;
    WzGsNode* pNode = WzGsNode::ofDrawable(holder.transientDrawable.get(), holder.model.get());
    if (!pNode) return;
    // While a drawable pass is running the node may still be in use, so its removal waits for
    // endDrawablePass. The queued pair holds a reference to the model, which therefore outlives
    // the wait.
    if (m_drawablePassDepth)
        m_pendingNodeDiscards.emplace_back(holder.model, pNode);
    else
        holder.model->discardNode(pNode);
}

void WzGsViewImpl::endDrawablePass()
{
    // Passes can nest, and only the end of the outermost one handles the queue. A call without an
    // open pass is ignored.
    if (m_drawablePassDepth == 0 || --m_drawablePassDepth != 0) return;
    std::vector<std::pair<WzSmartPtr<WzGsBaseModel>, WzGsNode*>> pending;
    // The queue is moved to a local list first, so that anything queued during the loop cannot
    // disturb the iteration.
    pending.swap(m_pendingNodeDiscards);
    // Only nodes their model still holds: the model may have deleted some.
    for (const auto& [pModel, pNode] : pending)
        if (pModel->listsNode(pNode)) pModel->discardNode(pNode);
}

bool WzGsViewImpl::addDrawable(WzGiDrawable* pDrawable, WzGsModel* pModel)
{
    if (!pDrawable) throw WzError(eNullObjectPointer);
    WzGsBaseModel* pBase = nullptr;
    if (pModel)
    {
        pBase = dynamic_cast<WzGsBaseModel*>(pModel);
        if (!pBase) rxThrowNotThatKindOfClass(pModel, WzGsModel::desc());
    }
    DrawableHolder holder;
    // A persistent drawable is remembered by id and opened when needed; one without an id has to
    // be kept alive by the holder itself.
    if (pDrawable->isPersistent())
        holder.drawableId = pDrawable->id();
    else
        holder.transientDrawable = pDrawable;
    holder.model = pBase;
    auto pos = m_drawables.end();
    if (m_pDevice && (m_pDevice->flags() & kGsDeviceSortRenderTypes))
    {
        const std::int32_t def = m_pDevice->defaultRenderType();
        const std::int32_t k = m_pDevice->renderTypeIndex(pBase ? pBase->renderType() : def);
        // Inserts before the first entry with a higher render type index, so entries of equal
        // index stay in the order they were added. With indices 0, 1, 1, 2 present, a new 1 goes
        // in just before the 2. An entry without a model ranks as the device's default type.
        pos = std::find_if(m_drawables.begin(), m_drawables.end(), [&](const DrawableHolder& h) {
            return m_pDevice->renderTypeIndex(h.model ? h.model->renderType() : def) > k;
        });
    }
    m_drawables.insert(pos, std::move(holder));
    if (pBase)
    {
        // Counts only entries that have a model, so it can be smaller than the size of
        // m_drawables. isValid depends on that difference.
        ++m_drawableCount;
        pBase->attachView(this);
    }
    if (m_pDevice) m_pDevice->attachViewModel(this, pBase);
    return true;
}

bool WzGsViewImpl::eraseDrawable(WzGiDrawable* pDrawable)
{
    if (!pDrawable) throw WzError(eNullObjectPointer);
    // Removes one entry per call, whatever its model. A drawable that was added twice needs two
    // calls.
    const std::size_t n = lastEntryOf(pDrawable, nullptr, false);
    if (n == kNoEntry) return false;
    eraseEntry(n, pDrawable->isPersistent());
    return true;
}

bool WzGsViewImpl::eraseDrawableOfModel(WzGiDrawable* pDrawable, const WzGsModel* pModel)
{
    if (!pDrawable) throw WzError(eNullObjectPointer);
    // The model must match exactly, so a null model finds only entries that were added without
    // one.
    const std::size_t n = lastEntryOf(pDrawable, pModel, true);
    if (n == kNoEntry) return false;
    eraseEntry(n, pDrawable->isPersistent());
    return true;
}

bool WzGsViewImpl::moveDrawableBefore(WzGiDrawable* pDrawable, WzGiDrawable* pNext, const WzGsModel* pModel)
{
    if (!pDrawable || !pNext) return false;
    const std::size_t from = lastEntryOf(pDrawable, pModel, true);
    const std::size_t to = lastEntryOf(pNext, pModel, true);
    if (from == kNoEntry || to == kNoEntry) return false;
    // Nothing to move when the drawable already stands directly before the other one, or when both
    // are the same entry.
    if (from + 1 == to || from == to) return true;
    const auto first = m_drawables.begin();
    // Rotating shifts the entries between the two places and keeps their order. In A, B, C, D,
    // moving A before D gives B, C, A, D, and moving D before B gives A, D, B, C.
    if (from < to)
        std::rotate(first + static_cast<std::ptrdiff_t>(from), first + static_cast<std::ptrdiff_t>(from) + 1,
                    first + static_cast<std::ptrdiff_t>(to));
    else
        std::rotate(first + static_cast<std::ptrdiff_t>(to), first + static_cast<std::ptrdiff_t>(from),
                    first + static_cast<std::ptrdiff_t>(from) + 1);
    return true;
}

std::size_t WzGsViewImpl::lastEntryOf(const WzGiDrawable* pDrawable, const WzGsModel* pModel, bool byModel) const
{
    const bool persistent = pDrawable->isPersistent();
    const WzDbObjectId id = persistent ? pDrawable->id() : WzDbObjectId();
    // Searches from the back, so the entry added last wins when a drawable occurs more than once
    // in an unsorted list. The decrement inside the condition lets the unsigned index stop at 0
    // without wrapping.
    for (std::size_t n = m_drawables.size(); n-- > 0;)
    {
        const DrawableHolder& h = m_drawables[n];
        const bool match = persistent ? viewIdValue(h.drawableId) == viewIdValue(id) && !h.transientDrawable
                                      : h.transientDrawable.get() == pDrawable;
        if (match && (!byModel || static_cast<const WzGsModel*>(h.model.get()) == pModel)) return n;
    }
    return kNoEntry;
}

void WzGsViewImpl::eraseEntry(std::size_t n, bool persistent)
{
    DrawableHolder& h = m_drawables[n];
    // A reference of its own keeps the model alive through the whole removal, even if this entry
    // held the last one.
    const WzGsBaseModelPtr pModel = h.model;
    if (pModel)
    {
        --m_drawableCount;
        pModel->detachView(this);
        if (persistent) releaseRootUse(h);
        discardTransientNode(h);
    }
    // The area the drawable covered has to be redrawn, and its extents and lineweight are known
    // only as long as the entry exists. Entries without valid extents add nothing.
    if (h.extents.isValidExtents()) invalidate(h.extents, pModel.get(), h.lineweight);
    if (m_pDevice) m_pDevice->detachViewModel(this, pModel.get());
    // Must stay last, because h refers into the vector and dangles after the erase.
    m_drawables.erase(m_drawables.begin() + static_cast<std::ptrdiff_t>(n));
}

void WzGsViewImpl::eraseAllDrawables()
{
    // The count drops to zero at once although the entries go one by one, so it does not match the
    // list again until the loop ends.
    m_drawableCount = 0;
    while (!m_drawables.empty())
    {
        const DrawableHolder& h = m_drawables.back();
        const WzGsBaseModelPtr pModel = h.model;
        if (pModel)
        {
            pModel->detachView(this);
            // Only while the drawable is alive and still holds that node: an
            // erased drawable's container may be gone already.
            if (h.rootNode && h.rootNode->isContainer() && !h.drawableId.isNull() && !isIdErased(h.drawableId))
            {
                const WzGiDrawablePtr pCurrent =
                    pModel->openDrawableFn() ? pModel->openDrawableFn()(h.drawableId) : drawableOf(h);
                if (pCurrent && pCurrent->gsNode() == h.rootNode) releaseRootUse(h);
            }
            discardTransientNode(h);
        }
        if (m_pDevice) m_pDevice->detachViewModel(this, pModel.get());
        m_drawables.pop_back();
    }
    // One invalidation of the whole view replaces the separate rectangles that eraseEntry would
    // report.
    invalidate();
}

// Returns the model of the first matching entry, whereas the erase functions look from the back.
// Null can mean either that the drawable is not in the view or that it has no model.
WzGsModel* WzGsViewImpl::modelOf(WzGiDrawable* pDrawable) const
{
    for (const DrawableHolder& h : m_drawables)
    {
        if (h.transientDrawable ? h.transientDrawable.get() == pDrawable
                                : (pDrawable && pDrawable->isPersistent() && viewIdValue(h.drawableId) == viewIdValue(pDrawable->id())))
            return h.model.get();
    }
    return nullptr;
}

// Lists each model once, in the order of its first entry. The pointers are borrowed and hold no
// references, so they are good only while the entries keep their models.
void WzGsViewImpl::models(std::vector<WzGsBaseModel*>& out) const
{
    out.clear();
    out.reserve(m_drawableCount);
    for (const DrawableHolder& h : m_drawables)
        if (h.model && std::find(out.begin(), out.end(), h.model.get()) == out.end()) out.push_back(h.model.get());
}

// Goes from cheap to costly tests: the flags, then the models and root nodes, and at last the
// device's invalid area. Although const, it can create root nodes and raise the regeneration flag.
bool WzGsViewImpl::isValid() const
{
    if ((m_flags & (kGsViewInvalid | kGsViewRegenNeeded)) || (m_pDevice && (m_pDevice->flags() & kGsDeviceInvalid)))
        return false;
    if (m_drawableCount != 0)
    {
        // More entries than the count means that some have no model. Nothing cached vouches for
        // those, so a mix of both kinds is never reported as valid.
        if (m_drawables.size() > m_drawableCount) return false;
        for (const DrawableHolder& h : m_drawables)
        {
            if (!h.model) continue;
            const std::uint32_t s = viewportIndexFor(h.model.get());
            const WzGsNode* pRoot = rootNodeOf(const_cast<DrawableHolder&>(h));
            if (!h.model->isViewPropsValid(s) || (pRoot && (pRoot->flags() & WzGsNode::kChanged)))
            {
                // Remembers the finding, so that the next call already ends at the flag test.
                m_flags |= kGsViewRegenNeeded;
                return false;
            }
        }
    }
    return !m_pDevice || !m_pDevice->isViewAreaInvalid(this, false, overlayMask());
}

void WzGsViewImpl::invalidateCachedGeometry()
{
    if (m_drawableCount != 0)
        for (const DrawableHolder& h : m_drawables)
            if (h.model) h.model->invalidateView(this, 0x8000);
    invalidate();
}

void WzGsViewImpl::notifyModelsOfView(bool begin)
{
    if (m_drawableCount != 0)
    {
        std::vector<WzGsBaseModel*> list;
        // The distinct list is used so that a model shared by several entries checks its view
        // properties once.
        models(list);
        for (WzGsBaseModel* pModel : list) pModel->checkViewProps(this);
    }
    if (begin)
        m_flags &= ~kGsViewModelsNotified;
    else
        m_flags |= kGsViewModelsNotified;
}

// Resets the marks that isValid examines: the invalid bits of this view's slot in each model and
// the changed bit of each root node. The view's own flags are left as they are.
void WzGsViewImpl::clearInvalidMarks()
{
    if (m_drawableCount == 0) return;
    for (DrawableHolder& h : m_drawables)
    {
        if (!h.model) continue;
        const std::uint32_t s = viewportIndexFor(h.model.get());
        // A model may not have properties for this slot yet, and then there is nothing to clear.
        if (s < h.model->numViewProps())
            h.model->setViewPropsFlags(s, h.model->viewPropsFlags(s) & ~WzGsBaseModel::kViewPropsInvalid);
        if (WzGsNode* pRoot = rootNodeOf(h))
        {
            if (pRoot->isContainer()) static_cast<WzGsContainerNode*>(pRoot)->clearChildrenInvalid(s);
            pRoot->setFlagBits(WzGsNode::kChanged, false);
        }
    }
}

// --- model slots -------------------------------------------------------------------------------

std::uint32_t WzGsViewImpl::modelViewSlot(const WzGsBaseModel* pModel) const
{
    if (!pModel) return m_localIndex;
    return const_cast<WzGsBaseModel*>(pModel)->localViewId(const_cast<WzGsViewImpl*>(this));
}

std::uint32_t WzGsViewImpl::viewportIndexFor(const WzGsBaseModel* pModel) const
{
    // The workers of a multithreaded regeneration ask at once: the cache is
    // one thread's.
    if (globalThreadCounter().count() > 1) return modelViewSlot(pModel);
    // A cache with one entry suffices because callers tend to ask for the same model repeatedly,
    // for instance while walking m_drawables. A null model never hits and is resolved each time.
    if (pModel && pModel == m_modelIdCache.model)
    {
        ++m_modelIdCache.hits;
        return m_modelIdCache.slot;
    }
    ++m_modelIdCache.misses;
    const std::uint32_t slot = modelViewSlot(pModel);
    m_modelIdCache.model = pModel;
    m_modelIdCache.slot = slot;
    return slot;
}

void WzGsViewImpl::registerLocalIds(WzGsBaseModelLocalIds* pTable)
{
    // A table is kept once however often it registers, so the destructor releases this view's id
    // in it a single time.
    for (const auto& t : m_modelIdCache.tables)
        if (t.get() == pTable) return;
    m_modelIdCache.tables.emplace_back(pTable);
}

void WzGsViewImpl::onModelAttached(const WzGsBaseModel* pModel)
{
    if (m_pDevice) m_pDevice->attachViewModel(this, pModel);
}

void WzGsViewImpl::onModelDetached(const WzGsBaseModel* pModel)
{
    if (m_pDevice) m_pDevice->detachViewModel(this, pModel);
}

// Invalidates just the area of a changed drawable, given by its path. The entry is found through
// the outer drawable, while the extents come from the node of the changed drawable itself.
void WzGsViewImpl::invalidateDrawableArea(const WzGiPathNode& path)
{
    if (m_flags & kGsViewInvalid) return;
    // The view holds the outer drawable of the path.
    const WzGiPathNode& top = path.parent() ? *path.parent() : path;
    const WzDbObjectId topId = top.persistentDrawableId();
    const WzGiDrawable* pTopDrawable = top.transientDrawable();
    if (topId.isNull() && !pTopDrawable) return;
    for (std::size_t n = m_drawables.size(); n-- > 0;)
    {
        const DrawableHolder& h = m_drawables[n];
        const bool match = !topId.isNull() ? !h.transientDrawable && viewIdValue(h.drawableId) == viewIdValue(topId)
                                           : h.transientDrawable.get() == pTopDrawable;
        if (!match) continue;
        // The path may carry the drawable directly. If it has only an id, the model's open
        // function is tried, and an entry where that yields nothing is passed over for an earlier
        // one.
        WzGiDrawablePtr pChanged(const_cast<WzGiDrawable*>(path.transientDrawable()));
        if (!pChanged && h.model && h.model->openDrawableFn() && !path.persistentDrawableId().isNull())
            pChanged = h.model->openDrawableFn()(path.persistentDrawableId());
        if (!pChanged) continue;
        const WzGsNode* pNode = WzGsNode::ofDrawable(pChanged.get());
        WzGeExtents3d box;
        // Uses the extents recorded for this view and the node's largest lineweight, so that thick
        // lines are covered too. Without a node or valid extents nothing is invalidated.
        if (pNode && pNode->extentsInView(this, box) && box.isValidExtents())
            invalidate(box, dynamic_cast<WzGsBaseModel*>(pNode->model()), std::int32_t(pNode->maxLineweight()));
        return;
    }
}

// --- render mode and options ---------------------------------------------------------------------

void WzGsViewImpl::setMode(std::int32_t mode)
{
    if (mode == m_renderMode) return;
    // Each option flag belongs to one mode and is dropped when another mode is chosen.
    if (mode != 2) m_flags &= ~kGsViewMode2Option;
    if (mode == 1)
    {
        WzGiContext* pContext = userGiContext();
        // With this context flag set, mode 1 is granted only if its option flag is already on;
        // otherwise the view falls back to mode 0.
        if (pContext && pContext->firstFlag() && !(m_flags & kGsViewMode1Option))
        {
            mode = 0;
            m_flags &= ~kGsViewMode1Option;
        }
    }
    else
        m_flags &= ~kGsViewMode1Option;
    m_renderMode = mode;
    m_drawingMode = drawingModeOf(mode);
    invalidate();
}

std::int32_t WzGsViewImpl::drawingModeOf(std::int32_t mode) noexcept
{
    switch (mode)
    {
    case 2:
        return 3;
    case 3:
    case 4:
    case 5:
    case 6:
        return 4;
    case -1:
        return 7;
    default:
        return 2;
    }
}

// Exchanges the mode without invalidating or touching the option flags, for temporary changes: a
// second call with the same variable restores the earlier mode.
void WzGsViewImpl::swapRenderMode(std::int32_t& mode) noexcept
{
    std::swap(m_renderMode, mode);
    m_drawingMode = drawingModeOf(m_renderMode);
}

void WzGsViewImpl::setMode1Option(bool on)
{
    if (!on)
    {
        m_flags &= ~kGsViewMode1Option;
        return;
    }
    // The flag has to precede setMode, which would otherwise turn mode 1 into 0 for some contexts.
    // Switching the option off clears the flag only and leaves the mode unchanged.
    m_flags |= kGsViewMode1Option;
    setMode(1);
}

void WzGsViewImpl::setMode2Option(bool on)
{
    if (!on)
    {
        m_flags &= ~kGsViewMode2Option;
        return;
    }
    // Survives the following call, since setMode clears this flag only for modes other than 2.
    m_flags |= kGsViewMode2Option;
    setMode(2);
}

void WzGsViewImpl::setPlainOption(bool on)
{
    if (on)
        m_flags |= kGsViewPlainOption;
    else
        m_flags &= ~kGsViewPlainOption;
}

// Three states in two bits. The zero bit outranks the other, so after 1 and then 0 both are set
// and the option reads 0. Values other than 0 and 1 clear both bits and read back as 2.
void WzGsViewImpl::setThreeStateOption(std::int32_t value)
{
    if (value == 0)
    {
        m_flags |= kGsViewThreeStateZero;
        return;
    }
    m_flags &= ~(kGsViewThreeStateZero | kGsViewThreeStateOne);
    if (value == 1) m_flags |= kGsViewThreeStateOne;
}

std::int32_t WzGsViewImpl::threeStateOption() const
{
    if (m_flags & kGsViewThreeStateZero) return 0;
    return (m_flags & kGsViewThreeStateOne) ? 1 : 2;
}

void WzGsViewImpl::setViewOption(bool on, std::uint32_t value)
{
    // Both parts are compared, as the value is stored even while the option is off.
    if (viewOptionOn() == on && m_viewOption == value) return;
    if (on)
        m_flags |= kGsViewOptionOn;
    else
        m_flags &= ~kGsViewOptionOn;
    m_viewOption = value;
    invalidate();
}

void WzGsViewImpl::setPaperScaleRatio(double ratio)
{
    if (ratio == m_paperScaleRatio) return;
    m_paperScaleRatio = ratio;
    invalidate();
}

void WzGsViewImpl::setSecondaryScale(double scale)
{
    if (scale == m_secondaryScale) return;
    m_secondaryScale = scale;
    invalidate();
}

void WzGsViewImpl::setBackground(WzDbObjectId id)
{
    if (viewIdValue(id) == viewIdValue(m_background)) return;
    m_background = id;
    invalidate();
}

void WzGsViewImpl::setVisualStyle(WzDbObjectId id)
{
    if (viewIdValue(id) == viewIdValue(m_visualStyle)) return;
    m_visualStyle = id;
    invalidate();
}

void WzGsViewImpl::setViewportBorderProperties(std::uint32_t color, std::int32_t weight)
{
    m_borderColor = color;
    m_borderWeight = weight;
}

void WzGsViewImpl::viewportBorderProperties(std::uint32_t& color, std::int32_t& weight) const
{
    color = m_borderColor;
    weight = m_borderWeight;
}

void WzGsViewImpl::setViewportBorderVisibility(bool visible)
{
    if (visible)
        m_flags |= kGsViewBorderVisible;
    else
        m_flags &= ~kGsViewBorderVisible;
}

// --- lineweights ---------------------------------------------------------------------------------

void WzGsViewImpl::setLineweightToDcScale(double scale)
{
    // The scale counts as unchanged only if no table is in force. With a table present, the same
    // scale still alters the widths, because clearing the table makes lineweightPixels use the
    // scale again.
    if (m_lineweightEnum.empty() && scale == m_lineweightToDcScale) return;
    m_lineweightEnum.clear();
    m_lineweightToDcScale = scale;
    invalidate();
}

void WzGsViewImpl::setLineweightEnum(std::int32_t count, const std::uint8_t* pWidths)
{
    m_lineweightEnum.clear();
    // The widths are copied, so the caller's array is not needed afterwards. A null pointer or a
    // count of 0 or less leaves the table empty and returns to the scale.
    if (count > 0 && pWidths) m_lineweightEnum.assign(pWidths, pWidths + count);
    invalidate();
}

// --- overlays ------------------------------------------------------------------------------------

void WzGsViewImpl::markOverlaysStale() const
{
    // Drops only the mark that the stored matrices are valid; the extents in the records stay.
    m_overlays.forEach(kGsAllOverlays, [](std::uint32_t, GsViewOverlayData& d) { d.flags &= ~GsViewOverlayData::kMatrixValid; });
}

void WzGsViewImpl::setOverlayExtents(std::uint32_t overlay, const WzGeExtents3d& extents, bool add)
{
    WzMutexGuard guard(m_lock);
    // The argument is an index up to 12 and a bit mask above that: 3 becomes the mask 8, while 13
    // is taken as the mask for overlays 0, 2 and 3. A mask of 12 or less therefore cannot be
    // passed, as it would be read as an index.
    const std::uint32_t mask = overlay <= 12 ? 1u << overlay : overlay;
    m_overlays.forEach(mask, [&](std::uint32_t, GsViewOverlayData& d) {
        if (add)
            d.extents.addExtents(extents);
        else
            d.extents = extents;
    });
}

WzGeExtents3d WzGsViewImpl::overlayExtents(std::uint32_t overlay) const
{
    const GsViewOverlayData* p = m_overlays.record(overlay);
    // An overlay without a record yields default extents, so callers have to test validity before
    // using them.
    return p ? p->extents : WzGeExtents3d();
}

// Gives the eye-space depth range of an overlay's extents, with the maximum first. When there are
// no valid extents it returns false and leaves both outputs untouched.
bool WzGsViewImpl::overlayDepthRange(double& maxZ, double& minZ, std::uint32_t overlay) const
{
    WzGeExtents3d e = overlayExtents(overlay);
    if (!e.isValidExtents()) return false;
    e.transformBy(worldToEye());
    maxZ = e.maxPoint().z;
    minZ = e.minPoint().z;
    return true;
}
