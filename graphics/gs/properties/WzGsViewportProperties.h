#pragma once
// The properties of a view's viewport: a copy of the viewport traits and one
// holder for each object the viewport names (background, visual style, render
// environment, render settings). Each frame the view refreshes it; it rebuilds
// only when the viewport object or its traits changed.

#include <cstdint>
#include <memory>

#include "graphics/gs/properties/WzGsProperties.h"

struct WzGiViewportTraitsData;

class WzGsViewportProperties : public WzGsProperties
{
    WZ_RX_DECLARE_MEMBERS(WzGsViewportProperties)

    WzGsViewportProperties();
    ~WzGsViewportProperties() override;

    std::uint32_t propertyType() const override { return kViewport; }
    // Itself for the viewport kind, else the holder of that kind.
    WzGsPropertiesPtr propertiesForType(std::uint32_t kind) const override;
    // Nothing unless the viewport kind is selected. A different drawable, a
    // change of its traits or a drawable that no longer opens throws the copy
    // and the holders away; the same call builds them again. The holders of
    // the selected kinds are then refreshed.
    void update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags) override;
    // Visual style, background, render environment, render settings, each when
    // selected and held; an image background whose object says so (or no
    // longer opens) is not drawn.
    void display(WzGsBaseVectorizer& vectorizer, WzGsBackgroundOutput* pOutput, std::uint32_t flags) override;

    // The stored copy of the viewport traits, null while none is held.
    const WzGiViewportTraitsData* viewportTraits() const noexcept { return m_pTraits.get(); }
    // How many times the copy was built, so that a caller can check that an
    // unchanged viewport rebuilds nothing.
    std::uint64_t buildCount() const noexcept { return m_buildCount; }

    // The holders in the order they are refreshed.
    enum SubHolder : int
    {
        kBackgroundHolder,
        kVisualStyleHolder,
        kRenderEnvironmentHolder,
        kRenderSettingsHolder,
        kSubHolderCount
    };

    bool hasCopy() const override { return static_cast<bool>(m_pTraits); }

protected:
    // No stored copy, a viewport object that no longer opens, or traits that
    // differ from the copy.
    bool isChanged() const override;
    // Drops the copy and every holder.
    void freeCopy() override;

private:

    std::unique_ptr<WzGiViewportTraitsData> m_pTraits;
    WzGsPropertiesPtr m_subHolders[kSubHolderCount];
    std::uint64_t m_buildCount = 0;
};
