#pragma once
// The isoline counts of one draw, read by every face's surface adapter.
// Counts are clamped to 0-2047 before they enter it, so that the adapters'
// unsigned arithmetic on them stays bounded.

#include <cstdint>

class WzGiCommonDraw;
struct wrRenderSettings;

struct wrIsolineRequest
{
    std::int32_t countU = 0;
    std::int32_t count = 0;
    bool perDirection = false;
    std::uint8_t paramOfSwitch = 0;

    static constexpr std::int32_t kMaxCount = 2047;
    static std::int32_t clampCount(std::int64_t count);
    // Mode 0x10 (perDirection, the given pair or the context's count twice)
    // or mode 1 (the context's count twice).
    static wrIsolineRequest make(const WzGiCommonDraw& draw, bool perDirection, const std::int32_t* pCounts,
                                 const wrRenderSettings* pSettings);
};
