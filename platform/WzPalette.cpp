/*
 * Runs a linear scan over the palette that keeps the best entry so far and stops early on an exact
 * match.
 */
#include "platform/WzPalette.h"

namespace wz::platform {

std::size_t nearestPaletteIndex(const std::uint32_t* entries, std::size_t count,
                                std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept
{
    std::size_t best = 0;
    std::uint32_t bestDistance = UINT32_MAX;
    for (std::size_t i = 0; i < count; ++i)
    {
        const std::int32_t dr = static_cast<std::int32_t>((entries[i] >> 16) & 0xFF) - red;
        const std::int32_t dg = static_cast<std::int32_t>((entries[i] >> 8) & 0xFF) - green;
        const std::int32_t db = static_cast<std::int32_t>(entries[i] & 0xFF) - blue;
        // The largest sum is 3 * 255 * 255 = 195075, which fits the signed arithmetic and stays
        // below the starting bestDistance.
        const auto d = static_cast<std::uint32_t>(dr * dr + dg * dg + db * db);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = i;
            if (d == 0)
                break;
        }
    }
    return best;
}

} // namespace wz::platform
