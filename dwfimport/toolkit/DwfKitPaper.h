#pragma once
// The paper of a plot section: its size in its units and its colour
// (0x00RRGGBB).

#include <cstdint>

namespace DwfKit {

struct DwfKitPaper
{
    enum Units : std::uint8_t
    {
        kMillimeters,
        kInches,
    };

    double width = 0.0;
    double height = 0.0;
    Units units = kMillimeters;
    std::uint32_t color = 0xFFFFFF;
};

} // namespace DwfKit
