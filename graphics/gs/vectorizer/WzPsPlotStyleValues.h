#pragma once
// The values of one plot style: what a pen takes from the plot style table in
// force. The plot style services fill it; the vectorizer of a view reads it
// and turns it into the pen handed to the device.

#include <cstdint>

#include "runtime/values/WzCmEntityColor.h"

struct WzPsPlotStyleValues
{
    // This exact colour stands for the object's own colour.
    static constexpr std::uint32_t kObjectColor = 0xC2FFFFFFu;
    // Bits of color_policy.
    enum ColorPolicy : std::uint16_t
    {
        kPolicyPalette = 0x1,    // indexed colours resolve through the device palette
        kPolicyGrayscale = 0x2,
        kPolicyColored = 0x4,    // written by the pen: neither white nor grey
    };
    // linetype 31: the object's linetype; fill_style 73: the object's fill,
    // 64: solid.
    static constexpr std::uint16_t kObjectLinetype = 31;
    static constexpr std::uint16_t kObjectFill = 73;
    static constexpr std::uint16_t kSolidFill = 64;

    WzCmEntityColor color{kObjectColor};
    std::uint16_t color_policy = 0;
    std::uint8_t dither = 0;
    std::int16_t screen = 100;
    std::int16_t reserved1 = -1;
    std::int16_t reserved2 = -1;
    std::uint16_t linetype = kObjectLinetype;
    std::uint16_t fill_style = kObjectFill;
    std::uint16_t endStyle = 4;
    std::uint16_t joinStyle = 5;
    double reservedValue = 0.0;
    // Negative: the object's lineweight; else millimetres.
    double lineweight = -1.0;

    bool operator==(const WzPsPlotStyleValues&) const = default;

    // The record that stands for "no plot style" (palette policy).
    static const WzPsPlotStyleValues& defaultRecord() noexcept;
};
