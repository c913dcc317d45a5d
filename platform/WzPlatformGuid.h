#pragma once
// New identifiers from a random source of our own.

#include <cstdint>

namespace wz::platform {

// A new random 128-bit identifier in its four fields (version 4 layout).
struct Guid
{
    std::uint32_t data1 = 0;
    std::uint16_t data2 = 0;
    std::uint16_t data3 = 0;
    std::uint8_t data4[8] = {};
};
Guid createGuid();

} // namespace wz::platform
