#pragma once
// Conversion of double 2D points to the clipper's integer grid and back: the
// points are centred on their box and scaled by a power of two so that the
// largest coordinate is about 2^50, exactly representable both ways.
// Shared by the tessellation and the prism clipper.

#include <cstdint>

class WzGeClipperGrid
{
public:
    // False when the box is empty or not finite.
    bool fit(double minX, double minY, double maxX, double maxY) noexcept;
    std::int64_t toX(double x) const noexcept;
    std::int64_t toY(double y) const noexcept;
    double fromX(std::int64_t x) const noexcept { return double(x) / m_scale + m_cx; }
    double fromY(std::int64_t y) const noexcept { return double(y) / m_scale + m_cy; }

private:
    double m_cx = 0;
    double m_cy = 0;
    double m_scale = 1;
};
