#pragma once
// A box in W2D logical coordinates (32-bit integers). An empty box has its
// minimum at the largest integer and its maximum at the smallest.

#include <cstdint>
#include <limits>

namespace HV_DWF_IMPORT {

struct W2dLogicalBox
{
    std::int32_t minX = 0;
    std::int32_t minY = 0;
    std::int32_t maxX = 0;
    std::int32_t maxY = 0;

    static W2dLogicalBox empty() noexcept
    {
        constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
        constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
        return W2dLogicalBox{kMax, kMax, kMin, kMin};
    }
    bool isEmpty() const noexcept { return minX > maxX || minY > maxY; }
    // All four values 0: no box.
    bool isZero() const noexcept { return minX == 0 && minY == 0 && maxX == 0 && maxY == 0; }
};

} // namespace HV_DWF_IMPORT
