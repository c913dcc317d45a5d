#pragma once
// Doubles become device integers by adding 0.5 (subtracting 0.5 when
// negative) and truncating.

#include <cstdint>

// Values past the 32-bit range give the largest or smallest value; a value
// that is not a number gives 0.
inline std::int32_t hvRoundDevice(double value) noexcept
{
    if (!(value == value))
        return 0;
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(value < 0.0 ? value - 0.5 : value + 0.5);
}

// The same rounding; a value that does not fit (or is not a number) throws
// WzError 309.
std::int32_t hvRoundToInt(double value);
