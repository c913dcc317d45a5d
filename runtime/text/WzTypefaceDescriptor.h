#pragma once
// What a text style says about its font: a file name, or a TrueType typeface
// with bold, italic, character set and pitch and family.

#include <cstdint>

#include "runtime/text/WzString.h"

class WzTypefaceDescriptor
{
public:
    static constexpr std::uint32_t kItalic = 0x1000000;
    static constexpr std::uint32_t kBold = 0x2000000;

    // Bits 0-7 pitch and family, 8-15 character set, kItalic, kBold.
    std::uint32_t flags = 0;
    WzString fileName;
    WzString typeface;
    // 1 measures the face by 'M', any other value by 'A'.
    std::int32_t selector = 0;
};
