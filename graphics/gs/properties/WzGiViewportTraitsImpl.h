#pragma once
// The viewport traits a view table record, a viewport entity or a view's own
// drawable fills, kept as one record that the viewport properties copy and
// compare from frame to frame.

#include <cstdint>

#include "runtime/values/WzDbObjectId.h"
#include "geometry/base/WzGeVector3d.h"
#include "gi/WzGiDummyDraw.h"
#include "gi/WzGiRenderTraits.h"
#include "gi/WzGiToneOperatorParameters.h"
#include "gi/WzGiViewportTraits.h"
#include "runtime/objects/WzRxObject.h"


// X(type, getter, setter, default)
#define WZ_GI_VIEWPORT_TRAITS(X)                                                                   \
    X(WzDbObjectId, background, setBackground, {})                                                 \
    X(bool, defaultLightingOn, setDefaultLightingOn, false)                                      \
    X(std::int32_t, defaultLightingType, setDefaultLightingType, 0)                                \
    X(WzGeVector3d, defaultLightDirection, setDefaultLightDirection, WzGeVector3d(0.0, 0.0, 1.0))  \
    X(double, defaultLightIntensity, setDefaultLightIntensity, 0.5)                                \
    X(WzCmEntityColor, defaultLightColor, setDefaultLightColor, WzCmEntityColor(kWzGiTraitsWhite)) \
    X(WzGiShadowParameters, defaultLightShadowParameters, setDefaultLightShadowParameters,         \
      WzGiShadowParameters{false})                                                                 \
    X(WzCmEntityColor, ambientLightColor, setAmbientLightColor, WzCmEntityColor(kWzGiTraitsBlack)) \
    X(double, brightness, setBrightness, 50.0)                                                     \
    X(double, contrast, setContrast, 50.0)                                                         \
    X(WzDbObjectId, renderEnvironment, setRenderEnvironment, {})                                   \
    X(WzDbObjectId, renderSettings, setRenderSettings, {})                                         \
    X(WzDbObjectId, visualStyle, setVisualStyle, {})

struct WzGiViewportTraitsData
{
    WzGiViewportTraitsData();
    WZ_GI_VIEWPORT_TRAITS(WZ_GI_TRAITS_FIELD)
    // Exposure settings, plain or photographic; shared by copies of the
    // record, never null.
    WzSharedPtr<WzGiToneOperatorParameters> m_toneOperator;

    // What the view shows differently: ids, default lighting switch, kind and
    // direction, ambient colour, brightness and contrast within 1e-10, and the
    // exposure settings of the same kind. The default light's intensity,
    // colour and shadows are not compared.
    bool operator==(const WzGiViewportTraitsData& other) const;
    bool operator!=(const WzGiViewportTraitsData& other) const { return !(*this == other); }
};

// Sub-entity traits that keep nothing but the visual style id, and the
// viewport traits on top.
class WzGiViewportTraitsImpl : public WzGiDummySubEntityTraitsBase<WzGiViewportTraits>
{
    WZ_RX_DECLARE_MEMBERS(WzGiViewportTraitsImpl)

    const WzGiViewportTraitsData& data() const noexcept { return m_data; }

    void setVisualStyle(WzDbObjectId id) override { m_data.m_visualStyle = id; }
    WzDbObjectId visualStyle() const override { return m_data.m_visualStyle; }

    bool isDefaultLightingOn() const override { return m_data.m_defaultLightingOn; }
    void setDefaultLightingOn(bool on) override { m_data.m_defaultLightingOn = on; }
    std::int32_t defaultLightingType() const override { return m_data.m_defaultLightingType; }
    void setDefaultLightingType(std::int32_t type) override { m_data.m_defaultLightingType = type; }
    WzGeVector3d defaultLightDirection() const override { return m_data.m_defaultLightDirection; }
    void setDefaultLightDirection(const WzGeVector3d& d) override { m_data.m_defaultLightDirection = d; }
    double defaultLightIntensity() const override { return m_data.m_defaultLightIntensity; }
    void setDefaultLightIntensity(double v) override { m_data.m_defaultLightIntensity = v; }
    WzCmEntityColor defaultLightColor() const override { return m_data.m_defaultLightColor; }
    void setDefaultLightColor(const WzCmEntityColor& c) override { m_data.m_defaultLightColor = c; }
    WzGiShadowParameters defaultLightShadowParameters() const override
    {
        return m_data.m_defaultLightShadowParameters;
    }
    void setDefaultLightShadowParameters(const WzGiShadowParameters& p) override
    {
        m_data.m_defaultLightShadowParameters = p;
    }
    void setAmbientLightColor(const WzCmEntityColor& c) override { m_data.m_ambientLightColor = c; }
    WzCmEntityColor ambientLightColor() const override { return m_data.m_ambientLightColor; }
    void setContrast(double v) override { m_data.m_contrast = v; }
    double contrast() const override { return m_data.m_contrast; }
    void setBrightness(double v) override { m_data.m_brightness = v; }
    double brightness() const override { return m_data.m_brightness; }
    void setBackground(WzDbObjectId id) override { m_data.m_background = id; }
    WzDbObjectId background() const override { return m_data.m_background; }
    void setRenderEnvironment(WzDbObjectId id) override { m_data.m_renderEnvironment = id; }
    WzDbObjectId renderEnvironment() const override { return m_data.m_renderEnvironment; }
    void setRenderSettings(WzDbObjectId id) override { m_data.m_renderSettings = id; }
    WzDbObjectId renderSettings() const override { return m_data.m_renderSettings; }
    // Keeps a copy of the given kind: a photographic object replaces a plain
    // one and the other way round. The sun reaches the view through its
    // light, not through these traits (setSun keeps nothing).
    void setToneOperatorParameters(const WzGiToneOperatorParameters& params) override;
    // Photographic values reach a photographic out object only.
    WzGiToneOperatorParameters& toneOperatorParameters(WzGiToneOperatorParameters& out) const override;

private:
    WzGiViewportTraitsData m_data;
};
