/*
 * Maps doubles to a 64-bit integer grid and must be fitted to a box first, since fit sets the
 * centre and scale both directions of conversion share.
 */
#include "geometry/tess/WzGeClipperPaths.h"

#include <algorithm>
#include <cmath>

bool WzGeClipperGrid::fit(double minX, double minY, double maxX, double maxY) noexcept
{
    // Negated comparisons, so a NaN bound fails along with an inverted box.
    if (!(minX <= maxX) || !(minY <= maxY)) return false;
    m_cx = minX / 2 + maxX / 2;
    m_cy = minY / 2 + maxY / 2;
    const double half = std::max(maxX / 2 - minX / 2, maxY / 2 - minY / 2);
    if (!std::isfinite(m_cx) || !std::isfinite(m_cy) || !std::isfinite(half)) return false;
    if (half <= 0)
    {
        m_scale = 1;
        return true;
    }
    int e = 0;
    std::frexp(half, &e); // half < 2^e
    // With half = 3, e is 2 and the scale 2^48, putting the box edge at 3 * 2^48, below 2^50.
    m_scale = std::ldexp(1.0, 50 - e);
    return std::isfinite(m_scale) && m_scale > 0;
}

std::int64_t WzGeClipperGrid::toX(double x) const noexcept
{
    return std::int64_t(std::llround(std::clamp((x - m_cx) * m_scale, -0x1p52, 0x1p52)));
}

std::int64_t WzGeClipperGrid::toY(double y) const noexcept
{
    return std::int64_t(std::llround(std::clamp((y - m_cy) * m_scale, -0x1p52, 0x1p52)));
}
