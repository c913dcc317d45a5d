#pragma once
// Polylines in space drawn by the raster device's render surface into an
// image, seen along a view direction and fitted with a margin into a frame
// shared by several sets; and the fidelity measure of two images: ink is
// what differs from the corner's colour, our ink is mapped into the
// reference's frame by the two inks' boxes, and each ink counts where the
// other lies within 2 pixels (recall of the reference's, precision of ours,
// and their F1).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "geometry/base/WzGePoint3d.h"
#include "geometry/base/WzGeVector3d.h"
#include "graphics/rasterdevice/CIMGRenderSurface.h"
#include "graphics/rasterdevice/HvRasterBitmap.h"

namespace ink_image
{
using Lines = std::vector<std::vector<WzGePoint3d>>;

// An orthographic view of a direction: a point's (x, y) on the view plane.
class View
{
public:
    explicit View(const WzGeVector3d& direction)
    {
        m_z = direction.normal();
        const WzGeVector3d up = std::fabs(m_z.z) < 0.99 ? WzGeVector3d(0, 0, 1) : WzGeVector3d(0, 1, 0);
        m_x = up.crossProduct(m_z).normal();
        m_y = m_z.crossProduct(m_x);
    }
    void fit(const Lines& lines)
    {
        for (const auto& l : lines)
            for (const WzGePoint3d& p : l)
            {
                const double x = m_x.dotProduct((p - WzGePoint3d::kOrigin)), y = m_y.dotProduct((p - WzGePoint3d::kOrigin));
                m_lo[0] = std::min(m_lo[0], x);
                m_lo[1] = std::min(m_lo[1], y);
                m_hi[0] = std::max(m_hi[0], x);
                m_hi[1] = std::max(m_hi[1], y);
            }
    }
    // Device coordinates (y up) of the frame fitted so far.
    WzGePoint3d device(const WzGePoint3d& p, int width, int height, int margin) const
    {
        const double w = std::max(m_hi[0] - m_lo[0], 1e-300), h = std::max(m_hi[1] - m_lo[1], 1e-300);
        const double s = std::min((width - 2 * margin) / w, (height - 2 * margin) / h);
        const double cx = (m_lo[0] + m_hi[0]) / 2, cy = (m_lo[1] + m_hi[1]) / 2;
        return WzGePoint3d(width / 2.0 + (m_x.dotProduct((p - WzGePoint3d::kOrigin)) - cx) * s,
                           height / 2.0 + (m_y.dotProduct((p - WzGePoint3d::kOrigin)) - cy) * s, 0.0);
    }

private:
    WzGeVector3d m_x, m_y, m_z;
    double m_lo[2] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
    double m_hi[2] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
};

// Ink of an image, row by row from the top, with its pixels listed and
// their box (x0 > x1 for none).
struct Ink
{
    int width = 0, height = 0;
    std::vector<std::uint8_t> on;
    std::vector<std::pair<int, int>> pixels;
    int x0 = std::numeric_limits<int>::max(), x1 = -1, y0 = std::numeric_limits<int>::max(), y1 = -1;
    bool at(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height && on[std::size_t(y * width + x)]; }
    void set(int x, int y)
    {
        std::uint8_t& o = on[std::size_t(y * width + x)];
        if (o) return;
        o = 1;
        pixels.emplace_back(x, y);
        x0 = std::min(x0, x);
        x1 = std::max(x1, x);
        y0 = std::min(y0, y);
        y1 = std::max(y1, y);
    }
};

// The lines in white on black, one pixel wide, read back as ink.
inline Ink render(const Lines& lines, const View& view, int width, int height)
{
    HvRasterBitmap bitmap;
    Ink ink;
    if (bitmap.create(width, height, 0xFF000000u) != 0) return ink;
    {
        CIMGRenderSurface surface;
        surface.attachGraphics(bitmap.graphics(), width, height);
        surface.setBackgroundIndex(0);
        surface.currentColor = 0xFFFFFF;
        surface.currentColorIndex = 7;
        for (const auto& l : lines)
        {
            if (l.size() < 2) continue;
            std::vector<WzGePoint3d> d;
            for (const WzGePoint3d& p : l) d.push_back(view.device(p, width, height, 20));
            surface.gdipDrawPolyline(std::uint32_t(d.size()), d.data());
        }
        surface.attachGraphics(nullptr, 0, 0);
    }
    ink.width = width;
    ink.height = height;
    ink.on.assign(std::size_t(width) * std::size_t(height), 0);
    // Read in one lock of the bitmap.
    const GpRect all{0, 0, width, height};
    BitmapData data{};
    if (GdipBitmapLockBits(bitmap.bitmap(), &all, WzGdipImageLockModeRead, WzGdipPixelFormat32bppARGB, &data) !=
        WzGdipOk)
        return ink;
    const auto row = [&](int y) {
        return reinterpret_cast<const ARGB*>(static_cast<const std::uint8_t*>(data.Scan0) + std::ptrdiff_t(y) * data.Stride);
    };
    const ARGB corner = row(0)[0];
    const auto channel = [](ARGB c, int shift) { return int((c >> shift) & 0xFF); };
    for (int y = 0; y < height; ++y)
    {
        const ARGB* pRow = row(y);
        for (int x = 0; x < width; ++x)
        {
            const ARGB c = pRow[x];
            if (c == corner) continue;
            const int diff = std::abs(channel(c, 16) - channel(corner, 16)) + std::abs(channel(c, 8) - channel(corner, 8)) +
                             std::abs(channel(c, 0) - channel(corner, 0));
            if (diff > 40) ink.set(x, y);
        }
    }
    GdipBitmapUnlockBits(bitmap.bitmap(), &data);
    return ink;
}

struct Fidelity
{
    double recall = 0, precision = 0, f1 = 0;
};

inline Fidelity compare(const Ink& ours, const Ink& ref)
{
    Fidelity f;
    if (ours.x1 < 0 || ref.x1 < 0) return f;
    // One scale: the smaller where the boxes' aspects differ by more than 5%, else the mean.
    const double sx = double(ref.x1 - ref.x0 + 1) / (ours.x1 - ours.x0 + 1);
    const double sy = double(ref.y1 - ref.y0 + 1) / (ours.y1 - ours.y0 + 1);
    const double s = std::fabs(sx - sy) / std::max(sx, sy) > 0.05 ? std::min(sx, sy) : (sx + sy) / 2;
    const double cxo = (ours.x0 + ours.x1) / 2.0, cyo = (ours.y0 + ours.y1) / 2.0;
    const double cxr = (ref.x0 + ref.x1) / 2.0, cyr = (ref.y0 + ref.y1) / 2.0;
    Ink mapped;
    mapped.width = ref.width;
    mapped.height = ref.height;
    mapped.on.assign(ref.on.size(), 0);
    for (const auto& [x, y] : ours.pixels)
        mapped.set(std::clamp(int(std::lround((x - cxo) * s + cxr)), 0, ref.width - 1),
                   std::clamp(int(std::lround((y - cyo) * s + cyr)), 0, ref.height - 1));
    // The share of a's ink with ink of b within 2 pixels.
    const auto near = [](const Ink& a, const Ink& b) {
        std::size_t hit = 0;
        for (const auto& [x, y] : a.pixels)
        {
            bool found = false;
            for (int dy = -2; dy <= 2 && !found; ++dy)
                for (int dx = -2; dx <= 2 && !found; ++dx) found = b.at(x + dx, y + dy);
            hit += found;
        }
        return double(hit) / double(std::max<std::size_t>(a.pixels.size(), 1));
    };
    f.recall = near(ref, mapped);
    f.precision = near(mapped, ref);
    f.f1 = 2 * f.recall * f.precision / std::max(f.recall + f.precision, 1e-9);
    return f;
}
} // namespace ink_image
