// The container node's state in the graphics filer's stream: its viewport
// records (bits, entity count, draw list by handles, extents, largest
// lineweight) and its awareness words. A model numbers its viewports anew on
// every device, so both are keyed by the index of the device view drawing
// them. A load reads and checks the whole record before it changes the node.

#include <algorithm>
#include <map>
#include <vector>

#include "gi/gsinterface/WzGsFiler.h"
#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/persist/WzGsNodeChain.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
// More viewports than a model numbers: a count beyond is damage.
constexpr std::uint32_t kCpMaxViews = 4096;
// Bytes a filed handle takes: a list count beyond the section's bytes left
// is refused before anything is made for it.
constexpr std::uint64_t kCpHandleBytes = 8;
// The record bits a stream may hold: valid (0x80), own viewport (0x400).
constexpr std::uint32_t kCpRecordBits = 0x80u | 0x400u;
// Largest lineweight a record may carry (a lineweight in hundredths of a
// millimetre, 2.11 mm at most; a bit more is kept for by-device weights).
constexpr std::int32_t kCpMaxLineweight = 1 << 16;

[[noreturn]] void cpInvalid() { throw WzError(eInvalidInput); }

std::uint32_t cpCount(WzGsFiler& filer, std::uint32_t cap, std::uint64_t itemBytes)
{
    const std::int32_t n = filer.readInt32();
    if (n < 0 || std::uint32_t(n) > cap || std::uint64_t(n) * itemBytes > filer.sectionBytesLeft()) cpInvalid();
    return std::uint32_t(n);
}

// The views of the device that draw the model, by the model's viewport
// number (the first device view of each).
std::map<std::uint32_t, std::int32_t> cpViewIndexes(const WzGsBaseModel* pModel, const WzGsBaseVectorizeDevice* pDevice)
{
    std::map<std::uint32_t, std::int32_t> out;
    if (!pModel || !pDevice) return out;
    for (std::uint32_t i = 0; i < pDevice->numViews(); ++i)
    {
        const auto* pView = dynamic_cast<const WzGsViewImpl*>(pDevice->viewAt(i));
        if (!pView) continue;
        for (const DrawableHolder& h : pView->drawables())
            if (h.model.get() == pModel)
            {
                out.emplace(pView->viewportIndexFor(pModel), std::int32_t(i));
                break;
            }
    }
    return out;
}

// The model's viewport number of a filed device view index; false when the
// device has no such view or it does not draw the model.
bool cpViewportOf(const WzGsBaseModel* pModel, const WzGsBaseVectorizeDevice* pDevice, std::int32_t index,
                  std::uint32_t& viewport)
{
    if (!pModel || !pDevice || index < 0 || std::uint32_t(index) >= pDevice->numViews()) return false;
    const auto* pView = dynamic_cast<const WzGsViewImpl*>(pDevice->viewAt(std::uint32_t(index)));
    if (!pView) return false;
    for (const DrawableHolder& h : pView->drawables())
        if (h.model.get() == pModel)
        {
            viewport = pView->viewportIndexFor(pModel);
            return true;
        }
    return false;
}

// A record as the stream holds it.
struct CpRecord
{
    std::uint32_t viewport = 0;
    std::uint32_t flags = 0;
    bool listFiled = false;
    std::vector<WzDbObjectId> children;
    WzGeExtents3d extents;
    std::int32_t maxLineweight = 0;
    // The children's nodes, found before the node changes.
    std::vector<WzGsEntityNode*> nodes;
};

CpRecord cpReadRecord(WzGsFiler& filer)
{
    CpRecord r;
    r.flags = std::uint32_t(filer.readInt32());
    if (r.flags & ~kCpRecordBits) cpInvalid();
    r.listFiled = filer.readBool();
    if (r.listFiled)
    {
        const std::uint32_t n = cpCount(filer, ~0u >> 1, kCpHandleBytes);
        for (std::uint32_t k = 0; k < n; ++k)
        {
            r.children.push_back(filer.readHandle());
            if (r.children.back().isNull()) cpInvalid();
        }
    }
    r.extents = readGsFiledExtents(filer);
    r.maxLineweight = filer.readInt32();
    if (r.maxLineweight < 0 || r.maxLineweight > kCpMaxLineweight) cpInvalid();
    return r;
}
}  // namespace

bool WzGsContainerNode::saveState(WzGsFiler* pFiler, WzGsCacheVectorizer*) const
{
    const WzGsBaseModel* pModel = baseModel();
    return saveRecords(filerOf(pFiler), pModel ? pModel->firstViewDevice() : nullptr);
}

bool WzGsContainerNode::loadState(WzGsFiler* pFiler, WzGsCacheVectorizer*)
{
    WzGsBaseModel* pModel = baseModel();
    return loadRecords(filerOf(pFiler), pModel ? pModel->firstViewDevice() : nullptr);
}

bool WzGsContainerNode::saveRecords(WzGsFiler& filer, const WzGsBaseVectorizeDevice* pDevice) const
{
    const WzGsBaseModel* pModel = baseModel();
    const std::map<std::uint32_t, std::int32_t> views = cpViewIndexes(pModel, pDevice);
    // A record's list, when every node of it can be named again; the
    // record's bits, list, extents and lineweight.
    const auto writeRecord = [&](const VpData& r, std::uint32_t viewport) {
        std::vector<const WzGsEntityNode*> listed;
        bool named = r.erasedCount == 0;
        std::uint32_t budget = r.entityCount;
        for (const WzGsEntityNode* p = r.firstEntity; p && budget > 0 && named; p = p->nextEntity(viewport), --budget)
        {
            named = gsNodeKindCode(*p) >= 0 && p->isPersistent() && !p->persistentId().isNull();
            listed.push_back(p);
        }
        named = named && budget == 0;
        filer.writeInt32(std::int32_t(r.flags & kCpRecordBits));
        filer.writeBool(named);
        if (named)
        {
            filer.writeInt32(std::int32_t(listed.size()));
            for (const WzGsEntityNode* p : listed) filer.writeHandle(p->persistentId());
        }
        writeGsFiledExtents(filer, r.extents);
        filer.writeInt32(r.maxChildLineweight);
    };
    if (m_vpData.size() > kCpMaxViews || m_vpAwareness.size() > kCpMaxViews) return false;
    saveBaseState(filer);
    const bool perViewport = (m_flags & kPerViewport) != 0;
    filer.writeInt32(perViewport ? std::int32_t(m_vpData.size()) : 0);
    if (perViewport)
        for (std::uint32_t v = 0; v < m_vpData.size(); ++v)
        {
            // A viewport no view of the device draws any more has no index
            // to be filed under: its record is left out.
            const auto it = views.find(v);
            const bool filed = m_vpData[v] && it != views.end();
            filer.writeBool(filed);
            if (!filed) continue;
            filer.writeInt32(it->second);
            writeRecord(*m_vpData[v], v);
        }
    filer.writeBool(!perViewport && m_sharedVpData);
    if (!perViewport && m_sharedVpData) writeRecord(*m_sharedVpData, 0);
    std::uint32_t words = 0;
    for (std::uint32_t v = 0; v < m_vpAwareness.size(); ++v) words += views.count(v) ? 1u : 0u;
    filer.writeInt32(std::int32_t(words));
    for (std::uint32_t v = 0; v < m_vpAwareness.size(); ++v)
        if (const auto it = views.find(v); it != views.end())
        {
            filer.writeInt32(it->second);
            filer.writeInt32(std::int32_t(m_vpAwareness[v]));
        }
    return true;
}

bool WzGsContainerNode::loadRecords(WzGsFiler& filer, const WzGsBaseVectorizeDevice* pDevice)
{
    WzGsBaseModel* pModel = baseModel();
    // A container that lists children keeps its lists: its update, not a
    // stream, moves them.
    for (std::uint32_t v = 0; v < vpDataCount(); ++v)
        if (const VpData* r = (m_flags & kPerViewport) ? m_vpData[v].get() : m_sharedVpData.get(); r && r->firstEntity)
            throw WzError(eNotApplicable);

    const std::uint32_t filed = readBaseState(filer);
    const bool perViewport = (filed & kPerViewport) != 0;
    const std::uint32_t n = cpCount(filer, kCpMaxViews, 1);
    if (n != 0 && !perViewport) cpInvalid();
    std::vector<std::int32_t> indexes;
    std::vector<CpRecord> records;
    for (std::uint32_t k = 0; k < n; ++k)
    {
        if (!filer.readBool()) continue;
        indexes.push_back(filer.readInt32());
        if (indexes.back() < 0) cpInvalid();
        records.push_back(cpReadRecord(filer));
    }
    const bool sharedFiled = filer.readBool();
    // Per viewport, the records stand alone; otherwise the shared one is
    // there always.
    if (sharedFiled == perViewport) cpInvalid();
    CpRecord shared;
    if (sharedFiled) shared = cpReadRecord(filer);
    const std::uint32_t words = cpCount(filer, kCpMaxViews, 8);
    std::vector<std::pair<std::int32_t, std::uint32_t>> aware;
    for (std::uint32_t k = 0; k < words; ++k)
    {
        const std::int32_t index = filer.readInt32();
        if (index < 0) cpInvalid();
        aware.emplace_back(index, std::uint32_t(filer.readInt32()));
    }

    // The stream is read whole: the views and children it names are found,
    // then the node takes its state. A view index beyond the device's views
    // (a view the saving device added in an update, as the paper layout's
    // help view) is passed over, as the device passes over that view: its
    // record is stale and the next update makes it again.
    const auto beyondViews = [&](std::int32_t index) {
        return pDevice && std::uint32_t(index) >= pDevice->numViews();
    };
    std::vector<std::uint32_t> taken;
    std::vector<CpRecord> kept;
    for (std::size_t k = 0; k < records.size(); ++k)
    {
        if (beyondViews(indexes[k])) continue;
        if (!cpViewportOf(pModel, pDevice, indexes[k], records[k].viewport)) return false;
        for (const std::uint32_t v : taken)
            if (v == records[k].viewport) cpInvalid();
        taken.push_back(records[k].viewport);
        kept.push_back(std::move(records[k]));
    }
    records = std::move(kept);
    std::vector<std::pair<std::uint32_t, std::uint32_t>> awareAt;
    for (const auto& [index, word] : aware)
    {
        if (beyondViews(index)) continue;
        std::uint32_t v = 0;
        if (!cpViewportOf(pModel, pDevice, index, v)) return false;
        awareAt.emplace_back(v, word);
    }
    const WzGsViewImpl* pView = nullptr;
    if (pDevice)
        for (std::uint32_t i = 0; i < pDevice->numViews() && !pView; ++i)
            pView = dynamic_cast<const WzGsViewImpl*>(pDevice->viewAt(i));
    const auto findChildren = [&](CpRecord& r) {
        for (const WzDbObjectId& id : r.children)
        {
            const WzGiDrawablePtr pDrawable = openGsNodeDrawable(*pModel, pView, id);
            if (!pDrawable) return false;
            WzGsNode* pNode = WzGsNode::ofDrawable(pDrawable.get(), pModel);
            // A child without a node of this model (its record was not taken
            // on this device): the list is made again by the next update.
            if (!pNode || pNode->nodeType() != kEntityNode)
            {
                r.listFiled = false;
                r.nodes.clear();
                return true;
            }
            r.nodes.push_back(static_cast<WzGsEntityNode*>(pNode));
        }
        return true;
    };
    if (!pModel) return false;
    for (CpRecord& r : records)
        if (r.listFiled && !findChildren(r)) return false;
    if (sharedFiled && shared.listFiled && !findChildren(shared)) return false;

    // A child listed twice in one viewport would close a cycle.
    const auto linked = [&](CpRecord& r, std::uint32_t viewport) {
        std::vector<WzGsEntityNode*> seen(r.nodes);
        std::sort(seen.begin(), seen.end());
        if (std::adjacent_find(seen.begin(), seen.end()) != seen.end()) cpInvalid();
        for (WzGsEntityNode* p : r.nodes)
            if (viewport < p->linkCount() && p->vpFlag(viewport, WzGsEntityNode::kInList)) cpInvalid();
    };
    for (CpRecord& r : records) linked(r, r.viewport);
    if (sharedFiled) linked(shared, 0);

    const auto fill = [&](VpData& d, const CpRecord& r, std::uint32_t viewport) {
        // Stale: the next update lists the children again.
        d.flags = (r.flags & ~VpData::kValid) | (perViewport ? std::uint32_t(VpData::kOwnViewport) : 0u);
        d.extents = r.extents;
        d.maxChildLineweight = r.maxLineweight;
        for (WzGsEntityNode* p : r.nodes)
        {
            fitLinks(p, viewport);
            p->setVpFlag(viewport, WzGsEntityNode::kInList, true);
            p->setNextEntity(viewport, nullptr);
            if (d.lastEntity)
                d.lastEntity->setNextEntity(viewport, p);
            else
                d.firstEntity = p;
            d.lastEntity = p;
            ++d.entityCount;
            if (p->flags() & WzGsEntityNode::kNotEntity) ++d.nonEntityCount;
            if (!perViewport && p->isHighlighted()) ++d.highlightedCount;
        }
    };
    applyBaseState(filed, kPerViewport);
    m_flags &= ~kAllValid;
    m_vpData.clear();
    m_vpAwareness.clear();
    if (perViewport)
    {
        m_sharedVpData.reset();
        for (const CpRecord& r : records)
        {
            if (r.viewport >= m_vpData.size()) m_vpData.resize(std::size_t(r.viewport) + 1);
            m_vpData[r.viewport] = makeVpData(false);
            fill(*m_vpData[r.viewport], r, r.viewport);
        }
    }
    else
    {
        m_sharedVpData = makeVpData(true);
        fill(*m_sharedVpData, shared, 0);
    }
    for (const auto& [v, word] : awareAt) setChildrenAwareness(v, word);
    // Every viewport's children are walked again by the next update.
    setChildrenValid(false, -1);
    return true;
}

bool WzGsContainerNode::finishLoad(WzGsFiler*)
{
    WzGsBaseModel* pModel = baseModel();
    for (std::uint32_t v = 0; v < vpDataCount(); ++v)
    {
        VpData* r = getVpData(v, false);
        if (!r) continue;
        std::uint32_t budget = r->entityCount;
        for (WzGsEntityNode* p = r->firstEntity; p && budget > 0; p = p->nextEntity(v), --budget)
        {
            if (v >= p->linkCount()) throw WzError_InvalidIndex();
            if (p->vpFlag(v, WzGsEntityNode::kInSpatialIndex) || p->isEmpty()) continue;
            WzMutexGuard guard(wzGsSpatialIndexLock(pModel));
            r->spatialIndex->insert(p);
            p->setVpFlag(v, WzGsEntityNode::kInSpatialIndex, true);
        }
    }
    return true;
}
