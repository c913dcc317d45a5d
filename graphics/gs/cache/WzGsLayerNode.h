#pragma once
// The node of a layer: the layer's traits as it hands them to a traits
// taker, once for all views or, when the layer overrides them per viewport,
// once per view; the shared empty recordings of entities on the layer.
// Entity recordings name the layer nodes they used, so that a change of a
// layer drops only what depends on it.

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

#include "graphics/vectorizer/WzGiLayerTraitsTaker.h"
#include "gi/gsinterface/WzGsNode.h"
#include "graphics/gs/cache/WzGsEntityNode.h"
#include "runtime/host/WzMutex.h"

class WzGiBaseVectorizer;
class WzGsBaseModel;

class WzGsLayerNode : public WzGsNode
{
    // Registered by the graphics system module (no pseudo-constructor).
    WZ_RX_DECLARE_MEMBERS(WzGsLayerNode)

    enum LayerNodeFlags : std::uint32_t
    {
        kOnChangedList = 0x80,
        kPerView = 0x100,
        kFrozenInAView = 0x200,
    };
    // The flag word of a record that is not valid.
    static constexpr std::uint32_t kNotValid = 0xFFFFFFFFu;

    WzGsLayerNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach);
    ~WzGsLayerNode() override;

    NodeType nodeType() const override { return kLayerNode; }
    // Without a view every record becomes not valid (one record again);
    // with a view nothing.
    void invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask) override;
    // The node base, the shared record, the number of per-view records and
    // each of them.
    bool saveState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext) const override;
    bool loadState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext) override;
    // Takes the layer's traits for the view when its record is not valid.
    void refreshTraits(WzGiBaseVectorizer& vectorizer, WzGsViewImpl& view);
    // The same, for a caller that knows the view's index in the node's model.
    void refreshTraits(WzGiBaseVectorizer& vectorizer, WzGsViewImpl& view, std::uint32_t viewIndex);
    // The record of a view index; past the per-view records: 28 "Invalid index".
    const WzGiLayerTraitsData& traitsForView(std::uint32_t viewIndex) const;
    // Colour, lineweight, linetype, plot style (its id only for type 3) and
    // material equal, and flag words that are not each other's complement.
    bool sameTraits(std::uint32_t viewA, std::uint32_t viewB) const;
    // The record of the view index is there and valid.
    bool isReadyFor(std::uint32_t viewIndex) const;
    bool isPerView() const noexcept { return (m_flags & kPerView) != 0; }
    std::uint32_t recordCount() const noexcept { return 1u + static_cast<std::uint32_t>(m_viewTraits.size()); }
    // Record i (0: the shared one or view 0's; i: view i's when per view).
    WzGiLayerTraitsData& record(std::uint32_t i);
    // The shared empty recording of entities on this layer for aware flags.
    WzGsEntityNode::MetafilePtr emptyMetafile(std::uint32_t aware);
    WzDbObjectId layerId() const { return persistentId(); }

    // -1 when colour, lineweight, linetype, plot style or material differ;
    // else the exclusive or of the flag words.
    static std::uint32_t compareTraits(const WzGiLayerTraitsData& a, const WzGiLayerTraitsData& b);
    static bool traitsEqual(const WzGiLayerTraitsData& a, const WzGiLayerTraitsData& b);

private:
    std::vector<WzGiLayerTraitsData> m_viewTraits;
    std::map<std::uint32_t, WzGsEntityNode::MetafilePtr> m_empty;
    // Publishes the shared record once it serves every view.
    void publishIfShared() noexcept;

    WzGiLayerTraitsData m_traits;
    WzMutexAux m_lock;
    // The one record is valid and not per view: every view reads it, and
    // the workers that draw on the layer need not take m_lock to know.
    // Set (release) after the record is written; read with acquire.
    std::atomic<bool> m_sharedReady{false};
};
