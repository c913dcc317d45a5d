// The model's records of its views: what each view looked like when its
// nodes were last brought up to date, the stamps of what lists recorded at
// the device depend on, and invalidation of the nodes for a view.

#include <algorithm>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewImpl.h"
#include "runtime/WzError.h"
#include "runtime/WzRxClass.h"

namespace
{
// Regeneration class, render mode, frozen layers, the first further
// pointer and the visual style replace a stored record.
constexpr std::uint32_t kRecordReplacingBits = 0x0A020006u;

bool modelStampMatricesEqual(const WzGeMatrix3d& a, const WzGeMatrix3d& b)
{
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            if (a(r, c) != b(r, c)) return false;
    return true;
}
}  // namespace

bool WzGsRecordingStamp::operator==(const WzGsRecordingStamp& o) const
{
    return modelStampMatricesEqual(worldToDevice, o.worldToDevice) &&
           modelStampMatricesEqual(modelTransform, o.modelTransform) && frontClip == o.frontClip &&
           backClip == o.backClip && renderMode == o.renderMode && drawingMode == o.drawingMode &&
           clipFlags == o.clipFlags && viewportClip == o.viewportClip;
}

const WzGsViewPropsRecord* WzGsBaseModel::viewPropsRecord(std::uint32_t index) const
{
    if (index >= m_records.size() || m_records[index].regenClass == 0) return nullptr;
    return &m_records[index];
}

WzGsViewPropsRecord* WzGsBaseModel::viewPropsRecord(std::uint32_t index)
{
    if (index >= m_records.size() || m_records[index].regenClass == 0) return nullptr;
    return &m_records[index];
}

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
    if (fresh.regenClass == 0) fresh.regenClass = -1;
    if (stored.regenClass == 0)
    {
        stored = std::move(fresh);
        stored.changeFlags = kGsPropEverything;
    }
    else
    {
        const std::uint32_t mask = WzGsModelHelper::compareViewProps(stored, fresh);
        if (mask & kRecordReplacingBits)
        {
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
    if (before && refreshRecordingStamp(pView) != before) stored.changeFlags |= kGsPropWorldToEye;
    if (!before) refreshRecordingStamp(pView);
    ensureRecord(i);
    m_viewProps[i] = (m_viewProps[i] & kViewPropsInvalid) | (stored.changeFlags & ~kViewPropsInvalid);
}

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
        if (i + 1 == m_records.size())
            m_records.pop_back();
        else if (i < m_records.size())
            m_records[i] = WzGsViewPropsRecord();
    }
}

void WzGsBaseModel::invalidate(std::uint32_t kind)
{
    switch (kind)
    {
    case 0: return;
    case 1: m_records.clear(); return;
    case 2:
        for (const WzGsNode::NodeType type : {WzGsNode::kContainerNode, WzGsNode::kLayerNode,
                                              WzGsNode::kEntityNode, WzGsNode::kMaterialNode})
            for (WzGsNode* p = firstNode(type); p; p = p->nextNode()) p->invalidate(nullptr, nullptr, 0);
        processChangedLayers();
        invalidate(4);
        m_records.clear();
        return;
    case 3: return;  // no material cache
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

const WzGsRecordingStampPtr& WzGsBaseModel::refreshRecordingStamp(WzGsViewImpl* pView)
{
    const std::uint32_t i = pView->viewportIndexFor(this);
    if (i >= m_stamps.size()) m_stamps.resize(std::size_t(i) + 1);
    WzGsRecordingStamp fresh;
    const WzGsBaseVectorizeDevice* pDevice = pView->device();
    fresh.worldToDevice = pView->worldToDeviceMatrix(pDevice ? pDevice->overlayOf(this) : 0u);
    fresh.modelTransform = transform();
    fresh.clipFlags = (pView->isFrontClipped() ? 1u : 0u) | (pView->isBackClipped() ? 2u : 0u);
    fresh.frontClip = pView->isFrontClipped() ? pView->frontClip() : 0.0;
    fresh.backClip = pView->isBackClipped() ? pView->backClip() : 0.0;
    fresh.renderMode = pView->mode();
    fresh.drawingMode = pView->drawingMode();
    fresh.viewportClip = pView->viewportClipBoundary();
    WzGsRecordingStampPtr& slot = m_stamps[i];
    if (slot && *slot == fresh) return slot;
    for (const WzGsRecordingStampPtr& other : m_stamps)
        if (other && *other == fresh)
        {
            slot = other;
            return slot;
        }
    slot = std::make_shared<const WzGsRecordingStamp>(fresh);
    return slot;
}

WzGsRecordingStampPtr WzGsBaseModel::recordingStamp(std::uint32_t viewIndex) const
{
    return viewIndex < m_stamps.size() ? m_stamps[viewIndex] : WzGsRecordingStampPtr();
}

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
            const std::uint32_t flags = m_records[i].changeFlags;
            WzGsModelHelper::fillViewProps(m_records[i], *pView);
            if (m_records[i].regenClass == 0) m_records[i].regenClass = -1;
            m_records[i].changeFlags = flags;
        }
    }
}
