#pragma once
// A W2D font as the reading library keeps it: name, style bytes, the sizes in
// logical units, angles in 1/65536 of a turn, width scale and spacing with
// 1024 for 1.0, and the flag bits.

#include <cstdint>
#include <string>

namespace DwfKit {

struct DwfKitFont
{
    enum Flags : std::uint32_t
    {
        kVertical = 0x1,
        kBackward = 0x2,
        kUpsideDown = 0x4,
        kUnderline = 0x8,
        kOverline = 0x10,
        kPlaceByBounds = 0x2000,
    };

    std::u16string name = u"Arial";
    std::int64_t height = 1000;
    std::int64_t rotation = 0;
    std::int64_t widthScale = 1024;
    std::int64_t spacing = 1024;
    std::int64_t oblique = 0;
    std::uint32_t flags = 0;
    std::uint8_t bold = 0;
    std::uint8_t italic = 0;
    std::uint8_t underline = 0;
    std::uint8_t charset = 1;
    std::uint8_t pitch = 2;
    std::uint8_t family = 16;
};

} // namespace DwfKit
