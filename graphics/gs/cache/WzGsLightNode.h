#pragma once
// The node of a light (distant, point, spot or web): an entity node that
// keeps what a renderer needs of the light: its traits, taken through the
// light traits recorder of its kind; the model-to-world transform where the
// light was met; the node it was met under and the drawables between; and,
// for a light that depends on the viewport, one traits record per view.

#include <cstdint>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "geometry/base/WzGeMatrix3d.h"
#include "gi/WzGiRenderTraits.h"
#include "graphics/gs/cache/WzGsEntityNode.h"

class WzGsContainerNode;
class WzGsUpdateContext;
class WzGsViewImpl;

// The traits record of one light kind (the index follows the alternatives).
using WzGsLightRecord = std::variant<WzGiDistantLightTraitsData, WzGiPointLightTraitsData, WzGiSpotLightTraitsData,
                                     WzGiWebLightTraitsData>;

// The common part of a record.
const WzGiLightTraitsData& wzGsLightCommon(const WzGsLightRecord& record) noexcept;
WzGiLightTraitsData& wzGsLightCommon(WzGsLightRecord& record) noexcept;

class WzGsLightNode : public WzGsEntityNode
{
    // Registered by the graphics system module (no pseudo-constructor).
    WZ_RX_DECLARE_MEMBERS(WzGsLightNode)

    // With attach, the node attaches to the light and takes its traits at
    // once (an unknown kind throws 5 "Invalid input").
    WzGsLightNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach);
    ~WzGsLightNode() override;

    // The traits are taken again at once, then the entity part invalidates.
    void invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask) override;
    // Takes the traits when there are none and refreshes the view's record
    // of a viewport-dependent light, then updates the entity part.
    void update(WzGsUpdateContext& context, WzGsContainerNode* pParent, WzSiSpatialIndex* pIndex) override;
    // The light part (transform, data record, per-view records) and then the
    // entity node's record (graphics/gs/persist/WzGsLightPersistence.cpp); a
    // loaded light is attached again by the container that next meets it.
    bool saveState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext) const override;
    bool loadState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext) override;
    bool isLight() const noexcept override { return true; }

    // Fills the traits from the light through the recorder of its kind; the
    // per-view records go. A light that does not open leaves the node
    // without traits; a drawable type that is no light kind throws 5; a
    // recorder class that is not registered throws 255.
    void takeTraits();
    // The record of the view's own viewport id made valid (viewport-dependent
    // lights only).
    void refreshViewTraits(WzGsViewImpl* pView);
    // Records owner, path and transform from the update's descriptor stack;
    // called by the container that made the node for a light met inside it.
    void attachToContainer(WzGsUpdateContext& context, WzGsContainerNode* pContainer);
    // The descriptor stack leads to the same owner along the same path.
    bool sameAttachment(WzGsUpdateContext& context, WzGsContainerNode* pContainer) const;

    // The per-view record of the viewport id when one is kept, else the
    // light's own record (null before the traits are taken).
    const WzGsLightRecord* traitsFor(std::uint32_t viewportId) const;
    const WzGsLightRecord* traits() const noexcept { return m_pTraits.get(); }
    const WzGeMatrix3d& transform() const noexcept { return m_transform; }
    WzGsNode* owner() const noexcept { return m_pOwner; }
    // Pairs (1, id) or (0, drawable address) from the light outwards.
    const std::vector<std::uint64_t>& path() const noexcept { return m_path; }
    bool viewDependent() const noexcept { return m_viewDependent; }
    std::size_t viewTraitsCount() const noexcept { return m_viewTraits.size(); }
    // How often the light handed its traits over.
    std::uint32_t takeCount() const noexcept { return m_takeCount; }

private:
    // The owner and path the descriptor stack gives, as attachToContainer
    // records them.
    WzGsNode* walkDescriptors(WzGsUpdateContext& context, WzGsContainerNode* pContainer,
                              std::vector<std::uint64_t>& path) const;

    WzGeMatrix3d m_transform;
    std::unique_ptr<WzGsLightRecord> m_pTraits;
    WzGsNode* m_pOwner = nullptr;
    std::vector<std::uint64_t> m_path;
    bool m_viewDependent = false;
    bool m_viewTraitsStale = false;
    std::map<std::uint32_t, std::unique_ptr<WzGsLightRecord>> m_viewTraits;
    std::uint32_t m_takeCount = 0;
};
