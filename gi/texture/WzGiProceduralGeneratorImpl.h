#pragma once
// The wood and marble formulas over one colour ramp, built on the first
// generation and kept for the next.

#include <cstdint>

#include "gi/texture/WzGiProceduralGenerator.h"

class WzGiProceduralGeneratorImpl : public WzGiProceduralGenerator
{
public:
    bool generateByExtension(const WzGiProceduralTexture* pTexture, const BgraImageView& view,
                             double patternScale) override;
    void generateWood(std::uint32_t color1, std::uint32_t color2, double ringNoise, double ringScale,
                      double ringWidth, const BgraImageView& view, double patternScale) override;
    void generateMarble(std::uint32_t color1, std::uint32_t color2, double veinStrength, double veinScale,
                        const BgraImageView& view, double patternScale) override;
    void setColorRamp(const ColorRamp& ramp) override { m_ramp = ramp; }
    const ColorRamp& colorRamp() const override { return m_ramp; }

    // Blend modes of a ramp range.
    enum BlendMode : int
    {
        kLinear = 0,
        kExponential = 1,
        kReverseExponential = 2,
        kCosine = 3
    };
    // Index of a position: wrapped or clamped, then (count - 1) x t; a
    // non-finite position gives 0.
    std::uint32_t rampIndex(double t) const;
    // 0 for an empty ramp.
    std::uint32_t rampColor(double t) const;
    void fillRampRange(std::uint32_t a, std::uint32_t b, std::uint32_t start, std::uint32_t end, int mode);
    static std::uint32_t blend(std::uint32_t a, std::uint32_t b, double t, int mode);
    // The entry of an integer index: negative indices wrap by modulo,
    // indices past the end wrap or take the last; non-finite ones entry 0.
    std::uint32_t rampEntry(double index) const;

private:
    void buildRamp(std::uint32_t n, const std::uint32_t* pColors, int count);

    ColorRamp m_ramp;
};
