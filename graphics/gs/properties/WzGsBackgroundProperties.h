#pragma once
// The background a view shows: the holder keeps a copy of the traits record
// the background object fills and the implementation that draws that kind,
// and rebuilds both only when the object changes. An image-based-lighting
// background keeps a second holder for its secondary background, which is
// drawn in its place.

#include <cstdint>
#include <memory>

#include "graphics/gs/properties/WzGsBackground.h"
#include "graphics/gs/properties/WzGsProperties.h"

class WzGsBackgroundProperties : public WzGsProperties, public WzGsNestedBackground
{
    WZ_RX_DECLARE_MEMBERS(WzGsBackgroundProperties)

    WzGsBackgroundProperties();
    ~WzGsBackgroundProperties() override;

    std::uint32_t propertyType() const override { return kBackground; }
    // Itself for the background kind.
    WzGsPropertiesPtr propertiesForType(std::uint32_t kind) const override;
    // Nothing unless the background kind is selected. A different drawable or
    // a changed background throws the cache away and the same call builds it
    // again; a null drawable leaves the holder empty. An object of a kind no
    // implementation draws leaves the view without background and is reported
    // once as a warning of the host services.
    void update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags) override;
    // Draws the background over the view unless the kind is not selected, the
    // view is in its wireframe or hidden mode, or its visual style hides
    // backgrounds.
    void display(WzGsBaseVectorizer& vectorizer, WzGsBackgroundOutput* pOutput, std::uint32_t flags) override;
    // Asked by its own image-based-lighting background, it draws the
    // secondary background; asked for another, it draws its own.
    void drawNested(WzGsBaseVectorizer& vectorizer, WzGiDrawable* pDrawable, const WzGsBackgroundData* pData,
                    WzGsBackgroundOutput* pOutput) override;

    // True when the cached record no longer matches the background object.
    bool isChanged() const override;
    bool hasCopy() const override { return m_pData || m_unknownKind; }
    void freeCopy() override;
    void clearBackground() noexcept;
    // The implementation of a kind 0 to 5 (solid, gradient, image, ground
    // plane, sky, image-based lighting), null for any other number;
    // WzError 255 while its class is not registered.
    static WzGsBackgroundPtr createBackgroundImpl(std::int32_t kind);

    const WzGsBackgroundData* backgroundData() const noexcept { return m_pData.get(); }
    WzGsBackground* background() const noexcept { return m_pBackground.get(); }
    WzGsBackgroundProperties* secondaryProperties() const noexcept { return m_pSecondary.get(); }

private:
    std::unique_ptr<WzGsBackgroundData> m_pData;
    WzGsBackgroundPtr m_pBackground;
    WzSmartPtr<WzGsBackgroundProperties> m_pSecondary;
    // The bound object is of a kind nothing draws (already reported).
    bool m_unknownKind = false;
};
