#pragma once
// The holders of what a viewport names besides its background: its visual
// style, its render environment and its render settings. Each
// keeps a copy of what its object hands over in its attribute step and
// rebuilds it only when the object or those values change.

#include <cstdint>
#include <memory>

#include "gi/WzGiRenderTraits.h"
#include "graphics/gs/properties/WzGsProperties.h"

class WzGiVisualStyleDataContainer;
struct WzGiCombinedRenderSettingsTraitsData;

class WzGsVisualStyleProperties : public WzGsProperties
{
    WZ_RX_DECLARE_MEMBERS(WzGsVisualStyleProperties)

    WzGsVisualStyleProperties();
    ~WzGsVisualStyleProperties() override;

    std::uint32_t propertyType() const override { return kVisualStyle; }
    WzGsPropertiesPtr propertiesForType(std::uint32_t kind) const override;
    void update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags) override;
    // Hands the style to the vectorizer's view, which takes it when it differs
    // from the one it has.
    void display(WzGsBaseVectorizer& vectorizer, WzGsBackgroundOutput* pOutput, std::uint32_t flags) override;

    // The copy of the object's style: null while nothing is kept or when the
    // object hands over none.
    const WzGiVisualStyle* visualStyle() const noexcept;
    bool hasCopy() const override { return m_kept; }

protected:
    // Changed unless the object hands over a style equal to the copy (type and
    // all properties with their operations), or none as before.
    bool isChanged() const override;
    void freeCopy() override;

private:
    // A copy rather than the object's own style data: the holder outlives a
    // frame, and the object may drop or rebuild its data in between.
    WzSmartPtr<WzGiVisualStyleDataContainer> m_pStyle;
    bool m_kept = false;
};

// The render environment values a holder keeps.
struct WzGsRenderEnvironmentCopy
{
    WzGiRenderEnvironmentTraitsData values;
    // Flags and colour equal, distances and densities within 1e-10, and the
    // same environment texture or none.
    bool operator==(const WzGsRenderEnvironmentCopy& other) const;
};

class WzGsRenderEnvironmentProperties : public WzGsProperties
{
    WZ_RX_DECLARE_MEMBERS(WzGsRenderEnvironmentProperties)

    WzGsRenderEnvironmentProperties();
    ~WzGsRenderEnvironmentProperties() override;

    std::uint32_t propertyType() const override { return kRenderEnvironment; }
    WzGsPropertiesPtr propertiesForType(std::uint32_t kind) const override;
    void update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags) override;
    // The environment is used by renderers; nothing is drawn for it.
    void display(WzGsBaseVectorizer&, WzGsBackgroundOutput*, std::uint32_t) override {}

    const WzGsRenderEnvironmentCopy* environmentData() const noexcept { return m_pData.get(); }
    bool hasCopy() const override { return static_cast<bool>(m_pData); }

protected:
    bool isChanged() const override;
    void freeCopy() override { m_pData.reset(); }

private:
    std::unique_ptr<WzGsRenderEnvironmentCopy> m_pData;
};

class WzGsRenderSettingsProperties : public WzGsProperties
{
    WZ_RX_DECLARE_MEMBERS(WzGsRenderSettingsProperties)

    WzGsRenderSettingsProperties();
    ~WzGsRenderSettingsProperties() override;

    std::uint32_t propertyType() const override { return kRenderSettings; }
    WzGsPropertiesPtr propertiesForType(std::uint32_t kind) const override;
    // Any kind of render settings object fills one combined record.
    void update(WzGiDrawable* pDrawable, WzGsViewImpl* pView, std::uint32_t flags) override;
    // Draws the diagnostic background when the settings ask for it.
    void display(WzGsBaseVectorizer& vectorizer, WzGsBackgroundOutput* pOutput, std::uint32_t flags) override;

    const WzGiCombinedRenderSettingsTraitsData* renderSettingsData() const noexcept { return m_pData.get(); }
    bool hasCopy() const override { return static_cast<bool>(m_pData); }

    // An 8 x 8 checkerboard over the vectorizer's viewport, in green, navy,
    // black, grey and maroon by row plus column; to the output when it takes
    // solid polygons (in world coordinates), else as device polygons.
    static void drawDiagnosticBackground(WzGsBaseVectorizer& vectorizer, WzGsBackgroundOutput* pOutput);

protected:
    bool isChanged() const override;
    void freeCopy() override;

private:
    std::unique_ptr<WzGiCombinedRenderSettingsTraitsData> m_pData;
};
