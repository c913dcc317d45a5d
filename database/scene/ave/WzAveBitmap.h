#pragma once
// A texture map of a legacy render material: its file, how it is scaled,
// offset and tiled, and its blend.

#include <cstdint>

#include "runtime/text/WzString.h"

struct WzAveBitmap
{
    double m_blend = 0.0;
    WzString m_fileName;
    double m_scaleU = 0.0;
    double m_offsetU = 0.0;
    double m_scaleV = 0.0;
    double m_offsetV = 0.0;
    std::uint8_t m_tile = 1;
    std::uint8_t m_flagB = 1;
    std::uint8_t m_flagA = 0;

    // 1 when the map tiles, else 2.
    std::int32_t tilingMode() const noexcept { return m_tile ? 1 : 2; }
    void setTilingMode(std::int32_t mode) noexcept { m_tile = mode == 1 ? 1 : 0; }
};
