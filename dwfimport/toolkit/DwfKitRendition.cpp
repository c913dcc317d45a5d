/*
 * Folds the attribute events of a stream, one at a time, into the current rendition, so the result
 * depends on their order. Operands come through the event's checked accessors, and a missing or
 * mistyped one yields a fallback: the present value for some attributes, a fixed default for
 * others.
 */
#include "dwfimport/toolkit/DwfKitRendition.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace DwfKit {
namespace {

std::int32_t dwfKitInt32(std::int64_t v)
{
    // Limits instead of wrapping: 3000000000 becomes 2147483647, where a bare cast would turn it
    // negative.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::uint8_t dwfKitByte(std::int64_t v) { return static_cast<std::uint8_t>(std::clamp<std::int64_t>(v, 0, 255)); }

// A font's sizes and angles stay within what 32 bits hold.
std::int64_t dwfKitFontValue(const DwfKitEvent& event, std::size_t i, std::int64_t fallback)
{
    return dwfKitInt32(event.integerAt(i, fallback));
}

} // namespace

void DwfKitRendition::apply(const DwfKitEvent& event)
{
    switch (event.opcode)
    {
    case DwfOpcode::kColor:
        // Without an integer operand the present colour stays, though the index still falls to -1
        // and colorSet becomes true. The cast keeps the low 32 bits, so -16777216 is stored as
        // 0xFF000000.
        color = static_cast<std::uint32_t>(event.integerAt(0, color));
        colorIndex = dwfKitInt32(event.integerAt(1, -1));
        colorSet = true;
        break;
    case DwfOpcode::kLineWeight: lineWeight = dwfKitInt32(event.integerAt(0, 0)); break;
    case DwfOpcode::kLinePattern: linePattern = dwfKitInt32(event.integerAt(0, 1)); break;
    case DwfOpcode::kLineStyle:
    {
        const double s = event.realAt(0, 0.0);
        // NaN and infinity become 0, which stands for continuous lines.
        patternScale = std::isfinite(s) ? s : 0.0;
        break;
    }
    case DwfOpcode::kDashPattern:
        dashPattern = dwfKitInt32(event.integerAt(0, -1));
        // Cleared before the test for -1, so switching the pattern off also drops the old lengths.
        dashLengths.clear();
        if (dashPattern == -1) break;
        // Operand 0 is the pattern number, so lengths start at 1. A mistyped length is kept as 0,
        // which leaves the later ones in their places.
        for (std::size_t i = 1; i < event.operands.size(); ++i)
            dashLengths.push_back(static_cast<std::int16_t>(std::clamp<std::int64_t>(
                event.integerAt(i, 0), std::numeric_limits<std::int16_t>::min(),
                std::numeric_limits<std::int16_t>::max())));
        break;
    case DwfOpcode::kFill: fill = event.integerAt(0, 0) != 0; break;
    case DwfOpcode::kFillPattern: fillPattern = dwfKitInt32(event.integerAt(0, 1)); break;
    case DwfOpcode::kVisibility: visible = event.integerAt(0, 1) != 0; break;
    case DwfOpcode::kUrl:
    {
        urls.clear();
        // The count is believed only as far as the event holds its items.
        const std::int64_t count = event.integerAt(0, 0);
        for (std::int64_t i = 0; i < count; ++i)
        {
            // Item i uses operands 1 + 2i and 2 + 2i. With four operands, item 1 would need 3 and
            // 4, so the loop stops after item 0 and no half item is stored.
            const std::size_t at = std::size_t(1 + 2 * i);
            if (at + 1 >= event.operands.size()) break;
            urls.push_back(DwfKitUrlItem{event.textAt(at), event.textAt(at + 1)});
        }
        break;
    }
    case DwfOpcode::kLayer: layer = dwfKitInt32(event.integerAt(0, layer)); break;
    case DwfOpcode::kBlockRef: blockFormat = dwfKitInt32(event.integerAt(0, 0)); break;
    case DwfOpcode::kFont:
    {
        const DwfKitFont standard;
        // Built from the defaults, not the current font: an event that omits the height gets 1000,
        // whatever the font before it had.
        DwfKitFont f;
        // The kind is tested because textAt alone would replace the default name with an empty
        // one.
        if (event.operandAt(0) && event.operandAt(0)->kind() == DwfKitValue::kText) f.name = event.textAt(0);
        f.height = dwfKitFontValue(event, 1, standard.height);
        f.rotation = dwfKitFontValue(event, 2, standard.rotation);
        f.widthScale = dwfKitFontValue(event, 3, standard.widthScale);
        f.spacing = dwfKitFontValue(event, 4, standard.spacing);
        f.oblique = dwfKitFontValue(event, 5, standard.oblique);
        f.flags = static_cast<std::uint32_t>(event.integerAt(6, standard.flags));
        f.bold = dwfKitByte(event.integerAt(7, standard.bold));
        f.italic = dwfKitByte(event.integerAt(8, standard.italic));
        f.underline = dwfKitByte(event.integerAt(9, standard.underline));
        f.charset = dwfKitByte(event.integerAt(10, standard.charset));
        f.pitch = dwfKitByte(event.integerAt(11, standard.pitch));
        f.family = dwfKitByte(event.integerAt(12, standard.family));
        font = std::move(f);
        break;
    }
    default: break;
    }
}

} // namespace DwfKit
