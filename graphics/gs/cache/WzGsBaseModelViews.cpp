// The model's records of its views: what each view looked like when its
// nodes were last brought up to date, the stamps of what lists recorded at
// the device depend on, and invalidation of the nodes for a view.

#include <algorithm>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsMaterialCache.h"
#include "graphics/gs/cache/WzGsMaterialNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"
#include "runtime/objects/WzRxClass.h"

namespace
{
// Regeneration class, render mode, frozen layers, the first further
// pointer and the visual style replace a stored record.
constexpr std::uint32_t kRecordReplacingBits = 0x0A020006u;

// Exact comparison with no tolerance: a difference in the last bit of one element already makes
// two stamps differ. A NaN element never equals itself, so a matrix holding one matches nothing,
// not even its own copy.
bool modelStampMatricesEqual(const WzGeMatrix3d& a, const WzGeMatrix3d& b)
{
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (a(r, c) != b(r, c)) return false;
    return true;
}
}  // namespace

// Compares by value, which refreshRecordingStamp needs to decide whether an existing stamp can be
// kept. Code that holds stamps can then compare the pointers alone.
bool WzGsRecordingStamp::operator==(const WzGsRecordingStamp& o) const
{
    return modelStampMatricesEqual(worldToDevice, o.worldToDevice) &&
           modelStampMatricesEqual(modelTransform, o.modelTransform) && frontClip == o.frontClip &&
           backClip == o.backClip && renderMode == o.renderMode && drawingMode == o.drawingMode &&
           clipFlags == o.clipFlags && viewportClip == o.viewportClip;
}

// A slot whose regenClass is 0 counts as empty, so null comes back both for an index past the end
// and for a slot that was reset. The pointer goes into m_records and is good only until that
// vector is resized, popped or cleared.
const WzGsViewPropsRecord* WzGsBaseModel::viewPropsRecord(std::uint32_t index) const
{
    if (index >= m_records.size() || m_records[index].regenClass == 0) return nullptr;
    return &m_records[index];
}

// Writable twin of the look-up above. Whoever changes viewportId or viewportObject through it must
// call refreshShareKey afterwards, because the share groups are keyed by those fields.
WzGsViewPropsRecord* WzGsBaseModel::viewPropsRecord(std::uint32_t index)
{
    if (index >= m_records.size() || m_records[index].regenClass == 0) return nullptr;
    return &m_records[index];
}

// Compares the view as it is now with its stored record, leaves the outcome in changeFlags and
// m_viewProps, and renews the recording stamp and the share key on the way.
void WzGsBaseModel::checkViewProps(WzGsViewImpl* pView)
{
    if (!pView) return;
    const std::uint32_t i = pView->viewportIndexFor(this);
    if (i >= m_records.size()) m_records.resize(std::size_t(i) + 1);
    WzGsViewPropsRecord& stored = m_records[i];
    // Accumulating: changes add up until the view's nodes are brought up to date.
    const bool accumulate = (pView->flags() & kGsViewModelsNotified) != 0;
    WzGsViewPropsRecord fresh;
    WzGsModelHelper::fillViewProps(fresh, *pView);
    // 0 is reserved for empty slots, so a filled record gets -1 instead. Otherwise the next call
    // would take it for a first visit and report everything as changed again.
    if (fresh.regenClass == 0) fresh.regenClass = -1;
    if (stored.regenClass == 0)
    {
        // First visit, or the record was dropped by an invalidation: there is nothing to compare
        // with, so every property counts as changed.
        stored = std::move(fresh);
        stored.changeFlags = kGsPropEverything;
    }
    else
    {
        const std::uint32_t mask = WzGsModelHelper::compareViewProps(stored, fresh);
        if (mask & kRecordReplacingBits)
        {
            // While accumulating, bits found earlier are kept: with 0x2 stored and 0x4 found now,
            // the record ends up with 0x6. Without accumulation it holds just 0x4. The flags must
            // be merged before the move below overwrites the stored ones.
            fresh.changeFlags = accumulate ? (mask | stored.changeFlags) : mask;
            stored = std::move(fresh);
        }
        else if (!accumulate)
        {
            stored.changeFlags = 0;
        }
    }
    // Lists of the device output follow the view's mapping: a new mapping
    // counts as a change of the world-to-eye transform they are aware of.
    const WzGsRecordingStampPtr before = i < m_stamps.size() ? m_stamps[i] : WzGsRecordingStampPtr();
    // Comparing pointers is enough, since refreshRecordingStamp hands back the same object as long
    // as the values are equal. The copy in "before" keeps the old stamp alive, so a new one cannot
    // turn up at its address, and it also survives a resize of m_stamps.
    if (before && refreshRecordingStamp(pView) != before) stored.changeFlags |= kGsPropWorldToEye;
    if (!before) refreshRecordingStamp(pView);
    ensureRecord(i);
    // The kViewPropsInvalid bit belongs to m_viewProps and is carried over as it was; the other
    // bits are replaced by the record's flags.
    m_viewProps[i] = (m_viewProps[i] & kViewPropsInvalid) | (stored.changeFlags & ~kViewPropsInvalid);
    // Has to come last, because the share key is read from both the record and the stamp set
    // above.
    refreshShareKey(i);
}

// Passes the mask to the nodes for one view, or for each view of the model when pView is null.
// With kGsPropEverything the view's record goes too, so the next checkViewProps treats the view as
// new.
void WzGsBaseModel::invalidateViewNodes(WzGsViewImpl* pView, std::uint32_t mask)
{
    if (!pView)
    {
        std::vector<WzGsViewImpl*> views;
        viewsOfModel(views);
        for (WzGsViewImpl* p : views) invalidateViewNodes(p, mask);
        return;
    }
    for (const WzGsNode::NodeType type : {WzGsNode::kContainerNode, WzGsNode::kLayerNode, WzGsNode::kEntityNode,
                                          WzGsNode::kMaterialNode})
        for (WzGsNode* p = firstNode(type); p; p = p->nextNode()) p->invalidate(nullptr, pView, mask);
    if (mask == kGsPropEverything)
    {
        const std::uint32_t i = pView->viewportIndexFor(this);
        // Only the last record can be removed outright. One in the middle is reset in place, since
        // the records are addressed by viewport index and erasing it would shift those behind it.
        if (i + 1 == m_records.size())
            m_records.pop_back();
        else if (i < m_records.size())
            m_records[i] = WzGsViewPropsRecord();
        refreshShareKey(i);
    }
}

// Kinds: 0 does nothing, 1 drops the view records, 2 invalidates nodes, changed layers, views and
// records, 3 empties out the material cache's validity, 4 invalidates the views. Any other value
// throws eInvalidInput.
void WzGsBaseModel::invalidate(std::uint32_t kind)
{
    switch (kind)
    {
    case 0: return;
    case 1:
        m_records.clear();
        // Without records no view is listed any more, so the whole index is marked for rebuilding
        // instead of refreshing the keys one by one.
        m_shareIndexStale = true;
        return;
    case 2:
        for (const WzGsNode::NodeType type : {WzGsNode::kContainerNode, WzGsNode::kLayerNode,
                                              WzGsNode::kEntityNode, WzGsNode::kMaterialNode})
            for (WzGsNode* p = firstNode(type); p; p = p->nextNode()) p->invalidate(nullptr, nullptr, 0);
        processChangedLayers();
        invalidate(4);
        m_records.clear();
        m_shareIndexStale = true;
        return;
    case 3:
        if (m_pMaterialCache) m_pMaterialCache->invalidateAll();
        return;
    case 4:
    {
        std::vector<WzGsViewImpl*> views;
        viewsOfModel(views);
        for (WzGsViewImpl* p : views) p->invalidate();
        return;
    }
    default: throw WzError(eInvalidInput);
    }
}

// Brings the view's slot in m_stamps up to date and returns it. Equal stamps are one shared object
// across the slots, which lets checkViewProps and the share keys compare addresses. The returned
// reference is into m_stamps and ends with its next resize.
const WzGsRecordingStampPtr& WzGsBaseModel::refreshRecordingStamp(WzGsViewImpl* pView)
{
    const std::uint32_t i = pView->viewportIndexFor(this);
    if (i >= m_stamps.size()) m_stamps.resize(std::size_t(i) + 1);
    WzGsRecordingStamp fresh;
    const WzGsBaseVectorizeDevice* pDevice = pView->device();
    fresh.worldToDevice = pView->worldToDeviceMatrix(pDevice ? pDevice->overlayOf(this) : 0u);
    fresh.modelTransform = transform();
    fresh.clipFlags = (pView->isFrontClipped() ? 1u : 0u) | (pView->isBackClipped() ? 2u : 0u);
    // A clip that is off is stored as 0.0, so moving its distance from 5 to 9 leaves the stamp
    // equal. clipFlags tells this apart from an active clip at 0: 1 is front, 2 is back, 3 is
    // both.
    fresh.frontClip = pView->isFrontClipped() ? pView->frontClip() : 0.0;
    fresh.backClip = pView->isBackClipped() ? pView->backClip() : 0.0;
    fresh.renderMode = pView->mode();
    fresh.drawingMode = pView->drawingMode();
    fresh.viewportClip = pView->viewportClipBoundary();
    WzGsRecordingStampPtr& slot = m_stamps[i];
    if (slot && *slot == fresh) return slot;
    // Another view may already hold an equal stamp; taking over its object keeps the
    // one-object-per-value rule.
    for (const WzGsRecordingStampPtr& other : m_stamps)
        if (other && *other == fresh)
        {
            slot = other;
            return slot;
        }
    // Stamps are const and replaced, never edited, because other slots and holders may share the
    // old one.
    slot = std::make_shared<const WzGsRecordingStamp>(fresh);
    return slot;
}

WzGsRecordingStampPtr WzGsBaseModel::recordingStamp(std::uint32_t viewIndex) const
{
    return viewIndex < m_stamps.size() ? m_stamps[viewIndex] : WzGsRecordingStampPtr();
}

// For the device's views that show this model, invalidates the view regions of its root nodes and
// then refills the view's record from its present state.
void WzGsBaseModel::invalidateDeviceRegions(WzGsBaseVectorizeDevice* pDevice)
{
    if (!pDevice) return;
    for (std::uint32_t k = 0; k < pDevice->numViews(); ++k)
    {
        WzGsView* pBase = pDevice->viewAt(k);
        if (!pBase) continue;
        auto* pView = dynamic_cast<WzGsViewImpl*>(pBase);
        if (!pView) rxThrowNotThatKindOfClass(pBase, WzGsViewImpl::desc());
        WzGsDCRect r;
        pView->screenRectInt(r);
        // A screen rectangle without width or height has no region to invalidate; its record is
        // left alone as well.
        if (r.m_min.x == r.m_max.x || r.m_min.y == r.m_max.y) continue;
        for (DrawableHolder& h : pView->drawablesForPass())
        {
            if (h.model.get() != this) continue;
            WzGsNode* pRoot = pView->rootNodeOf(h);
            if (!pRoot) continue;
            if (pRoot->isContainer())
                static_cast<WzGsContainerNode*>(pRoot)->invalidateViewRegion(pView);
            else if (pRoot->nodeType() == WzGsNode::kEntityNode)
                static_cast<WzGsEntityNode*>(pRoot)->invalidateViewRegion(pView);
        }
        const std::uint32_t i = pView->viewportIndexFor(this);
        if (i < m_records.size() && m_records[i].regenClass != 0)
        {
            // Refilling makes the next checkViewProps compare against the present state. The flags
            // are saved around it so that changes still pending for the nodes are not lost.
            const std::uint32_t flags = m_records[i].changeFlags;
            WzGsModelHelper::fillViewProps(m_records[i], *pView);
            if (m_records[i].regenClass == 0) m_records[i].regenClass = -1;
            m_records[i].changeFlags = flags;
            refreshShareKey(i);
        }
    }
}

// --- views that may share recordings ----------------------------------------------------------

WzGsBaseModel::ShareKey WzGsBaseModel::shareKeyOf(std::uint32_t viewIndex) const
{
    ShareKey key;
    const WzGsViewPropsRecord* pRecord = viewPropsRecord(viewIndex);
    if (!pRecord) return key;
    key.listed = true;
    // A view noted as unmapped gets a null mapping even if it has a stamp, which puts it in the
    // same group as views without one. The position is left for the caller to fill in.
    const bool unmapped = viewIndex < m_unmappedViews.size() && m_unmappedViews[viewIndex];
    key.mapping = unmapped || viewIndex >= m_stamps.size() ? nullptr : m_stamps[viewIndex].get();
    key.viewportId = pRecord->viewportId;
    key.viewportObject = pRecord->viewportObject;
    return key;
}

void WzGsBaseModel::placeInShareGroups(std::uint32_t viewIndex, const ShareKey& key)
{
    // Kept in the order tried: larger positions first.
    const auto place = [&](std::vector<std::uint32_t>& group)
    {
        // Inserts before the first smaller position: a view at position 4 joining a group at 5, 3,
        // 1 gives 5, 4, 3, 1.
        const auto at = std::find_if(group.begin(), group.end(),
                                     [&](std::uint32_t j) { return sharePosition(j) < key.position; });
        group.insert(at, viewIndex);
    };
    place(m_shareByMapping[key.mapping]);
    place(m_shareByViewport[ShareViewportKey(key.mapping, key.viewportId, key.viewportObject)]);
}

// The key must be the one the view was filed under, since the groups are found by it. A group that
// becomes empty is erased.
void WzGsBaseModel::takeFromShareGroups(std::uint32_t viewIndex, const ShareKey& key)
{
    const auto take = [&](auto& groups, const auto& k)
    {
        const auto it = groups.find(k);
        if (it == groups.end()) return;
        std::vector<std::uint32_t>& group = it->second;
        group.erase(std::remove(group.begin(), group.end(), viewIndex), group.end());
        if (group.empty()) groups.erase(it);
    };
    take(m_shareByMapping, key.mapping);
    take(m_shareByViewport, ShareViewportKey(key.mapping, key.viewportId, key.viewportObject));
}

void WzGsBaseModel::rebuildShareIndex()
{
    m_shareByMapping.clear();
    m_shareByViewport.clear();
    m_shareKeys.clear();
    // The model's last view is tried first.
    std::uint32_t position = 0;
    // Positions start at 1, so 0 can mean a view the index does not know. If two uses give the
    // same viewport index, the later one wins.
    for (const Use& u : m_views)
    {
        const auto* pView = static_cast<const WzGsViewImpl*>(u.object);
        const std::uint32_t j = const_cast<WzGsViewImpl*>(pView)->viewportIndexFor(this);
        ++position;
        if (j >= m_shareKeys.size()) m_shareKeys.resize(std::size_t(j) + 1);
        ShareKey key = shareKeyOf(j);
        key.position = position;
        m_shareKeys[j] = key;
    }
    // Walking backwards yields descending positions, so appending is enough. The position check
    // files an index once: if uses 1 and 3 share it, its key holds 3 and only n = 2 matches.
    for (std::size_t n = m_views.size(); n-- > 0;)
    {
        const auto* pView = static_cast<const WzGsViewImpl*>(m_views[n].object);
        const std::uint32_t j = const_cast<WzGsViewImpl*>(pView)->viewportIndexFor(this);
        if (j >= m_shareKeys.size() || !m_shareKeys[j].listed || m_shareKeys[j].position != n + 1) continue;
        const ShareKey& key = m_shareKeys[j];
        m_shareByMapping[key.mapping].push_back(j);
        m_shareByViewport[ShareViewportKey(key.mapping, key.viewportId, key.viewportObject)].push_back(j);
    }
    m_shareIndexStale = false;
}

void WzGsBaseModel::refreshShareKey(std::uint32_t viewIndex)
{
    WzMutexGuard guard(m_shareIndexLock);
    if (m_shareIndexStale) return;
    // A view the index does not know yet: the next look-up builds it anew.
    if (viewIndex >= m_shareKeys.size() || m_shareKeys[viewIndex].position == 0)
    {
        m_shareIndexStale = true;
        return;
    }
    ShareKey& held = m_shareKeys[viewIndex];
    ShareKey now = shareKeyOf(viewIndex);
    now.position = held.position;
    if (now.listed == held.listed && now.mapping == held.mapping && now.viewportId == held.viewportId &&
        now.viewportObject == held.viewportObject)
        return;
    // The view must leave its groups by the old key before that key is overwritten, and join the
    // new ones after, when the new key is in place.
    if (held.listed) takeFromShareGroups(viewIndex, held);
    held = now;
    if (held.listed) placeInShareGroups(viewIndex, held);
}

bool WzGsBaseModel::isShareCandidate(std::uint32_t viewIndex)
{
    WzMutexGuard guard(m_shareIndexLock);
    if (m_shareIndexStale) rebuildShareIndex();
    return viewIndex < m_shareKeys.size() && m_shareKeys[viewIndex].listed;
}

// From here on shareKeyOf gives this view a null mapping, so the refresh moves it to the unmapped
// groups. Repeated calls return early.
void WzGsBaseModel::noteUnmappedRecording(std::uint32_t viewIndex)
{
    WzMutexGuard guard(m_shareIndexLock);
    if (viewIndex >= m_unmappedViews.size()) m_unmappedViews.resize(std::size_t(viewIndex) + 1, false);
    if (m_unmappedViews[viewIndex]) return;
    m_unmappedViews[viewIndex] = true;
    refreshShareKey(viewIndex);
}

// Both results are never null; they point to an empty list when nothing fits. The lists are the
// index's own groups, so they change with it, and sameMapping also contains the asking view
// itself.
void WzGsBaseModel::shareCandidates(std::uint32_t viewIndex, bool sameViewport,
                                    const std::vector<std::uint32_t>*& sameMapping,
                                    const std::vector<std::uint32_t>*& unmapped)
{
    static const std::vector<std::uint32_t> kNone;
    sameMapping = &kNone;
    unmapped = &kNone;
    if (m_shareIndexStale) rebuildShareIndex();
    if (viewIndex >= m_shareKeys.size() || !m_shareKeys[viewIndex].listed) return;
    const ShareKey& key = m_shareKeys[viewIndex];
    if (sameViewport)
    {
        const auto a = m_shareByViewport.find(ShareViewportKey(key.mapping, key.viewportId, key.viewportObject));
        if (a != m_shareByViewport.end()) sameMapping = &a->second;
        if (key.mapping)
        {
            const auto b = m_shareByViewport.find(ShareViewportKey(nullptr, key.viewportId, key.viewportObject));
            if (b != m_shareByViewport.end()) unmapped = &b->second;
        }
        return;
    }
    const auto a = m_shareByMapping.find(key.mapping);
    if (a != m_shareByMapping.end()) sameMapping = &a->second;
    // For a view with a null mapping the unmapped group is already sameMapping, so leaving
    // unmapped empty avoids offering the same views twice.
    if (key.mapping)
    {
        const auto b = m_shareByMapping.find(nullptr);
        if (b != m_shareByMapping.end()) unmapped = &b->second;
    }
}
