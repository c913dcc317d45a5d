#include "graphics/gs/WzGsHelpers.h"

#include <cmath>
#include <limits>

namespace
{
std::int32_t gsSaturate(double v) noexcept
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
}  // namespace

std::int32_t gsRoundToInt(double value) noexcept
{
    // std::round rounds halves away from zero.
    return gsSaturate(std::round(value));
}

std::int32_t gsFloorToInt(double value) noexcept
{
    return gsSaturate(std::floor(value));
}

std::int32_t gsCeilToInt(double value) noexcept
{
    return gsSaturate(std::ceil(value));
}

const std::int32_t kGsStandardLineweights[24] = {0,  5,  9,  13, 15,  18,  20,  25,  30,  35,  40,  50,
                                                 53, 60, 70, 80, 90, 100, 106, 120, 140, 158, 200, 211};

std::int32_t lineweightIndex(std::int32_t lineweight) noexcept
{
    if (lineweight <= 0) return 0;
    for (std::int32_t i = 1; i < 24; ++i)
        if (kGsStandardLineweights[i] == lineweight) return i;
    return 0;
}
