#pragma once
// Code mapping of the vectorizing device: it asks with its own code plus 3
// when its flag bit 0x40 is set, and with 3 otherwise.

// 0→3, 1→12, 2→4, 4→9, 5→1, 6→6, 7→7, 8→8, 9→10, 10→5, 11→11, 12→2; every
// other input gives 0.
constexpr int mapDeviceCode(int code) noexcept
{
    constexpr int kMap[13] = {3, 12, 4, 0, 9, 1, 6, 7, 8, 10, 5, 11, 2};
    return (code >= 0 && code <= 12) ? kMap[code] : 0;
}
