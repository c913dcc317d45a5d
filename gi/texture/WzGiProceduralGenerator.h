#pragma once
// Fills a block of pixels with a wood or marble pattern: a colour ramp
// between two colours looked up at positions given by gradient noise. An
// extension of the class may generate any procedural texture itself.

#include <cstdint>

#include "gi/WzGiMaterialTextures.h"
#include "gi/texture/WzGiTextureRecords.h"
#include "runtime/objects/WzArray.h"
#include "runtime/objects/WzRxClass.h"

class WzGiProceduralGenerator : public WzRxObject
{
    WZ_RX_DECLARE_MEMBERS(WzGiProceduralGenerator)

    // Colours with alpha in bits 24-31; positions outside [0, 1] wrap, or
    // are clamped when wrap is off.
    struct ColorRamp
    {
        WzArray<std::uint32_t> colors;
        bool wrap = true;
    };

    // The answer of the class's extension; false without one.
    virtual bool generateByExtension(const WzGiProceduralTexture* pTexture, const BgraImageView& view,
                                     double patternScale) = 0;
    // Colours with blue in bits 0-7.
    virtual void generateWood(std::uint32_t color1, std::uint32_t color2, double ringNoise, double ringScale,
                              double ringWidth, const BgraImageView& view, double patternScale) = 0;
    virtual void generateMarble(std::uint32_t color1, std::uint32_t color2, double veinStrength, double veinScale,
                                const BgraImageView& view, double patternScale) = 0;
    // The ramp's colours are shared, not copied.
    virtual void setColorRamp(const ColorRamp& ramp) = 0;
    virtual const ColorRamp& colorRamp() const = 0;
};
using WzGiProceduralGeneratorPtr = WzSmartPtr<WzGiProceduralGenerator>;

// Creation function of the registered class.
WzRxObjectPtr wzGiCreateProceduralGenerator();
