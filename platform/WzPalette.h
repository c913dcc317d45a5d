#pragma once
// Nearest-entry search over a colour palette (stands in for the system's
// palette objects, which this platform does not have).

#include <cstddef>
#include <cstdint>

namespace wz::platform {

// Entries are 0x00RRGGBB. Answers the position of the entry with the smallest
// squared RGB distance; on equal distances the lowest position wins. An empty
// palette answers 0.
std::size_t nearestPaletteIndex(const std::uint32_t* entries, std::size_t count,
                                std::uint8_t red, std::uint8_t green, std::uint8_t blue) noexcept;

} // namespace wz::platform
