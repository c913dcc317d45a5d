#pragma once
// The node of a material: the material's traits taken once through a
// traits taker and handed to the vectorizer each time the material is
// displayed, until the model invalidates them.

#include <cstdint>
#include <map>

#include "gi/WzGiMaterialTraits.h"
#include "gi/gsinterface/WzGsNode.h"

class WzGiBaseVectorizer;
class WzGsBaseModel;

class WzGsMaterialNode : public WzGsNode
{
    // Registered by the graphics system module (no pseudo-constructor).
    WZ_RX_DECLARE_MEMBERS(WzGsMaterialNode)

    // What a view keeps for the material (made as (true, null)).
    struct ViewData
    {
        bool valid = true;
        WzRxObjectPtr object;
    };

    WzGsMaterialNode(WzGsBaseModel* pModel, WzGiDrawable* pDrawable, bool attach);
    ~WzGsMaterialNode() override;

    NodeType nodeType() const override { return kMaterialNode; }
    // Without a view the traits are dropped (taken again on the next
    // request); with a view nothing.
    void invalidate(WzGsContainerNode* pParent, WzGsViewImpl* pView, std::uint32_t mask) override;
    // Hands the traits to the display context's vectorizer.
    void display(WzGsDisplayContext& context) override;
    bool extentsInView(const WzGsViewImpl*, WzGeExtents3d&) const override { return false; }
    // The traits in the graphics cache stream. Textures have no filed form:
    // traits holding one are filed as not taken and taken again on the next
    // request, as are traits never taken.
    bool saveState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext) const override;
    bool loadState(WzGsFiler* pFiler, WzGsCacheVectorizer* pContext) override;

    // Takes the material's traits unless taken; a material that does not
    // open leaves the defaults, to be tried again on the next request.
    void takeTraits(WzGiBaseVectorizer& vectorizer);
    ViewData& viewData(WzGiBaseVectorizer& vectorizer);
    const WzGiMaterialTraitsData& traits() const noexcept { return m_traits; }
    bool traitsTaken() const noexcept { return m_traitsTaken; }
    bool inUse() const noexcept { return m_inUse; }
    std::size_t viewDataCount() const noexcept { return m_viewData.size(); }
    // How often the material handed its traits over.
    std::uint32_t takeCount() const noexcept { return m_takeCount; }

    // Links of the material cache's list.
    WzGsMaterialNode* cachePrevious = nullptr;
    WzGsMaterialNode* cacheNext = nullptr;

private:
    WzGiMaterialTraitsData m_traits;
    bool m_traitsTaken = false;
    bool m_inUse = false;
    std::uint32_t m_takeCount = 0;
    std::map<std::uint64_t, ViewData> m_viewData;
};
