#pragma once
// The viewport part of the traits a view or viewport record fills: visual
// style, sun and background (ids travel as their stubs, which the graphics
// side never looks into), default lighting, ambient light, brightness and
// contrast, exposure.

#include <cstdint>

#include "runtime/WzCmEntityColor.h"

class WzDbStub;
class WzGiToneOperatorParameters;

class WzGiViewportTraits
{
public:
    virtual ~WzGiViewportTraits() = default;
    virtual void setVisualStyle(WzDbStub* pVisualStyle) = 0;
    virtual void setSun(WzDbStub* pSun) = 0;
    virtual void setBackground(WzDbStub* pBackground) = 0;
    virtual void setDefaultLightingOn(bool on) = 0;
    virtual void setDefaultLightingType(std::uint8_t type) = 0;
    virtual void setAmbientLightColor(const WzCmEntityColor& color) = 0;
    virtual void setBrightness(double value) = 0;
    virtual void setContrast(double value) = 0;
    // Traits that keep no exposure settings pass them over.
    virtual void setToneOperatorParameters(const WzGiToneOperatorParameters&) {}

protected:
    WzGiViewportTraits() = default;
};
