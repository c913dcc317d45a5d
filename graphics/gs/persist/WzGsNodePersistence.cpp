// The layer and entity nodes' state in the graphics filer's stream. A load
// reads and checks the whole record before it changes the node, so a damaged
// stream (5 "Invalid input", as the filer raises) leaves the node as it was.
// Object references travel as handles: the node's drawable, each recording's
// layers. Recorded lists are run-time objects with no filed form: only a
// recording that holds none, and that depends on no view or device mapping,
// is kept whole; any other is filed by its header and loads as none, so the
// node records again on its next update instead of playing nothing.

#include <bit>
#include <cmath>
#include <vector>

#include "graphics/gs/cache/WzGsBaseModel.h"
#include "graphics/gs/cache/WzGsCacheVectorizer.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "graphics/gs/cache/WzGsLayerNode.h"
#include "gi/gsinterface/WzGsFiler.h"
#include "runtime/errors/WzError.h"

namespace
{
// More view indexes than a model numbers: a count beyond is damage. Saving
// a node past it answers false rather than write what no load takes.
constexpr std::uint32_t kNpMaxViews = 4096;
// Slots of a holder kept by regeneration type (types 2 to 4).
constexpr std::uint32_t kNpRegenSlots = 3;
// The regeneration tags of a single record.
constexpr std::uint32_t kNpTags = WzGsEntityNode::MetafileHolder::kTag2 | WzGsEntityNode::MetafileHolder::kTag3 |
                                  WzGsEntityNode::MetafileHolder::kTag4;

// Slots a holder of the form has at most: one record, one per view index,
// one per regeneration type.
std::uint32_t npSlotLimit(bool array, bool perView) { return !array ? 1u : perView ? kNpMaxViews : kNpRegenSlots; }

[[noreturn]] void npInvalid() { throw WzError(eInvalidInput); }

std::uint32_t npCount(WzGsFiler& filer, std::uint32_t limit)
{
    const std::int32_t n = filer.readInt32();
    if (n < 0 || std::uint32_t(n) > limit) npInvalid();
    return std::uint32_t(n);
}

void npWriteExtents(WzGsFiler& filer, const WzGeExtents3d& e)
{
    for (const WzGePoint3d& p : {e.minPoint(), e.maxPoint()})
    {
        filer.writeDouble(p.x);
        filer.writeDouble(p.y);
        filer.writeDouble(p.z);
    }
}

WzGeExtents3d npReadExtents(WzGsFiler& filer)
{
    double v[6];
    for (double& c : v)
    {
        c = filer.readDouble();
        if (!std::isfinite(c)) npInvalid();
    }
    return WzGeExtents3d(WzGePoint3d(v[0], v[1], v[2]), WzGePoint3d(v[3], v[4], v[5]));
}

void npWriteTraits(WzGsFiler& filer, const WzGiLayerTraitsData& d)
{
    filer.writeInt32(std::int32_t(d.m_flags));
    filer.writeInt32(d.m_lineweight);
    filer.writeInt32(d.m_plotStyleNameType);
    filer.writeInt32(std::int32_t(d.m_color.color()));
    filer.writeHandle(d.m_linetypeId);
    filer.writeHandle(d.m_plotStyleNameId);
    filer.writeHandle(d.m_materialId);
    filer.writeInt32(std::int32_t(d.m_transparency));
}

WzGiLayerTraitsData npReadTraits(WzGsFiler& filer)
{
    WzGiLayerTraitsData d;
    d.m_flags = std::uint32_t(filer.readInt32());
    d.m_lineweight = filer.readInt32();
    d.m_plotStyleNameType = filer.readInt32();
    const auto color = std::uint32_t(filer.readInt32());
    // A colour the setter refuses or changes is not one a layer handed over.
    d.m_color.setPackedColor(color);
    if (d.m_color.color() != color) npInvalid();
    d.m_linetypeId = filer.readHandle();
    d.m_plotStyleNameId = filer.readHandle();
    d.m_materialId = filer.readHandle();
    d.m_transparency = std::uint32_t(filer.readInt32());
    return d;
}

using Metafile = WzGsEntityNode::Metafile;
using MetafileHolder = WzGsEntityNode::MetafileHolder;

WzDbObjectId npLayerId(const WzGsNode* pLayer) { return pLayer ? pLayer->persistentId() : WzDbObjectId(); }

// A recording kept whole: it holds no list and is not the drawable drawn
// directly, it depends on nothing of a view nor on a device mapping, and each
// of its layers can be named again.
bool npKeptWhole(const Metafile& m)
{
    if (m.hasGeometry() || m.stamp || (m.aware & ~WzGsEntityNode::kAwareRecorded) != 0) return false;
    for (const WzGsEntityNode::LayerEntry& e : m.entries)
        if (e.pLayer && e.pLayer->persistentId().isNull()) return false;
    return true;
}

// A recording as the stream holds it.
struct NpRecord
{
    std::uint32_t aware = 0;
    WzGeExtents3d extents;
    bool direct = false;
    bool layersUnknown = true;
    bool whole = false;
    std::vector<WzDbObjectId> layers;
};

void npWriteRecord(WzGsFiler& filer, const Metafile& m)
{
    filer.writeInt32(std::int32_t(m.aware));
    npWriteExtents(filer, m.extents);
    filer.writeBool(m.direct);
    filer.writeBool(m.layersUnknown);
    filer.writeBool(npKeptWhole(m));
    filer.writeInt32(std::int32_t(m.entries.size()));
    for (const WzGsEntityNode::LayerEntry& e : m.entries) filer.writeHandle(npLayerId(e.pLayer));
}

NpRecord npReadRecord(WzGsFiler& filer)
{
    NpRecord r;
    r.aware = std::uint32_t(filer.readInt32());
    r.extents = npReadExtents(filer);
    r.direct = filer.readBool();
    r.layersUnknown = filer.readBool();
    r.whole = filer.readBool();
    // A record has its first entry always. The entries grow as they are
    // read: a count the stream does not hold ends at the stream's end.
    const std::int32_t n = filer.readInt32();
    if (n < 1) npInvalid();
    for (std::int32_t k = 0; k < n; ++k) r.layers.push_back(filer.readHandle());
    // Only what the saver keeps whole may claim it: a direct or a view's
    // recording never plays from a stream.
    if (r.whole && (r.direct || (r.aware & ~WzGsEntityNode::kAwareRecorded) != 0)) npInvalid();
    return r;
}

// The recording a whole record stands for (null: one of its layers has no
// node in the model now; the node records again). A stream makes no layer
// node: an id naming a drawable that is no layer would get one.
WzGsEntityNode::MetafilePtr npMakeRecord(const NpRecord& r, WzGsBaseModel* pModel, const WzGsViewImpl* pView)
{
    std::vector<WzGsEntityNode::LayerEntry> entries;
    for (const WzDbObjectId& id : r.layers)
    {
        WzGsLayerNode* pLayer = nullptr;
        if (!id.isNull())
        {
            pLayer = pModel ? pModel->gsLayerNode(id, pView, false) : nullptr;
            if (!pLayer) return WzGsEntityNode::MetafilePtr();
        }
        entries.push_back(WzGsEntityNode::LayerEntry{pLayer, WzRxObjectPtr()});
    }
    // An empty recording of known layers is the shared one, as recording
    // makes it.
    constexpr std::uint32_t kShareable = WzGsEntityNode::kAwareRegenType | WzGsEntityNode::kAwareRenderMode |
                                         WzGsEntityNode::kAwareFrozenFiltered;
    if (entries.size() == 1 && !r.layersUnknown && !(r.aware & ~kShareable) &&
        WzGsEntityNode::isNothingDrawnBox(r.extents))
    {
        auto* pLayer = static_cast<WzGsLayerNode*>(entries.front().pLayer);
        WzGsEntityNode::MetafilePtr shared =
            pLayer ? pLayer->emptyMetafile(r.aware) : WzGsEntityNode::sharedEmptyMetafile(r.aware, nullptr);
        if (shared) return shared;
    }
    WzGsEntityNode::MetafilePtr m = WzGsEntityNode::createMetafile();
    m->aware = r.aware;
    m->extents = r.extents;
    m->layersUnknown = r.layersUnknown;
    m->entries.assign(entries.data(), entries.size());
    return m;
}

// The flag bits of an entity node that a load takes from the stream; the
// list and index marks, the link form and the container's bits stay. The
// "draws nothing" mark is none of them: nothing this system does sets or
// clears it, so a node loaded with it would stay hidden for good.
constexpr std::uint32_t kNpEntityBits = WzGsEntityNode::kExtentsValid |
                                        WzGsEntityNode::kRecordEveryUpdate | WzGsEntityNode::kExtentsOutOfRange |
                                        WzGsEntityNode::kSelectionMissed | WzGsEntityNode::kNotSelectable |
                                        WzGsEntityNode::kDisplayBit2;
// The largest lineweight and the view dependency mark of the last recording;
// the light and update-manager bits belong to the container and the device.
constexpr std::uint32_t kNpSecondBits = 0x2FFu;
}  // namespace

// --- layer node --------------------------------------------------------------------------------

bool WzGsLayerNode::saveState(WzGsFiler* pFiler, WzGsCacheVectorizer*) const
{
    WzGsFiler& filer = filerOf(pFiler);
    if (m_viewTraits.size() > kNpMaxViews) return false;
    saveBaseState(filer);
    npWriteTraits(filer, m_traits);
    filer.writeInt32(std::int32_t(m_viewTraits.size()));
    for (const WzGiLayerTraitsData& d : m_viewTraits) npWriteTraits(filer, d);
    return true;
}

bool WzGsLayerNode::loadState(WzGsFiler* pFiler, WzGsCacheVectorizer*)
{
    WzGsFiler& filer = filerOf(pFiler);
    const std::uint32_t filed = readBaseState(filer);
    const WzGiLayerTraitsData traits = npReadTraits(filer);
    const std::uint32_t n = npCount(filer, kNpMaxViews);
    // Records of further views belong to a node whose traits are per view.
    if (n != 0 && !(filed & kPerView)) npInvalid();
    std::vector<WzGiLayerTraitsData> viewTraits;
    for (std::uint32_t k = 0; k < n; ++k) viewTraits.push_back(npReadTraits(filer));
    WzMutexGuard guard(m_lock);
    m_sharedReady.store(false, std::memory_order_relaxed);
    m_traits = traits;
    m_viewTraits = std::move(viewTraits);
    applyBaseState(filed, kPerView | kFrozenInAView);
    return true;
}

// --- entity node -------------------------------------------------------------------------------

bool WzGsEntityNode::saveState(WzGsFiler* pFiler, WzGsCacheVectorizer*) const
{
    WzGsFiler& filer = filerOf(pFiler);
    const std::uint32_t links = linkCount();
    const std::uint32_t slots = m_current.isArray() ? m_current.length() : (m_current.single() ? 1u : 0u);
    if (links > kNpMaxViews || slots > npSlotLimit(m_current.isArray(), m_current.isPerView())) return false;
    saveBaseState(filer);
    filer.writeInt32(std::int32_t(links));
    npWriteExtents(filer, m_extents);
    filer.writeInt32(std::int32_t(m_flags2));
    filer.writeInt32(m_current.bits);
    filer.writeInt32(std::int32_t(slots));
    for (std::uint32_t k = 0; k < slots; ++k)
    {
        const Metafile* m = m_current.isArray() ? m_current.at(k) : m_current.single();
        filer.writeBool(m != nullptr);
        if (m) npWriteRecord(filer, *m);
    }
    return true;
}

bool WzGsEntityNode::loadState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext)
{
    WzGsFiler& filer = filerOf(pFiler);
    // A node in a container's lists or index keeps the place its extents and
    // links give it there: the container, not a stream, moves it.
    for (std::uint32_t v = 0; v < linkCount(); ++v)
        if (vpFlag(v, kInList) || vpFlag(v, kInSpatialIndex)) throw WzError(eNotApplicable);

    const std::uint32_t filed = readBaseState(filer);
    // No recording writes the mark (see kNpEntityBits): a stream holding it
    // is damaged.
    if (filed & kDrawsNothing) npInvalid();
    const std::int32_t links = filer.readInt32();
    if (links < 1 || std::uint32_t(links) > kNpMaxViews) npInvalid();
    const WzGeExtents3d box = npReadExtents(filer);
    if ((filed & kExtentsValid) && !box.isValidExtents()) npInvalid();
    const auto filed2 = std::uint32_t(filer.readInt32());
    const std::int32_t bits = filer.readInt32();
    if (bits < 0 || bits > 0xFF) npInvalid();
    const bool array = (bits & MetafileHolder::kArray) != 0;
    const bool perView = array && (bits & MetafileHolder::kPerView) != 0;
    // A single record is kept under one regeneration type at most.
    if (!array && std::popcount(std::uint32_t(bits) & kNpTags) > 1) npInvalid();
    const std::uint32_t slots = npCount(filer, npSlotLimit(array, perView));
    std::vector<NpRecord> records;
    std::vector<bool> present;
    for (std::uint32_t k = 0; k < slots; ++k)
    {
        present.push_back(filer.readBool());
        records.push_back(present.back() ? npReadRecord(filer) : NpRecord());
    }

    // The stream is read whole: the recordings kept whole are made, then the
    // node takes its state.
    auto* pModel = static_cast<WzGsBaseModel*>(model());
    const WzGsViewImpl* pView = pContext ? pContext->cacheView() : nullptr;
    MetafileHolder holder;
    if (array)
    {
        holder.resize(slots);
        for (std::uint32_t k = 0; k < slots; ++k)
            if (present[k] && records[k].whole)
                if (const MetafilePtr m = npMakeRecord(records[k], pModel, pView)) holder.setMetafileAt(k, m.get());
        holder.bits = std::uint8_t(bits);
    }
    else if (slots == 1 && present[0] && records[0].whole)
    {
        if (const MetafilePtr m = npMakeRecord(records[0], pModel, pView))
        {
            holder.setSingle(m.get());
            holder.bits = std::uint8_t(bits);
        }
    }
    if (links == 1)
        setViewportCount(0);
    else
        setViewportCount(std::uint32_t(links - 1));
    // The links' successors are the container's to give.
    for (std::uint32_t v = 0; v < linkCount(); ++v) setNextEntity(v, nullptr);

    applyBaseState(filed, kNpEntityBits);
    // Whether the box is reported follows the box, as recording decides it.
    m_extents = box;
    if (m_flags & kExtentsValid)
        setExtentsFrom(box);
    else
        m_flags &= ~kExtentsOutOfRange;
    m_flags2 = (m_flags2 & ~kNpSecondBits) | (filed2 & kNpSecondBits);
    m_current = std::move(holder);
    recordingsChanged();
    m_valid.clear();
    m_aware.clear();
    m_shareHint = 0xFFFFFFFFu;
    return true;
}
