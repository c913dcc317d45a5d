#pragma once
// The traits of a viewport while it is set up for drawing: a view table
// record or a viewport entity fills them in its attribute step with what the
// viewport shows besides its entities (background, visual style, default and
// ambient lighting, brightness and contrast, render environment and render
// settings, exposure). They are sub-entity traits as well, so that the
// entity's own attribute step runs on them; of those only the visual style
// is a viewport trait.

#include <cstdint>

#include "gi/WzGiRenderTraits.h"

class WzGiToneOperatorParameters;

class WzGiViewportTraits : public WzGiSubEntityTraits
{
    WZ_RX_DECLARE_MEMBERS(WzGiViewportTraits)

    virtual bool isDefaultLightingOn() const = 0;
    virtual void setDefaultLightingOn(bool on) = 0;
    virtual std::int32_t defaultLightingType() const = 0;
    virtual void setDefaultLightingType(std::int32_t type) = 0;
    virtual WzGeVector3d defaultLightDirection() const = 0;
    virtual void setDefaultLightDirection(const WzGeVector3d& direction) = 0;
    virtual double defaultLightIntensity() const = 0;
    virtual void setDefaultLightIntensity(double intensity) = 0;
    virtual WzCmEntityColor defaultLightColor() const = 0;
    virtual void setDefaultLightColor(const WzCmEntityColor& color) = 0;
    virtual WzGiShadowParameters defaultLightShadowParameters() const = 0;
    virtual void setDefaultLightShadowParameters(const WzGiShadowParameters& params) = 0;
    virtual void setAmbientLightColor(const WzCmEntityColor& color) = 0;
    virtual WzCmEntityColor ambientLightColor() const = 0;
    virtual void setContrast(double value) = 0;
    virtual double contrast() const = 0;
    virtual void setBrightness(double value) = 0;
    virtual double brightness() const = 0;
    virtual void setBackground(WzDbObjectId backgroundId) = 0;
    virtual WzDbObjectId background() const = 0;
    virtual void setRenderEnvironment(WzDbObjectId environmentId) = 0;
    virtual WzDbObjectId renderEnvironment() const = 0;
    virtual void setRenderSettings(WzDbObjectId settingsId) = 0;
    virtual WzDbObjectId renderSettings() const = 0;
    // The kind of the given object decides what is kept: the photographic
    // values for a photographic one, else the plain ones.
    virtual void setToneOperatorParameters(const WzGiToneOperatorParameters& params) = 0;
    // Fills `params` (the photographic values only when both are
    // photographic) and returns it.
    virtual WzGiToneOperatorParameters& toneOperatorParameters(WzGiToneOperatorParameters& params) const = 0;
    // The sun of the viewport; the traits of this system keep none.
    virtual void setSun(WzDbObjectId) {}

protected:
    WzGiViewportTraits() = default;
};
