// Recording, keeping, sharing and playing an entity node's display lists.

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

#include "geometry/base/WzGeSettings.h"
#include "geometry/spatialindex/WzSiSpatialIndex.h"
#include "gi/WzGiContext.h"
#include "graphics/vectorizer/WzGiBaseVectorizer.h"
#include "graphics/vectorizer/WzGiLocalDrawableDesc.h"
#include "graphics/vectorizer/metafile/WzGiGeometryMetafile.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsContainerNode.h"
#include "graphics/gs/cache/WzGsDisplayContext.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsModelHelper.h"
#include "graphics/gs/cache/WzGsUpdateManager.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "graphics/gs/cache/WzGsUpdateContext.h"
#include "graphics/gs/device/WzGsBaseVectorizeDevice.h"
#include "graphics/gs/view/WzGsViewBase.h"
#include "runtime/errors/WzError.h"

namespace
{
// Anything but regeneration type and render mode in the low 29 bits.
constexpr std::uint32_t kViewDependentBits = 0x1FFFFFF9u;
// Regeneration type, render mode and frozen layers: empty recordings with
// no other dependency are shared.
constexpr std::uint32_t kShareableEmptyBits = 0x20006u;
constexpr std::uint32_t kEverything = 0x1FFFFFFFu;
constexpr double kRangeLimit = 1e10;

// Index of a regeneration type in a per-type array (-1: not one of 2 to 4).
std::int32_t entRegenIndex(std::int32_t regenType) { return regenType >= 2 && regenType <= 4 ? regenType - 2 : -1; }

// Out of range on some axis; a coordinate that is not a number is too.
bool entOutOfRange(const WzGeExtents3d& e)
{
    const WzGePoint3d& a = e.minPoint();
    const WzGePoint3d& b = e.maxPoint();
    for (const double c : {a.x, a.y, a.z})
        if (!(c > -kRangeLimit)) return true;
    for (const double c : {b.x, b.y, b.z})
        if (!(c < kRangeLimit)) return true;
    return false;
}

bool entValid(const WzGeExtents3d& e)
{
    const WzGePoint3d& a = e.minPoint();
    const WzGePoint3d& b = e.maxPoint();
    return b.x >= a.x && b.y >= a.y && b.z >= a.z;
}

bool entSameBox(const WzGeExtents3d& a, bool aValid, const WzGeExtents3d& b, bool bValid)
{
    if (!aValid || !bValid) return aValid == bValid;
    return a.minPoint().isEqualTo(b.minPoint()) && a.maxPoint().isEqualTo(b.maxPoint());
}

WzDbObjectId entLayerId(const WzGsNode* pLayer) { return pLayer ? pLayer->persistentId() : WzDbObjectId(); }

// Frozen-layer lists are sorted by the ids' values (their stub addresses).
bool entIdLess(const WzDbObjectId& a, const WzDbObjectId& b)
{
    return reinterpret_cast<std::uintptr_t>(a.stub()) < reinterpret_cast<std::uintptr_t>(b.stub());
}

// A geometry list that holds no record (a run without a list is a layer's
// marker, not a list).
bool entRecordedNothing(const WzRxObject* pList)
{
    const auto* pMetafile = dynamic_cast<const WzGiGeometryMetafile*>(pList);
    return pMetafile && !pMetafile->firstRecord();
}

bool entFrozenIn(const std::vector<WzDbObjectId>& list, WzDbObjectId id)
{
    return !id.isNull() && std::binary_search(list.begin(), list.end(), id, entIdLess);
}

bool entSameList(const std::vector<WzDbObjectId>& a, const std::vector<WzDbObjectId>& b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].stub() != b[i].stub()) return false;
    return true;
}

// Every compared property named by the flags is equal in the two records.
bool entPropsEqual(std::uint32_t flags, const WzGsViewPropsRecord& a, const WzGsViewPropsRecord& b)
{
    std::uint32_t bits = WzGsModelHelper::compareViewProps(a, b) & ~kGsPropFrozenLayers;
    // The first deviation serves a view that is at least as coarse.
    bits &= ~kGsPropDeviation;
    if ((flags & kGsPropDeviation) && !(b.deviations[0] >= a.deviations[0] - 1e-10)) bits |= kGsPropDeviation;
    return (bits & flags & kEverything) == 0;
}

WzGsEntityNode::MetafilePtr entNewMetafile() { return WzGsEntityNode::createMetafile(); }

// The shared empty recordings without layer, by aware flags. The map lives
// while the graphics system module runs; its lock is constant-initialised and
// never destroyed, so a recording racing the module's shut-down never locks a
// lock that is gone.
using EntSharedEmptyMap = std::map<std::uint32_t, WzGsEntityNode::MetafilePtr>;
std::mutex g_entSharedEmptyLock;
EntSharedEmptyMap* g_pEntSharedEmpty = nullptr;

// The node of a layer the recording names: the one the vectorizer found
// for the drawing just recorded when it is that layer's node in this model,
// else the model's (which opens the layer: while workers regenerate, every
// one of them would wait on that layer object's lock for each entity).
WzGsLayerNode* entLayerNode(WzGsCacheVectorizer& vect, WzGsBaseModel& model, const WzDbObjectId& layerId,
                            const WzGsViewImpl* pView)
{
    WzGsLayerNode* pCurrent = vect.currentLayerNode();
    if (pCurrent && pCurrent->model() == &model && pCurrent->layerId() == layerId) return pCurrent;
    return model.gsLayerNode(layerId, pView);
}
}  // namespace

// --- records and holders ----------------------------------------------------------------------

WzGsBaseModel* WzGsEntityNode::baseModel() const noexcept { return static_cast<WzGsBaseModel*>(model()); }

WzGsEntityNode::MetafilePtr WzGsEntityNode::sharedEmptyMetafile(std::uint32_t aware, WzGsNode* pLayer)
{
    if (aware & ~kShareableEmptyBits) return MetafilePtr();
    // Layer nodes keep their own; without them only the global map is used.
    (void)pLayer;
    std::lock_guard<std::mutex> guard(g_entSharedEmptyLock);
    // Without the module there is no map: the caller records its own.
    if (!g_pEntSharedEmpty) return MetafilePtr();
    MetafilePtr& slot = (*g_pEntSharedEmpty)[aware];
    if (!slot)
    {
        slot = entNewMetafile();
        slot->aware = aware;
        slot->layersUnknown = false;
    }
    return slot;
}

void WzGsEntityNode::createSharedEmptyMap()
{
    std::lock_guard<std::mutex> guard(g_entSharedEmptyLock);
    if (!g_pEntSharedEmpty) g_pEntSharedEmpty = new EntSharedEmptyMap();
}

void WzGsEntityNode::destroySharedEmptyMap() noexcept
{
    EntSharedEmptyMap* pMap = nullptr;
    {
        std::lock_guard<std::mutex> guard(g_entSharedEmptyLock);
        pMap = g_pEntSharedEmpty;
        g_pEntSharedEmpty = nullptr;
    }
    // Entities still holding one of the recordings keep it alive; the map
    // only drops its own references, outside the lock.
    delete pMap;
}

bool WzGsEntityNode::recordSuitsView(const Metafile& metafile, std::uint32_t viewIndex) const
{
    if (!metafile.stamp) return true;
    const WzGsBaseModel* pModel = baseModel();
    return pModel && pModel->recordingStamp(viewIndex) == metafile.stamp;
}

// --- choosing ---------------------------------------------------------------------------------

WzGsEntityNode::MetafilePtr WzGsEntityNode::metafileForDisplay(WzGsViewImpl* pView)
{
    WzGsBaseModel* pModel = baseModel();
    if (!pView || !pModel) return MetafilePtr();
    const std::uint32_t i = pView->viewportIndexFor(pModel);
    MetafilePtr m;
    if (m_current.isPerView())
    {
        if (Metafile* p = m_current.at(i))
            m = p;
        else if (m_current.length() != 0)
            m = shareMetafileFromOtherView(pView, nullptr, 0);
    }
    else if (m_current.isPerRegenType())
    {
        const std::int32_t k = entRegenIndex(pView->drawingMode());
        if (k >= 0) m = m_current.at(std::uint32_t(k));
    }
    else if (m_current.isTagged())
    {
        if (m_current.tagType() == pView->drawingMode()) m = m_current.single();
    }
    else
    {
        m = m_current.single();
    }
    return m;
}

namespace
{
// What a record hands the update manager as its size: the tag it took when
// it was made for the manager (none for a plain record).
std::uint64_t managedSizeOf(const WzGsEntityNode::Metafile& m)
{
    const auto* pEx = dynamic_cast<const WzGsEntityNode::MetafileEx*>(&m);
    return pEx ? pEx->tag : 0;
}
}  // namespace

WzGeExtents3d WzGsEntityNode::managedExtents()
{
    WzGeExtents3d box;
    if (!extents(box)) box = WzGeExtents3d();
    return box;
}

void WzGsEntityNode::registerWithUpdateManager(WzGsViewImpl* pView, std::uint32_t viewIndex,
                                               WzGsUpdateManager& manager, bool /*managerAnswer*/)
{
    const MetafilePtr m = metafileForDisplay(pView);
    if (!m || !m->hasGeometry()) return;
    // A manager that keeps what fits its budget weighs each record by its
    // size and by where it shows in the view; one that keeps everything
    // needs neither.
    WzGsUpdateManager::UpdateManagerSettings settings;
    manager.settings(settings);
    if (std::uint32_t(settings.mode) == WzGsUpdateManager::kBudget)
        manager.addElement(viewIndex, this, &m->updateManagerState, managedSizeOf(*m), pView, managedExtents(), false);
    else
        manager.addElementUnprioritized(viewIndex, this, &m->updateManagerState);
}

void WzGsEntityNode::registerWithUpdateManager(std::uint32_t viewIndex, WzGsUpdateCollector& collector,
                                               const WzGsUpdateRequest& request)
{
    Metafile* m = nullptr;
    if (m_current.isPerView())
    {
        if (viewIndex >= m_current.length()) throw WzError_InvalidIndex();
        m = m_current.at(viewIndex);
    }
    else if (m_current.isPerRegenType())
    {
        // Slots by regeneration type: the request's view says which.
        const std::int32_t k = request.pView ? entRegenIndex(request.pView->drawingMode()) : -1;
        m = k >= 0 ? m_current.at(std::uint32_t(k)) : nullptr;
    }
    else
    {
        m = m_current.single();
    }
    if (!m || !m->hasGeometry()) return;
    if (request.kind == 1)
    {
        collector.element(viewIndex, this, &m->updateManagerState);
    }
    else if (request.kind == 0)
    {
        collector.add(viewIndex, this, &m->updateManagerState, managedSizeOf(*m), request.pView, managedExtents(),
                      false);
    }
}

WzGsEntityNode::MetafilePtr WzGsEntityNode::metafileForView(WzGsViewImpl* pView, WzGsUpdateContext* pContext,
                                                            std::uint32_t mode)
{
    WzGsBaseModel* pModel = baseModel();
    if (!pView || !pModel) return MetafilePtr();
    const std::uint32_t i = pView->viewportIndexFor(pModel);
    const WzGsViewPropsRecord* pRecord = pModel->viewPropsRecord(i);
    const std::uint32_t changed = pRecord ? pRecord->changeFlags : kEverything;
    auto stale = [&](const MetafilePtr& m)
    { return (pContext && (changed & m->aware) != 0) || !recordSuitsView(*m, i); };
    if (m_current.isPerView())
    {
        if (i < m_current.length())
        {
            MetafilePtr m = m_current.at(i);
            if (!(mode & 0x1)) return m;
            if (m && !stale(m)) return m;
        }
        else if (!(mode & 0x2) || m_current.length() == 0)
        {
            return MetafilePtr();
        }
        return (mode & 0x2) ? shareMetafileFromOtherView(pView, pContext, 0) : MetafilePtr();
    }
    MetafilePtr m;
    if (m_current.isPerRegenType() || m_current.isTagged())
    {
        m = metafileForDisplay(pView);
        if (!m) return m;
        if (!(mode & 0x1) || !pContext || !pRecord || pRecord->frozenLayers.empty())
            return (mode & 0x1) && !recordSuitsView(*m, i) ? MetafilePtr() : m;
        if (!stale(m)) return m;
        if (!(mode & 0x2)) return MetafilePtr();
    }
    else
    {
        m = m_current.single();
        if (!m) return m;
        if (mode & 0x1)
        {
            if (pContext && m->aware != 0 && (changed & m->aware) != 0) return MetafilePtr();
            if (!recordSuitsView(*m, i)) return MetafilePtr();
        }
        if (!(mode & 0x2) || !pContext) return m;
        if (!pRecord || pRecord->frozenLayers.empty()) return m;
    }
    // Filtered by the view's frozen layers: a copy of its own for the view.
    const MetafilePtr filtered = filterFrozen(m, pRecord->frozenLayers);
    if (filtered.get() == m.get()) return m;
    if (!m_current.isPerView())
    {
        const MetafilePtr kept = m_current.isTagged() ? MetafilePtr() : MetafilePtr(m_current.single());
        convertToPerView(pContext);
        if (kept) setMetafileAt(0, kept);
    }
    setMetafileAt(i, filtered);
    return filtered;
}

WzGsEntityNode::MetafilePtr WzGsEntityNode::filterFrozen(const MetafilePtr& pMetafile,
                                                         const std::vector<WzDbObjectId>& frozen)
{
    if (!pMetafile || frozen.empty()) return pMetafile;
    const LayerEntries& entries = pMetafile->entries;
    // A drawable on a frozen layer is not drawn, whatever layers its parts lie on.
    const bool ownFrozen = pMetafile->pOwnLayer && entFrozenIn(frozen, pMetafile->pOwnLayer->layerId());
    if (!entries.hasFurther() || ownFrozen)
    {
        if (!ownFrozen && !entFrozenIn(frozen, entLayerId(entries.front().pLayer))) return pMetafile;
        const std::uint32_t aware = pMetafile->aware | kAwareFrozenFiltered;
        MetafilePtr empty = sharedEmptyMetafile(aware, nullptr);
        if (!empty)
        {
            empty = entNewMetafile();
            empty->aware = aware;
            empty->layersUnknown = false;
        }
        return empty;
    }
    // The entries before the first frozen one, then every one not frozen.
    std::vector<LayerEntry> kept;
    bool anyFrozen = false;
    for (const LayerEntry& e : entries)
    {
        if (entFrozenIn(frozen, entLayerId(e.pLayer)))
            anyFrozen = true;
        else
            kept.push_back(e);
    }
    if (!anyFrozen) return pMetafile;
    MetafilePtr copy = entNewMetafile();
    copy->aware = pMetafile->aware | kAwareFrozenFiltered;
    copy->stamp = pMetafile->stamp;
    copy->layersUnknown = pMetafile->layersUnknown;
    copy->pOwnLayer = pMetafile->pOwnLayer;
    copy->entries.assign(kept.data(), kept.size());
    if (copy->entries.front().geometry) copy->extents = pMetafile->extents;
    return copy;
}

bool WzGsEntityNode::frozenCompatible(MetafilePtr& pCandidate, const WzGsViewPropsRecord& recorded,
                                      const WzGsViewPropsRecord& current, bool severalLayers) const
{
    const std::vector<WzDbObjectId>& a = recorded.frozenLayers;
    const std::vector<WzDbObjectId>& b = current.frozenLayers;
    // Layers that are not known cannot be filtered: only equal lists serve.
    if (pCandidate->layersUnknown) return entSameList(a, b);
    if (pCandidate->aware & kAwareFrozenFiltered)
    {
        if (a.size() == b.size()) return entSameList(a, b);
        for (const WzDbObjectId& id : a)
            if (!entFrozenIn(b, id)) return false;
        if (b.empty()) return true;
        if (severalLayers)
        {
            bool first = true;
            for (const LayerEntry& e : pCandidate->entries)
            {
                const bool skip = !first && e.geometry;
                first = false;
                if (skip) continue;
                const WzDbObjectId id = entLayerId(e.pLayer);
                if (entFrozenIn(a, id) != entFrozenIn(b, id)) return false;
            }
        }
    }
    else
    {
        if (b.empty()) return true;
        if (severalLayers)
        {
            bool first = true;
            for (const LayerEntry& e : pCandidate->entries)
            {
                const bool skip = !first && e.geometry;
                first = false;
                if (skip) continue;
                if (entFrozenIn(b, entLayerId(e.pLayer))) return false;
            }
        }
    }
    pCandidate = filterFrozen(pCandidate, b);
    return true;
}

WzGsEntityNode::MetafilePtr WzGsEntityNode::shareMetafileFromOtherView(WzGsViewImpl* pView,
                                                                       WzGsUpdateContext* /*pContext*/,
                                                                       std::uint32_t extraAware)
{
    WzGsBaseModel* pModel = baseModel();
    if (!pView || !pModel || !m_current.isArray()) return MetafilePtr();
    const std::uint32_t i = pView->viewportIndexFor(pModel);
    const WzGsViewPropsRecord* pRecord = pModel->viewPropsRecord(i);
    if (!pRecord || (pRecord->changeFlags & 0x80000000u)) return MetafilePtr();
    const bool severalLayers = (m_current.bits & MetafileHolder::kSeveralLayers) != 0;
    const auto shareFrom = [&](std::uint32_t j) -> MetafilePtr
    {
        if (j == i || j >= m_current.length() || j >= pModel->viewPropsRecordCount()) return MetafilePtr();
        MetafilePtr c = m_current.at(j);
        const WzGsViewPropsRecord* pOther = pModel->viewPropsRecord(j);
        if (!c || !pOther) return MetafilePtr();
        // Lists of the device output serve only a view with the same mapping.
        if (!recordSuitsView(*c, i)) return MetafilePtr();
        const std::uint32_t f = extraAware | c->aware;
        if (f != 0 && !entPropsEqual(f, *pOther, *pRecord)) return MetafilePtr();
        if (!frozenCompatible(c, *pOther, *pRecord, severalLayers)) return MetafilePtr();
        setMetafileAt(i, c);
        ++pModel->sharingCount;
        return c;
    };
    // The view that recorded last first: views of equal properties share
    // from it at once.
    if (m_shareHint != i && pModel->isShareCandidate(m_shareHint))
        if (MetafilePtr c = shareFrom(m_shareHint)) return c;
    // Then the views that can hold a recording this view may play, the
    // model's last view first. A recording under another mapping never
    // suits, and one of another viewport fails the viewport comparison.
    // Many views alike in all that groups them yet failing the finer tests
    // are looked at only so far: the view then records its own.
    constexpr std::size_t kShareLookBudget = 512;
    MetafilePtr shared;
    pModel->visitShareCandidates(i, (extraAware & kAwareViewport) != 0, kShareLookBudget, [&](std::uint32_t j) {
        if (j == m_shareHint) return false;
        shared = shareFrom(j);
        return bool(shared);
    });
    return shared;
}

// --- storing ----------------------------------------------------------------------------------

void WzGsEntityNode::convertToArray()
{
    recordingsChanged();
    m_current.makeArray();
}

void WzGsEntityNode::convertToPerView(WzGsUpdateContext* pContext)
{
    recordingsChanged();
    if (m_current.isPerView()) return;
    const std::int32_t h = pContext ? pContext->root().lastIndex() : -1;
    const std::uint8_t keptBits = std::uint8_t(m_current.bits & 0xC3);
    if (h < 0)
    {
        m_current.release();
        m_current.makeArray();
        m_current.bits = std::uint8_t(keptBits | MetafileHolder::kArray | MetafileHolder::kPerView);
        return;
    }
    if (m_current.isArray() && m_current.length() == 0)
    {
        m_current.resize(std::uint32_t(h) + 1);
        m_current.bits = std::uint8_t(keptBits | MetafileHolder::kPerView);
        return;
    }
    MetafileHolder out;
    out.resize(std::uint32_t(h) + 1);
    const WzGsBaseModel* pModel = baseModel();
    const WzGsViewportsInUse& inUse = pContext->root().viewportsInUse();
    for (std::uint32_t k = 0; k < out.length() && k < inUse.entries.size(); ++k)
    {
        if (inUse.entries[k] == 0 || !pModel) continue;
        const WzGsViewPropsRecord* pRecord = pModel->viewPropsRecord(k);
        if (!pRecord || (pRecord->changeFlags & 0x80000000u)) continue;
        Metafile* m = nullptr;
        if (m_current.isPerRegenType())
        {
            const std::int32_t t = entRegenIndex(pRecord->regenClass);
            if (t >= 0) m = m_current.at(std::uint32_t(t));
        }
        else if (m_current.isTagged())
        {
            if (m_current.tagType() == pRecord->regenClass) m = m_current.single();
        }
        else
        {
            m = m_current.single();
        }
        if (m) out.setMetafileAt(k, m);
    }
    const std::uint8_t bits = m_current.isArray() || !m_current.single() ? keptBits : 0;
    m_current = std::move(out);
    m_current.bits = std::uint8_t(bits | MetafileHolder::kArray | MetafileHolder::kPerView);
}

void WzGsEntityNode::setMetafileAt(std::uint32_t index, const MetafilePtr& pMetafile)
{
    m_unionExact = false;
    // Filling an empty slot can only add geometry.
    const bool filled = !m_current.at(index);
    m_current.setMetafileAt(index, pMetafile.get());
    if (!filled)
        m_anyGeometry = -1;
    else if (m_anyGeometry == 0 && pMetafile && pMetafile->hasGeometry())
        m_anyGeometry = 1;
}

void WzGsEntityNode::setMetafileForRegenType(const MetafilePtr& pMetafile, std::int32_t regenType)
{
    recordingsChanged();
    if (entRegenIndex(regenType) < 0) return;
    // The layer-run mark belongs to the node's single record, not to the
    // kind it was stored for.
    const std::uint8_t several = m_current.bits & MetafileHolder::kSeveralLayers;
    const bool wasSingle = !m_current.isArray();
    m_current.storeKindTagged(pMetafile.get(), regenType);
    if (wasSingle && !m_current.isArray()) m_current.bits |= several;
}

void WzGsEntityNode::storeMetafile(WzGsUpdateContext& context, const MetafilePtr& pMetafile)
{
    m_unionExact = false;
    // Data recorded anew is there to be drawn, whatever a manager gave up before.
    if (pMetafile && pMetafile->hasGeometry()) m_flags2 &= ~kSkipDisplay;
    WzGsViewImpl* pView = context.view();
    const std::uint32_t i = pView ? pView->viewportIndexFor(baseModel()) : 0;
    const std::uint8_t option = pView && (pView->flags() & kGsViewOptionOn) ? MetafileHolder::kOption : 0;
    // A recording under no mapping may serve views of any mapping: the model
    // offers this view to all of them. (Empty ones are not worth the walk.)
    if (pView && pMetafile && !pMetafile->stamp && pMetafile->hasGeometry())
        if (WzGsBaseModel* pModel = baseModel()) pModel->noteUnmappedRecording(i);
    auto storeSingle = [&]
    {
        const std::uint8_t several = m_current.bits & MetafileHolder::kSeveralLayers;
        recordingsChanged();
        m_current.release();
        m_current.setSingle(pMetafile.get());
        m_current.bits = std::uint8_t(several | option);
    };
    if (m_current.isPerView())
    {
        setMetafileAt(i, pMetafile);
        return;
    }
    if (context.root().lastIndex() <= 0)
    {
        storeSingle();
        return;
    }
    const std::uint32_t aware = pMetafile ? pMetafile->aware & ~kAwareRecorded : 0;
    if (aware == 0 && pMetafile && !(pMetafile->aware & kAwareRecorded))
    {
        storeSingle();
        return;
    }
    if (aware & kViewDependentBits)
    {
        const MetafilePtr kept = m_current.isTagged() ? MetafilePtr() : MetafilePtr(m_current.single());
        convertToArray();
        convertToPerView(&context);
        if (kept) setMetafileAt(0, kept);
        setMetafileAt(i, pMetafile);
        return;
    }
    if (entRegenIndex(pView ? pView->drawingMode() : 0) < 0)
    {
        // No regeneration type to keep it under: kept for the view.
        convertToArray();
        convertToPerView(&context);
        setMetafileAt(i, pMetafile);
        return;
    }
    setMetafileForRegenType(pMetafile, pView->drawingMode());
    m_current.bits = std::uint8_t((m_current.bits & ~MetafileHolder::kOption) | option);
}

std::uint32_t WzGsEntityNode::awareFlags(std::uint32_t viewIndex) const
{
    if (!m_current.isArray())
    {
        if (const Metafile* m = m_current.single()) return m->aware;
        return viewIndex < m_aware.size() ? m_aware[viewIndex] : 0;
    }
    if (m_current.isPerRegenType()) return (m_current.bits & MetafileHolder::kRegenDependent) ? 6u : 4u;
    if (viewIndex >= m_current.length()) throw WzError_InvalidIndex();
    const Metafile* m = m_current.at(viewIndex);
    return m ? m->aware : 0u;
}

// --- reuse -------------------------------------------------------------------------------------

void WzGsEntityNode::keepMetafilesForReuse()
{
    recordingsChanged();
    m_reuse = std::move(m_current);
    const std::uint32_t count = WzGsEntityNode::pruneReuseMetafiles();
    if (WzGsBaseModel* pModel = baseModel()) pModel->keptForReuseCount += count;
}

std::uint32_t WzGsEntityNode::pruneReuseMetafiles()
{
    if (!m_reuse.holdsSomething()) return 0;
    auto unusable = [](const Metafile* m)
    {
        if (m->aware & kAwareNoReuse) return true;
        for (const LayerEntry& e : m->entries)
            if (e.pLayer && e.pLayer->nodeType() == kLayerNode &&
                static_cast<const WzGsLayerNode*>(e.pLayer)->recordCount() == 1 &&
                !static_cast<const WzGsLayerNode*>(e.pLayer)->isReadyFor(0))
                return true;
        return false;
    };
    if (!m_reuse.isArray())
    {
        if (m_reuse.single() && !unusable(m_reuse.single())) return 1;
        m_reuse.release();
        return 0;
    }
    std::uint32_t count = 0;
    for (std::uint32_t k = 0; k < m_reuse.length(); ++k)
    {
        const Metafile* m = m_reuse.at(k);
        if (!m) continue;
        if (unusable(m))
            m_reuse.setMetafileAt(k, nullptr);
        else
            ++count;
    }
    if (count == 0) m_reuse.release();
    return count;
}

WzGsEntityNode::MetafilePtr WzGsEntityNode::reuseCompatibleMetafile(WzGsUpdateContext& context)
{
    if (!m_reuse.holdsSomething()) return MetafilePtr();
    const WzGsNode* pRoot = context.root().container();
    const WzGsContainerNode::SavedViewState* pSnap =
        pRoot && pRoot->isContainer() ? static_cast<const WzGsContainerNode*>(pRoot)->savedViewState() : nullptr;
    WzGsViewImpl* pView = context.view();
    WzGsBaseModel* pModel = baseModel();
    if (!pSnap || !pView || !pModel || !pView->device() || pView->device()->dynamicClass() != pSnap->owner)
        return MetafilePtr();
    const std::uint32_t i = pView->viewportIndexFor(pModel);
    const WzGsViewPropsRecord* pCurrent = pModel->viewPropsRecord(i);
    if (!pCurrent) return MetafilePtr();
    const bool severalLayers = (m_current.bits & MetafileHolder::kSeveralLayers) != 0;
    // A candidate serves when what it depends on is as it was in the view
    // it was kept for.
    const auto tryCandidate = [&](Metafile* pCandidate, std::uint32_t k) -> MetafilePtr
    {
        if (!pCandidate || (pCandidate->aware & kAwareViewport) || k >= pSnap->props.size()) return MetafilePtr();
        const WzGsViewPropsRecord& kept = pSnap->props[k];
        if (kept.regenClass == 0 || (kept.changeFlags & 0x80000000u)) return MetafilePtr();
        if (!recordSuitsView(*pCandidate, i)) return MetafilePtr();
        const std::uint32_t f = pCandidate->aware & ~kAwareRecorded;
        if (f != 0 && !entPropsEqual(f, kept, *pCurrent)) return MetafilePtr();
        MetafilePtr m(pCandidate);
        if (!frozenCompatible(m, kept, *pCurrent, severalLayers)) return MetafilePtr();
        storeMetafile(context, m);
        ++pModel->reusedCount;
        return m;
    };
    if (m_reuse.isPerView())
    {
        if (m_reuse.length() == 0 || m_reuse.length() != pSnap->props.size()) return MetafilePtr();
        for (std::uint32_t k = 0; k < m_reuse.length(); ++k)
            if (MetafilePtr m = tryCandidate(m_reuse.at(k), k)) return m;
        return MetafilePtr();
    }
    if (m_reuse.isPerRegenType())
    {
        const std::int32_t t = entRegenIndex(pView->drawingMode());
        if (t < 0 || std::uint32_t(t) >= m_reuse.length()) return MetafilePtr();
        Metafile* pCandidate = m_reuse.at(std::uint32_t(t));
        for (std::uint32_t k = 0; k < pSnap->props.size(); ++k)
        {
            if (k >= pSnap->inUse.entries.size() || pSnap->inUse.entries[k] == 0) continue;
            if (MetafilePtr m = tryCandidate(pCandidate, k)) return m;
        }
        return MetafilePtr();
    }
    return tryCandidate(m_reuse.single(), 0);
}

// --- recording ---------------------------------------------------------------------------------

void WzGsEntityNode::setExtentsFrom(const WzGeExtents3d& box)
{
    m_unionExact = false;
    m_extents = box;
    setFlagBits(kExtentsValid, entValid(box));
    setFlagBits(kExtentsOutOfRange, entOutOfRange(box) && !isNothingDrawnBox(box));
}

void WzGsEntityNode::widenRecordedExtents(std::uint32_t viewIndex, const WzGeExtents3d& box, WzSiSpatialIndex* pIndex)
{
    // An index finds its entries by the box they went in with: a node in
    // one that may not be touched now keeps its box.
    if (!entValid(box) || (!pIndex && vpFlag(viewIndex, kInSpatialIndex))) return;
    const auto widen = [&](WzGeExtents3d& e)
    {
        if (entValid(e))
            e.addExtents(box);
        else
            e = box;
    };
    // A per-view array holds the view's own; a single record or one per
    // regeneration type serves every view.
    if (m_current.isPerView())
    {
        if (Metafile* m = m_current.at(viewIndex)) widen(m->extents);
    }
    else if (m_current.isArray())
    {
        for (std::uint32_t k = 0; k < m_current.length(); ++k)
            if (Metafile* m = m_current.at(k)) widen(m->extents);
    }
    else if (Metafile* m = m_current.single())
    {
        widen(m->extents);
    }
    const WzGeExtents3d oldBox = m_extents;
    const bool oldValid = (m_flags & kExtentsValid) != 0;
    WzGeExtents3d now = oldValid ? oldBox : WzGeExtents3d();
    widen(now);
    const bool unionExact = m_unionExact;
    setExtentsFrom(now);
    m_unionExact = unionExact;
    updateSpatialIndex(pIndex, viewIndex, oldBox, oldValid);
}

void WzGsEntityNode::invalidateRegion(WzGsViewImpl* pView, const WzGeExtents3d& box, std::int32_t lineweight) const
{
    if (!pView || !entValid(box) || entOutOfRange(box)) return;
    if (pView->flags() & kGsViewInvalid) return;
    pView->invalidate(box, baseModel(), lineweight);
}

WzGsEntityNode::MetafilePtr WzGsEntityNode::regenerate(WzGsUpdateContext& context, std::uint32_t awareSeed)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    // Layers announced for a drawing that kept none of them belong to no one.
    context.clearLayerNodes();
    WzRxObjectPtr pList = vect.beginNodeRecording();
    try
    {
        if (pDrawable) vect.drawNodeDrawable(pDrawable.get());
    }
    catch (...)
    {
        vect.cancelNodeRecording(pList.get());
        throw;
    }
    // What the drawing noted about the drawable decides how it is kept.
    const std::uint32_t state = vect.giVectorizer().drawingState();
    const bool recordAlways = (state & WzGiBaseVectorizer::kStateRecordAlways) != 0;
    setFlagBits(kDisplayBit2, (state & WzGiBaseVectorizer::kStateDisplayMarked) != 0);
    std::uint32_t aware = vect.viewDependencies();
    aware = recordAlways ? (aware | kAwareRecordAlways) : (aware & ~std::uint32_t(kAwareRecordAlways));
    setSecondFlags(kLastRecordingMarked, (aware & 0x10000000u) != 0);
    aware |= awareSeed;
    vect.setViewDependencies(aware);
    WzGeExtents3d box;
    std::int32_t lineweight = 0;
    const bool content = vect.endNodeRecording(pList.get(), box, lineweight);
    m_flags2 = (m_flags2 & ~0xFFu) | (std::uint32_t(std::clamp(lineweight, 0, 0xFF)) & 0xFFu);
    if (vect.passAborted()) return MetafilePtr();
    setFlagBits(kRecordEveryUpdate, recordAlways);
    if (WzGsBaseModel* pModel = baseModel()) ++pModel->recordingCount;
    // The layer the drawing lay on, when it lay on one layer that has a node.
    WzGsLayerNode* pLayer = nullptr;
    bool layersUnknown = true;
    bool severalLayers = false;
    if (const std::vector<WzDbObjectId>* pLayers = vect.recordedLayers())
    {
        std::vector<WzDbObjectId> named;
        for (const WzDbObjectId& id : *pLayers)
            if (!id.isNull()) named.push_back(id);
        severalLayers = named.size() > 1;
        if (named.empty())
        {
            layersUnknown = false;
        }
        else if (named.size() == 1 && context.view())
        {
            if (WzGsBaseModel* pModel = baseModel()) pLayer = entLayerNode(vect, *pModel, named[0], context.view());
            if (pLayer)
            {
                layersUnknown = false;
                if (WzGiBaseVectorizer* pServer = vect.layerTraitsServer())
                    pLayer->refreshTraits(*pServer, *context.view());
            }
        }
    }
    // Nothing drawn on any layer: the vectorizer may say that the recording
    // lies on the layer it drew under.
    const bool ownLayersOnly = (state & WzGiBaseVectorizer::kStateOwnLayersOnly) != 0;
    if (!content && !pLayer && !severalLayers && !ownLayersOnly &&
        (vect.giVectorizer().effectiveTraits().m_extraFlags & WzGiBaseVectorizer::kExtraCurrentLayer))
    {
        WzGsLayerNode* pCurrent = vect.currentLayerNode();
        if (pCurrent && pCurrent->model() == baseModel())
        {
            pLayer = pCurrent;
            layersUnknown = false;
        }
    }
    // Drawing leaves out frozen layers: a recording on a layer the view
    // freezes is one filtered by the view's list.
    if (pLayer && context.view() && entFrozenIn(context.view()->frozenLayers(), pLayer->layerId()))
        aware |= kAwareFrozenFiltered;
    if (!content)
    {
        m_flags &= ~(kExtentsValid | kExtentsOutOfRange);
        if (!layersUnknown)
        {
            MetafilePtr shared = pLayer ? (aware & ~kShareableEmptyBits ? MetafilePtr() : pLayer->emptyMetafile(aware))
                                        : sharedEmptyMetafile(aware, nullptr);
            if (shared) return shared;
        }
    }
    MetafilePtr m;
    // A device that keeps an update manager gets records that can leave the
    // manager's lists when they go.
    const WzGsBaseVectorizeDevice* pDevice = context.view() ? context.view()->device() : nullptr;
    if (pDevice && pDevice->updateManager(false))
    {
        WzSmartPtr<MetafileEx> ex = createMetafileEx();
        ex->setDeviceSelfReference(deviceSelfReference(pDevice));
        const std::int64_t tag = vect.metafileTag();
        ex->tag = tag == -1 ? 0u : std::uint64_t(tag);
        m = MetafilePtr(ex.get());
    }
    else
    {
        m = entNewMetafile();
    }
    m->aware = aware | kAwareRecorded;
    m->layersUnknown = layersUnknown;
    m->entries.front().pLayer = pLayer;
    if (content)
    {
        m->entries.front().geometry = pList;
        m->direct = !pList;
        m->extents = box;
        // A list per run of a layer: each names its layer, so a view that
        // freezes one layer plays the others without recording again.
        if (const std::vector<WzGsCacheVectorizer::LayerRun>* pRuns = pList ? vect.layerRuns() : nullptr)
        {
            bool known = true;
            bool nested = false;
            for (const WzGsCacheVectorizer::LayerRun& run : *pRuns)
            {
                known = known && run.pLayer;
                nested = nested || dynamic_cast<const WzGsNestedMetafile*>(run.list.get()) != nullptr;
            }
            // A marker of nested contents keeps its place among the runs
            // even where their layers are not all known.
            if (nested || (known && pRuns->size() > 1))
            {
                std::vector<LayerEntry> runs;
                for (const WzGsCacheVectorizer::LayerRun& run : *pRuns)
                {
                    const auto* pRunLayer = static_cast<const WzGsLayerNode*>(run.pLayer);
                    if (pRunLayer && context.view() && entFrozenIn(context.view()->frozenLayers(), pRunLayer->layerId()))
                        m->aware |= kAwareFrozenFiltered;
                    // The lists begun around a reference's marker that
                    // recorded nothing are left out: a reference drawing
                    // only its block and attributes keeps the marker alone.
                    if (nested && entRecordedNothing(run.list.get())) continue;
                    runs.push_back(LayerEntry{run.pLayer, run.list});
                }
                m->entries.assign(runs.data(), runs.size());
                m->layersUnknown = !known;
                // The drawable's own layer, resolved from its attributes.
                const std::vector<WzDbObjectId>* pOwn = vect.recordedLayers();
                WzGsBaseModel* pModel = baseModel();
                if (pOwn && !pOwn->empty() && !(*pOwn)[0].isNull() && pModel && context.view())
                    m->pOwnLayer = entLayerNode(vect, *pModel, (*pOwn)[0], context.view());
                if (m->pOwnLayer && entFrozenIn(context.view()->frozenLayers(), m->pOwnLayer->layerId()))
                    m->aware |= kAwareFrozenFiltered;
            }
        }
    }
    // The layers of parts the drawable announced: each named by an entry
    // without geometry, unless the drawing said they do not count.
    if (const std::vector<WzGsLayerNode*>& announced = context.layerNodes(); !announced.empty())
    {
        if (!ownLayersOnly)
        {
            LayerEntry& first = m->entries.front();
            const bool one = announced.size() == 1;
            if (one && announced[0] != first.pLayer && !first.geometry && !m->entries.hasFurther())
            {
                first.pLayer = announced[0];
            }
            else if (!(one && announced[0] == first.pLayer))
            {
                // Each layer in turn goes first, pushing the entries down.
                std::vector<LayerEntry> entries;
                for (auto it = announced.rbegin(); it != announced.rend(); ++it)
                    entries.push_back(LayerEntry{*it, WzRxObjectPtr()});
                for (const LayerEntry& e : m->entries) entries.push_back(e);
                m->entries.assign(entries.data(), entries.size());
            }
            m_current.bits |= MetafileHolder::kSeveralLayers;
        }
        context.clearLayerNodes();
    }
    if (vect.recordingDependencies() && context.view())
        if (const WzGsBaseModel* pModel = baseModel())
            m->stamp = pModel->recordingStamp(context.view()->viewportIndexFor(pModel));
    setFlagBits(kExtentsValid, content && entValid(box));
    setFlagBits(kExtentsOutOfRange, content && entOutOfRange(box) && !isNothingDrawnBox(box));
    return m;
}

void WzGsEntityNode::updateSpatialIndex(WzSiSpatialIndex* pIndex, std::uint32_t viewport,
                                        const WzGeExtents3d& oldBox, bool oldValid)
{
    if (!pIndex) return;
    WzGsBaseModel* pModel = baseModel();
    WzMutexGuard guard(wzGsSpatialIndexLock(pModel));
    if (vpFlag(viewport, kInSpatialIndex))
    {
        const bool nowValid = (m_flags & kExtentsValid) != 0;
        if (entSameBox(oldBox, oldValid, m_extents, nowValid)) return;
        // Taken out under the box it went in with.
        const WzGeExtents3d newBox = m_extents;
        const std::uint32_t newFlags = m_flags & (kExtentsValid | kExtentsOutOfRange);
        const bool unionExact = m_unionExact;
        setExtentsFrom(oldBox);
        setFlagBits(kExtentsValid, oldValid);
        pIndex->remove(this);
        m_extents = newBox;
        m_flags.assignBits(kExtentsValid | kExtentsOutOfRange, newFlags);
        m_unionExact = unionExact;
        if (!isEmpty())
            pIndex->insert(this);
        else
            setVpFlag(viewport, kInSpatialIndex, false);
        return;
    }
    if (isEmpty()) return;
    pIndex->insert(this);
    setVpFlag(viewport, kInSpatialIndex, true);
}

void WzGsEntityNode::update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex)
{
    WzGsCacheVectorizer& vect = context.vectorizer();
    if (!vect.recordsNodes())
    {
        updateFromBounds(context, pParent, pIndex);
        return;
    }
    if ((context.flags() & WzGsUpdateContext::kSkipStatic) && !(m_flags & kRecordEveryUpdate)) return;
    WzGsViewImpl* pView = context.view();
    WzGsBaseModel* pModel = baseModel();
    if (!pView || !pModel) return;
    const std::uint32_t i = pView->viewportIndexFor(pModel);
    pModel->propagateLayerChanges(pView->device(), pView);
    const MetafilePtr old = metafileForView(pView, nullptr, 0);

    MetafilePtr sharedNow;
    std::uint32_t seed = vect.recordingDependencies();
    if (!pView->storedClientInfo().viewportObject.isNull()) seed |= kAwareViewport;
    if (context.currentState() && (context.currentState()->flags() & WzGsUpdateState::kViewDependent))
        seed |= 0x2000000u;
    if (context.flags() & WzGsUpdateContext::kSharedModel) seed |= 0x1000000u;
    if (seed != 0 && m_current.holdsSomething())
    {
        if (!m_current.isPerView())
        {
            const MetafilePtr kept = m_current.isTagged() ? MetafilePtr() : MetafilePtr(m_current.single());
            convertToArray();
            convertToPerView(&context);
            if (kept)
                for (std::uint32_t k = 0; k <= i && k < m_current.length(); ++k) setMetafileAt(k, kept);
        }
        if (const Metafile* p = m_current.at(i); p && (p->aware & seed) != seed)
        {
            m_current.setMetafileAt(i, nullptr);
            recordingsChanged();
        }
        if (!m_current.at(i))
            sharedNow = shareMetafileFromOtherView(pView, &context, seed);
    }

    bool record = (m_flags & kRecordEveryUpdate) && !(pView->flags() & kGsViewSelecting);
    MetafilePtr current;
    if (!record)
    {
        // One just shared was compared with the view as it is now: it is not
        // judged by the changes a new view record counts in everything.
        current = sharedNow ? sharedNow : metafileForView(pView, &context, seed ? 0x1u : 0x3u);
        if (!current) current = reuseCompatibleMetafile(context);
        record = !current;
    }
    const std::int32_t viewDepth = [&]
    {
        std::int32_t n = 0;
        for (WzGiDrawableDesc* p = vect.drawableDescHead(); p && n < 2; p = p->m_pParent) ++n;
        return n;
    }();
    const bool mayInvalidate = pParent || viewDepth <= 1;
    if (!record)
    {
        if (!old && (m_flags & kExtentsValid) && mayInvalidate)
            invalidateRegion(pView, current->extents, std::int32_t(maxLineweight()));
        if (pParent && pIndex && !vpFlag(i, kInSpatialIndex) && !isEmpty())
        {
            WzGsBaseModel* pModel = baseModel();
            WzMutexGuard guard(wzGsSpatialIndexLock(pModel));
            pIndex->insert(this);
            setVpFlag(i, kInSpatialIndex, true);
        }
        return;
    }

    const WzGeExtents3d oldBox = m_extents;
    const bool oldValid = (m_flags & kExtentsValid) != 0;
    vect.setViewDependencies(0);
    const MetafilePtr m = regenerate(context, seed);
    if (!m) return;
    const bool wasEmpty = !m_current.holdsSomething();
    const bool unionWasExact = m_unionExact;
    const bool slotWasFree = m_current.isPerView() && !m_current.at(i);
    storeMetafile(context, m);
    m_shareHint = i;
    const std::int32_t w = std::int32_t(maxLineweight());
    if ((m_flags & kExtentsValid) && mayInvalidate)
    {
        invalidateRegion(pView, m->extents, w);
        if (wasEmpty && !m_current.isPerView() && context.root().viewportsInUse().numberInUse() > 1)
        {
            std::vector<WzGsViewImpl*> views;
            pModel->viewsOfModel(views);
            const WzGsViewportsInUse& inUse = context.root().viewportsInUse();
            for (WzGsViewImpl* pOther : views)
            {
                const std::uint32_t j = pOther->viewportIndexFor(pModel);
                if (j == i || j >= inUse.entries.size() || inUse.entries[j] == 0) continue;
                if (m_current.isTagged() && pOther->drawingMode() != pView->drawingMode()) continue;
                invalidateRegion(pOther, m->extents, w);
            }
        }
    }
    if (m_current.isArray() && m_current.length() > 1)
    {
        // The first recording's box as it is, widened by every later valid one.
        WzGeExtents3d box;
        bool widened = false;
        if (unionWasExact && slotWasFree && m_current.isPerView() && m_current.at(i) == m.get())
        {
            // Filled a slot after the first recording: the union only widens
            // (walking every view's slot for every recording would cost the
            // square of the views).
            std::uint32_t first = 0;
            while (first < m_current.length() && !m_current.at(first)) ++first;
            if (first != i)
            {
                box = m_extents;
                if (entValid(m->extents)) box.addExtents(m->extents);
                widened = true;
            }
        }
        if (!widened)
        {
            bool any = false;
            for (std::uint32_t k = 0; k < m_current.length(); ++k)
            {
                const Metafile* p = m_current.at(k);
                if (!p) continue;
                if (!any)
                {
                    box = p->extents;
                    any = true;
                }
                else if (entValid(p->extents))
                {
                    box.addExtents(p->extents);
                }
            }
        }
        m_extents = box;
        setExtentsFrom(box);
        m_unionExact = true;
    }
    else
    {
        m_extents = m->extents;
    }
    if (pIndex) updateSpatialIndex(pIndex, i, oldBox, oldValid);
}

// --- display -----------------------------------------------------------------------------------

namespace
{
bool entIsNested(const WzRxObject* p) { return dynamic_cast<const WzGsNestedMetafile*>(p) != nullptr; }

bool entPlotting(WzGsCacheVectorizer& vect)
{
    const WzGiContext* pContext = vect.giVectorizer().context();
    return pContext && pContext->isPlotGeneration();
}

// The flags of an entry's layer as the view's viewport sees them (null: the
// entry names no layer with traits).
const std::uint32_t* entLayerFlags(const WzGsEntityNode::LayerEntry& e, const WzGsViewImpl* pView)
{
    if (!e.pLayer || e.pLayer->nodeType() != WzGsNode::kLayerNode) return nullptr;
    const auto* pLayer = static_cast<const WzGsLayerNode*>(e.pLayer);
    const std::uint32_t i = pView ? pView->viewportIndexFor(static_cast<const WzGsBaseModel*>(pLayer->model())) : 0;
    const std::uint32_t& flags = pLayer->traitsForView(i).m_flags;
    // Traits not taken yet: nothing is known that would hide the entry.
    return flags == WzGsLayerNode::kNotValid ? nullptr : &flags;
}
}  // namespace

bool WzGsEntityNode::playLayers(const Metafile& metafile, WzGsCacheVectorizer& vect, std::int32_t displayType,
                                WzGiDrawable* pDrawable, WzGsBaseContext* pContext, WzGsNode* pOwner)
{
    if (metafile.direct)
    {
        if (!pDrawable || vect.passAborted()) return false;
        vect.drawNodeDrawable(pDrawable);
        return true;
    }
    bool played = false;
    const std::uint32_t saved = vect.displayState();
    for (const LayerEntry& e : metafile.entries)
    {
        if (vect.passAborted()) break;
        if (!e.geometry) continue;
        if (displayType == kDisplayNested && !entIsNested(e.geometry.get())) continue;
        if (const std::uint32_t* pFlags = entLayerFlags(e, vect.cacheView()))
        {
            if (*pFlags & WzGiLayerTraitsData::kOff)
            {
                // An off layer plays only where off layers are asked for.
                if (displayType != kDisplayExtents && !(pContext && pContext->hasFlag2()) &&
                    !entIsNested(e.geometry.get()))
                    continue;
            }
            else if (!(*pFlags & WzGiLayerTraitsData::kPlottable) && entPlotting(vect))
            {
                continue;
            }
            const bool locked = (*pFlags & WzGiLayerTraitsData::kLocked) != 0;
            vect.setDisplayState(locked ? (saved | WzGsCacheVectorizer::kDisplayLayerTraits)
                                        : (saved & ~std::uint32_t(WzGsCacheVectorizer::kDisplayLayerTraits)));
        }
        if (entIsNested(e.geometry.get()))
        {
            // The nested contents are their owner's to show.
            vect.setDisplayState(saved);
            if (!pContext || !pOwner || pContext->dispatchNested(*pOwner)) played = true;
            continue;
        }
        vect.playNodeList(e.geometry.get());
        vect.setDisplayState(saved);
        played = true;
    }
    return played;
}

bool WzGsEntityNode::visitNestedMetafiles(const Metafile& metafile, WzGsViewImpl* pView, WzGsNode& node,
                                          WzGsBaseContext& visitor)
{
    const WzGiContext* pContext = pView ? pView->userGiContext() : nullptr;
    bool any = false;
    for (const LayerEntry& e : metafile.entries)
    {
        if (pContext && pContext->contextRegenAbort()) break;
        if (!e.geometry || !entIsNested(e.geometry.get())) continue;
        const std::uint32_t* pFlags = entLayerFlags(e, pView);
        if (pFlags && !(*pFlags & WzGiLayerTraitsData::kPlottable) && pContext && pContext->isPlotGeneration())
            continue;
        if (visitor.dispatchNested(node)) any = true;
    }
    return any;
}

bool WzGsEntityNode::hasVisibleLayer(const Metafile& metafile, WzGsCacheVectorizer& vect, std::int32_t displayType)
{
    if (metafile.direct) return true;
    for (const LayerEntry& e : metafile.entries)
    {
        if (!e.geometry) continue;
        const std::uint32_t* pFlags = entLayerFlags(e, vect.cacheView());
        if (!pFlags) return true;
        if (*pFlags & WzGiLayerTraitsData::kOff)
        {
            if (displayType == kDisplayExtents) return true;
        }
        else if ((*pFlags & WzGiLayerTraitsData::kPlottable) || !entPlotting(vect))
        {
            return true;
        }
    }
    return false;
}

void WzGsEntityNode::display(WzGsDisplayContext& context)
{
    // Erased and waiting for its container to let it go: not drawn.
    if (m_flags & (kDrawsNothing | kMarkedErased)) return;
    WzGsCacheVectorizer& vect = context.vectorizer();
    if (!vect.recordsNodes()) return;
    WzGsViewImpl* pView = vect.cacheView();
    const MetafilePtr m = metafileForDisplay(pView);
    if (!m) return;
    const std::uint32_t savedState = vect.displayState();
    vect.setDisplayState((m_flags & kDisplayBit2) ? (savedState | WzGsCacheVectorizer::kDisplayEntityFlag)
                                                  : (savedState & ~std::uint32_t(WzGsCacheVectorizer::kDisplayEntityFlag)));
    // A highlighted node plays within the vectorizer's highlight.
    const bool savedHighlight = (vect.gsFlags() & WzGsCacheVectorizer::kHighlightAll) != 0;
    struct Restore
    {
        WzGsCacheVectorizer& v;
        std::uint32_t state;
        bool highlighted;
        ~Restore()
        {
            v.setDisplayState(state);
            v.setHighlighted(highlighted);
        }
    } restore{vect, savedState, savedHighlight};
    if (m_flags & kHighlighted) vect.setHighlighted(true);
    playRecording(*m, vect, kDisplayNormal, &context);
}

void WzGsEntityNode::playRecording(const Metafile& metafile, WzGsCacheVectorizer& vect, std::int32_t displayType,
                                   WzGsBaseContext* pContext)
{
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    // A list made under another mapping of the view is not played: the
    // drawable is drawn as it is now.
    if (!recordSuitsView(metafile, vect.cacheView()->viewportIndexFor(baseModel())))
    {
        if (pDrawable) vect.drawNodeDrawable(pDrawable.get());
        return;
    }
    playLayers(metafile, vect, displayType, pDrawable.get(), pContext, this);
}

void WzGsEntityNode::displayAs(WzGsCacheVectorizer& vect, std::int32_t displayType)
{
    const MetafilePtr m = metafileForDisplay(vect.cacheView());
    if (!m) return;
    if (displayType == kDisplayExtents)
    {
        const std::uint32_t filters = vect.gsFlags();
        if ((filters & WzGsCacheVectorizer::kDisplayFilterA) && (m->aware & kAwareInfiniteLine)) return;
        if ((filters & WzGsCacheVectorizer::kDisplayFilterB) && !(m->aware & kAwareSectioned))
        {
            vect.noteRecordLeftOutByFilter();
            return;
        }
    }
    const WzDbObjectId id = isPersistent() ? persistentId() : WzDbObjectId();
    const WzGiDrawablePtr pDrawable = id.isNull() ? underlyingDrawable() : WzGiDrawablePtr();
    WzGiLocalDrawableDesc desc(vect.drawableDescHead(), id, pDrawable.get(), 0);
    // What the recording sets as it plays is not left to the geometry the
    // caller draws next.
    struct MarkerBack
    {
        WzGsCacheVectorizer& vect;
        std::int64_t marker;
        ~MarkerBack() { vect.setChildSelectionMarker(marker); }
    } markerBack{vect, vect.giVectorizer().selectionMarker()};
    playRecording(*m, vect, displayType, nullptr);
}

bool WzGsEntityNode::extentsInView(const WzGsViewImpl* pView, WzGeExtents3d& box) const
{
    if (pView && m_current.holdsSomething())
    {
        const MetafilePtr m = const_cast<WzGsEntityNode*>(this)->metafileForDisplay(const_cast<WzGsViewImpl*>(pView));
        if (!m || !entValid(m->extents) || entOutOfRange(m->extents)) return false;
        box = m->extents;
        return true;
    }
    return extents(box);
}

bool WzGsEntityNode::isEmpty() const
{
    if ((m_flags & kExtentsValid) && !(m_flags & kExtentsOutOfRange)) return false;
    if (!m_current.isArray()) return !(m_current.single() && m_current.single()->hasGeometry());
    // Asked at every update of every view: walked again only after a change
    // that may have dropped a recording.
    if (m_anyGeometry < 0)
    {
        m_anyGeometry = 0;
        for (std::uint32_t k = 0; k < m_current.length(); ++k)
            if (const Metafile* m = m_current.at(k); m && m->hasGeometry())
            {
                m_anyGeometry = 1;
                break;
            }
    }
    return m_anyGeometry == 0;
}

bool WzGsEntityNode::highlight(bool on, bool wholeBranch)
{
    return WzGsNode::highlight(on, wholeBranch);
}

bool WzGsEntityNode::layersChanged(const Metafile& metafile, std::uint32_t viewIndex)
{
    for (const LayerEntry& e : metafile.entries)
        if (e.pLayer && e.pLayer->nodeType() == kLayerNode &&
            !static_cast<const WzGsLayerNode*>(e.pLayer)->isReadyFor(viewIndex))
            return true;
    return false;
}

void WzGsEntityNode::propagateLayerChanges(WzGsViewImpl* pView)
{
    recordingsChanged();
    WzGsBaseModel* pModel = baseModel();
    if (pView && pModel)
    {
        const std::uint32_t i = pView->viewportIndexFor(pModel);
        const MetafilePtr m = metafileForDisplay(pView);
        if (m && layersChanged(*m, i))
        {
            if (entValid(m->extents)) invalidateRegion(pView, m->extents, std::int32_t(maxLineweight()));
            if (m_current.isArray())
            {
                for (std::uint32_t k = 0; k < m_current.length(); ++k)
                    if (m_current.at(k) == m.get()) m_current.setMetafileAt(k, nullptr);
            }
            else if (m_current.single() == m.get())
            {
                m_current.release();
            }
        }
    }
    WzGsEntityNode::pruneReuseMetafiles();
}

// --- invalidation -------------------------------------------------------------------------------

void WzGsEntityNode::invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask)
{
    recordingsChanged();
    if (!pView)
    {
        m_valid.assign(m_valid.size(), false);
        m_current.release();
        if (pParent)
        {
            if (m_flags2 & kOwnsLights) pParent->removeLights(this, -1);
            m_flags |= kChanged;
        }
    }
    else
    {
        WzGsBaseModel* pModel = baseModel();
        const std::uint32_t i = pView->viewportIndexFor(pModel);
        if (i < m_valid.size()) m_valid[i] = false;
        const std::uint8_t option = (pView->flags() & kGsViewOptionOn) ? MetafileHolder::kOption : 0;
        auto drops = [&](const MetafilePtr& m)
        {
            if (!m) return false;
            if (mask == kGsPropFrozenLayers)
            {
                // Layers unknown: what the drawing left out on a layer then
                // frozen (a recording that drew nothing at all among them)
                // may draw now.
                if (m->layersUnknown) return true;
                const std::vector<WzDbObjectId>& frozen = pView->changedFrozenLayers();
                // The drawable's own layer, on which its parts may draw
                // nothing (a layer that is off): frozen, none of it draws.
                if (m->pOwnLayer && entFrozenIn(frozen, m->pOwnLayer->layerId())) return true;
                for (const LayerEntry& e : m->entries)
                    if (entFrozenIn(frozen, entLayerId(e.pLayer))) return true;
                return false;
            }
            return (m->aware & mask) != 0;
        };
        if (m_current.isPerView())
        {
            if (drops(MetafilePtr(m_current.at(i)))) m_current.setMetafileAt(i, nullptr);
        }
        else if (!m_current.isArray())
        {
            if ((m_current.bits & MetafileHolder::kOption) == option && drops(MetafilePtr(m_current.single()))) m_current.release();
        }
        else if (mask == kGsPropFrozenLayers)
        {
            // Kept by regeneration type: only lists of unknown layers go.
            const MetafilePtr m = metafileForDisplay(pView);
            if (m && m->layersUnknown) m_current.release();
        }
    }
    if (pParent) pParent->markChildrenInvalid();
}

void WzGsEntityNode::invalidateViewRegion(WzGsViewImpl* pView)
{
    WzGeExtents3d box;
    if (!pView || !extents(box)) return;
    const WzGePoint3d& lo = box.minPoint();
    const WzGePoint3d& hi = box.maxPoint();
    std::vector<WzGePoint3d> corners;
    for (int i = 0; i < 8; ++i)
        corners.emplace_back((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
    const WzGsBaseVectorizeDevice* pDevice = pView->device();
    const std::uint32_t overlay = pDevice ? pDevice->overlayOf(baseModel()) : 0u;
    const WzGeMatrix3d toDevice = pView->worldToDeviceMatrix(overlay);
    if (pView->isPerspective())
    {
        // In front of the near limit only: cut there, off screen beyond.
        const double nearLimit = pView->focalLength() - WzGeSettings::defaultTolerance.pointValue;
        double zLow = 1e300, zHigh = -1e300;
        WzGeExtents3d eye;
        for (const WzGePoint3d& c : corners)
        {
            const WzGePoint3d e = pView->worldToEye().multiplyPoint(c);
            eye.addPoint(e);
            zLow = std::min(zLow, e.z);
            zHigh = std::max(zHigh, e.z);
        }
        if (zLow > nearLimit) return;
        const WzGePoint3d a = eye.minPoint();
        const WzGePoint3d b(eye.maxPoint().x, eye.maxPoint().y, std::min(zHigh, nearLimit));
        corners.clear();
        for (int i = 0; i < 8; ++i)
            corners.push_back(pView->eyeToWorld().multiplyPoint(
                WzGePoint3d((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z)));
    }
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const WzGePoint3d& c : corners)
    {
        const WzGePoint3d d = toDevice.multiplyPoint(c);
        x0 = std::min(x0, d.x), x1 = std::max(x1, d.x);
        y0 = std::min(y0, d.y), y1 = std::max(y1, d.y);
    }
    if (!std::isfinite(x0 + x1 + y0 + y1)) return;
    // One pixel around the box, in doubles: no conversion can overflow.
    x0 = std::floor(x0) - 1, y0 = std::floor(y0) - 1, x1 = std::ceil(x1) + 1, y1 = std::ceil(y1) + 1;
    if (pDevice)
    {
        const WzGsDCRect& r = pDevice->outputRect();
        const double rx0 = std::min(r.m_min.x, r.m_max.x), rx1 = std::max(r.m_min.x, r.m_max.x);
        const double ry0 = std::min(r.m_min.y, r.m_max.y), ry1 = std::max(r.m_min.y, r.m_max.y);
        if (x1 < rx0 || x0 > rx1 || y1 < ry0 || y0 > ry1) return;
    }
    invalidate(nullptr, pView, 0x1FFFFFFFu);
}

void WzGsEntityNode::select(WzGsCacheVectorizer& vect)
{
    if (m_flags & kNotSelectable)
    {
        m_flags |= kSelectionMissed;
        return;
    }
    const WzGiDrawablePtr pDrawable = underlyingDrawable();
    const MetafilePtr m = metafileForDisplay(vect.cacheView());
    constexpr std::uint32_t kAwareInfiniteLine = 0x400000;
    if (m && !(m_flags & kExtentsValid) && !(m->aware & kAwareInfiniteLine))
    {
        m_flags |= kSelectionMissed;
        return;
    }
    if (vect.selectsByGeometry() && m)
    {
        if (m_flags & kExtentsValid)
        {
            if (playLayers(*m, vect, kDisplaySelect, pDrawable.get(), nullptr))
            {
                vect.reportSelectionHit();
                m_flags &= ~kSelectionMissed;
            }
            else
            {
                m_flags |= kSelectionMissed;
            }
            return;
        }
        if (!hasVisibleLayer(*m, vect, kDisplaySelect))
        {
            m_flags |= kSelectionMissed;
            return;
        }
    }
    m_flags &= ~kSelectionMissed;
    if (pDrawable) vect.drawNodeDrawable(pDrawable.get());
}
