#include "platform/WzPlatformGuid.h"

#include <random>

namespace wz::platform {

Guid createGuid()
{
    // A fresh random source per call: no shared generator state, no C rand().
    std::random_device source;
    std::uint8_t bytes[16];
    for (int i = 0; i < 16; i += 4)
    {
        std::uint32_t r = source();
        bytes[i] = static_cast<std::uint8_t>(r);
        bytes[i + 1] = static_cast<std::uint8_t>(r >> 8);
        bytes[i + 2] = static_cast<std::uint8_t>(r >> 16);
        bytes[i + 3] = static_cast<std::uint8_t>(r >> 24);
    }
    Guid g;
    g.data1 = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 | std::uint32_t(bytes[2]) << 16 |
              std::uint32_t(bytes[3]) << 24;
    g.data2 = static_cast<std::uint16_t>(bytes[4] | bytes[5] << 8);
    // Version 4 (random) and the standard variant.
    g.data3 = static_cast<std::uint16_t>(((bytes[6] | bytes[7] << 8) & 0x0FFF) | 0x4000);
    for (int i = 0; i < 8; ++i)
        g.data4[i] = bytes[8 + i];
    g.data4[0] = static_cast<std::uint8_t>((g.data4[0] & 0x3F) | 0x80);
    return g;
}

} // namespace wz::platform
