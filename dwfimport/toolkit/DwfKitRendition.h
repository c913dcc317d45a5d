#pragma once
// The current attributes of a W2D stream, as the reading library keeps them
// while it reads: every attribute opcode updates them, and the action of a
// geometry opcode reads them as they stand at that opcode.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "dwfimport/toolkit/DwfKitEvent.h"
#include "dwfimport/toolkit/DwfKitFont.h"

namespace DwfKit {

struct DwfKitUrlItem
{
    std::u16string address;
    std::u16string friendlyName;
};

// W2D block formats.
inline constexpr std::int32_t kDwfBlockThumbnail = 338;

struct DwfKitRendition
{
    // 0xAARRGGBB; set by a colour opcode of the stream (else the default).
    std::uint32_t color = 0xFF000000;
    std::int32_t colorIndex = -1;
    bool colorSet = false;
    std::int64_t lineWeight = 0;
    std::int32_t linePattern = 1;
    // Logical units per pattern; 0 (no line style seen) draws continuous.
    double patternScale = 0.0;
    // -1: no dash pattern.
    std::int32_t dashPattern = -1;
    std::vector<std::int16_t> dashLengths;
    bool fill = false;
    std::int32_t fillPattern = 1;
    bool visible = true;
    std::vector<DwfKitUrlItem> urls;
    std::int32_t layer = 0;
    // The format of the block the stream is inside (0: none).
    std::int32_t blockFormat = 0;
    DwfKitFont font;

    // The library's own action for an attribute opcode (other opcodes leave
    // the rendition as it is). Values outside what the attribute can hold
    // are clamped to it.
    void apply(const DwfKitEvent& event);
};

} // namespace DwfKit
